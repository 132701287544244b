// Tests of the IGES circular arc, conic arc and line conversions: the
// curves must lie on their circle or conic and run between the given ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "src/hr/hr.h"

namespace IGESR_conic_test {

namespace {

// A curve record whose arrays the conversion allocates; freed at the end.
struct Curve {
    HR_Nurb c = {};
    ~Curve()
    {
        std::free(c.cv);
        std::free(c.knot);
    }
};

std::vector<std::string> g_warnings;
void CollectWarning(const char*, int, const char* message)
{
    g_warnings.push_back(message);
}

// Largest |conic(P)| over 101 points of the curve's domain.
double ConicResidual(const HR_Nurb* c, const double* k)
{
    double t0, t1, worst = 0.0;
    EXPECT_EQ(HR_GetNurbDomain(c, &t0, &t1), 0);
    for (int i = 0; i <= 100; i++) {
        double P[3];
        EXPECT_GE(HR_EvNurbPoint(c, 0, t0 + (t1 - t0) * i / 100.0, P), 0);
        const double x = P[0], y = P[1];
        const double g = k[0] * x * x + k[1] * x * y + k[2] * y * y + k[3] * x + k[4] * y + k[5];
        worst = std::fmax(worst, std::fabs(g));
    }
    return worst;
}

void ExpectEnds(const HR_Nurb* c, const double* p0, const double* p1, double tol)
{
    double P[3];
    ASSERT_EQ(HR_EvNurbStartPoint(c, P), 0);
    EXPECT_NEAR(P[0], p0[0], tol);
    EXPECT_NEAR(P[1], p0[1], tol);
    ASSERT_EQ(HR_EvNurbEndPoint(c, P), 0);
    EXPECT_NEAR(P[0], p1[0], tol);
    EXPECT_NEAR(P[1], p1[1], tol);
}

}  // namespace

TEST(IGESRConic, CircularArcDomains)
{
    const double O[2] = {0, 0}, X[2] = {1, 0}, Y[2] = {0, 1};
    const double unit_circle[6] = {1, 0, 1, 0, 0, -1};
    const struct {
        const double *start, *end;
        double t0, t1;
    } cases[] = {{X, Y, 0.0, 1.5707963267948966},
                 {Y, X, 1.5707963267948966, 6.283185307179586},
                 {X, X, 0.0, 6.283185307179586}};
    for (const auto& c : cases) {
        Curve arc;
        ASSERT_EQ(HR_IGES_100ToNurb(2.0, O, c.start, c.end, 3, &arc.c), 0);
        double t0, t1, P[3];
        ASSERT_EQ(HR_GetNurbDomain(&arc.c, &t0, &t1), 0);
        EXPECT_EQ(t0, c.t0);
        EXPECT_EQ(t1, c.t1);
        EXPECT_LT(ConicResidual(&arc.c, unit_circle), 1e-14);
        ExpectEnds(&arc.c, c.start, c.end, 1e-15);
        ASSERT_GE(HR_EvNurbPoint(&arc.c, 0, 0.5 * (t0 + t1), P), 0);
        EXPECT_EQ(P[2], 2.0);
    }
    Curve off;
    const double far[2] = {0, 1.001};
    EXPECT_EQ(HR_IGES_100ToNurb(0.0, O, X, far, 2, &off.c), -32101);
}

TEST(IGESRConic, QuarterEllipse)
{
    // x^2 + 4 y^2 - 4 = 0 from (2, 0) to (0, 1), and the same turned by 30
    // degrees about the point (1, -2).
    const double k[6] = {1, 0, 4, 0, 0, -4};
    const double p0[2] = {2, 0}, p1[2] = {0, 1};
    Curve arc;
    ASSERT_EQ(HR_IGES_104ToNurb(1, k, 0.0, p0, p1, 3, &arc.c), 0);
    EXPECT_LT(ConicResidual(&arc.c, k), 1e-12);
    ExpectEnds(&arc.c, p0, p1, 1e-14);

    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6), cx = 1, cy = -2;
    // Substituting x' = c (x - cx) + s (y - cy), y' = -s (x - cx) + c (y - cy).
    const double A = c * c + 4 * s * s, B = 2 * c * s - 8 * s * c, C = s * s + 4 * c * c;
    const double D = -2 * A * cx - B * cy, E = -2 * C * cy - B * cx;
    const double F = A * cx * cx + B * cx * cy + C * cy * cy - 4;
    const double turned[6] = {A, B, C, D, E, F};
    const double q0[2] = {cx + 2 * c, cy + 2 * s}, q1[2] = {cx - s, cy + c};
    Curve rotated;
    ASSERT_EQ(HR_IGES_104ToNurb(1, turned, 0.0, q0, q1, 2, &rotated.c), 0);
    EXPECT_EQ(rotated.c.dim, 2);
    EXPECT_LT(ConicResidual(&rotated.c, turned), 1e-12);
    ExpectEnds(&rotated.c, q0, q1, 1e-12);

    // The same ellipse given as form 2 converts with the form warning.
    g_warnings.clear();
    HR_WarningHook = CollectWarning;
    Curve form2;
    EXPECT_EQ(HR_IGES_104ToNurb(2, k, 0.0, p0, p1, 3, &form2.c), 0);
    HR_WarningHook = nullptr;
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_EQ(g_warnings[0], "HR_IGES_104ToNurb: conic is an ellipse and form != 1");
}

TEST(IGESRConic, ParabolaHyperbolaAndFaults)
{
    // y = x^2 from (-1, 1) to (2, 4): one quadratic span.
    const double k[6] = {1, 0, 0, 0, -1, 0};
    const double p0[2] = {-1, 1}, p1[2] = {2, 4};
    Curve span;
    ASSERT_EQ(HR_IGES_104ToNurb(3, k, 0.0, p0, p1, 3, &span.c), 0);
    EXPECT_EQ(span.c.order, 3);
    EXPECT_EQ(span.c.cv_count, 3);
    EXPECT_LT(ConicResidual(&span.c, k), 1e-13);
    ExpectEnds(&span.c, p0, p1, 1e-15);
    // x = y^2 the other way round.
    const double sideways[6] = {0, 0, 1, -1, 0, 0};
    const double s0[2] = {1, -1}, s1[2] = {4, 2};
    Curve side;
    ASSERT_EQ(HR_IGES_104ToNurb(3, sideways, 0.0, s0, s1, 3, &side.c), 0);
    EXPECT_LT(ConicResidual(&side.c, sideways), 1e-13);

    const double hyperbola[6] = {1, 0, -1, 0, 0, -1};
    const double h0[2] = {1, 0}, h1[2] = {1.25, 0.75};
    Curve h;
    EXPECT_EQ(HR_IGES_104ToNurb(2, hyperbola, 0.0, h0, h1, 3, &h.c), HR_FAILURE);
    const double zero[6] = {0, 0, 0, 0, 0, 0}, flat[6] = {0, 0, 0, 1, 1, 0};
    const double point_ellipse[6] = {1, 0, 1, 0, 0, 1};
    for (const double* bad : {zero, flat, point_ellipse}) {
        Curve b;
        EXPECT_EQ(HR_IGES_104ToNurb(1, bad, 0.0, p0, p1, 3, &b.c), HR_ILLEGAL_INPUT);
    }
}

TEST(IGESRConic, Line)
{
    const double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    Curve line;
    EXPECT_EQ(HR_IGES_110ToNurb(a, b, 3, &line.c), 0);
    EXPECT_EQ(line.c.order, 2);
    EXPECT_EQ(line.c.cv[5], 6.0);
    EXPECT_EQ(line.c.knot[1], 1.0);
    Curve point;
    EXPECT_EQ(HR_IGES_110ToNurb(a, a, 2, &point.c), 1);
    EXPECT_EQ(point.c.cv_count, 2);
    EXPECT_EQ(point.c.cv[2], 1.0);
}

}  // namespace IGESR_conic_test
