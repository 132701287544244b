// nk_ffx_pairs: the face-pair list of a boolean, a ring of entries sorted by
// the addresses of their two faces, one entry per pair, each holding the
// ring of segment ends known for that pair.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cstdint>

namespace {

// -1, 0, 1 as (a0, a1) sorts before, equal to or after (b0, b1).
int key_cmp(const void* a0, const void* a1, const void* b0, const void* b1)
{
    const uintptr_t x0 = (uintptr_t)a0, y0 = (uintptr_t)b0;
    if (x0 != y0)
        return x0 < y0 ? -1 : 1;
    const uintptr_t x1 = (uintptr_t)a1, y1 = (uintptr_t)b1;
    return x1 < y1 ? -1 : x1 > y1 ? 1 : 0;
}

}  // namespace

NK_FFSEG_ENTRY* nk_ffx_pair_find(NK_FACE* A, NK_FACE* B, NK_FFSEGL* list)
{
    if (!list)
        return nullptr;
    NK_FFSEG_ENTRY* head = list->first;
    if (!head) {
        list->first = nk_bld_ffseg_entry(nullptr, A, B, nullptr);
        return list->first;
    }
    // The entries after the last one sort below the head: a key above the
    // last goes in at the end, which is before the head in the ring.
    if (key_cmp(A, B, head->prev->fA, head->prev->fB) > 0)
        return nk_bld_ffseg_entry(head, A, B, nullptr);
    NK_FFSEG_ENTRY* e = head;
    do {
        const int c = key_cmp(A, B, e->fA, e->fB);
        if (c == 0)
            return e;
        if (c < 0) {
            NK_FFSEG_ENTRY* n = nk_bld_ffseg_entry(e, A, B, nullptr);
            if (n && e == head)
                list->first = n;
            return n;
        }
        e = e->next;
    } while (e && e != head);
    return nk_bld_ffseg_entry(head, A, B, nullptr);
}

NK_FFSEG_ENTRY* nk_ffx_pair_add(NK_FACE* A, NK_FACE* B, NK_FFSEGD* rec, NK_FFSEGL* list)
{
    if (!rec || !list)
        return nullptr;
    NK_FFSEG_ENTRY* e = nk_ffx_pair_find(A, B, list);
    if (!e)
        return nullptr;
    if (!e->segs)
        e->segs = rec;
    else
        nk_ffx_rec_link(rec, e->segs);
    return e;
}

NK_FFSEGD* nk_ffx_rec_link(NK_FFSEGD* rec, NK_FFSEGD* head)
{
    if (!head || !rec)
        return head;
    NK_FFSEGD* last = head->prev ? head->prev : head;
    rec->next = head;
    rec->prev = last;
    last->next = rec;
    head->prev = rec;
    return head;
}
