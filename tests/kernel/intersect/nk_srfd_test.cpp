// Surface-point records and the iterations on them: the wrapped parameter
// step, signed distances to analytic surfaces, the divided-difference
// start point, the two-surface point near a given one, roots along a curve
// and feet on a pedge's surface curve.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_srf_ana_fixture.h"
#include "tests/kernel/nk_topo_fixture.h"

namespace nk_srfd_test {

namespace {
struct Srfd : ::testing::Test {
    void SetUp() override { NkStart(); }
};
}  // namespace

// uv is both input and result, so each case sets it afresh. The v step is 0 and v = 0.5 lies
// inside both the domain and the box, so v must come back bit for bit while u wraps or clamps.
TEST_F(Srfd, StepWrapsPeriodsAndClamps)
{
    const double A[] = {0, 0, 0}, B[] = {1, 0, 0}, C[] = {0, 1, 0}, D[] = {1, 1, 0};
    NK_SURFACE* per = Bilinear(0, A, B, C, D, 0, 2, 0, 1);
    // This makes u periodic with the domain length 2 as its period: 7.0 + 0.5 = 7.5 drops three
    // periods to 1.5, and 0.5 - 1.0 = -0.5 gains one to reach 1.5. The open surface instead
    // clamps, with a slack of 1e-10 past either end.
    per->formu = 2;
    NK_SURFACE* open = Bilinear(0, A, B, C, D);
    // These limits are tighter than the domain [0, 1], so 0.5 + 0.6 = 1.1 stops at 0.8 and not
    // near 1.
    double lo[2] = {0.2, 0.2}, hi[2] = {0.8, 0.8};
    NK_MMBOX box = {lo, hi};
    const struct {
        NK_SURFACE* s;
        const NK_MMBOX* box;
        double u, du, want;
    } cases[] = {
        {per, nullptr, 7.0, 0.5, 1.5},   // whole periods off
        {per, nullptr, 0.5, -1.0, 1.5},  // and on from below
        {per, nullptr, 1.5, 0.5, 2.0},   // the end itself stays
        {open, nullptr, 1.0, 5e-11, 1.0 + 5e-11},
        {open, nullptr, 1.0, 2e-10, 1.0 + 1e-10},
        {open, nullptr, 0.0, -1.0, -1e-10},
        {open, &box, 0.5, 0.6, 0.8},
    };
    for (const auto& c : cases) {
        double uv[2] = {c.u, 0.5};
        const double duv[2] = {c.du, 0};
        nk_uv_step_wrap(uv, duv, c.box, c.s);
        EXPECT_DOUBLE_EQ(uv[0], c.want) << c.u << " + " << c.du;
        EXPECT_EQ(uv[1], 0.5);
    }
    nk_free((void**)&per);
    nk_free((void**)&open);
}

TEST_F(Srfd, SignedDistanceToAnalyticSurfaces)
{
    const double w = std::sqrt(0.5);
    const double A[] = {0, 0, 1}, B[] = {1, 0, 1}, C[] = {0, 1, 1}, D[] = {1, 1, 1};
    NK_SURFACE* pln = Bilinear(1, A, B, C, D);
    // Radius 2. The sense flips the sign: a point 3 from the axis is 1 outside and gives -1, a
    // point on the axis gives +2.
    NK_SURFACE* cyl = Revolve(2, {2, 0, 1, 2, 5, 1}, 1, {0, 1}, true);  // sense -1
    NK_SURFACE* cne = Revolve(3, {2, 2, 1, 1, 0, 1}, 1, {0, 1}, true);  // r = 1 + z / 2
    NK_SURFACE* sph = Revolve(4, {0, -1, 1, 1, -1, w, 1, 0, 1, 1, 1, w, 0, 1, 1}, 2,
                              {0, 0, 1, 1, 2, 2}, false);
    // The tube of radius 1 runs round a centre circle of radius 3. (3, 0, 0.5) is 0.5 from that
    // circle, so 0.5 - 1 = -0.5; the origin is 3 from it, so 3 - 1 = 2.
    NK_SURFACE* tor = Revolve(
        5, {4, 0, 1, 4, 1, w, 3, 1, 1, 2, 1, w, 2, 0, 1, 2, -1, w, 3, -1, 1, 4, -1, w, 4, 0, 1}, 2,
        {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, false);
    // The sign of a cone's distance follows its stored sense, so the expected values are scaled by
    // it. Their size is the radial excess over sqrt(1 + 0.5^2): at z = 0 the radius is 1 and the
    // excess 3 - 1 = 2, at z = 4 it is 0 - 3 = -3.
    const int cone_sense = nk_srf_ana_get(cne, nullptr)->cne.sense;
    const struct {
        NK_SURFACE* s;
        double P[3], d;
    } cases[] = {
        {pln, {0.3, 7, 4}, 3},  // normal (0, 0, 1): planes have no sense
        {cyl, {3, 0, 1}, -1},
        {cyl, {0, 0, 1}, 2},
        {cne, {3, 0, 0}, cone_sense * 2 / std::sqrt(1.25)},
        {cne, {0, 0, 4}, -cone_sense * 3 / std::sqrt(1.25)},
        {sph, {0, 0, 3}, 2},
        {tor, {3, 0, 0.5}, -0.5},
        {tor, {0, 0, 0}, 2},
    };
    for (const auto& c : cases) {
        // A start value other than 0 shows that a successful call clears err itself.
        int err = 9;
        EXPECT_NEAR(nk_d_pt_srf(c.P, c.s, &err), c.d, 1e-12) << c.s->stype;
        EXPECT_EQ(err, 0);
    }
    // A parabolic profile gives none of the analytic types above, so the distance is 0 and only
    // err = 1 tells this from a point on the surface.
    NK_SURFACE* rev = Revolve(6, {1, 0, 1, 2, 1, 1, 1, 2, 1}, 2, {0, 0, 1, 1}, false);
    int err = 0;
    const double P[3] = {5, 5, 5};
    EXPECT_EQ(nk_d_pt_srf(P, rev, &err), 0);
    EXPECT_EQ(err, 1);
    const double O[3] = {0, 0, 0}, Z[3] = {0, 0, 1};
    // From the centre the whole circle is equally far, so the result is the radius. Q below is 5
    // from the centre, and 5 - 2 = 3.
    EXPECT_EQ(nk_d_pt_circle(O, O, Z, 2.5, 3), 2.5);
    const double Q[3] = {3, 4, 0};
    EXPECT_NEAR(nk_d_pt_circle(Q, O, Z, 2, 2), 3, 1e-15);
    for (NK_SURFACE* s : {pln, cyl, cne, sph, tor, rev})
        nk_free_srf(&s);
}

TEST_F(Srfd, DividedDifferencesAtFirstControlPoint)
{
    double uv[2], P[3], Su[3], Sv[3], N[3];
    NK_SRFD rec;
    const double A[] = {1, 1, 1}, B[] = {3, 1, 1}, C[] = {1, 4, 1}, D[] = {3, 4, 1};
    NK_SURFACE* s = Bilinear(0, A, B, C, D, 0, 2, 5, 6);
    // The record works on the caller's arrays: the results are read from uv, P, Su, Sv and N,
    // which must outlive it.
    nk_srfd_bind(s, uv, P, Su, Sv, N, nullptr, nullptr, &rec);
    ASSERT_EQ(nk_srfd_fd(&rec), 1);
    EXPECT_EQ(uv[0], 0);
    EXPECT_EQ(uv[1], 5);
    // Rows are P, Su, Sv and N. Differences are divided by the parameter lengths: Su = (3 - 1) / 2
    // = 1 and Sv = (4 - 1) / 1 = 3. N is scaled to unit length.
    const double want[4][3] = {{1, 1, 1}, {1, 0, 0}, {0, 3, 0}, {0, 0, 1}};
    const double* got[4] = {P, Su, Sv, N};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(got[i][c], want[i][c]) << i << " " << c;
    nk_free((void**)&s);
    // A zero-length first u span: only the point and its parameters.
    s = MakeSurface(3, 0, 2, 1, 0, {0, 0, 0, 1, 1}, {0, 1},
                    {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0, 3, 1, 0});
    // The sevens show that Su is left untouched when the zero span rules out a division.
    nk_v_set3(Su, 7, 7, 7);
    nk_srfd_bind(s, uv, P, Su, Sv, N, nullptr, nullptr, &rec);
    EXPECT_EQ(nk_srfd_fd(&rec), 0);
    EXPECT_EQ(P[0], 0);
    EXPECT_EQ(Su[0], 7);
    nk_free((void**)&s);
}

TEST_F(Srfd, PointNearTwoSurfaces)
{
    const double A[] = {-2, -2, 0}, B[] = {2, -2, 0}, C[] = {-2, 2, 0}, D[] = {2, 2, 0};
    const double E[] = {0, -2, -2}, F[] = {0, 2, -2}, G[] = {0, -2, 2}, H[] = {0, 2, 2};
    // Domains equal to the coordinate ranges make parameters readable as positions: u = x, v = y
    // on the floor and u = y, v = z on the wall. The planes meet in the y axis, so P goes to (0,
    // 0.7, 0).
    NK_SURFACE* floor = Bilinear(0, A, B, C, D, -2, 2, -2, 2);
    NK_SURFACE* wall = Bilinear(0, E, F, G, H, -2, 2, -2, 2);
    double uvA[2] = {1, 1}, uvB[2] = {-1, 1}, PA[3], SuA[3], SvA[3], NA[3], PB[3], SuB[3],
           SvB[3], NB[3];
    NK_SRFD ra, rb;
    nk_srfd_bind(floor, uvA, PA, SuA, SvA, NA, nullptr, nullptr, &ra);
    nk_srfd_bind(wall, uvB, PB, SuB, SvB, NB, nullptr, nullptr, &rb);
    const double P[3] = {0.3, 0.7, 0.4};
    double Q[3];
    EXPECT_GE(nk_ss_pt_near(P, &ra, &rb, Q, 0), 1);
    EXPECT_NEAR(Q[0], 0, 1e-12);
    EXPECT_NEAR(Q[1], 0.7, 1e-12);
    EXPECT_NEAR(Q[2], 0, 1e-12);
    EXPECT_NEAR(uvA[0], 0, 1e-12);
    EXPECT_NEAR(uvA[1], 0.7, 1e-12);
    // Parallel planes have no common line.
    const double A2[] = {-2, -2, 1}, B2[] = {2, -2, 1}, C2[] = {-2, 2, 1}, D2[] = {2, 2, 1};
    NK_SURFACE* roof = Bilinear(0, A2, B2, C2, D2, -2, 2, -2, 2);
    // Only rb is bound again; ra still refers to the floor and to the uvA left by the first call.
    nk_srfd_bind(roof, uvB, PB, SuB, SvB, NB, nullptr, nullptr, &rb);
    EXPECT_EQ(nk_ss_pt_near(P, &ra, &rb, Q, 1e-6), 0);
    for (NK_SURFACE* s : {floor, wall, roof})
        nk_free((void**)&s);
}

namespace {
// The data pointer carries the wanted root. The function rises steadily, so it changes sign just
// once, and it ignores the curve's geometry: only the spans and the domain steer the search.
double Shifted(double t, void* data)
{
    return t - *(double*)data;
}
}  // namespace

TEST_F(Srfd, RootAlongCurve)
{
    const double P[] = {0, 0}, Q[] = {1, 0}, R[] = {3, 0};
    NK_CURVE* crv = MakeCurve({MakeLine(2, P, Q, 0, 1), MakeLine(2, Q, R, 1, 3)}, 0);
    const struct {
        double start, root;
        int found;
    } cases[] = {
        {0.25, 0.25, 1},  // already a root: no search
        {0.9, 0.25, 1},   // bracketed inside t's span
        {0.5, 1.8, 1},    // in the next spline's span
        {2.5, 0.25, 1},   // in the previous one
        {0.5, 7.0, 0},    // nowhere in the domain
    };
    for (const auto& c : cases) {
        crv->bs = crv->bs0;
        // t goes in as the start and comes out as the root. It is checked only on success; 7.0
        // lies past the domain end 3, so that case has no sign change to find.
        double root = c.root, t = c.start;
        EXPECT_EQ(nk_crv_root_bracket(&t, Shifted, 1e-12, &root, crv, 1), c.found) << c.start;
        if (c.found) {
            EXPECT_NEAR(t, c.root, 1e-12) << c.start;
        }
        EXPECT_EQ(crv->bs, crv->bs0);  // the cursor is restored
    }
    nk_free((void**)&crv);
}

TEST_F(Srfd, FootOnPedgeCurve)
{
    NK_FACE* f = SquareFace();
    NK_TEDGE* te = f->bnd0->te0;  // (0, 0) -> (1, 0) on [0, 1]
    // P is off the curve in both y and z, so the foot must come from the distance in space: x =
    // 0.25 gives t = 0.25.
    const double P[3] = {0.25, -0.5, 1};
    double t = 0.9, uv[2];
    ASSERT_EQ(nk_te_pc_foot(P, te, &t, uv, 0), 1);
    EXPECT_NEAR(t, 0.25, 1e-10);
    EXPECT_NEAR(uv[0], 0.25, 1e-10);
    EXPECT_NEAR(uv[1], 0, 1e-15);
    // With neither an edge nor a pedge there is no curve to iterate on, and the result is 0.
    NK_TEDGE* loose = nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 0, -1, 1, nullptr, 0,
                                nullptr);
    EXPECT_EQ(nk_te_pc_foot(P, loose, &t, uv, 0), 0);
    nk_free((void**)&loose);
    nk_free((void**)&f);
}

// Newton with second derivatives: a point on the surface stays, a point
// off it lands on its radial foot.
TEST_F(Srfd, FootIterationOnSphere)
{
    NK_SURFACE* s = MakeSphereOctant(1);
    double u = 0.5, v = 0.5, Q[3], S[3];
    ASSERT_GE(nk_eval_srf_pt(0.3, 0.4, s, S), 0);
    EXPECT_EQ(nk_srf_foot_iter(s, S, &u, &v, Q), 0);
    // The foot is compared in space, not by its parameters.
    EXPECT_NEAR(nk_v_dist(Q, S, 3), 0, 1e-9);
    // |P| = sqrt(1 + 4 + 4) = 3, so the foot on the unit sphere is P / 3.
    const double P[3] = {1, 2, 2};
    // The first call left its own foot in u and v, so the start is set again.
    u = v = 0.5;
    EXPECT_EQ(nk_srf_foot_iter(s, P, &u, &v, Q), 0);
    EXPECT_NEAR(Q[0], 1.0 / 3, 1e-9);
    EXPECT_NEAR(Q[1], 2.0 / 3, 1e-9);
    EXPECT_NEAR(Q[2], 2.0 / 3, 1e-9);
    nk_free((void**)&s);
}

}  // namespace nk_srfd_test
