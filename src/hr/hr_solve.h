// hr_solve.h: small linear solvers, the singular value decomposition, and
// points, planes and lines.
// Part of the toolkit's interface; src/hr/hr.h includes it with the others.
#pragma once
#include "src/hr/hr_nurb.h"

// ===== linear solvers, planes and lines ======================================

// Matrices passed as double** come from HR_AllocateMatrix (row pointers).
// The small solvers' ratio is the smallest pivot magnitude over the
// largest: 1 for a perfectly conditioned system, near 0 nearly singular.

// Singular value decomposition A = U diag(w) V^T of the m x n matrix a
// (m >= n); a is replaced by U, v (n x n) receives V. The values are not
// sorted and are >= 0. 0; -1 when m < 2 or n < 2; -2 when the QR sweeps
// of one value exceed max_it (or 30) without converging.
int HR_NRsvd(int max_it, int m, int n, double** a, double* w, double** v);
// Gauss-Jordan elimination without pivoting of the n x n band matrix rows
// (cyclic when periodic) against rhs_count right-hand sides, row k at
// rhs + k * rhs_stride; rhs receives the solution and rows the identity.
// Entries left off the identity are printed on the console.
// 0, or HR_ILLEGAL_INPUT for a zero pivot.
int HR_SolveBandedSystem(int rhs_count, int rhs_stride, int n, int band, int periodic,
                         double** rows, double* rhs);
// [[a, b], [c, d]] (x0, x1) = (u, v) with complete pivoting.
// 0; -1 all coefficients 0; -2 singular. Outputs 0 on failure.
int HR_Solve2x2(double a, double b, double c, double d, double u, double v, double* x0,
                double* x1, double* ratio);
// R_i . x = b_i with complete pivoting. 0; -1, -2, -3 for a zero first,
// second or third pivot (outputs 0).
int HR_Solve3x3(const double* R0, const double* R1, const double* R2, double b0, double b1,
                double b2, double* x0, double* x1, double* x2, double* ratio);
// a U + b V = T (3 doubles each) from two of the equations; residual is the
// third equation's signed remainder. 0; -1 U and V zero; -2 parallel
// (a = b = 0, residual = the largest double).
int HR_Solve3x2(const double* U, const double* V, const double* T, double* a, double* b,
                double* residual, double* ratio);

// Unit normal of the plane through three 3-D points: 0; 1 found but an
// edge is off the plane by more than 1.49e-8 relative; -1 collinear or
// coincident points (N = 0).
int HR_NormalTo3Points(const double* P0, const double* P1, const double* P2, double* N);
// Mean of count points (rational ones divided by their weights, a zero
// weight taken as 1). 0 or HR_ILLEGAL_INPUT.
int HR_GetCentroid(int dim, int is_rat, int count, const double* points, double* centroid);
// Least-squares hyperplane E[0] x0 + ... + E[dim-1] x(dim-1) + E[dim] = 0
// with |E| = 1 over all dim + 1 coefficients. The fit is made about the
// points' centroid and scaled to their extent, so it does not depend on
// how far they lie from the origin. 0 plane found; 1 degenerate (no
// normal); -2 SVD failure; HR_ILLEGAL_INPUT; HR_OUT_OF_MEMORY.
int HR_FitPlane(int dim, int is_rat, int count, const double* points, double* E);
// 1 when all 3-D points lie within tolerance of their fitted plane, 0 not,
// -1 no plane; point (on the plane) and normal (unit) may be null.
int HR_IsPlanar(int is_rat, int count, const double* points, double tolerance, double* point,
                double* normal);
// 1 when every point lies within tolerance of the line P0 P1, 0 not, -1 a
// zero weight or P0 = P1; *maxdist (may be null) the largest distance, or
// -1.0 for a negative result.
int HR_IsLinear(int dim, int is_rat, int count, const double* points, const double* P0,
                const double* P1, double tolerance, double* maxdist);
// Distance from X to the line through P with unit direction U.
int HR_DistanceToLine(const double* P, const double* U, int dim, int is_rat, const double* X,
                      double* distance);
// t of the foot of X on P0 + t (P1 - P0): 0, or -1 (t = 0.5) when P0 = P1.
int HR_ClosestPointOnLine(int dim, const double* P0, const double* P1, const double* X,
                          double* t);
// The same with t clamped to 0 .. 1.
int HR_ClosestPointOnSegment(int dim, const double* P0, const double* P1, const double* X,
                             double* t);
// R within sqrt(t2) of the segment P Q: 0 not near, 1 near the inside,
// 2 near P, 3 near Q; *t (may be null) the segment parameter.
int HR_IsPointNearSegment(int dim, const double* P, const double* Q, const double* R, double t2,
                          double* t);
// Closest points P0 + t0 U0 and P1 + t1 U1 of two 3-D lines and their
// midpoint (each output may be null). 0; 1 nearly parallel; -1, -2 parallel
// or a zero direction (t0 = 0, t1 the foot of P0 on the second line).
int HR_ClosestPointsOfLines(const double* P0, const double* U0, const double* P1,
                            const double* U1, double* t0, double* t1, double* mid);
// P = a unit vector perpendicular to V (P may be V): 0, or -1 for V = 0.
int HR_GetPerpendicularVector(const double* V, double* P);
// W = HR_GetPerpendicularVector(V), X = unit V x W: 0 or -1.
int HR_GetOrthonormalFrame(const double* V, double* W, double* X);
// K = normal-curvature vector of a surface (partials Su .. Svv, unit
// normal N) in tangent direction T. 0, a negative solver result (K = 0),
// or HR_EvUnitVectorDer's -2 / -1 for a zero T.
int HR_EvNormalCurvature(const double* Su, const double* Sv, const double* Suu,
                         const double* Suv, const double* Svv, const double* N, const double* T,
                         double* K);
