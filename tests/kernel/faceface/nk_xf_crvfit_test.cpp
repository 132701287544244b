// The curves of an analytic piece: a space spline by the cubic fitter and
// parameter curves that start as a line or a conic and are halved until
// their surface images follow the space curve. Curves on a cylinder of
// radius 1 about the z axis (z in [-2, 2]) and on plane faces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "tests/kernel/nk_o_fixture.h"

namespace nk_xf_crvfit_test {

namespace {

NK_FACE* CylFace();
NK_FACE* PlaneFace(double s, double h);
int SectionEval(double t, void* data, double* P, double* T);

// The cylinder's section by z = s x + h at angle t.
struct Section {
    double s, h;
};

struct XfCrvfit : ::testing::Test {
    void SetUp() override { NkStart(); }
    void TearDown() override
    {
        FreeCurves();
        nk_free((void**)&C);
        nk_free((void**)&P);
    }
    void FreeCurves()
    {
        nk_free((void**)&crv);
        nk_free((void**)&pa);
        nk_free((void**)&pb);
    }
    // The cylinder face and the plane face z = s x + h.
    void Faces(double s, double h)
    {
        C = CylFace();
        P = PlaneFace(s, h);
        sec = {s, h};
        ua = {SectionEval, &sec, C->srf};
        ub = {SectionEval, &sec, P->srf};
    }
    int Fit(double t0, double t1, double tol, int* err)
    {
        return nk_xf_crvfit(t0, t1, SectionEval, &sec, nk_xf_uv_eval, &ua, nk_xf_uv_eval, &ub,
                            &crv, &pa, &pb, C, P, tol, err);
    }
    NK_SPLINE *crv = nullptr, *pa = nullptr, *pb = nullptr;
    NK_FACE *C = nullptr, *P = nullptr;
    Section sec{0, 0};
    NK_XF_UVSRC ua{}, ub{};
};

NK_FACE* CylFace()
{
    const double A[3] = {0, 0, -2}, B[3] = {0, 0, 2};
    int code = 0;
    return nk_srf_to_face(nk_srf_cyl(A, B, 1, &code));
}

// The plane through the corners (+-3, +-3) at heights z = s x + h.
NK_FACE* PlaneFace(double s, double h)
{
    const double c0[3] = {-3, -3, -3 * s + h}, c1[3] = {3, -3, 3 * s + h},
                 c2[3] = {3, 3, 3 * s + h}, c3[3] = {-3, 3, -3 * s + h};
    return nk_srf_to_face(nk_srf_4pt(c0, c1, c2, c3));
}

int SectionEval(double t, void* data, double* P, double* T)
{
    const Section* c = (const Section*)data;
    P[0] = std::cos(t);
    P[1] = std::sin(t);
    P[2] = c->s * P[0] + c->h;
    T[0] = -std::sin(t);
    T[1] = std::cos(t);
    T[2] = c->s * T[0];
    return 0;
}

// Largest distance from the plane z = s x + h of the image of pc on srf,
// and the largest distance of that image from the cylinder.
void ImageDeviation(NK_SPLINE* pc, NK_SURFACE* srf, const Section& c, double* plane, double* cyl)
{
    *plane = *cyl = 0;
    const double a = *pc->node0->t, b = *pc->noden->t;
    for (int i = 0; i <= 400; ++i) {
        double uv[2], S[3];
        ASSERT_GE(nk_eval_bs_pt(a + (b - a) * i / 400.0, pc, uv), 0);
        ASSERT_GE(nk_eval_srf_pt(uv[0], uv[1], srf, S), 0);
        *plane = std::fmax(*plane, std::fabs(S[2] - c.s * S[0] - c.h) / std::hypot(1.0, c.s));
        *cyl = std::fmax(*cyl, std::fabs(std::hypot(S[0], S[1]) - 1));
    }
}

int Spans(const NK_SPLINE* bs)
{
    int n = 0;
    for (const NK_NODE* p = bs->node0; p && p != bs->noden; p = p->next)
        n += p->next && *p->next->t > *p->t;
    return n;
}

TEST_F(XfCrvfit, CircleArcHasALineOnTheCylinderAndOneConicOnThePlane)
{
    Faces(0, 0.5);
    int err = 0;
    ASSERT_EQ(Fit(0.3, 1.4, 1e-6, &err), 1);
    EXPECT_EQ(err, 0);
    // A latitude of the cylinder is a parameter line; a circle in the plane's
    // parameters is exact as one conic, so the first check passes.
    EXPECT_EQ(pa->m, 1);
    EXPECT_EQ(Spans(pa), 1);
    EXPECT_EQ(pb->m, 2);
    EXPECT_EQ(Spans(pb), 1);
    EXPECT_EQ(*pa->node0->t, *crv->node0->t);
    EXPECT_EQ(*pb->noden->t, *crv->noden->t);
    double dp, dc;
    ImageDeviation(pb, P->srf, sec, &dp, &dc);
    EXPECT_LT(dc, 1e-9);
    ImageDeviation(pa, C->srf, sec, &dp, &dc);
    EXPECT_LT(dp, 1e-9);
}

TEST_F(XfCrvfit, ObliqueSectionIsHalvedUntilItsImagesLieOnTheOtherSurface)
{
    Faces(0.5, 0);
    for (double tol : {1e-5, 1e-7}) {
        int err = 0;
        ASSERT_EQ(Fit(0.2, 1.5, tol, &err), 1);
        EXPECT_EQ(err, 0);
        EXPECT_GT(Spans(pa), 1) << tol;
        double dp, dc;
        ImageDeviation(pa, C->srf, sec, &dp, &dc);
        EXPECT_LT(dp, tol);
        ImageDeviation(pb, P->srf, sec, &dp, &dc);
        EXPECT_LT(dc, tol);
        // Space curve on both surfaces.
        double S[3];
        for (int i = 0; i <= 50; ++i) {
            nk_eval_bs_pt(*crv->node0->t + (*crv->noden->t - *crv->node0->t) * i / 50.0, crv, S);
            EXPECT_NEAR(std::hypot(S[0], S[1]), 1, tol);
        }
        FreeCurves();
    }
}

TEST_F(XfCrvfit, BackwardsPieceRunsFromItsFirstParameter)
{
    Faces(0.5, 0);
    int err = 0;
    ASSERT_EQ(Fit(1.5, 0.2, 1e-6, &err), 1);
    double X[3], Y[3], uv[2], S[3];
    SectionEval(1.5, &sec, X, Y);
    nk_eval_bs_pt(*crv->node0->t, crv, S);
    EXPECT_LT(nk_v_dist(S, X, 3), 1e-9);
    for (NK_SPLINE* pc : {pa, pb}) {
        nk_eval_bs_pt(*pc->node0->t, pc, uv);
        nk_eval_srf_pt(uv[0], uv[1], pc == pa ? C->srf : P->srf, S);
        EXPECT_LT(nk_v_dist(S, X, 3), 1e-9);
    }
    SectionEval(0.2, &sec, X, Y);
    nk_eval_bs_pt(*pa->noden->t, pa, uv);
    nk_eval_srf_pt(uv[0], uv[1], C->srf, S);
    EXPECT_LT(nk_v_dist(S, X, 3), 1e-9);
}

TEST_F(XfCrvfit, ParameterCurveOfAGivenSpaceCurve)
{
    // The space curve: the oblique section fitted within 5e-8, then its
    // parameter curves on the cylinder and the plane within 1e-7.
    Faces(0.5, 0);
    int err = 0;
    ASSERT_EQ(Fit(0.2, 1.5, 5e-8, &err), 1);
    for (NK_FACE* f : {C, P}) {
        NK_SPLINE* pc = nk_xf_pcrv_fit(crv, f->srf, 1e-7, &err);
        ASSERT_TRUE(pc);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(*pc->node0->t, *crv->node0->t);
        EXPECT_EQ(*pc->noden->t, *crv->noden->t);
        double dp, dc;
        ImageDeviation(pc, f->srf, sec, &dp, &dc);
        EXPECT_LT(dp, 2e-7);
        EXPECT_LT(dc, 2e-7);
        nk_free((void**)&pc);
    }
    // A curve off the surface has no parameter curve.
    NK_FACE* far = PlaneFace(0, 3);
    NK_SPLINE* off = nk_xf_pcrv_fit(crv, far->srf, 1e-7, &err);
    EXPECT_FALSE(off);
    EXPECT_NE(err, 0);
    nk_free((void**)&far);
}

// A space curve lying 3e-7 off the cylinder (below the model tolerance,
// above the fit's 1e-7), as a curve met on a surface's analytic description
// may: the parameter curve follows the curve's feet, its image within the
// tolerance of the section the curve was scaled from. Measured against the
// curve itself the fit halved a span until no conic could be made and gave
// nothing.
TEST_F(XfCrvfit, ParameterCurveOfACurveJustOffTheSurfaceFollowsItsFeet)
{
    Faces(0.5, 0);
    int err = 0;
    ASSERT_EQ(Fit(0.2, 1.5, 5e-8, &err), 1);
    for (NK_NODE* p = crv->node0; p; p = p == crv->noden ? nullptr : p->next)
        for (int k = 0; k < 2; ++k)
            p->Pw[k] *= 1 + 3e-7;
    nk_set_bs_box(crv);
    NK_SPLINE* pc = nk_xf_pcrv_fit(crv, C->srf, 1e-7, &err);
    ASSERT_TRUE(pc);
    EXPECT_EQ(err, 0);
    double dp, dc;
    ImageDeviation(pc, C->srf, sec, &dp, &dc);
    EXPECT_LT(dp, 2e-7);
    nk_free((void**)&pc);
}

// A circle of a unit sphere that is no parameter line of it (square to an
// axis other than the poles'), arcs on either side of the seam meridian:
// the parameter curve's image follows the circle within the tolerance, from
// coarse tolerances to fine ones, the finer with more spans.
TEST_F(XfCrvfit, ParameterCurveOfACircleOnASphere)
{
    const double O[3] = {0, 0, 0}, h = 0.3, r = std::sqrt(1 - h * h);
    int code = 0;
    NK_SURFACE* sph = nk_srf_sphere(O, 1.0, &code);
    ASSERT_TRUE(sph);
    for (const double side : {1.0, -1.0}) {
        const double C[3] = {0, 0, h}, N[3] = {0, 0, 1}, X[3] = {1, 0, 0};
        const double a0 = side > 0 ? 20.0 : -160.0, deg = M_PI / 180;
        NK_SPLINE* arc = nk_bs_arc_cen3(C, N, r, X, a0 * deg, (a0 + 140) * deg);
        ASSERT_TRUE(arc);
        int spans = 0;
        for (const double tol : {1e-4, 1e-7}) {
            int err = 0;
            NK_SPLINE* pc = nk_xf_pcrv_fit(arc, sph, tol, &err);
            ASSERT_TRUE(pc) << side << " " << tol;
            EXPECT_EQ(err, 0);
            EXPECT_GT(Spans(pc), spans);
            spans = Spans(pc);
            const double a = *pc->node0->t, b = *pc->noden->t;
            double dev = 0;
            for (int i = 0; i <= 2000; ++i) {
                double uv[2], S[3];
                ASSERT_GE(nk_eval_bs_pt(a + (b - a) * i / 2000.0, pc, uv), 0);
                ASSERT_GE(nk_eval_srf_pt(uv[0], uv[1], sph, S), 0);
                dev = std::fmax(dev, std::hypot(S[2] - h, std::hypot(S[0], S[1]) - r));
            }
            EXPECT_LT(dev, 2 * tol) << side << " " << tol;
            EXPECT_GT(dev, 1e-3 * tol) << side << " " << tol;
            nk_free((void**)&pc);
        }
        nk_free((void**)&arc);
    }
    nk_free((void**)&sph);
}

std::vector<int> g_reports;  // error numbers of routine 6754

int Record(int routine, int errnum, int eclass, int severity, int* err)
{
    if (routine == 6754)
        g_reports.push_back(errnum);
    return nk_err_default(routine, errnum, eclass, severity, err);
}

TEST_F(XfCrvfit, PiecesEndOnTheSeamAndDoNotCrossIt)
{
    // The cylinder's seam is the ruling at angle pi / 2 (u = 0 and u = umax).
    Faces(0.5, 0);
    double ur[2], vr[2], S[3];
    nk_srf_domain(C->srf, ur, vr);
    ASSERT_EQ(nk_eval_srf_pt(ur[0], 0, C->srf, S), 1);
    ASSERT_NEAR(std::atan2(S[1], S[0]), M_PI / 2, 1e-12);
    const double seam = M_PI / 2;
    // Across the seam one parameter curve on the domain cannot follow the
    // piece: refused before any halving with one report, nothing made.
    int err = 0;
    const NK_ERR_FN old = nk_err_hook;
    nk_err_hook = Record;
    g_reports.clear();
    EXPECT_EQ(Fit(0.2, 2.9, 1e-7, &err), 0);
    nk_err_hook = old;
    EXPECT_EQ(err, 6754);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], 4);
    EXPECT_FALSE(crv || pa || pb);
    // Split there, each part runs to or from the side of the seam it meets:
    // (t0, t1, u at the start, u at the end; -1 for not on the seam).
    const struct {
        double t0, t1, u0, u1;
    } cases[] = {
        {0.2, seam, -1, ur[1]},
        {seam, 2.9, ur[0], -1},
        {seam, 0.2, ur[1], -1},
        {2.9, seam, -1, ur[0]},
    };
    for (const auto& k : cases) {
        err = 0;
        ASSERT_EQ(Fit(k.t0, k.t1, 1e-7, &err), 1) << k.t0 << " " << k.t1;
        EXPECT_EQ(err, 0);
        double uv0[2], uv1[2];
        nk_eval_bs_pt(*pa->node0->t, pa, uv0);
        nk_eval_bs_pt(*pa->noden->t, pa, uv1);
        if (k.u0 >= 0) {
            EXPECT_NEAR(uv0[0], k.u0, 1e-9) << k.t0 << " " << k.t1;
        }
        if (k.u1 >= 0) {
            EXPECT_NEAR(uv1[0], k.u1, 1e-9) << k.t0 << " " << k.t1;
        }
        for (const double* uv : {uv0, uv1})
            EXPECT_TRUE(uv[0] >= ur[0] - 1e-9 && uv[0] <= ur[1] + 1e-9);
        double dp, dc;
        ImageDeviation(pa, C->srf, sec, &dp, &dc);
        EXPECT_LT(dp, 1e-7);
        FreeCurves();
    }
}

// A circle of the unit sphere round its pole axis, tilted (no parameter
// line), through the middle of its seam. Cut at the sphere's knot lines from the seam round to it again, its
// parameter curve runs from one side of the seam to the other; from
// anywhere else it would run on across the seam, which is refused before
// any halving with one report.
TEST(XfPcrvFit, CircleOnASphereEndsOnTheSeamAndDoesNotCrossIt)
{
    NkStart();
    const double O[3] = {0, 0, 0};
    int code = 0, err = 0;
    NK_SURFACE* sph = nk_srf_sphere(O, 1.0, &code);
    ASSERT_TRUE(sph);
    double ur[2], vr[2], onseam[3], pole[3];
    nk_srf_domain(sph, ur, vr);
    ASSERT_TRUE(sph->formu && !sph->formv);
    ASSERT_GE(nk_eval_srf_pt(ur[0], 0.5 * (vr[0] + vr[1]), sph, onseam), 0);
    ASSERT_GE(nk_eval_srf_pt(ur[0], vr[0], sph, pole), 0);
    // The plane X.N = h through the seam point, N leaning off the pole
    // axis towards it: the circle goes round the axis, meeting the seam
    // there only.
    double N[3] = {pole[0] + 0.35 * onseam[0], pole[1] + 0.35 * onseam[1],
                   pole[2] + 0.35 * onseam[2]};
    nk_v_unit(N, 3);
    const double h = nk_v_dot(onseam, N, 3), r = std::sqrt(1 - h * h);
    const double C[3] = {h * N[0], h * N[1], h * N[2]};
    double X[3], off[3];
    nk_v_sub(onseam, C, X, 3);
    nk_v_cross(N, X, off);
    nk_v_add(C, off, off, 3);
    for (const double* S : {onseam, off}) {
        NK_CP_LIST* list = nk_ffx_circ_knots(sph, nullptr, C, N, r, &err);
        ASSERT_TRUE(list);
        NK_CURVE* E = nk_circ_arcs(C, N, r, S, 2 * M_PI, list);
        nk_free((void**)&list);
        ASSERT_TRUE(E && E->bs0);
        const NK_ERR_FN old = nk_err_hook;
        nk_err_hook = Record;
        g_reports.clear();
        err = 0;
        NK_SPLINE* pc = nk_xf_pcrv_fit(E->bs0, sph, 1e-7, &err);
        nk_err_hook = old;
        if (S == off) {
            EXPECT_FALSE(pc);
            EXPECT_EQ(err, 6754);
            EXPECT_EQ(g_reports, std::vector<int>{4});
        } else {
            ASSERT_TRUE(pc);
            EXPECT_EQ(err, 0);
            EXPECT_TRUE(g_reports.empty());
            double uv0[2], uv1[2];
            nk_eval_bs_pt(*pc->node0->t, pc, uv0);
            nk_eval_bs_pt(*pc->noden->t, pc, uv1);
            EXPECT_NEAR(std::fabs(uv1[0] - uv0[0]), ur[1] - ur[0], 1e-9);
            double dev = 0;
            const double a = *pc->node0->t, b = *pc->noden->t;
            for (int i = 0; i <= 4000; ++i) {
                double uv[2], P[3];
                ASSERT_GE(nk_eval_bs_pt(a + (b - a) * i / 4000.0, pc, uv), 0);
                ASSERT_TRUE(uv[0] >= ur[0] - 1e-9 && uv[0] <= ur[1] + 1e-9);
                ASSERT_GE(nk_eval_srf_pt(uv[0], uv[1], sph, P), 0);
                dev = std::fmax(dev, std::fabs(nk_v_dot(P, N, 3) - h));
            }
            EXPECT_LT(dev, 2e-7);
        }
        nk_free((void**)&pc);
        nk_free((void**)&E);
    }
    nk_free((void**)&sph);
}

int FailingUv(double, void*, double*, double*, int* err) { return *err = 7; }

TEST_F(XfCrvfit, BadInputAndFailingEvaluatorsMakeNothing)
{
    Faces(0.5, 0);
    int err = 0;
    EXPECT_EQ(nk_xf_crvfit(0.2, 1.5, SectionEval, &sec, nk_xf_uv_eval, &ua, FailingUv, nullptr,
                           &crv, &pa, &pb, C, P, 1e-6, &err),
              0);
    EXPECT_EQ(err, 7);
    EXPECT_FALSE(crv || pa || pb);
    err = 0;
    EXPECT_EQ(nk_xf_crvfit(0.2, 0.2, SectionEval, &sec, nk_xf_uv_eval, &ua, nk_xf_uv_eval, &ua,
                           &crv, &pa, &pb, C, P, 1e-6, &err),
              0);
    EXPECT_EQ(nk_xf_crvfit(0.2, NAN, SectionEval, &sec, nk_xf_uv_eval, &ua, nk_xf_uv_eval, &ua,
                           &crv, &pa, &pb, C, P, 1e-6, &err),
              0);
    EXPECT_EQ(err, 0);
}

}  // namespace

}  // namespace nk_xf_crvfit_test
