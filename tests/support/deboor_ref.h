// deboor_ref.h: a plain reference evaluator of B-spline curves and tensor-
// product surfaces, written from the textbook and sharing no code with the
// toolkit or the kernel: the span is found by a linear scan, derivatives come
// from difference control points evaluated by de Boor's algorithm, rational
// derivatives from the Leibniz rule. Knot vectors are in the toolkit's form
// (order + cv_count - 2 values); points are homogeneous (weight last) when
// rational. Random curves and surfaces for the evaluation tests are built
// here too.
#pragma once
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace deboorref {

using Vec = std::vector<double>;

// The span (relative to the domain) that holds t: side +1 takes knot[j] <= t
// < knot[j+1], side -1 knot[j] < t <= knot[j+1]; only spans of positive
// length; before the domain the first, after it the last.
inline int FindSpan(int order, int cv_count, const double* knot, double t, int side)
{
    const int first = 0, last = cv_count - order;
    auto a = [&](int s) { return knot[order - 2 + s]; };
    auto b = [&](int s) { return knot[order - 1 + s]; };
    int lo = -1, hi = -1;
    for (int s = first; s <= last; s++)
        if (a(s) < b(s)) {
            if (lo < 0)
                lo = s;
            hi = s;
        }
    if (t <= a(lo))
        return lo;
    if (t >= b(hi))
        return hi;
    for (int s = lo; s <= hi; s++) {
        if (!(a(s) < b(s)))
            continue;
        if (side >= 0 ? (a(s) <= t && t < b(s)) : (a(s) < t && t <= b(s)))
            return s;
    }
    return hi;
}

// Homogeneous derivatives 0 .. nd (g values each) of span s of a B-spline
// of the given order with control points P (g values each, indexed from the
// span's first point) at t. Orders above the degree are zero.
inline std::vector<Vec> SpanDerivatives(int g, int order, const double* P, const double* knot,
                                        int s, double t, int nd)
{
    const int p = order - 1;
    // Full knot vector with one extra knot at each end: U(m) = knot[m - 1];
    // the span is [U(i), U(i + 1)] with i = s + p, its points P[0 .. p] are
    // those of indices i - p .. i.
    auto U = [&](int m) { return knot[s + m - 1]; };
    const int i = p;
    std::vector<Vec> out(nd + 1, Vec(g, 0.0));
    std::vector<Vec> Q(p + 1);
    for (int j = 0; j <= p; j++)
        Q[j].assign(P + j * g, P + (j + 1) * g);
    for (int k = 0; k <= nd && k <= p; k++) {
        if (k > 0) {
            // Difference points of order k: index j from 0 to p - k.
            for (int j = 0; j + k <= p; j++) {
                const double f = double(p - k + 1) / (U(j + p + 1) - U(j + k));
                for (int c = 0; c < g; c++)
                    Q[j][c] = f * (Q[j + 1][c] - Q[j][c]);
            }
        }
        // De Boor of degree q = p - k on span i: point of basis index m is
        // Q[m - k] for m = i - q .. i.
        const int q = p - k;
        std::vector<Vec> d(q + 1);
        for (int j = 0; j <= q; j++)
            d[j] = Q[j];
        for (int r = 1; r <= q; r++)
            for (int j = q; j >= r; j--) {
                const int m = i - q + j;  // basis index of d[j]
                const double a = (t - U(m)) / (U(m + q + 1 - r) - U(m));
                for (int c = 0; c < g; c++)
                    d[j][c] = (1.0 - a) * d[j - 1][c] + a * d[j][c];
            }
        out[k] = d[q];
    }
    return out;
}

inline double Binomial(int n, int k)
{
    double b = 1.0;
    for (int j = 1; j <= k; j++)
        b = b * (n - k + j) / j;
    return b;
}

// Rational derivatives (dim values each) from homogeneous ones.
inline std::vector<Vec> Quotient(int dim, const std::vector<Vec>& A)
{
    const int nd = (int)A.size() - 1;
    std::vector<Vec> C(nd + 1, Vec(dim, 0.0));
    const double w = A[0][dim];
    for (int k = 0; k <= nd; k++)
        for (int c = 0; c < dim; c++) {
            double v = A[k][c];
            for (int j = 1; j <= k; j++)
                v -= Binomial(k, j) * A[j][dim] * C[k - j][c];
            C[k][c] = v / w;
        }
    return C;
}

// Derivatives 0 .. nd of a curve (cv: cv_count points of dim + is_rat
// values) at t from the given side.
inline std::vector<Vec> CurveDerivatives(int dim, int is_rat, int order, int cv_count,
                                         const double* cv, const double* knot, double t,
                                         int side, int nd)
{
    const int g = dim + is_rat;
    const int s = FindSpan(order, cv_count, knot, t, side);
    std::vector<Vec> A = SpanDerivatives(g, order, cv + s * g, knot, s, t, nd);
    if (is_rat)
        return Quotient(dim, A);
    for (Vec& a : A)
        a.resize(dim);
    return A;
}

// Partials S(k, j), k + j <= nd, of a surface with points (i, j) at
// cv[(i * count_v + j) * g]: first along v for each u row of the span, then
// along u; rational ones by the Leibniz rule in both directions.
// Result[k][j] holds dim values.
inline std::vector<std::vector<Vec>> SurfacePartials(int dim, int is_rat, const int order[2],
                                                     const int count[2], const double* cv,
                                                     const double* const knot[2], double u,
                                                     double v, int side_u, int side_v, int nd)
{
    const int g = dim + is_rat;
    const int su = FindSpan(order[0], count[0], knot[0], u, side_u);
    const int sv = FindSpan(order[1], count[1], knot[1], v, side_v);
    // rows[a][j]: v derivative j of u row su + a.
    std::vector<std::vector<Vec>> rows(order[0]);
    for (int a = 0; a < order[0]; a++)
        rows[a] = SpanDerivatives(g, order[1], cv + ((su + a) * count[1] + sv) * g, knot[1], sv,
                                  v, nd);
    std::vector<std::vector<Vec>> A(nd + 1, std::vector<Vec>(nd + 1, Vec(g, 0.0)));
    for (int j = 0; j <= nd; j++) {
        Vec line;
        for (int a = 0; a < order[0]; a++)
            line.insert(line.end(), rows[a][j].begin(), rows[a][j].end());
        const std::vector<Vec> d =
            SpanDerivatives(g, order[0], line.data(), knot[0], su, u, nd - j);
        for (int k = 0; k + j <= nd; k++)
            A[k][j] = d[k];
    }
    std::vector<std::vector<Vec>> S(nd + 1, std::vector<Vec>(nd + 1, Vec(dim, 0.0)));
    const double w = is_rat ? A[0][0][dim] : 1.0;
    for (int tot = 0; tot <= nd; tot++)
        for (int j = 0; j <= tot; j++) {
            const int k = tot - j;
            for (int c = 0; c < dim; c++) {
                double x = A[k][j][c];
                if (is_rat)
                    for (int p = 0; p <= k; p++)
                        for (int q = 0; q <= j; q++)
                            if (p + q > 0)
                                x -= Binomial(k, p) * Binomial(j, q) * A[p][q][dim] *
                                     S[k - p][j - q][c];
                S[k][j][c] = x / w;
            }
        }
    return S;
}

// A knot vector in the toolkit's form for order and cv_count: clamped or
// not, with interior knots of random multiplicity up to the degree.
inline Vec RandomKnots(std::mt19937& rng, int order, int cv_count, bool clamped)
{
    std::uniform_real_distribution<double> step(0.2, 1.5), coin(0.0, 1.0);
    const int n = order + cv_count - 2, deg = order - 1;
    Vec k(n);
    double x = std::uniform_real_distribution<double>(-3.0, 3.0)(rng);
    for (int i = 0; i < n;) {
        int mult = 1;
        if (clamped && (i == 0 || i == cv_count - 1))
            mult = deg;
        else if (i >= order - 1 && i < cv_count - 1 && coin(rng) < 0.3)
            // Interior runs end before the domain's end knot.
            mult = std::min(1 + int(coin(rng) * deg), cv_count - 1 - i);
        for (int m = 0; m < mult && i < n; m++)
            k[i++] = x;
        x += step(rng);
    }
    return k;
}

// Random points (homogeneous with weights in 0.5 .. 2 when rational).
inline Vec RandomPoints(std::mt19937& rng, int count, int dim, int is_rat)
{
    std::uniform_real_distribution<double> coord(-5.0, 5.0), weight(0.5, 2.0);
    Vec cv;
    for (int i = 0; i < count; i++) {
        const double w = is_rat ? weight(rng) : 1.0;
        for (int c = 0; c < dim; c++)
            cv.push_back(coord(rng) * w);
        if (is_rat)
            cv.push_back(w);
    }
    return cv;
}

// The size of order k derivatives of a curve or surface with points of
// coordinates up to size, weights from wmin, degree p and knot gaps from
// hmin: the scale against which their rounding is measured.
inline double DerivativeScale(double size, double wmin, int p, double hmin, int k)
{
    return size / wmin * std::pow(p / hmin / wmin, k);
}

// Largest coordinate and smallest weight of points (g values each).
inline void PointSizes(const Vec& cv, int dim, int is_rat, double* size, double* wmin)
{
    const int g = dim + is_rat;
    *size = 0.0;
    *wmin = 1.0;
    for (size_t i = 0; i + g <= cv.size(); i += g) {
        const double w = is_rat ? cv[i + dim] : 1.0;
        *wmin = std::fmin(*wmin, w);
        for (int c = 0; c < dim; c++)
            *size = std::fmax(*size, std::fabs(cv[i + c] / w));
    }
}

// Smallest positive gap between neighbouring knots.
inline double MinGap(const Vec& k)
{
    double h = INFINITY;
    for (size_t i = 1; i < k.size(); i++)
        if (k[i] > k[i - 1])
            h = std::fmin(h, k[i] - k[i - 1]);
    return h;
}

// |a - b| within tol of the larger of the reference's size and scale.
inline bool Near(const double* a, const Vec& ref, double scale, double tol)
{
    double size = scale;
    for (double r : ref)
        size = std::fmax(size, std::fabs(r));
    for (size_t c = 0; c < ref.size(); c++)
        if (!(std::fabs(a[c] - ref[c]) <= tol * size))
            return false;
    return true;
}

// A random curve for the evaluation tests: cv_count from order + 3 to
// order + 6, the parameters to try (every knot, then random ones along the
// domain, beyond it too for polynomials: a rational curve may have a pole
// there, up to 125 in all), and the sizes its derivatives are measured by.
struct RandomCurve {
    int dim, is_rat, order, cv_count;
    Vec knot, cv, ts;
    double size, wmin, hmin;
    RandomCurve(std::mt19937& rng, int order_, int dim_, int is_rat_, bool clamped)
        : dim(dim_), is_rat(is_rat_), order(order_), cv_count(order_ + 3 + int(rng() % 4))
    {
        knot = RandomKnots(rng, order, cv_count, clamped);
        cv = RandomPoints(rng, cv_count, dim, is_rat);
        PointSizes(cv, dim, is_rat, &size, &wmin);
        hmin = MinGap(knot);
        const double reach = is_rat ? 0.0 : 0.5;
        std::uniform_real_distribution<double> param(t0() - reach, t1() + reach);
        ts = knot;
        while (ts.size() < 125)
            ts.push_back(param(rng));
    }
    double t0() const { return knot[order - 2]; }
    double t1() const { return knot[cv_count - 1]; }
    // Agreement of the k-th derivative out with the reference.
    bool Agrees(const double* out, const Vec& ref, int k) const
    {
        return Near(out, ref, DerivativeScale(size, wmin, order - 1, hmin, k), 1e-13);
    }
};

// A random surface of orders o0 and o1 in 3-D for the evaluation tests,
// clamped in one direction or the other, and the sizes its partials are
// measured by.
struct RandomSurface {
    int dim = 3, is_rat, order[2], count[2];
    Vec knot[2], cv;
    double size, wmin, hmin;
    RandomSurface(std::mt19937& rng, int o0, int o1, int is_rat_) : is_rat(is_rat_)
    {
        order[0] = o0;
        order[1] = o1;
        count[0] = o0 + 2 + int(rng() % 3);
        count[1] = o1 + 2 + int(rng() % 3);
        knot[0] = RandomKnots(rng, o0, count[0], (o0 + is_rat) % 2 == 0);
        knot[1] = RandomKnots(rng, o1, count[1], (o1 + is_rat) % 2 == 1);
        cv = RandomPoints(rng, count[0] * count[1], dim, is_rat);
        PointSizes(cv, dim, is_rat, &size, &wmin);
        hmin = std::fmin(MinGap(knot[0]), MinGap(knot[1]));
    }
    // A random parameter along the domain in direction d.
    double Param(std::mt19937& rng, int d) const
    {
        return std::uniform_real_distribution<double>(knot[d][order[d] - 2],
                                                      knot[d][count[d] - 1])(rng);
    }
    // Partials S(k, j), k + j <= nd, by the reference.
    std::vector<std::vector<Vec>> Partials(double u, double v, int side_u, int side_v,
                                           int nd) const
    {
        const double* k[2] = {knot[0].data(), knot[1].data()};
        return SurfacePartials(dim, is_rat, order, count, cv.data(), k, u, v, side_u, side_v, nd);
    }
    // Agreement of a partial of total order tot with the reference.
    bool Agrees(const double* out, const Vec& ref, int tot) const
    {
        const int p = std::max(order[0], order[1]) - 1;
        return Near(out, ref, DerivativeScale(size, wmin, p, hmin, tot), 1e-13);
    }
};

}  // namespace deboorref
