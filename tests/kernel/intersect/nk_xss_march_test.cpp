// Curves of a marched branch along the line x = y where the planes z = 0
// and z = x - y meet: pieces per step, the largest error per curve, broken
// chains, parameter boxes and a stop through the progress ticks.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_o_fixture.h"
#include "tests/kernel/nk_xss_fixture.h"

namespace nk_xss_march_test {

namespace {

// Points at (t, t, 0), on both planes at (u, v) = (t, t).
struct Chain {
    NK_XSS_PT p[4] = {};
    Chain(std::initializer_list<int> codes, std::initializer_list<double> ts)
    {
        const double h = std::sqrt(0.5);
        auto c = codes.begin();
        auto t = ts.begin();
        for (int i = 0; i < 4; ++i, ++c, ++t) {
            NK_XSS_PT& q = p[i];
            q.code = *c;
            q.P[0] = q.P[1] = *t;
            q.T[0] = q.T[1] = h;
            for (NK_XSS_GRP* g : {&q.grpA, &q.grpB}) {
                g->u = g->v = *t;
                g->du = g->dv = 1.0;
            }
            q.next = i < 3 ? &p[i + 1] : nullptr;
            q.prev = i > 0 ? &p[i - 1] : nullptr;
        }
    }
};

struct Planes {
    NK_SURFACE* A = FlatGrid(4, 4);
    NK_SURFACE* B = SlopedGrid(4);
    double domA[4] = {0, 0, 4, 4}, domB[4] = {0, 0, 4, 4};
    NK_SRFD recA = {}, recB = {};
    Planes()
    {
        recA.srf = A;
        recB.srf = B;
    }
    ~Planes()
    {
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
    // One step on its own, for the expected errors.
    void Step(const NK_XSS_PT& a, const NK_XSS_PT& b, double* e)
    {
        const double uvA0[2] = {a.grpA.u, a.grpA.v}, dA0[2] = {a.grpA.du, a.grpA.dv};
        const double uvA1[2] = {b.grpA.u, b.grpA.v}, dA1[2] = {b.grpA.du, b.grpA.dv};
        const double uvB0[2] = {a.grpB.u, a.grpB.v}, dB0[2] = {a.grpB.du, a.grpB.dv};
        const double uvB1[2] = {b.grpB.u, b.grpB.v}, dB1[2] = {b.grpB.du, b.grpB.dv};
        NK_CURVE *c = nullptr, *pa = nullptr, *pb = nullptr;
        ASSERT_EQ(nk_xss_step_crvs(a.P, a.T, b.P, b.T, uvA0, dA0, uvA1, dA1, uvB0, dB0, uvB1,
                                   dB1, B, A, domA, domB, 1e-3, &c, &pa, &pb, &e[0], &e[1],
                                   &e[2]),
                  0);
        nk_free_crv(&c);
        nk_free_crv(&pa);
        nk_free_crv(&pb);
    }
};

struct Result {
    NK_CURVE *crv = nullptr, *pa = nullptr, *pb = nullptr;
    double e[3] = {-1, -1, -1};
    int err = 0;
    ~Result()
    {
        nk_free_crv(&crv);
        nk_free_crv(&pa);
        nk_free_crv(&pb);
    }
    int Run(Planes& s, NK_XSS_PT* first, NK_XSS_PT* last)
    {
        return nk_xss_march_crvs(&s.recA, &s.recB, nullptr, nullptr, nullptr, nullptr, 1e-3, 0.0,
                                 nullptr, first, last, &crv, &pa, &pb, &e[0], &e[1], &e[2], &err);
    }
    bool None() const { return !crv && !pa && !pb; }
};

int stop_ticks(int, int) { return 1; }

}  // namespace

TEST(nk_xss_march, TwoStepsJoined)
{
    NkStart();
    Planes s;
    Chain ch({-1, 1, -1, 0}, {0, 1, 1, 2.5});
    // Skewed parameter directions: B's off in the first step, A's in the
    // second, so each curve's error comes from a different step.
    ch.p[0].grpB.dv = 0.8;
    ch.p[2].grpA.dv = 0.5;
    double e1[3], e2[3];
    s.Step(ch.p[0], ch.p[1], e1);
    s.Step(ch.p[2], ch.p[3], e2);
    ASSERT_LT(e1[1], 1e-15);
    ASSERT_GT(e1[2], 1e-3);
    ASSERT_GT(e2[1], 1e-3);
    ASSERT_LT(e2[2], 1e-15);

    Result r;
    ASSERT_EQ(r.Run(s, &ch.p[0], &ch.p[3]), 1);
    for (NK_CURVE* c : {r.crv, r.pa, r.pb}) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->nbs, 2);
        double dom[2];
        nk_crv_domain(c, dom);
        EXPECT_EQ(dom[0], 0.0);
        EXPECT_EQ(dom[1], 2.0);
    }
    EXPECT_EQ(r.e[1], e2[1]);
    EXPECT_EQ(r.e[2], e1[2]);
    EXPECT_EQ(r.e[0], std::max(e1[0], e2[0]));
    // The 3D curve runs along the line at the chord's pace.
    double P[3];
    nk_eval1_0(1.5, r.crv, P);
    EXPECT_NEAR(P[0], 1.75, 1e-14);
    EXPECT_NEAR(P[1], 1.75, 1e-14);
    EXPECT_EQ(r.err, 0);

    // One step: first to the point after it.
    Result one;
    ASSERT_EQ(one.Run(s, &ch.p[0], &ch.p[1]), 1);
    EXPECT_EQ(one.crv->nbs, 1);
    // An empty chain: success without curves.
    Result none;
    EXPECT_EQ(none.Run(s, nullptr, nullptr), 1);
    EXPECT_TRUE(none.None());
}

TEST(nk_xss_march, BrokenChains)
{
    NkStart();
    Planes s;
    struct Case {
        std::vector<int> codes;
        int last;
    } cases[] = {
        {{-1, 1, 0, 0}, 3},    // the second step starts at code 0
        {{-1, 2, -1, 0}, 3},   // a successor of code 2 is not a closing point
        {{-1, 0, -1, 0}, 3},   // code 0 before last cannot start a step
        {{0, 0, 0, 0}, 1},     // first is no start
        {{-1, -1, 0, 0}, 1},   // a start followed by a start
        {{-1, 1, -1, 0}, 9},   // last never reached: the chain's null end
    };
    for (const Case& c : cases) {
        Chain ch({c.codes[0], c.codes[1], c.codes[2], c.codes[3]}, {0, 1, 2, 3});
        Result r;
        EXPECT_EQ(r.Run(s, &ch.p[0], c.last < 4 ? &ch.p[c.last] : nullptr), 0) << c.codes[1];
        EXPECT_TRUE(r.None());
        EXPECT_EQ(r.err, 0);
    }
    // A cycle of start and closing points that never meets last ends.
    Chain loop({-1, 1, -1, 1}, {0, 1, 2, 3});
    loop.p[3].next = &loop.p[0];
    NK_XSS_PT stray = {};
    Result r;
    EXPECT_EQ(r.Run(s, &loop.p[0], &stray), 0);
    EXPECT_TRUE(r.None());
}

TEST(nk_xss_march, BoxesAndTicks)
{
    NkStart();
    Planes s;
    // A's parameter box [0.5, 1.2] x [0, 9]: the lower u bound narrows the
    // domain, the upper v bound lies outside it and does not; the
    // parameter piece is clamped into [0.5, 1.2] in u.
    NK_MMBOX* box = nk_bld_mmbox(2);
    box->min[0] = 0.5, box->min[1] = 0.0, box->max[0] = 1.2, box->max[1] = 9.0;
    s.recA.box = box;
    Chain ch({-1, 0, 0, 0}, {0, 2, 3, 4});
    Result r;
    ASSERT_EQ(r.Run(s, &ch.p[0], &ch.p[1]), 1);
    double P[2];
    nk_eval1_0(0.0, r.pa, P);
    EXPECT_EQ(P[0], 0.5);
    EXPECT_EQ(P[1], 0.0);
    nk_eval1_0(1.0, r.pa, P);
    EXPECT_EQ(P[0], 1.2);
    EXPECT_EQ(P[1], 2.0);
    s.recA.box = nullptr;
    nk_free_mmbox(&box, 2);

    NK_TICK_FN old = nk_tick_callback(stop_ticks);
    Result stopped;
    EXPECT_EQ(stopped.Run(s, &ch.p[0], &ch.p[1]), 0);
    EXPECT_EQ(stopped.err, -1);
    EXPECT_TRUE(stopped.None());
    nk_tick_callback(old);
}

}  // namespace nk_xss_march_test
