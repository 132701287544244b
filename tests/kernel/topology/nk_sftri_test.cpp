// Grid triangulation of whole surfaces: the bilinear patch, the sphere with
// its two pole fans, and the spreading of grid values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/kernel/nk_topo_fixture.h"
#include "tests/kernel/nk_tri_fixture.h"

namespace nk_sftri_test {

TEST(nk_sftri, FillValuesSpreadEachInterval)
{
    double v[7] = {0, 1, 3};
    nk_tri_fill_values(v, 3, 2);
    const double want[7] = {0, 1.0 / 3, 2.0 / 3, 1, 1 + 2.0 / 3, 1 + 4.0 / 3, 3};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(v[i], want[i], 1e-15) << i;
    double w[2] = {4, 5};
    nk_tri_fill_values(w, 2, 0);  // k 0: unchanged
    EXPECT_EQ(w[1], 5.0);
}

TEST(nk_sftri, BilinearPatchTwoTriangles)
{
    NkStart();
    NK_SURFACE* s = UnitPlane();
    NK_MESH* m = nk_tri_srf(s);
    ExpectWellFormed(m);
    const MeshMeasure r = Measure(m);
    EXPECT_EQ(r.vertices, 4);
    EXPECT_EQ(r.edges, 5);
    EXPECT_EQ(r.faces, 2);
    EXPECT_NEAR(r.area, 1.0, 1e-15);
    // Both triangles face +z, the way of u x v.
    ExpectFacingZ(m, 1.0);
    nk_free((void**)&m);
    nk_free((void**)&s);
    EXPECT_EQ(nk_tri_srf(nullptr), nullptr);
}

TEST(nk_sftri, DiagonalFollowsTheLongerSide)
{
    NkStart();
    NK_MESH* m = (NK_MESH*)nk_new(NK_MESH_ID);
    const double A[3] = {0, 0, 0}, B[3] = {1, 0, 0}, C[3] = {2, 1, 0}, D[3] = {-1, 1, 0};
    NK_MESHVERTEX* a = nk_mv_new(A);
    NK_MESHVERTEX* b = nk_mv_new(B);
    NK_MESHVERTEX* c = nk_mv_new(C);
    NK_MESHVERTEX* d = nk_mv_new(D);
    for (NK_MESHVERTEX* v : {a, b, c, d})
        nk_mesh_add_vertex(v, 0, m);
    NK_MESHEDGE* e = nk_tri_diagonal(a, b, c, d);  // top 3 >= bottom 1: a-c
    ASSERT_NE(e, nullptr);
    nk_mesh_add_edge(e, 0, m);
    EXPECT_EQ(e->vertex[0], a);
    EXPECT_EQ(e->vertex[1], c);
    NK_MESHEDGE* g = nk_tri_diagonal(d, c, b, a);  // top 1 < bottom 3: c-a the other way
    ASSERT_NE(g, nullptr);
    nk_mesh_add_edge(g, 0, m);
    EXPECT_EQ(g->vertex[0], c);
    EXPECT_EQ(g->vertex[1], a);
    nk_free((void**)&m);
}

TEST(nk_sftri, SpherePolesAreSingleVertices)
{
    NkStart();
    const double C[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* s = nk_srf_sphere(C, 2, &code);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->mu, 2);
    ASSERT_EQ(s->mv, 2);
    NK_MESH* m = nk_tri_srf(s);
    ExpectWellFormed(m);
    const MeshMeasure r = Measure(m);
    EXPECT_EQ(r.vertices, 29);
    EXPECT_EQ(r.edges, 76);
    EXPECT_EQ(r.faces, 48);
    std::vector<int> singular;
    int seams = 0;
    for (NK_MESHVERTEX* v = m->mv0; v;) {
        EXPECT_NEAR(nk_v_len(v->coord, 3), 2.0, 1e-12);
        if (v->singular)
            singular.push_back((int)v->singular);
        seams += v->on_seam;
        v = v->next;
        if (v == m->mv0)
            break;
    }
    EXPECT_EQ(singular, (std::vector<int>{1, 3}));
    EXPECT_EQ(seams, s->formu > 0 ? 6 : 0);  // first and last column of three rows
    // Inscribed: a little below the sphere's area and volume, facing out.
    EXPECT_LT(r.area, 16 * M_PI);
    EXPECT_GT(r.area, 0.6 * 16 * M_PI);
    EXPECT_GT(std::fabs(r.volume), 0.5 * 32 * M_PI / 3);
    nk_free((void**)&m);
    nk_free((void**)&s);
}

}  // namespace nk_sftri_test
