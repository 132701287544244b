// nk_pcrv_fit: a curve known only by a callback (point and tangent at a
// parameter) fitted by a tangent-continuous non-rational cubic spline. The
// function range is halved until the cubic of each piece, built from the
// piece's end points and end tangents, passes within the tolerance of the
// function's points at a quarter, the middle and three quarters of the
// piece; the accepted sample points with their unit tangents are then
// joined by one C1 cubic Hermite spline knotted by chord length.
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>
#include <vector>

namespace {

struct Sample {
    double t;
    double P[3];
    double D[3];
};

struct Fit {
    NK_PCRV_FN fn;
    void* data;
    int back;    // 1: the fit runs towards smaller t, tangents negated
    double tol;
    int failed;  // a piece could not be analysed or was cut off by depth
    std::vector<Sample> out;
};

// Deeper halving than this cannot be needed by a curve with finite
// curvature; it bounds the work on a function that never converges.
constexpr int kMaxDepth = 30;

// The function at t with a unit tangent along the fit: 1, or 0 when the
// tangent vanishes or a value is not finite.
int sample(Fit& f, double t, Sample& s)
{
    s.t = t;
    nk_v_zero(s.P, 3);
    nk_v_zero(s.D, 3);
    f.fn(t, f.data, s.P, s.D);
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(s.P[i]) || !std::isfinite(s.D[i]))
            return 0;
    if (f.back)
        nk_v_neg(s.D, s.D, 3);
    return nk_v_unit(s.D, 3);
}

// Point and first derivative of the cubic Bezier B at s in [0, 1].
void bez(const double (*B)[3], double s, double* P, double* dP)
{
    const double r = 1.0 - s;
    for (int i = 0; i < 3; ++i) {
        P[i] = r * r * r * B[0][i] + 3.0 * r * r * s * B[1][i] + 3.0 * r * s * s * B[2][i] +
               s * s * s * B[3][i];
        dP[i] = 3.0 * (r * r * (B[1][i] - B[0][i]) + 2.0 * r * s * (B[2][i] - B[1][i]) +
                       s * s * (B[3][i] - B[2][i]));
    }
}

// Distance of Q from the cubic B, by Newton's method on the foot
// parameter from the start s.
double bez_dist(const double (*B)[3], const double* Q, double s)
{
    double P[3], dP[3], w[3];
    for (int it = 0; it < 12; ++it) {
        bez(B, s, P, dP);
        nk_v_sub(Q, P, w, 3);
        const double d2 = nk_v_dot(dP, dP, 3);
        if (d2 < 1e-300)
            break;
        double ds = nk_v_dot(w, dP, 3) / d2;
        if (std::fabs(ds) > 0.25)
            ds = ds > 0 ? 0.25 : -0.25;
        s = std::fmin(1.0, std::fmax(0.0, s + ds));
        if (std::fabs(ds) < 1e-14)
            break;
    }
    bez(B, s, P, dP);
    return nk_v_dist(P, Q, 3);
}

// The Hermite cubic of the piece a-b in Bezier form (inner points a third
// of the chord along the end tangents).
void piece_bez(const Sample& a, const Sample& b, double (*B)[3])
{
    const double h = nk_v_dist(a.P, b.P, 3) / 3.0;
    nk_v_copy(a.P, B[0], 3);
    nk_v_add_sc(a.P, h, a.D, B[1], 3);
    nk_v_add_sc(b.P, -h, b.D, B[2], 3);
    nk_v_copy(b.P, B[3], 3);
}

// Appends the accepted samples after a (exclusive) up to b (inclusive).
void refine(Fit& f, const Sample& a, const Sample& b, int depth)
{
    Sample m;
    const double tm = 0.5 * (a.t + b.t);
    if (!sample(f, tm, m)) {
        f.failed = 1;
        f.out.push_back(b);
        return;
    }
    bool ok = nk_v_dist(a.P, b.P, 3) > nk_tol.dist;
    if (ok) {
        double B[4][3];
        piece_bez(a, b, B);
        static const double frac[3] = {0.25, 0.5, 0.75};
        for (int i = 0; i < 3 && ok; ++i) {
            Sample q;
            if (i == 1)
                q = m;
            else if (!sample(f, a.t + frac[i] * (b.t - a.t), q)) {
                ok = false;
                break;
            }
            ok = bez_dist(B, q.P, frac[i]) <= f.tol;
        }
    }
    if (ok) {
        f.out.push_back(b);
        return;
    }
    if (depth >= kMaxDepth) {
        f.failed = 1;
        f.out.push_back(b);
        return;
    }
    refine(f, a, m, depth + 1);
    refine(f, m, b, depth + 1);
}

}  // namespace

NK_SPLINE* nk_pcrv_fit_cub(double t_a, double t_b, NK_PCRV_FN fn, void* data, double tol, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!fn || !std::isfinite(t_a) || !std::isfinite(t_b) || t_a == t_b) {
        *err = 5;
        return nullptr;
    }
    Fit f{fn, data, t_a > t_b ? 1 : 0, tol > 0.0 ? 0.75 * tol : 0.75 * nk_tol.dist, 0, {}};
    Sample a, b;
    if (!sample(f, t_a, a))
        *err = 1;
    if (!sample(f, t_b, b) && !*err)
        *err = 2;
    if (*err)
        return nullptr;
    f.out.push_back(a);
    const int closed = nk_v_dist(a.P, b.P, 3) < nk_tol.dist;
    if (closed) {
        // A closed function curve is fitted in two halves.
        Sample m;
        if (!sample(f, 0.5 * (t_a + t_b), m)) {
            *err = 7;
            return nullptr;
        }
        if (nk_v_dist(m.P, a.P, 3) < nk_tol.dist)
            return nullptr;
        refine(f, a, m, 1);
        refine(f, m, b, 1);
    } else {
        refine(f, a, b, 0);
    }
    if (f.failed)
        *err = 6;
    // Knots by chord length; a sample that repeats its predecessor (a
    // function that stalls) is dropped, the curve's end kept.
    std::vector<Sample>& s = f.out;
    std::vector<Sample> keep;
    keep.push_back(s[0]);
    for (size_t i = 1; i < s.size(); ++i) {
        if (nk_v_dist(s[i].P, keep.back().P, 3) > 1e-12)
            keep.push_back(s[i]);
        else if (i + 1 == s.size() && keep.size() > 1)
            keep.back() = s[i];
    }
    if (keep.size() < 2) {
        *err = 5;
        return nullptr;
    }
    const size_t k = keep.size();
    std::vector<double> t(k), vals(6 * k);
    std::vector<NK_DRV_NODE> nd(2 * k);
    t[0] = 0.0;
    for (size_t i = 0; i < k; ++i) {
        if (i > 0)
            t[i] = t[i - 1] + nk_v_dist(keep[i - 1].P, keep[i].P, 3);
        nk_v_copy(keep[i].P, &vals[6 * i], 3);
        nk_v_copy(keep[i].D, &vals[6 * i + 3], 3);
    }
    for (size_t i = 0; i < k; ++i)
        for (size_t j = 0; j < 2; ++j) {
            NK_DRV_NODE& q = nd[2 * i + j];
            q.Pw = &vals[6 * i + 3 * j];
            q.unext = j == 0 ? &nd[2 * i + 1] : nullptr;
            q.vnext = i + 1 < k ? &nd[2 * (i + 1) + j] : nullptr;
            q.uprev = j == 1 ? &nd[2 * i] : nullptr;
            q.vprev = i > 0 ? &nd[2 * (i - 1) + j] : nullptr;
        }
    NK_SPLINE* bs = nk_bs_hermite((int)k, 1, 3, t.data(), nd.data());
    if (!bs) {
        *err = 5;
        return nullptr;
    }
    if (closed)
        bs->form = 1;
    return bs;
}

// ---- the conic fitter ------------------------------------------------------------
//
// A chain of rational quadratic spans: each span runs through the
// function's end points with its end tangents and through a shoulder point
// (where the function crosses the plane halfway along the chord); spans are
// halved until the shoulder points of both halves lie on the span.

namespace {

const double kZeroTan2 = 4.930380657631324e-32;  // 2^-104: a zero tangent's square
const double kFlat = 1.4901161193847656e-08;     // 2^-26
const double kEps52 = 2.220446049250313e-16;

struct Conic {
    NK_PCRV_FN fn;
    void* data;
    const double* N;  // plane normal (3-D fit) or NULL (2-D)
    int dim;
    int back;         // derivatives negated: the fit runs towards smaller t
    double tol;       // three quarters of the caller's tolerance
    int failed;       // a half could not be analysed or depth ran out
};

// One span under work. End data are the parent's: P0, D0 at the start,
// P1, D1 at the end (unit tangents along the fit).
struct CPiece {
    double P0[3], D0[3], P1[3], D1[3];
    double Pm[3], Dm[3];      // shoulder point and tangent
    double ta = 0, tb = 0;    // range of the function parameter
    double tf = 0;            // the shoulder's function parameter
    double t0 = 0, tm = 0, t1 = 0;  // the span's own parameters
    int type = 0;             // 0 split, 1 straight, 2 conic
    double M[3];              // middle control point and weight
    double w = 1.0;
};

struct CSpan {
    double P0[3], M[3], P1[3];
    double w, t0, t1;
};

// Point and unit tangent (along the fit) of the function at t; 0 for a
// zero tangent or values that are not finite.
int conic_eval(const Conic& c, double t, double* P, double* D)
{
    double p[3] = {0, 0, 0}, d[3] = {0, 0, 0};
    c.fn(t, c.data, p, d);
    for (int i = 0; i < 3; ++i) {
        P[i] = i < c.dim ? p[i] : 0.0;
        D[i] = i < c.dim ? (c.back ? -d[i] : d[i]) : 0.0;
        if (!std::isfinite(P[i]) || !std::isfinite(D[i]))
            return 0;
    }
    const double l2 = nk_v_dot(D, D, c.dim);
    if (!(l2 >= kZeroTan2))
        return 0;
    nk_v_scale(1.0 / std::sqrt(l2), D, D, c.dim);
    return 1;
}

struct ChordPlane {
    const Conic* c;
    const double* M;
    const double* u;
};

// Signed distance of the function's point at t from the chord's middle
// plane.
double chord_plane(double t, void* data)
{
    const ChordPlane* a = (const ChordPlane*)data;
    double P[3] = {0, 0, 0}, D[3] = {0, 0, 0};
    a->c->fn(t, a->c->data, P, D);
    double g = 0.0;
    for (int i = 0; i < a->c->dim; ++i)
        g += (P[i] - a->M[i]) * a->u[i];
    return std::isfinite(g) ? g : 0.0;
}

// Shoulder, type and shape of one span: 0, or 1 for a chord shorter than
// 1e-6, 2 when no shoulder (or no conic through it) is found.
int conic_piece(const Conic& c, CPiece& p)
{
    const int n = c.dim;
    double M[3] = {0, 0, 0}, u[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        M[i] = 0.5 * (p.P0[i] + p.P1[i]);
        u[i] = p.P1[i] - p.P0[i];
    }
    const double len = nk_v_len(u, n);
    if (!(len >= 1e-6))
        return 1;
    nk_v_scale(1.0 / len, u, u, n);
    // The shoulder: where the function crosses the chord's middle plane.
    ChordPlane a = {&c, M, u};
    const double ga = chord_plane(p.ta, &a), gb = chord_plane(p.tb, &a);
    double t;
    if (std::fabs(ga) < kEps52)
        t = p.ta;
    else if (std::fabs(gb) < kEps52)
        t = p.tb;
    else if ((ga > 0) == (gb > 0))
        return 2;
    else if (p.ta < p.tb)
        t = nk_zeroin2(p.ta, p.tb, ga, gb, 0.0, chord_plane, &a);
    else
        t = nk_zeroin2(p.tb, p.ta, gb, ga, 0.0, chord_plane, &a);
    if (!std::isfinite(t) || !conic_eval(c, t, p.Pm, p.Dm))
        return 2;
    p.tf = t;
    // Heights along q (the chord's normal in the plane) at which the end
    // tangent lines cross the line M + s q, and the shoulder's.
    double q[3] = {0, 0, 0};
    if (c.N)
        nk_v_cross(c.N, u, q);
    else
        q[0] = -u[1], q[1] = u[0];
    const double c0 = nk_v_dot(q, p.D0, n), c1 = nk_v_dot(q, p.D1, n);
    const double f0 = 1.0 - c0 * c0, f1 = 1.0 - c1 * c1;
    double m0[3], m1[3], mo[3];
    nk_v_sub(M, p.P0, m0, n);
    nk_v_sub(M, p.P1, m1, n);
    nk_v_sub(p.Pm, M, mo, n);
    p.type = 0;
    if (std::fabs(f0) > kFlat && std::fabs(f1) > kFlat) {
        const double h0 = (c0 * nk_v_dot(m0, p.D0, n) - nk_v_dot(m0, q, n)) / f0;
        const double h1 = (c1 * nk_v_dot(m1, p.D1, n) - nk_v_dot(m1, q, n)) / f1;
        const double o = nk_v_dot(mo, q, n);
        if (std::fabs(h0) < c.tol && std::fabs(h1) < c.tol && std::fabs(o) < c.tol)
            p.type = 1;
        else if ((h0 > 1e-5 && h1 > 1e-5 && o > 1e-6 && o < std::fmin(h0, h1) - 1e-6) ||
                 (h0 < -1e-5 && h1 < -1e-5 && o > std::fmax(h0, h1) + 1e-6 && o < -1e-6))
            p.type = 2;
    }
    nk_v_copy(p.Pm, p.M, 3);
    p.w = 1.0;
    if (p.type == 2) {
        int e = 0;
        const int ok = c.N ? nk_conic_tan_w3(p.P0, p.D0, p.Pm, p.P1, p.D1, c.N, p.M, &p.w, &e)
                           : nk_conic_tan_2d(p.P0, p.D0, p.Pm, p.P1, p.D1, p.M, &p.w, &e);
        if (!ok || e)
            return 2;
    }
    return 0;
}

// Point and derivative (by r in [0, 1]) of the rational quadratic span.
void conic_at(const CPiece& p, int n, double r, double* C, double* dC)
{
    const double b0 = (1 - r) * (1 - r), b1 = 2 * r * (1 - r) * p.w, b2 = r * r;
    const double d0 = -2 * (1 - r), d1 = 2 * (1 - 2 * r) * p.w, d2 = 2 * r;
    const double W = b0 + b1 + b2, dW = d0 + d1 + d2;
    for (int i = 0; i < n; ++i) {
        const double A = b0 * p.P0[i] + b1 * p.M[i] + b2 * p.P1[i];
        const double dA = d0 * p.P0[i] + d1 * p.M[i] + d2 * p.P1[i];
        C[i] = A / W;
        dC[i] = (dA * W - A * dW) / (W * W);
    }
}

// 1 when the half's shoulder point lies within tol of the span's point in
// the plane through it normal to its tangent (searched from the half's
// middle); a failed search passes and marks the fit.
int conic_half_on(Conic& c, const CPiece& p, const CPiece& h)
{
    const int n = c.dim;
    double r = (h.tm - p.t0) / (p.t1 - p.t0), C[3], dC[3], w[3];
    for (int it = 0; it < 50; ++it) {
        conic_at(p, n, r, C, dC);
        nk_v_sub(C, h.Pm, w, n);
        const double g = nk_v_dot(w, h.Dm, n), dg = nk_v_dot(dC, h.Dm, n);
        if (!(std::fabs(dg) > 0.0))
            break;
        const double dr = g / dg;
        r -= dr;
        if (!std::isfinite(r) || r < -0.5 || r > 1.5)
            break;
        if (std::fabs(dr) * nk_v_len(dC, n) < 0.01 * nk_tol.dist) {
            conic_at(p, n, r, C, dC);
            return nk_v_dist(C, h.Pm, n) <= c.tol;
        }
    }
    c.failed = 1;
    return 1;
}

CSpan span_of(const CPiece& p)
{
    CSpan s;
    nk_v_copy(p.P0, s.P0, 3);
    nk_v_copy(p.M, s.M, 3);
    nk_v_copy(p.P1, s.P1, 3);
    s.w = p.w;
    s.t0 = p.t0;
    s.t1 = p.t1;
    return s;
}

// The halves of p sharing its end data: [P0, Pm] and [Pm, P1].
void conic_halves(const CPiece& p, CPiece& h1, CPiece& h2)
{
    h1 = CPiece();
    h2 = CPiece();
    nk_v_copy(p.P0, h1.P0, 3), nk_v_copy(p.D0, h1.D0, 3);
    nk_v_copy(p.Pm, h1.P1, 3), nk_v_copy(p.Dm, h1.D1, 3);
    nk_v_copy(p.Pm, h2.P0, 3), nk_v_copy(p.Dm, h2.D0, 3);
    nk_v_copy(p.P1, h2.P1, 3), nk_v_copy(p.D1, h2.D1, 3);
    h1.ta = p.ta, h1.tb = p.tf, h2.ta = p.tf, h2.tb = p.tb;
    h1.t0 = p.t0, h1.t1 = p.tm, h2.t0 = p.tm, h2.t1 = p.t1;
    h1.tm = 0.5 * (h1.t0 + h1.t1);
    h2.tm = 0.5 * (h2.t0 + h2.t1);
}

// Refines the span of p, appending the accepted spans.
void conic_refine(Conic& c, const CPiece& p, int depth, std::vector<CSpan>& out)
{
    CPiece h1, h2;
    conic_halves(p, h1, h2);
    if (depth >= kMaxDepth || conic_piece(c, h1) != 0 || conic_piece(c, h2) != 0) {
        c.failed = 1;
        out.push_back(span_of(p));
        return;
    }
    if (p.type == 1 && h1.type == 1 && h2.type == 1) {
        // Straight: two spans, the C1 quadratic through the shoulder's knot.
        double A[3], B[3], X[3];
        nk_v_add_sc(p.P0, 0.5 * (p.tm - p.t0), p.D0, A, c.dim);
        nk_v_add_sc(p.P1, -0.5 * (p.t1 - p.tm), p.D1, B, c.dim);
        for (int i = 0; i < 3; ++i)
            X[i] = ((p.t1 - p.tm) * A[i] + (p.tm - p.t0) * B[i]) / (p.t1 - p.t0);
        CSpan a = span_of(p), b = span_of(p);
        nk_v_copy(A, a.M, 3), nk_v_copy(X, a.P1, 3);
        nk_v_copy(X, b.P0, 3), nk_v_copy(B, b.M, 3);
        a.w = b.w = 1.0;
        a.t1 = b.t0 = p.tm;
        out.push_back(a);
        out.push_back(b);
        return;
    }
    if (p.type == 2 && conic_half_on(c, p, h1) && conic_half_on(c, p, h2)) {
        out.push_back(span_of(p));
        return;
    }
    conic_refine(c, h1, depth + 1, out);
    conic_refine(c, h2, depth + 1, out);
}

// The spans joined into one spline (NULL when none or memory runs out).
NK_SPLINE* conic_join(const std::vector<CSpan>& spans, int dim)
{
    NK_SPLINE* bs = nullptr;
    for (const CSpan& s : spans) {
        NK_SPLINE* b = nk_bs_conic(s.P0, s.M, s.P1, s.w, &s.t0, &s.t1, dim, 0);
        if (!b) {
            nk_bs_free(&bs);
            return nullptr;
        }
        if (!bs) {
            bs = b;
            continue;
        }
        nk_bs_join(bs, &b);  // consumes b, answering the form
        if (b) {
            nk_bs_free(&b);
            nk_bs_free(&bs);
            return nullptr;
        }
    }
    return bs;
}

// One range of the function fitted (a closed one in two halves): the spans
// appended, or an err code (1 zero tangent, 2 a half failed, 3 the first
// span failed; 4 a refinement failure is left in c.failed).
int conic_range(Conic& c, double ta, double tb, bool top, std::vector<CSpan>& out)
{
    CPiece p;
    if (!conic_eval(c, ta, p.P0, p.D0) || !conic_eval(c, tb, p.P1, p.D1))
        return 1;
    if (top && nk_v_dist(p.P0, p.P1, c.dim) < 1e-6) {
        double Pm[3], Dm[3];
        const double h = 0.5 * (ta + tb);
        if (!conic_eval(c, h, Pm, Dm) ||
            nk_v_dist(p.P0, Pm, c.dim) + nk_v_dist(Pm, p.P1, c.dim) < 1e-6)
            return -1;
        if (conic_range(c, ta, h, false, out) != 0 || conic_range(c, h, tb, false, out) != 0)
            return 2;
        return 0;
    }
    p.ta = ta, p.tb = tb;
    if (conic_piece(c, p) != 0)
        return 3;
    const double t0 = out.empty() ? 0.0 : out.back().t1;
    p.t0 = t0;
    p.tm = t0 + nk_v_dist(p.P0, p.Pm, c.dim);
    p.t1 = p.tm + nk_v_dist(p.Pm, p.P1, c.dim);
    conic_refine(c, p, 0, out);
    return 0;
}

}  // namespace

NK_SPLINE* nk_pcrv_fit_conic(double t_a, double t_b, NK_PCRV_FN fn, void* data, const double* N,
                             double tol, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!fn || !std::isfinite(t_a) || !std::isfinite(t_b) || t_a == t_b || !(tol > 0.0)) {
        *err = 3;
        return nullptr;
    }
    double n[3];
    if (N) {
        nk_v_copy(N, n, 3);
        if (!nk_v_unit(n, 3)) {
            *err = 3;
            return nullptr;
        }
    }
    Conic c{fn, data, N ? n : nullptr, N ? 3 : 2, !(t_b >= t_a) ? 1 : 0, 0.75 * tol, 0};
    std::vector<CSpan> spans;
    const int rc = conic_range(c, t_a, t_b, true, spans);
    if (rc < 0)
        return nullptr;
    if (rc > 0) {
        *err = rc;
        return nullptr;
    }
    NK_SPLINE* bs = conic_join(spans, c.dim);
    if (!bs) {
        *err = 3;
        return nullptr;
    }
    if (nk_v_dist(spans.front().P0, spans.back().P1, c.dim) < 1e-6)
        bs->form = 1;
    if (c.failed)
        *err = 4;
    nk_set_bs_box(bs);
    return bs;
}
