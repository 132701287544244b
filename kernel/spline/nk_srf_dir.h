// nk_srf_dir.h: one parameter direction of a surface's control grid, so
// that the knot routines are written once for u and v (private to kernel/).
// Along u the walk follows unext/uprev and reads the u cells; "across"
// walks the other way (along a column for u).
#pragma once
#include "kernel/spline/nk_spline_core.h"

struct NkSrfDir {
    bool u;
    NK_SNODE* next(NK_SNODE* p) const { return u ? p->unext : p->vnext; }
    NK_SNODE* prev(NK_SNODE* p) const { return u ? p->uprev : p->vprev; }
    NK_SNODE* across(NK_SNODE* p) const { return u ? p->vnext : p->unext; }
    NK_SNODE* back(NK_SNODE* p) const { return u ? p->vprev : p->uprev; }
    NK_KNOT*& cell(NK_SNODE* p) const { return u ? p->u : p->v; }
    // k steps along the direction (back for k < 0); null past the grid.
    NK_SNODE* walk(NK_SNODE* p, int k) const
    {
        for (; p && k > 0; --k)
            p = next(p);
        for (; p && k < 0; ++k)
            p = prev(p);
        return p;
    }
    // The first node of the line across the direction through p.
    NK_SNODE* base(NK_SNODE* p) const
    {
        while (p && back(p))
            p = back(p);
        return p;
    }
};

// Calls f on every node of the line across d through p (a column for u).
template <class F>
inline void nk_srf_each_across(const NkSrfDir& d, NK_SNODE* p, F f)
{
    for (NK_SNODE* q = d.base(p); q; q = d.across(q))
        f(q);
}
