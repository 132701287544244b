// nk_face_line.h: the intervals of a parameter line inside a face's loops.
#pragma once
#include <vector>

struct NK_BOUNDARY;

// The intervals [a, b] (pairs in *iv, ascending) of the line of constant
// x (dir 0: u = x, running in v; 1: v = x, running in u) that lie inside
// the loops from bnd0 (the outer one first), clamped to [tmin, tmax]: 0, or
// -1 when a crossing search failed.
int nk_face_line_ivals(NK_BOUNDARY* bnd0, int dir, double x, double tmin, double tmax,
                       std::vector<double>* iv);
