// nk_csx.cpp: one Bezier span of a curve against one Bezier patch of a
// surface. Side crossings come from curve-curve intersection with the four
// boundary curves, end points are projected onto the patch, interior
// crossings come from a capsule tree of the span against the patch's
// sub-patch slabs with Newton solves; every record is then classified by the
// side of the surface the curve runs on before and after it.
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/faceface/nk_ff_math.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double PTOL = 1e-10;
constexpr double KDIST = 1e-6;
const double TINY = 10.0 * std::ldexp(1.0, -52);
const double ANG = std::ldexp(1.0, -26);

struct Dom {
    double t0, t1, u0, u1, v0, v1;
};

Dom domain_of(NK_CSX_WORK* rec)
{
    NK_SPLINE* c = nk_ply_dat_bez(rec->ply);
    NK_SURFACE* s = nk_xss_patch_bez(rec->patch);
    return Dom{*c->node0->t, *c->noden->t, *s->node0->u, *s->noden->u, *s->node0->v, *s->noden->v};
}

// 1 and x moved onto the nearer end when it lies within PTOL of it; values
// beyond the ends are brought back onto them.
int snap_end(double* x, double a, double b)
{
    if (std::fabs(*x - a) < PTOL || *x < a) {
        *x = a;
        return 1;
    }
    if (std::fabs(*x - b) < PTOL || *x > b) {
        *x = b;
        return 1;
    }
    return 0;
}

int small_dot(double d, double len) { return d < ANG || d < ANG * len; }

// A new record (ring of one, unclassified) for span parameter t and patch
// parameters (u, v); NULL when out of memory.
NK_CSXD* make_rec(double t, double u, double v, NK_CSX_WORK* rec)
{
    NK_SPLINE* span = nk_ply_dat_bez(rec->ply);
    NK_SURFACE* patch = nk_xss_patch_bez(rec->patch);
    const Dom d = domain_of(rec);
    NK_CSXD* r = (NK_CSXD*)nk_bld_dbl(nullptr, nullptr, sizeof(NK_CSXD));
    if (!r)
        return nullptr;
    *r = NK_CSXD{};
    r->next = r->prev = r;
    r->at_t_knot = snap_end(&t, d.t0, d.t1);
    r->at_u_knot = snap_end(&u, d.u0, d.u1);
    r->at_v_knot = snap_end(&v, d.v0, d.v1);
    r->t = t;
    r->uv[0] = u;
    r->uv[1] = v;
    nk_xcs_pole_uv(patch, r->uv);
    double D1[3] = {}, Su[3] = {}, Sv[3] = {}, N[3] = {}, G[3];
    nk_eval_bs_d1(t, span, r->C, D1);
    nk_eval2_1(r->uv[0], r->uv[1], patch, r->S, Su, Sv);
    nk_v_cross(Su, Sv, N);
    nk_v_sub(r->C, r->S, G, 3);
    r->dist = nk_v_len(G, 3);
    double ln = nk_v_len(N, 3), lu = nk_v_len(Su, 3), lv = nk_v_len(Sv, 3);
    const double lc = nk_v_len(D1, 3);
    if (ln < TINY) {
        double P[3], Nf[3];
        if (nk_srf_pt_norm(r->uv[0], r->uv[1], patch, P, Nf) == 0) {
            nk_v_copy(Nf, N, 3);
            ln = 1.0;
            if (lu < TINY && lv > TINY) {
                nk_v_cross(Sv, N, Su);
                lu = nk_v_len(Su, 3);
            } else if (lv < TINY && lu > TINY) {
                nk_v_cross(N, Su, Sv);
                lv = nk_v_len(Sv, 3);
            }
        }
    }
    if (ln > TINY)
        r->parallel = small_dot(std::fabs(nk_v_dot(D1, N, 3)), ln * lc);
    if (lc > TINY)
        r->md_S_to_C = small_dot(std::fabs(nk_v_dot(G, D1, 3)), lc);
    if (lu > TINY)
        r->md_C_to_su = small_dot(std::fabs(nk_v_dot(G, Su, 3)), lu);
    if (lv > TINY)
        r->md_C_to_sv = small_dot(std::fabs(nk_v_dot(G, Sv, 3)), lv);
    r->from = r->to = 99;
    return r;
}

void put(NK_CSXD* r, NK_CSX_WORK* rec)
{
    if (r && !nk_csx_ring_put(r, rec))
        nk_del_csxd(&r);
}

int curve_points(NK_SPLINE* c, double* pts, int cap)
{
    int n = 0;
    for (NK_NODE* nd = c->node0; nd && n < cap; nd = nd->next) {
        if (nd->Pw) {
            const double w = c->rat == -1 ? nd->Pw[c->dim] : 1.0;
            for (int k = 0; k < 3; ++k)
                pts[3 * n + k] = k < c->dim ? (w != 0.0 ? nd->Pw[k] / w : nd->Pw[k]) : 0.0;
            ++n;
        }
        if (nd == c->noden)
            break;
    }
    return n;
}

void side_records(NK_CCXD* ring, int k, NK_CSX_WORK* rec)
{
    if (!ring)
        return;
    const Dom d = domain_of(rec);
    NK_CCXD* c = ring;
    do {
        const double s = c->t;
        const double u = k == 1 ? d.u1 : k == 3 ? d.u0 : s;
        const double v = k == 0 ? d.v0 : k == 2 ? d.v1 : s;
        put(make_rec(c->s, u, v, rec), rec);
        c = c->next;
    } while (c && c != ring);
}

void end_record(NK_XSS_PSRES* pt, double t, NK_CSX_WORK* rec)
{
    if (pt && pt->found)
        put(make_rec(t, pt->uv[0], pt->uv[1], rec), rec);
}

// The power forms of a procedural piece (an offset) are sampled from a
// coarse grid, so their root lies only near the true crossing. Newton steps
// on the evaluators themselves carry it onto the true curve and surface
// inside the pieces' parameter box; false when they do not reach a gap of a
// tenth of the tolerance there.
bool refine_on_evaluators(NK_CSX_WORK* rec, const double* tr, const double* ur, const double* vr,
                          double* t, double* u, double* v)
{
    NK_SPLINE* span = nk_ply_dat_bez(rec->ply);
    NK_SURFACE* patch = nk_xss_patch_bez(rec->patch);
    for (int it = 0; it < 20; ++it) {
        double C[3], D1[3], S[3], Su[3], Sv[3], G[3], N[3];
        if (nk_eval_bs_d1(*t, span, C, D1) < 0 || nk_eval2_1(*u, *v, patch, S, Su, Sv) < 0)
            return false;
        nk_v_sub(S, C, G, 3);
        if (nk_v_len(G, 3) <= 0.1 * rec->tol)
            return true;
        // C'(t) dt - Su du - Sv dv = S - C by Cramer's rule.
        nk_v_cross(Su, Sv, N);
        const double det = nk_v_dot(D1, N, 3);
        if (!(std::fabs(det) > TINY * nk_v_len(D1, 3) * nk_v_len(N, 3)))
            return false;
        double X[3];
        const double dt = nk_v_dot(G, N, 3) / det;
        const double du = -nk_v_dot(D1, nk_v_cross(G, Sv, X), 3) / det;
        const double dv = -nk_v_dot(D1, nk_v_cross(Su, G, X), 3) / det;
        *t = std::clamp(*t + dt, tr[0], tr[1]);
        *u = std::clamp(*u + du, ur[0], ur[1]);
        *v = std::clamp(*v + dv, vr[0], vr[1]);
    }
    return false;
}

// A record of a root of the power forms at (t, u, v) when it lies in the
// pieces' parameter box (grown by 1e-9), finished on the evaluators first
// for a procedural piece; 1 when made.
int put_inside(NK_CSX_WORK* rec, const NK_CAP_NODE* cap, const NK_SBX* sb, const double* tr,
               const double* ur, const double* vr, double t, double u, double v)
{
    if ((nk_q_bs_prc(nk_ply_dat_bez(rec->ply)) || nk_q_srf_prc(nk_xss_patch_bez(rec->patch))) &&
        !refine_on_evaluators(rec, tr, ur, vr, &t, &u, &v))
        return 0;
    const double h = 1e-9;
    if (t < cap->t0 - h || t > cap->t1 + h || u < sb->u0 - h || u > sb->u1 + h || v < sb->v0 - h ||
        v > sb->v1 + h)
        return 0;
    put(make_rec(t, u, v, rec), rec);
    return 1;
}

// One Newton solve from (t, u, v) inside the pieces' parameter box; a
// record when it lands there.
int newton_at(NK_CSX_WORK* rec, const NK_CAP_NODE* cap, const NK_SBX* sb, double t, double u,
              double v)
{
    NK_SPLINE* pw = nk_ply_dat_pow(rec->ply);
    NK_SURFACE* ps = nk_xss_patch_pow(rec->patch);
    if (!pw || !ps)
        return 0;
    const double g = 2e-6;
    const double tr[2] = {cap->t0 - g, cap->t1 + g}, ur[2] = {sb->u0 - g, sb->u1 + g},
                 vr[2] = {sb->v0 - g, sb->v1 + g};
    double S[3];
    const int res = nk_pow_cs_newton(pw, ps, rec->tol, 10, tr, ur, vr, &t, &u, &v, S);
    return res != 0 && put_inside(rec, cap, sb, tr, ur, vr, t, u, v);
}

void newton_from(NK_CSX_WORK* rec, const NK_CAP_NODE* cap, const NK_SBX* sb, double s)
{
    double t, u, v;
    nk_sbx_cap_guess(cap, sb, s, &t, &u, &v);
    if (!newton_at(rec, cap, sb, t, u, v))
        newton_at(rec, cap, sb, 0.5 * (cap->t0 + cap->t1), 0.5 * (sb->u0 + sb->u1),
                  0.5 * (sb->v0 + sb->v1));
}

void newton3(NK_CSX_WORK* rec, const NK_CAP_NODE* cap, const NK_SBX* sb)
{
    NK_SPLINE* pw = nk_ply_dat_pow(rec->ply);
    NK_SURFACE* ps = nk_xss_patch_pow(rec->patch);
    double t, u, v, S[3];
    nk_sbx_cap_guess(cap, sb, 0.5, &t, &u, &v);
    const double g = 2e-6;
    const double tr[2] = {cap->t0 - g, cap->t1 + g}, ur[2] = {sb->u0 - g, sb->u1 + g},
                 vr[2] = {sb->v0 - g, sb->v1 + g};
    if (!(pw && ps && nk_pow_cs_tangent(pw, ps, rec->tol, 10, tr, ur, vr, &t, &u, &v, S) == 1 &&
          put_inside(rec, cap, sb, tr, ur, vr, t, u, v)))
        newton_from(rec, cap, sb, 0.5);
    newton_from(rec, cap, sb, 0.0);
    newton_from(rec, cap, sb, 1.0);
}

// 0 apart or unusable, 1 subdivide, 2 transversal, 3 lying along.
int cap_class(const NK_CAP* c, const double* slab, double tol)
{
    // written so that a NaN anywhere (a bad control point) gives up the pair
    const double gap = nk_cap_obox_gap(c, slab);
    if (!(gap <= tol) || !(c->len >= KDIST) || !(slab[12] >= KDIST) || !(slab[13] >= KDIST))
        return 0;
    const double sk = slab[15];
    if (c->k > 0.2 || sk > 0.2)
        return 1;
    const double dn = nk_v_dot(c->D, slab + 9, 3);
    if (dn * dn > 2.0 * (c->k + sk))
        return 2;
    return c->k < 0.01 && sk < 0.01 ? 3 : 1;
}

// Whether the piece of the span runs through the slab from beyond one
// face to beyond the other: its end points farther than the slab's half
// thickness and twice tol from the slab's mid-plane, on opposite sides.
// Then it crosses the patch, at a small angle where the shape test took
// the pieces for lying along each other. An end as far off the patch as
// the tolerance itself (an edge pressed into a face by just that much)
// lies on it: beyond twice the tolerance the rounding cannot decide.
bool runs_through(NK_CSX_WORK* rec, const NK_CAP_NODE* cap, const double* slab)
{
    NK_SPLINE* span = nk_ply_dat_bez(rec->ply);
    double z[2];
    for (int i = 0; i < 2; ++i) {
        double P[3], W[3];
        if (nk_eval_bs_pt(i ? cap->t1 : cap->t0, span, P) < 0)
            return false;
        nk_v_sub(P, slab, W, 3);
        z[i] = nk_v_dot(W, slab + 9, 3);
    }
    const double h = slab[14] + 2 * rec->tol;
    return (z[0] < -h && z[1] > h) || (z[0] > h && z[1] < -h);
}

// Whether a record of the ring lies on the piece of the span (a crossing
// already found, at a side of the patch or by a solve).
bool known_on(const NK_CSX_WORK* rec, const NK_CAP_NODE* cap)
{
    for (NK_CSXD* r = rec->ring; r; r = r->next != rec->ring ? r->next : nullptr)
        if (r->t >= cap->t0 - PTOL && r->t <= cap->t1 + PTOL)
            return true;
    return false;
}

// The piece pairs one search of a span against a patch may visit. The
// crossings of a span with a patch resolve within a few hundred, and within
// about 25,000 beside a pole (a ball on a turned profile's pole at 30 times
// the unit); a pair that needs far more lies along the patch within a
// tolerance that cannot tell the pieces apart, and each level would
// multiply the work by up to eight to the depth limit (about a second for
// this bound): the search stops with an error instead of answering with
// the crossings found so far.
constexpr long kSubdivPieces = 200000;

void subdiv(NK_CSX_WORK* rec, NK_CAP_NODE* cap, NK_SBX* sb, int depth, long* left, int* err)
{
    if (depth > 16)
        return;
    if (--*left < 0) {
        nk_err_hook(0, 1, 904, 2, err);
        return;
    }
    const int k = cap_class(cap->cap, sb->obox, rec->tol);
    if (k == 2)
        newton_from(rec, cap, sb, 0.5);
    else if (k == 3 || (k == 1 && depth == 16))
        newton3(rec, cap, sb);
    // Lying along by shape yet running through the slab, the pair holds a
    // crossing at a small angle (an edge pressed into a face that bends
    // away from it, beyond the tolerance): where the solves from the
    // pieces' ends and middle missed it, the pieces are split until they
    // find it.
    const bool through = k == 3 && !known_on(rec, cap) && runs_through(rec, cap, sb->obox);
    if ((k != 1 && !through) || depth >= 16)
        return;
    const double ck = cap->cap->k, cr = cap->cap->r, sk = sb->obox[15], sh = sb->obox[14];
    const int nc = 8 * sk < ck ? 1 : (8 * sh < cr ? 1 : 0);
    const int ns = 8 * ck < sk ? 1 : (8 * cr < sh ? 1 : 0);
    NK_SPLINE* span = nk_ply_dat_bez(rec->ply);
    NK_SURFACE* patch = nk_xss_patch_bez(rec->patch);
    const bool split_c = nc >= ns, split_s = ns >= nc;
    if (split_c && !cap->lo && !nk_cap_split(cap, span, err))
        return;
    if (split_s && !sb->child[0] && nk_sbx_split(sb, patch, err) != 0)
        return;
    if (*err)
        return;
    NK_CAP_NODE* cs[2] = {cap, nullptr};
    if (split_c) {
        cs[0] = cap->lo;
        cs[1] = cap->hi;
    }
    for (NK_CAP_NODE* c : cs) {
        if (!c)
            continue;
        if (split_s) {
            for (NK_SBX* s : sb->child) {
                subdiv(rec, c, s, depth + 1, left, err);
                if (*err)
                    return;
            }
        } else {
            subdiv(rec, c, sb, depth + 1, left, err);
            if (*err)
                return;
        }
    }
}

// Foot of P on the patch from uv: 1 with S and the unit normal N.
int foot_normal(NK_CSX_WORK* rec, const double* P, double* uv, double* S, double* N)
{
    NK_SURFACE* patch = nk_xss_patch_bez(rec->patch);
    double Q[3], d = 0.0, w[2] = {uv[0], uv[1]};
    if (nk_biply_newton(rec->patch, P, w, Q, &d) > 0) {
        const Dom dm = domain_of(rec);
        uv[0] = std::clamp(w[0], dm.u0, dm.u1);
        uv[1] = std::clamp(w[1], dm.v0, dm.v1);
    }
    return nk_srf_pt_norm(uv[0], uv[1], patch, S, N) == 0;
}

// Side of the span point at t relative to the patch near uv: -1, 0 (on it
// within eps) or 1; 4 when no normal could be found.
int side_at(NK_CSX_WORK* rec, double t, const double* uv0, double eps)
{
    double P[3], S[3], N[3], uv[2] = {uv0[0], uv0[1]}, G[3];
    nk_eval_bs_pt(t, nk_ply_dat_bez(rec->ply), P);
    if (!foot_normal(rec, P, uv, S, N))
        return 4;
    nk_v_sub(P, S, G, 3);
    if (nk_v_len_sq(G, 3) <= eps * eps)
        return 0;
    return nk_v_dot(G, N, 3) < 0 ? -1 : 1;
}

NK_CSXD* run_end(NK_CSXD* a, NK_CSXD* head)
{
    while (a->next != head && std::fabs(a->next->t - a->t) < PTOL)
        a = a->next;
    return a;
}

// Sets from (which 1) or to (which 0) on the records first .. last.
void set_side(int which, int value, NK_CSXD* first, NK_CSXD* last)
{
    for (NK_CSXD* r = first;; r = r->next) {
        (which ? r->from : r->to) = value;
        if (r == last)
            break;
    }
}

// The code of a run's outer side: -4 exactly at the span's end te, 4 for a
// tangential touch on a patch side, else the side of the span point at tp
// (3 or -3; 4 when undecided).
int end_side(NK_CSX_WORK* rec, const NK_CSXD* r, double te, double tp)
{
    if (r->at_t_knot && r->t == te)
        return -4;
    if ((r->at_u_knot || r->at_v_knot) && r->parallel)
        return 4;
    // the foot of the span point beyond the record, within the patch's
    // domain grown by a fifth of its extent on each side
    NK_SURFACE* patch = nk_xss_patch_bez(rec->patch);
    const Dom d = domain_of(rec);
    const double gu = 0.2 * (d.u1 - d.u0), gv = 0.2 * (d.v1 - d.v0);
    const double ur[2] = {d.u0 - gu, d.u1 + gu}, vr[2] = {d.v0 - gv, d.v1 + gv};
    double P[3], S[3], N[3], Q[3], G[3];
    nk_eval_bs_pt(tp, nk_ply_dat_bez(rec->ply), P);
    double u = r->uv[0], v = r->uv[1];
    const double tol = 0.2 * (std::fabs(r->C[0] - P[0]) + std::fabs(r->C[1] - P[1]) +
                              std::fabs(r->C[2] - P[2]));
    nk_srf_pt_bounded(patch, P, &u, &v, ur, vr, S, tol);
    if (nk_srf_pt_norm(u, v, patch, Q, N) != 0)
        return 4;
    nk_v_sub(P, S, G, 3);
    const double sd = nk_v_dot(G, N, 3);
    return sd == 0.0 || !std::isfinite(sd) ? 4 : sd < 0 ? -3 : 3;
}

void classify(NK_CSX_WORK* rec)
{
    NK_CSXD* head = rec->ring;
    if (!head)
        return;
    const Dom d = domain_of(rec);
    NK_CSXD* a = head;
    set_side(1, end_side(rec, a, d.t0, a->t - 0.05 * (a->t - d.t0)), a, run_end(a, head));
    for (;;) {
        NK_CSXD* e = run_end(a, head);
        NK_CSXD* b = e->next;
        if (b == head) {
            set_side(0, end_side(rec, e, d.t1, e->t + 0.05 * (d.t1 - e->t)), a, e);
            return;
        }
        const double uv[2] = {0.5 * (a->uv[0] + b->uv[0]), 0.5 * (a->uv[1] + b->uv[1])};
        int s = side_at(rec, 0.5 * (a->t + b->t), uv, rec->tol);
        if (s == 4)
            s = 1;
        set_side(0, s, a, e);
        set_side(1, s, b, run_end(b, head));
        a = b;
    }
}

// 1 when the span runs on the patch between every pair of its records.
int on_surface(NK_CSX_WORK* rec)
{
    NK_CSXD* head = rec->ring;
    if (!head || head->next == head)
        return 0;
    NK_SPLINE* span = nk_ply_dat_bez(rec->ply);
    NK_CSXD* a = head;
    do {
        NK_CSXD* b = a->next;
        double w[2] = {a->uv[0], a->uv[1]};
        for (int i = 1; i <= 2; ++i) {
            const double t = (1.0 - i / 3.0) * a->t + (i / 3.0) * b->t;
            const double dd = 1.0 / (4 - i);
            double uv[2] = {dd * b->uv[0] + (1 - dd) * w[0], dd * b->uv[1] + (1 - dd) * w[1]};
            double C[3], Q[3], dist = 0.0;
            nk_eval_bs_pt(t, span, C);
            if (nk_biply_newton(rec->patch, C, uv, Q, &dist) <= 0)
                return 0;
            if (std::fabs(C[0] - Q[0]) + std::fabs(C[1] - Q[1]) + std::fabs(C[2] - Q[2]) >
                2.0 * rec->tol)
                return 0;
            w[0] = uv[0];
            w[1] = uv[1];
        }
        a = b;
    } while (a != head);
    return 1;
}

void interior(NK_CSX_WORK* rec, int* err)
{
    NK_CAP_NODE* cap = nk_ply_dat_ply(rec->ply, err);
    if (*err || !cap)
        return;
    NK_SBX* sb = nk_xss_patch_bip(rec->patch, err);
    if (*err || !sb)
        return;
    if (nk_cap_obox_gap(cap->cap, sb->obox) <= rec->tol) {
        if (on_surface(rec))
            newton3(rec, cap, sb);
        else {
            long left = kSubdivPieces;
            subdiv(rec, cap, sb, 0, &left, err);
        }
    }
}

// The interior crossings by the closed form of the patch's analytic kind
// (plane, cylinder, cone, sphere, torus; nothing for another kind).
void closed_form(NK_CSX_WORK* rec, int* err)
{
    NK_SPLINE* span = nk_ply_dat_bez(rec->ply);
    NK_SURFACE* patch = nk_xss_patch_bez(rec->patch);
    if (!span || !patch) {
        *err = 1;
        return;
    }
    const int kind = nk_srf_ana_kind(patch);
    int (*fn)(NK_SPLINE*, NK_XCS_HEADER*, double*, int*, double*, int*, int*) =
        kind == 1 || kind == 21 ? nk_xcs_bez_pln
        : kind == 2             ? nk_xcs_bez_cyl
        : kind == 3             ? nk_xcs_bez_cone
        : kind == 4             ? nk_xcs_bez_sph
        : kind == 5             ? nk_xcs_bez_tor
                                : nullptr;
    if (!fn)
        return;
    NK_CURVE crv{};
    crv.rec = NK_CURVE_ID;
    crv.dim = span->dim;
    crv.form = 0;
    crv.nbs = 1;
    crv.bs0 = crv.bs = span;
    crv.box = nk_ob_box(span);
    NK_XCS_HEADER hdr{};
    hdr.rec = NK_XCS_HEADER_ID;
    hdr.eps = rec->tol;
    hdr.crv = &crv;
    hdr.srf = patch;
    const size_t cap = (size_t)nk_bez_roots_cap(span->m);
    std::vector<double> roots(cap + 1), xroots(cap + 1);
    int nc = 0, nx = 0;
    fn(span, &hdr, roots.data(), &nc, xroots.data(), &nx, err);
    // every record found is moved into the span's ring, also on an error
    while (NK_CSXD* r = hdr.csxd0) {
        if (r->next == r) {
            hdr.csxd0 = nullptr;
        } else {
            hdr.csxd0 = r->next;
            r->prev->next = r->next;
            r->next->prev = r->prev;
        }
        r->next = r->prev = r;
        r->from = r->to = 99;
        put(r, rec);
    }
}

} // namespace

void nk_csx_side_isect(NK_CSX_WORK* rec, int k, NK_CCXD** ring, int* err)
{
    *ring = nullptr;
    NK_SURFACE* patch = nk_xss_patch_bez(rec->patch);
    NK_SPLINE* span = nk_ply_dat_bez(rec->ply);
    NK_SPLINE* side = k == 0 ? nk_srf_bez_iso_v(0, patch, nullptr)
                    : k == 1 ? nk_srf_bez_iso_u(1, patch, nullptr)
                    : k == 2 ? nk_srf_bez_iso_v(1, patch, nullptr)
                             : nk_srf_bez_iso_u(0, patch, nullptr);
    if (!side) {
        *err = 1;
        return;
    }
    NK_MMBOX* sb = nk_set_bs_box(side);
    NK_MMBOX* cb = nk_ob_box(span);
    int skip = !sb || !cb || nk_box_box_dist2(sb, cb, 3) > rec->tol * rec->tol ||
               nk_v_dist_sq(sb->min, sb->max, 3) <= 1e-6;
    if (!skip && span->m == 1 && span->rat == 0 && !nk_q_bs_prc(span)) {
        double P0[3], P1[3];
        nk_eval_bs_pt(*span->node0->t, span, P0);
        nk_eval_bs_pt(*span->noden->t, span, P1);
        skip = !nk_box_seg_isect(sb, P0, P1, 3, rec->tol) ||
               !nk_csx_line_sep_crv(span, side, rec->tol);
    }
    if (skip) {
        nk_bs_bez_free(&side);
        return;
    }
    NK_PLY_DAT* pd = nk_bld_ply_dat(3);
    if (!pd) {
        nk_bs_bez_free(&side);
        *err = 1;
        return;
    }
    pd->bez = side;
    NK_SPAN_PAIR pair{rec->tol, rec->ply, pd, nullptr};
    int e = 0;
    nk_x_span_span(&pair, &e);
    nk_free_ply_dat(&pd);
    if (e) {
        nk_free_ccxd(&pair.ccxd0);
        *err = e;
    }
    *ring = pair.ccxd0;
}

int nk_csx_line_sep(NK_SPLINE* span, const double* pts, int n, double tol)
{
    if (span->m != 1 || span->rat != 0 || nk_q_bs_prc(span) || span->dim != 3)
        return 1;
    tol = std::max(tol, KDIST);
    double P0[3], P1[3], D[3];
    nk_eval_bs_pt(*span->node0->t, span, P0);
    nk_eval_bs_pt(*span->noden->t, span, P1);
    nk_v_sub(P1, P0, D, 3);
    if (std::fabs(D[0]) < KDIST && std::fabs(D[1]) < KDIST && std::fabs(D[2]) < KDIST)
        return 1;
    double z[3], x[3], y[3];
    nk_v_frame(D, z, x, y);
    double amin = 0, amax = 0, bmin = 0, bmax = 0;
    for (int i = 0; i < n; ++i) {
        double W[3];
        nk_v_sub(pts + 3 * i, P0, W, 3);
        const double a = -nk_v_dot(W, y, 3), b = nk_v_dot(W, x, 3);
        if (i == 0) {
            amin = amax = a;
            bmin = bmax = b;
        } else {
            amin = std::min(amin, a);
            amax = std::max(amax, a);
            bmin = std::min(bmin, b);
            bmax = std::max(bmax, b);
        }
        if (amin <= tol && amax >= -tol && bmin <= tol && bmax >= -tol)
            return 1;
    }
    return 0;
}

int nk_srf_pt_bounded(NK_SURFACE* srf, const double* P, double* u, double* v,
                      const double* urange, const double* vrange, double* S, double tol)
{
    if (!srf || !P || !u || !v || !S)
        return 0;
    tol = std::max(tol, 1e-12);
    double x = std::clamp(*u, urange[0], urange[1]), y = std::clamp(*v, vrange[0], vrange[1]);
    int found = 0;
    for (int it = 0; it < 20 && !found; ++it) {
        double Su[3], Sv[3], R[3];
        if (nk_eval_srf_d1(x, y, srf, S, Su, Sv) < 0)
            break;
        nk_v_sub(P, S, R, 3);
        const double a11 = nk_v_dot(Su, Su, 3), a12 = nk_v_dot(Su, Sv, 3),
                     a22 = nk_v_dot(Sv, Sv, 3);
        const double b1 = nk_v_dot(R, Su, 3), b2 = nk_v_dot(R, Sv, 3);
        const double det = a11 * a22 - a12 * a12;
        if (!(std::fabs(det) > 1e-300) || !std::isfinite(det))
            break;
        const double nx = std::clamp(x + (b1 * a22 - b2 * a12) / det, urange[0], urange[1]);
        const double ny = std::clamp(y + (a11 * b2 - a12 * b1) / det, vrange[0], vrange[1]);
        if (!std::isfinite(nx) || !std::isfinite(ny))
            break;
        double step[3];
        for (int k = 0; k < 3; ++k)
            step[k] = (nx - x) * Su[k] + (ny - y) * Sv[k];
        x = nx;
        y = ny;
        found = nk_v_len(step, 3) < tol;
    }
    nk_eval_srf_pt(x, y, srf, S);
    *u = x;
    *v = y;
    return found;
}

int nk_csx_line_sep_crv(NK_SPLINE* span, NK_SPLINE* side, double tol)
{
    if (!span || !side || span->dim != 3 || side->dim != 3 || nk_q_bs_prc(side))
        return 1;
    // a side with more control points than the buffer holds is not tested
    constexpr int CAP = 34;
    if (side->m + 1 > CAP)
        return 1;
    double pts[3 * CAP];
    const int n = curve_points(side, pts, CAP);
    if (n != side->m + 1)
        return 1;
    return nk_csx_line_sep(span, pts, n, tol);
}

int nk_csx_ring_put(NK_CSXD* r, NK_CSX_WORK* rec)
{
    NK_CSXD* head = rec->ring;
    if (!head) {
        rec->ring = r;
        return 1;
    }
    NK_CSXD* p = head;
    do {
        if (std::fabs(p->t - r->t) < PTOL && std::fabs(p->uv[0] - r->uv[0]) < PTOL &&
            std::fabs(p->uv[1] - r->uv[1]) < PTOL) {
            p->at_t_knot |= r->at_t_knot;
            p->at_u_knot |= r->at_u_knot;
            p->at_v_knot |= r->at_v_knot;
            p->md_S_to_C |= r->md_S_to_C;
            p->md_C_to_su |= r->md_C_to_su;
            p->md_C_to_sv |= r->md_C_to_sv;
            p->parallel |= r->parallel;
            if (r->from != 99)
                p->from = r->from;
            if (r->to != 99)
                p->to = r->to;
            return 0;
        }
        p = p->next;
    } while (p != head);
    NK_CSXD* x = head;  // insert before x; x == head at the end means append
    if (r->t < head->prev->t) {
        while (x->t < r->t)
            x = x->next;
    }
    r->next = x;
    r->prev = x->prev;
    x->prev->next = r;
    x->prev = r;
    if (x == head && r->t < head->t)
        rec->ring = r;
    return 1;
}

void nk_csx_solve(NK_CSX_WORK* rec, NK_XSS_PSRES* start, NK_XSS_PSRES* end, NK_CCXD* side0,
                  NK_CCXD* side1, NK_CCXD* side2, NK_CCXD* side3, int analytic, int* err)
{
    NK_CCXD* sides[4] = {side0, side1, side2, side3};
    for (int k = 0; k < 4; ++k)
        side_records(sides[k], k, rec);
    const Dom d = domain_of(rec);
    end_record(start, d.t0, rec);
    end_record(end, d.t1, rec);
    if (analytic)
        closed_form(rec, err);
    else
        interior(rec, err);
    if (*err)
        return;
    classify(rec);
    nk_csx_ring_clean(nk_ply_dat_bez(rec->ply), nk_xss_patch_bez(rec->patch), &rec->ring, rec->tol);
}

void nk_csx_leaf_solve(NK_CSX_WORK* rec, int* err)
{
    NK_SPLINE* span = nk_ply_dat_bez(rec->ply);
    NK_SURFACE* patch = nk_xss_patch_bez(rec->patch);
    if (!span || !patch) {
        *err = 1;
        return;
    }
    NK_CCXD* sides[4] = {};
    for (int k = 0; k < 4 && !*err; ++k)
        nk_csx_side_isect(rec, k, &sides[k], err);
    NK_XSS_PSRES ends[2] = {};
    NK_XSS_PSRES* ep[2] = {nullptr, nullptr};
    if (!*err) {
        const double ts[2] = {*span->node0->t, *span->noden->t};
        for (int i = 0; i < 2 && !*err; ++i) {
            double P[3];
            nk_eval_bs_pt(ts[i], span, P);
            if (nk_pt_biply(P, rec->patch, rec->tol, &ends[i], err) && ends[i].found)
                ep[i] = &ends[i];
        }
    }
    if (!*err)
        nk_csx_solve(rec, ep[0], ep[1], sides[0], sides[1], sides[2], sides[3], 0, err);
    for (NK_CCXD*& s : sides)
        nk_free_ccxd(&s);
}
