// Analytic descriptions: each kind verified from the net of a surface built
// as the constructors build it, the values extracted, the claims that fail,
// the cache and its refresh after a change of geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_srf_ana_fixture.h"

#include "support/near3.h"

namespace nk_srf_ana_test {

using zktest::ExpectNear3;

namespace {
struct SrfAna : ::testing::Test {
    void SetUp() override { NkStart(); }
};

}  // namespace

// Radius 2 about z, z from 0 to 5; u the ruling of degree 1, v the circle.
TEST_F(SrfAna, CylinderAndItsCache)
{
    NK_SURFACE* s = Revolve(2, {2, 0, 1, 2, 5, 1}, 1, {0, 1}, true);
    ASSERT_EQ(nk_srf_ana_kind(s), 2);
    int err = 9;
    NK_SRF_ANA* a = nk_srf_ana_get(s, &err);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(err, 0);
    const NK_SRF_CYL& c = a->cyl;
    EXPECT_EQ(c.srf, s);
    EXPECT_EQ(c.code, 1);
    EXPECT_EQ(c.sense, -1);  // u x v points toward the axis
    EXPECT_EQ(c.nspan, 4);
    EXPECT_NEAR(c.L, 5, 1e-15);
    EXPECT_NEAR(c.r, 2, 1e-15);
    ExpectNear3(c.C0, 0, 0, 0);
    ExpectNear3(c.C1, 0, 0, 5);
    ExpectNear3(c.A, 0, 0, 1);
    EXPECT_EQ(nk_srf_ana_get(s, &err), a);  // cached
    const double V[] = {1, 2, 3};
    ASSERT_EQ(nk_translate(s, V), 0);
    a = nk_srf_ana_get(s, &err);  // rebuilt for the moved surface
    ASSERT_NE(a, nullptr);
    ExpectNear3(a->cyl.C0, 1, 2, 3);
    nk_free_srf(&s);
}

TEST_F(SrfAna, ConesWithAndWithoutApex)
{
    NK_SURFACE* s = Revolve(3, {2, 2, 1, 1, 0, 1}, 1, {0, 1}, true);  // wide end first
    NK_SRF_ANA* a = nk_srf_ana_get(s, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->cne.code, 1);  // the smaller section is the second
    EXPECT_NEAR(a->cne.r1, 1, 1e-12);
    EXPECT_NEAR(a->cne.r2, 2, 1e-12);
    EXPECT_NEAR(a->cne.L, 2, 1e-12);
    ExpectNear3(a->cne.A, 0, 0, 1);
    nk_free_srf(&s);
    s = Revolve(3, {0, 0, 1, 2, 2, 1}, 1, {0, 1}, true);
    ASSERT_EQ(s->poleu, 1);
    a = nk_srf_ana_get(s, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->cne.r1, 0);
    ExpectNear3(a->cne.C1, 0, 0, 0);  // the pole's control point is the apex
    EXPECT_EQ(a->cne.code, 3);
    nk_free_srf(&s);
    // Equal end radii are a cylinder, not a cone.
    s = Revolve(3, {1, 0, 1, 1, 2, 1}, 1, {0, 1}, true);
    EXPECT_EQ(nk_srf_ana_kind(s), 0);
    nk_free_srf(&s);
}

TEST_F(SrfAna, SphereAndTorus)
{
    const double w = std::sqrt(0.5);
    NK_SURFACE* s = Revolve(4, {0, -1, 1, 1, -1, w, 1, 0, 1, 1, 1, w, 0, 1, 1}, 2,
                            {0, 0, 1, 1, 2, 2}, false);
    ASSERT_EQ(nk_srf_ana_kind(s), 4);
    const NK_SRF_SPH& p = nk_srf_ana_get(s, nullptr)->sph;
    EXPECT_EQ(p.code, 1);
    EXPECT_EQ(p.sense, 1);
    EXPECT_NEAR(p.r, 1, 1e-12);
    ExpectNear3(p.C, 0, 0, 0);
    ExpectNear3(p.ref, 1, 0, 0);
    EXPECT_NEAR(std::fabs(p.A[2]), 1, 1e-12);
    nk_free_srf(&s);
    // Tube of radius 1 about the circle of radius 3.
    s = Revolve(5, {4, 0, 1, 4, 1, w, 3, 1, 1, 2, 1, w, 2, 0, 1, 2, -1, w, 3, -1, 1, 4, -1, w, 4, 0, 1},
                2, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, false);
    ASSERT_EQ(nk_srf_ana_kind(s), 5);
    const NK_SRF_TOR& t = nk_srf_ana_get(s, nullptr)->tor;
    EXPECT_EQ(t.code, 1);
    EXPECT_EQ(t.sense, 1);
    EXPECT_NEAR(t.R, 3, 1e-12);
    EXPECT_NEAR(t.r, 1, 1e-12);
    ExpectNear3(t.C, 0, 0, 0);
    ExpectNear3(t.ref, 1, 0, 0);
    nk_free_srf(&s);
}

TEST_F(SrfAna, RevolutionKeepsItsViews)
{
    NK_SURFACE* s = Revolve(6, {1, 0, 1, 2, 1, 1, 1, 2, 1}, 2, {0, 0, 1, 1}, false);
    ASSERT_EQ(nk_srf_ana_kind(s), 6);
    const NK_SRF_REV& r = nk_srf_ana_get(s, nullptr)->rev;
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.nspan, 4);
    EXPECT_NEAR(r.r, 1, 1e-12);
    ExpectNear3(r.ref, 1, 0, 0);
    EXPECT_EQ(r.vview.bs.m, 2);
    ASSERT_NE(r.vview.bs.node0, nullptr);
    EXPECT_EQ(r.vview.bs.node0->Pw, s->node0->Pw);  // borrowed, not copied
    NK_SRF_ANA_REC own = {};
    ASSERT_EQ(nk_srf_ana_bld(s, &own), 1);
    EXPECT_EQ(own.kind, 6);
    nk_srf_ana_rev_free(&own.ana);
    nk_free_srf(&s);
}

TEST_F(SrfAna, PlanesAndQuads)
{
    const double A[] = {0, 0, 0}, B[] = {2, 0, 0}, C[] = {0, 3, 0}, D[] = {2, 3, 0};
    NK_SURFACE* s = Bilinear(1, A, B, C, D);
    ASSERT_EQ(nk_srf_ana_kind(s), 1);
    const NK_SRF_PLN& p = nk_srf_ana_get(s, nullptr)->pln;
    EXPECT_EQ(p.pgram, 1);
    ExpectNear3(p.O, 0, 0, 0);
    ExpectNear3(p.E1, 2, 0, 0);
    ExpectNear3(p.N, 0, 0, 1);
    EXPECT_EQ(p.det, -36);
    nk_free_srf(&s);
    // The first two corners coincide: edges from the opposite corner.
    const double E[] = {2, 2, 0};
    s = Bilinear(1, A, A, C, E);
    const NK_SRF_PLN& q = nk_srf_ana_get(s, nullptr)->pln;
    ExpectNear3(q.E1, 2, -1, 0);
    ExpectNear3(q.E2, 2, 2, 0);
    ExpectNear3(q.O, 0, 0, 0);
    EXPECT_NEAR(std::fabs(q.N[2]), 1, 1e-15);
    nk_free_srf(&s);
    const double Cq[] = {3, 2, 0}, Dq[] = {0, 2, 0};
    s = Bilinear(21, A, B, Dq, Cq);
    ASSERT_EQ(nk_srf_ana_kind(s), 21);
    const NK_SRF_PLN& r = nk_srf_ana_get(s, nullptr)->pln;
    ExpectNear3(r.E1, 0, 0, 0);
    EXPECT_EQ(r.det, 0);
    EXPECT_EQ(r.pgram, 0);
    nk_free_srf(&s);
    const double up[] = {2, 3, 1};
    s = Bilinear(1, A, B, C, up);  // not planar
    EXPECT_EQ(nk_srf_ana_kind(s), 0);
    nk_free_srf(&s);
}

TEST_F(SrfAna, KindsWithoutDescriptionAndFailedClaims)
{
    const double A[] = {0, 0, 0}, B[] = {2, 0, 0}, C[] = {0, 3, 0}, D[] = {2, 3, 0};
    NK_SURFACE* s = Bilinear(8, A, B, C, D);
    EXPECT_EQ(nk_srf_ana_kind(s), 8);
    EXPECT_EQ(nk_srf_ana_get(s, nullptr), nullptr);
    nk_free_srf(&s);
    // A cylinder whose section has five spans is not described.
    std::vector<double> five;
    for (int k = 0; k <= 10; ++k) {
        const double ang = k * M_PI / 5, rr = k % 2 ? 1 / std::cos(M_PI / 5) : 1.0;
        five.insert(five.end(), {rr * std::cos(ang), rr * std::sin(ang), k % 2 ? std::cos(M_PI / 5) : 1});
    }
    s = Revolve(2, {1, 0, 1, 1, 1, 1}, 1, {0, 1}, true, five, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5});
    EXPECT_EQ(nk_srf_ana_kind(s), 0);
    nk_free_srf(&s);
    // A procedural cylinder answers 0 for the fast paths.
    s = Revolve(2, {2, 0, 1, 2, 5, 1}, 1, {0, 1}, true);
    void* mark = nk_mem_alloc(8);
    ASSERT_EQ(nk_sub_add(&s->sub, mark, 38, 8, 3), 1);
    EXPECT_EQ(nk_srf_ana_kind(s), 0);
    mark = nk_sub_remove(&s->sub, 38);
    nk_mem_free(&mark, 8);
    nk_free_srf(&s);
    // A revolution whose profile has more than 30 control points is not
    // described (the views hold 30 nodes).
    std::vector<double> prof, kp;
    for (int j = 0; j < 35; ++j) {
        prof.insert(prof.end(), {1.0 + 0.1 * (j % 3), (double)j, 1});
        kp.push_back(j);
    }
    s = Revolve(6, prof, 1, kp, false);
    EXPECT_EQ(nk_srf_ana_kind(s), 0);
    nk_free_srf(&s);
    // A claimed sphere that is a torus.
    const double w = std::sqrt(0.5);
    s = Revolve(4, {4, 0, 1, 4, 1, w, 3, 1, 1, 2, 1, w, 2, 0, 1, 2, -1, w, 3, -1, 1, 4, -1, w, 4, 0, 1},
                2, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, false);
    EXPECT_EQ(nk_srf_ana_kind(s), 0);
    nk_free_srf(&s);
}

}  // namespace nk_srf_ana_test
