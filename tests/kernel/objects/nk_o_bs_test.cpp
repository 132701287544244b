// NK_SPLINE: builders, checks, comparison, evaluation, spans and the
// drawing hook.
#include "tests/kernel/nk_o_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nk_o_bs_test {

TEST(nk_o_bs, UniformBuilder)
{
    NkStart();
    NK_SPLINE* bs = nk_bld_bs_kn(3, nullptr, nullptr, 0, 3, 2, 0, 0, 1);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
    EXPECT_EQ(CellCount(bs), 3);
    EXPECT_EQ(bs->next, bs);
    EXPECT_EQ(bs->prev, bs);
    EXPECT_EQ(bs->node, bs->node0);
    EXPECT_EQ(bs->node0->next->next, bs->noden);
    EXPECT_EQ(nk_count(bs), 5);
    nk_free((void**)&bs);

    bs = nk_bld_bs_kn(3, nullptr, nullptr, 0, 3, 2, 0, 2, 1);
    EXPECT_EQ(Knots(bs), (std::vector<double>{-2, -1, 0, 1, 2, 3, 4}));
    EXPECT_EQ(CellCount(bs), 7);
    nk_free((void**)&bs);
}

TEST(nk_o_bs, BuildLikeSharesCloseKnots)
{
    NkStart();
    NK_SPLINE* src = nk_bld_bs_kn(2, nullptr, nullptr, 0, 2, 3, 0, 0, 0);
    const double k[] = {0, 0, 0.5, 0.5 + 1e-12, 1, 1};
    int i = 0;
    for (NK_NODE* p = src->node0->prev; p; p = p->next, ++i)
        p->t = (NK_KNOT*)nk_mem_alloc(sizeof(double)), *p->t = k[i];
    NK_SPLINE* like = nk_bld_bs_like(src, 2, nullptr, nullptr, 0, 0, 0, 1e-9);
    ASSERT_NE(like, nullptr);
    EXPECT_EQ(CellCount(like), 3);
    EXPECT_EQ(Knots(like)[3], 0.5);
    EXPECT_EQ(like->box, nullptr);
    nk_free((void**)&like);
    nk_free((void**)&src);
}

TEST(nk_o_bs, RingBuildAndFree)
{
    NkStart();
    NK_SPLINE* a = nk_bld_bs_kn(2, nullptr, nullptr, 0, 1, 1, 0, 0, 1);
    NK_SPLINE* b = nk_bld_bs_kn(2, nullptr, a, 0, 1, 1, 0, 0, 1);
    NK_SPLINE* c = nk_bld_bs_kn(2, nullptr, b, 0, 1, 1, 0, 0, 1);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->prev, c);
    EXPECT_EQ(nk_bs_ring_free(&b), 0);
    EXPECT_EQ(b, nullptr);
    NK_SPLINE* none = nullptr;
    EXPECT_EQ(nk_bs_ring_free(&none), 0);
}

// Each row breaks one invariant of a valid clamped 2-span cubic.
TEST(nk_o_bs, CheckFindsTheFirstFault)
{
    NkStart();
    NK_SPLINE* ok = MakeCubic(2);
    EXPECT_EQ(nk_check(ok), 0);
    nk_free((void**)&ok);

    struct Case {
        const char* what;
        void (*spoil)(NK_SPLINE*);
        int want;
    };
    const Case cases[] = {
        {"no node0", [](NK_SPLINE* s) { s->node0 = nullptr; }, 2},
        {"dim 0", [](NK_SPLINE* s) { s->dim = 0; }, 4},
        {"rat 2", [](NK_SPLINE* s) { s->rat = 2; }, 7},
        {"form 3", [](NK_SPLINE* s) { s->form = 3; }, 8},
        {"noden one left", [](NK_SPLINE* s) { s->noden = s->noden->prev; }, 14},
        {"cursor elsewhere", [](NK_SPLINE* s) { s->node = (NK_NODE*)s->box; }, 17},
        {"equal knots in two cells",
         [](NK_SPLINE* s) {
             NK_NODE* k = s->node0->next;  // the interior knot 1
             *k->t = 0.0;
         },
         21},
        {"missing point", [](NK_SPLINE* s) { s->noden->next->Pw = nullptr; }, 22},
        {"ctype 105", [](NK_SPLINE* s) { s->ctype = NK_POWER_STD; }, 30},
        {"C2 ctype on a quadratic", [](NK_SPLINE* s) { s->ctype = NK_C2_CUBIC; s->m = 3; }, 0},
    };
    for (const Case& c : cases) {
        NK_SPLINE* bs = MakeCubic(2);
        NK_NODE* node0 = bs->node0;
        NK_NODE* noden = bs->noden;
        NK_NODE* node = bs->node;
        double* pw = bs->noden->next->Pw;
        c.spoil(bs);
        EXPECT_EQ(nk_check(bs), c.want) << c.what;
        bs->node0 = node0;
        bs->noden = noden;
        bs->node = node;
        bs->noden->next->Pw = pw;
        bs->dim = 3;
        nk_free((void**)&bs);
    }
}

// Replaces the cells of nodes from..to (inclusive, counted from the first
// node) by the cell of node `from`, so that they form one run.
static void Merge(NK_SPLINE* bs, int from, int to)
{
    NK_NODE* p = bs->node0;
    while (p->prev)
        p = p->prev;
    for (int i = 0; i < from; ++i)
        p = p->next;
    NK_KNOT* cell = p->t;
    for (int i = from; i < to; ++i) {
        p = p->next;
        if (p->t != cell && (!p->next || p->next->t != p->t))
            nk_mem_free((void**)&p->t, 8);
        p->t = cell;
    }
}

// A cubic on 0 0 0 1 1 1 2 2 2 (the interior knot of full multiplicity).
static NK_SPLINE* TripleKnotCubic(int dim)
{
    NK_SPLINE* bs = nk_bld_bs_kn(dim, nullptr, nullptr, 0, 3, 4, 0, 0, 1);
    Merge(bs, 3, 5);
    *bs->noden->t = 2;
    return bs;
}

// A kink at a triple knot fails check 31 only while the G1 switch is on.
TEST(nk_o_bs, G1CheckSwitch)
{
    NkStart();
    NK_SPLINE* bs = TripleKnotCubic(2);
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
    // Points of an L: the tangent turns by 90 degrees at t = 1.
    SetPoints(bs, {0, 0, 1, 0, 2, 0, 3, 0, 3, 1, 3, 2, 3, 3});
    nk_set_bs_box(bs);
    EXPECT_EQ(nk_nspans1(bs), 2);
    EXPECT_EQ(nk_check(bs), 31);
    EXPECT_EQ(nk_q_g1(bs), 0);
    nk_bs_g1_check_off();
    EXPECT_EQ(nk_check(bs), 0);
    nk_bs_g1_check_on();
    nk_free((void**)&bs);

    // The parabola (t, t^2) on 0 0 0 1 1 2 2 2 (points by blossoming): a
    // double interior knot with smooth geometry is tangent-continuous.
    bs = nk_bld_bs_kn(2, nullptr, nullptr, 0, 3, 3, 0, 0, 1);
    Merge(bs, 3, 4);
    *bs->noden->t = 2;
    SetPoints(bs, {0, 0, 1.0 / 3, 0, 2.0 / 3, 1.0 / 3, 4.0 / 3, 5.0 / 3, 5.0 / 3, 8.0 / 3,
                   2, 4});
    nk_set_bs_box(bs);
    EXPECT_EQ(nk_q_g1(bs), 1);
    EXPECT_EQ(nk_check(bs), 0);
    double P[2];
    ASSERT_GE(nk_eval1_0(1.5, bs, P), 0);
    EXPECT_NEAR(P[1], 2.25, 1e-14);
    nk_free((void**)&bs);
}

TEST(nk_o_bs, EvaluationAtKnotsAndEnds)
{
    NkStart();
    // Cubic on 0 0 0 1 1 2 2 2: the interior knot 1 has multiplicity 2, so
    // the second derivative jumps there.
    NK_SPLINE* bs = nk_bld_bs_kn(1, nullptr, nullptr, 0, 3, 3, 0, 0, 1);
    Merge(bs, 3, 4);
    *bs->noden->t = 2;
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 0, 0, 1, 1, 2, 2, 2}));
    SetPoints(bs, {0, 1, 2, 3, 5, 8});
    double P, D1, D2;
    double* D[3] = {&P, &D1, &D2};
    EXPECT_EQ(nk_eval1(1.0, bs, 1, 0, D), 1);
    EXPECT_EQ(nk_eval1(1.0, bs, 1, 1, D), 1);
    EXPECT_EQ(nk_eval1(1.0, bs, 1, 2, D), 1);
    const double right_d2 = D2, right_p = P;
    EXPECT_EQ(nk_eval1(1.0, bs, -1, 2, D), 1);
    EXPECT_NEAR(P, right_p, 1e-14);
    EXPECT_GT(std::fabs(D2 - right_d2), 1e-6);
    EXPECT_EQ(nk_eval1(0.5, bs, 1, 1, D), 0);
    // Only the point is asked for when the derivative slots are NULL.
    double* Ponly[3] = {&P, nullptr, nullptr};
    EXPECT_EQ(nk_eval1(1.0, bs, 1, 2, Ponly), 1);
    double* none[3] = {nullptr, nullptr, nullptr};
    EXPECT_EQ(nk_eval1(0.5, bs, 1, 2, none), 0);
    // The open ends: the last span at t1 from the right, the first at t0.
    EXPECT_EQ(nk_eval1_0(2.0, bs, &P), 0);
    EXPECT_NEAR(P, 8.0, 1e-14);
    EXPECT_EQ(nk_eval1_0_l(0.0, bs, &P), 0);
    EXPECT_NEAR(P, 0.0, 1e-14);
    nk_free((void**)&bs);

    // At a knot of full multiplicity the point is continuous: flag 0 for
    // nd = 0, and the curve passes through the run's control point.
    bs = TripleKnotCubic(1);
    SetPoints(bs, {0, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(nk_eval1(1.0, bs, 1, 0, D), 0);
    EXPECT_NEAR(P, 3.0, 1e-14);
    EXPECT_EQ(nk_eval1(1.0, bs, -1, 1, D), 1);
    nk_free((void**)&bs);
}

// A closed spline evaluated at its end from the right wraps to the start.
TEST(nk_o_bs, PeriodicWraps)
{
    NkStart();
    NK_SPLINE* bs = MakePeriodicCubic();
    EXPECT_EQ(nk_check(bs), 0);
    double P[3], Q[3];
    nk_eval1_0(0.0, bs, P);
    nk_eval1_0(4.0, bs, Q);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(P[c], Q[c], 1e-14);
    nk_eval1_0(5.0, bs, Q);
    nk_eval1_0(1.0, bs, P);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(P[c], Q[c], 1e-14);
    EXPECT_EQ(nk_q_crv_form(bs, 1e-10, 1e-6), 2);
    nk_free((void**)&bs);
}

// Against values worked out by hand: the clamped quadratic on the knots
// 0 0 1 2 2 with points (0,0) (1,1) (2,1) (3,0), and a rational quarter
// circle whose points must stay on the unit circle.
TEST(nk_o_bs, EvaluationValues)
{
    NkStart();
    NK_SPLINE* bs = nk_bld_bs_kn(2, nullptr, nullptr, 0, 2, 2, 0, 0, 1);
    SetPoints(bs, {0, 0, 1, 1, 2, 1, 3, 0});
    double P[2], D1[2], D2[2];
    EXPECT_EQ(nk_eval1_2(1.0, bs, P, D1, D2), 1);
    EXPECT_NEAR(P[0], 1.5, 1e-14);
    EXPECT_NEAR(P[1], 1.0, 1e-14);
    EXPECT_NEAR(D1[0], 1.0, 1e-14);
    EXPECT_NEAR(D1[1], 0.0, 1e-14);
    // First span: N0 = (1 - t)^2, N1 = 2t - 1.5 t^2, N2 = 0.5 t^2.
    EXPECT_EQ(nk_eval1_1(0.5, bs, P, D1), 0);
    EXPECT_NEAR(P[0], 0.875, 1e-14);
    EXPECT_NEAR(P[1], 0.75, 1e-14);
    EXPECT_NEAR(D1[0], 1.5, 1e-14);
    EXPECT_NEAR(D1[1], 1.0, 1e-14);

    // A rational quadratic quarter circle: weights 1, 1/sqrt2, 1.
    NK_SPLINE* arc = nk_bld_bs_kn(2, nullptr, nullptr, 0, 2, 1, 1, 0, 1);
    const double w = std::sqrt(0.5);
    SetPoints(arc, {1, 0, 1, 1, 1, w, 0, 1, 1});
    for (double t : {0.0, 0.25, 0.5, 0.9, 1.0}) {
        EXPECT_EQ(nk_eval1_1(t, arc, P, D1), 0);
        EXPECT_NEAR(P[0] * P[0] + P[1] * P[1], 1.0, 1e-14) << t;
        EXPECT_NEAR(P[0] * D1[0] + P[1] * D1[1], 0.0, 1e-13) << t;
    }
    EXPECT_EQ(nk_check(arc), 0);
    nk_free((void**)&arc);
    nk_free((void**)&bs);
}

TEST(nk_o_bs, ClassifyAndSpans)
{
    NkStart();
    NK_SPLINE* bs = MakeCubic(3);
    const double e = 0.5e-10 * 3;
    EXPECT_EQ(nk_classify1(bs, -e), 3);
    EXPECT_EQ(nk_classify1(bs, 0.0), 2);
    EXPECT_EQ(nk_classify1(bs, 1.5), 1);
    EXPECT_EQ(nk_classify1(bs, 3.0), 2);
    EXPECT_EQ(nk_classify1(bs, 4.0), 0);
    EXPECT_EQ(nk_nspans1(bs), 3);
    double t[4];
    EXPECT_EQ(nk_spans1(bs, t), 4);
    EXPECT_EQ(t[3], 3.0);
    double dom[2];
    EXPECT_EQ(nk_domain(bs, dom), 0);
    EXPECT_EQ(dom[1], 3.0);
    bs->form = 1;
    EXPECT_EQ(nk_classify1(bs, 4.0), 1);
    bs->form = 0;
    nk_free((void**)&bs);
}

static int bez_calls;
static int bez_points;
static int CountBez(int npts, double*)
{
    ++bez_calls;
    bez_points += npts;
    return 0;
}

TEST(nk_o_bs, DrawingHookPassesBezierSpans)
{
    NkStart();
    NK_SPLINE* bs = nk_bld_bs_kn(2, nullptr, nullptr, 0, 2, 2, 0, 0, 1);
    SetPoints(bs, {0, 0, 1, 1, 2, 0, 3, 1});
    EXPECT_EQ(nk_app_hook(bs), -1);  // no callback installed
    nk_set_bez_hook(CountBez);
    bez_calls = bez_points = 0;
    EXPECT_EQ(nk_app_hook(bs), 0);
    EXPECT_EQ(bez_calls, 2);
    EXPECT_EQ(bez_points, 6);
    nk_set_bez_hook(nullptr);
    nk_free((void**)&bs);
}

TEST(nk_o_bs, CopyComparesEqualAndTransformsMove)
{
    NkStart();
    NK_SPLINE* a = MakeCubic(3);
    NK_SPLINE* b = (NK_SPLINE*)nk_copy(a);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(nk_compare(a, b), 0);
    EXPECT_EQ(nk_check(b), 0);
    const double V[3] = {1, 2, 3};
    EXPECT_EQ(nk_translate(b, V), 0);
    EXPECT_EQ(nk_compare(a, b), 511);
    double lo[3], hi[3];
    nk_ob_box_pts(b, lo, hi);
    EXPECT_EQ(lo[2], 4.0);
    // The projection onto z = 1 leaves a planar curve.
    const double P[3] = {0, 0, 1}, N[3] = {0, 0, 1};
    EXPECT_EQ(nk_prj_plane(b, P, N), 0);
    for (NK_NODE* p = b->node0; p; p = p->next)
        EXPECT_EQ(p->Pw[2], 1.0);
    // A 4 x 4 translation moves a 2-D spline by its first two components.
    const double O[2] = {0, 0}, X[2] = {1, 0};
    NK_SPLINE* l2 = MakeLine(2, O, X, 0, 1);
    const double M[16] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
    EXPECT_EQ(nk_xform4(l2, M), 0);
    EXPECT_EQ(l2->node0->Pw[0], 1.0);
    EXPECT_EQ(l2->node0->Pw[1], 2.0);
    // A quarter turn about z through the origin.
    const double O3[3] = {0, 0, 0}, Z[3] = {0, 0, 1};
    EXPECT_EQ(nk_rotate(a, O3, Z, 90.0), 0);
    const double* P1 = a->node0->next->Pw;
    EXPECT_NEAR(P1[0], -0.25, 1e-15);
    EXPECT_NEAR(P1[1], 1.0, 1e-15);
    EXPECT_NEAR(P1[2], 1.0, 1e-15);
    nk_free((void**)&l2);
    nk_free((void**)&a);
    nk_free((void**)&b);
}

// Where the first derivative vanishes the tangent comes from the control
// polygon: at the start, towards the first point apart from the first.
TEST(nk_o_bs, TangentAtDegenerateStart)
{
    NkStart();
    NK_SPLINE* bs = nk_bld_bs_kn(3, nullptr, nullptr, 0, 3, 1, 0, 0, 1);
    SetPoints(bs, {0, 0, 0, 0, 0, 0, 1, 1, 0, 2, 0, 0});
    double T[3];
    EXPECT_EQ(nk_tan1(0.0, bs, T), 0);
    EXPECT_NEAR(T[0], std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(T[1], std::sqrt(0.5), 1e-15);
    EXPECT_EQ(T[2], 0.0);
    // Tangent and curvature of the unit circle from given derivatives.
    const double D1[2] = {0, 2}, D2[2] = {-4, 0};
    double U[2], K[2];
    EXPECT_EQ(nk_tan_crvtr_d(D1, D2, 1e-12, 2, U, K), 0);
    EXPECT_EQ(U[1], 1.0);
    EXPECT_EQ(K[0], -1.0);
    EXPECT_EQ(K[1], 0.0);
    nk_free((void**)&bs);
}

// Splits and sub-curves at the domain's ends need no cutting.
TEST(nk_o_bs, SplitAtEnds)
{
    NkStart();
    NK_SPLINE* bs = MakeCubic(2);
    EXPECT_EQ(nk_split1(bs, 0.0), nullptr);
    EXPECT_EQ(nk_split1(bs, 2.0), bs);
    EXPECT_EQ(nk_crv_sub1(bs, 0.5, 0.5), nullptr);
    NK_SPLINE* whole = (NK_SPLINE*)nk_crv_sub1(bs, 0.0, 2.0);
    ASSERT_NE(whole, nullptr);
    EXPECT_NE(whole, bs);
    EXPECT_EQ(nk_compare(bs, whole), 0);
    nk_free((void**)&whole);
    // A cut inside the domain gives the piece asked for or nothing; a failed
    // split once handed back the uncut copy as if it were the piece.
    const double cuts[][2] = {{0.5, 2.0}, {0.0, 1.5}, {0.5, 1.5}};
    for (const auto& cut : cuts) {
        void* sub = nk_crv_sub1(bs, cut[0], cut[1]);
        if (sub) {
            double dom[2];
            ASSERT_EQ(nk_domain(sub, dom), 0);
            EXPECT_DOUBLE_EQ(dom[0], cut[0]);
            EXPECT_DOUBLE_EQ(dom[1], cut[1]);
            nk_free(&sub);
        }
    }
    nk_free((void**)&bs);

    nk_set_iso_density(-5);
    EXPECT_EQ(nk_get_iso_density(), -1);
    nk_set_iso_density(1);
}

// Transforms of rational splines: a non-homogeneous quarter circle stays
// non-homogeneous and on the circle under a rotation and a mirror; a
// projective matrix makes a polynomial spline rational.
TEST(nk_o_bs, RationalTransforms)
{
    NkStart();
    NK_SPLINE* arc = nk_bld_bs_kn(3, nullptr, nullptr, 0, 2, 1, 1, 0, 1);
    const double w = std::sqrt(0.5);
    SetPoints(arc, {1, 0, 0, 1, 1, 1, 0, w, 0, 1, 0, 1});
    nk_set_bs_box(arc);
    const double O[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, X[3] = {1, 0, 0};
    EXPECT_EQ(nk_rotate(arc, O, Z, 90.0), 0);
    EXPECT_EQ(arc->rat, 1);
    EXPECT_NEAR(arc->node0->Pw[0], 0.0, 1e-15);
    EXPECT_NEAR(arc->node0->Pw[1], 1.0, 1e-15);
    EXPECT_NEAR(arc->node0->next->Pw[3], w, 1e-15);
    EXPECT_EQ(nk_mirror(arc, O, X), 0);
    double P[3];
    for (double t : {0.0, 0.3, 1.0}) {
        nk_eval1_0(t, arc, P);
        EXPECT_NEAR(P[0] * P[0] + P[1] * P[1], 1.0, 1e-14) << t;
        EXPECT_GE(P[0], -1e-15) << t;
    }
    EXPECT_EQ(nk_check(arc), 0);

    // Homogeneous form: scaling about (1, 0, 0) by 2 keeps the weights.
    nk_bs_to_hom(arc);
    EXPECT_EQ(arc->rat, -1);
    EXPECT_EQ(nk_scale(arc, X, 2.0), 0);
    // The arc now runs from (0, 1, 0) to (1, 0, 0).
    nk_eval1_0(0.0, arc, P);
    EXPECT_NEAR(P[0], -1.0, 1e-14);
    EXPECT_NEAR(P[1], 2.0, 1e-14);
    nk_eval1_0(1.0, arc, P);
    EXPECT_NEAR(P[0], 1.0, 1e-14);
    nk_free((void**)&arc);

    // Rows of (x, y, w) -> (x, y, x + 1): a perspective division by x + 1.
    const double A[2] = {0, 0}, B[2] = {1, 0};
    NK_SPLINE* line = MakeLine(2, A, B, 0, 1);
    double r0[3] = {1, 0, 0}, r1[3] = {0, 1, 0}, r2[3] = {1, 0, 1};
    double* rows[3] = {r0, r1, r2};
    EXPECT_EQ(nk_xform(line, rows), 0);
    EXPECT_EQ(line->rat, 1);
    EXPECT_EQ(line->noden->Pw[2], 2.0);
    EXPECT_EQ(line->noden->Pw[0], 0.5);
    double* none[3] = {r0, nullptr, r2};
    EXPECT_EQ(nk_xform(line, none), -1);
    nk_free((void**)&line);
}

// The storage a spline holds on 64-bit: the record, 2m + n - 1 nodes, one
// knot cell per distinct knot, a point of dim + 1 doubles per control
// point and the box with its two corners.
TEST(nk_o_bs, NbytesCountsEveryBlock)
{
    NkStart();
    // A rational cubic of 3 spans, knots 0 0 0 1 1 2 2 2, 6 control points.
    NK_SPLINE* bs = nk_bld_bs_kn(3, nullptr, nullptr, 0, 3, 3, 1, 0, 0);
    ASSERT_NE(bs, nullptr);
    NK_NODE* first = bs->node0;
    while (first->prev)
        first = first->prev;
    const double values[] = {0, 1, 2};
    const int run[] = {3, 2, 3};
    NK_NODE* p = first;
    for (int c = 0; c < 3; ++c) {
        NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
        *cell = values[c];
        for (int k = 0; k < run[c]; ++k, p = p->next)
            p->t = cell;
    }
    ASSERT_EQ(p, nullptr);
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 0, 0, 1, 1, 2, 2, 2}));
    std::vector<double> pts;
    for (int i = 0; i < 6; ++i)
        pts.insert(pts.end(), {double(i), double(i * i), 1.0, 1.0 + 0.25 * (i % 2)});
    SetPoints(bs, pts);
    ASSERT_NE(nk_set_bs_box(bs), nullptr);
    EXPECT_EQ(nk_nbytes(bs), 632);
    nk_free((void**)&bs);
}

}  // namespace nk_o_bs_test
