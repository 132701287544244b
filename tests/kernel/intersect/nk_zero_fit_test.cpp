// Zero-set fitting on a flat bicubic: the middle-point search's fractions
// in two successive searches of a run, the refinement depth cap, and the
// searches of a piece along a side of its cell.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/kernel/nk_eval_fixture.h"

namespace nk_zero_fit_test {

namespace {

// The plane z = 0 over [0, 1]^2 as a one-span bicubic, S(u, v) = (u, v, 0),
// with the span grid of the plane section x = a built on it.
struct Grid : ::testing::Test {
    NK_SURFACE* srf = nullptr;
    NK_ZERO_PLANE pl = {{0.5, 0, 0}, {1, 0, 0}};
    NK_ZERO_FUNC zf = {nk_zero_plane, &pl};
    NK_XSS_HEADER hdr = {};
    void Build(double a)
    {
        NkStart();
        const double x[4] = {0, 1.0 / 3, 2.0 / 3, 1};
        std::vector<double> pts;
        for (double y : x)
            for (double xx : x)
                pts.insert(pts.end(), {xx, y, 0.0});
        srf = MakeSurface(3, 0, 3, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, pts);
        pl.P[0] = a;
        hdr.srfA = (NK_SURFACE*)(void*)&zf;
        hdr.srfB = srf;
        hdr.ftol = 1e-6;
        ASSERT_EQ(nk_zero_cells_init(&hdr), 0);
        nk_zero_fit_reset();
    }
    void TearDown() override
    {
        nk_zero_cells_free();
        hdr.srfA = nullptr;
        nk_xss_free_segs(&hdr);
        nk_free((void**)&srf);
    }
};

// The piece of the line u = 0.5 from v = 1 down to v = 0.
NK_ZERO_SEG Straight()
{
    NK_ZERO_SEG s = {};
    const double P0[3] = {0.5, 1, 0}, P1[3] = {0.5, 0, 0}, T[3] = {0, -1, 0};
    nk_v_copy(P0, s.P0, 3);
    nk_v_copy(P1, s.P1, 3);
    nk_v_copy(T, s.T0, 3);
    nk_v_copy(T, s.T1, 3);
    s.uv0[0] = 0.5, s.uv0[1] = 1, s.uv1[0] = 0.5, s.uv1[1] = 0;
    s.duv0[1] = s.duv1[1] = -1;
    s.t0 = 0, s.tm = 0.5, s.t1 = 1;
    return s;
}

}  // namespace

// x = 5 never meets the patch: every try fails, and the tries lean to the
// end in the first search of a run and to the start in the next.
TEST_F(Grid, MiddlePointTriesLeanInTurn)
{
    Build(5.0);
    NK_ZERO_SEG s = {};
    s.uv0[0] = 0.2, s.uv0[1] = 0.2, s.uv1[0] = 0.8, s.uv1[1] = 0.8;
    s.duv0[0] = s.duv0[1] = s.duv1[0] = s.duv1[1] = std::sqrt(0.5);
    s.t1 = 1.0;
    double tried[4];
    int err = 0;
    EXPECT_EQ(nk_zero_mid_pt(srf, 1, &s, tried, &err), 0);
    EXPECT_EQ(err, 0);
    const double first[4] = {0.5, 0.625, 0.71875, 0.7890625};
    const double second[4] = {0.5, 0.375, 0.28125, 0.2109375};
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(tried[k], first[k]);
    EXPECT_EQ(nk_zero_mid_pt(srf, 1, &s, tried, &err), 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(tried[k], second[k]);
    // A new run starts leaning to the end again.
    nk_zero_fit_reset();
    EXPECT_EQ(nk_zero_mid_pt(srf, 1, &s, tried, &err), 0);
    EXPECT_DOUBLE_EQ(tried[1], 0.625);
}

TEST_F(Grid, StraightPieceAndTheDepthCap)
{
    Build(0.5);
    NK_ZERO_SEG s = Straight();
    int err = 0;
    ASSERT_EQ(nk_zero_mid_pt(srf, 1, &s, nullptr, &err), 1);
    EXPECT_NEAR(s.S[0], 0.5, 1e-12);
    EXPECT_NEAR(s.S[1], 0.5, 1e-9);
    EXPECT_NEAR(s.tm, 0.5, 1e-15);
    const double C0[3] = {0.5, 2.0 / 3, 0}, C2[3] = {0.5, 1.0 / 3, 0};
    for (int depth : {160, 161}) {
        NK_SPLINE* bs = nk_bs_rcub_bez(s.P0, C0, C2, s.P1, 1, 1, 0, 1, 3);
        ASSERT_NE(bs, nullptr);
        bs->node = bs->node0;
        EXPECT_EQ(nk_zero_seg_refine(srf, 1, depth, bs, &s, 1e-6, &err), depth == 160 ? 1 : 0);
        EXPECT_EQ(bs->n, 1);
        nk_free((void**)&bs);
    }
    EXPECT_EQ(err, 0);
    // A whole piece between the two ends: one span.
    const double uv0[2] = {0.5, 1}, uv1[2] = {0.5, 0}, d[2] = {0, -1}, T[3] = {0, -1, 0};
    NK_XSS_PT* a = nk_bld_xss_pt(nullptr, s.P0, T, uv0, d, -1);
    NK_XSS_PT* b = nk_bld_xss_pt(nullptr, s.P1, T, uv1, d, 1);
    NK_SPLINE* bs = nk_zero_piece_fit(srf, 1, a, b, 1e-6, 1, &err);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->n, 1);
    double dom[2], P[3];
    nk_domain(bs, dom);
    EXPECT_NEAR(dom[1], 1.0, 1e-12);
    nk_eval1_0(0.3, bs, P);
    EXPECT_NEAR(P[0], 0.5, 1e-12);
    EXPECT_NEAR(P[1], 0.7, 1e-9);
    EXPECT_EQ(nk_zero_piece_fit(srf, 1, a, a, 1e-6, 1, &err), nullptr);
    nk_free((void**)&bs);
    nk_mem_free((void**)&a, sizeof(NK_XSS_PT));
    nk_mem_free((void**)&b, sizeof(NK_XSS_PT));
}

// The line u = 0.02, one piece from v = 1 to v = 0 whose end directions
// lean out of the cell: the arc of the end data that starts each search
// passes u = -0.13, outside the cell, where F is not defined. Both searches
// (the curve fitter's middle point, the face fitter's shoulder) still find
// the line's point at v = 0.5.
TEST_F(Grid, SearchesStartInsideTheCellForAPieceAlongItsSide)
{
    Build(0.02);
    NK_ZERO_SEG s = {};
    s.P0[0] = s.P1[0] = 0.02, s.P0[1] = 1;
    s.uv0[0] = s.uv1[0] = 0.02, s.uv0[1] = 1;
    s.duv0[0] = -0.6, s.duv0[1] = -0.8, s.duv1[0] = 0.6, s.duv1[1] = -0.8;
    s.t0 = 0, s.tm = 0.5, s.t1 = 1;
    int err = 0;
    NK_ZERO_SEG m = s;
    ASSERT_EQ(nk_zero_mid_pt(srf, 1, &m, nullptr, &err), 1);
    NK_ZERO_FSEG f = {};
    f.g = s;
    NK_ZERO_DRECS rec = {srf, 1};
    ASSERT_EQ(nk_zero_shoulder(&rec, &f, nullptr, &err), 1);
    EXPECT_EQ(err, 0);
    for (const NK_ZERO_SEG* g : {&m, &f.g}) {
        EXPECT_NEAR(g->S[0], 0.02, 1e-9);
        EXPECT_NEAR(g->S[1], 0.5, 1e-9);
        EXPECT_NEAR(g->uvS[0], 0.02, 1e-9);
        EXPECT_NEAR(std::fabs(g->TS[1]), 1.0, 1e-12);
    }
}

// A chain of one piece from (0.5, 1) down to (0.5, 0): on the plane
// section x = 0.5 it fits; on x = 5, which never meets the patch, it cannot
// be fitted whole nor followed across the cell and is counted lost (the
// zero-set run tells the user); a piece of no length is no loss.
TEST_F(Grid, APieceThatCannotBeFittedIsCounted)
{
    const struct {
        double a, end_v;
        bool curve;
        int lost;
    } cases[] = {{0.5, 0.0, true, 0}, {5.0, 0.0, false, 1}, {5.0, 1.0, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.end_v);
        Build(c.a);
        const double P0[3] = {0.5, 1, 0}, P1[3] = {0.5, c.end_v, 0}, T[3] = {0, -1, 0};
        const double uv0[2] = {0.5, 1}, uv1[2] = {0.5, c.end_v}, d[2] = {0, -1};
        NK_XSS_PT* a = nk_bld_xss_pt(nullptr, P0, T, uv0, d, -1);
        NK_XSS_PT* b = nk_bld_xss_pt(nullptr, P1, T, uv1, d, 1);
        a->tag = b->tag = 1;
        a->next = a->prev = b;
        b->next = b->prev = a;
        NK_XSS_PSEG chain = {};
        chain.pt0 = a;
        chain.pt1 = b;
        int err = 0;
        nk_zero_lost_reset();
        NK_CURVE* crv = nk_zero_chain_crv(&hdr, 1e-6, &chain, 1, &err);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(crv != nullptr, c.curve);
        EXPECT_EQ(nk_zero_lost_count(), c.lost);
        nk_free((void**)&crv);
        nk_mem_free((void**)&a, sizeof(NK_XSS_PT));
        nk_mem_free((void**)&b, sizeof(NK_XSS_PT));
        TearDown();
        srf = nullptr;
        hdr = {};
    }
}

}  // namespace nk_zero_fit_test
