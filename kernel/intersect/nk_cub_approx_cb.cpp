// nk_cub_approx_cb: cubic approximation of curves given by callbacks. The
// interval is halved until every piece, a cubic Bezier from the end points,
// end directions and the middle point, passes the caller's test at its
// samples; the pieces become one cubic spline per block of coordinates.
// Also the cubic Bezier routines of blends: inner control points from two
// ends with directions, evaluation and the nearest parameter of a point.
#include "kernel/intersect/nk_isect_crv.h"

#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_brent.h"

#include <algorithm>
#include <cmath>
#include <vector>

// How far the inner control point of an end with direction T lies from the
// end, for the chord D of length L: a tangent turned away from the chord
// gets two thirds of it, one along the chord a third.
static double blend_tan_len(const double* T, const double* D, double L, int n)
{
    const double c = nk_v_dot(T, D, n);
    if (c < 0)
        return 2 * L / 3;
    const double r = c / L;
    return (2 - r * r) * L / 3;
}

int nk_blend_ctl_pts(int n, const double* P0, const double* T0, const double* P1,
                     const double* T1, double* C1, double* C2)
{
    if (n <= 0 || !P0 || !T0 || !P1 || !T1 || !C1 || !C2)
        return -1;
    std::vector<double> D(n);
    nk_v_sub(P1, P0, D.data(), n);
    const double L = nk_v_len(D.data(), n);
    if (L == 0) {
        nk_v_copy(P0, C1, n);
        nk_v_copy(P1, C2, n);
        return 1;
    }
    const double l0 = blend_tan_len(T0, D.data(), L, n);
    const double l1 = blend_tan_len(T1, D.data(), L, n);
    nk_v_add_sc(P0, l0, T0, C1, n);
    nk_v_add_sc(P1, -l1, T1, C2, n);
    return 0;
}

int nk_bez3_eval(int n, const double* P0, const double* P1, const double* P2, const double* P3,
                 double t, double* P, double* D)
{
    if (n < 1 || !P0 || !P1 || !P2 || !P3)
        return -1;
    for (int k = 0; k < n; ++k) {
        const double a0 = P0[k], a1 = P1[k], a2 = P2[k], a3 = P3[k];
        double p, d;
        // The ends and the middle are exact; elsewhere de Casteljau.
        if (t == 0) {
            p = a0;
            d = 3 * (a1 - a0);
        } else if (t == 1) {
            p = a3;
            d = 3 * (a3 - a2);
        } else if (t == 0.5) {
            p = (a0 + 3 * (a1 + a2) + a3) / 8;
            d = 0.75 * (a3 + a2 - a1 - a0);
        } else {
            const double s = 1 - t;
            const double b0 = s * a0 + t * a1, b1 = s * a1 + t * a2, b2 = s * a2 + t * a3;
            const double c0 = s * b0 + t * b1, c1 = s * b1 + t * b2;
            p = s * c0 + t * c1;
            d = 3 * (c1 - c0);
        }
        if (P)
            P[k] = p;
        if (D)
            D[k] = d;
    }
    return 0;
}

// ---- nearest parameter on a cubic ---------------------------------------------

namespace {

const double kEps = 2.220446049250313e-16;       // 2^-52
const double kSqrtEps = 1.4901161193847656e-08;  // 2^-26
const double kParTol = 1e-10;                    // the kernel's parameter tolerance

// |C(t) - Q|^2 and its derivative on the cubic.
struct Bez3Dist {
    int n;
    const double *P0, *P1, *P2, *P3, *Q;
    double* C;   // n doubles of scratch
    double* dC;  // n doubles of scratch
    void at(double t, double* f, double* df) const
    {
        nk_bez3_eval(n, P0, P1, P2, P3, t, C, dC);
        double s = 0, d = 0;
        for (int i = 0; i < n; ++i) {
            const double e = C[i] - Q[i];
            s += e * e;
            d += 2 * e * dC[i];
        }
        *f = s;
        if (df)
            *df = d;
    }
};

// Room for a point and a derivative: on the stack for small dimensions.
struct DistScratch {
    double small[2 * 16];
    std::vector<double> big;
    double* p;
    explicit DistScratch(int n)
    {
        if (n <= 16) {
            p = small;
        } else {
            big.resize(2 * (size_t)n);
            p = big.data();
        }
    }
};

// Brent's minimisation with derivatives of g on [a, b] from x, the best
// point so far: 0 converged, 1 when the iterations ran out.
int near_brent(const Bez3Dist& g, double a, double b, double x, double t_tol, int iters,
               double* t)
{
    double fx, dx;
    g.at(x, &fx, &dx);
    const NK_BRENT_MIN s = {t_tol, 1e-10, iters, true};
    return nk_brent_min(
        a, b, x, fx, dx, s,
        [&](double u, double* fu, double* du) {
            g.at(u, fu, du);
            return true;
        },
        t);
}

}  // namespace

int nk_bez3_near_brent(int n, const double* P0, const double* P1, const double* P2,
                       const double* P3, double a, double b, const double* Q, double t_tol,
                       int max_iter, double* t)
{
    if (n < 1 || !P0 || !P1 || !P2 || !P3 || !Q || !t || !(a <= b) || !(*t >= a && *t <= b))
        return -1;
    DistScratch sc(n);
    const Bez3Dist g = {n, P0, P1, P2, P3, Q, sc.p, sc.p + n};
    return near_brent(g, a, b, *t, t_tol, std::max(max_iter, 5), t);
}

int nk_bez3_near_t(int n, const double* P0, const double* P1, const double* P2, const double* P3,
                   double a, double b, const double* Q, double dist_tol, double t_tol,
                   int max_iter, double* t)
{
    if (n < 1 || !P0 || !P1 || !P2 || !P3 || !Q || !t)
        return -1;
    if (!(a >= 0 && b <= 1 && a <= b) || !(*t >= a && *t <= b))
        return -1;
    const int iters = std::max(max_iter, 5);
    const double tol2 = dist_tol >= 0 ? dist_tol * dist_tol : -1;
    DistScratch sc(n);
    const Bez3Dist g = {n, P0, P1, P2, P3, Q, sc.p, sc.p + n};
    double fa, da, fb, db;
    g.at(a, &fa, &da);
    if (fa <= tol2) {
        *t = a;
        return 1;
    }
    g.at(b, &fb, &db);
    if (fb <= tol2) {
        *t = b;
        return 1;
    }
    // A start on an end where the curve runs away from Q: that end is the
    // nearest point of the bracket (the derivative of |C - Q|^2 is
    // -2 (Q - C) . C').
    if (*t == a && da > 0) {
        *t = a;
        return 0;
    }
    if (*t == b && db < 0) {
        *t = b;
        return 0;
    }
    double lo = a, hi = b;
    bool near_lo = fa <= fb;
    double fnear = near_lo ? fa : fb;
    double x = *t;
    for (int it = 0; it < iters; ++it) {
        if (hi - lo < t_tol) {
            *t = x;
            return 0;
        }
        double f, df;
        g.at(x, &f, &df);
        if (f <= tol2) {
            *t = x;
            return 1;
        }
        if (f < fnear)
            return near_brent(g, lo, hi, x, t_tol, iters, t);
        const double dd = nk_v_len_sq(g.dC, n);
        if (dd == 0) {
            x = 0.5 * (lo + hi);
            g.at(x, &f, &df);
            if (f < fnear)
                return near_brent(g, lo, hi, x, t_tol, iters, t);
            return -2;
        }
        const double step = -0.5 * df / dd;
        if (std::fabs(step) > t_tol) {
            if (near_lo)
                hi = x;
            else
                lo = x;
            x = std::clamp(x + step, lo, hi);
        } else {
            // x is as good as the near end: it becomes the near end, and the
            // search goes on halfway toward the other one.
            const double other = near_lo ? hi : lo;
            if (near_lo)
                lo = x;
            else
                hi = x;
            fnear = f;
            if (std::fabs(other - x) <= std::fabs(step)) {
                *t = other;
                return 0;
            }
            x = 0.5 * (x + other);
        }
    }
    *t = x;
    return 1;
}

// ---- middle-point fit ------------------------------------------------------------

int nk_bez3_mid_scale(int n, const double* P0, const double* C1, const double* C2,
                      const double* P3, const double* M, double t, double* s)
{
    if (n < 1 || !P0 || !C1 || !C2 || !P3 || !M || !s)
        return -1;
    const double u = 1 - t;
    const double b0 = u * u * (1 + 2 * t), b3 = t * t * (3 - 2 * t), c = 3 * t * u;
    double num = 0, den = 0;
    for (int i = 0; i < n; ++i) {
        const double V = c * (u * (C1[i] - P0[i]) + t * (C2[i] - P3[i]));
        num += (M[i] - b0 * P0[i] - b3 * P3[i]) * V;
        den += V * V;
    }
    if (den == 0)
        return -1;
    *s = num / den;
    return 0;
}

int nk_bez3_fit_mid(int n, const double* P0, const double* T0, const double* P3,
                    const double* T3, const double* M, double* C1, double* C2)
{
    if (n < 1 || !P0 || !T0 || !P3 || !T3 || !M || !C1 || !C2)
        return -2;
    nk_blend_ctl_pts(n, P0, T0, P3, T3, C1, C2);
    double t = 0.5;
    if (nk_bez3_near_t(n, P0, C1, C2, P3, 0, 1, M, -1, kSqrtEps, 8, &t) == -2)
        return -1;
    t = std::clamp(t, 0.1, 0.9);
    // Without tangent vectors to scale (a symmetric straight piece) the
    // blend stands.
    double s;
    if (nk_bez3_mid_scale(n, P0, C1, C2, P3, M, t, &s) != 0)
        return 0;
    if (s >= 0.25 && s <= 1.5 && std::fabs(1 - s) > kSqrtEps) {
        for (int i = 0; i < n; ++i) {
            C1[i] = P0[i] + s * (C1[i] - P0[i]);
            C2[i] = P3[i] + s * (C2[i] - P3[i]);
        }
    }
    return 0;
}

// ---- adaptive approximation ------------------------------------------------------

namespace {

// The output collection of the running approximation: the pieces' points
// (total doubles each) and knots, in parameter order. One approximation at
// a time: the top call empties it and releases it at its end.
struct Collection {
    std::vector<double> pts;
    std::vector<double> knots;
    int pieces = 0;
    int mode322 = 0;
    int total = 0;
};
Collection g_col;

// Scratch of one call: stack storage for the sizes callers use, heap above.
struct Scratch {
    double small[14 * 6 + 15 * 15];
    std::vector<double> big;
    double* p;
    Scratch(int count, int total)
    {
        const size_t need = 14 * (size_t)count + 15 * (size_t)total;
        if (count < 7 && total < 16) {
            p = small;
        } else {
            big.resize(need);
            p = big.data();
        }
    }
};

// Grows the collection by 32 pieces whenever the next piece would not fit.
void reserve_piece(int total)
{
    const size_t need = (size_t)(2 * g_col.pieces + 6) * (size_t)total;
    if (g_col.pts.capacity() < need) {
        g_col.pts.reserve(need + 32 * 3 * (size_t)total);
        g_col.knots.reserve(g_col.knots.size() + 32 * 3);
    }
}

void store_piece(const double* t0, const double* X0, const double* C1, const double* C2,
                 const double* t1, const double* X1)
{
    const int total = g_col.total;
    reserve_piece(total);
    std::vector<double>& P = g_col.pts;
    std::vector<double>& K = g_col.knots;
    if (g_col.pieces == 0) {
        P.insert(P.end(), X0, X0 + total);
        K.push_back(t0[0]);
        K.push_back(t1[0]);
    } else if (g_col.mode322) {
        K.insert(K.end(), 3, t1[0]);
    } else {
        // The previous end point gives way to the new inner points: the
        // knot step grows with the root of the ratio of the legs at the
        // junction.
        const size_t n = P.size();
        const double* Pend = &P[n - (size_t)total];
        const double* C2prev = &P[n - 2 * (size_t)total];
        const double a = nk_v_dist(C1, Pend, total), b = nk_v_dist(Pend, C2prev, total);
        const double ratio = b == 0 ? 1 : std::sqrt(a / b);
        const double kn = K.back(), kp = K[K.size() - 2];
        K.push_back(kn);
        K.push_back(kn + (kn - kp) * ratio);
        P.resize(n - (size_t)total);
    }
    P.insert(P.end(), C1, C1 + total);
    P.insert(P.end(), C2, C2 + total);
    P.insert(P.end(), X1, X1 + total);
    g_col.pieces++;
}

// Knot cells of a cubic with knot values k0, k1, k1, ..., k_(p-1), k_p:
// the ends clamped (three nodes on one cell), the interior knots double.
bool set_double_knots(NK_SPLINE* bs, const double* kv, int p)
{
    NK_NODE* nd = nk_bs_head_node(bs);
    for (int j = 0; j <= p; ++j) {
        NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
        if (!cell)
            return false;
        *cell = kv[j];
        const int mult = j == 0 || j == p ? 3 : 2;
        for (int c = 0; c < mult; ++c) {
            if (!nd)
                return false;
            nd->t = cell;
            nd = nd->next;
        }
    }
    return true;
}

// The block's spline: dimension dim, control points the block's
// coordinates (from offset off) of the first 2p + 2 stored points.
NK_SPLINE* block_spline(const double* kv, int p, int off, int dim, int cdim)
{
    NK_SPLINE* bs = nk_bld_bs(dim, nullptr, nullptr, 0, 3, 2 * p - 1, 0, 0);
    if (!bs)
        return nullptr;
    if (!set_double_knots(bs, kv, p)) {
        nk_bs_free(&bs);
        return nullptr;
    }
    const size_t total = (size_t)g_col.total;
    NK_NODE* nd = bs->node0;
    for (int i = 0; i < 2 * p + 2 && nd; ++i, nd = nd->next)
        nk_v_copy(&g_col.pts[(size_t)i * total + (size_t)off], nd->Pw, dim);
    bs->node = bs->node0;
    const double* A = &g_col.pts[(size_t)off];
    const double* B = &g_col.pts[(size_t)(2 * p + 1) * total + (size_t)off];
    bs->form = nk_v_dist(A, B, std::min(cdim, dim)) <= nk_tol.dist ? 1 : 0;
    nk_set_bs_box(bs);
    return bs;
}

// Normal mode: double interior knots from the stored steps, mapped onto the
// top call's parameter range.
std::vector<double> knots_normal(double tlo, double thi)
{
    const int p = g_col.pieces;
    std::vector<double> kv((size_t)p + 1);
    const std::vector<double>& K = g_col.knots;
    kv[0] = K[0];
    for (int j = 1; j <= p; ++j)
        kv[(size_t)j] = K[(size_t)(2 * j - 1)];
    const double stored = kv[(size_t)p] - kv[0], top = thi - tlo;
    if (stored > kParTol && top > kParTol && stored != top) {
        for (int j = 1; j <= p; ++j)
            kv[(size_t)j] = kv[0] + (kv[(size_t)j] - kv[0]) * (top / stored);
        kv[(size_t)p] = kv[0] + top;
    }
    return kv;
}

}  // namespace

void nk_cub_knots_chord(double* pts, int total, int off, int dim, int p, double* kv, double L)
{
    // Point i of the block: pts[i * total + off ...]; piece j (from 0)
    // runs from point 3j until the junctions before it are dropped.
    for (int j = 1; j < p; ++j) {
        // The junction P sits at slot 2j + 1 once j - 1 earlier junctions
        // are gone; C2 before it, C1 after it.
        const size_t jp = (size_t)(2 * j + 1);
        double* P = &pts[jp * (size_t)total + (size_t)off];
        const double* C2 = &pts[(jp - 1) * (size_t)total + (size_t)off];
        const double* C1 = &pts[(jp + 1) * (size_t)total + (size_t)off];
        const double b = nk_v_dist(P, C2, dim);
        const double ratio = b == 0 ? 0 : nk_v_dist(C1, P, dim) / b;
        kv[j + 1] = kv[j] + ratio * (kv[j] - kv[j - 1]);
        // Drop P: the points after it move back one slot.
        const size_t last = (size_t)(3 * p) - (size_t)(j - 1);
        for (size_t i = jp; i < last; ++i)
            nk_v_copy(&pts[(i + 1) * (size_t)total + (size_t)off],
                      &pts[i * (size_t)total + (size_t)off], dim);
    }
    const double end = kv[p] - kv[0];
    if (end > 0 && L > 0)
        for (int j = 1; j <= p; ++j)
            kv[j] = kv[0] + (kv[j] - kv[0]) * (L / end);
    kv[p] = kv[0] + L;
}

namespace {

// The splines of every block from the collection. Normal mode: the knots
// of knots_normal for all. 3-2-2 mode: every block on the common 3-D
// polygon length [0, L], each block's junction knots from its own legs.
int build_out(const int* sizes, int count, double tlo, double thi, NK_SPLINE** out)
{
    const int p = g_col.pieces;
    const int total = g_col.total;
    std::vector<double> kv;
    double L = 0;
    if (g_col.mode322) {
        const double* P = g_col.pts.data();
        auto leg = [&](int i) {
            return nk_v_dist(&P[(size_t)i * (size_t)total], &P[(size_t)(i + 1) * (size_t)total], 3);
        };
        for (int i = 0; i < 3 * p; ++i)
            L += leg(i);
        kv.assign((size_t)p + 1, 0.0);
        kv[1] = leg(0) + leg(1) + leg(2);
    } else {
        kv = knots_normal(tlo, thi);
    }
    for (int k = 0, off = 0; k < count; off += sizes[k], ++k) {
        if (g_col.mode322)
            nk_cub_knots_chord(g_col.pts.data(), total, off, sizes[k], p, kv.data(), L);
        const int cdim = g_col.mode322 ? (k == 0 ? 3 : 2) : sizes[k];
        out[k] = block_spline(kv.data(), p, off, sizes[k], cdim);
        if (!out[k]) {
            for (int j = 0; j < k; ++j)
                nk_bs_free(&out[j]);
            return -1;
        }
    }
    return 0;
}

}  // namespace

int nk_cub_approx_inner(int count, const int* sizes, int mode322, const double* lo_bound,
                        const double* hi_bound, const double* tlo, const double* Xlo,
                        const double* Dlo, const double* Xmid, const double* thi,
                        const double* Xhi, const double* Dhi, double* C1, double* C2)
{
    int total = 0;
    for (int k = 0; k < count; ++k)
        total += sizes[k];
    int ok = 1;
    // All blocks share one middle parameter, except in the 3-2-2 mode. The
    // blend takes unit directions: blocks given unit directions each make
    // a longer one together, which is scaled back.
    const int nfit = mode322 ? count : 1;
    std::vector<double> unit;
    if (!mode322 && count > 1) {
        unit.assign(Dlo, Dlo + total);
        unit.insert(unit.end(), Dhi, Dhi + total);
        nk_v_unit(unit.data(), total);
        nk_v_unit(unit.data() + total, total);
        Dlo = unit.data();
        Dhi = unit.data() + total;
    }
    for (int k = 0, off = 0; k < nfit; ++k) {
        const int n = mode322 ? sizes[k] : total;
        if (nk_bez3_fit_mid(n, Xlo + off, Dlo + off, Xhi + off, Dhi + off, Xmid + off, C1 + off,
                            C2 + off) != 0) {
            for (int i = off; i < off + n; ++i) {
                C1[i] = (2 * Xlo[i] + Xhi[i]) / 3;
                C2[i] = (Xlo[i] + 2 * Xhi[i]) / 3;
            }
            ok = 0;
        }
        off += n;
    }
    if (!ok)
        return -1;
    if (!lo_bound && !hi_bound)
        return 0;
    // Keep the inner points within the bounds by pulling the whole point
    // toward its end, when the pull is moderate.
    bool moved = false;
    auto pull = [&](double* C, const double* E, int i, double bound, bool lower) {
        if (lower ? !(C[i] < bound) : !(C[i] > bound))
            return;
        const double d1 = std::fabs(E[i] - bound), d2 = std::fabs(E[i] - C[i]);
        if (!((lower ? E[i] > bound : E[i] < bound) && d1 > 0 && d1 < d2 && d1 > d2 / 16))
            return;
        const double f = d1 / d2;
        for (int j = 0; j < total; ++j)
            C[j] = E[j] + f * (C[j] - E[j]);
        moved = true;
    };
    for (int i = 0; i < total; ++i) {
        if (lo_bound) {
            pull(C1, Xlo, i, lo_bound[i], true);
            pull(C2, Xhi, i, lo_bound[i], true);
        }
        if (hi_bound) {
            pull(C1, Xlo, i, hi_bound[i], false);
            pull(C2, Xhi, i, hi_bound[i], false);
        }
    }
    if (!moved)
        return 0;
    for (int k = 0, off = 0; k < count; off += sizes[k], ++k) {
        const double dt = std::max(thi[k] - tlo[k], kParTol) * kEps;
        const int n = sizes[k];
        if (nk_v_dist(Xlo + off, C1 + off, n) < dt || nk_v_dist(C1 + off, C2 + off, n) < dt ||
            nk_v_dist(C2 + off, Xhi + off, n) < dt)
            return -1;
    }
    return 0;
}

int nk_cub_approx_cb(NK_CB_ACCEPT accept, NK_CB_EVAL eval, void* data, int count,
                     const int* sizes, const double* lo_bound, const double* hi_bound,
                     const double* tlo, const double* Xlo, const double* Dlo, const double* tmid,
                     const double* Xmid, const double* Dmid, const double* thi,
                     const double* Xhi, const double* Dhi, int max_depth, int depth,
                     NK_SPLINE** out)
{
    const bool top = depth < 1;
    if (!accept || !eval || count < 1 || !sizes || !tlo || !Xlo || !Dlo || !tmid || !Xmid ||
        !Dmid || !thi || !Xhi || !Dhi || (top && !out))
        return -1;
    int total = 0;
    for (int k = 0; k < count; ++k) {
        if (sizes[k] < 1 || sizes[k] > NK_CUB_MAX_TOTAL)
            return -1;
        total += sizes[k];
    }
    if (count > NK_CUB_MAX_TOTAL || total > NK_CUB_MAX_TOTAL)
        return -1;
    if (top) {
        for (int k = 0; k < count; ++k)
            out[k] = nullptr;
        g_col = Collection();
        g_col.total = total;
        g_col.mode322 = depth == -3 && count == 3 && sizes[0] == 3 && sizes[1] == 2 &&
                        sizes[2] == 2;
        if (max_depth < 0)
            max_depth = 0;
        depth = 0;
    } else if (total != g_col.total) {
        return -1;
    }
    const int nsamp = g_col.mode322 ? 3 : 7;

    Scratch sc(count, total);
    double* w = sc.p;
    double* st[7];  // nearest parameters per sample and block
    for (int i = 0; i < 7; ++i, w += count)
        st[i] = w;
    double *C1 = w, *C2 = w + total, *Y = w + 2 * total;
    w += 3 * total;
    // Samples 1 .. 6: their parameters (count each) and X and D.
    double* sX[7];
    double* sD[7];
    const double* sT[7];
    double* tbuf = w;
    w += 7 * count;
    for (int i = 1; i < 7; ++i) {
        sX[i] = w, sD[i] = w + total;
        w += 2 * total;
    }
    sX[0] = const_cast<double*>(Xmid), sD[0] = const_cast<double*>(Dmid), sT[0] = tmid;
    for (int i = 1; i < 7; ++i)
        sT[i] = &tbuf[(size_t)i * (size_t)count];

    int r = 0;
    if (nk_cub_approx_inner(count, sizes, g_col.mode322, lo_bound, hi_bound, tlo, Xlo, Dlo, Xmid,
                            thi, Xhi, Dhi, C1, C2) != 0) {
        r = depth >= 3 ? 9 : 8;
        if (top && max_depth == 0)
            max_depth = 1;
    }
    bool eval_failed = false;
    if (r == 0 || depth < max_depth) {
        // Pairs whose parameter midpoints give samples 1 .. 6 (-1 lo, 7 hi).
        static const int pa[7] = {0, -1, 0, 1, 0, -1, 2}, pb[7] = {0, 0, 7, 0, 2, 1, 7};
        for (int i = 0; i < nsamp; ++i) {
            if (i >= 3 && r != 0)
                break;
            if (i > 0) {
                auto pick = [&](int j, const double** t, const double** X, const double** D) {
                    if (j < 0)
                        *t = tlo, *X = Xlo, *D = Dlo;
                    else if (j == 7)
                        *t = thi, *X = Xhi, *D = Dhi;
                    else
                        *t = sT[j], *X = sX[j], *D = sD[j];
                };
                const double *ta, *Xa, *Da, *tb, *Xb, *Db;
                pick(pa[i], &ta, &Xa, &Da);
                pick(pb[i], &tb, &Xb, &Db);
                double* t = &tbuf[(size_t)i * (size_t)count];
                for (int k = 0; k < count; ++k)
                    t[k] = 0.5 * (ta[k] + tb[k]);
                if (eval(depth, max_depth, data, count, sizes, ta, Xa, Da, tb, Xb, Db, t, sX[i],
                         sD[i]) < 0) {
                    r = 10;
                    eval_failed = true;
                    break;
                }
            }
            if (r != 0)
                continue;
            // Bracket of each sample on the block's cubic, from the
            // parameters found for the samples it lies between.
            for (int k = 0, off = 0; k < count; off += sizes[k], ++k) {
                double a = 0, b = 1;
                switch (i) {
                case 1: b = st[0][k]; break;
                case 2: a = st[0][k]; break;
                case 3: a = st[1][k], b = st[0][k]; break;
                case 4: a = st[0][k], b = st[2][k]; break;
                case 5: b = st[1][k]; break;
                case 6: a = st[2][k]; break;
                default: break;
                }
                const int n = sizes[k];
                double s = 0.5 * (a + b);
                if (nk_bez3_near_t(n, Xlo + off, C1 + off, C2 + off, Xhi + off, a, b,
                                   sX[i] + off, -1, kSqrtEps, 8, &s) < 0)
                    s = 0.5 * (a + b);
                st[i][k] = s;
                nk_bez3_eval(n, Xlo + off, C1 + off, C2 + off, Xhi + off, s, Y + off, nullptr);
            }
            if (accept(depth, max_depth, data, count, sizes, sX[i], Y) != 0)
                r = i + 1;
        }
    }
    if (r >= 1 && r <= 8 && depth < max_depth && !eval_failed) {
        const int a = nk_cub_approx_cb(accept, eval, data, count, sizes, lo_bound, hi_bound, tlo,
                                       Xlo, Dlo, sT[1], sX[1], sD[1], tmid, Xmid, Dmid, max_depth,
                                       depth + 1, nullptr);
        const int b = nk_cub_approx_cb(accept, eval, data, count, sizes, lo_bound, hi_bound,
                                       tmid, Xmid, Dmid, sT[2], sX[2], sD[2], thi, Xhi, Dhi,
                                       max_depth, depth + 1, nullptr);
        r = a != 0 || b != 0 ? 1 : 0;
    } else {
        store_piece(tlo, Xlo, C1, C2, thi, Xhi);
    }
    if (!top)
        return r;
    const int rc = g_col.pieces == 0 ? -1 : build_out(sizes, count, tlo[0], thi[0], out);
    g_col = Collection();
    return rc < 0 ? -1 : r;
}
