// nk_te_contact: cutting a trimmed edge and its twin at a point of contact
// so that a vertex exists there, the four halves paired again two by two.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topology.h"
#include "src/nk/nkapi.h"

#include <cmath>

namespace {

const int kRoutineSplitPt = 6958;
const double kKnotTol = 1e-10;

int report(int errnum, int* err)
{
    int e = 0;
    nk_err_hook(kRoutineSplitPt, errnum, 909, 2, err ? err : &e);
    if (err && *err == 0)
        *err = errnum;
    return 0;
}

int face_flip(NK_TEDGE* te)
{
    return te && te->owner && te->owner->owner ? te->owner->owner->flipnorm : 0;
}

} // namespace

int nk_te_edge_rev(NK_TEDGE* te)
{
    if (!te)
        return 0;
    const int ft = face_flip(te) != 0;
    const int fw = face_flip(te->twin) != 0;
    return 1 - (ft ^ (te->revedge != 0) ^ fw);
}

int nk_te_pair_sense(NK_TEDGE* A, NK_TEDGE* B)
{
    const int a = (face_flip(A) != 0) == (A->revedge != 0);
    const int b = (face_flip(B) != 0) == (B->revedge != 0);
    return a != b ? 1 : -1;
}

NK_TEDGE* nk_te_split_pt(double t, NK_TEDGE* te, const double* P, int* err)
{
    NK_CURVE* E = te ? nk_te_edge(te) : nullptr;
    double d[2];
    if (!E || nk_crv_domain(E, d) != 0) {
        report(2, err);
        return nullptr;
    }
    if (t < d[0] - kKnotTol || t > d[1] + kKnotTol) {
        report(1, err);
        return nullptr;
    }
    // At a vertex: the tedge of the loop that ends there.
    if (t < d[0] + kKnotTol)
        return te->revedge ? te : te->prev;
    if (t > d[1] - kKnotTol)
        return te->revedge ? te->prev : te;

    // The contact must lie on the edge at t.
    double Q[3];
    if (P && nk_eval_crv_pt(t, E, Q) >= 0) {
        const double tol = std::fmax(te->e_tol, nk_tol.dist);
        if (nk_v_dist_sq(P, Q, 3) > 2.0 * tol * tol + 1e-12) {
            if (err)
                *err = 1;
            return nullptr;
        }
    }
    int e = 0;
    const int gcon = nk_te_gcon(te, &e);
    if (e) {
        if (err)
            *err = e;
        return nullptr;
    }
    NK_TEDGE* tw = te->twin;
    const double s = te->revedge ? -t : t;
    const double s_tw = tw && tw->revedge ? -t : t;
    if (nk_te_split_at(s, t, s_tw, te) != 0) {
        if (err)
            *err = 1;
        return nullptr;
    }
    NK_TEDGE* halves[4] = {te, te->next, tw, tw ? tw->prev : nullptr};
    for (NK_TEDGE* h : halves)
        if (h)
            h->gcon = gcon;
    return te;
}
