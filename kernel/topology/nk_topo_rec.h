// nk_topo_rec.h: the topology records: builders, boxes, loop records,
// tedge-face records, progress ticks, questions about faces and shells, the
// translational surface.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_ASSEMBLY; struct NK_BOUNDARY; struct NK_CURVE; struct NK_FACE; struct NK_PART;
struct NK_SHELL; struct NK_SPLINE; struct NK_SURFACE; struct NK_TEDGE; struct NK_XSS_SEG;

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

// ---- nk_face_reparam.cpp: a face reparametrised by length -------------------------
// The face's surface by nk_srf_reparam_len, every pedge mapped by the same
// affine change of parameters: 0, -1 for NULL, no surface or loop, an
// empty domain or a failed transform.
int nk_face_reparam_len(NK_FACE* face);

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
// A shell made ready for placing many points: its faces, the point inside
// each that the test aims at, and the span-box trees of their surfaces,
// kept as segments reach them. The shell stays unchanged while the
// context lives. 0, -1 on failure (*ctx NULL).
int nk_sh_place_new(NK_SHELL* sh, void** ctx);
int nk_sh_place_free(void** ctx);  // frees it with its trees; clears it
// nk_q_pt_in_sh2 of P against the context's shell: the same answer; -2
// also for a NULL context.
int nk_q_pt_in_sh_ctx(const double* P, void* ctx, double tol);
// nk_x_te_fac of te against the k-th face of the context's shell (its
// faces from face0 on), the face's tree kept: 0, -1 past the last face.
int nk_sh_place_x_te(void* ctx, int k, NK_TEDGE* te, double tol, NK_TEFXD** pts, int* status,
                     int* err);
// 2 a lies in b, 1 b lies in a (by one point of each), 0 neither.
int nk_sh_in_sh(NK_SHELL* a, NK_SHELL* b, double tol);
// Where sh lies against the closed shell o, sampled at a point inside each
// face of sh and at each of its vertices (nk_q_pt_in_sh2 with tol): bit 1
// some sample lies inside o, bit 2 some lies outside, bit 4 some sample
// could not be made or placed (always for an open o). Samples on o count
// for neither side, so 0 means that sh lies on o.
int nk_sh_sides(NK_SHELL* sh, NK_SHELL* o, double tol);
// A point of the shell (the start of face0's first tedge): 1, 0 none.
int nk_sh_any_pt(NK_SHELL* sh, double* P);
// Tedges with an edge of their own and no twin: the count over a face's
// loops (a shell's faces), or 1 at the first with first_only; 0 for NULL.
int nk_face_unpaired_te(NK_FACE* face, int first_only);
int nk_sh_unpaired_te(NK_SHELL* sh, int first_only);
