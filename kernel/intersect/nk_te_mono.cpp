// nk_te_mono.cpp: monotone parameter curves of trimmed edges. The pedge
// splines of a run of tedges are joined exactly at their junctions (with a
// straight tedge along a pole side where two ends lie on it) and split
// wherever u or v turns back, so that every spline is monotone in both.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/intersect/nk_intersect.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/topology/nk_topo_rec.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

constexpr double PTOL = 1e-10;   // the kernel's parameter tolerance
constexpr double KDIST = 1e-6;   // the kernel's distance tolerance
const double SNAP = 10.0 * std::ldexp(1.0, -52);
constexpr int MAX_REFINE_CALLS = 32;

// Cartesian coordinate idx of a control point (homogeneous points are
// divided by their weight).
double cv(const NK_SPLINE* bs, const NK_NODE* p, int idx)
{
    if (bs->rat == -1)
        return p->Pw[idx] / p->Pw[bs->dim];
    return p->Pw[idx];
}

void set_cv(const NK_SPLINE* bs, NK_NODE* p, int idx, double x)
{
    p->Pw[idx] = bs->rat == -1 ? x * p->Pw[bs->dim] : x;
}

double weight(const NK_SPLINE* bs, const NK_NODE* p)
{
    return bs->rat ? p->Pw[bs->dim] : 1.0;
}

// The tolerance below which a control leg is flat: the parameter
// tolerance, or the rounding of the spline's largest coordinate where that
// is larger (knot insertion moves the points of a large profile by more
// than 1e-10, and a leg that should vanish would then seem to turn).
double leg_tol(const NK_SPLINE* bs)
{
    double big = 0.0;
    for (const NK_NODE* p = bs->node0; p && p->Pw; p = p->next) {
        big = std::max(big, std::fabs(cv(bs, p, 0)));
        big = std::max(big, std::fabs(cv(bs, p, 1)));
        if (p == bs->noden)
            break;
    }
    return std::max(PTOL, 128.0 * DBL_EPSILON * big);
}

// The parameter tolerance of bs: the kernel's, relative to a small domain
// (a turn in a first span within the fixed tolerance of the end would seem
// to be the one the spline was split at, and midpoint knots would fall on
// the knots already there), and on a long domain no less than the knot
// tolerance times its length: knots nearer each other fail the spline's
// check (a turn found 7e-9 before a knot of a pedge 82 long, where the
// spans of a traced curve halve towards a cone's apex, made a span too
// short to keep).
double param_tol(const NK_SPLINE* bs)
{
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    return std::max(nk_dom_ptol(t0, t1, PTOL), nk_tol.knot * (t1 - t0));
}

// The first node after p carrying another knot cell, or NULL.
NK_NODE* next_knot(NK_NODE* p)
{
    NK_NODE* f = p ? p->next : nullptr;
    while (f && f->t == p->t)
        f = f->next;
    return f;
}

// The last node carrying p's knot cell: the start node of the span there.
NK_NODE* span_start(NK_NODE* p)
{
    while (p && p->next && p->next->t == p->t)
        p = p->next;
    return p;
}

bool spans_ok(const NK_NODE* c, int m)
{
    for (int i = 0; i <= m; ++i, c = c->next)
        if (!c || !c->Pw)
            return false;
    return true;
}

int leg_sign(double d, double tol)
{
    return d > tol ? 1 : d < -tol ? -1 : 0;
}

int as_dir(int mono)
{
    return mono == 2 ? 0 : mono;
}

// Direction of coordinate idx at the start (at_end 0) or end of the span
// whose control points are node and the m after it: the first non-flat leg.
int span_dir(const NK_SPLINE* bs, NK_NODE* node, int m, int idx, int at_end, double tol)
{
    std::vector<double> x((size_t)m + 1);
    NK_NODE* p = node;
    for (int i = 0; i <= m; ++i, p = p->next)
        x[(size_t)i] = cv(bs, p, idx);
    for (int k = 0; k < m; ++k) {
        const int i = at_end ? m - 1 - k : k;
        const int s = leg_sign(x[(size_t)i + 1] - x[(size_t)i], tol);
        if (s != 0)
            return s;
    }
    return 0;
}

// Monotonicity of the span's control polygon in idx: 1 rising, -1 falling,
// 2 flat, 0 mixed.
int span_poly_mono(const NK_SPLINE* bs, NK_NODE* node, int m, int idx, double tol)
{
    int r = 0;
    NK_NODE* p = node;
    for (int k = 0; k < m; ++k, p = p->next) {
        const double d = cv(bs, p->next, idx) - cv(bs, p, idx);
        const int leg = std::fabs(d) < tol ? 2 : d > 0 ? 1 : -1;
        if (k == 0 || r == 2)
            r = leg;
        else if (leg != 2 && leg != r)
            return 0;
    }
    return r;
}

// The stationary parameter of coordinate idx in the quadratic span at node,
// in closed form (the root taken by root_plus for a rational span).
double span_quad_extremum(const NK_SPLINE* bs, NK_NODE* node, int idx, int root_plus)
{
    NK_NODE* n1 = node->next;
    NK_NODE* n2 = n1->next;
    double B0 = cv(bs, node, idx), B1 = cv(bs, n1, idx), B2 = cv(bs, n2, idx);
    double w0 = weight(bs, node), w1 = weight(bs, n1), w2 = weight(bs, n2);
    const bool rational = bs->rat != 0;
    const double k0 = *node->t, k1 = *n1->t;
    if (node->prev && node->prev->t && node->prev->t != node->t) {
        const double km = *node->prev->t;
        const double h = (k0 - km) / (k1 - km);
        const double w0n = w1 * h + w0 * (1.0 - h);
        const double o = rational ? w1 * h / w0n : h;
        B0 = B0 * (1.0 - o) + B1 * o;
        w0 = w0n;
    }
    if (n2->t && n2->t != n1->t) {
        const double k2 = *n2->t;
        const double l = (k1 - k0) / (k2 - k0);
        const double w2n = w2 * l + w1 * (1.0 - l);
        const double o = rational ? w2 * l / w2n : l;
        B2 = B1 * (1.0 - o) + B2 * o;
        w2 = w2n;
    }
    double s;
    if (!rational) {
        s = (B0 - B1) / (B0 - 2.0 * B1 + B2);
    } else {
        const double a = (B0 - B1) / w2, b = (B0 - B2) / (2.0 * w1), c = (B1 - B2) / w0;
        const double d = a - 2.0 * b + c;
        if (std::fabs(d) >= SNAP) {
            const double q = std::sqrt(std::max(0.0, b * b - c * a)) / d;
            s = (a - b) / d + (root_plus ? q : -q);
        } else {
            s = a / (2.0 * (a - b));
        }
    }
    return k0 + (k1 - k0) * s;
}

// The first parameter in (after, 1) where u (u_mono 0) or v (v_mono 0) of
// the one-span Bezier on [0, 1] turns: -1 when none, -2 when the derivative
// could not be formed.
double bez_first_turn(int u_mono, int v_mono, NK_SPLINE* bez, double after)
{
    NK_SPLINE* der = nk_bs_deriv(bez);
    if (!der)
        return -2.0;
    double best = -1.0;
    {
        nk_bs_bez_to_pow(der);
        const int d = der->m;
        std::vector<double> coef((size_t)d + 1), roots((size_t)d + 3);
        const int mono[2] = {u_mono, v_mono};
        for (int idx = 0; idx < 2; ++idx) {
            if (mono[idx] != 0)
                continue;
            NK_NODE* p = der->node0;
            bool ok = true;
            for (int i = 0; i <= d; ++i, p = p ? p->next : nullptr) {
                if (!p || !p->Pw) {
                    ok = false;
                    break;
                }
                coef[(size_t)i] = der->rat == 1 ? p->Pw[idx] * p->Pw[der->dim] : p->Pw[idx];
            }
            if (!ok)
                continue;
            const int n = nk_poly_roots(coef.data(), d, 0.0, 0, 1.0, 0, roots.data());
            for (int i = 0; i < n; ++i)
                if (roots[(size_t)i] > after) {
                    if (best < 0.0 || roots[(size_t)i] < best)
                        best = roots[(size_t)i];
                    break;
                }
        }
    }
    NK_SPLINE* q = der;
    do {
        NK_SPLINE* nx = q->next;
        nk_bs_free(&q);
        q = nx == der ? nullptr : nx;
    } while (q);
    return best;
}

// Knot values a run of spans to refine covers, [a, b].
struct Run {
    bool open = false;
    double a = 0.0, b = 0.0;
};

void run_extend(Run* run, double a, double b)
{
    if (!run->open) {
        run->open = true;
        run->a = a;
    }
    run->b = b;
}

// Midpoint knots into every span of [a, b] until each span's polygon is
// monotone in u and in v; calls counts all nested calls of one refinement.
void mono_refine(double a, double b, NK_SPLINE* bs, double tol, double ltol, int* calls,
                 int* err)
{
    if (*calls >= MAX_REFINE_CALLS) {
        nk_err_hook(6085, 1, 904, 2, err);
        return;
    }
    ++*calls;
    std::vector<double> mids;
    for (NK_NODE* c = span_start(bs->node0); c && c != bs->noden;) {
        NK_NODE* f = next_knot(c);
        if (!f)
            break;
        if (*c->t >= a - tol && *f->t <= b + tol)
            mids.push_back(0.5 * (*c->t + *f->t));
        c = span_start(f);
    }
    for (double t : mids)
        nk_bs_kn_ins_tol(t, 1, bs, tol);
    Run run;
    for (NK_NODE* c = span_start(bs->node0); c && c != bs->noden;) {
        NK_NODE* f = next_knot(c);
        if (!f || !spans_ok(c, bs->m))
            break;
        if (*c->t >= a - tol && *f->t <= b + tol) {
            const bool mono = span_poly_mono(bs, c, bs->m, 0, ltol) != 0 &&
                              span_poly_mono(bs, c, bs->m, 1, ltol) != 0;
            if (!mono) {
                run_extend(&run, *c->t, *f->t);
            } else if (run.open) {
                mono_refine(run.a, run.b, bs, tol, ltol, calls, err);
                run.open = false;
                if (*err) {
                    nk_err_hook(6085, 2, 904, 2, err);
                    return;
                }
            }
        }
        c = span_start(f);
    }
    // A run reaching the end is refined too: the scan does not look at the
    // refined spans again, so leaving it would only waste the knots.
    if (run.open) {
        mono_refine(run.a, run.b, bs, tol, ltol, calls, err);
        if (*err)
            nk_err_hook(6085, 2, 904, 2, err);
    }
}

// Snaps the start (which 0) or end leg of bs where one coordinate differs
// by less than SNAP; u is tried first. True when something changed.
bool snap_leg(NK_SPLINE* bs, int which)
{
    if (bs->m < 2 || !bs->node0 || !bs->noden)
        return false;
    NK_NODE* p0 = which == 0 ? bs->node0 : bs->noden;
    NK_NODE* p1 = which == 0 ? bs->node0->next : bs->noden->prev;
    if (!p0 || !p1 || !p0->Pw || !p1->Pw)
        return false;
    for (int idx = 0; idx < 2; ++idx) {
        const double a = cv(bs, p0, idx), b = cv(bs, p1, idx);
        if (std::fabs(a - b) < SNAP) {
            if (a == b)
                return false;
            set_cv(bs, p1, idx, a);
            return true;
        }
    }
    return false;
}

NK_SPLINE* last_bs(NK_CURVE* c)
{
    return c->bs0->prev ? c->bs0->prev : c->bs0;
}

void snap_joint(NK_SPLINE* bs)
{
    if (bs->m > 1 && snap_leg(bs, 0))
        nk_set_bs_box(bs);
    NK_SPLINE* pb = bs->prev;
    if (pb && pb->m > 1 && snap_leg(pb, 1))
        nk_set_bs_box(pb);
}

bool clamped(const NK_SPLINE* bs)
{
    const NK_NODE* p = bs->node0;
    for (int i = 1; i < bs->m; ++i) {
        p = p->prev;
        if (!p || p->t != bs->node0->t)
            return false;
    }
    p = bs->noden;
    for (int i = 1; i < bs->m; ++i) {
        p = p->next;
        if (!p || p->t != bs->noden->t)
            return false;
    }
    return true;
}

int gap_class(double g)
{
    const double a = std::fabs(g);
    return a < SNAP ? 1 : a < PTOL ? 2 : a < KDIST ? 3 : 10;
}

bool curve_ok(const NK_CURVE* c)
{
    return c && c->bs0 && c->bs0->node0 && c->bs0->noden && c->bs0->node0->Pw &&
           c->bs0->noden->Pw && c->bs0->dim >= 2;
}

// A straight tedge between te1 and te2 along pole side k from P to R.
int pole_side_tedge(NK_TEDGE* te1, NK_TEDGE* te2, int k, const double* P, const double* R)
{
    const int d = k == 0 || k == 2 ? 0 : 1;
    // The line's interval must increase; along a side the loop runs
    // backwards on, it keeps the length of the step.
    const double t0 = P[d];
    const double t1 = R[d] >= P[d] ? R[d] : P[d] + std::fabs(R[d] - P[d]);
    NK_CURVE* line = nk_crv_line_t(t0, t1, P, R, 2);
    if (!line)
        return -1;
    NK_TEDGE* te = nk_bld_te(te2, te1, te1->owner, nullptr, 0.0, 0, -1, 1, line,
                             std::max(te1->pe_tol, te2->pe_tol), nullptr);
    if (!te) {
        nk_free_crv(&line);
        return -1;
    }
    return 20;
}

}  // namespace

double nk_bs_mono_end(NK_SPLINE* bs, int* err)
{
    const int m = bs->m;
    const double tol = param_tol(bs), ltol = leg_tol(bs);
    const double t0 = *bs->node0->t, t_end = *bs->noden->t;
    const double base = t0 + tol;
    NK_SPLINE* bez = nullptr;
    Run run;
    int calls = 0;
    double r = t_end;

    auto bez_at = [&](NK_NODE* c) -> NK_SPLINE* {
        bs->node = c;
        NK_SPLINE* b = nk_bs_get_bez(bs, bez);
        if (b)
            bez = b;
        return b;
    };
    // Start directions of the span at c; pu/pv the polygon test (degree >= 3).
    int curU = 0, curV = 0, pu = 0, pv = 0;
    auto start_dirs = [&](NK_NODE* c) -> bool {
        if (!spans_ok(c, m))
            return false;
        if (m <= 2) {
            curU = span_dir(bs, c, m, 0, 0, ltol);
            curV = span_dir(bs, c, m, 1, 0, ltol);
            return true;
        }
        pu = span_poly_mono(bs, c, m, 0, ltol);
        pv = span_poly_mono(bs, c, m, 1, ltol);
        if (pu != 0 && pv != 0) {
            curU = as_dir(pu);
            curV = as_dir(pv);
            return true;
        }
        NK_SPLINE* b = bez_at(c);
        if (!b)
            return false;
        curU = span_dir(b, b->node0, m, 0, 0, ltol);
        curV = span_dir(b, b->node0, m, 1, 0, ltol);
        return true;
    };
    // A pending run is refined where the scan ends (at the result `at`) or
    // where a monotone span follows it (at t_end: no break point). Where the
    // scan ends, `at` first becomes a break point (the spline is split there
    // next), so that the polygon of the run's last spans is the one of the
    // piece that ends there and no longer reaches into the spans after it,
    // where the coordinate turns back and no refinement could make it
    // monotone.
    auto refine = [&](double at) {
        if (run.open) {
            if (m >= 3 && at > t0 + tol && at < t_end - tol)
                nk_bs_kn_ins_tol(at, m, bs, tol);
            calls = 0;
            mono_refine(run.a, run.b, bs, tol, ltol, &calls, err);
            run.open = false;
        }
    };

    NK_NODE* c = span_start(bs->node0);
    bool failed = !start_dirs(c);
    int prevU = curU, prevV = curV;
    while (!failed) {
        NK_NODE* f = next_knot(c);
        if (!f) {
            failed = true;
            break;
        }
        const double E = *c->t, G = *f->t;
        if (prevU != curU || prevV != curV) {
            r = E;
            refine(r);
            break;
        }
        if (m == 1) {
            prevU = curU;
            prevV = curV;
        } else if (m == 2) {
            prevU = span_dir(bs, c, 2, 0, 1, ltol);
            prevV = span_dir(bs, c, 2, 1, 1, ltol);
            // The first turn of u or v inside the span; parameters may be
            // negative, so "none yet" is a flag, not a sign.
            double best = 0.0;
            bool turns = false;
            const int st[2] = {curU, curV}, en[2] = {prevU, prevV};
            for (int idx = 0; idx < 2; ++idx) {
                if (en[idx] == st[idx])
                    continue;
                const double s = span_quad_extremum(bs, c, idx, en[idx] < st[idx]);
                if (s > base && (!turns || s < best)) {
                    best = s;
                    turns = true;
                }
            }
            if (turns) {
                r = best;
                break;
            }
        } else if (pu != 0 && pv != 0) {
            refine(t_end);
            prevU = as_dir(pu);
            prevV = as_dir(pv);
        } else {
            NK_SPLINE* b = bez_at(c);
            if (!b) {
                failed = true;
                break;
            }
            const int bu = span_poly_mono(b, b->node0, m, 0, ltol);
            const int bv = span_poly_mono(b, b->node0, m, 1, ltol);
            if (bu != 0 && bv != 0) {
                run_extend(&run, E, G);
                prevU = as_dir(bu);
                prevV = as_dir(bv);
            } else {
                *b->node0->t = 0.0;
                *b->noden->t = 1.0;
                b->ctype = NK_BEZIER01;
                // Where the spline starts, a turn within the tolerance is
                // the one it was split at: its own first turn comes after.
                const double after = E > base ? 0.0 : tol / (G - E);
                const double s = bez_first_turn(bu, bv, b, after);
                if (s < -1.5) {
                    failed = true;
                    break;
                }
                const bool none = s < 0.0;
                r = none ? G : E + (G - E) * s;
                // A turn within the tolerance of a knot is a turn at that
                // knot (the directions compared there missed it): the scan
                // ends there, unless the knot is where the spline starts.
                if (!none && (r > G - tol || (r < E + tol && E > base))) {
                    r = r > G - tol ? G : E;
                    refine(r);
                    break;
                }
                if (r < E + tol || r > G - tol) {
                    prevU = span_dir(b, b->node0, m, 0, 1, ltol);
                    prevV = span_dir(b, b->node0, m, 1, 1, ltol);
                    run_extend(&run, E, G);
                    if (none) {
                        refine(r);
                        break;
                    }
                } else {
                    nk_bs_kn_ins_tol(r, m, bs, tol);
                    const bool mono = span_poly_mono(bs, c, m, 0, ltol) != 0 &&
                                      span_poly_mono(bs, c, m, 1, ltol) != 0;
                    if (!mono)
                        run_extend(&run, E, r);
                    refine(r);
                    break;
                }
            }
        }
        if (f == bs->noden || f->t == bs->noden->t) {
            r = t_end;
            refine(r);
            break;
        }
        c = span_start(f);
        if (!start_dirs(c)) {
            failed = true;
            break;
        }
    }
    if (bez)
        nk_bs_bez_free(&bez);
    if (failed || *err)
        nk_err_hook(6077, 1, 904, 2, err);
    return r;
}

int nk_te_close_gap(NK_TEDGE* te1, NK_TEDGE* te2, NK_SURFACE* srf)
{
    if (!te1 || !te2 || !curve_ok(te1->pedge) || !curve_ok(te2->pedge))
        return -1;
    NK_SPLINE* a = last_bs(te1->pedge);
    NK_SPLINE* b = te2->pedge->bs0;
    NK_NODE* nP = a->noden;
    NK_NODE* nQ = a->noden->prev;
    NK_NODE* nR = b->node0;
    NK_NODE* nS = b->node0->next;
    if (!nP || !nQ || !nR || !nS || !nP->Pw || !nQ->Pw || !nR->Pw || !nS->Pw)
        return -1;
    double P[2] = {cv(a, nP, 0), cv(a, nP, 1)}, R[2] = {cv(b, nR, 0), cv(b, nR, 1)};
    if (srf && std::hypot(R[0] - P[0], R[1] - P[1]) > KDIST) {
        int fp[4] = {}, fr[4] = {};
        if (nk_xss_pole_sides(srf, P, fp) && nk_xss_pole_sides(srf, R, fr))
            for (int k = 0; k < 4; ++k)
                if (fp[k] && fr[k])
                    return pole_side_tedge(te1, te2, k, P, R);
    }
    int cls = 0;
    for (int idx = 0; idx < 2; ++idx) {
        double p = cv(a, nP, idx), q = cv(a, nQ, idx), r = cv(b, nR, idx), s = cv(b, nS, idx);
        if (std::fabs(p) < SNAP)
            p = 0.0;
        if (std::fabs(q) < SNAP)
            q = 0.0;
        if (std::fabs(r) < SNAP)
            r = 0.0;
        if (std::fabs(s) < SNAP)
            s = 0.0;
        const double gap = r - p;
        if (gap != 0.0) {
            cls = gap_class(gap);
            const double r_old = r;
            bool moved = false;
            if (p == q) {
                r = p;
                moved = true;
            }
            if (s == r_old) {
                s = r;
                p = r;
                moved = true;
            }
            if (!moved)
                p = r = p + gap / 2.0;
        }
        set_cv(a, nP, idx, p);
        set_cv(a, nQ, idx, q);
        set_cv(b, nR, idx, r);
        set_cv(b, nS, idx, s);
    }
    snap_joint(a);
    snap_joint(b);
    nk_set_bs_box(a);
    nk_set_bs_box(b);
    nk_set_crv_box(te1->pedge);
    nk_set_crv_box(te2->pedge);
    return cls;
}

int nk_te_close_gaps(NK_TEDGE* te_a, NK_TEDGE* te_b, NK_SURFACE* srf, int mode)
{
    if (!te_a || !te_b)
        return -1;
    int worst = 0;
    if ((mode == 1 || mode == 3) && te_a->prev)
        worst = std::max(worst, nk_te_close_gap(te_a->prev, te_a, srf));
    NK_TEDGE* te = te_a;
    // The ring is finite; a run that never reaches te_b stops where the
    // ring closes on te_a.
    while (te != te_b) {
        NK_TEDGE* nx = te->next;
        if (!nx || nx == te_a)
            break;
        const int g = nk_te_close_gap(te, nx, srf);
        if (g < 0)
            return -2;
        worst = std::max(worst, g);
        te = te->next;  // an inserted pole-side tedge is closed in turn
    }
    if ((mode == 2 || mode == 3) && te_b->next)
        worst = std::max(worst, nk_te_close_gap(te_b, te_b->next, srf));
    return worst;
}

NK_TEDGE* nk_xss_split_bs(NK_TEDGE* te_first, NK_TEDGE* te_last, NK_SURFACE* srf, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    if (nk_te_close_gaps(te_first, te_last, srf, 0) < 0) {
        nk_err_hook(6156, 1, 904, 2, err);
        return te_last;
    }
    for (NK_TEDGE* te = te_first;; te = te->next) {
        NK_CURVE* pc = te->pedge;
        const int count = pc->nbs;
        NK_SPLINE* q = pc->bs0;
        bool all_ok = true, split_any = false;
        int n = count;
        for (int i = 1; i <= count; ++i) {
            NK_SPLINE* after = q->next;
            if (!clamped(q))
                nk_bs_ext_dom(*q->node0->t, *q->noden->t, q);
            const double t0 = *q->node0->t, t1 = *q->noden->t;
            if (snap_leg(q, 0) | snap_leg(q, 1))
                nk_set_bs_box(q);
            double h = nk_bs_mono_end(q, err);
            bool progress = h > t0 + param_tol(q);
            for (;;) {
                if (*err) {
                    nk_err_hook(6156, 2, 904, 2, err);
                    return te_last;
                }
                if (h >= t1 - param_tol(q)) {
                    if (!progress)
                        all_ok = false;
                    break;
                }
                if (!progress) {
                    all_ok = false;
                    break;
                }
                NK_SPLINE* piece = nk_bs_split_at(q, h);
                if (!piece || piece == q) {
                    nk_err_hook(6156, 1, 904, 2, err);
                    return te_last;
                }
                snap_joint(q);
                if (!split_any && i == 1)
                    pc->bs0 = piece;
                const double h2 = nk_bs_mono_end(q, err);
                progress = h2 > h + param_tol(q);
                h = h2;
                split_any = true;
                ++n;
            }
            q = after;
        }
        pc->nbs = n;
        if (split_any) {
            nk_set_crv_form(pc);
            nk_set_crv_box(pc);
        }
        if (all_ok)
            te->mono = 1;
        if (te == te_last)
            break;
    }
    return te_last;
}
