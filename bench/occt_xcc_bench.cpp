// OpenCASCADE's curve-curve intersection on the two crossing cubics of the
// curve-curve benchmark (nk_x_cs_eps_bench.cpp): the same clamped uniform
// cubics of 23 control points on [0, 20], as plane B-spline curves, with
// the same tolerance. The peer's time beside ours, in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

namespace occt_xcc_bench {

namespace {

template <class F>
Handle(Geom2d_BSplineCurve) PeerCubic(F f)
{
    TColgp_Array1OfPnt2d poles(1, 23);
    for (int i = 0; i < 23; ++i) {
        double P[2];
        f(i, P);
        poles.SetValue(i + 1, gp_Pnt2d(P[0], P[1]));
    }
    TColStd_Array1OfReal knots(1, 21);
    TColStd_Array1OfInteger mults(1, 21);
    for (int k = 0; k <= 20; ++k) {
        knots.SetValue(k + 1, k);
        mults.SetValue(k + 1, k == 0 || k == 20 ? 4 : 1);
    }
    return new Geom2d_BSplineCurve(poles, knots, mults, 3);
}

void BM_PeerCurveCurveWaves(benchmark::State& state)
{
    Handle(Geom2d_BSplineCurve) a = PeerCubic([](int i, double* P) {
        P[0] = 0.5 * i;
        P[1] = 2 * std::sin(0.9 * i);
    });
    Handle(Geom2d_BSplineCurve) b = PeerCubic([](int i, double* P) {
        P[0] = 0.5 * i + 0.25;
        P[1] = std::cos(0.7 * i);
    });
    int found = 0;
    for (auto _ : state) {
        Geom2dAPI_InterCurveCurve x(a, b, 1e-6);
        found = x.NbPoints();
        benchmark::DoNotOptimize(found);
    }
    if (found != 7) {
        std::fprintf(stderr, "benchmark fixture check failed: the peer found %d crossings\n", found);
        std::abort();
    }
}
BENCHMARK(BM_PeerCurveCurveWaves)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace occt_xcc_bench
