// nk_spline_num.h: the kernel's spline numerics: point chains and span caches,
// polynomial roots, nearest points, conic spans, the damped Newton
// iteration, analytic surface descriptions, points on surfaces, foot points
// and point inversion, cubic interpolation, approximation and fitting.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

struct NK_CAP_NODE; struct NK_CP_LIST; struct NK_SHELL;

// ===== point chains and lists, span caches, capsules =========================

// A capsule: the segment P0 + s D (s in [0, len], D unit) grown by r, and
// the straightness measure k (0 straight; above 1 when the piece doubles
// back). A procedural spline's chord record has the same layout.
struct NK_CAP {
    double P0[3];
    double D[3];
    double len;
    double r;
    double k;
};

// Point chains: a new point (Pw of dim doubles, unset) between prev and
// next; n of them after prev (the point after prev returned, NULL for n <= 0
// with prev and next joined); one point unlinked and freed; a whole chain or
// ring freed. Pointers cleared.
NK_CPOINT* nk_bld_cpts(NK_CPOINT* next, NK_CPOINT* prev, int n, int dim);
void nk_free_cpt(NK_CPOINT** cp, int dim);
// A new list linked between next and prev with n points (values unset).
NK_CP_LIST* nk_bld_cp_list(NK_CP_LIST* next, NK_CP_LIST* prev, int n, int dim);
void nk_free_cp_list(NK_CP_LIST** cpl);  // unlinks and frees; clears *cpl
// Point chains (NK_CPOINT): a new point of dim doubles (values unset)
// linked between prev and next; the freer frees the whole chain (a ring is
// cut first) with each point's dim doubles and clears *cp.
NK_CPOINT* nk_bld_cpt(NK_CPOINT* next, NK_CPOINT* prev, int dim);
void nk_free_cpt_list(NK_CPOINT** cp, int dim);
// Appends a copy of P's dim doubles to the list.
void nk_cp_list_add(NK_CP_LIST* cpl, const double* P, int dim);
// Collapses runs of points within 1e-6 of their predecessor: the number
// removed.
int nk_cpl_rem_dup(NK_CP_LIST* cpl);
// Of the consecutive pairs of an even list, the widest into P and Q: 1 when
// its squared distance is at least d2.
int nk_cpl_widest_pair(NK_CP_LIST* cpl, double** P, double** Q, double d2);

// The forms of one Bezier span, built on first use one from another.
struct NK_PLY_DAT {
    int32_t dim;
    NK_SPLINE* bez;      // non-homogeneous Bezier form (a pool piece), or NULL
    NK_SPLINE* hom;      // homogeneous form (bez itself when not rational)
    NK_SPLINE* pow;      // power-basis form
    NK_CAP_NODE* ply;    // capsule tree root
    int32_t inc;         // references this cache holds on its tree
};
NK_PLY_DAT* nk_bld_ply_dat(int dim);
void nk_free_ply_dat(NK_PLY_DAT** pd);
NK_SPLINE* nk_ply_dat_bez(NK_PLY_DAT* pd);
NK_SPLINE* nk_ply_dat_hom(NK_PLY_DAT* pd);
NK_SPLINE* nk_ply_dat_pow(NK_PLY_DAT* pd);
NK_CAP_NODE* nk_ply_dat_ply(NK_PLY_DAT* pd, int* err);
// The span at node of bs as a new cache; with want_box the Bezier's box is
// copied into box and want_box cleared (result 1).
struct NK_PLY_SRC {
    NK_SPLINE* bs;
    NK_NODE* node;
    int32_t want_box;
};
struct NK_PLY_REQ {
    NK_PLY_SRC src;
    NK_MMBOX* box;
};
int nk_ply_dat_of_span(NK_PLY_REQ* req, NK_PLY_DAT** pd);
// 1 with *t when P lies within 1e-6 of the span; *err 1 no tree, 2 a split
// failed.
int nk_ply_dat_pt_on(NK_PLY_DAT* pd, const double* P, double* t, int* err);
int nk_cap_find_pt(NK_PLY_DAT* pd, NK_CAP_NODE** node, const double* P, double* t, int* err);
int nk_ply_dat_newton(NK_PLY_DAT* pd, const double* P, double t0, double t1, double* t);

// Chord measures of a procedural spline over [t0, t1]: 0, 1 when it has no
// procedure or the chord is shorter than 1e-6.
int nk_chord_bs_prc(NK_SPLINE* bs, double t0, double t1, NK_CAP* rec);

// Procedural records (sub-structure key 23 on a spline, 38 on a surface):
// seven operation slots, a NULL slot meaning the kernel's default. Copies
// share the master's user data; only a master (master == itself) hands it
// to slot 6 when freed.
typedef void (*NK_PRC_FN)();
struct NK_PRC {
    void* owner;
    void* unused;
    int32_t a, b, c;
    NK_PRC* master;
    void* user;
    NK_PRC_FN* ops;  // seven slots, owned
};
enum { NK_PRC_SLOTS = 7 };
// Spline slots: 0 evaluate, 1 copy, 2 box, 3 chord measures, 4 nearest
// point, 5 plane crossings, 6 free the user data.
typedef int (*NK_BS_PRC_EVAL)(double t, int nd, NK_SPLINE* bs, double** D);
typedef int (*NK_BS_PRC_COPY)(NK_SPLINE* bs, NK_SPLINE* dst, int flag);
typedef int (*NK_BS_PRC_BOX)(NK_SPLINE* bs, int span_only, NK_MMBOX* box);
typedef int (*NK_BS_PRC_CHORD)(NK_SPLINE* bs, double t0, double t1, NK_CAP* rec);
typedef int (*NK_BS_PRC_NEAR)(const double* P, NK_SPLINE* bs, double t0, double t1, double* t,
                              int n);
typedef int (*NK_BS_PRC_XPLN)(const double* P, const double* N, NK_SPLINE* bs, double* out,
                              int n);
typedef void (*NK_BS_PRC_FREE)(NK_PRC* rec);
NK_PRC* nk_bld_prc_bs(NK_SPLINE* bs, int a, int b, int c, NK_PRC* orig, void* user,
                      NK_BS_PRC_EVAL eval, NK_BS_PRC_FREE free_fn);
int nk_near_pt_bs_prc(const double* P, NK_SPLINE* bs, double t0, double t1, double* t, int n);
int nk_x_pln_bs_prc(const double* P, const double* N, NK_SPLINE* bs, double* out, int n);
int nk_pln_side_bs_prc(const double* P, const double* N, NK_SPLINE* bs, int end);
int nk_bs_prc_copy(NK_SPLINE* bs, NK_SPLINE* dst, int flag);
void nk_bs_prc_upd(NK_SPLINE* bs);
// Box of a procedural spline into box (whole spline when span_only is 0);
// 0, 1 when the spline has no procedure or an unusable start span.
int nk_box_bs_prc(NK_SPLINE* bs, int span_only, NK_MMBOX* box);
// Sampled boxes: fn writes dim values at t (NULL: the spline's points).
// With test, a pass fails (1) as soon as a coordinate with lo_on (hi_on)
// falls below lo (rises above hi); 0 otherwise.
typedef void (*NK_SAMPLE_FN)(NK_SPLINE* bs, double t, void* ctx, double* out);
int nk_box_sample(NK_SPLINE* bs, NK_NODE* node, double t0, double t1, int dim, NK_SAMPLE_FN fn,
                  void* ctx, double tol, NK_MMBOX* box, int test, const int* lo_on,
                  const int* hi_on, const double* lo, const double* hi);
// Zeros of fn(bs, t, data) (NULL: the curve's first coordinate) on [t0, t1]:
// at most one per sample interval, n at most; the number written.
typedef double (*NK_SCALAR_FN)(NK_SPLINE* bs, double t, void* data);
int nk_bs_zeros(NK_SPLINE* bs, NK_SCALAR_FN fn, void* data, double t0, double t1, int n,
                double* out);
// Record helpers shared by procedural splines and surfaces: a new record
// with an empty table (master orig, or itself); a copy of src's ints, user
// data and table for owner; the table and record freed (no slot called).
NK_PRC* nk_prc_new(void* owner, int a, int b, int c, NK_PRC* orig, void* user);
NK_PRC* nk_prc_dup(const NK_PRC* src, void* owner, NK_PRC* master);
void nk_prc_release(NK_PRC** rec);
double nk_bs_zero_val(double t, void* ctx);

// Procedural surface slots: 0 iso-curve, 1 evaluate, 2 copy, 3 unused,
// 4 box, 5 frame and extents, 6 free the user data (given the address of
// the record pointer).
typedef NK_SPLINE* (*NK_SRF_PRC_ISO)(NK_SURFACE* srf, NK_SPLINE* out, int dir, double t);
typedef int (*NK_SRF_PRC_EVAL)(double u, double v, int du, int dv, NK_SURFACE* srf, double** D);
typedef int (*NK_SRF_PRC_COPY)(NK_SURFACE* srf, NK_SURFACE* dst, int flag);
typedef int (*NK_SRF_PRC_BOX)(NK_SURFACE* srf, int span_only, NK_MMBOX* box);
typedef int (*NK_SRF_PRC_FRAME)(NK_SURFACE* srf, double* out);
typedef void (*NK_SRF_PRC_FREE)(NK_PRC** rec);
NK_PRC* nk_bld_prc_srf(NK_SURFACE* srf, int a, int b, int c, NK_PRC* orig, void* user,
                       NK_SRF_PRC_EVAL eval, NK_SRF_PRC_BOX box_fn, NK_SRF_PRC_FREE free_fn);
// Control points from the evaluator at every node's (u, v), then form, box
// and pole flags; stype 0. The pole flags alone from sampled sides.
int nk_srf_prc_upd(NK_SURFACE* srf);
int nk_srf_prc_poles(NK_SURFACE* srf);
// Box of a procedural surface (of its current span with span_only): 0.
int nk_box_srf_prc(NK_SURFACE* srf, int span_only, NK_MMBOX* box);
// The evaluator and freer of the procedural iso-curves.
int nk_srf_prc_iso_eval(double t, int nd, NK_SPLINE* bs, double** D);
void nk_srf_prc_iso_free(NK_PRC* rec);
// Sampled box of the rectangle [u0, u1] x [v0, v1]; fn writes dim values
// (NULL: surface points). 0, or 1 when the bounds test stops it.
typedef void (*NK_SRF_SAMPLE_FN)(NK_SURFACE* srf, double u, double v, void* ctx, double* out);
int nk_box_sample_srf(NK_SURFACE* srf, double u0, double v0, double u1, double v1, int dim,
                      NK_SRF_SAMPLE_FN fn, void* ctx, double tol, NK_MMBOX* box, int test,
                      const int* lo_on, const int* hi_on, const double* lo, const double* hi);
// Frame record (16 doubles): corner, unit X, Y, Z, lengths along X and Y,
// half thickness along Z, largest sin^2 of the normal's angle to Z (1 when
// some normal leaves it by more than 30 degrees). 0, or 2 degenerate.
int nk_srf_prc_frame(NK_SURFACE* srf, double* out);
// Sampling helpers: adds P to box (first: the box becomes P) and answers
// the largest change of a corner coordinate; the bounds test (1 when a
// coordinate with lo_on (hi_on) lies below lo (above hi)); a pad of d on
// every side.
double nk_box_sample_add(NK_MMBOX* box, const double* P, int dim, int first);
int nk_box_sample_test(const NK_MMBOX* box, int dim, const int* lo_on, const int* hi_on,
                       const double* lo, const double* hi);
void nk_box_pad(NK_MMBOX* box, int dim, double d);

// ===== polynomials and their roots, scalar root finder =======================

// Power-form polynomials: c[0 .. d], p(x) = sum c_i x^i; degree -1 is the
// zero polynomial (no coefficient read or written). Leading zeros are never
// trimmed; only scaling by zero, a zero factor and the derivative of a
// constant give degree -1. out may not alias an input of nk_pow_mul.
void nk_pow_copy(const double* c, int d, double* out, int* dout);
void nk_pow_der(const double* c, int d, double* out, int* dout);
void nk_pow_scale(double s, const double* c, int d, double* out, int* dout);
void nk_pow_add(const double* a, int da, const double* b, int db, double* out, int* d);
void nk_pow_sub(const double* a, int da, const double* b, int db, double* out, int* d);
void nk_pow_mul(const double* a, int da, const double* b, int db, double* out, int* d);
// Coefficients of the dot product (dim coordinates) of two one-span splines
// holding power coefficients (homogeneous rows): mA + mB + 1 of them.
void nk_pow_dot(const NK_SPLINE* A, const NK_SPLINE* B, double* out, int* d, int dim);
// The weight polynomial of such a spline (the constant 1 when not rational).
void nk_pow_wt(const NK_SPLINE* bs, double* out, int* d);
// Taylor coefficients out_k = drv_k / k! for k = 0 .. d.
void nk_pow_from_drv(const double* drv, double* out, int d);
double nk_poly_eval(const double* c, int d, double x);  // Horner, d >= 0
double* nk_poly_der_n(const double* c, int n, double* out);
// out = c / sum |c_i|: 0, or 1 (out untouched) when that sum is below 1e-20.
int nk_poly_norm(const double* c, double* out, int count);
// Real roots of p in [a, b], ascending, into roots (room for d + 1); an end
// counts only when its flag is set. nk_poly_roots: the count, or -1 when p
// vanishes relative to the interval. nk_poly_roots_seq: the same by the
// chain of derivatives (degree at most 32: -1 above, and for p = 0).
double nk_poly_zero(const double* c, int d, double lo, double hi);
int nk_poly_roots(const double* c, int d, double a, int incl_a, double b, int incl_b,
                  double* roots);
int nk_poly_roots_seq(const double* c, int d, double a, int incl_a, double b, int incl_b,
                      double* roots);
int nk_poly_root_near(const double* c, int d, double x);  // root within 1e-10 of x
// Bernstein form over [a, b]: d + 1 coefficients.
double nk_bez_eval(const double* b_coef, double a, double b, int d, double x);
double* nk_bez_diff(const double* c, int n, double* out);  // out_i = c_{i+1} - c_i
int nk_bez_roots(const double* b_coef, int d, double a, int incl_a, double b, int incl_b,
                 double* roots);

// ===== nearest points on curves ==============================================

// Among the feet of perpendiculars from Q on the curve, the one nearest P:
// 1 found, else 0.
int nk_crv_perp_near(NK_CURVE* crv, const double* Q, const double* P, double* t, int* err);
// Nearest point on a one-span power-basis spline (t in its own domain);
// the spline is unchanged. 1 found, else 0.
int nk_bs_near_pt01(NK_SPLINE* bs, const double* P, double* t);
// Spline or curve, or a trimmed edge or loop joined into a curve: 0 found;
// -1 NULL t; -2 NULL ob or P; -3 another class; -4 nothing found. *t is
// cleared first.
int nk_ob_near_pt(void* ob, const double* P, double* t);
// (u, v) of the point of a surface or face nearest P: 0; -1 NULL uv; -2
// NULL ob or P; -3 another class; -4 nothing found. uv is cleared first.
int nk_ob_near_uv(void* ob, const double* P, double* uv);
// Roots in range (the spline's parameter) of (C - P) . C' of a one-span
// power-basis spline (POWER or POWER01), ascending: count, -1 when the
// polynomial vanishes. nk_pow_tan_roots: of the 2-D cross product of C - P
// and C' (points whose tangent passes through P).
int nk_pow_foot_roots(const double* P, NK_SPLINE* bs, const double* range, double* roots);
int nk_pow_tan_roots(const double* P, NK_SPLINE* bs, const double* range, double* roots);
// Nearest point of a curve (splines visited by box distance): 1 found (t
// its parameter; the curve's current spline and its span hold it), else 0;
// *err cleared.
int nk_crv_near_pt(NK_CURVE* crv, const double* P, double* t, int* err);
// Parameter of the spline's point nearest P: 1 found, else 0 (*err
// cleared). The spline's current span is left on the span of the point.
int nk_bs_near_pt(NK_SPLINE* bs, const double* P, double* t, int* err);

// ===== conic spans, point near a spline, lines and circles ===================

// Analysis of one degree-2 span (the spline's span at its current node):
// the control triangle, its Gram terms and the conic's kind.
struct NK_CONIC_SPAN {
    int32_t type;      // 0 degenerate or not analysed, 2 parabola, 3 circle,
                       // 4 ellipse, 5 hyperbola (the spline ctype codes)
    int32_t dim;
    NK_SPLINE* bs;     // the analysed spline and its node: the record's key
    NK_NODE* node;     // (borrowed)
    double N[3];       // unit plane normal; 2-D: (0, 0, +-1) by the turn
    double P0[4], P1[4], P2[4];  // control points (dim coordinates)
    double A[3], B[3]; // P0 - P1, P2 - P1
    double w0, w1, w2; // weights (rat 1), else 1
    double aa, ab, bb; // A.A, A.B, B.B
    double l;          // aa - 2ab + bb = |P0 - P2|^2
    double l4;         // l + 4ab = |A + B|^2
    double m;          // w0 w2 / (4 w1^2)
    double o;          // 4m - 1
    double gram;       // aa bb - ab^2
    double h;          // ab + l m
    double g;          // gram o
    double t0, t1;     // the span's knots
    double det;        // ab^2 - aa bb
};

// 1 when P lies within d of the spline, t its parameter there; else 0. The
// current node is kept; *flag is cleared.
int nk_bs_pt_near(NK_SPLINE* bs, const double* P, double* t, double d, int* flag);
// 1 when P lies within sqrt(d2) of the box of the current span's points.
int nk_bs_span_box_near(NK_SPLINE* bs, const double* P, double d2);
// One-span pieces: 1 with t when a candidate's point lies within the
// distance (d2 squared, d plain) of P. near2 tests degree 2 by the conic's
// implicit equation (rec may be NULL); *not_conic 1 for other degrees.
int nk_bez_pt_near(NK_SPLINE* bez, const double* P, double* t, double d2);
int nk_bez_pt_near1(NK_SPLINE* bez, const double* P, double* t, double d);
int nk_bez_pt_near2(NK_SPLINE* bez, NK_CONIC_SPAN* rec, const double* P, double* t, double d,
                    int* not_conic);
// Closest points X1 on P + s u and X2 on Q + t w (u, w unit) and their
// distance: 1 when the lines are parallel, else 0.
int nk_line_line_cp(const double* P, const double* u, const double* Q, const double* w,
                    double* dist, double* X1, double* X2, int dim);
// X = the midpoint of those points: 1 when the lines are not parallel and
// pass within 1e-6, else 0.
int nk_line_line_pt(const double* P, const double* U, const double* Q, const double* V,
                    double* X, int dim);

// ===== damped Newton iteration on curve parameters ===========================

// The caller's record of a Newton search whose variables are parameters on
// splines and on curves. The driver keeps each parameter on its spline or
// curve, moves it at most one span per step (crossing spans, splines and
// the seam of closed ones) and halves steps that do not reduce the
// residual; a residual of at most 1 counts as converged.
struct NK_NEWTON2 {
    double res;             // written by eval
    int32_t error;          // set non-zero by step or eval to abort
    int32_t ns, nc;         // numbers of spline and curve parameters
    NK_SPLINE** bs;         // ns splines (borrowed)
    NK_CURVE** crv;         // nc curves; each one's current spline is in use
    int32_t* bs_closed;     // ns flags, below 1 open
    int32_t* crv_closed;    // nc flags (the curves' forms), below 1 open
    double* tb;             // current spline parameters
    double* tc;             // current curve parameters
    double* pb;             // proposed spline parameters, written by step
    double* pc;             // proposed curve parameters
    void (*step)(NK_NEWTON2* rec);  // fills pb, pc from the current state
    void (*eval)(NK_NEWTON2* rec);  // fills res for tb, tc
    void* data;             // the caller's
    int32_t iters;          // iteration budget
    int32_t conv;           // attempts allowed once the best residual is below 1
};
// 0 when the last residual is at most 1 in magnitude, 1 when larger, -1
// when a function set the error flag.
int nk_newton2_solve(NK_NEWTON2* rec);
// Makes the span holding t current; t beyond the domain becomes its end.
// side: -1 at the span's start (within 1e-10, or below the domain), +1 at
// its end, else 0.
void nk_bs_par_locate(NK_SPLINE* bs, double* t, int* side);
// Parameter i moved toward its proposal by lambda, at most to the next span.
void nk_bs_par_step(NK_NEWTON2* rec, double lambda, int* sides, int i);
void nk_crv_par_step(NK_NEWTON2* rec, double lambda, int* sides, int i);
// The step fraction that keeps every parameter within 0.1 % of a span
// length past its current span.
double nk_newton2_limit(NK_NEWTON2* rec);

// ===== analytic surface descriptions ========================================

// A view of one row (dir 1, along u) or column (dir 2, along v) of a
// surface's control net as a spline: its nodes borrow the snodes' points
// and knot cells (nothing is copied). The box lives in the record.
struct NK_NET_BS {
    NK_SPLINE bs;        // degree, spans, rationality of that direction; no ring
    NK_NODE* nodes;      // the caller's (or a revolution record's) node array
    int32_t count;       // capacity of nodes on input, nodes used after
    NK_MMBOX box;        // 3-D, over lo and hi
    double lo[3], hi[3];
};
enum { NK_NET_MAX = 30 };  // a longer row or column is not described

// Closed-form descriptions, cached on the surface under keys 32 .. 37.
// Every kind begins with srf and code.
struct NK_SRF_PLN {       // PLANE and PLNQUAD (key 32)
    NK_SURFACE* srf;
    int32_t code;         // 1
    int32_t pgram;        // 1 when opposite sides have equal lengths
    double O[3];          // PLANE: the first control point; PLNQUAD: mid-point
    double E1[3], E2[3];  // edge vectors (zero for PLNQUAD)
    double N[3];          // unit normal
    double uu, vv, uv, det;  // Gram terms of E1, E2; det = uv^2 - uu vv
};
struct NK_SRF_CYL {       // key 33
    NK_SURFACE* srf;
    int32_t code;         // 1 circles along v (rulings along u), 2 along u
    int32_t sense;        // +1 normal away from the axis, -1 toward it
    int32_t nspan;        // section spans, 1 .. 4
    double C0[3], C1[3];  // centres of the first and the far section
    double A[3];          // unit axis C0 -> C1
    double r, L;          // radius, axis length
    NK_CONIC_SPAN spans[5];  // of the section through the first control point
};
struct NK_SRF_CNE {       // key 34
    NK_SURFACE* srf;
    int32_t code;         // 3, 1 sections along v; 0, 2 along u (see Part)
    int32_t sense;
    int32_t nspan;
    double C1[3], C2[3];  // centres of the smaller and the larger end
    double A[3];          // unit axis C1 -> C2
    double r1, r2, L;     // r1 < r2
    NK_CONIC_SPAN spans[5];  // of the larger end section
};
struct NK_SRF_SPH {       // key 35
    NK_SURFACE* srf;
    int32_t code;         // 1 u runs around the axis, 2 v does
    int32_t sense;        // +1 normal outward
    int32_t nu, nv;       // spans of the u and v circles
    double C[3], A[3];    // centre, unit axis
    double ref[3];        // unit, toward the meridian of the start
    double Cu[3], Cv[3];  // centres of the analysed u and v circles
    double r, ru, rv;
    NK_CONIC_SPAN uspans[5], vspans[5];
};
struct NK_SRF_TOR {       // key 36
    NK_SURFACE* srf;
    int32_t code;         // 1 u runs around the axis, 2 v does
    int32_t sense;        // +1 normal out of the tube
    int32_t nu, nv;
    double C[3], A[3];    // centre (in the spine's plane), unit axis
    double R, r;          // major and minor radius
    double ref[3];        // unit, toward the first section's tube centre
    double Cu[3], Cv[3];  // centres of the u and v circles through P00
    double ru, rv;
    NK_CONIC_SPAN uspans[5], vspans[5];
};
struct NK_SRF_REV {       // key 37
    NK_SURFACE* srf;
    int32_t code;         // 1 u runs around the axis, 2 v does
    int32_t unset;        // 0
    int32_t nspan;        // spans of the around-axis circle
    double C[3], A[3];    // centre and unit axis (normal) of that circle
    double ref[3];        // unit, toward the profile at the start
    double r;             // radius of that circle
    NK_NET_BS uview, vview;  // the examined row and column; node arrays owned
    NK_CONIC_SPAN spans[5];
};
struct NK_SRF_ANA {
    union {
        struct {
            NK_SURFACE* srf;
            int32_t code;
        } hdr;
        NK_SRF_PLN pln;
        NK_SRF_CYL cyl;
        NK_SRF_CNE cne;
        NK_SRF_SPH sph;
        NK_SRF_TOR tor;
        NK_SRF_REV rev;
    };
};
// The caller's record of nk_srf_ana_bld: the kind (the surface's stype)
// and the description.
struct NK_SRF_ANA_REC {
    int32_t kind;
    NK_SRF_ANA ana;
};
// The kind for the fast paths: stype, or 0 when a described kind (1 .. 6,
// 21) does not pass its tests or the surface is procedural.
int nk_srf_ana_kind(NK_SURFACE* srf);
// The cached description (built and cached on first use), NULL when the
// kind has none or it fails; *err is set to 0.
NK_SRF_ANA* nk_srf_ana_get(NK_SURFACE* srf, int* err);
// nk_srf_ana_kind with the description of a described kind in *a (NULL for
// the other kinds and for 0), looked up once.
int nk_srf_ana_kind_get(NK_SURFACE* srf, NK_SRF_ANA** a);
// Builds into the caller's record without caching: 1, else 0. A revolution
// record built so is freed with nk_srf_ana_rev_free.
int nk_srf_ana_bld(NK_SURFACE* srf, NK_SRF_ANA_REC* rec);
int nk_srf_ana_pln(NK_SURFACE* srf, NK_SRF_ANA* rec);
int nk_srf_ana_cyl(NK_SURFACE* srf, NK_SRF_ANA* rec);
int nk_srf_ana_cne(NK_SURFACE* srf, NK_SRF_ANA* rec);
int nk_srf_ana_sph(NK_SURFACE* srf, NK_SRF_ANA* rec);
int nk_srf_ana_tor(NK_SURFACE* srf, NK_SRF_ANA* rec);
int nk_srf_ana_rev(NK_SURFACE* srf, NK_SRF_ANA* rec);
// Lays view over the row (dir 1) or column (dir 2) holding snode, into
// view->nodes of view->count capacity; the view's box, NULL when the line
// does not fit or is not a whole row (column).
NK_MMBOX* nk_srf_net_bs(NK_SURFACE* srf, NK_SNODE* snode, int dir, NK_NET_BS* view);
// Conic analysis of each non-empty span into recs (room for five): the
// count when 1 .. 4, else 0. The current node returns to node0.
int nk_bs_conic_spans(NK_SPLINE* bs, NK_CONIC_SPAN* recs);
// Snodes of the row (dir 1) or column (dir 2) of the current snode.
int nk_srf_net_count(NK_SURFACE* srf, int dir);
double nk_v_max_dif(const double* lo, const double* hi, int n);

// ===== point on a surface ===================================================

// PLANE: 1 when P lies on the patch within tol, (u, v) written once
// projected; 0 also when the kind is not 1 or has no description.
int nk_pt_on_pln(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err);
// PLNQUAD (the current patch of a multi-span surface): 0 not on, 1 on,
// 2 .. 5 on at a collapsed corner (A = B, B = C, C = D, D = A). P is not
// changed; a point off the plane is projected onto it first.
unsigned nk_pt_on_plnquad(NK_SURFACE* srf, const double* P, double* u, double* v, double tol);
// Point on a surface within tol, (u, v) its parameters: by the surface's
// analytic kind where it has one, else by the patch search. Non-zero when
// on. nk_pt_on_srf_snap: the general case refines the caller's (u, v) by
// Newton and moves P onto the surface when it is within tol.
int nk_pt_on_srf(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err);
int nk_pt_on_srf_snap(NK_SURFACE* srf, double* P, double* u, double* v, double tol, int* err);
int nk_pt_on_cyl(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err);
int nk_pt_on_cne(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err);
int nk_pt_on_sph(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err);
int nk_pt_on_tor(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err);
// On a caller's revolution record, rebuilt when it describes another
// surface (free its views with nk_srf_ana_rev_free).
int nk_pt_on_rev(NK_SURFACE* srf, const double* P, double* u, double* v, NK_SRF_ANA_REC* rec,
                 double tol, int* err);
// X on the first of n conic spans that accepts it (on the conic within tol,
// inside its control triangle; a span taking X only by the clamping of a
// hair outside its triangle answers when no span holds X): 1 with t, else 0.
int nk_conic_spans_pt(const NK_CONIC_SPAN* recs, int n, const double* X, double* t, double tol);
int nk_conic_span_pt(const NK_CONIC_SPAN* rec, const double* X, double* t, double tol);
// The span parameter of X near an end of a conic span: end 0 from P0, 1
// from P2. 0 answered (*t), 1 X at the end point, 2 and 3 no answer.
int nk_conic_end_solve(const NK_CONIC_SPAN* rec, int end, const double* X, double* t);
// De Casteljau of a quadratic at tau: the first level into ab and bc, the
// point into P (n doubles each).
void nk_bez2_blossom(const double* a, const double* b, const double* c, double tau, double* ab,
                     double* bc, double* P, int n);

// ===== surface-point records, foot points, point inversion on surfaces ======

// A surface with the caller's buffers for one point on it; owns nothing.
struct NK_SRFD {
    NK_SURFACE* srf;
    double* uv;         // (u, v)
    double* P;          // position
    double* Su;
    double* Sv;
    double* N;          // unit normal
    NK_DRV_NODE* grid;  // first-order grid over P, Su, Sv, or NULL
    NK_MMBOX* box;      // 2-D parameter box steps are clamped to; NULL: domain
};

// Foot of P on the surface by Newton from (u, v) inside the domain: 1 when
// it converged, with (u, v) and the surface point S; else 0.
int nk_srf_pt_newton(NK_SURFACE* srf, const double* P, double* u, double* v, double* S,
                     double tol);
// Per-patch search of nk_srf_span_search: st in [0, 1]^2 and the squared
// distance; 1 when it answered.
typedef int (*NK_PATCH_FN)(NK_SURFACE* patch, void* data, const double* P, double* st,
                           double* d2);
// Patches visited by box distance, each searched by fn: 1 when one
// answered, with uv and *d2 the best (*d2 on entry a squared bound, -2
// none). The best patch's snode is left current.
int nk_srf_span_search(NK_SURFACE* srf, NK_PATCH_FN fn, void* data, const double* P, double* uv,
                       double* d2, int* err);
int nk_bez_pt_patch(NK_SURFACE* patch, void* data, const double* P, double* st, double* d2);
// Best nearest point of P over nu iso-curves u = i / (nu - 1) and nv at
// fixed v of a one-patch power-basis surface on [0, 1]^2.
void nk_bez_iso_sample(NK_SURFACE* patch, const double* P, int nu, int nv, double* st,
                       double* d2);
// Alternating projection on iso-curves from st: 1 when the move fell to
// tol / 2 within iters steps.
int nk_bez_pt_alt(NK_SURFACE* patch, const double* P, double tol, int iters, double* st,
                  double* d2);
// Signed distance (P - S).N from the foot S found from (u, v); *err 1
// Newton failed, 2 no normal (both answer 0), 3 a normal of the pole
// fallback.
double nk_srf_pt_ndist(NK_SURFACE* srf, const double* P, double* S, double* u, double* v,
                       double tol, int* err);
// The global surface search: 1 found (uv), else 0.
int nk_srf_pt_global(NK_SURFACE* srf, const double* P, double* uv, int* err);

// ===== conic helpers, cubic interpolation and approximation, fitting ========

// Conic and arc helpers (nk_conic_util). Points of 2 or 3 doubles as named.
// 1 with P1 = P0 + a T0 when the lines P0 + a T0 and P2 - b T2 meet (least
// squares) with a, b > 1e-5; else 0 with P1 the midpoint of P0 and P2.
int nk_tan_lines_meet(const double* P0, const double* T0, const double* P2, const double* T2,
                      double* P1, int dim);
// Closest points C0 = P0 + a T0, C2 = P2 - b T2 of a 3-D arc's tangent
// lines: 2 skew, 1 meeting, 0 (both the chord's midpoint) when parallel,
// ill-conditioned, a or b not above 1e-5, or a / (a + b) outside (0.1, 0.9).
int nk_conic_tan_3d(const double* P0, const double* T0, const double* P2, const double* T2,
                    double* C0, double* C2);
// Shoulder control point P1 and middle weight *w of the 2-D (3-D, plane
// normal N) conic arc from P0 to P2 through S: 1 when the tangent lines meet
// and S gives a weight in [0.01, 99]; else 0 with a fallback (w 1 when no
// usable weight). Degenerate chords go to the error hook (1349, 1375).
int nk_conic_tan_2d(const double* P0, const double* T0, const double* S, const double* P2,
                    const double* T2, double* P1, double* w, int* err);
int nk_conic_tan_w3(const double* P0, const double* T0, const double* S, const double* P2,
                    const double* T2, const double* N, double* P1, double* w, int* err);
// rho = w / (1 + w) of the conic with control triangle P0 P1 P2 (3-D)
// through S: 1, else 0 with rho 0.5 (S outside or too near a side).
int nk_conic_rho(const double* P0, const double* P1, const double* P2, const double* S,
                 double* rho);
// 1 when a >= 0, b > 0 and c >= 0, or all three <= 0.
int nk_q_same_sign3(double a, double b, double c);
// Crossing parameters of the chord R->S with the chord PQ (mode 2) or the
// line from R through PQ's midpoint (mode 1), 3-D: 1, else 0 with both 0.5.
int nk_seg_cross_t(const double* P, const double* Q, int mode, const double* R, const double* S,
                   double h, double* t_rs, double* t_pq);
// Centre C and middle weight *w of the circular arc P0 -> P2 whose end
// tangents meet at P1 (3-D). *err 0; C and w untouched for a degenerate
// triangle; *err 1 with w 1 when the centre falls on P1.
void nk_circ_arc_wt(const double* P0, const double* P2, const double* P1, double* C, double* w,
                    int* err);
// Fill a spline built without knot cells node by node: the first makes
// node0 current and gives it and the degree - 1 nodes before it a new cell
// t; the next advances and gives the node a new cell *t, or with NULL its
// predecessor's. P (dim doubles) and, for a rational spline, w are copied.
void nk_set_node_first(NK_SPLINE* bs, double t, const double* P, double w);
void nk_set_node_next(NK_SPLINE* bs, const double* t, const double* P, double w);
// Small builders (nk_geom_util). A new loop on the face from a 3-D curve on
// its surface, one tedge per spline with a copy of it and its fitted pedge:
// type -2 for a closed curve whose pedge ends were made to meet, else -1; a
// curve in pieces (form -1) gives a ring of one-tedge loops. NULL (*err set)
// on failure, with everything built freed.
NK_BOUNDARY* nk_bld_bnd_crv(NK_CURVE* crv, NK_FACE* face, double tol, double pe_tol, int* err);
// The loop added as a hole: 0; 1 not built; 2 fails the orientation test
// (freed); 3 the face has no boundary yet; 4 it does not lie inside the
// face (freed).
int nk_face_add_hole(NK_CURVE* crv, NK_FACE* face, double tol, double pe_tol, int* err);
// Point map: changes the 3 doubles of P in place.
typedef int (*NK_MAP_FN)(double* P, void* data);
typedef int (*NK_BOX_FN)(NK_MMBOX* box, void* data);
// Passed as boxfn: the box's corners are mapped by fn itself.
int nk_box_by_fn(NK_MMBOX* box, void* data);
// fn on every control point (3 coordinates, z 0 for a 2-D surface; weights
// untouched) after the sub-structures are dropped; then the box: boxfn
// NULL recomputes it, nk_box_by_fn maps its corners by fn, any other is
// called on the box.
void nk_srf_map_pts(NK_SURFACE* srf, NK_MAP_FN fn, void* data, NK_BOX_FN boxfn);
// fn on the max corner, then the min corner; the second result.
int nk_box_map2(NK_MMBOX* box, NK_MAP_FN fn, void* data);
// Every control point P := M P (dim + 1 rows, projective), box recomputed.
void nk_srf_xform_mat(NK_SURFACE* srf, double** M);
// Object to a shell and planar caps: 0; -1 NULL out; -2 NULL object; -3 no
// shell; -4 capping failed; -99 check failed.
int nk_srf_cap_sh(void* ob, NK_SHELL** sh);
// Point lists from n packed points of dim (3) doubles, box set: 0; -1 (and
// for nk_cpl_from_pts -1 NULL out, -2 no points).
int nk_pts_to_cpl(int dim, int n, const double* P, NK_CP_LIST** cpl);
int nk_cpl_from_pts(int n, const double* pts, NK_CP_LIST** cpl);
// Sorted one-dimensional lists: t inserted before the first later value not
// smaller than it (the list made when *cpl is NULL).
void nk_par_list_add(double t, NK_CP_LIST** cpl);
void nk_par_list_ins(double t, NK_CP_LIST* cpl);
// Principal axes of a moment record (n, Sx, Sy, Sz, Sxx, Syy, Szz, Syz,
// Sxz, Sxy) about Q - P: the right-handed frame nearest the axes, with the
// moments of inertia; *err from the Jacobi rotation.
void nk_inertia_axes(const double* mom, const double* P, const double* Q, double tol, double* E1,
                     double* E2, double* E3, double* l1, double* l2, double* l3, int* err);
// Least-squares plane of n points: centroid C, unit normal N; the rms
// distance. *flag 0 when the points spread clearly into a plane (the
// smallest spread x2 with x0 x2 below x1^2), 1 when they do not, -1 on
// failure (result 0).
double nk_pts_plane_fit(int n, const double* const* pts, double* C, double* N, int* flag);
// N = unit(A x B) and 0; for |A x B| <= 2^-26 N = 0 and +1 (A.B > 0) or -1.
int nk_v_unit_cross(const double* A, const double* B, double* N);
// The split point's surface parameters written into both pieces of a split
// pedge: the foot on srf of the first control point of edge (the 3-D piece
// that starts at the split), in closed form on a plane, else by Newton from
// the start of pedge_b. The knot there becomes edge's start knot (negated
// when rev). Nothing changes on failure (*err set).
void nk_te_split_uv(int rev, NK_CURVE* edge, NK_CURVE* pedge_a, NK_CURVE* pedge_b,
                    NK_SURFACE* srf, int* err);
// Splits a tedge without twin at its (pedge) parameter t, strictly inside
// its domain: the 3-D edge is cut at the matching point (-t when revedge),
// and a new tedge with the pieces before t, te's tolerances, revedge, gcon
// and mono goes before te in its ring; te keeps the rest. Returns the new
// tedge, or NULL with *err set (1 bad input or t not inside, 2 te has a
// twin, 3 a piece could not be made, 4 the split point's parameters were
// not found) and te unchanged.
NK_TEDGE* nk_te_split(double t, NK_TEDGE* te, int* err);
// Cubic interpolation (nk_bs_cub_interp). End codes: 0 tangent from three
// end points, 1 from four (three when n = 3), 2 given (a tangent that
// normalises makes the code 2; it is normalised and scaled in the caller's
// array), 3 natural. Knot mode 0 chord length, 1 uniform, 2 centripetal.
// *err 0; 1 a vanishing pivot (spline still returned); 2 consecutive points
// within 1e-6 (NULL); 3 a two-point chord that does not normalise (NULL).
// Two points without given tangents: the line raised to degree 3.
NK_SPLINE* nk_bs_cub_interp(NK_CP_LIST* cpl, double* T0, int code0, double* T1, int code1,
                            int mode, int* err);
NK_SPLINE* nk_bs_cub_interp0(NK_CP_LIST* cpl, double* T0, int code0, double* T1, int code1,
                             int* err);
// Periodic cubic (form 2) with n - 1 spans through the first n - 1 of n >= 4
// points, the last standing for the closing point; *err 1 .. 3 pivots.
NK_SPLINE* nk_bs_cub_interp_per(NK_CP_LIST* cpl, int mode, int* err);
// The two control points at each end: P0 and, with bit 0 of code, P0 +
// ((t1 - t0) / 3) T0 (else P0 again); likewise Pn and Pn - ((tn - tn-1) / 3)
// Tn with bit 1. nk_bs_cub_ends2 uses code 3.
void nk_bs_cub_ends(NK_SPLINE* bs, const double* P0, const double* T0, const double* Pn,
                    const double* Tn, int code);
void nk_bs_cub_ends2(NK_SPLINE* bs, const double* P0, const double* T0, const double* Pn,
                     const double* Tn);
// The k interior control points from the k data points starting at D1, the
// end control points set; natural ends for codes 3. *err 1 or 2 on pivots.
void nk_bs_cub_solve(NK_SPLINE* bs, int k, NK_CPOINT* D1, int code0, int code1, int* err);
// Periodic solve from the data points stored after node0; the repeated
// control points then set.
void nk_bs_cub_solve_per(NK_SPLINE* bs, int* err);
// Rows of the interpolation system at the k nodes from node (the B-spline
// values at each node's knot); vanishing denominators become 1 (*err 1 .. 4).
void nk_bs_cub_coef(int k, NK_NODE* node, double* alpha, double* beta, double* gamma, int code0,
                    int code1, int* err);
void nk_bs_cub_coef_per(int k, NK_NODE* node, double* alpha, double* beta, double* gamma,
                        int* err);
// Tridiagonal (cyclic) elimination in place on k points of dim doubles;
// beta is overwritten; a pivot below 2^-52 becomes 1 (*err non-zero).
void nk_slv_tri(int k, const double* alpha, double* beta, const double* gamma, double** cp,
                int dim, int* err);
void nk_slv_tri_cyc(int k, const double* alpha, double* beta, const double* gamma, double** cp,
                    int dim, int* err);
// Tensor product of two splines: control point (i, j) = fn(data, bsu's
// point i, bsv's point j, out); weights multiplied where rational. NULL
// when either spline is NULL.
typedef int (*NK_SRF_PAIR_FN)(void* data, const double* Pu, const double* Pv, double* out);
NK_SURFACE* nk_srf_from_bs_pair(NK_SPLINE* bsu, NK_SPLINE* bsv, NK_SRF_PAIR_FN fn, void* data);
// Spans of non-zero length in u (v); 0 for NULL.
int nk_srf_nspan_u(const NK_SURFACE* srf);
int nk_srf_nspan_v(const NK_SURFACE* srf);
// Outer knots of a periodic spline continuing the inner ones by the period.
void nk_bs_per_knots(NK_SPLINE* bs);
// One-span rational cubic on [t0, t1] with weights 1, w1, w2, 1 (plain
// points), form and box set.
NK_SPLINE* nk_bs_rcub_bez(const double* P0, const double* P1, const double* P2, const double* P3,
                          double w1, double w2, double t0, double t1, int dim);
// Cubic approximation (nk_bs_cub_approx): the interpolant of the list
// (end codes and knot mode as for the interpolation), then a cubic of few
// uniform spans refined by splitting the spans that stray more than tol;
// the interpolant itself when the fit would have as many spans. *err 1 the
// interpolant met a vanishing pivot, 2 a fit solve did, 3 an end tangent
// of the interpolant does not normalise (NULL).
NK_SPLINE* nk_bs_cub_approx(NK_CP_LIST* cpl, double tol, double* T0, int code0, double* T1,
                            int code1, int mode, int* err);
// Periodic (n >= 4, the last point the closing one).
NK_SPLINE* nk_bs_cub_approx_per(NK_CP_LIST* cpl, double tol, int mode, int* err);
// 1 when the one-span power-basis span stays within tol of ref at every
// reference knot inside it.
int nk_bs_span_dev_ok(NK_SPLINE* span, NK_SPLINE* ref, double tol);
// Cubic refit of a spline within tol (NULL for tol <= 0).
NK_SPLINE* nk_bs_cub_refit(NK_SPLINE* bs, double tol, int* err);
// Hermite splines and least-squares control points (nk_bs_fit).
// The spline of degree 2n + 1 through k >= 2 points at increasing t with
// their derivatives of orders 0 .. n (data: v steps from point to point, u
// steps through the orders), C^n at the interior parameters; NULL for bad
// input.
NK_SPLINE* nk_bs_hermite(int k, int n, int dim, const double* t, NK_DRV_NODE* data);
// The free control points (all but the first nfix0 and last nfix1) fitted
// in the least-squares sense to the m points P[i] at t[i]; *err 1 degree
// above 19 (nothing changed), 2 a vanishing pivot (nothing changed).
void nk_bs_lsq_cpts(NK_SPLINE* bs, int m, const double* t, double* const* P, int nfix0, int nfix1,
                    int* err);
// The constrained least-squares system on control points (nk_mvs). Mode 0:
// every coordinate a variable (right-hand sides numbers); mode 1: every
// control point one vector variable (all objects of one dim). Order: new,
// fixes, begin, conditions, solve, free. Parameter records: t (spline) or
// (u, v); orders one int per direction, negative from the left; slot
// records: the index per direction, then the coordinate (mode 0).
struct NK_LSQ;
// *err 3 count <= 0 or another mode, 1 another class, 2 dims differ in
// mode 1 (NULL); 1 with the system when its layout failed.
NK_LSQ* nk_lsq_new(void** objects, int count, int mode, int* err);
NK_LSQ* nk_lsq_new1(void* object, int mode, int* err);  // err above 1 reported as 2
// Fixes one slot (its number, -1 and *err 1 outside the grid or after
// begin).
int nk_lsq_fix(NK_LSQ* sys, int obi, const int* slot, int* err);
// Fixes the bands v < a, u >= nu - b, v >= nv - c, u < d of a surface's
// grid (everything when a + c >= nv or b + d > nu): the control points fixed.
int nk_lsq_fix_border(NK_LSQ* sys, int obi, int a, int b, int c, int d, int* err);
int nk_lsq_begin(NK_LSQ* sys, int* err);
// Conditions: *err 0 added, 1 nothing left and zero right-hand side, 2
// nothing left but a non-zero one, 3 no room for another exact condition.
int nk_lsq_add_pt(NK_LSQ* sys, double s, const double* P, int obi, const double* par,
                  const int* ord, double w, int* err);
int nk_lsq_add_pt0(NK_LSQ* sys, const double* P, int obi, const double* par, double w, int* err);
int nk_lsq_fix_pt(NK_LSQ* sys, double s, const double* P, int obi, const double* par,
                  const int* ord, int* err);
// s V.(derivative) into the current row (mode 0), not committed.
int nk_lsq_add_dot(NK_LSQ* sys, double s, const double* V, int obi, const double* par,
                   const int* ord, int* err);
int nk_lsq_commit(NK_LSQ* sys, double w, int* err);
int nk_lsq_constrain(NK_LSQ* sys, int* err);
// Solves and writes the control points (boxes recomputed); *err 1 singular,
// the objects unchanged.
int nk_lsq_solve(NK_LSQ* sys, int* err);
// Frees the system and the shared index buffer; clears the pointer.
int nk_lsq_free(NK_LSQ** sys, int* err);
// Coons surfaces (nk_srf_coons) from three or four boundary curves in any
// order and orientation (a missing fourth side collapses to a point): u
// follows a, v follows b. NULL for fewer than three or corners that miss
// by more than 1e-8; the inputs are not changed.
NK_SURFACE* nk_srf_coons(NK_CURVE* a, NK_CURVE* b, NK_CURVE* c, NK_CURVE* d);
NK_SURFACE* nk_srf_coons_bs(NK_SPLINE* a, NK_SPLINE* b, NK_SPLINE* c, NK_SPLINE* d);
// The Coons sum R1 + R2 - Q of the ruled surface R1 between the u sides
// (ruling in v), R2 between the v sides and the bilinear Q of the corners,
// after raising them to the degrees of A (u) and B (v) and inserting their
// knots. Takes the three surfaces (freed); NULL when any step fails.
NK_SURFACE* nk_srf_coons_sum(NK_SURFACE* R1, NK_SURFACE* R2, NK_SURFACE* Q, NK_SPLINE* A,
                             NK_SPLINE* B);
// Exact offsets (nk_srf_off_ana) by d along the normal: a new torus (NULL
// unless the kind is 5 or when the tube radius r + sense d is below 1e-6)
// or cone (NULL unless the kind is 3). *err from the description.
NK_SURFACE* nk_srf_off_tor(NK_SURFACE* srf, double d, int* err);
NK_SURFACE* nk_srf_off_cne(NK_SURFACE* srf, double d, int* err);
// Chains of the distinct u (v) knot values of the domain, increasing.
NK_CPOINT* nk_srf_kn_list_u(NK_SURFACE* srf);
NK_CPOINT* nk_srf_kn_list_v(NK_SURFACE* srf);

// ---- nk_bs_chv.cpp: changes of parameter that keep the shape ----------------
// Linear changes of parameter; the domain ends are written exactly.
void nk_bs_norm01(NK_SPLINE* bs);
void nk_bs_reparam(NK_SPLINE* bs, double a, double b);
void nk_bs_from01(NK_SPLINE* bs, double a, double b);
void nk_crv_reparam(NK_CURVE* crv, double a, double b);
// Rational change of parameter x -> x / (s + (1 - s) x) on the domain,
// the curve unchanged (the spline becomes rational): 1, 0 on failure.
int nk_bs_chv_lf(NK_SPLINE* bs, double s);
int nk_bs_chv_lf01(NK_SPLINE* bs, double s);
// Moves the point at parameter a to parameter b, the domain kept: 1, 0 for
// a or b not strictly inside the domain (nothing changed).
int nk_bs_chv_map(NK_SPLINE* bs, double a, double b);
// Gives a rational spline the end weights w0 and w1, the curve unchanged.
int nk_bs_set_end_wts(NK_SPLINE* bs, double w0, double w1);

// ---- nk_cen_rad.cpp: the circle through three points ------------------------
// Circle through P, Q, R: centre C, radius *r, unit normal N (3 doubles,
// of (P - Q) x (R - Q)); 0, 1 P = Q, 2 Q = R, 3 collinear, 4 no meeting.
int nk_cen_rad(const double* P, const double* Q, const double* R, int dim, double* C,
               double* r, double* N);

// ---- nk_system.cpp: the default of the kernel's error hook ------------------
// Default hook: stores the routine number (1 for 0) into *err and returns it.
int nk_err_default(int routine, int errnum, int eclass, int severity, int* err);
