// nk_bld_crvl: curve lists: their entry nodes (linked like spline nodes),
// a list made from one curve, and the freers of a chain of entries (with
// their curves) and of a whole list.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

NK_CRVS* nk_bld_crvs(NK_CRVS* next, NK_CRVS* prev, void* crv)
{
    NK_CRVS* c = (NK_CRVS*)nk_mem_alloc(sizeof(NK_CRVS));
    if (!c)
        return nullptr;
    c->next = next;
    c->prev = prev;
    c->crv = crv;
    if (next)
        next->prev = c;
    if (prev)
        prev->next = c;
    return c;
}

NK_CRVS_LIST* nk_bld_crvl(void* crv)
{
    NK_CRVS_LIST* l = (NK_CRVS_LIST*)nk_new(NK_CRVS_LIST_ID);
    if (!l)
        return nullptr;
    l->n = 0;
    l->crvs0 = l->crvs = nullptr;
    if (crv) {
        NK_CRVS* c = nk_bld_crvs(nullptr, nullptr, crv);
        if (!c) {
            nk_free((void**)&l);
            return nullptr;
        }
        l->n = 1;
        l->crvs0 = l->crvs = c;
    }
    return l;
}

void nk_free_crvs(NK_CRVS** crvs0)
{
    if (!crvs0 || !*crvs0)
        return;
    NK_CRVS* first = *crvs0;
    NK_CRVS* c = first;
    do {
        // A node linking to itself ends a ring of one.
        NK_CRVS* next = c->next != c ? c->next : nullptr;
        nk_free(&c->crv);
        nk_mem_free((void**)&c, sizeof(NK_CRVS));
        c = next;
    } while (c && c != first);
    *crvs0 = nullptr;
}

void nk_free_crvl(NK_CRVS_LIST** crvl)
{
    nk_free((void**)crvl);
}
