// nk_box_sh: boxes of the topology records: a shell's from its faces' boxes
// as they stand, an assembly's from the first shell of each part.
#include "kernel/nk.h"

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
