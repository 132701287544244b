// Pieces of curves, knot insertion at a parameter and mirrored copies.
#include "tests/nk/nk_curve_fixture.h"

namespace nk_crv_sub_test {

// The closed square on [0, 4]: a piece across the seam keeps running on
// from t0; an open curve takes its parameters in either order.
TEST(nk_crv_sub, PieceAcrossTheSeamAndReorderedOnOpenCurves)
{
    NkStart();
    // Polyline puts the knots at 0, 1, 2 and so on, so a parameter equals a corner's index: 3 is
    // (0, 1, 0), and 0 and 4 are both (0, 0, 0).
    NK_SPLINE* sq = Polyline({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0});
    NK_CURVE* out = nullptr;
    // From 3 the piece passes the seam at 4 and goes on to corner 1, so its end is 1 plus the
    // period 4, which is 5.
    ASSERT_EQ(nk_crv_subcrv(sq, nullptr, nullptr, 3, 1, &out), 0);
    EXPECT_EQ(Domain(out), (std::vector<double>{3, 5}));
    ExpectAllNear(At(out, 3), {0, 1, 0}, 1e-15);
    ExpectAllNear(At(out, 4), {0, 0, 0}, 1e-15);
    ExpectAllNear(At(out, 5), {1, 0, 0}, 1e-15);
    nk_free_crv(&out);

    NK_SPLINE* open = Polyline({0, 0, 0, 1, 0, 0, 1, 1, 0, 2, 1, 0});
    ASSERT_EQ(nk_crv_subcrv(open, nullptr, nullptr, 2, 1, &out), 0);
    EXPECT_EQ(Domain(out), (std::vector<double>{1, 2}));
    ExpectAllNear(At(out, 1), {1, 0, 0}, 1e-15);
    nk_free_crv(&out);
    // From the start, and to the very end.
    ASSERT_EQ(nk_crv_subcrv(open, nullptr, nullptr, 0, 3, &out), 0);
    EXPECT_EQ(Domain(out), (std::vector<double>{0, 3}));
    nk_free_crv(&out);

    // Parameters from points; the same point twice gives equal parameters.
    const double P0[3] = {0.5, -1, 0}, P1[3] = {3, 1.2, 0};
    // Given points, the call ignores the two zeros. P0 drops onto the first segment at 0.5; P1
    // lies past the last corner (2, 1, 0), so its nearest point is the end, parameter 3.
    ASSERT_EQ(nk_crv_subcrv(open, P0, P1, 0, 0, &out), 0);
    EXPECT_NEAR(Domain(out)[0], 0.5, 1e-12);
    EXPECT_NEAR(Domain(out)[1], 3, 1e-12);
    nk_free_crv(&out);
    EXPECT_EQ(nk_crv_subcrv(open, P0, P0, 0, 0, &out), -5);
    nk_bs_free(&open);
    nk_bs_free(&sq);
}

TEST(nk_crv_sub, Refusals)
{
    NkStart();
    NK_SPLINE* bs = Polyline({0, 0, 0, 1, 0, 0, 2, 0, 0});
    NK_CURVE* out = nullptr;
    const double P[3] = {0, 0, 0};
    EXPECT_EQ(nk_crv_subcrv(bs, nullptr, nullptr, 0, 1, nullptr), -1);
    EXPECT_EQ(nk_crv_subcrv(nullptr, nullptr, nullptr, 0, 1, &out), -2);
    NK_SURFACE* srf = MakeSphereOctant(1);
    EXPECT_EQ(nk_crv_subcrv(srf, nullptr, nullptr, 0, 1, &out), -3);
    nk_free((void**)&srf);
    // One point without the other is refused with its own code, even though the two numbers are
    // also equal.
    EXPECT_EQ(nk_crv_subcrv(bs, P, nullptr, 1, 1, &out), -4);
    // The domain is [0, 2] and its ends are exact: an excess of 1e-9 is already outside.
    EXPECT_EQ(nk_crv_subcrv(bs, nullptr, nullptr, 0.5, 2 + 1e-9, &out), -6);
    EXPECT_EQ(nk_crv_subcrv(bs, nullptr, nullptr, -1, 1, &out), -6);
    // NaN compares false with both bounds, so a range check has to be written to reject it
    // explicitly or by negation.
    EXPECT_EQ(nk_crv_subcrv(bs, nullptr, nullptr, 0.5, NAN, &out), -6);
    EXPECT_EQ(out, nullptr);
    nk_bs_free(&bs);
}

TEST(nk_crv_sub, KnotInsertionKeepsTheShape)
{
    NkStart();
    NK_CURVE* c = BezierCrv({0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0});
    const std::vector<double> before = At(c, 0.3);
    void* ob = c;
    // The spline starts as a single cubic span on [0, 1]; the knot at 0.4 divides it, so n becomes
    // 2. The curve is edited in place, which is why c can be read again afterwards.
    ASSERT_EQ(nk_crv_add_kn(&ob, 0.4), 0);
    EXPECT_EQ(c->bs0->n, 2);
    ExpectAllNear(At(c, 0.3), before, 1e-14);
    // The end of the domain and a parameter beyond it are told apart by different codes.
    EXPECT_EQ(nk_crv_add_kn(&ob, 1.0), -4);
    EXPECT_EQ(nk_crv_add_kn(&ob, 7.0), -3);
    void* pt = nk_new(NK_POINT_ID);
    EXPECT_EQ(nk_crv_add_kn(&pt, 0.5), -2);
    nk_free(&pt);
    EXPECT_EQ(nk_crv_add_kn(nullptr, 0.5), -1);
    nk_free_crv(&c);
}

TEST(nk_crv_sub, MirrorCopyAndInPlace)
{
    NkStart();
    NK_CURVE* c = Line(1, 2, 3, 2);
    const double P[3] = {0, 0, 0}, N[3] = {1, 0, 0};
    void* out = nullptr;
    // A null out asks for a new object. The plane is x = 0, so (1, 2, 0) goes to (-1, 2, 0) while
    // c keeps its place.
    ASSERT_EQ(nk_ob_mirror(c, P, N, &out), 0);
    ASSERT_NE(out, (void*)c);
    ExpectAllNear(At(out, 0), {-1, 2, 0}, 1e-15);
    ExpectAllNear(At(c, 0), {1, 2, 0}, 1e-15);
    nk_free(&out);
    // Passing the object itself in out selects the change in place, so c moves this time.
    out = c;
    ASSERT_EQ(nk_ob_mirror(c, P, N, &out), 0);
    ExpectAllNear(At(c, 0), {-1, 2, 0}, 1e-15);
    EXPECT_EQ(nk_ob_mirror(c, nullptr, N, &out), -2);
    EXPECT_EQ(nk_ob_mirror(c, P, N, nullptr), -1);
    nk_free_crv(&c);
}

}  // namespace nk_crv_sub_test
