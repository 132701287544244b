// nk_ff_analytic.h: closed-form intersections of analytic surface pairs,
// circles cut to patches, and the face pairs of planes, cylinders, cones and
// spheres.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_CP_LIST; struct NK_CURVE; struct NK_FACE; struct NK_FFSEGD; struct NK_FFSEG_ENTRY;
struct NK_PTR_ENTRY; struct NK_SPLINE; struct NK_SRF_ANA; struct NK_SRF_CYL; struct NK_SRF_SPH;
struct NK_SURFACE; struct NK_TEDL; struct NK_XSS_3D_HEADER; struct NK_XSS_SEG;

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
// X := the point nearest P of srf's whole analytic surface (a plane, a
// cylinder, a cone's nappe, a sphere or a torus), whatever its
// parametrisation, seams and poles: 1, or 0 for another surface or a P on
// the axis or centre (no single nearest point).
int nk_ana_foot(NK_SURFACE* srf, const double* P, double* X);

// Cylinder and cone against a plane patch of kind 1 (a planar quad is
// refused with 0): the conic section as exact rational quadratic arcs
// knotted by the sweep angle, or the lines of a plane parallel to the
// cylinder's axis or through the cone's apex, in one curve in x_crvs;
// isolated touching points to x_pts.
int nk_x_cyl_pln(NK_XSS_3D_HEADER* xss3d, int plane_first, int* err);
int nk_x_cne_pln(NK_XSS_3D_HEADER* xss3d, int plane_first, int* err);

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
// The exit of the entry record s about the circle centred at C square to
// the unit axis ax: Z is ax or its opposite, the way the curve leaves s
// turns about it, and *ang the angle turned to the exit. NULL when s lies
// within the distance tolerance of C, off the circle, or has no exit.
NK_FFSEGD* nk_ffx_circ_entry_exit(const NK_FFSEGD* s, const double* C, const double* ax,
                                  NK_FFSEG_ENTRY* pair, double* Z, double* ang);
// Pairs each entry record with its exit about the circle (C, N), oriented
// by the first record, and calls fn for each; an entry within dist of C
// ends the walk.
void nk_ffx_circ_walk(NK_FFSEG_ENTRY* pair, const double* C, const double* N, double dist,
                      NK_FFX_ARC_FN fn, void* data, int* err);
// The same for one of several circles about the axis (C, N): only records
// at distance rad from the axis bound its pieces, and each entry turns the
// way its own curve leaves it.
void nk_ffx_circ_walk_r(NK_FFSEG_ENTRY* pair, const double* C, const double* N, double rad,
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
// The pieces (joined when merge is set) into the rings; after an error (*err
// set before or by the emission) they are freed instead.
void nk_ffpc_emit_or_free(NK_FFPC* list, int merge, NK_TEDL** ringA, NK_TEDL** ringB, int* err);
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
