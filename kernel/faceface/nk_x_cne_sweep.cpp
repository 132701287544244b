// nk_x_cne_sweep: the rulings of a cone patch swept by their angle theta
// and cut with a sphere, another cone or a cylinder. In a frame (X, Y, Z)
// at O fixed to the other surface, the ruling at theta runs d + u w(theta),
// w = zA + kA sin(theta) XA + kA cos(theta) YA, and the other surface is the
// quadric q0 x^2 + q1 y^2 + q2 z^2 + 2 b.p + c0 = 0; on the ruling that is
// qa u^2 + 2 m u + qc = 0 with qa = Q(w), m = Q(d, w) + b.w, qc = F(d),
// whose roots give the two branches sigma = +1 and -1.
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_x_sweep.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>

static double qf(const NK_CNE_SWEEP* f, const double* a, const double* b)
{
    return f->q[0] * a[0] * b[0] + f->q[1] * a[1] * b[1] + f->q[2] * a[2] * b[2];
}

// w, w' and w'' at theta, in frame coordinates.
static void rulings(const NK_CNE_SWEEP* f, double theta, double* w, double* w1, double* w2)
{
    const double s = f->kA * std::sin(theta), c = f->kA * std::cos(theta);
    for (int i = 0; i < 3; ++i) {
        w[i] = f->zA[i] + s * f->XA[i] + c * f->YA[i];
        w1[i] = c * f->XA[i] - s * f->YA[i];
        w2[i] = -(s * f->XA[i] + c * f->YA[i]);
    }
}

namespace {
// The quadratic on the ruling at theta and its derivatives by theta.
struct Quad {
    double w[3], w1[3], w2[3];
    double qa, qa1, qa2, m, m1, m2, D, D1, D2;
};
}  // namespace

static Quad quad(const NK_CNE_SWEEP* f, double theta)
{
    Quad r;
    rulings(f, theta, r.w, r.w1, r.w2);
    r.qa = qf(f, r.w, r.w);
    r.qa1 = 2.0 * qf(f, r.w, r.w1);
    r.qa2 = 2.0 * (qf(f, r.w1, r.w1) + qf(f, r.w, r.w2));
    r.m = qf(f, f->d, r.w) + nk_v_dot(f->b, r.w, 3);
    r.m1 = qf(f, f->d, r.w1) + nk_v_dot(f->b, r.w1, 3);
    r.m2 = qf(f, f->d, r.w2) + nk_v_dot(f->b, r.w2, 3);
    r.D = r.m * r.m - f->qc * r.qa;
    r.D1 = 2.0 * r.m * r.m1 - f->qc * r.qa1;
    r.D2 = 2.0 * (r.m1 * r.m1 + r.m * r.m2) - f->qc * r.qa2;
    return r;
}

double nk_cne_sweep_disc(const NK_CNE_SWEEP* f, double theta) { return quad(f, theta).D; }

// The ruling parameter of branch sigma: 1 with *u, 0 when the branch has
// no finite point. The root is taken in the form that does not cancel:
// where the leading coefficient vanishes (the ruling parallel to a ruling
// of the other surface) one branch stays finite and the other goes to
// infinity.
static int root(const NK_CNE_SWEEP* f, const Quad& q, int sigma, double* u)
{
    if (q.D < -1e-8)
        return 0;
    const double dbl = f->kind == 3 && q.qa > 1.0 ? 1e-12 * q.qa : f->dbl_tol;
    const double sq = q.D < dbl ? 0.0 : std::sqrt(q.D);
    const double scale = std::fabs(q.m) + sq + std::fabs(f->qc) + 1.0;
    if (sq > 0.0 && sigma * q.m > 0.0)
        *u = f->qc / (-q.m - sigma * sq);
    else if (std::fabs(q.qa) > 1e-14 * scale)
        *u = (sigma * sq - q.m) / q.qa;
    else if (q.m != 0.0)
        *u = -f->qc / (2.0 * q.m);
    else
        return 0;
    return std::isfinite(*u);
}

static void to_world(const NK_CNE_SWEEP* f, const double* p, double* P)
{
    for (int i = 0; i < 3; ++i)
        P[i] = f->O[i] + p[0] * f->X[i] + p[1] * f->Y[i] + p[2] * f->Z[i];
}

int nk_cne_sweep_pt(double theta, const NK_CNE_SWEEP* f, int sigma, double* P)
{
    const Quad q = quad(f, theta);
    double u, p[3];
    if (!root(f, q, sigma, &u)) {
        nk_v_zero(P, 3);
        return 0;
    }
    nk_v_add_sc(f->d, u, q.w, p, 3);
    to_world(f, p, P);
    return 1;
}

int nk_cne_sweep_tan(double theta, const NK_CNE_SWEEP* f, int sigma, const NK_SWEEP* sw, double* T)
{
    const Quad q = quad(f, theta);
    double u, t[3];
    nk_v_zero(T, 3);
    if (!root(f, q, sigma, &u))
        return 0;
    const double h = f->tan_tol;
    double du = 0.0;
    if (q.D >= h) {
        // From the derivative of qa u^2 + 2 m u + qc = 0 (qc is constant),
        // where qa u + m = sigma sqrt(D).
        du = -(q.qa1 * u * u + 2.0 * q.m1 * u) / (2.0 * sigma * std::sqrt(q.D));
        nk_v_lin2(du, q.w, u, q.w1, t, 3);
    } else if (q.D1 < -h || q.D1 > h) {
        // A branch point: the two branches meet along the ruling.
        const double g = q.D1 < 0.0 ? -sigma : sigma;
        nk_v_scale(g, q.w, t, 3);
    } else {
        // A double root: the one-sided second-order limit at the ends of
        // the current interval, a root derivative of 0 elsewhere.
        const double r = std::sqrt(std::fabs(q.D2 / 2.0));
        if (sw && theta == sw->th0 && q.qa != 0.0)
            du = ((sigma * r - q.m1) * q.qa + q.m * q.qa1) / (q.qa * q.qa);
        else if (sw && theta == sw->th1 && q.qa != 0.0)
            du = (-(sigma * r + q.m1) * q.qa + q.m * q.qa1) / (q.qa * q.qa);
        nk_v_lin2(du, q.w, u, q.w1, t, 3);
    }
    for (int i = 0; i < 3; ++i)
        T[i] = t[0] * f->X[i] + t[1] * f->Y[i] + t[2] * f->Z[i];
    if (!std::isfinite(T[0] + T[1] + T[2]) || nk_v_len(T, 3) <= h) {
        nk_v_zero(T, 3);
        return 1;
    }
    nk_v_unit(T, 3);
    return 1;
}

// Angles where a cos(theta) + b sin(theta) = c, appended to ang; none when
// a and b vanish.
static void trig1_roots(double a, double b, double c, std::vector<double>& ang)
{
    const double r = std::hypot(a, b);
    if (!(r > 1e-14))
        return;
    const double x = c / r;
    if (x > 1.0 + 1e-12 || x < -1.0 - 1e-12)
        return;
    const double phi = std::atan2(b, a), dphi = std::acos(std::fmin(1.0, std::fmax(-1.0, x)));
    ang.push_back(phi + dphi);
    if (dphi > 0.0)
        ang.push_back(phi - dphi);
}

void nk_apex_angles(const double* c, double k, const double* X, const double* Y, const double* Z,
                    double* angles, int* n)
{
    std::vector<double> a;
    trig1_roots(k * nk_v_dot(Y, c, 3), k * nk_v_dot(X, c, 3), nk_v_dot(Z, c, 3), a);
    for (double t : a)
        angles[(*n)++] = t;
}

void nk_cne_sweep_apex_angles(const NK_CNE_SWEEP* f, std::vector<double>& angles)
{
    // m(theta) = 0: the second root of a ruling through the apex lying on
    // the other surface meets the first (u = 0) at the apex.
    double dq[3];
    for (int i = 0; i < 3; ++i)
        dq[i] = f->q[i] * f->d[i] + f->b[i];
    const double m0 = nk_v_dot(dq, f->zA, 3), ms = f->kA * nk_v_dot(dq, f->XA, 3),
                 mc = f->kA * nk_v_dot(dq, f->YA, 3);
    trig1_roots(mc, ms, -m0, angles);
}

void nk_cne_sweep_branch(const NK_CNE_SWEEP* f, std::vector<double>& angles)
{
    // D = m^2 - qc qa with m = m0 + ms s + mc c and qa a quadratic in s
    // and c: D = a0 + a1 c + a2 c^2 + s (b0 + b1 c) once s^2 = 1 - c^2.
    double dq[3];
    for (int i = 0; i < 3; ++i)
        dq[i] = f->q[i] * f->d[i] + f->b[i];
    const double k = f->kA;
    const double m0 = nk_v_dot(dq, f->zA, 3), ms = k * nk_v_dot(dq, f->XA, 3),
                 mc = k * nk_v_dot(dq, f->YA, 3);
    const double q00 = qf(f, f->zA, f->zA), q0s = 2.0 * k * qf(f, f->zA, f->XA),
                 q0c = 2.0 * k * qf(f, f->zA, f->YA), qss = k * k * qf(f, f->XA, f->XA),
                 qsc = 2.0 * k * k * qf(f, f->XA, f->YA), qcc = k * k * qf(f, f->YA, f->YA);
    const double qc = f->qc;
    // m^2 = m0^2 + ms^2 s^2 + mc^2 c^2 + 2 m0 ms s + 2 m0 mc c + 2 ms mc s c.
    const double a[3] = {m0 * m0 + ms * ms - qc * (q00 + qss), 2.0 * m0 * mc - qc * q0c,
                         mc * mc - ms * ms - qc * (qcc - qss)};
    const double b[2] = {2.0 * m0 * ms - qc * q0s, 2.0 * ms * mc - qc * qsc};
    double roots[32];
    const int n = nk_trig_poly_roots(a, 2, b, 1, roots);
    for (int i = 0; i < n && i < 32; ++i)
        if (std::fabs(nk_cne_sweep_disc(f, roots[i])) < 1e-6)
            angles.push_back(roots[i]);
}

void nk_cne_sweep_angles(const NK_CNE_SWEEP* f, const double* pts, int npts, double axis_tol,
                         int on_axis_zero, std::vector<double>& angles)
{
    for (int i = 0; i < npts; ++i) {
        double w[3], v[3];
        nk_v_sub(pts + 3 * i, f->O, w, 3);
        nk_v_set3(v, nk_v_dot(w, f->X, 3) - f->d[0], nk_v_dot(w, f->Y, 3) - f->d[1],
                  nk_v_dot(w, f->Z, 3) - f->d[2]);
        const double x = nk_v_dot(v, f->XA, 3), y = nk_v_dot(v, f->YA, 3);
        if (std::fabs(x) > axis_tol || std::fabs(y) > axis_tol)
            angles.push_back(std::atan2(x, y));
        else if (on_axis_zero)
            angles.push_back(0.0);
    }
}

// ---- the sweep callbacks ------------------------------------------------------------

namespace {
struct Branch {
    const NK_CNE_SWEEP* f;
    const NK_SWEEP* sw;
    int sigma;
};
}  // namespace

static int sweep_pt(double theta, void* frm, int sigma, double* P)
{
    return nk_cne_sweep_pt(theta, (const NK_CNE_SWEEP*)frm, sigma, P);
}

static int pt_on(NK_SURFACE* s, int kind, const double* P, double tol, int* err)
{
    double u = 0.0, v = 0.0;
    switch (kind) {
    case 2:
        return nk_pt_on_cyl(s, P, &u, &v, tol, err);
    case 3:
        return nk_pt_on_cne(s, P, &u, &v, tol, err);
    case 4:
        return nk_pt_on_sph(s, P, &u, &v, tol, err);
    default:
        return 0;
    }
}

static int sweep_on_both(void* frm, const double* P, double tol, int* err)
{
    const NK_CNE_SWEEP* f = (const NK_CNE_SWEEP*)frm;
    if (!pt_on(f->cne, 3, P, tol, err) || *err)
        return 0;
    return pt_on(f->other, f->kind, P, tol, err) && !*err;
}

static int sweep_eval(double theta, void* data, double* P, double* T)
{
    const Branch* b = (const Branch*)data;
    if (P)
        nk_cne_sweep_pt(theta, b->f, b->sigma, P);
    if (T)
        nk_cne_sweep_tan(theta, b->f, b->sigma, b->sw, T);
    return 0;
}

static NK_SPLINE* sweep_fit(double th0, double th1, int sigma, void* frm, int* err)
{
    const NK_CNE_SWEEP* f = (const NK_CNE_SWEEP*)frm;
    Branch b{f, f->sw, sigma};
    return nk_pcrv_fit_cub(th0, th1, sweep_eval, &b, f->ftol, err);
}

void nk_cne_sweep_init(NK_CNE_SWEEP* f, NK_SWEEP* sw)
{
    f->sw = sw;
    sw->frm = f;
    sw->pt = sweep_pt;
    sw->on_both = sweep_on_both;
    sw->fit = sweep_fit;
    sw->nbranch = 2;
    sw->fit_fatal = 1;
    sw->merge_tol = sw->cls_tol = sw->mid_tol = sw->iso_tol = 1e-7;
}

int nk_cne_apex(const NK_SRF_CNE& c, double* apex)
{
    // Equal end radii (or no length) make no apex.
    if (!(c.r2 - c.r1 > nk_tol.dist) || !(c.L > nk_tol.dist))
        return 0;
    nk_v_add_sc(c.C2, c.r2 * c.L / (c.r1 - c.r2), c.A, apex, 3);
    return 1;
}

int nk_cne_sweep_frame(const NK_SRF_CNE& c, const double* O, const double* Z, NK_CNE_SWEEP* f)
{
    if (!nk_cne_apex(c, f->apex))
        return 0;
    double z[3], v[3], a[3];
    nk_v_frame(Z, z, f->X, f->Y);
    if (nk_v_len(z, 3) < 0.5)
        return 0;
    nk_v_copy(z, f->Z, 3);
    nk_v_copy(O, f->O, 3);
    nk_v_sub(f->apex, O, v, 3);
    nk_v_set3(f->d, nk_v_dot(v, f->X, 3), nk_v_dot(v, f->Y, 3), nk_v_dot(v, f->Z, 3));
    nk_v_neg(c.A, a, 3);
    nk_v_set3(f->zA, nk_v_dot(a, f->X, 3), nk_v_dot(a, f->Y, 3), nk_v_dot(a, f->Z, 3));
    if (!nk_v_unit(f->zA, 3))
        return 0;
    nk_v_frame(f->zA, z, f->XA, f->YA);
    f->kA = (c.r1 - c.r2) / c.L;
    return 1;
}

int nk_cne_sweep_run(NK_XSS_3D_HEADER* xss3d, NK_SWEEP* sw, int* err)
{
    NK_CURVE* crv = nk_xss3d_new_crv();
    if (!crv) {
        *err = 1;
        return 0;
    }
    nk_sweep_run(sw, crv, xss3d, err);
    if (*err) {
        nk_free_crv(&crv);
        return 0;
    }
    nk_sweep_finish(xss3d, &crv);
    return 1;
}
