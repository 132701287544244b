// The curves the rectangle-rounding and circle previews rebuild at every
// mouse move: a rounded rectangle of circular corners and a full circle in
// a tilted frame, each built and freed (target: under 50 microseconds).
#include <benchmark/benchmark.h>

#include "commands/commands.h"
#include "kernel/nk.h"

namespace shapes_bench {

namespace {

void KernelReady()
{
    static bool done = false;
    if (!done) nk_init();
    done = true;
}

void BM_RoundRectangleCircular(benchmark::State& state)
{
    KernelReady();
    RectangleSpec rect = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2};
    double radius = 0.1;
    for (auto _ : state) {
        void* crv = RoundRectangleCircular(&rect, radius);
        benchmark::DoNotOptimize(crv);
        if (crv) nk_free(&crv);
        radius = radius < 0.9 ? radius + 0.01 : 0.1;
    }
}
BENCHMARK(BM_RoundRectangleCircular)->Unit(benchmark::kMicrosecond);

void BM_NewCircleCurve(benchmark::State& state)
{
    KernelReady();
    CircleSpec c = {{{1, 2, 3}, {0.6, 0.8, 0}, {0, 0, 1}}, 5};
    for (auto _ : state) {
        void* crv = NewCircleCurve(&c);
        benchmark::DoNotOptimize(crv);
        if (crv) nk_free(&crv);
        c.radius = c.radius < 9 ? c.radius + 0.01 : 5;
    }
}
BENCHMARK(BM_NewCircleCurve)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace shapes_bench
