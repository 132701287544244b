// The curvature circle from end derivatives and the Bezier start from a
// point, a derivative and a curvature vector, with its reported checks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

namespace curveend_test {

namespace {

std::vector<std::string> Reports;
void Collect(const char* source, int, const char* message)
{
    Reports.push_back(std::string(source) + ": " + message);
}

TEST(CurvatureCircle, CentreAlongTheCurvatureVector)
{
    const double P[3] = {1, 2, 3}, T[3] = {0, 2, 0}, K[3] = {0.5, 0, 0};
    CircleSpec c;
    ASSERT_EQ(CurvatureCircleFromDerivs(P, T, K, &c), 1);
    EXPECT_DOUBLE_EQ(c.radius, 2);
    EXPECT_DOUBLE_EQ(c.frame.origin[0], 3);
    EXPECT_DOUBLE_EQ(c.frame.x[0], 1);
    EXPECT_DOUBLE_EQ(c.frame.y[1], 1);
    // A straight piece has no circle.
    const double flat[3] = {0, 9e-7, 0};
    EXPECT_EQ(CurvatureCircleFromDerivs(P, T, flat, &c), 0);
}

TEST(BezierStart, ControlPointsFromDerivativeAndCurvature)
{
    double cv[12] = {};
    HR_Bezier bez = {3, 0, 4, cv};
    // A unit circle's start: P (1, 0, 0), speed 3 along y, curvature 1
    // towards the centre.
    const double P[3] = {1, 0, 0}, D1[3] = {0, 3, 0}, K[3] = {-1, 0, 0};
    ASSERT_EQ(SetBezierStartFromCurvature(P, D1, K, &bez), 0);
    EXPECT_DOUBLE_EQ(cv[0], 1);
    // The second point one third of the derivative on.
    EXPECT_DOUBLE_EQ(cv[3], 1);
    EXPECT_DOUBLE_EQ(cv[4], 1);
    // Curvature of a cubic start: (n - 1) / n * h / |CV1 - CV0|^2 with h the
    // third point's distance from the tangent line: 2/3 h = 1.
    EXPECT_NEAR(cv[6], 1 - 1.5, 1e-12);

    HR_ReportHook saved = HR_ErrorHook;
    HR_ErrorHook = Collect;
    struct Case {
        HR_Bezier bez;
        const char* message;
    } cases[] = {
        {{1, 0, 4, cv}, "curve5: ILLEGAL INPUT: (pBez->dim >= 2) failed"},
        {{3, 0, 2, cv}, "curve5: ILLEGAL INPUT: (pBez->order >= 3) failed"},
        {{3, 1, 4, cv}, "curve5: ILLEGAL INPUT: (pBez->is_rat == 0) failed"},
        {{3, 0, 4, nullptr}, "curve5: ILLEGAL INPUT: (pBez->cv != NULL) failed"},
    };
    for (Case& c : cases) {
        Reports.clear();
        EXPECT_EQ(SetBezierStartFromCurvature(P, D1, K, &c.bez), HR_ILLEGAL_INPUT);
        ASSERT_EQ(Reports.size(), 1u);
        EXPECT_EQ(Reports[0], c.message);
    }
    HR_ErrorHook = saved;
}

// The single Bezier builders: the domain [t, t + 1] and the Bernstein
// blend of the points at its middle.
TEST(BezierCurves, DomainAndMidpoint)
{
    nk_init();
    const double pts[12] = {0, 0, 0, 2, 4, 0, 4, 0, 2, 8, 8, 8};
    struct Case {
        int count;
        double t;
        double mid[3];
    } cases[] = {
        {4, 0, {(0 + 3 * 2 + 3 * 4 + 8) / 8.0, (3 * 4 + 8) / 8.0, (3 * 2 + 8) / 8.0}},
        {3, 2, {(2 * 2 + 4) / 4.0, (2 * 4) / 4.0, 2 / 4.0}},
        {2, -1, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        void* crv = c.count == 4   ? NewCubicBezierCurve(pts)
                    : c.count == 3 ? NewQuadraticBezierCurve(pts, c.t)
                                   : NewLineSegmentCurve(pts, c.t);
        ASSERT_NE(crv, nullptr) << c.count;
        double dom[2], P[3];
        ASSERT_GE(nk_domain(crv, dom), 0);
        EXPECT_DOUBLE_EQ(dom[0], c.t);
        EXPECT_DOUBLE_EQ(dom[1], c.t + 1);
        ASSERT_GE(nk_eval1_0(c.t + 0.5, crv, P), 0);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(P[k], c.mid[k], 1e-12) << c.count;
        nk_free(&crv);
    }
}

}  // namespace

// ---- the surface's curvature across a face's edge -------------------------------------

namespace {

// The face on z = x^2 over x in [0, 1], y in [0, 4] (u along x, v along y):
// bent across its edge x = 0 with curvature 2, straight along it.
NK_FACE* BentFace()
{
    double knot_u[4] = {0, 0, 1, 1}, knot_v[2] = {0, 1};
    double cv[3 * 2 * 3];
    const double x[3] = {0, 0.5, 1}, z[3] = {0, 0, 1};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 2; j++) {
            double* p = cv + 3 * (i * 2 + j);
            p[0] = x[i], p[1] = 4.0 * j, p[2] = z[i];
        }
    HR_NurbSrf s = {3, 0, {3, 2}, {3, 2}, {knot_u, knot_v}, cv};
    NK_SURFACE* srf = nullptr;
    if (HR_ConvertNurbSrfToNK_SURFACE(&s, &srf) != 0 || !srf) return nullptr;
    NK_FACE* face = nk_srf_to_face(srf);
    // As in the scene: each edge curve knows its trimmed edge.
    if (face) SetEdgeCurveOwners(face);
    return face;
}

// The face's edge curve through the point, or null.
NK_CURVE* EdgeThrough(NK_FACE* face, const double* P)
{
    NK_TEDGE* te = face->bnd0->te0;
    do {
        double t;
        if (te->edge && nk_crv_pt_param(te->edge, P, 0, &t) >= 0) {
            double Q[3];
            nk_eval1_0(t, te->edge, Q);
            if (PointDistance(P, Q) < 1e-9) return te->edge;
        }
        te = te->next;
    } while (te != face->bnd0->te0);
    return nullptr;
}

TEST(SurfaceCurvature, CircleAcrossAFaceEdge)
{
    nk_init();
    NK_FACE* face = BentFace();
    ASSERT_NE(face, nullptr);
    const double P[3] = {0, 1.5, 0};
    NK_CURVE* edge = EdgeThrough(face, P);
    ASSERT_NE(edge, nullptr);
    SurfaceCurvatureRecord r;
    ASSERT_EQ(SurfaceCurvatureAcrossEdge(edge, P, &r), 1);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(r.point[i], P[i], 1e-12);
    EXPECT_NEAR(r.circle.radius, 0.5, 1e-12);
    const double C[3] = {0, 1.5, 0.5};
    for (int i = 0; i < 3; i++) EXPECT_NEAR(r.circle.frame.origin[i], C[i], 1e-12);
    // Across the edge along x, along it along y; the circle stands in the
    // x-z plane through the point.
    EXPECT_NEAR(std::fabs(r.across[0]), 1, 1e-12);
    EXPECT_NEAR(std::fabs(r.along[1]), 1, 1e-12);
    EXPECT_NEAR(std::fabs(r.circle.frame.y[0]), 1, 1e-12);
    EXPECT_NEAR(r.circle.frame.x[2], 1, 1e-12);

    // Along the straight edge y = 0 the surface bends the other way round:
    // across it (along y) it is straight.
    const double Q[3] = {0.5, 0, 0.25};
    NK_CURVE* straight_across = EdgeThrough(face, Q);
    ASSERT_NE(straight_across, nullptr);
    EXPECT_EQ(SurfaceCurvatureAcrossEdge(straight_across, Q, &r), 0);
    // A curve that is no face's edge.
    const double A[3] = {0, 0, 0}, B[3] = {1, 0, 0};
    NK_CURVE* free_curve = nk_crv_line(A, B, 3);
    EXPECT_EQ(SurfaceCurvatureAcrossEdge(free_curve, A, &r), 0);
    EXPECT_EQ(SurfaceCurvatureAcrossEdge(nullptr, A, &r), 0);
    nk_free((void**)&free_curve);
    nk_free((void**)&face);
}

}  // namespace

}  // namespace curveend_test
