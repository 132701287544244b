// The commands' kernel-object utilities: parameter and point lists,
// closedness, circles and points on curves, list ownership, untrimmed
// faces, and the parameter curves of a face put into the scene.
#include <cstdlib>
#include <vector>

#include "nk_scene_fixture.h"

namespace nk_util_test {

namespace {

std::vector<double> Values(const List& l)
{
    const double* d = (const double*)l.data;
    return std::vector<double>(d, d + l.count);
}

}  // namespace

// Parameters closer than the knot tolerance to the one kept before them are
// dropped; ends within it snap to the domain.
TEST(nk_util, CleanCurveParams)
{
    NkStart();
    const double P[3] = {0, 0, 0}, Q[3] = {1, 0, 0};
    NK_CURVE* crv = LineCurve(3, P, Q, 0, 1);
    const struct { std::vector<double> in, out; } cases[] = {
        {{0.2, 0.2 + 5e-11, 0.7, 1 - 5e-11}, {0.2, 0.7, 1}},
        {{0, 0.3, 0.3 + 1e-12, 1 - 1e-11}, {0, 0.3, 1}},
        {{1e-11, 0.5}, {0, 0.5}},
        {{0.5}, {0.5}},
        {{0.4, 0.6}, {0.4, 0.6}},
    };
    for (const auto& c : cases) {
        List l;
        InitList(&l, sizeof(double), 4);
        for (double v : c.in)
            AddToList(&l, &v);
        CleanCurveParams(&l, crv);
        EXPECT_EQ(Values(l), c.out);
        FreeList(&l);
    }
    CleanCurveParams(nullptr, crv);
    nk_free((void**)&crv);
}

// A run of points within 1e-4 of its first keeps only the first, but the
// last point of the input always stays the last.
TEST(nk_util, MergeEqualPoints)
{
    double p3[] = {0, 0, 0, 5e-5, 0, 0, 1, 0, 0};
    int n = 3;
    EXPECT_EQ(MergeEqualPoints(p3, &n), 2);
    EXPECT_EQ(std::vector<double>(p3, p3 + 6), (std::vector<double>{0, 0, 0, 1, 0, 0}));

    double p2[] = {0, 0, 1, 0, 1 + 5e-5, 0, 1 + 9e-5, 1e-5};
    n = 4;
    EXPECT_EQ(MergeEqualPoints2D(p2, &n), 2);
    EXPECT_EQ(std::vector<double>(p2, p2 + 4), (std::vector<double>{0, 0, 1 + 9e-5, 1e-5}));

    double one[] = {3, 4};
    n = 1;
    EXPECT_EQ(MergeEqualPoints2D(one, &n), 1);
}

TEST(nk_util, CurveQueries)
{
    NkStart();
    const double P[3] = {0, 0, 0}, Q[3] = {2, 0, 0};
    NK_CURVE* line = LineCurve(3, P, Q, 0, 2);
    const double on[3] = {0.5, 0, 0}, off[3] = {0.5, 1e-3, 0};
    EXPECT_EQ(IsPointOnNkCurve(on, line), 1);
    EXPECT_EQ(IsPointOnNkCurve(off, line), 0);
    EXPECT_EQ(IsPointOnNkCurve(on, nullptr), 0);
    EXPECT_EQ(GetCurveDomainStart(line), 0);
    EXPECT_EQ(GetCurveDomainEnd(line), 2);
    EXPECT_EQ(IsNkCurveClosed(line), 0);

    NK_FACE* face = SquareFace();
    EXPECT_EQ(IsNkCurveClosed(face), 0);
    NK_CURVE* outline = nullptr;
    ASSERT_EQ(nk_ob_to_crv(face->bnd0, &outline), 0);
    EXPECT_EQ(IsNkCurveClosed(outline), 1);
    nk_free((void**)&outline);

    // The circle through a half circle's ends and middle.
    const double A[3] = {1, 0, 0}, M[3] = {0, 1, 0}, B[3] = {-1, 0, 0};
    int code = 0;
    NK_CURVE* arc = nk_crv_arc_3pt(A, M, B, 3, &code);
    ASSERT_TRUE(arc);
    void* circle = CircleThroughNkCurve(arc);
    ASSERT_TRUE(circle);
    for (double f : {0.1, 0.45, 0.8}) {
        double dom[2], X[3];
        nk_domain(circle, dom);
        nk_eval1_0(dom[0] + f * (dom[1] - dom[0]), circle, X);
        EXPECT_NEAR(X[0] * X[0] + X[1] * X[1], 1, 1e-12);
        EXPECT_NEAR(X[2], 0, 1e-15);
    }
    EXPECT_EQ(IsNkCircle(circle), 1);
    EXPECT_EQ(IsNkCircle(line), 0);
    EXPECT_EQ(CircleThroughNkCurve(line), nullptr);  // collinear points
    nk_free(&circle);
    nk_free((void**)&arc);
    nk_free((void**)&face);
    nk_free((void**)&line);

    EXPECT_EQ(CompareDoubles(&on[0], &Q[0]), -1);
    EXPECT_EQ(CompareDoubles(&Q[0], &on[0]), 1);
    EXPECT_EQ(CompareDoubles(&P[0], &P[1]), 0);
}

// Freeing a list after clear_list_ownership leaves its members alive.
TEST(nk_util, ListOwnership)
{
    NkStart();
    const double P[3] = {0, 0, 0}, Q[3] = {1, 0, 0};
    NK_CURVE* a = LineCurve(3, P, Q, 0, 1);
    NK_LIST* list = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(list, a, 0);
    set_list_ownership(list);
    EXPECT_EQ(list->link0->owned, 1);
    clear_list_ownership(list);
    EXPECT_EQ(list->link0->owned, 0);
    nk_free((void**)&list);
    EXPECT_EQ(nk_ob_rec(a), NK_CURVE_ID);
    testing::internal::CaptureStdout();
    clear_list_ownership(a);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "clear_list_ownership error - not an NK_LIST\n");
    nk_free((void**)&a);
}

// The square face's loop runs around its plane's domain: its surface; a
// trimmed one (a corner moved) stays a face; a one-face shell gives its face.
TEST(nk_util, UntrimmedFaceSurface)
{
    NkStart();
    NK_FACE* face = SquareFace();
    EXPECT_EQ(UntrimmedFaceSurface(face), face->srf);
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, face);
    EXPECT_EQ(UntrimmedFaceSurface(sh), face->srf);
    NK_SPLINE* bs = face->bnd0->te0->pedge->bs0;
    bs->noden->Pw[0] = 0.5;
    EXPECT_EQ(UntrimmedFaceSurface(sh), face);
    NK_SHELL* pillow = Pillow();
    EXPECT_EQ(UntrimmedFaceSurface(pillow), pillow);
    nk_free((void**)&pillow);
    nk_free((void**)&sh);
}

// The parameter curves of a face with one loop of four edges: four scene
// curves in the plane z = 0.
TEST_F(NkScene, FacePCurvesIntoTheScene)
{
    NK_FACE* face = SquareFace();
    AddFacePCurvesToScene(face);
    int curves = 0;
    for (Header* h = FirstHeader; h; h = h->next, ++curves) {
        NK_CURVE* c = (NK_CURVE*)GetHeaderNkObject(h);
        ASSERT_EQ(nk_ob_rec(c), NK_CURVE_ID);
        EXPECT_EQ(c->dim, 3);
        double lo[3], hi[3];
        ASSERT_EQ(nk_ob_box_pts(c, lo, hi), 0);
        EXPECT_EQ(lo[2], 0);
        EXPECT_EQ(hi[2], 0);
    }
    EXPECT_EQ(curves, 4);
    EXPECT_EQ(CommandUndoRecord.active.count, 4);
    nk_free((void**)&face);
}

}  // namespace nk_util_test
