// Speed of mesh refinement: two triangles on a curved bicubic patch refined
// to a sag of 0.001 of the patch's box diagonal; reports new faces per
// second (items).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kernel/nk_mesh_fixture.h"

namespace nk_mrefi_bench {

namespace {

NK_SURFACE* CurvedPatch()
{
    std::vector<double> pts;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            pts.push_back(i);
            pts.push_back(j);
            pts.push_back((i == 1 || i == 2) && (j == 1 || j == 2) ? 2.0 : 0.5 * std::sin(i + j));
        }
    NK_SURFACE* s = MakeSurface(3, 0, 3, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, pts);
    nk_set_sbox(s);
    return s;
}

void BM_NkRefineMesh(benchmark::State& state)
{
    NkStart();
    NK_SURFACE* s = CurvedPatch();
    double lo[3], hi[3];
    nk_ob_box_pts(s, lo, hi);
    const double sag = 0.001 * std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) +
                                         (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                         (hi[2] - lo[2]) * (hi[2] - lo[2]));
    double faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NK_MESH* m = Square(1, s);
        state.ResumeTiming();
        nk_refine_mesh(m, sag, 0, 0, 0, 0);
        state.PauseTiming();
        faces += nk_mesh_count(m, 2) - 2;
        nk_free((void**)&m);
        state.ResumeTiming();
    }
    state.SetItemsProcessed((int64_t)faces);
    state.counters["faces"] = faces / (double)state.iterations();
    nk_free((void**)&s);
}
BENCHMARK(BM_NkRefineMesh)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nk_mrefi_bench
