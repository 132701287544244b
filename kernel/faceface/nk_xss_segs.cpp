// nk_xss_segs: the starts of intersection branches leaving a surface pole.
// The pole direction spline of a pole side points from the pole into the
// surface along every parameter line leaving it; where it crosses the other
// surface's tangent plane a branch leaves the pole.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_bs_alg.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cmath>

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
    NK_BS_ROOT* roots = f ? nk_bs_fun_roots(f) : nullptr;
    double domA_u[2], domA_v[2];
    nk_srf_domain(srfA, domA_u, domA_v);
    const double fixed = side == 0 ? domA_v[0] : side == 1 ? domA_u[1] : side == 2 ? domA_v[1] : domA_u[0];
    const int fixed_code = side == 0 || side == 3 ? -2 : 2;
    const bool along_u = side == 0 || side == 2;
    NK_SNODE* keep = srfA->node;
    NK_XSS_SEG* first = nullptr;
    NK_XSS_SEG* last = nullptr;
    for (NK_BS_ROOT* r = roots; r; r = r->next) {
        NK_XSS_SEG* s = nk_xss_seg_new(last, nullptr);
        if (!s) {
            *err = 4;
            break;
        }
        if (!first)
            first = s;
        last = s;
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
