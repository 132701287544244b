// nk_xff_tedls: the NK_TEDL record, one new trimmed edge of a face-face
// intersection kept in a ring per face, its builder and its freers.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topology.h"

#include <utility>

NK_TEDL* nk_bld_tedl(NK_TEDL* next, NK_TEDL* prev, int V_id0, int V_id1, NK_TEDGE* te,
                     int ff_tan0, int ff_tan1, int lhs, int rhs)
{
    // One given neighbour stands for both: right for a ring of one.
    if (next && !prev)
        prev = next;
    else if (prev && !next)
        next = prev;
    NK_TEDL* r = (NK_TEDL*)nk_mem_alloc(sizeof(NK_TEDL));
    if (!r)
        return nullptr;
    *r = NK_TEDL{};
    r->V_id0 = V_id0;
    r->V_id1 = V_id1;
    r->te = te;
    r->ff_tan0 = ff_tan0;
    r->ff_tan1 = ff_tan1;
    r->lhs = lhs;
    r->rhs = rhs;
    if (!next) {
        r->next = r->prev = r;
        return r;
    }
    r->next = next;
    r->prev = prev;
    next->prev = r;
    prev->next = r;
    return r;
}

int nk_free_tedl(NK_TEDL** tedl)
{
    if (!tedl || !*tedl)
        return 0;
    NK_TEDL* r = *tedl;
    if (r->next && r->next != r)
        r->next->prev = r->prev;
    if (r->prev && r->prev != r)
        r->prev->next = r->next;
    nk_free_te(&r->te);
    nk_mem_free((void**)tedl, sizeof(NK_TEDL));
    return 0;
}

void nk_free_tedls(NK_TEDL** ring)
{
    if (!ring || !*ring)
        return;
    // Open the ring first, then free along the chain.
    NK_TEDL* r = *ring;
    if (r->prev)
        r->prev->next = nullptr;
    while (r) {
        NK_TEDL* next = r->next;
        r->prev = nullptr;
        r->next = nullptr;
        nk_free_tedl(&r);
        r = next;
    }
}

namespace {

// The curve runs the other way over its own domain.
void crv_turn(NK_CURVE* c)
{
    if (!c)
        return;
    nk_crv_rev(c);
    nk_crv_flip_domain(c);
}

}  // namespace

void nk_tedls_rev(NK_TEDL* ringA, NK_TEDL* ringB)
{
    if (!ringA || !ringB)
        return;
    NK_TEDL* a = ringA;
    NK_TEDL* b = ringB;
    do {
        NK_TEDGE* ta = a->te;
        NK_TEDGE* tb = b->te;
        crv_turn(ta && ta->edge ? ta->edge : tb ? tb->edge : nullptr);
        if (ta)
            crv_turn(ta->pedge);
        if (tb)
            crv_turn(tb->pedge);
        std::swap(a->V_id0, a->V_id1);
        std::swap(a->ff_tan0, a->ff_tan1);
        b->V_id0 = a->V_id0;
        b->V_id1 = a->V_id1;
        b->ff_tan0 = a->ff_tan0;
        b->ff_tan1 = a->ff_tan1;
        a = a->next;
        b = b->next;
    } while (a && b && a != ringA && b != ringB);
}
