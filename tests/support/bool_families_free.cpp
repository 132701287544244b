// bool_families_free.cpp: solids of closed spline profiles: a star-like
// profile (concave between its points) extruded into a prism, with a box on
// its top, a box through its foot and a second prism stacked on it, and a
// profile revolved about an axis into a ring, halved by a box. The profiles'
// areas and the ring's volumes are integrals of the splines evaluated here
// (Green's theorem and Pappus), which share nothing with the kernel.
#include "tests/support/bool_families.h"
#include "tests/support/bool_families_profiles.h"

#include "src/hr/hr_nurb.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace booltable {

namespace {

// A closed uniform cubic B-spline in a plane: the points Q[0 .. n-1] taken
// round; span j (0 <= j < n) runs over Q[j .. j+3] (indices mod n).
const int kStarPoints = 10;
const int kBlobPoints = 8;

// The star: points at radius 1 and 0.45 by turns, the first on the x axis;
// the wavy profile likewise at 1 and 0.8 (concave, less deeply, between
// its points).
void StarPoint(int k, double* P)
{
    const double r = k % 2 ? 0.45 : 1, a = 2 * kPi * k / kStarPoints;
    P[0] = r * std::cos(a);
    P[1] = r * std::sin(a);
}

void WavyPoint(int k, double* P)
{
    const double r = k % 2 ? 0.8 : 1, a = 2 * kPi * k / kStarPoints;
    P[0] = r * std::cos(a);
    P[1] = r * std::sin(a);
}

// The four-pointed star: eight points at radius 1 and 0.4 by turns.
const int kStar4Points = 8;

void Star4Point(int k, double* P)
{
    const double r = k % 2 ? 0.4 : 1, a = 2 * kPi * k / kStar4Points;
    P[0] = r * std::cos(a);
    P[1] = r * std::sin(a);
}

// The revolved profile in the (x, z) half-plane about (1, 0): radii 0.4
// and 0.25 by turns, wider than high.
void BlobPoint(int k, double* P)
{
    const double r = k % 2 ? 0.25 : 0.4, a = 2 * kPi * k / kBlobPoints;
    P[0] = 1 + r * std::cos(a);
    P[1] = 0.8 * r * std::sin(a);
}

// The point and derivative of the closed spline at u in [0, 1) of span j.
void SplineAt(void (*point)(int, double*), int n, int j, double u, double* X, double* D)
{
    const double b[4] = {(1 - u) * (1 - u) * (1 - u) / 6, (3 * u * u * u - 6 * u * u + 4) / 6,
                         (-3 * u * u * u + 3 * u * u + 3 * u + 1) / 6, u * u * u / 6};
    const double db[4] = {-(1 - u) * (1 - u) / 2, (9 * u * u - 12 * u) / 6, (-9 * u * u + 6 * u + 3) / 6,
                          u * u / 2};
    X[0] = X[1] = D[0] = D[1] = 0;
    for (int i = 0; i < 4; ++i) {
        double P[2];
        point((j + i) % n, P);
        for (int c = 0; c < 2; ++c) {
            X[c] += b[i] * P[c];
            D[c] += db[i] * P[c];
        }
    }
}

// The integral of f(X, D) round the closed spline, by Gauss-Legendre's
// five points on each of m pieces of each span.
template <class F>
double Round(void (*point)(int, double*), int n, int m, F f)
{
    static const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0, 0.5384693101056831,
                                0.9061798459386640};
    static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                0.4786286704993665, 0.2369268850561891};
    double s = 0;
    for (int j = 0; j < n; ++j)
        for (int p = 0; p < m; ++p)
            for (int g = 0; g < 5; ++g) {
                const double u = (p + (x[g] + 1) / 2) / m;
                double X[2], D[2];
                SplineAt(point, n, j, u, X, D);
                s += w[g] / (2.0 * m) * f(X, D);
            }
    return s;
}

// A profile's area: (x y' - y x') / 2 round it, a polynomial of degree 5
// on each span that five points integrate exactly.
double Area(void (*point)(int, double*), int n = kStarPoints)
{
    return Round(point, n, 1, [](const double* X, const double* D) {
        return (X[0] * D[1] - X[1] * D[0]) / 2;
    });
}

// The ring's volume within x >= d: each section point at radius p sweeps
// the arc of 2 acos(d / p) within it, and p (that arc) integrates in p to
// F(p) = p^2 acos(d / p) - d sqrt(p^2 - d^2); by Green's theorem the
// integral over the profile is that of F dz round it (oriented as the
// whole ring's p^2 / 2 dz, whose 2 pi times is the ring's volume).
double RingBeyond(double d)
{
    const auto turn = [](const double* X, const double* D) { return X[0] * X[0] / 2 * D[1]; };
    const double sign = Round(BlobPoint, kBlobPoints, 1, turn) < 0 ? -1 : 1;
    return sign * Round(BlobPoint, kBlobPoints, 64, [d](const double* X, const double* D) {
               const double p = X[0];
               return (p * p * std::acos(d / p) - d * std::sqrt(p * p - d * d)) * D[1];
           });
}

double RingVolume()
{
    const auto turn = [](const double* X, const double* D) { return X[0] * X[0] / 2 * D[1]; };
    return 2 * kPi * std::fabs(Round(BlobPoint, kBlobPoints, 1, turn));
}

// The kernel's spline of a closed profile: the toolkit's uniform cubic of
// the points taken round (three repeated), in the plane through O spanned
// by the unit vectors U and V.
NK_SPLINE* Profile(void (*point)(int, double*), int n, const double* O, const double* U, const double* V)
{
    const int count = n + 3;
    double* cv = (double*)std::malloc(sizeof(double) * 3 * count);
    double* knot = (double*)std::malloc(sizeof(double) * (count + 2));
    if (!cv || !knot) {
        std::free(cv);
        std::free(knot);
        return nullptr;
    }
    for (int k = 0; k < count; ++k) {
        double P[2];
        point(k % n, P);
        for (int c = 0; c < 3; ++c)
            cv[3 * k + c] = O[c] + P[0] * U[c] + P[1] * V[c];
    }
    for (int k = 0; k < count + 2; ++k)
        knot[k] = k - 2;
    const HR_Nurb nurb = {3, 0, 4, count, cv, knot};
    NK_SPLINE* bs = nullptr;
    if (HR_ConvertNurbToNK_SPLINE(&nurb, &bs) != 0)
        bs = nullptr;
    std::free(cv);
    std::free(knot);
    return bs;
}

const double kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

// The prism of a profile of n points from z0 to z1: its planar face swept
// up. Its shape keeps the turns by whole (n / 2)-ths of a full turn about
// its axis and the half turns about the lines across it through its middle
// along a point.
NK_SHELL* Prism(void (*point)(int, double*), double z0, double z1, int n = kStarPoints)
{
    const double O[3] = {0, 0, z0};
    return SplinePrism(Profile(point, n, O, kX, kY), z0, z1, n / 2, true, {0, 0});
}

// The profile's ring about the z axis: the profile in the plane y = 0
// turned a full turn. Its shape keeps any turn about the axis.
NK_SHELL* BlobRing()
{
    const double O[3] = {0, 0, 0};
    return SplineTurned(Profile(BlobPoint, kBlobPoints, O, kX, kZ));
}

// The profiles' areas, worked out once.
double StarArea()
{
    static const double a = Area(StarPoint);
    return a;
}

double WavyArea()
{
    static const double a = Area(WavyPoint);
    return a;
}

// A prism of a profile of area A from 0 to 2 and a solid from 2 + d up of
// the profile (top) across: apart for d > 0, on the prism's top at d = 0
// (sharing the profile's face), pressed into it by -d below; the upper
// solid of volume v.
Want OnTop(double A, double d, double v)
{
    if (d > 0)
        return Want{{kNone, kNone, 2 * A}, false};
    if (d == 0)
        return Want{{2 * A + v, kNone, 2 * A}, false};
    const double i = -d * A;
    return Want{{2 * A + v - i, i, 2 * A - i}, false};
}

// The three families of a profile's prism: a box on its top; the box from z
// = d to 1 across it (at d = 0 its bottom lies in the prism's; raised, the
// prism's foot below it is cut off: one shell of two pieces, as any cut
// through a solid); a second prism from 2 + d to 3 on it, its sides in the
// first's where they overlap. The contact where the profile's face is
// shared: its area to a tenth.
#define PRISM_FAMILIES(NAME, POINT, AREA, CONTACT)                                               \
    {"box on a " NAME " prism's top",                                                            \
     [](double d, NK_SHELL** a, NK_SHELL** b) {                                                  \
         *a = Prism(POINT, 0, 2);                                                                \
         *b = Box(-1.5, -1.5, 2 + d, 3, 3, 1 - d);                                               \
     },                                                                                          \
     [](double d) { return OnTop(AREA(), d, 9 * (1 - d)); }, CONTACT, nullptr},                  \
        {"box through a " NAME " prism's foot",                                                  \
         [](double d, NK_SHELL** a, NK_SHELL** b) {                                              \
             *a = Prism(POINT, 0, 2);                                                            \
             *b = Box(-1.5, -1.5, d, 3, 3, 1 - d);                                               \
         },                                                                                      \
         [](double d) {                                                                          \
             const double A = AREA(), box = 9 * (1 - d), i = A * (1 - std::max(d, 0.0));         \
             return Want{{2 * A + box - i, i, 2 * A - i}, false};                                \
         },                                                                                      \
         CONTACT, nullptr},                                                                      \
    {                                                                                            \
        NAME " prisms stacked",                                                                  \
            [](double d, NK_SHELL** a, NK_SHELL** b) {                                           \
                *a = Prism(POINT, 0, 2);                                                         \
                *b = Prism(POINT, 2 + d, 3);                                                     \
            },                                                                                   \
            [](double d) { return OnTop(AREA(), d, AREA() * (1 - d)); }, CONTACT, nullptr        \
    }

const Family kFreeForm[] = {
    PRISM_FAMILIES("star", StarPoint, StarArea, 1.3),
    PRISM_FAMILIES("wavy", WavyPoint, WavyArea, 2.7),
    // The box x >= d through the ring's axis: the half of the ring at d = 0.
    {"revolved profile halved by a box",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = BlobRing();
         *b = Box(d, -2, -1, 2 - d, 4, 2);
     },
     [](double d) {
         const double ring = RingVolume(), box = 8 * (2 - d), i = RingBeyond(d);
         return Want{{ring + box - i, i, ring - i}, false};
     },
     0, nullptr},
};

#undef PRISM_FAMILIES

}  // namespace

NK_SHELL* FourStarPrism(double z0, double z1)
{
    return Prism(Star4Point, z0, z1, kStar4Points);
}

double FourStarArea()
{
    static const double a = Area(Star4Point, kStar4Points);
    return a;
}

int FourStarCrossings(double x, double turn, double y[kMaxCrossings])
{
    // Each span's x is a cubic in u: cut at the roots of its derivative (a
    // quadratic, from its values at 0, 1/2 and 1) it is monotone in each
    // piece, which holds a root where its ends' signs differ, halved to
    // rounding.
    const double c = std::cos(turn), s = std::sin(turn);
    int count = 0;
    for (int j = 0; j < kStar4Points; ++j) {
        const auto g = [j, x, c, s](double u, double* Y, double* dg) {
            double X[2], D[2];
            SplineAt(Star4Point, kStar4Points, j, u, X, D);
            if (Y)
                *Y = s * X[0] + c * X[1];
            if (dg)
                *dg = c * D[0] - s * D[1];
            return c * X[0] - s * X[1] - x;
        };
        double d0, dh, d1;
        g(0, nullptr, &d0);
        g(0.5, nullptr, &dh);
        g(1, nullptr, &d1);
        const double A = 2 * d0 - 4 * dh + 2 * d1, B = d1 - d0 - A;
        double cut[4] = {0, 1, 1, 1};
        int n = 1;
        if (std::fabs(A) > 1e-14) {
            const double disc = B * B - 4 * A * d0;
            if (disc > 0)
                for (const double r : {(-B - std::sqrt(disc)) / (2 * A), (-B + std::sqrt(disc)) / (2 * A)})
                    if (r > 0 && r < 1)
                        cut[n++] = r;
        } else if (std::fabs(B) > 1e-14 && -d0 / B > 0 && -d0 / B < 1) {
            cut[n++] = -d0 / B;
        }
        cut[n++] = 1;
        std::sort(cut, cut + n);
        for (int p = 0; p + 1 < n; ++p) {
            double lo = cut[p], hi = cut[p + 1], glo = g(lo, nullptr, nullptr);
            const double ghi = g(hi, nullptr, nullptr);
            if (!(glo == 0 || (glo < 0 && ghi > 0) || (glo > 0 && ghi < 0)))
                continue;
            for (int it = 0; it < 60 && glo != 0; ++it) {
                const double mid = 0.5 * (lo + hi), gm = g(mid, nullptr, nullptr);
                if ((gm < 0) == (glo < 0)) {
                    lo = mid;
                    glo = gm;
                } else {
                    hi = mid;
                }
            }
            if (count < kMaxCrossings)
                g(lo, &y[count++], nullptr);
        }
    }
    std::sort(y, y + count);
    return count;
}

static_assert(sizeof kFreeForm / sizeof kFreeForm[0] == kFreeFormCount);

const Family& FreeFormFamily(int i)
{
    return kFreeForm[i];
}

}  // namespace booltable
