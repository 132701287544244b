// Queries on points, splines and curves.
#include "kernel/nk.h"
#include "tests/kernel/nk_crv_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nk_q_crv_test {

TEST(nk_q_crv, PointTests)
{
    NkStart();
    const double A[3] = {0, 0, 0}, B[3] = {1, 0, 0}, C[3] = {2, 1e-9, 0}, D[3] = {1, 1, 0},
                 E[3] = {0, 0, 1e-12};
    // Two coincident points answer 2 whatever the angle tolerance.
    EXPECT_EQ(nk_q_3pt_colin(A, E, D, 3.0, 1e-6, 3), 2);
    EXPECT_EQ(nk_q_3pt_colin(A, B, C, 1e-6, 1e-9, 3), 1);
    EXPECT_EQ(nk_q_3pt_colin(A, B, D, 1e-6, 1e-9, 3), 0);
    int coinc = -1;
    EXPECT_EQ(nk_q_pt_on_line3(A, C, B, 3, &coinc), 1);  // on the line, beyond B
    EXPECT_EQ(coinc, 0);
    EXPECT_EQ(nk_q_pt_on_line3(A, D, B, 3, &coinc), 0);
    EXPECT_EQ(nk_q_pt_on_line3(A, D, E, 3, &coinc), 1);
    EXPECT_EQ(coinc, 1);
    const double S[3] = {5, 7, 0}, T[3] = {5, 7, 1e-5};
    EXPECT_EQ(nk_q_4pt_coplanar(A, B, D, S), 1);
    EXPECT_EQ(nk_q_4pt_coplanar(A, B, D, T), 0);
    const double Q0[3] = {0, 0, 0}, Q1[3] = {1, 0, 0}, Q2[3] = {1, 1, 0}, Q3[3] = {0, 1, 0};
    EXPECT_EQ(nk_q_4pt_quad(Q0, Q1, Q2, Q3), 4);
    EXPECT_EQ(nk_q_4pt_quad(Q0, Q1, Q2, Q0), 3);  // a triangle
    EXPECT_EQ(nk_q_4pt_quad(Q0, Q1, Q3, Q2), 0);  // a bow tie
    double N[3];
    EXPECT_EQ(nk_q_2seg_plane(Q0, Q1, Q3, Q2, N), 1);
    EXPECT_NEAR(std::fabs(N[2]), 1, 1e-15);
    const double X2[3] = {2, 0, 0}, X3[3] = {3, 0, 0};
    EXPECT_EQ(nk_q_2seg_plane(Q0, Q1, X2, X3, N), -1);
    EXPECT_EQ(nk_q_2seg_plane(Q0, Q0, X2, X2, N), -2);
}

static NK_CURVE* Square(double z, bool ccw)
{
    const double xy[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    NK_CP_LIST* cpl = nk_bld_cp_list(nullptr, nullptr, 5, 3);
    int i = 0;
    for (NK_CPOINT* cp = cpl->cp1; cp; cp = cp->next, ++i) {
        const int k = ccw ? i : 4 - i;
        cp->Pw[0] = xy[k][0];
        cp->Pw[1] = xy[k][1];
        cp->Pw[2] = z;
    }
    NK_CURVE* crv = nk_crv_polyline(cpl);
    nk_free_cp_list(&cpl);
    return crv;
}

// A closed curve's normal is turned so that the curve runs clockwise
// about it; straight curves answer -1 with the z axis.
TEST(nk_q_crv, PlaneNormalsOfCurves)
{
    NkStart();
    double N[3];
    NK_CURVE* sq = Square(0, true);
    EXPECT_EQ(nk_crv_plane_nrm(sq, N), 1);
    EXPECT_NEAR(N[2], -1, 1e-15);
    NK_CURVE* cw = Square(0, false);
    EXPECT_EQ(nk_crv_plane_nrm(cw, N), 1);
    EXPECT_NEAR(N[2], 1, 1e-15);
    const double P[3] = {0, 0, 0}, Q[3] = {2, 2, 0}, R[3] = {0, 0, 3}, Z[3] = {0, 0, 1};
    NK_CURVE* line = nk_crv_line(P, Q, 3);
    EXPECT_EQ(nk_crv_plane_nrm(line, N), -1);
    EXPECT_EQ(N[2], 1);
    EXPECT_EQ(nk_crv_q_on_plane(sq, P, Z), 1);
    // Coplanar: two parallel squares apart, a square and a line in its plane.
    NK_CURVE* up = Square(1, true);
    EXPECT_EQ(nk_crv_coplanar(sq, up, N), 0);
    EXPECT_EQ(nk_crv_coplanar(sq, line, N), 1);
    NK_CURVE* vert = nk_crv_line(P, R, 3);
    EXPECT_EQ(nk_crv_coplanar(line, vert, N), 1);
    EXPECT_NEAR(std::fabs(nk_v_dot(N, Z, 3)), 0, 1e-15);
    nk_free_crv(&sq);
    nk_free_crv(&cw);
    nk_free_crv(&line);
    nk_free_crv(&up);
    nk_free_crv(&vert);
}

TEST(nk_q_crv, FormsAndBezierForm)
{
    NkStart();
    NK_SPLINE* two = MakeBs(2, 3, 0, {0, 0, 0, 1, 2, 2, 2}, {0, 0, 1, 1, 2, 1, 3, 0, 4, 0});
    EXPECT_EQ(nk_q_bs_bez(two), 0);  // two spans, clamped
    EXPECT_EQ(nk_bs_q_clamped2(two), 1);
    two->ctype = NK_POWER;
    NK_SPLINE* one = MakeBs(2, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 2, 1, 3, 0});
    EXPECT_EQ(nk_q_bs_bez(one), 1);
    one->ctype = NK_POWER;
    EXPECT_EQ(nk_q_bs_bez(one), 0);
    nk_bs_free(&two);
    nk_bs_free(&one);
    // A periodic cubic whose wrapped points differ by 1e-7 is periodic
    // with dtol 1e-6; a knot spacing off by more than ktol makes it only
    // closed.
    NK_SPLINE* per = MakePeriodicCubic();
    nk_bs_last_pw(per)[0] += 1e-7;
    EXPECT_EQ(nk_q_crv_form(per, 1e-10, 1e-6), 2);
    *nk_bs_tail_node(per)->t += 1e-6;
    EXPECT_EQ(nk_q_crv_form(per, 1e-10, 1e-6), 1);
    nk_bs_free(&per);
}

TEST(nk_q_crv, SameSplinesAndTangentJoins)
{
    NkStart();
    NK_SPLINE* a = MakeBs(2, 2, 1, {0, 0, 1, 2, 2}, {0, 0, 1, 1, 1, 2, 2, 0, 1, 3, 1, 3});
    NK_SPLINE* b = nk_bs_copy(a, nullptr, nullptr);
    int out = 0;
    EXPECT_EQ(nk_bs_q_same(a, b, 1e-12, &out), 1);
    EXPECT_EQ(out, 1);
    nk_bs_flip(b);
    // Reversed, even with other end weights (only coordinates are compared there).
    nk_bs_last_pw(b)[2] = 5;
    nk_bs_last_pw(a)[2] = 5;
    b->node0->Pw[2] = 1;
    EXPECT_EQ(nk_bs_q_same(a, b, 1e-12, &out), -1);
    b->node0->next->Pw[0] += 0.1;
    EXPECT_EQ(nk_bs_q_same(a, b, 1e-12, &out), 0);
    nk_bs_free(&a);
    nk_bs_free(&b);

    NK_SPLINE* p = MakeBs(2, 1, 0, {0, 1}, {0, 0, 1, 0});
    NK_SPLINE* q = MakeBs(2, 3, 0, {1, 1, 1, 2, 2, 2}, {1, 0, 2, 0, 3, 1, 3, 2});
    NK_SPLINE* r = MakeBs(2, 1, 0, {1, 2}, {1, 0, 1, 1});
    EXPECT_EQ(nk_bs_q_g1_join(p, q), 1);
    EXPECT_EQ(nk_bs_q_g1_join(p, r), 0);
    EXPECT_EQ(nk_bs_q_t_end(q, 1 + 1e-11), -1);
    EXPECT_EQ(nk_bs_q_t_end(q, 2), 1);
    EXPECT_EQ(nk_bs_q_t_end(q, 1.5), 0);
    EXPECT_EQ(nk_bs_q_t_end(nullptr, 1.5), -2);
    EXPECT_EQ(nk_bs_q_t_knot(1.0 + 1e-11, q), 1);
    EXPECT_EQ(nk_bs_q_t_knot(1.5, q), 0);
    EXPECT_EQ(nk_bs_q_ends_meet(p, q, 1e-6, 1, 0), 1);
    EXPECT_EQ(nk_bs_q_ends_meet(p, r, 1e-6, 0, 0), 0);
    nk_bs_free(&p);
    nk_bs_free(&q);
    nk_bs_free(&r);
}

TEST(nk_q_crv, PointAtAndOnCurve)
{
    NkStart();
    NK_CURVE* sq = Square(0, true);
    sq->form = 0;
    NK_PT_REC rec = {-1};
    const double S[3] = {1e-7, 0, 0}, M[3] = {1.0000005, 0.5, 0}, F[3] = {1.1, 0.5, 0};
    EXPECT_EQ(nk_crv_pt_at_end(S, sq, 1e-6, &rec), -1);
    EXPECT_EQ(rec.t, 0);
    int flag = -1;
    EXPECT_EQ(nk_crv_pt_on_eps(M, sq, 1e-6, &rec, &flag), 1);
    EXPECT_NEAR(rec.t, 1.5, 1e-12);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(nk_crv_pt_on_eps(F, sq, 1e-6, &rec, &flag), 0);
    nk_free_crv(&sq);
}

// Stepping the current node by distinct knots, ending on a run's last node.
TEST(nk_q_crv, NodeStep)
{
    NkStart();
    NK_SPLINE* bs = MakeBs(2, 2, 0, {0, 0, 1, 1, 2, 2}, {0, 0, 1, 0, 1, 1, 2, 1, 2, 2});
    bs->node = bs->node0;
    EXPECT_EQ(nk_bs_node_step(bs, 1), 1);
    EXPECT_EQ(*bs->node->t, 1);
    EXPECT_EQ(bs->node->next->t != bs->node->t, true);
    EXPECT_EQ(nk_bs_node_step(bs, 1), 1);
    EXPECT_EQ(*bs->node->t, 2);
    EXPECT_EQ(nk_bs_node_step(bs, 1), 0);
    EXPECT_EQ(nk_bs_node_step(bs, -1), 1);
    EXPECT_EQ(*bs->node->t, 1);
    nk_bs_free(&bs);
}

TEST(nk_q_crv, ConicLineBezierIdentityAndNodeContinuity)
{
    NkStart();
    const double P0[2] = {0, 0}, T0[2] = {1, 0}, P1[2] = {1, 0}, P2[2] = {2, 0}, T2[2] = {-3, 0},
                 U[2] = {1, 1};
    EXPECT_EQ(nk_q_conic_line(P0, T0, P1, P2, T2, 1e-6, 2), 1);
    EXPECT_EQ(nk_q_conic_line(P0, U, P1, P2, T2, 1e-6, 2), 0);

    // The same rational arc with weights scaled by a change of parameter
    // (1, w, 1) -> (1, w s, s^2) is the same curve.
    NK_SPLINE* a = MakeBs(2, 2, 1, {0, 0, 1, 1}, {1, 0, 1, 1, 1, 0.5, 0, 1, 1});
    NK_SPLINE* b = MakeBs(2, 2, 1, {0, 0, 1, 1}, {1, 0, 1, 1, 1, 1.0, 0, 1, 4});
    EXPECT_EQ(nk_bez_q_same(a, b, 1e-12, 1), 1);
    NK_SPLINE* c = MakeBs(2, 2, 1, {0, 0, 1, 1}, {1, 0, 1, 1, 1, 0.9, 0, 1, 4});
    EXPECT_EQ(nk_bez_q_same(a, c, 1e-12, 1), 0);
    NK_SPLINE* r = MakeBs(2, 2, 1, {0, 0, 1, 1}, {0, 1, 1, 1, 1, 0.5, 1, 0, 1});
    EXPECT_EQ(nk_bez_q_same(a, r, 1e-12, -1), 1);
    EXPECT_EQ(nk_bs_q_same_knots(a, b), 1);
    NK_SPLINE* k = MakeBs(2, 2, 1, {0, 0, 2, 2}, {1, 0, 1, 1, 1, 0.5, 0, 1, 1});
    EXPECT_EQ(nk_bs_q_same_knots(a, k), 0);
    nk_bs_free(&a);
    nk_bs_free(&b);
    nk_bs_free(&c);
    nk_bs_free(&r);
    nk_bs_free(&k);

    // A corner at a knot of full multiplicity, a smooth joint at a simple one.
    NK_SPLINE* p = MakeBs(2, 1, 0, {0, 1, 2}, {0, 0, 1, 0, 1, 1});
    p->node = p->node0->next;
    EXPECT_EQ(nk_bs_q_g1_node(p), 0);
    EXPECT_EQ(p->node, p->node0->next);
    NK_SPLINE* q = MakeBs(2, 2, 0, {0, 0, 1, 2, 2}, {0, 0, 1, 0, 2, 1, 3, 3});
    q->node = q->node0->next;
    EXPECT_EQ(nk_bs_q_g1_node(q), 1);
    nk_bs_free(&p);
    nk_bs_free(&q);
}

}  // namespace nk_q_crv_test
