// Two spheres: their circle, an outer touching point, nested and apart.
#include "tests/kernel/nk_xana_fixture.h"

#include <cmath>

namespace nk_x_sph_sph_test {

using namespace zkxana;

namespace {
TolInit tol_init;
// Both surfaces are spheres, so no flag for their order is needed and RunPair can call this
// directly.
int SphSph(NK_XSS_3D_HEADER* h, int* e) { return nk_x_sph_sph(h, e); }
}  // namespace

TEST(nk_x_sph_sph, CommonCircle)
{
    // With equal radii the common circle lies in the plane halfway between the centres, x = 0.5,
    // and its radius is sqrt(1 - 0.25) = 0.8660.
    NK_SURFACE* A = Sphere({0, 0, 0}, 1);
    NK_SURFACE* B = Sphere({1, 0, 0}, 1);
    for (int swap = 0; swap < 2; ++swap) {
        Result r;
        RunPair(&r, swap ? B : A, swap ? A : B, SphSph);
        EXPECT_EQ(r.answer, 1);
        EXPECT_TRUE(r.pts.empty());
        ASSERT_EQ(r.crvs.size(), 1u) << swap;
        for (const Pt& p : Samples(r.crvs[0])) {
            EXPECT_NEAR(p[0], 0.5, 1e-12);
            EXPECT_NEAR(std::hypot(p[1], p[2]), 0.8660254037844386, 1e-12);
        }
    }
    nk_free_srf(&A);
    nk_free_srf(&B);
}

TEST(nk_x_sph_sph, TouchingNestedApart)
{
    NK_SURFACE* A = Sphere({0, 0, 0}, 1);
    // The distance d between the centres decides each case against A's radius 1: d = 2 = 1 + 1
    // touches from outside, d = 0.5 = 1 - 0.5 from inside, 0.1 + 0.5 < 1 is nested and 3 > 1 + 1
    // is apart.
    const struct {
        Pt C;
        double R;
        size_t pts;
        Pt at;
    } cases[] = {
        {{2, 0, 0}, 1, 1, {1, 0, 0}},      // outer tangency
        {{0.5, 0, 0}, 0.5, 1, {1, 0, 0}},  // inner tangency
        {{0.1, 0, 0}, 0.5, 0, {}},         // nested
        {{3, 0, 0}, 1, 0, {}},             // apart
    };
    for (const auto& c : cases) {
        NK_SURFACE* B = Sphere(c.C, c.R);
        Result r;
        RunPair(&r, A, B, SphSph);
        // Nested and separate spheres also answer 1: finding nothing is a settled result.
        EXPECT_EQ(r.answer, 1);
        EXPECT_TRUE(r.crvs.empty());
        ASSERT_EQ(r.pts.size(), c.pts) << c.C[0];
        if (c.pts)
            ExpectPt(r.pts[0], c.at);
        nk_free_srf(&B);
    }
    nk_free_srf(&A);
}

}  // namespace nk_x_sph_sph_test
