// nk_faceface.h: the kernel's face-face intersection support: the foot
// point on a bi-polynomial patch, point arrays of the intersection drivers,
// square matrices for fitting systems, and the closed-form intersections of
// planes, spheres, cylinders and cones.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_CP_LIST; struct NK_CURVE; struct NK_FACE; struct NK_MESHEDGE;
struct NK_MESHVERTEX; struct NK_PT_CRV_REC; struct NK_SNODE; struct NK_SPLINE;
struct NK_SRF_ANA; struct NK_SRF_CYL; struct NK_SRF_SPH; struct NK_SURFACE;
struct NK_TEDGE; struct NK_TEFXD; struct NK_XSS_3D_HEADER; struct NK_XSS_PATCH;
struct NK_XSS_PSRES;

// ===== foot point on a bi-polynomial patch ===================================

// Foot of P on the patch from the side results given (NULL: none); 1 when
// a foot within tol was found or a side result was passed.
int nk_pt_biply(const double* P, NK_XSS_PATCH* patch, double tol, NK_XSS_PSRES* res, int* err);
int nk_pt_biply_sides(const double* P, NK_XSS_PATCH* patch, double tol,
                      const NK_PT_CRV_REC* side0, const NK_PT_CRV_REC* side1,
                      const NK_PT_CRV_REC* side2, const NK_PT_CRV_REC* side3,
                      NK_XSS_PSRES* res, int* err);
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
// A new surface from an object: a copy of a surface, of a face's surface
// (transposed when the face's normal is flipped), of a container's first
// member's: 0; -1 NULL out; -2 NULL object; -3 no surface; 1 kept though
// not tangent-continuous; -99 rejected by the check.
int nk_ob_to_srf(void* ob, NK_SURFACE** srf);
// One trimmed edge against one face: the ring of meeting points along the
// edge (NULL when none); *status 0 normal end, *err a failed step.
void nk_x_te_fac(NK_TEDGE* te, NK_FACE* face, double tol, NK_TEFXD** pts, int* status, int* err);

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

// ===== closed-form intersections of analytic surface pairs ====================
// A pair routine reads srfA, srfB and ftol of the record and appends curves
// to x_crvs, touching points to x_pts and (coplanar quads) the boundary of
// the common region to x_crvs_ov. It answers 1 when the pair is settled
// (also with nothing found) and 0 when it must go to the general
// intersection, or when err was set. A flag of 1 says the plane (plane
// pairs), the cylinder (sphere-cylinder) or the cone (sphere-cone,
// cylinder-cone) is srfA.

// Results: a copy of P appended to x_pts; crv handed to x_crvs (ov 0) or
// x_crvs_ov (ov 1), freed when it cannot be taken; an empty result curve
// of dimension 3 with form -1.
void nk_xss3d_add_pt(NK_XSS_3D_HEADER* xss3d, const double* P);
void nk_xss3d_add_crv(NK_XSS_3D_HEADER* xss3d, NK_CURVE* crv, int ov);
NK_CURVE* nk_xss3d_new_crv();
// The record's surfaces as s[0] (srfA when first is 1, else srfB) and s[1],
// of kinds k1 and k2 (1 plane or planar quad, 11 plane only, 2 cylinder, 3
// cone, 4 sphere), with their descriptions a[0], a[1]: 1, or 0 for a
// missing record or surface, another kind, or a failed description (err).
int nk_xss3d_pair(NK_XSS_3D_HEADER* xss3d, int first, int k1, int k2, NK_SURFACE** s,
                  const NK_SRF_ANA** a, int* err);

// Two plane patches (kind 1 or 21): the segment common to both quads, a
// point when it collapses, or for coplanar quads the chained boundary of
// their overlap. Always 1 for a record; err untouched.
int nk_x_pln_pln(NK_XSS_3D_HEADER* xss3d, int* err);
// The segments (start, end) of two plane patches, at most 8: their count.
int nk_pln_pln_segs(NK_SURFACE* srfA, NK_SURFACE* srfB, double (*segs)[2][3], int* n);

// Sphere and plane (kind 1 or 21), two spheres, sphere and cylinder, two
// cylinders. 0 for a sphere off a cylinder's axis cutting it, for crossing
// cylinders that cut each other and for coincident cylinders.
int nk_x_sph_pln(NK_XSS_3D_HEADER* xss3d, int plane_first, int* err);
int nk_x_sph_sph(NK_XSS_3D_HEADER* xss3d, int* err);
int nk_x_sph_cyl(NK_XSS_3D_HEADER* xss3d, int cyl_first, int* err);
int nk_x_cyl_cyl(NK_XSS_3D_HEADER* xss3d, int* err);

// ---- circles cut to patches ---------------------------------------------------
// A circle: centre C, unit axis N, radius r. Split lists are NK_CP_LISTs of
// dimension 4: a point and its angle (filled by nk_circ_arcs).
// Appends the points where the circle crosses srf's knot lines (isolines
// collapsed to a pole skipped; points within 1e-6 of listed ones skipped).
void nk_circ_knot_pts(NK_SURFACE* srf, const double* C, const double* N, double r, double tol,
                      NK_CP_LIST* list, int* err);
// The plane (point P, unit normal Pn) holding the knot isoline u = t (dir
// 0) or v = t (dir 1): 1, or 0 when it cannot be formed.
int nk_iso_plane(NK_SURFACE* srf, int dir, double t, double* P, double* Pn);
// Crossings X[0], X[1] of the circle with the plane through P with unit
// normal Pn: 0, 1 (touching, X[0]) or 2.
int nk_circ_x_plane(const double* C, const double* N, double r, const double* P,
                    const double* Pn, double tol, double dist, double (*X)[3]);
// The circle from S (on it) over the angle sweep about N, split at the
// listed points' angles, as a new curve of one joined spline with ctype
// CIRCLE; the list is ordered by angle. NULL when an arc or join fails.
NK_CURVE* nk_circ_arcs(const double* C, const double* N, double r, const double* S, double sweep,
                       NK_CP_LIST* list);
// Appends to x_crvs the connected pieces of the spans of the circle spline
// bs lying on both surfaces, and to x_pts the points where it only touches
// them between rejected spans. bs stays the caller's.
void nk_circ_keep(NK_XSS_3D_HEADER* xss3d, NK_SPLINE* bs, int* err);
// The circle split at the knot lines of s1 then s2, built from its first
// split point (or C + r x of nk_v_frame on N) and kept on both patches:
// 1 done; 0 err set or a split point on the centre; -1 no arcs built.
int nk_circ_x_keep(NK_XSS_3D_HEADER* xss3d, NK_SURFACE* s1, NK_SURFACE* s2, const double* C,
                   const double* N, double r, int* err);
// X := P moved onto the sphere from its centre (onto the cylinder from the
// foot on its axis): 1, or 0 when P is within 1e-6 of the centre (axis).
int nk_sph_proj(const double* P, const NK_SRF_SPH* anaS, double* X);
int nk_cyl_proj(const double* P, const NK_SRF_CYL* anaC, double* X);

// Cylinder and cone against a plane patch of kind 1 (a planar quad is
// refused with 0): the conic section as exact rational quadratic arcs
// knotted by the sweep angle, or the lines of a plane parallel to the
// cylinder's axis or through the cone's apex, in one curve in x_crvs;
// isolated touching points to x_pts.
int nk_x_cyl_pln(NK_XSS_3D_HEADER* xss3d, int plane_first, int* err);
int nk_x_cne_pln(NK_XSS_3D_HEADER* xss3d, int plane_first, int* err);

// ===== root search, integration and arc length ==================================

// A root of f on [a, b] from the guess *x: from *x itself when it lies in
// [a, b] (f is then not evaluated at the ends unless |f(*x)| > tol), else
// from the secant point of the ends (their midpoint when f has one sign at
// both). A bracket with the start, where a zero end counts as a sign
// change, goes to nk_zeroin2. 1 with the root in *x; 0 with *x unchanged
// when neither side of the start brackets a sign change.
typedef double (*NK_ZEROIN_FN)(double x, void* data);
int nk_zeroin_near(double a, double b, double* x, NK_ZEROIN_FN f, double tol, void* data);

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
// The integral of the speed of the span at piece->node over [t0, t1].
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

// ===== the triangulator's front step ==============================================
// Works on the 2D positions (x, y of nk_mv_get_pt) of mesh vertices. A
// vertex's flag marks it as still on the front, an edge's flag as an edge
// of the current front; the front's edges and its vertices are walked along
// the mesh rings (next) while they carry the mark.

// The vertex closing a triangle on the front edge from a to b: the far
// vertex when both front edges next to a-b (into a, out of b) end at it;
// else the candidate of the front ring from candidates that lies left of
// a-b, of the neighbouring front edges, by more than h = |b - a| tol, sees
// a-b under the widest angle (ties keep the earlier) and whose new edges
// cross no front edge. NULL when none qualifies (collinear front).
NK_MESHVERTEX* nk_tri_third_vertex(NK_MESHEDGE* front, NK_MESHVERTEX* a, NK_MESHVERTEX* b,
                                   NK_MESHVERTEX* candidates, double tol);
// M := the midpoint of P and Q, D := (Py - Qy, Qx - Px), the left normal
// of P to Q scaled by |Q - P|.
void nk_seg_bisector(const double* P, const double* Q, double* M, double* D);
// The front edge at vertex (side 0: vertex is a and the edge ends at it;
// side 1: vertex is b and the edge starts at it; P the other end of a-b)
// whose far end X lies left of a-b by more than h ((X - M).D > h) and is
// furthest along it: (X - a).e largest at a, -(X - b).e largest at b, e the
// direction a to b. NULL when none.
NK_MESHEDGE* nk_tri_adjacent(NK_MESHVERTEX* vertex, const double* P, int side, const double* M,
                             const double* D, double h);
// *score := 1 - cos(angle P V Q), -1 for a leg of zero length; 1 when it
// beats best_score. best, the current choice, is not read.
int nk_tri_angle_ok(NK_MESHVERTEX* best, double best_score, const double* P, const double* Q,
                    const double* V, double* score);
// 0 when the new edge a-X or X-b crosses a front edge after front (edges
// with an end at candidate, a or b are skipped): overlapping boxes, and
// each segment's ends on opposite sides of the other's line by more than
// its length times tol. 1 when both are free.
int nk_tri_edges_free(NK_MESHVERTEX* candidate, const double* X, NK_MESHEDGE* front,
                      NK_MESHVERTEX* a, const double* A, NK_MESHVERTEX* b, const double* B,
                      double tol);
// box := (xmin, ymin, xmax, ymax) of the segment P-Q.
void nk_seg_box(const double* P, const double* Q, double* box);
// 1 when two such boxes overlap; boxes that only touch do not.
int nk_q_box2_overlap(const double* A, const double* B);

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
