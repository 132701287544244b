// nk_kn_bs: knot vectors of kernel splines: knot insertion (Boehm's
// algorithm on the node list, with a road of its own that keeps a periodic
// spline periodic), bare nodes for callers that compute their own points,
// removal of one knot within a tolerance, clamping of the ends, knots from
// data points, copying, multiplicity and listing.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_crv_ends.h"

#include <algorithm>
#include <cmath>
#include <vector>

static int point_len(const NK_SPLINE* bs)
{
    return bs->dim + (bs->rat ? 1 : 0);
}

NK_NODE* nk_node_step(NK_NODE* nd, int j)
{
    for (; nd && j > 0; --j)
        nd = nd->next;
    for (; nd && j < 0; ++j)
        nd = nd->prev;
    return nd;
}

static NK_KNOT* new_cell(double v)
{
    NK_KNOT* c = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    if (c)
        *c = v;
    return c;
}

static double* copy_point(const double* src, int len)
{
    double* p = (double*)nk_mem_alloc((size_t)len * sizeof(double));
    if (p && src)
        nk_v_copy(src, p, len);
    return p;
}

// A := (1 - alpha) A + alpha B. With rat 1 the stored points are plain
// coordinates and the weight: the blend is made on the homogeneous points
// and brought back to plain form.
static void blend(double* A, const double* B, double alpha, int dim, int len, int rat)
{
    if (rat != 1) {
        for (int c = 0; c < len; ++c)
            A[c] = (1.0 - alpha) * A[c] + alpha * B[c];
        return;
    }
    const double w = (1.0 - alpha) * A[dim] + alpha * B[dim];
    const double beta = w != 0.0 ? alpha * B[dim] / w : alpha;
    for (int c = 0; c < dim; ++c)
        A[c] = (1.0 - beta) * A[c] + beta * B[c];
    A[dim] = w;
}

// Steps 1 to 3 of an insertion: refuses t within tol of the domain ends,
// locates it, snaps it onto an interior knot within tol and counts the
// knot's present multiplicity k. Leaves bs->node at the last node whose
// knot is below t (the k nodes after it carry t) and returns the cell of
// that run, or NULL when k is 0. Returns false when t is refused.
static bool locate_snap(NK_SPLINE* bs, double* t, double tol, int* k, NK_KNOT** run)
{
    if (!bs || !bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t)
        return false;
    if (!(*t - *bs->node0->t >= tol) || !(*bs->noden->t - *t >= tol))
        return false;
    nk_bs_find_span(*t, bs);
    NK_NODE* s = bs->node;
    if (!s || !s->t || !s->next || !s->next->t)
        return false;
    *k = 0;
    *run = nullptr;
    if (*t - *s->t >= tol) {
        if (*s->next->t - *t >= tol)
            return true;
        *t = *s->next->t;
        *run = s->next->t;
        for (NK_NODE* p = s->next; p && p->t && *p->t == *t; p = p->next)
            ++*k;
        return true;
    }
    *t = *s->t;
    *run = s->t;
    NK_NODE* p = s;
    while (p->prev && p->prev->t && *p->prev->t == *t)
        p = p->prev;
    for (NK_NODE* q = p; q != s->next; q = q->next)
        ++*k;
    if (!p->prev)
        return false;
    bs->node = p->prev;
    return true;
}

// locate_snap, then how many knots an insertion up to multiplicity mult
// adds, with the cell they share (a new one when t was not a knot): 0 when
// t is refused, the knot is already that full or memory runs out.
static int insert_count(NK_SPLINE* bs, double* t, int mult, double tol, int* k, NK_KNOT** cell)
{
    if (!locate_snap(bs, t, tol, k, cell))
        return 0;
    const int count = mult - *k;
    if (count <= 0)
        return 0;
    if (!*cell && !(*cell = new_cell(*t)))
        return 0;
    return count;
}

int nk_bs_kn_ins_open(double t, int mult, NK_SPLINE* bs, double tol)
{
    int k = 0;
    NK_KNOT* cell = nullptr;
    const int count = insert_count(bs, &t, mult, tol, &k, &cell);
    if (count == 0)
        return 0;
    const int m = bs->m, dim = bs->dim, len = point_len(bs);
    NK_NODE* R = nk_node_step(bs->node, k + 1);
    NK_NODE* L = m - k > 1 ? nk_node_step(bs->node, -(m - k - 1)) : bs->node;
    if (!R || !L || !R->prev || !R->prev->Pw)
        return 0;
    for (int i = 0; i < count; ++i) {
        double* Pw = copy_point(R->prev->Pw, len);
        NK_NODE* X = Pw ? nk_bld_node(R, R->prev, Pw, cell) : nullptr;
        if (!X) {
            nk_mem_free((void**)&Pw, (size_t)len * sizeof(double));
            if (i == 0 && k == 0)
                nk_mem_free((void**)&cell, sizeof(NK_KNOT));
            bs->n += i;
            nk_set_bs_box(bs);
            return i;
        }
        NK_NODE* A = X;
        NK_NODE* B = R;
        NK_NODE* Lj = nk_node_step(L, i);
        for (int j = 0; j <= m - k - i - 1 && A && B && Lj; ++j) {
            const double den = *B->t - *Lj->t;
            const double alpha = den != 0.0 ? (t - *Lj->t) / den : 0.0;
            blend(A->Pw, B->Pw, alpha, dim, len, bs->rat);
            A = B;
            B = B->next;
            Lj = Lj->next;
        }
    }
    bs->n += count;
    nk_set_bs_box(bs);
    return count;
}

// Gives the nodes from first to last (inclusive, along next) cells holding
// vals, equal neighbours sharing one cell; a value equal to the knot of
// first's predecessor shares that cell, and last's successor keeps its own.
// The nodes' old cells are freed once.
static void reset_cells(NK_NODE* first, NK_NODE* last, const std::vector<double>& vals)
{
    NK_KNOT* keep_l = first->prev ? first->prev->t : nullptr;
    NK_KNOT* keep_r = last->next ? last->next->t : nullptr;
    NK_KNOT* prev_old = nullptr;
    for (NK_NODE* p = first;; p = p->next) {
        NK_KNOT* old = p->t;
        if (old && old != prev_old && old != keep_l && old != keep_r) {
            prev_old = old;
            nk_mem_free((void**)&old, sizeof(NK_KNOT));
        } else if (old) {
            prev_old = old;
        }
        p->t = nullptr;
        if (p == last)
            break;
    }
    size_t i = 0;
    for (NK_NODE* p = first;; p = p->next, ++i) {
        NK_NODE* q = p->prev;
        if (q && q->t && *q->t == vals[i])
            p->t = q->t;
        else
            p->t = new_cell(vals[i]);
        if (p == last)
            break;
    }
}

int nk_bs_kn_ins_per(double t, int mult, NK_SPLINE* bs, double tol)
{
    if (!bs || !bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t)
        return 0;
    const int m = bs->m, len = point_len(bs);
    NK_NODE* a = nk_node_step(bs->node0, m - 1);
    NK_NODE* b = nk_node_step(bs->noden, -(m - 1));
    if (!a || !b || !a->t || !b->t)
        return 0;
    // Too few spans to unwrap a period to the left: the open road.
    NK_NODE* far = nk_node_step(bs->noden, -(2 * m - 2));
    if ((t > *a->t && t < *b->t) || !far || !far->t)
        return nk_bs_kn_ins_open(t, mult, bs, tol);

    const double P = *bs->noden->t - *bs->node0->t;
    const int n0 = bs->n;
    NK_NODE* node0 = bs->node0;
    // Unwrap to the left: the nodes before node0 take the points they
    // repeat, and m - 1 more nodes continue the knots by the period.
    NK_NODE* first = node0;
    for (int k = 1; k < m; ++k) {
        NK_NODE* dst = nk_node_step(node0, -k);
        NK_NODE* src = nk_node_step(bs->noden, -k);
        if (!dst || !src || !src->Pw)
            return 0;
        if (!dst->Pw && !(dst->Pw = copy_point(src->Pw, len)))
            return 0;
        first = dst;
    }
    bs->node0 = first;
    for (int k = 1; k < m; ++k) {
        NK_NODE* src = nk_node_step(bs->noden, -(m - 1 + k));
        NK_NODE* head = first;
        while (head->prev)
            head = head->prev;
        NK_KNOT* cell = nullptr;
        if (src && src->t) {
            const double v = *src->t - P;
            if (P < nk_tol.eps)
                cell = src->t;
            else if (head->t && *head->t == v)
                cell = head->t;
            else
                cell = new_cell(v);
        }
        nk_bld_node(head, nullptr, nullptr, cell);
    }

    int result = 0;
    for (double s = t;; s -= P) {
        const int c = nk_bs_kn_ins_open(s, mult, bs, tol);
        if (c == 0 || !(P > 0))
            break;
        if (!result)
            result = c;
    }

    // Wrap back: the old node0 again, the m - 1 nodes before it bare, every
    // node further left gone.
    bs->node0 = node0;
    bs->node = node0;
    NK_NODE* edge = node0;
    for (int k = 1; k < m; ++k) {
        edge = edge->prev;
        nk_mem_free((void**)&edge->Pw, (size_t)len * sizeof(double));
    }
    while (edge->prev) {
        NK_NODE* gone = edge->prev;
        nk_free_node(&gone, len);
    }

    // Rebuild the right tail from the start: knots a period on, points
    // repeated.
    if (m > 1) {
        std::vector<double> vals;
        NK_NODE* last = bs->noden;
        for (int k = 1; k < m; ++k) {
            NK_NODE* src = nk_node_step(node0, k);
            NK_NODE* dst = nk_node_step(bs->noden, k);
            if (!src || !dst || !src->t)
                break;
            vals.push_back(*src->t + P);
            if (src->Pw && dst->Pw)
                nk_v_copy(src->Pw, dst->Pw, len);
            last = dst;
        }
        if (last != bs->noden)
            reset_cells(bs->noden->next, last, vals);
    }
    bs->n = n0 + result;
    nk_set_bs_box(bs);
    nk_bs_find_span(t - 1e-10, bs);
    return result;
}

int nk_bs_kn_ins_tol(double t, int mult, NK_SPLINE* bs, double tol)
{
    if (!bs)
        return 0;
    const int r = nk_q_crv_form(bs, 1e-10, 1e-6) == 2 ? nk_bs_kn_ins_per(t, mult, bs, tol)
                                                      : nk_bs_kn_ins_open(t, mult, bs, tol);
    if (r != 0 && bs->node0 && bs->noden && bs->node0->t && bs->noden->t &&
        t >= *bs->node0->t && t <= *bs->noden->t) {
        NK_NODE* p = bs->noden;
        while (p != bs->node0 && p->prev && *p->t > t)
            p = p->prev;
        bs->node = p;
    }
    if (r > 0 && (bs->ctype == NK_BEZIER || bs->ctype == NK_BEZIER01))
        bs->ctype = 0;
    return r;
}

int nk_bs_kn_ins(double t, int mult, NK_SPLINE* bs)
{
    if (!bs)
        return 0;
    return nk_q_crv_form(bs, 1e-10, 1e-6) == 2 ? nk_bs_kn_ins_per(t, mult, bs, 1e-10)
                                               : nk_bs_kn_ins_open(t, mult, bs, 1e-10);
}

int nk_bs_kn_ins_blank(double t, int mult, NK_SPLINE* bs)
{
    int k = 0;
    NK_KNOT* cell = nullptr;
    const int count = insert_count(bs, &t, mult, 1e-10, &k, &cell);
    if (count == 0)
        return 0;
    const int len = point_len(bs);
    NK_NODE* at = bs->node;
    for (int i = 0; i < count; ++i) {
        double* Pw = copy_point(nullptr, len);
        NK_NODE* X = Pw ? nk_bld_node(at->next, at, Pw, cell) : nullptr;
        if (!X) {
            nk_mem_free((void**)&Pw, (size_t)len * sizeof(double));
            if (i == 0 && k == 0)
                nk_mem_free((void**)&cell, sizeof(NK_KNOT));
            bs->n += i;
            return i;
        }
        at = X;
    }
    bs->n += count;
    return count;
}

int nk_bs_kn_rem(NK_SPLINE* bs, double tol, int mode)
{
    if (!bs || !bs->node || !bs->node->t || !bs->node0 || !bs->noden || !bs->node0->t ||
        !bs->noden->t)
        return 0;
    NK_KNOT* cell = bs->node->t;
    const double u = *cell;
    if (cell == bs->node0->t || cell == bs->noden->t || !(u > *bs->node0->t) ||
        !(u < *bs->noden->t))
        return 0;
    if (mode < 0 || mode > 2)
        return 0;
    NK_NODE* F = bs->node;
    while (F->prev && F->prev->t == cell)
        F = F->prev;
    NK_NODE* after = F->next && F->next->t == cell ? F->next : F->prev;

    const int m = bs->m, dim = bs->dim, len = point_len(bs);
    // Points Q0 .. Q(m+1) of the nodes F-1 .. F+m (homogeneous), knots of
    // the nodes F-m .. F+m.
    std::vector<double> Q((size_t)(m + 2) * len);
    std::vector<double> K((size_t)(2 * m + 1));
    NK_NODE* p = F->prev;
    for (int i = 0; i < m + 2; ++i, p = p ? p->next : nullptr) {
        if (!p || !p->Pw)
            return 0;
        double* q = &Q[(size_t)i * len];
        nk_v_copy(p->Pw, q, len);
        if (bs->rat == 1)
            for (int c = 0; c < dim; ++c)
                q[c] *= q[dim];
    }
    p = nk_node_step(F, -m);
    for (int i = 0; i <= 2 * m; ++i, p = p ? p->next : nullptr) {
        if (!p || !p->t)
            return 0;
        K[(size_t)i] = *p->t;
    }
    for (int k = 0; k < m; ++k) {
        const double lo = K[(size_t)k], hi = K[(size_t)(m + k + 1)];
        const double f = (hi - lo) / (u - lo);
        double* q0 = &Q[(size_t)k * len];
        double* q1 = &Q[(size_t)(k + 1) * len];
        for (int c = 0; c < len; ++c)
            q1[c] = q0[c] + (q1[c] - q0[c]) * f;
        if (bs->rat && !(q1[dim] >= nk_tol.eps))
            return 0;
    }
    const double err = nk_v_dist_l1(&Q[(size_t)m * len], &Q[(size_t)(m + 1) * len], len);
    if (mode == 0)
        return err <= tol ? 1 : 0;
    if (mode == 1 && !(err <= tol))
        return 0;

    NK_NODE* dst = F->next;
    nk_free_node(&F, len);
    bs->n -= 1;
    for (int i = 1; i < m && dst; ++i, dst = dst->next) {
        double* q = &Q[(size_t)i * len];
        if (bs->rat == 1 && q[dim] != 0.0)
            for (int c = 0; c < dim; ++c)
                q[c] /= q[dim];
        nk_v_copy(q, dst->Pw, len);
    }
    while (after && after != bs->noden && after->next && after->next->t == after->t)
        after = after->next;
    bs->node = after;
    return 1;
}

// Nodes sharing nd's cell counted outwards from nd (nd included).
static int run_out(const NK_NODE* nd, bool back)
{
    int c = 0;
    for (const NK_NODE* p = nd; p && p->t == nd->t; p = back ? p->prev : p->next)
        ++c;
    return c;
}

// Whether one end (e is node0 or noden, inner its neighbour inside) can be
// clamped: 0, or the code; *move when its multiplicity is below m.
static int clamp_check(const NK_NODE* e, const NK_NODE* inner, bool back, int m, int code,
                       bool* move)
{
    if (!e || !inner || !e->t || !inner->t)
        return code;
    const int mult = run_out(e, back);
    if (mult > m)
        return code;
    *move = mult < m;
    if (*move && !(std::fabs(*e->t - *inner->t) > 1e-10))
        return code;
    return 0;
}

int nk_bs_clamp(NK_SPLINE* bs, int end)
{
    if (end < -1 || end > 1 || !bs || bs->m < 1)
        return 1;
    bool ext_start = false, ext_end = false;
    int rc = 0;
    if (end <= 0 && (rc = clamp_check(bs->node0, bs->node0 ? bs->node0->next : nullptr, true,
                                      bs->m, 2, &ext_start)))
        return rc;
    if (end >= 0 && (rc = clamp_check(bs->noden, bs->noden ? bs->noden->prev : nullptr, false,
                                      bs->m, 3, &ext_end)))
        return rc;
    if (ext_start && nk_bs_ext_start(bs, *bs->node0->t) == 0)
        return 2;
    if (ext_end && nk_bs_ext_end(bs, *bs->noden->t) == 0)
        return 3;
    if (bs->form == 2)
        bs->form = 1;
    return 0;
}

void nk_bs_kn_copy(const NK_SPLINE* src, NK_SPLINE* dst)
{
    if (!src || !dst || !src->node0 || !dst->node0)
        return;
    const NK_NODE* s = src->node0;
    while (s->prev)
        s = s->prev;
    NK_NODE* d = dst->node0;
    while (d->prev)
        d = d->prev;
    // One new cell per run of shared cells in src.
    for (; s && d; s = s->next, d = d->next) {
        if (!s->t) {
            d->t = nullptr;
            continue;
        }
        if (s->prev && s->prev->t == s->t && d->prev) {
            d->t = d->prev->t;
            continue;
        }
        d->t = new_cell(*s->t);
    }
}

NK_KNOT* nk_bs_kn_param_arr(NK_SPLINE* bs, NK_CPOINT* pts, int type, double* knots)
{
    if (!bs || !bs->node0 || !bs->noden || !pts || !pts->Pw)
        return nullptr;
    if (type == 2 && bs->n == 1)
        type = 0;
    // The spline owns its cells: each node's old cell is freed as the node
    // gets its new one, in one pass from the head (the old cell of a run of
    // shared cells at the run's last node, found before its successor is
    // given a new cell).
    auto drop_old = [](NK_NODE* p) {
        NK_KNOT* c = p->t;
        p->t = nullptr;
        if (c && !(p->next && p->next->t == c))
            nk_mem_free((void**)&c, sizeof(NK_KNOT));
    };
    NK_NODE* head = bs->node0;
    while (head->prev)
        head = head->prev;
    NK_KNOT* cell = new_cell(0.0);
    if (!cell) {
        for (NK_NODE* p = head; p; p = p->next)
            drop_old(p);
        return nullptr;
    }
    double* out = knots;  // the next node's entry of knots, if wanted
    for (NK_NODE* p = head; p != bs->node0; p = p->next) {
        drop_old(p);
        p->t = cell;
        if (out)
            *out++ = 0.0;
    }
    drop_old(bs->node0);
    bs->node0->t = cell;
    if (out)
        *out++ = 0.0;
    double* after0 = out;  // the entry of the node after node0
    double sum = 0.0, chord = 0.0;
    NK_CPOINT* q = pts;
    NK_NODE* p = bs->node0;
    while (p != bs->noden && p->next && q->next && q->next->Pw) {
        double d2 = 0.0;  // the squared chord, summed as nk_v_dist_sq does
        for (int c = 0; c < bs->dim; ++c) {
            const double e = q->Pw[c] - q->next->Pw[c];
            d2 += e * e;
        }
        const double d = std::max(std::sqrt(d2), 1e-6);
        chord += d;
        sum += type == 1 ? 1.0 : type == 2 ? std::sqrt(d) : d;
        p = p->next;
        q = q->next;
        drop_old(p);
        if (!(cell = new_cell(sum))) {
            for (NK_NODE* r = p->next; r; r = r->next)
                drop_old(r);
            return nullptr;
        }
        p->t = cell;
        if (out)
            *out++ = sum;
    }
    if (type == 2) {
        const double f = sum != 0.0 ? chord / sum : 1.0;
        double* o = after0;
        for (NK_NODE* r = bs->node0->next; r && r != p; r = r->next) {
            *r->t *= f;
            if (o)
                *o++ = *r->t;
        }
        *p->t = chord;
        if (out)
            out[-1] = chord;
    }
    for (NK_NODE* r = p->next; r; r = r->next) {
        drop_old(r);
        r->t = p->t;
        if (out)
            *out++ = *p->t;
    }
    return p->t;
}

NK_KNOT* nk_bs_kn_param(NK_SPLINE* bs, NK_CPOINT* pts, int type)
{
    return nk_bs_kn_param_arr(bs, pts, type, nullptr);
}

int nk_bs_kn_mult(const NK_NODE* node)
{
    if (!node || !node->t)
        return 0;
    return nk_node_run_length(node);
}

void nk_bs_kn_get(const NK_SPLINE* bs, double* knots)
{
    if (!bs || !knots || !bs->node0)
        return;
    double* out = knots - (bs->m - 1);
    for (const NK_NODE* p = nk_bs_head_node(bs); p; p = p->next)
        *out++ = p->t ? *p->t : 0.0;
}
// Two chords per span, through its middle: cheap, and exact for lines.
double nk_bs_approx_len(NK_SPLINE* bs)
{
    if (!bs || !bs->node0 || !bs->noden || bs->dim < 1)
        return 0.0;
    const int dim = bs->dim;
    std::vector<double> prev((size_t)dim), mid((size_t)dim), end((size_t)dim);
    nk_bs_end_pt(bs, 0, prev.data());
    double len = 0.0;
    for (NK_NODE* p = bs->node0; p != bs->noden && p->next; p = p->next) {
        if (!p->t || !p->next->t)
            return len;
        const double a = *p->t, b = *p->next->t;
        if (a == b)
            continue;
        if (nk_eval1_0(0.5 * (a + b), bs, mid.data()) < 0 || nk_eval1_0(b, bs, end.data()) < 0)
            return len;
        len += nk_v_dist(prev.data(), mid.data(), dim) + nk_v_dist(mid.data(), end.data(), dim);
        prev.swap(end);
    }
    return len;
}

void nk_bs_set_cpts(NK_SPLINE* bs, int k, NK_CPOINT* cp)
{
    if (!bs)
        return;
    NK_NODE* p = bs->node ? bs->node : bs->node0;
    for (int i = 0; i < k && p && cp; ++i, p = p->next, cp = cp->next)
        if (p->Pw && cp->Pw)
            std::copy(cp->Pw, cp->Pw + bs->dim, p->Pw);
}
