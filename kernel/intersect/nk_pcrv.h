// nk_pcrv.h: parameter curves on surfaces: monotone splitting, the curve of
// a 3-D curve lying on a surface, projected runs, crossings with a face's
// trimming boundary, splines in plane parameters, the half tube.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "kernel/spline/nk_spline_num.h"

struct NK_CCXD; struct NK_CRVS_LIST; struct NK_CURVE; struct NK_FACE; struct NK_LIST;
struct NK_MMBOX; struct NK_PLN_FRAME; struct NK_PRC; struct NK_SHELL; struct NK_SNODE;
struct NK_SPLINE; struct NK_SRF_CNE; struct NK_SRF_CYL; struct NK_SRF_PLN; struct NK_SURFACE;
struct NK_TEDGE; struct NK_XCC_HEADER; struct NK_XSS_3D_HEADER;

// ---- nk_te_mono.cpp: monotone splitting of tedge parameter curves -------------
// Closes the gaps between te_first .. te_last (inclusive, ring order) and
// splits every pedge spline where u or v turns, setting mono on each tedge
// whose splines could all be handled. Returns te_last; a failure reports
// 6156 through the error hook (the result is then not meaningful).
NK_TEDGE* nk_xss_split_bs(NK_TEDGE* te_first, NK_TEDGE* te_last, NK_SURFACE* srf, int* err);
// The first parameter after bs's start where it stops being monotone in u
// or v (its end when monotone); may insert knots, never changing the shape.
double nk_bs_mono_end(NK_SPLINE* bs, int* err);
// Closes the junction te1 | te2 (end of te1's pedge to the start of te2's):
// the gap class 0 none, 1 below 10 * 2^-52, 2 below 1e-10, 3 below 1e-6, 10
// larger, 20 a pole-side tedge inserted; -1 when a pedge is missing.
int nk_te_close_gap(NK_TEDGE* te1, NK_TEDGE* te2, NK_SURFACE* srf);
// Closes the junctions from te_a to te_b; mode 1 / 3 also te_a->prev | te_a,
// 2 / 3 also te_b | te_b->next. The largest class; -1 NULL tedge, -2 a
// junction inside the run without pedge.
int nk_te_close_gaps(NK_TEDGE* te_a, NK_TEDGE* te_b, NK_SURFACE* srf, int mode);

// ---- nk_pcrv_srf.cpp: parameter curve of a 3-D curve lying on a surface -------
// Span cell of the walk grid (nk_srf_cell_grid), one per non-empty span.
// Sides: 0 bottom (v start), 1 right (u end), 2 top (v end), 3 left (u
// start); the neighbour across side i is down, right, up, left.
struct NK_PCRV_CELL {
    NK_PCRV_CELL* right;  // neighbours, NULL at an open boundary
    NK_PCRV_CELL* up;
    NK_PCRV_CELL* left;
    NK_PCRV_CELL* down;
    NK_SNODE* snode;      // the span's first node (borrowed from the surface)
    NK_SURFACE* patch;    // the span's Bezier patch, owned, made on first use
    NK_SURFACE* patch2;   // a second owned patch slot
    int32_t flag[4];      // per side: 0 not computed, 1 owned here, 2 the neighbour's
    NK_CCXD* xing[4];     // per side: crossings of the curve (A) with the side (B)
};
// The parameter-curve walk that the loop builder fits each spline with: a
// grid of the surface's span cells (nk_srf_cell_grid; freed by
// nk_srf_cell_grid_free with mode 0, its crossings only with mode 1) and
// the 2-D curve of a spline lying on the surface (*status -1 failed, 0
// exact, 1 fitted within ftol).
NK_PCRV_CELL* nk_srf_cell_grid(NK_SURFACE* srf);
void nk_srf_cell_grid_free(int mode, NK_PCRV_CELL** grid);
NK_SPLINE* nk_bs_pcrv_on_srf(NK_SPLINE* bs, NK_SURFACE* srf, NK_PCRV_CELL* grid, double tol,
                             double ftol, int* status, int* err);
// The cell holding snode's span, stepping from cell.
NK_PCRV_CELL* nk_srf_cell_find(NK_PCRV_CELL* cell, NK_SNODE* snode);
// The curve's crossing out of cell: mode 0 entry at t, mode 1 the first
// exit after t. 1 with the curve parameter, the side parameter (the
// surface's u on sides 0 and 2, v on 1 and 3) and the side; else 0.
int nk_pcrv_cell_exit(double t, NK_PCRV_CELL* cell, int mode, double* t_out, double* s_out,
                      int* side);
// nk_bs_pcrv_on_srf for one spline with a grid of its own: the 2-D spline,
// NULL on failure.
NK_SPLINE* nk_bs_pcrv(NK_SPLINE* bs, NK_SURFACE* srf, double tol, double ftol, int* err);

// ---- nk_prj_run.cpp: runs of a curve that project onto a surface --------------
// The first parameter interval of crv whose points have an orthogonal foot
// on srf, with the feet of its ends: 1 found, 0 when nothing projects.
int nk_prj_crv_run(NK_CURVE* crv, NK_SURFACE* srf, double tol, double* t_start, double* t_end,
                   double uv_start[2], double uv_end[2]);
// Projection class of bs(t): 1 interior foot, 0 on the (half-)domain
// boundary, -1 no orthogonal foot, -2 failure. uv is the Newton start when
// newton is set and receives the foot.
int nk_prj_pt(NK_SPLINE* bs, NK_SURFACE* srf, int type, double t, int newton, double uv[2],
              double tol);
// uv against the (half-)domain of type: 1 inside, 0 on the boundary, -1
// outside, -99 unknown type; out the nearest boundary point.
int nk_prj_uv_dom(const double uv[2], const double dom[4], int type, double out[2]);
// Half-domain type of uv on a closed surface (0 when open both ways).
int nk_prj_half_type(const double uv[2], NK_SURFACE* srf);

// ---- nk_cfx.cpp: crossings of a curve with a face's trimming boundary ---------
// One crossing of a curve (3-D crv3d and its pcurve) with a tedge, a record
// of a ring sorted by tp. 99999.0 marks a value that does not exist.
struct NK_CFXD {
    NK_CFXD* next;
    NK_CFXD* prev;
    NK_FACE* face;     // borrowed
    NK_TEDGE* te;      // the tedge crossed (borrowed), or NULL
    double t;          // parameter on the 3-D curve
    double P[3];       // its point
    double tp;         // parameter on the pcurve (the sort key)
    double uv[2];      // its point
    double te_t;       // parameter on the tedge's 3-D edge
    double Q[3];       // the edge's point (the surface's at uve without edge)
    double te_tp;      // parameter on the tedge's pedge
    double uve[2];     // its point
    double tw;         // parameter on the twin's pedge
    double uvw[2];     // its point
    double d3, d2;     // |P - Q|, |uv - uve|
    int32_t to;        // after the record: 1 inside, -1 outside, 0 along the
                       // boundary, 5 curve end, 2 / 3 caller's marks, 4 / 6 edge end
    int32_t from;      // before the record, same values (-2, -3 start marks)
    int32_t src;       // 0 from the 3-D intersection, 1 from the 2-D one
};
// The crossings of the curve with one tedge, or NULL.
NK_CFXD* nk_cfx_te(NK_CURVE* pcrv, NK_CURVE* crv3d, NK_TEDGE* te, double tol);
// Moves ring's records into all (sorted by tp), merging duplicates and
// overlaps; *ring is emptied.
void nk_cfx_merge(NK_CFXD** ring, NK_CFXD** all, NK_CURVE* pcrv, NK_SURFACE* srf, double tol);
// Inside (1) / outside (-1) of every piece between records: 0, -1 fewer
// than two records, -2 some piece could not be classified.
int nk_cfx_classify(NK_CFXD* all, NK_CURVE* pcrv, NK_FACE* face);
// A new record at the end of *ring (a ring of one when *ring is NULL; *ring
// itself is not changed); NULL points give zeros. NULL without memory.
NK_CFXD* nk_cfxd_new(NK_CFXD** ring, NK_FACE* face, NK_TEDGE* te, double t, const double* P,
                     double tp, const double* uv, double te_t, const double* Q, double te_tp,
                     const double* uve, double tw, const double* uvw, double d3, double d2,
                     int from, int to, int src);
void nk_cfxd_free_ring(NK_CFXD** ring);
// Snaps a record lying at a vertex of its tedge onto that vertex.
void nk_cfxd_at_vertex(NK_CFXD* r, double tol);
// Parameter-space tolerances of the pcurve at tp, and over the whole pcurve
// (flag 1 when tol itself had to serve).
double nk_cfx_ptol(double tp, NK_CURVE* pcrv, double tol, NK_SURFACE* srf);
double nk_cfx_ptol_max(NK_CURVE* pcrv, NK_SURFACE* srf, double tol, int* flag);
// 1 when crvA(tA) and the point of crvB nearest it (Newton from tB) lie
// within tol; 0 otherwise or when a parameter is off its curve.
int nk_q_crv_pts_meet(double tA, NK_CURVE* crvA, double tB, NK_CURVE* crvB, double tol);

// nk_ana_rel.cpp: two plane patches. -1 degenerate (no description, no
// line), 0 apart or parallel apart, 1 crossing along the line through P
// with unit direction D, 2 coincident: parallel within the angle tolerance
// and every domain corner of each within tol of the other's plane
// (*measure the largest corner distance).
int nk_pln_pln_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double* P, double* D,
                   double* measure, int* err);
// A plane and a cylinder: -1 degenerate, 0 apart, 1 ellipse and 2 circle
// about T, 3 or 4 a tangent line P to Q (direction R; by the cylinder's
// sense and the side of the plane), 5 two lines P to Q (R) and S to P2 (R2
// = -R), for a plane parallel to the axis.
int nk_pln_cyl_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_SRF_PLN* anaA,
                   const NK_SRF_CYL* anaB, double tol, double* P, double* Q, double* R,
                   double* S, double* P2, double* R2, double* T);
// An end circle of a cone (centre c, unit axis a, radius r) against the
// plane (O, N): 0 in the plane, 1 parallel above, 2 parallel below, 3
// above, 4 touching from above, 5 crossing at pts[0], pts[1], 6 touching
// from below, 7 below, -1 inconsistent. A touching point fills both slots.
int nk_pln_cne_end(const double* c, const double* a, double r, const double* O, const double* N,
                   double tol, double sn, double (*pts)[3]);
// A plane and a cone: -1 degenerate, 0 apart, 1 ellipse, 2 circle, 3
// parabola, 4 hyperbola (centre T), 5 or 6 a tangent line P to Q (R), 7 two
// generator lines P to Q (R) and S to P2 (R2), 8 the apex point T only, 9 a
// single touching point T.
int nk_pln_cne_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_SRF_PLN* anaA,
                   const NK_SRF_CNE* anaB, double tol, double* P, double* Q, double* R,
                   double* S, double* P2, double* R2, double* T);

// nk_xss_ana.cpp: analytic pairs ahead of the general pipeline. Kinds are
// those of nk_srf_ana_kind: 1 plane, 21 planar quad, 2 cylinder, 3 cone, 4
// sphere, 5 torus. nk_xss_ana: non-zero when the pair was settled (common
// region or closed form), 0 for the general pipeline (also for a NULL
// header). nk_xss_ana_coinc: 1 when the pair coincides (its common region
// then fills the header), else 0. nk_srf_ana_coinc: 1 coincident within
// tol, 0 not or kinds that do not go together (a plane kind only with a
// plane kind, others only with their own), -1 when either is not
// analytic (two free-form surfaces: 1 when nk_srf_swept_coinc finds them
// one swept surface, else -1); *measure the deviation where one is computed; a description
// that cannot be built sets *err (answer 0). The cone and torus tests: 1
// or 0.
int nk_xss_ana_coinc(NK_XSS_3D_HEADER* xss3d, double tol, int* err);
int nk_srf_ana_coinc(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double* measure, int* err);
int nk_cne_cne_coinc(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double* measure, int* err);
int nk_tor_tor_coinc(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double* measure, int* err);
// Whether srfA about uvA and srfB about uvB lie on each other within tol,
// whatever their kinds: a free-form surface flat, cylindrical or of one
// profile with the other over part of its extent. Each free-form surface's
// patch (knot cell) holding its point is sampled, all over against an
// analytic surface (closed-form distance), on a small grid about the point
// against another free-form one (a projection from the other's point):
// every sample must lie on the other surface. The surfaces' coordinates
// are polynomials (rational) over a patch, so a patch lying on the other
// surface about a point lies on it all over.
// 1 or 0; 0 also when a point is outside its domain or a sample fails.
int nk_srf_coinc_near(const double* uvA, NK_SURFACE* srfA, const double* uvB, NK_SURFACE* srfB,
                      double tol);
// nk_ana_rel.cpp: nk_srf_swept_coinc: 1 when each surface is a profile
// swept along straight parallel lines (every line of control points
// straight along one direction, weights a profile factor times a sweep
// factor) and the two profiles are one curve, the same up to an affine
// change of parameter (either sense), or one closed curve wrapped on
// uniform knots taken round from another start (either way round), points
// within tol across the
// direction: the surfaces then lie on one surface swept along that
// direction, and coincide wherever both extend. -1 (not known) otherwise.
// *measure the summed deviations.
int nk_srf_swept_coinc(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double* measure);

// nk_xss_ovl.cpp: the common region of two coincident surfaces.
// Boundary loop of a surface: slot i holds side i (0 v = vmin, 1 u = umax,
// 2 v = vmax, 3 u = umin) as a 3-D curve and as a 2-D parameter line, NULL
// for a side collapsed to a pole. Unreversed the loop runs (umin, vmin),
// (umax, vmin), (umax, vmax), (umin, vmax); reversed the other way.
// One overlap of a side spline of A with one of B, in a ring.
struct NK_XSS_OVL {
    NK_XSS_OVL* next;
    NK_XSS_OVL* prev;
    int32_t ia;        // side of A
    int32_t ib;        // side of B
    NK_SPLINE* sA;     // spline of A's side curve (borrowed)
    NK_SPLINE* pA;     // the matching spline of its parameter line
    NK_SPLINE* sB;
    NK_SPLINE* pB;
    int32_t sense;     // +1 same way, -1 opposite
};
void nk_srf_dom_corners(NK_SURFACE* srf, double* umin, double* vmin, double* umax,
                        double* vmax);
// +1 or -1 for analytic pairs (planes by their normals, other kinds by the
// senses of their descriptions; 0 for a plane against another kind or a
// missing description); for other surfaces 1 when the normals at the
// domain centres agree, else 0.
int nk_srf_same_sense(NK_SURFACE* srfA, NK_SURFACE* srfB, int* err);
void nk_srf_bnd_loop(NK_SURFACE* srf, int reversed, NK_CURVE** crv, NK_CURVE** pcrv);
// Splits the side curves (and their parameter lines) that P lies on
// inside, within tol.
void nk_xss_split_at_pt(const double* P, double tol, NK_CURVE** crv, NK_CURVE** pcrv, int* err);
// 1 when the crossing x of xcc's curves is a clean interior crossing.
int nk_xss_xing_ok(const NK_XCC_HEADER* xcc, const NK_CCXD* x);
void nk_xss_ovl_add(NK_XSS_OVL** ring, int ia, int ib, NK_SPLINE* sA, NK_SPLINE* sB,
                    NK_SPLINE* pA, NK_SPLINE* pB, int sense);
void nk_xss_ovl_free(NK_XSS_OVL** ring);
// The first record naming spline as sA (which 0) or sB (which 1) with the
// sense; NULL when none.
NK_XSS_OVL* nk_xss_ovl_find(NK_XSS_OVL* ring, const NK_SPLINE* spline, int which, int sense);
// 1 when P lies within tol of an end of a spline of the curves: Q that end,
// uv the same end of the matching parameter spline.
int nk_xss_pt_on_bnd_end(const double* P, double tol, NK_CURVE** crvs, NK_CURVE** pcrvs,
                         double* Q, double* uv);
// 1 when P lies within tol of the start of a curve of the list or of the
// end of one of its splines.
int nk_xss_pt_near_crv_ends(const double* P, double tol, NK_CRVS_LIST* crvs);
// Both boundary loops split at corners and crossings, and the ring of
// their overlapping side splines (NULL when none or on error; *reversed 1
// when B's loop runs the other way). The curves belong to the caller.
NK_XSS_OVL* nk_xss_bnd_overlaps(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_CURVE** crvA,
                                NK_CURVE** crvB, NK_CURVE** pcrvA, NK_CURVE** pcrvB, double tol,
                                int* reversed, int* err);

// nk_srf_iso_len.cpp: the mean two-chord length of count iso-curves (count
// < 1 counts as 1) spaced evenly inside the domain: at constant u (dir
// non-zero, curves running in v) or at constant v (dir 0).
double nk_srf_avg_iso_len(NK_SURFACE* srf, int dir, int count);

// nk_sh_join.cpp: a second shell-like object sewn onto a copy of the first
// (nk_join_sh_sh), or a face added to a copy of a shell (nk_join_face_sh),
// trying once more with the second operand turned over. 0 with *out the
// joined shell; -1 bad input (NULL, the same object, one owning the other)
// or a failed conversion; -2 nothing could be joined; -99 the joined shell
// failed the kernel check.
int nk_join_sh_sh(void* a, void* b, NK_SHELL** out);
int nk_join_face_sh(void* f, void* s, NK_SHELL** out);

// ---- nk_srfd.cpp: splines in plane parameters, the pedge fit wrapper ----------
// A new 2-D spline with bs's degree, knots and weights whose control points
// are the plane parameters (nk_pln_pt_uv on f's surface and axes; f's P and
// uv unused) of bs's; NULL when err is set or bs is not a 3-D spline.
NK_SPLINE* nk_bs_to_plane_uv(NK_SPLINE* bs, const NK_PLN_FRAME* f, int* err);
// The parameter curve on srf of bs over its whole domain, fitted from 8
// samples within tol into *out: 1 made, -1 not.
int nk_pedge_fit(NK_SPLINE* bs, NK_SURFACE* srf, double tol, NK_SPLINE** out);

// Solvers of the cone pairs, in the cone's axis frame (apex at the origin,
// axis z, k = cot of the half angle):
// spine points X of the unit circle (centre c, unit axis w) whose cone
// normal lines meet the circle square, with the tangents T: the count (at
// most 16, 3 doubles each);
int nk_cnor_circ_cne(const double* c, const double* w, double k, double* X, double* T);
// the points X = p + s w of a line (0, 1 or 2) for the cylinder pair;
int nk_cnor_line_cne(const double* p, const double* w, double k, double* X);
// the points J = w + s v of the second cone's axis (0, 1 or 2) for sign sg;
int nk_cnor_axis_cne(const double* w, const double* v, double k1, double k2, double* J, int sg);
// four unit directions square to w with z component s, s, -s, -s (0 when w
// is nearly along z);
int nk_pqd_dirs_perp(const double* w, double s, double* D);
// up to four unit directions d with d . z = +-s1 and d . v = -t / sqrt(1 + t^2):
// 0, 2 or 4 (0 and *err set on a null vector).
int nk_pqd_dirs2(const double* v, double s1, double t, double* D, int* err);

// ---- nk_half_tube.cpp: offset of a curve on a face -----------------------------
// The offset of crv3d (on the face; pcrv the same curve in the surface's
// parameter space) within the face by dist: side mode 0 (the side of N x T,
// N the face's normal, T the curve's tangent) or 1, or from the pick point
// for mode 2 (the pick's distance too when dist is not positive). The
// joined 3-D curve of the pieces inside the face, or NULL with *none 1; the
// intersection's error word into *err.
NK_CURVE* nk_face_crv_offset(NK_FACE* face, NK_CURVE* crv3d, NK_CURVE* pcrv, int mode,
                             const double* pick, double dist, double tol_a, double tol_b,
                             int* none, int* err);

// ---- nk_half_tube.cpp: the half-tube surface -----------------------------------
// A procedural surface swept by a circular arc of radius r (or law(u)) around
// a base lying on srf: the curve crv in srf's parameter space, or with crv
// NULL the domain side `side` (0 v = vmin, 1 u = umax, 2 v = vmax, 3 u = umin);
// the arc runs from angle a0 to a1, measured from the surface's in-plane side
// direction toward its normal. The arc takes two v spans from an angle of
// 3.142592653589793 on. srf must outlive the tube; crv and law are copied.
// NULL on failure (no curve and a side outside 0..3, a range not
// increasing).
NK_SURFACE* nk_half_tube(NK_SURFACE* srf, NK_SPLINE* crv, int side, NK_SPLINE* law, double r,
                         double a0, double a1);
// The tube's evaluation, box and free operations: derivative orders up to 3
// each way (1, 0 above or when a unit vector degenerates); the box of the
// iso-curves at the arc's ends widened by (1 - cos(half the angle)) r (0,
// 1 without the tube's record).
int nk_tube_eval(double u, double v, int du, int dv, NK_SURFACE* tube, double** D);
int nk_tube_box(NK_SURFACE* tube, int span_only, NK_MMBOX* box);
void nk_tube_free(NK_PRC** rec);
// The surface's intersection with a half tube around a curve on it: the
// first curve segment's 3-D curve and surface parameter curve, one spline
// each, running and parametrised along the tube's base. 0 made, 1 not;
// *err from the intersection.
int nk_x_srf_tube(NK_SURFACE* srf, NK_SURFACE* tube, double eps, double ftol, NK_CURVE** crv3d,
                  NK_CURVE** pcrv, int* err, void* spare);
// Extends a curve lying on a face at one end (0 start, 1 end) to the face's
// boundary along the face's normal section through that end, replacing
// *crv (nk_half_tube.cpp): 0 joined; 2 the end is not inside the face
// (nothing to extend); 1 nothing joined. *crv is unchanged unless 0.
int nk_crv_ext_to_fbnd(NK_FACE* face, NK_CURVE** crv, int end, double tol_a, double tol_b,
                       void* data);

// ---- nk_half_tube.cpp: parameter curves fitted to 3-D curves -----------------------
// The parameter curve on srf of a 3-D curve lying on it (or, for a curve off
// it, of its nearest points), over the curve's domain, fitted within half
// tol (never below the distance tolerance); NULL when the fit fails.
NK_CURVE* nk_crv_fit_pcrv(NK_SURFACE* srf, NK_CURVE* crv, double tol);
