// The mesh edge class: the segment's parameter queries and evaluation, its
// checks, drawing with tangents, the stream form and the midpoint on the
// geometry under it.
#include "tests/kernel/nk_mesh_fixture.h"
#include "tests/kernel/nk_stream_check.h"

#include <cmath>

namespace nk_o_medge_test {

// File-wide because the hook receives only a point count and the points, with no context to carry
// a vector. It keeps its contents between draws, so a test clears it before comparing counts.
static std::vector<int> drawn;  // point counts passed to the Bezier output

static int CountBez(int npts, double*)
{
    drawn.push_back(npts);
    return 0;
}

TEST(nk_o_medge, SegmentQueries)
{
    NkStart();
    NK_MESH* m = (NK_MESH*)nk_new(NK_MESH_ID);
    NK_MESHEDGE* e = AddEdge(m, AddVertex(m, 0, 0, 0), AddVertex(m, 4, 0, 0));
    double t = -1;
    // On the segment from x = 0 to 4 the first point projects to 9/4 = 2.25, which is clamped to
    // 1; the second projects to 2/4 = 0.5 and lies 3 away.
    const double beyond[3] = {9, 1, 0}, beside[3] = {2, 3, 0};
    EXPECT_EQ(nk_pt_param(e, beyond, &t), 0);
    EXPECT_EQ(t, 1.0);
    nk_pt_param(e, beside, &t);
    EXPECT_EQ(t, 0.5);
    // The tolerance is inclusive: a distance of 3 passes at 3.0 and gives 1 at 2.9.
    EXPECT_EQ(nk_q_on_ob(e, beside, 3.0, &t), 0);
    EXPECT_EQ(nk_q_on_ob(e, beside, 2.9, &t), 1);
    // The codes tell outside (0), interior (1), at an end from within (2) and barely past an end
    // (3) apart. NaN fails every ordered comparison and must still come out as 0.
    const struct {
        double t;
        int want;
    } cases[] = {{1e-11, 2}, {-1e-11, 3}, {0.5, 1}, {1.1, 0}, {1.0, 2}, {1 + 1e-11, 3}, {-0.5, 0},
                 {std::nan(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(nk_classify1(e, c.t), c.want) << c.t;
    // D2 starts at 7 so that the zero second derivative is seen to be written. The first
    // derivative is the whole chord, 4, because the parameter runs from 0 to 1.
    double P[3], D1[3], D2[3] = {7, 7, 7};
    double* D[3] = {P, D1, D2};
    EXPECT_EQ(nk_eval1(0.25, e, 1, 2, D), 0);
    EXPECT_EQ(P[0], 1.0);
    EXPECT_EQ(D1[0], 4.0);
    EXPECT_EQ(D2[0], 0.0);
    double dom[2];
    EXPECT_EQ(nk_domain(e, dom), 0);
    EXPECT_EQ(dom[1], 1.0);
    EXPECT_EQ(nk_nspans1(e), 1);

    // Coincident vertices: the parameter is 0.
    NK_MESHEDGE* z = AddEdge(m, AddVertex(m, 1, 1, 1), AddVertex(m, 1, 1, 1));
    nk_pt_param(z, beyond, &t);
    EXPECT_EQ(t, 0.0);
    nk_free((void**)&m);
}

TEST(nk_o_medge, ChecksAndDrawing)
{
    NkStart();
    NK_MESH* m = Square(1);
    NK_MESHEDGE* diag = m->me0->next->next;
    EXPECT_EQ(nk_check(diag), 0);
    NK_MESHVERTEX* end = diag->vertex[1];
    ASSERT_EQ(end->edge[1], diag);
    // The end vertex now lists another edge twice and this one not at all. The damage is undone
    // before the next one, so that a code has a single cause.
    end->edge[1] = end->edge[0];
    EXPECT_EQ(nk_check(diag), 11);
    end->edge[1] = diag;
    diag->at_end1 = 3;
    EXPECT_EQ(nk_check(diag), 18);
    diag->at_end1 = 0;
    NK_MESHFACE* f1 = diag->face[1];
    diag->face[1] = diag->face[0];
    EXPECT_EQ(nk_check(diag), 19);
    diag->face[1] = f1;

    NK_BEZ_FN old = nk_set_bez_hook(CountBez);
    drawn.clear();
    // One tangent is not enough for a curve: with tangent0 alone the edge is drawn from 2 points,
    // with both from 4.
    diag->tangent0 = 1;
    EXPECT_EQ(nk_app_hook(diag), 0);
    diag->tangent1 = 1;
    EXPECT_EQ(nk_app_hook(diag), 0);
    EXPECT_EQ(drawn, (std::vector<int>{2, 4}));
    nk_set_bez_hook(old);
    diag->tangent1 = 0;
    NkPrinted().clear();
    nk_print(diag, 1);
    EXPECT_NE(NkPrinted().find("  tangent0: 0 0 0\n  2 faces in edge's ->face[] array.\n"
                               "    { +f(X"),
              std::string::npos);
    nk_free((void**)&m);
}

TEST(nk_o_medge, StreamFormAndDamage)
{
    NkStart();
    NK_MESH* m = Square(1);
    NK_MESHEDGE* e = m->me0;
    e->label = 3;
    e->tangent1 = 1;
    e->tangent[1][0] = -2.5;
    NK_MEM_BUF* buf = nk_write_mem(e);
    ASSERT_NE(buf, nullptr);
    NK_MESHEDGE* back = (NK_MESHEDGE*)nk_read_mem(buf);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->label, 3);
    EXPECT_EQ(back->tangent0, 0u);
    EXPECT_EQ(back->tangent1, 1u);
    EXPECT_EQ(back->tangent[1][0], -2.5);
    nk_free((void**)&back);
    // A tangent flag of 2 is refused.
    const size_t flag_at = buf->length - 4 * 1 - 24 - 4;
    // Counting back from the end, flag_at skips one 4-byte field and three doubles to reach the
    // 4-byte flag. Its last byte is the low one, so this write makes the flag 2.
    buf->bytes[flag_at + 3] = 2;
    EXPECT_EQ(nk_read_mem(buf), nullptr);
    nk_mem_buf_free(&buf);
    zktest::ExpectPrefixesRefused(e);
    zktest::ExpectFlipsSafe(e, 200);
    nk_free((void**)&m);
}

TEST(nk_o_medge, MidpointOnTheGeometry)
{
    NkStart();
    // A closed square polyline of four unit spans on [0, 4].
    const double pts[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    std::vector<double> cp;
    for (auto& p : pts)
        cp.insert(cp.end(), p, p + 3);
    NK_SPLINE* bs = MakeSpline(3, 1, 0, 1, {0, 1, 2, 3, 4}, cp);
    NK_MESH* m = (NK_MESH*)nk_new(NK_MESH_ID);
    // Parameter 3 is the corner (0, 1, 0). Parameter 0 is (0, 0, 0), the same point as parameter
    // 4, so this vertex can stand for either end of the curve.
    NK_MESHVERTEX* v3 = nk_mv_new_crv(bs, 3);
    NK_MESHVERTEX* v0 = nk_mv_new_crv(bs, 0);
    nk_mesh_add_vertex(v3, 0, m);
    nk_mesh_add_vertex(v0, 0, m);
    NK_MESHEDGE* last = AddEdge(m, v3, v0);
    double M[3], par[2];
    void* ob = nullptr;
    // Without the end mark the parameters 3 and 0 average into the middle.
    EXPECT_EQ(nk_me_midpt(last, M, &ob, par), 1);
    EXPECT_EQ(par[0], 1.5);
    last->at_end1 = 2;
    // The mark makes the second vertex count as parameter 4: (3 + 4) / 2 = 3.5, halfway down the
    // closing side. The unmarked 1.5 lies on the opposite side of the square.
    EXPECT_EQ(nk_me_midpt(last, M, &ob, par), 1);
    EXPECT_EQ(ob, bs);
    EXPECT_EQ(par[0], 3.5);
    EXPECT_NEAR(M[0], 0.0, 1e-15);
    EXPECT_NEAR(M[1], 0.5, 1e-15);
    // Without an object asked for: the chord midpoint.
    EXPECT_EQ(nk_me_midpt(last, M, nullptr, nullptr), 0);
    EXPECT_EQ(M[1], 0.5);
    last->at_end0 = 2;
    EXPECT_EQ(nk_me_midpt(last, M, &ob, par), -1);

    // On a surface: the parameter midpoint; a plain vertex gives the chord.
    NK_SURFACE* s = MakeSphereOctant(1);
    NK_MESHVERTEX* a = nk_mv_new_srf(s, 0, 0);
    NK_MESHVERTEX* b = nk_mv_new_srf(s, 1, 0);
    nk_mesh_add_vertex(a, 0, m);
    nk_mesh_add_vertex(b, 0, m);
    NK_MESHEDGE* arc = AddEdge(m, a, b);
    // The midpoint is taken in parameters and then evaluated, so it lies on the unit circle; the
    // middle of the chord would fall inside it.
    EXPECT_EQ(nk_me_midpt(arc, M, &ob, par), 2);
    EXPECT_EQ(par[0], 0.5);
    EXPECT_NEAR(std::hypot(M[0], M[1]), 1.0, 1e-12);
    EXPECT_NEAR(M[0], M[1], 1e-12);
    // One end lies on the surface and the other on the curve, so they share no object whose
    // parameters could be averaged.
    NK_MESHEDGE* mixed = AddEdge(m, a, v0);
    EXPECT_EQ(nk_me_midpt(mixed, M, &ob, par), -1);
    // The mesh goes first because its vertices still refer to the surface and the curve.
    nk_free((void**)&m);
    nk_free((void**)&s);
    nk_free((void**)&bs);
}

}  // namespace nk_o_medge_test
