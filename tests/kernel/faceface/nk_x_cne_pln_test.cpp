// A cone cut by planes: two hyperbola branches, and the two lines of a
// plane through the apex.
#include "tests/kernel/nk_xana_fixture.h"

#include <algorithm>
#include <cmath>

namespace nk_x_cne_pln_test {

using namespace zkxana;

namespace {
TolInit tol_init;

}  // namespace

TEST(nk_x_cne_pln, PlaneAlongTheAxisGivesHyperbolas)
{
    NK_SURFACE* K = Cone({0, 0, 1}, {0, 0, 3}, 1, 3);  // apex at the origin
    NK_SURFACE* P = Square({0.5, 0, 2}, {0, 1, 0}, {0, 0, 1});
    for (int pf = 0; pf < 2; ++pf) {
        Result r;
        RunFlagged(&r, P, K, pf, nk_x_cne_pln);
        EXPECT_EQ(r.answer, 1);
        EXPECT_TRUE(r.pts.empty());
        ASSERT_EQ(r.crvs.size(), 1u) << pf;
        std::vector<NK_SPLINE*> bs = Splines(r.crvs[0]);
        // The pieces of each branch, their ends sorted by y.
        std::vector<std::pair<Pt, Pt>> ends;
        for (NK_SPLINE* b : bs) {
            EXPECT_EQ(b->ctype, 5);  // HYPERBOLA
            Pt a = Eval(b, T0(b)), e = Eval(b, T1(b));
            if (a[2] > e[2])
                std::swap(a, e);
            ends.push_back({a, e});
        }
        for (const Pt& p : Samples(r.crvs[0])) {
            EXPECT_NEAR(p[0], 0.5, 1e-12);
            EXPECT_NEAR(p[2] * p[2] - p[1] * p[1], 0.25, 1e-10);
        }
        // Branch y > 0 and branch y < 0 each run from z = 1 to z = 3.
        double lo[2] = {9, 9}, hi[2] = {-9, -9};
        for (auto& [a, e] : ends) {
            const int side = a[1] > 0;
            lo[side] = std::min(lo[side], a[2]);
            hi[side] = std::max(hi[side], e[2]);
        }
        for (int side = 0; side < 2; ++side) {
            EXPECT_NEAR(lo[side], 1, 1e-12);
            EXPECT_NEAR(hi[side], 3, 1e-12);
        }
        for (const Pt& p : Samples(r.crvs[0], 1)) {
            if (std::fabs(p[2] - 1) < 1e-9) {
                EXPECT_NEAR(std::fabs(p[1]), 0.8660254037844386, 1e-12);
            }
            if (std::fabs(p[2] - 3) < 1e-9) {
                EXPECT_NEAR(std::fabs(p[1]), 2.958039891549808, 1e-12);
            }
        }
    }
    nk_free_srf(&K);
    nk_free_srf(&P);
}

// A plane parallel to a ruling cuts a parabola: every arc is labelled one,
// whatever rounding its fitted weight carries.
TEST(nk_x_cne_pln, PlaneAlongARulingGivesParabolas)
{
    NK_SURFACE* K = Cone({0, 0, 1}, {0, 0, 3}, 1, 3);  // apex at the origin, z = r
    const double h = std::sqrt(0.5);
    NK_SURFACE* P = Square({0, 0, 2}, {h, 0, h}, {0, 1, 0});  // z = x + 2
    for (int pf = 0; pf < 2; ++pf) {
        Result r;
        RunFlagged(&r, P, K, pf, nk_x_cne_pln);
        EXPECT_EQ(r.answer, 1);
        ASSERT_EQ(r.crvs.size(), 1u) << pf;
        for (NK_SPLINE* b : Splines(r.crvs[0]))
            EXPECT_EQ(b->ctype, 2) << pf;  // PARABOLA
        for (const Pt& p : Samples(r.crvs[0])) {
            EXPECT_NEAR(p[2], p[0] + 2, 1e-12);
            EXPECT_NEAR(p[1] * p[1], 4 * p[0] + 4, 1e-10);
        }
    }
    nk_free_srf(&K);
    nk_free_srf(&P);
}

TEST(nk_x_cne_pln, PlaneThroughTheApexGivesLines)
{
    NK_SURFACE* K = Cone({0, 0, 1}, {0, 0, 3}, 1, 3);
    NK_SURFACE* P = Square({0, 0, 2}, {1, 0, 0}, {0, 0, 1});  // y = 0
    for (int pf = 0; pf < 2; ++pf) {
        Result r;
        RunFlagged(&r, P, K, pf, nk_x_cne_pln);
        EXPECT_EQ(r.answer, 1);
        ASSERT_EQ(r.crvs.size(), 1u);
        std::vector<std::pair<Pt, Pt>> got;
        for (NK_SPLINE* b : Splines(r.crvs[0])) {
            EXPECT_EQ(b->m, 1);
            Pt a = Eval(b, T0(b)), e = Eval(b, T1(b));
            if (a[2] > e[2])
                std::swap(a, e);
            got.push_back({a, e});
        }
        ASSERT_EQ(got.size(), 2u) << pf;
        std::sort(got.begin(), got.end(), [](auto& p, auto& q) { return p.first[0] < q.first[0]; });
        ExpectPt(got[0].first, {-1, 0, 1}, 1e-12);
        ExpectPt(got[0].second, {-3, 0, 3}, 1e-12);
        ExpectPt(got[1].first, {1, 0, 1}, 1e-12);
        ExpectPt(got[1].second, {3, 0, 3}, 1e-12);
    }
    nk_free_srf(&K);
    nk_free_srf(&P);
}

}  // namespace nk_x_cne_pln_test
