// Curve editing: splits, pieces, joins, reversal, spans; joining pieces,
// cleaning, kinks and whole-curve conversion.
#include "kernel/nk.h"
#include "tests/kernel/nk_crv_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nk_crv_misc_test {

// Takes a spline or a curve alike, since nk_dim sizes the result from the object itself. The tests
// use it to take a point before an edit in place and compare it with the same parameter
// afterwards.
static std::vector<double> At(void* ob, double t)
{
    std::vector<double> P((size_t)nk_dim(ob));
    nk_eval1_0(t, ob, P.data());
    return P;
}

// The size check comes first and leaves this helper on a mismatch, so that b[c] cannot run past
// the shorter vector. With tol 0 the values must be equal exactly.
static void ExpectNear(const std::vector<double>& a, const std::vector<double>& b, double tol)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t c = 0; c < a.size(); ++c)
        EXPECT_NEAR(a[c], b[c], tol) << c;
}

static NK_SPLINE* Cubic()
{
    // End knots are given degree times, not degree + 1 times, so a spline has knots - degree + 1
    // control points: 8 - 3 + 1 = 6 here, which is 12 numbers in the plane. The inner knots 1 and
    // 2 are simple.
    return MakeBs(2, 3, 0, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 0, 1, 2, 2, 3, 3, 1, 4, 0, 5, 2});
}

TEST(nk_crv_misc, SplitASplineAtAKnotAndInside)
{
    NkStart();
    // 1.0 is an existing knot, while 1.7 falls inside the span from 1 to 2 and needs new knots.
    for (double t : {1.0, 1.7}) {
        NK_SPLINE* bs = Cubic();
        // Has to be read before the split: bs is cut in place and afterwards holds only the part
        // from t on, with the part before t returned as a new spline linked in front of it.
        const BsData whole = Read(bs);
        NK_SPLINE* left = nk_bs_split_at(bs, t);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(left, bs);
        EXPECT_EQ(left->next, bs);
        EXPECT_EQ(bs->prev, left);
        EXPECT_EQ(End(left), t);
        EXPECT_EQ(Start(bs), t);
        EXPECT_EQ(nk_bs_q_clamped2(left), 1);
        EXPECT_EQ(nk_bs_q_clamped2(bs), 1);
        EXPECT_EQ(nk_check(left), 0);
        EXPECT_EQ(nk_check(bs), 0);
        const BsData a = Read(left), b = Read(bs);
        for (int i = 0; i <= 20; ++i) {
            const double s = 3.0 * i / 20;
            // The samples are 0.15 apart and none falls on the split. For t = 1.7, i = 11 gives
            // 1.65 and is read from the left piece, i = 12 gives 1.8 and is read from the right
            // one.
            ExpectNear(DeBoor(s <= t ? a : b, s), DeBoor(whole, s), 1e-14);
        }
        // The pieces are linked to each other but are freed one at a time: freeing left must leave
        // bs usable for the next call.
        nk_bs_free(&left);
        nk_bs_free(&bs);
    }
    NK_SPLINE* bs = Cubic();
    // The result tells the cases apart. A split at the start returns null, as nothing lies before
    // it, and one at the end returns bs itself, as everything does. Both parameters here are half
    // the 1e-10 tolerance away from an end. Null also stands for a missing spline or a NaN
    // parameter, so null alone does not prove that t was at the start.
    EXPECT_EQ(nk_bs_split_at(bs, 0.5e-10), nullptr);
    EXPECT_EQ(nk_bs_split_at(bs, 3 - 0.5e-10), bs);
    EXPECT_EQ(nk_bs_split_at(nullptr, 1), nullptr);
    EXPECT_EQ(nk_bs_split_at(bs, NAN), nullptr);
    nk_bs_free(&bs);
}

// A spline of a tiny domain (the parameter curves of a small model's
// intersections span under 1e-6) splits a twentieth of the way in: the
// kernel's 1e-10 knot tolerance would put that split on the start. Near the
// ends, within a millionth of the domain, it still snaps.
TEST(nk_crv_misc, SplitASplineOfATinyDomainNearItsStart)
{
    NkStart();
    // t is 5e-11, half of the 1e-10 tolerance, so only a tolerance that shrinks with the domain
    // lets this split through.
    const double D = 1e-9, t = D / 20;
    NK_SPLINE* bs = MakeBs(2, 3, 0, {0, 0, 0, D, D, D}, {0, 0, 1, 2, 2, 3, 3, 1});
    // Both points are taken while bs is still whole; after the split it no longer covers the part
    // before t.
    const std::vector<double> mid = At(bs, t), late = At(bs, 0.75 * D);
    NK_SPLINE* left = nk_bs_split_at(bs, t);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(left, bs);
    EXPECT_EQ(End(left), t);
    EXPECT_EQ(Start(bs), t);
    EXPECT_EQ(nk_check(left), 0);
    EXPECT_EQ(nk_check(bs), 0);
    // De Casteljau at s = 1/20 of the control values.
    const double s = 0.05, w[4] = {(1 - s) * (1 - s) * (1 - s), 3 * s * (1 - s) * (1 - s), 3 * s * s * (1 - s), s * s * s};
    // The first control point is the origin, so w[0] drops out. The weights 0.135375, 0.007125 and
    // 0.000125 on (1, 2), (2, 3) and (3, 1) give the point (0.15, 0.29225).
    const std::vector<double> P = {w[1] + 2 * w[2] + 3 * w[3], w[1] * 2 + w[2] * 3 + w[3] * 1};
    ExpectNear(mid, P, 1e-14);
    ExpectNear(At(left, t), P, 1e-14);
    ExpectNear(At(bs, t), P, 1e-14);
    ExpectNear(At(bs, 0.75 * D), late, 1e-14);
    nk_bs_free(&left);
    // bs now starts at t, and this parameter is only 1e-16 further on. A millionth of the
    // remaining domain is 9.5e-16, so the split snaps to the start and returns null.
    EXPECT_EQ(nk_bs_split_at(bs, t + 1e-7 * D), nullptr);
    nk_bs_free(&bs);
}

// A spline carrying a knot more than degree + 1 times (pieces of a fitted
// parameter curve joined end to end can) split there: the pieces share no
// knot cell, so that each frees its own. Shared, the cell was freed twice
// when both pieces went.
TEST(nk_crv_misc, SplitAtAKnotOfExtraMultiplicity)
{
    NkStart();
    // Knot 1 appears three times in a spline of degree 1, one more than degree + 1. The three
    // control points that go with it coincide at (1, 0), so the curve itself has no gap there.
    NK_SPLINE* bs = MakeBs(2, 1, 0, {0, 1, 1, 1, 2}, {0, 0, 1, 0, 1, 0, 1, 0, 2, 1});
    ASSERT_NE(bs, nullptr);
    NK_SPLINE* left = nk_bs_split_at(bs, 1);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(left, bs);
    // Gathers the addresses of the knot cells, not their values: both pieces rightly have knots of
    // value 1, but these must be different cells.
    auto cells = [](NK_SPLINE* b) {
        std::vector<const void*> c;
        NK_NODE* h = b->node0;
        // node0 is where the domain starts, and nodes can precede it in the list. Walking back to
        // the head first brings their cells into the comparison too.
        while (h->prev)
            h = h->prev;
        for (NK_NODE* q = h; q; q = q->next)
            c.push_back(q->t);
        return c;
    };
    for (const void* a : cells(left))
        for (const void* b : cells(bs))
            EXPECT_NE(a, b);
    EXPECT_EQ(End(left), 1);
    EXPECT_EQ(Start(bs), 1);
    ExpectNear(At(left, 0.5), {0.5, 0}, 1e-15);
    ExpectNear(At(bs, 1.5), {1.5, 0.5}, 1e-15);
    nk_bs_free(&left);
    nk_bs_free(&bs);
}

// A periodic spline is split at t and at t + period alike.
TEST(nk_crv_misc, SplitAPeriodicSplineByPeriods)
{
    NkStart();
    NK_SPLINE* a = MakePeriodicCubic();
    NK_SPLINE* b = MakePeriodicCubic();
    // Taken before the splits, as the expected start point of what remains of a.
    const std::vector<double> P = At(a, 1.5);
    NK_SPLINE* la = nk_bs_split_at(a, 1.5);
    NK_SPLINE* lb = nk_bs_split_at(b, 5.5);
    ASSERT_NE(la, nullptr);
    ASSERT_NE(lb, nullptr);
    // Control points are compared for exact equality, with no tolerance: 1.5 and 5.5 must reduce
    // to the very same parameter before any knot is inserted.
    EXPECT_EQ(Read(la).pts, Read(lb).pts);
    EXPECT_EQ(Read(a).pts, Read(b).pts);
    ExpectNear(At(a, Start(a)), P, 1e-14);
    nk_bs_free(&la);
    nk_bs_free(&lb);
    nk_bs_free(&a);
    nk_bs_free(&b);
}

// Three cubics laid end to end on [0, 1], [1, 2] and [2, 3]. Their control points are one unit
// apart in x, so x = 3t along the whole curve. They leave and arrive in direction (1, 1), so the
// junctions at (3, 0) and (6, 0) are smooth although each is a break between splines.
static NK_CURVE* ThreeCubics()
{
    std::vector<NK_SPLINE*> s;
    for (int i = 0; i < 3; ++i) {
        const double x = 3.0 * i;
        s.push_back(MakeBs(2, 3, 0, {0, 0, 0, 1, 1, 1},
                           {x, 0, x + 1, 1, x + 2, -1, x + 3, 0}));
        ShiftKnots(s.back(), i);
    }
    return MakeCurve(s, 0);
}

TEST(nk_crv_misc, SplitACurveAtAJunctionAndInside)
{
    NkStart();
    NK_CURVE* crv = ThreeCubics();
    // A split on a junction only hands whole splines over: one goes to the returned curve, two
    // stay in crv, and the span count of the moved spline remains 1.
    NK_CURVE* before = nk_crv_split_at(crv, 1.0);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->nbs, 1);
    EXPECT_EQ(crv->nbs, 2);
    EXPECT_EQ(before->bs0->n, 1);  // no knot inserted
    EXPECT_EQ(nk_check(before), 0);
    EXPECT_EQ(nk_check(crv), 0);
    // crv covers [1, 3] by now, so this split takes one whole spline and cuts the next at 2.5.
    NK_CURVE* mid = nk_crv_split_at(crv, 2.5);
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->nbs, 2);  // [1, 2] and [2, 2.5]
    EXPECT_EQ(crv->nbs, 1);
    ExpectNear(At(crv, 3), std::vector<double>{9, 0}, 1e-14);
    // Curves follow the same convention as splines: null at the start, which is now 2.5, and the
    // curve itself at the end. Neither call changes crv, so the three frees below cover three
    // separate curves.
    EXPECT_EQ(nk_crv_split_at(crv, 2.5), nullptr);
    EXPECT_EQ(nk_crv_split_at(crv, 3), crv);
    nk_free_crv(&before);
    nk_free_crv(&mid);
    nk_free_crv(&crv);
}

TEST(nk_crv_misc, ClosedCurveSplitsIntoOpenOnes)
{
    NkStart();
    const double C[3] = {0, 0, 0};
    double N[3] = {0, 0, 1};
    int code = 0;
    NK_CURVE* crv = nk_bs_to_crv(nk_bs_cir_cen(C, 1, N, 3, &code));
    // The form field reads 1 for a closed curve, 0 for an open chain and -1 for pieces that are
    // not connected.
    ASSERT_GE(crv->form, 1);
    NK_CURVE* before = nk_crv_split_at(crv, 2.0);
    ASSERT_NE(before, nullptr);
    // One cut leaves two open arcs. A closed form left on either would make code that wraps from
    // the end to the start join points that are apart.
    EXPECT_EQ(before->form, 0);
    EXPECT_EQ(crv->form, 0);
    nk_free_crv(&before);
    nk_free_crv(&crv);
}

TEST(nk_crv_misc, SubCurveAndClampIntoTheDomain)
{
    NkStart();
    NK_CURVE* crv = ThreeCubics();
    // Unlike a split, this builds a separate curve and leaves crv whole, which the comparison
    // below relies on when it evaluates both at the same parameters.
    NK_CURVE* sub = nk_crv_sub(crv, 0.5, 2.25);
    ASSERT_NE(sub, nullptr);
    double dom[2];
    EXPECT_EQ(nk_crv_domain(sub, dom), 0);
    EXPECT_EQ(dom[0], 0.5);
    EXPECT_EQ(dom[1], 2.25);
    for (double t : {0.5, 1.0, 1.3, 2.0, 2.25})
        ExpectNear(At(sub, t), At(crv, t), 1e-14);
    nk_free_crv(&sub);
    // A range given backwards is refused, while one that reaches past the ends, such as [-5, 9],
    // is cut down to the domain [0, 3].
    EXPECT_EQ(nk_crv_sub(crv, 2, 1), nullptr);
    sub = nk_crv_sub(crv, -5, 9);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->nbs, 3);
    nk_free_crv(&sub);
    // The result tells where t lies: -1 at or before the start, 1 at or after the end, 0 inside. A
    // t within the tolerance of the start is moved onto it, so 0.5e-10 becomes 0, but exactly
    // 1e-10 counts as inside and is kept.
    const struct {
        double t, out;
        int r;
    } cases[] = {{-1, 0, -1}, {1e-10, 1e-10, 0}, {0.5e-10, 0, -1}, {2, 2, 0}, {3, 3, 1}, {4, 3, 1}};
    for (const auto& c : cases) {
        double t = c.t;
        EXPECT_EQ(nk_crv_clamp_t(crv, &t), c.r) << c.t;
        EXPECT_EQ(t, c.out) << c.t;
    }
    nk_free_crv(&crv);
}

TEST(nk_crv_misc, ReverseTwiceAndFlip)
{
    NkStart();
    NK_CURVE* crv = ThreeCubics();
    NK_CURVE* cp = nk_crv_copy(crv, nullptr);
    // Reversal negates the parameter, so the domain [0, 3] becomes [-3, 0] and the point at t is
    // found at -t. No sum with the domain's length is involved, which is why reversing twice
    // restores the curve exactly.
    nk_crv_rev(cp);
    double dom[2];
    nk_crv_domain(cp, dom);
    EXPECT_EQ(dom[0], -3);
    EXPECT_EQ(dom[1], 0);
    ExpectNear(At(cp, -3), At(crv, 3), 1e-14);
    ExpectNear(At(cp, -1.2), At(crv, 1.2), 1e-14);
    nk_crv_rev(cp);
    EXPECT_EQ(nk_compare(cp, crv), 0);
    // Flipping also turns the direction round but keeps the domain starting at 0, so the point at
    // t comes from 3 - t: 0.4 reads the old 2.6.
    nk_crv_flip(cp);
    nk_crv_domain(cp, dom);
    EXPECT_EQ(dom[0], 0);
    ExpectNear(At(cp, 0.4), At(crv, 2.6), 1e-14);
    EXPECT_EQ(nk_check(cp), 0);
    nk_free_crv(&cp);
    nk_free_crv(&crv);
}

// Joins try a's end to b's start first, then the other pairings.
TEST(nk_crv_misc, JoinCurves)
{
    NkStart();
    const double P[2] = {0, 0}, Q[2] = {1, 0}, R[2] = {1, 1};
    NK_CURVE* a = nk_crv_line(P, Q, 2);
    NK_CURVE* b = nk_crv_line(R, Q, 2);  // meets a's end with its end
    // A successful join takes both curves over and sets the caller's pointers to null. Here b has
    // to be turned round, so that the result runs from P through Q to R.
    NK_CURVE* j = nk_crv_join(&a, &b);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(j->nbs, 2);
    EXPECT_EQ(j->form, 0);
    ExpectNear(At(j, 2), std::vector<double>{1, 1}, 1e-15);
    // Runs from R back to P and so closes the triangle, which the join must notice and record as
    // form 1.
    NK_CURVE* c = nk_crv_line(R, P, 2);
    NK_CURVE* k = nk_crv_join(&j, &c);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->form, 1);
    EXPECT_EQ(k->nbs, 3);
    const double Q3[3] = {1, 0, 0}, R3[3] = {1, 1, 0};
    NK_CURVE* far = nk_crv_line(Q3, R3, 3);
    // A second pointer to the same curve, because a join may null the one it is given. A refused
    // join must leave both curves with the caller, who still frees them.
    NK_CURVE* keep = k;
    EXPECT_EQ(nk_crv_join(&keep, &far), nullptr);  // other dimension
    EXPECT_EQ(keep, k);
    nk_free_crv(&far);
    nk_free_crv(&k);

    // Appending onto a curve of disconnected pieces keeps the parameters.
    NK_CURVE* loose = nk_crv_line(P, Q, 2);
    // Set by hand, although this is a single line, so that the append treats the curve as loose
    // pieces and does not move the new piece's domain [7, 9] to follow on from 1.
    loose->form = -1;
    NK_CURVE* more = nk_crv_line_t(7, 9, Q, R, 2);
    nk_crv_append(loose, more);
    EXPECT_EQ(loose->nbs, 2);
    EXPECT_EQ(Start(loose->bs0->next), 7);
    // The splines are moved, not copied. What stays behind is an empty curve that the caller still
    // has to free.
    EXPECT_EQ(more->nbs, 0);
    EXPECT_EQ(more->bs0, nullptr);
    nk_free_crv(&more);
    // A plane curve lifted into space at z = 0, box included.
    nk_crv_add_dim(loose, 0);
    EXPECT_EQ(loose->dim, 3);
    EXPECT_EQ(loose->bs0->dim, 3);
    EXPECT_EQ(loose->box->min[2], 0);
    EXPECT_EQ(loose->box->max[2], 0);
    // The y range reaches 1 only through the appended line from Q to R, so the box must cover that
    // piece as well as the first.
    EXPECT_EQ(loose->box->max[1], 1);
    nk_free_crv(&loose);
}

TEST(nk_crv_misc, CleanJoinsPiecesAndKeepsJunctions)
{
    NkStart();
    NK_CURVE* crv = ThreeCubics();
    // Cleaning works in place, so a copy is needed to compare the shape with.
    NK_CURVE* orig = nk_crv_copy(crv, nullptr);
    nk_crv_clean(0, crv);
    ASSERT_EQ(crv->nbs, 1);
    EXPECT_EQ(crv->form, 0);
    // Each pair is a knot value and its multiplicity. The junctions keep multiplicity 3, the full
    // degree, even though the tangents agree there: joining does not remove knots.
    EXPECT_EQ(KnotRuns(crv->bs0),
              (std::vector<std::pair<double, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    for (int i = 0; i <= 30; ++i)
        ExpectNear(At(crv, i * 0.1), At(orig, i * 0.1), 1e-14);
    EXPECT_EQ(nk_check(crv), 0);
    nk_free_crv(&crv);
    nk_free_crv(&orig);

    // A quadratic after a cubic stays apart; pieces that do not meet: -1.
    NK_SPLINE* a = MakeBs(2, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 2, 1, 3, 0});
    NK_SPLINE* b = MakeBs(2, 2, 0, {1, 1, 2, 2}, {3, 0, 4, 1, 5, 0});
    crv = MakeCurve({a, b}, 0);
    nk_crv_clean(0, crv);
    // The two pieces meet at (3, 0), so the curve counts as an open chain, but it still holds two
    // splines because their degrees differ.
    EXPECT_EQ(crv->nbs, 2);
    EXPECT_EQ(crv->form, 0);
    nk_free_crv(&crv);
    a = MakeBs(2, 1, 0, {0, 1}, {0, 0, 1, 0});
    b = MakeBs(2, 1, 0, {1, 2}, {2, 0, 3, 0});
    // The first line ends at (1, 0) and the second starts at (2, 0). Their parameters follow on at
    // 1, but the points do not, and it is the points that decide.
    crv = MakeCurve({a, b}, -1);
    nk_crv_clean(0, crv);
    EXPECT_EQ(crv->form, -1);
    nk_free_crv(&crv);
}

TEST(nk_crv_misc, CleanAClosedLoop)
{
    NkStart();
    const double pts[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}};
    std::vector<NK_SPLINE*> s;
    for (int i = 0; i < 3; ++i) {
        s.push_back(nk_bs_line(pts[i], pts[i + 1], 2));
        // The first two sides have length 1, so the three lines start at 0, 1 and 2 and their
        // domains follow on without gaps.
        ShiftKnots(s.back(), i == 0 ? 0 : i == 1 ? 1 : 2);
    }
    NK_CURVE* crv = MakeCurve(s, 1);
    nk_crv_clean(0, crv);
    EXPECT_EQ(crv->nbs, 1);
    // Once a single spline makes up the loop, the spline has to be marked closed as well as the
    // curve.
    EXPECT_EQ(crv->bs0->form, 1);
    EXPECT_EQ(crv->form, 1);
    nk_free_crv(&crv);
}

TEST(nk_crv_misc, KinksOfAPolylineAndOfASmoothCurve)
{
    NkStart();
    // Both inner control points are right-angled corners, so the curve is cut at knots 1 and 2.
    // The result counts the cuts, one fewer than the pieces.
    NK_SPLINE* p = MakeBs(2, 1, 0, {0, 1, 2, 3}, {0, 0, 1, 0, 1, 1, 2, 1});
    NK_CURVE* crv = nk_bs_to_crv(p);
    EXPECT_EQ(nk_crv_split_kinks(crv), 2);
    EXPECT_EQ(crv->nbs, 3);
    EXPECT_EQ(nk_check(crv), 0);
    ExpectNear(At(crv, 1.5), std::vector<double>{1, 0.5}, 1e-15);
    nk_free_crv(&crv);
    // Simple knots in a cubic leave the second derivative continuous, so there is nothing to cut
    // and the result is 0.
    crv = nk_bs_to_crv(Cubic());
    EXPECT_EQ(nk_crv_split_kinks(crv), 0);
    nk_free_crv(&crv);
    EXPECT_EQ(nk_crv_split_kinks(nullptr), 0);
}

// A line followed tangentially by a cubic merges into one cubic.
TEST(nk_crv_misc, MergeALineAndATangentCubic)
{
    NkStart();
    NK_SPLINE* a = MakeBs(2, 1, 0, {0, 1}, {0, 0, 1, 0});
    // The cubic leaves (1, 0) along x at speed 3, while the line arrives at speed 1. Only the
    // directions agree, which is enough for the merge once the line has been raised to degree 3.
    NK_SPLINE* b = MakeBs(2, 3, 0, {1, 1, 1, 2, 2, 2}, {1, 0, 2, 0, 3, 1, 3, 2});
    NK_CURVE* crv = MakeCurve({a, b}, 0);
    NK_CURVE* orig = nk_crv_copy(crv, nullptr);
    nk_crv_merge_bs(crv);
    ASSERT_EQ(crv->nbs, 1);
    EXPECT_EQ(crv->bs0->m, 3);
    for (int i = 0; i <= 20; ++i)
        ExpectNear(At(crv, i * 0.1), At(orig, i * 0.1), 1e-14);
    nk_free_crv(&crv);
    nk_free_crv(&orig);
}

// A polynomial cubic and a rational quadratic become one rational cubic.
TEST(nk_crv_misc, WholeCurveToOneSpline)
{
    NkStart();
    NK_SPLINE* a = MakeBs(2, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 2, 1, 3, 0});
    // Each control point is x, y and weight, with x and y not multiplied by the weight: the middle
    // one is the point (4, -1) with weight 2.
    NK_SPLINE* b = MakeBs(2, 2, 1, {1, 1, 2, 2}, {3, 0, 1, 4, -1, 2, 5, 0, 1});
    NK_CURVE* crv = MakeCurve({a, b}, 0);
    NK_SPLINE* bs = nk_crv_to_bs(crv);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->m, 3);
    EXPECT_NE(bs->rat, 0);
    // The conversion works on copies: the curve keeps its two pieces, and the new spline is freed
    // separately.
    EXPECT_EQ(crv->nbs, 2);
    for (int i = 0; i <= 20; ++i)
        ExpectNear(At(bs, i * 0.1), At(crv, i * 0.1), 1e-13);
    nk_bs_free(&bs);
    nk_free_crv(&crv);
    // Pieces that do not meet have no single spline.
    a = MakeBs(2, 1, 0, {0, 1}, {0, 0, 1, 0});
    b = MakeBs(2, 1, 0, {1, 2}, {2, 0, 3, 0});
    crv = MakeCurve({a, b}, -1);
    EXPECT_EQ(nk_crv_to_bs(crv), nullptr);
    nk_free_crv(&crv);
}

// Pieces 1, 3, 2 of one chain come back as one curve in chain order.
TEST(nk_crv_misc, SortDisconnectedPieces)
{
    NkStart();
    const double pts[4][2] = {{0, 0}, {1, 0}, {1, 1}, {2, 1}};
    NK_SPLINE* s1 = nk_bs_line(pts[0], pts[1], 2);
    NK_SPLINE* s2 = nk_bs_line(pts[1], pts[2], 2);
    NK_SPLINE* s3 = nk_bs_line(pts[2], pts[3], 2);
    const double far0[2] = {10, 10}, far1[2] = {11, 10};
    NK_SPLINE* s4 = nk_bs_line(far0, far1, 2);
    // Besides the shuffled chain there is s4, which touches none of the others and has to end up
    // as a curve of its own.
    NK_CURVE* crv = MakeCurve({s1, s3, s4, s2}, -1);
    NK_CRVS_LIST* list = nullptr;
    ASSERT_NE(nk_crv_split_conn(0, crv, 0, &list), nullptr);
    EXPECT_EQ(list->n, 2);
    NK_CURVE* c0 = (NK_CURVE*)list->crvs0->crv;
    EXPECT_EQ(c0->nbs, 3);
    EXPECT_EQ(c0->form, 0);
    ExpectNear(At(c0, 0), std::vector<double>{0, 0}, 0);
    // The chain is laid out from parameter 0 with three lines of length 1, so it ends at 3.
    ExpectNear(At(c0, 3), std::vector<double>{2, 1}, 1e-15);
    EXPECT_EQ(crv->nbs, 0);
    EXPECT_EQ(crv->bs0, nullptr);
    // All pieces into one curve again, parameters untouched.
    NK_CURVE* all = nk_crvs_to_crv(list);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->nbs, 4);
    EXPECT_EQ(all->form, -1);
    // The curves have left the list, so only the empty list itself remains to be freed.
    EXPECT_EQ(list->n, 0);
    nk_free_crv(&all);
    nk_free((void**)&list);
    nk_free_crv(&crv);
}

// Stepping spans wraps on a closed curve and stops at the end of an open one.
TEST(nk_crv_misc, SpanStepping)
{
    NkStart();
    NK_SPLINE* bs = MakeBs(2, 1, 0, {0, 1, 2, 3}, {0, 0, 1, 0, 1, 1, 0, 0});
    NK_CURVE* crv = nk_bs_to_crv(bs);
    ASSERT_EQ(crv->form, 1);
    // The node field is the spline's current span. This sets it to the last one, from knot 2 to
    // knot 3.
    bs->node = bs->noden->prev;
    NK_SPLINE* out = nullptr;
    NK_NODE* node = nullptr;
    EXPECT_EQ(nk_crv_next_span(crv, &out, &node), 1);
    EXPECT_EQ(out, bs);
    EXPECT_EQ(node, bs->node0);
    // Expecting knot 1 shows that the call before only reported its neighbour and did not move the
    // current span. Had it moved on to knot 0, stepping back would have wrapped to knot 2.
    EXPECT_EQ(nk_crv_prev_span(crv, &out, &node), 1);
    EXPECT_EQ(*node->t, 1);
    // The end points still coincide; the form alone decides whether stepping wraps.
    crv->form = 0;
    EXPECT_EQ(nk_crv_next_span(crv, &out, &node), 0);
    bs->node = bs->node0;
    // In contrast to the two calls above, this one moves the spline's own current span.
    EXPECT_EQ(nk_crv_step_span(crv), 1);
    EXPECT_EQ(*bs->node->t, 1);
    nk_free_crv(&crv);
}

// Joining a rational spline that ends with weight 2 to one that starts with
// weight 1 scales the second's weights by 2; the curve is unchanged.
TEST(nk_crv_misc, JoinScalesWeights)
{
    NkStart();
    NK_SPLINE* a = MakeBs(2, 2, 1, {0, 0, 1, 1}, {0, 0, 1, 1, 1, 1, 2, 0, 2});
    NK_SPLINE* b = MakeBs(2, 2, 1, {1, 1, 2, 2}, {2, 0, 1, 3, 1, 3, 4, 0, 1});
    const BsData da = Read(a), db = Read(b);
    // A successful join nulls the pointer it is given and absorbs the spline, so only a is freed
    // at the end.
    NK_SPLINE* bb = b;
    EXPECT_EQ(nk_bs_try_join(a, &bb), 0);
    EXPECT_EQ(bb, nullptr);
    const BsData j = Read(a);
    // Weights 1, 3, 1 become 2, 6, 2 while the coordinates stay as they were. The second spline's
    // first point then equals the first one's last and is stored once, leaving 3 + 3 - 1 = 5
    // points.
    EXPECT_EQ(j.pts, (std::vector<double>{0, 0, 1, 1, 1, 1, 2, 0, 2, 3, 1, 6, 4, 0, 2}));
    EXPECT_EQ(KnotRuns(a), (std::vector<std::pair<double, int>>{{0, 2}, {1, 2}, {2, 2}}));
    for (int i = 0; i <= 10; ++i) {
        ExpectNear(DeBoor(j, i * 0.1), DeBoor(da, i * 0.1), 1e-15);
        ExpectNear(DeBoor(j, 1 + i * 0.1), DeBoor(db, 1 + i * 0.1), 1e-15);
    }
    nk_bs_free(&a);
}

// A trimmed edge is inverted on its 3-D edge; a reversed one answers in its
// own parameter, the negated edge parameter.
TEST(nk_crv_misc, InversionOnATrimmedEdge)
{
    NkStart();
    // X lies off the edge and its foot is (1, 0, 0). The line's parameter is its length from P, so
    // the answer is 1.
    const double P[3] = {0, 0, 0}, Q[3] = {4, 0, 0}, X[3] = {1, 2, 0};
    NK_CURVE* edge = nk_crv_line(P, Q, 3);
    // Zeroing the record leaves revedge at 0, so the first query runs in the edge's own direction.
    NK_TEDGE te = {};
    te.rec = NK_TEDGE_ID;
    te.edge = edge;
    double t = 0;
    EXPECT_EQ(nk_crv_pt_param(&te, X, 0, &t), 0);
    EXPECT_NEAR(t, 1, 1e-15);
    te.revedge = 1;
    EXPECT_EQ(nk_crv_pt_param(&te, X, 0, &t), 0);
    EXPECT_NEAR(t, -1, 1e-15);
    te.edge = nullptr;
    EXPECT_EQ(nk_crv_pt_param(&te, X, 0, &t), -1);
    nk_free_crv(&edge);
}

TEST(nk_crv_misc, FlipDomainAndCleanedPieces)
{
    NkStart();
    NK_CURVE* crv = ThreeCubics();
    const std::vector<double> P = At(crv, 1.25);
    nk_crv_flip_domain(crv);
    double dom[2];
    nk_crv_domain(crv, dom);
    EXPECT_EQ(dom[0], -3);
    EXPECT_EQ(dom[1], 0);
    // A pure shift by the length of the domain: the point at 1.25 moves to -1.75. nk_crv_rev gives
    // the same domain but runs the other way.
    ExpectNear(At(crv, 1.25 - 3), P, 1e-15);  // same direction, shifted
    nk_free_crv(&crv);

    // Disconnected pieces cleaned into one spline each, from t0 = 5.
    const double a[2] = {0, 0}, b[2] = {1, 0}, c[2] = {2, 0}, d[2] = {7, 7}, e[2] = {8, 7};
    // The line that starts the chain is given last, so the sort has to put it in front of the
    // first piece and not just append to it.
    NK_CURVE* loose = MakeCurve({nk_bs_line(b, c, 2), nk_bs_line(d, e, 2), nk_bs_line(a, b, 2)}, -1);
    NK_CRVS_LIST* list = nullptr;
    nk_crv_split_conn(5, loose, 1, &list);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->n, 2);
    NK_CURVE* first = (NK_CURVE*)list->crvs0->crv;
    EXPECT_EQ(first->nbs, 1);
    nk_crv_domain(first, dom);
    EXPECT_EQ(dom[0], 5);
    // Two lines of length 1 laid out from 5 end at 7, now as one spline because the third argument
    // is 1.
    EXPECT_EQ(dom[1], 7);
    ExpectNear(At(first, 5), std::vector<double>{0, 0}, 0);
    nk_free((void**)&list);
    nk_free_crv(&loose);
}

// Four quarter arcs of a circle merge into one closed rational spline.
TEST(nk_crv_misc, MergeQuarterArcsIntoACircle)
{
    NkStart();
    const double C[2] = {0, 0}, X[2] = {1, 0};
    std::vector<NK_SPLINE*> q;
    for (int i = 0; i < 4; ++i) {
        q.push_back(nk_bs_arc_cen2(C, 1, X, i * M_PI / 2, (i + 1) * M_PI / 2));
        // Each arc starts where the one before it ends, read back from that arc, so the test
        // assumes nothing about how long an arc's domain is.
        nk_bs_shift_t(i == 0 ? 0 : End(q[(size_t)i - 1]), q.back());
    }
    NK_CURVE* crv = MakeCurve(q, 1);
    nk_crv_merge_bs(crv);
    ASSERT_EQ(crv->nbs, 1);
    EXPECT_EQ(crv->bs0->form, 1);
    EXPECT_EQ(crv->bs0->m, 2);
    const BsData d = Read(crv->bs0);
    for (int i = 0; i <= 40; ++i) {
        const std::vector<double> P = DeBoor(d, Start(crv->bs0) + (End(crv->bs0) - Start(crv->bs0)) * i / 40);
        // The radius holds to rounding error only if the weights survive the merge; a polynomial
        // spline could not follow the circle exactly.
        EXPECT_NEAR(std::hypot(P[0], P[1]), 1, 1e-15);
    }
    nk_free_crv(&crv);
}

}  // namespace nk_crv_misc_test
