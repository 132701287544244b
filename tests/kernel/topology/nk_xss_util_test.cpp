// Intersection utilities: roots of a trigonometric polynomial, point
// uniqueness and collection, point-to-line distance, second-order contact.
#include "tests/kernel/nk_o_fixture.h"
#include "tests/kernel/nk_srf_ana_fixture.h"

#include <vector>

namespace nk_xss_util_test {

TEST(nk_xss_util, TrigPolyRoots)
{
    const double pi = 3.141592653589793;
    struct Case {
        std::vector<double> a, b;
        int n;
        std::vector<double> want;
    } cases[] = {
        {{0}, {1}, 2, {0, pi}},                             // sin t = 0: no 2 pi - t at c = +-1
        {{0.5}, {1}, 4, {pi / 6, 5 * pi / 6, 7 * pi / 6, 11 * pi / 6}},
        {{0}, {0}, -1, {}},                                 // vanishes
        {{0, 1}, {1}, 4, {pi / 4, 3 * pi / 4, 5 * pi / 4, 7 * pi / 4}}, // cos t = +-sin t
    };
    for (const Case& c : cases) {
        double angles[16];
        const int n = nk_trig_poly_roots(c.a.data(), (int)c.a.size() - 1, c.b.data(),
                                         (int)c.b.size() - 1, angles);
        ASSERT_EQ(n, c.n);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(angles[i], c.want[i], 1e-7) << i;
    }
}

TEST(nk_xss_util, UniquePointsAndCollection)
{
    NkStart();
    double pts[12] = {0, 0, 0, 1, 0, 0, 5e-7, 0, 0};
    EXPECT_EQ(nk_q_pt_unique(pts, 0), 1);
    EXPECT_EQ(nk_q_pt_unique(pts, 1), 1);
    EXPECT_EQ(nk_q_pt_unique(pts, 2), 0); // within 1e-6 of the first

    NK_XCS_HEADER* x = nk_bld_xcs_header(nullptr, nullptr, 1e-6, nullptr);
    const double C[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 5e-7}, {2, 0, 0}};
    for (const auto& P : C) {
        NK_CSXD* first = x->csxd0;
        NK_CSXD* r = (NK_CSXD*)nk_bld_dbl(first, first ? first->prev : nullptr, sizeof(NK_CSXD));
        for (int i = 0; i < 3; ++i)
            r->C[i] = P[i];
        if (!first)
            x->csxd0 = r;
    }
    double out[9] = {};
    int count = 0;
    nk_xcs_collect_pts(x, out, &count, 3); // the near duplicate is overwritten
    EXPECT_EQ(count, 3);
    EXPECT_EQ(out[3], 1.0);
    EXPECT_EQ(out[6], 2.0);
    EXPECT_EQ(x->csxd0, nullptr);
    nk_free((void**)&x);
}

TEST(nk_xss_util, PointLineDistance)
{
    const double P[3] = {3, 4, 5}, Q[3] = {0, 0, 5}, D[3] = {1, 0, 0};
    EXPECT_DOUBLE_EQ(nk_pt_line_dist(P, Q, D, 3), 4.0);
    EXPECT_DOUBLE_EQ(nk_pt_line_dist(P, Q, D, 2), 4.0);
}

TEST(nk_xss_util, IsoCurveSeedsOfTwoPlanes)
{
    NkStart();
    const double A0[3] = {-1, -1, 0}, A1[3] = {1, -1, 0}, A2[3] = {-1, 1, 0};
    const double B0[3] = {0, -1, -1}, B1[3] = {0, 1, -1}, B2[3] = {0, -1, 1};
    NK_SURFACE* a = nk_srf_pln_3pt(A0, A1, A2);
    NK_SURFACE* b = nk_srf_pln_3pt(B0, B1, B2);
    double pts[12] = {};
    int err = -1;
    // the side lines of each plane meet the other at (0, -1, 0) and (0, 1, 0);
    // the repeats from the second plane's side lines are dropped
    ASSERT_EQ(nk_x_srf_isocrvs(a, b, pts, 4, &err), 2);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(std::fabs(pts[1]), 1.0, 1e-12);
    EXPECT_NEAR(pts[1] + pts[4], 0.0, 1e-12);
    for (int i : {0, 2, 3, 5})
        EXPECT_NEAR(pts[i], 0.0, 1e-12);
    // the capacity bounds what is written
    EXPECT_EQ(nk_x_srf_isocrvs(a, b, pts, 1, &err), 1);
    nk_free((void**)&a);
    nk_free((void**)&b);
}

TEST(nk_xss_util, SecondOrderContact)
{
    NkStart();
    // A cylinder about the z axis touching the plane x = 1 along the line
    // (1, 0, z): one direction; the plane against itself: every direction.
    NK_SURFACE* cyl = Revolve(2, {1, 0, 1, 1, 5, 1}, 1, {0, 1}, true);
    const double P0[3] = {1, -3, -3}, P1[3] = {1, 3, -3}, P2[3] = {1, -3, 3};
    NK_SURFACE* pln = nk_srf_pln_3pt(P0, P1, P2);
    const double X[3] = {1, 0, 2.5};
    double uvA[2], uvB[2];
    int err = 0;
    ASSERT_TRUE(nk_pt_on_srf(cyl, X, &uvA[0], &uvA[1], 1e-9, &err));
    ASSERT_TRUE(nk_pt_on_srf(pln, X, &uvB[0], &uvB[1], 1e-9, &err));
    err = 0;
    EXPECT_EQ(nk_srf_contact2(uvA, cyl, uvB, pln, &err), 1);
    EXPECT_EQ(nk_srf_contact2(uvB, pln, uvB, pln, &err), -1);
    EXPECT_EQ(err, 0);
    nk_free_srf(&cyl);
    nk_free((void**)&pln);
}

}  // namespace nk_xss_util_test
