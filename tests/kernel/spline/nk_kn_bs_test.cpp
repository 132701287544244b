// Knot insertion, removal, clamping and knot vectors of kernel splines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_kn_bs_test {

namespace {

// The curve at a few parameters of [a, b].
std::vector<double> Samples(NK_SPLINE* bs, double a, double b)
{
    std::vector<double> out;
    std::vector<double> P((size_t)bs->dim);
    for (int i = 0; i <= 8; ++i) {
        EXPECT_GE(nk_eval_bs_pt(a + (b - a) * i / 8.0, bs, P.data()), 0);
        out.insert(out.end(), P.begin(), P.end());
    }
    return out;
}

NK_SPLINE* BezierCubic()
{
    return MakeSpline(2, 3, 0, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 2, 3, 2, 4, 0});
}

}  // namespace

// One knot into the Bezier (0,0) (1,2) (3,2) (4,0): the middle points are
// de Casteljau's; removal asks first, then undoes the insertion exactly.
TEST(nk_kn_bs, InsertThenRemoveOneKnot)
{
    NkStart();
    NK_SPLINE* bs = BezierCubic();
    bs->ctype = NK_BEZIER;
    ASSERT_EQ(nk_bs_kn_ins_tol(0.5, 1, bs, 1e-10), 1);
    EXPECT_EQ(bs->n, 2);
    EXPECT_EQ(bs->ctype, 0);
    EXPECT_EQ(SplinePoints(bs), (std::vector<double>{0, 0, 0.5, 1, 2, 2, 3.5, 1, 4, 0}));
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
    ASSERT_EQ(*bs->node->t, 0.5);  // the span starting at t
    EXPECT_EQ(*bs->node->next->t, 1.0);

    const std::vector<double> inserted = SplinePoints(bs);
    EXPECT_EQ(nk_bs_kn_rem(bs, 0.0, 0), 1);
    EXPECT_EQ(SplinePoints(bs), inserted);
    EXPECT_EQ(bs->n, 2);
    EXPECT_EQ(nk_bs_kn_rem(bs, 1e-9, 1), 1);
    EXPECT_EQ(bs->n, 1);
    ExpectAllNear(SplinePoints(bs), {0, 0, 1, 2, 3, 2, 4, 0}, 1e-15);
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(CellCount(bs), 2);
    nk_bs_free(&bs);
}

// Raising 0.5 from multiplicity one to three adds two nodes sharing its
// cell and leaves the two halves of the de Casteljau split.
TEST(nk_kn_bs, MultiplicityAndSnapping)
{
    NkStart();
    NK_SPLINE* bs = BezierCubic();
    ASSERT_EQ(nk_bs_kn_ins(0.5, 1, bs), 1);
    EXPECT_EQ(nk_bs_kn_ins(0.5, 1, bs), 0);
    EXPECT_EQ(bs->n, 2);
    // Within tol of the knot: snapped onto it.
    EXPECT_EQ(nk_bs_kn_ins_tol(0.5 + 1e-12, 3, bs, 1e-10), 2);
    EXPECT_EQ(bs->n, 4);
    ExpectAllNear(SplinePoints(bs), {0, 0, 0.5, 1, 1.25, 1.5, 2, 1.5, 2.75, 1.5, 3.5, 1, 4, 0}, 1e-15);
    NK_NODE* run = bs->node0->next;
    EXPECT_EQ(nk_bs_kn_mult(run), 3);
    EXPECT_EQ(run->t, run->next->t);
    EXPECT_EQ(run->t, run->next->next->t);
    EXPECT_EQ(CellCount(bs), 3);
    EXPECT_EQ(nk_bs_kn_mult(nullptr), 0);
    // At and near the domain ends nothing is inserted.
    for (double t : {0.0, 1e-11, 1.0 - 1e-11, 1.0, 2.0})
        EXPECT_EQ(nk_bs_kn_ins_tol(t, 1, bs, 1e-10), 0) << t;
    EXPECT_EQ(nk_bs_kn_ins(0.5, 1, nullptr), 0);
    nk_bs_free(&bs);
}

// Rational quarter circle, weights stored plainly: the inserted points are
// the homogeneous blend, and the circle stays a circle.
TEST(nk_kn_bs, RationalInsertion)
{
    NkStart();
    const double r2 = std::sqrt(2.0);
    NK_SPLINE* bs = MakeSpline(2, 2, 1, 0, {0, 0, 1, 1}, {1, 0, 1, 1, 1, r2 / 2, 0, 1, 1});
    ASSERT_EQ(nk_bs_kn_ins(0.5, 1, bs), 1);
    const double w = (2 + r2) / 4;
    ExpectAllNear(SplinePoints(bs), {1, 0, 1, 1, r2 - 1, w, r2 - 1, 1, w, 0, 1, 1}, 1e-15);
    const std::vector<double> pts = Samples(bs, 0, 1);
    for (size_t i = 0; i < pts.size(); i += 2)
        EXPECT_NEAR(std::hypot(pts[i], pts[i + 1]), 1.0, 1e-15);
    nk_bs_free(&bs);
}

// Insertion and removal keep the curve for every point length, rational or
// not (the removal's work storage follows the point length).
TEST(nk_kn_bs, InsertRemoveRoundTrip)
{
    NkStart();
    const struct { int dim, m, rat; } cases[] = {{1, 1, 0}, {3, 2, 0}, {3, 3, 1}, {4, 3, 1},
                                                 {6, 4, -1}, {2, 5, 0}};
    for (const auto& c : cases) {
        const int g = c.dim + (c.rat ? 1 : 0);
        std::vector<double> knots;
        for (int i = 0; i < c.m - 1; ++i)
            knots.push_back(0);
        for (int i = 0; i <= 3; ++i)
            knots.push_back(i);
        for (int i = 0; i < c.m - 1; ++i)
            knots.push_back(3);
        std::vector<double> pts;
        for (int j = 0; j < c.m + 3; ++j)
            for (int k = 0; k < g; ++k)
                pts.push_back(k == c.dim ? 1.0 + 0.25 * (j % 3) : std::sin(j * 1.3 + k));
        NK_SPLINE* bs = MakeSpline(c.dim, c.m, c.rat, 0, knots, pts);
        const std::vector<double> before = Samples(bs, 0, 3);
        ASSERT_EQ(nk_bs_kn_ins_tol(1.7, 1, bs, 1e-10), 1) << c.dim << " " << c.m;
        ExpectAllNear(Samples(bs, 0, 3), before, 1e-13);
        bs->node = bs->node0;  // evaluation moved it
        while (*bs->node->t != 1.7)
            bs->node = bs->node->next;
        EXPECT_EQ(nk_bs_kn_rem(bs, 1e-9, 1), 1);
        ExpectAllNear(SplinePoints(bs), pts, 1e-13);
        ExpectAllNear(Samples(bs, 0, 3), before, 1e-13);
        // A knot the curve needs is not removable within tolerance.
        bs->node = bs->node0->next;
        while (bs->node->t == bs->node0->t)
            bs->node = bs->node->next;
        if (c.m > 1) {
            EXPECT_EQ(nk_bs_kn_rem(bs, 1e-9, 1), 0);
        }
        nk_bs_free(&bs);
    }
}

// Removal is refused at the domain ends and for modes other than 0 to 2.
TEST(nk_kn_bs, RemovalRefusals)
{
    NkStart();
    NK_SPLINE* bs = MakeSpline(2, 2, 0, 0, {0, 0, 1, 2, 2}, {0, 0, 1, 1, 2, 0, 3, 1});
    bs->node = bs->node0;
    EXPECT_EQ(nk_bs_kn_rem(bs, 1e9, 2), 0);
    bs->node = bs->noden;
    EXPECT_EQ(nk_bs_kn_rem(bs, 1e9, 2), 0);
    bs->node = bs->node0->next;
    EXPECT_EQ(nk_bs_kn_rem(bs, 1e9, 3), 0);
    EXPECT_EQ(bs->n, 2);
    // Mode 2 removes whatever it costs.
    EXPECT_EQ(nk_bs_kn_rem(bs, 0, 2), 1);
    EXPECT_EQ(bs->n, 1);
    EXPECT_EQ(CellCount(bs), 2);
    EXPECT_EQ(nk_bs_kn_rem(nullptr, 0, 2), 0);
    nk_bs_free(&bs);
}

// A periodic cubic with knots ... 0, 1, 2, 3, 4 ... (period 4): insertion
// near either end keeps it periodic, with one count of new nodes.
TEST(nk_kn_bs, PeriodicInsertion)
{
    NkStart();
    for (double t : {3.5, 0.25, 2.0 + 1e-3}) {
        NK_SPLINE* bs = MakeSpline(2, 3, 0, 2, {-2, -1, 0, 1, 2, 3, 4, 5, 6},
                                   {1, 0, 0, 1, -1, 0, 0, -1, 1, 0, 0, 1, -1, 0});
        ASSERT_EQ(nk_q_crv_form(bs, 1e-10, 1e-6), 2);
        const std::vector<double> before = Samples(bs, 0, 4);
        EXPECT_EQ(nk_bs_kn_ins_tol(t, 1, bs, 1e-10), 1) << t;
        EXPECT_EQ(bs->n, 5);
        EXPECT_EQ(nk_q_crv_form(bs, 1e-10, 1e-6), 2) << t;
        ExpectAllNear(Samples(bs, 0, 4), before, 1e-14);
        std::vector<double> k = Knots(bs);
        ASSERT_EQ(k.size(), 10u);
        // Outer knots continue the inner ones by the period.
        EXPECT_DOUBLE_EQ(k[0], k[5] - 4);
        EXPECT_DOUBLE_EQ(k[1], k[6] - 4);
        EXPECT_DOUBLE_EQ(k[8], k[3] + 4);
        EXPECT_DOUBLE_EQ(k[9], k[4] + 4);
        NK_NODE* a = bs->node0;
        NK_NODE* e = bs->noden;
        for (int j = 0; j < 3; ++j, a = a->next, e = e->next)
            EXPECT_TRUE(a->Pw[0] == e->Pw[0] && a->Pw[1] == e->Pw[1]) << t << " " << j;
        EXPECT_EQ(CellCount(bs), 10);
        nk_bs_free(&bs);
    }
}

// Clamping a spline that is clamped only changes a periodic form; bad
// arguments give 1; an end that cannot be moved gives 2 or 3.
TEST(nk_kn_bs, Clamp)
{
    NkStart();
    NK_SPLINE* bs = BezierCubic();
    bs->form = 2;
    EXPECT_EQ(nk_bs_clamp(bs, 0), 0);
    EXPECT_EQ(bs->form, 1);
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(nk_bs_clamp(bs, 2), 1);
    EXPECT_EQ(nk_bs_clamp(bs, -2), 1);
    EXPECT_EQ(nk_bs_clamp(nullptr, 0), 1);
    nk_bs_free(&bs);
    // Unclamped at both ends: each end re-expressed at its domain value.
    bs = MakeSpline(1, 2, 0, 0, {-1e-11, 0, 1, 2}, {0, 1, 2, 3});
    EXPECT_EQ(nk_bs_clamp(bs, 0), 0);
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 0, 1, 1}));
    nk_bs_free(&bs);
    // A first span of 1e-11 is too short to re-express; the end is not
    // looked at once the start fails.
    bs = MakeSpline(1, 2, 0, 0, {-1, 0, 1e-11, 2}, {0, 1, 2, 3});
    EXPECT_EQ(nk_bs_clamp(bs, 0), 2);
    EXPECT_EQ(Knots(bs), (std::vector<double>{-1, 0, 1e-11, 2}));
    nk_bs_free(&bs);
    // An end knot of multiplicity above the degree cannot be clamped.
    bs = MakeSpline(1, 2, 0, 0, {0, 0, 1, 1, 1}, {0, 1, 2, 3});
    bs->noden = bs->node0->next;  // the first of three nodes holding 1
    bs->n = 1;
    EXPECT_EQ(nk_bs_clamp(bs, 1), 3);
    nk_bs_free(&bs);
}

// Knots from data points (0,0,0), (3,4,0), (3,4,12): distances 5 and 12.
TEST(nk_kn_bs, KnotsFromPoints)
{
    NkStart();
    double pts[3][3] = {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}};
    NK_CPOINT cp[3];
    nk_set_drv_list_ary(cp, &pts[0][0], 2, 3);
    const struct { int type; double k1, k2; } cases[] = {
        {0, 5, 17}, {1, 1, 2}, {2, 6.668776253007454, 17}};
    for (const auto& c : cases) {
        NK_SPLINE* bs = nk_bld_bs(3, nullptr, nullptr, 0, 3, 2, 0, 0);
        NK_KNOT* end = nk_bs_kn_param(bs, cp, c.type);
        ASSERT_TRUE(end != nullptr);
        EXPECT_EQ(end, bs->noden->t);
        std::vector<double> k = Knots(bs);
        ASSERT_EQ(k.size(), 7u);
        EXPECT_EQ(k[0], 0);
        EXPECT_EQ(k[2], 0);
        EXPECT_NEAR(k[3], c.k1, 1e-12) << c.type;
        EXPECT_NEAR(k[4], c.k2, 1e-12) << c.type;
        EXPECT_EQ(k[6], k[4]);
        EXPECT_EQ(CellCount(bs), 3);
        // Set again: the old cells are freed, not leaked; the array form
        // lists every node's knot as it now stands.
        double arr[7] = {};
        nk_bs_kn_param_arr(bs, cp, c.type, arr);
        EXPECT_NEAR(Knots(bs)[4], c.k2, 1e-12);
        EXPECT_EQ(std::vector<double>(arr, arr + 7), Knots(bs)) << c.type;
        nk_bs_free(&bs);
    }
    // Two points 1e-9 apart still get knots 1e-6 apart; a one-span
    // centripetal request is a chord-length one.
    double close[2][3] = {{1, 1, 1}, {1, 1, 1 + 1e-9}};
    NK_CPOINT cc[2];
    nk_set_drv_list_ary(cc, &close[0][0], 1, 3);
    NK_SPLINE* bs = nk_bld_bs(3, nullptr, nullptr, 0, 1, 1, 0, 0);
    nk_bs_kn_param(bs, cc, 2);
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 1e-6}));
    nk_bs_free(&bs);
}

// Listing knots puts node0's at index 0; bare nodes share the new cell.
TEST(nk_kn_bs, ListAndBareNodes)
{
    NkStart();
    NK_SPLINE* bs = MakeSpline(1, 3, 0, 0, {0, 0, 0, 1, 2, 2, 2}, {0, 1, 2, 3, 4});
    double buf[9] = {};
    nk_bs_kn_get(bs, buf + 2);
    EXPECT_EQ(std::vector<double>(buf, buf + 7), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
    EXPECT_EQ(nk_bs_head_node(bs)->prev, nullptr);
    EXPECT_EQ(nk_bs_kn_ins_blank(1.5, 2, bs), 2);
    EXPECT_EQ(bs->n, 4);
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 0, 0, 1, 1.5, 1.5, 2, 2, 2}));
    EXPECT_EQ(CellCount(bs), 4);
    EXPECT_EQ(nk_bs_kn_ins_blank(1.0, 1, bs), 0);
    EXPECT_EQ(nk_bs_kn_ins_blank(1.0, 2, bs), 1);
    nk_bs_free(&bs);
}

}  // namespace nk_kn_bs_test
