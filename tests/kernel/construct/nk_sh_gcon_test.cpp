// The continuity code of twin tedges: computed from the faces' normals,
// stored in both twins, reset on request; and the Newton projection onto a
// surface behind it.
#include "kernel/nk.h"
#include "tests/kernel/nk_topo_fixture.h"

#include <vector>

namespace nk_sh_gcon_test {

namespace {

std::vector<NK_TEDGE*> ShellTedges(NK_SHELL* sh)
{
    std::vector<NK_TEDGE*> all;
    NK_FACE* f = sh->face0;
    do {
        NK_TEDGE* te = f->bnd0->te0;
        do {
            all.push_back(te);
            te = te->next;
        } while (te != f->bnd0->te0);
        f = f->next;
    } while (f != sh->face0);
    return all;
}

}  // namespace

// Two faces back to back have opposite normals: smooth (only |Na . Nb|
// counts); the faces of a box meet at right angles: creases.
TEST(nk_sh_gcon, SmoothPillowAndCreasedBox)
{
    NkStart();
    NK_SHELL* pillow = Pillow();
    NK_TEDGE* te = pillow->face0->bnd0->te0;
    ASSERT_EQ(te->gcon, -1);
    int err = 7;
    EXPECT_EQ(nk_te_gcon(te, &err), 1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(te->gcon, 1);
    EXPECT_EQ(te->twin->gcon, 1);

    const double P[3] = {0, 0, 0}, S[3] = {1, 2, 3};
    NK_SHELL* box = nk_sh_box_solid(P, S);
    ASSERT_TRUE(box);
    nk_sh_gcon_reset(box, 0);
    const std::vector<NK_TEDGE*> edges = ShellTedges(box);
    EXPECT_EQ(edges.size(), 24u);
    for (NK_TEDGE* e : edges) ASSERT_EQ(e->gcon, -1);
    for (NK_TEDGE* e : edges) {
        EXPECT_EQ(nk_te_gcon_calc(e, &err), 0);
        EXPECT_EQ(e->twin->gcon, 0);
    }

    // keep_paired leaves mated tedges alone; a tedge without twin is -1.
    EXPECT_EQ(nk_face_gcon_reset(pillow->face0, 1), 1);
    EXPECT_EQ(te->gcon, 1);
    nk_sh_gcon_reset(pillow, 0);
    EXPECT_EQ(te->gcon, -1);
    EXPECT_EQ(te->twin->gcon, -1);
    NK_FACE* lone = SquareFace();
    EXPECT_EQ(nk_te_gcon(lone->bnd0->te0, &err), -1);
    EXPECT_EQ(nk_te_gcon(nullptr, &err), -1);
    for (void* ob : {(void*)pillow, (void*)box, (void*)lone}) nk_free(&ob);
}

TEST(nk_sh_gcon, ProjectionOntoASurface)
{
    NkStart();
    NK_SURFACE* plane = UnitPlane();
    const double above[3] = {0.3, 0.7, 5};
    double uv[2] = {0.5, 0.5};
    EXPECT_EQ(nk_srf_pt_proj(above, uv, plane), 1);
    EXPECT_NEAR(uv[0], 0.3, 1e-12);
    EXPECT_NEAR(uv[1], 0.7, 1e-12);
    // Off the domain: held at its side, never converging.
    const double beyond[3] = {2, 0.5, 0};
    uv[0] = uv[1] = 0.5;
    EXPECT_EQ(nk_srf_pt_proj(beyond, uv, plane), 0);
    EXPECT_EQ(uv[0], 1);
    EXPECT_NEAR(uv[1], 0.5, 1e-12);
    void* ob = plane;
    nk_free(&ob);
}

}  // namespace nk_sh_gcon_test
