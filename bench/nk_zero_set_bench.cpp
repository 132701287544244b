// Zero sets on a torus of tube radius 0.5 about the circle of radius 2: its
// quartic section by the tilted plane through (0, 0, 0.1) normal to
// (0.3, 0.2, 1), traced and fitted within 1e-4, 1e-5 and 1e-6 (the spans
// made are counted), and its silhouette from an eye by the tube.
#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"

namespace nk_zero_set_bench {

namespace {

struct Torus {
    NK_SURFACE* srf = nullptr;
    Torus()
    {
        static const bool started = nk_init() == 0;
        (void)started;
        const double C[3] = {0, 0, 0}, Z[3] = {0, 0, 1};
        nk_torus(C, Z, 1.5, 0.5, &srf);
    }
    ~Torus() { nk_free((void**)&srf); }
};

// The knot intervals of the curves of a list.
int Spans(NK_LIST* list)
{
    int n = 0;
    for (NK_LINK* k = list ? list->link0 : nullptr; k;) {
        NK_CURVE* c = (NK_CURVE*)k->ob;
        NK_SPLINE* bs = c->bs0;
        do {
            for (NK_NODE* nd = bs->node0; nd && nd != bs->noden; nd = nd->next)
                n += *nd->next->t > *nd->t;
            bs = bs->next;
        } while (bs && bs != c->bs0);
        k = k->next;
        if (k == list->link0) break;
    }
    return n;
}

void BM_NkZeroSetPlaneSection(benchmark::State& state)
{
    Torus t;
    const double tol = state.range(0) == 4 ? 1e-4 : state.range(0) == 5 ? 1e-5 : 1e-6;
    const double P[3] = {0, 0, 0.1}, N[3] = {0.3, 0.2, 1};
    int spans = 0;
    for (auto _ : state) {
        NK_LIST* list = nullptr;
        benchmark::DoNotOptimize(nk_ob_plane_sect(t.srf, P, N, tol, &list));
        spans = Spans(list);
        nk_free((void**)&list);
    }
    state.counters["spans"] = spans;
}

void BM_NkZeroSetSilhouette(benchmark::State& state)
{
    Torus t;
    const double E[3] = {-2.0079, 1.0357, -0.5037};
    for (auto _ : state) {
        NK_LIST* list = nullptr;
        benchmark::DoNotOptimize(nk_ob_silhouette(t.srf, E, 1, 1e-3, &list));
        nk_free((void**)&list);
    }
}

}  // namespace

BENCHMARK(BM_NkZeroSetPlaneSection)->Arg(4)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NkZeroSetSilhouette)->Unit(benchmark::kMillisecond);

}  // namespace nk_zero_set_bench
