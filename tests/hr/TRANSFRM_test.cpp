// 4 x 4 transforms: product, inverse, constructors and their application
// to points, vectors, curves, surfaces and primitive placements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "hr/hr_capture.h"
#include "src/hr/hr.h"

namespace TRANSFRM_test {

namespace {

// The default tolerance of 1e-15 asks for nearly exact results; callers widen it where rounding
// adds up.
void ExpectPoint(const double* P, double x, double y, double z, double tol = 1e-15)
{
    EXPECT_NEAR(P[0], x, tol);
    EXPECT_NEAR(P[1], y, tol);
    EXPECT_NEAR(P[2], z, tol);
}

// ASSERT_EQ needs a function returning void, so the point comes back through out. A failure leaves
// only this helper, not the test that called it.
void Apply(const HR_Xform x, double px, double py, double pz, double* out)
{
    const double P[3] = {px, py, pz};
    ASSERT_EQ(HR_Xform3DPoint(x, P, out), 0);
}

void ExpectIdentity(const HR_Xform x)
{
    EXPECT_EQ(HR_IsIdentityXform(x), 1);
}

}  // namespace

TEST(TRANSFRM, IdentityZeroAndProduct) {
    HR_Xform I, Z = {}, A, B, AB;
    HR_SetIdentityXform(I);
    ExpectIdentity(I);
    EXPECT_EQ(HR_IsZeroXform(I), 0);
    // Negative zero compares equal to zero, so the matrix still counts as zero.
    Z[5] = -0.0;
    EXPECT_EQ(HR_IsZeroXform(Z), 1);
    EXPECT_EQ(HR_IsIdentityXform(Z), 0);

    // B translates by (1, 0, 0), A scales by 2: A B maps (0,0,0) to (2,0,0).
    const double D[3] = {1, 0, 0};
    HR_GetTranslationXform(D, B);
    HR_GetScaleXform(2.0, nullptr, A);
    // The right-hand factor acts first: the origin moves to (1, 0, 0) and is then doubled. The
    // other order would give (1, 0, 0), so the test fixes the convention.
    HR_MultiplyXform(A, B, AB);
    double P[3];
    Apply(AB, 0, 0, 0, P);
    ExpectPoint(P, 2, 0, 0);
    // The output may be an input.
    HR_MultiplyXform(A, B, A);
    // Compared byte by byte: writing over an input must not change a single bit of the product.
    EXPECT_EQ(std::memcmp(A, AB, sizeof AB), 0);
}

TEST(TRANSFRM, Invert) {
    HrCapture capture;
    HR_Xform T, Tinv, S;
    const double D[3] = {1, -2, 3};
    HR_GetTranslationXform(D, T);
    ASSERT_EQ(HR_InvertXform(T, Tinv), 0);
    // Matrices are stored by rows, so a translation sits in elements 3, 7 and 11.
    EXPECT_EQ(Tinv[3], -1.0);
    EXPECT_EQ(Tinv[7], 2.0);
    EXPECT_EQ(Tinv[11], -3.0);

    // Exchanging x and y is its own inverse; the first pivot is in row 1.
    const HR_Xform swap = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Element 0 is zero, so elimination has to exchange rows before it can divide.
    ASSERT_EQ(HR_InvertXform(swap, S), 0);
    EXPECT_EQ(std::memcmp(S, swap, sizeof S), 0);

    // A general projective matrix, inverted in place.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> uni(-2, 2);
    HR_Xform M, Minv, P;
    for (double& m : M)
        m = uni(rng);
    std::memcpy(Minv, M, sizeof M);
    ASSERT_EQ(HR_InvertXform(Minv, Minv), 0);
    HR_MultiplyXform(M, Minv, P);
    // In a row-major 4 x 4 matrix the indices divisible by 5 (0, 5, 10, 15) are the diagonal.
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(P[i], i % 5 == 0 ? 1.0 : 0.0, 1e-13) << i;

    // A zero first column is singular; the output stays as it was.
    HR_Xform bad = {0, 1, 2, 3, 0, 5, 6, 7, 0, 9, 1, 1, 0, 0, 0, 1};
    HR_Xform out;
    // Filled with a known matrix first, so that any write by the failing call would show.
    std::memcpy(out, swap, sizeof out);
    EXPECT_EQ(HR_InvertXform(bad, out), -1);
    EXPECT_EQ(capture.LastError(), "HR_InvertXform: singular matrix");
    EXPECT_EQ(std::memcmp(out, swap, sizeof out), 0);
    // Rank 3 with the defect in the last column.
    HR_Xform flat = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0};
    // After these two lines the matrix is diag(1, 1, 1, 0). The first three pivots are good and
    // the singularity appears only at the fourth, whereas the matrix before it fails at the first.
    flat[15] = 0;
    flat[12] = flat[13] = flat[14] = 0;
    EXPECT_EQ(HR_InvertXform(flat, out), -1);

    // The matrix maps (x, y, z) to (2x, 4z, y), so the inverse maps back by (x/2, z, y/4). The
    // factors are powers of two, which allows exact comparison, and the zero in the middle of the
    // diagonal calls for a row exchange.
    const double M3[9] = {2, 0, 0, 0, 0, 4, 0, 1, 0};
    double M3inv[9];
    ASSERT_EQ(HR_Invert3x3(M3, M3inv), 0);
    const double expect[9] = {0.5, 0, 0, 0, 0, 1, 0, 0.25, 0};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(M3inv[i], expect[i]);
}

TEST(TRANSFRM, Rotations) {
    HR_Xform R;
    double P[3];
    // The angle is given as its sine and then its cosine, so 0.0, 1.0 is no turn and 1.0, 0.0 a
    // quarter turn. A null axis means z and a null centre the origin.
    EXPECT_EQ(HR_GetRotationXform(nullptr, nullptr, 0.0, 1.0, R), 0);
    ExpectIdentity(R);
    EXPECT_EQ(HR_GetRotationXform(nullptr, nullptr, 1.0, 0.0, R), 0);
    Apply(R, 1, 0, 0, P);
    ExpectPoint(P, 0, 1, 0);

    // A quarter turn about z through (1, 0, 0).
    const double C[3] = {1, 0, 0}, Zaxis[3] = {0, 0, 1};
    EXPECT_EQ(HR_GetRotationXform(Zaxis, C, 1.0, 0.0, R), 0);
    // The centre itself must stay fixed, while (2, 0, 0), one unit from it along x, swings to one
    // unit along y.
    Apply(R, 1, 0, 0, P);
    ExpectPoint(P, 1, 0, 0);
    Apply(R, 2, 0, 0, P);
    ExpectPoint(P, 1, 1, 0);

    // Right-handed about x: y goes to z.
    const double X[3] = {1, 0, 0};
    HR_GetRotationXform(X, nullptr, 1.0, 0.0, R);
    Apply(R, 0, 1, 0, P);
    ExpectPoint(P, 0, 0, 1);

    // Vector rotation: x onto the diagonal of the xy plane; opposite
    // vectors give the identity.
    const double V1[3] = {std::sqrt(0.5), std::sqrt(0.5), 0}, mX[3] = {-1, 0, 0};
    EXPECT_EQ(HR_GetVectorRotationXform(X, V1, R), 0);
    Apply(R, 2, 0, 0, P);
    ExpectPoint(P, 2 * V1[0], 2 * V1[1], 0, 1e-15);
    // Opposite vectors do not determine a rotation axis. The call still returns 0, so a caller who
    // needs the half turn must detect this case itself; HR_GetAlignXform below does make the half
    // turn.
    EXPECT_EQ(HR_GetVectorRotationXform(X, mX, R), 0);
    ExpectIdentity(R);
}

TEST(TRANSFRM, Scales) {
    HrCapture capture;
    HR_Xform S;
    double P[3];
    const double C[3] = {1, 1, 1};
    EXPECT_EQ(HR_GetScaleXform(2.0, C, S), 0);
    // Offsets from the centre (1, 1, 1) are doubled: (1, 0, -1) becomes (2, 0, -2), which gives
    // (3, 1, -1).
    Apply(S, 2, 1, 0, P);
    ExpectPoint(P, 3, 1, -1);
    // Negative zero is refused like zero, and the output is set to the identity rather than left
    // alone.
    EXPECT_EQ(HR_GetScaleXform(-0.0, C, S), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: scale == 0.0");
    ExpectIdentity(S);

    // Twice along the diagonal of the xy plane about (1, 1, 0); z halved.
    const double a0[3] = {std::sqrt(0.5), std::sqrt(0.5), 0}, a1[3] = {-std::sqrt(0.5), std::sqrt(0.5), 0},
                 a2[3] = {0, 0, 1}, C2[3] = {1, 1, 0};
    EXPECT_EQ(HR_GetAxisScaleXform(2.0, a0, 1.0, a1, 0.5, a2, C2, S), 0);
    // The offset from the centre is (1, 1, 4). Its part along a0 doubles to (2, 2) and its z part
    // halves to 2, so the point lands on (3, 3, 2).
    Apply(S, 2, 2, 4, P);
    ExpectPoint(P, 3, 3, 2, 1e-15);
    Apply(S, 0, 2, 0, P);  // across the diagonal: unchanged
    ExpectPoint(P, 0, 2, 0, 1e-15);
}

TEST(TRANSFRM, Align) {
    HrCapture capture;
    HR_Xform X;
    double P[3];
    const double A0[3] = {0, 0, 0}, A1[3] = {1, 0, 0};
    EXPECT_EQ(HR_GetAlignXform(A0, A1, A0, A1, 1e-9, X), 0);
    ExpectIdentity(X);
    const double B0[3] = {1, 1, 1}, B1[3] = {1, 3, 1};
    // One segment has no length and the other does, so no scale maps one onto the other. The call
    // fails with -1 and leaves the identity in the output.
    EXPECT_EQ(HR_GetAlignXform(A0, A0, B0, B1, 1e-9, X), -1);
    ExpectIdentity(X);

    // Both degenerate: a pure translation of the midpoints.
    EXPECT_EQ(HR_GetAlignXform(A1, A1, B0, B0, 1e-9, X), 0);
    Apply(X, 0, 0, 0, P);
    ExpectPoint(P, 0, 1, 1);

    // General: translation, scale 2 and a quarter turn.
    EXPECT_EQ(HR_GetAlignXform(A0, A1, B0, B1, 1e-9, X), 0);
    Apply(X, 0, 0, 0, P);
    ExpectPoint(P, 1, 1, 1, 1e-15);
    Apply(X, 1, 0, 0, P);
    ExpectPoint(P, 1, 3, 1, 1e-15);
    Apply(X, 0.5, 0, 1, P);  // off the segment: scaled by 2 about the midpoint
    ExpectPoint(P, 1, 2, 3, 1e-15);

    // Opposite directions: a half turn.
    EXPECT_EQ(HR_GetAlignXform(A0, A1, A1, A0, 1e-9, X), 0);
    Apply(X, 0, 0, 0, P);
    ExpectPoint(P, 1, 0, 0, 1e-15);
    Apply(X, 1, 0, 0, P);
    ExpectPoint(P, 0, 0, 0, 1e-15);

    // The points and the output are checked separately, each with its own message. A tolerance of
    // zero is allowed; only negative values are refused.
    EXPECT_EQ(HR_GetAlignXform(nullptr, A1, B0, B1, 0.0, X), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !A0 || !A1 || !B0 || !B1 || tolerance < 0.0");
    EXPECT_EQ(HR_GetAlignXform(A0, A1, B0, B1, 0.0, nullptr), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !xform");
}

TEST(TRANSFRM, Projections) {
    HrCapture capture;
    HR_Xform X;
    double P[3];
    // E holds the plane's coefficients, here z = 0. The point (0, 0, 1) slides along V until z is
    // 0, one step back, and ends at (-1, 0, 0). The direction (1, 1, 0) used afterwards never
    // meets the plane and is refused.
    const double E[4] = {0, 0, 1, 0}, V[3] = {1, 0, 1};
    EXPECT_EQ(HR_GetSkewProjectionXform(E, V, X), 0);
    Apply(X, 0, 0, 1, P);
    ExpectPoint(P, -1, 0, 0);
    const double along[3] = {1, 1, 0};
    EXPECT_EQ(HR_GetSkewProjectionXform(E, along, X), -1);
    EXPECT_EQ(capture.LastError(), "HR_GetSkewProjectionXform: Vector is zero or parallel to plane");
    ExpectIdentity(X);

    const double Q[3] = {0, 0, 2}, N[3] = {0, 0, 1};
    EXPECT_EQ(HR_GetPlaneProjectionXform(Q, N, X), 0);
    Apply(X, 3, 4, 7, P);
    ExpectPoint(P, 3, 4, 2);
}

TEST(TRANSFRM, PointsVectorsAndWeights) {
    HrCapture capture;
    // Row 3 = (1, 0, 0, -1): w' = x - 1, zero at x = 1.
    HR_Xform M;
    HR_SetIdentityXform(M);
    M[12] = 1;
    M[15] = -1;
    double P[3];
    const double X1[3] = {1, 2, 3};
    // The weight is 1 - 1 = 0, so the call returns -1 but still writes the coordinates, leaving
    // out the division.
    EXPECT_EQ(HR_Xform3DPoint(M, X1, P), -1);
    EXPECT_EQ(capture.LastError(), "HR_Xform3DPoint: zero weight.");
    ExpectPoint(P, 1, 2, 3);  // written undivided

    // The weights are 2, 0 and 6. Points are handled in order and in place: the first becomes 3/2
    // = 1.5, and the zero weight stops the run before the third. After a failure the array is
    // therefore partly transformed.
    double pts[9] = {3, 0, 0, 1, 5, 5, 7, 7, 7};
    EXPECT_EQ(HR_XformPoints(M, 3, 0, 3, 3, pts, 3, pts), -1);
    EXPECT_EQ(capture.LastError(), "HR_XformPoints: zero weight");
    ExpectPoint(pts, 1.5, 0, 0);      // done before the zero weight
    ExpectPoint(pts + 3, 1, 5, 5);    // the failing point and the rest untouched
    ExpectPoint(pts + 6, 7, 7, 7);

    double v[3];
    const double V[3] = {1, 0, 0};
    // A vector has no translation part, so its weight here is 1 * 1 = 1 and not the 0 it must be.
    // The vector is still written.
    EXPECT_EQ(HR_Xform3DVector(M, V, v), -1);
    EXPECT_EQ(capture.LastError(), "HR_Xform3DVector: non zero weight");
    ExpectPoint(v, 1, 0, 0);

    double h[4];
    const double H[4] = {2, 0, 0, 1};
    // A homogeneous point keeps its weight, 2 - 1 = 1, and is not divided.
    EXPECT_EQ(HR_Xform4DPoint(M, H, h), 0);
    EXPECT_EQ(h[3], 1.0);

    EXPECT_EQ(HR_XformPoints(M, 4, 0, 1, 4, pts, 4, pts), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(),
              "ILLEGAL INPUT: !xform || dim < 1 || dim > 3 || is_rat < 0 || is_rat > 1 || "
              "stride0 < dim+is_rat || stride1 < dim+is_rat || !pPoint0 || !pPoint1");
}

// Under a perspective transform a rational point keeps its homogeneous
// form; dividing it gives the non-rational result, in every dimension.
TEST(TRANSFRM, XformPointsRationalMatchesDivided) {
    HR_Xform M = {2, 0.5, 0.25, 1, 0, 3, 1, -2, 1, 0, 1, 4, 0.1, 0.2, 0.05, 1};
    const double xyz[3] = {1.5, -2, 0.75};
    const double w = 2.5;
    for (int dim = 1; dim <= 3; dim++) {
        double plain[3], rat[4];
        for (int i = 0; i < dim; i++) {
            plain[i] = xyz[i];
            rat[i] = xyz[i] * w;
        }
        // The weight follows directly after the last coordinate, so its index is dim and the
        // stride dim + 1.
        rat[dim] = w;
        ASSERT_EQ(HR_XformPoints(M, dim, 0, 1, dim, plain, dim, plain), 0);
        ASSERT_EQ(HR_XformPoints(M, dim, 1, 1, dim + 1, rat, dim + 1, rat), 0);
        for (int i = 0; i < dim; i++)
            EXPECT_NEAR(rat[i] / rat[dim], plain[i], 1e-14) << "dim " << dim;
    }
}

TEST(TRANSFRM, TranslatePoints) {
    HrCapture capture;
    double rat[3] = {2, 4, 2};  // (1, 2) with weight 2
    const double D[2] = {1, 1};
    // The offset is multiplied by the weight before it is added: 2 + 1 * 2 = 4 and 4 + 1 * 2 = 6.
    // Divided by the unchanged weight 2 this is (2, 3), the point (1, 2) moved by (1, 1).
    EXPECT_EQ(HR_TranslatePoints(D, 2, 1, 1, rat), 0);
    EXPECT_EQ(rat[0], 4.0);
    EXPECT_EQ(rat[1], 6.0);
    EXPECT_EQ(rat[2], 2.0);
    // Zero components skipped give the same result.
    double pts[6] = {1, 2, 3, 4, 5, 6};
    const double Dz[3] = {0, 0, 2};
    EXPECT_EQ(HR_TranslatePoints(Dz, 3, 0, 2, pts), 0);
    EXPECT_EQ(pts[2], 5.0);
    EXPECT_EQ(pts[5], 8.0);
    EXPECT_EQ(pts[0], 1.0);

    // Each case has a single bad argument, so the message shows which check refused it.
    const struct {
        const double* D;
        int dim, count;
        double* P;
        const char* text;
    } cases[] = {{D, 0, 1, rat, "ILLEGAL INPUT: dim < 1"},
                 {D, 2, 0, rat, "ILLEGAL INPUT: count < 1"},
                 {D, 2, 1, nullptr, "ILLEGAL INPUT: !Points"},
                 {nullptr, 2, 1, rat, "ILLEGAL INPUT: !Delta"}};
    for (const auto& c : cases) {
        EXPECT_EQ(HR_TranslatePoints(c.D, c.dim, 0, c.count, c.P), HR_ILLEGAL_INPUT);
        EXPECT_EQ(capture.LastError(), c.text);
    }
}

// A rational quadratic arc: transforming its vertices and evaluating agrees
// with evaluating and transforming, also under a perspective transform;
// a non-rational cubic does under an affine one.
TEST(TRANSFRM, CurvesFollowTheirPoints) {
    const double s = std::sqrt(0.5);
    double cv[9] = {1, 0, 1, s, s, s, 0, 1, 1};
    double knot[4] = {0, 0, 1, 1};
    HR_Nurb arc = {2, 1, 3, 3, cv, knot};
    HR_Xform persp = {1, 0.5, 0, 2, -0.5, 1, 0, 1, 0, 0, 1, 0, 0.1, 0.2, 0, 1};
    double before[5][3], after[2];
    // The expected points must be worked out first, because HR_XformNurb rewrites the vertices in
    // place and the original arc is then gone.
    for (int k = 0; k < 5; k++) {
        double P[2];
        ASSERT_GE(HR_EvNurbPoint(&arc, 0, 0.25 * k, P), 0);
        before[k][0] = P[0];
        before[k][1] = P[1];
        ASSERT_EQ(HR_XformPoints(persp, 2, 0, 1, 2, before[k], 2, before[k]), 0);
    }
    ASSERT_EQ(HR_XformNurb(persp, &arc), 0);
    for (int k = 0; k < 5; k++) {
        ASSERT_GE(HR_EvNurbPoint(&arc, 0, 0.25 * k, after), 0);
        EXPECT_NEAR(after[0], before[k][0], 1e-14);
        EXPECT_NEAR(after[1], before[k][1], 1e-14);
    }

    double cv3[15] = {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 1, 6, 1, 0};
    double knot3[7] = {0, 0, 0, 1, 2, 2, 2};
    HR_Nurb cubic = {3, 0, 4, 5, cv3, knot3};
    HR_Xform R, T, A;
    // The axis is a unit vector, 0.36 + 0.64 = 1, and 0.6 and 0.8 are a matching sine and cosine.
    // A turns about the point D first and translates by D afterwards.
    const double axis[3] = {0.6, 0, 0.8}, D[3] = {1, -2, 0.5};
    HR_GetRotationXform(axis, D, 0.6, 0.8, R);
    HR_GetTranslationXform(D, T);
    HR_MultiplyXform(T, R, A);
    double want[5][3];
    for (int k = 0; k < 5; k++) {
        ASSERT_GE(HR_EvNurbPoint(&cubic, 0, 0.5 * k, want[k]), 0);
        ASSERT_EQ(HR_Xform3DPoint(A, want[k], want[k]), 0);
    }
    ASSERT_EQ(HR_XformNurb(A, &cubic), 0);
    for (int k = 0; k < 5; k++) {
        double P[3];
        ASSERT_GE(HR_EvNurbPoint(&cubic, 0, 0.5 * k, P), 0);
        ExpectPoint(P, want[k][0], want[k][1], want[k][2], 1e-14);
    }

    HR_Xform zero = {};
    const double saved = cv3[4];
    // A zero matrix is answered with 1, neither success nor a negative error, and the vertices
    // stay as they were.
    EXPECT_EQ(HR_XformNurb(zero, &cubic), 1);
    EXPECT_EQ(cv3[4], saved);
}

// A rational bilinear patch, evaluated here by its own formula.
TEST(TRANSFRM, SurfacesFollowTheirPoints) {
    double cv[16] = {0, 0, 0, 1, 2, 0, 2, 2, 0, 3, 3, 3, 4, 4, 8, 2};
    double k0[2] = {0, 1}, k1[2] = {0, 1};
    HR_NurbSrf srf = {3, 1, {2, 2}, {2, 2}, {k0, k1}, cv};
    // Captures cv by reference, so the same formula reads the original vertices before
    // HR_XformNurbSrf and the transformed ones after it. The second parameter varies fastest in
    // the vertex order. At u = v = 0.5 all four factors are 0.25, the sum is (1.5, 1.75, 3.25, 2)
    // and the point (0.75, 0.875, 1.625).
    auto eval = [&](double u, double v, double* P) {
        double b[4] = {(1 - u) * (1 - v), (1 - u) * v, u * (1 - v), u * v};
        double h[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; k++)
            for (int i = 0; i < 4; i++)
                h[i] += b[k] * cv[4 * k + i];
        for (int i = 0; i < 3; i++)
            P[i] = h[i] / h[3];
    };
    HR_Xform M = {1, 0.5, 0, 2, -0.5, 1, 0.25, 1, 0, 0.3, 1, 0, 0.1, 0.2, 0.05, 1};
    const double uv[3][2] = {{0.25, 0.5}, {0.9, 0.1}, {0.5, 0.5}};
    double want[3][3];
    for (int k = 0; k < 3; k++) {
        eval(uv[k][0], uv[k][1], want[k]);
        ASSERT_EQ(HR_Xform3DPoint(M, want[k], want[k]), 0);
    }
    ASSERT_EQ(HR_XformNurbSrf(M, &srf), 0);
    for (int k = 0; k < 3; k++) {
        double P[3];
        eval(uv[k][0], uv[k][1], P);
        ExpectPoint(P, want[k][0], want[k][1], want[k][2], 1e-14);
    }
}

TEST(TRANSFRM, PrimitivePlacements) {
    // A record that begins with its placement; the rest must stay untouched.
    double record[20];
    HR_SetIdentityXform(record);
    // Distinct values after the 16 matrix elements, so a write beyond the placement would show.
    for (int i = 16; i < 20; i++)
        record[i] = 100 + i;
    HR_Xform T;
    const double D[3] = {1, 2, 3};
    HR_GetTranslationXform(D, T);
    HR_Slab* slab = reinterpret_cast<HR_Slab*>(record);
    // Applied twice to show that transforms build up in the placement: x goes from 0 to 1 to 2,
    // and z from 0 to 3 to 6.
    EXPECT_EQ(HR_XformSlab(T, slab), 0);
    EXPECT_EQ(HR_XformSlab(T, slab), 0);
    EXPECT_EQ(record[3], 2.0);
    EXPECT_EQ(record[11], 6.0);
    EXPECT_EQ(record[17], 117.0);
    HR_Xform zero = {};
    // As with curves, a zero matrix returns 1 and changes nothing, so x is still 2.
    EXPECT_EQ(HR_XformSphere(zero, reinterpret_cast<HR_Sphere*>(record)), 1);
    EXPECT_EQ(record[3], 2.0);

    HrCapture capture;
    EXPECT_EQ(HR_XformTorus(T, nullptr), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !xform || !pTorus");
}

}  // namespace TRANSFRM_test
