// OpenCASCADE's parameter curve of a curve lying on a surface, on the pair
// of the parameter-curve benchmark (nk_pcrv_bench.cpp): the bicubic with
// control points (x, y, x^2 - y^2 + 0.3xy), x, y = i/5, knots 0, 1/3, 2/3, 1
// clamped both ways, and its iso-curve v = 0.35, projected with the
// library's default tolerance. The peer's time beside ours, in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <Geom2d_Curve.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

namespace occt_pcrv_bench {

namespace {

Handle(Geom_BSplineSurface) PeerSaddle()
{
    TColgp_Array2OfPnt poles(1, 6, 1, 6);
    for (int a = 0; a < 6; ++a)
        for (int j = 0; j < 6; ++j) {
            const double x = a / 5.0, y = j / 5.0;
            poles.SetValue(a + 1, j + 1, gp_Pnt(x, y, x * x - y * y + 0.3 * x * y));
        }
    TColStd_Array1OfReal knots(1, 4);
    TColStd_Array1OfInteger mults(1, 4);
    for (int k = 0; k < 4; ++k) {
        knots.SetValue(k + 1, k / 3.0);
        mults.SetValue(k + 1, k == 0 || k == 3 ? 4 : 1);
    }
    return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
}

void BM_PeerPcrvOfIsoCurve(benchmark::State& state)
{
    Handle(Geom_BSplineSurface) srf = PeerSaddle();
    Handle(Geom_Curve) iso = srf->VIso(0.35);
    Handle(Geom2d_Curve) pc;
    for (auto _ : state) {
        pc = GeomProjLib::Curve2d(iso, srf);
        benchmark::DoNotOptimize(pc);
    }
    // The same check as ours at 50 samples: on v = 0.35 and on the curve.
    bool ok = !pc.IsNull();
    const double t0 = iso->FirstParameter(), t1 = iso->LastParameter();
    for (int k = 0; ok && k <= 50; ++k) {
        const double t = t0 + (t1 - t0) * k / 50.0;
        const gp_Pnt2d Q = pc->Value(t);
        ok = std::fabs(Q.Y() - 0.35) <= 1e-6 && srf->Value(Q.X(), Q.Y()).Distance(iso->Value(t)) <= 1e-6;
    }
    if (!ok) {
        std::fprintf(stderr, "benchmark fixture check failed: the peer's parameter curve\n");
        std::abort();
    }
}
BENCHMARK(BM_PeerPcrvOfIsoCurve)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace occt_pcrv_bench
