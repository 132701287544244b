// Patch trees of two bicubic N x N-span surfaces that cross in one closed
// loop (a bowl and a level plane), N = 4, 16, 64: the time should grow with
// the number of overlapping leaf pairs (reported as a counter), not with
// N^2 x N^2. The point-on-patch test on a free-form bicubic. And whole
// intersections of free-form pairs beside OpenCASCADE's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_IntSS.hxx>
#include <GeomAdaptor_Curve.hxx>

#include "kernel/nk.h"
#include "kernel/nk_xss_quad_occt_fixture.h"

namespace nk_xss_bench {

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

// The inner and boundary tracing passes on the same pair (trees and
// subdivision made untimed for each run); the time per leaf pair should stay
// within 2x from N = 16 to N = 64.
void BM_XssTracePasses(benchmark::State& state)
{
    nk_init();
    const int n = (int)state.range(0);
    NK_SURFACE* a = Bicubic(n, Bowl);
    NK_SURFACE* b = Bicubic(n, Level);
    NK_XSS_3D_HEADER* h = nk_bld_xss3d_header(a, b, nullptr, nullptr, nullptr, 1e-3);
    int pairs = 0, err = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NK_XSS_WORK work{};
        NK_XSS_HEADER res{};
        nk_xss_work_init(h, 1e-6, &work, &res);
        nk_xss_trees(a, b, nullptr, 1e-3, &work.treeA, &work.treeB, &err);
        nk_xss_subdiv(&work, 1e-3, &err);
        nk_free_xss_chain(&work.cands);
        int vid = 0;
        state.ResumeTiming();
        nk_xss_trace_inner(&work, &res, 1e-3, &vid, &err);
        nk_xss_trace_bnd(&work, 1e-3, &vid, &err);
        state.PauseTiming();
        pairs = LeafPairs(work.treeA);
        nk_xss_free_work(&work);
        nk_xss_free_segs(&res);
        state.ResumeTiming();
    }
    if (err)
        state.SkipWithError("tracing failed");
    state.counters["leaf_pairs"] = pairs;
    state.counters["per_leaf_pair"] =
        benchmark::Counter(pairs, benchmark::Counter::kIsIterationInvariantRate |
                                      benchmark::Counter::kInvert);
    nk_free((void**)&h);
    nk_free_srf(&a);
    nk_free_srf(&b);
}
BENCHMARK(BM_XssTracePasses)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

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

// ---- whole intersections beside OpenCASCADE -----------------------------------
// The bowl z = x^2 + y^2 against the ridge z = 0.5 - 0.5 x^2 (one closed
// loop, length 4.1125634635) and the tilted ridge z = 0.6 - 0.5 y - 0.3 x^2
// (one open curve, length 4.5724257221), both as exact bicubics of N x N
// spans on [-1, 1]^2, tolerance 0.001. Each case checks its result first;
// OpenCASCADE's GeomAPI_IntSS runs on the same surfaces in the same binary.
// BM_XssEps* run the parameter-space driver on the same pairs.
namespace {

struct QuadCase {
    double c0, cx2, cy, cy2;
    double length;
};
const QuadCase kBowl = {0.0, 1.0, 0.0, 1.0, 0.0};
const QuadCase kLoop = {0.5, -0.5, 0.0, 0.0, 4.1125634635};
const QuadCase kOpen = {0.6, -0.3, -0.5, 0.0, 4.5724257221};

// Total length of the curves found, -1 on an error.
double KernelRun(NK_SURFACE* a, NK_SURFACE* b)
{
    NK_XSS_3D_HEADER* x = nk_bld_xss3d_header(a, b, nullptr, nullptr, nullptr, 1e-3);
    int err = 0;
    nk_x_srf_srf_3d(x, 1e-3, nullptr, 1, &err);
    double total = err ? -1.0 : 0.0;
    NK_CRVS* c = x->x_crvs ? x->x_crvs->crvs0 : nullptr;
    for (int i = 0; !err && x->x_crvs && i < x->x_crvs->n && c; ++i, c = c->next) {
        int bad = 0;
        total += nk_crv_length((NK_CURVE*)c->crv, 1e-9, &bad);
    }
    nk_free((void**)&x);
    return total;
}

// The pair (the bowl and other) through run, timed once its curves measure
// the expected length within tol.
void KernelCase(benchmark::State& state, const QuadCase& other,
                double (*run)(NK_SURFACE*, NK_SURFACE*), double tol)
{
    nk_init();
    const int n = (int)state.range(0);
    NK_SURFACE* a = QuadSheet(n, kBowl.c0, kBowl.cx2, kBowl.cy, kBowl.cy2);
    NK_SURFACE* b = QuadSheet(n, other.c0, other.cx2, other.cy, other.cy2);
    nk_set_sbox(a);
    nk_set_sbox(b);
    const double len = run(a, b);
    if (!(std::fabs(len - other.length) < tol)) {
        state.SkipWithError("the intersection curve is not the expected one");
    } else {
        for (auto _ : state)
            benchmark::DoNotOptimize(run(a, b));
    }
    nk_free_srf(&a);
    nk_free_srf(&b);
}

// The same pairs through the parameter-space driver (tolerance 1e-6), whose
// curve segments carry the parameter curves on both surfaces as well.
double EpsRun(NK_SURFACE* a, NK_SURFACE* b)
{
    NK_XSS_HEADER* x = nk_bld_xss_header(a, b, 1e-6, 1e-6, nullptr, nullptr, nullptr);
    int err = 0;
    nk_x_srf_srf_eps(x, 0, 1, &err);
    double total = err ? -1.0 : 0.0;
    for (NK_XSS_CSEG* s = x->cseg0; !err && s; s = s->next == x->cseg0 ? nullptr : s->next) {
        int bad = 0;
        total += s->pcrvA && s->pcrvB ? nk_crv_length(s->crv, 1e-9, &bad) : 0.0;
    }
    nk_free((void**)&x);
    return total;
}

void BM_XssEpsLoop(benchmark::State& state) { KernelCase(state, kLoop, EpsRun, 1e-5); }
void BM_XssEpsOpen(benchmark::State& state) { KernelCase(state, kOpen, EpsRun, 1e-5); }
BENCHMARK(BM_XssEpsLoop)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XssEpsOpen)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_XssLoop(benchmark::State& state) { KernelCase(state, kLoop, KernelRun, 1e-3); }
void BM_XssOpen(benchmark::State& state) { KernelCase(state, kOpen, KernelRun, 1e-3); }
BENCHMARK(BM_XssLoop)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XssOpen)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

Handle(Geom_BSplineSurface) PeerSheet(int n, const QuadCase& q)
{
    return QuadSheetOcct(n, q.c0, q.cx2, q.cy, q.cy2);
}

double PeerRun(const Handle(Geom_BSplineSurface) & a, const Handle(Geom_BSplineSurface) & b)
{
    GeomAPI_IntSS x(a, b, 1e-3);
    if (!x.IsDone())
        return -1.0;
    double total = 0.0;
    for (int i = 1; i <= x.NbLines(); ++i) {
        GeomAdaptor_Curve c(x.Line(i));
        total += GCPnts_AbscissaPoint::Length(c);
    }
    return total;
}

void PeerCase(benchmark::State& state, const QuadCase& other)
{
    const int n = (int)state.range(0);
    Handle(Geom_BSplineSurface) a = PeerSheet(n, kBowl);
    Handle(Geom_BSplineSurface) b = PeerSheet(n, other);
    if (!(std::fabs(PeerRun(a, b) - other.length) < 1e-3)) {
        state.SkipWithError("the peer's curve is not the expected one");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(PeerRun(a, b));
}

void BM_PeerXssLoop(benchmark::State& state) { PeerCase(state, kLoop); }
void BM_PeerXssOpen(benchmark::State& state) { PeerCase(state, kOpen); }
BENCHMARK(BM_PeerXssLoop)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerXssOpen)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nk_xss_bench
