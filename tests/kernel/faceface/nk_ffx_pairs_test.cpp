// The face-pair list: entries sorted by the two faces' addresses, one per
// pair, segment ends appended to their pair's ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kernel/nk.h"

namespace nk_ffx_pairs_test {

namespace {

NK_FFSEGD* Rec(int id)
{
    return nk_bld_ffsegd(nullptr, id, id, nullptr, nullptr, 2, 0, nullptr, nullptr, nullptr,
                         nullptr, 0, 0, nullptr, nullptr, 0, 0, 0, 0);
}

TEST(NkFfxPairs, OneEntryPerPairInTheOrderFirstMet)
{
    NK_FACE f[4] = {};
    NK_FACE *a = &f[0], *b = &f[1], *c = &f[2], *d = &f[3];
    // The pairs keep the order they were first met in, whatever the faces'
    // addresses: a repeated pair joins its first entry.
    const int orders[][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}};
    NK_FACE* keys[4][2] = {{a, b}, {a, c}, {a, b}, {d, a}};
    for (const auto& o : orders) {
        NK_FFSEGL* list = nk_bld_ffsegl(nullptr);
        std::vector<std::pair<NK_FACE*, NK_FACE*>> want;
        std::vector<int> wantCounts;
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(nk_ffx_pair_add(keys[o[i]][0], keys[o[i]][1], Rec(o[i] + 1), list), nullptr);
            const std::pair<NK_FACE*, NK_FACE*> k{keys[o[i]][0], keys[o[i]][1]};
            const auto at = std::find(want.begin(), want.end(), k);
            if (at == want.end()) {
                want.push_back(k);
                wantCounts.push_back(1);
            } else {
                ++wantCounts[at - want.begin()];
            }
        }
        std::vector<std::pair<NK_FACE*, NK_FACE*>> got;
        std::vector<int> counts;
        NK_FFSEG_ENTRY* e = list->first;
        NK_FFSEG_ENTRY* ac = nullptr;
        do {
            got.push_back({e->fA, e->fB});
            if (e->fA == a && e->fB == c)
                ac = e;
            int n = 0;
            NK_FFSEGD* r = e->segs;
            do {
                ++n;
                r = r->next;
            } while (r != e->segs);
            counts.push_back(n);
            e = e->next;
        } while (e != list->first);
        EXPECT_EQ(got, want);
        EXPECT_EQ(counts, wantCounts);
        // Finding a present pair adds nothing.
        ASSERT_NE(ac, nullptr);
        EXPECT_EQ(nk_ffx_pair_find(a, c, list), ac);
        EXPECT_EQ(list->first->prev->next, list->first);
        EXPECT_EQ(nk_free_ffsegl(&list), 0);
    }
    EXPECT_EQ(nk_ffx_pair_add(a, b, nullptr, nullptr), nullptr);
}

TEST(NkFfxPairs, RecordsAndLinks)
{
    // NULL vectors store zeros.
    NK_FFSEGD* r = Rec(3);
    EXPECT_EQ(r->next, r);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(r->P[k], 0.0);
    EXPECT_EQ(r->uvA[0], 0.0);
    NK_FFSEGD* s = Rec(4);
    EXPECT_EQ(nk_ffx_rec_link(s, r), r);
    EXPECT_EQ(r->prev, s);
    EXPECT_EQ(s->next, r);
    NK_FFSEGD* t = Rec(5);
    EXPECT_EQ(nk_ffx_rec_link(t, nullptr), nullptr);
    EXPECT_EQ(t->next, t);
    nk_free_ffsegds(&t);
    nk_free_ffsegds(&r);
    EXPECT_EQ(r, nullptr);
    nk_free_ffsegds(&r);
    // An empty head frees to 0, a NULL one answers 1.
    NK_FFSEGL* l = nk_bld_ffsegl(nullptr);
    EXPECT_EQ(nk_free_ffsegl(&l), 0);
    EXPECT_EQ(nk_free_ffsegl(&l), 1);
    EXPECT_EQ(nk_free_ffseg_entries(nullptr), 1);
}

}  // namespace

}  // namespace nk_ffx_pairs_test
