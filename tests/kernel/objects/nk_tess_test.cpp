// Tessellation of curves and lists into polylines, and the dispatcher's
// answers for other classes and missing arguments.
#include "tests/kernel/nk_mesh_fixture.h"

#include <array>

namespace nk_tess_test {

// Builds a linear spline with knot i at point i, so a vertex's parameter equals its index. For a
// closed curve (form 1) the caller repeats the first point at the end.
static NK_SPLINE* Polyline(const std::vector<std::array<double, 3>>& pts, int form)
{
    std::vector<double> knots, cp;
    for (size_t i = 0; i < pts.size(); ++i) {
        knots.push_back((double)i);
        cp.insert(cp.end(), pts[i].begin(), pts[i].end());
    }
    return MakeSpline(3, 1, 0, form, knots, cp);
}

TEST(nk_tess, CurvesBecomePolylines)
{
    NkStart();
    // An open curve of n points gives n vertices and n - 1 edges. The closed square has five
    // points, but the repeated one is merged: 4 vertices, 4 edges.
    const struct {
        std::vector<std::array<double, 3>> pts;
        int form, vertices, edges;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, 0, 4, 3},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 1, 4, 4},
        {{{0, 0, 0}, {3, 0, 0}}, 0, 2, 1},
    };
    for (const auto& c : cases) {
        NK_SPLINE* bs = Polyline(c.pts, c.form);
        NK_MESH* m = nullptr;
        ASSERT_EQ(nk_mesh_of(bs, &m), 0);
        EXPECT_EQ(nk_check(m), 0);
        EXPECT_EQ(nk_mesh_count(m, 0), c.vertices);
        EXPECT_EQ(nk_mesh_count(m, 1), c.edges);
        EXPECT_EQ(nk_mesh_count(m, 2), 0);
        NK_MESHEDGE* first = m->me0;
        // The edges form a ring, so the one before the head is the last.
        NK_MESHEDGE* last = m->me0->prev;
        // With a single edge, first and last are the same object: at_end0 stays 0 and only at_end1
        // is set.
        EXPECT_EQ(first->at_end0, c.edges > 1 ? 1u : 0u);
        EXPECT_EQ(last->at_end1, 2u);
        EXPECT_EQ(last->label, c.edges);
        EXPECT_EQ(last->vertex[1]->label, c.form ? 1u : (unsigned)c.vertices);
        int i = 0;
        for (NK_MESHVERTEX* v = m->mv0; v; ++i) {
            EXPECT_EQ(v->label, (unsigned)i + 1);
            void* ob;
            double par[2];
            ASSERT_EQ(nk_mv_get_ob(v, &ob, par), 0);
            EXPECT_EQ(ob, bs);
            EXPECT_EQ(par[0], (double)i);
            EXPECT_EQ(v->coord[0], c.pts[(size_t)i][0]);
            // The vertices form a ring too; without the test against mv0 the walk would not end.
            v = v->next;
            if (v == m->mv0)
                break;
        }
        nk_free((void**)&m);
        nk_free((void**)&bs);
    }
}

TEST(nk_tess, ListsAndOtherClasses)
{
    NkStart();
    NK_SPLINE* a = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, 0);
    NK_SPLINE* b = Polyline({{5, 0, 0}, {6, 0, 0}}, 0);
    // The curves a and b are not freed on their own below; that is left to the list.
    NK_LIST* list = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(list, a, 1);
    nk_list_add(list, b, 1);
    NK_MESH* m = nullptr;
    ASSERT_EQ(nk_mesh_of(list, &m), 0);
    EXPECT_EQ(nk_check(m), 0);
    EXPECT_EQ(nk_mesh_count(m, 0), 6);
    EXPECT_EQ(nk_mesh_count(m, 1), 4);
    EXPECT_EQ(m->mv0->prev->coord[0], 6.0);
    EXPECT_EQ(m->mv0->prev->label, 2u);  // each member keeps its numbers
    // The last edge is b's only one, so two steps back from the head is a's third edge.
    EXPECT_EQ(m->me0->prev->prev->label, 3);
    nk_free((void**)&m);

    NK_POINT* p = nk_bld_pt(3, nullptr);
    // Any non-null value will do here: it shows that the failing call clears the output.
    m = (NK_MESH*)&m;
    EXPECT_EQ(nk_mesh_of(p, &m), -2);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(nk_mesh_of(p, nullptr), -3);
    EXPECT_EQ(nk_mesh_of(nullptr, &m), -4);
    // A surface goes to the grid triangulation.
    NK_SURFACE* s = UnitPlane();
    EXPECT_EQ(nk_mesh_of(s, &m), 0);
    EXPECT_EQ(nk_mesh_count(m, 2), 2);
    nk_free((void**)&m);
    nk_free((void**)&s);
    nk_free((void**)&p);
    nk_free((void**)&list);
}

}  // namespace nk_tess_test
