// A 1000-span rational cubic through the bridge: toolkit record to kernel
// spline and back (target under 1 ms for the round trip), and the same
// curve into a Bezier list for drawing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

namespace hr_nk_bench {

namespace {

// curve holds raw pointers into cv and knot, so the vectors must not grow after the constructor,
// and a copied Fixture would still point at the original's arrays.
struct Fixture {
    std::vector<double> cv, knot;
    HR_Nurb curve = {};
    Fixture()
    {
        nk_init();
        const int spans = 1000, count = spans + 3;
        for (int i = 0; i < count; i++) {
            // The weight stays between 1 and 1.5, and the coordinates are stored multiplied by it.
            const double w = 1.0 + 0.5 * std::sin(0.7 * i) * std::sin(0.7 * i);
            cv.insert(cv.end(), {i * w, 3.0 * std::sin(0.9 * i) * w, 2.0 * std::cos(0.6 * i) * w, w});
        }
        knot = {0, 0};
        // With the ends tripled this gives 2 + 1001 + 2 = 1005 knots, which is count + order - 2 =
        // 1003 + 4 - 2.
        for (int i = 0; i <= spans; i++)
            knot.push_back(i);
        knot.insert(knot.end(), {double(spans), double(spans)});
        curve = {3, 1, 4, count, cv.data(), knot.data()};
    }
};

const Fixture& Data()
{
    // Built on the first call, so nk_init and the setup run before the timed loop.
    static const Fixture f;
    return f;
}

void BM_RationalCubicToKernelAndBack(benchmark::State& state)
{
    const Fixture& f = Data();
    for (auto _ : state) {
        NK_SPLINE* bs = nullptr;
        HR_ConvertNurbToNK_SPLINE(&f.curve, &bs);
        HR_Nurb back = {};
        HR_ConvertNK_SPLINEToNurb(bs, &back);
        benchmark::DoNotOptimize(back.cv);
        // Releasing both results in each pass keeps memory flat and counts toward the measured
        // time.
        std::free(back.cv);
        std::free(back.knot);
        nk_bs_free(&bs);
    }
}
BENCHMARK(BM_RationalCubicToKernelAndBack)->Unit(benchmark::kMicrosecond);

void BM_AddNurbToBezlist(benchmark::State& state)
{
    const Fixture& f = Data();
    for (auto _ : state) {
        Bezlist list = {};
        AddNurbToBezlist(&list, &f.curve);
        benchmark::DoNotOptimize(list.num);
        FreeBezlist(&list);
    }
}
BENCHMARK(BM_AddNurbToBezlist)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace hr_nk_bench
