// nk_srf_lsq: the least-squares surface fit's knot helpers: the
// multiplicity of a knot at a surface control node.
#include "kernel/spline/nk_spline_core.h"

// Approximates a surface, or its constant or law-scaled offset, by a clamped bicubic non-rational
// surface. nk_srf_lsq chooses the knots; on each pass build_fit makes an empty surface on them,
// lsq_fit fills in its control points and, for a positive tol, nk_srf_lsq_err measures the result
// to decide on finer knots. The fit is split into curve fits, rows in u first and then columns in
// v through the rows' control points. Target points come from nk_srf_lsq_pt, which reads an LsqRec
// passed as void*. Equal neighbouring knots must share one NK_KNOT cell, because nk_snode_kn_mult
// and the knot walks compare pointers, not values.
int nk_snode_kn_mult(const NK_SNODE* nd, int dir)
{
    if (!nd || !(dir == 0 ? nd->u : nd->v))
        return 0;
    const NK_SNODE* p = nd;
    if (dir == 0) {
        // nd may sit anywhere in a run of equal knots, so back up to the run's first node before
        // counting forward.
        while (p->uprev && p->uprev->u == nd->u)
            p = p->uprev;
    } else {
        while (p->vprev && p->vprev->v == nd->v)
            p = p->vprev;
    }
    int k = 0;
    for (; p && (dir == 0 ? p->u == nd->u : p->v == nd->v); p = dir == 0 ? p->unext : p->vnext)
        ++k;
    return k;
}

// ---- the least-squares fit ---------------------------------------------------------

#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kDeg = 3;  // the fit is bicubic

// The target of a fit: mode 1 the surface, 2 its offset by dist, 3 its
// offset by dist times the law's first coordinate.
struct LsqRec {
    int mode;
    NK_SURFACE* srf;
    // Read in mode 3 only, at the same (u, v) as srf, so its domain has to match.
    NK_SURFACE* law;
    double dist;
};

// The fit's knots in one direction: the domain ends and the interior
// knots, each repeated by its multiplicity.
struct Knots {
    double a = 0, b = 1;
    // Kept in ascending order by add_knot; breaks() relies on that to drop repeats by comparing
    // with the last value alone.
    std::vector<double> inner;
    // The distinct break values, ends included.
    std::vector<double> breaks() const
    {
        std::vector<double> r{a};
        for (double t : inner)
            if (t > r.back())
                r.push_back(t);
        r.push_back(b);
        return r;
    }
    // The node knot vector of a clamped cubic: 2m + n - 1 values.
    std::vector<double> nodes() const
    {
        // Each end is repeated three times, not four: inner = {0.5} on [0, 1] gives 0 0 0 0.5 1 1
        // 1, seven values for two spans and five control points.
        std::vector<double> r(kDeg, a);
        r.insert(r.end(), inner.begin(), inner.end());
        r.insert(r.end(), kDeg, b);
        return r;
    }
    int ncp() const { return (int)inner.size() + kDeg + 1; }
};

// Adds t with multiplicity mult (at most the degree) in order.
void add_knot(Knots& k, double t, int mult)
{
    // Knots at the ends are refused because nodes() already gives the ends their full
    // multiplicity. The negated test also turns away a NaN.
    if (!(t > k.a + 1e-10 && t < k.b - 1e-10))
        return;
    const int have = (int)std::count_if(k.inner.begin(), k.inner.end(),
                                        [&](double x) { return std::fabs(x - t) <= 1e-10; });
    // mult is a target, not an increment: a knot already present once gains nothing from mult 1,
    // and a negative difference simply skips the loop.
    const int add = std::min(mult, kDeg) - have;
    for (int i = 0; i < add; ++i)
        k.inner.insert(std::upper_bound(k.inner.begin(), k.inner.end(), t), t);
}

// Every span [p, q] gets k more knots p + j (q - p) / (k + 1).
void split_spans(Knots& kn, int k)
{
    if (k < 1)
        return;
    // The breaks are copied first, so knots inserted below do not become spans to split again.
    // With k = 3 the span [0, 1] gains 0.25, 0.5 and 0.75.
    const std::vector<double> br = kn.breaks();
    for (size_t i = 0; i + 1 < br.size(); ++i)
        for (int j = 1; j <= k; ++j)
            add_knot(kn, br[i] + j * (br[i + 1] - br[i]) / (k + 1), 1);
}

// Returns the previous cell when the value repeats, otherwise a new one, or NULL when allocation
// fails. first marks the call for which pv holds no real value.
NK_KNOT* cell_for(NK_KNOT* prev, double pv, double v, bool first)
{
    if (!first && prev && pv == v)
        return prev;
    NK_KNOT* c = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    if (c)
        *c = v;
    return c;
}

// A bicubic non-rational surface on the knots, control points zero.
NK_SURFACE* build_fit(const Knots& ku, const Knots& kv, const NK_SURFACE* srf)
{
    const std::vector<double> nu = ku.nodes(), nv = kv.nodes();
    const int su = (int)nu.size() - 2 * kDeg + 1, sv = (int)nv.size() - 2 * kDeg + 1;
    NK_SURFACE* s = nk_bld_srf(3, 0, kDeg, kDeg, su, sv, 0, 0, srf->formu == 2 ? 1 : srf->formu,
                               srf->formv == 2 ? 1 : srf->formv);
    if (!s)
        return nullptr;
    // Knots are assigned from the very first node of the grid, which can lie before node0, so that
    // node i receives value i of the knot vector.
    NK_SNODE* corner = s->node0;
    while (corner->uprev)
        corner = corner->uprev;
    while (corner->vprev)
        corner = corner->vprev;
    bool ok = true;
    NK_KNOT* cell = nullptr;
    size_t i = 0;
    for (NK_SNODE* c = corner; c && i < nu.size(); c = c->unext, ++i) {
        cell = cell_for(cell, i ? nu[i - 1] : 0.0, nu[i], i == 0);
        ok = ok && cell;
        // One cell serves the whole line of nodes across the other direction, so a knot has the
        // same address whichever row or column it is reached from.
        for (NK_SNODE* q = c; q; q = q->vnext)
            q->u = cell;
    }
    cell = nullptr;
    i = 0;
    for (NK_SNODE* r = corner; r && i < nv.size(); r = r->vnext, ++i) {
        cell = cell_for(cell, i ? nv[i - 1] : 0.0, nv[i], i == 0);
        ok = ok && cell;
        for (NK_SNODE* q = r; q; q = q->unext)
            q->v = cell;
    }
    for (NK_SNODE* r = s->node0; r; r = r->vnext)
        for (NK_SNODE* q = r; q; q = q->unext)
            if (q->Pw)
                nk_v_zero(q->Pw, 3);
    // Allocation failures are only noted in the loops above and handled here, once, by giving up
    // the whole surface.
    if (!ok) {
        nk_free_srf(&s);
        return nullptr;
    }
    s->poleu = srf->poleu;
    s->polev = srf->polev;
    s->node = s->node0;
    return s;
}

// A clamped cubic spline on the knots (control points zero) for the row
// and column fits.
NK_SPLINE* build_line(const Knots& k)
{
    const std::vector<double> nd = k.nodes();
    // Inverts the 2m + n - 1 count of nodes(): seven values give n = 2.
    const int n = (int)nd.size() - 2 * kDeg + 1;
    NK_SPLINE* bs = nk_bld_bs(3, nullptr, nullptr, 0, kDeg, n, 0, 0);
    if (!bs)
        return nullptr;
    NK_NODE* p = bs->node0;
    while (p->prev)
        p = p->prev;
    NK_KNOT* cell = nullptr;
    for (size_t i = 0; p && i < nd.size(); p = p->next, ++i) {
        cell = cell_for(cell, i ? nd[i - 1] : 0.0, nd[i], i == 0);
        if (!cell) {
            nk_free((void**)&bs);
            return nullptr;
        }
        p->t = cell;
        if (p->Pw)
            nk_v_zero(p->Pw, 3);
    }
    bs->node = bs->node0;
    return bs;
}

// Sample parameters: each span's start and d interior values (degree + 2
// in the first and the last span, the degree elsewhere), then the end.
std::vector<double> samples(const Knots& k)
{
    const std::vector<double> br = k.breaks();
    std::vector<double> s;
    const size_t spans = br.size() - 1;
    for (size_t i = 0; i < spans; ++i) {
        // A lone span counts as both first and last: [0, 1] gives 0, 1/6, ..., 5/6, 1, seven
        // samples for four control points. A break adds at most three control points while each
        // span brings at least four samples, so a full set of samples always suffices.
        const int d = i == 0 || i + 1 == spans ? kDeg + 2 : kDeg;
        s.push_back(br[i]);
        for (int j = 1; j <= d; ++j)
            s.push_back(br[i] + j * (br[i + 1] - br[i]) / (d + 1));
    }
    s.push_back(br.back());
    return s;
}

// The least-squares spline through the points at t, ends fixed when their
// sample exists; its control points into out (ncp x 3). false on failure.
bool fit_line(const Knots& k, const std::vector<double>& t, const std::vector<const double*>& P,
              bool fix0, bool fix1, std::vector<double>& out)
{
    NK_SPLINE* bs = build_line(k);
    if (!bs)
        return false;
    std::vector<double*> rows;
    // Sized once, so the row pointers into it stay valid. The points are copied because P is const
    // and the solver is handed plain double pointers.
    std::vector<double> buf(P.size() * 3);
    for (size_t i = 0; i < P.size(); ++i) {
        nk_v_copy(P[i], &buf[3 * i], 3);
        rows.push_back(&buf[3 * i]);
    }
    // A clamped spline starts and ends at its end control points, so fixing an end means storing
    // the sample there before the solve. P must not be empty; lsq_fit ensures this by requiring at
    // least as many points as control points.
    if (fix0)
        nk_v_copy(P.front(), bs->node0->Pw, 3);
    if (fix1)
        nk_v_copy(P.back(), nk_bs_tail_node(bs)->Pw, 3);
    int err = 0;
    nk_bs_lsq_cpts(bs, (int)P.size(), t.data(), rows.data(), fix0 ? 1 : 0, fix1 ? 1 : 0, &err);
    bool ok = err == 0;
    out.clear();
    for (NK_NODE* p = bs->node0; ok && p && p->Pw; p = p->next)
        for (int c = 0; c < 3; ++c) {
            ok = ok && std::isfinite(p->Pw[c]);
            out.push_back(p->Pw[c]);
        }
    nk_free((void**)&bs);
    return ok && (int)out.size() == 3 * k.ncp();
}

// Fits one u curve per v sample, then one v curve per control point index. Returns 1 when too few
// rows succeed or a column fails, else 0.
int lsq_fit(const LsqRec& rec, const Knots& ku, const Knots& kv, NK_SURFACE* fit)
{
    const std::vector<double> us = samples(ku), vs = samples(kv);
    const int ncu = ku.ncp(), ncv = kv.ncp();
    std::vector<std::vector<double>> rowcp;
    std::vector<double> rowv;
    bool fixv0 = true, fixv1 = true;
    for (size_t j = 0; j < vs.size(); ++j) {
        std::vector<double> t;
        std::vector<double> pts(us.size() * 3);
        std::vector<const double*> P;
        bool f0 = false, f1 = false;
        for (size_t i = 0; i < us.size(); ++i) {
            // A sample that cannot be evaluated is left out rather than failing the row. If it is
            // the first or last one, that end of the row is no longer fixed.
            if (nk_srf_lsq_pt(us[i], vs[j], (void*)&rec, &pts[3 * i]) != 0)
                continue;
            f0 = f0 || i == 0;
            f1 = i + 1 == us.size();
            t.push_back(us[i]);
            P.push_back(&pts[3 * i]);
        }
        std::vector<double> cp;
        if ((int)P.size() >= ncu && fit_line(ku, t, P, f0, f1, cp)) {
            rowcp.push_back(cp);
            rowv.push_back(vs[j]);
        } else if (j == 0) {
            // With the first row lost, the first surviving row lies inside the domain and must not
            // be pinned to the v start; the last row is treated alike.
            fixv0 = false;
        } else if (j + 1 == vs.size()) {
            fixv1 = false;
        }
    }
    if ((int)rowcp.size() < ncv)
        return 1;
    int err = 0;
    for (int i = 0; i < ncu; ++i) {
        std::vector<const double*> P;
        // The i-th control points of all the rows act as the data points of column i, at the v
        // values of the rows that survived.
        for (auto& cp : rowcp)
            P.push_back(&cp[3 * i]);
        std::vector<double> col;
        const bool f0 = fixv0 && rowv.front() == vs.front(), f1 = fixv1 && rowv.back() == vs.back();
        if (!fit_line(kv, rowv, P, f0, f1, col)) {
            // The column's control points stay zero, and the remaining columns are still fitted;
            // the nonzero result tells the caller.
            err = 1;
            continue;
        }
        for (int j = 0; j < ncv; ++j)
            if (NK_SNODE* q = nk_srf_snode_at(fit, i, j); q && q->Pw)
                nk_v_copy(&col[3 * j], q->Pw, 3);
    }
    nk_set_srf_poles(fit);
    nk_set_srf_form(fit);
    nk_set_sbox(fit);
    return err;
}

}  // namespace

// Returns 0 with the target point in P, or -1 on failure, when P may already have been written.
int nk_srf_lsq_pt(double u, double v, void* data, double* P)
{
    const LsqRec* r = (const LsqRec*)data;
    if (!r || !r->srf)
        return -1;
    if (r->mode == 1)
        return nk_eval_srf_pt(u, v, r->srf, P) >= 0 ? 0 : -1;
    double S[3], N[3];
    if (nk_eval2_nrm_p(u, v, r->srf, 1, S, N) != 0)
        return -1;
    double s = r->dist;
    if (r->mode == 3) {
        double L[NK_MAX_DIM];
        if (!r->law || nk_eval_srf_pt(u, v, r->law, L) < 0)
            return -1;
        // The law scales the distance point by point: dist = 2 where the law gives 0.5 offsets by
        // 1.
        s *= L[0];
    }
    nk_v_add_sc(S, s, N, P, 3);
    for (int c = 0; c < 3; ++c)
        if (!std::isfinite(P[c]))
            return -1;
    return 0;
}

void nk_srf_lsq_err(void* data, NK_SURFACE* fit, double* maxerr, double* avgerr, double* umax,
                    double* vmax, int* count)
{
    *maxerr = *avgerr = 0.0;
    *count = 0;
    const int mu = fit->mu, mv = fit->mv;
    // Intervals per direction, degree times spans plus one: a single bicubic span gives g = h = 4
    // and 25 points, as both loops include their ends.
    int g = std::max(1, nk_srf_nspan_u(fit)) * mu + 1, h = std::max(1, nk_srf_nspan_v(fit)) * mv + 1;
    if (g * h > 1000) {
        // Scales both counts by the same factor to bring g * h to about 1000: 61 by 61 becomes 31
        // by 31. Neither count drops below the degree.
        const double s = std::sqrt(1000.5 / ((double)g * h));
        g = std::max(mu, (int)(g * s));
        h = std::max(mv, (int)(h * s));
    }
    const double u0 = *fit->node0->u, u1 = *fit->noden->u, v0 = *fit->node0->v, v1 = *fit->noden->v;
    double sum = 0.0;
    for (int i = 0; i <= g; ++i)
        for (int j = 0; j <= h; ++j) {
            double u = u0 + (u1 - u0) * i / g, v = v0 + (v1 - v0) * j / h, P[3], F[3];
            if (nk_srf_lsq_pt(u, v, data, P) != 0)
                continue;
            // The grid values only start the search; u and v are overwritten, so umax and vmax
            // report the foot point on the fit.
            if (nk_srf_foot_iter(fit, P, &u, &v, F) != 0)
                continue;
            const double d = nk_v_dist(P, F, 3);
            // The count test lets the first measured point set umax and vmax even when its
            // distance is zero.
            if (d > *maxerr || *count == 0) {
                *maxerr = d;
                if (umax)
                    *umax = u;
                if (vmax)
                    *vmax = v;
            }
            sum += d;
            ++*count;
        }
    *avgerr = *count ? sum / *count : 0.0;
}

// The caller owns the result. A *code of 1 does not imply NULL: a surface whose fit failed, or the
// one from the pass before, may still be returned.
NK_SURFACE* nk_srf_lsq(NK_SURFACE* srf, NK_SURFACE* init, NK_SURFACE* law, double dist, int nu,
                       int nv, double tol, double* maxerr, double* avgerr, int* count, int* code)
{
    double me = 0, ae = 0;
    int cnt = 0, cd = 0;
    if (!maxerr)
        maxerr = &me;
    if (!avgerr)
        avgerr = &ae;
    if (!count)
        count = &cnt;
    if (!code)
        code = &cd;
    *maxerr = *avgerr = 0.0;
    *count = 0;
    *code = 0;
    (void)init;  // refining a given surface is not used in this system
    if (!srf || srf->dim != 3 || !srf->node0 || !srf->noden || !std::isfinite(dist) ||
        (law && !law->node0)) {
        *code = 1;
        return nullptr;
    }
    // A zero dist selects the plain surface even when a law is given.
    LsqRec rec{dist == 0.0 ? 1 : law ? 3 : 2, srf, law, dist};
    // The starting knots: the base's interior knots, reduced multiplicity.
    Knots base_u, base_v;
    base_u.a = *srf->node0->u;
    base_u.b = *srf->noden->u;
    base_v.a = *srf->node0->v;
    base_v.b = *srf->noden->v;
    if (nu <= 0)
        for (NK_SNODE* p = srf->node0->unext; p && p->u != srf->noden->u; p = p->unext)
            if (p->u != p->uprev->u)
                add_knot(base_u, *p->u, std::max(nk_snode_kn_mult(p, 0) - srf->mu + 2, 1));
    if (nv <= 0)
        for (NK_SNODE* p = srf->node0->vnext; p && p->v != srf->noden->v; p = p->vnext)
            if (p->v != p->vprev->v)
                add_knot(base_v, *p->v, std::max(nk_snode_kn_mult(p, 1) - srf->mv + 2, 1));
    const bool fixed = nu > 0 || nv > 0;
    int ku = 0, kv = 0;
    double prev = 999.9;
    Knots cu = base_u, cv = base_v;
    const auto extra = [&](Knots& k, int n, int kk, int m) {
        // n requested spans need n - 1 splits; otherwise a source of degree 5 gets two extra knots
        // per span and a cubic none.
        split_spans(k, n > 0 ? n - 1 : kk >= 1 ? kk : m - 3);
    };
    extra(cu, nu, ku, srf->mu);
    extra(cv, nv, kv, srf->mv);
    NK_SURFACE* fit = nullptr;
    bool sched_fixed = fixed;
    for (int i = 0;; ++i) {
        NK_SURFACE* next = build_fit(cu, cv, srf);
        if (!next) {
            *code = 1;
            break;
        }
        const int ferr = lsq_fit(rec, cu, cv, next);
        // The old fit is released only after its successor was built, so a failed build_fit still
        // leaves a surface to return.
        nk_free_srf(&fit);
        fit = next;
        if (ferr) {
            *code = 1;
            break;
        }
        // A tol of zero or less means one fit and no measurement. Otherwise at most five fits are
        // made, and the fifth is not measured: the error outputs then describe the fourth.
        if (tol <= 0.0 || i > 3)
            break;
        nk_srf_lsq_err(&rec, fit, maxerr, avgerr, nullptr, nullptr, count);
        if (*maxerr < tol || *avgerr < 0.1 * tol)
            break;
        if (!sched_fixed) {
            // Less than a tenth gained over the previous pass ends the refinement.
            if (i > 0 && *maxerr > 0.9 * prev)
                break;
            // Splitting restarts from the base knots with larger counts. A bicubic source gets 1,
            // 3, 5, then 7 extra knots per span; from the second refinement on, v uses the same
            // count as u.
            ku = kv = i == 0 ? std::max(srf->mu - 2, 1) : ku + 2;
            kv = i == 0 ? std::max(srf->mv - 2, 1) : kv;
            cu = base_u;
            cv = base_v;
            split_spans(cu, ku);
            split_spans(cv, kv);
        } else {
            // With requested span counts the pass must gain at least a fifth. This exit bypasses
            // the pole snapping below.
            if (i > 0 && *maxerr > 0.8 * prev)
                return fit;
            // Here the current knots are refined, not the base: each span is halved, so 2 spans
            // become 4, then 8.
            split_spans(cu, 1);
            split_spans(cv, 1);
        }
        prev = *maxerr;
    }
    // The snap tolerance follows tol but never falls below 1e-6: tol = 1e-4 gives 1e-5.
    if (fit)
        nk_srf_snap_poles(fit, std::fmax(1e-6, 0.1 * tol));
    return fit;
}
