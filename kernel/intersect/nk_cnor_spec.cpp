// nk_cnor_spec: contact candidates of analytic surface pairs in closed
// form: every pair of points, one on each surface, on a common normal line.
// They are computed once per intersection and kept as cells of the work
// record's classification; each span pair takes copies of those inside it.
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>
#include <vector>

namespace {

// Candidate pairs: the i-th point of a and of b form a pair.
struct CAND {
    // Flat x, y, z triples. add() grows both arrays by three values at a time, so the same offset
    // in a and b belongs to the same pair; the driver walks them in steps of 3 on that basis.
    std::vector<double> a, b;
    void add(const double* x, const double* y)
    {
        a.insert(a.end(), x, x + 3);
        b.insert(b.end(), y, y + 3);
    }
    void swap_sides() { a.swap(b); }
};

// out := p + s d.
void along(const double* p, double s, const double* d, double* out)
{
    for (int c = 0; c < 3; ++c)
        out[c] = p[c] + s * d[c];
}

// Unit d of v, false when v is shorter than the distance tolerance.
bool unit_of(const double* v, double* d)
{
    const double l = nk_v_len(v, 3);
    // The negated test also rejects a NaN length, which a plain l <= nk_tol.dist would let through
    // to the division.
    if (!(l > nk_tol.dist))
        return false;
    for (int c = 0; c < 3; ++c)
        d[c] = v[c] / l;
    return true;
}

// The four pairs (X + sx rx d, Y + sy ry d), the first sign changing first
// (or last, first_last).
void four(CAND* L, const double* X, double rx, const double* Y, double ry, const double* d,
          bool first_last = false)
{
    // Both tables hold the same four sign choices. Their order fixes the order in which the driver
    // builds cells and hands out tags, so changing it renumbers the candidates.
    static const double fst[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    static const double lst[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& s : first_last ? lst : fst) {
        double P[3], Q[3];
        along(X, s[0] * rx, d, P);
        along(Y, s[1] * ry, d, Q);
        L->add(P, Q);
    }
}

}  // namespace

// ---- the case routines --------------------------------------------------------------

static void sph_pln(const NK_SRF_SPH& S, const NK_SRF_PLN& E, CAND* L)
{
    double F[3], P[3];
    double OC[3];
    nk_v_sub(E.O, S.C, OC, 3);
    // F is the foot of the sphere's centre on the plane, which needs a unit E.N. With centre
    // (0,0,5), radius 2 and the plane z = 0, the dot product is -5 and F = (0,0,0); the sphere
    // points are then (0,0,7) and (0,0,3), both paired with F.
    along(S.C, nk_v_dot(OC, E.N, 3), E.N, F);
    along(S.C, S.r, E.N, P);
    L->add(P, F);
    along(S.C, -S.r, E.N, P);
    L->add(P, F);
}

// A normal line of a sphere passes through its centre, so the line through both centres is the one
// common normal. It cuts each sphere twice, which gives four pairs.
static void sph_sph(const NK_SRF_SPH& S1, const NK_SRF_SPH& S2, CAND* L)
{
    double v[3], d[3];
    nk_v_sub(S1.C, S2.C, v, 3);
    if (!unit_of(v, d))
        return;  // concentric: the contact is a whole sphere or none
    four(L, S1.C, S1.r, S2.C, S2.r, d);
}

// Foot of P on the line (Q, unit A).
static void foot(const double* P, const double* Q, const double* A, double* F)
{
    double v[3];
    nk_v_sub(P, Q, v, 3);
    // A has to be of unit length, since the dot product is used directly as the distance along the
    // line.
    along(Q, nk_v_dot(v, A, 3), A, F);
}

// The common normal passes through the sphere's centre and meets the cylinder's axis at a right
// angle, so it runs through the centre's foot on the axis. A centre on the axis, within the
// distance tolerance, leaves no single direction and adds nothing.
static void sph_cyl(const NK_SRF_SPH& S, const NK_SRF_CYL& Y, CAND* L)
{
    double F[3], v[3], d[3];
    foot(S.C, Y.C0, Y.A, F);
    nk_v_sub(S.C, F, v, 3);
    if (!unit_of(v, d))
        return;
    four(L, S.C, S.r, F, Y.r, d);
}

// Finds the feet F1 and F2 of the common perpendicular of two lines with unit directions. Returns
// 1 when found and 0 for lines too close to parallel or a result that fails the final check; in
// the latter case F1 and F2 have been written all the same.
int nk_cnor_line_line(const double* P1, const double* A1, const double* P2, const double* A2,
                      double* F1, double* F2)
{
    // c is the squared sine of the angle between the lines and the determinant of the system
    // solved below, so the 1e-10 limit excludes angles under about 1e-5 radians.
    const double b = nk_v_dot(A1, A2, 3), c = 1 - b * b;
    if (std::fabs(c) < 1e-10)
        return 0;
    double D[3];
    nk_v_sub(P2, P1, D, 3);
    // Solves (F1 - F2).A1 = 0 and (F1 - F2).A2 = 0. For the x axis and the line through (3,4,5)
    // along y, b = 0 and c = 1, so t1 = 3 and t2 = -4, giving F1 = (3,0,0) and F2 = (3,0,5).
    const double t1 = (nk_v_dot(D, A1, 3) - b * nk_v_dot(D, A2, 3)) / c;
    const double t2 = t1 * b - nk_v_dot(D, A2, 3);
    along(P1, t1, A1, F1);
    along(P2, t2, A2, F2);
    double g[3];
    nk_v_sub(F1, F2, g, 3);
    // The small divisor c magnifies rounding for nearly parallel lines, so the gap is measured
    // again against both directions before the feet are accepted.
    return std::fabs(nk_v_dot(g, A1, 3)) < 1e-7 && std::fabs(nk_v_dot(g, A2, 3)) < 1e-7;
}

// The direction comes from the cross product of the axes and not from F1 - F2, because that
// difference vanishes when the axes intersect while the cross product still gives the common
// normal.
static void cyl_cyl(const NK_SRF_CYL& Y1, const NK_SRF_CYL& Y2, CAND* L)
{
    double F1[3], F2[3], x[3], d[3];
    if (!nk_cnor_line_line(Y1.C0, Y1.A, Y2.C0, Y2.A, F1, F2))
        return;  // parallel axes: contact along a line or none
    nk_v_cross(Y1.A, Y2.A, x);
    if (!nk_v_unit_tol(x, d, 3, 0.0))
        return;
    four(L, F1, Y1.r, F2, Y2.r, d, true);
}

// Treats the torus as a tube of radius T.r around its spine circle of radius T.R. Only at the two
// spine points lying along the plane normal's projection w is the spine's tangent perpendicular to
// that normal, so only there can the tube's normal agree with the plane's.
static void tor_pln(const NK_SRF_TOR& T, const NK_SRF_PLN& E, CAND* L)
{
    double w[3];
    along(E.N, -nk_v_dot(E.N, T.A, 3), T.A, w);
    const double lw = nk_v_len(w, 3);
    if (lw < 1e-12)
        return;  // plane square to the axis: contact along circles or none
    for (double sg : {1.0, -1.0}) {
        double Q[3], F[3], v[3], P[3];
        // For a torus at the origin about z with R = 5 and r = 1, and the plane x = 10, Q is
        // (5,0,0) and then (-5,0,0). The tube points are x = 6, 4, -4 and -6, each paired with the
        // foot (10,0,0).
        along(T.C, sg * T.R / lw, w, Q);
        nk_v_sub(Q, E.O, v, 3);
        along(Q, -nk_v_dot(v, E.N, 3), E.N, F);
        along(Q, T.r, E.N, P);
        L->add(P, F);
        along(Q, -T.r, E.N, P);
        L->add(P, F);
    }
}

// The spine points nearest to and farthest from the sphere's centre lie along the centre's
// projection p onto the spine plane. The line from the sphere's centre through each of them is
// normal to both surfaces. With the centre on the torus axis, p vanishes and no spine point is
// singled out.
static void tor_sph(const NK_SRF_TOR& T, const NK_SRF_SPH& S, CAND* L)
{
    double D[3], p[3];
    nk_v_sub(S.C, T.C, D, 3);
    along(D, -nk_v_dot(D, T.A, 3), T.A, p);
    const double lp = nk_v_len(p, 3);
    if (lp < 1e-12)
        return;
    for (double sg : {1.0, -1.0}) {
        double Q[3], v[3], u[3];
        along(T.C, sg * T.R / lp, p, Q);
        nk_v_sub(Q, S.C, v, 3);
        // The sphere's centre lies on the spine here, so this spine point gives no direction; the
        // opposite one is still tried.
        if (!unit_of(v, u))
            continue;
        const double s2[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        for (const auto& s : s2) {
            double P[3], R[3];
            along(Q, s[0] * T.r, u, P);
            along(S.C, s[1] * S.r, u, R);
            L->add(P, R);
        }
    }
}

// A cone's apex, half-angle terms and axis frame (x, y, z = A); false for a
// cone without slope or length.
struct CONE {
    double K[3], x[3], y[3], z[3];
    double cota, tana, sina;
};

// Builds the frame only for a radius that grows from C1 to C2, so the axis points from the apex
// into the cone. With r1 = 1, r2 = 3 and L = 4, dr = 2 and the apex lies 3 * 4 / 2 = 6 back from
// C2, which is 2 before C1; tana is 0.5 and cota is 2.
static bool cone_of(const NK_SRF_CNE& C, CONE* k)
{
    const double dr = C.r2 - C.r1, h = C.L;
    if (!(dr > 0) || !(h > 0))
        return false;
    // With a vanishing small radius C1 is itself the apex, and taking it directly avoids the
    // rounding of the extrapolation from C2.
    if (C.r1 < std::ldexp(1.0, -52))
        nk_v_copy(C.C1, k->K, 3);
    else
        along(C.C2, -C.r2 * h / dr, C.A, k->K);
    k->cota = h / dr;
    k->tana = dr / h;
    k->sina = dr / std::sqrt(dr * dr + h * h);
    nk_v_frame(C.A, k->z, k->x, k->y);
    return true;
}

// Cone coordinates of a point (pt set: after subtracting the apex) or of a
// direction, divided by s.
static void to_cone(const CONE& k, const double* v, bool pt, double s, double* out)
{
    double d[3];
    if (pt)
        nk_v_sub(v, k.K, d, 3);
    else
        nk_v_copy(v, d, 3);
    // Dividing by s lets callers scale a circle or cylinder to radius 1 before solving; from_cone
    // with the same s undoes it. Directions are passed with s = 1 so that they keep their length.
    out[0] = nk_v_dot(d, k.x, 3) / s;
    out[1] = nk_v_dot(d, k.y, 3) / s;
    out[2] = nk_v_dot(d, k.z, 3) / s;
}

// Model space of cone coordinates times s (pt set: a point, else a direction).
static void from_cone(const CONE& k, const double* c, bool pt, double s, double* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = (pt ? k.K[i] : 0.0) + s * (c[0] * k.x[i] + c[1] * k.y[i] + c[2] * k.z[i]);
}

// The axis point K + w A and its distance to the cone along the normal
// line, |w| sin a.
static double axis_pt(const CONE& k, double w, double* F)
{
    along(k.K, w, k.z, F);
    // The distance carries no sign, so callers choose the side of the axis point through the sign
    // they put on it.
    return std::fabs(w) * k.sina;
}

// Works in the plane through the cone's axis and the sphere's centre, where the centre has height
// z above the apex and distance q from the axis. The two cone normals through the centre, one for
// each opposite generator, meet the axis at heights z + q tan a and z - q tan a.
static void sph_cne(const NK_SRF_SPH& S, const NK_SRF_CNE& C, CAND* L)
{
    CONE k;
    if (!cone_of(C, &k))
        return;
    double v[3], F0[3], q3[3];
    nk_v_sub(S.C, k.K, v, 3);
    const double z = nk_v_dot(v, k.z, 3);
    along(k.K, z, k.z, F0);
    nk_v_sub(S.C, F0, q3, 3);
    const double q = nk_v_len(q3, 3);
    if (q < nk_tol.dist)
        return;  // centre on the axis: contact along a circle or none
    const double t = q * k.tana;
    for (double sg : {1.0, -1.0}) {
        const double w = z + sg * t;
        double F[3], s[3], x[3];
        along(k.K, w, k.z, F);
        nk_v_sub(S.C, F, x, 3);
        if (!unit_of(x, s))
            continue;
        const double d = w * k.sina;
        double P[3], Q[3];
        // Along s the foot lies ahead of F for the near generator and behind it for the opposite
        // one, hence sg. For a 45 degree cone with q = 2 and z = 6, w is 8 and 4. The feet are
        // then at radius 4, height 4, and at radius 2, height 2 on the other side of the axis.
        along(F, sg * d, s, Q);
        along(S.C, S.r, s, P);
        L->add(P, Q);
        along(S.C, -S.r, s, P);
        L->add(P, Q);
    }
}

// Polynomials in c = cos t with a part times sin t: p0(c) + p1(c) sin t,
// coefficients by ascending power, sin^2 reduced to 1 - c^2.
struct TRIG {
    // Holds powers of c up to 8. The equations built here multiply four factors linear in c and
    // sin t, so they reach degree 4 and nothing is cut off by the bound in trig_mul.
    double p0[9] = {}, p1[9] = {};
};

static TRIG trig_lin(double k, double kc, double ks)  // k + kc c + ks sin t
{
    TRIG r;
    r.p0[0] = k;
    r.p0[1] = kc;
    r.p1[0] = ks;
    return r;
}

static TRIG trig_mul(const TRIG& a, const TRIG& b)
{
    TRIG r;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; i + j < 9; ++j) {
            r.p0[i + j] += a.p0[i] * b.p0[j];
            r.p1[i + j] += a.p0[i] * b.p1[j] + a.p1[i] * b.p0[j];
            // A product of two sine parts goes back into p0 by the identity sin^2 = 1 - c^2. Thus
            // sin t times sin t yields p0[0] = 1 and p0[2] = -1, which keeps every result in the
            // same two-part form.
            const double q = a.p1[i] * b.p1[j];  // times 1 - c^2
            r.p0[i + j] += q;
            if (i + j + 2 < 9)
                r.p0[i + j + 2] -= q;
        }
    return r;
}

static TRIG trig_sub(const TRIG& a, const TRIG& b)
{
    TRIG r;
    for (int i = 0; i < 9; ++i) {
        r.p0[i] = a.p0[i] - b.p0[i];
        r.p1[i] = a.p1[i] - b.p1[i];
    }
    return r;
}

// The angles where t.p0 + t.p1 sin = 0, at most 32.
static int trig_roots(const TRIG& t, double* angles)
{
    // Trailing coefficients that are exactly zero are stripped so that the root finder is given
    // the true degrees; n0 and n1 stop at 0 even if that coefficient is zero too.
    int n0 = 8, n1 = 8;
    while (n0 > 0 && t.p0[n0] == 0.0)
        --n0;
    while (n1 > 0 && t.p1[n1] == 0.0)
        --n1;
    return nk_trig_poly_roots(t.p0, n0, t.p1, n1, angles);
}

// Finds points X on the circle (centre p, axis q, radius R) and their feet F on the line (r0, unit
// s) where X - F is perpendicular to the circle's tangent as well as to the line. Returns the
// count, at most 20, so X and F each need room for 60 values.
int nk_cnor_circ_line(const double* p, const double* q, double R, const double* r0,
                      const double* s, double* X, double* F)
{
    double z[3], e1[3], e2[3], d[3];
    nk_v_frame(q, z, e1, e2);
    nk_v_sub(r0, p, d, 3);
    const double sA = nk_v_dot(e1, s, 3), sB = nk_v_dot(e2, s, 3), m = nk_v_dot(d, s, 3);
    const double dA = nk_v_dot(e1, d, 3), dB = nk_v_dot(e2, d, 3);
    // With X = p + R(cos t e1 + sin t e2) and F its foot on the line, (X - F).T = 0 becomes a(c) +
    // b(c) sin t = 0. The constant and square terms of a both come from sin^2 - c^2 = 1 - 2 c^2,
    // hence the factor -2.
    const double a[3] = {R * sA * sB, m * sB - dB, -2 * R * sA * sB};
    const double b[2] = {dA - m * sA, R * (sA * sA - sB * sB)};
    double t[32];
    const int nt = nk_trig_poly_roots(a, 2, b, 1, t);
    int n = 0;
    for (int i = 0; i < nt && n < 20; ++i) {
        const double c = std::cos(t[i]), sn = std::sin(t[i]);
        double Xi[3], Fi[3], T[3], g[3];
        for (int k = 0; k < 3; ++k) {
            Xi[k] = p[k] + R * (c * e1[k] + sn * e2[k]);
            T[k] = R * (-sn * e1[k] + c * e2[k]);
        }
        along(r0, R * (c * sA + sn * sB) - m, s, Fi);
        nk_v_sub(Xi, Fi, g, 3);
        // Each root is tested again in space, because the angles are only numerical. T carries the
        // factor R, so the 1e-7 limit is a product of lengths and not an angle.
        if (std::fabs(nk_v_dot(g, T, 3)) < 1e-7 && std::fabs(nk_v_dot(g, s, 3)) < 1e-7) {
            nk_v_copy(Xi, X + 3 * n, 3);
            nk_v_copy(Fi, F + 3 * n, 3);
            ++n;
        }
    }
    return n;
}

// Finds pairs of points on two circles, (p, q, a) and (r0, s, b), whose difference is
// perpendicular to both tangents. The second circle is parametrised by t, and the matching point
// of the first is found from the projection onto its plane. Returns the count; Q1 and Q2 each need
// 60 values.
int nk_cnor_circ_circ(const double* p, const double* q, double a, const double* r0,
                      const double* s, double b, double* Q1, double* Q2, int* err)
{
    (void)err;
    double n[3], e1[3], e2[3], x[3];
    // n is a direction common to both circle planes, with e1 and e2 completing it within each
    // plane. This makes the equations short, as n has no component across either plane. For
    // parallel planes any in-plane n serves, and e1 and e2 coincide.
    nk_v_cross(q, s, x);
    if (nk_v_len(x, 3) > 1e-7) {
        nk_v_copy(x, n, 3);
        nk_v_unit(n, 3);
        nk_v_cross(q, n, e1);
        nk_v_unit(e1, 3);
        nk_v_cross(s, n, e2);
        nk_v_unit(e2, 3);
    } else {
        double z[3], y[3];
        nk_v_frame(q, z, n, y);
        nk_v_copy(y, e1, 3);
        nk_v_copy(e1, e2, 3);
    }
    double d[3];
    nk_v_sub(r0, p, d, 3);
    const double dn = nk_v_dot(n, d, 3), d1 = nk_v_dot(e1, d, 3), d2 = nk_v_dot(e2, d, 3);
    const double k = nk_v_dot(e1, e2, 3);
    // (d.T2)^2 (Qc^2 + Pc^2) = a^2 (Qc n.T2 + Pc e1.T2)^2 with T2 = b (-sin n + cos e2).
    const TRIG dT = trig_lin(0, b * d2, -b * dn);
    // Qc and Pc are the coordinates along n and e1 of the second circle's point relative to p. The
    // nearest and farthest points of the first circle lie along plus and minus (Qc, Pc).
    const TRIG Qc = trig_lin(dn, b, 0), Pc = trig_lin(d1, 0, b * k);
    const TRIG nT = trig_lin(0, 0, -b), eT = trig_lin(0, b * k, 0);
    TRIG rho = trig_mul(Qc, Qc);
    const TRIG pp = trig_mul(Pc, Pc);
    for (int i = 0; i < 9; ++i) {
        rho.p0[i] += pp.p0[i];
        rho.p1[i] += pp.p1[i];
    }
    TRIG rhs = trig_mul(Qc, nT);
    const TRIG r2 = trig_mul(Pc, eT);
    for (int i = 0; i < 9; ++i) {
        rhs.p0[i] += r2.p0[i];
        rhs.p1[i] += r2.p1[i];
    }
    // The condition contains the square root of rho, which squaring removes. The squared equation
    // no longer tells the near from the far point and may admit false roots, so the loop below
    // tries sign choices and checks each one.
    TRIG eq = trig_sub(trig_mul(trig_mul(dT, dT), rho), trig_mul(trig_mul(rhs, rhs), trig_lin(a * a, 0, 0)));
    double t[32];
    const int nt = trig_roots(eq, t);
    int cnt = 0;
    // Pass 0 takes the near point, pass 3 the far one, and passes 1 and 2 the points with one
    // coordinate mirrored. Passes 1 and 2 are skipped when the coordinate they flip is about zero,
    // since they would then repeat pass 0.
    for (int pass = 0; pass < 4; ++pass)
        for (int i = 0; i < nt; ++i) {
            const double c = std::cos(t[i]), sn = std::sin(t[i]);
            const double qc = dn + b * c, pc = d1 + b * k * sn;
            if ((pass == 1 && !(std::fabs(pc) > 1e-7)) || (pass == 2 && !(std::fabs(qc) > 1e-7)))
                continue;
            const double xx = pass < 2 ? qc : -qc, yy = pass % 2 ? -pc : pc;
            const double l = std::sqrt(xx * xx + yy * yy);
            // The second circle's point projects onto the centre p, so no point of the first
            // circle is singled out.
            if (!(l > 0.0))
                continue;
            double A1[3], T1[3], A2[3], T2[3], g[3];
            for (int j = 0; j < 3; ++j) {
                A1[j] = p[j] + a * (xx * n[j] + yy * e1[j]) / l;
                T1[j] = a * (-yy * n[j] + xx * e1[j]) / l;
                A2[j] = r0[j] + b * (c * n[j] + sn * e2[j]);
                T2[j] = b * (-sn * n[j] + c * e2[j]);
            }
            nk_v_sub(A1, A2, g, 3);
            // This is the unsquared condition. It removes the false roots brought in by squaring
            // and the sign choices that do not fit.
            if (!(std::fabs(nk_v_dot(g, T1, 3)) < 1e-7 && std::fabs(nk_v_dot(g, T2, 3)) < 1e-7))
                continue;
            // The result arrays hold 20 pairs: further candidates are dropped.
            if (cnt >= 20)
                return cnt;
            nk_v_copy(A1, Q1 + 3 * cnt, 3);
            nk_v_copy(A2, Q2 + 3 * cnt, 3);
            ++cnt;
        }
    return cnt;
}

// The unit common normal of two curves at a critical pair of points, from
// their unit tangents t1 and t2: where the curves cross (or all but cross)
// the points' difference is rounding and gives no direction, while the
// normal to both tangents is the direction of the touching points on the
// tubes around them. False where the tangents are parallel.
static bool common_normal(const double* t1, const double* t2, double* u)
{
    double n[3];
    nk_v_cross(t1, t2, n);
    // For unit tangents this length is the sine of the angle between them, so the limit below
    // excludes tangents within about 1e-6 radians of parallel.
    const double l = nk_v_len(n, 3);
    if (!(l > 1e-6))
        return false;
    nk_v_scale(1.0 / l, n, u, 3);
    return true;
}

// Replaces the torus by its spine circle and the cylinder by its axis, finds their critical pairs,
// then steps off by T.r and Y.r along the common normal. The buffers match the 20 pairs that
// nk_cnor_circ_line can return.
static void tor_cyl(const NK_SRF_TOR& T, const NK_SRF_CYL& Y, CAND* L)
{
    double X[60], F[60];
    const int n = nk_cnor_circ_line(T.C, T.A, T.R, Y.C0, Y.A, X, F);
    for (int i = 0; i < n; ++i) {
        double v[3], u[3], r[3], t[3];
        // The spine's tangent at X.
        nk_v_sub(X + 3 * i, T.C, r, 3);
        nk_v_cross(T.A, r, v);
        const bool normal = unit_of(v, t) && common_normal(t, Y.A, u);
        nk_v_sub(X + 3 * i, F + 3 * i, v, 3);
        // The fallbacks run in order: with parallel tangents the difference of the two points
        // gives the direction, and if the points also coincide, the direction from the torus
        // centre to X does.
        if (!normal && !unit_of(v, u)) {
            nk_v_sub(X + 3 * i, T.C, v, 3);
            if (!unit_of(v, u))
                continue;
        }
        four(L, X + 3 * i, T.r, F + 3 * i, Y.r, u, true);
    }
}

// Same reduction as for the cylinder, with both tori replaced by their spine circles. The signs of
// the tangents x and y do not matter, because four() steps off to both sides of each spine.
static void tor_tor(const NK_SRF_TOR& T1, const NK_SRF_TOR& T2, CAND* L, int* err)
{
    double Q1[60], Q2[60];
    const int n = nk_cnor_circ_circ(T1.C, T1.A, T1.R, T2.C, T2.A, T2.R, Q1, Q2, err);
    for (int i = 0; i < n && !*err; ++i) {
        double v[3], u[3], a[3], b[3], x[3], y[3], tx[3], ty[3];
        // The spines' tangents at the two points.
        nk_v_sub(T1.C, Q1 + 3 * i, a, 3);
        nk_v_cross(a, T1.A, x);
        nk_v_sub(T2.C, Q2 + 3 * i, b, 3);
        nk_v_cross(b, T2.A, y);
        nk_v_sub(Q1 + 3 * i, Q2 + 3 * i, v, 3);
        const bool normal = unit_of(x, tx) && unit_of(y, ty) && common_normal(tx, ty, u);
        if (!normal && !unit_of(v, u)) {
            // x and y are not normalised, so this product's length carries both spine radii and is
            // compared with the distance tolerance. If it is too short as well, the pair is
            // dropped.
            nk_v_cross(x, y, v);
            if (!unit_of(v, u))
                continue;
        }
        four(L, Q1 + 3 * i, T1.r, Q2 + 3 * i, T2.r, u, true);
    }
}

// Real roots of a s^2 + b s + c: none below -tol on the discriminant, one
// double root within tol of 0, else two; none when a vanishes.
static int quad_roots(double a, double b, double c, double tol, double* s)
{
    if (a == 0.0)
        return 0;
    const double D = b * b - 4 * a * c;
    if (D < -tol)
        return 0;
    // The tolerance is absolute and applies to the discriminant, so a slightly negative D still
    // gives the double root: 1, -4, 4 has D = 0 and the single root 2.
    if (std::fabs(D) <= tol) {
        s[0] = -b / (2 * a);
        return 1;
    }
    const double r = std::sqrt(D);
    s[0] = (-b - r) / (2 * a);
    s[1] = (-b + r) / (2 * a);
    return 2;
}

// In cone coordinates (apex at the origin, axis z, k = cot a), finds the points X of the line p +
// s w where a cone normal through X is perpendicular to the line. X needs room for two points. A
// line parallel to the axis has gh = 0 and gives none.
int nk_cnor_line_cne(const double* p, const double* w, double k, double* X)
{
    const double gh = w[0] * w[0] + w[1] * w[1];
    const double o = w[0] * p[0] + w[1] * p[1];
    const double u = k * k * gh - w[2] * w[2];
    double s[2];
    // These are the coefficients of k^2 (x w0 + y w1)^2 = w2^2 (x^2 + y^2) along the line. For p =
    // (2,0,0), w = (0,1,0) and k = 1 they are 1, 0 and 0, so s = 0 and X is p, the point nearest
    // to the axis.
    const int n = quad_roots(gh * u, 2 * o * u, k * k * o * o - w[2] * w[2] * (p[0] * p[0] + p[1] * p[1]),
                             1e-8, s);
    for (int i = 0; i < n; ++i)
        along(p, s[i], w, X + 3 * i);
    return n;
}

// Finds the points J = w + s v on the second cone's axis where a normal of the first cone also
// makes the second cone's normal angle with v. All is in the first cone's coordinates; k1 and k2
// are the cotangents of the half-angles, and sg chooses the sign of that angle's sine.
int nk_cnor_axis_cne(const double* w, const double* v, double k1, double k2, double* J, int sg)
{
    const double ratio = std::sqrt((k1 * k1 + 1) / (k2 * k2 + 1));  // sin a2 / sin a1
    const double o = sg * ratio + v[2];
    const double h = v[0] * w[0] + v[1] * w[1];
    const double g = v[0] * v[0] + v[1] * v[1];
    const double A = o * o - k1 * k1 * g;
    double s[2];
    // Comes from squaring k1 (x v0 + y v1) = o sqrt(x^2 + y^2) at J. For parallel axes g is 0, the
    // leading coefficient vanishes and there is no root.
    const int n = quad_roots(g * A, 2 * h * A, o * o * (w[0] * w[0] + w[1] * w[1]) - k1 * k1 * h * h,
                             1e-10, s);
    for (int i = 0; i < n; ++i)
        along(w, s[i], v, J + 3 * i);
    return n;
}

// Builds four directions perpendicular to the unit vector w whose z component is s or -s, two of
// each. Returns 4, or 0 when w is so close to the z axis that f, the divisor below, would vanish.
// For w along x and s = 0.6, h is 0.8 and they are (0, +-0.8, +-0.6).
int nk_pqd_dirs_perp(const double* w, double s, double* D)
{
    if (1 - w[2] * w[2] < 10 * std::ldexp(1.0, -52))
        return 0;
    double z[3], e1[3], e2[3];
    nk_v_frame(w, z, e1, e2);
    const double a = e1[2], b = e2[2], f = a * a + b * b;
    const double h = std::sqrt(std::fabs(f - s * s));
    int n = 0;
    for (double sg : {s, -s})
        for (double hh : {h, -h}) {
            for (int i = 0; i < 3; ++i)
                D[3 * n + i] = ((a * sg + hh * b) * e1[i] + (b * sg - a * hh) * e2[i]) / f;
            ++n;
        }
    return n;
}

// Finds the unit directions whose z component is s1 or -s1 and whose component along the unit
// vector v is -t / sqrt(1 + t^2). These are the directions normal to both cones when s1 is the
// first half-angle's sine and t the second's tangent. Returns up to 4; D needs 12 values.
int nk_pqd_dirs2(const double* v, double s1, double t, double* D, int* err)
{
    const double e = 10 * std::ldexp(1.0, -52);
    double z[3], e1[3], e2[3];
    nk_v_frame(v, z, e1, e2);
    const double m = e1[2], l = e2[2], o = m * m + l * l;
    if (o < e)
        return 0;
    // Before normalising, d is a unit vector across v, with z component g, minus t v, so its
    // length is sqrt(1 + t^2). Choosing g = c + x or c - x makes its z component s1 or -s1 after
    // division by that length.
    const double c = t * v[2], x = s1 * std::sqrt(1 + t * t);
    int n = 0;
    for (double g : {c + x, c - x}) {
        // No unit vector across v has a z component beyond sqrt(o), so such g are skipped. The
        // margin e admits limiting cases that rounding has pushed just over, and fabs then keeps
        // the root real.
        if (!(o - g * g > -e))
            continue;
        const double h = std::sqrt(std::fabs(o - g * g));
        for (double hh : {h, -h}) {
            double d[3];
            for (int i = 0; i < 3; ++i)
                d[i] = ((m * g + l * hh) * e1[i] + (l * g - m * hh) * e2[i]) / o - t * v[i];
            if (!nk_v_unit_tol(d, D + 3 * n, 3, 0.0)) {
                *err = 1;
                return 0;
            }
            ++n;
        }
    }
    return n;
}

// Takes a circle of radius 1 with centre c and axis w in cone coordinates, k being cot a, and
// finds its points X, with tangents T, where a cone normal through X is perpendicular to T. At
// most 16 are returned, so X and T need 48 values each.
int nk_cnor_circ_cne(const double* c, const double* w, double k, double* X, double* T)
{
    double z[3], e1[3], e2[3];
    nk_v_frame(w, z, e1, e2);
    TRIG x[3], t[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = trig_lin(c[i], e1[i], e2[i]);
        t[i] = trig_lin(0, e2[i], -e1[i]);
    }
    // k^2 (x Tx + y Ty)^2 = (x^2 + y^2) Tz^2: (X - F) . T = 0 squared.
    TRIG xt = trig_mul(x[0], t[0]);
    const TRIG yt = trig_mul(x[1], t[1]);
    TRIG rho = trig_mul(x[0], x[0]);
    const TRIG yy = trig_mul(x[1], x[1]);
    for (int i = 0; i < 9; ++i) {
        xt.p0[i] += yt.p0[i];
        xt.p1[i] += yt.p1[i];
        rho.p0[i] += yy.p0[i];
        rho.p1[i] += yy.p1[i];
    }
    const TRIG eq = trig_sub(trig_mul(trig_mul(xt, xt), trig_lin(k * k, 0, 0)),
                             trig_mul(rho, trig_mul(t[2], t[2])));
    double ang[32];
    const int na = trig_roots(eq, ang);
    int n = 0;
    for (int i = 0; i < na && n < 16; ++i) {
        const double ct = std::cos(ang[i]), st = std::sin(ang[i]);
        double Xi[3], Ti[3];
        for (int j = 0; j < 3; ++j) {
            Xi[j] = c[j] + ct * e1[j] + st * e2[j];
            Ti[j] = -st * e1[j] + ct * e2[j];
        }
        const double r = std::sqrt(Xi[0] * Xi[0] + Xi[1] * Xi[1]) / k;
        const double g = Xi[0] * Ti[0] + Xi[1] * Ti[1];
        // r is the distance to the axis times tan a, the height offset of the axis points that the
        // two cone normals through X meet. Either sign may satisfy the unsquared condition, so
        // both are accepted.
        if (std::fabs(g - r * Ti[2]) < 1e-6 || std::fabs(g + r * Ti[2]) < 1e-6) {
            nk_v_copy(Xi, X + 3 * n, 3);
            nk_v_copy(Ti, T + 3 * n, 3);
            ++n;
        }
    }
    return n;
}

// The pairs (Xw + sx rx u, F + sy d u) for sx = -1, +1.
static void two(CAND* L, const double* Xw, double rx, const double* F, double d, const double* u)
{
    for (double sx : {-1.0, 1.0}) {
        double P[3], Q[3];
        along(Xw, sx * rx, u, P);
        along(F, d, u, Q);
        L->add(P, Q);
    }
}

// Solves for the spine scaled to radius 1 in the cone's coordinates, then brings each critical
// point back to model size and pairs the tube with the cone along the normals through that point.
static void tor_cne(const NK_SRF_TOR& T, const NK_SRF_CNE& C, CAND* L)
{
    CONE k;
    if (!cone_of(C, &k) || !(T.R > 0))
        return;
    double c[3], w[3], X[48], V[48];
    to_cone(k, T.C, true, T.R, c);
    to_cone(k, T.A, false, 1.0, w);
    const int n = nk_cnor_circ_cne(c, w, k.cota, X, V);
    for (int i = 0; i < n; ++i) {
        double Xw[3], Xc[3];
        from_cone(k, X + 3 * i, true, T.R, Xw);
        // Xc is the same point as Xw at model size, but still in the cone's axes, so its z is the
        // height above the apex.
        for (int j = 0; j < 3; ++j)
            Xc[j] = T.R * X[3 * i + j];
        const double q = std::sqrt(Xc[0] * Xc[0] + Xc[1] * Xc[1]) * k.tana;
        double F1[3], F2[3], v[3], u[3];
        const double d1 = axis_pt(k, Xc[2] + q, F1);
        nk_v_sub(Xw, F1, v, 3);
        if (unit_of(v, u)) {
            two(L, Xw, T.r, F1, d1, u);
            // From this axis point the line to Xw runs against the opposite generator's outward
            // normal, so the foot is taken with -d2 where the first one used +d1.
            const double d2 = axis_pt(k, Xc[2] - q, F2);
            nk_v_sub(Xw, F2, v, 3);
            if (unit_of(v, u))
                two(L, Xw, T.r, F2, -d2, u);
            continue;
        }
        // The spine point on the cone's axis: the cone normals through it
        // in the plane square to the spine.
        double a[3], b[3], g[3];
        nk_v_sub(Xw, T.C, a, 3);
        nk_v_cross(a, T.A, b);
        nk_v_cross(b, k.z, a);
        if (!unit_of(a, g))
            continue;
        for (double sg : {1.0, -1.0}) {
            for (int j = 0; j < 3; ++j)
                u[j] = sg * std::cos(std::asin(k.sina)) * g[j] - k.sina * k.z[j];
            two(L, Xw, T.r, F1, d1, u);
            two(L, Xw, T.r, F1, -d1, u);
        }
    }
}

// Scales the cylinder to radius 1 in the cone's coordinates. A common normal has to be
// perpendicular to the cylinder's axis and lean by the half-angle to the cone's, which leaves the
// four directions in g.
static void cyl_cne(const NK_SRF_CYL& Y, const NK_SRF_CNE& C, CAND* L)
{
    CONE k;
    if (!cone_of(C, &k) || !(Y.r > 0))
        return;
    double p[3], w[3], gc[12], g[12], X[6];
    to_cone(k, Y.C0, true, Y.r, p);
    to_cone(k, Y.A, false, 1.0, w);
    if (nk_pqd_dirs_perp(w, k.sina, gc) != 4)
        return;
    for (int i = 0; i < 4; ++i)
        from_cone(k, gc + 3 * i, false, 1.0, g + 3 * i);
    const int n = nk_cnor_line_cne(p, w, k.cota, X);
    for (int i = 0; i < n; ++i) {
        double Xw[3], Xc[3];
        from_cone(k, X + 3 * i, true, Y.r, Xw);
        for (int j = 0; j < 3; ++j)
            Xc[j] = Y.r * X[3 * i + j];
        const double q = std::sqrt(Xc[0] * Xc[0] + Xc[1] * Xc[1]) * k.tana;
        for (double sg : {1.0, -1.0}) {
            double F[3];
            const double d = sg * axis_pt(k, Xc[2] + sg * q, F);
            // Each of the four directions is combined with each axis point and cylinder side,
            // without checking which belong together. The driver drops the pairs whose points are
            // not on both surfaces.
            for (double sx : {-1.0, 1.0})
                for (int j = 0; j < 4; ++j) {
                    double P[3], Q[3];
                    along(Xw, sx * Y.r, g + 3 * j, P);
                    along(F, d, g + 3 * j, Q);
                    L->add(P, Q);
                }
        }
    }
}

// Works in the first cone's coordinates. It first finds the directions normal to both cones, then
// the points J on the second axis through which such a normal can pass, and combines them.
// Mismatched combinations are left to the driver's surface test. Parallel axes give no directions,
// so nothing is added.
static void cne_cne(const NK_SRF_CNE& C1, const NK_SRF_CNE& C2, CAND* L, int* err)
{
    CONE k1, k2;
    if (!cone_of(C1, &k1) || !cone_of(C2, &k2))
        return;
    double w[3], v[3];
    to_cone(k1, k2.K, true, 1.0, w);
    to_cone(k1, k2.z, false, 1.0, v);
    for (double t : {k2.tana, -k2.tana}) {
        double dc[12], d[12];
        const int nd = nk_pqd_dirs2(v, k1.sina, t, dc, err);
        if (*err)
            return;
        for (int i = 0; i < nd; ++i)
            from_cone(k1, dc + 3 * i, false, 1.0, d + 3 * i);
        for (int sg : {1, -1}) {
            double J[6];
            const int nj = nd ? nk_cnor_axis_cne(w, v, k1.cota, k2.cota, J, sg) : 0;
            for (int j = 0; j < nj; ++j) {
                const double* Jc = J + 3 * j;
                double Jw[3], I1[3], I2[3], KJ[3];
                from_cone(k1, Jc, true, 1.0, Jw);
                const double q = std::sqrt(Jc[0] * Jc[0] + Jc[1] * Jc[1]) / k1.cota;
                const double d1 = axis_pt(k1, Jc[2] + q, I1);
                const double d2 = axis_pt(k1, Jc[2] - q, I2);
                nk_v_sub(k2.K, Jw, KJ, 3);
                // The distance from J to the second cone along its normal is the distance from J
                // to that cone's apex times sin a2. The loops below use it with opposite signs,
                // one for each axis point of the first cone.
                const double e = sg * nk_v_len(KJ, 3) * k2.sina;
                for (int i = 0; i < nd; ++i) {
                    double P[3], Q[3];
                    along(I1, -d1, d + 3 * i, P);
                    along(Jw, e, d + 3 * i, Q);
                    L->add(P, Q);
                }
                for (int i = 0; i < nd; ++i) {
                    double P[3], Q[3];
                    along(I2, d2, d + 3 * i, P);
                    along(Jw, -e, d + 3 * i, Q);
                    L->add(P, Q);
                }
            }
        }
    }
}

// ---- the driver ---------------------------------------------------------------------

// Kinds: 1 plane, 21 planar quadrilateral, 2 cylinder, 3 cone, 4 sphere, 5 torus.
static int norm_kind(int k) { return k == 21 ? 1 : k; }

// Fills the classification with one cell for each candidate pair lying on both surfaces. Tags
// continue from *tagc, which is raised for each cell attempted.
void nk_cnor_spec(NK_XSS_WORK* work, int* tagc, int* err)
{
    if (!work || !work->pclass || work->pclass->kind != 0 || *err)
        return;
    // Marked before any work is done, so later calls return at once, also when the surface pair
    // turns out to have no candidates.
    work->pclass->kind = 1;
    NK_SURFACE* sA = work->srfA;
    NK_SURFACE* sB = work->srfB;
    const int kA = norm_kind(nk_srf_ana_kind(sA)), kB = norm_kind(nk_srf_ana_kind(sB));
    // Pairs without a closed form here (a non-analytic surface, or a plane
    // with a plane, cylinder or cone) make no candidates.
    auto analytic = [](int k) { return k >= 1 && k <= 5; };
    if (!analytic(kA) || !analytic(kB) || (kA == 1 && kB <= 3) || (kB == 1 && kA <= 3))
        return;
    int e = 0;
    NK_SRF_ANA* a = nk_srf_ana_get(sA, &e);
    NK_SRF_ANA* b = a ? nk_srf_ana_get(sB, &e) : nullptr;
    if (!a || !b) {
        *err = 1;
        return;
    }
    CAND L;
    // Each case gets the surface of its first kind first.
    auto is = [&](int x, int y) { return kA == x && kB == y; };
    bool swapped = false;
    // On a reversed match pick swaps the surface data a and b, but not sA and sB. A true result
    // ends the chain below, so at most one swap takes place.
    auto pick = [&](int x, int y) {
        if (is(x, y))
            return true;
        if (x != y && is(y, x)) {
            std::swap(a, b);
            swapped = true;
            return true;
        }
        return false;
    };
    if (pick(5, 5))
        tor_tor(a->tor, b->tor, &L, err);
    else if (pick(5, 2))
        tor_cyl(a->tor, b->cyl, &L);
    else if (pick(5, 3))
        tor_cne(a->tor, b->cne, &L);
    else if (pick(5, 4))
        tor_sph(a->tor, b->sph, &L);
    else if (pick(5, 1))
        tor_pln(a->tor, b->pln, &L);
    else if (pick(4, 1))
        sph_pln(a->sph, b->pln, &L);
    else if (pick(4, 4))
        sph_sph(a->sph, b->sph, &L);
    else if (pick(4, 2))
        sph_cyl(a->sph, b->cyl, &L);
    else if (pick(2, 2))
        cyl_cyl(a->cyl, b->cyl, &L);
    else if (pick(4, 3))
        sph_cne(a->sph, b->cne, &L);
    else if (pick(2, 3))
        cyl_cne(a->cyl, b->cne, &L);
    else if (pick(3, 3))
        cne_cne(a->cne, b->cne, &L, err);
    // The case routines filled L in their own order, while the loop below projects L.a onto sA and
    // L.b onto sB, so a reversed match has to be undone first.
    if (swapped)
        L.swap_sides();
    for (size_t i = 0; i < L.a.size() && !*err; i += 3) {
        const double* PA = &L.a[i];
        const double* PB = &L.b[i];
        double uvA[2], uvB[2], N0[3], N1[3], X[3];
        int e1 = 0, e2 = 0;
        // The case routines work on unbounded surfaces and may offer points that do not fit, so a
        // pair is kept only if both points are found on their surfaces within 1e-7. The same calls
        // supply the parameters used below.
        if (!nk_pt_on_srf(sA, PA, &uvA[0], &uvA[1], 1e-7, &e1) ||
            !nk_pt_on_srf(sB, PB, &uvB[0], &uvB[1], 1e-7, &e2))
            continue;
        nk_srf_pt_norm(uvA[0], uvA[1], sA, X, N0);
        nk_srf_pt_norm(uvB[0], uvB[1], sB, X, N1);
        NK_XSS_CELL* c = nk_xss_bld_cell(&work->pclass->cells, 0, ++*tagc, PA, PB, N0, N1, uvA,
                                         uvB, uvA, uvB);
        if (!c) {
            *err = 1;
            break;
        }
        double d[3];
        nk_v_sub(PA, PB, d, 3);
        // The gap between the two points; it is 0 where the surfaces touch at the candidate.
        c->length = nk_v_len(d, 3);
    }
}

// Pushes copies of the candidates inside one span pair onto *cells and returns their number. The
// first call also computes the candidates for the whole intersection; the originals stay with the
// work record.
int nk_cnor_spec_pair(NK_XSS_WORK* work, NK_XSS_SPAIR* spair, NK_XSS_CELL** cells, int* tagc,
                      int* err)
{
    *cells = nullptr;
    if (!spair || !spair->row || !spair->row->snodeA || !spair->snodeB)
        return 0;
    nk_cnor_spec(work, tagc, err);
    if (*err || !work->pclass)
        return 0;
    const NK_SNODE* a = spair->row->snodeA;
    const NK_SNODE* b = spair->snodeB;
    // A span reaches from a node to its next node in u and v, so a node without a successor in
    // either direction starts none.
    if (!a->unext || !a->vnext || !b->unext || !b->vnext)
        return 0;
    auto inside = [](const NK_SNODE* s, const double* uv) {
        // Both ends are included, so a candidate on the boundary between two spans is copied for
        // each of them and not lost between them.
        return uv[0] >= *s->u && uv[0] <= *s->unext->u && uv[1] >= *s->v && uv[1] <= *s->vnext->v;
    };
    int count = 0;
    NK_XSS_CELL* c0 = work->pclass->cells;
    NK_XSS_CELL* c = c0;
    // The cells form a ring, so the walk ends on returning to c0; the null test inside covers an
    // empty list.
    do {
        if (!c)
            break;
        if (inside(a, c->uvA0) && inside(b, c->uvB0)) {
            NK_XSS_CELL* dst = nk_xss_cell_push(cells);
            // On a failed push the copies already made stay in *cells and are counted in the
            // result, so callers have to look at *err and not only at the count.
            if (!dst) {
                *err = 1;
                break;
            }
            nk_xss_cell_copy(c, dst);
            ++count;
        }
        c = c->next;
    } while (c != c0);
    return count;
}
