// Spline node lists: linking, and freeing nodes that share knot cells.
#include <gtest/gtest.h>

#include "kernel/nk.h"

namespace nk_bld_node_test {

namespace {
NK_KNOT* Cell(double v)
{
    NK_KNOT* c = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    *c = v;
    return c;
}

double* Point(double x)
{
    double* p = (double*)nk_mem_alloc(3 * sizeof(double));
    p[0] = x;
    p[1] = p[2] = 0;
    return p;
}
}  // namespace

// Knots 0 1 1 1 2: freeing the middle node of the triple knot leaves the
// cell to the other two; freeing them too frees it once (run under the
// address sanitizer to see the single free).
TEST(nk_bld_node, TripleKnotKeepsSharedCell)
{
    NK_KNOT* one = Cell(1);
    NK_NODE* a = nk_bld_node(nullptr, nullptr, Point(0), Cell(0));
    NK_NODE* b = nk_bld_node(nullptr, a, Point(1), one);
    NK_NODE* c = nk_bld_node(nullptr, b, Point(2), one);
    NK_NODE* d = nk_bld_node(nullptr, c, Point(3), one);
    NK_NODE* e = nk_bld_node(nullptr, d, Point(4), Cell(2));
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(e->prev, d);

    NK_NODE* mid = c;
    EXPECT_EQ(nk_free_node(&mid, 3), 0);
    EXPECT_EQ(mid, nullptr);
    EXPECT_EQ(b->next, d);
    EXPECT_EQ(d->prev, b);
    EXPECT_EQ(b->t, d->t);
    EXPECT_EQ(*b->t, 1.0);

    NK_NODE* first = b;
    nk_free_node(&first, 3);
    EXPECT_EQ(a->next, d);
    EXPECT_EQ(*d->t, 1.0);

    nk_free_node_list(&a, 3);
    EXPECT_EQ(a, nullptr);

    NK_NODE* none = nullptr;
    EXPECT_EQ(nk_free_node(&none, 3), 0);
    EXPECT_EQ(nk_free_node(nullptr, 3), 0);
}

// A ring of three, two sharing a cell, is freed whole from any node.
TEST(nk_bld_node, FreeRing)
{
    NK_KNOT* shared = Cell(5);
    NK_NODE* a = nk_bld_node(nullptr, nullptr, nullptr, Cell(4));
    NK_NODE* b = nk_bld_node(nullptr, a, Point(1), shared);
    NK_NODE* c = nk_bld_node(a, b, Point(2), shared);
    EXPECT_EQ(a->prev, c);
    EXPECT_EQ(c->next, a);
    NK_NODE* start = b;
    nk_free_node_list(&start, 3);
    EXPECT_EQ(start, nullptr);
}

}  // namespace nk_bld_node_test
