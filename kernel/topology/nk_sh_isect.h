// nk_sh_isect.h: the face-face intersection of shells: segment ends, one
// surface-surface intersection into a header, per-face tedge lists, tedge
// splits, contact classes, a union's chains and result shell, faces moved
// between shells, one shell cut by another.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_BOUNDARY; struct NK_CFXD; struct NK_CP_LIST; struct NK_CRVS_LIST; struct NK_CURVE;
struct NK_FACE; struct NK_SHELL; struct NK_SURFACE; struct NK_TEDGE; struct NK_TEDL;
struct NK_TEFX; struct NK_TEFXD; struct NK_TEFXL; struct NK_TEFXV; struct NK_XSS_CELL;
struct NK_XSS_HEADER; struct NK_XSS_PCLASS; struct NK_XSS_PSEG;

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
    // The faces lie on each other over a region that no edge bounds (a
    // free-form surface flat over part of its extent): 2 or -2 as their
    // orientations agree or not (stage 2); 3 when the face-face stage left
    // the agreeing pair uncut.
    int32_t lying;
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
// The list of face pairs of a boolean: the head of a ring of entries in the
// order the pairs were first met.
struct NK_FFSEGL {
    NK_FFSEG_ENTRY* first;  // owned ring, or NULL
    int32_t nfail;          // events whose segment ends were lost (stage 2)
    int32_t ncoinc;         // events where surfaces coincide with agreeing
                            // orientation, left to the face-face stage
    int32_t ntouch = 0;     // places where faces touch along a curve
                            // without crossing (no edge made there)
    int32_t nuncut = 0;     // face pairs lying on each other over a region
                            // no edge bounds, left uncut (stage 3)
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
// The parameter curve on srf of a 3-D curve lying on it, on the curve's
// own parameter: at three samples of every piece S(pcrv(t)) lies within
// tol / 2 of the foot of C(t) on srf (so within tol of C(t) where the
// curve keeps within 0.85 tol of the surface). A C1 cubic per span of the
// curve; the feet are followed from uv0 at the curve's start (the global
// search where a foot falls farther than tol off). *dev (may be NULL) the
// largest |S(pcrv(t)) - C(t)| at the samples. NULL when a span cannot be
// brought within the tolerance.
NK_CURVE* nk_xss_crv_pcrv(NK_SURFACE* srf, NK_CURVE* crv, const double* uv0, double tol,
                          double* dev);
struct NK_XSS_PSEG; struct NK_XSS_WORK;
// Whether pt lies on the chain p where p starts on a side of one surface
// (S) and runs along it: mode 0 (ends) the normals at pt are parallel
// within acos(cosang) and pt snapped onto the side lies within tol2 of
// pt's points on both surfaces; mode 1 three points of the side between
// p's start and pt lie within tol2 of the other surface. 0 when p does
// not start on a side.
int nk_xss_pt_on_pseg(int mode, NK_SURFACE* srfA, NK_SURFACE* srfB, NK_XSS_PSEG* p,
                      NK_XSS_PT* pt, double tol2, double cosang);
// Whether every point of q lies on p in that sense (ends mode 0, others
// mode 1, tol2 = 2 tol, normals within 1 degree): q traces p's curve again.
int nk_xss_pseg_on_pseg(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, NK_XSS_PSEG* p,
                        NK_XSS_PSEG* q);
// The three curves of one traced chain: the 3-D curve (fitted to ftol) and
// both parameter curves (nk_xss_crv_pcrv, seeded by the chain's first
// point): 1; 2 with the 3-D curve alone when a parameter curve cannot be
// fitted (one crossing a closed surface's seam); else 0 with all three
// NULL. dev (may be NULL) receives the
// parameter curves' largest distances from the 3-D curve (A's, B's). A
// stop through the progress ticks (owner 7285) sets *err to -1.
int nk_xss_pseg_curves(NK_XSS_WORK* work, double ftol, NK_XSS_PSEG* q, NK_CURVE** crv,
                       NK_CURVE** pcrvA, NK_CURVE** pcrvB, double* dev, int* err);
// Every traced chain of xss's pseg0 in ring order, unless it repeats a
// chain already converted, as a curve segment with its three curves (the
// parameter curves NULL where they cannot be fitted)
// (periodic directions seen as closed meanwhile): the segments made plus
// the number of chains; *err from the fits (what was made stays).
int nk_xss_psegs_to_csegs(NK_XSS_WORK* work, NK_XSS_HEADER* xss, int* err);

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
// One face's entry of a per-face list: a ring in the order the faces were
// first met (the same on every run, as an order by address is not). The
// list owns entries, chains and NK_TEDLs; the tedges are
// owned by the records until the faces are rebuilt.
struct NK_FACE_TEDLS {
    NK_FACE_TEDLS* next;
    NK_FACE_TEDLS* prev;
    NK_FACE* face;          // borrowed
    NK_TEDL_CHAIN* chains;  // first chain record, or NULL
};
// The face's entry, added at the end when missing; NULL for NULL list.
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
// Moves the first (end 0) or last (end 1) point of a curve clamped there
// onto P (its dimension's coordinates); nothing at an end not clamped. A
// move that is small against the end span bends only a short stretch next
// to the end (a knot is inserted there first).
void nk_crv_set_end(NK_CURVE* crv, int end, const double* P);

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
// Union of closed shells that only touch along curves, each outside the
// other: the faces of both in one new shell as they are (A and B left
// without faces); NULL after a failure (kernel error 6124, error 3).
NK_SHELL* nk_sh_join_touching(NK_SHELL* A, NK_SHELL* B, int* err);
