// nk_srf_off: offsets of surfaces along their normal. Planes, cylinders,
// spheres, cones and tori offset exactly by moving the control points of a
// copy; other surfaces are approximated, by least squares or by a fit to
// the exact offset through evaluation callbacks. A degenerate side is cut
// back a tenth of its span before the approximation and the result
// extended back over it afterwards.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/intersect/nk_intersect.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/intersect/nk_srf_grid.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kEps = 0x1p-52;

// Applies X -> map(X) to every control point of srf (plain coordinates;
// homogeneous points are divided by their weight first).
template <class F>
void map_cpts(NK_SURFACE* srf, F map)
{
    const int dim = srf->dim;
    const bool hom = srf->ratu == -1 || srf->ratv == -1;
    const bool rat = srf->ratu || srf->ratv;
    for (int i = 0; i < srf->mu + srf->nu; ++i)
        for (int j = 0; j < srf->mv + srf->nv; ++j) {
            NK_SNODE* q = nk_srf_snode_at(srf, i, j);
            if (!q || !q->Pw)
                continue;
            double X[3];
            const double w = rat ? q->Pw[dim] : 1.0;
            for (int c = 0; c < 3; ++c)
                X[c] = hom && w != 0.0 ? q->Pw[c] / w : q->Pw[c];
            map(X);
            for (int c = 0; c < 3; ++c)
                q->Pw[c] = hom ? X[c] * w : X[c];
        }
}

// A copy of srf without its cached descriptions; NULL when out of memory.
NK_SURFACE* bare_copy(NK_SURFACE* srf)
{
    NK_SURFACE* out = nk_srf_copy(srf, nullptr);
    if (out)
        nk_sub_free_all(&out->sub);
    return out;
}

// The analytic description of srf when it is of one of the kinds; NULL
// otherwise (err set by the description on failure).
NK_SRF_ANA* ana_of(NK_SURFACE* srf, int k1, int k2, int* err)
{
    if (!srf || srf->dim != 3)
        return nullptr;
    const int kind = nk_srf_ana_kind(srf);
    if (kind != k1 && kind != k2)
        return nullptr;
    return nk_srf_ana_get(srf, err);
}

// ---- callbacks of the fitted offset -----------------------------------------------

struct OffData {
    double d;
    NK_SURFACE* srf;
};

// Offset point and its partials at (u, v) from the second derivatives.
void off_eval(double u, double v, const OffData* o, double* P, double* Pu, double* Pv)
{
    double S[3] = {0, 0, 0}, Su[3] = {0, 0, 0}, Sv[3] = {0, 0, 0};
    double Suu[3] = {0, 0, 0}, Suv[3] = {0, 0, 0}, Svv[3] = {0, 0, 0};
    nk_eval_srf_d2(u, v, o->srf, S, Su, Sv, Suu, Suv, Svv);
    double N[3], A[3], B[3], Nu[3], Nv[3];
    nk_v_cross(Su, Sv, N);
    const double L = nk_v_len(N, 3);
    if (P) {
        if (L < kEps)
            nk_v_copy(S, P, 3);
        else
            nk_v_add_sc(S, o->d / L, N, P, 3);
    }
    if (!Pu && !Pv)
        return;
    const double e = L * L, L3 = e * L;
    const double k = L3 < kEps ? o->d : o->d / L3;
    nk_v_cross(Suu, Sv, A);
    nk_v_cross(Su, Suv, B);
    nk_v_add(A, B, Nu, 3);
    nk_v_cross(Suv, Sv, A);
    nk_v_cross(Su, Svv, B);
    nk_v_add(A, B, Nv, 3);
    for (int c = 0; c < 3; ++c) {
        if (Pu)
            Pu[c] = Su[c] + k * (e * Nu[c] - nk_v_dot(N, Nu, 3) * N[c]);
        if (Pv)
            Pv[c] = Sv[c] + k * (e * Nv[c] - nk_v_dot(N, Nv, 3) * N[c]);
    }
}

void cb_pt(double u, double v, void* data, double* out)
{
    off_eval(u, v, (const OffData*)data, out, nullptr, nullptr);
}

void cb_du(double u, double v, void* data, double* out)
{
    off_eval(u, v, (const OffData*)data, nullptr, out, nullptr);
}

void cb_dv(double u, double v, void* data, double* out)
{
    off_eval(u, v, (const OffData*)data, nullptr, nullptr, out);
}

// The offset's derivative grid to order (2, 2) from the surface's to (3, 3).
int cb_grid(double u, double v, void* data, NK_DRV_NODE* grid)
{
    const OffData* o = (const OffData*)data;
    NK_DRV_GRID3 g3;
    NK_DRV_NODE* g = nk_init_drv_grid3(&g3);
    if (nk_eval_srf_grid(u, v, 3, 3, o->srf, g) < 0)
        return 1;
    double store[5][5][3];
    NK_DRV_TAB O;
    for (int k = 0; k < 5; ++k)
        for (int l = 0; l < 5; ++l)
            O[k][l] = store[k][l];
    int err = 0;
    nk_drv_offset(g, o->d, 0, O, 2, 2, &err);
    if (err)
        return err;
    NK_DRV_NODE* row = grid;
    for (int l = 0; l <= 2 && row; ++l, row = row->vnext) {
        NK_DRV_NODE* nd = row;
        for (int k = 0; k + l <= 2 && nd; ++k, nd = nd->unext)
            if (nd->Pw)
                nk_v_copy(O[k][l], nd->Pw, 3);
    }
    return 0;
}

}  // namespace

// ---- exact offsets ----------------------------------------------------------------

NK_SURFACE* nk_srf_off_pln(NK_SURFACE* srf, double d, int* err)
{
    const NK_SRF_ANA* a = ana_of(srf, 1, 21, err);
    if (!a)
        return nullptr;
    double V[3];
    nk_v_scale(d, a->pln.N, V, 3);
    NK_SURFACE* out = bare_copy(srf);
    if (!out)
        return nullptr;
    map_cpts(out, [&](double* X) { nk_v_add(X, V, X, 3); });
    nk_set_sbox(out);
    return out;
}

NK_SURFACE* nk_srf_off_cyl(NK_SURFACE* srf, double d, int* err)
{
    const NK_SRF_ANA* a = ana_of(srf, 2, 2, err);
    if (!a)
        return nullptr;
    const NK_SRF_CYL& c = a->cyl;
    const double R2 = c.sense * d + c.r;
    if (!(R2 >= 1e-8) || !(c.r > 0.0))
        return nullptr;
    const double k = R2 / c.r;
    NK_SURFACE* out = bare_copy(srf);
    if (!out)
        return nullptr;
    map_cpts(out, [&](double* X) {
        double F[3], W[3];
        nk_v_sub(X, c.C0, W, 3);
        nk_v_add_sc(c.C0, nk_v_dot(W, c.A, 3), c.A, F, 3);
        for (int i = 0; i < 3; ++i)
            X[i] = F[i] + k * (X[i] - F[i]);
    });
    nk_set_sbox(out);
    return out;
}

NK_SURFACE* nk_srf_off_sph(NK_SURFACE* srf, double d, int* err)
{
    const NK_SRF_ANA* a = ana_of(srf, 4, 4, err);
    if (!a)
        return nullptr;
    const NK_SRF_SPH& s = a->sph;
    const double R2 = s.sense * d + s.r;
    if (!(R2 >= 1e-8) || !(s.r > 0.0))
        return nullptr;
    const double k = R2 / s.r;
    NK_SURFACE* out = bare_copy(srf);
    if (!out)
        return nullptr;
    map_cpts(out, [&](double* X) {
        for (int i = 0; i < 3; ++i)
            X[i] = s.C[i] + k * (X[i] - s.C[i]);
    });
    nk_set_sbox(out);
    return out;
}

// ---- general offsets ---------------------------------------------------------------

NK_SURFACE* nk_srf_off_base(NK_SURFACE* srf, double d, double tol, int nfit, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!srf || srf->dim != 3 || !std::isfinite(d) || !std::isfinite(tol))
        return nullptr;
    int aerr = 0;
    NK_SURFACE* out = nullptr;
    out = nk_srf_off_exact(srf, d, &aerr);
    if (aerr)
        *err = 1;
    if (out)
        return out;
    if (nfit < 1) {
        double maxerr = 0, avgerr = 0;
        int count = 0, code = 0;
        out = nk_srf_lsq(srf, nullptr, nullptr, d, 0, 0, tol, &maxerr, &avgerr, &count, &code);
        if (code)
            *err = 3;
        return out;
    }
    NK_CPOINT* ku = nk_srf_kn_list_u(srf);
    NK_CPOINT* kv = nk_srf_kn_list_v(srf);
    OffData data{d, srf};
    int aux = 0, ferr = 0;
    out = ku && kv ? nk_srf_fit_cb(cb_pt, cb_du, cb_dv, cb_grid, ku, kv, &data, tol, nfit, &aux,
                                   &ferr)
                   : nullptr;
    if (ferr || !out)
        *err = 2;
    if (out)
        nk_srf_snap_poles(out, std::fmax(1e-6, 0.1 * tol));
    nk_free_cpt_list(&ku, 1);
    nk_free_cpt_list(&kv, 1);
    return out;
}

// The exact offset of a plane, cylinder, cone, sphere or torus by d; NULL for
// any other surface (and with *err set when the exact form fails).
NK_SURFACE* nk_srf_off_exact(NK_SURFACE* srf, double d, int* err)
{
    int& aerr = *err;
    NK_SURFACE* out = nullptr;
    switch (nk_srf_ana_kind(srf)) {
    case 1:
    case 21:
        out = nk_srf_off_pln(srf, d, &aerr);
        break;
    case 2:
        out = nk_srf_off_cyl(srf, d, &aerr);
        break;
    case 3:
        out = nk_srf_off_cne(srf, d, &aerr);
        break;
    case 4:
        out = nk_srf_off_sph(srf, d, &aerr);
        break;
    case 5:
        out = nk_srf_off_tor(srf, d, &aerr);
        break;
    default:
        break;
    }
    return out;
}

NK_SURFACE* nk_srf_off(NK_SURFACE* srf, double d, double tol, int nfit, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!srf || !srf->node0 || !srf->noden)
        return nullptr;
    if (srf->stype == 4)
        return nk_srf_off_base(srf, d, tol, nfit, err);
    // Sides in the order umin, umax, vmin, vmax, and their cut parameters a
    // tenth into the end span.
    static const int kSide[4] = {3, 1, 0, 2};
    double cut[4] = {0, 0, 0, 0};
    bool cutting[4] = {false, false, false, false};
    bool any = false;
    const double ends[4] = {*srf->node0->u, *srf->noden->u, *srf->node0->v, *srf->noden->v};
    if (nfit != 0)
        for (int i = 0; i < 4; ++i) {
            if (nk_q_srf_side_end_coinc(srf, kSide[i]) != 1)
                continue;
            const bool along_u = i < 2;
            // The knot next to the end, inside the domain.
            NK_SNODE* e = i == 0 || i == 2 ? srf->node0 : srf->noden;
            NK_SNODE* nb = e;
            const double end = ends[i];
            while (nb && (along_u ? *nb->u : *nb->v) == end)
                nb = i == 0 ? nb->unext : i == 1 ? nb->uprev : i == 2 ? nb->vnext : nb->vprev;
            if (!nb)
                continue;
            const double other = along_u ? *nb->u : *nb->v;
            cut[i] = 0.9 * end + 0.1 * other;
            cutting[i] = any = true;
        }
    NK_SURFACE* base = srf;
    if (any) {
        base = bare_copy(srf);
        if (!base)
            return nullptr;
        for (int i = 0; i < 4; ++i)
            if (cutting[i]) {
                if (i == 0)
                    nk_srf_ext_u_start(base, cut[i]);
                else if (i == 1)
                    nk_srf_ext_u_end(base, cut[i]);
                else if (i == 2)
                    nk_srf_ext_v_start(base, cut[i]);
                else
                    nk_srf_ext_v_end(base, cut[i]);
            }
    }
    NK_SURFACE* out = nk_srf_off_base(base, d, tol, nfit, err);
    if (any) {
        nk_free_srf(&base);
        if (out)
            for (int i = 3; i >= 0; --i)
                if (cutting[i]) {
                    if (i == 0)
                        nk_srf_ext_u_start(out, ends[i]);
                    else if (i == 1)
                        nk_srf_ext_u_end(out, ends[i]);
                    else if (i == 2)
                        nk_srf_ext_v_start(out, ends[i]);
                    else
                        nk_srf_ext_v_end(out, ends[i]);
                }
    }
    if (out)
        nk_set_srf_poles(out);
    return out;
}

// ---- curves beside a surface ------------------------------------------------------

namespace {

struct PcrvData {
    NK_SPLINE* bez;  // the parameter span
    NK_SURFACE* srf;
    double d;
};

// The point of the curve at distance d from the surface over the span's
// parameter point, with the tangent u' O_u + v' O_v (unit unless shorter
// than 1e-6).
int pcrv_fn(double t, void* data, double* P, double* T)
{
    const PcrvData* p = (const PcrvData*)data;
    double uv[NK_MAX_DIM], duv[NK_MAX_DIM];
    if (nk_eval_bs_d1(t, p->bez, uv, duv) < 0)
        return -1;
    OffData o{p->d, p->srf};
    double Pu[3], Pv[3];
    if (p->d == 0.0) {
        nk_eval_srf_d1(uv[0], uv[1], p->srf, P, Pu, Pv);
    } else {
        off_eval(uv[0], uv[1], &o, P, Pu, Pv);
    }
    for (int c = 0; c < 3; ++c)
        T[c] = duv[0] * Pu[c] + duv[1] * Pv[c];
    if (nk_v_len(T, 3) >= 1e-6)
        nk_v_unit(T, 3);
    return 0;
}

}  // namespace

NK_CURVE* nk_pcrv_srf_off(NK_SPLINE* pcrv, NK_SURFACE* srf, double tol, double d, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!pcrv || pcrv->form < 0 || !pcrv->node0 || !pcrv->noden || pcrv->dim < 2 ||
        (srf && srf->dim != 3) || !std::isfinite(d))
        return nullptr;
    // Knots where the curve turns in u or in v, so that no span turns back.
    static const double kDir[2][3] = {{1, 0, 0}, {0, 1, 0}};
    for (const double* p : kDir) {
        NK_DBRK* list = nullptr;
        int e = 0;
        nk_bs_dir_breaks(p, pcrv, &list, &e);
        if (e)
            *err = 1;
        std::vector<double> ts;
        if (NK_DBRK* b = list)
            do {
                ts.push_back(b->t);
                b = b->next;
            } while (b && b != list);
        nk_dbrk_free(&list);
        for (double t : ts)
            if (!nk_bs_q_t_knot(t, pcrv) && nk_bs_kn_ins_tol(t, 1, pcrv, 1e-10) < 0)
                *err = 1;
    }
    NK_CURVE* out = nk_bld_crv(srf ? 3 : pcrv->dim);
    if (!out)
        return nullptr;
    NK_NODE* keep = pcrv->node;
    for (NK_NODE* nd = pcrv->node0; nd && nd != pcrv->noden; nd = nd->next) {
        if (!nd->next || !nd->t || !nd->next->t || nd->t == nd->next->t)
            continue;
        const double t0 = *nd->t, t1 = *nd->next->t;
        if (!(t1 - t0 >= 1e-10))
            continue;
        pcrv->node = nd;
        NK_SPLINE* bez = nk_bs_get_bez(pcrv, nullptr);
        if (!bez) {
            *err = 2;
            continue;
        }
        NK_SPLINE* piece = nullptr;
        if (srf && (srf->stype != 1 || bez->m > 1)) {
            PcrvData data{bez, srf, d};
            int ferr = 0;
            piece = nk_pcrv_fit_cub(t0, t1, pcrv_fn, &data, tol, &ferr);
            if (ferr)
                *err = 2;
        } else if (srf) {
            // A line over a plane: the line between the offset ends.
            double uv0[NK_MAX_DIM], uv1[NK_MAX_DIM], A[3], B[3], N[3], X[3];
            nk_eval_bs_pt(t0, bez, uv0);
            nk_eval_bs_pt(t1, bez, uv1);
            if (nk_srf_pt_norm(uv0[0], uv0[1], srf, A, N) >= 0 &&
                nk_eval_srf_pt(uv1[0], uv1[1], srf, B) >= 0) {
                nk_v_add_sc(A, d, N, A, 3);
                nk_v_add_sc(B, d, N, X, 3);
                piece = nk_bs_line_t(t0, t1, A, X, 3);
            }
            if (!piece)
                *err = 2;
        } else {
            // Without a surface the span itself serves as its exact fit.
            piece = nk_bs_copy(bez, nullptr, nullptr);
            if (piece && piece->rat == -1)
                nk_bs_to_nonhom(piece);
        }
        nk_bs_bez_free(&bez);
        if (piece) {
            nk_bs_reparam(piece, t0, t1);
            nk_crv_add_bs(out, piece);
        }
    }
    pcrv->node = keep ? keep : pcrv->node0;
    nk_set_bs_box(pcrv);
    if (!out->bs0) {
        nk_free((void**)&out);
        return nullptr;
    }
    nk_crv_merge_bs(out);
    nk_set_crv_form(out);
    return out;
}
