// nk_bld_cpt: point lists (NK_CP_LIST): a list with a chain of new points,
// and its freer.
#include "kernel/nk.h"

NK_CP_LIST* nk_bld_cp_list(NK_CP_LIST* next, NK_CP_LIST* prev, int n, int dim)
{
    if (n < 0 || dim < 1)
        return nullptr;
    NK_CP_LIST* cpl = (NK_CP_LIST*)nk_mem_alloc(sizeof(NK_CP_LIST));
    if (!cpl)
        return nullptr;
    *cpl = NK_CP_LIST{};
    cpl->rec = NK_CP_LIST_ID;
    cpl->dim = dim;
    for (int i = 0; i < n; ++i) {
        NK_CPOINT* cp = (NK_CPOINT*)nk_mem_alloc(sizeof(NK_CPOINT));
        double* Pw = (double*)nk_mem_alloc(sizeof(double) * (size_t)dim);
        if (!cp || !Pw) {
            nk_mem_free((void**)&cp, sizeof(NK_CPOINT));
            nk_mem_free((void**)&Pw, sizeof(double) * (size_t)dim);
            nk_free_cp_list(&cpl);
            return nullptr;
        }
        *cp = NK_CPOINT{nullptr, cpl->cpn, Pw};
        if (cpl->cpn)
            cpl->cpn->next = cp;
        else
            cpl->cp1 = cp;
        cpl->cpn = cp;
        ++cpl->n;
    }
    cpl->next = next;
    cpl->prev = prev;
    if (next)
        next->prev = cpl;
    if (prev)
        prev->next = cpl;
    return cpl;
}

void nk_free_cp_list(NK_CP_LIST** cpl)
{
    if (!cpl || !*cpl)
        return;
    NK_CP_LIST* l = *cpl;
    if (l->next && l->next->prev == l)
        l->next->prev = l->prev;
    if (l->prev && l->prev->next == l)
        l->prev->next = l->next;
    for (NK_CPOINT* cp = l->cp1; cp;) {
        NK_CPOINT* nx = cp->next;
        nk_mem_free((void**)&cp->Pw, sizeof(double) * (size_t)l->dim);
        nk_mem_free((void**)&cp, sizeof(NK_CPOINT));
        cp = nx;
    }
    nk_free_mmbox(&l->box, l->dim);
    nk_mem_free((void**)cpl, sizeof(NK_CP_LIST));
}
