// Closest point on a 100-span cubic: the local search from a nearby guess,
// the search through a tree kept between queries, and the search that
// builds its own tree per query.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "src/hr/hr.h"

namespace {

struct Fixture {
    std::vector<double> cv, knot, targets, guesses;
    HR_Nurb curve = {};
    Fixture()
    {
        const int spans = 100, count = spans + 3;
        for (int i = 0; i < count; i++)
            cv.insert(cv.end(), {double(i), 3.0 * std::sin(0.9 * i), 2.0 * std::cos(0.6 * i)});
        knot = {0, 0};
        for (int i = 0; i <= spans; i++)
            knot.push_back(i);
        knot.insert(knot.end(), {double(spans), double(spans)});
        curve = {3, 0, 4, count, cv.data(), knot.data()};
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> t(0, spans), off(-1.5, 1.5);
        for (int q = 0; q < 256; q++) {
            double u = t(rng), P[3];
            HR_EvNurbPoint(&curve, 0, u, P);
            targets.insert(targets.end(), {P[0] + off(rng), P[1] + off(rng), P[2] + off(rng)});
            guesses.push_back(u);
        }
    }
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
    const Fixture& f = Data();
    size_t q = 0;
    for (auto _ : state) {
        double t = 0;
        HR_EvNurbClosestPoint(1, &f.curve, 0, 100, &f.targets[3 * (q % 256)], &t);
        benchmark::DoNotOptimize(t);
        q++;
    }
}
BENCHMARK(BM_ClosestPointOwnTree);

}  // namespace
