// nk_o_bs: the class NK_SPLINE: its 31 checks and 12 comparisons, copy,
// stream layout, printing, box, transforms, nearest parameter, one-sided
// evaluation with span location, spans, splitting and the default drawing
// hook that hands every span on in Bezier form.
#include "src/zk_print.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

// Implements the B-spline curve, held as a doubly linked list of nodes, and enters its functions
// in the class table through nk_reg_spline. The list has m - 1 nodes before node0, n spans up to
// noden and m - 1 nodes after it, while control points sit on the m + n nodes from node0 on. Equal
// knots share one cell, so multiplicity is found by comparing pointers, and the helpers for runs
// and spans build on that. Evaluation shares the cursor node, which remembers the last span. Box
// and attachments are cached, and changes to the geometry must refresh or drop them.
static const char* const check_msgs[] = {
    "0: 31 (number of valid NK_SPLINE nk_check() messages)",
    "1: The NK_SPLINE object class record is corrupt.",
    "2: NULL ->node pointer",
    "3: NULL ->noden pointer",
    "4: dimension < 1",
    "5: degree < 1",
    "6: illegal number of spans",
    "7: illegal ->rat flag",
    "8: illegal ->form flag",
    "9: illegal ->ctype flag",
    "10: too few nodes to the left of ->node0",
    "11: too many nodes to the left of ->node0",
    "12: NULL ->node0->next pointer",
    "13: too few nodes to the right of ->node0",
    "14: ->noden incorrectly set",
    "15: too few nodes to the right of ->noden",
    "16: too many nodes to the right of ->noden",
    "17: illegal ->node pointer",
    "18: node has a NULL ->t pointer",
    "19: *bs->noden->t <= *bs->node0->t",
    "20: knot with multiplicity > degree",
    "21: knots descending or too close together",
    "22: node has NULL ->Pw pointer",
    "23: illegal non-positive weight",
    "24: non-positive denominator at ->node0->t",
    "25: non-positive denominator at ->noden->t",
    "26: non-positive denominator",
    "27: an incorrect ->form flag",
    "28: ->ctype = NK_POWER.. or NK_BEZIER.. but not a Bezier",
    "29: ->ctype = NK_C2_CUBIC but spline is not a cubic",
    "30: ->ctype != an allowed curve or spline type",
    "31: bspline is not G1 and has degree >= 2",
};
static const char* const compare_msgs[] = {
    "0: 12 (number of valid NK_SPLINE nk_compare() messages)",
    "1: Different dimensions",
    "2: Different ->ctype flags",
    "3: Different ->form flags",
    "4: Different degrees",
    "5: Different number of spans",
    "6: Different ->rat flags",
    "7: Different domains",
    "8: Different knot values",
    "9: Different knot multiplicities",
    "10: Corrupt knot vector found",
    "11: Different control points",
    "12: Different bounding boxes",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// One switch for the whole process: turning it off silences message 31 for all splines until it is
// turned on again.
static int g1_switch = 1;

void nk_bs_g1_check_off() { g1_switch = 0; }
void nk_bs_g1_check_on() { g1_switch = 1; }

// Doubles per control point.
static int point_len(const NK_SPLINE* bs)
{
    // Both rational forms store a weight after the coordinates, so a rational curve in space takes
    // 4 doubles and a plain one 3.
    return bs->dim + (bs->rat ? 1 : 0);
}

// The first node of the list (at most limit steps back from node0).
static NK_NODE* first_node(const NK_SPLINE* bs, long limit = LONG_MAX)
{
    // The limit bounds the walk, so a damaged list whose prev links run in a circle cannot hold
    // the callers that pass one.
    NK_NODE* nd = bs->node0;
    for (long i = 0; nd && nd->prev && i < limit; ++i)
        nd = nd->prev;
    return nd;
}

// The last node of the run of nodes sharing nd's knot cell.
static NK_NODE* run_end(NK_NODE* nd)
{
    // Cells are compared by address, not by value: two cells holding the same number are two runs
    // here, and check reports them as message 21.
    while (nd->next && nd->next->t == nd->t)
        nd = nd->next;
    return nd;
}

static int run_length(const NK_NODE* nd)
{
    return nk_node_run_length(nd);
}

// The start node of the first span of positive length and of the last.
static NK_NODE* first_span(const NK_SPLINE* bs)
{
    // When knots repeat to the right of node0, the spans there have no length, and the last node
    // of the run starts the first real one. If that run reaches noden, no real span is found and
    // node0 is given.
    NK_NODE* s = run_end(bs->node0);
    return s == bs->noden || !s->next ? bs->node0 : s;
}

static NK_NODE* last_span(const NK_SPLINE* bs)
{
    // Walks left past the nodes sharing noden's cell. With knots 0, 1, 2, 2 from node0 to noden,
    // it stops at the node holding 1, which is also the last node of its run.
    NK_NODE* p = bs->noden->prev;
    while (p && p->t == bs->noden->t && p != bs->node0)
        p = p->prev;
    return p ? p : bs->node0;
}

// ---- check -----------------------------------------------------------------

static double weight_of(const NK_SPLINE* bs, const NK_NODE* nd)
{
    return nd->Pw[bs->dim];
}

// Homogeneous weight of the curve at t on the span starting at nd.
static int hom_weight(NK_SPLINE* bs, NK_NODE* nd, double t, double* w)
{
    std::vector<double> P(point_len(bs));
    NK_CPOINT cp = {nullptr, nullptr, P.data()};
    // The cursor tells the evaluator which span to use, so it is set to nd for the call and then
    // restored; check leaves the spline's cursor unchanged.
    NK_NODE* saved = bs->node;
    bs->node = nd;
    const int rc = nk_eval_bs_hom(t, 0, bs, &cp);
    bs->node = saved;
    *w = P[bs->dim];
    return rc;
}

static int check(void* ob)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    if (nk_check_class_rec(bs->rec, NK_POB1_ID, "NK_SPLINE", sizeof(NK_SPLINE)))
        return 1;
    if (!bs->node0)
        return 2;
    if (!bs->noden)
        return 3;
    if (bs->dim < 1)
        return 4;
    if (bs->m < 1)
        return 5;
    if (bs->n < 1)
        return 6;
    if (bs->rat < -1 || bs->rat > 1)
        return 7;
    if (bs->form < 0 || bs->form > 2)
        return 8;
    if (bs->ctype < 0 || bs->ctype > 255)
        return 9;
    // The long type keeps sums such as 2m + n - 1 from overflowing an int.
    const long m = bs->m, n = bs->n;
    long before = 0;
    // Counting stops at m, one more than allowed. That is enough to tell too few from too many,
    // and it ends even if the links run in a circle.
    for (NK_NODE* p = bs->node0->prev; p && before < m; p = p->prev)
        ++before;
    if (before < m - 1)
        return 10;
    if (before > m - 1)
        return 11;
    if (!bs->node0->next)
        return 12;
    NK_NODE* nd = bs->node0;
    for (long i = 0; i < n; ++i) {
        nd = nd->next;
        if (!nd)
            return 13;
    }
    // noden must be exactly n steps from node0; the functions that walk spans rely on it.
    if (nd != bs->noden)
        return 14;
    long after = 0;
    for (NK_NODE* p = bs->noden->next; p && after < m; p = p->next)
        ++after;
    if (after < m - 1)
        return 15;
    if (after > m - 1)
        return 16;
    // The list now has exactly 2m + n - 1 nodes.
    NK_NODE* first = first_node(bs);
    // A NULL cursor is allowed, since locate then starts at the first span, but a cursor that is
    // set must point into this list.
    if (bs->node) {
        bool found = false;
        for (NK_NODE* p = first; p; p = p->next)
            if (p == bs->node)
                found = true;
        if (!found)
            return 17;
    }
    for (NK_NODE* p = first; p; p = p->next)
        if (!p->t)
            return 18;
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    if (!(t1 > t0))
        return 19;
    for (NK_NODE* p = first; p; p = p->next)
        if (run_length(p) > m)
            return 20;
    // The smallest knot distance scales with the domain: on a domain of length 100 it is 100 times
    // nk_tol.knot.
    const double gap = nk_tol.knot * (t1 - t0);
    // Steps from run to run, so knots sharing a cell are not compared with themselves. The negated
    // test also catches NaN.
    for (NK_NODE* p = run_end(first); p->next; p = run_end(p->next))
        if (!(*p->next->t - *p->t > gap))
            return 21;
    // Control points begin at node0; the m - 1 nodes to its left carry knots and need none.
    for (NK_NODE* p = bs->node0; p; p = p->next)
        if (!p->Pw)
            return 22;
    if (bs->rat == 1)
        for (NK_NODE* p = bs->node0; p; p = p->next)
            if (!(weight_of(bs, p) > 0))
                return 23;
    if (bs->rat == -1) {
        // The end weights are evaluated on the first and the last span of
        // positive length: a run of equal knots at an end would otherwise
        // put the evaluation on an empty span.
        double w = 0;
        // With full multiplicity the end weight is simply a control point's weight, which the loop
        // further down tests, so evaluation is needed only below that.
        if (run_length(bs->node0) < m &&
            (hom_weight(bs, first_span(bs), t0, &w) != 0 || !(w > 0)))
            return 24;
        if (run_length(bs->noden) < m &&
            (hom_weight(bs, last_span(bs), t1, &w) != 0 || !(w > 0)))
            return 25;
        // At a knot of full multiplicity the curve passes through the control
        // point of the run's last node.
        for (NK_NODE* p = run_end(first); p; p = p->next ? run_end(p->next) : nullptr)
            if (run_length(p) == m && p->Pw && !(weight_of(bs, p) > 0))
                return 26;
    }
    // Form 0 makes no claim and is not questioned, so a spline that happens to close may still be
    // marked open.
    if (bs->form != 0 && bs->form != nk_q_crv_form(bs, 1e-10, 1e-6))
        return 27;
    if (bs->ctype >= NK_POWER && bs->ctype <= NK_BEZIER01) {
        const int ctype = bs->ctype;
        // The flag is cleared during the test so that nk_q_bs_bez cannot take its answer from the
        // very flag being checked, and it is restored before either outcome is returned.
        bs->ctype = 0;
        const int bez = nk_q_bs_bez(bs);
        bs->ctype = ctype;
        if (!bez)
            return 28;
    }
    if (bs->ctype == NK_C2_CUBIC && bs->m != 3)
        return 29;
    const int c = bs->ctype;
    if (!((c >= 0 && c <= 5) || c == NK_C2_CUBIC || (c >= NK_POWER && c <= NK_BEZIER01)))
        return 30;
    // Degree 1 is exempt because a polyline has corners by nature. Only a result of 0 counts as a
    // failure.
    if (bs->m >= 2 && g1_switch && nk_q_g1(bs) == 0)
        return 31;
    return 0;
}

// ---- compare ---------------------------------------------------------------

static double diag2(const NK_MMBOX* box, int dim)
{
    // A missing box gives 0, and compare then falls back to a scale of 1.
    if (!box || !box->min || !box->max)
        return 0;
    double s = 0;
    for (int i = 0; i < dim; ++i)
        s += (box->max[i] - box->min[i]) * (box->max[i] - box->min[i]);
    return s;
}

static int compare(void* pa, void* pb)
{
    NK_SPLINE* a = (NK_SPLINE*)pa;
    NK_SPLINE* b = (NK_SPLINE*)pb;
    if (a->dim != b->dim)
        return 1;
    if (a->ctype != b->ctype)
        return 2;
    if (a->form != b->form)
        return 3;
    if (a->m != b->m)
        return 4;
    if (a->n != b->n)
        return 5;
    if (a->rat != b->rat)
        return 6;
    double da[2], db[2];
    if (nk_domain(a, da) != 0 || nk_domain(b, db) != 0)
        return 10;
    const double la = std::fabs(da[1] - da[0]), lb = std::fabs(db[1] - db[0]);
    const double v = 1e-10 * (la > lb ? la : lb);
    // Only the lengths of the domains are compared here. The domains 0 to 1 and 5 to 6 pass this
    // test and then differ as message 8 at the first knot.
    if (std::fabs(la - lb) > v)
        return 7;
    const long count = 2L * a->m + a->n - 1;
    NK_NODE* ka = first_node(a, a->m);
    NK_NODE* kb = first_node(b, b->m);
    for (long i = 0; i < count; ++i) {
        if (!ka || !kb || !ka->t || !kb->t)
            return 10;
        if (std::fabs(*ka->t - *kb->t) > v)
            return 8;
        const bool sa = ka->next && ka->next->t == ka->t;
        const bool sb = kb->next && kb->next->t == kb->t;
        // Equal multiplicity is read from whether both nodes share their cell with the next node.
        // The last knot has no successor to share with and is left out.
        if (i + 1 < count && sa != sb)
            return 9;
        ka = ka->next;
        kb = kb->next;
    }
    const int g = point_len(a);
    double d2 = diag2(a->box, a->dim);
    if (!a->box)
        d2 = diag2(b->box, b->dim);
    // The tolerance is for squared distances. With a box diagonal of 10 the square is 100, so
    // points may differ by 10 times the square root of nk_tol.eps; below a diagonal of 1 the scale
    // stays 1.
    const double tol = nk_tol.eps * (d2 > 1 ? d2 : 1);
    NK_NODE* pa_ = a->node0;
    NK_NODE* pb_ = b->node0;
    for (long i = 0; i < a->m + a->n; ++i, pa_ = pa_->next, pb_ = pb_->next) {
        if (!pa_ || !pb_ || !pa_->Pw || !pb_->Pw)
            return 11;
        double s = 0;
        for (int c = 0; c < g; ++c)
            s += (pa_->Pw[c] - pb_->Pw[c]) * (pa_->Pw[c] - pb_->Pw[c]);
        if (s > tol)
            return 11;
    }
    if (nk_box_compare(a->box, b->box, a->dim) != 0)
        return 12;
    return 0;
}

// ---- new, copy, free -------------------------------------------------------

static void* new_ob()
{
    NK_SPLINE* bs = (NK_SPLINE*)nk_mem_alloc(sizeof(NK_SPLINE));
    if (!bs)
        return nullptr;
    *bs = NK_SPLINE{};
    bs->rec = NK_SPLINE_ID;
    // A new spline is a ring of one, which free_ob recognises and does not try to unlink.
    bs->next = bs->prev = bs;
    return bs;
}

static void* copy(void* ob)
{
    NK_SPLINE* src = (NK_SPLINE*)ob;
    if (!src->node0 || src->dim < 1 || src->m < 1 || src->n < 1)
        return nullptr;
    // Knots and points are passed as NULL, so this call supplies the structure and the values are
    // filled in below.
    NK_SPLINE* bs = nk_bld_bs(src->dim, nullptr, nullptr, src->ctype, src->m,
                              src->n, src->rat, src->form);
    if (!bs)
        return nullptr;
    // The copy mirrors the state of the source's box: without one in the source, the box from the
    // builder is dropped and will be computed on demand.
    if (src->box)
        nk_box_copy(src->box, bs->box, bs->dim);
    else
        nk_free_mmbox(&bs->box, bs->dim);
    // Knots are copied by a routine of their own because the nodes of a run must share a cell
    // within the copy, not with the source.
    nk_bs_kn_copy(src, bs);
    bs->node = bs->node0;
    const int g = point_len(src);
    NK_NODE* s = src->node0;
    NK_NODE* d = bs->node0;
    for (; s && d; s = s->next, d = d->next) {
        // A source node without a control point makes the copy useless, so it is freed as a whole.
        if (!s->Pw) {
            nk_free((void**)&bs);
            return nullptr;
        }
        std::memcpy(d->Pw, s->Pw, sizeof(double) * g);
    }
    return bs;
}

static int free_ob(void** pob)
{
    NK_SPLINE* bs = (NK_SPLINE*)*pob;
    // The box, the attachments and the node list are released while dim and rat still tell how
    // large their pieces are.
    nk_free_mmbox(&bs->box, bs->dim);
    nk_sub_free_all(&bs->sub);
    if (bs->next && bs->next != bs && bs->prev) {
        bs->prev->next = bs->next;
        bs->next->prev = bs->prev;
    }
    // A spline may be freed half built, so whichever node pointer is set serves as the way into
    // the list.
    NK_NODE* nd = bs->node0 ? bs->node0 : bs->noden ? bs->noden : bs->node;
    if (nd)
        nk_free_node_list(&nd, point_len(bs));
    bs->rec = 0;
    nk_mem_free(pob, sizeof(NK_SPLINE));
    return 0;
}

// ---- stream ----------------------------------------------------------------

static int write(void* ob, void* stream)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    // The same bounds as the reader's, so that nothing is written that could
    // not be read back.
    if (bs->dim < 1 || bs->dim > NK_MAX_DIM || bs->form < -1 || bs->form > 2 ||
        bs->ctype < 0 || bs->ctype > 255 || bs->m < 1 || bs->n < 1 || bs->rat < -1 ||
        bs->rat > 1 || !bs->node0 || !bs->noden)
        return -1;
    // Validate the whole list before the first byte goes out.
    const long count = 2L * bs->m + bs->n - 1;
    // The walk back may take m steps, one more than a valid list has, so a surplus node on the
    // left shows up in the total.
    NK_NODE* first = first_node(bs, bs->m);
    long total = 0;
    for (NK_NODE* p = first; p; p = p->next) {
        // Passing count ends the loop at once, so a circular list is refused instead of being
        // walked without end.
        if (!p->t || run_length(p) > bs->m || ++total > count)
            return -1;
    }
    if (total != count)
        return -1;
    long points = 0;
    for (NK_NODE* p = bs->node0; p; p = p->next, ++points)
        if (!p->Pw)
            return -1;
    if (points != bs->m + bs->n)
        return -1;
    // The order of these six values is the stream layout, and read takes them apart by the same
    // positions.
    const int32_t head[6] = {bs->dim, bs->form, bs->ctype, bs->m, bs->n, bs->rat};
    for (int32_t v : head)
        if (nk_io_put_i32(stream, v) != 0)
            return -1;
    // Knots go out as pairs of multiplicity and value, one per run. A cubic with knots 0, 0, 0, 1,
    // 1, 1 is stored as (3, 0) and (3, 1).
    for (NK_NODE* p = first; p; p = p->next) {
        NK_NODE* e = run_end(p);
        if (nk_io_put_i32(stream, run_length(p)) != 0 || nk_io_put_f64(stream, *p->t) != 0)
            return -1;
        p = e;
    }
    const int g = point_len(bs);
    for (NK_NODE* p = bs->node0; p; p = p->next)
        for (int c = 0; c < g; ++c)
            if (nk_io_put_f64(stream, p->Pw[c]) != 0)
                return -1;
    return nk_box_write(bs->box, bs->dim, stream);
}

// Everything is read into scratch arrays first and the nodes are built only
// afterwards, so that a forged count cannot make the reader allocate more
// than the stream really holds.
static int read(void* stream, void* ob)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    int32_t head[6];
    for (int32_t& v : head)
        if (nk_io_get_i32(stream, &v) != 0)
            return -1;
    const int32_t dim = head[0], form = head[1], ctype = head[2], m = head[3],
                  n = head[4], rat = head[5];
    // Bounding m + n by a quarter of INT_MAX keeps the later integer sums in range; the sum itself
    // is formed in long long so that the test cannot overflow.
    if (dim < 1 || dim > NK_MAX_DIM || form < -1 || form > 2 || ctype < 0 ||
        ctype > 255 || m < 1 || n < 1 || rat < -1 || rat > 1 ||
        (long long)m + n > INT_MAX / 4)
        return -1;
    const long count = 2L * m + n - 1;
    std::vector<int32_t> mult;
    std::vector<double> value;
    long total = 0;
    while (total < count) {
        int32_t k;
        double v;
        // A run has at least one knot and at most m, and may not overshoot the expected count, so
        // the loop ends with total equal to count.
        if (nk_io_get_i32(stream, &k) != 0 || k < 1 || k > m || total + k > count ||
            nk_io_get_f64(stream, &v) != 0)
            return -1;
        mult.push_back(k);
        value.push_back(v);
        total += k;
    }
    const int g = dim + (rat ? 1 : 0);
    std::vector<double> pts;
    for (long i = 0; i < (long)(m + n) * g; ++i) {
        double v;
        if (nk_io_get_f64(stream, &v) != 0)
            return -1;
        pts.push_back(v);
    }
    // The box is the last part of the stream. Until it has been read the object is untouched, so a
    // short or damaged stream leaves it as it was.
    NK_MMBOX* box = nullptr;
    if (nk_o_read_box(stream, dim, &box) != 0)
        return -1;
    bs->dim = dim;
    bs->form = form;
    bs->ctype = ctype;
    bs->m = m;
    bs->n = n;
    bs->rat = rat;
    bs->box = box;
    // The allocation takes its sizes from the object, so the header fields have to be set first.
    if (nk_bs_alloc_nodes(bs) != 0)
        return -1;
    NK_NODE* nd = first_node(bs);
    for (size_t r = 0; r < mult.size(); ++r) {
        // One cell serves all nodes of a run. Giving every node its own cell with the same value
        // would break the pointer comparisons that measure multiplicity.
        NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
        if (!cell)
            return -1;
        *cell = value[r];
        for (int32_t j = 0; j < mult[r]; ++j, nd = nd->next)
            nd->t = cell;
    }
    const double* src = pts.data();
    for (NK_NODE* p = bs->node0; p; p = p->next, src += g)
        std::memcpy(p->Pw, src, sizeof(double) * g);
    return 0;
}

// ---- print -----------------------------------------------------------------

static const char* ctype_label(int c)
{
    switch (c) {
    case 0: return "nothing special";
    case 1: return "LINE";
    case 2: return "PARABOLA";
    case 3: return "CIRCLE";
    case 4: return "ELLIPSE";
    case 5: return "HYPERBOLA";
    case NK_C2_CUBIC: return "C2_CUBIC";
    case NK_POWER: return "POWER";
    case NK_POWER01: return "POWER01";
    case NK_BEZIER: return "BEZIER";
    case NK_BEZIER01: return "BEZIER01";
    case NK_POWER_STD: return "POWER_STD";
    default: return "?UNKNOWN?";
    }
}

static void print_point(const double* P, int g)
{
    nk_printf("{");
    if (!P) {
        nk_printf(" NULL ");
    } else {
        // The last value is printed apart from the others so that no comma follows it.
        for (int c = 0; c < g - 1; ++c)
            nk_printf(" %g,", P[c]);
        nk_printf(" %g ", P[g - 1]);
    }
    nk_printf("}");
}

static int print(void* ob, int level)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    if (level < 1)
        return 0;
    nk_printf("dimension: %d\n", bs->dim);
    nk_printf("degree %d  spans %d\n", bs->m, bs->n);
    const char* rat = bs->rat == -1  ? "homogeneous rational)\n"
                      : bs->rat == 0 ? "not rational)\n"
                      : bs->rat == 1 ? "non-homogeneous rational)\n"
                                     : "Illegal value)\n";
    nk_printf("->rat %d (%s", bs->rat, rat);
    nk_printf("B-spline type: %d (%s)\n", bs->ctype, ctype_label(bs->ctype));
    const char* form = bs->form == 0   ? "open)\n"
                       : bs->form == 1 ? "closed)\n"
                       : bs->form == 2 ? "closed with periodic control data)\n"
                                       : "Illegal value)\n";
    nk_printf("->form %d  (%s", bs->form, form);
    nk_printf("->prev %X  ->next %X\n", (unsigned)(uintptr_t)bs->prev,
              (unsigned)(uintptr_t)bs->next);
    if (level < 2)
        return 0;
    nk_box_print(bs->box, bs->dim);
    nk_printf("knot vector (multiplicity) value\n");
    long before = 0;
    // Nodes to the left are counted before the knots are listed, because the listing starts at the
    // first node and expects the m - 1 leading knots to be there.
    for (NK_NODE* p = bs->node0 ? bs->node0->prev : nullptr; p && before < bs->m; p = p->prev)
        ++before;
    if (!bs->node0 || before < bs->m - 1) {
        nk_printf("This bspline data structure contains errors.\n");
        return -1;
    }
    const long count = 2L * bs->m + bs->n - 1;
    long seen = 0;
    int runs = 0;
    for (NK_NODE* p = first_node(bs); p && seen < count; p = p->next) {
        if (!p->t)
            break;
        NK_NODE* e = run_end(p);
        const int k = run_length(p);
        // Runs are set five to a line; the separator is left out at the start of a line, and the
        // line is closed after the fifth.
        nk_printf("%s(%d) %g", runs % 5 ? "  " : "", k, *p->t);
        if (++runs % 5 == 0)
            nk_printf("\n");
        seen += k;
        p = e;
    }
    if (runs % 5)
        nk_printf("\n");
    // The list ended, or a node had no knot, before all 2m + n - 1 knots were seen.
    if (seen < count) {
        nk_printf("Not enough knots\n");
        return -1;
    }
    const int g = point_len(bs);
    const long npts = (long)bs->m + bs->n;
    nk_printf("\nControl points:");
    if (level == 2) {
        // The short form marks a missing end point differently from the
        // full listing.
        auto end_point = [&](const double* Pw) {
            if (Pw)
                print_point(Pw, g);
            else
                nk_printf("{ NULL!? }");
        };
        nk_printf(" ");
        end_point(bs->node0->Pw);
        nk_printf(", ");
        // Level 2 shows just the end points: degree 3 with 4 spans has 7 control points, so the
        // text between them says 5.
        if (npts > 2)
            nk_printf("... ( %ld control points ) ..., ", npts - 2);
        NK_NODE* last = bs->node0;
        while (last->next)
            last = last->next;
        end_point(last->Pw);
        nk_printf("\n");
    } else {
        nk_printf("\n\n");
        int i = 0;
        for (NK_NODE* p = bs->node0; p; p = p->next, ++i) {
            nk_printf("%3d: ", i);
            print_point(p->Pw, g);
            nk_printf("\n");
        }
    }
    return 0;
}

// ---- ring, counts, size ----------------------------------------------------

static void* next(void* ob) { return ((NK_SPLINE*)ob)->next; }
static void* prev(void* ob) { return ((NK_SPLINE*)ob)->prev; }
// The count is that of the control points, which is degree plus number of spans.
static int count(void* ob) { return ((NK_SPLINE*)ob)->m + ((NK_SPLINE*)ob)->n; }

static int nbytes(void* ob)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    long total = sizeof(NK_SPLINE);
    const int g = point_len(bs);
    for (NK_NODE* p = first_node(bs); p; p = p->next) {
        total += sizeof(NK_NODE);
        // A shared knot cell is counted once, at the first node of its run.
        if (!p->prev || p->prev->t != p->t)
            total += 8;
        if (p->Pw)
            total += 8L * g;
    }
    total += nk_box_nbytes(bs->box, bs->dim);
    return (int)total;
}

// ---- Bezier form of a span -------------------------------------------------

// The m + 1 homogeneous Bezier points (dim + 1 values, weight last) of the
// span starting at nd, by blossoming: point i is the blossom at m - i copies
// of the span's start and i copies of its end. -1 on missing data.
static int span_bezier(const NK_SPLINE* bs, const NK_NODE* nd, std::vector<double>& B)
{
    const int m = bs->m, dim = bs->dim, h = dim + 1;
    // The span depends on 2m knots and m + 1 control points. In u the span runs from u[m - 1] to
    // u[m].
    std::vector<double> u(2 * m), P((size_t)(m + 1) * h);
    // The first of those knots lies m - 1 nodes left of the span's start, while the control points
    // begin at the start node itself.
    const NK_NODE* k = nd;
    for (int i = 0; i < m - 1; ++i)
        if (!(k = k->prev))
            return -1;
    for (int i = 0; i < 2 * m; ++i, k = k->next) {
        if (!k || !k->t)
            return -1;
        u[i] = *k->t;
    }
    k = nd;
    for (int i = 0; i <= m; ++i, k = k->next) {
        if (!k || !k->Pw)
            return -1;
        const double w = bs->rat ? k->Pw[dim] : 1.0;
        // Blossoming works on homogeneous values. Plain coordinates of a rat 1 spline are
        // multiplied by their weight, rat -1 already holds the products, and a non-rational point
        // gets weight 1.
        for (int c = 0; c < dim; ++c)
            P[i * h + c] = bs->rat == 1 ? k->Pw[c] * w : k->Pw[c];
        P[i * h + dim] = w;
    }
    const double a = u[m - 1], b = u[m];
    B.assign((size_t)(m + 1) * h, 0.0);
    std::vector<double> D;
    for (int i = 0; i <= m; ++i) {
        D = P;
        for (int r = 1; r <= m; ++r) {
            // The first m - i rounds use the start of the span and the other i rounds its end. For
            // a cubic and i = 1 the arguments are start, start, end.
            const double t = r <= m - i ? a : b;
            // Running j downwards lets the round work in place, since D[j - 1] still holds the
            // value of the round before.
            for (int j = m; j >= r; --j) {
                const double den = u[j + m - r] - u[j - 1];
                // An interval of practically no length would divide by zero; a factor of 1 keeps
                // the right-hand point instead.
                const double al = std::fabs(den) <= nk_tol.eps ? 1.0 : (t - u[j - 1]) / den;
                for (int c = 0; c < h; ++c)
                    D[j * h + c] = (1 - al) * D[(j - 1) * h + c] + al * D[j * h + c];
            }
        }
        for (int c = 0; c < h; ++c)
            B[(size_t)i * h + c] = D[(size_t)m * h + c];
    }
    return 0;
}

// Degree elevation of Bezier points of h values each.
static std::vector<double> elevate(const std::vector<double>& P, int m, int h)
{
    std::vector<double> Q((size_t)(m + 2) * h);
    for (int k = 0; k <= m + 1; ++k) {
        // New point k mixes the old points k - 1 and k. For degree 2 and k = 1 the factor is 1/3,
        // giving a third of point 0 and two thirds of point 1.
        const double f = (double)k / (m + 1);
        for (int c = 0; c < h; ++c) {
            // At both ends one neighbour does not exist; its factor is 0 there, so the substituted
            // 0.0 has no effect on the result.
            const double lo = k > 0 ? P[(size_t)(k - 1) * h + c] : 0.0;
            const double hi = k <= m ? P[(size_t)k * h + c] : 0.0;
            Q[(size_t)k * h + c] = f * lo + (1 - f) * hi;
        }
    }
    return Q;
}

// ---- application hook ------------------------------------------------------

static int app_hook(void* ob)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    // Without a registered Bezier hook there is nobody to hand the spans to, and that counts as
    // failure too.
    if (!nk_bez_hook_set() || bs->dim < 1 || bs->m < 1 || bs->n < 1 || !bs->node0 ||
        !bs->noden)
        return -1;
    const int m = bs->m, dim = bs->dim, h = dim + 1;
    std::vector<double> B, pts;
    int result = 0;
    for (NK_NODE* p = first_span(bs); p && p != bs->noden; p = p->next ? run_end(p->next) : nullptr) {
        if (!p->next || p->next->t == p->t || !p->t)
            continue;
        if (span_bezier(bs, p, B) != 0)
            return -1;
        int npts = m + 1;
        // A one-dimensional spline is drawn as the graph of its value over the parameter, so the
        // parameter has to be put into Bezier form as the first coordinate.
        if (dim == 1) {
            const double t0 = *p->t, t1 = *p->next->t;
            if (!bs->rat) {
                pts.assign(4 * (size_t)npts, 0.0);
                for (int i = 0; i <= m; ++i) {
                    // The parameter as a Bezier function has evenly spaced coefficients: degree 2
                    // over 0 to 1 gives 0, 0.5 and 1.
                    pts[4 * i] = t0 + (t1 - t0) * i / m;
                    pts[4 * i + 1] = B[(size_t)i * h];
                    pts[4 * i + 3] = 1.0;
                }
            } else {
                // (t w(t), y(t) w(t), 0, w(t)): one degree higher.
                std::vector<double> E = elevate(B, m, h);
                npts = m + 2;
                pts.assign(4 * (size_t)npts, 0.0);
                for (int k = 0; k <= m + 1; ++k) {
                    double x = 0;
                    // This is the product of the linear function t and the weight function,
                    // written in Bezier form of degree m + 1. For m = 1, a span from 0 to 1 and
                    // weights of 1, the coefficients come out as 0, 0.5 and 1.
                    if (k <= m)
                        x += (double)(m + 1 - k) / (m + 1) * t0 * B[(size_t)k * h + 1];
                    if (k >= 1)
                        x += (double)k / (m + 1) * t1 * B[(size_t)(k - 1) * h + 1];
                    pts[4 * k] = x;
                    pts[4 * k + 1] = E[(size_t)k * h];
                    pts[4 * k + 3] = E[(size_t)k * h + 1];
                }
            }
        } else {
            pts.assign(4 * (size_t)npts, 0.0);
            for (int i = 0; i <= m; ++i) {
                // The output has room for three coordinates: a plane curve keeps 0 as its third,
                // and coordinates beyond the third are dropped. The weight goes in the fourth
                // place.
                for (int c = 0; c < 3 && c < dim; ++c)
                    pts[4 * i + c] = B[(size_t)i * h + c];
                pts[4 * i + 3] = B[(size_t)i * h + dim];
            }
        }
        // A refused span is remembered in the result, but the spans after it are still handed on.
        if (nk_bez_out(npts, pts.data()) != 0)
            result = -1;
    }
    return result;
}

// ---- box -------------------------------------------------------------------

// Box of a rational Bezier in homogeneous form; -1 when the end weights
// differ in sign, -2 beyond 64 levels of halving.
static int rat_bez_box(const double* B, int m, int dim, NK_MMBOX* box, bool* any,
                       int depth)
{
    const int h = dim + 1;
    const double w0 = B[dim], wm = B[(size_t)m * h + dim];
    // End weights of opposite sign mean that the denominator passes through zero in between, where
    // the curve has no finite box. Zero and NaN weights at the ends are refused too.
    if (!((w0 > 0 && wm > 0) || (w0 < 0 && wm < 0)))
        return -1;
    bool same = true;
    for (int i = 0; i <= m; ++i) {
        const double w = B[(size_t)i * h + dim];
        if (!((w > 0) == (w0 > 0)) || w == 0)
            same = false;
    }
    // With weights of one sign the curve lies in the hull of its projected control points, so
    // boxing these is enough. All negative is as good as all positive, because the sign cancels in
    // the division.
    if (same) {
        for (int i = 0; i <= m; ++i) {
            std::vector<double> X(dim);
            for (int c = 0; c < dim; ++c)
                X[c] = B[(size_t)i * h + c] / B[(size_t)i * h + dim];
            nk_box_add_pt(*any ? box : nullptr, X.data(), box, dim);
            *any = true;
        }
        return 0;
    }
    // Each level halves the parameter range; the limit stops the recursion where the weights keep
    // changing sign.
    if (depth >= 64)
        return -2;
    // De Casteljau halving.
    std::vector<double> T(B, B + (size_t)(m + 1) * h), L((size_t)(m + 1) * h),
        R((size_t)(m + 1) * h);
    for (int c = 0; c < h; ++c) {
        L[c] = T[c];
        R[(size_t)m * h + c] = T[(size_t)m * h + c];
    }
    for (int r = 1; r <= m; ++r) {
        // After round r, T[0] is the left half's point r and T[m - r] the right half's point m -
        // r. Weights 1, -0.5, 1 give 1, 0.25, 0.25 on the left, all positive, so one halving
        // settles them.
        for (int j = 0; j <= m - r; ++j)
            for (int c = 0; c < h; ++c)
                T[(size_t)j * h + c] = 0.5 * (T[(size_t)j * h + c] + T[(size_t)(j + 1) * h + c]);
        for (int c = 0; c < h; ++c) {
            L[(size_t)r * h + c] = T[c];
            R[(size_t)(m - r) * h + c] = T[(size_t)(m - r) * h + c];
        }
    }
    // Both halves add to the same box through the shared any flag; a failure in the left half
    // makes the right one pointless.
    const int rl = rat_bez_box(L.data(), m, dim, box, any, depth + 1);
    if (rl < 0)
        return rl;
    return rat_bez_box(R.data(), m, dim, box, any, depth + 1);
}

static NK_MMBOX* box(void* ob)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    if (bs->dim < 1)
        return nullptr;
    if (!bs->box && !(bs->box = nk_bld_mmbox(bs->dim)))
        return nullptr;
    // A valid stored box is returned untouched, so code that moves control points must invalidate
    // it or call the rebox entry.
    if (nk_box_valid(bs->box))
        return bs->box;
    // Power basis coefficients are not points near the curve, so they cannot be boxed as control
    // points.
    if (bs->ctype == NK_POWER || bs->ctype == NK_POWER01 || bs->ctype == NK_POWER_STD)
        return nullptr;
    // With this attachment present the box comes from nk_box_bs_prc and the attachments are kept,
    // whereas the ordinary path below frees them.
    if (nk_sub_find(&bs->sub, 23))
        return nk_box_bs_prc(bs, 0, bs->box) == 0 ? bs->box : nullptr;
    if (!bs->node0)
        return nullptr;
    const int dim = bs->dim;
    bool bad_weight = false;
    if (bs->rat == -1)
        for (NK_NODE* p = bs->node0; p; p = p->next)
            if (p->Pw && !(p->Pw[dim] > 0))
                bad_weight = true;
    bool any = false;
    if (bad_weight) {
        // The control polygon does not hold the curve: box every span's
        // rational Bezier form.
        std::vector<double> B;
        for (NK_NODE* p = first_span(bs); p && p != bs->noden; p = run_end(p->next)) {
            if (p->next && p->next->t == p->t)
                continue;
            if (span_bezier(bs, p, B) != 0 ||
                rat_bez_box(B.data(), bs->m, dim, bs->box, &any, 0) != 0) {
                nk_box_invalidate(bs->box);
                return nullptr;
            }
        }
    } else if (bs->rat != -1) {
        // Plain coordinates: the control points themselves, compared in
        // place (a NaN coordinate is passed over, as fmin and fmax do).
        double* lo = bs->box->min;
        double* hi = bs->box->max;
        for (NK_NODE* p = bs->node0; p; p = p->next) {
            const double* X = p->Pw;
            if (!X)
                return nullptr;
            for (int c = 0; c < dim; ++c) {
                // The first point replaces whatever the invalid box held, so no start values such
                // as infinities are needed.
                if (!any || X[c] < lo[c] || lo[c] != lo[c])
                    lo[c] = X[c];
                if (!any || X[c] > hi[c] || hi[c] != hi[c])
                    hi[c] = X[c];
            }
            any = true;
        }
    } else {
        std::vector<double> X(dim);
        for (NK_NODE* p = bs->node0; p; p = p->next) {
            if (!p->Pw)
                return nullptr;
            // In this branch all weights are known to be positive, so the division is defined and
            // the projected points enclose the curve.
            const double w = bs->rat == -1 ? p->Pw[dim] : 1.0;
            for (int c = 0; c < dim; ++c)
                X[c] = p->Pw[c] / w;
            nk_box_add_pt(any ? bs->box : nullptr, X.data(), bs->box, dim);
            any = true;
        }
    }
    if (!any) {
        nk_box_invalidate(bs->box);
        return nullptr;
    }
    // Cached data derived from the old geometry no longer match.
    nk_sub_free_all(&bs->sub);
    return bs->box;
}

static int rebox(void* ob)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    // The attachments go first, so that box cannot take the route that depends on them and works
    // from the control points.
    nk_sub_free_all(&bs->sub);
    nk_box_invalidate(bs->box);
    box(ob);
    return 0;
}

static int box_pts(void* ob, double* min, double* max)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    return nk_box_pts_of(bs->box, bs->dim, min, max);
}

static int set_box(void* ob, const double* min, const double* max)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    return nk_set_box_of(&bs->box, bs->dim, min, max);
}

static int dim_of(void* ob) { return ((NK_SPLINE*)ob)->dim; }

// ---- transforms ------------------------------------------------------------

// Frees the attachments and checks that every control point is there.
static bool transformable(NK_SPLINE* bs)
{
    // Attachments describe the geometry about to change. They are dropped even when the spline
    // then turns out not to be transformable.
    nk_sub_free_all(&bs->sub);
    if (bs->dim < 1 || bs->m + bs->n < 1 || !bs->node0)
        return false;
    long k = 0;
    for (NK_NODE* p = bs->node0; p; p = p->next, ++k)
        if (!p->Pw)
            return false;
    // The points must number exactly m + n. Testing that beforehand means the transforms do not
    // stop halfway through the list with some points already moved.
    return k == (long)bs->m + bs->n;
}

static int mirror(void* ob, const double* P, const double* N)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    if (!transformable(bs))
        return -1;
    const int d = bs->dim;
    double pn = 0;
    for (int c = 0; c < d; ++c)
        pn += P[c] * N[c];
    for (NK_NODE* p = bs->node0; p; p = p->next) {
        double* X = p->Pw;
        double xn = 0;
        for (int c = 0; c < d; ++c)
            xn += X[c] * N[c];
        // N must have unit length. With P = (1, 0), N = (1, 0) and X = (3, 2), b is 1 - 3 = -2 and
        // x becomes 3 - 4 = -1. In homogeneous form the plane's offset is multiplied by the
        // weight, because X already is.
        const double b = bs->rat == -1 ? pn * X[d] - xn : pn - xn;
        for (int c = 0; c < d; ++c)
            X[c] += 2 * b * N[c];
    }
    // Reflection in a slanted plane does not carry an axis-parallel box to another one, so the box
    // is computed afresh.
    nk_ob_rebox(bs);
    return 0;
}

static int scale(void* ob, const double* P, double s)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    if (!transformable(bs))
        return -1;
    const int d = bs->dim;
    for (NK_NODE* p = bs->node0; p; p = p->next) {
        double* X = p->Pw;
        const double w = bs->rat == -1 ? X[d] : 1.0;
        // The homogeneous case scales the product and leaves the weight alone. With s = 2, P = 1
        // and w = 2, the stored 6 becomes 12 - 2 = 10, or 5 after division, just as the plain 3
        // becomes 2 * (3 - 1) + 1 = 5.
        for (int c = 0; c < d; ++c)
            X[c] = bs->rat == -1 ? s * X[c] + (1 - s) * w * P[c] : s * (X[c] - P[c]) + P[c];
    }
    // A uniform scaling carries the box along exactly, so there is no need to go through the
    // points again.
    if (bs->box)
        nk_box_scale(bs->box, P, s, d);
    return 0;
}

static int xform(void* ob, double** M)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    if (!transformable(bs))
        return -1;
    const int d = bs->dim;
    bool affine = true;
    // M has d + 1 rows and columns, with the translation in the last column. Nonzero entries in
    // the last row before the corner make the map projective, and the weights then vary from point
    // to point.
    for (int j = 0; j < d; ++j)
        if (M[d][j] != 0)
            affine = false;
    double factor = 1.0;
    if (!bs->rat) {
        // A projective map gives a non-rational curve varying weights, so it is made rational
        // first. An affine map needs just one common divisor: a corner value of 2 halves the
        // coordinates.
        if (!affine) {
            nk_bs_make_rat(bs);
        } else {
            if (M[d][d] == 0)
                return -1;
            factor = 1.0 / M[d][d];
        }
    }
    const bool was_nonhom = bs->rat == 1;
    // The matrix acts on homogeneous points, so plain rational coordinates are converted for the
    // duration of the loop.
    if (was_nonhom)
        nk_bs_to_hom(bs);
    // The rows of M all need the old coordinates, so the new ones are collected here and stored
    // after the last row.
    std::vector<double> Y(d + 1);
    bool positive = true;
    for (NK_NODE* p = bs->node0; p; p = p->next) {
        double* X = p->Pw;
        const double w = bs->rat ? X[d] : 1.0;
        for (int i = 0; i <= d; ++i) {
            double s = M[i][d] * w;
            for (int j = 0; j < d; ++j)
                s += M[i][j] * X[j];
            Y[i] = s;
        }
        for (int c = 0; c < d; ++c)
            X[c] = bs->rat ? Y[c] : Y[c] * factor;
        if (bs->rat) {
            X[d] = Y[d];
            if (!(Y[d] > 0))
                positive = false;
        }
    }
    // Going back to plain coordinates divides by the weights. If one of them is no longer
    // positive, the spline stays in homogeneous form.
    if (was_nonhom && positive)
        nk_bs_to_nonhom(bs);
    nk_ob_rebox(bs);
    return 0;
}

static int translate(void* ob, const double* V)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    if (!transformable(bs))
        return -1;
    const int d = bs->dim;
    for (NK_NODE* p = bs->node0; p; p = p->next) {
        double* X = p->Pw;
        // A homogeneous point moves by its weight times V, so that the projected point moves by V
        // itself.
        const double w = bs->rat == -1 ? X[d] : 1.0;
        for (int c = 0; c < d; ++c)
            X[c] += w * V[c];
    }
    if (bs->box)
        nk_box_translate(bs->box, V, d);
    return 0;
}

// ---- parametric level ------------------------------------------------------

static int domain(void* ob, double* dom)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    // These two types are parametrised over 0 to 1 by definition, whatever their knots say.
    if (bs->ctype == NK_POWER01 || bs->ctype == NK_BEZIER01) {
        dom[0] = 0;
        dom[1] = 1;
        return 0;
    }
    if (!bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t)
        return -1;
    dom[0] = *bs->node0->t;
    dom[1] = *bs->noden->t;
    return 0;
}

// A non-rational one-span line segment.
static bool is_segment(const NK_SPLINE* bs)
{
    return bs->rat == 0 && bs->n == 1 && bs->m == 1 && bs->node0 && bs->node0->Pw &&
           bs->node0->next && bs->node0->next->Pw && bs->node0->t && bs->noden->t;
}

static int segment_param(const NK_SPLINE* bs, const double* P, double* t)
{
    const int d = bs->dim;
    const double* P0 = bs->node0->Pw;
    const double* P1 = bs->node0->next->Pw;
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    double dd = 0, s = 0, u = 0;
    for (int c = 0; c < d; ++c) {
        // s and u measure P's projection from either end of the segment, and together they equal
        // dd.
        const double D = P1[c] - P0[c];
        dd += D * D;
        s += (P[c] - P0[c]) * D;
        u += (P1[c] - P[c]) * D;
    }
    // A segment of no length, or a point before its start, gives the start parameter.
    if (dd == 0 || s <= 0)
        *t = t0;
    else if (u <= 0)
        *t = t1;
    else
        *t = s / dd * t1 + u / dd * t0;
    return 0;
}

static int nearest(void* ob, const double* P, double* t)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    if (is_segment(bs))
        return segment_param(bs, P, t);
    if (!nk_ob_box(bs))
        return -1;
    int err = 0;
    if (!nk_bs_near_pt(bs, P, t, &err))
        return -1;
    return 0;
}

static int on_ob(void* ob, const double* P, double tol, double* t)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    const NK_MMBOX* b = nk_ob_box(bs);
    if (!b)
        return -1;
    // A point farther from the box than tol cannot be on the curve, which spares the costly tests.
    // The helper is given the squared tolerance.
    if (!nk_box_pt_near(b, P, tol * tol, bs->dim))
        return 0;
    if (is_segment(bs)) {
        // For a segment *t is filled in even when the point then proves to be too far away and the
        // answer is 0.
        segment_param(bs, P, t);
        std::vector<double> Q(bs->dim);
        if (nk_eval1_0(*t, bs, Q.data()) < 0)
            return -1;
        double d2 = 0;
        for (int c = 0; c < bs->dim; ++c)
            d2 += (Q[c] - P[c]) * (Q[c] - P[c]);
        return d2 <= tol * tol ? 1 : 0;
    }
    // Each span's cached forms decide whether P lies on it (within 1e-6).
    if (bs->dim <= 3) {
        for (NK_NODE* p = first_span(bs); p && p != bs->noden; p = run_end(p->next)) {
            if (p->next && p->next->t == p->t)
                continue;
            NK_PLY_REQ req{{bs, p, 0}, nullptr};
            NK_PLY_DAT* pd = nullptr;
            if (!nk_ply_dat_of_span(&req, &pd))
                return -1;
            int err = 0;
            const int on = nk_ply_dat_pt_on(pd, P, t, &err);
            nk_free_ply_dat(&pd);
            if (on)
                return 1;
        }
        if (tol <= nk_tol.dist)
            return 0;
    }
    // A looser tolerance: the nearest point decides.
    int found = 0;
    double u = 0;
    if (nk_bs_near_pt(bs, P, &u, &found) < 0 || !found)
        return -1;
    std::vector<double> Q(bs->dim);
    if (nk_eval1_0(u, bs, Q.data()) < 0)
        return -1;
    if (nk_v_dist(P, Q.data(), bs->dim) > tol)
        return 0;
    *t = u;
    return 1;
}

static int classify(void* ob, double t)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    // On a closed spline any parameter can be wrapped into the domain, so t is not compared with
    // the ends.
    if (bs->form > 0)
        return 1;
    double dom[2];
    if (domain(ob, dom) != 0)
        return 0;
    return nk_classify_range(dom[0], dom[1], t);
}

// The next and the previous span start, NULL beyond the domain.
static NK_NODE* next_span(const NK_SPLINE* bs, NK_NODE* s)
{
    if (s == last_span(bs) || !s->next)
        return nullptr;
    return run_end(s->next);
}

static NK_NODE* prev_span(const NK_SPLINE* bs, NK_NODE* s)
{
    if (s == first_span(bs))
        return nullptr;
    NK_NODE* p = s;
    // First goes back to the start of s's own run; the node before it is then the last of the
    // previous run, which is what a span start has to be.
    while (p->prev && p->prev->t == s->t)
        p = p->prev;
    return p->prev;
}

// The span start node holding t: the last node of the run whose knot is the
// last one <= t, between the first and the last span. The search starts at
// the cursor, since evaluations along a curve rarely change span.
static NK_NODE* locate(NK_SPLINE* bs, double t)
{
    NK_NODE* first = first_span(bs);
    NK_NODE* last = last_span(bs);
    // Parameters left of the domain also end here, so an open spline is continued with its first
    // span; the test below does the same with the last one.
    if (first == last || !first->next || t < *first->next->t)
        return first;
    if (t >= *last->t)
        return last;
    NK_NODE* s = bs->node && bs->node->t ? run_end(bs->node) : first;
    // The cursor may stand on a leading node without a control point or beyond the last span.
    // Neither can start a span of the domain, so the search falls back to the first.
    if (!s->Pw || !s->next || !(*s->t <= *last->t))
        s = first;
    // The bound exceeds the number of spans there can be, so the search ends even if comparisons
    // do not settle.
    for (long guard = 0; guard <= 2L * bs->m + bs->n; ++guard) {
        if (*s->t > t) {
            NK_NODE* p = prev_span(bs, s);
            if (!p)
                break;
            s = p;
            continue;
        }
        NK_NODE* n2 = next_span(bs, s);
        if (n2 && *n2->t <= t) {
            s = n2;
            continue;
        }
        break;
    }
    return s;
}

// The evaluation after the span search, with the side taken at knots.
static __attribute__((noinline)) int eval_located(double t, NK_SPLINE* bs, int side, int nd,
                                                  double** D)
{
    double dom[2];
    if (!bs->node0 || !bs->noden || bs->dim < 1 || bs->m < 1 ||
        !bs->node0->t || !bs->noden->t)
        return -1;
    dom[0] = *bs->node0->t;
    dom[1] = *bs->noden->t;
    const bool closed = bs->form > 0;
    // A parameter counts as lying on a knot within this distance, which grows with the length of
    // the domain.
    const double c = (dom[1] - dom[0]) * nk_tol.eps;
    if (closed)
        nk_v_wrap_snap(dom[0], dom[1], &t);
    NK_NODE* s = locate(bs, t);
    if (!s || !s->next || !s->t)
        return -1;
    NK_NODE* nx = s->next;
    const bool at_left = std::fabs(t - *s->t) <= c;
    const bool at_right = std::fabs(t - *nx->t) <= c;
    // At a knot the side picks the span. With knots 0, 1, 2 and t = 1, the search finds the span
    // from 1 to 2, and a negative side steps back to the one from 0 to 1. At an end of the domain
    // a closed spline continues at its other end, an open one stays.
    if (side >= 0 && at_right) {
        NK_NODE* n2 = next_span(bs, s);
        if (n2) {
            s = n2;
        } else if (closed) {
            s = first_span(bs);
            t = dom[0];
        }
    } else if (side < 0 && at_left) {
        NK_NODE* p2 = prev_span(bs, s);
        if (p2) {
            s = p2;
        } else if (closed) {
            s = last_span(bs);
            t = dom[1];
        }
    }
    // The knot the evaluation sits on, on the side evaluated.
    NK_NODE* knot = nullptr;
    if (side >= 0 && std::fabs(t - *s->t) <= c)
        knot = s;
    else if (side < 0 && std::fabs(t - *s->next->t) <= c)
        knot = s->next;
    int flag = 0;
    if (knot) {
        const bool at_end = knot->t == bs->node0->t || knot->t == bs->noden->t;
        if (!at_end || closed) {
            const int k = run_length(knot);
            if (k - bs->m < nd)
                flag = 1;
        }
    }
    // The span evaluator works on the cursor's span, so it must be set before the call; it also
    // gives the next search its starting point.
    bs->node = s;
    if (nk_eval_bs_span(t, nd, bs, D) < 0)
        return -1;
    return flag;
}

static int eval(double t, void* ob, int side, int nd, double** D)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    // Fast path: evaluations along a spline mostly stay inside the span
    // located last. A span of positive length inside the domain of an open
    // spline that holds t away from both its knots is the one the search
    // finds, with no side to take.
    const NK_NODE* cur = bs->node;
    if (bs->form <= 0 && bs->node0 && bs->noden && bs->dim >= 1 && bs->m >= 1 &&
        bs->node0->t && bs->noden->t && cur && cur->t && cur->next && cur->next->t) {
        const double d0 = *bs->node0->t, d1 = *bs->noden->t;
        const double c = (d1 - d0) * nk_tol.eps;
        // The cursor can also stand on an empty span or outside the domain. The comparisons with
        // a, b, d0 and d1 send such cases to the full search.
        const double a = *cur->t, b = *cur->next->t;
        if (a < b && a >= d0 && b <= d1 && t - a > c && b - t > c)
            return nk_eval_bs_span_checked(t, nd, bs, D);
    }
    return eval_located(t, bs, side, nd, D);
}

static int nspans(void* ob)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    if (bs->n <= 2 || !bs->node0 || !bs->noden)
        return bs->n;
    int shared = 0;
    NK_NODE* stop = bs->noden->prev;
    // Only pairs of interior nodes are looked at. Knots 0, 1, 1, 2, 3 from node0 to noden have n =
    // 4 and one shared pair, which leaves 3 spans.
    for (NK_NODE* p = bs->node0->next; p && p != stop && p->next; p = p->next)
        if (p->next->t == p->t)
            ++shared;
    return bs->n - shared;
}

static int spans(void* ob, double* t)
{
    NK_SPLINE* bs = (NK_SPLINE*)ob;
    if (!bs->node0 || !bs->noden)
        return -1;
    int k = 0;
    for (NK_NODE* p = bs->node0; p; p = p->next) {
        if (!p->t)
            return -1;
        // Writes one value per distinct knot cell, both ends included, so t needs room for up to n
        // + 1 values. The test for node0 comes first because the cell to its left may be the same
        // one.
        if (p == bs->node0 || p->t != p->prev->t)
            t[k++] = *p->t;
        if (p == bs->noden)
            break;
    }
    return k;
}

static void* split1(void* ob, double t)
{
    return nk_bs_split_at((NK_SPLINE*)ob, t);
}

// The table stores this record's address, so it has to outlive the registration call.
static NK_CLASS_REC rec;

void nk_reg_spline(NK_CLASS_REC** table)
{
    // A spline sits in a ring of neighbours but has no owner or children of its own, hence the
    // stubs for those two links.
    rec = NK_CLASS_REC{
        .parent = NK_POB1_ID, .name = "NK_SPLINE", .size = sizeof(NK_SPLINE), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .next = next, .prev = prev, .owner = nk_ob_stub_link,
        .child = nk_ob_stub_child, .count = count, .nbytes = nbytes, .app_hook = app_hook,
        .box = box, .rebox = rebox, .box_pts = box_pts, .set_box = set_box, .dim = dim_of, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate,
        .nearest = nearest, .domain = domain, .pdim = 1, .on_ob = on_ob, .classify = classify, .eval1 = eval,
        .nspans1 = nspans, .spans1 = spans, .split1 = split1};
    table[NK_SPLINE_ID] = &rec;
}
