// nk_te_join: topological edits on trimmed edges: two naked tedges of two
// faces made twins where their 3-D edges coincide (split where the
// coincidence starts or ends, one shared edge, the vertices merged), the
// ends meeting at a vertex moved to one point, a tedge merged with the next
// one of its loop, a face taken out of its shell, and the deviation of a
// tedge's pedge from its 3-D edge with the tolerances it implies. Failures
// are return codes only; a refused join changes nothing.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/spline/nk_spline_num.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const double kKnot = 1e-10;
const double kEps = 0x1p-52;

NK_FACE* te_face(NK_TEDGE* te)
{
    return te && te->owner ? te->owner->owner : nullptr;
}

NK_SURFACE* te_srf(NK_TEDGE* te)
{
    NK_FACE* f = te_face(te);
    return f ? f->srf : nullptr;
}

NK_TEDGE* twin_of(NK_TEDGE* te)
{
    return te && te->twin && te->twin != te ? te->twin : nullptr;
}

bool live(NK_TEDGE* te)
{
    return twin_of(te) || te->edge;
}

// Point and unit tangent of a curve at t: true when both exist.
bool pt_tan(NK_CURVE* c, double t, double* P, double* T)
{
    double D[3] = {0, 0, 0};
    P[2] = 0;
    if (nk_eval_crv_d1(t, c, P, D) < 0)
        return false;
    const double l = nk_v_len(D, c->dim);
    if (!(l > 0))
        return false;
    for (int k = 0; k < 3; ++k)
        T[k] = k < c->dim ? D[k] / l : 0;
    return true;
}

// P holds the curve's dim coordinates.
bool crv_pt(NK_CURVE* c, double t, double* P)
{
    return nk_eval_crv_pt(t, c, P) >= 0;
}

// Newton for the foot of P on c from *t (at most maxit steps), kept in
// the domain: true when a value was found.
bool crv_foot(NK_CURVE* c, const double* P, double* t, int maxit)
{
    double dom[2];
    if (nk_crv_domain(c, dom) != 0)
        return false;
    for (int i = 0; i < maxit; ++i) {
        double D[3][3] = {};
        NK_CPOINT cp[3];
        if (nk_eval_crv_cpl(*t, 2, c, nk_set_drv_list_ary(cp, D[0], 2, 3)) < 0)
            return false;
        double V[3];
        nk_v_sub(D[0], P, V, 3);
        const double g = nk_v_dot(V, D[1], 3);
        double d = nk_v_len_sq(D[1], 3) + nk_v_dot(V, D[2], 3);
        if (d <= 0)
            d = nk_v_len_sq(D[1], 3);
        if (d <= 0)
            return false;
        double tn = *t - g / d;
        nk_v_clamp_side(&tn, dom[0], dom[1]);
        const double step = std::fabs(tn - *t);
        *t = tn;
        if (step <= kKnot * std::max(1.0, dom[1] - dom[0]))
            break;
    }
    return true;
}

// ---- matching ------------------------------------------------------------------

// One tedge's pieces: split parameters on its 3-D edge and on its pedge, in
// the pedge's order.
struct Pieces {
    int n = 0;          // pieces, 1 .. 3
    double e[4] = {};   // edge parameters
    double p[4] = {};   // pedge parameters
};
struct Match {
    Pieces pc[2];
    int npairs = 0;
    int pairA[3] = {}, pairB[3] = {};
};

// Midpoint test of [a, b] on X against [c, d] on Y: +1 same direction, -1
// opposite, 0 neither, -2 apart or not evaluable; *m, *y the midpoints.
int mid_match(NK_CURVE* X, double a, double b, NK_CURVE* Y, double c, double d, double T,
              double* dist, double* m, double* y, bool whole)
{
    if (a > b)
        std::swap(a, b);
    if (c > d)
        std::swap(c, d);
    *m = 0.5 * (a + b);
    *y = 0.5 * (c + d);
    double PX[3], TX[3], PY[3], TY[3];
    if (!pt_tan(X, *m, PX, TX))
        return -2;
    double f = *y;
    const double tol = kKnot * std::max(1.0, d - c);
    if (crv_foot(Y, PX, &f, 20) && f > c + tol && f < d - tol)
        *y = f;
    if (!pt_tan(Y, *y, PY, TY))
        return -2;
    *dist = nk_v_dist(PX, PY, 3);
    // The midpoints of two closed curves matched whole can lie far apart
    // along them when each is parametrised its own way (a closed rim made
    // of one spline on one face and of another on the face across), and
    // Newton from there can settle on a nearer turn of a wavy curve: the
    // nearest point of the whole curve is taken where it lies within the
    // span.
    if (*dist > T && whole) {
        double g = *y;
        int err = 0;
        double PG[3], TG[3];
        if (nk_crv_near_pt(Y, PX, &g, &err) == 1 && !err && g > c + tol && g < d - tol &&
            pt_tan(Y, g, PG, TG) && nk_v_dist(PX, PG, 3) < *dist) {
            *y = g;
            nk_v_copy(PG, PY, 3);
            nk_v_copy(TG, TY, 3);
            *dist = nk_v_dist(PX, PY, 3);
        }
    }
    if (*dist > T)
        return -2;
    const double dot = nk_v_dot(TX, TY, 3);
    return dot >= 0.5 ? 1 : dot > -0.5 ? 0 : -1;
}

// Seven midpoint tests on [a, b] of X against [c, d] of Y (taken reversed
// when the directions should be opposite).
bool span_match(NK_CURVE* X, double a, double b, NK_CURVE* Y, double c, double d, bool rev,
                double T, double* dist, bool whole)
{
    const int want = rev ? 1 : -1;
    if (!rev)
        std::swap(c, d);
    double m, y, m2, y2, m3, y3, mm, yy;
    if (mid_match(X, a, b, Y, c, d, T, dist, &m, &y, whole) != want ||
        mid_match(X, a, m, Y, c, y, T, dist, &m2, &y2, whole) != want ||
        mid_match(X, m, b, Y, y, d, T, dist, &m3, &y3, whole) != want)
        return false;
    const double xs[5] = {a, m2, m, m3, b}, ys[5] = {c, y2, y, y3, d};
    for (int i = 0; i < 4; ++i)
        if (mid_match(X, xs[i], xs[i + 1], Y, ys[i], ys[i + 1], T, dist, &mm, &yy, whole) != want)
            return false;
    return true;
}

// Where the ends of one tedge lie on the other's edge.
struct EndData {
    NK_CURVE* E;
    double dom[2];
    double P[2][3], T[2][3];
    bool closed;
};

// The number of matching piece pairs of teA and teB, with their pieces.
int join_match(NK_TEDGE* teA, NK_TEDGE* teB, double tol, double* dist, Match* mt)
{
    NK_TEDGE* te[2] = {teA, teB};
    for (NK_TEDGE* x : te)
        if (!x || twin_of(x) || !x->edge || !x->pedge)
            return 0;
    NK_FACE* fA = te_face(teA);
    NK_FACE* fB = te_face(teB);
    const bool rev = (fA ? fA->flipnorm : 0) != (fB ? fB->flipnorm : 0);
    NK_MMBOX* ba = teA->edge->box;
    NK_MMBOX* bb = teB->edge->box;
    if (!ba)
        nk_set_crv_box(teA->edge), ba = teA->edge->box;
    if (!bb)
        nk_set_crv_box(teB->edge), bb = teB->edge->box;
    // The tedges' own tolerances count up to a tenth of the smaller edge's
    // extent: tolerances left from a coarser trace, or kept when a model
    // was scaled down, can reach the size of the edges themselves, and two
    // circles of a small model a third of their radius apart (a hole's rim
    // and a boss's foot round it) are not one edge.
    double own = std::max(teA->e_tol, teA->pe_tol) + std::max(teB->e_tol, teB->pe_tol);
    if (ba && bb) {
        double extent = HUGE_VAL;
        for (NK_MMBOX* b : {ba, bb}) {
            double side = 0;
            for (int k = 0; k < 3; ++k)
                side = std::max(side, b->max[k] - b->min[k]);
            extent = std::min(extent, side);
        }
        own = std::min(own, 0.1 * extent);
    }
    const double T = std::max({tol, 1e-6, own});
    *dist = T;
    if (ba && bb)
        for (int k = 0; k < 3; ++k) {
            const double gap = std::max(ba->min[k] - bb->max[k], bb->min[k] - ba->max[k]);
            if (gap > T) {
                *dist = gap;
                return 0;
            }
        }
    EndData ed[2];
    for (int i = 0; i < 2; ++i) {
        ed[i].E = te[i]->edge;
        if (nk_crv_domain(ed[i].E, ed[i].dom) != 0)
            return 0;
        for (int k = 0; k < 2; ++k)
            if (!pt_tan(ed[i].E, ed[i].dom[k], ed[i].P[k], ed[i].T[k]))
                return 0;
        ed[i].closed = nk_v_dist(ed[i].P[0], ed[i].P[1], 3) <= T;
    }
    // code[x][k]: where end k of the other tedge lies on tedge x: 0 nowhere,
    // 1 inside (at par), 2 its start, 3 its end, 4 on a closed edge's ends.
    int code[2][2] = {};
    double par[2][2] = {};
    for (int x = 0; x < 2; ++x) {
        const EndData& X = ed[x];
        const EndData& Y = ed[1 - x];
        for (int k = 0; k < 2; ++k) {
            const double* E = Y.P[k];
            const int first = rev ? k : 1 - k;
            int at = -1;
            for (int j : {first, 1 - first})
                if (at < 0 && nk_v_dist(E, X.P[j], 3) <= T)
                    at = j;
            if (at >= 0) {
                code[x][k] = X.closed ? 4 : 2 + at;
                par[x][k] = X.dom[at];
                continue;
            }
            double f = 0;
            int err = 0;
            if (nk_crv_near_pt(X.E, E, &f, &err) != 1)
                continue;
            double F[3], TF[3];
            if (!pt_tan(X.E, f, F, TF))
                continue;
            const double d = nk_v_dist(E, F, 3);
            *dist = std::max(*dist, d);
            if (d > T)
                continue;
            const double dot = nk_v_dot(Y.T[k], TF, 3);
            if ((rev ? -dot : dot) > -0.5)
                return 0;
            if (nk_v_dist(F, X.P[0], 3) <= T)
                code[x][k] = X.closed ? 4 : 2;
            else if (nk_v_dist(F, X.P[1], 3) <= T)
                code[x][k] = X.closed ? 4 : 3;
            else
                code[x][k] = 1;
            par[x][k] = code[x][k] == 1 ? f : X.dom[code[x][k] == 3 ? 1 : 0];
        }
    }
    // A closed tedge takes the other whole (both ends on its closing
    // point) or a stretch of it from a point inside to the closing point,
    // which is as much a vertex as any (a quarter of a circle ending where
    // a closed circle closes): split at the inner point, one of its two
    // pieces is the stretch.
    for (int x = 0; x < 2; ++x)
        if (ed[x].closed && code[x][0] != code[x][1] &&
            (std::min(code[x][0], code[x][1]) != 1 || std::max(code[x][0], code[x][1]) != 4))
            return 0;
    // The ends of A are placed on B (code[1]), those of B on A (code[0]).
    const bool missA = !code[1][0] || !code[1][1], missB = !code[0][0] || !code[0][1];
    if (missA && missB) {
        bool bad = (!code[1][0] && !code[1][1]) || (!code[0][0] && !code[0][1]);
        for (auto& row : code)
            for (int c : row)
                bad = bad || c == 2 || c == 3;
        if (bad)
            return 0;
    }
    // Split parameters: the domain ends and the inner feet of the other's ends.
    for (int x = 0; x < 2; ++x) {
        NK_TEDGE* t = te[x];
        double pd[2];
        if (nk_crv_domain(t->pedge, pd) != 0)
            return 0;
        std::vector<std::pair<double, double>> v;  // (pedge, edge)
        const int s0 = t->revedge ? 1 : 0;
        v.push_back({pd[0], ed[x].dom[s0]});
        v.push_back({pd[1], ed[x].dom[1 - s0]});
        // The two ends of a closed other are one point: one foot (two
        // closed circles whose closing points lie at different places
        // each split once, into two pieces matching two of the other's).
        for (int k = 0; k < (ed[1 - x].closed ? 1 : 2); ++k)
            if (code[x][k] == 1) {
                double tp = 0;
                if (nk_te_pedge_t(t, par[x][k], &tp, nullptr) != 0)
                    return 0;
                v.push_back({tp, par[x][k]});
            }
        std::sort(v.begin(), v.end());
        Pieces& pc = mt->pc[x];
        pc.n = (int)v.size() - 1;
        for (size_t i = 0; i < v.size(); ++i) {
            pc.p[i] = v[i].first;
            pc.e[i] = v[i].second;
            if (i > 0 && (v[i].first - v[i - 1].first <= kKnot ||
                          std::fabs(v[i].second - v[i - 1].second) <= kKnot))
                return 0;
        }
    }
    // Piece pairs: ends within T with opposing tangents, and the spans along
    // each other both ways.
    bool used[3] = {false, false, false};
    const Pieces& pa = mt->pc[0];
    const Pieces& pb = mt->pc[1];
    // Two closed edges each taken whole.
    const bool whole = ed[0].closed && ed[1].closed && pa.n == 1 && pb.n == 1;
    for (int i = 0; i < pa.n; ++i)
        for (int j = 0; j < pb.n; ++j) {
            if (used[j])
                continue;
            double a0 = pa.e[i], a1 = pa.e[i + 1], b0 = pb.e[j], b1 = pb.e[j + 1];
            double b_at[2] = {rev ? b0 : b1, rev ? b1 : b0};
            const double a_at[2] = {a0, a1};
            bool ok = true;
            for (int k = 0; k < 2 && ok; ++k) {
                double PA[3], TA[3], PB[3], TB[3];
                ok = pt_tan(ed[0].E, a_at[k], PA, TA) && pt_tan(ed[1].E, b_at[k], PB, TB) &&
                     nk_v_dist(PA, PB, 3) <= T;
                if (ok) {
                    const double dot = nk_v_dot(TA, TB, 3);
                    ok = (rev ? -dot : dot) <= -0.5;
                }
            }
            double d = 0;
            if (!ok || !span_match(ed[0].E, a0, a1, ed[1].E, b0, b1, rev, T, &d, whole) ||
                !span_match(ed[1].E, b0, b1, ed[0].E, a0, a1, rev, T, &d, whole))
                continue;
            used[j] = true;
            mt->pairA[mt->npairs] = i;
            mt->pairB[mt->npairs] = j;
            ++mt->npairs;
            break;
        }
    return mt->npairs;
}

// The curves of a tedge's pieces, made before anything is changed.
struct PieceCurves {
    int n = 0;
    NK_CURVE* ep[3] = {};
    NK_CURVE* pp[3] = {};
    void free_all()
    {
        for (int i = 0; i < n; ++i) {
            nk_free_crv(&ep[i]);
            nk_free_crv(&pp[i]);
        }
    }
};

// Copies of te's edge and pedge cut into its pieces, each pedge piece on
// the domain of its edge piece: false (nothing kept) when a piece fails.
bool make_pieces(NK_TEDGE* te, const Pieces& pc, PieceCurves* out)
{
    out->n = pc.n;
    if (pc.n == 1)
        return true;
    for (int i = 0; i < pc.n; ++i) {
        NK_CURVE* e = nk_crv_sub(te->edge, std::min(pc.e[i], pc.e[i + 1]), std::max(pc.e[i], pc.e[i + 1]));
        NK_CURVE* p = nk_crv_sub(te->pedge, pc.p[i], pc.p[i + 1]);
        out->ep[i] = e != te->edge ? e : nullptr;
        out->pp[i] = p != te->pedge ? p : nullptr;
        double d[2];
        if (!out->ep[i] || !out->pp[i] || nk_crv_domain(out->ep[i], d) != 0) {
            out->free_all();
            return false;
        }
        nk_crv_reparam(out->pp[i], d[0], d[1]);
    }
    return true;
}

// te takes the first piece and new tedges after it the others; out[i] the
// tedge of piece i.
void commit_pieces(NK_TEDGE* te, PieceCurves& pc, NK_TEDGE** out)
{
    out[0] = te;
    if (pc.n == 1)
        return;
    nk_free_crv(&te->edge);
    nk_free_crv(&te->pedge);
    te->edge = pc.ep[0];
    te->pedge = pc.pp[0];
    te->revedge = 0;
    te->gcon = -1;
    NK_TEDGE* prev = te;
    for (int i = 1; i < pc.n; ++i) {
        out[i] = nk_bld_te(prev->next, prev, te->owner, pc.ep[i], te->e_tol, 0, -1, te->mono,
                           pc.pp[i], te->pe_tol, nullptr);
        prev = out[i];
    }
}

// The end point of a tedge (end 0 its start, 1 its end) on its 3-D edge,
// and that edge's parameter there.
bool te_end(NK_TEDGE* te, int end, double* P, double* t)
{
    NK_CURVE* E = nk_te_edge(te);
    double dom[2];
    if (!E || nk_crv_domain(E, dom) != 0)
        return false;
    *t = dom[(end != 0) != (te->revedge != 0) ? 1 : 0];
    return crv_pt(E, *t, P);
}

NK_TEDGE* next_live(NK_TEDGE* te)
{
    for (NK_TEDGE* q = te ? te->next : nullptr; q; q = q->next) {
        if (live(q))
            return q;
        if (q == te)
            return nullptr;
    }
    return nullptr;
}

NK_TEDGE* prev_live(NK_TEDGE* te)
{
    for (NK_TEDGE* q = te ? te->prev : nullptr; q; q = q->prev) {
        if (live(q))
            return q;
        if (q == te)
            return nullptr;
    }
    return nullptr;
}

// Sets the end control point of the edge's first (end 0) or last spline:
// the first is node0's (the nodes before it carry knots only), the last is
// the last node's. Only where the curve ends at that point (its knots
// clamped there): a closed spline on uniform knots starts at a blend of its
// first points, and moving one of them would bend it and break its closure
// (its ends are then left apart by the gap, which end_tols covers).
void set_end_cp(NK_CURVE* E, int end, const double* V)
{
    NK_SPLINE* bs = end ? E->bs0->prev : E->bs0;
    NK_NODE* p = bs->node0;
    if (end)
        while (p->next)
            p = p->next;
    if (!p->Pw)
        return;
    const double w = bs->rat == -1 ? p->Pw[bs->dim] : 1.0;
    double X[3] = {0, 0, 0}, C[3] = {0, 0, 0};
    nk_crv_end_pt(E, end, X);
    for (int k = 0; k < 3 && k < bs->dim; ++k)
        C[k] = p->Pw[k] / w;
    if (!(nk_v_dist(X, C, 3) <= 1e-9 * std::max(1.0, nk_v_len(X, 3))))
        return;
    for (int k = 0; k < 3 && k < bs->dim; ++k)
        p->Pw[k] = V[k] * w;
    nk_set_bs_box(bs);
}

// Shortens an edge that overshoots V at parameter end t0 and puts its end
// point on V.
void move_end(NK_TEDGE* te, int end, const double* P, const double* V)
{
    NK_TEDGE* tw = twin_of(te);
    NK_TEDGE* owner = te->edge ? te : tw;
    if (!owner || !owner->edge)
        return;
    NK_CURVE* E = owner->edge;
    double dom[2];
    if (nk_crv_domain(E, dom) != 0)
        return;
    const int ei = (end != 0) != (te->revedge != 0) ? 1 : 0;
    double u = dom[ei];
    if (crv_foot(E, V, &u, 8) && u > dom[0] && u < dom[1] &&
        std::fabs(u - dom[ei]) < std::fabs(u - dom[1 - ei])) {
        double F[3];
        if (crv_pt(E, u, F) && nk_v_dist(F, V, 3) <= nk_v_dist(P, V, 3)) {
            NK_CURVE* rest = ei ? nk_crv_sub(E, dom[0], u) : nk_crv_sub(E, u, dom[1]);
            if (rest && rest != E) {
                nk_crv_reparam(rest, dom[0], dom[1]);
                nk_free_crv(&owner->edge);
                owner->edge = rest;
                E = rest;
            }
        }
    }
    // A closed edge has its other end at the same point.
    double Q[3];
    const bool closed = crv_pt(E, dom[1 - ei], Q) && nk_v_dist(Q, P, 3) <= nk_tol.tiny;
    set_end_cp(E, ei, V);
    if (closed)
        set_end_cp(E, 1 - ei, V);
    nk_set_crv_box(E);
}

// Raises a tedge's tolerances to cover the gap between its pedge's end on
// the surface and its 3-D end.
void end_tols(NK_TEDGE* te, int end)
{
    NK_SURFACE* srf = te_srf(te);
    double P[3], t, pd[2], uv[2], S[3];
    if (!srf || !te->pedge || !te_end(te, end, P, &t) || nk_crv_domain(te->pedge, pd) != 0 ||
        !crv_pt(te->pedge, pd[end], uv) || nk_eval_srf_pt(uv[0], uv[1], srf, S) < 0)
        return;
    const double h = nk_v_dist(S, P, 3), c = te->e_tol + te->pe_tol;
    if (!(h > (1 - kEps) * c || (c <= kEps && h > 0)))
        return;
    if (te->e_tol > te->pe_tol) {
        te->e_tol = std::max(1.0625 * h, 1e-6);
    } else {
        te->e_tol = std::max({te->e_tol, 0.525 * h, 1e-6});
        if (te->e_tol > te->pe_tol)
            te->pe_tol = te->e_tol;
    }
}

// The deviation samples of one tedge raise its edge tolerance.
void join_tols(NK_TEDGE* q)
{
    double pd[2];
    if (!q->pedge || nk_crv_domain(q->pedge, pd) != 0)
        return;
    for (int i = 0; i <= 8; ++i) {
        double d = -1;
        const int r = nk_te_dev(q, pd[0] + (pd[1] - pd[0]) * i / 8.0, &d);
        if (r < 0)
            break;
        if (r == 1)
            q->e_tol = d < 1e-6 ? 1e-6 : d * (1 + 0x1p-26);
    }
}

}  // namespace

int nk_te_join(NK_TEDGE* teA, NK_TEDGE* teB, double tol, double* dist)
{
    double dd = 0;
    if (!dist)
        dist = &dd;
    // The edges are matched as their tedges run: an edge running against
    // its tedge is turned first (t becomes -t, the pedge's domain already
    // is that), and turned back when the join is refused.
    NK_TEDGE* te[2] = {teA, teB};
    bool turned[2] = {false, false};
    for (int x = 0; x < 2; ++x)
        if (te[x] && te[x]->revedge && te[x]->edge && !twin_of(te[x])) {
            nk_crv_rev(te[x]->edge);
            te[x]->revedge = 0;
            turned[x] = true;
        }
    Match mt;
    if (join_match(teA, teB, tol, dist, &mt) <= 0 || mt.pc[0].n < 1 || mt.pc[1].n < 1) {
        for (int x = 0; x < 2; ++x)
            if (turned[x]) {
                nk_crv_rev(te[x]->edge);
                te[x]->revedge = 1;
            }
        return 0;
    }
    NK_FACE* fA = te_face(teA);
    NK_FACE* fB = te_face(teB);
    const int same = (fA ? fA->flipnorm : 0) == (fB ? fB->flipnorm : 0);
    NK_TEDGE* pa[3] = {};
    NK_TEDGE* pb[3] = {};
    PieceCurves ca, cb;
    if (!make_pieces(teA, mt.pc[0], &ca))
        return 0;
    if (!make_pieces(teB, mt.pc[1], &cb)) {
        ca.free_all();
        return 0;
    }
    commit_pieces(teA, ca, pa);
    commit_pieces(teB, cb, pb);
    for (int k = 0; k < mt.npairs; ++k) {
        NK_TEDGE* a = pa[mt.pairA[k]];
        NK_TEDGE* b = pb[mt.pairB[k]];
        NK_TEDGE* keep = b->e_tol < a->e_tol ? b : a;
        NK_TEDGE* other = keep == a ? b : a;
        double d[2];
        nk_crv_domain(keep->edge, d);
        nk_free_crv(&other->edge);
        other->revedge = same;
        if (same)
            nk_crv_reparam(other->pedge, -d[1], -d[0]);
        else
            nk_crv_reparam(other->pedge, d[0], d[1]);
        keep->twin = other;
        other->twin = keep;
        int err = 0;
        other->gcon = -1;
        other->gcon = nk_te_gcon(other, &err);
    }
    for (int i = 0; i < mt.pc[0].n; ++i)
        nk_vtx_merge(pa[i], -1);
    nk_vtx_merge(pa[mt.pc[0].n - 1], 1);
    for (int k = 0; k < mt.npairs; ++k) {
        NK_TEDGE* q = pa[mt.pairA[k]];
        NK_TEDGE* r = twin_of(q);
        join_tols(q);
        if (r)
            join_tols(r);
        for (NK_TEDGE* x : {q, r})
            if (x && x->e_tol > x->pe_tol)
                x->pe_tol = x->e_tol;
    }
    return mt.npairs;
}

int nk_face_join_edges(NK_FACE* faceA, NK_FACE* faceB, double tol)
{
    if (!faceA || !faceB || faceA == faceB || !faceA->bnd0 || !faceB->bnd0 ||
        faceA->bnd0->btype < 0)
        return 0;
    tol = std::max(tol, 1e-6);
    const double btol = std::max(tol, 1e-3);
    if (!faceB->box)
        nk_set_face_box(faceB);
    int total = 0;
    NK_BOUNDARY* la = faceA->bnd0;
    do {
        if (la->btype >= 0 && la->te0) {
            // New pieces are linked after the tedge being joined and are
            // visited in turn; the walk ends back at the loop's first tedge.
            NK_TEDGE* a = la->te0;
            do {
                if (!twin_of(a) && a->edge &&
                    (!a->edge->box || !faceB->box || nk_box_near(a->edge->box, faceB->box, btol, 3))) {
                    NK_BOUNDARY* lb = faceB->bnd0;
                    do {
                        if (lb->btype >= 0 && lb->te0) {
                            NK_TEDGE* b = lb->te0;
                            do {
                                if (!twin_of(b) && b->edge && !twin_of(a)) {
                                    const int n = nk_te_join(a, b, tol, nullptr);
                                    if (n > 0)
                                        total += n;
                                }
                                b = b->next;
                            } while (b && b != lb->te0);
                        }
                        lb = lb->next;
                    } while (lb && lb != faceB->bnd0);
                }
                a = a->next;
            } while (a && a != la->te0);
        }
        la = la->next;
    } while (la && la != faceA->bnd0);
    return total;
}

int nk_vtx_merge(NK_TEDGE* te, int dir)
{
    if (!te)
        return -1;
    if (dir > 0) {
        te = next_live(te);
        if (!te)
            return -1;
    }
    // The fan's first tedge: walk across twins until a naked one or back.
    NK_TEDGE* q = te;
    int b = 1;
    for (int guard = 0; twin_of(q); ++guard) {
        NK_TEDGE* p = twin_of(q);
        if (p->twin != q || (p->edge != nullptr) == (q->edge != nullptr) || guard > 64)
            return -1;
        if (p->revedge == q->revedge)
            b = 1 - b;
        q = b == 1 ? next_live(p) : prev_live(p);
        if (!q)
            return -1;
        if (q == te)
            break;
    }
    struct End {
        NK_TEDGE* te;
        int end;
        double P[3];
        double tol;
    };
    std::vector<End> ends;
    NK_TEDGE* r = q;
    for (;;) {
        ends.push_back({r, 1 - b, {}, 0});
        NK_TEDGE* s = b == 1 ? prev_live(r) : next_live(r);
        if (!s)
            return -1;
        NK_TEDGE* rn = twin_of(s);
        if (!rn) {
            ends.push_back({s, b, {}, 0});
            break;
        }
        if (rn->twin != s)
            return -1;
        if (rn->revedge == s->revedge)
            b = 1 - b;
        r = rn;
        if (r == q)
            break;
        if (ends.size() > 64)
            return -1;
    }
    if (ends.size() > 64 || ends.size() < 2)
        return -1;
    double tmin = 1e300, tmax = 0;
    int nexact = 0;
    bool exact_ok = true;
    double X[3] = {0, 0, 0};
    for (End& e : ends) {
        double t;
        if (!te_end(e.te, e.end, e.P, &t))
            return -1;
        NK_TEDGE* tw = twin_of(e.te);
        e.tol = tw ? std::min(e.te->e_tol, tw->e_tol) : e.te->e_tol;
        tmin = std::min(tmin, e.tol);
        tmax = std::max(tmax, e.tol);
        if (e.tol == 0) {
            if (nexact && nk_v_dist(X, e.P, 3) > kEps * std::max(1.0, nk_v_len(X, 3)))
                exact_ok = false;
            nk_v_copy(e.P, X, 3);
            ++nexact;
        }
    }
    double V[3] = {0, 0, 0};
    if (nexact && exact_ok) {
        nk_v_copy(X, V, 3);
    } else {
        const double tm = std::max({tmin, 0.001 * tmax, 1e-6});
        double wsum = 0;
        for (const End& e : ends) {
            const double w = e.tol > 0 ? std::min(1.0, tm / e.tol) : 1.0;
            nk_v_add_sc(V, w, e.P, V, 3);
            wsum += w;
        }
        nk_v_scale(1 / wsum, V, V, 3);
    }
    for (const End& e : ends)
        if (nk_v_dist(e.P, V, 3) > 0)
            move_end(e.te, e.end, e.P, V);
    for (const End& e : ends) {
        end_tols(e.te, e.end);
        NK_TEDGE* tw = twin_of(e.te);
        if (tw)
            end_tols(tw, (tw->revedge != e.te->revedge) ? 1 - e.end : e.end);
    }
    return (int)ends.size();
}

int nk_te_merge(NK_TEDGE* te, NK_TEDGE** next)
{
    if (!te || !next || !*next)
        return -1;
    NK_TEDGE* nx = *next;
    if (nx == te || te->next != nx || nx->prev != te || te->owner != nx->owner || twin_of(te) ||
        twin_of(nx) || (te->edge != nullptr) != (nx->edge != nullptr) || !te->pedge || !nx->pedge)
        return -1;
    double t[2], s[2];
    if (nk_crv_domain(te->pedge, t) != 0 || nk_crv_domain(nx->pedge, s) != 0)
        return -1;
    *next = nullptr;
    for (NK_TEDGE* x : {te, nx})
        if (x->revedge && x->edge) {
            nk_crv_rev(x->edge);
            x->revedge = 0;
        }
    const double t1n = t[1] + (s[1] - s[0]);
    nk_crv_reparam(te->pedge, t[0], t[1]);
    nk_crv_reparam(nx->pedge, t[1], t1n);
    if (te->edge) {
        nk_crv_reparam(te->edge, t[0], t[1]);
        nk_crv_reparam(nx->edge, t[1], t1n);
    }
    NK_SURFACE* srf = te_srf(te);
    // Moves the two ends meeting at the joint to their midpoint; the gaps
    // this opens (on the surface for pedges) are candidate tolerances.
    auto close_joint = [&](NK_CURVE* a, NK_CURVE* b, bool on_srf) {
        const int dim = a->dim;
        double A[3] = {0, 0, 0}, B[3] = {0, 0, 0}, M[3] = {0, 0, 0};
        nk_crv_end_pt(a, 1, A);
        nk_crv_end_pt(b, 0, B);
        nk_v_mid(A, B, M, dim);
        double cand = 0;
        if (on_srf && srf) {
            double SA[3], SB[3], SM[3];
            if (nk_eval_srf_pt(A[0], A[1], srf, SA) >= 0 && nk_eval_srf_pt(B[0], B[1], srf, SB) >= 0 &&
                nk_eval_srf_pt(M[0], M[1], srf, SM) >= 0)
                cand = std::max(nk_v_dist(SA, SM, 3), nk_v_dist(SB, SM, 3));
        } else if (!on_srf) {
            cand = nk_v_dist(A, M, 3);
        }
        if (cand > kEps)
            cand = std::max(cand, 1e-6);
        else
            cand = 0;
        set_end_cp(a, 1, M);
        set_end_cp(b, 0, M);
        return cand;
    };
    const double cp = close_joint(te->pedge, nx->pedge, true);
    te->pe_tol = std::max(te->pe_tol, cp);
    nx->pe_tol = std::max(nx->pe_tol, cp);
    nk_crv_append(te->pedge, nx->pedge);
    nk_set_crv_box(te->pedge);
    if (te->edge) {
        const double ce = close_joint(te->edge, nx->edge, false);
        te->e_tol = std::max(te->e_tol, ce);
        nx->e_tol = std::max(nx->e_tol, ce);
        nk_crv_append(te->edge, nx->edge);
        nk_set_crv_box(te->edge);
    }
    te->e_tol = std::max(te->e_tol, nx->e_tol);
    te->pe_tol = std::max(te->pe_tol, nx->pe_tol);
    te->revedge = 0;
    te->mono = te->mono == 1 && nx->mono == 1 ? 1 : 0;
    te->gcon = -1;
    if (te->owner && te->owner->te0 == nx)
        te->owner->te0 = te;
    te->next = nx->next;
    nx->next->prev = te;
    nx->next = nx->prev = nx;
    nx->owner = nullptr;
    nk_free_te(&nx);
    double d = -1;
    if (nk_te_dev(te, t[1], &d) == 1) {
        d = std::max(d, 1e-6);
        if (te->e_tol > te->pe_tol)
            te->e_tol = d;
        else if (te->e_tol == te->pe_tol)
            te->e_tol = te->pe_tol = d <= 2e-6 ? 1e-6 : d / 2;
        else
            te->pe_tol = d;
    }
    nk_te_tol_update(te);
    return 0;
}

int nk_face_extract(NK_FACE* face)
{
    if (!face || !face->owner || face->next == face || !face->next)
        return -1;
    NK_SHELL* sh = face->owner;
    if (sh->face0 == face)
        sh->face0 = face->next;
    face->next->prev = face->prev;
    face->prev->next = face->next;
    face->next = face->prev = face;
    face->owner = nullptr;
    sh->outer = 0;
    NK_BOUNDARY* bnd = face->bnd0;
    for (int nb = 0; bnd && (nb == 0 || bnd != face->bnd0); ++nb, bnd = bnd->next) {
        NK_TEDGE* te = bnd->te0;
        for (int k = 0; te && (k == 0 || te != bnd->te0); ++k, te = te->next) {
            NK_TEDGE* tw = twin_of(te);
            if (!tw || te_face(tw) == face)
                continue;
            NK_TEDGE* bare = te->edge ? tw : te;
            NK_TEDGE* owner = te->edge ? te : tw;
            if (!bare->edge && owner->edge)
                bare->edge = nk_crv_copy(owner->edge, nullptr);
            te->gcon = tw->gcon = -1;
            te->twin = tw->twin = nullptr;
        }
    }
    return 0;
}

int nk_te_dev(NK_TEDGE* te, double t, double* dist)
{
    if (dist)
        *dist = -1.0;
    NK_SURFACE* srf = te_srf(te);
    if (!te || !te->pedge || !srf)
        return -1;
    NK_CURVE* E = nk_te_edge(te);
    if (!E) {
        if (twin_of(te))
            return -1;
        if (dist)
            *dist = 0;
        return 0;
    }
    double pd[2], ed[2], uv[2], S[3];
    if (nk_crv_domain(te->pedge, pd) != 0 || nk_crv_domain(E, ed) != 0 ||
        !crv_pt(te->pedge, t, uv) || nk_eval_srf_pt(uv[0], uv[1], srf, S) < 0)
        return -1;
    double u;
    if (t <= pd[0]) {
        u = ed[te->revedge ? 1 : 0];
    } else if (t >= pd[1]) {
        u = ed[te->revedge ? 0 : 1];
    } else {
        int err = 0;
        u = te->revedge ? -t : t;
        if (nk_crv_near_pt(E, S, &u, &err) != 1)
            return -1;
    }
    double P[3];
    if (!crv_pt(E, u, P))
        return -1;
    const double d = nk_v_dist(P, S, 3);
    if (dist)
        *dist = d;
    double lim = te->e_tol + te->pe_tol;
    if (lim == 0)
        lim = 1e-6;
    return d > lim ? 1 : 0;
}

int nk_te_tol_update(NK_TEDGE* te)
{
    if (!te)
        return -1;
    NK_TEDGE* tw = twin_of(te);
    if (!te->edge && !tw)
        return 0;
    NK_TEDGE* side[2] = {te, tw};
    for (NK_TEDGE* x : side) {
        double pd[2];
        if (!x)
            continue;
        if (!x->pedge || nk_crv_domain(x->pedge, pd) != 0)
            return -1;
        for (int i = 0; i <= 8; ++i) {
            double d = -1;
            const int r = nk_te_dev(x, pd[0] + (pd[1] - pd[0]) * i / 8.0, &d);
            if (r < 0)
                return -1;
            if (r == 1) {
                const double m = std::max(d, 1e-6);
                x->e_tol = std::max(x->e_tol, m);
                x->pe_tol = std::max(x->pe_tol, m);
            }
        }
    }
    for (NK_TEDGE* x : side)
        if (x && x->e_tol > x->pe_tol)
            x->pe_tol = x->e_tol;
    return 0;
}
