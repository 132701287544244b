// Chaining the new tedges of one face: 5,000 records forming 50 closed
// curves of 100 pieces each, delivered in a shuffled order, joined into 50
// closed chains (target under 100 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kernel/nk.h"

namespace nk_ff_chain_bench {

namespace {

// Times nk_face_tedls_chain alone on records whose vertex ids tell which pieces meet. Each
// iteration builds a fresh ring in the same shuffled order and files it under a zeroed face with
// the timer paused, then chains it with the timer running, and checks and frees the result with
// the timer paused again.
const int kCurves = 50, kPieces = 100;

void BM_FaceTedlsChain(benchmark::State& state)
{
    nk_init();
    std::vector<int> order(kCurves * kPieces);
    for (int i = 0; i < (int)order.size(); ++i)
        order[i] = i;
    std::mt19937 rng(51);
    std::shuffle(order.begin(), order.end(), rng);
    NK_FACE face = {};
    for (auto _ : state) {
        state.PauseTiming();
        NK_TEDL* ring = nullptr;
        for (int i : order) {
            const int c = i / kPieces, k = i % kPieces;
            // Ids start at 1 and no two curves share one. The modulo closes each curve: for c = 2,
            // k = 99 the piece runs from 300 back to 201.
            const int v0 = c * kPieces + k + 1, v1 = c * kPieces + (k + 1) % kPieces + 1;
            NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 1, nullptr, 0,
                                     nullptr);
            NK_TEDL* r = nk_bld_tedl(ring, ring ? ring->prev : nullptr, v0, v1, te, 0, 0, 1, -1);
            if (!ring)
                ring = r;
        }
        NK_FACE_TEDLS* list = nullptr;
        nk_face_tedls_push(ring, nk_face_tedls_entry(&face, &list));
        state.ResumeTiming();
        nk_face_tedls_chain(&list);
        state.PauseTiming();
        int chains = 0, closed = 0;
        for (NK_TEDL_CHAIN* ch = list->chains; ch; ch = ch->next) {
            ++chains;
            // A chain is closed when its last piece ends at the vertex where its first begins.
            closed += ch->head->V_id0 == ch->tail->V_id1;
        }
        if (chains != kCurves || closed != kCurves)
            state.SkipWithError("not 50 closed chains");
        nk_free_face_tedls(&list, 1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FaceTedlsChain)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nk_ff_chain_bench
