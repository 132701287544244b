// A line piercing a surface: the unit sphere met by lines through its
// centre at the exact points, a plane along a tilted line, the parallel
// and boxed cases, and a start whose steps would leave the domain.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"

namespace nk_srf_line_iter_test {

namespace {

struct Search {
    double uv[2], S[3], Su[3], Sv[3], N[3];
    NK_SRF_LINE_REC rec;
    explicit Search(void* srf, double u, double v, const NK_UV_BOX* box = nullptr)
        : uv{u, v}, rec{srf, uv, S, Su, Sv, N, nullptr, box} {}
};

struct Freed {
    void* ob;
    ~Freed() { nk_free(&ob); }
};

}  // namespace

TEST(nk_srf_line_iter, SphereMetAlongRaysFromItsCentre)
{
    int code = 0;
    const double C[3] = {0, 0, 0};
    NK_SURFACE* sph = nk_srf_sphere(C, 1.0, &code);
    ASSERT_NE(sph, nullptr);
    Freed hold{sph};
    double d[4];
    ASSERT_GE(nk_domain(sph, d), 0);
    // Directions from the centre; the start is the middle of the domain, so
    // every search has to walk to the point the ray meets.
    const double dirs[][3] = {{1, 0.2, 0.3}, {0.3, 1, -0.2}, {-0.4, 0.5, 0.7}};
    for (const auto& D : dirs) {
        const double len = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
        const double U[3] = {D[0] / len, D[1] / len, D[2] / len};
        // The start: the sphere point nearest the ray's point, a little off.
        double uv[2];
        ASSERT_GE(nk_srf_pt_param(sph, U, 20, uv), 0);
        Search s(sph, uv[0] + 0.05, uv[1] - 0.05);
        const int n = nk_srf_line_iter(&s.rec, C, U, 1e-10);
        ASSERT_GE(n, 2) << U[0];
        ASSERT_LE(n, 16);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(s.S[i], U[i], 1e-9);
        EXPECT_NEAR(std::fabs(s.N[0] * U[0] + s.N[1] * U[1] + s.N[2] * U[2]), 1.0, 1e-9);
    }
}

TEST(nk_srf_line_iter, PlaneParallelAndBoxedCases)
{
    const double P0[3] = {0, 0, 0}, P1[3] = {4, 0, 0}, P2[3] = {4, 4, 0}, P3[3] = {0, 4, 0};
    NK_SURFACE* pln = nk_srf_4pt(P0, P1, P2, P3);
    ASSERT_NE(pln, nullptr);
    Freed hold{pln};
    double dom[4];
    ASSERT_GE(nk_domain(pln, dom), 0);
    // A tilted line through (1, 3, 0): a plane is met after one step; the
    // second evaluation finds it there and the third confirms it.
    const double P[3] = {2, 2, 5}, D[3] = {-1, 1, -5};
    Search s(pln, 0.5 * (dom[0] + dom[1]), 0.5 * (dom[2] + dom[3]));
    EXPECT_EQ(nk_srf_line_iter(&s.rec, P, D, 1e-12), 3);
    EXPECT_NEAR(s.S[0], 1, 1e-12);
    EXPECT_NEAR(s.S[1], 3, 1e-12);
    EXPECT_NEAR(s.S[2], 0, 1e-12);

    // A line in the plane's direction never meets it.
    const double Dpar[3] = {1, 1, 0};
    Search par(pln, s.uv[0], s.uv[1]);
    EXPECT_EQ(nk_srf_line_iter(&par.rec, P, Dpar, 1e-12), -1);

    // Held in a box that excludes the point: the search stays in the box
    // and does not converge.
    const double lo[2] = {dom[0], dom[2]};
    const double hi[2] = {0.5 * (dom[0] + dom[1]), 0.5 * (dom[2] + dom[3])};
    const NK_UV_BOX box{lo, hi};
    const double Pfar[3] = {3.5, 3.5, 5}, Dz[3] = {0, 0, -1};
    Search boxed(pln, lo[0], lo[1], &box);
    EXPECT_EQ(nk_srf_line_iter(&boxed.rec, Pfar, Dz, 1e-12), 0);
    EXPECT_GE(boxed.uv[0], lo[0]);
    EXPECT_LE(boxed.uv[0], hi[0]);
    EXPECT_GE(boxed.uv[1], lo[1]);
    EXPECT_LE(boxed.uv[1], hi[1]);
}

}  // namespace nk_srf_line_iter_test
