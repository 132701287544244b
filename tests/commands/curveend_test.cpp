// The curvature circle from end derivatives and the Bezier start from a
// point, a derivative and a curvature vector, with its reported checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/commands.h"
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

}  // namespace
