// Edge tangents from the surface under a mesh, and the move of vertices to
// their parameters.
#include "tests/kernel/nk_mesh_fixture.h"

namespace nk_mtan_test {

TEST(nk_mtan, TangentsOnALinearPlaneAreTheChords)
{
    NkStart();
    NK_SURFACE* s = UnitPlane();
    NK_MESH* m = Square(1, s);
    EXPECT_EQ(nk_mesh_tangents(m), 0);
    int edges = 0;
    for (NK_MESHEDGE* e = m->me0; e;) {
        ++edges;
        ASSERT_TRUE(e->tangent0 && e->tangent1);
        for (int i = 0; i < 3; ++i) {
            const double chord = e->vertex[1]->coord[i] - e->vertex[0]->coord[i];
            EXPECT_EQ(e->tangent[0][i], chord);
            EXPECT_EQ(e->tangent[1][i], -chord);
        }
        e = e->next;
        if (e == m->me0)
            break;
    }
    EXPECT_EQ(edges, 5);
    // Corner normals from the tangents: the chord products, +z.
    double N[3];
    nk_get_meshface_normal(m->mf0, N, nullptr, nullptr);
    EXPECT_EQ(N[2], 1.0);

    EXPECT_EQ(nk_mesh_to_param(m), 0);
    EXPECT_EQ(m->mv0->next->next->coord[0], 1.0);
    EXPECT_EQ(m->mv0->next->next->flag, 1u);
    nk_free((void**)&m);

    NK_MESH* plain = Square(1);
    EXPECT_EQ(nk_mesh_tangents(plain), 1);
    EXPECT_EQ(plain->me0->tangent0, 0u);
    nk_free((void**)&plain);
    NK_MESH* empty = (NK_MESH*)nk_new(NK_MESH_ID);
    EXPECT_EQ(nk_mesh_tangents(empty), -1);
    EXPECT_EQ(nk_mesh_tangents(nullptr), -1);
    nk_free((void**)&empty);
    nk_free((void**)&s);
}

TEST(nk_mtan, PoleVertexTakesItsNeighboursParameter)
{
    NkStart();
    // The octant's top row collapses to the pole: an edge from the pole
    // down to (u, 0) leaves it along the meridian at that u.
    NK_SURFACE* s = MakeSphereOctant(1);
    NK_MESH* m = (NK_MESH*)nk_new(NK_MESH_ID);
    NK_MESHVERTEX* pole = nk_mv_new_srf(s, 0.0, 1.0);
    pole->singular = 3;
    NK_MESHVERTEX* low = nk_mv_new_srf(s, 1.0, 0.0);
    nk_mesh_add_vertex(pole, 0, m);
    nk_mesh_add_vertex(low, 0, m);
    NK_MESHEDGE* e = AddEdge(m, pole, low);
    EXPECT_EQ(nk_mesh_tangents(m), 0);
    // At u = 1 the meridian runs in the y-z plane: no x component, and at
    // the pole it leaves horizontally towards +y.
    EXPECT_NEAR(e->tangent[0][0], 0.0, 1e-12);
    EXPECT_NEAR(e->tangent[0][2], 0.0, 1e-12);
    EXPECT_GT(e->tangent[0][1], 0.0);
    EXPECT_NEAR(e->tangent[1][0], 0.0, 1e-12);
    EXPECT_GT(e->tangent[1][2], 0.0);
    nk_free((void**)&m);
    nk_free((void**)&s);
}

TEST(nk_mtan, EdgesAlongTrimmedEdgesTakeTheirDerivatives)
{
    NkStart();
    // The pillow's first face: its tedge 0 runs from (0, 0) to (1, 0) and
    // has a twin, so the mesh edge along it takes the tedge's derivative
    // scaled to the chord, and both vertices move onto the face's surface.
    NK_SHELL* sh = Pillow();
    NK_TEDGE* te = LoopTedges(sh->face0)[0];
    NK_MESH* m = (NK_MESH*)nk_new(NK_MESH_ID);
    NK_MESHVERTEX* a = nk_mv_new_crv(te, 0.0);
    NK_MESHVERTEX* b = nk_mv_new_crv(te, 0.5);
    ASSERT_TRUE(a && b);
    nk_mesh_add_vertex(a, 0, m);
    nk_mesh_add_vertex(b, 0, m);
    NK_MESHEDGE* e = AddEdge(m, a, b);
    e->on_tedge = 1;
    double M[3], par[2];
    void* ob;
    EXPECT_EQ(nk_me_midpt(e, M, &ob, par), 1);
    EXPECT_EQ(ob, te);
    EXPECT_EQ(M[0], 0.25);
    EXPECT_EQ(nk_mesh_tangents(m), 0);
    EXPECT_EQ(e->on_tedge, 0u);
    ASSERT_TRUE(e->tangent0 && e->tangent1);
    EXPECT_NEAR(e->tangent[0][0], 0.5, 1e-15);
    EXPECT_NEAR(e->tangent[1][0], -0.5, 1e-15);
    EXPECT_EQ(e->tangent[0][1], 0.0);
    ASSERT_EQ(nk_mv_get_ob(b, &ob, par), 0);
    EXPECT_EQ(ob, sh->face0->srf);
    EXPECT_EQ(par[0], 0.5);
    EXPECT_EQ(par[1], 0.0);
    nk_free((void**)&m);
    nk_free((void**)&sh);
}

}  // namespace nk_mtan_test
