// nk_srf_iso_len: the average length of a few iso-curves of a surface,
// each measured by two chords per span (start to middle, middle to end).
// The estimate is cheap and stable, which is what the reparametrisation
// of fillet surfaces needs; it is not an arc length.
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/construct/nk_construct.h"

double nk_srf_avg_iso_len(NK_SURFACE* srf, int dir, int count)
{
    if (!srf || !srf->node0 || !srf->noden)
        return 0.0;
    if (count < 1)
        count = 1;
    const double a = dir ? *srf->node0->u : *srf->node0->v;
    const double b = dir ? *srf->noden->u : *srf->noden->v;
    const double h = (b - a) / (count + 1);
    // One spline refilled for every iso-curve.
    NK_SPLINE* iso = nullptr;
    double sum = 0.0;
    for (int k = 1; k <= count; ++k) {
        NK_SPLINE* got = nk_srf_iso(dir ? 0 : 1, a + k * h, srf, iso);
        if (!got)
            continue;
        iso = got;
        sum += nk_bs_approx_len(iso);
    }
    nk_free((void**)&iso);
    return sum / count;
}
