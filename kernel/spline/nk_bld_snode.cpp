// nk_bld_snode: nodes of a surface's control grid: the builder that links a
// new node to up to four neighbours, the freer of one node with its cells,
// and the freer of a whole column or row that leaves the cells alone (they
// are shared along the line and belong to the caller).
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_grid_link.h"
#include "kernel/spline/nk_spline_core.h"

NK_SNODE* nk_bld_snode(NK_SNODE* unext, NK_SNODE* uprev, NK_SNODE* vnext, NK_SNODE* vprev,
                       double* Pw, NK_KNOT* u, NK_KNOT* v)
{
    NK_SNODE* nd = (NK_SNODE*)nk_mem_alloc(sizeof(NK_SNODE));
    if (!nd)
        return nullptr;
    nd->unext = unext;
    nd->uprev = uprev;
    nd->vnext = vnext;
    nd->vprev = vprev;
    nd->Pw = Pw;
    nd->u = u;
    nd->v = v;
    nk_grid_link_in(nd);
    return nd;
}

void nk_free_snode(NK_SNODE** nd, int len)
{
    if (!nd || !*nd)
        return;
    NK_SNODE* s = *nd;
    nk_grid_link_out(s, true);
    nk_mem_free((void**)&s->Pw, (size_t)len * sizeof(double));
    nk_mem_free((void**)&s->u, sizeof(NK_KNOT));
    nk_mem_free((void**)&s->v, sizeof(NK_KNOT));
    nk_mem_free((void**)nd, sizeof(NK_SNODE));
}

// Frees one node of a line, first joining its neighbours across the line
// (those of a column along u, of a row along v) so none keeps a link to it.
static void free_plain(NK_SNODE* s, int along_u, int len)
{
    if (along_u) {
        if (s->vprev)
            s->vprev->vnext = s->vnext;
        if (s->vnext)
            s->vnext->vprev = s->vprev;
    } else {
        if (s->uprev)
            s->uprev->unext = s->unext;
        if (s->unext)
            s->unext->uprev = s->uprev;
    }
    nk_mem_free((void**)&s->Pw, (size_t)len * sizeof(double));
    nk_mem_free((void**)&s, sizeof(NK_SNODE));
}

void nk_free_snode_line(NK_SNODE* nd, int along_u, int len)
{
    if (!nd)
        return;
    NK_SNODE* p = along_u ? nd->unext : nd->vnext;
    while (p) {
        NK_SNODE* next = along_u ? p->unext : p->vnext;
        free_plain(p, along_u, len);
        p = next;
    }
    p = along_u ? nd->uprev : nd->vprev;
    while (p) {
        NK_SNODE* prev = along_u ? p->uprev : p->vprev;
        free_plain(p, along_u, len);
        p = prev;
    }
    free_plain(nd, along_u, len);
}
