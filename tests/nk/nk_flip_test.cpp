// Reversing objects in place and chaining loose curves.
#include "tests/nk/nk_curve_fixture.h"
#include "support/support.h"

#include <algorithm>
#include <cmath>

namespace nk_flip_test {

TEST(nk_flip, CurvesSurfacesListsAndRefusals)
{
    NkStart();
    NK_CURVE* c = Line(0, 0, 3, 0);
    NK_SURFACE* srf = MakeSphereOctant(1);
    double dom[4];
    nk_domain(srf, dom);
    const std::vector<double> S = SurfacePoint(srf, 0.25, 0.75);
    NK_LIST* list = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(list, c, 1);
    nk_list_add(list, srf, 1);
    void* ob = list;
    ASSERT_EQ(nk_flip(&ob), 0);
    EXPECT_EQ(Domain(c), (std::vector<double>{0, 3}));
    ExpectAllNear(At(c, 0), {3, 0, 0}, 1e-15);
    ExpectAllNear(SurfacePoint(srf, 0.75, 0.25), S, 1e-14);
    nk_free(&ob);

    void* pt = nk_new(NK_POINT_ID);
    EXPECT_EQ(nk_flip(&pt), -2);
    nk_free(&pt);
    EXPECT_EQ(nk_flip(nullptr), -1);
}

namespace {
struct Chain {
    std::vector<NK_CURVE*> c;
    ~Chain()
    {
        for (NK_CURVE*& x : c)
            nk_free_crv(&x);
    }
};
}  // namespace

// The sides of a square in scrambled order and directions make one closed
// curve through all four corners.
TEST(nk_crvs_chain, ScrambledSquareClosesIntoOne)
{
    NkStart();
    Chain ch;
    ch.c = {Line(1, 1, 1, 0), Line(0, 0, 0, 1), Line(1, 0, 0, 0), Line(1, 1, 0, 1), nullptr};
    ASSERT_EQ(nk_crvs_chain(5, ch.c.data(), 1e-3, 0), 1);
    NK_CURVE* r = ch.c[0];
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ch.c[1], nullptr);
    EXPECT_EQ(r->form, 1);
    const std::vector<double> d = Domain(r);
    EXPECT_NEAR(d[1] - d[0], 4, 1e-12);
    ExpectAllNear(At(r, d[0]), At(r, d[1]), 1e-15);
    int corners = 0;
    for (double t = d[0]; t < d[1] - 0.5; t += 1) {
        const std::vector<double> P = At(r, t);
        corners += std::fabs(P[0] - std::round(P[0])) < 1e-12 &&
                   std::fabs(P[1] - std::round(P[1])) < 1e-12;
    }
    EXPECT_EQ(corners, 4);
}

TEST(nk_crvs_chain, GapsDirectionsAndClosingSingles)
{
    NkStart();
    const double tol = 0.01;
    {
        Chain ch;  // nearest ends 1.5 tol apart
        ch.c = {Line(0, 0, 1, 0), Line(1 + 1.5 * tol, 0, 2, 0)};
        EXPECT_EQ(nk_crvs_chain(2, ch.c.data(), tol, 0), 2);
    }
    {
        Chain ch;  // starts meet: joined only when a curve may turn
        ch.c = {Line(0, 0, 1, 0), Line(0, 0, 0, 1)};
        EXPECT_EQ(nk_crvs_chain(2, ch.c.data(), tol, 1), 2);
        EXPECT_EQ(nk_crvs_chain(2, ch.c.data(), tol, 0), 1);
        ExpectAllNear(At(ch.c[0], Domain(ch.c[0])[0]), {1, 0, 0}, 1e-15);
    }
    {
        Chain ch;  // a curve whose ends lie within tol is closed at their middle
        ch.c = {BezierCrv({0, 0, 0, 2, 0, 0, 2, 2, 0, 0.004, 0, 0})};
        EXPECT_EQ(nk_crvs_chain(1, ch.c.data(), tol, 0), 1);
        EXPECT_EQ(ch.c[0]->form, 1);
        ExpectAllNear(At(ch.c[0], 0), {0.002, 0, 0}, 1e-15);
        ExpectAllNear(At(ch.c[0], 1), {0.002, 0, 0}, 1e-15);
    }
    EXPECT_EQ(nk_crvs_chain(0, nullptr, tol, 0), -1);
}

// A face turned over keeps trimmed edges that pass the kernel's check: each
// parameter curve runs over the negated domain of its edge, once and twice.
TEST(nk_flip, FaceKeepsItsEdgesConsistent)
{
    NkStart();
    NK_FACE* face = zktest::PlaneFaceXY(4, 3, {{0, 0, 4, 0, 4, 3, 0, 3}, {1, 1, 1, 2, 2, 2, 2, 1}});
    ASSERT_TRUE(face);
    ASSERT_EQ(nk_check(face), 0);
    void* ob = face;
    for (int turn = 0; turn < 2; turn++) {
        ASSERT_EQ(nk_flip(&ob), 0);
        EXPECT_EQ(nk_check(face), 0) << "turn " << turn;
    }
    nk_free(&ob);
}

}  // namespace nk_flip_test
