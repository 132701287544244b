// Face-pair utilities: derivative chains against functions with known
// derivatives, sorted-value cleanup, inflection knots of a cubic, record
// walks about a circle and the joining of pending pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/faceface/nk_ff_analytic.h"
#include "tests/kernel/nk_eval_fixture.h"
#include "tests/kernel/nk_srf_ana_fixture.h"

namespace nk_xff_util_test {

namespace {
struct XffUtil : ::testing::Test {
    void SetUp() override { NkStart(); }
};

// A chain over rows of 3 doubles.
struct Chain {
    std::vector<NK_CPOINT> n;
    std::vector<double> v;
    explicit Chain(const std::vector<double>& rows) : n(rows.size() / 3), v(rows)
    {
        for (size_t i = 0; i < n.size(); ++i) {
            n[i].Pw = &v[3 * i];
            n[i].next = i + 1 < n.size() ? &n[i + 1] : nullptr;
            n[i].prev = i ? &n[i - 1] : nullptr;
        }
    }
    NK_CPOINT* head() { return &n[0]; }
    const double* at(int k) const { return &v[3 * (size_t)k]; }
};

void ExpectRows(const Chain& c, const std::vector<double>& want, const char* what)
{
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(c.v[i], want[i], 1e-12) << what << " entry " << i;
}
}  // namespace

// A(t) = (t, t^2, t^3) at t = 1 and the quantities built from it.
TEST_F(XffUtil, ChainProductsMatchKnownDerivatives)
{
    const std::vector<double> A = {1, 1, 1, 1, 2, 3, 0, 2, 6, 0, 0, 6};
    Chain a(A), out(std::vector<double>(12, 0.0));
    // t A(t) = (t^2, t^3, t^4).
    const double c[4] = {1, 1, 0, 0};
    ASSERT_EQ(nk_drv_scal_mul(c, a.head(), 3, out.head(), 3), 0);
    ExpectRows(out, {1, 1, 1, 2, 3, 4, 2, 6, 12, 0, 6, 24}, "scal_mul");
    // A(t) / t = (1, t, t^2).
    ASSERT_EQ(nk_drv_div(a.head(), 3, c, out.head(), 3), 0);
    ExpectRows(out, {1, 1, 1, 0, 1, 2, 0, 0, 2, 0, 0, 0}, "div");
    // A x e1 = (0, t^3, -t^2).
    Chain e1({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(nk_drvl_cross(a.head(), e1.head(), out.head(), 3), 0);
    ExpectRows(out, {0, 1, -1, 0, 3, -2, 0, 6, -2, 0, 6, 0}, "cross");
    // |A|^2 = t^2 + t^4 + t^6.
    double f[4];
    ASSERT_EQ(nk_drv_len_sq(a.head(), 3, f, 3), 0);
    EXPECT_DOUBLE_EQ(f[0], 3);
    EXPECT_DOUBLE_EQ(f[1], 12);
    EXPECT_DOUBLE_EQ(f[2], 44);
    EXPECT_DOUBLE_EQ(f[3], 144);
    // A chain too short for the order is refused.
    EXPECT_EQ(nk_drv_len_sq(a.head(), 3, f, 4), 1);
    NK_CPOINT* last = nullptr;
    EXPECT_EQ(nk_cpt_nth(a.head(), &last, 7), &a.n[3]);
    EXPECT_EQ(last, &a.n[3]);
    EXPECT_EQ(nk_cpt_nth(a.head(), nullptr, 2), &a.n[2]);
}

TEST_F(XffUtil, ScalarChainsSqrtInverseCompose)
{
    const double f[3] = {4, 4, 2};
    double g[3];
    ASSERT_EQ(nk_drvl_sqrt(f, g, 2), 0);
    EXPECT_DOUBLE_EQ(g[0], 2);
    EXPECT_DOUBLE_EQ(g[1], 1);
    EXPECT_DOUBLE_EQ(g[2], 0);
    const double z[2] = {0, 1};
    EXPECT_EQ(nk_drvl_sqrt(z, g, 1), 1);
    const double s[3] = {0, 2, 3};
    double t[5];
    ASSERT_EQ(nk_drv_inverse(s, t, 2), 0);
    EXPECT_DOUBLE_EQ(t[0], 0);
    EXPECT_DOUBLE_EQ(t[1], 0.5);
    EXPECT_DOUBLE_EQ(t[2], -0.375);
    // The inverse of exp at 0 is log at 1: 0, 1, -1, 2, -6.
    const double e[5] = {1, 1, 1, 1, 1};
    ASSERT_EQ(nk_drv_inverse(e, t, 4), 0);
    const double lg[5] = {1, 1, -1, 2, -6};
    for (int k = 1; k <= 4; ++k)
        EXPECT_DOUBLE_EQ(t[k], lg[k]) << k;
    const double flat[2] = {1, 0};
    EXPECT_EQ(nk_drv_inverse(flat, t, 1), 1);
    // exp(2x): the k-th derivative at 0 is 2^k; exp(log y) = y.
    const double lin[5] = {0, 2, 0, 0, 0};
    for (int k = 0; k <= 4; ++k)
        EXPECT_DOUBLE_EQ(nk_drv_compose(e, lin, k), std::ldexp(1.0, k)) << k;
    const double logd[5] = {0, 1, -1, 2, -6};
    EXPECT_NEAR(nk_drv_compose(e, logd, 1), 1, 1e-15);
    for (int k = 2; k <= 4; ++k)
        EXPECT_NEAR(nk_drv_compose(e, logd, k), 0, 1e-14) << k;
}

// The curve (2t, t^2) seen as y(x) = x^2 / 4 at x = 2.
TEST_F(XffUtil, GraphOfACurveOverADirection)
{
    Chain a({2, 1, 0, 2, 2, 0, 0, 2, 0});
    const double P[3] = {0, 0, 0}, r[3] = {1, 0, 0}, s[3] = {0, 1, 0};
    double out[3], inv[3];
    ASSERT_EQ(nk_drv_graph(a.head(), 2, P, r, s, out, inv, 3), 0);
    EXPECT_DOUBLE_EQ(out[0], 1);
    EXPECT_DOUBLE_EQ(out[1], 1);
    EXPECT_DOUBLE_EQ(out[2], 0.5);
    EXPECT_DOUBLE_EQ(inv[1], 0.5);
}

TEST_F(XffUtil, DoubleUniqKeepsValuesApartByMoreThan1em7)
{
    double v[4] = {0, 5e-8, 1, 1 + 2e-7};
    int n = 4;
    nk_dbl_uniq(v, &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(v[1], 1.0);
    EXPECT_EQ(v[2], 1 + 2e-7);
    double one[1] = {3};
    n = 1;
    nk_dbl_uniq(one, &n);
    EXPECT_EQ(n, 1);
    n = 0;
    nk_dbl_uniq(one, &n);
    EXPECT_EQ(n, 0);
}

TEST_F(XffUtil, InflectionKnotsOfAHeightFunction)
{
    const double p[2] = {0, 1};
    NK_SPLINE* bz = MakeSpline(2, 3, 0, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 2, -1, 3, 0});
    int err = 0;
    EXPECT_EQ(nk_bs_ins_infl(bz, p, &err), 1);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(bz->n, 2);
    EXPECT_NEAR(*bz->node0->next->t, 0.5, 1e-12);
    // The shape is kept: y(t) = 3 t (1 - t) (1 - 2 t).
    for (double t : {0.2, 0.5, 0.8}) {
        double P[2];
        nk_eval_bs_pt(t, bz, P);
        EXPECT_NEAR(P[1], 3 * t * (1 - t) * (1 - 2 * t), 1e-14);
    }
    nk_free((void**)&bz);
    const double A[2] = {0, 0}, B[2] = {3, 1};
    NK_SPLINE* ln = nk_bs_line(A, B, 2);
    EXPECT_EQ(nk_bs_ins_infl(ln, p, &err), 0);
    EXPECT_EQ(ln->n, 1);
    nk_free((void**)&ln);
}

namespace {
// A straight piece from x = a to x = b on the x axis, with parameter lines
// (x, 0) on both faces, over [a, b].
void PushLine(double a, double b, int id0, int id1, int tan0, int tan1, NK_FFPC** list)
{
    const double P[3] = {a, 0, 0}, Q[3] = {b, 0, 0}, p[2] = {a, 0}, q[2] = {b, 0};
    nk_ffpc_push(nk_bs_line_t(a, b, P, Q, 3), nk_bs_line_t(a, b, p, q, 2),
                 nk_bs_line_t(a, b, p, q, 2), id0, id1, tan0, tan1, 1, -1, 0, 0, 0, 0, list);
}

int Count(NK_FFPC* l)
{
    int n = 0;
    for (; l; l = l->next)
        ++n;
    return n;
}
}  // namespace

TEST_F(XffUtil, PendingPiecesJoinAtUnmarkedVerticesAndEmitAsTwins)
{
    NK_FFPC* list = nullptr;
    PushLine(1, 2, 2, 3, 0, 0, &list);
    PushLine(0, 1, 1, 2, 0, 0, &list);
    PushLine(2, 3, 3, 4, 1, 0, &list);  // starts at a tangency mark: kept apart
    ASSERT_EQ(Count(list), 3);
    list = nk_ffpc_merge_all(list);
    ASSERT_EQ(Count(list), 2);
    NK_FFPC* joined = list->V_id0 == 1 ? list : list->next;
    EXPECT_EQ(joined->V_id0, 1);
    EXPECT_EQ(joined->V_id1, 3);
    EXPECT_EQ(*joined->bs->noden->t, 2.0);
    NK_TEDL *ra = nullptr, *rb = nullptr;
    ASSERT_EQ(nk_ffpc_emit(list, &ra, &rb), 0);
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->next->next, ra);
    for (NK_TEDL *a = ra, *b = rb; a; a = a->next == ra ? nullptr : a->next, b = b->next) {
        EXPECT_EQ(b->te->twin, a->te);
        EXPECT_EQ(a->V_id0, b->V_id0);
        EXPECT_EQ(a->lhs, 1);
        EXPECT_EQ(b->lhs, -1);
        EXPECT_EQ(b->te->edge, nullptr);
    }
    nk_free_tedls(&ra);
    nk_free_tedls(&rb);
}

// An end exactly on a side of the parameter rectangle whose direction
// leaves it goes to the other side only where the surface meets itself
// there. On an open patch the far side is another place: a curve arriving
// along the side, its du a rounding error outward, keeps its end (moved, it
// ended on the wrong side of the sphere's band and the boolean of a small
// ball failed).
TEST_F(XffUtil, SeamEndsMoveOnlyAcrossAClosedDirection)
{
    const double P00[3] = {0, 0, 0}, P10[3] = {0.01, 0, 0}, P01[3] = {0, 0.01, 0},
                 P11[3] = {0.01, 0.01, 0};
    NK_SURFACE* open = Bilinear(21, P00, P10, P01, P11);
    ASSERT_NE(open, nullptr);
    double uv0[2] = {0, 0.5}, uv1[2] = {1, 0.25};
    const double d0[2] = {-1e-17, 1}, d1[2] = {-1e-17, 1};
    nk_uv_seam_ends(open, uv0, d0, uv1, d1);
    EXPECT_EQ(uv0[0], 0.0);
    EXPECT_EQ(uv1[0], 1.0);
    nk_free((void**)&open);

    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 0.02};
    int code = 0;
    NK_SURFACE* cyl = nk_srf_cyl(A, B, 0.01, &code);
    ASSERT_NE(cyl, nullptr);
    const int k = cyl->formu > 0 ? 0 : 1;
    ASSERT_GT(k == 0 ? cyl->formu : cyl->formv, 0);
    double ur[2], vr[2];
    nk_srf_domain(cyl, ur, vr);
    const double* r = k == 0 ? ur : vr;
    double a[2] = {0.5 * (ur[0] + ur[1]), 0.5 * (vr[0] + vr[1])}, b[2] = {a[0], a[1]};
    a[k] = r[0];
    b[k] = r[1];
    double da[2] = {0, 0}, db[2] = {0, 0};
    da[k] = -1;  // leaving the start side: it starts at the far side
    db[k] = -1;  // arriving at the far side from beyond it: it ends at the start
    nk_uv_seam_ends(cyl, a, da, b, db);
    EXPECT_EQ(a[k], r[1]);
    EXPECT_EQ(b[k], r[0]);
    nk_free((void**)&cyl);
}

}  // namespace nk_xff_util_test
