// Shells around rings of faces and their reversal.
#include "tests/kernel/nk_topo_fixture.h"
#include "src/nk/nkapi.h"
#include "kernel/nk_eval_fixture.h"

#include <cmath>

namespace nk_sh_cnstr_test {

// Takes a two-face shell apart, wraps the same faces in a new shell and turns that shell inside
// out twice, which has to restore the first state.
TEST(nk_sh_cnstr, ShellOfFacesAndFlip)
{
    NkStart();
    EXPECT_EQ(nk_faces_to_sh(nullptr), nullptr);
    NK_SHELL* pillow = Pillow();
    NK_FACE* a = pillow->face0;
    NK_FACE* b = a->next;
    // The faces are used after this shell is freed, so the links between shell and faces are cut
    // in both directions first.
    pillow->face0 = nullptr;
    a->owner = b->owner = nullptr;
    nk_free((void**)&pillow);

    NK_SHELL* sh = nk_faces_to_sh(a);
    ASSERT_TRUE(sh);
    EXPECT_EQ(sh->face0, a);
    EXPECT_EQ(a->owner, sh);
    EXPECT_EQ(b->owner, sh);
    EXPECT_EQ(sh->owner, nullptr);
    double lo[3], hi[3];
    ASSERT_EQ(nk_ob_box_pts(sh, lo, hi), 0);
    EXPECT_EQ(std::vector<double>(hi, hi + 2), (std::vector<double>{1, 1}));

    // A nonzero value is needed to see the sign change. The faces start with opposite flags, so
    // one flip takes a from 0 to 1 and b from 1 to 0.
    sh->outer = 1;
    nk_sh_flip(sh);
    EXPECT_EQ(sh->outer, -1);
    EXPECT_EQ(a->flipnorm, 1);
    EXPECT_EQ(b->flipnorm, 0);
    nk_sh_flip(sh);
    EXPECT_EQ(sh->outer, 1);
    EXPECT_EQ(a->flipnorm, 0);
    EXPECT_EQ(b->flipnorm, 1);
    nk_sh_flip(nullptr);
    nk_free((void**)&sh);

    EXPECT_EQ(nk_srf_to_face(nullptr), nullptr);
}

// The unit box less its top: five faces, the four tedges around the hole
// unpaired with curves of their own, and the shell open.
TEST(nk_sh_del_face, BoxWithoutTop)
{
    NkStart();
    const double P[3] = {0, 0, 0}, S[3] = {1, 1, 1};
    NK_SHELL* box = nk_sh_box_solid(P, S);
    ASSERT_NE(box, nullptr);
    // The top is picked by its place in the ring; the z = 1 check on the free edge below depends
    // on that place.
    NK_FACE* top = box->face0->next;
    NK_FACE* stranger = SquareFace();
    // The refused calls come before the closed check, which thus also shows that they opened
    // nothing.
    EXPECT_EQ(nk_sh_del_face(box, stranger), 0);
    EXPECT_EQ(nk_sh_del_face(nullptr, top), 0);
    EXPECT_EQ(nk_sh_free_edges(box), nullptr);  // closed: no free edge
    ASSERT_EQ(nk_sh_del_face(box, top), 1);
    EXPECT_EQ(top->owner, nullptr);
    // The removed face is left as a ring of one without an owner, so the test frees it apart from
    // the box.
    EXPECT_EQ(top->next, top);
    int faces = 0;
    for (NK_FACE* f = box->face0; f; f = f->next == box->face0 ? nullptr : f->next) {
        ++faces;
        EXPECT_NE(f, top);
    }
    EXPECT_EQ(faces, 5);
    EXPECT_EQ(nk_sh_unpaired_te(box, 0), 4);
    EXPECT_EQ(box->outer, 0);
    // The pairing must be cut on this side too: the two objects are freed separately, and a
    // leftover twin would point into the other one.
    for (NK_TEDGE* te : LoopTedges(top))
        EXPECT_EQ(te->twin, nullptr);

    NK_CRVS_LIST* free_edges = nk_sh_free_edges(box);
    ASSERT_NE(free_edges, nullptr);
    // The four free edges are chained into one closed curve with a spline per side, so its domain
    // is 4 x 1 long.
    ASSERT_EQ(free_edges->n, 1);
    NK_CURVE* ring = (NK_CURVE*)free_edges->crvs0->crv;
    EXPECT_EQ(ring->nbs, 4);
    EXPECT_EQ(ring->form, 1);
    double d[2];
    ASSERT_EQ(nk_crv_domain(ring, d), 0);
    EXPECT_NEAR(d[1] - d[0], 4.0, 1e-9);  // lines parametrised by length
    double A[3], B[3];
    nk_crv_end_pt(ring, 0, A);
    nk_crv_end_pt(ring, 1, B);
    EXPECT_NEAR(A[2], 1.0, 1e-12);
    EXPECT_NEAR(nk_v_dist(A, B, 3), 0.0, 1e-12);
    nk_free((void**)&free_edges);
    nk_free((void**)&top);
    nk_free((void**)&stranger);
    nk_free((void**)&box);
}

// Removing the last face answers 0, as a refusal does, yet the face is detached. The return value
// alone therefore does not tell whether the shell changed.
TEST(nk_sh_del_face, OnlyFace)
{
    NkStart();
    NK_FACE* f = SquareFace();
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, f);
    EXPECT_EQ(nk_sh_del_face(sh, f), 0);
    EXPECT_EQ(sh->face0, nullptr);
    EXPECT_EQ(f->owner, nullptr);
    nk_free((void**)&f);
    nk_free((void**)&sh);
}

// The loop's four sides become one closed curve, which is freed separately from the face.
TEST(nk_bnd_to_crv, SquareLoop)
{
    NkStart();
    NK_FACE* f = SquareFace();
    NK_CURVE* c = nk_bnd_to_crv(f->bnd0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->nbs, 4);
    EXPECT_EQ(c->form, 1);
    EXPECT_EQ(nk_bnd_to_crv(nullptr), nullptr);
    nk_free_crv(&c);
    nk_free((void**)&f);
}

// Exchanging u and v keeps the loop counter-clockwise and every pedge on
// its edge (the reversed pedges' edges, having no twin, are turned in place
// by the renormalising of the parameters); twice gives the square back.
TEST(nk_face_transpose, SquareStaysOuter)
{
    NkStart();
    NK_FACE* f = SquareFace();
    f->bnd0->owner = f;
    for (NK_TEDGE* te : LoopTedges(f))
        te->owner = f->bnd0;
    nk_face_transpose(f);
    int err = 0;
    // Exchanging u and v mirrors the loop, which alone would make it clockwise; 0 shows that its
    // direction was reversed as well.
    EXPECT_EQ(nk_bnd_cw_test(f->bnd0, &err), 0);
    EXPECT_EQ(err, 0);
    for (NK_TEDGE* te : LoopTedges(f)) {
        EXPECT_EQ(te->revedge, 0);
        EXPECT_EQ(te->gcon, -1);
        double dp[2], de[2];
        ASSERT_EQ(nk_crv_domain(te->pedge, dp), 0);
        ASSERT_EQ(nk_crv_domain(te->edge, de), 0);
        // With revedge 0, start must match start and end match end. An edge left running the wrong
        // way would miss by a whole side.
        for (int k = 0; k < 2; ++k) {
            double uv[2], S[3], C[3];
            nk_eval1_0(dp[k], te->pedge, uv);
            nk_eval_srf_pt(uv[0], uv[1], f->srf, S);
            nk_eval1_0(de[k], te->edge, C);
            EXPECT_NEAR(nk_v_dist(S, C, 3), 0.0, 1e-12);
        }
    }
    nk_face_transpose(f);
    for (NK_TEDGE* te : LoopTedges(f))
        EXPECT_EQ(te->revedge, 0);
    nk_free((void**)&f);
}

TEST(nk_te_t_near_end, ByOrientation)
{
    NkStart();
    NK_FACE* f = SquareFace();
    // The function gets only the tedge, but its answer depends on the face's flipnorm, so the
    // owner links from tedge to loop to face must be set.
    f->bnd0->owner = f;
    NK_TEDGE* te = f->bnd0->te0;
    te->owner = f->bnd0;
    // The edge runs on [0, 1]: at the midpoint flipnorm == revedge gives 0.
    EXPECT_EQ(nk_te_t_near_end(0.5, te), 0);
    EXPECT_EQ(nk_te_t_near_end(0.9, te), 1);
    // Now flipnorm and revedge differ and both answers swap: 0.9 goes from 1 to 0, the midpoint
    // from 0 to 1.
    f->flipnorm = 1;
    EXPECT_EQ(nk_te_t_near_end(0.5, te), 1);
    EXPECT_EQ(nk_te_t_near_end(0.9, te), 0);
    EXPECT_EQ(nk_te_t_near_end(0.5, nullptr), 0);
    nk_free((void**)&f);
}

namespace {

// Counts the faces from f until the ring returns to f or a null next ends it. f must not be null,
// as it is read before the test.
int OffsetRingSize(NK_FACE* f)
{
    int n = 0;
    NK_FACE* g = f;
    do {
        ++n;
        g = g->next;
    } while (g && g != f);
    return n;
}

}  // namespace

TEST(nk_face_offset, UntrimmedSquareMovesAlongItsNormal)
{
    NkStart();
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    NK_SURFACE* pln = nk_srf_pln_3pt(O, X, Y);
    NK_FACE* face = nk_srf_to_face(pln);
    ASSERT_NE(face, nullptr);
    double P[3], N[3];
    // The normal is read from the surface, so the test holds whichever way it points. The plane
    // passes through the origin, which makes the dot product with N below the signed distance from
    // it.
    nk_srf_pt_norm(0.5, 0.5, face->srf, P, N);
    int status = -1, err = -1;
    NK_FACE* off = nk_face_offset(face, 2, 0.01, 0.01, 1e-10, &status, &err);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(OffsetRingSize(off), 1);
    // Its surface: the unit square at distance 2 along the normal.
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    // Steps 0 and 4 fall on the first and last knots, so the sampled box reaches the full extent,
    // and 1 x 1 shows that the square was not rescaled.
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            const double u = *off->srf->node0->u + (*off->srf->noden->u - *off->srf->node0->u) * i / 4;
            const double v = *off->srf->node0->v + (*off->srf->noden->v - *off->srf->node0->v) * j / 4;
            double Q[3];
            nk_eval_srf_pt(u, v, off->srf, Q);
            EXPECT_NEAR(nk_v_dot(Q, N, 3), 2.0, 1e-12);
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::fmin(lo[c], Q[c]);
                hi[c] = std::fmax(hi[c], Q[c]);
            }
        }
    EXPECT_NEAR((hi[0] - lo[0]) * (hi[1] - lo[1]), 1.0, 1e-12);
    nk_free_face_ring(&off);
    // The input face is not changed.
    nk_eval_srf_pt(0.5, 0.5, face->srf, P);
    EXPECT_NEAR(P[2], 0.0, 1e-15);
    nk_free((void**)&face);
}

TEST(nk_face_offset, DiscKeepsOnlyThePartOverTheFace)
{
    NkStart();
    double C[3] = {1, 1, 0}, Z[3] = {0, 0, 1};
    int code = 0, err = 0;
    NK_SPLINE* cir = nk_bs_cir_cen(C, 2, Z, 3, &code);
    NK_CURVE* crv = nk_bs_to_crv(cir);
    NK_FACE* disc = nk_face_planar_crv(crv, 0.01, 0.01, &code, &err);
    ASSERT_NE(disc, nullptr);
    double P[3], N[3];
    // A plane has the same normal everywhere, so the patch corner serves even if it lies outside
    // the disc.
    nk_srf_pt_norm(*disc->srf->node0->u, *disc->srf->node0->v, disc->srf, P, N);
    int status = -1;
    NK_FACE* off = nk_face_offset(disc, 1.5, 0.01, 0.01, 1e-10, &status, &err);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(OffsetRingSize(off), 1);
    // Its loop lies on the circle moved by 1.5 along the normal.
    NK_TEDGE* te = off->bnd0->te0;
    int checked = 0;
    do {
        // An edge curve may be held by just one of two twins, so the other is asked when this one
        // has none.
        NK_CURVE* e = te->edge ? te->edge : te->twin ? te->twin->edge : nullptr;
        if (e) {
            double dom[2];
            nk_crv_domain(e, dom);
            for (int i = 0; i <= 8; ++i) {
                double Q[3], W[3];
                nk_eval_crv_pt(dom[0] + (dom[1] - dom[0]) * i / 8, e, Q);
                nk_v_sub(Q, C, W, 3);
                // W runs from the old centre: a point above or below (3, 1, 0) gives (2, 0) in x
                // and y, hence radius 2. The height is held to 1e-6, the radius only to 1e-2, in
                // line with the 0.01 tolerances passed in.
                EXPECT_NEAR(nk_v_dot(W, N, 3), 1.5, 1e-6);
                EXPECT_NEAR(std::hypot(W[0], W[1]), 2.0, 1e-2);
                ++checked;
            }
        }
        te = te->next;
    } while (te && te != off->bnd0->te0);
    // Tedges without a curve are skipped, so this keeps the test from passing with no point
    // compared.
    EXPECT_GT(checked, 0);
    nk_free_face_ring(&off);
    nk_free((void**)&disc);
    nk_free((void**)&crv);
}

}  // namespace nk_sh_cnstr_test
