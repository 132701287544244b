// Spline copies, ends and extensions, degree elevation and compatibility.
#include "kernel/nk.h"
#include "tests/kernel/nk_crv_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nk_bs_misc_test {

// Points of a spline at n + 1 parameters of [a, b], by our own de Boor.
static std::vector<std::vector<double>> Samples(const NK_SPLINE* bs, double a, double b, int n)
{
    const BsData d = Read(bs);
    std::vector<std::vector<double>> v;
    // Both ends are sampled and the steps are equal fractions of [a, b], so two splines on
    // different domains match sample by sample if one is a linear rescaling of the other.
    for (int i = 0; i <= n; ++i)
        v.push_back(DeBoor(d, a + (b - a) * i / n));
    return v;
}

// Compares coordinate by coordinate; the points of both sets must have the same dimension, because
// only the number of samples is checked.
static void ExpectSame(const std::vector<std::vector<double>>& a,
                       const std::vector<std::vector<double>>& b, double tol)
{
    // In a helper a failed ASSERT only returns from the helper, so the calling test still runs on
    // to its clean-up.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t c = 0; c < a[i].size(); ++c)
            EXPECT_NEAR(a[i][c], b[i][c], tol) << "sample " << i << " coordinate " << c;
}

// The cubic with points (0,0,0) .. (3,0,0) on [0, 1] extended to 2 is the
// same straight segment twice as long.
TEST(nk_bs_misc, ExtendEndOfAStraightCubic)
{
    NkStart();
    // Knot vectors here hold one knot fewer at each end than the textbook form: a clamped end has
    // multiplicity m, and the count is points + m - 1, here 4 + 3 - 1 = 6.
    NK_SPLINE* bs = MakeBs(3, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0});
    // The value lies above the previous knot 0, yet so close to it that the call still refuses
    // with 0.
    EXPECT_EQ(nk_bs_ext_end(bs, 0.5e-10), 0);  // not past the knot before the end
    EXPECT_EQ(nk_bs_ext_end(bs, 2), 1);
    const BsData d = Read(bs);
    // The cubic is x = 3t, so stretching the domain to [0, 2] puts the evenly spaced control
    // points at 0, 2, 4 and 6.
    const std::vector<double> want = {0, 0, 0, 2, 0, 0, 4, 0, 0, 6, 0, 0};
    ASSERT_EQ(d.pts.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(d.pts[i], want[i], 1e-14) << i;
    EXPECT_EQ(d.knots, (std::vector<double>{0, 0, 0, 2, 2, 2}));
    double P[3];
    // The parameter keeps its meaning: t = 1 was the old end and must still give x = 3, now in the
    // middle of the span.
    nk_eval1_0(1, bs, P);
    EXPECT_NEAR(P[0], 3, 1e-14);
    // Re-clamping at the end it has changes nothing.
    EXPECT_EQ(nk_bs_ext_end(bs, 2), 1);
    EXPECT_EQ(Read(bs).pts, d.pts);
    nk_bs_free(&bs);
}

// An unclamped start re-clamped at its own value keeps the curve; the
// start extended backwards continues the first span's polynomial.
TEST(nk_bs_misc, ExtendStartKeepsTheCurve)
{
    NkStart();
    // With degree 3 the domain runs from the third knot, 0, to the third from the end, 2; the
    // knots outside it shape the curve but are not part of the domain.
    NK_SPLINE* bs = MakeBs(2, 3, 0, {-2, -1, 0, 1, 2, 3, 4},
                           {0, 0, 1, 2, 2, 3, 3, 1, 4, 0});
    const auto before = Samples(bs, 0, 2, 20);
    EXPECT_EQ(nk_bs_clamp(bs, 0), 0);
    EXPECT_EQ(nk_bs_q_clamped2(bs), 1);
    ExpectSame(Samples(bs, 0, 2, 20), before, 1e-13);
    // Only the first span is compared, since it is the one whose polynomial is carried back to -1.
    const auto first = Samples(bs, 0, 1, 10);
    EXPECT_EQ(nk_bs_ext_start(bs, -1), 1);
    EXPECT_EQ(Start(bs), -1);
    ExpectSame(Samples(bs, 0, 1, 10), first, 1e-12);
    nk_bs_free(&bs);
}

// The last argument of nk_bs_ext_to_pt picks the side: 1 extends the end, 0 the start. The old
// domain [0, 2] must evaluate as before, so the whole change falls beyond the old end.
TEST(nk_bs_misc, ExtendToPointBendsOnlyTheNewSpan)
{
    NkStart();
    NK_SPLINE* bs = MakeBs(2, 2, 0, {0, 0, 1, 2, 2}, {0, 0, 1, 1, 2, 0, 3, 0});
    const auto before = Samples(bs, 0, 2, 20);
    const double P[2] = {5, 1};
    EXPECT_EQ(nk_bs_ext_to_pt(bs, P, 1), 1);
    double E[2];
    // The call chooses the new end parameter itself, so it is read back from the spline and not
    // assumed.
    nk_eval1_0(End(bs), bs, E);
    EXPECT_NEAR(E[0], 5, 1e-14);
    EXPECT_NEAR(E[1], 1, 1e-14);
    ExpectSame(Samples(bs, 0, 2, 20), before, 1e-12);
    nk_bs_free(&bs);
}

// Raising the cubic Bezier (0,0), (1,2), (3,2), (4,0).
TEST(nk_bs_misc, RaiseACubicBezier)
{
    NkStart();
    NK_SPLINE* bs = MakeBs(2, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 2, 3, 2, 4, 0});
    NK_SPLINE* up = nk_bs_deg_raise(bs);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->m, 4);
    EXPECT_EQ(up->n, 1);
    // Raising degree 3 to 4 blends neighbours: new point i is i/4 of old point i - 1 plus 1 - i/4
    // of old point i. For i = 1 that is 0.75 * (1, 2) = (0.75, 1.5), for i = 2 the mean of (1, 2)
    // and (3, 2).
    const std::vector<double> want = {0, 0, 0.75, 1.5, 2, 2, 3.25, 1.5, 4, 0};
    const BsData d = Read(up);
    ASSERT_EQ(d.pts.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(d.pts[i], want[i], 1e-15) << i;
    nk_bs_free(&up);
    // The degree is changed in place and only upwards: a lower one is refused with -1, the present
    // one succeeds, and 5 is reached from 3 by raising twice. A null spline gives 2.
    EXPECT_EQ(nk_bs_set_deg(bs, 2), -1);
    EXPECT_EQ(nk_bs_set_deg(bs, 3), 0);
    EXPECT_EQ(nk_bs_set_deg(nullptr, 3), 2);
    EXPECT_EQ(nk_bs_set_deg(bs, 5), 0);
    EXPECT_EQ(bs->m, 5);
    nk_bs_free(&bs);
}

// An interior simple knot becomes double; the curve stays.
TEST(nk_bs_misc, RaiseAClampedCubicWithAKnot)
{
    NkStart();
    NK_SPLINE* bs = MakeBs(2, 3, 1, {0, 0, 0, 0.4, 1, 1, 1},
                           {0, 0, 1, 1, 1, 2, 3, 2, 4, 1, 0.5, 1, 5, 0, 1});
    NK_SPLINE* up = nk_bs_deg_raise(bs);
    // Each knot gains one in multiplicity with the degree, which keeps the smoothness: at 0.4 it
    // was 3 - 1 = 2 continuous derivatives and is now 4 - 2 = 2.
    EXPECT_EQ(KnotRuns(up), (std::vector<std::pair<double, int>>{{0, 4}, {0.4, 2}, {1, 4}}));
    ExpectSame(Samples(up, 0, 1, 40), Samples(bs, 0, 1, 40), 1e-14);
    nk_bs_free(&up);
    nk_bs_free(&bs);
}

// Compatible splines share degree and knots. The quadratic is raised to cubic, which doubles its
// interior knot, and the domains of lengths 1 and 2 both become their mean, 1.5. The interior
// knots 0.5 and 1 then both land on 0.75, and the cubic takes on the second copy there.
TEST(nk_bs_misc, CompatibleQuadraticAndCubic)
{
    NkStart();
    NK_SPLINE* a = MakeBs(2, 2, 0, {0, 0, 0.5, 1, 1}, {0, 0, 1, 1, 2, 0, 3, 1});
    NK_SPLINE* b = MakeBs(2, 3, 0, {0, 0, 0, 1, 2, 2, 2}, {0, 5, 1, 6, 2, 5, 3, 6, 4, 5});
    const auto sa = Samples(a, 0, 1, 30), sb = Samples(b, 0, 2, 30);
    EXPECT_EQ(nk_bs_compat2(a, b), 0);
    const std::vector<double> want = {0, 0, 0, 0.75, 0.75, 1.5, 1.5, 1.5};
    EXPECT_EQ(Knots(a), want);
    EXPECT_EQ(Knots(b), want);
    EXPECT_EQ(a->m, 3);
    EXPECT_EQ(a->n, b->n);
    // Thirty steps over the new domain hit the same fractions as thirty over the old one, so the
    // rescaled curve must agree sample by sample.
    ExpectSame(Samples(a, 0, 1.5, 30), sa, 1e-13);
    ExpectSame(Samples(b, 0, 1.5, 30), sb, 1e-13);
    nk_bs_free(&a);
    nk_bs_free(&b);
}

// A polynomial and a rational spline: both end rational with end weights 1.
TEST(nk_bs_misc, CompatiblePolynomialAndRational)
{
    NkStart();
    NK_SPLINE* a = MakeBs(2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, 1, 2, 0});
    NK_SPLINE* b = MakeBs(2, 2, 1, {0, 0, 1, 1}, {0, 0, 2, 1, 1, 1, 2, 0, 3});
    const auto sb = Samples(b, 0, 1, 30);
    EXPECT_EQ(nk_bs_compat2(a, b), 0);
    EXPECT_EQ(a->rat, 1);
    EXPECT_EQ(b->rat, 1);
    const BsData d = Read(b);
    // Each point takes three values, x, y and weight, so indices 2 and 8 are the weights of the
    // first and last of three points; they were 2 and 3.
    EXPECT_NEAR(d.pts[2], 1, 1e-14);
    EXPECT_NEAR(d.pts[8], 1, 1e-14);
    // The same points, though not at the same parameters: every point of
    // the original lies on the new curve.
    for (const auto& p : sb) {
        double t = 0, Q[2];
        ASSERT_EQ(nk_crv_pt_param(b, p.data(), 0, &t), 0);
        nk_eval1_0(t, b, Q);
        EXPECT_LT(std::hypot(p[0] - Q[0], p[1] - Q[1]), 1e-12);
    }
    nk_bs_free(&a);
    nk_bs_free(&b);
}

// The interior knots differ by 1e-11, under the tolerance of 1e-10, so they count as one.
// Otherwise each spline would receive the other's knot and n would grow to 3.
TEST(nk_bs_misc, MergeIgnoresKnotsWithinTolerance)
{
    NkStart();
    NK_SPLINE* a = MakeBs(1, 1, 0, {0, 0.25, 1}, {0, 1, 2});
    NK_SPLINE* b = MakeBs(1, 1, 0, {0, 0.25 + 1e-11, 1}, {0, 1, 2});
    EXPECT_EQ(nk_bs_merge_knots(a, b, 1e-10), 0);
    EXPECT_EQ(a->n, 2);
    EXPECT_EQ(b->n, 2);
    nk_bs_free(&a);
    nk_bs_free(&b);
}

// Bezier form: every interior knot of multiplicity m, the same curve.
TEST(nk_bs_misc, BezierFormAndSubPieces)
{
    NkStart();
    NK_SPLINE* bs = MakeBs(2, 3, 0, {0, 0, 0, 1, 2, 3, 3, 3},
                           {0, 0, 1, 2, 2, 3, 3, 1, 4, 0, 5, 2});
    const auto before = Samples(bs, 0, 3, 30);
    NK_SPLINE* cp = nk_bs_copy(bs, nullptr, nullptr);
    nk_bs_to_bez(cp);
    EXPECT_EQ(KnotRuns(cp), (std::vector<std::pair<double, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    ExpectSame(Samples(cp, 0, 3, 30), before, 1e-13);
    nk_bs_free(&cp);

    NK_SPLINE* sub = nk_bs_sub(0.5, 2.5, bs);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Start(sub), 0.5);
    EXPECT_EQ(End(sub), 2.5);
    ExpectSame(Samples(sub, 0.5, 2.5, 20), Samples(bs, 0.5, 2.5, 20), 1e-13);
    nk_bs_free(&sub);
    // The interval only touches the domain at its end 3, which leaves no piece to build. An
    // interval that overhangs, as 1.5 to 9 below, is cut back to the domain instead.
    EXPECT_EQ(nk_bs_sub(3, 4, bs), nullptr);
    sub = nk_bs_sub(1.5, 9, bs);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(End(sub), 3);
    nk_bs_free(&sub);
    nk_bs_free(&bs);
}

TEST(nk_bs_misc, RationalFormAndCoordinates)
{
    NkStart();
    // All weights are negative. A common factor cancels in the quotient, so refreshing may flip
    // every sign without moving the curve.
    NK_SPLINE* bs = MakeBs(2, 2, 1, {0, 0, 1, 1}, {0, 0, -1, 1, 1, -2, 2, 0, -1});
    const auto before = Samples(bs, 0, 1, 20);
    nk_bs_refresh(bs);
    EXPECT_GT(Read(bs).pts[2], 0);
    EXPECT_EQ(bs->ctype, NK_BEZIER);
    ExpectSame(Samples(bs, 0, 1, 20), before, 1e-14);
    nk_bs_add_dim(bs, 7);
    EXPECT_EQ(bs->dim, 3);
    // Coordinates stand beside the weight and are not multiplied by it: the new 7 goes in before
    // the weight and stays 7 even where the weight is 2.
    EXPECT_EQ(Read(bs).pts, (std::vector<double>{0, 0, 7, 1, 1, 1, 7, 2, 2, 0, 7, 1}));
    EXPECT_EQ(bs->box->min[2], 7);
    nk_bs_del_dim(bs, 0);
    EXPECT_EQ(Read(bs).pts, (std::vector<double>{0, 7, 1, 1, 7, 2, 0, 7, 1}));
    nk_bs_free(&bs);

    NK_SPLINE* p = MakeBs(2, 1, 0, {0, 1}, {0, 0, 1, 1});
    nk_bs_make_rat(p);
    // The second call must change nothing; a repeated conversion may not append another weight.
    nk_bs_make_rat(p);
    EXPECT_EQ(Read(p).pts, (std::vector<double>{0, 0, 1, 1, 1, 1}));
    nk_bs_free(&p);
}

// One-span end moves trim inside and extend outside the span.
TEST(nk_bs_misc, BezierEndMoves)
{
    NkStart();
    NK_SPLINE* bs = MakeBs(2, 2, 1, {0, 0, 1, 1}, {1, 0, 1, 1, 1, 0.5, 0, 1, 1});
    NK_SPLINE* cp = nk_bs_copy(bs, nullptr, nullptr);
    nk_bez_set_start(cp, 0.25);
    nk_bez_set_end(cp, 1.5);
    double P[2], Q[2];
    // These parameters lie in both the old domain [0, 1] and the new one [0.25, 1.5]; moving an
    // end does not rescale the parameter.
    for (double t : {0.25, 0.5, 0.9, 1.0}) {
        nk_eval1_0(t, bs, P);
        nk_eval1_0(t, cp, Q);
        EXPECT_NEAR(P[0], Q[0], 1e-14) << t;
        EXPECT_NEAR(P[1], Q[1], 1e-14) << t;
    }
    nk_bs_free(&cp);
    nk_bs_free(&bs);
}

TEST(nk_bs_misc, OneSpanCopiesAndMeetingEnds)
{
    NkStart();
    NK_SPLINE* a = MakeBs(2, 2, 0, {3, 3, 5, 5}, {0, 0, 1, 1, 2, 0});
    // With a null target the call returns a new spline, which is released below by nk_bs_bez_free.
    NK_SPLINE* c = nk_bs_copy_to(a, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Knots(c), Knots(a));
    EXPECT_EQ(Read(c).pts, Read(a).pts);
    EXPECT_EQ(c->node, c->node0);
    nk_bs_bez_free(&c);
    NK_SPLINE* b = MakeBs(2, 2, 0, {5, 5, 6, 6}, {2.2, 0, 3, -1, 4, 0});
    EXPECT_EQ(nk_q_bs_legs_agree(a, b), 1);  // legs (1, -1) and (0.8, -1)
    b->node0->next->Pw[0] = 1.5;
    b->node0->next->Pw[1] = 1;
    EXPECT_EQ(nk_q_bs_legs_agree(a, b), 0);  // (1, -1) against (-0.7, 1)
    // Both splines get the midpoint of the two ends: (2 + 2.2) / 2 = 2.1.
    nk_bs_meet_ends(a, b);
    EXPECT_DOUBLE_EQ(nk_bs_last_pw(a)[0], 2.1);
    EXPECT_DOUBLE_EQ(b->node0->Pw[0], 2.1);
    nk_bs_free(&a);
    nk_bs_free(&b);
}

// Snapping moves the knot of the spline with the larger tolerance more;
// matching raises the smaller multiplicity, never beyond the degree.
TEST(nk_bs_misc, SnapAndMatchKnots)
{
    NkStart();
    NK_SPLINE* a = MakeBs(1, 2, 0, {0, 0, 0.5, 1, 1}, {0, 1, 2, 3});
    NK_SPLINE* b = MakeBs(1, 2, 0, {0, 0, 0.52, 1, 1}, {0, 1, 2, 3});
    // The gap of 0.02 is shared in proportion to the tolerances: a moves 0.02 * 0.03 / 0.04 =
    // 0.015 up and b the remaining 0.005 down.
    nk_bs_snap_knots(a, 0.03, b, 0.01);
    EXPECT_NEAR(Knots(a)[2], 0.515, 1e-15);
    EXPECT_NEAR(Knots(b)[2], 0.515, 1e-15);
    nk_bs_free(&a);
    nk_bs_free(&b);

    a = MakeBs(1, 2, 0, {0, 0, 0.5, 0.5, 1, 1}, {0, 1, 2, 3, 4});
    b = MakeBs(1, 3, 0, {0, 0, 0, 0.5, 1, 1, 1}, {0, 1, 2, 3, 4});
    EXPECT_EQ(nk_bs_match_mults(a, b, 1e-10), 0);
    EXPECT_EQ(KnotRuns(b), (std::vector<std::pair<double, int>>{{0, 3}, {0.5, 2}, {1, 3}}));
    // The end knots stay at 2 here and 3 in b, since a quadratic cannot take a third copy.
    EXPECT_EQ(KnotRuns(a), (std::vector<std::pair<double, int>>{{0, 2}, {0.5, 2}, {1, 2}}));
    nk_bs_free(&a);
    nk_bs_free(&b);
}

TEST(nk_bs_misc, ExtendStartToAPoint)
{
    NkStart();
    NK_SPLINE* bs = MakeBs(2, 2, 1, {0, 0, 1, 2, 2}, {0, 0, 1, 1, 1, 2, 2, 0, 1, 3, 0, 1});
    const auto before = Samples(bs, 0, 2, 20);
    const double P[2] = {-1, -1};
    EXPECT_EQ(nk_bs_ext_to_pt(bs, P, 0), 1);
    double S[2];
    nk_eval1_0(Start(bs), bs, S);
    EXPECT_NEAR(S[0], -1, 1e-14);
    EXPECT_NEAR(S[1], -1, 1e-14);
    // The start moves below 0 and the old parameters are not shifted, so the comparison on [0, 2]
    // holds.
    EXPECT_LT(Start(bs), 0);
    ExpectSame(Samples(bs, 0, 2, 20), before, 1e-12);
    nk_bs_free(&bs);
}

}  // namespace nk_bs_misc_test
