// Iso-curves of surfaces (exact, by blending control lines), power-basis
// iso-curves, boundary curves of the sides and the sides as 2-D lines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_bs_srf_uv_test {

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed evaluation is
// recorded and the test goes on with whatever P holds. The vector has dim entries, without a
// weight, so it compares directly with SurfacePoint.
std::vector<double> BsPt(NK_SPLINE* bs, double t)
{
    std::vector<double> P((size_t)bs->dim);
    EXPECT_GE(nk_eval_bs_pt(t, bs, P.data()), 0);
    return P;
}

// Walks from p to the null end of the chain and appends g doubles per node. For a rational 3-D net
// g must be 4 so that the weight is included. A null p gives an empty vector.
std::vector<double> Row(const NK_SNODE* p, int g, bool along_u)
{
    std::vector<double> v;
    for (; p; p = along_u ? p->unext : p->vnext)
        v.insert(v.end(), p->Pw, p->Pw + g);
    return v;
}

// A rational bicubic by biquadratic sheet with a double u knot at 0.3 and
// a simple v knot at 0.6.
NK_SURFACE* Sheet()
{
    // The double knot at 0.3 is one short of the cubic degree, so no control column lies on the
    // surface there and the iso-curve must still be blended. There are 8 - 3 + 1 = 6 columns in u
    // and 5 - 2 + 1 = 4 rows in v.
    return WavySheet(3, 2, 1, {0, 0, 0, 0.3, 0.3, 1, 1, 1}, {0, 0, 0.6, 2, 2});
}

}  // namespace

TEST(nk_bs_srf_uv, IsoCurveOfABiquadraticPatch)
{
    NkStart();
    std::vector<double> pts;
    // The u index runs fastest in the point list, so i is the inner loop. Only the centre point is
    // raised, to z = 4.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            pts.insert(pts.end(), {double(i), double(j), i == 1 && j == 1 ? 4.0 : 0.0});
        }
    NK_SURFACE* s = MakeSurface(3, 0, 2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, pts);
    NK_SPLINE* iso = nk_srf_iso_u(0.5, s, nullptr);
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->m, 2);
    EXPECT_EQ(iso->rat, 0);
    // At u = 0.5 the quadratic weights are 1/4, 1/2, 1/4. Each row blends to x = 1, and the middle
    // row gets z = 4 / 2 = 2.
    ExpectAllNear(SplinePoints(iso), {1, 0, 0, 1, 1, 2, 1, 2, 0}, 1e-15);
    nk_bs_free(&iso);
    nk_free((void**)&s);
}

TEST(nk_bs_srf_uv, IsoCurvesLieOnTheSurface)
{
    NkStart();
    NK_SURFACE* s = Sheet();
    // Inside spans, at the knots, within 1e-10 of a knot (taken at the
    // knot) and at the ends.
    for (double t0 : {0.0, 0.1, 0.3, 0.3 + 5e-11, 0.3 - 5e-11, 0.5, 0.75, 0.999, 1.0}) {
        // The expected point is taken at the knot itself when t0 is within 1e-10 of it: 0.3 +
        // 5e-11 is compared with the surface at 0.3.
        const double t = std::fabs(t0 - 0.3) < 1e-10 ? 0.3 : t0;
        NK_SPLINE* iu = nk_srf_iso_u(t0, s, nullptr);
        ASSERT_NE(iu, nullptr) << t;
        EXPECT_EQ(iu->rat, 1);
        EXPECT_EQ(iu->m, 2);
        for (double v : {0.0, 0.3, 0.6, 1.1, 2.0})
            ExpectAllNear(BsPt(iu, v), SurfacePoint(s, t, v), 1e-12);
        nk_bs_free(&iu);
        // The v domain is [0, 2], so doubling t covers it end to end, and t = 0.3 lands on the v
        // knot 0.6.
        NK_SPLINE* iv = nk_srf_iso_v(2 * t, s, nullptr);
        ASSERT_NE(iv, nullptr) << t;
        EXPECT_EQ(iv->m, 3);
        for (double u : {0.0, 0.2, 0.3, 0.65, 1.0})
            ExpectAllNear(BsPt(iv, u), SurfacePoint(s, u, 2 * t), 1e-12);
        nk_bs_free(&iv);
    }
    // Beyond the domain.
    EXPECT_EQ(nk_srf_iso_u(1 + 1e-9, s, nullptr), nullptr);
    // Being 1e-9 outside the domain is already too far: the parameter is refused, not clamped to
    // the end.
    EXPECT_EQ(nk_srf_iso_v(-1e-9, s, nullptr), nullptr);
    EXPECT_EQ(nk_srf_iso_u(NAN, s, nullptr), nullptr);
    EXPECT_EQ(nk_srf_iso_u(0.5, nullptr, nullptr), nullptr);
    nk_free((void**)&s);
}

TEST(nk_bs_srf_uv, IsoAtAFullKnotCopiesTheColumn)
{
    NkStart();
    // For degree 2 a double knot has full multiplicity, so the surface passes through a control
    // column at 0.4. The 6 - 2 + 1 = 5 columns are numbered 0 to 4, and the one at 0.4 is column
    // 2.
    NK_SURFACE* s = WavySheet(2, 2, 1, {0, 0, 0.4, 0.4, 1, 1}, {0, 0, 1, 1});
    struct {
        double u;
        int column;
    } cases[] = {{0, 0}, {0.4, 2}, {0.4 - 1e-11, 2}, {1, 4}};
    for (const auto& c : cases) {
        NK_SPLINE* iso = nk_srf_iso_u(c.u, s, nullptr);
        ASSERT_NE(iso, nullptr);
        // Compared exactly, weights included: a copied column carries no rounding, whereas
        // blending could leave some. 0.4 - 1e-11 must also give the column bit for bit.
        EXPECT_EQ(SplinePoints(iso), Row(nk_srf_snode_at(s, c.column, 0), 4, false)) << c.u;
        nk_bs_free(&iso);
    }
    nk_free((void**)&s);
}

TEST(nk_bs_srf_uv, OutIsRefilledOnlyWhenItFits)
{
    NkStart();
    NK_SURFACE* s = Sheet();
    NK_SPLINE* out = nk_srf_iso_u(0.2, s, nullptr);
    ASSERT_NE(out, nullptr);
    NK_SPLINE* again = nk_srf_iso_u(0.7, s, out);
    // The refilled spline is the same object, so it is freed once, through out.
    EXPECT_EQ(again, out);
    ExpectAllNear(BsPt(out, 1.5), SurfacePoint(s, 0.7, 1.5), 1e-12);
    // A spline of the u structure does not fit an iso-curve running in v.
    NK_SPLINE* wrong = nk_srf_iso_v(0.5, s, nullptr);
    // The iso-curve in u is a cubic with 6 control points, while one in v is a quadratic with 4. A
    // refused spline still belongs to the caller, who frees it below.
    EXPECT_EQ(nk_srf_iso_u(0.5, s, wrong), nullptr);
    nk_bs_free(&wrong);
    nk_bs_free(&out);
    nk_free((void**)&s);
}

TEST(nk_bs_srf_uv, RationalOnlyAcrossGivesAPlainCurve)
{
    NkStart();
    // Weights vary with u alone: the iso-curve at fixed u is not rational.
    std::vector<double> pts;
    const double w[3] = {1, 0.5, 2};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            pts.insert(pts.end(), {double(i), double(j * j), double(i * j), w[i]});
    NK_SURFACE* s = MakeSurface(3, 0, 2, 2, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, pts);
    // Each row has the same weights, so at fixed u the blended weight is one constant and can be
    // divided out. At u = 0.35 it is 0.4225 * 1 + 0.455 * 0.5 + 0.1225 * 2 = 0.895 in every row.
    s->ratv = 0;
    NK_SPLINE* iso = nk_srf_iso_u(0.35, s, nullptr);
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->rat, 0);
    for (double v : {0.0, 0.5, 1.0})
        ExpectAllNear(BsPt(iso, v), SurfacePoint(s, 0.35, v), 1e-14);
    nk_bs_free(&iso);
    nk_free((void**)&s);
}

TEST(nk_bs_srf_uv, ClosedDirectionWrapsTheParameter)
{
    NkStart();
    NK_SURFACE* s = WavySheet(2, 1, 0, {0, 0, 1, 2, 2}, {0, 1});
    s->formu = 1;
    // The period is 2, the length of the u domain [0, 2], so u = 3 wraps to u = 1.
    NK_SPLINE* a = nk_srf_iso_u(3, s, nullptr);
    NK_SPLINE* b = nk_srf_iso_u(1, s, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ExpectAllNear(SplinePoints(a), SplinePoints(b), 1e-15);
    nk_bs_free(&a);
    nk_bs_free(&b);
    nk_free((void**)&s);
}

TEST(nk_bs_srf_uv, SideCurvesFollowTheTable)
{
    NkStart();
    // Clamped bicubic on [0, 1]^2 (one interior knot each way), and a
    // surface whose u start is not clamped (its side 3 is an iso-curve).
    NK_SURFACE* clamped = WavySheet(3, 3, 1, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1});
    // With degree 3 the domain starts at the third knot and ends at the third from last, here [0,
    // 2].
    NK_SURFACE* open = WavySheet(3, 2, 0, {-2, -1, 0, 1, 2, 3, 4}, {0, 0, 1, 1});
    for (NK_SURFACE* s : {clamped, open}) {
        double u[2], v[2];
        nk_srf_domain(s, u, v);
        // Corners in counter-clockwise order; side i runs from corner i to corner i + 1, and side
        // 3 closes the loop.
        const double from[4][2] = {{u[0], v[0]}, {u[1], v[0]}, {u[1], v[1]}, {u[0], v[1]}};
        for (int side = 0; side < 4; ++side) {
            NK_SPLINE* bs = nk_srf_side_bs(s, side);
            ASSERT_NE(bs, nullptr) << side;
            const double* a = from[side];
            const double* b = from[(side + 1) % 4];
            // Odd sides run in v and even ones in u. The knots rise on sides 2 and 3 too, although
            // the point moves back: on side 2 of the clamped sheet t = 0.25 is the surface point
            // (0.75, 1).
            const double t0 = side % 2 ? v[0] : u[0], t1 = side % 2 ? v[1] : u[1];
            EXPECT_EQ(*bs->node0->t, t0);
            EXPECT_EQ(*bs->noden->t, t1);
            // Required of the open surface as well, so its sides 0 and 2 cannot simply keep the
            // unclamped u knots.
            EXPECT_TRUE(nk_bs_q_clamped(bs, 0) && nk_bs_q_clamped(bs, 1));
            for (int k = 0; k <= 4; ++k) {
                const double f = k / 4.0;
                const double su = a[0] + f * (b[0] - a[0]), sv = a[1] + f * (b[1] - a[1]);
                ExpectAllNear(BsPt(bs, t0 + f * (t1 - t0)), SurfacePoint(s, su, sv), 1e-12);
            }
            nk_bs_free(&bs);
            NK_CURVE* crv = nk_srf_side_crv(s, side);
            ASSERT_NE(crv, nullptr);
            nk_free((void**)&crv);
        }
    }
    nk_free((void**)&clamped);
    nk_free((void**)&open);

    // A collapsed side gives nothing; degree 1 sides are lines.
    NK_SURFACE* sph = MakeSphereOctant(1);
    EXPECT_EQ(nk_srf_side_bs(sph, 2), nullptr);
    nk_free((void**)&sph);
    NK_SURFACE* flat = WavySheet(1, 2, 0, {0, 1}, {0, 0, 1, 1});
    // Side 0 runs in u, the direction of degree 1; v is quadratic here.
    NK_SPLINE* line = nk_srf_side_bs(flat, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->ctype, 1);
    nk_bs_free(&line);
    nk_free((void**)&flat);
}

TEST(nk_bs_srf_uv, ParameterSides)
{
    NkStart();
    NK_SURFACE* s = WavySheet(2, 2, 0, {1, 1, 3, 3}, {-1, -1, 0.5, 0.5});
    // Start and end point of each side, as u, v, u, v.
    const double want[4][4] = {{1, -1, 3, -1}, {3, -1, 3, 0.5}, {3, 0.5, 1, 0.5}, {1, 0.5, 1, -1}};
    for (int side = 0; side < 4; ++side) {
        NK_SPLINE* p = nk_srf_side_pbs(s, side);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->dim, 2);
        EXPECT_EQ(p->ctype, 1);
        ExpectAllNear(SplinePoints(p), std::vector<double>(want[side], want[side] + 4), 0);
        EXPECT_EQ(*p->node0->t, side % 2 ? -1 : 1);
        EXPECT_EQ(*p->noden->t, side % 2 ? 0.5 : 3);
        EXPECT_EQ(nk_srf_side_of_pbs(p, s), side);
        // The side is recognised only by exact coordinates. The start u is 1 or 3, where doubles
        // are at most 4.4e-16 apart, so adding 1e-15 does change the value.
        p->node0->Pw[0] += 1e-15;
        EXPECT_EQ(nk_srf_side_of_pbs(p, s), -1);
        nk_bs_free(&p);
        NK_CURVE* c = nk_srf_side_pcrv(s, side);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->nbs, 1);
        nk_free((void**)&c);
    }
    EXPECT_EQ(nk_srf_side_pbs(s, 4), nullptr);
    nk_free((void**)&s);
}

TEST(nk_bs_srf_uv, PowerBasisIsoCurve)
{
    NkStart();
    // S(u, v) = c00 + c10 u + c01 v + c11 u v in POWER01 form.
    const std::vector<double> c = {1, 0, 0, /*c10*/ 0, 2, 0, /*c01*/ 0, 0, 3, /*c11*/ 4, 4, 4};
    NK_SURFACE* s = MakeSurface(3, NK_POWER01, 1, 1, 0, {0, 1}, {0, 1}, c);
    NK_SPLINE* iso = nk_pow_srf_iso_u(0.5, s, nullptr);
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->ctype, NK_POWER01);
    // Each coefficient of the curve in v is a polynomial in u: c00 + 0.5 c10 = (1, 1, 0) and c01 +
    // 0.5 c11 = (2, 2, 5).
    ExpectAllNear(SplinePoints(iso), {1, 1, 0, 2, 2, 5}, 1e-15);
    nk_bs_bez_free(&iso);
    iso = nk_pow_srf_iso_v(0.25, s, nullptr);
    ASSERT_NE(iso, nullptr);
    // Now v is fixed: c00 + 0.25 c01 = (1, 0, 0.75) and c10 + 0.25 c11 = (1, 3, 1).
    ExpectAllNear(SplinePoints(iso), {1, 0, 0.75, 1, 3, 1}, 1e-15);
    nk_bs_bez_free(&iso);
    nk_free((void**)&s);
}

TEST(nk_bs_srf_uv, DeBoorPointAndRatios)
{
    NkStart();
    // A cubic Bezier span: the triangle is de Casteljau's.
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    double pts[16] = {0, 0, 0, 1, 1, 2, 0, 1, 2, 2, 0, 1, 3, 0, 0, 1};
    double out[3];
    // The knot pointer is to the last knot at 0, where the span begins. The points are four
    // doubles apart with weight 1, and y = (3 * 2 + 3 * 2) / 8 = 1.5.
    nk_deboor_pt(0.5, 0, knots + 2, pts, 3, 0, out, 3);
    EXPECT_DOUBLE_EQ(out[0], 1.5);
    EXPECT_DOUBLE_EQ(out[1], 1.5);
    NK_KNOT a = 1, b = 3;
    EXPECT_EQ(nk_kn_ratio(1, &a, &a, 2), 1);
    // With first argument 1 the ratio is (3 - 2.5) / (3 - 1), with 0 it is (2.5 - 1) / (3 - 1);
    // the two add up to 1.
    EXPECT_EQ(nk_kn_ratio(1, &a, &b, 2.5), 0.25);
    EXPECT_EQ(nk_kn_ratio(0, &a, &b, 2.5), 0.75);
    // Equal in value to a but at another address. The knots are told apart by address: the same
    // knot twice gave 1 above, two equal knots give 0.
    NK_KNOT c = 1;
    EXPECT_EQ(nk_kn_ratio(1, &a, &c, 1), 0);
    EXPECT_EQ(nk_kn_ratio(0, &a, &c, 1), 1);
    // Line points of a rational row made homogeneous, read backwards.
    NK_SURFACE* s = MakeSphereOctant(2);
    // Three points of four doubles each. Read backwards, node0 comes last, at offset 8.
    double line[12];
    nk_snode_line_pts(2, s->node0, 0, 1, 1, line, 3);
    EXPECT_NEAR(line[8] , 2, 1e-15);
    EXPECT_NEAR(line[4 + 3], std::sqrt(0.5), 1e-15);
    // The middle point has x = 2 and weight sqrt(1/2); the homogeneous form stores their product.
    EXPECT_NEAR(line[4 + 0], 2 * std::sqrt(0.5), 1e-15);
    nk_free((void**)&s);
}

namespace {

// A clamped bicubic patch on [0, 1] x [0, 2] with a bumpy net.
NK_SURFACE* Bicubic()
{
    std::vector<double> pts;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            pts.insert(pts.end(), {(double)i, (double)j, (double)((i * 3 + j * 5) % 4)});
    return MakeSurface(3, 0, 3, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 2, 2, 2}, pts);
}

// The parameter point of side s at t (counter-clockwise table).
void SideUV(int s, double t, double* uv)
{
    // These limits must match the knots of Bicubic.
    const double u0 = 0, u1 = 1, v0 = 0, v1 = 2;
    // Sides 2 and 3 run against their parameter: t = 0.5 on side 3 is v = 0 + 2 - 0.5 = 1.5.
    const double table[4][2] = {{t, v0}, {u1, t}, {u0 + u1 - t, v1}, {u0, v0 + v1 - t}};
    uv[0] = table[s][0];
    uv[1] = table[s][1];
}
}  // namespace

TEST(nk_bs_srf_uv, SideLinesAndCurvesAgree)
{
    NkStart();
    NK_SURFACE* s = Bicubic();
    for (int side = 0; side < 4; ++side) {
        NK_CURVE* p = nk_srf_side_pcrv(s, side);
        NK_CURVE* e = nk_srf_side_crv(s, side);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(p->bs0->ctype, 1);
        EXPECT_EQ(p->dim, 2);
        double dp[2], de[2];
        ASSERT_EQ(nk_domain(p, dp), 0);
        ASSERT_EQ(nk_domain(e, de), 0);
        EXPECT_EQ(dp[0], 0.0);
        EXPECT_EQ(dp[1], side % 2 ? 2.0 : 1.0);
        EXPECT_EQ(de[0], dp[0]);
        EXPECT_EQ(de[1], dp[1]);
        for (double f : {0.0, 0.3, 0.7, 1.0}) {
            const double t = dp[0] + f * (dp[1] - dp[0]);
            double uv[3], want[2], S[3], E[3];
            SideUV(side, t, want);
            ASSERT_GE(nk_eval1_0(t, p, uv), 0);
            EXPECT_NEAR(uv[0], want[0], 1e-15) << side << " " << t;
            EXPECT_NEAR(uv[1], want[1], 1e-15) << side << " " << t;
            // The surface at the side's parameter point and the boundary curve at the same t must
            // meet, which ties the 2-D line and the 3-D curve to one parametrisation.
            ASSERT_GE(nk_eval2_0(want[0], want[1], s, S), 0);
            ASSERT_GE(nk_eval1_0(t, e, E), 0);
            EXPECT_LT(nk_v_dist(S, E, 3), 1e-12) << side << " " << t;
        }
        nk_free_crv(&p);
        nk_free_crv(&e);
    }
    EXPECT_EQ(nk_srf_side_pcrv(s, 4), nullptr);
    nk_free_srf(&s);

    // A collapsed side has no boundary curve.
    NK_SURFACE* oct = MakeSphereOctant(1);
    EXPECT_EQ(nk_srf_side_crv(oct, 2), nullptr);
    NK_CURVE* c0 = nk_srf_side_crv(oct, 0);
    ASSERT_NE(c0, nullptr);
    // Side 0 runs in u, so it is rational exactly when the surface is rational in u.
    EXPECT_EQ(c0->bs0->rat, oct->ratu);
    nk_free_crv(&c0);
    nk_free_srf(&oct);
}

}  // namespace nk_bs_srf_uv_test
