// Loop records parked on a free list and taken again, span counts, and the
// recognition of a loop that is exactly its surface's domain rectangle.
#include <gtest/gtest.h>

#include <array>

#include "tests/kernel/nk_topo_fixture.h"

namespace nk_bnd_misc_test {

namespace {

// A loop through the given parameter corners in order (one straight tedge
// from each corner to the next, closing back to the first).
NK_BOUNDARY* PolyLoop(const std::vector<std::array<double, 2>>& c)
{
    NK_TEDGE* last = nullptr;
    NK_TEDGE* first = nullptr;
    for (size_t i = 0; i < c.size(); ++i) {
        const double* a = c[i].data();
        const double* b = c[(i + 1) % c.size()].data();
        last = nk_bld_te(nullptr, last, nullptr, nullptr, 0, 0, -1, 1, LineCurve(2, a, b, 0, 1),
                         0, nullptr);
        if (!first)
            first = last;
    }
    return nk_bld_bnd(nullptr, nullptr, nullptr, 0, first);
}

// A face on the unit plane owning the loop.
NK_FACE* FaceOf(NK_BOUNDARY* loop)
{
    return nk_bld_face(nullptr, nullptr, nullptr, UnitPlane(), 0, 0, loop);
}

}  // namespace

TEST(nk_bnd_misc, DomainLoopRecognised)
{
    NkStart();
    EXPECT_EQ(nk_bnd_is_domain(nullptr), 0);

    NK_FACE* ccw = FaceOf(SquareLoop(true));
    EXPECT_EQ(nk_bnd_is_domain(ccw->bnd0), 1);
    ccw->bnd0->te0->next->pe_tol = 1e-9;
    EXPECT_EQ(nk_bnd_is_domain(ccw->bnd0), 2);
    ccw->bnd0->te0->next->pe_tol = -1e-9;
    EXPECT_EQ(nk_bnd_is_domain(ccw->bnd0), 2);
    nk_free((void**)&ccw);

    // The same rectangle clockwise, starting at another corner.
    NK_FACE* cw = FaceOf(PolyLoop({{1, 1}, {1, 0}, {0, 0}, {0, 1}}));
    EXPECT_EQ(nk_bnd_is_domain(cw->bnd0), -1);
    nk_free((void**)&cw);

    // Not the rectangle: three tedges; a corner off by more than rounding;
    // a loop of four that goes both ways round.
    const std::vector<std::vector<std::array<double, 2>>> bad = {
        {{0, 0}, {1, 0}, {1, 1}},
        {{0, 0}, {1, 0}, {1, 1}, {0, 0.999999}},
        {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}},
    };
    for (const auto& c : bad) {
        NK_FACE* f = FaceOf(PolyLoop(c));
        EXPECT_EQ(nk_bnd_is_domain(f->bnd0), 0) << c.size();
        nk_free((void**)&f);
    }
    // A loop without a face.
    NK_BOUNDARY* alone = SquareLoop(true);
    EXPECT_EQ(nk_bnd_is_domain(alone), 0);
    EXPECT_EQ(nk_bnd_nspans(alone), 4);
    nk_free((void**)&alone);
}

TEST(nk_bnd_misc, FreeListTakesAndGivesRecords)
{
    NkStart();
    NK_BOUNDARY* freelist = nullptr;
    // An empty free list: a new record.
    NK_BOUNDARY* a = nk_bnd_reuse(nullptr, &freelist);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->btype, -1);
    EXPECT_EQ(a->next, a);
    NK_BOUNDARY* b = nk_bld_bnd(nullptr, a, nullptr, 1, nullptr);
    NK_BOUNDARY* c = nk_bld_bnd(nullptr, b, nullptr, 1, nullptr);
    ASSERT_EQ(a->next, b);
    ASSERT_EQ(c->next, a);
    a->te0 = (NK_TEDGE*)&freelist;  // any non-NULL mark; cleared on removal

    // Not in the ring: nothing changes.
    NK_BOUNDARY* other = nk_bld_bnd(nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(nk_bnd_remove(other, a, &freelist), a);
    EXPECT_EQ(freelist, nullptr);
    EXPECT_EQ(nk_bnd_remove(nullptr, a, &freelist), a);
    EXPECT_EQ(nk_bnd_remove(a, nullptr, &freelist), nullptr);

    // The head goes: the next record heads the ring.
    NK_BOUNDARY* head = nk_bnd_remove(a, a, &freelist);
    EXPECT_EQ(head, b);
    EXPECT_EQ(a->te0, nullptr);
    EXPECT_EQ(freelist, a);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(b->prev, c);
    // A middle record goes to the back of the free list.
    head = nk_bnd_remove(c, head, &freelist);
    EXPECT_EQ(head, b);
    EXPECT_EQ(b->next, b);
    EXPECT_EQ(freelist, a);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->next, a);
    // The last one: NULL and on the free list.
    EXPECT_EQ(nk_bnd_remove(b, head, &freelist), nullptr);
    EXPECT_EQ(a->prev, b);

    // Reuse takes from the front, keeping btype; the list shrinks.
    NK_BOUNDARY* r = nk_bnd_reuse(nullptr, &freelist);
    EXPECT_EQ(r, a);
    EXPECT_EQ(r->btype, -1);
    EXPECT_EQ(r->next, r);
    EXPECT_EQ(freelist, c);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(b->next, c);

    // Moving: a record joins the end of another ring; into an empty ring
    // it is alone.
    nk_bnd_move(other, &r);
    EXPECT_EQ(r, a);
    EXPECT_EQ(a->next, other);
    EXPECT_EQ(other->next, a);
    NK_BOUNDARY* ring2 = nullptr;
    nk_bnd_move(a, &ring2);
    EXPECT_EQ(ring2, a);
    EXPECT_EQ(a->next, a);
    EXPECT_EQ(other->next, other);
    nk_bnd_move(nullptr, &ring2);
    EXPECT_EQ(ring2, a);

    // Records freed without their tedges: the tedge ring survives.
    NK_BOUNDARY* loop = SquareLoop(true);
    NK_TEDGE* te0 = loop->te0;
    nk_bnd_move(loop, &freelist);
    nk_free_bnd_recs(&freelist);
    EXPECT_EQ(freelist, nullptr);
    NK_BOUNDARY* holder = nk_bld_bnd(nullptr, nullptr, nullptr, 0, te0);
    NK_TEDGE* te = te0;
    do {
        te->owner = holder;
        te = te->next;
    } while (te != te0);
    EXPECT_EQ(nk_bnd_nspans(holder), 4);
    nk_free((void**)&holder);
    nk_free_bnd_recs(&ring2);
    nk_free((void**)&other);
    nk_free_bnd_recs(nullptr);
}

}  // namespace nk_bnd_misc_test
