// Zeros of spline functions: the quadratics of the Bernstein cases, a cubic
// with known roots over two spans (one of them on the knot), zero stretches
// joined across a knot, degree lowering, and bracket refinement.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"
#include "tests/kernel/nk_crv_fixture.h"

namespace nk_bs_fun_test {

namespace {

struct Rec {
    double t;
    int where, order, isolated, before, after;
};

std::vector<Rec> Chain(NK_BS_ROOT* r)
{
    std::vector<Rec> v;
    for (; r; r = r->next)
        v.push_back({r->t, r->where, r->order, r->isolated, r->sign_before, r->sign_after});
    return v;
}

std::vector<Rec> RootsOf(NK_SPLINE* bs)
{
    NK_BS_ROOT* r = nk_bs_fun_roots(bs);
    std::vector<Rec> v = Chain(r);
    nk_root_chain_free(&r);
    nk_bs_free(&bs);
    return v;
}

// The cubic (t - a)(t - b)(t - c) as a spline on the knots given: each
// control value is the polynomial's blossom at the three knots it spans.
NK_SPLINE* CubicWithRoots(double a, double b, double c, const std::vector<double>& knots)
{
    std::vector<double> vals;
    const int npts = (int)knots.size() - 2;
    for (int i = 0; i < npts; ++i) {
        const double x = knots[(size_t)i], y = knots[(size_t)i + 1], z = knots[(size_t)i + 2];
        vals.push_back(x * y * z - (a + b + c) * (x * y + y * z + z * x) / 3 +
                       (a * b + b * c + c * a) * (x + y + z) / 3 - a * b * c);
    }
    return MakeBs(1, 3, 0, knots, vals);
}

}  // namespace

TEST(nk_bs_fun, BernsteinQuadratics)
{
    NkStart();
    auto quad = [](double a, double b, double c) {
        return MakeBs(1, 2, 0, {0, 0, 1, 1}, {a, b, c});
    };
    std::vector<Rec> v = RootsOf(quad(-0.25, -0.25, 0.75));
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].t, 0.5);  // exactly, from the closed-form start
    EXPECT_EQ(v[0].order, 0);
    EXPECT_EQ(v[0].before, -1);
    EXPECT_EQ(v[0].after, 1);
    EXPECT_EQ(v[0].where, 0);
    EXPECT_EQ(v[0].isolated, 1);
    v = RootsOf(quad(0.25, -0.25, 0.25));
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].t, 0.5);
    EXPECT_EQ(v[0].order, 1);
    EXPECT_EQ(v[0].before, 1);
    EXPECT_EQ(v[0].after, 1);
    v = RootsOf(quad(1e-9, 1e-9, 1e-9));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].where, -2);
    EXPECT_EQ(v[1].where, 2);
    for (const Rec& r : v) {
        EXPECT_EQ(r.order, 2);
        EXPECT_EQ(r.isolated, 0);
        EXPECT_EQ(r.before, 0);
        EXPECT_EQ(r.after, 0);
    }
    NK_SPLINE* one = quad(1, 1, 1);
    EXPECT_EQ(nk_bs_fun_roots(one), nullptr);
    nk_bs_free(&one);
    EXPECT_EQ(nk_bs_fun_roots(nullptr), nullptr);
}

TEST(nk_bs_fun, CubicRootsOverSpans)
{
    NkStart();
    std::vector<Rec> v = RootsOf(CubicWithRoots(0.3, 1.2, 1.7, {0, 0, 0, 1, 2, 2, 2}));
    ASSERT_EQ(v.size(), 3u);
    const double want[] = {0.3, 1.2, 1.7};
    int sign = -1;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v[(size_t)i].t, want[i], 1e-14);
        EXPECT_EQ(v[(size_t)i].where, 0);
        EXPECT_EQ(v[(size_t)i].order, 0);
        EXPECT_EQ(v[(size_t)i].before, sign);
        EXPECT_EQ(v[(size_t)i].after, -sign);
        sign = -sign;
    }
    // A root on an interior knot comes once from each side of it (a knot of
    // full multiplicity, where the value there is a control value, exact).
    v = RootsOf(CubicWithRoots(0.5, 1.0, 1.5, {0, 0, 0, 1, 1, 1, 2, 2, 2}));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0].t, 0.5, 1e-14);
    EXPECT_EQ(v[1].t, 1.0);
    EXPECT_EQ(v[1].where, 1);
    EXPECT_EQ(v[2].t, 1.0);
    EXPECT_EQ(v[2].where, -1);
    EXPECT_NEAR(v[3].t, 1.5, 1e-14);
}

TEST(nk_bs_fun, ZeroStretchesJoinAcrossKnots)
{
    NkStart();
    // Piecewise linear 1, 0, 0, 0, -1 on the knots 0 .. 4: zero on [1, 3].
    std::vector<Rec> v = RootsOf(MakeBs(1, 1, 0, {0, 1, 2, 3, 4}, {1, 0, 0, 0, -1}));
    std::vector<Rec> stretch;
    for (const Rec& r : v)
        if (!r.isolated)
            stretch.push_back(r);
    ASSERT_EQ(stretch.size(), 2u);
    EXPECT_EQ(stretch[0].t, 1.0);
    EXPECT_EQ(stretch[0].where, -1);
    EXPECT_EQ(stretch[1].t, 3.0);
    EXPECT_EQ(stretch[1].where, 1);
    for (const Rec& r : v)
        EXPECT_NE(r.t, 2.0);
}

TEST(nk_bs_fun, BernsteinSearchAndRefinement)
{
    NkStart();
    double c[4] = {0, 1, 2, 3};  // a line written as a cubic
    double roots[8];
    int m = 3;
    EXPECT_EQ(nk_bez_fun_roots(c, &m, roots), 1);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(roots[0], 0.0);
    double e[3] = {1, 2, 4};  // no root in [0, 1], though the line of its derivative has one outside
    m = 2;
    EXPECT_EQ(nk_bez_fun_roots(e, &m, roots), 0);
    // Degree 12: the search's scratch leaves the stack.
    double big[13];
    for (int i = 0; i <= 12; ++i)
        big[i] = (i / 12.0 - 0.2) * (i / 12.0 - 0.6);  // a convex chain crossing zero twice
    m = 12;
    const int k = nk_bez_fun_roots(big, &m, roots);
    ASSERT_EQ(k, 2);
    for (int i = 0; i < k; ++i) {
        double f, df;
        nk_bez_fun_eval(roots[i], big, 12, &f, &df);
        EXPECT_NEAR(f, 0.0, 1e-15);
    }
    const double q[3] = {1, -1, 1};
    EXPECT_EQ(nk_bez_fun_root(0.0, 0.1, q, 2), -1.0);  // no sign change
    const double r[3] = {0, 1, 2};
    EXPECT_EQ(nk_bez_fun_root(0.0, 0.5, r, 2), 0.0);  // the end is a root
}

}  // namespace nk_bs_fun_test
