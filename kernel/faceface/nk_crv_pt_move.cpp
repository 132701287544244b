// nk_crv_pt_move: makes a curve pass through a point at a parameter with
// given incoming and outgoing tangent directions: the parameter becomes a
// knot of full multiplicity, its control point (on the curve) moves onto
// the point and the control points beside it onto the tangent lines.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_crv_int.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kKnotTol = 1e-10;

// The last node of the run of knot cells equal to t (within the knot
// tolerance): the node whose control point lies on the curve at t once t
// has full multiplicity. NULL when no knot equals t.
NK_NODE* run_end(NK_SPLINE* bs, double t)
{
    for (NK_NODE* p = nk_bs_head_node(bs); p; p = p->next)
        if (p->t && std::fabs(*p->t - t) <= kKnotTol && (!p->next || p->next->t != p->t))
            return p;
    return nullptr;
}

// The first node of the run holding node's cell.
NK_NODE* run_start(NK_NODE* node)
{
    while (node->prev && node->prev->t == node->t)
        node = node->prev;
    return node;
}

// The spline's control point at node as dim plain coordinates.
void point_of(const NK_SPLINE* bs, const NK_NODE* node, double* X)
{
    const double w = bs->rat == -1 ? node->Pw[bs->dim] : 1.0;
    for (int c = 0; c < bs->dim; ++c)
        X[c] = node->Pw[c] / w;
}

void set_point(const NK_SPLINE* bs, NK_NODE* node, const double* X)
{
    const double w = bs->rat == -1 ? node->Pw[bs->dim] : 1.0;
    for (int c = 0; c < bs->dim; ++c)
        node->Pw[c] = X[c] * w;
}

bool finite(const double* v, int n)
{
    for (int c = 0; c < n; ++c)
        if (!std::isfinite(v[c]))
            return false;
    return true;
}

}  // namespace

void nk_handle_on_line(const double* P, const double* T, const double* R, const double* S,
                       const double* Q, int dim, double* out)
{
    const double tol = nk_tol.dist;
    const double d = nk_v_dist(S, R, dim);
    const double e = d > 0 ? nk_v_dist(Q, S, dim) / d : 0.0;
    std::vector<double> QP((size_t)dim), X((size_t)dim);
    nk_v_sub(Q, P, QP.data(), dim);
    const double b = nk_v_dot(T, QP.data(), dim), qp2 = nk_v_dot(QP.data(), QP.data(), dim);
    // Length of the path P -> P + l T -> Q.
    const auto len = [&](double l) {
        for (int c = 0; c < dim; ++c)
            X[(size_t)c] = P[c] + l * T[c];
        return l + nk_v_dist(Q, X.data(), dim);
    };
    const double Lref = len(d);
    double lambda = d;
    double cand[2];
    int nc = 0;
    const double f = 1.0 - e * e;
    if (std::fabs(f) > tol) {
        // The handle keeps the ratio e of its distances to Q and to P.
        const double D = 4 * b * b - 4 * f * qp2;
        if (D >= 0) {
            const double l1 = (2 * b + std::sqrt(D)) / (2 * f);
            const double l2 = (2 * b - std::sqrt(D)) / (2 * f);
            if (l1 < d / 4) {
                if (l2 > d / 4)
                    cand[nc++] = l2;
                else
                    cand[nc++] = l1, cand[nc++] = l2;
            } else if (l2 < d / 4) {
                cand[nc++] = l1;
            } else {
                cand[nc++] = l1, cand[nc++] = l2;
            }
        }
    } else if (std::fabs(2 * b) > tol) {
        cand[nc++] = qp2 / (2 * b);
    }
    if (nc == 1) {
        lambda = len(cand[0]) <= Lref ? cand[0] : d;
    } else if (nc == 2) {
        const double L1 = len(cand[0]), L2 = len(cand[1]);
        if (L1 <= Lref || L2 <= Lref) {
            if (Lref <= L2)
                lambda = std::fabs(Lref - L2) >= std::fabs(Lref - L1) ? cand[0] : d;
            else
                lambda = std::fabs(Lref - L2) <= std::fabs(Lref - L1) ? cand[1] : d;
        }
    }
    for (int c = 0; c < dim; ++c)
        out[c] = P[c] + lambda * T[c];
}

int nk_bs_handle_move(int side, NK_SPLINE* bs, NK_NODE* node, const double* P, const double* T)
{
    if (!bs || !node || !node->t || !P || !T)
        return 1;
    const double t = *node->t;
    const int dim = bs->dim;
    // The neighbouring knot on that side raised to multiplicity 2.
    NK_NODE* nb = side == 0 ? node->next : run_start(node)->prev;
    if (!nb || !nb->t)
        return 1;
    const double s = *nb->t;
    if (nk_bs_kn_mult(nb) < 2)
        nk_bs_kn_ins_tol(s, 2, bs, kKnotTol);
    node = run_end(bs, t);
    if (!node)
        return 1;
    const auto handle = [&](NK_NODE* at) { return side == 0 ? at->next : at->prev; };
    NK_NODE* H = handle(node);
    NK_NODE* F = H ? handle(H) : nullptr;
    if (!H || !H->Pw || !F || !F->Pw)
        return 1;
    std::vector<double> R((size_t)dim), Hp((size_t)dim), Fp((size_t)dim), X((size_t)dim);
    point_of(bs, node, R.data());
    point_of(bs, H, Hp.data());
    point_of(bs, F, Fp.data());
    if (bs->m == 2) {
        // Where the tangent line meets the line from F through H.
        std::vector<double> G((size_t)dim), W((size_t)dim);
        nk_v_sub(Hp.data(), Fp.data(), G.data(), dim);
        nk_v_sub(P, Fp.data(), W.data(), dim);
        const double a = nk_v_dot(T, T, dim), bb = nk_v_dot(T, G.data(), dim);
        const double c = nk_v_dot(G.data(), G.data(), dim);
        const double dd = nk_v_dot(T, W.data(), dim), ee = nk_v_dot(G.data(), W.data(), dim);
        const double den = a * c - bb * bb;
        if (std::fabs(den) > nk_tol.eps * a * c && c > 0) {
            const double lam = (bb * ee - c * dd) / den, mu = (a * ee - bb * dd) / den;
            std::vector<double> A((size_t)dim), B((size_t)dim);
            for (int k = 0; k < dim; ++k) {
                A[(size_t)k] = P[k] + lam * T[k];
                B[(size_t)k] = Fp[(size_t)k] + mu * G[(size_t)k];
            }
            const double hf = std::sqrt(c), hr = nk_v_dist(Hp.data(), R.data(), dim);
            if (nk_v_dist(A.data(), B.data(), dim) <= nk_tol.dist && mu * hf > hf / 4 &&
                lam > hr / 4) {
                set_point(bs, H, A.data());
                return 0;
            }
        }
        // Otherwise one more knot halfway, and the handle placed below.
        nk_bs_kn_ins_tol(0.5 * (t + s), 1, bs, kKnotTol);
        node = run_end(bs, t);
        H = node ? handle(node) : nullptr;
        F = H ? handle(H) : nullptr;
        if (!H || !H->Pw || !F || !F->Pw)
            return 1;
        point_of(bs, H, Hp.data());
        point_of(bs, F, Fp.data());
    }
    nk_handle_on_line(P, T, R.data(), Hp.data(), Fp.data(), dim, X.data());
    set_point(bs, H, X.data());
    return 0;
}

int nk_bs_pt_move(NK_SPLINE* bs, int where, double* t, const double* P, const double* Tin,
                  const double* Tout)
{
    if (!bs || !t || !bs->node0 || !bs->noden || bs->dim > NK_MAX_DIM)
        return 1;
    const double a = *bs->node0->t, b = *bs->noden->t;
    if (where == 0) {
        if (*t < a - kKnotTol || *t > b + kKnotTol)
            return 1;
        if (NK_NODE* k = run_end(bs, *t))
            *t = *k->t;
        if (std::fabs(*t - a) <= kKnotTol)
            where = 1, *t = a;
        else if (std::fabs(*t - b) <= kKnotTol)
            where = 2, *t = b;
    } else {
        *t = where == 1 ? a : b;
    }
    if (where == 0)
        nk_bs_kn_ins_tol(*t, bs->m, bs, kKnotTol);
    // The node whose control point lies on the curve at t: node0 at the
    // start; at the end the last node of the end knot's run, m - 1 nodes
    // past noden.
    const auto on_curve = [&]() { return where == 1 ? bs->node0 : run_end(bs, *t); };
    NK_NODE* node = on_curve();
    if (!node || !node->Pw || (where == 0 && nk_bs_kn_mult(node) < bs->m))
        return 1;
    if (bs->m > 1) {
        const int dim = bs->dim;
        double back[NK_MAX_DIM];
        for (int c = 0; c < dim; ++c)
            back[c] = -Tin[c];
        if (where != 2)
            nk_bs_handle_move(0, bs, node, P, Tout);
        node = on_curve();
        if (node && where != 1)
            nk_bs_handle_move(1, bs, node, P, back);
        node = on_curve();
        if (!node)
            return 1;
    }
    set_point(bs, node, P);
    nk_sub_free_all(&bs->sub);
    bs->node = bs->node0;
    nk_set_bs_box(bs);
    return 0;
}

int nk_crv_pt_move(NK_CURVE* crv, double* t, const double* P, const double* Tin,
                   const double* Tout)
{
    if (!crv || !crv->bs0 || !t)
        return 0;
    if (crv->form == 2 || crv->form == -1)
        return 2;
    const int dim = crv->dim;
    if (dim < 1 || dim > NK_MAX_DIM || !P || !Tin || !Tout)
        return 1;
    if (!std::isfinite(*t) || !finite(P, dim) || !finite(Tin, dim) || !finite(Tout, dim))
        return 1;
    double ti[NK_MAX_DIM], to[NK_MAX_DIM];
    for (int c = 0; c < dim; ++c)
        ti[c] = Tin[c], to[c] = Tout[c];
    if (!nk_v_unit(ti, dim) || !nk_v_unit(to, dim))
        return 0;
    // The spline holding t.
    const std::vector<NK_SPLINE*> ring = nk_crv_ring(crv);
    size_t at = ring.size();
    for (size_t k = 0; k < ring.size() && at == ring.size(); ++k) {
        NK_SPLINE* s = ring[k];
        if (s->node0 && s->noden && *t >= *s->node0->t - kKnotTol &&
            *t <= *s->noden->t + kKnotTol)
            at = k;
    }
    if (at == ring.size())
        return 1;
    NK_SPLINE* s = ring[at];
    int where = 0;
    if (std::fabs(*t - *s->node0->t) <= kKnotTol)
        where = 1;
    else if (std::fabs(*t - *s->noden->t) <= kKnotTol)
        where = 2;
    int rc = nk_bs_pt_move(s, where, t, P, ti, to);
    // A point where two splines meet moves both.
    if (rc == 0 && where == 1 && at > 0) {
        double t2 = *t;
        rc = nk_bs_pt_move(ring[at - 1], 2, &t2, P, ti, to);
    } else if (rc == 0 && where == 2 && at + 1 < ring.size()) {
        double t2 = *t;
        rc = nk_bs_pt_move(ring[at + 1], 1, &t2, P, ti, to);
    }
    nk_set_crv_box(crv);
    return rc == 0 ? 0 : 1;
}
