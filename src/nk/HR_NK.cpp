// HR_NK: the bridge between the toolkit's curve and surface records and the
// kernel's splines and surfaces, both ways and exactly: the same degree,
// knots, control points and weights. Toolkit points are homogeneous; the
// kernel objects made here hold plain coordinates and the weight (rat 1).
// Argument checks report through the toolkit's error hook with this
// source's path and their fixed line numbers.
// The bridge's other parts are the HR_NK_*.cpp sources beside this one;
// HR_NK_int.h declares what they share.
#include "src/nk/HR_NK_int.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// Copies splines and surfaces between flat toolkit arrays and the kernel's linked nodes. Going in,
// a converter has the kernel build the nodes, hangs knot cells and points on them, makes the
// weights plain, trims excess knots and settles the form. Going out, it walks the nodes into
// malloc blocks that the toolkit record then holds. Equal neighbouring knots share one cell by
// pointer, so a cell must be freed once per run, not once per node. Outputs are emptied first and
// filled last, so a failed conversion leaves an empty result.
const char* const hr_nk_source = "C:\\src\\nk\\HR_NK";

// Yields the code to return, so a check can report and leave in one statement.
int illegal(int line, const char* text)
{
    HR_ReportError(hr_nk_source, line, text);
    return HR_ILLEGAL_INPUT;
}

// Cells come from nk_mem_alloc and go back through nk_mem_free with the same size; malloc and free
// must not be mixed in.
static NK_KNOT* new_cell(double v)
{
    NK_KNOT* c = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    if (c)
        *c = v;
    return c;
}

// The cell for the next knot of a run: the previous cell when the value is
// exactly equal, else a new one. False for a decreasing (or NaN) knot.
static bool next_cell(NK_KNOT* prev, double v, NK_KNOT** cell)
{
    // The test is exact because a tolerance would shift knots. The run 0, 0, 0, 1, 1, 1 ends up on
    // two cells, three nodes each.
    if (prev && *prev == v) {
        *cell = prev;
        return true;
    }
    // Written as a negated "less than" so that NaN, which compares false with everything, is
    // refused too.
    if (prev && !(*prev < v))
        return false;
    *cell = new_cell(v);
    return *cell != nullptr;
}

// Steps shared by the curve conversions once knots and points are in:
// positive weights, plain rational form or box, excess multiplicity
// removed, the form.
static void finish_spline(NK_SPLINE* bs)
{
    const int dim = bs->dim, len = dim + (bs->rat ? 1 : 0);
    if (bs->rat) {
        // Scaling a homogeneous point by -1 leaves its place unchanged, so all components flip
        // together: (-2, -4, -2) becomes (2, 4, 2), the plain point (1, 2) with weight 2. Only the
        // first weight is tested, and this must happen before the division by weights.
        if (bs->node0->Pw[dim] < 0)
            for (NK_NODE* p = bs->node0; p; p = p->next)
                for (int c = 0; c < len; ++c)
                    p->Pw[c] = -p->Pw[c];
        nk_bs_to_nonhom(bs);
    } else {
        nk_set_bs_box(bs);
    }
    // A knot of more than degree multiplicity loses its extra copies; the
    // curve becomes continuous there.
    for (NK_NODE* p = bs->node0->next; p && p->next;) {
        // Steps over one run of equal knots at a time. With degree 2 and knots 0, 0, 1, 1, 1, 2, 2
        // the run of ones has multiplicity 3, so one copy goes and 0, 0, 1, 1, 2, 2 remains.
        const int mult = nk_bs_kn_mult(p);
        NK_NODE* after = p;
        for (int k = 0; k < mult && after; ++k)
            after = after->next;
        if (mult > bs->m && after)
            for (int k = 0; k < mult - bs->m; ++k) {
                // Set again on each pass, because a removal changes the list. The node in after
                // lies beyond the run, so its prev names the run's current last node.
                bs->node = after->prev;
                nk_bs_kn_rem(bs, 0.0, 2);
            }
        if (mult > bs->m)
            nk_set_bs_box(bs);
        p = after;
    }
    // Asked last, once the points and knots are those the curve will keep.
    bs->form = nk_q_crv_form(bs, 1e-10, 1e-6);
}

int HR_ConvertNurbToNK_SPLINE(const HR_Nurb* pNurb, NK_SPLINE** bs_addr)
{
    if (!bs_addr)
        return illegal(206, "ILLEGAL INPUT: !bs_addr");
    *bs_addr = nullptr;
    if (!pNurb || !pNurb->knot || !pNurb->cv || pNurb->dim < 1 || pNurb->is_rat < 0 ||
        pNurb->is_rat > 1 || pNurb->order < 2 || pNurb->cv_count < pNurb->order)
        return illegal(208, "ILLEGAL INPUT: !pNurb||!pNurb->knot||!pNurb->cv||pNurb->dim<1||"
                            "pNurb->is_rat<0||pNurb->is_rat>1 ||pNurb->order<2||"
                            "pNurb->cv_count<pNurb->order");
    // Degree and span count. Order 4 with 7 points gives m = 3 and n = 4, hence 2m + n - 1 = 9
    // knots, the same as order + cv_count - 2. A rational curve starts as -1, homogeneous, and
    // finish_spline makes it plain.
    const int m = pNurb->order - 1, n = pNurb->cv_count - pNurb->order + 1;
    NK_SPLINE* bs = nk_bld_bs(pNurb->dim, nullptr, nullptr, 0, m, n, pNurb->is_rat ? -1 : 0, 0);
    if (!bs)
        return HR_OUT_OF_MEMORY;
    NK_KNOT* prev = nullptr;
    int k = 0;
    for (NK_NODE* p = nk_bs_head_node(bs); p; p = p->next, ++k) {
        // A decreasing knot and a failed cell allocation both end here, and the caller sees -2 for
        // either.
        if (!next_cell(prev, pNurb->knot[k], &p->t)) {
            nk_bs_free(&bs);
            return -2;
        }
        prev = p->t;
    }
    const int len = pNurb->dim + pNurb->is_rat;
    int j = 0;
    // Points sit on the nodes from node0 to the tail, cv_count of them; the m - 1 nodes before
    // node0 carry only knots.
    for (NK_NODE* p = bs->node0; p; p = p->next, ++j)
        std::memcpy(p->Pw, pNurb->cv + (size_t)j * len, (size_t)len * sizeof(double));
    finish_spline(bs);
    // A rational curve of degree 1 is not marked as a line: its weights make the parameter run
    // unevenly. It goes on to the Bezier test.
    if (m == 1 && bs->n == 1 && !bs->rat)
        bs->ctype = 1;  // LINE
    else if (nk_q_bs_bez(bs))
        bs->ctype = NK_BEZIER;
    // The knot removals may have left the current node in the middle of the list.
    bs->node = bs->node0;
    *bs_addr = bs;
    return HR_SUCCESS;
}

// Builds a one-span spline on 0 to 1 from cv_count points, so its degree is cv_count - 1.
// Homogeneous points are expected when is_rat is 1. Refusals and failures give -1 without a
// report.
int nk_bs_bezier(int dim, int is_rat, int cv_count, const double* cv, NK_SPLINE** bs)
{
    if (bs)
        *bs = nullptr;
    if (dim < 1 || cv_count < 2 || !cv || !bs || is_rat < 0 || is_rat > 1)
        return -1;
    NK_SPLINE* s = nk_bld_bs(dim, nullptr, nullptr, 0, cv_count - 1, 1, is_rat ? -1 : 0, 0);
    if (!s)
        return -1;
    NK_KNOT* a = new_cell(0.0);
    NK_KNOT* b = new_cell(1.0);
    // Neither cell hangs on a node yet, so both are released here apart from the spline.
    if (!a || !b) {
        nk_mem_free((void**)&a, sizeof(NK_KNOT));
        nk_mem_free((void**)&b, sizeof(NK_KNOT));
        nk_bs_free(&s);
        return -1;
    }
    // The start cell goes on node0 and everything before it, the end cell on noden and everything
    // after it. A cubic gets 0, 0, 0, 1, 1, 1 from two cells.
    for (NK_NODE* p = s->node0; p; p = p->prev)
        p->t = a;
    for (NK_NODE* p = s->noden; p; p = p->next)
        p->t = b;
    const int len = dim + is_rat;
    int j = 0;
    for (NK_NODE* p = s->node0; p; p = p->next, ++j)
        std::memcpy(p->Pw, cv + (size_t)j * len, (size_t)len * sizeof(double));
    finish_spline(s);
    s->node = s->node0;
    *bs = s;
    return 0;
}

// Bezier points from power coefficients, in place: m + 1 points of len
// doubles, stride doubles apart.
static void pow_to_bez(double* P, int m, size_t stride, int len)
{
    // The kernel routine takes a list of point pointers, which lets one call work along a row or
    // across the columns of a surface's point block.
    std::vector<double*> pts((size_t)(m + 1));
    for (int i = 0; i <= m; ++i)
        pts[(size_t)i] = P + (size_t)i * stride;
    nk_pow_pts_to_bez(pts.data(), m, len);
}

// The forms whose knots follow from the domain alone when there is a single span.
static bool is_span_form(int type)
{
    return type == NK_POWER || type == NK_POWER01 || type == NK_BEZIER || type == NK_BEZIER01;
}

// The 2m + n - 1 knots of one direction: fixed values for a one-span
// Bezier or power form, else read from the cells from start on. A new heap
// block, or null when a node or cell is missing or the knots decrease.
template <class Next, class Cell>
static double* collect_knots(int type, int m, int n, double k0, double kn, const void* start,
                             Next next, Cell cell)
{
    // At least 2, since the callers have checked that m and n are 1 or more. The block passes to
    // the toolkit record, so it comes from malloc.
    const int count = 2 * m + n - 1;
    double* knot = (double*)std::malloc((size_t)count * sizeof(double));
    if (!knot)
        return nullptr;
    // Only the two domain ends are used here, so the outer nodes need not carry cells. With m = 3
    // this writes three copies of the start and three of the end, which fills all 2m places.
    if (is_span_form(type) && n == 1) {
        const bool unit = type == NK_BEZIER01 || type == NK_POWER01;
        for (int i = 0; i < m; ++i) {
            knot[i] = unit ? 0.0 : k0;
            knot[m + i] = unit ? 1.0 : kn;
        }
    } else {
        const void* p = start;
        for (int i = 0; i < count; ++i, p = p ? next(p) : nullptr) {
            const double* c = p ? cell(p) : nullptr;
            if (!c) {
                std::free(knot);
                return nullptr;
            }
            knot[i] = *c;
        }
    }
    // The negated comparison also refuses NaN.
    for (int i = 1; i < count; ++i)
        if (!(knot[i - 1] <= knot[i])) {
            std::free(knot);
            return nullptr;
        }
    return knot;
}

// The record is overwritten without freeing what it held, so a caller must release an old curve
// first. Missing nodes or bad knots give -2, and missing points or no memory for them give -3.
int HR_ConvertNK_SPLINEToNurb(const NK_SPLINE* bs, HR_Nurb* pNurb)
{
    if (!pNurb)
        return illegal(778, "ILLEGAL INPUT: !pNurb");
    *pNurb = HR_Nurb{};
    if (!bs)
        return illegal(780, "ILLEGAL INPUT: !bs");
    if (bs->m < 1 || bs->n < 1 || bs->dim < 1)
        return illegal(781, "ILLEGAL INPUT: bs->m < 1 || bs->n < 1 || bs->dim < 1");
    const int m = bs->m, n = bs->n, dim = bs->dim;
    if (!bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t)
        return -2;
    // The first knot stands m - 1 nodes before node0. If the list is too short, start becomes null
    // and collect_knots refuses it, unless the one-span form makes the walk unnecessary.
    const NK_NODE* start = bs->node0;
    for (int k = 1; k < m && start; ++k)
        start = start->prev;
    double* knot = collect_knots(
        bs->ctype, m, n, *bs->node0->t, *bs->noden->t, start,
        [](const void* p) -> const void* { return ((const NK_NODE*)p)->next; },
        [](const void* p) -> const double* { return ((const NK_NODE*)p)->t; });
    if (!knot)
        return -2;
    const int len = dim + (bs->rat ? 1 : 0);
    double* cv = (double*)std::malloc((size_t)(m + n) * len * sizeof(double));
    const NK_NODE* p = bs->node0;
    for (int j = 0; cv && j < m + n; ++j, p = p->next) {
        if (!p || !p->Pw) {
            std::free(cv);
            cv = nullptr;
            break;
        }
        double* q = cv + (size_t)j * len;
        std::memcpy(q, p->Pw, (size_t)len * sizeof(double));
        // Plain points (rat 1) are multiplied by their weight to become homogeneous: (1, 2) with
        // weight 2 becomes (2, 4, 2). Points with rat -1 are homogeneous already and are copied as
        // they stand.
        if (bs->rat == 1)
            for (int c = 0; c < dim; ++c)
                q[c] *= q[dim];
    }
    if (!cv) {
        std::free(knot);
        return -3;
    }
    // Power coefficients are not control points: the toolkit gets the
    // span's Bezier points.
    if ((bs->ctype == NK_POWER || bs->ctype == NK_POWER01) && n == 1)
        pow_to_bez(cv, m, (size_t)len, len);
    pNurb->dim = dim;
    pNurb->is_rat = bs->rat ? 1 : 0;
    pNurb->order = m + 1;
    pNurb->cv_count = m + n;
    pNurb->cv = cv;
    pNurb->knot = knot;
    return HR_SUCCESS;
}

// Handles splines, curves, loops and trimmed edges; any other class gives HR_ILLEGAL_INPUT without
// a report. The result is one curve, so a ring with several members is joined first.
int HR_ConvertNKObjectToNurb(void* ob, HR_Nurb* pNurb)
{
    if (!pNurb)
        return illegal(811, "ILLEGAL INPUT: !pNurb");
    *pNurb = HR_Nurb{};
    if (!ob)
        return illegal(813, "ILLEGAL INPUT: !ob");
    // Kernel checking is switched off for the conversion and back on at the single exit below, so
    // no case may return early. A recursive call finds it off already and leaves it off.
    const bool was_on = nk_q_check_on() != 0;
    if (was_on)
        nk_check_off();
    int rc = HR_ILLEGAL_INPUT;
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID:
        rc = HR_ConvertNK_SPLINEToNurb((NK_SPLINE*)ob, pNurb);
        break;
    case NK_CURVE_ID:
    case NK_BOUNDARY_ID: {
        // A ring of one member is converted directly, which keeps its own degree and knots and
        // needs no joining.
        void* only = nullptr;
        if (nk_ob_rec(ob) == NK_CURVE_ID) {
            NK_CURVE* crv = (NK_CURVE*)ob;
            if (crv->bs0 && crv->bs0->next == crv->bs0)
                only = crv->bs0;
        } else {
            NK_TEDGE* te = ((NK_BOUNDARY*)ob)->te0;
            if (te && te->next == te)
                only = te;
        }
        if (only) {
            rc = HR_ConvertNKObjectToNurb(only, pNurb);
        } else {
            NK_SPLINE* joined = nullptr;
            rc = nk_ob_to_bs(ob, &joined) == 0 && joined
                     ? HR_ConvertNK_SPLINEToNurb(joined, pNurb)
                     : HR_FAILURE;
            // The joined spline is a temporary; the toolkit record has its own copies by now.
            nk_bs_free(&joined);
        }
        break;
    }
    case NK_TEDGE_ID: {
        NK_TEDGE* te = (NK_TEDGE*)ob;
        NK_CURVE* edge = nk_te_edge(te);
        rc = edge ? HR_ConvertNKObjectToNurb(edge, pNurb) : HR_FAILURE;
        // An edge that runs against its trimmed edge is turned round, so that the result follows
        // the trimmed edge's direction.
        if (rc >= 0 && te->revedge)
            HR_ReverseNurb(pNurb);
        break;
    }
    default:
        break;
    }
    if (was_on)
        nk_check_on();
    return rc;
}

// The snode at the grid's lower left corner.
static NK_SNODE* corner(NK_SURFACE* srf)
{
    // From node0 this takes mu - 1 steps in u and mv - 1 in v, for example two and one for degrees
    // 3 and 2.
    NK_SNODE* p = srf->node0;
    while (p->uprev)
        p = p->uprev;
    while (p->vprev)
        p = p->vprev;
    return p;
}

// Frees the cells set along the bottom row and the left column (once per
// run) and the surface.
static void free_half_built(NK_SURFACE* srf)
{
    // Frees a cell at the last node of its run, where the next node no longer shares it. This
    // holds only while the cells hang on these two lines, before they are spread over the grid.
    NK_SNODE* c0 = corner(srf);
    for (NK_SNODE* p = c0; p; p = p->unext)
        if (p->u && !(p->unext && p->unext->u == p->u))
            nk_mem_free((void**)&p->u, sizeof(NK_KNOT));
    for (NK_SNODE* p = c0; p; p = p->vnext)
        if (p->v && !(p->vnext && p->vnext->v == p->v))
            nk_mem_free((void**)&p->v, sizeof(NK_KNOT));
    // The pointers are cleared so that nk_free_srf does not meet cells that are already gone.
    for (NK_SNODE* p = c0; p; p = p->unext)
        p->u = nullptr;
    for (NK_SNODE* p = c0; p; p = p->vnext)
        p->v = nullptr;
    nk_free_srf(&srf);
}

int HR_ConvertNurbSrfToNK_SURFACE(const HR_NurbSrf* pNurbSrf, NK_SURFACE** srf_addr)
{
    if (!srf_addr)
        return illegal(300, "ILLEGAL INPUT: !srf_addr");
    *srf_addr = nullptr;
    const HR_NurbSrf* s = pNurbSrf;
    if (!s || !s->knot[0] || !s->knot[1] || !s->cv || s->dim < 1 || s->is_rat < 0 ||
        s->is_rat > 1 || s->order[0] < 2 || s->order[1] < 2 || s->cv_count[0] < s->order[0] ||
        s->cv_count[1] < s->order[1])
        return illegal(302, "ILLEGAL INPUT: !pNurbSrf||!pNurbSrf->knot[0]||!pNurbSrf->knot[1]||"
                            "!pNurbSrf->cv||pNurbSrf->dim<1||pNurbSrf->is_rat<0||"
                            "pNurbSrf->is_rat>1 ||pNurbSrf->order[0]<2||pNurbSrf->order[1]<2||"
                            "pNurbSrf->cv_count[0]<pNurbSrf->order[0]||"
                            "pNurbSrf->cv_count[1]<pNurbSrf->order[1]");
    // Spans per direction are cv_count - order + 1, as for curves, and both rational marks start
    // as homogeneous.
    NK_SURFACE* srf = nk_bld_srf(s->dim, 0, s->order[0] - 1, s->order[1] - 1,
                                 s->cv_count[0] - s->order[0] + 1, s->cv_count[1] - s->order[1] + 1,
                                 -s->is_rat, -s->is_rat, 0, 0);
    if (!srf)
        return HR_OUT_OF_MEMORY;
    NK_SNODE* c0 = corner(srf);
    NK_KNOT* prev = nullptr;
    int k = 0;
    for (NK_SNODE* p = c0; p; p = p->unext, ++k) {
        if (!next_cell(prev, s->knot[0][k], &p->u)) {
            free_half_built(srf);
            return -2;
        }
        prev = p->u;
    }
    // Starting afresh keeps the first v knot from sharing the last u cell when their values are
    // equal.
    prev = nullptr;
    k = 0;
    for (NK_SNODE* p = c0; p; p = p->vnext, ++k) {
        if (!next_cell(prev, s->knot[1][k], &p->v)) {
            free_half_built(srf);
            return -2;
        }
        prev = p->v;
    }
    // Nodes of one column share its u cell and nodes of one row share its v cell. This waits until
    // both knot runs are in, because free_half_built knows cells only on the two border lines.
    for (NK_SNODE* col = c0; col; col = col->unext)
        for (NK_SNODE* q = col->vnext; q; q = q->vnext)
            q->u = col->u;
    for (NK_SNODE* row = c0; row; row = row->vnext)
        for (NK_SNODE* q = row->unext; q; q = q->unext)
            q->v = row->v;
    const int len = s->dim + s->is_rat;
    const double* src = s->cv;
    // Toolkit points run through v fastest: point (i, j) is at (i * cv_count[1] + j) * len.
    for (NK_SNODE* col = srf->node0; col; col = col->unext)
        for (NK_SNODE* q = col; q; q = q->vnext, src += len)
            std::memcpy(q->Pw, src, (size_t)len * sizeof(double));
    if (s->is_rat) {
        // The same sign change as for curves, before the weights are divided out.
        if (srf->node0->Pw[s->dim] < 0)
            for (NK_SNODE* col = srf->node0; col; col = col->unext)
                for (NK_SNODE* q = col; q; q = q->vnext)
                    for (int c = 0; c < len; ++c)
                        q->Pw[c] = -q->Pw[c];
        nk_srf_to_nonhom(srf);
    } else {
        nk_set_sbox(srf);
    }
    // Knots of order multiplicity keep the degree's multiplicity.
    for (int d = 0; d < 2; ++d) {
        NK_SNODE* p = d == 0 ? srf->node0->unext : srf->node0->vnext;
        while (p && (d == 0 ? p->unext : p->vnext)) {
            const int mult = nk_snode_kn_mult(p, d);
            NK_SNODE* after = p;
            for (int i = 0; i < mult && after; ++i)
                after = d == 0 ? after->unext : after->vnext;
            // A run of 4 knots at order 4 loses 4 - 4 + 1 = 1 copy and keeps 3, the degree. A run
            // that reaches the end of the grid has no node after it and is left alone.
            if (mult >= s->order[d] && after) {
                for (int i = 0; i < mult - s->order[d] + 1; ++i) {
                    // Looked up again on each pass, since a removal changes the neighbours of
                    // after.
                    srf->node = d == 0 ? after->uprev : after->vprev;
                    int err = 0;
                    nk_srf_kn_rem(srf, d, -1, 0, &err);
                }
            }
            p = after;
        }
    }
    nk_set_srf_poles(srf);
    nk_set_srf_form(srf);
    srf->stype = 0;
    // The knot removals may have moved the current node.
    srf->node = srf->node0;
    *srf_addr = srf;
    return HR_SUCCESS;
}

int HR_ConvertNK_SURFACEToNurbSrf(const NK_SURFACE* srf, HR_NurbSrf* pNurbSrf)
{
    if (!pNurbSrf)
        return illegal(1002, "ILLEGAL INPUT: !pNurbSrf");
    *pNurbSrf = HR_NurbSrf{};
    if (!srf)
        return illegal(1004, "ILLEGAL INPUT: !srf");
    if (srf->mu < 1 || srf->nu < 1 || srf->mv < 1 || srf->nv < 1 || srf->dim < 1)
        return illegal(1005, "ILLEGAL INPUT: srf->mu < 1 || srf->nu < 1 || srf->mv < 1 || "
                             "srf->nv < 1 || srf->dim < 1");
    if (!srf->node0 || !srf->noden || !srf->node0->u || !srf->node0->v || !srf->noden->u ||
        !srf->noden->v)
        return -2;
    const int mu = srf->mu, mv = srf->mv, nu = srf->nu, nv = srf->nv, dim = srf->dim;
    // The first knots lie mu - 1 and mv - 1 nodes before node0; a null after too few nodes is left
    // for collect_knots to judge.
    const NK_SNODE* su = srf->node0;
    for (int k = 1; k < mu && su; ++k)
        su = su->uprev;
    const NK_SNODE* sv = srf->node0;
    for (int k = 1; k < mv && sv; ++k)
        sv = sv->vprev;
    double* ku = collect_knots(
        srf->stype, mu, nu, *srf->node0->u, *srf->noden->u, su,
        [](const void* p) -> const void* { return ((const NK_SNODE*)p)->unext; },
        [](const void* p) -> const double* { return ((const NK_SNODE*)p)->u; });
    if (!ku)
        return -2;
    double* kv = collect_knots(
        srf->stype, mv, nv, *srf->node0->v, *srf->noden->v, sv,
        [](const void* p) -> const void* { return ((const NK_SNODE*)p)->vnext; },
        [](const void* p) -> const double* { return ((const NK_SNODE*)p)->v; });
    if (!kv) {
        std::free(ku);
        return -2;
    }
    const bool rat = srf->ratu || srf->ratv;
    // The u mark decides when it is set, and the v mark counts only when u has none: ratu -1 with
    // ratv 1 is read as homogeneous, ratu 0 with ratv 1 as plain.
    const bool plain = srf->ratu > 0 || (srf->ratu == 0 && srf->ratv > 0);
    const int len = dim + (rat ? 1 : 0);
    const size_t cu = (size_t)(mu + nu), cvn = (size_t)(mv + nv);
    double* cv = (double*)std::malloc(cu * cvn * len * sizeof(double));
    size_t cols = 0;
    bool ok = cv != nullptr;
    for (const NK_SNODE* col = srf->node0; ok && col; col = col->unext, ++cols) {
        size_t rows = 0;
        for (const NK_SNODE* q = col; q; q = q->vnext, ++rows) {
            // Checked before the copy, so that a grid larger than its degrees and spans say cannot
            // write past the block.
            if (!q->Pw || cols >= cu || rows >= cvn) {
                ok = false;
                break;
            }
            double* g = cv + (cols * cvn + rows) * len;
            std::memcpy(g, q->Pw, (size_t)len * sizeof(double));
            if (plain)
                for (int c = 0; c < dim; ++c)
                    g[c] *= g[dim];
        }
        // A short column is refused as well; otherwise part of the block would stay unset.
        ok = ok && rows == cvn;
    }
    if (!ok || cols != cu) {
        std::free(cv);
        std::free(ku);
        std::free(kv);
        return -3;
    }
    if (srf->stype == NK_POWER || srf->stype == NK_POWER01) {
        // A direction with one span has degree + 1 points on each line, which is what the
        // conversion expects. Lines along v lie together in the block.
        if (nv == 1)
            for (size_t i = 0; i < cu; ++i)
                pow_to_bez(cv + i * cvn * len, mv, (size_t)len, len);
        // Lines along u have one point in each column, so their points are cvn * len doubles
        // apart.
        if (nu == 1)
            for (size_t j = 0; j < cvn; ++j)
                pow_to_bez(cv + j * len, mu, cvn * len, len);
    }
    pNurbSrf->dim = dim;
    pNurbSrf->is_rat = rat ? 1 : 0;
    pNurbSrf->order[0] = mu + 1;
    pNurbSrf->order[1] = mv + 1;
    pNurbSrf->cv_count[0] = (int)cu;
    pNurbSrf->cv_count[1] = (int)cvn;
    pNurbSrf->knot[0] = ku;
    pNurbSrf->knot[1] = kv;
    pNurbSrf->cv = cv;
    return HR_SUCCESS;
}
