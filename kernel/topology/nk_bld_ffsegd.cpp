// nk_bld_ffsegd: the segment-end records of face-face intersection: one end
// of a piece of intersection curve between two faces, kept in a ring on the
// face pair's entry.
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/topology/nk_sh_isect.h"

namespace {
// Records of face-face intersection are built and freed here in three levels: a list head names a
// ring of entries, one to a face pair, and an entry names its ring of segment ends. Builders store
// the pointers they are given, so freeing a list also frees its entries and their segment ends,
// while the faces and tedges these name are left alone. A builder returns null when its record
// cannot be made, and what was passed in then stays with the caller.
void copy_or_zero(const double* src, double* dst, int n)
{
    for (int k = 0; k < n; ++k)
        dst[k] = src ? src[k] : 0.0;
}
}  // namespace

NK_FFSEGD* nk_bld_ffsegd(NK_FFSEGD* next, int V_id0, int V_id1, const double* P, const double* T,
                         int dir, int tcode, const double* uvA, const double* uvB,
                         const double* duvA, const double* duvB, int sideA, int sideB,
                         NK_TEDGE* teA, NK_TEDGE* teB, double tA, double tB, int clsA, int clsB)
{
    // The new record goes between next and the ring's last member, next->prev; without next it has
    // no neighbours to join.
    NK_FFSEGD* d = (NK_FFSEGD*)nk_bld_dbl(next, next ? next->prev : nullptr, sizeof(NK_FFSEGD));
    if (!d)
        return nullptr;
    d->V_id0 = V_id0;
    d->V_id1 = V_id1;
    // A null vector is stored as zeros, so a reader of the record cannot tell it from a true zero
    // vector.
    copy_or_zero(P, d->P, 3);
    copy_or_zero(T, d->T, 3);
    d->dir = dir;
    d->tcode = tcode;
    copy_or_zero(uvA, d->uvA, 2);
    copy_or_zero(uvB, d->uvB, 2);
    copy_or_zero(duvA, d->duvA, 2);
    copy_or_zero(duvB, d->duvB, 2);
    d->sideA = sideA;
    d->sideB = sideB;
    d->teA = teA;
    d->teB = teB;
    d->tA = tA;
    d->tB = tB;
    d->clsA = clsA;
    d->clsB = clsB;
    return d;
}

void nk_free_ffsegds(NK_FFSEGD** ring)
{
    if (!ring || !*ring)
        return;
    NK_FFSEGD* r = *ring;
    // Cutting the link back to the first member lets the walk end at null. In a ring of one this
    // clears the record's own next, and the loop runs once.
    r->prev->next = nullptr;
    while (r) {
        NK_FFSEGD* n = r->next;
        nk_mem_free((void**)&r, sizeof(NK_FFSEGD));
        r = n;
    }
    *ring = nullptr;
}

NK_FFSEG_ENTRY* nk_bld_ffseg_entry(NK_FFSEG_ENTRY* next, NK_FACE* fA, NK_FACE* fB,
                                   NK_FFSEGD* segs)
{
    NK_FFSEG_ENTRY* e =
        (NK_FFSEG_ENTRY*)nk_bld_dbl(next, next ? next->prev : nullptr, sizeof(NK_FFSEG_ENTRY));
    if (!e)
        return nullptr;
    e->fA = fA;
    e->fB = fB;
    e->segs = segs;
    return e;
}

int nk_free_ffseg_entry(NK_FFSEG_ENTRY** entry)
{
    if (!entry || !*entry)
        return 1;
    NK_FFSEG_ENTRY* e = *entry;
    nk_free_ffsegds(&e->segs);
    // An entry that is alone, or whose links were cleared beforehand, has no neighbours to join.
    if (e->next && e->next != e) {
        e->next->prev = e->prev;
        e->prev->next = e->next;
    }
    nk_mem_free((void**)entry, sizeof(NK_FFSEG_ENTRY));
    return 0;
}

NK_FFSEGL* nk_bld_ffsegl(NK_FFSEG_ENTRY* first)
{
    NK_FFSEGL* l = (NK_FFSEGL*)nk_mem_alloc(sizeof(NK_FFSEGL));
    if (!l)
        return nullptr;
    l->first = first;
    l->nfail = 0;
    l->ncoinc = 0;
    l->ntouch = 0;
    l->nuncut = 0;
    return l;
}

int nk_free_ffseg_entries(NK_FFSEG_ENTRY* first)
{
    if (!first)
        return 1;
    // Open the ring, then free along the chain.
    if (first->prev)
        first->prev->next = nullptr;
    NK_FFSEG_ENTRY* e = first;
    while (e) {
        NK_FFSEG_ENTRY* n = e->next;
        // With its links cleared, the entry is freed without nk_free_ffseg_entry writing to a
        // neighbour that is already gone.
        e->next = e->prev = nullptr;
        nk_free_ffseg_entry(&e);
        e = n;
    }
    return 0;
}

int nk_free_ffsegl(NK_FFSEGL** list)
{
    if (!list || !*list)
        return 1;
    // An empty list returns 1 here, which is ignored: the head is freed all the same.
    nk_free_ffseg_entries((*list)->first);
    nk_mem_free((void**)list, sizeof(NK_FFSEGL));
    return 0;
}

NK_XFF_HEADER* nk_bld_xff_header(NK_FACE* fA, NK_FACE* fB, NK_TEDL* nteAdp, NK_TEDL* nteBdp,
                                 double ftol)
{
    NK_XFF_HEADER* h = (NK_XFF_HEADER*)nk_new(NK_XFF_HEADER_ID);
    if (!h)
        return nullptr;
    h->fA = fA;
    h->fB = fB;
    h->ftol = ftol;
    h->nteAdp = nteAdp;
    h->nteBdp = nteBdp;
    return h;
}

void nk_free_xff_header(NK_XFF_HEADER** xff)
{
    if (xff && *xff)
        nk_free((void**)xff);
}

NK_TEDL* nk_new_tedl()
{
    return nk_bld_tedl(nullptr, nullptr, 0, 0, nullptr, 0, 0, 0, 0);
}
