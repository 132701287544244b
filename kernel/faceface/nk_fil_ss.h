// nk_fil_ss.h: the rolling-ball fillet between surfaces: its spine, segments
// and section fitting.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_SNODE; struct NK_SPLINE; struct NK_SURFACE;

// ---- nk_fil_sfsf: the rolling-ball fillet's spine and segments -------------------
struct NK_SNODE; struct NK_XSS_HEADER; struct NK_XSS_PSEG; struct NK_XSS_PT;
struct NK_XSS_WORK;
// One fillet section: a ball centre on the spine with its contact points,
// a record of a ring. The leading fields follow the intersection point it
// was made from.
struct NK_FIL_SEC {
    NK_FIL_SEC* next;
    NK_FIL_SEC* prev;
    int32_t spare0;
    int32_t tag;          // the point's source; shared at a patch-side crossing
    int32_t inner;
    int32_t code;         // > 0 the spine leaves a patch pair here, < 0 enters one
    double C[3];          // ball centre
    double T[3];          // unit tangent of the spine
    int32_t spare1;
    NK_SNODE* snodeA;     // span of the point on offA, borrowed
    double uvA[2];        // the contact point's (u, v) on srfA (= on offA)
    double duvA[2];       // parameter direction of the spine on offA
    double PA[3];         // contact point on srfA
    double TA[3];         // unit tangent of the contact curve on srfA
    int32_t poleA, ia0, ia1, domA, cid0A, cid1A;
    NK_SNODE* snodeB;
    double uvB[2];
    double duvB[2];
    double PB[3];
    double TB[3];
    int32_t poleB, ib0, ib1, domB, cid0B, cid1B;
};
// One fillet segment: a ring of sections and what is fitted to them.
struct NK_FIL_SEG {
    NK_FIL_SEG* next;
    NK_FIL_SEG* prev;
    NK_FIL_SEC* sec0;     // owned ring
    NK_FIL_SEC* secn;     // its last section
    int32_t lhsA, rhsA, lhsB, rhsB;
    NK_SPLINE* crv;       // centre curve, owned, or NULL
    NK_SPLINE* crvA;      // contact curves (3-D) on srfA, srfB
    NK_SPLINE* crvB;
    NK_SPLINE* pcrvA;     // contact curves in the surfaces' (u, v)
    NK_SPLINE* pcrvB;
    NK_SURFACE* srf;      // the fillet surface, owned, or NULL
};
// The fillet context of the fillet builder.
struct NK_FIL_SFSF {
    NK_SURFACE* srfA;     // the two faces' surfaces, borrowed
    NK_SURFACE* srfB;
    NK_SURFACE* offA;     // their offsets at the ball radii, same parameters; borrowed
    NK_SURFACE* offB;
    double eps;           // intersection tolerance, at least 1e-6 when used
    double ftol;          // fit tolerance
    NK_FIL_SEG* segs;     // ring of segments, owned by the builder
};
// The spine (the intersection of offA and offB, traced on the caller's
// work record and header with the tag counter *flag) cut into segments at
// tangent breaks and appended to fil->segs. Nothing when the offsets cannot
// meet; *err from a failed stage (segments made so far stay).
void nk_fil_spine(NK_FIL_SFSF* fil, int* flag, NK_XSS_WORK* work, NK_XSS_HEADER* xss, int* err);
// The segments of one parameter segment, cut at tangent breaks; NULL when
// it has no points or memory runs out.
NK_FIL_SEG* nk_fil_segs_from_pseg(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_XSS_PSEG* pseg);
// A new section (a ring of one) from an intersection point, its contact
// points and tangents evaluated on srfA and srfB; NULL without memory.
NK_FIL_SEC* nk_fil_sec_new(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_XSS_PT* pt, int id);
void nk_fil_sec_set(NK_FIL_SEC* sec, NK_SURFACE* srfA, NK_SURFACE* srfB, NK_XSS_PT* pt, int id);
// Appends the ring rec at the tail of *head (rec becomes it when NULL).
void nk_fil_sec_ring_add(NK_FIL_SEC** head, NK_FIL_SEC* rec);
// Splits one ring into [a .. b.prev] and [b .. a.prev].
void nk_fil_sec_ring_cut(NK_FIL_SEC* a, NK_FIL_SEC* b);
// The first section q of the ring from first that makes a tangent break
// with its predecessor, or NULL.
NK_FIL_SEC* nk_fil_sec_find_break(NK_FIL_SEC* first);
// 1 when p and its successor join smoothly: no patch-side crossing (tags
// differ, p does not leave, the successor does not enter, or it closes the
// ring), or all three tangents within the angle tolerance; 0 a break.
int nk_fil_sec_q_smooth(NK_FIL_SEC* first, NK_FIL_SEC* p);
// Takes each segment's surface out, reverses its rows when asked, sets
// its v to [0, average length of four iso-curves along v] and puts it back.
void nk_fil_srfs_finish(NK_FIL_SFSF* fil, int reverse, int* err);
NK_SURFACE* nk_fil_srf_finish(NK_FIL_SEG* seg, int reverse);
// A new segment at the end of prev's ring (a ring of one for NULL), srf
// NULL; NULL without memory.
NK_FIL_SEG* nk_bld_fil_seg(NK_FIL_SEG* prev, NK_FIL_SEC* sec0, NK_FIL_SEC* secn, int lhsA,
                           int rhsA, int lhsB, int rhsB, NK_SPLINE* crv, NK_SPLINE* crvA,
                           NK_SPLINE* crvB, NK_SPLINE* pcrvA, NK_SPLINE* pcrvB);
// Frees a ring of segments with their sections, curves and surfaces;
// clears the pointer.
void nk_free_fil_segs(NK_FIL_SEG** ring);

// ---- nk_fil_fit: the rolling-ball fillet's section fitting -----------------------
// Storage of a span's middle section and of its parameters.
struct NK_FIL_MID {
    double t0, t1, tm;
    double C[3], T[3];
    double PA[3], TA[3], PB[3], TB[3];
    double uvA[2], duvA[2], uvB[2], duvB[2];
};
// One span of a segment's fit: its ends and its exact middle section. Every
// pointer is borrowed: the ends point into two sections (or into a parent
// span's middle), the middle and the parameters into an NK_FIL_MID.
struct NK_FIL_SPAN {
    int32_t code, codeA, codeB, codePA, codePB;  // 1: centre, contact, parameter piece straight
    double *t0, *tm, *t1;
    double *C0, *C1, *Cm;
    double *T0, *T1, *Tm;
    double *PA0, *PA1, *PAm, *TA0, *TA1, *TAm;
    double *PB0, *PB1, *PBm, *TB0, *TB1, *TBm;
    double *uvA0, *uvA1, *uvAm, *duvA0, *duvA1, *duvAm;
    double *uvB0, *uvB1, *uvBm, *duvB0, *duvB1, *duvBm;
};
// Fits every segment of fil->segs that has sections: centre curve, contact
// curves (3-D rational cubics, knots of multiplicity 3), parameter curves
// (2-D rational quadratics, multiplicity 2) and the fillet surface (degree
// 3 x 2, rational) all on one parameter along the spine; spans are halved
// (refine non-zero) until they fit within ftol and the fillet's normal
// follows the surfaces' within tolA (a sine). Stops at the first *err.
void nk_fil_fit_segs(NK_FIL_SFSF* fil, int refine, double tolA, int* err);
// One segment: 1 done (also when it has a single section), 0 failed (its
// curves left as they were).
int nk_fil_fit_seg(NK_FIL_SFSF* fil, NK_FIL_SEG* seg, int refine, double tolA, int* err);
// Span pointers: ends bound to two sections; the middle and parameters to
// mid (cleared, codes 0); the halves of sp at its middle section.
void nk_fil_span_bind(NK_FIL_SPAN* sp, NK_FIL_SEC* s0, NK_FIL_SEC* s1);
void nk_fil_span_init(NK_FIL_SPAN* sp, NK_FIL_MID* mid);
void nk_fil_span_halve(const NK_FIL_SPAN* sp, NK_FIL_SPAN* l, NK_FIL_SPAN* r, NK_FIL_MID* ml,
                       NK_FIL_MID* mr);
// The exact section of the span in the plane (mid, dir): 1 done; -1 the
// iteration did not converge (warning 3132/1, *err cleared, a section from
// the middle parameters); 0 degenerate (3132/2, *err set).
int nk_fil_section(const NK_FIL_SFSF* fil, NK_FIL_SPAN* sp, const double* mid,
                   const double* dir, int* err);
// Where offA, offB and the plane meet, from sp's uvAm, uvBm (updated) into
// Cm: 1 converged within tol, 0 degenerate, -1 not in 17 steps.
int nk_fil_section_iter(const NK_FIL_SFSF* fil, NK_FIL_SPAN* sp, const double* mid,
                        const double* dir, double tol);
// 1 when P0, Pm, P1 lie on one straight piece that follows T0 and T1
// within ftol (or all coincide); nk_fil_span_code is its span code.
int nk_fil_q_straight(const double* P0, const double* T0, const double* P1, const double* T1,
                      const double* Pm, double ftol);
int nk_fil_span_code(const double* P0, const double* T0, const double* P1, const double* T1,
                     const double* Pm, double ftol);
// Shape of a 2-D span from P0 (direction D0) through M to P2 (D2): 1
// straight, 2 a convex arc inside its tangent lines, 0 neither (also for a
// chord of no length).
int nk_fil_pcrv_code(const double* P0, const double* M, const double* P2, const double* D0,
                     const double* D2);
// The 2-D rational quadratic piece over [t0, t1] as three (u, v, w): 1, or
// 0 (a straight piece of no length, t1 <= t0, *err from the conic).
int nk_fil_span_pcrv(const double* uv0, const double* uv1, const double* duv0,
                     const double* duv1, const double* uvm, double t0, double t1, double* pts,
                     int* err);
// Middle control point X of the section arc from PA to PB about C, its
// derivative Xd along the spine (from PAd, Cd, PBd) and its weight w (the
// cosine of half the opening angle for a circular arc); the chord's
// midpoint with weight 1 for a degenerate section.
void nk_fil_arc_mid(const double* PA, const double* PAd, const double* C, const double* Cd,
                    const double* PB, const double* PBd, double* X, double* Xd, double* w);
// Sine of the angle between the normals Su1 x Sv1 and Su2 x Sv2 (1 when
// either vanishes).
double nk_fil_norm_sin(const double* Su1, const double* Sv1, const double* Su2,
                       const double* Sv2);
