// Merging traced branches with the crossing records of a face pair: the
// branches are cut to the pieces inside both faces.
//
// Face A: the plane z = 0 over the unit square (u = x, v = y), whole.
// Face B: the plane x = 0.5 (u = y, v = (z + 1) / 2) trimmed to
// u in [0.2, 0.8]. The surfaces meet along x = 0.5, z = 0; the faces share
// the stretch y in [0.2, 0.8], entered at y = 0.2 and left at y = 0.8.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"

#include <cmath>
#include <vector>

namespace nk_xff_merge_test {

namespace {

NK_SURFACE* Quad(const double* P00, const double* P10, const double* P01, const double* P11)
{
    std::vector<double> pts;
    for (const double* P : {P00, P10, P01, P11})
        pts.insert(pts.end(), P, P + 3);
    NK_SURFACE* s = MakeSurface(3, 1, 1, 1, 0, {0, 1}, {0, 1}, pts);
    nk_set_sbox(s);
    return s;
}

// A face of srf trimmed to [u0, u1] x [v0, v1], counter-clockwise.
NK_FACE* RectFace(NK_SURFACE* srf, double u0, double u1, double v0, double v1)
{
    const double c[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    NK_TEDGE* first = nullptr;
    NK_TEDGE* last = nullptr;
    for (int i = 0; i < 4; ++i) {
        const double* a = c[i];
        const double* b = c[(i + 1) % 4];
        std::vector<double> A = SurfacePoint(srf, a[0], a[1]), B = SurfacePoint(srf, b[0], b[1]);
        last = nk_bld_te(nullptr, last, nullptr, LineCurve(3, A.data(), B.data(), 0, 1), 0, 0, -1,
                         1, LineCurve(2, a, b, 0, 1), 0, nullptr);
        if (!first)
            first = last;
    }
    NK_BOUNDARY* b = nk_bld_bnd(nullptr, nullptr, nullptr, 0, first);
    NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, srf, 0, 0, b);
    b->owner = f;
    nk_ob_rebox(b);
    nk_set_face_box(f);
    return f;
}

struct XffMerge : ::testing::Test {
    NK_FACE* fA = nullptr;
    NK_FACE* fB = nullptr;
    NK_FFSEG_ENTRY* pair = nullptr;
    NK_XSS_HEADER R{};
    NK_XSS_WORK C{};
    int err = 0;

    void SetUp() override
    {
        NkStart();
        const double a00[3] = {0, 0, 0}, a10[3] = {1, 0, 0}, a01[3] = {0, 1, 0}, a11[3] = {1, 1, 0};
        const double b00[3] = {0.5, 0, -1}, b10[3] = {0.5, 1, -1}, b01[3] = {0.5, 0, 1},
                     b11[3] = {0.5, 1, 1};
        fA = RectFace(Quad(a00, a10, a01, a11), 0, 1, 0, 1);
        fB = RectFace(Quad(b00, b10, b01, b11), 0.2, 0.8, 0, 1);
        pair = nk_bld_ffseg_entry(nullptr, fA, fB, nullptr);
        R.srfA = C.srfA = fA->srf;
        R.srfB = C.srfB = fB->srf;
    }
    void TearDown() override
    {
        nk_xss_free_psegs(&R.pseg0);
        nk_free_ffseg_entry(&pair);
        nk_free((void**)&fA);
        nk_free((void**)&fB);
    }
    // A crossing record at (0.5, y, 0) with tangent (0, dy, 0).
    void Record(int vid, int kind, double y)
    {
        const double dy = 1.0;
        const double P[3] = {0.5, y, 0}, T[3] = {0, dy, 0};
        const double uvA[2] = {0.5, y}, uvB[2] = {y, 0.5};
        const double duvA[2] = {0, dy}, duvB[2] = {dy, 0};
        NK_FFSEGD* r = nk_bld_ffsegd(pair->segs, vid, vid, P, T, kind, 0, uvA, uvB, duvA, duvB,
                                     0, 0, nullptr, nullptr, 0, 0, 0, 0);
        if (!pair->segs)
            pair->segs = r;
    }
    // A branch of points (0.5, y, 0) along +y; the ends get codes c0, c1.
    NK_XSS_PSEG* Branch(const std::vector<double>& ys, int c0, int c1, int tag0 = 1, int tag1 = 2)
    {
        NK_XSS_PT* ring = nullptr;
        for (double y : ys) {
            NK_XSS_PT* p = (NK_XSS_PT*)nk_bld_dbl(ring, ring ? ring->prev : nullptr,
                                                   sizeof(NK_XSS_PT));
            if (!ring)
                ring = p;
            const double P[3] = {0.5, y, 0};
            nk_v_copy(P, p->P, 3);
            p->T[1] = 1.0;
            p->grpA.u = 0.5, p->grpA.v = y, p->grpA.dv = 1.0;
            p->grpB.u = y, p->grpB.v = 0.5, p->grpB.du = 1.0;
        }
        ring->code = c0, ring->tag = tag0;
        ring->prev->code = c1, ring->prev->tag = tag1;
        return nk_xss_add_pseg(&R.pseg0, ring, ring->prev, 0, 0, 0, 0);
    }
    // The branches left: each as its points' y values.
    std::vector<std::vector<NK_XSS_PT*>> Left()
    {
        std::vector<std::vector<NK_XSS_PT*>> out;
        NK_XSS_PSEG* b = R.pseg0;
        for (int k = 0; b && k < 100; ++k, b = b->next) {
            if (k > 0 && b == R.pseg0)
                break;
            std::vector<NK_XSS_PT*> pts;
            for (NK_XSS_PT* p = b->pt0;; p = p->next) {
                pts.push_back(p);
                if (p == b->pt1 || pts.size() > 100)
                    break;
            }
            out.push_back(pts);
        }
        return out;
    }
};

}  // namespace

// A branch traced across the whole surfaces gets the two crossings as new
// points between its samples and keeps only the stretch between them.
TEST_F(XffMerge, CrossingsCutTheBranchToBothFaces)
{
    std::vector<double> ys;
    for (int k = 0; k < 10; ++k)
        ys.push_back(0.05 + 0.1 * k);
    Branch(ys, -2, 2);
    Record(101, -1, 0.2);
    Record(102, 1, 0.8);
    EXPECT_EQ(nk_xff_merge(pair, &R, &C, 1e-3, &err), 0);
    EXPECT_EQ(err, 0);
    auto left = Left();
    ASSERT_EQ(left.size(), 1u);
    const auto& b = left[0];
    ASSERT_EQ(b.size(), 8u);  // the crossings and 0.25 .. 0.75
    EXPECT_EQ(b.front()->code, -3);
    EXPECT_EQ(b.front()->tag, 101);
    EXPECT_EQ(b.back()->code, 3);
    EXPECT_EQ(b.back()->tag, 102);
    EXPECT_NEAR(b.front()->P[1], 0.2, 1e-12);
    EXPECT_NEAR(b.back()->P[1], 0.8, 1e-12);
    for (size_t i = 1; i + 1 < b.size(); ++i) {
        EXPECT_EQ(b[i]->code, 0);
        EXPECT_NEAR(b[i]->P[1], 0.25 + 0.1 * (double)(i - 1), 1e-12);
    }
    // The ring of the piece is closed on itself.
    EXPECT_EQ(b.back()->next, b.front());
}

// A straight branch of two points: each crossing lands where the cubic of
// the step meets the record's plane.
TEST_F(XffMerge, TwoPointBranchGetsTheCrossingsByTheStepCubic)
{
    Branch({0.0, 1.0}, -2, 2);
    Record(7, -1, 0.2);
    Record(8, 1, 0.8);
    EXPECT_EQ(nk_xff_merge(pair, &R, &C, 1e-3, &err), 0);
    auto left = Left();
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(left[0].size(), 2u);
    EXPECT_EQ(left[0][0]->tag, 7);
    EXPECT_EQ(left[0][1]->tag, 8);
    EXPECT_NEAR(left[0][0]->P[1], 0.2, 1e-12);
    EXPECT_NEAR(left[0][1]->P[1], 0.8, 1e-12);
}

// Points already at the crossings, with their sense and direction, become
// the marks: no point is added, and each takes its record's place, so that
// the piece ends where the other faces' pieces end at that vertex.
TEST_F(XffMerge, PointsAtTheCrossingsBecomeTheMarks)
{
    Branch({0.2 + 4e-7, 0.5, 0.8 - 4e-7}, -1, 1);
    Record(31, -1, 0.2);
    Record(32, 1, 0.8);
    EXPECT_EQ(nk_xff_merge(pair, &R, &C, 1e-3, &err), 0);
    auto left = Left();
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(left[0].size(), 3u);
    EXPECT_EQ(left[0][0]->code, -3);
    EXPECT_EQ(left[0][0]->tag, 31);
    EXPECT_EQ(left[0][0]->P[1], 0.2);  // the traced point moved onto the record
    EXPECT_EQ(left[0][0]->grpA.v, 0.2);
    EXPECT_EQ(left[0][0]->grpB.u, 0.2);
    EXPECT_EQ(left[0][2]->code, 3);
    EXPECT_EQ(left[0][2]->tag, 32);
    EXPECT_EQ(left[0][2]->P[1], 0.8);
}

// Branches crossing no boundary stay whole when their middle lies inside
// both faces and go when it does not; a two-point branch is judged at the
// middle sample of its cubic on both surfaces.
TEST_F(XffMerge, UncrossedBranchesStayOnlyInsideBothFaces)
{
    NK_XSS_PT* in2 = Branch({0.3, 0.7}, -1, 1)->pt0;
    Branch({0.85, 0.95}, -1, 1, 3, 4);
    NK_XSS_PT* in3 = Branch({0.4, 0.5, 0.6}, -1, 1, 5, 6)->pt0;
    Branch({0.05, 0.1, 0.15}, -1, 1, 7, 8);
    EXPECT_EQ(nk_xff_merge(pair, &R, &C, 1e-3, &err), 0);
    auto left = Left();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(R.pseg0->pt0, in2);
    EXPECT_EQ(R.pseg0->next->pt0, in3);
    // A loop: both ends carry one vertex id; wholly inside it survives.
    nk_xss_free_psegs(&R.pseg0);
    Branch({0.5, 0.55, 0.6, 0.55, 0.5}, -1, 1, 9, 9);
    EXPECT_EQ(nk_xff_merge(pair, &R, &C, 1e-3, &err), 0);
    EXPECT_EQ(Left().size(), 1u);
}

// A record just beyond a branch end (within a hundredth of the faces'
// box diagonal) moves that end onto itself; one farther off fails the merge.
TEST_F(XffMerge, NearRecordMovesTheEndFarRecordFails)
{
    Branch({0.3, 0.5, 0.7}, -1, 1);
    Record(41, -1, 0.295);
    Record(42, 1, 0.71);
    EXPECT_EQ(nk_xff_merge(pair, &R, &C, 1e-3, &err), 0);
    auto left = Left();
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(left[0].size(), 3u);
    EXPECT_EQ(left[0][0]->tag, 41);
    EXPECT_DOUBLE_EQ(left[0][0]->P[1], 0.295);
    EXPECT_DOUBLE_EQ(left[0][0]->grpB.u, 0.295);
    EXPECT_DOUBLE_EQ(left[0][2]->P[1], 0.71);

    nk_xss_free_psegs(&R.pseg0);
    nk_free_ffsegds(&pair->segs);
    Branch({0.3, 0.5, 0.7}, -1, 1);
    Record(43, -1, 0.25);  // 0.05 off: beyond 0.01 x sqrt(3)
    EXPECT_EQ(nk_xff_merge(pair, &R, &C, 1e-3, &err), 2);
    EXPECT_EQ(err, 0);
}

}  // namespace nk_xff_merge_test
