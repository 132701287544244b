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
struct NK_XSS_PSRES; struct NK_CAP; struct NK_CONIC_SPAN; struct NK_SRFD;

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
// beats best_score by more than 1e-12. best, the current choice, is not read.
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

// ---- nk_x_te_bnd: a trimmed edge against a face's boundary edges ----------------
struct NK_BOUNDARY; struct NK_CCXD; struct NK_TEFXV; struct NK_XCC_HEADER;
// The points where te's 3-D edge (own, else the twin's; only its own for a
// tedge without loop) meets the 3-D edges of face's boundary tedges within
// tol: a ring of point records sorted along te (kind 1, one vertex record
// each, carrying the boundary tedge and its parameter, the side codes 4
// where the edges run together on that side and 100 where they part, and,
// when te has a face, the face relations with te's face and its twin's).
// *status 0; 2 with *list NULL after a failed intersection or evaluation
// (kernel error 4347: 4 intersection or refinement, 5 te, 6 the boundary
// tedge; 1 to 3 a face normal, the call then ends with status 0).
void nk_x_te_bnd(NK_TEDGE* te, NK_FACE* face, double tol, NK_TEFXD** list, int* status, int* err);
// Cleans the records of a curve-curve intersection: end points of two
// straight curves, duplicates, the before / after words at curve ends, and
// the inner records of a run along each other.
void nk_ccxd_prune(NK_XCC_HEADER* xcc);
// Sorts a ring of point records by t and merges those at one boundary
// place (any number of records): the new head, also left in *list.
NK_TEFXD* nk_tefx_sort(NK_TEFXD** list);

// ---- nk_f_pln_pln: plane-plane face pairs and straight segments -----------------
struct NK_FFSEGD; struct NK_FFSEG_ENTRY; struct NK_TEDL;
// The segments of the face pair's planar faces along the common line of
// their planes (oriented by the faces' flipnorm), appended to the two
// new-tedge rings (made when NULL); lhs/rhs 1/-1 on A, -1/1 on B. The
// number of segments; 0 when a surface is not a plane, the planes are
// parallel or no crossings are known.
int nk_f_pln_pln(NK_FFSEG_ENTRY* ffx, double tol, NK_TEDL** listA, NK_TEDL** listB);
// The common line X + s D of two planes (points P, normals N): 0; -1 for
// parallel planes (X := P1).
int nk_x_pln_pln_line(const double* P1, const double* N1, const double* P2, const double* N2,
                      double* X, double* D);
// Pairs every entering crossing on the line with the nearest leaving one
// ahead of it (beyond 1e-6) and builds a segment of each pair: their count.
int nk_ffx_line_segs(NK_FFSEG_ENTRY* ffx, const double* X, const double* D, double tol, double cos,
                     int gcon, int lhsA, int rhsA, int lhsB, int rhsB, NK_TEDL** listA,
                     NK_TEDL** listB);
// 1 when crossing c lies on the line within tol (relative to its distance
// from X) and runs along D within cos; *s its parameter along D.
int nk_ffx_on_line(const NK_FFSEGD* c, const double* X, const double* D, double tol, double cos,
                   double* s);
// The leaving crossing on the line nearest ahead of c (*s its parameter),
// or NULL.
NK_FFSEGD* nk_ffx_next_exit(const NK_FFSEGD* c, const double* X, const double* D, double tol,
                            double cos, NK_FFSEG_ENTRY* ffx, double* s);
// One segment from c0 to c1: 1 built, 0 too short, -1 a piece failed
// (nothing kept).
int nk_ffx_line_seg(const NK_FFSEGD* c0, const NK_FFSEGD* c1, int gcon, int lhsA, int rhsA,
                    int lhsB, int rhsB, NK_FFSEG_ENTRY* ffx, NK_TEDL** listA, NK_TEDL** listB);
// The parameter curve on a planar quadrilateral patch (one bilinear span)
// of the segment P0-P1 running from uv0 to uv1, over [t0, t1], its 3-D
// midpoint at the middle parameter: a straight line on a parallelogram, a
// rational quadratic otherwise; NULL when none.
NK_CURVE* nk_plnquad_pcrv(NK_SURFACE* srf, const double* P0, const double* P1, double t0,
                          double t1, const double* uv0, const double* uv1);

// ---- nk_te_join: edge join, vertex merge, edge merge, face extraction -----------
// Every pair of naked tedges with own 3-D edges of two faces (loops with a
// negative btype skipped) joined with nk_te_join within max(tol, 1e-6): the
// number of twin pairs made; 0 for NULL or equal faces or no loops.
int nk_face_join_edges(NK_FACE* faceA, NK_FACE* faceB, double tol);
// Makes two naked tedges twins where their 3-D edges coincide within tol
// (at least 1e-6 and the tedges' tolerances), splitting either where the
// coincidence starts or ends; the edge of the smaller e_tol is shared, the
// vertices at the new ends merged. The number of twin pairs, 0 with both
// tedges unchanged when refused; *dist (may be NULL) the distance found (a
// lower bound of the gap when refused).
int nk_te_join(NK_TEDGE* teA, NK_TEDGE* teB, double tol, double* dist);
// Moves the ends of every edge meeting at te's start (dir <= 0) or end
// (dir > 0) to one point: the number of ends (at most 64), -1 when the fan
// cannot be walked.
int nk_vtx_merge(NK_TEDGE* te, int dir);
// Merges the naked tedge *next into te, its predecessor in the loop (both
// with or both without own 3-D edges): 0 with *next freed and cleared, -1
// refused (nothing changed).
int nk_te_merge(NK_TEDGE* te, NK_TEDGE** next);
// Takes a face out of its shell (the shell becomes open); its former twins
// keep copies of the shared edges. 0, -1 refused (NULL, no shell, the
// shell's only face).
int nk_face_extract(NK_FACE* face);
// 1 when the pedge point at t on the surface lies farther than e_tol +
// pe_tol (1e-6 for 0) from the 3-D edge, 0 when not, -1 on failure; *dist
// the distance (0 for an edgeless naked tedge).
int nk_te_dev(NK_TEDGE* te, double t, double* dist);
// Raises the tolerances of te and its twin to the deviations at nine
// samples of their pedges: 0, -1 on failure.
int nk_te_tol_update(NK_TEDGE* te);

// ---- nk_ffx_nbr: does a face-face piece survive the face across a tedge ---------
struct NK_DRV_NODE;
// Whether the piece leaving a point of face A's boundary along D (NA, NB
// the oriented unit normals of faces A and B there) survives against face
// T across the tedge: 1 or 0; 1 for a NULL faceT. First-order products
// decide, normal curvatures along D break ties (mode != 0: a tie within
// 1e-6 counts). Errors (routine 6877: 1 normal of T, 2 a curvature, 3 a
// point on a pole) answer 0.
int nk_ffx_nbr_test(int mode, const double* D, const double* NB, const double* NA, NK_FACE* faceB,
                    NK_FACE* faceA, NK_FACE* faceT, const double* uvB, const double* uvA,
                    const double* uvT, int* err);
// The same where faces A and B touch; their curvatures come from the
// caller's (2, 2) derivative grids at the point. Errors (routine 6879: 1
// normal of T, 2 a curvature, 3 a direction not projectable) answer 0.
int nk_ffx_nbr_test_t(int mode, const double* D, const double* NB, const double* NA,
                      NK_FACE* faceB, NK_FACE* faceA, NK_FACE* faceT, NK_DRV_NODE* gridB,
                      NK_DRV_NODE* gridA, const double* uvT, int* err);

// ---- nk_ffx_te_class: segment starts at transversal boundary points -------------
// Which way TB turns from TA about N (NULL: (0, 0, 1); in 2-D the cross
// product times N's third component): 0 same direction, 1 / -1 by the
// sign, 4 exactly 0; opposite directions: 3 without curvature vectors,
// else 2 for opposite equal curvatures, -1 / 1 by the sum of the signed
// curvatures.
int nk_v_turn_class(const double* N, const double* TA, const double* KA, const double* TB,
                    const double* KB, int dim);
// nk_v_turn_class of the arriving tangent of crvA at tA and the leaving
// tangent of crvB at tB (each reversed by its flag; curvatures taken on
// those sides when they run opposite); TA, TB (may be NULL) the unit
// tangents. 99 with *code 1 / 2 a tangent not evaluable, 3 / 4 a 3-D
// tangent off the plane normal to N beyond the angle tolerance.
int nk_te_dir_cmp(const double* N, int revA, double tA, NK_CURVE* crvA, int revB, double tB,
                  NK_CURVE* crvB, double* TA, double* TB, int* code);
// +1 / -1: T along or against the boundary tedge of vtx (in face's
// orientation); 2 no 3-D edge, 3 the tedge is not face's, 4 no tangent, 5
// T across it.
int nk_bnd_te_dir_sign(const double* T, NK_FACE* face, NK_TEFXV* vtx);
// Whether face-face segments start at the point of xA (on teA, arriving)
// and xB (on teB, leaving; the same for a point inside a tedge) forwards
// along NB x NA and backwards: fwd and bwd get {emit, at_tedge, side}. 0,
// 1 after a failure (routine 6866: 1 parallel normals, 2 / 3 / 5 / 7 / 8 the
// tangent comparison, 10 a side code out of range, 13 / 14 no 3-D edge)
// or when *err was set on the way.
int nk_ffx_te_class(int mode, NK_TEDGE* teA, NK_TEFXD* xA, NK_TEDGE* teB, NK_TEFXD* xB,
                    const double* NA, const double* NB, int* fwd, int* bwd, int* err);

// ---- nk_ffx_vtx_dir: segment starts at tangential boundary points ---------------
// +1 when D runs along the boundary tedge te at t (in its face's
// orientation), else -1; 0 with kernel error 6858/1 when te has no face or
// no 3-D edge.
int nk_bnd_te_side(const double* D, double t, NK_TEDGE* te, int* err);
// 1 when p lies in the sector swept from q to r about N (p along q or r
// counts), else 0.
int nk_v_in_sector(const double* p, const double* q, const double* r, const double* N);
// Where faces A and B touch at the point of xA / xB and their intersection
// has the one tangent dir, classified c and d against the two faces:
// res1 {emit, at_tedge, side} for the segment starting there (on teA), res2
// for the one ending there (on teB); a negative emit reverses dir. ctxA,
// ctxB: (2, 2) derivative grids of the faces' surfaces at the point.
// Errors (routine 6869): 2 the tangent comparison, 3 the neighbour test, 4
// the boundary side; the call stops there.
void nk_ffx_vtx_dir1(int mode, NK_TEDGE* teA, NK_TEFXD* xA, NK_TEDGE* teB, NK_TEFXD* xB,
                     const double* dir, int c, int d, const double* NA, const double* NB,
                     NK_DRV_NODE* ctxA, NK_DRV_NODE* ctxB, int* res1, int* res2, int* err);
// The same where the intersection has two branches dir1 and dir2 through
// the point: res1 for branch dir1, res2 for dir2, each {emit, at_tedge,
// side, emit2, at_tedge2, side2} for up to two segments; a negative emit
// takes the branch direction negated. Errors (routine 6870): 1 both side
// codes unclassified inside the edges, 2, 3, 4 as above.
void nk_ffx_vtx_dir2(int mode, NK_TEDGE* teA, NK_TEFXD* xA, NK_TEDGE* teB, NK_TEFXD* xB,
                     const double* dir1, const double* dir2, const double* NA, const double* NB,
                     NK_DRV_NODE* ctxA, NK_DRV_NODE* ctxB, int* res1, int* res2, int* err);

// ---- nk_fil_sfsf: the rolling-ball fillet's spine and segments -------------------
struct NK_SNODE; struct NK_XSS_HEADER; struct NK_XSS_PSEG; struct NK_XSS_PT;
struct NK_XSS_WORK;
// One fillet section: a ball centre on the spine with its contact points,
// a record of a ring. The leading fields follow the intersection point it
// was made from.
struct NK_FIL_SEC {
    NK_FIL_SEC* next;
    NK_FIL_SEC* prev;
    int32_t spare0;
    int32_t tag;          // the point's source; shared at a patch-side crossing
    int32_t inner;
    int32_t code;         // > 0 the spine leaves a patch pair here, < 0 enters one
    double C[3];          // ball centre
    double T[3];          // unit tangent of the spine
    int32_t spare1;
    NK_SNODE* snodeA;     // span of the point on offA, borrowed
    double uvA[2];        // the contact point's (u, v) on srfA (= on offA)
    double duvA[2];       // parameter direction of the spine on offA
    double PA[3];         // contact point on srfA
    double TA[3];         // unit tangent of the contact curve on srfA
    int32_t poleA, ia0, ia1, domA, cid0A, cid1A;
    NK_SNODE* snodeB;
    double uvB[2];
    double duvB[2];
    double PB[3];
    double TB[3];
    int32_t poleB, ib0, ib1, domB, cid0B, cid1B;
};
// One fillet segment: a ring of sections and what is fitted to them.
struct NK_FIL_SEG {
    NK_FIL_SEG* next;
    NK_FIL_SEG* prev;
    NK_FIL_SEC* sec0;     // owned ring
    NK_FIL_SEC* secn;     // its last section
    int32_t lhsA, rhsA, lhsB, rhsB;
    NK_SPLINE* crv;       // centre curve, owned, or NULL
    NK_SPLINE* crvA;      // contact curves (3-D) on srfA, srfB
    NK_SPLINE* crvB;
    NK_SPLINE* pcrvA;     // contact curves in the surfaces' (u, v)
    NK_SPLINE* pcrvB;
    NK_SURFACE* srf;      // the fillet surface, owned, or NULL
};
// The fillet context of the fillet builder.
struct NK_FIL_SFSF {
    NK_SURFACE* srfA;     // the two faces' surfaces, borrowed
    NK_SURFACE* srfB;
    NK_SURFACE* offA;     // their offsets at the ball radii, same parameters; borrowed
    NK_SURFACE* offB;
    double eps;           // intersection tolerance, at least 1e-6 when used
    double ftol;          // fit tolerance
    NK_FIL_SEG* segs;     // ring of segments, owned by the builder
};
// The spine (the intersection of offA and offB, traced on the caller's
// work record and header with the tag counter *flag) cut into segments at
// tangent breaks and appended to fil->segs. Nothing when the offsets cannot
// meet; *err from a failed stage (segments made so far stay).
void nk_fil_spine(NK_FIL_SFSF* fil, int* flag, NK_XSS_WORK* work, NK_XSS_HEADER* xss, int* err);
// The segments of one parameter segment, cut at tangent breaks; NULL when
// it has no points or memory runs out.
NK_FIL_SEG* nk_fil_segs_from_pseg(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_XSS_PSEG* pseg);
// A new section (a ring of one) from an intersection point, its contact
// points and tangents evaluated on srfA and srfB; NULL without memory.
NK_FIL_SEC* nk_fil_sec_new(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_XSS_PT* pt, int id);
void nk_fil_sec_set(NK_FIL_SEC* sec, NK_SURFACE* srfA, NK_SURFACE* srfB, NK_XSS_PT* pt, int id);
// Appends the ring rec at the tail of *head (rec becomes it when NULL).
void nk_fil_sec_ring_add(NK_FIL_SEC** head, NK_FIL_SEC* rec);
// Splits one ring into [a .. b.prev] and [b .. a.prev].
void nk_fil_sec_ring_cut(NK_FIL_SEC* a, NK_FIL_SEC* b);
// The first section q of the ring from first that makes a tangent break
// with its predecessor, or NULL.
NK_FIL_SEC* nk_fil_sec_find_break(NK_FIL_SEC* first);
// 1 when p and its successor join smoothly: no patch-side crossing (tags
// differ, p does not leave, the successor does not enter, or it closes the
// ring), or all three tangents within the angle tolerance; 0 a break.
int nk_fil_sec_q_smooth(NK_FIL_SEC* first, NK_FIL_SEC* p);
// Takes each segment's surface out, reverses its rows when asked, sets
// its v to [0, average length of four iso-curves along v] and puts it back.
void nk_fil_srfs_finish(NK_FIL_SFSF* fil, int reverse, int* err);
NK_SURFACE* nk_fil_srf_finish(NK_FIL_SEG* seg, int reverse);
// A new segment at the end of prev's ring (a ring of one for NULL), srf
// NULL; NULL without memory.
NK_FIL_SEG* nk_bld_fil_seg(NK_FIL_SEG* prev, NK_FIL_SEC* sec0, NK_FIL_SEC* secn, int lhsA,
                           int rhsA, int lhsB, int rhsB, NK_SPLINE* crv, NK_SPLINE* crvA,
                           NK_SPLINE* crvB, NK_SPLINE* pcrvA, NK_SPLINE* pcrvB);
// Frees a ring of segments with their sections, curves and surfaces;
// clears the pointer.
void nk_free_fil_segs(NK_FIL_SEG** ring);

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

// ---- nk_xss_segs: intersection branches leaving a surface pole ---------------------

struct NK_XSS_SEG;
// The pole direction spline of a side (0 v-min row, 1 u-max column, 2 v-max
// row, 3 u-min column): along the side parameter, from the pole into the
// surface (a positive multiple of the direction for positive weights);
// non-rational, box set. NULL for a side outside 0..3.
NK_SPLINE* nk_srf_pole_dir_bs(NK_SURFACE* srf, int side);
// Central projection of a vector spline dividing by coordinate k: a new
// homogeneous rational spline of dimension dim - 1; NULL for a bad k or a
// scalar spline.
NK_SPLINE* nk_bs_drop_coord(NK_SPLINE* bs, int k);
// Frees the whole chain holding *seg and clears it: 0, 1 for NULL, else
// the first failure's value.
int nk_xss_segs_free(NK_XSS_SEG** seg);
// The branches leaving the pole side of srfA where it lies on srfB at
// (u, v), which must lie in srfB's current span: one record (kind 1) per
// crossing of srfB's tangent plane, NULL for none. *err 5 (u, v) not in the
// span, 1 the side is not a pole, 3 srfB has no normal there, 4 out of
// memory (the chain made so far is returned).
NK_XSS_SEG* nk_xss_pole_segs(NK_SURFACE* srfA, int side, NK_SURFACE* srfB, double u, double v,
                             int* err);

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

// ---- nk_x_cne_sweep.cpp, nk_x_sph_cne.cpp, nk_x_cne_cne.cpp, nk_x_cyl_cne.cpp ----
// A cone patch against a sphere, another cone or a cylinder patch: the
// cone's rulings swept by their angle, each cut with the other surface in
// two branches fitted as cubic pieces within ftol, in one curve in x_crvs;
// touching points to x_pts. Special positions give lines (cones sharing
// their apex or a ruling, a cone ruling on a cylinder). 1 settled, 0 for
// the general intersection (a cone reaching its apex on the other cone's
// patch, a cone without apex) or with err set by a fit or a point test.
// cone_first: the cone is srfA.
int nk_x_sph_cne(NK_XSS_3D_HEADER* xss3d, int cone_first, int* err);
int nk_x_cne_cne(NK_XSS_3D_HEADER* xss3d, int* err);
int nk_x_cyl_cne(NK_XSS_3D_HEADER* xss3d, int cone_first, int* err);
// Appends to angles[*n ..] (room for two) the angles theta with
// k (Y.c) cos(theta) + k (X.c) sin(theta) = Z.c and raises *n; nothing when
// the left side vanishes identically or has no such value.
void nk_apex_angles(const double* c, double k, const double* X, const double* Y, const double* Z,
                    double* angles, int* n);
// 1 when a ruling of the cone (apex, unit axis, sine of its half-angle
// sin_a) lies on the cylinder (axis point c0, unit axis, radius r): the
// axes meet, the apex lies on the cylinder and the axes make the
// half-angle.
int nk_cyl_cne_line_q(const double* apex, const double* cone_axis, const double* c0,
                      const double* cyl_axis, double r, double sin_a);

// nk_xss_segs.cpp: the branches leaving the point where pole side sideA
// of srfA meets pole side sideB of srfB (kind 2 records); NULL for none.
// *err 1 (2) A's (B's) side is not a pole, 3 the directions could not be
// intersected, 4 out of memory (the chain made so far is returned).
NK_XSS_SEG* nk_xss_pole2_segs(NK_SURFACE* srfA, int sideA, NK_SURFACE* srfB, int sideB, int* err);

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

// ---- nk_ssx_ovlp.cpp: tangential contact of two surfaces -----------------------
// Newton steps on (uA, vA, uB, vB) towards points of A and B facing each
// other along a common normal, clamped to both domains: j (1..n) when the
// points settled (within tolP in space, tolUV in parameters) after j steps,
// n when they did not, -1 after two clamped steps in a row, -2 when the
// first system is singular. uvA and uvB hold the last values.
int nk_ssx_ovlp(NK_SURFACE* srfA, double* uvA, NK_SURFACE* srfB, double* uvB, double tolP,
                double tolUV, int n);

// ---- nk_ffx.cpp: face-face intersection driver and pair intersection ----------
struct NK_XFF_HEADER; struct NK_TEFXL; struct NK_BOUNDARY; struct NK_FFSEGL;
// The new edges where the header's faces meet into nteAdp / nteBdp
// (parallel rings; left NULL when they do not meet). *err 0, or the error of
// the failing step; untouched when the header is NULL, its faces are equal
// or their boxes lie more than max(2e-6, ftol) apart.
void nk_x_face_face_eps(NK_XFF_HEADER* xff, int* err);
// The face-face intersection of one pair entry within ftol, its curves
// starting and ending at the entry's segment ends, new vertices numbered
// from *vid: the new tedges of both faces as two parallel rings.
int nk_ffx_pair_isect(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** teA, NK_TEDL** teB,
                      int* err);
// Removes the records lying on a boundary edge (clsA or clsB set) unless
// they mark an overlap stretch (dir 3 or -3); entries left empty go, an
// empty list gets a NULL head.
void nk_ffsegl_prune(NK_FFSEGL* list);
// One face pair intersected: parallel rings of new edges into *teA, *teB;
// *vid the running vertex-id counter. The number of boundary-overlap edges
// added at the end (meaningless when *err is set).
int nk_ffx_pair_isect(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** teA,
                      NK_TEDL** teB, int* err);
// Exchanges faces A and B of the entry and the A and B data of every record
// (directions negated); doing it twice restores the entry.
void nk_ffx_pair_swap(NK_FFSEG_ENTRY* pair);
void nk_ffx_rec_swap(NK_FFSEGD* rec, int negate);
// With coincident surfaces the overlap edges along common boundary
// stretches (appended to the rings): 1; 0 when the surfaces do not coincide.
int nk_ffx_coinc(NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** teA, NK_TEDL** teB, int* err);
// The leaving record that closes the boundary stretch starting at rec (its
// direction set along the stretch), or NULL.
NK_FFSEGD* nk_ffx_rec_partner(NK_FFSEGD* rec, NK_FFSEG_ENTRY* pair);
// Among the other leaving records on te (side 0 face A's, 1 face B's), the
// nearest beyond t in the sense's direction; NULL when none.
NK_FFSEGD* nk_ffx_rec_next_on_te(NK_FFSEGD* rec, NK_FFSEG_ENTRY* pair, int side, int sense,
                                 NK_TEDGE* te, double t);
// The edge pair along the common boundary stretch from rec to partner (rings
// of one; both NULL when it cannot be laid on both faces; *err 1 when memory
// ran out).
void nk_ffx_bnd_overlap(NK_FFSEGD* rec, NK_FFSEGD* partner, NK_FFSEG_ENTRY* pair, double ftol,
                        NK_TEDL** outA, NK_TEDL** outB, int* err);
// End data (boundary tedges, parameters, on-edge flags) of every new edge
// pair from the records matching its ends.
void nk_ffx_tedl_ends(NK_FFSEG_ENTRY* pair, NK_TEDL** teA, NK_TEDL** teB);
// Turns each edge of the pairs by the reverse flags of its end record (by
// the faces' flipnorm when no record matches).
void nk_ffx_tedl_orient(NK_FFSEG_ENTRY* pair, NK_TEDL** teA, NK_TEDL** teB);
// Reverses one new edge: its pedge (parameter negated), revedge toggled and
// its end data exchanged.
void nk_tedl_rev(NK_TEDL* entry);
// Closed-form results on a cone: each edge pair running against
// nA x nB is turned round, but for pairs whose ends match the crossing
// records of pair (given): those already run the records' way.
void nk_ffx_ana_orient(NK_FACE* fA, NK_FACE* fB, NK_TEDL* ringA, NK_TEDL* ringB,
                       NK_FFSEG_ENTRY* pair = nullptr);
// 1 when the edge pair runs along nA x nB (or cannot be tested), 0 against.
int nk_ffx_tedl_dir_ok(NK_FACE* fA, NK_FACE* fB, NK_TEDL* a, NK_TEDL* b);
// Overlap edges for the boundary stretches no new edge covers: their count.
int nk_ffx_bnd_complete(NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** teA, NK_TEDL** teB,
                        int* err);
// 1 when a new edge passes within ftol of the stretch from rec to partner.
int nk_ffx_bnd_covered(NK_FFSEGD* rec, NK_FFSEGD* partner, NK_TEDL* ringA, NK_TEDL* ringB,
                       double ftol);
// 1 when a record lies on a singular side of either face's surface.
int nk_ffx_rec_at_pole(NK_FFSEG_ENTRY* pair);
// 1 when uv lies within the knot tolerance of a singular side of srf.
int nk_ffx_uv_on_pole(NK_SURFACE* srf, const double* uv);

// ---- nk_xff.cpp: general face-face intersection ---------------------------------
// The pair's faces by the surface-surface stages, trimmed to both faces by
// the merge: parallel rings into *teA, *teB (NULL when they do not meet);
// *err as set by the first failing stage.
void nk_xff_general(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** teA, NK_TEDL** teB,
                    int* err);

// ---- nk_xff_merge.cpp: traced branches against the crossing records ------------
// The first record with V_id0 vid, kind of the sense's sign and direction
// within ang of T (T . dir > 1 - ang); NULL when none.
NK_FFSEGD* nk_ffx_rec_match(int vid, int sense, const double* T, NK_FFSEGD* ring, double ang);
// Snaps the parameters on surface onB (0 A, 1 B) of every point of the
// branch onto one side of that surface's domain (0 v-min, 1 u-max, 2 v-max,
// 3 u-min).
void nk_xss_branch_snap(NK_XSS_WORK* work, NK_XSS_PSEG* b, int onB, int side);

// ---- zk_pending.cpp: routines of other issues used by nk_ffx and nk_xff ---------
// Closed-form face pairs: 1 handled, 0 declined.
int nk_f_cyl_pln(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
int nk_f_cne_pln(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
int nk_f_sph_pln(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
int nk_f_cyl_cyl(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
int nk_f_cyl_cne(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
int nk_f_sph_cyl(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
int nk_f_cne_cne(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
int nk_f_sph_cne(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
int nk_f_sph_sph(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
// The traced branches of R cut to the pieces inside both faces: 0, or 1..3
// when it gave up.
int nk_xff_merge(NK_FFSEG_ENTRY* pair, NK_XSS_HEADER* R, NK_XSS_WORK* C, double ftol, int* err);

// ---- nk_ffx_pairs.cpp: the face-pair list of a boolean -----------------------------
struct NK_FFSEGL;
// The entry of the pair (A, B), a new one with no segment ends linked in at
// its sorted place when missing (list->first moves when it sorts first).
// NULL for a NULL list or out of memory.
NK_FFSEG_ENTRY* nk_ffx_pair_find(NK_FACE* A, NK_FACE* B, NK_FFSEGL* list);
// Files rec (a ring of one) at the end of the ring of (A, B)'s entry: the
// entry; NULL (rec not filed) for a NULL rec or list.
NK_FFSEG_ENTRY* nk_ffx_pair_add(NK_FACE* A, NK_FACE* B, NK_FFSEGD* rec, NK_FFSEGL* list);
// Links rec (a ring of one) in before head: head; NULL head: NULL, nothing
// linked.
NK_FFSEGD* nk_ffx_rec_link(NK_FFSEGD* rec, NK_FFSEGD* head);

// ---- nk_ffx_side.cpp: face normals at boundary points --------------------------------
// Point, partials (Su, Sv may be NULL) and unit normal of the face's
// surface at (u, v), the normal reversed for flipnorm: the evaluator's
// result (negative on failure), -1 for a NULL face.
int nk_face_pt_norm(double u, double v, NK_FACE* face, double* P, double* Su, double* Sv,
                    double* N);
int nk_face_nrm(double u, double v, NK_FACE* face, double* P, double* N);
// The unit normal at uv from a second-order evaluation whose point and
// partials fill the grid's cells (S, Su, Sv, Suu, Suv, Svv where the grid
// has them; grid may be NULL), reversed for flipnorm: 1, 0 on failure.
int nk_face_nrm_d2(const double* uv, NK_FACE* face, NK_DRV_NODE* grid, double* N);
// First derivative of the curve at t from the right into D (the curve's
// dimension), negated when neg is set: the evaluator's result.
int nk_crv_d1_signed(int neg, double t, NK_CURVE* crv, double* D);
// Side tests where an intersection curve leaves a boundary point in
// direction p: 1 when it continues on the side that q (and r) select
// against face F's normal at uvF, else 0; 1 when F is NULL. First-order
// products within 2^-26 are ties broken by normal curvatures of A, B and
// F (weak: a curvature tie within 1e-6 counts for 1). Errors go to the
// hook (routines 6878 one, 6877 two, 6879 grid: 1 normal of F, 2 a
// curvature, 3 a pole point or no parameter direction) and answer 0.
int nk_ffx_side_one(int weak, const double* p, const double* q, NK_FACE* A, NK_FACE* B,
                    NK_FACE* F, const double* uvA, const double* uvB, const double* uvF, int* err);
int nk_ffx_side_two(int weak, const double* p, const double* q, const double* r, NK_FACE* A,
                    NK_FACE* B, NK_FACE* F, const double* uvA, const double* uvB,
                    const double* uvF, int* err);
int nk_ffx_side_grid(int weak, const double* p, const double* q, const double* r, NK_FACE* A,
                     NK_FACE* B, NK_FACE* F, NK_DRV_NODE* gridA, NK_DRV_NODE* gridB,
                     const double* uvF, int* err);

// ---- nk_bnd_tree: pointer rings, the nesting tree of loops, faces from it -------
struct NK_BOUNDARY; struct NK_SURFACE;
// An entry of a ring of plain pointers (a face, a tedge, or the first tedge
// of a tedge ring). A list is the pointer to its head entry; NULL is empty.
struct NK_PTR_ENTRY {
    NK_PTR_ENTRY* next;
    NK_PTR_ENTRY* prev;
    void* value;  // borrowed
};
// Appends an entry for value (the head when the list was empty): the entry.
NK_PTR_ENTRY* nk_ptr_list_append(void* value, NK_PTR_ENTRY** list);
// Appends value unless an entry already holds it.
void nk_ptr_list_add_new(void* value, NK_PTR_ENTRY** list);
// 1 when no entry holds value (also for an empty list), else 0.
int nk_ptr_list_lacks(void* value, NK_PTR_ENTRY** list);
// Frees the first entry holding value; the list then names the removed
// entry's predecessor (NULL when it was the only one). Nothing when absent.
void nk_ptr_list_remove(void* value, NK_PTR_ENTRY** list);
// Frees the first entry holding value; a removed head moves on to the next.
void nk_ptr_list_take(void* value, NK_PTR_ENTRY** list);
// Frees every entry (not the values) and clears the list.
void nk_ptr_list_free(NK_PTR_ENTRY** list);
// A list whose values are tedge rings (or NULL-ended chains): frees every
// tedge of every ring, then the entries; the list becomes NULL.
void nk_te_rings_free(NK_PTR_ENTRY** list);
// Frees every entry whose tedge lies in the ring of an earlier entry.
void nk_te_rings_dedup(NK_PTR_ENTRY** list);
// *res 1 when a tedge of a ring of list A is a value of list B; 2 when a
// ring of list A is broken (a successor not pointing back); else 0.
void nk_te_rings_share(NK_PTR_ENTRY** listA, NK_PTR_ENTRY** listB, int* res);
// Every face other than a tedge's own that holds the twin of a tedge of the
// listed rings is added to faces once; such twins lose their twin link.
void nk_te_twin_faces(NK_PTR_ENTRY** teRings, NK_PTR_ENTRY** faces);
// Closes the face list over twins (faces reached through any twin of a
// listed face are appended; both twin links cleared), then frees every
// listed face (unlinked from its shell) and the list.
void nk_faces_drop_linked(NK_PTR_ENTRY** faces);
// A node of the nesting tree of the loops of a cut face: roots are outer
// loops, the children of an outer loop are holes, the children of a hole
// are outer loops again.
struct NK_BND_NODE {
    NK_BND_NODE* next;  // ring of siblings
    NK_BND_NODE* prev;
    int32_t outer;      // 1 an outer loop, 0 a hole
    NK_BOUNDARY* bnd;   // the loop, borrowed until the faces are built
    NK_BND_NODE* children;  // owned ring, or NULL
};
// A new node linked between prev and next (a ring of one without them).
NK_BND_NODE* nk_bnd_node_new(NK_BND_NODE* next, NK_BND_NODE* prev, int outer, NK_BOUNDARY* bnd,
                             NK_BND_NODE* children);
// Inserts node (a ring of one) into parent's subtree: under the innermost
// child whose loop holds it, taking the siblings its own loop holds as its
// children; a containment error (*err) ends it.
void nk_bnd_node_insert(NK_BND_NODE* node, NK_BND_NODE* parent, int* err);
// The innermost node of node's subtree whose loop holds bnd; NULL when
// node's own loop does not, or *err is set.
NK_BND_NODE* nk_bnd_node_holding(NK_BOUNDARY* bnd, NK_BND_NODE* node, int* err);
// Places each hole (btype 1) of the ring bnds under the outer loop of the
// tree (roots) that holds it innermost; a hole held by none, or only by a
// hole, has its tedge ring appended to teRings and moves to the drop ring.
void nk_bnd_place_inner(NK_BOUNDARY* bnds, NK_BND_NODE* roots, NK_BOUNDARY** drop,
                        NK_PTR_ENTRY** teRings, int* err);
// A root whose first child is an outer loop is taken out: its loop goes to
// the drop ring (its tedges to teRings unless keepTedges) and its children
// are returned as the new roots; otherwise root is returned.
NK_BND_NODE* nk_bnd_root_strip(NK_BND_NODE* root, int keepTedges, NK_BOUNDARY** drop,
                               NK_PTR_ENTRY** teRings);
// The successor of the root whose loop's box covers the most control
// points of srf (the first on ties), so that the largest piece is last.
NK_BND_NODE* nk_bnd_node_largest(NK_BND_NODE* roots, NK_SURFACE* srf);
// Builds a face for every root (its loop with the holes below it; outer
// loops inside holes recursively): the last root at depth 0 stays on face,
// whose surface is trimmed to the snapped box; the others become new faces
// after it on trimmed copies. Frees the nodes and clears *roots. face, or
// NULL after a malformed tree (kernel error 6024: 1 a root not an outer
// loop, 2 a hole's sibling an outer loop, 3 a root its own child ring, 4 no
// face could be made).
NK_FACE* nk_bnd_tree_faces(NK_FACE* face, NK_BND_NODE** roots, int depth, int* err);

// ---- nk_xff_util.cpp: shared steps of the closed-form face pairs ----------------
// Curve callback of a pair: point P and tangent T (either may be NULL) at t.
typedef int (*NK_FFX_EVAL)(double t, void* data, double* P, double* T);
// One piece found by the circular walk: entry s, exit e, axis Z, turning
// angle ang; errors go to err.
typedef void (*NK_FFX_ARC_FN)(NK_FFSEGD* s, NK_FFSEGD* e, const double* Z, double ang, void* data,
                              int* err);
// Sort key of a record's point.
typedef double (*NK_FFX_KEY)(void* data, const double* P);
// A pending intersection piece, a record of a stack (newest first); it owns
// its three splines until emitted.
struct NK_FFPC {
    NK_FFPC* next;
    NK_SPLINE* bs;        // space curve, dimension 3
    NK_SPLINE* pcA;       // parameter curve on face A's surface
    NK_SPLINE* pcB;
    int32_t V_id0, V_id1;
    int32_t ff_tan0, ff_tan1;
    int32_t lhs, rhs;     // for face A; face B gets them negated
    int32_t gcon;
    double e_tol, pe_tolA, pe_tolB;
};
// Tolerance of a crossing record: dist, raised to its tedges' e_tol, pe_tol.
double nk_ffx_rec_tol(const NK_FFSEGD* rec);
// 1 with *ang in [0, 2 pi) when rec lies in the circle's plane (C, X, Y, Z)
// within tol, runs in it within sin_tol and is off the axis; else 0.
int nk_ffx_rec_circ_ang(const NK_FFSEGD* rec, const double* C, const double* X, const double* Y,
                        const double* Z, double tol, double sin_tol, double* ang);
// The leaving record reached first turning from entry about Z (an exit with
// entry's vid counts as 2 pi; on equal angles the first in ring order); NULL
// and *ang 0 when none.
NK_FFSEGD* nk_ffx_circ_exit(const NK_FFSEGD* entry, const double* C, const double* X,
                            const double* Y, const double* Z, double tol, double sin_tol,
                            NK_FFSEG_ENTRY* pair, double* ang);
// Pairs each entry record with its exit about the circle (C, N), oriented
// by the first record, and calls fn for each; an entry within dist of C
// ends the walk.
void nk_ffx_circ_walk(NK_FFSEG_ENTRY* pair, const double* C, const double* N, double dist,
                      NK_FFX_ARC_FN fn, void* data, int* err);
// nk_srf_pt_norm's result, N negated when negate is set and it succeeded.
int nk_srf_norm_sgn(double u, double v, NK_SURFACE* srf, int negate, double* N);
// Tangency marks at both ends (1 normals parallel, -1 opposed within 1e-7)
// and the sides of the piece from t0 to t1 (s = nA . (nB x T) at the middle:
// s > 0 gives lhs 1, rhs -1): 1; 0 with *mid_tan 1 when the surfaces touch
// at the middle (lhs, rhs untouched) or a point step set err.
int nk_ffx_cb_class(double t0, double t1, NK_FFX_EVAL eval, void* data, NK_FACE* fA, NK_FACE* fB,
                    int* ff_tan0, int* ff_tan1, int* lhs, int* rhs, int* mid_tan, int* err);
// The same for a spline over its knot domain.
int nk_ffx_bs_class(NK_SPLINE* bs, NK_FACE* fA, NK_FACE* fB, int* ff_tan0, int* ff_tan1, int* lhs,
                    int* rhs, int* mid_tan, int* err);
// Twin tedges (A's owning E) and one new entry at the end of each ring,
// between records s and e (ids, tangency marks and the side codes given);
// s or e NULL: a closed curve with the new id ++*vid at both ends and 1, -1
// on both faces. The curves are taken: freed when not used. 1 made, 0 a
// curve missing, -1 no memory.
int nk_ffx_edge_pair(NK_CURVE* E, NK_CURVE* PA, double tA, NK_CURVE* PB, double tB,
                     const NK_FFSEGD* s, const NK_FFSEGD* e, int* vid, int lhsA, int rhsA,
                     int lhsB, int rhsB, NK_TEDL** ringA, NK_TEDL** ringB);
// A new piece on top of *list (its splines taken); NULL when no memory.
NK_FFPC* nk_ffpc_push(NK_SPLINE* bs, NK_SPLINE* pcA, NK_SPLINE* pcB, int V_id0, int V_id1,
                      int ff_tan0, int ff_tan1, int lhs, int rhs, int gcon, double e_tol,
                      double pe_tolA, double pe_tolB, NK_FFPC** list);
// Frees one piece with its splines (not its successors); clears *p.
void nk_ffpc_free(NK_FFPC** p);
void nk_ffpc_free_all(NK_FFPC** list);
// The list after joining pieces that continue each other (same end id, no
// tangency mark there, curves of the same degree and rational form whose
// parameter curves meet within 1e-10).
NK_FFPC* nk_ffpc_merge_all(NK_FFPC* list);
// Every piece becomes twin tedges and an entry on each ring, each made the
// ring's first entry (the last emitted ends first); the records are freed.
// 0, -1 when memory ran out (the rest freed).
int nk_ffpc_emit(NK_FFPC* list, NK_TEDL** ringA, NK_TEDL** ringB);
// Makes current the surface span holding piece (its point at a quarter, or
// else three quarters, of its domain): 1, 0 when no point can be placed.
int nk_srf_span_of_bez(NK_SURFACE* srf, NK_SPLINE* piece);
// The parameter curve on srf of the space edge E fitted span by span on
// the surface's Bezier patches within ftol; NULL when a span fails.
NK_CURVE* nk_ffx_pcrv_fit(double ftol, NK_SURFACE* srf, NK_CURVE* E, int* err);
// Moves end parameters lying exactly on a closed surface's domain end to
// the other end when the curve's direction leaves the domain there.
void nk_uv_seam_ends(NK_SURFACE* srf, double* uv0, const double* duv0, double* uv1,
                     const double* duv1);
// Which of a, b starts a line piece: x = (b - a) . a's direction (negated
// when same_flip is 0); x > 0 gives (a, b), else (b, a).
void nk_ffx_rec_order(int same_flip, NK_FFSEGD* a, NK_FFSEGD* b, NK_FFSEGD** first,
                      NK_FFSEGD** second);
// Sorts n records by key(data, point), ascending; equal keys keep order.
void nk_ffx_rec_sort(NK_FFSEGD** recs, NK_FFX_KEY key, void* data, int n);
// Keeps v[0] and each later value above the last kept by more than 1e-7.
void nk_dbl_uniq(double* v, int* n);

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

// ---- nk_xf_crvfit.cpp: curve shaping of the analytic face pairs -----------------
// Inserts, span by span, a knot at every parameter where the height
// h(t) = C(t) . p has an inflection (for rational spans the numerator of the
// second derivative of (X . p) / w changes sign): the number inserted; *err
// 1 (0 inserted) for an unusable spline.
int nk_bs_ins_infl(NK_SPLINE* bs, const double* p, int* err);
// 1 when P lies on the face's surface within dist and strictly inside the
// face (away from its boundary); uv (may be NULL) receives its parameters.
int nk_ffx_pt_in_face(NK_FACE* face, const double* P, double* uv, int* err);
// The parameter axes Su, Sv of a planar surface at its first control point:
// 1, 0 when they cannot be evaluated.
int nk_pln_frame_axes(NK_SURFACE* srf, double* A1, double* A2);
// The parameter curve of E on a plane: exact on a PLANE (*tol 0), fitted
// span by span otherwise (*tol ftol); NULL when it cannot be made.
NK_CURVE* nk_ffx_pln_pcrv(double ftol, NK_SURFACE* srf, NK_CURVE* E, double* tol, int* err);

// ---- nk_f_sph_sph.cpp: sphere circle face pairs ---------------------------------
// The parameter curve on a sphere of the arc E between records s and e
// (side 0 face A's parameters, 1 face B's): with iso set and both records
// given, the parameter line between them with its running coordinate pinned
// at E's interior knots; otherwise fitted span by span. NULL when none.
NK_CURVE* nk_sph_circ_pcrv(const NK_FFSEGD* s, const NK_FFSEGD* e, int side, double ftol,
                           NK_SURFACE* srf, NK_CURVE* E, int iso, int* err);
// A new split list holding the circle's crossings with the knot lines of
// s1 and then s2 (may be NULL); NULL with err set on failure.
NK_CP_LIST* nk_ffx_circ_knots(NK_SURFACE* s1, NK_SURFACE* s2, const double* C, const double* N,
                              double r, int* err);
// The start S = C + r X of a whole circle about Z (X of nk_v_frame): 1 when
// it lies strictly inside both faces of the pair.
int nk_ffx_circ_inside(NK_FFSEG_ENTRY* pair, const double* C, const double* Z, double r, double* S,
                       int* err);

// ---- nk_f_cyl_pln.cpp: plane and cylinder face pairs ----------------------------
// The edge along a ruling P1 .. P2 where the faces touch (nothing when
// shorter than dist): through P1 along the pair's first record's direction,
// gcon 1, side codes (g, g) on A and (h, h) on B, g = 2 when (sense is +1)
// matches face A's flipnorm, else -2; h = g when (code is tan_code) differs
// from (the faces' flipnorm agree), else -g.
void nk_ffx_tan_ruling(NK_FFSEG_ENTRY* pair, int code, int tan_code, int sense, const double* P1,
                       const double* P2, NK_TEDL** ringA, NK_TEDL** ringB);
// The edges along two rulings (P1, D1) and (P2, D2), directions negated
// when negate is set; gcon 0, sides 1, -1 on A and -1, 1 on B.
void nk_ffx_two_rulings(NK_FFSEG_ENTRY* pair, int negate, const double* P1, const double* D1,
                        const double* P2, const double* D2, NK_TEDL** ringA, NK_TEDL** ringB);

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

// ---- nk_fil_fit: the rolling-ball fillet's section fitting -----------------------
// Storage of a span's middle section and of its parameters.
struct NK_FIL_MID {
    double t0, t1, tm;
    double C[3], T[3];
    double PA[3], TA[3], PB[3], TB[3];
    double uvA[2], duvA[2], uvB[2], duvB[2];
};
// One span of a segment's fit: its ends and its exact middle section. Every
// pointer is borrowed: the ends point into two sections (or into a parent
// span's middle), the middle and the parameters into an NK_FIL_MID.
struct NK_FIL_SPAN {
    int32_t code, codeA, codeB, codePA, codePB;  // 1: centre, contact, parameter piece straight
    double *t0, *tm, *t1;
    double *C0, *C1, *Cm;
    double *T0, *T1, *Tm;
    double *PA0, *PA1, *PAm, *TA0, *TA1, *TAm;
    double *PB0, *PB1, *PBm, *TB0, *TB1, *TBm;
    double *uvA0, *uvA1, *uvAm, *duvA0, *duvA1, *duvAm;
    double *uvB0, *uvB1, *uvBm, *duvB0, *duvB1, *duvBm;
};
// Fits every segment of fil->segs that has sections: centre curve, contact
// curves (3-D rational cubics, knots of multiplicity 3), parameter curves
// (2-D rational quadratics, multiplicity 2) and the fillet surface (degree
// 3 x 2, rational) all on one parameter along the spine; spans are halved
// (refine non-zero) until they fit within ftol and the fillet's normal
// follows the surfaces' within tolA (a sine). Stops at the first *err.
void nk_fil_fit_segs(NK_FIL_SFSF* fil, int refine, double tolA, int* err);
// One segment: 1 done (also when it has a single section), 0 failed (its
// curves left as they were).
int nk_fil_fit_seg(NK_FIL_SFSF* fil, NK_FIL_SEG* seg, int refine, double tolA, int* err);
// Span pointers: ends bound to two sections; the middle and parameters to
// mid (cleared, codes 0); the halves of sp at its middle section.
void nk_fil_span_bind(NK_FIL_SPAN* sp, NK_FIL_SEC* s0, NK_FIL_SEC* s1);
void nk_fil_span_init(NK_FIL_SPAN* sp, NK_FIL_MID* mid);
void nk_fil_span_halve(const NK_FIL_SPAN* sp, NK_FIL_SPAN* l, NK_FIL_SPAN* r, NK_FIL_MID* ml,
                       NK_FIL_MID* mr);
// The exact section of the span in the plane (mid, dir): 1 done; -1 the
// iteration did not converge (warning 3132/1, *err cleared, a section from
// the middle parameters); 0 degenerate (3132/2, *err set).
int nk_fil_section(const NK_FIL_SFSF* fil, NK_FIL_SPAN* sp, const double* mid,
                   const double* dir, int* err);
// Where offA, offB and the plane meet, from sp's uvAm, uvBm (updated) into
// Cm: 1 converged within tol, 0 degenerate, -1 not in 17 steps.
int nk_fil_section_iter(const NK_FIL_SFSF* fil, NK_FIL_SPAN* sp, const double* mid,
                        const double* dir, double tol);
// 1 when P0, Pm, P1 lie on one straight piece that follows T0 and T1
// within ftol (or all coincide); nk_fil_span_code is its span code.
int nk_fil_q_straight(const double* P0, const double* T0, const double* P1, const double* T1,
                      const double* Pm, double ftol);
int nk_fil_span_code(const double* P0, const double* T0, const double* P1, const double* T1,
                     const double* Pm, double ftol);
// Shape of a 2-D span from P0 (direction D0) through M to P2 (D2): 1
// straight, 2 a convex arc inside its tangent lines, 0 neither (also for a
// chord of no length).
int nk_fil_pcrv_code(const double* P0, const double* M, const double* P2, const double* D0,
                     const double* D2);
// The 2-D rational quadratic piece over [t0, t1] as three (u, v, w): 1, or
// 0 (a straight piece of no length, t1 <= t0, *err from the conic).
int nk_fil_span_pcrv(const double* uv0, const double* uv1, const double* duv0,
                     const double* duv1, const double* uvm, double t0, double t1, double* pts,
                     int* err);
// Middle control point X of the section arc from PA to PB about C, its
// derivative Xd along the spine (from PAd, Cd, PBd) and its weight w (the
// cosine of half the opening angle for a circular arc); the chord's
// midpoint with weight 1 for a degenerate section.
void nk_fil_arc_mid(const double* PA, const double* PAd, const double* C, const double* Cd,
                    const double* PB, const double* PBd, double* X, double* Xd, double* w);
// Sine of the angle between the normals Su1 x Sv1 and Su2 x Sv2 (1 when
// either vanishes).
double nk_fil_norm_sin(const double* Su1, const double* Sv1, const double* Su2,
                       const double* Sv2);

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

// ---- nk_f_cne_cne.cpp: cone face pairs of common rulings and circles -----------
// 1 when P lies on the face's surface within tol (by its kind's closed
// form) inside its loops or on them; uv (may be NULL) receives the
// parameters. A point on a loop counts as inside, never as an error.
int nk_ffx_pt_on_face(NK_FACE* face, const double* P, double tol, double* uv, int* err);
// Line pieces between the pair's crossing records sorted by their angle
// about the axis (O, unit Z) and, on one ruling, along it: each pair of
// consecutive records whose middle lies on both faces gives a line with
// parameter lines on both (tolerances 0), joined when merge is set, then
// emitted into the rings.
void nk_ffx_ruling_lines(NK_FFSEG_ENTRY* pair, const double* O, const double* Z, int merge,
                         NK_TEDL** ringA, NK_TEDL** ringB, int* err);
// Parameters on the cone of P0 and P1 with the directions of T0 and T1
// (negated when neg), moved across the seam where the curve leaves the
// domain: 1, 0 with err set.
int nk_cne_arc_uv(NK_SURFACE* cne, const double* P0, const double* T0, const double* P1,
                  const double* T1, double* uv0, double* uv1, double tol, int neg, int* err);

// ---- nk_xf_crvfit.cpp: the curves of an analytic piece -----------------------------
// A face's parameter point uv and its derivative duv along t; 0, or the
// error word's value when the point could not be placed.
typedef int (*NK_XF_UVEVAL)(double t, void* data, double* uv, double* duv, int* err);
// The space spline of evalP over [t0, t1] (backwards when t1 < t0) within
// tol by the adaptive cubic fitter, and its parameter curves on the
// surfaces of faces A and B from evalA and evalB: a line, or conic spans
// halved until the surface image at each half's quarter points lies within
// tol of the space curve (in its normal plane). The parameter curves run
// over the space spline's domain. 1 with the three splines; 0 with none
// (err set when a step failed; 6754 when a check found no point, or after
// 24 halvings).
int nk_xf_crvfit(double t0, double t1, NK_FFX_EVAL evalP, void* dataP, NK_XF_UVEVAL evalA,
                 void* dataA, NK_XF_UVEVAL evalB, void* dataB, NK_SPLINE** crv, NK_SPLINE** pcA,
                 NK_SPLINE** pcB, NK_FACE* fA, NK_FACE* fB, double tol, int* err);
// A parameter-point evaluator for nk_xf_crvfit on any surface: the point of
// evalP placed on srf (closed form where the surface has one), its
// derivative from the tangent and the surface's first derivatives.
struct NK_XF_UVSRC {
    NK_FFX_EVAL evalP;
    void* dataP;
    NK_SURFACE* srf;
};
int nk_xf_uv_eval(double t, void* data, double* uv, double* duv, int* err);
// The parameter curve on srf of the space spline E lying on it, by the same
// halving of conic spans, span by span of E over E's own parameter: NULL
// with err set when a point could not be placed, a check failed, the curve
// jumps or leaves the surface's domain (6754, error 4, before any halving
// when a span of E runs on across a seam).
NK_SPLINE* nk_xf_pcrv_fit(NK_SPLINE* E, NK_SURFACE* srf, double tol, int* err);

// nk_bnd_tree.cpp: face removal that spares faces known to stay.
// nk_te_twin_faces and nk_faces_drop_linked sparing the faces of keep (NULL:
// none): such a face is never added, and its tedge across a freed face is
// left unpaired holding the shared edge.
void nk_te_twin_faces_kept(NK_PTR_ENTRY** teRings, NK_PTR_ENTRY** faces, NK_PTR_ENTRY** keep);
void nk_faces_drop_linked_kept(NK_PTR_ENTRY** faces, NK_PTR_ENTRY** keep);

// ---- nk_xss_pole.cpp: branch records of curves leaving a pole ---------------
// A zeroed record after prev and before next (NULL when they are not
// neighbours); unlinks and frees one record (1 for NULL, else 0).
NK_XSS_SEG* nk_xss_seg_new(NK_XSS_SEG* prev, NK_XSS_SEG* next);
int nk_xss_seg_free(NK_XSS_SEG** seg);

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
