// nk_o_recring.h: walking, copying and freeing the circular rings of plain
// records (first fields next and prev) that the intersection results own
// (private to kernel/).
#pragma once
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <vector>

// Records from first along next, until back at first or at NULL.
template <class R>
int nk_rec_ring_count(const R* first)
{
    int n = 0;
    for (const R* r = first; r; r = r->next) {
        ++n;
        if (r->next == first)
            break;
    }
    return n;
}

// The records of the ring in order, at most limit of them (a ring whose
// links never come back to first stops there).
template <class R>
std::vector<R*> nk_rec_ring_vec(R* first, long limit)
{
    std::vector<R*> out;
    for (R* r = first; r && (long)out.size() < limit;) {
        out.push_back(r);
        r = r->next;
        if (r == first)
            break;
    }
    return out;
}

// Calls fn on each record of the ring in order.
template <class R, class F>
void nk_rec_ring_each(R* first, F fn)
{
    R* r = first;
    for (int i = nk_rec_ring_count(first); i > 0; --i, r = r->next)
        fn(r);
}

// Opens the ring before its first record, frees every record after
// owned(record) has freed what it owns, and clears the pointer.
template <class R, class F>
void nk_rec_ring_free(R** first, F owned)
{
    if (!first || !*first)
        return;
    if ((*first)->prev)
        (*first)->prev->next = nullptr;
    for (R* r = *first; r;) {
        R* nx = r->next;
        owned(r);
        nk_mem_free((void**)&r, sizeof(R));
        r = nx;
    }
    *first = nullptr;
}

template <class R>
void nk_rec_ring_free(R** first)
{
    nk_rec_ring_free(first, [](R*) {});
}

// A new record at the end of *ring (before its first), all fields zero.
template <class R>
R* nk_rec_ring_append(R** ring)
{
    R* r = (R*)nk_bld_dbl(*ring, *ring ? (*ring)->prev : nullptr, sizeof(R));
    if (r && !*ring)
        *ring = r;
    return r;
}

// Copies every record of the ring, fields but the links, into a new ring
// at *out (which must be empty); false when memory ran out (what was
// copied stays in *out).
template <class R>
bool nk_rec_ring_copy(const R* first, R** out)
{
    const R* r = first;
    for (int i = nk_rec_ring_count(first); i > 0; --i, r = r->next) {
        R* c = nk_rec_ring_append(out);
        if (!c)
            return false;
        R* links[2] = {c->next, c->prev};
        *c = *r;
        c->next = links[0];
        c->prev = links[1];
    }
    return true;
}

// Unlinks r from its ring (its neighbours are joined; either may be
// missing); r becomes a ring of one.
template <class R>
void nk_rec_ring_unlink(R* r)
{
    if (r->prev && r->prev != r)
        r->prev->next = r->next;
    if (r->next && r->next != r)
        r->next->prev = r->prev;
    r->next = r->prev = r;
}

// Unlinks *r, frees it and clears the pointer; nothing for NULL.
template <class R>
void nk_rec_ring_del(R** r)
{
    if (!r || !*r)
        return;
    R* p = *r;
    nk_rec_ring_unlink(p);
    nk_mem_free((void**)&p, sizeof(R));
    *r = nullptr;
}
