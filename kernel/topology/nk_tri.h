// nk_tri.h: triangulation of faces, shells, parts, assemblies and whole
// surfaces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_ASSEMBLY; struct NK_FACE; struct NK_PART; struct NK_SHELL; struct NK_SURFACE;
struct NK_TEDGE;

// ---- nk_shtri.cpp: triangulation of faces, shells, parts and assemblies -----------
struct NK_MESH;
struct NK_MESHVERTEX;
struct NK_MESHEDGE;
// During a fill a vertex's flag marks it as still on the advancing front,
// an edge's flag as a front edge; an edge's spare bit is its crease mark.
// New meshes: a face (its sampled loops filled), all faces of a shell (NULL
// when the first face fails or the progress callback stops it), all shells
// of a part (NULL when one fails), all parts of an assembly (failed ones
// left out).
NK_MESH* nk_tri_face(NK_FACE* face);
NK_MESH* nk_tri_shell(NK_SHELL* shell);
NK_MESH* nk_tri_part(NK_PART* part);
NK_MESH* nk_tri_assembly(NK_ASSEMBLY* assembly);
// The face's loops sampled into vertices and front edges (mode 0 the face
// alone, 1 a face of a shell: tedges with a twin count as shared).
NK_MESH* nk_tri_bnd_mesh(NK_FACE* face, int mode);
// Fills the front: the number of front edges that found no third vertex;
// -1 for a NULL mesh. The mesh stays well formed either way.
int nk_tri_fill(NK_MESH* mesh, NK_FACE* face);
// Interior front candidates on the span lines and round the holes: 0 (also
// when skipped), -1 on an unusable loop box or span count.
int nk_tri_inner_pts(NK_MESH* mesh, NK_FACE* face, int label);
// Refines the span breaks t[0..n] of te into its sample list, returning
// the number of intervals; t needs room for 3 n + 3 values.
int nk_tri_te_params(NK_TEDGE* te, double* t, int n);
// Removes the samples strictly between first and last of t[0..count] when
// they all lie near the chord of te's points at t[first] and t[last]
// (within ratio times its length): the number removed, else 0.
int nk_tri_thin(double ratio, int first, int last, int count, double* t, NK_TEDGE* te);
int nk_tri_te_crease(NK_TEDGE* te);                       // 1 sharp edge between faces
int nk_tri_te_seam(NK_TEDGE* te, NK_FACE* face, int mode);  // 1 shared samples
int nk_tri_te_degenerate(NK_TEDGE* te);  // 1 neither a 3-D edge nor a twin
int nk_tri_te_pole_side(NK_TEDGE* te);   // singular code 1..4 of a degenerate tedge
// Scales the vertices' parameter coordinates by the lengths of the control net.
void nk_tri_scale_uv(NK_FACE* face, NK_MESH* mesh);
// Clips the sorted values[0..count] to [min, max]: the new last index.
int nk_tri_clip_lines(int count, double* values, double min, double max);
// Reduces the grid values[0..*last] (*last >= 5) to at most six lines.
void nk_tri_grid_lines(double* values, int* last);
int nk_tri_front_done(NK_MESHVERTEX* vertex);  // 1 when no edge of it is a front edge
// Ring relinks of an edge after (before) member.
void nk_tri_move_after(NK_MESHEDGE* member, NK_MESHEDGE* e);
void nk_tri_move_before(NK_MESHEDGE* member, NK_MESHEDGE* e);

// ---- nk_sftri.cpp: grid triangulation of a whole surface ----------------------------
// The mesh of the surface's grid of degree-split span lines; NULL on failure.
NK_MESH* nk_tri_srf(NK_SURFACE* srf);
// Spreads n break values over n + (n - 1) k slots, k equal steps inserted
// into each interval.
void nk_tri_fill_values(double* values, int n, int k);
// The new diagonal edge of the cell a, b (lower), c above b, d above a:
// a-c when |c - d| >= |a - b|, else b-d.
NK_MESHEDGE* nk_tri_diagonal(NK_MESHVERTEX* a, NK_MESHVERTEX* b, NK_MESHVERTEX* c,
                             NK_MESHVERTEX* d);
