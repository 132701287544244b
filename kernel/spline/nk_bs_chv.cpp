// nk_bs_chv: changes of parameter of kernel splines that keep their shape:
// linear maps of the knots of a spline or of a whole curve, and the
// rational linear-fractional change that also sets end weights.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"

#include <cmath>
#include <vector>

// Applies f to every knot cell of the list once (shared cells stay shared).
template <class F>
static void map_cells(NK_SPLINE* bs, F f)
{
    NK_NODE* p = nk_bs_head_node(bs);
    for (; p; p = p->next)
        if (p->t && (!p->prev || p->prev->t != p->t))
            *p->t = f(*p->t);
}

void nk_bs_norm01(NK_SPLINE* bs)
{
    if (!bs || !bs->node0 || !bs->noden)
        return;
    const double t0 = *bs->node0->t;
    double L = *bs->noden->t - t0;
    if (L < nk_tol.eps)
        L = 1.0;
    map_cells(bs, [&](double t) { return (t - t0) / L; });
    *bs->node0->t = 0.0;
    *bs->noden->t = 1.0;
    nk_sub_free_all(&bs->sub);
}

void nk_bs_reparam(NK_SPLINE* bs, double a, double b)
{
    if (!bs || !bs->node0 || !bs->noden)
        return;
    const double t0 = *bs->node0->t, tn = *bs->noden->t;
    const double L = tn - t0;
    map_cells(bs, [&](double t) {
        const double d = L != 0.0 ? (t - t0) / L : 0.0;
        return a * (1 - d) + b * d;
    });
    *bs->node0->t = a;
    *bs->noden->t = b;
    nk_sub_free_all(&bs->sub);
}

void nk_bs_from01(NK_SPLINE* bs, double a, double b)
{
    if (!bs || !bs->node0 || !bs->noden)
        return;
    map_cells(bs, [&](double t) { return a * (1 - t) + b * t; });
    *bs->node0->t = a;
    *bs->noden->t = b;
    nk_sub_free_all(&bs->sub);
}

void nk_crv_reparam(NK_CURVE* crv, double a, double b)
{
    if (!crv || !crv->bs0 || !crv->bs0->prev)
        return;
    NK_SPLINE* first = crv->bs0;
    NK_SPLINE* last = first->prev;
    const double T0 = *first->node0->t, T1 = *last->noden->t;
    const double L = T1 - T0;
    NK_SPLINE* bs = first;
    do {
        map_cells(bs, [&](double t) { return L != 0.0 ? a + (b - a) * (t - T0) / L : a; });
        nk_sub_free_all(&bs->sub);
        bs = bs->next;
    } while (bs && bs != first);
    *first->node0->t = a;
    *last->noden->t = b;
}

// The interior knot cells strictly between node0 and noden, each once.
static std::vector<NK_NODE*> interior_cells(NK_SPLINE* bs)
{
    std::vector<NK_NODE*> v;
    for (NK_NODE* p = bs->node0->next; p && p != bs->noden; p = p->next)
        if (p->t != p->prev->t && p->t != bs->noden->t)
            v.push_back(p);
    return v;
}

int nk_bs_chv_lf01(NK_SPLINE* bs, double s)
{
    if (!bs || !bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t || bs->m < 1 ||
        !(s > 0) || !std::isfinite(s))
        return 0;
    const int entry = bs->rat;
    nk_bs_make_rat(bs);
    nk_bs_to_nonhom(bs);
    const std::vector<NK_NODE*> cells = interior_cells(bs);
    std::vector<double> moved(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const double x = *cells[i]->t;
        moved[i] = x / (s + (1 - s) * x);
    }
    // The weights gain the factor (1 + (s - 1) x)^m, a polynomial whose
    // B-spline coefficients on the moved knots come from knot insertion.
    // Knots and weights change together or not at all.
    int ok = 0;
    if (s != 1.0) {
        const int m = bs->m;
        NK_SPLINE* f = nk_bs_bez_new(m, 0, 0, 1);
        if (f) {
            double v = 1.0;
            NK_NODE* q = f->node0;
            for (int i = 0; i <= m && q; ++i, q = q->next, v *= s)
                q->Pw[0] = v;
            for (size_t i = 0; i < cells.size(); ++i)
                nk_bs_kn_ins_tol(moved[i], nk_bs_kn_mult(cells[i]), f, 0.0);
            if (f->n == bs->n) {
                for (size_t i = 0; i < cells.size(); ++i)
                    *cells[i]->t = moved[i];
                NK_NODE* a = bs->node0;
                for (q = f->node0; a && q; a = a->next, q = q->next)
                    a->Pw[bs->dim] *= q->Pw[0];
                ok = 1;
            }
            // The factor may now have several spans: it goes back to the
            // heap, not to the pool of one-span pieces.
            nk_bs_free(&f);
        }
    } else {
        ok = 1;
    }
    if (entry == -1)
        nk_bs_to_hom(bs);
    if (ok)
        nk_sub_free_all(&bs->sub);
    return ok;
}

int nk_bs_chv_lf(NK_SPLINE* bs, double s)
{
    if (!bs || !bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t || !(s > 0) ||
        !std::isfinite(s))
        return 0;
    const double t0 = *bs->node0->t, tn = *bs->noden->t;
    if (!(tn - t0 >= nk_tol.eps))
        return 0;
    nk_bs_norm01(bs);
    const int r = nk_bs_chv_lf01(bs, s);
    nk_bs_from01(bs, t0, tn);
    return r;
}

int nk_bs_chv_map(NK_SPLINE* bs, double a, double b)
{
    if (!bs || !bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t)
        return 0;
    const double t0 = *bs->node0->t, tn = *bs->noden->t;
    if (!(a > t0 && a < tn && b > t0 && b < tn))
        return 0;
    return nk_bs_chv_lf(bs, (tn - b) * (a - t0) / ((tn - a) * (b - t0)));
}

int nk_bs_set_end_wts(NK_SPLINE* bs, double w0, double w1)
{
    if (!bs || !bs->node0 || bs->m < 1 || !(w0 > 0) || !(w1 > 0))
        return 0;
    NK_NODE* last = nk_bs_tail_node(bs);
    if (!last || !last->Pw)
        return 0;
    const double d = bs->rat ? bs->node0->Pw[bs->dim] : 1.0;
    const double e = bs->rat ? last->Pw[bs->dim] : 1.0;
    if (w0 == 1.0 && w1 == 1.0 && d == 1.0 && e == 1.0)
        return 1;
    if (!(d > 0 && e > 0))
        return 0;
    const double l = w0 / d;
    const double s = std::exp2(std::log2(w1 / (e * l)) / bs->m);
    // The weights are set on plain coordinates: a homogeneous spline is
    // worked in plain form and handed back homogeneous.
    const int entry = bs->rat;
    if (entry == -1)
        nk_bs_to_nonhom(bs);
    int ok = nk_bs_chv_lf(bs, s);
    if (ok) {
        for (NK_NODE* p = bs->node0; p; p = p->next)
            if (p->Pw)
                p->Pw[bs->dim] *= l;
        bs->node0->Pw[bs->dim] = w0;
        last->Pw[bs->dim] = w1;
    }
    if (entry == -1)
        nk_bs_to_hom(bs);
    return ok;
}
