// Curve constructors of the construction interface and the tangency
// solvers.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk_eval_fixture.h"
#include "src/nk/nkapi.h"

namespace nk_crv_cnstr_test {

// Builds lines, arcs, circles, ellipses, conics and polylines through the NK calls, checks their
// return codes and geometry, then runs the tangency solvers on curves made the same way. Each test
// calls NkStart before it touches any other NK call. Builders hand their result back through an
// out pointer that one test reuses from case to case, so it has to be freed after each success.
// The solvers differ: nk_crv_tan_line2 refines start parameters in place, while nk_crv_tan_from_pt
// fills arrays of the caller up to a stated maximum.
TEST(nk_crv_cnstr, LinesArcsCircles)
{
    NkStart();
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Z[3] = {0, 0, 1};
    // A non-null junk value, so that the null check below proves the refused call itself cleared
    // the pointer.
    NK_SPLINE* bs = (NK_SPLINE*)1;
    EXPECT_EQ(nk_line(O, X, nullptr), -1);
    EXPECT_EQ(nk_line(O, nullptr, &bs), -2);
    EXPECT_EQ(bs, nullptr);
    // Coinciding ends leave no direction and no length, which has its own code apart from -2 for a
    // missing point.
    EXPECT_EQ(nk_line(O, O, &bs), -3);
    ASSERT_EQ(nk_line(O, X, &bs), 0);
    nk_bs_free(&bs);
    // The arc's angles may come in either order.
    NK_SPLINE* a = nullptr;
    // Both calls must end at (0, 1, 0): the arc runs from the smaller to the larger angle
    // whichever is given first.
    ASSERT_EQ(nk_arc(O, X, Z, 90, 0, &a), 0);
    ASSERT_EQ(nk_arc(O, X, Z, 0, 90, &bs), 0);
    double P[3], Q[3];
    nk_bs_end_pt(a, 1, P);
    nk_bs_end_pt(bs, 1, Q);
    EXPECT_NEAR(P[1], 1.0, 1e-12);
    EXPECT_NEAR(Q[1], 1.0, 1e-12);
    nk_bs_free(&a);
    nk_bs_free(&bs);
    // Equal angles sweep nothing (-3); a zero start direction leaves nowhere to measure the angles
    // from (-4).
    EXPECT_EQ(nk_arc(O, X, Z, 30, 30, &bs), -3);
    EXPECT_EQ(nk_arc(O, O, Z, 0, 30, &bs), -4);
    // A radius of 0 and one of 1e-7 are both refused but with different codes, and the zero vector
    // O serves as a bad normal. Only the last row builds a circle.
    const struct { double r; const double* N; int rc; } cases[] = {
        {0.0, Z, -2}, {1e-7, Z, -3}, {2.0, O, -4}, {2.0, Z, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(nk_circle(O, c.r, c.N, &bs), c.rc) << c.r;
        // Refused rows leave bs null, so the geometry is checked, and the spline freed, for the
        // accepted row alone.
        if (bs) {
            for (int i = 0; i < 8; ++i) {
                // Samples stop at 7/8 of the knot range, since the last knot would repeat the
                // first point of the closed circle.
                nk_eval1_0(*bs->node0->t + (*bs->noden->t - *bs->node0->t) * i / 8, bs, P);
                EXPECT_NEAR(nk_v_len(P, 3), 2.0, 1e-12);
                EXPECT_NEAR(P[2], 0.0, 1e-12);
            }
            nk_bs_free(&bs);
        }
    }
}

TEST(nk_crv_cnstr, EllipseAndConics)
{
    NkStart();
    // The half axes are P1 - C = (2, 0, 0) and P2 - C = (0, 1, 0).
    const double C[3] = {1, 1, 0}, P1[3] = {3, 1, 0}, P2[3] = {1, 2, 0};
    NK_SPLINE* bs = nullptr;
    // S = E: the full ellipse x^2 / 4 + y^2 = 1 about C, periodic.
    ASSERT_EQ(nk_bs_ellipse(C, P1, P2, P1, P1, &bs), 0);
    EXPECT_EQ(bs->ctype, 4);
    EXPECT_GE(bs->form, 1);
    for (int i = 0; i < 16; ++i) {
        double P[3];
        nk_eval1_0(*bs->node0->t + (*bs->noden->t - *bs->node0->t) * i / 16, bs, P);
        // Removing the centre and the half axis 2 maps the ellipse to the unit circle: P1 = (3, 1)
        // becomes (1, 0).
        const double x = (P[0] - 1) / 2, y = P[1] - 1;
        EXPECT_NEAR(x * x + y * y, 1.0, 1e-12);
    }
    nk_bs_free(&bs);
    // A quarter from the major to the minor axis ends at P2.
    ASSERT_EQ(nk_bs_ellipse(C, P1, P2, P1, P2, &bs), 0);
    double E[3];
    nk_bs_end_pt(bs, 1, E);
    EXPECT_NEAR(E[0], 1.0, 1e-12);
    EXPECT_NEAR(E[1], 2.0, 1e-12);
    nk_bs_free(&bs);
    const double A[3] = {0, 0, 0}, B[3] = {1, 1, 0}, D[3] = {2, 0, 0};
    // The middle weight is rho / (1 - rho): 0.25 / 0.75 = 1/3 gives an elliptic arc, 0.5 / 0.5 = 1
    // a parabola, 0.75 / 0.25 = 3 a hyperbola. Both limits, 0 and 1, are refused.
    const struct { double rho; int rc, ctype; double w; } cases[] = {
        {0.5, 0, 2, 1.0}, {0.25, 0, 4, 1.0 / 3}, {0.75, 0, 5, 3.0}, {1.0, -3, 0, 0},
        {0.0, -4, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(nk_bs_conic_w(A, B, D, c.rho, &bs), c.rc) << c.rho;
        if (!bs)
            continue;
        EXPECT_EQ(bs->ctype, c.ctype);
        EXPECT_NEAR(bs->node0->next->Pw[3], c.w, 1e-15);
        nk_bs_free(&bs);
    }
    // S lies halfway between the chord's midpoint (1, 0) and B = (1, 1), which means rho = 0.5 and
    // so the parabola's type again.
    const double S[3] = {1, 0.5, 0};
    ASSERT_EQ(nk_bs_conic_pt(A, B, D, S, &bs), 0);
    EXPECT_EQ(bs->ctype, 2);
    nk_bs_free(&bs);
}

TEST(nk_crv_cnstr, PolylineDropsRepeatedPoints)
{
    NkStart();
    NK_CURVE* crv = nullptr;
    // The first two points coincide, leaving one segment to (1, 2, 2). Its length is sqrt(1 + 4 +
    // 4) = 3, the value expected for the last knot.
    const double AAB[9] = {0, 0, 0, 0, 0, 0, 1, 2, 2};
    ASSERT_EQ(nk_polyline(3, AAB, &crv), 0);
    EXPECT_EQ(crv->bs0->n, 1);
    EXPECT_NEAR(*crv->bs0->noden->t, 3.0, 1e-12);
    nk_free((void**)&crv);
    // Two equal points leave no segment at all, which is reported differently from a count of 0.
    EXPECT_EQ(nk_polyline(2, AAB, &crv), -4);
    EXPECT_EQ(nk_polyline(0, AAB, &crv), -2);
    EXPECT_EQ(crv, nullptr);
}

TEST(nk_crv_cnstr, ObjectToSpline)
{
    NkStart();
    const double pts[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    NK_CURVE* crv = nullptr;
    ASSERT_EQ(nk_polyline(3, pts, &crv), 0);
    NK_SPLINE* bs = nullptr;
    EXPECT_EQ(nk_ob_to_bs(nullptr, &bs), -2);
    ASSERT_EQ(nk_ob_to_bs(crv, &bs), 0);
    double E[3];
    nk_bs_end_pt(bs, 1, E);
    EXPECT_EQ(E[1], 1.0);
    NK_SPLINE* copy = nullptr;
    ASSERT_EQ(nk_ob_to_bs(bs, &copy), 0);
    // A spline passed in comes back as a separate object, so both have to be freed.
    EXPECT_NE(copy, bs);
    nk_bs_free(&copy);
    nk_bs_free(&bs);
    nk_free((void**)&crv);
}

TEST(nk_crv_cnstr, SplitGapsAndCommonTangent)
{
    NkStart();
    NK_LIST* list = nullptr;
    EXPECT_EQ(nk_crv_split_gaps(nullptr, &list), -2);
    // Even the refused call allocates an empty list, which the caller must still free.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->length, 0);
    nk_free((void**)&list);
    // Two unit circles 4 apart: the upper common tangent touches both at y 1.
    const double Z[3] = {0, 0, 1}, A[3] = {0, 0, 0}, B[3] = {4, 0, 0};
    NK_SPLINE* a = nullptr;
    NK_SPLINE* b = nullptr;
    ASSERT_EQ(nk_circle(A, 1.0, Z, &a), 0);
    ASSERT_EQ(nk_circle(B, 1.0, Z, &b), 0);
    NK_CURVE* ca = nk_bs_to_crv(a);
    NK_CURVE* cb = nk_bs_to_crv(b);
    double PA[3], PB[3];
    // Start near the top of each circle.
    double ta = 0.0, tb = 0.0;
    // The circles have four common tangents, so each start has to be near the wanted touching
    // point. The picks sit about 11.5 degrees right of the top.
    for (double* t : {&ta, &tb}) {
        NK_CURVE* c = t == &ta ? ca : cb;
        const double top[3] = {t == &ta ? 0.2 : 4.2, 0.98, 0};
        int err = 0;
        ASSERT_EQ(nk_crv_near_pt(c, top, t, &err), 1);
    }
    ASSERT_EQ(nk_crv_tan_line2(ca, &ta, cb, &tb, Z, PA, PB), 0);
    // x is held less tightly than y because the circle is flat at its top: an x error of 1e-4
    // changes y by only about 5e-9.
    EXPECT_NEAR(PA[0], 0.0, 1e-4);
    EXPECT_NEAR(PA[1], 1.0, 1e-6);
    EXPECT_NEAR(PB[0], 4.0, 1e-4);
    EXPECT_NEAR(PB[1], 1.0, 1e-6);
    nk_free((void**)&ca);
    nk_free((void**)&cb);
}

TEST(nk_crv_cnstr, TangentPointsFromAPoint)
{
    NkStart();
    double ts[8];
    int codes[8], count = -1, err = -1;
    // A 2-D unit circle seen from (2, 0): tangent points at +-60 degrees.
    const double A[2] = {1, 0}, B[2] = {0, 1}, C[2] = {-1, 0};
    int code = 0;
    NK_CURVE* circle = nk_crv_cir_3pt(A, B, C, 2, &code);
    ASSERT_NE(circle, nullptr);
    const double P[2] = {2, 0};
    double dom[2];
    nk_crv_domain(circle, dom);
    // The record holds pointers to the local arrays and counters, so a second run needs just the
    // changed field.
    NK_TAN_FROM_PT rec = {circle, P, nullptr, dom[0], dom[1], 8, ts, codes, &count, &err};
    nk_crv_tan_from_pt(rec);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(count, 2);
    for (int i = 0; i < 2; ++i) {
        double Q[2];
        nk_eval1_0(ts[i], circle, Q);
        EXPECT_EQ(codes[i], 0);
        // With radius 1 and distance 2 the cosine is 1/2, giving x = 0.5 and y = +-sqrt(0.75).
        EXPECT_NEAR(Q[0], 0.5, 1e-9);
        EXPECT_NEAR(std::fabs(Q[1]), std::sqrt(0.75), 1e-9);
    }
    // At most max entries are written.
    rec.max = 1;
    nk_crv_tan_from_pt(rec);
    // count tells how many were written, not how many tangent points exist.
    EXPECT_EQ(count, 1);
    nk_free((void**)&circle);
    // A 3-D polyline whose first segment points at P: a run along it.
    const double pts[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    NK_CURVE* poly = nullptr;
    ASSERT_EQ(nk_polyline(3, pts, &poly), 0);
    const double Q[3] = {2, 0, 0};
    nk_crv_domain(poly, dom);
    rec = {poly, Q, nullptr, dom[0], dom[1], 8, ts, codes, &count, &err};
    nk_crv_tan_from_pt(rec);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(count, 2);
    // Code 2 opens the run and -2 closes it, at the ends 0 and 1 of the unit-long first segment;
    // single tangent points had code 0.
    EXPECT_EQ(codes[0], 2);
    EXPECT_NEAR(ts[0], 0.0, 1e-12);
    EXPECT_EQ(codes[1], -2);
    EXPECT_NEAR(ts[1], 1.0, 1e-12);
    nk_free((void**)&poly);
}

// The argument-list form used by the tangent snap: the same parameters,
// their points on request, at most max of them.
TEST(nk_crv_cnstr, TangentPointsArgumentForm)
{
    NkStart();
    const double A[3] = {1, 0, 0}, B[3] = {0, 1, 0}, C[3] = {-1, 0, 0}, P[3] = {2, 0, 0};
    int code = 0;
    NK_CURVE* circle = nk_crv_cir_3pt(A, B, C, 3, &code);
    ASSERT_NE(circle, nullptr);
    double dom[2], ts[4] = {9, 9, 9, 9}, pts[12];
    nk_crv_domain(circle, dom);
    int count = -1, err = -1;
    nk_crv_tan_from_pt(circle, P, nullptr, dom[0], dom[1], 4, ts, pts, &count, &err);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(count, 2);
    EXPECT_LT(ts[0], ts[1]);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(pts[3 * i], 0.5, 1e-9);
        EXPECT_NEAR(std::fabs(pts[3 * i + 1]), std::sqrt(0.75), 1e-9);
    }
    // A marker in the second slot, to show that max = 1 is respected; this call also passes null
    // for the points and the error.
    ts[1] = 42;
    nk_crv_tan_from_pt(circle, P, nullptr, dom[0], dom[1], 1, ts, nullptr, &count, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ts[1], 42);  // nothing written past max
    // Not planar: err 1 and nothing found.
    const double zig[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1};
    NK_CURVE* poly = nullptr;
    ASSERT_EQ(nk_polyline(4, zig, &poly), 0);
    nk_crv_domain(poly, dom);
    nk_crv_tan_from_pt(poly, P, nullptr, dom[0], dom[1], 4, ts, pts, &count, &err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(count, 0);
    nk_free((void**)&poly);
    nk_free((void**)&circle);
}

}  // namespace nk_crv_cnstr_test
