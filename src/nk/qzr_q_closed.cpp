// qzr_q_closed: whether a face or a shell is closed in itself, asked when a
// new face enters the scene so that a closed one can be oriented.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkscene.h"

// Every trimmed edge is a seam of this face (its twin lies on the face) or
// a pole (no twin and no 3-D edge).
static int face_closed(NK_FACE* face)
{
    for (NK_TEDGE* te : FaceTedges(face)) {
        if (te->twin ? !te->twin->owner || te->twin->owner->owner != face : te->edge != nullptr)
            return 0;
    }
    return 1;
}

int qzr_q_closed(void* ob)
{
    switch (nk_ob_rec(ob)) {
    case NK_FACE_ID:
        return face_closed((NK_FACE*)ob);
    case NK_SHELL_ID: {
        NK_SHELL* sh = (NK_SHELL*)ob;
        sh->outer = 0;
        nk_set_sh_outer(sh);
        return sh->outer != 0 ? 1 : 0;
    }
    default:
        return 0;
    }
}
