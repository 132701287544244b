// nk_xss_bdir: the tangent directions of the intersection branches at a
// point where two surfaces touch, from the difference of their second
// derivatives as height fields over the common tangent plane; and the
// parameter direction of a 3-D direction on a surface.
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>

int nk_xss_branch_dirs(NK_DRV_NODE* gridA, NK_DRV_NODE* gridB, double* dir1, double* dir2,
                       int* err)
{
    nk_v_zero(dir1, 3);
    nk_v_zero(dir2, 3);
    double NA[3], NB[3], n[3], x[3], y[3];
    nk_v_cross(gridA->unext->Pw, gridA->vnext->Pw, NA);
    nk_v_cross(gridB->unext->Pw, gridB->vnext->Pw, NB);
    nk_v_frame(NA, n, x, y);
    const double* X1 = y;
    const double* X2 = x;
    const double s = nk_v_dot(NA, NB, 3);
    double hA[3] = {0, 0, 0}, hB[3] = {0, 0, 0};
    nk_srf_height_hess(gridA, X1, X2, n, hA);
    nk_srf_height_hess(gridB, X1, X2, n, hB);
    const double small = 100 * std::ldexp(1.0, -52);
    double de = hA[0] - hB[0], df = 2 * (hA[1] - hB[1]), dg = hA[2] - hB[2];
    if (std::fabs(de) < small)
        de = 0;
    if (std::fabs(df) < small)
        df = 0;
    if (std::fabs(dg) < small)
        dg = 0;
    double r1[2] = {0, 0}, r2[2] = {0, 0};
    const int k = nk_slv_quad_dir(de, df, dg, std::ldexp(1.0, -26), r1, r2);
    if (k != 1 && k != 2)
        return k;
    // A direction of the plane (a, b) in 3-D, made unit: false when null.
    auto to_3d = [&](const double* r, double* d) {
        for (int c = 0; c < 3; ++c)
            d[c] = r[0] * X1[c] + r[1] * X2[c];
        if (nk_v_unit(d, 3))
            return true;
        nk_v_zero(d, 3);
        *err = 1;
        return false;
    };
    if (!to_3d(r1, dir1)) {
        nk_v_zero(dir2, 3);
        return 0;
    }
    if (k == 1) {
        nk_v_copy(dir1, dir2, 3);
        return 1;
    }
    if (!to_3d(r2, dir2)) {
        nk_v_zero(dir1, 3);
        return 0;
    }
    // Which branch comes first: by the sign of the curvature difference's
    // twist along the first root, seen from A's side.
    double B = 2 * (de - dg) * r1[0] * r1[1] + (r1[1] * r1[1] - r1[0] * r1[0]) * df;
    if (s < 0)
        B = -B;
    if (B >= 0)
        nk_v_swap(dir1, dir2, 3);
    double d[3];
    nk_v_sub(dir1, dir2, d, 3);
    if (nk_v_len(d, 3) <= nk_tol.sin_ang) {
        nk_v_mid(dir1, dir2, dir1, 3);
        nk_v_copy(dir1, dir2, 3);
        return 1;
    }
    return 2;
}

int nk_uv_of_dir(const double* D, const double* Su, const double* Sv, double* duv)
{
    double N[3], a[3], b[3];
    nk_v_cross(Su, Sv, N);
    nk_v_cross(Su, N, a);
    nk_v_cross(Sv, N, b);
    const double da = nk_v_dot(Sv, a, 3), db = nk_v_dot(Su, b, 3);
    if (da == 0 || db == 0) {
        duv[0] = duv[1] = 0;
        return 1;
    }
    duv[1] = nk_v_dot(D, a, 3) / da;
    duv[0] = nk_v_dot(D, b, 3) / db;
    return 0;
}

int nk_srf_dir_uv2(NK_DRV_NODE* grid, const double* D, double* duv, int unit, int* err)
{
    nk_uv_of_dir(D, grid->unext->Pw, grid->vnext->Pw, duv);
    if (unit && !nk_v_unit(duv, 2)) {
        duv[0] = 0;
        duv[1] = 1;
        *err = -1;
    }
    return 0;
}
