// The mesh class: print's census of vertices and edges, copies, labels,
// boxes after transforms and the growth of the vertices' edge arrays.
#include "tests/kernel/nk_mesh_fixture.h"

namespace nk_o_mesh_test {

// Corners of a right triangle, counterclockwise seen from +z. The box test relies on its x range
// of 0 to 1.
static const double A[3] = {0, 0, 0}, B[3] = {1, 0, 0}, C[3] = {0, 1, 0};

TEST(nk_o_mesh, EmptyMesh)
{
    NkStart();
    NK_MESH* m = (NK_MESH*)nk_new(NK_MESH_ID);
    EXPECT_EQ(nk_check(m), 0);
    EXPECT_EQ(nk_ob_box(m), nullptr);
    double lo[3], hi[3];
    EXPECT_EQ(nk_ob_box_pts(m, lo, hi), -1);
    // Kinds 0 to 3 are valid and count nothing here; kind 4 is out of range and gives -1, which
    // keeps an error distinct from an empty count.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(nk_mesh_count(m, i), 0);
    EXPECT_EQ(nk_mesh_count(m, 4), -1);
    EXPECT_EQ(MeshSummary(m), "0 vertices\n0 edges\n0 faces\nEuler Number: 0\n");
    // The summary compared above leaves these lines out, but the print behind it is still in the
    // capture buffer, so the lookup has to follow that call.
    EXPECT_NE(NkPrinted().find("\nmesh pointer: "), std::string::npos);
    EXPECT_NE(NkPrinted().find("bounding box is NULL\n"), std::string::npos);
    // An empty mesh has no stream form: the writer returns null, and there is no buffer to free.
    EXPECT_EQ(nk_write_mem(m), nullptr);
    nk_free((void**)&m);
}

TEST(nk_o_mesh, PrintCensusOfTrianglesAndOrientation)
{
    NkStart();
    NK_MESH* t = Triangle(A, B, C);
    EXPECT_EQ(nk_check(t), 0);
    // Each corner has one edge coming in and one going out, hence "middle". The Euler number is
    // vertices - edges + faces = 3 - 3 + 1.
    EXPECT_EQ(MeshSummary(t), "3 vertices\n    3 middle --->---*--->---\n3 edges\n"
                              "    3 manifold boundary edges (one face)\n1 faces\nEuler Number: 1\n");
    nk_free((void**)&t);

    NK_MESH* sq = Square(1);
    EXPECT_EQ(nk_check(sq), 0);
    const std::string two = MeshSummary(sq);
    EXPECT_NE(two.find("    1 oriented manifold interior edges (two faces)\n"), std::string::npos);
    EXPECT_NE(two.find("    4 manifold boundary edges (one face)\n"), std::string::npos);
    EXPECT_NE(two.find("Euler Number: 1\n"), std::string::npos);
    // Both faces now run along the diagonal in the same direction. That changes the census but not
    // the result of nk_check: orientation is reported, not required.
    nk_mf_reverse(sq->mf0->next);
    EXPECT_EQ(nk_check(sq), 0);
    EXPECT_NE(MeshSummary(sq).find("    1 non-oriented manifold interior edges (two faces)\n"),
              std::string::npos);
    nk_free((void**)&sq);
}

TEST(nk_o_mesh, CopyComparesEqualAndLevelTwoPrintsElements)
{
    NkStart();
    NK_MESH* m = Square(2);
    // Copying writes to its source: it numbers the elements of m, so labels set earlier do not
    // survive the call.
    NK_MESH* c = (NK_MESH*)nk_copy(m);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(m->mv0->next->label, 2u);  // the copy numbered the source
    EXPECT_EQ(nk_check(c), 0);
    EXPECT_EQ(nk_compare(m, c), 0);
    EXPECT_EQ(nk_compare(c, m), 0);
    EXPECT_EQ(c->box, nullptr);
    // The copy's diagonal joins the copies of the diagonal's vertices.
    EXPECT_EQ(c->me0->next->next->vertex[0], c->mv0->next->next);
    EXPECT_EQ(c->me0->next->next->face[1], c->mf0->next);
    const std::string text = MeshSummary(c, 3);
    EXPECT_NE(text.find("Mesh Vertex #  4 CLASS: NK_MESHVERTEX"), std::string::npos);
    EXPECT_NE(text.find("\nvertex label:      4  pointer: "), std::string::npos);
    EXPECT_NE(text.find("Mesh Face #  2 CLASS: NK_MESHFACE"), std::string::npos);
    EXPECT_NE(text.find("\nface label      2:  pointer: "), std::string::npos);
    // The second face runs edge 3, the diagonal, backwards and the other two forwards. The
    // opposite sign to the first face's use is what makes the pair oriented.
    EXPECT_NE(text.find("  { -e3 +e4 +e5 }\n"), std::string::npos);
    // One more vertex: the counts differ.
    AddVertex(c, 5, 5, 5);
    EXPECT_EQ(nk_compare(m, c), 504);
    nk_free((void**)&c);
    nk_free((void**)&m);
}

TEST(nk_o_mesh, Labels)
{
    NkStart();
    NK_MESH* m = Triangle(A, B, C);
    // The result is not the number of elements labelled: three vertices give 1 here, and the
    // single face below gives 0. Edges keep label 0 until a null string asks for all kinds.
    EXPECT_EQ(nk_mesh_label(m, "vv"), 1);
    EXPECT_EQ(m->mv0->prev->label, 3u);
    EXPECT_EQ(m->me0->label, 0);
    EXPECT_EQ(nk_mesh_label(m, nullptr), 2);
    EXPECT_EQ(m->me0->prev->label, 3);
    EXPECT_EQ(m->mf0->label, 1);
    EXPECT_EQ(nk_mesh_label(m, "f"), 0);
    EXPECT_EQ(nk_mesh_label(nullptr, "v"), -1);
    nk_free((void**)&m);
}

TEST(nk_o_mesh, BoxFollowsTransformsAndNbytesCountsElements)
{
    NkStart();
    NK_MESH* m = Triangle(A, B, C);
    double lo[3], hi[3];
    // The box is queried before the first move so that a stale one would show: x 0 .. 1 must
    // become 2 .. 3, and then 4 .. 6 after scaling by 2 about the origin.
    ASSERT_EQ(nk_ob_box_pts(m, lo, hi), 0);
    EXPECT_EQ(hi[0], 1.0);
    const double V[3] = {2, 0, 0};
    EXPECT_EQ(nk_translate(m, V), 0);
    ASSERT_EQ(nk_ob_box_pts(m, lo, hi), 0);
    EXPECT_EQ(lo[0], 2.0);
    EXPECT_EQ(hi[0], 3.0);
    const double P[3] = {0, 0, 0};
    EXPECT_EQ(nk_scale(m, P, 2.0), 0);
    ASSERT_EQ(nk_ob_box_pts(m, lo, hi), 0);
    EXPECT_EQ(hi[0], 6.0);
    nk_free((void**)&m);

    NK_MESH* one = (NK_MESH*)nk_new(NK_MESH_ID);
    NK_MESHVERTEX* v = AddVertex(one, 1, 2, 3);
    EXPECT_EQ(nk_nbytes(one), (int)sizeof(NK_MESH) + nk_nbytes(v));
    EXPECT_EQ(nk_child(one, 0), v);
    EXPECT_EQ(nk_child(one, 3), nullptr);
    nk_free((void**)&one);
}

TEST(nk_o_mesh, VertexArraysGrowByEightAndLoopsAreListedTwice)
{
    NkStart();
    NK_MESH* m = (NK_MESH*)nk_new(NK_MESH_ID);
    NK_MESHVERTEX* hub = AddVertex(m, 0, 0, 0);
    // The size without an edge array is the base for the growth below: nine edges need two blocks
    // of eight, so 16 slots are counted although 9 are in use.
    const int plain = nk_nbytes(hub);
    std::vector<NK_MESHEDGE*> spokes;
    for (int i = 0; i < 9; ++i)
        spokes.push_back(AddEdge(m, hub, AddVertex(m, 1, i, 0)));
    EXPECT_EQ(hub->edgecnt, 9u);
    EXPECT_EQ(nk_nbytes(hub), plain + 16 * (int)sizeof(void*));
    EXPECT_EQ(hub->edge[9], nullptr);
    EXPECT_EQ(nk_child(hub, -1), spokes[8]);
    // Removal closes the gap and keeps the order, so spoke 5 moves into slot 4. With 8 edges left
    // the array shrinks back to one block.
    nk_free((void**)&spokes[4]);
    EXPECT_EQ(hub->edgecnt, 8u);
    EXPECT_EQ(nk_nbytes(hub), plain + 8 * (int)sizeof(void*));
    EXPECT_EQ(hub->edge[4], spokes[5]);
    EXPECT_EQ(nk_check(m), 0);

    NK_MESHVERTEX* lone = AddVertex(m, 9, 9, 9);
    NK_MESHEDGE* loop = AddEdge(m, lone, lone);
    EXPECT_EQ(lone->edgecnt, 2u);
    EXPECT_EQ(nk_check(lone), 0);
    // A loop holds two entries at its vertex. Both must go, and the emptied array is released and
    // its pointer set to null.
    nk_free((void**)&loop);
    EXPECT_EQ(lone->edgecnt, 0u);
    EXPECT_EQ(lone->edge, nullptr);
    EXPECT_EQ(nk_check(m), 0);
    // Freeing the hub frees its edges; the spoke ends stay, isolated.
    nk_free((void**)&hub);
    // nk_free was given only the vertex, so the test resets the mesh's heads by hand: to a vertex
    // that still exists, and to null because no edge is left.
    m->mv0 = lone;
    m->me0 = nullptr;
    EXPECT_EQ(nk_mesh_count(m, 1), 0);
    // The ten are the nine spoke ends and the vertex that lost its loop.
    EXPECT_NE(MeshSummary(m).find("   10 isolated   *\n"), std::string::npos);
    nk_free((void**)&m);
}

}  // namespace nk_o_mesh_test
