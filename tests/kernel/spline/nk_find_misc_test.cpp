// Span search in splines and curves, node walks and the length estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_find_misc_test {

// Knots 0, 1, 1, 2 of degree 1: the current span wins at its own ends; a
// walk ends on the span that ends (forwards) or starts (backwards) at t.
TEST(nk_find_misc, SpanSearchTieBreaks)
{
    NkStart();
    NK_SPLINE* bs = MakeSpline(1, 1, 0, 0, {0, 1, 1, 2}, {0, 1, 2, 3});
    NK_NODE* first = bs->node0;
    NK_NODE* second = first->next->next;  // the second node holding 1
    ASSERT_EQ(*second->t, 1);
    const struct { NK_NODE* from; double t; int rc; NK_NODE* to; } cases[] = {
        {first, 1, 1, first}, {second, 1, 1, second}, {first, 1.5, 1, second},
        {second, 0.5, 1, first}, {second, -1, 0, first}, {first, 3, 0, second},
        {first, 2, 1, second}, {bs->noden, 0.2, 1, first}};
    for (const auto& c : cases) {
        bs->node = c.from;
        EXPECT_EQ(nk_bs_find_span(c.t, bs), c.rc) << "t=" << c.t;
        EXPECT_EQ(bs->node, c.to) << "t=" << c.t;
    }
    EXPECT_EQ(nk_bs_nspan(bs), 2);
    EXPECT_EQ(nk_bs_find_span(0, nullptr), 0);
    nk_bs_free(&bs);
}

// A periodic spline on [0, 4]: parameters are searched by whole periods
// (5 as 1, which the current span [1, 2] touches; -0.5 as 3.5).
TEST(nk_find_misc, PeriodicSearch)
{
    NkStart();
    NK_SPLINE* bs = MakePeriodicCubic();
    bs->node = bs->node0->next;
    const struct { double t; double span; } cases[] = {{5, 1}, {-0.5, 3}, {9.25, 1}, {4, 3},
                                                       {-7, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(nk_bs_find_span(c.t, bs), 1) << c.t;
        EXPECT_EQ(*bs->node->t, c.span) << c.t;
    }
    nk_bs_free(&bs);
}

// Three splines on [0, 1], [1, 2], [2, 3].
TEST(nk_find_misc, CurveSearch)
{
    NkStart();
    std::vector<NK_SPLINE*> parts;
    for (int i = 0; i < 3; ++i) {
        const double P[2] = {(double)i, 0}, Q[2] = {i + 1.0, 0};
        parts.push_back(MakeLine(2, P, Q, i, i + 1));
    }
    NK_CURVE* crv = MakeCurve(parts, 0);
    const struct { int from; double t; int rc, to; } cases[] = {
        {0, 2, 1, 1}, {2, 2, 1, 2}, {0, 4, 0, 2}, {2, 0.5, 1, 0}, {1, -1, 0, 0}, {1, 1.5, 1, 1},
        {2, 1, 1, 1}};
    for (const auto& c : cases) {
        crv->bs = parts[c.from];
        EXPECT_EQ(nk_crv_find_bs(c.t, crv), c.rc) << "t=" << c.t;
        EXPECT_EQ(crv->bs, parts[c.to]) << "t=" << c.t;
    }
    EXPECT_EQ(nk_crv_find_bs(0, nullptr), 0);
    nk_free((void**)&crv);
}

// Node walks: the last node and point, spans by cells, skipping knot runs;
// the length estimate is exact on a line.
TEST(nk_find_misc, WalksAndLength)
{
    NkStart();
    // A clamped cubic Bezier: one span.
    NK_SPLINE* bez = MakeSpline(2, 3, 0, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 2, 1, 3, 0});
    EXPECT_EQ(nk_bs_nspan(bez), 1);
    EXPECT_EQ(nk_bs_last_pw(bez)[0], 3);
    EXPECT_EQ(nk_bs_last_node(bez)->Pw, nk_bs_last_pw(bez));
    nk_bs_free(&bez);
    // A cubic with n = 4 including a zero-length span at the double knot.
    NK_SPLINE* bs = MakeSpline(1, 3, 0, 0, {0, 0, 0, 1, 2, 2, 3, 3, 3},
                               {0, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(bs->n, 4);
    EXPECT_EQ(nk_bs_nspan(bs), 3);
    NK_NODE* head = bs->node0->prev->prev;
    EXPECT_EQ(nk_bs_kn_skip(head, 1, 0), 3);    // the run 0, 0, 0
    EXPECT_EQ(nk_bs_kn_skip(head, 3, 10), 16);  // 0 0 0, 1, 2 2
    EXPECT_EQ(nk_bs_kn_skip(nullptr, 1, 5), 0);
    EXPECT_EQ(nk_bs_last_node(nullptr), nullptr);
    nk_bs_free(&bs);
    const double P[3] = {1, 2, 3}, Q[3] = {4, 6, 3};
    NK_SPLINE* line = MakeLine(3, P, Q, 0, 2);
    EXPECT_NEAR(nk_bs_approx_len(line), 5.0, 1e-14);
    EXPECT_EQ(nk_bs_approx_len(nullptr), 0.0);
    nk_bs_free(&line);
}

// A periodic quadratic on [0, 2]: t = 5 is searched as 1 and t = -0.5 as
// 1.5; locating on its curve writes the wrapped parameter back.
TEST(nk_find_misc, PeriodicDomainZeroToTwo)
{
    NkStart();
    NK_SPLINE* bs = MakeSpline(2, 2, 0, 2, {-1, 0, 1, 2, 3}, {1, 0, 0, 1, 1, 0, 0, 1});
    ASSERT_EQ(*bs->node0->t, 0);
    ASSERT_EQ(*bs->noden->t, 2);
    bs->node = bs->node0->next;  // [1, 2]
    EXPECT_EQ(nk_bs_find_span(5, bs), 1);
    EXPECT_EQ(*bs->node->t, 1);
    bs->node = bs->node0;  // [0, 1]: 5 as 1 touches it
    EXPECT_EQ(nk_bs_find_span(5, bs), 1);
    EXPECT_EQ(*bs->node->t, 0);
    EXPECT_EQ(nk_bs_find_span(-0.5, bs), 1);
    EXPECT_EQ(*bs->node->t, 1);
    NK_CURVE* crv = MakeCurve({bs}, 2);
    double t = 5;
    EXPECT_EQ(nk_crv_locate(crv, &t), 1);
    EXPECT_EQ(t, 1);
    t = -0.5;
    EXPECT_EQ(nk_crv_locate(crv, &t), 1);
    EXPECT_EQ(t, 1.5);
    // The wrapped parameter evaluates like the one inside the domain.
    double P[2], Q[2];
    nk_eval_crv_pt(-0.5, crv, P);
    nk_eval_crv_pt(1.5, crv, Q);
    EXPECT_NEAR(P[0], Q[0], 1e-15);
    EXPECT_NEAR(P[1], Q[1], 1e-15);
    nk_free((void**)&crv);
}

}  // namespace nk_find_misc_test
