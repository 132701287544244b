// NK_TEDGE: checks against its face, reversed evaluation, the hand-over of
// a shared edge when freed, and the stream.
#include "tests/kernel/nk_stream_check.h"
#include "tests/kernel/nk_topo_fixture.h"
#include "src/nk/nkapi.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nk_o_tedge_test {

TEST(nk_o_tedge, SquareLoopTedgesCheckClean)
{
    NkStart();
    NK_FACE* f = SquareFace();
    for (NK_TEDGE* te : LoopTedges(f))
        EXPECT_EQ(nk_check(te), 0) << nk_msg(NK_TEDGE_ID, nk_check(te));
    NK_TEDGE* te = f->bnd0->te0;
    te->twin = te;
    EXPECT_EQ(nk_check(te), 5);
    te->twin = nullptr;
    te->gcon = 1;
    EXPECT_EQ(nk_check(te), 33);
    te->gcon = -1;
    te->mono = 0;
    EXPECT_EQ(nk_check(te), 36);
    te->mono = 1;
    te->revedge = 1;
    EXPECT_EQ(nk_check(te), 20);
    te->revedge = 0;
    // The edge bent away from the surface in the middle of the side.
    NK_TEDGE* other = te->next;
    other->e_tol = 0.5;
    EXPECT_EQ(nk_check(other), 0);
    nk_free((void**)&f);
}

// A tedge with revedge 1 on [-2, 0] whose edge runs on [0, 2]: the
// tedge at -0.5 is the edge at 0.5 with the first derivative turned round.
TEST(nk_o_tedge, ReversedEvaluation)
{
    NkStart();
    const double P[3] = {0, 0, 0}, Q[3] = {2, 0, 0}, a[2] = {1, 0}, b[2] = {0, 0};
    NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, LineCurve(3, P, Q, 0, 2), 0, 1, -1, 1,
                             LineCurve(2, a, b, -2, 0), 0, nullptr);
    double X[3], D1[3], D2[3];
    double* D[3] = {X, D1, D2};
    ASSERT_GE(nk_eval1(-0.5, te, 1, 2, D), 0);
    EXPECT_EQ(X[0], 0.5);
    EXPECT_EQ(D1[0], -1);
    EXPECT_EQ(D2[0], 0);
    double dom[2];
    ASSERT_EQ(nk_domain(te, dom), 0);
    EXPECT_EQ(dom[0], -2);
    EXPECT_EQ(dom[1], 0);
    double t[4];
    EXPECT_EQ(nk_spans1(te, t), 2);
    EXPECT_EQ(t[0], -2);
    EXPECT_EQ(t[1], 0);
    const double R[3] = {1.5, 1, 0};
    double s = 0;
    EXPECT_EQ(nk_pt_param(te, R, &s), 0);
    EXPECT_EQ(s, -1.5);
    // The tangent where the derivative vanishes comes from the edge too:
    // at the tedge's start, the end of the edge's control polygon.
    double T[3];
    EXPECT_EQ(nk_tan1_degen(te, -2, 1, T), 0);
    EXPECT_EQ(T[0], -1);
    nk_free((void**)&te);
}

TEST(nk_o_tedge, FreeingTheOwnerHandsTheEdgeToItsTwin)
{
    NkStart();
    NK_SHELL* sh = Pillow();
    NK_FACE* a = sh->face0;
    NK_FACE* b = a->next;
    NK_TEDGE* owner = a->bnd0->te0;
    NK_TEDGE* twin = owner->twin;
    ASSERT_EQ(twin->owner->owner, b);
    NK_CURVE* edge = owner->edge;
    owner->gcon = twin->gcon = 1;
    NK_TEDGE* after = owner->next;
    nk_free((void**)&owner);
    EXPECT_EQ(twin->edge, edge);
    EXPECT_EQ(twin->twin, nullptr);
    EXPECT_EQ(twin->gcon, -1);
    // The loop closed over the gap and starts at the next tedge.
    EXPECT_EQ(a->bnd0->te0, after);
    EXPECT_EQ(nk_count(a->bnd0), 3);
    EXPECT_EQ(after->prev->next, after);
    nk_free((void**)&sh);
}

// gcon 3 is written and read back, though the check refuses it; the
// tedge without edge of a twin pair streams its pedge alone.
TEST(nk_o_tedge, StreamRoundTrip)
{
    NkStart();
    NK_SHELL* sh = Pillow();
    NK_TEDGE* te = sh->face0->next->bnd0->te0->next;
    ASSERT_EQ(nk_check(te), 0) << nk_msg(NK_TEDGE_ID, nk_check(te));
    te->gcon = 3;
    te->e_tol = 0.25;
    EXPECT_EQ(nk_check(te), 39);
    NK_MEM_BUF* buf = nk_write_mem(te);
    ASSERT_NE(buf, nullptr);
    NK_TEDGE* back = (NK_TEDGE*)nk_read_mem(buf);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->gcon, 3);
    EXPECT_EQ(back->e_tol, 0.25);
    EXPECT_EQ(back->edge, nullptr);
    EXPECT_EQ(back->next, back);
    EXPECT_EQ(nk_compare(back->pedge, te->pedge), 0);
    nk_free((void**)&back);
    nk_mem_buf_free(&buf);
    NK_TEDGE* owner = sh->face0->bnd0->te0;
    zktest::ExpectPrefixesRefused(owner);
    zktest::ExpectFlipsSafe(owner, 800);
    NkPrinted().clear();
    EXPECT_EQ(nk_print(owner, 2), 0);
    EXPECT_NE(NkPrinted().find("->gcon         -1\n->mono         1\n"), std::string::npos);
    EXPECT_NE(NkPrinted().find("CLASS: NK_CURVE"), std::string::npos);
    nk_free((void**)&sh);
}

// A tedge along the collapsed top side of a sphere octant: no edge, no
// twin. It evaluates to the pole with zero derivatives, answers nearest
// with its start, and prints the pole.
TEST(nk_o_tedge, SingularTedgeAtAPole)
{
    NkStart();
    NK_SURFACE* s = MakeSphereOctant(2.0);
    nk_set_sbox(s);
    const double a[2] = {1, 1}, b[2] = {0, 1};
    NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 0, -1, 1,
                             LineCurve(2, a, b, 0, 1), 0, nullptr);
    NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, nullptr, 0, te);
    NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, s, 0, 0, bnd);
    double P[3], D1[3] = {7, 7, 7};
    double* D[2] = {P, D1};
    ASSERT_EQ(nk_eval1(0.25, te, 1, 1, D), 0);
    EXPECT_NEAR(P[0], 0, 1e-12);
    EXPECT_NEAR(P[1], 0, 1e-12);
    EXPECT_NEAR(P[2], 2, 1e-12);
    EXPECT_EQ(D1[0], 0);
    EXPECT_EQ(D1[2], 0);
    const double Q[3] = {1, 1, 1};
    double t = -1;
    EXPECT_EQ(nk_pt_param(te, Q, &t), 0);
    EXPECT_EQ(t, 0);
    NkPrinted().clear();
    EXPECT_EQ(nk_print(te, 2), 0);
    EXPECT_NE(NkPrinted().find("Singular twin edge at ( 0 0 2 )\n"), std::string::npos)
        << NkPrinted();
    nk_free((void**)&f);
}

// The tolerances are lengths: a transform that stretches the model
// stretches them by its largest stretch; a turn and a move keep them as they
// are. The sphere's seam tedges carry a tolerance of 1e-6 of the radius
// (their pedges lie within 1e-7 of it), scaled with the ball.
TEST(nk_o_tedge, TransformsStretchTheTolerances)
{
    NkStart();
    const double c = std::cos(0.7), s = std::sin(0.7);
    struct Case {
        const char* name;
        double M[16];
        double k;  // the tolerances' factor
    };
    const Case cases[] = {
        {"turned and moved", {c, -s, 0, 1, s, c, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}, 1},
        {"turned and scaled by 100",
         {100 * c, 0, -100 * s, 0, 0, 100, 0, 0, 100 * s, 0, 100 * c, 0, 0, 0, 0, 1},
         100},
        {"stretched along y", {1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1}, 3},
    };
    for (const Case& k : cases) {
        NK_FACE* f = SquareFace();
        for (NK_TEDGE* te : LoopTedges(f)) {
            te->e_tol = 1e-4;
            te->pe_tol = 2e-4;
        }
        ASSERT_EQ(nk_xform4(f, k.M), 0) << k.name;
        for (NK_TEDGE* te : LoopTedges(f)) {
            EXPECT_NEAR(te->e_tol, 1e-4 * k.k, 1e-15 * k.k) << k.name;
            EXPECT_NEAR(te->pe_tol, 2e-4 * k.k, 1e-15 * k.k) << k.name;
        }
        nk_free((void**)&f);
    }
    NK_FACE* f = SquareFace();
    for (NK_TEDGE* te : LoopTedges(f))
        te->pe_tol = 2e-4;
    const double P[3] = {1, 1, 0};
    ASSERT_EQ(nk_scale(f, P, -0.5), 0);
    for (NK_TEDGE* te : LoopTedges(f))
        EXPECT_NEAR(te->pe_tol, 1e-4, 1e-18);
    nk_free((void**)&f);
    for (const double r : {0.01, 1.0, 100.0}) {
        const double C[3] = {0.5, 0, 0};
        NK_SHELL* ball = nk_sh_sphere(C, r);
        ASSERT_TRUE(ball);
        EXPECT_EQ(nk_check(ball), 0) << r;
        NK_FACE* face = ball->face0;
        do {
            EXPECT_NEAR(face->bnd0->te0->pe_tol, 1e-6 * r, 1e-15 * r) << r;
            face = face->next;
        } while (face != ball->face0);
        nk_free((void**)&ball);
    }
}

}  // namespace nk_o_tedge_test
