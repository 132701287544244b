// nk_srf_misc: whole-surface operations: the deep copy of a surface into a
// new one or into a surface of like structure, with its knot cells shared
// exactly where the source shares them, and the exchange of u and v.
#include "kernel/nk.h"

#include <cstring>
#include <utility>

// Lower left node of the grid: mu - 1 left of and mv - 1 below node0.
static NK_SNODE* corner_of(const NK_SURFACE* s)
{
    NK_SNODE* p = s->node0;
    for (int i = 0; p && i < s->mu - 1; ++i)
        p = p->uprev;
    for (int j = 0; p && j < s->mv - 1; ++j)
        p = p->vprev;
    return p;
}

// Walks src's bottom row (u) or left column (v) beside dst's: a new cell for
// every run of src, given to every node of dst's matching columns (rows).
static NK_KNOT* copy_kn(const NK_SURFACE* src, NK_SURFACE* dst, bool u)
{
    if (!src || !dst)
        return nullptr;
    NK_SNODE* s = corner_of(src);
    NK_SNODE* d = corner_of(dst);
    NK_KNOT* cell = nullptr;
    const NK_KNOT* from = nullptr;
    for (; s && d; s = u ? s->unext : s->vnext, d = u ? d->unext : d->vnext) {
        const NK_KNOT* sc = u ? s->u : s->v;
        if (!sc)
            return nullptr;
        if (!cell || sc != from) {
            if (!(cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT))))
                return nullptr;
            *cell = *sc;
            from = sc;
        }
        for (NK_SNODE* p = d; p; p = u ? p->vnext : p->unext)
            (u ? p->u : p->v) = cell;
    }
    return cell;
}

NK_KNOT* nk_srf_copy_kn_u(const NK_SURFACE* srf, NK_SURFACE* dst)
{
    return copy_kn(srf, dst, true);
}

NK_KNOT* nk_srf_copy_kn_v(const NK_SURFACE* srf, NK_SURFACE* dst)
{
    return copy_kn(srf, dst, false);
}

// Writes src's knot values into dst's existing cells, line by line.
static void write_kn(const NK_SURFACE* src, NK_SURFACE* dst, bool u)
{
    NK_SNODE* s = corner_of(src);
    NK_SNODE* d = corner_of(dst);
    for (; s && d; s = u ? s->unext : s->vnext, d = u ? d->unext : d->vnext) {
        const NK_KNOT* sc = u ? s->u : s->v;
        NK_KNOT* dc = u ? d->u : d->v;
        if (sc && dc)
            *dc = *sc;
    }
}

NK_SURFACE* nk_srf_copy(NK_SURFACE* srf, NK_SURFACE* dst)
{
    if (!srf || !srf->node0 || srf->dim < 1 || srf->mu < 1 || srf->mv < 1 || srf->nu < 1 ||
        srf->nv < 1)
        return nullptr;
    const int g = srf->dim + (srf->ratu || srf->ratv ? 1 : 0);
    NK_SURFACE* out = dst;
    if (out) {
        // Points of another length would not fit dst's arrays.
        if (out->dim + (out->ratu || out->ratv ? 1 : 0) != g || out->mu != srf->mu || out->mv != srf->mv || out->nu != srf->nu ||
            out->nv != srf->nv || !out->node0)
            return nullptr;
        out->ratu = srf->ratu;
        out->ratv = srf->ratv;
        out->formu = srf->formu;
        out->formv = srf->formv;
        out->stype = srf->stype;
        out->dim = srf->dim;
        write_kn(srf, out, true);
        write_kn(srf, out, false);
    } else {
        out = nk_bld_srf(srf->dim, srf->stype, srf->mu, srf->mv, srf->nu, srf->nv, srf->ratu,
                         srf->ratv, srf->formu, srf->formv);
        if (!out)
            return nullptr;
        if (!nk_srf_copy_kn_u(srf, out) || !nk_srf_copy_kn_v(srf, out)) {
            nk_free((void**)&out);
            return nullptr;
        }
    }
    out->poleu = srf->poleu;
    out->polev = srf->polev;
    NK_SNODE* rs = srf->node0;
    NK_SNODE* rd = out->node0;
    for (; rs && rd; rs = rs->vnext, rd = rd->vnext)
        for (NK_SNODE *s = rs, *d = rd; s && d; s = s->unext, d = d->unext) {
            if (!s->Pw || !d->Pw) {
                if (!dst)
                    nk_free((void**)&out);
                return nullptr;
            }
            std::memcpy(d->Pw, s->Pw, sizeof(double) * g);
        }
    if (srf->box && srf->box->min && srf->box->max) {
        if (!out->box)
            out->box = nk_bld_mmbox(out->dim);
        nk_box_copy(srf->box, out->box, out->dim);
    } else if (!dst) {
        nk_free_mmbox(&out->box, out->dim);
    }
    out->node = out->node0;
    return out;
}

void nk_srf_transpose(NK_SURFACE* srf)
{
    if (!srf || !srf->node0)
        return;
    nk_sub_free_all(&srf->sub);
    for (NK_SNODE* row = corner_of(srf); row;) {
        NK_SNODE* up = row->vnext;
        for (NK_SNODE* q = row; q;) {
            NK_SNODE* right = q->unext;
            std::swap(q->unext, q->vnext);
            std::swap(q->uprev, q->vprev);
            std::swap(q->u, q->v);
            q = right;
        }
        row = up;
    }
    std::swap(srf->mu, srf->mv);
    std::swap(srf->nu, srf->nv);
    std::swap(srf->ratu, srf->ratv);
    std::swap(srf->formu, srf->formv);
    std::swap(srf->poleu, srf->polev);
}
