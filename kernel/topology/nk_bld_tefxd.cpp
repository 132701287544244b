// nk_bld_tefxd: the records of tedge-face intersections: the list head, one
// entry per tedge, one record per intersection point and one per face met
// there. Rings are circular; frees accept NULL at every level.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/faceface/nk_ff_isect.h"

namespace {
// A zeroed record of a ring in front of next (a ring of one without).
template <class T>
T* ring_new(T* next)
{
    return (T*)nk_bld_dbl(next, nullptr, sizeof(T));
}

// Takes a record out of its ring, joining its neighbours.
template <class T>
void ring_unlink(T* r)
{
    if (r->next && r->next != r) {
        r->next->prev = r->prev;
        r->prev->next = r->next;
    }
    r->next = r->prev = r;
}

// Frees a whole ring with free_one, which clears its argument; the ring is
// walked from *first until it is empty.
template <class T, class Fn>
int ring_free(T** first, Fn free_one)
{
    if (!first)
        return 0;
    while (*first) {
        T* r = *first;
        T* next = r->next != r ? r->next : nullptr;
        if (free_one(&r) != 0)
            return 1;
        *first = next;
    }
    return 0;
}
}  // namespace

NK_TEFXL* nk_bld_tefxl(NK_TEFX* first)
{
    NK_TEFXL* l = (NK_TEFXL*)nk_mem_alloc(sizeof(NK_TEFXL));
    if (l)
        l->first = first;
    return l;
}

int nk_free_tefxl(NK_TEFXL** list)
{
    if (!list || !*list)
        return 0;
    ring_free(&(*list)->first, nk_free_tefx);
    nk_mem_free((void**)list, sizeof(NK_TEFXL));
    return 0;
}

NK_TEFX* nk_bld_tefx(NK_TEFX* next, NK_TEDGE* te, NK_TEFXD* pts)
{
    NK_TEFX* x = ring_new(next);
    if (x) {
        x->te = te;
        x->pts = pts;
    }
    return x;
}

int nk_free_tefx(NK_TEFX** tefx)
{
    if (!tefx || !*tefx)
        return 0;
    NK_TEFX* x = *tefx;
    ring_free(&x->pts, nk_free_tefxd1);
    ring_unlink(x);
    nk_mem_free((void**)tefx, sizeof(NK_TEFX));
    return 0;
}

NK_TEFXD* nk_bld_tefxd(NK_TEFXD* next, int kind, const double* P, const double* uv4, double t,
                       double tp, double tptw, void* mark, NK_TEFXV* hits)
{
    NK_TEFXD* x = ring_new(next);
    if (!x)
        return nullptr;
    x->kind = kind;
    for (int k = 0; k < 3; ++k)
        x->P[k] = P ? P[k] : 1e20;
    for (int k = 0; k < 2; ++k) {
        x->uv[k] = uv4 ? uv4[k] : 1e20;
        x->uvtw[k] = uv4 ? uv4[2 + k] : 1e20;
    }
    x->t = t;
    x->tp = tp;
    x->tptw = tptw;
    x->mark = mark;
    x->hits = hits;
    return x;
}

int nk_free_tefxd1(NK_TEFXD** x)
{
    if (!x || !*x)
        return 0;
    NK_TEFXD* d = *x;
    if (d->xseg)
        nk_xss_seg_free(&d->xseg);
    ring_free(&d->hits, nk_free_tefxv);
    ring_unlink(d);
    nk_mem_free((void**)x, sizeof(NK_TEFXD));
    return 0;
}

int nk_free_tefxd(NK_TEFXD** first)
{
    return ring_free(first, nk_free_tefxd1);
}

NK_TEFXV* nk_bld_tefxv(NK_TEFXV* next, NK_FACE* face, const double* uv, const int* on,
                       const int* side, NK_TEDGE* bte, double bt)
{
    NK_TEFXV* v = ring_new(next);
    if (!v)
        return nullptr;
    v->face = face;
    if (uv) {
        v->uv[0] = uv[0];
        v->uv[1] = uv[1];
    }
    v->on_own = on ? on[0] : 11111;
    v->on_twin = on ? on[1] : 11111;
    v->from = side ? side[0] : 0;
    v->to = side ? side[1] : 0;
    v->bte = bte;
    v->bt = bt;
    return v;
}

int nk_free_tefxv(NK_TEFXV** v)
{
    if (!v || !*v)
        return 0;
    ring_unlink(*v);
    nk_mem_free((void**)v, sizeof(NK_TEFXV));
    return 0;
}
