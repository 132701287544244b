// NK_CURVE: checks of the ring and its joints, evaluation across joints,
// spans and the stream form.
#include "tests/kernel/nk_o_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nk_o_crv_test {

// Two lines (0,0)-(1,0) on [0, 1] and (1,0)-(1,1) on [1 + gap, 2].
static NK_CURVE* TwoLines(double gap, int form)
{
    const double A[2] = {0, 0}, B[2] = {1, 0}, C[2] = {1, 1};
    return MakeCurve({MakeLine(2, A, B, 0, 1), MakeLine(2, B, C, 1 + gap, 2)}, form);
}

TEST(nk_o_crv, CheckJointsAndRing)
{
    NkStart();
    NK_CURVE* c = TwoLines(0, 0);
    EXPECT_EQ(nk_check(c), 0);
    nk_free((void**)&c);
    c = TwoLines(1e-6, 0);
    EXPECT_EQ(nk_check(c), 12);
    c->form = -1;
    EXPECT_EQ(nk_check(c), 0);
    double dom[2];
    EXPECT_EQ(nk_domain(c, dom), -1);
    double P[2];
    EXPECT_EQ(nk_eval1_0(0.5, c, P), -1);
    nk_free((void**)&c);
    c = TwoLines(0, 0);
    // A spline of another dimension leaves the cursor on it.
    NK_SPLINE* second = c->bs0->next;
    second->dim = 1;
    c->bs = c->bs0;
    EXPECT_EQ(nk_check(c), 11);
    EXPECT_EQ(c->bs, second);
    second->dim = 2;
    c->nbs = 3;
    EXPECT_EQ(nk_check(c), 13);
    c->nbs = 2;
    nk_free((void**)&c);
}

TEST(nk_o_crv, EvaluationAtTheJoint)
{
    NkStart();
    NK_CURVE* c = TwoLines(0, 0);
    double P[2], D1[2];
    double* D[2] = {P, D1};
    EXPECT_EQ(nk_eval1(1.0, c, -1, 1, D), 1);
    EXPECT_EQ(c->bs, c->bs0);
    EXPECT_EQ(D1[0], 1.0);
    EXPECT_EQ(D1[1], 0.0);
    EXPECT_EQ(nk_eval1(1.0, c, 1, 1, D), 1);
    EXPECT_EQ(c->bs, c->bs0->next);
    EXPECT_EQ(D1[0], 0.0);
    EXPECT_EQ(D1[1], 1.0);
    EXPECT_EQ(nk_eval1(1.5, c, 1, 1, D), 0);
    EXPECT_EQ(P[1], 0.5);
    // The curve's own ends are not joints of an open curve.
    EXPECT_EQ(nk_eval1(0.0, c, 1, 1, D), 0);
    // The corner is not tangent-continuous.
    EXPECT_EQ(nk_q_g1(c), 0);
    EXPECT_EQ(nk_q_g1_t(c, 1.0), 0);
    EXPECT_EQ(nk_q_g1_t(c, 0.5), 1);
    nk_free((void**)&c);
}

TEST(nk_o_crv, SpansAcrossSplines)
{
    NkStart();
    NK_SPLINE* a = MakeCubic(3);
    NK_SPLINE* b = MakeCubic(2);
    ShiftKnots(b, 3);
    // Join b's start to a's end so that the curve is continuous.
    double end[3];
    nk_eval1_0(3.0, a, end);
    const double shift[3] = {end[0], end[1] - 0, 0};
    nk_translate(b, shift);
    NK_CURVE* c = MakeCurve({a, b}, 0);
    EXPECT_EQ(nk_nspans1(c), 5);
    double t[6];
    EXPECT_EQ(nk_spans1(c, t), 6);
    const double want[6] = {0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(t[i], want[i]);
    double dom[2];
    EXPECT_EQ(nk_domain(c, dom), 0);
    EXPECT_EQ(dom[1], 5.0);
    EXPECT_EQ(nk_classify1(c, 5.0), 2);
    nk_free((void**)&c);
}

TEST(nk_o_crv, CopyAndRoundTrip)
{
    NkStart();
    NK_CURVE* c = TwoLines(0, 0);
    NK_CURVE* d = (NK_CURVE*)nk_copy(c);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(nk_compare(c, d), 0);
    EXPECT_EQ(nk_check(d), 0);
    NK_MEM_BUF* buf = nk_write_mem(c);
    ASSERT_NE(buf, nullptr);
    NK_CURVE* e = (NK_CURVE*)nk_read_mem(buf);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(nk_compare(c, e), 0);
    EXPECT_EQ(nk_check(e), 0);
    EXPECT_EQ(nk_child(e, -1), e->bs0->prev);
    nk_mem_buf_free(&buf);
    nk_free((void**)&c);
    nk_free((void**)&d);
    nk_free((void**)&e);
}

// Three lines (0,0)-(1,0)-(1,1)-(2,1) on [0, 3].
static NK_CURVE* ThreeLines()
{
    const double A[2] = {0, 0}, B[2] = {1, 0}, C[2] = {1, 1}, D[2] = {2, 1};
    return MakeCurve({MakeLine(2, A, B, 0, 1), MakeLine(2, B, C, 1, 2),
                      MakeLine(2, C, D, 2, 3)}, 0);
}

// A difference in the first, the last or a middle spline has its own
// message; the middle one also leaves both cursors on the differing pair.
TEST(nk_o_crv, CompareNamesTheDifferingSpline)
{
    NkStart();
    const struct { int which, want; } cases[] = {{0, 505}, {2, 506}, {1, 507}};
    for (const auto& c : cases) {
        NK_CURVE* a = ThreeLines();
        NK_CURVE* b = ThreeLines();
        EXPECT_EQ(nk_compare(a, b), 0);
        NK_SPLINE* s = (NK_SPLINE*)nk_child(b, c.which);
        s->node0->Pw[1] += 0.5;
        EXPECT_EQ(nk_compare(a, b), c.want) << c.which;
        if (c.want == 507) {
            EXPECT_EQ(b->bs, s);
            EXPECT_EQ(a->bs, nk_child(a, 1));
        }
        nk_free((void**)&a);
        nk_free((void**)&b);
    }
    NK_CURVE* a = ThreeLines();
    NK_CURVE* b = ThreeLines();
    b->form = 1;
    EXPECT_EQ(nk_compare(a, b), 502);
    b->form = 0;
    const double V[2] = {0, 5};
    nk_translate(b->bs0->next->next, V);
    EXPECT_EQ(nk_compare(a, b), 506);
    nk_free((void**)&a);
    nk_free((void**)&b);
}

TEST(nk_o_crv, PrintWalksTheSplines)
{
    NkStart();
    NK_CURVE* c = ThreeLines();
    NkPrinted().clear();
    EXPECT_EQ(nk_print(c, 2), 0);
    const std::string& t = NkPrinted();
    EXPECT_NE(t.find("->dim          2\n->form         0\n->nbs          3\n"),
              std::string::npos);
    size_t splines = 0;
    for (size_t at = t.find("CLASS: NK_SPLINE"); at != std::string::npos;
         at = t.find("CLASS: NK_SPLINE", at + 1))
        ++splines;
    EXPECT_EQ(splines, 3u);
    nk_free((void**)&c);
}

}  // namespace nk_o_crv_test
