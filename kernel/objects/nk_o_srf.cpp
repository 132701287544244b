// nk_o_srf: the class NK_SURFACE, the tensor-product B-spline surface on a
// grid of NK_SNODEs: its 60 checks and 20 comparisons, printing, the stream
// layout with knot runs as (multiplicity, value) pairs, box and transforms,
// one-sided evaluation with span search, spans and isocurves, the drawing
// hook, splitting at a parameter and knot-only splines from its knots.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/construct/nk_srf_sub.h"
#include "kernel/objects/nk_q_tol.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

// Implements the surface class on a grid of nodes linked in four directions. Nodes of a column
// share one u cell and nodes of a row one v cell; a multiple knot is a run of neighbours with the
// same cell, so runs are found by comparing addresses, not values. The nodes node0 and noden bound
// the parameter domain, and control points lie from node0 to the right and upwards. Dir lets one
// routine serve both directions. Evaluation remembers its span in node as the next search start,
// and the transforms drop cached attachments before they move points.
static const char* const check_msgs[] = {
    "0: 60 (number of valid NK_SURFACE nk_check() messages)",
    "1: The NK_OB object class record is corrupt.",
    "2: ->node0 is NULL.",
    "3: ->noden is NULL.",
    "4: ->dim < 1.",
    "5: ->mu < 1.",
    "6: ->mv < 1.",
    "7: ->nu < 1.",
    "8: ->nv < 1.",
    "9: ->ratu < -1 or ->ratu > 1.",
    "10: ->ratv < -1 or ->ratv > 1.",
    "11: ->formu < 0 or ->formu > 2.",
    "12: ->formv < 0 or ->formv > 2.",
    "13: ->stype < 0 or ->stype > 255.",
    "14: ->poleu < 0 or ->poleu > 3.",
    "15: ->polev < 0 or ->polev > 3.",
    "16: Too few u nodes to the left of node0.",
    "17: Too many u nodes to the left of node0.",
    "18: Too few v nodes below node0.",
    "19: Too many v nodes below node0.",
    "20: Nodes below and left of node0 are a cartesian array.",
    "21: ->node0->u is NULL.",
    "22: ->noden->u is NULL.",
    "23: *->noden->u <= *->node0->u.",
    "24: node in bottom row has non-NULL ->vprev.",
    "25: node in bottom row has NULL ->u.",
    "26: node in bottom row has ->v != ->node0->v.",
    "27: Too few nodes in u direction.",
    "28: Too many nodes in u direction.",
    "29: u knot has multiplicity > ->mu.",
    "30: ->u != ->unext->u but (->unext->u - *->u) <= knot tol.",
    "31: ->node0->v is NULL.",
    "32: ->noden->v is NULL.",
    "33: *->noden->v <= *->node0->v.",
    "34: Node on left side has non-NULL ->uprev.",
    "35: Node on left side has NULL ->u.",
    "36: Node on left side has ->u != ->node0->u.",
    "37: Too few nodes in v direction.",
    "38: Too many nodes in v direction.",
    "39: v knot has multiplicity > ->mv.",
    "40: ->v != ->vnext->v but (->vnext->v - *->v) <= knot tol.",
    "41: ->u != ->vprev->u.",
    "42: ->v != ->uprev->v.",
    "43: nd->uprev->vnext != nd->vnext->uprev.",
    "44: nd->uprev->unext != nd.",
    "45: nd->vprev->vnext != nd.",
    "46: Too many nodes in u direction.",
    "47: Too many nodes in u direction.",
    "48: Node on top row has non->NULL ->vnext.",
    "49: NULL control point.",
    "50: Non-singular edge has coincident control points.",
    "51: Internal control points are coincident.",
    "52: ->stype = NK_POWER.. or NK_BEZIER.. but not a Bezier",
    "53: ->stype = NK_C2_CUBIC but surface is not a cubic",
    "54: ->stype = NK_POWER or NK_POWER01 - convert to bi-Bezier",
    "55: surface is not G1",
    "56: non-NULL node->Pw found left of node0 column",
    "57: non-NULL node->Pw found below node0 row",
    "58: poleu flag is wrong",
    "59: polev flag is wrong",
    "60: both poleu and polev are nonzero",
};
static const char* const compare_msgs[] = {
    "0: 20 (number of valid NK_SURFACE nk_compare() messages)",
    "1: null snode",
    "2: dim mismatch",
    "3: stype mismatch",
    "4: degree (mu) problem",
    "5: degree (mv) problem",
    "6: number of spans (nu)",
    "7: number of spans (nv)",
    "8: ratu problem",
    "9: ratv problem",
    "10: formu problem",
    "11: formv problem",
    "12: poleu problem",
    "13: polev problem",
    "14: min-max box problem",
    "15: snode mismatch",
    "16: snode u list mismatch",
    "17: snode v list mismatch",
    "18: different control point values",
    "19: different u knot values",
    "20: different v knot values",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// Largest degree or span count a stream may give: far beyond any real
// surface, small enough that grid sizes stay well inside 64-bit counts.
enum { MAX_ORDER = 1 << 20 };

// Doubles per control point.
static int point_len(const NK_SURFACE* s)
{
    // A rational flag in either direction adds one weight after the coordinates: dim = 3 with ratu
    // = 1 gives 4 doubles. Points are copied, written and freed by this length, so the flags must
    // match what is stored whenever it is taken.
    return s->dim + (s->ratu || s->ratv ? 1 : 0);
}

// The grid's lower left node, reached from node0 by mu - 1 steps left and
// mv - 1 steps down; NULL when the grid ends first.
static NK_SNODE* corner_of(const NK_SURFACE* s)
{
    // With mu = 3 and mv = 2 this is two steps left and one down. Steps are counted, so surplus
    // nodes further out do not change the result; grid_start walks to the end of the links
    // instead.
    NK_SNODE* p = s->node0;
    for (long i = 0; p && i < (long)s->mu - 1; ++i)
        p = p->uprev;
    for (long j = 0; p && j < (long)s->mv - 1; ++j)
        p = p->vprev;
    return p;
}

// A direction of the grid: u walks rows (unext, u cells), v walks columns.
struct Dir {
    bool u;
    NK_SNODE* fwd(const NK_SNODE* p) const { return u ? p->unext : p->vnext; }
    NK_SNODE* back(const NK_SNODE* p) const { return u ? p->uprev : p->vprev; }
    NK_KNOT* cell(const NK_SNODE* p) const { return u ? p->u : p->v; }
};

// ---- check -----------------------------------------------------------------

// Walks the bottom row (u) or the left column (v) from the corner: count,
// links, cells and knot runs. Returns a check number or 0. The numbers of
// the two directions are given in the order of their tests.
struct EdgeCodes {
    int fewer, more, link_back, no_cell, other_cell, prev_link, run, close;
};

// Works in two passes: the first compares the line with the expected n + 2m - 1 nodes and tests
// links and cells, the second tests the knots on a line now known to be complete. Degree 3 with 2
// spans needs 2 + 6 - 1 = 7 nodes. The caller must have made sure that node0 and noden have cells
// in this direction, since they are read before the first test.
static int check_edge(const NK_SURFACE* s, NK_SNODE* corner, Dir d, const EdgeCodes& e)
{
    const long m = d.u ? s->mu : s->mv;
    const long want = (d.u ? s->nu : s->nv) + 2 * m - 1;
    const double len = *d.cell(s->noden) - *d.cell(s->node0);
    // The smallest gap allowed between distinct knots grows with the length of the domain, so the
    // test does not depend on the scale of the parameters.
    const double tol = len * nk_tol.knot;
    long count = 0;
    NK_SNODE* prev = nullptr;
    for (NK_SNODE* p = corner; p; prev = p, p = d.fwd(p)) {
        // Stopping at the expected count also ends the walk on a line whose links run in a circle.
        if (count == want)
            return e.more;
        ++count;
        // The cross link of an edge node: none below a bottom-row node, none
        // left of a left-column node.
        if (d.u ? p->vprev : p->uprev)
            return e.link_back;
        if (!d.cell(p))
            return e.no_cell;
        // The bottom row lies on one v knot and the left column on one u knot. Its nodes must hold
        // the same cell, not just an equal value, because runs are recognised by address.
        if (d.u ? p->v != corner->v : p->u != corner->u)
            return e.other_cell;
        if (d.back(p) != prev)
            return e.prev_link;
    }
    if (count < want)
        return e.fewer;
    long run = 0;
    const NK_KNOT* last = nullptr;
    for (NK_SNODE* p = corner; p; p = d.fwd(p)) {
        // Equal addresses extend the run and a new address starts again at 1. Cells a a a b have
        // runs 3 and 1, which degree 3 allows and degree 2 does not.
        run = d.cell(p) == last ? run + 1 : 1;
        last = d.cell(p);
        if (run > m)
            return e.run;
        NK_SNODE* q = d.fwd(p);
        // The comparison is negated so that a decreasing pair of knots and a NaN fail as well as a
        // gap that is too small.
        if (q && d.cell(q) != d.cell(p) && !(*d.cell(q) - *d.cell(p) > tol))
            return e.close;
    }
    return 0;
}

static bool pw_eq(const double* a, const double* b, int dim)
{
    return a && b && nk_q_pt_eq(a, b, dim);
}

// Returns 0 or the index into check_msgs of the first failing test. Later tests rely on earlier
// ones: header fields, position of node0, the two edges, the inner links, presence of points, and
// last the geometric questions, which need a sound grid. The pole flags and stype are changed for
// a moment and put back, so nothing else may use the surface meanwhile.
static int check(void* ob)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    if (nk_check_class_rec(s->rec, NK_POB2_ID, "NK_SURFACE", sizeof(NK_SURFACE)))
        return 1;
    if (s->stype == NK_POWER || s->stype == NK_POWER01)
        return 54;
    if (!s->node0)
        return 2;
    if (!s->noden)
        return 3;
    if (s->dim < 1)
        return 4;
    if (s->mu < 1)
        return 5;
    if (s->mv < 1)
        return 6;
    if (s->nu < 1)
        return 7;
    if (s->nv < 1)
        return 8;
    if (s->ratu < -1 || s->ratu > 1)
        return 9;
    if (s->ratv < -1 || s->ratv > 1)
        return 10;
    if (s->formu < 0 || s->formu > 2)
        return 11;
    if (s->formv < 0 || s->formv > 2)
        return 12;
    if (s->stype < 0 || s->stype > 255)
        return 13;
    if (s->poleu < 0 || s->poleu > 3)
        return 14;
    if (s->polev < 0 || s->polev > 3)
        return 15;
    if (s->poleu && s->polev)
        return 60;
    NK_SNODE* p = s->node0;
    for (long i = 0; i < s->mu - 1; ++i)
        if (!(p = p->uprev))
            return 16;
    if (p->uprev)
        return 17;
    NK_SNODE* bottom = s->node0;
    for (long j = 0; j < s->mv - 1; ++j)
        if (!(bottom = bottom->vprev))
            return 18;
    if (bottom->vprev)
        return 19;
    NK_SNODE* c = bottom;
    for (long i = 0; c && i < s->mu - 1; ++i)
        c = c->uprev;
    // Going down and then left must reach the same node that corner_of reaches by going left and
    // then down. A different node means that the links do not close to a rectangle.
    if (!c || c->uprev || c->vprev || c != corner_of(s))
        return 20;
    NK_SNODE* corner = c;
    if (!s->node0->u)
        return 21;
    if (!s->noden->u)
        return 22;
    // The negated form refuses a NaN end too. This must precede check_edge, which takes the domain
    // length from these two cells.
    if (!(*s->noden->u - *s->node0->u > 0))
        return 23;
    int rc = check_edge(s, corner, Dir{true}, EdgeCodes{27, 28, 24, 25, 26, 44, 29, 30});
    if (rc)
        return rc;
    if (!s->node0->v)
        return 31;
    if (!s->noden->v)
        return 32;
    if (!(*s->noden->v - *s->node0->v > 0))
        return 33;
    rc = check_edge(s, corner, Dir{false}, EdgeCodes{37, 38, 34, 35, 36, 45, 39, 40});
    if (rc)
        return rc;
    NK_SNODE* top = corner;
    // Walks each row in step with the row below it, and the two must end together. The comparison
    // starts at the second node because check_edge has already covered the left column and the
    // bottom row. Links must be mutual, and cells must be shared up the columns and along the
    // rows.
    for (NK_SNODE* below = corner, *row = corner->vnext; row; below = row, row = row->vnext) {
        top = row;
        NK_SNODE* b = below->unext;
        NK_SNODE* prev = row;
        for (NK_SNODE* r = row->unext;; prev = r, r = r->unext, b = b->unext) {
            if (!r && !b)
                break;
            if (!b)
                return 46;
            if (!r)
                return 47;
            if (r->u != b->u)
                return 41;
            if (r->v != row->v)
                return 42;
            if (r->uprev != prev || prev->unext != r)
                return 44;
            if (r->vprev != b || b->vnext != r)
                return 45;
        }
    }
    for (NK_SNODE* r = top; r; r = r->unext)
        if (r->vnext)
            return 48;
    for (NK_SNODE* row = s->node0; row; row = row->vnext)
        for (NK_SNODE* r = row; r; r = r->unext)
            if (!r->Pw)
                return 49;
    // The mu - 1 columns left of node0 and the mv - 1 rows below it exist to carry knots, so a
    // control point there is an error.
    if (s->mu > 1)
        for (NK_SNODE* row = corner; row; row = row->vnext) {
            NK_SNODE* r = row;
            for (long i = 0; i < s->mu - 1; ++i, r = r->unext)
                if (r->Pw)
                    return 56;
        }
    if (s->mv > 1)
        for (NK_SNODE* col = corner; col; col = col->unext) {
            NK_SNODE* r = col;
            for (long j = 0; j < s->mv - 1; ++j, r = r->vnext)
                if (r->Pw)
                    return 57;
        }
    const int poleu = s->poleu, polev = s->polev;
    // The flags are cleared and computed afresh, then compared with the stored values. On a
    // mismatch the stored values go back, so a failing check does not alter the surface.
    s->poleu = s->polev = 0;
    nk_set_srf_poles(s);
    if (s->poleu != poleu) {
        s->poleu = poleu;
        s->polev = polev;
        return 58;
    }
    if (s->polev != polev) {
        s->polev = polev;
        return 59;
    }
    for (int side = 0; side < 4; ++side)
        if (nk_q_srf_side_coinc(s, side) == 1)
            return 50;
    // Interior control points against their left and lower neighbours, the
    // top interior row also against the row above, the rightmost interior
    // column also against the column to its right.
    const long ncol = (long)s->nu + s->mu, nrow = (long)s->nv + s->mv;
    // Interior indices run from 1 to ncol - 2 and 1 to nrow - 2: a bicubic patch of one span has 4
    // x 4 points and interior indices 1 and 2. Looking left and down meets each interior pair
    // once, and the far edges need the extra tests. With 2 points in a direction there is no
    // interior and the loops do not run.
    NK_SNODE* row = s->node0->vnext;
    for (long j = 1; j <= nrow - 2; ++j, row = row->vnext) {
        NK_SNODE* r = row->unext;
        for (long i = 1; i <= ncol - 2; ++i, r = r->unext) {
            if (pw_eq(r->Pw, r->uprev->Pw, s->dim) || pw_eq(r->Pw, r->vprev->Pw, s->dim))
                return 51;
            if (j == nrow - 2 && pw_eq(r->Pw, r->vnext->Pw, s->dim))
                return 51;
            if (i == ncol - 2 && pw_eq(r->Pw, r->unext->Pw, s->dim))
                return 51;
        }
    }
    if (s->stype == NK_C2_CUBIC && (s->mu != 3 || s->mv != 3))
        return 53;
    if (s->stype == NK_BEZIER || s->stype == NK_BEZIER01) {
        // The type is set to 0 for the question, so the answer cannot rest on the very flag being
        // tested, and it is restored before either result is returned.
        const int stype = s->stype;
        s->stype = 0;
        const int bez = nk_q_srf_bezier(s);
        s->stype = stype;
        if (!bez)
            return 52;
    }
    if (nk_q_g1(s) == 0)
        return 55;
    return 0;
}

// ---- compare ---------------------------------------------------------------

static bool eq1(double a, double b)
{
    return nk_q_pt_eq(&a, &b, 1) != 0;
}

// Walks both grids in step from their lower left nodes, the knot-only nodes included. The caller
// has matched dim and the rational flags, so a's point length also holds for b. Knots are compared
// by value, since the cells of two surfaces have different addresses. A point present in one grid
// alone is a difference; leftover nodes give 16 in a row and 17 in a column.
static int compare_grids(NK_SURFACE* a, NK_SURFACE* b)
{
    NK_SNODE* ca = corner_of(a);
    NK_SNODE* cb = corner_of(b);
    if (!ca || !cb)
        return 1;
    const int g = point_len(a);
    NK_SNODE* ra = ca;
    NK_SNODE* rb = cb;
    for (; ra && rb; ra = ra->vnext, rb = rb->vnext) {
        NK_SNODE* pa = ra;
        NK_SNODE* pb = rb;
        for (; pa && pb; pa = pa->unext, pb = pb->unext) {
            if (!pa->Pw != !pb->Pw || (pa->Pw && !nk_q_pt_eq(pa->Pw, pb->Pw, g)))
                return 18;
            if (!pa->u || !pb->u || !eq1(*pa->u, *pb->u))
                return 19;
            if (!pa->v || !pb->v || !eq1(*pa->v, *pb->v))
                return 20;
        }
        if (pa || pb)
            return 16;
    }
    return ra || rb ? 17 : 0;
}

static int compare(void* pa, void* pb)
{
    NK_SURFACE* a = (NK_SURFACE*)pa;
    NK_SURFACE* b = (NK_SURFACE*)pb;
    // Two surfaces without a grid count as equal, whatever their header fields hold.
    if (!a->node0 && !b->node0)
        return 0;
    if (!a->node0 || !b->node0)
        return 1;
    const int32_t fa[] = {a->dim, a->stype, a->mu, a->mv, a->nu, a->nv,
                          a->ratu, a->ratv, a->formu, a->formv, a->poleu, a->polev};
    const int32_t fb[] = {b->dim, b->stype, b->mu, b->mv, b->nu, b->nv,
                          b->ratu, b->ratv, b->formu, b->formv, b->poleu, b->polev};
    // The arrays list the fields in the order of messages 2 to 13, so index plus 2 is the code: nu
    // stands at index 4 and a difference gives 6. A new field must keep the arrays and the
    // messages in step.
    for (int i = 0; i < 12; ++i)
        if (fa[i] != fb[i])
            return i + 2;
    return compare_grids(a, b);
}

// ---- new, copy, free -------------------------------------------------------

static void* new_ob()
{
    NK_SURFACE* s = (NK_SURFACE*)nk_mem_alloc(sizeof(NK_SURFACE));
    if (!s)
        return nullptr;
    *s = NK_SURFACE{};
    s->rec = NK_SURFACE_ID;
    return s;
}

static void* copy(void* ob)
{
    return nk_srf_copy((NK_SURFACE*)ob, nullptr);
}

// The lower left node of whatever grid the surface holds, also of one that
// a failed read left incomplete.
static NK_SNODE* grid_start(const NK_SURFACE* s)
{
    // Follows the links to their end instead of counting by degree, since after a failed read the
    // header and the grid may not agree. Any node of the grid will do as a start, hence the
    // fallback from node0 to noden and node.
    NK_SNODE* p = s->node0 ? s->node0 : s->noden ? s->noden : s->node;
    while (p && p->uprev)
        p = p->uprev;
    while (p && p->vprev)
        p = p->vprev;
    return p;
}

// The order matters. The point length is taken while the flags are intact, and the knot cells go
// before the nodes, because the end of a run is found through the node links. The bottom row is
// enough to find the u cells and the left column the v cells, as the other nodes share them.
static int free_ob(void** pob)
{
    NK_SURFACE* s = (NK_SURFACE*)*pob;
    nk_free_mmbox(&s->box, s->dim);
    nk_sub_free_all(&s->sub);
    const int g = point_len(s);
    NK_SNODE* corner = grid_start(s);
    // Each cell once: of a run of nodes sharing it, the last frees it.
    for (NK_SNODE* p = corner; p; p = p->unext)
        if (!p->unext || p->unext->u != p->u)
            nk_mem_free((void**)&p->u, sizeof(NK_KNOT));
    for (NK_SNODE* p = corner; p; p = p->vnext)
        if (!p->vnext || p->vnext->v != p->v)
            nk_mem_free((void**)&p->v, sizeof(NK_KNOT));
    // The row above and the next node are saved before a node is freed, since its links are gone
    // afterwards.
    for (NK_SNODE* row = corner; row;) {
        NK_SNODE* up = row->vnext;
        for (NK_SNODE* p = row; p;) {
            NK_SNODE* next = p->unext;
            nk_mem_free((void**)&p->Pw, (size_t)g * sizeof(double));
            nk_mem_free((void**)&p, sizeof(NK_SNODE));
            p = next;
        }
        row = up;
    }
    s->node0 = s->noden = s->node = nullptr;
    s->rec = 0;
    nk_mem_free(pob, sizeof(NK_SURFACE));
    return 0;
}

// ---- print -----------------------------------------------------------------

static const char* stype_name(int t)
{
    switch (t) {
    case 0: return "nothing special";
    case 1: return "PLANE";
    case 2: return "CYLINDER";
    case 3: return "CONE";
    case 4: return "SPHERE";
    case 5: return "TORUS";
    case 6: return "SRF_REV";
    case 7: return "SRF_TAB_CYL";
    case 8: return "SRF_RULED";
    case 9: return "SRF_GEN_QUAD";
    case 10: return "SRF_C2_CUBIC";
    case 21: return "PLNQUAD";
    case 30: return "TRISRF";
    case NK_POWER: return "POWER";
    case NK_POWER01: return "POWER01";
    case NK_BEZIER: return "BEZIER";
    case NK_BEZIER01: return "BEZIER01";
    case NK_POWER_STD: return "POWER_STD";
    default: return "?UNKNOWN?";
    }
}

static const char* rat_text(int r)
{
    return r == -1  ? "homogeneous rational)\n"
           : r == 0 ? "not rational)\n"
           : r == 1 ? "non-homogeneous rational)\n"
                    : "Illegal value)\n";
}

static const char* form_text(int f)
{
    return f == 0   ? "open)\n"
           : f == 1 ? "closed)\n"
           : f == 2 ? "closed with periodic control data)\n"
                    : "Illegal value)\n";
}

// The flag combines two edges: 1 stands for the minimum edge, 2 for the maximum edge and 3 for
// both, which is how nk_srf_split_at divides it between two parts.
static const char* pole_text(int p, bool u)
{
    static const char* const ut[] = {"umin and umax edges nonsingular)\n", "umin edge singular)\n",
                                     "umax edge singular)\n", "umin and umax edges singular)\n"};
    static const char* const vt[] = {"vmin and vmax edges nonsingular)\n", "vmin edge singular)\n",
                                     "vmax edge singular)\n", "vmin and vmax edges singular)\n"};
    if (p < 0 || p > 3)
        return "Illegal value)\n";
    return u ? ut[p] : vt[p];
}

// The knot runs along the bottom row (u) or left column (v): five items a
// line. -1 when the grid ends before all its nodes.
static int print_knots(const NK_SURFACE* s, NK_SNODE* corner, Dir d)
{
    const long want = (d.u ? (long)s->nu + 2L * s->mu : (long)s->nv + 2L * s->mv) - 1;
    nk_printf("%c knot vector (multiplicity) value\n", d.u ? 'u' : 'v');
    long seen = 0;
    int items = 0;
    for (NK_SNODE* p = corner; p && seen < want;) {
        int k = 0;
        NK_SNODE* q = p;
        // Nodes sharing a cell form one item, so cells with the values 0 0 0 1 2 2 2 print as (3)
        // 0, (1) 1 and (3) 2. The bound on seen + k stops at the expected number of nodes, even if
        // the line goes on.
        while (q && d.cell(q) == d.cell(p) && seen + k < want) {
            ++k;
            q = d.fwd(q);
        }
        nk_printf("(%d) %g", k, d.cell(p) ? *d.cell(p) : 0.0);
        nk_printf(++items % 5 == 0 ? "\n" : "   ");
        seen += k;
        p = q;
    }
    if (items % 5)
        nk_printf("\n");
    if (seen < want) {
        nk_printf("Not enough %c knots\n", d.u ? 'u' : 'v');
        return -1;
    }
    return 0;
}

// Level 1 prints the header, level 2 adds the box and both knot vectors, and level 3 the control
// points. Returns -1 when the grid has fewer nodes than its degrees and spans call for.
static int print(void* ob, int level)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    if (level < 1)
        return 0;
    nk_printf("dimension: %d\n", s->dim);
    nk_printf("u degree %d  u spans %d\n", s->mu, s->nu);
    nk_printf("v degree %d  v spans %d\n", s->mv, s->nv);
    nk_printf("->ratu  %d  (%s", s->ratu, rat_text(s->ratu));
    nk_printf("->ratv  %d  (%s", s->ratv, rat_text(s->ratv));
    nk_printf("surface type: %d (%s)\n", s->stype, stype_name(s->stype));
    nk_printf("->formu %d  (%s", s->formu, form_text(s->formu));
    nk_printf("->formv %d  (%s", s->formv, form_text(s->formv));
    nk_printf("->poleu %d  (%s", s->poleu, pole_text(s->poleu, true));
    nk_printf("->polev %d  (%s", s->polev, pole_text(s->polev, false));
    if (level < 2)
        return 0;
    nk_box_print(s->box, s->dim);
    if (!s->node0)
        return 0;
    NK_SNODE* corner = corner_of(s);
    if (!corner) {
        nk_printf("This surface data structure contains errors.\n");
        return -1;
    }
    if (print_knots(s, corner, Dir{true}) != 0 || print_knots(s, corner, Dir{false}) != 0)
        return -1;
    if (level < 3)
        return 0;
    nk_printf("\nControl points\n\n");
    const int g = point_len(s);
    std::vector<NK_SNODE*> rows;
    for (NK_SNODE* r = s->node0; r; r = r->vnext)
        rows.push_back(r);
    // Rows were gathered from node0 upwards and are printed from the last one down, so v grows up
    // the page. The labels are (column, row) counted from node0, and each coordinate, weight
    // included, has a line of its own.
    for (size_t j = rows.size(); j-- > 0;) {
        int i = 0;
        for (NK_SNODE* p = rows[j]; p; p = p->unext)
            nk_printf("(%3d,%3d )  ", i++, (int)j);
        nk_printf("\n");
        for (int c = 0; c < g; ++c) {
            for (NK_SNODE* p = rows[j]; p; p = p->unext)
                nk_printf("%10g  ", p->Pw ? p->Pw[c] : 0.0);
            nk_printf("\n");
        }
        nk_printf("\n");
    }
    return 0;
}

// ---- stream ----------------------------------------------------------------

// The runs of one direction as (multiplicity, value) pairs; false when a
// cell is missing, a run is longer than the degree or the runs do not add
// up to the grid's width.
static bool knot_runs(const NK_SURFACE* s, NK_SNODE* corner, Dir d, std::vector<int32_t>& mult,
                      std::vector<double>& value)
{
    // Runs are separated by cell address, so neighbouring cells with equal values stay two runs.
    // For degree 3 and 2 spans the cells a a a b c c c give the multiplicities 3, 1 and 3, which
    // add up to the required 2 + 6 - 1 = 7.
    const long m = d.u ? s->mu : s->mv;
    const long want = (d.u ? s->nu : s->nv) + 2 * m - 1;
    long total = 0;
    for (NK_SNODE* p = corner; p;) {
        if (!d.cell(p))
            return false;
        long k = 0;
        NK_SNODE* q = p;
        while (q && d.cell(q) == d.cell(p)) {
            ++k;
            q = d.fwd(q);
        }
        if (k > m)
            return false;
        mult.push_back((int32_t)k);
        value.push_back(*d.cell(p));
        total += k;
        p = q;
    }
    return total == want;
}

// Read and write share this test, so header values that write lets through are accepted again by
// read; stype is not part of it. With degrees and spans of at most 2^20 a direction has at most
// 2^21 control points, and the product of both directions stays within 2^42.
static bool flags_ok(int dim, int formu, int formv, int mu, int mv, int nu, int nv, int ratu,
                     int ratv, int poleu, int polev)
{
    return dim >= 1 && dim <= NK_MAX_DIM && formu >= 0 && formu <= 2 && formv >= 0 &&
           formv <= 2 && mu >= 1 && mv >= 1 && nu >= 1 && nv >= 1 && mu <= MAX_ORDER &&
           mv <= MAX_ORDER && nu <= MAX_ORDER && nv <= MAX_ORDER && ratu >= -1 && ratu <= 1 &&
           ratv >= -1 && ratv <= 1 && poleu >= 0 && poleu <= 3 && polev >= 0 && polev <= 3;
}

// The stream holds twelve header integers, the u runs, the v runs, the control points row by row
// from node0, and the box. There are no counts for the runs: read works out where they end from
// degree and spans, which is why knot_runs insists on the exact sum.
static int write(void* ob, void* stream)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    if (!flags_ok(s->dim, s->formu, s->formv, s->mu, s->mv, s->nu, s->nv, s->ratu, s->ratv,
                  s->poleu, s->polev) ||
        !s->node0 || !s->noden)
        return -1;
    NK_SNODE* corner = corner_of(s);
    if (!corner)
        return -1;
    std::vector<int32_t> um, vm;
    std::vector<double> uv, vv;
    if (!knot_runs(s, corner, Dir{true}, um, uv) || !knot_runs(s, corner, Dir{false}, vm, vv))
        return -1;
    // Every control point is there before the first byte goes out.
    const long ncol = (long)s->nu + s->mu, nrow = (long)s->nv + s->mv;
    NK_SNODE* row = s->node0;
    for (long j = 0; j < nrow; ++j, row = row->vnext) {
        if (!row)
            return -1;
        NK_SNODE* p = row;
        for (long i = 0; i < ncol; ++i, p = p->unext)
            if (!p || !p->Pw)
                return -1;
    }
    // The order here must match the indices that read uses to take the header apart.
    const int32_t head[12] = {s->dim, s->formu, s->formv, s->stype, s->mu, s->mv,
                              s->nu, s->nv, s->ratu, s->ratv, s->poleu, s->polev};
    for (int32_t v : head)
        if (nk_io_put_i32(stream, v) != 0)
            return -1;
    for (size_t r = 0; r < um.size(); ++r)
        if (nk_io_put_i32(stream, um[r]) != 0 || nk_io_put_f64(stream, uv[r]) != 0)
            return -1;
    for (size_t r = 0; r < vm.size(); ++r)
        if (nk_io_put_i32(stream, vm[r]) != 0 || nk_io_put_f64(stream, vv[r]) != 0)
            return -1;
    const int g = point_len(s);
    row = s->node0;
    for (long j = 0; j < nrow; ++j, row = row->vnext) {
        NK_SNODE* p = row;
        for (long i = 0; i < ncol; ++i, p = p->unext)
            for (int c = 0; c < g; ++c)
                if (nk_io_put_f64(stream, p->Pw[c]) != 0)
                    return -1;
    }
    return nk_box_write(s->box, s->dim, stream);
}

// Reads knot pairs until they cover want nodes: none longer than m and none
// beyond the count.
static bool read_runs(void* stream, long m, long want, std::vector<int32_t>& mult,
                      std::vector<double>& value)
{
    long total = 0;
    // An accepted run has at least one node, so the total grows and the loop ends. With m = 3 and
    // want = 7, the runs 3 and 2 leave room for 2, and a following run of 3 is refused although
    // the degree allows it. On success the total is exactly want.
    while (total < want) {
        int32_t k;
        double v;
        if (nk_io_get_i32(stream, &k) != 0 || k < 1 || k > m || total + k > want ||
            nk_io_get_f64(stream, &v) != 0)
            return false;
        mult.push_back(k);
        value.push_back(v);
        total += k;
    }
    return true;
}

// Gives the lines of the grid (columns for u, rows for v) the cells of the
// runs: a new cell per run, shared by its lines. false when memory runs out
// (the cells made so far are on the grid, where the surface's free finds
// them).
static bool set_runs(NK_SNODE* corner, Dir d, const std::vector<int32_t>& mult,
                     const std::vector<double>& value)
{
    NK_SNODE* line = corner;
    for (size_t r = 0; r < mult.size(); ++r) {
        NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
        if (!cell)
            return false;
        *cell = value[r];
        for (int32_t k = 0; k < mult[r] && line; ++k, line = d.fwd(line))
            for (NK_SNODE* p = line; p; p = d.u ? p->vnext : p->unext)
                (d.u ? p->u : p->v) = cell;
    }
    return true;
}

// Everything is read into scratch arrays before the grid is built, so that
// forged sizes cannot make the reader allocate more than the stream holds.
static int read(void* stream, void* ob)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    int32_t h[12];
    for (int32_t& v : h)
        if (nk_io_get_i32(stream, &v) != 0)
            return -1;
    const int32_t dim = h[0], formu = h[1], formv = h[2], stype = h[3], mu = h[4], mv = h[5],
                  nu = h[6], nv = h[7], ratu = h[8], ratv = h[9], poleu = h[10], polev = h[11];
    if (!flags_ok(dim, formu, formv, mu, mv, nu, nv, ratu, ratv, poleu, polev))
        return -1;
    std::vector<int32_t> um, vm;
    std::vector<double> uv, vv;
    if (!read_runs(stream, mu, (long)nu + 2L * mu - 1, um, uv) ||
        !read_runs(stream, mv, (long)nv + 2L * mv - 1, vm, vv))
        return -1;
    const int g = dim + (ratu || ratv ? 1 : 0);
    // A direction with n spans of degree m has n + m control points, so a bicubic patch of one
    // span has 4 x 4 = 16 points of g doubles each. The widening casts keep the product in 64
    // bits.
    const long long npts = ((long long)nu + mu) * ((long long)nv + mv) * g;
    std::vector<double> pts;
    for (long long i = 0; i < npts; ++i) {
        double v;
        if (nk_io_get_f64(stream, &v) != 0)
            return -1;
        pts.push_back(v);
    }
    NK_MMBOX* box = nullptr;
    if (nk_o_read_box(stream, dim, &box) != 0)
        return -1;
    NK_SURFACE* grid = nk_bld_srf(dim, stype, mu, mv, nu, nv, ratu, ratv, formu, formv);
    if (!grid) {
        nk_free_mmbox(&box, dim);
        return -1;
    }
    // The new grid moves into the blank surface; its empty box gives way to
    // the one read.
    nk_free_mmbox(&grid->box, dim);
    NK_SURFACE* blank = s;
    // The class id and the id pointer belong to the object being filled, so they are saved before
    // the assignment of the whole record overwrites them.
    const int32_t rec = blank->rec;
    void* id = blank->id;
    *blank = *grid;
    blank->rec = rec;
    blank->id = id;
    // From here on the surface owns the box, and its free releases it if a later step fails. The
    // pole flags are set by hand because the builder takes no argument for them.
    blank->box = box;
    blank->poleu = poleu;
    blank->polev = polev;
    *grid = NK_SURFACE{};
    // This releases just the emptied record. The nodes now belong to the surface, and freeing the
    // grid as an object would take them along.
    nk_mem_free((void**)&grid, sizeof(NK_SURFACE));
    NK_SNODE* corner = corner_of(s);
    if (!corner || !set_runs(corner, Dir{true}, um, uv) || !set_runs(corner, Dir{false}, vm, vv))
        return -1;
    const double* src = pts.data();
    // From node0 rightwards and upwards the nodes come in the order in which write put out the
    // points, and src moves on by one point per node.
    for (NK_SNODE* row = s->node0; row; row = row->vnext)
        for (NK_SNODE* p = row; p; p = p->unext, src += g)
            std::memcpy(p->Pw, src, sizeof(double) * g);
    return 0;
}

// ---- size, box -------------------------------------------------------------

static int nbytes(void* ob)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    long long total = sizeof(NK_SURFACE);
    const int g = point_len(s);
    for (NK_SNODE* row = grid_start(s); row; row = row->vnext)
        for (NK_SNODE* p = row; p; p = p->unext) {
            total += sizeof(NK_SNODE);
            if (p->uprev && p->uprev->u != p->u)
                total += 8;
            if (p->vprev && p->vprev->v != p->v)
                total += 8;
            if (p->Pw)
                total += 8LL * g;
        }
    total += nk_box_nbytes(s->box, s->dim);
    // The sum is kept in 64 bits and capped, so a very large grid does not turn into a negative
    // size.
    return total > INT_MAX ? INT_MAX : (int)total;
}

// Returns a valid box or NULL, with NULL for dim < 1, for lack of memory and when the box could
// not be computed. A valid box is handed back without looking at the points, so code that moves
// points must also update or refresh it.
static NK_MMBOX* box(void* ob)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    if (s->dim < 1)
        return nullptr;
    if (!s->box && !(s->box = nk_bld_mmbox(s->dim)))
        return nullptr;
    if (nk_box_valid(s->box))
        return s->box;
    nk_set_sbox(s);
    return nk_box_valid(s->box) ? s->box : nullptr;
}

static int rebox(void* ob)
{
    return nk_rebox_fresh(ob, ((NK_SURFACE*)ob)->box);
}

static int box_pts(void* ob, double* min, double* max)
{
    return nk_box_pts_dim(ob, ((NK_SURFACE*)ob)->dim, min, max);
}

static int set_box(void* ob, const double* min, const double* max)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    return nk_set_box_of(&s->box, s->dim, min, max);
}

static int dim_of(void* ob) { return ((NK_SURFACE*)ob)->dim; }

// ---- transforms ------------------------------------------------------------

// Applies fn to every control point, row by row from node0. -1 at once
// (nothing changed) for a surface without a control net, -1 at a missing
// point (those before it changed) and -1 for a short row or column after
// the others were done; else 0. The attachments go first: cached analytic
// and procedural descriptions no longer fit the moved points.
template <class Fn>
static int each_point(NK_SURFACE* s, Fn fn)
{
    if (s->dim < 1 || (long)s->nu + s->mu <= 1 || (long)s->nv + s->mv <= 1)
        return -1;
    nk_sub_free_all(&s->sub);
    const long ncol = (long)s->nu + s->mu, nrow = (long)s->nv + s->mv;
    int rc = 0;
    NK_SNODE* row = s->node0;
    for (long j = 0; j < nrow; ++j, row = row->vnext) {
        if (!row)
            return -1;
        NK_SNODE* p = row;
        for (long i = 0; i < ncol; ++i, p = p->unext) {
            if (!p) {
                rc = -1;
                break;
            }
            if (!p->Pw)
                return -1;
            fn(p->Pw);
        }
    }
    return rc;
}

// In homogeneous form the stored coordinates are already multiplied by the weight, in the other
// rational form they are plain. The transforms ask this to know whether P or V has to be
// multiplied by the weight of the point.
static bool homogeneous(const NK_SURFACE* s)
{
    return s->ratu < 0 || s->ratv < 0;
}

// Adds 2 ((P - X) . N) N to each point, which is a reflection when N has unit length. With P at
// the origin, N = (0, 0, 1) and X = (1, 2, 3), b is -3 and the result is (1, 2, -3). An existing
// box is refreshed even after a failure, since some points may have moved by then.
static int mirror(void* ob, const double* P, const double* N)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    const int d = s->dim;
    const bool hom = homogeneous(s);
    const double pn = nk_v_dot(P, N, d);
    const int rc = each_point(s, [&](double* X) {
        const double w = hom ? X[d] : 1.0;
        const double b = w * pn - nk_v_dot(X, N, d);
        nk_v_axpy(2 * b, N, X, d);
    });
    if (rc == 0 || s->box)
        nk_ob_rebox(s);
    return rc;
}

// Moves each point to P + f (X - P), with P multiplied by the weight in homogeneous form. For P =
// 1, f = 2, w = 2 and x = 3, stored as 6, the result is 2 * (6 - 2) + 2 = 10, which is 5 after
// division, as 1 + 2 * (3 - 1) demands. The weight stays as it is.
static int scale(void* ob, const double* P, double f)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    const int d = s->dim;
    const bool hom = homogeneous(s);
    const int rc = each_point(s, [&](double* X) {
        const double w = hom ? X[d] : 1.0;
        for (int c = 0; c < d; ++c)
            X[c] = f * (X[c] - w * P[c]) + w * P[c];
    });
    if (rc == 0 && s->box)
        nk_box_scale(s->box, P, f, d);
    return rc;
}

// A homogeneous point moves by w * V, so that dividing by the weight gives a shift of exactly V: x
// = 3 with w = 2 is stored as 6, and V = 1 makes it 8, that is 4.
static int translate(void* ob, const double* V)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    const int d = s->dim;
    const bool hom = homogeneous(s);
    const int rc = each_point(s, [&](double* X) {
        const double w = hom ? X[d] : 1.0;
        nk_v_axpy(w, V, X, d);
    });
    if (rc == 0 && s->box)
        nk_box_translate(s->box, V, d);
    return rc;
}

// Multiplies each point, as a column with its weight last, by the (d + 1) x (d + 1) matrix M. The
// bottom row of M decides whether a surface without weights can stay that way. On success the
// control points, and perhaps the rational form, have changed, and the box is refreshed.
static int xform(void* ob, double** M)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    const int d = s->dim;
    // The size test of each_point is repeated here so that a surface without a control net is
    // refused before its form is converted.
    if (d < 1 || (long)s->nu + s->mu <= 1 || (long)s->nv + s->mv <= 1)
        return -1;
    double factor = 1.0;
    if (!s->ratu && !s->ratv) {
        bool affine = true;
        for (int j = 0; j < d; ++j)
            if (M[d][j] != 0)
                affine = false;
        // A bottom row with a nonzero entry among its first d makes the new weight differ from
        // point to point, so the surface must become rational first.
        if (!affine) {
            nk_srf_to_rat(s);
            if (!s->ratu && !s->ratv)
                return -1;
        } else {
            if (M[d][d] == 0)
                return -1;
            // In the affine case the new weight is M[d][d] for each point and can be divided out
            // at once. With M[3][3] = 2 and an identity elsewhere, the point (2, 4, 6) becomes (1,
            // 2, 3).
            factor = 1.0 / M[d][d];
        }
    }
    // The matrix product needs homogeneous points, so the plain rational form is converted,
    // transformed and converted back. A nonzero ratu decides which form is present; ratv counts
    // when ratu is 0.
    const bool was_nonhom = s->ratu > 0 || (s->ratu == 0 && s->ratv > 0);
    if (was_nonhom) {
        nk_srf_to_hom(s);
        if (!homogeneous(s))
            return -1;
    }
    // Taken after the conversions, because a surface that came without weights may have them by
    // now.
    const bool rat = s->ratu || s->ratv;
    bool positive = true;
    // A short stack scratch for the usual dimensions.
    double local[10];
    std::vector<double> heap;
    double* Y = local;
    // The stack scratch holds d + 1 values for d up to 9; larger dimensions use the vector, which
    // must outlive the walk below.
    if (d + 1 > 10) {
        heap.resize(d + 1);
        Y = heap.data();
    }
    const int rc = each_point(s, [&](double* X) {
        const double w = rat ? X[d] : 1.0;
        // Y is filled completely before X is changed, since each sum reads the old coordinates.
        for (int i = d; i >= 0; --i) {
            double sum = M[i][d] * w;
            for (int j = 0; j < d; ++j)
                sum += M[i][j] * X[j];
            Y[i] = sum;
        }
        for (int c = 0; c < d; ++c)
            X[c] = rat || factor == 1.0 ? Y[c] : Y[c] * factor;
        if (rat) {
            X[d] = Y[d];
            if (!(Y[d] > 0))
                positive = false;
        }
    });
    // Going back to the plain form divides by the weights, so it is done when the new weights are
    // positive throughout; otherwise the surface stays homogeneous.
    if (was_nonhom && positive)
        nk_srf_to_nonhom(s);
    nk_ob_rebox(s);
    return rc;
}

// ---- parametric level ------------------------------------------------------

static int nearest(void* ob, const double* P, double* uv)
{
    // Success needs both a point found and a clear error flag; anything else is -1.
    int err = 0;
    const int found = nk_srf_pt_global((NK_SURFACE*)ob, P, uv, &err);
    return found && !err ? 0 : -1;
}

// The order is umin, vmin, umax, vmax, so direction i (0 for u, 1 for v) has its ends in dom[i]
// and dom[i + 2]. The code below indexes by this rule. Returns -1 when an end node or one of its
// cells is missing.
static int domain(void* ob, double* dom)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    if (!s->node0 || !s->noden || !s->node0->u || !s->node0->v || !s->noden->u || !s->noden->v)
        return -1;
    dom[0] = *s->node0->u;
    dom[1] = *s->node0->v;
    dom[2] = *s->noden->u;
    dom[3] = *s->noden->v;
    return 0;
}

// One span's patch: its slab first, then the foot point by Newton.
static int on_patch(NK_XSS_PATCH* cache, const double* P, double tol, double* uv)
{
    // Returns 1 for a hit, 0 for none and -1 for an error, and writes uv on a hit alone. The slab
    // test spares the iteration for patches out of reach of P.
    double* slab = nk_bip_obox_new();
    int err = 0;
    if (!slab)
        return -1;
    nk_bip_obox(cache->bez, slab, &err);
    int r = err ? -1 : 0;
    if (!err && nk_bip_obox_near(slab, P, tol, nullptr)) {
        NK_XSS_PSRES res{};
        const int hit = nk_pt_biply(P, cache, tol, &res, &err);
        r = err ? -1 : hit && res.found ? 1 : 0;
        if (r == 1)
            nk_v_copy(res.uv, uv, 2);
    }
    nk_bip_obox_free(&slab);
    return r;
}

// Returns 1 with uv for the first span that holds P within tol, 0 when there is none, and -1 on an
// error. The box of the whole surface is tested first, so a distant point costs no patch work.
// That test takes the squared tolerance, the slab test the plain one.
static int on_ob(void* ob, const double* P, double tol, double* uv)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    const NK_MMBOX* b = nk_ob_box(s);
    if (!b)
        return -1;
    if (!nk_box_pt_near(b, P, tol * tol, s->dim))
        return 0;
    if (s->dim != 3 || !s->node0 || !s->noden)
        return -1;
    // Every span of positive length, v spans outer, u spans inner; each as
    // a Bezier patch on the span's own parameters.
    NK_SNODE* const saved = s->node;
    int r = 0;
    for (NK_SNODE* row = s->node0; r != 1 && row; row = nk_snode_next_knot(s, row, 0))
        for (NK_SNODE* nd = row; r != 1 && nd; nd = nk_snode_next_knot(s, nd, 1)) {
            // The node field tells nk_xss_patch_span which span to convert. It is also where eval
            // starts its search, so the saved value is put back on both ways out of the loop.
            s->node = nd;
            NK_XSS_PATCH* cache = nullptr;
            int err = 0;
            nk_xss_patch_span(s, &cache, &err);
            r = err || !cache || !cache->bez ? -1 : on_patch(cache, P, tol, uv);
            nk_xss_patch_free(&cache);
            // The patch of this round is already freed here, so leaving early loses nothing.
            if (r < 0) {
                s->node = saved;
                return -1;
            }
        }
    s->node = saved;
    return r;
}

// 3 just outside an end, 2 just inside, 1 interior, 0 beyond (one value).
static int classify_one(double a, double b, double x)
{
    // The margin is relative to the length of the interval. With a = 0, b = 1 and a small margin
    // m, x = -m/2 gives 3, x = 0 and x = m/2 give 2, x = 0.5 gives 1 and x = 2 gives 0.
    const double m = (b - a) * nk_tol.knot;
    if (x < a - m || x > b + m)
        return 0;
    if (x < a || x > b)
        return 3;
    if (x <= a + m || x >= b - m)
        return 2;
    return 1;
}

static int classify2(void* ob, double u, double v)
{
    double dom[4];
    if (domain(ob, dom) != 0)
        return -1;
    const int cu = classify_one(dom[0], dom[2], u);
    return cu ? cu : classify_one(dom[1], dom[3], v);
}

// Span search in one direction along the line through p: into the control
// region, then to the span holding x (the span to the right at a knot),
// then to the last node of the run sharing its cell.
static NK_SNODE* find_in_dir(const NK_SURFACE* s, NK_SNODE* p, double x, Dir d)
{
    const NK_KNOT* first = d.cell(s->node0);
    const NK_KNOT* end = d.cell(s->noden);
    // The last span's start: the last cell before noden's.
    const NK_SNODE* ls = d.back(s->noden);
    // Nodes before noden may share its cell, and no span of positive length starts at them, so the
    // walk goes back to the nearest different cell.
    while (ls && d.cell(ls) == end && d.back(ls))
        ls = d.back(ls);
    if (!ls)
        return nullptr;
    const NK_KNOT* last = d.cell(ls);
    const double lo = *first;
    // The first two branches bring p in from the outer knots, the third advances while the next
    // knot is not beyond x, and the fourth goes back while p's knot is past x. For degree 3 and
    // cells 0 0 0 1 2 2 2, x = 1 stops at knot 1, and x = 2 does too, since the last span is not
    // left. The step bound ends the loop even if the knot values are out of order.
    for (long guard = 0; guard < 8L * MAX_ORDER; ++guard) {
        NK_SNODE* f = d.fwd(p);
        NK_SNODE* b = d.back(p);
        if (*d.cell(p) < lo && f)
            p = f;
        else if (*d.cell(p) > *last && b)
            p = b;
        else if (d.cell(p) != last && f && *d.cell(f) <= x)
            p = f;
        else if (d.cell(p) != first && *d.cell(p) > x && b)
            p = b;
        else
            break;
    }
    // The last node of a run is the one with a span of positive length to its right, and
    // step_below relies on being given that node.
    while (d.fwd(p) && d.cell(d.fwd(p)) == d.cell(p))
        p = d.fwd(p);
    return p;
}

// One-sided limit from below: at the span's start the previous span of
// positive length, or for a closed direction the last span with x moved
// by the period.
static NK_SNODE* step_below(const NK_SURFACE* s, NK_SNODE* p, double* x, double lo, double hi,
                            int form, Dir d)
{
    // Away from the start of its span, beyond the knot tolerance, x has the same span on both
    // sides and nothing needs to change.
    if (std::fabs(*x - *d.cell(p)) > (hi - lo) * nk_tol.knot)
        return p;
    if (d.cell(p) != d.cell(s->node0)) {
        // Goes to the first node of the run; the node before it is the last of the previous run
        // and so starts the previous span. For cells 0 0 0 1 2 2 2 and x = 1 that is the third
        // node.
        NK_SNODE* r = p;
        while (d.back(r) && d.cell(d.back(r)) == d.cell(p))
            r = d.back(r);
        return d.back(r) ? d.back(r) : p;
    }
    if (form <= 0)
        return p;
    // At the start of a closed direction the neighbour below is the last span: with the domain 0
    // to 1, x = 0 becomes 1 there. Searching for hi finds that span, because find_in_dir does not
    // go past it.
    NK_SNODE* r = find_in_dir(s, p, hi, d);
    if (r)
        *x += hi - lo;
    return r ? r : p;
}

// Writes the point and its derivatives up to total order nd to P. The quadrant picks the side at a
// knot: 2 takes u from below, 4 takes v from below, 3 both, and any other value neither. As a side
// effect node becomes the span used, so the next call with nearby parameters has a short search.
static int eval(double u, double v, void* ob, int quadrant, int nd, double** P)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    if (nd < 0)
        return -1;
    // For the point alone a bilinear surface needs no span search, so the node field keeps its old
    // value on this path.
    if (nd == 0 && nk_srf_is_bilin(s)) {
        nk_srf_bilin_pt(u, v, s, P[0]);
        return 0;
    }
    double dom[4];
    if (domain(ob, dom) != 0)
        return -1;
    if (s->formu > 0)
        nk_v_wrap_snap(dom[0], dom[2], &u);
    if (s->formv > 0)
        nk_v_wrap_snap(dom[1], dom[3], &v);
    NK_SNODE* p = s->node ? s->node : s->node0;
    // The u search moves along the row of p, and the v search goes on in the column where it
    // ended. Cells are shared across the grid, so the row in which the u search runs does not
    // affect its result.
    if (!(p = find_in_dir(s, p, u, Dir{true})) || !(p = find_in_dir(s, p, v, Dir{false})))
        return -1;
    if (quadrant == 2 || quadrant == 3)
        p = step_below(s, p, &u, dom[0], dom[2], s->formu, Dir{true});
    if (quadrant == 3 || quadrant == 4)
        p = step_below(s, p, &v, dom[1], dom[3], s->formv, Dir{false});
    s->node = p;
    // The span evaluator lists v order by v order; the caller's order is by
    // total order, and within one by increasing v order.
    const int count = (nd + 1) * (nd + 2) / 2;
    // Fifteen pointers cover nd up to 4, as 5 * 6 / 2 = 15; higher orders use the vector.
    double* local[15];
    std::vector<double*> heap;
    double** table = local;
    if (count > 15) {
        heap.resize(count);
        table = heap.data();
    }
    // Here j is the v order and k the u order. For nd = 2 the second u derivative (j = 0, k = 2)
    // is table[2] and P[3], and the first v derivative (j = 1, k = 0) is table[3] and P[2].
    // Pointers are rearranged, not values, so the evaluator writes straight into the caller's
    // arrays.
    for (int j = 0; j <= nd; ++j)
        for (int k = 0; k + j <= nd; ++k)
            table[j * (2 * nd + 3 - j) / 2 + k] = P[(k + j) * (k + j + 1) / 2 + j];
    return nk_eval_srf_span(u, v, nd, nd, s, table) < 0 ? -1 : 0;
}

// Zero-length intervals among the first n - 1 from node0.
static int zero_spans(const NK_SURFACE* s, Dir d, int n)
{
    // An interval is empty when both its ends share a cell. The nodes a, b, b, c form n = 3
    // intervals, one of them empty, so nspans reports 3 - 1 = 2.
    int zero = 0;
    NK_SNODE* p = s->node0;
    for (int i = 0; i < n - 1 && p && d.fwd(p); ++i, p = d.fwd(p))
        if (d.cell(d.fwd(p)) == d.cell(p))
            ++zero;
    return zero;
}

static int nspans(void* ob, int* nu, int* nv)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    if (nu)
        *nu = s->nu - zero_spans(s, Dir{true}, s->nu);
    if (nv)
        *nv = s->nv - zero_spans(s, Dir{false}, s->nv);
    return 0;
}

// Writes the knot at which each span of positive length begins and then the end knot, so out needs
// one place more than the count from nspans: the nodes a, b, b, c yield the values of a, b and c.
static void span_starts(const NK_SURFACE* s, Dir d, int n, double* out)
{
    int k = 0;
    NK_SNODE* p = s->node0;
    for (int i = 0; i < n && p && d.fwd(p); ++i, p = d.fwd(p))
        if (d.cell(d.fwd(p)) != d.cell(p) && d.cell(p))
            out[k++] = *d.cell(p);
    if (p && d.cell(p))
        out[k] = *d.cell(p);
}

static int spans(void* ob, double* U, double* V)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    if (!s->node0)
        return -1;
    if (U)
        span_starts(s, Dir{true}, s->nu, U);
    if (V)
        span_starts(s, Dir{false}, s->nv, V);
    return 0;
}

// A dir of 1 holds u at t, any other value holds v at t. The curve returned is the caller's to
// free, as nk_srf_app_hook does.
static void* split2(void* ob, double t, int dir)
{
    NK_SURFACE* s = (NK_SURFACE*)ob;
    return dir == 1 ? (void*)nk_srf_iso_u(t, s, nullptr) : (void*)nk_srf_iso_v(t, s, nullptr);
}

// ---- further operations ----------------------------------------------------

int nk_srf_app_hook(void* ob)
{
    // A failure here or at one of the edge curves is remembered while the remaining curves are
    // still handled; a missing domain ends the work at once.
    int rc = nk_iso_hook(ob) != 0 ? -1 : 0;
    double dom[4];
    if (domain(ob, dom) != 0)
        return -1;
    const double t[4] = {dom[0], dom[1], dom[2], dom[3]};
    const int dir[4] = {1, 2, 1, 2};
    for (int i = 0; i < 4; ++i) {
        // The pairs of t and dir give the curves at umin, vmin, umax and vmax in turn, that is,
        // the four edges of the surface.
        void* iso = nk_split2(ob, t[i], dir[i]);
        if (!iso || nk_app_hook(iso) != 0)
            rc = -1;
        nk_free(&iso);
    }
    return rc;
}

// Splits *srf at t, in u for dir 1 and in v for dir 2; the lower part stays in *srf and the upper
// one goes to *hi. Returns -1 for a bad dir or a step that failed, -2 when srf is NULL and -3 for
// an object of another class.
int nk_srf_split_at(double t, int dir, NK_SURFACE** srf, NK_SURFACE** hi)
{
    if (dir < 1 || dir > 2)
        return -1;
    if (!srf)
        return -2;
    if (nk_ob_rec(*srf) != NK_SURFACE_ID)
        return -3;
    NK_SURFACE* s = *srf;
    double dom[4];
    if (domain(s, dom) != 0)
        return -1;
    const double start = dom[dir - 1], end = dom[dir + 1];
    const double len = end - start;
    // The tolerance is relative for domains of length 1 or more and absolute for shorter ones, so
    // it does not shrink below nk_tol.knot.
    const double tol = len >= 1.0 ? nk_tol.knot * len : nk_tol.knot;
    // Nothing lies below such a t, so the whole surface moves to *hi and *srf becomes NULL, which
    // leaves it one owner. In the opposite case, t at the end, *srf keeps the surface and *hi is
    // NULL.
    if (t <= start + tol) {
        *hi = s;
        *srf = nullptr;
        return 0;
    }
    if (t >= end - tol) {
        *hi = nullptr;
        return 0;
    }
    const int m = dir == 1 ? s->mu : s->mv;
    // Passes the degree, the highest multiplicity that check accepts, for the knot at which the
    // surface is to be cut. This has to happen before the copy, so that both parts have the knot.
    if (nk_srf_add_kn(t, m, s, dir - 1, tol) < 0)
        return -1;
    NK_SURFACE* h = (NK_SURFACE*)nk_copy(s);
    if (!h)
        return -1;
    // Each part keeps the whole domain of the other direction.
    double lo0[2] = {dom[0], dom[1]}, lo1[2] = {dom[2], dom[3]};
    double hi0[2] = {dom[0], dom[1]}, hi1[2] = {dom[2], dom[3]};
    // For dir 1, t = 0.5 and the unit square as domain, s is trimmed to (0, 0) - (0.5, 1) and h to
    // (0.5, 0) - (1, 1).
    lo1[dir - 1] = t;
    hi0[dir - 1] = t;
    nk_srf_sub(lo0, lo1, s);
    nk_srf_sub(hi0, hi1, h);
    // The trim reports nothing: the parts must meet at t.
    double a[4], b[4];
    if (domain(s, a) != 0 || domain(h, b) != 0 || std::fabs(a[dir + 1] - t) > tol ||
        std::fabs(b[dir - 1] - t) > tol) {
        // The upper part has not been handed out yet, so it has no other owner and must be freed
        // here.
        nk_free((void**)&h);
        return -1;
    }
    int32_t* flo = dir == 1 ? &s->poleu : &s->polev;
    int32_t* fhi = dir == 1 ? &h->poleu : &h->polev;
    // The flag is read before it is overwritten, as both parts need it. Flag 3, both ends
    // singular, becomes 1 for the lower part and 2 for the upper one; the new edge at t is marked
    // nonsingular in both.
    const int flag = *flo;
    *flo = flag == 1 || flag == 3 ? 1 : 0;
    *fhi = flag == 2 || flag == 3 ? 2 : 0;
    *hi = h;
    return 0;
}

// A spline on the surface's knots of one direction: the knot cells of the
// line through node0 are copied, shared where the surface shares them.
static NK_SPLINE* knot_spline(NK_SURFACE* s, int dim, Dir d)
{
    if (dim < 0 || !s || !s->node0)
        return nullptr;
    // A dim of 0 stands for the dimension of the surface itself.
    if (dim == 0)
        dim = s->dim;
    const int m = d.u ? s->mu : s->mv, n = d.u ? s->nu : s->nv;
    NK_SPLINE* bs = nk_bld_bs(dim, nullptr, nullptr, 0, m, n, d.u ? s->ratu : s->ratv,
                              d.u ? s->formu : s->formv);
    if (!bs)
        return nullptr;
    NK_NODE* b = bs->node0;
    NK_SNODE* p = s->node0;
    // Both lists go back m - 1 nodes from their node0, so the copy starts at the outermost knot
    // and the two walks stay in step.
    for (int i = 0; i < m - 1 && b && p; ++i) {
        b = b->prev;
        p = d.back(p);
    }
    for (long i = 0; b && p && i < 2L * m + n - 1; ++i, b = b->next, p = d.fwd(p)) {
        if (!d.cell(p))
            break;
        // Sharing the pointer keeps the multiplicity, which is expressed by neighbours with the
        // same cell. A separate cell with an equal value would count as another knot.
        if (b->prev && d.back(p) && d.cell(d.back(p)) == d.cell(p)) {
            b->t = b->prev->t;
            continue;
        }
        b->t = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
        if (!b->t)
            break;
        *b->t = *d.cell(p);
    }
    return bs;
}

NK_SPLINE* nk_bld_bs_srf_uknots(NK_SURFACE* srf, int dim)
{
    return knot_spline(srf, dim, Dir{true});
}

NK_SPLINE* nk_bld_bs_srf_vknots(NK_SURFACE* srf, int dim)
{
    return knot_spline(srf, dim, Dir{false});
}

static NK_CLASS_REC rec;

void nk_reg_surface(NK_CLASS_REC** table)
{
    // The table keeps the address of this record, so it must have static storage. The operations
    // set here are reached through it by the generic calls, such as the nk_split2 and nk_copy used
    // above.
    rec = NK_CLASS_REC{
        .parent = NK_POB2_ID, .name = "NK_SURFACE", .size = sizeof(NK_SURFACE), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .next = nk_ob_stub_link, .prev = nk_ob_stub_link, .owner = nk_ob_stub_link,
        .child = nk_ob_stub_child, .count = nk_ob_stub_zero, .nbytes = nbytes, .app_hook = nk_srf_app_hook,
        .box = box, .rebox = rebox, .box_pts = box_pts, .set_box = set_box, .dim = dim_of, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate,
        .nearest = nearest, .domain = domain, .pdim = 2, .on_ob = on_ob, .eval2 = eval, .nspans2 = nspans,
        .spans2 = spans, .split2 = split2, .classify2 = classify2};
    table[NK_SURFACE_ID] = &rec;
}
