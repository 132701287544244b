// nk_xff_util: what the closed-form face pairs share to turn a known
// intersection curve into trimmed edges on two faces: record tolerances and
// the circular walk from entry to exit crossings, side classification of a
// piece, pending pieces and their joining, crossing-point tables, span-wise
// parameter curves, seam ends, record ordering and sorted-value cleanup.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_x_sweep.h"
#include "kernel/faceface/nk_xff_util.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/topology/nk_face_pt.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_sh_isect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const double kTwoPi = 2.0 * M_PI;
const double kNormTol = 1e-7;  // normal agreement, point on surface

// Appends e at the end of *ring (the ring's first entry when it was empty).
NK_TEDL* tedl_append(NK_TEDL** ring, int V_id0, int V_id1, NK_TEDGE* te, int tan0, int tan1,
                     int lhs, int rhs)
{
    NK_TEDL* r = *ring ? nk_bld_tedl(*ring, (*ring)->prev, V_id0, V_id1, te, tan0, tan1, lhs, rhs)
                       : nk_bld_tedl(nullptr, nullptr, V_id0, V_id1, te, tan0, tan1, lhs, rhs);
    if (r && !*ring)
        *ring = r;
    return r;
}

// Point and unit-free tangent of the callback at t, tangent negated when
// rev.
void eval_cb(NK_FFX_EVAL eval, void* data, double t, int rev, double* P, double* T)
{
    eval(t, data, P, T);
    if (rev)
        nk_v_scale(-1.0, T, T, 3);
}

// The unit normals of both surfaces at P, the tangency code of their dot
// product (1 parallel, -1 opposed, 0 neither) and, with T, the side value
// nA . (nB x T).
int class_at(const double* P, const double* T, NK_SURFACE* sA, NK_SURFACE* sB, double* s, int* err)
{
    double uvA[2] = {0, 0}, uvB[2] = {0, 0}, nA[3], nB[3], Q[3];
    nk_pt_on_srf(sA, P, &uvA[0], &uvA[1], kNormTol, err);
    if (*err)
        return 0;
    nk_pt_on_srf(sB, P, &uvB[0], &uvB[1], kNormTol, err);
    if (*err)
        return 0;
    if (nk_srf_norm_sgn(uvA[0], uvA[1], sA, 0, nA) < 0 ||
        nk_srf_norm_sgn(uvB[0], uvB[1], sB, 0, nB) < 0)
        return 0;
    const double d = nk_v_dot(nA, nB, 3);
    if (s && T) {
        nk_v_cross(nB, T, Q);
        *s = nk_v_dot(nA, Q, 3);
    }
    if (std::fabs(1.0 - d) < kNormTol)
        return 1;
    if (std::fabs(1.0 + d) < kNormTol)
        return -1;
    return 0;
}

// The classification from the three points and tangents of a piece.
int class_pts(const double (*P)[3], const double (*T)[3], NK_FACE* fA, NK_FACE* fB, int* ff_tan0,
              int* ff_tan1, int* lhs, int* rhs, int* mid_tan, int* err)
{
    NK_SURFACE* sA = fA->srf;
    NK_SURFACE* sB = fB->srf;
    double s = 0;
    *ff_tan0 = class_at(P[0], nullptr, sA, sB, nullptr, err);
    if (*err)
        return 0;
    *ff_tan1 = class_at(P[2], nullptr, sA, sB, nullptr, err);
    if (*err)
        return 0;
    const int m = class_at(P[1], T[1], sA, sB, &s, err);
    if (*err)
        return 0;
    *mid_tan = m != 0;
    if (*mid_tan)
        return 0;
    *lhs = s > 0 ? 1 : -1;
    *rhs = -*lhs;
    return 1;
}

// 1 when b continues a (see nk_ffpc_merge_all).
int ffpc_joins(const NK_FFPC* a, const NK_FFPC* b)
{
    auto same_kind = [](const NK_SPLINE* x, const NK_SPLINE* y) {
        return x && y && x->m == y->m && (x->rat != 0) == (y->rat != 0);
    };
    auto ends_meet = [](NK_SPLINE* x, NK_SPLINE* y) {
        double P[2], Q[2];
        return nk_eval_bs_pt(*x->noden->t, x, P) >= 0 && nk_eval_bs_pt(*y->node0->t, y, Q) >= 0 &&
               nk_q_pt_eq_eps(P, Q, 1e-10, 2);
    };
    return a->V_id1 == b->V_id0 && same_kind(a->bs, b->bs) && a->ff_tan1 == 0 &&
           b->ff_tan0 == 0 && same_kind(a->pcA, b->pcA) && ends_meet(a->pcA, b->pcA) &&
           same_kind(a->pcB, b->pcB) && ends_meet(a->pcB, b->pcB);
}

// Appends b's splines to a's, takes b's end id and frees b's record: 1, or
// 0 (nothing changed) when a join fails.
int ffpc_join(NK_FFPC* a, NK_FFPC* b)
{
    NK_SPLINE* x = b->bs;
    NK_SPLINE* y = b->pcA;
    NK_SPLINE* z = b->pcB;
    // The join answers the form and leaves a refused piece where it was.
    nk_bs_join(a->bs, &x);
    if (x)
        return 0;
    nk_bs_join(a->pcA, &y);
    nk_bs_join(a->pcB, &z);
    nk_free((void**)&y);
    nk_free((void**)&z);
    a->V_id1 = b->V_id1;
    b->bs = b->pcA = b->pcB = nullptr;
    nk_ffpc_free(&b);
    return 1;
}

// Module-free state of one record sort.
struct SortCtx {
    NK_FFX_KEY key;
    void* data;
};

// Whether a crossing record on a closed seam of face A's surface is at the
// wrong one of the point's two places to bound a piece: an entry whose
// curve leaves the parameter rectangle across the seam there, or an exit
// whose curve comes in across it. The piece starts or ends at the other
// place. Records without a parameter direction are kept.
bool rec_across_seam(const NK_FFSEGD* r, const NK_FFSEG_ENTRY* pair, bool entry)
{
    NK_SURFACE* srf = pair && pair->fA ? pair->fA->srf : nullptr;
    if (!srf)
        return false;
    double d[2][2];
    nk_srf_domain(srf, d[0], d[1]);
    const int form[2] = {srf->formu, srf->formv};
    for (int k = 0; k < 2; ++k) {
        if (form[k] <= 0)
            continue;
        const double eps = 1e-9 * std::fmax(1.0, d[k][1] - d[k][0]);
        double out;
        if (std::fabs(r->uvA[k] - d[k][0]) < eps)
            out = -r->duvA[k];
        else if (std::fabs(r->uvA[k] - d[k][1]) < eps)
            out = r->duvA[k];
        else
            continue;
        if (entry ? out > 1e-9 : out < -1e-9)
            return true;
    }
    return false;
}

}  // namespace

double nk_ffx_rec_tol(const NK_FFSEGD* rec)
{
    double t = nk_tol.dist;
    if (rec->teA)
        t = std::fmax(t, std::fmax(rec->teA->e_tol, rec->teA->pe_tol));
    if (rec->teB)
        t = std::fmax(t, std::fmax(rec->teB->e_tol, rec->teB->pe_tol));
    return t;
}

int nk_ffx_rec_circ_ang(const NK_FFSEGD* rec, const double* C, const double* X, const double* Y,
                        const double* Z, double tol, double sin_tol, double* ang)
{
    double w[3];
    nk_v_sub(rec->P, C, w, 3);
    if (std::fabs(nk_v_dot(w, Z, 3)) > tol || std::fabs(nk_v_dot(rec->T, Z, 3)) > sin_tol)
        return 0;
    const double x = nk_v_dot(w, X, 3), y = nk_v_dot(w, Y, 3);
    if (x * x + y * y < tol * tol)
        return 0;
    double a = std::atan2(y, x);
    if (a < 0)
        a += kTwoPi;
    *ang = a;
    return 1;
}

namespace {

// The distance of rec's point from the axis through C along unit Z.
double rec_radius(const NK_FFSEGD* rec, const double* C, const double* Z)
{
    double w[3], q[3];
    nk_v_sub(rec->P, C, w, 3);
    nk_v_add_sc(w, -nk_v_dot(w, Z, 3), Z, q, 3);
    return nk_v_len(q, 3);
}

// nk_ffx_circ_exit among the records at distance rad from the axis (within
// tol); rad <= 0 takes every record in the circle's plane.
NK_FFSEGD* circ_exit_r(const NK_FFSEGD* entry, const double* C, const double* X, const double* Y,
                       const double* Z, double tol, double sin_tol, double rad,
                       NK_FFSEG_ENTRY* pair, double* ang)
{
    *ang = 0;
    NK_FFSEGD* best = nullptr;
    double best_a = 0;
    NK_FFSEGD* r = pair ? pair->segs : nullptr;
    if (!r)
        return nullptr;
    do {
        double a;
        if (r != entry && r->dir > 0 && !rec_across_seam(r, pair, false) &&
            nk_ffx_rec_circ_ang(r, C, X, Y, Z, tol, sin_tol, &a) &&
            (rad <= 0 || std::fabs(rec_radius(r, C, Z) - rad) <= tol)) {
            if (r->V_id0 == entry->V_id0)
                a = kTwoPi;
            if (a > 0 && (!best || a < best_a)) {
                best = r;
                best_a = a;
            }
        }
        r = r->next;
    } while (r != pair->segs);
    *ang = best ? best_a : 0;
    return best;
}

}  // namespace

NK_FFSEGD* nk_ffx_circ_exit(const NK_FFSEGD* entry, const double* C, const double* X,
                            const double* Y, const double* Z, double tol, double sin_tol,
                            NK_FFSEG_ENTRY* pair, double* ang)
{
    return circ_exit_r(entry, C, X, Y, Z, tol, sin_tol, 0.0, pair, ang);
}

NK_FFSEGD* nk_ffx_circ_entry_exit(const NK_FFSEGD* s, const double* C, const double* ax,
                                  NK_FFSEG_ENTRY* pair, double* Z, double* ang)
{
    double X[3], Y[3], d[3], w[3];
    nk_v_sub(s->P, C, d, 3);
    if (!nk_v_unit_tol(d, X, 3, nk_tol.dist))
        return nullptr;
    nk_v_cross(X, s->T, w);
    nk_v_scale(nk_v_dot(w, ax, 3) > 0 ? 1.0 : -1.0, ax, Z, 3);
    nk_v_cross(Z, X, Y);
    const double tol = nk_ffx_rec_tol(s);
    return nk_ffx_rec_circ_ang(s, C, X, Y, Z, tol, nk_tol.sin_ang, ang)
               ? nk_ffx_circ_exit(s, C, X, Y, Z, tol, nk_tol.sin_ang, pair, ang)
               : nullptr;
}

void nk_ffx_circ_walk(NK_FFSEG_ENTRY* pair, const double* C, const double* N, double dist,
                      NK_FFX_ARC_FN fn, void* data, int* err)
{
    NK_FFSEGD* r0 = pair ? pair->segs : nullptr;
    if (!r0)
        return;
    double w[3], d[3], Z[3];
    nk_v_sub(r0->P, C, d, 3);
    nk_v_cross(d, r0->T, w);
    nk_v_scale(nk_v_dot(w, N, 3) > 0 ? 1.0 : -1.0, N, Z, 3);
    NK_FFSEGD* r = r0;
    do {
        if (r->dir < 0 && !rec_across_seam(r, pair, true)) {
            double X[3], Y[3], ang;
            nk_v_sub(r->P, C, d, 3);
            if (!nk_v_unit_tol(d, X, 3, dist))
                return;
            nk_v_cross(Z, X, Y);
            const double tol = nk_ffx_rec_tol(r);
            double a0;
            if (nk_ffx_rec_circ_ang(r, C, X, Y, Z, tol, nk_tol.sin_ang, &a0)) {
                NK_FFSEGD* e = nk_ffx_circ_exit(r, C, X, Y, Z, tol, nk_tol.sin_ang, pair, &ang);
                if (e) {
                    fn(r, e, Z, ang, data, err);
                    if (*err)
                        return;
                }
            }
        }
        r = r->next;
    } while (r != r0);
}

void nk_ffx_circ_walk_r(NK_FFSEG_ENTRY* pair, const double* C, const double* N, double rad,
                        NK_FFX_ARC_FN fn, void* data, int* err)
{
    NK_FFSEGD* r = pair ? pair->segs : nullptr;
    if (!r)
        return;
    do {
        const double tol = nk_ffx_rec_tol(r);
        double d[3], X[3], Y[3], Z[3], w[3], a0, ang;
        nk_v_sub(r->P, C, d, 3);
        if (r->dir < 0 && !rec_across_seam(r, pair, true) && nk_v_unit_tol(d, X, 3, tol) &&
            std::fabs(rec_radius(r, C, N) - rad) <= tol) {
            // Circles of one pair may run opposite ways: each entry turns
            // the way its own curve leaves it.
            nk_v_cross(X, r->T, w);
            nk_v_scale(nk_v_dot(w, N, 3) > 0 ? 1.0 : -1.0, N, Z, 3);
            nk_v_cross(Z, X, Y);
            if (nk_ffx_rec_circ_ang(r, C, X, Y, Z, tol, nk_tol.sin_ang, &a0)) {
                NK_FFSEGD* e = circ_exit_r(r, C, X, Y, Z, tol, nk_tol.sin_ang, rad, pair, &ang);
                if (e) {
                    fn(r, e, Z, ang, data, err);
                    if (*err)
                        return;
                }
            }
        }
        r = r->next;
    } while (r != pair->segs);
}

int nk_srf_norm_sgn(double u, double v, NK_SURFACE* srf, int negate, double* N)
{
    double P[3];
    const int r = nk_srf_pt_norm(u, v, srf, P, N);
    if (r >= 0 && negate)
        nk_v_scale(-1.0, N, N, 3);
    return r;
}

int nk_ffx_cb_class(double t0, double t1, NK_FFX_EVAL eval, void* data, NK_FACE* fA, NK_FACE* fB,
                    int* ff_tan0, int* ff_tan1, int* lhs, int* rhs, int* mid_tan, int* err)
{
    const int rev = t1 < t0;
    double P[3][3], T[3][3];
    eval_cb(eval, data, t0, rev, P[0], T[0]);
    eval_cb(eval, data, 0.5 * (t0 + t1), rev, P[1], T[1]);
    eval_cb(eval, data, t1, rev, P[2], T[2]);
    return class_pts(P, T, fA, fB, ff_tan0, ff_tan1, lhs, rhs, mid_tan, err);
}

int nk_ffx_bs_class(NK_SPLINE* bs, NK_FACE* fA, NK_FACE* fB, int* ff_tan0, int* ff_tan1, int* lhs,
                    int* rhs, int* mid_tan, int* err)
{
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    const double ts[3] = {t0, 0.5 * (t0 + t1), t1};
    double P[3][3], T[3][3];
    for (int i = 0; i < 3; ++i)
        if (nk_eval_bs_d1(ts[i], bs, P[i], T[i]) < 0)
            return 0;
    return class_pts(P, T, fA, fB, ff_tan0, ff_tan1, lhs, rhs, mid_tan, err);
}

// ---- edges ----------------------------------------------------------------------

int nk_ffx_edge_pair(NK_CURVE* E, NK_CURVE* PA, double tA, NK_CURVE* PB, double tB,
                     const NK_FFSEGD* s, const NK_FFSEGD* e, int* vid, int lhsA, int rhsA,
                     int lhsB, int rhsB, NK_TEDL** ringA, NK_TEDL** ringB)
{
    if (!E || !PA || !PB) {
        nk_free_crv(&E);
        nk_free_crv(&PA);
        nk_free_crv(&PB);
        return 0;
    }
    NK_TEDGE* teA = nk_bld_te(nullptr, nullptr, nullptr, E, 0, 0, 0, 0, PA, tA, nullptr);
    NK_TEDGE* teB = teA ? nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, PB, tB, teA)
                        : nullptr;
    if (!teA || !teB) {
        if (teA)
            nk_free_te(&teA);
        else {
            nk_free_crv(&E);
            nk_free_crv(&PA);
        }
        nk_free_crv(&PB);
        return -1;
    }
    int id0, id1, tan0 = 0, tan1 = 0;
    if (s && e) {
        id0 = s->V_id0;
        id1 = e->V_id0;
        tan0 = s->tcode;
        tan1 = e->tcode;
    } else {
        id0 = id1 = ++*vid;
        lhsB = lhsA = 1;
        rhsB = rhsA = -1;
    }
    NK_TEDL* a = tedl_append(ringA, id0, id1, teA, tan0, tan1, lhsA, rhsA);
    NK_TEDL* b = a ? tedl_append(ringB, id0, id1, teB, tan0, tan1, lhsB, rhsB) : nullptr;
    if (!a) {
        nk_free_te(&teB);
        nk_free_te(&teA);
    }
    return a && b ? 1 : -1;
}

// ---- pending pieces ---------------------------------------------------------------

NK_FFPC* nk_ffpc_push(NK_SPLINE* bs, NK_SPLINE* pcA, NK_SPLINE* pcB, int V_id0, int V_id1,
                      int ff_tan0, int ff_tan1, int lhs, int rhs, int gcon, double e_tol,
                      double pe_tolA, double pe_tolB, NK_FFPC** list)
{
    NK_FFPC* p = (NK_FFPC*)nk_mem_alloc(sizeof(NK_FFPC));
    if (!p)
        return nullptr;
    *p = NK_FFPC{*list, bs, pcA, pcB, V_id0, V_id1, ff_tan0, ff_tan1, lhs, rhs, gcon, e_tol,
                 pe_tolA, pe_tolB};
    *list = p;
    return p;
}

void nk_ffpc_free(NK_FFPC** p)
{
    if (!p || !*p)
        return;
    nk_free((void**)&(*p)->bs);
    nk_free((void**)&(*p)->pcA);
    nk_free((void**)&(*p)->pcB);
    nk_mem_free((void**)p, sizeof(NK_FFPC));
}

void nk_ffpc_free_all(NK_FFPC** list)
{
    while (list && *list) {
        NK_FFPC* n = (*list)->next;
        nk_ffpc_free(list);
        *list = n;
    }
}

// p (not in rest) merged into rest: see the header. Iterative over rest so
// that long lists do not recurse deeply.
static NK_FFPC* ffpc_merge(NK_FFPC* p, NK_FFPC* rest)
{
    p->next = nullptr;
    NK_FFPC** link = &rest;
    while (*link) {
        NK_FFPC* q = *link;
        if (ffpc_joins(p, q)) {
            NK_FFPC* after = q->next;
            if (ffpc_join(p, q)) {
                *link = after;
                continue;
            }
        } else if (ffpc_joins(q, p) && ffpc_join(q, p)) {
            p = q;
            *link = q->next;
            p->next = nullptr;
            continue;
        }
        link = &q->next;
    }
    *link = p;
    return rest;
}

NK_FFPC* nk_ffpc_merge_all(NK_FFPC* list)
{
    // From the bottom of the stack up, each piece merged into the merged rest.
    std::vector<NK_FFPC*> v;
    for (NK_FFPC* p = list; p; p = p->next)
        v.push_back(p);
    NK_FFPC* rest = nullptr;
    for (size_t i = v.size(); i-- > 0;)
        rest = ffpc_merge(v[i], rest);
    return rest;
}

int nk_ffpc_emit(NK_FFPC* list, NK_TEDL** ringA, NK_TEDL** ringB)
{
    int rc = 0;
    while (list) {
        NK_FFPC* p = list;
        list = p->next;
        NK_CURVE* E = p->bs ? nk_bs_to_crv(p->bs) : nullptr;
        NK_CURVE* PA = p->pcA ? nk_bs_to_crv(p->pcA) : nullptr;
        NK_CURVE* PB = p->pcB ? nk_bs_to_crv(p->pcB) : nullptr;
        p->bs = E ? nullptr : p->bs;
        p->pcA = PA ? nullptr : p->pcA;
        p->pcB = PB ? nullptr : p->pcB;
        NK_TEDGE* teA = E && PA && PB ? nk_bld_te(nullptr, nullptr, nullptr, E, p->e_tol, 0, p->gcon,
                                                  0, PA, p->pe_tolA, nullptr)
                                      : nullptr;
        NK_TEDGE* teB = teA ? nk_bld_te(nullptr, nullptr, nullptr, nullptr, p->e_tol, 0, p->gcon, 0,
                                        PB, p->pe_tolB, teA)
                            : nullptr;
        NK_TEDL* a = teB ? tedl_append(ringA, p->V_id0, p->V_id1, teA, p->ff_tan0, p->ff_tan1,
                                       p->lhs, p->rhs)
                         : nullptr;
        NK_TEDL* b = a ? tedl_append(ringB, p->V_id0, p->V_id1, teB, p->ff_tan0, p->ff_tan1,
                                     -p->lhs, -p->rhs)
                       : nullptr;
        if (!b) {
            if (teB && !a)
                nk_free_te(&teB);
            if (teA && !a)
                nk_free_te(&teA);
            if (!teA) {
                nk_free_crv(&E);
                nk_free_crv(&PA);
            }
            if (!teB)
                nk_free_crv(&PB);
            rc = -1;
        } else {
            *ringA = a;
            *ringB = b;
        }
        nk_ffpc_free(&p);
        if (rc)
            break;
    }
    nk_ffpc_free_all(&list);
    return rc;
}

void nk_ffpc_emit_or_free(NK_FFPC* list, int merge, NK_TEDL** ringA, NK_TEDL** ringB, int* err)
{
    if (*err) {
        nk_ffpc_free_all(&list);
        return;
    }
    if (merge)
        list = nk_ffpc_merge_all(list);
    if (nk_ffpc_emit(list, ringA, ringB) < 0)
        *err = 1;
}

// ---- crossing-point tables ------------------------------------------------------

int nk_pts_find(const std::vector<double>& P, int n)
{
    const double* q = &P[3 * (size_t)n];
    for (int i = 0; i < n; ++i)
        if (nk_q_pt_eq_eps2(&P[3 * (size_t)i], q, 1e-12, 3))
            return i;
    return n;
}

int nk_pts_is_new(const std::vector<double>& P, int n)
{
    return nk_pts_find(P, n) == n;
}

void nk_ffx_rec_pts(NK_FFSEG_ENTRY* pair, std::vector<double>* P)
{
    NK_FFSEGD* r = pair ? pair->segs : nullptr;
    if (!r)
        return;
    do {
        const int n = (int)(P->size() / 3);
        P->insert(P->end(), r->P, r->P + 3);
        if (!nk_pts_is_new(*P, n))
            P->resize(3 * (size_t)n);
        r = r->next;
    } while (r != pair->segs);
}

void nk_ffx_rec_table(NK_FFSEG_ENTRY* pair, NK_FFX_PTAB* tab)
{
    tab->P.clear();
    tab->T.clear();
    tab->ids.clear();
    NK_FFSEGD* r = pair ? pair->segs : nullptr;
    if (!r)
        return;
    const double sg = pair->fA->flipnorm == pair->fB->flipnorm ? 1.0 : -1.0;
    do {
        const int n = (int)tab->ids.size();
        tab->P.insert(tab->P.end(), r->P, r->P + 3);
        if (nk_pts_find(tab->P, n) == n) {
            for (int k = 0; k < 3; ++k)
                tab->T.push_back(sg * r->T[k]);
            tab->ids.push_back(r->V_id0);
        } else {
            tab->P.resize(3 * (size_t)n);
        }
        r = r->next;
    } while (r != pair->segs);
}

// The id of one end point: an earlier point's, else a new one.
static int end_vid(NK_FFX_PTAB* tab, const double* P, const double* T, int* vid)
{
    const int n = (int)tab->ids.size();
    tab->P.insert(tab->P.end(), P, P + 3);
    const int i = nk_pts_find(tab->P, n);
    if (i < n) {
        tab->P.resize(3 * (size_t)n);
        return tab->ids[(size_t)i];
    }
    tab->T.insert(tab->T.end(), T, T + 3);
    tab->ids.push_back(++*vid);
    return *vid;
}

void nk_ffx_cb_end_vids(double t0, double t1, NK_FFX_EVAL eval, void* data, NK_FFX_PTAB* tab,
                        int* vid, int* id0, int* id1)
{
    const int rev = t1 < t0;
    double P[3], T[3];
    eval_cb(eval, data, t0, rev, P, T);
    *id0 = end_vid(tab, P, T, vid);
    eval_cb(eval, data, t1, rev, P, T);
    *id1 = end_vid(tab, P, T, vid);
}

// ---- parameter curves -------------------------------------------------------------

int nk_srf_span_of_bez(NK_SURFACE* srf, NK_SPLINE* piece)
{
    const double t0 = *piece->node0->t, t1 = *piece->noden->t;
    int placed = 0;
    double uv[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const double f = k == 0 ? 0.25 : 0.75;
        double P[3];
        if (nk_eval_bs_pt((1 - f) * t0 + f * t1, piece, P) < 0)
            continue;
        int err = 0;
        double u = 0, v = 0;
        if (!nk_pt_on_srf_snap(srf, P, &u, &v, nk_tol.dist, &err) || err) {
            err = 0;
            double g[2] = {0, 0};
            if (nk_srf_pt_global(srf, P, g, &err) <= 0 || err)
                continue;
            u = g[0];
            v = g[1];
        }
        if (!nk_srf_find_span(u, v, srf))
            continue;
        placed = 1;
        uv[0] = u;
        uv[1] = v;
        NK_SNODE* s = srf->node;
        if (!s || !s->unext || !s->vnext)
            continue;
        const double kt = nk_tol.knot;
        if (uv[0] - *s->u > kt && *s->unext->u - uv[0] > kt && uv[1] - *s->v > kt &&
            *s->vnext->v - uv[1] > kt)
            return 1;
    }
    if (placed)
        nk_srf_find_span(uv[0], uv[1], srf);
    return placed;
}

NK_CURVE* nk_ffx_pcrv_fit(double ftol, NK_SURFACE* srf, NK_CURVE* E, int* err)
{
    if (!srf || !E || !E->bs0)
        return nullptr;
    ftol = std::fmin(ftol, kPcrvFitTol);
    NK_SPLINE* B = E->bs0;
    // Surfaces with a closed-form inverse: conic spans halved until their
    // images follow the curve, far cheaper than fitting cubics to inverted
    // samples; the span fitting below is the fallback.
    const int kind = nk_srf_ana_kind(srf);
    if (E->nbs == 1 && (kind == 1 || kind == 21 || (kind >= 2 && kind <= 5))) {
        int e = 0;
        NK_SPLINE* bs = nk_xf_pcrv_fit(B, srf, ftol, &e);
        if (bs && !e)
            return nk_bs_to_crv(bs);
        nk_free((void**)&bs);
    }
    NK_SPLINE* ring = nullptr;
    bool failed = false;
    for (NK_NODE* p = B->node0; p && p != B->noden && !failed; p = p->next) {
        if (!p->next || *p->next->t == *p->t)
            continue;
        NK_NODE* keep = B->node;
        B->node = p;
        NK_SPLINE* piece = nk_bs_get_bez(B, nullptr);
        B->node = keep;
        failed = true;
        if (!piece)
            break;
        if (nk_srf_span_of_bez(srf, piece)) {
            NK_SURFACE* patch = nk_srf_span_bez(srf, nullptr, err);
            if (patch && !*err) {
                patch->stype = srf->stype;
                nk_set_sbox(patch);
                NK_SPLINE* bs = nullptr;
                nk_pedge_fit(piece, patch, ftol, &bs);
                if (bs) {
                    failed = false;
                    if (!ring)
                        ring = bs;
                    else {
                        // The fit gives a line where the piece's parameter
                        // curve runs straight and evenly, a cubic elsewhere;
                        // the join takes splines of one degree. A refused
                        // piece is left in bs.
                        if (nk_bs_match_form(ring, bs))
                            nk_bs_join(ring, &bs);
                        if (bs) {
                            nk_free((void**)&bs);
                            failed = true;
                        }
                    }
                }
            }
            nk_free((void**)&patch);
        }
        nk_free((void**)&piece);
        if (*err)
            failed = true;
    }
    if (failed || !ring) {
        nk_free((void**)&ring);
        return nullptr;
    }
    return nk_bs_to_crv(ring);
}

namespace {

// Coordinate k of uv moved to the other end of its range r, when the
// surface meets itself there: the other end is the same point in space
// (a closed direction's seam). An open surface's far side is another
// place: an end on its side, the curve running along that side, stays.
void to_other_end(NK_SURFACE* srf, int k, const double* r, double* uv)
{
    double moved[2] = {uv[0], uv[1]}, P[3], Q[3];
    moved[k] = uv[k] == r[0] ? r[1] : r[0];
    const bool closed = k == 0 ? srf->formu > 0 : srf->formv > 0;
    if (!closed && (nk_eval_srf_pt(uv[0], uv[1], srf, P) < 0 ||
                    nk_eval_srf_pt(moved[0], moved[1], srf, Q) < 0 ||
                    !(nk_v_dist(P, Q, 3) <= nk_tol.dist)))
        return;
    uv[k] = moved[k];
}

}  // namespace

void nk_uv_seam_ends(NK_SURFACE* srf, double* uv0, const double* duv0, double* uv1,
                     const double* duv1)
{
    double ur[2], vr[2];
    nk_srf_domain(srf, ur, vr);
    const double* r[2] = {ur, vr};
    for (int k = 0; k < 2; ++k) {
        if ((uv0[k] == r[k][0] && duv0[k] < 0) || (uv0[k] == r[k][1] && duv0[k] > 0))
            to_other_end(srf, k, r[k], uv0);
        if ((uv1[k] == r[k][0] && duv1[k] > 0) || (uv1[k] == r[k][1] && duv1[k] < 0))
            to_other_end(srf, k, r[k], uv1);
    }
}

// ---- ordering ---------------------------------------------------------------------

void nk_ffx_rec_order(int same_flip, NK_FFSEGD* a, NK_FFSEGD* b, NK_FFSEGD** first,
                      NK_FFSEGD** second)
{
    double x = nk_v_difdot(b->P, a->P, a->T, 3);
    if (!same_flip)
        x = -x;
    *first = x > 0 ? a : b;
    *second = x > 0 ? b : a;
}

void nk_ffx_rec_sort(NK_FFSEGD** recs, NK_FFX_KEY key, void* data, int n)
{
    if (!recs || n < 2)
        return;
    SortCtx c{key, data};
    std::vector<double> k((size_t)n);
    std::vector<int> ix((size_t)n);
    for (int i = 0; i < n; ++i) {
        k[(size_t)i] = c.key(c.data, recs[i]->P);
        ix[(size_t)i] = i;
    }
    std::stable_sort(ix.begin(), ix.end(), [&](int a, int b) { return k[(size_t)a] < k[(size_t)b]; });
    std::vector<NK_FFSEGD*> out((size_t)n);
    for (int i = 0; i < n; ++i)
        out[(size_t)i] = recs[ix[(size_t)i]];
    std::copy(out.begin(), out.end(), recs);
}

void nk_dbl_uniq(double* v, int* n)
{
    if (*n < 2) {
        *n = *n < 1 ? *n : 1;
        return;
    }
    int k = 1;
    for (int i = 1; i < *n; ++i)
        if (v[i] - v[k - 1] > 1e-7)
            v[k++] = v[i];
    *n = k;
}

// ---- points and frames ---------------------------------------------------------

int nk_ffx_pt_in_face(NK_FACE* face, const double* P, double* uv, int* err)
{
    double u = 0, v = 0;
    if (!nk_pt_on_srf(face->srf, P, &u, &v, nk_tol.dist, err) || *err)
        return 0;
    int status = 0, degen = 0;
    double E[3], t = 0, tp = 0, sd = 0;
    NK_TEDGE* te = nullptr;
    const double q[2] = {u, v};
    nk_face_pt_on_bnd(face, q, nk_tol.dist, &status, E, &te, &t, &tp, &sd, &degen);
    if (uv) {
        uv[0] = u;
        uv[1] = v;
    }
    // degen 3: the ray test met a loop, the point lies on the boundary.
    return status > 1 && degen != 3;
}

int nk_pln_frame_axes(NK_SURFACE* srf, double* A1, double* A2)
{
    if (!srf || !srf->node0)
        return 0;
    double P[3], N[3];
    return nk_srf_norm_d1(*srf->node0->u, *srf->node0->v, srf, P, A1, A2, N) >= 0;
}

// A flat quad (PLNQUAD) of one bilinear patch without twist is a
// parallelogram: its parameters are affine in space, as a plane's are, so
// curves map onto it exactly. (A box's faces are such quads.)
static bool affine_quad(const NK_SURFACE* srf)
{
    const NK_SNODE* n = srf->node0;
    if (srf->stype != 21 || srf->ratu || srf->ratv || srf->dim != 3 || !n || !n->unext ||
        !n->vnext || !n->unext->vnext || n->unext->unext || n->vnext->vnext)
        return false;
    const double *P00 = n->Pw, *P10 = n->unext->Pw, *P01 = n->vnext->Pw, *P11 = n->unext->vnext->Pw;
    double twist = 0, size = 0;
    for (int c = 0; c < 3; ++c) {
        twist = std::fmax(twist, std::fabs(P11[c] - P10[c] - P01[c] + P00[c]));
        size = std::fmax(size, std::fmax(std::fabs(P10[c] - P00[c]), std::fabs(P01[c] - P00[c])));
    }
    return twist <= 1e-12 * size;
}

// The ends of a plane's parameter curve brought into the plane's domain
// when they lie beyond it by less than the distance tolerance in space: a
// vertex placed on the other face within the tolerance, a hair beyond the
// plane's side, maps a hair outside its parameter rectangle (the face's
// own, for a box's side).
static void pln_pcrv_ends_in(NK_SURFACE* srf, NK_CURVE* pc)
{
    double dom[4], cd[2];
    if (!pc || pc->dim != 2 || nk_domain(srf, dom) != 0 || nk_crv_domain(pc, cd) != 0)
        return;
    for (int end = 0; end < 2; ++end) {
        double E[3], S[3], Su[3], Sv[3], D[3];
        if (nk_eval_crv_pt(cd[end], pc, E) < 0)
            continue;
        const double uv[2] = {std::clamp(E[0], dom[0], dom[2]), std::clamp(E[1], dom[1], dom[3])};
        if ((uv[0] == E[0] && uv[1] == E[1]) || nk_eval_srf_d1(uv[0], uv[1], srf, S, Su, Sv) < 0)
            continue;
        for (int i = 0; i < 3; ++i)
            D[i] = Su[i] * (E[0] - uv[0]) + Sv[i] * (E[1] - uv[1]);
        if (nk_v_len(D, 3) <= nk_tol.dist)
            nk_crv_set_end(pc, end, uv);
    }
}

NK_CURVE* nk_ffx_pln_pcrv(double ftol, NK_SURFACE* srf, NK_CURVE* E, double* tol, int* err)
{
    *tol = ftol;
    if (srf->stype != 1 && !affine_quad(srf))
        return nk_ffx_pcrv_fit(ftol, srf, E, err);
    double A1[3], A2[3];
    if (!nk_pln_frame_axes(srf, A1, A2))
        return nullptr;
    const NK_PLN_FRAME f{srf, nullptr, nullptr, A1, A2};
    NK_SPLINE* bs = nk_bs_to_plane_uv(E->bs0, &f, err);
    if (!bs)
        return nullptr;
    *tol = 0;
    NK_CURVE* pc = nk_bs_to_crv(bs);
    pln_pcrv_ends_in(srf, pc);
    return pc;
}

NK_CP_LIST* nk_ffx_circ_knots_at(const NK_ISO_PLANES* p1, const NK_ISO_PLANES* p2,
                                 const double* C, const double* N, double r, int* err)
{
    NK_CP_LIST* list = nk_bld_cp_list(nullptr, nullptr, 0, 4);
    if (!list) {
        *err = 1;
        return nullptr;
    }
    nk_circ_knot_pts_at(p1, C, N, r, nk_tol.sqrt_eps, list, err);
    if (!*err && p2)
        nk_circ_knot_pts_at(p2, C, N, r, nk_tol.sqrt_eps, list, err);
    if (*err)
        nk_free_cp_list(&list);
    return list;
}

NK_CP_LIST* nk_ffx_circ_knots(NK_SURFACE* s1, NK_SURFACE* s2, const double* C, const double* N,
                              double r, int* err)
{
    NK_ISO_PLANES p1, p2;
    nk_iso_planes(s1, &p1);
    if (s2)
        nk_iso_planes(s2, &p2);
    return nk_ffx_circ_knots_at(&p1, s2 ? &p2 : nullptr, C, N, r, err);
}

int nk_ffx_circ_inside(NK_FFSEG_ENTRY* pair, const double* C, const double* Z, double r, double* S,
                       int* err)
{
    double z[3], X[3], Y[3];
    nk_v_frame(Z, z, X, Y);
    nk_v_add_sc(C, r, X, S, 3);
    return nk_ffx_pt_in_face(pair->fA, S, nullptr, err) && !*err &&
           nk_ffx_pt_in_face(pair->fB, S, nullptr, err) && !*err;
}

int nk_ffx_pln_pair_ana(NK_FFSEG_ENTRY* pair, int kindA, NK_SRF_ANA** a, NK_SRF_ANA** b, int* err)
{
    NK_SURFACE* sA = pair->fA->srf;
    NK_SURFACE* sB = pair->fB->srf;
    const int kB = nk_srf_ana_kind(sB);
    if (nk_srf_ana_kind(sA) != kindA || (kB != 1 && kB != 21))
        return 0;
    *b = nk_srf_ana_get(sB, err);
    *a = *b && !*err ? nk_srf_ana_get(sA, err) : nullptr;
    return *a && *b && !*err;
}

void nk_ffx_pln_edge(NK_CURVE* E, NK_CURVE* PA, double tA, NK_FFSEGD* s, NK_FFSEGD* e,
                     NK_FFSEG_ENTRY* pair, int* vid, double ftol, NK_TEDL** ringA,
                     NK_TEDL** ringB, int* err)
{
    double tB = ftol;
    NK_CURVE* PB = PA && !*err ? nk_ffx_pln_pcrv(ftol, pair->fB->srf, E, &tB, err) : nullptr;
    if (*err) {
        nk_free_crv(&E);
        nk_free_crv(&PA);
        nk_free_crv(&PB);
        return;
    }
    if (nk_ffx_edge_pair(E, PA, tA, PB, tB, s, e, vid, 1, -1, -1, 1, ringA, ringB) < 0)
        *err = 1;
}

// t moved onto a knot of crv lying within tol of it, or t.
static double onto_knot(NK_CURVE* crv, double t, double tol)
{
    NK_SPLINE* bs = crv ? crv->bs0 : nullptr;
    for (int i = 0; bs && i < crv->nbs; ++i, bs = bs->next)
        for (NK_NODE* nd = bs->node0; nd && nd->t; nd = nd->next) {
            if (std::fabs(*nd->t - t) <= tol)
                return *nd->t;
            if (nd == bs->noden)
                break;
        }
    return t;
}

NK_CURVE* nk_ffx_circ_sub(const NK_FFSEGD* s, const NK_FFSEGD* e, int k, NK_CURVE* circle)
{
    double ts = s->uvA[k], te = e->uvA[k];
    const bool rev = te < ts;
    if (rev)
        std::swap(ts, te);
    // An end within the knot tolerance of the arc's length of a knot of the
    // circle is cut there: a cut beside it would leave the arc a span too
    // short to be one (an end a hair past a quarter of the circle).
    const double near = nk_tol.knot * (te - ts);
    ts = onto_knot(circle, ts, near);
    te = onto_knot(circle, te, near);
    NK_CURVE* arc = nk_crv_sub(circle, ts, te);
    if (!arc || !arc->bs0) {
        nk_free_crv(&arc);
        return nullptr;
    }
    if (rev)
        nk_crv_rev(arc);
    nk_bs_reparam(arc->bs0, 0,
                  std::fmax(std::fabs(e->uvA[0] - s->uvA[0]), std::fabs(e->uvA[1] - s->uvA[1])));
    return arc;
}

void nk_ffx_conic_edge(NK_CURVE* E, int line, NK_FFSEGD* s, NK_FFSEGD* e, NK_FFSEG_ENTRY* pair,
                       int* vid, double ftol, NK_TEDL** ringA, NK_TEDL** ringB, int* err)
{
    NK_SPLINE* B = E->bs0;
    NK_CURVE* PA = line ? nk_crv_line_t(*B->node0->t, *B->noden->t, s->uvA, e->uvA, 2)
                        : nk_ffx_pcrv_fit(ftol, pair->fA->srf, E, err);
    nk_ffx_pln_edge(E, PA, ftol, s, e, pair, vid, ftol, ringA, ringB, err);
}

// ---- knot-line points --------------------------------------------------------------

int nk_ff_iso_pt_new(const std::vector<double>& P, const std::vector<double>& uvA,
                     const std::vector<double>& uvB, int n)
{
    const size_t m = (size_t)n;
    for (size_t i = 0; i < m; ++i) {
        double d = 0;
        for (int k = 0; k < 3; ++k)
            d += (P[3 * i + k] - P[3 * m + k]) * (P[3 * i + k] - P[3 * m + k]);
        for (int k = 0; k < 2; ++k)
            d += (uvA[2 * i + k] - uvA[2 * m + k]) * (uvA[2 * i + k] - uvA[2 * m + k]) +
                 (uvB[2 * i + k] - uvB[2 * m + k]) * (uvB[2 * i + k] - uvB[2 * m + k]);
        if (d < 1e-12)
            return 0;
    }
    return 1;
}

// 1 when uv lies strictly inside the face's loops (on a loop: 0).
static int uv_strictly_in(NK_FACE* face, const double* uv)
{
    int on_bnd = 0;
    return nk_q_uv_in_bnds(uv[0], uv[1], face->bnd0, &on_bnd) == 1 && !on_bnd;
}

int nk_ff_iso_pts(NK_SURFACE* srfA, NK_SURFACE* srfB, std::vector<double>* P,
                  std::vector<double>* uvA, std::vector<double>* uvB, NK_FFSEG_ENTRY* pair,
                  int* err)
{
    P->clear();
    uvA->clear();
    uvB->clear();
    std::vector<double> pts;
    const int m = nk_sweep_crossings(srfA, srfB, pts, err);
    if (*err)
        return 0;
    int n = 0;
    for (int i = 0; i < m; ++i) {
        const double* X = &pts[3 * (size_t)i];
        double a[2] = {0, 0}, b[2] = {0, 0};
        const int onA = nk_pt_on_srf(srfA, X, &a[0], &a[1], kNormTol, err);
        if (*err)
            return 0;
        const int onB = nk_pt_on_srf(srfB, X, &b[0], &b[1], kNormTol, err);
        if (*err)
            return 0;
        if (!onA || !onB)
            continue;
        // The crossings of both surfaces' knot lines come together, so a
        // point inside either face is kept (extra sample points only
        // split a piece).
        if (!uv_strictly_in(pair->fA, a) && !uv_strictly_in(pair->fB, b))
            continue;
        P->insert(P->end(), X, X + 3);
        uvA->insert(uvA->end(), a, a + 2);
        uvB->insert(uvB->end(), b, b + 2);
        if (nk_ff_iso_pt_new(*P, *uvA, *uvB, n)) {
            ++n;
        } else {
            P->resize(3 * (size_t)n);
            uvA->resize(2 * (size_t)n);
            uvB->resize(2 * (size_t)n);
        }
    }
    return n;
}
