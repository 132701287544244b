// nk_pt_crv_ep: whether a point lies on a curve within a tolerance. The
// answer reports the nearest interior point and the nearer end separately,
// so a caller can tell a point at an end from a point inside. Boxes of
// decreasing size prune the search: the curve's, each spline's, each span's
// control polygon and each span's Bezier form.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_intersect.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/intersect/nk_span_patch.h"

#include <algorithm>
#include <cmath>
#include <vector>

static double raised_tol(double tol)
{
    return tol < nk_tol.dist ? nk_tol.dist : tol;
}

static int near_box(const NK_MMBOX* box, const double* P, double tol, int dim)
{
    return box && box->min && box->max[0] >= box->min[0] && nk_box_pt_near(box, P, tol * tol, dim);
}

int nk_bez_near_cands(NK_SPLINE* bez, const double* P, double r, double* t, int* ndirect,
                      double* cand, int* ncand)
{
    *ndirect = 0;
    *ncand = 0;
    if (!bez || !P || r != 0.0 || !bez->node0 || !bez->noden || bez->dim > 3)
        return 0;
    NK_NODE* const saved = bez->node;
    bez->node = bez->node0;
    int e = 0;
    NK_SPLINE* pw = nk_bs_span_pow(bez, nullptr, &e);
    bez->node = saved;
    if (!pw)
        return 0;
    const double range[2] = {*bez->node0->t, *bez->noden->t};
    int n = nk_pow_foot_roots(P, pw, range, cand);
    nk_bs_bez_free(&pw);
    if (n < 0) {
        // Every point is equally far (a circle about P): the start stands
        // for all of them.
        cand[0] = range[0];
        n = 1;
    }
    (void)t;
    *ncand = n;
    return n;
}

int nk_pt_bs_ep(const double* P, NK_SPLINE* bs, double tol, NK_PT_CRV_REC* rec)
{
    if (!P || !bs || !rec || !bs->node0 || !bs->noden || bs->dim > 3)
        return 0;
    tol = raised_tol(tol);
    const int dim = bs->dim;
    const double ta = *bs->node0->t, tb = *bs->noden->t;
    double E0[3] = {0, 0, 0}, E1[3] = {0, 0, 0};
    nk_bs_end_pt(bs, 0, E0);
    nk_bs_end_pt(bs, 1, E1);
    rec->end_hit = 0;
    rec->near_hit = 0;

    std::vector<double> cand((size_t)3 * bs->m + 12);
    int ncand = 0;
    if (nk_q_bs_prc(bs)) {
        ncand = nk_near_pt_bs_prc(P, bs, ta, tb, cand.data(), 10);
    } else {
        double t0 = 0.0;
        int ndirect = 0;
        nk_bez_near_cands(bs, P, 0.0, &t0, &ndirect, cand.data(), &ncand);
        if (ndirect > 0) {
            cand[0] = t0;
            ncand = 1;
        }
    }
    for (int i = 0; i < ncand; ++i) {
        double X[3] = {0, 0, 0};
        if (nk_eval_bs_pt(cand[(size_t)i], bs, X) < 0)
            continue;
        const double d = nk_v_dist(X, P, dim);
        if (!rec->near_hit || d < rec->d_near) {
            rec->near_hit = 1;
            rec->t_near = cand[(size_t)i];
            nk_v_zero(rec->P_near, 3);
            nk_v_copy(X, rec->P_near, dim);
            rec->d_near = d;
        }
    }
    const double d0 = nk_v_dist(E0, P, dim), d1 = nk_v_dist(E1, P, dim);
    const bool start = d1 >= d0;
    rec->t_end = start ? ta : tb;
    nk_v_zero(rec->P_end, 3);
    nk_v_copy(start ? E0 : E1, rec->P_end, dim);
    rec->d_end = start ? d0 : d1;
    rec->end_hit = rec->d_end < tol ? 1 : 0;
    return (rec->near_hit && rec->d_near < tol) || rec->end_hit ? 1 : 0;
}

int nk_span_cp_near(NK_SPLINE* bs, const double* P, double tol2)
{
    return nk_bs_span_box_near(bs, P, tol2);
}

int nk_pt_spline_ep(const double* P, NK_SPLINE* bs, double tol, NK_PT_CRV_REC* rec, int* err)
{
    if (err)
        *err = 0;
    if (!P || !bs || !rec || !bs->node0 || !bs->noden)
        return 0;
    tol = raised_tol(tol);
    rec->end_hit = 0;
    rec->near_hit = 0;
    if (!near_box(nk_ob_box(bs), P, tol, bs->dim))
        return 0;
    NK_NODE* const saved = bs->node;
    int hit = 0;
    for (NK_NODE* nd = bs->node0; nd && nd != bs->noden && nd->next; nd = nd->next) {
        if (nd->t == nd->next->t)
            continue;  // a zero-length span
        bs->node = nd;
        if (!nk_span_cp_near(bs, P, tol * tol))
            continue;
        NK_SPLINE* bez = nk_bs_get_bez(bs, nullptr);
        if (!bez)
            continue;
        if (near_box(nk_ob_box(bez), P, tol, bs->dim)) {
            NK_PT_CRV_REC local;
            if (nk_pt_bs_ep(P, bez, tol, &local))
                hit = 1;
            if (local.end_hit && (!rec->end_hit || local.d_end < rec->d_end)) {
                rec->end_hit = 1;
                rec->t_end = local.t_end;
                nk_v_copy(local.P_end, rec->P_end, 3);
                rec->d_end = local.d_end;
            }
            if (local.near_hit && (!rec->near_hit || local.d_near < rec->d_near)) {
                rec->near_hit = 1;
                rec->t_near = local.t_near;
                nk_v_copy(local.P_near, rec->P_near, 3);
                rec->d_near = local.d_near;
            }
        }
        nk_bs_bez_free(&bez);
    }
    bs->node = saved;
    return hit;
}

// The distance of a spline's hit in rec (the nearer of its near point and
// its end, each counted when within tol).
static double hit_dist(const NK_PT_CRV_REC& rec, double tol)
{
    double d = HUGE_VAL;
    if (rec.near_hit && rec.d_near < tol)
        d = rec.d_near;
    if (rec.end_hit && rec.d_end < d)
        d = rec.d_end;
    return d;
}

int nk_pt_crv_ep(const double* P, NK_CURVE* crv, const double* t, double tol,
                 NK_PT_CRV_REC* rec, int* err)
{
    if (err)
        *err = 0;
    if (!P || !crv || !rec || !crv->bs0)
        return 0;
    tol = raised_tol(tol);
    if (!near_box(nk_ob_box(crv), P, tol, crv->dim))
        return 0;
    // A hit within the distance tolerance ends the search. A looser one
    // (the tolerance may be as wide as a pedge's) does not: a later spline
    // may pass much nearer, as where a curve runs past the end of another
    // spline of the same curve within the tolerance, and the nearest hit
    // is answered.
    bool found = false;
    double best = HUGE_VAL;
    // 1 when the search ends at this spline (a close hit, or an error).
    auto answered = [&](NK_SPLINE* bs) {
        int e = 0;
        NK_PT_CRV_REC local{};
        const int r = nk_pt_spline_ep(P, bs, tol, &local, &e);
        if (e) {
            if (err)
                *err = e;
            found = false;
            return true;
        }
        if (!r) {
            if (!found)
                *rec = local;  // as the last spline left it
            return false;
        }
        const double d = hit_dist(local, tol);
        if (!found || d < best) {
            *rec = local;
            best = d;
            found = true;
        }
        return best <= nk_tol.dist;
    };
    NK_SPLINE* first = nullptr;
    if (t && nk_crv_find_bs(*t, crv) && crv->bs) {
        first = crv->bs;
        if (answered(first))
            return found ? 1 : 0;
    }
    NK_SPLINE* bs = crv->bs0;
    do {
        if (bs != first && answered(bs))
            return found ? 1 : 0;
        bs = bs->next;
    } while (bs && bs != crv->bs0);
    return found ? 1 : 0;
}
