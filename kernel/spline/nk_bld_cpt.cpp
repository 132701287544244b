// nk_bld_cpt: point chains (NK_CPOINT) and point lists (NK_CP_LIST): a
// point, runs of points, the freers of one point and of a whole chain, a
// list with a chain of new points and its freer, appending, removing
// duplicates and finding the widest pair.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"

#include <cstring>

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

NK_CPOINT* nk_bld_cpts(NK_CPOINT* next, NK_CPOINT* prev, int n, int dim)
{
    if (n <= 0) {
        if (prev)
            prev->next = next;
        if (next)
            next->prev = prev;
        return nullptr;
    }
    // Each new point goes right after prev: the last one made comes first.
    NK_CPOINT* first = next;
    for (int i = 0; i < n; ++i) {
        NK_CPOINT* cp = nk_bld_cpt(first, prev, dim);
        if (!cp)
            return nullptr;
        first = cp;
    }
    return first;
}

void nk_free_cpt(NK_CPOINT** cp, int dim)
{
    if (!cp || !*cp)
        return;
    NK_CPOINT* p = *cp;
    if (p->prev && p->prev->next == p)
        p->prev->next = p->next;
    if (p->next && p->next->prev == p)
        p->next->prev = p->prev;
    nk_mem_free((void**)&p->Pw, sizeof(double) * (size_t)dim);
    nk_mem_free((void**)cp, sizeof(NK_CPOINT));
}

void nk_free_cpt_list(NK_CPOINT** cp, int dim)
{
    if (!cp || !*cp)
        return;
    NK_CPOINT* at = *cp;
    // A ring is cut between the given point and the next, so every point is
    // met once; an open chain is freed whole, from its first point.
    NK_CPOINT* p = at->next;
    while (p && p != at)
        p = p->next;
    if (p == at) {
        at->next->prev = nullptr;
        at->next = nullptr;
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

void nk_cp_list_add(NK_CP_LIST* cpl, const double* P, int dim)
{
    if (!cpl || !P || dim < 1 || dim != cpl->dim)
        return;
    NK_CPOINT* cp = nk_bld_cpt(nullptr, cpl->cpn, dim);
    if (!cp)
        return;
    std::memcpy(cp->Pw, P, sizeof(double) * (size_t)dim);
    if (!cpl->cp1)
        cpl->cp1 = cp;
    cpl->cpn = cp;
    ++cpl->n;
}

int nk_cpl_rem_dup(NK_CP_LIST* cpl)
{
    if (!cpl || cpl->n < 2 || !cpl->cp1)
        return 0;
    int removed = 0;
    NK_CPOINT* keep = cpl->cp1;
    while (keep && keep->next && keep != cpl->cpn) {
        NK_CPOINT* p = keep->next;
        if (nk_v_dist_sq(keep->Pw, p->Pw, cpl->dim) <= 1e-12) {
            if (p == cpl->cpn)
                cpl->cpn = keep;
            nk_free_cpt(&p, cpl->dim);
            ++removed;
            --cpl->n;
        } else {
            keep = p;
        }
    }
    return removed;
}

int nk_cpl_widest_pair(NK_CP_LIST* cpl, double** P, double** Q, double d2)
{
    if (!cpl || cpl->n < 2 || cpl->n % 2 != 0 || !P || !Q)
        return 0;
    double best = 0;
    NK_CPOINT* a = cpl->cp1;
    for (int i = 0; i + 1 < cpl->n && a && a->next; i += 2, a = a->next->next) {
        const double d = nk_v_dist_sq(a->Pw, a->next->Pw, cpl->dim);
        if (d > best) {
            best = d;
            *P = a->Pw;
            *Q = a->next->Pw;
        }
    }
    return best >= d2 ? 1 : 0;
}
