// The integrator (checks, step counting, tabulation, backwards runs,
// cancel), arc lengths against exact circle lengths, arc-length points,
// and the rotation-minimising frame against a double-reflection reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "hr/hr_capture.h"

namespace HRNRODE_test {

namespace {

const double kPi = 3.141592653589793;

int Exponential(void*, double, const double* y, double* dydt)
{
    dydt[0] = y[0];
    return 0;
}

int Constant(void*, double, const double*, double* dydt)
{
    dydt[0] = 1.0;
    return 0;
}

// A step of exactly the size tried, never changing it.
int FixedStep(double* y, const double* dydx, int n, double* x, double htry, double,
              const double*, double* hdid, double* hnext, HR_OdeEval, void*)
{
    for (int i = 0; i < n; i++)
        y[i] += htry * dydx[i];
    *x += htry;
    *hdid = htry;
    *hnext = htry;
    return 0;
}

struct OwnedNurb {
    HR_Nurb c = {};
    ~OwnedNurb()
    {
        std::free(c.cv);
        std::free(c.knot);
    }
};

TEST(HRNRODE, IntegratorChecks)
{
    HrCapture cap;
    double y = 1;
    int nok, nbad;
    const struct {
        double ft, at, first, min;
        int max_step;
        double t1;
        const char* text;
    } cases[] = {
        {1e-6, 0, 0.01, -1, 1000, 1, "min_step_size < 0.0"},
        {1e-6, 0, 0.1, 0.01, 1000, 1, "min_step_size >= 0.01*fabs(t1-t0)"},
        {1e-6, 0, 1.0, 0, 1000, 1, "fabs(first_step_size) >= fabs(t1-t0)"},
        {1e-6, 0, 0.001, 0.002, 1000, 1, "fabs(first_step_size) < min_step_size"},
        {1e-6, 0, 0.01, 0, 99, 1, "t0 == t1 || !eval || !ode_func || !Y || max_step < 100"},
        {-1, 0, 0.01, 0, 1000, 1, "fractional_tol < 0.0 || absolute_tol < 0.0"},
        {0, 0, 0.01, 0, 1000, 1, "fractional_tol == 0.0 && absolute_tol == 0.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HR_NRodeint(1, &y, 0, c.t1, c.ft, c.at, c.first, c.min, c.max_step, &nok, &nbad,
                              Exponential, nullptr, rkqs, 0, nullptr, nullptr, nullptr),
                  HR_ILLEGAL_INPUT);
        EXPECT_EQ(cap.LastError(), std::string("ILLEGAL INPUT: ") + c.text);
    }
    EXPECT_EQ(y, 1.0);
}

// y' = y forwards and backwards, tabulated, against exp.
TEST(HRNRODE, ExponentialBothWays)
{
    for (double t1 : {2.0, -2.0}) {
        double y = 1;
        int nok = 0, nbad = 0, kount = 0;
        double xp[11], yp[11];
        ASSERT_EQ(HR_NRodeint(1, &y, 0, t1, 1e-10, 0, 0, 0, 10000, &nok, &nbad, Exponential,
                              nullptr, rkqs, 11, xp, yp, &kount),
                  0);
        EXPECT_NEAR(y, std::exp(t1), 1e-9 * std::exp(t1) * 10);
        ASSERT_GE(kount, 3);
        EXPECT_LE(kount, 11);
        EXPECT_EQ(xp[0], 0.0);
        EXPECT_EQ(xp[kount - 1], t1);  // the last step ends exactly on t1
        for (int k = 0; k < kount; k++)
            EXPECT_NEAR(yp[k], std::exp(xp[k]), 1e-8 * std::exp(std::fabs(t1)));
        EXPECT_GT(nok + nbad, 0);
    }
}

// With the fixed step of 1/128 over 0 .. 1 the run takes exactly 128 steps.
TEST(HRNRODE, StepLimitAndCancel)
{
    double y = 0;
    int nok, nbad;
    ASSERT_EQ(HR_NRodeint(1, &y, 0, 1, 1e-6, 0, 1.0 / 128, 0, 128, &nok, &nbad, Constant, nullptr,
                          FixedStep, 0, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(y, 1.0);
    EXPECT_EQ(nok, 128);
    HrCapture cap;
    y = 0;
    EXPECT_EQ(HR_NRodeint(1, &y, 0, 1, 1e-6, 0, 1.0 / 128, 0, 127, &nok, &nbad, Constant, nullptr,
                          FixedStep, 0, nullptr, nullptr, nullptr),
              -4);
    EXPECT_EQ(cap.LastError(), "HR_NRodeint: too many steps.");
    EXPECT_EQ(y, 0.0);

    // A first step of 0 becomes a hundredth of the range: the second
    // derivative evaluation comes one such step later.
    static std::vector<double> seen;
    seen.clear();
    auto record = [](void*, double t, const double*, double* d) {
        seen.push_back(t);
        d[0] = 1;
        return 0;
    };
    y = 0;
    ASSERT_EQ(HR_NRodeint(1, &y, 2, -2, 1e-6, 0, 0, 0, 1000, &nok, &nbad, record, nullptr,
                          FixedStep, 0, nullptr, nullptr, nullptr),
              0);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], 2.0);
    EXPECT_DOUBLE_EQ(seen[1], 2.0 - 0.04);
    EXPECT_NEAR(y, -4.0, 1e-12);

    static int polls;
    polls = 0;
    HR_CancelHook = [] { return ++polls >= 2 ? 1 : 0; };
    y = 0;
    EXPECT_EQ(HR_NRodeint(1, &y, 0, 1, 1e-6, 0, 1.0 / 128, 0, 128, &nok, &nbad, Constant, nullptr,
                          FixedStep, 0, nullptr, nullptr, nullptr),
              HR_CANCEL);
    HR_CancelHook = nullptr;
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(nok, 31);  // polls before steps 16 and 32
    EXPECT_EQ(y, 0.0);
}

TEST(HRNRODE, FailingDerivative)
{
    HrCapture cap;
    double y = 1;
    int nok, nbad;
    auto failing = [](void*, double t, const double*, double* d) {
        d[0] = 1;
        return t > 0.5 ? -1 : 0;
    };
    EXPECT_EQ(HR_NRodeint(1, &y, 0, 1, 1e-6, 0, 0.01, 0, 1000, &nok, &nbad, failing, nullptr,
                          rkqs, 0, nullptr, nullptr, nullptr),
              -2);
    EXPECT_EQ(cap.Errors().size(), 3u);
    EXPECT_EQ(cap.Errors()[0].message, "rkck: eval() failed.");
    EXPECT_EQ(cap.Errors()[1].message, "rkqs: rkck() failed.");
    EXPECT_EQ(cap.LastError(), "HR_NRodeint: ode_func() failed.");
    EXPECT_EQ(y, 1.0);
}

// Exact circle lengths: a quarter arc of radius 1 and a full circle of
// radius 2, with the tabulated lengths matching the angles they reach.
TEST(HRNRODE, CircleLengths)
{
    OwnedNurb q;
    const double S[3] = {1, 0, 0}, M[3] = {std::sqrt(0.5), std::sqrt(0.5), 0}, E[3] = {0, 1, 0};
    ASSERT_EQ(HR_Quadratic3dNurbArc(3, nullptr, nullptr, 1.0, S, M, E, kPi / 2, &q.c), 0);
    for (double tol : {1e-4, 1e-8, 1e-12}) {
        double L = 0;
        ASSERT_EQ(HR_LengthNurb(&q.c, 0, kPi / 2, tol, nullptr, nullptr, nullptr, &L), 0);
        EXPECT_NEAR(L, kPi / 2, tol * kPi / 2) << tol;
    }
    OwnedNurb c;
    const double A0[2] = {2, 0}, A1[2] = {0, 2};
    ASSERT_EQ(HR_QuadraticNurbEllipse(2, nullptr, A0, A1, &c.c), 0);
    std::vector<double> tt(40), ts(40);
    int n = 40;
    double L = 0;
    ASSERT_EQ(HR_LengthNurb(&c.c, 0, 4 * kPi, 1e-10, &n, tt.data(), ts.data(), &L), 0);
    EXPECT_NEAR(L, 4 * kPi, 1e-8);
    ASSERT_GE(n, 9);
    EXPECT_EQ(tt[n - 1], 4 * kPi);
    EXPECT_EQ(ts[n - 1], L);
    for (int k = 0; k < n; k++) {
        double P[2];
        HR_EvNurbPoint(&c.c, 0, tt[k], P);
        double a = std::atan2(P[1], P[0]);
        if (a < -1e-9 || (k == n - 1))
            a += 2 * kPi;
        EXPECT_NEAR(ts[k], 2 * a, 1e-8) << k;
        if (k > 0) {
            EXPECT_GT(tt[k], tt[k - 1]);
        }
    }
    // Too short a table: the length, a warning, nothing tabulated.
    HrCapture cap;
    n = 8;
    EXPECT_EQ(HR_LengthNurb(&c.c, 0, 4 * kPi, 1e-10, &n, tt.data(), ts.data(), &L), 1);
    EXPECT_EQ(n, 0);
    EXPECT_NEAR(L, 4 * kPi, 1e-8);
    EXPECT_EQ(cap.LastWarning(), "Tabulation arrays too short in HR_LengthNurb - no tabulation");
    EXPECT_EQ(HR_LengthNurb(&c.c, 2, 2, 1e-10, nullptr, nullptr, nullptr, &L), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: t1 <= t0");
    EXPECT_EQ(HR_LengthNurb(&c.c, -1, 2, 1e-10, nullptr, nullptr, nullptr, &L), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: t0 < nurb->knot[order-2]");
}

// A polyline with a repeated knot (an empty span) and a partial range.
TEST(HRNRODE, LengthSkipsEmptySpans)
{
    double cv[8] = {0, 0, 3, 4, 3, 4, 3, 0};
    double knot[4] = {0, 1, 1, 2};
    HR_Nurb c = {2, 0, 2, 4, cv, knot};
    double L = 0;
    std::vector<double> tt(10), ts(10);
    int n = 10;
    ASSERT_EQ(HR_LengthNurb(&c, 0.5, 1.5, 1e-10, &n, tt.data(), ts.data(), &L), 0);
    EXPECT_NEAR(L, 2.5 + 2.0, 1e-12);
    EXPECT_EQ(tt[n - 1], 1.5);
}

TEST(HRNRODE, ArcLengthPoints)
{
    // A straight line traversed at uniform speed.
    double cv[6] = {0, 0, 0, 3, 4, 0}, knot[2] = {1, 3};
    HR_Nurb line = {3, 0, 2, 2, cv, knot};
    double t = 0, L = 0;
    EXPECT_EQ(HR_ArcLengthPointOnNurb(&line, 1, 3, 0.5, 1e-8, &t, &L), 0);
    EXPECT_NEAR(t, 2.0, 1e-8 * 2);  // within the length tolerance
    EXPECT_NEAR(L, 5.0, 1e-12);
    double ends[2] = {0, 1};
    EXPECT_EQ(HR_ArcLengthPointsOnNurb(&line, 1, 3, 2, ends, 1e-8, ends, nullptr), 0);
    EXPECT_EQ(ends[0], 1.0);
    EXPECT_EQ(ends[1], 3.0);

    // On a quarter circle the rational parameter is not arc length; the
    // points must sit at the matching angles (computed in place).
    OwnedNurb q;
    const double S[3] = {1, 0, 0}, M[3] = {std::sqrt(0.5), std::sqrt(0.5), 0}, E[3] = {0, 1, 0};
    ASSERT_EQ(HR_Quadratic3dNurbArc(3, nullptr, nullptr, 1.0, S, M, E, kPi / 2, &q.c), 0);
    double s[5] = {0.0, 0.1, 0.3, 0.75, 0.9};
    const double frac[5] = {0.0, 0.1, 0.3, 0.75, 0.9};
    const int rc = HR_ArcLengthPointsOnNurb(&q.c, 0, kPi / 2, 5, s, 1e-10, s, &L);
    EXPECT_GE(rc, 0);
    EXPECT_NEAR(L, kPi / 2, 1e-9);
    for (int i = 0; i < 5; i++) {
        double P[3];
        HR_EvNurbPoint(&q.c, 0, s[i], P);
        EXPECT_NEAR(std::atan2(P[1], P[0]), frac[i] * kPi / 2, 1e-8) << i;
    }
    HrCapture cap;
    double bad[2] = {0.5, 0.5};
    EXPECT_EQ(HR_ArcLengthPointsOnNurb(&q.c, 0, kPi / 2, 2, bad, 1e-8, bad, nullptr),
              HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: s[i] <= s[i-1] || s[i] > 1.0");
    EXPECT_EQ(HR_ArcLengthPointsOnNurb(&q.c, 0, kPi / 2, 0, bad, 1e-8, bad, nullptr),
              HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: count < 1 || !s || s[0] < 0.0 || s[0] > 1.0");
}

// Point and tangent of a non-rational cubic Bezier by Bernstein sums.
void Cubic(const double* cv, double t, double* P, double* T)
{
    const double s = 1 - t;
    const double b[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
    const double d[4] = {-3 * s * s, 3 * s * s - 6 * t * s, 6 * t * s - 3 * t * t, 3 * t * t};
    for (int i = 0; i < 3; i++) {
        P[i] = T[i] = 0;
        for (int k = 0; k < 4; k++) {
            P[i] += b[k] * cv[3 * k + i];
            T[i] += d[k] * cv[3 * k + i];
        }
    }
    const double l = std::sqrt(T[0] * T[0] + T[1] * T[1] + T[2] * T[2]);
    for (int i = 0; i < 3; i++)
        T[i] /= l;
}

double Dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TEST(HRNRODE, RotationMinimisingFrame)
{
    double cv[12] = {0, 0, 0, 1, 0, 1, 2, 1, 0, 3, 3, 2};
    HR_Bezier rail = {3, 0, 4, cv};
    const double E0[3] = {0, 1, 0};
    double E1[3];
    ASSERT_EQ(HR_EvBezierRPFrame(&rail, 0.0, 1.0, E0, E1), 0);
    // Reference by double reflection (Wang, Juttler, Zheng, Liu) in fine steps.
    double x[3], t[3], r[3];
    Cubic(cv, 0.0, x, t);
    const double d = Dot(E0, t);
    for (int i = 0; i < 3; i++)
        r[i] = E0[i] - d * t[i];
    const double l = std::sqrt(Dot(r, r));
    for (double& v : r)
        v /= l;
    const int steps = 20000;
    for (int k = 1; k <= steps; k++) {
        double x1[3], t1[3], v1[3], rL[3], tL[3], v2[3];
        Cubic(cv, double(k) / steps, x1, t1);
        for (int i = 0; i < 3; i++)
            v1[i] = x1[i] - x[i];
        const double c1 = Dot(v1, v1), a = Dot(v1, r), b = Dot(v1, t);
        for (int i = 0; i < 3; i++) {
            rL[i] = r[i] - 2 / c1 * a * v1[i];
            tL[i] = t[i] - 2 / c1 * b * v1[i];
            v2[i] = t1[i] - tL[i];
        }
        const double c2 = Dot(v2, v2), e = Dot(v2, rL);
        for (int i = 0; i < 3; i++) {
            r[i] = c2 > 0 ? rL[i] - 2 / c2 * e * v2[i] : rL[i];
            x[i] = x1[i];
            t[i] = t1[i];
        }
    }
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(E1[i], r[i], 1e-5) << i;
    EXPECT_NEAR(Dot(E1, E1), 1.0, 1e-12);
    EXPECT_NEAR(Dot(E1, t), 0.0, 1e-8);

    // A planar rail carries the plane's normal unchanged.
    double flat[12] = {0, 0, 0, 1, 2, 0, 3, -1, 0, 4, 1, 0};
    HR_Bezier planar = {3, 0, 4, flat};
    const double Z[3] = {0, 0, 1};
    ASSERT_EQ(HR_EvBezierRPFrame(&planar, 0.2, 0.9, Z, E1), 0);
    EXPECT_NEAR(E1[0], 0.0, 1e-12);
    EXPECT_NEAR(E1[1], 0.0, 1e-12);
    EXPECT_NEAR(E1[2], 1.0, 1e-12);

    HrCapture cap;
    const double along[3] = {1, 2, 0};
    EXPECT_EQ(HR_EvBezierRPFrame(&planar, 0.0, 1.0, along, E1), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "HR_EvBezierRPFrame: UnitE0 not perp to rail'(t0)");
}

}  // namespace

}  // namespace HRNRODE_test
