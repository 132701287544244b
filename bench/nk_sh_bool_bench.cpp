// Shell booleans on fresh solids per iteration (building them included): the
// union of two overlapping unit boxes, a box minus a sphere that pockets its
// top face, and one box against N small boxes along its top face, which
// shows the cost of the face-pair loop as N grows. OpenCASCADE's fuse and
// cut of the first two run beside them (`BM_Peer*`).
#include <benchmark/benchmark.h>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <gp_Pnt.hxx>

namespace nk_sh_bool_bench {

namespace {

NK_SHELL* Box(double x, double y, double z, double sx, double sy, double sz)
{
    const double P[3] = {x, y, z}, S[3] = {sx, sy, sz};
    return nk_sh_box_solid(P, S);
}

void FreeAll(NK_SHELL* a, NK_SHELL* b, NK_SHELL* r)
{
    nk_free((void**)&r);
    nk_free((void**)&a);
    nk_free((void**)&b);
}

void BM_ShBoolBoxUnion(benchmark::State& state)
{
    nk_init();
    for (auto _ : state) {
        NK_SHELL* A = Box(0, 0, 0, 1, 1, 1);
        NK_SHELL* B = Box(0.5, 0.5, 0.5, 1, 1, 1);
        int err = 0;
        NK_SHELL* R = nk_sh_union(A, B, 0.01, &err);
        benchmark::DoNotOptimize(R);
        FreeAll(A, B, R);
    }
}
BENCHMARK(BM_ShBoolBoxUnion)->Unit(benchmark::kMillisecond);

void BM_ShBoolBoxMinusSphere(benchmark::State& state)
{
    nk_init();
    const double C[3] = {1, 1, 1.8};
    for (auto _ : state) {
        NK_SHELL* A = Box(0, 0, 0, 2, 2, 2);
        NK_SHELL* B = nk_sh_sphere(C, 0.5);
        int err = 0;
        NK_SHELL* R = nk_sh_diff(A, B, 0.01, &err);
        benchmark::DoNotOptimize(R);
        FreeAll(A, B, R);
    }
}
BENCHMARK(BM_ShBoolBoxMinusSphere)->Unit(benchmark::kMillisecond);

// The big box is united with each small box in turn; each union takes the
// previous result.
void BM_ShBoolBoxRow(benchmark::State& state)
{
    nk_init();
    const int n = (int)state.range(0);
    for (auto _ : state) {
        NK_SHELL* R = Box(0, 0, 0, n + 1.0, 2, 1);
        for (int i = 0; i < n && R; ++i) {
            NK_SHELL* B = Box(i + 0.75, 0.75, 0.5, 0.5, 0.5, 1);
            int err = 0;
            NK_SHELL* U = nk_sh_union(R, B, 0.01, &err);
            if (U) {
                FreeAll(R, B, nullptr);
                R = U;
            } else {
                nk_free((void**)&B);
                if (err)
                    break;
            }
        }
        nk_free((void**)&R);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_ShBoolBoxRow)->RangeMultiplier(2)->Range(1, 50)->Unit(benchmark::kMillisecond);

}  // namespace

// OpenCASCADE's companions on the same solids, building them included.

namespace {

void BM_PeerBoxUnion(benchmark::State& state)
{
    for (auto _ : state) {
        TopoDS_Shape a = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1).Shape();
        TopoDS_Shape b = BRepPrimAPI_MakeBox(gp_Pnt(0.5, 0.5, 0.5), 1, 1, 1).Shape();
        BRepAlgoAPI_Fuse fuse(a, b);
        benchmark::DoNotOptimize(fuse.Shape());
    }
}
BENCHMARK(BM_PeerBoxUnion)->Unit(benchmark::kMillisecond);

void BM_PeerBoxMinusSphere(benchmark::State& state)
{
    for (auto _ : state) {
        TopoDS_Shape a = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2, 2, 2).Shape();
        TopoDS_Shape b = BRepPrimAPI_MakeSphere(gp_Pnt(1, 1, 1.8), 0.5).Shape();
        BRepAlgoAPI_Cut cut(a, b);
        benchmark::DoNotOptimize(cut.Shape());
    }
}
BENCHMARK(BM_PeerBoxMinusSphere)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nk_sh_bool_bench
