// Procedural splines: evaluation through the record, sampled boxes, zeros,
// nearest points and plane crossings, chord measures and record copies.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "tests/kernel/nk_o_fixture.h"

namespace nk_bs_prc_test {

namespace {

const double kPi = 3.14159265358979323846;

// (cos(pi t / 2), sin(pi t / 2), 0) with derivatives.
int CircleEval(double t, int nd, NK_SPLINE*, double** D)
{
    const double a = kPi / 2;
    for (int k = 0; k <= nd; ++k) {
        if (!D[k])
            continue;
        const double s = std::pow(a, k);
        const double ph = a * t + k * kPi / 2;
        D[k][0] = s * std::cos(ph);
        D[k][1] = s * std::sin(ph);
        D[k][2] = 0;
    }
    return 0;
}

// The straight segment (t, 2t, 0).
int LineEval(double t, int nd, NK_SPLINE*, double** D)
{
    if (D[0])
        nk_v_set3(D[0], t, 2 * t, 0);
    if (nd >= 1 && D[1])
        nk_v_set3(D[1], 1, 2, 0);
    for (int k = 2; k <= nd; ++k)
        if (D[k])
            nk_v_set3(D[k], 0, 0, 0);
    return 0;
}

int FailEval(double, int, NK_SPLINE*, double**) { return 7; }

int frees = 0;
void CountFree(NK_PRC*) { ++frees; }

// A degree-1 spline with knots 0 .. n carrying a procedural record.
NK_SPLINE* Procedural(int n, NK_BS_PRC_EVAL eval, void* user = nullptr,
                      NK_BS_PRC_FREE fr = nullptr)
{
    NK_SPLINE* bs = nk_bld_bs_kn(3, nullptr, nullptr, 0, 1, n, 0, 0, 1);
    NK_PRC* r = nk_bld_prc_bs(bs, 0, 0, 1, nullptr, user, eval, fr);
    nk_sub_add(&bs->sub, r, 23, (int)sizeof(NK_PRC), 1);
    nk_bs_prc_upd(bs);
    return bs;
}

double Quadratic(NK_SPLINE*, double t, void*) { return (t - 0.04) * (t - 0.16); }
double NotANumber(NK_SPLINE*, double, void*) { return NAN; }

}  // namespace

TEST(nk_bs_prc, EvaluationAndBoxGoThroughTheRecord)
{
    NkStart();
    NK_SPLINE* bs = Procedural(4, CircleEval);
    EXPECT_EQ(nk_q_bs_prc(bs), 1);
    // The control points are the curve's points at the knots.
    EXPECT_NEAR(bs->node0->next->Pw[1], 1, 1e-15);
    double P[3];
    ASSERT_GE(nk_eval_bs_pt(0.5, bs, P), 0);
    EXPECT_NEAR(P[0], std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(P[1], std::sqrt(0.5), 1e-15);
    NK_MMBOX* box = nk_bld_mmbox(3);
    ASSERT_EQ(nk_box_bs_prc(bs, 0, box), 0);
    for (int c = 0; c < 2; ++c) {
        EXPECT_NEAR(box->min[c], -1 - 1e-7, 1e-12);
        EXPECT_NEAR(box->max[c], 1 + 1e-7, 1e-12);
    }
    // One span only: the first quarter.
    bs->node = bs->node0;
    ASSERT_EQ(nk_box_bs_prc(bs, 1, box), 0);
    EXPECT_NEAR(box->min[0], -1e-7, 1e-12);
    EXPECT_NEAR(box->max[1], 1 + 1e-7, 1e-12);
    // A start at the end of the domain is unusable.
    bs->node = bs->noden;
    EXPECT_EQ(nk_box_bs_prc(bs, 1, box), 1);
    nk_free_mmbox(&box, 3);
    nk_bs_free(&bs);

    // Without a record, and with a failing evaluator.
    NK_SPLINE* plain = nk_bld_bs_kn(3, nullptr, nullptr, 0, 1, 1, 0, 0, 1);
    double* D[1] = {P};
    EXPECT_EQ(nk_eval_bs_prc(0.5, 0, plain, D), 2);
    EXPECT_EQ(nk_box_bs_prc(plain, 0, nullptr), 1);
    nk_bs_free(&plain);
    bs = Procedural(1, FailEval);
    EXPECT_EQ(nk_eval_bs_prc(0.5, 0, bs, D), 7);
    bs->node = bs->node0;
    EXPECT_EQ(nk_eval_bs_span(0.5, 0, bs, D), -3);
    nk_bs_free(&bs);
}

TEST(nk_bs_prc, ZerosOneBracketPerSampleInterval)
{
    NkStart();
    double z[20];
    // Both zeros lie in the first of five intervals: one is found.
    ASSERT_EQ(nk_bs_zeros(nullptr, Quadratic, nullptr, 0, 1, 2, z), 1);
    EXPECT_NEAR(z[0], 0.04, 1e-7);
    // Ten intervals separate them.
    ASSERT_EQ(nk_bs_zeros(nullptr, Quadratic, nullptr, 0, 1, 20, z), 2);
    EXPECT_NEAR(z[0], 0.04, 1e-7);
    EXPECT_NEAR(z[1], 0.16, 1e-7);
    // NaN samples end in bounded work and report nothing finite.
    const int k = nk_bs_zeros(nullptr, NotANumber, nullptr, 0, 1, 3, z);
    for (int i = 0; i < k; ++i)
        EXPECT_TRUE(std::isfinite(z[i]));
    EXPECT_EQ(nk_bs_zeros(nullptr, Quadratic, nullptr, 1, 0, 3, z), 0);
}

TEST(nk_bs_prc, NearestPointsCrossingsAndSides)
{
    NkStart();
    NK_SPLINE* bs = Procedural(4, CircleEval);
    // The nearest point to (2, 2, 0) on the first quarter is at t = 0.5.
    const double P[3] = {2, 2, 0};
    double t[5];
    ASSERT_GE(nk_near_pt_bs_prc(P, bs, 0, 1, t, 5), 1);
    EXPECT_NEAR(t[0], 0.5, 1e-7);
    // The plane x = 0 is crossed at t = 1 and t = 3.
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0};
    ASSERT_EQ(nk_x_pln_bs_prc(O, X, bs, t, 5), 2);
    EXPECT_NEAR(t[0], 1, 1e-7);
    EXPECT_NEAR(t[1], 3, 1e-7);
    EXPECT_EQ(nk_pln_side_bs_prc(O, X, bs, 1), 0);
    nk_bs_free(&bs);
    // The segment (t, 2t) on [0, 1] touches the plane y = 2 only at t = 1.
    bs = Procedural(1, LineEval);
    const double Q[3] = {0, 2, 0}, Y[3] = {0, 1, 0}, mY[3] = {0, -1, 0};
    EXPECT_EQ(nk_pln_side_bs_prc(Q, Y, bs, 1), -1);
    EXPECT_EQ(nk_pln_side_bs_prc(Q, Y, bs, -1), 0);
    EXPECT_EQ(nk_pln_side_bs_prc(Q, mY, bs, 1), 1);
    nk_bs_free(&bs);
}

TEST(nk_bs_prc, ChordMeasures)
{
    NkStart();
    NK_SPLINE* line = Procedural(2, LineEval);
    NK_CAP rec;
    ASSERT_EQ(nk_chord_bs_prc(line, 0.5, 1.5, &rec), 0);
    EXPECT_NEAR(rec.len, std::sqrt(5.0), 1e-14);
    // Zero but for the sampling's padding (a tenth of its tolerance).
    EXPECT_LT(rec.r, 1e-6);
    EXPECT_LT(rec.k, 2e-4);
    EXPECT_NEAR(rec.P0[0], 0.5, 1e-15);
    EXPECT_EQ(nk_chord_bs_prc(line, 1, 1 + 1e-8, &rec), 1);
    nk_bs_free(&line);
    // A quarter circle: its chord is sqrt 2 long, the arc bulges by
    // 1 - sqrt(1/2), and its ends turn 45 degrees from the chord.
    NK_SPLINE* arc = Procedural(1, CircleEval);
    ASSERT_EQ(nk_chord_bs_prc(arc, 0, 1, &rec), 0);
    EXPECT_NEAR(rec.len, std::sqrt(2.0), 1e-14);
    EXPECT_NEAR(rec.r, 1 - std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(rec.k, 0.5, 1e-3);
    nk_bs_free(&arc);
}

TEST(nk_bs_prc, CopiesShareTheMastersData)
{
    NkStart();
    frees = 0;
    int user = 5;
    NK_SPLINE* bs = Procedural(2, CircleEval, &user, CountFree);
    NK_SPLINE* cp = nk_bld_bs_kn(3, nullptr, nullptr, 0, 1, 2, 0, 0, 1);
    ASSERT_EQ(nk_bs_prc_copy(bs, cp, 0), 0);
    NK_PRC* r = (NK_PRC*)nk_sub_find(&cp->sub, 23);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->user, &user);
    EXPECT_EQ(r->master, nk_sub_find(&bs->sub, 23));
    EXPECT_EQ(r->owner, cp);
    double P[3];
    ASSERT_GE(nk_eval_bs_pt(1, cp, P), 0);
    EXPECT_NEAR(P[1], 1, 1e-15);
    nk_bs_free(&cp);
    EXPECT_EQ(frees, 0);
    nk_bs_free(&bs);
    EXPECT_EQ(frees, 1);
    NK_SPLINE* plain = nk_bld_bs_kn(3, nullptr, nullptr, 0, 1, 1, 0, 0, 1);
    EXPECT_EQ(nk_bs_prc_copy(plain, plain, 0), 1);
    nk_bs_free(&plain);
}

}  // namespace nk_bs_prc_test
