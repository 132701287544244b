// nk_te_near: Newton refinements of meeting points that involve a trimmed
// edge: the foot of a point on the edge, the closest points of two edges,
// and the closest or touching points of an edge and a surface. Callers
// bring start values from a coarse search. All share one stopping rule: a
// step is converged once the points stop moving and the step size has
// stopped shrinking fast; a parameter held on a bound with a tiny step
// ends the iteration there.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_isect_crv.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/objects/nk_te_misc.h"

#include <cmath>

namespace {

const double kPtTol2 = 1e-12;      // squared point tolerance
const double kBoundStep = 100 * 1e-10;

// The edge point and its first two derivatives at t through the edge's
// computed tolerance class: 1, or 0 with *err set.
int edge_d2(NK_TEDGE* te, double t, double (*D)[3], int* err)
{
    NK_CPOINT cp[3];
    NK_CPOINT* chain = nk_set_drv_list_ary(cp, D[0], 2, 3);
    int flag = 0, e = 0;
    nk_eval_te(t, 2, te, 0, chain, nullptr, nullptr, nullptr, nullptr, &flag, &e);
    if (e || flag) {
        *err = e ? e : flag;
        return 0;
    }
    return 1;
}

int edge_pt(NK_TEDGE* te, double t, double* P, int* err)
{
    double D[3][3];
    if (!edge_d2(te, t, D, err))
        return 0;
    nk_v_copy(D[0], P, 3);
    return 1;
}

// The domain of te's 3-D edge (own, else the twin's): 0, or -1.
int edge_domain(NK_TEDGE* te, double* dom)
{
    return nk_crv_domain(nk_te_edge(te), dom);
}

}  // namespace

int nk_te_pt_foot(const double P[3], NK_TEDGE* te, int maxit, const double dom[2], double* t,
                  double C[3], int* err)
{
    double step = 1.0, prev_step = 1.0;
    double Cprev[3] = {0, 0, 0};
    double g_prev = 0;
    int side = 0;
    for (int i = 0; i < maxit; ++i) {
        double D2[3][3];
        if (!edge_d2(te, *t, D2, err))
            return 0;
        nk_v_copy(D2[0], C, 3);
        if (i > 1 && side == 0 && nk_v_dist_sq(C, Cprev, 3) <= kPtTol2 && 4 * step >= prev_step)
            return 1;
        nk_v_copy(C, Cprev, 3);
        double D[3];
        nk_v_sub(C, P, D, 3);
        const double sp2 = nk_v_len_sq(D2[1], 3);
        const double sp = std::sqrt(sp2);
        const double g = nk_v_dot(D, D2[1], 3);
        // The cheap denominator uses the speed, not its square: on an edge
        // run faster than unit speed it overshoots and can swing for ever
        // between two values. When a step did not reduce |D . C'|, this
        // step is a true Newton step.
        double d;
        if (i > 0 && std::fabs(g) >= std::fabs(g_prev)) {
            d = nk_v_dot(D, D2[2], 3) + sp2;
            if (d < 0.5 * sp2)
                d = 0.5 * sp2;
        } else {
            d = nk_v_dot(D, D2[2], 3) + sp;
            if (d < 0.5 * sp)
                d = 0.5 * sp;
        }
        g_prev = g;
        if (d == 0)
            return 0;
        double tn = *t - g / d;
        const int s = nk_v_clamp_side(&tn, dom[0], dom[1]);
        prev_step = step;
        step = std::fabs(tn - *t);
        *t = tn;
        if (i > 1 && s != 0 && step < kBoundStep && s == side)
            return 1;
        side = s;
    }
    return 0;
}

void nk_te_te_near(NK_TEDGE* teA, NK_TEDGE* teB, double* s, double* t, double PA[3],
                   double PB[3], int* err)
{
    double domA[2], domB[2];
    if (edge_domain(teA, domA) != 0 || edge_domain(teB, domB) != 0) {
        *err = 1;
        return;
    }
    double step = 1000, prev_step = 5000;
    double Aprev[3] = {0, 0, 0}, Bprev[3] = {0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        double A[3][3], B[3][3];
        if (!edge_d2(teA, *s, A, err) || !edge_d2(teB, *t, B, err))
            return;
        if (i > 0 && nk_v_dist_sq(A[0], Aprev, 3) <= 0.25 * kPtTol2 &&
            nk_v_dist_sq(B[0], Bprev, 3) <= 0.25 * kPtTol2 && 4 * step >= prev_step) {
            if (PA)
                nk_v_copy(A[0], PA, 3);
            if (PB)
                nk_v_copy(B[0], PB, 3);
            return;
        }
        nk_v_copy(A[0], Aprev, 3);
        nk_v_copy(B[0], Bprev, 3);
        double D[3];
        nk_v_sub(A[0], B[0], D, 3);
        const double J11 = nk_v_len_sq(A[1], 3) + nk_v_dot(D, A[2], 3);
        const double J12 = -nk_v_dot(A[1], B[1], 3);
        const double J21 = -J12;
        const double J22 = nk_v_dot(D, B[2], 3) - nk_v_len_sq(B[1], 3);
        const double r1 = -nk_v_dot(D, A[1], 3);
        const double r2 = -nk_v_dot(D, B[1], 3);
        const double det = J11 * J22 - J21 * J12;
        if (std::fabs(det) <= (std::fabs(J11 * J22) + std::fabs(J21 * J12)) * 0x1p-52)
            break;
        const double ds = (r1 * J22 - r2 * J12) / det;
        const double dt = (J11 * r2 - J21 * r1) / det;
        double sn = *s + ds, tn = *t + dt;
        nk_v_clamp_side(&sn, domA[0], domA[1]);
        nk_v_clamp_side(&tn, domB[0], domB[1]);
        prev_step = step;
        step = std::fabs(sn - *s) + std::fabs(tn - *t);
        *s = sn;
        *t = tn;
    }
    if (PA && !edge_pt(teA, *s, PA, err))
        return;
    if (PB)
        edge_pt(teB, *t, PB, err);
}

namespace {

// The shared iteration of the edge-surface refiners; touch selects the
// tangency equation for the first row.
int te_srf_iter(bool touch, NK_TEDGE* te, NK_SURFACE* srf, int maxit, const double domT[2],
                const double domU[2], const double domV[2], double* t, double* u, double* v,
                double C[3], double S[3], int* err)
{
    double step = 1.0, prev_step = 1.0;
    double Cprev[3] = {0, 0, 0}, Sprev[3] = {0, 0, 0};
    int side[3] = {0, 0, 0};
    for (int i = 0; i < maxit; ++i) {
        double E[3][3], Su[3], Sv[3], Suu[3], Suv[3], Svv[3];
        if (!edge_d2(te, *t, E, err))
            return 0;
        if (nk_eval_srf_d2(*u, *v, srf, S, Su, Sv, Suu, Suv, Svv) < 0)
            return 0;
        nk_v_copy(E[0], C, 3);
        const bool clamped = side[0] || side[1] || side[2];
        if (i > 1 && !clamped && nk_v_dist_sq(C, Cprev, 3) <= kPtTol2 &&
            nk_v_dist_sq(S, Sprev, 3) <= kPtTol2 && 4 * step >= prev_step)
            return 1;
        nk_v_copy(C, Cprev, 3);
        nk_v_copy(S, Sprev, 3);
        double D[3];
        nk_v_sub(C, S, D, 3);
        const double* C1 = E[1];
        const double SuSv = nk_v_dot(Su, Sv, 3);
        // Columns of the Jacobian in (t, u, v).
        double ct[3], cu[3], cv[3], r[3];
        ct[1] = nk_v_dot(C1, Su, 3);
        cu[1] = nk_v_dot(D, Suu, 3) - nk_v_len_sq(Su, 3);
        cv[1] = nk_v_dot(D, Suv, 3) - SuSv;
        ct[2] = nk_v_dot(C1, Sv, 3);
        cu[2] = nk_v_dot(D, Suv, 3) - SuSv;
        cv[2] = nk_v_dot(D, Svv, 3) - nk_v_len_sq(Sv, 3);
        r[1] = -nk_v_dot(D, Su, 3);
        r[2] = -nk_v_dot(D, Sv, 3);
        if (touch) {
            ct[0] = nk_v_trip(E[2], Su, Sv);
            cu[0] = nk_v_trip(C1, Suu, Sv) + nk_v_trip(C1, Su, Suv);
            cv[0] = nk_v_trip(C1, Suv, Sv) + nk_v_trip(C1, Su, Svv);
            r[0] = -nk_v_trip(C1, Su, Sv);
        } else {
            ct[0] = nk_v_len_sq(C1, 3) + nk_v_dot(D, E[2], 3);
            cu[0] = -nk_v_dot(C1, Su, 3);
            cv[0] = -nk_v_dot(C1, Sv, 3);
            r[0] = -nk_v_dot(D, C1, 3);
        }
        double x[3], det = 0;
        if (nk_slv_3x3(ct, cu, cv, r, x, &det) != 0)
            return 0;
        double p[3] = {*t + x[0], *u + x[1], *v + x[2]};
        int sn[3];
        sn[0] = nk_v_clamp_side(&p[0], domT[0], domT[1]);
        sn[1] = nk_v_clamp_side(&p[1], domU[0], domU[1]);
        sn[2] = nk_v_clamp_side(&p[2], domV[0], domV[1]);
        prev_step = step;
        step = std::fabs(p[0] - *t) + std::fabs(p[1] - *u) + std::fabs(p[2] - *v);
        *t = p[0];
        *u = p[1];
        *v = p[2];
        const bool now_clamped = sn[0] || sn[1] || sn[2];
        const bool same = sn[0] == side[0] && sn[1] == side[1] && sn[2] == side[2];
        if (i > 1 && now_clamped && step < kBoundStep && same) {
            if (sn[0]) {
                if (!edge_pt(te, *t, C, err))
                    return 0;
                nk_srf_foot_iter(srf, C, u, v, nullptr);
                nk_v_clamp_side(u, domU[0], domU[1]);
                nk_v_clamp_side(v, domV[0], domV[1]);
                nk_eval_srf_pt(*u, *v, srf, S);
            } else {
                nk_eval_srf_pt(*u, *v, srf, S);
                nk_te_pt_foot(S, te, 10, domT, t, C, err);
            }
            return -1;
        }
        for (int k = 0; k < 3; ++k)
            side[k] = sn[k];
    }
    return 0;
}

}  // namespace

int nk_te_srf_touch(NK_TEDGE* te, NK_SURFACE* srf, int maxit, const double domT[2],
                    const double domU[2], const double domV[2], double* t, double* u, double* v,
                    double C[3], double S[3], int* err)
{
    return te_srf_iter(true, te, srf, maxit, domT, domU, domV, t, u, v, C, S, err);
}

int nk_te_srf_near(NK_TEDGE* te, NK_SURFACE* srf, int maxit, const double domT[2],
                   const double domU[2], const double domV[2], double* t, double* u, double* v,
                   double C[3], double S[3], int* err)
{
    return te_srf_iter(false, te, srf, maxit, domT, domU, domV, t, u, v, C, S, err);
}
