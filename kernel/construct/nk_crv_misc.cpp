// nk_crv_misc: editing kernel curves (rings of splines): splitting a spline
// or a curve at a parameter, pieces, copies, appending and joining curves,
// reversal, translation of parameters, the domain and span stepping; then
// joining neighbouring splines into longer ones, sorting disconnected
// pieces, merging tangent neighbours, splitting at corners, and converting
// between a whole curve and one spline.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_crv_int.h"
#include "kernel/objects/nk_crv_ends.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Edits curves held as rings of splines, mostly in place, by moving nodes and splines between
// owners. A spline is a chain of nodes with knot cells that neighbours may share and with control
// points from node0 on; node0 and noden bound its domain. A split returns the part before the cut
// and leaves the rest in its input. The curve functions rest on the spline ones: nk_crv_split_at
// on nk_bs_split_at, nk_crv_clean and nk_crv_merge_bs on nk_bs_join. Code that relinks splines has
// to keep the ring, bs0 and nbs in agreement.
static const double knot_tol = 1e-10;

static bool usable(const NK_SPLINE* bs)
{
    return bs && bs->node0 && bs->noden && bs->node0->t && bs->noden->t && bs->m >= 1;
}

static double start_of(const NK_SPLINE* bs) { return *bs->node0->t; }
static double end_of(const NK_SPLINE* bs) { return *bs->noden->t; }


static NK_SPLINE* last_of(const NK_CURVE* crv)
{
    return crv->bs0 ? (crv->bs0->prev ? crv->bs0->prev : crv->bs0) : nullptr;
}

// The result is separate from the links, so callers may relink or remove splines while going
// through it.
static std::vector<NK_SPLINE*> ring_of(const NK_CURVE* crv)
{
    return nk_crv_ring(crv);
}

// ---- splitting ---------------------------------------------------------------------

NK_SPLINE* nk_bs_split_at(NK_SPLINE* bs, double t)
{
    // Returns the part before t as a new spline, with the rest left in bs. Null means that t is at
    // or before the start, or a failure; bs itself means that t is at or past the end. Callers
    // must tell these apart before freeing anything. The test t == t fails for NaN.
    if (!usable(bs) || !(t == t))
        return nullptr;
    nk_sub_free_all(&bs->sub);
    double s = start_of(bs), e = end_of(bs);
    // A split near the end of a small domain must not fall on the end.
    const double tol = nk_dom_ptol(s, e, knot_tol);
    if (std::fabs(t - s) < tol)
        t = s;
    else if (std::fabs(t - e) < tol)
        t = e;
    if (bs->form == 2 && e > s) {
        const double P = e - s;
        // The second fmod handles negative offsets: over [0, 10], t = -3 gives 7 and t = 23 gives
        // 3.
        if (t < s || t > e)
            t = s + std::fmod(std::fmod(t - s, P) + P, P);
    }
    nk_bs_clamp(bs, 0);
    s = start_of(bs);
    e = end_of(bs);
    if (t <= s)
        return nullptr;
    if (t >= e)
        return bs;
    const int m = bs->m;
    // Once t is carried m + 1 times, the two sides share no control point, so the node chain can
    // be cut without changing the shape.
    const int ins = nk_bs_kn_ins_tol(t, m + 1, bs, tol);
    NK_NODE* a = bs->node0;
    while (a->next && a != bs->noden && *a->t < t - tol)
        a = a->next;
    // a: the first node carrying t; it must carry it m + 1 times.
    if (nk_bs_kn_mult(a) < m + 1 || a == bs->noden)
        return nullptr;
    int left_n = 0;
    for (NK_NODE* p = bs->node0; p != a; p = p->next)
        ++left_n;
    // The nodes from node0 up to the one before r hold the left piece's left_n + m points; r holds
    // the right piece's first point.
    NK_NODE* r = a;
    for (int i = 0; i < m; ++i)
        r = r->next;
    const double tv = *a->t;
    NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    if (!cell)
        return nullptr;
    *cell = tv;
    // The new header takes its place in the ring just before bs, which nk_crv_split_at relies on.
    // It is made before the chain is cut, so a failure leaves bs in one piece.
    NK_SPLINE* left = nk_bld_bs_hdr(bs->dim, bs, bs->prev, bs->ctype, m, left_n, bs->rat, 0);
    if (!left) {
        nk_mem_free((void**)&cell, sizeof(NK_KNOT));
        return nullptr;
    }
    left->node0 = left->node = bs->node0;
    left->noden = a;
    // Nodes of t's run past r (t carried more than m + 1 times) go to the
    // right piece with r: they take its new cell too, so that no cell is
    // shared by the two pieces (each frees its own).
    NK_KNOT* old = r->t;
    r->prev->next = nullptr;
    r->prev = nullptr;
    for (NK_NODE* p = r; p && p->t == old; p = p->next)
        p->t = cell;
    // A clamped start carries its knot m times, so r gets m - 1 nodes without points in front of
    // it: two for a cubic.
    NK_NODE* front = r;
    for (int i = 0; i < m - 1; ++i)
        front = nk_bld_node(front, nullptr, nullptr, cell);
    const int total_n = bs->n;
    (void)ins;
    bs->node0 = bs->node = r;
    // A spline has n + m points. Splitting one quadratic span inside raises n to 4 with 6 points;
    // left_n is 1, so the right piece keeps 4 - 1 - 2 = 1 span and 3 points.
    bs->n = total_n - left_n - m;
    bs->form = 0;
    nk_set_bs_form(left);
    nk_set_bs_form(bs);
    nk_set_bs_box(left);
    nk_set_bs_box(bs);
    return left;
}

// Returns the splines before t as a new curve, with the rest left in crv. The result is crv itself
// when t is at its end, and null when nothing lies before t or on failure.
NK_CURVE* nk_crv_split_at(NK_CURVE* crv, double t)
{
    if (!crv || !crv->bs0 || !(t == t))
        return nullptr;
    NK_SPLINE* first = crv->bs0;
    NK_SPLINE* last = last_of(crv);
    if (!nk_crv_find_bs(t, crv)) {
        if (std::fabs(t - end_of(last)) <= knot_tol)
            crv->bs = last;
        else if (std::fabs(t - start_of(first)) <= knot_tol)
            crv->bs = first;
        else
            return nullptr;
    }
    NK_SPLINE* p = crv->bs;
    NK_SPLINE* r = nk_bs_split_at(p, t);
    NK_SPLINE *b0 = first, *b1, *a0, *a1 = last;
    // b0 to b1 are the splines before the cut, a0 to a1 those after it. A cut at a spline's start
    // or end falls on a joint and divides nothing. For A, B, C cut inside B, crv keeps the rest of
    // B and all of C.
    if (!r) {
        if (p == first)
            return nullptr;
        b1 = p->prev;
        a0 = p;
    } else if (r == p) {
        if (p == last)
            return crv;
        b1 = p;
        a0 = p->next;
    } else {
        b1 = r;
        a0 = p;
        if (p == first)
            b0 = r;
    }
    NK_CURVE* before = nk_bld_crv(crv->dim);
    if (!before)
        return nullptr;
    b1->next = b0;
    b0->prev = b1;
    a1->next = a0;
    a0->prev = a1;
    before->bs0 = before->bs = b0;
    crv->bs0 = crv->bs = a0;
    nk_set_crv_nbs(before);
    nk_set_crv_nbs(crv);
    // A cut opens a closed curve, so a positive form drops to 0, while -1, the mark of
    // disconnected pieces, stays.
    const int form = crv->form > 0 ? 0 : crv->form;
    before->form = crv->form = form;
    nk_set_crv_form(before);
    nk_set_crv_form(crv);
    nk_set_crv_box(before);
    nk_set_crv_box(crv);
    return before;
}

NK_CURVE* nk_crv_sub(NK_CURVE* crv, double t0, double t1)
{
    double dom[2];
    if (nk_crv_domain(crv, dom) != 0)
        return nullptr;
    t0 = std::min(std::max(t0, dom[0]), dom[1]);
    t1 = std::min(std::max(t1, dom[0]), dom[1]);
    NK_CURVE* cp = nk_crv_copy(crv, nullptr);
    if (!cp)
        return nullptr;
    // Taking 2 to 5 out of [0, 10], the first cut leaves [2, 10] in cp and the second returns [2,
    // 5]. With t0 = t1 nothing lies before the second cut and the result is null.
    NK_CURVE* before = nk_crv_split_at(cp, t0);
    if (before == cp) {
        nk_free_crv(&cp);
        return nullptr;
    }
    nk_free_crv(&before);
    NK_CURVE* piece = nk_crv_split_at(cp, t1);
    if (piece == cp)
        return cp;
    nk_free_crv(&cp);
    return piece;
}

// ---- copies, appending and joining --------------------------------------------------

NK_CURVE* nk_crv_copy(const NK_CURVE* crv, NK_CURVE* dst)
{
    if (!crv)
        return nullptr;
    // With a dst, the copies go behind the splines it already has, and on failure it stays with
    // the caller; a curve made here is freed.
    NK_CURVE* out = dst ? dst : nk_bld_crv(crv->dim);
    if (!out)
        return nullptr;
    out->dim = crv->dim;
    out->form = crv->form;
    for (NK_SPLINE* bs : ring_of(crv)) {
        NK_SPLINE* cp = out->bs0 ? nk_bs_copy(bs, out->bs0, out->bs0->prev) : nk_bs_copy(bs, nullptr, nullptr);
        if (!cp) {
            if (!dst)
                nk_free_crv(&out);
            return nullptr;
        }
        if (!out->bs0)
            out->bs0 = out->bs = cp;
        ++out->nbs;
    }
    if (crv->box) {
        if (!out->box)
            out->box = nk_bld_mmbox(out->dim);
        if (out->box)
            nk_box_copy(crv->box, out->box, out->dim);
    }
    return out;
}

NK_SPLINE* nk_bs_ring_copy(const NK_SPLINE* bs)
{
    if (!bs)
        return nullptr;
    NK_SPLINE* first = nullptr;
    const NK_SPLINE* p = bs;
    do {
        NK_SPLINE* cp = first ? nk_bs_copy(p, first, first->prev) : nk_bs_copy(p, nullptr, nullptr);
        if (!cp) {
            nk_bs_ring_free(&first);
            return nullptr;
        }
        if (!first)
            first = cp;
        p = p->next;
    } while (p && p != bs);
    return first;
}

// Moves b's splines to the end of a and leaves b's record for the caller to free. A null a gives a
// copy of b instead. Since a also comes back when b is refused, b->bs0 shows whether the splines
// moved.
NK_CURVE* nk_crv_append(NK_CURVE* a, NK_CURVE* b)
{
    if (!a)
        return b ? nk_crv_copy(b, nullptr) : nullptr;
    if (!b || !b->bs0 || a->dim != b->dim)
        return a;
    // b's splines stay b's when a refuses them.
    if (nk_crv_add_bs(a, b->bs0) != 0)
        return a;
    b->bs0 = b->bs = nullptr;
    b->nbs = 0;
    nk_set_crv_form(a);
    return a;
}

static bool ends_meet(NK_CURVE* a, int ea, NK_CURVE* b, int eb)
{
    std::vector<double> P((size_t)a->dim), Q((size_t)a->dim);
    nk_crv_end_pt(a, ea, P.data());
    nk_crv_end_pt(b, eb, Q.data());
    return nk_v_dist_sq(P.data(), Q.data(), a->dim) <= nk_tol.tiny;
}

// Takes both curves over on success; null leaves them with the caller. Only b is ever reversed.
// When the shared end is a's start, b goes in front and its record is the one that survives.
NK_CURVE* nk_crv_join(NK_CURVE** pa, NK_CURVE** pb)
{
    if (!pa || !pb || !*pa || !*pb || *pa == *pb)
        return nullptr;
    NK_CURVE* a = *pa;
    NK_CURVE* b = *pb;
    if (a->dim != b->dim || !a->bs0 || !b->bs0)
        return nullptr;
    NK_CURVE* keep = nullptr;
    NK_CURVE* gone = nullptr;
    if (ends_meet(a, 1, b, 0)) {
        keep = a, gone = b;
    } else if (ends_meet(a, 1, b, 1)) {
        nk_crv_rev(b);
        keep = a, gone = b;
    } else if (ends_meet(a, 0, b, 1)) {
        keep = b, gone = a;
    } else if (ends_meet(a, 0, b, 0)) {
        nk_crv_rev(b);
        keep = b, gone = a;
    } else {
        return nullptr;
    }
    nk_crv_append(keep, gone);
    nk_free_crv(&gone);
    *pa = *pb = nullptr;
    return keep;
}

void nk_crvs_add(NK_CRVS_LIST* crvs, NK_CURVE* crv)
{
    if (!crvs || !crv)
        return;
    NK_CRVS* last = crvs->crvs0;
    while (last && last->next)
        last = last->next;
    NK_CRVS* c = nk_bld_crvs(nullptr, last, crv);
    if (!c)
        return;
    if (!crvs->crvs0)
        crvs->crvs0 = c;
    ++crvs->n;
}

// ---- reversal and parameters ----------------------------------------------------------

NK_NODE* nk_bs_rev(NK_SPLINE* bs)
{
    if (!usable(bs))
        return nullptr;
    nk_sub_free_all(&bs->sub);
    std::vector<NK_NODE*> nodes;
    for (NK_NODE* p = nk_bs_head_node(bs); p; p = p->next)
        nodes.push_back(p);
    const size_t N = nodes.size();
    std::vector<NK_KNOT*> cells(N);
    for (size_t i = 0; i < N; ++i)
        cells[i] = nodes[i]->t;
    // Neighbours may share a cell, and negating it twice would undo the change, so the first node
    // of a run does it. Handing the cells out in mirror order then makes the knots rise again: 0,
    // 1, 3 become -3, -1, 0.
    for (size_t i = 0; i < N; ++i)
        if (cells[i] && (i == 0 || cells[i] != cells[i - 1]))
            *cells[i] = -*cells[i];
    for (size_t i = 0; i < N; ++i)
        nodes[i]->t = cells[N - 1 - i];
    std::vector<NK_NODE*> pts;
    for (NK_NODE* p = bs->node0; p; p = p->next)
        pts.push_back(p);
    for (size_t i = 0, j = pts.size() - 1; i < j; ++i, --j)
        std::swap(pts[i]->Pw, pts[j]->Pw);
    bs->node = bs->node0;
    return bs->node0;
}

void nk_bs_flip(NK_SPLINE* bs)
{
    if (!usable(bs))
        return;
    const double s = start_of(bs);
    nk_bs_rev(bs);
    nk_bs_shift_t(s, bs);
}

void nk_crv_rev(NK_CURVE* crv)
{
    if (!crv || !crv->bs0)
        return;
    std::vector<NK_SPLINE*> ring = ring_of(crv);
    // Swapping the links turns the ring around, so the old last spline becomes bs0. The domain is
    // negated too, [2, 5] to [-5, -2], and nk_crv_flip shifts it back.
    for (NK_SPLINE* bs : ring) {
        nk_bs_rev(bs);
        std::swap(bs->next, bs->prev);
    }
    crv->bs0 = crv->bs = ring.back();
}

void nk_crv_flip(NK_CURVE* crv)
{
    if (!crv || !usable(crv->bs0))
        return;
    const double s = start_of(crv->bs0);
    nk_crv_rev(crv);
    nk_crv_shift_t(s, crv);
}

void nk_crv_flip_domain(NK_CURVE* crv)
{
    if (!crv || !usable(crv->bs0))
        return;
    // [2, 5] gives d = 7 and becomes [-5, -2], while points and direction stay. A following
    // nk_crv_rev then ends on [2, 5] again.
    const double d = end_of(last_of(crv)) + start_of(crv->bs0);
    for (NK_SPLINE* bs : ring_of(crv)) {
        for (NK_NODE* p = bs->node0; p; p = p->next) {
            if (p->t && (p == bs->node0 || p->t != p->prev->t))
                *p->t -= d;
            if (p == bs->noden)
                break;
        }
        nk_sub_free_all(&bs->sub);
    }
}

void nk_bs_shift_t(double t0, NK_SPLINE* bs)
{
    if (!usable(bs))
        return;
    nk_sub_free_all(&bs->sub);
    const double d = t0 - start_of(bs);
    if (d == 0.0)
        return;
    // A shared cell is moved once. The start is then written as t0 itself, because the old start
    // plus d can miss it by rounding.
    for (NK_NODE* p = nk_bs_head_node(bs); p; p = p->next)
        if (p->t && (!p->prev || p->prev->t != p->t))
            *p->t += d;
    *bs->node0->t = t0;
}

void nk_crv_shift_t(double t0, NK_CURVE* crv)
{
    if (!crv)
        return;
    // Gaps between the domains close while their lengths stay: [0, 1] and [4, 6] moved to 10
    // become [10, 11] and [11, 13].
    for (NK_SPLINE* bs : ring_of(crv)) {
        nk_bs_shift_t(t0, bs);
        if (usable(bs))
            t0 = end_of(bs);
    }
}

int nk_crv_domain(const NK_CURVE* crv, double* out)
{
    if (!crv || !crv->bs0 || !out || !usable(crv->bs0))
        return -1;
    const NK_SPLINE* last = crv->nbs == 1 ? crv->bs0 : last_of(crv);
    if (!usable(last))
        return -1;
    out[0] = start_of(crv->bs0);
    out[1] = end_of(last);
    return 0;
}

int nk_crv_clamp_t(const NK_CURVE* crv, double* t)
{
    double dom[2];
    if (!t || nk_crv_domain(crv, dom) != 0)
        return -2;
    // The result names the end t was set to, -1 or 1, or is 0 when t was left alone. Over [0, 1],
    // 1.2 becomes 1 and returns 1; a value inside but closer than 1e-10 to an end is also set to
    // it.
    if (*t < dom[0] + knot_tol) {
        *t = dom[0];
        return -1;
    }
    if (*t <= dom[1] - knot_tol)
        return 0;
    *t = dom[1];
    return 1;
}

// ---- span stepping ---------------------------------------------------------------------

// The start of the last span of positive length, and of the first.
static NK_NODE* last_span(const NK_SPLINE* bs)
{
    NK_NODE* p = bs->noden->prev;
    // Nodes that share a cell bound a span of no length, and comparing the pointers finds them
    // without a tolerance.
    while (p && p != bs->node0 && p->t == bs->noden->t)
        p = p->prev;
    return p ? p : bs->node0;
}

static NK_NODE* first_span(const NK_SPLINE* bs)
{
    NK_NODE* p = bs->node0;
    while (p->next && p->next != bs->noden && p->next->t == p->t)
        p = p->next;
    return p;
}

// The curve's current spline and span start into the outputs; false when
// there is none to step from.
static bool current_span(NK_CURVE* crv, NK_SPLINE** bs, NK_NODE** node)
{
    if (!crv || !crv->bs0)
        return false;
    NK_SPLINE* p = crv->bs ? crv->bs : crv->bs0;
    *bs = p;
    *node = p->node ? p->node : usable(p) ? first_span(p) : nullptr;
    return usable(p);
}

int nk_crv_next_span(NK_CURVE* crv, NK_SPLINE** bs, NK_NODE** node)
{
    if (!current_span(crv, bs, node))
        return 0;
    NK_SPLINE* p = *bs;
    NK_NODE* q = *node;
    // From the last span the step goes on to the next spline, but past the curve's last spline
    // only when form is positive. If that is refused, the outputs still hold the current place.
    if (q == last_span(p)) {
        if (p == last_of(crv) && crv->form <= 0)
            return 0;
        *bs = p->next;
        *node = first_span(p->next);
        return 1;
    }
    NK_NODE* r = q->next;
    while (r && r->next && r->next->t == r->t && r != p->noden)
        r = r->next;
    if (!r || r == p->noden)
        return 0;
    *node = r;
    return 1;
}

int nk_crv_prev_span(NK_CURVE* crv, NK_SPLINE** bs, NK_NODE** node)
{
    if (!current_span(crv, bs, node))
        return 0;
    NK_SPLINE* p = *bs;
    NK_NODE* q = *node;
    if (q == first_span(p)) {
        if (p == crv->bs0 && crv->form <= 0)
            return 0;
        *bs = p->prev;
        *node = last_span(p->prev);
        return 1;
    }
    NK_NODE* r = q->prev;
    // Going back, r has to stop at the last node of its run of shared knots, since that node
    // starts the span that has length.
    while (r && r->prev && r->next && r->next->t == r->t)
        r = r->prev;
    if (!r)
        return 0;
    *node = r;
    return 1;
}

int nk_crv_step_span(NK_CURVE* crv)
{
    NK_SPLINE* bs = nullptr;
    NK_NODE* node = nullptr;
    const int r = nk_crv_next_span(crv, &bs, &node);
    // Here the curve's own position moves; nk_crv_next_span merely reports where a step would
    // lead.
    if (r) {
        crv->bs = bs;
        bs->node = node;
    }
    return r;
}

// ---- joining pieces ---------------------------------------------------------------------

// Weight at an end: the end control point's when that end is clamped, else
// the homogeneous curve's at the end knot.
static double end_weight(NK_SPLINE* bs, int end)
{
    if (!bs->rat)
        return 1.0;
    if (nk_bs_q_clamped(bs, end)) {
        NK_NODE* p = end ? nk_bs_tail_node(bs) : bs->node0;
        return p->Pw[bs->dim];
    }
    std::vector<double> H((size_t)nk_bs_width(bs));
    // An unclamped end has no control point lying on it, so the weight is read from the evaluated
    // homogeneous curve.
    NK_CPOINT cp = {nullptr, nullptr, H.data()};
    const double t = end ? end_of(bs) : start_of(bs);
    nk_bs_find_span(t, bs);
    if (nk_eval_bs_hom(t, 0, bs, &cp) < 0)
        return 1.0;
    return H[(size_t)bs->dim];
}

static bool meet(NK_SPLINE* a, NK_SPLINE* b)
{
    std::vector<double> P((size_t)a->dim), Q((size_t)a->dim);
    nk_bs_end_pt(a, 1, P.data());
    nk_bs_end_pt(b, 0, Q.data());
    return nk_v_dist_sq(P.data(), Q.data(), a->dim) <= nk_tol.tiny;
}

// Appends b to a and uses b up. Degree, rat, dimension and the meeting of the ends must already
// agree; nk_bs_try_join checks them. The result is 1 for a closed spline and 0 for an open one,
// but 0 also stands for refused inputs, and then *pb is left as it was.
int nk_bs_join(NK_SPLINE* a, NK_SPLINE** pb)
{
    if (!usable(a) || !pb || !usable(*pb) || a == *pb)
        return 0;
    NK_SPLINE* b = *pb;
    const int g = nk_bs_width(b);
    if (std::fabs(end_of(a) - start_of(b)) > knot_tol)
        nk_bs_shift_t(end_of(a), b);
    else
        *b->node0->t = end_of(a);
    if (b->rat) {
        // The weights must agree at the joint. One factor for all of b keeps its shape: a ending
        // on weight 2 and b starting on 0.5 give f = 4. For rat 1 the coordinates do not carry the
        // weight, so it alone is scaled.
        const double wa = end_weight(a, 1), wb = end_weight(b, 0);
        if (wa != wb && wb != 0.0) {
            const double f = wa / wb;
            const int from = b->rat == 1 ? b->dim : 0;
            for (NK_NODE* p = b->node0; p; p = p->next)
                if (p->Pw)
                    for (int c = from; c <= b->dim; ++c)
                        p->Pw[c] *= f;
        }
    }
    NK_NODE* tail = nk_bs_tail_node(a);
    NK_NODE* b0 = b->node0;
    NK_NODE* bn = b0->next;
    // b's first point repeats a's last: b's node0 and the nodes before it go.
    b0->next = nullptr;
    bn->prev = tail;
    tail->next = bn;
    // If the first node kept from b shares its cell with the dropped ones, they let go of it;
    // freeing them would otherwise free a knot still in use.
    if (bn->t == b0->t)
        for (NK_NODE* p = b0; p; p = p->prev)
            p->t = nullptr;
    nk_free_node_list(&b0, g);
    a->noden = b->noden;
    // The point counts n + m add up, less the shared point: two quadratic spans give 1 + 2 + 1 - 1
    // = 3, which means 5 points.
    a->n = a->n + a->m + b->n - 1;
    if (a->box && b->box)
        nk_box_union(a->box, b->box, a->box, a->dim);
    b->node0 = b->noden = b->node = nullptr;
    nk_bs_free(pb);
    std::vector<double> P((size_t)a->dim), Q((size_t)a->dim);
    nk_bs_end_pt(a, 0, P.data());
    nk_bs_end_pt(a, 1, Q.data());
    a->form = nk_v_dist_sq(P.data(), Q.data(), a->dim) <= nk_tol.tiny ? 1 : 0;
    a->ctype = 0;
    nk_sub_free_all(&a->sub);
    a->node = a->node0;
    return a->form;
}

// -2 means that the splines do not follow on each other or that one is not open; -1 that they meet
// but differ in degree or rat. nk_crv_clean counts only -2 as a break in the curve.
int nk_bs_try_join(NK_SPLINE* a, NK_SPLINE** pb)
{
    if (!usable(a) || !pb || !usable(*pb) || a == *pb || a->dim != (*pb)->dim)
        return -2;
    NK_SPLINE* b = *pb;
    if (a->form != 0 || b->form != 0 || !meet(a, b))
        return -2;
    if (a->m != b->m || a->rat != b->rat)
        return -1;
    return nk_bs_join(a, pb);
}

// Raises the lower degree to the higher and makes both splines rational if one is. They may have
// been changed even when the answer is false.
bool nk_bs_match_form(NK_SPLINE* a, NK_SPLINE* b)
{
    if (a->m < b->m)
        nk_bs_set_deg(a, b->m);
    else if (b->m < a->m)
        nk_bs_set_deg(b, a->m);
    if (a->m != b->m)
        return false;
    if (a->rat || b->rat) {
        nk_bs_make_rat(a);
        nk_bs_make_rat(b);
    }
    return a->rat == b->rat;
}

void nk_crv_clean(double t0, NK_CURVE* crv)
{
    if (!crv || !crv->bs0)
        return;
    bool refused = false, closed = false;
    NK_SPLINE* p = crv->bs0;
    // After a join p stays where it is, so it can take in the next neighbour as well. The joint
    // from the last spline back to bs0 is not tried.
    for (long guard = 0; p->next != crv->bs0 && guard < 1000000; ++guard) {
        NK_SPLINE* q = p->next;
        const int r = nk_bs_try_join(p, &q);
        if (r >= 0) {
            --crv->nbs;
            closed = closed || r == 1;
        } else {
            refused = refused || r == -2;
            p = p->next;
        }
    }
    if (crv->bs0->next == crv->bs0)
        crv->form = crv->bs0->form;
    else
        crv->form = refused || closed ? -1 : 0;
    crv->bs = crv->bs0;
    nk_crv_shift_t(t0, crv);
}

// Unlinks bs from the curve's ring (the curve's bs0 moves on).
static void take_out(NK_CURVE* crv, NK_SPLINE* bs)
{
    if (crv->bs0 == bs)
        crv->bs0 = bs->next != bs ? bs->next : nullptr;
    if (crv->bs == bs)
        crv->bs = crv->bs0;
    bs->prev->next = bs->next;
    bs->next->prev = bs->prev;
    bs->next = bs->prev = bs;
    --crv->nbs;
}

// Puts a lone spline at the end of the curve's ring, or at its front.
static void put_in(NK_CURVE* crv, NK_SPLINE* bs, bool front)
{
    if (!crv->bs0) {
        crv->bs0 = crv->bs = bs;
    } else {
        NK_SPLINE* first = crv->bs0;
        NK_SPLINE* last = first->prev;
        last->next = bs;
        bs->prev = last;
        bs->next = first;
        first->prev = bs;
        // In a ring, the place behind the last spline is also the place before the first, so
        // adding at the front only differs in where bs0 points.
        if (front)
            crv->bs0 = crv->bs = bs;
    }
    ++crv->nbs;
}

static void finish_chain(double t0, NK_CURVE* c, int clean)
{
    if (clean)
        nk_crv_clean(t0, c);
    else
        nk_crv_shift_t(t0, c);
    nk_set_crv_form(c);
    nk_set_crv_box(c);
}

NK_CRVS_LIST* nk_crv_split_conn(double t0, NK_CURVE* crv, int clean, NK_CRVS_LIST** crvs)
{
    if (!crv || !crv->bs0 || !crvs)
        return nullptr;
    if (!*crvs && !(*crvs = nk_bld_crvl(nullptr)))
        return nullptr;
    NK_CRVS_LIST* list = *crvs;
    // A curve not marked -1, or with a single spline, is copied and keeps its splines. Otherwise
    // the splines themselves move into the chains and crv ends up empty.
    if (crv->form != -1 || crv->nbs <= 1) {
        NK_CURVE* cp = nk_crv_copy(crv, nullptr);
        if (cp) {
            finish_chain(t0, cp, clean);
            nk_crvs_add(list, cp);
        }
        return list;
    }
    const int dim = crv->dim;
    std::vector<double> P((size_t)dim), Q((size_t)dim);
    while (crv->bs0) {
        NK_CURVE* chain = nk_bld_crv(dim);
        if (!chain)
            return list;
        nk_crvs_add(list, chain);
        NK_SPLINE* first = crv->bs0;
        take_out(crv, first);
        put_in(chain, first, false);
        bool moved = true;
        while (moved && crv->bs0) {
            moved = false;
            // A splice changes the chain's ends and ends this pass; scanning starts over until a
            // pass finds nothing. No spline is reversed, so an end has to meet a start.
            for (NK_SPLINE* q : ring_of(crv)) {
                nk_bs_end_pt(chain->bs0->prev, 1, P.data());
                nk_bs_end_pt(q, 0, Q.data());
                if (nk_v_dist_sq(P.data(), Q.data(), dim) <= nk_tol.sqrt_eps) {
                    take_out(crv, q);
                    put_in(chain, q, false);
                    moved = true;
                    break;
                }
                nk_bs_end_pt(chain->bs0, 0, P.data());
                nk_bs_end_pt(q, 1, Q.data());
                if (nk_v_dist_sq(P.data(), Q.data(), dim) <= nk_tol.sqrt_eps) {
                    take_out(crv, q);
                    put_in(chain, q, true);
                    moved = true;
                    break;
                }
            }
        }
        finish_chain(t0, chain, clean);
    }
    crv->bs0 = crv->bs = nullptr;
    crv->nbs = 0;
    return list;
}

// Unit tangents where a ends and b starts: control legs for clamped ends,
// else the one-sided tangents.
static bool join_tangents(NK_SPLINE* a, NK_SPLINE* b, double* Ta, double* Tb)
{
    const int dim = a->dim;
    if (nk_bs_q_clamped(a, 1) && nk_bs_q_clamped(b, 0)) {
        NK_NODE* la = nk_bs_tail_node(a);
        NK_NODE* fb = b->node0;
        if (!la->prev || !fb->next)
            return false;
        // For rat -1 the coordinates are stored multiplied by the weight and must be divided by it
        // before a leg is formed.
        const double wa0 = a->rat == -1 ? la->Pw[dim] : 1.0, wa1 = a->rat == -1 ? la->prev->Pw[dim] : 1.0;
        const double wb0 = b->rat == -1 ? fb->Pw[dim] : 1.0, wb1 = b->rat == -1 ? fb->next->Pw[dim] : 1.0;
        for (int c = 0; c < dim; ++c) {
            Ta[c] = la->Pw[c] / wa0 - la->prev->Pw[c] / wa1;
            Tb[c] = fb->next->Pw[c] / wb1 - fb->Pw[c] / wb0;
        }
        return nk_v_unit(Ta, dim) && nk_v_unit(Tb, dim);
    }
    return nk_tan1_l(end_of(a), a, Ta) >= 0 && nk_tan1(start_of(b), b, Tb) >= 0;
}

void nk_crv_merge_bs(NK_CURVE* crv)
{
    if (!crv || !crv->bs0 || crv->nbs < 2)
        return;
    const int dim = crv->dim;
    std::vector<double> Ta((size_t)dim), Tb((size_t)dim);
    NK_SPLINE* prev = nullptr;
    NK_SPLINE* cur = crv->bs0;
    int at_first = 0;
    for (long guard = 0; guard < 1000000 && crv->nbs >= 2; ++guard) {
        // The walk ends when bs0 comes up a second time, so the joint from the last spline to the
        // first is tested as well.
        const bool last_round = cur == crv->bs0 && at_first++ > 0;
        NK_SPLINE* next = cur->next;
        if (prev && prev != cur && usable(prev) && usable(cur) && meet(prev, cur) &&
            join_tangents(prev, cur, Ta.data(), Tb.data()) &&
            nk_v_dot(Ta.data(), Tb.data(), dim) >= nk_tol.cos_ang) {
            if (nk_bs_match_form(prev, cur)) {
                if (cur == crv->bs0)
                    crv->bs0 = prev;
                if (crv->bs == cur)
                    crv->bs = prev;
                NK_SPLINE* c = cur;
                const int f = prev->form, g = cur->form;
                prev->form = cur->form = 0;
                nk_bs_join(prev, &c);
                (void)f;
                (void)g;
                --crv->nbs;
            } else {
                prev = cur;
            }
        } else {
            prev = cur;
        }
        if (last_round)
            break;
        cur = next;
    }
    // A merge across the closing joint can leave bs0 on a later parameter. If the last and first
    // of [0, 1], [1, 2], [2, 3] merge, they become [2, 4], and the curve must now start with the
    // spline at 1.
    nk_crv_first_bs(crv);
    crv->bs = crv->bs0;
}

int nk_crv_first_bs(NK_CURVE* crv)
{
    if (!crv || !crv->bs0 || crv->form < 0 || crv->nbs <= 1)
        return 0;
    NK_SPLINE* best = crv->bs0;
    for (NK_SPLINE* bs : ring_of(crv))
        if (usable(bs) && start_of(bs) < start_of(best))
            best = bs;
    if (best == crv->bs0)
        return 0;
    crv->bs0 = best;
    return 1;
}

int nk_crv_split_kinks(NK_CURVE* crv)
{
    if (!crv || !crv->bs0)
        return 0;
    int splits = 0;
    for (NK_SPLINE* p : ring_of(crv)) {
        for (long guard = 0; usable(p) && guard < 100000; ++guard) {
            bool cut = false;
            for (NK_NODE* q = p->node0->next; q && q != p->noden; q = q->next) {
                if (q->t == q->prev->t || q->t == p->noden->t)
                    continue;
                // A knot carried fewer than m times leaves the derivative continuous, so a corner
                // is looked for only at m or more.
                if (nk_bs_kn_mult(q) < p->m || nk_q_g1_t(p, *q->t))
                    continue;
                // The part before the corner comes back and p holds the rest, so the search starts
                // again from p's new node0.
                NK_SPLINE* before = (NK_SPLINE*)nk_split1(p, *q->t);
                if (!before || before == p)
                    break;
                if (crv->bs0 == p)
                    crv->bs0 = before;
                ++crv->nbs;
                ++splits;
                cut = true;
                break;
            }
            if (!cut)
                break;
        }
    }
    crv->bs = crv->bs0;
    if (splits)
        nk_set_crv_box(crv);
    return splits;
}

NK_SPLINE* nk_crv_to_bs(NK_CURVE* crv)
{
    if (!crv || !crv->bs0 || !usable(crv->bs0))
        return nullptr;
    NK_CURVE* cp = nk_crv_copy(crv, nullptr);
    if (!cp)
        return nullptr;
    int top = 0;
    bool rat = false, mixed = false;
    for (NK_SPLINE* bs : ring_of(cp)) {
        if (top && bs->m != top)
            mixed = true;
        top = std::max(top, bs->m);
        rat = rat || bs->rat != 0;
    }
    // nk_bs_try_join refuses pieces that differ in degree or rat, so the copies are first raised
    // to the highest degree, and made rational if one is.
    if (mixed || rat)
        for (NK_SPLINE* bs : ring_of(cp)) {
            nk_bs_set_deg(bs, top);
            if (rat)
                nk_bs_make_rat(bs);
        }
    nk_crv_clean(start_of(crv->bs0), cp);
    // Pieces that do not join leave no single spline for the whole curve.
    if (cp->nbs != 1 || cp->bs0->next != cp->bs0) {
        nk_free_crv(&cp);
        return nullptr;
    }
    NK_SPLINE* bs = cp->bs0;
    // The spline is detached first, or freeing the copy would take it along.
    cp->bs0 = cp->bs = nullptr;
    cp->nbs = 0;
    nk_free_crv(&cp);
    bs->form = 0;
    nk_set_bs_form(bs);
    bs->node = bs->node0;
    return bs;
}

NK_CURVE* nk_crvs_to_crv(NK_CRVS_LIST* crvs)
{
    if (!crvs || crvs->n <= 0 || !crvs->crvs0 || !crvs->crvs0->crv)
        return nullptr;
    NK_CURVE* out = nk_bld_crv(((NK_CURVE*)crvs->crvs0->crv)->dim);
    if (!out)
        return nullptr;
    // With form -1, nk_crv_add_bs shifts no parameters, so the splines keep the domains they had
    // in their own curves.
    out->form = -1;
    for (NK_CRVS* c = crvs->crvs0; c; c = c->next) {
        NK_CURVE* k = (NK_CURVE*)c->crv;
        // A curve whose splines are refused (another dimension) keeps them
        // and is freed with the list.
        if (!k || nk_ob_rec(k) != NK_CURVE_ID || !k->bs0 || nk_crv_add_bs(out, k->bs0) != 0)
            continue;
        k->bs0 = k->bs = nullptr;
        k->nbs = 0;
    }
    nk_free_crvs(&crvs->crvs0);
    crvs->crvs = nullptr;
    crvs->n = 0;
    out->bs = out->bs0;
    nk_set_crv_form(out);
    return out;
}
