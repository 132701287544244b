// One surface-surface intersection into a parameter-space header: boxes
// apart give nothing; two planes crossing give one segment with its curve
// in space and on both surfaces; planes meeting along a side give a
// boundary segment whose three curves run the same way; planes meeting
// at a corner give one reference point there. Free-form pairs (crossing
// bicubics, crossing biquadratics) give curves whose parameter curves map
// onto the space curve on both surfaces; a chain traced twice is known.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"
#include "kernel/objects/nk_o_recring.h"
#include "tests/kernel/nk_xss_quad_fixture.h"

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


// The biquadratic height field z = c0 + cx x + cx2 x^2 + cy2 y^2 over
// [0, 1]^2 with x = u, y = v (one Bezier patch: heights from the blossoms).
NK_SURFACE* Biquad(double c0, double cx, double cx2, double cy2)
{
    const double g[3] = {0, 0.5, 1}, b2[3] = {0, 0, 1};
    std::vector<double> pts;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            pts.insert(pts.end(), {g[i], g[j], c0 + cx * g[i] + cx2 * b2[i] + cy2 * b2[j]});
    NK_SURFACE* s = MakeSurface(3, 0, 2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, pts);
    nk_set_sbox(s);
    return s;
}

// Samples one curve segment at 400 parameters of its space curve: both
// parameter curves share the space curve's domain, and the surfaces' points
// at them lie within tol of the space curve and of each other.
void ExpectMapsOnto(NK_XSS_CSEG* s, NK_SURFACE* a, NK_SURFACE* b, double tol)
{
    double d[2];
    EXPECT_EQ(nk_crv_domain(s->crv, d), 0);
    for (NK_CURVE* p : {s->pcrvA, s->pcrvB}) {
        double e[2];
        EXPECT_EQ(nk_crv_domain(p, e), 0);
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(e[k], d[k], 1e-12);
    }
    double worst = 0;
    for (int i = 0; i <= 400; ++i) {
        const double t = d[0] + (d[1] - d[0]) * i / 400.0;
        const auto C = At(s->crv, t), ua = At(s->pcrvA, t), ub = At(s->pcrvB, t);
        std::array<double, 3> SA, SB;
        nk_eval_srf_pt(ua[0], ua[1], a, SA.data());
        nk_eval_srf_pt(ub[0], ub[1], b, SB.data());
        worst = std::max({worst, Dist(SA, C), Dist(SB, C), Dist(SA, SB)});
    }
    EXPECT_LE(worst, tol);
}

double Length(NK_CURVE* c)
{
    int bad = 0;
    return nk_crv_length(c, 1e-10, &bad);
}


// A traced chain along y = c from x0 to x1 in k steps (A's (u, v) = (x,
// y), B's = (x, y + 0.5)), appended to the header's parameter segments.
NK_XSS_PSEG* Chain(NK_XSS_HEADER* hdr, double y, double x0, double x1, int k)
{
    NK_XSS_PT* ring = nullptr;
    for (int i = 0; i <= k; ++i) {
        NK_XSS_PT* pt = nk_rec_ring_append(&ring);
        const double x = x0 + (x1 - x0) * i / k;
        pt->P[0] = x, pt->P[1] = y, pt->P[2] = 0;
        pt->T[0] = 1;
        pt->grpA.u = x, pt->grpA.v = y;
        pt->grpB.u = x, pt->grpB.v = y + 0.5;
        pt->code = i == 0 ? -2 : i == k ? 2 : 0;
    }
    return nk_xss_add_pseg(&hdr->pseg0, ring, ring->prev, 0, 0, 0, 0);
}

}  // namespace

TEST(nk_xss_3cv, FreeFormPairsGiveParameterCurvesOnBothSurfaces)
{
    NkStart();
    struct Case {
        const char* name;
        NK_SURFACE *a, *b;
        int curves;
        double length;  // of the exact intersection, 0: not checked
    };
    // The bowl z = x^2 + y^2 against the tilted ridge (an open curve,
    // length 4.5724257221) and the ridge (a closed loop, 4.1125634635), as
    // bicubics of 4 and 16 spans; z = x^2 + y^2 against z = 1 - x/2 - y^2/2
    // as single biquadratic patches (one open curve).
    Case cases[] = {
        {"open4", QuadBowl(4), QuadOpen(4), 1, 4.5724257221},
        {"loop4", QuadBowl(4), QuadLoop(4), 1, 4.1125634635},
        {"open16", QuadBowl(16), QuadOpen(16), 1, 4.5724257221},
        {"biquadratic", Biquad(0, 0, 1, 1), Biquad(1, -0.5, 0, -0.5), 1, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        nk_set_sbox(c.a);
        nk_set_sbox(c.b);
        for (double tol : {1e-3, 1e-6}) {
            XssRun r(c.a, c.b, tol);
            EXPECT_EQ(r.err, 0);
            const auto segs = r.segs();
            ASSERT_EQ((int)segs.size(), c.curves);
            double length = 0;
            for (NK_XSS_CSEG* s : segs) {
                ASSERT_NE(s->crv, nullptr);
                ASSERT_NE(s->pcrvA, nullptr);
                ASSERT_NE(s->pcrvB, nullptr);
                ExpectMapsOnto(s, c.a, c.b, tol);
                length += Length(s->crv);
            }
            if (c.length > 0 && tol < 1e-5) {
                EXPECT_NEAR(length, c.length, 1e-5);
            }
        }
        nk_free((void**)&c.a);
        nk_free((void**)&c.b);
    }
}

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

TEST(nk_xss_3cv, ChainTracedTwiceAlongATouchingSide)
{
    NkStart();
    // The plane z = 0 over [0, 1]^2 and the trough z = (v - 1/2)^2 over x
    // in [0, 1], y in [-1/2, 1/2], touching along A's side y = 0. Two
    // chains on that side: the later one repeats the first (also when it
    // covers only part of it); a chain across the plane, a chain along the
    // side of a trough lifted off the plane, and a chain off the side are
    // no repeats.
    NK_SURFACE* a = Patch({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    auto trough = [](double lift) {
        std::vector<double> pts;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                pts.insert(pts.end(), {0.5 * i, -0.5 + 0.5 * j, lift + (j == 1 ? -0.25 : 0.25)});
        NK_SURFACE* s = MakeSurface(3, 0, 2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, pts);
        nk_set_sbox(s);
        return s;
    };
    NK_SURFACE* b = trough(0);
    NK_SURFACE* lifted = trough(0.01);
    NK_XSS_HEADER* hdr = nk_bld_xss_header(a, b, 1e-6, 1e-6, nullptr, nullptr, nullptr);
    NK_XSS_PSEG* first = Chain(hdr, 0, 0, 1, 8);
    NK_XSS_PSEG* again = Chain(hdr, 0, 0.2, 0.7, 5);
    NK_XSS_PSEG* inside = Chain(hdr, 0.3, 0, 1, 8);
    EXPECT_EQ(nk_xss_pseg_on_pseg(a, b, 1e-6, first, again), 1);
    EXPECT_EQ(nk_xss_pseg_on_pseg(a, b, 1e-6, again, first), 1);
    EXPECT_EQ(nk_xss_pseg_on_pseg(a, b, 1e-6, first, inside), 0);
    EXPECT_EQ(nk_xss_pseg_on_pseg(a, b, 1e-6, inside, first), 0);  // inside starts on no side
    EXPECT_EQ(nk_xss_pseg_on_pseg(a, lifted, 1e-6, first, again), 0);
    // A chain crossing the plane at its side: the normals there differ.
    NK_XSS_PT* cross = again->pt0;
    cross->grpB.v = 0.9;
    EXPECT_EQ(nk_xss_pseg_on_pseg(a, b, 1e-6, first, again), 0);
    nk_free((void**)&hdr);
    nk_free((void**)&a);
    nk_free((void**)&b);
    nk_free((void**)&lifted);
}

// A closed free-form surface (a cylinder of radius 1 around the z axis
// with one control point pushed out, so no closed form applies) cut by the
// sheet z = 0.2 + 0.4 y: one loop round it, from its seam back to it, whose
// parameter curves follow it on both surfaces, whichever comes first.
TEST(nk_xss_3cv, LoopRoundAClosedFreeFormSurface)
{
    NkStart();
    const double A[3] = {0, 0, -2}, B[3] = {0, 0, 2};
    int code = 0;
    NK_SURFACE* tube = nk_srf_cyl(A, B, 1.0, &code);
    ASSERT_NE(tube, nullptr);
    ASSERT_EQ(tube->formu, 1);
    int k = 0;
    for (NK_SNODE* r = tube->node0; r; r = r->vnext)
        for (NK_SNODE* c = r; c; c = c->unext, ++k)
            if (k == 2 && c->Pw)
                c->Pw[0] *= 1.05;
    nk_set_sbox(tube);
    ASSERT_EQ(nk_srf_ana_kind(tube), 0);
    NK_SURFACE* sheet = QuadSheet(4, 0.2, 0.0, 0.4, 0.0);
    for (NK_SNODE* r = sheet->node0; r; r = r->vnext)
        for (NK_SNODE* c = r; c; c = c->unext)
            if (c->Pw)
                c->Pw[0] *= 2, c->Pw[1] *= 2;  // over [-2, 2]^2
    nk_set_sbox(sheet);
    for (int order = 0; order < 2; ++order) {
        NK_SURFACE* a = order ? sheet : tube;
        NK_SURFACE* b = order ? tube : sheet;
        XssRun r(a, b, 1e-6);
        EXPECT_EQ(r.err, 0);
        const auto segs = r.segs();
        ASSERT_EQ(segs.size(), 1u) << order;
        ASSERT_TRUE(segs[0]->pcrvA && segs[0]->pcrvB) << order;
        ExpectMapsOnto(segs[0], a, b, 1e-6);
        double d[2];
        nk_crv_domain(segs[0]->crv, d);
        EXPECT_LT(Dist(At(segs[0]->crv, d[0]), At(segs[0]->crv, d[1])), 1e-6);
    }
    nk_free((void**)&tube);
    nk_free((void**)&sheet);
}

}  // namespace nk_xss_3cv_test
