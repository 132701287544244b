// nk_sub_str: the keyed lists of data attached to splines and surfaces
// (length caches, procedural records, analytic descriptions, plain data).
// New elements go to the head, so a search finds a key's newest data first;
// each key's data is freed the way its owner made it.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/faceface/nk_ff_math.h"

void* nk_sub_find(NK_SUB_STR** list, int key)
{
    for (NK_SUB_STR* e = *list; e; e = e->next)
        if (e->key == key)
            return e->data;
    return nullptr;
}

void* nk_sub_remove(NK_SUB_STR** list, int key)
{
    for (NK_SUB_STR** link = list; *link; link = &(*link)->next) {
        NK_SUB_STR* e = *link;
        if (e->key != key)
            continue;
        void* data = e->data;
        *link = e->next;
        nk_mem_free((void**)&e, sizeof(NK_SUB_STR));
        return data;
    }
    return nullptr;
}

int nk_sub_add(NK_SUB_STR** list, void* data, int key, int size, int mode)
{
    if (mode <= 2) {
        for (NK_SUB_STR* e = *list; e; e = e->next) {
            if (e->key != key)
                continue;
            if (mode == 1)
                return 0;
            // The old element stays with its data gone.
            nk_sub_free_data(&e->data, e->key, e->size);
            break;
        }
    }
    NK_SUB_STR* e = (NK_SUB_STR*)nk_mem_alloc(sizeof(NK_SUB_STR));
    if (!e)
        return 0;
    e->next = *list;
    e->key = key;
    e->size = size;
    e->data = data;
    *list = e;
    return 1;
}

void nk_sub_free_data(void** data, int key, int size)
{
    if (!data || !*data)
        return;
    switch (key) {
    case 21:
        nk_len_cache_free((NK_LEN_CACHE**)data);
        break;
    case 23:
        nk_free_prc_bs((NK_PRC**)data);
        break;
    case 38:
        nk_free_prc_srf((NK_PRC**)data);
        break;
    case 37:
        nk_srf_ana_rev_free((NK_SRF_ANA*)*data);
        nk_mem_free(data, (size_t)size);
        break;
    default:
        nk_mem_free(data, (size_t)size);
        break;
    }
    *data = nullptr;
}

void nk_sub_free_all(NK_SUB_STR** list)
{
    if (!list)
        return;
    NK_SUB_STR* e = *list;
    while (e) {
        NK_SUB_STR* next = e->next;
        nk_sub_free_data(&e->data, e->key, e->size);
        nk_mem_free((void**)&e, sizeof(NK_SUB_STR));
        e = next;
    }
    *list = nullptr;
}
