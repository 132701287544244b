// nk_faceface.h: the kernel's face-face intersection support: the foot
// point on a bi-polynomial patch, point arrays of the intersection drivers,
// square matrices for fitting systems, and the closed-form intersections of
// planes, spheres, cylinders and cones.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_FACE; struct NK_PT_CRV_REC; struct NK_SNODE; struct NK_SURFACE;
struct NK_TEDGE; struct NK_TEFXD; struct NK_XSS_PATCH; struct NK_XSS_PSRES;
struct NK_CURVE; struct NK_CP_LIST; struct NK_SPLINE; struct NK_SRF_ANA; struct NK_SRF_CYL;
struct NK_SRF_SPH; struct NK_XSS_3D_HEADER;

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
