// Splitting tedges at numbered intersection points: pieces, marks, pinned
// ends and grown tolerances, on an edge of a unit box.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"

namespace nk_tefx_split_test {

namespace {

struct NkTefxSplit : ::testing::Test {
    static void SetUpTestSuite()
    {
        static const int done = nk_init();
        (void)done;
    }
};

// The first tedge of the box with an own edge, the given revedge and a twin.
NK_TEDGE* FindTe(NK_SHELL* sh, int revedge)
{
    NK_FACE* f = sh->face0;
    do {
        NK_TEDGE* t = f->bnd0->te0;
        do {
            if (t->edge && t->revedge == revedge && t->twin)
                return t;
            t = t->next;
        } while (t != f->bnd0->te0);
        f = f->next;
    } while (f != sh->face0);
    return nullptr;
}

int LoopSize(NK_TEDGE* te)
{
    int n = 0;
    NK_TEDGE* t = te;
    do {
        ++n;
        t = t->next;
    } while (t != te && n < 100);
    return n;
}

// A point of te at fraction f of its edge, with id kind.
NK_TEFXD* Pt(NK_TEDGE* te, double f, int kind, NK_TEFXD* next)
{
    double d[2];
    nk_crv_domain(te->edge, d);
    const double t = d[0] + f * (d[1] - d[0]);
    const double tp = te->revedge ? -t : t, tw = te->twin->revedge ? -t : t;
    double P[3], uv[3], uvtw[3];
    nk_eval_crv_pt(t, te->edge, P);
    nk_eval_crv_pt(tp, te->pedge, uv);
    nk_eval_crv_pt(tw, te->twin->pedge, uvtw);
    const double uv4[4] = {uv[0], uv[1], uvtw[0], uvtw[1]};
    const double uvv[2] = {uv[0], uv[1]};
    const int on[2] = {0, 0}, side[2] = {1, -1};
    return nk_bld_tefxd(next, kind, P, uv4, t, tp, tw, nullptr,
                        nk_bld_tefxv(nullptr, nullptr, uvv, on, side, nullptr, 1e11));
}

double EdgeLen(NK_TEDGE* te)
{
    NK_CURVE* E = nk_te_edge(te);
    double d[2], P[3], Q[3];
    nk_crv_domain(E, d);
    nk_eval_crv_pt(d[0], E, P);
    nk_eval_crv_pt(d[1], E, Q);
    return nk_v_dist(P, Q, 3);
}

TEST_F(NkTefxSplit, ThreePiecesAndMarks)
{
    for (int rev = 0; rev < 2; ++rev) {
        const double A0[3] = {0, 0, 0}, S[3] = {1, 1, 1};
        NK_SHELL* A = nk_sh_box_solid(A0, S);
        NK_TEDGE* te = FindTe(A, 0);
        ASSERT_NE(te, nullptr);
        if (rev) {
            // The edge turned round: the pedges now run against it.
            nk_crv_rev(te->edge);
            te->revedge = 1;
            te->twin->revedge = !te->twin->revedge;
        }
        NK_TEDGE* tw = te->twin;
        const int n0 = LoopSize(te), n1 = LoopSize(tw);
        NK_TEFXD* pts = Pt(te, 0, 1, nullptr);
        Pt(te, 0.25, 2, pts);
        Pt(te, 0.5, 0, pts);  // no id: no split
        Pt(te, 0.75, 3, pts);
        Pt(te, 1, 4, pts);
        // Lift the point at 0.25 off the surfaces by 1e-4.
        NK_TEFXD* p1 = pts->next;
        double N[3];
        nk_face_nrm(p1->uv[0], p1->uv[1], te->owner->owner, nullptr, N);
        nk_v_add_sc(p1->P, 1e-4, N, p1->P, 3);
        NK_TEFXL* list = nk_bld_tefxl(nk_bld_tefx(nullptr, te, pts));
        int err = 0;
        nk_tefx_split_te(list, &err);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(LoopSize(te), n0 + 2);
        EXPECT_EQ(LoopSize(tw), n1 + 2);
        NK_TEFXD* p[5];
        for (int i = 0; i < 5; ++i)
            p[i] = i ? p[i - 1]->next : pts;
        NK_TEDGE* first = (NK_TEDGE*)p[1]->mark;
        NK_TEDGE* second = (NK_TEDGE*)p[3]->mark;
        EXPECT_EQ(p[0]->mark, first);
        EXPECT_EQ(p[2]->mark, nullptr);
        EXPECT_EQ(p[4]->mark, te);
        ASSERT_TRUE(first && second);
        EXPECT_NE(first, second);
        EXPECT_NE(first, te);
        // Pieces follow te in its loop when reversed, precede it otherwise.
        if (rev) {
            EXPECT_EQ(te->next, second);
            EXPECT_EQ(second->next, first);
        } else {
            EXPECT_EQ(te->prev, second);
            EXPECT_EQ(second->prev, first);
        }
        EXPECT_NEAR(EdgeLen(first), 0.25, 1e-3);
        EXPECT_NEAR(EdgeLen(second), 0.5, 1e-3);
        EXPECT_NEAR(EdgeLen(te), 0.25, 1e-9);
        // The new pieces are twinned with pieces of the twin.
        EXPECT_EQ(first->twin->twin, first);
        EXPECT_EQ(second->twin->twin, second);
        EXPECT_EQ(first->twin->owner, tw->owner);
        // The lifted split point: both pieces' edges meet there and all
        // four tolerances cover the gap.
        double Q0[3], Q1[3], d[2];
        nk_crv_domain(nk_te_edge(first), d);
        nk_eval_crv_pt(d[1], nk_te_edge(first), Q0);
        nk_crv_domain(nk_te_edge(second), d);
        nk_eval_crv_pt(d[0], nk_te_edge(second), Q1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(Q0[k], p1->P[k], 1e-12);
            EXPECT_NEAR(Q1[k], p1->P[k], 1e-12);
        }
        for (NK_TEDGE* t : {first, second})
            for (double tol : {t->e_tol, t->pe_tol})
                EXPECT_GE(tol, 1e-4 * (1 - 1e-9));
        // Pedge domains follow the edges' (negated for revedge 1).
        for (NK_TEDGE* t : {first, second}) {
            double de[2], dp[2];
            nk_crv_domain(nk_te_edge(t), de);
            nk_crv_domain(t->pedge, dp);
            EXPECT_NEAR(dp[0], rev ? -de[1] : de[0], 1e-12);
            EXPECT_NEAR(dp[1], rev ? -de[0] : de[1], 1e-12);
        }
        nk_free_tefxl(&list);
        nk_free((void**)&A);
    }
}

}  // namespace

// Moving a curve's end a hair (a split point averaged with another) bends
// a short stretch next to it, not the whole end span: a face trimmed by the
// curve keeps its shape away from the end. A move of a sizeable part of the
// span bends the span as before.
TEST_F(NkTefxSplit, SetEndBendsAShortStretch)
{
    const double A[3] = {0, 0, 0}, B[3] = {2, 0, 0};
    const struct {
        double move;
        double at_middle;  // the middle point's move
    } cases[] = {{1e-7, 0.0}, {0.2, 0.1}};
    for (const auto& c : cases) {
        NK_CURVE* crv = nk_bs_to_crv(nk_bs_line_t(0, 1, A, B, 3));
        ASSERT_TRUE(crv);
        const double P[3] = {2, c.move, 0};
        nk_crv_set_end(crv, 1, P);
        double E[3], M[3];
        ASSERT_GE(nk_eval_crv_pt(1.0, crv, E), 0);
        ASSERT_GE(nk_eval_crv_pt(0.5, crv, M), 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(E[k], P[k], 1e-15) << c.move;
        EXPECT_NEAR(M[1], c.at_middle, 1e-15) << c.move;
        EXPECT_EQ(nk_check(crv), 0) << c.move;
        nk_free_crv(&crv);
    }
}

}  // namespace nk_tefx_split_test
