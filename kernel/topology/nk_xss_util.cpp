// nk_xss_util: small services of the surface intersections: the angles
// where a trigonometric polynomial vanishes, seed points from curve-surface
// intersections of iso-curves, uniqueness of collected points, and the
// distance from a point to a line.
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_recring.h"
#include "src/zk_print.h"

#include <cmath>
#include <vector>

// Provides numeric helpers for surface intersections: it solves a polynomial in cosine and sine
// for its angles, gathers seed points where knot iso-curves of each surface meet the other, and
// judges how two surfaces touch at a point. The gathering runs one intersection per iso-curve
// through a shared header and drops duplicates as hits arrive. The contact test compares
// second-order data only when the earlier tests find no coincidence.
int nk_trig_poly_roots(const double* a, int na, const double* b, int nb, double* angles)
{
    if (!a || !b || !angles || na < 0 || nb < 0)
        return -1;
    // With c = cos t, the equation A(c) + sin t B(c) = 0 is squared to A^2 - (1 - c^2) B^2 = 0, a
    // plain polynomial in c. Squaring drops the sign of the sine, so the roots also cover A - sin
    // t B = 0.
    static const double one_minus_c2[3] = {1.0, 0.0, -1.0};
    const int dmax = 2 * (na > nb + 1 ? na : nb + 1) + 1;
    std::vector<double> A2(dmax + 1), B2(dmax + 1), T(dmax + 1), P(dmax + 1);
    int da = -1, db = -1, dt = -1, dp = -1;
    nk_pow_mul(a, na, a, na, A2.data(), &da);
    nk_pow_mul(b, nb, b, nb, B2.data(), &db);
    nk_pow_mul(one_minus_c2, 2, B2.data(), db, T.data(), &dt);
    nk_pow_sub(A2.data(), da, T.data(), dt, P.data(), &dp);
    double sum = 0.0;
    for (int i = 0; i <= dp; ++i)
        sum += std::fabs(P[i]);
    if (sum <= 1e-6)
        return -1;
    std::vector<double> roots(dp + 1);
    const int n = nk_poly_roots(P.data(), dp, -1.0, 1, 1.0, 1, roots.data());
    if (n < 0)
        return -1;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const double c = roots[i] < -1.0 ? -1.0 : roots[i] > 1.0 ? 1.0 : roots[i];
        const double t = std::acos(c);
        angles[k++] = t;
        // The cosine is shared by t and 2 pi - t: c = 0.5 gives 1.047 and 5.236. At c = 1 or -1
        // both are the same direction, so one is kept.
        if (std::fabs(c * c - 1.0) > 1e-6)
            angles[k++] = 6.283185307179586 - t;
    }
    nk_sort_dbl(angles, k);
    return k;
}

// Tests the point at index n against the n before it, so pts must hold n + 1 points. A distance of
// 1e-6 or less is a duplicate.
int nk_q_pt_unique(const double* pts, int n)
{
    for (int i = 0; i < n; ++i)
        if (nk_v_dist_sq(pts + 3 * i, pts + 3 * n, 3) <= 1e-12)
            return 0;
    return 1;
}

void nk_xcs_collect_pts(NK_XCS_HEADER* xcs, double* pts, int* count, int cap)
{
    if (!xcs)
        return;
    nk_rec_ring_each(xcs->csxd0, [&](NK_CSXD* r) {
        if (*count >= cap)
            return;
        // The point is written into the next free slot before it is tested; a duplicate is not
        // counted, so the next point overwrites it.
        nk_v_copy(r->C, pts + 3 * *count, 3);
        if (nk_q_pt_unique(pts, *count))
            ++*count;
    });
    nk_free_csxd(&xcs->csxd0);
}

double nk_pt_line_dist(const double* P, const double* Q, const double* D, int n)
{
    if (n < 1 || n > 3)
        return 0.0;
    double X[3], F[3];
    nk_v_sub(P, Q, X, n);
    // D must have unit length for s to give the foot of the perpendicular. P = (3, 4), Q = (0, 0),
    // D = (1, 0) give s = 3, foot (3, 0) and distance 4.
    const double s = nk_v_dot(X, D, n);
    for (int i = 0; i < n; ++i)
        F[i] = Q[i] + s * D[i];
    return nk_v_dist(P, F, n);
}

// The points where the iso-curves of srf at its knots (dir 0: at u knots,
// 1: at v knots) meet the header's surface, collected into pts. 0, or 1
// when an intersection failed.
static int iso_pass(NK_XCS_HEADER* xcs, NK_SURFACE* srf, int dir, double* pts, int* count, int cap)
{
    const int pole = dir ? srf->polev : srf->poleu;
    const NK_KNOT* last_cell = dir ? srf->noden->v : srf->noden->u;
    const NK_KNOT* prev = nullptr;
    for (const NK_SNODE* s = srf->node0; s && *count < cap; s = dir ? s->vnext : s->unext) {
        const NK_KNOT* cell = dir ? s->v : s->u;
        // Repeated knots would give the same curve again: 0, 0, 0, 1, 1, 1 leads to two
        // iso-curves.
        if (!cell || (prev && *cell == *prev))
            continue;
        const int first = prev == nullptr, last = cell == last_cell || *cell >= *last_cell;
        prev = cell;
        // Ends marked as a pole are skipped: code 1 the first, 2 the last, 3 both.
        if (!((first && (pole == 1 || pole == 3)) || (last && (pole == 2 || pole == 3)))) {
            NK_CURVE* iso = dir ? nk_srf_iso_v_crv(*cell, srf, nullptr) : nk_srf_iso_u_crv(*cell, srf, nullptr);
            if (iso) {
                xcs->crv = iso;
                nk_free_csxd(&xcs->csxd0);
                int e = 0;
                nk_x_cs_eps(xcs, &e);
                if (!e)
                    nk_xcs_collect_pts(xcs, pts, count, cap);
                nk_free_csxd(&xcs->csxd0);
                // The header only borrows the curve, so it lets go before the curve is freed. A
                // failure is reported after this cleanup.
                xcs->crv = nullptr;
                nk_free((void**)&iso);
                if (e)
                    return 1;
            }
        }
        if (last)
            break;
    }
    return 0;
}

int nk_x_srf_isocrvs(NK_SURFACE* srfA, NK_SURFACE* srfB, double* pts, int cap, int* err)
{
    *err = 0;
    if (!srfA || !srfB || !pts || cap <= 0 || !srfA->node0 || !srfB->node0)
        return 0;
    NK_XCS_HEADER* xcs = nk_bld_xcs_header(nullptr, srfA, 1e-6, nullptr);
    if (!xcs) {
        *err = 1;
        return 0;
    }
    int count = 0;
    NK_SURFACE* pair[2][2] = {{srfA, srfB}, {srfB, srfA}};
    for (int k = 0; k < 2 && !*err; ++k) {
        xcs->srf = pair[k][0];
        for (int dir = 0; dir < 2 && !*err; ++dir)
            if (iso_pass(xcs, pair[k][1], dir, pts, &count, cap))
                *err = 1;
    }
    nk_free_xcs_header(&xcs);
    // After a failure the count is 0, even though pts may already hold points.
    return *err ? 0 : count;
}

int nk_srf_coinc_at(const double* uvA, NK_SURFACE* srfA, const double* uvB, NK_SURFACE* srfB,
                    double tol, int* err)
{
    double measure = 0.0;
    const int ana = nk_srf_ana_coinc(srfA, srfB, tol, &measure, err);
    if (*err)
        return 0;
    // -1 means the analytic test did not decide; another value is final.
    if (ana != -1)
        return ana;
    double P[3], N[3];
    if (nk_q_srf_planar(srfA, tol, P, N) && nk_q_srf_in_plane(srfB, tol, P, N))
        return 1;
    // A free-form surface flat or straight about the point, lying on the
    // other there.
    if (nk_srf_coinc_near(uvA, srfA, uvB, srfB, tol))
        return 1;
    const int c = nk_srf_contact2(uvA, srfA, uvB, srfB, err);
    if (*err)
        return 0;
    // A negative contact result is passed on; the others become 0, leaving 1 to the tests above.
    return c < 0 ? c : 0;
}

int nk_srf_contact2(const double* uvA, NK_SURFACE* srfA, const double* uvB, NK_SURFACE* srfB,
                    int* err)
{
    NK_DRV_GRID2 ga, gb;
    NK_DRV_NODE* gridA = nk_init_drv_grid2(&ga);
    NK_DRV_NODE* gridB = nk_init_drv_grid2(&gb);
    if (nk_eval_srf_grid(uvA[0], uvA[1], 2, 2, srfA, gridA) < 0 ||
        nk_eval_srf_grid(uvB[0], uvB[1], 2, 2, srfB, gridB) < 0) {
        *err = 1;
        return -1;
    }
    double d1[3], d2[3];
    const int k = nk_xss_branch_dirs(gridA, gridB, d1, d2, err);
    return *err ? -1 : k;
}
