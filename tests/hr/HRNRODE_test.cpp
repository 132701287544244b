// The integrator (checks, step counting, tabulation, backwards runs,
// cancel), arc lengths against exact circle lengths, arc-length points
// (also against the earlier search per point), and the rotation-minimising frame against a double-reflection reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "hr/hr_capture.h"

namespace HRNRODE_test {

namespace {

// Full double precision matters: multiples of this value are passed as parameter limits, and a
// tabulated end is compared with one exactly.
const double kPi = 3.141592653589793;

// Solution y0 * exp(t), which gives the integrator an exact reference in both directions.
int Exponential(void*, double, const double* y, double* dydt)
{
    dydt[0] = y[0];
    return 0;
}

// The value grows by exactly the range covered, so the result depends on the steps alone and not
// on the quality of the method.
int Constant(void*, double, const double*, double* dydt)
{
    dydt[0] = 1.0;
    return 0;
}

// A step of exactly the size tried, never changing it.
int FixedStep(double* y, const double* dydx, int n, double* x, double htry, double,
              const double*, double* hdid, double* hnext, HR_OdeEval, void*)
{
    // A plain Euler step, exact for a constant derivative. The tolerance arguments are ignored,
    // and reporting the tried size as both done and next keeps the step count predictable.
    for (int i = 0; i < n; i++)
        y[i] += htry * dydx[i];
    *x += htry;
    *hdid = htry;
    *hnext = htry;
    return 0;
}

// Owns the malloc'ed arrays of a curve that a toolkit routine fills in. It starts zeroed, so the
// destructor is harmless if nothing was allocated. It must not be copied: both copies would free
// the same arrays.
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
    // Each row breaks one rule and satisfies the others, so the message identifies the check.
    // Several sit right on a limit: a minimum step of 0.01 equals a hundredth of the range 0..1, a
    // first step of 1.0 equals the whole range, and 99 is one below the smallest step limit.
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
    // The refused calls share one y, which must still hold its start value after all of them.
    EXPECT_EQ(y, 1.0);
}

// y' = y forwards and backwards, tabulated, against exp.
TEST(HRNRODE, ExponentialBothWays)
{
    // The negative end makes the run go backwards, where steps and tabulated parameters descend.
    for (double t1 : {2.0, -2.0}) {
        double y = 1;
        int nok = 0, nbad = 0, kount = 0;
        double xp[11], yp[11];
        // A first step of 0 leaves the choice to the integrator, and a minimum of 0 sets no lower
        // bound. The table has 11 places, and kount returns how many were used.
        ASSERT_EQ(HR_NRodeint(1, &y, 0, t1, 1e-10, 0, 0, 0, 10000, &nok, &nbad, Exponential,
                              nullptr, rkqs, 11, xp, yp, &kount),
                  0);
        // The allowed relative error is 1e-8, a hundred times the tolerance asked for, because the
        // tolerance governs single steps and their errors add up over the run.
        EXPECT_NEAR(y, std::exp(t1), 1e-9 * std::exp(t1) * 10);
        ASSERT_GE(kount, 3);
        EXPECT_LE(kount, 11);
        EXPECT_EQ(xp[0], 0.0);
        EXPECT_EQ(xp[kount - 1], t1);  // the last step ends exactly on t1
        // The bound is scaled by the larger end value, exp(2), in both directions, so it is about
        // 7.4e-8 for every entry.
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
    // 1/128 is a power of two, so 128 additions reach 1 without rounding and y can be compared
    // exactly. The step limit equals the number of steps needed, which shows that the limit itself
    // is still allowed.
    ASSERT_EQ(HR_NRodeint(1, &y, 0, 1, 1e-6, 0, 1.0 / 128, 0, 128, &nok, &nbad, Constant, nullptr,
                          FixedStep, 0, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(y, 1.0);
    EXPECT_EQ(nok, 128);
    HrCapture cap;
    y = 0;
    // One step fewer is not enough. The steps already taken are discarded: y keeps its start
    // value, so a caller never sees a half-integrated state.
    EXPECT_EQ(HR_NRodeint(1, &y, 0, 1, 1e-6, 0, 1.0 / 128, 0, 127, &nok, &nbad, Constant, nullptr,
                          FixedStep, 0, nullptr, nullptr, nullptr),
              -4);
    EXPECT_EQ(cap.LastError(), "HR_NRodeint: too many steps.");
    EXPECT_EQ(y, 0.0);

    // A first step of 0 becomes a hundredth of the range: the second
    // derivative evaluation comes one such step later.
    static std::vector<double> seen;
    seen.clear();
    // The evaluator is passed as a plain function pointer, so the lambda cannot capture; the
    // static vector carries the parameters out instead.
    auto record = [](void*, double t, const double*, double* d) {
        seen.push_back(t);
        d[0] = 1;
        return 0;
    };
    y = 0;
    // The range from 2 to -2 has length 4, so the default first step is 0.04, taken downwards: the
    // second evaluation falls at 1.96.
    ASSERT_EQ(HR_NRodeint(1, &y, 2, -2, 1e-6, 0, 0, 0, 1000, &nok, &nbad, record, nullptr,
                          FixedStep, 0, nullptr, nullptr, nullptr),
              0);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], 2.0);
    EXPECT_DOUBLE_EQ(seen[1], 2.0 - 0.04);
    // The derivative 1 over a range of -4 gives -4. A small tolerance is needed because 0.04,
    // unlike 1/128, has no exact binary form.
    EXPECT_NEAR(y, -4.0, 1e-12);

    static int polls;
    polls = 0;
    // A nonzero answer from the hook asks for cancellation. This one answers 0 at the first poll
    // and 1 at the second, so the run has to survive one poll before it stops.
    HR_CancelHook = [] { return ++polls >= 2 ? 1 : 0; };
    y = 0;
    EXPECT_EQ(HR_NRodeint(1, &y, 0, 1, 1e-6, 0, 1.0 / 128, 0, 128, &nok, &nbad, Constant, nullptr,
                          FixedStep, 0, nullptr, nullptr, nullptr),
              HR_CANCEL);
    // The hook is global and would cancel later integrations too. It is cleared before the checks,
    // and the call above is tested with EXPECT rather than ASSERT so that this line is reached
    // even on a mismatch.
    HR_CancelHook = nullptr;
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(nok, 31);  // polls before steps 16 and 32
    // Cancelling discards the finished steps just as the step limit does.
    EXPECT_EQ(y, 0.0);
}

TEST(HRNRODE, FailingDerivative)
{
    HrCapture cap;
    double y = 1;
    int nok, nbad;
    // The derivative works up to t = 0.5, so the failure strikes in the middle of the run, after
    // some steps have succeeded.
    auto failing = [](void*, double t, const double*, double* d) {
        d[0] = 1;
        return t > 0.5 ? -1 : 0;
    };
    EXPECT_EQ(HR_NRodeint(1, &y, 0, 1, 1e-6, 0, 0.01, 0, 1000, &nok, &nbad, failing, nullptr,
                          rkqs, 0, nullptr, nullptr, nullptr),
              -2);
    // Each layer adds its own record, innermost first: the single step, the step-size control,
    // then the integrator. The return code is the integrator's own -2, not the evaluator's -1.
    EXPECT_EQ(cap.Errors().size(), 3u);
    EXPECT_EQ(cap.Errors()[0].message, "rkck: eval() failed.");
    EXPECT_EQ(cap.Errors()[1].message, "rkqs: rkck() failed.");
    EXPECT_EQ(cap.LastError(), "HR_NRodeint: ode_func() failed.");
    // The progress made before the failure is not written back.
    EXPECT_EQ(y, 1.0);
}

// Exact circle lengths: a quarter arc of radius 1 and a full circle of
// radius 2, with the tabulated lengths matching the angles they reach.
TEST(HRNRODE, CircleLengths)
{
    OwnedNurb q;
    // Start, middle and end of the arc; the middle lies at 45 degrees on the unit circle.
    const double S[3] = {1, 0, 0}, M[3] = {std::sqrt(0.5), std::sqrt(0.5), 0}, E[3] = {0, 1, 0};
    ASSERT_EQ(HR_Quadratic3dNurbArc(3, nullptr, nullptr, 1.0, S, M, E, kPi / 2, &q.c), 0);
    for (double tol : {1e-4, 1e-8, 1e-12}) {
        double L = 0;
        // The tolerance is relative to the length, so the error allowed below is tol * pi / 2.
        // Null table arguments ask for the length alone.
        ASSERT_EQ(HR_LengthNurb(&q.c, 0, kPi / 2, tol, nullptr, nullptr, nullptr, &L), 0);
        EXPECT_NEAR(L, kPi / 2, tol * kPi / 2) << tol;
    }
    OwnedNurb c;
    // Two perpendicular half axes of length 2 make the ellipse a circle of radius 2.
    const double A0[2] = {2, 0}, A1[2] = {0, 2};
    ASSERT_EQ(HR_QuadraticNurbEllipse(2, nullptr, A0, A1, &c.c), 0);
    std::vector<double> tt(40), ts(40);
    // On entry n is the capacity of both arrays, on return the number of entries written, so it
    // has to be set again before another call.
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
        // atan2 answers in -pi..pi, so the lower half of the circle needs a full turn added: the
        // lowest point gives -pi/2, hence 3*pi/2 and a length of 3*pi at radius 2. The margin of
        // 1e-9 keeps rounding noise at the start at angle 0, while the last point, at the same
        // place, has to count as a full turn.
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
    // An empty range is refused rather than given length 0, and below a start before the curve's
    // domain is refused as well.
    EXPECT_EQ(HR_LengthNurb(&c.c, 2, 2, 1e-10, nullptr, nullptr, nullptr, &L), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: t1 <= t0");
    EXPECT_EQ(HR_LengthNurb(&c.c, -1, 2, 1e-10, nullptr, nullptr, nullptr, &L), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: t0 < nurb->knot[order-2]");
}

// A polyline with a repeated knot (an empty span) and a partial range.
TEST(HRNRODE, LengthSkipsEmptySpans)
{
    // The points are (0,0), (3,4) twice, and (3,0). The spans have lengths 5, 0 and 4, the middle
    // one lying between the equal knots 1 and 1. Half of the first and half of the last give 2.5 +
    // 2.0.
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
    // Fractions 0 and 1 must give the ends of the range exactly, not just within the tolerance.
    // Input and output share an array, and the length output may be null.
    double ends[2] = {0, 1};
    EXPECT_EQ(HR_ArcLengthPointsOnNurb(&line, 1, 3, 2, ends, 1e-8, ends, nullptr), 0);
    EXPECT_EQ(ends[0], 1.0);
    EXPECT_EQ(ends[1], 3.0);
    {
        // A line of no length has no point at half its length.
        double same[6] = {1, 2, 3, 1, 2, 3};
        HR_Nurb dot = {3, 0, 2, 2, same, knot};
        HrCapture cap;
        double half = 0.5;
        // With a total length of 0 no table interval can contain the target, so the call fails
        // with -2 but still reports the length.
        EXPECT_EQ(HR_ArcLengthPointsOnNurb(&dot, 1, 3, 1, &half, 1e-8, &t, &L), -2);
        EXPECT_EQ(L, 0.0);
        EXPECT_EQ(cap.LastError(), "HR_ArcLengthPointsOnNurb: length table corrupted.");
    }

    // On a quarter circle the rational parameter is not arc length; the
    // points must sit at the matching angles (computed in place).
    OwnedNurb q;
    const double S[3] = {1, 0, 0}, M[3] = {std::sqrt(0.5), std::sqrt(0.5), 0}, E[3] = {0, 1, 0};
    ASSERT_EQ(HR_Quadratic3dNurbArc(3, nullptr, nullptr, 1.0, S, M, E, kPi / 2, &q.c), 0);
    // This array is overwritten with parameters, so the fractions are kept a second time in frac
    // for the comparison.
    double s[5] = {0.0, 0.1, 0.3, 0.75, 0.9};
    const double frac[5] = {0.0, 0.1, 0.3, 0.75, 0.9};
    const int rc = HR_ArcLengthPointsOnNurb(&q.c, 0, kPi / 2, 5, s, 1e-10, s, &L);
    EXPECT_GE(rc, 0);
    EXPECT_NEAR(L, kPi / 2, 1e-9);
    for (int i = 0; i < 5; i++) {
        double P[3];
        HR_EvNurbPoint(&q.c, 0, s[i], P);
        // At radius 1 the angle equals the arc length, so fraction 0.3 has to land at 0.3 * pi /
        // 2, about 0.471.
        EXPECT_NEAR(std::atan2(P[1], P[0]), frac[i] * kPi / 2, 1e-8) << i;
    }
    HrCapture cap;
    // Equal neighbours are refused: fractions must strictly increase.
    double bad[2] = {0.5, 0.5};
    EXPECT_EQ(HR_ArcLengthPointsOnNurb(&q.c, 0, kPi / 2, 2, bad, 1e-8, bad, nullptr),
              HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: s[i] <= s[i-1] || s[i] > 1.0");
    EXPECT_EQ(HR_ArcLengthPointsOnNurb(&q.c, 0, kPi / 2, 0, bad, 1e-8, bad, nullptr),
              HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: count < 1 || !s || s[0] < 0.0 || s[0] > 1.0");
}

// The placement of arc-length points by a search per point, as the
// toolkit did before it placed them in one walk along the integration:
// the reference of the test below.
int PerPointArcLengthPoints(const HR_Nurb* nurb, double t0, double t1, int count,
                            const double* frac, double tolerance, double* t)
{
    // Control points of a rational curve carry a weight as an extra coordinate, so offsets into cv
    // use this width and not the dimension.
    const int order = nurb->order, cvdim = nurb->dim + nurb->is_rat;
    int entries = std::max(100, 2 * (nurb->cv_count + count) + 3);
    std::vector<double> tab_t(entries), tab_s(entries), bez(size_t(order) * cvdim);
    double total = 0.0;
    // Any nonzero code ends the search, including 1 for a table that was too short, since no
    // entries would be there to search.
    if (HR_LengthNurb(nurb, t0, t1, tolerance, &entries, tab_t.data(), tab_s.data(), &total) != 0)
        return -1;
    const double eps = total * tolerance;
    HR_Bezier piece = {nurb->dim, nurb->is_rat, order, bez.data()};
    int approximated = 0, passed = 0;
    for (int i = 0; i < count; i++) {
        const double target = frac[i] * total;
        // Targets ascend, so each search starts at the interval of the previous point. The index
        // found is relative to that start, hence the added offset; fractions out of order would
        // fail here.
        const int k = passed + HR_SearchKnots(tab_s.data() + passed, entries - passed, target);
        // The interval needs a right-hand entry k + 1, so the last index is refused too.
        if (k < passed || k >= entries - 1)
            return -2;
        passed = k;
        bool found = false;
        double f = 0.0;
        // A target within eps of either end of the interval takes that end, f = 0 or f = 1, and
        // needs no refinement.
        if (std::fabs(tab_s[k] - target) <= eps) {
            found = true;
        } else if (std::fabs(tab_s[k + 1] - target) <= eps) {
            f = 1.0;
            found = true;
        } else {
            // The first guess assumes constant speed between the two entries; it remains as the
            // answer if the refinement gives up in its first round.
            f = (target - tab_s[k]) / (tab_s[k + 1] - tab_s[k]);
            int span = 0;
            // The interval is turned into a Bezier piece with its own parameter 0..1. This relies
            // on a table interval lying within one knot span, since only the control points of the
            // span at its left end are copied.
            HR_GetKnotSpan(order, nurb->cv_count, nurb->knot, tab_t[k], 1, 0, &span);
            std::copy(nurb->cv + size_t(span) * cvdim, nurb->cv + size_t(span + order) * cvdim,
                      bez.begin());
            HR_ConvertSpanToBezier(cvdim, order, bez.data(), nurb->knot + span, tab_t[k],
                                   tab_t[k + 1]);
            // The window u0..u1 always encloses the target, and base is the arc length from t0 to
            // u0. Each round tabulates the window and looks for the remaining length, target -
            // base, in it.
            double u0 = 0.0, u1 = 1.0, base = tab_s[k];
            for (int round = 0; round < 100 && !found; round++) {
                double bt[25], bs[25], blen = 0.0;
                int bn = 25;
                if (HR_LengthBezier(&piece, u0, u1, tolerance, &bn, bt, bs, &blen) != 0)
                    return -5;
                const double want = target - base;
                const int j = HR_SearchKnots(bs, bn, want);
                if (j < 0 || j >= bn - 1)
                    break;
                if (std::fabs(bs[j] - want) <= eps) {
                    f = bt[j];
                    found = true;
                } else if (std::fabs(bs[j + 1] - want) <= eps) {
                    f = bt[j + 1];
                    found = true;
                } else {
                    // Narrow the window to the subinterval found. The length before it moves into
                    // base first, because the new guess for f measures the target from the new u0.
                    u0 = bt[j];
                    u1 = bt[j + 1];
                    base += bs[j];
                    f = u0 + (u1 - u0) * (target - base) / (bs[j + 1] - bs[j]);
                }
            }
        }
        // A point that never came within eps is kept at its last guess and counted, so a return of
        // 0 means that every point was pinned.
        approximated += found ? 0 : 1;
        // f runs over the table interval, so it is mapped back to the curve's own parameter.
        t[i] = (1.0 - f) * tab_t[k] + f * tab_t[k + 1];
    }
    return approximated;
}

// Length of the curve from t0 to t by 8-point Gauss-Legendre rules on 64
// parts of every knot span: exact to rounding for these smooth speeds.
double GaussLength(const HR_Nurb* nurb, double t0, double t)
{
    // Only the positive nodes are stored; the rule is symmetric, and each weight serves a node and
    // its mirror image.
    static const double x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                0.9602898564975363};
    static const double w[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                0.1012285362903763};
    double sum = 0.0;
    const int order = nurb->order;
    // Integrating span by span keeps the knots, where the speed may jump, on the borders of the
    // parts. The domain runs from knot[order-2] to knot[cv_count-1].
    for (int k = order - 2; k < nurb->cv_count - 1; k++) {
        const double ka = std::max(t0, nurb->knot[k]), kb = std::min(t, nurb->knot[k + 1]);
        // Clipping to t0..t can leave nothing of a span; ka < kb then skips it, as it does a span
        // between equal knots.
        for (int part = 0; part < 64 && ka < kb; part++) {
            const double a = ka + (kb - ka) * part / 64, b = ka + (kb - ka) * (part + 1) / 64;
            const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
            for (int i = 0; i < 8; i++) {
                double P[4], D[4];
                double* out[2] = {P, D};
                // Index i picks node i / 2 and its sign from the lowest bit: i = 4 and 5 give plus
                // and minus x[2]. The derivative arrives in D, whose length is the speed.
                HR_EvNurb(nurb, 0, mid + (i & 1 ? -1 : 1) * half * x[i / 2], 1, 1, out);
                sum += half * w[i / 2] * HR_LengthVector(nurb->dim, D);
            }
        }
    }
    return sum;
}

// The walk along the integration against the search per point: on a full
// circle, a cubic whose speed varies fifty-fold and a polyline, each over
// part of its domain, the points lie within a quarter of the tolerance
// (eps = tolerance x length) of the exact arc lengths, and within the
// tolerance of the search's points (which themselves lie up to about
// 1.04 eps from the exact lengths); the length is HR_LengthNurb's to the
// bit.
TEST(HRNRODE, ArcLengthPointsMatchPerPointSearch)
{
    const double w = std::sqrt(0.5);
    std::vector<double> circle_cv;
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0},
                             {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    for (int i = 0; i < 9; i++) {
        // Odd points are the corners of the square around the circle and carry the weight
        // sqrt(0.5). Coordinates are stored multiplied by their weight: point 1 becomes (1.414,
        // 1.414, 0, 0.707), which stands for (2, 2, 0).
        const double wi = (i & 1) ? w : 1.0;
        circle_cv.insert(circle_cv.end(), {2 * xy[i][0] * wi, 2 * xy[i][1] * wi, 0.0, wi});
    }
    double circle_knot[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    double cubic_cv[21] = {0, 0, 0,    0.05, 0, 0,   0.1, 0.02, 0, 2,  1, 0.5,
                           5, -1, 0.2, 5.1, -1.05, 0.25, 8, 3, 1};
    double cubic_knot[9] = {0, 0, 0, 1, 1.2, 3, 6, 6, 6};
    double poly_cv[15] = {0, 0, 0, 1, 0, 0, 1, 2, 0, 4, 2, 1, 4, 2, 1.5};
    double poly_knot[5] = {0, 1, 1.5, 4, 5};
    struct Case {
        const char* name;
        HR_Nurb nurb;
        double t0, t1;
    } cases[] = {
        {"circle", {3, 1, 3, 9, circle_cv.data(), circle_knot}, 0.3, 3.9},
        {"cubic", {3, 0, 4, 7, cubic_cv, cubic_knot}, 0.1, 5.5},
        {"polyline", {3, 0, 2, 5, poly_cv, poly_knot}, 0.25, 4.5},
    };
    std::vector<double> frac;
    for (int i = 0; i < 137; i++)
        frac.push_back(i / 137.0);
    // This puts a fraction 1e-12 after 70/137, a thousand times closer than the tighter tolerance.
    // The two points must still come out in strictly increasing order.
    frac.insert(frac.begin() + 71, 70 / 137.0 + 1e-12);
    frac.push_back(1.0);
    const int count = int(frac.size());
    for (const double tol : {1e-6, 1e-9}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (tol > 1e-7 ? " tolerance 1e-6" : " tolerance 1e-9"));
            std::vector<double> walk(count), search(count);
            double length = 0.0, whole = 0.0;
            ASSERT_EQ(HR_ArcLengthPointsOnNurb(&c.nurb, c.t0, c.t1, count, frac.data(), tol,
                                               walk.data(), &length),
                      0);
            // The search took the fractions 0 and 1 apart, as the routine does.
            ASSERT_EQ(PerPointArcLengthPoints(&c.nurb, c.t0, c.t1, count - 2, frac.data() + 1,
                                              tol, search.data() + 1),
                      0);
            ASSERT_EQ(HR_LengthNurb(&c.nurb, c.t0, c.t1, tol, nullptr, nullptr, nullptr, &whole),
                      0);
            EXPECT_EQ(length, whole);
            // The bounds are measured against the independent quadrature, so an error common to
            // both toolkit routines would show as well.
            const double exact = GaussLength(&c.nurb, c.t0, c.t1), eps = tol * exact;
            EXPECT_NEAR(length, exact, eps);
            EXPECT_EQ(walk[0], c.t0);
            EXPECT_EQ(walk[count - 1], c.t1);
            for (int i = 1; i < count - 1; i++) {
                ASSERT_GT(walk[i], walk[i - 1]) << i;
                const double s = GaussLength(&c.nurb, c.t0, walk[i]);
                EXPECT_NEAR(s, frac[i] * exact, 0.25 * eps) << i;
                EXPECT_NEAR(s, GaussLength(&c.nurb, c.t0, search[i]), 1.25 * eps) << i;
            }
        }
    }
}

// Point and tangent of a non-rational cubic Bezier by Bernstein sums.
void Cubic(const double* cv, double t, double* P, double* T)
{
    // b holds the four Bernstein values and d their derivatives. At t = 0 d is (-3, 3, 0, 0), so
    // the tangent points from the first control point to the second.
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
    // The tangent is returned with unit length, which requires a nonzero derivative.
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
    // The rail bends out of any plane, so the frame really turns; E0 is perpendicular to its first
    // direction (1, 0, 1), as the routine demands.
    double cv[12] = {0, 0, 0, 1, 0, 1, 2, 1, 0, 3, 3, 2};
    HR_Bezier rail = {3, 0, 4, cv};
    const double E0[3] = {0, 1, 0};
    double E1[3];
    ASSERT_EQ(HR_EvBezierRPFrame(&rail, 0.0, 1.0, E0, E1), 0);
    // Reference by double reflection (Wang, Juttler, Zheng, Liu) in fine steps.
    double x[3], t[3], r[3];
    Cubic(cv, 0.0, x, t);
    // Remove any tangential part of E0 and normalise, so that the reference starts with a unit
    // vector perpendicular to the rail.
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
        // First reflection, across the plane that bisects the chord from x to x1. It carries r and
        // t to the new point, but the reflected tangent tL generally differs from the true tangent
        // t1.
        const double c1 = Dot(v1, v1), a = Dot(v1, r), b = Dot(v1, t);
        for (int i = 0; i < 3; i++) {
            rL[i] = r[i] - 2 / c1 * a * v1[i];
            tL[i] = t[i] - 2 / c1 * b * v1[i];
            v2[i] = t1[i] - tL[i];
        }
        // The second reflection turns tL into t1 and takes r along, which keeps it perpendicular
        // to the rail. If the tangents already agree, c2 is 0 and the step is left out to avoid
        // dividing by zero.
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
    // After the loop t holds the tangent at the end of the rail, so this tests the end frame
    // there.
    EXPECT_NEAR(Dot(E1, t), 0.0, 1e-8);

    // A planar rail carries the plane's normal unchanged.
    double flat[12] = {0, 0, 0, 1, 2, 0, 3, -1, 0, 4, 1, 0};
    // All control points have z = 0, so the normal Z is perpendicular to every tangent and must
    // arrive unchanged, also over the partial range 0.2..0.9.
    HR_Bezier planar = {3, 0, 4, flat};
    const double Z[3] = {0, 0, 1};
    ASSERT_EQ(HR_EvBezierRPFrame(&planar, 0.2, 0.9, Z, E1), 0);
    EXPECT_NEAR(E1[0], 0.0, 1e-12);
    EXPECT_NEAR(E1[1], 0.0, 1e-12);
    EXPECT_NEAR(E1[2], 1.0, 1e-12);

    HrCapture cap;
    // This is the direction of the rail at its start, from (0, 0, 0) to (1, 2, 0), hence parallel
    // to the tangent instead of perpendicular.
    const double along[3] = {1, 2, 0};
    EXPECT_EQ(HR_EvBezierRPFrame(&planar, 0.0, 1.0, along, E1), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "HR_EvBezierRPFrame: UnitE0 not perp to rail'(t0)");
}

}  // namespace

}  // namespace HRNRODE_test
