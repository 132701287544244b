// Iso-curves of the bicubic of 10 x 10 spans of hr_surface_bench.cpp: the
// kernel's exact iso-curve at fixed u refilling one spline, beside the
// toolkit's iso-curve vertices, at 64 parameters across the domain.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_iso_bench {

namespace {

// Times taking iso-curves of one B-spline surface, first with the kernel, then with the toolkit.
// Both benchmarks build the same surface and walk the same 64 parameters per round, counting a
// curve as an item, so their item rates compare directly.
const int kParams = 64;

NK_SURFACE* IsoSurface()
{
    const int spans = 10, n = spans + 3;
    // Each end value appears three times: 2 + 11 + 2 = 15 knots, which is n + degree - 1 = 13 + 3
    // - 1.
    std::vector<double> knots = {0, 0}, pts;
    for (int i = 0; i <= spans; i++)
        knots.push_back(i);
    knots.insert(knots.end(), {double(spans), double(spans)});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            pts.insert(pts.end(), {double(i), double(j), std::sin(0.7 * i) * std::cos(0.4 * j)});
    return MakeSurface(3, 0, 3, 3, 0, knots, knots, pts);
}

void BM_NkSrfIsoU(benchmark::State& state)
{
    NkStart();
    NK_SURFACE* s = IsoSurface();
    NK_SPLINE* out = nk_srf_iso_u(0.5, s, nullptr);
    for (auto _ : state) {
        // The parameters run from 10 * 0.37 / 64 = 0.058 to 9.90, inside the domain and never on a
        // knot.
        for (int k = 0; k < kParams; ++k)
            benchmark::DoNotOptimize(nk_srf_iso_u(10.0 * (k + 0.37) / kParams, s, out));
    }
    state.SetItemsProcessed(state.iterations() * kParams);
    nk_bs_free(&out);
    nk_free_srf(&s);
}

void BM_HrSrfIsoCurveCVs(benchmark::State& state)
{
    NkStart();
    NK_SURFACE* s = IsoSurface();
    ToolkitSurface tk(s);
    // Room for points 0 to 12 of three coordinates.
    std::vector<double> cv(13 * 3);
    for (auto _ : state) {
        for (int k = 0; k < kParams; ++k)
            HR_GetNurbSrfIsoCurveCVs(&tk.srf, 1, 10.0 * (k + 0.37) / kParams, 0, 12, cv.data());
        benchmark::DoNotOptimize(cv.data());
    }
    state.SetItemsProcessed(state.iterations() * kParams);
    nk_free_srf(&s);
}

}  // namespace

BENCHMARK(BM_NkSrfIsoU);
BENCHMARK(BM_HrSrfIsoCurveCVs);

}  // namespace nk_iso_bench
