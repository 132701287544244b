// The mesher's grid preparation and build of the wavy graph at 20 degrees,
// aspect 4 and 20000 triangles, and the flattening of a 1000-span curve at
// 15 degrees. Each checks its result once before timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "hr/hr_mesh_fixture.h"

namespace {

void BM_MeshWavyGraph(benchmark::State& state)
{
    WavyGraph S;
    HR_MeshParams p = MeshParamsForAngle(20);
    p.aspect_ratio = 4;
    p.max_triangles = 20000;
    auto run = [&]() {
        HR_MeshInput* in = nullptr;
        HR_Mesh* m = nullptr;
        int leaves = -1;
        if (HR_PrepareMeshInput(&S.s, 0, 0, 0, 0, &p, &in) == 0 && HR_BuildMesh(in, &m) == 0)
            leaves = m->leaf_count;
        std::free(in);
        HR_DestroyMesh(&m);
        return leaves;
    };
    if (run() < 16) {
        state.SkipWithError("the wavy graph was not meshed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(run());
}
BENCHMARK(BM_MeshWavyGraph)->Unit(benchmark::kMillisecond);

// A cubic of 1000 spans winding in the plane.
void BM_FlattenLongCurve(benchmark::State& state)
{
    const int spans = 1000, count = spans + 3;
    std::vector<double> cv, knot{0, 0};
    for (int i = 0; i < count; i++)
        cv.insert(cv.end(), {double(i), std::sin(0.8 * i), 0.3 * std::cos(0.5 * i)});
    for (int i = 0; i <= spans; i++)
        knot.push_back(i);
    knot.insert(knot.end(), {double(spans), double(spans)});
    HR_Nurb c = {3, 0, 4, count, cv.data(), knot.data()};
    const double angle = 15 * 0.017453292519943295;
    auto run = [&]() {
        HR_Polyline pl = {};
        const int rc = HR_NurbToPolyline(&c, 0, spans, 1, 0, 0, angle, 0, 0, 0, 0, &pl);
        const int n = rc == 0 ? pl.count : -1;
        HR_FreePolyline(&pl);
        return n;
    };
    if (run() < spans) {
        state.SkipWithError("the curve was not flattened");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(run());
}
BENCHMARK(BM_FlattenLongCurve)->Unit(benchmark::kMillisecond);

}  // namespace
