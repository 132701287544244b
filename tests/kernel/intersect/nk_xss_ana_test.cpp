// Analytic pairs ahead of the general pipeline: coincidence by kind (with
// the kernel tolerance, not the caller's), the dispatch to the closed
// forms, and the pairs that are left to the general pipeline.
#include "tests/kernel/nk_xana_fixture.h"
#include "tests/kernel/nk_eval_fixture.h"

namespace nk_xss_ana_test {

using namespace zkxana;

namespace {
// Being at namespace scope, this object is built before the test bodies run, and the tests here
// make no start-up call of their own.
TolInit tol_init;

NK_SURFACE* Torus(Pt C, Pt N, double R, double r)
{
    // The status code is dropped, so a failed build can only show through the returned pointer,
    // which ByKind asserts to be non-null.
    int code = 0;
    return nk_srf_torus(C.data(), N.data(), R, r, &code);
}

// A degree 2 x 2 patch that is no analytic kind.
NK_SURFACE* Wavy()
{
    // Nine control points, i running fastest, sit on the grid (i, j) with only the middle one
    // raised. The edges stay in z = 0 and the height is 0.7 * 2u(1 - u) * 2v(1 - v), which is
    // 0.175 at the centre, so the patch is neither flat nor of a closed kind.
    std::vector<double> pts;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            pts.insert(pts.end(), {double(i), double(j), (i == 1 && j == 1) ? 0.7 : 0.0});
    NK_SURFACE* s = MakeSurface(3, 0, 2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, pts);
    nk_set_sbox(s);
    return s;
}
}  // namespace

TEST(nk_srf_ana_coinc, ByKind)
{
    struct Case {
        NK_SURFACE* a;
        NK_SURFACE* b;
        // 1 means coincident, 0 means distinct, and -1 means that one of the pair has no analytic
        // kind to compare.
        int answer;
        const char* what;
    };
    // The cone rows turn on radius against height. The first cone has radius 0.5 + 0.5 z, so the
    // piece from z = 0.2 to 0.8 must have radii 0.6 and 0.9. Radii 1.5 and 2 at z = 2 and 3
    // continue the same cone, yet the answer is 0 because the ranges share nothing. An end radius
    // of 1.2 changes the slope to 0.7.
    Case cases[] = {
        {Square({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), Square({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), 1,
         "the same plane, turned"},
        {Square({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), Square({0, 0, 1e-3}, {1, 0, 0}, {0, 1, 0}), 0,
         "parallel planes 1e-3 apart"},
        {Square({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), Sphere({0, 0, 1}, 1), 0, "plane and sphere"},
        {Cyl({0, 0, 0}, {0, 0, 2}, 1), Cyl({0, 0, 1}, {0, 0, 3}, 1), 1, "coaxial cylinders"},
        {Cyl({0, 0, 0}, {0, 0, 2}, 1), Cyl({0, 0, 0}, {0, 0, 2}, 1.001), 0, "radii apart"},
        {Sphere({0, 0, 0}, 1), Sphere({0, 0, 0}, 1), 1, "equal spheres"},
        {Sphere({0, 0, 0}, 1), Sphere({0, 0, 0}, 2), 0, "concentric spheres"},
        {Cone({0, 0, 0}, {0, 0, 1}, 0.5, 1), Cone({0, 0, 0.2}, {0, 0, 0.8}, 0.6, 0.9), 1,
         "a cone and a piece of it"},
        {Cone({0, 0, 0}, {0, 0, 1}, 0.5, 1), Cone({0, 0, 2}, {0, 0, 3}, 1.5, 2), 0,
         "cones on one axis, ranges apart"},
        {Cone({0, 0, 0}, {0, 0, 1}, 0.5, 1), Cone({0, 0, 0}, {0, 0, 1}, 0.5, 1.2), 0,
         "cones of other slope"},
        {Torus({0, 0, 0}, {0, 0, 1}, 3, 1), Torus({0, 0, 0}, {0, 0, -1}, 3, 1), 1, "equal tori"},
        {Torus({0, 0, 0}, {0, 0, 1}, 3, 1), Torus({0, 0, 0}, {1, 0, 0}, 3, 1), 0,
         "tori on crossing axes"},
        {Wavy(), Square({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), -1, "a free-form patch"},
    };
    for (Case& c : cases) {
        ASSERT_NE(c.a, nullptr) << c.what;
        ASSERT_NE(c.b, nullptr) << c.what;
        double m = -1;
        int err = 0;
        EXPECT_EQ(nk_srf_ana_coinc(c.a, c.b, 1e-6, &m, &err), c.answer) << c.what;
        EXPECT_EQ(err, 0) << c.what;
        // The measure is held to the tolerance only for coincident pairs; for the others nothing
        // is expected of it.
        if (c.answer == 1) {
            EXPECT_LT(m, 1e-6) << c.what;
        }
        nk_free_srf(&c.a);
        nk_free_srf(&c.b);
    }
}

// The cones differ only by a sideways shift of 0.01. The measure is that full shift, not the
// smaller gap along the normals (about 0.0089 at this slope), and it is reported even when the
// answer is 0. Raising the tolerance to 0.02 turns the same pair into a coincidence.
TEST(nk_cne_cne_coinc, MeasureOfParallelCones)
{
    NK_SURFACE* A = Cone({0, 0, 0}, {0, 0, 1}, 0.5, 1);
    NK_SURFACE* B = Cone({0.01, 0, 0}, {0.01, 0, 1}, 0.5, 1);
    double m = 0;
    int err = 0;
    EXPECT_EQ(nk_cne_cne_coinc(A, B, 1e-6, &m, &err), 0);
    EXPECT_NEAR(m, 0.01, 1e-12);
    EXPECT_EQ(nk_cne_cne_coinc(A, B, 0.02, &m, &err), 1);
    nk_free_srf(&A);
    nk_free_srf(&B);
}

TEST(nk_xss_ana, Dispatch)
{
    struct Case {
        NK_SURFACE* a;
        NK_SURFACE* b;
        int answer;
        size_t crvs, ov;  // curves of x_crvs and x_crvs_ov
        const char* what;
    };
    // Mixed kinds appear in both orders, since the dispatch must accept either surface first.
    // Cylinders 1.9 apart with radii 1 + 1 = 2 cut in two lines. The cone 0.5 + 0.5 (z - 1)
    // reaches radius 1 at z = 2. The last two cones have radius equal to the distance from the
    // origin along z and x, so their 45 degree half-angles add up to the right angle between the
    // axes and they touch along the ruling through (1, 0, 1).
    Case cases[] = {
        {Square({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), Square({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1, 0,
         4, "two identical planes: common region"},
        {Square({0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}), Sphere({0, 0, 0}, 1), 1, 1, 0,
         "plane through a sphere"},
        {Sphere({0, 0, 0}, 1), Square({0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}), 1, 1, 0,
         "sphere through a plane"},
        {Sphere({0, 0, 0}, 1), Sphere({1, 0, 0}, 1), 1, 1, 0, "two spheres"},
        {Cyl({0, 0, 0}, {0, 0, 2}, 1), Cyl({1.9, 0, 0}, {1.9, 0, 2}, 1), 1, 2, 0,
         "parallel cylinders: two lines"},
        {Cyl({0, 0, 0}, {0, 0, 2}, 1), Cone({0, 0, 1}, {0, 0, 3}, 0.5, 1.5), 1, 1, 0,
         "cylinder and cone: the circle at z = 2"},
        {Cone({0, 0, 1}, {0, 0, 3}, 0.5, 1.5), Cyl({0, 0, 0}, {0, 0, 2}, 1), 1, 1, 0,
         "cone and cylinder: the circle at z = 2"},
        {Cone({0, 0, 0}, {0, 0, 2}, 0.5, 1.5), Sphere({0, 0, 1}, 1), 1, 1, 0,
         "cone and sphere: circles at z = 0.2 and 1"},
        {Sphere({0, 0, 1}, 1), Cone({0, 0, 0}, {0, 0, 2}, 0.5, 1.5), 1, 1, 0,
         "sphere and cone: circles at z = 0.2 and 1"},
        {Cone({0, 0, 1}, {0, 0, 3}, 1, 3), Cone({1, 0, 0}, {3, 0, 0}, 1, 3), 1, 1, 0,
         "two cones with one apex: the common ruling"},
        {Torus({0, 0, 0}, {0, 0, 1}, 3, 1), Square({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 0, 0, 0,
         "torus: never a closed form"},
        {Sphere({0, 0, 0}, 1), Sphere({5, 0, 0}, 1), 0, 0, 0, "boxes apart"},
    };
    for (Case& c : cases) {
        // A fresh result for each pair keeps curves of one case out of the next case's counts.
        Result r;
        RunPair(&r, c.a, c.b, [](NK_XSS_3D_HEADER* h, int* e) { return nk_xss_ana(h, 1e-3, e); });
        EXPECT_EQ(r.answer, c.answer) << c.what;
        EXPECT_EQ(r.err, 0) << c.what;
        EXPECT_EQ(r.crvs.size(), c.crvs) << c.what;
        EXPECT_EQ(r.ov.size(), c.ov) << c.what;
        nk_free_srf(&c.a);
        nk_free_srf(&c.b);
    }
    // A null header is answered with 0, even with no place to store an error.
    EXPECT_EQ(nk_xss_ana(nullptr, 1e-3, nullptr), 0);
}

TEST(nk_xss_ana, CoincidenceUsesTheKernelTolerance)
{
    // 1e-4 apart: within the caller's tolerance but not the kernel's, so
    // the planes are parallel and apart, not a common region.
    NK_SURFACE* A = Square({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    NK_SURFACE* B = Square({0, 0, 1e-4}, {1, 0, 0}, {0, 1, 0});
    Result r;
    RunPair(&r, A, B, [](NK_XSS_3D_HEADER* h, int* e) { return nk_xss_ana(h, 1e-3, e); });
    // Had the caller's 1e-3 decided, the pair would count as one plane and its boundary curves
    // would land here, as in the first row of Dispatch.
    EXPECT_TRUE(r.ov.empty());
    nk_free_srf(&A);
    nk_free_srf(&B);
}

TEST(nk_srf_coinc_at, AnalyticAndPlanar)
{
    NK_SURFACE* A = Square({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // Swapping the two directions turns the normal over; the planes must still coincide.
    NK_SURFACE* B = Square({1, 1, 0}, {0, 1, 0}, {1, 0, 0});
    // This sphere touches the plane z = 0 at the origin, and touching at a point must not count as
    // coincidence.
    NK_SURFACE* S = Sphere({0, 0, 1}, 1);
    const double uv[2] = {4, 4};
    int err = 0;
    EXPECT_EQ(nk_srf_coinc_at(uv, A, uv, B, 1e-6, &err), 1);
    EXPECT_EQ(nk_srf_coinc_at(uv, A, uv, S, 1e-6, &err), 0);
    EXPECT_EQ(err, 0);
    nk_free_srf(&A);
    nk_free_srf(&B);
    nk_free_srf(&S);
}

}  // namespace nk_xss_ana_test
