// nk_xff_tedls: the NK_TEDL record, one new trimmed edge of a face-face
// intersection kept in a ring per face, and its builder.
#include "kernel/nk.h"
#include "kernel/nk_o_recring.h"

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

void nk_free_tedls(NK_TEDL** tedls)
{
    if (tedls)
        nk_rec_ring_free(tedls, [](NK_TEDL* r) { nk_free((void**)&r->te); });
}
