// nk_tri_front.h: the triangulator's front step.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_MESHEDGE; struct NK_MESHVERTEX;

// ===== the triangulator's front step ==============================================
// Works on the 2D positions (x, y of nk_mv_get_pt) of mesh vertices. A
// vertex's flag marks it as still on the front, an edge's flag as an edge
// of the current front; the front's edges and its vertices are walked along
// the mesh rings (next) while they carry the mark.

// The vertex closing a triangle on the front edge from a to b: the far
// vertex when both front edges next to a-b (into a, out of b) end at it;
// else the candidate of the front ring from candidates that lies left of
// a-b, of the neighbouring front edges, by more than h = |b - a| tol, sees
// a-b under the widest angle (ties keep the earlier) and whose new edges
// cross no front edge. NULL when none qualifies (collinear front).
NK_MESHVERTEX* nk_tri_third_vertex(NK_MESHEDGE* front, NK_MESHVERTEX* a, NK_MESHVERTEX* b,
                                   NK_MESHVERTEX* candidates, double tol);
// M := the midpoint of P and Q, D := (Py - Qy, Qx - Px), the left normal
// of P to Q scaled by |Q - P|.
void nk_seg_bisector(const double* P, const double* Q, double* M, double* D);
// The front edge at vertex (side 0: vertex is a and the edge ends at it;
// side 1: vertex is b and the edge starts at it; P the other end of a-b)
// whose far end X lies left of a-b by more than h ((X - M).D > h) and is
// furthest along it: (X - a).e largest at a, -(X - b).e largest at b, e the
// direction a to b. NULL when none.
NK_MESHEDGE* nk_tri_adjacent(NK_MESHVERTEX* vertex, const double* P, int side, const double* M,
                             const double* D, double h);
// *score := 1 - cos(angle P V Q), -1 for a leg of zero length; 1 when it
// beats best_score by more than 1e-12. best, the current choice, is not read.
int nk_tri_angle_ok(NK_MESHVERTEX* best, double best_score, const double* P, const double* Q,
                    const double* V, double* score);
// 0 when the new edge a-X or X-b crosses a front edge after front (edges
// with an end at candidate, a or b are skipped): overlapping boxes, and
// each segment's ends on opposite sides of the other's line by more than
// its length times tol. 1 when both are free.
int nk_tri_edges_free(NK_MESHVERTEX* candidate, const double* X, NK_MESHEDGE* front,
                      NK_MESHVERTEX* a, const double* A, NK_MESHVERTEX* b, const double* B,
                      double tol);
// box := (xmin, ymin, xmax, ymax) of the segment P-Q.
void nk_seg_box(const double* P, const double* Q, double* box);
// 1 when two such boxes overlap; boxes that only touch do not.
int nk_q_box2_overlap(const double* A, const double* B);
