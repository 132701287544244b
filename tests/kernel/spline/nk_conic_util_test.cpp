// Conic helpers: tangent meetings, shoulder weights, rho, chord crossings,
// circular-arc weights, and the conic pieces built on them.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk_eval_fixture.h"

namespace nk_conic_util_test {

TEST(nk_conic_util, CircularArcWeight)
{
    NkStart();
    const double P0[3] = {1, 0, 0}, P2[3] = {0, 1, 0}, P1[3] = {1, 1, 0};
    double C[3] = {9, 9, 9}, w = 0.0;
    int err = -1;
    nk_circ_arc_wt(P0, P2, P1, C, &w, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(nk_v_len(C, 3), 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(w, 0.7071067811865475);
    // Collinear points: nothing to measure, the outputs stay.
    const double Q[3] = {2, 0, 0};
    w = 5.0;
    nk_circ_arc_wt(P0, Q, P0, C, &w, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(w, 5.0);
}

TEST(nk_conic_util, TangentMeetingsAndWeights)
{
    NkStart();
    // Quarter circle from (1, 0) to (0, 1): tangents meet at (1, 1) and the
    // circle's point at 45 degrees gives w = 1 / sqrt 2.
    const double P0[2] = {1, 0}, T0[2] = {0, 1}, P2[2] = {0, 1}, T2[2] = {-1, 0};
    const double S[2] = {std::sqrt(0.5), std::sqrt(0.5)};
    double P1[2], w = 0.0;
    int err = 0;
    EXPECT_EQ(nk_conic_tan_2d(P0, T0, S, P2, T2, P1, &w, &err), 1);
    EXPECT_NEAR(P1[0], 1.0, 1e-12);
    EXPECT_NEAR(P1[1], 1.0, 1e-12);
    EXPECT_NEAR(w, std::sqrt(0.5), 1e-12);
    // A shoulder point on the chord: no usable weight, the fallback is 1.
    const double M[2] = {0.5, 0.5};
    EXPECT_EQ(nk_conic_tan_2d(P0, T0, M, P2, T2, P1, &w, &err), 0);
    EXPECT_EQ(w, 1.0);
    // Parallel tangents: the midpoint, both ways.
    const double A[3] = {0, 0, 0}, B[3] = {4, 0, 0}, U[3] = {0, 1, 0};
    double C0[3], C2[3];
    EXPECT_EQ(nk_conic_tan_3d(A, U, B, U, C0, C2), 0);
    EXPECT_EQ(C0[0], 2.0);
    EXPECT_EQ(C2[0], 2.0);
    EXPECT_EQ(nk_tan_lines_meet(A, U, B, U, C0, 3), 0);
    EXPECT_EQ(C0[0], 2.0);
    // Skew tangents of a 3-D arc.
    const double V0[3] = {1, 1, 0}, V2[3] = {1, -1, 1};
    EXPECT_EQ(nk_conic_tan_3d(A, V0, B, V2, C0, C2), 2);
}

TEST(nk_conic_util, RhoAndChordCrossing)
{
    NkStart();
    const double P0[3] = {0, 0, 0}, P1[3] = {1, 1, 0}, P2[3] = {2, 0, 0};
    // The parabola's shoulder point (P0 + 2 P1 + P2) / 4 gives rho 1/2.
    const double S[3] = {1, 0.5, 0}, out[3] = {1, 2, 0};
    double rho = 0.0;
    EXPECT_EQ(nk_conic_rho(P0, P1, P2, S, &rho), 1);
    EXPECT_NEAR(rho, 0.5, 1e-12);
    EXPECT_EQ(nk_conic_rho(P0, P1, P2, out, &rho), 0);
    EXPECT_EQ(rho, 0.5);
    // Centring of the crossing on PQ: 0.6 moves by 0.05 to 0.55, by 0.2 to
    // 0.5 (not past the middle).
    const double P[3] = {0, 0, 0}, Q[3] = {10, 0, 0}, R[3] = {6, -4, 0}, T[3] = {6, -2, 0};
    double trs = 0, tpq = 0;
    EXPECT_EQ(nk_seg_cross_t(P, Q, 2, R, T, 0.25, &trs, &tpq), 1);
    EXPECT_NEAR(trs, 0.5, 1e-12);
    EXPECT_NEAR(tpq, 0.55, 1e-12);
    EXPECT_EQ(nk_seg_cross_t(P, Q, 2, R, T, 1.0, &trs, &tpq), 1);
    EXPECT_EQ(tpq, 0.5);
    EXPECT_EQ(nk_seg_cross_t(P, Q, 0, R, T, 1.0, &trs, &tpq), 0);
    EXPECT_EQ(trs, 0.5);
}

TEST(nk_conic_util, ConicPieces)
{
    NkStart();
    const double P0[3] = {1, 0, 0}, S[3] = {1, 1, 0}, P2[3] = {0, 1, 0};
    const double M[3] = {std::sqrt(0.5), std::sqrt(0.5), 0};
    NK_SPLINE* bs = nk_bs_conic_4pt(P0, S, P2, M, 3);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->ctype, 4);
    EXPECT_NEAR(bs->node0->next->Pw[3], std::sqrt(0.5), 1e-12);
    // Every point of the piece lies on the unit circle.
    for (int i = 0; i <= 10; ++i) {
        double P[3];
        nk_eval1_0(*bs->noden->t * i / 10.0, bs, P);
        EXPECT_NEAR(nk_v_len(P, 3), 1.0, 1e-12);
    }
    nk_bs_free(&bs);
    const double L[3] = {2, 0, 0};
    EXPECT_EQ(nk_bs_conic_4pt(P0, L, L, M, 3), nullptr);
    bs = nk_bs_conic_rho(P0, S, P2, 0.5, 3);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->ctype, 2);
    EXPECT_EQ(bs->node0->next->Pw[3], 1.0);
    nk_bs_free(&bs);
}

}  // namespace nk_conic_util_test
