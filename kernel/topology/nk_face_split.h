// nk_face_split.h: splitting and cutting faces: face slicing, loop cuts, a
// curve's pieces on a face, splicing and cutting along new tedges, tedge
// contacts, tedges against faces and objects.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_BOUNDARY; struct NK_CCXD; struct NK_CP_LIST; struct NK_CURVE; struct NK_FACE;
struct NK_FACE_TEDLS; struct NK_SHELL; struct NK_SPLINE; struct NK_SURFACE; struct NK_TEDGE;
struct NK_TEDL; struct NK_TEFX; struct NK_TEFXD; struct NK_TEFXL; struct NK_XSS_SEG;

// ---- face slicing along new trimmed-edge pieces, the general trim ----------------
// Splits the faces of the ring holding faces along the pieces (the new
// faces join the ring): *n the pieces used, *unresolved those that could
// not be used, *err HR_CANCEL on cancel. 0, or non-zero on failure.
int nk_face_slice_tedls(NK_FACE* faces, double tol, double tol2, NK_TEDL* tedls, int* n,
                        int* unresolved, int* err);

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

// ---- nk_x_te_fac.cpp: trimmed edge against a face -----------------------------
struct NK_SPANBOX; struct NK_TEFXD; struct NK_XSS_SEG;
// How faceX and faceE lie against each other at a common point (uvX, uvE;
// NX, NE their surfaces' unit normals before flipnorm): 0 transversal, +-1
// normals parallel, +-2 the surfaces coincide there (planes: only +-2 or
// 0); + when the oriented normals agree. 0 for missing input.
int nk_face_face_rel(NK_FACE* faceX, const double* uvX, const double* NX, NK_FACE* faceE,
                     const double* uvE, const double* NE);
// One trimmed edge against one face: the ring of meeting points along the
// edge (NULL when none); *status 0 normal end, *err a failed step.
void nk_x_te_fac(NK_TEDGE* te, NK_FACE* face, double tol, NK_TEFXD** pts, int* status, int* err);
// The same with the span-box tree of the face's surface kept in *stree
// (made when NULL, freed by the caller with nk_free_sbx): many edges
// against one face build its tree and span patches once. stree NULL keeps
// nothing.
void nk_x_te_fac_bx(NK_TEDGE* te, NK_FACE* face, double tol, NK_TEFXD** pts, int* status, int* err,
                    NK_SPANBOX** stree);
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
// points added to list (entries as the tedges are met, points by t, merged
// within 1e-7). *err -1 for another class, 1 a stop of the progress
// ticks, else the intersection's; nothing when *err is set on entry.
void nk_x_te_ob(void* A, void* B, double tol, int twin_edges, NK_TEFXL* list, int* err);
// The curve intersected for te: its own edge; with twin_edges its twin's
// when the twin lies on another face; else NULL.
NK_CURVE* nk_te_xedge(int twin_edges, NK_TEDGE* te);
// Merges the ring *pts into te's entry (made when missing); *pts cleared.
void nk_tefx_add(NK_TEDGE* te, NK_TEFXD** pts, NK_TEFXL* list, int* err);
// te's entry, made and linked in at the end when missing.
NK_TEFX* nk_tefx_entry(NK_TEDGE* te, NK_TEFXL* list);
// te's entry (its twin's when te has no edge of its own), NULL when none.
NK_TEFX* nk_tefx_find(NK_TEDGE* te, NK_TEFXL* list);
// The first point of the entry within 1e-10 of t, NULL when none.
NK_TEFXD* nk_tefx_pt_at(double t, NK_TEFX* entry);
// -1 t at the start (within 1e-10), 1 at the end, 0 between, 2 NULL curve.
int nk_crv_end_class(double t, NK_CURVE* crv);
// The same on te's 3-D edge (own or twin's), else its pedge.
int nk_te_end_class(double t, NK_TEDGE* te);
// Points at a vertex of both lists' objects snapped onto their tedges' ends;
// a crossing of a tedge with a face's boundary tedge that the boundary
// tedge's own points do not see (they meet the tedge's face beside it)
// dropped where the tedge passes outside the face.
void nk_tefx_share_ends(NK_TEFXL* listA, NK_TEFXL* listB);

// ---- nk_bnd_in_bnd: one loop of a face inside another ---------------------------
// 1 when loop A lies inside loop B (both made monotone first; A's box inside
// B's within 1e-11 on each side, then a point just inside A tested against B as
// an outer loop), else 0; 0 with *err set when monotone splitting or the
// point test failed.
int nk_bnd_in_bnd(NK_BOUNDARY* A, NK_BOUNDARY* B, int* err);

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

// Frees (with their tedges) the chains of both per-face lists that cut
// nothing: every tedge runs along an edge of its face, either way.
void nk_face_tedls_drop_on_bnd(NK_FACE_TEDLS* lstA, NK_FACE_TEDLS* lstB);
