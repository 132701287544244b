// Pointer rings, tedge-ring lists, the nesting tree of loops and the faces
// built from it, and the removal of faces linked through twins.
#include <gtest/gtest.h>

#include "tests/kernel/nk_loop_fixture.h"

namespace nk_bnd_tree_test {

namespace {

std::vector<void*> Values(NK_PTR_ENTRY* list)
{
    std::vector<void*> v;
    for (NK_PTR_ENTRY* e = list; e; e = e->next != list ? e->next : nullptr)
        v.push_back(e->value);
    return v;
}

int NodeCount(NK_BND_NODE* ring)
{
    int n = 0;
    for (NK_BND_NODE* x = ring; x; x = x->next != ring ? x->next : nullptr)
        ++n;
    return n;
}

}  // namespace

TEST(nk_bnd_tree, PointerRings)
{
    NkStart();
    int a, b, c;
    NK_PTR_ENTRY* list = nullptr;
    EXPECT_EQ(nk_ptr_list_lacks(&a, &list), 1);
    nk_ptr_list_append(&a, &list);
    nk_ptr_list_add_new(&b, &list);
    nk_ptr_list_add_new(&a, &list);  // already there
    nk_ptr_list_append(&c, &list);
    EXPECT_EQ(Values(list), (std::vector<void*>{&a, &b, &c}));
    EXPECT_EQ(nk_ptr_list_lacks(&b, &list), 0);

    // take moves a removed head on; remove leaves the predecessor as handle.
    nk_ptr_list_take(&a, &list);
    EXPECT_EQ(Values(list), (std::vector<void*>{&b, &c}));
    nk_ptr_list_remove(&b, &list);
    EXPECT_EQ(Values(list), (std::vector<void*>{&c}));
    nk_ptr_list_remove(&a, &list);  // absent: nothing
    EXPECT_EQ(Values(list), (std::vector<void*>{&c}));
    nk_ptr_list_remove(&c, &list);  // the only entry empties the list
    EXPECT_EQ(list, nullptr);

    nk_ptr_list_append(&a, &list);
    nk_ptr_list_append(&b, &list);
    nk_ptr_list_free(&list);
    EXPECT_EQ(list, nullptr);
}

TEST(nk_bnd_tree, TedgeRingListsDedupShareAndFree)
{
    NkStart();
    NK_TEDGE* r1 = PolyTedges({0, 0, 1, 0, 1, 1}, true);
    NK_TEDGE* r2 = PolyTedges({5, 5, 6, 5, 6, 6, 5, 6}, true);
    NK_PTR_ENTRY* list = nullptr;
    nk_ptr_list_append(r1, &list);
    nk_ptr_list_append(r2, &list);
    nk_ptr_list_append(r1->next, &list);  // the same ring again
    nk_te_rings_dedup(&list);
    EXPECT_EQ(Values(list), (std::vector<void*>{r1, r2}));

    int res = -1;
    NK_PTR_ENTRY* other = nullptr;
    nk_te_rings_share(&list, &other, &res);
    EXPECT_EQ(res, 0);
    nk_ptr_list_append(r2->next->next, &other);
    nk_te_rings_share(&list, &other, &res);
    EXPECT_EQ(res, 1);
    nk_ptr_list_free(&other);

    // A broken ring is reported before anything else.
    NK_TEDGE* keep = r1->next->prev;
    r1->next->prev = r1->prev;
    nk_ptr_list_append(r2, &other);
    nk_te_rings_share(&list, &other, &res);
    EXPECT_EQ(res, 2);
    r1->next->prev = keep;
    nk_ptr_list_free(&other);

    nk_te_rings_free(&list);  // frees all seven tedges (checked by the sanitizer)
    EXPECT_EQ(list, nullptr);
}

// A chain whose links run into a ring that does not pass through its first
// tedge (a loop spliced while another chain still has to close it) is
// walked to where the links turn back, not for ever, and a list holding
// such a run counts as broken.
TEST(nk_bnd_tree, WalksEndWhereLinksTurnBack)
{
    NkStart();
    NK_TEDGE* tail = PolyTedges({0, 0, 1, 0, 2, 0}, false);    // two tedges
    NK_TEDGE* ring = PolyTedges({2, 0, 3, 0, 3, 1}, true);     // three
    NK_TEDGE* open = PolyTedges({5, 0, 6, 0, 7, 0, 8, 0}, false);
    std::vector<NK_TEDGE*> v;
    EXPECT_EQ(nk_te_chain_ok(ring), 1);
    EXPECT_EQ(nk_te_chain(ring, &v), 1);
    EXPECT_EQ(v, (std::vector<NK_TEDGE*>{ring, ring->next, ring->next->next}));
    EXPECT_EQ(nk_te_chain_ok(open), 1);
    EXPECT_EQ(nk_te_chain(open, &v), 1);
    EXPECT_EQ(v.size(), 3u);
    EXPECT_EQ(nk_te_chain_ok(nullptr), 1);

    // The tail's last tedge leads into the ring: a walk from the tail's
    // head never comes back to it.
    tail->next->next = ring;
    for (NK_TEDGE* start : {tail, tail->next}) {
        EXPECT_EQ(nk_te_chain_ok(start), 0);
        EXPECT_EQ(nk_te_chain(start, &v), 0);
        EXPECT_EQ(v.size(), start == tail ? 5u : 4u);
        EXPECT_EQ(v.back(), ring->prev);
    }
    EXPECT_EQ(nk_te_chain_ok(ring->next), 1);

    NK_PTR_ENTRY* runs = nullptr;
    NK_PTR_ENTRY* loops = nullptr;
    nk_ptr_list_append(tail, &runs);
    nk_ptr_list_append(open, &loops);
    int res = -1;
    nk_te_rings_share(&runs, &loops, &res);
    EXPECT_EQ(res, 2);

    tail->next->next = nullptr;
    nk_te_rings_share(&runs, &loops, &res);
    EXPECT_EQ(res, 0);
    nk_ptr_list_append(ring, &runs);
    nk_te_rings_free(&runs);
    nk_te_rings_free(&loops);
}

// A loop equal to one already in the tree (a new loop along a face's whole
// boundary) goes under it, whichever was made first; a smaller one still
// goes under both.
TEST(nk_bnd_tree, EqualLoopGoesUnderTheOneInTheTree)
{
    NkStart();
    NK_BOUNDARY* old = RectLoop(0, 0, 10, 10, 0);
    NK_BOUNDARY* same = RectLoop(0, 0, 10, 10, 0);
    NK_BOUNDARY* small = RectLoop(2, 2, 3, 3, 0);
    NK_BND_NODE top = {};
    top.next = top.prev = &top;
    int err = 0;
    NK_BND_NODE* no = nk_bnd_node_new(nullptr, nullptr, 1, old, nullptr);
    NK_BND_NODE* ns = nk_bnd_node_new(nullptr, nullptr, 1, same, nullptr);
    NK_BND_NODE* nm = nk_bnd_node_new(nullptr, nullptr, 1, small, nullptr);
    nk_bnd_node_insert(no, &top, &err);
    nk_bnd_node_insert(ns, &top, &err);
    nk_bnd_node_insert(nm, &top, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(top.children, no);
    EXPECT_EQ(NodeCount(top.children), 1);
    EXPECT_EQ(no->children, ns);
    EXPECT_EQ(ns->children, nm);
    for (NK_BND_NODE* n : {nm, ns, no})
        nk_mem_free((void**)&n, sizeof(NK_BND_NODE));
    for (NK_BOUNDARY* b : {old, same, small})
        nk_free_bnd(&b);
}

// Loops on one plane: a big square, a hole in it, an island in the hole,
// and a second separate square.
TEST(nk_bnd_tree, NestingInsertHoldingAndPlacing)
{
    NkStart();
    NK_BOUNDARY* big = RectLoop(0, 0, 10, 10, 0);
    NK_BOUNDARY* hole = RectLoop(2, 2, 8, 8, 1);
    NK_BOUNDARY* island = RectLoop(4, 4, 6, 6, 0);
    NK_BOUNDARY* apart = RectLoop(20, 0, 30, 10, 0);
    NK_BND_NODE top = {};
    top.next = top.prev = &top;
    int err = 0;
    // The island first: the big square, inserted later, takes it as child.
    NK_BND_NODE* ni = nk_bnd_node_new(nullptr, nullptr, 1, island, nullptr);
    NK_BND_NODE* nb = nk_bnd_node_new(nullptr, nullptr, 1, big, nullptr);
    NK_BND_NODE* na = nk_bnd_node_new(nullptr, nullptr, 1, apart, nullptr);
    nk_bnd_node_insert(ni, &top, &err);
    nk_bnd_node_insert(nb, &top, &err);
    nk_bnd_node_insert(na, &top, &err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(NodeCount(top.children), 2);
    EXPECT_EQ(nb->children, ni);
    EXPECT_EQ(na->children, nullptr);

    // The hole goes between the big square and the island.
    NK_BND_NODE* nh = nk_bnd_node_new(nullptr, nullptr, 0, hole, nullptr);
    nk_bnd_node_insert(nh, nb, &err);
    EXPECT_EQ(nb->children, nh);
    EXPECT_EQ(nh->children, ni);
    NK_BOUNDARY* probe = RectLoop(2.5, 2.5, 3.5, 3.5, 0);
    EXPECT_EQ(nk_bnd_node_holding(probe, nb, &err), nh);
    EXPECT_EQ(nk_bnd_node_holding(island, nb, &err), ni);
    EXPECT_EQ(nk_bnd_node_holding(apart, nb, &err), nullptr);
    nk_free_bnd(&probe);

    // Holes to place: one in the island (kept), one in the hole's empty ring
    // (lies in a hole: dropped with its tedges), one outside everything.
    NK_BOUNDARY* h1 = RectLoop(4.5, 4.5, 5.5, 5.5, 1);
    NK_BOUNDARY* h2 = RectLoop(2.5, 2.5, 3, 3, 1);
    NK_BOUNDARY* h3 = RectLoop(40, 40, 41, 41, 1);
    NK_BOUNDARY* ring = nullptr;
    for (NK_BOUNDARY* b : {h1, h2, h3}) {
        if (!ring) {
            ring = b;
        } else {
            b->prev = ring->prev;
            b->next = ring;
            ring->prev->next = b;
            ring->prev = b;
        }
    }
    NK_BOUNDARY* drop = nullptr;
    NK_PTR_ENTRY* teRings = nullptr;
    nk_bnd_place_inner(ring, top.children, &drop, &teRings, &err);
    ASSERT_EQ(err, 0);
    ASSERT_NE(ni->children, nullptr);
    EXPECT_EQ(ni->children->bnd, h1);
    EXPECT_EQ(Values(teRings).size(), 2u);
    EXPECT_EQ(drop->te0, nullptr);
    nk_te_rings_free(&teRings);

    // Faces: the big square with its hole, the island with h1, the separate
    // square: three faces on one shell.
    NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, PlaneOver(-1, 31, -1, 11), 0, 0, nullptr);
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, f);
    NK_BND_NODE* roots = nk_bnd_node_largest(top.children, f->srf);
    top.children = nullptr;
    ASSERT_NE(nk_bnd_tree_faces(f, &roots, 0, &err), nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(roots, nullptr);
    EXPECT_EQ(nk_count(sh), 3);
    int loops = 0, holes = 0;
    for (NK_FACE* g = sh->face0; g; g = g->next != sh->face0 ? g->next : nullptr)
        for (NK_BOUNDARY* b = g->bnd0; b; b = b->next != g->bnd0 ? b->next : nullptr) {
            ++loops;
            holes += b->btype;
            EXPECT_EQ(b->owner, g);
            EXPECT_EQ(b == g->bnd0, b->btype == 0);
        }
    EXPECT_EQ(loops, 5);
    EXPECT_EQ(holes, 2);
    // Each face's surface covers its outer loop's box (snapped to knots).
    for (NK_FACE* g = sh->face0; g; g = g->next != sh->face0 ? g->next : nullptr) {
        double du[2], dv[2];
        nk_srf_domain(g->srf, du, dv);
        EXPECT_LE(du[0], g->bnd0->box->min[0]);
        EXPECT_GE(du[1], g->bnd0->box->max[0]);
        EXPECT_LE(dv[0], g->bnd0->box->min[1]);
        EXPECT_GE(dv[1], g->bnd0->box->max[1]);
    }
    for (NK_BOUNDARY* b = drop; b;) {
        NK_BOUNDARY* n = b->next != drop ? b->next : nullptr;
        b->next = b->prev = b;
        nk_free_bnd(&b);
        b = n;
    }
    nk_free((void**)&sh);
}

// An old hole of a face placed first and a new one around it (a cut that
// covers a drilled hole): whichever comes first, the face keeps only the
// outer of the two; the inner one lies where the face no longer is and is
// dropped with its tedges. The face is then built with one hole.
TEST(nk_bnd_tree, HoleInsideANewHoleIsDropped)
{
    NkStart();
    for (const bool inner_first : {true, false}) {
        NK_BOUNDARY* outer = RectLoop(0, 0, 10, 10, 0);
        NK_BOUNDARY* inner = RectLoop(4, 4, 6, 6, 1);
        NK_BOUNDARY* around = RectLoop(2, 2, 8, 8, 1);
        NK_BND_NODE top = {};
        top.next = top.prev = &top;
        int err = 0;
        nk_bnd_node_insert(nk_bnd_node_new(nullptr, nullptr, 1, outer, nullptr), &top, &err);
        NK_BOUNDARY* ring = inner_first ? inner : around;
        NK_BOUNDARY* second = inner_first ? around : inner;
        second->prev = second->next = ring;
        ring->prev = ring->next = second;
        NK_BOUNDARY* drop = nullptr;
        NK_PTR_ENTRY* teRings = nullptr;
        nk_bnd_place_inner(ring, top.children, &drop, &teRings, &err);
        ASSERT_EQ(err, 0);
        NK_BND_NODE* root = top.children;
        ASSERT_EQ(NodeCount(root->children), 1) << inner_first;
        EXPECT_EQ(root->children->bnd, around) << inner_first;
        EXPECT_EQ(root->children->children, nullptr) << inner_first;
        EXPECT_EQ(drop, inner) << inner_first;
        EXPECT_EQ(Values(teRings).size(), 1u) << inner_first;
        nk_te_rings_free(&teRings);
        NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, PlaneOver(-1, 11, -1, 11), 0, 0, nullptr);
        NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, f);
        NK_BND_NODE* roots = top.children;
        top.children = nullptr;
        ASSERT_NE(nk_bnd_tree_faces(f, &roots, 0, &err), nullptr) << inner_first;
        EXPECT_EQ(err, 0);
        EXPECT_EQ(nk_count(sh), 1);
        EXPECT_EQ(f->bnd0, outer);
        EXPECT_EQ(f->bnd0->next, around);
        EXPECT_EQ(around->next, outer);
        drop->next = drop->prev = drop;
        nk_free_bnd(&drop);
        nk_free((void**)&sh);
    }
}

TEST(nk_bnd_tree, RootStripAndMalformedTree)
{
    NkStart();
    NK_BOUNDARY* old = RectLoop(0, 0, 10, 10, 0);
    NK_BOUNDARY* piece = RectLoop(1, 1, 4, 4, 0);
    NK_BND_NODE* root = nk_bnd_node_new(nullptr, nullptr, 1, old, nullptr);
    NK_BND_NODE* child = nk_bnd_node_new(nullptr, nullptr, 1, piece, nullptr);
    root->children = child;
    NK_BOUNDARY* drop = nullptr;
    NK_PTR_ENTRY* teRings = nullptr;
    NK_BND_NODE* r = nk_bnd_root_strip(root, 0, &drop, &teRings);
    EXPECT_EQ(r, child);
    EXPECT_EQ(drop, old);
    EXPECT_EQ(Values(teRings).size(), 1u);
    nk_te_rings_free(&teRings);
    nk_free_bnd(&drop);
    // A root without an outer first child stays.
    EXPECT_EQ(nk_bnd_root_strip(child, 0, &drop, &teRings), child);

    // A hole as a root is refused with error 6024 / 1.
    HookLog log;
    child->outer = 0;
    NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, PlaneOver(0, 10, 0, 10), 0, 0, nullptr);
    int err = 0;
    EXPECT_EQ(nk_bnd_tree_faces(f, &child, 0, &err), nullptr);
    ASSERT_EQ(HookLog::calls().size(), 1u);
    EXPECT_EQ(HookLog::calls()[0].routine, 6024);
    EXPECT_EQ(HookLog::calls()[0].errnum, 1);
    EXPECT_NE(err, 0);
    nk_mem_free((void**)&child, sizeof(NK_BND_NODE));
    nk_free_bnd(&piece);
    nk_free((void**)&f);
}

// A tree refused part way through keeps the nodes not yet made faces, for
// the caller to free: an outer loop after a hole already taken (error 2),
// and a hole whose own roots are refused (error 1 one level down).
TEST(nk_bnd_tree, RefusedTreeKeepsItsUnmadeNodes)
{
    NkStart();
    for (const bool deeper : {false, true}) {
        NK_BOUNDARY* outer = RectLoop(0, 0, 10, 10, 0);
        NK_BOUNDARY* hole = RectLoop(1, 1, 5, 5, 1);
        NK_BOUNDARY* piece = RectLoop(6, 6, 8, 8, 0);
        NK_BND_NODE* root = nk_bnd_node_new(nullptr, nullptr, 1, outer, nullptr);
        NK_BND_NODE* h = nk_bnd_node_new(nullptr, nullptr, 0, hole, nullptr);
        NK_BND_NODE* p = nk_bnd_node_new(nullptr, nullptr, deeper ? 0 : 1, piece, nullptr);
        root->children = h;
        if (deeper) {
            h->children = p;
        } else {
            // The ring of root's children: the hole, then the outer loop.
            p->next = p->prev = h;
            h->next = h->prev = p;
        }
        HookLog log;
        NK_FACE* f =
            nk_bld_face(nullptr, nullptr, nullptr, PlaneOver(0, 10, 0, 10), 0, 0, nullptr);
        int err = 0;
        NK_BND_NODE* roots = root;
        EXPECT_EQ(nk_bnd_tree_faces(f, &roots, 0, &err), nullptr) << deeper;
        ASSERT_EQ(HookLog::calls().size(), 1u) << deeper;
        EXPECT_EQ(HookLog::calls()[0].errnum, deeper ? 1 : 2) << deeper;
        EXPECT_EQ(roots, root) << deeper;
        if (deeper) {
            EXPECT_EQ(root->children, h);
            EXPECT_EQ(h->children, p);
        } else {
            EXPECT_EQ(root->children, p);
            EXPECT_EQ(NodeCount(root->children), 1);
        }
        for (NK_BND_NODE* n : {p, root})
            nk_mem_free((void**)&n, sizeof(NK_BND_NODE));
        if (deeper)
            nk_mem_free((void**)&h, sizeof(NK_BND_NODE));
        for (NK_BOUNDARY* b : {outer, hole, piece}) {
            b->next = b->prev = b;
            nk_free_bnd(&b);
        }
        nk_free((void**)&f);
    }
}

TEST(nk_bnd_tree, LargestPieceIsLast)
{
    NkStart();
    NK_SURFACE* s = WavySheet(1, 1, 0, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2});
    NK_BOUNDARY* small = RectLoop(0.2, 0.2, 0.8, 0.8, 0);
    NK_BOUNDARY* large = RectLoop(1.5, 0.2, 5.5, 1.8, 0);
    NK_BND_NODE* a = nk_bnd_node_new(nullptr, nullptr, 1, small, nullptr);
    NK_BND_NODE* b = nk_bnd_node_new(a, a, 1, large, nullptr);
    NK_BND_NODE* r = nk_bnd_node_largest(a, s);
    EXPECT_EQ(r->prev, b);
    EXPECT_EQ(nk_bnd_node_largest(b, s)->prev, b);
    nk_mem_free((void**)&a, sizeof(NK_BND_NODE));
    nk_mem_free((void**)&b, sizeof(NK_BND_NODE));
    nk_free_bnd(&small);
    nk_free_bnd(&large);
    nk_free((void**)&s);
}

// Two faces back to back: dropping one drops the other through the twins,
// and both leave the shell.
TEST(nk_bnd_tree, DropLinkedFacesClosesOverTwins)
{
    NkStart();
    NK_SHELL* sh = Pillow();
    NK_FACE* a = sh->face0;
    NK_PTR_ENTRY* faces = nullptr;
    nk_faces_drop_linked(&faces);  // empty: nothing
    nk_ptr_list_append(a, &faces);
    nk_faces_drop_linked(&faces);
    EXPECT_EQ(faces, nullptr);
    EXPECT_EQ(sh->face0, nullptr);
    nk_free((void**)&sh);
}

TEST(nk_bnd_tree, TwinFacesOfDroppedTedges)
{
    NkStart();
    NK_SHELL* sh = Pillow();
    NK_FACE* a = sh->face0;
    NK_FACE* b = a->next;
    NK_PTR_ENTRY* rings = nullptr;
    NK_PTR_ENTRY* faces = nullptr;
    nk_ptr_list_append(a->bnd0->te0, &rings);
    nk_te_twin_faces(&rings, &faces);
    EXPECT_EQ(Values(faces), (std::vector<void*>{b}));
    EXPECT_EQ(b->bnd0->te0->twin, nullptr);
    nk_ptr_list_free(&rings);
    nk_ptr_list_free(&faces);
    nk_free((void**)&sh);
}

}  // namespace nk_bnd_tree_test
