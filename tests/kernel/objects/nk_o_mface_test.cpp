// The mesh face class: the flat triangle's parameters and evaluation, its
// split lines, reversal, corner labels and normals, and its parameters and
// orientation on the surface under it.
#include "tests/kernel/nk_mesh_fixture.h"

namespace nk_o_mface_test {

TEST(nk_o_mface, TriangleParameters)
{
    NkStart();
    const double A[3] = {0, 0, 0}, B[3] = {4, 0, 0}, C[3] = {0, 4, 0};
    NK_MESH* m = Triangle(A, B, C);
    NK_MESHFACE* f = m->mf0;
    EXPECT_EQ(nk_check(f), 0);
    const NK_CLASS_REC* r = nk_class_rec(NK_MESHFACE_ID);
    const struct {
        double u, v;
        int want;
    } cases[] = {{0.5, 0.5, 2}, {0.2, 0.2, 1}, {-1e-11, 0.5, 3}, {1.5, 0, 0}, {0, 0, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(r->classify2(f, c.u, c.v), c.want) << c.u << " " << c.v;
    // Corners Z, X, Y: the start of edge[2] (C), of edge[0] (A), its end (B).
    double P[3];
    nk_eval2_0(1, 0, f, P);
    EXPECT_EQ(P[0], 0.0);
    EXPECT_EQ(P[1], 0.0);
    nk_eval2_0(0, 1, f, P);
    EXPECT_EQ(P[0], 4.0);
    nk_eval2_0(0, 0, f, P);
    EXPECT_EQ(P[1], 4.0);

    NK_SPLINE* line = (NK_SPLINE*)nk_split2(f, 0.25, 1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(*line->node0->t, 0.0);
    EXPECT_EQ(*line->noden->t, 0.75);
    double Q0[3], Q1[3];
    nk_eval2_0(0.25, 0, f, Q0);
    nk_eval2_0(0.25, 0.75, f, Q1);
    nk_eval1_0(0, line, P);
    EXPECT_EQ(P[0], Q0[0]);
    EXPECT_EQ(P[1], Q0[1]);
    nk_eval1_0(0.75, line, P);
    EXPECT_NEAR(P[0], Q1[0], 1e-15);
    EXPECT_NEAR(P[1], Q1[1], 1e-15);
    nk_free((void**)&line);
    EXPECT_EQ(nk_split2(f, 1, 1), nullptr);
    EXPECT_EQ(nk_split2(f, -0.1, 2), nullptr);
    nk_free((void**)&m);
}

TEST(nk_o_mface, ReverseLabelsNormalsAndFree)
{
    NkStart();
    NK_MESH* m = Square(1);
    NK_MESHFACE* f = m->mf0;
    NK_MESHFACE* g = f->next;
    NK_MESHFACE* copy = (NK_MESHFACE*)nk_copy(g);
    nk_mf_reverse(g);
    EXPECT_EQ(nk_check(g), 0);
    nk_mf_reverse(g);
    EXPECT_EQ(g->edge[1], m->me0->next->next->next);
    copy->edge[0] = g->edge[0], copy->edge[1] = g->edge[1], copy->edge[2] = g->edge[2];
    EXPECT_EQ(nk_compare(g, copy), 0);
    nk_mem_free((void**)&copy, sizeof(NK_MESHFACE));

    nk_mesh_label(m, "v");
    int lz, lx, ly;
    // f runs 1 -> 2 -> 3; only its edge from 3 back to 1 is shared.
    EXPECT_EQ(nk_mf_labels(f, &lz, &lx, &ly), 0);
    EXPECT_EQ(lz, -3);
    EXPECT_EQ(lx, 1);
    EXPECT_EQ(ly, 2);
    m->mv0->next->label = 0;
    EXPECT_EQ(nk_mf_labels(f, &lz, &lx, &ly), -3);

    double NZ[3], NX[3], NY[3];
    EXPECT_EQ(nk_get_meshface_normal(f, NZ, NX, NY), 0);
    // Chords over three: each corner normal is (0, 0, 1/9) for a unit square.
    for (double* N : {NZ, NX, NY}) {
        EXPECT_NEAR(N[0], 0, 1e-15);
        EXPECT_NEAR(N[2], 1.0 / 9.0, 1e-15);
    }

    NK_MESHEDGE* diag = f->edge[2];
    nk_free((void**)&g);
    m->mf0 = f;
    EXPECT_EQ(diag->facecnt, 1u);
    EXPECT_EQ(diag->face[0], f);
    EXPECT_EQ(nk_check(m), 0);
    nk_free((void**)&diag);  // takes f with it
    m->me0 = m->me0->next == m->me0 ? nullptr : m->me0;
    m->mf0 = nullptr;
    EXPECT_EQ(nk_mesh_count(m, 1), 4);
    EXPECT_EQ(nk_check(m), 0);
    nk_free((void**)&m);
}

TEST(nk_o_mface, ParametersOnTheSurface)
{
    NkStart();
    NK_SURFACE* s = UnitPlane();
    NK_MESH* m = Square(1, s);
    NK_MESHFACE* f = m->mf0;
    NK_SURFACE* under = nullptr;
    int flip = 1;
    double uvz[2], uvx[2], uvy[2];
    EXPECT_EQ(qzr_get_meshface_uv(f, &under, &flip, uvz, uvx, uvy), 0);
    EXPECT_EQ(under, s);
    EXPECT_EQ(flip, 0);
    EXPECT_EQ(uvz[0], 1.0);
    EXPECT_EQ(uvz[1], 1.0);
    EXPECT_EQ(nk_mf_uv_orient(f), 0);
    nk_mf_reverse(f);
    EXPECT_EQ(nk_mf_uv_orient(f), 1);
    nk_mf_reverse(f);

    // A thin clockwise face: 3.
    NK_MESH* thin = (NK_MESH*)nk_new(NK_MESH_ID);
    NK_MESHVERTEX* a = nk_mv_new_srf(s, 0, 0);
    NK_MESHVERTEX* b = nk_mv_new_srf(s, 0.01, 1);
    NK_MESHVERTEX* c = nk_mv_new_srf(s, 0, 1);
    for (NK_MESHVERTEX* v : {a, b, c})
        nk_mesh_add_vertex(v, 0, thin);
    NK_MESHFACE* t = AddFace(thin, AddEdge(thin, a, b), 0, AddEdge(thin, b, c), 0,
                             AddEdge(thin, c, a), 0);
    EXPECT_EQ(nk_mf_uv_orient(t), 0);
    nk_mf_reverse(t);
    EXPECT_EQ(nk_mf_uv_orient(t), 3);

    // A corner on another surface: -7; a plain corner: its own code.
    NK_SURFACE* other = UnitPlane();
    NK_MESHVERTEX_OB* on = (NK_MESHVERTEX_OB*)a;
    on->object = other;
    EXPECT_EQ(qzr_get_meshface_uv(t, &under, &flip, uvz, uvx, uvy), -7);
    EXPECT_EQ(under, nullptr);
    a->type = 0;
    EXPECT_LT(qzr_get_meshface_uv(t, &under, &flip, uvz, uvx, uvy), -1 + 1);
    a->type = 2;
    nk_free((void**)&thin);
    nk_free((void**)&other);
    nk_free((void**)&m);
    nk_free((void**)&s);
}

}  // namespace nk_o_mface_test
