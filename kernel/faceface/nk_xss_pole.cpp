// nk_xss_pole: the branch records of intersection curves that leave a
// surface pole, kept in a chain that is NULL-ended both ways.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"

NK_XSS_SEG* nk_xss_seg_new(NK_XSS_SEG* prev, NK_XSS_SEG* next)
{
    if ((prev && prev->next != next) || (next && next->prev != prev))
        return nullptr;
    NK_XSS_SEG* seg = (NK_XSS_SEG*)nk_mem_alloc(sizeof(NK_XSS_SEG));
    if (!seg)
        return nullptr;
    *seg = NK_XSS_SEG{};
    seg->prev = prev;
    seg->next = next;
    if (prev)
        prev->next = seg;
    if (next)
        next->prev = seg;
    return seg;
}

int nk_xss_seg_free(NK_XSS_SEG** seg)
{
    if (!seg || !*seg)
        return 1;
    NK_XSS_SEG* s = *seg;
    if (s->prev)
        s->prev->next = s->next;
    if (s->next)
        s->next->prev = s->prev;
    nk_mem_free((void**)seg, sizeof(NK_XSS_SEG));
    return 0;
}
