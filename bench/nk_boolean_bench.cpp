// Shell unions of the boolean command "bu": a box with a cylinder through
// it and two crossing cylinders, each union on fresh copies made outside
// the timing. Targets: under 4 ms and under 27 ms. OpenCASCADE's fuse of
// the same pairs runs beside them (`BM_PeerUnion*`).
//
// Solids that touch: the union of two unit boxes overlapping by half, four
// of their sides in common planes (`BM_UnionHalfOverlappingBoxes`), and the
// commands' union of [0,2]^3 with a cylinder standing inside it 1e-5 short
// of its top and bottom (`BM_CommandUnionCylinderNearFaces`: the kernel
// finds nothing to cut and the points of both solids placed against each
// other decide the answer). A generic pair beside them: [0,2]^3 minus the
// cylinder through it (`BM_DiffBoxCylinder`). OpenCASCADE's fuse and cut of
// the same solids run beside them (`BM_Peer*`). A small curved result: the
// intersection of a torus and a box cutting a thin cap off it
// (`BM_IsectTorusBoxCap`). Two cone frustums crossing at right angles, each
// face pair traced and fitted with parameter curves on both cones
// (`BM_UnionCrossingCones`, `BM_IsectCrossingCones`). A boss over a drilled
// hole, a face crossing the hole's wall along a whole circle
// (`BM_UnionBossOverHole`, beside OpenCASCADE's `BM_PeerUnionBossOverHole`).
// The same pairs through the commands' shell operations (`BM_Command*`):
// what a user waits for beside OpenCASCADE, the copies of the operands and
// the check of every answer against them included.
// Nearly tangent pairs at a large scale, turned: a cylinder round a torus
// whose tube pokes out through its wall by 1e-3 in a band, scaled by 30
// (`BM_CommandUnionCylinderRoundTorus`: the face pair was once split down
// to the deepest level through the band, 15 s), and two equal cylinders
// crossing at right angles scaled by 100 (`BM_CommandUnionSteinmetzTurned`).
// Holes drilled one by one into a plate, each difference taking the
// previous result (`BM_DrillHoles`, N = 8 .. 256 holes on a 16 x 16 plate:
// the growth with the number of holes on the plate's faces). Measured by
// instructions inside nk_sh_diff (callgrind, one N at a time, one
// iteration each: valgrind --tool=callgrind --toggle-collect='nk_sh_diff*'
// with --benchmark_filter='BM_DrillHoles/N$' --benchmark_min_time=1e-9),
// the exponent fitted by least squares over N = 16 .. 256 (aim: 1.2):
//
//   N                              16      32      64     128     256   exponent
//   ray for the result's side,   11.64 M 25.27 M 59.02 M 153.5 M 442.1 M   1.31
//   lists searched per face
//   side known from the operands 10.20 M 21.34 M 46.62 M 108.6 M 278.5 M   1.19
//   (a union of two solids is a solid, of a complement a complement), faces
//   and loops listed without searching the lists, boxes read in place
//
// What still grows with N per hole: every face holding the holes is split
// and its loop tree rebuilt, its edges searched for points on them, and
// each boolean asks every face of both shells whether it is closed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

namespace nk_boolean_bench {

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

typedef NK_SHELL* (*KernelBool)(NK_SHELL* a, NK_SHELL* b, double tol, int* err);

// The kernel boolean op of a and b on fresh copies made outside the timing;
// a and b are freed at the end.
void Boolean(benchmark::State& state, NK_SHELL* a, NK_SHELL* b, KernelBool op)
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
        NK_SHELL* u = op(ca, cb, tol, &err);
        state.PauseTiming();
        const bool made = u && !err;
        if (u) nk_free((void**)&u);
        nk_free((void**)&ca);
        nk_free((void**)&cb);
        state.ResumeTiming();
        if (!made) {
            state.SkipWithError("the boolean gave no shell");
            break;
        }
    }
    nk_free((void**)&a);
    nk_free((void**)&b);
}

void Union(benchmark::State& state, NK_SHELL* a, NK_SHELL* b)
{
    Boolean(state, a, b, nk_sh_union);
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

NK_SHELL* Box(double x, double sx)
{
    const double P[3] = {x, 0, 0}, S[3] = {sx, 1, 1};
    return nk_sh_box_solid(P, S);
}

void BM_UnionHalfOverlappingBoxes(benchmark::State& state)
{
    nk_init();
    Union(state, Box(0, 1), Box(0.5, 1));
}

void BM_CommandUnionCylinderNearFaces(benchmark::State& state)
{
    nk_init();
    const double P[3] = {0, 0, 0}, S[3] = {2, 2, 2}, A[3] = {1, 1, 1e-5}, B[3] = {1, 1, 2 - 1e-5};
    NK_SHELL* a = nk_sh_box_solid(P, S);
    NK_SHELL* b = Cylinder(A, B, 0.5);
    if (!a || !b) {
        state.SkipWithError("operands not made");
        return;
    }
    for (auto _ : state) {
        void* r = nullptr;
        const int code = GI_ShellUnion(a, b, &r);
        const bool made = r && code == 1;
        state.PauseTiming();
        if (r) nk_free(&r);
        state.ResumeTiming();
        if (!made) {
            state.SkipWithError("union did not answer the box");
            break;
        }
    }
    nk_free((void**)&a);
    nk_free((void**)&b);
}

// The commands' operation op on a and b (never changed by it), which must
// answer a shell from the kernel's boolean (code 0); a and b are freed at
// the end.
void Command(benchmark::State& state, NK_SHELL* a, NK_SHELL* b, GiBoolOp op)
{
    if (!a || !b) {
        state.SkipWithError("operands not made");
        return;
    }
    for (auto _ : state) {
        void* r = nullptr;
        const int code = op(a, b, &r);
        const bool made = r && code == 0;
        state.PauseTiming();
        if (r) nk_free(&r);
        state.ResumeTiming();
        if (!made) {
            state.SkipWithError("the operation gave no shell");
            break;
        }
    }
    nk_free((void**)&a);
    nk_free((void**)&b);
}

void BM_CommandUnionBoxCylinder(benchmark::State& state)
{
    nk_init();
    const double P[3] = {0, 0, 0}, S[3] = {2, 2, 2}, A[3] = {1, 1, -1}, B[3] = {1, 1, 3};
    Command(state, nk_sh_box_solid(P, S), Cylinder(A, B, 0.5), GI_ShellUnion);
}

void BM_CommandUnionCrossingCylinders(benchmark::State& state)
{
    nk_init();
    const double A1[3] = {-2, 0, 0}, B1[3] = {2, 0, 0}, A2[3] = {0, -2, 0}, B2[3] = {0, 2, 0};
    Command(state, Cylinder(A1, B1, 1.0), Cylinder(A2, B2, 0.6), GI_ShellUnion);
}

void BM_CommandUnionHalfOverlappingBoxes(benchmark::State& state)
{
    nk_init();
    Command(state, Box(0, 1), Box(0.5, 1), GI_ShellUnion);
}

void BM_CommandDiffBoxCylinder(benchmark::State& state)
{
    nk_init();
    const double P[3] = {0, 0, 0}, S[3] = {2, 2, 2}, A[3] = {1, 1, -1}, B[3] = {1, 1, 3};
    Command(state, nk_sh_box_solid(P, S), Cylinder(A, B, 0.5), GI_ShellDifference);
}

void BM_DiffBoxCylinder(benchmark::State& state)
{
    nk_init();
    const double P[3] = {0, 0, 0}, S[3] = {2, 2, 2}, A[3] = {1, 1, -1}, B[3] = {1, 1, 3};
    Boolean(state, nk_sh_box_solid(P, S), Cylinder(A, B, 0.5), nk_sh_diff);
}

// A generic curved pair: the torus (radii 1.5, 0.5 about z) with a box whose
// side x = -0.375 and bottom z = 0.167 cut off a thin cap of it (traced
// curves on both, fitted with their parameter curves).
void BM_IsectTorusBoxCap(benchmark::State& state)
{
    nk_init();
    const double C[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, P[3] = {-0.375, -1.07, 0.167},
                 S[3] = {0.6, 1.48, 0.34};
    NK_SURFACE* srf = nullptr;
    NK_SHELL* torus = nk_torus(C, axis, 1.0, 0.5, &srf) == 0 ? nk_srf_to_sh(&srf) : nullptr;
    Boolean(state, torus, nk_sh_box_solid(P, S), nk_sh_isect);
}

// A boss over a drilled hole: [0,2]^3 less the cylinder of radius 0.3
// through it along the vertical through (1, 1), and the box 1 x 1 x 1.1 at
// (0.5, 0.5, 1.9) reaching 0.1 into the plate's top over the whole hole: the
// box's bottom crosses the hole's wall along a whole circle, meeting none
// of its edges. The plate is made outside the timing.
void BM_UnionBossOverHole(benchmark::State& state)
{
    nk_init();
    const double P[3] = {0, 0, 0}, S[3] = {2, 2, 2}, A[3] = {1, 1, -1}, B[3] = {1, 1, 3};
    const double Q[3] = {0.5, 0.5, 1.9}, T[3] = {1, 1, 1.1};
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    NK_SHELL* box = nk_sh_box_solid(P, S);
    NK_SHELL* hole = Cylinder(A, B, 0.3);
    int err = 0;
    NK_SHELL* plate = box && hole ? nk_sh_diff(box, hole, tol, &err) : nullptr;
    if (err && plate) nk_free((void**)&plate);
    nk_free((void**)&box);
    nk_free((void**)&hole);
    Union(state, plate, nk_sh_box_solid(Q, T));
}

void BM_CommandUnionBossOverHole(benchmark::State& state)
{
    nk_init();
    const double P[3] = {0, 0, 0}, S[3] = {2, 2, 2}, A[3] = {1, 1, -1}, B[3] = {1, 1, 3};
    const double Q[3] = {0.5, 0.5, 1.9}, T[3] = {1, 1, 1.1};
    NK_SHELL* box = nk_sh_box_solid(P, S);
    NK_SHELL* hole = Cylinder(A, B, 0.3);
    void* plate = nullptr;
    if (box && hole && GI_ShellDifference(box, hole, &plate) != 0 && plate)
        nk_free(&plate);
    nk_free((void**)&box);
    nk_free((void**)&hole);
    Command(state, (NK_SHELL*)plate, nk_sh_box_solid(Q, T), GI_ShellUnion);
}

// The closed cylinder from P to Q of radius r as the commands make it
// (nk_cylinder) and the one-face torus about the vertical through C (spine
// radius R, tube r), each placed by the 4 x 4 row-major matrix M.
NK_SHELL* PlacedCylinder(const double* P, const double* Q, double r, const double* M)
{
    void* ob = nullptr;
    if (nk_cylinder(P, Q, r, 1, &ob) != 0 || !ob)
        return nullptr;
    if (nk_xform4(ob, M) != 0)
        nk_free(&ob);
    return (NK_SHELL*)ob;
}

NK_SHELL* PlacedTorus(const double* C, double R, double r, const double* M)
{
    const double axis[3] = {0, 0, 1};
    NK_SURFACE* srf = nullptr;
    NK_SHELL* sh = nk_torus(C, axis, R - r, r, &srf) == 0 ? nk_srf_to_sh(&srf) : nullptr;
    if (sh && nk_xform4(sh, M) != 0)
        nk_free((void**)&sh);
    return sh;
}

// The cylinder of radius 1.399 from z = -1 to 1 round the torus of spine
// radius 1 and tube 0.4 about z, the cylinder first: the tube pokes out
// through the wall by 1e-3 in a band about its outer equator, and between
// the two crossing circles the surfaces lie nearly parallel. Scaled by 30,
// turned and moved (a placement of the boolean sweep); the union holds the
// cylinder and the band.
void BM_CommandUnionCylinderRoundTorus(benchmark::State& state)
{
    nk_init();
    const double M[16] = {17.102113942466389,  -15.997529655247821, 18.750913141187638,  -66.185857795687255,
                          -24.597914437565894, -12.529884196788252, 11.744982219537992,  26.664101759873429,
                          1.5685356295232906,  -22.069912708131469, -20.259779096386353, -45.821085500019649,
                          0,                   0,                   0,                   1};
    const double P[3] = {0, 0, -1}, Q[3] = {0, 0, 1}, C[3] = {0, 0, 0};
    Command(state, PlacedCylinder(P, Q, 1.399, M), PlacedTorus(C, 1, 0.4, M), GI_ShellUnion);
}

// Two equal cylinders crossing at right angles (radius 1 along x and along
// y, length 4 each), scaled by 100, turned and moved: near the two points
// where the surfaces touch they stay within the angle tolerance of each
// other over a stretch that grows with the model.
void BM_CommandUnionSteinmetzTurned(benchmark::State& state)
{
    nk_init();
    const double M[16] = {-5.6528470879442834, 97.62787080211001,   20.900817267438054, 43.203267758320777,
                          -93.911101107574979, 1.9073320553500812,  -34.308412571750758, 78.621981629356384,
                          -33.893220687375688, -21.567589737315359, 91.5755898935939,   22.627328609148446,
                          0,                   0,                   0,                  1};
    const double P[3] = {-2, 0, 0}, Q[3] = {2, 0, 0}, R[3] = {0, -2, 0}, S[3] = {0, 2, 0};
    Command(state, PlacedCylinder(P, Q, 1, M), PlacedCylinder(R, S, 1, M), GI_ShellUnion);
}

// A closed cone frustum from A (radius r1) to B (radius r2).
NK_SHELL* Frustum(const double* A, const double* B, double r1, double r2)
{
    void* ob = nullptr;
    return nk_cone(A, B, r1, r2, 1, &ob) == 0 ? (NK_SHELL*)ob : nullptr;
}

// Frustums about z (radii 1 to 0.5 over [-1.5, 1.5]) and about x (0.8 to
// 0.4 over [-2, 2], lifted by 0.1): two closed branches on the sides.
void CrossingCones(benchmark::State& state, KernelBool op)
{
    nk_init();
    const double A1[3] = {0, 0, -1.5}, B1[3] = {0, 0, 1.5}, A2[3] = {-2, 0, 0.1},
                 B2[3] = {2, 0, 0.1};
    Boolean(state, Frustum(A1, B1, 1.0, 0.5), Frustum(A2, B2, 0.8, 0.4), op);
}

void BM_UnionCrossingCones(benchmark::State& state)
{
    CrossingCones(state, nk_sh_union);
}

void BM_IsectCrossingCones(benchmark::State& state)
{
    CrossingCones(state, nk_sh_isect);
}

// The plate [0, 16]^2 x [0, 1] drilled one by one with N holes of radius
// 0.3 through the centres of its unit squares, row by row: each hole cuts
// the top and the bottom face, which hold every hole drilled before.
void BM_DrillHoles(benchmark::State& state)
{
    nk_init();
    const int n = (int)state.range(0);
    const double P[3] = {0, 0, 0}, S[3] = {16, 16, 1};
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    std::vector<NK_SHELL*> holes((size_t)n);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) {
            const double x = i % 16 + 0.5, y = i / 16 + 0.5;
            const double A[3] = {x, y, -1}, B[3] = {x, y, 2};
            holes[(size_t)i] = Cylinder(A, B, 0.3);
        }
        state.ResumeTiming();
        NK_SHELL* R = nk_sh_box_solid(P, S);
        for (int i = 0; i < n && R; ++i) {
            NK_SHELL*& hole = holes[(size_t)i];
            int err = 0;
            NK_SHELL* D = hole ? nk_sh_diff(R, hole, tol, &err) : nullptr;
            nk_free((void**)&R);
            R = err ? nullptr : D;
            if (err && D)
                nk_free((void**)&D);
        }
        for (NK_SHELL*& hole : holes)
            nk_free((void**)&hole);
        if (!R) {
            state.SkipWithError("a hole was not drilled");
            break;
        }
        nk_free((void**)&R);
    }
    state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(BM_DrillHoles)
    ->RangeMultiplier(2)
    ->Range(8, 256)
    ->Unit(benchmark::kMillisecond)
    ->Complexity([](benchmark::IterationCount n) { return std::pow((double)n, 1.2); });
BENCHMARK(BM_UnionBossOverHole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionCrossingCones)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsectCrossingCones)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsectTorusBoxCap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionBoxCylinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionCrossingCylinders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionHalfOverlappingBoxes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandUnionCylinderNearFaces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffBoxCylinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandUnionBoxCylinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandUnionCrossingCylinders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandUnionHalfOverlappingBoxes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandDiffBoxCylinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandUnionBossOverHole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandUnionCylinderRoundTorus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandUnionSteinmetzTurned)->Unit(benchmark::kMillisecond);

// OpenCASCADE's fuse of the same pairs, the solids made outside the timing.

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

void BM_PeerUnionHalfOverlappingBoxes(benchmark::State& state)
{
    PeerFuse(state, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1).Shape(),
             BRepPrimAPI_MakeBox(gp_Pnt(0.5, 0, 0), 1, 1, 1).Shape());
}

void BM_PeerUnionCylinderNearFaces(benchmark::State& state)
{
    PeerFuse(state, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2, 2, 2).Shape(),
             BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 1, 1e-5), gp_Dir(0, 0, 1)), 0.5, 2 - 2e-5)
                 .Shape());
}

void BM_PeerUnionBossOverHole(benchmark::State& state)
{
    const TopoDS_Shape plate =
        BRepAlgoAPI_Cut(
            BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2, 2, 2).Shape(),
            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 1, -1), gp_Dir(0, 0, 1)), 0.3, 4).Shape())
            .Shape();
    PeerFuse(state, plate, BRepPrimAPI_MakeBox(gp_Pnt(0.5, 0.5, 1.9), 1, 1, 1.1).Shape());
}

void BM_PeerDiffBoxCylinder(benchmark::State& state)
{
    const TopoDS_Shape a = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2, 2, 2).Shape();
    const TopoDS_Shape b =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 1, -1), gp_Dir(0, 0, 1)), 0.5, 4).Shape();
    for (auto _ : state) {
        BRepAlgoAPI_Cut cut(a, b);
        benchmark::DoNotOptimize(cut.Shape());
    }
}

}  // namespace

BENCHMARK(BM_PeerUnionBoxCylinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerUnionCrossingCylinders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerUnionHalfOverlappingBoxes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerUnionCylinderNearFaces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerDiffBoxCylinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerUnionBossOverHole)->Unit(benchmark::kMillisecond);

}  // namespace nk_boolean_bench
