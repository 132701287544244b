// Pedge parameters matching an edge parameter on both sides of a twin
// pair, and a tedge without any 3-D edge.
#include <gtest/gtest.h>

#include "tests/kernel/nk_crease_fixture.h"

TEST(nk_te_pedge_t, BothSidesAndNoEdge)
{
    NkStart();
    Crease c(1e-3, 1e-3, 1e-3, 0);
    double tp = 9, tq = 9;
    ASSERT_EQ(nk_te_pedge_t(c.own, 1.2, &tp, &tq), 0);
    EXPECT_NEAR(tp, 0.6, 1e-9);
    EXPECT_NEAR(tq, 0.6, 1e-9);
    ASSERT_EQ(nk_te_pedge_t(c.twin, 0.5, &tp, nullptr), 0);  // the twin's own edge is its twin's
    EXPECT_NEAR(tp, 0.25, 1e-9);
    NK_CURVE* edge = c.own->edge;
    c.own->edge = nullptr;
    EXPECT_EQ(nk_te_pedge_t(c.own, 0.3, &tp, &tq), -1);
    EXPECT_EQ(tp, 0.3);
    EXPECT_EQ(tq, -0.3);
    EXPECT_EQ(nk_te_pedge_t(c.own, 0.3, &tp, nullptr), 0);
    c.own->edge = edge;
}
