// The records of a planar offset: the parameters and the ring of stretches.
#include <gtest/gtest.h>

#include "kernel/nk.h"

namespace nk_bld_off_test {

// Builds a parameter record, hangs a circular, doubly linked list of stretches on it, then checks
// field values, ring order and release.
TEST(nk_bld_off, RecordsAndTheirRing)
{
    const double N[3] = {0, 0, 1};
    NK_OFF_PAR* par = nk_bld_off(N, 1, 2.5, 0.01, nullptr);
    ASSERT_NE(par, nullptr);
    EXPECT_EQ(par->normal[2], 1.0);
    EXPECT_EQ(par->side, 1);
    EXPECT_EQ(par->distance, 2.5);
    // A null normal still yields a record, with zeros in the components checked.
    NK_OFF_PAR* flat = nk_bld_off(nullptr, 0, 1, 0.01, nullptr);
    EXPECT_EQ(flat->normal[0], 0.0);
    EXPECT_EQ(flat->normal[2], 0.0);
    nk_free_off(&flat);
    EXPECT_EQ(flat, nullptr);

    // Appended records keep their order around the ring.
    for (int kind : {1, 2, -1})
        if (NK_OFF_SEG* s = nk_bld_offseg(par->seg, kind, nullptr, nullptr, kind, kind, nullptr,
                                          nullptr, 0, 0);
            s && !par->seg)
            par->seg = s;
    // The loop assigns the head only while it is null, so it stays on kind 1 as later records join
    // behind it.
    ASSERT_NE(par->seg, nullptr);
    int kinds[3] = {par->seg->kind, par->seg->next->kind, par->seg->next->next->kind};
    EXPECT_EQ(kinds[0], 1);
    EXPECT_EQ(kinds[1], 2);
    EXPECT_EQ(kinds[2], -1);
    EXPECT_EQ(par->seg->next->next->next, par->seg);
    EXPECT_EQ(par->seg->prev->kind, -1);
    EXPECT_EQ(nk_free_off(&par), 0);
    EXPECT_EQ(par, nullptr);
    // The first release nulled par, so this call gets a null record and must still return 0.
    EXPECT_EQ(nk_free_off(&par), 0);
}

}  // namespace nk_bld_off_test
