// Arc lengths against closed forms and independently integrated values:
// arcs from three points, a cubic Bezier, a circle, a 20-span cubic; the
// cache per tolerance; the split of the tolerance over splines; spans that
// cannot be measured.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_crv_fixture.h"

namespace nk_leng_crv_test {

namespace {

NK_LEN_CACHE* Cache(NK_SPLINE* bs) { return (NK_LEN_CACHE*)nk_sub_find(&bs->sub, 21); }

NK_SPLINE* Bezier()
{
    return MakeBs(3, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 2, 0, 3, 3, 0, 4, 0, 0});
}

// The clamped uniform cubic on [0, 20] with points (0.5 i, 2 sin 0.9 i, 0).
NK_SPLINE* Wave()
{
    NK_SPLINE* bs = nk_bld_bs_kn(3, nullptr, nullptr, 0, 3, 20, 0, 0, 1);
    std::vector<double> pts;
    for (int i = 0; i < 23; ++i) {
        pts.push_back(0.5 * i);
        pts.push_back(2.0 * std::sin(0.9 * i));
        pts.push_back(0.0);
    }
    SetPoints(bs, pts);
    nk_set_bs_box(bs);
    return bs;
}

}  // namespace

TEST(nk_leng_crv, ArcOfThreePoints)
{
    const double h = std::sqrt(0.5);
    struct Case {
        double P[3], Q[3], R[3], want, tol;
    } cases[] = {
        {{1, 0, 0}, {h, h, 0}, {0, 1, 0}, M_PI / 2, 1e-14},
        {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, M_PI, 1e-14},           // half circle
        {{5, 0, 0}, {0, -5, 0}, {0, 5, 0}, 7.5 * M_PI, 1e-13},     // three quarters
        {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, 3.0, 0.0},               // Q between P and R
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 2 * M_PI, 0.0},          // Q beyond R
        {{1, 1, 1}, {1, 1, 1}, {2, 0, 0}, 0.0, 0.0},               // Q on P
    };
    for (const Case& c : cases)
        EXPECT_NEAR(nk_arc3_length(c.P, c.Q, c.R, 3), c.want, c.tol) << c.want;
    const double P2[2] = {0, 2}, Q2[2] = {2, 0}, R2[2] = {0, -2};
    EXPECT_NEAR(nk_arc3_length(P2, Q2, R2, 2), 2 * M_PI, 1e-14);
}

// Collinear and nearly collinear points: the chord, never NaN, and the
// arcs of huge radius through points on them to the last bits. The radius
// Rc, the half chord h and Q at the fraction f of the arc from P; the exact
// length is 2 Rc asin(h / Rc).
TEST(nk_leng_crv, ArcOfNearlyCollinearPoints)
{
    const double on[3][3] = {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}};
    EXPECT_NEAR(nk_arc3_length(on[0], on[1], on[2], 3), 3 * std::sqrt(3.0), 1e-15);
    const double back[3][3] = {{3, 3, 3}, {1, 1, 1}, {0, 0, 0}};
    EXPECT_NEAR(nk_arc3_length(back[0], back[1], back[2], 3), 3 * std::sqrt(3.0), 1e-15);
    struct Case {
        double Rc, h, f;
    } cases[] = {{10, 1, 0.5}, {1e3, 1, 0.3}, {1e6, 1, 0.5}, {1e9, 2, 0.7},
                 {1e12, 1, 0.5}, {1e4, 50, 0.1}, {1e15, 3, 0.5}};
    for (const Case& c : cases) {
        // The circle through (-h, 0) and (h, 0) about (0, -Rc cos a), the
        // point at angle pi/2 + phi from its centre in half-angle forms
        // (a cosine of an angle near pi/2 would lose all of Rc's digits),
        // in a tilted plane so that all three coordinates round.
        const double a = std::asin(c.h / c.Rc);
        auto at = [&](double phi, double* X) {
            const double x = -c.Rc * std::sin(phi);
            const double y = 2 * c.Rc * std::sin((a + phi) / 2) * std::sin((a - phi) / 2);
            X[0] = 1 + x;
            X[1] = 2 + 0.6 * y;
            X[2] = -1 + 0.8 * y;
        };
        double P[3], Q[3], R[3];
        at(a, P);
        at(a - 2 * a * c.f, Q);
        at(-a, R);
        const double want = 2 * c.Rc * a, got = nk_arc3_length(P, Q, R, 3);
        EXPECT_NEAR(got, want, 1e-12 * want) << c.Rc << " " << c.h;
        // The points rounded can at most make it the chord.
        EXPECT_GE(got, nk_v_dist(P, R, 3) * (1 - 1e-15)) << c.Rc;
    }
}

// A flat circular arc of large radius measured through the curve: the
// spans' three-point lengths add up to the exact one.
TEST(nk_leng_crv, FlatArcOfLargeRadius)
{
    NkStart();
    for (double Rc : {1e3, 1e5, 1e7}) {
        // The arc from (1, 0) to (-1, 0) about (0, -Rc cos a).
        const double a = std::asin(1.0 / Rc);
        const double C[3] = {0, -Rc * std::cos(a), 0}, N[3] = {0, 0, 1};
        const double X[3] = {C[0], C[1] + 1, C[2]};
        NK_SPLINE* bs = nk_bs_arc_cen(C, N, Rc, X, -a, a, 3);
        ASSERT_NE(bs, nullptr) << Rc;
        NK_CURVE* arc = nk_bs_to_crv(bs);
        int nbad = -1;
        const double L = nk_crv_length(arc, 1e-12, &nbad);
        EXPECT_EQ(nbad, 0);
        EXPECT_NEAR(L, 2 * Rc * a, 1e-9) << Rc;
        nk_free_crv(&arc);
    }
}

TEST(nk_leng_crv, BezierAndItsCache)
{
    NkStart();
    NK_SPLINE* bs = Bezier();
    int nbad = -1;
    EXPECT_NEAR(nk_bs_length(bs, 1e-9, &nbad), 5.829927224626644, 1e-8);
    EXPECT_EQ(nbad, 0);
    ASSERT_NE(Cache(bs), nullptr);
    EXPECT_EQ(Cache(bs)->tol, 1e-9);
    const double first = Cache(bs)->length;
    // With the points moved, only a measurement could change the answer: a
    // coarser request is served from the cache; so is any request within the
    // distance tolerance of the cached one.
    SetPoints(bs, {0, 0, 0, 1, 2, 0, 3, 3, 0, 8, 0, 0});
    EXPECT_EQ(nk_bs_length(bs, 1e-3, &nbad), first);
    EXPECT_EQ(nk_bs_length(bs, 1e-12, &nbad), first);
    // A cache of 1e-3 does not serve 1e-5: the moved spline is measured and
    // its length replaces the cache.
    NK_LEN_CACHE* c = (NK_LEN_CACHE*)nk_sub_remove(&bs->sub, 21);
    nk_len_cache_free(&c);
    const double moved = nk_bs_length(bs, 1e-3, &nbad);
    EXPECT_GT(moved, first + 1.0);
    SetPoints(bs, {0, 0, 0, 1, 2, 0, 3, 3, 0, 4, 0, 0});
    EXPECT_EQ(nk_bs_length(bs, 2e-3, &nbad), moved);
    EXPECT_NEAR(nk_bs_length(bs, 1e-5, &nbad), 5.829927224626644, 1e-5);
    EXPECT_EQ(Cache(bs)->tol, 1e-5);
    EXPECT_EQ(bs->sub->next, nullptr);  // one cache only
    nk_bs_free(&bs);
    EXPECT_EQ(nk_bs_length(nullptr, 1e-3, &nbad), 0.0);
    EXPECT_EQ(nbad, 0);
}

TEST(nk_leng_crv, CircleLineAndWave)
{
    NkStart();
    const double C[3] = {1, 2, 3};
    double N[3] = {0, 0, 1};
    int code = -1;
    NK_SPLINE* cir = nk_bs_cir_cen(C, 5.0, N, 3, &code);
    ASSERT_NE(cir, nullptr);
    ASSERT_EQ(cir->ctype, NK_CIRCLE);
    int nbad = -1;
    EXPECT_NEAR(nk_bs_length(cir, 1e-6, &nbad), 10 * M_PI, 1e-12);
    EXPECT_EQ(nbad, 0);
    nk_bs_free(&cir);

    const double P[3] = {1, 1, 1}, Q[3] = {4, 5, 1};
    NK_SPLINE* line = MakeLine(3, P, Q, 2.0, 7.0);
    EXPECT_EQ(nk_bs_length(line, 0.0, &nbad), 5.0);
    nk_bs_free(&line);

    // Cross-checked with an independent arc-length routine to 15 digits.
    NK_SPLINE* wave = Wave();
    NK_CURVE* crv = MakeCurve({wave}, 0);
    EXPECT_NEAR(nk_crv_length(crv, 1e-6, &nbad), 25.741065678538593, 1e-6);
    EXPECT_EQ(nbad, 0);
    nk_free_crv(&crv);
}

// The perimeter of the ellipse of semi-axes a >= b by the arithmetic-
// geometric mean: 2 pi (a^2 - sum 2^(n-1) c_n^2) / AGM(a, b).
double Perimeter(double a, double b)
{
    double x = a, y = b, sum = 0.5 * (a * a - b * b), p = 1;
    for (int i = 0; i < 40; ++i) {
        const double c = (x - y) / 2;
        p *= 2;
        sum += 0.5 * p * c * c;
        const double xn = (x + y) / 2;
        y = std::sqrt(x * y);
        x = xn;
    }
    return 2 * M_PI * (a * a - sum) / x;
}

// Ellipses of semi-axes 2 and b, whole and a quarter (from the end of the
// long axis to the end of the short one), measured to tolerances from
// 1e-4 to 1e-10: each length within its tolerance of the perimeter, or
// flagged. The speed of a flat one rises within a ten-thousandth of each
// piece at the tips, where the extrapolations of halved trapezoid steps
// agreed early: 8.00000073 for 8.00000011 at 1e-10, unflagged.
TEST(nk_leng_crv, FlatEllipsesWithinTheToleranceAsked)
{
    NkStart();
    const double C[3] = {0, 0, 0}, A[3] = {2, 0, 0};
    for (double b : {1e-4, 1e-3, 0.5}) {
        const double B[3] = {0, b, 0}, L = Perimeter(2, b);
        for (int quarter = 0; quarter < 2; ++quarter)
            for (double tol : {1e-4, 1e-7, 1e-10}) {
                NK_SPLINE* bs = nullptr;
                ASSERT_EQ(nk_bs_ellipse(C, A, B, A, quarter ? B : A, &bs), 0);
                int nbad = -1;
                const double got = nk_bs_length(bs, tol, &nbad);
                const double want = quarter ? L / 4 : L;
                EXPECT_TRUE(nbad > 0 || std::fabs(got - want) <= tol)
                    << b << " " << quarter << " " << tol << " " << got - want;
                nk_bs_free(&bs);
            }
    }
}

TEST(nk_leng_crv, ToleranceSplitOverSplinesAndSpans)
{
    NkStart();
    // Four quadratics of 5 spans each along the x axis, x(t) = t on
    // [5k, 5k + 5] (the points at the knot averages).
    std::vector<NK_SPLINE*> parts;
    for (int k = 0; k < 4; ++k) {
        NK_SPLINE* bs = nk_bld_bs_kn(3, nullptr, nullptr, 0, 2, 5, 0, 0, 1);
        ShiftKnots(bs, 5.0 * k);
        std::vector<double> pts;
        for (int i = 0; i < 7; ++i) {
            const double x = 5.0 * k + (i == 0 ? 0.0 : i == 6 ? 5.0 : i - 0.5);
            pts.insert(pts.end(), {x, 0.0, 0.0});
        }
        SetPoints(bs, pts);
        parts.push_back(bs);
    }
    NK_CURVE* crv = MakeCurve(parts, 0);
    int nbad = -1;
    EXPECT_NEAR(nk_crv_length(crv, 1e-3, &nbad), 20.0, 1e-12);
    EXPECT_EQ(nbad, 0);
    for (NK_SPLINE* bs : parts) {
        ASSERT_NE(Cache(bs), nullptr);
        EXPECT_EQ(Cache(bs)->tol, 2.5e-4);
    }
    nk_free_crv(&crv);

    // Below the distance tolerance the request is raised to it.
    NK_CURVE* one = MakeCurve({Bezier()}, 0);
    nk_crv_length(one, 1e-9, &nbad);
    EXPECT_EQ(Cache(one->bs0)->tol, 1e-6);
    nk_free_crv(&one);
    EXPECT_EQ(nk_crv_length(nullptr, 1e-3, &nbad), 0.0);
}

TEST(nk_leng_crv, ZeroLengthAndBadSpans)
{
    NkStart();
    // A double interior knot: three spans, one of zero length, which gets
    // no span record.
    NK_SPLINE* bs = MakeBs(2, 2, 0, {0, 0, 1, 1, 2, 2}, {0, 0, 1, 0, 2, 0, 3, 0, 4, 0});
    ASSERT_EQ(bs->n, 3);
    int nbad = -1;
    EXPECT_NEAR(nk_bs_length(bs, 1e-9, &nbad), 4.0, 1e-12);
    EXPECT_EQ(nbad, 0);
    const NK_LEN_CACHE* c = Cache(bs);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->spans, nullptr);
    EXPECT_EQ(c->spans->next->next, c->spans);
    EXPECT_NEAR(c->spans->length, 2.0, 1e-12);
    EXPECT_NEAR(c->spans->next->length, 2.0, 1e-12);
    nk_bs_free(&bs);

    // NaN points: a finite answer, the span counted as bad, also when the
    // length is answered from the cache.
    NK_SPLINE* nan = Bezier();
    nan->node0->next->Pw[1] = NAN;
    const double L = nk_bs_length(nan, 1e-6, &nbad);
    EXPECT_TRUE(std::isfinite(L));
    EXPECT_EQ(nbad, 1);
    EXPECT_EQ(nk_bs_length(nan, 1e-3, &nbad), L);
    EXPECT_EQ(nbad, 1);
    NK_CURVE* crv = MakeCurve({nan}, 0);
    nk_crv_length(crv, 1e-6, &nbad);
    EXPECT_EQ(nbad, 1);
    nk_free_crv(&crv);

    // All points equal: zero speed everywhere, length 0, converged.
    NK_SPLINE* dot = MakeBs(3, 3, 0, {0, 0, 0, 1, 1, 1}, std::vector<double>(12, 2.0));
    EXPECT_EQ(nk_bs_length(dot, 1e-6, &nbad), 0.0);
    EXPECT_EQ(nbad, 0);
    nk_bs_free(&dot);
}

}  // namespace nk_leng_crv_test
