// nk_v_value: the kernel's scalar-valued vector helpers: distances, dot and
// triple products, powers, clamps, periodic wrapping, binomial coefficients
// (with their lazily filled table), the middle weight of a conic arc and the
// segment and parallelogram distances of the box and capsule tests.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cmath>
#include <limits>

// Reduces plain arrays of doubles to one number, and adds scalar powers, clamps, wraps and
// binomials. The geometric routines are built on the small sums: nk_v_seg_pgram_dist settles the
// flat interior itself and hands the rim to nk_v_seg_seg_dist_sq, edge by edge. The distance
// routines for segments and parallelograms need direction vectors of unit length, since their
// formulas leave out the division by it. Two of them return a squared distance and one a plain
// distance. The only lasting state is the binomial table with its limit, which nk_v_binom sets up
// on demand and nk_v_binom_free releases.
double nk_v_dist(const double* a, const double* b, int n)
{
    return std::sqrt(nk_v_dist_sq(a, b, n));
}

double nk_v_dist_l1(const double* a, const double* b, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += std::fabs(a[i] - b[i]);
    return s;
}

double nk_v_dist_sq(const double* a, const double* b, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = a[i] - b[i];
        s += d * d;
    }
    return s;
}

double nk_v_dot(const double* a, const double* b, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += a[i] * b[i];
    return s;
}

double nk_v_difdot(const double* a, const double* b, const double* c, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += (a[i] - b[i]) * c[i];
    return s;
}

double nk_v_len(const double* v, int n)
{
    return std::sqrt(nk_v_len_sq(v, n));
}

double nk_v_len_l1(const double* v, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += std::fabs(v[i]);
    return s;
}

double nk_v_len_sq(const double* v, int n)
{
    return nk_v_dot(v, v, n);
}

double nk_v_sum(const double* v, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += v[i];
    return s;
}

double nk_v_trip(const double* a, const double* b, const double* c)
{
    return a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
           a[2] * (b[0] * c[1] - b[1] * c[0]);
}

double nk_v_cross2(const double* a, const double* b)
{
    return a[0] * b[1] - a[1] * b[0];
}

// The sign follows the order of a and b, so swapping them flips it. With dim 2 nrm is not read;
// any other dim reads three components of all three vectors.
double nk_v_det(const double* nrm, const double* a, const double* b, int dim)
{
    return dim == 2 ? nk_v_cross2(a, b) : nk_v_trip(nrm, a, b);
}

// Weight of the middle control point p1 for which the conic from p0 to p2 passes through s, taken
// from determinants of the vectors that lead from s to the three points. For p0 = (0,0), p1 =
// (1,1), p2 = (2,0) and s = (1,0.5), e is 1 and f and g are 0.5, so the weight is 1 / (2 * 0.5) =
// 1, a parabola.
double nk_v_conic_wt(const double* p0, const double* p1, const double* p2,
                     const double* s, const double* nrm, int dim)
{
    double A[3] = {0, 0, 0}, B[3] = {0, 0, 0}, C[3] = {0, 0, 0};
    const int n = dim < 3 ? dim : 3;
    nk_v_sub(p0, s, A, n);
    nk_v_sub(p1, s, B, n);
    nk_v_sub(p2, s, C, n);
    const double e = nk_v_det(nrm, A, C, dim);
    const double f = nk_v_det(nrm, C, B, dim);
    const double g = nk_v_det(nrm, B, A, dim);
    const double r = std::sqrt(std::fabs(g * f));
    // g vanishes when s lies on the line p0 p1 and f when it lies on p1 p2. The quotient would
    // blow up there, so the neutral weight 1 is returned instead.
    if (r >= nk_tol.sqrt_eps)
        return std::fabs(e) / (2.0 * r);
    return 1.0;
}

// Clamps *x into [0, len] and returns how far it lay outside.
static double clamp_excess(double* x, double len)
{
    if (*x < 0.0) {
        const double e = -*x;
        *x = 0.0;
        return e;
    }
    if (*x > len) {
        const double e = *x - len;
        *x = len;
        return e;
    }
    return 0.0;
}

// Finds the closest points P + t u with t in [0, a] and Q + s w with s in [0, b], and returns
// their squared distance. t2 and s2 are written only when parallel segments have overlapping
// projections, and mean nothing otherwise.
double nk_v_seg_seg_dist_sq(const double* P, const double* u, double a,
                            const double* Q, const double* w, double b,
                            double* t, double* s, double* t2, double* s2,
                            int* parallel, int* single, int dim)
{
    // D = Q - P is formed element by element: no scratch storage.
    const double c = nk_v_dot(u, w, dim);
    const double du = nk_v_difdot(Q, P, u, dim);
    const double dw = nk_v_difdot(Q, P, w, dim);
    // The squared sine of the angle between the directions. The product form loses less accuracy
    // than 1 - c * c when c is near 1 or -1.
    const double den = (1.0 - c) * (1.0 + c);

    double tt, ss;
    if (den > nk_tol.eps10) {
        *parallel = 0;
        *single = 1;
        // Setting both derivatives of the squared distance to zero gives t = du + c s and s = c t
        // - dw; eliminating s leaves this quotient. Either equation alone gives the best value of
        // one parameter while the other is held fixed, which is how the clamped cases use them.
        tt = (du - c * dw) / den;
        ss = c * tt - dw;
        const double et = clamp_excess(&tt, a);
        const double es = clamp_excess(&ss, b);
        // Move the less violated parameter to the foot of the other's clamp.
        if (et < es) {
            tt = c * ss + du;
            clamp_excess(&tt, a);
        } else if (et > es) {
            ss = c * tt - dw;
            clamp_excess(&ss, b);
        }
    } else {
        *parallel = 1;
        double lo, hi;
        // lo and hi are the places of the second segment's ends along u. Its start falls at du and
        // its end at du + c b, so the sign of c decides which is lower.
        if (c <= 0.0) {
            lo = du + c * b;
            hi = du;
        } else {
            lo = du;
            hi = du + c * b;
        }
        if (hi < 0.0) {
            *single = 1;
            // The second segment lies wholly before P, so its end with the larger projection is
            // nearest: s = b when the directions agree, s = 0 when they are opposed.
            tt = 0.0;
            ss = c > 0.0 ? b : 0.0;
        } else if (lo > a) {
            *single = 1;
            tt = a;
            ss = c > 0.0 ? 0.0 : b;
        } else {
            // The projections overlap: report both ends of the common range.
            *single = 0;
            // With P = (0,0), u = (1,0), a = 4, Q = (6,1), w = (-1,0) and b = 5, lo is 1 and hi is
            // 6, so the common range runs from t = 1, s = 5 to t = 4, s = 2.
            tt = lo > 0.0 ? lo : 0.0;
            ss = c * tt - dw;
            double tt2 = hi < a ? hi : a;
            double ss2 = c * tt2 - dw;
            double d1 = 0.0, d2 = 0.0;
            for (int i = 0; i < dim; ++i) {
                const double Di = Q[i] - P[i];
                const double e1 = Di + ss * w[i] - tt * u[i];
                const double e2 = Di + ss2 * w[i] - tt2 * u[i];
                d1 += e1 * e1;
                d2 += e2 * e2;
            }
            *t2 = tt2;
            *s2 = ss2;
            const double tiny = nk_tol.tiny;
            double r;
            // When just one end of the range counts as touching, it becomes the single answer.
            // Otherwise both ends stand and the result is the mean of their squared distances,
            // which may differ slightly because the directions are parallel only within tolerance.
            if (d1 > tiny && d2 <= tiny) {
                tt = tt2;
                ss = ss2;
                *single = 1;
                r = d2;
            } else if (d1 <= tiny && d2 > tiny) {
                *single = 1;
                r = d1;
            } else {
                r = (d1 + d2) / 2.0;
            }
            *t = tt;
            *s = ss;
            return r;
        }
    }
    *t = tt;
    *s = ss;
    double r = 0.0;
    for (int i = 0; i < dim; ++i) {
        const double e = (Q[i] - P[i]) + ss * w[i] - tt * u[i];
        r += e * e;
    }
    return r;
}

// Distance from the segment Q + t d, with t in [0, c], to the parallelogram with corner P and
// sides a u and b w. nrm must be its unit normal, because dot products with it are used as
// heights. X becomes the segment's point nearest the plane, measured from P.
double nk_v_seg_pgram_dist(const double* P, const double* nrm, const double* u,
                           const double* w, double a, double b, const double* Q,
                           const double* d, double c)
{
    double S[3], E[3], X[3];
    nk_v_sub(Q, P, S, 3);
    nk_v_add_sc(S, c, d, E, 3);
    const double hS = nk_v_dot(nrm, S, 3);
    const double hE = nk_v_dot(nrm, E, 3);
    double h;
    if ((hS > 0.0 && hE < 0.0) || (hS < 0.0 && hE > 0.0)) {
        // The height changes linearly along the segment: hS = 2, hE = -1 and c = 3 put the
        // crossing at 3 * 2 / 3 = 2. The signs differ strictly here, so the divisor cannot be
        // zero.
        nk_v_add_sc(S, c * hS / (hS - hE), d, X, 3);
        h = 0.0;
    } else if (std::fabs(hE) <= std::fabs(hS)) {
        nk_v_copy(E, X, 3);
        h = std::fabs(hE);
    } else {
        nk_v_copy(S, X, 3);
        h = std::fabs(hS);
    }

    const double cu = nk_v_dot(u, w, 3);
    const double den = (1.0 - cu) * (1.0 + cu);
    const double xu = nk_v_dot(X, u, 3), xw = nk_v_dot(X, w, 3);
    // If X is p u + q w plus a part along nrm, x equals p * den and y equals q * den. Testing
    // against den * a and den * b avoids a division by den, which is small for nearly parallel
    // sides.
    const double x = xu - cu * xw, y = xw - cu * xu;
    if (x >= 0.0 && x <= den * a && y >= 0.0 && y <= den * b)
        return h;

    // The closest point lies on the rim: try the four edges in turn.
    double nu[3], nw[3], P1[3], P2[3], P3[3];
    // A segment never moves away from the plane on its way to X. With X outside, its lowest point
    // over the parallelogram is therefore where it crosses an edge. The negated directions let the
    // edges run round the rim: P, P1, P2, P3 and back to P.
    nk_v_neg(u, nu, 3);
    nk_v_neg(w, nw, 3);
    nk_v_add_sc(P, a, u, P1, 3);
    nk_v_add_sc(P1, b, w, P2, 3);
    nk_v_add_sc(P, b, w, P3, 3);
    const double* starts[4] = {P, P1, P2, P3};
    const double* dirs[4] = {u, w, nu, nw};
    const double lens[4] = {a, b, a, b};
    double best = 0.0;
    for (int e = 0; e < 4; ++e) {
        double t, s, t2, s2;
        int par, single;
        const double dd = nk_v_seg_seg_dist_sq(starts[e], dirs[e], lens[e], Q, d, c, &t,
                                               &s, &t2, &s2, &par, &single, 3);
        if (e == 0) {
            best = dd;
        } else if (dd < best) {
            best = dd;
            if (best < nk_tol.tiny)
                return std::sqrt(best);
        }
    }
    return std::sqrt(best);
}

// Squared distance from the point Q to the parallelogram P + x u + y w, with x in [0, a] and y in
// [0, b]; xy receives the closest x and y. n must be a unit normal to both sides, and u and w must
// not be parallel, because k is a divisor.
double nk_v_seg_seg_dist_n(const double* P, const double* u, const double* w,
                           const double* n, double a, double b, const double* Q,
                           double* xy)
{
    double D[3], un[3], wn[3];
    nk_v_sub(Q, P, D, 3);
    const double c = nk_v_dot(u, w, 3);
    nk_v_cross(u, n, un);
    nk_v_cross(w, n, wn);
    // Dotting D with un removes its u and n parts and leaves y0 * k. Dotting with wn isolates x0
    // the same way, but u . wn is -k, hence the sign below.
    const double k = nk_v_dot(w, un, 3);
    const double y0 = nk_v_dot(D, un, 3) / k;
    const double x0 = nk_v_dot(D, wn, 3) / -k;
    const double h = nk_v_dot(D, n, 3);

    double x = x0, y = y0, in_plane = 0.0;
    if (!(x0 >= 0.0 && x0 <= a && y0 >= 0.0 && y0 <= b)) {
        auto dist2 = [&](double px, double py) {
            const double dx = x0 - px, dy = y0 - py;
            // Squared length of dx u + dy w; the middle term accounts for the angle between the
            // sides.
            return dx * dx + 2.0 * c * dx * dy + dy * dy;
        };
        // Candidate A: clamp x first and slide y along the oblique axis.
        double x1 = nk_v_clamp(x0, 0.0, a);
        // Moving x changes the best y on a slanted parallelogram. With c = 0.6, a = b = 2, x0 = 4
        // and y0 = 0, x1 is 2 and y1 is 0.6 * 2 = 1.2, at a squared distance of 2.56, where the
        // corner y = 0 would give 4.
        double y1 = x1 != x0 ? y0 + c * (x0 - x1) : y0;
        // A y that needs no clamp is the true foot on the edge x was clamped to, so no other edge
        // can be nearer. Otherwise both clamping orders are tried and the nearer point wins.
        if (y1 >= 0.0 && y1 <= b) {
            x = x1;
            y = y1;
            in_plane = dist2(x, y);
        } else {
            y1 = nk_v_clamp(y1, 0.0, b);
            // Candidate B: clamp y first.
            double y2 = nk_v_clamp(y0, 0.0, b);
            double x2 = y2 != y0 ? x0 + c * (y0 - y2) : x0;
            x2 = nk_v_clamp(x2, 0.0, a);
            const double dA = dist2(x1, y1), dB = dist2(x2, y2);
            if (dB < dA) {
                x = x2;
                y = y2;
                in_plane = dB;
            } else {
                x = x1;
                y = y1;
                in_plane = dA;
            }
        }
    }
    xy[0] = x;
    xy[1] = y;
    return h * h + in_plane;
}

double nk_v_ipow(double x, int n)
{
    // Negating after the cast avoids signed overflow when n is the most negative int.
    unsigned m = n < 0 ? 0u - (unsigned)n : (unsigned)n;
    double r = 1.0;
    if (m <= 7) {
        for (unsigned i = 0; i < m; ++i)
            r *= x;
    } else {
        // Repeated squaring: sq[k] = x^(2^k) while 2^k <= m.
        double sq[31];
        unsigned ex[31];
        int top = 0;
        sq[0] = x;
        ex[0] = 1;
        // For m = 13 the squares go up to x^8. The loop below then takes x^4, skips x^2 and takes
        // x, since 8 + 4 + 1 = 13.
        while (top < 30 && ex[top] * 2u <= m) {
            sq[top + 1] = sq[top] * sq[top];
            ex[top + 1] = ex[top] * 2u;
            ++top;
        }
        r = sq[top];
        m -= ex[top];
        for (int k = top - 1; k >= 0 && m > 0; --k) {
            if (ex[k] <= m) {
                r *= sq[k];
                m -= ex[k];
            }
        }
    }
    return n < 0 ? 1.0 / r : r;
}

double nk_v_clamp(double x, double lo, double hi)
{
    // A NaN fails both comparisons and comes back as hi.
    if (x < lo)
        return lo;
    return x < hi ? x : hi;
}

int nk_v_clamp_side(double* x, double lo, double hi)
{
    // A value equal to a limit counts as lying on that side, so 0 means strictly inside. The
    // negated test also sends a NaN to lo.
    if (!(*x > lo)) {
        *x = lo;
        return -1;
    }
    if (*x >= hi) {
        *x = hi;
        return 1;
    }
    return 0;
}

double nk_v_wrap(double t, double lo, double hi)
{
    if (lo <= t && t < hi)
        return t;
    // A period of length zero has one image; fmod would give NaN.
    if (hi == lo)
        return lo;
    // fmod keeps the sign of its first argument, so a t below lo gives a negative r that is
    // counted back from hi. For the range 0 to 4, t = -1 gives 3 and t = 9 gives 1.
    const double r = std::fmod(t - lo, hi - lo);
    return r >= 0.0 ? lo + r : hi + r;
}

void nk_v_wrap_snap(double lo, double hi, double* t)
{
    // The upper end is accepted here, whereas nk_v_wrap would turn hi into lo.
    if (lo <= *t && *t <= hi)
        return;
    // In the range 0 to 4, t = 8 wraps to 0 and is then moved to 4, while t = -4 wraps to 0 and
    // stays there.
    double f = nk_v_wrap(*t, lo, hi);
    // A value that came from above and landed on the lower end stands for
    // the upper end.
    if (*t >= hi && f - lo <= (hi - lo) * nk_tol.eps)
        f = hi;
    *t = f;
}

// The binomial table: row i serves the odd n = 2i + 7 and holds C(n, j + 3)
// for j = 0 .. i; 0 marks an entry not yet computed.
static double** binom_rows;
static int binom_nrows;
static int binom_limit = -1;

static void binom_table_new()
{
    // One row for each odd n from 7 up to the limit: 52 gives (52 + 0 - 6) / 2 = 23 rows, the last
    // for n = 51. The remainder term gives an odd limit a row of its own.
    const int nrows = (binom_limit + binom_limit % 2 - 6) / 2;
    double** rows = (double**)nk_mem_alloc((size_t)nrows * sizeof(double*));
    if (!rows)
        return;
    for (int i = 0; i < nrows; ++i) {
        rows[i] = (double*)nk_mem_alloc((size_t)(i + 1) * sizeof(double));
        if (!rows[i]) {
            for (int j = 0; j < i; ++j)
                nk_mem_free((void**)&rows[j], (size_t)(j + 1) * sizeof(double));
            nk_mem_free((void**)&rows, (size_t)nrows * sizeof(double*));
            return;
        }
        for (int j = 0; j <= i; ++j)
            rows[i][j] = 0.0;
    }
    // Stored only once all rows exist, so nk_v_binom sees either a complete table or none.
    binom_rows = rows;
    binom_nrows = nrows;
    nk_at_exit(nk_v_binom_free);
}

double nk_v_binom(int n, int k)
{
    if (binom_limit < 0) {
        const double eps = std::numeric_limits<double>::epsilon();
        // A double's epsilon of 2^-52 gives 52.5, cut to 52; the added half absorbs rounding in
        // the logarithms.
        binom_limit = (int)(0.5 - std::log(eps) / std::log(2.0));
    }
    // Runs again after a failed allocation or after nk_v_binom_free. Without a table the recursion
    // below still delivers the result, only more slowly.
    if (!binom_rows)
        binom_table_new();

    if (k < 0 || k > n)
        return 0.0;
    // C(n, k) equals C(n, n - k), and the smaller k keeps the index k - 3 inside its row.
    if (k > n / 2)
        k = n - k;
    if (k == 0)
        return 1.0;
    if (k == 1)
        return n;
    if (k == 2)
        return (double)n * (n - 1) * 0.5;
    // Even rows, and rows beyond the table, reach the odd rows below them.
    if (n % 2 == 0 || n > binom_limit || !binom_rows)
        return nk_v_binom(n - 1, k - 1) + nk_v_binom(n - 1, k);
    // n is odd and k at least 3 here, so n is at least 7. C(9, 4) sits in row 1, entry 1, and is
    // filled with C(8, 3) + C(8, 4) = 56 + 70 = 126.
    double* cell = &binom_rows[(n - 7) / 2][k - 3];
    if (*cell == 0.0)
        *cell = nk_v_binom(n - 1, k - 1) + nk_v_binom(n - 1, k);
    return *cell;
}

void nk_v_binom_free()
{
    if (binom_rows) {
        for (int i = 0; i < binom_nrows; ++i)
            nk_mem_free((void**)&binom_rows[i], (size_t)(i + 1) * sizeof(double));
        nk_mem_free((void**)&binom_rows, (size_t)binom_nrows * sizeof(double*));
    }
    // Clearing both lets a later nk_v_binom build the table anew and makes a repeated call
    // harmless.
    binom_rows = nullptr;
    binom_nrows = 0;
}

int nk_v_imax(const double* v, int n)
{
    // An empty array has no index to give. The strict comparison below keeps the first of equal
    // maxima.
    if (n < 1)
        return -1;
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (v[i] > v[best])
            best = i;
    return best;
}

int nk_v_imin(const double* v, int n)
{
    if (n < 1)
        return -1;
    int best = 0;
    // Equal minima keep the lowest index, as in nk_v_imax.
    for (int i = 1; i < n; ++i)
        if (v[i] < v[best])
            best = i;
    return best;
}

int nk_v_lerp_t(double a, double b, double* t)
{
    // *t goes in as the parameter and comes out as the blended value: 0.25 between 10 and 20
    // becomes 12.5. A null t, or a *t of exactly 1e15, returns 1 with nothing changed.
    if (!t || *t == 1e15)
        return 1;
    *t = (1.0 - *t) * a + *t * b;
    return 0;
}
