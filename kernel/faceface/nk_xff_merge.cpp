// nk_xff_merge: matching of traced intersection points against the crossing
// records of a face pair.
#include "kernel/faceface/nk_faceface.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/topology/nk_topology.h"

NK_FFSEGD* nk_ffx_rec_match(int vid, int sense, const double* T, NK_FFSEGD* ring, double ang)
{
    if (!ring || !T)
        return nullptr;
    NK_FFSEGD* r = ring;
    do {
        bool same_sign = sense < 0 ? r->dir < 0 : r->dir > 0;
        if (r->V_id0 == vid && same_sign && nk_v_dot(r->T, T, 3) > 1.0 - ang)
            return r;
        r = r->next;
    } while (r != ring);
    return nullptr;
}
