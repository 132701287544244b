// nk_ff_math.h: numeric tools of the face-face intersection: foot points on
// bi-polynomial patches, point arrays, square matrices, root search,
// integration and arc length, inflections, spline products, derivatives and
// functions, direction breaks, surfaces from callbacks, Newton frames,
// derivative chains, plane geometry, conic spans, length caches, capsules
// and tangent estimates.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_CAP; struct NK_CONIC_SPAN; struct NK_CURVE; struct NK_PT_CRV_REC; struct NK_SNODE;
struct NK_SPLINE; struct NK_SRFD; struct NK_SURFACE; struct NK_XSS_PATCH; struct NK_XSS_PSRES;

// ===== foot point on a bi-polynomial patch ===================================

// Foot of P on the patch from the side results given (NULL: none); 1 when
// a foot within tol was found or a side result was passed.
int nk_pt_biply(const double* P, NK_XSS_PATCH* patch, double tol, NK_XSS_PSRES* res, int* err);
int nk_pt_biply_sides(const double* P, NK_XSS_PATCH* patch, double tol,
                      const NK_PT_CRV_REC* side0, const NK_PT_CRV_REC* side1,
                      const NK_PT_CRV_REC* side2, const NK_PT_CRV_REC* side3,
                      NK_XSS_PSRES* res, int* err);
// Oriented slab of a patch (16 doubles): corner O (0-2), unit axes U (3-5)
// and V (6-8), unit normal N (9-11), extents a along U (12) and b along V
// (13), half thickness h (14), flatness ratio k (15; 0 flat, 1 unusable).
// Every control point lies at O + x U + y V + z N, 0 <= x <= a,
// 0 <= y <= b, |z| <= h.
enum { NK_OBOX_LEN = 16 };
double* nk_bip_obox_new();
void nk_bip_obox_free(double** box);
// Fills the slab of a one-patch surface: 0.
int nk_bip_obox(NK_SURFACE* patch, double* box, int* err);
// 1 when P lies within tol of the slab, st the base coordinates of the
// nearest point.
int nk_bip_obox_near(const double* box, const double* P, double tol, double* st);
// 1 when the slabs may come within tol (also when either is NULL).
int nk_bip_obox_overlap(const double* boxA, const double* boxB, double tol);
// Distance between a capsule and a slab (0 when they meet).
double nk_cap_obox_gap(const NK_CAP* cap, const double* box);
// Stores the point-on-curve result of side which (0..3) of the span at
// snode and the side's knot value in res.
void nk_psres_side(const NK_PT_CRV_REC* side, const NK_SNODE* snode, int which,
                   NK_XSS_PSRES* res);
// Newton for the foot of P on a patch cache from uv: 1 converged, 2 ran out
// of iterations, 0 failed or left the patch, -1 not a foot point.
int nk_biply_newton(NK_XSS_PATCH* patch, const double* P, double* uv, double* Q, double* dist);
int nk_biply_search(NK_XSS_PATCH* patch, const double* P, double tol, double* uv, double* Q,
                    double* dist, int* err);

// ---- point arrays and surfaces of the intersection drivers ---------------------
// *a := a's na points followed by b's nb points (both old arrays freed, *b
// cleared): 0; -1 NULL argument or no memory.
int nk_pts_append(int na, double** a, int nb, double** b);
// Keeps a point only when no later one lies within the API intersection
// tolerance (the last always stays): 0; -1 NULL argument; -2 fewer than 2.
int nk_pts_dedup(int* n, double** pts);

// ---- square matrices for fitting systems ---------------------------------------
// A square matrix in one of seven storage kinds, elements made on demand:
//   1 sparse rows, each a list sorted by column
//   2 sparse rows, each a height-balanced search tree keyed by column
//   3 one zeroed n x n block
//   4 one zeroed packed lower triangle (j <= i)
//   5 dense rows of n doubles, made when first touched
//   6 dense lower-triangle rows of i + 1 doubles, made when first touched
//   7 rows below n/2 a packed lower triangle, the rest trees as in kind 2
// Sparse entries come from pooled blocks, so making and clearing elements
// does not call the allocator per element.
struct NK_SMAT_ENT {
    int32_t h;          // tree height; 1 for a leaf and in list rows
    NK_SMAT_ENT* left;  // left child; the free-list link while free
    NK_SMAT_ENT* next;  // list successor (kind 1), right child (trees)
    int32_t col;
    double value;
};
// A block is count + 1 entry slots; slot 0 is its header: h = count + 1,
// left = head of the free list (first block only), next = next block.
struct NK_SMAT {
    int32_t kind;         // 1 .. 7
    int32_t m;            // rows (and columns) in use, 0 .. n; set by the user
    int32_t n;            // row slots
    void** rows;          // n row pointers, meaning by kind; owned
    NK_SMAT_ENT* blocks;  // first entry block, NULL until needed; owned
    int32_t blocksize;    // entries per block; 0 means n
};
// A zeroed matrix of n rows (m = 0); NULL for a kind outside 1..7 or n < 0.
NK_SMAT* nk_smat_new(int n, int kind);
void nk_smat_free(NK_SMAT* mat);  // accepts NULL
// Every element 0; sparse entries go back to the pool.
void nk_smat_zero(NK_SMAT* mat);
// The existing element (i, j) or NULL; makes nothing. NULL also for an
// invalid kind, i or j outside 0..n-1, or j > i in triangular storage.
double* nk_smat_get(NK_SMAT* mat, int i, int j);
// Element (i, j), made (zero) when missing; NULL as for nk_smat_get.
double* nk_smat_elem(NK_SMAT* mat, int i, int j);
// Changes the storage kind in place; rows m.. are kept only between kinds
// 1, 2 and 7 -> 1. 0, or -1 for a NULL matrix or a kind outside 1..7.
int nk_smat_convert(NK_SMAT* mat, int kind);
// dst := rows and columns 0..src.m-1 of src (dst zeroed first; dst.m :=
// src.m, or 0 with nothing copied when dst.n < src.m). Only j <= i is
// copied when either matrix is triangular (kinds 4, 6, 7).
void nk_smat_copy(NK_SMAT* src, NK_SMAT* dst);
// Solves the m x m system mat x = rhs in place by Gaussian elimination with
// scaled partial pivoting; rhs holds m pointers to dim doubles each and
// receives the solution. The matrix is left in kind 1, eliminated. *err 0,
// 1 singular (no pivot above 2^-52; rhs partly reduced), 2 stopped through
// the progress ticks, -1 bad arguments (nothing done). Entries in columns
// m.. lie outside the system and are dropped.
void nk_smat_solve(NK_SMAT* mat, double** rhs, int dim, int* err);
// Row operations on kind-1 rows (nothing for other kinds, bad indices, or
// a factor below 2^-52): row l += x row i; row l of dst += x row i of src;
// row l of dst := a fresh copy of row i of src; remove the first entry.
void nk_smat_row_addto(NK_SMAT* mat, double x, int i, int l);
void nk_smat_row_addfrom(double x, NK_SMAT* src, int i, NK_SMAT* dst, int l);
void nk_smat_row_copy(NK_SMAT* src, int i, NK_SMAT* dst, int l);
void nk_smat_row_pop(NK_SMAT* mat, int i);
// Frees every entry of sparse row i (kinds 1, 2, rows n/2.. of 7).
void nk_smat_row_clear(NK_SMAT* mat, int i);
// Completes a kind-1 lower triangle (rows 0..m-1) to its symmetric matrix;
// every row stays sorted.
void nk_smat_symm(NK_SMAT* mat);

// ===== root search, integration and arc length ==================================

// A root of f on [a, b] from the guess *x: from *x itself when it lies in
// [a, b] (f is then not evaluated at the ends unless |f(*x)| > tol), else
// from the secant point of the ends (their midpoint when f has one sign at
// both). A bracket with the start, where a zero end counts as a sign
// change, goes to nk_zeroin2. 1 with the root in *x; 0 with *x unchanged
// when neither side of the start brackets a sign change.
typedef double (*NK_ZEROIN_FN)(double x, void* data);
int nk_zeroin_near(double a, double b, double* x, NK_ZEROIN_FN f, double tol, void* data);
// Brent's zero finder on [a, b]: an end where |f| < 2^-52, else the root of
// the bracket (f(a), f(b) of opposite signs) to 2 2^-52 |x| + tol / 2, at
// most 255 steps. f is called as f(x, data).
double nk_zeroin(double a, double b, double tol, NK_ZEROIN_FN f, void* data);
double nk_zeroin2(double a, double b, double fa, double fb, double tol, NK_ZEROIN_FN f,
                  void* data);

// Romberg integration of f over [a, b]: trapezoid sums on halved steps up
// to 20 levels with Richardson extrapolation, converged from the third
// level on when the last two diagonal entries differ by less than
// max(tol, 2^-52). 0 with *result set; 1 with *result 0 when not converged.
typedef double (*NK_ROMBERG_FN)(double t, void* data);
int nk_romberg(NK_ROMBERG_FN f, void* data, double a, double b, double tol, double* result);

// Arc lengths. A spline keeps its length with the tolerance it was measured
// with as sub-structure key 21; a request with a tolerance above the
// cached one less the distance tolerance is answered from the cache, a finer
// one measures again and replaces it. Lines are chords, circular spans
// (ctype 3) closed-form arcs, other spans Romberg on the speed |C'(t)|.
// A span whose integration does not converge adds 0 and counts as bad.
//
// nk_crv_length: the sum over the curve's splines, each measured to
// max(tol, 1e-6) / nbs; *nbad the number of splines with a bad span. 0 for
// NULL.
double nk_crv_length(NK_CURVE* crv, double tol, int* nbad);
// One spline to tol (tol <= 0: the distance tolerance), split evenly over
// its n spans; *nbad the number of bad spans. 0 for NULL.
double nk_bs_length(NK_SPLINE* bs, double tol, int* nbad);
// The span at piece->node (0 for a zero-length span); *bad 1 when the
// integration did not converge.
double nk_bs_span_length(NK_SPLINE* piece, double tol, int* bad);
// The integral of the speed of the span at piece->node over [t0, t1] to
// tol by Gauss-Legendre rules on halved intervals; *bad 1 (and 0
// returned) when it does not settle.
double nk_bs_span_integrate(NK_SPLINE* piece, double t0, double t1, double tol, int* bad);
// |C'(t)| of the span at the node of data (an NK_SPLINE); the integrand.
double nk_bs_speed(double t, void* data);
// The circular arc from P through Q to R. Collinear points: |P - Q| +
// |Q - R| when Q lies between P and R, else the circle of diameter |P - Q|
// (pi |P - Q|); 0 when Q coincides with P or R.
double nk_arc3_length(const double* P, const double* Q, const double* R, int dim);

// ===== inflection of a cubic span ================================================
// The inflection of the span at bs->node (degree >= 3, dim 2, or dim 3 in
// the plane of normal N): 1 with its parameter *t and point P (dim
// doubles); 0 when the control legs turn one way or no root is found. A
// polynomial cubic in closed form; a rational span, or one of higher
// degree, by the root of nk_inflect_fn.
int nk_bs_span_inflect(NK_SPLINE* bs, const double* N, double* P, double* t);
// The root of the curvature sign on [ta, tb] from their midpoint to 0.01 of
// the distance tolerance: 1 with *t, else 0.
int nk_bs_span_inflect_rat(NK_SPLINE* bs, const double* N, double ta, double tb, double* t);
// C' x C'' (2D) or N.(C' x C'') of the span at bs->node at t; data an
// NK_INFLECT_DATA.
struct NK_INFLECT_DATA {
    NK_SPLINE* bs;    // borrowed; its current span is evaluated
    const double* N;  // plane normal, 3 doubles; unread in 2D
};
double nk_inflect_fn(double t, void* data);

// ---- nk_bs_prod: spline products, sums and the smoothness test -------------------

// A bilinear product of two control points (a, b) into out, for products
// of type 0; sums of type 0 call it with out = a to combine in place.
typedef void (*NK_BS_PROD_FN)(const double* a, const double* b, void* data, double* out);
// The product A x B: type 0 the caller's fn (b doubles a point), 1 scalar
// times vector (either operand of dimension 1), 2 dot (equal dimensions,
// scalar result), 3 cross (both 3-D), 4 component-wise (equal dimensions).
// Degree mA + mB, breaks of both operands, homogeneous rational when either
// is rational. NULL when the operands do not fit the type or memory runs out.
NK_SPLINE* nk_bs_prod(NK_SPLINE* A, NK_SPLINE* B, int type, NK_BS_PROD_FN fn, void* data, int b);
// The product of two one-span Bezier splines as a one-span Bezier (ctype
// NK_BEZIER) on their common domain, or on [0, 1] when the domains differ
// or either is NK_BEZIER01.
NK_SPLINE* nk_bez_prod(NK_SPLINE* A, NK_SPLINE* B, int type, NK_BS_PROD_FN fn, void* data, int b);
// Arguments of nk_bs_sum: type 0 the caller's fn, 1 A + B, 2 A - B.
struct NK_BS_SUM_ARGS {
    NK_SPLINE* A;
    NK_SPLINE* B;
    int type;
    NK_BS_PROD_FN fn;
    void* data;
};
// A new spline for the sum, difference or combination of two splines of
// equal dimension (rational operands cross-multiplied by the other's
// weight); NULL when the dimensions differ or memory runs out.
NK_SPLINE* nk_bs_sum(const NK_BS_SUM_ARGS* args);
// A := A (op) B control point by control point for two splines of the same
// structure (type 0 fn, 1 add, 2 subtract): 0, 1 when they do not match.
int nk_bs_cp_op(NK_SPLINE* A, NK_SPLINE* B, int type, NK_BS_PROD_FN fn, void* data);
// Smoothness at the interior knots of full multiplicity from the current
// node on: mode 0 C1 within the distance tol, 1 G1 within the angle tol,
// -1 C1 of the homogeneous rows of a rational spline (else as mode 0).
// 1 smooth (a one-span spline too), 0 not smooth, -1 current node outside
// the domain, -2 tol < 0 or (mode 1) tol >= pi/2, -3 mode out of range.
int nk_bs_q_smooth(NK_SPLINE* bs, double tol, int mode);
// The same; *at receives the first knot found not smooth.
int nk_bs_q_smooth_at(NK_SPLINE* bs, double tol, int mode, double* at);
// Run counters over a sequence: small counts trailing |x| <= tol, pos the
// trailing x >= 0, neg the trailing x <= 0. Returns 0.
int nk_sign_run(double x, double tol, int* small, int* pos, int* neg);

// One zero of a scalar spline function, in a chain in increasing t.
struct NK_BS_ROOT {
    double t;           // parameter (a knot value itself on a knot)
    NK_BS_ROOT* next;   // NULL at the end
    NK_BS_ROOT* prev;   // NULL at the start
    int32_t order;      // 0 simple, 1 double, 2 higher or end of a zero stretch
    int32_t sign_before;  // +1, -1; 0 on a stretch end; -99 undecided
    int32_t sign_after;
    int32_t where;      // -2 domain start, -1 knot (start of the next span),
                        // 0 inside a span, +1 knot (end of a span), +2 domain end
    int32_t isolated;   // 1 isolated zero, 0 end of a zero stretch
};
// A new zeroed record appended at the chain's end (NULL: a chain of one);
// NULL when memory runs out.
NK_BS_ROOT* nk_root_chain_add(NK_BS_ROOT* chain);
// Frees the whole chain holding *rec and clears it: 0, 1 for NULL.
int nk_root_chain_free(NK_BS_ROOT** rec);

// ---- nk_bs_deriv: spline derivative and spline-function operations ---------------

// The derivative of bs as a new spline: degree m - 1 (a degree-1 spline
// gives a constant of degree 1), homogeneous rational of degree 2m for a
// rational bs. Where bs is not C1 at a knot the two sides are
// differentiated apart and returned as a ring. NULL on failure.
NK_SPLINE* nk_bs_deriv(NK_SPLINE* bs);
// A scalar spline with bs's knots whose control values are bs's weights
// (1 for a non-rational bs).
NK_SPLINE* nk_bs_weight_fn(NK_SPLINE* bs);
// 1 / f for a scalar spline f, as a homogeneous rational spline with f's
// knots; NULL unless f has dimension 1.
NK_SPLINE* nk_bs_recip(NK_SPLINE* f);
// nk_bs_prod of type 1 and nk_bs_sum of type 2.
NK_SPLINE* nk_bs_prod_sv(NK_SPLINE* A, NK_SPLINE* B);
NK_SPLINE* nk_bs_diff(NK_SPLINE* A, NK_SPLINE* B);

// ---- nk_bs_fun: roots of a scalar spline function --------------------------------

// Every zero of bs's first coordinate over its domain, as a chain in
// increasing t the caller frees with nk_root_chain_free; NULL when there is
// none, for a NULL spline or when memory runs out. A function within its
// tolerance of zero on a stretch gives the stretch's two ends (order 2,
// isolated 0). Not reentrant: the module's work block is shared.
NK_BS_ROOT* nk_bs_fun_roots(NK_SPLINE* bs);
// Makes the work block hold degree n (at least 10): 0, -1 out of memory.
// The first call registers nk_bs_fun_work_free as an exit handler.
int nk_bs_fun_work(int n);
int nk_bs_fun_work_free();
// Roots in [0, 1] of the Bernstein polynomial c of degree *m, increasing,
// into roots (room for *m + 3); a cubic or quadratic whose top term
// vanishes exactly comes back with *m lowered and c rewritten.
int nk_bez_fun_roots(double* c, int* m, double* roots);
// Value and derivative (in s) of the Bernstein polynomial at s = x.
int nk_bez_fun_eval(double x, const double* c, int m, double* f, double* df);
// A root between a and b where the values have strictly opposite signs
// (an end where the value is 0); -1.0 when they do not.
double nk_bez_fun_root(double a, double b, const double* c, int m);

// ---- nk_srf_from_fns.cpp: adaptive bicubic surface from evaluation callbacks ----
struct NK_CPOINT; struct NK_SGRID_NODE; struct NK_SGRID_LINE;
// Point or first partial at (u, v) into out[3].
typedef void (*NK_SRF_PT_FN)(double u, double v, void* data, double* out);
// Twist at (u, v) into out[3]; non-zero on failure.
typedef int (*NK_SRF_TW_FN)(double u, double v, void* data, double* out);
// Derivative grid to order (2, 2) at (u, v); non-zero on failure.
struct NK_DRV_NODE;
typedef int (*NK_SRF_GRID_FN)(double u, double v, void* data, NK_DRV_NODE* grid);
// A non-rational bicubic interpolating the callbacks' points on a grid of
// parameter lines (first the values of ulist and vlist, chains of one
// double each, strictly increasing) with the side derivatives and corner
// twists, refined where halfway samples miss the fit by more than tol.
// *npass counts the fits; with tests still failing after maxpass + 1 fits
// the last one is returned. NULL with *err: the twist callback's non-zero
// answer, -2 bad input (NULL callback, a list of fewer than two values or
// not increasing), -3 a callback value not finite, 4283's hook error when
// the surface cannot be made, or the interpolation's pivot error. Not
// re-entrant (the grid is file-level; the callbacks must not call it).
NK_SURFACE* nk_srf_from_fns(NK_SRF_PT_FN fpt, NK_SRF_PT_FN fdu, NK_SRF_PT_FN fdv,
                            NK_SRF_TW_FN ftw, NK_CPOINT* ulist, NK_CPOINT* vlist, void* data,
                            double tol, int maxpass, int* npass, int* err);
// The same with the twist taken from grid_fn's (1, 1) entry; *aux = npass.
NK_SURFACE* nk_srf_fit_cb(NK_SRF_PT_FN pt_fn, NK_SRF_PT_FN du_fn, NK_SRF_PT_FN dv_fn,
                          NK_SRF_GRID_FN grid_fn, NK_CPOINT* uknots, NK_CPOINT* vknots,
                          void* data, double tol, int nfit, int* aux, int* err);
// Grid of the running fit: insert a column (row) with a node on every row
// (column); new node and line records evaluating the callbacks; status
// update, active links, midpoint lines, test against srf (1 when a sample
// failed) and release.
void nk_sgrid_add_u(double u, int status);
void nk_sgrid_add_v(double v, int status);
NK_SGRID_NODE* nk_sgrid_node_new(double u, double v);
NK_SGRID_LINE* nk_sgrid_uline_new(double u);
NK_SGRID_LINE* nk_sgrid_vline_new(double v);
void nk_sgrid_activate();
void nk_sgrid_link();
void nk_sgrid_refine();
int nk_sgrid_test(NK_SURFACE* srf, double tol);
void nk_sgrid_free();
// The bicubic through the active grid from head (row0 and col0 its line
// records), the corner twists at (umin, vmin), (umax, vmin), (umin, vmax),
// (umax, vmax), the active u and v chains: NULL with *err on failure.
NK_SURFACE* nk_sgrid_srf(NK_SGRID_NODE* head, NK_SGRID_LINE* row0, NK_SGRID_LINE* col0,
                         const double* tw00, const double* tw10, const double* tw01,
                         const double* tw11, NK_CPOINT* uchain, NK_CPOINT* vchain, int dim,
                         int* err);
// Cubic through count points (a chain) at params with end derivatives d0,
// d1 (NULL: natural end) into *bs (made when NULL): 0, -1 with *err.
int nk_bs_herm_interp(NK_SPLINE** bs, const double* params, int count, NK_CPOINT* points,
                      const double* d0, const double* d1, int dim, int* err);
// The active row's points into chain (made when NULL, count records).
NK_CPOINT* nk_sgrid_row_pts(NK_SGRID_NODE* row, NK_CPOINT* chain, int count, int dim);
// The k-th control point of each of count row curves into chain.
NK_CPOINT* nk_sgrid_col_pts(NK_SPLINE** rows, NK_CPOINT* chain, int count, int k);
// bs's control points into the surface column from snode, along vnext.
void nk_srf_set_col(NK_SPLINE* bs, NK_SNODE* snode);

// ---- nk_bs_dir_breaks.cpp: direction breaks of a spline ----------------------
struct NK_NODE;
// A break of f(t) = C(t) . p, in a ring in parameter order. Direction codes
// of f before and after: +-1 monotone with slope, +-2 with vanishing slope,
// 0 constant, 3 the open domain's end, -3 a closed spline's seam, -4 not
// yet known.
struct NK_DBRK {
    NK_DBRK* next;
    NK_DBRK* prev;
    NK_SPLINE* bs;  // borrowed
    int32_t before;
    int32_t after;
    NK_NODE* node;  // the span's node, borrowed
    double t;
};
// The ring of breaks of bs along p (dim doubles) into *list (NULL when
// none, also for a spline without spans); *err 1 when a span's Bezier form
// cannot be made (no records). bs is left as it was.
void nk_bs_dir_breaks(const double* p, NK_SPLINE* bs, NK_DBRK** list, int* err);
NK_DBRK* nk_bs1_dir_breaks(const double* p, NK_SPLINE* bs);  // degree 1
// Breaks of a one-span 1-D Bezier: *n entries, the first at its start and
// the last at its end. 0, -1 for bad input.
int nk_bez_dir_breaks(const NK_SPLINE* bez, double* t, int* before, int* after, int* n);
// Coordinate k of the m + 1 control points from node0 into out, *n = m: 0,
// -1 (n = -1) for a NULL spline or k out of range.
int nk_bs_coord_col(const NK_SPLINE* bs, int k, double* out, int* n);
// New record linked between prev and next; *head set when NULL.
NK_DBRK* nk_dbrk_new(NK_DBRK** head, NK_DBRK* next, NK_DBRK* prev, NK_SPLINE* bs, int before,
                     int after, NK_NODE* node, double t);
void nk_dbrk_drop_last(NK_DBRK** head, NK_DBRK** last);  // of an open chain
void nk_dbrk_free(NK_DBRK** head);                       // the whole ring

// ---- nk_gen_iter.cpp: damped Newton frame over object parameters -------------
struct NK_GEN_ITER;
typedef void (*NK_GEN_ITER_FN)(NK_GEN_ITER* ctx);
// The most splines, curves or surfaces one context may name.
enum { NK_GEN_ITER_MAX = 8 };
// The context of one iteration. Callers scale the objective so that 1 is
// the tolerance. A wrap flag of 1 or more lets the parameter pass an end
// (splines and surfaces: to the other end; curves: to the neighbouring
// spline of the ring, which becomes the curve's current one).
struct NK_GEN_ITER {
    double value;          // objective written by eval
    int32_t error;         // set by a callback to abort; cleared at the start
    int32_t nBs, nCrv, nSrf;
    NK_SPLINE** bs;
    NK_CURVE** crv;        // each curve's current spline holds its parameter
    NK_SURFACE** srf;
    int32_t *bsWrap, *crvWrap, *uWrap, *vWrap;  // per parameter, or NULL (none)
    double *bsT, *crvT, *srfU, *srfV;           // current values
    double *bsTarget, *crvTarget, *srfUTarget, *srfVTarget;  // written by step
    NK_GEN_ITER_FN step;   // writes the targets
    NK_GEN_ITER_FN eval;   // evaluates at the current values, writes value
    void* user;
    int32_t maxSteps;      // outer iterations allowed
    int32_t extraRounds;   // evaluations allowed once the best value is below 1
};
// 0 when the last value lies within [-1, 1], 1 when not, -1 when a callback
// set error or the context names more than NK_GEN_ITER_MAX objects of a kind
// (or a missing one).
int nk_gen_iter(NK_GEN_ITER* ctx);
// Foot of P on S from (u, v): 0 converged, 1 not (both with (u, v) moved and
// Q = S(u, v) when Q is given), -1 failed (u, v, Q untouched).
int nk_srf_foot_gen(NK_SURFACE* S, const double* P, double* u, double* v, double* Q);

// ---- nk_srf_deriv.cpp: derivative chains (node k holds derivative k) ----------
// Orders run to n <= 10 (the inverse and the graph: n <= 4). Outputs may
// be the inputs. Routines answer 0, or 1 (nothing written) for a chain
// shorter than n + 1 nodes, a bad order or dimension, or a zero divisor.
// The n-th node of the chain (the last one when it is shorter), also in *node.
NK_CPOINT* nk_cpt_nth(NK_CPOINT* chain, NK_CPOINT** node, int n);
// B[k] = sum over i of C(k, i) c[i] A[k - i]: the product c(t) A(t).
int nk_drv_scal_mul(const double* c, NK_CPOINT* A, int dim, NK_CPOINT* B, int n);
// Q[k] = (A[k] - sum over i = 1 .. k of C(k, i) w[i] Q[k - i]) / w[0]: A / w.
int nk_drv_div(NK_CPOINT* A, int dim, const double* w, NK_CPOINT* Q, int n);
// B[k] = sum over i of C(k, i) P[i] x A[k - i] (3-D): P x A.
int nk_drvl_cross(NK_CPOINT* P, NK_CPOINT* A, NK_CPOINT* B, int n);
// out[k]: derivatives of A . A.
int nk_drv_len_sq(NK_CPOINT* A, int dim, double* out, int n);
// Derivatives of sqrt(f); f[0] must be positive.
int nk_drvl_sqrt(const double* f, double* out, int n);
// Derivative tables, indexed [u order][v order], orders up to 4: a vector
// table points at dim doubles per entry (caller storage), a scalar table
// holds the values. Every routine fills the entries (k, l) with k <= nu,
// l <= nv and k + l <= max(nu, nv), lower orders first.
typedef double* NK_DRV_TAB[5][5];
typedef double NK_DRV_STAB[5][5];
// Points tab at the grid's cells (entries not filled are NULL): 1 when the
// grid holds every wanted order, else 0.
int nk_drv_table(NK_DRV_NODE* grid, NK_DRV_TAB tab, int nu, int nv);
// S = A / w (S may be A). *err by the hook (4191) when w(0,0) is about 0.
void nk_drv_quot(NK_DRV_TAB A, NK_DRV_STAB w, NK_DRV_TAB S, int nu, int nv, int dim, int* err);
void nk_drv_cross(NK_DRV_TAB A, NK_DRV_TAB B, NK_DRV_TAB N, int nu, int nv);  // 3-D, N apart
void nk_drv_dot_self(NK_DRV_TAB A, NK_DRV_STAB f, int nu, int nv, int dim);    // f = A.A
// g = sqrt(f), g may be f; *err by the hook (4195) when f(0,0) < 2^-52.
void nk_drv_sqrt(NK_DRV_STAB f, NK_DRV_STAB g, int nu, int nv, int* err);
void nk_drv_unit(NK_DRV_TAB A, NK_DRV_TAB U, int nu, int nv, int dim, int* err);  // A / |A|
void nk_drv_add_sc(NK_DRV_TAB P, double d, NK_DRV_TAB Q, NK_DRV_TAB R, int nu, int nv, int dim);
// O = S + d U (-d with flip), U the unit normal; the grid must hold the
// orders one above (nu, nv); *err 1 when it does not.
void nk_drv_offset(NK_DRV_NODE* grid, double d, int flip, NK_DRV_TAB O, int nu, int nv, int* err);
// Derivatives 0 .. n of S(u(t), v(t)) into out (n + 1 nodes) from the grid
// at (u, v) and the chain of (u, v) and its derivatives; orders above 4 0.
void nk_drv_on_crv(NK_CPOINT* uvdrv, NK_DRV_NODE* grid, NK_CPOINT* out, int n, int dim);
// Derivatives (n <= 3) of the foot point of the curve C (cdrv, n + 1 nodes)
// on the surface whose grid (orders up to n + 1) is taken at the foot: the
// (u, v) derivatives into uvdrv's nodes 1 .. n (node 0 is left alone), those
// of S(u(t), v(t)) into sdrv and of S - C into ddrv (each may be NULL).
// 0, or 1 when the foot's system is singular or the input short.
int nk_drv_foot(NK_CPOINT* cdrv, NK_DRV_NODE* grid, NK_CPOINT* uvdrv, NK_CPOINT* sdrv,
                NK_CPOINT* ddrv, int n);
// Derivatives (n <= 2) of the intersection curve of two surfaces at a
// common point (grids of order n), along the parameter with q . C' = 1:
// the midpoint of the two points, C' and C'' on surface A. *err 1 singular
// system, 2 n out of range or missing input.
void nk_drv_ssx(NK_DRV_NODE* gridA, NK_DRV_NODE* gridB, NK_CPOINT* out, const double* q, int n,
                int* err);
// The same in the parameter of a reference curve (refdrv: n + 2 nodes),
// by the normal-plane condition.
void nk_drv_ssx_crv(NK_DRV_NODE* gridA, NK_DRV_NODE* gridB, NK_CPOINT* refdrv, NK_CPOINT* out,
                    int n, int* err);
// R = the derivatives (n <= 4) by t of P(s(t)), s tied to t by
// (P(s) - Q(t)) . Q'(t) = 0; Q needs n + 2 nodes. *err 1 when P' . Q' = 0
// (R[0] written), 2 for short chains or n out of range.
void nk_drv_foot_param(NK_CPOINT* P, NK_CPOINT* Q, NK_CPOINT* R, int n, int dim, int* err);
// Derivatives of the inverse function of s (s[1] non-zero), n <= 4.
int nk_drv_inverse(const double* s, double* out, int n);
// The k-th derivative of b(t(x)) from b's and t's derivatives (Faa di Bruno).
double nk_drv_compose(const double* b, const double* t, int k);
// With a[k] = A[k] . r and b[k] = A[k] . s (order 0 taken from P): out[k]
// the k-th derivative of b as a function of a; inv (may be NULL) receives
// the derivatives of the inverse of a. n <= 4.
int nk_drv_graph(NK_CPOINT* A, int n, const double* P, const double* r, const double* s,
                 double* out, double* inv, int dim);

// ---- nk_romberg_nd.cpp: Romberg integration over a box ---------------------------
// f fills ncomp values at the point x of ndim coordinates: 0, non-zero on
// failure.
typedef int (*NK_ROMBERG_ND_FN)(const double* x, void* data, double* out);
// Romberg integration of f over the box [lo, hi] (1 to 4 dimensions, 1 to 15
// components) on nested trapezoid grids, at most max_levels (<= 20, raised
// to 2) levels. Converged from level 2 when every component's error
// |R(L,L) - R(L,L-1)| is at most abs_tol or rel_tol (raised to 10 x 2^-52)
// times the value; from level 5 stagnated estimates stop it. 0 converged,
// 1 not (result holds the last estimate; also when the next level would
// exceed 2^22 grid points), 2 bad arguments or an evaluation failed or gave
// a value that is not finite.
int nk_romberg_nd(NK_ROMBERG_ND_FN f, void* data, const double* lo, const double* hi, int ndim,
                  int ncomp, const double* abs_tol, const double* rel_tol, int max_levels,
                  double* result, double* err_est);

// ---- nk_srf_line_iter.cpp: a line piercing a surface ------------------------------
// The parameter box a search stays in: lo = (umin, vmin), hi = (umax, vmax).
struct NK_UV_BOX {
    const double* lo;
    const double* hi;
};
// The surface, the (u, v) start guess that receives the result, buffers for
// the surface point, its partial derivatives and unit normal at it, a field
// left for the caller, and an optional parameter box.
struct NK_SRF_LINE_REC {
    void* srf;
    double* uv;
    double* S;
    double* Su;
    double* Sv;
    double* N;
    void* spare;
    const NK_UV_BOX* box;
};
// Where X(t) = P + t D meets the surface: Newton steps toward the line's
// point on the tangent plane until it lies within tol twice in a row. The
// number of evaluations (2 to 16) when converged, 0 when not within 16, -1
// when the line runs parallel to the tangent plane, -2 when a step cannot
// be solved (or the surface cannot be evaluated).
int nk_srf_line_iter(NK_SRF_LINE_REC* rec, const double* P, const double* D, double tol);

// ---- nk_crv_pt_move.cpp: a curve moved through a point with given tangents -------
// One spline of it: where 0 inside (t snapped to a knot within 1e-10), 1 at
// its start, 2 at its end. t becomes a knot of full multiplicity, its
// control point P, and (degree above 1) the control points beside it move
// onto the lines P + l Tout (after) and P - l Tin (before). 0, 1 failed.
int nk_bs_pt_move(NK_SPLINE* bs, int where, double* t, const double* P, const double* Tin,
                  const double* Tout);
// The control point beside the curve point at node (side 0 after it, 1
// before it) moved onto the line P + l T: 0, 1 when there is none.
int nk_bs_handle_move(int side, NK_SPLINE* bs, NK_NODE* node, const double* P, const double* T);
// The new place of handle S (R the old curve point, Q the control point
// beyond S) on the line P + l T: where S keeps its distance ratio to Q and
// P when that does not make the path P, S, Q longer, else at |S - R|.
void nk_handle_on_line(const double* P, const double* T, const double* R, const double* S,
                       const double* Q, int dim, double* out);
// A curve moved through P at *t with the given incoming and outgoing
// tangent directions (faceface/nk_crv_pt_move.cpp): 0 done (also when a
// direction is null: nothing changed, and for a NULL curve), 1 t not on the
// curve or a coordinate not finite (nothing changed), 2 the curve is
// periodic or its pieces are not connected. *t may be snapped to a knot.
int nk_crv_pt_move(NK_CURVE* crv, double* t, const double* P, const double* Tin,
                   const double* Tout);

// ---- nk_twodx.cpp: local geometry in the plane ------------------------------
// 2 x 2 matrices as (a11, a12, a21, a22). nk_inv2: 1 (nothing written) when
// the determinant is exactly 0, else 0. nk_inv2_d2: J holds x_u, x_v, y_u,
// y_v, x_uu, x_uv, x_vv, y_uu, y_uv, y_vv of a map (u, v) -> (x, y); out
// receives u_x, u_y, v_x, v_y, u_xx, u_xy, u_yy, v_xx, v_xy, v_yy of the
// inverse map; 1 when singular.
int nk_inv2(const double* J, double* Jinv);
int nk_inv2_d2(const double* J, double* out);
// z_xx, z_xy, z_yy at the grid's point (orders up to 2) of the surface as a
// height field z = Z.(S - S0) over x = X.(S - S0), y = Y.(S - S0), Z normal
// there: 0, or 1 when X, Y do not span the tangent plane.
int nk_srf_height_hess(NK_DRV_NODE* grid, const double* X, const double* Y, const double* Z,
                       double* out);
// The unit parameter direction at uv whose image follows D: 1, or 0 when D
// is normal to the surface there or no direction is found.
int nk_srf_dir_to_uv(NK_SURFACE* srf, const double* D, const double* uv, double* duv, int* err);
// P and the unit tangent of du Su + dv Sv at uv: 1, 0 when it is too short.
int nk_srf_uv_tan(NK_SURFACE* srf, const double* uv, const double* duv, double* P, double* T);
// Circles (P, r) and (Q, R) in the plane within tol: 0 none, 1 touching at
// X1, 2 crossing at X1 and X2, 3 the same circle.
int nk_cir2_x(const double* P, double r, const double* Q, double R, double tol, double* X1,
              double* X2);
// At a pole P of a surface with pole flags: the parameter point on the
// collapsed side and the unit step across it (into the domain, or out of
// it with rev) whose tangent follows D: 1, else 0.
int nk_srf_pole_dir(NK_SURFACE* srf, const double* P, const double* D, int rev, double* uv,
                    double* duv, int* err);
// Candidates on the collapsed side (0 .. 3) of a Bezier patch whose next
// control row bends toward D (mode 2; mode 1: normal to D): their count,
// with (u, v) and the step (du, dv) across the side into the patch.
int nk_bez_pole_dirs(NK_SURFACE* patch, const double* D, int mode, int side, double* u,
                     double* v, double* du, double* dv);
// For 2-D points: M (the centre of a circle through A and B) becomes the
// midpoint of the minor arc from A to B; -1 (M kept) when A + B - 2M is 0.
int nk_arc2_mid(const double* A, const double* B, double* M);

// ---- nk_srfsrf_it.cpp: where two surfaces and a plane meet ------------------
// The point X of two bound surfaces on the plane through P0 normal to N0:
// iterations used (1 .. 17); 0 not converged or no normal; -1 tangent
// planes parallel; -2 their line parallel to the plane; -3 no step.
int nk_srfsrf_iter(NK_SRFD* recA, NK_SRFD* recB, const double* P0, const double* N0, double* X,
                   double tol);

// ---- nk_conic_prop.cpp: the conic kind of a degree-2 span -------------------
// A one-span quadratic's start P0, unit chord U, unit bulge T, chord and
// sagitta, normal N: 1, 0 when degenerate.
int nk_bs_arc_frame(NK_SPLINE* bs, double* P0, double* U, double* T, double* chord,
                    double* sagitta, double* N);
// The type of the span at the current node into rec (a degree-1 spline
// answers 1 and leaves rec alone; 0 for NULL, other degrees, failures).
int nk_bs_conic_span(NK_SPLINE* bs, NK_CONIC_SPAN* rec);
int nk_bs_conic_type(NK_SPLINE* bs);
// Centre C, radius r and unit normal N (3 doubles) of a circular span: 1,
// else 0. rec (may be NULL) is reused when it holds this spline and node.
int nk_bs_circ_prop(NK_SPLINE* bs, NK_CONIC_SPAN* rec, double* C, double* r, double* N);

// ---- nk_len_cache.cpp: the records behind a spline's cached length ----------
// The spline length cache (sub-structure key 21): a ring of span records.
struct NK_LEN_SPAN {
    NK_LEN_SPAN* next;  // ring links
    NK_LEN_SPAN* prev;
    NK_NODE* node;      // first node of the span measured (borrowed)
    int32_t word;
    double length;      // set by the caller
};
struct NK_LEN_CACHE {
    double tol;           // tolerance the length was measured with
    double length;        // 0 when new
    NK_LEN_SPAN* spans;   // ring of span records, owned; null when new
};
NK_LEN_CACHE* nk_len_cache_new(double tol);
void nk_len_cache_free(NK_LEN_CACHE** rec);  // the ring, then the record
// New span record after at in at's ring (a ring of one for null at).
NK_LEN_SPAN* nk_len_span_new(NK_LEN_SPAN* at, NK_NODE* node);

// ---- nk_cap_util.cpp: capsules and capsule trees of a span ------------------
// Node of a capsule tree over a span's parameter interval.
struct NK_CAP_NODE {
    double t0, t1;
    int32_t refs;          // in-use count; a held node is not freed
    NK_CAP_NODE* parent;   // NULL for a root
    NK_CAP_NODE* lo;       // children, NULL until split
    NK_CAP_NODE* hi;
    NK_CAP* cap;           // owned
};
NK_CAP* nk_cap_new();
void nk_cap_free(NK_CAP** cap);
NK_CAP* nk_cap_copy(const NK_CAP* src, NK_CAP* dst, int dim);  // dst NULL: a new one
NK_CAP_NODE* nk_cap_node_new(double t0, double t1, int refs, NK_CAP_NODE* parent,
                             const NK_CAP* cap, int dim);
// Frees an unheld root with its unheld descendants (a held child lives on
// as a tree of its own): 1, or 0 (nothing done) for a held node or a child.
int nk_cap_tree_free(NK_CAP_NODE** node);
// Splits a leaf at its middle parameter: 1, 0 with *err 1 when fitting failed.
int nk_cap_split(NK_CAP_NODE* node, NK_SPLINE* span, int* err);
int nk_cap_pt_in(const NK_CAP* cap, const double* P, double tol, int dim);
double nk_cap_gap(const NK_CAP* a, const NK_CAP* b, int dim);
// One capsule per interval [t[i], t[i+1]] of a Bezier span (dim <= 3); *err
// 1 failed, 2 a weight below 10 x 2^-52.
void nk_cap_fit(NK_SPLINE* span, int count, const double* t, NK_CAP** caps, int* err);

// ---- nk_fit_crv.cpp: tangent estimates of curve fitting ---------------------
// Tangent estimates (nk_fit_crv). nk_tan3: unit tangent at the middle point
// of the circle through three points, pointing from the second neighbour's
// side to the first's; mode 0 takes (P, A, B) as (middle, first, second),
// mode 1 (A, B, P), mode 2 (B, P, A). *err 1 (T the longer chord, not
// unit) when points coincide within 1e-6.
void nk_tan3(int mode, const double* P, const double* A, const double* B, double* T, int dim,
             int* err);
// Unit end tangent at P0 (atend 0) or P3 (1) of the cubic through the four
// points at chord-length parameters, pointing along the list; *err 1 zero
// length (T 0), 2 the three-point estimate was used.
void nk_tan4_end(int atend, const double* P0, const double* P1, const double* P2,
                 const double* P3, double* T, int dim, int* err);
// End tangents of a point list from its three (four) end points in list
// order: side 0 at the first point, 1 at the last; both point along the
// list.
void nk_end_tan3(int side, const double* P0, const double* P1, const double* P2, double* T,
                 int dim, int* err);
void nk_end_tan4(int side, const double* P0, const double* P1, const double* P2,
                 const double* P3, double* T, int dim, int* err);
