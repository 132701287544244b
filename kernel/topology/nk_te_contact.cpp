// nk_te_contact: cutting a trimmed edge and its twin at a point of contact
// so that a vertex exists there, the four halves paired again two by two.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topology.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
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

    // The contact must lie on the edge at t.
    double Q[3];
    if (P && nk_eval_crv_pt(t, E, Q) >= 0) {
        const double tol = std::fmax(te->e_tol, nk_tol.dist);
        if (nk_v_dist_sq(P, Q, 3) > 2.0 * tol * tol + 1e-12) {
            if (err)
                *err = 1;
            return nullptr;
        }
    }
    int e = 0;
    const int gcon = nk_te_gcon(te, &e);
    if (e) {
        if (err)
            *err = e;
        return nullptr;
    }
    NK_TEDGE* tw = te->twin;
    const double s = te->revedge ? -t : t;
    const double s_tw = tw && tw->revedge ? -t : t;
    if (nk_te_split_at(s, t, s_tw, te) != 0) {
        if (err)
            *err = 1;
        return nullptr;
    }
    NK_TEDGE* halves[4] = {te, te->next, tw, tw ? tw->prev : nullptr};
    for (NK_TEDGE* h : halves)
        if (h)
            h->gcon = gcon;
    return te;
}

namespace {

// One stretch of a tedge between split points.
struct TePiece {
    double pt0, pt1;  // pedge parameters
    double et0, et1;  // 3-D edge parameters at the pedge's start and end
    double P0[3], P1[3];
    int match;        // index (from 1) of the coinciding piece of the other tedge
    double dev;
};

bool crv_dom(NK_CURVE* c, double* d)
{
    return c && nk_crv_domain(c, d) == 0;
}

// Pedge parameter of the 3-D point P (tangent T) on te near edge
// parameter t: 1 when P lies on te within tol.
int pt_match(NK_TEDGE* te, double t, double tol, const double* P, double* tp)
{
    NK_SURFACE* srf = te->owner && te->owner->owner ? te->owner->owner->srf : nullptr;
    const double s = te->revedge ? -t : t;
    double uv[2];
    if (!srf || nk_eval_crv_pt(s, te->pedge, uv) < 0 || nk_srf_pt_param(srf, P, 20, uv) < 0)
        return 0;
    double S[3];
    if (nk_eval_srf_pt(uv[0], uv[1], srf, S) < 0)
        return 0;
    const double d1 = std::fmax(2.0 * std::pow(std::fmax(te->e_tol, tol), 2), 1e-12);
    if (nk_v_dist_sq(S, P, 3) > d1)
        return 0;
    double q = s;
    int e = 0;
    if (!nk_crv_near_pt(te->pedge, uv, &q, &e) || e)
        return 0;
    *tp = q;
    return 1;
}

// The pieces of te cut at the sorted pedge parameters cuts.
std::vector<TePiece> te_pieces(NK_TEDGE* te, std::vector<double> cuts)
{
    std::vector<TePiece> out;
    double d[2];
    if (!crv_dom(te->pedge, d))
        return out;
    std::sort(cuts.begin(), cuts.end());
    std::vector<double> at{d[0]};
    for (double c : cuts)
        if (c > at.back() + kKnotTol && c < d[1] - kKnotTol)
            at.push_back(c);
    at.push_back(d[1]);
    NK_CURVE* E = nk_te_edge(te);
    for (size_t i = 0; i + 1 < at.size(); ++i) {
        TePiece p{};
        p.pt0 = at[i];
        p.pt1 = at[i + 1];
        p.et0 = te->revedge ? -p.pt0 : p.pt0;
        p.et1 = te->revedge ? -p.pt1 : p.pt1;
        nk_eval_crv_pt(p.et0, E, p.P0);
        nk_eval_crv_pt(p.et1, E, p.P1);
        out.push_back(p);
    }
    return out;
}

// Split points on X from the ends of the other tedge's edge EY.
void end_feet(NK_TEDGE* X, NK_CURVE* EX, NK_CURVE* EY, double tol, std::vector<double>& cuts,
              bool* fail)
{
    double dx[2], dy[2];
    if (!crv_dom(EX, dx) || !crv_dom(EY, dy))
        return;
    double X0[3], X1[3];
    nk_eval_crv_pt(dx[0], EX, X0);
    nk_eval_crv_pt(dx[1], EX, X1);
    for (int end = 0; end < 2; ++end) {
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
        double tp = 0.0;
        if (!pt_match(X, t, tol, Y, &tp)) {
            *fail = true;
            return;
        }
        cuts.push_back(tp);
    }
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
    int e = 0;
    const int s = ca && cb ? nk_bs_coinc_dev(ca->bs0, cb->bs0, tol, dev, &e) : 0;
    nk_free_crv(&ca);
    nk_free_crv(&cb);
    return !e && s == sense;
}

int spline_count(NK_CURVE* c)
{
    return c && c->bs0 ? c->bs0->n + 2 * c->bs0->m - 1 : 0;
}

} // namespace

int nk_te_make_twins(NK_TEDGE* A, NK_TEDGE* B, double tol, double dev, int* err)
{
    (void)tol;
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
    // L's pedge follows K's edge parametrisation (linearly).
    L->revedge = nk_te_edge_rev(K);
    double k[2];
    if (crv_dom(K->edge, k)) {
        if (L->revedge)
            nk_crv_reparam(L->pedge, -k[1], -k[0]);
        else
            nk_crv_reparam(L->pedge, k[0], k[1]);
    }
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
    std::vector<double> ca, cb;
    bool fail = false;
    end_feet(A, A->edge, B->edge, tol, ca, &fail);
    end_feet(B, B->edge, A->edge, tol, cb, &fail);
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
    // Cut each tedge at its inner piece ends; the pieces become A (B) and
    // its successors in order.
    auto cut = [&](NK_TEDGE* X, const std::vector<TePiece>& p) {
        NK_TEDGE* at = X;
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            if (nk_te_split_at(p[i].pt1, p[i].et1, p[i].et1, at) != 0)
                return false;
            at = at->next;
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
