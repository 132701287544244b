// Surfaces linear in one direction: the translational sum of two splines,
// the extrusion along a vector and the cone towards an apex, checked
// against the formulas they stand for.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"
#include "tests/kernel/nk_eval_fixture.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/kernel/nk_topo_fixture.h"

namespace nk_srf_rul_test {

namespace {

struct NkSrfRul : ::testing::Test {
    void SetUp() override { NkStart(); }
};

const double O[3] = {0, 0, 0}, Z[3] = {0, 0, 1};

// The quarter circle of radius 1 from (1, 0, 0) to (0, 1, 0) on [0, 1].
NK_SPLINE* QuarterCircle()
{
    const double w = std::sqrt(0.5);
    return MakeSpline(3, 2, 1, 0, {0, 0, 1, 1}, {1, 0, 0, 1, 1, 1, 0, w, 0, 1, 0, 1});
}

void ExpectNear(const double* P, const double* Q, double tol)
{
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(P[k], Q[k], tol) << k;
}

TEST_F(NkSrfRul, SumMovesTheFirstAlongTheSecond)
{
    // A line moved along a circle: every v iso-curve is the line moved by
    // the circle's point less its start.
    const double A0[3] = {0, 0, 0}, A1[3] = {0, 0, 3};
    NK_SPLINE* A = MakeLine(3, A0, A1, 0, 1);
    NK_SPLINE* B = QuarterCircle();
    NK_SURFACE* s = nk_srf_sum(A, B);
    ASSERT_NE(s, nullptr);
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 0.5, 1.0}) {
            double P[3], a[3], b[3], b0[3], Q[3];
            ASSERT_EQ(nk_eval_srf_pt(u, v, s, P), 1);
            nk_eval1_0(u, A, a);
            nk_eval1_0(v, B, b);
            nk_eval1_0(0, B, b0);
            for (int k = 0; k < 3; ++k) Q[k] = a[k] + b[k] - b0[k];
            ExpectNear(P, Q, 1e-14);
        }
    nk_free_srf(&s);
    EXPECT_EQ(nk_srf_sum(A, nullptr), nullptr);
    nk_bs_free(&A);
    nk_bs_free(&B);
}

TEST_F(NkSrfRul, ExtrudeDomainAndPoints)
{
    NK_SPLINE* A = QuarterCircle();
    const struct { double t0, t1, lo, hi; } cases[] = {{5, 2, 2, 5}, {3, 3, 0, 1}, {0, 4, 0, 4}};
    for (const auto& c : cases) {
        NK_SURFACE* s = nk_srf_extrude(A, Z, 4, c.t0, c.t1);
        ASSERT_NE(s, nullptr);
        double dom[4];
        ASSERT_EQ(nk_domain(s, dom), 0);
        EXPECT_DOUBLE_EQ(dom[1], c.lo);
        EXPECT_DOUBLE_EQ(dom[3], c.hi);
        // The far end is the curve lifted by 4.
        double P[3], a[3];
        ASSERT_EQ(nk_eval_srf_pt(0.5, c.hi, s, P), 1);
        nk_eval1_0(0.5, A, a);
        a[2] += 4;
        ExpectNear(P, a, 1e-14);
        nk_free_srf(&s);
    }
    EXPECT_EQ(nk_srf_extrude(nullptr, Z, 1, 0, 1), nullptr);
    nk_bs_free(&A);
}

TEST_F(NkSrfRul, ConeTowardsAnApex)
{
    NK_SPLINE* A = QuarterCircle();
    const double apex[3] = {0, 0, 2};
    NK_SURFACE* s = nk_srf_cone_pt(A, apex, 0, 1, 0, 1);
    ASSERT_NE(s, nullptr);
    // Row v = 0 collapses onto the apex (a pole), row v = 1 is the curve,
    // and in between the point is apex + v (A(u) - apex).
    EXPECT_TRUE(s->polev == 1 || s->polev == 3) << s->polev;
    for (double u : {0.0, 0.4, 1.0})
        for (double v : {0.0, 0.25, 1.0}) {
            double P[3], a[3], Q[3];
            ASSERT_EQ(nk_eval_srf_pt(u, v, s, P), 1);
            nk_eval1_0(u, A, a);
            for (int k = 0; k < 3; ++k) Q[k] = apex[k] + v * (a[k] - apex[k]);
            ExpectNear(P, Q, 1e-14);
        }
    nk_free_srf(&s);
    // Equal ruling ends: [0, L], L the distance from the apex to the curve.
    s = nk_srf_cone_pt(A, apex, 1, 1, 1, 0);
    ASSERT_NE(s, nullptr);
    double dom[4];
    ASSERT_EQ(nk_domain(s, dom), 0);
    EXPECT_NEAR(dom[3] - dom[1], std::sqrt(5.0), 1e-12);
    nk_free_srf(&s);
    EXPECT_EQ(nk_srf_cone_pt(A, nullptr, 0, 1, 0, 1), nullptr);
    nk_bs_free(&A);
}

}  // namespace

TEST_F(NkSrfRul, PutFacesWithoutPairing)
{
    NK_SHELL* sh = nullptr;
    int err = -1;
    EXPECT_EQ(nk_sh_put_face(nullptr, &sh, 0, &err), -1);
    NK_FACE* a = SquareFace();
    EXPECT_EQ(nk_sh_put_face(a, &sh, 0, &err), 0);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(sh->outer, 0);
    EXPECT_EQ(sh->face0, a);
    NK_FACE* b = SquareFace();
    EXPECT_EQ(nk_sh_put_face(b, &sh, 0, &err), 0);
    EXPECT_EQ(nk_count(sh), 2);
    EXPECT_EQ(b->owner, sh);
    EXPECT_EQ(sh->face0->next, b);
    // pair 0 never makes twins.
    EXPECT_EQ(nk_sh_unpaired_te(sh, 0), 8);
    nk_free((void**)&sh);

    // The ring helper: an empty ring becomes the face alone.
    NK_FACE* ring = nullptr;
    NK_FACE* c = SquareFace();
    EXPECT_EQ(nk_face_ring_add(c, &ring), nullptr);
    EXPECT_EQ(ring, c);
    EXPECT_EQ(c->next, c);
    nk_free((void**)&c);
}

TEST_F(NkSrfRul, RuledBetweenParallelLines)
{
    // Two lines 3 apart: with t0 = t1 the ruling runs over [0, 3].
    const double A0[3] = {0, 0, 0}, A1[3] = {1, 0, 0}, B0[3] = {0, 3, 0}, B1[3] = {1, 3, 0};
    NK_SPLINE* A = MakeLine(3, A0, A1, 0, 1);
    NK_SPLINE* B = MakeLine(3, B0, B1, 0, 1);
    NK_SURFACE* s = nk_srf_rul(A, B, 0, 0, 1);
    ASSERT_NE(s, nullptr);
    double dom[4];
    ASSERT_EQ(nk_domain(s, dom), 0);
    EXPECT_NEAR(dom[1], 0, 1e-15);
    EXPECT_NEAR(dom[3], 3, 1e-12);
    double P[3];
    ASSERT_EQ(nk_eval_srf_pt(0.5, dom[3], s, P), 1);
    EXPECT_NEAR(P[1], 3, 1e-12);  // v = end is B
    nk_free_srf(&s);
    // dir 0: the ruling in u, the lines along v.
    s = nk_srf_rul(A, B, 2, 5, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(nk_domain(s, dom), 0);
    EXPECT_EQ(dom[0], 2.0);
    EXPECT_EQ(dom[2], 5.0);
    nk_free_srf(&s);
    EXPECT_EQ(nk_srf_rul(A, B, 0, 1, 2), nullptr);
    // Rulings of lengths 3 + 2u, measured at u = 0.2 .. 0.8: [0, 4], here
    // across u (dir 0) with the lines along v.
    const double C1[3] = {1, 5, 0};
    NK_SPLINE* C = MakeLine(3, B0, C1, 0, 1);
    s = nk_srf_rul(A, C, 1, 1, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(nk_domain(s, dom), 0);
    EXPECT_NEAR(dom[0], 0, 1e-15);
    EXPECT_NEAR(dom[2], 4, 1e-12);
    EXPECT_EQ(dom[3], 1.0);
    ASSERT_EQ(nk_eval_srf_pt(dom[2], 0.5, s, P), 1);
    EXPECT_NEAR(P[1], 4, 1e-12);  // u = end is C
    nk_free_srf(&s);
    nk_bs_free(&C);
    nk_bs_free(&B);
    nk_bs_free(&A);
}

}  // namespace nk_srf_rul_test
