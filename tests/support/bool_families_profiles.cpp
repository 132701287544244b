// bool_families_profiles.cpp: the sweep's spline profiles and their
// integrals (bool_families_profiles.h). Every integrand is a polynomial on
// each knot span, or a smooth function between the breaks found here (the
// knots, and where the curve is tangent to a line or circle of the cut), so
// Gauss-Legendre's rule on each piece, or tanh-sinh quadrature where a
// piece ends in a square-root singularity, gives the figures to about 1e-12.
#include "tests/support/bool_families_profiles.h"

#include "src/hr/hr_nurb.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace booltable {

namespace {

// de Boor's evaluation of the degree-p piece over span s of the full knot
// vector g (g[s] <= t < g[s + 1]) with points c[s - p .. s].
Pt DeBoor(int p, const double* g, const std::vector<Pt>& c, int s, double t)
{
    Pt d[4];
    for (int j = 0; j <= p; ++j)
        d[j] = c[j + s - p];
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const int i = j + s - p;
            const double den = g[i + p + 1 - r] - g[i];
            const double a = den > 0 ? (t - g[i]) / den : 0;
            for (int k = 0; k < 2; ++k)
                d[j][k] = (1 - a) * d[j - 1][k] + a * d[j][k];
        }
    return d[p];
}

// The full knot vector of the kernel's knots k: k[0] and k[last] repeated
// at the ends (never used by a span).
std::vector<double> FullKnots(const std::vector<double>& k)
{
    std::vector<double> g;
    g.push_back(k.front());
    g.insert(g.end(), k.begin(), k.end());
    g.push_back(k.back());
    return g;
}

std::vector<double> Monotone(const Profile& p, const std::function<double(double)>& h);

void Finish(Profile* p)
{
    p->full = FullKnots(p->knot);
    const std::vector<double>& g = p->full;
    const int m = (int)p->cv.size();
    p->dcv.clear();
    for (int i = 0; i + 1 < m; ++i) {
        const double den = g[i + 4] - g[i + 1];
        p->dcv.push_back({den > 0 ? 3 * (p->cv[i + 1][0] - p->cv[i][0]) / den : 0,
                          den > 0 ? 3 * (p->cv[i + 1][1] - p->cv[i][1]) / den : 0});
    }
    p->breaks.clear();
    for (int s = 3; s <= m; ++s)
        if (p->breaks.empty() || g[s] > p->breaks.back())
            p->breaks.push_back(g[s]);
    p->ybreaks = Monotone(*p, [p](double t) {
        double X[2], D[2];
        ProfileAt(*p, t, X, D);
        return D[1];
    });
}

double Lo(const Profile& p)
{
    return p.breaks.front();
}

double Hi(const Profile& p)
{
    return p.breaks.back();
}

Pt Minus(const Pt& a, const Pt& b)
{
    return {a[0] - b[0], a[1] - b[1]};
}

double Cross(const Pt& a, const Pt& b)
{
    return a[0] * b[1] - a[1] * b[0];
}

// Gauss-Legendre's 8 points on [-1, 1]: exact for polynomials of degree 15.
const double kGx[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
                       0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
const double kGw[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
                       0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};

// The integral of f(X, D) over [a, b] of the domain, piece by knot span.
template <class F>
double Along(const Profile& p, double a, double b, F f)
{
    double s = 0;
    for (size_t i = 0; i + 1 < p.breaks.size(); ++i) {
        const double u0 = std::max(a, p.breaks[i]), u1 = std::min(b, p.breaks[i + 1]);
        if (u1 <= u0)
            continue;
        for (int g = 0; g < 8; ++g) {
            const double t = 0.5 * (u0 + u1) + 0.5 * (u1 - u0) * kGx[g];
            double X[2], D[2];
            ProfileAt(p, t, X, D);
            s += 0.5 * (u1 - u0) * kGw[g] * f(Pt{X[0], X[1]}, Pt{D[0], D[1]});
        }
    }
    return s;
}

// The integral of f over [a, b] by tanh-sinh quadrature: the nodes crowd
// towards the ends, so an end where f behaves as a power of the distance
// (a square root) costs no accuracy.
template <class F>
double TanhSinh(F f, double a, double b)
{
    if (!(b > a))
        return 0;
    const double h = 1.0 / 16, w = 0.5 * (b - a);
    double s = 0;
    for (int k = -55; k <= 55; ++k) {
        const double t = k * h, u = 0.5 * kPi * std::sinh(t), ch = std::cosh(u);
        const double x = std::tanh(u), weight = 0.5 * kPi * std::cosh(t) / (ch * ch);
        // The node's distance from the nearer end, without cancellation.
        const double e = 1 / (std::exp(2 * std::fabs(u)) + 1) * 2;  // 1 - |x|
        if (e * w <= 0)
            continue;
        const double z = x < 0 ? a + w * e : b - w * e;
        s += weight * f(z);
    }
    return s * h * w;
}

// The parameters where g(t) = 0, g taken monotone between consecutive
// breaks (knots and the points where its derivative vanishes).
template <class G>
std::vector<double> Roots(const std::vector<double>& breaks, G g)
{
    std::vector<double> roots;
    for (size_t i = 0; i + 1 < breaks.size(); ++i) {
        double a = breaks[i], b = breaks[i + 1];
        double ga = g(a), gb = g(b);
        if (ga == 0 || (ga < 0) == (gb < 0))
            continue;
        for (int it = 0; it < 200 && b - a > 1e-15 * (1 + std::fabs(a)); ++it) {
            const double m = 0.5 * (a + b), gm = g(m);
            if ((gm < 0) == (ga < 0)) {
                a = m;
                ga = gm;
            } else {
                b = m;
            }
        }
        roots.push_back(0.5 * (a + b));
    }
    return roots;
}

// The breaks of p's domain refined by the zeros of h (the derivative of a
// function along the curve): found on 48 samples a span and bisected.
std::vector<double> Monotone(const Profile& p, const std::function<double(double)>& h)
{
    std::vector<double> fine;
    for (size_t i = 0; i + 1 < p.breaks.size(); ++i)
        for (int k = 0; k < 48; ++k)
            fine.push_back(p.breaks[i] + (p.breaks[i + 1] - p.breaks[i]) * k / 48);
    fine.push_back(Hi(p));
    std::vector<double> out = p.breaks;
    for (const double t : Roots(fine, h))
        out.push_back(t);
    std::sort(out.begin(), out.end());
    return out;
}

Pt At(const Profile& p, double t)
{
    double X[2], D[2];
    ProfileAt(p, t, X, D);
    return {X[0], X[1]};
}

// The pieces of the closed curve where inside(t) holds, between
// consecutive cuts (the domain's ends among them).
template <class In>
std::vector<std::pair<double, double>> Pieces(const Profile& p, std::vector<double> cuts, In inside)
{
    cuts.push_back(Lo(p));
    cuts.push_back(Hi(p));
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<double, double>> out;
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
        if (cuts[i + 1] > cuts[i] && inside(0.5 * (cuts[i] + cuts[i + 1])))
            out.push_back({cuts[i], cuts[i + 1]});
    return out;
}

// The integral of (X - O) x X' / 2 over the pieces: the curve's share of
// an area by Green's theorem about O.
double Share(const Profile& p, const std::vector<std::pair<double, double>>& pieces, const Pt& O)
{
    double s = 0;
    for (const auto& [a, b] : pieces)
        s += Along(p, a, b, [&](const Pt& X, const Pt& D) { return Cross(Minus(X, O), D) / 2; });
    return s;
}

// Whether Q lies inside the closed profile: the crossings of the ray from Q
// along +x, counted. A height on the ray's line counts as above it, so that
// a curve meeting the ray's height at a break (the clamped profile's corner,
// where the domain ends and starts again) crosses once where it passes and
// twice or not at all where it only touches: skipping the piece that starts
// on the line, as the roots of a function do, counted a corner passed
// downwards not at all and one touched from below once.
bool Inside(const Profile& p, const Pt& Q)
{
    const auto g = [&](double t) { return At(p, t)[1] - Q[1]; };
    int n = 0;
    for (size_t i = 0; i + 1 < p.ybreaks.size(); ++i) {
        double a = p.ybreaks[i], b = p.ybreaks[i + 1];
        const bool below = g(a) < 0;
        if (below == (g(b) < 0))
            continue;
        for (int it = 0; it < 200 && b - a > 1e-15 * (1 + std::fabs(a)); ++it) {
            const double m = 0.5 * (a + b);
            if ((g(m) < 0) == below)
                a = m;
            else
                b = m;
        }
        n += At(p, 0.5 * (a + b))[0] > Q[0];
    }
    return n % 2 == 1;
}

double Orientation(const Profile& p)
{
    return SignedArea(p) < 0 ? -1 : 1;
}

}  // namespace

Profile PeriodicProfile(const std::vector<Pt>& pts, int start)
{
    const int n = (int)pts.size();
    Profile p;
    for (int k = 0; k < n + 3; ++k)
        p.cv.push_back(pts[(start + k) % n]);
    for (int k = 0; k < n + 5; ++k)
        p.knot.push_back(k - 2);
    Finish(&p);
    return p;
}

Profile ClampedProfile(const std::vector<Pt>& pts, int start)
{
    const int n = (int)pts.size();
    Profile p;
    for (int k = 0; k <= n; ++k)
        p.cv.push_back(pts[(start + k) % n]);
    // n + 1 points: 0, 0, 0, 1, ..., n - 3, n - 2, n - 2, n - 2.
    p.knot = {0, 0};
    for (int k = 0; k <= n - 2; ++k)
        p.knot.push_back(k);
    p.knot.push_back(n - 2);
    p.knot.push_back(n - 2);
    Finish(&p);
    return p;
}

Profile OpenProfile(const std::vector<Pt>& pts)
{
    const int n = (int)pts.size();
    Profile p;
    p.cv = pts;
    p.knot = {0, 0};
    for (int k = 0; k <= n - 3; ++k)
        p.knot.push_back(k);
    p.knot.push_back(n - 3);
    p.knot.push_back(n - 3);
    Finish(&p);
    return p;
}

void ProfileAt(const Profile& p, double t, double* X, double* D)
{
    const double* g = p.full.data();
    const int m = (int)p.cv.size();
    t = std::clamp(t, Lo(p), Hi(p));
    int s = 3;
    while (s < m - 1 && !(t < g[s + 1]))
        ++s;
    const Pt x = DeBoor(3, g, p.cv, s, t);
    // The derivative: degree 2 over the knots g[1 ..], span s - 1.
    const Pt d = DeBoor(2, g + 1, p.dcv, s - 1, t);
    X[0] = x[0];
    X[1] = x[1];
    D[0] = d[0];
    D[1] = d[1];
}

double SignedArea(const Profile& p)
{
    return Along(p, Lo(p), Hi(p), [](const Pt& X, const Pt& D) { return Cross(X, D) / 2; });
}

double AreaInPolygon(const Profile& p, const std::vector<Pt>& K)
{
    const size_t n = K.size();
    Pt O = {0, 0};
    for (const Pt& k : K) {
        O[0] += k[0] / (double)n;
        O[1] += k[1] / (double)n;
    }
    // Edge i from K[i] to K[i + 1]: the region inside has cross >= 0.
    const auto edge = [&](size_t i, const Pt& X) {
        return Cross(Minus(K[(i + 1) % n], K[i]), Minus(X, K[i]));
    };
    // Whether X lies on edge i's line, to the rounding of the coordinates.
    const auto on_line = [&](size_t i, const Pt& X) {
        const Pt e = Minus(K[(i + 1) % n], K[i]);
        return std::fabs(edge(i, X)) <= 1e-12 * (e[0] * e[0] + e[1] * e[1]);
    };
    // The knots cut the curve too: a span either runs along an edge's line
    // (a straight stretch of the profile under a side of the polygon) or
    // meets it at points, so that each piece is on the line, in or out.
    std::vector<double> cuts = p.breaks;
    std::vector<std::vector<double>> on(n);
    for (size_t i = 0; i < n; ++i) {
        const Pt e = Minus(K[(i + 1) % n], K[i]);
        const auto breaks = Monotone(p, [&](double t) {
            double X[2], D[2];
            ProfileAt(p, t, X, D);
            return Cross(e, Pt{D[0], D[1]});
        });
        std::vector<double> roots = Roots(breaks, [&](double t) { return edge(i, At(p, t)); });
        // The knots on the edge's line (a clamped profile's corner, the ends
        // of a straight stretch along it) are where the curve meets the
        // edge, though the roots need not take them: the curve can run in
        // and out there, or along the line.
        for (const double t : p.breaks)
            if (on_line(i, At(p, t)))
                roots.push_back(t);
        const double L2 = e[0] * e[0] + e[1] * e[1];
        for (const double t : roots) {
            cuts.push_back(t);
            const Pt X = At(p, t);
            const double u = ((X[0] - K[i][0]) * e[0] + (X[1] - K[i][1]) * e[1]) / L2;
            if (u > 0 && u < 1)
                on[i].push_back(u);
        }
    }
    // A piece of the curve along an edge bounds the region in common where
    // both run the same way (the region and the polygon on one side of it),
    // and nothing where they run against each other.
    const double turn = Orientation(p);
    const auto in_polygon = [&](double t) {
        double X[2], D[2];
        ProfileAt(p, t, X, D);
        for (size_t i = 0; i < n; ++i) {
            const Pt e = Minus(K[(i + 1) % n], K[i]);
            if (on_line(i, {X[0], X[1]})) {
                if (turn * (D[0] * e[0] + D[1] * e[1]) <= 0)
                    return false;
            } else if (edge(i, {X[0], X[1]}) < 0) {
                return false;
            }
        }
        return true;
    };
    double area = turn * Share(p, Pieces(p, cuts, in_polygon), O);
    // The polygon's edges inside the region, counter-clockwise: a stretch
    // with the region on both sides of it. One along the curve has it on
    // one side only, and the curve's own piece stands for it or nothing
    // does.
    for (size_t i = 0; i < n; ++i) {
        std::vector<double> u = on[i];
        u.push_back(0);
        u.push_back(1);
        std::sort(u.begin(), u.end());
        const Pt e = Minus(K[(i + 1) % n], K[i]);
        const double h = 1e-9;  // the step to either side, a share of the edge
        for (size_t j = 0; j + 1 < u.size(); ++j) {
            const double um = 0.5 * (u[j] + u[j + 1]);
            const Pt M = {K[i][0] + um * e[0], K[i][1] + um * e[1]};
            if (!Inside(p, {M[0] - h * e[1], M[1] + h * e[0]}) || !Inside(p, {M[0] + h * e[1], M[1] - h * e[0]}))
                continue;
            const Pt A = {K[i][0] + u[j] * e[0] - O[0], K[i][1] + u[j] * e[1] - O[1]};
            const Pt B = {K[i][0] + u[j + 1] * e[0] - O[0], K[i][1] + u[j + 1] * e[1] - O[1]};
            area += Cross(A, B) / 2;
        }
    }
    return area;
}

namespace {

// The parameter on [a, b], where p's height runs monotone, at which it is
// y (within the piece's heights): Newton's steps kept within the bracket,
// halving it where a step would leave it.
double AtHeight(const Profile& p, double a, double b, double y)
{
    double ga = At(p, a)[1] - y;
    if (ga == 0)
        return a;
    if (At(p, b)[1] - y == 0)
        return b;
    double t = 0.5 * (a + b);
    for (int it = 0; it < 200 && b - a > 1e-15 * (1 + std::fabs(a)); ++it) {
        double X[2], D[2];
        ProfileAt(p, t, X, D);
        const double g = X[1] - y;
        if (g == 0)
            return t;
        if ((g < 0) == (ga < 0)) {
            a = t;
            ga = g;
        } else {
            b = t;
        }
        const double n = D[1] != 0 ? t - g / D[1] : a;
        if (!(n > a && n < b)) {
            t = 0.5 * (a + b);
        } else if (std::fabs(n - t) <= 1e-15 * (1 + std::fabs(t))) {
            return n;
        } else {
            t = n;
        }
    }
    return t;
}

// The box of the control points of the spans the piece [a, b] of p's
// domain lies on: the piece lies within it.
std::array<double, 4> PieceBox(const Profile& p, double a, double b)
{
    std::array<double, 4> box = {1e300, 1e300, -1e300, -1e300};
    for (int s = 3; s < (int)p.cv.size(); ++s)
        if (p.full[s] < b && p.full[s + 1] > a)
            for (int j = s - 3; j <= s; ++j)
                for (int k = 0; k < 2; ++k) {
                    box[k] = std::min(box[k], p.cv[j][k]);
                    box[k + 2] = std::max(box[k + 2], p.cv[j][k]);
                }
    return box;
}

// The parameters where p and q cross: on every pair of their pieces of
// monotone height whose boxes meet, the difference of their x at a height
// over the heights both reach, sampled on 64 steps and bisected.
void Crossings(const Profile& p, const Profile& q, std::vector<double>* tp, std::vector<double>* tq)
{
    for (size_t i = 0; i + 1 < p.ybreaks.size(); ++i)
        for (size_t j = 0; j + 1 < q.ybreaks.size(); ++j) {
            const double a = p.ybreaks[i], b = p.ybreaks[i + 1], c = q.ybreaks[j], e = q.ybreaks[j + 1];
            const std::array<double, 4> P = PieceBox(p, a, b), Q = PieceBox(q, c, e);
            if (P[0] > Q[2] || Q[0] > P[2] || P[1] > Q[3] || Q[1] > P[3])
                continue;
            const double pa = At(p, a)[1], pb = At(p, b)[1], qc = At(q, c)[1], qe = At(q, e)[1];
            const double lo = std::max(std::min(pa, pb), std::min(qc, qe));
            const double hi = std::min(std::max(pa, pb), std::max(qc, qe));
            if (!(b > a && e > c && hi > lo))
                continue;
            const auto h = [&](double y) { return At(p, AtHeight(p, a, b, y))[0] - At(q, AtHeight(q, c, e, y))[0]; };
            const int n = 64;
            std::vector<double> ys;
            for (int k = 0; k <= n; ++k)
                ys.push_back(lo + (hi - lo) * k / n);
            // Roots takes a change of sign; a crossing right at a step, too.
            std::vector<double> at = Roots(ys, h);
            for (const double y : ys)
                if (h(y) == 0)
                    at.push_back(y);
            for (const double y : at) {
                tp->push_back(AtHeight(p, a, b, y));
                tq->push_back(AtHeight(q, c, e, y));
            }
        }
}

}  // namespace

double AreaInProfile(const Profile& p, const Profile& q)
{
    std::vector<double> tp, tq;
    Crossings(p, q, &tp, &tq);
    // Green's theorem about a crossing (where the region is), so that the
    // shares of a thin region do not cancel from large ones: p's pieces
    // inside q and q's inside p.
    const Pt O = tp.empty() ? Pt{0, 0} : At(p, tp[0]);
    return Orientation(p) * Share(p, Pieces(p, tp, [&](double t) { return Inside(q, At(p, t)); }), O) +
           Orientation(q) * Share(q, Pieces(q, tq, [&](double t) { return Inside(p, At(q, t)); }), O);
}

namespace {

// The breaks of p's domain where the distance from C is extreme.
std::vector<double> AboutCentre(const Profile& p, const Pt& C)
{
    return Monotone(p, [&](double t) {
        double X[2], D[2];
        ProfileAt(p, t, X, D);
        return (X[0] - C[0]) * D[0] + (X[1] - C[1]) * D[1];
    });
}

double InDisc(const Profile& p, const std::vector<double>& breaks, const Pt& C, double r)
{
    if (r <= 0)
        return 0;
    const auto g = [&](double t) {
        const Pt X = Minus(At(p, t), C);
        return X[0] * X[0] + X[1] * X[1] - r * r;
    };
    const std::vector<double> cuts = Roots(breaks, g);
    double area = Orientation(p) * Share(p, Pieces(p, cuts, [&](double t) { return g(t) < 0; }), C);
    // The circle's arcs inside the region.
    std::vector<double> angle;
    for (const double t : cuts) {
        const Pt X = Minus(At(p, t), C);
        angle.push_back(std::atan2(X[1], X[0]));
    }
    std::sort(angle.begin(), angle.end());
    if (angle.empty())
        angle.push_back(0);
    for (size_t j = 0; j < angle.size(); ++j) {
        const double a = angle[j], b = j + 1 < angle.size() ? angle[j + 1] : angle[0] + 2 * kPi;
        const double m = 0.5 * (a + b);
        if (Inside(p, {C[0] + r * std::cos(m), C[1] + r * std::sin(m)}))
            area += r * r * (b - a) / 2;
    }
    return area;
}

}  // namespace

double AreaInDisc(const Profile& p, const Pt& C, double r)
{
    return InDisc(p, AboutCentre(p, C), C, r);
}

double SlicesInDiscs(const Profile& p, const Pt& C, const std::function<double(double)>& rho, double z0,
                     double z1)
{
    const std::vector<double> breaks = AboutCentre(p, C);
    // The heights where the circle meets the curve tangentially or at a
    // knot: the area is not smooth there.
    std::vector<double> radii;
    for (const double t : breaks) {
        const Pt X = Minus(At(p, t), C);
        radii.push_back(std::hypot(X[0], X[1]));
    }
    std::vector<double> zs = {z0, z1};
    const int n = 4000;
    for (const double R : radii) {
        double za = z0, ga = rho(z0) - R;
        for (int k = 1; k <= n; ++k) {
            const double zb = z0 + (z1 - z0) * k / n, gb = rho(zb) - R;
            if ((ga < 0) != (gb < 0)) {
                double a = za, b = zb, fa = ga;
                for (int it = 0; it < 200 && b - a > 1e-15 * (1 + std::fabs(a)); ++it) {
                    const double m = 0.5 * (a + b), fm = rho(m) - R;
                    if ((fm < 0) == (fa < 0)) {
                        a = m;
                        fa = fm;
                    } else {
                        b = m;
                    }
                }
                zs.push_back(0.5 * (a + b));
            }
            za = zb;
            ga = gb;
        }
    }
    std::sort(zs.begin(), zs.end());
    double v = 0;
    for (size_t i = 0; i + 1 < zs.size(); ++i)
        v += TanhSinh([&](double z) { return InDisc(p, breaks, C, rho(z)); }, zs[i], zs[i + 1]);
    return v;
}

double CrossCylinder(const Profile& p, double yc, double r)
{
    // By Green's theorem, the integral over the region of the cylinder's
    // depth w(y) = 2 sqrt(r^2 - (y - yc)^2) is that of x w(y) dy round the
    // region's part within the band |y - yc| < r (whose edges add
    // nothing): a square root at each end of a piece, which tanh-sinh
    // takes, each piece split at the knots.
    const auto& breaks = p.ybreaks;
    std::vector<double> cuts = Roots(breaks, [&](double t) { return At(p, t)[1] - (yc - r); });
    for (const double t : Roots(breaks, [&](double t) { return At(p, t)[1] - (yc + r); }))
        cuts.push_back(t);
    const auto w = [&](double y) { return 2 * std::sqrt(std::max(0.0, r * r - (y - yc) * (y - yc))); };
    double s = 0;
    for (const auto& [a, b] : Pieces(p, cuts, [&](double t) { return std::fabs(At(p, t)[1] - yc) < r; })) {
        std::vector<double> ends = {a, b};
        for (const double k : p.breaks)
            if (k > a && k < b)
                ends.push_back(k);
        std::sort(ends.begin(), ends.end());
        for (size_t i = 0; i + 1 < ends.size(); ++i)
            s += TanhSinh(
                [&](double t) {
                    double X[2], D[2];
                    ProfileAt(p, t, X, D);
                    return X[0] * w(X[1]) * D[1];
                },
                ends[i], ends[i + 1]);
    }
    return Orientation(p) * s;
}

double RingVolume(const Profile& p)
{
    return 2 * kPi * std::fabs(Along(p, Lo(p), Hi(p), [](const Pt& X, const Pt& D) { return X[0] * X[0] / 2 * D[1]; }));
}

double RingAbove(const Profile& p, double c)
{
    // Green's theorem with x^2 / 2 dz: the cut along z = c adds nothing.
    const double sign = Along(p, Lo(p), Hi(p), [](const Pt& X, const Pt& D) { return X[0] * X[0] * D[1]; }) < 0 ? -1 : 1;
    const auto& breaks = p.ybreaks;
    const auto g = [&](double t) { return At(p, t)[1] - c; };
    double s = 0;
    for (const auto& [a, b] : Pieces(p, Roots(breaks, g), [&](double t) { return g(t) > 0; }))
        s += Along(p, a, b, [](const Pt& X, const Pt& D) { return X[0] * X[0] / 2 * D[1]; });
    return 2 * kPi * sign * s;
}

double PolesVolume(const Profile& p)
{
    return kPi * std::fabs(Along(p, Lo(p), Hi(p), [](const Pt& X, const Pt& D) { return X[0] * X[0] * D[1]; }));
}

double Top(const Profile& p)
{
    double top = -1e300;
    for (const double t : p.ybreaks)
        top = std::max(top, At(p, t)[1]);
    return top;
}

Turned TurnedProfile(const Profile& p, double k, double h)
{
    // The parameter at height z, z increasing along the profile.
    const auto at = [p](double z) {
        double a = Lo(p), b = Hi(p);
        for (int it = 0; it < 200 && b - a > 1e-15 * (1 + std::fabs(a)); ++it) {
            const double m = 0.5 * (a + b);
            (At(p, m)[1] < z ? a : b) = m;
        }
        return 0.5 * (a + b);
    };
    Turned s;
    s.z0 = At(p, Lo(p))[1] + h;
    s.z1 = At(p, Hi(p))[1] + h;
    s.r2 = [p, at, k, h](double z) {
        const double r = k * At(p, at(z - h))[0];
        return r * r;
    };
    s.volume = [p, at, k, h](double za, double zb) {
        return kPi * k * k * Along(p, at(za - h), at(zb - h), [](const Pt& X, const Pt& D) { return X[0] * X[0] * D[1]; });
    };
    return s;
}

Turned TurnedBall(double R, double zc)
{
    Turned s;
    s.z0 = zc - R;
    s.z1 = zc + R;
    s.r2 = [R, zc](double z) { return std::max(0.0, R * R - (z - zc) * (z - zc)); };
    s.volume = [R, zc](double za, double zb) {
        const auto F = [&](double z) { return kPi * (R * R * (z - zc) - (z - zc) * (z - zc) * (z - zc) / 3); };
        return F(zb) - F(za);
    };
    return s;
}

double CommonVolume(const Turned& a, const Turned& b)
{
    const double z0 = std::max(a.z0, b.z0), z1 = std::min(a.z1, b.z1);
    if (!(z1 > z0))
        return 0;
    // The heights where the radii cross, on 4000 steps, bisected; and the
    // steps where the radii start or stop being equal (profiles lying on
    // each other over a stretch), so that no piece holds both a stretch
    // where one profile is the narrower and one where the other is.
    const auto g = [&](double z) { return a.r2(z) - b.r2(z); };
    std::vector<double> zs = {z0, z1};
    const int n = 4000;
    double za = z0, ga = g(z0);
    for (int k = 1; k <= n; ++k) {
        const double zb = z0 + (z1 - z0) * k / n, gb = g(zb);
        if ((ga == 0) != (gb == 0))
            zs.push_back(ga == 0 ? za : zb);
        if (ga != 0 && gb != 0 && (ga < 0) != (gb < 0)) {
            double lo = za, hi = zb, flo = ga;
            for (int it = 0; it < 200 && hi - lo > 1e-15 * (1 + std::fabs(lo)); ++it) {
                const double m = 0.5 * (lo + hi), fm = g(m);
                if ((fm < 0) == (flo < 0)) {
                    lo = m;
                    flo = fm;
                } else {
                    hi = m;
                }
            }
            zs.push_back(0.5 * (lo + hi));
        }
        za = zb;
        ga = gb;
    }
    std::sort(zs.begin(), zs.end());
    double v = 0;
    // Each piece takes the narrower profile's volume: within a piece the
    // radii never cross, and may be equal over part of it.
    for (size_t i = 0; i + 1 < zs.size(); ++i)
        v += std::min(a.volume(zs[i], zs[i + 1]), b.volume(zs[i], zs[i + 1]));
    return v;
}

NK_SPLINE* KernelSpline(const Profile& p, const double* O, const double* U, const double* V)
{
    const int count = (int)p.cv.size();
    double* cv = (double*)std::malloc(sizeof(double) * 3 * count);
    double* knot = (double*)std::malloc(sizeof(double) * p.knot.size());
    if (!cv || !knot) {
        std::free(cv);
        std::free(knot);
        return nullptr;
    }
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < 3; ++c)
            cv[3 * k + c] = O[c] + p.cv[k][0] * U[c] + p.cv[k][1] * V[c];
    std::copy(p.knot.begin(), p.knot.end(), knot);
    const HR_Nurb nurb = {3, 0, 4, count, cv, knot};
    NK_SPLINE* bs = nullptr;
    if (HR_ConvertNurbToNK_SPLINE(&nurb, &bs) != 0)
        bs = nullptr;
    std::free(cv);
    std::free(knot);
    return bs;
}

namespace {

const double kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

}  // namespace

NK_SHELL* SplinePrism(NK_SPLINE* bs, double z0, double z1, int fold, bool flips, const Pt& centre)
{
    const double up[3] = {0, 0, z1 - z0};
    NK_FACE* face = nullptr;
    NK_SHELL* sh = nullptr;
    if (bs && nk_face_from_pl_crv(bs, &face) == 0 && face && nk_sh_extrude_face(face, up, &sh) != 0)
        sh = nullptr;
    nk_free((void**)&face);
    nk_free((void**)&bs);
    if (sh && fold > 0) {
        Frame f;
        f.kind = Frame::kAxial;
        f.C[0] = centre[0];
        f.C[1] = centre[1];
        f.C[2] = (z0 + z1) / 2;
        std::memcpy(f.E[0], kZ, sizeof kZ);
        std::memcpy(f.E[1], kX, sizeof kX);
        f.fold = fold;
        f.flips = flips;
        Declare(sh, f);
    }
    return sh;
}

NK_SHELL* SplineTurned(NK_SPLINE* bs)
{
    const double O[3] = {0, 0, 0};
    NK_SURFACE* srf = nullptr;
    if (bs && qzr_srf_rev(bs, O, kZ, 0, 360, 0, &srf) != 0)
        srf = nullptr;
    nk_free((void**)&bs);
    NK_SHELL* sh = srf ? nk_srf_to_sh(&srf) : nullptr;
    if (sh) {
        Frame f;
        f.kind = Frame::kAxial;
        std::memcpy(f.E[0], kZ, sizeof kZ);
        std::memcpy(f.E[1], kX, sizeof kX);
        Declare(sh, f);
    }
    return sh;
}

NK_SHELL* ProfilePrism(const Profile& p, double z0, double z1, int fold, bool flips, const Pt& centre)
{
    const double O[3] = {0, 0, z0};
    return SplinePrism(KernelSpline(p, O, kX, kY), z0, z1, fold, flips, centre);
}

NK_SHELL* ProfileTurned(const Profile& p)
{
    const double O[3] = {0, 0, 0};
    return SplineTurned(KernelSpline(p, O, kX, kZ));
}

namespace {

std::vector<Pt> Round(int n, double r0, double r1)
{
    std::vector<Pt> pts;
    for (int k = 0; k < n; ++k) {
        const double r = k % 2 ? r1 : r0, a = 2 * kPi * k / n;
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return pts;
}

}  // namespace

const std::vector<Pt>& ShapePoints(int shape)
{
    // The star and the wavy profile: ten points at radius 1 and 0.45 (0.8)
    // by turns. The flat-sided profile: five points along x = 0.5 (two
    // straight spans, |y| <= 0.5), rounded behind. The slot: straight
    // along x = 0.5 likewise, and along x = -0.5 over one span (|y| <=
    // 0.25), round at the ends. The four-pointed star: eight points at
    // radius 1 and 0.4 by turns.
    static const std::vector<Pt> shapes[kShapeCount] = {
        Round(10, 1, 0.45),
        Round(10, 1, 0.8),
        {{0.5, -1}, {0.5, -0.5}, {0.5, 0}, {0.5, 0.5}, {0.5, 1}, {-0.2, 1.1}, {-0.9, 0.6}, {-0.9, -0.6}, {-0.2, -1.1}},
        {{0.5, -1.1}, {0.5, -0.5}, {0.5, 0}, {0.5, 0.5}, {0.5, 1.1}, {0, 1.5}, {-0.4, 1.2},
         {-0.5, 0.75}, {-0.5, 0.25}, {-0.5, -0.25}, {-0.5, -0.75}, {-0.4, -1.2}, {0, -1.5}},
        Round(8, 1, 0.4),
    };
    return shapes[std::clamp(shape, 0, kShapeCount - 1)];
}

int ShapeFold(int shape)
{
    return shape == kStarShape || shape == kWavyShape ? 5 : shape == kStar4Shape ? 4 : 1;
}

bool FlatSide(const Profile& p, double a, double* y0, double* y1)
{
    const std::vector<double>& g = p.full;
    std::vector<std::pair<double, double>> runs;
    for (int s = 3; s < (int)p.cv.size(); ++s) {
        if (!(g[s + 1] > g[s]))
            continue;
        bool on = true;
        for (int j = s - 3; j <= s; ++j)
            on = on && std::fabs(p.cv[j][0] - a) <= 1e-12;
        if (!on)
            continue;
        const double ya = At(p, g[s])[1], yb = At(p, g[s + 1])[1];
        runs.push_back({std::min(ya, yb), std::max(ya, yb)});
    }
    if (runs.empty())
        return false;
    std::sort(runs.begin(), runs.end());
    std::pair<double, double> best = runs[0], cur = runs[0];
    for (size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].first <= cur.second + 1e-12)
            cur.second = std::max(cur.second, runs[i].second);
        else
            cur = runs[i];
        if (cur.second - cur.first > best.second - best.first)
            best = cur;
    }
    *y0 = best.first;
    *y1 = best.second;
    return true;
}

int DrawnStart(int n)
{
    return std::min(n - 1, (int)(VariantDraw(2) * n));
}

Profile DrawnProfile(unsigned shapes, int* shape, bool* clamped, bool periodic)
{
    std::vector<int> allowed;
    for (int s = 0; s < kShapeCount; ++s)
        if (shapes & (1u << s))
            allowed.push_back(s);
    const int k = allowed[std::min(allowed.size() - 1, (size_t)(VariantDraw(0) * (double)allowed.size()))];
    const bool c = !periodic && VariantDraw(1) >= 0.5;
    const std::vector<Pt>& pts = ShapePoints(k);
    const int start = DrawnStart((int)pts.size());
    if (shape)
        *shape = k;
    if (clamped)
        *clamped = c;
    return c ? ClampedProfile(pts, start) : PeriodicProfile(pts, start);
}

Pt PointAt(const Profile& p, double u)
{
    return At(p, Lo(p) + u * (Hi(p) - Lo(p)));
}

Profile Mapped(const Profile& p, const std::function<Pt(const Pt&)>& f)
{
    Profile q = p;
    for (Pt& c : q.cv)
        c = f(c);
    Finish(&q);
    return q;
}

std::vector<Pt> Turn(const std::vector<Pt>& pts, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    std::vector<Pt> out;
    for (const Pt& q : pts)
        out.push_back({c * q[0] - s * q[1], s * q[0] + c * q[1]});
    return out;
}

}  // namespace booltable
