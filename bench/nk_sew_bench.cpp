// Sewing a 10 x 10 grid of unit-square faces: nk_face_join_edges over the
// 180 pairs of neighbouring faces, each joining one shared side (180 joins).
// Target under 12 ms for the whole grid.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/nk_sheet.h"
#include "kernel/nk.h"

namespace nk_sew_bench {

namespace {

const int kN = 10;

// The face z = 0 over the cell (i, j), its parameters the unit square, with
// four naked tedges owning straight edges, counter-clockwise.
NK_FACE* Cell(int i, int j)
{
    NK_SURFACE* s = nk_bld_srf_bez(3, 0, 1, 1, 0, 0, 0, 0);
    int r = 0;
    for (NK_SNODE* row = s->node0; row; row = row->vnext, ++r) {
        int c = 0;
        for (NK_SNODE* p = row; p; p = p->unext, ++c) {
            p->Pw[0] = i + c;
            p->Pw[1] = j + r;
            p->Pw[2] = 0;
        }
    }
    nk_set_sbox(s);
    const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    NK_TEDGE* first = nullptr;
    NK_TEDGE* last = nullptr;
    for (int k = 0; k < 4; ++k) {
        const double* a = uv[k];
        const double* b = uv[(k + 1) % 4];
        NK_CURVE* edge = nk_sheet::Curve(
            nk_sheet::Spline(3, 1, {i + a[0], j + a[1], 0, i + b[0], j + b[1], 0}));
        NK_CURVE* pedge = nk_sheet::Curve(nk_sheet::Spline(2, 1, {a[0], a[1], b[0], b[1]}));
        last = nk_bld_te(nullptr, last, nullptr, edge, 1e-6, 0, -1, 1, pedge, 0, nullptr);
        if (!first)
            first = last;
    }
    NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, s, 0, 0,
                             nk_bld_bnd(nullptr, nullptr, nullptr, 0, first));
    nk_set_face_box(f);
    return f;
}

void BM_SewGrid(benchmark::State& state)
{
    nk_init();
    long joins = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<NK_FACE*> f;
        for (int j = 0; j < kN; ++j)
            for (int i = 0; i < kN; ++i)
                f.push_back(Cell(i, j));
        state.ResumeTiming();
        joins = 0;
        for (int j = 0; j < kN; ++j)
            for (int i = 0; i < kN; ++i) {
                if (i + 1 < kN)
                    joins += nk_face_join_edges(f[j * kN + i], f[j * kN + i + 1], 1e-6);
                if (j + 1 < kN)
                    joins += nk_face_join_edges(f[j * kN + i], f[(j + 1) * kN + i], 1e-6);
            }
        state.PauseTiming();
        for (NK_FACE*& x : f)
            nk_free_face(&x);
        state.ResumeTiming();
    }
    state.counters["joins"] = (double)joins;
}
BENCHMARK(BM_SewGrid)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nk_sew_bench
