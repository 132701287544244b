// Branches leaving a cone's apex into a plane through it: the generators in
// the plane, their records and codes, the chain freed from any member; the
// pole direction spline and the refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"
#include "tests/kernel/nk_crv_fixture.h"
#include "tests/kernel/nk_srf_ana_fixture.h"

namespace nk_xss_segs_test {

namespace {

// Half angle 45 degrees, apex at the origin (the row v = 0), axis +z,
// height 1; u runs once around on [0, 4].
NK_SURFACE* Cone() { return Revolve(3, {0, 0, 1, 1, 1, 1}, 1, {0, 1}, false); }

// The plane x + y = 0 with the origin at (0.5, 0.5).
NK_SURFACE* Plane()
{
    const double P00[3] = {-1, 1, -1}, P10[3] = {1, -1, -1}, P01[3] = {-1, 1, 1}, P11[3] = {1, -1, 1};
    NK_SURFACE* s = Bilinear(0, P00, P10, P01, P11);
    nk_srf_find_span(0.5, 0.5, s);
    return s;
}

}  // namespace

TEST(nk_xss_segs, ConeApexOnAPlane)
{
    NkStart();
    NK_SURFACE* cone = Cone();
    NK_SURFACE* plane = Plane();
    int err = 0;
    NK_XSS_SEG* s = nk_xss_pole_segs(cone, 0, plane, 0.5, 0.5, &err);
    EXPECT_EQ(err, 0);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->next);
    NK_XSS_SEG* second = s->next;
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(s->prev, nullptr);
    const double h = std::sqrt(0.5);
    const double want[2][3] = {{-0.5, 0.5, h}, {0.5, -0.5, h}};
    int i = 0;
    for (NK_XSS_SEG* p = s; p; p = p->next, ++i) {
        EXPECT_EQ(p->kind, 1);
        EXPECT_EQ(p->degen, 0);
        EXPECT_EQ(std::abs(p->cross), 1);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p->dir[c], want[i][c], 1e-9);
        EXPECT_EQ(p->uvA[1], 0.0);
        EXPECT_EQ(p->posvA, -2);
        EXPECT_EQ(p->posuA, 0);
        EXPECT_EQ(p->uvB[0], 0.5);
        EXPECT_EQ(p->spare1, 99);
        // B's normal; the branch leaves along the cone's generator, so A's
        // parameter direction runs along v alone.
        EXPECT_NEAR(std::fabs(p->nrmB[0] + p->nrmB[1]), 2 * h, 1e-12);
        EXPECT_NEAR(std::fabs(p->duvA[1]), 1.0, 1e-9);
    }
    EXPECT_EQ(s->cross, -second->cross);
    EXPECT_EQ(nk_xss_segs_free(&second), 0);  // frees the first as well
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(nk_xss_segs_free(&second), 1);
    // The side v = 1 is a circle, not a pole; a point outside B's span.
    EXPECT_EQ(nk_xss_pole_segs(cone, 2, plane, 0.5, 0.5, &err), nullptr);
    EXPECT_EQ(err, 1);
    err = 0;
    EXPECT_EQ(nk_xss_pole_segs(cone, 0, plane, 1.5, 0.5, &err), nullptr);
    EXPECT_EQ(err, 5);
    nk_free_srf(&cone);
    nk_free_srf(&plane);
}

TEST(nk_xss_segs, PoleDirectionSpline)
{
    NkStart();
    NK_SURFACE* cone = Cone();
    NK_SPLINE* D = nk_srf_pole_dir_bs(cone, 0);
    ASSERT_TRUE(D);
    EXPECT_EQ(D->dim, 3);
    EXPECT_EQ(D->rat, 0);
    EXPECT_EQ(D->m, 2);
    const BsData d = Read(D);
    for (double u : {0.0, 0.5, 1.3, 2.0, 3.7}) {
        double P[3], Su[3], Sv[3];
        nk_eval_srf_d1(u, 0.0, cone, P, Su, Sv);
        const std::vector<double> v = DeBoor(d, u);
        // Along the generator leaving the apex: parallel to Sv, same sense.
        double c[3];
        nk_v_cross(v.data(), Sv, c);
        EXPECT_NEAR(nk_v_len(c, 3), 0.0, 1e-12);
        EXPECT_GT(nk_v_dot(v.data(), Sv, 3), 0.0);
    }
    EXPECT_EQ(nk_srf_pole_dir_bs(cone, 4), nullptr);
    // Dividing by z puts the directions on the unit circle.
    NK_SPLINE* c = nk_bs_drop_coord(D, 2);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->dim, 2);
    EXPECT_EQ(c->rat, -1);
    const BsData dc = Read(c);
    for (double u : {0.0, 0.7, 2.5})
        EXPECT_NEAR(std::hypot(DeBoor(dc, u)[0], DeBoor(dc, u)[1]), 1.0, 1e-12);
    EXPECT_EQ(nk_bs_drop_coord(D, 3), nullptr);
    nk_bs_free(&c);
    nk_bs_free(&D);
    nk_free_srf(&cone);
}

}  // namespace nk_xss_segs_test
