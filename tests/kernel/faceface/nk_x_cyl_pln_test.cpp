// A cylinder cut by planes: an oblique ellipse of exact conic arcs, a
// circle, and the lines of planes parallel to the axis.
#include "tests/kernel/nk_xana_fixture.h"

#include <algorithm>
#include <cmath>

namespace nk_x_cyl_pln_test {

using namespace zkxana;

namespace {
TolInit tol_init;

}  // namespace

TEST(nk_x_cyl_pln, ObliquePlaneGivesAnEllipse)
{
    // The ellipse has half-axes 1 and sqrt(1.25) and rises only to z = +-0.5, well inside the
    // cylinder's ends at +-2 and the patch's x range of +-2, so it must come back uncut.
    NK_SURFACE* C = Cyl({0, 0, -2}, {0, 0, 2}, 1);
    NK_SURFACE* P = Pln3({-2, -2, -1}, {2, -2, 1}, {-2, 2, -1});  // z = x / 2
    // Both values of the flag must give the same curve.
    for (int pf = 0; pf < 2; ++pf) {
        Result r;
        RunFlagged(&r, P, C, pf, nk_x_cyl_pln);
        EXPECT_EQ(r.answer, 1);
        EXPECT_TRUE(r.pts.empty());
        ASSERT_EQ(r.crvs.size(), 1u) << pf;
        NK_CURVE* c = r.crvs[0];
        for (NK_SPLINE* bs : Splines(c)) {
            EXPECT_EQ(bs->ctype, 4);  // ELLIPSE
            EXPECT_EQ(bs->m, 2);
        }
        const std::vector<Pt> s = Samples(c);
        for (const Pt& p : s) {
            EXPECT_NEAR(p[0] * p[0] + p[1] * p[1], 1, 1e-10);
            EXPECT_NEAR(p[2], p[0] / 2, 1e-10);
        }
        // The samples above only show that the points lie on both surfaces. The perimeter also
        // catches an arc that is lost or traced twice.
        EXPECT_NEAR(Length(c), 6.659167221565, 1e-9);
        // the pieces close up
        ExpectPt(s.front(), s.back(), 1e-10);
    }
    nk_free_srf(&C);
    nk_free_srf(&P);
}

TEST(nk_x_cyl_pln, SquarePlaneGivesACircle)
{
    // The plane is square to the axis, so the ellipse's half-axes are equal. The pieces still
    // carry the same conic type as the oblique cut, and the length 2 pi shows that the whole
    // circle is there.
    NK_SURFACE* C = Cyl({0, 0, -2}, {0, 0, 2}, 1);
    NK_SURFACE* P = Square({0, 0, 0.5}, {1, 0, 0}, {0, 1, 0});
    Result r;
    RunFlagged(&r, P, C, 1, nk_x_cyl_pln);
    ASSERT_EQ(r.crvs.size(), 1u);
    for (NK_SPLINE* bs : Splines(r.crvs[0]))
        EXPECT_EQ(bs->ctype, 4);
    for (const Pt& p : Samples(r.crvs[0])) {
        EXPECT_NEAR(std::hypot(p[0], p[1]), 1, 1e-12);
        EXPECT_NEAR(p[2], 0.5, 1e-12);
    }
    EXPECT_NEAR(Length(r.crvs[0]), 2 * M_PI, 1e-9);
    nk_free_srf(&C);
    nk_free_srf(&P);
}

TEST(nk_x_cyl_pln, PlanesAlongTheAxisGiveLines)
{
    NK_SURFACE* C = Cyl({0, 0, -2}, {0, 0, 2}, 1);
    // At x = 0.6 the lines are at y = +-sqrt(1 - 0.36) = +-0.8. The plane x = 2 lies outside the
    // radius 1 and gives no lines, yet still counts as answered.
    const struct {
        double x;
        std::vector<double> y;  // the lines' y, ascending
    } cases[] = {{0.6, {-0.8, 0.8}}, {2.0, {}}};
    for (const auto& c : cases) {
        NK_SURFACE* P = Square({c.x, 0, 0}, {0, 1, 0}, {0, 0, 1});
        for (int pf = 0; pf < 2; ++pf) {
            Result r;
            RunFlagged(&r, P, C, pf, nk_x_cyl_pln);
            EXPECT_EQ(r.answer, 1);
            std::vector<double> ys;
            // Lines are gathered over all curves and their splines, so the test does not depend on
            // whether both lines share one curve.
            for (NK_CURVE* crv : r.crvs)
                for (NK_SPLINE* bs : Splines(crv)) {
                    const Pt a = Eval(bs, T0(bs)), b = Eval(bs, T1(bs));
                    EXPECT_NEAR(a[0], c.x, 1e-12);
                    EXPECT_NEAR(b[0], c.x, 1e-12);
                    EXPECT_NEAR(a[1], b[1], 1e-12);
                    // Each line must span the cylinder's full height from -2 to 2, running in
                    // either direction.
                    EXPECT_NEAR(std::min(a[2], b[2]), -2, 1e-12);
                    EXPECT_NEAR(std::max(a[2], b[2]), 2, 1e-12);
                    ys.push_back(a[1]);
                }
            std::sort(ys.begin(), ys.end());
            ASSERT_EQ(ys.size(), c.y.size()) << c.x << " " << pf;
            for (size_t i = 0; i < ys.size(); ++i)
                EXPECT_NEAR(ys[i], c.y[i], 1e-12);
        }
        nk_free_srf(&P);
    }
    // A planar quad is not swept.
    NK_SURFACE* Q = Square({0, 0, 0.5}, {1, 0, 0}, {0, 1, 0});
    // The geometry is the one that gave a circle in the test above; only the type tag changes, so
    // the refusal comes from the tag and not from the shape.
    Q->stype = 21;
    Result r;
    RunFlagged(&r, Q, C, 1, nk_x_cyl_pln);
    EXPECT_EQ(r.answer, 0);
    nk_free_srf(&Q);
    nk_free_srf(&C);
}

}  // namespace nk_x_cyl_pln_test
