// One mouse move with the end snap over a scene of 2,000 curves, and the
// nearest-segment search of a 2,000-segment display list (aim: each under
// 5 ms per move).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "app/app.h"
#include "display/display.h"
#include "kernel/nk.h"

namespace {

void BM_EndSnapOver2000Curves(benchmark::State& state)
{
    nk_init();
    Viewport vp = {};
    vp.width = 1280;
    vp.height = 1024;
    vp.projection = PARALLEL;
    vp.viewplanesize = 120;
    vp.cameradist = 100;
    vp.cplane = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    UpdateViewportProjection(&vp);

    const int saved_class = NkObjectClassIndex;
    NkObjectClassIndex = 7;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> c(-50, 50);
    std::vector<Header> headers(2000);
    std::vector<DisplayNode> nodes(2000);
    for (size_t i = 0; i < headers.size(); i++) {
        const double a[3] = {c(rng), c(rng), 0}, b[3] = {c(rng), c(rng), 0};
        nodes[i] = {};
        nodes[i].nkobp = nk_crv_line(a, b, 3);
        headers[i] = {};
        headers[i].class_index = 7;
        headers[i].display = &nodes[i];
        HookupHeader(&headers[i]);
    }
    std::uniform_int_distribution<int> x(0, vp.width - 1), y(0, vp.height - 1);
    size_t found = 0;
    for (auto _ : state) {
        const double screen[2] = {double(x(rng)), double(y(rng))};
        double p[3];
        void* ob = nullptr;
        found += SnapToEnd(screen, 10, p, &vp, &ob);
    }
    benchmark::DoNotOptimize(found);
    for (size_t i = 0; i < headers.size(); i++) {
        UnlinkHeader(&headers[i]);
        nk_free(&nodes[i].nkobp);
    }
    NkObjectClassIndex = saved_class;
}
BENCHMARK(BM_EndSnapOver2000Curves)->Unit(benchmark::kMillisecond);

void BM_NearestDlistLine(benchmark::State& state)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> c(0, 1279);
    std::vector<ScreenSegment> segs(2000);
    for (ScreenSegment& s : segs)
        s = {int16_t(c(rng)), int16_t(c(rng)), int16_t(c(rng)), int16_t(c(rng))};
    size_t found = 0;
    for (auto _ : state) {
        const double p[2] = {double(c(rng)), double(c(rng))};
        double d;
        found += NearestDlistLine(p, 5, segs.data(), int(segs.size()), 1, &d) >= 0;
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_NearestDlistLine)->Unit(benchmark::kMicrosecond);

}  // namespace
