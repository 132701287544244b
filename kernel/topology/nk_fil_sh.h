// nk_fil_sh.h: the fillet between shells and its steps.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_CURVE; struct NK_FACE; struct NK_SHELL; struct NK_SPLINE; struct NK_TEDGE;

// ---- fillets between shells ------------------------------------------------------
// The rolling-ball fillet between two faces (or rings of faces): the shell
// of fillet faces, NULL when none. rA, rB are the signed offsets of the two
// faces, ftol the fillet tolerance, sin_ang the sine of the angle
// tolerance; mode 1 the fillet only, 2 also the face rings trimmed along the
// rails (returned through faceA and faceB, which may be consumed). err: 0;
// 1 / 2 offset of A / B failed; 3 no segments; 4 no fillet face; 5 ring A
// not trimmed; 6 ring B not trimmed; 7 neither, or a trimming failure.
// Faces on one surface are filleted across the surface's creased seam (mode
// 1 only); offsets that lie on each other over an area give 3 at once.
NK_SHELL* nk_fil_sh(NK_FACE** faceA, NK_FACE** faceB, double rA, double rB, double ftol,
                    double sin_ang, int side, int mode, int* err, int* err2);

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
