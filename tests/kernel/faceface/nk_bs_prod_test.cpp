// Spline products and sums checked against the pointwise products and sums
// of their operands at many parameters; the smoothness test at kinks,
// smooth double knots and bad arguments; sign runs and root chains.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"
#include "tests/kernel/nk_crv_fixture.h"

namespace nk_bs_prod_test {

namespace {

// x^2 on [0, 1] and the cubic line (0,0,0) to (3,3,3), both one Bezier span.
NK_SPLINE* Square() { return MakeBs(1, 2, 0, {0, 0, 1, 1}, {0, 0, 1}); }
NK_SPLINE* Line3() { return MakeBs(3, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}); }

// A two-span cubic of dimension 3 on [0, 2] and a rational two-span
// quadratic of dimension 3 with its breaks elsewhere.
NK_SPLINE* Cubic2()
{
    return MakeBs(3, 3, 0, {0, 0, 0, 1, 2, 2, 2},
                  {0, 0, 0, 1, 2, -1, 2, 0, 1, 3, 1, 0, 4, -1, 2});
}
NK_SPLINE* RatQuad()
{
    return MakeBs(3, 2, 1, {0, 0, 0.5, 2, 2},
                  {1, 0, 0, 1, 1, 1, 0, 2, 0, 1, 1, 0.5, -1, 0, 2, 1.5});
}

void Cross(const double* a, const double* b, void*, double* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Checks bs against fn(t) at 41 parameters of its domain.
template <class F>
void ExpectCurve(NK_SPLINE* bs, F fn, double tol)
{
    const BsData d = Read(bs);
    for (int i = 0; i <= 40; ++i) {
        const double t = Start(bs) + (End(bs) - Start(bs)) * i / 40.0;
        const std::vector<double> got = DeBoor(d, t), want = fn(t);
        ASSERT_EQ(got.size(), want.size());
        for (size_t c = 0; c < got.size(); ++c)
            EXPECT_NEAR(got[c], want[c], tol) << "t " << t << " coordinate " << c;
    }
}

}  // namespace

TEST(nk_bs_prod, ScalarTimesCubicLine)
{
    NkStart();
    NK_SPLINE* s = Square();
    NK_SPLINE* l = Line3();
    NK_SPLINE* p = nk_bs_prod(l, s, 1, nullptr, nullptr, 0);  // the scalar goes first
    ASSERT_TRUE(p);
    EXPECT_EQ(p->dim, 3);
    EXPECT_EQ(p->m, 5);
    EXPECT_EQ(p->rat, 0);
    const std::vector<double> v = DeBoor(Read(p), 0.5);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(v[(size_t)c], 0.375, 1e-15);
    EXPECT_EQ(nk_bs_prod(l, l, 1, nullptr, nullptr, 0), nullptr);  // neither is scalar
    EXPECT_EQ(nk_bs_prod(s, l, 2, nullptr, nullptr, 0), nullptr);  // dimensions differ
    EXPECT_EQ(nk_bs_prod(s, l, 0, nullptr, nullptr, 3), nullptr);  // no callback
    nk_bs_free(&p);
    nk_bs_free(&s);
    nk_bs_free(&l);
}

TEST(nk_bs_prod, ProductsOfSplinesMatchPointwiseProducts)
{
    NkStart();
    NK_SPLINE* a = Cubic2();
    NK_SPLINE* b = RatQuad();
    const BsData da = Read(a), db = Read(b);
    auto A = [&](double t) { return DeBoor(da, t); };
    auto B = [&](double t) { return DeBoor(db, t); };
    struct Case {
        int type;
        NK_BS_PROD_FN fn;
        int b;
    } cases[] = {{2, nullptr, 0}, {3, nullptr, 0}, {4, nullptr, 0}, {0, Cross, 3}};
    for (const Case& c : cases) {
        NK_SPLINE* p = nk_bs_prod(a, b, c.type, c.fn, nullptr, c.b);
        ASSERT_TRUE(p) << c.type;
        EXPECT_EQ(p->m, 5);
        EXPECT_EQ(p->rat, -1);
        ExpectCurve(p, [&](double t) {
            const std::vector<double> x = A(t), y = B(t);
            if (c.type == 2)
                return std::vector<double>{x[0] * y[0] + x[1] * y[1] + x[2] * y[2]};
            if (c.type == 4)
                return std::vector<double>{x[0] * y[0], x[1] * y[1], x[2] * y[2]};
            std::vector<double> z(3);
            Cross(x.data(), y.data(), nullptr, z.data());
            return z;
        }, 1e-12);
        // Breaks of both operands: 0.5, 1 and the ends, each of full multiplicity.
        const auto runs = KnotRuns(p);
        ASSERT_EQ(runs.size(), 4u);
        EXPECT_EQ(runs[1].first, 0.5);
        EXPECT_EQ(runs[1].second, 5);
        EXPECT_EQ(runs[2].first, 1.0);
        nk_bs_free(&p);
    }
    nk_bs_free(&a);
    nk_bs_free(&b);
}

TEST(nk_bs_prod, SumsAndDifferences)
{
    NkStart();
    NK_SPLINE* a = Cubic2();
    NK_SPLINE* b = RatQuad();
    NK_SPLINE* c = MakeBs(3, 2, 0, {0, 0, 1.5, 2, 2}, {0, 1, 0, 1, 1, 1, 2, 0, 1, 1, 1, 3});
    const BsData da = Read(a), db = Read(b), dc = Read(c);
    struct Case {
        NK_SPLINE* x;
        const BsData* dx;
        NK_SPLINE* y;
        const BsData* dy;
        int type;
        int m, rat;
    } cases[] = {
        {a, &da, c, &dc, 1, 3, 0},   // non-rational: raised to the higher degree
        {a, &da, c, &dc, 2, 3, 0},
        {a, &da, b, &db, 2, 6, -1},  // rational: cross-multiplied weights
        {b, &db, b, &db, 1, 2, -1},  // equal weights combine directly
    };
    for (const Case& k : cases) {
        const NK_BS_SUM_ARGS args = {k.x, k.y, k.type, nullptr, nullptr};
        NK_SPLINE* s = nk_bs_sum(&args);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->m, k.m);
        EXPECT_EQ(s->rat, k.rat);
        ExpectCurve(s, [&](double t) {
            std::vector<double> x = DeBoor(*k.dx, t), y = DeBoor(*k.dy, t);
            for (int i = 0; i < 3; ++i)
                x[(size_t)i] += k.type == 1 ? y[(size_t)i] : -y[(size_t)i];
            return x;
        }, 1e-12);
        nk_bs_free(&s);
    }
    NK_SPLINE* d = nk_bs_diff(b, b);  // the zero curve
    ExpectCurve(d, [](double) { return std::vector<double>{0, 0, 0}; }, 0.0);
    nk_bs_free(&d);
    NK_SPLINE* sq = Square();
    const NK_BS_SUM_ARGS bad = {a, sq, 1, nullptr, nullptr};
    EXPECT_EQ(nk_bs_sum(&bad), nullptr);
    EXPECT_EQ(nk_bs_cp_op(a, sq, 1, nullptr, nullptr), 1);
    nk_bs_free(&sq);
    nk_bs_free(&a);
    nk_bs_free(&b);
    nk_bs_free(&c);
}

TEST(nk_bs_prod, SmoothnessAtFullKnots)
{
    NkStart();
    // Two quadratic spans meeting with a double knot at 1: C1 when the
    // middle point lies halfway between its neighbours, a kink otherwise.
    NK_SPLINE* smooth = MakeBs(2, 2, 0, {0, 0, 1, 1, 2, 2}, {0, 0, 1, 1, 2, 2, 3, 3, 4, 0});
    NK_SPLINE* kink = MakeBs(2, 2, 0, {0, 0, 1, 1, 2, 2}, {0, 0, 1, 1, 2, 2, 3, 2, 4, 2});
    NK_SPLINE* one = Square();
    struct Case {
        NK_SPLINE* bs;
        double tol;
        int mode, want;
    } cases[] = {
        {smooth, 0, 0, 1},          {kink, 0, 0, 0},      {kink, 0, -1, 0},
        {kink, 1.5, 1, 1},          // the kink turns by 45 degrees
        {kink, 0.7, 1, 0},          {kink, M_PI / 2, 1, -2},
        {kink, -1, 0, -2},          {kink, 0, 2, -3},
        {one, 0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nk_bs_q_smooth(c.bs, c.tol, c.mode), c.want) << c.tol << " " << c.mode;
    double at = -1;
    EXPECT_EQ(nk_bs_q_smooth_at(kink, 0, 0, &at), 0);
    EXPECT_EQ(at, 1.0);
    // The walk starts at the current node: past the kink nothing is found.
    kink->node = kink->noden;
    EXPECT_EQ(nk_bs_q_smooth(kink, 0, 0), 1);
    kink->node = nullptr;
    EXPECT_EQ(nk_bs_q_smooth(kink, 0, 0), -1);
    kink->node = kink->node0;
    nk_bs_free(&smooth);
    nk_bs_free(&kink);
    nk_bs_free(&one);
}

TEST(nk_bs_prod, SignRunsAndRootChains)
{
    int small = 0, pos = 0, neg = 0;
    const double xs[] = {1, 2, 0, -1e-9, -3};
    const int want[][3] = {{0, 1, 0}, {0, 2, 0}, {1, 3, 1}, {2, 0, 2}, {0, 0, 3}};
    for (int i = 0; i < 5; ++i) {
        nk_sign_run(xs[i], 1e-6, &small, &pos, &neg);
        EXPECT_EQ(small, want[i][0]);
        EXPECT_EQ(pos, want[i][1]);
        EXPECT_EQ(neg, want[i][2]);
    }
    NK_BS_ROOT* a = nk_root_chain_add(nullptr);
    NK_BS_ROOT* b = nk_root_chain_add(a);
    NK_BS_ROOT* c = nk_root_chain_add(a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->prev, b);
    EXPECT_EQ(c->next, nullptr);
    EXPECT_EQ(c->order + c->where + c->isolated, 0);
    EXPECT_EQ(nk_root_chain_free(&c), 0);  // from any member
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(nk_root_chain_free(&c), 1);
}

}  // namespace nk_bs_prod_test
