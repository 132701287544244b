// Branches leaving a cone's apex into a plane through it: the generators in
// the plane, their records and codes, the chain freed from any member; the
// pole direction spline and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

// The unit directions at angle `half` from +z that make angle `beta` with
// the axis (sin tilt, 0, cos tilt): (sin half cos f, +-sin half sin f,
// cos half).
double SharedDirCos(double half, double beta, double tilt)
{
    return (std::cos(beta) - std::cos(half) * std::cos(tilt)) / (std::sin(half) * std::sin(tilt));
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

// Two cone apexes at the origin: the branches run along the generators the
// cones share. Both cones' directions keep z > 0 (the projection onto
// z = 1 is intersected), then a cone about +x (the circle method).
TEST(nk_xss_segs, TwoConeApexesMeet)
{
    NkStart();
    const double pi = std::acos(-1.0), half = pi / 4;
    struct Case {
        double r, tilt, beta;
    };
    for (const Case& k : {Case{std::tan(pi / 6), pi / 6, pi / 6}, Case{std::tan(pi / 3), pi / 2, pi / 3}}) {
        NK_SURFACE* A = Cone();
        NK_SURFACE* B = TiltedCone(k.r, k.tilt);
        NK_SNODE* keepA = A->node;
        NK_SNODE* keepB = B->node;
        int err = 0;
        NK_XSS_SEG* s = nk_xss_pole2_segs(A, 0, B, 0, &err);
        EXPECT_EQ(err, 0);
        ASSERT_TRUE(s);
        EXPECT_EQ(A->node, keepA);
        EXPECT_EQ(B->node, keepB);
        const double cf = SharedDirCos(half, k.beta, k.tilt), sf = std::sqrt(1 - cf * cf);
        std::vector<NK_XSS_SEG*> recs;
        for (NK_XSS_SEG* p = s; p; p = p->next)
            recs.push_back(p);
        ASSERT_EQ(recs.size(), 2u);
        const double axisB[3] = {std::sin(k.tilt), 0, std::cos(k.tilt)};
        for (NK_XSS_SEG* p : recs) {
            SCOPED_TRACE(k.tilt);
            EXPECT_EQ(p->kind, 2);
            EXPECT_EQ(p->degen, 0);
            EXPECT_EQ(p->order, 99);
            EXPECT_EQ(std::abs(p->cross), 1);
            EXPECT_NEAR(p->dir[0], std::sin(half) * cf, 1e-9);
            EXPECT_NEAR(std::fabs(p->dir[1]), std::sin(half) * sf, 1e-9);
            EXPECT_NEAR(p->dir[2], std::cos(half), 1e-9);
            EXPECT_NEAR(nk_v_dot(p->dir, axisB, 3), std::cos(k.beta), 1e-9);
            // Both starts on the apex rows; the branch leaves along the
            // generators, v alone changing on either cone.
            EXPECT_EQ(p->uvA[1], 0.0);
            EXPECT_EQ(p->uvB[1], 0.0);
            EXPECT_EQ(p->posvA, -2);
            EXPECT_EQ(p->posvB, -2);
            EXPECT_NEAR(std::fabs(p->duvA[1]), 1.0, 1e-9);
            EXPECT_NEAR(std::fabs(p->duvB[1]), 1.0, 1e-9);
            // B's start is the same generator on B.
            double PB[3], PA[3];
            nk_eval_srf_pt(p->uvB[0], 0.5, B, PB);
            nk_eval_srf_pt(p->uvA[0], 0.5, A, PA);
            nk_v_unit(PB, 3);
            nk_v_unit(PA, 3);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(PA[c], p->dir[c], 1e-9);
                EXPECT_NEAR(PB[c], p->dir[c], 1e-9);
            }
            // The normals: unit, across the branch.
            EXPECT_NEAR(nk_v_len(p->vecA, 3), 1.0, 1e-12);
            EXPECT_NEAR(nk_v_len(p->nrmB, 3), 1.0, 1e-12);
            EXPECT_NEAR(nk_v_dot(p->vecA, p->dir, 3), 0.0, 1e-9);
            EXPECT_NEAR(nk_v_dot(p->nrmB, p->dir, 3), 0.0, 1e-9);
            EXPECT_EQ(p->side_after, -p->side_before);
            EXPECT_EQ(p->side_b1, -p->side_b2);
        }
        // Mirror images across y = 0 cross the other way.
        EXPECT_NEAR(recs[0]->dir[1], -recs[1]->dir[1], 1e-9);
        EXPECT_EQ(recs[0]->cross, -recs[1]->cross);
        EXPECT_EQ(nk_xss_segs_free(&s), 0);
        nk_free_srf(&A);
        nk_free_srf(&B);
    }
}

TEST(nk_xss_segs, TwoPolesRefusedOrApart)
{
    NkStart();
    NK_SURFACE* A = Cone();
    NK_SURFACE* down = TiltedCone(1, std::acos(-1.0));  // axis -z: no shared direction
    int err = 7;
    EXPECT_EQ(nk_xss_pole2_segs(A, 0, down, 0, &err), nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(nk_xss_pole2_segs(A, 2, down, 0, &err), nullptr);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(nk_xss_pole2_segs(A, 0, down, 2, &err), nullptr);
    EXPECT_EQ(err, 2);
    nk_free_srf(&A);
    nk_free_srf(&down);
}

}  // namespace nk_xss_segs_test
