// Per-face lists of new tedges: records gathered from face pairs and joined
// into chains from vertex to vertex.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kernel/nk.h"

namespace nk_face_tedls_test {

namespace {

struct NkFaceTedls : ::testing::Test {
    static void SetUpTestSuite()
    {
        static const int done = nk_init();
        (void)done;
    }
};

// A ring of records with the given (start, end) vertex ids, each with a
// tedge of its own.
NK_TEDL* Ring(const std::vector<std::pair<int, int>>& ids)
{
    NK_TEDL* ring = nullptr;
    for (auto [a, b] : ids) {
        NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 1, nullptr, 0,
                                 nullptr);
        NK_TEDL* r = nk_bld_tedl(ring, ring ? ring->prev : nullptr, a, b, te, 0, 0, 1, -1);
        if (!ring)
            ring = r;
    }
    return ring;
}

// The chains of the entry as sequences of (start, end) ids, checking the
// record and tedge links.
std::vector<std::vector<std::pair<int, int>>> Chains(NK_FACE_TEDLS* e)
{
    std::vector<std::vector<std::pair<int, int>>> out;
    for (NK_TEDL_CHAIN* c = e->chains; c; c = c->next) {
        std::vector<std::pair<int, int>> seq;
        EXPECT_EQ(c->head->prev, nullptr);
        EXPECT_EQ(c->tail->next, nullptr);
        EXPECT_EQ(c->head->te->prev, nullptr);
        EXPECT_EQ(c->tail->te->next, nullptr);
        for (NK_TEDL* r = c->head; r; r = r->next) {
            seq.push_back({r->V_id0, r->V_id1});
            if (r->next) {
                EXPECT_EQ(r->V_id1, r->next->V_id0);
                EXPECT_EQ(r->te->next, r->next->te);
                EXPECT_EQ(r->next->te->prev, r->te);
            } else {
                EXPECT_EQ(r, c->tail);
            }
        }
        out.push_back(seq);
    }
    return out;
}

TEST_F(NkFaceTedls, ClosedCurveIsOneChain)
{
    NK_FACE f[2] = {};
    NK_FACE_TEDLS* list = nullptr;
    // Two face pairs deliver the pieces, out of order.
    nk_face_tedls_push(Ring({{3, 1}, {1, 2}}), nk_face_tedls_entry(&f[1], &list));
    nk_face_tedls_push(Ring({{2, 3}}), nk_face_tedls_entry(&f[1], &list));
    nk_face_tedls_push(Ring({{7, 8}}), nk_face_tedls_entry(&f[0], &list));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->face, &f[1]);  // the faces in the order first met
    EXPECT_EQ(list->next->face, &f[0]);
    EXPECT_EQ(list->next->next, list);
    nk_face_tedls_chain(&list);
    const auto ch = Chains(list);
    ASSERT_EQ(ch.size(), 1u);
    EXPECT_EQ(ch[0].size(), 3u);
    EXPECT_EQ(ch[0].front().first, ch[0].back().second);  // closed, links open
    EXPECT_EQ(Chains(list->next).size(), 1u);
    // Chaining again keeps the result.
    nk_face_tedls_chain(&list);
    EXPECT_EQ(Chains(list).size(), 1u);
    nk_free_face_tedls(&list, 1);
    EXPECT_EQ(list, nullptr);
    nk_free_face_tedls(&list, 1);
}

TEST_F(NkFaceTedls, NoJoinAtBranchesOrExistingTedges)
{
    NK_FACE f = {};
    const struct {
        std::vector<std::pair<int, int>> ids;
        int ote;  // index of a record whose end lies on an existing tedge, -1 none
        size_t chains;
    } cases[] = {
        {{{9, 1}, {2, 9}, {3, 9}}, -1, 3},  // three ends at vertex 9
        {{{9, 1}, {9, 2}, {3, 9}}, -1, 3},
        {{{1, 2}, {2, 3}, {3, 4}}, -1, 1},  // a plain open curve
        {{{1, 2}, {2, 3}, {3, 4}}, 0, 2},   // record 0 ends on an edge at 2
        {{{5, 5}}, -1, 1},                  // one closed record
    };
    NK_TEDGE dummy = {};
    for (const auto& c : cases) {
        NK_FACE_TEDLS* list = nullptr;
        NK_TEDL* ring = Ring(c.ids);
        if (c.ote >= 0)
            ring->ote1 = &dummy;
        nk_face_tedls_push(ring, nk_face_tedls_entry(&f, &list));
        nk_face_tedls_chain(&list);
        EXPECT_EQ(Chains(list).size(), c.chains) << c.ids.size() << " " << c.ote;
        nk_free_face_tedls(&list, 1);
    }
}

TEST_F(NkFaceTedls, FreeWithoutTedgesLeavesThem)
{
    NK_FACE f = {};
    NK_FACE_TEDLS* list = nullptr;
    NK_TEDL* ring = Ring({{1, 2}, {2, 3}});
    NK_TEDGE* t0 = ring->te;
    NK_TEDGE* t1 = ring->next->te;
    nk_face_tedls_push(ring, nk_face_tedls_entry(&f, &list));
    nk_face_tedls_chain(&list);
    nk_free_face_tedls(&list, 0);
    EXPECT_EQ(t0->next, nullptr);
    EXPECT_EQ(t1->prev, nullptr);
    nk_free_te(&t0);
    nk_free_te(&t1);
}

// Boxes apart give no face pair; overlapping boxes give face-pair entries,
// all freed by their lists.
TEST_F(NkFaceTedls, ShellStageOfBoxesApartAndOverlapping)
{
    const double A0[3] = {0, 0, 0}, B0[3] = {0.5, 0.5, 0.5}, far[3] = {5, 5, 5}, S[3] = {1, 1, 1};
    NK_SHELL* A = nk_sh_box_solid(A0, S);
    NK_SHELL* B = nk_sh_box_solid(B0, S);
    NK_SHELL* C = nk_sh_box_solid(far, S);
    NK_FFSEGL* segs = nk_bld_ffsegl(nullptr);
    int counter = 0, err = 0;
    NK_FACE_TEDLS *la = nullptr, *lb = nullptr;
    nk_x_sh_sh(A, C, segs, &counter, 0.01, &la, &lb, &err);
    EXPECT_EQ(err, 0);  // no face pair near
    EXPECT_EQ(segs->first, nullptr);
    EXPECT_EQ(la, nullptr);
    nk_x_sh_sh(A, B, segs, &counter, 0.01, &la, &lb, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NE(segs->first, nullptr);
    nk_free_face_tedls(&la, 1);
    nk_free_face_tedls(&lb, 1);
    nk_free_ffsegl(&segs);
    nk_free((void**)&A);
    nk_free((void**)&B);
    nk_free((void**)&C);
}

}  // namespace

}  // namespace nk_face_tedls_test
