// nk_bld_solid: builders of the topology records. Each makes its record
// through the class's new operation, links it into a ring between its
// neighbours and makes it the owner of the ring of children it is given.
// Also the default outer loop of a whole surface and the frees of single
// records and whole rings.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/topology/nk_topo_rec.h"

#include <vector>

// Ring insertion: a ring of one without neighbours; after prev, before next,
// or between the two given.
static void insert(NK_RING_OB* r, NK_RING_OB* next, NK_RING_OB* prev)
{
    if (!next && !prev) {
        r->next = r->prev = r;
        return;
    }
    if (!next)
        next = prev->next;
    if (!prev)
        prev = next->prev;
    r->next = next;
    r->prev = prev;
    prev->next = r;
    next->prev = r;
}

// Sets the owner of every member of the ring from first; stops at a NULL
// next too, and where the links run into a ring not through first (a
// second walker, twice as fast, meets the first there): the walk ends on
// broken links, which the caller's checks report.
static void own(void* first, void* owner)
{
    NK_RING_OB* f = (NK_RING_OB*)first;
    NK_RING_OB* fast = f;
    for (NK_RING_OB* p = f; p;) {
        p->owner = owner;
        p = p->next;
        if (p == f)
            break;
        for (int k = 0; k < 2 && fast; ++k)
            fast = fast->next != f ? fast->next : nullptr;
        if (fast && fast == p)
            break;
    }
}

NK_PART* nk_bld_part(NK_PART* next, NK_PART* prev, NK_ASSEMBLY* owner, NK_SHELL* oshell)
{
    NK_PART* part = (NK_PART*)nk_new(NK_PART_ID);
    if (!part)
        return nullptr;
    insert((NK_RING_OB*)part, (NK_RING_OB*)next, (NK_RING_OB*)prev);
    part->owner = owner;
    part->oshell = oshell;
    own(oshell, part);
    return part;
}

NK_SHELL* nk_bld_sh(NK_SHELL* next, NK_SHELL* prev, NK_PART* owner, int outer, NK_FACE* face0)
{
    NK_SHELL* sh = (NK_SHELL*)nk_new(NK_SHELL_ID);
    if (!sh)
        return nullptr;
    insert((NK_RING_OB*)sh, (NK_RING_OB*)next, (NK_RING_OB*)prev);
    sh->owner = owner;
    sh->outer = outer;
    sh->face0 = face0;
    sh->box = nk_bld_mmbox(3);
    own(face0, sh);
    return sh;
}

NK_FACE* nk_bld_face(NK_FACE* next, NK_FACE* prev, NK_SHELL* owner, NK_SURFACE* srf,
                     int flipnorm, int ftype, NK_BOUNDARY* bnd0)
{
    NK_FACE* face = (NK_FACE*)nk_new(NK_FACE_ID);
    if (!face)
        return nullptr;
    insert((NK_RING_OB*)face, (NK_RING_OB*)next, (NK_RING_OB*)prev);
    face->owner = owner;
    face->srf = srf;
    face->flipnorm = flipnorm;
    face->ftype = ftype;
    face->bnd0 = bnd0;
    face->box = nk_bld_mmbox(3);
    if (srf && face->box && srf->box && srf->dim == 3)
        nk_box_copy(srf->box, face->box, 3);
    own(bnd0, face);
    return face;
}

NK_BOUNDARY* nk_bld_bnd(NK_BOUNDARY* next, NK_BOUNDARY* prev, NK_FACE* owner, int btype,
                        NK_TEDGE* te0)
{
    NK_BOUNDARY* b = (NK_BOUNDARY*)nk_new(NK_BOUNDARY_ID);
    if (!b)
        return nullptr;
    insert((NK_RING_OB*)b, (NK_RING_OB*)next, (NK_RING_OB*)prev);
    b->owner = owner;
    b->btype = btype;
    b->te0 = te0;
    b->box = nk_bld_mmbox(2);
    own(te0, b);
    return b;
}

NK_TEDGE* nk_bld_te(NK_TEDGE* next, NK_TEDGE* prev, NK_BOUNDARY* owner, NK_CURVE* edge,
                    double e_tol, int revedge, int gcon, int mono, NK_CURVE* pedge,
                    double pe_tol, NK_TEDGE* twin)
{
    NK_TEDGE* te = (NK_TEDGE*)nk_new(NK_TEDGE_ID);
    if (!te)
        return nullptr;
    insert((NK_RING_OB*)te, (NK_RING_OB*)next, (NK_RING_OB*)prev);
    te->owner = owner;
    te->edge = edge;
    te->e_tol = e_tol;
    te->revedge = revedge;
    te->gcon = gcon;
    te->mono = mono;
    te->pedge = pedge;
    te->pe_tol = pe_tol;
    te->twin = twin;
    if (twin)
        twin->twin = te;
    return te;
}

NK_BOUNDARY* nk_bld_bnd_srf(NK_SURFACE* srf, int with_edges)
{
    if (!srf)
        return nullptr;
    NK_TEDGE* te[4] = {};
    bool ok = true;
    for (int s = 0; s < 4 && ok; ++s) {
        // Across a closed seam the second side is the first one's curve.
        NK_TEDGE* twin = s == 2 && srf->formv > 0 ? te[0] : s == 3 && srf->formu > 0 ? te[1]
                                                                                      : nullptr;
        NK_CURVE* pedge = nk_srf_side_pcrv(srf, s);
        NK_CURVE* edge = with_edges && !twin ? nk_srf_side_crv(srf, s) : nullptr;
        int revedge = with_edges ? 0 : -1;
        if (twin && with_edges && pedge) {
            nk_crv_flip_domain(pedge);
            revedge = 1;
        }
        te[s] = pedge ? nk_bld_te(s >= 2 ? te[0] : nullptr, s == 1 ? te[0] : nullptr, nullptr,
                                  edge, 0.0, revedge, -1, 1, pedge, 0.0, twin)
                      : nullptr;
        if (!te[s]) {
            nk_free_crv(&pedge);
            nk_free_crv(&edge);
            ok = false;
        }
    }
    NK_BOUNDARY* bnd = ok ? nk_bld_bnd(nullptr, nullptr, nullptr, 0, te[0]) : nullptr;
    if (!bnd) {
        nk_free_te_ring(&te[0]);
        return nullptr;
    }
    nk_set_bnd_box(bnd);
    return bnd;
}

// ---- frees -----------------------------------------------------------------

int nk_free_face(NK_FACE** face)
{
    return face ? nk_free((void**)face) : 0;
}

int nk_free_bnd(NK_BOUNDARY** bnd)
{
    return bnd ? nk_free((void**)bnd) : 0;
}

int nk_free_te(NK_TEDGE** te)
{
    return te ? nk_free((void**)te) : 0;
}

// Frees the members of the ring (or open chain) holding *p, walking
// backwards from it; each is detached before its free, so the class free
// touches no neighbour. The owner's first-member pointer is cleared by the
// class free of the member it names; the caller's pointer is cleared here.
static void free_ring(void** p)
{
    if (!p || !*p)
        return;
    NK_RING_OB* start = (NK_RING_OB*)*p;
    std::vector<NK_RING_OB*> members;
    for (NK_RING_OB* m = start; m; m = m->prev) {
        members.push_back(m);
        if (m->prev == start)
            break;
    }
    if (!start->prev)  // an open chain: the members after start too
        for (NK_RING_OB* m = start->next; m && m != start; m = m->next)
            members.push_back(m);
    *p = nullptr;
    for (NK_RING_OB* m : members) {
        m->next = m->prev = nullptr;
        nk_free((void**)&m);
    }
}

void nk_free_face_ring(NK_FACE** face)
{
    free_ring((void**)face);
}

void nk_free_te_ring(NK_TEDGE** te)
{
    free_ring((void**)te);
}
