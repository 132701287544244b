// nk_face_te.h: the ends of trimmed edges on a face, shared by the face
// split along a curve (nk_f_split) and the face cut along new tedges
// (nk_face_cut) (private to kernel/).
#pragma once
#include "kernel/objects/nk_objects.h"

#include <vector>

// A curve's parameter at its start (end 0) or end (end 1) in *t (t NULL:
// not wanted) and its point there in P (P NULL: not evaluated); false when
// the curve has no domain or its point cannot be evaluated.
bool nk_crv_end_at(NK_CURVE* crv, int end, double* t, double* P);

// Whether te, arriving at the vertex where cand ends (te's end 0 or 1),
// lies in the corner between cand and its successor: 1 yes, 0 no.
typedef int (*NK_TE_CORNER_FN)(NK_TEDGE* cand, NK_TEDGE* te, int end);

// The face's tedge, other than te, whose pedge ends where te's pedge
// starts (end 0) or ends (end 1), within nk_tol.dist in each parameter. A
// lone candidate is the answer; among several, with check on the first
// that corner_ok accepts (NULL when none does), with check off the first
// one, *err (when given) set to -1. NULL when none ends there.
NK_TEDGE* nk_face_te_meeting(int check, NK_FACE* face, NK_TEDGE* te, int end,
                             NK_TE_CORNER_FN corner_ok, int* err);

// The face of block that holds the parameter point uv: the first whose
// loops hold it, else the first whose loops hold both points a thousandth
// of its u-range to either side (uv on an edge of the face); NULL when
// none does.
NK_FACE* nk_faces_at_uv(const std::vector<NK_FACE*>& block, const double* uv);
