// nk_te_param: the parameters on a trimmed edge's pedge and on its twin's
// pedge that match a parameter of its 3-D edge.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>

// The pedge parameter of one tedge for the edge point P at edge parameter
// t: 0, or -1.
static int pedge_param(NK_TEDGE* te, double t, const double* P, double* out)
{
    NK_SURFACE* srf = te->owner && te->owner->owner ? te->owner->owner->srf : nullptr;
    if (!srf || !te->pedge)
        return -1;
    const double s = te->revedge ? -t : t;
    double q[2], uv[2], S[3];
    if (nk_eval_crv_pt(s, te->pedge, q) < 0)
        return -1;
    uv[0] = q[0];
    uv[1] = q[1];
    int code = nk_srf_pt_param(srf, P, 40, uv);
    if (code >= 0 && nk_eval_srf_pt(uv[0], uv[1], srf, S) >= 0 &&
        nk_v_dist(S, P, 3) > 3 * (te->e_tol + te->pe_tol) + 0.001)
        code = nk_srf_pt_param(srf, P, 0, uv);
    if (code < 0 || code > 4)
        return -1;
    // On a collapsed side every parameter along it is the same point: keep
    // the pedge's own.
    if (code == 1 || code == 3)
        uv[0] = q[0];
    else if (code == 2 || code == 4)
        uv[1] = q[1];
    double tp = s;
    bool ok = nk_crv_pt_param(te->pedge, uv, 40, &tp) == 0;
    if (ok) {
        double w[2];
        const double tol = std::max(te->e_tol + te->pe_tol, 1e-6);
        ok = nk_eval_crv_pt(tp, te->pedge, w) >= 0 && nk_eval_srf_pt(w[0], w[1], srf, S) >= 0 &&
             nk_v_dist_sq(S, P, 3) <= tol * tol;
    }
    if (!ok) {
        tp = s;
        if (nk_crv_pt_param(te->pedge, uv, 0, &tp) != 0)
            return -1;
    }
    *out = tp;
    return 0;
}

int nk_te_pedge_t(NK_TEDGE* te, double t, double* tp, double* tq)
{
    if (!te)
        return -1;
    NK_CURVE* E = nk_te_edge(te);
    NK_TEDGE* tw = te->twin && te->twin != te ? te->twin : nullptr;
    if (!E) {
        if (tp)
            *tp = t;
        if (tq)
            *tq = -t;
        return tq ? -1 : 0;
    }
    double P[3];
    if (nk_eval_crv_pt(t, E, P) < 0)
        return -1;
    if (tp && pedge_param(te, t, P, tp) != 0)
        return -1;
    if (tq && tw && pedge_param(tw, t, P, tq) != 0)
        return -1;
    return 0;
}
