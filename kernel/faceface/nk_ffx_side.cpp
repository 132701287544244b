// nk_ffx_side: face evaluation at points where intersection curves meet a
// face's boundary: normals that respect the face's normal flip and signed
// curve derivatives.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

namespace {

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
    if (r >= 0 && face->flipnorm)
        nk_v_scale(-1, N, N, 3);
    return r;
}

int nk_face_nrm(double u, double v, NK_FACE* face, double* P, double* N)
{
    return nk_face_pt_norm(u, v, face, P, nullptr, nullptr, N);
}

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
