// Cutting a twinned box edge at a contact point.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <vector>

namespace nk_te_contact_test {

namespace {

struct HookCall {
    int routine, errnum, eclass, severity;
};
std::vector<HookCall> g_calls;

int Record(int routine, int errnum, int eclass, int severity, int* err)
{
    g_calls.push_back({routine, errnum, eclass, severity});
    if (err)
        *err = routine;
    return routine;
}

// A tedge of the box that owns its edge, with a twin.
NK_TEDGE* OwnedEdge(NK_SHELL* sh)
{
    NK_FACE* f = sh->face0;
    for (int i = 0; i < 6; ++i, f = f->next) {
        NK_TEDGE* te = f->bnd0->te0;
        for (int k = 0; k < 4; ++k, te = te->next)
            if (te->edge && te->twin)
                return te;
    }
    return nullptr;
}

} // namespace

TEST(nk_te_contact, SplitAnInteriorPointOfATwinnedEdge)
{
    NkStart();
    const double P0[3] = {0, 0, 0}, S[3] = {4, 2, 1};
    NK_SHELL* sh = nk_sh_box_solid(P0, S);
    NK_TEDGE* te = OwnedEdge(sh);
    ASSERT_NE(te, nullptr);
    NK_TEDGE* tw = te->twin;
    const int gcon = te->gcon;
    double d[2], P[3];
    ASSERT_EQ(nk_crv_domain(te->edge, d), 0);
    const double t = 0.25 * d[0] + 0.75 * d[1];
    nk_eval_crv_pt(t, te->edge, P);
    int err = 0;
    EXPECT_EQ(nk_te_split_pt(t, te, P, &err), te);
    EXPECT_EQ(err, 0);
    NK_TEDGE* a = te;
    NK_TEDGE* b = te->next;
    ASSERT_NE(b, tw);
    // Two pairs, each sharing one 3-D piece that meets at P.
    EXPECT_EQ(a->twin->twin, a);
    EXPECT_EQ(b->twin->twin, b);
    EXPECT_NE(a->twin, b->twin);
    EXPECT_TRUE(a->twin == tw || b->twin == tw);
    for (NK_TEDGE* x : {a, b}) {
        EXPECT_NE(x->edge == nullptr, x->twin->edge == nullptr);
        EXPECT_EQ(x->gcon, gcon);
        EXPECT_EQ(x->twin->gcon, gcon);
    }
    double Q[3], R[3], da[2], db[2];
    ASSERT_EQ(nk_crv_domain(nk_te_edge(a), da), 0);
    ASSERT_EQ(nk_crv_domain(nk_te_edge(b), db), 0);
    nk_eval_crv_pt(da[1], nk_te_edge(a), Q);
    nk_eval_crv_pt(db[0], nk_te_edge(b), R);
    EXPECT_LT(nk_v_dist(Q, P, 3), 1e-9);
    EXPECT_LT(nk_v_dist(R, P, 3), 1e-9);

    // At a vertex within 1e-10: nothing is cut, the tedge ending there
    // answers.
    NK_TEDGE* before = b->next;
    EXPECT_EQ(nk_te_split_pt(db[1] - 1e-11, b, nullptr, &err), b);
    EXPECT_EQ(nk_te_split_pt(da[0] + 1e-11, a, nullptr, &err), a->prev);
    EXPECT_EQ(b->next, before);

    // Outside the edge: NULL and one report.
    NK_ERR_FN old = nk_err_hook;
    nk_err_hook = Record;
    g_calls.clear();
    err = 0;
    EXPECT_EQ(nk_te_split_pt(db[1] + 1.0, b, nullptr, &err), nullptr);
    nk_err_hook = old;
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].routine, 6958);
    EXPECT_EQ(g_calls[0].errnum, 1);
    EXPECT_EQ(g_calls[0].eclass, 909);
    EXPECT_EQ(g_calls[0].severity, 2);
    EXPECT_NE(err, 0);
    nk_free((void**)&sh);
}

namespace {

// An open tedge along the 3-D polyline pts (z = 0) on its own face over the
// plane patch x, y in [-1, 5] x [-1, 1] (parameters equal to x and y).
NK_TEDGE* OpenTedge(std::vector<double> pts, std::vector<double> params = {})
{
    NK_SURFACE* s = MakeSurface(3, 0, 1, 1, 0, {-1, 5}, {-1, 1},
                                {-1, -1, 0, 5, -1, 0, -1, 1, 0, 5, 1, 0});
    nk_set_sbox(s);
    std::vector<NK_SPLINE*> e, p;
    double t = 0;
    for (size_t i = 0; i + 5 < pts.size(); i += 3) {
        const double* a = &pts[i];
        const double* b = &pts[i + 3];
        const double len = nk_v_dist(a, b, 3);
        e.push_back(MakeLine(3, a, b, t, t + len));
        p.push_back(MakeLine(2, a, b, t, t + len));
        t += len;
    }
    if (!params.empty()) {
        // One degree-1 spline through the points at the given knots.
        for (NK_SPLINE* x : e)
            nk_free((void**)&x);
        for (NK_SPLINE* x : p)
            nk_free((void**)&x);
        std::vector<double> p2;
        for (size_t i = 0; i < pts.size(); i += 3)
            p2.insert(p2.end(), {pts[i], pts[i + 1]});
        e = {MakeSpline(3, 1, 0, 0, params, pts)};
        p = {MakeSpline(2, 1, 0, 0, params, p2)};
    }
    NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, MakeCurve(e, 0), 0, 0, -1, 1,
                             MakeCurve(p, 0), 0, nullptr);
    NK_BOUNDARY* b = nk_bld_bnd(nullptr, nullptr, nullptr, 0, te);
    nk_bld_face(nullptr, nullptr, nullptr, s, 0, 0, b);
    return te;
}

void FreeFace(NK_TEDGE* te)
{
    NK_FACE* f = te->owner->owner;
    nk_free((void**)&f);
}

double EndX(NK_TEDGE* te, int end)
{
    NK_CURVE* E = nk_te_edge(te);
    double d[2], P[3];
    nk_crv_domain(E, d);
    nk_eval_crv_pt(d[end], E, P);
    return P[0];
}

} // namespace

TEST(nk_te_contact, OverlappingTedgesArePairedOnTheirCommonStretch)
{
    NkStart();
    NK_TEDGE* A = OpenTedge({0, 0, 0, 3, 0, 0});
    NK_TEDGE* B = OpenTedge({4, 0, 0, 1, 0, 0});
    int err = 0;
    EXPECT_EQ(nk_te_pair_overlap(A, B, 0.01, &err), 1);
    EXPECT_EQ(err, 0);
    // A cut at x = 1, B at x = 3; the pieces over [1, 3] are twins and A's
    // keeps the 3-D edge.
    NK_TEDGE* a2 = A->next;
    NK_TEDGE* b2 = B->next;
    ASSERT_NE(a2, A);
    ASSERT_NE(b2, B);
    EXPECT_NEAR(EndX(A, 1), 1.0, 1e-9);
    EXPECT_NEAR(EndX(B, 1), 3.0, 1e-9);
    EXPECT_EQ(a2->twin, b2);
    EXPECT_EQ(b2->twin, a2);
    EXPECT_NE(a2->edge, nullptr);
    EXPECT_EQ(b2->edge, nullptr);
    EXPECT_EQ(A->twin, nullptr);
    EXPECT_EQ(B->twin, nullptr);
    FreeFace(A);
    FreeFace(B);

    // Edges of several splines, broken at different places along the
    // common stretch, pair there too.
    A = OpenTedge({0, 0, 0, 1.5, 0, 0, 3, 0, 0});
    B = OpenTedge({4, 0, 0, 2, 0, 0, 1, 0, 0});
    EXPECT_EQ(nk_te_pair_overlap(A, B, 0.01, &err), 1);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(EndX(A, 1), 1.0, 1e-9);
    EXPECT_NEAR(EndX(B, 1), 3.0, 1e-9);
    EXPECT_EQ(A->next->twin, B->next);
    EXPECT_EQ(B->next->twin, A->next);
    FreeFace(A);
    FreeFace(B);

    // A B leaving the line at both ends cuts nothing.
    A = OpenTedge({0, 0, 0, 3, 0, 0});
    B = OpenTedge({2, 1, 0, 2, 0, 0, 1, 0, 0, 1, -1, 0});
    EXPECT_EQ(nk_te_pair_overlap(A, B, 0.01, &err), 0);
    EXPECT_EQ(A->next, A);
    FreeFace(A);
    FreeFace(B);
}


TEST(nk_te_contact, PointMatchGivesThePedgeDataOfAPointOnTheEdge)
{
    NkStart();
    const double P0[3] = {0, 0, 0}, S[3] = {4, 2, 1};
    NK_SHELL* sh = nk_sh_box_solid(P0, S);
    NK_TEDGE* te = OwnedEdge(sh);
    ASSERT_NE(te, nullptr);
    double d[2], P[3], T[3];
    ASSERT_EQ(nk_crv_domain(te->edge, d), 0);
    const double t = 0.7 * d[0] + 0.3 * d[1];
    nk_eval_crv_pt_tan(t, te->edge, P, T);
    for (NK_TEDGE* x : {te, te->twin}) {
        NK_SURFACE* srf = x->owner->owner->srf;
        for (int dir : {1, -1}) {
            double tp = 0, Po[3], To[3], uv[2], duv[2];
            int err = 0;
            ASSERT_EQ(nk_te_pt_match(x, t, dir, 1e-6, P, T, &tp, Po, To, uv, duv, &err), 1);
            EXPECT_EQ(err, 0);
            // The pedge at tp and the surface at uv give P.
            double w[2], Q[3], R[3];
            nk_eval_crv_pt(tp, x->pedge, w);
            nk_eval_srf_pt(w[0], w[1], srf, Q);
            nk_eval_srf_pt(uv[0], uv[1], srf, R);
            EXPECT_LT(nk_v_dist(Q, P, 3), 1e-9);
            EXPECT_LT(nk_v_dist(R, P, 3), 1e-9);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(To[c], dir * T[c]);
            // duv maps onto the tangent, reversed along a reversed tedge.
            double Pd[3], Td[3];
            double dd[2] = {duv[0], duv[1]};
            ASSERT_EQ(nk_srf_uv_tan(srf, uv, dd, Pd, Td), 1);
            const double sign = (x->revedge ? -1.0 : 1.0) * dir;
            EXPECT_NEAR(nk_v_dot(Td, T, 3), sign, 1e-9);
        }
    }
    // A point off the edge does not match.
    double far[3] = {P[0], P[1], P[2]};
    far[2] += 0.1;
    far[1] += 0.1;
    double tp = 0, Po[3], To[3], uv[2], duv[2];
    int err = 0;
    EXPECT_EQ(nk_te_pt_match(te, t, 1, 1e-6, far, T, &tp, Po, To, uv, duv, &err), 0);
    nk_free((void**)&sh);
}

TEST(nk_te_contact, SplitKnotMovesTheEdgeKnotOntoThePedgeParameter)
{
    NkStart();
    // The pedge runs over [0, 3] and the edge over [0, 6]: the point x = 1
    // is at pedge parameter 1 and edge parameter 2.
    NK_TEDGE* te = OpenTedge({0, 0, 0, 3, 0, 0});
    nk_crv_reparam(te->edge, 0.0, 6.0);
    double P[3] = {1, 0, 0}, T[3] = {1, 0, 0}, uv[2] = {1, 0}, duv[2] = {1, 0};
    int err = 0;
    NK_TEDGE* nt = nk_te_split_knot(te, 1.0, 2.0, uv, duv, P, T, &err);
    ASSERT_NE(nt, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(te->next, nt);
    double a[2], b[2], pa[2], pb[2];
    nk_crv_domain(te->edge, a);
    nk_crv_domain(nt->edge, b);
    nk_crv_domain(te->pedge, pa);
    nk_crv_domain(nt->pedge, pb);
    // The edge halves meet the pedge halves' parameters at the cut.
    EXPECT_EQ(pa[1], 1.0);
    EXPECT_EQ(pb[0], 1.0);
    EXPECT_NEAR(a[1], 1.0, 1e-12);
    EXPECT_NEAR(b[0], 1.0, 1e-12);
    EXPECT_EQ(a[0], 0.0);
    EXPECT_EQ(b[1], 6.0);
    const double xs[][2] = {{a[1], 1.0}, {b[0], 1.0}, {b[1], 3.0}, {a[0], 0.0}};
    for (const auto& x : xs) {
        double Q[3];
        nk_eval_crv_pt(x[0], x[0] <= a[1] && x[0] != b[0] ? te->edge : nt->edge, Q);
        EXPECT_NEAR(Q[0], x[1], 1e-12);
        EXPECT_NEAR(Q[1], 0.0, 1e-12);
    }
    // A parameter on no spline of the edge: nothing is done.
    EXPECT_EQ(nk_te_split_knot(te, 0.5, 7.0, uv, duv, P, T, &err), nullptr);
    EXPECT_EQ(te->next, nt);
    // A cut within the knot tolerance of an end is refused, nothing changed.
    err = 0;
    const double near_end = 1.0 - 1e-11;
    double q[2] = {near_end, 0};
    EXPECT_EQ(nk_te_split_knot(te, near_end, near_end, q, duv, P, T, &err), nullptr);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(te->next, nt);
    nk_crv_domain(te->pedge, pa);
    EXPECT_EQ(pa[1], 1.0);
    FreeFace(te);
}

TEST(nk_te_contact, PairedPedgeFollowsTheKeptEdge)
{
    NkStart();
    // B runs from x = 4 to x = 1 on one spline of two spans of unequal
    // speed (knots 0, 1, 4 at x = 4, 2, 1); A's edge is parametrised by x.
    NK_TEDGE* A = OpenTedge({0, 0, 0, 3, 0, 0});
    NK_TEDGE* B = OpenTedge({4, 0, 0, 2, 0, 0, 1, 0, 0}, {0, 1, 4});
    int err = 0;
    ASSERT_EQ(nk_te_pair_overlap(A, B, 0.01, &err), 1);
    EXPECT_EQ(err, 0);
    NK_TEDGE* K = A->next;
    NK_TEDGE* L = B->next;
    ASSERT_EQ(K->twin, L);
    ASSERT_EQ(L->edge, nullptr);
    EXPECT_EQ(L->revedge, 1);
    double d[2];
    nk_crv_domain(L->pedge, d);
    EXPECT_NEAR(d[0], -3.0, 1e-9);
    EXPECT_NEAR(d[1], -1.0, 1e-9);
    // Every pedge point at s lies where K's edge is at -s.
    for (int k = 0; k <= 8; ++k) {
        const double s = d[0] + k * (d[1] - d[0]) / 8;
        double uv[2], Q[3];
        nk_eval_crv_pt(s, L->pedge, uv);
        nk_eval_crv_pt(-s, K->edge, Q);
        EXPECT_NEAR(uv[0], Q[0], 1e-9) << s;
    }
    FreeFace(A);
    FreeFace(B);
}

}  // namespace nk_te_contact_test
