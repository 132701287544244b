// nk_boolean.h: union, intersection and difference of closed shells. They
// stand on the topology and the face-face intersection of the kernel.
#pragma once

struct NK_FACE;
struct NK_SHELL;

// A and B are closed shells with outward normals; tol is the face-face
// tolerance. The new shell A u B (A n B, A - B): on success A and B are left
// without faces (their faces moved into it) for the caller to free. NULL
// with *err untouched when the shells do not meet (boxes apart, or no face
// of one crosses the other; shells that meet yet give nothing to cut only
// when points of neither lie on both sides of the other) or for a NULL
// shell. NULL with *err set after a
// failure (kernel error 6189, the stage 1 to 7 as error number; *err
// non-zero on entry fails at stage 1, a stop of the progress tick makes
// *err 1). Whenever the result is NULL, A and B are left as they came:
// the stages run on copies of them.
NK_SHELL* nk_sh_union(NK_SHELL* A, NK_SHELL* B, double tol, int* err);
NK_SHELL* nk_sh_isect(NK_SHELL* A, NK_SHELL* B, double tol, int* err);
NK_SHELL* nk_sh_diff(NK_SHELL* A, NK_SHELL* B, double tol, int* err);
// The union of A and B when each is one spline face turned whole about one
// common axis and their profiles run straight at one radius over a common
// band of heights, meeting nowhere else: a new shell turned from the
// profile the pieces of theirs that bound the union make; A and B are left
// as they are. NULL for any other pair.
NK_SHELL* nk_sh_union_turned_band(NK_SHELL* A, NK_SHELL* B);
// Whether the boundaries of the closed shells A and B meet (a tedge of one
// meets a face of the other, or faces cross or touch), as the union's first
// stages find them: 1, else 0 (also for a NULL shell and after a failure,
// with *err set). A and B are left as they are. The callers' test of a
// solid lying inside another clear of its boundary, where the union leaves
// nothing to combine either way.
int nk_sh_meet(NK_SHELL* A, NK_SHELL* B, double tol, int* err);

// The rigid move V of B (at most about twice tol long) that turns the near
// contacts of A and B into exact ones: parallel planes, a sphere or a
// cylinder beside a plane or another of them, a plane beside the plane of
// a sphere's seam, a torus on a plane across its axis, a cone on a plane
// along a ruling, or a plane or a flat span of another spline face on a
// flat span of a spline face, closer than tol without meeting exactly. 1
// with V set; 0 when no face pair is in near contact, when all are
// already exact, or when they ask for moves
// that disagree (a solid thinner than the gap it sits in, a tilt).
int nk_sh_snap_vec(NK_SHELL* A, NK_SHELL* B, double tol, double* V);
// The same for a B turned about one axis (planes across it, cylinders
// about it) whose near contacts a rigid move cannot make exact: its planes
// a hair short of (or beyond) two of A's at once, its radius a hair off a
// cylinder of A about the same axis or about one crossing B's axis. M
// (4 x 4, row-major) stretches B along and across its axis by that hair.
// 1 with M set, else 0.
int nk_sh_snap_turned(NK_SHELL* A, NK_SHELL* B, double tol, double* M);
// The same for a ball B a hair off the faces of A it nearly touches (a
// plane, a sphere, a cylinder, a cone or a torus: a ball resting on a
// torus, sitting in a cone or in a torus's hole), or a ring B (one torus) a
// hair off a torus of A about the same axis that it nearly touches along a
// circle: M (4 x 4, row-major) translates B onto the contacts they all
// ask; where no move does (a ball a hair bigger than the tube it closes),
// M scales B about its centre, only by less than 1e-7 of its size (a hair
// below what changes any volume it bounds by 1e-6). 1 with M set, else 0
// (no such faces, moves and sizes that disagree, a larger resize, or a
// move of twice tol or more).
int nk_sh_snap_ball(NK_SHELL* A, NK_SHELL* B, double tol, double* M);
// Whether a flat span of the free-form face f (its control points in one
// plane: a swept profile's straight stretch) lies within tol of the plane
// of face g, or of a flat span of g when g is free-form too, their boxes
// within tol: the faces then lie on each other over part of their extent
// as planes do. 1, else 0 (also when f is analytic).
int nk_face_flat_lying(NK_FACE* f, NK_FACE* g, double tol);
