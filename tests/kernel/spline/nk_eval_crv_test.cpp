// Curve evaluation: span evaluation against the toolkit's evaluator and
// finite differences, rational orders above the degree, locating on curves,
// power form, Bezier spans on [0, 1], and curvature along a direction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "kernel/nk_eval_fixture.h"
#include "support/deboor_ref.h"

namespace nk_eval_crv_test {

namespace {

// A non-uniform cubic in 3-D with a double interior knot at 2.5.
NK_SPLINE* Cubic(int rat)
{
    const std::vector<double> knots = {0, 0, 0, 1, 2.5, 2.5, 4, 4, 4};
    std::vector<double> pts;
    const double P[7][3] = {{0, 0, 0}, {1, 2, 0}, {2, 3, 1}, {4, 1, 2},
                            {5, -1, 1}, {6, 0, 0}, {7, 2, -1}};
    const double w[7] = {1, 0.5, 2, 1.5, 0.8, 1.2, 1};
    for (int i = 0; i < 7; ++i) {
        pts.insert(pts.end(), P[i], P[i] + 3);
        if (rat)
            pts.push_back(w[i]);
    }
    return MakeSpline(3, 3, rat, 0, knots, pts);
}

// Evaluates from the right at t, locating the span first.
int EvalAt(NK_SPLINE* bs, double t, int nd, double (*D)[3])
{
    std::vector<double*> ptr;
    for (int k = 0; k <= nd; ++k)
        ptr.push_back(D[k]);
    double tt = t;
    if (nk_crv_locate(nk_bs_as_crv(bs), &tt) < 0)
        return -9;
    return nk_eval_bs_span(t, nd, bs, ptr.data());
}

}  // namespace

// Orders 0 .. 3 agree with the toolkit on the same curve, in the natural
// and the reversed layout (near either end of a span) and on knots; the
// third derivative's difference quotient gives the fourth.
TEST(nk_eval_crv, SpanEvaluationMatchesToolkit)
{
    NkStart();
    for (int rat = 0; rat <= 1; ++rat) {
        NK_SPLINE* bs = Cubic(rat);
        ToolkitCurve tk(bs);
        const double ts[] = {0, 1e-9, 0.3, 1, 1.7, 2.5 - 1e-9, 2.5, 3.2, 4 - 1e-9, 4};
        for (double t : ts) {
            double D[6][3], H[4][3];
            ASSERT_EQ(EvalAt(bs, t, 5, D), 0) << "t=" << t;
            double* out[4] = {H[0], H[1], H[2], H[3]};
            ASSERT_GE(HR_EvNurb(&tk.nurb, 0, t, 3, t == 4 ? -1 : 1, out), 0);
            for (int k = 0; k <= 3; ++k)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(D[k][c], H[k][c], 1e-9 * (1 + std::fabs(H[k][c])))
                        << "rat=" << rat << " t=" << t << " order " << k;
            if (!rat) {
                for (int c = 0; c < 3; ++c) {
                    EXPECT_EQ(D[4][c], 0.0);
                    EXPECT_EQ(D[5][c], 0.0);
                }
            }
        }
        // Inside a span the derivatives are difference quotients of the
        // order below (rational order 4 included).
        const double t = 1.6, h = 1e-5;
        double D[6][3], A[6][3], B[6][3];
        EvalAt(bs, t, 5, D);
        EvalAt(bs, t - h, 5, A);
        EvalAt(bs, t + h, 5, B);
        const int top = rat ? 4 : 3;
        for (int k = 1; k <= top; ++k)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR((B[k - 1][c] - A[k - 1][c]) / (2 * h), D[k][c],
                            1e-4 * (1 + std::fabs(D[k][c])))
                    << "rat=" << rat << " order " << k;
        if (rat) {
            EXPECT_GT(std::fabs(D[4][0]) + std::fabs(D[4][1]) + std::fabs(D[4][2]), 1e-3);
            EXPECT_GT(std::fabs(D[5][0]) + std::fabs(D[5][1]) + std::fabs(D[5][2]), 1e-3);
        }
        nk_bs_free(&bs);
    }
}

// The chain form, the homogeneous rows and the error codes.
TEST(nk_eval_crv, ChainsHomogeneousRowsAndFailures)
{
    NkStart();
    NK_SPLINE* bs = Cubic(1);
    double P[3], D1[3], D2[3], Q[4], E1[4];
    NK_CPOINT c0, c1, c2, h0, h1;
    nk_set_drv_list2(&c0, &c1, &c2, P, D1, D2);
    EXPECT_EQ(nk_eval_bs_drv_cpl(1.2, 2, bs, &c0), 1);
    double R[3][3];
    EvalAt(bs, 1.2, 2, R);
    for (int c = 0; c < 3; ++c) {
        EXPECT_DOUBLE_EQ(P[c], R[0][c]);
        EXPECT_DOUBLE_EQ(D2[c], R[2][c]);
    }
    // Stored homogeneously, the same curve; its stored rows are weight times
    // point, with the product rule's derivative.
    nk_bs_to_hom(bs);
    ASSERT_EQ(bs->rat, -1);
    double H[3];
    nk_set_drv_list1(&h0, &h1, H, E1);
    EXPECT_EQ(nk_eval_bs_drv_cpl(1.2, 1, bs, &h0), 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(H[c], P[c], 1e-13);
    nk_set_drv_list1(&h0, &h1, Q, E1);
    EXPECT_EQ(nk_eval_bs_hom(1.2, 1, bs, &h0), 0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(Q[c], P[c] * Q[3], 1e-12);
        EXPECT_NEAR(E1[c], D1[c] * Q[3] + P[c] * E1[3], 1e-10);
    }
    EXPECT_EQ(bs->rat, -1);
    EXPECT_EQ(bs->dim, 3);
    // The span [2.5, 2.5] of the double knot has no length.
    NK_NODE* zero = bs->node0->next->next;
    ASSERT_EQ(zero->t, zero->next->t);
    bs->node = zero;
    EXPECT_EQ(nk_eval_bs_span_pt(2.5, bs, P), -1);
    EXPECT_EQ(nk_eval_bs_span_pt(2.5, nullptr, P), -4);
    EXPECT_EQ(nk_eval_bs_span_cpl(2.5, 0, nullptr, &c0), -4);
    nk_bs_free(&bs);
}

// Locating on a curve of three splines on [0, 1], [1, 2], [2, 3]: a joint
// falls in the spline and span to its right, the end in the last, also when
// the span just left of it was current (0.7 then 1.0); outside gives 0 and
// keeps the end spans; a closed curve wraps and writes back.
TEST(nk_eval_crv, LocateOnCurves)
{
    NkStart();
    std::vector<NK_SPLINE*> parts;
    for (int i = 0; i < 3; ++i) {
        const double P[2] = {(double)i, 0}, Q[2] = {i + 1.0, i % 2 ? -1.0 : 1.0};
        parts.push_back(MakeSpline(2, 1, 0, 0, {(double)i, i + 0.5, i + 1.0},
                                   {P[0], P[1], 0.5 * (P[0] + Q[0]), 0.5, Q[0], Q[1]}));
    }
    NK_CURVE* crv = MakeCurve(parts, 0);
    const struct { double t; int rc, spline; double span; } cases[] = {
        {0.2, 1, 0, 0}, {1.0, 1, 1, 1}, {1.5, 1, 1, 1.5}, {2.7, 1, 2, 2.5},
        {3.0, 1, 2, 2.5}, {-1, 0, 0, 0}, {5, 0, 2, 2.5}, {0.5, 1, 0, 0.5},
        {0.7, 1, 0, 0.5}, {1.0, 1, 1, 1}, {2.7, 1, 2, 2.5}, {3.0, 1, 2, 2.5}};
    for (const auto& c : cases) {
        double t = c.t;
        EXPECT_EQ(nk_crv_locate(crv, &t), c.rc) << "t=" << c.t;
        EXPECT_EQ(crv->bs, parts[c.spline]) << "t=" << c.t;
        EXPECT_EQ(*crv->bs->node->t, c.span) << "t=" << c.t;
        EXPECT_EQ(t, c.t);
    }
    double t = 0;
    EXPECT_EQ(nk_crv_locate(nullptr, &t), -1);
    EXPECT_EQ(nk_crv_locate(crv, nullptr), -1);
    nk_free((void**)&crv);

    NK_SPLINE* per = MakePeriodicCubic();
    NK_CURVE* pc = MakeCurve({per}, 2);
    t = 5.5;
    EXPECT_EQ(nk_crv_locate(pc, &t), 1);
    EXPECT_DOUBLE_EQ(t, 1.5);
    EXPECT_EQ(*per->node->t, 1.0);
    t = -0.5;
    EXPECT_EQ(nk_crv_locate(pc, &t), 1);
    EXPECT_DOUBLE_EQ(t, 3.5);
    double P[3], Q[3], D1[3];
    NK_CPOINT a, b;
    nk_set_drv_list1(&a, &b, P, D1);
    EXPECT_EQ(nk_eval_crv_cpl(7.25, 1, pc, &a), 1);
    EXPECT_EQ(nk_eval_crv_pt(3.25, pc, Q), 0);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(P[c], Q[c], 1e-12);
    nk_free((void**)&pc);
}

// Power coefficients of p(x) = 1 + 2x - 3x^2 + 4x^3 in (x, 2x): over [2, 4]
// t = 3 is x = 0.5, derivatives halved per order; POWER01 takes t itself.
TEST(nk_eval_crv, PowerForm)
{
    NkStart();
    auto p = [](double x) { return 1 + 2 * x - 3 * x * x + 4 * x * x * x; };
    auto p1 = [](double x) { return 2 - 6 * x + 12 * x * x; };
    auto p2 = [](double x) { return -6 + 24 * x; };
    NK_SPLINE* bs = nk_bs_bez_new(3, 0, NK_POWER, 2);
    const double c[4] = {1, 2, -3, 4};
    int i = 0;
    for (NK_NODE* n = bs->node0; i < 4; n = n->next, ++i) {
        n->Pw[0] = c[i];
        n->Pw[1] = 2 * c[i];
    }
    *bs->node0->t = 2;
    *bs->noden->t = 4;
    double D[6][2];
    NK_CPOINT cp[6];
    nk_set_drv_list_ary(cp, &D[0][0], 5, 2);
    ASSERT_EQ(nk_eval_pow_bs(3, 5, bs, cp), 0);
    EXPECT_DOUBLE_EQ(D[0][0], p(0.5));
    EXPECT_DOUBLE_EQ(D[1][0], p1(0.5) / 2);
    EXPECT_DOUBLE_EQ(D[2][1], 2 * p2(0.5) / 4);
    EXPECT_DOUBLE_EQ(D[3][0], 24.0 / 8);
    EXPECT_EQ(D[4][0], 0.0);
    double d1[2];
    ASSERT_EQ(nk_eval_pow_bs_d1(3, bs, d1), 0);
    EXPECT_DOUBLE_EQ(d1[0], p1(0.5) / 2);
    bs->ctype = NK_POWER01;
    ASSERT_EQ(nk_eval_pow_bs(0.25, 2, bs, cp), 0);
    EXPECT_DOUBLE_EQ(D[0][0], p(0.25));
    EXPECT_DOUBLE_EQ(D[2][0], p2(0.25));
    // The derivative spline evaluates to the first derivative.
    NK_SPLINE* d = nk_bs_pow_deriv(bs, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m, 2);
    ASSERT_EQ(nk_eval_pow_bs(0.25, 1, d, cp), 0);
    EXPECT_DOUBLE_EQ(D[0][0], p1(0.25));
    EXPECT_DOUBLE_EQ(D[1][1], 2 * p2(0.25));
    nk_bs_bez_free(&d);
    nk_bs_bez_free(&bs);
    EXPECT_EQ(nk_eval_pow_bs(0, 1, nullptr, cp), -1);

    // Rational x / (1 + x) in POWER01 form, homogeneous coefficients (x, 1
    // + x): its second derivative comes from the quotient rule alone.
    NK_SPLINE* r = nk_bs_bez_new(1, -1, NK_POWER01, 1);
    r->node0->Pw[0] = 0;
    r->node0->Pw[1] = 1;
    r->noden->Pw[0] = 1;
    r->noden->Pw[1] = 1;
    *r->node0->t = 0;
    *r->noden->t = 1;
    ASSERT_EQ(nk_eval_pow_bs(0.5, 2, r, cp), 0);
    EXPECT_DOUBLE_EQ(D[0][0], 1.0 / 3);
    EXPECT_DOUBLE_EQ(D[1][0], 4.0 / 9);
    EXPECT_DOUBLE_EQ(D[2][0], -16.0 / 27);
    nk_bs_bez_free(&r);

    const double tc[3] = {1, 2, 6};  // 1 + 2x + 3x^2
    EXPECT_DOUBLE_EQ(nk_taylor_eval(2, tc, 2), 17);
}

// A BEZIER01 span takes its parameter on [0, 1] whatever its knots, and
// gets its knots back.
TEST(nk_eval_crv, BezierSpanOnUnitInterval)
{
    NkStart();
    NK_SPLINE* bs = MakeSpline(2, 2, 0, 0, {2, 2, 5, 5}, {0, 0, 1, 2, 3, 0});
    double P[2], Q[2];
    NK_CPOINT c;
    nk_set_drv_list_ary(&c, P, 0, 2);
    bs->node = bs->node0;
    nk_eval_bs_span_pt(3.5, bs, Q);
    bs->ctype = NK_BEZIER01;
    EXPECT_EQ(nk_eval_bez_span_cpl(0.5, 0, bs, &c), 1);
    EXPECT_NEAR(P[0], Q[0], 1e-15);
    EXPECT_NEAR(P[1], Q[1], 1e-15);
    EXPECT_EQ(nk_eval_bez_span_cpl(1.5, 0, bs, &c), 0);
    EXPECT_EQ(*bs->node0->t, 2);
    EXPECT_EQ(*bs->noden->t, 5);
    EXPECT_EQ(nk_eval_bez_span_cpl(0.5, 0, nullptr, &c), -2);
    nk_bs_free(&bs);
}

// The quarter circle of radius 2 about the origin: curvature vector 1/2
// towards the centre; the entry points agree with the span evaluator.
TEST(nk_eval_crv, CurvatureAlongDirection)
{
    NkStart();
    const double w = std::sqrt(0.5);
    NK_SPLINE* arc = MakeSpline(3, 2, 1, 0, {0, 0, 1, 1}, {2, 0, 0, 1, 2, 2, 0, w, 0, 2, 0, 1});
    const double t = 0.3;
    double P[3], T[3], K[3];
    ASSERT_GE(nk_eval_bs_pt_tan(t, arc, P, T), 0);
    EXPECT_NEAR(nk_v_len(P, 3), 2.0, 1e-14);
    EXPECT_NEAR(nk_v_dot(P, T, 3), 0.0, 1e-14);
    NK_CURVE* crv = MakeCurve({arc}, 0);
    ASSERT_GE(nk_eval_crv_pt_tan_k(t, crv, P, T, K), 0);
    double in[3];
    nk_v_scale(-0.5, P, in, 3);
    EXPECT_NEAR(nk_crv_crvtr_dot(t, crv, in, 0), 0.5, 1e-12);
    EXPECT_NEAR(nk_crv_crvtr_dot(t, crv, in, 1), -0.5, 1e-12);
    EXPECT_NEAR(nk_bs_crvtr_dot(t, arc, in, 0), 0.5, 1e-12);
    EXPECT_EQ(nk_crv_crvtr_dot(t, nullptr, in, 0), -1.0e10);
    nk_free((void**)&crv);
}

// The random curves of the toolkit's test (orders 2 to 6, dimensions 1 to
// 4, rational with weights kept apart from the coordinates, interior knots
// of any multiplicity), each knot from both sides and parameters along the
// domain (and beyond it for polynomials), up to four derivatives through the class dispatcher
// on a curve of one spline: the values agree with a plain de Boor; the
// domain's ends evaluate with result 0.
TEST(nk_eval_crv, RandomCurvesAgreeWithPlainDeBoor)
{
    using namespace deboorref;
    NkStart();
    std::mt19937 rng(4141);
    int evaluations = 0;
    for (int order = 2; order <= 6; order++)
        for (int dim = 1; dim <= 4; dim++)
            for (int is_rat = 0; is_rat <= 1; is_rat++)
                for (int clamped = 0; clamped <= 1; clamped++) {
                    RandomCurve r(rng, order, dim, is_rat, clamped);
                    Vec pts;  // coordinates apart from the weight
                    for (int i = 0; i < r.cv_count; i++) {
                        const double* p = &r.cv[i * (dim + is_rat)];
                        for (int c = 0; c < dim; c++)
                            pts.push_back(is_rat ? p[c] / p[dim] : p[c]);
                        if (is_rat)
                            pts.push_back(p[dim]);
                    }
                    NK_SPLINE* bs = MakeSpline(dim, order - 1, is_rat, 0, r.knot, pts);
                    NK_CURVE* crv = MakeCurve({bs}, 0);
                    for (double t : r.ts)
                        for (int side = -1; side <= 1; side += 2, evaluations++) {
                            const int nd = evaluations % 5;
                            double o[5][4];
                            double* D[5] = {o[0], o[1], o[2], o[3], o[4]};
                            const int rc = nk_eval1(t, crv, side, nd, D);
                            ASSERT_GE(rc, 0);
                            if (t == r.t0() || t == r.t1()) {
                                EXPECT_EQ(rc, 0) << "t " << t;
                            }
                            const auto ref = CurveDerivatives(dim, is_rat, order, r.cv_count,
                                                              r.cv.data(), r.knot.data(), t,
                                                              side, nd);
                            for (int k = 0; k <= nd; k++)
                                ASSERT_TRUE(r.Agrees(o[k], ref[k], k))
                                    << "order " << order << " dim " << dim << " rat " << is_rat
                                    << " t " << t << " side " << side << " derivative " << k;
                        }
                    nk_free((void**)&crv);
                }
    EXPECT_GE(evaluations, 10000);
}

namespace {

// Rows 0 .. nd of a span evaluation, and its result.
struct SpanRows {
    int rc = 0;
    double d[6][5] = {};
};

SpanRows SpanAt(NK_SPLINE* bs, double t, int nd)
{
    SpanRows r;
    double* D[6] = {r.d[0], r.d[1], r.d[2], r.d[3], r.d[4], r.d[5]};
    r.rc = nk_eval_bs_span(t, nd, bs, D);
    return r;
}

// The bits of two rows agree (a NaN or a signed zero may not hide a change).
bool SameBits(const double* a, const double* b, int n)
{
    return std::memcmp(a, b, sizeof(double) * (size_t)n) == 0;
}

}  // namespace

// The evaluators of the common degrees (1 to 3) and point lengths (up to 4)
// give bit for bit what the work tables give, which serve any degree and
// are reached by asking for an order above the degree: on every span, at
// its knots, on either half (the two layouts), beyond its ends, with
// plain, rational and homogeneous points, for unclamped knots with a double
// knot and an interval shorter than the tolerance (whose neighbours take
// the tables from the evaluators too). Empty spans fail on both paths.
TEST(nk_eval_crv, FixedSpansMatchWorkTablesBitForBit)
{
    NkStart();
    std::mt19937 rng(4141);
    std::uniform_real_distribution<double> coord(-3.0, 3.0), weight(0.5, 2.0);
    const double s = std::nextafter(2.25, 3.0);
    const std::vector<double> domain = {0, 0.6, 1.5, 1.5, 2.25, s, 3, 4};
    const std::vector<double> before = {-0.9, -0.4}, after = {4.5, 5.2};
    int compared = 0;
    for (int m = 1; m <= 3; ++m)
        for (int dim = 1; dim <= 4; ++dim)
            for (int rat = -1; rat <= 1; ++rat) {
                const int g = dim + (rat ? 1 : 0);
                if (g > 4)
                    continue;
                std::vector<double> knots(before.end() - (m - 1), before.end());
                knots.insert(knots.end(), domain.begin(), domain.end());
                knots.insert(knots.end(), after.begin(), after.begin() + (m - 1));
                const int n = (int)domain.size() - 1;
                std::vector<double> pts;
                for (int i = 0; i < n + m; ++i) {
                    const double w = rat ? weight(rng) : 1.0;
                    for (int c = 0; c < dim; ++c)
                        pts.push_back(rat == -1 ? coord(rng) * w : coord(rng));
                    if (rat)
                        pts.push_back(w);
                }
                NK_SPLINE* bs = MakeSpline(dim, m, rat, 0, knots, pts);
                NK_NODE* node = bs->node0;
                for (int k = 0; k < n; ++k, node = node->next) {
                    bs->node = node;
                    const double a = *node->t, b = *node->next->t, h = b - a;
                    for (double t : {a, b, a + 0.3 * h, a + 0.5 * h, a + 0.7 * h, a - 0.2 * h,
                                     b + 0.2 * h}) {
                        const SpanRows tables = SpanAt(bs, t, m + 1);
                        for (int nd = 0; nd <= m; ++nd) {
                            const SpanRows fixed = SpanAt(bs, t, nd);
                            ASSERT_EQ(fixed.rc, tables.rc) << "m " << m << " span " << k;
                            ASSERT_EQ(fixed.rc, a == b ? -1 : 0);
                            for (int i = 0; i <= nd && fixed.rc == 0; ++i, ++compared)
                                ASSERT_TRUE(SameBits(fixed.d[i], tables.d[i], dim))
                                    << "m " << m << " dim " << dim << " rat " << rat << " span "
                                    << k << " t " << t << " row " << i << " of " << nd;
                        }
                    }
                }
                nk_bs_free(&bs);
            }
    EXPECT_GT(compared, 5000);
}

// A spline whose nodes lose a knot cell or a point fails on the fast path
// and on the work tables alike, and through the class where the span it
// locates last still holds t; nothing beyond what is checked is read (the
// suite runs under AddressSanitizer). So does a vanishing weight.
TEST(nk_eval_crv, BrokenNodesFailOnEveryPath)
{
    NkStart();
    NK_SPLINE* bs = Cubic(1);
    NK_NODE* span = bs->node0->next;  // [1, 2.5]
    struct Break {
        const char* what;
        void** slot;
        bool through_class;
    } breaks[] = {
        {"knot two nodes before the span", (void**)&span->prev->prev->t, true},
        {"knot three nodes after the span", (void**)&span->next->next->next->t, true},
        {"point of the span's last node", (void**)&span->next->next->next->Pw, true},
        {"point of the span's node", (void**)&span->Pw, true},
        {"knot at the span's end", (void**)&span->next->t, false},
    };
    for (const Break& br : breaks) {
        void* kept = *br.slot;
        *br.slot = nullptr;
        for (int nd : {0, 2, 4}) {
            bs->node = span;
            const SpanRows r = SpanAt(bs, 1.7, nd);
            EXPECT_EQ(r.rc, -1) << br.what << ", " << nd << " derivatives";
        }
        if (br.through_class) {
            bs->node = span;
            double P[3];
            EXPECT_EQ(nk_eval1_0(1.7, bs, P), -1) << br.what;
        }
        *br.slot = kept;
    }
    bs->node = nullptr;
    EXPECT_EQ(SpanAt(bs, 1.7, 0).rc, -1);
    EXPECT_EQ(SpanAt(bs, 1.7, 4).rc, -1);
    nk_bs_free(&bs);
    // A weight that vanishes where evaluated: weights 1 and -1 on a line.
    NK_SPLINE* line = MakeSpline(2, 1, 1, 0, {0, 2}, {0, 0, 1, 4, 2, -1});
    for (int nd : {0, 1, 3}) {
        line->node = line->node0;
        EXPECT_EQ(SpanAt(line, 1.0, nd).rc, -1) << nd << " derivatives";
    }
    double P[2];
    EXPECT_EQ(nk_eval1_0(1.0, line, P), -1);
    EXPECT_EQ(nk_eval1_0(0.5, line, P), 0);
    nk_bs_free(&line);
}

}  // namespace nk_eval_crv_test
