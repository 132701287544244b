// Intersections of two objects through the pair drivers.
#include "tests/nk/nk_curve_fixture.h"

TEST(nk_x_ob_ob, CrossingAndOverlappingSegments)
{
    NkStart();
    NK_CURVE* a = Line(0, 0, 2, 2);
    NK_CURVE* b = Line(0, 2, 2, 0);
    int n = -1;
    double* pts = nullptr;
    void* crvs = nullptr;
    ASSERT_EQ(nk_x_ob_ob(a, b, &n, &pts, &crvs), 0);
    ASSERT_EQ(n, 1);
    ExpectAllNear({pts[0], pts[1], pts[2]}, {1, 1, 0}, 1e-12);
    EXPECT_EQ(crvs, nullptr);
    nk_mem_free((void**)&pts, 3 * sizeof(double));

    NK_CURVE* c = Line(0, 0, 2, 0);
    NK_CURVE* d = Line(1, 0, 3, 0);
    ASSERT_EQ(nk_x_ob_ob(c, d, &n, &pts, &crvs), 0);
    ASSERT_EQ(n, 2);
    ExpectAllNear({pts[0], pts[1], pts[2]}, {1, 0, 0}, 1e-12);
    ExpectAllNear({pts[3], pts[4], pts[5]}, {2, 0, 0}, 1e-12);
    ASSERT_NE(crvs, nullptr);
    ASSERT_EQ(nk_ob_rec(crvs), NK_CURVE_ID);
    ExpectAllNear(Domain(crvs), {1, 2}, 1e-12);
    nk_free(&crvs);
    nk_mem_free((void**)&pts, 6 * sizeof(double));

    // A list against a curve: its members' points gathered.
    NK_LIST* list = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(list, b, 0);
    nk_list_add(list, Line(1.5, -1, 1.5, 3), 1);
    ASSERT_EQ(nk_x_ob_ob(list, a, &n, &pts, &crvs), 0);
    EXPECT_EQ(n, 2);
    nk_mem_free((void**)&pts, (size_t)n * 3 * sizeof(double));
    nk_free((void**)&list);

    // Classes without a driver, and bad arguments.
    void* pt = nk_new(NK_CP_LIST_ID);
    EXPECT_EQ(nk_x_ob_ob(pt, a, &n, &pts, &crvs), 0);
    EXPECT_EQ(n, 0);
    nk_free(&pt);
    EXPECT_EQ(nk_x_ob_ob(a, nullptr, &n, &pts, &crvs), -2);
    EXPECT_EQ(nk_x_ob_ob(a, b, nullptr, &pts, &crvs), -1);
    // Segments that miss each other.
    NK_CURVE* e = Line(5, 5, 6, 5);
    EXPECT_EQ(nk_x_ob_ob(a, e, &n, &pts, &crvs), -5);
    for (NK_CURVE* x : {a, b, c, d, e})
        nk_free_crv(&x);
}
