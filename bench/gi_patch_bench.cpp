// The patch fit of "patch" at its largest settings: 600 samples on the four
// straight sides of the saddle z = x y over [-1, 1]^2, fitted by a surface of
// 40 x 40 spans. The fit is checked once before timing: it succeeds and
// passes within 0.05 of the corners (the fairing rounds them
// by about 0.02).
#include <benchmark/benchmark.h>

#include <cmath>

#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

namespace gi_patch_bench {

namespace {

void BM_GiPatchFit(benchmark::State& state)
{
    nk_init();
    const double C[4][3] = {{-1, -1, 1}, {1, -1, -1}, {1, 1, 1}, {-1, 1, -1}};
    void* sides[4];
    for (int i = 0; i < 4; i++) sides[i] = nk_crv_line(C[i], C[(i + 1) % 4], 3);
    const PatchFitSettings saved = PatchSettings;
    PatchSettings.total_points = 600;
    PatchSettings.spans_u = PatchSettings.spans_v = 40;

    NK_SURFACE* srf = nullptr;
    if (GI_FitPatchSurface(&srf, 4, sides) != 0 || !srf) {
        state.SkipWithError("the patch fit failed");
    } else {
        double worst = 0;
        for (const auto& P : C) {
            double uv[2] = {0, 0}, S[3];
            nk_srf_pt_param(srf, P, 0, uv);
            nk_eval2_0(uv[0], uv[1], srf, S);
            worst = std::fmax(worst, std::hypot(S[0] - P[0], S[1] - P[1], S[2] - P[2]));
        }
        if (worst > 0.05) state.SkipWithError("the patch misses a corner");
        state.counters["corner_miss"] = worst;
    }
    nk_free((void**)&srf);
    for (auto _ : state) {
        NK_SURFACE* s = nullptr;
        benchmark::DoNotOptimize(GI_FitPatchSurface(&s, 4, sides));
        nk_free((void**)&s);
    }
    PatchSettings = saved;
    for (void* ob : sides) nk_free(&ob);
}
BENCHMARK(BM_GiPatchFit)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace gi_patch_bench
