// One curve span against one patch: crossings inside the patch and at the
// span's end, a span lying in the patch, the separation test of a straight
// span against a side curve, the closed form against a cylinder patch
// agreeing with the subdivision, and the bounded foot point.
#include "tests/kernel/nk_xss_fixture.h"

#include <vector>

namespace nk_csx_test {

namespace {

// The unit square z = 0, S(u, v) = (u, v, 0).
NK_SURFACE* UnitSquare()
{
    return Grid({0, 1}, {0, 1}, [](double u, double v, double* P) { nk_v_set3(P, u, v, 0); });
}

// The forms of a one-span curve: the line A-B on [0, 1], or a spline
// (owned).
struct Span {
    NK_CURVE* crv = nullptr;
    NK_SPLINE* bs = nullptr;
    NK_PLY_DAT* pd = nullptr;
    Span(const double* A, const double* B)
    {
        crv = nk_crv_line_t(0, 1, A, B, 3);
        Forms(crv->bs0);
    }
    explicit Span(NK_SPLINE* spline) : bs(spline) { Forms(bs); }
    void Forms(NK_SPLINE* b)
    {
        NK_PLY_REQ req{{b, b->node0, 0}, nullptr};
        EXPECT_TRUE(nk_ply_dat_of_span(&req, &pd));
    }
    ~Span()
    {
        nk_free_ply_dat(&pd);
        nk_free((void**)&crv);
        nk_free((void**)&bs);
    }
};

std::vector<NK_CSXD> Records(NK_CSXD* ring)
{
    std::vector<NK_CSXD> out;
    NK_CSXD* r = ring;
    for (int i = 0; r && i < 100; ++i) {
        out.push_back(*r);
        r = r->next;
        if (r == ring)
            break;
    }
    return out;
}

std::vector<NK_CSXD> LeafSolve(NK_XSS_PATCH* patch, Span& sp, double tol)
{
    NK_CSX_WORK rec{tol, sp.pd, patch, nullptr};
    int err = 0;
    nk_csx_leaf_solve(&rec, &err);
    EXPECT_EQ(err, 0);
    std::vector<NK_CSXD> out = Records(rec.ring);
    nk_free_csxd(&rec.ring);
    return out;
}

std::vector<NK_CSXD> LeafSolve(NK_XSS_PATCH* patch, const double* A, const double* B, double tol)
{
    Span sp(A, B);
    return LeafSolve(patch, sp, tol);
}

} // namespace

TEST(nk_csx, SpanAgainstTheUnitSquare)
{
    NkStart();
    NK_SURFACE* s = UnitSquare();
    NK_XSS_PATCH* patch = FirstSpanPatch(s);
    {
        // through the patch from below to above
        const double A[3] = {0.3, 0.4, -1}, B[3] = {0.3, 0.4, 1};
        const auto r = LeafSolve(patch, A, B, 1e-6);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_NEAR(r[0].t, 0.5, 1e-12);
        EXPECT_NEAR(r[0].uv[0], 0.3, 1e-12);
        EXPECT_NEAR(r[0].uv[1], 0.4, 1e-12);
        EXPECT_EQ(r[0].from, -3);
        EXPECT_EQ(r[0].to, 3);
    }
    {
        // ending on the patch
        const double A[3] = {0.3, 0.4, -1}, B[3] = {0.3, 0.4, 0};
        const auto r = LeafSolve(patch, A, B, 1e-6);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].t, 1.0);
        EXPECT_EQ(r[0].at_t_knot, 1);
        EXPECT_EQ(r[0].from, -3);
        EXPECT_EQ(r[0].to, -4);
    }
    {
        // lying in the patch: the ends and the Newton start at the middle
        const double A[3] = {0.2, 0.5, 0}, B[3] = {0.8, 0.5, 0};
        const auto r = LeafSolve(patch, A, B, 1e-6);
        ASSERT_EQ(r.size(), 3u);
        const double t[3] = {0, 0.5, 1};
        const int from[3] = {-4, 0, 0}, to[3] = {0, 0, -4};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(r[i].t, t[i], 1e-9) << i;
            EXPECT_EQ(r[i].from, from[i]) << i;
            EXPECT_EQ(r[i].to, to[i]) << i;
        }
    }
    {
        // above the patch: no record; the separation test rules side 0 out
        const double A[3] = {0.5, 0, 2}, B[3] = {0.5, 1, 2};
        EXPECT_TRUE(LeafSolve(patch, A, B, 1e-6).empty());
        Span sp(A, B);
        NK_SPLINE* side0 = nk_srf_bez_iso_v(0, nk_xss_patch_bez(patch), nullptr);
        EXPECT_EQ(nk_csx_line_sep_crv(nk_ply_dat_bez(sp.pd), side0, 1e-6), 0);
        // the span crossing side 0's line does not separate
        const double C[3] = {0.5, -1, 0}, D[3] = {0.5, 1, 0};
        Span cross(C, D);
        EXPECT_EQ(nk_csx_line_sep_crv(nk_ply_dat_bez(cross.pd), side0, 1e-6), 1);
        NK_CSX_WORK rec{1e-6, cross.pd, patch, nullptr};
        NK_CCXD* ring = nullptr;
        int err = 0;
        nk_csx_side_isect(&rec, 0, &ring, &err);
        EXPECT_EQ(err, 0);
        ASSERT_NE(ring, nullptr);
        EXPECT_NEAR(ring->s, 0.5, 1e-12);  // on the span
        EXPECT_NEAR(ring->t, 0.5, 1e-12);  // on the side
        nk_free_ccxd(&ring);
        nk_bs_bez_free(&side0);
    }
    nk_xss_patch_free(&patch);
    nk_free_srf(&s);
}

TEST(nk_csx, ClosedFormAgreesWithTheSubdivision)
{
    NkStart();
    NK_SURFACE* cyl = QuarterCylinder();
    NK_XSS_PATCH* patch = FirstSpanPatch(cyl);
    ASSERT_EQ(nk_srf_ana_kind(nk_xss_patch_bez(patch)), 2);
    const double A[3] = {-2, 0.5, 0.5}, B[3] = {2, 0.5, 0.5};
    std::vector<NK_CSXD> runs[2];
    for (int analytic = 0; analytic < 2; ++analytic) {
        Span sp(A, B);
        NK_CSX_WORK rec{1e-6, sp.pd, patch, nullptr};
        NK_CCXD* sides[4] = {};
        int err = 0;
        for (int k = 0; k < 4; ++k)
            nk_csx_side_isect(&rec, k, &sides[k], &err);
        ASSERT_EQ(err, 0);
        nk_csx_solve(&rec, nullptr, nullptr, sides[0], sides[1], sides[2], sides[3], analytic,
                     &err);
        EXPECT_EQ(err, 0);
        runs[analytic] = Records(rec.ring);
        nk_free_csxd(&rec.ring);
        for (NK_CCXD*& r : sides)
            nk_free_ccxd(&r);
        ASSERT_EQ(runs[analytic].size(), 1u) << analytic;
        const NK_CSXD& r = runs[analytic][0];
        EXPECT_NEAR(r.t, 0.7165063509461097, 1e-9);
        EXPECT_NEAR(r.C[0], 0.8660254037844386, 1e-9);
        EXPECT_NEAR(r.C[1], 0.5, 1e-12);
        EXPECT_NEAR(r.C[2], 0.5, 1e-12);
        EXPECT_EQ(r.from * r.to < 0, true) << r.from << " " << r.to;
    }
    EXPECT_EQ(runs[0][0].from, runs[1][0].from);
    EXPECT_EQ(runs[0][0].to, runs[1][0].to);
    nk_xss_patch_free(&patch);
    nk_free_srf(&cyl);
}

TEST(nk_csx, BoundedFootPoint)
{
    NkStart();
    NK_SURFACE* s = UnitSquare();
    const double ur[2] = {-0.2, 1.2}, vr[2] = {-0.2, 1.2};
    // inside the ranges: the exact foot
    const double P[3] = {0.3, 1.1, 0.5};
    double u = 0.5, v = 0.5, S[3];
    EXPECT_EQ(nk_srf_pt_bounded(s, P, &u, &v, ur, vr, S, 1e-9), 1);
    EXPECT_NEAR(u, 0.3, 1e-12);
    EXPECT_NEAR(v, 1.1, 1e-12);
    // beyond them: held on the range's edge
    const double Q[3] = {2, 0.5, 0};
    u = v = 0.5;
    nk_srf_pt_bounded(s, Q, &u, &v, ur, vr, S, 1e-9);
    EXPECT_EQ(u, 1.2);
    EXPECT_NEAR(S[0], 1.2, 1e-12);
    // a NaN point ends without a foot
    const double N[3] = {std::nan(""), 0, 0};
    u = v = 0.5;
    EXPECT_EQ(nk_srf_pt_bounded(s, N, &u, &v, ur, vr, S, 1e-9), 0);
    nk_free_srf(&s);
}

TEST(nk_csx, TangentTouchOnASideAndAPoleSide)
{
    NkStart();
    NK_SURFACE* s = UnitSquare();
    NK_XSS_PATCH* patch = FirstSpanPatch(s);
    {
        // a parabola in the plane of side 1 (u = 1) touching the patch there
        Span sp(MakeSpline(3, 2, 0, 0, {0, 0, 1, 1}, {1, 0, 1, 1, 0.5, -1, 1, 1, 1}));
        const auto r = LeafSolve(patch, sp, 1e-6);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_NEAR(r[0].t, 0.5, 1e-6);
        EXPECT_EQ(r[0].at_u_knot, 1);
        EXPECT_EQ(r[0].parallel, 1);
        EXPECT_EQ(r[0].from, 4);
        EXPECT_EQ(r[0].to, 4);
    }
    nk_xss_patch_free(&patch);
    nk_free_srf(&s);
    // side 0 collapsed into the point (0.5, 0, 0): skipped; a span through
    // that point is found by the neighbouring sides and the interior
    const double O[3] = {0.5, 0, 0}, P01[3] = {0, 1, 0}, P11[3] = {1, 1, 0};
    NK_SURFACE* tri = Bilinear(0, O, O, P01, P11);
    tri->polev = 1;
    patch = FirstSpanPatch(tri);
    const double A[3] = {0.5, 0, -1}, B[3] = {0.5, 0, 1};
    Span sp(A, B);
    NK_CSX_WORK rec{1e-6, sp.pd, patch, nullptr};
    NK_CCXD* ring = nullptr;
    int err = 0;
    nk_csx_side_isect(&rec, 0, &ring, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(ring, nullptr);
    const auto r = LeafSolve(patch, sp, 1e-6);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(r[0].t, 0.5, 1e-9);
    EXPECT_NEAR(r[0].C[2], 0, 1e-9);
    EXPECT_EQ(r[0].from * r[0].to, -9);
    nk_xss_patch_free(&patch);
    nk_free_srf(&tri);
}

TEST(nk_csx, BadNumbersEndTheSearch)
{
    NkStart();
    NK_SURFACE* s = UnitSquare();
    NK_XSS_PATCH* patch = FirstSpanPatch(s);
    const double nan = std::nan(""), inf = INFINITY;
    const double spans[][6] = {{nan, 0.4, -1, 0.3, 0.4, 1}, {0.3, 0.4, -inf, 0.3, 0.4, 1}};
    for (const auto& l : spans) {
        NK_CURVE* crv = nk_crv_line_t(0, 1, l, l + 3, 3);
        if (!crv)
            continue;  // refused already
        NK_PLY_REQ req{{crv->bs0, crv->bs0->node0, 0}, nullptr};
        NK_PLY_DAT* pd = nullptr;
        if (nk_ply_dat_of_span(&req, &pd)) {
            NK_CSX_WORK rec{1e-6, pd, patch, nullptr};
            int err = 0;
            nk_csx_leaf_solve(&rec, &err);
            EXPECT_EQ(rec.ring, nullptr);
            nk_free_csxd(&rec.ring);
        }
        nk_free_ply_dat(&pd);
        nk_free((void**)&crv);
    }
    nk_xss_patch_free(&patch);
    nk_free_srf(&s);
    // a NaN control point of the patch
    NK_SURFACE* bad = UnitSquare();
    bad->node0->unext->Pw[2] = nan;
    patch = FirstSpanPatch(bad);
    const double A[3] = {0.3, 0.4, -1}, B[3] = {0.3, 0.4, 1};
    Span sp(A, B);
    NK_CSX_WORK rec{1e-6, sp.pd, patch, nullptr};
    int err = 0;
    nk_csx_leaf_solve(&rec, &err);
    nk_free_csxd(&rec.ring);
    nk_xss_patch_free(&patch);
    nk_free_srf(&bad);
}

}  // namespace nk_csx_test
