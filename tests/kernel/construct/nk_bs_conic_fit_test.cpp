// Conic pieces of a callback curve: a segment in one straight piece, a
// quarter circle in one exact piece, a full circle in joined exact pieces,
// and a callback that fails.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"

namespace nk_bs_conic_fit_test {

namespace {
struct TolInit {
    TolInit()
    {
        static const int done = nk_init();
        (void)done;
    }
} tol_init;

int segment(double t, void*, double* P, double* T, int*)
{
    nk_v_set3(P, t, 2 * t, 0);
    nk_v_set3(T, 1, 2, 0);
    return 0;
}

int circle(double t, void*, double* P, double* T, int*)
{
    nk_v_set3(P, std::cos(t), std::sin(t), 1);
    nk_v_set3(T, -std::sin(t), std::cos(t), 0);
    return 0;
}

int broken(double t, void*, double* P, double* T, int* err)
{
    if (t > 0.5)
        *err = 1;
    return segment(t, nullptr, P, T, err);
}
}  // namespace

TEST(nk_bs_conic_fit, SegmentCircleAndFailure)
{
    int code = -1;
    NK_SPLINE* s = nk_bs_conic_fit(0, 1, segment, nullptr, 3, &code);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(s->n, 1);
    EXPECT_EQ(s->ctype, 2);
    EXPECT_EQ(s->node0->next->Pw[3], 1.0);
    nk_free((void**)&s);

    NK_SPLINE* q = nk_bs_conic_fit(0, M_PI / 2, circle, nullptr, 3, &code);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(q->n, 1);
    EXPECT_EQ(q->ctype, 4);
    EXPECT_NEAR(q->node0->next->Pw[3], std::sqrt(0.5), 1e-15);
    EXPECT_EQ(*q->node0->t, 0.0);
    EXPECT_EQ(*q->noden->t, M_PI / 2);
    nk_free((void**)&q);

    // A full turn: the halves are joined; every point lies on the circle.
    NK_SPLINE* f = nk_bs_conic_fit(0, 2 * M_PI, circle, nullptr, 3, &code);
    ASSERT_NE(f, nullptr);
    EXPECT_GE(f->n, 2);
    for (int i = 0; i <= 64; ++i) {
        double P[3];
        nk_eval1_0(2 * M_PI * i / 64, f, P);
        EXPECT_NEAR(std::hypot(P[0], P[1]), 1, 1e-14);
        EXPECT_NEAR(P[2], 1, 1e-15);
    }
    nk_free((void**)&f);

    NK_SPLINE* b = nk_bs_conic_fit(0, 1, broken, nullptr, 3, &code);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(code, 1);
}

namespace {
int sine(double t, void*, double* P, double* T, int*)
{
    nk_v_set3(P, t, std::sin(t), 0);
    nk_v_set3(T, 1, std::cos(t), 0);
    return 0;
}

int not_a_number(double t, void*, double* P, double* T, int*)
{
    nk_v_set3(P, t, std::nan(""), 0);
    nk_v_set3(T, 1, 0, 0);
    return 0;
}

// A step at t = 0.3: the points near it never settle.
int step(double t, void*, double* P, double* T, int*)
{
    nk_v_set3(P, t, t < 0.3 ? 0 : 1, 0);
    nk_v_set3(T, 1, 0, 0);
    return 0;
}
}  // namespace

TEST(nk_bs_conic_fit, SineWaveInTwoHyperbolas)
{
    int code = -1;
    NK_SPLINE* s = nk_bs_conic_fit(0, 2 * M_PI, sine, nullptr, 2, &code);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(nk_nspans1(s), 2);
    EXPECT_EQ(s->ctype, 5);
    EXPECT_EQ(s->dim, 2);
    std::vector<double> knots, weights;
    int i = 0;
    for (NK_NODE* p = s->node0; p && p->Pw; p = p->next, ++i) {
        if (i % 2 == 1)
            weights.push_back(p->Pw[2]);
    }
    for (NK_NODE* p = s->node0; p; p = p->next)
        if (p->t && (knots.empty() || knots.back() != *p->t))
            knots.push_back(*p->t);
    ASSERT_EQ(weights.size(), 2u);
    for (double w : weights)
        EXPECT_NEAR(w, 1.7519383938841089, 1e-12);
    EXPECT_EQ(knots, (std::vector<double>{0, M_PI, 2 * M_PI}));
    nk_free((void**)&s);
}

TEST(nk_bs_conic_fit, BadCallbacksEndWithCodeOne)
{
    int code = -1;
    EXPECT_EQ(nk_bs_conic_fit(0, 1, not_a_number, nullptr, 3, &code), nullptr);
    EXPECT_EQ(code, 1);
    // The jump is given up at the depth cap; the pieces on both sides stay.
    NK_SPLINE* s = nk_bs_conic_fit(0, 1, step, nullptr, 3, &code);
    EXPECT_EQ(code, 1);
    nk_free((void**)&s);
}

}  // namespace nk_bs_conic_fit_test
