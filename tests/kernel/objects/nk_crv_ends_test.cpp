// Curve end points, closure forms, conic types, the open-curve test and the
// turning sense of closed curves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"
#include "kernel/objects/nk_crv_ends.h"

namespace nk_crv_ends_test {

namespace {

// The unit circle about the origin in z = 0, counter-clockwise from (1, 0),
// as four rational quadratic quarters in one spline (double knots).
NK_SPLINE* Circle()
{
    const double w = std::sqrt(0.5);
    const double P[9][3] = {{1, 0, 1}, {1, 1, w}, {0, 1, 1}, {-1, 1, w}, {-1, 0, 1},
                            {-1, -1, w}, {0, -1, 1}, {1, -1, w}, {1, 0, 1}};
    std::vector<double> pts;
    for (const auto& p : P) {
        pts.push_back(p[0]);
        pts.push_back(p[1]);
        pts.push_back(0);
        pts.push_back(p[2]);
    }
    return MakeSpline(3, 2, 1, 0, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, pts);
}

NK_SPLINE* Quadratic(const double* w)
{
    return MakeSpline(2, 2, 1, 0, {0, 0, 1, 1},
                      {0, 0, w[0], 1, 1, w[1], 2, 0, w[2]});
}

}  // namespace

// A clamped end is its control point (divided by the weight when stored
// homogeneously); an unclamped end is evaluated.
TEST(nk_crv_ends, EndPoints)
{
    NkStart();
    const double w[3] = {1, 0.5, 4};
    NK_SPLINE* q = Quadratic(w);
    nk_bs_to_hom(q);
    double P[2];
    nk_bs_end_pt(q, 1, P);
    EXPECT_EQ(P[0], 2);
    EXPECT_EQ(P[1], 0);
    nk_bs_end_pt(q, 0, P);
    EXPECT_EQ(P[0], 0);
    nk_bs_free(&q);
    NK_SPLINE* per = MakePeriodicCubic();
    double S[3], E[3], Q[3];
    nk_bs_end_pt(per, 0, S);
    nk_bs_end_pt(per, 1, E);
    nk_eval1_0(0, per, Q);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(S[i], Q[i], 1e-15);
        EXPECT_NEAR(E[i], Q[i], 1e-15);
    }
    EXPECT_NEAR(S[1], 2.0 / 3, 1e-15);  // (1, 4, 1) / 6 of the first three corners
    nk_bs_free(&per);
}

// Forms: a one-span quadratic Bezier is open even when closed; the circle
// in one spline is closed; a periodic spline is periodic; a small spline's
// closure tolerance shrinks with its box (diagonal 0.001: 1e-9).
TEST(nk_crv_ends, SplineForms)
{
    NkStart();
    NK_SPLINE* loop = MakeSpline(2, 2, 0, 1, {0, 0, 1, 1}, {0, 0, 1, 1, 0, 0});
    EXPECT_EQ(nk_set_bs_form(loop), 0);
    EXPECT_EQ(loop->form, 0);
    nk_bs_free(&loop);
    NK_SPLINE* c = Circle();
    EXPECT_EQ(nk_set_bs_form(c), 1);
    nk_bs_free(&c);
    NK_SPLINE* per = MakePeriodicCubic();
    per->form = 0;
    EXPECT_EQ(nk_set_bs_form(per), 2);
    nk_bs_free(&per);
    const struct { double gap; int form; } cases[] = {{5e-10, 1}, {2e-9, 0}};
    for (const auto& k : cases) {
        NK_SPLINE* s = MakeSpline(2, 3, 0, 0, {0, 0, 0, 1, 1, 1},
                                  {0, 0, 0.0006, 0.0008, 0.0006, 0, k.gap, 0});
        EXPECT_EQ(nk_set_bs_form(s), k.form) << k.gap;
        nk_bs_free(&s);
    }
    EXPECT_EQ(nk_set_bs_form(nullptr), 0);
}

// Two half circles that close the loop: 1; a knot jump at the joint: -1; a
// curve whose only spline is periodic: 2, and a stored 2 stays.
TEST(nk_crv_ends, CurveForms)
{
    NkStart();
    auto half = [](double sign, double t0) {
        const double w = std::sqrt(0.5);
        return MakeSpline(2, 2, 1, 0, {t0, t0, t0 + 1, t0 + 1, t0 + 2, t0 + 2},
                          {sign, 0, 1, sign, sign, w, 0, sign, 1, -sign, sign, w, -sign, 0, 1});
    };
    NK_CURVE* crv = MakeCurve({half(1, 0), half(-1, 2)}, 0);
    EXPECT_EQ(nk_set_crv_nbs(crv), 2);
    EXPECT_EQ(nk_set_crv_form(crv), 1);
    nk_free((void**)&crv);
    crv = MakeCurve({half(1, 0), half(-1, 2.5)}, 0);
    EXPECT_EQ(nk_set_crv_form(crv), -1);
    nk_free((void**)&crv);
    NK_CURVE* pc = MakeCurve({MakePeriodicCubic()}, 0);
    EXPECT_EQ(nk_set_crv_form(pc), 2);
    pc->bs0->form = 0;
    EXPECT_EQ(nk_set_crv_form(pc), 2);
    nk_free((void**)&pc);
}

// A parameter curve that stands still between two turns of its direction
// is split there into a piece that is a point (its control points a unit
// in the last place apart): the point is no closed piece, and the three
// pieces join into an open curve with a domain. A point spline alone is
// open too.
TEST(nk_crv_ends, PointPieceIsNotClosed)
{
    NkStart();
    const double x = 4.26655, y = 0.800013, x1 = std::nextafter(x, 5.0);
    const double a = 0.1396199025861817, b = 0.13962046822239199;
    auto point = [&] { return MakeSpline(2, 3, 0, 0, {a, a, a, b, b, b}, {x, y, x1, y, x1, y, x, y}); };
    NK_SPLINE* lone = point();
    EXPECT_EQ(nk_set_bs_form(lone), 0);
    nk_bs_free(&lone);
    NK_CURVE* crv = MakeCurve({MakeSpline(2, 3, 0, 0, {0, 0, 0, a, a, a}, {4, 0.8, 4.1, 0.80001, 4.2, 0.80001, x, y}),
                               point(),
                               MakeSpline(2, 3, 0, 0, {b, b, b, 1, 1, 1}, {x, y, 4.5, 0.85, 4.8, 0.88, 5, 0.9})},
                              0);
    EXPECT_EQ(nk_set_crv_form(crv), 0);
    double dom[2] = {-1, -1};
    ASSERT_EQ(nk_domain(crv, dom), 0);
    EXPECT_EQ(dom[0], 0);
    EXPECT_EQ(dom[1], 1);
    nk_free((void**)&crv);
}

// Conic types of one-span splines by the middle weight.
TEST(nk_crv_ends, ConicTypes)
{
    NkStart();
    const struct { double w[3]; int ctype; } cases[] = {
        {{1, 0.5, 1}, 4}, {{1, 1, 1}, 2}, {{1, 2, 1}, 5}, {{2, 1, 0.5}, 2}, {{1, 1e-60, 1}, 0}};
    for (const auto& c : cases) {
        NK_SPLINE* q = Quadratic(c.w);
        EXPECT_EQ(nk_set_bs_ctype(q), c.ctype) << c.w[1];
        EXPECT_EQ(q->ctype, c.ctype);
        nk_bs_free(&q);
    }
    const double P[2] = {0, 0}, Q[2] = {1, 1};
    NK_SPLINE* line = MakeLine(2, P, Q, 0, 1);
    EXPECT_EQ(nk_set_bs_ctype(line), 1);
    nk_bs_free(&line);
    NK_SPLINE* c = Circle();
    EXPECT_EQ(nk_set_bs_ctype(c), 0);
    nk_bs_free(&c);
}

// The open-curve test with its stale-form repair, and the end points of a
// reversed trimmed edge.
TEST(nk_crv_ends, OpenTestAndObjectEnds)
{
    NkStart();
    const double P[3] = {0, 0, 0}, Q[3] = {3, 4, 0};
    NK_SPLINE* line = MakeLine(3, P, Q, 0, 5);
    line->form = 1;
    EXPECT_EQ(nk_q_crv_open(line), 1);
    EXPECT_EQ(line->form, 0);
    NK_SPLINE* c = Circle();
    EXPECT_EQ(nk_q_crv_open(c), 0);
    nk_bs_free(&c);
    NK_BOUNDARY bnd = {};
    bnd.rec = NK_BOUNDARY_ID;
    EXPECT_EQ(nk_q_crv_open(&bnd), 0);
    EXPECT_EQ(nk_q_crv_open(nullptr), -1);
    NK_LIST* list = (NK_LIST*)nk_new(NK_LIST_ID);
    EXPECT_EQ(nk_q_crv_open(list), -2);
    double X[3];
    EXPECT_EQ(nk_ob_start_pt(list, X), -2);
    nk_free((void**)&list);

    NK_CURVE* edge = MakeCurve({line}, 0);
    NK_TEDGE te = {}, twin = {};
    te.rec = twin.rec = NK_TEDGE_ID;
    te.edge = edge;
    te.revedge = 1;
    twin.twin = &te;
    te.twin = &twin;
    double S[3], E[3];
    EXPECT_EQ(nk_ob_start_pt(&te, S), 0);
    EXPECT_EQ(nk_ob_end_pt(&te, E), 0);
    EXPECT_EQ(S[0], 3);
    EXPECT_EQ(E[1], 0);
    EXPECT_EQ(nk_ob_start_pt(&twin, S), 0);  // the twin's edge
    EXPECT_EQ(S[0], 0);
    EXPECT_EQ(nk_q_crv_open(&te), 1);
    EXPECT_EQ(nk_ob_start_pt(&te, nullptr), -1);
    EXPECT_EQ(nk_ob_start_pt(nullptr, S), -2);
    EXPECT_EQ(nk_ob_end_pt(nullptr, S), -1);
    nk_free((void**)&edge);
}

// A counter-clockwise circle turns +1 about +z and -1 about -z; a 2-D
// clockwise square -1; curves that are not 3-D give 0.
TEST(nk_crv_ends, Orientation)
{
    NkStart();
    NK_CURVE* crv = MakeCurve({Circle()}, 1);
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1}, tilted[3] = {0.1, -0.2, 1};
    EXPECT_EQ(nk_crv_orient(crv, up), 1);
    EXPECT_EQ(nk_crv_orient(crv, down), -1);
    EXPECT_EQ(nk_crv_orient(crv, tilted), 1);
    EXPECT_EQ(nk_bs_orient(crv->bs0, down), -1);
    EXPECT_EQ(nk_crv_orient2(crv), 0);
    nk_free((void**)&crv);
    // (0,0) -> (0,1) -> (1,1) -> (1,0) -> (0,0): clockwise.
    NK_SPLINE* sq = MakeSpline(2, 1, 0, 0, {0, 1, 2, 3, 4}, {0, 0, 0, 1, 1, 1, 1, 0, 0, 0});
    NK_CURVE* c2 = MakeCurve({sq}, 1);
    EXPECT_EQ(nk_crv_orient2(c2), -1);
    EXPECT_EQ(nk_crv_orient(c2, up), 0);
    nk_free((void**)&c2);
}

}  // namespace nk_crv_ends_test
