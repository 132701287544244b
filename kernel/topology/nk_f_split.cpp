// nk_f_split: a face split along a 3-D curve on its surface. The curve is
// cut at its crossings with the face's edges into pieces classified as
// inside, along the boundary or outside; every inside piece becomes a
// chain of new tedges, the crossed tedges are cut at the chain's ends and
// the chain is spliced into the face.
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_face_te.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_face_pt.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>
#include <vector>

namespace {

const double kKnotTol = 1e-10;
const int kRoutineBnds = 6189;
const int kRoutineSnap = 7449;
// No walk over a ring goes beyond this many records.
const long kRingLimit = 1000000;

std::vector<NK_CPIECE*> pieces_of(NK_CPIECE* ring)
{
    return nk_rec_ring_vec(ring, kRingLimit);
}

// Distance from P to the curve (its nearest point); -1 when none is found.
double pt_crv_dist(const double* P, NK_CURVE* crv, double* t_out)
{
    double t = 0.0, Q[3] = {};
    int e = 0;
    if (!crv || !nk_crv_near_pt(crv, P, &t, &e) || e || nk_eval_crv_pt(t, crv, Q) < 0)
        return -1.0;
    if (t_out)
        *t_out = t;
    return nk_v_dist(P, Q, crv->dim < 3 ? crv->dim : 3);
}

bool pt_on_crv(const double* P, NK_CURVE* crv, double tol)
{
    const double d = pt_crv_dist(P, crv, nullptr);
    return d >= 0.0 && d <= tol;
}

// The pedge parameter of a tedge that matches its 3-D edge's parameter.
double pedge_t(NK_TEDGE* te, double t3d)
{
    return te->revedge ? -t3d : t3d;
}

// Moves a curve through P at *t with the given tangent; nothing when it
// already passes within 1e-12 of P there.
void crv_through(NK_CURVE* crv, double* t, const double* P, const double* T)
{
    double Q[3] = {};
    const int dim = crv->dim < 3 ? crv->dim : 3;
    if (nk_eval_crv_pt(*t, crv, Q) >= 0 && nk_v_dist(P, Q, dim) <= 1e-12)
        return;
    nk_crv_pt_move(crv, t, P, T, T);
}

// The least-distance flags of a crossing of crv (s) and E (t): whether
// the chord between the two points is perpendicular to each curve.
void md_flags(NK_CURVE* crv, NK_CURVE* E, const NK_CCXD* r, int* a_to_b, int* b_to_a)
{
    double A[3] = {}, TA[3] = {}, B[3] = {}, TB[3] = {};
    *a_to_b = *b_to_a = 1;
    if (nk_eval_crv_pt_tan(r->s, crv, A, TA) < 0 || nk_eval_crv_pt_tan(r->t, E, B, TB) < 0)
        return;
    double d[3];
    for (int c = 0; c < 3; ++c)
        d[c] = A[c] - B[c];
    const double md = nk_tol.sqrt_eps;
    *a_to_b = std::fabs(nk_v_dot(d, TB, 3)) < md + nk_tol.dist * 1e-3;
    *b_to_a = std::fabs(nk_v_dot(d, TA, 3)) < md + nk_tol.dist * 1e-3;
}

// 1 when the curve turns at s: its one-sided tangents are not parallel.
bool crv_corner_at(NK_CURVE* crv, double s)
{
    double P[3], L[3] = {}, R[3] = {};
    double* DL[2] = {P, L};
    double* DR[2] = {P, R};
    if (nk_eval1(s, crv, -1, 1, DL) < 0 || nk_eval1(s, crv, 1, 1, DR) < 0)
        return false;
    return !nk_q_v_par_ang(L, R, crv->dim < 3 ? crv->dim : 3);
}

void report(int routine, int errnum)
{
    int e = 0;
    nk_err_hook(routine, errnum, 904, 2, &e);
}

// The 3-D direction of a pedge at parameter s mapped through the surface.
bool pedge_dir3(NK_CURVE* pe, double s, NK_SURFACE* srf, double* uv, double* P, double* T)
{
    double D[2] = {};
    if (nk_eval_crv_d1(s, pe, uv, D) < 0)
        return false;
    double Su[3], Sv[3];
    if (nk_eval_srf_d1(uv[0], uv[1], srf, P, Su, Sv) < 0)
        return false;
    for (int c = 0; c < 3; ++c)
        T[c] = Su[c] * D[0] + Sv[c] * D[1];
    return nk_v_len(T, 3) > 0.0;
}

NK_SURFACE* face_srf(NK_TEDGE* te)
{
    return te && te->owner && te->owner->owner ? te->owner->owner->srf : nullptr;
}

// The first tedge's 3-D start (end 0) or the last tedge's 3-D end (end 1)
// moved onto the surface point of the pedge's end.
void nk_te_end_to_pedge(NK_TEDGE* te, int end, NK_SURFACE* srf)
{
    double t = 0.0, uv[2], P[3], T[3];
    if (!te || !te->edge || !te->pedge || !nk_crv_end_at(te->pedge, end, &t, nullptr))
        return;
    if (!pedge_dir3(te->pedge, t, srf, uv, P, T))
        return;
    double te3 = 0.0;
    if (!nk_crv_end_at(te->edge, te->revedge ? 1 - end : end, &te3, nullptr))
        return;
    crv_through(te->edge, &te3, P, T);
}

// The chain's (u, v) and 3-D point at its start (end 0) or end (end 1).
bool nk_te_end_uv(NK_BOUNDARY* chain, int end, double* uv, double* P)
{
    NK_TEDGE* te = end == 0 ? chain->te0 : chain->te0->prev;
    double t = 0.0;
    if (!nk_crv_end_at(te->pedge, end, &t, uv))
        return false;
    NK_CURVE* E = nk_te_edge(te);
    return E && nk_crv_end_at(E, te->revedge ? 1 - end : end, &t, P);
}

// The twin on the same face (a seam) when its pedge point at t lies
// nearer to uv in the sum of coordinate differences.
NK_TEDGE* nk_te_twin_closer(NK_TEDGE* te, double t, const double* uv)
{
    NK_TEDGE* tw = te->twin;
    if (!tw || !tw->owner || !te->owner || tw->owner->owner != te->owner->owner)
        return te;
    double a[2], b[2];
    if (nk_eval_crv_pt(pedge_t(te, t), te->pedge, a) < 0 ||
        nk_eval_crv_pt(pedge_t(tw, t), tw->pedge, b) < 0)
        return te;
    return nk_v_dist_l1(b, uv, 2) < nk_v_dist_l1(a, uv, 2) ? tw : te;
}

// The crossed tedge's pedge moved through uv and its 3-D curve through P
// at the edge parameter t, keeping their tangents.
void nk_te_move_at(NK_TEDGE* te, double t, const double* uv, const double* P)
{
    double s = pedge_t(te, t), Q[3], T[3];
    if (nk_eval_crv_pt_tan(s, te->pedge, Q, T) >= 0)
        crv_through(te->pedge, &s, uv, T);
    NK_CURVE* E = nk_te_edge(te);
    double tt = t;
    if (E && nk_eval_crv_pt_tan(tt, E, Q, T) >= 0)
        crv_through(E, &tt, P, T);
}

// After a cut of te, a hit on te beyond its 3-D curve moves to the half
// that now holds it.
void nk_hit_step_te(NK_TEDGE* te, NK_TE_HIT* hit)
{
    NK_CURVE* E = nk_te_edge(te);
    double d[2];
    if (!E || hit->te != te || nk_crv_domain(E, d) != 0)
        return;
    if (hit->t < d[0] - kKnotTol)
        hit->te = te->revedge ? te->next : te->prev;
    else if (hit->t > d[1] + kKnotTol)
        hit->te = te->revedge ? te->prev : te->next;
}

// Whether te, arriving at the vertex where cand ends, lies in the wedge
// between cand and its successor.
int nk_te_corner_ok(NK_TEDGE* cand, NK_TEDGE* te, int end)
{
    if (cand->twin == cand->next && cand->gcon == -2)
        return 1;
    NK_SURFACE* srf = face_srf(cand);
    double t = 0.0, uv[2], P[3], N[3];
    if (!srf || !nk_crv_end_at(cand->pedge, 1, &t, uv) ||
        nk_srf_pt_norm(uv[0], uv[1], srf, P, N) < 0)
        return 0;
    NK_CURVE* c0 = nk_te_edge(te);
    NK_CURVE* c1 = nk_te_edge(cand);
    NK_TEDGE* succ = cand->next;
    NK_CURVE* c2 = nk_te_edge(succ);
    if (!c0 || !c1 || !c2)
        return 0;
    const int same = end == te->revedge;
    double t0 = 0.0, t1 = 0.0, t2 = 0.0;
    nk_crv_end_at(c0, same ? 0 : 1, &t0, nullptr);
    nk_crv_end_at(c1, cand->revedge ? 0 : 1, &t1, nullptr);
    nk_crv_end_at(c2, succ->revedge ? 1 : 0, &t2, nullptr);
    int tan1 = 0, tan2 = 0, err = 0;
    return nk_crv3_between(0, N, 1 - same, t0, c0, cand->revedge, t1, c1, succ->revedge, t2, c2,
                           &tan1, &tan2, &err) == 1;
}

// The face's tedge whose pedge ends where te's pedge starts (end 0) or
// ends (end 1). A lone candidate is the answer; among several the corner
// test decides (check 1) or the first one is taken with *err -1.
NK_TEDGE* nk_face_te_ending_at(int check, NK_FACE* face, NK_TEDGE* te, int end, int* err)
{
    return nk_face_te_meeting(check, face, te, end, nk_te_corner_ok, err);
}

// The face of the block holding chain C: *h 1 by the inside test, -1 by
// a contact of C's start with its edges; NULL when none.
NK_FACE* chain_face(NK_FACE* face, int nnew, NK_BOUNDARY* C, int* h)
{
    *h = 1;
    if (nnew == 0)
        return face;
    double d[2], uv[2];
    NK_CURVE* pe = C->te0->pedge;
    if (nk_crv_domain(pe, d) != 0 || nk_eval_crv_pt(0.5 * (d[0] + d[1]), pe, uv) < 0)
        return nullptr;
    // The block: face and the nnew faces after it.
    const std::vector<NK_FACE*> block = nk_rec_ring_vec(face, (long)nnew + 1);
    if (NK_FACE* f = nk_faces_at_uv(block, uv))
        return f;
    double t = 0.0, P[3];
    NK_CURVE* E = nk_te_edge(C->te0);
    if (!E || !nk_crv_end_at(E, C->te0->revedge ? 1 : 0, &t, P))
        return nullptr;
    for (NK_FACE* f : block) {
        NK_TE_HIT hit{};
        int e = 0;
        if (nk_face_pt_on_edge(P, f, &hit, &e) && !e && hit.te && hit.te->gcon != -2 &&
            hit.te->owner && hit.te->owner->btype >= 0) {
            *h = -1;
            return f;
        }
    }
    return nullptr;
}

// C's 3-D start (end 0) or end point.
bool chain_pt(NK_BOUNDARY* C, int end, double* P)
{
    NK_TEDGE* te = end == 0 ? C->te0 : C->te0->prev;
    NK_CURVE* E = nk_te_edge(te);
    double t = 0.0;
    return E && nk_crv_end_at(E, te->revedge ? 1 - end : end, &t, P);
}

} // namespace

NK_CPIECE* nk_bld_cpiece(NK_CPIECE* next, NK_CPIECE* prev, double t, double te_t, NK_TEDGE* te,
                         double dist, int io)
{
    NK_CPIECE* p = (NK_CPIECE*)nk_mem_alloc(sizeof(NK_CPIECE));
    if (!p)
        return nullptr;
    *p = NK_CPIECE{};
    p->t = t;
    p->te_t = te_t;
    p->te = te;
    p->dist = dist;
    p->io = io;
    if (next && prev) {
        p->next = next;
        p->prev = prev;
        prev->next = p;
        next->prev = p;
    } else {
        p->next = p->prev = p;
    }
    return p;
}

void nk_free_cpieces(NK_CPIECE** ring)
{
    if (!ring || !*ring)
        return;
    for (NK_CPIECE* p : pieces_of(*ring)) {
        nk_free_bnd(&p->bnd);
        nk_mem_free((void**)&p, sizeof(NK_CPIECE));
    }
    *ring = nullptr;
}

void nk_cpieces_add_ccxd(NK_CURVE* crv, NK_CPIECE* ring, NK_CCXD* records, double tol, NK_TEDGE* te)
{
    const double tolx = 1e-6 + tol;
    NK_CURVE* E = nk_te_edge(te);
    NK_CCXD* r = records;
    for (long i = 0; r && i < kRingLimit; ++i) {
        const double s = r->s;
        int a_to_b = 1, b_to_a = 1;
        md_flags(crv, E, r, &a_to_b, &b_to_a);
        const int io = r->to == 0 ? 1 : 0;
        NK_CPIECE* last = ring->prev;
        NK_CPIECE* p = nullptr;
        for (NK_CPIECE* q : pieces_of(ring)) {
            if (q != last && q->t - kKnotTol <= s && s <= q->next->t + kKnotTol) {
                p = q;
                break;
            }
        }
        if (p) {
            NK_CPIECE* at = std::fabs(s - p->t) <= kKnotTol            ? p
                            : std::fabs(s - p->next->t) <= kKnotTol ? p->next
                                                                     : nullptr;
            if (at) {
                if ((at->io == 0 && r->to == 0) || (!at->te && r->dist < tolx) || r->dist < at->dist) {
                    at->t = s;
                    at->te_t = r->t;
                    at->te = te;
                    at->dist = r->dist;
                    at->io = io;
                }
            } else if (crv_corner_at(crv, s) || (a_to_b && b_to_a) ||
                       (nk_te_end_class(r->t, te) != 0 && b_to_a && r->dist < tolx)) {
                nk_bld_cpiece(p->next, p, s, r->t, te, r->dist, io);
            }
        }
        r = r->next;
        if (r == records)
            break;
    }
}

NK_CPIECE* nk_crv_face_pieces(NK_FACE* face, NK_CURVE* crv, double tol, int* err)
{
    double d[2];
    if (!face || !crv || nk_crv_domain(crv, d) != 0) {
        if (err)
            *err = 1;
        return nullptr;
    }
    NK_CPIECE* ring = nk_bld_cpiece(nullptr, nullptr, d[0], 0.0, nullptr, 0.0, 0);
    if (!ring || !nk_bld_cpiece(ring, ring, d[1], 0.0, nullptr, 0.0, 0)) {
        nk_free_cpieces(&ring);
        if (err)
            *err = 1;
        return nullptr;
    }
    std::vector<NK_TEDGE*> tes;
    nk_face_tedges(face, tes);
    for (NK_TEDGE* te : tes) {
        NK_CURVE* E = nk_te_edge(te);
        if (!E)
            continue;
        const double eps = std::fmax(te->e_tol + tol, nk_tol.dist);
        NK_XCC_HEADER* x = nk_bld_xcc_header(crv, E, eps, nullptr);
        int e = 0;
        if (x)
            nk_xcc_eps(x, &e);
        if (!x || e) {
            nk_free_xcc_header(&x);
            nk_free_cpieces(&ring);
            if (err)
                *err = e ? e : 1;
            return nullptr;
        }
        if (x->ccxd0)
            nk_cpieces_add_ccxd(crv, ring, x->ccxd0, tol, te);
        nk_free_xcc_header(&x);
    }
    // Classify every piece by its middle point.
    const double tol2 = std::fmax(tol, 1e-6);
    for (NK_CPIECE* p : pieces_of(ring)) {
        NK_CPIECE* q = p->next;
        if (p == ring->prev)
            break;
        double M[3];
        if (nk_eval_crv_pt(0.5 * (p->t + q->t), crv, M) < 0)
            break;
        bool along = false;
        NK_CURVE* Ep = p->te ? nk_te_edge(p->te) : nullptr;
        if (Ep && q->te && nk_te_edge(q->te) == Ep) {
            double Pm[3];
            along = nk_eval_crv_pt(0.5 * (p->te_t + q->te_t), Ep, Pm) >= 0 &&
                    pt_on_crv(Pm, crv, p->te->e_tol + tol2) && pt_on_crv(M, Ep, tol2);
        } else {
            for (NK_TEDGE* te : tes)
                if (NK_CURVE* E = nk_te_edge(te); E && pt_on_crv(M, E, tol2)) {
                    along = true;
                    break;
                }
        }
        if (along) {
            p->io = 1;
            continue;
        }
        p->io = 0;
        double uv[2], S[3];
        int e = 0;
        const int found = nk_srf_pt_global(face->srf, M, uv, &e);
        if (e)
            break;
        // Outside unless M lies on the surface inside the face's loops.
        if (!found || nk_eval_srf_pt(uv[0], uv[1], face->srf, S) < 0 ||
            nk_v_dist(S, M, 3) > tol2 || nk_q_uv_in_face(face, uv[0], uv[1], nullptr) != 1)
            p->io = 2;
    }
    return ring;
}

int nk_cpieces_snap(NK_CURVE* crv, NK_CPIECE* ring, double tol)
{
    double d[2];
    if (nk_crv_domain(crv, d) != 0)
        return 1;
    const double tenth = 0.1 * (d[1] - d[0]);
    NK_CPIECE* last = ring->prev;
    for (NK_CPIECE* r : pieces_of(ring)) {
        if (!r->te)
            continue;
        if (r == ring && r->io != 0)
            continue;
        if (r == last && r->prev->io != 0)
            continue;
        NK_CURVE* E = nk_te_edge(r->te);
        double Q[3];
        if (!E || nk_eval_crv_pt(r->te_t, E, Q) < 0) {
            report(kRoutineSnap, 1);
            return 1;
        }
        double g = r->t;
        if (pt_crv_dist(Q, crv, &g) >= 0.0) {
            const bool opposite = (r->t - d[0] < tenth && d[1] - g < tenth) ||
                                  (d[1] - r->t < tenth && g - d[0] < tenth);
            if (!opposite && std::fabs(g - r->t) > 1e-7)
                r->t = g;
        }
        double C[3], T[3];
        if (nk_eval_crv_pt_tan(r->t, crv, C, T) >= 0 && nk_v_dist(C, Q, 3) <= tol + 1e-6) {
            double t = r->t;
            crv_through(crv, &t, Q, T);
            r->t = t;
        }
    }
    return 0;
}

NK_CPIECE* nk_crv_face_bnds(NK_FACE* face, NK_CURVE* crv, double tol, double ftol, int flag,
                            int* err)
{
    if (!crv || crv->form == -1)
        return nullptr;
    int e = 0;
    int stage = 0;
    NK_CPIECE* ring = nk_crv_face_pieces(face, crv, tol, &e);
    if (e)
        stage = 1;
    else if (!ring)
        return nullptr;
    if (!stage && flag) {
        if (nk_cpieces_snap(crv, ring, tol) != 0) {
            stage = 2;
        } else {
            // No empty piece: a record at its predecessor's parameter goes
            // (for the last record, its predecessor goes).
            for (long i = 0; i < kRingLimit; ++i) {
                std::vector<NK_CPIECE*> all = pieces_of(ring);
                if (all.size() < 3)
                    break;
                NK_CPIECE* gone = nullptr;
                for (size_t k = 1; k < all.size() && !gone; ++k)
                    if (std::fabs(all[k]->t - all[k - 1]->t) <= kKnotTol)
                        gone = k + 1 == all.size() ? all[k - 1] : all[k];
                if (!gone)
                    break;
                if (gone == ring)
                    ring = gone->next;
                gone->prev->next = gone->next;
                gone->next->prev = gone->prev;
                nk_free_bnd(&gone->bnd);
                nk_mem_free((void**)&gone, sizeof(NK_CPIECE));
            }
        }
    }
    double d[2] = {};
    nk_crv_domain(crv, d);
    NK_CPIECE* last = ring ? ring->prev : nullptr;
    for (NK_CPIECE* r : stage ? std::vector<NK_CPIECE*>{} : pieces_of(ring)) {
        if (r == last)
            break;
        if (r->io != 0)
            continue;
        NK_CPIECE* s = r->next;
        const bool whole = std::fabs(r->t - d[0]) <= kKnotTol && std::fabs(s->t - d[1]) <= kKnotTol;
        NK_CURVE* sub = whole ? crv : nk_crv_sub(crv, r->t, s->t);
        int be = 0;
        r->bnd = sub ? nk_bld_bnd_crv(sub, face, tol, ftol, &be) : nullptr;
        if (sub != crv)
            nk_free_crv(&sub);
        if (!r->bnd || be) {
            stage = 3;
            break;
        }
        NK_TEDGE* first = r->bnd->te0;
        nk_te_end_to_pedge(first, 0, face->srf);
        nk_te_end_to_pedge(first->prev, 1, face->srf);
        double uv[2], P[3];
        if (r->te && nk_te_end_uv(r->bnd, 0, uv, P)) {
            r->te = nk_te_twin_closer(r->te, r->te_t, uv);
            nk_te_move_at(r->te, r->te_t, uv, P);
        }
        if (s->te && nk_te_end_uv(r->bnd, 1, uv, P)) {
            s->te = nk_te_twin_closer(s->te, s->te_t, uv);
            nk_te_move_at(s->te, s->te_t, uv, P);
        }
    }
    if (stage) {
        nk_free_cpieces(&ring);
        report(kRoutineBnds, stage);
        if (err)
            *err = stage;
        return nullptr;
    }
    return ring;
}

int nk_face_cut_pieces(NK_FACE* face, NK_CPIECE* ring, int* nnew, int* njoin, int* nslit, int* err)
{
    int nn = 0, nj = 0, ns = 0, e = 0;
    for (NK_CPIECE* rec : pieces_of(ring)) {
        NK_BOUNDARY* C = rec->bnd;
        if (!C || !C->te0)
            continue;
        double Ps[3], Pe[3];
        if (!chain_pt(C, 0, Ps) || !chain_pt(C, 1, Pe))
            continue;
        C->btype = nk_v_dist(Ps, Pe, 3) <= 1e-6 ? (nk_q_sh_outer(C) == 1 ? 1 : 0) : -1;
        nk_set_bnd_box(C);
        int h = 1;
        NK_FACE* f = chain_face(face, nn, C, &h);
        if (!f)
            continue;
        NK_BOUNDARY* R = nk_bnd_rev_copy(C);
        if (!R) {
            e = 1;
            break;
        }
        NK_TE_HIT hs{}, he{};
        int e1 = 0, e2 = 0;
        const bool on_s = nk_face_pt_on_edge(Ps, f, &hs, &e1) && !e1 && hs.te;
        const bool on_e = nk_face_pt_on_edge(Pe, f, &he, &e2) && !e2 && he.te;
        bool free_r = true;
        if (!on_s && !on_e) {
            if (C->btype == 1) {
                nk_face_hole(f, C, R, &e);
                ++nn;
                free_r = false;
            } else if (C->btype == 0) {
                nk_face_hole(f, R, C, &e);
                ++nn;
                free_r = false;
            } else {
                nk_face_add_slit(f, C, R);
                ++ns;
            }
            rec->bnd = nullptr;
        } else if (on_s && on_e) {
            const bool one_te = hs.te == he.te;
            if (!nk_te_split_pt(hs.t, hs.te, Ps, &e))
                e = e ? e : 1;
            if (!e && one_te)
                nk_hit_step_te(hs.te, &he);
            if (!e && !nk_te_split_pt(he.t, he.te, Pe, &e))
                e = e ? e : 1;
            NK_TEDGE* teS = nullptr;
            NK_TEDGE* teE = nullptr;
            int ce = 0;
            if (!e) {
                teS = nk_face_te_ending_at(h == 1, f, C->te0, 0, &ce);
                teE = nk_face_te_ending_at(h == 1, f, C->te0->prev, 1, &ce);
            }
            if (e) {
                // nothing spliced
            } else if (teS && teE) {
                if (teS->owner == teE->owner) {
                    nk_face_slice(h == -1, C, R, teS, teE, &e);
                    ++nn;
                } else {
                    nk_bnd_join_chain(C, R, teS, teE);
                    ++nj;
                }
            } else if (teS) {
                nk_bnd_add_spur(C, R, teS);
                ++ns;
            } else if (teE) {
                nk_bnd_add_spur(R, C, teE);
                ++ns;
            } else {
                nk_face_add_slit(f, C, R);
                rec->bnd = nullptr;
                ++ns;
            }
            if (!e && ce)
                e = ce;
        } else {
            // One end on an edge: the chain starting there hangs off it.
            NK_BOUNDARY* A = on_s ? C : R;
            NK_BOUNDARY* B = on_s ? R : C;
            NK_TE_HIT& hit = on_s ? hs : he;
            if (!nk_te_split_pt(hit.t, hit.te, on_s ? Ps : Pe, &e))
                e = e ? e : 1;
            if (!e) {
                NK_TEDGE* te = nk_face_te_ending_at(1, f, A->te0, 0, nullptr);
                if (te) {
                    nk_bnd_add_spur(A, B, te);
                } else {
                    nk_face_add_slit(f, C, R);
                    rec->bnd = nullptr;
                }
                ++ns;
            }
        }
        if (free_r)
            nk_free_bnd(&R);
        if (e)
            break;
    }
    if (nnew)
        *nnew = nn;
    if (njoin)
        *njoin = nj;
    if (nslit)
        *nslit = ns;
    if (e) {
        if (err)
            *err = e;
        return 0;
    }
    return nn == 0 && nj == 0 && ns == 0 ? -1 : nn;
}

int nk_face_split_crv(NK_FACE* face, NK_CURVE* crv, double tol, double tol2, int* err)
{
    int e = 0;
    NK_CPIECE* ring = nk_crv_face_bnds(face, crv, tol, tol2, 1, &e);
    if (err)
        *err = e;
    if (e)
        return 0;
    if (!ring)
        return -1;
    int nnew = 0, njoin = 0, nslit = 0;
    const int n = nk_face_cut_pieces(face, ring, &nnew, &njoin, &nslit, &e);
    nk_free_cpieces(&ring);
    if (err)
        *err = e;
    return n;
}
