// nk_q_tol.h: the kernel's tolerance queries: point coincidence, zero and
// parallel vectors, and the unit normal of three points.
#pragma once

struct NK_MMBOX;

// Point and vector comparisons: the one way the kernel compares points and
// directions. Each returns 1 or 0; equality at the tolerance counts as
// equal; dim 0 compares equal.
int nk_q_pt_eq_eps(const double* P, const double* Q, double eps, int dim);    // |P - Q| <= eps
int nk_q_pt_eq_eps2(const double* P, const double* Q, double eps2, int dim);  // |P - Q|^2 <= eps2
int nk_q_pt_eq_l1(const double* P, const double* Q, double eps, int dim);     // sum |P_i - Q_i| <= eps
// Relative coincidence: |P - Q|^2 <= 2^-52 max(|P|^2 + |Q|^2, dim^2).
int nk_q_pt_eq(const double* P, const double* Q, int dim);
int nk_q_v_zero_eps(const double* v, double eps, int dim);
int nk_q_v_zero_eps2(const double* v, double eps2, int dim);
int nk_q_v_zero_l1(const double* v, double eps, int dim);
// Direction of two vectors: 3 a is zero relative to b (also both zero), 2 b
// is zero relative to a, 1 same direction (cosine >= 1 - cos_tol), -1
// opposite (cosine <= cos_tol - 1), 0 neither.
int nk_q_v_par(const double* a, const double* b, double cos_tol, int dim);
// nk_q_v_par with cos_tol = half the squared sine of the angle tolerance.
int nk_q_v_par_ang(const double* a, const double* b, int dim);
// Unit normal N (3 doubles) of the plane through P, Q, R with Q the corner:
// 0, or 1 for collinear points (N then a unit vector perpendicular to the
// line, or (0, 0, 1)). In dim 2, N = (0, 0, +-1) by the turn's sign.
int nk_v_nrm_3pt(const double* P, const double* Q, const double* R, int dim, double* N);
int nk_v_nrm_3pt3(const double* P, const double* Q, const double* R, double* N);
// The rounding that points within a box carry: 64 units in the last place
// of its farthest coordinate (dim coordinates; 0 for NULL). Points placed
// exactly the distance tolerance apart come out on either side of it by
// the rounding of their coordinates; a test that such points must meet
// adds this to the tolerance.
double nk_q_box_round(const NK_MMBOX* box, int dim);
