// Polycurves: array handling, the size of the NURB form, and conversion of
// lines and arcs into one curve parametrised by arc length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "hr/hr_capture.h"
#include "hr/hr_owned.h"

namespace POLYCRV_test {

namespace {

// Turns small polycurves, given as literal point and type lists, into NURB curves and checks
// vertices, knots and points evaluated at known arc lengths. A Chain owns the source arrays and is
// passed by pointer to HR_PolycrvToNurb, which fills an OwnedNurb for the domain and evaluation
// calls to read. The last test covers the size query and refused input, reading error texts
// through HrCapture.
struct Chain {
    HR_Polycrv p = {};
    Chain(const std::vector<double>& points, const std::vector<uint8_t>& types)
    {
        // The capacities go in before HR_CreatePolycrv, which has nothing else to size the arrays
        // by. Points are x, y pairs, so six doubles count as 3 points.
        p.type_capacity = int(types.size());
        p.point_capacity = int(points.size() / 2);
        EXPECT_EQ(HR_CreatePolycrv(&p), 0);
        for (size_t i = 0; i < types.size(); i++)
            p.segment_type[i] = types[i];
        for (size_t i = 0; i < points.size(); i++)
            p.points[i] = points[i];
        p.segment_count = int(types.size());
        p.point_count = int(points.size() / 2);
    }
    ~Chain() { HR_FreePolycrv(&p); }
};


TEST(POLYCRV, StraightSegmentsMakeAPolyline)
{
    Chain ch({0, 0, 3, 0, 3, 4}, {0, 0});
    OwnedNurb c;
    ASSERT_EQ(HR_PolycrvToNurb(&ch.p, 1, &c.c), 0);
    EXPECT_EQ(c.c.order, 2);
    EXPECT_EQ(c.c.is_rat, 0);
    EXPECT_EQ(c.c.dim, 3);
    ASSERT_EQ(c.c.cv_count, 3);
    // Sides of length 3 and 4 put the knots at 0, 3 and 3 + 4 = 7. The vertices carry a third
    // coordinate, which is 0.
    const double knots[] = {0, 3, 7};
    const double cvs[] = {0, 0, 0, 3, 0, 0, 3, 4, 0};
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(c.c.knot[i], knots[i]);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(c.c.cv[i], cvs[i]);
}

TEST(POLYCRV, ArcsBetweenLinesFollowTheChainByLength)
{
    // (0,0) to (2,0), a counter-clockwise quarter about (2,1) to (3,1),
    // then up to (3,3).
    const double r = std::sqrt(0.5);
    // A line takes one further point and an arc three: centre, a point on the arc, and end. With
    // the shared start that is 1 + 1 + 3 + 1 = 6 points.
    Chain ch({0, 0, 2, 0, 2, 1, 2 + r, 1 - r, 3, 1, 3, 3}, {0, 1, 0});
    OwnedNurb c;
    ASSERT_EQ(HR_PolycrvToNurb(&ch.p, 0, &c.c), 0);
    EXPECT_EQ(c.c.order, 3);
    EXPECT_EQ(c.c.is_rat, 1);
    double t0, t1;
    HR_GetNurbDomain(&c.c, &t0, &t1);
    EXPECT_EQ(t0, 0.0);
    EXPECT_NEAR(t1, 2 + M_PI / 2 + 2, 1e-12);
    // The first line's middle vertex is its midpoint with weight 1.
    EXPECT_EQ(c.c.cv[3], 1.0);
    EXPECT_EQ(c.c.cv[4], 0.0);
    EXPECT_EQ(c.c.cv[5], 1.0);
    // Points by arc length: the arc's middle, and along the last line.
    double P[2];
    // The arc starts at length 2 and has radius 1, so half of its quarter turn adds pi/4.
    HR_EvNurbPoint(&c.c, 0, 2 + M_PI / 4, P);
    EXPECT_NEAR(P[0], 2 + r, 1e-12);
    EXPECT_NEAR(P[1], 1 - r, 1e-12);
    HR_EvNurbPoint(&c.c, 0, 2 + M_PI / 2 + 1, P);
    EXPECT_NEAR(P[0], 3, 1e-12);
    EXPECT_NEAR(P[1], 2, 1e-12);
    // A half circle over the top from (0,0) to (2,0) runs clockwise.
    Chain cw({0, 0, 1, 0, 1, 1, 2, 0}, {1});
    OwnedNurb d;
    ASSERT_EQ(HR_PolycrvToNurb(&cw.p, 0, &d.c), 0);
    HR_GetNurbDomain(&d.c, &t0, &t1);
    // Halfway along lies the given arc point (1, 1). A counter-clockwise half circle between the
    // same ends would pass y = -1 here.
    HR_EvNurbPoint(&d.c, 0, 0.5 * (t0 + t1), P);
    EXPECT_NEAR(P[1], 1.0, 1e-12);
    EXPECT_NEAR(t1 - t0, M_PI, 1e-12);
}

TEST(POLYCRV, FullCircles)
{
    // A circle needs just its start (1, 0) and centre (0, 0). After a quarter turn type 2 is at y
    // = 1 and type 3 at y = -1, so the types differ in direction.
    for (uint8_t type : {2, 3}) {
        Chain ch({1, 0, 0, 0}, {type});
        OwnedNurb c;
        ASSERT_EQ(HR_PolycrvToNurb(&ch.p, 0, &c.c), 0);
        EXPECT_EQ(c.c.cv_count, 9);
        double P[2], t0, t1;
        HR_GetNurbDomain(&c.c, &t0, &t1);
        EXPECT_NEAR(t1, 2 * M_PI, 1e-12);
        HR_EvNurbEndPoint(&c.c, P);
        EXPECT_NEAR(P[0], 1, 1e-12);
        EXPECT_NEAR(P[1], 0, 1e-12);
        HR_EvNurbPoint(&c.c, 0, M_PI / 2, P);
        EXPECT_NEAR(P[1], type == 2 ? 1.0 : -1.0, 1e-12);
    }
}

TEST(POLYCRV, SizesAndBadChains)
{
    HrCapture cap;
    HR_Nurb n = {};
    Chain mixed({0, 0, 1, 0}, {0, 1, 4, 130});
    ASSERT_EQ(HR_GetPolycrvPointCount(&mixed.p, &n), 0);
    EXPECT_EQ(n.dim, 2);
    EXPECT_EQ(n.is_rat, 1);
    EXPECT_EQ(n.order, 4);
    // One start vertex, then 3, 12, 3 and 3 for the four segments in order, 22 in total. The query
    // succeeds although the chain holds just two points.
    EXPECT_EQ(n.cv_count, 1 + 3 + 12 + 3 + 3);
    Chain bad({0, 0, 1, 0}, {0, 7});
    EXPECT_EQ(HR_GetPolycrvPointCount(&bad.p, &n), -1);
    EXPECT_EQ(cap.LastError(), "HR_GetPolycrvPointCount: illegal type value.");
    OwnedNurb c;
    EXPECT_EQ(HR_PolycrvToNurb(&bad.p, 0, &c.c), -1);
    EXPECT_EQ(c.c.cv, nullptr);
    // An arc needs three more points than the chain has.
    Chain short_chain({0, 0, 1, 0, 1, 1}, {1});
    EXPECT_EQ(HR_PolycrvToNurb(&short_chain.p, 0, &c.c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(c.c.cv, nullptr);
    short_chain.p.segment_count = -1;
    EXPECT_EQ(HR_GetPolycrvPointCount(&short_chain.p, &n), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: pCrv->segment_count < 0 || !pCrv->segment_type");
    // The segment count is still -1 here, so the message shows that the null output is tested
    // before the chain.
    EXPECT_EQ(HR_GetPolycrvPointCount(&short_chain.p, nullptr), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: !pNurb");
    EXPECT_EQ(HR_CreatePolycrv(nullptr), HR_ILLEGAL_INPUT);
}

}  // namespace

}  // namespace POLYCRV_test
