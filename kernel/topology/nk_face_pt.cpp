// nk_face_pt: where a parameter point lies against a face's loops (ray
// parity in parameter space), and the parameter point of a face nearest a
// 3-D point.
#include "kernel/topology/nk_face_pt.h"

#include "kernel/nk.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_face_line.h"

#include <cmath>
#include <vector>

namespace {
constexpr long kRingLimit = 10000000;  // members visited along one ring

bool in_box(const NK_MMBOX* box, double u, double v)
{
    return box && box->min && box->max && u >= box->min[0] && u <= box->max[0] &&
           v >= box->min[1] && v <= box->max[1];
}

const NK_MMBOX* bnd_box(NK_BOUNDARY* bnd)
{
    if (!bnd->box)
        nk_ob_rebox(bnd);
    return bnd->box;
}
}  // namespace

int nk_q_uv_in_bnd(double u, double v, NK_TEDGE* te0, int outer, int* on_bnd)
{
    if (!te0 || !std::isfinite(u) || !std::isfinite(v))
        return 0;
    const NK_MMBOX* box = te0->owner ? bnd_box(te0->owner) : nullptr;
    if (box && !in_box(box, u, v))
        return outer ? 0 : 1;
    double tol = 1e-10;
    if (box) {
        const double w = box->max[0] - box->min[0];
        const double m = 0.5 * (box->max[0] + box->min[0]);
        tol = 1e-10 * std::fmax(1.0, w + std::fabs(m));
    }
    long n = 0;
    NK_TEDGE* te = te0;
    for (long i = 0; te && i < kRingLimit; ++i) {
        const NK_MMBOX* pb = te->pedge ? nk_ob_box(te->pedge) : nullptr;
        const bool skip =
            pb && (pb->max[1] < v || u < pb->min[0] - tol || u > pb->max[0] + tol);
        if (!skip && te->pedge) {
            int err = 0;
            const int r = nk_te_ray_cross(u, v, te, &err);
            if (r < 0) {
                if (on_bnd)
                    *on_bnd = 1;
                return -1;
            }
            if (err)
                return -2;
            n += r;
        }
        te = te->next;
        if (te == te0)
            break;
    }
    const bool odd = (n & 1) != 0;
    return outer ? (odd ? 1 : 0) : (odd ? 0 : 1);
}

int nk_q_uv_in_bnds(double u, double v, NK_BOUNDARY* bnd0, int* on_bnd)
{
    if (on_bnd)
        *on_bnd = 0;
    if (!bnd0)
        return 1;
    if (!std::isfinite(u) || !std::isfinite(v))
        return 0;
    int found = 0;
    int res = in_box(bnd_box(bnd0), u, v) ? nk_q_uv_in_bnd(u, v, bnd0->te0, 1, &found) : 0;
    NK_BOUNDARY* bnd = bnd0->next;
    for (long i = 0; res >= 1 && bnd && bnd != bnd0 && i < kRingLimit; ++i, bnd = bnd->next)
        if (in_box(bnd_box(bnd), u, v))
            res = nk_q_uv_in_bnd(u, v, bnd->te0, 0, &found);
    if (on_bnd && found)
        *on_bnd = 1;
    return res;
}

int nk_q_uv_in_face(NK_FACE* face, double u, double v, int* on_bnd)
{
    if (on_bnd)
        *on_bnd = 0;
    if (!face)
        return -1;
    return nk_q_uv_in_bnds(u, v, face->bnd0, on_bnd);
}

double nk_dyadic_frac(int i)
{
    if (i < 1)
        return 0.0;
    // c: the least power of two at least i; with b = c / 2 (one half for
    // i = 1) the value is (2i - 2b - 1) / c.
    long long c = 1;
    while (c < i)
        c *= 2;
    return (double)(2LL * i - c - 1) / (double)c;
}

// The parameter point on te's face of the point at t of te's 3-D curve:
// through its own pedge when the edge is its own, else by inverting the
// edge point on the surface.
static bool te_uv_at(NK_TEDGE* te, NK_CURVE* edge, NK_SURFACE* srf, double t, double* uv)
{
    if (te->edge == edge && te->pedge) {
        double Q[NK_MAX_DIM];
        if (nk_eval1_0(te->revedge ? -t : t, te->pedge, Q) < 0)
            return false;
        uv[0] = Q[0];
        uv[1] = Q[1];
        return std::isfinite(uv[0]) && std::isfinite(uv[1]);
    }
    double E[3];
    int err = 0;
    return srf && nk_eval1_0(t, edge, E) >= 0 && nk_srf_pt_global(srf, E, uv, &err) == 1 &&
           err == 0;
}

int nk_face_near_uv(NK_FACE* face, const double* P, double* uv)
{
    if (!face || !P || !uv || !face->srf)
        return 0;
    double w[2] = {0, 0};
    int err = 0;
    if (nk_srf_pt_global(face->srf, P, w, &err) != 1 || err)
        return 0;
    int on_bnd = 0;
    if (nk_q_uv_in_face(face, w[0], w[1], &on_bnd) == 1) {
        uv[0] = w[0];
        uv[1] = w[1];
        return 1;
    }
    if (on_bnd)
        return 0;
    NK_TEDGE* best = nullptr;
    NK_CURVE* best_edge = nullptr;
    double best_t = 0.0, best_d2 = 0.0;
    NK_BOUNDARY* bnd = face->bnd0;
    for (long b = 0; bnd && b < kRingLimit; ++b) {
        NK_TEDGE* te = bnd->te0;
        for (long i = 0; te && i < kRingLimit; ++i) {
            NK_CURVE* edge = nk_te_edge(te);
            double t = 0.0, E[3];
            int e2 = 0;
            if (edge && edge->dim == 3 && nk_crv_near_pt(edge, P, &t, &e2) &&
                nk_eval1_0(t, edge, E) >= 0) {
                const double d2 = nk_v_dist_sq(P, E, 3);
                if (!best || d2 < best_d2) {
                    best = te, best_edge = edge, best_t = t, best_d2 = d2;
                }
            }
            te = te->next;
            if (te == bnd->te0)
                break;
        }
        bnd = bnd->next;
        if (bnd == face->bnd0)
            break;
    }
    if (!best || !te_uv_at(best, best_edge, face->srf, best_t, w))
        return 0;
    uv[0] = w[0];
    uv[1] = w[1];
    return 1;
}

int nk_face_inner_uv(NK_FACE* face, double* u, double* v, double min_len2, int* degen)
{
    if (degen)
        *degen = 0;
    if (!face || !face->bnd0 || !u || !v)
        return 0;
    const NK_MMBOX* box = bnd_box(face->bnd0);
    if (!box)
        return 0;
    // dir 0: lines of constant u at dyadic places across the outer box,
    // then lines of constant v; the longest inside interval of a line wins.
    for (int dir = 0; dir < 2; ++dir) {
        const double lo = box->min[dir], hi = box->max[dir];
        const double tlo = box->min[1 - dir], thi = box->max[1 - dir];
        const int last = dir == 0 ? 16 : 128;
        for (int i = 2; i <= last; ++i) {
            const double x = lo + nk_dyadic_frac(i) * (hi - lo) * (i <= 8 ? 0.98 : 1.0);
            std::vector<double> iv;
            if (nk_face_line_ivals(face->bnd0, dir, x, tlo, thi, &iv) != 0) {
                if (degen)
                    *degen = 1;
                continue;
            }
            size_t best = iv.size();
            double best_len = -1.0;
            for (size_t k = 0; k + 1 < iv.size(); k += 2)
                if (iv[k + 1] - iv[k] > best_len) {
                    best_len = iv[k + 1] - iv[k];
                    best = k;
                }
            if (best == iv.size() || !(best_len * best_len >= min_len2))
                continue;
            const double t = 0.48 * iv[best] + 0.52 * iv[best + 1];
            *u = dir == 0 ? x : t;
            *v = dir == 0 ? t : x;
            return 1;
        }
    }
    return 0;
}

int nk_sh_near_face(NK_SHELL* sh, const double* P, NK_FACE** face, double* uv, double* Q,
                    double* dist)
{
    if (!sh || !sh->face0 || !P || !face || !uv || !Q || !dist)
        return 0;
    // The start: the given face when it is one of the shell's, else the face
    // whose surface box centre is nearest P.
    NK_FACE* start = nullptr;
    NK_FACE* near_box = nullptr;
    double near_d2 = 0.0;
    NK_FACE* f = sh->face0;
    for (long i = 0; f && i < kRingLimit; ++i) {
        if (f == *face)
            start = f;
        const NK_MMBOX* b = f->srf ? nk_ob_box(f->srf) : nullptr;
        if (b) {
            double C[3];
            for (int k = 0; k < 3; ++k)
                C[k] = 0.5 * (b->min[k] + b->max[k]);
            const double d2 = nk_v_dist_sq(C, P, 3);
            if (!near_box || d2 < near_d2)
                near_box = f, near_d2 = d2;
        }
        f = f->next;
        if (f == sh->face0)
            break;
    }
    if (!start)
        start = near_box ? near_box : sh->face0;
    double b2 = 1e10, best = -1.0;
    NK_FACE* found = nullptr;
    f = start;
    for (long i = 0; f && i < kRingLimit; ++i) {
        const NK_MMBOX* b = f->srf ? nk_ob_box(f->srf) : nullptr;
        double d2box = 0.0;
        if (b)
            for (int k = 0; k < 3; ++k) {
                const double e = P[k] < b->min[k] ? b->min[k] - P[k] : P[k] > b->max[k] ? P[k] - b->max[k] : 0.0;
                d2box += e * e;
            }
        double w[2], S[3];
        if ((!found || d2box <= b2) && nk_face_near_uv(f, P, w) == 1 &&
            nk_eval_srf_pt(w[0], w[1], f->srf, S) >= 0) {
            const double d = nk_v_dist(P, S, 3);
            if (!found || d < best) {
                found = f, best = d, b2 = d * d;
                uv[0] = w[0], uv[1] = w[1];
                Q[0] = S[0], Q[1] = S[1], Q[2] = S[2];
                if (d < 1e-6)
                    break;
            }
        }
        f = f->next;
        if (f == start)
            break;
    }
    if (!found)
        return 0;
    *face = found;
    *dist = best;
    return 1;
}

// ---- signed distance of a face point from its loops -----------------------------

namespace {
constexpr int kRoutineSdist = 4336;
constexpr double kKnot = 1e-10;

NK_FACE* te_face(NK_TEDGE* te)
{
    return te && te->owner ? te->owner->owner : nullptr;
}

// The edge tolerance of a trimmed edge: its own, or its twin's when the 3-D
// curve is the twin's.
double edge_tol(const NK_TEDGE* te)
{
    return !te->edge && te->twin ? te->twin->e_tol : te->e_tol;
}

bool unit(double* T)
{
    const double n = std::sqrt(T[0] * T[0] + T[1] * T[1] + T[2] * T[2]);
    if (!(n > 0) || !std::isfinite(n))
        return false;
    for (int i = 0; i < 3; ++i)
        T[i] /= n;
    return true;
}

// Plain coordinates of a spline's control point.
void cp_xyz(const NK_SPLINE* bs, const NK_NODE* nd, double* P)
{
    for (int i = 0; i < 3; ++i)
        P[i] = i < bs->dim ? nd->Pw[i] : 0.0;
    if (bs->rat == -1 && nd->Pw[bs->dim] != 0.0)
        for (int i = 0; i < 3; ++i)
            P[i] /= nd->Pw[bs->dim];
}

// The end point of a curve (at parameter t, its start or end) and the
// direction it runs there: the end control point and the end leg of the
// control polygon (second minus first at the start, last minus last-but-one
// at the end) where the spline is clamped, so that the end point is its end
// control point. A closed spline on unclamped knots (a profile wrapped
// round) does not pass through its end control point: its point and
// derivative at t are the end and its direction.
bool end_leg(NK_CURVE* crv, bool at_end, double t, double* E, double* T)
{
    NK_SPLINE* bs = at_end ? crv->bs0->prev : crv->bs0;
    if (!bs || !bs->node0)
        return false;
    const NK_NODE* a = at_end ? nk_bs_tail_node(bs) : bs->node0;
    const NK_NODE* b = !a ? nullptr : at_end ? a->prev : a->next;
    if (!a || !b || !a->Pw || !b->Pw)
        return false;
    double B[3], X[NK_MAX_DIM], D[NK_MAX_DIM];
    cp_xyz(bs, a, E);
    cp_xyz(bs, b, B);
    for (int i = 0; i < 3; ++i)
        T[i] = at_end ? E[i] - B[i] : B[i] - E[i];
    if (nk_eval1_1(t, crv, X, D) >= 0 && nk_v_dist(X, E, 3) > nk_tol.dist &&
        nk_v_len(D, 3) > 0.0) {
        nk_v_copy(X, E, 3);
        nk_v_copy(D, T, 3);
    }
    return true;
}

// The surface image of a pedge's derivative at its parameter s.
bool pedge_tan(NK_CURVE* pc, double s, NK_SURFACE* srf, double* T)
{
    double Q[NK_MAX_DIM], D[NK_MAX_DIM], S[3], Su[3], Sv[3];
    if (!pc || !srf || nk_eval1_1(s, pc, Q, D) < 0 || nk_eval2_1(Q[0], Q[1], srf, S, Su, Sv) < 0)
        return false;
    for (int i = 0; i < 3; ++i)
        T[i] = D[0] * Su[i] + D[1] * Sv[i];
    return true;
}

// Class 6: the tangent of the line where the two faces' surfaces meet near
// E, from their normals at the points of both pedges on the plane through
// E normal to the reference tangent Tref.
bool both_faces_tan(NK_TE_SDIST* r, NK_TEDGE* tw, const double* Tref, double* T)
{
    NK_FACE* fb = te_face(tw);
    if (!fb || !fb->srf || !tw->pedge || !r->te->pedge)
        return false;
    double sa = r->tp, sb = tw->revedge ? -r->t : r->t;
    double uvA[2], uvB[2], SA[3], SB[3], NA[3], NB[3];
    if (nk_pt_crv_pln_it(r->srf, r->te->pedge, &sa, r->E, Tref, uvA, SA, nk_tol.dist) <= 0 ||
        nk_pt_crv_pln_it(fb->srf, tw->pedge, &sb, r->E, Tref, uvB, SB, nk_tol.dist) <= 0)
        return false;
    if (nk_srf_norm(uvA[0], uvA[1], r->srf, NA) < 0 || nk_srf_norm(uvB[0], uvB[1], fb->srf, NB) < 0)
        return false;
    nk_v_cross(NA, NB, T);
    if (!unit(T))
        return false;
    if (nk_v_dot(T, Tref, 3) < 0)
        for (int i = 0; i < 3; ++i)
            T[i] = -T[i];
    return true;
}
}  // namespace

void nk_te_near_sdist(NK_TE_SDIST* r, int* code)
{
    int dummy = 0;
    if (!code)
        code = &dummy;
    *code = 0;
    if (!r)
        return;
    r->found = 0;
    r->end = 0;
    NK_TEDGE* te = r->te;
    r->face = te_face(te);
    r->srf = r->face ? r->face->srf : nullptr;
    NK_CURVE* edge = nk_te_edge(te);
    if (!te || !r->srf || !edge || nk_eval2_0(r->uv[0], r->uv[1], r->srf, r->P) < 0) {
        *code = 4;
        return;
    }
    const double d = edge_tol(te) + r->tol + te->pe_tol + 1e-6;
    NK_PT_CRV_REC pr{};
    int stop = 0;
    const int hit = nk_pt_crv_ep(r->P, edge, nullptr, d, &pr, &stop);
    if (stop) {
        *code = 2;
        return;
    }
    if (!hit || (!pr.end_hit && !pr.near_hit))
        return;
    const bool use_near = pr.near_hit && (!pr.end_hit || pr.d_near <= pr.d_end);
    r->t = use_near ? pr.t_near : pr.t_end;
    nk_v_copy(use_near ? pr.P_near : pr.P_end, r->E, 3);
    const double sgn = te->revedge ? -1.0 : 1.0;
    r->tp = sgn * r->t;
    double dom[2];
    if (nk_domain(edge, dom) != 0) {
        *code = 4;
        return;
    }
    const bool at_start = std::fabs(r->t - dom[0]) <= kKnot;
    const bool at_end = !at_start && std::fabs(r->t - dom[1]) <= kKnot;
    double Tl[3] = {0, 0, 0};
    if (!at_start && !at_end) {
        const int cls = nk_te_tol_class(te);
        double P3[NK_MAX_DIM], D3[NK_MAX_DIM];
        bool ok = true;
        switch (cls) {
        case 1:
        case 6:
            ok = nk_eval1_1(r->t, edge, P3, D3) >= 0;
            for (int i = 0; ok && i < 3; ++i)
                Tl[i] = sgn * D3[i];
            if (ok && cls == 6 && te->twin) {
                double T6[3], Tref[3] = {D3[0], D3[1], D3[2]};
                if (unit(Tref) && both_faces_tan(r, te->twin, Tref, T6))
                    for (int i = 0; i < 3; ++i)
                        Tl[i] = sgn * T6[i];
            }
            break;
        case 2:
            ok = pedge_tan(te->pedge, r->tp, r->srf, Tl);
            break;
        case 3: {
            NK_TEDGE* tw = te->twin;
            NK_FACE* fb = te_face(tw);
            ok = tw && fb && pedge_tan(tw->pedge, tw->revedge ? -r->t : r->t, fb->srf, Tl);
            for (int i = 0; ok && i < 3; ++i)
                Tl[i] = -Tl[i];
            break;
        }
        case 4:
        case 5: {
            double b0[3], b1[3];
            NK_CPOINT c1{nullptr, nullptr, b1};
            NK_CPOINT c0{&c1, nullptr, b0};
            c1.prev = &c0;
            int flag = 0, err = 0;
            nk_eval_te(r->t, 1, te, cls, &c0, nullptr, nullptr, nullptr, nullptr, &flag, &err);
            if (flag || err) {
                *code = 4;
                return;
            }
            for (int i = 0; i < 3; ++i)
                Tl[i] = sgn * b1[i];
            break;
        }
        default: {
            int e = 0;
            nk_err_hook(kRoutineSdist, 1, 904, 2, &e);
            *code = 1;
            return;
        }
        }
        if (!ok) {
            *code = 4;
            return;
        }
    } else {
        // At an end: a closed edge answers with the other end when the
        // pedge point at this one lies far from the face point.
        bool end = at_end;
        if (edge->form >= 1 && te->pedge) {
            double Q[NK_MAX_DIM];
            const NK_MMBOX* pb = nk_ob_box(te->pedge);
            const double size = pb ? std::fabs(pb->max[0] - pb->min[0]) + std::fabs(pb->max[1] - pb->min[1]) : 0;
            if (nk_eval1_0(r->tp, te->pedge, Q) >= 0 &&
                std::fabs(Q[0] - r->uv[0]) + std::fabs(Q[1] - r->uv[1]) > 0.2 * size) {
                end = !end;
                r->t = end ? dom[1] : dom[0];
                r->tp = sgn * r->t;
            }
        }
        if (!end_leg(edge, end, r->t, r->E, Tl)) {
            *code = 4;
            return;
        }
        for (int i = 0; i < 3; ++i)
            Tl[i] *= sgn;
        r->end = (end ? 1 : -1) * (te->revedge ? -1 : 1);
    }
    if (!unit(Tl)) {
        *code = 3;
        return;
    }
    nk_v_copy(Tl, r->T, 3);
    double Q[NK_MAX_DIM];
    if (te->pedge && nk_eval1_0(r->tp, te->pedge, Q) >= 0 &&
        (std::fabs(Q[0] - r->uv[0]) > kKnot || std::fabs(Q[1] - r->uv[1]) > kKnot)) {
        r->uv[0] = Q[0];
        r->uv[1] = Q[1];
    }
    double N[3];
    if (nk_srf_norm_d1(r->uv[0], r->uv[1], r->srf, nullptr, nullptr, nullptr, N) < 0) {
        int e = 0;
        nk_err_hook(kRoutineSdist, 2, 904, 2, &e);
        *code = 4;
        return;
    }
    double D[3], NT[3];
    for (int i = 0; i < 3; ++i)
        D[i] = r->P[i] - r->E[i];
    nk_v_cross(N, r->T, NT);
    const double len = std::sqrt(nk_v_dot(D, D, 3));
    r->sdist = nk_v_dot(D, NT, 3) >= 0 ? len : -len;
    r->found = 1;
}

namespace {
double box_dist2(const NK_MMBOX* box, const double* P)
{
    double s = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = P[i] < box->min[i] ? box->min[i] - P[i] : P[i] > box->max[i] ? P[i] - box->max[i] : 0.0;
        s += d * d;
    }
    return s;
}
}  // namespace

void nk_face_pt_on_bnd(NK_FACE* face, const double* uv, double tol, int* status, double* E,
                       NK_TEDGE** te_out, double* t, double* tp, double* sdist, int* degen)
{
    int st_dummy = 0, dg_dummy = 0;
    if (!status)
        status = &st_dummy;
    if (!degen)
        degen = &dg_dummy;
    double P[3];
    if (!face || !face->srf || !uv || nk_eval2_0(uv[0], uv[1], face->srf, P) < 0 ||
        !std::isfinite(P[0] + P[1] + P[2])) {
        *status = -4;
        return;
    }
    *degen = 0;
    NK_SURFACE* srf = face->srf;
    double dom[4] = {0, 0, 0, 0};
    const bool closed = (srf->formu || srf->formv) && nk_domain(srf, dom) == 0;
    NK_TE_SDIST best{};
    best.sdist = 1e11;
    std::vector<NK_TEDGE*> tes;
    nk_face_tedges(face, tes);
    // Each edge is searched within its own tolerances of the point (reach:
    // beyond them as well); the nearest edge found decides.
    const auto search = [&](size_t i, double reach) {
        NK_TEDGE* te = tes[i];
        NK_CURVE* edge = nk_te_edge(te);
        const double d = edge_tol(te) + tol + reach + 1e-6 + (te->pedge ? te->pe_tol : 0.0);
        const NK_MMBOX* box = nk_crv_box(edge);
        if (box && box_dist2(box, P) > d * d)
            return;
        NK_TE_SDIST cur{};
        cur.te = te;
        cur.uv[0] = uv[0];
        cur.uv[1] = uv[1];
        cur.tol = tol + reach;
        int code = 0;
        nk_te_near_sdist(&cur, &code);
        if (code)
            *degen = 2;
        bool take = cur.found != 0;
        if (take && closed && te->pedge) {
            // A candidate across the seam of a closed surface is ignored.
            double Q[NK_MAX_DIM];
            take = nk_eval1_0(cur.tp, te->pedge, Q) >= 0 &&
                   std::fabs(Q[0] - uv[0]) <= 0.2 * (dom[2] - dom[0]) &&
                   std::fabs(Q[1] - uv[1]) <= 0.2 * (dom[3] - dom[1]);
        }
        if (!take)
            return;
        // Ties go to the outside.
        const double a = std::fabs(cur.sdist), m = std::fabs(best.sdist);
        const bool better = std::fabs(a - m) < nk_tol.sqrt_eps ? cur.sdist < 0 && best.sdist > 0 : a < m;
        if (better)
            best = cur;
    };
    for (size_t i = 0; i < tes.size(); ++i)
        search(i, 0.0);
    // An edge found within its tolerances but farther than tol decides the
    // side only when no edge lies nearer: an edge with loose tolerances (a
    // trimming curve fitted to the model tolerance, which on a small solid
    // spans much of the face) is found from points that lie nearer to
    // another edge with tight ones, across which the point may lie outside.
    // The other edges are searched again as far as the one found.
    if (std::fabs(best.sdist) < 1e10 && std::fabs(best.sdist) > tol) {
        NK_TEDGE* found = best.te;
        for (size_t i = 0; i < tes.size(); ++i)
            if (tes[i] != found)
                search(i, std::fabs(best.sdist));
    }
    if (!(std::fabs(best.sdist) < 1e10)) {
        int on = 0;
        const int in = nk_q_uv_in_bnds(uv[0], uv[1], face->bnd0, &on);
        *status = in == 1 ? 3 : in == 0 ? -3 : 4;
        if (sdist)
            *sdist = in == 1 ? 1.0 : in == 0 ? -1.0 : 0.0;
        if (in < 0)
            *degen = 1;
        if (on)
            *degen = 3;
        return;
    }
    if (E)
        nk_v_copy(best.E, E, 3);
    if (te_out)
        *te_out = best.te;
    if (t)
        *t = best.t;
    if (tp)
        *tp = best.tp;
    // A zero relative to the size and place of the face.
    double A = 0;
    if (face->box && face->box->min && face->box->max)
        for (int i = 0; i < 3; ++i)
            A += std::fabs(face->box->min[i]) + std::fabs(face->box->max[i] - face->box->min[i]);
    A *= nk_tol.eps;
    const double d = best.sdist;
    double s = d;
    if (d > tol) {
        *status = 2;
        s = 1.0;
    } else if (d >= -A) {
        *status = 1;
    } else if (d >= -tol) {
        *status = -1;
    } else {
        *status = -2;
        s = -1.0;
    }
    if (sdist)
        *sdist = s;
}

bool nk_face_pt_near_edge(NK_FACE* face, const double* P, double d, int seams)
{
    for (NK_BOUNDARY* b = face->bnd0; b; b = b->next != face->bnd0 ? b->next : nullptr)
        for (NK_TEDGE* te = b->te0; te; te = te->next != b->te0 ? te->next : nullptr) {
            if (!seams && te->twin && te->twin != te && nk_te_face(te->twin) == face)
                continue;
            NK_CURVE* E = nk_te_edge(te);
            double t = 0, Q[3];
            if (E && nk_crv_pt_param(E, P, 0, &t) == 0 && nk_eval_crv_pt(t, E, Q) >= 0 &&
                nk_v_dist(P, Q, 3) <= d)
                return true;
        }
    return false;
}
