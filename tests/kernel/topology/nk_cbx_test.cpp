// Curve span-box trees (ranges, lazy halving, freeing with held nodes) and
// the intersection of free-form curves through the tree descent and the
// span-pair intersection, with lines and circles in closed form.
#include "tests/kernel/nk_crv_fixture.h"

#include <cmath>
#include <vector>

namespace nk_cbx_test {

namespace {

// Clamped uniform cubic on [0, n - 3] through the given control points.
NK_SPLINE* Cubic(const std::vector<double>& pts, int dim = 3)
{
    const int npts = (int)pts.size() / dim, nspan = npts - 3;
    std::vector<double> kn = {0, 0};
    for (int i = 0; i <= nspan; ++i)
        kn.push_back(i);
    kn.push_back(nspan);
    kn.push_back(nspan);
    return MakeBs(dim, 3, 0, kn, pts);
}

NK_CURVE* Wrap(NK_SPLINE* bs)
{
    NK_CURVE* c = nk_bs_to_crv(bs);
    nk_set_crv_box(c);
    return c;
}

const NK_CBX_SPAN* Range(const NK_SPANBOX* b) { return (const NK_CBX_SPAN*)b->span; }

std::vector<double> Wave(int n, double dx, double x0, double amp, double f, int cosine)
{
    std::vector<double> p;
    for (int i = 0; i < n; ++i) {
        p.push_back(x0 + dx * i);
        p.push_back(amp * (cosine ? std::cos(f * i) : std::sin(f * i)));
        p.push_back(0);
    }
    return p;
}

std::vector<double> S(const NK_XCC_HEADER* x)
{
    std::vector<double> s;
    const NK_CCXD* r = x->ccxd0;
    for (int i = 0; r && i < 100; ++i) {
        s.push_back(r->s);
        r = r->next;
        if (r == x->ccxd0)
            break;
    }
    return s;
}

} // namespace

TEST(nk_cbx, TreeRangesAndFreeing)
{
    NkStart();
    // one spline of five spans: 5 -> 3 + 2 -> single spans
    NK_CURVE* c = Wrap(Cubic(Wave(8, 1.0, 0, 1, 0.5, 0)));
    NK_SPANBOX* root = nk_bld_cbx(c);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Range(root)->count, 5);
    NK_SPANBOX* kid[2];
    int n = 0;
    EXPECT_EQ(nk_cbx_split(root, &n, kid, 3), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(Range(kid[0])->count, 3);
    EXPECT_EQ(Range(kid[1])->count, 2);
    EXPECT_EQ(*Range(kid[1])->node->t, 3.0);
    // each child's box holds the points of its spans only
    EXPECT_LT(kid[1]->box->max[0] - kid[1]->box->min[0], root->box->max[0] - root->box->min[0]);
    NK_SPANBOX* g[2];
    EXPECT_EQ(nk_cbx_split(kid[1], &n, g, 3), 0);
    NK_SPANBOX* leaf[2];
    EXPECT_EQ(nk_cbx_split(g[0], &n, leaf, 3), 1);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(leaf[0], g[0]);
    // freeing the root while a grandchild is held leaves it alive, detached
    g[0]->keep = 1;
    EXPECT_EQ(nk_free_cbx(kid[0], 3), kid[0]);  // has a parent: untouched
    EXPECT_EQ(nk_free_cbx(root, 3), nullptr);
    EXPECT_EQ(g[0]->parent, nullptr);
    g[0]->keep = 0;
    EXPECT_EQ(nk_free_cbx(g[0], 3), nullptr);
    nk_free((void**)&c);

    // three splines: 2 splines + a span range over the third
    NK_SPLINE* a = Cubic(Wave(5, 1.0, 0, 1, 0.5, 0));
    NK_SPLINE* b = Cubic(Wave(5, 1.0, 4, 1, 0.5, 0));
    NK_SPLINE* d = Cubic(Wave(6, 1.0, 8, 1, 0.5, 0));
    NK_CURVE* three = nk_bld_crv(3);
    for (NK_SPLINE* s : {a, b, d})
        nk_crv_add_bs(three, s);
    nk_set_crv_box(three);
    root = nk_bld_cbx(three);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Range(root)->node, nullptr);
    EXPECT_EQ(Range(root)->count, 3);
    EXPECT_EQ(nk_cbx_split(root, &n, kid, 3), 0);
    EXPECT_EQ(Range(kid[0])->node, nullptr);
    EXPECT_EQ(Range(kid[0])->count, 2);
    EXPECT_EQ(Range(kid[1])->bs, d);
    EXPECT_NE(Range(kid[1])->node, nullptr);
    EXPECT_EQ(Range(kid[1])->count, 3);
    EXPECT_EQ(Range(kid[1])->index, 3);
    nk_free_cbx(root, 3);
    nk_free((void**)&three);
}

TEST(nk_cbx, PairStackHoldsNodes)
{
    NkStart();
    NK_CURVE* c = Wrap(Cubic(Wave(5, 1.0, 0, 1, 0.5, 0)));
    NK_SPANBOX* r = nk_bld_cbx(c);
    NK_CBX_PAIR* top = nullptr;
    nk_cbx_pair_push(r, r, &top);
    EXPECT_EQ(r->keep, 2);
    EXPECT_EQ(nk_free_cbx(r, 3), r);
    NK_SPANBOX *a, *b;
    EXPECT_EQ(nk_cbx_pair_pop(&a, &b, &top), 1);
    EXPECT_EQ(r->keep, 0);
    EXPECT_EQ(nk_cbx_pair_pop(&a, &b, &top), 0);
    EXPECT_EQ(a, nullptr);
    nk_free_cbx(r, 3);
    nk_free((void**)&c);
}

TEST(nk_cbx, WavesCrossSevenTimes)
{
    NkStart();
    NK_CURVE* A = Wrap(Cubic(Wave(23, 0.5, 0, 2, 0.9, 0)));
    NK_CURVE* B = Wrap(Cubic(Wave(23, 0.5, 0.25, 1, 0.7, 1)));
    NK_XCC_HEADER* x = nk_bld_xcc_header(A, B, 1e-6, nullptr);
    int err = -1;
    nk_xcc_eps(x, &err);
    EXPECT_EQ(err, 0);
    const std::vector<double> want = {0.2576036714,  2.9361372341,  5.8089879552, 8.8820239626,
                                      12.3974354571, 16.1041126829, 19.5217343092};
    const std::vector<double> s = S(x);
    ASSERT_EQ(s.size(), want.size());
    for (size_t i = 0; i < s.size(); ++i)
        EXPECT_NEAR(s[i], want[i], 1e-8);
    // each is a crossing: apart on both sides
    for (const NK_CCXD* r = x->ccxd0;;) {
        EXPECT_EQ(r->from, 1);
        EXPECT_EQ(r->to, 1);
        EXPECT_LT(r->dist, 1e-9);
        r = r->next;
        if (r == x->ccxd0)
            break;
    }
    nk_free_xcc_header(&x);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

// The same waves with every weight 2 (a rational form of the same curves)
// cross at the same parameters: the span search's rational arithmetic
// agrees with its polynomial one.
TEST(nk_cbx, RationalWavesCrossWhereThePolynomialOnesDo)
{
    NkStart();
    auto weighted = [](const std::vector<double>& p) {
        std::vector<double> w;
        for (size_t i = 0; i < p.size(); i += 3)
            w.insert(w.end(), {p[i], p[i + 1], p[i + 2], 2.0});
        return w;
    };
    auto rational = [&](const std::vector<double>& p) {
        std::vector<double> kn = {0, 0};
        for (int i = 0; i <= 20; ++i)
            kn.push_back(i);
        kn.push_back(20);
        kn.push_back(20);
        return Wrap(MakeBs(3, 3, 1, kn, weighted(p)));
    };
    const std::vector<double> pa = Wave(23, 0.5, 0, 2, 0.9, 0), pb = Wave(23, 0.5, 0.25, 1, 0.7, 1);
    NK_CURVE* A = Wrap(Cubic(pa));
    NK_CURVE* B = Wrap(Cubic(pb));
    NK_CURVE* RA = rational(pa);
    NK_CURVE* RB = rational(pb);
    NK_XCC_HEADER* x = nk_bld_xcc_header(A, B, 1e-6, nullptr);
    NK_XCC_HEADER* rx = nk_bld_xcc_header(RA, RB, 1e-6, nullptr);
    int err = -1, rerr = -1;
    nk_xcc_eps(x, &err);
    nk_xcc_eps(rx, &rerr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(rerr, 0);
    const std::vector<double> s = S(x), rs = S(rx);
    ASSERT_EQ(s.size(), 7u);
    ASSERT_EQ(rs.size(), s.size());
    for (size_t i = 0; i < s.size(); ++i)
        EXPECT_NEAR(rs[i], s[i], 1e-12) << i;
    nk_free_xcc_header(&x);
    nk_free_xcc_header(&rx);
    for (NK_CURVE* c : {A, B, RA, RB})
        nk_free((void**)&c);
}

TEST(nk_cbx, SplineAgainstLineAndCircle)
{
    NkStart();
    // y = sin-like cubic crossing the x axis segment, and a circle
    NK_CURVE* w = Wrap(Cubic(Wave(9, 1.0, 0, 1.5, 0.8, 0)));
    const double P[3] = {-1, 0, 0}, Q[3] = {9, 0, 0};
    NK_CURVE* l = nk_crv_line(P, Q, 3);
    NK_XCC_HEADER* x = nk_bld_xcc_header(w, l, 1e-6, nullptr);
    int err = -1;
    nk_xcc_eps(x, &err);
    EXPECT_EQ(err, 0);
    const std::vector<double> s = S(x);
    ASSERT_FALSE(s.empty());
    for (const NK_CCXD* r = x->ccxd0;;) {
        double Y[3];
        nk_eval_crv_pt(r->s, w, Y);
        EXPECT_NEAR(Y[1], 0.0, 1e-9);
        EXPECT_NEAR(r->B[0], Y[0], 1e-9);
        r = r->next;
        if (r == x->ccxd0)
            break;
    }
    EXPECT_EQ(s.front(), 0.0);  // the wave starts on the line
    nk_free_xcc_header(&x);

    int code = 0;
    const double C0[3] = {4, -1, 0}, C1[3] = {5, 0, 0}, C2[3] = {4, 1, 0};
    NK_CURVE* cir = nk_crv_cir_3pt(C0, C1, C2, 3, &code);
    ASSERT_NE(cir, nullptr);
    x = nk_bld_xcc_header(w, cir, 1e-6, nullptr);
    nk_xcc_eps(x, &err);
    EXPECT_EQ(err, 0);
    ASSERT_GE(S(x).size(), 2u);
    for (const NK_CCXD* r = x->ccxd0;;) {
        double Y[3];
        nk_eval_crv_pt(r->s, w, Y);
        EXPECT_NEAR(std::hypot(Y[0] - 4, Y[1]), 1.0, 1e-9);
        r = r->next;
        if (r == x->ccxd0)
            break;
    }
    nk_free_xcc_header(&x);
    nk_free((void**)&cir);
    nk_free((void**)&l);
    nk_free((void**)&w);
}

// The wave and the circle of the case above shrunk together: the crossings
// keep their parameters on the wave at every size. A small circle's
// closed form is as large as the fourth power of its size; read on a
// fixed scale it was taken for one that vanishes and the crossings were
// lost.
TEST(nk_cbx, SplineAgainstASmallCircle)
{
    NkStart();
    std::vector<double> want;
    for (const double k : {1.0, 0.01, 0.001}) {
        std::vector<double> p = Wave(9, 1.0, 0, 1.5, 0.8, 0);
        for (double& x : p)
            x *= k;
        NK_CURVE* w = Wrap(Cubic(p));
        int code = 0, err = -1;
        const double C0[3] = {4 * k, -k, 0}, C1[3] = {5 * k, 0, 0}, C2[3] = {4 * k, k, 0};
        NK_CURVE* cir = nk_crv_cir_3pt(C0, C1, C2, 3, &code);
        ASSERT_NE(cir, nullptr);
        NK_XCC_HEADER* x = nk_bld_xcc_header(w, cir, 1e-6, nullptr);
        nk_xcc_eps(x, &err);
        EXPECT_EQ(err, 0);
        const std::vector<double> s = S(x);
        if (want.empty())
            want = s;
        ASSERT_GE(want.size(), 2u);
        ASSERT_EQ(s.size(), want.size()) << k;
        for (size_t i = 0; i < s.size(); ++i)
            EXPECT_NEAR(s[i], want[i], 1e-6) << k;
        nk_free_xcc_header(&x);
        nk_free((void**)&cir);
        nk_free((void**)&w);
    }
}

TEST(nk_cbx, SplinesRunningTogether)
{
    NkStart();
    NK_SPLINE* a = Cubic(Wave(8, 1.0, 0, 1, 0.5, 0));
    NK_SPLINE* same = (NK_SPLINE*)nk_copy(a);
    NK_SPLINE* rev = (NK_SPLINE*)nk_copy(a);
    nk_bs_rev(rev);
    NK_SPLINE* part = nk_bs_sub(1.0, 4.0, a);
    int err = -1;
    EXPECT_EQ(nk_bs_coinc(a, same, 1e-6, &err), 1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(nk_bs_coinc(a, rev, 1e-6, &err), -1);
    EXPECT_EQ(nk_bs_coinc(a, part, 1e-6, &err), 0);
    // a copy moved off by 1e-3: apart within 1e-6, together within 1e-2 with
    // that deviation
    NK_SPLINE* off = (NK_SPLINE*)nk_copy(a);
    for (NK_NODE* p = off->node0; p; p = p->next)
        if (p->Pw)
            p->Pw[2] += 1e-3;
    nk_set_bs_box(off);
    double dev = 0.0;
    EXPECT_EQ(nk_bs_coinc_dev(a, off, 1e-6, &dev, &err), 0);
    EXPECT_EQ(nk_bs_coinc_dev(a, off, 1e-2, &dev, &err), 1);
    EXPECT_NEAR(dev, 1e-3, 1e-9);
    for (NK_SPLINE* s : {a, same, rev, part, off})
        nk_bs_free(&s);
}

TEST(nk_cbx, OverlappingArcsOfOneCircle)
{
    NkStart();
    const double O[3] = {0, 0, 0}, N[3] = {0, 0, 1}, X[3] = {1, 0, 0};
    const double q = std::acos(-1.0) / 4;
    NK_CURVE* a = nk_bs_to_crv(nk_bs_arc_cen(O, N, 1.0, X, 0, 2 * q, 3));
    NK_CURVE* b = nk_bs_to_crv(nk_bs_arc_cen(O, N, 1.0, X, q, 3 * q, 3));
    nk_set_crv_box(a);
    nk_set_crv_box(b);
    NK_XCC_HEADER* x = nk_bld_xcc_header(a, b, 1e-6, nullptr);
    int err = -1;
    nk_xcc_eps(x, &err);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(S(x).size(), 2u);
    const NK_CCXD* first = x->ccxd0;
    const NK_CCXD* last = first->next;
    double P[3], Q[3];
    nk_eval_crv_pt(first->s, a, P);
    nk_eval_crv_pt(last->s, a, Q);
    EXPECT_NEAR(P[0], std::cos(q), 1e-9);  // the overlap runs from 45 to 90 degrees
    EXPECT_NEAR(Q[1], 1.0, 1e-9);
    EXPECT_EQ(first->to, 0);
    EXPECT_EQ(last->from, 0);
    nk_free_xcc_header(&x);
    nk_free((void**)&a);
    nk_free((void**)&b);
}

TEST(nk_cbx, DegreeBeyondReachFailsCleanly)
{
    NkStart();
    // a straight degree-33 span: its polynomials would not fit; the span
    // declines with an error and nothing is overrun
    NK_SPLINE* bs = nk_bld_bs_kn(3, nullptr, nullptr, 0, 33, 1, 0, 0, 1);
    int i = 0;
    for (NK_NODE* p = bs->node0; p; p = p->next)
        if (p->Pw) {
            p->Pw[0] = p->Pw[1] = 0.0;
            p->Pw[2] = -1.0 + 2.0 * i++ / 33.0;
        }
    nk_set_bs_box(bs);
    NK_CURVE* c = nk_bs_to_crv(bs);
    nk_set_crv_box(c);
    const double P0[3] = {-1, -1, 0}, P1[3] = {1, -1, 0}, P2[3] = {-1, 1, 0};
    NK_SURFACE* pln = nk_srf_pln_3pt(P0, P1, P2);
    NK_XCS_HEADER* x = nk_bld_xcs_header(c, pln, 1e-6, nullptr);
    int err = 0;
    nk_x_cs_eps(x, &err);
    EXPECT_EQ(err, 1);
    nk_free_xcs_header(&x);
    nk_free((void**)&pln);
    nk_free((void**)&c);
}

TEST(nk_cbx, EndContactsAndSpansOnALine)
{
    NkStart();
    // two cubics meeting end to start and going apart: one record there
    NK_CURVE* a = Wrap(Cubic({0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0}));
    NK_CURVE* b = Wrap(Cubic({3, 0, 0, 4, -1, 0, 5, -1, 0, 6, 0, 0}));
    NK_XCC_HEADER* x = nk_bld_xcc_header(a, b, 1e-6, nullptr);
    int err = -1;
    nk_xcc_eps(x, &err);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(S(x).size(), 1u);
    EXPECT_EQ(x->ccxd0->s, 1.0);
    EXPECT_EQ(x->ccxd0->t, 0.0);
    EXPECT_EQ(x->ccxd0->from, 1);
    EXPECT_EQ(x->ccxd0->to, -1);
    nk_free_xcc_header(&x);
    nk_free((void**)&a);
    nk_free((void**)&b);

    // a straight quadratic lying on a longer line: its ends bound the overlap
    NK_CURVE* q = Wrap(MakeBs(3, 2, 0, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 0, 2, 0, 0}));
    const double P[3] = {-1, 0, 0}, Q[3] = {3, 0, 0};
    NK_CURVE* l = nk_crv_line(P, Q, 3);
    x = nk_bld_xcc_header(q, l, 1e-6, nullptr);
    nk_xcc_eps(x, &err);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(S(x), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(x->ccxd0->to, 0);
    EXPECT_EQ(x->ccxd0->next->from, 0);
    EXPECT_NEAR(x->ccxd0->next->B[0], 2.0, 1e-12);
    nk_free_xcc_header(&x);
    nk_free((void**)&q);
    nk_free((void**)&l);
}

TEST(nk_cbx, SeamOfAClosedCurve)
{
    NkStart();
    int code = 0;
    const double C0[3] = {1, 0, 0}, C1[3] = {0, 1, 0}, C2[3] = {-1, 0, 0};
    NK_CURVE* cir = nk_crv_cir_3pt(C0, C1, C2, 3, &code);
    ASSERT_NE(cir, nullptr);
    ASSERT_GT(cir->form, 0);
    const double P[3] = {-2, 0, 0}, Q[3] = {2, 0, 0};
    NK_CURVE* l = nk_crv_line(P, Q, 3);
    NK_XCC_HEADER* x = nk_bld_xcc_header(cir, l, 1e-6, nullptr);
    int err = -1;
    nk_xcc_eps(x, &err);
    EXPECT_EQ(err, 0);
    // the seam point is found at the circle's start and at its end; the
    // two records agree on their sides
    const std::vector<double> s = S(x);
    ASSERT_EQ(s.size(), 3u);
    const NK_CCXD* first = x->ccxd0;
    const NK_CCXD* last = first->prev;
    EXPECT_NEAR(last->A[0], 1.0, 1e-12);
    EXPECT_NEAR(first->A[0], 1.0, 1e-12);
    EXPECT_EQ(first->from, last->from);
    EXPECT_EQ(first->to, last->to);
    nk_free_xcc_header(&x);
    nk_free((void**)&l);
    nk_free((void**)&cir);
}

TEST(nk_cbx, ArcRectangleRejectsFarSegments)
{
    NkStart();
    const double O[3] = {0, 0, 0}, N[3] = {0, 0, 1}, X[3] = {1, 0, 0};
    NK_SPLINE* arc = nk_bs_arc_cen(O, N, 1.0, X, 0, std::acos(-1.0) / 2, 3);
    ASSERT_NE(arc, nullptr);
    // the quarter arc lies between its chord x + y = 1 and the line through
    // (cos 45, sin 45) parallel to it
    struct Case {
        double P0[3], P1[3];
        int near;
    } cases[] = {
        {{0, 0, 0}, {0.2, 0.2, 0}, 0},                 // inside the circle, short of the chord
        {{0.5, 0.5, 0}, {2, 2, 0}, 1},                 // runs through the arc
        {{0.5 + 0.5 * std::sqrt(0.5) + 0.1, 0.5 + 0.5 * std::sqrt(0.5) + 0.1, 0}, {3, 3, 0}, 0},
        {{0, 0, 0.5}, {1, 1, 0.5}, 0},                 // above the arc's plane
    };
    for (const Case& c : cases)
        EXPECT_EQ(nk_xcc_arc_line_near(arc, c.P0, c.P1, 1e-6), c.near) << c.P0[0];
    nk_bs_free(&arc);
}

TEST(nk_cbx, CurveOfSeveralSplines)
{
    NkStart();
    // two cubics joined at (3, 0, 0), each crossing y = 0.5 once
    NK_CURVE* c = nk_bld_crv(3);
    nk_crv_add_bs(c, Cubic({0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0}));
    NK_SPLINE* second = Cubic({3, 0, 0, 4, 1, 0, 5, 1, 0, 6, 0, 0});
    NK_NODE* p = second->node0;
    while (p->prev)
        p = p->prev;
    for (const NK_KNOT* last = nullptr; p; p = p->next)
        if (p->t != last) {
            last = p->t;
            *p->t += 1.0;  // each cell once: the second runs on [1, 2]
        }
    nk_crv_add_bs(c, second);
    nk_set_crv_box(c);
    const double P[3] = {-1, 0.5, 0}, Q[3] = {7, 0.5, 0};
    NK_CURVE* l = nk_crv_line(P, Q, 3);
    NK_XCC_HEADER* x = nk_bld_xcc_header(c, l, 1e-6, nullptr);
    int err = -1;
    nk_xcc_eps(x, &err);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(S(x).size(), 4u);
    EXPECT_LT(S(x)[1], 1.0);
    EXPECT_GT(S(x)[2], 1.0);
    for (const NK_CCXD* r = x->ccxd0;;) {
        EXPECT_NEAR(r->A[1], 0.5, 1e-9);
        r = r->next;
        if (r == x->ccxd0)
            break;
    }
    nk_free_xcc_header(&x);
    nk_free((void**)&l);
    nk_free((void**)&c);
}

}  // namespace nk_cbx_test
