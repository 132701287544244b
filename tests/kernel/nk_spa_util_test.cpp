// Rays against a surface: clipping to the surface's box, the line curve
// over the clipped range and its reuse, and the hit context's lifetime.
#include "tests/kernel/nk_o_fixture.h"

namespace {

// The clipped range [t0, t1] of the line curve.
void Range(const NK_CURVE* line, double* t0, double* t1)
{
    *t0 = *line->bs0->node0->t;
    *t1 = *line->bs0->noden->t;
}

} // namespace

TEST(nk_spa_util, RayClipAndLineReuse)
{
    NkStart();
    const double O[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* sph = nk_srf_sphere(O, 5, &code);
    ASSERT_NE(sph, nullptr);
    const double tol = 1e-6, x = tol + 1e-6;
    NK_CURVE* line = nullptr;
    NK_CSXD* hits = nullptr;

    // misses: parallel outside the slab, and a ray pointing away
    const double P1[3] = {-20, 9, 0}, D1[3] = {1, 0, 0};
    EXPECT_EQ(nk_srf_ray_x(P1, D1, sph, 0, tol, nullptr, &line, &hits), 0);
    EXPECT_EQ(line, nullptr);
    const double P2[3] = {-20, 0, 0}, D2[3] = {-1, 0, 0};
    EXPECT_EQ(nk_srf_ray_x(P2, D2, sph, 0, tol, nullptr, &line, &hits), 0);
    EXPECT_EQ(line, nullptr);

    // the whole line through the same point gets negative parameters
    nk_srf_ray_x(P2, D2, sph, 1, tol, nullptr, &line, &hits);
    ASSERT_NE(line, nullptr);
    double t0, t1;
    Range(line, &t0, &t1);
    EXPECT_NEAR(t0, -25 - x, 1e-9);
    EXPECT_NEAR(t1, -15 + x, 1e-9);
    nk_free_csxd(&hits);

    // a ray reuses the line: knots, end points and box follow
    NK_CURVE* first = line;
    const double P3[3] = {0, -20, 0}, D3[3] = {0, 2, 0};
    nk_srf_ray_x(P3, D3, sph, 0, tol, nullptr, &line, &hits);
    EXPECT_EQ(line, first);
    Range(line, &t0, &t1);
    EXPECT_NEAR(t0, (15 - x) / 2, 1e-9);
    EXPECT_NEAR(t1, (25 + x) / 2, 1e-9);
    double A[3];
    nk_eval_crv_pt(t1, line, A);
    EXPECT_NEAR(A[1], 5 + x, 1e-9);
    EXPECT_NEAR(line->box->min[1], -5 - x, 1e-9);
    EXPECT_NEAR(line->box->max[1], 5 + x, 1e-9);
    nk_free_csxd(&hits);

    // a ray starting inside the box keeps t0 = 0
    nk_srf_ray_x(O, D3, sph, 0, tol, nullptr, &line, &hits);
    Range(line, &t0, &t1);
    EXPECT_EQ(t0, 0.0);
    nk_free_csxd(&hits);
    nk_free((void**)&line);
    nk_free((void**)&sph);
}

TEST(nk_spa_util, HitContext)
{
    NkStart();
    void* ctx = (void*)1;
    EXPECT_EQ(nk_srf_ray_new(nullptr, &ctx), -1);
    EXPECT_EQ(ctx, nullptr);
    const double O[3] = {0, 0, 0}, P[3] = {0, 0, 20}, D[3] = {0, 0, -1}, Z[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* sph = nk_srf_sphere(O, 5, &code);
    ASSERT_EQ(nk_srf_ray_new(sph, &ctx), 0);
    EXPECT_EQ(nk_srf_ray_hit(P, Z, 0, ctx, nullptr, nullptr, nullptr), 0); // no direction
    const double Far[3] = {100, 100, 100};
    EXPECT_EQ(nk_srf_ray_hit(Far, D, 0, ctx, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(nk_srf_ray_free(&ctx), 0);
    EXPECT_EQ(ctx, nullptr);
    EXPECT_EQ(nk_srf_ray_free(&ctx), 0);
    nk_free((void**)&sph);
}
