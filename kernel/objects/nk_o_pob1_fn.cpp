// nk_o_pob1_fn: curve dispatchers: one-sided evaluation, unit tangents and
// curvature vectors (with the fallback where the first derivative
// vanishes), spans, classification, splitting and sub-curves.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/objects/nk_te_misc.h"

#include <cmath>
#include <vector>

static inline __attribute__((always_inline)) NK_CLASS_REC* pob1_rec(void* ob)
{
    if (!ob)
        return nullptr;
    const int id = ((NK_OB*)ob)->rec;
    // The curve classes derive from the curve level directly: their record
    // answers at once; the walk up the class tree decides the rest.
    NK_CLASS_REC* r = (unsigned)id < 64u ? nk_class_table[id] : nullptr;
    if (r && r->parent == NK_POB1_ID)
        return r;
    return nk_is_a(id, NK_POB1_ID) ? r : nullptr;
}

// nk_eval1 after the class look-up.
static inline __attribute__((always_inline)) int eval1_rec(NK_CLASS_REC* r, double t, void* crv,
                                                           int side, int nd, double** D)
{
    if (!r || !r->eval1 || nd < 0 || !D)
        return -1;
    while (nd > 0 && !D[nd])
        --nd;
    if (!D[nd])
        return 0;
    return r->eval1(t, crv, side, nd, D);
}

// nk_eval1 with the whole class look-up, for the objects of classes that
// do not derive from the curve level directly.
static __attribute__((noinline)) int eval1_walk(double t, void* crv, int side, int nd,
                                                double** D)
{
    return eval1_rec(pob1_rec(crv), t, crv, side, nd, D);
}

// nk_eval1, compiled into each of its fixed-order wrappers: the common
// class look-up inline (the rest apart, so that this path needs no frame of
// its own) and the order known.
static inline __attribute__((always_inline)) int eval1_at(double t, void* crv, int side, int nd,
                                                          double** D)
{
    if (!crv)
        return -1;
    const int id = ((NK_OB*)crv)->rec;
    NK_CLASS_REC* r = (unsigned)id < 64u ? nk_class_table[id] : nullptr;
    if (!r || r->parent != NK_POB1_ID)
        return eval1_walk(t, crv, side, nd, D);
    return eval1_rec(r, t, crv, side, nd, D);
}

int nk_eval1(double t, void* crv, int side, int nd, double** D)
{
    return eval1_at(t, crv, side, nd, D);
}

int nk_eval1_0(double t, void* crv, double* P)
{
    double* D[1] = {P};
    return eval1_at(t, crv, 1, 0, D);
}

int nk_eval1_1(double t, void* crv, double* P, double* D1)
{
    double* D[2] = {P, D1};
    return eval1_at(t, crv, 1, 1, D);
}

int nk_eval1_2(double t, void* crv, double* P, double* D1, double* D2)
{
    double* D[3] = {P, D1, D2};
    return eval1_at(t, crv, 1, 2, D);
}

int nk_eval1_0_l(double t, void* crv, double* P)
{
    double* D[1] = {P};
    return eval1_at(t, crv, -1, 0, D);
}

int nk_eval1_1_l(double t, void* crv, double* P, double* D1)
{
    double* D[2] = {P, D1};
    return eval1_at(t, crv, -1, 1, D);
}

static double dot(const double* a, const double* b, int n)
{
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += a[i] * b[i];
    return s;
}

int nk_tan_crvtr_d(const double* D1, const double* D2, double eps, int dim,
                   double* T, double* K)
{
    if (!D1 || (K && !D2) || dim <= 0 || eps < 0)
        return -1;
    const double c = dot(D1, D1, dim);
    if (eps * eps >= c) {
        for (int i = 0; i < dim; ++i) {
            if (T)
                T[i] = 0;
            if (K)
                K[i] = 0;
        }
        return 1;
    }
    const double len = std::sqrt(c);
    std::vector<double> unit(dim);
    for (int i = 0; i < dim; ++i)
        unit[i] = D1[i] / len;
    if (T)
        for (int i = 0; i < dim; ++i)
            T[i] = unit[i];
    if (K) {
        const double d2t = dot(D2, unit.data(), dim);
        for (int i = 0; i < dim; ++i)
            K[i] = (D2[i] - d2t * unit[i]) / c;
        // A curvature vector that is not perpendicular to the tangent is
        // not trusted.
        const double along = dot(D1, K, dim) / len;
        const double klen = std::sqrt(dot(K, K, dim));
        if (along > klen * nk_tol.sqrt_eps)
            for (int i = 0; i < dim; ++i)
                K[i] = 0;
    }
    return 0;
}

int nk_tan_crvtr1(double t, void* crv, int side, double* P, double* T, double* K)
{
    if (!T && !K) {
        double* D[1] = {P};
        return nk_eval1(t, crv, side, 0, D);
    }
    const int d = nk_dim(crv);
    if (d < 1)
        return -1;
    for (int i = 0; i < d; ++i) {
        if (T)
            T[i] = 0;
        if (K)
            K[i] = 0;
    }
    // Five rows of d doubles: point, two derivatives, box corners; on the
    // stack for the usual dimensions, since tangents are asked for often.
    double small[5 * 8];
    std::vector<double> big;
    double* w = small;
    if (d > 8) {
        big.resize(5 * (size_t)d);
        w = big.data();
    }
    double* D[3] = {P ? P : w, w + d, w + 2 * d};
    const int rc = nk_eval1(t, crv, side, K ? 2 : 1, D);
    if (rc < 0)
        return rc;
    double scale = 1.0;
    double* lo = w + 3 * d;
    double* hi = w + 4 * d;
    if (nk_ob_box_pts(crv, lo, hi) == 0 && lo[0] <= hi[0]) {
        double s2 = 0;
        for (int i = 0; i < d; ++i)
            s2 += (hi[i] - lo[i]) * (hi[i] - lo[i]);
        scale = std::sqrt(s2);
    }
    double dom[2];
    if (nk_domain(crv, dom) == 0 && dom[1] != dom[0])
        scale /= std::fabs(dom[1] - dom[0]);
    const double eps = scale * nk_tol.eps;
    const int deg = nk_tan_crvtr_d(D[1], K ? D[2] : nullptr, eps, d, T, K);
    if (deg < 0)
        return -1;
    if (deg == 1) {
        if (!T)
            return -1;
        if (nk_tan1_degen(crv, t, side, T) != 0)
            return -1;
    }
    return rc;
}

int nk_tan1(double t, void* crv, double* T)
{
    return nk_tan_crvtr1(t, crv, 1, nullptr, T, nullptr);
}

int nk_crvtr1(double t, void* crv, double* K)
{
    return nk_tan_crvtr1(t, crv, 1, nullptr, nullptr, K);
}

int nk_tan1_l(double t, void* crv, double* T)
{
    return nk_tan_crvtr1(t, crv, -1, nullptr, T, nullptr);
}

int nk_crvtr1_l(double t, void* crv, double* K)
{
    return nk_tan_crvtr1(t, crv, -1, nullptr, nullptr, K);
}

// The plain coordinates of a control point.
static void plain_point(const NK_SPLINE* bs, const double* Pw, double* X)
{
    const double w = bs->rat == -1 && Pw[bs->dim] != 0 ? Pw[bs->dim] : 1.0;
    for (int i = 0; i < bs->dim; ++i)
        X[i] = Pw[i] / w;
}

static int degen_on_spline(NK_SPLINE* bs, double t, int side, double* T)
{
    if (!bs || !bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t)
        return -1;
    const int d = bs->dim;
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    const double e = 1e-10 * std::fabs(t1 - t0);
    const bool at_start = std::fabs(t - t0) <= e && (side >= 0 || bs->form == 0);
    const bool at_end = std::fabs(t - t1) <= e && (side < 0 || bs->form == 0);
    std::vector<double> s(d), r(d);
    bool found = false;
    if (at_start && bs->node0->Pw) {
        plain_point(bs, bs->node0->Pw, s.data());
        for (NK_NODE* nd = bs->node0->next; nd && nd->Pw; nd = nd->next) {
            plain_point(bs, nd->Pw, r.data());
            if (!nk_q_pt_eq(s.data(), r.data(), d)) {
                found = true;
                break;
            }
        }
    } else if (at_end) {
        NK_NODE* last = bs->noden;
        while (last->next)
            last = last->next;
        if (last->Pw) {
            plain_point(bs, last->Pw, r.data());
            for (NK_NODE* nd = last->prev; nd && nd->Pw; nd = nd->prev) {
                plain_point(bs, nd->Pw, s.data());
                if (!nk_q_pt_eq(s.data(), r.data(), d)) {
                    found = true;
                    break;
                }
            }
        }
    }
    if (found) {
        for (int i = 0; i < d; ++i)
            T[i] = r[i] - s[i];
        return nk_v_unit(T, d) ? 0 : -1;
    }
    std::vector<double> P(d), D1(d);
    double* D[3] = {P.data(), D1.data(), T};
    if (nk_eval1(t, bs, 1, 2, D) < 0)
        return -1;
    return nk_v_unit(T, d) ? 0 : -1;
}

int nk_tan1_degen(void* crv, double t, int side, double* T)
{
    if (!crv || !T)
        return -1;
    switch (nk_ob_rec(crv)) {
    case NK_SPLINE_ID:
        return degen_on_spline((NK_SPLINE*)crv, t, side, T);
    case NK_CURVE_ID: {
        NK_CURVE* c = (NK_CURVE*)crv;
        return degen_on_spline(c->bs ? c->bs : c->bs0, t, side, T);
    }
    case NK_TEDGE_ID: {
        // A reversed tedge runs its 3-D edge backwards: the edge's tangent at
        // -t from the other side, turned round.
        NK_TEDGE* te = (NK_TEDGE*)crv;
        NK_CURVE* edge = nk_te_edge(te);
        if (!te->revedge || !edge)
            return -1;
        if (nk_tan1_degen(edge, -t, side < 0 ? 1 : -1, T) != 0)
            return -1;
        nk_v_neg(T, T, nk_dim(edge));
        return 0;
    }
    default:
        return -1;
    }
}

int nk_nspans1(void* crv)
{
    NK_CLASS_REC* r = pob1_rec(crv);
    return r && r->nspans1 ? r->nspans1(crv) : -1;
}

int nk_spans1(void* crv, double* t)
{
    NK_CLASS_REC* r = pob1_rec(crv);
    return r && r->spans1 && t ? r->spans1(crv, t) : -1;
}

int nk_classify1(void* crv, double t)
{
    NK_CLASS_REC* r = pob1_rec(crv);
    return r && r->classify ? r->classify(crv, t) : -1;
}

void* nk_split1(void* crv, double t)
{
    NK_CLASS_REC* r = pob1_rec(crv);
    double dom[2];
    if (!r || !r->split1 || nk_domain(crv, dom) != 0)
        return nullptr;
    const double e = std::fabs(dom[1] - dom[0]) * 1e-10;
    if (t <= dom[0] + e)
        return nullptr;
    if (t >= dom[1] - e)
        return crv;
    return r->split1(crv, t);
}

void* nk_crv_sub1(void* crv, double a, double b)
{
    double dom[2];
    if (!pob1_rec(crv) || nk_domain(crv, dom) != 0)
        return nullptr;
    const double e = std::fabs(dom[1] - dom[0]) * 1e-10;
    if (!(b - a > e))
        return nullptr;
    void* sub = nk_copy(crv);
    if (!sub)
        return nullptr;
    // A split that fails at an inner parameter fails the whole cut: the
    // uncut copy would be a wrong answer passed off as the sub-curve.
    if (a > dom[0] + e && a < dom[1] - e) {
        void* before = nk_split1(sub, a);
        if (!before || before == sub) {
            nk_free(&sub);
            return nullptr;
        }
        nk_free(&before);
    }
    if (b > dom[0] + e && b < dom[1] - e) {
        void* before = nk_split1(sub, b);
        if (!before || before == sub) {
            nk_free(&sub);
            return nullptr;
        }
        // The remainder after b is dropped: keep the part before it.
        nk_free(&sub);
        sub = before;
    }
    return sub;
}
