// Cubic approximation of point lists and the cubic refit of splines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"
#include "src/nk/nkapi.h"

namespace nk_bs_cub_approx_test {

namespace {
NK_CP_LIST* List(int dim, const std::vector<double>& pts)
{
    NK_CP_LIST* cpl = nullptr;
    EXPECT_EQ(nk_pts_to_cpl(dim, (int)pts.size() / dim, pts.data(), &cpl), 0);
    return cpl;
}

// Largest distance of the points from the spline (by nearest points).
double MaxDeviation(NK_SPLINE* bs, const std::vector<double>& pts, int dim)
{
    double worst = 0.0;
    for (size_t i = 0; i < pts.size(); i += (size_t)dim) {
        double t = 0.0, P[3] = {0, 0, 0};
        int err = 0;
        nk_bs_near_pt(bs, &pts[i], &t, &err);
        nk_eval1_0(t, bs, P);
        worst = std::max(worst, nk_v_dist(P, &pts[i], dim));
    }
    return worst;
}

int evals = 0;
// A quarter of the unit circle over [0, 1], counting its evaluations.
int ArcEval(double t, int nd, NK_SPLINE*, double** D)
{
    ++evals;
    const double a = t * M_PI / 2, s = M_PI / 2;
    if (D[0])
        nk_v_set3(D[0], std::cos(a), std::sin(a), 0);
    if (nd >= 1 && D[1])
        nk_v_set3(D[1], -s * std::sin(a), s * std::cos(a), 0);
    for (int k = 2; k <= nd; ++k)
        if (D[k])
            nk_v_set3(D[k], 0, 0, 0);
    return 0;
}
}  // namespace

// Collinear data pass the first fit: its span count is the start count.
TEST(nk_bs_cub_approx, StartingSpansByPointCount)
{
    NkStart();
    const struct { int n, spans; } cases[] = {{10, 2}, {11, 4}, {101, 8}, {1001, 16}};
    for (const auto& c : cases) {
        std::vector<double> pts;
        for (int i = 0; i < c.n; ++i)
            pts.insert(pts.end(), {(double)i, 0.5 * i});
        NK_CP_LIST* cpl = List(2, pts);
        int err = -1;
        NK_SPLINE* bs = nk_bs_cub_approx(cpl, 0.01, nullptr, 1, nullptr, 1, 0, &err);
        ASSERT_NE(bs, nullptr) << c.n;
        EXPECT_EQ(err, 0);
        EXPECT_EQ(nk_bs_nspan(bs), c.spans) << c.n;
        EXPECT_LT(MaxDeviation(bs, pts, 2), 1e-9);
        nk_bs_free(&bs);
        nk_free_cp_list(&cpl);
    }
}

// A sine wave needs splits; the result stays within the tolerance of the
// data and has fewer spans than the interpolant.
TEST(nk_bs_cub_approx, RefinesUntilWithinTolerance)
{
    NkStart();
    std::vector<double> pts;
    for (int i = 0; i <= 200; ++i) {
        const double x = i * 0.05;
        pts.insert(pts.end(), {x, std::sin(x), 0});
    }
    NK_CP_LIST* cpl = List(3, pts);
    for (double tol : {0.01, 0.0001}) {
        int err = -1;
        NK_SPLINE* bs = nk_bs_cub_approx(cpl, tol, nullptr, 1, nullptr, 1, 0, &err);
        ASSERT_NE(bs, nullptr);
        EXPECT_EQ(err, 0);
        EXPECT_LT(nk_bs_nspan(bs), 200);
        EXPECT_GT(nk_bs_nspan(bs), 8);
        EXPECT_LT(MaxDeviation(bs, pts, 3), tol);
        double P[3];
        nk_bs_end_pt(bs, 1, P);
        EXPECT_NEAR(P[0], 10.0, 1e-12);
        nk_bs_free(&bs);
    }
    // Three zig-zag points: no smaller fit exists, the interpolant returns.
    NK_CP_LIST* zig = List(2, {0, 0, 1, 1, 2, 0});
    int err = -1;
    NK_SPLINE* bs = nk_bs_cub_approx(zig, 1e-6, nullptr, 1, nullptr, 1, 0, &err);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(nk_bs_nspan(bs), 2);
    nk_bs_free(&bs);
    nk_free_cp_list(&zig);
    nk_free_cp_list(&cpl);
    // NaN data stop at the interpolation instead of looping.
    NK_CP_LIST* bad = List(2, {0, 0, NAN, 1, 2, 0, 3, 1});
    EXPECT_EQ(nk_bs_cub_approx(bad, 0.01, nullptr, 1, nullptr, 1, 0, &err), nullptr);
    nk_free_cp_list(&bad);
}

TEST(nk_bs_cub_approx, PeriodicCircle)
{
    NkStart();
    std::vector<double> pts;
    for (int i = 0; i <= 40; ++i) {
        const double a = 2 * M_PI * (i % 40) / 40;
        pts.insert(pts.end(), {std::cos(a), std::sin(a)});
    }
    NK_CP_LIST* cpl = List(2, pts);
    int err = -1;
    NK_SPLINE* bs = nk_bs_cub_approx_per(cpl, 0.001, 0, &err);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(bs->form, 2);
    EXPECT_LT(nk_bs_nspan(bs), 40);
    EXPECT_LT(MaxDeviation(bs, pts, 2), 0.001);
    nk_bs_free(&bs);
    nk_free_cp_list(&cpl);
}

// The refit's sample count jumps at its bounds; each sample evaluates the
// source once.
TEST(nk_bs_cub_approx, RefitSampleCounts)
{
    NkStart();
    NK_SPLINE* src = nk_bld_bs_kn(3, nullptr, nullptr, 0, 1, 1, 0, 0, 1);
    NK_PRC* r = nk_bld_prc_bs(src, 0, 0, 1, nullptr, nullptr, ArcEval, nullptr);
    nk_sub_add(&src->sub, r, 23, (int)sizeof(NK_PRC), 1);
    nk_bs_prc_upd(src);
    const struct { double tol; int count; } cases[] = {
        {0.5, 17}, {0.1, 5}, {0.001, 500}, {1e-4, 5000}, {1e-5, 1025}};
    for (const auto& c : cases) {
        evals = 0;
        int err = -1;
        NK_SPLINE* bs = nk_bs_cub_refit(src, c.tol, &err);
        EXPECT_EQ(evals, c.count) << c.tol;
        ASSERT_NE(bs, nullptr);
        EXPECT_EQ(err, 0);
        double P[3];
        nk_eval1_0(*bs->node0->t + 0.5 * (*bs->noden->t - *bs->node0->t), bs, P);
        EXPECT_NEAR(nk_v_len(P, 2), 1.0, std::max(c.tol, 1e-6));
        nk_bs_free(&bs);
    }
    int err = -1;
    EXPECT_EQ(nk_bs_cub_refit(src, 0.0, &err), nullptr);
    nk_bs_free(&src);
    // A spline whose samples collapse to two points becomes a line.
    const double A[2] = {0, 0}, B[2] = {3, 4};
    NK_SPLINE* line = nk_bs_line(A, B, 2);
    NK_SPLINE* out = nk_bs_cub_refit(line, 0.5, &err);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->m, 3);  // 17 collinear samples: a cubic fit of the line
    nk_bs_free(&out);
    nk_bs_free(&line);
}

}  // namespace nk_bs_cub_approx_test
