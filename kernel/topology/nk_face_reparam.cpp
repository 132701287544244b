// nk_face_reparam: a face's surface reparametrised by the lengths of its
// control net, its pedges mapped by the same change of parameters.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_topo_rec.h"

#include <cmath>
#include <vector>

namespace {

template <typename T>
std::vector<T*> ring_of(T* first)
{
    std::vector<T*> out;
    T* r = first;
    while (r && out.size() < 1000000) {
        out.push_back(r);
        r = r->next;
        if (r == first)
            break;
    }
    return out;
}

// The first and last control points of a curve (2 coordinates).
bool end_cps(NK_CURVE* crv, double* A, double* B)
{
    if (!crv || !crv->bs0 || !crv->bs0->node0 || !crv->bs0->node0->Pw)
        return false;
    NK_SPLINE* first = crv->bs0;
    NK_SPLINE* last = crv->bs0->prev;
    NK_NODE* tail = nk_bs_tail_node(last);
    if (!tail || !tail->Pw)
        return false;
    const double wa = first->rat == -1 ? first->node0->Pw[first->dim] : 1.0;
    const double wb = last->rat == -1 ? tail->Pw[last->dim] : 1.0;
    for (int c = 0; c < 2; ++c) {
        A[c] = first->node0->Pw[c] / wa;
        B[c] = tail->Pw[c] / wb;
    }
    return true;
}

} // namespace

int nk_face_reparam_len(NK_FACE* face)
{
    if (!face || !face->srf || !face->bnd0)
        return -1;
    // Singular-side codes before anything changes.
    std::vector<std::pair<NK_TEDGE*, int>> tes;
    for (NK_BOUNDARY* b : ring_of(face->bnd0))
        for (NK_TEDGE* te : ring_of(b->te0))
            tes.push_back({te, nk_q_te_sing(te, 0, nullptr)});
    double u[2], v[2];
    nk_srf_domain(face->srf, u, v);
    if (!(u[1] > u[0]) || !(v[1] > v[0]))
        return -1;
    if (nk_srf_reparam_len(face->srf) != 0)
        return -1;
    double nu[2], nv[2];
    nk_srf_domain(face->srf, nu, nv);
    const double cu = nu[1] / (u[1] - u[0]), du = nu[0] - u[0] * cu;
    const double cv = nv[1] / (v[1] - v[0]), dv = nv[0] - v[0] * cv;
    double r0[3] = {cu, 0, du}, r1[3] = {0, cv, dv}, r2[3] = {0, 0, 1};
    double* rows[3] = {r0, r1, r2};
    for (auto& [te, code] : tes) {
        if (!te->pedge || nk_xform(te->pedge, rows) != 0)
            return -1;
        if (code >= 1 && code <= 4) {
            // A straight pedge along a collapsed side runs over the range of
            // its varying coordinate.
            double A[2], B[2];
            if (!end_cps(te->pedge, A, B))
                return -1;
            const int c = code == 1 || code == 3 ? 0 : 1;
            const double lo = std::fmin(A[c], B[c]), hi = std::fmax(A[c], B[c]);
            if (hi > lo)
                nk_crv_reparam(te->pedge, lo, hi);
        }
    }
    for (NK_BOUNDARY* b : ring_of(face->bnd0))
        nk_set_bnd_box(b);
    return 0;
}
