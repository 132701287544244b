// nk_bs_cub_approx: cubic approximation of point lists and splines within
// a distance tolerance. The data are interpolated exactly first; a cubic
// with a few uniform spans is then fitted through samples of that
// interpolant, and every span that strays from it is split at its middle,
// until all spans pass or the fit would be no smaller than the interpolant.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/intersect/nk_isect_crv.h"

#include <cmath>
#include <vector>

// Interior samples of the first fit by the number of data points.
static int first_samples(int n, bool periodic)
{
    if (n < 11)
        return periodic ? 2 : 1;
    if (n <= 100)
        return 3;
    if (n <= 1000)
        return 7;
    return 15;
}

// Tests a one-span piece in power form against the nodes of ref over its parameter range. The
// reference point and unit tangent at a node are handed to the plane crossing, and the crossing
// point found on the span must lie closer than tol. Measuring there, not at equal parameters,
// keeps a mere shift of parameter from counting as deviation. A zero tangent or a missing crossing
// gives 0 too, so the caller splits. The call moves ref->node.
int nk_bs_span_dev_ok(NK_SPLINE* span, NK_SPLINE* ref, double tol)
{
    if (!span || !ref || !span->node0 || !span->noden)
        return 0;
    const int dim = ref->dim;
    const double ta = *span->node0->t, tb = *span->noden->t;
    nk_bs_find_span(ta, ref);
    NK_NODE* na = ref->node;
    nk_bs_find_span(tb, ref);
    NK_NODE* nb = ref->node;
    int d = 0;
    for (NK_NODE* p = na; p && p != nb; p = p->next)
        ++d;
    std::vector<NK_NODE*> nodes((size_t)d + 1);
    NK_NODE* p = na;
    for (int i = 0; i <= d && p; ++i, p = p->next)
        nodes[(size_t)i] = p;
    // e becomes the smallest power of two above d, so halving the step visits each index from 1 to
    // d once: d = 5 gives e = 8 and the order 4, 2, 1, 3, 5. Index 0 is not visited, and with d =
    // 0 the span passes untested.
    int e = 1;
    while (e <= d)
        e *= 2;
    std::vector<double> R((size_t)dim), T((size_t)dim), C((size_t)dim), D((size_t)dim);
    NK_CPOINT dl[2] = {};
    dl[0].next = &dl[1];
    dl[1].prev = &dl[0];
    dl[0].Pw = C.data();
    dl[1].Pw = D.data();
    const double tol2 = tol * tol;
    // Coarse nodes first: a failing span usually fails in its middle.
    for (int step = e; step >= 2; step /= 2)
        for (int i = step / 2; i <= d; i += step) {
            NK_NODE* nd = nodes[(size_t)i];
            if (!nd || !nd->t)
                return 0;
            const double s0 = *nd->t;
            // No span of the domain starts at noden, so that node is evaluated in the span ending
            // there.
            ref->node = nd == ref->noden ? nd->prev : nd;
            if (nk_eval_bs_span_d1(s0, ref, R.data(), T.data()) < 0 || !nk_v_unit(T.data(), dim))
                return 0;
            double s = s0;
            if (nk_bs_plane_cross(span, &s, tol, R.data(), T.data(), dl) <= 0)
                return 0;
            if (!(nk_v_dist_sq(C.data(), R.data(), dim) < tol2))
                return 0;
        }
    return 1;
}

// Ordered samples of the fit, one per fit knot.
namespace {
struct Samples {
    int dim = 0;
    std::vector<double> t;  // parameters
    std::vector<double> P;  // dim doubles each
    // Both arrays grow at the same index, so t[i] and the dim doubles from P[i * dim] stay one
    // sample. dim is the stride and must be set before the first call.
    void add(size_t at, double s, const double* Q)
    {
        t.insert(t.begin() + (long)at, s);
        P.insert(P.begin() + (long)(at * (size_t)dim), Q, Q + dim);
    }
    const double* pt(size_t i) const { return P.data() + i * (size_t)dim; }
};
}  // namespace

// Scales every distinct knot cell of the spline by s and adds o.
static void map_knots(NK_SPLINE* bs, double s, double o)
{
    // Nodes sharing a cell are neighbours in the list, so remembering the last cell is enough.
    // Without the test a knot shared by three nodes would be mapped three times.
    NK_KNOT* last = nullptr;
    for (NK_NODE* p = nk_bs_head_node(bs); p; p = p->next)
        if (p->t && p->t != last) {
            *p->t = *p->t * s + o;
            last = p->t;
        }
}

// Spans of the fit whose check failed are split at their middles, with a
// reference point added to the samples there. 1 when something was split.
static int split_failing(NK_SPLINE* fit, NK_SPLINE* ref, double tol, Samples& smp,
                         bool periodic)
{
    // The spans are listed before any is split, because inserting a knot changes the node list.
    // Neighbours sharing a cell enclose no length and are left out.
    std::vector<double> starts, ends;
    for (NK_NODE* p = fit->node0; p && p != fit->noden; p = p->next)
        if (p->t && p->next && p->next->t && p->t != p->next->t) {
            starts.push_back(*p->t);
            ends.push_back(*p->next->t);
        }
    std::vector<double> Q((size_t)smp.dim);
    int failed = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        const double a = starts[i], b = ends[i], mid = 0.5 * (a + b);
        // Searching at the middle picks this span without doubt, where its start would also be the
        // end of the span before. Splits made earlier in the pass lie to the left.
        nk_bs_find_span(mid, fit);
        int e = 0;
        NK_SPLINE* span = nk_bs_span_pow(fit, nullptr, &e);
        const int ok = span ? nk_bs_span_dev_ok(span, ref, tol) : 0;
        if (span)
            nk_bs_bez_free(&span);
        if (ok)
            continue;
        const int ins = periodic ? nk_bs_kn_ins_per(mid, 1, fit, 1e-10)
                                 : nk_bs_kn_ins_tol(mid, 1, fit, 1e-10);
        // Without a new knot there must be no new sample: solve_fit counts on one sample per knot.
        if (ins <= 0)
            continue;
        if (nk_eval1_0(mid, ref, Q.data()) < 0)
            continue;
        // The new sample goes right after the one at a, which keeps t ascending. With samples at
        // 0, 2, 4 and the span [2, 4] failing, 3 goes in at index 2.
        size_t at = 0;
        while (at < smp.t.size() && smp.t[at] <= a + 1e-12)
            ++at;
        smp.add(at, mid, Q.data());
        failed = 1;
    }
    return failed;
}

// The fit's control points from the samples: open with the ends set, or
// periodic through the samples but the closing one.
static int solve_fit(NK_SPLINE* fit, const Samples& smp, bool periodic)
{
    const int dim = smp.dim;
    const int count = (int)smp.t.size();
    NK_CP_LIST* cpl = nullptr;
    if (nk_pts_to_cpl(dim, count, smp.P.data(), &cpl) != 0)
        return 2;
    int err = 0;
    if (periodic) {
        // The periodic solver reads the data points from the control points and overwrites them
        // with its solution, so the samples are loaded afresh in each round.
        fit->node = fit->node0->next;
        nk_bs_set_cpts(fit, count - 1, cpl->cp1);
        nk_bs_cub_solve_per(fit, &err);
    } else {
        // Two control points at each end are already set, which leaves count - 2 unknowns: 2 spans
        // have 5 control points, 3 samples and 1 unknown. End code 1 keeps the preset points; code
        // 3 would recompute the second and the next-to-last.
        nk_bs_cub_solve(fit, count - 2, cpl->cp1->next, 1, 1, &err);
    }
    nk_free_cp_list(&cpl);
    return err ? 2 : 0;
}

// The caller owns the result, which is either the fit or the interpolant itself. A non-zero *err
// can accompany a usable spline: 1 comes from the interpolation, 2 from a solve. With 3, an end
// without direction, NULL is returned.
static NK_SPLINE* approx(NK_CP_LIST* cpl, double tol, double* T0, int code0, double* T1,
                         int code1, int mode, int* err, bool periodic)
{
    int e = 0;
    int* ep = err ? err : &e;
    *ep = 0;
    if (!cpl || cpl->n < (periodic ? 4 : 2) || cpl->dim < 1)
        return nullptr;
    const int n = cpl->n, dim = cpl->dim;
    int ie = 0;
    NK_SPLINE* ref = periodic ? nk_bs_cub_interp_per(cpl, mode, &ie)
                              : nk_bs_cub_interp(cpl, T0, code0, T1, code1, mode, &ie);
    if (ie == 1 || (periodic && ie))
        *ep = 1;
    if (!ref)
        return nullptr;
    const double t0 = *ref->node0->t, tn = *ref->noden->t;
    std::vector<double> U0((size_t)dim), U1((size_t)dim);
    if (!periodic) {
        NK_NODE* last = nk_bs_last_node(ref);
        // The end legs of the interpolant's control polygon give its end directions, whether the
        // tangents were supplied or estimated. The fit is held to the same directions.
        nk_v_sub(ref->node0->next->Pw, ref->node0->Pw, U0.data(), dim);
        nk_v_sub(last->Pw, last->prev->Pw, U1.data(), dim);
        if (!nk_v_unit(U0.data(), dim) || !nk_v_unit(U1.data(), dim)) {
            *ep = 3;
            nk_bs_free(&ref);
            return nullptr;
        }
    }
    const int k = first_samples(n, periodic);
    NK_SPLINE* fit = nk_bld_bs_kn(dim, nullptr, nullptr, NK_C2_CUBIC, 3, k + 1, 0,
                                  periodic ? 2 : 0, 1);
    if (!fit) {
        nk_bs_free(&ref);
        return nullptr;
    }
    const double step = (tn - t0) / (k + 1);
    // Knot i moves to t0 + i * step, where the samples below are taken. For 50 points over [0,
    // 12], k is 3 and the knots are 0, 3, 6, 9, 12.
    map_knots(fit, step, t0);
    *fit->noden->t = tn;
    Samples smp;
    smp.dim = dim;
    std::vector<double> Q((size_t)dim);
    for (int i = 0; i <= k + 1; ++i) {
        // End samples use the data points themselves, not evaluated ones; the periodic closing
        // sample repeats the first point, so the curve closes exactly.
        const double* D = nullptr;
        if (i == 0 || (periodic && i == k + 1))
            D = cpl->cp1->Pw;
        else if (i == k + 1)
            D = cpl->cpn->Pw;
        if (!D) {
            nk_eval1_0(t0 + i * step, ref, Q.data());
            D = Q.data();
        }
        smp.add(smp.t.size(), i == k + 1 ? tn : t0 + i * step, D);
    }
    const int ref_spans = nk_bs_nspan(ref);
    for (;;) {
        // Short lists end here at once: 3 open points give an interpolant of 2 spans, and the
        // first fit has 2 as well.
        if (nk_bs_nspan(fit) >= ref_spans) {
            nk_bs_free(&fit);
            return ref;
        }
        // The second and next-to-last control points follow the end spans.
        if (!periodic)
            nk_bs_cub_ends2(fit, cpl->cp1->Pw, U0.data(), cpl->cpn->Pw, U1.data());
        if (solve_fit(fit, smp, periodic))
            *ep = 2;
        // A reported split has added a knot, so the span count rises each round and the test above
        // ends the loop.
        if (!split_failing(fit, ref, tol, smp, periodic))
            break;
    }
    nk_bs_free(&ref);
    fit->node = fit->node0;
    nk_set_bs_box(fit);
    nk_set_bs_form(fit);
    if (periodic)
        fit->form = 2;
    return fit;
}

// T0 and T1 are working storage as well as input: the interpolation normalises and rescales them
// in place.
NK_SPLINE* nk_bs_cub_approx(NK_CP_LIST* cpl, double tol, double* T0, int code0, double* T1,
                            int code1, int mode, int* err)
{
    return approx(cpl, tol, T0, code0, T1, code1, mode, err, false);
}

NK_SPLINE* nk_bs_cub_approx_per(NK_CP_LIST* cpl, double tol, int mode, int* err)
{
    return approx(cpl, tol, nullptr, 1, nullptr, 1, mode, err, true);
}

NK_SPLINE* nk_bs_cub_refit(NK_SPLINE* bs, double tol, int* err)
{
    int e = 0;
    int* ep = err ? err : &e;
    *ep = 0;
    if (!bs || !(tol > 0.0) || !bs->node0 || !bs->noden)
        return nullptr;
    // A tolerance of 0.01 gives 50 samples and 0.1 gives 5, so count - 1 below is not zero.
    int count = 17;
    if (tol < 1e-4)
        count = 1025;
    else if (tol <= 0.1)
        count = (int)(0.5 / tol);
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    const int dim = bs->dim;
    std::vector<double> P((size_t)count * (size_t)dim);
    for (int i = 0; i < count; ++i) {
        double s = (double)i / (count - 1);
        if (s > 1.0)
            s = 1.0;
        double t = (1.0 - s) * t0 + s * t1;
        t = t < t0 ? t0 : (t > t1 ? t1 : t);
        nk_eval1_0(t, bs, P.data() + (size_t)i * (size_t)dim);
    }
    NK_CP_LIST* cpl = nullptr;
    if (nk_pts_to_cpl(dim, count, P.data(), &cpl) != 0)
        return nullptr;
    // The interpolation refuses coincident neighbours, so they are removed first; the number left
    // then decides between a fit, a line and error 1.
    nk_cpl_rem_dup(cpl);
    nk_set_cp_list_box(cpl);
    NK_SPLINE* out = nullptr;
    if (cpl->n >= 3) {
        int ae = 0;
        out = bs->form == 1 || bs->form == 2 ? nk_bs_cub_approx_per(cpl, tol, 0, &ae)
                                             : nk_bs_cub_approx(cpl, tol, nullptr, 1, nullptr, 1,
                                                                0, &ae);
        if (ae)
            *ep = 2;
    } else if (cpl->n == 2) {
        out = nk_bs_line(cpl->cp1->Pw, cpl->cpn->Pw, dim);
    } else {
        *ep = 1;
    }
    nk_free_cp_list(&cpl);
    return out;
}
