// Planar offsets of splines and curves: exact lines and arcs, corner arcs
// and their records, refined cubics against the true offset, collapses,
// failures and sharp corners.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "kernel/nk_eval_fixture.h"

namespace nk_crv_off_test {

namespace {

const double kZ[3] = {0, 0, 1};

// Lists the kinds of the offset records in order along the curve: 1 for a stretch of the source
// and 2 for a corner arc, negative where the offset runs against it. The records form a ring, so
// the walk ends on returning to the first, and a null ring gives an empty list.
std::vector<int> Kinds(const NK_OFF_PAR* par)
{
    std::vector<int> k;
    if (const NK_OFF_SEG* s = par->seg)
        do {
            k.push_back(s->kind);
            s = s->next;
        } while (s != par->seg);
    return k;
}

// Calls fn(P) at 50 points of every spline of the curve.
template <class F>
void Sample(NK_CURVE* crv, F fn)
{
    // The splines of a curve are linked in a ring too, so the loop stops on coming back to bs0.
    // The curve must have at least one spline.
    NK_SPLINE* bs = crv->bs0;
    do {
        const double a = *bs->node0->t, b = *bs->noden->t;
        for (int i = 0; i <= 50; ++i) {
            // Three zeroed entries, so that a plane curve leaves z at 0 and fn can always read
            // three coordinates.
            double P[3] = {0, 0, 0};
            // A failed assertion returns from this function only, not from the test that called
            // it, and needs the function to return void.
            ASSERT_GE(nk_eval_bs_pt(a + (b - a) * i / 50.0, bs, P), 0);
            fn(P);
        }
        bs = bs->next;
    } while (bs != crv->bs0);
}

double Length(NK_CURVE* crv)
{
    int bad = 0;
    return nk_crv_length(crv, 1e-12, &bad);
}

// An L of two legs of 10 that turns left at (10, 0). The knots match the lengths, so parameter 10
// is the corner.
NK_CURVE* Corner()
{
    return nk_bs_to_crv(MakeSpline(3, 1, 0, 0, {0, 10, 20}, {0, 0, 0, 10, 0, 0, 10, 10, 0}));
}

}  // namespace

TEST(nk_crv_off, CornerOfAPolylineGetsAnArcOfTheDistance)
{
    NkStart();
    NK_CURVE* crv = Corner();
    // Side 1 moves by -(z x T). On the first leg that is towards negative y, the outside of the
    // left turn, where the offset legs part and an arc has to fill the gap.
    NK_OFF_PAR* par = nk_bld_off(kZ, 1, 1.0, 1e-4, nullptr);
    int err = -1;
    NK_CURVE* off = nk_crv_off(crv, par, &err);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(off->form, -1);
    ASSERT_EQ(off->nbs, 3);
    // Both legs keep their length of 10, and the corner adds a quarter circle of radius 1, which
    // is pi / 2.
    EXPECT_NEAR(Length(off), 20 + M_PI / 2, 1e-9);
    EXPECT_EQ(Kinds(par), (std::vector<int>{1, 2, 1}));
    NK_SPLINE* arc = off->bs0->next;
    double S[3], E[3];
    nk_eval_bs_pt(*arc->node0->t, arc, S);
    nk_eval_bs_pt(*arc->noden->t, arc, E);
    EXPECT_NEAR(S[0], 10, 1e-12);
    EXPECT_NEAR(S[1], -1, 1e-12);
    EXPECT_NEAR(E[0], 11, 1e-12);
    EXPECT_NEAR(E[1], 0, 1e-12);
    const double C[3] = {10, 0, 0};
    for (int i = 0; i <= 20; ++i) {
        double P[3];
        nk_eval_bs_pt(*arc->node0->t + (*arc->noden->t - *arc->node0->t) * i / 20.0, arc, P);
        EXPECT_NEAR(nk_v_dist(P, C, 3), 1.0, 1e-12);
    }
    // Stretch records keep the source's parameters.
    const NK_OFF_SEG* s = par->seg;
    EXPECT_EQ(s->src0, crv->bs0);
    EXPECT_EQ(s->t_src0, 0.0);
    EXPECT_EQ(s->t_src1, 10.0);
    EXPECT_EQ(s->off0, off->bs0);
    EXPECT_EQ(s->next->off0, arc);
    // The second leg's record goes on at 10, where the first one's ended: the corner arc uses up
    // no source parameter.
    EXPECT_EQ(s->next->next->t_src0, 10.0);
    EXPECT_EQ(s->next->next->t_src1, 20.0);

    // Sharp corners: the arc's corner point joins the two lines.
    EXPECT_EQ(nk_off_sharp_corners(off, par), 1);
    EXPECT_EQ(off->nbs, 2);
    // Each line grows by the distance to reach the corner point (11, -1), so the total is 11 + 11
    // = 22.
    EXPECT_NEAR(Length(off), 22, 1e-9);
    double X[3];
    nk_eval_bs_pt(*off->bs0->noden->t, off->bs0, X);
    EXPECT_NEAR(X[0], 11, 1e-12);
    EXPECT_NEAR(X[1], -1, 1e-12);
    nk_free((void**)&off);

    // The other side: the arc runs back against the lines (concave).
    par->side = 0;
    off = nk_crv_off(crv, par, &err);
    ASSERT_NE(off, nullptr);
    // Three records, not six: a new run replaces the ring left in par by the run before. The
    // offset legs now lie on y = 1 and x = 9 and cross at (9, 1), so the arc leads back from (10,
    // 1) to (9, 0).
    EXPECT_EQ(Kinds(par), (std::vector<int>{1, -2, 1}));
    arc = off->bs0->next;
    nk_eval_bs_pt(*arc->node0->t, arc, S);
    nk_eval_bs_pt(*arc->noden->t, arc, E);
    EXPECT_NEAR(S[0], 10, 1e-12);
    EXPECT_NEAR(S[1], 1, 1e-12);
    EXPECT_NEAR(E[0], 9, 1e-12);
    EXPECT_NEAR(E[1], 0, 1e-12);
    // Only convex arcs are turned into sharp corners; this one is left alone and the count is 0.
    EXPECT_EQ(nk_off_sharp_corners(off, par), 0);
    nk_free((void**)&off);
    nk_free_off(&par);

    // Two splines meeting at the corner give the same offset.
    NK_CURVE* two = nk_crv_line(std::vector<double>{0, 0, 0}.data(),
                                std::vector<double>{10, 0, 0}.data(), 3);
    NK_CURVE* leg = nk_crv_line(std::vector<double>{10, 0, 0}.data(),
                                std::vector<double>{10, 10, 0}.data(), 3);
    nk_crv_append(two, leg);
    // The append took the spline out of leg, so only the empty curve is freed here.
    nk_free((void**)&leg);
    par = nk_bld_off(kZ, 1, 1.0, 1e-4, nullptr);
    off = nk_crv_off(two, par, &err);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(Kinds(par), (std::vector<int>{1, 2, 1}));
    EXPECT_NEAR(Length(off), 20 + M_PI / 2, 1e-9);
    // The corner record names the spline that ends at the corner, with its end parameter, not the
    // one that starts there.
    EXPECT_EQ(par->seg->next->src0, two->bs0);
    EXPECT_EQ(par->seg->next->t_src0, 10.0);
    nk_free((void**)&off);
    nk_free_off(&par);
    nk_free((void**)&two);
    nk_free((void**)&crv);
}

TEST(nk_crv_off, ClosedSquareGetsFourCornersThatTurnSharp)
{
    NkStart();
    NK_CURVE* sq = nk_bs_to_crv(MakeSpline(3, 1, 0, 1, {0, 2, 4, 6, 8},
                                           {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 0, 0, 0}));
    // Both the curve and its spline are marked closed, so that the corner at (0, 0), where the end
    // meets the start, gets an arc too. It is the last record in the ring.
    sq->form = 1;
    sq->bs0->form = 1;
    // Counter-clockwise about z: side 1 (-(z x T)) is outside.
    NK_OFF_PAR* par = nk_bld_off(kZ, 1, 0.5, 1e-4, nullptr);
    int err = -1;
    NK_CURVE* off = nk_crv_off(sq, par, &err);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(Kinds(par), (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2}));
    // Four sides of 2 and four quarter circles of radius 0.5, together one full circle of length
    // pi.
    EXPECT_NEAR(Length(off), 8 + M_PI, 1e-9);
    EXPECT_EQ(nk_off_sharp_corners(off, par), 4);
    EXPECT_NEAR(Length(off), 12, 1e-9);
    // The larger of the two distances from the centre (1, 1) is the same all along a square's
    // outline: half the side, 1, plus the offset 0.5.
    Sample(off, [](const double* P) {
        EXPECT_NEAR(std::fmax(std::fabs(P[0] - 1), std::fabs(P[1] - 1)), 1.5, 1e-12);
    });
    nk_free((void**)&off);
    nk_free_off(&par);
    nk_free((void**)&sq);
}

TEST(nk_crv_off, CircleOffsetsExactlyOrCollapses)
{
    NkStart();
    double C[3] = {1, 2, 0}, N[3] = {0, 0, 1};
    int code = 0;
    NK_SPLINE* cir = nk_bs_cir_cen(C, 5, N, 3, &code);
    ASSERT_NE(cir, nullptr);
    // The curve owns cir from here on. The test goes on reading cir directly, which holds only
    // until crv is freed at the end.
    NK_CURVE* crv = nk_bs_to_crv(cir);
    // The circle runs clockwise about N: side 0 points outwards.
    for (int side : {0, 1}) {
        // Outwards by 1 gives radius 5 + 1 = 6, and inwards by 2 gives 5 - 2 = 3.
        NK_OFF_PAR* par = nk_bld_off(N, side, side ? 2.0 : 1.0, 1e-6, nullptr);
        int err = -1;
        NK_CURVE* off = nk_crv_off(crv, par, &err);
        ASSERT_NE(off, nullptr);
        EXPECT_EQ(err, 0);
        ASSERT_EQ(off->nbs, 1);
        EXPECT_EQ(off->bs0->n, cir->n);  // one conic span per arc, no halving
        EXPECT_EQ(off->bs0->ctype, NK_CIRCLE);
        const double R = side ? 3.0 : 6.0;
        Sample(off, [&](const double* P) { EXPECT_NEAR(nk_v_dist(P, C, 3), R, 1e-12); });
        EXPECT_EQ(Kinds(par), std::vector<int>{1});
        nk_free((void**)&off);
        nk_free_off(&par);
    }
    // Towards the centre by the radius: nothing is left.
    NK_OFF_PAR* par = nk_bld_off(N, 1, 5.0, 1e-6, nullptr);
    // The two levels report a collapse differently: the spline offset succeeds with a curve that
    // holds no splines, while the curve offset below returns null with err 2.
    NK_CURVE* empty = nk_bs_off(cir, par, &code);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(empty->bs0, nullptr);
    nk_free((void**)&empty);
    int err = 0;
    EXPECT_EQ(nk_crv_off(crv, par, &err), nullptr);
    EXPECT_EQ(err, 2);
    EXPECT_EQ(par->seg, nullptr);
    // Further in, the offset runs against the circle.
    par->distance = 7.0;
    // Going 7 inwards from radius 5 passes the centre and comes out 2 beyond it. Each point then
    // lies opposite its source point, so the direction of travel is reversed and the kind is -1.
    NK_CURVE* back = nk_crv_off(crv, par, &err);
    ASSERT_NE(back, nullptr);
    for (int k : Kinds(par))
        EXPECT_EQ(k, -1);
    Sample(back, [&](const double* P) { EXPECT_NEAR(nk_v_dist(P, C, 3), 2.0, 1e-12); });
    nk_free((void**)&back);
    nk_free_off(&par);
    nk_free((void**)&crv);
}

TEST(nk_crv_off, CubicsAreRefinedToTheTolerance)
{
    NkStart();
    // An S-shaped cubic (split at its inflection) and a 2-D arc-like one.
    struct Case {
        int dim;
        std::vector<double> pts;
        double d, tol;
    } cases[] = {
        {3, {0, 0, 0, 3, 4, 0, 6, -4, 0, 9, 0, 0}, 0.7, 1e-4},
        {3, {0, 0, 0, 3, 4, 0, 6, -4, 0, 9, 0, 0}, 0.2, 1e-7},
        {2, {0, 0, 0, 5, 5, 5, 5, 0}, 1.5, 1e-5},
    };
    for (const Case& k : cases) {
        NK_SPLINE* bs = MakeSpline(k.dim, 3, 0, 0, {0, 0, 0, 1, 1, 1}, k.pts);
        NK_CURVE* src = nk_bs_to_crv(bs);
        // A plane curve needs no normal, so null is passed for it.
        NK_OFF_PAR* par = nk_bld_off(k.dim == 3 ? kZ : nullptr, 0, k.d, k.tol, nullptr);
        int err = -1;
        NK_CURVE* off = nk_crv_off(src, par, &err);
        ASSERT_NE(off, nullptr);
        EXPECT_EQ(err, 0);
        // The source has a single span, so more than one here means that the offset was subdivided
        // to meet the tolerance.
        EXPECT_GT(off->bs0->n, 1);
        // Every offset point lies at the distance from the source.
        Sample(off, [&](const double* P) {
            double t = 0, Q[3] = {0, 0, 0};
            int e = 0;
            // The nearest-point search is given three coordinates even for a plane curve, so z is
            // filled with 0.
            double P3[3] = {P[0], P[1], k.dim == 3 ? P[2] : 0};
            ASSERT_EQ(nk_crv_near_pt(src, P3, &t, &e), 1);
            nk_eval_crv_pt(t, src, Q);
            // Nearest distance equals offset distance only while no other part of the source comes
            // closer than d, so new cases need a distance that is small enough for their shape.
            EXPECT_NEAR(nk_v_dist(P, Q, k.dim), k.d, k.tol);
        });
        nk_free((void**)&off);
        nk_free_off(&par);
        nk_free((void**)&src);
    }
}

TEST(nk_crv_off, FailuresFreeTheRingAndKeepTheInput)
{
    NkStart();
    // A zero leg cannot be offset.
    NK_CURVE* crv = nk_bs_to_crv(
        MakeSpline(3, 2, 0, 0, {0, 0, 1, 1}, {0, 0, 0, 0, 0, 0, 4, 4, 0}));
    // The first two control points coincide, so that leg of the control polygon has no direction
    // to offset along.
    NK_OFF_PAR* par = nk_bld_off(kZ, 0, 1.0, 1e-4, nullptr);
    // Puts a record into the ring beforehand, so that the null check after the failed call shows
    // it was released and not merely never set.
    par->seg = nk_bld_offseg(nullptr, 1, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0);
    int err = 0;
    EXPECT_EQ(nk_crv_off(crv, par, &err), nullptr);
    EXPECT_EQ(err, 2);
    EXPECT_EQ(par->seg, nullptr);
    // The first and last control points are read back to show that a failed offset leaves the
    // source as it was.
    EXPECT_EQ(crv->bs0->node0->Pw[0], 0.0);
    EXPECT_EQ(crv->bs0->node0->next->next->Pw[0], 4.0);
    // A span of degree 4 reaches the refinement and is refused there.
    NK_CURVE* quartic = nk_bs_to_crv(MakeSpline(
        3, 4, 0, 0, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 2, 0, 2, 2, 0, 3, 1, 0, 4, 3, 0}));
    EXPECT_EQ(nk_crv_off(quartic, par, &err), nullptr);
    EXPECT_EQ(err, 2);
    // Bad parameters.
    par->distance = -1;
    EXPECT_EQ(nk_crv_off(quartic, par, &err), nullptr);
    EXPECT_EQ(nk_crv_off(nullptr, par, &err), nullptr);
    EXPECT_EQ(nk_crv_off(quartic, nullptr, &err), nullptr);
    nk_free_off(&par);
    nk_free((void**)&quartic);
    nk_free((void**)&crv);
}

}  // namespace nk_crv_off_test
