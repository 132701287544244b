// Pedge parameters matching an edge parameter on both sides of a twin
// pair, and a tedge without any 3-D edge.
#include <gtest/gtest.h>

#include "tests/kernel/nk_crease_fixture.h"
#include "src/nk/nkapi.h"

#include <vector>

namespace nk_te_param_test {

TEST(nk_te_pedge_t, BothSidesAndNoEdge)
{
    NkStart();
    Crease c(1e-3, 1e-3, 1e-3, 0);
    double tp = 9, tq = 9;
    ASSERT_EQ(nk_te_pedge_t(c.own, 1.2, &tp, &tq), 0);
    EXPECT_NEAR(tp, 0.6, 1e-9);
    EXPECT_NEAR(tq, 0.6, 1e-9);
    ASSERT_EQ(nk_te_pedge_t(c.twin, 0.5, &tp, nullptr), 0);  // the twin's own edge is its twin's
    EXPECT_NEAR(tp, 0.25, 1e-9);
    NK_CURVE* edge = c.own->edge;
    c.own->edge = nullptr;
    EXPECT_EQ(nk_te_pedge_t(c.own, 0.3, &tp, &tq), -1);
    EXPECT_EQ(tp, 0.3);
    EXPECT_EQ(tq, -0.3);
    EXPECT_EQ(nk_te_pedge_t(c.own, 0.3, &tp, nullptr), 0);
    c.own->edge = edge;
}

namespace {

std::vector<NK_TEDGE*> LoopOf(NK_TEDGE* te)
{
    std::vector<NK_TEDGE*> v;
    NK_TEDGE* t = te->owner->te0;
    do {
        v.push_back(t);
        t = t->next;
    } while (t != te->owner->te0 && v.size() < 100);
    return v;
}

// The tedge of the box owning the edge from A to B (either way).
NK_TEDGE* EdgeBetween(NK_SHELL* sh, const double* A, const double* B)
{
    for (NK_FACE* f = sh->face0; f; f = f->next == sh->face0 ? nullptr : f->next)
        for (NK_TEDGE* te : LoopOf(f->bnd0->te0)) {
            if (!te->edge)
                continue;
            double P[3], Q[3];
            nk_crv_end_pt(te->edge, 0, P);
            nk_crv_end_pt(te->edge, 1, Q);
            if ((nk_v_dist(P, A, 3) < 1e-12 && nk_v_dist(Q, B, 3) < 1e-12) ||
                (nk_v_dist(P, B, 3) < 1e-12 && nk_v_dist(Q, A, 3) < 1e-12))
                return te;
        }
    return nullptr;
}

// Each tedge's pedge, mapped onto its surface, meets its 3-D edge at both
// ends, and each loop closes up in the parameter plane.
void ExpectLoopConsistent(NK_TEDGE* any)
{
    std::vector<NK_TEDGE*> loop = LoopOf(any);
    NK_SURFACE* srf = any->owner->owner->srf;
    for (size_t i = 0; i < loop.size(); ++i) {
        NK_TEDGE* te = loop[i];
        double d[2];
        ASSERT_EQ(nk_crv_domain(te->pedge, d), 0);
        for (double s : d) {
            double uv[2], S[3], C[3];
            nk_eval1_0(s, te->pedge, uv);
            nk_eval_srf_pt(uv[0], uv[1], srf, S);
            nk_eval1_0(te->revedge ? -s : s, nk_te_edge(te), C);
            EXPECT_NEAR(nk_v_dist(S, C, 3), 0.0, 1e-9) << i;
        }
        double E[2], F[2];
        nk_crv_end_pt(te->pedge, 1, E);
        nk_crv_end_pt(loop[(i + 1) % loop.size()]->pedge, 0, F);
        EXPECT_NEAR(nk_v_dist(E, F, 2), 0.0, 1e-9) << i;
    }
}

}  // namespace

TEST(nk_te_split, BoxEdgeWithItsTwin)
{
    NkStart();
    const double O[3] = {0, 0, 0}, S[3] = {1, 1, 1}, X[3] = {1, 0, 0}, M[3] = {0.5, 0, 0};
    NK_SHELL* box = nk_sh_box_solid(O, S);
    NK_TEDGE* te = EdgeBetween(box, O, X);
    ASSERT_NE(te, nullptr);
    NK_TEDGE* tw = te->twin;
    ASSERT_NE(tw, nullptr);
    double t = 0, tp = 0, tq = 0;
    ASSERT_EQ(nk_te_pt_params(te, M, &t, &tp, &tq), 0);
    // Refused within 1e-10 of an end: nothing changes.
    double d[2];
    nk_crv_domain(te->edge, d);
    NK_CURVE* edge = te->edge;
    NK_CURVE* pedge = te->pedge;
    EXPECT_EQ(nk_te_split(te, d[0] + 5e-11, tp, tq), -1);
    EXPECT_EQ(nk_te_split(te, t, tp, 1e9), -1);
    EXPECT_EQ(te->edge, edge);
    EXPECT_EQ(te->pedge, pedge);
    EXPECT_EQ(LoopOf(te).size(), 4u);

    ASSERT_EQ(nk_te_split(te, t, tp, tq), 0);
    EXPECT_EQ(LoopOf(te).size(), 5u);
    EXPECT_EQ(LoopOf(tw).size(), 5u);
    NK_TEDGE* nt = te->next;
    ASSERT_NE(nt->twin, nullptr);
    EXPECT_EQ(te->twin, tw);
    EXPECT_EQ(nt->twin->twin, nt);
    EXPECT_EQ(nt->twin->owner, tw->owner);
    // Each pair shares one piece; the two pieces meet at the split point.
    EXPECT_EQ(nk_te_edge(te), nk_te_edge(tw));
    EXPECT_EQ(nk_te_edge(nt), nk_te_edge(nt->twin));
    EXPECT_NE(nk_te_edge(te), nk_te_edge(nt));
    double a[3], b[3];
    nk_crv_end_pt(nk_te_edge(te), te->revedge ? 0 : 1, a);
    nk_crv_end_pt(nk_te_edge(nt), nt->revedge ? 1 : 0, b);
    EXPECT_NEAR(nk_v_dist(a, M, 3), 0.0, 1e-9);
    EXPECT_NEAR(nk_v_dist(b, M, 3), 0.0, 1e-9);
    ExpectLoopConsistent(te);
    ExpectLoopConsistent(tw);
    nk_free((void**)&box);
}

TEST(nk_te_pt_params, NoEdge)
{
    NkStart();
    NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 0, -1, 0, nullptr, 0, nullptr);
    const double P[3] = {0, 0, 0};
    double t = 0;
    EXPECT_EQ(nk_te_pt_params(te, P, &t, nullptr, nullptr), -1);
    EXPECT_EQ(nk_te_pt_params(nullptr, P, &t, nullptr, nullptr), -1);
    nk_free((void**)&te);
}

}  // namespace nk_te_param_test
