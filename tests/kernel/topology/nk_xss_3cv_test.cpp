// One surface-surface intersection into a parameter-space header: boxes
// apart give nothing; two planes crossing give one segment with its curve
// in space and on both surfaces; planes meeting along a side give a
// boundary segment whose three curves run the same way; planes meeting
// at a corner give one reference point there.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"

namespace nk_xss_3cv_test {

namespace {

// The bilinear patch with corners P00, P10, P01, P11 over [0, 1]^2, boxed,
// of surface type stype.
NK_SURFACE* Patch(const std::array<double, 3>& P00, const std::array<double, 3>& P10,
                  const std::array<double, 3>& P01, const std::array<double, 3>& P11,
                  int stype = 0)
{
    std::vector<double> pts;
    for (const auto* P : {&P00, &P10, &P01, &P11})
        pts.insert(pts.end(), P->begin(), P->end());
    NK_SURFACE* s = MakeSurface(3, stype, 1, 1, 0, {0, 1}, {0, 1}, pts);
    nk_set_sbox(s);
    return s;
}

struct XssRun {
    NK_XSS_HEADER* hdr = nullptr;
    int err = -1;
    XssRun(NK_SURFACE* a, NK_SURFACE* b, double eps)
    {
        hdr = nk_bld_xss_header(a, b, eps, eps, nullptr, nullptr, nullptr);
        nk_x_srf_srf_eps(hdr, 0, 1, &err);
    }
    ~XssRun() { nk_free((void**)&hdr); }
    std::vector<NK_XSS_CSEG*> segs() const
    {
        std::vector<NK_XSS_CSEG*> v;
        for (NK_XSS_CSEG* s = hdr->cseg0; s; s = s->next) {
            v.push_back(s);
            if (s->next == hdr->cseg0)
                break;
        }
        return v;
    }
    int refpts() const
    {
        int n = 0;
        for (NK_XSS_REFPT* r = hdr->refpt0; r; r = r->next) {
            ++n;
            if (r->next == hdr->refpt0)
                break;
        }
        return n;
    }
};

std::array<double, 3> At(NK_CURVE* c, double t)
{
    std::array<double, 3> P = {0, 0, 0};
    nk_eval_crv_pt(t, c, P.data());
    return P;
}

double Dist(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return nk_v_dist(a.data(), b.data(), 3);
}

// Checks that the parameter curve on srf follows the 3-D curve at a few
// parameters of the 3-D curve's domain.
void ExpectFollows(NK_CURVE* crv, NK_CURVE* pcrv, NK_SURFACE* srf, double tol)
{
    double d[2], e[2];
    ASSERT_EQ(nk_crv_domain(crv, d), 0);
    ASSERT_EQ(nk_crv_domain(pcrv, e), 0);
    for (double f : {0.0, 0.3, 0.5, 1.0}) {
        const auto uv = At(pcrv, e[0] + f * (e[1] - e[0]));
        std::array<double, 3> S;
        nk_eval_srf_pt(uv[0], uv[1], srf, S.data());
        EXPECT_LT(Dist(S, At(crv, d[0] + f * (d[1] - d[0]))), tol) << f;
    }
}

}  // namespace

TEST(nk_xss_3cv, BoxesApartGiveNothing)
{
    NkStart();
    NK_SURFACE* a = Patch({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    NK_SURFACE* b = Patch({1.02, 0, -1}, {1.02, 1, -1}, {1.02, 0, 1}, {1.02, 1, 1});
    {
        XssRun r(a, b, 0.01);
        EXPECT_EQ(r.err, 0);
        EXPECT_EQ(r.hdr->cseg0, nullptr);
        EXPECT_EQ(r.hdr->pseg0, nullptr);
        EXPECT_EQ(r.hdr->refpt0, nullptr);
    }
    nk_free((void**)&a);
    nk_free((void**)&b);
}

TEST(nk_xss_3cv, CrossingPlanesGiveOneSegment)
{
    NkStart();
    // z = 0 over [0, 2]^2 against x = 1 over y in [0, 2], z in [-1, 1].
    NK_SURFACE* a = Patch({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}, 1);
    NK_SURFACE* b = Patch({1, 0, -1}, {1, 2, -1}, {1, 0, 1}, {1, 2, 1}, 1);
    ASSERT_EQ(nk_srf_ana_kind(a), 1);
    {
        XssRun r(a, b, 0.01);
        EXPECT_EQ(r.err, 0);
        const auto segs = r.segs();
        ASSERT_EQ(segs.size(), 1u);
        NK_XSS_CSEG* s = segs[0];
        ASSERT_NE(s->crv, nullptr);
        ASSERT_NE(s->pcrvA, nullptr);
        ASSERT_NE(s->pcrvB, nullptr);
        EXPECT_EQ(s->tan0, 0);
        double d[2];
        ASSERT_EQ(nk_crv_domain(s->crv, d), 0);
        auto P0 = At(s->crv, d[0]), P1 = At(s->crv, d[1]);
        if (P0[1] > P1[1])
            std::swap(P0, P1);
        EXPECT_LT(Dist(P0, {1, 0, 0}), 1e-6);
        EXPECT_LT(Dist(P1, {1, 2, 0}), 1e-6);
        EXPECT_NE(s->V_id0, s->V_id1);
        ExpectFollows(s->crv, s->pcrvA, a, 1e-3);
        ExpectFollows(s->crv, s->pcrvB, b, 1e-3);
        // On A the line is u = 1/2; on B it is v = 1/2.
        EXPECT_NEAR(At(s->pcrvA, 0.5 * (d[0] + d[1]))[0], 0.5, 1e-3);
    }
    nk_free((void**)&a);
    nk_free((void**)&b);
}

TEST(nk_xss_3cv, PlanesMeetingAlongASide)
{
    NkStart();
    // Two squares side by side in z = 0, sharing the edge x = 1: A's side
    // runs up in y, B's down, so B's parameter curve is turned.
    NK_SURFACE* a = Patch({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    NK_SURFACE* b = Patch({1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 1, 0});
    {
        XssRun r(a, b, 0.01);
        EXPECT_EQ(r.err, 0);
        const auto segs = r.segs();
        ASSERT_EQ(segs.size(), 1u);
        NK_XSS_CSEG* s = segs[0];
        ASSERT_NE(s->crv, nullptr);
        ASSERT_NE(s->pcrvA, nullptr);
        ASSERT_NE(s->pcrvB, nullptr);
        EXPECT_NE(s->tan0, 0);  // touching, not crossing
        double d[2];
        ASSERT_EQ(nk_crv_domain(s->crv, d), 0);
        EXPECT_LT(Dist(At(s->crv, d[0]), {1, 0, 0}), 1e-9);
        EXPECT_LT(Dist(At(s->crv, d[1]), {1, 1, 0}), 1e-9);
        ExpectFollows(s->crv, s->pcrvA, a, 1e-9);
        ExpectFollows(s->crv, s->pcrvB, b, 1e-9);
        EXPECT_NEAR(At(s->pcrvB, 0.5)[0], 0.0, 1e-12);  // B's u = 0 side
        // Its ends are the segment's own vertices, not reference points.
        EXPECT_EQ(r.refpts(), 0);
        EXPECT_NE(r.hdr->pseg0, nullptr);
    }
    nk_free((void**)&a);
    nk_free((void**)&b);
}

TEST(nk_xss_3cv, CornersMeetingGiveOneReferencePoint)
{
    NkStart();
    // B rises away from A's corner (1, 1, 0), starting 0.004 above it.
    const double h = 0.004;
    NK_SURFACE* a = Patch({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    NK_SURFACE* b = Patch({1, 1, h}, {2, 1, 1 + h}, {1, 2, 1 + h}, {2, 2, 2 + h});
    {
        XssRun r(a, b, 0.01);
        ASSERT_EQ(r.refpts(), 1);
        const NK_XSS_REFPT* p = r.hdr->refpt0;
        EXPECT_NEAR(p->dist, h, 1e-9);
        EXPECT_LT(nk_v_dist(p->Va, std::array<double, 3>{1, 1, 0}.data(), 3), 1e-9);
        EXPECT_NEAR(p->pVa[0], 1.0, 1e-9);
        EXPECT_NEAR(p->pVa[1], 1.0, 1e-9);
        EXPECT_NEAR(p->pVb[0], 0.0, 1e-9);
        EXPECT_NEAR(p->pVb[1], 0.0, 1e-9);
        EXPECT_EQ(r.hdr->cseg0, nullptr);
    }
    nk_free((void**)&a);
    nk_free((void**)&b);
}

}  // namespace nk_xss_3cv_test
