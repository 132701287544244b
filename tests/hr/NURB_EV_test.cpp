// Curve evaluation against the independent de Boor reference, one-sided
// limits at knots, extrapolation, unit tangents and broken records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "hr/hr_capture.h"
#include "hr/hr_ref.h"
#include "support/deboor_ref.h"

namespace NURB_EV_test {

namespace {

struct Fixture {
    const char* name;
    int dim, is_rat, order;
    std::vector<double> cv, knot;
};

// A clamped cubic with a simple knot, an unclamped rational quadratic, and a
// rational cubic with a double knot.
std::vector<Fixture> Fixtures()
{
    return {
        {"cubic", 2, 0, 4, {0, 0, 1, 2, 2, -1, 3, 1, 4, 0}, {0, 0, 0, 1, 2, 2, 2}},
        {"rational quadratic", 2, 1, 3,
         {1, 0, 1, 1.2, 0.6, 0.6, 0.5, 2, 2, -1, 1, 1, -2, -1, 0.5},
         {-1, 0, 0.5, 2, 3, 3.5}},
        {"rational cubic", 3, 1, 4,
         {0, 0, 0, 1, 1, 1, 0, 2, 4, 0, 2, 2, 3, 3, 3, 1, 1, 2, 0, 0.5, 4, 4, 0, 1},
         {0, 0, 0, 1, 1, 3, 3, 3}},
    };
}

void Eval(const HR_Nurb& c, double t, int side, std::vector<double>* P, std::vector<double>* D1,
          std::vector<double>* D2, std::vector<double>* D3 = nullptr)
{
    P->assign(c.dim, 0);
    D1->assign(c.dim, 0);
    D2->assign(c.dim, 0);
    std::vector<double> dummy(c.dim);
    double* out[4] = {P->data(), D1->data(), D2->data(), D3 ? (D3->assign(c.dim, 0), D3->data())
                                                            : dummy.data()};
    ASSERT_GE(HR_EvNurb(&c, 0, t, 3, side, out), 0);
}

}  // namespace

// Point, first and second derivative at parameters inside spans, on knots
// from both sides and outside the domain, against de Boor and differences.
TEST(NURB_EV, MatchesReferenceEverywhere) {
    for (auto f : Fixtures()) {
        HR_Nurb c = hrref::Curve(f.dim, f.is_rat, f.order, int(f.cv.size()) / (f.dim + f.is_rat),
                                 f.cv, f.knot);
        double t0, t1;
        HR_GetNurbDomain(&c, &t0, &t1);
        std::vector<double> ts;
        for (int i = -1; i <= 21; i++)
            ts.push_back(t0 + (t1 - t0) * i / 20.0);
        for (int i = c.order - 2; i <= c.cv_count - 1; i++)
            ts.push_back(c.knot[i]);
        for (double t : ts)
            for (int side : {-1, 1}) {
                int s = 0;
                HR_GetKnotSpan(c.order, c.cv_count, c.knot, t, side, 0, &s);
                std::vector<double> P, D1, D2, R1, R2;
                Eval(c, t, side, &P, &D1, &D2);
                const auto R = hrref::SpanPoint(c, s, t);
                hrref::SpanDerivs(c, s, t, 1e-3, &R1, &R2);
                for (int k = 0; k < c.dim; k++) {
                    // Differences of step h are good to about h^4 relative.
                    EXPECT_NEAR(P[k], R[k], 1e-13 * (1 + std::fabs(R[k])))
                        << f.name << " t=" << t << " side=" << side;
                    EXPECT_NEAR(D1[k], R1[k], 1e-7 * (1 + std::fabs(R1[k])))
                        << f.name << " t=" << t << " side=" << side;
                    EXPECT_NEAR(D2[k], R2[k], 1e-5 * (1 + std::fabs(R2[k])))
                        << f.name << " t=" << t << " side=" << side;
                }
                // The span hint changes nothing.
                std::vector<double> Q(c.dim);
                double* o[1] = {Q.data()};
                for (int hint = 0; hint <= c.cv_count - c.order; hint++) {
                    EXPECT_EQ(HR_EvNurb(&c, hint, t, 0, side, o), s);
                    EXPECT_EQ(Q, P);
                }
            }
    }
}

// At a simple knot of a cubic both sides agree up to the second derivative
// but not in the third; t = 2.5 extrapolates the last span.
TEST(NURB_EV, SidesAtSimpleKnot) {
    auto f = Fixtures()[0];
    HR_Nurb c = hrref::Curve(2, 0, 4, 5, f.cv, f.knot);
    std::vector<double> P, D1, D2, D3, Q, E1, E2, E3;
    Eval(c, 1.0, -1, &P, &D1, &D2, &D3);
    Eval(c, 1.0, +1, &Q, &E1, &E2, &E3);
    for (int k = 0; k < 2; k++) {
        EXPECT_NEAR(P[k], Q[k], 1e-14);
        EXPECT_NEAR(D1[k], E1[k], 1e-13);
        EXPECT_NEAR(D2[k], E2[k], 1e-12);
    }
    EXPECT_GT(std::fabs(D3[0] - E3[0]) + std::fabs(D3[1] - E3[1]), 1.0);
    double X[2];
    EXPECT_EQ(HR_EvNurbPoint(&c, 0, 2.5, X), 1);
    const auto R = hrref::SpanPoint(c, 1, 2.5);
    EXPECT_NEAR(X[0], R[0], 1e-13);
    EXPECT_NEAR(X[1], R[1], 1e-13);
}

// Orders above the degree are zero for polynomials; the start and end
// wrappers give the end points.
TEST(NURB_EV, HighDerivativesAndEnds) {
    auto f = Fixtures()[0];
    HR_Nurb c = hrref::Curve(2, 0, 4, 5, f.cv, f.knot);
    double d[6][2];
    double* out[6] = {d[0], d[1], d[2], d[3], d[4], d[5]};
    for (auto& r : d)
        r[0] = r[1] = 7;
    ASSERT_EQ(HR_EvNurb(&c, 0, 0.25, 5, 1, out), 0);
    EXPECT_EQ(d[4][0], 0.0);
    EXPECT_EQ(d[5][1], 0.0);
    double S[2], E[2];
    EXPECT_EQ(HR_EvNurbStartPoint(&c, S), 0);
    EXPECT_EQ(HR_EvNurbEndPoint(&c, E), 0);
    EXPECT_EQ(S[0], 0.0);
    EXPECT_EQ(E[0], 4.0);
    EXPECT_EQ(E[1], 0.0);
}

// A quarter circle as a rational quadratic stays on the unit circle.
TEST(NURB_EV, QuarterCircleRadius) {
    const double w = std::sqrt(0.5);
    std::vector<double> cv = {1, 0, 1, w, w, w, 0, 1, 1}, knot = {0, 0, 1, 1};
    HR_Nurb c = hrref::Curve(2, 1, 3, 3, cv, knot);
    for (int i = 0; i <= 1000; i++) {
        double P[2];
        ASSERT_EQ(HR_EvNurbPoint(&c, 0, i / 1000.0, P), 0);
        EXPECT_NEAR(std::hypot(P[0], P[1]), 1.0, 1e-15) << i;
    }
    // The same on an unclamped knot vector goes through the basis functions.
    std::vector<double> cv2 = {1, 0, 1, w, w, w, 0, 1, 1, -w, w, w, -1, 0, 1};
    std::vector<double> k2 = {0, 0, 1, 1, 2, 2};
    HR_Nurb half = hrref::Curve(2, 1, 3, 5, cv2, k2);
    for (int i = 0; i <= 200; i++) {
        double P[2];
        ASSERT_GE(HR_EvNurbPoint(&half, 0, i / 100.0, P), 0);
        EXPECT_NEAR(std::hypot(P[0], P[1]), 1.0, 1e-15) << i;
    }
}

TEST(NURB_EV, UnitTangent) {
    // First two vertices coincide: the direction comes from the third.
    std::vector<double> cv = {0, 0, 0, 0, 3, 4, 5, 5}, knot = {0, 0, 0, 1, 1, 1};
    HR_Nurb c = hrref::Curve(2, 0, 4, 4, cv, knot);
    double P[2], T[2];
    EXPECT_EQ(HR_EvNurbUnitTangent(&c, 0, 0.0, 1, P, T), 0);
    EXPECT_NEAR(T[0], 0.6, 1e-15);
    EXPECT_NEAR(T[1], 0.8, 1e-15);
    // At the other end the ordinary derivative serves.
    EXPECT_EQ(HR_EvNurbUnitTangent(&c, 0, 1.0, -1, P, T), 0);
    EXPECT_NEAR(T[0], std::sqrt(0.8), 1e-15);

    HrCapture capture;
    std::vector<double> line = {1, 1, 1, 1}, lk = {0, 1};
    HR_Nurb l = hrref::Curve(2, 0, 2, 2, line, lk);
    EXPECT_EQ(HR_EvNurbUnitTangent(&l, 0, 0.5, 1, P, T), -3);
    EXPECT_EQ(capture.LastError(), "HR_EvNurbUnitTangent has zero length UnitTangent");
}

// Records that are wrong in any field are refused without reading through
// their pointers.
TEST(NURB_EV, BrokenRecordsAreRefused) {
    HrCapture capture;
    std::vector<double> cv = {0, 0, 1, 1, 2, 0}, knot = {0, 0, 1, 1};
    const HR_Nurb good = hrref::Curve(2, 0, 3, 3, cv, knot);
    const struct { const char* what; HR_Nurb c; } cases[] = {
        {"null cv", {2, 0, 3, 3, nullptr, knot.data()}},
        {"null knot", {2, 0, 3, 3, cv.data(), nullptr}},
        {"order 0", {2, 0, 0, 3, cv.data(), knot.data()}},
        {"order 1", {2, 0, 1, 3, cv.data(), knot.data()}},
        {"few cvs", {2, 0, 3, 2, cv.data(), knot.data()}},
        {"dim 0", {0, 0, 3, 3, cv.data(), knot.data()}},
        {"is_rat 2", {2, 2, 3, 3, cv.data(), knot.data()}},
    };
    double P[2];
    for (const auto& c : cases) {
        EXPECT_EQ(HR_EvNurbPoint(&c.c, 0, 0.5, P), HR_ILLEGAL_INPUT) << c.what;
        EXPECT_EQ(HR_IsClosedNurb(&c.c), HR_ILLEGAL_INPUT) << c.what;
    }
    EXPECT_EQ(HR_EvNurbPoint(nullptr, 0, 0.5, P), HR_ILLEGAL_INPUT);
    // Decreasing knots and NaN parameters give some value, never a crash.
    std::vector<double> bad = {1, 0, 3, -2};
    HR_Nurb d = good;
    d.knot = bad.data();
    HR_EvNurbPoint(&d, 0, 0.5, P);
    HR_EvNurbPoint(&good, 0, NAN, P);
    EXPECT_TRUE(std::isnan(P[0]));
}

TEST(NURB_EV, BasisFunctions) {
    // Uniform cubic basis at the middle of a span: 1/48 (1, 23, 23, 1).
    const double knot[] = {0, 1, 2, 3, 4, 5};
    double N[16];
    HR_EvNurbBasis(4, knot, 2.5, N);
    EXPECT_NEAR(N[0], 1.0 / 48, 1e-16);
    EXPECT_NEAR(N[1], 23.0 / 48, 1e-15);
    EXPECT_NEAR(N[2], 23.0 / 48, 1e-15);
    EXPECT_NEAR(N[3], 1.0 / 48, 1e-16);
    HR_EvNurbBasisDerivatives(4, knot, 3, N);
    // Derivatives: (-1/8, -5/8, 5/8, 1/8), (1/2, -1/2, -1/2, 1/2), (-1, 3, -3, 1).
    const double d1[] = {-0.125, -0.625, 0.625, 0.125}, d2[] = {0.5, -0.5, -0.5, 0.5},
                 d3[] = {-1, 3, -3, 1};
    for (int c = 0; c < 4; c++) {
        EXPECT_NEAR(N[4 + c], d1[c], 1e-15);
        EXPECT_NEAR(N[8 + c], d2[c], 1e-15);
        EXPECT_NEAR(N[12 + c], d3[c], 1e-14);
    }
    // The single basis function agrees with the span's row, right end open.
    const double full[] = {0, 0, 1, 2, 3, 4, 5, 6};
    EXPECT_NEAR(HR_EvBasisFunction(3, 4, full, 1.5), 23.0 / 48, 1e-15);
    EXPECT_NEAR(HR_EvBasisFunction(3, 4, full, 3.5), 1.0 / 48, 1e-16);
    EXPECT_EQ(HR_EvBasisFunction(3, 4, full, 4.0), 0.0);
    EXPECT_EQ(HR_EvBasisFunction(0, 3, full, 2.0), 1.0);
    EXPECT_EQ(HR_EvBasisFunction(-1, 3, full, 2.0), 0.0);
}

// 10,000 parameters of random curves (orders 2 to 6, dimensions 1 to 4,
// plain and rational, clamped or not, interior knots of any multiplicity up
// to the degree), every knot from both sides among them and polynomials
// also beyond the domain, with up to four
// derivatives, the span handed back as the next hint: the values agree with
// a plain de Boor and the spans returned with the span that holds t, the
// first and the last at the domain's ends.
TEST(NURB_EV, RandomCurvesAgreeWithPlainDeBoor)
{
    using namespace deboorref;
    std::mt19937 rng(41);
    int evaluations = 0;
    for (int order = 2; order <= 6; order++)
        for (int dim = 1; dim <= 4; dim++)
            for (int is_rat = 0; is_rat <= 1; is_rat++)
                for (int clamped = 0; clamped <= 1; clamped++) {
                    RandomCurve r(rng, order, dim, is_rat, clamped);
                    const HR_Nurb c = {dim, is_rat, order, r.cv_count, r.cv.data(), r.knot.data()};
                    int hint = 0;
                    for (double t : r.ts)
                        for (int side = -1; side <= 1; side += 2, evaluations++) {
                            const int nd = evaluations % 5;
                            double o[5][4];
                            double* out[5] = {o[0], o[1], o[2], o[3], o[4]};
                            const int s = HR_EvNurb(&c, hint, t, nd, side, out);
                            ASSERT_EQ(s, FindSpan(order, r.cv_count, r.knot.data(), t, side))
                                << "order " << order << " t " << t << " side " << side;
                            const auto ref = CurveDerivatives(dim, is_rat, order, r.cv_count,
                                                              r.cv.data(), r.knot.data(), t,
                                                              side, nd);
                            for (int k = 0; k <= nd; k++)
                                ASSERT_TRUE(r.Agrees(o[k], ref[k], k))
                                    << "order " << order << " dim " << dim << " rat " << is_rat
                                    << " t " << t << " side " << side << " derivative " << k;
                            hint = s;
                        }
                }
    EXPECT_GE(evaluations, 10000);
}

// The point alone, the common request with its own evaluators, is bit for
// bit the point of a request with derivatives, and returns the same span:
// random curves of the sizes above, every knot from both sides, clamped
// ends, and curves of Bezier pieces only (every interior knot of
// multiplicity order - 1, as the rational circles), whose spans take the
// evaluators of Bezier pieces.
TEST(NURB_EV, PointAloneIsThePointOfTheDerivativeRequest)
{
    using namespace deboorref;
    std::mt19937 rng(4141);
    for (int order = 2; order <= 6; order++)
        for (int dim = 1; dim <= 4; dim++)
            for (int is_rat = 0; is_rat <= 1; is_rat++)
                for (int clamped = 0; clamped <= 2; clamped++) {
                    RandomCurve r(rng, order, dim, is_rat, clamped == 1);
                    if (clamped == 2) {
                        // Three Bezier pieces on 0 .. 0.7 .. 2 .. 2.5.
                        r.cv_count = 3 * (order - 1) + 1;
                        r.cv = RandomPoints(rng, r.cv_count, dim, is_rat);
                        r.knot.clear();
                        for (double k : {0.0, 0.7, 2.0, 2.5})
                            r.knot.insert(r.knot.end(), order - 1, k);
                        r.ts = r.knot;
                        for (int i = 0; i <= 40; i++)
                            r.ts.push_back(2.5 * i / 40);
                    }
                    const HR_Nurb c = {dim, is_rat, order, r.cv_count, r.cv.data(), r.knot.data()};
                    for (double t : r.ts)
                        for (int side = -1; side <= 1; side += 2) {
                            double P[4], o[2][4];
                            double* alone[1] = {P};
                            double* with[2] = {o[0], o[1]};
                            const int s = HR_EvNurb(&c, 0, t, 0, side, alone);
                            ASSERT_EQ(s, HR_EvNurb(&c, 0, t, 1, side, with));
                            ASSERT_EQ(0, std::memcmp(P, o[0], sizeof(double) * dim))
                                << "order " << order << " dim " << dim << " rat " << is_rat
                                << " t " << t << " side " << side;
                        }
                }
}

}  // namespace NURB_EV_test
