// The procedural offset surface: its points and derivatives against the
// base moved along its normal, the order limit, its boxes; exact offsets
// when asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "kernel/nk_eval_fixture.h"

namespace nk_prc_off_test {

// Walks a 5 by 5 grid over the base's parameter range, ends included, and compares the procedural
// offset with the base point moved by d along the normal.
TEST(nk_prc_off, PlaneOffsetEvaluatesAndBoxesExactly)
{
    NkStart();
    const double O[3] = {0, 0, 0}, X[3] = {4, 0, 0}, Y[3] = {0, 3, 0};
    NK_SURFACE* pln = nk_srf_pln_3pt(O, X, Y);
    ASSERT_NE(pln, nullptr);
    double P[3], N[3];
    // One normal, taken at (0.5, 0.5), serves the whole grid because a plane's normal is constant.
    // For the same reason the offset's first derivatives must equal the base's.
    nk_srf_pt_norm(0.5, 0.5, pln, P, N);
    const double d = -1.5;
    NK_SURFACE* off = nk_srf_off_obj(pln, d, 0, nullptr);
    ASSERT_NE(off, nullptr);
    ASSERT_EQ(nk_q_srf_prc(off), 1);
    const double u0 = *pln->node0->u, u1 = *pln->noden->u;
    const double v0 = *pln->node0->v, v1 = *pln->noden->v;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            const double u = u0 + (u1 - u0) * i / 4, v = v0 + (v1 - v0) * j / 4;
            double S[3], Su[3], Sv[3], Q[3], Qu[3], Qv[3];
            nk_eval_srf_d1(u, v, pln, S, Su, Sv);
            double* D[3] = {Q, Qu, Qv};
            ASSERT_EQ(nk_eval_srf_prc(u, v, 1, 1, off, D), 1);
            // S now holds the expected offset point, and the order 0 check below reuses it.
            nk_v_add_sc(S, d, N, S, 3);
            EXPECT_LT(nk_v_dist(S, Q, 3), 1e-12);
            EXPECT_LT(nk_v_dist(Su, Qu, 3), 1e-12);
            EXPECT_LT(nk_v_dist(Sv, Qv, 3), 1e-12);
            double* D0[1] = {Q};
            ASSERT_EQ(nk_eval_srf_prc(u, v, 0, 0, off, D0), 1);
            EXPECT_LT(nk_v_dist(S, Q, 3), 1e-12);
        }
    // Third derivatives are answered, fourth ones are not.
    std::vector<double> buf(3 * 16, 7.0);
    // The buffer starts at 7 so that an unwritten slot cannot pass for the zero third derivative
    // expected of a plane.
    std::vector<double*> D(16);
    for (int i = 0; i < 16; ++i)
        D[i] = &buf[3 * i];
    EXPECT_EQ(nk_eval_srf_prc(0.5, 0.5, 3, 0, off, D.data()), 1);
    EXPECT_NEAR(D[3][0], 0.0, 1e-12);
    // The call before wrote into the buffer, so it is refilled: a refused order must return 0 and
    // leave the output at 7.
    std::fill(buf.begin(), buf.end(), 7.0);
    EXPECT_EQ(nk_eval_srf_prc(0.5, 0.5, 4, 0, off, D.data()), 0);
    EXPECT_EQ(buf[0], 7.0);
    // The whole box is the base's grown by |d|.
    NK_MMBOX* bb = nk_set_sbox(pln);
    NK_MMBOX* box = nk_bld_mmbox(3);
    ASSERT_EQ(nk_box_srf_prc(off, 0, box), 0);
    for (int c = 0; c < 3; ++c) {
        // The box grows by 1.5 both ways on each axis, although the offset moves to one side only:
        // a base extent of 0 to 0 becomes -1.5 to 1.5.
        EXPECT_NEAR(box->min[c], bb->min[c] - 1.5, 1e-12);
        EXPECT_NEAR(box->max[c], bb->max[c] + 1.5, 1e-12);
    }
    nk_free_mmbox(&box, 3);
    nk_free_srf(&off);

    // Asked for exactness, a plane comes back as a plane.
    NK_SURFACE* ex = nk_srf_off_obj(pln, d, 1, nullptr);
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(nk_q_srf_prc(ex), 0);
    double Q[3], S[3];
    // Comparing at equal parameters also requires the exact plane to keep the base's
    // parametrisation.
    nk_eval_srf_pt(0.3, 0.7, ex, Q);
    nk_eval_srf_pt(0.3, 0.7, pln, S);
    nk_v_add_sc(S, d, N, S, 3);
    EXPECT_LT(nk_v_dist(S, Q, 3), 1e-12);
    nk_free_srf(&ex);
    nk_free_srf(&pln);
}

// Radius 2 offset by 1 must give points at distance 3 from the origin; an inward normal would give
// 1. The grid includes the ends of the domain, where the poles lie and the cross product of the
// partial derivatives vanishes.
TEST(nk_prc_off, SphereOffsetUsesTheLimitNormalAtPoles)
{
    NkStart();
    const double C[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* sph = nk_srf_sphere(C, 2, &code);
    ASSERT_NE(sph, nullptr);
    NK_SURFACE* off = nk_srf_off_obj(sph, 1, 0, nullptr);
    ASSERT_NE(off, nullptr);
    const double u0 = *off->node0->u, u1 = *off->noden->u;
    const double v0 = *off->node0->v, v1 = *off->noden->v;
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            const double u = u0 + (u1 - u0) * i / 6, v = v0 + (v1 - v0) * j / 6;
            double Q[3], Qu[3], Qv[3];
            double* D[3] = {Q, Qu, Qv};
            nk_srf_find_span(u, v, off);
            EXPECT_EQ(nk_eval_srf_prc(u, v, 1, 1, off, D), 1);
            EXPECT_NEAR(nk_v_len(Q, 3), 3.0, 1e-9);
            // Normalising a zero normal at a pole would show up here as NaN or infinity.
            for (int c = 0; c < 3; ++c)
                EXPECT_TRUE(std::isfinite(Qu[c]) && std::isfinite(Qv[c]));
        }
    nk_free_srf(&off);
    nk_free_srf(&sph);
}

}  // namespace nk_prc_off_test
