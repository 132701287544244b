// Two plane patches: a crossing segment, a touching corner, the chained
// boundary of a coplanar overlap, parallel planes and quads that miss.
#include "tests/kernel/nk_xana_fixture.h"

namespace nk_x_pln_pln_test {

using namespace zkxana;

namespace {
TolInit tol_init;

int PlnPln(NK_XSS_3D_HEADER* h, int* err) { return nk_x_pln_pln(h, err); }

// The line ends of the splines of c in order: start of each, then the last end.
std::vector<Pt> Corners(NK_CURVE* c)
{
    std::vector<Pt> out;
    for (NK_SPLINE* bs : Splines(c))
        out.push_back(Eval(bs, T0(bs)));
    NK_SPLINE* last = Splines(c).back();
    out.push_back(Eval(last, T1(last)));
    return out;
}
}  // namespace

TEST(nk_x_pln_pln, CrossingQuadsGiveOneSegment)
{
    NK_SURFACE* A = Pln3({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    NK_SURFACE* B = Pln3({1, 0.5, -1}, {1, 3, -1}, {1, 0.5, 1});
    Result r;
    RunPair(&r, A, B, PlnPln);
    EXPECT_EQ(r.answer, 1);
    ASSERT_EQ(r.crvs.size(), 1u);
    EXPECT_TRUE(r.pts.empty() && r.ov.empty());
    const std::vector<Pt> c = Corners(r.crvs[0]);
    ASSERT_EQ(c.size(), 2u);
    ExpectPt(c[0], {1, 0.5, 0});
    ExpectPt(c[1], {1, 2, 0});
    // The other order gives the same segment, possibly reversed.
    Result s;
    RunPair(&s, B, A, PlnPln);
    ASSERT_EQ(s.crvs.size(), 1u);
    const std::vector<Pt> d = Corners(s.crvs[0]);
    const bool fwd = std::fabs(d[0][1] - 0.5) < 1e-12;
    ExpectPt(d[fwd ? 0 : 1], {1, 0.5, 0});
    ExpectPt(d[fwd ? 1 : 0], {1, 2, 0});
    nk_free_srf(&A);
    nk_free_srf(&B);
}

TEST(nk_x_pln_pln, TouchingCornerGivesAPoint)
{
    NK_SURFACE* A = Pln3({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    NK_SURFACE* B = Pln3({2, 2, 0}, {3, 2, 1}, {2, 3, 0});
    for (int swap = 0; swap < 2; ++swap) {
        Result r;
        RunPair(&r, swap ? B : A, swap ? A : B, PlnPln);
        EXPECT_EQ(r.answer, 1);
        EXPECT_TRUE(r.crvs.empty() && r.ov.empty());
        ASSERT_EQ(r.pts.size(), 1u) << swap;
        ExpectPt(r.pts[0], {2, 2, 0});
    }
    nk_free_srf(&A);
    nk_free_srf(&B);
}

TEST(nk_x_pln_pln, CoplanarOverlapIsAChainedBoundary)
{
    NK_SURFACE* A = Pln3({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    NK_SURFACE* B = Pln3({1, 1, 0}, {3, 1, 0}, {1, 3, 0});
    Result r;
    RunPair(&r, A, B, PlnPln);
    EXPECT_EQ(r.answer, 1);
    EXPECT_TRUE(r.crvs.empty() && r.pts.empty());
    ASSERT_EQ(r.ov.size(), 1u);
    EXPECT_EQ(r.ov[0]->nbs, 4);
    EXPECT_EQ(r.ov[0]->form, 1);
    const std::vector<Pt> c = Corners(r.ov[0]);
    const Pt want[5] = {{2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {1, 1, 0}, {2, 1, 0}};
    ASSERT_EQ(c.size(), 5u);
    for (int i = 0; i < 5; ++i)
        ExpectPt(c[(size_t)i], want[i]);
    nk_free_srf(&A);
    nk_free_srf(&B);
}

// Each case: quad B against the quad [0, 2]^2 at z = 0, and what is found.
TEST(nk_x_pln_pln, SharedEdgeParallelAndMissingQuads)
{
    NK_SURFACE* A = Pln3({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    struct Case {
        Pt a, b, c;
        size_t crvs, pts;
    } cases[] = {
        // coplanar on the other side of the edge x = 2: the edge once
        {{2, 0, 0}, {4, 0, 0}, {2, 2, 0}, 1, 0},
        // parallel 1e-3 above: nothing
        {{0, 0, 1e-3}, {2, 0, 1e-3}, {0, 2, 1e-3}, 0, 0},
        // the planes meet in y = 3, outside A
        {{0, 3, -1}, {2, 3, -1}, {0, 3, 1}, 0, 0},
        // a collapsed first corner (P01 on P00): normal from the far corner
        {{1, 0.5, -1}, {1, 3, -1}, {1, 0.5, -1}, 0, 0},
    };
    for (const Case& c : cases) {
        NK_SURFACE* B = Pln3(c.a, c.b, c.c);
        if (!B)
            continue;  // the constructor refuses a collapsed quad
        Result r;
        RunPair(&r, A, B, PlnPln);
        EXPECT_EQ(r.answer, 1);
        EXPECT_EQ(r.crvs.size(), c.crvs) << c.a[0] << " " << c.a[2];
        EXPECT_EQ(r.pts.size(), c.pts);
        EXPECT_TRUE(r.ov.empty());
        if (c.crvs == 1 && !r.crvs.empty()) {
            const std::vector<Pt> e = Corners(r.crvs[0]);
            EXPECT_NEAR(e[0][0], 2, 1e-12);
            EXPECT_NEAR(e[1][0], 2, 1e-12);
            EXPECT_NEAR(std::fabs(e[1][1] - e[0][1]), 2, 1e-12);
        }
        nk_free_srf(&B);
    }
    nk_free_srf(&A);
}

// A quad from a file whose first corner has collapsed onto its neighbour is
// the triangle of the other three: the line x = 1 in z = 0 is clipped to it
// (y from 1 to 2), in both orders, with no NaN.
TEST(nk_x_pln_pln, CollapsedCornerQuadIsItsTriangle)
{
    NK_SURFACE* A = Pln3({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    NK_SNODE* n0 = A->node0;
    ASSERT_TRUE(n0 && n0->unext);
    for (int k = 0; k < 3; ++k)
        n0->Pw[k] = n0->unext->Pw[k];
    nk_set_sbox(A);
    NK_SURFACE* B = Pln3({1, -1, -1}, {1, 3, -1}, {1, -1, 1});
    for (int swap = 0; swap < 2; ++swap) {
        Result r;
        RunPair(&r, swap ? B : A, swap ? A : B, PlnPln);
        EXPECT_EQ(r.answer, 1) << swap;
        EXPECT_EQ(r.err, 0) << swap;
        ASSERT_EQ(r.crvs.size(), 1u) << swap;
        std::vector<Pt> c = Corners(r.crvs[0]);
        ASSERT_EQ(c.size(), 2u);
        if (c[0][1] > c[1][1])
            std::swap(c[0], c[1]);
        ExpectPt(c[0], {1, 1, 0});
        ExpectPt(c[1], {1, 2, 0});
    }
    nk_free_srf(&A);
    nk_free_srf(&B);
}

}  // namespace nk_x_pln_pln_test
