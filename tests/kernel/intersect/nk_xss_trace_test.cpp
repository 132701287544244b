// The boundary tracing pass: the bowl z = x^2 + y^2 against a level plane
// gives one pair of points (codes -1 and +1, one tag) per crossing of an
// inner side; the span utilities: side midpoints, corners, where a point
// lies and the spans meeting at it, also across a closed seam; boundary
// segments of a corner crossing in every span pair around it, under one
// tag.
#include "tests/kernel/nk_xss_fixture.h"

#include <map>
#include <vector>

namespace nk_xss_trace_test {

namespace {

// Every point in the span pairs' rings.
std::vector<NK_XSS_PT*> PairPoints(NK_XSS_WORK* w, int* nsegs)
{
    std::vector<NK_XSS_PT*> out;
    *nsegs = 0;
    for (NK_XSS_SROW* r = w->spairs; r;) {
        for (NK_XSS_SPAIR* p = r->pairs; p;) {
            for (NK_XSS_PT* q = p->pts; q;) {
                out.push_back(q);
                EXPECT_EQ(q->spair, p);
                q = q->next == p->pts ? nullptr : q->next;
            }
            for (NK_XSS_BSEG* s = p->segs; s;) {
                ++*nsegs;
                s = s->next == p->segs ? nullptr : s->next;
            }
            p = p->next == r->pairs ? nullptr : p->next;
        }
        r = r->next == w->spairs ? nullptr : r->next;
    }
    return out;
}

} // namespace

TEST(nk_xss_trace, BowlAgainstALevelPlane)
{
    NkStart();
    NK_SURFACE* a = Quadric(4, 0, 1);    // z = x^2 + y^2
    NK_SURFACE* b = Quadric(3, 0.4, 0);  // z = 0.4
    {
        XssRun run(a, b, 1e-6);
        ASSERT_EQ(run.err, 0);
        run.Inner();
        ASSERT_EQ(run.err, 0);
        EXPECT_EQ(run.hdr.refpt0, nullptr);  // the bowl's bottom lies 0.4 below
        const int before = run.tagc;
        run.Bnd();
        ASSERT_EQ(run.err, 0);
        int nsegs = 0;
        std::vector<NK_XSS_PT*> pts = PairPoints(&run.work, &nsegs);
        EXPECT_EQ(nsegs, 0);
        EXPECT_EQ(run.work.pts, nullptr);
        ASSERT_EQ(pts.size(), 40u);
        EXPECT_EQ(run.tagc - before, 20);
        std::map<int, std::vector<int>> codes;
        for (NK_XSS_PT* p : pts) {
            codes[p->tag].push_back(p->code);
            // on both surfaces and on the circle of radius sqrt(0.4)
            EXPECT_NEAR(p->P[2], 0.4, 1e-9);
            EXPECT_NEAR(p->P[0] * p->P[0] + p->P[1] * p->P[1], 0.4, 1e-9);
            double S[3];
            nk_eval_srf_pt(p->grpA.u, p->grpA.v, a, S);
            EXPECT_NEAR(nk_v_dist(S, p->P, 3), 0.0, 1e-9);
            // the tangent runs along the circle
            EXPECT_NEAR(p->T[0] * p->P[0] + p->T[1] * p->P[1], 0.0, 1e-9);
        }
        ASSERT_EQ(codes.size(), 20u);
        for (const auto& [tag, c] : codes) {
            ASSERT_EQ(c.size(), 2u) << tag;
            EXPECT_EQ(c[0] + c[1], 0) << tag;
            EXPECT_EQ(c[0] * c[1], -1) << tag;
        }
    }
    nk_free_srf(&a);
    nk_free_srf(&b);
}

TEST(nk_xss_trace, SpanUtilities)
{
    NkStart();
    NK_SURFACE* s = FlatGrid(3, 2);
    NK_SNODE* mid = nk_srf_snode_at(s, 1, 0);  // span [1, 2] x [0, 1]
    double u, v;
    nk_snode_side_mid(mid, 1, &u, &v);
    EXPECT_EQ(u, 2);
    EXPECT_EQ(v, 0.5);
    nk_snode_corner_uv(mid, 3, &u, &v);
    EXPECT_EQ(u, 1);
    EXPECT_EQ(v, 1);
    int c, sd;
    nk_snode_pt_where(mid, 2, 1, &c, &sd);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(sd, -1);
    nk_snode_pt_where(mid, 1.5, 0, &c, &sd);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(sd, 0);
    nk_snode_pt_where(mid, 1.5, 0.5, &c, &sd);
    EXPECT_EQ(c + sd, -2);

    struct Case {
        double u, v;
        int n;
        std::vector<double> uv;  // the point in each span, in order
    };
    const Case cases[] = {
        {2, 1, 4, {2, 1, 2, 1, 2, 1, 2, 1}},  // inner corner: four spans
        {1.5, 1, 2, {1.5, 1, 1.5, 1}},        // inner side
        {1.5, 0.5, 1, {1.5, 0.5}},            // inside
        {1.5, 0, 1, {1.5, 0}},                // domain side
        {2, 0, 2, {2, 0, 2, 0}},              // corner on the domain side
    };
    for (const Case& t : cases) {
        NK_SNODE* spans[4] = {mid};
        double us[4] = {t.u}, vs[4] = {t.v};
        ASSERT_EQ(nk_snode_nbrs(s, spans, us, vs), t.n) << t.u << " " << t.v;
        for (int i = 0; i < t.n; ++i) {
            EXPECT_EQ(us[i], t.uv[2 * i]);
            EXPECT_EQ(vs[i], t.uv[2 * i + 1]);
            int cc, ss;
            nk_snode_pt_where(spans[i], us[i], vs[i], &cc, &ss);
            if (t.n > 1) {
                EXPECT_TRUE(cc >= 0 || ss >= 0);
            }
            for (int k = 0; k < i; ++k)
                EXPECT_NE(spans[k], spans[i]);
        }
    }
    // Closed in u: the corner at u = 3 is also corner 0 / 3 of the first
    // column, whose parameter there is 0.
    s->formu = 1;
    NK_SNODE* last = nk_srf_snode_at(s, 2, 0);
    NK_SNODE* spans[4] = {last};
    double us[4] = {3}, vs[4] = {1};
    ASSERT_EQ(nk_snode_nbrs(s, spans, us, vs), 4);
    EXPECT_EQ(spans[1], nk_srf_snode_at(s, 0, 0));
    EXPECT_EQ(us[1], 0);
    EXPECT_EQ(vs[1], 1);
    s->formu = 0;
    // the spans along domain side 1 are the last column's
    NK_SNODE* f = nk_xss_dom_side_first(s, 1);
    EXPECT_EQ(*f->u, 2);
    EXPECT_EQ(*f->v, 0);
    EXPECT_EQ(*nk_snode_next_knot(s, f, 0)->v, 1);
    nk_free_srf(&s);
}

TEST(nk_xss_trace, CornerCrossingRecordedInEveryPairAroundIt)
{
    NkStart();
    NK_SURFACE* a = FlatGrid(3, 2);
    NK_SURFACE* b = FlatGrid(2, 2, 1);
    NK_XSS_WORK w{};
    w.srfA = a;
    w.srfB = b;
    const double PA[3] = {2, 1, 0}, PB[3] = {2, 1, 0};
    const double uvA[2] = {2, 1}, uvB[2] = {1, 1};
    nk_xss_bsegs_spans(&w, PA, PB, nk_srf_snode_at(a, 1, 0), nk_srf_snode_at(b, 0, 0), uvA, uvB,
                       1, 7);
    int nsegs = 0;
    PairPoints(&w, &nsegs);
    EXPECT_EQ(nsegs, 16);
    for (NK_XSS_SROW* r = w.spairs; r;) {
        for (NK_XSS_SPAIR* p = r->pairs; p;) {
            NK_XSS_BSEG* s = p->segs;
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->tag, 7);
            EXPECT_EQ(s->kind, 1);
            EXPECT_GE(s->cornerA, 0);
            EXPECT_GE(s->cornerB, 0);
            double u, v;
            nk_snode_corner_uv(r->snodeA, s->cornerA, &u, &v);
            EXPECT_EQ(u, s->uvA[0]);
            EXPECT_EQ(v, s->uvA[1]);
            p = p->next == r->pairs ? nullptr : p->next;
        }
        r = r->next == w.spairs ? nullptr : r->next;
    }
    nk_xss_free_work(&w);
    nk_free_srf(&a);
    nk_free_srf(&b);
}

}  // namespace nk_xss_trace_test
