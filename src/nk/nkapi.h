// nkapi.h: the kernel's construction interface, used by the commands.
// A constructor takes its inputs first and the address of the result
// pointer last: -1 when that address is null (nothing else done); *out is
// cleared before any other test; -2 for a null required input; -3, -4 ...
// for the routine's own failures in the order it tests them; 0 on success
// (1 for a result with a warning). With the kernel's check flag on, a result
// that fails nk_check is freed and -99 returned (nk_api_check_out). The
// caller owns *out.
//
// The kernel services the commands call beside the constructors are
// declared in the kernel's own headers, included here; no kernel source
// includes this header.
#pragma once

#include "kernel/construct/nk_crv_join.h"
#include "kernel/construct/nk_ob_convert.h"
#include "kernel/construct/nk_srf_sub.h"
#include "kernel/objects/nk_api.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_face_line.h"
#include "kernel/topology/nk_face_pt.h"
#include "src/nk/nk_fit_edge.h"

struct NK_SPLINE;
struct NK_CURVE;
struct NK_SURFACE;
struct NK_TEDGE;
struct NK_FACE;
struct NK_NEWTON2;

// ===== kernel objects in the chunked geometry file ===========================

#include <cstdint>
#include <cstdio>

struct HR_ChunkHeader;
struct Header;
// The application's hooks around each object chunk; each returns 0 or a
// negative HR_ code that aborts the object. The write hook runs between the
// object chunk's header and its data chunk; the read hook reads the chunks
// there until the data chunk's typecode (leaving the file at its data), with
// *header the application's record made for a root object; the after-read
// hook attaches the object to it.
typedef int (*NKWriteHook)(void* ob, uint32_t typecode, FILE* file);
typedef int (*NKReadHook)(uint32_t typecode, uint32_t data_typecode, int nested, Header** header,
                          FILE* file);
typedef int (*NKAfterReadHook)(void* ob, int nested, Header* header);
// Installs the three hooks, null entries included: without a write hook
// no application data is written; without a read hook the application's
// chunks are passed over up to the data chunk.
void HR_SetNKIOCallbacks(NKWriteHook write, NKReadHook read, NKAfterReadHook after_read);
// Object chunk typecodes; an object's data chunk has its typecode plus
// TCODE_NK_DATA.
enum : uint32_t {
    TCODE_NK_SHELL = 0x00010003u,
    TCODE_NK_FACE = 0x00010004u,
    TCODE_NK_BOUNDARY = 0x00010005u,
    TCODE_NK_TEDGE = 0x00010006u,
    TCODE_NK_SURFACE = 0x00010007u,
    TCODE_NK_CURVE = 0x00010008u,
    TCODE_NK_SPLINE = 0x00010009u,
    TCODE_NK_DATA = 0x100u,
};
// The object typecode of a kernel class id, 0 for a class not stored.
uint32_t HR_GetNKTypecode(int class_id);
// A shell, face, loop, trimmed edge, surface, curve or spline as one object
// chunk of the category TCODE_NK: HR_SUCCESS or a toolkit code (refused
// objects are reported, HR_ILLEGAL_INPUT).
int HR_WriteNKObject(void* ob, FILE* file);
// Reads the object chunk whose typecode and length were read into chunk:
// HR_SUCCESS, or HR_UNEXPECTED_VALUE for a field out of range, HR_CRC_FAILED,
// a chunk-layer code or a hook's code. A typecode of the category that is
// not stored is passed over (no object). On failure *ob is null, except
// after a failed CRC or hook, when it holds the object read (the caller's).
int HR_ReadNKObject(HR_ChunkHeader* chunk, int nested, void** ob);

// ===== toolkit records to kernel objects and back ============================

struct HR_Nurb;
struct HR_NurbSrf;

// Exact conversions between toolkit records and kernel splines and
// surfaces: toolkit knot k is the k-th node's knot (the outermost knot at
// each end exists on neither side); toolkit points are homogeneous, the
// kernel objects made here plain rational (rat 1). 0; -2 decreasing (or
// NaN) knots, or knots that cannot be collected; -3 control points that
// cannot be collected; HR_ILLEGAL_INPUT for a bad argument, reported. The
// out pointer (record) is cleared first; nothing partial is handed out.
// Knots of more than degree multiplicity lose the extra copies.
int HR_ConvertNurbToNK_SPLINE(const HR_Nurb* pNurb, NK_SPLINE** bs_addr);
int HR_ConvertNurbSrfToNK_SURFACE(const HR_NurbSrf* pNurbSrf, NK_SURFACE** srf_addr);
// The record's cv and knot arrays are new blocks of the C heap (free).
int HR_ConvertNK_SPLINEToNurb(const NK_SPLINE* bs, HR_Nurb* pNurb);
int HR_ConvertNK_SURFACEToNurbSrf(const NK_SURFACE* srf, HR_NurbSrf* pNurbSrf);
// Any curve-like object: a spline, a curve or loop (one child directly,
// several joined), a trimmed edge's 3-D edge (reversed with revedge).
// Another class: HR_ILLEGAL_INPUT without a report.
int HR_ConvertNKObjectToNurb(void* ob, HR_Nurb* pNurb);
// One-span spline on [0, 1] from cv_count points (dim + is_rat doubles,
// homogeneous when rational): 0, -1 for a bad argument (not reported).
int nk_bs_bezier(int dim, int is_rat, int cv_count, const double* cv, NK_SPLINE** bs);
// Any curve-like object as one new spline: 0, negative on failure.
int nk_ob_to_bs(void* ob, NK_SPLINE** bs);

// ===== kernel objects for the scene ==========================================

// 1 when a face is closed in itself (every tedge a seam of this face or a
// pole without edge) or a shell's recomputed outer flag is non-zero; else 0.
int qzr_q_closed(void* ob);
// Reverses the orientation of an object in place: 0, -1 NULL, -2 a class
// without orientation.
int nk_flip(void** ob);
// The object's natural plane: origin O, unit X, Y and normal N (NULL
// outputs skipped): 0 found, 1 a straight curve (Y and N zero), -1 none.
int nk_ob_plane_frame(void* ob, double* O, double* X, double* Y, double* N);
// Removes one trimming loop from its face; the caller owns the loop after.
// A hole is unlinked; the outer loop is replaced by the rectangle of the
// surface's domain (also when it is the face's only loop: the face becomes
// its whole surface). 0; -1 NULL; -2 no face; -3 an outer loop not first;
// -4 an inner loop first; -5 a broken edge ring; -6 a twin without loop;
// -7 a twin in another loop; -8 the rectangle failed; -12 a hole missing
// from the face's ring of loops.
int nk_bnd_untrim(struct NK_BOUNDARY* bnd);

// ---- planar offsets and the circle tangent to two curves ------------------------
// The offset of a planar curve-like object in its plane (normal N, or the
// curve's own) by dist towards the side of P (dist 0: through P); trim is
// accepted but the raw offset keeps its loops; with make_face *out is the planar face between the
// curve and its offset instead. 0; -1 NULL out; -2 NULL or non-finite
// input; -3 not a 3-D curve; -4 not planar; -5 no foot or tangent at P;
// -6 the offset failed; -8 the face failed; -99 check failed.
int nk_crv_offset_pl(void* crv, const double* N, double dist, const double* P, int trim,
                     int make_face, void** out);
// The centre of the circle of the given radius tangent to A and B on the
// sides facing the picks PB and PA, with the parameters tA, tB on A and B
// of the intersection of the two offsets nearest the picks. 0; -1 NULL output;
// the offset's code when an offset fails; -2 the offsets do not meet.
int nk_cir_tan2_rad(void* crvA, void* crvB, const double* N, double radius, const double* PA,
                    const double* PB, double* centre, double* tA, double* tB);

// ---- fillet drivers --------------------------------------------------------------
// The fillet between two faces, dA and dB the signed offsets of the faces
// (each beyond twice the radius), radius > 0, angle > 0 degrees; *out a
// face for a one-face fillet, else a shell, turned to agree with face A.
// Mode 1 (mode2 0): 0, the faces kept; extend grows a one-face fillet at
// its ends. Mode 2: the faces are trimmed or consumed: 0 both kept, 1 A
// gone, 2 B gone, 3 both gone, 4 trimming failed (both freed). -1 bad
// input; -2 no fillet (in mode 2 both faces freed).
int nk_fillet_faces(NK_FACE** faceA, double dA, NK_FACE** faceB, double dB, int mode2,
                    int extend, double radius, double angle, void** out);
// The fillet along an edge between its face and its twin's, d > 2 radius
// (the offset side chosen by the edge's convexity): 0; -1 bad input; -3 no
// fillet (also for a seam where a face meets itself without a crease).
int nk_fillet_edge(NK_TEDGE* te, double d, int extend, double radius, double angle, void** out);
// Grows the one-face fillet *face at each end of its u-range where one rail
// runs off its face: a piece filleted against the other face on the end
// patch is joined on, and *face is rebuilt on the joined surface (its
// normal flag kept). 0.
int nk_fillet_extend(NK_FACE* faceA, double dA, NK_FACE* faceB, double dB, double radius,
                     double angle, NK_FACE** face);
// The planar patch continuing a fillet surface beyond its corner (0 u and
// v start, 1 u end v start, 2 u and v end, 3 u start v end): 10 d along
// the outward u tangent, 3 d to each side of the corner along v. NULL for a
// bad corner or partials not above the distance tolerance.
NK_SURFACE* nk_fillet_end_piece(NK_SURFACE* srf, int corner, double d);
// A stand-alone face's 3-D edges recomputed from its parameter curves: 0, -1.
int nk_face_rebuild_edges(NK_FACE* face, double tol);

// ===== curve constructions, conics and tangent curves ========================

struct NK_LIST;
// All points 3 doubles; codes as above plus the routine's own.
// Line P0 -> P1: -3 when the points are closer than the tolerance.
int nk_line(const double* P0, const double* P1, NK_SPLINE** bs);

// ===== primitive solids and surfaces ===========================================

struct NK_SHELL;
// Planar surface with corner P0, u side towards P1, v side towards P2: -3
// two points coincide, -4 collinear, -5 not built.
int nk_plane_3pts(const double* P0, const double* P1, const double* P2, NK_SURFACE** srf);
// Cylinder of radius r about the axis P -> Q: -2 also for r 0, -3 not built.
// cap: closed into a solid; when capping fails the open surface is the
// result and 1 is returned.
int nk_cylinder(const double* P, const double* Q, double r, int cap, void** out);
// Cone (r2 = 0) or truncated cone, radius r1 at P and r2 at Q: -3 r1 <=
// 1e-6, -4 r2 < 0, -5 P and Q within 1e-6, -6 not built; cap as above.
int nk_cone(const double* P, const double* Q, double r1, double r2, int cap, void** out);
// Box: the bilinear face of the four corners swept along V: -3 V of length
// 0, -4 no base face, -5 the sweep failed.
int nk_box_4pts(const double* P0, const double* P1, const double* P2, const double* P3,
                const double* V, NK_SHELL** sh);
// Axis-parallel box with corner P and extent V (negative components move
// the corner to the low side): -3 |V| <= 1e-6, -4, -5, -6 the z, y, x
// extent at most 1e-6, -7 not built.
int nk_box_corner(const double* P, const double* V, NK_SHELL** sh);
// Torus about C and the axis, major radius a + b, minor radius b: -2 also
// for a or b zero, -3 |axis| < 1e-6, -4 not built.
int nk_torus(const double* C, const double* axis, double a, double b, NK_SURFACE** srf);
// Solid of revolution of the profile between the radii r1 and r1 + r2 over
// the axis P -> Q as a one-face shell: -2 also for r1 or r2 zero, -3 not
// built, -4 no shell. type outside 0 .. 2 is taken as 0.
int nk_tube(const double* P, const double* Q, double r1, double r2, int type, NK_SHELL** sh);
// Closed sphere of radius |r| about C (the origin when C is null); r < 0
// turns the faces inwards, r = 0 gives radius sqrt 2.
NK_SHELL* nk_sh_sphere(const double* C, double r);
// Closed solid swept from a face or surface along dir: -3 dir of length 0,
// -4 no normal at the parameter centre, -5 dir tangent to the face there.
int nk_sh_extrude_face(void* ob, const double* dir, NK_SHELL** sh);
// Bilinear surface with the corners P0 .. P3 taken in the order that makes
// a simple quadrilateral: -3 three of the points coincide (two coincident
// pairs are allowed), -4 no order gives consistent normals, -5 not built.
int nk_srf_4corners(const double* P0, const double* P1, const double* P2, const double* P3,
                    NK_SURFACE** srf);
// ===== surfaces from points and curves ==========================================
// Those answering void** hand out the surface when it is tangent-continuous,
// else the one-face shell made of it (split along its creases).

// Triangular planar face P0, P1, P2: -3 no plane (coincident or collinear
// points), -5 not built.
int nk_face_3corners(const double* P0, const double* P1, const double* P2, NK_FACE** face);
// Edge surface of four (three) boundary curves: -3 a loop among them, -4 ..
// -7 (-4 .. -6) the conversion of c0 .. c3 failed, -8 (-7) no surface, -9
// (-8) no shell.
int nk_srf_4edges(void* c0, void* c1, void* c2, void* c3, void** out);
int nk_srf_3edges(void* c0, void* c1, void* c2, void** out);
// S(u, v) = shape(u) + path(v) - path(start): -3, -4 the shape, the path
// not a spline, -5 no surface, -6 no shell.
int nk_srf_extrude_path(void* shape, void* path, void** out);
// Ruled surface between the curve scaled about the apex by the smaller and
// the larger of s0, s1: -3 s0 = s1, -4 not a spline, -5 no surface, -6 no
// shell.
int nk_srf_extrude_pt(void* crv, const double* apex, double s0, double s1, void** out);
// Planar face bounded by a closed plane curve: -3 not a curve, -4 open, -5
// not planar, -6 no face, -7 the curve crosses itself.
int nk_face_from_pl_crv(void* crv, NK_FACE** face);
// Whether a closed curve in the plane with normal N crosses itself (two of
// its pieces that are not neighbours cross): 1 it does, 0 it does not, -1
// bad input or a piece that cannot be evaluated.
int nk_pl_crv_self_cross(NK_CURVE* c, const double* N);
// Whether two closed curves in the plane with normal N cross or touch
// (within the distance tolerance): 1, 0, or -1 as above.
int nk_pl_crvs_meet(NK_CURVE* a, NK_CURVE* b, const double* N);

// ===== curve constructions of the drawing commands ===============================

// The circle tangent to three curves from the pick parameters tA, tB, tC and
// a start circle (centre, radius, plane normal: 7 doubles): 0 converged,
// with the tangent points' parameters, the radius and the centre; 1 not
// converged, -1 bad input or a failed step (outputs untouched). Each
// parameter moves on the spline of its curve that holds it.
int nk_cir_tan3_crv(void* crvA, double* tA, void* crvB, double* tB, void* crvC, double* tC,
                    const double* circle, double* radius, double* centre);

// Arc about C in the plane normal to N, radius |P - C|, from min(a0, a1) to
// max(a0, a1) degrees measured from P's direction: -3 a0 = a1, -4 radius not
// above 0, -5 not built.
int nk_arc(const double* C, const double* P, const double* N, double a0, double a1,
           NK_SPLINE** bs);
// Full circle of radius r about C normal to N: -2 also for r 0, -3 r <=
// 1e-6, -4 N of length 0, -5 other failures.
int nk_circle(const double* C, double r, const double* N, NK_SPLINE** bs);
// Ellipse arc about C, semi-axes |P1 - C| towards P1 and |P2 - C| towards P2
// (made perpendicular), from S to E counter-clockwise (S = E: the full
// ellipse): -3 not built.
int nk_bs_ellipse(const double* C, const double* P1, const double* P2, const double* S,
                  const double* E, NK_SPLINE** bs);
// Polyline through n points (n x 3 doubles) less consecutive points within
// 1e-6: -2 also for n 0, -3 no point list, -4 fewer than 2 points left, -5
// no curve.
int nk_polyline(int n, const double* pts, NK_CURVE** crv);
// Conic P0 -> P2 with shoulder P1 and shape rho (middle weight rho / (1 -
// rho)): -3 rho >= 1, -4 rho <= 0, -5 not built.
int nk_bs_conic_w(const double* P0, const double* P1, const double* P2, double rho,
                  NK_SPLINE** bs);
// Conic P0 -> P2 with shoulder P1 through S: -3 not built.
int nk_bs_conic_pt(const double* P0, const double* P1, const double* P2, const double* S,
                   NK_SPLINE** bs);
// Copies of the pieces of a curve of form -1, one curve per piece; *list is
// an empty list even after -2 (NULL curve) and -3 (no such curve).
int nk_crv_split_gaps(NK_CURVE* crv, NK_LIST** list);
// Common tangent line of two coplanar curves (plane normal N for 3-D curves)
// near tA and tB: 0 with tA, tB updated and the tangent points in PA and PB
// (3 doubles each); non-zero when the iteration failed.
int nk_crv_tan_line2(NK_CURVE* crvA, double* tA, NK_CURVE* crvB, double* tB, const double* N,
                     double* PA, double* PB);
// The points of a planar curve whose tangents pass through P.
struct NK_TAN_FROM_PT {
    NK_CURVE* crv;        // dimension 2, or 3 and planar (borrowed)
    const double* P;      // 2 or 3 doubles
    const double* normal; // plane normal of a 3-D curve, or NULL (computed)
    double t0, t1;        // parameter range, clamped to the domain
    int max;              // capacity of ts and codes
    double* ts;           // out: parameters, ascending
    int* codes;           // out: 0 interior, 1 / -1 at a span's start / end, 2 / -2 start /
                          // end of a run on a tangent line, 3 a point that starts a run,
                          // -3 a span start that ends a run
    int* count;           // out: entries written
    int* err;             // out: 0; 1 not planar, 2 start not located, 3 / 4 Bezier form
                          // of a 2-D / 3-D span failed
};
void nk_crv_tan_from_pt(NK_TAN_FROM_PT rec);
// The parameters (ascending) of at most max points of a planar curve on
// [t0, t1] whose tangent lines pass through P, their points when points is
// not null, and their count; err is set when the curve is not planar.
void nk_crv_tan_from_pt(NK_CURVE* crv, const double* P, const double* normal, double t0,
                        double t1, int max, double* ts, double* points, int* count, int* err);

// ===== points to an interpolating curve ======================================

// A cubic (a line for two open points without tangents) through point_count
// packed points of dim doubles, within tolerance; closed: periodic unless an
// end tangent is given. Tangents of dim doubles or NULL; param_type 1 chord
// length, 2 centripetal, else uniform. *nurb_addr a new heap record with new
// arrays (the caller frees all three). 0; -1 the kernel failed (coincident
// consecutive points); a conversion code; HR_ILLEGAL_INPUT, reported.
int HR_ConvertPointsToNK_CURVE(int dim, int point_count, const double* points, double tolerance,
                               int is_closed, const double* start_tangent,
                               const double* end_tangent, int param_type, HR_Nurb** nurb_addr);

// ===== surface of revolution between two angles ==============================

struct NK_REV_AXIS;
// The surface control point of arc point (p, q) and profile point X: with
// C the foot of X on the axis and R = X - C, C + p R + q (U x R). 0.
int qzr_rev_pt(const NK_REV_AXIS* ax, const double* pq, const double* X, double* out);
// The profile (3-D, the surface's v) turned counter-clockwise about the
// axis through A along dir from s to e degrees (a full turn when the sweep
// is within the angle tolerance of 0 or 360); tol > 0 replaces the exact
// arc by a cubic within tol. 0 with *srf set (NULL when the surface cannot
// be formed); -1 for a null argument, a zero direction or no arc. Domains
// by control-polygon lengths.
int qzr_srf_rev(NK_SPLINE* profile, const double* A, const double* dir, double s, double e,
                double tol, NK_SURFACE** srf);

// ===== surface fit through points and normals with fairing ===================

struct NK_SNODE;
// Visits the centres of su x sv sub-cells of every span of non-zero length,
// spans u fastest within a row of v spans, v fastest within a span. The
// record itself is the current (u, v).
struct NK_SRF_SAMP {
    double u, v;          // the current sample
    int state;            // -1 before the first sample, 0 running, 1 done
    int value;            // the caller's
    NK_SURFACE* srf;      // borrowed
    NK_SNODE* unode;      // the current span's u node
    NK_SNODE* vnode;      // and v node
    double uend, vend;    // the domain's end knots
    double du, dv;        // sub-cell sizes
    int ku, kv;           // sample counters
    int su, sv;           // samples per span
    double v0;            // v of the span's first sample
};
// su (sv) samples per span: 0 the default (n + m - 1) / (non-zero spans) +
// 1, a negative s the degree - s, else s.
void nk_srf_samp_init(NK_SURFACE* srf, int su, int sv, NK_SRF_SAMP* samp, int value);
// -1 the first sample of a span, 1 another sample, 0 when every span is done.
int nk_srf_samp_next(NK_SRF_SAMP* samp);
// Reshapes srf in place: fitted and exact points and normals (counts,
// (u, v) pairs, 3-D vectors), border bands a, b, c, d held fixed, and the
// fairing weights (tension, rigidity, antitwist; <= 0 off). 0; -1 system
// not built, -2 border not fixed, -3 not begun, -4 solve failed (the
// surface unchanged), -5 not freed.
int qzr_srf_fit_points_and_normals(NK_SURFACE* srf, const int* border, int n_fit,
                                   const double* uv_fit, const double* P_fit, int n_fix,
                                   const double* uv_fix, const double* P_fix, int n_nfit,
                                   const double* uv_nfit, const double* N_fit, int n_nfix,
                                   const double* uv_nfix, const double* N_fix, double tension,
                                   double rigidity, double antitwist, double wpt, double wnrm);
// Flat bicubic surface with nu x nv (at most 40 each) uniform spans over
// the rectangle; NULL for empty, reversed or non-finite ranges or a count
// below 1.
NK_SURFACE* qzr_srf_fit_start(int nu, int nv, double umin, double umax, double vmin, double vmax);

// ===== lines touching two curves ==============================================

// Common perpendicular of two curves (or splines) from the start parameters
// tA, tB: 0 with the feet PA, PB and their parameters; 1 not converged, -1
// bad input or a failed step (outputs untouched).
int nk_crv_crv_perp(void* crvA, void* crvB, double* tA, double* tB, double* PA, double* PB);
// One Newton step of the perpendicular conditions on the current splines of
// the state's two curves: the proposals pc from tc, and the residual scaled
// so that 1 means 1e-12 (the error flag set when a curve fails).
double nk_crv_perp_step(NK_SPLINE* bsA, NK_SPLINE* bsB, NK_NEWTON2* state);

// ===== sub-curves, joins, flips and chains ===================================

// The piece of a curve-like object between t0 and t1, or (t0 == t1) between
// the curve points nearest P0 and P1, as a new curve. A closed curve keeps
// the order, so t1 < t0 runs across its seam. 0; -1 NULL out; -2 NULL crv;
// -3 not a curve; -4 t0 == t1 without both points; -5 equal parameters; -6 a
// parameter outside the domain; -7 no piece; -99 the check failed.
int nk_crv_subcrv(void* crv, const double* P0, const double* P1, double t0, double t1,
                  NK_CURVE** out);
// One knot inserted at t into a spline, or into the spline of a curve that
// holds t: 0; -1 NULL; -2 another class; -3 no spline holds t; -4 nothing
// inserted (t at an end or within 1e-10 of one).
int nk_crv_add_kn(void** crv, double t);
// The mirror image of ob in the plane through P with normal N: in place when
// *out is ob, else a new copy into *out. 0; -1 NULL out; -2 NULL ob, P or N;
// -3 the mirror failed; -99 the check failed.
int nk_ob_mirror(void* ob, const double* P, const double* N, void** out);
// Chains count curves (NULL entries allowed) end to end within tol, closing
// chains whose ends meet; with ends_only no curve is reversed. Returns the
// number left, packed at the front (NULL after them); -1 for count < 1 or a
// curve that cannot be evaluated.
int nk_crvs_chain(int count, NK_CURVE** crvs, double tol, int ends_only);
// Joins *crvB to the end of crvA at the point M (consuming it, *crvB
// cleared), or closes crvA at M when *crvB is crvA.
void nk_crv_join_at(NK_CURVE* crvA, NK_CURVE** crvB, const double* M);

// ===== splitting and extending curves ========================================

// A curve divided at *t, or at the point nearest P when t is NULL: a new
// list owning the piece before (when there is one) and the piece after. 0;
// -1 NULL list; -2 NULL crv; -3 not an NK_CURVE; -4 no nearest point; -5 t
// not strictly inside the domain; -6 the copy failed; -99 the check failed.
int nk_crv_split_pt(void* crv, const double* P, const double* t, void** list);
// The faces of an object split along a cutter (a curve, or the intersection
// with a surface, face or shell): the face count, with a list of copies of
// every face; -1 NULL out; -2 NULL input; -3 the cutter does not convert;
// -4 a curve list; -5 the intersection is not one curve; -6 no cutting
// curve; -8 the object is no face; -9 the split failed; -99.
int nk_split_faces(void* ob, void* cutter, void** list);
// An object divided by a cutting surface, face or shell into the parts on
// either side (two shells in a list): 0; -1 NULL out; -2 NULL input; -3 the
// object or a curve cutter does not convert; -4 the cutter does not; -5 a
// curve or other cutter, which divides nothing; -6 the object does not
// convert again; -99 a section failed or failed the check.
int nk_split_sh(void* ob, void* cutter, void** list);
// The faces of an object cut by any cutter, each face alone in a new list:
// 0; -1 bad input; -3 the cutter does not reach the faces; -4 nothing was
// cut; -5 pieces left unresolved; HR_CANCEL when stopped.
int nk_cut_faces(void* ob, void* cutter, void** list);
// The ring of new trimmed-edge pieces that a cutter leaves on a face ring:
// 0 (the ring NULL when nothing), -1 bad input, HR_CANCEL.
struct NK_TEDL;
int nk_cut_tedls(NK_FACE* faces, void* cutter, double tol, NK_TEDL** tedls);
// The tangent line piece of length dist at the start (end 0) or end (1):
// 0; -1 NULL out; -2 NULL crv; -3 dist <= 0; -4 no domain; -5 no tangent;
// -6 the line points coincide; -99.
int nk_crv_extend_line(void* crv, double dist, int end, NK_SPLINE** bs);
// The extension piece by kind (0 line, 1 arc, 2 polynomial): 0; -1 NULL
// out; -2 NULL crv or zero dist; -3 dist < 0; -4 bad kind; -5 closed curve;
// -6 / -7 / -8 the line / arc / polynomial failed; -99.
int nk_crv_extend_piece(void* crv, int kind, double dist, int end, NK_SPLINE** piece);
// The extension piece from an end up to its first meeting with ob (a curve
// made a sheet along dir when the plain split finds nothing): 0; -1 NULL
// out; -2 NULL input; -3 closed curve; -4 conversion failed; -5 no piece;
// -6 no meeting; -99.
int nk_crv_extend_to_ob(void* crv, void* ob, int kind, int end, const double* dir, void** piece);
// A copy of a curve lying on a face, extended at its start (ends 0), end
// (1) or both (any other value) to the face's boundary; an end that cannot
// reach it stays: 0; -1 NULL out; -2 NULL input; -3 a closed curve; -4 the
// curve does not convert; -5 the face does not; -6 both ends failed; -99.
int Nk_extend_crv_face_bnd(void* crv, void* face, int ends, void** crv2);
// The pieces of a curve or spline between its meetings with a cutter, in
// parameter order, owned by a new list: 0; -1 NULL list; -2 NULL input; -3
// crv not a curve; -4 a cutter of another kind; -5 no meeting point.
int nk_crv_split_ob(void* crv, void* cutter, NK_LIST** list);
// Every curve of crvs split by the cutter, the pieces (copies) owned by a
// new list *out; a curve the cutter does not split adds nothing. 0 (also
// for an empty list); -1 out NULL, -2 a NULL input, -3 crvs not a curve
// list.
struct NK_CRVS_LIST;
int nk_crvs_split_ob(NK_CRVS_LIST* crvs, void* cutter, NK_LIST** out);
// The sheet swept by a curve along D by d (a surface or a one-face shell).
int nk_crv_extrude_sheet(void* ob, const double* D, double d, void** out);
// The pieces of ob cut by cutter in a new list *out: a curve at a point
// cutter or where any other cutter meets it, a curve list curve by curve,
// a shell of several faces into the parts on either side, a surface, face
// or one-face shell along the cutter. 0 (also with nothing made for a class
// that cannot be split this way); -1 out NULL; -2 ob or cutter NULL; -3 a
// point; -4 a tedge; -5 a boundary; -6 the split failed; -99 passed on from
// a failed check.
int nk_split_ob(void* ob, void* cutter, void** out);

// ===== intersections of two objects ==========================================

// Intersects two objects (lists, curve-likes, surfaces, faces, shells) by
// the pair driver of their classes: *npts isolated points in *pts (3
// doubles each, kernel memory, the caller's) and *crvs the curves (one
// curve or a list; NULL when none). 0; -1 NULL output; -2 NULL input; the
// driver's code; -99 the check failed. Other classes: 0, nothing found.
int nk_x_ob_ob(void* obA, void* obB, int* npts, double** pts, void** crvs);
// The pair drivers (same outputs; -3 / -4 conversion failed, -5 the
// intersection failed, -6 nothing found).
int nk_xob_crv_crv(void* obA, void* obB, int* npts, double** pts, void** crvs);
int nk_xob_crv_list(void* crv, void* list, int* npts, double** pts, void** crvs);
int nk_xob_list_list(void* listA, void* listB, int* npts, double** pts, void** crvs);
int nk_xob_srf_list(void* srf, void* list, int* npts, double** pts, void** crvs);
int nk_xob_face_list(void* face, void* list, int* npts, double** pts, void** crvs);
int nk_xob_sh_list(void* sh, void* list, int* npts, double** pts, void** crvs);
int nk_xob_crv_srf(void* crv, void* srf, int* npts, double** pts, void** crvs);
int nk_xob_crv_face(void* crv, void* face, int* npts, double** pts, void** crvs);
int nk_xob_crv_sh(void* crv, void* sh, int* npts, double** pts, void** crvs);
int nk_xob_srf_srf(void* srfA, void* srfB, int* npts, double** pts, void** crvs);
int nk_xob_sh_ob(void* obA, void* obB, void** crvs);
int nk_xob_face_face(void* obA, void* obB, void** crvs);

// ===== fitting parameter curves and edges =====================================

// The parameter point uv of the surface point nearest P (searched when iters
// >= 0: Newton from uv for iters > 0, global for 0; given when iters < 0)
// and the unit parameter direction duv of the 3-D direction D there: 0, 1 ..
// 4 on a pole side (u-min, v-max, u-max, v-min), 5 degenerate partials; -1
// bad input or failed inversion, -2 evaluation failed, -3 no quadrant fits.
int nk_srf_uv_dir(const double* P, const double* D, NK_SURFACE* srf, int iters, double* uv,
                  double* duv);
// The parameter t on a parameter curve of srf of the surface point nearest
// P (iters > 0: Newton from the curve point at t): 0 or 1; -1 evaluation
// failed, -2 surface and -3 curve inversion failed.
int nk_pcrv_pt_param(const double* P, NK_SURFACE* srf, void* pcrv, int iters, double* t);
// 1 when every inner control point lies within tol of the chord between
// the spline's ends (and not beyond them), 0 otherwise, -1 for a dimension
// outside 1 .. 16.
int nk_bs_q_straight(NK_SPLINE* bs, double tol);
// 1 when vectors with the squared lengths aa, bb and dot product ab are
// (nearly) parallel or one is negligible; gram = aa bb - ab^2.
int nk_q_v_par_gram(double aa, double ab, double bb, double* gram);
// Unit normal from the partials, or (degenerate partials) from the second
// derivatives along the quadrant's diagonal: 0 plain, 1 second form, -1
// none (N zero).
int nk_srf_nrm_quad(int quadrant, const double* Su, const double* Sv, const double* Suu,
                    const double* Suv, const double* Svv, double* N);
// Partials Nu, Nv of the unit normal: 0, or -1 (zeros) for degenerate partials.
int nk_srf_nrm_deriv(const double* Su, const double* Sv, const double* Suu, const double* Suv,
                     const double* Svv, double* Nu, double* Nv);
// Length of a 1-, 2- or 3-vector, scaled by its largest component.
double nk_v_len_safe(int n, const double* v);
// Unit parameter direction of D at a point at the distance h along the
// normal (on the offset surface): 0, 1 singular or plain partials used, -1
// zero direction.
int nk_srf_off_uv_dir(const double* D, double h, const double* Su, const double* Sv,
                      const double* Suu, const double* Suv, const double* Svv, double* duv);
// Least-squares (du, dv) with du Su + dv Sv ~ D: 0, or 1 singular (the
// larger single projection taken).
int nk_lsq_uv_dir(const double* Su, const double* Sv, const double* D, double* du, double* dv);

// ===== rebuilding face edges from parameter curves ============================

// Rebuilds one trimmed edge's 3-D curve from its pedge over the pedge's
// domain: the exact iso-curve (tolerances 0) for an axis-parallel straight
// pedge, else fitted within tol; the edge then runs with the pedge, its
// twin against it. 0 (also for an edge without a 3-D curve), -1 on failure.
int nk_te_rebuild_edge(NK_SURFACE* srf, NK_TEDGE* te, double tol);
// The same for every edge of a loop in ring order until one fails: 0, -1
// (also when an edge's twin lies on another face).
int nk_bnd_rebuild_edges(NK_SURFACE* srf, NK_BOUNDARY* bnd, double tol);
// 1 .. 4 for a pedge that is one straight non-rational degree-1 segment
// running in +u, +v, -u or -v; 0 otherwise.
int nk_pcrv_iso_dir(void* pcrv);
// 1 when the face is its surface's whole parameter rectangle (one loop of
// four sides, bottom, right, top, left from the first edge), -1 when so
// with its normal flag set, 0 otherwise.
int nk_q_face_untrimmed(NK_FACE* face);

// ===== topology paths and splitting in place ===================================

// The topmost owner of an object (the object itself when it has none).
void* nk_ob_root(void* ob);
// The path (7 ints; entry 2 shell, 3 face, 4 loop, 5 trimmed edge, each the
// 1-based position in its owner's ring; the rest 0) of a shell, face, loop
// or trimmed edge inside top, its owner or an owner above it: 0, or -1.
int nk_topo_path(void* top, void* ob, int* path);
// The object a path addresses inside top (a shell, face, loop or trimmed
// edge): 0, or -1 with *ob NULL for a path that does not fit top.
int nk_topo_at_path(void* top, const int* path, void** ob);
// The sorted parameters (*n of them in *t, kernel memory of *n doubles the
// caller frees with nk_mem_free) on crv of its meetings with ob within tol:
// curves, points within 2 tol, surfaces and faces (their whole surfaces),
// and the members of lists, loops, shells and parts. 0, or -1 for a point
// of lower dimension or a failed inversion.
int nk_crv_x_params(NK_CURVE* crv, void* ob, double tol, int* n, double** t);
// The pieces of a curve-like object between its meetings with a cutter (the
// intersection tolerance), in a new list: 0; -1 NULL input or conversion
// failed, -2 no meeting, -3 none strictly inside the domain.
int nk_crv_split_by(void* crv, void* cutter, NK_LIST** list);
// The general trim of an object other than a curve or a single face: by a
// surface, face or shell into the parts on either side (nk_split_sh), else
// (or when that divides nothing) its faces cut one by one (nk_cut_faces).
// 0 with the list in *out; -1 NULL out, -2 NULL input, or nk_cut_faces' code.
int nk_trim_ob(void* ob, void* cutter, void** out);
// Splits ob by a cutter into *out: curve-likes by nk_crv_split_by, a face or
// a one-face shell by nk_cut_faces, anything else by the general trim. The
// callee's code; -1 NULL out, -2 NULL input.
int nk_split_by(void* ob, void* cutter, void** out);
// Splits *ob in place: members of a list (borrowed ones copied first), a
// curve-like object (*ob becomes the list of its pieces, the object freed
// unless owned), a face (cut within its shell, a new one when it has none,
// which becomes *ob), the faces of shells, parts and assemblies. The number
// of pieces added, or a negative code (-1 for other classes).
int nk_split_in_place(void* cutter, void** ob);
// Cuts a face along a cutter, the new faces staying in its ring: 0; -1 NULL
// input, -3 no piece of the cutter on the face, -4 nothing cut, -5
// unresolved pieces, HR_CANCEL.
int nk_face_cut_in_place(NK_FACE* face, double tol, void* cutter);


// ===== fitting a segment of a surface-surface intersection =======================

// The context of one segment fit: both surfaces with their domains {umin,
// vmin, umax, vmax}, the squared tolerance and the finer one the new points
// converge to, and the largest squared deviations measured for the 3-D
// curve and the curves on A and B (-1 while none was measured).
struct NK_XSS_FIT {
    NK_SURFACE* srfA;     // borrowed
    NK_SURFACE* srfB;     // borrowed
    const double* domA;   // borrowed, 4 doubles
    const double* domB;
    double tol2;          // tol^2
    double tol2_fine;     // 1e-6 tol^2
    double J3, JA, JB;
};
// The 3-D curve and the parameter curves on A and B (new curves of one
// spline each) between two intersection points given by their 3-D points
// and unit tangents and their parameter points and unit parameter directions
// on both surfaces, each with its tolerance. tol is raised to 1e-4. 0 the
// fit met the tolerance, 1 the refinement stopped without meeting it, 2 the
// first midpoint failed and straight segments are returned (tolerances then
// huge); -1 bad input.
int nk_xss_seg_fit(const double* P0, const double* T0, const double* P1, const double* T1,
                   const double* uvA0, const double* duvA0, const double* uvA1,
                   const double* duvA1, const double* uvB0, const double* duvB0,
                   const double* uvB1, const double* duvB1, NK_SURFACE* srfA, NK_SURFACE* srfB,
                   const double* domA, const double* domB, double tol, NK_CURVE** crv,
                   NK_CURVE** pcrvA, NK_CURVE** pcrvB, double* tol3, double* tolA, double* tolB);
// The refinement's new point between the samples a and b (7 doubles each:
// 3-D point, (u, v) on A, on B; directions likewise) where the chord's
// bisecting plane meets both surfaces: 0 converged, 1 not converged (the
// best start's point), -1 failed. data is the NK_XSS_FIT.
int nk_xss_seg_mid(int depth, int max_depth, void* data, int count, const int* sizes,
                   const double* ta, const double* Xa, const double* Da, const double* tb,
                   const double* Xb, const double* Db, const double* t, double* X, double* D);
// The point X on the line where the tangent planes of A at uvA and B at uvB
// meet, in the plane through M normal to the unit chord C, iterated until
// it lies within sqrt(tol2) of both surface points PA, PB; T the unit
// direction of that line. The iteration (1 .. 17) that converged, 0 when
// none did, -1 parallel normals, -2 the line in the plane, -3 no step.
int nk_xss_pt_plane_it(NK_SURFACE* srfA, NK_SURFACE* srfB, const double* domA,
                       const double* domB, double* uvA, double* uvB, double* PA, double* PB,
                       const double* M, const double* C, double* X, double* T, double tol2);
// Deviation test of a refined piece between the curve points a and the
// cubic's points b: 0 within the tolerance, 3 the 3-D points apart, 1 the
// points on A apart, 2 those on B; the largest deviations are recorded.
int nk_xss_seg_check(int i, int j, void* data, int count, const int* sizes, const double* a,
                     const double* b);
// Degree-1 spline from P to Q with knots 0 and |Q - P| (1 when shorter than
// 1e-10 + 1e-6); NULL for dim < 1 or NULL points.
NK_SPLINE* nk_bs_line_dim(const double* P, const double* Q, int dim);

// ===== triangle faces, wedge shells and common sides of surfaces =============

struct NK_SHELL;
struct NK_BOUNDARY;
// A planar face bounded by the triangle P0, P1, P2 on the parallelogram patch
// P0, P1, P2, P2 - P1 + P0 (normal flag 0); NULL for a NULL or non-finite
// point, two points within the interface distance tolerance, or a patch that
// cannot be built (three collinear points).
NK_FACE* nk_face_tri(const double* P0, const double* P1, const double* P2);
// A new outer loop of three tedges whose 2-D lines run (umin, vmin) ->
// (umax, vmin) -> (umax, vmax) -> (umin, vmin) over srf's domain; no 3-D
// edges yet (revedge 0, gcon -1, mono 1). NULL for NULL or a degenerate domain.
NK_BOUNDARY* nk_bnd_tri_uv(NK_SURFACE* srf);
// The open shell of n four-sided faces between the polygons bottom and top
// (n points each): face i on the patch bottom[i], bottom[i+1], top[i+1],
// top[i], all on one v domain, neighbours twinned along their common side.
// NULL for n < 3, a NULL or non-finite point or a patch that fails.
NK_SHELL* nk_sh_prism_sides(int n, const double (*bottom)[3], const double (*top)[3]);
// The closed triangular prism from the bottom triangle corners[0..2] and the
// top triangle corners[3..5]: three side faces and two caps, nine edges
// paired, outer 1. NULL on failure.
NK_SHELL* nk_sh_wedge(const double (*corners)[3]);
// n points (srf's dim doubles each) evenly spaced along side 1 (v = vmin),
// 2 (u = umax), 3 (v = vmax) or 4 (u = umin), from the lower end of the
// running parameter to the upper; nothing for a bad side, n < 1 or NULL.
void nk_srf_side_pts(NK_SURFACE* srf, int side, int n, double* P);
// 1 when a side of A coincides with a side of B within tol (nine points
// along each), with the side numbers (as above) and sense +1 when they run
// the same way, -1 opposite; 0 when none do; -1 for tol < 0 (or NaN), a NULL
// argument or a surface that is not 3-D. Outputs are cleared first.
int nk_srf_common_side(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, int* sideA, int* sideB,
                       int* sense);

// ===== contour curves, plane sections, silhouettes and reflection lines =======

// A function builder of the zero-set tracer (as in kernel/nk.h): a new scalar
// patch from a Bezier patch and the builder's data.
typedef NK_SURFACE* (*NK_ZERO_FN)(NK_SURFACE* patch, void* data);
// The curves where fn vanishes on every surface and face of ob, moved into
// *list (a new NK_LIST when *list is NULL). A surface or face gives the
// number of curves it added (0 also when fn keeps one sign on it), a list,
// shell, part or assembly the number of members that gave curves (when none
// did, the first failure other than a member's class); -1 for NULL input,
// tol not above 0 or another class; -2 when the tracing failed; HR_CANCEL
// when cancelled.
int nk_ob_zero_curves(void* ob, NK_ZERO_FN fn, void* data, double tol, NK_LIST** list);
// The same on one face: traced on its surface within tol / 4, then cut to
// the pieces inside its loops (reversed for a face whose normal is flipped).
int nk_face_zero_curves(NK_FACE* face, NK_ZERO_FN fn, void* data, double tol, NK_LIST** list);
// Copies of the 3-D edges of ob (a tedge, loop, face, shell, part or
// assembly; others add nothing) whose control points all lie within tol of
// the plane through P normal to N, added to list. With first set a face or
// loop also shows the edges its neighbours hold; below a shell each edge
// counts once.
void nk_ob_edges_in_plane(int first, void* ob, const double* P, const double* N, double tol,
                          NK_LIST* list);
// The section of ob by the plane through P normal to N, and copies of its
// edges lying in that plane: the result of nk_ob_zero_curves (-1 also for
// a NULL, non-finite or zero P or N).
int nk_ob_plane_sect(void* ob, const double* P, const double* N, double tol, NK_LIST** list);
// Silhouettes of ob viewed along the direction V (eye 0) or from the eye
// point V: as nk_ob_zero_curves (-1 also for a zero direction).
int nk_ob_silhouette(void* ob, const double* V, int eye, double tol, NK_LIST** list);
// Reflection lines for the light direction L and the view direction E: where
// E reflected at the normal makes an angle with L whose cosine is
// nk_refl_cos(angle); as nk_ob_zero_curves (-1 also for a zero direction or
// a non-finite angle).
int nk_ob_refl_lines(void* ob, const double* L, const double* E, double angle, double tol,
                     NK_LIST** list);
// cos(angle + 90 degrees), 1 when angle + 90 <= 0 and -1 when it is 180 or
// more.
double nk_refl_cos(double angle);

// ===== sweeps along one or two rails ==========================================

// The arguments of one sweep piece between two shapes. Rails and shapes are
// curve-like objects (borrowed); t1 and t2 (two doubles each, or NULL) the
// parameters of the two shapes on the rails, between which the rails are
// cut. out receives the surface; ulen and vlen the lengths along the rails
// and along the shapes (their control polygons).
struct NK_SWEEP_SEG {
    void* rail1;
    const double* t1;
    void* rail2;
    const double* t2;
    void* shape1;
    void* shape2;
    NK_SURFACE** out;
    double* ulen;
    double* vlen;
};
// The surface carrying 1 .. 100 shapes along one or two rails: u along the
// rails on [0, rail length], v along the shapes on [0, vlen]. 0; 1 when a
// later piece failed (the pieces so far are the result); -1 NULL out; -2
// bad n or a NULL shape; -3 no rail; a piece's or a shape search's code.
int nk_srf_sweep_rails(void* rail1, void* rail2, int n, void* const* shapes, NK_SURFACE** srf);
// One piece: 0; -1 no output, shape or rail, or a failed frame while
// fitting; -2 a shape not a spline, or a closed lone rail with two shapes;
// -3 a rail not a spline or the second rail not made; -4 shapes and rails
// do not meet, or the end frames fail; -5 no initial surface.
int nk_srf_sweep_seg(NK_SWEEP_SEG rec);
// Parameter on the rail of the first point where the shape meets it within
// twice the interface distance tolerance: 0; -1 none, -2 a tangential meet.
int nk_sweep_shape_param(void* rail, void* shape, double* t);
// For a closed rail and n > 2 shapes: the first and last shape parameters
// moved to the domain end that keeps the shapes in order.
void nk_sweep_seam_params(void* rail, double* t, int n);
// The rail cut to [min t, max t] (a parameter within 1% of a span from a
// knot moved onto it): 0, -1 when it cannot be cut.
int nk_sweep_cut_rail(NK_SPLINE** rail, const double* t);
// Makes rail (which 1 or 2) and shapes meet in the sweep's order (reversing
// them): rail 1 starts at shape1's start, shape2 at rail 1's end, rail 2 at
// shape1's end. 0; -1 when they do not meet within the intersection
// tolerance (0 for rail 2 of a closed rail).
int nk_sweep_orient(int closed, int which, NK_SPLINE* rail, NK_SPLINE* shape1,
                    NK_SPLINE* shape2);
// The missing second shape of an open rail: shape1 turned with the rail's
// tangent and moved to its end (fitted to rail2's end when given).
NK_SPLINE* nk_sweep_transport(int closed, NK_SPLINE* rail1, NK_SPLINE* rail2, NK_SPLINE* shape1);
// The missing second rail of an open rail: rail1 moved, scaled and turned
// onto the far ends (middles for closed shapes) of the shapes; NULL when
// one shape is closed and the other not.
NK_SPLINE* nk_sweep_second_rail(NK_SPLINE* rail1, NK_SPLINE* shape1, NK_SPLINE* shape2,
                                int closed_shape);
// The second rail of a closed rail with an open shape: rail1 carried by the
// shape's end-to-end offset in the rail's frames, fitted by least squares.
NK_SPLINE* nk_sweep_closed_rail2(NK_SPLINE* rail1, const double* N, NK_SPLINE* shape1);
// Plane normal of a closed rail from its unit tangents: 0, -1.
int nk_sweep_normal(NK_SPLINE* rail, double* N);
// The frame at rail1(s) (with rail2(t), or the plane normal N for one
// rail): origin, unit side, tangent and up axes, scale the rails' distance
// (1 for one rail). 0, -1 when an axis cannot be normalised.
int nk_sweep_frame(NK_SPLINE* rail1, double s, NK_SPLINE* rail2, double t, const double* N,
                   double* scale, double* origin, double* side, double* tangent, double* up);
// The 4 x 4 row-major matrix taking frame 0 onto frame 1, scaled by ratio
// about origin 1: 0, -1 for NULL.
int nk_sweep_xform(const double* O0, const double* a0, const double* b0, const double* c0,
                   const double* O1, const double* a1, const double* b1, const double* c1,
                   double ratio, double* M);
// Turns ob in place by angle about the axis c through P, from a towards b
// (a, b, c orthonormal): nk_xform4's result, -1 for NULL.
int nk_ob_rotate_axis(void* ob, const double* P, const double* a, const double* b,
                      const double* c, double angle);
// The Coons patch of two rails (u) and two shapes (v) on [0, 1] x [0, 1].
NK_SURFACE* nk_sweep_coons(NK_SPLINE* railA, NK_SPLINE* shapeB, NK_SPLINE* railB,
                           NK_SPLINE* shapeA);

// ----- HR_NK.cpp: kernel objects to and from IGES entities --------------------
struct HR_IGESRFile;
struct HR_IGESDirEntry;
struct HR_IGESWFile;
// Receives every kernel object the conversion builds, and owns it: the
// reader, the caller's user pointer, the entry whose level and colour apply,
// the entry converted, the level, the colour as red, green and blue
// fractions, the object. A non-zero result stops the traversal.
typedef int (*HR_IGESImportFunction)(HR_IGESRFile* pIGESRfile, void* user,
                                     HR_IGESDirEntry* pAttributeDE, HR_IGESDirEntry* pDE,
                                     int level, const double* rgb, void* ob);
// Converts the entity of pDE and what it refers to: 0, HR_CANCEL, or a
// negative code.
int HR_ConvertIGESEntityToNK(HR_IGESRFile* pIGESRfile, HR_IGESDirEntry* pDE, void* user,
                             HR_IGESImportFunction UserFunction);
// Writes a kernel object as IGES entities: the top entity's DE number, 0,
// or a negative code.
int HR_WriteNKObjectToIGES(void* ob, const char* label, int subscript, int level, int colour,
                           HR_IGESWFile* pIGESfile);

// ---- HR_NK.cpp: meshes and polylines of kernel objects ------------------------
struct HR_MeshParams;
struct HR_Mesh;
struct HR_Polyline;
// One finished mesh per face of a surface, face or shell in a new heap
// array (*pppMesh, *count); the caller destroys the meshes and frees the
// array. A shell's meshes share the samples of every edge and are stitched
// (shared vertex numbers, linked facing edges, crease marks). 0,
// HR_ILLEGAL_INPUT, HR_CANCEL, -1 or -2 (a failed copy or mesher set-up).
int HR_ConvertNKToMeshes(void* ob, const HR_MeshParams* pParams, int* count, HR_Mesh*** pppMesh);
// Trimming-loop pieces the mesher refused since start (never reset): each
// such face was meshed without that piece of its trim. Callers compare the
// count before and after to tell the user.
extern uint32_t HR_NK_IgnoredTrimLoops;
// Appends samples of a spline, curve, tedge (its edge, run its way) or
// loop to the polyline. 0, HR_CANCEL, HR_ILLEGAL_INPUT or the flattener's code.
int HR_ConvertNKToPolyline(void* ob, const HR_MeshParams* pParams, int include_start,
                           HR_Polyline* pPolyline);

// ---- HR_NK.cpp: primitive records to kernel shells and surfaces --------------
// Each builds the primitive in its own frame and moves it by the record's
// placement (not when that is the identity or all zero). 0 with the result
// handed out; HR_ILLEGAL_INPUT for missing arguments (reported), -1 for a
// failed construction, the toolkit's code for a failed toolkit surface,
// HR_FAILURE for a fillet or chamfer. Nothing partial is handed out, but a
// frustum shell whose caps fail comes back open with 0.
struct HR_Sphere; struct HR_Torus; struct HR_Block; struct HR_Wedge; struct HR_Frustrum;
struct HR_Slab; struct HR_Chamfer; struct HR_Fillet; struct HR_EndCuts; struct HR_Nurb;
int HR_ConvertSphereToNK_SHELL(const HR_Sphere* pSphere, NK_SHELL** sh_addr);
int HR_ConvertSphereToNK_SURFACE(const HR_Sphere* pSphere, NK_SURFACE** srf_addr);
int HR_ConvertTorusToNK_SURFACE(const HR_Torus* pTorus, NK_SURFACE** srf_addr);
// Six faces; a wedge when a bottom and the matching top pair of neighbouring
// corners both coincide; a parallelepiped swept from the base when the top
// is the base moved by one vector, else six bilinear faces.
int HR_ConvertBlockToNK_SHELL(const HR_Block* pBlock, NK_SHELL** sh_addr);
int HR_ConvertWedgeToNK_SHELL(const HR_Wedge* pWedge, NK_SHELL** sh_addr);
// The side surface: stype 2 (cylinder) for four equal radii, else 3 (cone).
int HR_ConvertFrustrumToNK_SURFACE(const HR_Frustrum* pFrustrum, NK_SURFACE** srf_addr);
// The side face with a planar cap on each end that is not a point.
int HR_ConvertFrustrumToNK_SHELL(const HR_Frustrum* pFrustrum, NK_SHELL** sh_addr);
// The profile extruded by the height; a profile that needs more points than
// the record holds is refused.
int HR_ConvertSlabToNK_SHELL(const HR_Slab* pSlab, NK_SHELL** sh_addr);
int HR_ConvertChamferToNK_SHELL(const HR_Chamfer* pChamfer, NK_SHELL** sh_addr);
int HR_ConvertChamferToNK_SURFACE(const HR_Chamfer* pChamfer, NK_SURFACE** srf_addr);
int HR_ConvertFilletToNK_SHELL(const HR_Fillet* pFillet, NK_SHELL** sh_addr);
int HR_ConvertFilletToNK_SURFACE(const HR_Fillet* pFillet, NK_SURFACE** srf_addr);
// The section (profile, then with make_shell the legs to and from the
// corner) swept by extrusion along z or revolution about z; the shell of
// the three surfaces or the first surface in *out, placed by xform (16
// doubles). 0 or HR_FAILURE (warning reported).
int ConvertFilletOrChamferToNK_SHELL(int revolve, const HR_Nurb* profile, const double* corner,
                                     double sweep, const HR_EndCuts* cuts, const double* xform,
                                     int make_shell, void** out);
// Closes the loop of count open tedges (each with an edge, in loop order)
// of a shell with a planar face paired with them and put into the first
// tedge's shell: 0; -1 a tedge with a twin or without edge, -2 a domain,
// -3 an evaluation, -4 a zero x axis, -5 no plane, -6 no cap surface, -7
// a cap tedge, -8 the cap face, -9 its monotone split.
int CapTedgeLoopWithPlane(int count, NK_TEDGE** tedges);
// The three-face solid of a fillet or chamfer from its three sweeps (taken:
// freed on failure): closed round a full turn, else capped at both ends;
// NULL when a surface is closed or has a pole across the sweep.
NK_SHELL* JoinThreeSurfacesToNK_SHELL(NK_SURFACE** srf);

// ----- HR_NK.cpp: kernel objects to IGES entities, class by class ---------------
// Each writes its object (the entry's label, level and colour kept, its
// type, form and status set) and returns the DE number of what it wrote, 0
// when it wrote nothing, or a negative code. reverse writes a curve end for
// end, swap exchanges x and y, transpose exchanges a surface's u and v.
int HR_WriteNK_SPLINEToIGES(NK_SPLINE* bs, int reverse, int swap, HR_IGESDirEntry* pDE,
                            HR_IGESWFile* pIGESfile);
int HR_WriteNK_CURVEToIGES(NK_CURVE* crv, int reverse, int swap, HR_IGESDirEntry* pDE,
                           HR_IGESWFile* pIGESfile);
int HR_WriteNK_SURFACEToIGES(NK_SURFACE* srf, const int* reverse, int transpose,
                             HR_IGESDirEntry* pDE, HR_IGESWFile* pIGESfile);
// face_type 128, 143 or 144 (anything else 143).
int HR_WriteNK_FACEToIGES(int face_type, NK_FACE* face, HR_IGESDirEntry* pDE,
                          HR_IGESWFile* pIGESfile);
// type 141 (a boundary of a bounded surface) or 142 (a trimming curve).
int HR_WriteNK_BOUNDARYToIGES(int type, NK_BOUNDARY* bnd, int flipped, int srfDE,
                              HR_IGESDirEntry* pDE, HR_IGESWFile* pIGESfile);
int HR_WriteNKTrimCurveToIGES(NK_BOUNDARY* bnd, int flipped, int srfDE, HR_IGESDirEntry* pDE,
                              HR_IGESWFile* pIGESfile);
// shell_type 184 writes an assembly of the faces, else the faces alone.
int HR_WriteNK_SHELLToIGES(int shell_type, int face_type, NK_SHELL* sh, HR_IGESDirEntry* pDE,
                           HR_IGESWFile* pIGESfile);
// 1 when the face is its whole surface (one loop of four straight
// parameter edges on the domain's corners), else 0.
int IsUntrimmedNK_FACE(NK_FACE* face);

// ----- HR_NK.cpp: IGES entities to kernel objects, trimmed faces -------------------
// Makes the end of bs0 meet the start of bs1 (the same spline: its two
// ends): the meeting point is a closed spline's end, else the midpoint;
// open splines are first cut where they pass nearest it. 0, -1 when an end
// cannot be evaluated, HR_ILLEGAL_INPUT (reported) for bad input.
int JoinIGESSegments(NK_SPLINE* bs0, NK_SPLINE* bs1);
// The level and colour (red, green, blue fractions) of an entity: its
// parent's when the parent's hierarchy field is 0, else its own; *attribute
// receives the entry used (may be null). 0.
int GetIGESAttributes(HR_IGESRFile* f, HR_IGESDirEntry* parent, HR_IGESDirEntry* pDE,
                      int* level, double* rgb, HR_IGESDirEntry** attribute);
// Attaches a closed 2-D curve of the face's parameter plane as a loop: one
// trimmed edge per spline, its 3-D edge fitted within tol. A counter-
// clockwise curve is the outer loop and replaces an untrimmed face's
// rectangle; a clockwise one is an inner loop. The curve stays the caller's.
// The number of edges made, -1 when nothing was attached.
int nk_face_add_loop(NK_FACE* face, NK_CURVE* crv2d, double tol);
