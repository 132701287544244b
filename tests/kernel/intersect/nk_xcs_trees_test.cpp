// Curve-surface intersection against free-form surfaces: lines through a
// bumped bicubic checked against a bisection on the surface's height, a
// line passing over it, and a line lying in a flat bicubic.
#include "tests/kernel/nk_o_fixture.h"

#include <cmath>
#include <vector>

namespace nk_xcs_trees_test {

namespace {

// Clamped uniform bicubic over [0, 3]^2 whose control points sit at the
// Greville abscissae, so that S(u, v) = (u, v, h(u, v)); the four inner
// control points are raised by bump.
NK_SURFACE* Bumped(double bump)
{
    NK_SPLINE* ku = nk_bld_bs_kn(1, nullptr, nullptr, 0, 3, 3, 0, 0, 1);
    NK_SPLINE* kv = nk_bld_bs_kn(1, nullptr, nullptr, 0, 3, 3, 0, 0, 1);
    NK_SURFACE* s = nk_bld_srf_knots(3, ku, kv);
    nk_free((void**)&ku);
    nk_free((void**)&kv);
    const double g[6] = {0, 1.0 / 3, 1, 2, 8.0 / 3, 3};
    int r = 0;
    for (NK_SNODE* row = s->node0; row && r < 6; row = row->vnext, ++r) {
        int c = 0;
        for (NK_SNODE* p = row; p && c < 6; p = p->unext, ++c) {
            p->Pw[0] = g[c];
            p->Pw[1] = g[r];
            p->Pw[2] = (c == 2 || c == 3) && (r == 2 || r == 3) ? bump : 0.0;
        }
    }
    nk_set_sbox(s);
    return s;
}

NK_CURVE* Line(const double* A, const double* B) { return nk_crv_line_t(0, 1, A, B, 3); }

// The parameter where the segment A-B passes through the graph surface,
// by bisection on its height above it.
double Bisect(NK_SURFACE* s, const double* A, const double* B)
{
    auto f = [&](double t) {
        double P[3], S[3];
        for (int k = 0; k < 3; ++k)
            P[k] = A[k] + t * (B[k] - A[k]);
        nk_eval_srf_pt(P[0], P[1], s, S);
        return P[2] - S[2];
    };
    double a = 0, b = 1;
    const double fa = f(a);
    for (int i = 0; i < 200; ++i) {
        const double m = 0.5 * (a + b);
        if ((f(m) > 0) == (fa > 0))
            a = m;
        else
            b = m;
    }
    return 0.5 * (a + b);
}

std::vector<NK_CSXD> Intersect(NK_CURVE* crv, NK_SURFACE* srf, int* err)
{
    NK_XCS_HEADER h{};
    h.rec = NK_XCS_HEADER_ID;
    h.eps = 1e-7;
    h.crv = crv;
    h.srf = srf;
    nk_x_cs_eps(&h, err);
    std::vector<NK_CSXD> out;
    const NK_CSXD* r = h.csxd0;
    for (int i = 0; r && i < 1000; ++i) {
        out.push_back(*r);
        r = r->next;
        if (r == h.csxd0)
            break;
    }
    nk_free_csxd(&h.csxd0);
    return out;
}

} // namespace

TEST(nk_xcs_trees, LinesThroughABumpedBicubic)
{
    NkStart();
    NK_SURFACE* s = Bumped(1.0);
    // steep and shallow crossings, over the bump, beside it and across a
    // knot line (u = 1)
    const double lines[][6] = {{1.4, 1.6, 2, 1.5, 1.4, -1},
                               {0.2, 0.3, 1, 2.7, 2.2, -0.5},
                               {1.0, 0.5, 1, 1.0, 2.5, -0.2},
                               {2.5, 0.4, -1, 0.6, 2.9, 0.9}};
    for (const auto& l : lines) {
        NK_CURVE* c = Line(l, l + 3);
        const double t = Bisect(s, l, l + 3);
        int err = -1;
        const std::vector<NK_CSXD> r = Intersect(c, s, &err);
        EXPECT_EQ(err, 0);
        ASSERT_EQ(r.size(), 1u) << l[0] << " " << l[1];
        EXPECT_NEAR(r[0].t, t, 1e-9);
        EXPECT_NEAR(r[0].uv[0], l[0] + t * (l[3] - l[0]), 1e-9);
        EXPECT_NEAR(r[0].uv[1], l[1] + t * (l[4] - l[1]), 1e-9);
        EXPECT_LT(r[0].dist, 1e-7);
        // from above the surface (normal +z) to below it
        EXPECT_EQ(r[0].from * (l[2] > l[5] ? 1 : -1), 1);
        EXPECT_EQ(r[0].to, -r[0].from);
        nk_free((void**)&c);
    }
    nk_free((void**)&s);
}

TEST(nk_xcs_trees, LinesMissingGiveNoRecord)
{
    NkStart();
    NK_SURFACE* s = Bumped(1.0);
    // inside the surface's box but above the surface; then far away
    const double lines[][6] = {{0, 0.1, 0.4, 3, 0.2, 0.4}, {0, 0, 5, 3, 3, 5}};
    for (const auto& l : lines) {
        NK_CURVE* c = Line(l, l + 3);
        int err = -1;
        EXPECT_TRUE(Intersect(c, s, &err).empty());
        EXPECT_EQ(err, 0);
        nk_free((void**)&c);
    }
    nk_free((void**)&s);
}

TEST(nk_xcs_trees, LineAlongAnIsoLineIsAnOverlap)
{
    NkStart();
    NK_SURFACE* s = Bumped(0.0);
    const double A[3] = {0.5, 1.5, 0}, B[3] = {2.5, 1.5, 0};
    NK_CURVE* c = Line(A, B);
    int err = -1;
    const std::vector<NK_CSXD> r = Intersect(c, s, &err);
    EXPECT_EQ(err, 0);
    ASSERT_GE(r.size(), 2u);
    EXPECT_NEAR(r.front().t, 0.0, 1e-10);
    EXPECT_NEAR(r.back().t, 1.0, 1e-10);
    EXPECT_EQ(r.front().from, -2);
    EXPECT_EQ(r.back().to, -2);
    for (size_t i = 0; i + 1 < r.size(); ++i) {
        EXPECT_EQ(r[i].to, 0) << i;
        EXPECT_EQ(r[i + 1].from, 0) << i;
    }
    nk_free((void**)&c);
    nk_free((void**)&s);
}

}  // namespace nk_xcs_trees_test
