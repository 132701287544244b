// Arcs, circles and point inversion.
#include "kernel/nk.h"
#include "tests/kernel/nk_crv_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nk_crv_cir_test {

// Every evaluated point of an arc lies on its circle.
static void ExpectOnCircle(NK_SPLINE* bs, const double* C, double R, int dim)
{
    const BsData d = Read(bs);
    for (int i = 0; i <= 64; ++i) {
        const double t = Start(bs) + (End(bs) - Start(bs)) * i / 64;
        const std::vector<double> P = DeBoor(d, t);
        double r2 = 0;
        for (int c = 0; c < dim; ++c)
            r2 += (P[(size_t)c] - C[c]) * (P[(size_t)c] - C[c]);
        EXPECT_NEAR(std::sqrt(r2), R, 1e-14) << "t=" << t;
    }
}

TEST(nk_crv_cir, HalfCircleThroughThreePoints)
{
    NkStart();
    const double P0[2] = {1, 0}, P1[2] = {0, 1}, P2[2] = {-1, 0}, O[2] = {0, 0};
    int code = -1;
    NK_SPLINE* bs = nk_bs_arc_3pt(P0, P1, P2, 2, &code);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(bs->ctype, NK_CIRCLE);
    EXPECT_EQ(bs->m, 2);
    EXPECT_EQ(bs->n, 3);
    EXPECT_EQ(bs->rat, 1);
    const double r = 1 / std::sqrt(2.0);
    const double pts[5][3] = {{1, 0, 1}, {1, 1, r}, {0, 1, 1}, {-1, 1, r}, {-1, 0, 1}};
    const BsData d = Read(bs);
    ASSERT_EQ(d.pts.size(), 15u);
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(d.pts[(size_t)i * 3 + c], pts[i][c], 1e-15) << i << "," << c;
    const double k[6] = {0, 0, 1.5307337294603591, 1.5307337294603591, 3.0614674589207183,
                         3.0614674589207183};
    ASSERT_EQ(d.knots.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(d.knots[(size_t)i], k[i], 1e-15) << i;
    ExpectOnCircle(bs, O, 1, 2);
    nk_bs_free(&bs);
}

// Sweeps and their piece counts; collinear points build nothing.
TEST(nk_crv_cir, PieceCountsAndDegenerateInput)
{
    NkStart();
    const double C[3] = {1, 2, 3};
    struct {
        double a0, a1;
        int pieces;
    } cases[] = {{0, 1.2, 1}, {0, 3.0, 2}, {0, 4.5, 3}, {0, 300 * M_PI / 180, 4}};
    for (const auto& c : cases) {
        double P[3][3];
        const double a[3] = {c.a0, 0.5 * (c.a0 + c.a1), c.a1};
        for (int i = 0; i < 3; ++i) {
            P[i][0] = C[0] + 2 * std::cos(a[i]);
            P[i][1] = C[1];
            P[i][2] = C[2] + 2 * std::sin(a[i]);
        }
        int code = -1;
        NK_SPLINE* bs = nk_bs_arc_3pt(P[0], P[1], P[2], 3, &code);
        ASSERT_NE(bs, nullptr);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(bs->n, 2 * c.pieces - 1) << c.a1;
        ExpectOnCircle(bs, C, 2, 3);
        // The arc passes through the middle point and ends at P2.
        double E[3];
        nk_eval1_0(End(bs), bs, E);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(E[k], P[2][k], 1e-14);
        nk_bs_free(&bs);
    }
    const double L0[2] = {0, 0}, L1[2] = {1, 1}, L2[2] = {2, 2};
    int code = -1;
    EXPECT_EQ(nk_bs_arc_3pt(L0, L1, L2, 2, &code), nullptr);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(nk_bs_arc_3pt(L0, L1, L2, 4, &code), nullptr);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(nk_crv_arc_3pt(L0, L0, L2, 2, &code), nullptr);
    EXPECT_EQ(code, 2);
}

TEST(nk_crv_cir, CircleByCentreAndByAngles)
{
    NkStart();
    const double C[3] = {0, 0, 0};
    double N[3] = {0, 0, 2};
    int code = -1;
    NK_SPLINE* bs = nk_bs_cir_cen(C, 1, N, 3, &code);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_DOUBLE_EQ(N[2], 1);  // normalised in place
    EXPECT_NEAR(End(bs), 6.1229349178414365, 1e-12);
    EXPECT_EQ(bs->n, 7);
    EXPECT_GE(bs->form, 1);
    // Starts at C + R Y of the normal's frame and runs clockwise about N.
    double Z[3], X[3], Y[3], P[3], D[3];
    nk_v_frame(N, Z, X, Y);
    nk_eval1_1(0, bs, P, D);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(P[c], Y[c], 1e-15);
    double turn[3];
    nk_v_cross(P, D, turn);
    EXPECT_LT(nk_v_dot(turn, N, 3), 0);
    ExpectOnCircle(bs, C, 1, 3);
    nk_bs_free(&bs);
    EXPECT_EQ(nk_bs_cir_cen(C, 1e-6, N, 3, &code), nullptr);
    EXPECT_EQ(code, 1);
    double Z0[3] = {0, 0, 0};
    EXPECT_EQ(nk_bs_cir_cen(C, 1, Z0, 3, &code), nullptr);
    EXPECT_EQ(code, 2);

    // A full circle by angles closes exactly on its start point.
    const double X1[3] = {1, 0, 0}, N1[3] = {0, 0, 1};
    bs = nk_bs_arc_cen3(C, N1, 1, X1, 0, 2 * M_PI);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->n, 7);
    const BsData d = Read(bs);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(d.pts[(size_t)c], d.pts[d.pts.size() - 4 + c]);
    EXPECT_GE(bs->form, 1);
    nk_bs_free(&bs);
    // Backwards sweeps: refused about a normal, clockwise in the plane.
    EXPECT_EQ(nk_bs_arc_cen3(C, N1, 1, X1, 1, 0), nullptr);
    bs = nk_bs_arc_cen2(C, 1, X1, 0, -M_PI / 2);
    ASSERT_NE(bs, nullptr);
    double E[2];
    nk_eval1_0(End(bs), bs, E);
    EXPECT_NEAR(E[0], 0, 1e-15);
    EXPECT_NEAR(E[1], -1, 1e-15);
    ExpectOnCircle(bs, C, 1, 2);
    nk_bs_free(&bs);
}

// The quarter arc and the point (3, 3): nearest at the arc's middle.
TEST(nk_crv_cir, InversionOnAQuarterArc)
{
    NkStart();
    const double h = std::sqrt(0.5);
    const double P0[2] = {1, 0}, P1[2] = {h, h}, P2[2] = {0, 1}, Q[2] = {3, 3};
    int code = -1;
    NK_SPLINE* bs = nk_bs_arc_3pt(P0, P1, P2, 2, &code);
    ASSERT_NE(bs, nullptr);
    const double want = 0.7653668647301796;
    double t = 0;
    EXPECT_EQ(nk_crv_pt_param(bs, Q, 0, &t), 0);
    EXPECT_NEAR(t, want, 1e-10);
    t = 0.1;
    EXPECT_EQ(nk_crv_pt_param(bs, Q, 20, &t), 0);
    EXPECT_NEAR(t, want, 1e-6);
    // The local stage on its own: Newton diverges, the bracket and Brent's
    // method find the minimum.
    t = 0.1;
    EXPECT_EQ(nk_crv_pt_newton(bs, Q, &t, 20), 0);
    EXPECT_NEAR(t, want, 1e-6);
    NK_CURVE* crv = nk_bs_to_crv(bs);
    t = 0;
    EXPECT_EQ(nk_crv_pt_param(crv, Q, 0, &t), 0);
    EXPECT_NEAR(t, want, 1e-10);
    // Coordinates that are not numbers end every loop without an answer
    // that could pass for one.
    const double bad[2] = {NAN, 1};
    t = 0.5;
    EXPECT_NE(nk_crv_pt_newton(bs, bad, &t, 50), 0);
    nk_free_crv(&crv);
}

static NK_CP_LIST* Square()
{
    const double xy[5][2] = {{0, 0}, {2.5, 0}, {2.5, 2.5}, {0, 2.5}, {0, 0}};
    NK_CP_LIST* cpl = nk_bld_cp_list(nullptr, nullptr, 5, 2);
    int i = 0;
    for (NK_CPOINT* cp = cpl->cp1; cp; cp = cp->next, ++i) {
        cp->Pw[0] = xy[i][0];
        cp->Pw[1] = xy[i][1];
    }
    return cpl;
}

// On a closed curve the answer stays on the start value's side of the seam.
TEST(nk_crv_cir, InversionAtTheSeam)
{
    NkStart();
    NK_CP_LIST* cpl = Square();
    NK_CURVE* crv = nk_crv_polyline(cpl);
    ASSERT_NE(crv, nullptr);
    ASSERT_EQ(crv->form, 1);
    const double O[2] = {0, 0}, beyond[2] = {-1, -1};
    struct {
        double start;
        int iters;
        double want;
    } cases[] = {{9.9, 10, 10}, {0.1, 10, 0}, {9.9, 1, 10}, {5, 0, 0}, {-3, 10, 0}};
    for (const auto& c : cases) {
        double t = c.start;
        EXPECT_EQ(nk_crv_pt_param(crv, O, c.iters, &t), 0);
        EXPECT_DOUBLE_EQ(t, c.want) << c.start << " " << c.iters;
    }
    // Global stage first from the wrong end: the seam correction moves it.
    double t = 9.9;
    NK_SPLINE* bs = crv->bs0;
    EXPECT_EQ(nk_crv_pt_param(bs, beyond, 10, &t), 0);
    EXPECT_TRUE(t == 10 || t == 0);
    nk_free_crv(&crv);
    nk_free_cp_list(&cpl);
    EXPECT_EQ(nk_crv_pt_param(nullptr, O, 10, &t), -1);
}

TEST(nk_crv_cir, SpanIndex)
{
    const double s[] = {0, 1, 1, 2, 4};
    const struct {
        double t;
        int want;
    } cases[] = {{-1, -1}, {0, 0}, {0.5, 0}, {1, 2}, {1.5, 2}, {2, 3}, {3.9, 3}, {4, 4}, {5, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(nk_span_index(c.t, s, 5), c.want) << c.t;
    EXPECT_EQ(nk_span_index(0, s, 1), -2);
}

TEST(nk_bs_improve, LengthParametersEvenSpeedAndSpareKnots)
{
    NkStart();
    // Collinear legs of lengths 1 and 3 on knots 0, 1, 2.
    auto legs = [] { return MakeBs(3, 1, 0, {0, 1, 2}, {0, 0, 0, 1, 0, 0, 4, 0, 0}); };
    NK_SPLINE* bs = legs();
    EXPECT_DOUBLE_EQ(nk_bs_poly_len(bs), 4.0);
    nk_bs_improve(bs, 1, 0, 0, 0);
    EXPECT_DOUBLE_EQ(Start(bs), 0.0);
    EXPECT_DOUBLE_EQ(End(bs), 4.0);
    nk_bs_free(&bs);

    // Even speed: the joint moves to a quarter of the domain, which stays.
    bs = legs();
    nk_bs_improve(bs, 0, 1, 0, 0);
    const std::vector<double> k = Knots(bs);
    ASSERT_EQ(k.size(), 3u);
    EXPECT_DOUBLE_EQ(k[0], 0.0);
    EXPECT_NEAR(k[1], 0.5, 1e-14);
    EXPECT_DOUBLE_EQ(k[2], 2.0);
    nk_bs_free(&bs);

    // All three: one straight span on [0, 4].
    bs = legs();
    nk_bs_improve(bs, 1, 1, 1, 1e-6);
    EXPECT_EQ(bs->n, 1);
    EXPECT_DOUBLE_EQ(End(bs), 4.0);
    double P[3];
    nk_eval1_0(1.0, bs, P);
    EXPECT_NEAR(P[0], 1.0, 1e-12);
    nk_bs_free(&bs);

    // A polygon of length 0 is left exactly as it was.
    bs = MakeBs(3, 1, 0, {0, 1, 2}, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    nk_bs_improve(bs, 1, 1, 1, 1e-6);
    EXPECT_EQ(bs->n, 2);
    EXPECT_DOUBLE_EQ(End(bs), 2.0);
    nk_bs_free(&bs);
}

TEST(nk_crv_improve, SplinesFollowOneAnother)
{
    NkStart();
    NK_SPLINE* a = MakeBs(3, 1, 0, {5, 6}, {0, 0, 0, 2, 0, 0});
    NK_SPLINE* b = MakeBs(3, 1, 0, {0, 7}, {2, 0, 0, 2, 3, 0});
    NK_CURVE* crv = nk_bs_to_crv(a);
    nk_crv_add_bs(crv, b);
    nk_crv_improve(crv, 1, 0, 0, 0);
    EXPECT_DOUBLE_EQ(Start(crv->bs0), 0.0);
    EXPECT_DOUBLE_EQ(End(crv->bs0), 2.0);
    EXPECT_DOUBLE_EQ(Start(crv->bs0->next), 2.0);
    EXPECT_DOUBLE_EQ(End(crv->bs0->next), 5.0);
    nk_free_crv(&crv);
}

}  // namespace nk_crv_cir_test
