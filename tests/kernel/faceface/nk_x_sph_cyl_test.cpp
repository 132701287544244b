// A sphere and a cylinder: two circles of a sphere centred on the axis,
// one when the other falls beyond the cylinder's end, and the general case
// of a sphere off the axis handed back.
#include "tests/kernel/nk_xana_fixture.h"

#include <algorithm>
#include <cmath>

namespace nk_x_sph_cyl_test {

using namespace zkxana;

namespace {
TolInit tol_init;

// The heights of the circles found, ascending, each checked for radius r.
std::vector<double> Heights(const Result& res, double r)
{
    std::vector<double> z;
    for (NK_CURVE* c : res.crvs) {
        const std::vector<Pt> s = Samples(c);
        for (const Pt& p : s) {
            EXPECT_NEAR(std::hypot(p[0], p[1]), r, 1e-12);
            EXPECT_NEAR(p[2], s[0][2], 1e-12);
        }
        z.push_back(s[0][2]);
    }
    std::sort(z.begin(), z.end());
    return z;
}
}  // namespace

TEST(nk_x_sph_cyl, CentredSphereCircles)
{
    NK_SURFACE* C = Cyl({0, 0, 0}, {0, 0, 2}, 0.75);
    const struct {
        double cz;
        std::vector<double> z;
    } cases[] = {{1.0, {0.5, 1.5}}, {2.2, {1.7}}, {3.0, {}}};
    for (const auto& c : cases) {
        NK_SURFACE* S = Sphere({0, 0, c.cz}, 0.9013878188659973);
        for (int cf = 0; cf < 2; ++cf) {
            Result r;
            RunFlagged(&r, C, S, cf, nk_x_sph_cyl);
            EXPECT_EQ(r.answer, 1);
            EXPECT_EQ(r.err, 0);
            EXPECT_TRUE(r.pts.empty());
            const std::vector<double> z = Heights(r, 0.75);
            ASSERT_EQ(z.size(), c.z.size()) << c.cz << " " << cf;
            for (size_t i = 0; i < z.size(); ++i)
                EXPECT_NEAR(z[i], c.z[i], 1e-12);
        }
        nk_free_srf(&S);
    }
    nk_free_srf(&C);
}

TEST(nk_x_sph_cyl, OffAxisSphereGoesToTheGeneralCase)
{
    NK_SURFACE* C = Cyl({0, 0, 0}, {0, 0, 2}, 0.75);
    NK_SURFACE* S = Sphere({0.5, 0, 1}, 1);
    Result r;
    RunFlagged(&r, C, S, 1, nk_x_sph_cyl);
    EXPECT_EQ(r.answer, 0);
    EXPECT_EQ(r.err, 0);
    EXPECT_TRUE(r.crvs.empty() && r.pts.empty());
    // Tangent circle: a sphere of the cylinder's radius on the axis.
    NK_SURFACE* T = Sphere({0, 0, 1}, 0.75);
    Result t;
    RunFlagged(&t, C, T, 1, nk_x_sph_cyl);
    EXPECT_EQ(t.answer, 1);
    const std::vector<double> z = Heights(t, 0.75);
    ASSERT_EQ(z.size(), 1u);
    EXPECT_NEAR(z[0], 1.0, 1e-12);
    nk_free_srf(&T);
    nk_free_srf(&S);
    nk_free_srf(&C);
}

}  // namespace nk_x_sph_cyl_test
