// Whole surface-surface intersections beside OpenCASCADE's GeomAPI_IntSS:
// the bowl z = x^2 + y^2 against the ridge z = 0.5 - 0.5 x^2 (one closed
// loop) and the tilted ridge z = 0.6 - 0.5 y - 0.3 x^2 (one open curve),
// each as an exact bicubic of N x N spans on [-1, 1]^2. The lengths agree
// within 0.001 and the open curve's ends within 1e-6.
#include <gtest/gtest.h>

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_IntSS.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/kernel/nk_xss_quad_occt_fixture.h"

namespace nk_xss_occt_test {

struct Quad {
    double c0, cx2, cy, cy2;
};
const Quad kBowl = {0.0, 1.0, 0.0, 1.0};
const Quad kLoop = {0.5, -0.5, 0.0, 0.0};
const Quad kOpen = {0.6, -0.3, -0.5, 0.0};

Handle(Geom_BSplineSurface) PeerSheet(int n, const Quad& q)
{
    return QuadSheetOcct(n, q.c0, q.cx2, q.cy, q.cy2);
}

// Total length and the end points of every open curve of one run.
struct Result {
    int curves = 0;
    double length = 0;
    std::vector<gp_Pnt> ends;
};

Result Peer(int n, const Quad& b)
{
    Result r;
    GeomAPI_IntSS x(PeerSheet(n, kBowl), PeerSheet(n, b), 1e-3);
    if (!x.IsDone())
        return r;
    r.curves = x.NbLines();
    for (int i = 1; i <= x.NbLines(); ++i) {
        const Handle(Geom_Curve)& c = x.Line(i);
        GeomAdaptor_Curve a(c);
        r.length += GCPnts_AbscissaPoint::Length(a);
        const gp_Pnt P = c->Value(c->FirstParameter()), Q = c->Value(c->LastParameter());
        if (P.Distance(Q) > 1e-6)
            r.ends.insert(r.ends.end(), {P, Q});
    }
    return r;
}

Result Kernel(int n, const Quad& b)
{
    Result r;
    NK_SURFACE* sa = QuadSheet(n, kBowl.c0, kBowl.cx2, kBowl.cy, kBowl.cy2);
    NK_SURFACE* sb = QuadSheet(n, b.c0, b.cx2, b.cy, b.cy2);
    NK_XSS_3D_HEADER* x = nk_bld_xss3d_header(sa, sb, nullptr, nullptr, nullptr, 1e-3);
    int err = 0;
    testing::internal::CaptureStdout();
    nk_x_srf_srf_3d(x, 1e-3, nullptr, 1, &err);
    testing::internal::GetCapturedStdout();
    NK_CRVS* c = x->x_crvs ? x->x_crvs->crvs0 : nullptr;
    for (int i = 0; !err && x->x_crvs && i < x->x_crvs->n && c; ++i, c = c->next) {
        NK_CURVE* crv = (NK_CURVE*)c->crv;
        int bad = 0;
        r.length += nk_crv_length(crv, 1e-10, &bad);
        ++r.curves;
        double P[3], Q[3];
        nk_eval_crv_pt(*crv->bs0->node0->t, crv, P);
        nk_eval_crv_pt(*crv->bs0->prev->noden->t, crv, Q);
        if (nk_v_dist(P, Q, 3) > 1e-6)
            r.ends.insert(r.ends.end(), {gp_Pnt(P[0], P[1], P[2]), gp_Pnt(Q[0], Q[1], Q[2])});
    }
    EXPECT_EQ(err, 0);
    nk_free((void**)&x);
    nk_free_srf(&sa);
    nk_free_srf(&sb);
    return r;
}

// The ends ordered by x, so both runs list them alike.
std::vector<gp_Pnt> Sorted(std::vector<gp_Pnt> e)
{
    std::sort(e.begin(), e.end(), [](const gp_Pnt& a, const gp_Pnt& b) { return a.X() < b.X(); });
    return e;
}

TEST(nk_xss_occt, LoopAndOpenCurveAgreeWithGeomAPIIntSS)
{
    NkStart();
    for (int n : {4, 16, 64})
        for (const Quad* b : {&kLoop, &kOpen}) {
            SCOPED_TRACE(testing::Message() << "N " << n << (b == &kLoop ? " loop" : " open"));
            const Result ours = Kernel(n, *b), peer = Peer(n, *b);
            ASSERT_EQ(ours.curves, 1);
            ASSERT_EQ(peer.curves, 1);
            EXPECT_NEAR(ours.length, peer.length, 1e-3);
            EXPECT_NEAR(ours.length, b == &kLoop ? 4.1125634635 : 4.5724257221, 1e-3);
            ASSERT_EQ(ours.ends.size(), b == &kLoop ? 0u : 2u);
            ASSERT_EQ(peer.ends.size(), ours.ends.size());
            const std::vector<gp_Pnt> eo = Sorted(ours.ends), ep = Sorted(peer.ends);
            for (size_t i = 0; i < eo.size(); ++i)
                EXPECT_LT(eo[i].Distance(ep[i]), 1e-6) << i;
        }
}

}  // namespace nk_xss_occt_test
