// Joining two curves and a list of curves.
#include "tests/nk/nk_curve_fixture.h"

namespace nk_crv_join_test {

// The last leg of a and the first leg of b are both (1, -1) on unit domains, so the derivatives
// agree at the joint and one spline can carry both.
TEST(nk_crv_join2, TangentBeziersBecomeOneSpline)
{
    NkStart();
    NK_CURVE* a = BezierCrv({0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0});
    NK_CURVE* b = BezierCrv({3, 0, 0, 4, -1, 0, 5, -1, 0, 6, 0, 0});
    void* out = nullptr;
    ASSERT_EQ(nk_crv_join2(a, b, &out), 0);
    NK_CURVE* c = (NK_CURVE*)out;
    EXPECT_EQ(c->nbs, 1);
    EXPECT_EQ(Domain(c), (std::vector<double>{0, 2}));
    // Parameter 1.5 is the middle of b: x = (3 + 3 * 4 + 3 * 5 + 6) / 8 = 4.5 and y = (-3 - 3) / 8
    // = -0.75.
    ExpectAllNear(At(c, 1.5), {4.5, -0.75, 0}, 1e-14);
    ExpectAllNear(At(a, 1), {3, 0, 0}, 0);  // inputs untouched
    ExpectAllNear(At(b, 0), {3, 0, 0}, 0);
    nk_free(&out);
    nk_free_crv(&a);
    nk_free_crv(&b);
}

// B is turned round and re-scaled to A's speed at the joint.
TEST(nk_crv_join2, OrientationAndSpeedAtTheJoint)
{
    NkStart();
    const double P0[3] = {0, 0, 0}, P4[3] = {4, 0, 0}, P8[3] = {8, 0, 0};
    NK_CURVE* a = nk_crv_line_t(0, 2, P0, P4, 3);
    NK_CURVE* b = nk_crv_line_t(0, 4, P8, P4, 3);
    void* out = nullptr;
    ASSERT_EQ(nk_crv_join2(a, b, &out), 0);
    // A runs at speed 4 / 2 = 2, so B's length of 4 takes 2 more units of parameter, not its own
    // 4.
    EXPECT_EQ(Domain(out), (std::vector<double>{0, 4}));
    ExpectAllNear(At(out, 3), {6, 0, 0}, 1e-14);
    nk_free(&out);
    // Meeting at their starts only: A turns, so the result starts at A's end.
    NK_CURVE* c = Line(0, 0, -3, 0);
    ASSERT_EQ(nk_crv_join2(a, c, &out), 0);
    // A keeps its length of 2 in parameter when turned; the line of length 3 at A's speed of 2
    // adds 1.5.
    EXPECT_EQ(Domain(out), (std::vector<double>{0, 3.5}));
    ExpectAllNear(At(out, 0), {4, 0, 0}, 1e-15);
    ExpectAllNear(At(out, 3.5), {-3, 0, 0}, 1e-15);
    nk_free(&out);
    nk_free_crv(&c);
    nk_free_crv(&a);
    nk_free_crv(&b);
}

TEST(nk_crv_join2, GapsAndRefusals)
{
    NkStart();
    struct Case {
        double gap;
        int rc;
    } cases[] = {{0.0005, 0}, {0.002, -8}};
    NK_CURVE* a = Line(0, 0, 1, 0);
    for (const Case& k : cases) {
        NK_CURVE* b = Line(1 + k.gap, 0, 2, 0);
        void* out = nullptr;
        EXPECT_EQ(nk_crv_join2(a, b, &out), k.rc) << k.gap;
        // A refused join leaves the result pointer null.
        EXPECT_EQ(out != nullptr, k.rc == 0);
        nk_free(&out);
        nk_free_crv(&b);
    }
    void* out = nullptr;
    NK_SPLINE* sq = Polyline({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0});
    EXPECT_EQ(nk_crv_join2(sq, a, &out), -7);
    // A curve cannot be joined to itself; this gives the same code as a missing curve.
    EXPECT_EQ(nk_crv_join2(a, a, &out), -2);
    EXPECT_EQ(nk_crv_join2(a, nullptr, &out), -2);
    EXPECT_EQ(nk_crv_join2(a, sq, nullptr), -1);
    NK_SURFACE* srf = MakeSphereOctant(1);
    EXPECT_EQ(nk_crv_join2(a, srf, &out), -4);
    nk_free((void**)&srf);
    nk_bs_free(&sq);
    nk_free_crv(&a);
}

TEST(nk_join_crvs, MixedOrderPolylineAndTwoChains)
{
    NkStart();
    NK_LIST* list = (NK_LIST*)nk_new(NK_LIST_ID);
    // The lines are added out of order, and the third must be turned to link (1, 0) to (1, 1). The
    // chain then runs (0, 0), (1, 0), (1, 1), (2, 1), three unit lengths.
    nk_list_add(list, Line(1, 1, 2, 1), 1);
    nk_list_add(list, Line(0, 0, 1, 0), 1);
    nk_list_add(list, Line(1, 1, 1, 0), 1);
    void* ob = list;
    // The argument is both input and output: ob enters as the list and comes back as the joined
    // curve, so later only ob is freed.
    ASSERT_EQ(nk_join_crvs(&ob), 0);
    ASSERT_EQ(nk_ob_rec(ob), NK_CURVE_ID);
    EXPECT_EQ(Domain(ob), (std::vector<double>{0, 3}));
    ExpectAllNear(At(ob, 0), {0, 0, 0}, 1e-15);
    ExpectAllNear(At(ob, 3), {2, 1, 0}, 1e-15);
    nk_free(&ob);

    NK_CRVS_LIST* cl = (NK_CRVS_LIST*)nk_new(NK_CRVS_LIST_ID);
    nk_crvs_add(cl, Line(0, 0, 1, 0));
    // This line touches neither of the others, so two chains remain and the result is a list, not
    // a single curve.
    nk_crvs_add(cl, Line(5, 5, 6, 5));
    nk_crvs_add(cl, Line(2, 0, 1, 0));
    ob = cl;
    ASSERT_EQ(nk_join_crvs(&ob), 0);
    ASSERT_EQ(nk_ob_rec(ob), NK_LIST_ID);
    EXPECT_EQ(((NK_LIST*)ob)->length, 2);
    nk_free(&ob);

    ob = nk_new(NK_LIST_ID);
    // On an error ob still holds the caller's object, which the test frees itself.
    EXPECT_EQ(nk_join_crvs(&ob), -3);
    nk_free(&ob);
    ob = nk_new(NK_POINT_ID);
    EXPECT_EQ(nk_join_crvs(&ob), -2);
    nk_free(&ob);
    EXPECT_EQ(nk_join_crvs(nullptr), -1);
}

}  // namespace nk_crv_join_test
