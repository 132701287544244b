// Two cylinders: the two lines of parallel cylinders that cut, the line of
// touching ones, and crossing or coincident ones handed back.
#include "tests/kernel/nk_xana_fixture.h"

#include <algorithm>
#include <cmath>

namespace nk_x_cyl_cyl_test {

using namespace zkxana;

namespace {
TolInit tol_init;
// RunPair takes a callable of header and error pointer. Two cylinders are the same kind of
// surface, so no flag says which comes first; the tests swap the arguments instead.
int CylCyl(NK_XSS_3D_HEADER* h, int* e) { return nk_x_cyl_cyl(h, e); }
}  // namespace

TEST(nk_x_cyl_cyl, ParallelCylinders)
{
    NK_SURFACE* A = Cyl({0, 0, 0}, {0, 0, 2}, 1);
    // Unit circles with centres 1.5 apart meet at x = 0.75, y = +-sqrt(1 - 0.5625) = +-0.6614. At
    // 2.0, the sum of the radii, the two lines merge into one, and at 2.5 nothing is left. The z
    // of each entry is not compared.
    const struct {
        double x;
        std::vector<Pt> lines;  // (x, y) of each line, ascending y
    } cases[] = {
        {1.5, {{0.75, -0.6614378277661477, 0}, {0.75, 0.6614378277661477, 0}}},
        {2.0, {{1, 0, 0}}},
        {2.5, {}},
    };
    for (const auto& c : cases) {
        NK_SURFACE* B = Cyl({c.x, 0, 0}, {c.x, 0, 2}, 1);
        for (int swap = 0; swap < 2; ++swap) {
            Result r;
            RunPair(&r, swap ? B : A, swap ? A : B, CylCyl);
            EXPECT_EQ(r.answer, 1);
            EXPECT_TRUE(r.pts.empty());
            ASSERT_EQ(r.crvs.size(), c.lines.size()) << c.x << " " << swap;
            std::vector<Pt> got;
            for (NK_CURVE* l : r.crvs) {
                // The two samples are the line's ends. Equal x and y make it parallel to the axis.
                // Its direction is left open, so the height is checked as an absolute length of 2
                // whose lower end is at z = 0.
                const std::vector<Pt> s = Samples(l, 1);
                ASSERT_EQ(s.size(), 2u);
                EXPECT_NEAR(s[0][0], s[1][0], 1e-12);
                EXPECT_NEAR(s[0][1], s[1][1], 1e-12);
                EXPECT_NEAR(std::fabs(s[1][2] - s[0][2]), 2, 1e-12);
                EXPECT_NEAR(std::min(s[0][2], s[1][2]), 0, 1e-12);
                got.push_back(s[0]);
            }
            // The order in which the lines are returned is not part of the contract, so they are
            // sorted by y to match the table.
            std::sort(got.begin(), got.end(), [](const Pt& a, const Pt& b) { return a[1] < b[1]; });
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_NEAR(got[i][0], c.lines[i][0], 1e-12);
                EXPECT_NEAR(got[i][1], c.lines[i][1], 1e-12);
            }
        }
        nk_free_srf(&B);
    }
    nk_free_srf(&A);
}

TEST(nk_x_cyl_cyl, CrossingAndCoincidentGoToTheGeneralCase)
{
    NK_SURFACE* A = Cyl({0, 0, 0}, {0, 0, 2}, 1);
    NK_SURFACE* B = Cyl({-2, 0, 1}, {2, 0, 1}, 0.5);  // crossing, cutting
    NK_SURFACE* C = Cyl({0, 0, 0}, {0, 0, 2}, 1);     // coincident
    // The axes are 3 apart, which equals the radii 1 + 2, so unlike B this crossing pair has a
    // single common point and is answered here.
    NK_SURFACE* D = Cyl({-2, 3, 1}, {2, 3, 1}, 2);    // crossing, touching at (0, 1, 1)
    for (NK_SURFACE* X : {B, C}) {
        Result r;
        RunPair(&r, A, X, CylCyl);
        // Answer 0 with no error and empty results means the pair was declined, not that the
        // surfaces miss; a miss answers 1.
        EXPECT_EQ(r.answer, 0);
        EXPECT_EQ(r.err, 0);
        EXPECT_TRUE(r.crvs.empty() && r.pts.empty());
    }
    Result r;
    RunPair(&r, A, D, CylCyl);
    EXPECT_EQ(r.answer, 1);
    ASSERT_EQ(r.pts.size(), 1u);
    ExpectPt(r.pts[0], {0, 1, 1}, 1e-9);
    nk_free_srf(&A);
    nk_free_srf(&B);
    nk_free_srf(&C);
    nk_free_srf(&D);
}

}  // namespace nk_x_cyl_cyl_test
