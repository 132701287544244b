// nk_xss_crit: a special point of two patches that may hide a closed
// intersection loop: the closest pair, a pair with parallel tangent
// planes, or a point where the surfaces cross. A damped Newton iteration
// in the four parameters, confined to both parameter rectangles, in three
// formulations tried in turn.
#include "kernel/intersect/nk_xss_stages.h"

#include <cmath>
#include <limits>

// Point and partials at uv; second partials when order is 2. 1, 0 failed.
static int crit_eval(NK_SURFACE* patch, const double* uv, int order, NK_XSS_CGRID* g)
{
    // With order 1 the second partials in g stay unset, so only a formulation that does not read
    // them may ask for it.
    if (order >= 2)
        return nk_eval_srf_d2(uv[0], uv[1], patch, g->P, g->Su, g->Sv, g->Suu, g->Suv, g->Svv) >=
               0;
    return nk_eval_srf_d1(uv[0], uv[1], patch, g->P, g->Su, g->Sv) >= 0;
}

// Solves the 4 x 4 rows M | r into (dA, dB): 1, 0 singular (zero steps).
static int solve4(double M[4][5], double* dA, double* dB)
{
    double* rows[4] = {M[0], M[1], M[2], M[3]};
    double b[4] = {M[0][4], M[1][4], M[2][4], M[3][4]}, x[4];
    // Steps are zeroed first, so each failure path below returns a zero step instead of stale
    // values.
    dA[0] = dA[1] = dB[0] = dB[1] = 0.0;
    if (!nk_slv_lin(rows, b, x, 4))
        return 0;
    // A nearly singular matrix can pass the solver and still give infinite or NaN steps, which
    // would spoil the parameters.
    for (double v : x)
        if (!std::isfinite(v))
            return 0;
    dA[0] = x[0], dA[1] = x[1], dB[0] = x[2], dB[1] = x[3];
    return 1;
}

// The two rows d.Tu = 0, d.Tv = 0 (stationary on B).
static void rows_on_b(const NK_XSS_CGRID* a, const NK_XSS_CGRID* b, const double* d,
                      double M[4][5])
{
    // Here d runs from B to A. Columns 0 to 3 are derivatives by uA, vA, uB and vB, and column 4
    // is the negated residual.
    M[0][0] = nk_v_dot(a->Su, b->Su, 3), M[0][1] = nk_v_dot(a->Sv, b->Su, 3);
    M[0][2] = nk_v_dot(d, b->Suu, 3) - nk_v_dot(b->Su, b->Su, 3);
    M[0][3] = nk_v_dot(d, b->Suv, 3) - nk_v_dot(b->Sv, b->Su, 3);
    M[0][4] = -nk_v_dot(d, b->Su, 3);
    M[1][0] = nk_v_dot(a->Su, b->Sv, 3), M[1][1] = nk_v_dot(a->Sv, b->Sv, 3);
    M[1][2] = nk_v_dot(d, b->Suv, 3) - nk_v_dot(b->Su, b->Sv, 3);
    M[1][3] = nk_v_dot(d, b->Svv, 3) - nk_v_dot(b->Sv, b->Sv, 3);
    M[1][4] = -nk_v_dot(d, b->Sv, 3);
}

// Form 0: d must be perpendicular to both partials of A and both of B. This holds at any
// stationary distance, not just at the smallest.
int nk_xss_crit_sys_dist(const NK_XSS_CGRID* a, const NK_XSS_CGRID* b, double* dA, double* dB)
{
    double d[3], M[4][5];
    nk_v_sub(a->P, b->P, d, 3);
    rows_on_b(a, b, d, M);
    M[2][0] = nk_v_dot(a->Su, a->Su, 3) + nk_v_dot(d, a->Suu, 3);
    M[2][1] = nk_v_dot(a->Sv, a->Su, 3) + nk_v_dot(d, a->Suv, 3);
    M[2][2] = -nk_v_dot(b->Su, a->Su, 3), M[2][3] = -nk_v_dot(b->Sv, a->Su, 3);
    M[2][4] = -nk_v_dot(d, a->Su, 3);
    M[3][0] = nk_v_dot(a->Su, a->Sv, 3) + nk_v_dot(d, a->Suv, 3);
    M[3][1] = nk_v_dot(a->Sv, a->Sv, 3) + nk_v_dot(d, a->Svv, 3);
    M[3][2] = -nk_v_dot(b->Su, a->Sv, 3), M[3][3] = -nk_v_dot(b->Sv, a->Sv, 3);
    M[3][4] = -nk_v_dot(d, a->Sv, 3);
    return solve4(M, dA, dB);
}

// Form 1: keeps the two rows on B but replaces those on A by N.Su = 0 and N.Sv = 0 for B's
// partials, which makes the tangent planes parallel.
int nk_xss_crit_sys_nrm(const NK_XSS_CGRID* a, const NK_XSS_CGRID* b, double* dA, double* dB)
{
    double d[3], M[4][5], N[3], Nu[3], Nv[3], w1[3], w2[3];
    nk_v_sub(a->P, b->P, d, 3);
    rows_on_b(a, b, d, M);
    nk_v_cross(a->Su, a->Sv, N);
    // The nested calls use the pointer nk_v_cross returns, so w1 and w2 must be separate buffers:
    // both products are needed at once for the sum.
    nk_v_add(nk_v_cross(a->Su, a->Suv, w1), nk_v_cross(a->Suu, a->Sv, w2), Nu, 3);
    nk_v_add(nk_v_cross(a->Su, a->Svv, w1), nk_v_cross(a->Suv, a->Sv, w2), Nv, 3);
    M[2][0] = nk_v_dot(Nu, b->Su, 3), M[2][1] = nk_v_dot(Nv, b->Su, 3);
    M[2][2] = nk_v_dot(N, b->Suu, 3), M[2][3] = nk_v_dot(N, b->Suv, 3);
    M[2][4] = -nk_v_dot(N, b->Su, 3);
    M[3][0] = nk_v_dot(Nu, b->Sv, 3), M[3][1] = nk_v_dot(Nv, b->Sv, 3);
    M[3][2] = nk_v_dot(N, b->Suv, 3), M[3][3] = nk_v_dot(N, b->Svv, 3);
    M[3][4] = -nk_v_dot(N, b->Sv, 3);
    return solve4(M, dA, dB);
}

// Form 2: a step towards a common point of the surfaces, using first partials only. It fails when
// a normal degenerates or the normals are parallel, because t is then undefined.
int nk_xss_crit_sys_int(const NK_XSS_CGRID* a, const NK_XSS_CGRID* b, double* dA, double* dB)
{
    dA[0] = dA[1] = dB[0] = dB[1] = 0.0;
    double nA[3], nB[3], t[3], M[4][5];
    const double s = nk_tol.sqrt_eps;
    if (!nk_v_unit_tol(nk_v_cross(a->Su, a->Sv, nA), nA, 3, s) ||
        !nk_v_unit_tol(nk_v_cross(b->Su, b->Sv, nB), nB, 3, s) ||
        !nk_v_unit_tol(nk_v_cross(nA, nB, t), t, 3, s))
        return 0;
    // Three rows close the gap between the linearised surfaces, which leaves one degree of freedom
    // along the intersection.
    for (int k = 0; k < 3; ++k) {
        M[k][0] = a->Su[k], M[k][1] = a->Sv[k], M[k][2] = -b->Su[k], M[k][3] = -b->Sv[k];
        M[k][4] = -(a->P[k] - b->P[k]);
    }
    // The fourth row removes that freedom: the displacements of the two points along t must add up
    // to zero, so the step does not slide along the curve.
    M[3][0] = nk_v_dot(a->Su, t, 3), M[3][1] = nk_v_dot(a->Sv, t, 3);
    M[3][2] = nk_v_dot(b->Su, t, 3), M[3][3] = nk_v_dot(b->Sv, t, 3);
    M[3][4] = 0.0;
    return solve4(M, dA, dB);
}

// Adds the step d, each component clipped to lim, and clamps uv to
// [lo, hi]: true when a coordinate was clamped.
static bool step_clamp(double* uv, const double* d, const double* lim, const double* lo,
                       const double* hi)
{
    bool clamped = false;
    for (int k = 0; k < 2; ++k) {
        // With range 0 to 1 and limit 0.15, a step of 0.4 from 0.95 is cut to 0.15, reaches 1.10
        // and is clamped to 1.0.
        uv[k] += nk_v_clamp(d[k], -lim[k], lim[k]);
        if (uv[k] < lo[k] || uv[k] > hi[k]) {
            uv[k] = nk_v_clamp(uv[k], lo[k], hi[k]);
            clamped = true;
        }
    }
    return clamped;
}

// Evaluates at the incoming parameters, then moves them, so grids and *dist describe the point
// before the step. Returns 0 for a free step, 1 when a coordinate was clamped and 2 when
// evaluation or the system failed.
int nk_xss_crit_step(NK_SURFACE* patchA, double* uvA, const double* loA, const double* hiA,
                     double fA, NK_XSS_CGRID* gridA, NK_SURFACE* patchB, double* uvB,
                     const double* loB, const double* hiB, double fB, NK_XSS_CGRID* gridB,
                     double* dist, int form)
{
    const double limA[2] = {fA * (hiA[0] - loA[0]), fA * (hiA[1] - loA[1])};
    const double limB[2] = {fB * (hiB[0] - loB[0]), fB * (hiB[1] - loB[1])};
    const int order = form == 2 ? 1 : 2;
    if (!crit_eval(patchA, uvA, order, gridA) || !crit_eval(patchB, uvB, order, gridB))
        return 2;
    *dist = nk_v_dist(gridA->P, gridB->P, 3);
    double dA[2], dB[2];
    const int ok = form == 0   ? nk_xss_crit_sys_dist(gridA, gridB, dA, dB)
                   : form == 1 ? nk_xss_crit_sys_nrm(gridA, gridB, dA, dB)
                               : nk_xss_crit_sys_int(gridA, gridB, dA, dB);
    if (!ok)
        return 2;
    // Kept as two statements so that B is stepped even when A was clamped.
    const bool ca = step_clamp(uvA, dA, limA, loA, hiA);
    const bool cb = step_clamp(uvB, dB, limB, loB, hiB);
    return ca || cb ? 1 : 0;
}

// Runs one formulation and reports the pair with the smallest distance in bestA and bestB. Status
// is 0 when converged, 1 when held at the border, 2 when iterations ran out and -1 when a step
// failed.
int nk_xss_crit_run(NK_SURFACE* patchA, double* uvA, const double* loA, const double* hiA,
                    double* bestA, NK_SURFACE* patchB, double* uvB, const double* loB,
                    const double* hiB, double* bestB, double tol, int maxit, double* dist,
                    int form, int* status)
{
    NK_XSS_CGRID gA, gB;
    nk_v_copy(uvA, bestA, 2);
    nk_v_copy(uvB, bestB, 2);
    double best = std::numeric_limits<double>::infinity();
    int r = nk_xss_crit_step(patchA, uvA, loA, hiA, 0.15, &gA, patchB, uvB, loB, hiB, 0.15, &gB,
                             dist, form);
    if (r == 2) {
        *status = -1;
        return 1;
    }
    // The cautious first step counts too: if it and the first loop step are both clamped, c
    // reaches 2 and the run ends with status 1.
    int c = r;
    double prevSA = 0.0, prevSB = 0.0, prevPA[3], prevPB[3];
    bool have_prev = false;
    for (int i = 1; i <= maxit; ++i) {
        // The step limit widens from a quarter to half and then the full parameter range, which
        // restrains the first steps from a poor start.
        const double f = i == 1 ? 0.25 : i == 2 ? 0.5 : 1.0;
        const double oldA[2] = {uvA[0], uvA[1]}, oldB[2] = {uvB[0], uvB[1]};
        r = nk_xss_crit_step(patchA, uvA, loA, hiA, f, &gA, patchB, uvB, loB, hiB, f, &gB, dist,
                             form);
        if (r == 2) {
            *status = -1;
            return i;
        }
        // The distance belongs to the parameters before the step, so the old values are saved. On
        // equal distances the later point wins.
        if (*dist <= best) {
            best = *dist;
            nk_v_copy(oldA, bestA, 2);
            nk_v_copy(oldB, bestB, 2);
        }
        c = r == 1 ? c + 1 : 0;
        if (c > 1) {
            *status = 1;
            return i;
        }
        const double sA = nk_v_dist_l1(uvA, oldA, 2), sB = nk_v_dist_l1(uvB, oldB, 2);
        // Besides small movements, the steps must have stopped shrinking by more than half. Going
        // from 8e-8 to 1e-8 continues, as 2e-8 < 8e-8; another step of 1e-8 then ends the run.
        if (i > 3 && have_prev && nk_v_dist_l1(gA.P, prevPA, 3) <= tol &&
            nk_v_dist_l1(gB.P, prevPB, 3) <= tol && sA <= 1e-7 && sB <= 1e-7 &&
            2.0 * sA >= prevSA && 2.0 * sB >= prevSB) {
            *status = 0;
            return i;
        }
        prevSA = sA, prevSB = sB;
        nk_v_copy(gA.P, prevPA, 3);
        nk_v_copy(gB.P, prevPB, 3);
        have_prev = true;
    }
    *status = 2;
    return maxit + 1;
}

// Whether uv lies inside [lo, hi] by more than 1e-5 in both coordinates.
static bool well_inside(const double* uv, const double* lo, const double* hi)
{
    // The negated test also rejects NaN, and a range no wider than 2e-5 has no inside at all.
    for (int k = 0; k < 2; ++k)
        if (!(uv[k] > lo[k] + 1e-5 && uv[k] < hi[k] - 1e-5))
            return false;
    return true;
}

// Returns the kind of point found, or 0 for none. uvA and uvB are overwritten in either case, so a
// caller that needs its start must keep a copy.
int nk_xss_crit_point(NK_SURFACE* patchA, double* uvA, const double* loA, const double* hiA,
                      NK_SURFACE* patchB, double* uvB, const double* loB, const double* hiB,
                      double tol, int maxit)
{
    if (!patchA || !patchB || !uvA || !uvB)
        return 0;
    // Maps the form that converged to the answer: distance gives 3, parallel normals 2,
    // intersection 1.
    static const int answer_of[3] = {3, 2, 1};
    int answer = -1, statuses[3];
    for (int form = 0; form < 3 && answer < 0; ++form) {
        double bA[2], bB[2], dist = 0.0;
        nk_xss_crit_run(patchA, uvA, loA, hiA, bA, patchB, uvB, loB, hiB, bB, tol, maxit, &dist,
                        form, &statuses[form]);
        // The best pair of this form is the start of the next one, so a failed form can still
        // bring the point closer.
        nk_v_copy(bA, uvA, 2);
        nk_v_copy(bB, uvB, 2);
        if (statuses[form] == 0)
            answer = answer_of[form];
    }
    if (answer < 0) {
        bool all_left = true, all_singular = true;
        // Without an answer all three forms have run, so each status is set; after an early
        // success the later ones would be uninitialised.
        for (int s : statuses) {
            all_left = all_left && s == 1;
            all_singular = all_singular && s == -1;
        }
        // Every formulation singular (parallel planes) finds no point
        // either: the start would be a fabricated answer.
        if (all_left || all_singular)
            return 0;
        // Mixed failures, such as statuses 1, 2 and -1, still report the best point reached,
        // classed as a closest pair.
        answer = 3;
    }
    // Points on or within 1e-5 of a border are refused, even after convergence.
    return well_inside(uvA, loA, hiA) && well_inside(uvB, loB, hiB) ? answer : 0;
}
