// The surface-surface intersection entry: refused inputs, rejection by
// boxes and planes, the hand-over of results, and the rescue of boundary
// points.
#include "tests/kernel/nk_xss_fixture.h"
#include "tests/kernel/nk_xss_quad_fixture.h"

#include <cmath>
#include <functional>

#include <string>

namespace nk_xss_test {

static NK_SURFACE* Plane(const double* O, const double* X, const double* Y)
{
    return nk_srf_pln_3pt(O, X, Y);
}

// Runs the entry with stdout captured: what the stages reported.
static std::string Run3d(NK_XSS_3D_HEADER* x, double tol, int* err)
{
    testing::internal::CaptureStdout();
    nk_x_srf_srf_3d(x, tol, nullptr, 1, err);
    return testing::internal::GetCapturedStdout();
}

TEST(nk_xss, RefusedInputsAndRejection)
{
    NkStart();
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    const double O1[3] = {0, 0, 1}, X1[3] = {1, 0, 1}, Y1[3] = {0, 1, 1};
    NK_SURFACE* a = Plane(O, X, Y);
    NK_SURFACE* b = Plane(O1, X1, Y1);
    NK_XSS_3D_HEADER* x = nk_bld_xss3d_header(a, a, nullptr, nullptr, nullptr, 0.01);
    int err = 7;
    EXPECT_EQ(Run3d(x, 0.01, &err), "");  // the same surface twice
    EXPECT_EQ(err, 7);
    EXPECT_EQ(x->x_crvs->n, 0);
    x->srfB = b;
    EXPECT_EQ(Run3d(x, -1.0, &err), "");  // a negative tolerance
    EXPECT_EQ(err, 7);
    EXPECT_EQ(Run3d(nullptr, 0.01, &err), "");
    EXPECT_EQ(err, 7);
    // Parallel patches 1 apart: nothing found, no stage run.
    err = 0;
    EXPECT_EQ(Run3d(x, 0.01, &err), "");
    EXPECT_EQ(err, 0);
    EXPECT_EQ(x->x_crvs->n, 0);
    EXPECT_EQ(x->x_pts->n, 0);
    // A tolerance of 0 is accepted: crossing patches go on to the stages.
    const double Ov[3] = {0.5, -1, -1}, Xv[3] = {0.5, 2, -1}, Yv[3] = {0.5, -1, 2};
    NK_SURFACE* c = Plane(Ov, Xv, Yv);
    x->srfB = c;
    Run3d(x, 0.0, &err);
    EXPECT_TRUE(err != 0 || (x->x_crvs && x->x_crvs->n > 0));
    nk_free((void**)&x);
    nk_free_srf(&a);
    nk_free_srf(&b);
    nk_free_srf(&c);
}

TEST(nk_xss, BoxTest)
{
    NkStart();
    // A: the plane z = x over the unit square; B: a strip at z = 0.9 over
    // x in [0, 0.2], inside A's box but clear of A's plane.
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 1}, Y[3] = {0, 1, 0};
    const double Ob[3] = {0, 0, 0.9}, Xb[3] = {0.2, 0, 0.9}, Yb[3] = {0, 1, 0.9};
    const double Of[3] = {5, 5, 5}, Xf[3] = {6, 5, 5}, Yf[3] = {5, 6, 5};
    NK_SURFACE* a = Plane(O, X, Y);
    NK_SURFACE* b = Plane(Ob, Xb, Yb);
    NK_SURFACE* f = Plane(Of, Xf, Yf);
    EXPECT_EQ(nk_xss_box_test(a, f, 1e-3), 0);
    EXPECT_EQ(nk_xss_box_test(a, b, 1e-3), 0);
    EXPECT_EQ(nk_xss_box_test(b, a, 1e-3), 0);
    EXPECT_EQ(nk_xss_box_test(a, b, 0.5), 1);
    NK_SURFACE* s = Sheet(2, [](double x, double y) { return x * y; });
    EXPECT_EQ(nk_xss_box_test(a, s, 1e-3), 1);
    nk_free_srf(&a);
    nk_free_srf(&b);
    nk_free_srf(&f);
    nk_free_srf(&s);
}

TEST(nk_xss, GeneralPipelineFindsTheCrossing)
{
    NkStart();
    // Two crossing sheets: the general passes give the one crossing curve.
    NK_SURFACE* a = Sheet(3, [](double x, double y) { return 0.3 * x * y; });
    NK_SURFACE* b = Sheet(3, [](double x, double) { return 0.5 - x; });
    NK_XSS_3D_HEADER* x = nk_bld_xss3d_header(a, b, nullptr, nullptr, nullptr, 0.01);
    int err = 0;
    testing::internal::CaptureStdout();
    nk_xss_general(x, 1e-3, nullptr, 1, &err);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(err, 0);
    EXPECT_EQ(x->x_crvs->n, 1);
    nk_free((void**)&x);
    nk_free_srf(&a);
    nk_free_srf(&b);
}

static NK_CURVE* Segment(double y)
{
    const double P[3] = {0, y, 0}, Q[3] = {1, y, 0};
    return nk_crv_line(P, Q, 3);
}

TEST(nk_xss, ResultsMovedOrCopied)
{
    NkStart();
    NK_XSS_HEADER hdr{};
    nk_xss_add_seg(&hdr.cseg0, 1, 2, Segment(0), nullptr, nullptr, 0, 0, 1, -1, 1, -1);
    nk_xss_add_seg(&hdr.cseg0, 2, 3, Segment(1), nullptr, nullptr, 0, 0, 10, -1, 1, -1);
    nk_xss_add_seg(&hdr.cseg0, 3, 4, Segment(2), nullptr, nullptr, 0, 0, 1, -1, 1, -1);
    const double Va[3] = {1, 2, 3}, uv[2] = {0, 0};
    nk_xss_add_refpt(&hdr.refpt0, 5, Va, Va, uv, uv, 0.0, 0);
    NK_XSS_3D_HEADER* x = nk_bld_xss3d_header(nullptr, nullptr, nullptr, nullptr, nullptr, 0.01);
    nk_xss_results(x, &hdr, 1);
    ASSERT_NE(x->x_crvs, nullptr);
    EXPECT_EQ(x->x_crvs->n, 2);
    EXPECT_EQ(x->x_crvs_ov->n, 1);
    EXPECT_NE(hdr.cseg0->crv, nullptr);  // copies
    ASSERT_NE(x->x_pts, nullptr);
    EXPECT_EQ(x->x_pts->n, 1);
    EXPECT_EQ(x->x_pts->cp1->Pw[2], 3.0);
    nk_xss_results(x, &hdr, 0);
    EXPECT_EQ(x->x_crvs->n, 4);
    EXPECT_EQ(hdr.cseg0->crv, nullptr);  // moved
    // In list order: the curves of the first call, then the second's.
    double P[3];
    NK_CRVS* c = x->x_crvs->crvs0;
    const double ys[4] = {0, 2, 0, 2};
    for (int i = 0; i < 4; ++i, c = c->next) {
        nk_crv_get_end((NK_CURVE*)c->crv, 0, P);
        EXPECT_EQ(P[1], ys[i]) << i;
    }
    nk_xss_free_segs(&hdr);
    nk_free((void**)&x);
}

TEST(nk_xss, BoundaryRescue)
{
    NkStart();
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    const double Ov[3] = {0, 0, 0}, Xv[3] = {0, 1, 0}, Yv[3] = {0, 0, 1};  // the plane x = 0
    const double Ot[3] = {0, 0, 0}, Xt[3] = {0.5, 0.5, 0}, Yt[3] = {-0.5, 0.5, 0};
    NK_SURFACE* a = Plane(O, X, Y);
    NK_SURFACE* b = Plane(Ov, Xv, Yv);
    NK_SURFACE* t = Plane(Ot, Xt, Yt);  // touches a: same plane
    NK_XSS_HEADER hdr{};
    hdr.srfA = a;
    hdr.srfB = b;
    hdr.eps = 1e-3;
    NK_XSS_BSEG seg{};
    seg.tag = 9;
    seg.dist = 1e-4;
    EXPECT_EQ(nk_xss_seg_to_pt(&seg, &hdr), 2);  // added
    ASSERT_NE(hdr.refpt0, nullptr);
    EXPECT_EQ(hdr.refpt0->V_id, 9);
    seg.tag = 10;
    EXPECT_EQ(nk_xss_seg_to_pt(&seg, &hdr), 0);  // as far: kept
    seg.dist = 1e-5;
    EXPECT_EQ(nk_xss_seg_to_pt(&seg, &hdr), 1);  // nearer: replaced
    EXPECT_EQ(hdr.refpt0->V_id, 10);
    EXPECT_EQ(hdr.refpt0->next, hdr.refpt0);
    seg.dist = 2e-3;
    EXPECT_EQ(nk_xss_seg_to_pt(&seg, &hdr), 0);  // beyond eps
    // Where the surfaces touch, nothing is added.
    nk_xss_free_segs(&hdr);
    hdr.srfB = t;
    seg.dist = 1e-4;
    EXPECT_EQ(nk_xss_seg_to_pt(&seg, &hdr), 2);
    EXPECT_EQ(hdr.refpt0, nullptr);
    // Spans and their ends on an open boundary.
    NK_SURFACE* g = FlatGrid(3, 3);
    NK_SNODE* inner = g->node0->unext->vnext;
    EXPECT_EQ(nk_xss_span_on_bnd(g, g->node0), 1);
    EXPECT_EQ(nk_xss_span_on_bnd(g, inner), 0);
    EXPECT_EQ(nk_xss_end_on_bnd(g, g->node0, 1, 0, -1, 0), 1);   // corner 0
    EXPECT_EQ(nk_xss_end_on_bnd(g, g->node0, 1, -1, 1, 0), 0);   // side 1 is inside
    EXPECT_EQ(nk_xss_end_on_bnd(g, g->node0, 0, 0, -1, 0), 0);   // not on the boundary
    g->formu = g->formv = 1;
    EXPECT_EQ(nk_xss_span_on_bnd(g, g->node0), 0);  // closed both ways
    nk_free_srf(&g);
    nk_free_srf(&a);
    nk_free_srf(&b);
    nk_free_srf(&t);
}

// ---- free-form pairs end to end ------------------------------------------------

namespace {

using Height = std::function<double(double, double)>;

// The curves found for A against B with tolerance and fitting tolerance
// 0.001: each curve's length and ends; every curve sampled 1000 times
// within 0.001 of both height fields.
struct E2E {
    NK_XSS_3D_HEADER* x = nullptr;
    int err = 0;
    std::vector<NK_CURVE*> crvs;
    E2E(NK_SURFACE* a, NK_SURFACE* b)
    {
        x = nk_bld_xss3d_header(a, b, nullptr, nullptr, nullptr, 1e-3);
        testing::internal::CaptureStdout();
        nk_x_srf_srf_3d(x, 1e-3, nullptr, 1, &err);
        testing::internal::GetCapturedStdout();
        NK_CRVS* c = x->x_crvs ? x->x_crvs->crvs0 : nullptr;
        for (int i = 0; x->x_crvs && i < x->x_crvs->n && c; ++i, c = c->next)
            crvs.push_back((NK_CURVE*)c->crv);
    }
    ~E2E()
    {
        nk_free((void**)&x);
    }
    double Length(NK_CURVE* c) const
    {
        int bad = 0;
        return nk_crv_length(c, 1e-10, &bad);
    }
    void End(NK_CURVE* c, int which, double* P) const
    {
        const double t = which ? *c->bs0->prev->noden->t : *c->bs0->node0->t;
        nk_eval_crv_pt(t, c, P);
    }
    double Worst(const Height& fa, const Height& fb) const
    {
        double worst = 0.0;
        for (NK_CURVE* c : crvs) {
            const double t0 = *c->bs0->node0->t, t1 = *c->bs0->prev->noden->t;
            for (int k = 0; k < 1000; ++k) {
                double P[3];
                nk_eval_crv_pt(t0 + (t1 - t0) * k / 999.0, c, P);
                worst = std::max(worst, std::fabs(P[2] - fa(P[0], P[1])));
                worst = std::max(worst, std::fabs(P[2] - fb(P[0], P[1])));
            }
        }
        return worst;
    }
};

// Frees its surface also when an assertion leaves the test early.
struct OwnedSrf {
    NK_SURFACE* s;
    explicit OwnedSrf(NK_SURFACE* srf) : s(srf) {}
    ~OwnedSrf() { nk_free_srf(&s); }
};

double BowlZ(double x, double y) { return x * x + y * y; }
double LoopZ(double x, double) { return 0.5 - 0.5 * x * x; }
double OpenZ(double x, double y) { return 0.6 - 0.5 * y - 0.3 * x * x; }

}  // namespace

// These need the tracing passes of the intersection.
TEST(nk_xss, BowlAndRidgeCloseOneLoop)
{
    NkStart();
    for (int n : {1, 4, 16, 64}) {
        OwnedSrf a(QuadBowl(n)), b(QuadLoop(n));
        {
            E2E r(a.s, b.s);
            EXPECT_EQ(r.err, 0) << n;
            ASSERT_EQ(r.crvs.size(), 1u) << n;
            EXPECT_EQ(r.crvs[0]->form, 1) << n;
            EXPECT_NEAR(r.Length(r.crvs[0]), 4.1125634635, 1e-3) << n;
            EXPECT_LT(r.Worst(BowlZ, LoopZ), 1e-3) << n;
            EXPECT_TRUE(!r.x->x_pts || r.x->x_pts->n == 0) << n;
        }
    }
}

TEST(nk_xss, BowlAndTiltedRidgeGiveOneOpenCurve)
{
    NkStart();
    const double xe = 0.2773500981126146, ze = 1.0769230769230769;
    for (int n : {4, 16, 64}) {
        OwnedSrf a(QuadBowl(n)), b(QuadOpen(n));
        {
            E2E r(a.s, b.s);
            EXPECT_EQ(r.err, 0) << n;
            ASSERT_EQ(r.crvs.size(), 1u) << n;
            EXPECT_NEAR(r.Length(r.crvs[0]), 4.5724257221, 1e-3) << n;
            EXPECT_LT(r.Worst(BowlZ, OpenZ), 1e-3) << n;
            double P[3], Q[3];
            r.End(r.crvs[0], 0, P);
            r.End(r.crvs[0], 1, Q);
            EXPECT_NEAR(std::fabs(P[0]), xe, 1e-6);
            EXPECT_NEAR(P[0], -Q[0], 1e-6);
            for (double* E : {P, Q}) {
                EXPECT_NEAR(E[1], -1.0, 1e-6);
                EXPECT_NEAR(E[2], ze, 1e-6);
            }
        }
    }
}

TEST(nk_xss, TouchingAndCrossingAtAPoint)
{
    NkStart();
    // The bowl on its tangent plane: no curve, the touching point alone. The
    // point is where the critical-point iteration settles (parameters to
    // 1e-10), so it is the origin to rounding, not exactly.
    OwnedSrf a(QuadBowl(4)), p(QuadSheet(4, 0, 0, 0, 0));
    {
        E2E r(a.s, p.s);
        EXPECT_EQ(r.err, 0);
        EXPECT_TRUE(r.crvs.empty());
        ASSERT_NE(r.x->x_pts, nullptr);
        ASSERT_EQ(r.x->x_pts->n, 1);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(r.x->x_pts->cp1->Pw[k], 0.0, 1e-12);
    }
    // The saddle z = x^2 - y^2 on z = 0: both diagonals, the crossing point.
    OwnedSrf s(QuadSheet(1, 0, 1, 0, -1));
    {
        E2E r(s.s, p.s);
        EXPECT_EQ(r.err, 0);
        double total = 0.0;
        for (NK_CURVE* c : r.crvs)
            total += r.Length(c);
        EXPECT_NEAR(total, 5.656854249, 1e-3);
        EXPECT_LT(r.Worst([](double x, double y) { return x * x - y * y; },
                          [](double, double) { return 0.0; }),
                  1e-3);
        ASSERT_NE(r.x->x_pts, nullptr);
        bool centre = false;
        NK_CPOINT* cp = r.x->x_pts->cp1;
        for (int i = 0; i < r.x->x_pts->n && cp; ++i, cp = cp->next)
            centre = centre || nk_v_len(cp->Pw, 3) < 1e-6;
        EXPECT_TRUE(centre);
    }
}

}  // namespace nk_xss_test
