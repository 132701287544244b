// Line-surface hits through a kept hit context: vertical pick rays
// against a wavy bicubic of 10 x 10 spans, as point input on a surface
// sends them at every mouse move. The fixture checks every hit's height
// before timing and reports a miss instead of timing it.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/nk.h"
#include "kernel/nk_wavy_fixture.h"

namespace nk_srf_ray_bench {

namespace {

double Height(double x, double y) { return 0.3 * std::sin(x) * std::cos(0.7 * y); }


void BM_RayHitKeptContext(benchmark::State& state)
{
    nk_init();
    // 13 x 13 control points sampling the height.
    NK_SURFACE* srf = WavySurface(10, Height);
    void* ctx = nullptr;
    if (nk_srf_ray_new(srf, &ctx) != 0) {
        state.SkipWithError("no hit context");
        nk_free((void**)&srf);
        return;
    }
    const double D[3] = {0, 0, -1};
    // Each ray must land on the surface point below its start.
    for (int i = 0; i < 20; ++i) {
        const double P[3] = {0.25 + 0.47 * i, 9.6 - 0.45 * i, 10};
        double t = 0, uv[2] = {0, 0}, Q[3] = {0, 0, 0}, S[3] = {0, 0, 0};
        if (nk_srf_ray_hit(P, D, 0, ctx, &t, uv, Q) != 1 ||
            nk_eval2_0(uv[0], uv[1], srf, S) < 0 || std::fabs(Q[0] - P[0]) > 1e-6 ||
            std::fabs(S[2] - Q[2]) > 1e-6) {
            // Reported, not timed: a build without the general hit search
            // finds nothing on this surface.
            state.SkipWithError("a ray missed the surface below it");
            nk_srf_ray_free(&ctx);
            nk_free((void**)&srf);
            return;
        }
    }
    long hits = 0, rays = 0;
    for (auto _ : state) {
        const long k = rays++;
        const double P[3] = {0.05 + 0.0097 * (k % 1000), 0.05 + 0.0089 * ((k * 7) % 1000), 10};
        double t = 0;
        hits += nk_srf_ray_hit(P, D, 0, ctx, &t, nullptr, nullptr);
        benchmark::DoNotOptimize(t);
    }
    state.counters["hit_share"] = rays ? (double)hits / (double)rays : 0.0;
    nk_srf_ray_free(&ctx);
    nk_free((void**)&srf);
}
BENCHMARK(BM_RayHitKeptContext)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace nk_srf_ray_bench
