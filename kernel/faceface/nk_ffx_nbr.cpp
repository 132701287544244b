// nk_ffx_nbr: whether a face-face intersection piece that leaves a point of
// face A's boundary in direction D survives against the face T on the
// other side of the tedge there. First-order products decide; where they
// are tangential, normal curvatures break the tie. The tangential variant
// takes the curvatures of A and B from derivative grids the caller made.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cmath>

namespace {

const double kFlat = 0x1p-26;
const double kDist = 1e-6;

// The unit normal of a face at uv, its flipnorm applied: true when found.
bool face_normal(NK_FACE* f, const double* uv, double* N)
{
    if (!f || !f->srf || nk_srf_norm(uv[0], uv[1], f->srf, N) < 0)
        return false;
    if (f->flipnorm)
        nk_v_scale(-1, N, N, 3);
    return true;
}

// Normal curvature (oriented by flipnorm) along the 3-D tangent direction
// D on a (2, 2) derivative grid: 0, 2 no curvature, 3 no parameter
// direction.
int grid_crvtr(NK_DRV_NODE* grid, int flip, const double* D, double* k)
{
    if (!grid || !grid->unext || !grid->vnext)
        return 2;
    double duv[2];
    int e = 0;
    if (nk_srf_dir_uv(D, grid->unext->Pw, grid->vnext->Pw, duv, &e) != 0 || e)
        return 3;
    e = 0;
    if (nk_srf_norm_crvtr(duv[0], duv[1], flip, grid, k, &e) != 0 || e)
        return 2;
    return 0;
}

// The same for a face at uv: the grid evaluated first.
int face_crvtr(NK_FACE* f, const double* uv, const double* D, double* k)
{
    if (!f || !f->srf)
        return 2;
    NK_DRV_GRID2 g;
    NK_DRV_NODE* grid = nk_init_drv_grid2(&g);
    if (nk_eval_srf_grid(uv[0], uv[1], 2, 2, f->srf, grid) < 0)
        return 2;
    const int r = grid_crvtr(grid, f->flipnorm, D, k);
    return r == 3 ? 2 : r;
}

// 1 when uv lies on a collapsed side of the face's surface.
bool on_pole(NK_FACE* f, const double* uv)
{
    NK_SURFACE* s = f ? f->srf : nullptr;
    if (!s || (!s->poleu && !s->polev))
        return false;
    double u[2], v[2];
    nk_srf_domain(s, u, v);
    const double tu = 1e-10 * std::fmax(1.0, u[1] - u[0]), tv = 1e-10 * std::fmax(1.0, v[1] - v[0]);
    return ((s->poleu & 1) && std::fabs(uv[0] - u[0]) <= tu) ||
           ((s->poleu & 2) && std::fabs(uv[0] - u[1]) <= tu) ||
           ((s->polev & 1) && std::fabs(uv[1] - v[0]) <= tv) ||
           ((s->polev & 2) && std::fabs(uv[1] - v[1]) <= tv);
}

int fail(int routine, int code, int* err)
{
    nk_err_hook(routine, code, 904, 2, err);
    return 0;
}

}  // namespace

int nk_ffx_nbr_test(int mode, const double* D, const double* NB, const double* NA, NK_FACE* faceB,
                    NK_FACE* faceA, NK_FACE* faceT, const double* uvB, const double* uvA,
                    const double* uvT, int* err)
{
    const int routine = 6877;
    if (!faceT)
        return 1;
    double NT[3];
    if (!face_normal(faceT, uvT, NT))
        return fail(routine, 1, err);
    double X[3], Y[3], mD[3];
    nk_v_cross(D, NB, X);
    nk_v_cross(D, NT, Y);
    nk_v_scale(-1, D, mD, 3);
    const double y1 = nk_v_dot(Y, NA, 3), y2 = nk_v_dot(Y, NB, 3);
    // kA along D plus kT along -D.
    auto sum_test = [&]() {
        if (on_pole(faceA, uvA) || on_pole(faceT, uvT))
            return fail(routine, 3, err);
        double kA, kT;
        if (face_crvtr(faceA, uvA, D, &kA) || face_crvtr(faceT, uvT, mD, &kT))
            return fail(routine, 2, err);
        return kA + kT > 0 ? 1 : 0;
    };
    // kB along -D against kT along -D.
    auto diff_test = [&]() {
        if (on_pole(faceB, uvB) || on_pole(faceT, uvT))
            return fail(routine, 3, err);
        double kB, kT;
        if (face_crvtr(faceB, uvB, mD, &kB) || face_crvtr(faceT, uvT, mD, &kT))
            return fail(routine, 2, err);
        const double d = kB - kT;
        return d > kDist || (mode != 0 && d > -kDist) ? 1 : 0;
    };
    if (nk_v_dot(X, NA, 3) > 0) {
        if (y1 < -kFlat)
            return 1;
        if (y1 <= kFlat)
            return nk_v_dot(NA, NT, 3) > 0 ? 1 : sum_test();
        if (y2 < -kFlat)
            return 1;
        if (y2 > kFlat)
            return 0;
        return diff_test();
    }
    if (y1 > kFlat)
        return 0;
    if (y1 >= -kFlat)
        return nk_v_dot(NA, NT, 3) > 0 ? 0 : sum_test();
    if (y2 > kFlat)
        return 0;
    if (y2 < -kFlat)
        return 1;
    return diff_test();
}

int nk_ffx_nbr_test_t(int mode, const double* D, const double* NB, const double* NA,
                      NK_FACE* faceB, NK_FACE* faceA, NK_FACE* faceT, NK_DRV_NODE* gridB,
                      NK_DRV_NODE* gridA, const double* uvT, int* err)
{
    const int routine = 6879;
    if (!faceT)
        return 1;
    double NT[3];
    if (!face_normal(faceT, uvT, NT))
        return fail(routine, 1, err);
    double c1[3], c2[3], mD[3], rp[3];
    nk_v_cross(D, NB, c1);
    nk_v_cross(D, NT, c2);
    nk_v_cross(NA, D, rp);
    nk_v_scale(-1, D, mD, 3);
    double kF = 0;
    auto get_kF = [&]() { return face_crvtr(faceT, uvT, mD, &kF) == 0; };
    // kB: face B's curvature across D (along D x NB); kA: face A's along
    // NA x D, both on the caller's grids.
    double kB = 0, kA = 0;
    auto get = [&](NK_DRV_NODE* grid, NK_FACE* f, const double* dir, double* k) {
        const int r = grid_crvtr(grid, f ? f->flipnorm : 0, dir, k);
        if (r)
            fail(routine, r, err);
        return r == 0;
    };
    auto tie = [&](double k) {
        const double d = k - kF;
        return d > kDist || (mode != 0 && d > -kDist) ? 1 : 0;
    };
    if (nk_v_dot(NB, NA, 3) > 0) {
        const double m = nk_v_dot(c2, NB, 3);
        if (m < -kFlat)
            return 1;
        if (m > kFlat)
            return 0;
        if (!get_kF())
            return fail(routine, 2, err);
        if (nk_v_dot(NB, NT, 3) > 0)
            return get(gridB, faceB, c1, &kB) ? tie(kB) : 0;
        if (!get(gridA, faceA, rp, &kA))
            return 0;
        return kA + kF > 0 ? 1 : 0;
    }
    if (!get(gridA, faceA, rp, &kA) || !get(gridB, faceB, c1, &kB))
        return 0;
    const double m = std::fabs(nk_v_dot(c2, NA, 3));
    if (m > kFlat || nk_v_dot(NT, NA, 3) > 0)
        return kA + kB < 0 ? 1 : 0;
    if (!get_kF())
        return fail(routine, 2, err);
    const double t = kA + kB;
    if (kA + kF >= 0 && t <= 0)
        return 1;
    if (kA + kF < 0 && t >= 0)
        return 0;
    return tie(kB);
}
