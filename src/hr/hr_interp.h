// hr_interp.h: ODE integration, arc length and rotation-minimising frames on
// Beziers, interpolating curves through points, and lofted surfaces.
// Part of the toolkit's interface; src/hr/hr.h includes it with the others.
#pragma once
#include <cstdint>

#include "src/hr/hr_nurb.h"

// ===== ODE integration, arc length and frames ================================

// dy/dt at t (n values each). Negative on failure.
typedef int (*HR_OdeEval)(void* user, double t, const double* y, double* dydt);
// One quality-controlled step from *x with trial size htry: y (in/out),
// dydx at x, fractional tolerance eps, error scale yscal; *x advances by
// *hdid, *hnext is the suggested next size. 0 or negative.
typedef int (*HR_OdeStep)(double* y, const double* dydx, int n, double* x, double htry,
                          double eps, const double* yscal, double* hdid, double* hnext,
                          HR_OdeEval eval, void* user);

// Adaptive integration of dy/dt = eval(t, y) from t0 to t1 (t1 < t0 runs
// backwards); Y is replaced by y(t1) on success only. With kount non-null
// and kmax >= 3 about kmax evenly spread states are tabulated into xp and
// yp (n doubles per entry). 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY,
// HR_CANCEL, -1 eval failed, -2 ode_func failed, -3 step too small,
// -4 more than max_step steps.
int HR_NRodeint(int n, double* Y, double t0, double t1, double fractional_tol, double absolute_tol,
                double first_step_size, double min_step_size, int max_step, int* nok, int* nbad,
                HR_OdeEval eval, void* user, HR_OdeStep ode_func, int kmax, double* xp,
                double* yp, int* kount);
// One Cash-Karp step of size h: 5th-order yout and its error estimate.
// 0, -1 eval failed, HR_OUT_OF_MEMORY.
int rkck(const double* y, const double* dydx, int n, double x, double h, double* yout,
         double* yerr, HR_OdeEval eval, void* user);
// The general quality-controlled step. 0, -1 rkck failed, -2 step size
// underflow, HR_OUT_OF_MEMORY.
int rkqs(double* y, const double* dydx, int n, double* x, double htry, double eps,
         const double* yscal, double* hdid, double* hnext, HR_OdeEval eval, void* user);
// The step of the frame system (n = 3, user = the rail HR_Bezier): keeps E
// a unit vector normal to the rail. 0 or -1.
int RPFrame_rkqs(double* y, const double* dydx, int n, double* x, double htry, double eps,
                 const double* yscal, double* hdid, double* hnext, HR_OdeEval eval, void* user);
// Carries UnitE0 (projected normal to the rail at t0) along the 3-D Bezier
// to t1 without rotation about the tangent. 0, HR_ILLEGAL_INPUT or the
// integrator's code.
int HR_EvBezierRPFrame(const HR_Bezier* pBezier, double t0, double t1, const double* UnitE0,
                       double* E1);
// Arc length between t0 and t1 (of 0 .. 1). tab_count (may be null) is the
// tabulation capacity in and the entries written out (below 3: none);
// tab_t holds parameters, tab_s the length from t0. 0 or -1.
int HR_LengthBezier(const HR_Bezier* pBezier, double t0, double t1, double tolerance,
                    int* tab_count, double* tab_t, double* tab_s, double* length);
// Arc length of t0 .. t1 (inside the domain), tabulated as above. 0; 1 the
// tables were too short (nothing tabulated); HR_ILLEGAL_INPUT; -1, -2 span
// not found for t0, t1; -3 a span's length failed.
int HR_LengthNurb(const HR_Nurb* pNurb, double t0, double t1, double tolerance, int* tab_count,
                  double* tab_t, double* tab_s, double* length);
// t[i] = parameter where the length from t0 is s[i] (strictly increasing
// in 0 .. 1) times that of t0 .. t1; t may be s; length may be null.
// The length is integrated once, its steps kept, and each point placed
// inside its step by that step's own formula, the fractions walked in
// order. Returns the number of points only approximated (not within
// tolerance x length; >= 0), HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY, -1 the
// length failed or -2 the curve has no length (or no steps were kept).
int HR_ArcLengthPointsOnNurb(const HR_Nurb* pNurb, double t0, double t1, int count,
                             const double* s, double tolerance, double* t, double* length);
int HR_ArcLengthPointOnNurb(const HR_Nurb* pNurb, double t0, double t1, double s,
                            double tolerance, double* t, double* length);

// ===== interpolation and lofts ===============================================

// Input of HR_InterpolateNurb; owned by the caller.
struct HR_InterpInput {
    double uniformity;       // parameter steps are distance^(1 - uniformity): 0 chord, 1 uniform
    double* cv;              // optional vertex buffer (dim x cv_count); taken over, set to null
    double* aKnot;           // optional knot buffer (cv_count + 2); taken over, set to null
    double* aEndVector[2];   // vectors of end conditions 3 .. 7 at the start and the end
    const double* aPoint;    // count points of dim doubles
    int32_t dim;             // >= 1
    int32_t count;           // >= 2; >= 3 when closed
    int32_t is_closed;       // 0 open, 1 closed (clamped), 2 periodic
    int32_t bKnotsAreSet;    // aKnot[2] .. aKnot[cv_count-1] hold the points' parameters
    int32_t method[2];       // end conditions 0 .. 7 at the start and the end
};

// Cubic through the points: end_type 0 open, 1 closed, 2 periodic;
// start_tan / end_tan optional derivatives; knot_style 1 chord length,
// 2 its square root, else uniform. pNurb receives new arrays. 0; -1 bad
// input; -2 coincident neighbours or a zero pivot.
int HR_CubicNurbThroughPoints(int dim, int count, const double* aPoint, int end_type,
                              const double* start_tan, const double* end_tan, int knot_style,
                              HR_Nurb* pNurb);
// Cubic from an HR_InterpInput. 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY,
// -1 / -2 from the solvers. pNurb holds whatever arrays were made, also
// on failure (the caller frees them).
int HR_InterpolateNurb(HR_InterpInput* pInput, HR_Nurb* pNurb);
// cv holds for each of cv_count/2 parameters a value and a derivative (dim
// doubles each) and receives the vertices of the C1 cubic over knot (first
// and last parameters three times, inner ones twice). 0 or -1.
int HR_CubicNurbFromHermite(int dim, int cv_count, const double* knot, double* cv);
// Parameters of the points (stride dim + is_rat, rational ones divided by
// their weights) into knot[0 ..] for exponent e = 1 - uniformity; one more
// for the closing span when is_closed. 0 or HR_ILLEGAL_INPUT.
int HR_GetInterpKnots(int count, int dim, int is_rat, const double* pPoints, double e,
                      int is_closed, double* knot);
// Sets vertex 1 (which 0), the vertex before the last (which 1) or both
// (other values, methods 0 .. 2 only) by an end condition of points of
// cvdim doubles placed as interpolation places them. 0 or HR_ILLEGAL_INPUT.
int HR_SetInterpEndCondition(int which, int method, const double* aEndVector, int cvdim,
                             int cv_count, double* pCV, const double* aKnot);
// Middle vertex of the quadratic Bezier through P0 (0), P1 (u), P2 (1).
// 0, or HR_ILLEGAL_INPUT (C = (P0 + P2) / 2) for u near 0 or 1.
int HR_GetQuadBezCVFrom3Points(int dim, const double* P0, const double* P1, const double* P2,
                               double u, double* C);
// Inner vertices of the cubic Bezier through P0 (0), P1 (u), P2 (v), P3
// (1); either output may be null. 0, or HR_ILLEGAL_INPUT (thirds of the
// chord) for a singular system.
int HR_GetCubicBezCVsFrom4Points(int dim, const double* P0, const double* P1, const double* P2,
                                 const double* P3, double u, double v, double* B1, double* B2);
// In-place solves for the inner vertices of clamped (cv_count >= 5) and
// periodic (cv_count >= 6) interpolating cubics. 0, -1 bad arguments,
// -2 zero pivot.
int HR_SolveInterpInterior(int dim, int cv_count, const double* knot, double* cv);
int HR_SolveInterpPeriodic(int dim, int cv_count, const double* knot, double* cv);

// Input of the lofts; owned by the caller. The curves must share dim,
// is_rat, order, cv_count and knots (taken from the first, not checked).
struct HR_LoftInput {
    double uniformity;       // spacing across the curves, as in HR_InterpInput
    double* cv;              // optional vertex buffer of the surface; taken over
    double* aKnot[2];        // optional knot buffers of directions 0 and 1; taken over
    double* aEndVector[2];   // rows for end conditions 3 .. 7 (cubic loft)
    HR_Nurb** apNurb;        // count curves, borrowed
    int32_t count;           // >= 2; >= 3 when closed
    int32_t is_closed;       // 0 open, 1 closed, 2 periodic (cubic loft)
    int32_t bKnotsAreSet[2]; // aKnot[0] holds the curves' parameters / aKnot[1] the knots along
    int32_t method[2];       // end conditions at the first and the last curve (cubic loft)
};

// Surfaces through the curves: direction 0 across them (cubic, or degree
// 1 for the ruled loft), direction 1 along them. pNurbSrf is cleared and
// receives arrays that belong to the caller (also on failure). 0,
// HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY, or the solvers' -1 / -2.
int HR_LoftNurb(HR_LoftInput* pInput, HR_NurbSrf* pNurbSrf);
int HR_RuledLoftNurb(HR_LoftInput* pInput, HR_NurbSrf* pNurbSrf);
// Parameters of the curves from knot[0] = 0 (one more when closed), spaced
// by the largest vertex distance of neighbours raised to |e|.
int HR_GetLoftKnots(int count, HR_Nurb* const* apNurb, double e, int is_closed, double* aKnot);

// Makes vertices cv0 .. cv1 take the values they hold on entry at the
// parameters gt[cv0] .. gt[cv1] (the others fixed), by a banded solve; dim
// counts the solved coordinates (a rational curve's weights stay). 0,
// HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY, -1 parameter outside the knots,
// -2 a row without unknowns, -3 the solve failed, -4 zero weight.
int HR_GrevilleInterpolate(int dim, int is_rat, int order, int cv_count, double* cv,
                           const double* knot, int periodic, int cv0, int cv1, const double* gt);
