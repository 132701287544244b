// nk_bs_misc: everyday operations on kernel splines: copies and moves,
// pieces, head and tail nodes, one-span end moves, piecewise Bezier form,
// rational form, adding and removing coordinates, re-clamping and
// extending the ends; then exact degree elevation and making two splines
// compatible (equal degree, rationality, domain and knots).
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_crv_int.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/spline/nk_spline_num.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>


// Edits splines held as linked nodes: each node points to a knot cell in t, and nodes of one
// repeated knot share a cell, so runs are found by comparing pointers, not values. The domain runs
// from node0 to noden, m is the degree, and the m + n control points start at node0. In rational
// splines the weight is stored last; rat 1 keeps plain coordinates and rat -1 keeps them
// multiplied by the weight, the form that linear blending needs. Edits that change the shape drop
// sub and refresh the box. Making two splines compatible chains the earlier steps: degree,
// weights, domain, then knots.
static double start_of(const NK_SPLINE* bs) { return *bs->node0->t; }
static double end_of(const NK_SPLINE* bs) { return *bs->noden->t; }

// Must hold before start_of or end_of, which dereference the end cells unchecked. It does not look
// at Pw, so nodes may still lack points.
static bool usable(const NK_SPLINE* bs)
{
    return bs && bs->node0 && bs->noden && bs->node0->t && bs->noden->t && bs->m >= 1;
}

// ---- copies and moves ----------------------------------------------------------

NK_SPLINE* nk_bs_copy(const NK_SPLINE* bs, NK_SPLINE* next, NK_SPLINE* prev)
{
    if (!usable(bs))
        return nullptr;
    NK_SPLINE* cp = nk_bld_bs(bs->dim, next, prev, bs->ctype, bs->m, bs->n, bs->rat, bs->form);
    if (!cp)
        return nullptr;
    nk_bs_kn_copy(bs, cp);
    // Doubles per control point, the weight included when the spline is rational.
    const int g = nk_bs_width(bs);
    const NK_NODE* s = bs->node0;
    NK_NODE* d = cp->node0;
    for (; s && d; s = s->next, d = d->next)
        if (s->Pw && d->Pw)
            std::memcpy(d->Pw, s->Pw, sizeof(double) * (size_t)g);
    // The copy keeps a box only when the source has one; otherwise the one it may have been built
    // with is released.
    if (bs->box && cp->box)
        nk_box_copy(bs->box, cp->box, bs->dim);
    else
        nk_free_mmbox(&cp->box, cp->dim);
    cp->node = cp->node0;
    return cp;
}

NK_SPLINE* nk_bs_copy_to(const NK_SPLINE* bs, NK_SPLINE* dst)
{
    if (!usable(bs))
        return nullptr;
    // Decides who made dst: a null dst gets a new one-span spline, while a given one is
    // overwritten in place. The degree of a given dst is not written, so it must already match bs
    // and its points must be as wide.
    const bool fresh = !dst;
    if (fresh) {
        dst = nk_bs_bez_new(bs->m, bs->rat, bs->ctype, bs->dim);
        if (!dst)
            return nullptr;
    }
    dst->ctype = bs->ctype;
    dst->rat = bs->rat;
    dst->dim = bs->dim;
    dst->form = bs->form;
    *dst->node0->t = start_of(bs);
    *dst->noden->t = end_of(bs);
    const int g = nk_bs_width(bs);
    const NK_NODE* s = bs->node0;
    NK_NODE* d = dst->node0;
    // Copies the m + 1 points of a single span, and only the two domain ends are taken from the
    // knots, so the source should be a Bezier piece.
    for (int i = 0; i <= bs->m && s && d; ++i, s = s->next, d = d->next)
        if (s->Pw && d->Pw)
            std::memcpy(d->Pw, s->Pw, sizeof(double) * (size_t)g);
    if (bs->box && dst->box)
        nk_box_copy(bs->box, dst->box, bs->dim);
    else if (!bs->box && fresh)
        nk_mmbox_put(&dst->box, dst->dim);
    // What hangs on sub belongs to the points just overwritten.
    if (!fresh)
        nk_sub_free_all(&dst->sub);
    dst->node = dst->node0;
    return dst;
}

void nk_bs_move(NK_SPLINE* dst, NK_SPLINE** src)
{
    if (!dst || !src || !*src || dst == *src)
        return;
    NK_SPLINE* s = *src;
    // The old nodes and box are released while dst still has its old dimension and rationality,
    // since their sizes are worked out from those fields.
    NK_NODE* nd = dst->node0 ? dst->node0 : dst->node;
    if (nd)
        nk_free_node_list(&nd, nk_bs_width(dst));
    nk_free_mmbox(&dst->box, dst->dim);
    nk_sub_free_all(&dst->sub);
    dst->ctype = s->ctype;
    dst->dim = s->dim;
    dst->m = s->m;
    dst->n = s->n;
    dst->rat = s->rat;
    dst->form = s->form;
    dst->node0 = s->node0;
    dst->noden = s->noden;
    dst->node = s->node;
    dst->box = s->box;
    // dst now owns the nodes and box. Clearing them here keeps the release of the source from
    // freeing them too.
    s->node0 = s->noden = s->node = nullptr;
    s->box = nullptr;
    nk_bs_free(src);
}

// Cuts a copy twice, so bs stays unchanged and the caller owns the result. For a domain [0, 10]
// and the range 2 to 5, the first cut leaves [2, 10] in cp and the second returns [2, 5].
NK_SPLINE* nk_bs_sub(double t0, double t1, const NK_SPLINE* bs)
{
    NK_SPLINE* cp = nk_bs_copy(bs, nullptr, nullptr);
    if (!cp)
        return nullptr;
    NK_SPLINE* before = nk_bs_split_at(cp, t0);
    // Getting cp itself back means that nothing was left after t0, so there is no piece to return.
    if (before == cp) {
        nk_bs_free(&cp);
        return nullptr;
    }
    nk_bs_free(&before);
    NK_SPLINE* piece = nk_bs_split_at(cp, t1);
    // Here the same answer means that the rest already ends by t1, and cp is the wanted piece.
    if (piece == cp)
        return cp;
    nk_bs_free(&cp);
    return piece;
}

// Steps back past node0, because the nodes before it carry the leading knots that lie outside the
// domain.
NK_NODE* nk_bs_head_node(const NK_SPLINE* bs)
{
    if (!bs || !bs->node0)
        return nullptr;
    NK_NODE* p = bs->node0;
    while (p->prev)
        p = p->prev;
    return p;
}

NK_NODE* nk_bs_tail_node(const NK_SPLINE* bs)
{
    return nk_bs_last_node(bs);
}

void nk_bs_meet_ends(NK_SPLINE* a, NK_SPLINE* b)
{
    if (!usable(a) || !usable(b))
        return;
    double* P = nk_bs_tail_node(a)->Pw;
    double* Q = b->node0->Pw;
    if (!P || !Q)
        return;
    // Both ends move to the midpoint, so stored coordinates 1 and 3 both become 2. Weights are
    // left alone.
    for (int c = 0; c < a->dim; ++c)
        P[c] = Q[c] = 0.5 * (P[c] + Q[c]);
}

int nk_q_bs_legs_agree(const NK_SPLINE* a, const NK_SPLINE* b)
{
    if (!usable(a) || !usable(b))
        return 1;
    const NK_NODE* la = nk_bs_tail_node(a);
    const NK_NODE* fb = b->node0;
    // A spline without a leg to compare cannot contradict the other, so the answer is yes.
    if (!la->prev || !la->prev->Pw || !fb->next || !fb->next->Pw)
        return 1;
    double s = 0;
    for (int c = 0; c < b->dim; ++c)
        s += (la->Pw[c] - la->prev->Pw[c]) * (fb->next->Pw[c] - fb->Pw[c]);
    // A positive dot product means that the last leg of a and the first leg of b turn by less than
    // 90 degrees. A leg of zero length gives 0 and counts as disagreement.
    return s > 0 ? 1 : 0;
}

// ---- one-span end moves ----------------------------------------------------------

void nk_bez_cut_start(NK_SPLINE* bez, double a)
{
    if (!usable(bez))
        return;
    const int g = nk_bs_width(bez), m = bez->m;
    // De Casteljau in place: each pass blends a point with its successor and stops one point
    // earlier, leaving the control points of the part from a to 1. With points 0, 4, 4 and a = 0.5
    // the passes give 2, 4, 4 and then 3, 4, 4. Walking forward matters, since each blend needs
    // the successor's old value.
    for (int i = 0; i < m; ++i) {
        NK_NODE* p = bez->node0;
        for (int j = 0; j < m - i && p && p->next; ++j, p = p->next)
            for (int c = 0; c < g; ++c)
                p->Pw[c] = a * p->next->Pw[c] + (1 - a) * p->Pw[c];
    }
    nk_set_bs_box(bez);
}

void nk_bez_cut_end(NK_SPLINE* bez, double a)
{
    if (!usable(bez))
        return;
    const int g = nk_bs_width(bez), m = bez->m;
    // The last control point sits m steps after node0, beyond noden when the degree is above 1.
    NK_NODE* last = nk_node_step(bez->node0, m);
    // Same scheme from the other end, walking backward so that each blend reads the predecessor's
    // old value. Points 0, 4, 4 with a = 0.5 become 0, 2, 3, the part from 0 to a.
    for (int i = 0; i < m && last; ++i) {
        NK_NODE* p = last;
        for (int j = 0; j < m - i && p && p->prev; ++j, p = p->prev)
            for (int c = 0; c < g; ++c)
                p->Pw[c] = a * p->Pw[c] + (1 - a) * p->prev->Pw[c];
    }
    nk_set_bs_box(bez);
}

static void bez_set(NK_SPLINE* bez, double t, bool at_start)
{
    if (!usable(bez))
        return;
    const double s = start_of(bez), e = end_of(bez);
    // A span of zero length has no ratio to cut at.
    if (e == s)
        return;
    const bool plain = bez->rat == 1;
    // The cuts blend weights and coordinates alike, which keeps a rational curve only when the
    // coordinates are multiplied by their weights.
    if (plain)
        nk_bs_to_hom(bez);
    // Position of t in the old span, worked out before the end cell is overwritten: t = 3 in [2,
    // 6] gives 0.25. Values outside 0 to 1 extend the piece instead of cutting it.
    const double a = (t - s) / (e - s);
    if (at_start) {
        *bez->node0->t = t;
        nk_bez_cut_start(bez, a);
    } else {
        *bez->noden->t = t;
        nk_bez_cut_end(bez, a);
    }
    if (plain)
        nk_bs_to_nonhom(bez);
    nk_sub_free_all(&bez->sub);
    nk_set_bs_box(bez);
}

void nk_bez_set_start(NK_SPLINE* bez, double t)
{
    bez_set(bez, t, true);
}

void nk_bez_set_end(NK_SPLINE* bez, double t)
{
    bez_set(bez, t, false);
}

void nk_bs_to_bez(NK_SPLINE* bs)
{
    if (!usable(bs))
        return;
    // Moving the ends to where they already are still re-clamps them, which the first and last
    // Bezier pieces need.
    nk_bs_ext_dom(start_of(bs), end_of(bs), bs);
    std::vector<double> knots;
    // The interior values are collected first because the insertions below change the node list
    // being walked. Comparing cells gives one entry for each run.
    for (NK_NODE* p = bs->node0->next; p && p != bs->noden; p = p->next)
        if (p->t != p->prev->t && p->t != bs->noden->t)
            knots.push_back(*p->t);
    // A knot repeated m times separates the neighbouring pieces, so each span then has its own
    // Bezier points.
    for (double k : knots)
        nk_bs_kn_ins_tol(k, bs->m, bs, 1e-10);
    bs->node = bs->node0;
    nk_set_bs_box(bs);
}

// ---- coordinates --------------------------------------------------------------------

// Rebuilds every control point with a coordinate added at index at (value)
// or removed from index at; the weight stays last. All new arrays are made
// before any old one is given up, so running out of memory changes nothing.
static bool reshape_points(NK_SPLINE* bs, int at, bool add, double value)
{
    const int g = nk_bs_width(bs), ng = add ? g + 1 : g - 1;
    std::vector<NK_NODE*> nodes;
    for (NK_NODE* p = bs->node0; p; p = p->next)
        if (p->Pw)
            nodes.push_back(p);
    std::vector<double*> fresh(nodes.size(), nullptr);
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!(fresh[i] = (double*)nk_mem_alloc(sizeof(double) * (size_t)ng))) {
            for (double*& q : fresh)
                nk_mem_free((void**)&q, sizeof(double) * (size_t)ng);
            return false;
        }
    for (size_t i = 0; i < nodes.size(); ++i) {
        double* Q = fresh[i];
        const double* Pw = nodes[i]->Pw;
        // The new value goes in just before the old entry at index at: x, y, w with at = 2 becomes
        // x, y, value, w. Removal skips that entry and closes the gap.
        for (int c = 0, k = 0; c < g; ++c) {
            if (add && c == at)
                Q[k++] = value;
            if (!add && c == at)
                continue;
            Q[k++] = Pw[c];
        }
        // Adding after the last entry never meets c == at inside the loop, as when a plain spline
        // gets its first weight.
        if (add && at == g)
            Q[ng - 1] = value;
        // The old array is released with the old width g, not with the width of its replacement.
        nk_mem_free((void**)&nodes[i]->Pw, sizeof(double) * (size_t)g);
        nodes[i]->Pw = Q;
    }
    return true;
}

// Works in place and returns bs, already rational or not; null means that memory ran out and the
// spline is unchanged.
NK_SPLINE* nk_bs_make_rat(NK_SPLINE* bs)
{
    if (!bs || bs->rat != 0)
        return bs;
    // The weight 1 goes after the coordinates.
    if (!reshape_points(bs, bs->dim, true, 1.0))
        return nullptr;
    // Set after the points are rebuilt, because the width used there depends on rat.
    bs->rat = 1;
    nk_sub_free_all(&bs->sub);
    return bs;
}

// The box of dim coordinates with one coordinate added (value) or removed.
static void reshape_box(NK_MMBOX** box, int dim, int at, bool add, double value)
{
    if (!*box)
        return;
    NK_MMBOX* nb = nk_bld_mmbox(add ? dim + 1 : dim - 1);
    if (!nb)
        return;
    for (int c = 0, k = 0; c < dim; ++c) {
        // The added coordinate is the same at each point, so its interval is the single value.
        if (add && c == at) {
            nb->min[k] = nb->max[k] = value;
            ++k;
        }
        if (!add && c == at)
            continue;
        nb->min[k] = (*box)->min[c];
        nb->max[k] = (*box)->max[c];
        ++k;
    }
    if (add && at == dim)
        nb->min[dim] = nb->max[dim] = value;
    // Released with the old dimension, so callers change their dim field after this call.
    nk_free_mmbox(box, dim);
    *box = nb;
}

void nk_bs_add_dim(NK_SPLINE* bs, double value)
{
    if (!bs || bs->dim >= NK_MAX_DIM)
        return;
    if (!reshape_points(bs, bs->dim, true, value))
        return;
    reshape_box(&bs->box, bs->dim, bs->dim, true, value);
    // Raised last, since both rebuilding steps above take the old dimension as their starting
    // size.
    ++bs->dim;
    nk_sub_free_all(&bs->sub);
}

void nk_crv_add_dim(NK_CURVE* crv, double value)
{
    if (!crv || !crv->bs0 || crv->dim >= NK_MAX_DIM)
        return;
    NK_SPLINE* bs = crv->bs0;
    // The loop ends at a null link or on coming back to bs0, so open chains and closed rings of
    // splines both work.
    do {
        nk_bs_add_dim(bs, value);
        bs = bs->next;
    } while (bs && bs != crv->bs0);
    reshape_box(&crv->box, crv->dim, crv->dim, true, value);
    ++crv->dim;
}

void nk_bs_del_dim(NK_SPLINE* bs, int index)
{
    // At least one coordinate must remain, hence the lower bound of 2 on the dimension.
    if (!bs || bs->dim < 2 || index < 0 || index >= bs->dim)
        return;
    if (!reshape_points(bs, index, false, 0.0))
        return;
    reshape_box(&bs->box, bs->dim, index, false, 0.0);
    --bs->dim;
    nk_sub_free_all(&bs->sub);
}

void nk_crv_del_dim(NK_CURVE* crv, int index)
{
    if (!crv || !crv->bs0 || crv->dim < 2 || index < 0 || index >= crv->dim)
        return;
    // Each spline is narrowed before the curve's own box and dimension, with the same handling of
    // rings and open chains as when a coordinate is added.
    NK_SPLINE* bs = crv->bs0;
    do {
        nk_bs_del_dim(bs, index);
        bs = bs->next;
    } while (bs && bs != crv->bs0);
    reshape_box(&crv->box, crv->dim, index, false, 0.0);
    --crv->dim;
}

// Works out type and form again after an edit, makes the weight at the start positive and returns
// the first domain node.
NK_NODE* nk_bs_refresh(NK_SPLINE* bs)
{
    if (!bs)
        return nullptr;
    if (!usable(bs))
        return bs->node0;
    // A form of 0 is kept as it is; other values are tested again because the edit may have
    // changed them.
    if (bs->form != 0)
        bs->form = nk_q_crv_form(bs, 1e-10, 1e-6);
    if (bs->m == 1 && bs->n == 1 && bs->rat == 0)
        bs->ctype = 1;
    else
        bs->ctype = nk_q_bs_bez(bs) == 1 ? NK_BEZIER : 0;
    if (bs->rat) {
        std::vector<double> H((size_t)nk_bs_width(bs));
        NK_CPOINT cp = {nullptr, nullptr, H.data()};
        nk_bs_find_span(start_of(bs), bs);
        // Negating weights and homogeneous coordinates together leaves the curve unchanged, so a
        // negative start weight can be turned positive.
        if (nk_eval_bs_hom(start_of(bs), 0, bs, &cp) >= 0 && H[(size_t)bs->dim] < 0) {
            // With rat 1 the coordinates are already divided by the weight, so only the weight
            // changes sign; with rat -1 the whole point does.
            const int from = bs->rat == 1 ? bs->dim : 0;
            for (NK_NODE* p = bs->node0; p; p = p->next)
                if (p->Pw)
                    for (int c = from; c <= bs->dim; ++c)
                        p->Pw[c] = -p->Pw[c];
        }
    }
    if (bs->box)
        nk_set_bs_box(bs);
    bs->node = bs->node0;
    return bs->node0;
}

// ---- re-clamping and extending the ends -------------------------------------------

void nk_kn_ins_window(double** P, double* K, double t, int m, int width)
{
    // Inserts t m times into a window where P is read from index -1 and K from -m, so callers pass
    // pointers into the middle of their buffers. P[-1] and the knots below K[0] are read but not
    // changed.
    for (int r = 0; r < m; ++r) {
        // Descending order keeps P[j - 1] and K[j - 1] at their old values until they have been
        // read.
        for (int j = m - 1; j >= 0; --j) {
            const double d = K[j] - K[j - m];
            // For degree 1 with knots 0 and 4, points 0 and 8 and t = 2, x is 0.5 and the end
            // point becomes 4. Equal knots give x = 0, which takes the previous point and avoids a
            // division by zero.
            const double x = d != 0.0 ? (t - K[j - m]) / d : 0.0;
            for (int c = 0; c < width; ++c)
                P[j][c] = x * P[j][c] + (1 - x) * P[j - 1][c];
            K[j] = K[j - 1];
        }
        K[0] = t;
    }
}

// Re-clamps one end at t: the window's knots and points are read from the
// nodes (forward from the end, or backward from the start), the window
// insertion runs, and the points go back; the outer nodes then share the
// end cell, which becomes t.
static int ext(NK_SPLINE* bs, double t, bool at_end)
{
    const int m = bs->m, g = nk_bs_width(bs), dim = bs->dim;
    NK_NODE* e = at_end ? bs->noden : bs->node0;
    const int dir = at_end ? 1 : -1;
    std::vector<double> Kbuf((size_t)2 * m), Pbuf((size_t)(m + 1) * g);
    std::vector<double*> Pp((size_t)m + 1);
    std::vector<NK_NODE*> pn((size_t)m + 1);
    // Reads 2m knots with the end itself at index m. For degree 3 at the end they run from noden -
    // 3 to noden + 2; at the start the order is mirrored, so one insertion routine serves both
    // ends.
    for (int i = 0; i < 2 * m; ++i) {
        NK_NODE* k = at_end ? nk_node_step(e, i - m) : nk_node_step(e, m - i);
        if (!k || !k->t)
            return 0;
        Kbuf[(size_t)i] = *k->t;
    }
    // Gathers the m + 1 points that shape the end span, for degree 3 those from noden - 1 to noden
    // + 2. Nothing in the spline has been written yet, so a failed lookup here leaves it
    // unchanged.
    for (int i = 0; i <= m; ++i) {
        NK_NODE* q = at_end ? nk_node_step(e, i - 1) : nk_node_step(e, m - i);
        if (!q || !q->Pw)
            return 0;
        pn[(size_t)i] = q;
        Pp[(size_t)i] = Pbuf.data() + (size_t)i * g;
        std::memcpy(Pp[(size_t)i], q->Pw, sizeof(double) * (size_t)g);
        // Insertion is a linear blend, so plain rational coordinates are first multiplied by their
        // weights and divided again afterwards.
        if (bs->rat == 1)
            for (int c = 0; c < dim; ++c)
                Pp[(size_t)i][c] *= Pp[(size_t)i][dim];
    }
    nk_kn_ins_window(Pp.data() + 1, Kbuf.data() + m, t, m, g);
    for (int i = 0; i <= m; ++i) {
        double* Q = Pp[(size_t)i];
        if (bs->rat == 1 && Q[dim] != 0.0)
            for (int c = 0; c < dim; ++c)
                Q[c] /= Q[dim];
        std::memcpy(pn[(size_t)i]->Pw, Q, sizeof(double) * (size_t)g);
    }
    // The outer nodes give up cells of their own and share the end cell.
    NK_NODE* q = at_end ? e->next : e->prev;
    while (q) {
        NK_NODE* nx = dir > 0 ? q->next : q->prev;
        // Nodes already sharing the end cell need no change; the others hand over their old cell.
        if (q->t != e->t) {
            NK_KNOT* old = q->t;
            bool used = false;
            // Other nodes may still point to the old cell, so the ones further out and the ones
            // back to the end are searched before it is released. Freeing it earlier would leave
            // them with a dangling pointer.
            for (NK_NODE* r = nx; r && !used; r = dir > 0 ? r->next : r->prev)
                used = r->t == old;
            for (NK_NODE* r = e; r && r != q && !used; r = dir > 0 ? r->next : r->prev)
                used = r->t == old;
            q->t = e->t;
            if (!used)
                nk_mem_free((void**)&old, sizeof(NK_KNOT));
        }
        q = nx;
    }
    *e->t = t;
    nk_sub_free_all(&bs->sub);
    nk_set_bs_form(bs);
    nk_set_bs_box(bs);
    bs->node = bs->node0;
    return 1;
}

int nk_bs_ext_end(NK_SPLINE* bs, double t)
{
    // The new end must lie more than 1e-10 past the knot before it. It may fall inside the last
    // span, which shortens the curve, or beyond it, which extends the curve.
    if (!usable(bs) || !bs->noden->prev || !(t > *bs->noden->prev->t + 1e-10))
        return 0;
    return ext(bs, t, true);
}

int nk_bs_ext_start(NK_SPLINE* bs, double t)
{
    if (!usable(bs) || !bs->node0->next || !(t < *bs->node0->next->t - 1e-10))
        return 0;
    return ext(bs, t, false);
}

int nk_bs_ext_dom(double t0, double t1, NK_SPLINE* bs)
{
    if (!bs)
        return 0;
    // The result of the start is dropped; the return value tells only whether the end was
    // re-clamped.
    nk_bs_ext_start(bs, t0);
    return nk_bs_ext_end(bs, t1);
}

int nk_bs_ext_to_pt(NK_SPLINE* bs, const double* P, int at_end)
{
    if (!usable(bs) || !P)
        return 0;
    const int dim = bs->dim;
    // The old end parameter and weight are taken before the extension changes them.
    const double t = at_end ? end_of(bs) : start_of(bs);
    NK_NODE* endnode = at_end ? nk_bs_tail_node(bs) : bs->node0;
    const double w = bs->rat && endnode->Pw ? endnode->Pw[dim] : 1.0;
    std::vector<double> C((size_t)dim), D((size_t)dim);
    if (nk_eval1_1(t, bs, C.data(), D.data()) < 0)
        return 0;
    const double dd = nk_v_len(D.data(), dim);
    // Without a speed at the end, a distance cannot be turned into a parameter step.
    if (!(dd > 0))
        return 0;
    // Parameter length that covers the distance to P at the end speed: a distance of 6 at speed 3
    // adds 2, moving an end at 10 to 12.
    const double step = nk_v_dist(C.data(), P, dim) / dd;
    if (at_end) {
        nk_bs_ext_end(bs, t + step);
        // The old end stays as a knot, so moving the last control point afterwards bends just the
        // added span and not the original curve.
        nk_bs_kn_ins(t, 1, bs);
        endnode = nk_bs_tail_node(bs);
    } else {
        nk_bs_ext_start(bs, t - step);
        nk_bs_kn_ins(t, 1, bs);
        endnode = bs->node0;
    }
    if (endnode && endnode->Pw) {
        // In the homogeneous form the coordinates are stored multiplied by the weight, so P has to
        // be scaled as well.
        const double s = bs->rat == -1 ? w : 1.0;
        for (int c = 0; c < dim; ++c)
            endnode->Pw[c] = P[c] * s;
        if (bs->rat)
            endnode->Pw[dim] = w;
    }
    nk_sub_free_all(&bs->sub);
    nk_set_bs_form(bs);
    nk_set_bs_box(bs);
    bs->node = bs->node0;
    return 1;
}

// ---- degree elevation ----------------------------------------------------------------

// Blossom of the span at s (m + 1 points, knots of the nodes s - m + 1 ..
// s + m) at the m arguments x, into out (g doubles): de Boor's triangle
// with a different argument on each level.
static void blossom(const std::vector<const double*>& pts, const double* k, int m, int g,
                    const double* x, std::vector<double>& work, double* out)
{
    for (int j = 0; j <= m; ++j)
        std::memcpy(&work[(size_t)j * g], pts[(size_t)j], sizeof(double) * (size_t)g);
    // Each level r uses its own argument. Going down in j leaves work[j - 1] at its value from the
    // level before.
    for (int r = 1; r <= m; ++r)
        for (int j = m; j >= r; --j) {
            const double lo = k[j - 1], hi = k[j + m - r];
            // For degree 1, points 0 and 10, knots 0 and 4 and argument 1 give a = 0.25 and the
            // value 2.5. An interval with almost no length takes the earlier point.
            const double a = hi - lo > nk_tol.eps ? (x[r - 1] - lo) / (hi - lo) : 0.0;
            for (int c = 0; c < g; ++c)
                work[(size_t)j * g + c] = (1 - a) * work[(size_t)(j - 1) * g + c] + a * work[(size_t)j * g + c];
        }
    std::memcpy(out, &work[(size_t)m * g], sizeof(double) * (size_t)g);
}

// Returns a new spline of degree m + 1 with the same curve; src is left alone and the caller owns
// the result.
NK_SPLINE* nk_bs_deg_raise(const NK_SPLINE* src)
{
    if (!usable(src))
        return nullptr;
    NK_SPLINE* bs = nk_bs_copy(src, nullptr, nullptr);
    if (!bs)
        return nullptr;
    // An unclamped end would move the domain of the raised spline (its ends
    // are counted in knots, and every knot grows): clamp the copy first,
    // which keeps the curve.
    nk_bs_clamp(bs, 0);
    const bool plain = bs->rat == 1;
    // Averaging blossoms is linear, so rational points must carry their weights while it runs.
    if (plain)
        nk_bs_to_hom(bs);
    const int m = bs->m, g = nk_bs_width(bs);
    // The runs of the old knot list, each to gain one node.
    std::vector<double> run_val;
    std::vector<int> run_len;
    for (NK_NODE* p = nk_bs_head_node(bs); p; p = p->next) {
        // Nodes of one run share a cell; the head has no predecessor and so opens the first run.
        if (p->prev && p->prev->t == p->t)
            ++run_len.back();
        else {
            run_val.push_back(*p->t);
            run_len.push_back(1);
        }
    }
    const int nruns = (int)run_val.size();
    // Each run gains one node, while two of the extra nodes go to the higher degree at the ends. A
    // clamped cubic with n = 2 and one interior knot has runs of 3, 1 and 3; they become 4, 2 and
    // 4, and n2 is 3.
    const int n2 = bs->n + nruns - 2;
    NK_SPLINE* out = nk_bld_bs(bs->dim, nullptr, nullptr, 0, m + 1, n2, bs->rat, src->form);
    if (!out) {
        nk_bs_free(&bs);
        return nullptr;
    }
    std::vector<double> u;  // new knots by node index
    {
        NK_NODE* p = nk_bs_head_node(out);
        for (int r = 0; r < nruns && p; ++r) {
            // One cell serves the whole run, which keeps the rule that equal neighbouring knots
            // are recognised by their shared pointer.
            NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
            if (cell)
                *cell = run_val[(size_t)r];
            for (int i = 0; i <= run_len[(size_t)r] && p; ++i, p = p->next) {
                p->t = cell;
                u.push_back(run_val[(size_t)r]);
            }
        }
    }
    // Q_i = mean over k of the old blossom at u_(i+1) .. u_(i+m+1) without
    // u_(i+k); node index j holds u_(j+1).
    const int m2 = m + 1, npts = m2 + n2;
    // The raised spline has m nodes in front of its domain.
    const int first = m2 - 1, last = m2 - 1 + n2;  // node indices of node0, noden
    std::vector<double> work((size_t)(m + 1) * g), val((size_t)g), acc((size_t)g), x((size_t)m);
    std::vector<double> kk((size_t)2 * m);
    std::vector<const double*> pts((size_t)m + 1);
    NK_NODE* q = out->node0;
    for (int i = 0; i < npts && q; ++i, q = q->next) {
        // A span of positive length among u_i .. u_(i+m2+1) inside the domain.
        int js = -1;
        // A span without length has no polynomial of its own, so the search takes the first one
        // with length that this control point influences.
        for (int j = std::max(i, first + 1); j <= i + m2 && j <= last; ++j)
            if (u[(size_t)j] > u[(size_t)j - 1]) {
                js = j;
                break;
            }
        // If none is found there, the last domain span with length is used.
        if (js < 0)
            for (int j = last; j > first; --j)
                if (u[(size_t)j] > u[(size_t)j - 1]) {
                    js = j;
                    break;
                }
        if (js < 0)
            break;
        // The midpoint lies clear of both knots, so the lookup cannot land in a neighbouring span.
        nk_bs_find_span(0.5 * (u[(size_t)js - 1] + u[(size_t)js]), bs);
        NK_NODE* s = bs->node;
        bool ok = true;
        for (int j = 0; j <= m && ok; ++j) {
            NK_NODE* r = nk_node_step(s, j);
            ok = r && r->Pw;
            if (ok)
                pts[(size_t)j] = r->Pw;
        }
        // The 2m knots around the span start m - 1 nodes before it, the order in which blossom
        // indexes them.
        for (int j = 0; j < 2 * m && ok; ++j) {
            NK_NODE* r = nk_node_step(s, j - (m - 1));
            ok = r && r->t;
            if (ok)
                kk[(size_t)j] = *r->t;
        }
        if (!ok)
            break;
        std::fill(acc.begin(), acc.end(), 0.0);
        // Leaves out each of the m + 1 new knots in turn and averages the results. A line from 0
        // to 10 over [0, 1] has new knots 0, 0, 1, 1 and gets the points 0, 5, 10.
        for (int k = 0; k <= m; ++k) {
            for (int a = 0, b = 0; a <= m; ++a)
                if (a != k)
                    x[(size_t)b++] = u[(size_t)i + a];
            blossom(pts, kk.data(), m, g, x.data(), work, val.data());
            for (int c = 0; c < g; ++c)
                acc[(size_t)c] += val[(size_t)c] / m2;
        }
        std::memcpy(q->Pw, acc.data(), sizeof(double) * (size_t)g);
    }
    nk_bs_free(&bs);
    if (plain)
        nk_bs_to_nonhom(out);
    out->node = out->node0;
    nk_set_bs_box(out);
    return out;
}

void nk_bez_deg_raise(NK_SPLINE* bs)
{
    NK_SPLINE* up = nk_bs_deg_raise(bs);
    // If raising fails, bs keeps its old degree and points.
    if (up)
        nk_bs_move(bs, &up);
}

// Returns 0 on success, 2 for a null spline, -1 when the degree would have to drop and 1 when
// clamping or raising fails.
int nk_bs_set_deg(NK_SPLINE* bs, int degree)
{
    if (!bs)
        return 2;
    if (degree < bs->m)
        return -1;
    if (degree == bs->m)
        return 0;
    if (nk_bs_clamp(bs, 0) != 0)
        return 1;
    // Goes up one degree at a time, moving each result into bs so that the caller's pointer stays
    // valid. After a failure bs may stand at a degree in between, still with the same curve.
    while (bs->m < degree) {
        NK_SPLINE* up = nk_bs_deg_raise(bs);
        if (!up)
            return 1;
        nk_bs_move(bs, &up);
    }
    nk_bs_refresh(bs);
    return 0;
}

// ---- compatibility -------------------------------------------------------------------

void nk_bs_norm_weights(NK_SPLINE* bs)
{
    if (!usable(bs) || !bs->rat)
        return;
    double sum = 0;
    for (NK_NODE* p = bs->node0; p; p = p->next)
        if (p->Pw)
            sum += std::fabs(p->Pw[bs->dim]);
    if (!(sum > 0))
        return;
    // Scales the mean absolute weight to 1: weights 1, 1, 2, 4 sum to 8, so f = 4 / 8 and they
    // become 0.5, 0.5, 1, 2. The factor is positive, so signs are kept.
    const double f = (bs->m + bs->n) / sum;
    const int from = bs->rat == 1 ? bs->dim : 0;
    for (NK_NODE* p = bs->node0; p; p = p->next)
        if (p->Pw)
            for (int c = from; c <= bs->dim; ++c)
                p->Pw[c] *= f;
}

// The first node of the next run of knot cells, or noden (which ends every
// walk over the domain).
static NK_NODE* next_knot(NK_NODE* p, const NK_SPLINE* bs)
{
    // Staying on noden once it is reached lets two walks of different length run in one loop.
    if (p == bs->noden)
        return p;
    while (p->next && p->next->t == p->t && p->next != bs->noden)
        p = p->next;
    p = p->next;
    // A run that shares the end cell is treated as the end itself, so walks visit interior knots
    // only.
    if (!p || p->t == bs->noden->t)
        return bs->noden;
    return p;
}

int nk_bs_merge_knots(NK_SPLINE* a, NK_SPLINE* b, double tol)
{
    if (!usable(a) || !usable(b) || tol < 0 || !(end_of(a) > start_of(a)) || !(end_of(b) > start_of(b)))
        return 1;
    // Knot values can be compared only over equal domains, so when the ends differ both splines
    // are moved to a common one, which changes their parameters.
    if (start_of(a) != start_of(b) || end_of(a) != end_of(b)) {
        nk_bs_norm01(a);
        nk_bs_norm01(b);
    }
    NK_NODE* p = next_knot(a->node0, a);
    NK_NODE* q = next_knot(b->node0, b);
    // Two sorted walks, the smaller value being inserted into the other spline. Interior knots 1,
    // 3 in a and 2 in b over [0, 4] lead to 1, 2, 3 in both. A walk resting on noden still
    // receives the other's remaining knots, and the guard bounds the loop.
    for (long guard = 0; !(p == a->noden && q == b->noden) && guard < 100000; ++guard) {
        if (*q->t - tol > *p->t) {
            const double v = *p->t;
            if (nk_bs_kn_ins_tol(v, 1, b, 0.0) > 0) {
                // The walk steps back to the head of the inserted run, so that the common advance
                // below moves both splines past the same value.
                q = b->node;
                while (q->prev && q->prev->t == q->t)
                    q = q->prev;
            }
        } else if (*p->t > *q->t + tol) {
            const double v = *q->t;
            if (nk_bs_kn_ins_tol(v, 1, a, 0.0) > 0) {
                p = a->node;
                while (p->prev && p->prev->t == p->t)
                    p = p->prev;
            }
        }
        p = next_knot(p, a);
        q = next_knot(q, b);
    }
    a->node = a->node0;
    b->node = b->node0;
    return 0;
}

// Raises the lower multiplicity wherever both splines have an interior knot within tol of each
// other. Knots found in one spline only are skipped, so merging has to come first.
int nk_bs_match_mults(NK_SPLINE* a, NK_SPLINE* b, double tol)
{
    if (!usable(a) || !usable(b))
        return 1;
    NK_NODE* p = next_knot(a->node0, a);
    NK_NODE* q = next_knot(b->node0, b);
    while (p != a->noden && q != b->noden) {
        while (p != a->noden && *p->t < *q->t - tol)
            p = next_knot(p, a);
        if (p == a->noden)
            break;
        while (q != b->noden && *q->t < *p->t - tol)
            q = next_knot(q, b);
        if (q == b->noden)
            break;
        if (std::fabs(*p->t - *q->t) <= tol) {
            const int e = nk_bs_kn_mult(p), f = nk_bs_kn_mult(q);
            const double vp = *p->t, vq = *q->t;
            // The target is capped by the spline's own degree: multiplicities 3 and 1 at degree 3
            // raise the second to 3.
            if (f < e && f < b->m) {
                nk_bs_kn_ins(vq, std::min(e, b->m), b);
                // The insertion changes the node list, so the place is looked up again by value
                // and then moved to the head of its run.
                nk_bs_find_span(vq, b);
                q = b->node;
                while (q->prev && q->prev->t == q->t)
                    q = q->prev;
            } else if (e < f && e < a->m) {
                nk_bs_kn_ins(vp, std::min(f, a->m), a);
                nk_bs_find_span(vp, a);
                p = a->node;
                while (p->prev && p->prev->t == p->t)
                    p = p->prev;
            }
            p = next_knot(p, a);
            q = next_knot(q, b);
        } else {
            p = next_knot(p, a);
        }
    }
    a->node = a->node0;
    b->node = b->node0;
    return 0;
}

void nk_bs_snap_knots(NK_SPLINE* a, double tol_a, NK_SPLINE* b, double tol_b)
{
    const double d = tol_a + tol_b;
    // With almost no tolerance there is nothing to share out, and the division by d below would be
    // unsound.
    if (!usable(a) || !usable(b) || d <= nk_tol.eps)
        return;
    NK_NODE* p = a->node0;
    NK_NODE* q = b->node0;
    auto after = [](NK_NODE* x, const NK_SPLINE* s) {
        // An infinite next value at the end stops the comparisons below from choosing a step past
        // it.
        return x == s->noden ? HUGE_VAL : *next_knot(x, s)->t;
    };
    for (long guard = 0; guard < 100000; ++guard) {
        const double f = *p->t, g = *q->t;
        if (std::fabs(f - g) >= d) {
            if (p == a->noden && q == b->noden)
                break;
            // The two knots are too far apart to pair, so the walk whose next knot comes closer to
            // the other's current one moves on.
            if (q != b->noden && (p == a->noden || std::fabs(after(p, a) - g) >= std::fabs(after(q, b) - f)))
                q = next_knot(q, b);
            else
                p = next_knot(p, a);
            continue;
        }
        // The following knot of a is still below g and therefore a closer partner, so this one is
        // left as it is.
        if (f < g && after(p, a) < g) {
            p = next_knot(p, a);
            continue;
        }
        if (g < f && after(q, b) < f) {
            q = next_knot(q, b);
            continue;
        }
        // Shares the move in proportion to the tolerances. With f = 1, g = 1.3 and tolerances 0.1
        // and 0.3, v is 1.075: a moves 0.075 and b 0.225, each within its own limit. Writing the
        // cell moves the whole run at once.
        const double v = g * tol_a / d + f * tol_b / d;
        *p->t = v;
        *q->t = v;
        if (p == a->noden || q == b->noden)
            break;
        p = next_knot(p, a);
        q = next_knot(q, b);
    }
}

int nk_bs_compat2_eps(NK_SPLINE* a, double eps_a, NK_SPLINE* b, double eps_b)
{
    if (!usable(a) || !usable(b))
        return 1;
    // Raises whichever degree is lower; at equal degrees the call has nothing to do. This comes
    // before the knot work because raising the degree also raises each multiplicity.
    if (a->m < b->m ? nk_bs_set_deg(a, b->m) != 0 : nk_bs_set_deg(b, a->m) != 0)
        return 1;
    nk_bs_norm_weights(a);
    nk_bs_norm_weights(b);
    // One rational spline makes both rational, so that their points have the same layout, and end
    // weights of 1 give them a common scale.
    if (a->rat || b->rat) {
        nk_bs_make_rat(a);
        nk_bs_make_rat(b);
        nk_bs_set_end_wts(a, 1.0, 1.0);
        nk_bs_set_end_wts(b, 1.0, 1.0);
    }
    // The old lengths are kept because reparametrizing changes them and the tolerances must be
    // scaled along. Domains [0, 2] and [0, 4] both become [0, 3], multiplying eps_a by 1.5 and
    // eps_b by 0.75.
    const double la = end_of(a) - start_of(a), lb = end_of(b) - start_of(b);
    const double s = 0.5 * (start_of(a) + start_of(b)), e = 0.5 * (end_of(a) + end_of(b));
    nk_bs_reparam(a, s, e);
    nk_bs_reparam(b, s, e);
    // Snapping first joins knots that are nearly equal, so merging does not insert a second knot
    // right beside an existing one; multiplicities are matched last, once both have the same
    // values.
    nk_bs_snap_knots(a, la > 0 ? (e - s) / la * eps_a : eps_a, b, lb > 0 ? (e - s) / lb * eps_b : eps_b);
    nk_bs_merge_knots(a, b, 1e-10);
    nk_bs_match_mults(a, b, 1e-10);
    return 0;
}

int nk_bs_compat2(NK_SPLINE* a, NK_SPLINE* b)
{
    return nk_bs_compat2_eps(a, 1e-10, b, 1e-10);
}
