// The rolling-ball blend engine: the four blends of "rb" around the top
// face of the box 0,0,0 / 2,2,2 at radius 0.5 (sections, rails, refinement
// test, crossing test and the lofted surfaces), without picking or scene.
#include <benchmark/benchmark.h>

#include "gi/gi.h"
#include "kernel/nk.h"

namespace gi_blend_bench {

namespace {

void BM_RollingBallBoxTop(benchmark::State& state)
{
    nk_init();
    const double P[3] = {0, 0, 0}, S[3] = {2, 2, 2};
    NK_SHELL* box = nk_sh_box_solid(P, S);
    NK_FACE* top = nullptr;
    for (int k = 0; box && k < nk_count(box); k++) {
        NK_FACE* f = (NK_FACE*)nk_child(box, k);
        if (f && f->box && f->box->min[2] > 1.999) top = f;
    }
    if (!top) {
        state.SkipWithError("no box");
        return;
    }
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    int made = 0;
    for (auto _ : state) {
        BlendRecord* ring = nullptr;
        GI_MakeEdgeBlends(top, 0.5, tol, &ring);
        made = 0;
        if (BlendRecord* r = ring) {
            do {
                GI_RunBlendPipeline(r, 1);
                if (r->result) {
                    made++;
                    nk_free((void**)&r->result);
                }
                r = r->next;
            } while (r != ring);
        }
        GI_FreeBlendRing(ring);
    }
    if (made != 4) state.SkipWithError("not four blends");
    nk_free((void**)&box);
}
BENCHMARK(BM_RollingBallBoxTop)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace gi_blend_bench
