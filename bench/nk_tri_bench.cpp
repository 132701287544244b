// Triangulation of a planar face bounded by a regular polygon of N
// straight edges (N = 64, 256, 1024): each front edge scans the candidate
// ring, so the time grows about quadratically.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"

namespace {

NK_FACE* PolygonFace(int n)
{
    nk_init();
    NK_CURVE* loop = nullptr;
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * ((i + 1) % n) / n;
        const double A[3] = {std::cos(a0), std::sin(a0), 0};
        const double B[3] = {std::cos(a1), std::sin(a1), 0};
        NK_CURVE* side = nk_crv_line(A, B, 3);
        if (!loop) {
            loop = side;
            loop->form = -1;
            continue;
        }
        nk_crv_append(loop, side);
        nk_free((void**)&side);
    }
    loop->form = 0;
    nk_crv_shift_t(0.0, loop);
    nk_set_crv_form(loop);
    int code = 0;
    NK_FACE* face = nk_face_planar_crv(loop, 1e-6, 1e-6, &code, nullptr);
    nk_free((void**)&loop);
    return face;
}

void BM_TriPolygonFace(benchmark::State& state)
{
    NK_FACE* face = PolygonFace((int)state.range(0));
    for (auto _ : state) {
        NK_MESH* m = nk_tri_face(face);
        benchmark::DoNotOptimize(m);
        nk_free((void**)&m);
    }
    nk_free((void**)&face);
}
BENCHMARK(BM_TriPolygonFace)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
