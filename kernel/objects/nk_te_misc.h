// nk_te_misc.h: accessors of trimmed edges that hide which twin owns the
// 3-D edge, the walk to the neighbours that have one, and trimmed edges
// along a pole.
#pragma once

struct NK_CURVE;
struct NK_SURFACE;
struct NK_TEDGE;
struct NK_FACE;

// Trimmed edges: only one of two twins owns the 3-D edge, and a trimmed
// edge along a pole of its surface has none. NULL for NULL input.
NK_CURVE* nk_te_pedge(NK_TEDGE* te);
NK_FACE* nk_te_face(NK_TEDGE* te);       // the owner of te's loop
NK_SURFACE* nk_face_srf(NK_FACE* face);
NK_CURVE* nk_te_edge(NK_TEDGE* te);      // its own 3-D edge, else its twin's
// The next (previous) trimmed edge of te's loop in the face's orientation
// that has a 3-D edge; te itself when no other has one.
NK_TEDGE* nk_te_next_nonsing(NK_TEDGE* te);
NK_TEDGE* nk_te_prev_nonsing(NK_TEDGE* te);
// Side code 1 (v min), 2 (u max), 3 (v max), 4 (u min) when te runs
// straight along a collapsed side of its surface without 3-D edge or twin,
// else 0. With match set the segment must also be parametrised by the
// surface parameter, counter-clockwise. P (may be NULL) gets the pole.
int nk_q_te_sing(NK_TEDGE* te, int match, double* P);
