// nk_ffx_pairs: the face-pair list of a boolean, a ring of entries in the
// order the pairs were first met, one entry per pair, each holding the ring
// of segment ends known for that pair. The pairs are met walking the
// shells' rings, so the order, and with it the order in which the pairs are
// intersected, is the same on every run (an order by address was not: it
// changed with what the process had allocated before).
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/topology/nk_sh_isect.h"

NK_FFSEG_ENTRY* nk_ffx_pair_find(NK_FACE* A, NK_FACE* B, NK_FFSEGL* list)
{
    if (!list)
        return nullptr;
    NK_FFSEG_ENTRY* head = list->first;
    if (!head) {
        list->first = nk_bld_ffseg_entry(nullptr, A, B, nullptr);
        return list->first;
    }
    NK_FFSEG_ENTRY* e = head;
    do {
        if (e->fA == A && e->fB == B)
            return e;
        e = e->next;
    } while (e && e != head);
    // A new pair goes at the end, which is before the head in the ring.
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
