// Point in face: the ray-parity test of a parameter point against a loop of
// 500 straight trimmed edges (a regular polygon), at random points around
// it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"

namespace nk_face_pt_bench {

namespace {

// Times point-in-face queries on a plane face whose one loop is a 500-sided polygon in parameter
// space, centred at (1, 1.5) with radius 0.8. The face is built once and kept; the timed loop only
// cycles through precomputed points.
NK_FACE* PolygonFace(int n)
{
    nk_init();
    const double P0[3] = {0, 0, 0}, P1[3] = {2, 0, 0}, P2[3] = {0, 3, 0};
    NK_SURFACE* srf = nk_srf_pln_3pt(P0, P1, P2);
    NK_TEDGE* first = nullptr;
    NK_TEDGE* last = nullptr;
    for (int i = 0; i < n; ++i) {
        // For the last edge a1 is 2 pi, so its B meets the first edge's A up to rounding and the
        // loop closes.
        const double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * (i + 1) / n;
        const double A[2] = {1 + 0.8 * std::cos(a0), 1.5 + 0.8 * std::sin(a0)};
        const double B[2] = {1 + 0.8 * std::cos(a1), 1.5 + 0.8 * std::sin(a1)};
        NK_CURVE* pc = nk_crv_line(A, B, 2);
        last = nk_bld_te(nullptr, last, nullptr, nullptr, 0.01, 0, -1, 1, pc, 0, nullptr);
        if (!first)
            first = last;
    }
    NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, nullptr, 0, first);
    NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, srf, 0, 0, bnd);
    bnd->owner = f;
    nk_ob_rebox(bnd);
    return f;
}

void BM_PointInFace500(benchmark::State& state)
{
    static NK_FACE* face = PolygonFace(500);
    std::mt19937 rng(3);
    // The box reaches 0.9 from the centre against the radius 0.8, so both inside and outside
    // points occur.
    std::uniform_real_distribution<double> U(0.1, 1.9), V(0.6, 2.4);
    std::vector<double> pts;
    for (int i = 0; i < 1024; ++i)
        pts.insert(pts.end(), {U(rng), V(rng)});
    size_t k = 0;
    for (auto _ : state) {
        int on = 0;
        benchmark::DoNotOptimize(nk_q_uv_in_face(face, pts[k], pts[k + 1], &on));
        // k stays even and wraps from 2046 to 0, so k + 1 is always the v of the same point.
        k = (k + 2) % pts.size();
    }
}
BENCHMARK(BM_PointInFace500);

}  // namespace

}  // namespace nk_face_pt_bench
