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
NK_TEDGE* OpenTedge(std::vector<double> pts)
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

    // A B leaving the line at both ends cuts nothing.
    A = OpenTedge({0, 0, 0, 3, 0, 0});
    B = OpenTedge({2, 1, 0, 2, 0, 0, 1, 0, 0, 1, -1, 0});
    EXPECT_EQ(nk_te_pair_overlap(A, B, 0.01, &err), 0);
    EXPECT_EQ(A->next, A);
    FreeFace(A);
    FreeFace(B);
}

}  // namespace nk_te_contact_test
