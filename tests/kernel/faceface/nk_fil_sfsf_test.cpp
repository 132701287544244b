// The rolling-ball fillet's spine pieces: sections from intersection points
// of the offsets of z = 0 and x = 0 at radius 1 (centres on x = z = 1,
// contact points (1, y, 0) and (0, y, 1)), tangent breaks at patch-side
// crossings, the empty spine of offsets that cannot meet, and the row
// reversal of a fitted surface.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"

namespace nk_fil_sfsf_test {

namespace {
struct FilSfsf : ::testing::Test {
    NK_SURFACE* floor = nullptr;  // z = 0, (u, v) = (x, y) over [0, 3] x [0, 2]
    NK_SURFACE* wall = nullptr;   // x = 0, (u, v) = (z, y) over [0, 3] x [0, 2]
    std::vector<NK_XSS_PT> pts;
    void SetUp() override
    {
        NkStart();
        floor = MakeSurface(3, 0, 1, 1, 0, {0, 3}, {0, 2}, {0, 0, 0, 3, 0, 0, 0, 2, 0, 3, 2, 0});
        wall = MakeSurface(3, 0, 1, 1, 0, {0, 3}, {0, 2}, {0, 0, 0, 0, 0, 3, 0, 2, 0, 0, 2, 3});
        nk_set_sbox(floor);
        nk_set_sbox(wall);
    }
    void TearDown() override
    {
        nk_free((void**)&floor);
        nk_free((void**)&wall);
    }
    // A chain of points of the spine at the given y, as a ring; tangent
    // (0, 1, 0) unless bent, tags and codes as given.
    NK_XSS_PSEG Chain(const std::vector<double>& ys, const std::vector<int>& tags,
                      const std::vector<int>& codes, int bent = -1)
    {
        pts.assign(ys.size(), NK_XSS_PT{});
        const size_t n = pts.size();
        for (size_t i = 0; i < n; ++i) {
            NK_XSS_PT& p = pts[i];
            p.next = &pts[(i + 1) % n];
            p.prev = &pts[(i + n - 1) % n];
            p.tag = tags[i];
            p.code = codes[i];
            const double P[3] = {1, ys[i], 1};
            nk_v_copy(P, p.P, 3);
            p.T[1] = 1;
            if ((int)i == bent) {
                // A crease of 45 degrees in the spine only.
                p.T[0] = p.T[1] = std::sqrt(0.5);
            }
            p.grpA.u = 1;
            p.grpA.v = ys[i];
            p.grpA.dv = 1;
            p.grpB.u = 1;
            p.grpB.v = ys[i];
            p.grpB.dv = 1;
        }
        NK_XSS_PSEG ps = {};
        ps.pt0 = &pts[0];
        ps.pt1 = &pts[n - 1];
        ps.lhsA = 1;
        ps.rhsA = -1;
        ps.lhsB = -1;
        ps.rhsB = 1;
        return ps;
    }
};

int RingSize(NK_FIL_SEC* s)
{
    int n = 0;
    NK_FIL_SEC* r = s;
    do {
        ++n;
        r = r->next;
    } while (r != s);
    return n;
}
}  // namespace

// Sections copy the point and evaluate the contact points on the input
// surfaces; a smooth crossing (p leaves, q enters with the same tag) keeps
// one segment.
TEST_F(FilSfsf, SectionsAndSmoothChain)
{
    NK_XSS_PSEG ps = Chain({0, 1, 1, 2}, {5, 6, 6, 7}, {-1, 1, -1, 1});
    NK_FIL_SEG* segs = nk_fil_segs_from_pseg(floor, wall, &ps);
    ASSERT_NE(segs, nullptr);
    EXPECT_EQ(segs->next, segs);
    EXPECT_EQ(RingSize(segs->sec0), 4);
    EXPECT_EQ(segs->secn, segs->sec0->prev);
    EXPECT_EQ(segs->lhsA, 1);
    EXPECT_EQ(segs->rhsB, 1);
    NK_FIL_SEC* s = segs->sec0->next;
    EXPECT_EQ(s->tag, 6);
    EXPECT_EQ(s->code, 1);
    const double PA[3] = {1, 1, 0}, PB[3] = {0, 1, 1}, T[3] = {0, 1, 0};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(s->PA[k], PA[k], 1e-15);
        EXPECT_NEAR(s->PB[k], PB[k], 1e-15);
        EXPECT_NEAR(s->TA[k], T[k], 1e-15);
        EXPECT_NEAR(s->TB[k], T[k], 1e-15);
        EXPECT_NEAR(s->C[k], 1, 1e-15);  // the centre (1, 1, 1)
    }
    nk_free_fil_segs(&segs);
    EXPECT_EQ(segs, nullptr);
}

// A crease in the spine's tangent where a patch pair is left and the next
// entered starts a new segment at the entering point; the same crease with
// different tags is no break; a single point gives one segment of one.
TEST_F(FilSfsf, BreaksAndSinglePoint)
{
    NK_XSS_PSEG ps = Chain({0, 1, 1, 2}, {5, 6, 6, 7}, {-1, 1, -1, 1}, 2);
    NK_FIL_SEG* segs = nk_fil_segs_from_pseg(floor, wall, &ps);
    ASSERT_NE(segs, nullptr);
    ASSERT_NE(segs->next, segs);
    EXPECT_EQ(segs->next->next, segs);
    EXPECT_EQ(RingSize(segs->sec0), 2);
    EXPECT_EQ(RingSize(segs->next->sec0), 2);
    EXPECT_EQ(segs->next->sec0->code, -1);
    EXPECT_EQ(segs->next->lhsA, 1);
    nk_free_fil_segs(&segs);

    ps = Chain({0, 1, 1, 2}, {5, 6, 8, 7}, {-1, 1, -1, 1}, 2);
    segs = nk_fil_segs_from_pseg(floor, wall, &ps);
    ASSERT_NE(segs, nullptr);
    EXPECT_EQ(segs->next, segs);
    nk_free_fil_segs(&segs);

    ps = Chain({0.5}, {1}, {0});
    segs = nk_fil_segs_from_pseg(floor, wall, &ps);
    ASSERT_NE(segs, nullptr);
    EXPECT_EQ(segs->next, segs);
    EXPECT_EQ(RingSize(segs->sec0), 1);
    nk_free_fil_segs(&segs);
}

// Offsets that cannot meet give no segment and no error; an eps below the
// distance tolerance is raised to it.
TEST_F(FilSfsf, EmptySpine)
{
    NK_SURFACE* far = MakeSurface(3, 0, 1, 1, 0, {0, 1}, {0, 1},
                                  {10, 0, 0, 11, 0, 0, 10, 1, 0, 11, 1, 0});
    nk_set_sbox(far);
    NK_FIL_SFSF fil = {floor, wall, floor, far, 1e-9, 1e-3, nullptr};
    NK_XSS_WORK work;
    NK_XSS_HEADER xss = {};
    int flag = 1, err = 0;
    nk_fil_spine(&fil, &flag, &work, &xss, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(fil.segs, nullptr);
    EXPECT_EQ(xss.eps, 1e-6);
    EXPECT_EQ(work.tol, 1e-6);
    EXPECT_EQ(xss.srfA, floor);
    EXPECT_EQ(xss.srfB, far);
    nk_free((void**)&far);
}

// Reversal swaps the first and third rows of the fillet surface.
TEST_F(FilSfsf, FinishReversesRows)
{
    NK_SURFACE* s = MakeSurface(3, 0, 1, 2, 0, {0, 1}, {0, 0, 1, 1},
                                {0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 2, 0, 1, 2, 0});
    nk_set_sbox(s);
    NK_FIL_SEG* seg = nk_bld_fil_seg(nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr, nullptr,
                                     nullptr, nullptr, nullptr);
    seg->srf = s;
    NK_SURFACE* got = nk_fil_srf_finish(seg, 1);
    EXPECT_EQ(got, s);
    EXPECT_EQ(seg->srf, nullptr);
    // Rows reversed, and v runs over the mean length of the v iso-curves:
    // arcs from y = 2 to y = 0 rising to z = 0.5, longer than their chord.
    const double v1 = *s->noden->v;
    EXPECT_GT(v1, 2.0);
    EXPECT_LT(v1, 3.0);
    std::vector<double> P = SurfacePoint(s, 0, 0), Q = SurfacePoint(s, 1, v1);
    EXPECT_NEAR(P[1], 2, 1e-15);
    EXPECT_NEAR(Q[1], 0, 1e-12);
    seg->srf = s;
    nk_free_fil_segs(&seg);
}

// Offsets that lie on each other everywhere (a dome and a copy of it) have
// no spine the tolerance can resolve: the linking stage stops with an
// error instead of splitting the pair without end.
TEST_F(FilSfsf, CoincidentOffsetsStopTheSpine)
{
    NK_SURFACE* dome = MakeSurface(3, 0, 2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, 1},
                                   {0, 0, 0, 1, 0, 0.5, 2, 0, 0, 0, 1, 0.5, 1, 1, 1, 2, 1, 0.5,
                                    0, 2, 0, 1, 2, 0.5, 2, 2, 0});
    NK_SURFACE* copy = nk_srf_copy(dome, nullptr);
    nk_set_sbox(dome);
    nk_set_sbox(copy);
    NK_FIL_SFSF fil = {dome, copy, dome, copy, 1e-6, 1e-3, nullptr};
    NK_XSS_WORK work;
    NK_XSS_HEADER xss = {};
    int flag = 1, err = 0;
    nk_fil_spine(&fil, &flag, &work, &xss, &err);
    EXPECT_NE(err, 0);
    nk_xss_free_work(&work);
    nk_xss_free_segs(&xss);
    nk_free_fil_segs(&fil.segs);
    nk_free((void**)&dome);
    nk_free((void**)&copy);
}

}  // namespace nk_fil_sfsf_test
