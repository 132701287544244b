// Spline derivatives against closed forms and central differences: a line,
// a rational quarter circle, a multi-knot cubic, a kinked cubic that comes
// back as a ring of two; the weight function and the reciprocal.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"
#include "tests/kernel/nk_crv_fixture.h"

namespace nk_bs_deriv_test {

namespace {

NK_SPLINE* QuarterCircle()
{
    const double s = std::sqrt(0.5);
    return MakeBs(2, 2, 1, {0, 0, 1, 1}, {1, 0, 1, 1, 1, s, 0, 1, 1});
}

int RingSize(NK_SPLINE* bs)
{
    int n = 1;
    for (NK_SPLINE* p = bs->next; p != bs; p = p->next)
        ++n;
    return n;
}

// The derivative's values against central differences of the curve, away
// from the knots (where the second derivative jumps).
void ExpectDerivative(NK_SPLINE* d, const BsData& curve, double t0, double t1, double tol)
{
    const BsData dd = Read(d);
    for (int i = 0; i < 20; ++i) {
        const double t = t0 + (t1 - t0) * (i + 0.3) / 20.0, h = 1e-5;
        const std::vector<double> a = DeBoor(curve, t - h), b = DeBoor(curve, t + h);
        const std::vector<double> got = DeBoor(dd, t);
        for (size_t c = 0; c < got.size(); ++c)
            EXPECT_NEAR(got[c], (b[c] - a[c]) / (2 * h), tol) << "t " << t;
    }
}

}  // namespace

TEST(nk_bs_deriv, LineGivesItsConstantVelocity)
{
    NkStart();
    NK_SPLINE* l = MakeBs(3, 1, 0, {0, 4}, {0, 0, 0, 2, 0, 0});
    NK_SPLINE* d = nk_bs_deriv(l);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->m, 1);
    EXPECT_EQ(d->next, d);
    EXPECT_EQ(Read(d).pts, (std::vector<double>{0.5, 0, 0, 0.5, 0, 0}));
    EXPECT_EQ(Start(d), 0.0);
    EXPECT_EQ(End(d), 4.0);
    nk_bs_free(&d);
    nk_bs_free(&l);
}

TEST(nk_bs_deriv, RationalQuarterCircle)
{
    NkStart();
    NK_SPLINE* q = QuarterCircle();
    NK_SPLINE* d = nk_bs_deriv(q);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->m, 4);
    EXPECT_EQ(d->rat, -1);
    const BsData dd = Read(d);
    const double want[3][2] = {{0, 1.4142135623730951},
                               {-1.1715728752538099, 1.1715728752538099},
                               {-1.4142135623730951, 0}};
    for (int i = 0; i < 3; ++i) {
        const std::vector<double> v = DeBoor(dd, 0.5 * i);
        EXPECT_NEAR(v[0], want[i][0], 1e-12);
        EXPECT_NEAR(v[1], want[i][1], 1e-12);
    }
    nk_bs_free(&d);
    nk_bs_free(&q);
}

TEST(nk_bs_deriv, CubicsWithInteriorKnots)
{
    NkStart();
    // A simple knot at 1 and a C1 triple knot at 2 (the point there halfway
    // between its neighbours with equal spans on both sides).
    NK_SPLINE* c = MakeBs(2, 3, 0, {0, 0, 0, 1, 2, 2, 2, 3, 3, 3},
                          {0, 0, 1, 2, 2, 1, 3, 0, 4, 1, 5, 2, 5, 3, 4, 4});
    NK_SPLINE* d = nk_bs_deriv(c);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->next, d);
    EXPECT_EQ(d->m, 2);
    ExpectDerivative(d, Read(c), 0, 3, 1e-8);
    nk_bs_free(&d);
    nk_bs_free(&c);
    // Not C1 at the triple knot: a ring of two derivatives, [0, 2] then [2, 3].
    NK_SPLINE* k = MakeBs(2, 3, 0, {0, 0, 0, 1, 2, 2, 2, 3, 3, 3},
                          {0, 0, 1, 2, 2, 1, 3, 0, 4, 2, 5, 2, 5, 3, 4, 4});
    d = nk_bs_deriv(k);
    ASSERT_TRUE(d);
    EXPECT_EQ(RingSize(d), 2);
    EXPECT_EQ(Start(d), 0.0);
    EXPECT_EQ(End(d), 2.0);
    EXPECT_EQ(Start(d->next), 2.0);
    EXPECT_EQ(End(d->next), 3.0);
    ExpectDerivative(d, Read(k), 0, 2, 1e-8);
    ExpectDerivative(d->next, Read(k), 2, 3, 1e-8);
    nk_bs_ring_free(&d);
    nk_bs_free(&k);
}

TEST(nk_bs_deriv, RationalTwoSpans)
{
    NkStart();
    NK_SPLINE* r = MakeBs(3, 2, 1, {0, 0, 0.5, 2, 2},
                          {1, 0, 0, 1, 1, 1, 0, 2, 0, 1, 1, 0.5, -1, 0, 2, 1.5});
    NK_SPLINE* d = nk_bs_deriv(r);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->m, 4);
    ExpectDerivative(d, Read(r), 0, 2, 1e-7);
    nk_bs_free(&d);
    nk_bs_free(&r);
}

TEST(nk_bs_deriv, WeightFunctionAndReciprocal)
{
    NkStart();
    NK_SPLINE* q = QuarterCircle();
    NK_SPLINE* w = nk_bs_weight_fn(q);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->dim, 1);
    EXPECT_EQ(w->rat, 0);
    EXPECT_EQ(Read(w).pts, (std::vector<double>{1, std::sqrt(0.5), 1}));
    EXPECT_EQ(nk_bs_recip(q), nullptr);  // not scalar
    NK_SPLINE* r = nk_bs_recip(w);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rat, -1);
    const BsData dw = Read(w), dr = Read(r);
    for (double t : {0.0, 0.3, 0.5, 1.0})
        EXPECT_NEAR(DeBoor(dr, t)[0] * DeBoor(dw, t)[0], 1.0, 1e-15);
    // The reciprocal of the reciprocal is the function again.
    NK_SPLINE* rr = nk_bs_recip(r);
    for (double t : {0.0, 0.3, 0.5, 1.0})
        EXPECT_NEAR(DeBoor(Read(rr), t)[0], DeBoor(dw, t)[0], 1e-15);
    nk_bs_free(&rr);
    nk_bs_free(&r);
    nk_bs_free(&w);
    nk_bs_free(&q);
}

}  // namespace nk_bs_deriv_test
