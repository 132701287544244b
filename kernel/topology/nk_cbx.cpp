// nk_cbx: span-box trees over a curve's spans (two children to a node,
// made on the first split), the stack of node pairs of the curve-curve
// descent, and the intersection of one pair of curve spans within eps.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/topology/nk_xcc_int.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <vector>

using namespace nk_xcc_detail;

namespace {

// The node reached by passing k spans from nd (over zero-length ones), and
// the nodes stepped over.
NK_NODE* pass_spans(NK_NODE* nd, int k, int* stepped)
{
    int c = 0;
    for (int i = 0; i < k && nd && nd->next; ++i) {
        nd = nd->next;
        ++c;
        while (nd->next && nd->next->Pw && *nd->next->t == *nd->t) {
            nd = nd->next;
            ++c;
        }
    }
    if (stepped)
        *stepped = c;
    return nd;
}

// The node of the first non-empty span of bs.
NK_NODE* first_span(NK_SPLINE* bs)
{
    NK_NODE* nd = bs->node0;
    while (nd && nd != bs->noden && nd->next && *nd->next->t == *nd->t)
        nd = nd->next;
    return nd;
}

void span_range(NK_CBX_SPAN* r, NK_SPLINE* bs, int index)
{
    r->bs = bs;
    r->node = first_span(bs);
    r->count = nk_bs_nspan(bs);
    r->index = index;
}

// A tree node with its span range and box in one block: the descent makes
// and frees a node for every split. The node is the block's first member,
// so the node's address is the block's.
struct NodeBlock {
    NK_SPANBOX node;
    NK_CBX_SPAN range;
    NK_MMBOX box;
    double mm[2][4];
};

static_assert(std::is_standard_layout_v<NodeBlock>, "a node's address is its block's");

NK_SPANBOX* new_node(int dim, NK_SPANBOX* parent)
{
    if (dim < 1 || dim > 4)
        return nullptr;
    NodeBlock* k = new (std::nothrow) NodeBlock{};
    if (!k)
        return nullptr;
    k->box.min = k->mm[0];
    k->box.max = k->mm[1];
    for (int i = 0; i < dim; ++i) {
        k->mm[0][i] = 1.0;  // empty, as a new box is
        k->mm[1][i] = -1.0;
    }
    k->node.span = &k->range;
    k->node.box = &k->box;
    k->node.parent = parent;
    return &k->node;
}

void cbx_halve(const NK_CBX_SPAN& r, NK_CBX_SPAN* a, NK_CBX_SPAN* b)
{
    const int c = r.count, h = (c + 1) / 2;
    if (r.node) {
        *a = NK_CBX_SPAN{r.bs, r.node, h, r.index};
        *b = NK_CBX_SPAN{r.bs, pass_spans(r.node, h, nullptr), c - h, r.index};
        return;
    }
    NK_SPLINE* s = r.bs;
    for (int i = 0; i < h; ++i)
        s = s->next;
    *a = NK_CBX_SPAN{r.bs, nullptr, h, r.index};
    *b = NK_CBX_SPAN{s, nullptr, c - h, r.index + h};
    if (a->count == 1)
        span_range(a, a->bs, a->index);
    if (b->count == 1)
        span_range(b, b->bs, b->index);
}

void cbx_box(const NK_CBX_SPAN& r, NK_MMBOX* box, int dim)
{
    int first = 1;
    const int nd_dim = dim < 4 ? dim : 4;
    double* lo = box->min;
    double* hi = box->max;
    // min and max kept inline: the curve-curve descent boxes every node it
    // splits
    auto add = [&](const NK_SPLINE* bs, const NK_NODE* nd, int npts) {
        const int hom = bs->rat == -1;
        for (int i = 0; i < npts && nd; ++i, nd = nd->next) {
            if (!nd->Pw)
                continue;
            double P[4] = {};
            const double w = hom ? nd->Pw[bs->dim] : 1.0;
            if (hom && w != 0.0)
                for (int k = 0; k < nd_dim; ++k)
                    P[k] = nd->Pw[k] / w;
            else
                for (int k = 0; k < nd_dim; ++k)
                    P[k] = nd->Pw[k];
            if (first) {
                for (int k = 0; k < nd_dim; ++k)
                    lo[k] = hi[k] = P[k];
                first = 0;
            } else {
                for (int k = 0; k < nd_dim; ++k) {
                    if (P[k] < lo[k])
                        lo[k] = P[k];
                    if (P[k] > hi[k])
                        hi[k] = P[k];
                }
            }
        }
    };
    if (r.node) {
        int stepped = 0;
        pass_spans(r.node, r.count, &stepped);
        add(r.bs, r.node, r.bs->m + stepped);
        return;
    }
    NK_SPLINE* s = r.bs;
    for (int i = 0; i < r.count; ++i, s = s->next)
        add(s, s->node0, s->m + s->n);
}

} // namespace

NK_SPANBOX* nk_bld_cbx(NK_CURVE* crv)
{
    if (!crv || !crv->bs0)
        return nullptr;
    if (!crv->box || crv->box->max[0] < crv->box->min[0])
        nk_set_crv_box(crv);
    NK_SPANBOX* b = new_node(crv->dim, nullptr);
    if (!b)
        return nullptr;
    NK_CBX_SPAN* r = (NK_CBX_SPAN*)b->span;
    if (crv->nbs >= 2)
        *r = NK_CBX_SPAN{crv->bs0, nullptr, crv->nbs, 1};
    else
        span_range(r, crv->bs0, 1);
    if (crv->box)
        nk_box_copy(crv->box, b->box, crv->dim);
    else
        cbx_box(*r, b->box, crv->dim);
    return b;
}

int nk_cbx_split(NK_SPANBOX* node, int* n, NK_SPANBOX** out, int dim)
{
    const NK_CBX_SPAN* r = (const NK_CBX_SPAN*)node->span;
    if (r->node && r->count <= 1) {
        *n = 1;
        out[0] = node;
        return 1;
    }
    if (!node->child0) {
        NK_SPANBOX* a = new_node(dim, node);
        NK_SPANBOX* b = new_node(dim, node);
        if (!a || !b) {
            for (NK_SPANBOX* x : {a, b})
                if (x) {
                    x->parent = nullptr;
                    nk_free_cbx(x, dim);
                }
            *n = 0;
            return -1;
        }
        cbx_halve(*r, (NK_CBX_SPAN*)a->span, (NK_CBX_SPAN*)b->span);
        cbx_box(*(NK_CBX_SPAN*)a->span, a->box, dim);
        cbx_box(*(NK_CBX_SPAN*)b->span, b->box, dim);
        node->child0 = a;
        node->child1 = b;
    }
    *n = 2;
    out[0] = node->child0;
    out[1] = node->child1;
    return 0;
}

NK_SPANBOX* nk_free_cbx(NK_SPANBOX* node, int dim)
{
    if (!node || node->parent || node->keep)
        return node;
    for (NK_SPANBOX* c : {node->child0, node->child1})
        if (c) {
            c->parent = nullptr;
            nk_free_cbx(c, dim);
        }
    delete reinterpret_cast<NodeBlock*>(node);
    return nullptr;
}

void nk_cbx_pair_push(NK_SPANBOX* a, NK_SPANBOX* b, NK_CBX_PAIR** top)
{
    NK_CBX_PAIR* e = new (std::nothrow) NK_CBX_PAIR{*top, a, b};
    if (!e)
        return;
    *top = e;
    ++a->keep;
    ++b->keep;
}

int nk_cbx_pair_pop(NK_SPANBOX** a, NK_SPANBOX** b, NK_CBX_PAIR** top)
{
    *a = *b = nullptr;
    NK_CBX_PAIR* e = *top;
    if (!e)
        return 0;
    *top = e->next;
    *a = e->a;
    *b = e->b;
    delete e;
    --(*a)->keep;
    --(*b)->keep;
    return 1;
}

// ---- one pair of spans ---------------------------------------------------------

namespace {

constexpr int MAXD = 32;

// A Bezier piece in homogeneous coordinates (x, y, z, w).
// Three-vector sum of products and difference, inline: the search calls
// them in its innermost loops.
inline double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void sub3(const double* a, const double* b, double* c)
{
    c[0] = a[0] - b[0];
    c[1] = a[1] - b[1];
    c[2] = a[2] - b[2];
}

struct HBez {
    int m = 0;
    int unit = 1;  // every weight exactly 1 (halves keep it so)
    double P[MAXD + 1][4];
};

int load(const NK_SPLINE* bez, HBez* h)
{
    if (bez->m < 1 || bez->m > MAXD || bez->dim > 3)
        return 0;
    h->m = bez->m;
    h->unit = 1;
    const NK_NODE* p = bez->node0;
    for (int i = 0; i <= bez->m; ++i, p = p->next) {
        if (!p || !p->Pw)
            return 0;
        const double w = bez->rat ? p->Pw[bez->dim] : 1.0;
#pragma GCC unroll 4
        for (int k = 0; k < 3; ++k)
            h->P[i][k] = k < bez->dim ? (bez->rat == 1 ? p->Pw[k] * w : p->Pw[k]) : 0.0;
        h->P[i][3] = w;
        if (w != 1.0)
            h->unit = 0;
    }
    return 1;
}

void halves(const HBez& a, HBez* l, HBez* r)
{
    const int m = a.m;
    double t[MAXD + 1][4]; // the rows in use only
    for (int i = 0; i <= m; ++i)
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
            t[i][k] = a.P[i][k];
    l->m = r->m = m;
    l->unit = r->unit = a.unit;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        l->P[0][k] = t[0][k];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        r->P[m][k] = t[m][k];
    for (int j = 1; j <= m; ++j) {
        for (int i = 0; i <= m - j; ++i)
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k)
                t[i][k] = 0.5 * (t[i][k] + t[i + 1][k]);
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            l->P[j][k] = t[0][k];
            r->P[m - j][k] = t[m - j][k];
        }
    }
}

// Control point i in plain coordinates (a unit weight divides nothing).
inline void point(const HBez& a, int i, double* X)
{
    if (a.unit) {
        X[0] = a.P[i][0];
        X[1] = a.P[i][1];
        X[2] = a.P[i][2];
        return;
    }
    const double w = a.P[i][3] != 0.0 ? a.P[i][3] : 1.0;
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k)
        X[k] = a.P[i][k] / w;
}

void hbox(const HBez& a, double* lo, double* hi)
{
    point(a, 0, lo);
    point(a, 0, hi);
    for (int i = 1; i <= a.m; ++i) {
        double X[3];
        point(a, i, X);
#pragma GCC unroll 4
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], X[k]);
            hi[k] = std::max(hi[k], X[k]);
        }
    }
}

struct Search {
    NK_SPLINE* A;
    NK_SPLINE* B;
    double eps;
    double a0, a1, b0, b1;  // the spans' knot intervals
    std::vector<double> s, t;
    const HBez* ha = nullptr;  // the whole spans
    const HBez* hb = nullptr;
};

// Point and first derivative at t of the span h over [t0, t1]; NK the
// coordinates run through the triangle: 4, or 3 when every weight is 1
// (such weights stay 1 and have derivative 0).
// M the degree when fixed at compile time (0: h.m), for the common cubic.
template <int M, int NK>
inline void eval_d1_rows(const HBez& h, double t0, double t1, double t, double* P, double* D)
{
    const int m = M ? M : h.m;
    const double u = (t - t0) / (t1 - t0);
    double Q[MAXD + 1][4];
#pragma GCC unroll 4
    for (int i = 0; i <= m; ++i)
#pragma GCC unroll 4
        for (int k = 0; k < NK; ++k)
            Q[i][k] = h.P[i][k];
#pragma GCC unroll 4
    for (int j = 1; j < m; ++j)
#pragma GCC unroll 4
        for (int i = 0; i <= m - j; ++i)
#pragma GCC unroll 4
            for (int k = 0; k < NK; ++k)
                Q[i][k] += u * (Q[i + 1][k] - Q[i][k]);
    double X[4], dX[4];
#pragma GCC unroll 4
    for (int k = 0; k < NK; ++k) {
        X[k] = Q[0][k] + u * (Q[1][k] - Q[0][k]);
        dX[k] = m * (Q[1][k] - Q[0][k]) / (t1 - t0);
    }
    if (NK == 3) {
        X[3] = 1.0;
        dX[3] = m * 0.0 / (t1 - t0);
    }
    const double w = X[3] != 0.0 ? X[3] : 1.0;
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) {
        P[k] = X[k] / w;
        D[k] = (dX[k] - P[k] * dX[3]) / w;
    }
}

void eval_d1(const HBez& h, double t0, double t1, double t, double* P, double* D)
{
    if (h.m == 3)
        h.unit ? eval_d1_rows<3, 3>(h, t0, t1, t, P, D) : eval_d1_rows<3, 4>(h, t0, t1, t, P, D);
    else
        h.unit ? eval_d1_rows<0, 3>(h, t0, t1, t, P, D) : eval_d1_rows<0, 4>(h, t0, t1, t, P, D);
}

// Gauss-Newton toward the closest pair of points of the two spans from
// (s, t), kept within the knot intervals: the distance.
double refine(const Search& S, double* s, double* t)
{
    for (int it = 0; it < 40; ++it) {
        double PA[3] = {}, DA[3] = {}, PB[3] = {}, DB[3] = {}, F[3];
        eval_d1(*S.ha, S.a0, S.a1, *s, PA, DA);
        eval_d1(*S.hb, S.b0, S.b1, *t, PB, DB);
        sub3(PA, PB, F);
        const double aa = dot3(DA, DA), bb = dot3(DB, DB), ab = dot3(DA, DB);
        const double g1 = dot3(F, DA), g2 = dot3(F, DB);
        const double det = aa * bb - ab * ab;
        double ds, dt;
        if (aa <= 0.0 || bb <= 0.0)
            break;
        if (det > 1e-14 * aa * bb) {
            ds = (-g1 * bb + ab * g2) / det;
            dt = (aa * g2 - ab * g1) / det;
        } else {
            ds = -g1 / aa;
            dt = 0.0;
        }
        // a parameter held at its bound leaves a one-sided problem for the
        // other
        const int out_s = *s + ds < S.a0 || *s + ds > S.a1, out_t = *t + dt < S.b0 || *t + dt > S.b1;
        if (out_s && !out_t)
            dt = g2 / bb;
        else if (out_t && !out_s)
            ds = -g1 / aa;
        const double ns = std::clamp(*s + ds, S.a0, S.a1), nt = std::clamp(*t + dt, S.b0, S.b1);
        const double step = std::fabs(ns - *s) / (S.a1 - S.a0) + std::fabs(nt - *t) / (S.b1 - S.b0);
        *s = ns;
        *t = nt;
        if (step < 1e-12)
            break;
    }
    double PA[3], PB[3], D[3];
    eval_d1(*S.ha, S.a0, S.a1, *s, PA, D);
    eval_d1(*S.hb, S.b0, S.b1, *t, PB, D);
    return nk_v_dist(PA, PB, 3);
}

// Distance from the point at s on A to the span B (its nearest point).
double dist_to(NK_SPLINE* B, const double* P)
{
    NK_BEZ_NEAR n;
    nk_bez_near_pt(P, B, &n);
    return n.found && n.d < n.de ? n.d : n.de;
}

// Whether the span h comes within eps of X, by halving it: 1 when a point
// of it lies within eps, 0 when every piece's box of control points lies
// farther (*lo2 then the least squared box distance, a lower bound of the
// squared distance), -1 when the halvings allowed do not tell. The boxes
// bound the pieces only for positive weights; other spans are undecided.
int near_within(const HBez& h, const double* X, double eps2, int depth, double* lo2)
{
    double lo[3], hi[3];
    hbox(h, lo, hi);
    double g2 = 0.0;
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) {
        const double g = std::max({lo[k] - X[k], X[k] - hi[k], 0.0});
        g2 += g * g;
    }
    if (g2 > eps2) {
        *lo2 = std::min(*lo2, g2);
        return 0;
    }
    for (const int i : {0, h.m}) {
        double P[3];
        point(h, i, P);
        if (nk_v_dist_sq(P, X, 3) <= eps2)
            return 1;
    }
    if (depth == 0)
        return -1;
    HBez l, r;
    halves(h, &l, &r);
    const int a = near_within(l, X, eps2, depth - 1, lo2);
    if (a == 1)
        return 1;
    const int b = near_within(r, X, eps2, depth - 1, lo2);
    if (b == 1)
        return 1;
    return a == 0 && b == 0 ? 0 : -1;
}

// A lower bound above eps2 of the squared distance from X to the span h
// when the halvings prove one, else 0.
double dist2_bound(const HBez& h, const double* X, double eps2)
{
    for (int i = 0; i <= h.m; ++i)
        if (!(h.P[i][3] > 0.0))
            return 0.0;
    double lo2 = HUGE_VAL;
    return near_within(h, X, eps2, 8, &lo2) == 0 ? lo2 : 0.0;
}

// Squared distance from X to the span B (whole span h) as far as telling
// it from eps2 needs: a lower bound when it is proven larger, else exact.
double dist2_beyond(NK_SPLINE* B, const HBez& h, const double* X, double eps2)
{
    const double b2 = dist2_bound(h, X, eps2);
    if (b2 > eps2)
        return b2;
    const double d = dist_to(B, X);
    return d * d;
}

// A piece of a span in the search: its Bezier form, parameter interval and
// box made with it; its chord and flatness when first asked (many pieces
// are dropped by their box alone).
struct Piece {
    HBez h;
    double s0, s1;
    double lo[3], hi[3];
    mutable double chord_;
    mutable int flat_ = -1;
};

void leaf(Search& S, const Piece& pa, const Piece& pb)
{
    const HBez& a = pa.h;
    const HBez& b = pb.h;
    const double sa = pa.s0, ea = pa.s1, sb = pb.s0, eb = pb.s1;
    // pieces that run together along their whole length: their ends bound it
    double A0[3], A1[3], B0[3], B1[3];
    point(a, 0, A0);
    point(a, a.m, A1);
    point(b, 0, B0);
    point(b, b.m, B1);
    const double *la = pa.lo, *ha = pa.hi, *lb = pb.lo, *hb = pb.hi;
    auto in_box = [&](const double* X, const double* lo, const double* hi) {
#pragma GCC unroll 4
        for (int k = 0; k < 3; ++k)
            if (X[k] < lo[k] - S.eps || X[k] > hi[k] + S.eps)
                return false;
        return true;
    };
    if (in_box(A0, lb, hb) && in_box(A1, lb, hb) && in_box(B0, la, ha) && in_box(B1, la, ha) &&
        dist_to(S.B, A0) < S.eps && dist_to(S.B, A1) < S.eps && dist_to(S.A, B0) < S.eps &&
        dist_to(S.A, B1) < S.eps) {
        return;
    }
    // start from the closest points of the two chords
    double u[3], w[3], r[3];
    sub3(A1, A0, u);
    sub3(B1, B0, w);
    sub3(A0, B0, r);
    const double uu = dot3(u, u), ww = dot3(w, w), uw = dot3(u, w);
    const double det = uu * ww - uw * uw;
    double x = 0.5, y = 0.5;
    if (det > 1e-12 * uu * ww && uu > 0 && ww > 0) {
        const double ru = dot3(r, u), rw = dot3(r, w);
        x = std::clamp((uw * rw - ww * ru) / det, 0.0, 1.0);
        y = std::clamp((uu * rw - uw * ru) / det, 0.0, 1.0);
    }
    double s = sa + x * (ea - sa), t = sb + y * (eb - sb);
    const double d = refine(S, &s, &t);
    // the closest points at an end of either span are the end hits' business
    if (!(d < S.eps) || s <= S.a0 || s >= S.a1 || t <= S.b0 || t >= S.b1)
        return;
    const double ks = 1e-9 * (S.a1 - S.a0), kt = 1e-9 * (S.b1 - S.b0);
    for (size_t i = 0; i < S.s.size(); ++i)
        if (std::fabs(S.s[i] - s) <= ks && std::fabs(S.t[i] - t) <= kt)
            return;
    S.s.push_back(s);
    S.t.push_back(t);
}

// The piece's box from its control points.
void make_piece(Piece* p)
{
    hbox(p->h, p->lo, p->hi);
    p->flat_ = -1;
}

// Chord length and flatness (inner control points within 1/100 of the
// chord of it, or the whole piece below eps), made once per piece.
void shape(const Piece& p, double eps)
{
    if (p.flat_ >= 0)
        return;
    double X[MAXD + 1][3];
    const int m = p.h.m;
    for (int i = 0; i <= m; ++i)
        point(p.h, i, X[i]);
    double D[3];
    sub3(X[m], X[0], D);
    const double l2 = dot3(D, D);
    double f2 = 0.0;
    for (int i = 1; i < m; ++i) {
        double V[3];
        sub3(X[i], X[0], V);
        const double x = l2 > 0.0 ? dot3(V, D) / l2 : 0.0;
        double d2 = 0.0;
#pragma GCC unroll 4
        for (int k = 0; k < 3; ++k) {
            const double c = V[k] - x * D[k];
            d2 += c * c;
        }
        f2 = std::max(f2, d2);
    }
    p.chord_ = std::sqrt(l2);
    const double f = std::sqrt(f2);
    p.flat_ = f <= 1e-2 * p.chord_ || p.chord_ + f < eps;
}

void split_piece(const Piece& p, Piece* l, Piece* r)
{
    halves(p.h, &l->h, &r->h);
    const double m = 0.5 * (p.s0 + p.s1);
    l->s0 = p.s0;
    l->s1 = m;
    r->s0 = m;
    r->s1 = p.s1;
    make_piece(l);
    make_piece(r);
}

void search(Search& S, const Piece& a, const Piece& b, int depth)
{
    double g2 = 0.0;
#pragma GCC unroll 4
    for (int k = 0; k < 3; ++k) {
        const double g = std::max(b.lo[k] - a.hi[k], a.lo[k] - b.hi[k]);
        if (g > 0.0)
            g2 += g * g;
    }
    if (g2 > S.eps * S.eps)
        return;
    shape(a, S.eps);
    shape(b, S.eps);
    if ((a.flat_ && b.flat_) || depth >= 40) {
        leaf(S, a, b);
        return;
    }
    Piece l, r;
    if (!a.flat_ && (b.flat_ || a.chord_ >= b.chord_)) {
        split_piece(a, &l, &r);
        search(S, l, b, depth + 1);
        search(S, r, b, depth + 1);
    } else {
        split_piece(b, &l, &r);
        search(S, a, l, depth + 1);
        search(S, a, r, depth + 1);
    }
}

NK_CURVE holder(NK_SPLINE* bs)
{
    NK_CURVE c{};
    c.rec = NK_CURVE_ID;
    c.dim = bs->dim;
    c.nbs = 1;
    c.form = 0;
    c.bs0 = c.bs = bs;
    return c;
}

int boxes_far(NK_SPLINE* A, NK_SPLINE* B, double d)
{
    for (NK_SPLINE* x : {A, B})
        if (!x->box || x->box->max[0] < x->box->min[0])
            nk_set_bs_box(x);
    if (!A->box || !B->box)
        return 0;
    const int dim = std::min(A->dim, B->dim);
    for (int k = 0; k < dim; ++k)
        if (A->box->min[k] - B->box->max[k] > d || B->box->min[k] - A->box->max[k] > d)
            return 1;
    return 0;
}

// Samples of the sides of each clear crossing beyond its own reach. Near
// a crossing at angle a the spans lie within eps of each other for about
// eps / sin(a) along either, so a sample there says "together" whatever
// follows; on a small model a candidate can fall that close (the foot of
// the other span's end, when that span leaves the crossing square), and
// the midpoint sample between the two then read a crossing as the start of
// a run along each other. Samples strictly within four times the reach on
// either side go, all but other records, and one at that distance takes
// their place where the span reaches it. Crossings under the angle
// tolerance keep their samples: the spans may run together there.
void sides_beyond_reach(const Search& S, const HBez& hb, NK_CCXD* ring, double eps2, int dim,
                        CandList& cand)
{
    if (!ring)
        return;
    std::vector<double> recs;
    nk_rec_ring_each(ring, [&](NK_CCXD* r) { recs.push_back(r->s); });
    const auto is_rec = [&](double k) {
        for (const double s : recs)
            if (std::fabs(s - k) <= KT)
                return true;
        return false;
    };
    nk_rec_ring_each(ring, [&](NK_CCXD* r) {
        double PA[3], DA[3], PB[3], DB[3], X[3];
        eval_d1(*S.ha, S.a0, S.a1, r->s, PA, DA);
        eval_d1(*S.hb, S.b0, S.b1, r->t, PB, DB);
        const double la = nk_v_len(DA, 3), lb = nk_v_len(DB, 3);
        if (!(la > 0.0) || !(lb > 0.0))
            return;
        const double sn = nk_v_len(nk_v_cross(DA, DB, X), 3) / (la * lb);
        if (!(sn > nk_tol.sin_ang))
            return;
        const double ds = 4.0 * S.eps / (sn * la);
        for (const double q : {r->s - ds, r->s + ds}) {
            if (!(q > S.a0 && q < S.a1))
                continue;
            const double lo = std::min(q, r->s) + KT, hi = std::max(q, r->s) - KT;
            const auto within = [&](const Cand& c) { return c.key > lo && c.key < hi && !is_rec(c.key); };
            cand.erase(std::remove_if(cand.begin(), cand.end(), within), cand.end());
            nk_eval_bs_pt(q, S.A, X);
            const double g2 = nk_box_pt_dist2(S.B->box, X, dim);
            cand_add(cand, q, g2 > eps2 ? g2 : dist2_beyond(S.B, hb, X, eps2));
        }
    });
}

} // namespace

int nk_x_span_span(NK_SPAN_PAIR* pair, int* err)
{
    *err = 0;
    pair->ccxd0 = nullptr;
    NK_SPLINE* A = nk_ply_dat_bez(pair->pdA);
    NK_SPLINE* B = nk_ply_dat_bez(pair->pdB);
    if (!A || !B || A->dim != B->dim) {
        *err = 1;
        return 0;
    }
    const double eps = pair->eps;
    if (boxes_far(A, B, 1.42 * eps))
        return 0;
    NK_CURVE cA = holder(A), cB = holder(B);
    NK_XCC_HEADER h{};
    h.rec = NK_XCC_HEADER_ID;
    h.eps = eps;
    h.crvA = &cA;
    h.crvB = &cB;
    if (is_line(A) || is_line(B) || is_circle(A) || is_circle(B)) {
        int e = 0;
        nk_xcc_eps2(&h, &e);
        if (e)
            *err = 1;
        pair->ccxd0 = h.ccxd0;
        return 1;
    }
    Piece pa, pb;
    if (!load(A, &pa.h) || !load(B, &pb.h)) {
        *err = 3;
        return 0;
    }
    const double eps2 = eps * eps;
    LocalOut o{&h, {}, 0, A->dim < 3 ? A->dim : 3};
    o.cand.reserve(16);  // ends, closest approaches and a sample between each
    Search S{A, B, eps, *A->node0->t, *A->noden->t, *B->node0->t, *B->noden->t, {}, {}, &pa.h, &pb.h};
    // the four end points against the other span
    // (a point farther than eps from the other span's box is only a sample
    // of the spans being apart)
    const int dim = std::min(A->dim, 3);
    // A polynomial span's end is its end control point, exactly as the
    // evaluator gives it.
    auto end_pt = [](NK_SPLINE* bs, const HBez& h, int last, double t, double* X) {
        if (bs->rat == 0)
            point(h, last ? h.m : 0, X);
        else
            nk_eval_bs_pt(t, bs, X);
    };
    for (const double t : {S.a0, S.a1}) {
        double X[3] = {};
        end_pt(A, pa.h, t == S.a1, t, X);
        // every pair near_pairs_rev adds is keyed t: a span proven farther
        // than eps adds only its distance bound, as a far box does
        const double g2 = nk_box_pt_dist2(B->box, X, dim);
        const double b2 = g2 > eps2 ? g2 : dist2_bound(pb.h, X, eps2);
        if (b2 > eps2)
            cand_add(o.cand, t, b2);
        else
            near_pairs_rev(o, X, t, B, eps2);
    }
    for (const double t : {S.b0, S.b1}) {
        double X[3] = {};
        end_pt(B, pb.h, t == S.b1, t, X);
        if (nk_box_pt_dist2(A->box, X, dim) <= eps2)
            near_pairs(o, A, X, t, eps2);
    }
    pa.s0 = S.a0;
    pa.s1 = S.a1;
    pb.s0 = S.b0;
    pb.s1 = S.b1;
    make_piece(&pa);
    make_piece(&pb);
    search(S, pa, pb, 0);
    for (size_t i = 0; i < S.s.size(); ++i) {
        double PA[3] = {}, PB[3] = {};
        nk_eval_bs_pt(S.s[i], A, PA);
        nk_eval_bs_pt(S.t[i], B, PB);
        int dup = 0;
        nk_rec_ring_each(h.ccxd0, [&](NK_CCXD* r) {
            if (std::fabs(r->s - S.s[i]) <= KT && std::fabs(r->t - S.t[i]) <= KT)
                dup = 1;
        });
        if (!dup)
            pair_add(o, S.s[i], S.t[i], PA, PB, eps2);
    }
    // a sample between consecutive records tells whether the spans part
    std::vector<double> keys;
    keys.reserve(o.cand.size());
    for (const Cand& c : o.cand)
        keys.push_back(c.key);
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const double m = 0.5 * (keys[i] + keys[i + 1]);
        double X[3] = {};
        nk_eval_bs_pt(m, A, X);
        const double g2 = nk_box_pt_dist2(B->box, X, dim);
        cand_add(o.cand, m, g2 > eps2 ? g2 : dist2_beyond(B, pb.h, X, eps2));
    }
    sides_beyond_reach(S, pb.h, h.ccxd0, eps2, dim, o.cand);
    int e = 0;
    nk_xcc_classify(&h, &e);
    cand_sides(h.ccxd0, eps2, o.cand);
    if (e)
        *err = 2;
    pair->ccxd0 = h.ccxd0;
    return 1;
}
