// Surface construction of the solid layer. GI_FitRailBlend between two
// helical rails (one turn on cylinders of radii 1 and 2, as straight lines
// in their parameter spaces) at a tolerance no piece meets, so that the
// halving runs to its depth limit: 512 pieces, 1537 rows.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

namespace gi_surface_bench {

namespace {

// The cylinder of radius r about the z axis, z from 0 to h, and the helix
// of one turn on it as a 2D line over its parameter domain.
struct HelixOnCylinder {
    NK_SURFACE* srf = nullptr;
    NK_CURVE* rail = nullptr;
    HelixOnCylinder(double r, double h)
    {
        const double P[3] = {r, 0, 0}, Q[3] = {0, r, 0}, R[3] = {-r, 0, 0}, D[3] = {0, 0, 1};
        int code = 0;
        NK_CURVE* circle = nk_crv_cir_3pt(P, Q, R, 3, &code);
        NK_SPLINE* bs = nullptr;
        if (circle && nk_ob_to_bs(circle, &bs) >= 0 && bs)
            srf = nk_srf_extrude(bs, D, h, 0.0, h);
        nk_bs_free(&bs);
        nk_free((void**)&circle);
        double u[2], v[2];
        if (!srf)
            return;
        nk_srf_domain(srf, u, v);
        const double A[2] = {u[0], v[0]}, B[2] = {u[1], v[1]};
        rail = nk_crv_line_t(0.0, 1.0, A, B, 2);
    }
    ~HelixOnCylinder()
    {
        nk_free((void**)&srf);
        nk_free((void**)&rail);
    }
};

// Rows of the blend along the rails, or -1.
int Rows(NK_SURFACE* srf)
{
    HR_NurbSrf n = {};
    const int rows = srf && HR_ConvertNK_SURFACEToNurbSrf(srf, &n) >= 0 ? n.cv_count[1] : -1;
    std::free(n.cv);
    std::free(n.knot[0]);
    std::free(n.knot[1]);
    return rows;
}

void BM_GiFitRailBlendHelices(benchmark::State& state)
{
    nk_init();
    HelixOnCylinder a(1.0, 2.0), b(2.0, 2.0);
    const double tol = 1e-14;
    NK_SURFACE* check = GI_FitRailBlend(a.srf, b.srf, a.rail, b.rail, 0, 1, tol, 0.0);
    const int rows = Rows(check);
    nk_free((void**)&check);
    if (rows != 1 + 3 * 512) {
        state.SkipWithError("the blend does not have 512 pieces");
        return;
    }
    for (auto _ : state) {
        NK_SURFACE* srf = GI_FitRailBlend(a.srf, b.srf, a.rail, b.rail, 0, 1, tol, 0.0);
        benchmark::DoNotOptimize(srf);
        nk_free((void**)&srf);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_GiFitRailBlendHelices)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace gi_surface_bench
