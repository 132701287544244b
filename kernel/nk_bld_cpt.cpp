// nk_bld_cpt: point chains (NK_CPOINT) and point lists (NK_CP_LIST): a
// point, the freer of a whole chain, a list with a chain of new points, and
// the list's freer.
#include "kernel/nk.h"

NK_CPOINT* nk_bld_cpt(NK_CPOINT* next, NK_CPOINT* prev, int dim)
{
    if (dim < 1)
        return nullptr;
    NK_CPOINT* cp = (NK_CPOINT*)nk_mem_alloc(sizeof(NK_CPOINT));
    double* Pw = (double*)nk_mem_alloc(sizeof(double) * (size_t)dim);
    if (!cp || !Pw) {
        nk_mem_free((void**)&cp, sizeof(NK_CPOINT));
        nk_mem_free((void**)&Pw, sizeof(double) * (size_t)dim);
        return nullptr;
    }
    *cp = NK_CPOINT{next, prev, Pw};
    if (next)
        next->prev = cp;
    if (prev)
        prev->next = cp;
    return cp;
}

void nk_free_cpt_list(NK_CPOINT** cp, int dim)
{
    if (!cp || !*cp)
        return;
    NK_CPOINT* at = *cp;
    // A ring is cut before the given point, so every point is met once.
    if (at->prev && at->prev->next == at) {
        at->prev->next = nullptr;
        at->prev = nullptr;
    }
    NK_CPOINT* first = at;
    while (first->prev)
        first = first->prev;
    for (NK_CPOINT* p = first; p;) {
        NK_CPOINT* nx = p->next;
        nk_mem_free((void**)&p->Pw, sizeof(double) * (size_t)(dim > 0 ? dim : 0));
        nk_mem_free((void**)&p, sizeof(NK_CPOINT));
        p = nx;
    }
    *cp = nullptr;
}

NK_CP_LIST* nk_bld_cp_list(NK_CP_LIST* next, NK_CP_LIST* prev, int n, int dim)
{
    if (n < 0 || dim < 1)
        return nullptr;
    NK_CP_LIST* cpl = (NK_CP_LIST*)nk_new(NK_CP_LIST_ID);
    if (!cpl)
        return nullptr;
    cpl->dim = dim;
    for (int i = 0; i < n; ++i) {
        NK_CPOINT* cp = nk_bld_cpt(nullptr, cpl->cpn, dim);
        if (!cp) {
            nk_free((void**)&cpl);
            return nullptr;
        }
        if (!cpl->cp1)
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
    nk_free((void**)cpl);
}
