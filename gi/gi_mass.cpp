// gi_mass.cpp: mass properties. "volume" (volume and centroid of a closed
// shell), "area" (area of a face or shell) and "length" (arc length of a
// curve). Volume and area are surface integrals over the faces, taken in
// each face's parameter space by Gauss-Legendre rules of growing order: a
// loop that is the whole domain rectangle over the surface's knot
// rectangles, any other loop by strips reaching from the least u of the
// face's loops to the loop (Green's theorem), cut so that every strip lies
// in one knot rectangle.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/zk_print.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

enum { kLevels = 20, kMaxComp = 7 };

// The integrand state of one knot rectangle or strip. The surface span is
// fixed for the whole integration (the cell holding the middle of the
// rectangle), so that points on a knot line take the derivatives of the
// cell being integrated: across a knot with less continuity they differ.
struct Integration {
    GiIntegrand f;
    void* data;
    int ncomp;
    NK_SURFACE* srf;
    NK_SPLINE* bs;     // the parameter curve of a strip, else NULL
    double ua, ub;     // a strip's u range: [ua, ub], or [ua, u(t)] when partial
    int partial;
    // Set for each first coordinate x0 of the integration's nodes: a
    // rectangle's u, or a strip's u at c = 0, its u span, its v and the
    // weight of the strip's points.
    double u0, du, v, J;
    // Low Gauss-Legendre orders first (Integrate2D): for a measure wanted
    // to a loose tolerance.
    bool quick;
};

// Makes the surface's current span the cell holding (u, v).
void PinCell(NK_SURFACE* srf, double u, double v)
{
    nk_srf_find_span(u, v, srf);
}

// f at (u, v) in the pinned cell: 0, 1 when the surface cannot be
// evaluated there.
int AtSurfacePoint(const Integration* in, double u, double v, double* out)
{
    double S[3], Su[3], Sv[3];
    double* D[3] = {S, Su, Sv};
    if (nk_eval_srf_span(u, v, 1, 1, in->srf, D) < 0) return 1;
    in->f(S, Su, Sv, in->data, out);
    return 0;
}

// The two steps of the integrand at the nodes (x0, x1): the part that
// depends on x0 alone, done once per x0, then the value at x1. 0, 1 when
// the curve or surface cannot be evaluated there.
struct Integrand2D {
    int (*row)(Integration* in, double x0);
    int (*at)(const Integration* in, double x1, double* out);
};

int RectangleRow(Integration* in, double u)
{
    in->u0 = u;
    return 0;
}

int RectangleAt(const Integration* in, double v, double* out)
{
    return AtSurfacePoint(in, in->u0, v, out);
}

// A strip under the parameter curve: x = (t, c), P = P(t), the point
// (ua + c (u1 - ua), P.v) with u1 = ub or P.u, weight (u1 - ua) P'.v; so the
// strips of a loop sum to the integral over the region it bounds
// (counter-clockwise positive).
int StripRow(Integration* in, double t)
{
    double P[3] = {0, 0, 0}, D[3] = {0, 0, 0};
    if (nk_eval_bs_span_d1(t, in->bs, P, D) < 0) return 1;
    const double u1 = in->partial ? P[0] : in->ub;
    in->u0 = in->ua;
    in->du = u1 - in->ua;
    in->v = P[1];
    in->J = (u1 - in->ua) * D[1];
    return 0;
}

int StripAt(const Integration* in, double c, double* out)
{
    double value[kMaxComp];
    if (AtSurfacePoint(in, in->u0 + c * in->du, in->v, value)) return 1;
    for (int k = 0; k < in->ncomp; ++k) out[k] = value[k] * in->J;
    return 0;
}

const Integrand2D kRectangle = {RectangleRow, RectangleAt};
const Integrand2D kStrip = {StripRow, StripAt};

void Clear(int n, double* value, double* err)
{
    for (int k = 0; k < n; ++k) value[k] = err[k] = 0.0;
}

// Adds one result to the running sums: values as they are, errors as
// absolute values.
void Accumulate(int n, const double* v, const double* e, double* value, double* err)
{
    for (int k = 0; k < n; ++k) {
        value[k] += v[k];
        err[k] += std::fabs(e[k]);
    }
}

void ShareOut(int n, const double* abs_tol, int count, double* shared)
{
    for (int k = 0; k < n; ++k) shared[k] = count > 0 ? abs_tol[k] / count : abs_tol[k];
}

// The ascending distinct knots from first to last along a knot list.
template <typename Node, typename Next, typename Knot>
std::vector<double> DistinctKnots(Node* first, Node* last, Next next, Knot knot)
{
    std::vector<double> t;
    for (Node* nd = first; nd; nd = next(nd)) {
        const double k = knot(nd);
        if (t.empty() || k > t.back()) t.push_back(k);
        if (nd == last || (last && k >= knot(last))) break;
    }
    return t;
}

// The orders of the Gauss-Legendre rules tried in turn, each with about
// half as many points again as the one before; the quick sequence starts
// lower, the middle point against the rule of 2 points (5 points where
// Boole's and the first Gauss rule take 61): on the short strips under a
// traced curve's spans the rule of 2 points is far within a loose
// tolerance already, and the difference a generous estimate of its error.
const int kOrders[] = {6, 9, 14};
enum { kGaussTries = sizeof(kOrders) / sizeof(kOrders[0]) };
const int kQuickOrders[] = {1, 2, 3, 4, 6, 9, 14};
enum { kQuickTries = sizeof(kQuickOrders) / sizeof(kQuickOrders[0]) };
enum { kMostPoints = 14 };

// The Gauss-Legendre rule of n points on [0, 1]: nodes x, weights w.
struct GaussRule {
    std::vector<double> x, w;
};

// The Legendre polynomial P_n(x) and its derivative, by the recurrence.
void Legendre(int n, double x, double* p, double* dp)
{
    double p0 = 1, p1 = x;
    for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
    }
    *p = p1;
    *dp = n * (x * p1 - p0) / (x * x - 1);
}

// The rule of n points (up to kMostPoints), made on first use: the roots of
// P_n by Newton's method from the usual cosine estimates, symmetric about
// 1/2.
const GaussRule& RuleOf(int n)
{
    static GaussRule rules[kMostPoints + 1];
    static std::once_flag made[kMostPoints + 1];
    std::call_once(made[n], [n] {
        GaussRule& g = rules[n];
        g.x.assign(n, 0.0);
        g.w.assign(n, 0.0);
        for (int k = 0; k < (n + 1) / 2; ++k) {
            double x = std::cos(M_PI * (k + 0.75) / (n + 0.5)), p = 0, dp = 1;
            for (int it = 0; it < 100; ++it) {
                Legendre(n, x, &p, &dp);
                const double dx = p / dp;
                x -= dx;
                if (std::fabs(dx) <= 1e-16) break;
            }
            Legendre(n, x, &p, &dp);
            const double w = 1.0 / ((1 - x * x) * dp * dp);
            g.x[k] = 0.5 - 0.5 * x;
            g.x[n - 1 - k] = 0.5 + 0.5 * x;
            g.w[k] = g.w[n - 1 - k] = w;
        }
    });
    return rules[n];
}

// The weighted sum of f over the tensor rule of m nodes x (on [0, 1]) and
// weights w in each direction, scaled to the box [lo, hi], and when w2 is
// given the sum by the weights w2 on the same nodes: 0, 2 when f failed.
int TensorRule(Integration* in, const double* lo, const double* hi, int m, const double* x,
               const double* w, const Integrand2D& fn, double* sum, const double* w2 = nullptr,
               double* sum2 = nullptr)
{
    const int n = in->ncomp;
    const double h0 = hi[0] - lo[0], h1 = hi[1] - lo[1];
    for (int k = 0; k < n; ++k) sum[k] = 0.0;
    if (w2)
        for (int k = 0; k < n; ++k) sum2[k] = 0.0;
    for (int i = 0; i < m; ++i) {
        if (fn.row(in, lo[0] + h0 * x[i])) return 2;
        double row[kMaxComp] = {}, row2[kMaxComp] = {};
        for (int j = 0; j < m; ++j) {
            double f[kMaxComp];
            if (fn.at(in, lo[1] + h1 * x[j], f)) return 2;
            for (int k = 0; k < n; ++k) row[k] += w[j] * f[k];
            if (w2)
                for (int k = 0; k < n; ++k) row2[k] += w2[j] * f[k];
        }
        for (int k = 0; k < n; ++k) sum[k] += w[i] * row[k];
        if (w2)
            for (int k = 0; k < n; ++k) sum2[k] += w2[i] * row2[k];
    }
    for (int k = 0; k < n; ++k) sum[k] *= h0 * h1;
    if (w2)
        for (int k = 0; k < n; ++k) sum2[k] *= h0 * h1;
    return 0;
}

// The integrand at a point x = (x0, x1) for Romberg's integration.
struct PointFn {
    Integration* in;
    const Integrand2D* fn;
};

int AtPoint(const double* x, void* data, double* out)
{
    const PointFn* p = (const PointFn*)data;
    return p->fn->row(p->in, x[0]) ? 1 : p->fn->at(p->in, x[1], out);
}

// The integral of f over the box [lo, hi]: first Simpson's rule against
// Boole's on the grid of quarters (nested: 25 points), which settles a
// low-degree integrand such as a plane's at once and, on nodes that are
// binary fractions, without rounding; then tensor Gauss-Legendre rules of
// kGaussTries orders, each against the one before (the first against
// Boole's); quick, the rules of 1 and 2 points first, then on as above,
// each against the one before. The error of a rule is taken as its
// difference from the one before: for a smooth integrand far more than
// the later rule's own error, which falls much faster with the number of
// points than that of Romberg's extrapolations on halved grids (those took
// some 290 points for most strips of a fitted intersection curve, these
// rules about 140). Converged
// when every component's error is at most abs_tol or rel_tol (raised to
// 10 x 2^-52) times its value. An integrand the rules do not settle by then
// is not smooth at their scale, or is held by its rounding: Romberg's
// integration takes it over (nk_romberg_nd), with its own levels and
// stopping rules. 0 converged, 1 not (v holds the last estimate), 2 the
// integrand failed or was not finite.
int Integrate2D(Integration* in, const double* lo, const double* hi, const double* abs_tol,
                const double* rel_tol, double* v, double* e, const Integrand2D& fn)
{
    static const double kQuarters[5] = {0, 0.25, 0.5, 0.75, 1};
    static const double kBoole[5] = {7.0 / 90, 32.0 / 90, 12.0 / 90, 32.0 / 90, 7.0 / 90};
    static const double kSimpson[5] = {1.0 / 6, 0, 4.0 / 6, 0, 1.0 / 6};
    const int n = in->ncomp;
    double rtol[kMaxComp], sum[kMaxComp];
    for (int k = 0; k < n; ++k) {
        rtol[k] = std::max(rel_tol[k], 10.0 * 0x1p-52);
        e[k] = 0.0;
    }
    // The quick sequence's first estimate is the lowest rule alone; the
    // other's, Simpson's rule, comes with Boole's as the first comparison.
    const int* orders = in->quick ? kQuickOrders + 1 : kOrders;
    const int tries = in->quick ? kQuickTries - 1 : kGaussTries;
    if (in->quick) {
        const GaussRule& g = RuleOf(kQuickOrders[0]);
        if (TensorRule(in, lo, hi, kQuickOrders[0], g.x.data(), g.w.data(), fn, v))
            return 2;
    }
    for (int r = in->quick ? 1 : 0; r <= tries; ++r) {
        if (r == 0 ? TensorRule(in, lo, hi, 5, kQuarters, kBoole, fn, sum, kSimpson, v)
                   : TensorRule(in, lo, hi, orders[r - 1], RuleOf(orders[r - 1]).x.data(),
                                RuleOf(orders[r - 1]).w.data(), fn, sum))
            return 2;
        bool converged = true;
        for (int k = 0; k < n; ++k) {
            const double err = std::fabs(sum[k] - v[k]);
            if (!std::isfinite(sum[k]) || !std::isfinite(err)) return 2;
            v[k] = sum[k];
            e[k] = err;
            if (!(err <= abs_tol[k] || err <= std::fabs(sum[k]) * rtol[k])) converged = false;
        }
        if (converged) return 0;
    }
    PointFn p = {in, &fn};
    return nk_romberg_nd(AtPoint, &p, lo, hi, 2, n, abs_tol, rel_tol, kLevels, v, e);
}

// Whether the piece [t0, t1] of the parameter curve keeps one v to 1e-12
// of its size (the fit of a curve of constant v): its strips weigh every
// point by v' and add nothing. Such pieces (an intersection curve along a
// circle of a torus, fitted in hundreds of spans) are left out:
// integrated, the wobble of the fit in v' was all their value, which no
// level of the integration settled to a share of the tolerance, and the
// volume of a thin ring took minutes.
bool FlatInV(NK_SPLINE* bs, double t0, double t1)
{
    const int kSamples = 8;
    double lo = HUGE_VAL, hi = -HUGE_VAL, big = 0;
    nk_bs_find_span((t0 + t1) / 2, bs);
    for (int i = 0; i <= kSamples; ++i) {
        double P[3] = {0, 0, 0};
        if (nk_eval_bs_span_pt(t0 + (t1 - t0) * i / kSamples, bs, P) < 0)
            return false;
        lo = std::min(lo, P[1]);
        hi = std::max(hi, P[1]);
        big = std::max(big, std::fabs(P[1]));
    }
    return hi - lo <= 1e-12 * big;
}

int Finish(int worst, int n, const double* value, const double* err, const double* abs_tol,
           const double* rel_tol)
{
    if (worst == 2) return 2;
    return GI_AccuracyMet(n, value, err, abs_tol, rel_tol) ? 0 : 1;
}

}  // namespace

int GI_AccuracyMet(int n, const double* value, const double* err, const double* abs_tol,
                   const double* rel_tol)
{
    for (int k = 0; k < n; ++k)
        if (!(err[k] <= abs_tol[k] || err[k] <= std::fabs(value[k]) * rel_tol[k])) return 0;
    return 1;
}

namespace {

// The surface's distinct u and v knots: false when a direction has no span.
bool SurfaceKnots(NK_SURFACE* srf, std::vector<double>* us, std::vector<double>* vs)
{
    auto unext = [](NK_SNODE* s) { return s->unext; };
    auto vnext = [](NK_SNODE* s) { return s->vnext; };
    auto uknot = [](NK_SNODE* s) { return *s->u; };
    auto vknot = [](NK_SNODE* s) { return *s->v; };
    *us = DistinctKnots(srf->node0, srf->noden, unext, uknot);
    *vs = DistinctKnots(srf->node0, srf->noden, vnext, vknot);
    return us->size() >= 2 && vs->size() >= 2;
}

// The index of the knot interval of ks holding x (the end intervals for
// values outside).
size_t IntervalOf(const std::vector<double>& ks, double x)
{
    size_t i = 0;
    while (i + 2 < ks.size() && x >= ks[i + 1]) ++i;
    return i;
}

// The parameters inside (t0, t1) where the span's u or v crosses an interior
// knot of the surface, found by sampling and bisection, with t0 and t1, in
// ascending order.
std::vector<double> KnotCrossings(NK_SPLINE* bs, double t0, double t1,
                                  const std::vector<double>& us, const std::vector<double>& vs)
{
    const int kSamples = 16;
    std::vector<double> cuts = {t0, t1};
    nk_bs_find_span((t0 + t1) / 2, bs);
    auto at = [&](double t, int c) {
        double P[3] = {0, 0, 0};
        nk_eval_bs_span_pt(t, bs, P);
        return P[c];
    };
    // The samples' points, taken once for every knot line; and the range
    // of each coordinate over them, outside which no knot line is crossed
    // between samples.
    double sample[kSamples + 1][2], least[2] = {HUGE_VAL, HUGE_VAL};
    double most[2] = {-HUGE_VAL, -HUGE_VAL};
    for (int i = 0; i <= kSamples; ++i) {
        double P[3] = {0, 0, 0};
        nk_eval_bs_span_pt(t0 + (t1 - t0) * i / kSamples, bs, P);
        for (int c = 0; c < 2; ++c) {
            sample[i][c] = P[c];
            least[c] = std::min(least[c], P[c]);
            most[c] = std::max(most[c], P[c]);
        }
    }
    for (int c = 0; c < 2; ++c) {
        const std::vector<double>& ks = c == 0 ? us : vs;
        for (size_t k = 1; k + 1 < ks.size(); ++k) {
            if (ks[k] < least[c] || ks[k] > most[c]) continue;
            // ta, fa: the last sample off the knot line; tz: the first of
            // the samples on it since then. A crossing through samples on
            // the line is cut at the first of them (no sign change is seen
            // across a sample where the value is exactly 0).
            double ta = t0, fa = sample[0][c] - ks[k], tz = -1;
            bool on_line = false;
            for (int i = 1; i <= kSamples; ++i) {
                const double tb = t0 + (t1 - t0) * i / kSamples, fb = sample[i][c] - ks[k];
                if (fb == 0) {
                    if (!on_line) tz = tb;
                    on_line = true;
                    continue;
                }
                if ((fa < 0 && fb > 0) || (fa > 0 && fb < 0)) {
                    if (on_line) {
                        cuts.push_back(tz);
                    } else {
                        double lo = ta, hi = tb;
                        for (int it = 0; it < 60 && hi - lo > 1e-15 * (std::fabs(lo) + 1); ++it) {
                            const double m = (lo + hi) / 2, fm = at(m, c) - ks[k];
                            if ((fm < 0) == (fa < 0)) lo = m; else hi = m;
                        }
                        cuts.push_back((lo + hi) / 2);
                    }
                }
                ta = tb;
                fa = fb;
                on_line = false;
            }
        }
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<double> out;
    for (double t : cuts)
        if (out.empty() || t > out.back() + 1e-12 * (t1 - t0)) out.push_back(t);
    if (out.back() < t1) out.back() = t1;
    return out;
}

// The least u of the parameter curves of the face's trimmed loops (loops
// that are the surface's whole domain left out), sampled at eight steps
// per span; HUGE_VAL when there is none. The strips of every loop of a face
// reach from there: by Green's theorem any base of u that depends on v
// alone gives the same integral over a closed loop, and one near the loops
// keeps the strips as short as the face is wide. Strips from the domain's
// edge instead measured a thin face (a sliver of a torus between two
// circles) as the difference of two strips each as wide as the surface,
// hundreds of times its value, and the integration could not reach a
// share of the sliver's accuracy.
double FaceStripBase(NK_FACE* face)
{
    const int kSteps = 8;
    double lo = HUGE_VAL;
    NK_BOUNDARY* b = face ? face->bnd0 : nullptr;
    if (!b) return lo;
    do {
        NK_TEDGE* te = b->te0;
        if (te && nk_bnd_is_domain(b) == 0) do {
            NK_SPLINE* bs = te->pedge ? te->pedge->bs0 : nullptr;
            if (bs) do {
                if (bs->dim < 2 || !bs->node0 || !bs->noden) break;
                const double z = *bs->noden->t;
                for (NK_NODE* nd = bs->node0; nd && nd != bs->noden; nd = nd->next) {
                    const double t0 = *nd->t, t1 = nd->next ? *nd->next->t : z;
                    if (!(t1 > t0)) continue;
                    nk_bs_find_span((t0 + t1) / 2, bs);
                    for (int i = 0; i <= kSteps; ++i) {
                        double P[3] = {0, 0, 0};
                        if (nk_eval_bs_span_pt(t0 + (t1 - t0) * i / kSteps, bs, P) >= 0)
                            lo = std::min(lo, P[0]);
                    }
                }
                bs = bs->next;
            } while (bs && bs != te->pedge->bs0);
            te = te->next;
        } while (te && te != b->te0);
        b = b->next;
    } while (b && b != face->bnd0);
    return lo;
}

// The u knots a loop's strips are cut at: those of the surface above base,
// after base itself (the knots as they are when base is not inside them).
std::vector<double> StripColumns(const std::vector<double>& us, double base)
{
    if (!(base > us.front() && base < us.back())) return us;
    std::vector<double> cols = {base};
    for (double u : us)
        if (u > base) cols.push_back(u);
    return cols;
}

// One strip of a loop: a piece [t0, t1] of the parameter curve bs and the u
// knot interval column it covers (whole when below the piece's own column).
struct Strip {
    NK_SPLINE* bs;
    double t0, t1;
    size_t column, row;
    int partial;
};

// A strip across the whole column: the column and the v of its ends.
struct Cover {
    size_t column;
    double v0, v1;
};

// A rectangle of the parameter plane inside one knot row, counted count
// times (negative: against the v direction).
struct Rect {
    double lo[2], hi[2];
    int count;
};

// The rectangles that the covers of each column make, counted with their
// signs (up for a cover from lower v to higher): the intervals between the
// covers' ends and the knots vs, each counted as often as covers span it,
// runs of equal count within one knot row joined. Intervals narrower than
// 1e-12 of the v domain are left out (the same end seen from two spans).
std::vector<Rect> CoveredRectangles(const std::vector<Cover>& covers, const std::vector<double>& cols,
                                    const std::vector<double>& vs)
{
    std::vector<Rect> out;
    const double narrow = 1e-12 * (vs.back() - vs.front());
    for (size_t k = 0; k + 1 < cols.size(); ++k) {
        std::vector<double> at(vs);
        for (const Cover& c : covers)
            if (c.column == k) {
                at.push_back(c.v0);
                at.push_back(c.v1);
            }
        if (at.size() == vs.size())
            continue;
        std::sort(at.begin(), at.end());
        at.erase(std::unique(at.begin(), at.end()), at.end());
        std::vector<int> step(at.size() + 1, 0);
        for (const Cover& c : covers) {
            if (c.column != k || c.v0 == c.v1)
                continue;
            const int sign = c.v1 > c.v0 ? 1 : -1;
            step[std::lower_bound(at.begin(), at.end(), std::min(c.v0, c.v1)) - at.begin()] += sign;
            step[std::lower_bound(at.begin(), at.end(), std::max(c.v0, c.v1)) - at.begin()] -= sign;
        }
        int count = 0;
        Rect run = {{cols[k], 0}, {cols[k + 1], 0}, 0};
        size_t run_row = 0;
        for (size_t i = 0; i + 1 < at.size(); ++i) {
            count += step[i];
            const double a = at[i], b = at[i + 1];
            if (b - a <= narrow)
                continue;
            const size_t row = IntervalOf(vs, 0.5 * (a + b));
            if (run.count != 0 && (run.count != count || run_row != row)) {
                out.push_back(run);
                run.count = 0;
            }
            if (count == 0)
                continue;
            if (run.count == 0) {
                run.lo[1] = a;
                run.count = count;
                run_row = row;
            }
            run.hi[1] = b;
        }
        if (run.count != 0)
            out.push_back(run);
    }
    return out;
}

}  // namespace

namespace {

int SurfaceN(NK_SURFACE* srf, GiIntegrand f, void* data, int n, const double* abs_tol,
             const double* rel_tol, double* value, double* err, bool quick)
{
    Clear(n, value, err);
    if (!srf || !f || n < 1 || n > kMaxComp || !srf->node0 || !srf->noden) return 2;
    std::vector<double> us, vs;
    if (!SurfaceKnots(srf, &us, &vs)) return 2;
    double shared[kMaxComp];
    ShareOut(n, abs_tol, (int)((us.size() - 1) * (vs.size() - 1)), shared);
    Integration in = {f, data, n, srf, nullptr, 0, 0, 0, 0, 0, 0, 0, quick};
    int worst = 0;
    for (size_t i = 0; i + 1 < us.size(); ++i)
        for (size_t j = 0; j + 1 < vs.size(); ++j) {
            const double lo[2] = {us[i], vs[j]}, hi[2] = {us[i + 1], vs[j + 1]};
            PinCell(srf, (lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2);
            double v[kMaxComp], e[kMaxComp];
            const int r = Integrate2D(&in, lo, hi, shared, rel_tol, v, e, kRectangle);
            if (r == 2) return 2;
            if (r == 1) worst = 1;
            Accumulate(n, v, e, value, err);
        }
    return worst;
}

int LoopN(NK_BOUNDARY* bnd, GiIntegrand f, void* data, int n, const double* abs_tol,
          const double* rel_tol, double* value, double* err, bool quick)
{
    Clear(n, value, err);
    if (!bnd || !bnd->te0 || !bnd->owner || !bnd->owner->srf || !f || n < 1 || n > kMaxComp)
        return 2;
    NK_SURFACE* srf = bnd->owner->srf;
    const int natural = nk_bnd_is_domain(bnd);
    if (natural != 0) {
        const int r = SurfaceN(srf, f, data, n, abs_tol, rel_tol, value, err, quick);
        if (natural < 0)
            for (int k = 0; k < n; ++k) value[k] = -value[k];
        return r;
    }
    std::vector<double> us, vs;
    if (!srf->node0 || !srf->noden || !SurfaceKnots(srf, &us, &vs)) return 2;
    const std::vector<double> cols = StripColumns(us, FaceStripBase(bnd->owner));
    // The strips of every span of the loop, each span cut where it crosses
    // a knot line so that its strips lie in single knot rectangles. Quick,
    // a strip across a whole column is the integral over the rectangle of
    // that column between the v of its ends (the strip's weight is v'):
    // those of a column are summed as the rectangles they cover, counted
    // with their signs, a few rectangles for hundreds of strips.
    std::vector<Strip> strips;
    std::vector<Cover> covers;
    auto next = [](NK_NODE* nd) { return nd->next; };
    auto knot = [](NK_NODE* nd) { return *nd->t; };
    NK_TEDGE* te = bnd->te0;
    do {
        NK_CURVE* pe = te->pedge;
        if (!pe || !pe->bs0) return 2;
        NK_SPLINE* bs = pe->bs0;
        do {
            if (bs->dim < 2 || !bs->node0 || !bs->noden) return 2;
            const std::vector<double> ts = DistinctKnots(bs->node0, bs->noden, next, knot);
            for (size_t i = 0; i + 1 < ts.size(); ++i) {
                const std::vector<double> cuts = KnotCrossings(bs, ts[i], ts[i + 1], us, vs);
                for (size_t c = 0; c + 1 < cuts.size(); ++c) {
                    if (FlatInV(bs, cuts[c], cuts[c + 1])) continue;
                    double P[3] = {0, 0, 0};
                    const double tm = (cuts[c] + cuts[c + 1]) / 2;
                    if (nk_eval_bs_span_pt(tm, bs, P) < 0) return 2;
                    const size_t column = IntervalOf(cols, P[0]), row = IntervalOf(vs, P[1]);
                    double P0[3] = {0, 0, 0}, P1[3] = {0, 0, 0};
                    if (quick && column > 0 && (nk_eval_bs_span_pt(cuts[c], bs, P0) < 0 ||
                                                nk_eval_bs_span_pt(cuts[c + 1], bs, P1) < 0))
                        return 2;
                    for (size_t k = 0; k <= column; ++k) {
                        if (quick && k < column)
                            covers.push_back({k, P0[1], P1[1]});
                        else
                            strips.push_back({bs, cuts[c], cuts[c + 1], k, row, k == column});
                    }
                }
            }
            bs = bs->next;
        } while (bs && bs != pe->bs0);
        te = te->next;
    } while (te && te != bnd->te0);
    const std::vector<Rect> rects = CoveredRectangles(covers, cols, vs);
    double shared[kMaxComp];
    ShareOut(n, abs_tol, (int)(strips.size() + rects.size()), shared);
    Integration in = {f, data, n, srf, nullptr, 0, 0, 0, 0, 0, 0, 0, quick};
    int worst = 0;
    for (const Rect& rc : rects) {
        PinCell(srf, (rc.lo[0] + rc.hi[0]) / 2, (rc.lo[1] + rc.hi[1]) / 2);
        double v[kMaxComp], e[kMaxComp];
        const int r = Integrate2D(&in, rc.lo, rc.hi, shared, rel_tol, v, e, kRectangle);
        if (r == 2) return 2;
        if (r == 1) worst = 1;
        for (int k = 0; k < n; ++k) {
            v[k] *= rc.count;
            e[k] *= std::abs(rc.count);
        }
        Accumulate(n, v, e, value, err);
    }
    for (const Strip& st : strips) {
        in.bs = st.bs;
        in.ua = cols[st.column];
        in.ub = cols[st.column + 1];
        in.partial = st.partial;
        nk_bs_find_span((st.t0 + st.t1) / 2, st.bs);
        PinCell(srf, (in.ua + in.ub) / 2, (vs[st.row] + vs[st.row + 1]) / 2);
        const double lo[2] = {st.t0, 0}, hi[2] = {st.t1, 1};
        double v[kMaxComp], e[kMaxComp];
        const int r = Integrate2D(&in, lo, hi, shared, rel_tol, v, e, kStrip);
        if (r == 2) return 2;
        if (r == 1) worst = 1;
        Accumulate(n, v, e, value, err);
    }
    return Finish(worst, n, value, err, abs_tol, rel_tol);
}

// Integrates every member of the ring from first (by next, back to first)
// with each(member, shared tolerances, value, error), the absolute
// tolerances shared out among the members, and sums the results: the worst
// code, 2 at once.
template <class T, class Each>
int SumRing(T* first, int n, const double* abs_tol, double* value, double* err, Each each)
{
    int count = 0;
    T* p = first;
    do {
        ++count;
        p = p->next;
    } while (p && p != first);
    double shared[kMaxComp];
    ShareOut(n, abs_tol, count, shared);
    int worst = 0;
    p = first;
    do {
        double v[kMaxComp], e[kMaxComp];
        const int r = each(p, shared, v, e);
        if (r == 2) return 2;
        if (r == 1) worst = 1;
        Accumulate(n, v, e, value, err);
        p = p->next;
    } while (p && p != first);
    return worst;
}

int FaceN(NK_FACE* face, GiIntegrand f, void* data, int n, const double* abs_tol,
          const double* rel_tol, int flip, double* value, double* err, bool quick)
{
    Clear(n, value, err);
    if (!face || !face->bnd0 || n < 1 || n > kMaxComp) return 2;
    const int worst = SumRing(face->bnd0, n, abs_tol, value, err,
                              [&](NK_BOUNDARY* b, const double* shared, double* v, double* e) {
                                  return LoopN(b, f, data, n, shared, rel_tol, v, e, quick);
                              });
    if (worst == 2) return 2;
    if (flip && face->flipnorm)
        for (int k = 0; k < n; ++k) value[k] = -value[k];
    return Finish(worst, n, value, err, abs_tol, rel_tol);
}

int ShellN(NK_SHELL* sh, GiIntegrand f, void* data, int n, const double* abs_tol,
           const double* rel_tol, int flip, double* value, double* err, bool quick)
{
    Clear(n, value, err);
    if (!sh || !sh->face0 || n < 1 || n > kMaxComp) return 2;
    const int worst = SumRing(sh->face0, n, abs_tol, value, err,
                              [&](NK_FACE* fc, const double* shared, double* v, double* e) {
                                  return FaceN(fc, f, data, n, shared, rel_tol, flip, v, e, quick);
                              });
    return worst == 2 ? 2 : Finish(worst, n, value, err, abs_tol, rel_tol);
}

}  // namespace

int GI_IntegrateSurfaceN(NK_SURFACE* srf, GiIntegrand f, void* data, int n, const double* abs_tol,
                         const double* rel_tol, double* value, double* err)
{
    return SurfaceN(srf, f, data, n, abs_tol, rel_tol, value, err, false);
}

int GI_IntegrateLoopN(NK_BOUNDARY* bnd, GiIntegrand f, void* data, int n, const double* abs_tol,
                      const double* rel_tol, double* value, double* err)
{
    return LoopN(bnd, f, data, n, abs_tol, rel_tol, value, err, false);
}

int GI_IntegrateFaceN(NK_FACE* face, GiIntegrand f, void* data, int n, const double* abs_tol,
                      const double* rel_tol, int flip, double* value, double* err)
{
    return FaceN(face, f, data, n, abs_tol, rel_tol, flip, value, err, false);
}

int GI_IntegrateShellN(NK_SHELL* sh, GiIntegrand f, void* data, int n, const double* abs_tol,
                       const double* rel_tol, int flip, double* value, double* err)
{
    return ShellN(sh, f, data, n, abs_tol, rel_tol, flip, value, err, false);
}

int GI_IntegratePartN(NK_PART* part, GiIntegrand f, void* data, int n, const double* abs_tol,
                      const double* rel_tol, int flip, double* value, double* err)
{
    Clear(n, value, err);
    if (!part || !part->oshell || n < 1 || n > kMaxComp) return 2;
    const int worst = SumRing(part->oshell, n, abs_tol, value, err,
                              [&](NK_SHELL* sh, const double* shared, double* v, double* e) {
                                  return GI_IntegrateShellN(sh, f, data, n, shared, rel_tol, flip, v, e);
                              });
    return worst == 2 ? 2 : Finish(worst, n, value, err, abs_tol, rel_tol);
}

// The scalar routines: the vector ones with one component; a tolerance
// that is not positive is passed down unshared (it is 0 or ignored alike).
int GI_IntegrateShell(NK_SHELL* sh, GiIntegrand f, void* data, double abs_tol, double rel_tol,
                      int flip, double* value, double* err)
{
    return GI_IntegrateShellN(sh, f, data, 1, &abs_tol, &rel_tol, flip, value, err);
}

int GI_IntegrateFace(NK_FACE* face, GiIntegrand f, void* data, double abs_tol, double rel_tol,
                     int flip, double* value, double* err)
{
    return GI_IntegrateFaceN(face, f, data, 1, &abs_tol, &rel_tol, flip, value, err);
}

int GI_IntegrateLoop(NK_BOUNDARY* bnd, GiIntegrand f, void* data, double abs_tol, double rel_tol,
                     double* value, double* err)
{
    return GI_IntegrateLoopN(bnd, f, data, 1, &abs_tol, &rel_tol, value, err);
}

int GI_IntegrateSurface(NK_SURFACE* srf, GiIntegrand f, void* data, double abs_tol,
                        double rel_tol, double* value, double* err)
{
    return GI_IntegrateSurfaceN(srf, f, data, 1, &abs_tol, &rel_tol, value, err);
}

namespace {

struct ScalarFn {
    double (*f)(const double* x, void* data);
    void* data;
};

int ScalarAt(const double* x, void* data, double* out)
{
    const ScalarFn* s = (const ScalarFn*)data;
    out[0] = s->f(x, s->data);
    return 0;
}

}  // namespace

// The vector integration with one component: the same grids, levels and
// stopping rules.
int GI_Romberg2D(double (*f)(const double* x, void* data), void* data, const double* lo,
                 const double* hi, int ndim, double abs_tol, double rel_tol, int max_levels,
                 double* result, double* err)
{
    *result = *err = 0.0;
    if (!f) return 2;
    ScalarFn s = {f, data};
    return nk_romberg_nd(ScalarAt, &s, lo, hi, ndim, 1, &abs_tol, &rel_tol, max_levels, result,
                         err);
}

namespace {

void AreaIntegrand(const double*, const double* Su, const double* Sv, void*, double* out)
{
    const double n[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2],
                         Su[0] * Sv[1] - Su[1] * Sv[0]};
    out[0] = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// w = (S - R) . (Su x Sv); the components w (S - R) and w, and then the
// normal Su x Sv itself: summed over a closed shell it is zero, and what is
// left is the vector area of the gaps where the faces' trims miss each
// other.
void MomentIntegrand(const double* S, const double* Su, const double* Sv, void* data, double* out)
{
    const double* R = (const double*)data;
    const double n[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2],
                         Su[0] * Sv[1] - Su[1] * Sv[0]};
    const double d[3] = {S[0] - R[0], S[1] - R[1], S[2] - R[2]};
    const double w = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
    out[0] = w * d[0];
    out[1] = w * d[1];
    out[2] = w * d[2];
    out[3] = w;
    out[4] = n[0];
    out[5] = n[1];
    out[6] = n[2];
}

}  // namespace

namespace {

// The point of the twin's side across the edge from S (s its parameter on
// the edge): over the twin's parameter curve at the matching parameter,
// moved along the curve by secant steps until it lies in the plane through
// S normal to the edge. The parameter curves need not run in step with the
// edge (the conics of the ball's seam drift along it by a thousandth of a
// span), and a point behind or ahead would count the curve's bend as a
// gap. False when the twin's side cannot be evaluated.
bool TwinPointAcross(NK_CURVE* pedge, NK_SURFACE* srf, NK_CURVE* edge, double sign, double s,
                     const double* S, double* C, double* uv_at)
{
    double T[3];
    const bool tangent = nk_tan1(s, edge, T) >= 0;
    double uv[3] = {0, 0, 0};
    auto at = [&](double t, double* P, double* along) {
        if (nk_eval1_0(t, pedge, uv) < 0 || nk_eval2_0(uv[0], uv[1], srf, P) < 0) return false;
        *along = tangent ? (P[0] - S[0]) * T[0] + (P[1] - S[1]) * T[1] + (P[2] - S[2]) * T[2] : 0;
        return true;
    };
    double dom[2];
    if (nk_crv_domain(pedge, dom) != 0) return false;
    double t = std::clamp(sign * s, dom[0], dom[1]), f = 0;
    if (!at(t, C, &f)) return false;
    uv_at[0] = uv[0];
    uv_at[1] = uv[1];
    const double h = 1e-6 * (dom[1] - dom[0]);
    for (int it = 0; it < 3 && tangent && f != 0; ++it) {
        double P[3], g = 0;
        const double t1 = t + (t + h <= dom[1] ? h : -h);
        if (!at(t1, P, &g) || g == f) break;
        const double next = std::clamp(t - f * (t1 - t) / (g - f), dom[0], dom[1]);
        double Q[3], fq = 0;
        if (!at(next, Q, &fq) || !(std::fabs(fq) < std::fabs(f))) break;
        uv_at[0] = uv[0];
        uv_at[1] = uv[1];
        t = next;
        f = fq;
        std::copy(Q, Q + 3, C);
    }
    // What is left along the edge is not the gap.
    for (int i = 0; i < 3 && tangent; ++i) C[i] -= f * T[i];
    return true;
}

// A piece of the strip between two faces' trims: a point of it, the unit
// normals of both faces there and its area.
struct TrimStrip {
    double S[3], N[3], N2[3], area;
};

// How far the region a trimmed loop bounds in the parameter plane can be
// from the one its 3-D edges bound: for every trimmed edge with a 3-D
// curve, the distance from the surface point over its parameter curve to
// the 3-D curve, integrated along the edge (the strip between the two
// boundaries has at most that area). With to_twin, the distance is to the
// point over the twin's parameter curve on the twin's surface instead,
// across the edge (its part along the edge left out), for each pair once:
// the width of the gap or overlap between the two faces, which is what
// moves a closed shell's volume. On the seam of the two-face ball both
// trims stray from the edge by up to 1e-7 and from each other by up to
// 8e-8 between the points where they meet: strips of overlap and of gap
// whose sum moved a ball of radius 1.3 by 2.5e-9.
// Sampled at eight steps per span.
double LoopTrimDeviation(NK_BOUNDARY* bnd, NK_SURFACE* srf, bool to_twin,
                         std::vector<TrimStrip>* strips)
{
    const int kSteps = 8;
    double sum = 0.0;
    NK_TEDGE* te = bnd->te0;
    do {
        NK_CURVE* edge = te->edge ? te->edge : te->twin ? te->twin->edge : nullptr;
        NK_CURVE* pe = te->pedge;
        NK_TEDGE* tw = te->twin;
        NK_SURFACE* twin_srf =
            tw && tw->owner && tw->owner->owner ? tw->owner->owner->srf : nullptr;
        const bool measured = to_twin ? te->edge && tw && tw->pedge && twin_srf : edge != nullptr;
        double dom[2];
        if (measured && pe && pe->bs0 && nk_crv_domain(edge, dom) == 0) {
            const double sign = te->revedge ? -1.0 : 1.0;
            const double twin_sign = tw && tw->revedge ? -1.0 : 1.0;
            NK_SPLINE* bs = pe->bs0;
            do {
                if (bs->dim < 2 || !bs->node0 || !bs->noden) break;
                const double a = *bs->node0->t, b = *bs->noden->t;
                double prevS[3] = {0, 0, 0}, prevd = 0;
                for (int k = 0; k <= kSteps; ++k) {
                    const double t = a + (b - a) * k / kSteps;
                    double uv[3] = {0, 0, 0}, S[3], C[3];
                    if (nk_eval1_0(t, bs, uv) < 0 || nk_eval2_0(uv[0], uv[1], srf, S) < 0) break;
                    // The twin's side is found from the edge's parameter of
                    // the point as the trims carry it, without projecting
                    // onto the edge: its steps across make up the drift.
                    double s = std::clamp(sign * t, dom[0], dom[1]);
                    if (!to_twin && nk_crv_pt_param(edge, S, 20, &s) < 0 &&
                        nk_crv_pt_param(edge, S, 0, &s) < 0)
                        break;
                    double N[3] = {0, 0, 0}, N2[3] = {0, 0, 0}, tuv[2] = {0, 0};
                    if (to_twin) {
                        if (!TwinPointAcross(tw->pedge, twin_srf, edge, twin_sign, s, S, C, tuv))
                            break;
                        if (nk_eval2_nrm(uv[0], uv[1], srf, 1, N) < 0 ||
                            nk_eval2_nrm(tuv[0], tuv[1], twin_srf, 1, N2) < 0)
                            break;
                    } else if (nk_eval1_0(s, edge, C) < 0) {
                        break;
                    }
                    const double d = std::hypot(S[0] - C[0], S[1] - C[1], S[2] - C[2]);
                    if (k > 0) {
                        const double area = 0.5 * (d + prevd) *
                            std::hypot(S[0] - prevS[0], S[1] - prevS[1], S[2] - prevS[2]);
                        sum += area;
                        if (strips && area > 0)
                            strips->push_back({{S[0], S[1], S[2]}, {N[0], N[1], N[2]},
                                               {N2[0], N2[1], N2[2]}, area});
                    }
                    prevd = d;
                    std::copy(S, S + 3, prevS);
                }
                bs = bs->next;
            } while (bs && bs != pe->bs0);
        }
        te = te->next;
    } while (te && te != bnd->te0);
    return sum;
}

double FaceTrimDeviation(NK_FACE* face, bool to_twin = false,
                         std::vector<TrimStrip>* strips = nullptr)
{
    double sum = 0.0;
    NK_BOUNDARY* b = face ? face->bnd0 : nullptr;
    if (!b || !face->srf) return 0.0;
    do {
        if (b->te0 && nk_bnd_is_domain(b) == 0) sum += LoopTrimDeviation(b, face->srf, to_twin, strips);
        b = b->next;
    } while (b && b != face->bnd0);
    return sum;
}

double ShellTrimDeviation(NK_SHELL* sh, bool to_twin = false,
                          std::vector<TrimStrip>* strips = nullptr)
{
    double sum = 0.0;
    NK_FACE* f = sh ? sh->face0 : nullptr;
    while (f) {
        sum += FaceTrimDeviation(f, to_twin, strips);
        f = f->next != sh->face0 ? f->next : nullptr;
    }
    return sum;
}

}  // namespace

namespace {

// Without an absolute tolerance, the relative one is taken against a first
// rough measure (every strip and rectangle at its first test) and shared
// out as an absolute one. Against each strip's own value instead, the
// strips of a thin face's edges (a fitted circle on a torus, whose v
// wobbles by 1e-12 along hundreds of spans, each strip worth next to
// nothing) were each integrated to a share of their own wobble: seconds
// for one face.
template <class Integrate>
int AreaIntegral(Integrate integrate, double abs_tol, double rel_tol, double* area, double* err)
{
    if (!(abs_tol > 0.0) && rel_tol > 0.0) {
        double rough = 0.0, rough_err = 0.0;
        if (integrate(HUGE_VAL, 0.0, &rough, &rough_err) == 2) return 2;
        abs_tol = 0.5 * rel_tol * std::fabs(rough);
    }
    return integrate(abs_tol, rel_tol, area, err);
}

}  // namespace

// The error is the integration's estimate plus the deviation of the trims
// (what the region in the parameter plane may miss of the face's edges);
// the accuracy code speaks of the integration alone.
int GI_FaceArea(NK_FACE* face, double abs_tol, double rel_tol, double* area, double* err)
{
    *area = *err = 0.0;
    const int r = AreaIntegral(
        [face](double a, double rel, double* v, double* e) {
            return GI_IntegrateFace(face, AreaIntegrand, nullptr, a, rel, 0, v, e);
        },
        abs_tol, rel_tol, area, err);
    if (r != 2) *err += FaceTrimDeviation(face);
    return r;
}

int GI_ShellArea(NK_SHELL* sh, double abs_tol, double rel_tol, double* area, double* err)
{
    *area = *err = 0.0;
    const int r = AreaIntegral(
        [sh](double a, double rel, double* v, double* e) {
            return GI_IntegrateShell(sh, AreaIntegrand, nullptr, a, rel, 0, v, e);
        },
        abs_tol, rel_tol, area, err);
    if (r != 2) *err += ShellTrimDeviation(sh);
    return r;
}

int GI_MomentsToCentroid(const double* m, const double* R, const double* e, double* centroid,
                         double* volume, double* errors)
{
    *volume = std::fabs(m[3]) / 3.0;
    if (*volume == 0.0) return 1;
    const double verr = e[3] / 3.0;
    for (int i = 0; i < 3; ++i) {
        centroid[i] = R[i] + (0.75 / m[3]) * m[i];
        errors[i] = (std::fabs(m[i] * verr) / *volume + std::fabs(e[i])) * 0.75 / *volume;
    }
    errors[3] = verr;
    return 0;
}

int GI_VolumeCentroid(NK_PART* part, double accuracy, double* centroid, double* volume,
                      double* centroid_err, double* volume_err)
{
    *volume = *centroid_err = *volume_err = 0.0;
    centroid[0] = centroid[1] = centroid[2] = 0.0;
    if (!part || !part->oshell) return 2;
    const NK_MMBOX* box = part->oshell->box ? part->oshell->box : nk_ob_box(part->oshell);
    if (!box || !box->min || !box->max) return 2;
    // The first pass takes the moments about the box's centre R, the second
    // about the centroid the first found: a point amid the solid, however
    // loosely its box fits (the boxes of a sliver's surfaces can be
    // hundreds of times its size), so that the moment integrands stay of
    // the solid's own size and the faces' sums do not cancel.
    double R[3], D = 0.0, half[3], corners = 0.0, Rsum = 0.0;
    for (int i = 0; i < 3; ++i) {
        R[i] = (box->min[i] + box->max[i]) / 2.0;
        half[i] = std::fabs(box->max[i] - box->min[i]) / 2.0;
        D += 2.0 * half[i];
        corners += std::fabs(box->min[i]) + std::fabs(box->max[i]);
        Rsum += std::fabs(R[i]);
    }
    double m[kMaxComp] = {}, e[kMaxComp] = {}, errors[4] = {0, 0, 0, 0};
    // The integration covers the regions the trims bound in the parameter
    // planes; where the trims of two faces meeting at an edge stray from
    // each other (up to 8e-8 on the seam of a ball) the faces miss or
    // overlap by a strip of that width along the edge, lying on one face
    // or the other: the volume's sum moves by at most the strip's flux
    // (S - R) . N by either face's normal, the moments' by that times
    // |S_i - R_i|. Against R alone the bound passed the volume of a ball's
    // cap 1e-6 high, whose faces meet at a grazing angle.
    std::vector<TrimStrip> strips;
    {
        NK_SHELL* s = part->oshell;
        do {
            ShellTrimDeviation(s, true, &strips);
            s = s->next;
        } while (s && s != part->oshell);
    }
    // The first pass measures against the box's volume, the second against
    // the volume found less its error. A thin solid in a large box (a ring
    // where two tori overlap) can come out of the first pass with an error
    // as large as its volume: then a thousandth of the measure goes on to
    // the next pass, at most twice more.
    //
    // The tolerances: with the volume V0 and S the size of the moment sums
    // (V0 times a length: at least V0 D / 2, the most a moment about the
    // box's centre can be), an error tv = accuracy V0 / 2 in a moment moves
    // the centroid by about accuracy / 2, and the volume's error V0 tm with
    // tm = tv / S by no more. The measure against the origin (So: the sum
    // of the corners' coordinates, then the moments with the volume's share
    // of the centre, without the volume as a factor) asks a small solid for
    // more, and is kept where it does, down to 1e-10; below that (a thin
    // solid far out, asked for a share of its own square) no integration
    // could reach it, and each measure ran to its last level.
    double last = 0.0, verr = 0.0, cerr = 0.0;
    for (int pass = 0, extra = 0; pass < 2; ++pass) {
        double V0, S, So;
        if (pass == 0) {
            V0 = (box->max[0] - box->min[0]) * (box->max[1] - box->min[1]) *
                 (box->max[2] - box->min[2]);
            S = 0.0;
            So = corners;
        } else {
            V0 = *volume - verr;
            if (!(V0 > 0.0) && *volume > 0.0 && extra < 2) {
                V0 = std::min(*volume, 1e-3 * last);
                ++extra;
                --pass;
            }
            const double ms = std::fabs(m[0]) + std::fabs(m[1]) + std::fabs(m[2]);
            S = ms + V0 * cerr;
            So = ms + V0 * Rsum + cerr;
            for (int i = 0; i < 3; ++i) R[i] = std::clamp(centroid[i], box->min[i], box->max[i]);
        }
        if (!(V0 > 0.0)) return 2;
        last = V0;
        if (S < V0 * D / 2.0) S = V0 * D / 2.0;
        if (So < D / 2.0) So = D / 2.0;
        if (!(S > 0.0)) return 2;
        const double tv = accuracy * V0 / 2.0;
        const double tm = std::min(tv / S, std::max(tv / So, 1e-10));
        // The normal's sum goes along with the moments without tolerances of
        // its own.
        const double abs_tol[kMaxComp] = {tv, tv, tv, V0 * tm, HUGE_VAL, HUGE_VAL, HUGE_VAL};
        const double rel_tol[kMaxComp] = {tm, tm, tm, tm, 1.0, 1.0, 1.0};
        if (GI_IntegratePartN(part, MomentIntegrand, R, kMaxComp, abs_tol, rel_tol, 1, m, e) == 2)
            return 2;
        // Where the faces' trims leave gaps, the sums depend on the point
        // they are taken about by that point's product with the gaps'
        // vector area A, a third of it in the volume: for gaps anywhere in
        // the box, at most its half extents h against A, g = h . |A| (with
        // A's own error in the volume's bound). The moment i moves by at
        // most 2 h_i 2 g, the centroid by 0.75 / (3 V) of that; there only
        // what A holds beyond its error counts, since a closed shell's sum
        // is zero but for the integration's error, which the moments'
        // errors already cover.
        double gaps = 0.0, evident = 0.0, reach = 0.0;
        for (int i = 0; i < 3; ++i) {
            gaps += half[i] * (std::fabs(m[4 + i]) + e[4 + i]);
            evident += half[i] * std::max(0.0, std::fabs(m[4 + i]) - e[4 + i]);
            reach += half[i];
        }
        // These errors steer the next pass. The trims' strips no pass can
        // narrow (and on a thin solid meeting at a grazing angle their bound
        // may pass its volume): they only widen what is reported.
        if (GI_MomentsToCentroid(m, R, e, centroid, volume, errors) != 0) return 2;
        verr = errors[3] + gaps / 3.0;
        cerr = std::fabs(errors[0]) + std::fabs(errors[1]) + std::fabs(errors[2]) +
               reach * evident / *volume;
        for (const TrimStrip& t : strips) {
            const double d[3] = {t.S[0] - R[0], t.S[1] - R[1], t.S[2] - R[2]};
            const double w = std::max(std::fabs(d[0] * t.N[0] + d[1] * t.N[1] + d[2] * t.N[2]),
                                      std::fabs(d[0] * t.N2[0] + d[1] * t.N2[1] + d[2] * t.N2[2]));
            e[3] += w * t.area;
            for (int i = 0; i < 3; ++i) e[i] += std::fabs(d[i]) * w * t.area;
        }
        double reported[4];
        GI_MomentsToCentroid(m, R, e, centroid, volume, reported);
        *volume_err = reported[3] + gaps / 3.0;
        *centroid_err = std::fabs(reported[0]) + std::fabs(reported[1]) + std::fabs(reported[2]) +
                        reach * evident / *volume;
        if (*centroid_err <= accuracy) return 0;
        if (cerr <= accuracy) return 1;
    }
    return 1;
}

int GI_ShellVolume(NK_SHELL* sh, double accuracy, double* volume)
{
    NK_PART part = {};
    part.rec = NK_PART_ID;
    part.next = part.prev = &part;
    NK_SHELL* next = sh->next;
    NK_SHELL* prev = sh->prev;
    sh->next = sh->prev = sh;
    part.oshell = sh;
    double c[3], cerr = 0, verr = 0;
    *volume = 0;
    const int r = GI_VolumeCentroid(&part, accuracy, c, volume, &cerr, &verr);
    sh->next = next;
    sh->prev = prev;
    return r;
}

namespace {

// (S - C) . (Su x Sv) / 3: summed over a closed shell with outward normals,
// its volume, whatever the point C; and |Su x Sv|, its area.
void VolumeIntegrand(const double* S, const double* Su, const double* Sv, void* data, double* out)
{
    const double* C = (const double*)data;
    const double n[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2],
                         Su[0] * Sv[1] - Su[1] * Sv[0]};
    out[0] = ((S[0] - C[0]) * n[0] + (S[1] - C[1]) * n[1] + (S[2] - C[2]) * n[2]) / 3.0;
    out[1] = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

}  // namespace

int GI_ShellVolumeWithin(NK_SHELL* sh, double abs_tol, double* volume, double* err, double* area,
                         bool quick)
{
    *volume = *err = 0.0;
    if (area) *area = 0.0;
    const NK_MMBOX* box = sh ? nk_ob_box(sh) : nullptr;
    if (!box || !box->min || !box->max || !sh->face0 || !(abs_tol > 0.0)) return 2;
    double C[3];
    for (int i = 0; i < 3; ++i) C[i] = 0.5 * (box->min[i] + box->max[i]);
    // The area comes with the same points, to no tolerance of its own; a
    // face whose normal is flipped turns its volume's share alone.
    const int n = area ? 2 : 1;
    const double tol[2] = {abs_tol, HUGE_VAL}, rel[2] = {0.0, 0.0};
    double sums[2] = {0, 0}, errs[2] = {0, 0};
    const int r = SumRing(sh->face0, n, tol, sums, errs,
                          [&](NK_FACE* fc, const double* shared, double* v, double* e) {
                              const int code = FaceN(fc, VolumeIntegrand, C, n, shared, rel, 0,
                                                     v, e, quick);
                              if (fc->flipnorm) v[0] = -v[0];
                              return code;
                          });
    if (r == 2) return 2;
    *volume = sums[0];
    *err = errs[0];
    if (area) *area = sums[1];
    return Finish(r, 1, sums, errs, tol, rel);
}

int GI_IsClosedSolid(void* ob)
{
    switch (ob ? nk_ob_rec(ob) : 0) {
    case NK_FACE_ID:
        return ((NK_FACE*)ob)->bnd0 && nk_face_unpaired_te((NK_FACE*)ob, 1) == 0;
    case NK_SHELL_ID:
        return ((NK_SHELL*)ob)->face0 && nk_sh_unpaired_te((NK_SHELL*)ob, 1) == 0;
    default:
        return 0;
    }
}

namespace {

double DistanceTolerance()
{
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    return tol;
}

}  // namespace

int GI_Cmd_volume(void)
{
    GI_BeginCommand();
    double accuracy = DistanceTolerance();
    bool point = true;
    for (;;) {
        GETOBJ go;
        InitGetObj(&go);
        go.kind = 16;
        go.mask = 0x08000000;
        go.options = point ? "Nocentroid Tolerance" : "Centroid Tolerance";
        const int r = GetObj(&go);
        if (r == GP_OPTION && go.option == 0) {
            point = !point;
            GI_Printf(point ? "A point will be created at the solid's centroid"
                            : "A point will not be be created at the solid's centroid");
            continue;
        }
        if (r == GP_OPTION && go.option == 1) {
            if (GI_GetNumber("Desired centroid accuracy", 1, 1e-10, 0, 0.0, 0, 0, 1, &accuracy) !=
                0) {
                GI_Printf("*Cancel*");
                GI_EndCommand();
                return 0;
            }
            continue;
        }
        if (r != GP_POINT || !go.object) {
            GI_Printf("*Cancel*");
            GI_EndCommand();
            return 0;
        }
        void* ob = go.object;
        const int id = nk_ob_rec(ob);
        // A face is measured as a shell of that one face; neither the face
        // nor the scene shell is relinked.
        NK_SHELL temp_shell = {};
        NK_SHELL* sh = nullptr;
        if (GI_IsClosedSolid(ob) && id == NK_SHELL_ID) {
            sh = (NK_SHELL*)ob;
        } else if (GI_IsClosedSolid(ob)) {
            temp_shell.rec = NK_SHELL_ID;
            temp_shell.next = temp_shell.prev = &temp_shell;
            temp_shell.outer = 1;
            temp_shell.face0 = (NK_FACE*)ob;
            temp_shell.box = nk_ob_box(ob);
            sh = &temp_shell;
        }
        if (!sh) {
            GI_Printf("Object is not closed, so it does not contain a \"volume\".");
            continue;
        }
        GI_HighlightObject(ob);
        NK_PART part = {};
        part.rec = NK_PART_ID;
        part.next = part.prev = &part;
        part.oshell = sh;
        double centroid[3], volume, cerr, verr;
        const int code = GI_VolumeCentroid(&part, accuracy, centroid, &volume, &cerr, &verr);
        if (code == 2 || volume == 0.0) {
            GI_Printf("Unable to compute volume of this object.");
        } else {
            GI_Printf("Volume:   %g (+/- %g) ", volume, verr);
            GI_Printf("Centroid: %g %g %g  (+/- %g) ", centroid[0], centroid[1], centroid[2],
                      cerr);
            if (point) {
                // The point takes over the array it is given: a new one.
                NK_POINT* pt = nk_bld_pt(3, nullptr);
                if (pt) {
                    for (int k = 0; k < 3; ++k) pt->array[k] = centroid[k];
                    GI_Printf("Creating a point at centroid.");
                    GiAttributes attributes = {};
                    void* ob = pt;
                    GI_AddObjectAndUpdate(&ob, &attributes);
                }
            }
        }
        break;
    }
    GI_EndCommand();
    return 1;
}

int GI_Cmd_area(void)
{
    GI_BeginCommand();
    double rel = 0.0001;
    // Absolute tolerance 0: the relative accuracy asked for rules (with an
    // absolute 1e10 every span would pass at its first test).
    const double abs_tol = 0.0;
    void* ob = nullptr;
    for (;;) {
        GETOBJ go;
        InitGetObj(&go);
        go.kind = 24;
        go.options = "Accuracy ";
        const int r = GetObj(&go);
        if (r == GP_OPTION) {
            if (GI_GetNumber("relative accuracy (0.0001 means 4 significant figures)", 1, 1e-10, 1,
                             0.01, 0, 0, 1, &rel) != 0) {
                GI_Printf("*Cancel*");
                GI_EndCommand();
                return 0;
            }
            continue;
        }
        if (r != GP_POINT || !go.object) {
            GI_Printf("*Cancel*");
            GI_EndCommand();
            return 0;
        }
        ob = go.object;
        break;
    }
    GI_HighlightObject(ob);
    double area = 0.0, err = 0.0;
    int code = 2;
    const int id = nk_ob_rec(ob);
    if (id == NK_FACE_ID)
        code = GI_FaceArea((NK_FACE*)ob, abs_tol, rel, &area, &err);
    else if (id == NK_SHELL_ID)
        code = GI_ShellArea((NK_SHELL*)ob, abs_tol, rel, &area, &err);
    if (code == 2 || !(area > 0.0))
        GI_Printf("Unable to compute the area of this object.");
    else
        GI_Printf("Area:  %g (+/- %g) ", area, err);
    GI_EndCommand();
    return 1;
}

int GI_Cmd_length(void)
{
    GI_BeginCommand();
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1;
    if (GetObj(&go) != GP_POINT || !go.object) {
        GI_Printf("*Cancel*");
        GI_EndCommand();
        return 0;
    }
    GI_HighlightObject(go.object);
    const double tol = 0.1 * DistanceTolerance();
    int nbad = 0;
    const double length =
        nk_ob_rec(go.object) == NK_CURVE_ID ? nk_crv_length((NK_CURVE*)go.object, tol, &nbad) : 0.0;
    if (nbad == 0 && length > 0.0)
        GI_Printf("Length:   %g (+/- %g) ", length, tol);
    else
        GI_Printf("Unable to compute the length of this curve.");
    GI_EndCommand();
    return 1;
}
