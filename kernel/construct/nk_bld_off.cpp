// nk_bld_off: the records of a planar curve offset: its parameters and the
// ring of stretches that tells where each offset piece comes from.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"

#include <new>

// The record takes over the seg ring, which nk_free_off frees with it. On a null return the ring
// is still the caller's. A null normal is stored as the zero vector.
NK_OFF_PAR* nk_bld_off(const double* normal, int side, double distance, double tol,
                       NK_OFF_SEG* seg)
{
    NK_OFF_PAR* par = new (std::nothrow) NK_OFF_PAR{};
    if (!par)
        return nullptr;
    for (int i = 0; i < 3; ++i)
        par->normal[i] = normal ? normal[i] : 0.0;
    par->side = side;
    par->distance = distance;
    par->tol = tol;
    par->seg = seg;
    return par;
}

int nk_free_off(NK_OFF_PAR** par)
{
    if (!par || !*par)
        return 0;
    nk_free_offsegs(&(*par)->seg);
    delete *par;
    *par = nullptr;
    return 0;
}

// Adds the stretch at the end, just before ring: adding C to A, B gives A, B, C with A still the
// head. A null ring starts a new one, whose head is the returned record.
NK_OFF_SEG* nk_bld_offseg(NK_OFF_SEG* ring, int kind, NK_SPLINE* src0, NK_SPLINE* off0,
                          double t_src0, double t_off0, NK_SPLINE* src1, NK_SPLINE* off1,
                          double t_src1, double t_off1)
{
    NK_OFF_SEG* s = new (std::nothrow)
        NK_OFF_SEG{nullptr, nullptr, kind, src0, off0, t_src0, t_off0, src1, off1, t_src1, t_off1};
    if (!s)
        return nullptr;
    if (!ring) {
        s->next = s->prev = s;
    } else {
        s->next = ring;
        s->prev = ring->prev;
        ring->prev->next = s;
        ring->prev = s;
    }
    return s;
}

int nk_free_offsegs(NK_OFF_SEG** ring)
{
    if (!ring || !*ring)
        return 0;
    NK_OFF_SEG* s = *ring;
    s->prev->next = nullptr;  // open the ring
    // With the ring still closed, this walk would come round to deleted records. A single record
    // is its own neighbour and ends the same way.
    while (s) {
        NK_OFF_SEG* next = s->next;
        delete s;
        s = next;
    }
    *ring = nullptr;
    return 0;
}
