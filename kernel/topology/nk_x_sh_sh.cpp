// nk_x_sh_sh: the face-face stage of a shell boolean. Every face of one
// shell is intersected with every near face of the other; the new tedges
// gather per face and are joined into chains.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_sh_isect.h"

namespace {
const int kBoolTicks = 6188;
const double kNear = 2e-6;  // twice the distance tolerance
}  // namespace

void nk_x_sh_sh(NK_SHELL* A, NK_SHELL* B, NK_FFSEGL* list, int* counter, double tol,
                NK_FACE_TEDLS** lstA, NK_FACE_TEDLS** lstB, int* err)
{
    *lstA = *lstB = nullptr;
    if (!A || !B || !A->face0 || !B->face0)
        return;
    NK_FACE* fa = A->face0;
    do {
        NK_FACE* fb = B->face0;
        do {
            if (nk_box_near(nk_ob_box(fa), nk_ob_box(fb), kNear, 3)) {
                NK_FFSEG_ENTRY* entry = nk_ffx_pair_find(fa, fb, list);
                NK_TEDL* ringA = nullptr;
                NK_TEDL* ringB = nullptr;
                if (entry)
                    nk_ffx_pair_isect(counter, entry, tol, &ringA, &ringB, err);
                // Whatever came back is kept, so that the caller frees it
                // with the lists.
                if (ringA)
                    nk_face_tedls_push(ringA, nk_face_tedls_entry(fa, lstA));
                if (ringB)
                    nk_face_tedls_push(ringB, nk_face_tedls_entry(fb, lstB));
                if (*err)
                    return;
                if (!nk_tick(kBoolTicks)) {
                    *err = 1;
                    return;
                }
            }
            fb = fb->next;
        } while (fb && fb != B->face0);
        fa = fa->next;
    } while (fa && fa != A->face0);
    nk_face_tedls_chain(lstA);
    nk_face_tedls_chain(lstB);
}
