// Kernel interpolation and fitting: the cubic through 10,000 points beside
// the toolkit's cubic through the same points, the cubic approximation of
// 1,000 sketch points at tolerance 0.01, and the surface fit with fairing
// on 6 x 6, 20 x 20 and 40 x 40 spans (the last with one fitted normal).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

namespace nk_fit_bench {

namespace {

void Start()
{
    static bool done = false;
    if (!done) {
        nk_init();
        done = true;
    }
}

std::vector<double> Wave(int n, double step)
{
    std::vector<double> pts;
    for (int i = 0; i < n; ++i) {
        const double x = i * step;
        pts.insert(pts.end(), {x, std::sin(x) + 0.3 * std::sin(3.1 * x), 0.2 * std::cos(0.7 * x)});
    }
    return pts;
}

// Target: no slower than the toolkit's cubic through the same points
// (about 0.5 ms). Freeing the spline is part of each round.
void BM_KernelCubicInterp10k(benchmark::State& state)
{
    Start();
    const std::vector<double> pts = Wave(10000, 0.05);
    NK_CP_LIST* cpl = nullptr;
    nk_pts_to_cpl(3, 10000, pts.data(), &cpl);
    for (auto _ : state) {
        int err = 0;
        NK_SPLINE* bs = nk_bs_cub_interp(cpl, nullptr, 1, nullptr, 1, 0, &err);
        benchmark::DoNotOptimize(bs);
        nk_bs_free(&bs);
    }
    nk_free_cp_list(&cpl);
}
BENCHMARK(BM_KernelCubicInterp10k)->Unit(benchmark::kMillisecond);

void BM_ToolkitCubicInterp10k(benchmark::State& state)
{
    const std::vector<double> pts = Wave(10000, 0.05);
    for (auto _ : state) {
        HR_Nurb nurb = {};
        HR_CubicNurbThroughPoints(3, 10000, pts.data(), 0, nullptr, nullptr, 1, &nurb);
        benchmark::DoNotOptimize(nurb.cv);
        std::free(nurb.cv);
        std::free(nurb.knot);
    }
}
BENCHMARK(BM_ToolkitCubicInterp10k)->Unit(benchmark::kMillisecond);

// Target: under 50 ms.
void BM_CubicApprox1000Sketch(benchmark::State& state)
{
    Start();
    const std::vector<double> pts = Wave(1000, 0.02);
    NK_CP_LIST* cpl = nullptr;
    nk_pts_to_cpl(3, 1000, pts.data(), &cpl);
    for (auto _ : state) {
        int err = 0;
        NK_SPLINE* bs = nk_bs_cub_approx(cpl, 0.01, nullptr, 1, nullptr, 1, 0, &err);
        benchmark::DoNotOptimize(bs);
        nk_bs_free(&bs);
    }
    nk_free_cp_list(&cpl);
}
BENCHMARK(BM_CubicApprox1000Sketch)->Unit(benchmark::kMillisecond);

// Fit of a flat start to a bumpy point cloud with the point-cloud command's
// fairing; the 40 x 40 case with one normal (about 5,500 variables) has a
// target of 5 s.
void BM_SurfaceFit(benchmark::State& state)
{
    Start();
    const int n = (int)state.range(0);
    const bool normal = state.range(1) != 0;
    std::vector<double> uv, P;
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j) {
            const double u = (i + 0.5) / 60, v = (j + 0.5) / 60;
            uv.insert(uv.end(), {u, v});
            P.insert(P.end(), {u, v, 0.1 * std::sin(6 * u) * std::cos(5 * v)});
        }
    const int border[4] = {0, 0, 0, 0};
    const double N[3] = {0, 0, 1}, uvN[2] = {0.5, 0.5};
    for (auto _ : state) {
        state.PauseTiming();
        NK_SURFACE* s = qzr_srf_fit_start(n, n, -0.1, 1.1, -0.1, 1.1);
        state.ResumeTiming();
        const int rc = qzr_srf_fit_points_and_normals(
            s, border, 3600, uv.data(), P.data(), 0, nullptr, nullptr, normal ? 1 : 0, uvN, N, 0,
            nullptr, nullptr, 0.01, 0, 0.0001, 1, 1);
        benchmark::DoNotOptimize(rc);
        state.PauseTiming();
        nk_free_srf(&s);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SurfaceFit)
    ->Args({6, 0})
    ->Args({20, 0})
    ->Args({40, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

}  // namespace nk_fit_bench
