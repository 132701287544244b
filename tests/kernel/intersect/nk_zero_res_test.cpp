// Zero sets resolved and fitted through the 3-D driver: plane sections of a
// flat patch (one span and 3 x 3 spans, and a plane that misses), the
// saddle (u - 0.5)(v - 0.5) whose two lines cross inside one span, and the
// silhouette of a sphere seen along z.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/kernel/nk_eval_fixture.h"

namespace nk_zero_res_test {

namespace {

// Greville abscissae of a clamped cubic's node knot vector.
std::vector<double> Greville(const std::vector<double>& k)
{
    std::vector<double> x;
    for (size_t i = 0; i + 2 < k.size(); ++i)
        x.push_back((k[i] + k[i + 1] + k[i + 2]) / 3.0);
    return x;
}

// The plane z = 0 over [0, 1]^2 as a bicubic with the given node knots:
// S(u, v) = (u, v, 0).
NK_SURFACE* FlatBicubic(const std::vector<double>& k)
{
    const std::vector<double> x = Greville(k);
    std::vector<double> pts;
    for (double y : x)
        for (double xx : x)
            pts.insert(pts.end(), {xx, y, 0.0});
    return MakeSurface(3, 0, 3, 3, 0, k, k, pts);
}

struct Result {
    std::vector<NK_CURVE*> crvs;
    int err = 0;
};

// The zero set of fn on srf through nk_zero_set_3d; the caller frees hdr.
NK_XSS_3D_HEADER* ZeroSet(NK_SURFACE* srf, NK_ZERO_FN fn, void* data, double ftol, Result* r)
{
    NK_XSS_3D_HEADER* hdr = nk_bld_xss3d_header(nullptr, srf, nullptr, nullptr, nullptr, ftol);
    nk_zero_set_3d(hdr, fn, data, 1, &r->err);
    EXPECT_EQ(hdr->srfB, srf);
    if (hdr->x_crvs && hdr->x_crvs->crvs0) {
        NK_CRVS* c = hdr->x_crvs->crvs0;
        do {
            r->crvs.push_back((NK_CURVE*)c->crv);
            c = c->next;
        } while (c && c != hdr->x_crvs->crvs0);
    }
    return hdr;
}

double Length(NK_CURVE* c)
{
    double len = 0.0;
    NK_SPLINE* bs = c->bs0;
    do {
        double d[2], P[3], Q[3];
        nk_domain(bs, d);
        nk_eval1_0(d[0], bs, P);
        const int n = 4000;
        for (int i = 1; i <= n; ++i) {
            nk_eval1_0(d[0] + (d[1] - d[0]) * i / n, bs, Q);
            len += nk_v_dist(P, Q, 3);
            nk_v_copy(Q, P, 3);
        }
        bs = bs->next;
    } while (bs && bs != c->bs0);
    return len;
}

std::vector<double> CrvPoint(NK_CURVE* c, int end)
{
    double d[2];
    std::vector<double> P(3);
    nk_crv_domain(c, d);
    nk_eval1_0(d[end], c, P.data());
    return P;
}

// F = (u - 0.5)(v - 0.5) on [0, 1]^2 as a biquadratic Bezier patch.
NK_SURFACE* Saddle(NK_SURFACE*, void*)
{
    const double x[3] = {-0.5, 0.0, 0.5};
    std::vector<double> vals;
    for (double b : x)
        for (double a : x)
            vals.push_back(a * b);
    return MakeSurface(1, 0, 2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, vals);
}

}  // namespace

TEST(nk_zero_res, PlaneSectionOfOneSpan)
{
    NkStart();
    NK_SURFACE* srf = FlatBicubic({0, 0, 0, 1, 1, 1});
    NK_ZERO_PLANE pl = {{0.5, 0, 0}, {1, 0, 0}};
    Result r;
    NK_XSS_3D_HEADER* hdr = ZeroSet(srf, nk_zero_plane, &pl, 1e-6, &r);
    EXPECT_EQ(r.err, 0);
    ASSERT_EQ(r.crvs.size(), 1u);
    NK_CURVE* c = r.crvs[0];
    // Along (Fv, -Fu) = (0, -1): from (0.5, 1, 0) down to (0.5, 0, 0).
    const std::vector<double> P0 = CrvPoint(c, 0), P1 = CrvPoint(c, 1);
    const double want0[3] = {0.5, 1, 0}, want1[3] = {0.5, 0, 0};
    EXPECT_LT(nk_v_dist(P0.data(), want0, 3), 1e-9);
    EXPECT_LT(nk_v_dist(P1.data(), want1, 3), 1e-9);
    EXPECT_EQ(c->nbs, 1);
    EXPECT_EQ(c->bs0->n, 1);  // the first segment kept whole
    EXPECT_NEAR(Length(c), 1.0, 1e-9);
    nk_free((void**)&hdr);
    nk_free((void**)&srf);
}

TEST(nk_zero_res, PlaneSectionAcrossSpansAndAMiss)
{
    NkStart();
    NK_SURFACE* srf = FlatBicubic({0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1});
    NK_ZERO_PLANE pl = {{0.5, 0, 0}, {1, 0, 0}};
    Result r;
    NK_XSS_3D_HEADER* hdr = ZeroSet(srf, nk_zero_plane, &pl, 1e-6, &r);
    EXPECT_EQ(r.err, 0);
    ASSERT_EQ(r.crvs.size(), 1u);
    EXPECT_NEAR(Length(r.crvs[0]), 1.0, 1e-9);
    nk_free((void**)&hdr);

    NK_ZERO_PLANE far = {{5, 0, 0}, {1, 0, 0}};
    Result none;
    hdr = ZeroSet(srf, nk_zero_plane, &far, 1e-6, &none);
    EXPECT_EQ(none.err, 0);
    EXPECT_TRUE(none.crvs.empty());
    nk_free((void**)&hdr);
    nk_free((void**)&srf);
}

TEST(nk_zero_res, SaddleSplitsThroughItsCentre)
{
    NkStart();
    NK_SURFACE* srf = FlatBicubic({0, 0, 0, 1, 1, 1});
    Result r;
    NK_XSS_3D_HEADER* hdr = ZeroSet(srf, Saddle, nullptr, 1e-6, &r);
    EXPECT_EQ(r.err, 0);
    ASSERT_FALSE(r.crvs.empty());
    double total = 0.0;
    for (NK_CURVE* c : r.crvs) {
        total += Length(c);
        // Every point on one of the two lines.
        double d[2];
        nk_crv_domain(c, d);
        for (int i = 0; i <= 20; ++i) {
            double P[3];
            nk_eval1_0(d[0] + (d[1] - d[0]) * i / 20, c, P);
            EXPECT_LT(std::min(std::fabs(P[0] - 0.5), std::fabs(P[1] - 0.5)), 1e-9);
        }
    }
    EXPECT_NEAR(total, 2.0, 1e-9);
    nk_free((void**)&hdr);
    nk_free((void**)&srf);
}

// The silhouette of a sphere of radius 2 about the origin seen along V: one
// closed curve on the sphere in the plane through the centre normal to V,
// of length 4π.
void ExpectSilhouetteGreatCircle(NK_SURFACE* srf, const double* V, double ftol)
{
    NK_ZERO_SILHOUETTE sil = {{V[0], V[1], V[2]}, 0.0};
    double U[3] = {V[0], V[1], V[2]};
    nk_v_unit(U, 3);
    Result r;
    NK_XSS_3D_HEADER* hdr = ZeroSet(srf, nk_zero_fn_silhouette, &sil, ftol, &r);
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.crvs.size(), 1u);
    if (r.crvs.size() == 1) {
        NK_CURVE* c = r.crvs[0];
        EXPECT_EQ(c->form, 1);
        double d[2];
        nk_crv_domain(c, d);
        for (int i = 0; i <= 400; ++i) {
            double P[3];
            nk_eval1_0(d[0] + (d[1] - d[0]) * i / 400, c, P);
            EXPECT_NEAR(nk_v_dot(P, U, 3), 0.0, ftol);
            EXPECT_NEAR(nk_v_len(P, 3), 2.0, ftol);
        }
        EXPECT_NEAR(Length(c) / (4 * M_PI), 1.0, 1e-3);
    }
    nk_free((void**)&hdr);
}

// Seen along an oblique direction the silhouette crosses the spans. Seen
// along z or along the sphere's own axis x it runs along knot lines (two
// meridians meeting at the poles, or the middle latitude), where F
// vanishes along whole span sides; the curve is still found. Each time one
// closed great circle.
TEST(nk_zero_res, SilhouettesOfASphere)
{
    NkStart();
    const double C[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* srf = nk_srf_sphere(C, 2, &code);
    ASSERT_NE(srf, nullptr);
    const double oblique[3] = {1, 2, 3}, along_z[3] = {0, 0, 1}, along_x[3] = {1, 0, 0};
    {
        SCOPED_TRACE("oblique");
        ExpectSilhouetteGreatCircle(srf, oblique, 1e-5);
    }
    {
        SCOPED_TRACE("along z");
        ExpectSilhouetteGreatCircle(srf, along_z, 1e-6);
    }
    {
        SCOPED_TRACE("along x");
        ExpectSilhouetteGreatCircle(srf, along_x, 1e-6);
    }
    nk_free((void**)&srf);
}

}  // namespace nk_zero_res_test
