// nk_bnd_in_bnd: whether one loop of a face lies inside another, by a box
// pre-test and one point taken just inside the first loop.
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/topology/nk_face_pt.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"

#include <cmath>

namespace {

// How far a loop's box may reach out of another's and still be tested.
const double kBoxSlack = 1e-11;

}  // namespace

int nk_bnd_in_bnd(NK_BOUNDARY* A, NK_BOUNDARY* B, int* err)
{
    int e = 0;
    if (!A || !B || !A->te0 || !B->te0)
        return 0;
    nk_bnd_make_mono(A, &e);
    if (!e)
        nk_bnd_make_mono(B, &e);
    if (e) {
        if (err)
            *err = e;
        return 0;
    }
    if (!A->box)
        nk_set_bnd_box(A);
    if (!B->box)
        nk_set_bnd_box(B);
    if (!A->box || !B->box)
        return 0;
    // A loop touching B's loop from inside (a crossing curve tangent to a
    // seam) reaches out of B's box by the rounding of its fitted pieces:
    // the boxes are compared within 1e-11, and the point decides.
    if (!nk_box_in_box_eps(A->box, B->box, kBoxSlack, 2))
        return 0;
    // A point just inside A (left of a counter-clockwise loop, right of a
    // clockwise one), twice the knot tolerance off its first span, scaled
    // by the size and the place of A's box.
    const double* lo = A->box->min;
    const double* hi = A->box->max;
    double s = std::hypot(hi[0] - lo[0], hi[1] - lo[1]) +
               (std::fabs(lo[0]) + std::fabs(lo[1]) + std::fabs(hi[0]) + std::fabs(hi[1])) / 2;
    if (s < 1.0)
        s = 1.0;
    const double eps = 2 * 1e-10 * s;
    NK_CURVE* pc = A->te0->pedge;
    NK_SPLINE* bs = pc ? pc->bs0 : nullptr;
    if (!bs || !bs->node0 || !bs->node0->next || !bs->node0->t || !bs->node0->next->t)
        return 0;
    const double t = (*bs->node0->t + *bs->node0->next->t) / 2;
    double P[3] = {0, 0, 0}, D[3] = {0, 0, 0};
    if (nk_eval_bs_d1(t, bs, P, D) < 0)
        return 0;
    double u = P[0], v = P[1];
    if (A->btype == 0) {
        u -= eps * D[1];
        v += eps * D[0];
    } else {
        u += eps * D[1];
        v -= eps * D[0];
    }
    if (B->btype != 0 && B->btype != 1)
        return 0;
    int on = 0;
    const int r = nk_q_uv_in_bnd(u, v, B->te0, 1, &on);
    if (r == -2) {
        if (err)
            *err = 1;
        return 0;
    }
    return r == 1 ? 1 : 0;
}
