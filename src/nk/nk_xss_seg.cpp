// nk_xss_seg: the three curves of a trimmed edge between two consecutive
// points of a traced surface-surface intersection (the 3-D curve and the
// parameter curves on both surfaces), refined recursively: a new point lies
// where the bisecting plane of a chord meets both surfaces, and pieces are
// kept once they stay within the tolerance of the surfaces.
#include "src/nk/nkapi.h"

#include "kernel/nk.h"

#include <algorithm>
#include <cmath>

static const double kEps = 2.220446049250313e-16;       // 2^-52
static const double kSqrtEps = 1.4901161193847656e-08;  // 2^-26

// Block layout of a sample: the 3-D point, then (u, v) on A, then on B.
static const int kSizes[3] = {3, 2, 2};
enum { kOffA = 3, kOffB = 5, kTotal = 7 };

NK_SPLINE* nk_bs_line_dim(const double* P, const double* Q, int dim)
{
    if (!P || !Q || dim < 1)
        return nullptr;
    double L = nk_v_dist(P, Q, dim);
    if (!(L >= 1e-10 + 1e-6))
        L = 1.0;
    return nk_bs_line_t(0.0, L, P, Q, dim);
}

int nk_xss_pt_plane_it(NK_SURFACE* srfA, NK_SURFACE* srfB, const double* domA,
                       const double* domB, double* uvA, double* uvB, double* PA, double* PB,
                       const double* M, const double* C, double* X, double* T, double tol2)
{
    double mnA[2] = {domA[0], domA[1]}, mxA[2] = {domA[2], domA[3]};
    double mnB[2] = {domB[0], domB[1]}, mxB[2] = {domB[2], domB[3]};
    const NK_MMBOX boxA = {mnA, mxA}, boxB = {mnB, mxB};
    for (int it = 1; it <= 17; ++it) {
        uvA[0] = nk_v_clamp(uvA[0], domA[0], domA[2]);
        uvA[1] = nk_v_clamp(uvA[1], domA[1], domA[3]);
        uvB[0] = nk_v_clamp(uvB[0], domB[0], domB[2]);
        uvB[1] = nk_v_clamp(uvB[1], domB[1], domB[3]);
        double SuA[3], SvA[3], NA[3], SuB[3], SvB[3], NB[3];
        if (nk_eval2_nrm_d(uvA[0], uvA[1], srfA, 1, PA, SuA, SvA, NA) < 0 ||
            nk_eval2_nrm_d(uvB[0], uvB[1], srfB, 1, PB, SuB, SvB, NB) < 0)
            return -1;
        nk_v_cross(NB, NA, T);
        if (nk_v_len_sq(T, 3) <= kEps)
            return -1;
        nk_v_unit(T, 3);
        double W[3];
        nk_v_cross(T, NA, W);
        nk_v_unit(W, 3);
        // The line where the tangent planes meet, then its point in the
        // plane through M normal to the chord.
        const double wn = nk_v_dot(W, NB, 3);
        double X0[3];
        nk_v_add_sc(PA, nk_v_difdot(PB, PA, NB, 3) / wn, W, X0, 3);
        const double tc = nk_v_dot(T, C, 3);
        if (std::fabs(tc) <= kSqrtEps)
            return -2;
        nk_v_add_sc(X0, nk_v_difdot(M, X0, C, 3) / tc, T, X, 3);
        if (nk_v_dist_sq(X, PA, 3) <= tol2 && nk_v_dist_sq(X, PB, 3) <= tol2)
            return it;
        if (it == 17)
            break;
        double ab[2];
        if (!nk_slv_pt_2vec(X, PA, SuA, SvA, ab))
            return -3;
        nk_uv_step_wrap(uvA, ab, &boxA, srfA);
        if (!nk_slv_pt_2vec(X, PB, SuB, SvB, ab))
            return -3;
        nk_uv_step_wrap(uvB, ab, &boxB, srfB);
    }
    return 0;
}

// The point at f of the cubic blend between two parameter points with
// their unit parameter directions.
static void blend_at(const double* a, const double* da, const double* b, const double* db,
                     double f, double* out)
{
    double C1[2], C2[2];
    nk_blend_ctl_pts(2, a, da, b, db, C1, C2);
    nk_bez3_eval(2, a, C1, C2, b, f, out, nullptr);
}

int nk_xss_seg_mid(int depth, int max_depth, void* data, int count, const int* sizes,
                   const double* ta, const double* Xa, const double* Da, const double* tb,
                   const double* Xb, const double* Db, const double* t, double* X, double* D)
{
    (void)depth, (void)max_depth, (void)count, (void)sizes, (void)ta, (void)tb, (void)t;
    NK_XSS_FIT* fit = static_cast<NK_XSS_FIT*>(data);
    double M[3], C[3];
    nk_v_mid(Xa, Xb, M, 3);
    nk_v_sub(Xb, Xa, C, 3);
    if (!nk_v_unit(C, 3))
        return -1;
    static const double fs[5] = {0.5, 0.375, 0.625, 0.25, 0.75};
    int found = -1;
    double uvA[2], uvB[2], PA[3], PB[3], P[3], T[3];
    for (double f : fs) {
        double a[2], b[2], qa[3], qb[3], x[3], tt[3];
        blend_at(Xa + kOffA, Da + kOffA, Xb + kOffA, Db + kOffA, f, a);
        blend_at(Xa + kOffB, Da + kOffB, Xb + kOffB, Db + kOffB, f, b);
        const int rc = nk_xss_pt_plane_it(fit->srfA, fit->srfB, fit->domA, fit->domB, a, b, qa,
                                          qb, M, C, x, tt, fit->tol2_fine);
        // The first converging start wins; a start that ran out of steps is
        // kept in case none converges.
        if (rc > 0 || (rc == 0 && found < 0)) {
            found = rc > 0 ? 0 : 1;
            nk_v_copy(a, uvA, 2), nk_v_copy(b, uvB, 2);
            nk_v_copy(qa, PA, 3), nk_v_copy(qb, PB, 3), nk_v_copy(tt, T, 3);
        }
        if (rc > 0)
            break;
    }
    if (found < 0)
        return -1;
    nk_v_mid(PA, PB, P, 3);
    if (nk_v_dot(T, C, 3) < 0)
        nk_v_neg(T, T, 3);
    double duvA[2], duvB[2];
    if (nk_srf_uv_dir(P, T, fit->srfA, -1, uvA, duvA) < 0 ||
        nk_srf_uv_dir(P, T, fit->srfB, -1, uvB, duvB) < 0)
        return -1;
    nk_v_copy(P, X, 3), nk_v_copy(uvA, X + kOffA, 2), nk_v_copy(uvB, X + kOffB, 2);
    nk_v_copy(T, D, 3), nk_v_copy(duvA, D + kOffA, 2), nk_v_copy(duvB, D + kOffB, 2);
    return found;
}

int nk_xss_seg_check(int i, int j, void* data, int count, const int* sizes, const double* a,
                     const double* b)
{
    (void)i, (void)j, (void)count, (void)sizes;
    NK_XSS_FIT* fit = static_cast<NK_XSS_FIT*>(data);
    // The 3-D test holds at every depth: a piece kept at the depth limit
    // must not pass for one within the tolerance.
    const double d = nk_v_dist_sq(a, b, 3);
    fit->J3 = std::max(fit->J3, d);
    if (d > fit->tol2)
        return 3;
    double Sa[3], Sb[3];
    NK_SURFACE* srfs[2] = {fit->srfA, fit->srfB};
    double* J[2] = {&fit->JA, &fit->JB};
    const int off[2] = {kOffA, kOffB};
    for (int k = 0; k < 2; ++k) {
        if (nk_eval2_0(a[off[k]], a[off[k] + 1], srfs[k], Sa) < 0 ||
            nk_eval2_0(b[off[k]], b[off[k] + 1], srfs[k], Sb) < 0)
            return k + 1;
        const double e = nk_v_dist_sq(Sa, Sb, 3);
        *J[k] = std::max(*J[k], e);
        if (e > fit->tol2)
            return k + 1;
    }
    return 0;
}

// The tolerance to report for one curve from its largest squared deviation
// J (-1 when none was measured).
static double seg_tol(int result, double tol, double J)
{
    double v;
    if (result == 0)
        v = J < 0 ? tol : std::min(tol, 2 * std::sqrt(J));
    else
        v = J < 0 ? (tol + 1) * 1000 : (tol + 2 * std::sqrt(J)) * 10;
    if (v <= kEps)
        return 0.0;
    return v < 1e-6 ? 1.01 * 1e-6 : v;
}

// A straight spline of degree 2 or more becomes the line of its end control
// points on the same parameters.
static NK_SPLINE* straighten(NK_SPLINE* bs, double tol)
{
    if (!bs || bs->m < 2 || nk_bs_q_straight(bs, tol) != 1)
        return bs;
    double A[3], B[3], dom[2];
    nk_bs_end_pt(bs, 0, A);
    nk_bs_end_pt(bs, 1, B);
    if (nk_domain(bs, dom) != 0)
        return bs;
    NK_SPLINE* line = nk_bs_line_t(dom[0], dom[1], A, B, bs->dim);
    if (!line)
        return bs;
    nk_free((void**)&bs);
    return line;
}

int nk_xss_seg_fit(const double* P0, const double* T0, const double* P1, const double* T1,
                   const double* uvA0, const double* duvA0, const double* uvA1,
                   const double* duvA1, const double* uvB0, const double* duvB0,
                   const double* uvB1, const double* duvB1, NK_SURFACE* srfA, NK_SURFACE* srfB,
                   const double* domA, const double* domB, double tol, NK_CURVE** crv,
                   NK_CURVE** pcrvA, NK_CURVE** pcrvB, double* tol3, double* tolA, double* tolB)
{
    NK_CURVE** outs[3] = {crv, pcrvA, pcrvB};
    for (NK_CURVE** o : outs)
        if (o)
            *o = nullptr;
    if (!P0 || !T0 || !P1 || !T1 || !uvA0 || !duvA0 || !uvA1 || !duvA1 || !uvB0 || !duvB0 ||
        !uvB1 || !duvB1 || !srfA || !srfB || !domA || !domB || !crv || !pcrvA || !pcrvB ||
        !tol3 || !tolA || !tolB)
        return -1;
    // Non-finite end data would come back as non-finite curves.
    const double* vecs[14] = {P0, T0, P1, T1, uvA0, duvA0, uvA1, duvA1, uvB0, duvB0, uvB1, duvB1,
                              domA, domB};
    const int lens[14] = {3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4};
    for (int k = 0; k < 14; ++k)
        for (int i = 0; i < lens[k]; ++i)
            if (!std::isfinite(vecs[k][i]))
                return -1;
    // Also a negative or undefined tolerance.
    if (!(tol >= 100 * 1e-6))
        tol = 100 * 1e-6;
    NK_XSS_FIT fit = {srfA, srfB, domA, domB, tol * tol, 1e-6 * tol * tol, -1, -1, -1};

    // The samples: every block runs on the 3-D chord's length.
    double L = nk_v_dist(P0, P1, 3);
    if (!(L >= 1e-10 + 1e-6))
        L = 1.0;
    double X0[kTotal], D0[kTotal], X1[kTotal], D1[kTotal], Xm[kTotal], Dm[kTotal];
    const double* parts0[6] = {P0, uvA0, uvB0, T0, duvA0, duvB0};
    const double* parts1[6] = {P1, uvA1, uvB1, T1, duvA1, duvB1};
    const int offs[3] = {0, kOffA, kOffB};
    for (int k = 0; k < 3; ++k) {
        nk_v_copy(parts0[k], X0 + offs[k], kSizes[k]);
        nk_v_copy(parts0[k + 3], D0 + offs[k], kSizes[k]);
        nk_v_copy(parts1[k], X1 + offs[k], kSizes[k]);
        nk_v_copy(parts1[k + 3], D1 + offs[k], kSizes[k]);
    }
    const double t0[3] = {0, 0, 0}, t1[3] = {L, L, L}, tm[3] = {L / 2, L / 2, L / 2};

    int result = 2;
    NK_SPLINE* bs[3] = {};
    if (nk_xss_seg_mid(0, 7, &fit, 3, kSizes, t0, X0, D0, t1, X1, D1, tm, Xm, Dm) >= 0) {
        const int rc = nk_newton_cb(nk_xss_seg_check, nk_xss_seg_mid, &fit, 3, kSizes, t0, X0, D0,
                                    tm, Xm, Dm, t1, X1, D1, 7, -3, bs);
        if (rc >= 0)
            result = rc == 0 ? 0 : 1;
    }
    if (result == 2) {
        for (NK_SPLINE*& b : bs)
            nk_free((void**)&b);
        bs[0] = nk_bs_line_dim(P0, P1, 3);
        bs[1] = nk_bs_line_dim(uvA0, uvA1, 2);
        bs[2] = nk_bs_line_dim(uvB0, uvB1, 2);
        fit.J3 = fit.JA = fit.JB = 1e200;
    }
    *tol3 = seg_tol(result, tol, fit.J3);
    *tolA = seg_tol(result, tol, fit.JA);
    *tolB = seg_tol(result, tol, fit.JB);
    if (result == 0) {
        bs[0] = straighten(bs[0], 0.5 * std::min(tol, *tol3));
        bs[1] = straighten(bs[1], 2 * 1e-10);
        bs[2] = straighten(bs[2], 2 * 1e-10);
    }
    for (int k = 0; k < 3; ++k) {
        *outs[k] = bs[k] ? nk_bs_to_crv(bs[k]) : nullptr;
        if (bs[k] && !*outs[k])
            nk_free((void**)&bs[k]);
    }
    if (!*crv || !*pcrvA || !*pcrvB) {
        for (NK_CURVE** o : outs)
            nk_free_crv(o);
        return -1;
    }
    return result;
}
