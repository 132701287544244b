// Triangulation of a planar face bounded by a regular polygon of N
// straight edges (N = 64, 256, 1024): each front edge scans the candidate
// ring, so the time grows about quadratically. Also two curved shells:
// a capped cylinder (Arg 0) and a sphere (Arg 1).
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"

namespace nk_tri_bench {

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

// The shells of a capped cylinder (radius and height 2) and of a sphere of
// radius 2.
NK_SHELL* CurvedShell(int which)
{
    nk_init();
    const double C[3] = {0, 0, 0}, Q[3] = {0, 0, 2};
    int code = 0;
    NK_SURFACE* s = which == 0 ? nk_srf_cyl(C, Q, 2.0, &code) : nk_srf_sphere(C, 2.0, &code);
    NK_SHELL* sh = nullptr;
    if (which == 0)
        nk_srf_cap_sh(s, &sh);
    else
        sh = nk_srf_to_sh(&s);
    nk_free((void**)&s);
    return sh;
}

void BM_TriCurvedShell(benchmark::State& state)
{
    NK_SHELL* sh = CurvedShell((int)state.range(0));
    for (auto _ : state) {
        NK_MESH* m = nk_tri_shell(sh);
        benchmark::DoNotOptimize(m);
        nk_free((void**)&m);
    }
    nk_free((void**)&sh);
}
BENCHMARK(BM_TriCurvedShell)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nk_tri_bench
