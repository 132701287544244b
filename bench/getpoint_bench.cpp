// Point input candidates: ComputeMousePoint followed by
// ApplyDistanceConstraint for mouse positions spread over a 1280 x 1024
// perspective view, in the construction plane (0), along a tracking line
// (3), on the elevator (5) and on a tilted working plane (6), with grid
// snap, ortho and a distance from the base point on (aim: under 1 us per
// candidate).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "app/app.h"
#include "display/display.h"

namespace getpoint_bench {

namespace {

void BM_MouseCandidate(benchmark::State& state)
{
    Viewport vp = {};
    vp.width = 1280;
    vp.height = 1024;
    vp.projection = PERSPECTIVE;
    vp.viewplanesize = 0.12;
    vp.cameradist = 100;
    vp.clipdist = 1e-5;
    vp.Angle2 = 1.0;  // tilted, so that no mode looks along its geometry
    vp.Angle3 = 0.6;
    vp.cplane = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    vp.snapsize = 1;
    UpdateViewportProjection(&vp);
    GridSnapOn = 1;
    OrthoAngle = 1.5707963267948966;

    GETPOINT gp;
    InitGetPoint(&gp);
    gp.viewport = &vp;
    gp.mode = int(state.range(0));
    gp.has_base = 1;
    gp.base[0] = 1;
    gp.base[1] = 2;
    gp.distance = 5;
    gp.track_base[0] = gp.track_base[1] = 1;
    gp.track_dir[gp.mode == 5 ? 2 : 0] = 1;
    const double r = 0.5 * 1.4142135623730951;
    gp.plane = {{0, 0, 1}, {r, r, 0}, {0, 0.6, 0.8}};
    const int ortho = gp.mode == 0 || gp.mode == 6;

    std::mt19937 rng(11);
    std::uniform_int_distribution<int> x(0, vp.width - 1), y(0, vp.height - 1);
    std::vector<double> screens(2 * 1024);
    for (size_t k = 0; k < screens.size(); k += 2) {
        screens[k] = x(rng);
        screens[k + 1] = y(rng);
    }
    size_t i = 0, ok = 0;
    for (auto _ : state) {
        gp.screen[0] = screens[i];
        gp.screen[1] = screens[i + 1];
        i = (i + 2) & (screens.size() - 1);
        if (ComputeMousePoint(&gp, ortho) == 0) ok += ApplyDistanceConstraint(&gp);
        benchmark::DoNotOptimize(gp.point);
    }
    state.counters["accepted"] = benchmark::Counter(double(ok) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MouseCandidate)->Arg(0)->Arg(3)->Arg(5)->Arg(6);

}  // namespace

}  // namespace getpoint_bench
