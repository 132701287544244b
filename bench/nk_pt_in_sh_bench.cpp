// Point in shell: 10,000 scattered points against the unit box and the
// unit sphere, each classified by the parity of a segment's crossings with
// the shell's faces. The OpenCASCADE solid classifier on the same solids
// and points is the companion. Each iteration classifies every point; the
// counters give the inside count and the time per point.
#include <benchmark/benchmark.h>

#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <vector>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"

namespace nk_pt_in_sh_bench {

namespace {

constexpr int kPoints = 10000;

// Coordinates lo + span a / 10^4 with a = (k i) mod 10^4 for three primes k.
std::vector<double> Points(double lo, double span)
{
    const long k[3] = {7919, 104729, 1299709};
    std::vector<double> pts;
    pts.reserve(3 * kPoints);
    for (long i = 0; i < kPoints; ++i)
        for (long kk : k)
            pts.push_back(lo + span * (double)((kk * i) % kPoints) / kPoints);
    return pts;
}

void Report(benchmark::State& state, int inside)
{
    state.counters["inside"] = inside;
    state.counters["per_point"] = benchmark::Counter(
        kPoints, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RunKernel(benchmark::State& state, NK_SHELL* sh, const std::vector<double>& pts)
{
    int inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (int i = 0; i < kPoints; ++i)
            inside += nk_q_pt_in_sh(&pts[3 * (size_t)i], sh, 0.0) == 1;
    }
    Report(state, inside);
}

void RunOcct(benchmark::State& state, const TopoDS_Shape& solid, const std::vector<double>& pts)
{
    int inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (int i = 0; i < kPoints; ++i) {
            const double* p = &pts[3 * (size_t)i];
            BRepClass3d_SolidClassifier c(solid, gp_Pnt(p[0], p[1], p[2]), 1e-7);
            inside += c.State() == TopAbs_IN;
        }
    }
    Report(state, inside);
}

void BM_PtInShBox(benchmark::State& state)
{
    nk_init();
    const double O[3] = {0, 0, 0}, S[3] = {1, 1, 1};
    NK_SHELL* box = nk_sh_box_solid(O, S);
    RunKernel(state, box, Points(-0.25, 1.5));
    nk_free((void**)&box);
}
BENCHMARK(BM_PtInShBox)->Unit(benchmark::kMillisecond);

void BM_PtInShSphere(benchmark::State& state)
{
    nk_init();
    const double O[3] = {0, 0, 0};
    NK_SHELL* sph = nk_sh_sphere(O, 1);
    RunKernel(state, sph, Points(-1.25, 2.5));
    nk_free((void**)&sph);
}
BENCHMARK(BM_PtInShSphere)->Unit(benchmark::kMillisecond);

void BM_OcctPtInSolidBox(benchmark::State& state)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 1)).Shape();
    RunOcct(state, box, Points(-0.25, 1.5));
}
BENCHMARK(BM_OcctPtInSolidBox)->Unit(benchmark::kMillisecond);

void BM_OcctPtInSolidSphere(benchmark::State& state)
{
    const TopoDS_Shape sph = BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 0), 1.0).Shape();
    RunOcct(state, sph, Points(-1.25, 2.5));
}
BENCHMARK(BM_OcctPtInSolidSphere)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nk_pt_in_sh_bench
