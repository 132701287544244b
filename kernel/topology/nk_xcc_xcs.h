// nk_xcc_xcs.h: curve-curve and curve-surface intersection, their records
// and closed forms, span-box trees, ray hits on surfaces and ray crossings
// of loops.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_CCXD; struct NK_CSXD; struct NK_CURVE; struct NK_MMBOX; struct NK_NODE;
struct NK_PLY_DAT; struct NK_SNODE; struct NK_SPLINE; struct NK_SRF_ANA; struct NK_SURFACE;
struct NK_TEDGE; struct NK_XCC_HEADER; struct NK_XCS_HEADER;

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
// ---- nk_x_line_ana.cpp: a line against an analytic surface, points only ----
// One place where a line meets a surface: the line parameter, the surface
// parameters and the line's point; touch 1 for a closest approach within
// the tolerance that does not cross (a tangency or near miss).
struct NK_LNX_HIT {
    double t;
    double uv[2];
    double P[3];
    int32_t touch;
};
enum { NK_LNX_MAX = 12 };  // room a caller gives for the hits (a torus has up to 9)
// The line P + t D, t in [t0, t1], against a plane, cylinder, cone, sphere
// or torus within eps (raised to 1e-6): the crossings, touches and segment
// ends within eps that lie on the surface's patch, in ascending t, into
// hits (room for NK_LNX_MAX), their count in *n. uv 1: every hit gets its
// surface parameters; uv 0: they are left (0, 0) where the patch is known to
// hold the point without them (whole cylinders, cones and spheres). 1 when
// answered; 0 (*n 0) when the surface has none of these kinds, the line
// lies along the surface within eps, or the input is not usable:
// nk_x_cs_eps answers those.
int nk_x_line_ana(const double* P, const double* D, double t0, double t1, NK_SURFACE* srf,
                  double eps, int uv, NK_LNX_HIT* hits, int* n);
// The same with the surface's kind and description a fetched before
// (nk_srf_ana_kind_get), for many lines against one surface.
int nk_x_line_ana_k(const double* P, const double* D, double t0, double t1, NK_SURFACE* srf,
                    int kind, const NK_SRF_ANA* a, double eps, int uv, NK_LNX_HIT* hits, int* n);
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
// 1 when a cone whose end radii are r1 <= r2, length L, is met as its
// cylinder: only when the radii agree to rounding (1e-12 of the cone's
// size), where the apex distance would overflow the cone's polynomial. A
// cone nearer a cylinder than a tolerance is still a cone: its cylinder
// would put the crossings up to r2 - r1 off the surface.
int nk_cne_as_cyl(double r1, double r2, double L);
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
