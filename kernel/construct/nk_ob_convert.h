// nk_ob_convert.h: any curve-like object as a curve, any face-like object as
// a face.
#pragma once

struct NK_CURVE;
struct NK_FACE;

// Any curve-like object as a new curve: 0, negative on failure.
int nk_ob_to_crv(void* ob, NK_CURVE** crv);
// Any face-like object as a new face: a surface bounded by its parameter
// rectangle, a copy of a face, or the one member of a list, surface list,
// shell, part or assembly. 0; -1 NULL out; -2 NULL ob; -3 refused or failed.
int nk_ob_to_face(void* ob, NK_FACE** face);
