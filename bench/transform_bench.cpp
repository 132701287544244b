// The transform machinery: TransformSelected of 10,000 selected lines
// replaced by moved copies, without redraw (aim: under 100 ms), and the
// point function of Twist (aim: under 100 ns a point).
#include <benchmark/benchmark.h>

#include "app/app.h"
#include "commands/commands.h"
#include "commands/transform_ask.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

namespace transform_bench {

namespace {

void BM_TransformSelected10000Lines(benchmark::State& state)
{
    nk_init();
    CreateClassTable();
    NkObjectClassIndex = NextClassIndex();
    SetNkObjectClassSlots(NkObjectClassIndex);
    InstallDisplayHooks();
    InitLayers();
    CheckLayers();
    InitUndoStacks();
    NumUndo = NumRedo = 0;
    for (int i = 0; i < 10000; i++) {
        // Line i runs from (0, i, 0) to (1, i, 0), giving parallel lines one unit apart.
        const double pair[6] = {0, 1.0 * i, 0, 1, 1.0 * i, 0};
        Header* h = NewNkObject(NewLineCurve(pair));
        h->flags |= HEADER_SELECTED;
        HookupHeader(h);
    }
    MoveSpec m = {};
    // Sets the x component of both vectors, a move by one unit along x; the rest stay zero.
    m.delta[0] = m.offset[0] = 1;
    for (auto _ : state) {
        InitUndoRecord(&CommandUndoRecord);
        TransformSelected(TranslatePoint, &m, Similarity, 0);
        // Closing the undo record is kept out of the measured time, while starting it is included.
        state.PauseTiming();
        CloseUndoRecord(&CommandUndoRecord, 1);
        state.ResumeTiming();
    }
    // The objects and undo records go before the class table, because headers refer to its slots
    // by index.
    FreeAllHeaders();
    FreeUndoStacks();
    FreeClassTable();
    FreeLayers();
}
BENCHMARK(BM_TransformSelected10000Lines)->Unit(benchmark::kMillisecond);

void BM_TwistPoint(benchmark::State& state)
{
    TwistSpec t = {};
    t.axis[5] = 10;
    PrepareTwistAxis(&t);
    t.angle = 1.5707963267948966;
    double P[3] = {1, 0, 5}, Q[3];
    for (auto _ : state) {
        TwistPoint(P, Q, &t);
        benchmark::DoNotOptimize(Q);
        // Feeds each result into the next call, so the calls form a chain and can't be computed
        // once and reused. If z comes back as 5, the next input is 5.000000001.
        P[2] = Q[2] + 1e-9;
    }
}
BENCHMARK(BM_TwistPoint);

}  // namespace

}  // namespace transform_bench
