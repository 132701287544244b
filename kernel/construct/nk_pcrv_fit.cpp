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
