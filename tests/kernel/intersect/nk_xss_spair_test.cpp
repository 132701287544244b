// The span-pair registry, ring cuts and joins, points by tag, and the
// assembly of runs of points into chains.
#include "tests/kernel/nk_xss_fixture.h"

#include <vector>

namespace nk_xss_spair_test {

TEST(nk_xss_spair, RegistryFindsOrMakes)
{
    NkStart();
    NK_SURFACE* s = FlatGrid(3, 2);
    NK_XSS_WORK work{};
    NK_SNODE* a0 = s->node0;
    NK_SNODE* a1 = a0->unext;
    NK_SNODE* a2 = a1->vnext;  // (1, 1)
    NK_XSS_SPAIR* p = nullptr;
    NK_XSS_SPAIR* q = nullptr;
    // Rows are asked for in the order a1, a2, a0, so the sorted list checked below cannot come
    // from the order of arrival.
    nk_xss_spair_get(&work, a1, a0, &p);
    nk_xss_spair_get(&work, a1, a0, &q);
    EXPECT_EQ(p, q);
    EXPECT_EQ(p->row->snodeA, a1);
    EXPECT_EQ(p->row->work, &work);
    // Rows sorted by u then v: a0 goes before a1 and becomes the head.
    nk_xss_spair_get(&work, a2, a0, &q);
    nk_xss_spair_get(&work, a0, a0, &q);
    EXPECT_EQ(work.spairs->snodeA, a0);
    EXPECT_EQ(work.spairs->next->snodeA, a1);
    EXPECT_EQ(work.spairs->next->next->snodeA, a2);
    // Pairs within a row sorted the same way.
    nk_xss_spair_get(&work, a1, a2, &q);
    // Row a1 gets its pairs as a0, a2, a1, so the last one has to be put between two existing
    // records.
    nk_xss_spair_get(&work, a1, a1, &q);
    std::vector<NK_SNODE*> order;
    NK_XSS_SPAIR* r = p->row->pairs;
    // The pairs form a closed ring with no null at its end, so the walk stops on coming back to
    // the head.
    do {
        order.push_back(r->snodeB);
        r = r->next;
    } while (r != p->row->pairs);
    EXPECT_EQ(order, (std::vector<NK_SNODE*>{a0, a1, a2}));
    NK_XSS_PT* pt = (NK_XSS_PT*)nk_bld_dbl(nullptr, nullptr, sizeof(NK_XSS_PT));
    NK_XSS_PT* pt2 = (NK_XSS_PT*)nk_bld_dbl(nullptr, nullptr, sizeof(NK_XSS_PT));
    nk_xss_spair_add_pts(pt, p);
    nk_xss_spair_add_pts(pt2, p);
    EXPECT_EQ(p->pts, pt);
    EXPECT_EQ(pt->next, pt2);
    nk_xss_free_work(&work);
    // The same work record serves the second surface below, so freeing must leave an empty
    // registry, not a dangling head.
    EXPECT_EQ(work.spairs, nullptr);
    nk_free_srf(&s);

    // Nodes at equal corner knots (a clamped start): separate rows in the
    // order they came.
    s = Sheet(2, [](double, double) { return 0.0; });
    NK_SNODE* n0 = s->node0;
    NK_SNODE* twin = n0->uprev;
    // u points to the knot value, so this compares addresses: both nodes must refer to the same
    // stored knot, or the tie tested below would not arise.
    ASSERT_EQ(twin->u, n0->u);
    nk_xss_spair_get(&work, n0, n0, &p);
    nk_xss_spair_get(&work, twin, n0, &q);
    EXPECT_NE(p, q);
    EXPECT_EQ(work.spairs->snodeA, n0);
    EXPECT_EQ(work.spairs->next->snodeA, twin);
    nk_xss_free_work(&work);
    nk_free_srf(&s);
}

// A ring of n points with tags tags[i].
static NK_XSS_PT* Ring(const std::vector<int>& tags)
{
    NK_XSS_PT* head = nullptr;
    for (int t : tags) {
        // Placing each record between the tail and the head appends it, so the ring keeps the
        // order of the tags. An empty list gives null.
        NK_XSS_PT* p = (NK_XSS_PT*)nk_bld_dbl(head, head ? head->prev : nullptr, sizeof(NK_XSS_PT));
        p->tag = t;
        if (!head)
            head = p;
    }
    return head;
}

// Follows next links only, so a broken prev link goes unnoticed here and needs a check of its own.
// A null ring gives an empty list.
static std::vector<int> Tags(NK_XSS_PT* ring)
{
    std::vector<int> t;
    for (NK_XSS_PT* p = ring; p; p = p->next) {
        t.push_back(p->tag);
        if (p->next == ring)
            break;
    }
    return t;
}

TEST(nk_xss_spair, RingCutJoinAndTake)
{
    NkStart();
    NK_XSS_PT* one = Ring({1});
    NK_XSS_PT* ring = one;
    nk_ring_cut(&ring, one, one);
    EXPECT_EQ(ring, nullptr);
    // The cut run is closed on itself and still belongs to the caller, who frees it through its
    // own pointer.
    EXPECT_EQ(one->next, one);
    nk_free_xss_pts(&one);

    ring = Ring({1, 2, 3, 4});
    NK_XSS_PT* head = ring;
    nk_ring_cut(&ring, head, head->next);  // the run holds the head
    EXPECT_EQ(Tags(ring), (std::vector<int>{3, 4}));
    EXPECT_EQ(Tags(head), (std::vector<int>{1, 2}));
    nk_ring_join(&ring, head);
    EXPECT_EQ(Tags(ring), (std::vector<int>{3, 4, 1, 2}));
    EXPECT_EQ(ring->prev->tag, 2);

    NK_XSS_PT* out = nullptr;
    // The ring reads 3, 4, 1, 2 here, so these two lines turn it into 3, 7, 1, 7.
    ring->next->tag = 7;
    ring->prev->tag = 7;
    // With 0 one of the two 7s moves and the other is still found. The later call with 1 removes
    // that one too and appends it to out instead of replacing what is there.
    EXPECT_EQ(nk_xss_pts_take(7, 0, &ring, &out), 1);
    EXPECT_EQ(Tags(out), (std::vector<int>{7}));
    EXPECT_EQ(nk_xss_pts_has_tag(ring, 7), 1);
    EXPECT_EQ(nk_xss_pts_take(7, 1, &ring, &out), 1);
    EXPECT_EQ(nk_xss_pts_has_tag(ring, 7), 0);
    EXPECT_EQ(Tags(out), (std::vector<int>{7, 7}));
    EXPECT_EQ(nk_xss_pts_take(9, 1, &ring, &out), 0);
    nk_free_xss_pts(&ring);
    nk_free_xss_pts(&out);
    EXPECT_EQ(nk_xss_pts_take(1, 1, &ring, &out), 0);  // empty ring
}

// A run from an entry point (code -1) to an exit point (code +1) at x0 and
// x1 on the x axis, with the given tags, tangent +x.
static NK_XSS_PT* PtRun(int tag0, double x0, int tag1, double x1)
{
    NK_XSS_PT* r = Ring({tag0, tag1});
    r->code = -1;
    r->next->code = 1;
    nk_v_set3(r->P, x0, 0, 0);
    nk_v_set3(r->next->P, x1, 0, 0);
    nk_v_set3(r->T, 1, 0, 0);
    nk_v_set3(r->next->T, 1, 0, 0);
    return r;
}

static int Chains(NK_XSS_PSEG* pseg0)
{
    int n = 0;
    for (NK_XSS_PSEG* c = pseg0; c; c = c->next) {
        ++n;
        if (c->next == pseg0)
            break;
    }
    return n;
}

TEST(nk_xss_spair, RunsIntoChains)
{
    NkStart();
    NK_XSS_PSEG* chains = nullptr;
    // No pointer to the run is kept: its points are linked into the chain and are released with
    // it.
    nk_xss_chain_add(&chains, PtRun(1, 0, 2, 1));
    nk_xss_chain_add(&chains, PtRun(3, 2, 4, 3));
    EXPECT_EQ(Chains(chains), 2);
    // Ends sharing a tag: always a chain of its own.
    nk_xss_chain_add(&chains, PtRun(2, 1, 2, 1.5));
    // The run starts at tag 2, x = 1, just where the first chain ends, yet it is not attached.
    EXPECT_EQ(Chains(chains), 3);
    // From tag 2 (the first chain's end) to tag 3 (the second's start):
    // the two chains merge into one.
    nk_xss_chain_add(&chains, PtRun(2, 1, 3, 2));
    // Three chains become two: 1-2 and 3-4 are bridged by 2-3, and the 2-2 run stays apart.
    EXPECT_EQ(Chains(chains), 2);
    NK_XSS_PSEG* merged = chains;
    // Points that meet at a joint are both kept, hence six points with tags 2 and 3 twice.
    EXPECT_EQ(Tags(merged->pt0), (std::vector<int>{1, 2, 2, 3, 3, 4}));
    EXPECT_EQ(merged->pt1->tag, 4);
    NK_XSS_PSEG* c = nullptr;
    NK_XSS_PT* in = nullptr;
    NK_XSS_PT* outp = nullptr;
    nk_xss_chain_find(chains, 1, 4, &c, &in, &outp);
    EXPECT_EQ(c, merged);
    EXPECT_EQ(in, merged->pt0);
    EXPECT_EQ(outp, merged->pt1);
    // The tags are looked up as entry then exit, so the reversed pair finds nothing. The variables
    // still hold the earlier hit, which shows that a miss resets them.
    nk_xss_chain_find(chains, 4, 1, &c, &in, &outp);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(outp, nullptr);

    // Close ends join only with agreeing tangents.
    NK_XSS_PSEG* near = nullptr;
    nk_xss_chain_add(&near, PtRun(10, 0, 11, 1));
    // Tags 11 and 12 differ, so only the gap of 1e-7 and the equal tangents can join these runs.
    nk_xss_chain_add(&near, PtRun(12, 1 + 1e-7, 13, 2));
    EXPECT_EQ(Chains(near), 1);
    // The gap is again 1e-7; only the reversed tangent at the entry point keeps this run out.
    NK_XSS_PT* back = PtRun(14, 2 + 1e-7, 15, 3);
    nk_v_set3(back->T, -1, 0, 0);
    nk_xss_chain_add(&near, back);
    EXPECT_EQ(Chains(near), 2);
    double d = 1;
    EXPECT_EQ(nk_xss_chain_fit(0, back, near, &d), 0);
    // Freed through a pointer that is not the list head, so the call must also unlink the chain
    // from the ring that near still holds.
    NK_XSS_PSEG* second = near->next;
    nk_xss_free_pseg(&second);
    EXPECT_EQ(near->next, near);
    nk_xss_free_pseg(&near);
    EXPECT_EQ(near, nullptr);

    NK_XSS_HEADER hdr{};
    hdr.pseg0 = chains;
    nk_xss_free_segs(&hdr);
}

TEST(nk_xss_spair, NearestRecords)
{
    NkStart();
    NK_CSXD x{};
    nk_v_set3(x.C, 1, 0, 0);
    nk_v_set3(x.S, 1, 0, 0.2);  // midpoint (1, 0, 0.1)
    NK_XSS_PT* pts = Ring({1, 2, 3});
    nk_v_set3(pts->P, 5, 0, 0);
    // Distances count from the midpoint (1, 0, 0.1): about 4 for the first point and 0.1 for the
    // other two. Measured from C alone this one would be at 0.
    nk_v_set3(pts->next->P, 1, 0, 0);
    nk_v_set3(pts->prev->P, 1, 0, 0.2);  // as near: the first wins
    double d = -1;
    EXPECT_EQ(nk_xss_near_pt(pts, &x, &d), pts->next);
    EXPECT_NEAR(d, 0.1, 1e-12);
    // Set back to -1 so that the next call can show that an empty ring leaves the distance
    // untouched.
    d = -1;
    EXPECT_EQ(nk_xss_near_pt(nullptr, &x, &d), nullptr);
    EXPECT_EQ(d, -1.0);
    nk_free_xss_pts(&pts);

    NK_XSS_CELL* cells = nullptr;
    const double z[3] = {0, 0, 0}, up[3] = {0, 0, 1}, uv[2] = {0, 0};
    const double P0[3] = {1, 0, 0}, P1far[3] = {1, 0, 1};
    nk_xss_bld_cell(&cells, 0, 5, P0, P1far, up, up, uv, uv, uv, uv);  // a gap of 1
    nk_xss_bld_cell(&cells, 0, 6, z, z, up, up, uv, uv, uv, uv);       // a contact
    EXPECT_EQ(cells->length, 1.0);
    EXPECT_EQ(cells->same, 1);
    // Cell 5 starts 0.1 from the midpoint and cell 6 lies about 1 away at the origin, yet 6 is
    // returned: the contact beats the nearer cell with a gap.
    EXPECT_EQ(nk_xss_near_cell(cells, &x, &d)->tag, 6);

    NK_XSS_BSEG* segs = nullptr;
    for (int k : {0, 3, 2}) {
        NK_XSS_BSEG* s = (NK_XSS_BSEG*)nk_bld_dbl(segs, segs ? segs->prev : nullptr, sizeof(NK_XSS_BSEG));
        if (!segs)
            segs = s;
        s->kind = k;
        nk_v_set3(s->PA, 1, 0, k == 2 ? 3.0 : 0.0);
        nk_v_copy(s->PA, s->PB, 3);
    }
    NK_XSS_XREF xref{};
    xref.csxd = &x;
    EXPECT_EQ(nk_xss_near_seg(segs, 5, &xref, &d)->kind, 3);  // kind 0 never
    // Asking for kind 2 returns the segment at z = 3 and passes over the nearer one of kind 3 at z
    // = 0.
    EXPECT_EQ(nk_xss_near_seg(segs, 2, &xref, &d)->kind, 2);
    NK_XSS_WORK work{};
    work.pclass = (NK_XSS_PCLASS*)nk_mem_alloc(sizeof(NK_XSS_PCLASS));
    work.pclass->kind = 1;
    work.pclass->cells = cells;
    NK_XSS_CELL* blank = nk_xss_cell_append(work.pclass);
    EXPECT_EQ(blank->tag, -1);
    // A length of 0 is a real contact, so a blank cell carries -1 instead.
    EXPECT_EQ(blank->length, -1.0);
    NK_XSS_CELL* copy = nk_xss_cell_push(&cells);
    // The source comes first. This relies on the push leaving the head in place, so that cells is
    // still cell 5 and not the new record.
    nk_xss_cell_copy(cells, copy);
    EXPECT_EQ(copy->tag, 5);
    ASSERT_NE(copy->boxA, nullptr);
    EXPECT_EQ(copy->boxA->min[0], 0.0);
    // The push worked on the local head, so it is handed back before the work frees the whole
    // list.
    work.pclass->cells = cells;
    nk_xss_free_work(&work);
    EXPECT_EQ(work.pclass, nullptr);
    while (segs) {
        NK_XSS_BSEG* s = segs;
        // Cutting moves segs on to the next record, or to null after the last, which ends the
        // loop. It must come before the free because it uses the links of s.
        nk_ring_cut(&segs, s, s);
        nk_mem_free((void**)&s, sizeof(NK_XSS_BSEG));
    }
}

TEST(nk_xss_spair, SenseAndParameters)
{
    // The sense is the sign of the code only for sizes 1 to 3; 4 and -4 give 0 just as 0 does.
    const struct {
        int code, sense;
    } cases[] = {{1, 1}, {2, 1}, {3, 1}, {-1, -1}, {-2, -1}, {-3, -1}, {4, 0}, {0, 0}, {-4, 0}};
    NK_XSS_PT p{};
    for (const auto& c : cases) {
        p.code = c.code;
        EXPECT_EQ(nk_xss_pt_sense(&p), c.sense) << c.code;
    }
    EXPECT_EQ(nk_xss_pt_sense(nullptr), 0);
    // Eight different values reveal which slot was read. The second argument steps within a pair,
    // 1 to 2 or 7 to 8; the first and third together move from the first pair of grpA to the
    // second pair of grpB.
    p.grpA = {nullptr, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0};
    p.grpB = {nullptr, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(nk_xss_pt_param(0, 0, 0, &p), 1.0);
    EXPECT_EQ(nk_xss_pt_param(0, 1, 0, &p), 2.0);
    EXPECT_EQ(nk_xss_pt_param(1, 0, 1, &p), 7.0);
    EXPECT_EQ(nk_xss_pt_param(1, 1, 1, &p), 8.0);
}

}  // namespace nk_xss_spair_test
