// nk_ffx_side: face evaluation at points where intersection curves meet a
// face's boundary (normals that respect the face's normal flip, signed
// curve derivatives) and the side tests that decide on which side of a
// face or edge such a curve continues: first-order products first, normal
// curvatures where those are tangential.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cmath>

namespace {

// Half-widths of the undecided bands. kFlat, about 1.5e-8, is compared with triple products that
// are not normalised here, so it stands for a fixed angle only when the input vectors have unit
// length; kDist is compared with differences of curvatures.
const double kFlat = 0x1p-26;
const double kDist = 1e-6;

// Normal curvature of the face's surface at uv across d (in the tangent
// direction N x d), measured against the face's oriented normal.
bool k_across(NK_FACE* f, const double* uv, const double* d, double* k)
{
    int e = 0;
    return f && f->srf && nk_srf_plane_crvtr(uv, d, f->flipnorm ? 1 : 0, 0, f->srf, k, &e) == 0;
}

double dot3(const double* a, const double* b)
{
    return nk_v_dot(a, b, 3);
}

// A missing face or surface counts as not on a pole; the curvature call that follows then fails
// and is reported as code 2.
bool on_pole(NK_FACE* f, const double* uv)
{
    return f && f->srf && nk_srf_uv_pole(f->srf, uv[0], uv[1]) != 0;
}

// The state of one side test: its routine number, the tie rule's inputs
// and the error path.
struct SideTest {
    int routine;
    int weak;
    int* err;
    // The 0 returned is also the ordinary negative answer, so the result alone does not tell a
    // failure from a "no".
    int fail(int code)
    {
        nk_err_hook(routine, code, 904, 2, err);
        return 0;
    }
    // Tie rule: kX against kF.
    int tie(double kX, double kF) const
    {
        // A difference of 5e-7 gives 0 when weak is 0 and 1 when it is set; -2e-6 gives 0 either
        // way.
        const double diff = kX - kF;
        return diff > kDist || (weak && diff > -kDist) ? 1 : 0;
    }
};

void copy3(const double* a, double* b)
{
    if (b)
        nk_v_copy(a, b, 3);
}

}  // namespace

int nk_face_pt_norm(double u, double v, NK_FACE* face, double* P, double* Su, double* Sv,
                    double* N)
{
    if (!face || !face->srf || !N)
        return -1;
    const int r = nk_srf_norm_d1(u, v, face->srf, P, Su, Sv, N);
    // Only N is turned: Su and Sv keep the surface's own sense, so on a flipped face N points
    // against Su x Sv.
    if (r >= 0 && face->flipnorm)
        nk_v_scale(-1, N, N, 3);
    return r;
}

int nk_face_nrm(double u, double v, NK_FACE* face, double* P, double* N)
{
    return nk_face_pt_norm(u, v, face, P, nullptr, nullptr, N);
}

// Success is 1 and failure 0, unlike the two functions above, where a negative value means
// failure. The grid is written only after the evaluation succeeded.
int nk_face_nrm_d2(const double* uv, NK_FACE* face, NK_DRV_NODE* grid, double* N)
{
    if (!face || !face->srf || !uv || !N)
        return 0;
    double S[6][3] = {};
    if (nk_srf_norm_d2(uv[0], uv[1], face->srf, S[0], S[1], S[2], S[3], S[4], S[5], N) < 0)
        return 0;
    if (face->flipnorm)
        nk_v_scale(-1, N, N, 3);
    if (grid) {
        NK_DRV_NODE* nu = grid->unext;
        NK_DRV_NODE* nv = grid->vnext;
        // Same order as S: point, u, v, uu, uv, vv. Absent cells are skipped, so a smaller grid
        // receives just the derivatives it has room for.
        NK_DRV_NODE* cells[6] = {grid, nu, nv, nu ? nu->unext : nullptr,
                                 nu ? nu->vnext : nullptr, nv ? nv->vnext : nullptr};
        for (int k = 0; k < 6; ++k)
            if (cells[k] && cells[k]->Pw)
                copy3(S[k], cells[k]->Pw);
    }
    return 1;
}

int nk_crv_d1_signed(int neg, double t, NK_CURVE* crv, double* D)
{
    if (!crv || !D)
        return -1;
    double P[3];
    const int r = nk_eval_crv_d1(t, crv, P, D);
    if (r >= 0 && neg)
        nk_v_scale(-1, D, D, crv->dim);
    return r;
}

// Without a face F there is nothing to test against, and the answer is 1. Otherwise the sign of (p
// x N) . q decides, and curvatures are evaluated only inside the kFlat band.
int nk_ffx_side_one(int weak, const double* p, const double* q, NK_FACE* A, NK_FACE* B,
                    NK_FACE* F, const double* uvA, const double* uvB, const double* uvF, int* err)
{
    if (!F)
        return 1;
    SideTest st = {6878, weak, err};
    double N[3], c[3], mp[3];
    if (nk_face_nrm(uvF[0], uvF[1], F, nullptr, N) < 0)
        return st.fail(1);
    const double f = dot3(nk_v_cross(p, N, c), q);
    if (f < -kFlat)
        return 1;
    if (f > kFlat)
        return 0;
    // Across -p means along N x -p = p x N, the same direction the product above used.
    nk_v_scale(-1, p, mp, 3);
    double kF, kX;
    if (!k_across(F, uvF, mp, &kF))
        return st.fail(2);
    if (dot3(q, N) > 0) {
        if (!k_across(A, uvA, mp, &kX))
            return st.fail(2);
        return st.tie(kX, kF);
    }
    // If B's normal opposes N, going across p on B follows the same tangent direction as -p on F,
    // but the curvature has the opposite sign; the sum then acts as a difference.
    if (!k_across(B, uvB, p, &kX))
        return st.fail(2);
    return kX + kF > 0 ? 1 : 0;
}

int nk_ffx_side_two(int weak, const double* p, const double* q, const double* r, NK_FACE* A,
                    NK_FACE* B, NK_FACE* F, const double* uvA, const double* uvB,
                    const double* uvF, int* err)
{
    if (!F)
        return 1;
    SideTest st = {6877, weak, err};
    double N[3], c1[3], c2[3], mp[3];
    if (nk_face_nrm(uvF[0], uvF[1], F, nullptr, N) < 0)
        return st.fail(1);
    nk_v_cross(p, q, c1);
    nk_v_cross(p, N, c2);
    nk_v_scale(-1, p, mp, 3);
    // Step 3: the curvatures of B and F decide; step 4: the tie rule on A.
    auto by_b = [&]() {
        // Checked only when a curvature is needed, so a first-order decision still stands at a
        // pole.
        if (on_pole(B, uvB) || on_pole(F, uvF))
            return st.fail(3);
        double kB, kF;
        if (!k_across(B, uvB, p, &kB) || !k_across(F, uvF, mp, &kF))
            return st.fail(2);
        return kB + kF > 0 ? 1 : 0;
    };
    auto by_a = [&]() {
        if (on_pole(A, uvA) || on_pole(F, uvF))
            return st.fail(3);
        double kA, kF;
        if (!k_across(A, uvA, mp, &kA) || !k_across(F, uvF, mp, &kF))
            return st.fail(2);
        return st.tie(kA, kF);
    };
    const double e = dot3(c2, r);
    // In this branch one clearly negative product, e or g, is enough for 1; in the other both must
    // be negative. With e = 0.3 and g = -0.2 the answer is 1 here and 0 there.
    if (dot3(c1, r) > 0) {
        if (e < -kFlat)
            return 1;
        if (std::fabs(e) <= kFlat)
            return dot3(r, N) > 0 ? 1 : by_b();
        const double g = dot3(c2, q);
        return g < -kFlat ? 1 : g > kFlat ? 0 : by_a();
    }
    if (e > kFlat)
        return 0;
    if (std::fabs(e) <= kFlat)
        return dot3(r, N) > 0 ? 0 : by_b();
    const double g = dot3(c2, q);
    return g > kFlat ? 0 : g < -kFlat ? 1 : by_a();
}

// Same kind of test with A and B read from the caller's grids, which must hold second derivatives;
// only F is evaluated here.
int nk_ffx_side_grid(int weak, const double* p, const double* q, const double* r, NK_FACE* A,
                     NK_FACE* B, NK_FACE* F, NK_DRV_NODE* gridA, NK_DRV_NODE* gridB,
                     const double* uvF, int* err)
{
    if (!F)
        return 1;
    SideTest st = {6879, weak, err};
    double N[3], c1[3], c2[3], rp[3], mp[3];
    if (nk_face_nrm(uvF[0], uvF[1], F, nullptr, N) < 0)
        return st.fail(1);
    nk_v_cross(p, q, c1);
    nk_v_cross(p, N, c2);
    nk_v_cross(r, p, rp);
    nk_v_scale(-1, p, mp, 3);
    // Curvature of a face along the parameter image of D on its grid: 0,
    // else the error number.
    auto k_grid = [&](NK_FACE* f, NK_DRV_NODE* g, const double* D, double* k) {
        double duv[2];
        int e = 0;
        if (!f || !g || nk_srf_dir_uv2(g, D, duv, 1, &e) != 0 || e)
            return 3;
        e = 0;
        // The curvature is taken in the parameter direction just found, so a failed direction (3)
        // must return before this step.
        if (nk_srf_norm_crvtr(duv[0], duv[1], f->flipnorm ? 1 : 0, g, k, &e) != 0)
            return 2;
        return 0;
    };
    double kA, kB, kF;
    int e;
    if (dot3(q, r) > 0) {
        const double m = dot3(c2, q);
        if (m < -kFlat)
            return 1;
        if (m > kFlat)
            return 0;
        if (!k_across(F, uvF, mp, &kF))
            return st.fail(2);
        if (dot3(q, N) > 0) {
            if ((e = k_grid(A, gridA, c1, &kA)) != 0)
                return st.fail(e);
            return st.tie(kA, kF);
        }
        if ((e = k_grid(B, gridB, rp, &kB)) != 0)
            return st.fail(e);
        return kB + kF > 0 ? 1 : 0;
    }
    // B is read first, so its error is the one reported when both would fail.
    if ((e = k_grid(B, gridB, rp, &kB)) != 0 || (e = k_grid(A, gridA, c1, &kA)) != 0)
        return st.fail(e);
    const double m = std::fabs(dot3(c2, r));
    // F has no say when it is not tangential or when N is on r's side; A and B settle it alone.
    if (m > kFlat || dot3(N, r) > 0)
        return kB + kA < 0 ? 1 : 0;
    if (!k_across(F, uvF, mp, &kF))
        return st.fail(2);
    const double t = kB + kA;
    // This case and the next have -kB lying between kA and kF, and there the answer goes against
    // the plain tie rule. With kB = 0.5, kA = -0.7 and kF = -0.2 the sums are 0.3 and -0.2, giving
    // 1, although kA - kF is negative.
    if (kB + kF >= 0 && t <= 0)
        return 1;
    if (kB + kF < 0 && t >= 0)
        return 0;
    return st.tie(kA, kF);
}
