// One drag step of the curve-edit engine on a cubic of 5,000 spans: the
// point moved (the maps applied and the join kept), then the whole curve
// shown again as it would be during the drag: its Bezier spans rebuilt and
// flattened into screen lines of a 1920 x 1080 view. Target: under 16 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/app.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkbez.h"

namespace nk_crv_edit_bench {

namespace {
struct KernelUp {
    KernelUp() { nk_init(); }
} kernel_up;

// A clamped uniform cubic of the given spans winding along x in [-25, 25].
NK_CURVE* LongCubic(int spans)
{
    NK_SPLINE* bs = nk_bld_bs_kn(3, nullptr, nullptr, 0, 3, spans, 0, 0, 1);
    int i = 0;
    for (NK_NODE* p = bs->node0; p; p = p->next, ++i) {
        const double x = -25.0 + 50.0 * i / (spans + 2);
        p->Pw[0] = x;
        p->Pw[1] = 5 * std::sin(0.3 * i);
        p->Pw[2] = 0;
    }
    nk_set_bs_box(bs);
    return nk_bs_to_crv(bs);
}
}  // namespace

static void BM_CurveDragStep5000Spans(benchmark::State& state)
{
    NK_CURVE* crv = LongCubic(5000);
    Viewport vp = {};
    vp.width = 1920;
    vp.height = 1080;
    vp.projection = PARALLEL;
    vp.viewplanesize = 30;
    vp.cameradist = 100;
    UpdateViewportProjection(&vp);
    CurveEditHandle* h = nullptr;
    int editable[3];
    double X[3], D[3], T[3];
    if (BeginCurveEdit(crv, 2500.5, &h, editable, X, D, T) != 0) {
        state.SkipWithError("no edit");
        nk_free((void**)&crv);
        return;
    }
    Dlist* lists = nullptr;
    Dlist* dl = NewDlist(&lists, &vp, 20000, 0);
    const double y0 = X[1];
    int step = 0;
    for (auto _ : state) {
        X[1] = y0 + 0.01 * (++step % 100);
        UpdateCurveEdit(h, 0, X, D, T);
        Bezlist spans = {};
        AddNkCurveToBezlist(&spans, crv);
        dl->numlines = 0;
        for (int i = 0; i < spans.num; ++i)
            AddBezierToDlist(dl, &spans.bez[i], &vp, vp.bbmatrix, 0.5);
        FreeBezlist(&spans);
        benchmark::DoNotOptimize(dl->numlines);
    }
    FreeDlists(&lists);
    EndCurveEdit(&h);
    nk_free((void**)&crv);
}
BENCHMARK(BM_CurveDragStep5000Spans)->Unit(benchmark::kMillisecond);

}  // namespace nk_crv_edit_bench
