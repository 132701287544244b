// nk_xss_segs: the starts of intersection branches leaving a surface pole.
// The pole direction spline of a pole side points from the pole into the
// surface along every parameter line leaving it; where it crosses the other
// surface's tangent plane a branch leaves the pole.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_bs_alg.h"
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/spline/nk_spline_num.h"

#include <array>
#include <cmath>
#include <vector>

// ---- the pole direction spline ----------------------------------------------------

// The knots of srf along u (along_u) or v, one per grid column (row).
static std::vector<double> grid_knots(const NK_SURFACE* srf, bool along_u)
{
    std::vector<double> K;
    const NK_SNODE* p = srf->node0;
    if (along_u) {
        while (p->uprev)
            p = p->uprev;
        for (; p; p = p->unext)
            K.push_back(p->u ? *p->u : 0.0);
    } else {
        while (p->vprev)
            p = p->vprev;
        for (; p; p = p->vnext)
            K.push_back(p->v ? *p->v : 0.0);
    }
    return K;
}

// Rows of the pole line (which 0) or the line next to it (which 1) of a
// side: homogeneous points (weight last) of the scalar (w) or coordinate
// part, selected by part: 0 the coordinates, 1 the weights as a scalar.
static bool side_rows(const NK_SURFACE* srf, int side, int which, int part, NK_BS_ROWS* r)
{
    const bool along_u = side == 0 || side == 2;
    const int m = along_u ? srf->mu : srf->mv, n = along_u ? srf->nu : srf->nv;
    const int last = along_u ? srf->mv + srf->nv - 1 : srf->mu + srf->nu - 1;
    const int line = side == 0 || side == 3 ? which : last - which;
    const int dim = srf->dim, rat = srf->ratu || srf->ratv ? (srf->ratu ? srf->ratu : srf->ratv) : 0;
    r->m = m;
    r->n = n;
    r->dim = part ? 1 : dim;
    r->rat = 0;
    r->K = grid_knots(srf, along_u);
    if ((int)r->K.size() != 2 * m + n - 1)
        return false;
    const int g = r->dim + 1;
    r->P.assign((size_t)(m + n) * g, 0.0);
    for (int i = 0; i < m + n; ++i) {
        const NK_SNODE* nd = along_u ? nk_srf_snode_at(srf, i, line) : nk_srf_snode_at(srf, line, i);
        if (!nd || !nd->Pw)
            return false;
        const double w = rat ? nd->Pw[dim] : 1.0;
        double* row = &r->P[(size_t)i * g];
        if (part) {
            row[0] = w;
        } else {
            for (int c = 0; c < dim; ++c)
                row[c] = rat == 1 ? nd->Pw[c] * w : nd->Pw[c];
        }
        row[r->dim] = 1.0;
    }
    return true;
}

NK_SPLINE* nk_srf_pole_dir_bs(NK_SURFACE* srf, int side)
{
    if (!srf || side < 0 || side > 3 || !srf->node0)
        return nullptr;
    NK_BS_ROWS p0, p1, w0, w1;
    if (!side_rows(srf, side, 0, 0, &p0) || !side_rows(srf, side, 1, 0, &p1) ||
        !side_rows(srf, side, 0, 1, &w0) || !side_rows(srf, side, 1, 1, &w1))
        return nullptr;
    const int g = p0.dim + 1;
    bool same_w = true;
    for (size_t i = 0; i < w0.P.size(); i += 2)
        same_w = same_w && w0.P[i] == w1.P[i];
    NK_BS_ROWS d = p1;
    for (size_t i = 0; i < d.P.size(); ++i)
        if (i % (size_t)g != (size_t)p0.dim)
            d.P[i] -= p0.P[i];
    NK_SPLINE* out = nullptr;
    if (same_w) {
        out = nk_bs_rows_make(d, 0);
    } else {
        // p1 - p0 = (w0 X1 - w1 X0) / (w0 w1): a positive multiple of
        // w0 (X1 - X0) - (w1 - w0) X0.
        NK_BS_ROWS dw = w1;
        for (size_t i = 0; i < dw.P.size(); i += 2)
            dw.P[i] -= w0.P[i];
        NK_SPLINE* D = nk_bs_rows_make(d, 0);
        NK_SPLINE* X0 = nk_bs_rows_make(p0, 0);
        NK_SPLINE* W0 = nk_bs_rows_make(w0, 0);
        NK_SPLINE* DW = nk_bs_rows_make(dw, 0);
        NK_SPLINE* a = D && W0 ? nk_bs_prod_sv(W0, D) : nullptr;
        NK_SPLINE* b = X0 && DW ? nk_bs_prod_sv(DW, X0) : nullptr;
        out = a && b ? nk_bs_diff(a, b) : nullptr;
        nk_bs_free(&a);
        nk_bs_free(&b);
        nk_bs_free(&D);
        nk_bs_free(&X0);
        nk_bs_free(&W0);
        nk_bs_free(&DW);
    }
    if (out) {
        out->form = side == 0 || side == 2 ? srf->formu : srf->formv;
        nk_set_bs_box(out);
    }
    return out;
}

NK_SPLINE* nk_bs_drop_coord(NK_SPLINE* bs, int k)
{
    NK_BS_ROWS r;
    if (!bs || k < 0 || k >= bs->dim || bs->dim == 1 || !nk_bs_rows_get(bs, &r))
        return nullptr;
    // Central projection: coordinate k becomes the weight.
    NK_BS_ROWS out = r;
    out.dim = r.dim - 1;
    const int g = r.dim + 1, go = out.dim + 1;
    out.P.assign((r.P.size() / (size_t)g) * (size_t)go, 0.0);
    for (size_t i = 0; i < r.P.size() / (size_t)g; ++i) {
        const double* p = &r.P[i * g];
        double* q = &out.P[i * go];
        for (int c = 0, j = 0; c < r.dim; ++c)
            if (c != k)
                q[j++] = p[c];
        q[out.dim] = p[k];
    }
    NK_SPLINE* d = nk_bs_rows_make(out, -1);
    if (!d)
        return nullptr;
    if (d->noden->Pw[d->dim] < 0)
        for (NK_NODE* p = d->node0; p; p = p->next)
            if (p->Pw)
                for (int c = 0; c <= d->dim; ++c)
                    p->Pw[c] = -p->Pw[c];
    d->form = nk_q_crv_form(d, 1e-10, 1e-6);
    nk_set_bs_box(d);
    return d;
}

// ---- chains of branch records ---------------------------------------------------------

int nk_xss_segs_free(NK_XSS_SEG** seg)
{
    if (!seg || !*seg)
        return 1;
    NK_XSS_SEG* p = *seg;
    while (p->prev && p->prev != *seg)
        p = p->prev;
    if (p->prev)
        p->prev->next = nullptr;  // a ring: opened before its first
    int rc = 0;
    while (p) {
        NK_XSS_SEG* next = p->next;
        p->prev = nullptr;
        const int r = nk_xss_seg_free(&p);
        if (r && !rc)
            rc = r;
        p = next;
    }
    if (!rc)
        *seg = nullptr;
    return rc;
}

// ---- branches at a pole lying on another surface ----------------------------------------

// Position code of x in [s0, s1] (the span) within the domain [d0, d1].
static int span_code(double x, double s0, double s1, double d0, double d1)
{
    if (x == s0)
        return s0 == d0 ? -2 : -1;
    if (x == s1)
        return s1 == d1 ? 2 : 1;
    return 0;
}

static void cross3(const double* a, const double* b, double* out) { nk_v_cross(a, b, out); }

// Two roots of the tangent-plane function f, the sign going one way
// and back between them, where f stays within rounding of zero (its value
// halfway at most 1e-12 of the size of the fan's directions, scale): one
// double root halfway. Where B's tangent plane touches the fan along a
// direction (a plane on which a cone lies along a ruling from its apex),
// the rounding of the turned surfaces splits that root in two a few 1e-8
// apart, and the one touching branch would be taken for two crossing
// ones.
static void join_split_roots(NK_BS_ROOT* roots, NK_SPLINE* f, double scale)
{
    for (NK_BS_ROOT* r = roots; r && r->next;) {
        NK_BS_ROOT* q = r->next;
        // Both inside spans, or the one root at a knot found from either
        // span.
        const bool place = (r->where == 0 && q->where == 0) || (r->where == 1 && q->where == -1);
        const bool pair = r->order <= 1 && q->order <= 1 && place &&
                          (r->sign_before == 1 || r->sign_before == -1) &&
                          r->sign_after == -r->sign_before && q->sign_before == r->sign_after &&
                          q->sign_after == r->sign_before;
        double v[4] = {0, 0, 0, 0};
        const double mid = 0.5 * (r->t + q->t);
        if (!pair || nk_eval_bs_pt(mid, f, v) < 0 || !(std::fabs(v[0]) <= 1e-12 * scale)) {
            r = q;
            continue;
        }
        r->t = mid;
        r->order = 1;
        r->sign_after = q->sign_after;
        r->next = q->next;
        if (q->next)
            q->next->prev = r;
        q->next = q->prev = nullptr;
        nk_root_chain_free(&q);
        r = r->next;
    }
}

// A new record at the end of the chain first .. last; NULL with *err 4
// when out of memory.
static NK_XSS_SEG* chain_append(NK_XSS_SEG** first, NK_XSS_SEG** last, int* err)
{
    NK_XSS_SEG* s = nk_xss_seg_new(*last, nullptr);
    if (!s) {
        *err = 4;
        return nullptr;
    }
    if (!*first)
        *first = s;
    *last = s;
    return s;
}

NK_XSS_SEG* nk_xss_pole_segs(NK_SURFACE* srfA, int side, NK_SURFACE* srfB, double u, double v,
                             int* err)
{
    if (!srfA || !srfB || !srfB->node || !srfB->node->unext || !srfB->node->vnext ||
        side < 0 || side > 3) {
        *err = 5;
        return nullptr;
    }
    const NK_SNODE* sb = srfB->node;
    const double u0 = *sb->u, u1 = *sb->unext->u, v0 = *sb->v, v1 = *sb->vnext->v;
    if (!(u1 > u0) || !(v1 > v0) || u < u0 || u > u1 || v < v0 || v > v1) {
        *err = 5;
        return nullptr;
    }
    double domB_u[2], domB_v[2];
    nk_srf_domain(srfB, domB_u, domB_v);
    const int posuB = span_code(u, u0, u1, domB_u[0], domB_u[1]);
    const int posvB = span_code(v, v0, v1, domB_v[0], domB_v[1]);
    if (!nk_q_srf_pole(srfA, side)) {
        *err = 1;
        return nullptr;
    }
    // B's tangent plane and the derivatives of its unit normal there.
    NK_DRV_GRID2 gb;
    NK_DRV_NODE* grid = nk_init_drv_grid2(&gb);
    if (nk_eval_srf_span_grid(u, v, 2, 2, srfB, grid) < 0) {
        *err = 3;
        return nullptr;
    }
    const double* Su = gb.P[1];
    const double* Sv = gb.P[2];
    const double* Suu = gb.P[3];
    const double* Suv = gb.P[4];
    const double* Svv = gb.P[5];
    double n[3], N[3], Nu[3], Nv[3], t1[3], t2[3];
    cross3(Su, Sv, n);
    const double ln2 = nk_v_dot(n, n, 3);
    if (ln2 == 0) {
        *err = 3;
        return nullptr;
    }
    const double ln = std::sqrt(ln2);
    for (int c = 0; c < 3; ++c)
        N[c] = n[c] / ln;
    cross3(Suu, Sv, t1);
    cross3(Su, Suv, t2);
    for (int c = 0; c < 3; ++c)
        Nu[c] = (t1[c] + t2[c]) / ln;
    cross3(Suv, Sv, t1);
    cross3(Su, Svv, t2);
    for (int c = 0; c < 3; ++c)
        Nv[c] = (t1[c] + t2[c]) / ln;
    nk_v_axmy(nk_v_dot(Nu, N, 3), N, Nu, 3);
    nk_v_axmy(nk_v_dot(Nv, N, 3), N, Nv, 3);
    const double E = nk_v_dot(Su, Su, 3), F = nk_v_dot(Su, Sv, 3), G = nk_v_dot(Sv, Sv, 3);

    // The tangent-plane function along the pole side.
    NK_SPLINE* D = nk_srf_pole_dir_bs(srfA, side);
    if (!D)
        return nullptr;
    NK_BS_ROWS dr;
    NK_SPLINE* f = nullptr;
    if (nk_bs_rows_get(D, &dr)) {
        NK_BS_ROWS fr = dr;
        fr.dim = 1;
        fr.P.assign((size_t)(dr.m + dr.n) * 2, 1.0);
        for (int i = 0; i < dr.m + dr.n; ++i)
            fr.P[(size_t)i * 2] = nk_v_dot(&dr.P[(size_t)i * (dr.dim + 1)], N, 3);
        f = nk_bs_rows_make(fr, 0);
    }
    double scale = 0, fmax = 0;
    if (f)
        for (int i = 0; i < dr.m + dr.n; ++i) {
            scale = std::fmax(scale, nk_v_len(&dr.P[(size_t)i * (dr.dim + 1)], 3));
            fmax = std::fmax(fmax, std::fabs(nk_v_dot(&dr.P[(size_t)i * (dr.dim + 1)], N, 3)));
        }
    // The whole fan in B's tangent plane to within rounding (a ball resting
    // on the pole of a solid of revolution): the function vanishes, as it
    // does exactly where the pole's axis runs along a coordinate axis, and
    // no branch crosses at first order. The roots of rounding noise would
    // otherwise make branches that depend on the frame.
    const bool vanishes = f && !(fmax > 1e-12 * scale);
    NK_BS_ROOT* roots = f && !vanishes ? nk_bs_fun_roots(f) : nullptr;
    if (roots)
        join_split_roots(roots, f, scale);
    double domA_u[2], domA_v[2];
    nk_srf_domain(srfA, domA_u, domA_v);
    const double fixed = side == 0 ? domA_v[0] : side == 1 ? domA_u[1] : side == 2 ? domA_v[1] : domA_u[0];
    const int fixed_code = side == 0 || side == 3 ? -2 : 2;
    const bool along_u = side == 0 || side == 2;
    NK_SNODE* keep = srfA->node;
    NK_XSS_SEG* first = nullptr;
    NK_XSS_SEG* last = nullptr;
    for (NK_BS_ROOT* r = roots; r; r = r->next) {
        NK_XSS_SEG* s = chain_append(&first, &last, err);
        if (!s)
            break;
        s->kind = 1;
        s->order = r->order;
        s->side_before = r->sign_before;
        s->side_after = r->sign_after;
        s->spare1 = s->side_b1 = s->side_b2 = 99;
        s->uvA[0] = along_u ? r->t : fixed;
        s->uvA[1] = along_u ? fixed : r->t;
        s->posuA = along_u ? r->where : fixed_code;
        s->posvA = along_u ? fixed_code : r->where;
        s->uvB[0] = u;
        s->uvB[1] = v;
        s->posuB = posuB;
        s->posvB = posvB;
        s->cross = r->sign_before < 0 && r->sign_after > 0   ? -1
                   : r->sign_before >= 1 && r->sign_after < 0 ? 1
                                                              : 0;
        if (side == 2 || side == 3)
            s->cross = -s->cross;
        // A's derivatives on the span the root's code selects.
        const double step = r->where == -1 ? 1.0 : r->where == 1 ? -1.0 : 0.0;
        NK_DRV_GRID2 ga;
        NK_DRV_NODE* gA = nk_init_drv_grid2(&ga);
        if (!nk_srf_find_span_dir(s->uvA[0], s->uvA[1], along_u ? step : 0.0, along_u ? 0.0 : step, srfA) ||
            nk_eval_srf_span_grid(s->uvA[0], s->uvA[1], 2, 2, srfA, gA) < 0) {
            s->degen = 1;
            continue;
        }
        const double* W = along_u ? ga.P[2] : ga.P[1];
        const double* Sww = along_u ? ga.P[5] : ga.P[3];
        const double* SuvA = ga.P[4];
        const double lw = nk_v_len(W, 3);
        if (lw == 0) {
            s->degen = 1;
            continue;
        }
        double T[3], TxS[3], q[3];
        for (int c = 0; c < 3; ++c)
            T[c] = W[c] / lw;
        cross3(T, SuvA, TxS);
        nk_v_copy(TxS, s->vecA, 3);
        nk_v_unit(s->vecA, 3);
        if (side == 0 || side == 1)
            nk_v_neg(s->vecA, s->vecA, 3);
        cross3(TxS, T, q);
        const double a = 2 * nk_v_dot(q, N, 3);
        cross3(T, Sww, t1);
        cross3(t1, T, q);
        const double b = nk_v_dot(q, N, 3);
        const double tu = nk_v_dot(T, Su, 3), tv = nk_v_dot(T, Sv, 3);
        double du = G * tu - F * tv, dv = E * tv - F * tu;
        double kv[3];
        for (int c = 0; c < 3; ++c)
            kv[c] = (du * Nu[c] + dv * Nv[c]) / (E * G - F * F);
        const double k = -nk_v_dot(kv, T, 3);
        const double rate = a != 0 ? (lw * lw * k - b) / a : 0.0;
        if (side == 1 || side == 2) {
            du = -du;
            dv = -dv;
            nk_v_neg(T, T, 3);
        }
        nk_v_copy(T, s->dir, 3);
        nk_v_copy(N, s->nrmB, 3);
        s->duvB[0] = du;
        s->duvB[1] = dv;
        nk_v_unit(s->duvB, 2);
        const double duvA[4][2] = {{rate, 1}, {-1, -rate}, {-rate, -1}, {1, rate}};
        s->duvA[0] = duvA[side][0];
        s->duvA[1] = duvA[side][1];
        nk_v_unit(s->duvA, 2);
    }
    srfA->node = keep;
    nk_root_chain_free(&roots);
    nk_bs_free(&f);
    nk_bs_free(&D);
    return first;
}

// ---- branches where two poles meet ------------------------------------------------------

// The pole frame of a side from the derivatives S, Su, Sv, Suu, Suv, Svv
// (grid order): T the derivative across the pole (pointing away from it),
// Nrm the unit normal, K1 and K2 the parts of the twist and of the second
// derivative across the pole normal to T, over |T|^4. Always 0.
static int nk_srf_pole_frame(int side, const double (*S)[3], double* T, double* Nrm, double* K1,
                             double* K2)
{
    const bool along_u = side == 0 || side == 2;
    const double* W = along_u ? S[2] : S[1];
    const double* Sww = along_u ? S[5] : S[3];
    const double* Suv = S[4];
    nk_v_copy(W, T, 3);
    if (side == 1 || side == 2)
        nk_v_neg(T, T, 3);
    double a[3];
    cross3(T, Suv, a);
    nk_v_copy(a, Nrm, 3);
    if (nk_v_dot(Nrm, Nrm, 3) > 0)
        nk_v_unit(Nrm, 3);
    if (side == 0 || side == 2)
        nk_v_neg(Nrm, Nrm, 3);
    const double t2 = nk_v_dot(T, T, 3), t4 = t2 * t2;
    cross3(a, T, K1);
    cross3(T, Sww, a);
    cross3(a, T, K2);
    for (int c = 0; c < 3; ++c) {
        K1[c] = t4 > 0 ? K1[c] / t4 : 0.0;
        K2[c] = t4 > 0 ? K2[c] / t4 : 0.0;
    }
    return 0;
}

static int sign_of(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

// The domain of a spline.
static void bs_domain(const NK_SPLINE* bs, double* t0, double* t1)
{
    *t0 = *bs->node0->t;
    *t1 = *bs->noden->t;
}

// The evaluations a side parameter x of a pole direction spline asks for,
// as (value, position code) pairs: the domain's ends -2 and +2, an
// interior knot (within the parameter tolerance) both -1 and +1, else 0.
static int side_param_codes(const NK_SPLINE* bs, double x, double (*out)[2])
{
    double t0, t1;
    bs_domain(bs, &t0, &t1);
    const double ptol = nk_tol.knot * std::max(1.0, t1 - t0);
    if (x <= t0 + ptol) {
        out[0][0] = t0, out[0][1] = -2;
        return 1;
    }
    if (x >= t1 - ptol) {
        out[0][0] = t1, out[0][1] = 2;
        return 1;
    }
    for (const NK_NODE* p = bs->node0->next; p && p != bs->noden; p = p->next)
        if (std::fabs(*p->t - x) <= ptol) {
            out[0][0] = out[1][0] = *p->t;
            out[0][1] = -1;
            out[1][1] = 1;
            return 2;
        }
    out[0][0] = x, out[0][1] = 0;
    return 1;
}

// One end of a two-pole record: the start on side `side` of srf at side
// parameter x with code `code`, its parameters, codes and pole frame.
struct Pole2End {
    double uv[2];
    int posu, posv;
    double S[6][3];
    double T[3], Nrm[3], K1[3], K2[3];
};

static bool pole2_end(NK_SURFACE* srf, int side, double x, int code, Pole2End* e)
{
    double du[2], dv[2];
    nk_srf_domain(srf, du, dv);
    const bool along_u = side == 0 || side == 2;
    const double fixed = side == 0 ? dv[0] : side == 1 ? du[1] : side == 2 ? dv[1] : du[0];
    const int fixed_code = side == 0 || side == 3 ? -2 : 2;
    e->uv[0] = along_u ? x : fixed;
    e->uv[1] = along_u ? fixed : x;
    e->posu = along_u ? code : fixed_code;
    e->posv = along_u ? fixed_code : code;
    const double step = code == -1 || code == -2 ? 1.0 : code == 1 || code == 2 ? -1.0 : 0.0;
    NK_DRV_GRID2 g;
    NK_DRV_NODE* grid = nk_init_drv_grid2(&g);
    if (!nk_srf_find_span_dir(e->uv[0], e->uv[1], along_u ? step : 0.0, along_u ? 0.0 : step, srf) ||
        nk_eval_srf_span_grid(e->uv[0], e->uv[1], 2, 2, srf, grid) < 0)
        return false;
    for (int i = 0; i < 6; ++i)
        nk_v_copy(g.P[i], e->S[i], 3);
    nk_srf_pole_frame(side, e->S, e->T, e->Nrm, e->K1, e->K2);
    return true;
}

// Fills record s from the two ends: the rates at which the side parameters
// change as the branch leaves the pole, the directions and the signs.
static void pole2_fill(NK_XSS_SEG* s, int sideA, const Pole2End& a, int sideB, const Pole2End& b)
{
    s->kind = 2;
    const bool zA = nk_v_dot(a.K1, a.K1, 3) == 0, zB = nk_v_dot(b.K1, b.K1, 3) == 0;
    double r[3];
    nk_v_sub(b.K2, a.K2, r, 3);
    double sA = 0, sB = 0;
    // The index of v's component of largest magnitude.
    auto big = [](const double* v) {
        int i = 0;
        for (int c = 1; c < 3; ++c)
            if (std::fabs(v[c]) > std::fabs(v[i]))
                i = c;
        return i;
    };
    if (!zA && !zB) {
        const double a11 = nk_v_dot(a.K1, a.K1, 3), a12 = -nk_v_dot(a.K1, b.K1, 3);
        const double a22 = nk_v_dot(b.K1, b.K1, 3), det = a11 * a22 - a12 * a12;
        const double b1 = nk_v_dot(a.K1, r, 3), b2 = -nk_v_dot(b.K1, r, 3);
        if (det != 0) {
            sA = (b1 * a22 - b2 * a12) / det;
            sB = (b2 * a11 - b1 * a12) / det;
        } else {
            sA = b1 / a11 / 2;
            sB = a12 != 0 ? b2 / a12 / 2 : 0.0;
        }
    } else if (!zA) {
        const int i = big(a.K1);
        sA = r[i] / a.K1[i];
    } else if (!zB) {
        const int i = big(b.K1);
        sB = -r[i] / b.K1[i];
    }
    const double duv[4][2] = {{sA, 1}, {-1, -sA}, {-sA, -1}, {1, sA}};
    const double dvv[4][2] = {{sB, 1}, {-1, -sB}, {-sB, -1}, {1, sB}};
    s->duvA[0] = duv[sideA][0], s->duvA[1] = duv[sideA][1];
    s->duvB[0] = dvv[sideB][0], s->duvB[1] = dvv[sideB][1];
    nk_v_unit(s->duvA, 2);
    nk_v_unit(s->duvB, 2);
    nk_v_copy(a.T, s->dir, 3);
    if (nk_v_dot(s->dir, s->dir, 3) > 0)
        nk_v_unit(s->dir, 3);
    nk_v_copy(a.Nrm, s->vecA, 3);
    nk_v_copy(b.Nrm, s->nrmB, 3);
    double c[3];
    cross3(b.Nrm, a.Nrm, c);
    s->cross = sign_of(nk_v_dot(c, a.T, 3));
    s->uvA[0] = a.uv[0], s->uvA[1] = a.uv[1];
    s->uvB[0] = b.uv[0], s->uvB[1] = b.uv[1];
    s->posuA = a.posu, s->posvA = a.posv, s->posuB = b.posu, s->posvB = b.posv;
    s->order = s->spare1 = 99;
    s->side_before = sign_of(nk_v_dot(a.S[4], b.Nrm, 3));
    s->side_after = -s->side_before;
    s->side_b2 = sign_of(nk_v_dot(b.S[4], a.Nrm, 3));
    s->side_b1 = -s->side_b2;
}

// The curve-curve intersection of two splines (both kept by the caller)
// within 1e-6: the (s, t) pairs in ring order; false on failure.
static bool bs_bs_params(NK_SPLINE* a, NK_SPLINE* b, std::vector<std::array<double, 2>>* st)
{
    NK_SPLINE* ca = nk_bs_copy(a, nullptr, nullptr);
    NK_SPLINE* cb = nk_bs_copy(b, nullptr, nullptr);
    NK_CURVE* A = ca ? nk_bs_to_crv(ca) : nullptr;
    NK_CURVE* B = cb ? nk_bs_to_crv(cb) : nullptr;
    if (!A && ca)
        nk_bs_free(&ca);
    if (!B && cb)
        nk_bs_free(&cb);
    NK_XCC_HEADER* x = A && B ? nk_bld_xcc_header(A, B, nk_tol.dist, nullptr) : nullptr;
    int e = x ? 0 : 1;
    if (x)
        nk_xcc_eps(x, &e);
    if (x && !e)
        for (NK_CCXD* r = x->ccxd0; r;) {
            st->push_back({r->s, r->t});
            r = r->next == x->ccxd0 ? nullptr : r->next;
        }
    if (x)
        nk_free_xcc_header(&x);
    nk_free_crv(&A);
    nk_free_crv(&B);
    return e == 0;
}

// Three unit directions of a pole direction spline (start, middle, end;
// the quarter point for the end when they line up): false when one is too
// short or they stay in line.
static bool three_dirs(NK_SPLINE* D, double (*X)[3])
{
    double t0, t1;
    bs_domain(D, &t0, &t1);
    const double at[4] = {t0, 0.5 * (t0 + t1), t1, t0 + 0.25 * (t1 - t0)};
    auto dir = [&](double t, double* P) {
        if (nk_eval_bs_pt(t, D, P) < 0 || nk_v_dot(P, P, 3) < 1e-12)
            return false;
        nk_v_unit(P, 3);
        return true;
    };
    auto in_line = [&]() {
        double a[3], b[3], c[3];
        nk_v_sub(X[0], X[1], a, 3);
        nk_v_sub(X[2], X[1], b, 3);
        const double la = nk_v_len(a, 3), lb = nk_v_len(b, 3);
        if (la <= nk_tol.dist || lb <= nk_tol.dist)
            return true;
        cross3(a, b, c);
        return nk_v_len(c, 3) <= nk_tol.sin_ang * la * lb;
    };
    if (!dir(at[0], X[0]) || !dir(at[1], X[1]) || !dir(at[2], X[2]))
        return false;
    if (in_line() && (!dir(at[3], X[2]) || in_line()))
        return false;
    return true;
}

// The circle method: the directions common to both poles from the circle
// through three of A's directions and the plane through three of B's.
// The (s, t) pairs; false when the directions or the circle fail.
static bool pole2_circle(NK_SPLINE* DA, NK_SPLINE* DB, std::vector<std::array<double, 2>>* st)
{
    double XA[3][3], XB[3][3], C[3], N[3], M[3], r = 0;
    if (!three_dirs(DA, XA) || !three_dirs(DB, XB) ||
        nk_cen_rad(XA[0], XA[1], XA[2], 3, C, &r, N) != 0)
        return false;
    double a[3], b[3];
    nk_v_sub(XB[0], XB[1], a, 3);
    nk_v_sub(XB[2], XB[1], b, 3);
    cross3(a, b, M);
    if (nk_v_dot(M, M, 3) == 0)
        return false;
    nk_v_unit(M, 3);
    double X[2][3];
    const int nx = nk_circ_x_plane(C, N, r, XB[1], M, nk_tol.sqrt_eps, nk_tol.dist, X);
    if (nx == 0)
        return true;
    // A polyline from far out along X1 through the origin out along X2,
    // longer than either direction spline reaches: each spline meets it
    // once per common direction. B's parameter is taken where B meets the
    // same leg of it.
    double L = 0;
    for (NK_SPLINE* D : {DA, DB}) {
        if (!D->box)
            nk_set_bs_box(D);
        double l2 = 0;
        for (int c = 0; c < 3; ++c)
            l2 += D->box->min[c] * D->box->min[c] + D->box->max[c] * D->box->max[c];
        L = std::max(L, 2 * std::sqrt(l2));
    }
    NK_BS_ROWS pr;
    pr.dim = 3, pr.m = 1, pr.n = nx;
    for (int i = 0; i <= nx; ++i)
        pr.K.push_back(i);
    for (int i = 0; i <= nx; ++i) {
        const double f = i == 1 ? 0.0 : L;
        const double* Xi = X[i == 2 ? 1 : 0];
        pr.P.insert(pr.P.end(), {f * Xi[0], f * Xi[1], f * Xi[2], 1.0});
    }
    NK_SPLINE* poly = nk_bs_rows_make(pr, 0);
    if (!poly)
        return false;
    std::vector<std::array<double, 2>> sa, sb;
    const bool ok = bs_bs_params(DA, poly, &sa) && bs_bs_params(DB, poly, &sb);
    double p0, p1;
    bs_domain(poly, &p0, &p1);
    const double mid = 0.5 * (p0 + p1);
    nk_bs_free(&poly);
    if (!ok)
        return false;
    for (const auto& ra : sa)
        for (const auto& rb : sb)
            if (nx == 1 || (ra[1] < mid) == (rb[1] < mid))
                st->push_back({ra[0], rb[0]});
    return true;
}

NK_XSS_SEG* nk_xss_pole2_segs(NK_SURFACE* srfA, int sideA, NK_SURFACE* srfB, int sideB, int* err)
{
    *err = 0;
    if (!srfA || sideA < 0 || sideA > 3 || !nk_q_srf_pole(srfA, sideA)) {
        *err = 1;
        return nullptr;
    }
    if (!srfB || sideB < 0 || sideB > 3 || !nk_q_srf_pole(srfB, sideB)) {
        *err = 2;
        return nullptr;
    }
    NK_SNODE* keepA = srfA->node;
    NK_SNODE* keepB = srfB->node;
    NK_SPLINE* DA = nk_srf_pole_dir_bs(srfA, sideA);
    NK_SPLINE* DB = nk_srf_pole_dir_bs(srfB, sideB);
    std::vector<std::array<double, 2>> st;
    bool ok = DA && DB && DA->box && DB->box;
    int k = -1;
    bool apart = false;
    for (int c = 0; ok && c < 3 && k < 0 && !apart; ++c) {
        const double a0 = DA->box->min[c], a1 = DA->box->max[c];
        const double b0 = DB->box->min[c], b1 = DB->box->max[c];
        if ((a0 > 0 && b1 < 0) || (b0 > 0 && a1 < 0))
            apart = true;
        else if ((a0 >= 0 && b0 >= 0) || (a1 <= 0 && b1 <= 0))
            k = c;
    }
    if (ok && !apart) {
        if (k >= 0) {
            // The directions as points of the plane coordinate k = 1.
            NK_SPLINE* pa = nk_bs_drop_coord(DA, k);
            NK_SPLINE* pb = nk_bs_drop_coord(DB, k);
            nk_bs_to_nonhom(pa);
            nk_bs_to_nonhom(pb);
            ok = pa && pb && bs_bs_params(pa, pb, &st);
            nk_bs_free(&pa);
            nk_bs_free(&pb);
        } else {
            ok = pole2_circle(DA, DB, &st);
        }
    }
    NK_XSS_SEG* first = nullptr;
    NK_XSS_SEG* last = nullptr;
    if (!ok) {
        *err = 3;
        st.clear();
    }
    for (const auto& p : st) {
        double ca[2][2], cb[2][2];
        const int na = side_param_codes(DA, p[0], ca), nb = side_param_codes(DB, p[1], cb);
        for (int i = 0; i < na && !*err; ++i)
            for (int j = 0; j < nb && !*err; ++j) {
                Pole2End a, b;
                const bool ea = pole2_end(srfA, sideA, ca[i][0], (int)ca[i][1], &a);
                const bool eb = pole2_end(srfB, sideB, cb[j][0], (int)cb[j][1], &b);
                NK_XSS_SEG* s = chain_append(&first, &last, err);
                if (!s)
                    break;
                if (ea && eb) {
                    pole2_fill(s, sideA, a, sideB, b);
                } else {
                    s->kind = 2;
                    s->degen = 1;
                }
            }
    }
    nk_bs_free(&DA);
    nk_bs_free(&DB);
    srfA->node = keepA;
    srfB->node = keepB;
    if (*err == 3)
        nk_xss_segs_free(&first);
    return first;
}
