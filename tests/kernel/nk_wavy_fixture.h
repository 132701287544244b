// nk_wavy_fixture.h: a clamped uniform bicubic of n x n spans over
// [0, 10]^2 whose control net samples a height function, for the hit tests
// and the hit benchmark alike.
#pragma once
#include "kernel/nk.h"

inline NK_SURFACE* WavySurface(int n, double (*height)(double x, double y))
{
    NK_SPLINE* ku = nk_bld_bs_kn(1, nullptr, nullptr, 0, 3, n, 0, 0, 1);
    NK_SPLINE* kv = nk_bld_bs_kn(1, nullptr, nullptr, 0, 3, n, 0, 0, 1);
    NK_SURFACE* s = ku && kv ? nk_bld_srf_knots(3, ku, kv) : nullptr;
    nk_free((void**)&ku);
    nk_free((void**)&kv);
    if (!s)
        return nullptr;
    int r = 0;
    for (NK_SNODE* row = s->node0; row; row = row->vnext, ++r) {
        int c = 0;
        for (NK_SNODE* p = row; p; p = p->unext, ++c) {
            p->Pw[0] = 10.0 * c / (n + 2);
            p->Pw[1] = 10.0 * r / (n + 2);
            p->Pw[2] = height(p->Pw[0], p->Pw[1]);
        }
    }
    nk_set_sbox(s);
    return s;
}
