// Shell unions of the boolean command "bu": a box with a cylinder through
// it and two crossing cylinders, each union on fresh copies made outside
// the timing. Targets: under 4 ms and under 27 ms. OpenCASCADE's fuse of
// the same pairs runs beside them (`BM_PeerUnion*`).
#include <benchmark/benchmark.h>

#include "kernel/nk.h"

namespace {

// A closed cylinder from A to B of radius r: the surface with planar caps.
NK_SHELL* Cylinder(const double* A, const double* B, double r)
{
    int code = 0;
    NK_SURFACE* s = nk_srf_cyl(A, B, r, &code);
    NK_SHELL* sh = nullptr;
    if (s && nk_srf_cap_sh(s, &sh) != 0) sh = nullptr;
    nk_free_srf(&s);
    return sh;
}

void Union(benchmark::State& state, NK_SHELL* a, NK_SHELL* b)
{
    if (!a || !b) {
        state.SkipWithError("operands not made");
        return;
    }
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    for (auto _ : state) {
        state.PauseTiming();
        NK_SHELL* ca = (NK_SHELL*)nk_copy(a);
        NK_SHELL* cb = (NK_SHELL*)nk_copy(b);
        int err = 0;
        state.ResumeTiming();
        NK_SHELL* u = nk_sh_union(ca, cb, tol, &err);
        state.PauseTiming();
        const bool made = u && !err;
        if (u) nk_free((void**)&u);
        nk_free((void**)&ca);
        nk_free((void**)&cb);
        state.ResumeTiming();
        if (!made) {
            state.SkipWithError("union gave no shell");
            break;
        }
    }
    nk_free((void**)&a);
    nk_free((void**)&b);
}

void BM_UnionBoxCylinder(benchmark::State& state)
{
    nk_init();
    const double P[3] = {0, 0, 0}, S[3] = {2, 2, 2}, A[3] = {1, 1, -1}, B[3] = {1, 1, 3};
    Union(state, nk_sh_box_solid(P, S), Cylinder(A, B, 0.5));
}

void BM_UnionCrossingCylinders(benchmark::State& state)
{
    nk_init();
    const double A1[3] = {-2, 0, 0}, B1[3] = {2, 0, 0}, A2[3] = {0, -2, 0}, B2[3] = {0, 2, 0};
    Union(state, Cylinder(A1, B1, 1.0), Cylinder(A2, B2, 0.6));
}

}  // namespace

BENCHMARK(BM_UnionBoxCylinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionCrossingCylinders)->Unit(benchmark::kMillisecond);

// OpenCASCADE's fuse of the same pairs, the solids made outside the timing.
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

namespace {

void PeerFuse(benchmark::State& state, const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    for (auto _ : state) {
        BRepAlgoAPI_Fuse fuse(a, b);
        benchmark::DoNotOptimize(fuse.Shape());
    }
}

void BM_PeerUnionBoxCylinder(benchmark::State& state)
{
    PeerFuse(state, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2, 2, 2).Shape(),
             BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 1, -1), gp_Dir(0, 0, 1)), 0.5, 4).Shape());
}

void BM_PeerUnionCrossingCylinders(benchmark::State& state)
{
    PeerFuse(state,
             BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-2, 0, 0), gp_Dir(1, 0, 0)), 1.0, 4).Shape(),
             BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, -2, 0), gp_Dir(0, 1, 0)), 0.6, 4).Shape());
}

}  // namespace

BENCHMARK(BM_PeerUnionBoxCylinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerUnionCrossingCylinders)->Unit(benchmark::kMillisecond);
