// nk_boolean.h: union, intersection and difference of closed shells. They
// stand on the topology and the face-face intersection of the kernel.
#pragma once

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
// *err 1); A and B are then left half edited but freeable.
NK_SHELL* nk_sh_union(NK_SHELL* A, NK_SHELL* B, double tol, int* err);
NK_SHELL* nk_sh_isect(NK_SHELL* A, NK_SHELL* B, double tol, int* err);
NK_SHELL* nk_sh_diff(NK_SHELL* A, NK_SHELL* B, double tol, int* err);
