// Tests of the IGES type readers of curves, surfaces and trimming: the
// records they fill and the toolkit curves and surfaces they convert to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/hr/iges_text.h"

namespace IGESR_ent_test {

namespace {

using iges_test::Entity;
using iges_test::File;
using iges_test::Reader;

// One entity per file; its result and record.
struct One {
    File file;
    Reader* r = nullptr;
    HR_IGESEntity* e = nullptr;
    int rc = 0;
    One(int type, int form, const std::string& params)
    {
        file.entities = {{type, form, params}};
        r = new Reader(file);
        EXPECT_EQ(r->begin_rc, 0);
        rc = r->Get(1, &e);
    }
    ~One() { delete r; }
};

void Point(const HR_Nurb* c, double t, double* P)
{
    ASSERT_GE(HR_EvNurbPoint(c, 0, t, P), 0);
}

}  // namespace

TEST(IGESREntity, BSplineCurveWeightsAndTrim)
{
    // Equal weights 2 with PROP3 0: the curve is not rational, vertices as written.
    One equal(126, 0,
              "126,3,3,0,0,0,0,0.,0.,0.,0.,1.,1.,1.,1.,2.,2.,2.,2.,0.,0.,0.,1.,1.,0.,2.,1.,0.,"
              "3.,0.,0.,0.,1.;");
    ASSERT_EQ(equal.rc, 0);
    const HR_Nurb* c = equal.e->curve.nurb;
    EXPECT_EQ(c->is_rat, 0);
    EXPECT_EQ(c->order, 4);
    ASSERT_EQ(c->cv_count, 4);
    const double cv[12] = {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(c->cv[i], cv[i]) << i;
    // V0, V1 inside the knot domain trim the curve: x = 3t, y = 3t(1 - t).
    One trimmed(126, 0,
                "126,3,3,0,0,1,0,0.,0.,0.,0.,1.,1.,1.,1.,1.,1.,1.,1.,0.,0.,0.,1.,1.,0.,2.,1.,0.,"
                "3.,0.,0.,.25,.75;");
    ASSERT_EQ(trimmed.rc, 0);
    c = trimmed.e->curve.nurb;
    double t0, t1, P[3];
    ASSERT_EQ(HR_GetNurbDomain(c, &t0, &t1), 0);
    EXPECT_EQ(t0, 0.25);
    EXPECT_EQ(t1, 0.75);
    ASSERT_EQ(HR_EvNurbStartPoint(c, P), 0);
    EXPECT_NEAR(P[0], 0.75, 1e-14);
    EXPECT_NEAR(P[1], 0.5625, 1e-14);
    ASSERT_EQ(HR_EvNurbEndPoint(c, P), 0);
    EXPECT_NEAR(P[0], 2.25, 1e-14);
    EXPECT_NEAR(P[1], 0.5625, 1e-14);
}

TEST(IGESREntity, RationalQuarterCircle)
{
    One arc(126, 0,
            "126,2,2,1,0,0,0,0.,0.,0.,1.,1.,1.,1.,0.7071067811865476,1.,1.,0.,0.,1.,1.,0.,0.,"
            "1.,0.,0.,1.;");
    ASSERT_EQ(arc.rc, 0);
    const HR_Nurb* c = arc.e->curve.nurb;
    EXPECT_EQ(c->is_rat, 1);
    for (double t : {0.0, 0.3, 0.5, 1.0}) {
        double P[3];
        Point(c, t, P);
        EXPECT_NEAR(std::hypot(P[0], P[1]), 1.0, 1e-14) << t;
    }
}

TEST(IGESREntity, BSplineFaults)
{
    const struct {
        const char* params;
        int rc;
    } cases[] = {
        // more vertices asked than the file holds
        {"126,2000000000,3,0,0,1,0,0.,1.;", HR_UNEXPECTED_VALUE},
        // fewer vertices than the order
        {"126,1,3,0,0,1,0,0.,0.,0.,1.,1.,1.;", HR_UNEXPECTED_VALUE},
        // an empty knot domain
        {"126,1,1,0,0,1,0,0.,0.,0.,0.,1.,1.,0.,0.,0.,1.,1.,1.;", HR_UNEXPECTED_VALUE},
        // a weight of zero on a rational curve
        {"126,1,1,0,0,0,0,0.,0.,1.,1.,0.,1.,0.,0.,0.,1.,1.,1.;", HR_UNEXPECTED_VALUE},
        // the entity ends inside the vertices
        {"126,1,1,0,0,1,0,0.,0.,1.,1.,1.,1.,0.,0.;", HR_UNEXPECTED_VALUE},
    };
    for (const auto& c : cases) {
        One one(126, 0, c.params);
        EXPECT_EQ(one.rc, c.rc) << c.params;
        EXPECT_EQ(one.r->f.directory[0].entity, nullptr) << c.params;
    }
}

TEST(IGESREntity, ParametricSplineCurve)
{
    // Two cubic segments on [0, 2] and [2, 3]: x = t/2, y = t^2/4, then the
    // straight segment (1 + s, 1 - s); the terminal point lifts the end to z 0.25.
    One spline(112, 0,
               "112,3,1,3,2,0.,2.,3.,"
               "0.,.5,0.,0.,0.,0.,.25,0.,0.,0.,0.,0.,"
               "1.,1.,0.,0.,1.,-1.,0.,0.,0.,0.,0.,0.,"
               "2.,1.,0.,0.,0.,-1.,0.,0.,.25,0.,0.,0.;");
    ASSERT_EQ(spline.rc, 0);
    const HR_Nurb* c = spline.e->curve.nurb;
    ASSERT_EQ(c->cv_count, 7);
    const double knot[9] = {0, 0, 0, 2, 2, 2, 3, 3, 3};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(c->knot[i], knot[i]) << i;
    double P[3];
    Point(c, 1.0, P);
    EXPECT_NEAR(P[0], 0.5, 1e-15);
    EXPECT_NEAR(P[1], 0.25, 1e-15);
    ASSERT_EQ(HR_EvNurbEndPoint(c, P), 0);
    EXPECT_EQ(P[0], 2.0);
    EXPECT_EQ(P[1], 0.0);
    EXPECT_EQ(P[2], 0.25);
}

TEST(IGESREntity, CopiousDataPolylines)
{
    // Form 63 closes the outline with a copy of the first point.
    One closed(106, 63, "106,2,3,0.,0.,0.,1.,0.,0.,1.,1.,0.;");
    ASSERT_EQ(closed.rc, 0);
    const HR_Nurb* c = closed.e->e106.nurb;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->order, 2);
    ASSERT_EQ(c->cv_count, 4);
    EXPECT_EQ(HR_IsClosedNurb(c), 1);
    // Form 12 drops a repeated point.
    One repeated(106, 12, "106,2,4,0.,0.,0.,1.,0.,0.,1.,0.,0.,1.,1.,0.;");
    ASSERT_EQ(repeated.rc, 0);
    c = repeated.e->e106.nurb;
    ASSERT_EQ(c->cv_count, 3);
    EXPECT_EQ(c->cv[6], 1.0);
    EXPECT_EQ(c->cv[7], 1.0);
    // Form 1: a common z and plain points.
    One points(106, 1, "106,1,2,5.,1.,2.,3.,4.;");
    ASSERT_EQ(points.rc, 0);
    EXPECT_EQ(points.e->e106.count, 2);
    EXPECT_EQ(points.e->e106.points[5], 5.0);
    EXPECT_EQ(points.e->e106.nurb, nullptr);
    One other(106, 40, "106,1,2,5.,1.,2.,3.,4.;");
    EXPECT_EQ(other.rc, HR_NOT_SUPPORTED);
}

TEST(IGESREntity, BSplineSurface)
{
    // A bilinear patch with vertices in IGES order (first index fastest).
    One srf(128, 0,
            "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,"
            "0.,0.,0.,1.,0.,0.,0.,1.,1.,1.,1.,1.,0.,1.,0.,1.;");
    ASSERT_EQ(srf.rc, 0);
    const HR_NurbSrf* s = srf.e->surface.srf;
    EXPECT_EQ(s->is_rat, 0);
    EXPECT_EQ(s->cv_count[0], 2);
    EXPECT_EQ(s->cv_count[1], 2);
    EXPECT_EQ(s->cv[3 * 2], 1.0);  // vertex (1, 0)
    double P[3];
    ASSERT_GE(HR_EvNurbSrfPoint(s, nullptr, 0.5, 0.25, P), 0);
    EXPECT_EQ(P[0], 0.5);
    EXPECT_EQ(P[1], 0.25);
    EXPECT_EQ(P[2], 0.25);
}

TEST(IGESREntity, TrimmingRecords)
{
    File file;
    file.entities = {{110, 0, "110,0.,0.,0.,1.,0.,0.;"},
                     {142, 0, "142,0,1,1,1,1;"},
                     {144, 0, "144,1,0,1,0,3;"},
                     {141, 0, "141,1,1,1,1,1,2,1,3;"},
                     {144, 0, "144,1,0,1,0,99;"}};
    Reader r(file);
    ASSERT_EQ(r.begin_rc, 0);
    HR_IGESEntity* e = nullptr;
    ASSERT_EQ(r.Get(3, &e), 0);
    EXPECT_EQ(e->e142.pref, 2);
    EXPECT_EQ(e->e142.boundaries[0], 1);
    ASSERT_EQ(r.Get(5, &e), 0);
    EXPECT_EQ(e->bounded.type, 144);
    EXPECT_EQ(e->bounded.boundary_kind, 0);
    ASSERT_EQ(e->bounded.count, 1);
    EXPECT_EQ(e->bounded.boundaries[0], 3);
    ASSERT_EQ(r.Get(7, &e), 0);
    ASSERT_EQ(e->e141.count, 1);
    EXPECT_EQ(e->e141.elements[0].reversed, 1);
    ASSERT_EQ(e->e141.elements[0].k, 1);
    EXPECT_EQ(e->e141.elements[0].pcurves[0], 3);
    // A pointer past the directory.
    EXPECT_EQ(r.Get(9, &e), HR_UNEXPECTED_VALUE);
}

TEST(IGESREntity, PlanesAndAnalyticSurfaces)
{
    // The file's maximum coordinate is 100: a plane through the origin gets
    // a display patch of half-size 200.
    File file;
    file.entities = {{108, 0, "108,0.,0.,2.,0.,0,0.,0.,0.;"},
                     {116, 0, "116,1.,2.,3.;"},
                     {123, 0, "123,0.,0.,1.;"},
                     {192, 0, "192,3,5,2.;"},
                     {192, 2, "192,3,5,2.;"},
                     {198, 0, "198,3,5,3.,1.;"}};
    Reader r(file);
    ASSERT_EQ(r.begin_rc, 0);
    HR_IGESEntity* e = nullptr;
    ASSERT_EQ(r.Get(1, &e), 0);
    const HR_IGESPlane& p = e->plane;
    EXPECT_EQ(p.axis[2][2], 1.0);
    EXPECT_EQ(p.srf.knot[0][0], -200.0);
    EXPECT_EQ(p.srf.knot[0][1], 200.0);
    EXPECT_EQ(p.srf.cv[0], -200.0);
    ASSERT_EQ(r.Get(7, &e), 0);
    EXPECT_EQ(e->frustrum.rx[0], 2.0);
    EXPECT_EQ(e->frustrum.xform[3], 1.0);
    EXPECT_EQ(e->frustrum.xform[11], 3.0);
    EXPECT_EQ(r.Get(9, &e), HR_NOT_SUPPORTED);
    ASSERT_EQ(r.Get(11, &e), 0);
    EXPECT_EQ(e->torus.maj_radius, 3.0);
    EXPECT_EQ(e->torus.min_radius, 1.0);
}

}  // namespace IGESR_ent_test
