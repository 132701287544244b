// nk_te_contact: cutting a trimmed edge and its twin at a point of contact
// so that a vertex exists there, the four halves paired again two by two.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_intersect.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/faceface/nk_ff_math.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

const int kRoutineSplitPt = 6958;
const double kKnotTol = 1e-10;

int report(int errnum, int* err)
{
    int e = 0;
    nk_err_hook(kRoutineSplitPt, errnum, 909, 2, err ? err : &e);
    if (err && *err == 0)
        *err = errnum;
    return 0;
}

int face_flip(NK_TEDGE* te)
{
    return te && te->owner && te->owner->owner ? te->owner->owner->flipnorm : 0;
}

} // namespace

int nk_te_edge_rev(NK_TEDGE* te)
{
    if (!te)
        return 0;
    const int ft = face_flip(te) != 0;
    const int fw = face_flip(te->twin) != 0;
    return 1 - (ft ^ (te->revedge != 0) ^ fw);
}

int nk_te_pair_sense(NK_TEDGE* A, NK_TEDGE* B)
{
    const int a = (face_flip(A) != 0) == (A->revedge != 0);
    const int b = (face_flip(B) != 0) == (B->revedge != 0);
    return a != b ? 1 : -1;
}

namespace {

NK_SURFACE* te_srf(NK_TEDGE* te)
{
    return te && te->owner && te->owner->owner ? te->owner->owner->srf : nullptr;
}

bool crv_dom(NK_CURVE* c, double* d)
{
    return c && nk_crv_domain(c, d) == 0;
}

double sq(double x)
{
    return x * x;
}

// The distinct knot cells of a spline's whole node list, in order.
std::vector<NK_KNOT*> knot_cells(NK_SPLINE* bs)
{
    std::vector<NK_KNOT*> out;
    NK_NODE* n = bs->node0;
    for (long k = 0; n && n->prev && k < 10000000; ++k)
        n = n->prev;
    for (long k = 0; n && k < 10000000; ++k, n = n->next)
        if (n->t && (out.empty() || out.back() != n->t))
            out.push_back(n->t);
    return out;
}

// The knot t of the spline moved to b (both inside the spline's domain):
// the knots between t and the first knots beyond b on either side are
// raised to full multiplicity, and the pieces on either side of t are
// reparametrised linearly so that t lands on b. False when the spline
// holds no knot at or beyond b on the far side.
bool move_knot(NK_SPLINE* bs, double t, double b, double tol)
{
    const int m = bs->m;
    double lo = 0.0, hi = 0.0;
    // Full multiplicity at every knot passed on the way to b.
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<NK_KNOT*> cells = knot_cells(bs);
        size_t k = 0;
        while (k < cells.size() && std::fabs(*cells[k] - t) > tol)
            ++k;
        if (k == cells.size())
            return false;
        std::vector<double> passed;
        size_t i = k;
        while (i > 0 && *cells[i - 1] > b - tol)
            passed.push_back(*cells[--i]);
        if (i == 0)
            return false;
        lo = *cells[i - 1];
        size_t j = k;
        while (j + 1 < cells.size() && *cells[j + 1] < b + tol)
            passed.push_back(*cells[++j]);
        if (j + 1 == cells.size())
            return false;
        hi = *cells[j + 1];
        if (pass == 1)
            break;
        for (double x : passed)
            nk_bs_kn_ins_tol(x, m, bs, tol);
    }
    if (!(lo < t && t < hi && lo < b && b < hi) || lo < *bs->node0->t - tol ||
        hi > *bs->noden->t + tol)
        return false;
    for (NK_KNOT* c : knot_cells(bs)) {
        const double x = *c;
        if (std::fabs(x - t) <= tol)
            *c = b;
        else if (x > lo && x < t)
            *c = lo + (x - lo) / (t - lo) * (b - lo);
        else if (x > t && x < hi)
            *c = b + (x - t) / (hi - t) * (hi - b);
    }
    bs->node = bs->node0;
    return true;
}

} // namespace

int nk_te_pt_match(NK_TEDGE* te, double t, int dir, double tol, const double* P, const double* T,
                   double* tp, double* Pout, double* Tout, double* uv, double* duv, int* err)
{
    NK_SURFACE* srf = te_srf(te);
    if (!srf || !te->pedge || !P || !T)
        return 0;
    const double s = te->revedge ? -t : t;
    double w[2];
    if (nk_eval_crv_pt(s, te->pedge, w) < 0 || nk_srf_pt_param(srf, P, 20, w) < 0)
        return 0;
    double S[3];
    if (nk_eval_srf_pt(w[0], w[1], srf, S) < 0)
        return 0;
    const double d1 = std::fmax(2.0 * sq(std::fmax(te->e_tol, tol)), 1e-12);
    if (nk_v_dist_sq(S, P, 3) > d1)
        return 0;
    double q = s, W2[2], S2[3];
    if (nk_crv_pt_param(te->pedge, w, 20, &q) != 0 || nk_eval_crv_pt(q, te->pedge, W2) < 0 ||
        nk_eval_srf_pt(W2[0], W2[1], srf, S2) < 0)
        return 0;
    const double d2 = std::fmax(2.0 * sq(std::fmax(te->pe_tol, tol)), 1e-12);
    if (!(nk_v_dist_sq(S2, S, 3) <= d2 || nk_v_dist_sq(S2, P, 3) <= d1 + d2))
        return 0;
    double To[3], D[3], du[2];
    for (int c = 0; c < 3; ++c) {
        To[c] = dir == 1 ? T[c] : -T[c];
        D[c] = te->revedge ? -To[c] : To[c];
    }
    int e = 0;
    if (!nk_srf_dir_to_uv(srf, D, w, du, &e) || e) {
        if (e && err)
            *err = e;
        return 0;
    }
    if (tp)
        *tp = q;
    for (int c = 0; c < 3; ++c) {
        if (Pout)
            Pout[c] = P[c];
        if (Tout)
            Tout[c] = To[c];
    }
    for (int c = 0; c < 2; ++c) {
        if (uv)
            uv[c] = w[c];
        if (duv)
            duv[c] = du[c];
    }
    return 1;
}

NK_TEDGE* nk_te_split_knot(NK_TEDGE* te, double tp, double t, const double* uv, const double* duv,
                           const double* P, const double* T, int* err)
{
    int e0 = 0;
    int* ep = err ? err : &e0;
    if (!te || !te->edge || !te->pedge) {
        *ep = 1;
        return nullptr;
    }
    if (!nk_crv_find_bs(t, te->edge))
        return nullptr;
    // Everything on copies first, so that a failure changes nothing.
    NK_CURVE* pe = nk_crv_copy(te->pedge, nullptr);
    NK_CURVE* ed = nk_crv_copy(te->edge, nullptr);
    NK_CURVE* pe_lo = nullptr;
    NK_CURVE* ed_lo = nullptr;
    auto fail = [&]() -> NK_TEDGE* {
        nk_free_crv(&pe);
        nk_free_crv(&ed);
        nk_free_crv(&pe_lo);
        nk_free_crv(&ed_lo);
        *ep = 1;
        return nullptr;
    };
    if (!pe || !ed)
        return fail();
    // Neither half may be shorter than the knot tolerance in parameter.
    auto inside = [](NK_CURVE* c, double x) {
        double d[2];
        return crv_dom(c, d) && x > d[0] + kKnotTol && x < d[1] - kKnotTol;
    };
    double q = tp;
    if (uv && duv)
        nk_crv_pt_move(pe, &q, uv, duv, duv);
    if (!inside(pe, q))
        return fail();
    pe_lo = nk_crv_split_at(pe, q);
    if (!pe_lo || pe_lo == pe) {
        pe_lo = nullptr;
        return fail();
    }
    double s = t;
    if (P && T)
        nk_crv_pt_move(ed, &s, P, T, T);
    const double b = te->revedge ? -q : q;
    if (!nk_crv_find_bs(s, ed) || !ed->bs)
        return fail();
    NK_SPLINE* bs = ed->bs;
    nk_bs_kn_ins_tol(s, bs->m, bs, kKnotTol);
    double at = s;
    if (std::fabs(s - b) > kKnotTol) {
        if (!move_knot(bs, s, b, kKnotTol))
            return fail();
        at = b;
    }
    if (!inside(ed, at))
        return fail();
    ed_lo = nk_crv_split_at(ed, at);
    if (!ed_lo || ed_lo == ed) {
        ed_lo = nullptr;
        return fail();
    }
    NK_CURVE* e_te = te->revedge ? ed : ed_lo;
    NK_CURVE* e_new = te->revedge ? ed_lo : ed;
    NK_TEDGE* nt = nk_bld_te(te->next, te, te->owner, e_new, te->e_tol, te->revedge, te->gcon,
                             te->mono, pe, te->pe_tol, nullptr);
    if (!nt)
        return fail();
    nk_free_crv(&te->pedge);
    nk_free_crv(&te->edge);
    te->pedge = pe_lo;
    te->edge = e_te;
    if (te->owner)
        nk_set_bnd_box(te->owner);
    NK_SURFACE* srf = te_srf(te);
    if (srf) {
        int e = 0;
        nk_xss_split_bs(te, te, srf, &e);
        if (!e)
            nk_xss_split_bs(nt, nt, srf, &e);
        if (e)
            *ep = e;
    }
    return nt;
}

void nk_te_follow_edge(NK_TEDGE* L, double tol)
{
    NK_TEDGE* K = L ? L->twin : nullptr;
    double k[2];
    if (!K || !L->pedge || !crv_dom(K->edge, k))
        return;
    const int rev = nk_te_edge_rev(K);
    if (rev) {
        const double k0 = -k[1];
        k[1] = -k[0];
        k[0] = k0;
    }
    // The knots of L's pedge mapped onto K's edge through L's old edge.
    NK_CURVE* follow = nk_crv_copy(L->pedge, nullptr);
    double d[2];
    if (!follow || !crv_dom(follow, d)) {
        nk_free_crv(&follow);
        return;
    }
    bool found = L->edge != nullptr;
    std::vector<std::pair<double, double>> map;  // old knot -> new
    for (NK_SPLINE* bs = follow->bs0; bs && found;) {
        nk_bs_to_bez(bs);
        for (NK_KNOT* c : knot_cells(bs)) {
            const double x = *c;
            bool known = false;
            for (auto& xm : map)
                known |= xm.first == x;
            if (known || x < d[0] || x > d[1])
                continue;
            double y;
            if (x == d[0]) {
                y = k[0];
            } else if (x == d[1]) {
                y = k[1];
            } else {
                double Q[3];
                NK_PT_CRV_REC foot{};
                int e = 0;
                if (nk_eval_crv_pt(L->revedge ? -x : x, L->edge, Q) < 0) {
                    found = false;
                    break;
                }
                const int hit = nk_pt_crv_ep(Q, K->edge, nullptr, tol, &foot, &e);
                if (e) {
                    nk_free_crv(&follow);
                    return;
                }
                if (!hit || (!foot.near_hit && !foot.end_hit)) {
                    found = false;
                    break;
                }
                y = foot.near_hit && (!foot.end_hit || foot.d_near <= foot.d_end) ? foot.t_near
                                                                                : foot.t_end;
                if (rev)
                    y = -y;
            }
            map.push_back({x, y});
        }
        bs = bs->next;
        if (bs == follow->bs0)
            break;
    }
    // The mapped knots must still rise.
    std::sort(map.begin(), map.end());
    for (size_t i = 1; found && i < map.size(); ++i)
        found = map[i].second > map[i - 1].second;
    if (!found || map.size() < 2) {
        nk_free_crv(&follow);
        nk_crv_reparam(L->pedge, k[0], k[1]);
        return;
    }
    NK_SPLINE* bs = follow->bs0;
    do {
        for (NK_KNOT* c : knot_cells(bs)) {
            const double x = *c;
            if (x < d[0])
                *c = k[0] - (d[0] - x);
            else if (x > d[1])
                *c = k[1] + (x - d[1]);
            else
                for (auto& xm : map)
                    if (xm.first == x) {
                        *c = xm.second;
                        break;
                    }
        }
        if (bs->ctype == NK_BEZIER01)
            bs->ctype = NK_BEZIER;
        bs->node = bs->node0;
        bs = bs->next;
    } while (bs && bs != follow->bs0);
    follow->bs = follow->bs0;
    nk_set_crv_box(follow);
    nk_free_crv(&L->pedge);
    L->pedge = follow;
}

NK_TEDGE* nk_te_split_pt(double t, NK_TEDGE* te, const double* P, int* err)
{
    NK_CURVE* E = te ? nk_te_edge(te) : nullptr;
    double d[2];
    if (!E || nk_crv_domain(E, d) != 0) {
        report(2, err);
        return nullptr;
    }
    if (t < d[0] - kKnotTol || t > d[1] + kKnotTol) {
        report(1, err);
        return nullptr;
    }
    // At a vertex: the tedge of the loop that ends there.
    if (t < d[0] + kKnotTol)
        return te->revedge ? te : te->prev;
    if (t > d[1] - kKnotTol)
        return te->revedge ? te->prev : te;

    int e = 0;
    const int gcon = nk_te_gcon(te, &e);
    double Q[3], T[3];
    if (e || nk_eval_crv_pt_tan(t, E, Q, T) < 0) {
        if (err)
            *err = e ? e : 1;
        return nullptr;
    }
    if (!P)
        P = Q;
    // The contact must lie on te (and on its twin) before anything changes.
    NK_TEDGE* tw = te->twin;
    double m[2][11];  // tp, P, T, uv, duv of te and of the twin
    auto match = [&](NK_TEDGE* x, double* o) {
        return nk_te_pt_match(x, t, 1, nk_tol.dist, P, T, &o[0], &o[1], &o[4], &o[7], &o[9],
                              &e) == 1 &&
               !e;
    };
    if (!match(te, m[0]) || (tw && !match(tw, m[1]))) {
        if (err)
            *err = e ? e : 1;
        return nullptr;
    }
    // Each of the pair gets its own copy of the 3-D curve; the pair is cut.
    if (tw) {
        NK_TEDGE* bare = te->edge ? tw : te;
        NK_TEDGE* owner = te->edge ? te : tw;
        if (!bare->edge && !(bare->edge = nk_crv_copy(owner->edge, nullptr))) {
            if (err)
                *err = 1;
            return nullptr;
        }
        te->twin = tw->twin = nullptr;
    }
    NK_TEDGE* nte = nk_te_split_knot(te, m[0][0], t, &m[0][7], &m[0][9], &m[0][1], &m[0][4], &e);
    NK_TEDGE* ntw =
        nte && !e && tw
            ? nk_te_split_knot(tw, m[1][0], t, &m[1][7], &m[1][9], &m[1][1], &m[1][4], &e)
            : nullptr;
    if (!nte || e || (tw && !ntw)) {
        if (err)
            *err = e ? e : 1;
        return nullptr;
    }
    if (tw) {
        const bool same = (te->revedge != 0) == (tw->revedge != 0);
        NK_TEDGE* pairs[2][2] = {{te, same ? tw : ntw}, {nte, same ? ntw : tw}};
        for (auto& pr : pairs) {
            // The halves are pieces of one edge cut at one point: when the
            // overlap test finds no common stretch they are paired as they
            // are, so that no tedge is left without its twin.
            if (nk_te_pair_overlap(pr[0], pr[1], nk_tol.dist, &e) < 1 && !e)
                nk_te_make_twins(pr[0], pr[1], nk_tol.dist, 0.0, &e);
            if (e) {
                if (err)
                    *err = e;
                return nullptr;
            }
        }
    }
    NK_TEDGE* halves[4] = {te, nte, tw, ntw};
    for (NK_TEDGE* h : halves)
        if (h)
            h->gcon = gcon;
    return te;
}

namespace {

// One stretch of a tedge between split points, with the data of its ends.
struct TePiece {
    double pt0, pt1;  // pedge parameters
    double et0, et1;  // 3-D edge parameters at the pedge's start and end
    double uv0[2], uv1[2], duv0[2], duv1[2];
    double P0[3], P1[3], T0[3], T1[3];
    int match;        // index (from 1) of the coinciding piece of the other tedge
    double dev;
};

// A split point: the pedge and edge parameters, point and tangent data.
struct TeCut {
    double tp, t;
    double uv[2], duv[2], P[3], T[3];
};

// The pieces of te cut at the cuts (sorted by pedge parameter).
std::vector<TePiece> te_pieces(NK_TEDGE* te, std::vector<TeCut> cuts)
{
    std::vector<TePiece> out;
    double d[2];
    NK_CURVE* E = te->edge;
    if (!crv_dom(te->pedge, d) || !E)
        return out;
    std::sort(cuts.begin(), cuts.end(), [](const TeCut& a, const TeCut& b) { return a.tp < b.tp; });
    // The ends of the tedge in its own direction.
    TeCut first{}, last{};
    first.tp = d[0];
    last.tp = d[1];
    for (TeCut* c : {&first, &last}) {
        c->t = te->revedge ? -c->tp : c->tp;
        double D[2];
        double* dd[2] = {c->uv, D};
        nk_eval1(c->tp, te->pedge, c == &first ? 1 : -1, 1, dd);
        const double l = std::hypot(D[0], D[1]);
        c->duv[0] = l > 0 ? D[0] / l : 0.0;
        c->duv[1] = l > 0 ? D[1] / l : 0.0;
        nk_eval_crv_pt_tan(c->t, E, c->P, c->T);
        if (te->revedge)
            for (double& x : c->T)
                x = -x;
    }
    std::vector<TeCut> at{first};
    for (const TeCut& c : cuts)
        if (c.tp > at.back().tp + kKnotTol && c.tp < d[1] - kKnotTol)
            at.push_back(c);
    at.push_back(last);
    for (size_t i = 0; i + 1 < at.size(); ++i) {
        TePiece p{};
        const TeCut& a = at[i];
        const TeCut& b = at[i + 1];
        p.pt0 = a.tp;
        p.pt1 = b.tp;
        p.et0 = a.t;
        p.et1 = b.t;
        for (int c = 0; c < 3; ++c) {
            p.P0[c] = a.P[c];
            p.P1[c] = b.P[c];
            p.T0[c] = a.T[c];
            p.T1[c] = b.T[c];
        }
        for (int c = 0; c < 2; ++c) {
            p.uv0[c] = a.uv[c];
            p.uv1[c] = b.uv[c];
            p.duv0[c] = a.duv[c];
            p.duv1[c] = b.duv[c];
        }
        out.push_back(p);
    }
    return out;
}

// Split points on X from the ends of the other tedge's edge EY (not from
// the end of a closed EY): where an end projects onto EX within tol at a
// true foot with tangents within 60 degrees, away from EX's ends.
void end_feet(NK_TEDGE* X, NK_CURVE* EY, int sense, double tol, std::vector<TeCut>& cuts,
              bool* fail, int* err)
{
    NK_CURVE* EX = X->edge;
    double dx[2], dy[2];
    if (!crv_dom(EX, dx) || !crv_dom(EY, dy))
        return;
    double X0[3], X1[3];
    nk_eval_crv_pt(dx[0], EX, X0);
    nk_eval_crv_pt(dx[1], EX, X1);
    for (int end = 0; end < 2; ++end) {
        if (end == 1 && EY->form > 0)
            continue;
        double Y[3], TY[3];
        if (nk_eval_crv_pt_tan(dy[end], EY, Y, TY) < 0)
            continue;
        double t = 0.0, F[3], TF[3];
        int e = 0;
        if (!nk_crv_near_pt(EX, Y, &t, &e) || e || nk_eval_crv_pt_tan(t, EX, F, TF) < 0)
            continue;
        const double dist = nk_v_dist(Y, F, 3);
        if (dist > tol)
            continue;
        // At an end of X already: nothing to cut there.
        if (nk_v_dist(F, X0, 3) <= nk_tol.dist || nk_v_dist(F, X1, 3) <= nk_tol.dist)
            continue;
        double D[3];
        for (int c = 0; c < 3; ++c)
            D[c] = Y[c] - F[c];
        const bool perp = dist < nk_tol.dist || std::fabs(nk_v_dot(D, TF, 3)) < dist * nk_tol.sin_ang;
        if (!perp || std::fabs(nk_v_dot(TF, TY, 3)) <= 0.5)
            continue;
        TeCut c{};
        c.t = t;
        if (!nk_te_pt_match(X, t, sense, tol, Y, TY, &c.tp, c.P, c.T, c.uv, c.duv, err)) {
            *fail = true;
            return;
        }
        // The tangent along X's own direction.
        if (X->revedge)
            for (double& x : c.T)
                x = -x;
        cuts.push_back(c);
    }
}

// The parameter on crv nearest P; false when none is found.
bool near_param(NK_CURVE* crv, const double* P, double* t)
{
    int e = 0;
    return nk_crv_near_pt(crv, P, t, &e) && !e;
}

// Whether the curves a and b run along each other within tol, the way
// sense says, spline by spline: both are cut at their own spline breaks
// and at the points facing the other's breaks, and the pieces, single
// splines, are compared in pairs. *dev the largest deviation.
bool curves_coinc(NK_CURVE* a, NK_CURVE* b, int sense, double tol, double* dev)
{
    double da[2], db[2];
    if (nk_crv_domain(a, da) != 0 || nk_crv_domain(b, db) != 0)
        return false;
    // Cut points as (parameter on a, parameter on b, 3-D point).
    struct Cut {
        double ta, tb;
        double P[3];
        int from;  // 1 a break of a, 2 of b
    };
    std::vector<Cut> cuts;
    auto add_breaks = [&](NK_CURVE* own, NK_CURVE* oth, int from) {
        for (NK_SPLINE* s = own->bs0; s && s->next != own->bs0; s = s->next) {
            Cut c{};
            c.from = from;
            const double t = *s->noden->t;
            double u = 0.0;
            if (nk_eval_crv_pt(t, own, c.P) < 0 || !near_param(oth, c.P, &u))
                return false;
            c.ta = from == 1 ? t : u;
            c.tb = from == 1 ? u : t;
            cuts.push_back(c);
        }
        return true;
    };
    if (!add_breaks(a, b, 1) || !add_breaks(b, a, 2))
        return false;
    std::sort(cuts.begin(), cuts.end(), [](const Cut& x, const Cut& y) { return x.ta < y.ta; });
    // Breaks of both curves at one place are one cut, each parameter taken
    // from the curve whose break it is.
    std::vector<Cut> merged;
    for (const Cut& c : cuts) {
        if (!merged.empty() && nk_v_dist(merged.back().P, c.P, 3) <= nk_tol.dist) {
            Cut& m = merged.back();
            if (c.from == 1)
                m.ta = c.ta;
            else
                m.tb = c.tb;
            m.from |= c.from;
            continue;
        }
        merged.push_back(c);
    }
    std::vector<double> xa{da[0]}, xb{sense > 0 ? db[0] : db[1]};
    for (const Cut& c : merged)
        if (c.ta > da[0] + kKnotTol && c.ta < da[1] - kKnotTol) {
            xa.push_back(c.ta);
            xb.push_back(c.tb);
        }
    xa.push_back(da[1]);
    xb.push_back(sense > 0 ? db[1] : db[0]);
    double worst = 0.0;
    for (size_t j = 0; j + 1 < xa.size(); ++j) {
        NK_CURVE* pa = nk_crv_sub(a, xa[j], xa[j + 1]);
        NK_CURVE* pb = nk_crv_sub(b, std::fmin(xb[j], xb[j + 1]), std::fmax(xb[j], xb[j + 1]));
        double d = 0.0;
        int e = 0;
        const int s = pa && pb && pa->nbs == 1 && pb->nbs == 1 ? nk_bs_coinc_dev(pa->bs0, pb->bs0, tol, &d, &e) : 0;
        nk_free_crv(&pa);
        nk_free_crv(&pb);
        if (e || s != sense)
            return false;
        worst = std::fmax(worst, d);
    }
    if (dev)
        *dev = worst;
    return true;
}

// Whether two pieces coincide (ends along each tedge's 3-D direction
// within tol, curves within tol in the expected sense).
bool piece_match(NK_TEDGE* A, NK_TEDGE* B, const TePiece& pa, const TePiece& pb, int sense, double tol,
                 double* dev)
{
    const double* a0 = A->revedge ? pa.P1 : pa.P0;
    const double* a1 = A->revedge ? pa.P0 : pa.P1;
    const double* b0 = B->revedge ? pb.P1 : pb.P0;
    const double* b1 = B->revedge ? pb.P0 : pb.P1;
    const bool ends = sense == 1 ? nk_v_dist(a0, b0, 3) <= tol && nk_v_dist(a1, b1, 3) <= tol
                                 : nk_v_dist(a0, b1, 3) <= tol && nk_v_dist(a1, b0, 3) <= tol;
    if (!ends)
        return false;
    NK_CURVE* ca = nk_crv_sub(A->edge, std::fmin(pa.et0, pa.et1), std::fmax(pa.et0, pa.et1));
    NK_CURVE* cb = nk_crv_sub(B->edge, std::fmin(pb.et0, pb.et1), std::fmax(pb.et0, pb.et1));
    const bool same = ca && cb && curves_coinc(ca, cb, sense, tol, dev);
    nk_free_crv(&ca);
    nk_free_crv(&cb);
    return same;
}

int spline_count(NK_CURVE* c)
{
    return c && c->bs0 ? c->bs0->n + 2 * c->bs0->m - 1 : 0;
}

} // namespace

int nk_te_make_twins(NK_TEDGE* A, NK_TEDGE* B, double tol, double dev, int* err)
{
    A->twin = B;
    B->twin = A;
    const double tiny = nk_tol.eps10;
    NK_TEDGE* K = A;
    if ((A->e_tol < tiny) != (B->e_tol < tiny))
        K = A->e_tol < tiny ? A : B;
    else if (spline_count(B->edge) < spline_count(A->edge))
        K = B;
    NK_TEDGE* L = K == A ? B : A;
    L->e_tol = A->e_tol + B->e_tol + dev;
    L->pe_tol += dev + K->e_tol;
    for (NK_TEDGE* x : {A, B})
        for (double* v : {&x->e_tol, &x->pe_tol})
            *v = *v < tiny ? 0.0 : std::fmax(*v, nk_tol.dist);
    // L's pedge follows K's edge parametrisation.
    nk_te_follow_edge(L, tol);
    L->revedge = nk_te_edge_rev(K);
    nk_free_crv(&L->edge);
    A->gcon = B->gcon = -1;
    int e = 0;
    nk_te_gcon(A, &e);
    if (e && err)
        *err = e;
    return e ? 0 : 1;
}

int nk_te_pair_overlap(NK_TEDGE* A, NK_TEDGE* B, double tol, int* err)
{
    if (!A || !B || !A->edge || !B->edge || !A->pedge || !B->pedge)
        return 0;
    const int sense = nk_te_pair_sense(A, B);
    std::vector<TeCut> ca, cb;
    bool fail = false;
    end_feet(A, B->edge, sense, tol, ca, &fail, err);
    end_feet(B, A->edge, sense, tol, cb, &fail, err);
    if (fail)
        return 0;
    std::vector<TePiece> pa = te_pieces(A, ca), pb = te_pieces(B, cb);
    int matches = 0;
    for (size_t i = 0; i < pa.size(); ++i)
        for (size_t j = 0; j < pb.size(); ++j) {
            double dev = 0.0;
            if (pb[j].match || !piece_match(A, B, pa[i], pb[j], sense, tol, &dev))
                continue;
            pa[i].match = (int)j + 1;
            pb[j].match = (int)i + 1;
            pa[i].dev = dev;
            ++matches;
            break;
        }
    if (!matches)
        return 0;
    // Cut each tedge at its inner piece ends, moving both curves through
    // the other tedge's end; the pieces become A (B) and its successors.
    auto cut = [&](NK_TEDGE* X, const std::vector<TePiece>& p) {
        NK_TEDGE* at = X;
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            int e = 0;
            // The 3-D tangent along the edge's own direction.
            double T[3];
            for (int c = 0; c < 3; ++c)
                T[c] = X->revedge ? -p[i].T1[c] : p[i].T1[c];
            NK_TEDGE* next = nk_te_split_knot(at, p[i].pt1, p[i].et1, p[i].uv1, p[i].duv1,
                                              p[i].P1, T, &e);
            if (!next || e)
                return false;
            at = next;
        }
        return true;
    };
    if (!cut(A, pa) || !cut(B, pb)) {
        if (err)
            *err = 1;
        return 0;
    }
    std::vector<NK_TEDGE*> ra{A}, rb{B};
    for (size_t i = 1; i < pa.size(); ++i)
        ra.push_back(ra.back()->next);
    for (size_t i = 1; i < pb.size(); ++i)
        rb.push_back(rb.back()->next);
    for (size_t i = 0; i < pa.size(); ++i)
        if (pa[i].match)
            nk_te_make_twins(ra[i], rb[pa[i].match - 1], tol, pa[i].dev, err);
    return matches;
}
