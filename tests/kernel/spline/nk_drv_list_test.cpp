// Derivative lists and grids laid over caller storage.
#include <gtest/gtest.h>

#include "kernel/nk.h"

namespace nk_drv_list_test {

// Checks how derivative nodes are linked over storage the caller owns: each node's Pw points into
// the caller's arrays, or into the grid record's own P. Lists chain by rising order through next
// and prev. Grids step one order in u or v through unext and vnext, with uprev and vprev leading
// back, and a link past the top total order is null.
TEST(nk_drv_list, Lists)
{
    NK_CPOINT c[4];
    double C[3], D1[3], D2[3], D3[3];
    EXPECT_EQ(nk_set_drv_list3(&c[0], &c[1], &c[2], &c[3], C, D1, D2, D3), &c[0]);
    EXPECT_EQ(c[0].prev, nullptr);
    EXPECT_EQ(c[3].next, nullptr);
    EXPECT_EQ(c[0].next->next->Pw, D2);
    EXPECT_EQ(c[3].prev, &c[2]);
    // Relinks nodes of the four-node list, so c[1].next, which pointed at c[2], has to be cleared.
    nk_set_drv_list1(&c[0], &c[1], C, D1);
    EXPECT_EQ(c[1].next, nullptr);

    // n = 0: one node with null links.
    NK_CPOINT one;
    double P[8];
    nk_set_drv_list_ary(&one, P, 0, 4);
    EXPECT_EQ(one.next, nullptr);
    EXPECT_EQ(one.prev, nullptr);
    EXPECT_EQ(one.Pw, P);

    // Consecutive calls carve lists of 2 and 1 nodes out of two arrays.
    NK_CPOINT recs[3];
    double pts[12];
    NK_CPOINT* cur = recs;
    double* pc = pts;
    // Both cursors go in by address and advance: order 1 takes two records and 2 * 4 doubles, so
    // the next list starts at recs[2] and pts + 8.
    NK_CPOINT* l1 = nk_set_drv_list_next(&cur, &pc, 1, 4);
    NK_CPOINT* l2 = nk_set_drv_list_next(&cur, &pc, 0, 4);
    EXPECT_EQ(l1, &recs[0]);
    EXPECT_EQ(l1->next->Pw, pts + 4);
    EXPECT_EQ(l1->next->next, nullptr);
    EXPECT_EQ(l2, &recs[2]);
    EXPECT_EQ(l2->Pw, pts + 8);
    EXPECT_EQ(l2->prev, nullptr);
    EXPECT_EQ(cur, recs + 3);
    EXPECT_EQ(pc, pts + 12);
}

TEST(nk_drv_list, Grids)
{
    NK_DRV_NODE n[6];
    double p[6][3];
    nk_set_drv_grid2(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], p[0], p[1], p[2], p[3], p[4],
                     p[5]);
    // The mixed derivative is one shared node, reached by u then v or v then u.
    EXPECT_EQ(n[0].unext->vnext, &n[4]);
    EXPECT_EQ(n[0].vnext->unext, &n[4]);
    EXPECT_EQ(n[4].uprev, &n[2]);
    EXPECT_EQ(n[4].vprev, &n[1]);
    EXPECT_EQ(n[0].unext->unext->Pw, p[3]);
    EXPECT_EQ(n[3].unext, nullptr);
    EXPECT_EQ(n[5].vnext, nullptr);

    nk_set_drv_grid1(&n[0], &n[1], &n[2], p[0], p[1], p[2]);
    // The six-node grid had left n[1].vnext at &n[4].
    EXPECT_EQ(n[1].vnext, nullptr);
    EXPECT_EQ(n[2].vprev, &n[0]);

    // Grid 3: order (2, 1) is the eighth point; back links to (1, 1), (2, 0).
    NK_DRV_GRID3 g3;
    NK_DRV_NODE* o = nk_init_drv_grid3(&g3);
    NK_DRV_NODE* uuv = o->unext->unext->vnext;
    // Points run by total order s, then by v order j, at s(s + 1)/2 + j: here 6 + 1 = 7.
    EXPECT_EQ(uuv->Pw, g3.P[7]);
    EXPECT_EQ(uuv->uprev, o->unext->vnext);
    EXPECT_EQ(uuv->vprev, o->unext->unext);
    EXPECT_EQ(uuv->unext, nullptr);
    EXPECT_EQ(o->vnext->vnext->vnext->Pw, g3.P[9]);

    NK_DRV_GRID4 g4;
    o = nk_init_drv_grid4(&g4);
    EXPECT_EQ(o->unext->unext->unext->unext->Pw, g4.P[10]);  // u^4 opens total order 4
    EXPECT_EQ(o->vnext->vnext->vnext->vnext->Pw, g4.P[14]);

    NK_DRV_GRID1 g1;
    o = nk_init_drv_grid1(&g1);
    EXPECT_EQ(o->vnext->Pw, g1.P[2]);
    EXPECT_EQ(o->unext->vnext, nullptr);

    // Grid 5: order (k, j) at 6k + j, total order 5 is the edge.
    NK_DRV_GRID5 g5;
    o = nk_init_drv_grid5(&g5);
    NK_DRV_NODE* n23 = o->unext->unext->vnext->vnext->vnext;
    EXPECT_EQ(n23->Pw, g5.P[6 * 2 + 3]);
    EXPECT_EQ(n23->unext, nullptr);
    EXPECT_EQ(n23->vnext, nullptr);
    EXPECT_EQ(n23->uprev->Pw, g5.P[6 * 1 + 3]);
    int linked = 0;
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 6; ++j)
            linked += g5.nd[6 * k + j].uprev || g5.nd[6 * k + j].vprev || (k == 0 && j == 0);
    // Orders with k + j <= 5 number 6 + 5 + 4 + 3 + 2 + 1 = 21; the origin has no back link and is
    // counted explicitly, and the other 15 cells must stay unlinked.
    EXPECT_EQ(linked, 21);
}

}  // namespace nk_drv_list_test
