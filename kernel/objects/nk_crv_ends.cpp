// nk_crv_ends: end points of splines, curves, trimmed edges and loops; the
// closure forms of splines and curves (the one place they are computed);
// the conic type of a one-span spline; the open-curve test; and the
// turning sense of a closed curve.
#include "kernel/nk.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/objects/nk_te_misc.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

// ---- end points ------------------------------------------------------------

void nk_bs_end_pt(NK_SPLINE* bs, int end, double* P)
{
    if (!bs || !P || !bs->node0 || !bs->noden)
        return;
    const int dim = bs->dim;
    if (nk_bs_q_clamped(bs, end)) {
        const NK_NODE* nd = end ? bs->noden : bs->node0;
        for (int i = 0; end && nd && i < bs->m - 1; ++i)
            nd = nd->next;
        if (nd && nd->Pw) {
            // A homogeneous point is divided by its weight: the stored
            // coordinates are not the point.
            const double w = bs->rat == -1 && nd->Pw[dim] != 0.0 ? nd->Pw[dim] : 1.0;
            for (int c = 0; c < dim; ++c)
                P[c] = nd->Pw[c] / w;
            return;
        }
    }
    // The first or last span of non-zero length, evaluated at the end knot.
    NK_NODE* nd = bs->node0;
    if (end) {
        nd = bs->noden->prev;
        while (nd && nd != bs->node0 && nd->t == bs->noden->t)
            nd = nd->prev;
    } else {
        while (nd->next && nd->next != bs->noden && nd->t == nd->next->t)
            nd = nd->next;
    }
    if (!nd)
        return;
    bs->node = nd;
    nk_eval_bs_span_pt(end ? *bs->noden->t : *bs->node0->t, bs, P);
}

void nk_crv_end_pt(NK_CURVE* crv, int end, double* P)
{
    if (!crv || !crv->bs0)
        return;
    NK_SPLINE* bs = end && crv->bs0->prev ? crv->bs0->prev : crv->bs0;
    nk_bs_end_pt(bs, end, P);
}

static int ob_end(void* ob, int end, double* P)
{
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID:
        nk_bs_end_pt((NK_SPLINE*)ob, end, P);
        return 0;
    case NK_CURVE_ID:
        nk_crv_end_pt((NK_CURVE*)ob, end, P);
        return 0;
    case NK_TEDGE_ID: {
        NK_TEDGE* te = (NK_TEDGE*)ob;
        NK_CURVE* edge = nk_te_edge(te);
        if (!edge)
            // A trimmed edge along a pole starts and ends at the pole.
            return nk_q_te_sing(te, 0, P) ? 0 : -2;
        nk_crv_end_pt(edge, te->revedge ? 1 - end : end, P);
        return 0;
    }
    case NK_BOUNDARY_ID: {
        NK_CURVE* crv = nk_bnd_to_crv((NK_BOUNDARY*)ob);
        if (!crv)
            return -2;
        nk_crv_end_pt(crv, end, P);
        nk_free((void**)&crv);
        return 0;
    }
    default:
        return -2;
    }
}

int nk_ob_start_pt(void* ob, double* P)
{
    if (!P)
        return -1;
    if (!ob)
        return -2;
    return ob_end(ob, 0, P);
}

int nk_ob_end_pt(void* ob, double* P)
{
    if (!ob || !P)
        return -1;
    return ob_end(ob, 1, P);
}

int nk_set_crv_nbs(NK_CURVE* crv)
{
    int n = 0;
    if (crv && crv->bs0) {
        NK_SPLINE* bs = crv->bs0;
        do {
            ++n;
            bs = bs->next;
        } while (bs && bs != crv->bs0);
    }
    if (crv)
        crv->nbs = n;
    return n;
}

// ---- forms -------------------------------------------------------------------

static double box_diag2(void* ob, int dim)
{
    const NK_MMBOX* b = nk_ob_box(ob);
    if (!b || !b->min || !b->max || b->max[0] < b->min[0])
        return -1.0;
    return nk_v_dist_sq(b->min, b->max, dim);
}

int nk_set_bs_form(NK_SPLINE* bs)
{
    if (!bs)
        return 0;
    if (!nk_sub_find(&bs->sub, 23) && nk_q_bs_bez(bs) && (bs->m == 1 || bs->m == 2)) {
        bs->form = 0;
        return 0;
    }
    if (!bs->node0 || !bs->noden)
        return bs->form = 0;
    // Small objects get proportionally small tolerances.
    double dtol = 1e-6, ktol = 1e-10;
    const double d2 = box_diag2(bs, bs->dim);
    if (d2 >= 0 && d2 < 1)
        dtol *= std::sqrt(d2);
    const double len = *bs->noden->t - *bs->node0->t;
    if (len < 1)
        ktol *= len;
    dtol = std::max(dtol, nk_tol.eps);
    ktol = std::max(ktol, nk_tol.eps);
    // A spline within the rounding of its coordinates is a point, not a
    // closed curve: a stretch where a parameter curve stands still, split
    // off between two turns of its direction, would otherwise count as
    // closed and leave its curve's pieces unjoined (no domain).
    const double point = nk_q_box_round(nk_ob_box(bs), bs->dim);
    if (d2 >= 0 && d2 <= point * point)
        return bs->form = 0;
    bs->form = nk_q_crv_form(bs, ktol, dtol);
    return bs->form;
}

int nk_set_crv_form(NK_CURVE* crv)
{
    if (!crv)
        return 0;
    if (crv->form >= 2)
        return crv->form;
    NK_SPLINE* first = crv->bs0;
    if (!first)
        return crv->form = 0;
    NK_SPLINE* last = first->prev ? first->prev : first;
    const int dim = crv->dim;
    double d2 = 1e-12, k2 = 1e-20;
    const double diag2 = box_diag2(crv, dim);
    if (diag2 >= 0 && diag2 < 1)
        d2 *= diag2;
    if (first->node0 && last->noden) {
        const double len = *last->noden->t - *first->node0->t;
        if (len * len < 1)
            k2 *= len * len;
    }
    d2 = std::max(d2, nk_tol.eps_sq);
    k2 = std::max(k2, nk_tol.eps_sq);
    int n = 0;
    NK_SPLINE* bs = first;
    do {
        nk_set_bs_form(bs);
        ++n;
        bs = bs->next;
    } while (bs && bs != first);
    if (n == 1)
        return crv->form = first->form;
    std::vector<double> P((size_t)dim), Q((size_t)dim);
    bs = first;
    do {
        NK_SPLINE* nx = bs->next;
        if (bs->form > 0)
            return crv->form = -1;
        if (nx != first) {
            nk_bs_end_pt(bs, 1, P.data());
            nk_bs_end_pt(nx, 0, Q.data());
            const double dt = *nx->node0->t - *bs->noden->t;
            if (nk_v_dist_sq(P.data(), Q.data(), dim) > d2 || dt * dt > k2)
                return crv->form = -1;
        }
        bs = nx;
    } while (bs && bs != first);
    nk_bs_end_pt(last, 1, P.data());
    nk_bs_end_pt(first, 0, Q.data());
    crv->form = nk_v_dist_sq(P.data(), Q.data(), dim) <= d2 ? 1 : 0;
    return crv->form;
}

int nk_set_bs_ctype(NK_SPLINE* bs)
{
    if (!bs)
        return 0;
    if (nk_sub_find(&bs->sub, 23))
        return bs->ctype;
    int type = 0;
    if (bs->n == 1 && bs->m == 1) {
        type = 1;
    } else if (bs->n == 1 && bs->m == 2) {
        type = 2;
        const NK_NODE* p0 = bs->node0;
        const NK_NODE* p1 = p0 ? p0->next : nullptr;
        const NK_NODE* p2 = p1 ? p1->next : nullptr;
        if (bs->rat && p0 && p1 && p2 && p0->Pw && p1->Pw && p2->Pw) {
            const int d = bs->dim;
            const double w0 = p0->Pw[d], w1 = p1->Pw[d], w2 = p2->Pw[d];
            if (w1 * w1 <= nk_tol.eps_sq) {
                type = 0;
            } else {
                const double f = w0 * w2 / (w1 * w1);
                type = std::fabs(f - 1) < nk_tol.tiny2 ? 2 : f > 1 ? 4 : 5;
            }
        }
    }
    bs->ctype = type;
    return type;
}

int nk_q_crv_open(void* ob)
{
    if (!ob)
        return -1;
    const int id = nk_ob_rec(ob);
    if (id == NK_BOUNDARY_ID)
        return 0;
    if (id != NK_SPLINE_ID && id != NK_CURVE_ID && id != NK_TEDGE_ID)
        return -2;
    double P[NK_MAX_DIM] = {0}, Q[NK_MAX_DIM] = {0};
    const int dim = id == NK_TEDGE_ID ? 3 : nk_dim(ob);
    if (dim < 1 || dim > NK_MAX_DIM || nk_ob_start_pt(ob, P) != 0 || nk_ob_end_pt(ob, Q) != 0)
        return 0;
    if (nk_q_pt_eq_eps(P, Q, nk_tol.dist, dim))
        return 0;
    // Apart ends: a stored closed form is stale.
    if (id == NK_SPLINE_ID && ((NK_SPLINE*)ob)->form != 0)
        nk_set_bs_form((NK_SPLINE*)ob);
    else if (id == NK_CURVE_ID && ((NK_CURVE*)ob)->form != 0)
        nk_set_crv_form((NK_CURVE*)ob);
    return 1;
}

// ---- turning sense -----------------------------------------------------------

// Signed area of a spline's control polygon in the plane frame (x, y); the
// polygon runs from the evaluated start through the interior control points
// to the evaluated end. false on a weight <= 0.
static bool polygon_area(NK_SPLINE* bs, const double* x, const double* y, double* area)
{
    const int dim = bs->dim;
    std::vector<double> S((size_t)dim), E((size_t)dim), X((size_t)dim);
    nk_bs_end_pt(bs, 0, S.data());
    nk_bs_end_pt(bs, 1, E.data());
    auto coords = [&](const double* P, double* a, double* b) {
        if (x) {
            *a = nk_v_dot(P, x, 3);
            *b = nk_v_dot(P, y, 3);
        } else {
            *a = P[0];
            *b = P[1];
        }
    };
    double px, py;
    coords(S.data(), &px, &py);
    const int npts = bs->n + bs->m;
    const NK_NODE* nd = bs->node0 ? bs->node0->next : nullptr;
    for (int i = 1; i <= npts - 1; ++i) {
        const double* Pw = nullptr;
        if (i < npts - 1) {
            if (!nd || !nd->Pw)
                return false;
            Pw = nd->Pw;
            nd = nd->next;
            if (bs->rat == -1) {
                if (Pw[dim] <= 0)
                    return false;
                nk_v_scale(1.0 / Pw[dim], Pw, X.data(), dim);
                Pw = X.data();
            } else if (bs->rat == 1 && Pw[dim] <= 0) {
                return false;
            }
        } else {
            Pw = E.data();
        }
        double cx, cy;
        coords(Pw, &cx, &cy);
        *area += 0.5 * (cy + py) * (px - cx);
        px = cx;
        py = cy;
    }
    return true;
}

// The plane frame of N: x perpendicular to N in the plane of N's two
// largest coordinates, y = N x x.
static void plane_frame(const double* N, double* x, double* y)
{
    int i = 0;
    if (std::fabs(N[1]) > std::fabs(N[0]))
        i = 1;
    if (std::fabs(N[2]) > std::fabs(N[i]))
        i = 2;
    const int j = (i + 1) % 3;
    const double g = std::sqrt(N[j] * N[j] + N[i] * N[i]);
    nk_v_zero(x, 3);
    if (g > 0) {
        x[i] = -N[j] / g;
        x[j] = N[i] / g;
    }
    nk_v_cross(N, x, y);
}

static int orient_ring(NK_SPLINE* first, const double* N, int dim)
{
    if (!first)
        return 0;
    double x[3], y[3];
    if (N)
        plane_frame(N, x, y);
    double area = 0;
    NK_SPLINE* bs = first;
    do {
        if (bs->dim != dim || !polygon_area(bs, N ? x : nullptr, y, &area))
            return 0;
        bs = bs->next;
    } while (bs && bs != first);
    return area > 0 ? 1 : area < 0 ? -1 : 0;
}

int nk_crv_orient(NK_CURVE* crv, const double* N)
{
    if (!crv || !N || crv->dim != 3)
        return 0;
    return orient_ring(crv->bs0, N, 3);
}

int nk_bs_orient(NK_SPLINE* bs, const double* N)
{
    if (!bs || !N || bs->dim != 3)
        return 0;
    // One spline alone, not the ring it may sit in.
    NK_SPLINE* next = bs->next;
    bs->next = bs;
    const int rc = orient_ring(bs, N, 3);
    bs->next = next;
    return rc;
}

int nk_crv_orient2(NK_CURVE* crv)
{
    if (!crv || crv->dim != 2)
        return 0;
    return orient_ring(crv->bs0, nullptr, 2);
}

double nk_dom_ptol(double t0, double t1, double tol)
{
    const double round = 64.0 * DBL_EPSILON * std::max(std::fabs(t0), std::fabs(t1));
    return std::max(round, std::min(tol, 1e-6 * (t1 - t0)));
}
