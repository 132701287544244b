// nk_bs_deriv: the derivative of a spline as a new spline (the hodograph;
// the quotient rule for rational splines), and the small spline-function
// operations around it: the weight function, the reciprocal of a scalar
// spline, and the product and difference wrappers.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_bs_alg.h"
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cstring>

static bool usable(const NK_SPLINE* bs)
{
    return bs && bs->node0 && bs->noden && bs->node0->t && bs->noden->t && bs->m >= 1 &&
           bs->dim >= 1;
}

// Joins the ring holding b after the ring holding a; a's first stays first.
static void ring_join(NK_SPLINE* a, NK_SPLINE* b)
{
    NK_SPLINE* la = a->prev;
    NK_SPLINE* lb = b->prev;
    la->next = b;
    b->prev = la;
    lb->next = a;
    a->prev = lb;
}

// The derivative of the homogeneous rows of r taken as plain coordinates:
// degree m - 1 (degree 1 stays 1, with a constant value). The rows at
// interior knots of full multiplicity drop one knot and the point there
// first: the caller has made sure the spline is C1 at them.
static void rows_deriv(NK_BS_ROWS r, NK_BS_ROWS* d)
{
    const int g = r.dim + 1;
    int m = r.m;
    d->dim = r.dim;
    d->rat = r.rat;
    if (m == 1) {
        const double h = r.K[1] - r.K[0];
        d->m = 1;
        d->n = 1;
        d->K = {r.K.front(), r.K.back()};
        d->P.assign((size_t)(2 * g), 0.0);
        for (int c = 0; c < g; ++c)
            d->P[(size_t)c] = d->P[(size_t)(g + c)] = h != 0 ? (r.P[(size_t)(g + c)] - r.P[(size_t)c]) / h : 0.0;
        return;
    }
    const double t0 = r.K[(size_t)(m - 1)], tn = r.K[(size_t)(m - 1 + r.n)];
    for (int a = (int)r.K.size() - 1; a >= 0;) {
        int b = a;
        while (b > 0 && r.K[(size_t)b - 1] == r.K[(size_t)a])
            --b;
        if (a - b + 1 == m && r.K[(size_t)a] > t0 && r.K[(size_t)a] < tn) {
            r.K.erase(r.K.begin() + b);
            r.P.erase(r.P.begin() + (size_t)b * g, r.P.begin() + (size_t)(b + 1) * g);
            --r.n;
        }
        a = b - 1;
    }
    const int N = m + r.n;
    d->m = m - 1;
    d->n = r.n;
    d->K.assign(r.K.begin() + 1, r.K.end() - 1);
    d->P.assign((size_t)(N - 1) * g, 0.0);
    for (int i = 0; i + 1 < N; ++i) {
        const double h = r.K[(size_t)(i + m)] - r.K[(size_t)i];
        for (int c = 0; c < g; ++c)
            d->P[(size_t)i * g + c] =
                h != 0 ? m * (r.P[(size_t)(i + 1) * g + c] - r.P[(size_t)i * g + c]) / h : 0.0;
    }
}

// C' = (w X' - w' X) / w^2, piece by piece on the breaks of the spline:
// the numerator (degree 2m - 1) raised to the degree 2m of w^2.
static NK_SPLINE* quotient_rule(const NK_BS_ROWS& h, const NK_BS_ROWS& d)
{
    const int dim = h.dim, g = dim + 1, m = h.m, md = d.m;
    const int n = m + md, mr = 2 * m;
    const std::vector<double> br = nk_bs_rows_breaks(h);
    std::vector<double> rows;
    std::vector<double> hb((size_t)(m + 1) * g), db((size_t)(md + 1) * g);
    std::vector<double> w((size_t)m + 1), wd((size_t)md + 1);
    std::vector<double> P((size_t)(n + 1) * g), R((size_t)(n + 1) * g);
    std::vector<double> w2((size_t)mr + 1);
    for (size_t k = 0; k + 1 < br.size(); ++k) {
        if (!nk_bs_rows_bez(h, br[k], br[k + 1], hb.data()) ||
            !nk_bs_rows_bez(d, br[k], br[k + 1], db.data()))
            return nullptr;
        for (int i = 0; i <= m; ++i)
            w[(size_t)i] = hb[(size_t)i * g + dim];
        for (int i = 0; i <= md; ++i)
            wd[(size_t)i] = db[(size_t)i * g + dim];
        nk_bez_rows_scale(w.data(), m, db.data(), md, g, P.data());
        nk_bez_rows_scale(wd.data(), md, hb.data(), m, g, R.data());
        for (size_t i = 0; i < P.size(); ++i)
            P[i] -= R[i];
        std::vector<double> num(P);
        nk_bez_rows_raise(num, n, mr, g);
        nk_bez_rows_scale(w.data(), m, w.data(), m, 1, w2.data());
        for (int i = 0; i <= mr; ++i)
            num[(size_t)i * g + dim] = w2[(size_t)i];
        rows.insert(rows.end(), num.begin(), num.end());
    }
    NK_BS_ROWS r;
    nk_bs_rows_from_bez(dim, mr, br, rows, &r);
    return nk_bs_rows_make(r, -1);
}

NK_SPLINE* nk_bs_deriv(NK_SPLINE* bs)
{
    if (!usable(bs))
        return nullptr;
    if (bs->n >= 2) {
        // Every knot is tested, whatever span the caller left current.
        NK_NODE* cur = bs->node;
        bs->node = bs->node0;
        double at = 0;
        const int rc = nk_bs_q_smooth_at(bs, 0.0, -1, &at);
        bs->node = cur;
        if (rc < 0)
            return nullptr;
        if (rc == 0) {
            // A kink: the derivative jumps there, so each side is
            // differentiated on its own and the two results form a ring.
            NK_SPLINE* after = nk_bs_copy(bs, nullptr, nullptr);
            if (!after)
                return nullptr;
            after->form = nk_q_crv_form(after, 1e-10, 1e-6) == 2 ? 2 : 0;
            NK_SPLINE* before = nk_bs_split_at(after, at);
            NK_SPLINE* da = before && before != after ? nk_bs_deriv(before) : nullptr;
            NK_SPLINE* db = da ? nk_bs_deriv(after) : nullptr;
            nk_bs_ring_free(&after);
            if (!db) {
                nk_bs_ring_free(&da);
                return nullptr;
            }
            ring_join(da, db);
            return da;
        }
    }
    NK_BS_ROWS h, d;
    if (!nk_bs_rows_get(bs, &h))
        return nullptr;
    rows_deriv(h, &d);
    if (!bs->rat)
        return nk_bs_rows_make(d, 0);
    return quotient_rule(h, d);
}

NK_SPLINE* nk_bs_weight_fn(NK_SPLINE* bs)
{
    if (!usable(bs))
        return nullptr;
    NK_SPLINE* w = nk_bld_bs_like(bs, 1, nullptr, nullptr, 0, 0, 0, 0.0);
    if (!w)
        return nullptr;
    const NK_NODE* p = bs->node0;
    for (NK_NODE* q = w->node0; p && q; p = p->next, q = q->next)
        if (p->Pw && q->Pw)
            q->Pw[0] = bs->rat ? p->Pw[bs->dim] : 1.0;
    nk_bs_refresh(w);
    return w;
}

NK_SPLINE* nk_bs_recip(NK_SPLINE* f)
{
    if (!usable(f) || f->dim != 1)
        return nullptr;
    // 1 / (X / W) = W / X: the value and the weight change places.
    NK_SPLINE* r = nk_bld_bs_like(f, 1, nullptr, nullptr, 0, -1, 0, 0.0);
    if (!r)
        return nullptr;
    const NK_NODE* p = f->node0;
    for (NK_NODE* q = r->node0; p && q; p = p->next, q = q->next) {
        if (!p->Pw || !q->Pw)
            continue;
        const double x = p->Pw[0], w = f->rat ? p->Pw[1] : 1.0;
        q->Pw[0] = w;
        q->Pw[1] = f->rat == 1 ? x * w : x;
    }
    nk_bs_refresh(r);
    return r;
}

NK_SPLINE* nk_bs_prod_sv(NK_SPLINE* A, NK_SPLINE* B)
{
    return nk_bs_prod(A, B, 1, nullptr, nullptr, 0);
}

NK_SPLINE* nk_bs_diff(NK_SPLINE* A, NK_SPLINE* B)
{
    const NK_BS_SUM_ARGS args = {A, B, 2, nullptr, nullptr};
    return nk_bs_sum(&args);
}
