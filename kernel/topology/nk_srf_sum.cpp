// nk_srf_sum: the translational surface of two splines, every v iso-curve
// the first spline moved along the second.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_num.h"

// Pu + (Pv - B0) over the three coordinates; B0 is the second spline's
// first control point.
static int sum_point(void* data, const double* Pu, const double* Pv, double* out)
{
    const double* B0 = (const double*)data;
    for (int k = 0; k < 3; ++k)
        out[k] = Pu[k] + (Pv[k] - B0[k]);
    return 0;
}

NK_SURFACE* nk_srf_sum(NK_SPLINE* A, NK_SPLINE* B)
{
    if (!A || !B || A->dim != 3 || B->dim != 3 || !A->node0 || !B->node0 || !B->node0->Pw)
        return nullptr;
    // Homogeneous control points would be summed with their weights in
    // them: work on plain copies.
    NK_SPLINE* a = A->rat == -1 ? nk_bs_copy(A, nullptr, nullptr) : A;
    NK_SPLINE* b = B->rat == -1 ? nk_bs_copy(B, nullptr, nullptr) : B;
    NK_SURFACE* srf = nullptr;
    if (a && b) {
        if (a != A)
            nk_bs_to_nonhom(a);
        if (b != B)
            nk_bs_to_nonhom(b);
        double B0[3];
        nk_v_copy(b->node0->Pw, B0, 3);
        srf = nk_srf_from_bs_pair(a, b, sum_point, B0);
    }
    if (a != A)
        nk_bs_free(&a);
    if (b != B)
        nk_bs_free(&b);
    if (!srf)
        return nullptr;
    if (srf->formu == 0 && A->form != 0)
        srf->formu = A->form;
    if (srf->formv == 0 && B->form != 0)
        srf->formv = B->form;
    return srf;
}
