// nk_x_cs_eps: curve-surface intersection within a tolerance. For planes,
// cylinders, cones, spheres and tori every Bezier span of the curve is
// intersected in closed form: the surface's implicit function composed with
// the span is a polynomial whose roots are the crossings, and the numerator
// of its derivative gives the closest approaches and tangencies. The
// records are completed with the crossings of the surface's knot lines and
// the span ends, given their side codes and merged into the header's ring.
// Other surfaces go to the subdivision of span-box trees.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/spline/nk_pt_on_ana.h"
#include "kernel/spline/nk_poly_roots_cf.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_v3.h"
#include "kernel/topology/nk_xcs_given.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/topology/nk_root_buf.h"
#include "src/zk_print.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace {

constexpr double KT = 1e-10;
constexpr double KDIST = 1e-6;
constexpr int MAXDEG = 32;               // largest span degree handled
constexpr int PCAP = 8 * MAXDEG + 2;     // coefficients of the largest polynomial
const double ANG = std::ldexp(1.0, -26);

// A polynomial in power form on [0, 1].
struct Poly {
    double c[PCAP];
    int d = -1;
};

// Binomial coefficients up to degree 32 (exact in doubles), computed at
// compile time.
struct BinTable {
    double t[MAXDEG + 1][MAXDEG + 1] = {};
    constexpr BinTable()
    {
        for (int i = 0; i <= MAXDEG; ++i) {
            t[i][0] = 1.0;
            for (int j = 1; j <= i; ++j)
                t[i][j] = t[i - 1][j - 1] + (j < i ? t[i - 1][j] : 0.0);
        }
    }
};
constexpr BinTable kBin;

double bin(int n, int k) { return kBin.t[n][k]; }

// f(m) with the low degrees 1 to 3 as compile-time constants, so that the
// loops over them are laid out when compiled (the same operations).
template <class F>
inline void with_degree(int m, F f)
{
    switch (m) {
    case 1:
        return f(std::integral_constant<int, 1>{});
    case 2:
        return f(std::integral_constant<int, 2>{});
    case 3:
        return f(std::integral_constant<int, 3>{});
    default:
        return f(m);
    }
}

// Power coefficients of the Bernstein coefficients b of degree m.
template <class Deg>
inline void bez_to_pow_by(const double* b, Deg m, double* a)
{
    for (int k = 0; k <= m; ++k) {
        double s = 0.0;
        for (int i = 0; i <= k; ++i)
            s += ((k - i) % 2 ? -1.0 : 1.0) * bin(k, i) * b[i];
        a[k] = bin(m, k) * s;
    }
}
void bez_to_pow(const double* b, int m, double* a)
{
    with_degree(m, [&](auto M) { bez_to_pow_by(b, M, a); });
}

// The span's homogeneous coordinate functions and weight in power form.
struct SpanPow {
    int m = 0, dim = 0;
    Poly x[3];
    Poly w;
};

int span_pow(const NK_SPLINE* bez, SpanPow* sp)
{
    const int m = bez->m;
    if (m < 1 || m > MAXDEG || !bez->node0)
        return 0;
    sp->m = m;
    sp->dim = bez->dim < 3 ? bez->dim : 3;
    double b[4][MAXDEG + 1];  // (every entry read is written below)
    const NK_NODE* p = bez->node0;
    for (int i = 0; i <= m; ++i, p = p->next) {
        if (!p || !p->Pw)
            return 0;
        const double w = bez->rat ? p->Pw[bez->dim] : 1.0;
        for (int k = 0; k < sp->dim; ++k)
            b[k][i] = bez->rat == 1 ? p->Pw[k] * w : p->Pw[k];
        b[3][i] = w;
    }
    for (int k = 0; k < sp->dim; ++k) {
        bez_to_pow(b[k], m, sp->x[k].c);
        sp->x[k].d = m;
    }
    if (bez->rat) {
        bez_to_pow(b[3], m, sp->w.c);
        sp->w.d = m;
    } else {
        sp->w.c[0] = 1.0;
        sp->w.d = 0;
    }
    return 1;
}

// out = sum_k X_k x_k - (O . X) W: the coordinate along X relative to O
// (X NULL: the k-th coordinate relative to O_k).
template <class Deg>
inline void lin_by(const SpanPow& sp, Deg m, const double* O, const double* X, int k, Poly* out)
{
    out->d = m;
    double o = 0.0;
    if (!X) {
        // (the other coordinates enter with factor 0: left out)
        for (int i = 0; i <= m; ++i)
            out->c[i] = 0.0 + sp.x[k].c[i];
        o = 0.0 + O[k];
        for (int i = 0; i <= sp.w.d; ++i)
            out->c[i] -= o * sp.w.c[i];
        return;
    }
    for (int i = 0; i <= m; ++i)
        out->c[i] = 0.0;
    for (int j = 0; j < sp.dim; ++j) {
        const double f = X[j];
        for (int i = 0; i <= m; ++i)
            out->c[i] += f * sp.x[j].c[i];
        o += f * O[j];
    }
    for (int i = 0; i <= sp.w.d; ++i)
        out->c[i] -= o * sp.w.c[i];
}

void lin(const SpanPow& sp, const double* O, const double* X, int k, Poly* out)
{
    with_degree(sp.m, [&](auto M) { lin_by(sp, M, O, X, k, out); });
}

// a b: nk_pow_mul, with the loops of two factors of one degree 1 to 3 laid
// out when compiled (the same operations in the same order).
template <class Deg>
inline void mul_by(const Poly& a, const Poly& b, Deg m, Poly* out)
{
    for (int k = 0; k <= 2 * m; ++k)
        out->c[k] = 0.0;
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= m; ++j)
            out->c[i + j] += a.c[i] * b.c[j];
    out->d = 2 * m;
}
void mul(const Poly& a, const Poly& b, Poly* out)
{
    if (a.d == b.d && a.d >= 1 && a.d <= 3)
        with_degree(a.d, [&](auto M) { mul_by(a, b, M, out); });
    else
        nk_pow_mul(a.c, a.d, b.c, b.d, out->c, &out->d);
}
void add(const Poly& a, const Poly& b, Poly* out) { nk_pow_add(a.c, a.d, b.c, b.d, out->c, &out->d); }
void sub(const Poly& a, const Poly& b, Poly* out) { nk_pow_sub(a.c, a.d, b.c, b.d, out->c, &out->d); }
void scale(double s, const Poly& a, Poly* out) { nk_pow_scale(s, a.c, a.d, out->c, &out->d); }

// out = a^2 + b^2
void sum_sq(const Poly& a, const Poly& b, Poly* out)
{
    Poly p, q;
    mul(a, a, &p);
    mul(b, b, &q);
    add(p, q, out);
}

double abs_sum(const double* c, int d)
{
    double s = 0.0;
    for (int i = 0; i <= d; ++i)
        s += std::fabs(c[i]);
    return s;
}

double span_t0(const NK_SPLINE* bez) { return *bez->node0->t; }
double span_t1(const NK_SPLINE* bez) { return *bez->noden->t; }

// Roots of the polynomial c of degree d on [0, 1] mapped to the span: the
// count, -1 when it vanishes (the span lies on the surface). unit: the
// closed form's change per unit of distance from its surface, where the
// caller counts it (a small cylinder or sphere, whose quadric shrinks with
// the square of its size, and a small torus, with the fourth power, where
// below 1; a cone at every size): the polynomial vanishes when it stays
// within KDIST of it.
int poly_roots(NK_SPLINE* bez, const double* c, int d, double* roots, double unit = 1.0)
{
    if (!(unit > 0))
        unit = 1.0;
    if (d < 0 || abs_sum(c, d) <= KDIST * unit)
        return -1;
    int n = nk_poly_roots_cf(c, d, 0.0, 1, 1.0, 1, roots);
    if (n < 0)
        return -1;
    nk_bez_roots_map(bez, c, d, 0.0, 1.0, roots, &n);
    return n;
}
int poly_roots(NK_SPLINE* bez, const Poly& p, double* roots, double unit = 1.0)
{
    return poly_roots(bez, p.c, p.d, roots, unit);
}

// F and its extremal polynomial G = F' Wk - F Wk' into the root arrays
// (unit as for poly_roots).
void solve(NK_SPLINE* bez, const Poly& F, const Poly& Wk, double* roots, int* nc, double* xroots,
           int* nx, double unit = 1.0)
{
    Poly dF, G;
    nk_pow_der(F.c, F.d, dF.c, &dF.d);
    if (Wk.d == 0 && Wk.c[0] == 1.0) {
        // A polynomial span: Wk' vanishes and G is F' (times 1, added to 0).
        G.d = dF.d;
        for (int i = 0; i <= dF.d; ++i)
            G.c[i] = 0.0 + dF.c[i] * 1.0;
    } else {
        Poly dW, a, b;
        nk_pow_der(Wk.c, Wk.d, dW.c, &dW.d);
        mul(dF, Wk, &a);
        mul(F, dW, &b);
        sub(a, b, &G);
    }
    *nc = poly_roots(bez, F, roots, unit);
    *nx = poly_roots(bez, G, xroots, unit);
}

// The roots of S - r^2 W^2 (a squared distance against a radius) and of
// its extremal polynomial.
void solve_sq(NK_SPLINE* bez, const SpanPow& sp, const Poly& S, double r, double* roots, int* nc,
              double* xroots, int* nx)
{
    // S - r^2 changes by 2 r per unit of distance from the radius, counted
    // where below 1 (a radius 0, a point or a line, keeps the unit scale).
    Poly W2, F;
    mul(sp.w, sp.w, &W2);
    if (W2.d == 0 && W2.c[0] == 1.0 && S.d >= 0) {
        // A polynomial span: F = S - r^2, the constant term alone changed.
        F.d = S.d;
        for (int i = 0; i <= S.d; ++i)
            F.c[i] = S.c[i];
        F.c[0] = S.c[0] + -1.0 * (r * r * 1.0);
    } else {
        Poly rw;
        scale(r * r, W2, &rw);
        sub(S, rw, &F);
    }
    solve(bez, F, W2, roots, nc, xroots, nx, std::fmin(2 * std::fabs(r), 1.0));
}

void frame(const double* D, double* X, double* Y)
{
    double Z[3];
    nk_v_frame(D, Z, X, Y);
}

// ---- a straight segment ------------------------------------------------------
// A non-rational span of degree 1 in three coordinates (the commonest curve
// against a quadric) builds the same polynomials as the general builders
// above on a few fixed coefficients: the same operations in the same order
// (so the same roots), without the general polynomials' work.

// The segment's coordinates in power form: x_k(s) = a_k + b_k s on [0, 1].
struct Seg {
    double a[3], b[3];
};

// The segment of a span, or false for another span.
bool seg_of(const NK_SPLINE* bez, Seg* g)
{
    if (bez->m != 1 || bez->rat || bez->dim != 3 || !bez->node0 || !bez->node0->next)
        return false;
    const double* P0 = bez->node0->Pw;
    const double* P1 = bez->node0->next->Pw;
    if (!P0 || !P1)
        return false;
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        g->a[k] = 0.0 + P0[k];
        g->b[k] = (0.0 - P0[k]) + P1[k];
    }
    return true;
}

// lin's line along X relative to O (X NULL: the k-th coordinate relative
// to O_k) into c[0..1].
void seg_lin(const Seg& g, const double* O, const double* X, int k, double* c)
{
    if (!X) {
        c[0] = (0.0 + g.a[k]) - (0.0 + O[k]);
        c[1] = 0.0 + g.b[k];
        return;
    }
    double c0 = 0.0, c1 = 0.0, o = 0.0;
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
        c0 += X[j] * g.a[j];
        c1 += X[j] * g.b[j];
        o += X[j] * O[j];
    }
    c[0] = c0 - o;
    c[1] = c1;
}

// out = p^2 for a line p (mul's order).
void seg_sq(const double* p, double* out)
{
    out[0] = 0.0 + p[0] * p[0];
    out[1] = (0.0 + p[0] * p[1]) + p[1] * p[0];
    out[2] = 0.0 + p[1] * p[1];
}

// The roots of the quadratic F and of its derivative (solve for a unit
// weight; unit as for poly_roots).
void seg_solve(NK_SPLINE* bez, const double* F, double* roots, int* nc, double* xroots, int* nx,
               double unit = 1.0)
{
    const double G[2] = {0.0 + 1.0 * F[1], 0.0 + 2.0 * F[2]};
    *nc = poly_roots(bez, F, 2, roots, unit);
    *nx = poly_roots(bez, G, 1, xroots, unit);
}

// solve_sq: the roots of S - r^2 and of its derivative.
void seg_solve_sq(NK_SPLINE* bez, const double* S, double r, double* roots, int* nc,
                  double* xroots, int* nx)
{
    const double F[3] = {S[0] + -1.0 * (r * r), S[1], S[2]};
    seg_solve(bez, F, roots, nc, xroots, nx, std::fmin(2 * std::fabs(r), 1.0));
}

void seg_pln(NK_SPLINE* bez, const Seg& g, const double* O, const double* N, double* roots,
             int* nc, double* xroots, int* nx)
{
    double h[2];
    seg_lin(g, O, N, 0, h);
    const double G[1] = {0.0 + 1.0 * h[1]};
    *nc = poly_roots(bez, h, 1, roots);
    *nx = poly_roots(bez, G, 0, xroots);
}

// x^2 + y^2 in the frame of the axis D through A.
void seg_radial_sq(const Seg& g, const double* A, const double* D, double* s, double* z = nullptr)
{
    double X[3], Y[3], x[2], y[2], xx[3], yy[3];
    frame(D, X, Y);
    seg_lin(g, A, X, 0, x);
    seg_lin(g, A, Y, 0, y);
    seg_sq(x, xx);
    seg_sq(y, yy);
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
        s[i] = xx[i] + 1.0 * yy[i];
    if (z)
        seg_lin(g, A, D, 0, z);
}

void seg_cyl(NK_SPLINE* bez, const Seg& g, const double* A, const double* D, double r,
             double* roots, int* nc, double* xroots, int* nx)
{
    double s[3];
    seg_radial_sq(g, A, D, s);
    seg_solve_sq(bez, s, r, roots, nc, xroots, nx);
}

// nk_bez_cone_roots' polynomial, for L and r whose squares are not 0 (the
// general builder drops the terms of a zero factor).
bool seg_cone(NK_SPLINE* bez, const Seg& g, const double* B, const double* D, double r, double L,
              double* roots, int* nc, double* xroots, int* nx, double unit)
{
    if (L * L == 0.0 || r * r == 0.0)
        return false;
    double s[3], z[2], q[2], q2[3], F[3];
    seg_radial_sq(g, B, D, s, z);
    q[0] = L * 1.0 + -1.0 * z[0];
    q[1] = -1.0 * z[1];
    seg_sq(q, q2);
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
        F[i] = (L * L) * s[i] + -1.0 * ((r * r) * q2[i]);
    seg_solve(bez, F, roots, nc, xroots, nx, unit);
    return true;
}

void seg_sph(NK_SPLINE* bez, const Seg& g, const double* Q, double r, double* roots, int* nc,
             double* xroots, int* nx)
{
    double S[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        double d[2], sq[3];
        seg_lin(g, Q, nullptr, k, d);
        seg_sq(d, sq);
#pragma GCC unroll 3
        for (int i = 0; i < 3; ++i)
            S[i] = k ? S[i] + 1.0 * sq[i] : sq[i];
    }
    seg_solve_sq(bez, S, r, roots, nc, xroots, nx);
}

} // namespace

int nk_bez_roots_cap(int m) { return 12 * (m < 1 ? 1 : m) + 2; }

void nk_bez_par_map(NK_SPLINE* bez, double* t, int n)
{
    const double t0 = span_t0(bez), t1 = span_t1(bez);
    for (int i = 0; i < n; ++i)
        t[i] = (1.0 - t[i]) * t0 + t[i] * t1;
}

void nk_bez_roots_map(NK_SPLINE* bez, const double* p, int d, double a, double b, double* roots,
                      int* n)
{
    int k = *n;
    if (k > 0 && roots[0] == a && !nk_poly_root_near(p, d, a)) {
        for (int i = 1; i < k; ++i)
            roots[i - 1] = roots[i];
        --k;
    }
    if (k > 0 && roots[k - 1] == b && !nk_poly_root_near(p, d, b))
        --k;
    *n = k;
    nk_bez_par_map(bez, roots, k);
}

int nk_bez_pln_roots(NK_SPLINE* bez, const double* O, const double* N, double* roots, int* nc,
                     double* xroots, int* nx)
{
    SpanPow sp;
    if (!span_pow(bez, &sp))
        return 1;
    Poly h;
    lin(sp, O, N, 0, &h);
    solve(bez, h, sp.w, roots, nc, xroots, nx);
    return 0;
}

int nk_bez_cyl_roots(NK_SPLINE* bez, const double* A, const double* D, double r, double* roots,
                     int* nc, double* xroots, int* nx)
{
    SpanPow sp;
    if (!span_pow(bez, &sp))
        return 1;
    double X[3], Y[3];
    frame(D, X, Y);
    Poly x, y, s;
    lin(sp, A, X, 0, &x);
    lin(sp, A, Y, 0, &y);
    sum_sq(x, y, &s);
    solve_sq(bez, sp, s, r, roots, nc, xroots, nx);
    return 0;
}

int nk_cne_as_cyl(double r1, double r2, double L)
{
    return !(r2 - r1 > 1e-12 * std::fmax(std::fmax(std::fabs(r2), std::fabs(L)), 1.0));
}

// The change of nk_bez_cone_roots' polynomial per unit of distance from
// the cone (base centre B, unit axis D towards the apex at L, base radius
// r) at the ends of the span, 2 L p sqrt(L^2 + r^2) at the distance p from
// the axis (the larger of the two; 1 for a span on the axis). It goes with
// the square of the cone's size: a span within the distance tolerance of
// a cone (a circle a hair inside its base circle) lies on it at every
// size, as it does at unit size.
static double cone_unit(const NK_SPLINE* bez, const double* B, const double* D, double r, double L)
{
    double p = 0;
    for (const NK_NODE* n : {bez->node0, bez->noden}) {
        if (!n || !n->Pw)
            return 1.0;
        const double w = bez->rat == -1 ? n->Pw[bez->dim] : 1.0;
        if (!(std::fabs(w) > 0))
            return 1.0;
        double V[3] = {0, 0, 0};
        for (int k = 0; k < bez->dim && k < 3; ++k)
            V[k] = n->Pw[k] / w - B[k];
        const double z = nk_v_dot(V, D, 3);
        p = std::fmax(p, std::sqrt(std::fmax(nk_v_dot(V, V, 3) - z * z, 0.0)));
    }
    const double unit = 2 * std::fabs(L) * p * std::sqrt(L * L + r * r);
    return unit > 0 && std::isfinite(unit) ? unit : 1.0;
}

int nk_bez_cone_roots(NK_SPLINE* bez, const double* B, const double* D, double r, double L,
                      double* roots, int* nc, double* xroots, int* nx)
{
    SpanPow sp;
    if (!span_pow(bez, &sp))
        return 1;
    double X[3], Y[3];
    frame(D, X, Y);
    Poly x, y, z, s, LW, q, q2, a, b, W2, F;
    lin(sp, B, X, 0, &x);
    lin(sp, B, Y, 0, &y);
    lin(sp, B, D, 0, &z);
    sum_sq(x, y, &s);
    scale(L, sp.w, &LW);
    sub(LW, z, &q);
    mul(q, q, &q2);
    scale(L * L, s, &a);
    scale(r * r, q2, &b);
    sub(a, b, &F);
    mul(sp.w, sp.w, &W2);
    solve(bez, F, W2, roots, nc, xroots, nx, cone_unit(bez, B, D, r, L));
    return 0;
}

// Sum of the squared coordinates relative to Q (homogeneous).
static void dist_sq(const SpanPow& sp, const double* Q, Poly* S)
{
    S->d = -1;
    for (int k = 0; k < sp.dim; ++k) {
        Poly dk, sq;
        lin(sp, Q, nullptr, k, &dk);
        mul(dk, dk, &sq);
        // (the sum runs coefficient by coefficient: in place)
        add(*S, sq, S);
    }
}

int nk_bez_sph_roots(NK_SPLINE* bez, const double* Q, double r, double* roots, int* nc,
                     double* xroots, int* nx)
{
    SpanPow sp;
    if (!span_pow(bez, &sp))
        return 1;
    Poly S;
    dist_sq(sp, Q, &S);
    solve_sq(bez, sp, S, r, roots, nc, xroots, nx);
    return 0;
}

int nk_bez_tor_roots(NK_SPLINE* bez, const double* Q, const double* D, double R, double r,
                     double* roots, int* nc, double* xroots, int* nx)
{
    SpanPow sp;
    if (!span_pow(bez, &sp))
        return 1;
    Poly S, h, W2, W4, S2, SW2, h2, h2W2, c4, F, t1, t2;
    dist_sq(sp, Q, &S);
    lin(sp, Q, D, 0, &h);
    mul(sp.w, sp.w, &W2);
    mul(W2, W2, &W4);
    mul(S, S, &S2);
    mul(S, W2, &SW2);
    mul(h, h, &h2);
    mul(h2, W2, &h2W2);
    scale(-2.0 * (R * R + r * r), SW2, &t1);
    add(S2, t1, &F);
    scale(4.0 * R * R, h2W2, &t2);
    add(F, t2, &t1);
    scale((R * R - r * r) * (R * R - r * r), W4, &c4);
    add(t1, c4, &F);
    // The quartic's gradient on the torus is 8 R r times the distance from
    // the axis: at least 8 R r (R - r) on a ring torus, 8 R r^2 else,
    // counted where below 1. On a circle (r = 0) the quartic is
    // (rho^2 + h^2 - R^2)^2 + 4 R^2 h^2, of the fourth power of the sizes:
    // its scale is (2 R)^4, counted where below 1 as well. A fixed scale
    // took the quartic of a small circle (radius 0.008, its coefficients
    // about 1e-8) for one that vanishes, and every crossing was lost.
    const double a = std::fabs(R), b = std::fabs(r);
    const double unit = b > 0 ? std::fmin(8 * a * b * std::fmax(a - b, b), 1.0)
                              : std::fmin(std::pow(2 * a, 4), 1.0);
    solve(bez, F, W4, roots, nc, xroots, nx, unit);
    return 0;
}

// Roots of a closed form followed by its extremal roots: -1 when the first
// vanishes.
static int joined(int bad, int nc, double* roots, int nx, const double* xroots)
{
    if (bad || nc < 0)
        return -1;
    for (int i = 0; i < nx; ++i)
        roots[nc + i] = xroots[i];
    return nc + (nx > 0 ? nx : 0);
}

int nk_bez_line_roots(NK_SPLINE* bez, const double* P, const double* D, double* roots)
{
    NkRootBuf x(bez->m);
    int nc = 0, nx = 0;
    const int bad = nk_bez_cyl_roots(bez, P, D, 0.0, roots, &nc, x.p, &nx);
    return joined(bad, nc, roots, nx, x.p);
}

int nk_bez_circ_roots(NK_SPLINE* bez, const double* C, const double* N, double R, double* roots)
{
    NkRootBuf x(bez->m);
    int nc = 0, nx = 0;
    const int bad = nk_bez_tor_roots(bez, C, N, R, 0.0, roots, &nc, x.p, &nx);
    return joined(bad, nc, roots, nx, x.p);
}

// ---- records ----------------------------------------------------------------

namespace {

// (u, v) of P on a plane, cylinder, cone or sphere patch within tol by the
// surface's closed-form inverse: 1, or 0 for another kind, a point off the
// patch or a failed description.
int closed_form_uv(NK_SURFACE* srf, int kind, const NK_SRF_ANA* a, const double* P, double tol,
                   double* u, double* v)
{
    int e = 0, on = 0;
    switch (kind) {
    case 1:
        on = nk_pt_on_pln(srf, P, u, v, tol, &e);
        break;
    case 2:
    case 3:
    case 4:
        // (the description in hand when the caller has it)
        on = a ? nk_pt_on_ana(srf, kind, a, P, u, v, tol)
           : kind == 2 ? nk_pt_on_cyl(srf, P, u, v, tol, &e)
           : kind == 3 ? nk_pt_on_cne(srf, P, u, v, tol, &e)
                       : nk_pt_on_sph(srf, P, u, v, tol, &e);
        break;
    default:
        return 0;
    }
    return on && !e;
}

// A surface's analytic kind (nk_srf_ana_kind) with its description.
struct SrfKind {
    int kind;
    const NK_SRF_ANA* a;
};

// The work on one span against one surface: the surface's analytic kind
// and description, fetched once, and the span points evaluated so far with
// their signed distances (the points of the roots and span ends serve
// again as the events of the side codes).
struct SpanWork {
    NK_SPLINE* bez;
    NK_SURFACE* srf;
    int kind;
    const NK_SRF_ANA* a = nullptr;
    double dom[4] = {};
    int dom_err;
    static constexpr int NPT = 16;
    double pt_t[NPT];
    double pt_P[NPT][3];
    double pt_D[NPT][3];
    int pt_r[NPT];
    double pt_sd[NPT];
    int pt_se[NPT];  // -1: distance not yet taken, else its error flag
    int npt = 0;
    // (known: the surface's kind and description when the caller has them)
    SpanWork(NK_SPLINE* b, NK_SURFACE* s, const SrfKind* known = nullptr)
        : bez(b), srf(s), dom_err(nk_domain(s, dom))
    {
        NK_SRF_ANA* d = nullptr;
        kind = known ? known->kind : nk_srf_ana_kind_get(s, &d);
        a = known ? known->a : d;
    }
    // The span point at t (3 coordinates, those beyond the span's
    // dimension 0): nk_eval_bs_d1's result, negative on failure.
    int point(double t, double* P) { return point_at(t, P, nullptr); }
    // The point with its first derivative D1.
    int point_d1(double t, double* P, double* D1) { return point_at(t, P, nullptr, D1); }
    // What nk_csxd_make_g is given for a record at t, with the point and
    // derivative of the slot of t when it has one.
    NK_CSXD_GIVEN given(double t)
    {
        for (int i = 0; i < npt; ++i)
            if (pt_t[i] == t && pt_r[i] >= 0)
                return NK_CSXD_GIVEN{dom, dom_err, a, pt_P[i], pt_D[i],
                                     pt_se[i] >= 0 ? &pt_sd[i] : nullptr, pt_se[i] >= 0 ? pt_se[i] : 0};
        return NK_CSXD_GIVEN{dom, dom_err, a, nullptr, nullptr, nullptr, 0};
    }
    // The same with the signed distance of the point from the surface
    // (nk_srf_ana_sdist_a) in *sd and its error flag in *err.
    int point_sdist(double t, double* P, double* sd, int* err)
    {
        int i = -1;
        const int r = point_at(t, P, &i);
        if (r < 0)
            return r;
        if (i >= 0 && pt_se[i] >= 0) {
            *sd = pt_sd[i];
            *err = pt_se[i];
            return r;
        }
        *sd = nk_srf_ana_sdist_a(P, srf, a, err);
        if (i >= 0) {
            pt_sd[i] = *sd;
            pt_se[i] = *err;
        }
        return r;
    }

private:
    const NK_NODE* span = nullptr;  // the span located by a first evaluation
    int seg = -1;                   // seg_span() of that span, -1 not yet asked
    // nk_eval_bs_d1 at t. A one-span open spline, once its span is located,
    // evaluates on it directly: what the class dispatch reaches for a t
    // inside the span.
    int eval_d1(double t, double* P, double* D1)
    {
        // (a one-span spline's current node is its span from the start)
        if (!span && one_span())
            set_span(bez->node);
        if (span && bez->node == span && *span->t <= t && t <= *span->next->t) {
            if (seg < 0)
                seg = seg_span();
            return seg ? seg_eval_d1(span, t, P, D1) : nk_eval_bs_span_d1(t, bez, P, D1);
        }
        const int r = nk_eval_bs_d1(t, bez, P, D1);
        if (r >= 0 && one_span())
            set_span(bez->node);
        return r;
    }
    void set_span(const NK_NODE* s)
    {
        span = s;
        seg = -1;
    }
    // The span (the node located) is a straight non-rational segment in
    // three coordinates, longer than the tolerance.
    bool seg_span() const
    {
        return bez->m == 1 && bez->rat == 0 && bez->dim == 3 && !bez->sub && span->Pw &&
               span->next->Pw && *span->next->t - *span->t > nk_tol.eps;
    }
    // nk_eval_bs_span_d1 on such a span written out: the de Boor step from
    // the nearer end, then the derivative row from the point (the same
    // operations in the same order).
    static int seg_eval_d1(const NK_NODE* s, double t, double* P, double* D1)
    {
        const double t0 = *s->t, t1 = *s->next->t;
        const bool rev = t - t0 > t1 - t;
        const double k0 = rev ? t1 : t0, k1 = rev ? t0 : t1;
        const double* A = rev ? s->next->Pw : s->Pw;
        const double* B = rev ? s->Pw : s->next->Pw;
        const double f = (t - k0) / (k1 - k0);
        const double den = k1 - t;
        const double g = std::fabs(den) <= nk_tol.eps ? 0.0 : 1.0 / den;
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            const double p = A[c] + f * (B[c] - A[c]);
            P[c] = p;
            D1[c] = (B[c] - p) * g;
        }
        return 0;
    }
    // An open spline of one span, not procedural, its node on that span.
    bool one_span() const
    {
        return bez->n == 1 && bez->form <= 0 && !bez->sub && bez->node && bez->node->t &&
               bez->node->next && bez->node->next->t && *bez->node->t < *bez->node->next->t;
    }
    // The point (and its derivative into D1 when given) and its slot in
    // *slot (-1 when the table is full).
    int point_at(double t, double* P, int* slot, double* D1 = nullptr)
    {
        for (int i = 0; i < npt; ++i)
            if (pt_t[i] == t) {
                nk_v3_copy(pt_P[i], P);
                if (D1)
                    nk_v3_copy(pt_D[i], D1);
                if (slot)
                    *slot = i;
                return pt_r[i];
            }
        double Q[3] = {}, D[3] = {};
        const int r = eval_d1(t, Q, D);
        if (r < 0)
            return r;
        if (npt < NPT) {
            pt_t[npt] = t;
            pt_se[npt] = -1;
            pt_r[npt] = r;
            nk_v3_copy(Q, pt_P[npt]);
            nk_v3_copy(D, pt_D[npt]);
            if (slot)
                *slot = npt;
            ++npt;
        }
        nk_v3_copy(Q, P);
        if (D1)
            nk_v3_copy(D, D1);
        return r;
    }
};

// The record of the span point at t when it lies within eps of the surface:
// 0, or 2 when the search or the record failed.
int add_pt(SpanWork& w, NK_XCS_HEADER* h, double t)
{
    NK_SPLINE* bez = w.bez;
    double C[3] = {}, sd = 0.0;
    int e = 0;
    if (w.point_sdist(t, C, &sd, &e) < 0)
        return 2;
    double u = 0.0, v = 0.0;
    // The foot point within eps: a root of a cone taken as a cylinder lies
    // up to eps off the true cone, and is kept.
    const double tol = h->eps > KDIST ? h->eps : KDIST;
    // The distance to the whole analytic surface is at most the distance to
    // its patch: a point farther than tol from it has no foot point within
    // tol (the span ends and closest approaches are mostly such points).
    if (!e && std::fabs(sd) > tol * (1 + 1e-9))
        return 0;
    e = 0;
    // Planes, cylinders, cones and spheres place the point by their
    // closed-form inverse; the foot point search is the fallback (off the
    // patch by a hair, or another kind).
    if (!closed_form_uv(h->srf, w.kind, w.a, C, tol, &u, &v) &&
        !nk_pt_srf_ep(h->srf, C, &u, &v, tol, nullptr, &e))
        return e ? 2 : 0;
    const NK_CSXD_GIVEN g = w.given(t);
    NK_CSXD* r = nk_csxd_make_g(t, u, v, bez, h->srf, &g, &e);
    if (e) {
        nk_del_csxd(&r);
        return 2;
    }
    if (r && !nk_xcs_add_g(r, h, w.dom_err ? nullptr : w.dom))
        nk_del_csxd(&r);
    return 0;
}

void set_ctype(NK_SPLINE* iso) { iso->ctype = iso->m == 1 ? 1 : NK_CIRCLE; }

// Distinct knot values of the surface in u (dir 0) or v (dir 1).
std::vector<double> knots_of(const NK_SURFACE* srf, int dir)
{
    std::vector<double> k;
    for (const NK_SNODE* s = srf->node0; s; s = dir ? s->vnext : s->unext) {
        const NK_KNOT* cell = dir ? s->v : s->u;
        if (!cell)
            break;
        if (k.empty() || *cell != k.back())
            k.push_back(*cell);
        if (cell == (dir ? srf->noden->v : srf->noden->u) || *cell >= (dir ? *srf->noden->v : *srf->noden->u))
            break;
    }
    return k;
}

NK_CURVE holder(NK_SPLINE* bs)
{
    NK_CURVE c{};
    c.dim = bs->dim;
    c.nbs = 1;
    c.bs0 = c.bs = bs;
    return c;
}

int add_roots(SpanWork& w, NK_XCS_HEADER* hdr, int nc, const double* roots, int nx,
              const double* xroots)
{
    int flag = 0;
    for (int i = 0; i < nc; ++i)
        if (add_pt(w, hdr, roots[i]))
            flag = 2;
    for (int i = 0; i < nx; ++i)
        if (add_pt(w, hdr, xroots[i]))
            flag = 2;
    return flag;
}

int bez_ends(SpanWork& w, NK_XCS_HEADER* hdr, int* err)
{
    *err = 0;
    if (add_pt(w, hdr, span_t0(w.bez)) || add_pt(w, hdr, span_t1(w.bez)))
        *err = 2;
    return *err;
}

} // namespace

int nk_xcs_add_roots(NK_SPLINE* bez, NK_XCS_HEADER* hdr, int nc, const double* roots, int nx,
                     const double* xroots)
{
    SpanWork w(bez, hdr->srf);
    return add_roots(w, hdr, nc, roots, nx, xroots);
}

int nk_xcs_bez_ends(NK_SPLINE* bez, NK_XCS_HEADER* hdr, int* err)
{
    SpanWork w(bez, hdr->srf);
    return bez_ends(w, hdr, err);
}

int nk_xcs_knot_lines(NK_SPLINE* bez, NK_XCS_HEADER* hdr, int* flag)
{
    *flag = 0;
    NK_SURFACE* srf = hdr->srf;
    NK_CURVE cb = holder(bez);
    for (int dir = 0; dir < 2 && !*flag; ++dir) {
        const std::vector<double> k = knots_of(srf, dir);
        const int pole = dir ? srf->polev : srf->poleu;
        NK_SPLINE* iso = nullptr;
        for (size_t i = 0; i < k.size(); ++i) {
            if ((i == 0 && (pole == 1 || pole == 3)) ||
                (i + 1 == k.size() && (pole == 2 || pole == 3)))
                continue;
            NK_SPLINE* next = dir ? nk_srf_iso_v(k[i], srf, iso) : nk_srf_iso_u(k[i], srf, iso);
            if (!next)
                continue;
            iso = next;
            set_ctype(iso);
            NK_CURVE ca = holder(iso);
            NK_XCC_HEADER xcc{};
            xcc.rec = NK_XCC_HEADER_ID;
            xcc.eps = hdr->eps > KDIST ? hdr->eps : KDIST;
            xcc.crvA = &ca;
            xcc.crvB = &cb;
            int e = 0;
            nk_xcc_eps2(&xcc, &e);
            if (e)
                *flag = 1;
            nk_rec_ring_each(xcc.ccxd0, [&](NK_CCXD* c) {
                const double u = dir ? c->s : k[i], v = dir ? k[i] : c->s;
                int e2 = 0;
                NK_CSXD* r = nk_csxd_make(c->t, u, v, bez, srf, &e2);
                if (e2) {
                    *flag = 2;
                    nk_del_csxd(&r);
                } else if (r && !nk_xcs_add(r, hdr)) {
                    nk_del_csxd(&r);
                }
            });
            nk_free_ccxd(&xcc.ccxd0);
            if (*flag)
                break;
        }
        if (iso)
            nk_bs_free(&iso);
    }
    return *flag;
}

namespace {

// Signed distance of the span point at t.
double sdist_at(SpanWork& w, double t, int* err)
{
    double P[3] = {}, sd = 0.0;
    if (w.point_sdist(t, P, &sd, err) < 0) {
        *err = 1;
        return 0.0;
    }
    return sd;
}

int side_of(double s, double eps) { return s < -eps ? -1 : s > eps ? 1 : 0; }

} // namespace

namespace {

int ana_sides(SpanWork& w, NK_CSXD* ring, double eps, NK_SURFACE* srf, const double* roots,
              int nc, const double* xroots, int nx)
{
    NK_SPLINE* bez = w.bez;
    if (!ring)
        return 0;
    int flag = 0;
    if (w.dom_err != 0)
        return 1;
    const double* dom = w.dom;
    const double t0 = span_t0(bez), t1 = span_t1(bez);
    NK_CSXD* first = ring;
    NK_CSXD* last = ring->prev;
    nk_rec_ring_each(ring, [&](NK_CSXD* R) {
        const double t = R->t;
        int set_from = 0, set_to = 0;
        // domain edges
        const int umin = std::fabs(R->uv[0] - dom[0]) <= KT, vmin = std::fabs(R->uv[1] - dom[1]) <= KT;
        const int umax = std::fabs(R->uv[0] - dom[2]) <= KT, vmax = std::fabs(R->uv[1] - dom[3]) <= KT;
        if ((umin || vmin || umax || vmax) && R->parallel) {
            double P[3], D1[3] = {}, Su[3] = {}, Sv[3] = {}, S[3];
            nk_eval_bs_d1(t, bez, P, D1);
            nk_eval2_1(R->uv[0], R->uv[1], srf, S, Su, Sv);
            const double l = nk_v3_len(D1);
            const double a = l > 0 ? nk_v3_dot(D1, Su) / l : 0.0, b = l > 0 ? nk_v3_dot(D1, Sv) / l : 0.0;
            auto put = [&](int to, int v) {
                if (to && !set_to) {
                    R->to = v;
                    set_to = 1;
                } else if (!to && !set_from) {
                    R->from = v;
                    set_from = 1;
                }
            };
            if (umin) {
                if (a < -ANG) put(1, 2); else if (a > ANG) put(0, 2);
            }
            if (umax) {
                if (a > ANG) put(1, 2); else if (a < -ANG) put(0, 2);
            }
            if (vmin) {
                if (b < -ANG) put(1, 2); else if (b > ANG) put(0, 2);
            }
            if (vmax) {
                if (b > ANG) put(1, 2); else if (b < -ANG) put(0, 2);
            }
        }
        double P[3], D1[3] = {};
        w.point_d1(t, P, D1);
        const double sp = nk_v3_len(D1);
        const double delta = sp > 0 ? KDIST / sp : KDIST;
        // The normal at R serves only the chord tests at the span's ends
        // and is taken on first use.
        double N[3] = {};
        int have_n = -1;
        auto normal = [&] {
            if (have_n < 0) {
                double S[3];
                have_n = nk_srf_pt_norm(R->uv[0], R->uv[1], srf, S, N) == 0;
            }
            return have_n;
        };
        auto chord_side = [&](const double* from_pt, const double* to_pt) {
            if (!normal())
                return 0;
            double m[3];
            nk_v3_sub(to_pt, from_pt, m);
            const double d = nk_v3_dot(N, m);
            return d < -ANG ? -1 : d > ANG ? 1 : 0;
        };
        auto chord_sign = [&](const double* from_pt, const double* to_pt) {
            if (!normal())
                return 0;
            double m[3];
            nk_v3_sub(to_pt, from_pt, m);
            const double d = nk_v3_dot(N, m);
            return d < 0 ? -1 : d > 0 ? 1 : 0;
        };
        // The side toward the nearest event before R (dir -1) or after it
        // (dir 1): a root, a record or the span's end.
        auto side_toward = [&](int dir) {
            const double tend = dir < 0 ? t0 : t1;
            if (dir < 0 ? t <= t0 + KT : t >= t1 - KT)
                return -2;
            // (beyond t by more than delta in the direction, nearer than tx;
            // the loops written apart per direction on local values)
            double tx = tend;
            const NK_CSXD* rx = nullptr;
            if (dir < 0) {
                const double lim = t - delta;
                for (int i = 0; i < nc; ++i)
                    if (roots[i] < lim && roots[i] > tx)
                        tx = roots[i];
                for (int i = 0; i < nx; ++i)
                    if (xroots[i] < lim && xroots[i] > tx)
                        tx = xroots[i];
                for (const NK_CSXD* q = ring; q; q = q->next) {
                    if (q->t < lim && (q->t > tx || q->t == tx)) {
                        tx = q->t;
                        rx = q;
                    }
                    if (q->next == ring)
                        break;
                }
            } else {
                const double lim = t + delta;
                for (int i = 0; i < nc; ++i)
                    if (roots[i] > lim && roots[i] < tx)
                        tx = roots[i];
                for (int i = 0; i < nx; ++i)
                    if (xroots[i] > lim && xroots[i] < tx)
                        tx = xroots[i];
                for (const NK_CSXD* q = ring; q; q = q->next) {
                    if (q->t > lim && (q->t < tx || q->t == tx)) {
                        tx = q->t;
                        rx = q;
                    }
                    if (q->next == ring)
                        break;
                }
            }
            int e = 0;
            double s = sdist_at(w, tx, &e);
            if (e) {
                flag = 1;
                return 0;
            }
            if (rx)
                s = s < 0 ? -rx->dist : rx->dist;
            int side = side_of(s, eps);
            if (std::fabs(s) <= eps && std::fabs(tx - tend) <= KT) {
                const NK_CSXD* end_rec = dir < 0 ? first : last;
                if (std::fabs(end_rec->t - tend) > KT) {
                    double Pt[3] = {};
                    w.point(tx, Pt);
                    side = dir * (dir < 0 ? chord_side(Pt, R->C) : chord_side(R->C, Pt));
                } else if (end_rec->dist > eps) {
                    side = dir * (dir < 0 ? chord_sign(first->C, R->C) : chord_sign(R->C, last->C));
                }
            }
            return side;
        };
        if (!set_from)
            R->from = side_toward(-1);
        if (!set_to)
            R->to = side_toward(1);
    });
    return flag;
}

} // namespace

int nk_xcs_ana_sides(NK_CSXD* ring, double eps, NK_SPLINE* bez, NK_SURFACE* srf,
                     const double* roots, int nc, const double* xroots, int nx)
{
    SpanWork w(bez, srf);
    return ana_sides(w, ring, eps, srf, roots, nc, xroots, nx);
}

namespace {

// Records of one kind into hdr; 0, 1 no analytic description, 2 a record
// failed, 3 the span's degree is beyond reach.
int kind_roots(SpanWork& w, int kind, NK_XCS_HEADER* hdr, double* roots, int* nc,
               double* xroots, int* nx)
{
    NK_SPLINE* bez = w.bez;
    int e = 0;
    const NK_SRF_ANA* a = w.a ? w.a : nk_srf_ana_get(hdr->srf, &e);
    if (!a)
        return 1;
    int bad = 0;
    Seg g;
    const bool seg = seg_of(bez, &g);
    switch (kind) {
    case 1:
    case 21:
        if (seg)
            seg_pln(bez, g, a->pln.O, a->pln.N, roots, nc, xroots, nx);
        else
            bad = nk_bez_pln_roots(bez, a->pln.O, a->pln.N, roots, nc, xroots, nx);
        break;
    case 2:
        if (seg)
            seg_cyl(bez, g, a->cyl.C0, a->cyl.A, a->cyl.r, roots, nc, xroots, nx);
        else
            bad = nk_bez_cyl_roots(bez, a->cyl.C0, a->cyl.A, a->cyl.r, roots, nc, xroots, nx);
        break;
    case 3: {
        const NK_SRF_CNE& c = a->cne;  // C1, r1 the smaller end; C2, r2 the larger
        if (!nk_cne_as_cyl(c.r1, c.r2, c.L)) {
            double D[3];
            nk_v_neg(c.A, D, 3);
            const double L = c.L * c.r2 / (c.r2 - c.r1);
            if (!seg || !seg_cone(bez, g, c.C2, D, c.r2, L, roots, nc, xroots, nx,
                                  cone_unit(bez, c.C2, D, c.r2, L)))
                bad = nk_bez_cone_roots(bez, c.C2, D, c.r2, L, roots, nc, xroots, nx);
        } else if (seg) {
            seg_cyl(bez, g, c.C1, c.A, c.r1, roots, nc, xroots, nx);
        } else {
            bad = nk_bez_cyl_roots(bez, c.C1, c.A, c.r1, roots, nc, xroots, nx);
        }
        break;
    }
    case 4:
        if (seg)
            seg_sph(bez, g, a->sph.C, a->sph.r, roots, nc, xroots, nx);
        else
            bad = nk_bez_sph_roots(bez, a->sph.C, a->sph.r, roots, nc, xroots, nx);
        break;
    case 5: {
        const NK_SRF_TOR& t = a->tor;
        bad = nk_bez_tor_roots(bez, t.C, t.A, t.R, t.r, roots, nc, xroots, nx);
        if (!bad)
            for (int i = 0; i < *nx; ++i)
                nk_bez_tor_newton(&xroots[i], bez, t.C, t.R, t.A, 1e-9, 6);
        break;
    }
    default:
        return 0;
    }
    if (bad)
        return 3;
    return add_roots(w, hdr, *nc > 0 ? *nc : 0, roots, *nx > 0 ? *nx : 0, xroots);
}

} // namespace

int nk_xcs_bez_pln(NK_SPLINE* bez, NK_XCS_HEADER* hdr, double* roots, int* nc, double* xroots,
                   int* nx, int* err)
{
    SpanWork w(bez, hdr->srf);
    return *err = kind_roots(w, 1, hdr, roots, nc, xroots, nx);
}
int nk_xcs_bez_cyl(NK_SPLINE* bez, NK_XCS_HEADER* hdr, double* roots, int* nc, double* xroots,
                   int* nx, int* err)
{
    SpanWork w(bez, hdr->srf);
    return *err = kind_roots(w, 2, hdr, roots, nc, xroots, nx);
}
int nk_xcs_bez_cone(NK_SPLINE* bez, NK_XCS_HEADER* hdr, double* roots, int* nc, double* xroots,
                    int* nx, int* err)
{
    SpanWork w(bez, hdr->srf);
    return *err = kind_roots(w, 3, hdr, roots, nc, xroots, nx);
}
int nk_xcs_bez_sph(NK_SPLINE* bez, NK_XCS_HEADER* hdr, double* roots, int* nc, double* xroots,
                   int* nx, int* err)
{
    SpanWork w(bez, hdr->srf);
    return *err = kind_roots(w, 4, hdr, roots, nc, xroots, nx);
}
int nk_xcs_bez_tor(NK_SPLINE* bez, NK_XCS_HEADER* hdr, double* roots, int* nc, double* xroots,
                   int* nx, int* err)
{
    SpanWork w(bez, hdr->srf);
    return *err = kind_roots(w, 5, hdr, roots, nc, xroots, nx);
}

namespace {

// Ascending order: a few roots by insertion, as the library's sort orders
// up to 16 values (a value below the first goes to the front, another
// moves down while below its neighbour: the same order whatever the
// values), more by the library's sort.
void sort_roots(double* r, int n)
{
    if (n > 16) {
        std::sort(r, r + n);
        return;
    }
    for (int i = 1; i < n; ++i) {
        const double x = r[i];
        int j = i;
        if (x < r[0]) {
            for (; j > 0; --j)
                r[j] = r[j - 1];
        } else {
            for (; x < r[j - 1]; --j)
                r[j] = r[j - 1];
        }
        r[j] = x;
    }
}

// nk_xcs_bez_ana; known as for SpanWork.
int bez_ana(NK_SPLINE* bez, NK_XCS_HEADER* xcs, int* flag, const SrfKind* known)
{
    *flag = 0;
    if (bez->m < 1 || bez->m > MAXDEG) {
        *flag = 1;
        return 1;
    }
    NK_XCS_HEADER loc{};
    loc.rec = NK_XCS_HEADER_ID;
    loc.eps = xcs->eps;
    loc.crv = xcs->crv;
    loc.srf = xcs->srf;
    NkRootBuf rb(bez->m), xb(bez->m);
    double* roots = rb.p;
    double* xroots = xb.p;
    int nc = 0, nx = 0, e = 0;
    SpanWork w(bez, xcs->srf, known);
    const int kind = w.kind;
    if (kind == 1 || kind == 21 || (kind >= 2 && kind <= 5)) {
        e = kind_roots(w, kind, &loc, roots, &nc, xroots, &nx) ? 1 : 0;
    }
    if (e)
        *flag = 1;
    int f = 0;
    // Where the span crosses a knot line it meets the surface there, so the
    // roots above already hold those crossings (a root on a knot line is
    // marked by its parameters). The knot isolines are intersected only for
    // a span lying in the surface and for tori.
    const int roots_suffice = (kind == 1 || kind == 21 || (kind >= 2 && kind <= 4)) && !e &&
                              nc >= 0 && nx >= 0;
    if (!roots_suffice && nk_xcs_knot_lines(bez, &loc, &f))
        *flag = 2;
    if (bez_ends(w, &loc, &f))
        *flag = 3;
    if (nc < 0)
        nc = 0;
    if (nx < 0)
        nx = 0;
    sort_roots(roots, nc);
    sort_roots(xroots, nx);
    if (ana_sides(w, loc.csxd0, xcs->eps, xcs->srf, roots, nc, xroots, nx))
        *flag = 4;
    // (the records went through nk_xcs_add on the way into loc)
    nk_xcs_ring_move(xcs, &loc.csxd0, w.dom_err ? nullptr : w.dom);
    nk_xcs_ovl_inner(xcs);
    nk_csx_ring_clean_g(bez, xcs->srf, &xcs->csxd0, xcs->eps, w.dom_err ? nullptr : w.dom);
    return *flag;
}

} // namespace

int nk_xcs_bez_ana(NK_SPLINE* bez, NK_XCS_HEADER* xcs, int* flag)
{
    return bez_ana(bez, xcs, flag, nullptr);
}

namespace {

int boxes_apart(const NK_MMBOX* a, const NK_MMBOX* b, double tol)
{
    for (int i = 0; i < 3; ++i)
        if (a->min[i] - b->max[i] > tol || b->min[i] - a->max[i] > tol)
            return 1;
    return 0;
}

NK_MMBOX* valid_box(NK_MMBOX* b) { return b && b->max[0] >= b->min[0] ? b : nullptr; }

// nk_xcs_bs_ana; bs_box_met: bs's box is known to meet the surface's
// within the tolerance.
int bs_ana(NK_SPLINE* bs, NK_XCS_HEADER* xcs, int* flag, bool bs_box_met,
           const SrfKind* known = nullptr)
{
    *flag = 0;
    NK_MMBOX* sbox = xcs->srf->box;
    const double tol = xcs->eps + KDIST;
    // A straight segment of one span is its own Bezier piece: its two
    // control points are the span's end points whatever the end knots.
    const bool own = bs->m == 1 && bs->n == 1 && bs->rat == 0 && valid_box(bs->box) &&
                     !nk_q_bs_prc(bs);
    for (NK_NODE* nd = bs->node0; nd && nd != bs->noden && nd->next; nd = nd->next) {
        if (!nd->t || !nd->next->t || *nd->t == *nd->next->t)
            continue;
        bs->node = nd;
        NK_SPLINE* bez = own ? bs : nk_bs_get_bez(bs, nullptr);
        if (!bez) {
            *flag = 1;
            continue;
        }
        if (!valid_box(bez->box))
            nk_set_bs_box(bez);
        // (the spline's own box passed this test before the call)
        if (!bez->box || (own && bs_box_met) || !boxes_apart(bez->box, sbox, tol)) {
            int f = 0;
            if (bez_ana(bez, xcs, &f, known))
                *flag = 1;
        }
        if (!own)
            nk_bs_bez_free(&bez);
    }
    bs->node = bs->node0;
    return *flag;
}

} // namespace

int nk_xcs_bs_ana(NK_SPLINE* bs, NK_XCS_HEADER* xcs, int* flag)
{
    return bs_ana(bs, xcs, flag, false);
}

int nk_x_cs_eps_bx(NK_XCS_HEADER* xcs, int* err, NK_SPANBOX** ctree, NK_SPANBOX** stree)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!xcs || !xcs->crv || !xcs->srf || !xcs->crv->bs0)
        return 0;
    NK_CURVE* crv = xcs->crv;
    NK_SURFACE* srf = xcs->srf;
    if (!valid_box(crv->box))
        nk_set_crv_box(crv);
    if (!valid_box(srf->box))
        nk_set_sbox(srf);
    if (!valid_box(crv->box) || !valid_box(srf->box) || crv->dim != 3)
        return 0;
    const double tol = xcs->eps + KDIST;
    if (boxes_apart(crv->box, srf->box, tol))
        return 0;
    NK_SPLINE* b0 = crv->bs0;
    if (crv->nbs == 1 && b0->m == 1 && b0->n == 1 && b0->rat == 0 && !nk_q_bs_prc(b0)) {
        // (the segment's ends are its two control points, held by the
        // span's node and the next)
        const NK_NODE* n0 = b0->node0;
        const double* P0 = n0 ? n0->Pw : nullptr;
        const double* P1 = n0 && n0->next ? n0->next->Pw : nullptr;
        if (P0 && P1 && !nk_box_seg_isect(srf->box, P0, P1, 3, tol))
            return 0;
    }
    NK_SRF_ANA* a = nullptr;
    const int kind = nk_srf_ana_kind_get(srf, &a);
    const SrfKind known{kind, a};
    const int analytic = kind == 1 || kind == 21 || (kind >= 2 && kind <= 5);
    int ran = 0;
    if (analytic) {
        NK_SPLINE* bs = b0;
        do {
            if (!valid_box(bs->box))
                nk_set_bs_box(bs);
            if (!bs->box || !boxes_apart(bs->box, srf->box, tol)) {
                int f = 0;
                if (bs_ana(bs, xcs, &f, bs->box != nullptr, &known))
                    *err = 1;
                ran = 1;
            }
            bs = bs->next;
        } while (bs && bs != b0);
    }
    // (an analytic surface that no spline's box meets has nothing for the
    // subdivision to find either)
    if (!ran && !analytic) {
        int e = 0;
        nk_xcs_trees(xcs, ctree, stree, ctree != nullptr, stree != nullptr, &e);
        if (e)
            *err = 2;
        nk_xcs_gen_sides(xcs);
    }
    nk_xcs_mark_ends(xcs);
    return 1;
}

int nk_x_cs_eps(NK_XCS_HEADER* xcs, int* err)
{
    return nk_x_cs_eps_bx(xcs, err, nullptr, nullptr);
}
