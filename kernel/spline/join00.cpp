// join00: the kernel's generic join of two objects, dispatched by their
// kinds: curves with curves, faces with shells, shells with shells.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/construct/nk_crv_join.h"
#include "kernel/intersect/nk_pcrv.h"

// Curve-like, face-like (a surface or face) and shell-like kinds.
static int kind_of(void* ob)
{
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID:
    case NK_CURVE_ID:
    case NK_TEDGE_ID:
        return 1;
    case NK_SURFACE_ID:
    case NK_FACE_ID:
        return 2;
    case NK_SHELL_ID:
    case NK_PART_ID:
    case NK_ASSEMBLY_ID:
        return 3;
    default:
        return 0;
    }
}

// A shell of exactly one face stands for that face.
static void* open_shell(void* ob)
{
    if (nk_ob_rec(ob) == NK_SHELL_ID && nk_count(ob) == 1) {
        void* face = nk_child(ob, 0);
        if (face)
            return face;
    }
    return ob;
}

int nk_join(void* obA, void* obB, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!obA || !obB || obA == obB)
        return -2;
    obA = open_shell(obA);
    obB = open_shell(obB);
    const int a = kind_of(obA), b = kind_of(obB);
    if (a == 1 && b == 1)
        return nk_crv_join2(obA, obB, out);
    NK_SHELL* sh = nullptr;
    int rc = -3;
    if (a == 2 && (b == 2 || b == 3))
        rc = nk_join_face_sh(obA, obB, &sh);
    else if (a == 3 && b == 2)
        rc = nk_join_face_sh(obB, obA, &sh);
    else if (a == 3 && b == 3)
        rc = nk_join_sh_sh(obA, obB, &sh);
    *out = sh;
    return rc;
}
