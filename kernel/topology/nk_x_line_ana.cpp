// nk_x_line_ana: a straight line against a plane, cylinder, cone, sphere or
// torus, answered with points and parameters only. The surface's implicit
// function along the line is a polynomial in the line parameter (of degree
// 1, 2 or 4), solved in closed form (the torus's quartic by Newton steps
// between the roots of its derivatives); its real roots are the crossings,
// the roots of its derivative the closest approaches (kept when within the
// tolerance: touches). Each point is placed on the surface by the
// surface's closed-form inverse, the foot-point search serving for points
// off the patch by a hair, as the record path places its records. No
// record, side code or knot-line crossing is made: callers that need those
// run nk_x_cs_eps.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_pt_on_ana.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_v3.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr double KDIST = 1e-6;  // the least distance tolerance

// (the small steps below are laid into their callers: a call costs about
// what they do)
#define ZK_INLINE __attribute__((always_inline)) inline

// The hits found so far, with the line they lie on.
struct Work {
    const double* P;
    const double* D;
    double t0, t1;
    NK_SURFACE* srf;
    int kind;
    const NK_SRF_ANA* a;
    double tol;   // max(eps, 1e-6)
    double dlen;  // |D|
    NK_LNX_HIT* hit;
    int uv;       // 1: every hit gets its surface parameters
    double gap;   // the parameter step of one distance tolerance
    int n = 0;
    int whole = -1;  // whole() once asked
    // F = qa t^2 + 2 qb t + qc along the line for a sphere or cylinder of
    // radius qr (round): F + qr^2 is the squared distance from the centre or
    // axis.
    bool round = false;
    double qa = 0.0, qb = 0.0, qc = 0.0, qr = 0.0;
};

// A and B within 1e-10 scale of each other.
ZK_INLINE bool same_pt(const double* A, const double* B, double scale)
{
    double d = 0.0;
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
        d += (A[i] - B[i]) * (A[i] - B[i]);
    return d <= 1e-20 * scale * scale;
}

// The section's conic spans close on themselves (a whole circle).
ZK_INLINE bool closed_section(const NK_CONIC_SPAN* sp, int n, double r)
{
    return n >= 1 && n <= 5 && same_pt(sp[0].P0, sp[n - 1].P2, r);
}

// The axial offset d of X along the unit A from C, against [0, L] as the
// closed-form inverse snaps it: 1 within, 0 farther than tol outside, -1
// between (for the foot-point search to decide).
ZK_INLINE int axial_in(const double* X, const double* C, const double* A, double L, double tol)
{
    const double d = nk_v3_difdot(X, C, A);
    const double rel = L * 1e-10;
    if (d >= -rel && d <= L + rel)
        return 1;
    return d < -tol || d > L + tol ? 0 : -1;
}

// Whether the patch is whole about its axis: a cylinder or cone whose
// section is a whole circle, a sphere whose parallels are whole circles
// and whose meridian runs from pole to pole.
bool whole(const Work& w)
{
    switch (w.kind) {
    case 2:
        return closed_section(w.a->cyl.spans, w.a->cyl.nspan, w.a->cyl.r);
    case 3:
        return w.a->cne.L != 0.0 && closed_section(w.a->cne.spans, w.a->cne.nspan, w.a->cne.r2);
    case 4: {
        const NK_SRF_SPH& s = w.a->sph;
        const bool au = s.code == 1;
        const NK_CONIC_SPAN* mer = au ? s.vspans : s.uspans;
        const NK_CONIC_SPAN* par = au ? s.uspans : s.vspans;
        const int nm = au ? s.nv : s.nu, np = au ? s.nu : s.nv;
        if (nm < 1 || nm > 5 || !closed_section(par, np, s.r))
            return false;
        for (const double* E : {mer[0].P0, mer[nm - 1].P2}) {
            double T[3];
            nk_v3_sub(E, s.C, T);
            nk_v3_axmy(nk_v3_dot(T, s.A), s.A, T);
            if (nk_v3_dot(T, T) > 1e-20 * s.r * s.r)
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

// Whether the point X of the analytic surface lies on its patch, without
// its parameters: 1 on, 0 off, -1 not known (the inverse decides). Known
// on whole patches (above) away from a cone's apex.
ZK_INLINE int on_patch(Work& w, const double* X)
{
    if (w.whole < 0)
        w.whole = whole(w);
    if (!w.whole)
        return -1;
    switch (w.kind) {
    case 2:
        return axial_in(X, w.a->cyl.C0, w.a->cyl.A, w.a->cyl.L, w.tol);
    case 3: {
        const NK_SRF_CNE& c = w.a->cne;
        const int in = axial_in(X, c.C1, c.A, c.L, w.tol);
        return in == 1 && c.r1 < 1e-10 * c.L ? -1 : in;
    }
    default:
        return 1;
    }
}

// The patch parameters of the line point X: by the closed-form inverse of
// the kind, else by the foot-point search when X lies within tol of the
// surface's box. 1 when X lies on the patch.
int place(Work& w, const double* X, double* u, double* v)
{
    int e = 0, on = 0;
    switch (w.kind) {
    case 1:
        on = nk_pt_on_pln(w.srf, X, u, v, w.tol, &e);
        break;
    case 2:
    case 3:
    case 4:
        on = nk_pt_on_ana(w.srf, w.kind, w.a, X, u, v, w.tol);
        break;
    case 5:
        on = nk_pt_on_tor(w.srf, X, u, v, w.tol, &e);
        break;
    default:
        break;
    }
    if (on && !e)
        return 1;
    if (!w.srf->box || w.srf->box->max[0] < w.srf->box->min[0])
        nk_set_sbox(w.srf);
    const NK_MMBOX* b = w.srf->box;
    if (b && b->max[0] >= b->min[0])
        for (int i = 0; i < 3; ++i)
            if (X[i] < b->min[i] - w.tol || X[i] > b->max[i] + w.tol)
                return 0;
    e = 0;
    return nk_pt_srf_ep(w.srf, X, u, v, w.tol, nullptr, &e) && !e;
}

// The hit at t (touch 1 for a closest approach) when t lies on the segment
// and its point on the patch; hits stay in ascending t, one per place
// within a distance tolerance along the line.
void add(Work& w, double t, int touch)
{
    if (!(t >= w.t0 && t <= w.t1))
        return;
    int at = w.n;
    while (at > 0 && w.hit[at - 1].t > t)
        --at;
    NK_LNX_HIT* same = at > 0 && t - w.hit[at - 1].t <= w.gap ? &w.hit[at - 1]
                     : at < w.n && w.hit[at].t - t <= w.gap ? &w.hit[at]
                                                            : nullptr;
    if (same) {
        // (a crossing at a stationary point of F is a tangency)
        same->touch |= touch;
        return;
    }
    if (w.n >= NK_LNX_MAX)
        return;
    double X[3], u = 0.0, v = 0.0;
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
        X[i] = w.P[i] + t * w.D[i];
    const int on = w.uv ? -1 : on_patch(w, X);
    if (on == 0 || (on < 0 && !place(w, X, &u, &v)))
        return;
    for (int k = w.n; k > at; --k)
        w.hit[k] = w.hit[k - 1];
    NK_LNX_HIT& h = w.hit[at];
    h.t = t;
    h.uv[0] = u;
    h.uv[1] = v;
    nk_v3_copy(X, h.P);
    h.touch = touch;
    ++w.n;
}

// |signed distance| of the line point at t, or a value above tol when it
// is not available.
double ana_dist_at(const Work& w, double t)
{
    double X[3];
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
        X[i] = w.P[i] + t * w.D[i];
    int e = 0;
    const double d = nk_srf_ana_sdist_a(X, w.srf, w.a, &e);
    return e ? 2.0 * w.tol + 1.0 : std::fabs(d);
}

ZK_INLINE double dist_at(const Work& w, double t)
{
    if (!w.round)
        return ana_dist_at(w, t);
    // (F = (rho - r)(rho + r): |F| above tol (2 r + tol) is farther)
    const double F = (w.qa * t + 2.0 * w.qb) * t + w.qc;
    if (std::fabs(F) > w.tol * (2.0 * w.qr + w.tol))
        return 2.0 * w.tol + 1.0;
    const double f = F + w.qr * w.qr;
    return std::fabs(std::sqrt(f > 0.0 ? f : 0.0) - w.qr);
}

// A segment end within tol of the surface is a hit, as the record path
// keeps a span end that lies on the surface.
ZK_INLINE void ends(Work& w)
{
    for (double t : {w.t0, w.t1})
        if (dist_at(w, t) <= w.tol)
            add(w, t, 0);
}

// Whether F, of coefficients f in the segment's own parameter s in [0, 1]
// (power form, degree d) times scale, vanishes as the records decide it
// (the sum of their absolute values at most 1e-6): the line then lies
// along the surface within the tolerance, and its stretch there is for the
// records to bound.
bool vanishes(const double* f, int d, double scale)
{
    double sum = 0.0;
    for (int i = 0; i <= d; ++i)
        sum += std::fabs(f[i]);
    return sum * scale <= KDIST;
}

// F(t) = a t^2 + 2 b t + c, the implicit function along the line. round:
// a sphere or cylinder of radius r (F + r^2 is then the squared distance
// from the centre or the axis); else a cone (a may be negative), whose
// record polynomial is F times scale. 1 answered, 0 for a line lying along
// the surface.
int quadratic(Work& w, double a, double b, double c, double r, bool round, double scale = 1.0)
{
    w.round = round;
    w.qa = a;
    w.qb = b;
    w.qc = c;
    w.qr = r;
    const double S = w.t1 - w.t0;
    const double fs[3] = {(a * w.t0 + 2.0 * b) * w.t0 + c, 2.0 * (a * w.t0 + b) * S, a * S * S};
    if (vanishes(fs, 2, scale))
        return 0;
    const double disc = b * b - a * c;
    const double tx = -b / a;  // the closest approach (a stationary point of F)
    if (disc > 0.0) {
        const double s = std::sqrt(disc);
        const double q = b >= 0.0 ? -(b + s) : s - b;
        const double r0 = q / a, r1 = c / q;
        if (std::fabs(r1 - r0) * w.dlen <= w.tol) {
            // Crossings nearer than a distance tolerance: a tangency.
            add(w, tx, 1);
        } else {
            add(w, r0, 0);
            add(w, r1, 0);
        }
    }
    if (w.t0 <= tx && tx <= w.t1) {
        // The closest approach within tol (a touch, or the middle of a
        // short chord).
        if (dist_at(w, tx) <= w.tol)
            add(w, tx, 1);
    }
    ends(w);
    return 1;
}

// Coefficients of the line's radial square about the axis (point C, unit
// A): rho^2 = ra t^2 + 2 rb t + rc; the axial offset z = z0 + zd t.
ZK_INLINE void radial(const Work& w, const double* C, const double* A, double* ra, double* rb, double* rc,
            double* z0, double* zd)
{
    double W[3];
    nk_v3_sub(w.P, C, W);
    const double wa = nk_v3_dot(W, A), da = nk_v3_dot(w.D, A);
    double WR[3], DR[3];
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        WR[i] = W[i] - wa * A[i];
        DR[i] = w.D[i] - da * A[i];
    }
    *ra = nk_v3_dot(DR, DR);
    *rb = nk_v3_dot(WR, DR);
    *rc = nk_v3_dot(WR, WR);
    *z0 = wa;
    *zd = da;
}

int cylinder(Work& w, const double* C, const double* A, double r)
{
    double ra, rb, rc, z0, zd;
    radial(w, C, A, &ra, &rb, &rc, &z0, &zd);
    return quadratic(w, ra, rb, rc - r * r, r, true);
}

int sphere(Work& w, const NK_SRF_SPH& s)
{
    double W[3];
    nk_v3_sub(w.P, s.C, W);
    return quadratic(w, nk_v3_dot(w.D, w.D), nk_v3_dot(W, w.D), nk_v3_dot(W, W) - s.r * s.r, s.r,
                     true);
}

// The cone from its larger end (centre B, radius r) toward the apex at
// distance L along the unit D: rho^2 - k^2 (L - z)^2 with k = r / L. Only a
// cone whose radii agree to rounding is its cylinder, as for the records.
int cone(Work& w, const NK_SRF_CNE& c)
{
    if (nk_cne_as_cyl(c.r1, c.r2, c.L))
        return cylinder(w, c.C1, c.A, c.r1);
    const double L = c.L * c.r2 / (c.r2 - c.r1);
    const double k = c.r2 / L, kk = k * k;
    const double D[3] = {-c.A[0], -c.A[1], -c.A[2]};
    double ra, rb, rc, z0, zd;
    radial(w, c.C2, D, &ra, &rb, &rc, &z0, &zd);
    const double h = L - z0;
    return quadratic(w, ra - kk * zd * zd, rb + kk * h * zd, rc - kk * h * h, 0.0, false, L * L);
}

int plane(Work& w, const NK_SRF_PLN& p)
{
    double W[3];
    nk_v3_sub(w.P, p.O, W);
    const double h0 = nk_v3_dot(W, p.N), hd = nk_v3_dot(w.D, p.N);
    const double hs[2] = {h0 + w.t0 * hd, hd * (w.t1 - w.t0)};
    if (vanishes(hs, 1, 1.0))
        return 0;
    // (parallel to the plane: no crossing, as t is not finite)
    add(w, -h0 / hd, 0);
    ends(w);
    return 1;
}

double horner(const double* c, int d, double x)
{
    double v = c[d];
    for (int i = d - 1; i >= 0; --i)
        v = v * x + c[i];
    return v;
}

// The root of c (degree d, derivative dc) in [a, b], whose ends' values
// differ in sign (fa at a): Newton steps kept inside the shrinking
// bracket, halving when a step would leave it.
double bracketed(const double* c, const double* dc, int d, double a, double b, double fa)
{
    double x = 0.5 * (a + b);
    for (int it = 0; it < 200 && b - a > 4e-16; ++it) {
        const double f = horner(c, d, x);
        if (f == 0.0)
            return x;
        if ((f < 0.0) == (fa < 0.0))
            a = x;
        else
            b = x;
        const double df = horner(dc, d - 1, x);
        double nx = df != 0.0 ? x - f / df : 0.5 * (a + b);
        if (!(nx > a && nx < b))
            nx = 0.5 * (a + b);
        if (std::fabs(nx - x) <= 2e-16)
            return nx;
        x = nx;
    }
    return 0.5 * (a + b);
}

// The roots of c (degree d, derivative dc) in [0, 1], ascending, where c
// changes sign or vanishes, given the roots of dc there (ascending, ns of
// them): c is monotone between them. The count.
int monotone_roots(const double* c, const double* dc, int d, const double* split, int ns,
                   double* r)
{
    int n = 0;
    double a = 0.0, fa = horner(c, d, 0.0);
    if (fa == 0.0)
        r[n++] = 0.0;
    for (int i = 0; i <= ns; ++i) {
        const double b = i < ns ? split[i] : 1.0;
        if (!(b > a))
            continue;
        const double fb = horner(c, d, b);
        if (fb == 0.0)
            r[n++] = b;
        else if (fa != 0.0 && (fa < 0.0) != (fb < 0.0))
            r[n++] = bracketed(c, dc, d, a, b, fa);
        a = b;
        fa = fb;
    }
    return n;
}

// The torus's quartic on the segment's own parameter s in [0, 1] (the
// records' polynomial S^2 - 2 (R^2 + r^2) S + 4 R^2 h^2 + (R^2 - r^2)^2 with
// S the squared distance from the centre and h the height over the
// torus's plane): its roots are the crossings, those of its derivative
// the candidates for touches. Each is found between the roots of the next
// derivative, where the polynomial is monotone.
int torus(Work& w, const NK_SRF_TOR& T)
{
    const double span = w.t1 - w.t0;
    double W[3], E[3];
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        W[i] = w.P[i] + w.t0 * w.D[i] - T.C[i];
        E[i] = span * w.D[i];
    }
    // S = sa s^2 + 2 sb s + sc, h = h0 + h1 s
    const double sa = nk_v3_dot(E, E), sb = nk_v3_dot(W, E), sc = nk_v3_dot(W, W);
    const double h0 = nk_v3_dot(W, T.A), h1 = nk_v3_dot(E, T.A);
    const double RR = T.R * T.R, rr = T.r * T.r;
    const double S[3] = {sc, 2.0 * sb, sa};
    const double H[3] = {h0 * h0, 2.0 * h0 * h1, h1 * h1};
    double F[5] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            F[i + j] += S[i] * S[j];
    for (int i = 0; i < 3; ++i)
        F[i] += -2.0 * (RR + rr) * S[i] + 4.0 * RR * H[i];
    F[0] += (RR - rr) * (RR - rr);
    if (vanishes(F, 4, 1.0))
        return 0;
    // F' and F'' (leading coefficients 4 sa^2 and 12 sa^2: never 0)
    const double G[4] = {F[1], 2.0 * F[2], 3.0 * F[3], 4.0 * F[4]};
    const double K[3] = {G[1], 2.0 * G[2], 3.0 * G[3]};
    double kr[2];
    int nk = 0;
    {
        const double disc = K[1] * K[1] - 4.0 * K[2] * K[0];
        if (disc >= 0.0) {
            const double q = -0.5 * (K[1] + (K[1] >= 0.0 ? std::sqrt(disc) : -std::sqrt(disc)));
            double x0 = q / K[2], x1 = q != 0.0 ? K[0] / q : x0;
            if (x0 > x1)
                std::swap(x0, x1);
            for (double x : {x0, x1})
                if (x > 0.0 && x < 1.0)
                    kr[nk++] = x;
        }
    }
    double xr[4], cr[5];
    const int nx = monotone_roots(G, K, 3, kr, nk, xr);
    const int nc = monotone_roots(F, G, 4, xr, nx, cr);
    for (int i = 0; i < nc; ++i)
        add(w, w.t0 + cr[i] * span, 0);
    for (int i = 0; i < nx; ++i) {
        const double t = w.t0 + xr[i] * span;
        if (dist_at(w, t) <= w.tol)
            add(w, t, 1);
    }
    ends(w);
    return 1;
}

} // namespace

int nk_x_line_ana_k(const double* P, const double* D, double t0, double t1, NK_SURFACE* srf,
                    int kind, const NK_SRF_ANA* a, double eps, int uv, NK_LNX_HIT* hits, int* n)
{
    if (n)
        *n = 0;
    // (a point or direction that is not finite meets nothing: every test
    // below fails on it)
    if (!P || !D || !srf || !a || !hits || !n || !(t0 <= t1) ||
        !(kind == 1 || (kind >= 2 && kind <= 5)))
        return 0;
    const double dlen = nk_v3_len(D);
    if (!(dlen > 0.0))
        return 0;
    Work w{P, D, t0, t1, srf, kind, a, eps > KDIST ? eps : KDIST, dlen, hits, uv, KDIST / dlen};
    int ok = 0;
    switch (kind) {
    case 1:
        ok = plane(w, a->pln);
        break;
    case 2:
        ok = cylinder(w, a->cyl.C0, a->cyl.A, a->cyl.r);
        break;
    case 3:
        ok = cone(w, a->cne);
        break;
    case 4:
        ok = sphere(w, a->sph);
        break;
    default:
        ok = torus(w, a->tor);
        break;
    }
    *n = ok ? w.n : 0;
    return ok;
}

int nk_x_line_ana(const double* P, const double* D, double t0, double t1, NK_SURFACE* srf,
                  double eps, int uv, NK_LNX_HIT* hits, int* n)
{
    if (n)
        *n = 0;
    NK_SRF_ANA* a = nullptr;
    const int kind = srf ? nk_srf_ana_kind_get(srf, &a) : 0;
    return nk_x_line_ana_k(P, D, t0, t1, srf, kind, a, eps, uv, hits, n);
}
