// nk_ff_isect.h: the face-face intersection: the driver and its pairs,
// trimmed edges against boundaries, segment starts, edge joins, pole
// branches, face normals, loop nesting trees.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct NK_CURVE; struct NK_FACE; struct NK_SPLINE; struct NK_SURFACE; struct NK_TEDGE;
struct NK_TEFXD;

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
struct NK_XSS_HEADER; struct NK_XSS_PSEG; struct NK_XSS_WORK;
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
// stretches (appended to the rings): 1; 0 when the surfaces do not coincide;
// 2 (nothing appended) when the faces lie on each other with opposite
// orientation over a region no edge bounds, to be cut where it ends.
int nk_ffx_coinc(NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** teA, NK_TEDL** teB, int* err);
// The leaving record that closes the boundary stretch starting at rec (its
// direction set along the stretch), or NULL. On a closed edge the stretch
// may run on past the edge's closing point: rec lying there, its parameter
// moves to the domain's other end.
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
// The distinct knots of the surface along u (along_u) or v, the domain's
// ends included.
std::vector<double> nk_srf_knots_along(NK_SURFACE* s, int along_u);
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

// ---- nk_f_*.cpp, nk_xff_merge.cpp, nk_xff_tedls.cpp: face pairs for nk_ffx and nk_xff
// Closed-form face pairs: 1 handled, 0 declined; nk_f_sph_cyl also 2 where
// the surfaces only touch along a circle and the pair's records give no
// piece of it: the faces meet in nothing to trace (see nk_ffx_pair_isect).
int nk_f_cyl_pln(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
int nk_f_cne_pln(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
int nk_f_sph_pln(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
int nk_f_cyl_cyl(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
int nk_f_cyl_cne(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
int nk_f_sph_cyl(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
int nk_f_cne_cne(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
int nk_f_sph_cne(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
int nk_f_sph_sph(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
// A torus face (A) against a face turning about the same axis: 0 for any
// other position.
int nk_f_tor_rev(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
// A spline surface whose height along the unit N follows one parameter
// alone (a profile turned about an axis along N): every line of its
// control net along the other parameter lies in a plane across N and the
// weights are products of a row's and a column's.
struct NK_TURNED {
    NK_SURFACE* srf;  // borrowed
    int dir;          // 1: the height follows v (the rows lie across N), 2: u
    double N[3];      // unit
    double fixed;     // the other parameter of the profile sampled
    double dom[2];    // the height's parameter's domain
    double other[2];  // the other parameter's domain
    int spans;        // spans along the height's parameter
    int closed;       // 1 when the profile closes
};
// 1 when srf is such a surface about N (lines across N within tol), *t set.
int nk_turned_of(NK_SURFACE* srf, const double* N, double tol, NK_TURNED* t);
// The height along N at the profile's parameter p (taken round a closed
// profile), its derivative, the point and the profile's tangent Sp (may be
// NULL): 1, 0 when the evaluation failed.
int nk_turned_height(const NK_TURNED* t, double p, double* h, double* dh, double* P, double* Sp);
// 1 when the line of the other parameter at p is a circle within tol in a
// plane across N: its centre C, unit X towards its first point, radius r.
int nk_turned_circle(const NK_TURNED* t, double p, double tol, double* C, double* X, double* r);
// 1 when srf is a turned surface whose height follows direction d (1: v,
// 2: u), read from its line across the profile at p: that line's plane's
// unit normal N from three of its points, *t set about N (nk_turned_of)
// and the line a circle within tol (nk_turned_circle: C, X, r).
int nk_turned_line(NK_SURFACE* srf, int d, double p, double tol, NK_TURNED* t, double* N, double* C,
                   double* X, double* r);
// A plane face (A) across the axis of such a spline surface (B): the
// circles where the profile's height crosses the plane's, walked as the
// torus's are; 0 when the surface is no such one, or the profile comes
// within ten times the tolerance of the plane (a touch: the general
// intersection and the contact test of the shell stage decide it).
int nk_f_pln_turned(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2,
                    int* err);
// A plane face (A) lying on a level stretch of such a spline surface (B)
// (a profile level along a stretch at the plane's height): the circles
// where each stretch ends, walked as the crossings' circles are (or, where
// the profile is level at a flat turn alone, pressed a hair past the
// plane, the circles where its height passes the plane's); 0 when the
// surface is no such one or no stretch ends inside its profile.
int nk_f_pln_turned_level(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1,
                          NK_TEDL** r2, int* err);
// A ball face (A) centred on the axis of such a spline surface (B): the
// circles where the profile crosses the ball's section, walked likewise; 0
// when the surface turns about no axis through the centre, or the profile
// comes within ten times the tolerance of the ball other than a hair
// inside it at a pole (there the ball reaches round a small circle).
int nk_f_sph_turned(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2,
                    int* err);
// A torus face (A) against a cylinder or ring torus face (B) whose tube
// shares one of its meridian circles: 0 for any other position.
int nk_f_tor_tube(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err);
// The traced branches of R cut to the pieces inside both faces: 0, or 1..3
// when it gave up.
int nk_xff_merge(NK_FFSEG_ENTRY* pair, NK_XSS_HEADER* R, NK_XSS_WORK* C, double ftol, int* err);

// ---- nk_ffx_pairs.cpp: the face-pair list of a boolean -----------------------------
struct NK_FFSEGL;
// The entry of the pair (A, B), a new one with no segment ends linked in at
// the end when missing.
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
// 1 when the links from first end in NULL or come back to first (a chain or
// a ring); 0 when they run into a ring that does not pass through first,
// which a walk to the end or back to first would follow for ever.
int nk_te_chain_ok(NK_TEDGE* first);
// The tedges of the chain or ring from first, in order, into *out; for
// links that fail nk_te_chain_ok (then 0, else 1) the tedges up to the
// first one met again.
int nk_te_chain(NK_TEDGE* first, std::vector<NK_TEDGE*>* out);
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
    // 1 for a hole known to lie apart from the others so marked, 2 for the
    // outer loop known to hold them all (the loops of a face that a cut did
    // not touch), else 0
    int32_t apart;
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
// The same where the first apart loops of the ring are known to lie apart
// from one another (the holes of a face that the cut did not touch): they
// are not tested against each other, nor against a root marked apart 2
// (that face's outer loop), which holds them.
void nk_bnd_place_inner_apart(NK_BOUNDARY* bnds, int apart, NK_BND_NODE* roots,
                              NK_BOUNDARY** drop, NK_PTR_ENTRY** teRings, int* err);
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

// ---- nk_xss_pole.cpp: branch records of curves leaving a pole ---------------
// A zeroed record after prev and before next (NULL when they are not
// neighbours); unlinks and frees one record (1 for NULL, else 0).
NK_XSS_SEG* nk_xss_seg_new(NK_XSS_SEG* prev, NK_XSS_SEG* next);
int nk_xss_seg_free(NK_XSS_SEG** seg);
