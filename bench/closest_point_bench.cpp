// Closest point on a 100-span cubic: the local search from a nearby guess,
// the search through a tree kept between queries, and the search that
// builds its own tree per query.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/wavy_curve.h"
#include "src/hr/hr.h"

namespace closest_point_bench {

namespace {

struct Fixture : wavy_curve::WavyCurve {
    Fixture() : WavyCurve(100) {}
};

const Fixture& Data()
{
    static const Fixture f;
    return f;
}

void BM_ClosestPointLocal(benchmark::State& state)
{
    const Fixture& f = Data();
    size_t q = 0;
    for (auto _ : state) {
        double t = f.guesses[q % 256];
        HR_EvNurbClosestPoint(0, &f.curve, 0, 100, &f.targets[3 * (q % 256)], &t);
        benchmark::DoNotOptimize(t);
        q++;
    }
}
BENCHMARK(BM_ClosestPointLocal);

void BM_ClosestPointKeptTree(benchmark::State& state)
{
    const Fixture& f = Data();
    HR_NurbTree* tree = nullptr;
    HR_CreateNurbTree(&f.curve, &tree);
    size_t q = 0;
    for (auto _ : state) {
        double t = 0;
        HR_EvNurbClosestPoint(2, tree, 0, 100, &f.targets[3 * (q % 256)], &t);
        benchmark::DoNotOptimize(t);
        q++;
    }
    HR_FreeNurbTree(&tree);
}
BENCHMARK(BM_ClosestPointKeptTree);

void BM_ClosestPointOwnTree(benchmark::State& state)
{
    wavy_curve::TimeOwnTree(state, Data());
}
BENCHMARK(BM_ClosestPointOwnTree);

}  // namespace

}  // namespace closest_point_bench
