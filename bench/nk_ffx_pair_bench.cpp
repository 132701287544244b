// Closed-form face pairs: the cylinder z in [-2, 2] of radius 1 against the
// plane face z = x / 2 over [-3, 3]^2 (an exact ellipse through the seam
// crossings), and the unit sphere against the plane y = 0.8 (a whole
// circle inside both faces). Each call's edges are checked before timing.
// Target: under 100 us per call.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/nk.h"

namespace {

NK_FACE* PlaneFace(const double* P0, const double* P1, const double* P2, const double* P3)
{
    NK_SURFACE* s = nk_srf_4pt(P0, P1, P2, P3);
    return s ? nk_srf_to_face(s) : nullptr;
}

// Entry and exit records at X on both sides of the seam of a closed
// surface for a curve running along T there.
NK_FFSEGD* SeamRecords(NK_FACE* fA, NK_FACE* fB, const double* X, const double* T, int k)
{
    int err = 0;
    double uv[2] = {0, 0}, uvB[2] = {0, 0}, Q[3], Su[3], Sv[3], N[3], ur[2], vr[2];
    nk_pt_on_srf(fA->srf, X, &uv[0], &uv[1], 1e-9, &err);
    nk_pt_on_srf(fB->srf, X, &uvB[0], &uvB[1], 1e-9, &err);
    nk_srf_norm_d1(uv[0], uv[1], fA->srf, Q, Su, Sv, N);
    nk_srf_domain(fA->srf, ur, vr);
    const double* rng = k == 0 ? ur : vr;
    const bool up = nk_v_dot(k == 0 ? Su : Sv, T, 3) > 0;
    double uvIn[2] = {uv[0], uv[1]}, uvOut[2] = {uv[0], uv[1]}, duv[2] = {0, 0};
    uvIn[k] = up ? rng[0] : rng[1];
    uvOut[k] = up ? rng[1] : rng[0];
    duv[k] = up ? 1 : -1;
    NK_FFSEGD* r = nk_bld_ffsegd(nullptr, 1, 1, X, T, -1, 0, uvIn, uvB, duv, nullptr, 0, 0,
                                 nullptr, nullptr, 0, 0, 0, 0);
    nk_bld_ffsegd(r, 1, 1, X, T, 1, 0, uvOut, uvB, duv, nullptr, 0, 0, nullptr, nullptr, 0, 0, 0,
                  0);
    return r;
}

typedef int (*PairFn)(int*, NK_FFSEG_ENTRY*, double, NK_TEDL**, NK_TEDL**, int*);

void RunPair(benchmark::State& state, PairFn fn, NK_FFSEG_ENTRY* pair)
{
    NK_TEDL *ra = nullptr, *rb = nullptr;
    int vid = 1, err = 0;
    fn(&vid, pair, 1e-5, &ra, &rb, &err);
    const bool ok = !err && ra && rb && ra->next == ra && ra->te && ra->te->edge;
    nk_free_tedls(&ra);
    nk_free_tedls(&rb);
    if (!ok) {
        state.SkipWithError("no edge made");
        return;
    }
    for (auto _ : state) {
        fn(&vid, pair, 1e-5, &ra, &rb, &err);
        state.PauseTiming();
        nk_free_tedls(&ra);
        nk_free_tedls(&rb);
        state.ResumeTiming();
    }
}

void BM_CylPlnOblique(benchmark::State& state)
{
    nk_init();
    const double A[3] = {0, 0, -2}, B[3] = {0, 0, 2};
    int code = 0;
    NK_SURFACE* cs = nk_srf_cyl(A, B, 1, &code);
    NK_FACE* C = cs ? nk_srf_to_face(cs) : nullptr;
    const double c0[3] = {-3, -3, -1.5}, c1[3] = {3, -3, 1.5}, c2[3] = {3, 3, 1.5},
                 c3[3] = {-3, 3, -1.5};
    NK_FACE* P = PlaneFace(c0, c1, c2, c3);
    int err = 0;
    NK_SRF_ANA* a = C ? nk_srf_ana_get(C->srf, &err) : nullptr;
    if (!C || !P || !a) {
        state.SkipWithError("faces not made");
        return;
    }
    double ur[2], vr[2], S0[3];
    nk_srf_domain(C->srf, ur, vr);
    nk_eval_srf_pt(ur[0], vr[0], C->srf, S0);
    const double th = std::atan2(S0[1], S0[0]);
    const double X[3] = {std::cos(th), std::sin(th), 0.5 * std::cos(th)};
    double T[3] = {-std::sin(th), std::cos(th), -0.5 * std::sin(th)};
    nk_v_scale(1.0 / nk_v_len(T, 3), T, T, 3);
    NK_FFSEG_ENTRY* pair =
        nk_bld_ffseg_entry(nullptr, C, P, SeamRecords(C, P, X, T, a->cyl.code == 1 ? 1 : 0));
    RunPair(state, nk_f_cyl_pln, pair);
    nk_free_ffseg_entry(&pair);
    nk_free((void**)&C);
    nk_free((void**)&P);
}
BENCHMARK(BM_CylPlnOblique)->Unit(benchmark::kMicrosecond);

void BM_SphPlnCircle(benchmark::State& state)
{
    nk_init();
    const double O[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* ss = nk_srf_sphere(O, 1, &code);
    NK_FACE* S = ss ? nk_srf_to_face(ss) : nullptr;
    // The plane y = 0.8 keeps clear of the sphere's seam meridian (y = 0).
    const double c0[3] = {-2, 0.8, -2}, c1[3] = {2, 0.8, -2}, c2[3] = {2, 0.8, 2},
                 c3[3] = {-2, 0.8, 2};
    NK_FACE* P = PlaneFace(c0, c1, c2, c3);
    if (!S || !P) {
        state.SkipWithError("faces not made");
        return;
    }
    NK_FFSEG_ENTRY* pair = nk_bld_ffseg_entry(nullptr, S, P, nullptr);
    RunPair(state, nk_f_sph_pln, pair);
    nk_free_ffseg_entry(&pair);
    nk_free((void**)&S);
    nk_free((void**)&P);
}
BENCHMARK(BM_SphPlnCircle)->Unit(benchmark::kMicrosecond);

}  // namespace
