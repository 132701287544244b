// nk_bld_solid: builders of the topology records. Each makes its record
// through the class's new operation, links it into a ring between its
// neighbours and makes it the owner of the ring of children it is given.
#include "kernel/nk_o_int.h"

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
// next too.
static void own(void* first, void* owner)
{
    NK_RING_OB* f = (NK_RING_OB*)first;
    for (NK_RING_OB* p = f; p;) {
        p->owner = owner;
        p = p->next;
        if (p == f)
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
