// nk_topology.h: the kernel's topology and face intersection: curve-curve
// and curve-surface intersection, span-box trees, ray crossings and cuts of
// loops, shell fillets, face slicing, zero sets, splitting and cutting
// faces and shells, the builders and boxes of the topology records.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_BOUNDARY; struct NK_CCXD; struct NK_CP_LIST; struct NK_CSXD;
struct NK_CURVE; struct NK_FACE; struct NK_MMBOX; struct NK_NODE;
struct NK_PLY_DAT; struct NK_SHELL; struct NK_SNODE; struct NK_SPANBOX;
struct NK_SPLINE; struct NK_SURFACE; struct NK_TEDGE; struct NK_TEDL;
struct NK_XCC_HEADER; struct NK_XCS_HEADER; struct NK_XSS_3D_HEADER;
struct NK_XSS_HEADER; struct NK_SRF_ANA; struct NK_ASSEMBLY; struct NK_CRVS_LIST;
struct NK_PART; struct NK_XSS_CELL; struct NK_XSS_PCLASS; struct NK_XSS_PSEG; struct NK_XSS_SEG;

// ---- curve-curve intersection within a tolerance ----------------------------
void nk_free_xcc_header(NK_XCC_HEADER** xcc);  // the header and its ring; clears it
void nk_del_ccxd(NK_CCXD** ccxd);              // unlinks and frees one record
// The sorted ring of intersections of the header's curves within eps (raised
// to 1e-6). err 1 a curve with unconnected pieces, 4 dimensions differ, 2 the
// closed-form worker failed, 3 the subdivision failed.
void nk_xcc_eps(NK_XCC_HEADER* xcc, int* err);
// Knot, tangent and least-distance flags of every record; err 1 for a zero
// tangent.
void nk_xcc_classify(NK_XCC_HEADER* xcc, int* err);
// -1 a before b, 1 after, 0 the same intersection (parameters within
// 1e-10); may set a->s to b->s.
int nk_ccxd_cmp(NK_CCXD* a, const NK_CCXD* b);
// Inserts *ccxd at its sorted place from *cursor, or merges it into an
// equal record and frees it (clearing *ccxd); *cursor follows.
void nk_ccxd_insert(NK_XCC_HEADER* xcc, NK_CCXD** cursor, NK_CCXD** ccxd);
// Moves every record of *ring into the header's ring with merging.
void nk_xcc_move(NK_XCC_HEADER* xcc, NK_CCXD** ring);
// Closed forms when a current spline is a line or a circle: 1 handled
// (records added), 0 not; err 1 when a step failed.
int nk_xcc_eps2(NK_XCC_HEADER* xcc, int* err);
// Segment a against segment b (swap 1: a is the header's curve B); 1, or 0
// with err 1.
int nk_xcc_line_line(NK_XCC_HEADER* xcc, NK_SPLINE* a, NK_SPLINE* b, int swap, int* err);

// ---- curve-surface intersection records --------------------------------------
void nk_free_xcs_header(NK_XCS_HEADER** x);  // the header and its ring; clears it
void nk_free_csxd(NK_CSXD** ring);           // every record; clears the pointer
void nk_del_csxd(NK_CSXD** csxd);            // unlinks and frees one record
// A fully flagged record (ring of one, from and to -2) for the point at t
// of the one-span bez and the surface point at (u, v); NULL outside the
// span or the domain. *err 1 when the surface has no signed distance.
NK_CSXD* nk_csxd_make(double t, double u, double v, NK_SPLINE* bez, NK_SURFACE* srf, int* err);
// Provisional side codes converted; domain-edge sides of tangential records.
void nk_xcs_gen_sides(NK_XCS_HEADER* x);
// Removes duplicates and overlap interiors; repairs sides at a seam.
void nk_xcs_clean(NK_XCS_HEADER* x);
// Removes the records strictly inside an overlap (within on both sides,
// after one that leaves within).
void nk_xcs_ovl_inner(NK_XCS_HEADER* x);
// Signed distance of P from a plane, cylinder, cone, sphere or torus (by
// its analytic description); *err 1 for other surfaces.
double nk_srf_ana_sdist(const double* P, NK_SURFACE* srf, int* err);
// The same with the surface's analytic description a already fetched
// (nk_srf_ana_get, of a surface of analytic kind): *err 1 when a is NULL.
double nk_srf_ana_sdist_a(const double* P, const NK_SURFACE* srf, const NK_SRF_ANA* a, int* err);

// ---- intersection utilities -------------------------------------------------
// Angles t in [0, 2 pi], ascending, where a(cos t)^2 = sin^2 t b(cos t)^2
// (a, b power form of degrees na, nb); angles needs room for two per root
// (2 max(na, nb + 1) + 2 in all). The count, -1 when the polynomial vanishes.
int nk_trig_poly_roots(const double* a, int na, const double* b, int nb, double* angles);
// 1 when pts[n] lies farther than 1e-6 from each of pts[0 .. n-1].
int nk_q_pt_unique(const double* pts, int n);
// Appends the new curve points of the header's records (while *count < cap),
// then frees its ring.
void nk_xcs_collect_pts(NK_XCS_HEADER* xcs, double* pts, int* count, int cap);
// Distance from P to the line through Q with unit direction D (n <= 3).
double nk_pt_line_dist(const double* P, const double* Q, const double* D, int n);
// Seed points of two surfaces from their iso-curves against each other
// (at most cap points); 0 on err.
int nk_x_srf_isocrvs(NK_SURFACE* srfA, NK_SURFACE* srfB, double* pts, int cap, int* err);
// 1 the surfaces coincide, -1 they agree to second order at the points, 0
// otherwise and on err.
int nk_srf_coinc_at(const double* uvA, NK_SURFACE* srfA, const double* uvB, NK_SURFACE* srfB,
                    double tol, int* err);
int nk_srf_contact2(const double* uvA, NK_SURFACE* srfA, const double* uvB, NK_SURFACE* srfB,
                    int* err);

// ---- curve-surface intersection and ray hits on surfaces --------------------
struct NK_SPANBOX;  // node of a span-box tree (below)
// Fills the header's ring with the places where the curve comes within eps
// of the surface. err 0; 1 the closed-form path failed, 2 the general path.
// Given tree addresses receive the trees the general path used. 1 when the
// worker ran, 0 when the boxes are apart.
int nk_x_cs_eps(NK_XCS_HEADER* xcs, int* err);
int nk_x_cs_eps_bx(NK_XCS_HEADER* xcs, int* err, NK_SPANBOX** ctree, NK_SPANBOX** stree);
// Closed forms of one Bezier span against an analytic surface. Roots are
// span parameters (ascending); a count of -1 means the polynomial vanishes.
// Each root array needs room for nk_bez_roots_cap(degree) entries. The
// *_roots builders answer 0, or 1 when the span's degree is beyond 32.
int nk_bez_roots_cap(int m);
int nk_bez_pln_roots(NK_SPLINE* bez, const double* O, const double* N, double* roots, int* nc,
                     double* xroots, int* nx);
int nk_bez_cyl_roots(NK_SPLINE* bez, const double* A, const double* D, double r, double* roots,
                     int* nc, double* xroots, int* nx);
int nk_bez_cone_roots(NK_SPLINE* bez, const double* B, const double* D, double r, double L,
                      double* roots, int* nc, double* xroots, int* nx);
// Against a sphere (a circle in 2-D); radius 0 gives the exact hits of Q
// (crossing roots) and the stationary points of the distance to Q.
int nk_bez_sph_roots(NK_SPLINE* bez, const double* Q, double r, double* roots, int* nc,
                     double* xroots, int* nx);
int nk_bez_tor_roots(NK_SPLINE* bez, const double* Q, const double* D, double R, double r,
                     double* roots, int* nc, double* xroots, int* nx);
// Drops an end root (0 or 1) that the polynomial p does not really have, then
// maps the roots from [0, 1] to the span's knot interval.
void nk_bez_roots_map(NK_SPLINE* bez, const double* p, int d, double a, double b, double* roots,
                      int* n);
void nk_bez_par_map(NK_SPLINE* bez, double* t, int n);
// Per kind: roots and their records in hdr's ring; *err 0, 1 no analytic
// description, 2 a record failed, 3 the span's degree is beyond 32.
int nk_xcs_bez_pln(NK_SPLINE* bez, NK_XCS_HEADER* hdr, double* roots, int* nc, double* xroots,
                   int* nx, int* err);
int nk_xcs_bez_cyl(NK_SPLINE* bez, NK_XCS_HEADER* hdr, double* roots, int* nc, double* xroots,
                   int* nx, int* err);
int nk_xcs_bez_cone(NK_SPLINE* bez, NK_XCS_HEADER* hdr, double* roots, int* nc, double* xroots,
                    int* nx, int* err);
int nk_xcs_bez_sph(NK_SPLINE* bez, NK_XCS_HEADER* hdr, double* roots, int* nc, double* xroots,
                   int* nx, int* err);
int nk_xcs_bez_tor(NK_SPLINE* bez, NK_XCS_HEADER* hdr, double* roots, int* nc, double* xroots,
                   int* nx, int* err);
int nk_xcs_add_roots(NK_SPLINE* bez, NK_XCS_HEADER* hdr, int nc, const double* roots, int nx,
                     const double* xroots);
int nk_xcs_bez_ends(NK_SPLINE* bez, NK_XCS_HEADER* hdr, int* err);
int nk_xcs_knot_lines(NK_SPLINE* bez, NK_XCS_HEADER* hdr, int* flag);
int nk_xcs_ana_sides(NK_CSXD* ring, double eps, NK_SPLINE* bez, NK_SURFACE* srf,
                     const double* roots, int nc, const double* xroots, int nx);
int nk_xcs_bez_ana(NK_SPLINE* bez, NK_XCS_HEADER* xcs, int* flag);
int nk_xcs_bs_ana(NK_SPLINE* bs, NK_XCS_HEADER* xcs, int* flag);
// Inserts rec into the header's ring in ascending t: 1, or 0 when it was
// folded into a record at its parameter (the caller frees rec).
int nk_xcs_add(NK_CSXD* rec, NK_XCS_HEADER* xcs);
// Moves every record of *ring into the header, freeing folded ones.
void nk_xcs_ring_add(NK_XCS_HEADER* xcs, NK_CSXD** ring);
// from -2 at the curve's start, to -2 at its end.
void nk_xcs_mark_ends(NK_XCS_HEADER* xcs);
// A parameter point on a pole side moved to the middle of that side: 1.
int nk_xcs_pole_uv(NK_SURFACE* srf, double* uv);
// Removes records inside an overlap and merges near pairs bounding a tiny
// piece, with the span's and the patch's ranges.
void nk_csx_ring_clean(NK_SPLINE* span, NK_SURFACE* patch, NK_CSXD** ring, double eps);

struct NK_XSS_PATCH;
// ---- curve-curve closed forms for lines and circles --------------------------
// Nearest points of P on a Bezier span: the nearer end always; an interior
// point when found.
struct NK_BEZ_NEAR {
    double te, Pe[3], de;  // the nearer end: parameter, point, distance
    int32_t found;         // 1 when an interior point was found
    double t, P[3], d;
};
int nk_bez_near_pt(const double* P, NK_SPLINE* bez, NK_BEZ_NEAR* rec);
// Span parameters where the span meets the line P + sD (or the circle)
// or its distance is stationary: the count, -1 when the span lies on it.
// roots needs room for nk_bez_roots_cap(degree) entries.
int nk_bez_line_roots(NK_SPLINE* bez, const double* P, const double* D, double* roots);
int nk_bez_circ_roots(NK_SPLINE* bez, const double* C, const double* N, double R, double* roots);
// A Bezier span against a segment (err 1 dimensions differ, 2 a step
// failed) and against one circular arc span (err 1, 2 the general
// intersection failed, 3 classification); swap 1 when the span is the
// header's curve B.
int nk_xcc_bez_line(NK_XCC_HEADER* xcc, NK_SPLINE* span, NK_SPLINE* line, int swap, int* err);
int nk_xcc_bez_arc(NK_XCC_HEADER* xcc, NK_SPLINE* span, NK_SPLINE* arc, int swap, int* err);
// 0 when the segment P0-P1 lies eps or farther from the arc span's
// bounding rectangle, else 1.
int nk_xcc_arc_line_near(NK_SPLINE* arc, const double* P0, const double* P1, double eps);
// Refines *t toward a stationary point of the distance to the circle.
void nk_bez_tor_newton(double* t, NK_SPLINE* bez, const double* Q, double R, const double* D,
                       double tol, int maxit);

// ---- span-box trees ----------------------------------------------------------
struct NK_SPANBOX {
    void* span;          // NK_CBX_SPAN of a curve, NK_SBX_SPAN of a surface
    NK_MMBOX* box;
    NK_SPANBOX* parent;
    NK_SPANBOX* child0;
    NK_SPANBOX* child1;
    int32_t keep;
};
struct NK_CBX_SPAN {
    NK_SPLINE* bs;
    NK_NODE* node;       // NULL when the range counts whole splines
    int32_t count;
    int32_t index;       // 1-based position of bs in the curve's ring
};
struct NK_SBX_SPAN {
    NK_SNODE* node;      // lower-left node of the first span
    int32_t nu, nv;      // non-zero spans in u and v
    NK_XSS_PATCH* patch; // a single span's patch cache, made on its first pair, freed with the node
    int32_t npatch;      // on a root: the patches its leaves keep
};
struct NK_CBX_PAIR {
    NK_CBX_PAIR* next;
    NK_SPANBOX* a;
    NK_SPANBOX* b;
};
NK_SPANBOX* nk_bld_cbx(NK_CURVE* crv);
int nk_cbx_split(NK_SPANBOX* node, int* n, NK_SPANBOX** out, int dim);
NK_SPANBOX* nk_free_cbx(NK_SPANBOX* node, int dim);
void nk_cbx_pair_push(NK_SPANBOX* a, NK_SPANBOX* b, NK_CBX_PAIR** top);
int nk_cbx_pair_pop(NK_SPANBOX** a, NK_SPANBOX** b, NK_CBX_PAIR** top);
// A pair of curve spans for nk_x_span_span.
struct NK_SPAN_PAIR {
    double eps;
    NK_PLY_DAT* pdA;
    NK_PLY_DAT* pdB;
    NK_CCXD* ccxd0;      // the results, s on A and t on B
};
int nk_x_span_span(NK_SPAN_PAIR* pair, int* err);
// 1 when bsB runs along the whole of bsA within eps in the same direction,
// -1 in the opposite one, 0 otherwise; *dev the largest deviation seen.
int nk_bs_coinc(NK_SPLINE* bsA, NK_SPLINE* bsB, double eps, int* err);
int nk_bs_coinc_dev(NK_SPLINE* bsA, NK_SPLINE* bsB, double eps, double* dev, int* err);

// 1 when the parallelograms P + x a + y b (x in [0, la], y in [0, lb]; unit
// edges, unit normal N) and Q + x c + y d (normal M) come within tol.
int nk_pgram_near(const double* P, const double* a, const double* b, double la, double lb,
                  const double* N, const double* Q, const double* c, const double* d, double lc,
                  double ld, const double* M, double tol);

// ---- ray crossings of loops in parameter space --------------------------------
// Crossings of the ray from (u, v) towards increasing v with te's pedge: a
// count, or -1 when (u, v) lies on the pedge; *err 1 when a spline test
// failed (that spline then counts nothing).
int nk_te_ray_cross(double u, double v, NK_TEDGE* te, int* err);
// One spline with u strictly inside its u-range: 1 crossing above, 0 none,
// -1 on the spline; *err 2 when an evaluation failed.
int nk_bs_ray_cross(double u, double v, NK_SPLINE* bs, int* err);
// The contribution of bs's end point when it lies within tol of the line
// through u: 1 the boundary passes the line above the point, 0 not (or it
// touches and turns back), -1 the point lies on a run along the line.
int nk_bs_ray_end(double u, double v, NK_SPLINE* bs, NK_TEDGE* te, double tol);
// Where u lies against a span running from a to b in u: -2 before, -1 at a,
// 0 inside, 1 at b, 2 beyond (within tol).
int nk_span_u_class(double u, double a, double b, double tol);
// The v of a pedge spline (monotone in u) at u, by bisection of its
// parameter: 0, -1 when an evaluation failed.
int nk_bs_v_at_u(NK_SPLINE* bs, double u, double* v);
// Box (u, v) of a spline's first and last control points.
void nk_bs_end_box(const NK_SPLINE* bs, double* mn, double* mx);

// ---- fillets between shells ------------------------------------------------------
// The rolling-ball fillet between two faces (or rings of faces): the shell
// of fillet faces, NULL when none. rA, rB are the signed offsets of the two
// faces, ftol the fillet tolerance, sin_ang the sine of the angle
// tolerance; mode 1 the fillet only, 2 also the face rings trimmed along the
// rails (returned through faceA and faceB, which may be consumed). err: 0;
// 1 / 2 offset of A / B failed; 3 no segments; 4 no fillet face; 5 ring A
// not trimmed; 6 ring B not trimmed; 7 neither, or a trimming failure.
NK_SHELL* nk_fil_sh(NK_FACE** faceA, NK_FACE** faceB, double rA, double rB, double ftol,
                    double sin_ang, int side, int mode, int* err, int* err2);

// ---- face slicing along new trimmed-edge pieces, the general trim ----------------
// Splits the faces of the ring holding faces along the pieces (the new
// faces join the ring): *n the pieces used, *unresolved those that could
// not be used, *err HR_CANCEL on cancel. 0, or non-zero on failure.
int nk_face_slice_tedls(NK_FACE* faces, double tol, double tol2, NK_TEDL* tedls, int* n,
                        int* unresolved, int* err);

// ===== zero sets of scalar functions on surfaces =============================

// A function builder: from a one-span Bezier patch (3-D; rational patches
// homogeneous) a new scalar patch (dim 1, not rational, on [0, 1] x [0, 1])
// whose zero set is the wanted curve on the patch; NULL on failure. The
// tracer owns what it is given back.
typedef NK_SURFACE* (*NK_ZERO_FN)(NK_SURFACE* patch, void* data);
// Data of the builders (the caller's).
struct NK_ZERO_PLANE {
    double P[3];  // a point of the plane
    double N[3];  // its normal
};
struct NK_ZERO_SILHOUETTE {
    double V[3];  // the view direction (w 0) or the eye point (w 1)
    double w;
};
struct NK_ZERO_ISOCLINE {
    const double* a;  // two directions (3 doubles each, made unit)
    const double* b;
    const double* c;  // the constant
};

// Bernstein arithmetic on one-span patches; c is a patch's coordinate count,
// the weight included. nk_bez_dot: a new scalar patch of the dot products of
// the control points (c coordinates) with v. nk_bez_fill: every control
// point := v. nk_bez_diff_u (_v): the differences of neighbouring points
// along u (v) as a patch of degree max(m - 1, 1) (degree 1: both rows the
// one difference), S's dimension and rational flags. nk_bez_mul_add:
// R[ir] += x A[ia] B[ib] as a product of polynomials (an index at or past a
// patch's coordinate count stands for the constant 1); R's degrees must be
// the sums of A's and B's, else nothing. nk_bez_normal: the 3-D patch
// Su x Sv of differences (for a rational patch the cross product of the
// numerators of the rational partials, the weight times the normal).
NK_SURFACE* nk_bez_dot(NK_SURFACE* S, const double* v);
void nk_bez_fill(NK_SURFACE* S, const double* v);
NK_SURFACE* nk_bez_diff_u(NK_SURFACE* S);
NK_SURFACE* nk_bez_diff_v(NK_SURFACE* S);
void nk_bez_mul_add(NK_SURFACE* A, int ia, NK_SURFACE* B, int ib, double x, NK_SURFACE* R, int ir);
NK_SURFACE* nk_bez_normal(NK_SURFACE* S);

// Builders (NK_ZERO_FN). Isocline (NK_ZERO_ISOCLINE): 2 (N.A)(N.B) - (A.B +
// c) |N|^2 with A, B the unit directions; NULL for a zero direction.
// Silhouette (NK_ZERO_SILHOUETTE): vanishes where the normal is perpendicular
// to V - w S; for a plain patch viewed along V it is (Su x Sv) . V, else
// T . (w_S V - w X) with T the normal patch. Plane section (NK_ZERO_PLANE;
// any 3-D surface, its knots kept): N . X - N . P at each control point,
// N . Xw - (N . P) w for rational points.
NK_SURFACE* nk_zero_fn_isocline(NK_SURFACE* S, void* data);
NK_SURFACE* nk_zero_fn_silhouette(NK_SURFACE* S, void* data);
NK_SURFACE* nk_zero_plane(NK_SURFACE* srf, void* data);

// The zero-set tracers: the zero set of fn on the header's srfB, as curves
// added to the 3-D header's x_crvs, or as curve segments (3-D curve and
// parameter curve on srfB, cseg0) of the parameter-space header, which
// traces within eps and fits within ftol. Callers pass mode 1. 0, or the
// error code also left in *err.
int nk_zero_set_3d(NK_XSS_3D_HEADER* xss3d, NK_ZERO_FN fn, void* data, int mode, int* err);
int nk_zero_set_eps(NK_XSS_HEADER* xss, NK_ZERO_FN fn, void* data, int mode, int* err);

// ---- cuts of loops by lines of constant u or v ----------------------------------
// Every value where the loops of the ring from bnd0 meet the line u = const
// (v = const), sorted into two 1-D lists made when NULL: cross (crossings
// and vertex touches) and along (ends of runs along the line and touches
// judged tangential); values are clamped to the surface's range. *err 1
// when a line-spline cut failed. Returns 0.
int nk_bnds_ucut(double u, NK_BOUNDARY* bnd0, NK_CP_LIST** cross, NK_CP_LIST** along, int* err);
int nk_bnds_vcut(double v, NK_BOUNDARY* bnd0, NK_CP_LIST** cross, NK_CP_LIST** along, int* err);
// The same, answering 1 at once (lists unclamped) when a value lies strictly
// within hw of centre; 0 after a full pass.
int nk_bnds_ucut_w(double u, NK_BOUNDARY* bnd0, NK_CP_LIST** cross, NK_CP_LIST** along, double hw,
                   double centre, int* err);
int nk_bnds_vcut_w(double v, NK_BOUNDARY* bnd0, NK_CP_LIST** cross, NK_CP_LIST** along, double hw,
                   double centre, int* err);
// One trimmed edge's share of the cut (1 on a window hit).
int nk_te_ucut(double u, NK_TEDGE* te, NK_CP_LIST** cross, NK_CP_LIST** along, double hw,
               double centre, int* err);
int nk_te_vcut(double v, NK_TEDGE* te, NK_CP_LIST** cross, NK_CP_LIST** along, double hw,
               double centre, int* err);
// Values of a 1-D list moved into the range of bnd0's face's surface in
// direction dir (0 u, 1 v): the count moved; 0 when anything is missing.
int nk_cpl_clamp_dom(NK_CP_LIST** cpl, NK_BOUNDARY* bnd0, int dir);
// The line u = const (v = const) against one pedge spline: 1 with the cut's
// v (u) and spline parameter t, 0 when the control points never reach the
// line or on error (*err 2: no extent across the line or a failed
// evaluation).
int nk_bs_ucut(double u, NK_SPLINE* bs, double* v, double* t, int* err);
int nk_bs_vcut(double v, NK_SPLINE* bs, double* u, double* t, int* err);
// The lowest cut of one loop by the line u = const: 1 when a cut with v
// below *best_v, or one carrying an end code, was found (*best_v, *te, the
// pedge parameter *t and *end updated: 0 clean, 1 at a spline end or within
// 1e-9 of a knot, 2 on a spline lying along the line); -1 when none. Slits
// are skipped; tol is not read (knot closeness is fixed). *err 1 when a
// line-spline cut failed. nk_bnd_vcut_low: the smallest u on v = const.
int nk_bnd_ucut_low(double u, NK_BOUNDARY* bnd, double tol, double* best_v, NK_TEDGE** te, double* t,
                    int* end, int* err);
int nk_bnd_vcut_low(double v, NK_BOUNDARY* bnd, double tol, double* best_u, NK_TEDGE** te, double* t,
                    int* end, int* err);

// ---- splitting and cutting faces and shells -------------------------------------
// Frees every record of a ring (or NULL-ended chain) of NK_TEDLs with its
// tedge; the caller's pointer is left as it was.
void nk_free_tedls(NK_TEDL** tedls);
// Splits a face (ring) along a curve with the two tolerances: the count of
// new faces, which join the ring; *err non-zero on failure.
int nk_face_split_crv(NK_FACE* face, NK_CURVE* crv, double tol, double tol2, int* err);
// The part of shell A on the side that shell B's orientation selects (a
// new shell), NULL with *err non-zero on failure.
NK_SHELL* nk_sh_csec(NK_SHELL* shA, NK_SHELL* shB, double tol, int* err);
// The NK_TEDL ring of the pieces of a curve (given in parameter space, in
// 3-D, or both) that lie inside a face; flag 1: the pieces follow crv3d.
NK_TEDL* nk_crv_face_tedls(NK_FACE* face, NK_CURVE* pcrv, NK_CURVE* crv3d, double tol, int flag,
                           int* err);
// The parallel rings on faces A and B of one intersection curve, cut at the
// boundary crossings of both faces; ring B is also the result.
NK_TEDL* nk_ff_crv_tedls(NK_FACE* fA, NK_FACE* fB, NK_CURVE* crv3d, NK_CURVE* pcA, NK_CURVE* pcB,
                         double tol, NK_TEDL** ringA, NK_TEDL** ringB, int* err);
// The ring on face A of the pieces of B's boundary edges lying on A.
NK_TEDL* nk_ff_edge_overlaps(NK_FACE* fA, NK_FACE* fB, double tol, int* flag);
// Slices one face along the tedge pieces: new faces join its ring (*nnew),
// *nslit slits left; the count of new faces, -1 when nothing was cut or a
// split failed, -2 when a new tedge could not be made monotone; *err set
// on failure.
int nk_face_cut_tedls(NK_FACE* face, double tol, NK_TEDL* tedls, int* nnew, int* nslit, int* err);

// ---- nk_bld_ffsegd: segment ends of face-face intersections ------------------
// One end of a piece of intersection curve between the two faces of a pair
// entry, a record of a ring.
struct NK_FFSEGD {
    NK_FFSEGD* next;
    NK_FFSEGD* prev;
    int32_t V_id0, V_id1;  // the intersection vertex at this end
    double P[3];           // the point
    double T[3];           // unit direction of the intersection curve at P
    int32_t dir;           // sign: entering (< 0) or leaving (> 0) the faces' common region
    int32_t tcode;         // relation of the faces at P (0, +-1 tangent, +-2 coincident)
    double uvA[2], uvB[2];    // P on face A, on face B
    double duvA[2], duvB[2];  // unit parameter directions of the curve there
    int32_t sideA, sideB;  // orientation flags (0 or 1) of the two faces for this end
    NK_TEDGE* teA;         // tedge of face A under P, or NULL; borrowed
    NK_TEDGE* teB;
    double tA, tB;         // parameters of P on teA, teB
    int32_t clsA, clsB;    // boundary classification codes, 0 when inside
};
// A face pair with its known segment ends, a record of a ring.
struct NK_FFSEG_ENTRY {
    NK_FFSEG_ENTRY* next;
    NK_FFSEG_ENTRY* prev;
    NK_FACE* fA;           // borrowed
    NK_FACE* fB;
    NK_FFSEGD* segs;       // owned ring, or NULL
};
// A new record linked in before next (a ring of one for NULL); NULL
// vectors give zeros. NULL when memory runs out.
NK_FFSEGD* nk_bld_ffsegd(NK_FFSEGD* next, int V_id0, int V_id1, const double* P, const double* T,
                         int dir, int tcode, const double* uvA, const double* uvB,
                         const double* duvA, const double* duvB, int sideA, int sideB,
                         NK_TEDGE* teA, NK_TEDGE* teB, double tA, double tB, int clsA, int clsB);
// Frees every record of the ring and clears the pointer; nothing for NULL.
void nk_free_ffsegds(NK_FFSEGD** ring);
// A new entry linked in before next (a ring of one for NULL).
NK_FFSEG_ENTRY* nk_bld_ffseg_entry(NK_FFSEG_ENTRY* next, NK_FACE* fA, NK_FACE* fB,
                                   NK_FFSEGD* segs);
// Unlinks one entry, frees it with its segment ends, clears the pointer: 0,
// 1 for NULL.
int nk_free_ffseg_entry(NK_FFSEG_ENTRY** entry);
// The list of face pairs of a boolean: the head of a ring of entries sorted
// by (fA, fB) as addresses, the lowest first.
struct NK_FFSEGL {
    NK_FFSEG_ENTRY* first;  // owned ring, or NULL
    int32_t nfail;          // events whose segment ends were lost (stage 2)
    int32_t ncoinc;         // events where surfaces coincide with agreeing
                            // orientation, left to the face-face stage
};
NK_FFSEGL* nk_bld_ffsegl(NK_FFSEG_ENTRY* first);
// Frees every entry with its segment ends and the head, clears the
// pointer: 0; 1 when the pointer or the head is NULL.
int nk_free_ffsegl(NK_FFSEGL** list);
// Opens the ring and frees every entry: 1 for NULL, else 0.
int nk_free_ffseg_entries(NK_FFSEG_ENTRY* first);
struct NK_XFF_HEADER;
// A new face-face header holding the arguments; NULL when out of memory.
NK_XFF_HEADER* nk_bld_xff_header(NK_FACE* fA, NK_FACE* fB, NK_TEDL* nteAdp, NK_TEDL* nteBdp,
                                 double ftol);
// Frees the header with both rings and their tedges (not the faces) and
// clears the pointer.
void nk_free_xff_header(NK_XFF_HEADER** xff);
// A new NK_TEDL, a ring of one, every other field zero or NULL.
NK_TEDL* nk_new_tedl();

// ---- nk_face_misc.cpp: adding one face to a shell --------------------------------
// Pairs face's open edges with the shell's (tried once more turned over)
// and appends it when any paired: the number of pairs; -1 when the shell
// had no face (the face becomes its only one); 0 nothing paired (face not
// added, as it was).
int nk_sh_add_face(NK_SHELL* sh, NK_FACE* face, double tol, int* err);

// ---- nk_shtri.cpp: triangulation of faces, shells, parts and assemblies -----------
struct NK_MESH;
struct NK_MESHVERTEX;
struct NK_MESHEDGE;
// During a fill a vertex's flag marks it as still on the advancing front,
// an edge's flag as a front edge; an edge's spare bit is its crease mark.
// New meshes: a face (its sampled loops filled), all faces of a shell (NULL
// when the first face fails or the progress callback stops it), all shells
// of a part (NULL when one fails), all parts of an assembly (failed ones
// left out).
NK_MESH* nk_tri_face(NK_FACE* face);
NK_MESH* nk_tri_shell(NK_SHELL* shell);
NK_MESH* nk_tri_part(NK_PART* part);
NK_MESH* nk_tri_assembly(NK_ASSEMBLY* assembly);
// The face's loops sampled into vertices and front edges (mode 0 the face
// alone, 1 a face of a shell: tedges with a twin count as shared).
NK_MESH* nk_tri_bnd_mesh(NK_FACE* face, int mode);
// Fills the front: the number of front edges that found no third vertex;
// -1 for a NULL mesh. The mesh stays well formed either way.
int nk_tri_fill(NK_MESH* mesh, NK_FACE* face);
// Interior front candidates on the span lines and round the holes: 0 (also
// when skipped), -1 on an unusable loop box or span count.
int nk_tri_inner_pts(NK_MESH* mesh, NK_FACE* face, int label);
// Refines the span breaks t[0..n] of te into its sample list, returning
// the number of intervals; t needs room for 3 n + 3 values.
int nk_tri_te_params(NK_TEDGE* te, double* t, int n);
// Removes the samples strictly between first and last of t[0..count] when
// they all lie near the chord of te's points at t[first] and t[last]
// (within ratio times its length): the number removed, else 0.
int nk_tri_thin(double ratio, int first, int last, int count, double* t, NK_TEDGE* te);
int nk_tri_te_crease(NK_TEDGE* te);                       // 1 sharp edge between faces
int nk_tri_te_seam(NK_TEDGE* te, NK_FACE* face, int mode);  // 1 shared samples
int nk_tri_te_degenerate(NK_TEDGE* te);  // 1 neither a 3-D edge nor a twin
int nk_tri_te_pole_side(NK_TEDGE* te);   // singular code 1..4 of a degenerate tedge
// Scales the vertices' parameter coordinates by the lengths of the control net.
void nk_tri_scale_uv(NK_FACE* face, NK_MESH* mesh);
// Clips the sorted values[0..count] to [min, max]: the new last index.
int nk_tri_clip_lines(int count, double* values, double min, double max);
// Reduces the grid values[0..*last] (*last >= 5) to at most six lines.
void nk_tri_grid_lines(double* values, int* last);
int nk_tri_front_done(NK_MESHVERTEX* vertex);  // 1 when no edge of it is a front edge
// Ring relinks of an edge after (before) member.
void nk_tri_move_after(NK_MESHEDGE* member, NK_MESHEDGE* e);
void nk_tri_move_before(NK_MESHEDGE* member, NK_MESHEDGE* e);

// ---- nk_sftri.cpp: grid triangulation of a whole surface ----------------------------
// The mesh of the surface's grid of degree-split span lines; NULL on failure.
NK_MESH* nk_tri_srf(NK_SURFACE* srf);
// Spreads n break values over n + (n - 1) k slots, k equal steps inserted
// into each interval.
void nk_tri_fill_values(double* values, int n, int k);
// The new diagonal edge of the cell a, b (lower), c above b, d above a:
// a-c when |c - d| >= |a - b|, else b-d.
NK_MESHEDGE* nk_tri_diagonal(NK_MESHVERTEX* a, NK_MESHVERTEX* b, NK_MESHVERTEX* c,
                             NK_MESHVERTEX* d);

// ---- nk_x_te_fac.cpp: trimmed edge against a face -----------------------------
struct NK_TEFXD; struct NK_XSS_SEG;
// How faceX and faceE lie against each other at a common point (uvX, uvE;
// NX, NE their surfaces' unit normals before flipnorm): 0 transversal, +-1
// normals parallel, +-2 the surfaces coincide there (planes: only +-2 or
// 0); + when the oriented normals agree. 0 for missing input.
int nk_face_face_rel(NK_FACE* faceX, const double* uvX, const double* NX, NK_FACE* faceE,
                     const double* uvE, const double* NE);
// One trimmed edge against one face: the ring of meeting points along the
// edge (NULL when none); *status 0 normal end, *err a failed step.
void nk_x_te_fac(NK_TEDGE* te, NK_FACE* face, double tol, NK_TEFXD** pts, int* status, int* err);
// How face X lies against face E at a common point (NX, NE their surfaces'
// unit normals there): 0 transversal, +-1 tangent, +-2 coincident. Lives
// with the tedge-face intersection (nk_x_te_fac).
int nk_face_face_rel(NK_FACE* faceX, const double* uvX, const double* NX, NK_FACE* faceE,
                     const double* uvE, const double* NE);
// Tolerance class of a trimmed edge, 1 .. 6: which of its curves to trust.
int nk_te_tol_class(NK_TEDGE* te);

// ---- nk_x_te_ob.cpp: trimmed edges of one object against the faces of another
struct NK_TEFX; struct NK_TEFXL;
// Every tedge of A (a face or a shell) against every near face of B, the
// points added to list (entries by tedge address, points by t, merged
// within 1e-7). *err -1 for another class, 1 a stop of the progress
// ticks, else the intersection's; nothing when *err is set on entry.
void nk_x_te_ob(void* A, void* B, double tol, int twin_edges, NK_TEFXL* list, int* err);
// The curve intersected for te: its own edge; with twin_edges its twin's
// when the twin lies on another face; else NULL.
NK_CURVE* nk_te_xedge(int twin_edges, NK_TEDGE* te);
// Merges the ring *pts into te's entry (made when missing); *pts cleared.
void nk_tefx_add(NK_TEDGE* te, NK_TEFXD** pts, NK_TEFXL* list, int* err);
// te's entry, made and linked in order when missing.
NK_TEFX* nk_tefx_entry(NK_TEDGE* te, NK_TEFXL* list);
// te's entry (its twin's when te has no edge of its own), NULL when none.
NK_TEFX* nk_tefx_find(NK_TEDGE* te, NK_TEFXL* list);
// The first point of the entry within 1e-10 of t, NULL when none.
NK_TEFXD* nk_tefx_pt_at(double t, NK_TEFX* entry);
// -1 t at the start (within 1e-10), 1 at the end, 0 between, 2 NULL curve.
int nk_crv_end_class(double t, NK_CURVE* crv);
// The same on te's 3-D edge (own or twin's), else its pedge.
int nk_te_end_class(double t, NK_TEDGE* te);
// Points at a vertex of both lists' objects snapped onto their tedges' ends.
void nk_tefx_share_ends(NK_TEFXL* listA, NK_TEFXL* listB);

// ---- nk_bnd_misc.cpp: loop records kept for reuse, spans, the domain loop ---------
// A loop record for the tedge ring te0: the free list's first record taken
// out of it (btype, owner and box as they were), else a new one with btype
// -1; the tedges' owners are not set.
NK_BOUNDARY* nk_bnd_reuse(NK_TEDGE* te0, NK_BOUNDARY** freelist);
// bnd taken out of its ring and appended to *ring (an empty ring becomes
// bnd alone); nothing for NULL.
void nk_bnd_move(NK_BOUNDARY* bnd, NK_BOUNDARY** ring);
// bnd taken out of the ring from head, its te0 cleared, appended to the
// free list: the ring's head afterwards (NULL when bnd was alone); head
// unchanged when bnd is not in that ring.
NK_BOUNDARY* nk_bnd_remove(NK_BOUNDARY* bnd, NK_BOUNDARY* head, NK_BOUNDARY** freelist);
// Frees every record of the ring without its tedges; clears the pointer.
void nk_free_bnd_recs(NK_BOUNDARY** ring);
// Gives the i-th tedge of the loop (from te0) the side curve i of srf as
// its own edge (e_tol 0, revedge 0).
void nk_bnd_side_edge(int i, NK_BOUNDARY* bnd, NK_SURFACE* srf);
// Every tedge of the loop with mono 0 made monotone: their number; 0 with
// *err set at the first failure. The loop's box is recomputed after a split.
int nk_bnd_make_mono(NK_BOUNDARY* bnd, int* err);
// The same over every loop of the face.
int nk_face_te_count(NK_FACE* face, int* err);
// Spans of non-zero length over all pedge splines of the loop.
int nk_bnd_nspans(NK_BOUNDARY* bnd);
// Whether the loop is its face's surface domain rectangle: 1 counter-
// clockwise, -1 clockwise, 2 or -2 with some pedge tolerance non-zero, 0 not.
int nk_bnd_is_domain(NK_BOUNDARY* bnd);

// ---- nk_face_misc.cpp: open faces first, sewing two shells -------------------------
// The faces with an open tedge moved to the front of the ring (face0 the
// first, *last the last of them): their number; 0 (both NULL) when none.
int nk_sh_unpaired_first(NK_SHELL* sh, NK_FACE** first, NK_FACE** last);
// Shell B sewn onto shell A along their coincident open edges (tol at
// least the distance tolerance): the number of tedge pairs made; with a
// positive count B's faces join A's ring and B is left without faces; 0
// and nothing changed otherwise. *err 0.
int nk_sh_sew(NK_SHELL* shA, NK_SHELL* shB, double tol, int* err);

// ---- nk_xss_3cv.cpp: one surface-surface intersection into a header ---------------
struct NK_XSS_OVL; struct NK_XSS_PT; struct NK_XSS_CSEG;
// Runs the intersection of xss's surfaces within xss->eps into its rings:
// nothing when the boxes are farther apart than eps; boundary pieces lying
// on the other surface as curve segments (then nothing else); otherwise
// analytic pairs in closed form and the rest through the general passes.
// mode and n are not read (callers pass 0 and 1). *err set by a failing
// stage; what was made before stays in the header.
void nk_x_srf_srf_eps(NK_XSS_HEADER* xss, int mode, int n, int* err);
// The boundary stage: pieces of one surface's sides that coincide with the
// other's sides or (mode 0) lie on it tangentially become boundary segments;
// piece ends of A meeting piece ends of B where no segment ends become
// reference points (one per place). 0; *err from the projections.
int nk_xss_bnd_segs(NK_XSS_HEADER* xss, int mode, int* err);
// Both surfaces' four sides in 3-D and in parameters (pieces split where
// the other's boundary meets them) and the ring of coinciding pieces; the
// curves belong to the caller. *ptype 1 when the surfaces run the same way.
NK_XSS_OVL* nk_xss_bnd_setup(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_CURVE** A3d,
                             NK_CURVE** Apar, NK_CURVE** B3d, NK_CURVE** Bpar, double eps,
                             int* ptype, int* err);
// 1 when P lies within eps of a piece end of B's sides (sides whose box is
// farther skipped): PB that end, uvB its parameters; else 0.
int nk_xss_corner_match(const double* P, double eps, NK_CURVE** B3d, NK_CURVE** Bpar,
                        double* PB, double* uvB);
// 1 when the parameter curve pcrv on X lies on Y within eps with parallel
// normals (within 1.5 angle tolerances) at n samples (n <= 0: 1).
int nk_xss_pcrv_tangent(NK_SURFACE* X, NK_SURFACE* Y, double eps, NK_CURVE* crv,
                        NK_CURVE* pcrv, int n);
// Side codes of a boundary point on X (side 0..3, -1 none) against Y: +-10
// (sign: the normals agree) on the side of Y's material, else 0.
void nk_xss_side_codes(NK_SURFACE* X, NK_SURFACE* Y, int side, const double* uvX,
                       const double* uvY, const double* T, int* lhs, int* rhs);
// A point record (ring of one) at the start (end 0) or end (1) of the three
// curves; codes (may be NULL) receives lhsA, rhsA, lhsB, rhsB there.
NK_XSS_PT* nk_xss_bld_pt(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_CURVE* c, NK_CURVE* a,
                         NK_CURVE* b, int sideA, int sideB, int end, int V_id, int* codes);
// The vertex number of a parameter segment's end within eps of P, else 0.
int nk_xss_pseg_end_id(const double* P, double eps, NK_XSS_HEADER* xss);
// One boundary segment as a parameter segment and a curve segment taking
// over c, a, b (freed on failure): the curve segment, or NULL.
NK_XSS_CSEG* nk_xss_add_bnd_seg(NK_XSS_HEADER* xss, NK_CURVE* c, NK_CURVE* a, NK_CURVE* b,
                                int sideA, int sideB, int* vcount, int ptype);

// ---- nk_face_tedls.cpp: per-face lists of new tedges and their chains -------------
// A chain: a NULL-ended, doubly linked sequence of NK_TEDLs from head to
// tail whose tedges are linked the same way, each record's end vertex
// being the next one's start vertex. Chain records of a face form a
// NULL-ended, doubly linked list.
struct NK_TEDL_CHAIN {
    NK_TEDL_CHAIN* next;
    NK_TEDL_CHAIN* prev;
    NK_TEDL* head;  // owned records, from head ...
    NK_TEDL* tail;  // ... to tail
};
// One face's entry of a per-face list: a ring sorted by face address, the
// lowest first. The list owns entries, chains and NK_TEDLs; the tedges are
// owned by the records until the faces are rebuilt.
struct NK_FACE_TEDLS {
    NK_FACE_TEDLS* next;
    NK_FACE_TEDLS* prev;
    NK_FACE* face;          // borrowed
    NK_TEDL_CHAIN* chains;  // first chain record, or NULL
};
// The face's entry, inserted in order when missing; NULL for NULL list.
NK_FACE_TEDLS* nk_face_tedls_entry(NK_FACE* face, NK_FACE_TEDLS** list);
// Moves every record of the ring into the entry, gathered (unordered, the
// tedges not linked) in its first chain.
void nk_face_tedls_push(NK_TEDL* ring, NK_FACE_TEDLS* entry);
// Rebuilds the chains of every entry from their records. Chains are joined
// only at a vertex with exactly two record ends (one arriving, one leaving)
// and never across an end on an existing tedge (ote set), so each chain
// runs from boundary vertex to boundary vertex, to a branching vertex, or
// is closed (its links left open).
void nk_face_tedls_chain(NK_FACE_TEDLS** list);
// Frees every entry, chain and record, with with_tedges also the records'
// tedges; the pointer becomes NULL.
void nk_free_face_tedls(NK_FACE_TEDLS** list, int with_tedges);
// Unlinks the chain record from its list (neighbours joined), frees its
// records (with with_tedges their tedges) and the record; pointer cleared.
// The caller moves its entry's first-chain pointer on first.
void nk_free_tedl_chain(NK_TEDL_CHAIN** chain, int with_tedges);

// ---- nk_x_sh_sh.cpp: face-face intersection of two shells ---------------------------
struct NK_FFSEGL; struct NK_FFSEG_ENTRY;
// Intersects every near pair (face of A, face of B) within tol, starting
// and ending the curves at the list's segment ends and numbering new
// vertices from *counter; the new tedges gather per face in *lstA, *lstB
// and are chained. *err as the face-face intersection set it, 1 on a stop
// of the progress ticks; the lists then keep what was gathered, unchained.
void nk_x_sh_sh(NK_SHELL* A, NK_SHELL* B, NK_FFSEGL* list, int* counter, double tol,
                NK_FACE_TEDLS** lstA, NK_FACE_TEDLS** lstB, int* err);

// ---- nk_tef_to_ff.cpp: face-face segment ends from tedge-face points ----------------
struct NK_TEFX; struct NK_TEFXD; struct NK_TEFXL; struct NK_TEFXV; struct NK_FFSEGL;
// Every tedge-face point of both lists becomes segment ends filed under
// (face of A, face of B) with a vertex id from *counter (the last id given
// out, stored in the point's kind): 0 when every event was handled, else
// the last failing case (1, 3, 4, 5, 6, 7), 99 on a stop of the progress
// ticks. Each failed event also counts in segs->nfail.
int nk_tefx_to_ffseg(NK_TEFXL* listA, NK_TEFXL* listB, int* counter, NK_FFSEGL* segs,
                     int both_faces);
// T = N1 x N2 made unit: 0; N1, N2 parallel the same way 1, opposite -1,
// one of them degenerate 2; T zero in the non-zero cases.
int nk_ffx_dir(const double* N1, const double* N2, double* T);
// The unit (x, y) with x A + y B along P, negated with negate.
void nk_dir_in_basis(int negate, const double* P, const double* A, const double* B, double* out);
// Gives every record of each vertex id the average of their points.
void nk_ffsegl_avg_vertices(NK_FFSEGL** segs);
// The point of the other list that is the same edge-edge crossing seen from
// the other tedge (its matching face record made first), or NULL.
NK_TEFXD* nk_tefx_match(NK_TEDGE* te, NK_TEFXD* p, NK_TEFXL* other);
// The point of te's entry at its start (which 1) or end (0) in its face's
// orientation, or NULL.
NK_TEFXD* nk_tefx_end_pt(int which, NK_TEDGE* te, NK_TEFXL* list);
// p's first face record for face (on a surface with a pole also at uv
// within 1e-10), or NULL.
NK_TEFXV* nk_tefxv_find(NK_FACE* face, const double* uv, NK_TEFXD* p);
// A vertex id already given at the vertex of pa (on ta) and pb (on tb),
// looked for round the vertex through the list; 0 when none.
int nk_tefx_vertex_id(NK_TEDGE* ta, NK_TEFXD* pa, NK_TEDGE* tb, NK_TEFXD* pb, NK_TEFXL* list,
                      int* err);
// Gives id to every point of the list without one within 1e-6 of P.
void nk_tefx_set_vid(NK_TEFXL** list, int id, const double* P);
// Segment ends at both ends of every piece of a tedge of listA that lies
// in a face of listB (mode 0: filed under (tedge face, face); mode 1: the
// other way round, the record's sides exchanged). *err 1 when a parameter
// direction cannot be computed; the walk stops then.
void nk_tefx_overlap_segs(NK_TEFXL* listA, NK_TEFXL* listB, int* counter, NK_FFSEGL* segs,
                          int mode, int* err);

// ---- nk_tefx_split.cpp: splitting tedges at intersection points ---------------------
// Splits every listed tedge and its twin at each interior point with a
// vertex id; each point's mark names the piece of its tedge that ends
// there (a start point: the first piece). *err 0; on a failed split the
// error hook gets routine 6096, error 1, and the walk stops.
void nk_tefx_split_te(NK_TEFXL* list, int* err);
// Moves the point's parameters onto a knot of te's edge (or pedges) when
// the split parameter lies within a tenth of its span from it and the
// move costs nothing within te's tolerances.
void nk_tefx_snap_knot(NK_TEFXD* p, NK_TEDGE* te);
// Splits te and its twin at p: the new piece (the part before p along the
// edge) is linked before te (after it for revedge 1), the twin's piece
// twinned with it. at_end is not used here (nothing done). Routine 6098,
// error 1, when the pedge cannot be split where the edge can.
void nk_te_split_at_pt(NK_TEFXD* p, NK_TEDGE* te, int at_end, int* err);
// Maps te's pedge onto its 3-D edge's domain ([-t1, -t0] for revedge 1).
void nk_te_reparam_pedge(NK_TEDGE* te);
// Makes piece and its ring neighbour (the two pieces of a split) meet at P
// in space and at uv (uvtw on the twins) in parameter space, raising their
// tolerances to the gap; nothing when at_end is set.
void nk_te_split_pin(const double* P, const double* uv, const double* uvtw, int at_end,
                     NK_TEDGE* piece);

// ---- nk_xss_bld.cpp: single-record freers, contact-class set-up -------------------
struct NK_XSS_CSEG; struct NK_XSS_REFPT; struct NK_XSS_WORK;
// Unlink one record (its neighbours joined), free it (a curve segment with
// its three curves) and clear the pointer: 0, also for NULL.
int nk_xss_free_cseg(NK_XSS_CSEG** cseg);
int nk_xss_free_refpt(NK_XSS_REFPT** refpt);
// Free every record of the ring and clear the pointer: 0.
int nk_xss_free_csegs(NK_XSS_CSEG** ring);
int nk_xss_free_refpts(NK_XSS_REFPT** ring);
// A blank cell between prev and next (one given neighbour stands for both;
// none: a ring of one).
NK_XSS_CELL* nk_xss_bld_cell0(NK_XSS_CELL* next, NK_XSS_CELL* prev);
// A blank cell at the end of pclass's ring (made when empty), of *ring.
NK_XSS_CELL* nk_xss_cell_append(NK_XSS_PCLASS* pclass);
NK_XSS_CELL* nk_xss_cell_push(NK_XSS_CELL** ring);
// A cell with these values at the end of *ring; length and same computed.
NK_XSS_CELL* nk_xss_bld_cell(NK_XSS_CELL** ring, int mark, int tag, const double* P0,
                             const double* P1, const double* N0, const double* N1,
                             const double* uvA0, const double* uvB0, const double* uvA1,
                             const double* uvB1);
// Copies everything but the links and the mark, boxes made where missing.
void nk_xss_cell_copy(NK_XSS_CELL* src, NK_XSS_CELL* dst);
void nk_xss_cell_boxes(NK_XSS_CELL* cell);
void nk_xss_free_cells(NK_XSS_CELL** cells);
// Frees spairs, both trees, cands, pts and pclass, in that order; clears
// them. Any time after set-up.
void nk_xss_free_work(NK_XSS_WORK* work);
// Frees a ring of points (nothing for an empty one); clears the pointer.
void nk_free_xss_pts(NK_XSS_PT** pt0);
// Unlinks one chain, frees it with its points; clears the pointer; 0.
int nk_xss_free_pseg(NK_XSS_PSEG** pseg);
// Frees every chain of a ring with its points; clears the pointer.
void nk_xss_free_psegs(NK_XSS_PSEG** pseg0);
// NK_XSS_3D_HEADER (class 23): the result in model space.
struct NK_XSS_3D_HEADER {
    int32_t rec;
    void* id;
    NK_SURFACE* srfA;  // borrowed
    NK_SURFACE* srfB;  // borrowed
    double ftol;
    NK_CRVS_LIST* x_crvs;     // owned, or NULL
    NK_CP_LIST* x_pts;        // owned, or NULL
    NK_CRVS_LIST* x_crvs_ov;  // owned, or NULL
};
NK_XSS_HEADER* nk_bld_xss_header(NK_SURFACE* srfA, NK_SURFACE* srfB, double eps, double ftol,
                                 NK_XSS_PSEG* pseg0, NK_XSS_CSEG* cseg0,
                                 NK_XSS_REFPT* refpt0);
NK_XSS_3D_HEADER* nk_bld_xss3d_header(NK_SURFACE* srfA, NK_SURFACE* srfB,
                                      NK_CRVS_LIST* x_crvs, NK_CP_LIST* x_pts,
                                      NK_CRVS_LIST* x_crvs_ov, double ftol);
// Frees the three rings with all they own and clears them; 0.
int nk_xss_free_segs(NK_XSS_HEADER* xss);
// New records appended to *ring (a ring of one when it is NULL); return it.
NK_XSS_PSEG* nk_xss_add_pseg(NK_XSS_PSEG** ring, NK_XSS_PT* pt0, NK_XSS_PT* pt1, int lhsA,
                             int rhsA, int lhsB, int rhsB);
NK_XSS_CSEG* nk_xss_add_seg(NK_XSS_CSEG** ring, int V_id0, int V_id1, NK_CURVE* crv,
                            NK_CURVE* pcrvA, NK_CURVE* pcrvB, int tan0, int tan1, int lhsA,
                            int rhsA, int lhsB, int rhsB);
NK_XSS_REFPT* nk_xss_add_refpt(NK_XSS_REFPT** ring, int V_id, const double* Va,
                               const double* Vb, const double* pVa, const double* pVb,
                               double dist, int ptype);
// Makes the work record's contact class when it has none: kind 0 when both
// surfaces are recognised analytic surfaces other than the pairs plane-
// plane, plane-cylinder and plane-cone, else -1. 0, -1 for NULL work.
int nk_xss_cells_init(NK_XSS_WORK* work);
// The generic free of a list-form result header; pointer cleared.
int nk_free_xss3d_header(NK_XSS_3D_HEADER** hdr);

// ---- nk_xff_tedls.cpp: reversing a pair of parallel rings -------------------------
// Every pair's curves run the other way over the same domains (the 3-D
// edge of the A record's tedge, else of the B record's, and both pedges);
// the A record's end ids and tangency codes are swapped and copied to the
// B record. Nothing for a NULL ring.
void nk_tedls_rev(NK_TEDL* ringA, NK_TEDL* ringB);
// The parallel rings on faces A and B from the branches left in the result.
int nk_xss_tedls(NK_FACE* fA, NK_FACE* fB, NK_XSS_WORK* work, NK_XSS_HEADER* xss, NK_TEDL** ringA,
                 NK_TEDL** ringB, int* err);
// A new record linked between prev and next (one given neighbour stands
// for both; none: a ring of one); end data zero.
NK_TEDL* nk_bld_tedl(NK_TEDL* next, NK_TEDL* prev, int V_id0, int V_id1, NK_TEDGE* te,
                     int ff_tan0, int ff_tan1, int lhs, int rhs);
// Unlinks one record (its neighbours joined), frees its tedge and the record
// and clears the pointer; 0. nk_free_tedls: every record of the ring (or
// NULL-ended chain) holding *ring; the caller's pointer is left as it was.
int nk_free_tedl(NK_TEDL** tedl);
void nk_free_tedls(NK_TEDL** ring);
// ---- nk_bnd_in_bnd: one loop of a face inside another ---------------------------
// 1 when loop A lies inside loop B (both made monotone first; A's box inside
// B's or equal within 1e-11, then a point just inside A tested against B as
// an outer loop), else 0; 0 with *err set when monotone splitting or the
// point test failed.
int nk_bnd_in_bnd(NK_BOUNDARY* A, NK_BOUNDARY* B, int* err);

// ---- nk_ffseg_res: chain ends of a shell union at the vertices -----------------
// Points r's ote0 and ote1 at the pieces of the cut tedges they meet: the
// point of the tedge's (or, for a tedge without edge, its twin's) entry with
// the record's vertex id nearest its parameter gives its piece (mark). 0;
// -1 after kernel error 6358 (1 no such point, 2 no entry).
int nk_tedl_update_ote(NK_TEDL* r, NK_TEFXL* list, int* err);
// The same for every record of every chain of the per-face list; stops at
// the first error (-1).
int nk_ffseg_faces(NK_TEFXL* list, NK_FACE_TEDLS** lst, int* err);
// At every vertex where chain ends lie: a single end takes the boundary
// piece ending (a start) or starting (an end) there; several are sorted by
// the directions of their pedges around the vertex, the first start taking
// the piece ending there, the last end the piece starting there, and the
// others joined through the vertex in (end, start) pairs; two ends at a
// vertex inside the face join their chains. With *count > 0 on entry ends
// without a boundary piece are counted in *count instead of failing. 0; -1
// after kernel error 7732 (1 a chain without end record, 2 vertex scan, 3
// several ends on a pole, 4 an end without boundary piece, 5 several ends on
// a seam, 6 sorting or pairing failed).
int nk_ffseg_resolve(NK_FACE_TEDLS** lst, int* count, int* err);
// 1 when, turning about N (NULL: the z axis) in the positive sense (the
// negative sense for sense 0), the direction of curve1 at t1 lies between
// those of curve0 and curve2 (each tangent negated when its rev flag is
// set; equal directions decided by curvature); 0 when not; -1 with *err 1
// for curves of different dimensions, 2 or 3 for a dimension other than 2
// or 3, 11/21/31 an evaluation failed, 15/25/35 a 3-D tangent not
// perpendicular to N. *tan1 (*tan2) 1 when curve1 is tangent to curve0
// (curve2) there.
int nk_crv3_between(int sense, const double* N, int rev0, double t0, NK_CURVE* curve0, int rev1,
                    double t1, NK_CURVE* curve1, int rev2, double t2, NK_CURVE* curve2, int* tan1,
                    int* tan2, int* err);

// ---- nk_sh_assemble: rebuilt faces and the result shell of a union -------------
struct NK_BND_NODE; struct NK_PTR_ENTRY;
// Makes a boundary of each loop of the list (box, orientation as btype):
// counter-clockwise ones are added to the face-part tree under parts,
// clockwise ones (holes) appended to the ring *holes. 0; 1 a negative
// orientation answer, 2 an orientation error, 3 adding the part failed.
int nk_loops_to_bnds(NK_PTR_ENTRY** loops, NK_BOUNDARY** holes, NK_BND_NODE* parts, int* err);
// Rebuilds every face of the per-face list from its loops and chains (the
// region left of each chain kept), removes the faces left wholly in the
// dropped region (closed over twins). 0; -1 after kernel error 6125 (1 the
// monotone split, 2 a chain with one or no attached end that is not closed,
// 3 a face without surface, 5 loops to boundaries, 6 placing holes, 7
// building faces, 8 orientation, 9 dropped tedges in a new loop). After a
// failure the loops in work go back to the face, so the shell stays freeable.
int nk_face_split_loops(NK_FACE_TEDLS** lst, int* err);
// Rebuilds the faces of both lists and joins the faces of A and B into a
// new shell (box and outer flag set; A's and B's face0 become NULL). NULL
// with *err untouched when both lists are empty; NULL after a failure
// (kernel error 6124: 1 A has no face left, 2 B has none).
NK_SHELL* nk_sh_assemble(NK_SHELL* A, NK_SHELL* B, NK_FACE_TEDLS** lstA, NK_FACE_TEDLS** lstB,
                         int* err);

// ---- nk_sh_slice.cpp: splicing chains of new tedges into a face ---------------
// Chains travel in boundary records (btype -1 open, 0 / 1 closed by
// orientation); a primitive empties them (te0 NULL) for the caller to free.
// The surface trimming flag of the split primitives (1).
int nk_split_trim_flag();
// The chain backwards: twins of bnd's tedges in reverse order (no 3-D
// edges, reversed pedges, revedge complemented); both marked gcon -2.
NK_BOUNDARY* nk_bnd_rev_copy(NK_BOUNDARY* bnd);
// d -> a and b -> c linked; a's pedge start snapped to d's end, b's end to
// c's start.
void nk_te_link(NK_TEDGE* a, NK_TEDGE* b, NK_TEDGE* c, NK_TEDGE* d);
// Exchanges the tedge rings, boxes and btypes of two loops.
void nk_bnd_swap(NK_BOUNDARY* A, NK_BOUNDARY* B);
// The face of teA's loop split along chain (from where teB ends to where
// teA ends; back the same reversed): the new face follows it in its ring.
// 1, or 0 with *err set.
int nk_face_slice_trim(int flag, NK_BOUNDARY* back, NK_BOUNDARY* chain, NK_TEDGE* teA,
                       NK_TEDGE* teB, int trim, int* err);
int nk_face_slice(int flag, NK_BOUNDARY* back, NK_BOUNDARY* chain, NK_TEDGE* teA, NK_TEDGE* teB,
                  int* err);
// A closed chain touching no edge: hole an inner loop of face, outer the
// outer loop of a new face after it. 1, or 0 with *err set.
int nk_face_hole_trim(NK_FACE* face, NK_BOUNDARY* hole, NK_BOUNDARY* outer, int trim, int* err);
int nk_face_hole(NK_FACE* face, NK_BOUNDARY* hole, NK_BOUNDARY* outer, int* err);
// F (from where teStart ends to where teEnd ends) joins their two loops
// into one; the emptied loop is freed. 1.
int nk_bnd_join_chain(NK_BOUNDARY* F, NK_BOUNDARY* R, NK_TEDGE* teStart, NK_TEDGE* teEnd);
// A (starting where te ends) and B (A backwards) spliced after te. 1.
int nk_bnd_add_spur(NK_BOUNDARY* A, NK_BOUNDARY* B, NK_TEDGE* te);
// A and B joined into one ring, added to the face as an inner loop. 1.
int nk_face_add_slit(NK_FACE* face, NK_BOUNDARY* A, NK_BOUNDARY* B);

// ---- nk_te_contact.cpp: cutting tedges at contacts -------------------------------
// The tedge of te's loop ending at the point of edge parameter t, after
// cutting te and its twin there when t is interior (four halves paired two
// by two, continuity code kept). NULL on failure (*err set; routine 6958).
NK_TEDGE* nk_te_split_pt(double t, NK_TEDGE* te, const double* P, int* err);
// The revedge te's twin must have: 1 - (flip(te) ^ revedge ^ flip(twin)).
int nk_te_edge_rev(NK_TEDGE* te);
// 1 when the 3-D edges of A and B run the same way on a common stretch, -1
// the opposite way.
int nk_te_pair_sense(NK_TEDGE* A, NK_TEDGE* B);
// A and B (tedges with their own 3-D edges) cut at the ends of their
// common stretches, the coinciding pieces made twins: the number paired.
int nk_te_pair_overlap(NK_TEDGE* A, NK_TEDGE* B, double tol, int* err);
// A and B twins; one keeps the 3-D edge, the other's tolerances grow by
// dev and its pedge follows the keeper's edge. 1, 0 on error.
int nk_te_make_twins(NK_TEDGE* A, NK_TEDGE* B, double tol, double dev, int* err);

// ---- nk_f_split.cpp: a curve's pieces on a face, face splitting ------------------
// One piece of a curve cut at a face's edges, a record of a ring in curve
// order; the last record only marks the curve's end (n records, n - 1
// pieces).
struct NK_CCXD;
struct NK_CPIECE {
    NK_CPIECE* next;
    NK_CPIECE* prev;
    double t;          // curve parameter where the piece starts
    double te_t;       // parameter on te's 3-D curve there
    NK_TEDGE* te;      // tedge crossed at t, or NULL; borrowed
    double dist;       // gap measured at the crossing
    int32_t io;        // 0 inside, 1 along the boundary, 2 outside
    NK_BOUNDARY* bnd;  // chain of new tedges of an inside piece, owned
};
// A record linked between prev and next (both given), else a ring of one.
NK_CPIECE* nk_bld_cpiece(NK_CPIECE* next, NK_CPIECE* prev, double t, double te_t, NK_TEDGE* te,
                         double dist, int io);
void nk_free_cpieces(NK_CPIECE** ring);  // every record with its chain; clears it
// Crossings of a curve-curve result on te merged into the ring.
void nk_cpieces_add_ccxd(NK_CURVE* crv, NK_CPIECE* ring, NK_CCXD* records, double tol,
                         NK_TEDGE* te);
// The curve cut at the face's edges, every piece classified; NULL with
// *err set when an intersection fails.
NK_CPIECE* nk_crv_face_pieces(NK_FACE* face, NK_CURVE* crv, double tol, int* err);
// The curve's records moved onto the crossed edges: 0, 1 on failure.
int nk_cpieces_snap(NK_CURVE* crv, NK_CPIECE* ring, double tol);
// The piece ring with a chain of new tedges in every inside piece; NULL
// for a curve in pieces (err unchanged), without pieces, or on error (*err
// 1 pieces, 2 snapping, 3 chains; routine 6189).
NK_CPIECE* nk_crv_face_bnds(NK_FACE* face, NK_CURVE* crv, double tol, double ftol, int flag,
                            int* err);
// Every chain spliced into the face: the number of new faces, -1 when
// nothing was done, 0 on error (*err set).
int nk_face_cut_pieces(NK_FACE* face, NK_CPIECE* ring, int* nnew, int* njoin, int* nslit, int* err);

// ---- nk_crv_tedls.cpp: new tedges of a curve's pieces inside a face -------------
struct NK_CFXD;
// The curve's end moved onto P (end 0 start, 1 end) when at least tol
// away (always for tol 0), its end spline clamped: 1 moved, 0 not.
int nk_crv_snap_end(NK_CURVE* crv, int end, double tol, const double* P);
// The next piece [*ta, *tb] (from *ta on) of a 3-D curve lying on the
// surface within tol, with its parameters at both ends: 1, 0 when none.
int nk_crv_srf_next_piece(NK_CURVE* crv, NK_SURFACE* srf, double tol, double* ta, double* tb,
                          double* uva, double* uvb);
// The crossing events of the curve with the face's loops, with start and
// end events and the intervals classified (1 inside, -1 outside).
NK_CFXD* nk_pcrv_face_events(NK_FACE* face, NK_CURVE* pcrv, NK_CURVE* crv3d, double tol);
// A new tedge for every inside interval of the events (flag 1: the 3-D
// pieces follow crv3d); *err 1 when a piece failed.
NK_TEDL* nk_events_tedls(NK_CFXD* events, NK_FACE* face, NK_CURVE* pcrv, NK_CURVE* crv3d,
                         double tol, int flag, int* err);
NK_TEDL* nk_pcrv_tedls(NK_FACE* face, NK_CURVE* pcrv, double tol, NK_CURVE* crv3d, int flag,
                       int* err);
// The pieces inside the face of a curve given in the surface's parameters
// (pcrv) and in space (crv3d), either may be NULL: a ring of new tedges, the
// 3-D pieces from crv3d with flag 1, refitted from pcrv with 0; the inputs
// are copied. NULL with *err 1 when both curves or the face are missing or a
// piece failed.
NK_TEDL* nk_crv_face_tedls(NK_FACE* face, NK_CURVE* pcrv, NK_CURVE* crv3d, double tol, int flag,
                           int* err);

// ---- nk_face_cut.cpp: cutting a face along new tedges ----------------------------
// nk_face_cut_tedls with the surface trimming flag given.
int nk_face_cut_tedls_trim(NK_FACE* face, double tol, NK_TEDL* tedls, int trim, int* nnew,
                           int* nslit, int* err);
// The face cut along a curve given in 3-D, in its parameter space or both
// (pieces of a curve in pieces one by one; kinks beyond 5 degrees cut
// first): as nk_face_cut_tedls, -1 also for no curve or no tedge.
int nk_face_cut_crvs_trim(NK_FACE* face, NK_CURVE* crv3d, NK_CURVE* pcrv, int trim, double tol,
                          int flag, int* nnew, int* nslit, int* err);
int nk_face_cut_crvs(NK_FACE* face, NK_CURVE* crv3d, NK_CURVE* pcrv, double tol, int flag,
                     int* nnew, int* nslit, int* err);
// The curve's pieces between kinks appended to *list as new tedges.
void nk_crv_face_tedls_g1(NK_FACE* face, NK_CURVE* pcrv, NK_CURVE* crv3d, double tol, int flag,
                          NK_TEDL** list, int* err);
// 1 and *t at the first knot where the curve turns by more than cos_tol
// allows; 0 none.
int nk_crv_find_kink(NK_CURVE* crv3d, NK_CURVE* pcrv, NK_SURFACE* srf, double cos_tol, double* t);
int nk_crv_smooth_at(NK_CURVE* crv3d, NK_CURVE* pcrv, NK_SURFACE* srf, double cos_tol, double t);
// pcrv split where crv3d's point at t lies: 1 with the part before in
// *before (pcrv keeps the rest), 0 on failure.
int nk_pcrv_split_at_3d(NK_FACE* face, NK_CURVE* crv3d, double t, NK_CURVE** before, NK_CURVE* pcrv);

// ---- nk_face_reparam.cpp: a face reparametrised by length -------------------------
// The face's surface by nk_srf_reparam_len, every pedge mapped by the same
// affine change of parameters: 0, -1 for NULL, no surface or loop, an
// empty domain or a failed transform.
int nk_face_reparam_len(NK_FACE* face);

// ---- nk_fil_sh.cpp: the steps of the fillet between shells ----------------------
struct NK_FIL_SFSF; struct NK_FIL_SEG;
// The spine, sections, fit and clipping of the fillet's segments into
// ctx->segs: the number of segments kept, -1 on failure (*err2) or none.
int nk_fil_segs(NK_FACE* faceA, NK_FACE* faceB, NK_FIL_SFSF* ctx, int side, double sin_ang,
                int* err2);
// One segment clipped to where both rails lie inside their faces: 0 kept
// whole; n > 0 replaced by n pieces (*seg the first); -1 nothing kept (the
// segment removed and freed, *seg NULL) or a failure (*err2 set).
int nk_fil_clip(NK_FACE* faceA, NK_FACE* faceB, NK_FIL_SFSF* ctx, NK_FIL_SEG** seg, int side,
                int* err2);
// Copies of the segment's rail on A (which 0) or B (1) and of its parameter
// curve, turned so that the fillet lies to their right on the face: 1, 0
// when a probe point cannot be placed on its surface.
int nk_fil_rail(NK_FIL_SFSF* ctx, NK_FIL_SEG* seg, int which, NK_SPLINE** rail,
                NK_SPLINE** prail);
// +1 when curve A runs along curve B (splines or curves of dimension 2 or
// 3) in the same direction within tol at its ends, middle and nsamp inner
// points, -1 in the opposite direction, 0 otherwise.
int nk_crv_q_along(void* crvA, void* crvB, int nsamp, double tol);
// The first tedge of the face whose edge runs along bs in the tedge's own
// direction; NULL when none or bs is no spline or curve.
NK_TEDGE* nk_face_te_along(NK_FACE* face, void* bs, double tol);
int nk_face_has_te_along(NK_FACE* face, NK_CURVE* crv, double tol);
// 1 when a tedge of the face has a twin in another face.
int nk_face_q_joined(NK_FACE* face);
// 1 when the closed rail may trim the face as one loop holding every hole.
int nk_fil_loop_ok(NK_FACE* face, NK_CURVE* rail, NK_CURVE* prail, int* err2);

// ---- nk_zero_drv.cpp: the zero-set pipeline of nk_zero_set_3d ---------------------
// Cells, resolution and fitting of the zero set on hdr (srfA the
// NK_ZERO_FUNC, srfB the surface): curve segments in cseg0; *err.
int nk_zero_set_3d_run(NK_XSS_HEADER* hdr, int mode, int* err);
// nk_zero_set_eps's pipeline: cells, resolution, then each chain fitted as
// a 3-D curve with its parameter curve on srfB (pcrvA) in cseg0.
int nk_zero_set_eps_run(NK_XSS_HEADER* xss, int mode, int* err);

// ---- nk_zero_2crv.cpp: zero-set segments to curves and parameter curves ---------
struct NK_ZERO_FSEG; struct NK_ZERO_DRECS; struct NK_XSS_PSEG;
// Each parameter segment of xss (cseg0 cleared first) becomes a curve
// segment with its 3-D curve (crv) and its parameter curve on srfB (pcrvA,
// pcrvB NULL): the number made; stops at *err. mode 0 keeps each piece's
// first spans unrefined.
int nk_zero_psegs_to_csegs(NK_XSS_HEADER* xss, int mode, int* err);
// Both curves of one segment, piece by piece (a piece that cannot be fitted
// is left out): 1 when both were made, else 0 (the caller frees what came).
int nk_zero_pseg_curves(NK_XSS_HEADER* xss, double ftol, NK_XSS_PSEG* pseg, NK_CURVE** crv,
                        NK_CURVE** pcrv, int mode, int* err);
// The piece from s to the next point e: 1 with a 3-D rational cubic *bs and
// a 2-D rational quadratic *pbs on the same range, else 0 with neither. A
// piece of no length is left out.
int nk_zero_fit_piece(NK_SURFACE* srf, NK_XSS_PT* s, NK_XSS_PT* e, double ftol, int mode,
                      NK_SPLINE** bs, NK_SPLINE** pbs, int* err);
void nk_zero_seg_bind(NK_XSS_PT* s, NK_XSS_PT* e, NK_ZERO_FSEG* seg);
// The first spans of a piece (NULL when its shoulder is not found).
NK_SPLINE* nk_zero_fit_3d(NK_ZERO_DRECS* rec, NK_ZERO_FSEG* seg, double ftol, int* err);
NK_SPLINE* nk_zero_fit_2d(NK_ZERO_DRECS* rec, NK_ZERO_FSEG* seg, int* err);
// The shoulder point on the zero set across the piece at 1/2, 1/4, 1/8,
// 1/16 of its range (from pbs's current span when given, else from the
// Hermite arc of its ends): 1 found and stored, 0 not (4812/1 to the error
// hook for a null search direction).
int nk_zero_shoulder(NK_ZERO_DRECS* rec, NK_ZERO_FSEG* seg, NK_SPLINE* pbs, int* err);
// Halves the spans at bs's and pbs's current nodes until both pass the
// shoulders of their halves: 1 accepted, 0 not (or 17 levels deep), -1 a
// half's shoulder along pbs was not found.
int nk_zero_refine(int depth, NK_SPLINE* bs, int done3d, NK_SPLINE* pbs, int done2d,
                   NK_ZERO_DRECS* rec, double ftol, NK_ZERO_FSEG* seg, int* err);
void nk_zero_seg_halves(const NK_ZERO_FSEG* seg, NK_ZERO_FSEG* h1, NK_ZERO_FSEG* h2);
// One step on each curve: 1 accepted, 0 split at the shoulder, -1 failed.
int nk_zero_refine_3d(NK_SPLINE* bs, int kind, NK_ZERO_FSEG* h1, NK_ZERO_FSEG* h2,
                      NK_ZERO_DRECS* rec, double ftol, int* err);
int nk_zero_refine_2d(NK_SPLINE* pbs, int accepted3d, NK_ZERO_FSEG* h1, NK_ZERO_FSEG* h2,
                      NK_ZERO_DRECS* rec, double ftol, int* err);

// ---- nk_face_misc.cpp: moving the faces of one shell into another ---------------
// B's faces join A's ring (their owner A, A's box grown by B's); B is left
// without faces. Nothing for NULL shells, the same shell or a B without faces.
void nk_sh_take_faces(NK_SHELL* shA, NK_SHELL* shB);

// ---- nk_sh_csec.cpp: one shell cut by another ---------------------------------------
// Runs the shell boolean's stages up to the per-face lists of new tedges of
// both shells (*lstA, *lstB; the caller frees them with their tedges). *err
// 0; 1 when tedges meet faces but no segment arises; -stage on a failure
// (1 tedge-face points, 3 face pairs, 4 resolving; kernel error 7720), the
// lists then NULL. Nothing for NULL shells, lists already held, or boxes
// more than 2e-6 apart.
void nk_sh_x_tedls(NK_SHELL* shA, NK_SHELL* shB, double tol, NK_FACE_TEDLS** lstA,
                   NK_FACE_TEDLS** lstB, int* err);
// Rebuilds the cut faces of shA along the list's chains and moves A's whole
// face ring into a new shell (box and outer flag set). NULL when the list
// is empty, A has no face left, or *err is set.
NK_SHELL* nk_sh_csec_shell(NK_SHELL* shA, NK_FACE_TEDLS** lst, int* err);
// A shell is not divided by a curve: *out NULL and 0; -1 for a NULL out, -2
// for a NULL operand.
int nk_sh_split_crv(void* ob, void* crv, void** out);

// ---- nk_ff_tedls.cpp: new tedges of one curve on two faces, edge overlaps -------
struct NK_CRVS_LIST;
// Splices ring more onto the end of ring *ring (which it becomes when NULL).
void nk_tedls_append(NK_TEDL** ring, NK_TEDL* more);
// A copy of the event for face (no tedge, the same 3-D parameter and point,
// its surface point found by inversion and its parameter on pcrv by
// 12 inversion steps; codes copied): a ring of one, NULL when the point
// cannot be placed.
NK_CFXD* nk_event_to_face(NK_CFXD* ev, NK_CURVE* pcrv, NK_CURVE* crv3d, NK_FACE* face);
// Each ring receives the events of the other that it has no event for
// (within tol / 2 along the 3-D curve); every interval's code then says
// whether the curve lies inside both faces there (1), along a boundary (0)
// or outside either (-1). Nothing when a ring is empty.
void nk_ff_events_merge(NK_CFXD** evA, NK_CFXD** evB, NK_FACE* fA, NK_FACE* fB, NK_CURVE* pcA,
                        NK_CURVE* pcB, NK_CURVE* crv3d, double tol);
// The pieces of crv lying on srf within tol (at least tol long), each with
// its parameter curve, appended to the lists *l3d and *lp (made on first
// use, owned by the caller; the i-th entries belong together): their
// number; -1 for a missing operand, -2 when the intersection failed.
int nk_crv_srf_overlaps(NK_CURVE* crv, NK_SURFACE* srf, double tol, NK_CRVS_LIST** l3d,
                        NK_CRVS_LIST** lp);

// ---- nk_sh_assemble.cpp: closed shells that meet only along whole faces ---------
// Union of closed shells that touch or share whole faces and cross nowhere:
// faces lying on the other shell (opposite normals: both go; agreeing: A's
// stays) are dropped and the tedges left unpaired joined. The new shell
// (A and B left without faces), or NULL with both untouched when a face
// cannot be placed, none lies on the other shell or a shell would keep
// nothing.
NK_SHELL* nk_sh_glue(NK_SHELL* A, NK_SHELL* B, int* err);

// ---- nk_face_cut.cpp: the ends of new tedges snapped before a cut -------------
// Three passes over the ring: ends within tol of a vertex of the tedge they
// cross move onto it; ends in the open within tol of each other (at most a
// third of the shortest new tedge) meet; ends crossing one tedge, or a
// tedge and its twin, within tol of each other take one crossing. The
// number of ends moved.
int nk_tedls_snap(NK_TEDL* tedls, NK_FACE* face, double tol);
// Every straight pedge of the face's outer loop without twin or 3-D edge
// (a collapsed side of a surface with a pole) reparametrised over the
// values of the coordinate it varies in, as such tedges are kept.
void nk_face_pole_te_reparam(NK_FACE* face);

// ---- nk_te_contact.cpp: matching, cutting and re-parametrising tedges -----------
// 1 when P (3-D tangent T, reversed for dir -1) lies on te near edge
// parameter t within tol: *tp the pedge parameter, uv the point of P in the
// face's parameters, duv the pedge direction there, Pout = P, Tout = the
// tangent used; 0 otherwise (*err set only by a failed search).
int nk_te_pt_match(NK_TEDGE* te, double t, int dir, double tol, const double* P, const double* T,
                   double* tp, double* Pout, double* Tout, double* uv, double* duv, int* err);
// te (with its own 3-D edge) cut at pedge parameter tp and edge parameter
// t after both curves are moved through (uv, duv) and (P, T); the edge's
// knot t is moved onto the pedge's parameter when they differ. The new
// tedge after te, or NULL: nothing done when t lies on no spline of the
// edge, *err set on failure (nothing changed) or when making the pedges
// monotone failed.
NK_TEDGE* nk_te_split_knot(NK_TEDGE* te, double tp, double t, const double* uv, const double* duv,
                           const double* P, const double* T, int* err);
// L's pedge made to follow its twin's 3-D edge: its knots are the twin
// edge's parameters of the points of L's own (old) edge within tol, or,
// when a knot cannot be placed, the pedge is mapped linearly onto the
// twin edge's domain.
void nk_te_follow_edge(NK_TEDGE* L, double tol);

// ---- nk_split_ob.cpp: an object split by a cutter --------------------------------
// The pieces of ob cut by cutter in a new list *out: a curve at a point
// cutter or where any other cutter meets it, a curve list curve by curve,
// a shell of several faces into the parts on either side, a surface, face
// or one-face shell along the cutter. 0 (also with nothing made for a class
// that cannot be split this way); -1 out NULL; -2 ob or cutter NULL; -3 a
// point; -4 a tedge; -5 a boundary; -6 the split failed; -99 passed on from
// a failed check.
int nk_split_ob(void* ob, void* cutter, void** out);

// Frees (with their tedges) the chains of both per-face lists that cut
// nothing: every tedge runs along an edge of its face, either way.
void nk_face_tedls_drop_on_bnd(NK_FACE_TEDLS* lstA, NK_FACE_TEDLS* lstB);

// ---- nk_bld_solid.cpp: builders of the topology records ---------------------
// Topology builders: the new record goes into a ring between its neighbours
// (after prev, before next, a ring of one without either) and becomes the
// owner of its children's ring. A new tedge's twin is linked both ways.
NK_PART* nk_bld_part(NK_PART* next, NK_PART* prev, NK_ASSEMBLY* owner, NK_SHELL* oshell);
NK_SHELL* nk_bld_sh(NK_SHELL* next, NK_SHELL* prev, NK_PART* owner, int outer, NK_FACE* face0);
// The face's 3-D box is a copy of the surface's.
NK_FACE* nk_bld_face(NK_FACE* next, NK_FACE* prev, NK_SHELL* owner, NK_SURFACE* srf,
                     int flipnorm, int ftype, NK_BOUNDARY* bnd0);
NK_BOUNDARY* nk_bld_bnd(NK_BOUNDARY* next, NK_BOUNDARY* prev, NK_FACE* owner, int btype,
                        NK_TEDGE* te0);
NK_TEDGE* nk_bld_te(NK_TEDGE* next, NK_TEDGE* prev, NK_BOUNDARY* owner, NK_CURVE* edge,
                    double e_tol, int revedge, int gcon, int mono, NK_CURVE* pedge,
                    double pe_tol, NK_TEDGE* twin);
// The default outer loop of a whole surface: four tedges on the sides of
// its domain, counter-clockwise, with 3-D edges when with_edges (revedge 0)
// or without (revedge -1); across a closed seam the second tedge has no
// edge and twins the first. NULL for a NULL surface.
NK_BOUNDARY* nk_bld_bnd_srf(NK_SURFACE* srf, int with_edges);
// Frees through the generic free (the pointer cleared).
int nk_free_face(NK_FACE** face);
int nk_free_bnd(NK_BOUNDARY** bnd);
int nk_free_te(NK_TEDGE** te);
// Frees every member of the ring holding *p, each detached first; *p is
// cleared, and so is an owner's first-member pointer into the ring.
void nk_free_face_ring(NK_FACE** face);
void nk_free_te_ring(NK_TEDGE** te);

// ---- nk_box_sh.cpp: boxes of the topology records ---------------------------
// A shell's box from its faces' boxes as they stand; an assembly's from the
// box of each part's first shell. Nothing for NULL or no members.
void nk_set_sh_box(NK_SHELL* sh);
void nk_set_asm_box(NK_ASSEMBLY* assy);
// A face's box from its surface's; a loop's 2-D box from its pedges' boxes
// (the loop made the owner of its tedges).
void nk_set_face_box(NK_FACE* face);
void nk_set_bnd_box(NK_BOUNDARY* bnd);

// ---- nk_tick.cpp: progress reports of long kernel computations --------------
// Progress ticks: one report open at a time under an owner id. Without a
// callback (as in this program) begin answers 0 and every poll 1 (go on).
typedef int (*NK_TICK_FN)(int current, int total);  // non-zero: stop
NK_TICK_FN nk_tick_callback(NK_TICK_FN fn);  // installs fn; the old one
int nk_tick_begin(int owner, int total);     // 0, -1 bad total or owner
int nk_tick(int owner);                      // 1 go on, 0 stop
void nk_tick_end(int owner);

// ---- nk_bld_tefxd.cpp: the records of tedge-face intersections --------------
// Tedge-face intersection records (not kernel classes). Rings are circular;
// a ring of one points to itself.
struct NK_TEFXD;
struct NK_TEFXV {
    NK_TEFXV* next;
    NK_TEFXV* prev;
    NK_FACE* face;      // the face met, borrowed
    double uv[2];       // the point on face's surface
    double vec[3];      // second pole-segment vector, else not set
    int32_t on_own;     // relation to the tedge's own face (11111 unknown)
    int32_t on_twin;    // to the twin's face
    int32_t from;       // side of face before the point
    int32_t to;         // after it
    NK_TEDGE* bte;      // boundary tedge the point lies on, or NULL
    double dist;        // distance to the face
    double bt;          // parameter on bte's edge (1e11 unknown)
};
struct NK_TEFXD {
    NK_TEFXD* next;
    NK_TEFXD* prev;
    NK_XSS_SEG* xseg;   // owned, or NULL
    int32_t kind;
    double P[3];
    double V[3];
    double uv[2];       // on the tedge's own face
    double uvtw[2];     // on the twin's face
    double W[6];
    double t;           // on the tedge's edge
    double tp;          // on its pedge
    double tptw;        // on the twin's pedge
    void* mark;
    NK_TEFXV* hits;     // owned ring
};
struct NK_TEFX {
    NK_TEFX* next;
    NK_TEFX* prev;
    NK_TEDGE* te;       // borrowed
    NK_TEFXD* pts;      // owned ring, by increasing t
};
struct NK_TEFXL {
    NK_TEFX* first;     // owned ring, or NULL
};
NK_TEFXL* nk_bld_tefxl(NK_TEFX* first);
int nk_free_tefxl(NK_TEFXL** list);
NK_TEFX* nk_bld_tefx(NK_TEFX* next, NK_TEDGE* te, NK_TEFXD* pts);
int nk_free_tefx(NK_TEFX** tefx);
// P and uv4 (uv then uvtw) may be NULL: 1e20 in every coordinate.
NK_TEFXD* nk_bld_tefxd(NK_TEFXD* next, int kind, const double* P, const double* uv4, double t,
                       double tp, double tptw, void* mark, NK_TEFXV* hits);
int nk_free_tefxd1(NK_TEFXD** x);
int nk_free_tefxd(NK_TEFXD** first);  // the whole ring; 1 when a free failed
NK_TEFXV* nk_bld_tefxv(NK_TEFXV* next, NK_FACE* face, const double* uv, const int* on,
                       const int* side, NK_TEDGE* bte, double bt);
int nk_free_tefxv(NK_TEFXV** v);

// ---- nk_srf_sum.cpp: the translational surface of two splines ---------------
// S(u, v) = A(u) + B(v) - B(start) for 3-D splines: u structure from A, v
// from B; a form the grid leaves open takes the spline's. NULL for bad input.
NK_SURFACE* nk_srf_sum(NK_SPLINE* A, NK_SPLINE* B);

// ---- nk_q_sh.cpp: points on edges, rectangular faces, points in shells --------
// A point found on a tedge's 3-D edge: the tedge and the edge parameter.
struct NK_TE_HIT {
    NK_TEDGE* te;  // borrowed; NULL when none
    double t;
};
// P on a loop's 3-D edges (own or twin's, within 1e-6): 1 on an edge, 2 on
// it with t moved to an end, 0 on none or with *err set.
int nk_bnd_pt_on_edge(const double* P, NK_BOUNDARY* bnd, NK_TE_HIT* hit, int* err);
// The same over every loop of the face, stopping at the first hit.
int nk_face_pt_on_edge(const double* P, NK_FACE* face, NK_TE_HIT* hit, int* err);
// Which end of te's curve t is near, by the face's orientation: 0 or 1.
int nk_te_t_near_end(double t, NK_TEDGE* te);
// Orientation test of a loop: at least 1 when it may be a hole.
int nk_q_sh_outer(NK_BOUNDARY* bnd);
// 1 when te is a slit: continuity code -2 with its twin in the same loop.
int nk_q_te_slit(NK_TEDGE* te);
// Orientation of a loop in its surface's (u, v): 1 clockwise (a hole), 0
// counter-clockwise, -1 when the test line meets it nowhere, -2 for NULL.
// Failures (*err set through the error hook, routine 7760: 1 a line cut
// failed, 2 the loop is smaller than 1e-9 both ways, 3 no decision after 20
// lines) answer 1. nk_q_sh_outer: the same without a flag.
int nk_bnd_cw_test(NK_BOUNDARY* bnd, int* err);
// 1 when the face's only loop is its surface's parameter rectangle.
int nk_q_face_rect(NK_FACE* face);
int nk_q_bnd_rect(NK_BOUNDARY* bnd, NK_SURFACE* srf);
// P against a closed shell, crossings found within tol: 1 inside, 0
// outside, -1 on it (within 1e-6); 0 also outside the box, for an open
// shell and when undecided. nk_q_pt_in_sh2 answers -2 when undecided.
int nk_q_pt_in_sh(const double* P, NK_SHELL* sh, double tol);
int nk_q_pt_in_sh2(const double* P, NK_SHELL* sh, double tol);
// 2 a lies in b, 1 b lies in a (by one point of each), 0 neither.
int nk_sh_in_sh(NK_SHELL* a, NK_SHELL* b, double tol);
// A point of the shell (the start of face0's first tedge): 1, 0 none.
int nk_sh_any_pt(NK_SHELL* sh, double* P);
// Tedges with an edge of their own and no twin: the count over a face's
// loops (a shell's faces), or 1 at the first with first_only; 0 for NULL.
int nk_face_unpaired_te(NK_FACE* face, int first_only);
int nk_sh_unpaired_te(NK_SHELL* sh, int first_only);
