// nk_f_cyl_pln: a cylinder face and a plane face. A plane across the axis
// cuts an ellipse or circle, built exactly: the arc of a cross-section
// circle between an entry and an exit crossing, its control points moved
// along the axis into the plane (a parallel projection keeps a rational
// spline's shape), split where its height along the axis inflects. A plane
// along the axis touches or cuts the cylinder in straight rulings.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_bs_alg.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/faceface/nk_xff_util.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>
#include <vector>

namespace {

struct CylPln {
    NK_FFSEG_ENTRY* pair;
    int* vid;
    double ftol;
    int code;         // 1 ellipse, 2 circle
    int runs_u;       // 1 when u runs around the axis
    NK_CURVE* circle; // a whole cross-section, owned
    const double* a;  // unit axis
    const double* O;  // the plane's origin and unit normal
    const double* N;
    NK_TEDL** ringA;
    NK_TEDL** ringB;
};

// Moves a control point (len doubles, homogeneous when hom) along a onto
// the plane, or to X when X is given.
void move_cp(double* Pw, int hom, const double* X, const double* a, const double* O,
             const double* N)
{
    const double w = hom ? Pw[3] : 1.0;
    double P[3];
    for (int c = 0; c < 3; ++c)
        P[c] = Pw[c] / w;
    if (X)
        nk_v_copy(X, P, 3);
    else
        nk_v_add_sc(P, nk_v_difdot(O, P, N, 3) / nk_v_dot(a, N, 3), a, P, 3);
    for (int c = 0; c < 3; ++c)
        Pw[c] = P[c] * w;
}

NK_CURVE* cyl_pln_crv(NK_FFSEGD* s, NK_FFSEGD* e, CylPln* c, int* err)
{
    NK_CURVE* crv = nk_ffx_circ_sub(s, e, c->runs_u ? 0 : 1, c->circle);
    if (!crv)
        return nullptr;
    NK_SPLINE* bs = crv->bs0;
    const int hom = bs->rat == -1;
    for (NK_NODE* p = bs->node0; p; p = p->next) {
        if (!p->Pw)
            continue;
        move_cp(p->Pw, hom, p == bs->node0 ? s->P : !p->next ? e->P : nullptr, c->a, c->O, c->N);
    }
    nk_bs_ins_infl(bs, c->a, err);
    if (*err) {
        nk_free_crv(&crv);
        return nullptr;
    }
    nk_set_bs_box(bs);
    nk_set_crv_box(crv);
    return crv;
}

// The straight parameter of the cylinder as an affine function of the
// height along a: v = lo + (h - h0) * f. False when the straight direction
// is not one span of degree 1 (its parameter need not be affine then).
bool cyl_height_map(NK_SURFACE* srf, int k, const double* a, double* lo, double* h0, double* f)
{
    const int j = 1 - k;
    if ((j ? srf->mv : srf->mu) != 1 || (j ? srf->nv : srf->nu) != 1)
        return false;
    double ur[2], vr[2], S0[3], S1[3];
    nk_srf_domain(srf, ur, vr);
    const double* rk = k ? vr : ur;
    const double* rj = j ? vr : ur;
    double uv0[2], uv1[2];
    uv0[k] = uv1[k] = rk[0];
    uv0[j] = rj[0];
    uv1[j] = rj[1];
    if (nk_eval_srf_pt(uv0[0], uv0[1], srf, S0) < 0 || nk_eval_srf_pt(uv1[0], uv1[1], srf, S1) < 0)
        return false;
    *h0 = nk_v_dot(S0, a, 3);
    const double dh = nk_v_dot(S1, a, 3) - *h0;
    if (!(std::fabs(dh) > nk_tol.dist) || !(rj[1] > rj[0]))
        return false;
    *lo = rj[0];
    *f = (rj[1] - rj[0]) / dh;
    return true;
}

// The parameter curve on the cylinder of a section piece E, made exactly.
// E is an arc of the cross-section circle, reparametrised affinely and
// moved along the axis, so along E the circular parameter k runs linearly
// from uv0 to uv1, and the straight parameter, affine in the height, is a
// rational function with E's own weights. With w E's weight, (u w, v w)
// over w is rational of one degree more than E. Every span's ends and
// middle are checked on the surface against E within tol; NULL when the
// cylinder's straight direction is not affine or a check fails (the caller
// then fits the curve).
NK_CURVE* cyl_sec_pcrv(NK_CURVE* E, NK_SURFACE* srf, int k, const double* a, const double* uv0,
                       const double* uv1, double tol)
{
    double lo = 0, h0 = 0, f = 0;
    NK_BS_ROWS r;
    if (!E || E->nbs != 1 || !cyl_height_map(srf, k, a, &lo, &h0, &f) ||
        !nk_bs_rows_get(E->bs0, &r) || r.dim != 3)
        return nullptr;
    const std::vector<double> brk = nk_bs_rows_breaks(r);
    if (brk.size() < 2)
        return nullptr;
    const int m = r.m, g = 4;
    const double t0 = brk.front(), t1 = brk.back();
    const double du = (uv1[k] - uv0[k]) / (t1 - t0);
    std::vector<double> bez((size_t)(m + 1) * g), rows;
    rows.reserve((brk.size() - 1) * (size_t)(m + 2) * 3);
    for (size_t i = 0; i + 1 < brk.size(); ++i) {
        if (!nk_bs_rows_bez(r, brk[i], brk[i + 1], bez.data()))
            return nullptr;
        // (v w, w) rows raised one degree; u w as the product of the
        // linear u and w.
        std::vector<double> vw((size_t)(m + 1) * 2), w((size_t)m + 1);
        for (int q = 0; q <= m; ++q) {
            const double* B = &bez[(size_t)q * g];
            if (!(B[3] > 0))
                return nullptr;
            vw[(size_t)q * 2] = (lo + (nk_v_dot(B, a, 3) / B[3] - h0) * f) * B[3];
            vw[(size_t)q * 2 + 1] = w[(size_t)q] = B[3];
        }
        nk_bez_rows_raise(vw, m, m + 1, 2);
        const double ul[2] = {uv0[k] + (brk[i] - t0) * du, uv0[k] + (brk[i + 1] - t0) * du};
        std::vector<double> uw((size_t)m + 2);
        nk_bez_rows_scale(ul, 1, w.data(), m, 1, uw.data());
        for (int q = 0; q <= m + 1; ++q) {
            double row[3];
            row[k] = uw[(size_t)q];
            row[1 - k] = vw[(size_t)q * 2];
            row[2] = vw[(size_t)q * 2 + 1];
            rows.insert(rows.end(), row, row + 3);
        }
    }
    NK_BS_ROWS out;
    nk_bs_rows_from_bez(2, m + 1, brk, rows, &out);
    NK_SPLINE* bs = nk_bs_rows_make(out, -1);
    if (!bs)
        return nullptr;
    for (size_t i = 0; i + 1 < brk.size(); ++i)
        for (double t : {brk[i], 0.5 * (brk[i] + brk[i + 1]), brk[i + 1]}) {
            double uv[2], S[3], P[3];
            if (nk_eval_bs_pt(t, bs, uv) < 0 || nk_eval_srf_pt(uv[0], uv[1], srf, S) < 0 ||
                nk_eval_bs_pt(t, E->bs0, P) < 0 || !(nk_v_dist(S, P, 3) <= tol)) {
                nk_bs_free(&bs);
                return nullptr;
            }
        }
    nk_set_bs_box(bs);
    return nk_bs_to_crv(bs);
}

void cyl_pln_edge(NK_FFSEGD* s, NK_FFSEGD* e, const double* Z, double ang, void* data, int* err)
{
    (void)Z, (void)ang;
    CylPln* c = (CylPln*)data;
    NK_CURVE* E = cyl_pln_crv(s, e, c, err);
    if (!E)
        return;
    // An ellipse's curve on the cylinder is exact; it is checked against
    // the tolerance a fitted curve would meet (the crossings' points, E's
    // ends, may lie a little off the cylinder).
    NK_CURVE* PA = c->code == 1 ? cyl_sec_pcrv(E, c->pair->fA->srf, c->runs_u ? 0 : 1, c->a,
                                               s->uvA, e->uvA, std::fmin(c->ftol, kPcrvFitTol))
                                : nullptr;
    if (PA)
        nk_ffx_pln_edge(E, PA, c->ftol, s, e, c->pair, c->vid, c->ftol, c->ringA, c->ringB, err);
    else
        nk_ffx_conic_edge(E, c->code == 2, s, e, c->pair, c->vid, c->ftol, c->ringA, c->ringB,
                          err);
}

}  // namespace

void nk_ffx_tan_ruling(NK_FFSEG_ENTRY* pair, int code, int tan_code, int sense, const double* P1,
                       const double* P2, NK_TEDL** ringA, NK_TEDL** ringB)
{
    if (nk_v_dist(P1, P2, 3) < nk_tol.dist || !pair->segs)
        return;
    const int fa = pair->fA->flipnorm, same = fa == pair->fB->flipnorm;
    const int g = (sense == 1) == (fa != 0) ? 2 : -2;
    const int h = (code == tan_code) != (same != 0) ? g : -g;
    nk_ffx_line_segs(pair, P1, pair->segs->T, nk_tol.dist, nk_tol.cos_ang, 1, g, g, h, h, ringA,
                     ringB);
}

void nk_ffx_two_rulings(NK_FFSEG_ENTRY* pair, int negate, const double* P1, const double* D1,
                        const double* P2, const double* D2, NK_TEDL** ringA, NK_TEDL** ringB)
{
    double E1[3], E2[3];
    nk_v_scale(negate ? -1.0 : 1.0, D1, E1, 3);
    nk_v_scale(negate ? -1.0 : 1.0, D2, E2, 3);
    nk_ffx_line_segs(pair, P1, E1, nk_tol.dist, nk_tol.cos_ang, 0, 1, -1, -1, 1, ringA, ringB);
    nk_ffx_line_segs(pair, P2, E2, nk_tol.dist, nk_tol.cos_ang, 0, 1, -1, -1, 1, ringA, ringB);
}

int nk_f_cyl_pln(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** ringA, NK_TEDL** ringB,
                 int* err)
{
    *ringA = *ringB = nullptr;
    if (!pair->segs)
        return 1;
    NK_SURFACE* sA = pair->fA->srf;
    NK_SURFACE* sB = pair->fB->srf;
    NK_SRF_ANA *a = nullptr, *b = nullptr;
    if (!nk_ffx_pln_pair_ana(pair, 2, &a, &b, err))
        return 1;
    double P[3], Q[3], R[3], S[3], P2[3], R2[3], T[3];
    const int code = nk_pln_cyl_rel(sB, sA, &b->pln, &a->cyl, nk_tol.dist, P, Q, R, S, P2, R2, T);
    const int same = pair->fA->flipnorm == pair->fB->flipnorm;
    if (code == 3 || code == 4) {
        nk_ffx_tan_ruling(pair, code, 3, a->cyl.sense, P, Q, ringA, ringB);
    } else if (code == 5) {
        nk_ffx_two_rulings(pair, same, P, R, S, R2, ringA, ringB);
    } else if (code == 1 || code == 2) {
        CylPln c{pair, vid, ftol, code, sA->mu == 2, nullptr, a->cyl.A, b->pln.O, b->pln.N,
                 ringA, ringB};
        double ur[2], vr[2];
        nk_srf_domain(sA, ur, vr);
        NK_SPLINE* iso = c.runs_u ? nk_srf_iso(1, vr[0], sA, nullptr) : nk_srf_iso(0, ur[0], sA, nullptr);
        c.circle = iso ? nk_bs_to_crv(iso) : nullptr;
        if (!c.circle)
            return 1;
        nk_ffx_circ_walk(pair, T, b->pln.N, nk_tol.dist, cyl_pln_edge, &c, err);
        nk_free_crv(&c.circle);
    }
    return 1;
}
