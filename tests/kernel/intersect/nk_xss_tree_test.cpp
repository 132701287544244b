// Patch trees of the surface-surface intersection: the split rule and node
// ids, zero-length spans, the shared side records across knot lines and a
// closed seam, leaf pairs sorted by partner span, and the patch cache.
#include "tests/kernel/nk_xss_fixture.h"

#include <functional>

namespace nk_xss_tree_test {

static std::vector<int> LeafIds(NK_XSS_TNODE* root)
{
    std::vector<int> ids;
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(root); l; l = nk_xss_next_leaf(l))
        ids.push_back(l->id);
    return ids;
}

static int Count(NK_XSS_TNODE* n)
{
    return n ? 1 + Count(n->lo) + Count(n->hi) : 0;
}

TEST(nk_xss_tree, SplitRuleAndIds)
{
    NkStart();
    NK_SURFACE* s = FlatGrid(5, 2);
    NK_XSS_TNODE* t = nk_xss_tree_build(s, nullptr, 1e-6);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Count(t), 19);
    EXPECT_EQ(t->id, 1);
    EXPECT_EQ(t->lo->nu, 3);
    EXPECT_EQ(t->hi->nu, 2);
    EXPECT_EQ(t->hi->iu, 3);
    EXPECT_EQ(*t->hi->snode->u, 3.0);
    EXPECT_EQ(LeafIds(t), (std::vector<int>{5, 6, 8, 9, 11, 12, 15, 16, 18, 19}));
    EXPECT_EQ(nk_xss_leaf_count(t), 10);
    // Leaf boxes hold their span; the root's holds all.
    EXPECT_EQ(t->box->max[0], 5.0);
    NK_XSS_TNODE* last = nullptr;
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(t); l; l = nk_xss_next_leaf(l))
        last = l;
    EXPECT_EQ(last->box->min[0], 4.0);
    EXPECT_EQ(last->box->min[1], 1.0);
    // Finding a leaf by its span.
    NK_XSS_TNODE* found = nullptr;
    EXPECT_EQ(nk_xss_tree_leaf(t, last->snode, &found), last);
    nk_xss_tree_free(&t);
    EXPECT_EQ(t, nullptr);
    nk_free_srf(&s);

    s = FlatGrid(2, 5);
    t = nk_xss_tree_build(s, nullptr, 1e-6);
    EXPECT_EQ(t->lo->nv, 3);
    EXPECT_EQ(t->hi->nv, 2);
    EXPECT_EQ(t->lo->nu, 2);
    nk_xss_tree_free(&t);
    nk_free_srf(&s);

    s = FlatGrid(1, 1);
    t = nk_xss_tree_build(s, nullptr, 1e-6);
    EXPECT_EQ(Count(t), 1);
    EXPECT_EQ(t->id, 1);
    EXPECT_EQ(nk_xss_first_leaf(t), t);
    nk_xss_tree_free(&t);
    nk_free_srf(&s);

    // A region box away from the surface prunes everything.
    NK_MMBOX* far = nk_bld_mmbox(3);
    nk_v_set3(far->min, 10, 10, 10);
    nk_v_set3(far->max, 11, 11, 11);
    s = FlatGrid(3, 3);
    EXPECT_EQ(nk_xss_tree_build(s, far, 1e-6), nullptr);
    nk_free_mmbox(&far, 3);
    nk_free_srf(&s);
}

TEST(nk_xss_tree, ZeroLengthSpansGiveNoLeaf)
{
    NkStart();
    NK_SURFACE* s = Grid({0, 1, 1, 2}, {0, 1}, [](double u, double v, double* P) {
        nk_v_set3(P, u, v, 0);
    });
    NK_XSS_TNODE* t = nk_xss_tree_build(s, nullptr, 1e-6);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(nk_xss_leaf_count(t), 2);
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(t); l; l = nk_xss_next_leaf(l))
        EXPECT_NE(l->snode->u, l->snode->unext->u);  // every leaf span has length
    EXPECT_EQ(*t->hi->snode->u, 1.0);
    EXPECT_EQ(*t->hi->snode->unext->u, 2.0);
    nk_xss_tree_free(&t);
    nk_free_srf(&s);
}

TEST(nk_xss_tree, SideOwnershipAndNeighbours)
{
    NkStart();
    NK_SURFACE* s = FlatGrid(3, 2);
    NK_SNODE* first = s->node0;
    NK_SNODE* mid = first->unext;
    NK_SNODE* last = mid->unext;
    // Interior knot lines belong to the span below or left of them.
    const int want_first[4] = {1, 1, 1, 1};
    const int want_last_top[4] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(nk_xss_side_owned(s, first, i), want_first[i]) << i;
        EXPECT_EQ(nk_xss_side_owned(s, last->vnext, i), want_last_top[i]) << i;
    }
    EXPECT_EQ(nk_xss_span_beside(s, first, 1), mid);
    EXPECT_EQ(nk_xss_span_beside(s, mid, 3), first);
    EXPECT_EQ(nk_xss_span_beside(s, first, 2), first->vnext);
    EXPECT_EQ(nk_xss_span_beside(s, first->vnext, 0), first);
    EXPECT_EQ(nk_xss_span_beside(s, first, 3), nullptr);  // open
    s->formu = 1;
    EXPECT_EQ(nk_xss_span_beside(s, first, 3), last);
    EXPECT_EQ(nk_xss_span_beside(s, last, 1), first);
    EXPECT_EQ(nk_xss_side_owned(s, last, 1), 0);  // the seam is made from its minimum side
    s->poleu = 1;
    EXPECT_EQ(nk_xss_side_owned(s, first, 3), 0);  // a pole side has no record
    nk_free_srf(&s);
}

// A plane tilted through the whole of [0, n] x [0, 1] at z = 0.
static NK_SURFACE* Tilted(double n)
{
    return Grid({0, 1}, {0, 1}, [n](double u, double v, double* P) {
        nk_v_set3(P, -1 + (n + 2) * u, -1 + 3 * v, -1 + 2 * u);
    });
}

TEST(nk_xss_tree, SharedSideRecordsAndTheSeam)
{
    NkStart();
    NK_SURFACE* a = FlatGrid(3, 1);
    a->formu = 1;  // as if closed in u
    NK_SURFACE* b = Tilted(3);
    NK_XSS_TNODE* ta = nullptr;
    NK_XSS_TNODE* tb = nullptr;
    int err = 0;
    nk_xss_trees(a, b, nullptr, 1e-6, &ta, &tb, &err);
    ASSERT_EQ(err, 0);
    ASSERT_EQ(nk_xss_leaf_count(ta), 3);
    NK_XSS_TNODE* l0 = nk_xss_first_leaf(ta);
    NK_XSS_TNODE* l1 = nk_xss_next_leaf(l0);
    NK_XSS_TNODE* l2 = nk_xss_next_leaf(l1);
    for (NK_XSS_TNODE* l : {l0, l1, l2}) {
        ASSERT_NE(l->patch, nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_NE(l->side[i], nullptr) << l->id << " side " << i;
        EXPECT_EQ(l->mark, 0);
    }
    // Every span's box meets B's, but only the middle span's slab does.
    EXPECT_EQ(l0->pairs, nullptr);
    EXPECT_NE(l1->pairs, nullptr);
    EXPECT_EQ(l2->pairs, nullptr);
    // Knot lines: one record, made by the span to the left.
    EXPECT_EQ(l0->own[1], 1);
    EXPECT_EQ(l1->own[3], 0);
    EXPECT_EQ(l1->side[3], l0->side[1]);
    // The seam: made once, by the first span's left side.
    EXPECT_EQ(l0->own[3], 1);
    EXPECT_EQ(l2->own[1], 0);
    EXPECT_EQ(l2->side[1], l0->side[3]);
    // The side curve of a span is its boundary, in the span's parameters.
    NK_SPLINE* top = l1->side[2]->bez;
    EXPECT_EQ(*top->node0->t, 1.0);
    EXPECT_EQ(*top->noden->t, 2.0);
    double P[3];
    nk_eval_bs_pt(1.5, top, P);
    EXPECT_NEAR(P[0], 1.5, 1e-12);
    EXPECT_NEAR(P[1], 1.0, 1e-12);
    // Corners point at the patch's corner control points.
    EXPECT_EQ(l1->corner[2][0], 2.0);
    EXPECT_EQ(l1->corner[2][1], 1.0);
    // The pair is mirrored on B's side.
    NK_XSS_TNODE* lb = nk_xss_first_leaf(tb);
    ASSERT_NE(lb->pairs, nullptr);
    EXPECT_EQ(lb->pairs->other, l1);
    EXPECT_EQ(lb->pairs->next, nullptr);
    nk_xss_tree_free(&ta);
    nk_xss_tree_free(&tb);
    nk_free_srf(&a);
    nk_free_srf(&b);
}

TEST(nk_xss_tree, PairsSortedByPartnerSpans)
{
    NkStart();
    // B crosses A = the plane z = 0 along the line x = 1.5 (a 3 x 3 grid).
    NK_SURFACE* a = FlatGrid(3, 3);
    NK_SURFACE* b = Grid(Knots(2), Knots(2), [](double u, double v, double* P) {
        nk_v_set3(P, 1.5, -0.5 + 2 * u, -1 + v);
    });
    NK_XSS_TNODE* ta = nullptr;
    NK_XSS_TNODE* tb = nullptr;
    int err = 0;
    nk_xss_trees(a, b, nullptr, 1e-6, &ta, &tb, &err);
    ASSERT_EQ(err, 0);
    int with_pairs = 0;
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(ta); l; l = nk_xss_next_leaf(l)) {
        if (l->pairs)
            ++with_pairs;
        EXPECT_EQ(l->pairs != nullptr, *l->snode->u == 1.0) << l->id;
        for (NK_XSS_PAIR* p = l->pairs; p && p->next; p = p->next)
            EXPECT_LE(nk_xss_snode_cmp(p->other->snode, p->next->other->snode), 0);
    }
    EXPECT_EQ(with_pairs, 3);
    // The mirrored lists on B: rows of A bottom to top.
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(tb); l; l = nk_xss_next_leaf(l))
        for (NK_XSS_PAIR* p = l->pairs; p && p->next; p = p->next)
            EXPECT_LT(*p->other->snode->v, *p->next->other->snode->v);
    nk_xss_tree_free(&ta);
    nk_xss_tree_free(&tb);

    // Overlapping surface boxes, span boxes apart: no pairs at all.
    NK_SURFACE* c = Grid({0, 1, 2}, {0, 1}, [](double u, double v, double* P) {
        nk_v_set3(P, u < 1.5 ? u : 2.5, v, u < 1.5 ? 2.0 * u : 0.0);
    });
    NK_SURFACE* d = Grid({0, 1}, {0, 1}, [](double u, double v, double* P) {
        nk_v_set3(P, 1.8 + 0.1 * u, v, 1.0 + 0.5 * v);
    });
    nk_xss_trees(c, d, nullptr, 1e-6, &ta, &tb, &err);
    ASSERT_EQ(err, 0);
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(ta); l; l = nk_xss_next_leaf(l))
        EXPECT_EQ(l->pairs, nullptr);
    nk_xss_tree_free(&ta);
    nk_xss_tree_free(&tb);
    nk_free_srf(&a);
    nk_free_srf(&b);
    nk_free_srf(&c);
    nk_free_srf(&d);
}

TEST(nk_xss_tree, PatchCacheForms)
{
    NkStart();
    NK_SURFACE* s = Sheet(2, [](double x, double y) { return x * y; });
    s->node = s->node0->unext;  // the second span in u
    NK_XSS_PATCH* p = nullptr;
    int err = 0;
    nk_xss_patch_span(s, &p, &err);
    ASSERT_EQ(err, 0);
    ASSERT_NE(p->bez, nullptr);
    EXPECT_EQ(*p->bez->node0->u, 0.5);
    EXPECT_EQ(*p->bez->noden->u, 1.0);
    EXPECT_EQ(nk_xss_patch_hom(p), p->bez);  // not rational
    NK_SURFACE* pw = nk_xss_patch_pow(p);
    ASSERT_NE(pw, nullptr);
    double A[3], B[3];
    nk_eval_srf_pt(0.7, 0.3, s, A);
    NK_DRV_GRID1 g;
    nk_init_drv_grid1(&g);
    nk_eval_pow_srf_grid(0.7, 0.3, 0, 0, pw, g.nd);
    nk_v_copy(g.P[0], B, 3);
    EXPECT_NEAR(nk_v_dist(A, B, 3), 0.0, 1e-12);
    NK_SBX* bip = nk_xss_patch_bip(p, &err);
    ASSERT_NE(bip, nullptr);
    EXPECT_EQ(bip->refs, 1);
    EXPECT_EQ(nk_xss_patch_bip(p, &err), bip);  // kept
    nk_xss_patch_free(&p);
    EXPECT_EQ(p, nullptr);
    nk_free_srf(&s);
}

TEST(nk_xss_tree, RegionBoxLeavesOnlyLeaves)
{
    NkStart();
    // A region box over the last column of a 3 x 2 grid: the walk visits
    // the two leaves left, never a pruned inner node.
    NK_SURFACE* s = FlatGrid(3, 2);
    NK_MMBOX* box = nk_bld_mmbox(3);
    nk_v_set3(box->min, 2.5, -1, -1);
    nk_v_set3(box->max, 4, 3, 1);
    NK_XSS_TNODE* t = nk_xss_tree_build(s, box, 1e-6);
    ASSERT_NE(t, nullptr);
    std::vector<double> us;
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(t); l; l = nk_xss_next_leaf(l)) {
        EXPECT_EQ(l->nu * l->nv, 1);
        us.push_back(*l->snode->u);
    }
    EXPECT_EQ(us, (std::vector<double>{2, 2}));
    nk_xss_tree_free(&t);
    nk_free_mmbox(&box, 3);
    nk_free_srf(&s);
}

}  // namespace nk_xss_tree_test
