// nk_split_ob: an object split by a cutter into pieces in a new list, the
// split chosen by the object's class.
#include "kernel/objects/nk_objects.h"
#include "kernel/intersect/nk_isect_crv.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/topology/nk_face_split.h"
#include "src/nk/nkapi.h"

int nk_split_ob(void* ob, void* cutter, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!ob || !cutter)
        return -2;
    int rc = 0;
    switch (nk_ob_rec(ob)) {
    case NK_POINT_ID:
        return -3;
    case NK_TEDGE_ID:
        return -4;
    case NK_BOUNDARY_ID:
        return -5;
    case NK_CURVE_ID:
        if (nk_ob_rec(cutter) == NK_POINT_ID) {
            const NK_POINT* pt = (const NK_POINT*)cutter;
            // The point must carry every coordinate of the curve.
            if (!pt->array || pt->dim < ((NK_CURVE*)ob)->dim)
                return -6;
            rc = nk_crv_split_pt(ob, pt->array, nullptr, out);
        } else {
            rc = nk_crv_split_ob(ob, cutter, (NK_LIST**)out);
        }
        break;
    case NK_CRVS_LIST_ID:
        rc = nk_crvs_split_ob((NK_CRVS_LIST*)ob, cutter, (NK_LIST**)out);
        break;
    case NK_SHELL_ID:
        if (nk_count(ob) != 1) {
            rc = nk_split_sh(ob, cutter, out);
            break;
        }
        rc = nk_split_faces(ob, cutter, out);
        break;
    case NK_SURFACE_ID:
    case NK_FACE_ID:
        rc = nk_split_faces(ob, cutter, out);
        break;
    default:
        return 0;
    }
    if (rc < 0) {
        // A failing callee leaves nothing behind.
        nk_free(out);
        *out = nullptr;
        return rc == -99 ? -99 : -6;
    }
    return 0;
}
