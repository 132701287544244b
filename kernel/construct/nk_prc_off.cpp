// nk_prc_off: the offset of a surface as an object: exact for the analytic
// kinds, otherwise a procedural surface that evaluates S + d n on demand
// (with the limit normal along degenerate sides), whose degree-1 control
// grid sits on the base's distinct knots; and the tedge of a face passing
// near a point.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/faceface/nk_ff_math.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr double kEps = 0x1p-52;

// The user data of the procedural offset: 16 bytes, the base not owned.
struct OffUser {
    double d;
    NK_SURFACE* base;
};

const OffUser* user_of(NK_SURFACE* srf)
{
    const NK_PRC* r = srf ? (const NK_PRC*)nk_sub_find(&srf->sub, 38) : nullptr;
    return r ? (const OffUser*)r->user : nullptr;
}

void off_free(NK_PRC** rec)
{
    if (rec && *rec) {
        delete (OffUser*)(*rec)->user;
        (*rec)->user = nullptr;
    }
}

// The derivative table of the grid in the pointer-array order of the
// evaluators: for each v order j, the u orders 0 .. min(du, max(du, dv) - j).
void write_out(NK_DRV_TAB O, int du, int dv, double** D)
{
    const int M = std::max(du, dv);
    int i = 0;
    for (int j = 0; j <= dv; ++j)
        for (int k = 0; k <= std::min(du, M - j); ++k, ++i)
            if (D[i])
                nk_v_copy(O[k][j], D[i], 3);
}

// The normal's table from two shifted tables of S (A x B), made unit and
// added d times to S into O: true when the normal at (u, v) is regular.
bool offset_tab(NK_DRV_TAB S, int ka, int la, int kb, int lb, double d, int du, int dv,
                NK_DRV_TAB O)
{
    static thread_local double nbuf[5][5][3], ubuf[5][5][3];
    NK_DRV_TAB A, B, N, U;
    for (int k = 0; k < 5; ++k)
        for (int l = 0; l < 5; ++l) {
            A[k][l] = k + ka < 5 && l + la < 5 ? S[k + ka][l + la] : nullptr;
            B[k][l] = k + kb < 5 && l + lb < 5 ? S[k + kb][l + lb] : nullptr;
            N[k][l] = nbuf[k][l];
            U[k][l] = ubuf[k][l];
        }
    nk_drv_cross(A, B, N, du, dv);
    if (!(nk_v_len_sq(N[0][0], 3) > kEps))
        return false;
    int err = 0;
    nk_drv_unit(N, U, du, dv, 3, &err);
    if (err)
        return false;
    nk_drv_add_sc(S, d, U, O, du, dv, 3);
    return true;
}

// The base's derivative table to orders (nu, nv) at (u, v) in its current
// span: false when the evaluation failed.
bool base_tab(NK_SURFACE* base, double u, double v, int nu, int nv, NK_DRV_GRID5& g,
              NK_DRV_TAB S)
{
    NK_DRV_NODE* grid = nk_init_drv_grid5(&g);
    if (nk_eval_srf_span_grid(u, v, nu, nv, base, grid) < 0)
        return false;
    for (int k = 0; k < 5; ++k)
        for (int l = 0; l < 5; ++l)
            S[k][l] = g.P[6 * k + l];
    return true;
}

int off_eval(double u, double v, int du, int dv, NK_SURFACE* srf, double** D)
{
    if (du >= 4 || dv >= 4 || du < 0 || dv < 0 || !D)
        return 0;
    const OffUser* o = user_of(srf);
    if (!o || !o->base || !srf->node0 || !srf->noden)
        return 0;
    NK_SURFACE* base = o->base;
    const double u0 = *srf->node0->u, u1 = *srf->noden->u;
    const double v0 = *srf->node0->v, v1 = *srf->noden->v;
    u = std::clamp(u, u0, u1);
    v = std::clamp(v, v0, v1);
    if (du == 0 && dv == 0) {
        double P[3], N[3];
        if (nk_srf_pt_norm(u, v, base, P, N) == 0) {
            nk_v_add_sc(P, o->d, N, D[0], 3);
            return 1;
        }
    }
    // The base's span at the centre of the current span, so that one-sided
    // derivatives come from the right span.
    double uc = u, vc = v;
    if (NK_SNODE* nd = srf->node; nd && nd->unext && nd->vnext && nd->u && nd->v) {
        uc = 0.5 * (*nd->u + *nd->unext->u);
        vc = 0.5 * (*nd->v + *nd->vnext->v);
    }
    nk_srf_find_span(uc, vc, base);
    // Pole side of (u, v): 0 vmin, 1 umax, 2 vmax, 3 umin, -1 none.
    const double tu = std::max(1e-5 * (u1 - u0), 1e-10), tv = std::max(1e-5 * (v1 - v0), 1e-10);
    int side = -1;
    if ((srf->polev == 1 || srf->polev == 3) && std::fabs(v - v0) < tv)
        side = 0;
    else if ((srf->poleu == 2 || srf->poleu == 3) && std::fabs(u - u1) < tu)
        side = 1;
    else if ((srf->polev == 2 || srf->polev == 3) && std::fabs(v - v1) < tv)
        side = 2;
    else if ((srf->poleu == 1 || srf->poleu == 3) && std::fabs(u - u0) < tu)
        side = 3;
    double obuf[5][5][3];
    NK_DRV_TAB O;
    for (int k = 0; k < 5; ++k)
        for (int l = 0; l < 5; ++l)
            O[k][l] = obuf[k][l];
    NK_DRV_GRID5 g;
    NK_DRV_TAB S;
    for (int pass = 0; pass < 2; ++pass) {
        if (side < 0) {
            if (base_tab(base, u, v, du + 1, dv + 1, g, S) &&
                offset_tab(S, 1, 0, 0, 1, o->d, du, dv, O)) {
                write_out(O, du, dv, D);
                return 1;
            }
            // A vanishing normal away from a marked pole: like the side
            // across the shorter partial.
            double Su[3], Sv[3];
            nk_v_copy(S[1][0], Su, 3);
            nk_v_copy(S[0][1], Sv, 3);
            side = nk_v_len_sq(Sv, 3) > nk_v_len_sq(Su, 3) ? 0 : 1;
            continue;
        }
        // The limit normal from the next derivative across the side. The
        // vanishing partial grows from the side into the surface, so at the
        // max sides (1, 2) it points against the mixed partial: the
        // product turns round there.
        if (base_tab(base, u, v, du + 2, dv + 2, g, S)) {
            const bool across_u = side == 1 || side == 3;
            const double dd = side == 1 || side == 2 ? -o->d : o->d;
            if (across_u ? offset_tab(S, 1, 0, 1, 1, dd, du, dv, O)
                         : offset_tab(S, 1, 1, 0, 1, dd, du, dv, O)) {
                write_out(O, du, dv, D);
                return 1;
            }
        }
        break;
    }
    nk_eval_srf_span(u, v, du, dv, base, D);
    return 0;
}

// Grows box by r in each of the dim coordinates.
void grow(NK_MMBOX* box, int dim, double r)
{
    for (int c = 0; c < dim; ++c) {
        box->min[c] -= r;
        box->max[c] += r;
    }
}

int off_box(NK_SURFACE* srf, int span_only, NK_MMBOX* box)
{
    if (span_only != 0 && span_only != 1)
        return 0;
    const OffUser* o = user_of(srf);
    if (!o || !o->base || !box)
        return 1;
    NK_SURFACE* base = o->base;
    const double r = std::fabs(o->d), tol = 1e-10;
    const auto same = [&](const NK_KNOT* a, const NK_KNOT* b) {
        return a && b && std::fabs(*a - *b) <= tol;
    };
    if (span_only == 0 && same(srf->node0->u, base->node0->u) &&
        same(srf->noden->u, base->noden->u) && same(srf->node0->v, base->node0->v) &&
        same(srf->noden->v, base->noden->v)) {
        const NK_MMBOX* b = base->box ? base->box : nk_set_sbox(base);
        if (b && b->min[0] <= b->max[0]) {
            nk_box_copy(b, box, 3);
            grow(box, 3, r);
            return 0;
        }
    }
    if (span_only == 1 && srf->node && srf->node->unext && srf->node->vnext) {
        NK_SNODE* nd = srf->node;
        const double a = *nd->u, b = *nd->unext->u, c = *nd->v, e = *nd->vnext->v;
        if (nk_srf_find_span(0.5 * (a + b), 0.5 * (c + e), base) && base->node &&
            base->node->unext && base->node->vnext && std::fabs(*base->node->u - a) <= tol &&
            std::fabs(*base->node->unext->u - b) <= tol && std::fabs(*base->node->v - c) <= tol &&
            std::fabs(*base->node->vnext->v - e) <= tol) {
            int err = 0;
            NK_SURFACE* bez = nk_srf_span_bez(base, nullptr, &err);
            const NK_MMBOX* bb = bez ? nk_set_sbox(bez) : nullptr;
            const bool ok = bb && bb->min[0] <= bb->max[0];
            if (ok) {
                nk_box_copy(bb, box, 3);
                grow(box, 3, r);
            }
            nk_srf_bez_free(&bez);
            if (ok)
                return 0;
        }
    }
    // The default sampled box, without this operation in the way.
    NK_PRC* rec = (NK_PRC*)nk_sub_find(&srf->sub, 38);
    NK_PRC_FN keep = rec->ops[4];
    rec->ops[4] = nullptr;
    const int rc = nk_box_srf_prc(srf, span_only, box);
    rec->ops[4] = keep;
    return rc;
}

int count_chain(NK_CPOINT* c)
{
    int n = 0;
    for (; c; c = c->next)
        ++n;
    return n;
}

}  // namespace

// A degree-1 spline over the distinct knot values of the chain.
NK_SPLINE* nk_bs_knot_chain(NK_CPOINT* kn, int spans)
{
    if (!kn || spans < 1)
        return nullptr;
    NK_SPLINE* bs = nk_bld_bs(3, nullptr, nullptr, 0, 1, spans, 0, 0);
    if (!bs)
        return nullptr;
    NK_NODE* nd = bs->node0;
    for (NK_CPOINT* c = kn; c && nd; c = c->next, nd = nd->next) {
        nd->t = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
        if (!nd->t) {
            nk_free((void**)&bs);
            return nullptr;
        }
        *nd->t = c->Pw[0];
        nk_v_zero(nd->Pw, 3);
    }
    return bs;
}

NK_SURFACE* nk_srf_off_obj(NK_SURFACE* srf, double d, int exact, int* err)
{
    (void)err;
    if (!srf || srf->dim != 3 || !srf->node0 || !srf->noden || !std::isfinite(d))
        return nullptr;
    if (exact) {
        int aerr = 0;
        NK_SURFACE* out = nk_srf_off_exact(srf, d, &aerr);
        if (aerr) {
            nk_free_srf(&out);
            return nullptr;
        }
        if (out)
            return out;
    }
    NK_CPOINT* ku = nk_srf_kn_list_u(srf);
    NK_CPOINT* kv = nk_srf_kn_list_v(srf);
    NK_SPLINE* bu = nk_bs_knot_chain(ku, count_chain(ku) - 1);
    NK_SPLINE* bv = nk_bs_knot_chain(kv, count_chain(kv) - 1);
    nk_free_cpt_list(&ku, 1);
    nk_free_cpt_list(&kv, 1);
    NK_SURFACE* out = bu && bv ? nk_bld_srf_knots(3, bu, bv) : nullptr;
    nk_free((void**)&bu);
    nk_free((void**)&bv);
    OffUser* user = out ? new (std::nothrow) OffUser{d, srf} : nullptr;
    NK_PRC* rec = user ? nk_bld_prc_srf(out, 0, 0, 0, nullptr, user, off_eval, off_box, off_free)
                       : nullptr;
    if (!rec) {
        delete user;
        nk_free_srf(&out);
        return nullptr;
    }
    if (!nk_sub_add(&out->sub, rec, 38, 32, 1)) {
        nk_free_prc_srf(&rec);
        nk_free_srf(&out);
        return nullptr;
    }
    nk_srf_prc_upd(out);
    return out;
}

int nk_face_edge_near_pt(const double* P, NK_FACE* face, double tol, NK_TEDGE** te, double* t,
                         double* Q)
{
    if (!P || !face || !face->bnd0)
        return 0;
    NK_BOUNDARY* b = face->bnd0;
    do {
        NK_TEDGE* e = b->te0;
        if (e)
            do {
                NK_CURVE* crv = e->edge ? e->edge : e->twin ? e->twin->edge : nullptr;
                NK_PT_CRV_REC rec{};
                int perr = 0;
                if (crv && nk_pt_crv_ep(P, crv, nullptr, tol, &rec, &perr)) {
                    // The interior candidate first, then the nearer end.
                    const bool near = rec.near_hit && rec.d_near < tol;
                    if (near || (rec.end_hit && rec.d_end < tol)) {
                        if (te)
                            *te = e;
                        if (t)
                            *t = near ? rec.t_near : rec.t_end;
                        if (Q)
                            nk_v_copy(near ? rec.P_near : rec.P_end, Q, 3);
                        return 1;
                    }
                }
                e = e->next;
            } while (e && e != b->te0);
        b = b->next;
    } while (b && b != face->bnd0);
    return 0;
}
