// Elliptic arcs as joined conic pieces: the full ellipse, a sweep of more
// than a turn, a piece too short to build directly, weight normalising and
// the apex of the end tangents.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_eval_fixture.h"
#include "tests/kernel/nk_o_fixture.h"

namespace nk_crv_conic_test {

namespace {

const double C0[3] = {0, 0, 0}, Ax[3] = {2, 0, 0}, By[3] = {0, 1, 0};

// The middle weights of the spans of a joined conic spline (every second
// control point from the first).
std::vector<double> MiddleWeights(NK_SPLINE* bs)
{
    std::vector<double> w;
    int i = 0;
    for (NK_NODE* p = bs->node0; p && p->Pw; p = p->next, ++i)
        if (i % 2 == 1)
            w.push_back(p->Pw[bs->dim]);
    return w;
}

// Every point of the spline lies on x^2 / 4 + y^2 = 1.
void ExpectOnEllipse(NK_SPLINE* bs)
{
    double dom[2];
    ASSERT_EQ(nk_domain(bs, dom), 0);
    for (int i = 0; i <= 40; ++i) {
        double P[3];
        nk_eval1_0(dom[0] + (dom[1] - dom[0]) * i / 40, bs, P);
        EXPECT_NEAR(P[0] * P[0] / 4 + P[1] * P[1], 1.0, 1e-12);
    }
}

}  // namespace

TEST(nk_crv_conic, FullEllipse)
{
    NkStart();
    int code = -1;
    NK_SPLINE* e = nk_bs_ellipse_arc(C0, Ax, By, 0, 2 * M_PI, 3, &code);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(nk_nspans1(e), 4);
    EXPECT_EQ(e->form, 2);
    for (double w : MiddleWeights(e))
        EXPECT_NEAR(w, 0.7071067811865476, 1e-12);
    ExpectOnEllipse(e);
    // Three half turns give the same full ellipse.
    NK_SPLINE* f = nk_bs_ellipse_arc(C0, Ax, By, 0, 3 * M_PI, 3, &code);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(nk_nspans1(f), 4);
    EXPECT_EQ(f->form, 2);
    EXPECT_EQ(SplinePoints(f).size(), SplinePoints(e).size());
    ExpectAllNear(SplinePoints(f), SplinePoints(e), 1e-12);
    nk_free((void**)&f);
    nk_free((void**)&e);
    EXPECT_EQ(nk_bs_ellipse_arc(C0, Ax, By, 0, 1e-11, 3, &code), nullptr);
}

TEST(nk_crv_conic, PieceCounts)
{
    NkStart();
    struct Case {
        double th1;
        int pieces;
    } cases[] = {{M_PI / 2, 1}, {M_PI, 2}, {1.4 * M_PI, 3}, {-1.9 * M_PI, 4}};
    for (const Case& c : cases) {
        int code = -1;
        NK_SPLINE* e = nk_bs_ellipse_arc(C0, Ax, By, 0, c.th1, 2, &code);
        ASSERT_NE(e, nullptr) << c.th1;
        EXPECT_EQ(nk_nspans1(e), c.pieces) << c.th1;
        EXPECT_EQ(e->form, 0);
        ExpectOnEllipse(e);
        double P[3];
        nk_bs_end_pt(e, 1, P);
        EXPECT_NEAR(P[0], 2 * std::cos(c.th1), 1e-12);
        EXPECT_NEAR(P[1], std::sin(c.th1), 1e-12);
        nk_free((void**)&e);
    }
}

TEST(nk_crv_conic, ShortPieceHasExactWeights)
{
    NkStart();
    int code = -1;
    NK_SPLINE* e = nk_bs_ellipse_arc(C0, Ax, By, 0, 0.04, 3, &code);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(e->n, 1);
    EXPECT_EQ(e->node0->Pw[3], 1.0);
    EXPECT_NEAR(MiddleWeights(e)[0], 0.9998000066665778, 1e-10);
    ExpectOnEllipse(e);
    double P[3];
    nk_bs_end_pt(e, 0, P);
    EXPECT_NEAR(P[0], 2, 1e-7);
    EXPECT_NEAR(P[1], 0, 1e-7);
    nk_free((void**)&e);
}

TEST(nk_crv_conic, TwoPointArcAndHelpers)
{
    NkStart();
    // From (0, 1) to (2, 0): the arc between their parametric angles.
    const double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Ps[3] = {0, 1, 0}, Pe[3] = {2, 0, 0};
    int code = -1;
    NK_SPLINE* e = nk_bs_ellipse_2pt(C0, X, 2, Y, 1, Ps, Pe, 3, &code);
    ASSERT_NE(e, nullptr);
    ExpectOnEllipse(e);
    double S[3], E[3];
    nk_bs_end_pt(e, 0, S);
    nk_bs_end_pt(e, 1, E);
    EXPECT_NEAR(nk_v_dist(S, Ps, 3), 0, 1e-12);
    EXPECT_NEAR(nk_v_dist(E, Pe, 3), 0, 1e-12);
    nk_free((void**)&e);
    // Equal points: the whole ellipse.
    e = nk_bs_ellipse_2pt(C0, X, 2, Y, 1, Pe, Pe, 3, &code);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(nk_nspans1(e), 4);
    nk_free((void**)&e);

    // Weights 2, w, 0.5 become 1, w, 1; the points stay.
    NK_SPLINE* c = MakeSpline(2, 2, 1, 0, {0, 0, 1, 1}, {0, 0, 2, 1, 1, 0.6, 2, 0, 0.5});
    double before[3], after[3];
    nk_eval1_0(0.3, c, before);
    nk_bs_conic_wnorm(c);
    EXPECT_EQ(c->node0->Pw[2], 1.0);
    EXPECT_NEAR(c->node0->next->Pw[2], 0.6, 1e-15);
    nk_eval1_0(0.3, c, after);
    EXPECT_NE(before[0], after[0]);  // the same curve, other parameters
    double apex[3];
    EXPECT_EQ(nk_bs_tan_apex(c, apex), 1);
    EXPECT_EQ(apex[0], 1.0);
    EXPECT_EQ(apex[1], 1.0);
    nk_free((void**)&c);

    // Two spans of a quadratic: the end tangents meet at (3, 3).
    NK_SPLINE* q = MakeSpline(2, 2, 0, 0, {0, 0, 1, 2, 2}, {0, 0, 1, 1, 3, 3, 4, 0});
    EXPECT_EQ(nk_bs_tan_apex(q, apex), 1);
    EXPECT_NEAR(apex[0], 3, 1e-12);
    EXPECT_NEAR(apex[1], 3, 1e-12);
    nk_free((void**)&q);
}

// A conic piece takes its type from its middle weight when none is given,
// its end knot from the two-chord length unless given.
TEST(nk_crv_conic, PieceTypeFromWeight)
{
    NkStart();
    const double P0[2] = {1, 0}, S[2] = {1, 1}, P2[2] = {0, 1};
    const struct {
        double w;
        int ctype;
    } cases[] = {{1.0, 2},        {1.0 + 1e-15, 2}, {1.0 + 4e-14, 2}, {1.0 - 4e-14, 2},
                 {1.0 + 1e-9, 5}, {1.0 - 1e-9, 4},  {0.7071, 4},      {2.0, 5}};
    for (const auto& c : cases) {
        NK_SPLINE* bs = nk_bs_conic(P0, S, P2, c.w, nullptr, nullptr, 2, -1);
        ASSERT_NE(bs, nullptr) << c.w;
        EXPECT_EQ(bs->ctype, c.ctype) << c.w;
        EXPECT_EQ(*bs->node0->t, 0.0);
        EXPECT_NEAR(*bs->noden->t, nk_conic_len2(P0, S, P2, c.w, 2), 1e-13);
        nk_bs_free(&bs);
    }
    const double a = 2.0, b = 5.0;
    NK_SPLINE* bs = nk_bs_conic(P0, S, P2, 0.5, &a, &b, 2, 3);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->ctype, 3);
    EXPECT_EQ(*bs->node0->t, 2.0);
    EXPECT_EQ(*bs->noden->t, 5.0);
    nk_bs_free(&bs);
    EXPECT_EQ(nk_bs_conic(P0, S, P2, 0.0, nullptr, nullptr, 2, -1), nullptr);
    EXPECT_EQ(nk_bs_conic(P0, S, P2, 1.0, &b, &a, 2, -1), nullptr);
}

}  // namespace nk_crv_conic_test
