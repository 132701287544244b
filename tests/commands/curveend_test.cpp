// The curvature circle from end derivatives and the Bezier start from a
// point, a derivative and a curvature vector, with its reported checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/commands.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"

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
