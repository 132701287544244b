// The damped Newton driver: one span per step with the 0.1 % allowance,
// crossing spans and the seam of a closed spline, halving steps that do not
// help, the convergence budget and the error flag.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_crv_fixture.h"

namespace nk_newton2_test {

namespace {
// x(t) = t on [0, 4] in four degree-1 spans; the target is data.
struct Target {
    double target = 3.5;
    int evals = 0;
    double fixed = -1;  // a residual to report whatever t is (when >= 0)
    bool fail = false;
    std::vector<double> seen;
};

void eval(NK_NEWTON2* rec)
{
    Target* r = (Target*)rec->data;
    ++r->evals;
    r->seen.push_back(rec->tb[0]);
    rec->res = r->fixed >= 0 ? r->fixed : std::fabs(rec->tb[0] - r->target) / 1e-9;
    if (r->fail)
        rec->error = 1;
}

void step(NK_NEWTON2* rec)
{
    Target* r = (Target*)rec->data;
    rec->pb[0] = r->fixed >= 0 ? rec->tb[0] + 0.5 : r->target;
}

struct Newton : ::testing::Test {
    NK_SPLINE* bs = nullptr;
    NK_SPLINE* arr[1] = {};
    int closed[1] = {0};
    double tb[1] = {0.5}, pb[1] = {0};
    Target run;
    NK_NEWTON2 rec = {};
    void SetUp() override
    {
        NkStart();
        bs = MakeBs(1, 1, 0, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4});
        arr[0] = bs;
        rec.ns = 1;
        rec.bs = arr;
        rec.bs_closed = closed;
        rec.tb = tb;
        rec.pb = pb;
        rec.step = step;
        rec.eval = eval;
        rec.data = &run;
        rec.iters = 20;
        rec.conv = 2;
    }
    void TearDown() override { nk_bs_free(&bs); }
};
}  // namespace

TEST_F(Newton, WalksSpanBySpanToTheRoot)
{
    EXPECT_EQ(nk_newton2_solve(&rec), 0);
    EXPECT_DOUBLE_EQ(tb[0], 3.5);
    // The first step stops at the end of the first span (within 0.1 % of a
    // span past it, snapped), the next crosses into the second.
    ASSERT_GE(run.seen.size(), 3u);
    EXPECT_EQ(run.seen[1], 1.0);
    EXPECT_EQ(*bs->node->t, 3.0);
}

TEST_F(Newton, HalvesUselessStepsAndStops)
{
    run.fixed = 5;  // nothing ever helps
    rec.iters = 1;
    EXPECT_EQ(nk_newton2_solve(&rec), 1);
    EXPECT_EQ(run.evals, 6);  // the start, then lambda 1, 0.5, 0.25, 0.125, 0.0625
    EXPECT_DOUBLE_EQ(tb[0], 0.5 + 0.0625 * 0.5);
    run.fail = true;
    EXPECT_EQ(nk_newton2_solve(&rec), -1);
}

TEST_F(Newton, ConvergenceBudget)
{
    run.fixed = 0.5;  // converged from the start: two attempts are allowed
    rec.iters = 10;
    EXPECT_EQ(nk_newton2_solve(&rec), 0);
    EXPECT_EQ(run.evals, 3);
    EXPECT_EQ(rec.conv, 0);
}

TEST_F(Newton, ClosedSplineWrapsAtItsSeam)
{
    int side = 0;
    tb[0] = 4;
    nk_bs_par_locate(bs, &tb[0], &side);
    EXPECT_EQ(side, 1);
    pb[0] = 4.5;
    int sides[1] = {side};
    nk_bs_par_step(&rec, 1.0, sides, 0);  // open: stays at the end
    EXPECT_EQ(tb[0], 4);
    closed[0] = 1;
    nk_bs_par_step(&rec, 1.0, sides, 0);
    EXPECT_EQ(tb[0], 0);
    EXPECT_EQ(sides[0], -1);
    EXPECT_EQ(bs->node, bs->node0);
    double t = 7;
    nk_bs_par_locate(bs, &t, &side);
    EXPECT_EQ(t, 4);
    EXPECT_EQ(side, 1);
}

// Curve parameters move from the last span of one spline to the first of
// the next.
TEST_F(Newton, CurveParametersCrossSplines)
{
    const double A[] = {0}, B[] = {1}, C[] = {2};
    NK_SPLINE* s0 = MakeLine(1, A, B, 0, 1);
    NK_SPLINE* s1 = MakeLine(1, B, C, 1, 2);
    NK_CURVE* crv = MakeCurve({s0, s1}, 0);
    NK_CURVE* crvs[1] = {crv};
    int cclosed[1] = {0};
    double tc[1] = {1.0}, pc[1] = {1.5};
    rec.ns = 0;
    rec.nc = 1;
    rec.crv = crvs;
    rec.crv_closed = cclosed;
    rec.tc = tc;
    rec.pc = pc;
    crv->bs = s0;
    s0->node = s0->node0;
    int sides[1] = {1};
    nk_crv_par_step(&rec, 1.0, sides, 0);
    EXPECT_EQ(crv->bs, s1);
    EXPECT_EQ(tc[0], 1.0);
    EXPECT_EQ(sides[0], -1);
    nk_crv_par_step(&rec, 1.0, sides, 0);
    EXPECT_EQ(tc[0], 1.5);
    nk_free_crv(&crv);
}

}  // namespace nk_newton2_test
