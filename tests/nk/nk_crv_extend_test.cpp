// Extension pieces of curves: by a length in three shapes, and up to an
// object.
#include "tests/nk/nk_curve_fixture.h"

#include <cmath>

namespace nk_crv_extend_test {

// Lengthens curves at a chosen end and checks where the addition runs, which parameters it carries
// and which inputs are refused; a last test covers the argument checks of nk_crv_extrude_sheet.
// The nk_crv_extend and nk_crv_ext calls return only the added piece, whereas
// Nk_extend_crv_face_bnd returns the whole lengthened curve. An end argument of 0 means the start
// of the curve and 1 its end. The tests read results through Domain, the parameter range, and At,
// the point at a parameter.
TEST(nk_crv_extend, LineAtEitherEnd)
{
    NkStart();
    NK_CURVE* c = Line(0, 0, 5, 0);
    NK_SPLINE* bs = nullptr;
    ASSERT_EQ(nk_crv_extend_line(c, 2, 0, &bs), 0);
    // The piece at the start keeps the curve's direction: it begins 2 before the line and ends at
    // parameter 0, where the line begins.
    EXPECT_EQ(Domain(bs), (std::vector<double>{-2, 0}));
    ExpectAllNear(At(bs, -2), {-2, 0, 0}, 1e-15);
    ExpectAllNear(At(bs, 0), {0, 0, 0}, 1e-15);
    nk_bs_free(&bs);
    ASSERT_EQ(nk_crv_extend_line(c, 2, 1, &bs), 0);
    EXPECT_EQ(Domain(bs), (std::vector<double>{5, 7}));
    nk_bs_free(&bs);
    // All three kinds continue a line straight.
    for (int kind = 0; kind < 3; ++kind) {
        ASSERT_EQ(nk_crv_extend_piece(c, kind, 5, 1, &bs), 0) << kind;
        const std::vector<double> d = Domain(bs);
        ExpectAllNear(At(bs, d[1]), {10, 0, 0}, 1e-12);
        EXPECT_EQ(d[0], 5);
        nk_bs_free(&bs);
    }
    // Zero length: the piece refuses it as missing, the line as not positive.
    EXPECT_EQ(nk_crv_extend_piece(c, 0, 0, 1, &bs), -2);
    EXPECT_EQ(nk_crv_extend_line(c, 0, 1, &bs), -3);
    EXPECT_EQ(nk_crv_extend_piece(c, 0, -1, 1, &bs), -3);
    // Kinds run from 0 to 2, so 3 is the first value out of range.
    EXPECT_EQ(nk_crv_extend_piece(c, 3, 1, 1, &bs), -4);
    nk_free_crv(&c);
}

TEST(nk_crv_extend, ArcOfTheEndCurvatureAndClosedCurves)
{
    NkStart();
    const double A[3] = {1, 0, 0}, B[3] = {0, 1, 0}, C[3] = {-1, 0, 0};
    int code = 0;
    NK_CURVE* arc = nk_crv_arc_3pt(A, B, C, 3, &code);
    ASSERT_NE(arc, nullptr);
    NK_SPLINE* bs = nullptr;
    ASSERT_EQ(nk_crv_extend_piece(arc, 1, 3, 1, &bs), 0);
    const std::vector<double> d = Domain(bs);
    // On a unit circle length equals angle, and the piece's parameter range is as long as the
    // length asked for.
    EXPECT_NEAR(d[1] - d[0], 3, 1e-12);
    ExpectAllNear(At(bs, d[0]), {-1, 0, 0}, 1e-12);
    // The arc ends at angle pi, so 3 more radians lead to (-cos 3, -sin 3).
    ExpectAllNear(At(bs, d[1]), {0.9899924966004454, -0.1411200080598672, 0}, 1e-12);
    ExpectAllNear(At(bs, 0.5 * (d[0] + d[1])), {-std::cos(1.5), -std::sin(1.5), 0}, 1e-12);
    nk_bs_free(&bs);
    // A length of 6.3 is more than the full turn of 2 pi, about 6.283.
    EXPECT_EQ(nk_crv_ext_arc(arc, 6.3, 1, &bs), -8);

    NK_CURVE* circle = nk_crv_cir_3pt(A, B, C, 3, &code);
    ASSERT_NE(circle, nullptr);
    // A closed curve has no end to extend; the two calls report this with different codes.
    EXPECT_EQ(nk_crv_extend_piece(circle, 1, 1, 1, &bs), -5);
    EXPECT_EQ(nk_crv_extend_to_ob(circle, arc, 0, 1, nullptr, (void**)&bs), -3);
    nk_free_crv(&circle);
    nk_free_crv(&arc);
}

TEST(nk_crv_extend, PolynomialContinuesTheEndSpan)
{
    NkStart();
    // y = x^2 on [0, 1] at speed ~ (1, 2x); the piece keeps the parabola.
    NK_CURVE* c = BezierCrv({0, 0, 0, 0.5, 0, 0, 1, 1, 0});
    NK_SPLINE* bs = nullptr;
    ASSERT_EQ(nk_crv_ext_poly(c, 1, 1, &bs), 0);
    const std::vector<double> d = Domain(bs);
    EXPECT_EQ(d[0], 1);
    // The length is turned into a parameter step by the speed at the end: C'(1) = (1, 2) has
    // length sqrt(5), so the step is 1 / sqrt(5), about 0.447. The real length of the curved piece
    // is therefore not exactly 1.
    EXPECT_NEAR(d[1], 1 + 1 / std::sqrt(5.0), 1e-14);
    const std::vector<double> P = At(bs, d[1]);
    EXPECT_NEAR(P[1], P[0] * P[0], 1e-13);
    nk_bs_free(&bs);
    ASSERT_EQ(nk_crv_ext_poly(c, 1, 0, &bs), 0);
    EXPECT_EQ(Domain(bs)[1], 0);
    // The speed at the start is |(1, 0)| = 1, so here the step is a full 1 and the piece begins at
    // (-1, 1) on the parabola.
    EXPECT_NEAR(Domain(bs)[0], -1, 1e-14);
    ExpectAllNear(At(bs, -1), {-1, 1, 0}, 1e-13);
    nk_bs_free(&bs);
    nk_free_crv(&c);
}

TEST(nk_crv_extend, UpToAnObject)
{
    NkStart();
    NK_CURVE* c = Line(0, 0, 1, 0);
    NK_CURVE* wall = Line(3, -1, 3, 1);
    void* out = nullptr;
    ASSERT_EQ(nk_crv_extend_to_ob(c, wall, 0, 1, nullptr, &out), 0);
    // The line is 1 long over [0, 1], so reaching the wall at x = 3 takes the parameter on to 3.
    ExpectAllNear(Domain(out), {1, 3}, 1e-12);
    ExpectAllNear(At(out, 1), {1, 0, 0}, 1e-12);
    ExpectAllNear(At(out, 3), {3, 0, 0}, 1e-12);
    nk_free(&out);
    // At the start the piece runs away from the wall: nothing is met.
    EXPECT_EQ(nk_crv_extend_to_ob(c, wall, 0, 0, nullptr, &out), -6);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(nk_crv_extend_to_ob(c, nullptr, 0, 1, nullptr, &out), -2);
    nk_free_crv(&wall);
    nk_free_crv(&c);
}

TEST(Nk_extend_crv_face_bnd, EndsReachTheBoundaryOrStayAsTheyWere)
{
    NkStart();
    const double P0[3] = {0, 0, 0}, P1[3] = {2, 0, 0}, P2[3] = {0, 3, 0};
    // The face is the rectangle from (0, 0) to (2, 3), and the line at y = 1 starts inside it,
    // clear of all edges.
    NK_SURFACE* pl = nk_srf_pln_3pt(P0, P1, P2);
    NK_CURVE* c = Line(0.5, 1, 1.5, 1);
    void* out = nullptr;
    // The end asked, then both (any value beyond 1), reach the edges x = 2
    // and x = 0.
    ASSERT_EQ(Nk_extend_crv_face_bnd(c, pl, 1, &out), 0);
    // The result is a new curve; c is unchanged in ownership and is freed on its own at the end.
    ASSERT_NE(out, c);
    ExpectAllNear(At(out, Domain(out)[0]), {0.5, 1, 0}, 1e-12);
    ExpectAllNear(At(out, Domain(out)[1]), {2, 1, 0}, 1e-9);
    nk_free(&out);
    ASSERT_EQ(Nk_extend_crv_face_bnd(c, pl, 7, &out), 0);
    ExpectAllNear(At(out, Domain(out)[0]), {0, 1, 0}, 1e-9);
    ExpectAllNear(At(out, Domain(out)[1]), {2, 1, 0}, 1e-9);
    nk_free(&out);
    // An end beyond the face has nothing to reach and stays; with both
    // ends, the start still reaches x = 0.
    NK_CURVE* over = Line(0.5, 1, 2.5, 1);
    ASSERT_EQ(Nk_extend_crv_face_bnd(over, pl, 1, &out), 0);
    // Tolerance 0: an end that is not extended has to keep its point exactly.
    ExpectAllNear(At(out, Domain(out)[1]), {2.5, 1, 0}, 0);
    nk_free(&out);
    ASSERT_EQ(Nk_extend_crv_face_bnd(over, pl, 2, &out), 0);
    ExpectAllNear(At(out, Domain(out)[0]), {0, 1, 0}, 1e-9);
    ExpectAllNear(At(out, Domain(out)[1]), {2.5, 1, 0}, 0);
    nk_free(&out);
    nk_free_crv(&over);
    // A curve wholly outside: neither end moves, a failure for both.
    NK_CURVE* away = Line(3, 1, 4, 1);
    EXPECT_EQ(Nk_extend_crv_face_bnd(away, pl, 2, &out), -6);
    EXPECT_EQ(out, nullptr);
    nk_free_crv(&away);
    NK_SPLINE* tri = Polyline({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0});  // closed
    EXPECT_EQ(Nk_extend_crv_face_bnd(tri, pl, 0, &out), -3);
    EXPECT_EQ(Nk_extend_crv_face_bnd(c, nullptr, 0, &out), -2);
    EXPECT_EQ(Nk_extend_crv_face_bnd(c, pl, 0, nullptr), -1);
    nk_bs_free(&tri);
    nk_free_crv(&c);
    nk_free((void**)&pl);
}

TEST(nk_crv_extrude_sheet, BadInput)
{
    NkStart();
    NK_CURVE* c = Line(0, 0, 1, 0);
    const double up[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
    void* out = (void*)1;
    EXPECT_EQ(nk_crv_extrude_sheet(c, up, 1, nullptr), -1);
    EXPECT_EQ(nk_crv_extrude_sheet(c, nullptr, 1, &out), -2);
    EXPECT_EQ(out, nullptr);
    // A tiny distance and a zero direction share one code, as either leaves the sheet without
    // height.
    EXPECT_EQ(nk_crv_extrude_sheet(c, up, 1e-7, &out), -3);
    EXPECT_EQ(nk_crv_extrude_sheet(c, zero, 1, &out), -3);
    const double A[2] = {0, 0}, B[2] = {1, 1};
    NK_CURVE* flat = nk_crv_line(A, B, 2);
    // A 2-D curve gets the same code as a missing direction, while an object that is no curve gets
    // -4 below.
    EXPECT_EQ(nk_crv_extrude_sheet(flat, up, 1, &out), -2);
    void* other = nk_new(NK_CP_LIST_ID);
    EXPECT_EQ(nk_crv_extrude_sheet(other, up, 1, &out), -4);
    nk_free(&other);
    nk_free_crv(&flat);
    nk_free_crv(&c);
}

}  // namespace nk_crv_extend_test
