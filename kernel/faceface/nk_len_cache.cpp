// nk_len_cache: the records behind a spline's cached length (sub-structure
// key 21): the cache record and its ring of per-span records.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/faceface/nk_ff_math.h"

// Makes and frees the record of a measured length and its ring of span records; nk_len_span_new
// only links spans to each other, so the caller hangs the first on the cache.
NK_LEN_CACHE* nk_len_cache_new(double tol)
{
    NK_LEN_CACHE* rec = (NK_LEN_CACHE*)nk_mem_alloc(sizeof(NK_LEN_CACHE));
    if (!rec)
        return nullptr;
    rec->tol = tol;
    rec->length = 0.0;
    rec->spans = nullptr;
    return rec;
}

void nk_len_cache_free(NK_LEN_CACHE** rec)
{
    if (!rec || !*rec)
        return;
    NK_LEN_SPAN* first = (*rec)->spans;
    NK_LEN_SPAN* s = first;
    while (s) {
        NK_LEN_SPAN* next = s->next;
        nk_mem_free((void**)&s, sizeof(NK_LEN_SPAN));
        // The ring closes on first, already freed by then, so its address is only compared.
        s = next != first ? next : nullptr;
    }
    nk_mem_free((void**)rec, sizeof(NK_LEN_CACHE));
}

NK_LEN_SPAN* nk_len_span_new(NK_LEN_SPAN* at, NK_NODE* node)
{
    NK_LEN_SPAN* s = (NK_LEN_SPAN*)nk_mem_alloc(sizeof(NK_LEN_SPAN));
    if (!s)
        return nullptr;
    s->node = node;
    s->word = 0;
    s->length = 0.0;
    if (!at) {
        s->next = s->prev = s;
        return s;
    }
    s->prev = at;
    s->next = at->next;
    // Must precede the change of at->next, which still names the old successor; after the last
    // span, s becomes the tail.
    at->next->prev = s;
    at->next = s;
    return s;
}
