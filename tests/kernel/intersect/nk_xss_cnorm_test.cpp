// Contacts of free-form patches: the line-surface iteration against the
// exact bowl, the critical-point iteration between an offset bowl and a
// tilted one, the possibility test by slabs, the seed search over a plane,
// and contacts that are not made (parallel normals with a sideways gap).
#include "tests/kernel/nk_xss_fixture.h"

#include <cmath>

namespace nk_xss_cnorm_test {

namespace {

NK_SURFACE* FirstPatch(NK_SURFACE* s, NK_XSS_PATCH** cache)
{
    *cache = FirstSpanPatch(s);
    return *cache ? nk_xss_patch_bez(*cache) : nullptr;
}

} // namespace

TEST(nk_xss_cnorm, RayAgainstTheBowl)
{
    NkStart();
    NK_SURFACE* a = Quadric(2, 0, 1);
    double uv[2] = {0.5, 0.5}, S[3], Su[3], Sv[3], N[3];
    NK_SRFD rec;
    nk_srfd_bind(a, uv, S, Su, Sv, N, nullptr, nullptr, &rec);
    const double P[3] = {0.3, -0.2, 5}, D[3] = {0, 0, -2};
    EXPECT_GT(nk_ray_srf_iter(&rec, P, D, 1e-12), 0);
    EXPECT_NEAR(uv[0], 0.3, 1e-12);
    EXPECT_NEAR(uv[1], -0.2, 1e-12);
    const double side[3] = {1, 0, 0};
    uv[0] = uv[1] = 0;  // the tangent plane at the bottom holds the line
    EXPECT_EQ(nk_ray_srf_iter(&rec, P, side, 1e-12), -1);
    nk_free_srf(&a);
}

TEST(nk_xss_cnorm, CriticalPointOfTwoBowls)
{
    NkStart();
    // z = x^2 + y^2 and z = -1 - (x^2 + y^2) / 2: parallel normals with the
    // gap along them only at x = y = 0.
    NK_SURFACE* a = Quadric(1, 0, 1);
    NK_SURFACE* b = Quadric(1, -1, -0.5);
    double uvA[2] = {0.4, -0.3}, uvB[2] = {-0.2, 0.5};
    const int n = nk_xss_crit_iter(a, uvA, b, uvB, 1e-8, 1e-10, 100);
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 100);
    for (double t : {uvA[0], uvA[1], uvB[0], uvB[1]})
        EXPECT_NEAR(t, 0.0, 1e-10);
    // a cell with the gap -1 along A's normal
    NK_XSS_CELL* cells = nullptr;
    int tagc = 4;
    const double s0[2] = {0.4, -0.3}, s1[2] = {-0.2, 0.5};
    EXPECT_EQ(nk_xss_cnorm_pt(a, b, s0, s1, &cells, &tagc), 1);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(tagc, 5);
    EXPECT_EQ(cells->tag, 5);
    EXPECT_NEAR(cells->length, -1.0, 1e-9);
    EXPECT_EQ(cells->uvA1[0], 0.4);  // the seed
    // the same contact from another seed is known
    const double s2[2] = {-0.5, 0.5};
    EXPECT_EQ(nk_xss_cnorm_pt(a, b, s2, s2, &cells, &tagc), 0);
    EXPECT_EQ(tagc, 5);
    nk_xss_free_cells(&cells);
    nk_free_srf(&a);
    nk_free_srf(&b);
}

TEST(nk_xss_cnorm, SidewaysGapIsNoContact)
{
    NkStart();
    // Two parallel planes: normals parallel everywhere; the iteration keeps
    // the seeds, whose gap runs sideways.
    NK_SURFACE* a = FlatGrid(1, 1);
    NK_SURFACE* b = FlatGrid(1, 1, 1);
    NK_XSS_CELL* cells = nullptr;
    int tagc = 0;
    const double s0[2] = {0.2, 0.2}, s1[2] = {0.8, 0.2};
    EXPECT_EQ(nk_xss_cnorm_pt(a, b, s0, s1, &cells, &tagc), 0);
    EXPECT_EQ(cells, nullptr);
    EXPECT_EQ(tagc, 0);
    nk_free_srf(&a);
    nk_free_srf(&b);
}

TEST(nk_xss_cnorm, PossibleBySlabsAndPlaneSeeds)
{
    NkStart();
    NK_SURFACE* flat = FlatGrid(1, 1);
    const double P00[3] = {0, 0, 0}, P10[3] = {1, 0, 0}, P01[3] = {0, 0.5, std::sqrt(0.75)},
                 P11[3] = {1, 0.5, std::sqrt(0.75)};
    NK_SURFACE* tilted = Bilinear(0, P00, P10, P01, P11);  // normal 60 degrees off
    NK_XSS_PATCH *ca = nullptr, *cb = nullptr;
    FirstPatch(flat, &ca);
    FirstPatch(tilted, &cb);
    int err = 0;
    EXPECT_EQ(nk_xss_cnorm_possible(ca, cb, &err), 0);
    EXPECT_EQ(nk_xss_cnorm_possible(ca, ca, &err), 1);
    EXPECT_EQ(err, 0);
    nk_xss_patch_free(&ca);
    nk_xss_patch_free(&cb);
    nk_free_srf(&flat);
    nk_free_srf(&tilted);

    // A dome over a plane: the seeds are the centres and the top of the
    // dome's net; the dome's contact with a plane through its top is one cell.
    NK_SURFACE* dome = Quadric(1, 1, -1);  // z = 1 - x^2 - y^2
    const double Q00[3] = {-2, -2, 1}, Q10[3] = {2, -2, 1}, Q01[3] = {-2, 2, 1}, Q11[3] = {2, 2, 1};
    NK_SURFACE* pln = Bilinear(1, Q00, Q10, Q01, Q11);
    NK_XSS_PATCH *cd = nullptr, *cp = nullptr;
    NK_SURFACE* pd = FirstPatch(dome, &cd);
    NK_SURFACE* pp = FirstPatch(pln, &cp);
    ASSERT_TRUE(pd && pp);
    double uA[1024], vA[1024], uB[1024], vB[1024];
    const int n = nk_xss_pln_seeds(pd, pp, uA, vA, uB, vB, &err);
    EXPECT_EQ(err, 0);
    EXPECT_GE(n, 2);  // the centres and at least the net's top
    EXPECT_EQ(uA[0], 0.0);
    EXPECT_EQ(uB[0], 0.5);
    NK_XSS_CELL* cells = nullptr;
    int tagc = 0;
    for (int k = 0; k < n; ++k) {
        const double a[2] = {uA[k], vA[k]}, b[2] = {uB[k], vB[k]};
        nk_xss_cnorm_pt(pd, pp, a, b, &cells, &tagc);
    }
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->next, cells);
    EXPECT_NEAR(cells->length, 0.0, 1e-9);
    EXPECT_NEAR(cells->P0[2], 1.0, 1e-9);
    nk_xss_free_cells(&cells);
    nk_xss_patch_free(&cd);
    nk_xss_patch_free(&cp);
    nk_free_srf(&dome);
    nk_free_srf(&pln);
}

}  // namespace nk_xss_cnorm_test
