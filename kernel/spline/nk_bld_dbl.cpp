// nk_bld_dbl: the generic builder of ring records, records of any size
// whose first two fields are the ring links next and prev (intersection
// records and work lists are made this way).
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cstring>

namespace {
struct Ring {
    Ring* next;
    Ring* prev;
};
}  // namespace

void* nk_bld_dbl(void* next, void* prev, size_t size)
{
    if (size < sizeof(Ring))
        return nullptr;
    Ring* r = (Ring*)nk_mem_alloc(size);
    if (!r)
        return nullptr;
    std::memset(r, 0, size);
    Ring* n = (Ring*)next;
    Ring* p = (Ring*)prev;
    if (n && !p)
        p = n->prev;
    else if (p && !n)
        n = p->next;
    if (!n || !p) {
        r->next = r->prev = r;
        return r;
    }
    r->next = n;
    r->prev = p;
    p->next = r;
    n->prev = r;
    return r;
}
