// Changes of parameter of splines and curves: linear maps, the rational
// linear-fractional change and end weights.
#include "kernel/nk.h"
#include "tests/kernel/nk_crv_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nk_bs_chv_test {

namespace {

const double kR2 = std::sqrt(0.5);

// The cubic of the linear-fractional examples: knots 0,0,0,0.5,1,1,1.
NK_SPLINE* Cubic()
{
    return MakeBs(2, 3, 0, {0, 0, 0, 0.5, 1, 1, 1},
                  {0, 0, 1, 2, 2, 3, 3, 1, 4, 0});
}

std::vector<double> Weights(const NK_SPLINE* bs)
{
    std::vector<double> w;
    for (const NK_NODE* p = bs->node0; p; p = p->next)
        w.push_back(p->Pw[bs->dim]);
    return w;
}

}  // namespace

TEST(nk_bs_chv, LinearMapsKeepSharedCells)
{
    NkStart();
    NK_SPLINE* bs = MakeBs(2, 2, 0, {2, 2, 3, 3, 6, 6}, {0, 0, 1, 1, 2, 0, 3, 1, 4, 0});
    nk_bs_norm01(bs);
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 0, 0.25, 0.25, 1, 1}));
    EXPECT_EQ(CellCount(bs), 3);
    nk_bs_reparam(bs, 10, 20);
    EXPECT_EQ(Knots(bs), (std::vector<double>{10, 10, 12.5, 12.5, 20, 20}));
    nk_bs_free(&bs);

    // A double knot at 0.5 stays one cell, now holding 15.
    bs = MakeBs(1, 2, 0, {0, 0, 0.5, 0.5, 1, 1}, {0, 1, 2, 3});
    nk_bs_reparam(bs, 10, 20);
    EXPECT_EQ(Knots(bs), (std::vector<double>{10, 10, 15, 15, 20, 20}));
    EXPECT_EQ(CellCount(bs), 3);
    nk_bs_from01(bs, 0, 1);  // [10, 20] read as [0, 1] coordinates
    EXPECT_EQ(Start(bs), 0);
    EXPECT_EQ(End(bs), 1);
    nk_bs_free(&bs);

    // A domain shorter than 2^-52 is only moved to start at 0, then its
    // end knots are written.
    bs = MakeBs(1, 1, 0, {1e-17, 2e-17, 3e-17}, {0, 1, 2});
    nk_bs_norm01(bs);
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 1e-17, 1}));
    nk_bs_free(&bs);
}

TEST(nk_bs_chv, CurveMapsAllSplinesTogether)
{
    NkStart();
    NK_SPLINE* a = MakeBs(1, 1, 0, {0, 1}, {0, 1});
    NK_SPLINE* b = MakeBs(1, 1, 0, {1, 3}, {1, 2});
    NK_CURVE* crv = MakeCurve({a, b}, 0);
    nk_crv_reparam(crv, 0, 1);
    EXPECT_EQ(Start(a), 0);
    EXPECT_NEAR(End(a), 1.0 / 3, 1e-16);
    EXPECT_NEAR(Start(b), 1.0 / 3, 1e-16);
    EXPECT_EQ(End(b), 1);
    nk_free((void**)&crv);
}

TEST(nk_bs_chv, MapMovesAPointKeepingTheShape)
{
    NkStart();
    NK_SPLINE* bs = Cubic();
    const BsData before = Read(bs);
    ASSERT_EQ(nk_bs_chv_map(bs, 0.5, 0.25), 1);
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 0, 0, 0.25, 1, 1, 1}));
    EXPECT_EQ(bs->rat, 1);
    const std::vector<double> w = Weights(bs), want = {1, 1.5, 4.5, 13.5, 27};
    ASSERT_EQ(w.size(), want.size());
    for (size_t i = 0; i < w.size(); ++i)
        EXPECT_NEAR(w[i], want[i], 1e-12);
    // Old parameter x sits at x / (s + (1 - s) x) with s = 3.
    const BsData after = Read(bs);
    for (int i = 0; i <= 10; ++i) {
        const double x = i / 10.0, y = x / (3 - 2 * x);
        const std::vector<double> P = DeBoor(before, x), Q = DeBoor(after, y);
        EXPECT_NEAR(P[0], Q[0], 1e-12) << x;
        EXPECT_NEAR(P[1], Q[1], 1e-12) << x;
    }
    nk_bs_free(&bs);

    // On a domain other than [0, 1], and as the identity for a = b or s = 1.
    bs = Cubic();
    nk_bs_reparam(bs, 2, 6);
    ASSERT_EQ(nk_bs_chv_map(bs, 4, 3), 1);
    EXPECT_EQ(Knots(bs), (std::vector<double>{2, 2, 2, 3, 6, 6, 6}));
    nk_bs_free(&bs);
    for (int by_map = 0; by_map < 2; ++by_map) {
        bs = Cubic();
        ASSERT_EQ(by_map ? nk_bs_chv_map(bs, 0.3, 0.3) : nk_bs_chv_lf(bs, 1.0), 1);
        EXPECT_EQ(bs->rat, 1);
        EXPECT_EQ(Knots(bs), (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
        EXPECT_EQ(Weights(bs), (std::vector<double>{1, 1, 1, 1, 1}));
        nk_bs_free(&bs);
    }
}

TEST(nk_bs_chv, BadInputLeavesTheSplineAlone)
{
    NkStart();
    struct Case {
        const char* what;
        double a, b, s;  // map a -> b when s is 0, else lf with s
    } cases[] = {
        {"a at the start", 0, 0.5, 0},     {"b at the end", 0.5, 1, 0},
        {"a outside", -1, 0.5, 0},         {"b NaN", 0.5, NAN, 0},
        {"s negative", 0, 0, -2},          {"s infinite", 0, 0, INFINITY},
        {"s NaN", 0, 0, NAN},
    };
    for (const Case& c : cases) {
        NK_SPLINE* bs = Cubic();
        const BsData before = Read(bs);
        const int r = c.s == 0 ? nk_bs_chv_map(bs, c.a, c.b) : nk_bs_chv_lf(bs, c.s);
        EXPECT_EQ(r, 0) << c.what;
        const BsData after = Read(bs);
        EXPECT_EQ(after.rat, 0) << c.what;
        EXPECT_EQ(after.knots, before.knots) << c.what;
        EXPECT_EQ(after.pts, before.pts) << c.what;
        nk_bs_free(&bs);
    }
    // A zero-length domain.
    NK_SPLINE* bs = MakeBs(1, 1, 0, {1, 1, 1}, {0, 1, 2});
    EXPECT_EQ(nk_bs_chv_lf(bs, 2), 0);
    EXPECT_EQ(Knots(bs), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(bs->rat, 0);
    nk_bs_free(&bs);
    EXPECT_EQ(nk_bs_chv_lf01(nullptr, 2), 0);
    EXPECT_EQ(nk_bs_chv_map(nullptr, 0.2, 0.3), 0);
}

TEST(nk_bs_chv, EndWeightsKeepTheCurve)
{
    NkStart();
    // (1,0), (1,1), (0,1) with weights 1, 1, 2: C(0.5) = (0.6, 0.8) before,
    // (sqrt 1/2, sqrt 1/2) after; the weights become those of the circle.
    for (int hom = 0; hom < 2; ++hom) {
        NK_SPLINE* arc = MakeBs(2, 2, 1, {0, 0, 1, 1}, {1, 0, 1, 1, 1, 1, 0, 1, 2});
        const BsData before = Read(arc);
        std::vector<double> C = DeBoor(before, 0.5);
        EXPECT_NEAR(C[0], 0.6, 1e-15);
        EXPECT_NEAR(C[1], 0.8, 1e-15);
        if (hom)
            nk_bs_to_hom(arc);
        ASSERT_EQ(nk_bs_set_end_wts(arc, 1, 1), 1);
        EXPECT_EQ(arc->rat, hom ? -1 : 1);
        if (hom)
            nk_bs_to_nonhom(arc);
        const std::vector<double> w = Weights(arc);
        EXPECT_DOUBLE_EQ(w[0], 1);
        EXPECT_NEAR(w[1], kR2, 1e-15);
        EXPECT_DOUBLE_EQ(w[2], 1);
        const BsData after = Read(arc);
        C = DeBoor(after, 0.5);
        EXPECT_NEAR(C[0], kR2, 1e-15);
        EXPECT_NEAR(C[1], kR2, 1e-15);
        // Every old point is still on the curve.
        for (int i = 0; i <= 20; ++i) {
            const std::vector<double> P = DeBoor(before, i / 20.0);
            EXPECT_NEAR(std::hypot(P[0], P[1]), 1, 1e-14);
        }
        nk_bs_free(&arc);
    }
    // Nothing to do, and non-positive end weights.
    NK_SPLINE* bs = Cubic();
    EXPECT_EQ(nk_bs_set_end_wts(bs, 1, 1), 1);
    EXPECT_EQ(bs->rat, 0);
    EXPECT_EQ(nk_bs_set_end_wts(bs, 0, 1), 0);
    EXPECT_EQ(nk_bs_set_end_wts(bs, 1, -2), 0);
    EXPECT_EQ(bs->rat, 0);
    // A plain cubic given end weights 2 and 3.
    const BsData before = Read(bs);
    ASSERT_EQ(nk_bs_set_end_wts(bs, 2, 3), 1);
    const std::vector<double> w = Weights(bs);
    EXPECT_DOUBLE_EQ(w.front(), 2);
    EXPECT_DOUBLE_EQ(w.back(), 3);
    for (int i = 0; i <= 10; ++i) {
        const std::vector<double> P = DeBoor(before, i / 10.0);
        double t = 0, Q[2];
        ASSERT_EQ(nk_crv_pt_param(bs, P.data(), 0, &t), 0);
        nk_eval1_0(t, bs, Q);
        EXPECT_NEAR(std::hypot(P[0] - Q[0], P[1] - Q[1]), 0, 1e-12);
    }
    nk_bs_free(&bs);
}

}  // namespace nk_bs_chv_test
