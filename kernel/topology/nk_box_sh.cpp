// nk_box_sh: boxes of the topology records: a face's from its surface, a
// loop's from its pedges, a shell's from its faces' boxes
// as they stand, an assembly's from the first shell of each part.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"

void nk_set_sh_box(NK_SHELL* sh)
{
    if (!sh || !sh->face0)
        return;
    if (!sh->box && !(sh->box = nk_bld_mmbox(3)))
        return;
    bool any = false;
    for (NK_FACE* f = sh->face0; f;) {
        if (f->box && f->box->min && f->box->max) {
            nk_box_union(any ? sh->box : nullptr, f->box, sh->box, 3);
            any = true;
        }
        f = f->next;
        if (f == sh->face0)
            break;
    }
}

void nk_set_asm_box(NK_ASSEMBLY* assy)
{
    if (!assy || !assy->part0)
        return;
    if (!assy->box && !(assy->box = nk_bld_mmbox(3)))
        return;
    bool any = false;
    for (NK_PART* p = assy->part0; p;) {
        const NK_MMBOX* b = p->oshell ? nk_ob_box(p->oshell) : nullptr;
        if (b) {
            nk_box_union(any ? assy->box : nullptr, b, assy->box, 3);
            any = true;
        }
        p = p->next;
        if (p == assy->part0)
            break;
    }
}

void nk_set_face_box(NK_FACE* face)
{
    if (!face || !face->srf || !face->srf->box)
        return;
    const int dim = face->srf->dim;
    // The face's box is made with three coordinates.
    if (dim < 1 || dim > 3 || (!face->box && !(face->box = nk_bld_mmbox(3))))
        return;
    nk_box_copy(face->srf->box, face->box, dim);
}

void nk_set_bnd_box(NK_BOUNDARY* bnd)
{
    if (!bnd)
        return;
    if (!bnd->box && !(bnd->box = nk_bld_mmbox(2)))
        return;
    bool any = false;
    for (NK_TEDGE* te = bnd->te0; te;) {
        te->owner = bnd;
        const NK_MMBOX* b = te->pedge ? te->pedge->box : nullptr;
        if (b && b->min && b->max) {
            nk_box_union(any ? bnd->box : nullptr, b, bnd->box, 2);
            any = true;
        }
        te = te->next;
        if (te == bnd->te0)
            break;
    }
}
