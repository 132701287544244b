// The linking stage on its own: depth limits, cutting pieces and sharing
// points out, closing two points, the one-to-one matching, chain merging
// at twin points and the ring helpers.
#include "kernel/objects/nk_o_recring.h"
#include "tests/kernel/nk_xss_fixture.h"
#include "tests/kernel/nk_xss_quad_fixture.h"

#include <cmath>
#include <vector>

namespace nk_xss_link_test {

namespace {

struct Hook {
    int routine = 0, errnum = 0, eclass = 0, severity = 0;
};
Hook last_hook;
int CatchHook(int routine, int errnum, int eclass, int severity, int* err)
{
    last_hook = {routine, errnum, eclass, severity};
    if (err)
        *err = routine ? routine : 1;
    return routine;
}

// Installs CatchHook for one scope.
struct HookScope {
    NK_ERR_FN old;
    HookScope() : old(nk_err_hook)
    {
        nk_err_hook = CatchHook;
        last_hook = {};
    }
    ~HookScope() { nk_err_hook = old; }
};

int PointsOnly(double u, double v, int du, int dv, NK_SURFACE*, double** D)
{
    if (du > 0 || dv > 0)
        return -1;
    nk_v_set3(D[0], u, v, u * v);
    return 1;
}

NK_SURFACE* Procedural(bool rational)
{
    NK_SURFACE* s = nk_bld_srf(3, 0, 1, 1, 2, 2, rational ? 1 : 0, rational ? 1 : 0, 0, 0);
    nk_srf_unif_kn_u(s);
    nk_srf_unif_kn_v(s);
    NK_PRC* r = nk_bld_prc_srf(s, 0, 0, 1, nullptr, nullptr, PointsOnly, nullptr, nullptr);
    nk_sub_add(&s->sub, r, 38, (int)sizeof(NK_PRC), 1);
    return s;
}

// A point with A parameters (u, v), position P, tangent T and code.
NK_XSS_PT* AddPt(NK_XSS_PT** ring, double u, double v, const double* P, const double* T,
                 int code, int tag = 0)
{
    NK_XSS_PT* p =
        (NK_XSS_PT*)nk_bld_dbl(*ring, *ring ? (*ring)->prev : nullptr, sizeof(NK_XSS_PT));
    if (!*ring)
        *ring = p;
    p->grpA.u = u, p->grpA.v = v;
    nk_v_copy(P, p->P, 3);
    nk_v_copy(T, p->T, 3);
    p->code = code;
    p->tag = tag;
    return p;
}

// The first Bezier span of a surface as a piece record of its own.
void OwnPiece(NK_SURFACE* s, NK_XSS_SUBP* ctx)
{
    nk_xss_subp_init(s, s->node0, ctx);
    int err = 0;
    s->node = s->node0;
    ctx->patch = nk_srf_span_bez(s, nullptr, &err);
    *ctx->patch->node0->u = *s->node0->u;
    *ctx->patch->node0->v = *s->node0->v;
    *ctx->patch->noden->u = *s->noden->u;
    *ctx->patch->noden->v = *s->noden->v;
    nk_set_sbox(ctx->patch);
}

}  // namespace

TEST(nk_xss_link, DepthLimits)
{
    NkStart();
    NK_SURFACE* a = QuadBowl(4);
    NK_SURFACE* b = QuadLoop(4);
    NK_SURFACE* r = QuarterCylinder();
    NK_SURFACE* p = Procedural(false);
    NK_SURFACE* pr = Procedural(true);
    EXPECT_EQ(nk_xss_link_limit(a, b), 6);
    EXPECT_EQ(nk_xss_link_limit(a, r), 7);
    EXPECT_EQ(nk_xss_link_limit(p, b), 10);
    EXPECT_EQ(nk_xss_link_limit(pr, b), 11);
    // No level beyond the limit, nor beyond 16 whatever the limit says:
    // the pair is not even looked at.
    int status = 0, err = 0;
    nk_xss_link_pair(16, 40, nullptr, nullptr, nullptr, nullptr, nullptr, 1e-3, nullptr, nullptr,
                     nullptr, nullptr, &status, &err);
    EXPECT_EQ(status, 6);
    status = 0;
    nk_xss_link_pair(6, 6, nullptr, nullptr, nullptr, nullptr, nullptr, 1e-3, nullptr, nullptr,
                     nullptr, nullptr, &status, &err);
    EXPECT_EQ(status, 6);
    EXPECT_EQ(err, 0);
    for (NK_SURFACE** s : {&a, &b, &r, &p, &pr})
        nk_free_srf(s);
}

TEST(nk_xss_link, SplittingAPiece)
{
    NkStart();
    NK_SURFACE* s = QuadBowl(1);
    NK_XSS_SUBP ctx, other, h1, h2;
    OwnPiece(s, &ctx);
    OwnPiece(s, &other);
    {
        HookScope hook;
        int err = 0;
        nk_xss_subp_split(0, 0, 1.0, &ctx, &other, &h1, &h2, &err);  // at the span's end
        EXPECT_EQ(last_hook.routine, 5880);
        EXPECT_EQ(last_hook.errnum, 1);
        EXPECT_EQ(last_hook.eclass, 904);
        EXPECT_EQ(last_hook.severity, 2);
        EXPECT_NE(err, 0);
    }
    int err = 0;
    nk_xss_subp_split(1, 1, 0.25, &ctx, &other, &h1, &h2, &err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(h1.split, 1);
    EXPECT_EQ(h1.dir, 1);
    EXPECT_EQ(h2.split, 0);
    double lo[2], hi[2];
    nk_xss_patch_rect(h1.patch, lo, hi);
    EXPECT_DOUBLE_EQ(lo[1], -1.0);
    EXPECT_DOUBLE_EQ(hi[1], 0.25);
    nk_xss_patch_rect(h2.patch, lo, hi);
    EXPECT_DOUBLE_EQ(lo[1], 0.25);
    EXPECT_DOUBLE_EQ(hi[1], 1.0);
    // Both halves are the bowl still.
    for (NK_XSS_SUBP* h : {&h1, &h2}) {
        double P[3];
        nk_xss_patch_rect(h->patch, lo, hi);
        const double u = 0.3, v = (lo[1] + hi[1]) / 2;
        ASSERT_GE(nk_eval_srf_pt(u, v, h->patch, P), 0);
        EXPECT_NEAR(P[2], u * u + v * v, 1e-12);
    }
    for (NK_XSS_SUBP* c : {&ctx, &other, &h1, &h2})
        nk_xss_subp_free(c);
    nk_free_srf(&s);
}

TEST(nk_xss_link, SharingPointsOut)
{
    NkStart();
    const double P[3] = {0, 0, 0}, T[3] = {1, 0, 0};
    NK_XSS_PT* ring = nullptr;
    AddPt(&ring, -0.5, 0, P, T, -1, 1);
    AddPt(&ring, 0.25 + 5e-11, 0, P, T, 0, 2);  // on the cut line
    AddPt(&ring, 0.7, 0, P, T, 1, 3);
    NK_XSS_PT *lo = nullptr, *hi = nullptr;
    {
        HookScope hook;
        int err = 0;
        nk_xss_pts_split(2, 0, 0.25, &ring, &lo, &hi, &err);
        EXPECT_EQ(last_hook.routine, 5878);
        EXPECT_EQ(last_hook.errnum, 1);
        err = 0;
        nk_xss_pts_split(0, 3, 0.25, &ring, &lo, &hi, &err);
        EXPECT_EQ(last_hook.errnum, 2);
        EXPECT_EQ(nk_rec_ring_count(ring), 3);  // nothing moved
    }
    int err = 0;
    nk_xss_pts_split(0, 0, 0.25, &ring, &lo, &hi, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(ring, nullptr);
    ASSERT_EQ(nk_rec_ring_count(lo), 2);
    ASSERT_EQ(nk_rec_ring_count(hi), 2);
    EXPECT_EQ(lo->tag, 1);
    EXPECT_EQ(lo->next->tag, 2);
    EXPECT_EQ(hi->tag, 2);
    EXPECT_NE(hi, lo->next);  // two records
    EXPECT_EQ(hi->next->tag, 3);
    nk_free_xss_pts(&lo);
    nk_free_xss_pts(&hi);
}

TEST(nk_xss_link, CoincidentPointsLinkAtOnce)
{
    NkStart();
    const double P[3] = {0, 0, 0}, Q[3] = {5e-6, 0, 0}, T[3] = {0, 1, 0};
    NK_XSS_PT* ring = nullptr;
    AddPt(&ring, 0, 0, Q, T, 1, 7);
    AddPt(&ring, 0, 0, P, T, -1, 8);
    NK_XSS_SUBP a = {}, b = {};
    NK_XSS_PSEG* chains = nullptr;
    int err = 0;
    EXPECT_EQ(nk_xss_link2(nullptr, 1, &a, &b, &ring, &chains, &err), 1);
    EXPECT_EQ(ring, nullptr);
    ASSERT_NE(chains, nullptr);
    EXPECT_EQ(chains->pt0->tag, 8);  // entry first
    EXPECT_EQ(chains->pt1->tag, 7);
    // Two points of one sense are never linked.
    AddPt(&ring, 0, 0, P, T, -1);
    AddPt(&ring, 0, 0, Q, T, -1);
    EXPECT_EQ(nk_xss_link2(nullptr, 0, &a, &b, &ring, &chains, &err), 0);
    EXPECT_EQ(nk_rec_ring_count(ring), 2);
    nk_free_xss_pts(&ring);
    nk_xss_free_psegs(&chains);
}

TEST(nk_xss_link, MatchingRefusesTiesAndCrossings)
{
    NkStart();
    const double T[3] = {1, 0, 0};
    const double E0[3] = {0, 0, 0}, X0[3] = {1, 0.1, 0}, X1[3] = {1, -0.1, 0}, E1[3] = {0, 5, 0};
    NK_XSS_PT* ring = nullptr;
    AddPt(&ring, 0, 0, E0, T, -1);
    AddPt(&ring, 0, 0, X0, T, 1);
    AddPt(&ring, 0, 0, E1, T, -1);
    AddPt(&ring, 0, 0, X1, T, 1);
    NK_XSS_SUBP a = {}, b = {};
    NK_XSS_PSEG* chains = nullptr;
    int err = 0;
    // Both exits fit the first entry alike: neither is taken.
    EXPECT_EQ(nk_xss_match_n(2, 0, nullptr, nullptr, &a, &b, &ring, 1e-3, &chains, nullptr, &err),
              0);
    EXPECT_EQ(nk_rec_ring_count(ring), 4);
    EXPECT_EQ(chains, nullptr);
    nk_free_xss_pts(&ring);
    // Two parallel links one apart are matched one to one.
    const double F0[3] = {0, 0, 0}, Y0[3] = {1, 0, 0}, F1[3] = {0, 1, 0}, Y1[3] = {1, 1, 0};
    AddPt(&ring, 0, 0, F0, T, -1, 1);
    AddPt(&ring, 0, 0, Y1, T, 1, 4);
    AddPt(&ring, 0, 0, F1, T, -1, 3);
    AddPt(&ring, 0, 0, Y0, T, 1, 2);
    {
        // The span-pair placement of the points is not needed here.
        testing::internal::CaptureStdout();
        const int r =
            nk_xss_match_n(2, 0, nullptr, nullptr, &a, &b, &ring, 1e-3, &chains, nullptr, &err);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, 1);
    }
    EXPECT_EQ(ring, nullptr);
    ASSERT_EQ(nk_rec_ring_count(chains), 2);
    nk_rec_ring_each(chains, [](NK_XSS_PSEG* c) { EXPECT_EQ(c->pt1->tag, c->pt0->tag + 1); });
    nk_xss_free_psegs(&chains);
}

TEST(nk_xss_link, ChainsMeetingAtTwinsMerge)
{
    NkStart();
    const double T[3] = {1, 0, 0};
    const double A0[3] = {0, 0, 0}, A1[3] = {1, 0, 0}, B1[3] = {2, 0, 0};
    NK_XSS_PT *r1 = nullptr, *r2 = nullptr;
    AddPt(&r1, 0, 0, A0, T, -1, 1);
    AddPt(&r1, 0.5, 0, A1, T, 1, 9);
    AddPt(&r2, 0.5, 0, A1, T, -1, 9);  // the twin of r1's end
    AddPt(&r2, 1.0, 0, B1, T, 1, 2);
    NK_XSS_PSEG* bucket = nullptr;
    NK_XSS_PSEG* c2 = nk_xss_add_pseg(&bucket, r2, r2->prev, 0, 0, 0, 0);
    NK_XSS_PSEG* one = nullptr;
    NK_XSS_PSEG* c1 = nk_xss_add_pseg(&one, r1, r1->prev, 0, 0, 0, 0);
    EXPECT_EQ(nk_xss_pseg_meets(c1, c2), 1);
    EXPECT_EQ(nk_xss_pseg_meets(c2, c1), 2);
    nk_xss_pseg_merge(c1, &bucket);
    EXPECT_EQ(bucket, nullptr);  // the other record was freed
    EXPECT_EQ(nk_rec_ring_count(c1->pt0), 4);
    EXPECT_EQ(c1->pt1->tag, 2);
    nk_xss_free_psegs(&one);
}

TEST(nk_xss_link, RingHelpers)
{
    NkStart();
    const double P[3] = {0, 0, 0}, T[3] = {1, 0, 0};
    NK_XSS_PT* ring = nullptr;
    NK_XSS_PT* a = AddPt(&ring, 0, 0, P, T, 0, 1);
    NK_XSS_PT* b = AddPt(&ring, 0, 0, P, T, 0, 2);
    nk_ring_unlink1(a, &ring);
    EXPECT_EQ(ring, b);
    EXPECT_EQ(a->next, a);
    nk_ring_add1(a, &ring);
    EXPECT_EQ(ring->prev, a);
    nk_ring_unlink1(a, &ring);
    nk_ring_unlink1(b, &ring);
    EXPECT_EQ(ring, nullptr);
    nk_free_xss_pts(&a);
    nk_free_xss_pts(&b);
    // No loose points: the join leaves everything as it was.
    NK_XSS_WORK work = {};
    NK_XSS_HEADER hdr = {};
    int err = 0;
    nk_xss_join_loose(&work, &hdr, &err);
    nk_xss_psegs_order(&work, &hdr, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(hdr.pseg0, nullptr);
}

// The stage on real leaf pairs whose span pairs hold no traced points yet:
// empty pairs are cut, crossings of the cut lines become points and are
// closed, and whatever chains result lie on both surfaces. Everything
// ends within the depth bounds and frees cleanly.
TEST(nk_xss_link, StageOnUntracedPairsEndsCleanly)
{
    NkStart();
    NK_SURFACE* a = QuadBowl(2);
    NK_SURFACE* b = QuadLoop(2);
    NK_XSS_WORK work = {};
    NK_XSS_HEADER hdr = {};
    work.srfA = a, work.srfB = b, work.tol = 1e-3, work.ftol = 1e-3;
    hdr.srfA = a, hdr.srfB = b, hdr.eps = 1e-3, hdr.ftol = 1e-3;
    int err = 0, tagc = 1;
    testing::internal::CaptureStdout();
    nk_xss_trees(a, b, nullptr, 1e-3, &work.treeA, &work.treeB, &err);
    ASSERT_EQ(err, 0);
    nk_xss_subdiv(&work, 1e-3, &err);
    ASSERT_EQ(err, 0);
    nk_xss_link(&work, &hdr, 1e-3, &tagc, &err);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(err, 0);
    nk_rec_ring_each(hdr.pseg0, [&](NK_XSS_PSEG* c) {
        nk_rec_ring_each(c->pt0, [&](NK_XSS_PT* p) {
            EXPECT_NEAR(p->P[2], p->P[0] * p->P[0] + p->P[1] * p->P[1], 1e-5);
            EXPECT_NEAR(p->P[2], 0.5 - 0.5 * p->P[0] * p->P[0], 1e-5);
        });
    });
    nk_xss_free_work(&work);
    nk_xss_free_segs(&hdr);
    nk_free_srf(&a);
    nk_free_srf(&b);
}

// Closing on two crossing planes: A is z = 0 over [0, 1]^2 (u = x, v = y),
// B the plane x = 0.5 (u = y, v = z + 1 over [0, 1] x [0, 2]).
namespace {
struct Planes {
    NK_SURFACE* A = FlatGrid(1, 1);
    NK_SURFACE* B;
    NK_XSS_SUBP pA = {}, pB = {};
    Planes()
    {
        const double P00[3] = {0.5, 0, -1}, P10[3] = {0.5, 1, -1}, P01[3] = {0.5, 0, 1},
                     P11[3] = {0.5, 1, 1};
        B = Bilinear(0, P00, P10, P01, P11, 0, 1, 0, 2);
        nk_xss_subp_init(A, A->node0, &pA);
        nk_xss_subp_init(B, B->node0, &pB);
        pA.patch = A;
        pB.patch = B;
    }
    ~Planes()
    {
        nk_free_srf(&A);
        nk_free_srf(&B);
    }
    // A point at y with the given tangent and x on A (0.5 lies on B).
    NK_XSS_PT* Add(NK_XSS_PT** ring, double x, double y, double ty, int code)
    {
        const double P[3] = {x, y, 0}, T[3] = {0, ty, 0};
        NK_XSS_PT* p = AddPt(ring, x, y, P, T, code);
        p->grpA.du = 0, p->grpA.dv = ty;
        p->grpB.u = y, p->grpB.v = 1.0, p->grpB.du = ty, p->grpB.dv = 0;
        return p;
    }
};
}  // namespace

TEST(nk_xss_link, ClosingTwoPointsOnCrossingPlanes)
{
    NkStart();
    Planes pl;
    NK_XSS_PSEG* chains = nullptr;
    int err = 0;
    // On one iso line of both surfaces, its middle on the other surface:
    // linked along it, entry first.
    NK_XSS_PT* ring = nullptr;
    pl.Add(&ring, 0.5, 0.8, 1.0, 1);
    pl.Add(&ring, 0.5, 0.2, 1.0, -1);
    int qA = 0, qB = 0;
    EXPECT_EQ(nk_xss_iso_pair(pl.A, pl.B, ring->next, ring, &qA, &qB, &err), 1);
    EXPECT_EQ(qA, 1);  // u constant on A
    EXPECT_EQ(qB, 2);  // v constant on B
    EXPECT_EQ(nk_xss_link2(nullptr, 1, &pl.pA, &pl.pB, &ring, &chains, &err), 1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(ring, nullptr);
    ASSERT_NE(chains, nullptr);
    EXPECT_DOUBLE_EQ(chains->pt0->grpA.v, 0.2);
    nk_xss_free_psegs(&chains);
    // Off any iso line and with the exit's tangent turned back: refused
    // below the maximum depth, linked at it.
    pl.Add(&ring, 0.5, 0.2, 1.0, -1);
    pl.Add(&ring, 0.45, 0.8, -1.0, 1);
    EXPECT_EQ(nk_xss_link2(nullptr, 1, &pl.pA, &pl.pB, &ring, &chains, &err), 0);
    EXPECT_EQ(nk_rec_ring_count(ring), 2);
    EXPECT_EQ(nk_xss_link2(nullptr, 0, &pl.pA, &pl.pB, &ring, &chains, &err), 1);
    EXPECT_EQ(ring, nullptr);
    EXPECT_EQ(err, 0);
    nk_xss_free_psegs(&chains);
}

TEST(nk_xss_link, EmptyPairApartIsClosedAtOnce)
{
    NkStart();
    NK_SURFACE* a = FlatGrid(1, 1, 0.0);
    NK_SURFACE* b = FlatGrid(1, 1, 5.0);
    NK_XSS_SUBP pA, pB;
    nk_xss_subp_init(a, a->node0, &pA);
    nk_xss_subp_init(b, b->node0, &pB);
    pA.patch = a;
    pB.patch = b;
    NK_XSS_WORK work = {};
    NK_XSS_SPAIR spair = {};
    NK_XSS_PT* pts = nullptr;
    NK_XSS_PSEG* chains = nullptr;
    int err = 0;
    EXPECT_EQ(nk_xss_close_pair(1, 6, &work, &pA, &pB, &pts, 1e-3, &spair, &chains, nullptr,
                                &err),
              1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(chains, nullptr);
    nk_free_srf(&a);
    nk_free_srf(&b);
}

TEST(nk_xss_link, LoosePointsJoinedUnlessBothOnTheDomainBoundary)
{
    NkStart();
    for (int entry_code : {-1, -2}) {
        Planes pl;
        NK_XSS_WORK work = {};
        NK_XSS_HEADER hdr = {};
        work.srfA = pl.A, work.srfB = pl.B;
        pl.Add(&work.pts, 0.5, 0.2, 1.0, entry_code);
        pl.Add(&work.pts, 0.5, 0.8, 1.0, 2);  // a start point that continues it
        int err = 0;
        nk_xss_join_loose(&work, &hdr, &err);
        EXPECT_EQ(err, 0);
        if (entry_code == -1) {
            EXPECT_EQ(work.pts, nullptr);
            ASSERT_NE(hdr.pseg0, nullptr);
            EXPECT_EQ(nk_rec_ring_count(hdr.pseg0->pt0), 2);
            EXPECT_NE(hdr.pseg0->pt0->spair, nullptr);
            // A chain through the middle of both domains runs along no side.
            int sA = 9, sB = 9;
            nk_xss_pseg_sides(pl.A, pl.B, hdr.pseg0, &sA, &sB, &err);
            EXPECT_EQ(sA, -1);
            EXPECT_EQ(sB, -1);
        } else {
            EXPECT_EQ(nk_rec_ring_count(work.pts), 2);
            EXPECT_EQ(hdr.pseg0, nullptr);
        }
        nk_xss_free_work(&work);
        nk_xss_free_segs(&hdr);
    }
}

}  // namespace nk_xss_link_test
