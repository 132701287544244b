// nk_slv_misc: the kernel's small equation solvers: 2 x 2 by Cramer's rule,
// dense systems by scaled partial pivoting, banded systems without pivoting
// for several right-hand sides, real roots of a quadratic, null directions
// of a binary quadratic form, a least-squares split along two directions
// and a sign with a dead band; the real roots of a power-form polynomial on
// an interval, recursively through the roots of its derivative and
// sequentially through its chain of derivatives. Failures are results,
// never reports.
#include "kernel/spline/nk_brent.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/spline/nk_poly_roots_cf.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>
#include <type_traits>
#include <vector>

int nk_slv_2x2(double* x, double a, double b, double c, double d, double e, double f)
{
    const double det = a * e - b * d;
    const double nx = c * e - b * f, ny = a * f - c * d;
    // Refuse a solution more than 1e10 times the right-hand side's scale:
    // that also refuses a zero determinant.
    if (std::fabs(nx) < 1e10 * std::fabs(det) && std::fabs(ny) < 1e10 * std::fabs(det)) {
        x[0] = nx / det;
        x[1] = ny / det;
        return 1;
    }
    x[0] = x[1] = 0.0;
    return 0;
}

int nk_slv_lin(double** A, double* b, double* x, int n)
{
    const double eps = nk_tol.eps;
    // Scale every row to an absolute sum of n.
    for (int i = 0; i < n; ++i) {
        const double L = nk_v_len_l1(A[i], n);
        if (std::fabs(b[i]) * eps > L || L < eps)
            return 0;
        const double f = n / L;
        nk_v_scale(f, A[i], A[i], n);
        b[i] *= f;
    }
    for (int i = 0; i < n; ++i) {
        int piv = i;
        double big = std::fabs(A[i][i]);
        for (int j = i + 1; j < n; ++j)
            if (std::fabs(A[j][i]) > big) {
                big = std::fabs(A[j][i]);
                piv = j;
            }
        if (piv != i) {
            double* r = A[i];
            A[i] = A[piv];
            A[piv] = r;
            const double t = b[i];
            b[i] = b[piv];
            b[piv] = t;
        }
        if (big < eps)
            return 0;
        const double inv = 1.0 / A[i][i];
        A[i][i] = 1.0;
        for (int k = i + 1; k < n; ++k)
            A[i][k] *= inv;
        b[i] *= inv;
        for (int j = i + 1; j < n; ++j) {
            const double g = A[j][i];
            b[j] -= g * b[i];
            for (int k = i + 1; k < n; ++k)
                A[j][k] -= g * A[i][k];
            A[j][i] = 0.0;
        }
    }
    for (int j = n - 1; j >= 0; --j) {
        double s = b[j];
        for (int k = j + 1; k < n; ++k)
            s -= x[k] * A[j][k];
        x[j] = s;
    }
    return 1;
}

void nk_slv_band(int n, double** diag, int ml, int mu, double** rhs, int dim, int* err)
{
    *err = 0;
    double* const* D = diag + ml;  // D[d][r] is element (r, r + d)
    for (int j = 0; j < n; ++j) {
        const double p = D[0][j];
        if (std::fabs(p) < nk_tol.eps) {
            *err = 1;
            return;
        }
        const double inv = 1.0 / p;
        for (int d = 1; d <= mu && d <= n - 1 - j; ++d)
            D[d][j] *= inv;
        nk_v_scale(inv, rhs[j], rhs[j], dim);
        for (int k = 1; k <= ml && j + k <= n - 1; ++k) {
            const double L = D[-k][j + k];
            for (int i = 1; i <= mu && j + i <= n - 1; ++i)
                D[i - k][j + k] -= L * D[i][j];
            nk_v_axmy(L, rhs[j], rhs[j + k], dim);
        }
    }
    for (int c = n - 1; c >= 1; --c)
        for (int i = 1; i <= mu && c - i >= 0; ++i)
            nk_v_axmy(D[i][c - i], rhs[c], rhs[c - i], dim);
}

int nk_slv_quad(double a, double b, double c, double* roots)
{
    const double eps = nk_tol.eps;
    if (eps * (std::fabs(c) + std::fabs(b) + eps) > std::fabs(a)) {
        // No quadratic term.
        if (std::fabs(b) >= eps * (eps + std::fabs(c))) {
            roots[0] = -c / b;
            return 1;
        }
        return std::fabs(c) < eps ? -1 : 0;
    }
    const double disc = b * b - 4.0 * a * c;
    if (disc <= 0.0) {
        if (std::fabs(a) * nk_tol.eps10 >= std::sqrt(std::fabs(disc))) {
            roots[0] = -b / (2.0 * a);
            return 1;
        }
        return 0;
    }
    // The root without cancellation first, the other from the product c / a.
    const double r = std::sqrt(disc);
    const double t = b <= 0.0 ? -(b - r) / (2.0 * a) : -(b + r) / (2.0 * a);
    const double u = c / (a * t);
    roots[0] = t < u ? t : u;
    roots[1] = t < u ? u : t;
    return 2;
}

int nk_slv_quad_dir(double a, double b, double c, double tol, double* D1, double* D2)
{
    const double eps = nk_tol.eps;
    const double s = std::fabs(a) + std::fabs(b) + std::fabs(c);
    if (s < nk_tol.eps_sq) {
        nk_v_zero(D1, 2);
        nk_v_zero(D2, 2);
        return -1;
    }
    const double tau = tol > eps ? tol : eps;
    if (std::fabs(a) + std::fabs(c) < std::fabs(b) * tau) {
        nk_v_set2(D1, 1.0, 0.0);
        nk_v_set2(D2, 0.0, 1.0);
        return 2;
    }
    if (std::fabs(b) + std::fabs(c) < std::fabs(a) * tau) {
        nk_v_set2(D1, 0.0, 1.0);
        nk_v_set2(D2, 0.0, 1.0);
        return 1;
    }
    if (std::fabs(a) + std::fabs(b) < std::fabs(c) * tau) {
        nk_v_set2(D1, 1.0, 0.0);
        nk_v_set2(D2, 1.0, 0.0);
        return 1;
    }
    const double a1 = a / s, b1 = b / s, c1 = c / s;
    const double q = 4.0 * a1 * c1;
    double disc = b1 * b1 - q;
    if (disc >= -tau && disc <= tau) {
        // Near a double direction: the factored form loses less.
        const double sq = std::sqrt(std::fabs(q));
        disc = (b1 + sq) * (b1 - sq);
    }
    if (disc < -tau) {
        nk_v_zero(D1, 2);
        nk_v_zero(D2, 2);
        return 0;
    }
    const double R = disc > 0.0 ? std::sqrt(disc) : 0.0;
    const double D = b1 <= 0.0 ? R - b1 : -(b1 + R);
    nk_v_set2(D1, D, 2.0 * a1);
    if (D < 0.0)
        nk_v_neg(D1, D1, 2);
    nk_v_unit(D1, 2);
    if (std::fabs(R) < std::fabs(b1) * tau) {
        nk_v_copy(D1, D2, 2);
        return 1;
    }
    nk_v_set2(D2, 2.0 * c1, D);
    if (2.0 * c1 < 0.0)
        nk_v_neg(D2, D2, 2);
    nk_v_unit(D2, 2);
    if (D2[1] < D1[1])
        nk_v_swap(D1, D2, 2);
    return 2;
}

int nk_slv_quad_dir_eps(double a, double b, double c, double* D1, double* D2)
{
    return nk_slv_quad_dir(a, b, c, 5.0 * nk_tol.eps, D1, D2);
}

int nk_slv_pt_2vec(const double* P, const double* Q, const double* r, const double* s,
                   double* ab)
{
    double D[3];
    nk_v_sub(P, Q, D, 3);
    const double rr = nk_v_dot(r, r, 3), rs = nk_v_dot(r, s, 3), ss = nk_v_dot(s, s, 3);
    const double dr = nk_v_dot(D, r, 3), ds = nk_v_dot(D, s, 3);
    if (nk_slv_2x2(ab, rr, rs, dr, rs, ss, ds))
        return 1;
    const double eps10 = nk_tol.eps10;
    if (rr <= eps10 && ss <= eps10)
        return 0;
    // The directions are parallel: use the longer one alone.
    if (rr <= ss) {
        ab[0] = 0.0;
        ab[1] = ds / ss;
    } else {
        ab[0] = dr / rr;
        ab[1] = 0.0;
    }
    return 1;
}

int nk_sign_tol(double v, double tol)
{
    if (v > tol)
        return 1;
    if (v < -tol)
        return -1;
    return 0;
}

// ---- polynomial roots --------------------------------------------------------

namespace {
struct PolyArg {
    const double* c;
    int d;
};
}  // namespace

static double poly_at(double x, void* data)
{
    const PolyArg* p = (const PolyArg*)data;
    return nk_poly_eval(p->c, p->d, x);
}

double nk_poly_zero(const double* c, int d, double lo, double hi)
{
    PolyArg arg = {c, d};
    return nk_zeroin(lo, hi, 0.0, poly_at, &arg);
}

// nk_poly_eval for d >= 0, here so that the root search inlines it.
static inline double horner(const double* c, int d, double x)
{
    double s = c[d];
    for (int i = d - 1; i >= 0; --i)
        s = s * x + c[i];
    return s;
}

static bool opposite(double x, double y)
{
    return (x < 0.0 && y > 0.0) || (x > 0.0 && y < 0.0);
}

// The root of the quadratic p (power form, p[2] != 0) in [lo, hi], where p
// changes sign: the root of the form without cancellation that lies there,
// then one Newton step when it lowers |p|.
static double quad_root_in(const double* p, double lo, double hi)
{
    const double a = p[2], b = p[1], c = p[0];
    // (max and min as comparisons, not a number taken as the library's do:
    // its calls cost more than the root; a zero's sign does not reach the
    // root's value)
    const double b2 = b * b - 4.0 * a * c;
    const double disc = b2 > 0.0 ? b2 : 0.0;
    const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
    const double r1 = q / a, r2 = q != 0.0 ? c / q : r1;
    auto gap = [&](double r) { return r < lo ? lo - r : r > hi ? r - hi : 0.0; };
    double r = gap(r1) <= gap(r2) ? r1 : r2;
    r = r >= lo ? r : lo;  // (not a number: lo, as the library's max)
    r = r <= hi ? r : hi;
    const double f = horner(p, 2, r), df = b + 2.0 * a * r;
    if (f != 0.0 && df != 0.0) {
        const double s = r - f / df;
        if (lo <= s && s <= hi && std::fabs(horner(p, 2, s)) < std::fabs(f))
            r = s;
    }
    return r;
}

// nk_poly_roots(c, 1, a, 0, b, 0, roots) written out: the root of a line
// strictly inside (a, b) with the same normalising and tolerance.
static int line_root_open(const double* c, double a, double b, double* roots)
{
    double S = 0.0;
    S += std::fabs(c[0]);
    S += std::fabs(c[1]);
    const double v = (std::fabs(a) + std::fabs(b)) * 2 * nk_tol.eps;
    if (v >= S)
        return -1;
    const double p0 = c[0] / S, p1 = c[1] / S;
    if (std::fabs(p1) < v)
        return 0;
    const double r = -p0 / p1;
    if (!(a < r - v && r + v < b))
        return 0;
    roots[0] = r;
    return 1;
}

// nk_poly_roots with the root of p (degree n) on a monotone piece
// [left, right] of opposite end values fl, fr found by piece(p, n, left,
// right, fl, fr).
// (Deg: int, or the degree as a compile-time constant, the same operations
// with the loops over the coefficients laid out when compiled)
template <class Piece, class Deg>
static int poly_roots_deg(const double* c, Deg d, double a, int incl_a, double b, int incl_b,
                          double* roots, Piece piece)
{
    double S = 0.0;
    for (int i = 0; i <= d; ++i)
        S += std::fabs(c[i]);
    const double v = (std::fabs(a) + std::fabs(b)) * (d + 1) * nk_tol.eps;
    if (d < 0 || v >= S)
        return -1;
    double local[3 * 22];
    std::vector<double> heap;
    double* p = local;
    if (d > 20) {
        heap.resize(3 * ((size_t)d + 2));
        p = heap.data();
    }
    double* dp = p + (d + 2);
    double* crit = dp + (d + 2);
    for (int i = 0; i <= d; ++i)
        p[i] = c[i] / S;
    int n = d;
    while (n > 0 && std::fabs(p[n]) < v)
        --n;
    if (n == 0)
        return 0;
    int count = 0;
    // The caller has room for d + 1 roots, whatever the values hold.
    auto record = [&](double r) {
        if (count <= d)
            roots[count++] = r;
    };
    if (n == 1) {
        double r = -p[0] / p[1];
        const bool lo_ok = incl_a ? a < r + v : a < r - v;
        const bool hi_ok = incl_b ? r - v < b : r + v < b;
        if (!(lo_ok && hi_ok))
            return 0;
        if (r < a && incl_a)
            r = a;
        if (r > b && incl_b)
            r = b;
        record(r);
        return count;
    }
    for (int i = 1; i <= n; ++i)
        dp[i - 1] = i * p[i];
    // (a quadratic's critical point without the general search's set-up)
    const int k = n == 2 ? line_root_open(dp, a, b, crit) : nk_poly_roots(dp, n - 1, a, 0, b, 0, crit);
    if (k < 0)
        return 0;
    // The critical points split [a, b] into intervals on which p is
    // monotone: each holds at most one root, found where the sign changes.
    double left = a, fl = horner(p, n, a);
    if (std::fabs(fl) <= v && incl_a)
        record(a);
    bool end_root = false;
    for (int i = 0; i <= k && count <= n; ++i) {
        const bool last = i == k;
        const double right = last ? b : crit[i];
        const double fr = horner(p, n, right);
        if (end_root && !last) {
            end_root = false;
        } else {
            end_root = false;
            if (std::fabs(fr) <= v) {
                if (!last) {
                    record(right);
                    end_root = true;
                } else if (incl_b) {
                    record(right);
                }
            } else if (opposite(fl, fr)) {
                // As nk_poly_zero, with the end values already known.
                double r;
                if (std::fabs(fl) < nk_tol.eps)
                    r = left;
                else if (std::fabs(fr) < nk_tol.eps)
                    r = right;
                else
                    r = piece(p, n, left, right, fl, fr);
                if (count > 0 && r <= roots[count - 1] + v)
                    roots[count - 1] = 0.5 * (roots[count - 1] + r);
                else
                    record(r);
            }
        }
        fl = fr;
        left = right;
    }
    return count;
}

template <class Piece>
static int poly_roots_by(const double* c, int d, double a, int incl_a, double b, int incl_b,
                         double* roots, Piece piece)
{
    // (a line and a quadratic, the closed-form intersections' commonest)
    if (d == 1)
        return poly_roots_deg(c, std::integral_constant<int, 1>{}, a, incl_a, b, incl_b, roots,
                              piece);
    if (d == 2)
        return poly_roots_deg(c, std::integral_constant<int, 2>{}, a, incl_a, b, incl_b, roots,
                              piece);
    return poly_roots_deg(c, d, a, incl_a, b, incl_b, roots, piece);
}

// The general search on a monotone piece: Brent's.
static double brent_piece(const double* p, int n, double left, double right, double fl, double fr)
{
    return nk_brent(left, right, fl, fr, 0.0, [&](double x) { return horner(p, n, x); });
}

int nk_poly_roots(const double* c, int d, double a, int incl_a, double b, int incl_b,
                  double* roots)
{
    return poly_roots_by(c, d, a, incl_a, b, incl_b, roots, brent_piece);
}

int nk_poly_roots_cf(const double* c, int d, double a, int incl_a, double b, int incl_b,
                     double* roots)
{
    return poly_roots_by(c, d, a, incl_a, b, incl_b, roots,
                         [](const double* p, int n, double left, double right, double fl, double fr) {
                             return n == 2 ? quad_root_in(p, left, right)
                                           : brent_piece(p, n, left, right, fl, fr);
                         });
}

int nk_poly_roots_seq(const double* c, int d, double a, int incl_a, double b, int incl_b,
                      double* roots)
{
    enum { MAXD = 32 };
    if (d < 0 || d > MAXD)
        return -1;
    const double tol = (std::fabs(a) + std::fabs(b)) * nk_tol.eps10;
    double D[MAXD + 1][MAXD + 1];
    if (nk_poly_norm(c, D[0], d + 1) != 0)
        return -1;
    int n = d;
    while (n > 0 && !(std::fabs(D[0][n]) > nk_tol.eps))
        --n;
    if (n == 0)
        return 0;
    for (int L = 1; L < n; ++L)
        nk_poly_der_n(D[L - 1], n - L + 1, D[L]);
    // Roots of D_L from the roots of D_{L+1}, from the line up to p.
    double r[2][MAXD + 2];
    int nr[2] = {0, 0}, cur = 0;
    for (int L = n - 1; L >= 0; --L) {
        const int deg = n - L, prev = cur;
        cur = 1 - cur;
        nr[cur] = 0;
        const double* q = D[L];
        int sp = nk_sign_tol(nk_poly_eval(q, deg, a), 0.0);
        double left = a;
        for (int k = 0; k <= nr[prev]; ++k) {
            const bool at_b = k == nr[prev];
            const double x = at_b ? b : r[prev][k];
            const int s = nk_sign_tol(nk_poly_eval(q, deg, x), at_b ? 0.0 : nk_tol.eps10);
            if (sp != 0 && nr[cur] <= deg) {
                if (s == 0) {
                    r[cur][nr[cur]++] = x;
                } else if (s != sp) {
                    const double z = nk_poly_zero(q, deg, left, x);
                    if (!(k == 0 && z - a < tol))
                        r[cur][nr[cur]++] = z;
                }
            }
            sp = s;
            left = x;
        }
        if (nr[cur] > 0 && b - r[cur][nr[cur] - 1] < tol)
            --nr[cur];
    }
    const double* p = D[0];
    const double* in = r[cur];
    const int ni = nr[cur];
    int count = 0;
    const double fa = nk_poly_eval(p, n, a), fb = nk_poly_eval(p, n, b);
    if (incl_a && nk_sign_tol(fa, nk_tol.eps10) == 0 &&
        (ni == 0 || std::fabs(fa) < std::fabs(nk_poly_eval(p, n, 0.5 * (in[0] + a)))))
        roots[count++] = a;
    for (int i = 0; i < ni && count <= d; ++i)
        roots[count++] = in[i];
    if (incl_b && count <= d && nk_sign_tol(fb, nk_tol.eps10) == 0 &&
        (ni == 0 || std::fabs(fb) < std::fabs(nk_poly_eval(p, n, 0.5 * (in[ni - 1] + b)))))
        roots[count++] = b;
    return count;
}

int nk_poly_root_near(const double* c, int d, double x)
{
    const double k = nk_tol.knot;
    std::vector<double> roots((size_t)(d < 0 ? 1 : d + 1));
    const int n = nk_poly_roots_seq(c, d, x - 2 * k, 1, x + 2 * k, 1, roots.data());
    for (int i = 0; i < n; ++i)
        if (std::fabs(roots[(size_t)i] - x) <= k)
            return 1;
    return 0;
}
