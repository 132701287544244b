// Toolkit records, curves through points, Bezier lists and the nearer end
// of a curve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "kernel/nk_eval_fixture.h"
#include "platform/automation.h"
#include "src/hr/hr.h"
#include "src/nk/nkbez.h"

namespace nk_bezlist_test {

namespace {

std::vector<double> Vec(const double* p, size_t n)
{
    return std::vector<double>(p, p + n);
}

}  // namespace

TEST(nk_bezlist, UniformClampedKnots)
{
    const struct { int order, count, written; std::vector<double> knots; } cases[] = {
        {4, 6, 8, {0, 0, 0, 1, 2, 3, 3, 3}},
        {2, 3, 3, {0, 1, 2}},
        {4, 4, 6, {0, 0, 0, 1, 1, 1}},
        {3, 2, 3, {}}};
    for (const auto& c : cases) {
        double k[16] = {};
        EXPECT_EQ(MakeUniformClampedKnots(k, c.order, c.count), c.written);
        if (!c.knots.empty()) {
            EXPECT_EQ(Vec(k, c.knots.size()), c.knots) << c.order << " " << c.count;
        } else {
            EXPECT_EQ(k[0], 0.0);
        }
    }
}

// The 5001st span grows the array from 5000 to 10000 records; trimming
// keeps exactly what is used, or frees an empty list.
TEST(nk_bezlist, ListGrowthAndTrim)
{
    Bezlist list = {};
    for (int i = 0; i < 5001; ++i) {
        HR_Bezier b = {};
        ASSERT_EQ(AllocBezier(&b, 3, 1, 2), 1);
        for (int k = 0; k < 8; ++k)
            b.cv[k] = i;
        ASSERT_EQ(AddBezlistBezier(&list, &b), 1);
        if (i == 4999) {
            EXPECT_EQ(list.max, 5000);
        }
    }
    EXPECT_EQ(list.num, 5001);
    EXPECT_EQ(list.max, 10000);
    EXPECT_EQ(list.bez[5000].cv[0], 5000);
    EXPECT_EQ(TrimBezlist(&list), 1);
    EXPECT_EQ(list.max, 5001);
    FreeBezlist(&list);
    EXPECT_EQ(list.bez, nullptr);
    EXPECT_EQ(list.num, 0);

    for (int i = 0; i < 3; ++i) {
        HR_Bezier b = {};
        AllocBezier(&b, 3, 1, 4);
        AddBezlistBezier(&list, &b);
    }
    EXPECT_EQ(list.max, 5000);
    EXPECT_EQ(TrimBezlist(&list), 1);
    EXPECT_EQ(list.max, 3);
    FreeBezlist(&list);
    Bezlist none = {};
    HR_Bezier b = {};
    AllocBezier(&b, 3, 1, 2);
    AddBezlistBezier(&none, &b);
    std::free(none.bez[0].cv);
    none.num = 0;
    EXPECT_EQ(TrimBezlist(&none), 1);
    EXPECT_EQ(none.bez, nullptr);
    EXPECT_EQ(none.max, 0);
}

// A two-span planar cubic becomes two homogeneous 3-D spans that follow
// the curve; a kernel spline gives the same spans.
TEST(nk_bezlist, CurveSpans)
{
    NkStart();
    std::vector<double> knot = {0, 0, 0, 1, 2, 2, 2}, cv = {0, 0, 1, 2, 3, 2, 4, 0, 5, -1};
    HR_Nurb c = {2, 0, 4, 5, cv.data(), knot.data()};
    Bezlist list = {};
    ASSERT_EQ(AddNurbToBezlist(&list, &c), 1);
    ASSERT_EQ(list.num, 2);
    for (int s = 0; s < 2; ++s) {
        const HR_Bezier& b = list.bez[s];
        EXPECT_EQ(b.dim, 3);
        EXPECT_EQ(b.is_rat, 1);
        EXPECT_EQ(b.order, 4);
        double P[3], Q[2];
        ASSERT_EQ(EvaluateBezier(&b, 0.5, P), 1);
        ASSERT_EQ(EvaluateNurb(&c, s + 0.5, Q), 1);
        EXPECT_NEAR(P[0], Q[0], 1e-14);
        EXPECT_NEAR(P[1], Q[1], 1e-14);
        EXPECT_EQ(P[2], 0);
    }
    NK_SPLINE* bs = NurbToNkSpline(&c);
    ASSERT_TRUE(bs != nullptr);
    ASSERT_EQ(AddNkCurveToBezlist(&list, nk_bs_as_crv(bs)), 1);
    ASSERT_EQ(list.num, 4);
    EXPECT_EQ(Vec(list.bez[3].cv, 16), Vec(list.bez[1].cv, 16));
    FreeBezlist(&list);
    EXPECT_EQ(AddNurbToBezlist(nullptr, &c), 0);
    EXPECT_EQ(GetNurbDomainStart(&c), 0);
    EXPECT_EQ(GetNurbDomainEnd(&c), 2);

    // The nearer end: the start wins a tie.
    NK_CURVE* crv = nk_bs_as_crv(bs);
    const double near_end[2] = {5, -0.5}, middle[2] = {2.5, 4};
    double t = -1, E[2];
    ASSERT_EQ(GI_NearestCurveEnd(crv, near_end, &t, E), 0);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(Vec(E, 2), (std::vector<double>{5, -1}));
    EXPECT_EQ(IsNearCurveEnd(crv, near_end), 1);
    EXPECT_EQ(IsNearCurveEnd(crv, middle), 0);
    const double tie[2] = {2.5, -0.5};
    ASSERT_EQ(GI_NearestCurveEnd(crv, tie, &t, nullptr), 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(GI_NearestCurveEnd(nullptr, tie, &t, nullptr), -1);
    nk_bs_free(&bs);
}

// Curves through points: the cubic's knots, the smooth closing point.
TEST(nk_bezlist, CurvesThroughPoints)
{
    double cv[30], knot[12];
    HR_Nurb c = {0, 0, 0, 0, cv, knot};
    const double five[15] = {0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 1, 0, 4, 0, 0};
    ASSERT_EQ(PointsToNurb(five, 5, &c), 1);
    EXPECT_EQ(c.order, 4);
    EXPECT_EQ(Vec(knot, 7), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
    ASSERT_EQ(PointsToNurb(five, 3, &c), 1);
    EXPECT_EQ(c.order, 3);
    EXPECT_EQ(Vec(knot, 4), (std::vector<double>{0, 0, 1, 1}));
    ASSERT_EQ(PointsToNurb(five, 2, &c), 1);
    EXPECT_EQ(c.order, 2);
    EXPECT_EQ(PointsToNurb(five, 1, &c), 0);

    // A square closed at a corner stays as it is.
    const double square[15] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0};
    ASSERT_EQ(PointsToClosedNurb(square, 5, 1, &c), 1);
    EXPECT_EQ(c.cv_count, 5);
    EXPECT_EQ(Vec(cv, 15), Vec(square, 15));
    // Leaving along +x and arriving from -x: a point before the last one
    // makes the join smooth.
    const double loop[15] = {0, 0, 0, 1, 0, 0, 1, 1, 0, -1, 0.05, 0, 0, 0, 0};
    ASSERT_EQ(PointsToClosedNurb(loop, 5, 1, &c), 1);
    EXPECT_EQ(c.cv_count, 6);
    EXPECT_NEAR(cv[12], -0.5 * std::hypot(1.0, 0.05), 1e-15);
    EXPECT_EQ(cv[13], 0);
    EXPECT_EQ(Vec(cv + 15, 3), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Vec(knot, 8), (std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}));
    ASSERT_EQ(PointsToClosedNurb(loop, 5, 0, &c), 1);
    EXPECT_EQ(c.cv_count, 5);

    HR_Nurb fit = {};
    ASSERT_EQ(InterpolateNurb(five, 5, 0, &fit), 1);
    double P[3];
    ASSERT_EQ(EvaluateNurb(&fit, GetNurbDomainEnd(&fit), P), 1);
    EXPECT_NEAR(P[0], 4, 1e-12);
    FreeNurb(&fit);
    EXPECT_EQ(fit.cv, nullptr);
    EXPECT_EQ(InterpolateNurb(five, 1, 0, &fit), 0);
}

// Records: a Bezier as a curve and a kernel spline; a frame mapping keeps
// the weights.
TEST(nk_bezlist, RecordsAndFrames)
{
    NkStart();
    HR_Bezier b = {};
    ASSERT_EQ(AllocBezier(&b, 3, 1, 3), 1);
    const double pts[12] = {1, 0, 0, 1, 2, 2, 0, 2, 0, 3, 0, 1};
    std::copy(pts, pts + 12, b.cv);
    HR_Nurb c = {};
    ASSERT_EQ(BezierToNurb(&b, &c), 1);
    EXPECT_EQ(c.cv_count, 3);
    EXPECT_EQ(Vec(c.knot, 4), (std::vector<double>{0, 0, 1, 1}));
    FreeNurb(&c);
    NK_SPLINE* bs = BezierToNkSpline(&b);
    ASSERT_TRUE(bs != nullptr);
    EXPECT_EQ(bs->rat, 1);
    EXPECT_EQ(bs->node0->next->Pw[0], 1);
    nk_bs_free(&bs);

    AxisFrame f = {{10, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    MapBezierToScaledFrame(&b, &f, 2);
    // (1, 1, 0) at weight 2 -> 10 + 2 Y - 2 X = (8, 2, 0), weight kept.
    EXPECT_EQ(Vec(b.cv + 4, 4), (std::vector<double>{16, 4, 0, 2}));
    EXPECT_EQ(Vec(b.cv, 4), (std::vector<double>{10, 2, 0, 1}));
    std::free(b.cv);

    HR_NurbSrf s = {3, 1, {3, 2}, {4, 2}, {nullptr, nullptr}, nullptr};
    ASSERT_EQ(AllocNurbSrf(&s), 1);
    FreeNurbSrf(&s);
    EXPECT_EQ(s.cv, nullptr);
    HR_Nurb bad = {3, 0, 4, 3, nullptr, nullptr};
    EXPECT_EQ(AllocNurb(&bad), 0);
}

// A List of the wrong element size is refused with a message box.
TEST(nk_bezlist, NurbListNeedsNurbElements)
{
    ZkAutoReset();
    List l = {};
    InitList(&l, 8, 10);
    ZkAutoAnswer("messagebox", "");
    EXPECT_EQ(GetNurbListFromNKFace(&l, nullptr), 0);
    ASSERT_EQ(ZkAutoMessageBoxCount(), 1);
    EXPECT_EQ(std::string(ZkAutoMessageBoxText(0)), "Call InitList before GetNurbListFromNKFace() !");
}

}  // namespace nk_bezlist_test
