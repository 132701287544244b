// Speed of the inner loops of booleans and tracing: a trimmed edge
// evaluated with two derivatives through its 3-D edge (class 1), its pedge
// on the sphere (class 2) and both surfaces (class 6) on the crease of
// tests/kernel/nk_crease_fixture.h, 101 parameters along it; the point of
// that sphere and a plane on a plane turned about the axis, from a start
// 0.1 away; and two crossing cubic spans intersected within 1e-6 from
// their fresh span caches (capsule-tree search).
#include <benchmark/benchmark.h>

#include "bench/ir_region.h"
#include "kernel/nk_crease_fixture.h"

namespace nk_eval_te_bench {

namespace {

const int kSteps = 100;

void RunEvalTe(benchmark::State& state, double pe_own, double pe_twin, int gcon)
{
    NkStart();
    const double e_tol = state.range(0) == 1 ? 0.0 : 1e-3;
    Crease c(e_tol, pe_own, pe_twin, gcon);
    double P[3][3];
    NK_CPOINT cp[3];
    NK_CPOINT* chain = nk_set_drv_list_ary(cp, P[0], 2, 3);
    int flag = 0, err = 0;
    for (auto _ : state) {
        ZK_IR_BEGIN();
        for (int i = 0; i <= kSteps; ++i)
            nk_eval_te(0.02 + 1.96 * i / kSteps, 2, c.own, 0, chain, nullptr, nullptr, nullptr,
                       nullptr, &flag, &err);
        ZK_IR_END();
        benchmark::DoNotOptimize(P);
    }
    state.SetItemsProcessed(state.iterations() * (kSteps + 1));
    ZkIrCount(state, kSteps + 1);
}

void BM_NkEvalTeClass1(benchmark::State& s) { RunEvalTe(s, 1e-3, 1e-3, 0); }
void BM_NkEvalTeClass2(benchmark::State& s) { RunEvalTe(s, 0, 1e-3, 0); }
void BM_NkEvalTeClass6(benchmark::State& s) { RunEvalTe(s, 1e-3, 1e-3, 0); }
BENCHMARK(BM_NkEvalTeClass1)->Arg(1);
BENCHMARK(BM_NkEvalTeClass2)->Arg(2);
BENCHMARK(BM_NkEvalTeClass6)->Arg(6);

void BM_NkSrfSrfIter(benchmark::State& state)
{
    NkStart();
    Crease c(1e-3, 1e-3, 1e-3, 0);
    NK_SURFACE* sph = c.sphere->srf;
    NK_SURFACE* pln = c.plane->srf;
    const double O[3] = {0, 0, 0};
    double n = 0;
    for (auto _ : state) {
        ZK_IR_BEGIN();
        for (int i = 0; i <= kSteps; ++i) {
            const double a = 0.1 + 1.3 * i / kSteps;
            const double N[3] = {std::sin(a), -std::cos(a), 0};
            double uvA[2] = {a / 1.6 + 0.1, 0.1}, uvB[2] = {std::cos(a) - 0.1, std::sin(a)};
            n += nk_ss_pt_on_plane(sph, pln, uvA, uvB, O, N, 1e-9);
        }
        ZK_IR_END();
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * (kSteps + 1));
    ZkIrCount(state, kSteps + 1);
}
BENCHMARK(BM_NkSrfSrfIter);

NK_PLY_DAT* Cache(NK_SPLINE* bs)
{
    NK_PLY_REQ req = {{bs, bs->node0, 0}, nullptr};
    NK_PLY_DAT* pd = nullptr;
    nk_ply_dat_of_span(&req, &pd);
    return pd;
}

void BM_NkSpanPairCubics(benchmark::State& state)
{
    NkStart();
    NK_SPLINE* a = MakeSpline(2, 3, 0, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 2, 2, -1, 3, 1});
    NK_SPLINE* b = MakeSpline(2, 3, 0, 0, {0, 0, 0, 1, 1, 1}, {0, 1.5, 1, -1, 2, 2.5, 3, 0});
    int count = 0;
    for (auto _ : state) {
        ZK_IR_BEGIN();
        NK_SP2_WORK w = {1e-6, Cache(a), Cache(b), nullptr};
        int err = 0;
        nk_ply2_x_ends(&w, nullptr, nullptr, nullptr, nullptr, &err);
        count = 0;
        if (NK_CCXD* r = w.ring)
            do {
                ++count;
                r = r->next;
            } while (r != w.ring);
        nk_free_ccxd(&w.ring);
        nk_free_ply_dat(&w.pdA);
        nk_free_ply_dat(&w.pdB);
        ZK_IR_END();
        benchmark::DoNotOptimize(count);
    }
    state.counters["points"] = count;
    ZkIrCount(state, 1);
    nk_bs_free(&a);
    nk_bs_free(&b);
}
BENCHMARK(BM_NkSpanPairCubics);

}  // namespace

}  // namespace nk_eval_te_bench
