// nk_crv_perp: two Newton searches on curve parameters for the drawing
// commands: the circle tangent to three curves and the common perpendicular
// of two curves. Both start from the parameters of the user's picks and run
// the kernel's damped Newton driver; residuals are scaled by 1e-12 so that
// the driver's "at most 1" means a residual of at most 1e-12.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>

static const double res_scale = 1e-12;

// Point and first two derivatives of a spline at t in its current span,
// zero-padded to three coordinates.
static bool eval_d2(NK_SPLINE* bs, double t, double* P, double* D1, double* D2)
{
    for (int i = 0; i < 3; ++i)
        P[i] = D1[i] = D2[i] = 0.0;
    return bs && bs->dim >= 2 && bs->dim <= 3 && nk_eval_bs_span_d2(t, bs, P, D1, D2) >= 0;
}

// ---- common perpendicular of two curves ----------------------------------------

// Newton step of f1 = D . A' = 0, f2 = D . B' = 0 (D = A - B) at the current
// parameters: the steps and the scaled residual; false when a curve cannot
// be evaluated or has a zero derivative.
static bool perp_newton(NK_SPLINE* bsA, double tA, NK_SPLINE* bsB, double tB, double* dtA,
                        double* dtB, double* res)
{
    double A[3], A1[3], A2[3], B[3], B1[3], B2[3], D[3];
    if (!eval_d2(bsA, tA, A, A1, A2) || !eval_d2(bsB, tB, B, B1, B2))
        return false;
    nk_v_sub(A, B, D, 3);
    const double aa = nk_v_dot(A1, A1, 3), bb = nk_v_dot(B1, B1, 3), ab = nk_v_dot(A1, B1, 3);
    if (!(aa > 0.0) || !(bb > 0.0))
        return false;
    const double f1 = nk_v_dot(D, A1, 3), f2 = nk_v_dot(D, B1, 3);
    const double J11 = aa + nk_v_dot(D, A2, 3), J12 = -ab, J21 = ab;
    const double J22 = nk_v_dot(D, B2, 3) - bb;
    const double det = J11 * J22 - J12 * J21;
    if (std::fabs(det) > (std::fabs(J11 * J22) + std::fabs(J12 * J21)) * nk_tol.eps10) {
        *dtA = (-f1 * J22 + f2 * J12) / det;
        *dtB = (-f2 * J11 + f1 * J21) / det;
    } else {
        // A singular Jacobian: each parameter goes half its own diagonal step.
        *dtA = -f1 / (2.0 * (J11 != 0.0 ? J11 : aa));
        *dtB = -f2 / (2.0 * (J22 != 0.0 ? J22 : bb));
    }
    *res = (f1 * f1 / aa + f2 * f2 / bb) / res_scale;
    return std::isfinite(*dtA) && std::isfinite(*dtB) && std::isfinite(*res);
}

double nk_crv_perp_step(NK_SPLINE* bsA, NK_SPLINE* bsB, NK_NEWTON2* state)
{
    double dtA = 0.0, dtB = 0.0, res = 0.0;
    if (!state || state->nc != 2 ||
        !perp_newton(bsA, state->tc[0], bsB, state->tc[1], &dtA, &dtB, &res)) {
        if (state)
            state->error = 1;
        return 0.0;
    }
    state->pc[0] = state->tc[0] + dtA;
    state->pc[1] = state->tc[1] + dtB;
    return res;
}

static void perp_step(NK_NEWTON2* rec)
{
    nk_crv_perp_step(rec->crv[0]->bs, rec->crv[1]->bs, rec);
}

// The residual only: the proposals of this iteration stay as they are.
static void perp_eval(NK_NEWTON2* rec)
{
    double dtA, dtB;
    if (!perp_newton(rec->crv[0]->bs, rec->tc[0], rec->crv[1]->bs, rec->tc[1], &dtA, &dtB,
                     &rec->res))
        rec->error = 1;
}

// A curve to search on: the curve itself, or a new curve holding a copy of
// a spline (*made set, the caller frees it). NULL for other classes and
// dimensions.
static NK_CURVE* as_curve(void* ob, NK_CURVE** made)
{
    *made = nullptr;
    NK_CURVE* crv = nullptr;
    if (nk_ob_rec(ob) == NK_CURVE_ID)
        crv = (NK_CURVE*)ob;
    else if (nk_ob_rec(ob) == NK_SPLINE_ID && nk_ob_to_crv(ob, made) == 0)
        crv = *made;
    if (crv && (!crv->bs0 || crv->dim < 2 || crv->dim > 3))
        crv = nullptr;
    return crv;
}

int nk_crv_crv_perp(void* crvA, void* crvB, double* tA, double* tB, double* PA, double* PB)
{
    if (!crvA || !crvB || !tA || !tB || !PA || !PB || !std::isfinite(*tA) ||
        !std::isfinite(*tB))
        return -1;
    NK_CURVE* made[2];
    NK_CURVE* crv[2] = {as_curve(crvA, &made[0]), as_curve(crvB, &made[1])};
    int rc = -1;
    if (crv[0] && crv[1] && crv[0]->dim == crv[1]->dim) {
        double t[2] = {*tA, *tB}, p[2] = {*tA, *tB};
        int32_t closed[2] = {nk_q_crv_closed(crv[0]), nk_q_crv_closed(crv[1])};
        NK_NEWTON2 rec = {};
        rec.nc = 2;
        rec.crv = crv;
        rec.crv_closed = closed;
        rec.tc = t;
        rec.pc = p;
        rec.step = perp_step;
        rec.eval = perp_eval;
        rec.iters = 20;
        rec.conv = 2;
        rc = nk_newton2_solve(&rec);
        if (rc == 0) {
            *tA = t[0];
            *tB = t[1];
            PA[2] = PB[2] = 0.0;
            nk_eval_bs_span_pt(t[0], crv[0]->bs, PA);
            nk_eval_bs_span_pt(t[1], crv[1]->bs, PB);
        }
    }
    nk_free((void**)&made[0]);
    nk_free((void**)&made[1]);
    return rc;
}

// ---- circle tangent to three curves ------------------------------------------------

namespace {
struct Tan3 {
    const double* N;  // the start circle's plane normal (3-D curves)
    int dim;
    double dt[3];     // the step of the last evaluation
    double C[3];      // its centre
    double radius;
};
}  // namespace

// At the current parameters: the centre equidistant from the three tangent
// lines (on the sides facing the three points' centroid), its radius and the
// steps that move each point to the foot of the centre. False for a zero
// tangent or normal or parallel conditions.
static bool tan3_newton(NK_NEWTON2* rec, Tan3* tc, double* res)
{
    double P[3][3], T[3][3], U[3][3], D2[3];
    for (int i = 0; i < 3; ++i)
        if (!eval_d2(rec->bs[i], rec->tb[i], P[i], T[i], D2))
            return false;
    double G[3];
    for (int k = 0; k < 3; ++k)
        G[k] = (P[0][k] + P[1][k] + P[2][k]) / 3.0;
    for (int i = 0; i < 3; ++i) {
        if (tc->dim == 2) {
            U[i][0] = T[i][1];
            U[i][1] = -T[i][0];
            U[i][2] = 0.0;
        } else {
            nk_v_cross(T[i], tc->N, U[i]);
        }
        const double len = nk_v_len(U[i], 3);
        if (!(len > 0.0))
            return false;
        nk_v_scale(1.0 / len, U[i], U[i], 3);
        double GP[3];
        nk_v_sub(G, P[i], GP, 3);
        if (nk_v_dot(GP, U[i], 3) < 0.0)
            nk_v_scale(-1.0, U[i], U[i], 3);
    }
    double a[2], b[2], c[2];
    for (int j = 1; j <= 2; ++j) {
        double d[3], w[3];
        nk_v_sub(P[0], P[j], d, 3);
        nk_v_sub(U[0], U[j], w, 3);
        a[j - 1] = nk_v_dot(T[0], U[j], 3);
        b[j - 1] = nk_v_dot(w, U[j], 3);
        c[j - 1] = -nk_v_dot(d, U[j], 3);
    }
    const double det = a[0] * b[1] - a[1] * b[0];
    if (det == 0.0)
        return false;
    const double lambda = (c[0] * b[1] - c[1] * b[0]) / det;
    const double mu = (a[0] * c[1] - a[1] * c[0]) / det;
    for (int k = 0; k < 3; ++k)
        tc->C[k] = P[0][k] + lambda * T[0][k] + mu * U[0][k];
    tc->radius = std::fabs(mu);
    tc->dt[0] = lambda;
    double r = lambda * lambda * nk_v_dot(T[0], T[0], 3);
    for (int i = 1; i <= 2; ++i) {
        const double tt = nk_v_dot(T[i], T[i], 3);
        if (!(tt > 0.0))
            return false;
        double CP[3];
        nk_v_sub(tc->C, P[i], CP, 3);
        tc->dt[i] = nk_v_dot(CP, T[i], 3) / tt;
        r += tc->dt[i] * tc->dt[i] * tt;
    }
    *res = r / res_scale;
    return std::isfinite(*res) && std::isfinite(tc->radius);
}

static void tan3_step(NK_NEWTON2* rec)
{
    Tan3* tc = (Tan3*)rec->data;
    double res;
    if (!tan3_newton(rec, tc, &res)) {
        rec->error = 1;
        return;
    }
    for (int i = 0; i < 3; ++i)
        rec->pb[i] = rec->tb[i] + tc->dt[i];
}

static void tan3_eval(NK_NEWTON2* rec)
{
    if (!tan3_newton(rec, (Tan3*)rec->data, &rec->res))
        rec->error = 1;
}

// The spline of a curve-like object that holds *t (for a curve: its current
// spline once *t is located). NULL for other classes.
static NK_SPLINE* spline_at(void* ob, double* t)
{
    if (nk_ob_rec(ob) == NK_SPLINE_ID)
        return (NK_SPLINE*)ob;
    if (nk_ob_rec(ob) != NK_CURVE_ID)
        return nullptr;
    NK_CURVE* crv = (NK_CURVE*)ob;
    return nk_crv_locate(crv, t) < 0 ? nullptr : crv->bs;
}

int nk_cir_tan3_crv(void* crvA, double* tA, void* crvB, double* tB, void* crvC, double* tC,
                    const double* circle, double* radius, double* centre)
{
    if (!crvA || !crvB || !crvC || !tA || !tB || !tC || !circle || !radius || !centre)
        return -1;
    double* t[3] = {tA, tB, tC};
    NK_SPLINE* bs[3];
    void* ob[3] = {crvA, crvB, crvC};
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(*t[i]))
            return -1;
        bs[i] = spline_at(ob[i], t[i]);
        if (!bs[i] || bs[i]->dim < 2 || bs[i]->dim > 3 || bs[i]->dim != bs[0]->dim)
            return -1;
    }
    Tan3 tc = {circle + 4, bs[0]->dim, {0, 0, 0}, {0, 0, 0}, 0.0};
    if (tc.dim == 3 && !(nk_v_len(tc.N, 3) > 0.0))
        return -1;
    double tb[3] = {*tA, *tB, *tC}, pb[3] = {*tA, *tB, *tC};
    int32_t closed[3];
    for (int i = 0; i < 3; ++i)
        closed[i] = nk_q_bs_closed(bs[i]);
    NK_NEWTON2 rec = {};
    rec.ns = 3;
    rec.bs = bs;
    rec.bs_closed = closed;
    rec.tb = tb;
    rec.pb = pb;
    rec.step = tan3_step;
    rec.eval = tan3_eval;
    rec.data = &tc;
    rec.iters = 1000;
    rec.conv = 8;
    const int rc = nk_newton2_solve(&rec);
    if (rc != 0)
        return rc;
    // The centre and radius of the converged parameters.
    double res;
    if (!tan3_newton(&rec, &tc, &res))
        return -1;
    for (int i = 0; i < 3; ++i)
        *t[i] = tb[i];
    nk_v_copy(tc.C, centre, 3);
    *radius = tc.radius;
    return 0;
}
