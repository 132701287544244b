// convert3: any face-like object as one new face: a surface bounded by its
// parameter rectangle, a copy of a face, or the one member of a container.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

int nk_ob_to_face(void* ob, NK_FACE** face)
{
    if (!face)
        return -1;
    *face = nullptr;
    if (!ob)
        return -2;
    NK_FACE* f = nullptr;
    switch (nk_ob_rec(ob)) {
    case NK_LIST_ID:
    case NK_SRFS_LIST_ID:
    case NK_SHELL_ID:
    case NK_PART_ID:
    case NK_ASSEMBLY_ID:
        if (nk_count(ob) != 1)
            return -3;
        nk_ob_to_face(nk_child(ob, 0), &f);
        break;
    case NK_SURFACE_ID: {
        NK_SURFACE* srf = (NK_SURFACE*)nk_copy(ob);
        if (!srf)
            return -3;
        f = nk_srf_to_face(srf);
        if (!f)
            nk_free((void**)&srf);
        break;
    }
    case NK_FACE_ID:
        f = (NK_FACE*)nk_copy(ob);
        break;
    default:
        return -3;
    }
    if (!f)
        return -3;
    *face = f;
    return nk_api_check_out((void**)face);
}
