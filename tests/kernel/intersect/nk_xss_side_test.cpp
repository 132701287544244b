// Side crossings of a patch pair: the kind of a side record, the span
// across a side (closed and open directions), the instances of a crossing
// on an inner knot line, the crossing point of two planes with its sense,
// domain sides, pole sides of a closed direction, and the refinement of a
// point pair onto the surfaces' common line.
#include "tests/kernel/nk_xss_fixture.h"
#include "tests/kernel/nk_xss_quad_fixture.h"

#include <cmath>

namespace nk_xss_side_test {

namespace {

// The vertical plane x = 0.5: S(u, v) = (0.5, u, v - 0.5), normal +x.
NK_SURFACE* Wall()
{
    return Grid({0, 1}, {0, 1}, [](double u, double v, double* P) { nk_v_set3(P, 0.5, u, v - 0.5); });
}

NK_CSXD Rec(double t, double u, double v, int at_t, int at_u, int at_v, int par)
{
    NK_CSXD r{};
    r.t = t;
    r.uv[0] = u;
    r.uv[1] = v;
    r.at_t_knot = at_t;
    r.at_u_knot = at_u;
    r.at_v_knot = at_v;
    r.parallel = par;
    return r;
}

} // namespace

TEST(nk_xss_side, KindOfASideRecord)
{
    NkStart();
    NK_SURFACE* sq = FlatGrid(1, 1);
    const double A[3] = {0, 0.5, 0}, B[3] = {1, 0.5, 5e-5};  // touching within 1e-4
    const double C[3] = {0, 0.5, -0.5}, D[3] = {1, 0.5, 0.5};  // crossing
    NK_CURVE* touch = nk_crv_line_t(0, 1, A, B, 3);
    NK_CURVE* cross = nk_crv_line_t(0, 1, C, D, 3);
    struct Case {
        NK_CSXD r;
        NK_CURVE* crv;
        int kind;
    } cases[] = {
        {Rec(0, 0, 0, 1, 1, 1, 0), cross, 1}, {Rec(0, 0, 0.5, 1, 1, 0, 0), cross, 2},
        {Rec(0, 0.5, 0.5, 1, 0, 0, 0), cross, 3}, {Rec(0.5, 1, 1, 0, 1, 1, 0), cross, 2},
        {Rec(0.5, 1, 0.5, 0, 1, 0, 0), cross, 4}, {Rec(0.5, 0.5, 0.5, 0, 0, 0, 1), cross, 5},
        {Rec(0.5, 0.5, 0.5, 0, 0, 0, 0), touch, 5}, {Rec(0.5, 0.5, 0.5, 0, 0, 0, 0), cross, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nk_xss_side_kind(&c.r, c.crv->bs0, sq), c.kind) << (&c - cases);
    nk_free((void**)&touch);
    nk_free((void**)&cross);
    nk_free_srf(&sq);
}

TEST(nk_xss_side, SpansAcrossSidesAndDomainSides)
{
    NkStart();
    NK_SURFACE* s = FlatGrid(3, 2);
    NK_SNODE* first = s->node0;
    NK_SNODE* last = first->unext->unext;
    NK_SNODE* nbr = nullptr;
    int nside = -1;
    EXPECT_EQ(nk_xss_span_across(s, last, 1, &nbr, &nside), 0);  // open
    EXPECT_EQ(nk_xss_span_across(s, first, 0, &nbr, &nside), 0);
    EXPECT_EQ(nk_xss_span_across(s, first, 1, &nbr, &nside), 1);
    EXPECT_EQ(nbr, first->unext);
    EXPECT_EQ(nside, 3);
    s->formu = 1;
    EXPECT_EQ(nk_xss_span_across(s, last, 1, &nbr, &nside), 1);
    EXPECT_EQ(nbr, first);
    EXPECT_EQ(nside, 3);
    s->formv = 1;
    EXPECT_EQ(nk_xss_span_across(s, first, 0, &nbr, &nside), 1);
    EXPECT_EQ(nbr, first->vnext);  // the top span of the column
    EXPECT_EQ(nside, 2);
    EXPECT_EQ(nk_xss_span_across(s, first, 4, &nbr, &nside), 0);
    // domain sides (closed directions count too) and the promoted codes
    EXPECT_EQ(nk_xss_side_on_dom(s, first, 3), 1);
    EXPECT_EQ(nk_xss_side_on_dom(s, first, 0), 1);
    EXPECT_EQ(nk_xss_side_on_dom(s, first, 1), 0);
    EXPECT_EQ(nk_xss_side_on_dom(s, first, 2), 0);
    EXPECT_EQ(nk_xss_side_on_dom(s, last, 1), 1);
    EXPECT_EQ(nk_xss_sense_on_dom(s, nullptr, first, nullptr, 1, 3, 1), 2);
    EXPECT_EQ(nk_xss_sense_on_dom(s, nullptr, first, nullptr, 1, 3, -1), -2);
    EXPECT_EQ(nk_xss_sense_on_dom(s, nullptr, first, nullptr, 1, 3, 4), 4);
    EXPECT_EQ(nk_xss_sense_on_dom(s, nullptr, first, nullptr, 1, 1, 1), 1);
    EXPECT_EQ(nk_xss_sense_on_dom(nullptr, s, nullptr, first, 0, 3, -1), -2);
    nk_free_srf(&s);
}

TEST(nk_xss_side, PoleSides)
{
    NkStart();
    NK_SURFACE* s = FlatGrid(3, 2);
    int f[4] = {9, 9, 9, 9};
    const double top[2] = {1.5, 2}, bottom[2] = {1.5, 0}, mid[2] = {1.5, 1};
    EXPECT_EQ(nk_xss_pole_sides(s, bottom, f), 0);  // no pole
    EXPECT_EQ(f[0] + f[1] + f[2] + f[3], 0);
    s->polev = 1;
    EXPECT_EQ(nk_xss_pole_sides(s, bottom, f), 1);
    EXPECT_EQ((std::vector<int>(f, f + 4)), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(nk_xss_pole_sides(s, top, f), 0);
    // closed in v: the pole at v's start is its end too
    s->formv = 1;
    EXPECT_EQ(nk_xss_pole_sides(s, top, f), 1);
    EXPECT_EQ((std::vector<int>(f, f + 4)), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(nk_xss_pole_sides(s, mid, f), 0);
    s->poleu = 2;
    const double right[2] = {3, 1};
    EXPECT_EQ(nk_xss_pole_sides(s, right, f), 1);
    EXPECT_EQ((std::vector<int>(f, f + 4)), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(nk_xss_pole_sides(nullptr, right, f), 0);
    EXPECT_EQ(f[1], 0);
    nk_free_srf(&s);
}

TEST(nk_xss_side, CrossingPointOfTwoPlanes)
{
    NkStart();
    NK_SURFACE* a = FlatGrid(1, 1);  // z = 0, normal +z
    NK_SURFACE* b = Wall();
    // A's side 0 (y = 0, running +x) crosses B at x = 0.5
    const NK_CSXD r = Rec(0.5, 0, 0.5, 0, 0, 0, 0);
    EXPECT_EQ(nk_xss_side_sense(a, b, a->node0, b->node0, 1, 0, &r), 1);
    EXPECT_EQ(nk_xss_side_sense(a, b, a->node0, b->node0, 1, 2, &r), -1);  // -Su
    NK_CSXD end = r;
    end.at_t_knot = 1;
    EXPECT_EQ(nk_xss_side_sense(a, b, a->node0, b->node0, 1, 0, &end), 3);
    const double uvA[2] = {0.5, 0}, uvB[2] = {0, 0.5};
    int err = 0;
    NK_XSS_PT* pt = nk_xss_side_pt(a, b, a->node0, b->node0, 1, 0, &r, uvA, uvB, nullptr, 7, &err);
    EXPECT_EQ(err, 0);
    ASSERT_NE(pt, nullptr);
    EXPECT_EQ(pt->next, pt);
    EXPECT_EQ(pt->tag, 7);
    EXPECT_EQ(pt->code, 1);
    const double P[3] = {0.5, 0, 0}, T[3] = {0, -1, 0};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(pt->P[k], P[k], 1e-15);
        EXPECT_NEAR(pt->T[k], T[k], 1e-15);
    }
    EXPECT_NEAR(pt->grpA.du, 0, 1e-15);
    EXPECT_NEAR(pt->grpA.dv, -1, 1e-15);
    EXPECT_NEAR(pt->grpB.du, -1, 1e-15);
    EXPECT_NEAR(pt->grpB.dv, 0, 1e-15);
    EXPECT_EQ(pt->grpA.snode, a->node0);
    EXPECT_EQ(pt->grpB.u, 0.0);
    nk_free_xss_pts(&pt);
    // without a side: code 4
    pt = nk_xss_side_pt(a, b, a->node0, b->node0, -1, 0, &r, uvA, uvB, nullptr, 0, &err);
    ASSERT_NE(pt, nullptr);
    EXPECT_EQ(pt->code, 4);
    nk_free_xss_pts(&pt);
    // parallel planes: no point and no error
    NK_SURFACE* c = FlatGrid(1, 1, 0.0);
    EXPECT_EQ(nk_xss_side_pt(a, c, a->node0, c->node0, 1, 0, &r, uvA, uvA, nullptr, 0, &err),
              nullptr);
    EXPECT_EQ(err, 0);
    // the common point of the two planes from a pair of nearby points
    const double uvA0[2] = {0.6, 0.3}, uvB0[2] = {0.3, 0.55};
    const double PA0[3] = {0.6, 0.3, 0}, PB0[3] = {0.5, 0.3, 0.05};
    double uvA1[2], uvB1[2], PA[3], PB[3], d = -1;
    EXPECT_GE(nk_xss_pt_refine2(a, b, uvA0, uvB0, PA0, PB0, uvA1, uvB1, PA, PB, &d), 1);
    EXPECT_NEAR(PA[0], 0.5, 1e-9);
    EXPECT_NEAR(PA[2], 0, 1e-9);
    EXPECT_NEAR(nk_v_dist(PA, PB, 3), 0, 1e-9);
    const double M[3] = {0.55, 0.3, 0.025};
    EXPECT_NEAR(d, nk_v_dist(PA, M, 3), 1e-15);
    nk_free_srf(&a);
    nk_free_srf(&b);
    nk_free_srf(&c);
}

TEST(nk_xss_side, CrossingOnAnInnerKnotLineHasTwoInstances)
{
    NkStart();
    NK_SURFACE* a = FlatGrid(2, 1);
    NK_SURFACE* b = Wall();
    NK_XSS_TNODE* ta = nk_xss_tree_build(a, nullptr, 1e-6);
    NK_XSS_TNODE* tb = nk_xss_tree_build(b, nullptr, 1e-6);
    NK_XSS_TNODE* la = nk_xss_first_leaf(ta);
    ASSERT_EQ(la->snode, a->node0);
    NK_XSS_PAIR pair{};
    pair.other = nk_xss_first_leaf(tb);
    NK_CSXD r = Rec(0.25, 0.25, 0.5, 0, 0, 0, 0);
    nk_v_set3(r.C, 1, 0.25, 0);
    nk_v_set3(r.S, 1, 0.25, 0);
    NK_XSS_XREF x;
    nk_xss_xref_set(&x, 1, la, &pair, 1, &r, 0);
    NK_XSS_WORK work{};
    work.srfA = a;
    work.srfB = b;
    NK_SNODE* snA[2] = {};
    NK_SNODE* snB[2] = {};
    double uvA[4], uvB[4], PA[3], PB[3];
    int side[2];
    ASSERT_EQ(nk_xss_side_spans(&work, &x, snA, snB, uvA, uvB, PA, PB, side), 2);
    EXPECT_EQ(snA[0], a->node0);
    EXPECT_EQ(snA[1], a->node0->unext);
    EXPECT_EQ(snB[0], b->node0);
    EXPECT_EQ(snB[1], b->node0);
    EXPECT_EQ(side[0], 1);
    EXPECT_EQ(side[1], 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(uvA[2 * i], 1.0);
        EXPECT_EQ(uvA[2 * i + 1], 0.25);
        EXPECT_EQ(uvB[2 * i], 0.25);
        EXPECT_EQ(uvB[2 * i + 1], 0.5);
    }
    EXPECT_EQ(nk_xss_xref_on_dom(&work, &x), 0);
    x.side = 3;
    EXPECT_EQ(nk_xss_xref_on_dom(&work, &x), 1);
    EXPECT_EQ(nk_xss_side_spans(&work, &x, snA, snB, uvA, uvB, PA, PB, side), 1);  // open edge
    nk_xss_tree_free(&ta);
    nk_xss_tree_free(&tb);
    nk_free_srf(&a);
    nk_free_srf(&b);
}

// The bowl z = x^2 + y^2 and the tilted ridge z = 0.6 - 0.5 y - 0.3 x^2 of
// 16 x 16 spans cross on their common domain side y = -1. From a start a
// little off the crossing the iteration settles 1e-10 below v = -1; the
// refined parameters are kept inside the domains, so a span holds them.
TEST(nk_xss_side, RefinedPointOnADomainSideStaysInTheDomain)
{
    NkStart();
    NK_SURFACE* a = QuadBowl(16);
    NK_SURFACE* b = QuadOpen(16);
    const double x = 0.2773500981126146, z = 1.0769230769230769;
    for (double sx : {-1.0, 1.0}) {
        const double off = -sx * 1e-9;
        const double uv0[2] = {sx * x, -1}, P0[3] = {sx * x + off, -1 - 1e-9, z + off};
        double uvA[2], uvB[2], PA[3], PB[3], d = 1;
        ASSERT_GE(nk_xss_pt_refine2(a, b, uv0, uv0, P0, P0, uvA, uvB, PA, PB, &d), 1);
        EXPECT_LT(d, 1e-6);
        for (double v : {uvA[1], uvB[1]}) {
            EXPECT_GE(v, -1.0);
            EXPECT_NEAR(v, -1.0, 1e-9);
        }
        EXPECT_NEAR(uvA[0], sx * x, 1e-8);
        EXPECT_EQ(nk_srf_find_span(uvA[0], uvA[1], a), 1);
        EXPECT_EQ(nk_srf_find_span(uvB[0], uvB[1], b), 1);
    }
    nk_free_srf(&a);
    nk_free_srf(&b);
}

}  // namespace nk_xss_side_test
