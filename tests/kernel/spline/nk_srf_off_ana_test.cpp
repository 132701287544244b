// Exact offsets of tori and cones, and the distinct knots of a surface.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_srf_off_ana_test {

namespace {
// Every sample of the offset lies |d| from the original's point at the same
// parameters, along its normal.
void ExpectOffset(NK_SURFACE* s, NK_SURFACE* o, double d)
{
    // Both surfaces are evaluated on the domain of s, so the offset must keep the original's
    // parametrisation as well as its shape.
    const double u0 = *s->node0->u, u1 = *s->noden->u, v0 = *s->node0->v, v1 = *s->noden->v;
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            const double u = u0 + (u1 - u0) * i / 6, v = v0 + (v1 - v0) * j / 6;
            double P[3], Q[3], N[3], D[3];
            ASSERT_GE(nk_eval2_0(u, v, s, P), 0);
            ASSERT_GE(nk_eval2_0(u, v, o, Q), 0);
            nk_v_sub(Q, P, D, 3);
            EXPECT_NEAR(nk_v_len(D, 3), std::fabs(d), 1e-9) << u << " " << v;
            // Where no normal can be computed the direction check is skipped, but the distance
            // still has to be right.
            if (nk_srf_norm(u, v, s, N) == 0) {
                double X[3];
                // A zero cross product means parallel, pointing either way, so the side on which
                // the offset lies is not tested here.
                EXPECT_NEAR(nk_v_len(nk_v_cross(D, N, X), 3), 0.0, 1e-9);
            }
        }
}
}  // namespace

TEST(nk_srf_off_ana, Torus)
{
    NkStart();
    const double C[3] = {1, 2, 3};
    double N[3] = {0, 0, 1};
    int code = 0, err = 0;
    NK_SURFACE* s = nk_srf_torus(C, N, 5.0, 1.0, &code);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(nk_srf_ana_kind(s), 5);
    NK_SURFACE* o = nk_srf_off_tor(s, 0.5, &err);
    ASSERT_NE(o, nullptr);
    ExpectOffset(s, o, 0.5);
    nk_free_srf(&o);
    // The sense says which way the normals point, so -sense * 1.0 is inward for either orientation
    // and reduces the tube radius 1 to 0.
    const int sense = nk_srf_ana_get(s, &err)->tor.sense;
    // Inward by the whole tube radius: nothing left.
    EXPECT_EQ(nk_srf_off_tor(s, -sense * 1.0, &err), nullptr);
    // The cone routine must turn a torus away with null; the cone test below checks the reverse
    // case.
    EXPECT_EQ(nk_srf_off_cne(s, 0.5, &err), nullptr);
    nk_free_srf(&s);
}

TEST(nk_srf_off_ana, ConeKeepsAxisAndAngle)
{
    NkStart();
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 4};
    int code = 0, err = 0;
    // Radius 0 at A brings the cone to a point, so one end of the surface is degenerate.
    for (double r0 : {1.0, 0.0}) {
        NK_SURFACE* s = nk_srf_cone(A, B, r0, 3.0, &code);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(nk_srf_ana_kind(s), 3) << r0;
        NK_SURFACE* o = nk_srf_off_cne(s, 0.25, &err);
        ASSERT_NE(o, nullptr);
        ExpectOffset(s, o, 0.25);
        nk_free_srf(&o);
        EXPECT_EQ(nk_srf_off_tor(s, 0.25, &err), nullptr);
        nk_free_srf(&s);
    }
}

TEST(nk_srf_off_ana, DistinctKnots)
{
    NkStart();
    int err = 0;
    const double uk[] = {0, 0, 0, 1, 1, 3, 3, 3};
    // The interior knot 1 is double, so u has 3 spans with the empty one counted. v gets no knot
    // array and is numbered 0, 1, 2 for its two spans.
    NK_SURFACE* s = nk_bld_srf_arr(3, 3, uk, 1, 2, nullptr, 0, 0, nullptr, 3, 0, &err);
    ASSERT_NE(s, nullptr);
    NK_CPOINT* ku = nk_srf_kn_list_u(s);
    NK_CPOINT* kv = nk_srf_kn_list_v(s);
    std::vector<double> gu, gv;
    // The list has one entry for each distinct value, kept in Pw[0], so the eight u knots shrink
    // to 0, 1, 3.
    for (NK_CPOINT* c = ku; c; c = c->next)
        gu.push_back(c->Pw[0]);
    for (NK_CPOINT* c = kv; c; c = c->next)
        gv.push_back(c->Pw[0]);
    EXPECT_EQ(gu, (std::vector<double>{0, 1, 3}));
    EXPECT_EQ(gv, (std::vector<double>{0, 1, 2}));
    nk_free_cpt_list(&ku, 1);
    nk_free_cpt_list(&kv, 1);
    nk_free_srf(&s);
}

}  // namespace nk_srf_off_ana_test
