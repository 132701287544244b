// nk_crv_ends.h: end points of splines, curves, trimmed edges and loops,
// closure forms and conic types stored on splines and curves, the open-curve
// test and the turning sense of a closed curve.
#pragma once

struct NK_SPLINE;
struct NK_CURVE;

// End points: start (end 0) or end (end 1) into P (the object's dim
// doubles); a clamped end is its control point, otherwise evaluated.
void nk_bs_end_pt(NK_SPLINE* bs, int end, double* P);
void nk_crv_end_pt(NK_CURVE* crv, int end, double* P);
// Start and end of a spline, curve, trimmed edge or loop (3 doubles): 0;
// -1 for a NULL P (start) or NULL ob (end); -2 for another class.
int nk_ob_start_pt(void* ob, double* P);
int nk_ob_end_pt(void* ob, double* P);
int nk_set_crv_nbs(NK_CURVE* crv);  // counts the ring into nbs
// Closure forms recomputed and stored: 0 open, 1 closed, 2 periodic; a
// curve also -1 (pieces not connected); a curve's stored 2 stays.
int nk_set_bs_form(NK_SPLINE* bs);
// The parameter tolerance of a domain [t0, t1]: tol, or a millionth of the
// domain where that is smaller (a small model's intersection curves can
// span under 1e-6: a fixed tolerance would swallow their first spans),
// never below the rounding of the end values.
double nk_dom_ptol(double t0, double t1, double tol);
int nk_set_crv_form(NK_CURVE* crv);
// Conic type of a one-span spline stored and returned: LINE, PARABOLA,
// ELLIPSE, HYPERBOLA or 0; a procedural spline keeps its own.
int nk_set_bs_ctype(NK_SPLINE* bs);
// 1 when the ends of a spline, curve or trimmed edge are farther apart than
// 1e-6, else 0; 0 for a loop, -1 for NULL, -2 for another class.
int nk_q_crv_open(void* ob);
// Turning sense of a closed curve by the signed area of its control
// polygons: 1 counter-clockwise about N, -1 clockwise, 0 undecided or
// failed (also for a curve that is not 3-D).
int nk_crv_orient(NK_CURVE* crv, const double* N);
int nk_bs_orient(NK_SPLINE* bs, const double* N);
int nk_crv_orient2(NK_CURVE* crv);  // a 2-D curve in its own plane
