// Moving a curve point: the curve passes through the new point at the
// parameter with the tangent directions asked for, on lines, quadratics and
// cubics; a point where two splines meet; refusals leave the curve alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "kernel/nk_eval_fixture.h"

namespace nk_crv_pt_move_test {

std::vector<double> At(NK_CURVE* c, double t)
{
    std::vector<double> P(3, 0.0);
    nk_eval_crv_pt(t, c, P.data());
    return P;
}

std::vector<double> Points(NK_SPLINE* bs)
{
    std::vector<double> out;
    for (NK_NODE* p = bs->node0; p; p = p->next)
        if (p->Pw)
            out.insert(out.end(), p->Pw, p->Pw + bs->dim);
    return out;
}

// The direction of the curve just before (side -1) or after t, by a chord.
std::vector<double> Dir(NK_CURVE* c, double t, int side)
{
    const double h = 1e-7;
    const auto A = At(c, t), B = At(c, t + side * h);
    std::vector<double> d(3);
    for (int k = 0; k < 3; ++k)
        d[k] = side * (B[k] - A[k]);
    nk_v_unit(d.data(), 3);
    return d;
}

TEST(nk_crv_pt_move, LineGetsTheKnotAndTheNewPoint)
{
    NkStart();
    const double A[3] = {0, 0, 0}, B[3] = {3, 0, 0}, P[3] = {1.5, 1, 0};
    const double X[3] = {1, 0, 0}, Z[3] = {0, 0, 0};
    NK_CURVE* c = nk_crv_line_t(0, 3, A, B, 3);
    ASSERT_NE(c, nullptr);
    double t = 1.5;
    // A null direction changes nothing; t off the curve is refused.
    EXPECT_EQ(nk_crv_pt_move(c, &t, P, Z, X), 0);
    EXPECT_EQ(Points(c->bs0), (std::vector<double>{0, 0, 0, 3, 0, 0}));
    double far = 4;
    EXPECT_EQ(nk_crv_pt_move(c, &far, P, X, X), 1);
    const double bad[3] = {NAN, 0, 0};
    EXPECT_EQ(nk_crv_pt_move(c, &t, bad, X, X), 1);
    EXPECT_EQ(nk_crv_pt_move(c, &t, P, bad, X), 1);
    EXPECT_EQ(Points(c->bs0), (std::vector<double>{0, 0, 0, 3, 0, 0}));
    EXPECT_EQ(nk_crv_pt_move(nullptr, &t, P, X, X), 0);
    ASSERT_EQ(nk_crv_pt_move(c, &t, P, X, X), 0);
    EXPECT_EQ(Points(c->bs0), (std::vector<double>{0, 0, 0, 1.5, 1, 0, 3, 0, 0}));
    EXPECT_EQ(At(c, 1.5), (std::vector<double>{1.5, 1, 0}));
    nk_free_crv(&c);
}

TEST(nk_crv_pt_move, CurvesPassThePointWithTheTangentsAsked)
{
    NkStart();
    struct Case {
        int m;
        std::vector<double> knots, pts;
        double t;
    };
    // A quadratic and a cubic of two spans, moved inside a span and at
    // their interior knot.
    const Case cases[] = {
        {2, {0, 0, 1, 2, 2}, {0, 0, 0, 1, 2, 0, 2, 2, 0, 3, 0, 0}, 0.6},
        {2, {0, 0, 1, 2, 2}, {0, 0, 0, 1, 2, 0, 2, 2, 0, 3, 0, 0}, 1.0},
        {3, {0, 0, 0, 1, 2, 2, 2}, {0, 0, 0, 1, 2, 0, 2, 3, 0, 3, 2, 0, 4, 0, 0}, 0.7},
        {3, {0, 0, 0, 1, 2, 2, 2}, {0, 0, 0, 1, 2, 0, 2, 3, 0, 3, 2, 0, 4, 0, 0}, 1.0},
    };
    const double P[3] = {1.8, 3.5, 0.5};
    double Tin[3] = {1, 0.2, 0}, Tout[3] = {1, -0.3, 0.1};
    nk_v_unit(Tin, 3);
    nk_v_unit(Tout, 3);
    for (const Case& k : cases) {
        NK_CURVE* c = nk_bs_to_crv(MakeSpline(3, k.m, 0, 0, k.knots, k.pts));
        double t = k.t;
        ASSERT_EQ(nk_crv_pt_move(c, &t, P, Tin, Tout), 0) << k.m << " " << k.t;
        EXPECT_EQ(t, k.t);
        const auto Q = At(c, t);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(Q[i], P[i], 1e-12);
        const auto din = Dir(c, t, -1), dout = Dir(c, t, 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(din[i], Tin[i], 1e-5) << k.m << " " << k.t;
            EXPECT_NEAR(dout[i], Tout[i], 1e-5) << k.m << " " << k.t;
        }
        // The ends stay where they were.
        EXPECT_NEAR(At(c, 0)[0], 0.0, 1e-12);
        EXPECT_NEAR(At(c, 2)[0], k.pts[k.pts.size() - 3], 1e-12);
        nk_free_crv(&c);
    }
}

// Two cubic pieces joined smoothly, moved at the join: each piece's point
// on the curve there is its end control point (past the end knot's node,
// for the piece before), so a move through the curve's own point and
// tangent changes nothing, and a move to a new point takes both pieces'
// ends there.
TEST(nk_crv_pt_move, JoinOfTwoCubicsKeepsTheCurveOrMovesBothEnds)
{
    NkStart();
    const std::vector<double> k0 = {0, 0, 0, 1, 1, 1}, k1 = {1, 1, 1, 2, 2, 2};
    const std::vector<double> p0 = {0, 0, 0, 1, 2, 0, 2, 2, 0, 3, 0, 0};
    const std::vector<double> p1 = {3, 0, 0, 4, -2, 0, 5, -2, 0, 6, 0, 0};
    auto joined = [&]() {
        NK_CURVE* c = nk_bs_to_crv(MakeSpline(3, 3, 0, 0, k0, p0));
        NK_CURVE* d = nk_bs_to_crv(MakeSpline(3, 3, 0, 0, k1, p1));
        nk_crv_append(c, d);
        nk_free_crv(&d);
        return c;
    };
    NK_CURVE* ref = joined();
    NK_CURVE* c = joined();
    ASSERT_EQ(c->nbs, 2);
    const double J[3] = {3, 0, 0};
    double T[3] = {1, -2, 0};
    nk_v_unit(T, 3);
    double t = 1;
    ASSERT_EQ(nk_crv_pt_move(c, &t, J, T, T), 0);
    for (int i = 0; i <= 40; ++i) {
        const auto A = At(c, i / 20.0), B = At(ref, i / 20.0);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(A[k], B[k], 1e-12) << i / 20.0;
    }
    const double P[3] = {3.2, 0.5, 0.1};
    double Tin[3] = {1, -1, 0}, Tout[3] = {1, -1.5, 0.2};
    nk_v_unit(Tin, 3);
    nk_v_unit(Tout, 3);
    ASSERT_EQ(nk_crv_pt_move(c, &t, P, Tin, Tout), 0);
    for (double s : {1 - 1e-12, 1 + 1e-12}) {
        const auto Q = At(c, s);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Q[k], P[k], 1e-9) << s;
    }
    const auto din = Dir(c, 1, -1), dout = Dir(c, 1, 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(din[k], Tin[k], 1e-5);
        EXPECT_NEAR(dout[k], Tout[k], 1e-5);
    }
    EXPECT_EQ(At(c, 0), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(At(c, 2), (std::vector<double>{6, 0, 0}));
    nk_free_crv(&c);
    nk_free_crv(&ref);
}

TEST(nk_crv_pt_move, JoinOfTwoSplinesMovesBothAndPeriodicIsRefused)
{
    NkStart();
    const double A[3] = {0, 0, 0}, B[3] = {1, 0, 0}, C[3] = {2, 0, 0}, P[3] = {1, 1, 0};
    const double X[3] = {1, 0, 0};
    NK_CURVE* c = nk_crv_line_t(0, 1, A, B, 3);
    NK_CURVE* d = nk_crv_line_t(1, 2, B, C, 3);
    nk_crv_append(c, d);
    nk_free_crv(&d);
    ASSERT_EQ(c->nbs, 2);
    double t = 1.0 + 5e-11;
    ASSERT_EQ(nk_crv_pt_move(c, &t, P, X, X), 0);
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(Points(c->bs0), (std::vector<double>{0, 0, 0, 1, 1, 0}));
    EXPECT_EQ(Points(c->bs0->next), (std::vector<double>{1, 1, 0, 2, 0, 0}));
    c->form = 2;
    EXPECT_EQ(nk_crv_pt_move(c, &t, P, X, X), 2);
    c->form = -1;
    EXPECT_EQ(nk_crv_pt_move(c, &t, P, X, X), 2);
    c->form = 0;
    nk_free_crv(&c);
}

}  // namespace nk_crv_pt_move_test
