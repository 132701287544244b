// Surfaces: evaluation against iso-curve evaluation, finite differences
// and implicit equations; record operations; the constructions and the
// torus, sphere and frustum primitives checked point by point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "hr/hr_capture.h"
#include "support/deboor_ref.h"

namespace NSRF_test {

namespace {

const double kPi = 3.141592653589793;

// Frees the three arrays with std::free, so it may only hold arrays that came from malloc, not a
// surface that Srf() laid over vectors. The zeroed start makes an early return harmless, because
// freeing null does nothing. It must not be copied: the implicit copy would share the pointers and
// free them twice.
struct OwnedSrf {
    HR_NurbSrf s = {};
    ~OwnedSrf()
    {
        std::free(s.cv);
        std::free(s.knot[0]);
        std::free(s.knot[1]);
    }
};

// A surface over caller vectors.
HR_NurbSrf Srf(int dim, int is_rat, int o0, int o1, int n0, int n1, std::vector<double>& cv,
               std::vector<double>& k0, std::vector<double>& k1)
{
    // The surface only borrows the vectors, so they must outlive it and must not grow afterwards.
    // Each knot vector needs order + cv_count - 2 entries; order 4 with 5 vertices takes 7.
    HR_NurbSrf s = {};
    s.dim = dim;
    s.is_rat = is_rat;
    s.order[0] = o0;
    s.order[1] = o1;
    s.cv_count[0] = n0;
    s.cv_count[1] = n1;
    s.cv = cv.data();
    s.knot[0] = k0.data();
    s.knot[1] = k1.data();
    return s;
}

// A bicubic, 5 x 4 vertices, interior knot 1 in u, with a wavy grid.
struct Bicubic {
    // 4 + 5 - 2 = 7 knots in u and 4 + 4 - 2 = 6 in v, clamped at both ends, which gives the
    // domains [0, 2] and [0, 3]. s points into these members, so a copied Bicubic would still
    // refer to the vectors of its source.
    std::vector<double> cv, k0{0, 0, 0, 1, 2, 2, 2}, k1{0, 0, 0, 3, 3, 3};
    HR_NurbSrf s;
    Bicubic()
    {
        // Direction 1 runs fastest: vertex (i, j) starts at cv[(4 * i + j) * 3]. The iso-curve
        // checks further down rely on this layout.
        for (int i = 0; i < 5; i++)
            for (int j = 0; j < 4; j++) {
                cv.push_back(i + 0.3 * j);
                cv.push_back(j - 0.2 * i * i);
                cv.push_back(std::sin(i + 2.0 * j));
            }
        // Must follow the loops, since push_back can move the storage that cv.data() points to.
        s = Srf(3, 0, 4, 4, 5, 4, cv, k0, k1);
    }
};

// The surface point as a curve across the points of curves along the rows
// (curve evaluation only).
std::vector<double> PointByCurves(const HR_NurbSrf& s, double u, double v)
{
    // A rational vertex carries its weight as one extra coordinate, hence dim + is_rat doubles per
    // vertex.
    const int cvdim = s.dim + s.is_rat, n0 = s.cv_count[0], n1 = s.cv_count[1];
    std::vector<double> column(size_t(n0) * cvdim);
    // Each row is evaluated at v and leaves one homogeneous point in column. These points are the
    // vertices of the curve in u.
    for (int i = 0; i < n0; i++) {
        // The row as a non-rational curve of homogeneous points.
        HR_Nurb row = {cvdim, 0, s.order[1], n1, s.cv + size_t(i) * n1 * cvdim, s.knot[1]};
        HR_EvNurbPoint(&row, 0, v, column.data() + size_t(i) * cvdim);
    }
    // Only this last curve is marked rational, so the division by the weight happens once.
    // Dividing after each row would lose the weights that the u curve needs.
    HR_Nurb across = {s.dim, s.is_rat, s.order[0], n0, column.data(), s.knot[0]};
    std::vector<double> P(s.dim);
    HR_EvNurbPoint(&across, 0, u, P.data());
    return P;
}

// S and the five partials at (u, v).
struct Partials {
    // Order of the rows: S, Su, Sv, Suu, Suv, Svv. Three coordinates per row limit this to
    // surfaces of dimension 3 or less.
    double d[6][3];
};
Partials Eval2(const HR_NurbSrf& s, double u, double v, int quadrant = 1)
{
    Partials p = {};
    double* out[6] = {p.d[0], p.d[1], p.d[2], p.d[3], p.d[4], p.d[5]};
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function has to return one.
    EXPECT_EQ(HR_EvNurbSrf(&s, nullptr, u, v, 2, quadrant, out), 0);
    return p;
}

// Partials against central differences of the points (step h).
void CheckPartials(const HR_NurbSrf& s, double u, double v, double h, double tol)
{
    // The differences assume that the nine points lie on one smooth piece, so u and v must stay
    // more than h away from interior knots. At a domain end some points fall outside the domain,
    // and the check then needs the end polynomial to be continued there.
    const Partials p = Eval2(s, u, v);
    auto P = [&](double a, double b) {
        std::vector<double> X(3);
        HR_EvNurbSrfPoint(&s, nullptr, a, b, X.data());
        return X;
    };
    const auto c = P(u, v), pu = P(u + h, v), mu = P(u - h, v), pv = P(u, v + h),
               mv = P(u, v - h), pp = P(u + h, v + h), pm = P(u + h, v - h),
               mp = P(u - h, v + h), mm = P(u - h, v - h);
    const auto ref = PointByCurves(s, u, v);
    for (int i = 0; i < 3; i++) {
        // The point itself is compared with the curve route, which is exact up to rounding, so its
        // tolerance does not depend on h.
        EXPECT_NEAR(p.d[0][i], ref[i], 1e-13);
        EXPECT_NEAR(p.d[1][i], (pu[i] - mu[i]) / (2 * h), tol) << u << "," << v;
        EXPECT_NEAR(p.d[2][i], (pv[i] - mv[i]) / (2 * h), tol);
        // Second differences divide by h * h. With h = 1e-4 a rounding error near 1e-16 in the
        // points grows to about 1e-8, times the size of the coordinates, so the second partials
        // get a tolerance 100 times wider.
        EXPECT_NEAR(p.d[3][i], (pu[i] - 2 * c[i] + mu[i]) / (h * h), 100 * tol);
        // The mixed partial comes from the four diagonal points: the u slope above v minus the u
        // slope below it, divided by 4 * h * h in all.
        EXPECT_NEAR(p.d[4][i], (pp[i] - pm[i] - mp[i] + mm[i]) / (4 * h * h), 100 * tol);
        EXPECT_NEAR(p.d[5][i], (pv[i] - 2 * c[i] + mv[i]) / (h * h), 100 * tol);
    }
}

HR_Torus Torus(double maj, double min)
{
    HR_Torus t;
    // The arguments swap places here: this helper takes the major radius first, HR_InitTorus the
    // minor one.
    EXPECT_EQ(HR_InitTorus(min, maj, &t), 0);
    return t;
}

TEST(NSRF, EvaluationMatchesCurvesAndDifferences)
{
    Bicubic b;
    for (double u : {0.2, 0.7, 1.4, 1.9})
        for (double v : {0.1, 1.5, 2.8})
            CheckPartials(b.s, u, v, 1e-4, 1e-6);
    // Rational: a torus patch, its points on the implicit torus.
    OwnedSrf t;
    HR_Torus tr = Torus(5, 1);
    ASSERT_EQ(HR_NurbTorus(&tr, &t.s), 0);
    for (double u : {0.3, 4.0, 11.0, 30.0})
        for (double v : {0.2, 1.7, 5.9}) {
            CheckPartials(t.s, u, v, 1e-4, 1e-6);
            double P[3];
            HR_EvNurbSrfPoint(&t.s, nullptr, u, v, P);
            // q is the distance from the tube's centre circle measured in the xy plane, so q * q +
            // z * z must equal the squared tube radius, 1.
            const double q = std::hypot(P[0], P[1]) - 5.0;
            EXPECT_NEAR(q * q + P[2] * P[2], 1.0, 1e-13);
        }
    // A sphere at and near its poles, where Su vanishes.
    OwnedSrf sp;
    HR_Sphere sph = {};
    HR_SetIdentityXform(sph.xform);
    sph.radius = 1.5;
    ASSERT_EQ(HR_NurbSphere(&sph, &sp.s), 0);
    double v0, v1;
    // The ends of the v domain are the poles, so they are read from the surface instead of being
    // written as numbers.
    HR_GetNurbSrfDomain(&sp.s, 1, &v0, &v1);
    for (double u : {0.4, 2.0, 5.5})
        for (double v : {v0, v0 + 0.01, v1 - 0.3, v1})
            CheckPartials(sp.s, u, v, 1e-4, 1e-6);
}

TEST(NSRF, BilinearAndHints)
{
    // The four vertices make x = u, y = v, z = u v on the unit square. Both directions can share
    // the one knot vector because the surface is only evaluated and not changed.
    std::vector<double> cv{0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1}, k{0, 1};
    HR_NurbSrf s = Srf(3, 0, 2, 2, 2, 2, cv, k, k);
    for (double u : {0.25, 0.75}) {
        const Partials p = Eval2(s, u, 0.5);
        for (int i = 0; i < 3; i++) {
            // Exact zeros are expected: at order 2 a surface is linear in each direction, so Suu
            // and Svv vanish while Suv does not.
            EXPECT_EQ(p.d[3][i], 0.0);
            EXPECT_EQ(p.d[5][i], 0.0);
        }
        EXPECT_DOUBLE_EQ(p.d[4][2], 1.0);  // z = u v
    }
    Bicubic b;
    int hints[2] = {0, 0};
    double P[3];
    // With 0 derivatives only the point is written, so an array of one output pointer is enough.
    ASSERT_EQ(HR_EvNurbSrf(&b.s, hints, 1.5, 2.0, 0, 1, std::vector<double*>{P}.data()), 0);
    // The hint counts spans from the start of the domain. u = 1.5 lies in the second span [1, 2],
    // giving 1, and v = 2.0 in the only span, giving 0.
    EXPECT_EQ(hints[0], 1);
    EXPECT_EQ(hints[1], 0);
}

// A corner of the rows at the knot u = 1: the two sides differ.
TEST(NSRF, QuadrantAtKink)
{
    std::vector<double> cv, k0{0, 1, 2}, k1{0, 1};
    // The rows follow the path (0, 0), (1, 0), (1, 1) in x and z: along x for u in [0, 1], then
    // along z for u in [1, 2].
    const double row_x[3] = {0, 1, 1}, row_z[3] = {0, 0, 1};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 2; j++) {
            cv.push_back(row_x[i]);
            cv.push_back(j);
            cv.push_back(row_z[i]);
        }
    HR_NurbSrf s = Srf(3, 0, 2, 2, 3, 2, cv, k0, k1);
    // Quadrant 1 takes the limit from above in both directions, quadrant 2 the one from below in
    // u. At u = 1 Su is therefore (0, 0, 1) from the right and (1, 0, 0) from the left.
    const Partials right = Eval2(s, 1.0, 0.5, 1), left = Eval2(s, 1.0, 0.5, 2);
    EXPECT_DOUBLE_EQ(right.d[1][2], 1.0);
    EXPECT_DOUBLE_EQ(right.d[1][0], 0.0);
    EXPECT_DOUBLE_EQ(left.d[1][0], 1.0);
    EXPECT_DOUBLE_EQ(left.d[1][2], 0.0);
}

TEST(NSRF, NormalsAtPolesAndEquator)
{
    OwnedSrf s;
    HR_Sphere sp = {};
    HR_SetIdentityXform(sp.xform);
    sp.radius = 2.0;
    ASSERT_EQ(HR_NurbSphere(&sp, &s.s), 0);
    double v0, v1, u0, u1;
    HR_GetNurbSrfDomain(&s.s, 0, &u0, &u1);
    HR_GetNurbSrfDomain(&s.s, 1, &v0, &v1);
    // At the poles Su is zero and so is Su x Sv, so the normal cannot come from the plain cross
    // product. Cases such as (u0, v0) with quadrant 3 and (u1, v1) with quadrant 1 look away from
    // the domain at a corner and must still give the outward normal.
    const struct {
        double u, v;
        int quadrant;
        double N[3];
    } cases[] = {
        {1.0, v0, 1, {0, 0, -1}},   {1.0, v1, 1, {0, 0, 1}},  {u0, v0, 3, {0, 0, -1}},
        {u1, v1, 1, {0, 0, 1}},     {3.0, v1, 2, {0, 0, 1}},  {u0, 0.5 * (v0 + v1), 1, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        double P[3], N[3];
        ASSERT_EQ(HR_EvNurbSrfNormal(&s.s, nullptr, c.u, c.v, c.quadrant, P, nullptr, nullptr, N), 0);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(N[i], c.N[i], 1e-12) << c.u << "," << c.v;
    }
    // A 4-D patch has no normal (its partials once overran the 3-D locals).
    double cv4[16] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1};
    double k[2] = {0, 1};
    HR_NurbSrf quad = {};
    quad.dim = 4;
    quad.order[0] = quad.order[1] = 2;
    quad.cv_count[0] = quad.cv_count[1] = 2;
    quad.knot[0] = quad.knot[1] = k;
    quad.cv = cv4;
    // N starts at 9 so that the zero checked below can only have been written by the failing call.
    // The point buffer has four entries to match the surface's dimension.
    double P4[4], N[3] = {9, 9, 9};
    EXPECT_EQ(HR_EvNurbSrfNormal(&quad, nullptr, 0.5, 0.5, 1, P4, nullptr, nullptr, N), -1);
    EXPECT_EQ(N[0], 0.0);
}

TEST(NSRF, TransposeAndReverse)
{
    Bicubic b;
    const std::vector<double> cv0 = b.cv, k00 = b.k0, k10 = b.k1;
    ASSERT_EQ(HR_TransposeNurbSrf(&b.s), 0);
    EXPECT_EQ(b.s.cv_count[0], 4);
    double P[3], Q[3];
    // On the transposed surface the parameters trade places: (2.0, 0.6) here is (0.6, 2.0) on the
    // original. Q is taken after the second transpose and stays the reference for the reversals
    // below.
    HR_EvNurbSrfPoint(&b.s, nullptr, 2.0, 0.6, P);
    ASSERT_EQ(HR_TransposeNurbSrf(&b.s), 0);
    HR_EvNurbSrfPoint(&b.s, nullptr, 0.6, 2.0, Q);
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(P[i], Q[i], 1e-15);
    // Two transposes must restore the vertices bit for bit, because they only move numbers, and
    // must leave the knot pointers in their first slots.
    EXPECT_EQ(b.cv, cv0);
    EXPECT_EQ(b.s.knot[0], b.k0.data());

    ASSERT_EQ(HR_ReverseNurbSrf(1, &b.s), 0);
    // Reversal maps each knot t to -t and turns the order round, so [0, 3] becomes [-3, 0] and the
    // old v = 2.0 is found at -2.0. The change is seen in b.k1 itself, as the surface works in the
    // caller's arrays.
    EXPECT_EQ(b.k1, (std::vector<double>{-3, -3, -3, 0, 0, 0}));
    HR_EvNurbSrfPoint(&b.s, nullptr, 0.6, -2.0, P);
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(P[i], Q[i], 1e-14);
    ASSERT_EQ(HR_ReverseNurbSrf(0, &b.s), 0);
    // The interior knot 1 becomes -1, and the old u = 0.6 is found at -0.6. Both directions are
    // now reversed, yet the point is still Q.
    EXPECT_EQ(b.k0, (std::vector<double>{-2, -2, -2, -1, 0, 0, 0}));
    HR_EvNurbSrfPoint(&b.s, nullptr, -0.6, -2.0, P);
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(P[i], Q[i], 1e-14);
    HrCapture cap;
    EXPECT_EQ(HR_ReverseNurbSrf(2, &b.s), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: direction < 0 || direction > 1 || !pNurbSrf");
}

// Side 1 is the start of direction 1: extended there, directions kept.
TEST(NSRF, ExtendSide1)
{
    Bicubic b;
    OwnedSrf o;
    // This copies pointers into b's vectors, which OwnedSrf must not free. The cv array and both
    // knot arrays are replaced by malloc copies before anything can return from the test, and b
    // stays unchanged as the reference.
    o.s = b.s;
    o.s.cv = static_cast<double*>(std::malloc(b.cv.size() * sizeof(double)));
    std::memcpy(o.s.cv, b.cv.data(), b.cv.size() * sizeof(double));
    for (int d = 0; d < 2; d++) {
        const auto& k = d ? b.k1 : b.k0;
        o.s.knot[d] = static_cast<double*>(std::malloc(k.size() * sizeof(double)));
        std::memcpy(o.s.knot[d], k.data(), k.size() * sizeof(double));
    }
    ASSERT_EQ(HR_ExtendNurbSrf(0, 0.5, 1, 1, 1, &o.s), 0);
    EXPECT_EQ(o.s.cv_count[0], 5);
    EXPECT_EQ(o.s.order[0], 4);
    EXPECT_EQ(o.s.cv_count[1], 4);  // the end polynomial continued
    double v0, v1;
    HR_GetNurbSrfDomain(&o.s, 1, &v0, &v1);
    // Only the sign is checked, since the distance 0.5 is not itself a parameter value. The far
    // end of the domain must stay exactly at 3.
    EXPECT_LT(v0, 0.0);
    EXPECT_EQ(v1, 3.0);
    // Inside the old domain the extended surface must run through the same points at the same
    // parameters, including v = 0, which was the edge and is now an interior parameter.
    for (double u : {0.3, 1.6})
        for (double v : {0.0, 1.0, 2.9}) {
            double P[3], Q[3];
            HR_EvNurbSrfPoint(&o.s, nullptr, u, v, P);
            HR_EvNurbSrfPoint(&b.s, nullptr, u, v, Q);
            for (int i = 0; i < 3; i++)
                EXPECT_NEAR(P[i], Q[i], 1e-12);
        }
    HrCapture cap;
    // The distance must be strictly positive, so 0 is refused.
    EXPECT_EQ(HR_ExtendNurbSrf(0, 0.0, 1, 1, 1, &o.s), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: method < 0 || method > 1 || distance <= 0.0 || "
                               "!pNurbSrf || side < 1 || side > 4");
}

TEST(NSRF, DomainClosedCollapsedIso)
{
    Bicubic b;
    ASSERT_EQ(HR_SetNurbSrfDomain(0, 10, 14, &b.s), 0);
    // The knots are mapped linearly from [0, 2] to [10, 14], so the interior knot 1 goes to 10 + 1
    // * 2 = 12. Direction 1 keeps its end at 3. The iso-curve checks below use this new u domain.
    EXPECT_EQ(b.k0, (std::vector<double>{10, 10, 10, 12, 14, 14, 14}));
    double t0, t1;
    EXPECT_EQ(HR_GetNurbSrfDomain(&b.s, 1, &t0, &t1), 0);
    EXPECT_EQ(t1, 3.0);

    // A cylinder by revolution: closed around, open along.
    double line_cv[6] = {1, 0, 0, 1, 0, 2}, line_knot[2] = {0, 2};
    HR_Nurb line = {3, 0, 2, 2, line_cv, line_knot};
    HR_ProfileInput in = {};
    in.Point1[2] = 1;
    in.pProfileNurb = &line;
    OwnedSrf cyl;
    ASSERT_EQ(HR_RevolveNurb(&in, &cyl.s), 0);
    EXPECT_EQ(HR_IsClosedNurbSrf(&cyl.s, 0), 1);
    EXPECT_EQ(HR_IsClosedNurbSrf(&cyl.s, 1), 0);
    for (int side = 1; side <= 4; side++)
        EXPECT_EQ(HR_IsCollapsedNurbSrfSide(&cyl.s, side), 0) << side;

    OwnedSrf sph;
    HR_Sphere sp = {};
    HR_SetIdentityXform(sp.xform);
    sp.radius = 1;
    ASSERT_EQ(HR_NurbSphere(&sp, &sph.s), 0);
    // For this function sides 2 and 4 are the two pole edges of the sphere. Sides 1 and 3 are the
    // meridian seam, which has length and so is not collapsed.
    const int collapsed[4] = {0, 1, 0, 1};
    for (int side = 1; side <= 4; side++)
        EXPECT_EQ(HR_IsCollapsedNurbSrfSide(&sph.s, side), collapsed[side - 1]) << side;

    // Iso-curve vertices: at a clamped start the first line as it is; inside
    // a curve that runs on the surface.
    std::vector<double> line0(4 * 3);
    ASSERT_EQ(HR_GetNurbSrfIsoCurveCVs(&b.s, 1, 10.0, 0, 3, line0.data()), 0);
    EXPECT_TRUE(std::equal(line0.begin(), line0.end(), b.cv.begin()));
    // The parameters cover both spans of [10, 14] and the knot 12 itself. The extracted vertices
    // are used with the unchanged v knots, since an iso-curve along direction 1 inherits that
    // direction's order and knots.
    for (double u : {10.4, 11.5, 12.0, 13.7}) {
        ASSERT_EQ(HR_GetNurbSrfIsoCurveCVs(&b.s, 1, u, 0, 3, line0.data()), 0);
        HR_Nurb iso = {3, 0, 4, 4, line0.data(), b.k1.data()};
        for (double v : {0.4, 2.2}) {
            double P[3], Q[3];
            HR_EvNurbPoint(&iso, 0, v, P);
            HR_EvNurbSrfPoint(&b.s, nullptr, u, v, Q);
            for (int i = 0; i < 3; i++)
                EXPECT_NEAR(P[i], Q[i], 1e-13) << u;
        }
    }
    std::vector<double> column(5 * 3);
    // At the clamped end v = 3 the iso-curve along u takes the last vertex of each row. For i = 1
    // that is vertex 4 * 1 + 3 = 7, whose x is b.cv[21].
    ASSERT_EQ(HR_GetNurbSrfIsoCurveCVs(&b.s, 0, 3.0, 0, 4, column.data()), 0);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(column[3 * i], b.cv[(4 * i + 3) * 3]);
    HrCapture cap;
    // Vertices 1 to 3 are three, fewer than the order 4.
    EXPECT_EQ(HR_GetNurbSrfIsoCurveCVs(&b.s, 1, 0.5, 1, 3, line0.data()), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: cv1-cv0+1 < pNurbSrf->order[dir]");
}

TEST(NSRF, PolygonLengths)
{
    // Homogeneous vertices with weight 1: (0, 0), (3, 4), (3, 0). The two legs have lengths 5 and
    // 4, together 9.
    double cv[9] = {0, 0, 1, 3, 4, 1, 3, 0, 1};
    HR_Bezier b = {2, 1, 3, cv};
    double L = 0;
    EXPECT_EQ(HR_LengthBezierPolygon(&b, &L), 0);
    EXPECT_DOUBLE_EQ(L, 9.0);
    double knot[3] = {0, 0, 1};
    // The same array is read again as plain 2-D points, so the weights now count as coordinates.
    // The legs are (1, 3), (3, -2) and (-1, -1), of squared lengths 10, 13 and 2.
    HR_Nurb n = {2, 0, 2, 4, cv, knot};  // (0,0) (1,3) (4,1) (3,0)
    EXPECT_EQ(HR_LengthNurbPolygon(&n, &L), 0);
    EXPECT_NEAR(L, std::sqrt(10.0) + std::sqrt(13.0) + std::sqrt(2.0), 1e-14);
    HrCapture cap;
    n.order = 1;
    EXPECT_EQ(HR_LengthNurbPolygon(&n, &L), HR_ILLEGAL_INPUT);
    EXPECT_EQ(HR_LengthBezierPolygon(nullptr, &L), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: !pBezier");
}

TEST(NSRF, Extrusion)
{
    double cv[4] = {0, 0, 1, 0}, knot[2] = {0, 1};
    // A planar profile is accepted and lifted to z = 0, which is why the result has dimension 3.
    HR_Nurb line = {2, 0, 2, 2, cv, knot};
    HR_ProfileInput in = {};
    in.Direction[2] = 5;
    in.pProfileNurb = &line;
    OwnedSrf s;
    ASSERT_EQ(HR_ExtrudeNurb(&in, &s.s), 0);
    EXPECT_EQ(s.s.dim, 3);
    // The extrusion direction is parameterized by length: a vector of length 5 gives the knots 0
    // and 5.
    EXPECT_EQ(s.s.knot[0][0], 0.0);
    EXPECT_EQ(s.s.knot[0][1], 5.0);
    const double expect[12] = {0, 0, 0, 1, 0, 0, 0, 0, 5, 1, 0, 5};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(s.s.cv[i], expect[i]) << i;
    HrCapture cap;
    in.Direction[2] = 0;
    // A zero vector passes the argument check and fails later with -1 and its own message. The
    // profile dimension below belongs to the argument check, which comes first: it is reported
    // although Direction is still zero.
    EXPECT_EQ(HR_ExtrudeNurb(&in, &s.s), -1);
    EXPECT_EQ(cap.LastError(), "HR_ExtrudeNurb: zero length Direction vector");
    line.dim = 4;
    EXPECT_EQ(HR_ExtrudeNurb(&in, &s.s), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(),
              "ILLEGAL INPUT: pInput->pProfileNurb->dim < 2 || pInput->pProfileNurb->dim > 3");
}

// Revolutions of the point (2, 0, 1) about z: the angle ranges, and a
// profile on the axis.
TEST(NSRF, RevolutionRanges)
{
    double cv[6] = {2, 0, 1, 2, 0, 3}, knot[2] = {0, 2};
    HR_Nurb line = {3, 0, 2, 2, cv, knot};
    HR_ProfileInput in = {};
    in.Point1[2] = 1;
    in.pProfileNurb = &line;
    // Equal angles mean a full turn that starts at that angle. An end below the start wraps round:
    // 0 to -pi/2 sweeps 1.5 pi. Otherwise the sweep is the plain difference, 2.0 - 0.5 = 1.5.
    const struct {
        double a0, a1, start, sweep;
    } cases[] = {{1.0, 1.0, 1.0, 2 * kPi}, {0.0, -kPi / 2, 0.0, 1.5 * kPi}, {0.5, 2.0, 0.5, 1.5}};
    for (const auto& c : cases) {
        in.angle0 = c.a0;
        in.angle1 = c.a1;
        OwnedSrf s;
        ASSERT_EQ(HR_RevolveNurb(&in, &s.s), 0);
        double u0, u1;
        HR_GetNurbSrfDomain(&s.s, 0, &u0, &u1);
        EXPECT_NEAR(u1 - u0, 2 * c.sweep, 1e-13);  // arc length at radius 2
        // Ends at the range's angles, every point on the circle and inside
        // the range (the rational parameter is not proportional to angle).
        for (int k = 0; k <= 8; k++) {
            double P[3];
            HR_EvNurbSrfPoint(&s.s, nullptr, u0 + (u1 - u0) * k / 8, 1.0, P);
            EXPECT_NEAR(std::hypot(P[0], P[1]), 2.0, 1e-13);
            EXPECT_NEAR(P[2], 2.0, 1e-13);
            double a = std::atan2(P[1], P[0]) - c.start;
            // atan2 returns values from -pi to pi, so the difference is lifted by whole turns
            // until it is not negative. The slack of 1e-12 stops a rounding error at the start
            // angle from turning 0 into 2 pi.
            while (a < -1e-12)
                a += 2 * kPi;
            if (k == 0)
                EXPECT_NEAR(a, 0.0, 1e-13);
            else if (k == 8)
                EXPECT_NEAR(a, c.sweep < 2 * kPi ? c.sweep : 0.0, 1e-13);
            else
                EXPECT_LT(a, c.sweep);
        }
    }
    double axis_cv[6] = {0, 0, 1, 0, 0, 2};
    HR_Nurb on_axis = {3, 0, 2, 2, axis_cv, knot};
    in.pProfileNurb = &on_axis;
    OwnedSrf s;
    // A profile lying on the axis sweeps out no area, and this is reported as 1, apart from the
    // plain success 0.
    EXPECT_EQ(HR_RevolveNurb(&in, &s.s), 1);
    HrCapture cap;
    // Both axis points now coincide and define no axis. The profile is still the one on the axis,
    // so this test has to come before the one that returns 1.
    in.Point1[2] = 0;
    EXPECT_EQ(HR_RevolveNurb(&in, &s.s), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "HR_RevolveNurb: Point0 = Point1");
}

TEST(NSRF, TorusPrimitive)
{
    OwnedSrf s;
    HR_Torus t = Torus(5, 1);
    ASSERT_EQ(HR_NurbTorus(&t, &s.s), 0);
    // Nine vertices is the usual count for a full circle built of four quadratic arcs that share
    // their end vertices: 4 * 2 + 1.
    EXPECT_EQ(s.s.cv_count[0], 9);
    EXPECT_EQ(s.s.cv_count[1], 9);
    EXPECT_EQ(s.s.is_rat, 1);
    OwnedSrf fat;
    HR_Torus f = Torus(5, 5);
    // With equal radii the tube touches the axis at the centre, which gives 1 and not 0.
    EXPECT_EQ(HR_NurbTorus(&f, &fat.s), 1);
    // A placed quarter of the tube's outer half.
    OwnedSrf q;
    HR_Torus p = Torus(4, 1);
    // Entry 3 of the transform is the x translation, so the checks below subtract 10 from x first.
    p.xform[3] = 10;  // moved along x
    p.angle[0] = 0;
    p.angle[1] = kPi / 2;
    p.minor_angle[0] = -kPi / 2;
    p.minor_angle[1] = kPi / 2;
    ASSERT_EQ(HR_NurbTorus(&p, &q.s), 0);
    for (double a : {0.0, 0.3, 0.9})
        for (double b : {0.0, 0.5, 1.0}) {
            double u0, u1, v0, v1, P[3];
            HR_GetNurbSrfDomain(&q.s, 0, &u0, &u1);
            HR_GetNurbSrfDomain(&q.s, 1, &v0, &v1);
            HR_EvNurbSrfPoint(&q.s, nullptr, u0 + a * (u1 - u0), v0 + b * (v1 - v0), P);
            const double x = P[0] - 10, r = std::hypot(x, P[1]);
            EXPECT_NEAR((r - 4) * (r - 4) + P[2] * P[2], 1.0, 1e-13);
            // Minor angles from -pi/2 to pi/2 keep to the side of the tube away from the axis, so
            // r is at least the major radius 4. The major range of 0 to pi/2 gives x and y that
            // are not negative. The small slack absorbs rounding at the ends.
            EXPECT_GE(r, 4.0 - 1e-13);
            EXPECT_GE(x, -1e-13);
            EXPECT_GE(P[1], -1e-13);
        }
    HrCapture cap;
    EXPECT_EQ(HR_NurbTorus(nullptr, &q.s), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: !pTorus || !pNurbSrf");
    // HR_InitTorus takes a minor radius of 0 without complaint; the refusal comes from
    // HR_NurbTorus.
    HR_Torus bad = Torus(5, 0);
    EXPECT_EQ(HR_NurbTorus(&bad, &q.s), HR_ILLEGAL_INPUT);
    EXPECT_EQ(HR_InitTorus(1, 2, nullptr), HR_ILLEGAL_INPUT);
    HR_Torus init;
    // Filling the struct with a non-zero pattern first shows that HR_InitTorus writes the checked
    // fields itself and does not rely on zeroed memory.
    std::memset(&init, 0x55, sizeof(init));
    ASSERT_EQ(HR_InitTorus(1, 2, &init), 0);
    EXPECT_TRUE(HR_IsIdentityXform(init.xform));
    EXPECT_EQ(init.min_radius, 1.0);
    EXPECT_EQ(init.maj_radius, 2.0);
    EXPECT_EQ(init.angle[1], 0.0);
    EXPECT_EQ(init.minor_angle[0], 0.0);
}

// A sphere's latitude range: all zero is the full sphere; a hemisphere
// stays a hemisphere (it was once widened to the full meridian).
TEST(NSRF, SpherePrimitive)
{
    OwnedSrf full;
    HR_Sphere sp = {};
    HR_SetIdentityXform(sp.xform);
    sp.radius = 1;
    ASSERT_EQ(HR_NurbSphere(&sp, &full.s), 0);
    EXPECT_EQ(full.s.knot[0][0], 0.0);
    // The last knot has the index order + cv_count - 3, which is cv_count for the quadratic circle
    // direction.
    EXPECT_NEAR(full.s.knot[0][full.s.cv_count[0]], 2 * kPi, 1e-15);
    // zlo and zhi are the sines of the latitudes, scaled by the radius 3 below. In the last case
    // 1.5707963 falls short of pi/2 by about 2.7e-8, which moves z by only about 1e-15 at radius
    // 3, so it must still end at the pole height.
    const struct {
        double b0, b1, zlo, zhi;
    } cases[] = {{0, kPi / 2, 0, 1}, {-kPi / 2, 0, -1, 0}, {-0.5, 0.5, -std::sin(0.5), std::sin(0.5)},
                 {0.0, 1.5707963, 0, 1}};
    for (const auto& c : cases) {
        OwnedSrf s;
        sp.radius = 3;
        sp.b0 = c.b0;
        sp.b1 = c.b1;
        ASSERT_EQ(HR_NurbSphere(&sp, &s.s), 0);
        double v0, v1, P[3];
        HR_GetNurbSrfDomain(&s.s, 1, &v0, &v1);
        HR_EvNurbSrfPoint(&s.s, nullptr, 0.0, v0, P);
        EXPECT_NEAR(P[2], 3 * c.zlo, 1e-13) << c.b0 << ".." << c.b1;
        HR_EvNurbSrfPoint(&s.s, nullptr, 0.0, v1, P);
        EXPECT_NEAR(P[2], 3 * c.zhi, 1e-13) << c.b0 << ".." << c.b1;
        HR_EvNurbSrfPoint(&s.s, nullptr, 1.0, 0.5 * (v0 + v1), P);
        EXPECT_NEAR(std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]), 3.0, 1e-13);
    }
    HrCapture cap;
    sp.radius = 0;
    EXPECT_EQ(HR_NurbSphere(&sp, &full.s), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: pSphere->radius <= 0.0");
}

HR_Frustrum Frustum(double h, double rx0, double ry0, double rx1, double ry1)
{
    HR_Frustrum f = {};
    // The end normals stay zero, which leaves both ends perpendicular to the axis. Index 0 is the
    // end at z = 0 and index 1 the one at z = height.
    HR_SetIdentityXform(f.xform);
    f.height = h;
    f.rx[0] = rx0;
    f.ry[0] = ry0;
    f.rx[1] = rx1;
    f.ry[1] = ry1;
    return f;
}

TEST(NSRF, FrustumPrimitive)
{
    // A cone frustum: radius 2 at z = 0 to 1 at z = 4, revolved.
    OwnedSrf cone;
    HR_Frustrum f = Frustum(4, 2, 2, 1, 1);
    ASSERT_EQ(HR_NurbFrustrum(&f, &cone.s), 0);
    for (double a : {0.1, 0.6})
        for (double b : {0.0, 0.3, 1.0}) {
            double u0, u1, v0, v1, P[3];
            HR_GetNurbSrfDomain(&cone.s, 0, &u0, &u1);
            HR_GetNurbSrfDomain(&cone.s, 1, &v0, &v1);
            HR_EvNurbSrfPoint(&cone.s, nullptr, u0 + a * (u1 - u0), v0 + b * (v1 - v0), P);
            // The radius falls from 2 to 1 over a height of 4, so it is 2 - z / 4 at height z.
            // Along v the surface is ruled, so z grows in proportion to the domain fraction b.
            EXPECT_NEAR(std::hypot(P[0], P[1]), 2 - P[2] / 4, 1e-13);
            EXPECT_NEAR(P[2], 4 * b, 1e-13);
        }
    // Elliptic ends: swung along an ellipse of axis ratio 0.5.
    OwnedSrf ell;
    HR_Frustrum e = Frustum(3, 2, 1, 2, 1);
    ASSERT_EQ(HR_NurbFrustrum(&e, &ell.s), 0);
    for (double a : {0.0, 0.2, 0.45, 0.8}) {
        double u0, u1, P[3];
        HR_GetNurbSrfDomain(&ell.s, 0, &u0, &u1);
        HR_EvNurbSrfPoint(&ell.s, nullptr, u0 + a * (u1 - u0), 0.0, P);
        // Semi-axes 2 and 1 give x * x / 4 + y * y = 1. Both ends have the same radii, so the
        // equation holds at any v.
        EXPECT_NEAR(P[0] * P[0] / 4 + P[1] * P[1], 1.0, 1e-13);
    }
    // A cylinder with an oblique top: the top edge lies in the plane.
    OwnedSrf cyl;
    HR_Frustrum c = Frustum(2, 1, 1, 1, 1);
    c.normal1[0] = 0.6;
    c.normal1[2] = 0.8;
    ASSERT_EQ(HR_NurbFrustrum(&c, &cyl.s), 0);
    for (double a : {0.0, 0.25, 0.6}) {
        double u0, u1, v0, v1, P[3];
        HR_GetNurbSrfDomain(&cyl.s, 0, &u0, &u1);
        HR_GetNurbSrfDomain(&cyl.s, 1, &v0, &v1);
        HR_EvNurbSrfPoint(&cyl.s, nullptr, u0 + a * (u1 - u0), v1, P);
        // The plane passes through (0, 0, 2) with the normal (0.6, 0, 0.8). At x = 1 the top edge
        // therefore lies at z = 2 - 0.75 = 1.25, while the radius stays 1.
        EXPECT_NEAR(0.6 * P[0] + 0.8 * (P[2] - 2), 0.0, 1e-13);
        EXPECT_NEAR(std::hypot(P[0], P[1]), 1.0, 1e-13);
    }
    // Radii of opposite signs: through the axis.
    OwnedSrf x;
    // The radius runs from 1 to -1 and is zero halfway up, at z = 1, where the surface shrinks to
    // a point. This gives 1, not 0.
    HR_Frustrum through = Frustum(2, 1, 1, -1, -1);
    EXPECT_EQ(HR_NurbFrustrum(&through, &x.s), 1);
    HrCapture cap;
    // An end may not have one zero radius and one that is not zero.
    HR_Frustrum bad = Frustum(2, 1, 0, 1, 1);
    EXPECT_EQ(HR_NurbFrustrum(&bad, &x.s), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: pFrustrum->rx[0] != 0.0 && pFrustrum->ry[0] == 0.0");
}

TEST(NSRF, SwingAndTensorProduct)
{
    // The profile point (1, 0, h) swung by a circle of radius 2 with scale
    // 1.5 runs on a circle of radius 3.
    double pcv[6] = {1, 0, 0, 1, 0, 1}, pk[2] = {0, 1};
    HR_Nurb profile = {3, 0, 2, 2, pcv, pk};
    HR_Nurb circle = {};
    const double A0[3] = {2, 0, 0}, A1[3] = {0, 2, 0};
    ASSERT_EQ(HR_QuadraticNurbEllipse(3, nullptr, A0, A1, &circle), 0);
    HR_ProfileInput in = {};
    in.Point1[2] = 1;
    in.scale = 1.5;
    in.pProfileNurb = &profile;
    in.pTrajectoryNurb = &circle;
    OwnedSrf s;
    ASSERT_EQ(HR_SwingNurb(&in, &s.s), 0);
    for (double u : {0.0, 1.0, 5.0, 10.0}) {
        double P[3];
        HR_EvNurbSrfPoint(&s.s, nullptr, u, 0.5, P);
        EXPECT_NEAR(std::hypot(P[0], P[1]), 3.0, 1e-13);
        EXPECT_NEAR(P[2], 0.5, 1e-15);
    }
    // The trajectory was allocated by HR_QuadraticNurbEllipse and has no OwnedSrf to release it.
    std::free(circle.cv);
    std::free(circle.knot);

    // The callback sees both vertices and their inverse weights.
    double wcv[6] = {1, 2, 1, 6, 8, 2}, wk[2] = {0, 1};
    // Curve a has weights 1 and 2, so its second vertex is the point (3, 4) stored as (6, 8, 2).
    // Curve b is not rational, so its inverse weight is 1.
    HR_Nurb a = {2, 1, 2, 2, wcv, wk}, b = {3, 0, 2, 2, pcv, pk};
    OwnedSrf t;
    const int rc = HR_TensorProduct(
        &a, &b, nullptr,
        [](void*, double w0inv, const double* c0, double w1inv, const double* c1, double* P) {
            P[0] = c0[0] * w0inv;
            P[1] = c0[1] * w0inv;
            P[2] = c1[2] * w1inv;
            return 0;
        },
        &t.s);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(t.s.is_rat, 1);
    EXPECT_EQ(t.s.dim, 3);
    // The callback returns plain points and HR_TensorProduct multiplies the weight back in. The
    // last vertex combines (3, 4) with z = 1 at weight 2 and is stored as (6, 8, 2, 2).
    const double expect[16] = {1, 2, 0, 1, 1, 2, 1, 1, 6, 8, 0, 2, 6, 8, 2, 2};
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(t.s.cv[i], expect[i]) << i;
}

}  // namespace

// Random surfaces of orders 2 to 5 in each direction, plain and rational,
// with interior knots of any multiplicity: S, its first and its second
// partials from all four quadrants, on knot lines and at random parameters,
// the span hints handed back, agree with a plain tensor-product de Boor.
TEST(NSRF, RandomSurfacesAgreeWithPlainDeBoor)
{
    using namespace deboorref;
    // The fixed seed makes the generator deliver the same raw numbers on each run, so a failure
    // can be repeated.
    std::mt19937 rng(4142);
    for (int o0 = 2; o0 <= 5; o0++)
        for (int o1 = 2; o1 <= 5; o1++)
            for (int is_rat = 0; is_rat <= 1; is_rat++) {
                RandomSurface r(rng, o0, o1, is_rat);
                HR_NurbSrf s = Srf(r.dim, is_rat, o0, o1, r.count[0], r.count[1], r.cv, r.knot[0],
                                   r.knot[1]);
                std::vector<std::pair<double, double>> uv;
                // Every knot of one direction is paired with a random parameter of the other,
                // because the quadrant only matters on knot lines. Random pairs then fill the list
                // up to 80.
                for (double u : r.knot[0])
                    uv.push_back({u, r.Param(rng, 1)});
                for (double v : r.knot[1])
                    uv.push_back({r.Param(rng, 0), v});
                while (uv.size() < 80)
                    uv.push_back({r.Param(rng, 0), r.Param(rng, 1)});
                // Set once per surface and passed to every call, so each evaluation starts from
                // the spans of the previous one. The results must not depend on how stale the
                // hints are.
                int hints[2] = {0, 0};
                for (auto [u, v] : uv)
                    for (int quadrant = 1; quadrant <= 4; quadrant++)
                        for (int nd = 0; nd <= 2; nd++) {
                            double o[6][3];
                            double* out[6] = {o[0], o[1], o[2], o[3], o[4], o[5]};
                            ASSERT_EQ(HR_EvNurbSrf(&s, hints, u, v, nd, quadrant, out), 0);
                            // Quadrants run counter-clockwise: 1 is above in u and v, 2 below in u
                            // only, 3 below in both, 4 below in v only.
                            const int side_u = quadrant == 2 || quadrant == 3 ? -1 : 1;
                            const int side_v = quadrant == 3 || quadrant == 4 ? -1 : 1;
                            const auto ref = r.Partials(u, v, side_u, side_v, nd);
                            // q follows the output order as j goes up within each total order: for
                            // total 2 it visits (2, 0), (1, 1), (0, 2) at q = 3, 4, 5. Entries
                            // beyond nd are not read, as o is left uninitialized.
                            int q = 0;
                            for (int tot = 0; tot <= nd; tot++)
                                for (int j = 0; j <= tot; j++, q++)
                                    ASSERT_TRUE(r.Agrees(o[q], ref[tot - j][j], tot))
                                        << "orders " << o0 << " " << o1 << " rat " << is_rat
                                        << " u " << u << " v " << v << " quadrant " << quadrant
                                        << " partial " << tot - j << " " << j;
                        }
            }
}

}  // namespace NSRF_test
