// Point inversion on spline surfaces: the global search against a dense
// sampling refined by Newton, snapping to the domain's sides, zero-length
// spans, candidate tables beyond the stack's, the pieces of the per-patch
// search, and the signed distance.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/kernel/nk_srf_ana_fixture.h"

namespace nk_srf_pt_inv_test {

namespace {
struct SrfPtInv : ::testing::Test {
    void SetUp() override { NkStart(); }
};

// A bicubic of spans x spans patches over [0, spans]^2 (knots may repeat
// through ku): x = i, y = j, z = sin(0.7 i) cos(0.4 j), all times size.
NK_SURFACE* Wavy(int spans, const std::vector<double>& ku = {}, double size = 1)
{
    const int count = spans + 3, cu = ku.empty() ? count : (int)ku.size() - 2;
    std::vector<double> pts, k = {0, 0};
    for (int j = 0; j < count; ++j)
        for (int i = 0; i < cu; ++i)
            pts.insert(pts.end(), {size * i, size * j, size * std::sin(0.7 * i) * std::cos(0.4 * j)});
    for (int i = 0; i <= spans; ++i)
        k.push_back(i);
    k.insert(k.end(), {(double)spans, (double)spans});
    NK_SURFACE* s = MakeSurface(3, 0, 3, 3, 0, ku.empty() ? k : ku, k, pts);
    nk_set_sbox(s);
    return s;
}

double Dist(NK_SURFACE* s, const double* uv, const double* P)
{
    double X[3];
    nk_eval_srf_pt(uv[0], uv[1], s, X);
    return nk_v_dist(X, P, 3);
}
}  // namespace

// 1000 points within 1 of the 10 x 10 bicubic: the global search is never
// farther than the nearest of a 200 x 200 sampling refined by Newton.
TEST_F(SrfPtInv, GlobalSearchBeatsDenseSampling)
{
    NK_SURFACE* s = Wavy(10);
    const int n = 200;
    std::vector<double> grid;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            double X[3];
            nk_eval_srf_pt(10.0 * i / n, 10.0 * j / n, s, X);
            grid.insert(grid.end(), X, X + 3);
        }
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> par(0, 10), unit(-1, 1);
    int worse = 0;
    for (int q = 0; q < 1000; ++q) {
        double P[3], D[3] = {unit(rng), unit(rng), unit(rng)};
        nk_eval_srf_pt(par(rng), par(rng), s, P);
        nk_v_unit(D, 3);
        nk_v_axpy(std::fabs(unit(rng)), D, P, 3);
        size_t best = 0;
        for (size_t g = 0; g < grid.size() / 3; ++g)
            if (nk_v_dist_sq(&grid[3 * g], P, 3) < nk_v_dist_sq(&grid[3 * best], P, 3))
                best = g;
        double ref[2] = {10.0 * (double)(best % (n + 1)) / n, 10.0 * (double)(best / (n + 1)) / n};
        double S[3];
        nk_srf_pt_newton(s, P, &ref[0], &ref[1], S, -1.0);
        double uv[2];
        int err = 5;
        ASSERT_EQ(nk_srf_pt_global(s, P, uv, &err), 1);
        EXPECT_EQ(err, 0);
        if (Dist(s, uv, P) > Dist(s, ref, P) + 1e-9)
            ++worse;
    }
    EXPECT_EQ(worse, 0);
    nk_free_srf(&s);
}

// Points of the bicubic at unit size and shrunk to a hundredth and a
// thousandth of it: the global search gives each point its own parameters
// to their rounding at every size. A foot taken as found a fixed distance
// short of it (a small share of the tolerance) is as many times farther
// off in the parameters as the surface is smaller, and a vertex placed by
// such a foot no longer lies on the knot line it was put on.
TEST_F(SrfPtInv, FeetFoundToTheRoundingAtEverySize)
{
    for (const double size : {1.0, 0.01, 0.001}) {
        NK_SURFACE* s = Wavy(10, {}, size);
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> par(0, 10);
        double worst = 0;
        for (int q = 0; q < 200; ++q) {
            const double at[2] = {par(rng), par(rng)};
            double X[3], uv[2];
            nk_eval_srf_pt(at[0], at[1], s, X);
            int err = 0;
            ASSERT_EQ(nk_srf_pt_global(s, X, uv, &err), 1);
            worst = std::fmax(worst, std::fmax(std::fabs(uv[0] - at[0]), std::fabs(uv[1] - at[1])));
        }
        EXPECT_LT(worst, 1e-11) << "size " << size;
        nk_free_srf(&s);
    }
}

TEST_F(SrfPtInv, SidesSpansAndTables)
{
    // 6 x 6 patches: more candidates than the stack tables hold.
    NK_SURFACE* s = Wavy(6);
    double uv[2], X[3];
    nk_eval_srf_pt(6, 2.5, s, X);
    const double P[] = {X[0] + 3, X[1], X[2]};  // beyond the u = 6 side
    int err = 0;
    ASSERT_EQ(nk_srf_pt_global(s, P, uv, &err), 1);
    EXPECT_EQ(uv[0], 6);  // exactly the side's knot
    EXPECT_NEAR(uv[1], 2.5, 0.2);
    EXPECT_EQ(nk_srf_nspan_u(s), 6);
    nk_eval_srf_pt(3.3, 4.1, s, X);
    ASSERT_EQ(nk_srf_pt_global(s, X, uv, &err), 1);
    EXPECT_NEAR(uv[0], 3.3, 1e-9);
    EXPECT_NEAR(uv[1], 4.1, 1e-9);
    EXPECT_EQ(*s->node->u, 3);  // the best patch is left current
    EXPECT_EQ(*s->node->v, 4);
    nk_free_srf(&s);
    // A double knot at 1 in u: a zero-length span that is not counted.
    s = Wavy(3, {0, 0, 0, 1, 1, 2, 3, 3, 3});
    EXPECT_EQ(s->nu, 4);
    EXPECT_EQ(nk_srf_nspan_u(s), 3);
    nk_eval_srf_pt(2.2, 0.9, s, X);
    ASSERT_EQ(nk_srf_pt_global(s, X, uv, &err), 1);
    EXPECT_NEAR(uv[0], 2.2, 1e-9);
    EXPECT_NEAR(uv[1], 0.9, 1e-9);
    nk_free_srf(&s);
}

TEST_F(SrfPtInv, PatchSearchPieces)
{
    // A bilinear patch: samples along u = 0 and v = 0 only, then Newton.
    const double A[] = {0, 0, 0}, B[] = {2, 0, 0}, C[] = {0, 2, 0}, D[] = {2, 2, 1};
    NK_SURFACE* s = Bilinear(0, A, B, C, D);
    const double P[] = {0.7, 0.7, 1.45};  // over (0.5, 0.5) along the normal
    double st[2], d2 = 0;
    ASSERT_EQ(nk_bez_pt_patch(s, nullptr, P, st, &d2), 1);
    double uv[2] = {st[0], st[1]};
    EXPECT_NEAR(uv[0], 0.5, 1e-8);  // the patch's own parameters on [0, 1]
    EXPECT_NEAR(uv[1], 0.5, 1e-8);
    // The foot: the residual is normal to the surface.
    double X[3], N[3], R[3];
    nk_srf_pt_norm(uv[0], uv[1], s, X, N);
    nk_v_sub(P, X, R, 3);
    double T[3];
    nk_v_cross(R, N, T);
    EXPECT_LT(nk_v_len(T, 3), 1e-8);
    EXPECT_NEAR(d2, nk_v_len_sq(R, 3), 1e-12);
    // The alternating projection reaches the same foot from a corner.
    double st2[2] = {0, 0}, d22 = 0;
    EXPECT_EQ(nk_bez_pt_alt(s, P, 1e-9, 200, st2, &d22), 1);
    EXPECT_NEAR(d22, d2, 1e-8);
    EXPECT_EQ(s->stype, NK_POWER);  // converted and back, marked POWER
    nk_free_srf(&s);
    // Signed distance: positive on the side the normal points to.
    const double E[] = {2, 2, 0};
    s = Bilinear(0, A, B, C, E);
    double S[3], u = 0.5, v = 0.5;
    int err = 9;
    const double above[] = {1, 1, 2};
    EXPECT_NEAR(nk_srf_pt_ndist(s, above, S, &u, &v, 1e-9, &err), 2, 1e-12);
    EXPECT_EQ(err, 0);
    nk_free_srf(&s);
}

}  // namespace nk_srf_pt_inv_test
