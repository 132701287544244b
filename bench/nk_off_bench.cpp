// The planar offset of a wavy cubic: 23 control points (0.5 i, 2 sin 0.9 i)
// of a clamped cubic on [0, 20], offset by 0.2 within 1e-4, beside
// OpenCASCADE's approximation of the same offset curve to 1e-4 (C1, degree
// 5).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <Geom2dConvert_ApproxCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include "kernel/nk.h"

namespace nk_off_bench {

namespace {

// Offsets one planar cubic by 0.2 with the kernel and with OpenCASCADE, each in its own benchmark.
// kPts and Y feed both, so the two source curves have the same control points. The source is built
// before timing, while the offset and its setup objects are made anew in every pass. The spans
// counter holds the count from the last successful pass.
constexpr int kPts = 23;

double Y(int i)
{
    return 2.0 * std::sin(0.9 * i);
}

NK_CURVE* Wavy()
{
    NK_SPLINE* bs = nk_bld_bs_kn(3, nullptr, nullptr, 0, 3, kPts - 3, 0, 0, 1);
    int i = 0;
    // Stops at the first node without a point as well as at the end of the list, so Pw is never
    // null in the body.
    for (NK_NODE* p = bs->node0; p && p->Pw; p = p->next, ++i) {
        p->Pw[0] = 0.5 * i;
        p->Pw[1] = Y(i);
        p->Pw[2] = 0.0;
    }
    nk_set_bs_box(bs);
    return nk_bs_to_crv(bs);
}

void BM_CrvOffset(benchmark::State& state)
{
    nk_init();
    NK_CURVE* crv = Wavy();
    const double N[3] = {0, 0, 1};
    int spans = 0;
    for (auto _ : state) {
        NK_OFF_PAR* par = nk_bld_off(N, 0, 0.2, 1e-4, nullptr);
        int err = 0;
        NK_CURVE* off = nk_crv_off(crv, par, &err);
        if (!off)
            state.SkipWithError("offset failed");
        else
            spans = off->bs0->n;
        nk_free((void**)&off);
        nk_free_off(&par);
    }
    state.counters["spans"] = spans;
    nk_free((void**)&crv);
}
BENCHMARK(BM_CrvOffset)->Unit(benchmark::kMicrosecond);

void BM_OcctOffsetApprox(benchmark::State& state)
{
    TColgp_Array1OfPnt2d poles(1, kPts);
    for (int i = 0; i < kPts; ++i)
        poles.SetValue(i + 1, gp_Pnt2d(0.5 * i, Y(i)));
    // Only distinct knots are listed: 21 of them for 20 spans. The multiplicities add up to 4 + 19
    // + 4 = 27, which is 23 poles + degree 3 + 1.
    TColStd_Array1OfReal knots(1, kPts - 2);
    TColStd_Array1OfInteger mults(1, kPts - 2);
    for (int i = 0; i < kPts - 2; ++i) {
        knots.SetValue(i + 1, i);
        mults.SetValue(i + 1, i == 0 || i == kPts - 3 ? 4 : 1);
    }
    Handle(Geom2d_BSplineCurve) bs = new Geom2d_BSplineCurve(poles, knots, mults, 3);
    int segs = 0;
    for (auto _ : state) {
        Handle(Geom2d_OffsetCurve) off = new Geom2d_OffsetCurve(bs, 0.2);
        // At most 200 segments of degree 5 or less may be used to reach the tolerance.
        Geom2dConvert_ApproxCurve approx(off, 1e-4, GeomAbs_C1, 200, 5);
        if (!approx.HasResult())
            state.SkipWithError("approximation failed");
        else
            segs = approx.Curve()->NbKnots() - 1;
    }
    state.counters["spans"] = segs;
}
BENCHMARK(BM_OcctOffsetApprox)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace nk_off_bench
