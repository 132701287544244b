// The subdivision pass: the candidate store's keys across a closed seam and
// along a pole side, corner results found within t1 but kept only below t,
// a knot line shared by two spans met once, the curve types of side
// curves, the side crossings of a paraboloid against a level plane checked
// against the exact circle, an empty pass, and a stop through the ticks.
#include "tests/kernel/nk_xss_fixture.h"

#include <array>
#include <cmath>
#include <vector>

namespace nk_xss_subdiv_test {

namespace {

struct Pass {
    NK_XSS_WORK work{};
    int err = 0;
    Pass(NK_SURFACE* a, NK_SURFACE* b, double tol)
    {
        work.srfA = a;
        work.srfB = b;
        work.tol = tol;
        nk_xss_trees(a, b, nullptr, tol, &work.treeA, &work.treeB, &err);
    }
    ~Pass() { nk_xss_free_work(&work); }
};

// The curve points of every record in the sidex rings of a tree.
std::vector<NK_CSXD> SideRecords(NK_XSS_TNODE* root)
{
    std::vector<NK_CSXD> out;
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(root); l; l = nk_xss_next_leaf(l))
        for (NK_XSS_PAIR* p = l->pairs; p; p = p->next)
            for (NK_CSXD* ring : p->sidex) {
                NK_CSXD* r = ring;
                for (int i = 0; r && i < 100; ++i) {
                    out.push_back(*r);
                    r = r->next;
                    if (r == ring)
                        break;
                }
            }
    return out;
}

// Each expected (x, y) matched by exactly one record's curve point.
void ExpectPoints(const std::vector<NK_CSXD>& got, const std::vector<std::array<double, 2>>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (const auto& w : want) {
        int hits = 0;
        for (const NK_CSXD& r : got)
            if (std::fabs(r.C[0] - w[0]) < 1e-9 && std::fabs(r.C[1] - w[1]) < 1e-9)
                ++hits;
        EXPECT_EQ(hits, 1) << w[0] << " " << w[1];
    }
}

} // namespace

TEST(nk_xss_subdiv, ParaboloidAgainstALevelPlane)
{
    NkStart();
    NK_SURFACE* a = Quadric(4, 0, 1);    // z = x^2 + y^2
    NK_SURFACE* b = Quadric(3, 0.4, 0);  // z = 0.4
    Pass p(a, b, 1e-6);
    ASSERT_EQ(p.err, 0);
    nk_xss_subdiv(&p.work, 1e-6, &p.err);
    ASSERT_EQ(p.err, 0);
    ASSERT_NE(p.work.cands, nullptr);
    const double r = std::sqrt(0.4), h = std::sqrt(0.4 - 0.25);
    ExpectPoints(SideRecords(p.work.treeA), {{0, r}, {0, -r}, {r, 0}, {-r, 0}, {0.5, h},
                                             {0.5, -h}, {-0.5, h}, {-0.5, -h}, {h, 0.5},
                                             {-h, 0.5}, {h, -0.5}, {-h, -0.5}});
    const double k = std::sqrt(0.4 - 1.0 / 9);
    ExpectPoints(SideRecords(p.work.treeB), {{1.0 / 3, k}, {1.0 / 3, -k}, {-1.0 / 3, k},
                                             {-1.0 / 3, -k}, {k, 1.0 / 3}, {-k, 1.0 / 3},
                                             {k, -1.0 / 3}, {-k, -1.0 / 3}});
    for (const NK_CSXD& x : SideRecords(p.work.treeA)) {
        EXPECT_LT(x.dist, 1e-6);
        EXPECT_NEAR(x.S[2], 0.4, 1e-9);
    }
    nk_free_srf(&a);
    nk_free_srf(&b);
}

TEST(nk_xss_subdiv, EmptyTreesGiveAnEmptyStore)
{
    NkStart();
    NK_XSS_WORK work{};
    int err = 0;
    nk_xss_subdiv(&work, 1e-6, &err);
    EXPECT_EQ(err, 0);
    ASSERT_NE(work.cands, nullptr);
    EXPECT_EQ(work.cands->first, nullptr);
    EXPECT_EQ(work.cands->current, nullptr);
    nk_xss_free_work(&work);
}

namespace {
int Stop(int, int) { return 1; }
} // namespace

TEST(nk_xss_subdiv, StopThroughTheTicks)
{
    NkStart();
    NK_SURFACE* a = Quadric(4, 0, 1);
    NK_SURFACE* b = Quadric(3, 0.4, 0);
    {
        Pass p(a, b, 1e-6);
        NK_TICK_FN old = nk_tick_callback(Stop);
        nk_xss_subdiv(&p.work, 1e-6, &p.err);
        nk_tick_callback(old);
        EXPECT_EQ(p.err, -1);
    }
    nk_free_srf(&a);
    nk_free_srf(&b);
}

TEST(nk_xss_subdiv, StoreKeysAcrossSeamsAndPoles)
{
    NkStart();
    NK_SURFACE* a = FlatGrid(3, 2);
    NK_SURFACE* b = FlatGrid(1, 1, 0.5);
    NK_XSS_TNODE* ta = nk_xss_tree_build(a, nullptr, 1e-6);
    NK_XSS_TNODE* tb = nk_xss_tree_build(b, nullptr, 1e-6);
    std::vector<NK_XSS_TNODE*> la;
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(ta); l; l = nk_xss_next_leaf(l))
        la.push_back(l);
    ASSERT_EQ(la.size(), 6u);
    NK_XSS_TNODE* lb = nk_xss_first_leaf(tb);
    auto find = [&](NK_XSS_CAND* c, NK_XSS_TNODE* l, int f, int kind, int lookup) {
        int err = 0;
        NK_XSS_CREC* r = nk_xss_cand_find(lookup, c, a, b, l, f, kind, lb, 0, 2, &err);
        EXPECT_EQ(err, 0);
        return r;
    };
    NK_SNODE* first = a->node0;
    NK_SNODE* last = first->unext->unext;
    NK_XSS_TNODE *l0 = nullptr, *l2 = nullptr;
    for (NK_XSS_TNODE* l : la) {
        if (l->snode == first)
            l0 = l;
        if (l->snode == last)
            l2 = l;
    }
    ASSERT_TRUE(l0 && l2);
    NK_XSS_CAND c{};
    // open: the right corner of the last span is a corner of its own
    NK_XSS_CREC* r0 = find(&c, l0, 0, 0, 0);
    ASSERT_NE(r0, nullptr);
    EXPECT_EQ(c.current, r0);
    EXPECT_EQ(find(&c, l2, 1, 0, 1), nullptr);
    EXPECT_EQ(c.current, nullptr);
    // closed in u: it is corner 0 of the first span
    a->formu = 1;
    EXPECT_EQ(find(&c, l2, 1, 0, 1), r0);
    EXPECT_EQ(find(&c, l0, 0, 2, 1), r0);  // the patch key of the first span is its corner 0
    a->formu = 0;
    // a pole at v's start: every corner on that side shares one key
    a->polev = 1;
    EXPECT_EQ(find(&c, l2, 1, 0, 1), r0);
    EXPECT_EQ(find(&c, l0, 1, 0, 1), r0);
    NK_XSS_CREC* top = find(&c, l0, 3, 0, 0);
    EXPECT_NE(top, r0);
    a->polev = 0;
    // records of many keys stay findable whatever their addresses
    std::vector<NK_XSS_CREC*> made;
    for (NK_XSS_TNODE* l : la)
        for (int k = 0; k < 4; ++k)
            made.push_back(find(&c, l, k, 0, 0));
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(find(&c, la[i / 4], (int)i % 4, 0, 1), made[i]);
    nk_free_xss_chain(nullptr);
    NK_XSS_CAND* heap = (NK_XSS_CAND*)nk_mem_alloc(sizeof(NK_XSS_CAND));
    *heap = c;
    nk_free_xss_chain(&heap);
    EXPECT_EQ(heap, nullptr);
    nk_xss_tree_free(&ta);
    nk_xss_tree_free(&tb);
    nk_free_srf(&a);
    nk_free_srf(&b);
}

TEST(nk_xss_subdiv, CornerKeptOnlyBelowTheTolerance)
{
    NkStart();
    // A: a unit square whose corner 0 sits d above B, a level patch around
    // it; t = 1e-6, t1 = 2e-6.
    const double ds[] = {0.5e-6, 1.5e-6, 3e-6};
    const int kept[] = {1, 0, 0}, near[] = {1, 1, 0};
    for (int i = 0; i < 3; ++i) {
        const double d = ds[i];
        NK_SURFACE* a = Grid({0, 1}, {0, 1}, [d](double u, double v, double* P) {
            nk_v_set3(P, 0.5 + u, 0.5 + v, d + u + v);
        });
        NK_SURFACE* b = Grid({0, 1}, {0, 1}, [](double u, double v, double* P) {
            nk_v_set3(P, 2 * u, 2 * v, 0);
        });
        Pass p(a, b, 1e-2);  // trees wide enough to pair the leaves
        NK_XSS_TNODE* L = nk_xss_first_leaf(p.work.treeA);
        NK_XSS_TNODE* M = nk_xss_first_leaf(p.work.treeB);
        ASSERT_TRUE(L && M && L->patch && M->patch);
        const double P[3] = {0.5, 0.5, d};
        EXPECT_EQ(nk_xss_pt_near_patch(P, M->patch, 2e-6, &p.err), near[i]) << d;
        NK_XSS_CAND c{};
        NK_XSS_PSRES* r = nk_xss_corner_patch_a(&c, a, b, L, 0, M, 1e-6, &p.err);
        EXPECT_EQ(p.err, 0);
        EXPECT_EQ(r != nullptr, kept[i] == 1) << d;
        if (r) {
            EXPECT_EQ(r->found, 1);
            EXPECT_NEAR(r->uv[0], 0.25, 1e-9);
            // a second call answers from the store
            EXPECT_EQ(nk_xss_corner_patch_a(&c, a, b, L, 0, M, 1e-6, &p.err), r);
        }
        NK_XSS_CAND* heap = (NK_XSS_CAND*)nk_mem_alloc(sizeof(NK_XSS_CAND));
        *heap = c;
        nk_free_xss_chain(&heap);
        nk_free_srf(&a);
        nk_free_srf(&b);
    }
}

TEST(nk_xss_subdiv, SharedKnotLineMetOnce)
{
    NkStart();
    // A: one tilted span whose side 0 (y = 0.5) crosses B's knot line x = 1;
    // B: two spans side by side.
    NK_SURFACE* a = Grid({0, 1}, {0, 1}, [](double u, double v, double* P) {
        nk_v_set3(P, 0.5 + u, 0.5 + v, 0.5 - v);
    });
    NK_SURFACE* b = FlatGrid(2, 1, 0.5);
    Pass p(a, b, 1e-6);
    NK_XSS_TNODE* L = nk_xss_first_leaf(p.work.treeA);
    ASSERT_NE(L, nullptr);
    ASSERT_TRUE(L->pairs && L->pairs->next);
    NK_XSS_TNODE* M1 = L->pairs->other;
    NK_XSS_TNODE* M2 = L->pairs->next->other;
    ASSERT_EQ(*M1->snode->u, 0.0);  // sorted by span
    ASSERT_EQ(*M2->snode->u, 1.0);
    NK_XSS_CAND* c = (NK_XSS_CAND*)nk_mem_alloc(sizeof(NK_XSS_CAND));
    *c = NK_XSS_CAND{};
    NK_CCXD* first = nk_xss_side_side(c, a, b, L, 0, M1, 1, 1e-6, &p.err);
    ASSERT_EQ(p.err, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->A[0], 1.0, 1e-12);
    EXPECT_NEAR(first->A[1], 0.5, 1e-12);
    // the same knot line seen from M2 (its side 3) answers the stored ring
    EXPECT_EQ(nk_xss_side_side(c, a, b, L, 0, M2, 3, 1e-6, &p.err), first);
    // stage B takes the ring over with the curves' roles swapped
    const double s = first->s, t = first->t;
    NK_CCXD* moved = nk_xss_side_side_b(c, a, b, L, 0, M1, 1);
    ASSERT_EQ(moved, first);
    EXPECT_EQ(moved->s, t);
    EXPECT_EQ(moved->t, s);
    EXPECT_NEAR(moved->B[1], 0.5, 1e-12);
    EXPECT_EQ(nk_xss_side_side_b(c, a, b, L, 0, M1, 1), first);
    nk_free_xss_chain(&c);
    nk_free_srf(&a);
    nk_free_srf(&b);
}

TEST(nk_xss_subdiv, SideCurveTypesAndClosedFormChoice)
{
    NkStart();
    NK_SURFACE* cyl = QuarterCylinder();
    NK_XSS_PATCH* p = FirstSpanPatch(cyl);
    NK_SURFACE* bez = nk_xss_patch_bez(p);
    NK_SPLINE* straight = nk_srf_bez_iso_v(0, bez, nullptr);  // along z
    NK_SPLINE* arc = nk_srf_bez_iso_u(0, bez, nullptr);       // the quarter circle
    const int kind = nk_srf_ana_kind(cyl);
    EXPECT_EQ(kind, 2);
    nk_xss_side_ctype(straight, 1, kind);
    nk_xss_side_ctype(arc, 0, kind);
    EXPECT_EQ(straight->ctype, 1);
    EXPECT_EQ(arc->ctype, 3);
    EXPECT_EQ(nk_xss_side_ana(arc, bez), 1);  // degree 2 on a cylinder
    NK_SURFACE* sheet = Sheet(1, [](double x, double y) { return x * y; });
    EXPECT_EQ(nk_xss_side_ana(arc, sheet), 0);
    nk_free_srf(&sheet);
    nk_bs_bez_free(&straight);
    nk_bs_bez_free(&arc);
    nk_xss_patch_free(&p);
    nk_free_srf(&cyl);
}

TEST(nk_xss_subdiv, NaNControlPointEndsThePass)
{
    NkStart();
    NK_SURFACE* a = Quadric(4, 0, 1);
    NK_SURFACE* b = Quadric(3, 0.4, 0);
    a->node0->unext->unext->vnext->vnext->Pw[2] = std::nan("");
    {
        Pass p(a, b, 1e-6);
        p.err = 0;
        nk_xss_subdiv(&p.work, 1e-6, &p.err);
        // whatever is found, every record is a finite point
        for (const NK_CSXD& r : SideRecords(p.work.treeA))
            EXPECT_TRUE(std::isfinite(r.C[0]) && std::isfinite(r.C[1]) && std::isfinite(r.C[2]));
    }
    nk_free_srf(&a);
    nk_free_srf(&b);
}

}  // namespace nk_xss_subdiv_test
