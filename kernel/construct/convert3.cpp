// convert3: any face-like object as one new face: a surface bounded by its
// parameter rectangle, a copy of a face, or the one member of a container.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/construct/nk_ob_convert.h"
#include "kernel/objects/nk_api.h"
#include "kernel/construct/nk_construct.h"

// Containers are unwrapped by recursion, so a part holding one shell holding one face gives a copy
// of that face. Returns -1 without an output pointer, -2 for a null object and -3 when no single
// face comes out.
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
        // The new face takes over the surface copy; when no face was made, the copy still belongs
        // here and must be freed.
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

// Unlike the face conversion, a container may hold several members: the first is used and the rest
// are ignored. A face gives only its surface.
int nk_ob_to_srf(void* ob, NK_SURFACE** srf)
{
    if (!srf)
        return -1;
    *srf = nullptr;
    if (!ob)
        return -2;
    NK_SURFACE* s = nullptr;
    switch (nk_ob_rec(ob)) {
    case NK_LIST_ID:
    case NK_SRFS_LIST_ID:
    case NK_SHELL_ID:
    case NK_PART_ID:
    case NK_ASSEMBLY_ID: {
        void* first = nk_count(ob) > 0 ? nk_child(ob, 0) : nullptr;
        return first ? nk_ob_to_srf(first, srf) : -3;
    }
    case NK_SURFACE_ID:
        s = (NK_SURFACE*)nk_copy(ob);
        break;
    case NK_FACE_ID: {
        NK_FACE* f = (NK_FACE*)ob;
        s = f->srf ? (NK_SURFACE*)nk_copy(f->srf) : nullptr;
        // Swapping u and v reverses the surface normal, so the result points the way the flipped
        // face does. Only the copy is changed.
        if (s && f->flipnorm)
            nk_srf_transpose(s);
        break;
    }
    default:
        return -3;
    }
    if (!s)
        return -3;
    nk_ob_rebox(s);
    *srf = s;
    if (!nk_q_check_on())
        return 0;
    const int chk = nk_check(s);
    if (chk == 0)
        return 0;
    // A return of 1 still hands over the surface, so a caller must not treat every nonzero result
    // as failure.
    if (chk == 55)  // not tangent-continuous: still a usable surface
        return 1;
    nk_free((void**)srf);
    return -99;
}

int nk_ob_to_sh(void* ob, NK_SHELL** sh)
{
    if (!sh)
        return -1;
    *sh = nullptr;
    if (!ob)
        return -2;
    NK_SHELL* s = nullptr;
    switch (nk_ob_rec(ob)) {
    case NK_LIST_ID:
    case NK_SRFS_LIST_ID:
    case NK_PART_ID:
    case NK_ASSEMBLY_ID:
        // A list of three faces is refused with -3: members are not joined into one shell here.
        if (nk_count(ob) != 1)
            return -3;
        nk_ob_to_sh(nk_child(ob, 0), &s);
        break;
    case NK_SHELL_ID:
        s = (NK_SHELL*)nk_copy(ob);
        break;
    default: {
        // Anything that makes one face becomes a shell of that face.
        NK_FACE* f = nullptr;
        if (nk_ob_to_face(ob, &f) != 0 || !f)
            return -3;
        s = nk_faces_to_sh(f);
        if (!s)
            nk_free((void**)&f);
        break;
    }
    }
    if (!s)
        return -3;
    nk_ob_rebox(s);
    *sh = s;
    return nk_api_check_out((void**)sh);
}
