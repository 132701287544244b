// nk_isect_crv.h: curves the intersections make: extension pieces, cubic
// approximation of callback curves, blend pieces, marched branches, Newton
// refinements on trimmed edges, plane crossings, cubic segments and their
// fitting.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "kernel/spline/nk_spline_num.h"

struct NK_CPOINT; struct NK_CURVE; struct NK_LIST; struct NK_NODE; struct NK_SPLINE;
struct NK_SRFD; struct NK_SURFACE; struct NK_TEDGE;

// ---- curve extension pieces and the curve split by an object ------------------
// The piece continuing a curve by length beyond its start (end 0) or end (1),
// parametrised on [te, te + dt] or [te - dt, te]: the end span's polynomial
// (crv an NK_CURVE or NK_SPLINE; 0; -1 NULL piece; -2 NULL crv; -3 length
// <= 1e-10; -4 no domain; -5 the end fails; -6 zero end derivative; -7 / -8
// extending the end / start failed; -9 / -10 no end span; -99), or the
// circle of the end curvature, the tangent line where it is zero (any 3-D
// curve-like object; 0; -1; -2 NULL crv or zero length; -3; -4 no domain or
// evaluation; -6 arc / -7 line failed; -8 an angle of 2 pi or more; -99).
int nk_crv_ext_poly(NK_CURVE* crv, double length, int end, NK_SPLINE** piece);
int nk_crv_ext_arc(void* crv, double length, int end, NK_SPLINE** piece);
// ---- cubic approximation of callback curves ---------------------------------------
// The caller's curve in count blocks of sizes[k] coordinates (total their
// sum): eval fills the point X and unit directions D (total doubles each) at
// the parameters t (count doubles, the midpoints of a's and b's); negative
// on failure. accept answers 0 when the cubic's points Y are close enough
// to the curve's points X.
typedef int (*NK_CB_EVAL)(int depth, int max_depth, void* data, int count, const int* sizes,
                          const double* ta, const double* Xa, const double* Da,
                          const double* tb, const double* Xb, const double* Db, const double* t,
                          double* X, double* D);
typedef int (*NK_CB_ACCEPT)(int depth, int max_depth, void* data, int count, const int* sizes,
                            const double* X, const double* Y);
// Approximates the curve between the samples (t, X, D) at the start, middle
// and end with nk_cub_approx_cb (no bounds). out[k] gets a new cubic spline
// per block with double interior knots (in 3-2-2 mode on the 3-D polygon's
// length, else in block 0's parameter). 0 every piece accepted, 1 some kept
// without acceptance, 10 eval failed (that piece kept as it is), -1 bad
// input (also an empty interval) or nothing built. depth < 1 is the top.
int nk_newton_cb(NK_CB_ACCEPT accept, NK_CB_EVAL eval, void* data, int count, const int* sizes,
                 const double* t0, const double* X0, const double* D0, const double* tm,
                 const double* Xm, const double* Dm, const double* t1, const double* X1,
                 const double* D1, int max_depth, int depth, NK_SPLINE** out);

// ---- cubic Bezier pieces of blends ---------------------------------------------
// Inner control points C1, C2 (n doubles each) of the cubic from P0 leaving
// along T0 to P1 arriving along T1 (unit directions): 0; 1 when P0 = P1
// (C1 = P0, C2 = P1); -1 for n <= 0 or a NULL argument.
int nk_blend_ctl_pts(int n, const double* P0, const double* T0, const double* P1,
                     const double* T1, double* C1, double* C2);
// Point P and first derivative D (either may be NULL) of the cubic Bezier
// P0 .. P3 at t (exact at 0, 0.5 and 1): 0, -1 for n < 1 or NULL points.
int nk_bez3_eval(int n, const double* P0, const double* P1, const double* P2, const double* P3,
                 double t, double* P, double* D);

// ---- curves of a marched intersection branch ---------------------------------
struct NK_XSS_PT;
// The Hermite pieces of one marching step from (P0, T0) to (P1, T1): a cubic
// 3D piece with the unit tangents scaled by the chord, and on each surface
// the cubic parameter piece from (u, v) and (du, dv) at both ends, scaled
// by the parameter chord, its control points kept within dom (umin, vmin,
// umax, vmax, as nk_domain gives it); all on [0, 1]. Each error is the
// largest distance, at the piece's quarter points, between the 3D piece and
// the surface at the parameter piece (errC the larger of the two). tol is
// not read. 0 with three new one-spline curves; -1 with none (a NULL
// argument, a zero chord, a failed evaluation or no memory).
int nk_xss_step_crvs(const double* P0, const double* T0, const double* P1, const double* T1,
                     const double* uvA0, const double* duvA0, const double* uvA1,
                     const double* duvA1, const double* uvB0, const double* duvB0,
                     const double* uvB1, const double* duvB1, NK_SURFACE* srfB,
                     NK_SURFACE* srfA, const double* domA, const double* domB, double tol,
                     NK_CURVE** crv, NK_CURVE** pcrvA, NK_CURVE** pcrvB, double* errC,
                     double* errA, double* errB);
// The 3D curve and both parameter curves of the marched chain first ..
// last, one Hermite piece per step, with the largest error of each. A step
// runs from a point of negative code to the next point, of code >= 0; after
// a point of code 1 the next step starts at the following point, of code
// -1. srfA / srfB NULL: the records' surfaces; each domain is narrowed by
// its record's parameter box. patchA, patchB, ftol and aux are not read. 1 built
// (also for an empty chain, with NULL curves); 0 with NULL curves for a
// broken chain, a failed fit or a stop through the progress ticks (which
// alone sets *err = -1).
int nk_xss_march_crvs(NK_SRFD* recA, NK_SRFD* recB, void* patchA, void* patchB,
                      NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double ftol, void* aux,
                      NK_XSS_PT* first, NK_XSS_PT* last, NK_CURVE** crv, NK_CURVE** pcrvA,
                      NK_CURVE** pcrvB, double* errC, double* errA, double* errB, int* err);

// ---- nk_te_near: Newton refinements on trimmed edges -------------------------
// Edges are evaluated through their computed tolerance class with two
// derivatives; parameters are 3-D edge parameters, clamped to the domains
// given. Converged: the points move less than 1e-6 and the step no longer
// shrinks fast. A parameter held on the same bound with a step below 1e-8
// ends the iteration on that bound.
// The foot of P on te from *t (at most maxit steps): 1 converged (also on a
// bound), 0 not (cap, zero denominator, or an evaluation error with *err
// set); C the last edge point. maxit 0: 0 with nothing changed.
int nk_te_pt_foot(const double P[3], NK_TEDGE* te, int maxit, const double dom[2], double* t,
                  double C[3], int* err);
// The closest points of two edges from (*s, *t) (at most 10 steps, over
// the domains of their 3-D edges): s, t updated, PA and PB (may be NULL)
// the points there. A singular system stops at the current parameters.
void nk_te_te_near(NK_TEDGE* teA, NK_TEDGE* teB, double* s, double* t, double PA[3],
                   double PB[3], int* err);
// The edge against a surface from (*t, *u, *v): near, the closest points;
// touch, the point where the edge's tangent lies in the tangent plane at
// the surface foot point. 1 converged inside, -1 ended on a bound (the
// clamped point then projected onto the other object), 0 not converged.
// C, S the edge and the surface point.
int nk_te_srf_touch(NK_TEDGE* te, NK_SURFACE* srf, int maxit, const double domT[2],
                    const double domU[2], const double domV[2], double* t, double* u, double* v,
                    double C[3], double S[3], int* err);
int nk_te_srf_near(NK_TEDGE* te, NK_SURFACE* srf, int maxit, const double domT[2],
                   const double domU[2], const double domV[2], double* t, double* u, double* v,
                   double C[3], double S[3], int* err);

// ---- nk_cub_approx_cb.cpp: adaptive cubic approximation of callback curves ----
// Largest block count and coordinate total a call takes.
enum { NK_CUB_MAX_TOTAL = 1024 };
// Approximates the caller's curve (blocks as for nk_newton_cb) between the
// samples lo, mid and hi by halving until each piece, per block the cubic
// Bezier from its end points, end directions and middle point, passes
// accept at 7 samples (3 in the 3-2-2 mode: depth -3, sizes 3, 2, 2). The
// inner points are kept within lo_bound .. hi_bound (total doubles each,
// either NULL). depth < 1 is the top call; deeper calls are its halves.
// At the top out[k] gets a new cubic spline per block with double interior
// knots: in block 0's parameter range, or in 3-2-2 mode on [0, L], L the
// length of the 3-D control polygon, each block's junctions from its own
// legs. 0 every piece accepted; 1 a piece kept at max_depth; 2..8 the top
// interval kept (failing sample + 1, 8 inner points failed); 9 inner points
// failed at depth >= 3; 10 eval failed (that piece kept); -1 nothing stored
// or bad input (count 0, a size 0, sizes above NK_CUB_MAX_TOTAL). Not
// re-entrant: the output collection is file-level.
int nk_cub_approx_cb(NK_CB_ACCEPT accept, NK_CB_EVAL eval, void* data, int count,
                     const int* sizes, const double* lo_bound, const double* hi_bound,
                     const double* tlo, const double* Xlo, const double* Dlo, const double* tmid,
                     const double* Xmid, const double* Dmid, const double* thi,
                     const double* Xhi, const double* Dhi, int max_depth, int depth,
                     NK_SPLINE** out);
// Parameter *t in [a, b] of the cubic's point nearest Q, from the start *t:
// 1 within dist_tol (off when negative) or when the iterations (at least 5)
// ran out, 0 converged to t_tol or at a bracket end the curve leaves, -1 a
// bracket outside [0, 1] or reversed, n < 1 or a start outside the bracket,
// -2 a vanishing derivative. nk_bez3_near_brent: Brent's search with
// derivatives of the squared distance on [a, b] from *t (0 converged, 1 out
// of iterations, -1 bad input).
int nk_bez3_near_t(int n, const double* P0, const double* P1, const double* P2, const double* P3,
                   double a, double b, const double* Q, double dist_tol, double t_tol,
                   int max_iter, double* t);
int nk_bez3_near_brent(int n, const double* P0, const double* P1, const double* P2,
                       const double* P3, double a, double b, const double* Q, double t_tol,
                       int max_iter, double* t);
// Inner points C1, C2 of the cubic from P0 along T0 to P3 along T3 whose
// point nearest M is fitted to M by scaling both tangents (kept when the
// scale is within [0.25, 1.5]): 0; -1 no nearest point (a vanishing
// derivative); -2 n < 1 or NULL input.
int nk_bez3_fit_mid(int n, const double* P0, const double* T0, const double* P3,
                    const double* T3, const double* M, double* C1, double* C2);
// Least-squares scale *s of both tangent vectors putting the cubic's point
// at t on M: 0, -1 when the tangent vectors vanish.
int nk_bez3_mid_scale(int n, const double* P0, const double* C1, const double* C2,
                      const double* P3, const double* M, double t, double* s);
// Inner points of one interval for all blocks (per block in the 3-2-2
// mode), kept within the bounds: 0, -1 when a fit failed (those blocks get
// the chord's third points) or bounded points came too close.
int nk_cub_approx_inner(int count, const int* sizes, int mode322, const double* lo_bound,
                        const double* hi_bound, const double* tlo, const double* Xlo,
                        const double* Dlo, const double* Xmid, const double* thi,
                        const double* Xhi, const double* Dhi, double* C1, double* C2);
// Knots of one block of p stored pieces (points of total doubles, the block
// at offset off, dim coordinates; 3p + 1 points): drops every junction
// point, sets kv[2 .. p] from the block's legs at the junctions (kv[0],
// kv[1] given) and scales kv to end at kv[0] + L.
void nk_cub_knots_chord(double* pts, int total, int off, int dim, int p, double* kv, double L);

// ---- nk_bs_plane_x: plane crossings over the whole domain and one span --------
// Newton on g(t) = (P - C(t)).N from *t within the spline's whole domain
// (nk_bs_plane_newton, evaluation from the right) or its current span
// (nk_bs_plane_newton_span, the current node kept), |g| < tol: the number
// of steps with *t and the point in out (may be NULL), or 0 with *t
// untouched. The interval ends are tried at steps 14 and 15, a bracketed
// sign change after step 5 goes to the Brent finder, 16 steps at most.
int nk_bs_plane_newton(NK_SPLINE* bs, double* t, const double* P, const double* N, double* out,
                       double tol);
int nk_bs_plane_newton_span(NK_SPLINE* bs, double* t, const double* P, const double* N,
                            double* out, double tol);
// Brent's root of g between ta and tb (ga, gb of opposite signs).
double nk_bs_plane_zeroin(NK_SPLINE* bs, double ta, double tb, double ga, double gb,
                          const double* P, const double* N, double tol);
// Plane crossing of the current span (nk_bs_plane_x): Newton on
// g = (P - C(t)).N from *t within the span (power-basis spans by their own
// evaluation), |g| < tol; the number of steps (at least 1 when found) with
// the point and derivative in cpl, or 0. The current node is kept.
int nk_bs_plane_newton_cpl(NK_SPLINE* bs, double* t, double tol, const double* P, const double* N,
                           NK_CPOINT* cpl);
int nk_bs_plane_cross(NK_SPLINE* span, double* s, double tol, const double* R, const double* T,
                      NK_CPOINT* dl);
double nk_bs_plane_fn(double t, void* data);

// ---- nk_cub_seg: cubic segment records and shape routines --------------------
// A piece of an intersection curve between two points, with a middle
// sample on the true curve; every slot after kind points into caller
// storage. kind: 0 free, 1 straight or flat, 2 conic arc, 3 skew arc, 4
// skew arc through the middle sample along its tangent.
struct NK_CUB_SEG {
    int32_t kind;
    double *P0, *PM, *P1;
    double *T0, *TM, *T1;
    double *t0, *tm, *t1;
    double *uvA0, *uvB0;
    double *uvAm, *uvBm;
    double *uvA1, *uvB1;
    double *duvA0, *duvB0;
    double *duvAm, *duvBm;
    double *duvA1, *duvB1;
};
// The same with the parameter-arc codes of both surfaces.
struct NK_CUB_SEG2 {
    int32_t kind;
    int32_t arcA, arcB;
    double *P0, *PM, *P1;
    double *T0, *TM, *T1;
    double *t0, *tm, *t1;
    double *uvA0, *uvB0;
    double *uvAm, *uvBm;
    double *uvA1, *uvB1;
    double *duvA0, *duvB0;
    double *duvAm, *duvBm;
    double *duvA1, *duvB1;
};
// Binders: each stores only the slots it names.
void nk_cub_mid_bind(double* PM, double* TM, double* uvAm, double* duvAm, double* uvBm,
                     double* duvBm, double* t0, double* tm, double* t1, NK_CUB_SEG* seg);
void nk_cub_mid_bind_m(double* PM, double* TM, double* uvAm, double* duvAm, double* uvBm,
                       double* duvBm, double* tm, NK_CUB_SEG* seg);
void nk_cub_mid_bind2(double* PM, double* TM, double* uvAm, double* duvAm, double* uvBm,
                      double* duvBm, double* t0, double* tm, double* t1, NK_CUB_SEG2* seg);
void nk_cub_mid_bind2m(double* PM, double* TM, double* uvAm, double* duvAm, double* uvBm,
                       double* duvBm, double* tm, NK_CUB_SEG2* seg);
// Start and end from two intersection points (their P, T and groups).
void nk_cub_ends_bind2(NK_XSS_PT* ptS, NK_XSS_PT* ptE, NK_CUB_SEG2* seg);
// The halves at the middle sample (their own middle slots left for the caller).
void nk_cub_seg_halve(const NK_CUB_SEG* seg, NK_CUB_SEG* h1, NK_CUB_SEG* h2);
// t0 = 0, t1 = |P0 - PM| + |PM - P1|, tm = t1 / 2.
void nk_cub_chord_par(NK_CUB_SEG* seg);
void nk_cub_chord_par2(NK_CUB_SEG2* seg);
// Weights of the inner points of the rational cubic P0 C0 C2 P1 from the
// shape parameters a, b; C0 and C2 are moved to their final places.
void nk_cub_shape_pts(double a, double b, const double* P0, double* C0, double* C2,
                      const double* P1, double* w0, double* w1);
// The plane (mid, dir) of the middle-sample search: 0 for a chord shorter
// than 2^-52, else 1. mode 1: tangent lines meeting at Q; 2: skew, nearest
// points Q and R; else the chord direction.
int nk_chord_mid_dir(const double* P0, const double* Q, const double* R, const double* P1,
                     int mode, double* mid, double* dir);
// Start value in parameter space at fraction t of the Hermite arc.
void nk_herm2_eval(double t, const double* uv0, const double* duv0, const double* uv1,
                   const double* duv1, double* out);
// Parameter-arc code of surface s (0 A, 1 B) into arcA / arcB: 1 straight,
// 2 convex arc, 0 neither.
void nk_cub_uv_arc(int s, NK_CUB_SEG2* seg, int* err);
// Shape classes (a: the end-tangent case 0, 1 or 2; ok: shape parameters found).
void nk_cub_kind_flat(int a, int ok, NK_CUB_SEG* seg, double tol);
void nk_cub_kind_flat2(int a, int ok, NK_CUB_SEG2* seg, double tol);
void nk_cub_kind_line(int a, int ok, NK_CUB_SEG* seg, double tol);
int nk_cub_flat(const NK_CUB_SEG* seg, double tol);
int nk_cub_flat2(const NK_CUB_SEG2* seg, double tol);
int nk_cub_straight(const NK_CUB_SEG* seg, double x);
// Middle sample of a two-surface segment on the plane (mid, dir): 1 found.
int nk_cub_mid2(const double* mid, const double* dir, NK_SRFD* recA, NK_SRFD* recB,
                NK_CUB_SEG2* seg, int* err);

// ---- nk_cub_fit: rational cubic fitting of intersection segments --------------
// Stores (P, w) as a plain rational control point of a node.
void nk_cub_set_cp(NK_NODE* nd, const double* P, double w);
// Three nodes after prev sharing a new knot cell holding t: (A, wa), (B, wb),
// (C, 1). The first of them, or NULL when memory ran out (nothing added).
NK_NODE* nk_cub_add_three(NK_NODE* prev, double t, const double* A, double wa, const double* B,
                          double wb, const double* C);
// A new one-piece rational cubic spline through the segment, or NULL.
NK_SPLINE* nk_cub_seg_first(NK_SRFD* recA, NK_SRFD* recB, NK_CUB_SEG* seg, double ftol,
                            int* err);
// Appends the segment as a Bezier piece after a triple knot: 1, 0 when the
// spline is not a rational cubic or the middle sample was not found.
int nk_cub_seg_append(NK_SPLINE* bs, NK_SRFD* recA, NK_SRFD* recB, NK_CUB_SEG* seg, double ftol,
                      int* err);
// Halves the piece at the spline's current node until within ftol of the
// halves' middle samples (0.8 ftol; 0.1 ftol for a piece of kind 4, whose
// error falls fast with its length, so that it keeps the margin the other
// kinds have; depth at most 16): 1 accepted, 0 failed.
int nk_cub_seg_refine(int depth, NK_SPLINE* bs, NK_SRFD* recA, NK_SRFD* recB, double ftol,
                      NK_CUB_SEG* seg, int* err);
// -1 a half's middle sample failed, 0 the piece replaced by two, 1 accepted.
int nk_cub_seg_try2(NK_SPLINE* bs, int kind, NK_CUB_SEG* h1, NK_CUB_SEG* h2, NK_SRFD* recA,
                    NK_SRFD* recB, double ftol, int* err);
// Middle sample of the segment on the plane (mid, dir): 1 found and stored.
int nk_cub_mid_sample(const double* mid, const double* dir, NK_SRFD* recA, NK_SRFD* recB,
                      NK_CUB_SEG* seg, int* err);
