// nk_xf_crvfit: the curves of the analytic face pairs. An intersection
// piece known by evaluators (the space point and tangent, the parameter
// point on each face) becomes a space spline from the adaptive cubic fitter
// and two parameter curves that start as a line or one conic span and are
// halved, conic by conic, until their images on the surfaces follow the
// space curve within the tolerance. Also the knot insertion where the
// height of a spline along a direction has an inflection, so that each span
// of a conic edge is monotone in its curvature of height.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_bs_alg.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/intersect/nk_span_patch.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

typedef std::vector<double> Poly;  // power coefficients, lowest first

// Power coefficients of a Bernstein polynomial of degree m.
Poly bern_to_pow(const std::vector<double>& b)
{
    const int m = (int)b.size() - 1;
    Poly c((size_t)m + 1, 0.0);
    // sum_i b_i C(m, i) t^i (1 - t)^(m - i), expanded.
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= m - i; ++j) {
            const double s = (j % 2 ? -1.0 : 1.0) * nk_binom[m][i] * nk_binom[m - i][j];
            c[(size_t)(i + j)] += s * b[(size_t)i];
        }
    return c;
}

Poly deriv(const Poly& p)
{
    Poly d(p.size() > 1 ? p.size() - 1 : 1, 0.0);
    for (size_t i = 1; i < p.size(); ++i)
        d[i - 1] = (double)i * p[i];
    return d;
}

Poly mul(const Poly& a, const Poly& b)
{
    Poly c(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            c[i + j] += a[i] * b[j];
    return c;
}

Poly add(const Poly& a, const Poly& b, double s)
{
    Poly c(std::max(a.size(), b.size()), 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        c[i] += a[i];
    for (size_t i = 0; i < b.size(); ++i)
        c[i] += s * b[i];
    return c;
}

double eval(const Poly& p, double t)
{
    double v = 0;
    for (size_t i = p.size(); i-- > 0;)
        v = v * t + p[i];
    return v;
}

// Roots of p strictly inside (0, 1) where it changes sign; none for a
// polynomial that vanishes (relative to scale).
void roots01(const Poly& p, double scale, std::vector<double>* out)
{
    double mx = 0;
    for (double c : p)
        mx = std::fmax(mx, std::fabs(c));
    if (mx <= 1e-12 * scale)
        return;
    const int N = 64;
    double a = 0, fa = eval(p, 0);
    for (int i = 1; i <= N; ++i) {
        const double b = (double)i / N, fb = eval(p, b);
        if (fa == 0 && a > 0 && a < 1)
            out->push_back(a);
        else if ((fa < 0 && fb > 0) || (fa > 0 && fb < 0)) {
            double lo = a, hi = b, flo = fa;
            for (int k = 0; k < 60 && hi - lo > 1e-15; ++k) {
                const double m = 0.5 * (lo + hi), fm = eval(p, m);
                if ((fm < 0) == (flo < 0)) {
                    lo = m;
                    flo = fm;
                } else
                    hi = m;
            }
            out->push_back(0.5 * (lo + hi));
        }
        a = b;
        fa = fb;
    }
}

}  // namespace

int nk_bs_ins_infl(NK_SPLINE* bs, const double* p, int* err)
{
    NK_BS_ROWS r;
    if (!bs || !p || !nk_bs_rows_get(bs, &r)) {
        if (err)
            *err = 1;
        return 0;
    }
    const int m = r.m, g = r.dim + 1;
    const bool rat = bs->rat != 0;
    std::vector<double> at;
    std::vector<double> rows((size_t)(m + 1) * g);
    const std::vector<double> brk = nk_bs_rows_breaks(r);
    for (size_t s = 0; s + 1 < brk.size(); ++s) {
        const double ta = brk[s], tb = brk[s + 1];
        if (!nk_bs_rows_bez(r, ta, tb, rows.data()))
            continue;
        std::vector<double> hb((size_t)m + 1), wb((size_t)m + 1);
        double scale = 0;
        for (int i = 0; i <= m; ++i) {
            double h = 0;
            for (int d = 0; d < r.dim; ++d)
                h += rows[(size_t)i * g + d] * p[d];
            hb[(size_t)i] = h;
            wb[(size_t)i] = rows[(size_t)i * g + r.dim];
            scale = std::fmax(scale, std::fabs(h));
        }
        const Poly h = bern_to_pow(hb), h1 = deriv(h), h2 = deriv(h1);
        Poly num = h2;
        if (rat) {
            // Numerator of the second derivative of h / w, up to w^3.
            const Poly w = bern_to_pow(wb), w1 = deriv(w), w2 = deriv(w1);
            Poly in = add(add(mul(h2, w), mul(h1, w1), -2.0), mul(h, w2), -1.0);
            num = add(mul(w, in), mul(mul(w1, w1), h), 2.0);
            double ws = 0;
            for (double c : wb)
                ws = std::fmax(ws, std::fabs(c));
            scale *= ws * ws * ws;
        }
        std::vector<double> rt;
        roots01(num, std::fmax(scale, 1e-300), &rt);
        for (double x : rt)
            at.push_back((1 - x) * ta + x * tb);
    }
    int count = 0;
    for (double t : at)
        count += nk_bs_kn_ins(t, 1, bs);
    return count;
}

// ---- the three curves of an analytic piece ------------------------------------------

namespace {

constexpr int kMaxDepth = 24;     // nested halvings of one piece before giving up
constexpr int kMaxChecks = 1 << 14;  // halvings of one call in all

// One rational quadratic span of a parameter curve over [a, b] in the
// space spline's parameter: ends E0, E2, shoulder C of weight w.
struct XfSpan {
    double a, b;
    double E0[2], C[2], E2[2];
    double w;
    double rm = 0.5;  // the span's own parameter (0 to 1) at the point it was made through
};

// The data at one parameter: the space point and unit tangent, and on each
// face the parameter point and unit parameter tangent (all along the
// direction the piece runs).
struct XfPt {
    double t, s;
    double P[3], T[3];
    double uv[2][2], d[2][2];
    double Traw[3];      // the tangent as the curve's evaluator gave it
    bool dset[2] = {true, true};  // false: d of that face not yet found
    bool uvset[2] = {true, true};  // false: uv of that face not yet found
};

// One span of a surface as a bi-Bezier patch in homogeneous form, so that
// the many evaluations of a fit inside one span skip the general
// evaluator's span search and basis recursion.
struct SpanPatch {
    bool ok = false;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    int mu = 0, mv = 0;
    double H[4][4][4] = {};  // [i along u][j along v] x, y, z, w
};

// A surface with its last span as a patch.
struct SrfEval {
    NK_SURFACE* srf = nullptr;
    SpanPatch sp;
};

// The patch of the span holding (u, v): false when the surface is not a
// 3-D spline of degrees up to 3 or the span cannot be made.
bool patch_load(SrfEval* ev, double u, double v)
{
    NK_SURFACE* srf = ev->srf;
    SpanPatch* p = &ev->sp;
    p->ok = false;
    if (!srf || srf->dim != 3 || srf->mu < 1 || srf->mu > 3 || srf->mv < 1 || srf->mv > 3 ||
        !nk_srf_find_span(u, v, srf))
        return false;
    const int len = srf->ratu || srf->ratv ? 4 : 3;
    double G[4 * 4 * 4], ends[4];
    if (nk_srf_span_hom(srf, G, sizeof G / sizeof G[0], ends) != 0)
        return false;
    for (int j = 0; j <= srf->mv; ++j)
        for (int i = 0; i <= srf->mu; ++i) {
            const double* g = G + (j * (srf->mu + 1) + i) * len;
            for (int c = 0; c < 3; ++c)
                p->H[i][j][c] = g[c];
            p->H[i][j][3] = len == 4 ? g[3] : 1.0;
        }
    p->u0 = ends[0], p->u1 = ends[1], p->v0 = ends[2], p->v1 = ends[3];
    p->mu = srf->mu, p->mv = srf->mv;
    p->ok = p->u1 > p->u0 && p->v1 > p->v0;
    return p->ok;
}

// Bernstein values and derivatives (in r) of degree m at r.
void bern(int m, double r, double* B, double* dB)
{
    const double q = 1 - r;
    switch (m) {
    case 1:
        B[0] = q, B[1] = r;
        dB[0] = -1, dB[1] = 1;
        break;
    case 2:
        B[0] = q * q, B[1] = 2 * r * q, B[2] = r * r;
        dB[0] = -2 * q, dB[1] = 2 * (q - r), dB[2] = 2 * r;
        break;
    default:
        B[0] = q * q * q, B[1] = 3 * r * q * q, B[2] = 3 * r * r * q, B[3] = r * r * r;
        dB[0] = -3 * q * q, dB[1] = 3 * q * (q - 2 * r), dB[2] = 3 * r * (2 * q - r),
        dB[3] = 3 * r * r;
        break;
    }
}

// Homogeneous point and partials (in the span's own parameters r, q) of
// the patch.
void patch_sums(const SpanPatch& p, double r, double q, double* A, double* Au, double* Av)
{
    const int mu = p.mu, mv = p.mv;
    double Bu[4], dBu[4], Bv[4], dBv[4];
    bern(mu, r, Bu, dBu);
    bern(mv, q, Bv, dBv);
    // Sums in locals, stored once: the outputs might alias the patch.
    double a[4] = {0, 0, 0, 0}, au[4] = {0, 0, 0, 0}, av[4] = {0, 0, 0, 0};
    for (int i = 0; i <= mu; ++i) {
        double R[4] = {0, 0, 0, 0}, Rv[4] = {0, 0, 0, 0};
        for (int j = 0; j <= mv; ++j)
            for (int c = 0; c < 4; ++c) {
                R[c] += Bv[j] * p.H[i][j][c];
                Rv[c] += dBv[j] * p.H[i][j][c];
            }
        for (int c = 0; c < 4; ++c) {
            a[c] += Bu[i] * R[c];
            au[c] += dBu[i] * R[c];
            av[c] += Bu[i] * Rv[c];
        }
    }
    for (int c = 0; c < 4; ++c) {
        A[c] = a[c];
        Au[c] = au[c];
        Av[c] = av[c];
    }
}

// Two doubles in one register (x86-64's baseline SSE2; other targets split
// them): the sums of a patch run on (x, y) and (z, w) side by side, each
// lane in the order of the scalar sums, so the results are the same.
typedef double V2 __attribute__((vector_size(16)));

V2 load2(const double* p)
{
    V2 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The sums of patch_sums for a biquadratic patch, the commonest (spheres,
// tori and the rational circles of revolved surfaces), written out: the
// rows along v first (point and derivative), then along u.
void patch_sums22(const SpanPatch& p, double r, double q, double* A, double* Au, double* Av)
{
    const double r1 = 1 - r, q1 = 1 - q;
    const double Bu[3] = {r1 * r1, 2 * r * r1, r * r}, dBu[3] = {-2 * r1, 2 * (r1 - r), 2 * r};
    const double b0 = q1 * q1, b1 = 2 * q * q1, b2 = q * q;
    const double d0 = -2 * q1, d1 = 2 * (q1 - q), d2 = 2 * q;
    V2 a0 = {0, 0}, a1 = {0, 0}, au0 = {0, 0}, au1 = {0, 0}, av0 = {0, 0}, av1 = {0, 0};
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        const double *h0 = p.H[i][0], *h1 = p.H[i][1], *h2 = p.H[i][2];
        const V2 x0 = load2(h0), x1 = load2(h1), x2 = load2(h2);
        const V2 z0 = load2(h0 + 2), z1 = load2(h1 + 2), z2 = load2(h2 + 2);
        const V2 R0 = b0 * x0 + b1 * x1 + b2 * x2, R1 = b0 * z0 + b1 * z1 + b2 * z2;
        const V2 Rv0 = d0 * x0 + d1 * x1 + d2 * x2, Rv1 = d0 * z0 + d1 * z1 + d2 * z2;
        a0 += Bu[i] * R0;
        a1 += Bu[i] * R1;
        au0 += dBu[i] * R0;
        au1 += dBu[i] * R1;
        av0 += Bu[i] * Rv0;
        av1 += Bu[i] * Rv1;
    }
    std::memcpy(A, &a0, sizeof a0);
    std::memcpy(A + 2, &a1, sizeof a1);
    std::memcpy(Au, &au0, sizeof au0);
    std::memcpy(Au + 2, &au1, sizeof au1);
    std::memcpy(Av, &av0, sizeof av0);
    std::memcpy(Av + 2, &av1, sizeof av1);
}

// Point and first partials of the surface at (u, v), from the patch when
// it holds (u, v), else from the general evaluator.
int srf_eval1(SrfEval* e, double u, double v, double* S, double* Su, double* Sv)
{
    SpanPatch& p = e->sp;
    const auto inside = [&] { return p.ok && u >= p.u0 && u <= p.u1 && v >= p.v0 && v <= p.v1; };
    if (!inside() && (!patch_load(e, u, v) || !inside()))
        return nk_eval2_1(u, v, e->srf, S, Su, Sv);
    const double hu = p.u1 - p.u0, hv = p.v1 - p.v0;
    double A[4], Au[4], Av[4];
    if (p.mu == 2 && p.mv == 2)
        patch_sums22(p, (u - p.u0) / hu, (v - p.v0) / hv, A, Au, Av);
    else
        patch_sums(p, (u - p.u0) / hu, (v - p.v0) / hv, A, Au, Av);
    const double w = A[3];
    if (!(std::fabs(w) > 0))
        return nk_eval2_1(u, v, e->srf, S, Su, Sv);
    const double wu = w * hu, wv = w * hv;
    // x and y side by side, z alone: each value as the scalar formula gives it.
    const V2 S01 = load2(A) / w;
    const V2 Su01 = (load2(Au) - S01 * Au[3]) / wu, Sv01 = (load2(Av) - S01 * Av[3]) / wv;
    const double S2 = A[2] / w;
    Su[2] = (Au[2] - S2 * Au[3]) / wu;
    Sv[2] = (Av[2] - S2 * Av[3]) / wv;
    S[2] = S2;
    std::memcpy(S, &S01, sizeof S01);
    std::memcpy(Su, &Su01, sizeof Su01);
    std::memcpy(Sv, &Sv01, sizeof Sv01);
    return 0;
}

// A surface point with its first partials at the parameters uv: what a
// search leaves for the following one to start from.
struct SrfPt {
    double uv[2], S[3], Su[3], Sv[3];
};

struct XfPcrv {
    NK_SURFACE* srf;
    bool line;
    std::vector<XfSpan> spans;  // finished, in order
    double per[2] = {0, 0};     // srf's periods (0: open) and domain, read
    double rng[2][2] = {};      // once per fit by set_face
};

struct XfCtx {
    NK_FFX_EVAL evalP;
    void* dataP;
    NK_XF_UVEVAL eval[2];
    void* data[2];
    XfPcrv pc[2];
    double t0, t1, s0, s1;
    double tol, tol2, step;
    double maxdev[2];  // largest squared deviations found
    double uvref0[2][2], uvref1[2][2];  // ends, for continuing across seams
    SrfEval ev[2];     // each face's surface with its last span
    double sgn;        // 1, or -1 for a piece run backwards
    int nf;            // faces: 2, or 1 for one parameter curve
    int checks;        // halvings so far, against kMaxChecks
    int* err;
    double domtol[2];  // the tolerance of pc[0]'s domain in each direction
};

int uv_of_point(const NK_XF_UVSRC* src, double t, const double* P, const double* T, double* uv,
                double* duv, int* err, SrfEval* ev = nullptr);
int uv_place(const NK_XF_UVSRC* src, const double* P, double* uv, int* err);
int uv_deriv(const NK_XF_UVSRC* src, double t, const double* T, const double* uv, double* duv,
             int* err, SrfEval* ev = nullptr);

bool duv_lsq(const double* Su, const double* Sv, const double* T, double* duv);

// The least-squares parameter step along T for the partials Su, Sv with
// their Gram entries a = Su.Su, b = Su.Sv, d = Sv.Sv and det = a d - b^2,
// already checked to be well away from 0.
void duv_solve(double a, double b, double d, double det, const double* Su, const double* Sv,
               const double* T, double* duv)
{
    const double p = Su[0] * T[0] + Su[1] * T[1] + Su[2] * T[2];
    const double q = Sv[0] * T[0] + Sv[1] * T[1] + Sv[2] * T[2];
    duv[0] = (d * p - b * q) / det;
    duv[1] = (a * q - b * p) / det;
}

double s_of(const XfCtx& c, double t) { return c.s0 + (t - c.t0) / (c.t1 - c.t0) * (c.s1 - c.s0); }

void unit2(double* d)
{
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    if (l > 0) {
        d[0] /= l;
        d[1] /= l;
    }
}

// Moves each coordinate with a period per (> 0) by it to lie nearest ref.
// A coordinate many periods away is first taken most of the way in one
// move, so the work does not grow with the distance.
void shift_near(const double* per, double* uv, const double* ref)
{
    for (int k = 0; k < 2; ++k)
        if (per[k] > 0) {
            const double turns = std::trunc((uv[k] - ref[k]) / per[k]);
            if (std::fabs(turns) > 2) {
                const double moved = uv[k] - turns * per[k];
                if (std::fabs(moved - ref[k]) < std::fabs(uv[k] - ref[k]))
                    uv[k] = moved;
            }
            while (std::fabs(uv[k] - ref[k]) > 0.5 * per[k]) {
                const double moved = uv[k] + (uv[k] < ref[k] ? per[k] : -per[k]);
                if (std::fabs(moved - ref[k]) >= std::fabs(uv[k] - ref[k]))
                    break;
                uv[k] = moved;
            }
        }
}

// The period of each closed direction of srf (0 for an open one) and the
// domain's ends.
void periods(NK_SURFACE* srf, double* per, double (*rng)[2])
{
    nk_srf_domain(srf, rng[0], rng[1]);
    per[0] = srf->formu ? rng[0][1] - rng[0][0] : 0.0;
    per[1] = srf->formv ? rng[1][1] - rng[1][0] : 0.0;
}

// Moves a coordinate of a closed surface by its period to lie nearest ref.
void near_period(NK_SURFACE* srf, double* uv, const double* ref)
{
    double per[2], rng[2][2];
    periods(srf, per, rng);
    shift_near(per, uv, ref);
}

// The same on a face's surface, with the periods read for the fit.
void near_period(const XfPcrv& pc, double* uv, const double* ref) { shift_near(pc.per, uv, ref); }

// Makes srf face k's surface, its periods and domain read once.
void set_face(XfCtx& c, int k, NK_SURFACE* srf)
{
    c.pc[k].srf = c.ev[k].srf = srf;
    periods(srf, c.pc[k].per, c.pc[k].rng);
}

// True when face k's parameter point, followed from the start uv0 to the end
// uv1 through samples of the piece, goes round a closed direction across its
// seam: one parameter curve on the domain cannot carry such a piece.
bool crosses_seam(XfCtx& c, int k, const double* uv0, const double* uv1)
{
    const double* per = c.pc[k].per;
    if (!(per[0] > 0) && !(per[1] > 0))
        return false;
    constexpr int kSamples = 8;
    double cur[2] = {uv0[0], uv0[1]};
    for (int i = 1; i < kSamples && !*c.err; ++i) {
        const double t = c.t0 + (c.t1 - c.t0) * i / kSamples;
        double uv[2], d[2];
        c.eval[k](t, c.data[k], uv, d, c.err);
        near_period(c.pc[k], uv, cur);
        cur[0] = uv[0], cur[1] = uv[1];
    }
    double end[2] = {uv1[0], uv1[1]};
    near_period(c.pc[k], end, cur);
    for (int j = 0; j < 2; ++j)
        if (per[j] > 0 && std::fabs(end[j] - uv1[j]) > 0.5 * per[j])
            return true;
    return false;
}

// Whether face k is placed by the point evaluator of the curve itself.
const NK_XF_UVSRC* own_src(const XfCtx& c, int k)
{
    const NK_XF_UVSRC* src = (const NK_XF_UVSRC*)c.data[k];
    return c.eval[k] == nk_xf_uv_eval && src->evalP == c.evalP && src->dataP == c.dataP ? src
                                                                                       : nullptr;
}

// The unit parameter tangent of face k at q, along the piece.
void finish_d(const XfCtx& c, XfPt* q, int k)
{
    q->d[k][0] *= c.sgn;
    q->d[k][1] *= c.sgn;
    unit2(q->d[k]);
    q->dset[k] = true;
}

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The larger of a and b, the other when one is NaN (fmax's result, without
// the library call on the refining loop's path).
inline double max2(double a, double b) { return b > a || a != a ? b : a; }

// The parameter point of P on face k followed by Newton steps on the
// surface from start (a nearby point of the parameter curve, evaluated), with the
// parameter tangent along T: false when the steps do not settle on a point
// of the surface inside the domain, for the global inversion to take over.
bool uv_follow(XfCtx& c, int k, const double* P, const double* T, const SrfPt& start,
               double* uv, double* duv)
{
    const double* per = c.pc[k].per;
    const double(*rng)[2] = c.pc[k].rng;
    const double near = 10 * nk_tol.dist;
    double w[2] = {start.uv[0], start.uv[1]};
    for (int it = 0; it < 6; ++it) {
        double S[3], Su[3], Sv[3], r[3];
        if (it == 0)
            for (int j = 0; j < 3; ++j) {
                S[j] = start.S[j];
                Su[j] = start.Su[j];
                Sv[j] = start.Sv[j];
            }
        else if (srf_eval1(&c.ev[k], w[0], w[1], S, Su, Sv) < 0)
            return false;
        for (int j = 0; j < 3; ++j)
            r[j] = P[j] - S[j];
        const double a = dot3(Su, Su), b = dot3(Su, Sv), d = dot3(Sv, Sv);
        const double det = a * d - b * b;
        if (!(det > 1e-12 * (a * d)) || !(a * d > 0))
            return false;  // near a pole
        const double p = dot3(Su, r), q = dot3(Sv, r);
        const double du = (d * p - b * q) / det, dv = (a * q - b * p) / det;
        // A step round a closed direction by more than its period (the
        // parameter of the angle close to an apex or pole, where it hardly
        // moves the point) settles nothing: the global inversion places it.
        if ((per[0] > 0 && !(std::fabs(du) <= per[0])) || (per[1] > 0 && !(std::fabs(dv) <= per[1])))
            return false;
        double lin[3], off[3];
        for (int j = 0; j < 3; ++j) {
            lin[j] = du * Su[j] + dv * Sv[j];
            off[j] = r[j] - lin[j];
        }
        w[0] += du;
        w[1] += dv;
        if (!std::isfinite(w[0]) || !std::isfinite(w[1]))
            return false;
        // A last step below the step tolerance leaves an error of about its
        // square times the curvature: the point is found.
        if (dot3(lin, lin) > c.step * c.step)
            continue;
        if (dot3(off, off) > near * near)
            return false;  // P is off the surface
        for (int j = 0; j < 2; ++j)
            if (!(per[j] > 0) && (w[j] < rng[j][0] || w[j] > rng[j][1]))
                return false;
        uv[0] = w[0], uv[1] = w[1];
        // The partials' Gram entries are those of this step, checked above.
        duv_solve(a, b, d, det, Su, Sv, T, duv);
        return true;
    }
    return false;
}

// Face k's parameter point at q when it was left out, followed from start
// when given (with its parameter tangent), else by the global inversion;
// continued from the ends: false on error.
bool need_uv(XfCtx& c, XfPt* q, int k, const SrfPt* start = nullptr)
{
    if (q->uvset[k])
        return true;
    const bool followed = start && uv_follow(c, k, q->P, q->Traw, *start, q->uv[k], q->d[k]);
    if (!followed && (uv_place(own_src(c, k), q->P, q->uv[k], c.err) || *c.err))
        return false;
    const double f = (q->t - c.t0) / (c.t1 - c.t0);
    double ref[2];
    for (int j = 0; j < 2; ++j)
        ref[j] = (1 - f) * c.uvref0[k][j] + f * c.uvref1[k][j];
    near_period(c.pc[k], q->uv[k], ref);
    q->uvset[k] = true;
    if (followed)
        finish_d(c, q, k);
    return true;
}

// Face k's parameter tangent at q when it was left out: false on error.
bool need_d(XfCtx& c, XfPt* q, int k)
{
    if (q->dset[k])
        return true;
    if (!need_uv(c, q, k))
        return false;
    if (uv_deriv(own_src(c, k), q->t, q->Traw, q->uv[k], q->d[k], c.err, &c.ev[k]) || *c.err)
        return false;
    finish_d(c, q, k);
    return true;
}

// Everything at t; the parameter points are continued from the ends. Faces
// marked in skip are left out; with lazy, the parameter points and tangents
// of faces placed by the curve's own evaluator are left for need_uv and
// need_d (the check of a quarter point needs only the space point; its
// parameters are needed only when its span is halved).
bool xf_eval_at(XfCtx& c, double t, XfPt* q, const bool* skip = nullptr, bool lazy = false)
{
    q->t = t;
    q->s = s_of(c, t);
    c.evalP(t, c.dataP, q->P, q->T);
    for (int j = 0; j < 3; ++j)
        q->Traw[j] = q->T[j];
    const double f = (t - c.t0) / (c.t1 - c.t0);
    for (int k = 0; k < c.nf; ++k) {
        if (skip && skip[k])
            continue;
        // A face placed by the point evaluator of this same curve takes the
        // point just found instead of evaluating the curve again.
        const NK_XF_UVSRC* src = own_src(c, k);
        q->dset[k] = q->uvset[k] = !(src && lazy);
        if (src && lazy)
            continue;
        if (src)
            uv_of_point(src, t, q->P, q->T, q->uv[k], q->d[k], c.err, &c.ev[k]);
        else
            c.eval[k](t, c.data[k], q->uv[k], q->d[k], c.err);
        if (*c.err)
            return false;
        double ref[2];
        for (int j = 0; j < 2; ++j)
            ref[j] = (1 - f) * c.uvref0[k][j] + f * c.uvref1[k][j];
        near_period(c.pc[k], q->uv[k], ref);
        if (q->dset[k])
            finish_d(c, q, k);
    }
    const double q2 = dot3(q->T, q->T);
    const double l = q2 >= nk_tol.eps_sq ? c.sgn / std::sqrt(q2) : 0.0;
    for (int j = 0; j < 3; ++j)
        q->T[j] *= l;
    return true;
}

// Point and derivative of a span at s.
void span_eval(const XfSpan& sp, double s, double* uv, double* duv)
{
    const double h = sp.b - sp.a, r = (s - sp.a) / h;
    const double b0 = (1 - r) * (1 - r), b1 = 2 * r * (1 - r) * sp.w, b2 = r * r;
    const double d0 = -2 * (1 - r), d1 = 2 * (1 - 2 * r) * sp.w, d2 = 2 * r;
    const double D = b0 + b1 + b2, dD = d0 + d1 + d2;
    // u and v side by side, each as the scalar formula gives it.
    const V2 E0 = load2(sp.E0), C = load2(sp.C), E2 = load2(sp.E2);
    const V2 N = b0 * E0 + b1 * C + b2 * E2;
    const V2 q = N / D;
    std::memcpy(uv, &q, sizeof q);
    if (duv) {
        const V2 dN = d0 * E0 + d1 * C + d2 * E2;
        const V2 dq = (dN * D - N * dD) / (D * D) / h;
        std::memcpy(duv, &dq, sizeof dq);
    }
}

// The conic span from (uv0, d0) to (uv2, d2) through S over [a, b].
bool make_span(const double* uv0, const double* d0, const double* S, const double* uv2,
               const double* d2, double a, double b, XfSpan* sp, int* err)
{
    sp->a = a;
    sp->b = b;
    sp->E0[0] = uv0[0], sp->E0[1] = uv0[1];
    sp->E2[0] = uv2[0], sp->E2[1] = uv2[1];
    nk_conic_tan_2d(uv0, d0, S, uv2, d2, sp->C, &sp->w, err);
    if (*err || !std::isfinite(sp->w) || !(sp->w > 0) || !std::isfinite(sp->C[0]) ||
        !std::isfinite(sp->C[1]))
        return false;
    // Where the span passes through S: with S = al E0 + be C + ga E2
    // (al + be + ga = 1), (1 - r)^2 / r^2 = al / ga. It starts the searches
    // at the quarter points near their feet.
    const double p[2] = {sp->C[0] - uv0[0], sp->C[1] - uv0[1]};
    const double q[2] = {uv2[0] - uv0[0], uv2[1] - uv0[1]};
    const double x[2] = {S[0] - uv0[0], S[1] - uv0[1]};
    const double det = p[0] * q[1] - p[1] * q[0];
    sp->rm = 0.5;
    if (std::fabs(det) > 1e-14 * std::sqrt((p[0] * p[0] + p[1] * p[1]) * (q[0] * q[0] + q[1] * q[1]))) {
        const double be = (x[0] * q[1] - x[1] * q[0]) / det, ga = (p[0] * x[1] - p[1] * x[0]) / det;
        const double al = 1 - be - ga;
        if (al > 0 && ga > 0 && be >= 0) {
            const double r = 1 / (1 + std::sqrt(al / ga));
            if (r > 0 && r < 1)
                sp->rm = r;
        }
    }
    return true;
}

// The squared deviation of a parameter curve's surface image from the
// curve, for the offset D = S - Q from the curve's point Q to the image S
// in Q's normal plane, Su and Sv the partials at S. A parameter curve can
// follow only the curve's feet on the surface: the part of D along the
// surface normal is the curve's own distance from the surface (a curve met
// on a surface's analytic description may lie up to the model tolerance
// off its spline), no halving of a span reduces it (halving went on to a
// span too short for a conic and lost the branch), and up to the model
// tolerance it does not count. Where the normal is not defined (a pole)
// the whole offset counts.
double foot_dev2(const double* D, const double* Su, const double* Sv)
{
    double N[3];
    nk_v_cross(Su, Sv, N);
    const double n2 = dot3(N, N), d2 = dot3(D, D);
    if (!(n2 > 1e-12 * dot3(Su, Su) * dot3(Sv, Sv)))
        return d2;
    const double x = dot3(D, N) / std::sqrt(n2);
    const double over = std::fabs(x) - nk_tol.dist;
    return max2(d2 - x * x, 0.0) + (over > 0 ? over * over : 0.0);
}

// The squared deviation (foot_dev2) from Q of the surface image of the
// span's point in the normal plane of (Q, T): false when the search fails.
// last keeps the search's last evaluation.
// The image S + h G of the last step lies in the plane to second order. It
// is taken when the step is below the step tolerance, or when a bound of
// its second-order error is below a thousandth of the tolerance tol or too
// small to carry the deviation across tol. The bound: after the first step
// from the curve's curvature kap (the turn of the tangent along the chord,
// at least a quarter of a radian, times a margin of 4), later from the
// change of G since the previous step.
bool normal_plane_dev(SrfEval* srf, const XfSpan& sp, double s, const double* Q,
                      const double* T, double step, double tol, double kap, double* dev2,
                      SrfPt* last)
{
    double duv[2], G[3], Gp[3] = {0, 0, 0}, sp_ = s;
    double *uv = last->uv, *S = last->S, *Su = last->Su, *Sv = last->Sv;
    for (int it = 0; it < 30; ++it) {
        span_eval(sp, s, uv, duv);
        if (srf_eval1(srf, uv[0], uv[1], S, Su, Sv) < 0)
            return false;
        double D[3];
        for (int k = 0; k < 3; ++k) {
            G[k] = Su[k] * duv[0] + Sv[k] * duv[1];
            D[k] = S[k] - Q[k];
        }
        const double f = dot3(D, T), g = dot3(G, T);
        if (!std::isfinite(f) || !(std::fabs(g) > 0))
            return false;
        const double ds = -f / g;
        const double sn = s + ds < sp.a ? sp.a : s + ds > sp.b ? sp.b : s + ds;
        const double h = sn - s, g2 = dot3(G, G);
        double e = -1;  // the error bound; negative when unknown
        if (ds * ds * g2 <= step * step)
            e = 0;
        else if (it == 0 && sn == s + ds)
            e = 2 * kap * h * h * g2;
        else if (it > 0 && std::fabs(h) < 0.5 * std::fabs(s - sp_)) {
            double dG[3];
            for (int k = 0; k < 3; ++k)
                dG[k] = G[k] - Gp[k];
            e = 0.5 * h * h * std::sqrt(dot3(dG, dG)) / std::fabs(s - sp_);
        }
        if (e >= 0) {
            for (int k = 0; k < 3; ++k)
                D[k] += h * G[k];
            const double d2 = foot_dev2(D, Su, Sv), d = std::sqrt(d2);
            if (e <= 1e-3 * tol || d + e < tol || d - e > tol) {
                *dev2 = d2;
                return std::isfinite(d2);
            }
        }
        for (int k = 0; k < 3; ++k)
            Gp[k] = G[k];
        sp_ = s;
        s = sn;
    }
    return false;
}

// Checks one face's span at the quarter points; when it strays, replaces it
// by two conic halves through the middle. 1 good, 0 split.
int pcrv_check(XfCtx& c, int k, XfSpan* sp, XfSpan* halves, const XfPt& a, XfPt& ql,
               const XfPt& m, XfPt& qr, const XfPt& b)
{
    double dl = 0, dr = 0;
    SrfEval* srf = &c.ev[k];
    // The searches start where the span's own parameter meets the quarters
    // of the curve's, taking the two as related by the rational map
    // r = k t / (k t + 1 - t) that puts the middle at the span's rm.
    const double km = sp->rm / (1 - sp->rm);
    const double sl = sp->a + km / (km + 3) * (sp->b - sp->a);
    const double sr = sp->a + 3 * km / (3 * km + 1) * (sp->b - sp->a);
    // The curvature of the space curve over the span: the turn of its
    // tangent along its chord, at least a quarter of a radian.
    double dT[3], dP[3];
    for (int j = 0; j < 3; ++j) {
        dT[j] = b.T[j] - a.T[j];
        dP[j] = b.P[j] - a.P[j];
    }
    const double chord = std::sqrt(dot3(dP, dP));
    const double kap = chord > 0 ? max2(std::sqrt(dot3(dT, dT)), 0.25) / chord : HUGE_VAL;
    SrfPt fl, fr;
    if (!normal_plane_dev(srf, *sp, sl, ql.P, ql.T, c.step, c.tol, kap, &dl, &fl)) {
        nk_err_hook(6754, 1, 909, 2, c.err);
        return 0;
    }
    // With the left quarter out of tolerance the span is split whatever the
    // right search gives; when it finds no point, the right foot is followed
    // from the span's point there.
    if (!normal_plane_dev(srf, *sp, sr, qr.P, qr.T, c.step, c.tol, kap, &dr, &fr)) {
        if (dl < c.tol2) {
            nk_err_hook(6754, 1, 909, 2, c.err);
            return 0;
        }
        double duv[2];
        span_eval(*sp, sr, fr.uv, duv);
        if (srf_eval1(srf, fr.uv[0], fr.uv[1], fr.S, fr.Su, fr.Sv) < 0) {
            nk_err_hook(6754, 1, 909, 2, c.err);
            return 0;
        }
        dr = c.tol2;
    }
    if (dl < c.tol2 && dr < c.tol2) {
        c.maxdev[k] = max2(c.maxdev[k], max2(dl, dr));
        return 1;
    }
    // The searches' last points start the following of the quarters' feet.
    if (!need_uv(c, &ql, k, &fl) || !need_uv(c, &qr, k, &fr))
        return 0;
    if ((!make_span(a.uv[k], a.d[k], ql.uv[k], m.uv[k], m.d[k], a.s, m.s, &halves[0], c.err) ||
         !make_span(m.uv[k], m.d[k], qr.uv[k], b.uv[k], b.d[k], m.s, b.s, &halves[1], c.err)) &&
        !*c.err)
        nk_err_hook(6754, 1, 909, 2, c.err);
    return 0;
}

// Refines both parameter curves on [a, b] with middle m; cur holds each
// curve's current span there (unused for a good one).
void refine(XfCtx& c, const XfPt& a, const XfPt& m, const XfPt& b, XfSpan* cur, const bool* good,
            int depth)
{
    XfPt ql, qr;
    bool ok[2] = {good[0], c.nf < 2 || good[1]};
    if (!xf_eval_at(c, 0.5 * (a.t + m.t), &ql, ok, true) ||
        !xf_eval_at(c, 0.5 * (m.t + b.t), &qr, ok, true))
        return;
    XfSpan halves[2][2] = {};
    for (int k = 0; k < c.nf && !*c.err; ++k) {
        if (ok[k])
            continue;
        ok[k] = pcrv_check(c, k, &cur[k], halves[k], a, ql, m, qr, b) != 0;
        if (ok[k])
            c.pc[k].spans.push_back(cur[k]);
        // The quarter points become the halves' middles.
        else if (!*c.err && (!need_d(c, &ql, k) || !need_d(c, &qr, k)))
            return;
    }
    if (*c.err || (ok[0] && ok[1]))
        return;
    if (depth >= kMaxDepth || ++c.checks > kMaxChecks) {
        nk_err_hook(6754, 2, 909, 2, c.err);
        return;
    }
    XfSpan left[2] = {halves[0][0], halves[1][0]}, right[2] = {halves[0][1], halves[1][1]};
    refine(c, a, ql, m, left, ok, depth + 1);
    if (!*c.err)
        refine(c, m, qr, b, right, ok, depth + 1);
}

// A rational plane control point: (x, y, w).
void set_pw(double* Pw, const double* P, double w)
{
    Pw[0] = P[0];
    Pw[1] = P[1];
    Pw[2] = w;
}

// The spline of a parameter curve: a line, or the conic spans joined at
// double knots.
NK_SPLINE* pcrv_spline(const XfPcrv& pc, const XfPt& a, const XfPt& b, int k)
{
    if (pc.line)
        return nk_bs_line_t(a.s, b.s, a.uv[k], b.uv[k], 2);
    const int n = (int)pc.spans.size();
    if (n < 1)
        return nullptr;
    NK_SPLINE* bs = nk_bld_bs_kn(2, nullptr, nullptr, 0, 2, 2 * n - 1, 1, 0, 0);
    if (!bs)
        return nullptr;
    // The nodes in one walk: the first knot cell serves the node before
    // node0 too; each span adds its end knot's cell, shared by its middle
    // point's node and its end point's (a double knot).
    bool ok = false;
    NK_NODE* nd = bs->node0;
    NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    if (cell && nd && nd->prev && nd->Pw) {
        *cell = pc.spans[0].a;
        nd->t = nd->prev->t = cell;
        set_pw(nd->Pw, pc.spans[0].E0, 1.0);
        ok = true;
    } else {
        void* p = cell;
        nk_mem_free(&p, sizeof(NK_KNOT));
    }
    for (int i = 0; ok && i < n; ++i) {
        const XfSpan& sp = pc.spans[i];
        NK_NODE* mid = nd->next;
        NK_NODE* end = mid ? mid->next : nullptr;
        if (!end || !mid->Pw || !end->Pw || !(cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT)))) {
            ok = false;
            break;
        }
        *cell = sp.b;
        mid->t = end->t = cell;
        set_pw(mid->Pw, sp.C, sp.w);
        set_pw(end->Pw, sp.E2, 1.0);
        nd = end;
    }
    bs->node = bs->node0;
    if (!ok || !bs->node0->t || !bs->noden->t) {
        nk_bs_free(&bs);
        return nullptr;
    }
    nk_set_bs_box(bs);
    return bs;
}

// The first curve of a face: a line when the end tangents agree with each
// other and with the chord, else one conic through the middle.
bool pcrv_init(XfCtx& c, int k, const XfPt& a, const XfPt& m, const XfPt& b, XfSpan* sp)
{
    const double kt = nk_tol.knot;
    double ch[2] = {b.uv[k][0] - a.uv[k][0], b.uv[k][1] - a.uv[k][1]};
    unit2(ch);
    const double dd = a.d[k][0] * b.d[k][0] + a.d[k][1] * b.d[k][1];
    const double cross = ch[0] * a.d[k][1] - ch[1] * a.d[k][0];
    c.pc[k].line = std::fabs(1 - dd) < kt && std::fabs(cross) < kt;
    if (c.pc[k].line)
        return true;
    return make_span(a.uv[k], a.d[k], m.uv[k], b.uv[k], b.d[k], a.s, b.s, sp, c.err);
}

}  // namespace

namespace {

// The parameter point of P (the curve's point at t, tangent T) on the
// source's surface and its derivative along t.
// The parameter point of P on the source's surface: 0, or the error word's
// value when P lies off the surface.
bool uv_inverse(const NK_XF_UVSRC* src, const double* X, double* w)
{
    // The point must lie on the surface: a curve off it has no parameter
    // curve there.
    const double near = 10 * nk_tol.dist;
    int e = 0;
    if (nk_pt_srf_ep(src->srf, X, &w[0], &w[1], near, nullptr, &e) && !e)
        return true;
    e = 0;
    double S[3];
    return nk_srf_pt_global(src->srf, X, w, &e) > 0 && !e &&
           nk_eval_srf_pt(w[0], w[1], src->srf, S) >= 0 && nk_v_dist(S, X, 3) <= near;
}

int uv_place(const NK_XF_UVSRC* src, const double* P, double* uv, int* err)
{
    return uv_inverse(src, P, uv) ? 0 : nk_err_hook(6754, 3, 909, 2, err);
}

// duv from the tangent T: the least-squares solution of Su du + Sv dv = T;
// false where the partials are (nearly) dependent.
bool duv_lsq(const double* Su, const double* Sv, const double* T, double* duv)
{
    const double a = dot3(Su, Su), b = dot3(Su, Sv), d = dot3(Sv, Sv);
    const double det = a * d - b * b;
    if (!(det > 1e-12 * (a * d) && a * d > 0))
        return false;
    duv_solve(a, b, d, det, Su, Sv, T, duv);
    return true;
}

// The derivative along t of the parameter point uv of the curve's point at
// t with tangent T.
int uv_deriv(const NK_XF_UVSRC* src, double t, const double* T, const double* uv, double* duv,
             int* err, SrfEval* ev)
{
    double S[3], Su[3], Sv[3];
    const int got = ev ? srf_eval1(ev, uv[0], uv[1], S, Su, Sv)
                       : nk_eval2_1(uv[0], uv[1], src->srf, S, Su, Sv);
    if (got < 0)
        return nk_err_hook(6754, 3, 909, 2, err);
    if (duv_lsq(Su, Sv, T, duv))
        return 0;
    // At a pole: the difference of the neighbouring parameter points.
    const double h = 1e-7 * std::fmax(1.0, std::fabs(t));
    double Pm[3], Pp[3], Tn[3], wm[2], wp[2];
    src->evalP(t - h, src->dataP, Pm, Tn);
    src->evalP(t + h, src->dataP, Pp, Tn);
    if (!uv_inverse(src, Pm, wm) || !uv_inverse(src, Pp, wp))
        return nk_err_hook(6754, 3, 909, 2, err);
    near_period(src->srf, wm, uv);
    near_period(src->srf, wp, uv);
    duv[0] = (wp[0] - wm[0]) / (2 * h);
    duv[1] = (wp[1] - wm[1]) / (2 * h);
    return 0;
}

int uv_of_point(const NK_XF_UVSRC* src, double t, const double* P, const double* T, double* uv,
                double* duv, int* err, SrfEval* ev)
{
    if (uv_place(src, P, uv, err))
        return *err;
    return uv_deriv(src, t, T, uv, duv, err, ev);
}

}  // namespace

int nk_xf_uv_eval(double t, void* data, double* uv, double* duv, int* err)
{
    const NK_XF_UVSRC* src = (const NK_XF_UVSRC*)data;
    double P[3], T[3];
    src->evalP(t, src->dataP, P, T);
    return uv_of_point(src, t, P, T, uv, duv, err);
}

int nk_xf_crvfit(double t0, double t1, NK_FFX_EVAL evalP, void* dataP, NK_XF_UVEVAL evalA,
                 void* dataA, NK_XF_UVEVAL evalB, void* dataB, NK_SPLINE** crv, NK_SPLINE** pcA,
                 NK_SPLINE** pcB, NK_FACE* fA, NK_FACE* fB, double tol, int* err)
{
    *crv = *pcA = *pcB = nullptr;
    if (!fA || !fB || !evalP || !evalA || !evalB || !(tol > 0.0) || !std::isfinite(t0) ||
        !std::isfinite(t1) || t0 == t1)
        return 0;
    XfCtx c{};
    c.evalP = evalP;
    c.dataP = dataP;
    c.eval[0] = evalA;
    c.eval[1] = evalB;
    c.data[0] = dataA;
    c.data[1] = dataB;
    set_face(c, 0, fA->srf);
    set_face(c, 1, fB->srf);
    c.t0 = t0;
    c.t1 = t1;
    c.sgn = t1 < t0 ? -1.0 : 1.0;
    c.nf = 2;
    c.tol = tol;
    c.tol2 = tol * tol;
    c.step = 0.01 * nk_tol.dist;
    c.err = err;
    // The ends: parameter points moved across seams the piece leaves by.
    XfPt a{}, m{}, b{};
    for (int k = 0; k < 2; ++k) {
        if (c.eval[k](t0, c.data[k], a.uv[k], a.d[k], err) || *err ||
            c.eval[k](t1, c.data[k], b.uv[k], b.d[k], err) || *err)
            return 0;
        for (int j = 0; j < 2; ++j) {
            a.d[k][j] *= c.sgn;
            b.d[k][j] *= c.sgn;
        }
        nk_uv_seam_ends(c.pc[k].srf, a.uv[k], a.d[k], b.uv[k], b.d[k]);
        unit2(a.d[k]);
        unit2(b.d[k]);
        for (int j = 0; j < 2; ++j) {
            c.uvref0[k][j] = a.uv[k][j];
            c.uvref1[k][j] = b.uv[k][j];
        }
        // A piece running across a seam must be split there by the caller.
        if (crosses_seam(c, k, a.uv[k], b.uv[k])) {
            if (!*err)
                nk_err_hook(6754, 4, 909, 2, err);
            return 0;
        }
    }
    // The space spline by the adaptive cubic fitter.
    NK_SPLINE* bs = nk_pcrv_fit_cub(t0, t1, evalP, dataP, tol, err);
    if (*err || !bs) {
        nk_free((void**)&bs);
        return 0;
    }
    c.s0 = *bs->node0->t;
    c.s1 = *bs->noden->t;
    a.t = t0, a.s = c.s0, b.t = t1, b.s = c.s1;
    // The ends' unit tangents along the piece, as at every other point.
    for (XfPt* q : {&a, &b}) {
        evalP(q->t, dataP, q->P, q->T);
        nk_v_scale(c.sgn, q->T, q->T, 3);
        nk_v_unit(q->T, 3);
    }
    XfSpan cur[2] = {};
    bool good[2] = {false, false};
    if (xf_eval_at(c, 0.5 * (t0 + t1), &m)) {
        for (int k = 0; k < 2 && !*err; ++k)
            if (pcrv_init(c, k, a, m, b, &cur[k]))
                good[k] = c.pc[k].line;
        if (!*err && !(good[0] && good[1]))
            refine(c, a, m, b, cur, good, 0);
    }
    NK_SPLINE* pa = *err ? nullptr : pcrv_spline(c.pc[0], a, b, 0);
    NK_SPLINE* pb = *err || !pa ? nullptr : pcrv_spline(c.pc[1], a, b, 1);
    if (*err || !pa || !pb) {
        nk_free((void**)&bs);
        nk_free((void**)&pa);
        nk_free((void**)&pb);
        return 0;
    }
    nk_set_bs_box(bs);
    *crv = bs;
    *pcA = pa;
    *pcB = pb;
    return 1;
}

// ---- the parameter curve of a given space curve ------------------------------------

namespace {

// A space spline with its current span as a Bezier curve in homogeneous
// form: the many evaluations of one piece's fit lie in that span.
struct SpanCurve {
    NK_SPLINE* E = nullptr;
    NK_SPLINE* work = nullptr;  // the span's Bezier spline, kept for the fit
    bool ok = false;
    double a = 0, b = 0;
    int m = 0;
    double H[4][4] = {};  // [i] x, y, z, w
    SpanCurve() = default;
    SpanCurve(const SpanCurve&) = delete;
    SpanCurve& operator=(const SpanCurve&) = delete;
    ~SpanCurve() { nk_free((void**)&work); }
};

// Makes the span of E at node p current: false (the general evaluator
// serves) when E is not of degree up to 3 or the span cannot be made.
bool span_curve_load(SpanCurve* sc, NK_NODE* p)
{
    sc->ok = false;
    NK_SPLINE* E = sc->E;
    if (E->m < 1 || E->m > 3 || !p->t || !p->next || !p->next->t)
        return false;
    E->node = p;
    NK_SPLINE* r = nk_bs_get_bez(E, sc->work);
    if (r && !sc->work)
        sc->work = r;
    if (!r || r->m != E->m)
        return false;
    const NK_NODE* q = r->node0;
    for (int i = 0; i <= E->m; ++i, q = q->next) {
        if (!q || !q->Pw)
            return false;
        const double w = r->rat ? q->Pw[3] : 1.0;
        for (int c = 0; c < 3; ++c)
            sc->H[i][c] = r->rat == 1 ? q->Pw[c] * w : q->Pw[c];
        sc->H[i][3] = w;
    }
    sc->a = *p->t, sc->b = *p->next->t, sc->m = E->m;
    sc->ok = sc->b > sc->a;
    return sc->ok;
}

// Point and derivative of the space spline at t: from the current span's
// Bezier form when it holds t, else from the general evaluator.
int span_point(double t, void* data, double* P, double* T)
{
    SpanCurve* sc = (SpanCurve*)data;
    if (!sc->ok || !(t >= sc->a && t <= sc->b))
        return nk_eval_bs_d1(t, sc->E, P, T) < 0 ? -1 : 0;
    const double h = sc->b - sc->a;
    double B[4], dB[4], A[4] = {0, 0, 0, 0}, dA[4] = {0, 0, 0, 0};
    if (sc->m == 2) {
        // The conics' degree, written out in the general sums' order, (x, y)
        // and (z, w) side by side.
        bern(2, (t - sc->a) / h, B, dB);
        for (int c = 0; c < 4; c += 2) {
            const V2 h0 = load2(sc->H[0] + c), h1 = load2(sc->H[1] + c), h2 = load2(sc->H[2] + c);
            const V2 zero = {0, 0};
            const V2 a = ((zero + B[0] * h0) + B[1] * h1) + B[2] * h2;
            const V2 da = ((zero + dB[0] * h0) + dB[1] * h1) + dB[2] * h2;
            std::memcpy(A + c, &a, sizeof a);
            std::memcpy(dA + c, &da, sizeof da);
        }
    } else {
        bern(sc->m, (t - sc->a) / h, B, dB);
        for (int i = 0; i <= sc->m; ++i)
            for (int c = 0; c < 4; ++c) {
                A[c] += B[i] * sc->H[i][c];
                dA[c] += dB[i] * sc->H[i][c];
            }
    }
    if (!(std::fabs(A[3]) > 0))
        return nk_eval_bs_d1(t, sc->E, P, T) < 0 ? -1 : 0;
    const double wh = A[3] * h;
    const V2 P01 = load2(A) / A[3], T01 = (load2(dA) - P01 * dA[3]) / wh;
    P[2] = A[2] / A[3];
    T[2] = (dA[2] - P[2] * dA[3]) / wh;
    std::memcpy(P, &P01, sizeof P01);
    std::memcpy(T, &T01, sizeof T01);
    return 0;
}

// The tolerance of srf's domain in direction k: a billionth of its size.
double dom_tol(const double* rng) { return 1e-9 * std::fmax(1.0, rng[1] - rng[0]); }

// Whether uv lies on c's surface domain, within its tolerance.
bool in_domain(const XfCtx& c, const double* uv)
{
    const double(*rng)[2] = c.pc[0].rng;
    for (int k = 0; k < 2; ++k) {
        const double e = c.domtol[k];
        if (!(uv[k] >= rng[k][0] - e && uv[k] <= rng[k][1] + e))
            return false;
    }
    return true;
}

// Puts each coordinate of uv within the domain's tolerance of a seam of
// srf (an end of a closed direction) on the seam.
void on_seam(NK_SURFACE* srf, double* uv)
{
    double per[2], rng[2][2];
    periods(srf, per, rng);
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2 && per[k] > 0; ++j)
            if (std::fabs(uv[k] - rng[k][j]) <= dom_tol(rng[k]))
                uv[k] = rng[k][j];
}

// The halving of one span [ta, tb] of E into c's spans, continuing from the
// previous span's end when there is one.
bool pcrv_piece(XfCtx& c, double ta, double tb, std::vector<XfSpan>* out)
{
    c.t0 = c.s0 = ta;
    c.t1 = c.s1 = tb;
    c.pc[0].spans.clear();
    XfPt a{}, m{}, b{};
    // The ends' parameter tangents from the surface's patch there.
    const NK_XF_UVSRC* src = own_src(c, 0);
    for (XfPt* q : {&a, &b}) {
        const double t = q == &a ? ta : tb;
        c.evalP(t, c.dataP, q->P, q->T);
        if (uv_of_point(src, t, q->P, q->T, q->uv[0], q->d[0], c.err, &c.ev[0]) || *c.err)
            return false;
        nk_v_unit(q->T, 3);
    }
    // An end placed within the domain's tolerance of a seam lies on it: put
    // it there, so that it is moved to the seam's side the piece runs on.
    on_seam(c.pc[0].srf, a.uv[0]);
    on_seam(c.pc[0].srf, b.uv[0]);
    nk_uv_seam_ends(c.pc[0].srf, a.uv[0], a.d[0], b.uv[0], b.d[0]);
    if (!out->empty()) {
        const XfSpan& prev = out->back();
        near_period(c.pc[0], a.uv[0], prev.E2);
        near_period(c.pc[0], b.uv[0], a.uv[0]);
        if (std::hypot(a.uv[0][0] - prev.E2[0], a.uv[0][1] - prev.E2[1]) > 1e-9)
            return false;  // the curve jumps: left to the span fitting
        a.uv[0][0] = prev.E2[0];
        a.uv[0][1] = prev.E2[1];
    }
    unit2(a.d[0]);
    unit2(b.d[0]);
    for (int j = 0; j < 2; ++j) {
        c.uvref0[0][j] = a.uv[0][j];
        c.uvref1[0][j] = b.uv[0][j];
    }
    a.t = a.s = ta;
    b.t = b.s = tb;
    XfSpan cur[2] = {};
    bool good[2] = {false, true};
    if (!xf_eval_at(c, 0.5 * (ta + tb), &m))
        return false;
    // A curve running on across a seam leaves the domain: no parameter curve
    // on it can carry it, refused before any halving.
    if (!in_domain(c, a.uv[0]) || !in_domain(c, m.uv[0]) || !in_domain(c, b.uv[0])) {
        nk_err_hook(6754, 4, 909, 2, c.err);
        return false;
    }
    if (!pcrv_init(c, 0, a, m, b, &cur[0]))
        return false;
    if (c.pc[0].line) {
        XfSpan sp{ta, tb, {a.uv[0][0], a.uv[0][1]}, {0.5 * (a.uv[0][0] + b.uv[0][0]),
                  0.5 * (a.uv[0][1] + b.uv[0][1])}, {b.uv[0][0], b.uv[0][1]}, 1.0};
        out->push_back(sp);
        return true;
    }
    refine(c, a, m, b, cur, good, 0);
    if (*c.err)
        return false;
    out->insert(out->end(), c.pc[0].spans.begin(), c.pc[0].spans.end());
    return true;
}

}  // namespace

NK_SPLINE* nk_xf_pcrv_fit(NK_SPLINE* E, NK_SURFACE* srf, double tol, int* err)
{
    if (!E || !srf || E->dim != 3 || !E->node0 || !E->noden || !(tol > 0.0))
        return nullptr;
    SpanCurve sc;
    sc.E = E;
    NK_XF_UVSRC src{span_point, &sc, srf};
    XfCtx c{};
    c.evalP = span_point;
    c.dataP = &sc;
    c.eval[0] = nk_xf_uv_eval;
    c.data[0] = &src;
    set_face(c, 0, srf);
    c.sgn = 1.0;
    c.nf = 1;
    c.tol = tol;
    c.tol2 = tol * tol;
    c.step = 0.01 * nk_tol.dist;
    c.err = err;
    c.domtol[0] = dom_tol(c.pc[0].rng[0]);
    c.domtol[1] = dom_tol(c.pc[0].rng[1]);
    XfPcrv all{srf, false, {}};
    for (NK_NODE* p = E->node0; p && p != E->noden; p = p->next) {
        if (!p->next || !p->t || !p->next->t || !(*p->next->t > *p->t))
            continue;
        span_curve_load(&sc, p);
        if (!pcrv_piece(c, *p->t, *p->next->t, &all.spans)) {
            if (!*err)
                *err = 1;
            return nullptr;
        }
    }
    // Every span end on the surface's domain (a curve leaving it across a
    // seam is left to the span fitting).
    for (const XfSpan& sp : all.spans)
        if (!in_domain(c, sp.E0) || !in_domain(c, sp.E2)) {
            *err = 1;
            return nullptr;
        }
    XfPt a{}, b{};
    NK_SPLINE* bs = pcrv_spline(all, a, b, 0);
    if (!bs)
        *err = 1;
    return bs;
}
