// nk_bs_fun: all zeros of a scalar spline function (the first coordinate
// of a spline) over its domain. Spans are sorted out by the signs of their
// control values first; only spans of mixed sign are converted to Bezier
// form, whose roots are isolated through the derivative's roots and refined
// by a safeguarded Newton iteration backed by Brent's method.
#include "kernel/faceface/nk_bs_alg.h"
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_brent.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/construct/nk_construct.h"

#include <algorithm>
#include <cmath>

// The module's work block: de Casteljau scratch (cap + 1), the Bezier
// coefficients of the span searched (cap + 1) and its roots (cap + 3).
static double* work_block = nullptr;
// The degree the block has room for, 0 while there is none; it also gives the size to pass when
// the block is freed.
static int work_cap = 0;
// Stays set when the block is freed, so the exit handler is registered a single time however often
// the block grows.
static bool work_registered = false;
static double* scratch = nullptr;
static double* coef = nullptr;
static double* span_roots = nullptr;

// The three parts add up to (cap + 1) + (cap + 1) + (cap + 3) = 3 cap + 5 doubles, 35 for the
// smallest block. It must agree with the offsets set in nk_bs_fun_work.
static size_t block_bytes(int cap) { return sizeof(double) * (size_t)(3 * cap + 5); }

static void work_exit() { nk_bs_fun_work_free(); }

// Makes the block fit degree n. A larger block replaces the old one without copying it, so
// pointers into it and their contents are lost; call this before a search, not during one. Returns
// -1, with no block left, when the allocation fails.
int nk_bs_fun_work(int n)
{
    if (work_cap >= n && work_block)
        return 0;
    if (!work_registered) {
        nk_at_exit(work_exit);
        work_registered = true;
    }
    nk_bs_fun_work_free();
    const int cap = std::max(n, 10);
    work_block = (double*)nk_mem_alloc(block_bytes(cap));
    if (!work_block)
        return -1;
    work_cap = cap;
    scratch = work_block;
    coef = scratch + cap + 1;
    span_roots = coef + cap + 1;
    return 0;
}

// May be called repeatedly. The block is freed before work_cap is cleared because the size is
// computed from it.
int nk_bs_fun_work_free()
{
    if (work_block)
        nk_mem_free((void**)&work_block, block_bytes(work_cap));
    work_block = scratch = coef = span_roots = nullptr;
    work_cap = 0;
    return 0;
}

static int sgn(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }
// Compares signs rather than testing the product a * b, which could underflow to zero for tiny
// values. Zero is opposite to nothing.
static bool opposite(double a, double b) { return sgn(a) * sgn(b) == -1; }

// Value and derivative at x in the span's own parameter, for degree 1 or more. De Casteljau stops
// at the last two points: their difference times m is the derivative and their blend the value.
// For c = (0, 1, 0) at 0.5 both points are 0.5, so f = 0.5 and df = 0.
int nk_bez_fun_eval(double x, const double* c, int m, double* f, double* df)
{
    if (m == 1) {
        *f = (1 - x) * c[0] + x * c[1];
        *df = c[1] - c[0];
        return 0;
    }
    // The module's scratch when it is large enough; a caller that never set
    // it up (or a degree beyond it) gets a local one, so that the block the
    // coefficients may live in never moves under a search.
    std::vector<double> local;
    double* w = scratch;
    if (!scratch || work_cap < m) {
        local.resize((size_t)m + 1);
        w = local.data();
    }
    // The reduction overwrites its input, so it runs on a copy and c stays intact for the next
    // evaluation.
    std::copy(c, c + m + 1, w);
    for (int r = m; r > 1; --r)
        for (int i = 0; i < r; ++i)
            w[i] = (1 - x) * w[i] + x * w[i + 1];
    *df = m * (w[1] - w[0]);
    *f = (1 - x) * w[0] + x * w[1];
    return 0;
}

static double value_at(double x, const double* c, int m)
{
    double f, df;
    nk_bez_fun_eval(x, c, m, &f, &df);
    return f;
}

// Finds the root between a and b, whose values must differ in sign unless one is zero. Without a
// sign change it returns -1.0, which lies outside [0, 1] and so cannot be mistaken for a root
// there.
double nk_bez_fun_root(double a, double b, const double* c, int m)
{
    const int N = 63;
    const double eps53 = std::ldexp(1.0, -53), eps52 = std::ldexp(1.0, -52);
    double fa = value_at(a, c, m), fb = value_at(b, c, m);
    if (fa == 0)
        return a;
    if (fb == 0)
        return b;
    if (!opposite(fa, fb))
        return -1.0;
    const double fmin = std::min(std::fabs(fa), std::fabs(fb));
    // A quadratic starts from its closed-form root, taken in the stable form.
    const double q = m == 2 ? c[0] - 2 * c[1] + c[2] : 0.0;
    if (m == 2 && q != 0) {
        double x0;
        if (c[0] == c[1]) {
            x0 = std::sqrt(std::fabs(c[0] / q));
            if (sgn(fb - fa) * sgn(q) == -1)
                x0 = -x0;
        } else {
            // Adding the root term to |c0 - c1| avoids cancellation; the two roots are then D / q
            // and c0 / D. The direction of the crossing picks one: c = (-1, 1, 1) rises, with q =
            // -2 and D = -3.414, so c0 / D = 0.293 is taken and not 1.707.
            double D = std::fabs(c[0] - c[1]) + std::sqrt(c[1] * c[1] - c[0] * c[2]);
            if (c[0] < c[1])
                D = -D;
            x0 = sgn(fb - fa) * sgn(c[0] - c[1]) == 1 ? D / q : c[0] / D;
        }
        if (x0 > std::min(a, b) && x0 < std::max(a, b)) {
            const double f0 = value_at(x0, c, m);
            if (f0 == 0)
                return x0;
            // The estimate replaces a when it lies on a's side of the root, which keeps the sign
            // change between a and b.
            if (sgn(f0) == sgn(fa)) {
                a = x0;
                fa = f0;
            }
        }
    }
    // Newton, falling back to bisection when the step would leave the bracket
    // or shrink too slowly.
    double x = b, dx = std::fabs(b - a), dxold = 0;
    for (int it = 0; it < N; ++it) {
        double f, df;
        nk_bez_fun_eval(x, c, m, &f, &df);
        if (f == 0)
            return x;
        if (opposite(fa, f)) {
            b = x;
            fb = f;
        } else {
            a = x;
            fa = f;
        }
        // The tangent's values at both ends of the bracket; opposite signs mean that its zero, the
        // Newton point, falls between them.
        const double ga = f + df * (a - x), gb = f + df * (b - x);
        // Keeps a as the end with the smaller residual, as the stop test and the returned value
        // need. a may therefore be greater than b, and the bisection step is signed.
        if (std::fabs(fa) > std::fabs(fb)) {
            std::swap(a, b);
            std::swap(fa, fb);
        }
        // A Newton step must also be no longer than half the step before last. dxold starts at 0,
        // so the first step is a bisection.
        const bool newton = opposite(ga, gb) && std::fabs(2 * f) <= std::fabs(dxold * df);
        dxold = dx;
        if (newton) {
            dx = f / df;
            x = x - dx;
        } else {
            dx = (b - a) / 2;
            x = a + dx;
        }
        if (std::fabs(dx) <= std::fabs(a) * eps53)
            break;
    }
    if (std::fabs(fa) <= eps52 * fmin || !opposite(fa, fb))
        return a;
    // Brent on the bracket that is left, from a, the end of smaller
    // residual, to the bit.
    return nk_brent(b, a, fb, fa, 0.0, [&](double x) { return value_at(x, c, m); }, eps53, N);
}

// Roots of the degree-m Bernstein polynomial into out, through the roots
// of its derivative (recursively) as breakpoints.
int nk_bez_fun_roots(double* c, int* pm, double* roots)
{
    // The degree may drop below, in which case c is rewritten in place and *pm lowered; the caller
    // has to read c with the new degree afterwards.
    int m = *pm;
    // A vanishing third difference means the cubic is a quadratic in disguise: (0, 0, 1, 3)
    // becomes (0, 0, 3), both being 3s^2. The test is exact, so nearly quadratic input stays
    // cubic.
    if (m == 3 && 3 * (c[2] - c[1]) - c[3] + c[0] == 0) {
        c[1] = (3 * (c[1] + c[2]) - c[3] - c[0]) / 4;
        c[2] = c[3];
        m = 2;
    }
    if (m == 2 && c[0] - 2 * c[1] + c[2] == 0) {
        c[1] = c[2];
        m = 1;
    }
    *pm = m;
    int cnt = 0;
    // A root at the start is put out as exactly 0.0, which the callers test for by equality.
    if (c[0] == 0) {
        roots[cnt++] = 0.0;
        if (m == 1)
            return 1;
        int j = 1;
        while (j <= m && c[j] == 0)
            ++j;
        if (j >= m)
            return 1;
        bool change = false;
        for (int i = j + 1; i <= m && !change; ++i)
            change = opposite(c[j], c[i]);
        if (!change)
            return 1;
    }
    if (m == 1) {
        // Only a root within [0, 1] counts: a line without a sign change
        // there (or a constant) has none.
        if (c[1] == 0)
            roots[cnt++] = 1.0;
        else if (opposite(c[0], c[1]))
            roots[cnt++] = c[0] / (c[0] - c[1]);
        return cnt;
    }
    // Holds the m derivative coefficients followed by the breakpoints, up to degree 10 without
    // allocating. Each level of the recursion has its own, since the call below may rewrite d.
    double stack_buf[2 * 11 + 2];
    std::vector<double> heap;
    double* d = stack_buf;
    if (m > 10) {
        heap.resize((size_t)(2 * m + 4));
        d = heap.data();
    }
    double* br = d + m;
    // Plain differences are the derivative's coefficients without the factor m, which does not
    // move its roots.
    for (int i = 0; i < m; ++i)
        d[i] = c[i + 1] - c[i];
    int md = m - 1;
    int nb = nk_bez_fun_roots(d, &md, br);
    // The scan starts at 0 anyway, so a breakpoint there would make an empty interval; 1.0 is
    // added below to close the last one.
    if (nb > 0 && br[0] == 0.0) {
        std::copy(br + 1, br + nb, br);
        --nb;
    }
    if (nb == 0 || br[nb - 1] < 1.0)
        br[nb++] = 1.0;
    // Between neighbouring breakpoints the polynomial is monotone and has at most one root. For c
    // = (3, -5, 3) the breakpoint 0.5 gives the values 3, -1, 3, hence a root in each half, 0.25
    // and 0.75. A double root touches zero at a breakpoint and is caught by fb == 0.
    double x = 0.0, f = c[0];
    for (int k = 0; k < nb; ++k) {
        const double b = br[k], fb = value_at(b, c, m);
        if (opposite(f, fb))
            roots[cnt++] = nk_bez_fun_root(x, b, c, m);
        else if (fb == 0)
            roots[cnt++] = b;
        x = b;
        f = fb;
    }
    return cnt;
}

// ---- zeros of a spline function --------------------------------------------------

namespace {

// The walk's state: the working spline C, its unpacked knots and values,
// and the chain built so far.
struct FUN_WALK {
    // Owned by the walk, and freed on each way out of nk_bs_fun_roots once it has been built.
    NK_SPLINE* C = nullptr;
    NK_BS_ROWS r;
    double tol = 0;
    double t0 = 0, tn = 0;  // the domain
    NK_BS_ROOT* first = nullptr;
    NK_BS_ROOT* last = nullptr;
    // Set when a record or a span's coefficients cannot be had; the walk then stops and the chain
    // built so far is discarded.
    bool failed = false;
};

// Control points are stored as pairs of value and weight, hence the stride of 2.
double value(const FUN_WALK& w, int i) { return w.r.P[(size_t)i * 2]; }

// Appends a record. where is -2 or 2 at the ends of the domain, -1 or 1 at the start or end of a
// span and 0 inside one. Isolated zeros come in with order 0 and get their final order at the end;
// the ends of zero stretches come in pairs with order 2.
NK_BS_ROOT* add(FUN_WALK& w, double t, int where, int order, int isolated, int before,
                int after)
{
    NK_BS_ROOT* rec = nk_root_chain_add(w.last);
    if (!rec) {
        w.failed = true;
        return nullptr;
    }
    if (!w.first)
        w.first = rec;
    w.last = rec;
    rec->t = t;
    rec->where = where;
    rec->order = order;
    rec->isolated = isolated;
    rec->sign_before = before;
    rec->sign_after = after;
    return rec;
}

// Multiplicity of the knot at index i of r.K.
int mult_at(const NK_BS_ROWS& r, int i)
{
    // Equal knots are neighbours, so widening the range to both sides counts them; the comparison
    // is exact.
    int a = i, b = i;
    while (a > 0 && r.K[(size_t)a - 1] == r.K[(size_t)i])
        --a;
    while (b + 1 < (int)r.K.size() && r.K[(size_t)b + 1] == r.K[(size_t)i])
        ++b;
    return b - a + 1;
}

// Value and the first two derivatives at t on the span at node.
void eval_d2(FUN_WALK& w, NK_NODE* node, double t, double* v, double* D1, double* D2)
{
    // Moves the working spline's current node to the span evaluated, so at a knot the node given
    // decides from which side the derivatives are taken.
    w.C->node = node;
    *v = *D1 = *D2 = 0;
    nk_eval_bs_span_d2(t, w.C, v, D1, D2);
}

// Sign just after a zero: the first derivative decides, then the second. Before the zero the first
// counts with its sign reversed, the second unchanged, which is why callers negate D1 themselves.
// -99 means neither tells.
int sign_or(double D1, double D2)
{
    return D1 != 0 ? sgn(D1) : D2 != 0 ? sgn(D2) : -99;
}

}  // namespace

// Returns a chain that the caller owns. Null stands for no zeros as well as for bad input or a
// failure, so the two cannot be told apart from the result.
NK_BS_ROOT* nk_bs_fun_roots(NK_SPLINE* bs)
{
    if (!bs || !bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t || bs->m < 1 ||
        bs->dim < 1)
        return nullptr;
    NK_MMBOX* box = nk_ob_box(bs);
    if (!box)
        return nullptr;
    const double lo = box->min[0], hi = box->max[0];
    FUN_WALK w;
    // Scaled by the range of the function but never below 2^-26: values from -3 to 5 give 8 *
    // 2^-26, about 1.2e-7.
    w.tol = std::ldexp(1.0, -26) * std::max(hi - lo, 1.0);
    w.t0 = *bs->node0->t;
    w.tn = *bs->noden->t;
    if (lo > w.tol || hi < -w.tol)
        return nullptr;
    // The whole domain is zero within tolerance and is reported as one stretch, by its two ends.
    if (lo >= -w.tol && hi <= w.tol) {
        add(w, w.t0, -2, 2, 0, 0, 0);
        add(w, w.tn, 2, 2, 0, 0, 0);
        if (w.failed)
            nk_root_chain_free(&w.first);
        return w.first;
    }
    const int m = bs->m;
    if (nk_bs_fun_work(m) != 0)
        return nullptr;
    // The working copy: the first coordinate alone (times the weight of a
    // non-homogeneous rational spline), rational when bs is.
    w.C = nk_bld_bs_like(bs, 1, nullptr, nullptr, 0, bs->rat ? -1 : 0, 0, 0.0);
    if (!w.C)
        return nullptr;
    {
        const NK_NODE* p = bs->node0;
        for (NK_NODE* q = w.C->node0; p && q; p = p->next, q = q->next) {
            if (!p->Pw || !q->Pw)
                continue;
            // The zeros are sought on the weighted value, which is polynomial in each span. With
            // rat == 1 the coordinate is stored plain and needs the weight multiplied in;
            // otherwise it is taken as stored.
            q->Pw[0] = bs->rat == 1 ? p->Pw[0] * p->Pw[bs->dim] : p->Pw[0];
            if (bs->rat)
                q->Pw[1] = p->Pw[bs->dim];
        }
    }
    if (!nk_bs_rows_get(w.C, &w.r)) {
        nk_bs_free(&w.C);
        return nullptr;
    }
    const int n = w.r.n;
    const bool one_bez = nk_q_bs_bez(w.C) == 1;
    std::vector<double> bez((size_t)(m + 1) * 2);

    // Sign runs over the control values: the window of span j is P_j .. P_j+m.
    int small = 0, pos = 0, neg = 0;
    // At a knot of multiplicity E the value depends on m - E + 1 control values. This first loop
    // covers those of the start knot, so pos and neg describe the knot while F and N go on to the
    // whole window.
    const int E0 = mult_at(w.r, m - 1);
    for (int i = 0; i <= m - E0; ++i)
        nk_sign_run(value(w, i), w.tol, &small, &pos, &neg);
    int F = pos, N = neg;
    if (small > m - E0)
        pos = neg = 0;
    for (int i = m - E0 + 1; i <= m - 1; ++i)
        nk_sign_run(value(w, i), w.tol, &small, &F, &N);

    int Eprev = E0;
    NK_NODE* node = w.C->node0;
    for (int j = 0; j < n && !w.failed; ++j, node = node->next) {
        nk_sign_run(value(w, j + m), w.tol, &small, &F, &N);
        // Spans of zero length are passed over, but their control values still enter the runs,
        // which would otherwise not match the window of the next span.
        while (j + 1 < n && w.r.K[(size_t)(j + m - 1)] == w.r.K[(size_t)(j + m)]) {
            ++j;
            node = node->next;
            nk_sign_run(value(w, j + m), w.tol, &small, &F, &N);
        }
        const double t0 = w.r.K[(size_t)(j + m - 1)], t1 = w.r.K[(size_t)(j + m)];
        if (!(t1 > t0))
            break;
        // Roots closer to a span end than this are moved onto the knot.
        const double tau = (t1 - t0) * std::ldexp(1.0, -52);
        const int E = mult_at(w.r, j + m);
        const int oldpos = pos, oldneg = neg;
        if (small > m - E) {
            pos = neg = 0;
        } else {
            // Capped at the number of control values that act on the end knot. The next span reads
            // the result as oldpos and oldneg to see whether its start can be zero.
            pos = std::min(m - E + 1, F);
            neg = std::min(m - E + 1, N);
        }
        const int wstart = j == 0 ? -2 : -1, wend = t1 == w.tn ? 2 : 1;
        // The whole window is within tolerance, so the span is a zero stretch; neighbouring ones
        // are merged after the walk.
        if (small > m) {
            add(w, t0, wstart, 2, 0, 0, 0);
            add(w, t1, wend, 2, 0, 0, 0);
        } else if (F > m || N > m) {
            // Control values of one sign keep the function on that side by the convex hull
            // property, so zeros are looked for just at the two knots.
            const int side = F > m ? 1 : -1;
            double v, D1, D2;
            // Adding the multiplicity gives more than m when all control values acting on the knot
            // share the sign. For m = 3 and a triple knot a single value decides: 1 + 3 > 3 skips
            // the check.
            if (oldpos + Eprev <= m && oldneg + Eprev <= m) {
                // At full multiplicity the spline passes through the control value, so differences
                // replace an evaluation. Span length factors are left out because D1 and D2 serve
                // here for their signs alone.
                if (Eprev == m) {
                    v = value(w, j);
                    D1 = m * (value(w, j + 1) - value(w, j));
                    D2 = m > 1 ? m * (m - 1) * (value(w, j) - 2 * value(w, j + 1) + value(w, j + 2)) : 0;
                } else {
                    eval_d2(w, node, t0, &v, &D1, &D2);
                }
                if (std::fabs(v) <= w.tol)
                    add(w, t0, wstart, 0, 1, D1 != 0 ? -sgn(D1) : sign_or(D1, D2), side);
            }
            if (pos + E <= m && neg + E <= m) {
                if (E == m) {
                    v = value(w, j + m);
                    D1 = m * (value(w, j + m) - value(w, j + m - 1));
                    D2 = m > 1 ? m * (m - 1) * (value(w, j + m) - 2 * value(w, j + m - 1) + value(w, j + m - 2)) : 0;
                } else {
                    eval_d2(w, node, t1, &v, &D1, &D2);
                }
                if (std::fabs(v) <= w.tol)
                    add(w, t1, wend, 0, 1, side, sign_or(D1, D2));
            }
        } else {
            // Mixed signs: the span's Bezier coefficients decide.
            if (!nk_bs_rows_bez(w.r, t0, t1, bez.data())) {
                w.failed = true;
                break;
            }
            for (int i = 0; i <= m; ++i)
                coef[i] = bez[(size_t)i * 2];
            const double blo = *std::min_element(coef, coef + m + 1);
            const double bhi = *std::max_element(coef, coef + m + 1);
            int mm = m, count = 0;
            bool search = one_bez;
            if (!one_bez) {
                if (blo >= -w.tol && bhi <= w.tol) {
                    add(w, t0, wstart, 2, 0, 0, 0);
                    add(w, t1, wend, 2, 0, 0, 0);
                    // Leaving the loop body early must still hand on this knot's multiplicity,
                    // which the next span needs for its start.
                    Eprev = E;
                    continue;
                }
                if (blo > w.tol || bhi < -w.tol) {
                    Eprev = E;
                    continue;
                }
                // Having passed the two tests above, the coefficients go beyond the tolerance on
                // both sides of zero. Otherwise one side merely grazes zero, and a search is made
                // if an inner coefficient is small; failing that, the span ends are judged by
                // tolerance.
                if (std::fabs(blo) > w.tol && std::fabs(bhi) > w.tol) {
                    search = true;
                } else {
                    for (int i = 1; i < m && !search; ++i)
                        search = std::fabs(coef[i]) <= w.tol;
                    if (!search) {
                        if (std::fabs(coef[0]) <= w.tol)
                            span_roots[count++] = 0.0;
                        if (std::fabs(coef[m]) <= w.tol)
                            span_roots[count++] = 1.0;
                    }
                }
            }
            // May lower mm and rewrite coef; from here on the value at the span's end is coef[mm],
            // not coef[m].
            if (search)
                count = nk_bez_fun_roots(coef, &mm, span_roots);
            int prev_after = 0;
            for (int k = 0; k < count && !w.failed; ++k) {
                const double s = span_roots[k];
                double t;
                int where;
                if (s == 0.0) {
                    t = t0;
                    where = wstart;
                } else if (s == 1.0) {
                    t = t1;
                    where = wend;
                } else {
                    t = t0 + s * (t1 - t0);
                    where = 0;
                    if (t - t0 <= tau) {
                        t = t0;
                        where = wstart;
                    } else if (t1 - t <= tau) {
                        t = t1;
                        where = wend;
                    }
                }
                double v, D1, D2;
                int before;
                // Nothing changes sign between neighbouring roots, so the sign after one root
                // serves as the sign before the next.
                if (k > 0) {
                    before = prev_after;
                } else if (where < 0) {
                    eval_d2(w, node, t0, &v, &D1, &D2);
                    before = D1 != 0 ? -sgn(D1) : sign_or(D1, D2);
                } else {
                    // The first root is not at the span's start, so the first coefficient, the
                    // value there, gives the sign leading up to it.
                    before = coef[0] > 0 ? 1 : -1;
                }
                int after;
                if (k == count - 1) {
                    if (where > 0) {
                        eval_d2(w, node, t1, &v, &D1, &D2);
                        after = sign_or(D1, D2);
                    } else {
                        after = coef[mm] > 0 ? 1 : -1;
                    }
                } else {
                    // Samples halfway to the next root. With t0 = 2, t1 = 4, t = 2.5 and the next
                    // root at s = 0.75, that is 3.5, tm is 3.
                    const double tm = 0.5 * (t + t0 + span_roots[k + 1] * (t1 - t0));
                    double P = 0;
                    w.C->node = node;
                    nk_eval_bs_span_pt(tm, w.C, &P);
                    after = P > 0 ? 1 : P < 0 ? -1 : -99;
                }
                add(w, t, where, 0, 1, before, after);
                prev_after = after;
            }
        }
        Eprev = E;
    }
    if (w.failed) {
        nk_root_chain_free(&w.first);
        nk_bs_free(&w.C);
        return nullptr;
    }
    // Adjacent zero stretches meet at a knot: the end of one and the start
    // of the next drop out, leaving one stretch.
    for (NK_BS_ROOT* p = w.first ? w.first->next : nullptr; p;) {
        NK_BS_ROOT* q = p->next;
        if (p->where == 1 && p->isolated == 0 && q && q->isolated == 0) {
            NK_BS_ROOT* after = q->next;
            p->prev->next = after;
            if (after)
                after->prev = p->prev;
            nk_mem_free((void**)&p, sizeof(NK_BS_ROOT));
            nk_mem_free((void**)&q, sizeof(NK_BS_ROOT));
            p = after;
            continue;
        }
        p = q;
    }
    // Orders of the isolated zeros from the derivatives on their span.
    const double small_d = std::ldexp(1.0, -26);
    for (NK_BS_ROOT* p = w.first; p; p = p->next) {
        // Stretch ends already carry order 2, so the records still at 0 are the isolated zeros.
        if (p->order != 0)
            continue;
        int j = 0;
        NK_NODE* nd = w.C->node0;
        auto knot_after = [&](int s) { return w.r.K[(size_t)(s + m)]; };
        while (j + 1 < n && knot_after(j) < p->t) {
            ++j;
            nd = nd->next;
        }
        // A zero at the start of a span belongs to the span after the knot, one at the end to the
        // span before it. Derivatives may differ across the knot, so the side matters.
        if (p->where <= 0 && p->t == knot_after(j) && j + 1 < n) {
            ++j;
            nd = nd->next;
        }
        while (j + 1 < n && !(knot_after(j) > w.r.K[(size_t)(j + m - 1)])) {
            ++j;
            nd = nd->next;
        }
        double v, D1, D2;
        eval_d2(w, nd, p->t, &v, &D1, &D2);
        // Order 0 is a simple crossing, 1 a zero where the slope vanishes too, as (t - 1)^2 at 1,
        // and 2 one where the second derivative is also within the bound.
        if (std::fabs(D1) <= small_d)
            p->order = std::fabs(D2) > small_d ? 1 : 2;
    }
    nk_bs_free(&w.C);
    return w.first;
}
