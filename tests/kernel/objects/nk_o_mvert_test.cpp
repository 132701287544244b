// The mesh vertex class: the flag of moved on-object vertices, checks of
// edge arrays, loops and poles, the stream form and its damage.
#include "tests/kernel/nk_mesh_fixture.h"
#include "tests/kernel/nk_stream_check.h"

namespace nk_o_mvert_test {

TEST(nk_o_mvert, MovedVerticesAndCopies)
{
    NkStart();
    const double P[3] = {1, 2, 3}, V[3] = {1, 0, 0};
    NK_MESHVERTEX* plain = nk_mv_new(P);
    // A plain vertex has no object to drift away from, so moving it leaves the flag at 0. The same
    // move on a surface vertex below sets it to 1.
    EXPECT_EQ(nk_translate(plain, V), 0);
    EXPECT_EQ(plain->flag, 0u);
    EXPECT_EQ(plain->coord[0], 2.0);
    const double uv[2] = {0.5, 0.5};
    EXPECT_EQ(nk_mv_set_ob(plain, uv, plain), -1);  // no room for an object
    EXPECT_EQ(plain->type, 0u);

    NK_SURFACE* s = UnitPlane();
    NK_MESHVERTEX* on = nk_mv_new_srf(s, 0.25, 0.75);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->coord[1], 0.75);
    EXPECT_EQ(nk_check(on), 0);
    // Copied before the move, so that it keeps the old state for the comparison that must then
    // differ.
    NK_MESHVERTEX* before = (NK_MESHVERTEX*)nk_copy(on);
    EXPECT_EQ(nk_compare(on, before), 0);
    EXPECT_EQ(nk_translate(on, V), 0);
    EXPECT_EQ(on->flag, 1u);
    EXPECT_EQ(nk_compare(on, before), 501);
    // The size is that of the larger struct alone: the surface is referred to, not owned, and
    // there is no edge array yet.
    EXPECT_EQ(nk_nbytes(on), (int)sizeof(NK_MESHVERTEX_OB));
    void* ob = nullptr;
    double par[2];
    // Only the coordinates moved. The object and its parameters stay as they were, so x is 1.25
    // while the parameter is still 0.25; the flag records that mismatch.
    EXPECT_EQ(nk_mv_get_ob(on, &ob, par), 0);
    EXPECT_EQ(ob, s);
    EXPECT_EQ(par[0], 0.25);
    EXPECT_EQ(nk_mv_get_ob(plain, &ob, par), -1);
    NkPrinted().clear();
    nk_print(on, 1);
    EXPECT_NE(NkPrinted().find(" FLAG=1\n  coordinates:    [ 1.25 0.75 0 ]\n"), std::string::npos);
    EXPECT_NE(NkPrinted().find("( NK_SURFACE )  parameter: ( 0.25, 0.75 )\n"), std::string::npos);
    for (NK_MESHVERTEX* v : {plain, on, before})
        nk_free((void**)&v);
    nk_free((void**)&s);
}

TEST(nk_o_mvert, ChecksOfEdgesLoopsAndPoles)
{
    NkStart();
    NK_MESH* m = (NK_MESH*)nk_new(NK_MESH_ID);
    NK_MESHVERTEX* v = AddVertex(m, 0, 0, 0);
    NK_MESHVERTEX* w = AddVertex(m, 1, 0, 0);
    // The loop fills slots 0 and 1 of v and the edge to w slot 2, which makes the count 3 that is
    // restored further down.
    NK_MESHEDGE* loop = AddEdge(m, v, v);
    AddEdge(m, v, w);
    EXPECT_EQ(nk_check(v), 0);
    // An edge listed twice that is not a loop: 7; one that does not end at
    // the vertex: 6.
    v->edge[1] = v->edge[2];
    EXPECT_EQ(nk_check(v), 7);
    v->edge[1] = loop;
    w->edge[0] = loop;
    EXPECT_EQ(nk_check(w), 6);
    w->edge[0] = v->edge[2];
    // A count of 0 beside an array that is still there is inconsistent.
    v->edgecnt = 0;
    EXPECT_EQ(nk_check(v), 4);
    v->edgecnt = 3;
    NK_MESHVERTEX* alone = nk_mv_new(nullptr);
    nk_me_new(alone, alone);
    // With the count cut to 1 the loop is seen once instead of twice. The count is restored before
    // the free, which also releases the edge whose pointer was not kept.
    alone->edgecnt = 1;
    EXPECT_EQ(nk_check(alone), 8);
    alone->edgecnt = 2;
    nk_free((void**)&alone);

    // singular 1 passes only where the bottom side collapses.
    NK_SURFACE* plane = UnitPlane();
    NK_MESHVERTEX* p = nk_mv_new_srf(plane, 0.5, 0);
    p->singular = 1;
    EXPECT_EQ(nk_check(p), 19);
    // A value outside the accepted ones has its own code, unlike a valid side that fails to
    // collapse.
    p->singular = 6;
    EXPECT_EQ(nk_check(p), 23);
    nk_free((void**)&p);
    NK_SURFACE* oct = MakeSphereOctant(1);
    NK_MESHVERTEX* top = nk_mv_new_srf(oct, 0.5, 1);
    // At v = 1 the octant's side shrinks to the pole, so 3 passes; its bottom side is a real arc,
    // so 1 fails.
    top->singular = 3;
    EXPECT_EQ(nk_check(top), 0);
    top->singular = 1;
    EXPECT_EQ(nk_check(top), 19);
    nk_free((void**)&top);
    nk_free((void**)&oct);
    nk_free((void**)&plane);
    nk_free((void**)&m);
}

TEST(nk_o_mvert, StreamFormAndDamage)
{
    NkStart();
    NK_MESH* m = Square(1);
    NK_MESHVERTEX* v = m->mv0;
    v->label = 7;
    NK_MEM_BUF* buf = nk_write_mem(v);
    ASSERT_NE(buf, nullptr);
    NK_MESHVERTEX* back = (NK_MESHVERTEX*)nk_read_mem(buf);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->label, 7u);
    // The stream keeps the number of edges but not the edges: the array comes back with its full
    // block of eight slots, all null. The comparison and the free below have to accept such a
    // vertex.
    EXPECT_EQ(back->edgecnt, 3u);
    EXPECT_EQ(back->edge[0], nullptr);
    EXPECT_EQ(back->edge[7], nullptr);
    EXPECT_EQ(nk_compare(back, v), 0);
    nk_mem_buf_free(&buf);
    nk_free((void**)&back);
    zktest::ExpectPrefixesRefused(v);
    zktest::ExpectFlipsSafe(v, 200);
    nk_free((void**)&m);
}

}  // namespace nk_o_mvert_test
