// The builds behind "rule", "loft" and "cloft", without the picking: a ruled
// surface between two lines, the refusal of two identical curves, and the
// lofted curve through points with a given end direction.
#include "gi/gi.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_topo_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gi_loft_test {

// A shape list of the two lines P0-P1 and Q0-Q1.
struct TwoLines {
    GiShapeCurveList* list = nullptr;
    NK_CURVE* a = nullptr;
    NK_CURVE* b = nullptr;
    TwoLines(const double* P0, const double* P1, const double* Q0, const double* Q1)
    {
        nk_init();
        a = LineCurve(3, P0, P1, 0, 1);
        b = LineCurve(3, Q0, Q1, 0, 1);
        GI_NewShapeCurveList(2, 64, &list);
        list->count = 2;
        list->curves[0] = a;
        list->curves[1] = b;
    }
    ~TwoLines()
    {
        GI_FreeShapeCurveList(&list);
        nk_free((void**)&a);
        nk_free((void**)&b);
    }
};

TEST(GI_LoftCurvesToSurface, RuledSurfaceBetweenTwoLines)
{
    const double P0[3] = {0, 0, 0}, P1[3] = {1, 0, 0}, Q0[3] = {0, 1, 1}, Q1[3] = {1, 1, 1};
    for (int mode : {0, 3}) {
        TwoLines t(P0, P1, Q0, Q1);
        void* ob = nullptr;
        ASSERT_EQ(GI_LoftCurvesToSurface(t.list, mode, 0, 0.0, 0, 0, &ob), 0);
        ASSERT_EQ(nk_ob_rec(ob), NK_SURFACE_ID);
        // The middle of the ruling from (0.5, 0, 0) to (0.5, 1, 1).
        double u[2], v[2], P[3];
        nk_srf_domain((NK_SURFACE*)ob, u, v);
        ASSERT_GE(nk_eval2_0((u[0] + u[1]) / 2, (v[0] + v[1]) / 2, ob, P), 0);
        EXPECT_NEAR(P[0], 0.5, 1e-12);
        EXPECT_NEAR(P[1], 0.5, 1e-12);
        EXPECT_NEAR(P[2], 0.5, 1e-12);
        nk_free(&ob);
    }
}

TEST(GI_LoftCurvesToSurface, IdenticalCurvesGiveNoSurface)
{
    const double P0[3] = {0, 0, 0}, P1[3] = {1, 0, 0};
    for (int mode : {0, 3}) {
        TwoLines t(P0, P1, P0, P1);
        void* ob = nullptr;
        EXPECT_EQ(GI_LoftCurvesToSurface(t.list, mode, 0, 0.0, 0, 0, &ob), -1) << mode;
        EXPECT_EQ(ob, nullptr);
        nk_free(&ob);
    }
}

TEST(GI_LoftPointsToCurve, EndDirectionIsTheGivenVector)
{
    nk_init();
    GiPointList* pts = nullptr;
    ASSERT_EQ(GI_NewPointList(2, 256, &pts), 0);
    const double P[3][3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            pts->points[i][c] = P[i][c];
    pts->count = 3;
    const double start[3] = {0, 0, 0}, end[3] = {0, -1, 0};
    void* ob = nullptr;
    ASSERT_EQ(GI_LoftPointsToCurve(pts, 0, 0.0, 0, start, 3, end, &ob), 0);
    double dom[2], Q[3], D[3];
    ASSERT_GE(nk_domain(ob, dom), 0);
    ASSERT_GE(nk_eval1_1(dom[1], ob, Q, D), 0);
    EXPECT_NEAR(Q[0], 2, 1e-12);
    EXPECT_NEAR(Q[1], 0, 1e-12);
    // The end tangent runs along (0, -1, 0).
    const double len = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    ASSERT_GT(len, 0);
    EXPECT_NEAR(D[1] / len, -1, 1e-9);
    nk_free(&ob);
    GI_FreePointList(&pts);
}

}  // namespace gi_loft_test
