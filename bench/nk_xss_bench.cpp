// Patch trees of two bicubic N x N-span surfaces that cross in one closed
// loop (a bowl and a level plane), N = 4, 16, 64: the time should grow with
// the number of overlapping leaf pairs (reported as a counter), not with
// N^2 x N^2. And the point-on-patch test on a free-form bicubic.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/nk.h"

namespace {

// A bicubic of n x n spans on the unit square, control point (i, j) at
// (x, y, f(x, y)) with x, y evenly over [0, 1].
NK_SURFACE* Bicubic(int n, double (*f)(double, double))
{
    const int np = n + 3;
    std::vector<double> pts;
    for (int j = 0; j < np; ++j)
        for (int i = 0; i < np; ++i) {
            const double x = (double)i / (np - 1), y = (double)j / (np - 1);
            pts.insert(pts.end(), {x, y, f(x, y)});
        }
    int err = 0;
    return nk_bld_srf_arr(3, n, nullptr, 3, n, nullptr, 0, 0, pts.data(), 3, 0, &err);
}

double Bowl(double x, double y)
{
    return 4 * ((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5));
}

double Level(double, double)
{
    return 0.3;
}

double Wave(double x, double y)
{
    return 0.3 * std::sin(5 * x) * std::cos(4 * y);
}

int LeafPairs(NK_XSS_TNODE* t)
{
    int n = 0;
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(t); l; l = nk_xss_next_leaf(l))
        for (NK_XSS_PAIR* p = l->pairs; p; p = p->next)
            ++n;
    return n;
}

void BM_XssTrees(benchmark::State& state)
{
    nk_init();
    const int n = (int)state.range(0);
    NK_SURFACE* a = Bicubic(n, Bowl);
    NK_SURFACE* b = Bicubic(n, Level);
    int pairs = 0;
    for (auto _ : state) {
        NK_XSS_TNODE* ta = nullptr;
        NK_XSS_TNODE* tb = nullptr;
        int err = 0;
        nk_xss_trees(a, b, nullptr, 1e-3, &ta, &tb, &err);
        pairs = LeafPairs(ta);
        nk_xss_tree_free(&ta);
        nk_xss_tree_free(&tb);
    }
    state.counters["leaf_pairs"] = pairs;
    nk_free_srf(&a);
    nk_free_srf(&b);
}
BENCHMARK(BM_XssTrees)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

// The subdivision pass on the same pair (the trees are rebuilt untimed for
// each run): the shared candidate store keeps the work per leaf pair
// nearly flat as N grows.
int SideRecords(NK_XSS_TNODE* t)
{
    int n = 0;
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(t); l; l = nk_xss_next_leaf(l))
        for (NK_XSS_PAIR* p = l->pairs; p; p = p->next)
            for (NK_CSXD* ring : p->sidex)
                for (NK_CSXD* r = ring; r; r = r->next == ring ? nullptr : r->next)
                    ++n;
    return n;
}

void BM_XssSubdiv(benchmark::State& state)
{
    nk_init();
    const int n = (int)state.range(0);
    NK_SURFACE* a = Bicubic(n, Bowl);
    NK_SURFACE* b = Bicubic(n, Level);
    int pairs = 0, records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NK_XSS_WORK work{};
        work.srfA = a;
        work.srfB = b;
        work.tol = 1e-6;
        int err = 0;
        nk_xss_trees(a, b, nullptr, 1e-6, &work.treeA, &work.treeB, &err);
        state.ResumeTiming();
        nk_xss_subdiv(&work, 1e-6, &err);
        state.PauseTiming();
        pairs = LeafPairs(work.treeA);
        records = SideRecords(work.treeA) + SideRecords(work.treeB);
        nk_xss_free_work(&work);
        state.ResumeTiming();
    }
    state.counters["leaf_pairs"] = pairs;
    state.counters["side_records"] = records;
    nk_free_srf(&a);
    nk_free_srf(&b);
}
BENCHMARK(BM_XssSubdiv)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_XssPtPatch(benchmark::State& state)
{
    nk_init();
    NK_SURFACE* s = Bicubic(8, Wave);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> t(0.02, 0.98), off(-1e-7, 1e-7);
    std::vector<double> targets;
    for (int q = 0; q < 64; ++q) {
        double P[3];
        nk_eval_srf_pt(t(rng), t(rng), s, P);
        P[2] += off(rng);
        targets.insert(targets.end(), P, P + 3);
    }
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (size_t q = 0; q < targets.size(); q += 3) {
            NK_XSS_PSRES res{};
            double work[2];
            int err = 0;
            found += nk_xss_pt_patch(&targets[q], s, 1e-6, work, &res, &err);
        }
    }
    state.counters["found"] = found;
    nk_free_srf(&s);
}
BENCHMARK(BM_XssPtPatch)->Unit(benchmark::kMicrosecond);

}  // namespace
