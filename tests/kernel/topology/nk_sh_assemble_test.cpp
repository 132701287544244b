// Faces rebuilt from their loops and closed chains of new tedges, and the
// result shell of a union assembled from both shells' faces.
#include <gtest/gtest.h>

#include "tests/kernel/nk_loop_fixture.h"

namespace nk_sh_assemble_test {

namespace {

// A closed chain of straight new tedges through the points, its records'
// vertex ids 1, 2, ... and back to 1, no boundary pieces attached.
NK_TEDL_CHAIN* ClosedChain(const std::vector<double>& uv)
{
    NK_TEDGE* te = PolyTedges(uv, false);
    const int n = (int)uv.size() / 2;
    NK_TEDGE* last = te;
    while (last->next)
        last = last->next;
    // the closing piece from the last point back to the first
    NK_TEDGE* close = PolyTedges({uv[2 * (n - 1)], uv[2 * n - 1], uv[0], uv[1]}, false);
    last->next = close;
    close->prev = last;
    NK_TEDL_CHAIN* c = (NK_TEDL_CHAIN*)nk_mem_alloc(sizeof(NK_TEDL_CHAIN));
    *c = {};
    int id = 1;
    for (NK_TEDGE* t = te; t; t = t->next, ++id) {
        NK_TEDL* r = nk_bld_tedl(nullptr, nullptr, id, t->next ? id + 1 : 1, t, 0, 0, 1, -1);
        r->next = nullptr;
        r->prev = c->tail;
        if (c->tail)
            c->tail->next = r;
        else
            c->head = r;
        c->tail = r;
    }
    return c;
}

NK_FACE_TEDLS* Entry(NK_FACE* f, NK_TEDL_CHAIN* c)
{
    NK_FACE_TEDLS* e = (NK_FACE_TEDLS*)nk_mem_alloc(sizeof(NK_FACE_TEDLS));
    *e = {};
    e->next = e->prev = e;
    e->face = f;
    e->chains = c;
    return e;
}

// A chain of one straight new tedge from (u0, v0) to (u1, v1), attached
// after J and before K.
NK_TEDL_CHAIN* Bridge(double u0, double v0, double u1, double v1, NK_TEDGE* J, NK_TEDGE* K)
{
    NK_TEDL_CHAIN* c = (NK_TEDL_CHAIN*)nk_mem_alloc(sizeof(NK_TEDL_CHAIN));
    *c = {};
    c->head = c->tail = nk_bld_tedl(nullptr, nullptr, 1, 2, PolyTedges({u0, v0, u1, v1}, false), 0, 0, 1, -1);
    c->head->next = c->head->prev = nullptr;
    c->head->ote0 = J;
    c->head->ote1 = K;
    return c;
}

// Whether b's tedges form a ring of n, each naming b as its owner.
bool OwnedRing(NK_BOUNDARY* b, int n)
{
    int k = 0;
    for (NK_TEDGE* te = b->te0; te && k <= n; te = te->next != b->te0 ? te->next : nullptr, ++k)
        if (te->owner != b || te->next->prev != te)
            return false;
    return k == n;
}

NK_FACE* Square()
{
    return nk_bld_face(nullptr, nullptr, nullptr, PlaneOver(0, 1, 0, 1), 0, 0, RectLoop(0, 0, 1, 1, 0));
}

}  // namespace

TEST(nk_sh_assemble, ClockwiseClosedChainBecomesAHole)
{
    NkStart();
    NK_FACE* f = Square();
    NK_FACE_TEDLS* lst = Entry(f, ClosedChain({0.25, 0.25, 0.25, 0.75, 0.75, 0.75, 0.75, 0.25}));
    int count = 0, err = 0;
    ASSERT_EQ(nk_ffseg_resolve(&lst, &count, &err), 0);
    ASSERT_EQ(nk_face_split_loops(&lst, &err), 0);
    EXPECT_EQ(err, 0);
    ASSERT_NE(f->bnd0, nullptr);
    NK_BOUNDARY* hole = f->bnd0->next;
    ASSERT_NE(hole, f->bnd0);
    EXPECT_EQ(hole->next, f->bnd0);
    EXPECT_EQ(f->bnd0->btype, 0);
    EXPECT_EQ(hole->btype, 1);
    EXPECT_EQ(hole->owner, f);
    EXPECT_EQ(LoopCount(hole->te0), 4);
    EXPECT_DOUBLE_EQ(hole->box->min[0], 0.25);
    nk_free_face_tedls(&lst, 0);
    nk_free((void**)&f);
}

// A counter-clockwise closed chain keeps only its inside: the old outer
// loop goes with its tedges.
TEST(nk_sh_assemble, CounterClockwiseClosedChainReplacesTheOuterLoop)
{
    NkStart();
    NK_FACE* f = Square();
    NK_FACE_TEDLS* lst = Entry(f, ClosedChain({0.25, 0.25, 0.75, 0.25, 0.75, 0.75, 0.25, 0.75}));
    int err = 0;
    ASSERT_EQ(nk_face_split_loops(&lst, &err), 0);
    ASSERT_NE(f->bnd0, nullptr);
    EXPECT_EQ(f->bnd0->next, f->bnd0);
    EXPECT_EQ(f->bnd0->btype, 0);
    EXPECT_EQ(LoopCount(f->bnd0->te0), 4);
    EXPECT_DOUBLE_EQ(f->bnd0->box->min[0], 0.25);
    EXPECT_DOUBLE_EQ(f->bnd0->box->max[1], 0.75);
    nk_free_face_tedls(&lst, 0);
    nk_free((void**)&f);
}

TEST(nk_sh_assemble, OpenChainWithoutBoundaryPiecesFails)
{
    NkStart();
    HookLog log;
    NK_FACE* f = Square();
    NK_TEDL_CHAIN* c = ClosedChain({0.25, 0.25, 0.75, 0.25, 0.75, 0.75});
    c->tail->V_id1 = 9;  // the ends no longer meet
    NK_FACE_TEDLS* lst = Entry(f, c);
    int err = 0;
    EXPECT_EQ(nk_face_split_loops(&lst, &err), -1);
    ASSERT_FALSE(HookLog::calls().empty());
    EXPECT_EQ(HookLog::calls()[0].routine, 6125);
    EXPECT_EQ(HookLog::calls()[0].errnum, 2);
    EXPECT_NE(err, 0);
    nk_free_face_tedls(&lst, 1);
    nk_free((void**)&f);  // the face stays whole and freeable
}

// A face whose rebuild fails after one chain was spliced in: the chain
// from the outer loop to the hole is in, its partner back to the outer loop
// has no end there. The face gets its own loops back as they were, the
// chains' tedges go back to their records, and freeing both frees each
// record once (the clean-up once freed the run cut from the outer loop,
// which the spliced loop given back to the face still held).
TEST(nk_sh_assemble, FailedSplitGivesTheFaceItsLoopsBack)
{
    NkStart();
    HookLog log;
    NK_BOUNDARY* outer = PolyLoop({0, 0, 1, 0, 1, 0.5, 1, 1, 0, 1}, 0);
    NK_BOUNDARY* hole = PolyLoop({0.4, 0.4, 0.4, 0.6, 0.5, 0.6, 0.6, 0.6, 0.6, 0.5, 0.6, 0.4}, 1);
    outer->next = outer->prev = hole;
    hole->next = hole->prev = outer;
    NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, PlaneOver(0, 1, 0, 1), 0, 0, outer);
    NK_TEDGE* J = outer->te0->next;              // (1, 0) to (1, 0.5)
    NK_TEDGE* D = J->next;                       // (1, 0.5) to (1, 1)
    NK_TEDGE* K = hole->te0->next->next->next->next;  // (0.6, 0.5) to (0.6, 0.4)
    NK_TEDGE* E = K->prev;
    NK_TEDGE* J2 = hole->te0->next;              // to (0.5, 0.6)
    NK_TEDL_CHAIN* c = Bridge(1, 0.5, 0.6, 0.5, J, K);
    c->next = Bridge(0.5, 0.6, 0.5, 1, J2, nullptr);
    c->next->prev = c;
    NK_TEDGE* h = c->head->te;
    NK_TEDGE* h2 = c->next->head->te;
    NK_FACE_TEDLS* lst = Entry(f, c);
    int err = 0;
    EXPECT_EQ(nk_face_split_loops(&lst, &err), -1);
    EXPECT_NE(err, 0);
    ASSERT_FALSE(HookLog::calls().empty());
    EXPECT_EQ(HookLog::calls()[0].routine, 6125);
    EXPECT_EQ(HookLog::calls()[0].errnum, 2);
    // The face holds its two loops, in order, closed and owned as before.
    ASSERT_EQ(f->bnd0, outer);
    ASSERT_EQ(outer->next, hole);
    EXPECT_EQ(hole->next, outer);
    EXPECT_EQ(outer->owner, f);
    EXPECT_EQ(hole->owner, f);
    EXPECT_EQ(outer->btype, 0);
    EXPECT_EQ(hole->btype, 1);
    EXPECT_TRUE(OwnedRing(outer, 5));
    EXPECT_TRUE(OwnedRing(hole, 6));
    EXPECT_EQ(J->next, D);
    EXPECT_EQ(K->prev, E);
    EXPECT_EQ(E->next, K);
    // The chains' tedges are the records' again, outside every loop.
    EXPECT_EQ(c->head->te, h);
    EXPECT_EQ(c->next->head->te, h2);
    EXPECT_EQ(h->owner, nullptr);
    EXPECT_EQ(h->next, nullptr);
    EXPECT_EQ(h->prev, nullptr);
    nk_free_face_tedls(&lst, 1);
    EXPECT_EQ(nk_check(f), 0);
    nk_free((void**)&f);
}

// A loop whose links run into a ring not through its first tedge is
// refused; making it a boundary walked it for ever.
TEST(nk_sh_assemble, BrokenLoopIsRefused)
{
    NkStart();
    NK_TEDGE* te = PolyTedges({0, 0, 1, 0, 1, 1, 0, 1}, true);
    NK_TEDGE* last = te->prev;
    last->next = te->next;
    NK_PTR_ENTRY* loops = nullptr;
    nk_ptr_list_append(te, &loops);
    NK_BOUNDARY* holes = nullptr;
    NK_BND_NODE top = {};
    top.next = top.prev = &top;
    int err = 0;
    EXPECT_NE(nk_loops_to_bnds(&loops, &holes, &top, &err), 0);
    EXPECT_NE(err, 0);
    EXPECT_EQ(holes, nullptr);
    EXPECT_EQ(top.children, nullptr);
    for (NK_TEDGE* t = te; t != last; t = t->next)
        EXPECT_EQ(t->owner, nullptr);
    last->next = te;
    nk_free_te_ring(&te);
    nk_ptr_list_free(&loops);
}

TEST(nk_sh_assemble, NothingToRebuildGivesNull)
{
    NkStart();
    HookLog log;
    const double P[3] = {0, 0, 0}, S[3] = {1, 1, 1};
    NK_SHELL* A = nk_sh_box_solid(P, S);
    NK_SHELL* B = nk_sh_box_solid(P, S);
    NK_FACE_TEDLS* la = nullptr;
    NK_FACE_TEDLS* lb = nullptr;
    int err = 0;
    EXPECT_EQ(nk_sh_assemble(A, B, &la, &lb, &err), nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(HookLog::calls().empty());
    EXPECT_NE(A->face0, nullptr);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

// A chain across the square from (1, 0.5) to (0, 0.5) keeps the lower half.
// The boundary piece it follows ends 1e-9 above the chain's start: the
// splice moves that end onto the chain and grows the piece's tolerances to
// cover the move; the piece it leads into already meets it exactly.
TEST(nk_sh_assemble, SpliceClosesTheGapBetweenStraightPieces)
{
    NkStart();
    const double gap = 1e-9;
    NK_BOUNDARY* loop = PolyLoop({0, 0, 1, 0, 1, 0.5 + gap, 1, 1, 0, 1, 0, 0.5}, 0);
    NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, PlaneOver(0, 1, 0, 1), 0, 0, loop);
    NK_TEDGE* J = loop->te0->next;            // (1, 0) to (1, 0.5 + gap)
    NK_TEDGE* K = loop->te0->prev;            // (0, 0.5) to (0, 0)
    NK_TEDGE* h = PolyTedges({1, 0.5, 0, 0.5}, false);
    NK_TEDL_CHAIN* c = (NK_TEDL_CHAIN*)nk_mem_alloc(sizeof(NK_TEDL_CHAIN));
    *c = {};
    c->head = c->tail = nk_bld_tedl(nullptr, nullptr, 1, 2, h, 0, 0, 1, -1);
    c->head->next = c->head->prev = nullptr;
    c->head->ote0 = J;
    c->head->ote1 = K;
    NK_FACE_TEDLS* lst = Entry(f, c);
    const double Jtol = J->pe_tol, Ktol = K->pe_tol;
    int err = 0;
    ASSERT_EQ(nk_face_split_loops(&lst, &err), 0);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(LoopCount(f->bnd0->te0), 4);
    double P[3] = {0, 0, 0}, d[2];
    nk_domain(J->pedge, d);
    nk_eval_crv_pt(d[1], J->pedge, P);
    EXPECT_EQ(P[0], 1.0);
    EXPECT_EQ(P[1], 0.5);
    EXPECT_EQ(J->pe_tol, std::fmax(Jtol + gap, 1e-6));
    EXPECT_GE(J->e_tol, 1e-6);
    EXPECT_EQ(K->pe_tol, Ktol);
    EXPECT_DOUBLE_EQ(f->bnd0->box->max[1], 0.5);
    nk_free_face_tedls(&lst, 0);
    nk_free((void**)&f);
}

}  // namespace nk_sh_assemble_test
