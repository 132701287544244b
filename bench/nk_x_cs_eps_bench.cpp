// Intersections within a tolerance: two clamped uniform cubics of 23
// control points crossing seven times (curve-curve, eps 1e-6), a cubic of
// 23 control points against a cylinder (curve-surface, four crossings),
// a line against a cylinder, a cone and a sphere (two crossings each), and
// 10,000 rays against a sphere reusing one line curve. Each fixture
// checks its results before timing. OpenCASCADE's analytic line-quadric
// intersection and its curve-surface intersection run the line cases as
// companions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <GeomAPI_IntCS.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_SphericalSurface.hxx>
#include <IntAna_IntConicQuad.hxx>
#include <IntAna_IntLinTorus.hxx>
#include <IntAna_Quadric.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include "bench/ir_region.h"
#include "kernel/nk.h"
#include "kernel/objects/nk_o_recring.h"

namespace nk_x_cs_eps_bench {

namespace {

// Clamped uniform cubic on [0, 20] with the points f(i), i = 0 .. 22.
template <class F>
NK_CURVE* Cubic(F f)
{
    NK_SPLINE* bs = nk_bld_bs_kn(3, nullptr, nullptr, 0, 3, 20, 0, 0, 1);
    int i = 0;
    for (NK_NODE* p = bs->node0; p; p = p->next)
        if (p->Pw)
            f(i++, p->Pw);
    nk_set_bs_box(bs);
    NK_CURVE* c = nk_bs_to_crv(bs);
    nk_set_crv_box(c);
    return c;
}

void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "benchmark fixture check failed: %s\n", what);
        std::abort();
    }
}

struct Waves {
    NK_CURVE* A;
    NK_CURVE* B;
    Waves()
    {
        nk_init();
        A = Cubic([](int i, double* P) {
            P[0] = 0.5 * i;
            P[1] = 2 * std::sin(0.9 * i);
            P[2] = 0;
        });
        B = Cubic([](int i, double* P) {
            P[0] = 0.5 * i + 0.25;
            P[1] = std::cos(0.7 * i);
            P[2] = 0;
        });
        const double want[7] = {0.2576036714,  2.9361372341,  5.8089879552, 8.8820239626,
                                12.3974354571, 16.1041126829, 19.5217343092};
        NK_XCC_HEADER* x = Run();
        Require(nk_rec_ring_count(x->ccxd0) == 7, "seven curve-curve records");
        const NK_CCXD* r = x->ccxd0;
        for (int k = 0; k < 7; ++k, r = r->next)
            Require(std::fabs(r->s - want[k]) <= 1e-8, "curve-curve parameters");
        nk_free_xcc_header(&x);
    }
    NK_XCC_HEADER* Run() const
    {
        NK_XCC_HEADER* x = nk_bld_xcc_header(A, B, 1e-6, nullptr);
        int err = 0;
        nk_xcc_eps(x, &err);
        return x;
    }
};

struct CrvCyl {
    NK_CURVE* crv;
    NK_SURFACE* cyl;
    CrvCyl()
    {
        nk_init();
        crv = Cubic([](int i, double* P) {
            P[0] = 0.45 * i + 0.1;
            P[1] = 5 + 4 * std::sin(0.35 * i);
            P[2] = 2.5 * std::cos(0.8 * i);
        });
        const double A[3] = {0, 5, 0}, B[3] = {10, 5, 0};
        int code = 0;
        cyl = nk_srf_cyl(A, B, 2, &code);
        const double want[4] = {7.544089174, 9.330168235, 15.857332734, 17.738392790};
        NK_XCS_HEADER* x = Run();
        Require(nk_rec_ring_count(x->csxd0) == 4, "four curve-surface records");
        const NK_CSXD* r = x->csxd0;
        for (int k = 0; k < 4; ++k, r = r->next)
            Require(std::fabs(r->t - want[k]) <= 1e-7, "curve-surface parameters");
        nk_free_xcs_header(&x);
    }
    NK_XCS_HEADER* Run() const
    {
        NK_XCS_HEADER* x = nk_bld_xcs_header(crv, cyl, 1e-6, nullptr);
        int err = 0;
        nk_x_cs_eps(x, &err);
        return x;
    }
};

void BM_CurveCurveWaves(benchmark::State& state)
{
    static Waves w;
    for (auto _ : state) {
        NK_XCC_HEADER* x = w.Run();
        benchmark::DoNotOptimize(x->ccxd0);
        nk_free_xcc_header(&x);
    }
}
BENCHMARK(BM_CurveCurveWaves)->Unit(benchmark::kMicrosecond);

void BM_CurveCylinder(benchmark::State& state)
{
    static CrvCyl c;
    for (auto _ : state) {
        NK_XCS_HEADER* x = c.Run();
        benchmark::DoNotOptimize(x->csxd0);
        nk_free_xcs_header(&x);
    }
}
BENCHMARK(BM_CurveCylinder)->Unit(benchmark::kMicrosecond);

// The line (-3, 0.3, 1)-(3, 0.3, 1) against a cylinder, a cone and a
// sphere, eps 1e-6: two records each, at the same parameters.
struct LineQuadric {
    NK_CURVE* line;
    NK_SURFACE* srf[3];
    LineQuadric()
    {
        nk_init();
        const double P0[3] = {-3, 0.3, 1}, P1[3] = {3, 0.3, 1};
        line = nk_bs_to_crv(nk_bs_line(P0, P1, 3));
        nk_set_crv_box(line);
        const double A[3] = {0, 0, 0}, B[3] = {0, 0, 2}, C[3] = {0, 0, 1};
        int code = 0;
        srf[0] = nk_srf_cyl(A, B, 1, &code);
        srf[1] = nk_srf_cone(A, B, 0.5, 1.5, &code);
        srf[2] = nk_srf_sphere(C, 1, &code);
        const double want[2] = {2.0460607985830546, 3.9539392014169454};
        for (int k = 0; k < 3; ++k) {
            NK_XCS_HEADER* x = Run(k);
            Require(nk_rec_ring_count(x->csxd0) == 2, "two line-quadric records");
            const NK_CSXD* r = x->csxd0;
            for (int i = 0; i < 2; ++i, r = r->next)
                Require(std::fabs(r->t - want[i]) <= 1e-12, "line-quadric parameters");
            nk_free_xcs_header(&x);
        }
    }
    NK_XCS_HEADER* Run(int k) const
    {
        NK_XCS_HEADER* x = nk_bld_xcs_header(line, srf[k], 1e-6, nullptr);
        int err = 0;
        nk_x_cs_eps(x, &err);
        return x;
    }
};

// Argument: 0 cylinder, 1 cone, 2 sphere.
void BM_LineQuadric(benchmark::State& state)
{
    static LineQuadric q;
    const int k = (int)state.range(0);
    for (auto _ : state) {
        ZK_IR_BEGIN();
        NK_XCS_HEADER* x = q.Run(k);
        benchmark::DoNotOptimize(x->csxd0);
        nk_free_xcs_header(&x);
        ZK_IR_END();
    }
    ZkIrCount(state, 1);
}
BENCHMARK(BM_LineQuadric)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same line against the same surfaces, and against the plane x = 0.5
// (one crossing) and the torus about (0, 0, 1) with axis z, radii 1.5 and
// 0.5 (four crossings), through the points-only path: line parameters,
// surface parameters and points, no records.
struct LinePoints {
    const double P[3] = {-3, 0.3, 1}, D[3] = {1, 0, 0};
    NK_SURFACE* srf[5];
    int kind[5];
    NK_SRF_ANA* ana[5];
    LinePoints()
    {
        static LineQuadric q;
        for (int k = 0; k < 3; ++k)
            srf[k] = q.srf[k];
        const double A[3] = {0.5, -2, -1}, B[3] = {0.5, 2, -1}, C[3] = {0.5, -2, 3};
        srf[3] = nk_srf_pln_3pt(A, B, C);
        double O[3] = {0, 0, 1}, N[3] = {0, 0, 1};
        int code = 0;
        srf[4] = nk_srf_torus(O, N, 1.5, 0.5, &code);
        for (int k = 0; k < 5; ++k)
            kind[k] = nk_srf_ana_kind_get(srf[k], &ana[k]);
        const double x1 = std::sqrt(1 - 0.09), x2 = std::sqrt(4 - 0.09);
        const std::vector<std::vector<double>> want = {
            {2.0460607985830546, 3.9539392014169454},
            {2.0460607985830546, 3.9539392014169454},
            {2.0460607985830546, 3.9539392014169454},
            {3.5},
            {3 - x2, 3 - x1, 3 + x1, 3 + x2}};
        for (int k = 0; k < 5; ++k) {
            for (int uv = 0; uv < 2; ++uv) {
                NK_LNX_HIT h[NK_LNX_MAX];
                const int n = Run(k, h, uv);
                Require(n == (int)want[k].size(), "line-surface points");
                for (int i = 0; i < n; ++i)
                    Require(std::fabs(h[i].t - want[k][i]) <= 1e-9, "line-surface point parameters");
            }
        }
    }
    int Run(int k, NK_LNX_HIT* h, int uv = 0) const
    {
        int n = 0;
        return nk_x_line_ana_k(P, D, 0.0, 6.0, srf[k], kind[k], ana[k], 1e-6, uv, h, &n) ? n : -1;
    }
};

// Argument: 0 cylinder, 1 cone, 2 sphere, 3 plane, 4 torus. BM_LinePoints:
// line parameters and points, what IntAna answers; BM_LinePointsUV with
// the surface parameters of every point. The surfaces' kinds and
// descriptions are fetched once before, as OpenCASCADE's quadrics are made
// once before.
void LinePointsCase(benchmark::State& state, int uv)
{
    static LinePoints q;
    const int k = (int)state.range(0);
    NK_LNX_HIT h[NK_LNX_MAX];
    for (auto _ : state) {
        ZK_IR_BEGIN();
        benchmark::DoNotOptimize(q.Run(k, h, uv));
        ZK_IR_END();
        benchmark::ClobberMemory();
    }
    ZkIrCount(state, 1);
}
void BM_LinePoints(benchmark::State& state) { LinePointsCase(state, 0); }
void BM_LinePointsUV(benchmark::State& state) { LinePointsCase(state, 1); }
BENCHMARK(BM_LinePoints)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinePointsUV)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The same line and surfaces for OpenCASCADE: the line from (-3, 0.3, 1)
// along x (its parameter is the span's t), the cylinder and cone on the z
// axis (the cone of radius 0.5 at z = 0 opening by atan(1/2)) and the
// sphere about (0, 0, 1).
struct PeerLineQuadric {
    gp_Lin lin{gp_Pnt(-3, 0.3, 1), gp_Dir(1, 0, 0)};
    IntAna_Quadric quad[3];
    Handle(Geom_Line) line = new Geom_Line(lin);
    Handle(Geom_Surface) srf[3];
    PeerLineQuadric()
    {
        const gp_Ax3 axis(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
        const gp_Cylinder cyl(axis, 1);
        const gp_Cone cone(axis, std::atan(0.5), 0.5);
        const gp_Sphere sph(gp_Ax3(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1)), 1);
        quad[0] = IntAna_Quadric(cyl);
        quad[1] = IntAna_Quadric(cone);
        quad[2] = IntAna_Quadric(sph);
        srf[0] = new Geom_CylindricalSurface(cyl);
        srf[1] = new Geom_ConicalSurface(cone);
        srf[2] = new Geom_SphericalSurface(sph);
        const double want[2] = {2.0460607985830546, 3.9539392014169454};
        for (int k = 0; k < 3; ++k) {
            IntAna_IntConicQuad ana(lin, quad[k]);
            Require(ana.IsDone() && ana.NbPoints() == 2, "two analytic line-quadric points");
            GeomAPI_IntCS cs(line, srf[k]);
            Require(cs.IsDone() && cs.NbPoints() == 2, "two curve-surface points");
            for (int i = 0; i < 2; ++i) {
                const double a = ana.ParamOnConic(i + 1);
                Standard_Real u = 0, v = 0, w = 0;
                cs.Parameters(i + 1, u, v, w);
                Require(std::fabs(a - want[0]) <= 1e-9 || std::fabs(a - want[1]) <= 1e-9,
                        "analytic line-quadric parameters");
                Require(std::fabs(w - want[0]) <= 1e-9 || std::fabs(w - want[1]) <= 1e-9,
                        "curve-surface parameters");
            }
        }
    }
};

// One OpenCASCADE intersection per iteration; argument as for
// BM_LineQuadric.
template <class Run>
void PeerCase(benchmark::State& state, Run run)
{
    static PeerLineQuadric q;
    const int k = (int)state.range(0);
    for (auto _ : state) {
        ZK_IR_BEGIN();
        benchmark::DoNotOptimize(run(q, k));
        ZK_IR_END();
    }
    ZkIrCount(state, 1);
}

// IntAna_IntConicQuad: points and line parameters only.
void BM_PeerLineQuadricIntAna(benchmark::State& state)
{
    PeerCase(state, [](const PeerLineQuadric& q, int k) {
        return IntAna_IntConicQuad(q.lin, q.quad[k]).NbPoints();
    });
}
BENCHMARK(BM_PeerLineQuadricIntAna)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The plane x = 0.5 (argument 3, IntAna_IntConicQuad) and the torus
// (argument 4, IntAna_IntLinTorus) of BM_LinePoints.
void BM_PeerLinePlaneTorusIntAna(benchmark::State& state)
{
    const gp_Lin lin(gp_Pnt(-3, 0.3, 1), gp_Dir(1, 0, 0));
    const IntAna_Quadric pln(gp_Pln(gp_Pnt(0.5, 0, 0), gp_Dir(1, 0, 0)));
    const gp_Torus tor(gp_Ax3(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1)), 1.5, 0.5);
    const int k = (int)state.range(0);
    Require(IntAna_IntConicQuad(lin, pln).NbPoints() == 1, "analytic line-plane point");
    Require(IntAna_IntLinTorus(lin, tor).NbPoints() == 4, "analytic line-torus points");
    for (auto _ : state) {
        ZK_IR_BEGIN();
        if (k == 3)
            benchmark::DoNotOptimize(IntAna_IntConicQuad(lin, pln).NbPoints());
        else
            benchmark::DoNotOptimize(IntAna_IntLinTorus(lin, tor).NbPoints());
        ZK_IR_END();
    }
    ZkIrCount(state, 1);
}
BENCHMARK(BM_PeerLinePlaneTorusIntAna)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

// GeomAPI_IntCS: points with the surface's and the line's parameters.
void BM_PeerLineQuadricIntCS(benchmark::State& state)
{
    PeerCase(state, [](const PeerLineQuadric& q, int k) {
        return GeomAPI_IntCS(q.line, q.srf[k]).NbPoints();
    });
}
BENCHMARK(BM_PeerLineQuadricIntCS)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// 100 x 100 rays along x over the square [-6, 6]^2 in y and z against a
// sphere of radius 5 about the origin: ray(P, D) answers whether the ray
// P + t D (t >= 0) meets it.
template <class Ray>
void RaysAgainstSphere(benchmark::State& state, Ray ray)
{
    const double D[3] = {1, 0, 0};
    int hit_rays = 0;
    for (auto _ : state) {
        hit_rays = 0;
        for (int i = 0; i < 100; ++i)
            for (int j = 0; j < 100; ++j) {
                const double P[3] = {-20, -6 + 0.12 * i, -6 + 0.12 * j};
                hit_rays += ray(P, D);
            }
    }
    Require(hit_rays > 5000 && hit_rays < 6000, "rays meeting the sphere");
    state.counters["hit_rays"] = hit_rays;
}

NK_SURFACE* RaySphere()
{
    nk_init();
    const double O[3] = {0, 0, 0};
    int code = 0;
    return nk_srf_sphere(O, 5, &code);
}

// The rays' records, one line curve and the sphere's tree kept.
void BM_RaysAgainstSphere(benchmark::State& state)
{
    NK_SURFACE* sph = RaySphere();
    NK_CURVE* line = nullptr;
    NK_SPANBOX* stree = nullptr;
    RaysAgainstSphere(state, [&](const double* P, const double* D) {
        NK_CSXD* hits = nullptr;
        nk_srf_ray_x(P, D, sph, 0, 1e-6, &stree, &line, &hits);
        const bool hit = hits != nullptr;
        nk_free_csxd(&hits);
        return hit;
    });
    nk_free_sbx(stree);
    nk_free((void**)&line);
    nk_free((void**)&sph);
}
BENCHMARK(BM_RaysAgainstSphere)->Unit(benchmark::kMillisecond);

// The same rays through a kept hit context (nk_srf_ray_hit), as point
// input on a face sends them: the nearest hit's parameter, surface
// parameters and point, found in closed form.
void BM_RayHitsSphere(benchmark::State& state)
{
    NK_SURFACE* sph = RaySphere();
    void* ctx = nullptr;
    Require(nk_srf_ray_new(sph, &ctx) == 0, "a hit context");
    RaysAgainstSphere(state, [&](const double* P, const double* D) {
        double t = 0, uv[2], Q[3];
        return nk_srf_ray_hit(P, D, 0, ctx, &t, uv, Q) == 1;
    });
    nk_srf_ray_free(&ctx);
    nk_free((void**)&sph);
}
BENCHMARK(BM_RayHitsSphere)->Unit(benchmark::kMillisecond);

} // namespace

}  // namespace nk_x_cs_eps_bench
