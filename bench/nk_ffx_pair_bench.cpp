// Closed-form face pairs: the cylinder z in [-2, 2] of radius 1 against the
// plane face z = x / 2 over [-3, 3]^2 (an exact ellipse through the seam
// crossings), the unit sphere against the plane y = 0.8 (a whole circle
// inside both faces), and the sphere about (0, 0, 1) of radius
// sqrt(0.8125) against the coaxial cylinder face of radius 0.75, z in
// [0, 2] (two circles, z = 0.5 and 1.5, through the cylinder's seam, the
// upper one also through the sphere's: four edges).
// Each call's edges are checked before timing. Target: under 100 us per
// call. OpenCASCADE's IntTools_FaceFace on the cylinder-plane and the
// sphere-cylinder faces is timed in the same run.
#include <benchmark/benchmark.h>

#include <cmath>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <IntTools_FaceFace.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>

#include "kernel/nk.h"

namespace nk_ffx_pair_bench {

namespace {

NK_FACE* PlaneFace(const double* P0, const double* P1, const double* P2, const double* P3)
{
    NK_SURFACE* s = nk_srf_4pt(P0, P1, P2, P3);
    return s ? nk_srf_to_face(s) : nullptr;
}

// Entry and exit records at X on both sides of the seam of the closed
// surface of face `side` (0: A, 1: B) for a curve running along T there,
// linked into ring (a new ring for NULL), both with vertex id vid.
NK_FFSEGD* SeamRecords(NK_FACE* fA, NK_FACE* fB, int side, const double* X, const double* T, int k,
                       NK_FFSEGD* ring, int vid)
{
    int err = 0;
    double uv[2][2] = {{0, 0}, {0, 0}}, Q[3], Su[3], Sv[3], N[3], ur[2], vr[2];
    nk_pt_on_srf(fA->srf, X, &uv[0][0], &uv[0][1], 1e-9, &err);
    nk_pt_on_srf(fB->srf, X, &uv[1][0], &uv[1][1], 1e-9, &err);
    NK_SURFACE* srf = side == 0 ? fA->srf : fB->srf;
    nk_srf_norm_d1(uv[side][0], uv[side][1], srf, Q, Su, Sv, N);
    nk_srf_domain(srf, ur, vr);
    const double* rng = k == 0 ? ur : vr;
    const bool up = nk_v_dot(k == 0 ? Su : Sv, T, 3) > 0;
    double in[2][2], out[2][2], duv[2] = {0, 0};
    for (int f = 0; f < 2; ++f)
        for (int j = 0; j < 2; ++j)
            in[f][j] = out[f][j] = uv[f][j];
    in[side][k] = up ? rng[0] : rng[1];
    out[side][k] = up ? rng[1] : rng[0];
    duv[k] = up ? 1 : -1;
    const double* dA = side == 0 ? duv : nullptr;
    const double* dB = side == 1 ? duv : nullptr;
    NK_FFSEGD* r = nk_bld_ffsegd(ring, vid, vid, X, T, -1, 0, in[0], in[1], dA, dB, 0, 0, nullptr,
                                 nullptr, 0, 0, 0, 0);
    nk_bld_ffsegd(ring ? ring : r, vid, vid, X, T, 1, 0, out[0], out[1], dA, dB, 0, 0, nullptr,
                  nullptr, 0, 0, 0, 0);
    return ring ? ring : r;
}

// The point of the seam of a cylinder face at height z, and the direction
// of the cross-section circle there.
void CylSeamPoint(NK_FACE* C, double r, double z, double* X, double* T)
{
    double ur[2], vr[2], S0[3];
    nk_srf_domain(C->srf, ur, vr);
    nk_eval_srf_pt(ur[0], vr[0], C->srf, S0);
    const double th = std::atan2(S0[1], S0[0]);
    X[0] = r * std::cos(th), X[1] = r * std::sin(th), X[2] = z;
    T[0] = -std::sin(th), T[1] = std::cos(th), T[2] = 0;
}

typedef int (*PairFn)(int*, NK_FFSEG_ENTRY*, double, NK_TEDL**, NK_TEDL**, int*);

int RingLength(const NK_TEDL* r)
{
    int n = 0;
    for (const NK_TEDL* p = r; p && (p != r || n == 0); p = p->next)
        ++n;
    return n;
}

void RunPair(benchmark::State& state, PairFn fn, NK_FFSEG_ENTRY* pair, int edges = 1)
{
    NK_TEDL *ra = nullptr, *rb = nullptr;
    int vid = 1, err = 0;
    fn(&vid, pair, 1e-5, &ra, &rb, &err);
    bool ok = !err && RingLength(ra) == edges && RingLength(rb) == edges;
    for (const NK_TEDL* p = ra; ok && p; p = p->next == ra ? nullptr : p->next)
        ok = p->te && p->te->edge && p->te->pedge;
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
    double X[3], T[3];
    CylSeamPoint(C, 1, 0, X, T);
    X[2] = 0.5 * X[0];
    T[2] = 0.5 * T[0];
    nk_v_scale(1.0 / nk_v_len(T, 3), T, T, 3);
    NK_FFSEG_ENTRY* pair = nk_bld_ffseg_entry(
        nullptr, C, P, SeamRecords(C, P, 0, X, T, a->cyl.code == 1 ? 1 : 0, nullptr, 1));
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

const double kSphCylR = 0.9013878188659973;  // sqrt(0.8125): circles of radius 0.75

void BM_SphCylCoaxial(benchmark::State& state)
{
    nk_init();
    const double O[3] = {0, 0, 1}, A[3] = {0, 0, 0}, B[3] = {0, 0, 2};
    int code = 0;
    NK_SURFACE* ss = nk_srf_sphere(O, kSphCylR, &code);
    NK_SURFACE* cs = nk_srf_cyl(A, B, 0.75, &code);
    NK_FACE* S = ss ? nk_srf_to_face(ss) : nullptr;
    NK_FACE* C = cs ? nk_srf_to_face(cs) : nullptr;
    int err = 0;
    NK_SRF_ANA* a = C ? nk_srf_ana_get(C->srf, &err) : nullptr;
    if (!S || !C || !a) {
        state.SkipWithError("faces not made");
        return;
    }
    // Each circle crosses the cylinder's seam; the upper one also crosses
    // the sphere's seam meridian (y = 0, z > 1) at x = 0.75 and -0.75.
    const int k = a->cyl.code == 1 ? 1 : 0;
    NK_FFSEGD* recs = nullptr;
    for (int i = 0; i < 2; ++i) {
        double X[3], T[3];
        CylSeamPoint(C, 0.75, 0.5 + i, X, T);
        recs = SeamRecords(S, C, 1, X, T, k, recs, 1 + i);
    }
    for (int i = 0; i < 2; ++i) {
        const double X[3] = {i ? -0.75 : 0.75, 0, 1.5}, T[3] = {0, i ? -1.0 : 1.0, 0};
        recs = SeamRecords(S, C, 0, X, T, 0, recs, 3 + i);
    }
    NK_FFSEG_ENTRY* pair = nk_bld_ffseg_entry(nullptr, S, C, recs);
    RunPair(state, nk_f_sph_cyl, pair, 4);
    nk_free_ffseg_entry(&pair);
    nk_free((void**)&S);
    nk_free((void**)&C);
}
BENCHMARK(BM_SphCylCoaxial)->Unit(benchmark::kMicrosecond);

// The peer on the same faces: the intersection curves with their curves
// on both faces, approximated at the pairs' tolerance.
void RunPeer(benchmark::State& state, const TopoDS_Face& f1, const TopoDS_Face& f2, int curves)
{
    int found = 0;
    for (auto _ : state) {
        IntTools_FaceFace x;
        x.SetParameters(true, true, true, 1e-7);
        x.Perform(f1, f2);
        found = x.IsDone() ? x.Lines().Length() : -1;
        benchmark::DoNotOptimize(found);
    }
    if (found != curves)
        state.SkipWithError("the peer found another number of curves");
}

void BM_PeerCylPlnOblique(benchmark::State& state)
{
    Handle(Geom_CylindricalSurface) cyl =
        new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, -2), gp_Dir(0, 0, 1)), 1);
    const TopoDS_Face fc = BRepBuilderAPI_MakeFace(cyl, 0, 2 * M_PI, 0, 4, 1e-7);
    const TopoDS_Face fp = BRepBuilderAPI_MakeFace(
        BRepBuilderAPI_MakePolygon(gp_Pnt(-3, -3, -1.5), gp_Pnt(3, -3, 1.5), gp_Pnt(3, 3, 1.5),
                                   gp_Pnt(-3, 3, -1.5), true),
        true);
    RunPeer(state, fc, fp, 1);
}
BENCHMARK(BM_PeerCylPlnOblique)->Unit(benchmark::kMicrosecond);

void BM_PeerSphCylCoaxial(benchmark::State& state)
{
    Handle(Geom_SphericalSurface) sph =
        new Geom_SphericalSurface(gp_Ax3(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1)), kSphCylR);
    Handle(Geom_CylindricalSurface) cyl =
        new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0.75);
    const TopoDS_Face fs = BRepBuilderAPI_MakeFace(sph, 1e-7);
    const TopoDS_Face fc = BRepBuilderAPI_MakeFace(cyl, 0, 2 * M_PI, 0, 2, 1e-7);
    RunPeer(state, fs, fc, 2);
}
BENCHMARK(BM_PeerSphCylCoaxial)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace nk_ffx_pair_bench
