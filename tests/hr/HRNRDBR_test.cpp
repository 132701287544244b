// Brent's minimisation with derivatives and the bracketing that feeds it.
#include <gtest/gtest.h>

#include <cmath>

#include "hr/hr_capture.h"
#include "src/hr/hr.h"

namespace HRNRDBR_test {

namespace {

// f(t) = (t - centre)^2; answers `stop` at t == stop_at, counts its calls,
// and fails (returns -1) at t >= fail_from.
struct Parabola {
    double centre = 0.3;
    double stop_at = NAN;
    int stop = 0;
    double fail_from = INFINITY;
    int calls = 0;
};

int EvParabola(void* context, double t, double* f, double* df)
{
    Parabola* p = static_cast<Parabola*>(context);
    p->calls++;
    if (t >= p->fail_from)
        return -1;
    *f = (t - p->centre) * (t - p->centre);
    *df = 2.0 * (t - p->centre);
    return t == p->stop_at ? p->stop : 0;
}

// A function with a minimum in a narrow, steep-sided well.
int EvWell(void*, double t, double* f, double* df)
{
    double u = t - 0.7123;
    *f = 1.0 - std::exp(-u * u * 1e6) + 1e-3 * t;
    *df = 2e6 * u * std::exp(-u * u * 1e6) + 1e-3;
    return 0;
}

}  // namespace

TEST(HRNRDBR, ConvergesOnAParabola) {
    Parabola p;
    double t = -1;
    EXPECT_EQ(HR_NRdbrent(EvParabola, &p, 0.0, 0.5, 1.0, 2.220446049250313e-16, 1e-9, 100, &t), 0);
    EXPECT_NEAR(t, 0.3, 1e-8);
    // The ends may come in either order.
    p.centre = 0.8;
    EXPECT_EQ(HR_NRdbrent(EvParabola, &p, 1.0, 0.5, 0.0, 1e-10, 1e-9, 100, &t), 0);
    EXPECT_NEAR(t, 0.8, 1e-8);
}

TEST(HRNRDBR, ArgumentChecksLeaveTheStart) {
    HrCapture capture;
    Parabola p;
    double t = -1;
    EXPECT_EQ(HR_NRdbrent(EvParabola, &p, 0, 0.5, 1, 1e-10, 1e-9, 1, &t), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: max_it < 2");
    EXPECT_EQ(t, 0.5);
    t = -1;
    EXPECT_EQ(HR_NRdbrent(EvParabola, &p, 0, 0.25, 1, 1.0, 1e-9, 10, &t), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: tol <= 0.0 || tol >= 1.0 || zeps <= 0.0");
    EXPECT_EQ(t, 0.25);
    EXPECT_EQ(HR_NRdbrent(EvParabola, &p, 0, 0.25, 1, 1e-10, 1e-9, 10, nullptr), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !t_addr");
    EXPECT_EQ(p.calls, 0);
}

TEST(HRNRDBR, EvaluatorCodesEndTheSearch) {
    // Good enough at the start point: returned at once.
    Parabola p;
    p.stop_at = 0.5;
    p.stop = 1;
    double t = -1;
    EXPECT_EQ(HR_NRdbrent(EvParabola, &p, 0, 0.5, 1, 1e-10, 1e-9, 100, &t), 1);
    EXPECT_EQ(t, 0.5);
    EXPECT_EQ(p.calls, 1);

    // A failure at a trial point is passed on with the best point so far.
    Parabola q;
    q.fail_from = 0.45;
    EXPECT_EQ(HR_NRdbrent(EvParabola, &q, 0, 0.2, 1, 1e-10, 1e-9, 100, &t), -1);
    EXPECT_LT(t, 0.45);
}

TEST(HRNRDBR, IterationLimit) {
    double t;
    EXPECT_EQ(HR_NRdbrent(EvWell, nullptr, 0.0, 0.1, 1.0, 1e-12, 1e-12, 3, &t), 2);
    EXPECT_GE(t, 0.0);
    EXPECT_LE(t, 1.0);
}

TEST(HRNRDBR, Bracket) {
    Parabola p;
    double t0 = 0.0, t = 0.95, t1 = 1.0;
    EXPECT_EQ(HR_BracketMinimum(EvParabola, &p, 30, &t0, &t, &t1), 0);
    double f, f0, f1, d;
    EvParabola(&p, t, &f, &d);
    EvParabola(&p, t0, &f0, &d);
    EvParabola(&p, t1, &f1, &d);
    EXPECT_LT(f, f0);
    EXPECT_LT(f, f1);
    EXPECT_LE(t0, 0.3);
    EXPECT_GE(t1, 0.3);

    // Ends swapped on entry come back ordered.
    t0 = 1.0;
    t1 = 0.0;
    t = 0.5;
    EXPECT_EQ(HR_BracketMinimum(EvParabola, &p, 30, &t0, &t, &t1), 0);
    EXPECT_LT(t0, t1);

    // Equal ends: -1 with t at that value.
    t0 = t1 = 0.4;
    EXPECT_EQ(HR_BracketMinimum(EvParabola, &p, 30, &t0, &t, &t1), -1);
    EXPECT_EQ(t, 0.4);
}

TEST(HRNRDBR, BracketWithoutCountStartsInTheMiddle) {
    // f decreasing over the whole interval: the bracket is never found, so
    // the count bounds the work: two ends and at most 30 steps.
    Parabola p;
    p.centre = 5.0;
    double t0 = 0.0, t = 0.01, t1 = 1.0;
    EXPECT_EQ(HR_BracketMinimum(EvParabola, &p, 0, &t0, &t, &t1), 0);
    EXPECT_LE(p.calls, 32);
    EXPECT_GT(t0, 0.5);  // narrowed towards the low end

    // A positive code stops the search and is returned.
    Parabola q;
    q.stop_at = 0.5;
    q.stop = 7;
    t0 = 0.0;
    t1 = 1.0;
    EXPECT_EQ(HR_BracketMinimum(EvParabola, &q, 0, &t0, &t, &t1), 7);
    EXPECT_EQ(t, 0.5);

    HrCapture capture;
    Parabola r;
    r.fail_from = 0.9;
    t0 = 0.0;
    t1 = 1.0;
    EXPECT_EQ(HR_BracketMinimum(EvParabola, &r, 0, &t0, &t, &t1), -1);
    EXPECT_EQ(capture.LastError(), "f(t1) eval failed in HR_BracketMinimum");
}

}  // namespace HRNRDBR_test
