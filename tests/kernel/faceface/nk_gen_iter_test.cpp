// The generic parameter iteration: span by span moves of a spline parameter,
// clamping without wrap, refusal of oversized contexts, and the foot-point
// client on a sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/kernel/nk_srf_ana_fixture.h"
#include "tests/kernel/nk_topo_fixture.h"

namespace nk_gen_iter_test {

namespace {
struct GenIter : ::testing::Test {
    void SetUp() override { NkStart(); }
};

// Objective (t - goal)^2 / tol^2 with target goal; every evaluated t kept.
struct Walk {
    double goal;
    std::vector<double> seen;
};
void WalkEval(NK_GEN_ITER* c)
{
    Walk* w = (Walk*)c->user;
    w->seen.push_back(c->bsT[0]);
    double d = (c->bsT[0] - w->goal) / 1e-6;
    c->value = d * d;
}
void WalkStep(NK_GEN_ITER* c)
{
    c->bsTarget[0] = ((Walk*)c->user)->goal;
}

// A 1-D cubic spline with uniform knots on [0, 4].
NK_SPLINE* FourSpans()
{
    NK_SPLINE* bs = nk_bld_bs_kn(1, nullptr, nullptr, 0, 3, 4, 0, 0, 1);
    return bs;
}

int Iterate(NK_SPLINE* bs, double* t, double goal, int wrap, Walk* w, int nBs = 1)
{
    NK_GEN_ITER ctx{};
    NK_SPLINE* bss[NK_GEN_ITER_MAX + 1];
    for (auto& b : bss)
        b = bs;
    int32_t wr[NK_GEN_ITER_MAX + 1];
    double T[NK_GEN_ITER_MAX + 1], G[NK_GEN_ITER_MAX + 1];
    for (int i = 0; i <= NK_GEN_ITER_MAX; ++i)
        wr[i] = wrap, T[i] = *t, G[i] = *t;
    w->goal = goal;
    ctx.nBs = nBs;
    ctx.bs = bss;
    ctx.bsWrap = wr;
    ctx.bsT = T;
    ctx.bsTarget = G;
    ctx.eval = WalkEval;
    ctx.step = WalkStep;
    ctx.user = w;
    ctx.maxSteps = 30;
    ctx.extraRounds = 2;
    int r = nk_gen_iter(&ctx);
    *t = T[0];
    return r;
}
}  // namespace

TEST_F(GenIter, TargetBeyondTheSpanStopsAtItsEndFirst)
{
    NK_SPLINE* bs = FourSpans();
    ASSERT_TRUE(bs);
    Walk w;
    double t = 0.5;
    EXPECT_EQ(Iterate(bs, &t, 2.5, 0, &w), 0);
    EXPECT_NEAR(t, 2.5, 1e-9);
    // The walk rests exactly on the knots 1 and 2 on its way.
    ASSERT_GE(w.seen.size(), 3u);
    EXPECT_EQ(w.seen[1], 1.0);
    bool at2 = false;
    for (double s : w.seen) {
        EXPECT_LE(s, 2.5 + 1e-12);
        at2 = at2 || s == 2.0;
    }
    EXPECT_TRUE(at2);
    nk_bs_free(&bs);
}

TEST_F(GenIter, WithoutWrapTheStartHolds)
{
    NK_SPLINE* bs = FourSpans();
    Walk w;
    double t = 0.5;
    EXPECT_EQ(Iterate(bs, &t, -3.0, 0, &w), 1);
    EXPECT_EQ(t, 0.0);
    for (double s : w.seen)
        EXPECT_GE(s, 0.0);
    nk_bs_free(&bs);
}

TEST_F(GenIter, OversizedContextIsRefused)
{
    NK_SPLINE* bs = FourSpans();
    Walk w;
    double t = 0.5;
    EXPECT_EQ(Iterate(bs, &t, 1.5, 0, &w, NK_GEN_ITER_MAX + 1), -1);
    EXPECT_TRUE(w.seen.empty());
    nk_bs_free(&bs);
}

TEST_F(GenIter, FootOnLargeSphere)
{
    double c0[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* S = nk_srf_sphere(c0, 2, &code);
    ASSERT_TRUE(S);
    // The parameters of (0, 0, 2), found from a grid of starts.
    double top[3] = {0, 0, 2}, u = 0, v = 0, best = 1e300, U[2], V[2];
    nk_srf_domain(S, U, V);
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            double a = U[0] + (U[1] - U[0]) * i / 8, b = V[0] + (V[1] - V[0]) * j / 8, Q[3];
            if (nk_srf_foot_gen(S, top, &a, &b, Q) < 0)
                continue;
            double d = std::hypot(Q[0], Q[1], Q[2] - 2);
            if (d < best)
                best = d, u = a, v = b;
        }
    ASSERT_LT(best, 1e-9);
    double P[3] = {0, 3, 4}, Q[3];
    EXPECT_EQ(nk_srf_foot_gen(S, P, &u, &v, Q), 0);
    EXPECT_NEAR(Q[0], 0.0, 1e-9);
    EXPECT_NEAR(Q[1], 1.2, 1e-9);
    EXPECT_NEAR(Q[2], 1.6, 1e-9);
    nk_free_srf(&S);
}

}  // namespace nk_gen_iter_test
