// hr_mesh.h: the surface mesher: NURB surfaces, optionally trimmed, to meshes of
// triangles and quadrilaterals, with its boundary, culling and
// triangulation stages.
// Part of the toolkit's interface; src/hr/hr.h includes it with the others.
#pragma once
#include <cstdint>

#include "src/hr/hr_nurb.h"
#include "src/hr/hr_polyline.h"

// ===== surface mesher ==========================================================
//
// A NURB surface (optionally trimmed) becomes a mesh of triangles and
// quadrilaterals with a point and a unit normal per vertex. Stages in
// order: HR_PrepareMeshInput (grid choice), HR_BuildMesh (grid and
// adaptive quadtree), HR_AddMeshBoundary per trimming loop,
// HR_TriangulateMesh, HR_FinishMesh; HR_DestroyMesh at the end. Every list
// of the mesh is indexed from 1: slot 0 is zeroed and index 0 means "none".
// Corners and children of a cell run counter-clockwise from (u high,
// v high): 0 (hi, hi), 1 (lo, hi), 2 (lo, lo), 3 (hi, lo); neighbour and
// side k lie across +u, +v, -u, -v; side k runs from corner k-1 to corner k.

// The caller's options; the mesher only reads them.
struct HR_MeshParams {
    double aspect_ratio;    // largest ratio of the two grid spacings; < 1 off; [1, sqrt 2) acts as sqrt 2
    int32_t min_quads;      // least number of grid cells
    int32_t max_quads;      // most grid cells when 0 < max_quads < max_triangles / 2
    int32_t regular_grid;   // non-zero: no adaptive refinement
    int32_t uniform;        // non-zero: the faces of a shell share one spacing (read by the bridge)
    int32_t max_triangles;  // > 1: at most max_triangles / 2 leaf cells
    int32_t keep;           // non-zero: finishing leaves the mesh as built
    int32_t angle_unit;     // 1 degrees, 2 grads, otherwise radians
    double angle;           // largest angle between neighbouring normals and tangents; 0 off
    double chord_ratio;     // largest chord height / chord length
    double max_chord;       // largest chord height of flattened curves; 0 off
};

struct HR_Mesh;
struct HR_MeshCell;

// Point and unit normal at (u, v); quadrant 1 toward +u +v, 2 -u +v, 3 -u -v,
// 4 +u -v picks the side at degenerate points. 0, or negative when no point.
// A normal that cannot be had is the zero vector.
typedef int (*HR_MeshEvaluate)(void* user_data, double u, double v, int quadrant, double* P,
                               double* N);
// Stores the sample of grid crossing (i, j). 0 or HR_OUT_OF_MEMORY.
typedef int (*HR_MeshStore)(HR_Mesh* pMesh, int i, int j, const double* P, const double* N);
// Evaluates every grid crossing and hands each to store. 0 or negative.
typedef int (*HR_MeshEvaluateGrid)(void* user_data, const int32_t* grid_count,
                                   double* const* grid, HR_Mesh* pMesh, HR_MeshStore store);
typedef void (*HR_MeshRelease)(void* user_data);
// 0 the cell is fine, > 0 it must be split, < 0 stop refining.
typedef int (*HR_MeshCellTest)(void* user_data, HR_Mesh* pMesh, HR_MeshCell* cell);

// The prepared grid. One heap block holding its parameter arrays: the
// caller frees it with free() after HR_BuildMesh.
struct HR_MeshInput {
    int32_t bClosed[2];        // per direction: 0 open, 1 closed, 2 periodic
    int32_t bSing[4];          // 1 for a collapsed side: u max, v max, u min, v min
    int32_t grid_count[2];     // grid lines in u and v (cells + 1), >= 2
    double* grid[2];           // increasing grid parameters; inside this block
    double iso_length[2];      // longest flattened iso-curve per direction
    int32_t level_limit;       // refinement levels; 0 means 6, 1 no refinement
    int32_t leaf_limit;        // most leaf cells; 0 means 500000
    void* user_data;           // borrowed: the surface handed to the callbacks
    HR_MeshEvaluate evaluate;
    HR_MeshEvaluateGrid evaluate_grid;  // may be null: vertex by vertex
    HR_MeshRelease release;    // may be null; frees user_data, set by the caller
    double cos_angle;          // cos(angle) for 0 < angle < pi / 2, else 0 (off)
    double chord_ratio;
    double max_edge_length;    // absolute cell limits; 0 off
    double max_chord;
    HR_MeshCellTest test;      // may be null: HR_TestMeshCell
    int32_t keep;
    double preparation_time;   // seconds
    double iso_at[2];          // per direction: the other direction's parameter of
                               // the longest iso-curve (the grid curve)
};

struct HR_MeshVertex {
    int32_t id;            // its own index
    int32_t first_out;     // first edge starting here (chained by next_from_start)
    int32_t first_in;      // first edge ending here (chained by next_into_end)
    int32_t next_in_cell;  // next vertex of the extra list of the leaf holding it
    int32_t point;         // index into points; 0 none
    int32_t normal;        // index into normals; 0 none
    double u, v;
    int32_t shared;        // number shared with the matching vertices of the
                           // neighbouring faces' meshes of a shell; 0 none
};

// Edge flag bits.
enum : uint32_t {
    HR_EDGE_BOUNDARY_MASK = 0x7FFu,         // bits 0-10: owning boundary
    HR_EDGE_POSITION_SHIFT = 11,            // bits 11-24: position in that boundary
    HR_EDGE_POSITION_MASK = 0x3FFFu << 11,
    HR_EDGE_SIDES_SHIFT = 25,               // bits 25-28: attached sides
    HR_EDGE_SIDES_MASK = 0xFu << 25,
    HR_EDGE_BORDER_PORTION = 1u << 29,
    HR_EDGE_REMOVED = 1u << 31,
};

struct HR_MeshEdge {
    int32_t id;
    int32_t next_from_start;
    int32_t next_into_end;
    int32_t start, end;   // vertices
    int32_t left_face;    // face using the edge forwards
    int32_t right_face;   // face using it backwards
    uint32_t flags;       // HR_EDGE_ bits
    // Set when the meshes of a shell's faces are stitched: the facing edge
    // of the neighbouring face's mesh (mesh number from 1 in the shell's
    // array, edge index; 0 none), and 1 when the faces meet at a crease.
    int32_t link_mesh, link_edge;
    int32_t crease;
};

// Face flag bits: bit i (0..3) edge i used backwards.
enum : uint32_t {
    HR_FACE_FLIPPED = 1u << 4,
    HR_FACE_TRIANGLE = 1u << 5,
    HR_FACE_KIND_SHIFT = 7,   // bits 7-8: 1 triangle, 2 quad split c0-c2, 3 quad split c1-c3
    HR_FACE_KIND_MASK = 3u << 7,
};

struct HR_MeshFace {
    int32_t id;
    int32_t edge[4];           // edge[3] 0 for a triangle; counter-clockwise in (u, v)
    int32_t corner_normal[4];  // normal overriding the vertex's at a corner; 0 none
    uint32_t flags;            // HR_FACE_ bits
};

// Cell flag bits: bits 0-3 quadrant.
enum : uint32_t {
    HR_CELL_QUADRANT_MASK = 0xFu,
    HR_CELL_DONE = 1u << 4,
    HR_CELL_CULLED = 1u << 5,
    HR_CELL_DROPPED_SHIFT = 6,  // bits 6-9: corner k dropped
};

struct HR_MeshCell {
    uint32_t flags;
    HR_MeshCell* parent;        // null for a root cell
    HR_MeshCell* child[4];      // all null for a leaf
    HR_MeshCell* neighbour[4];  // same level across +u, +v, -u, -v; null when none
    int32_t corner[4];          // vertices
    int32_t extra;              // head of the further vertices inside (next_in_cell)
};

struct HR_MeshBoundary {
    int32_t id;
    int32_t closed;          // first and last vertex are the same
    int32_t inner;
    int32_t skipped;
    int32_t vertex_count;
    int32_t* vertices;       // vertex_count; owned by the mesh
    int32_t* edges;          // vertex_count - 1; owned by the mesh
    int32_t next;            // boundary continuing after the end; itself when closed
    int32_t previous;
    int32_t start_side, end_side;  // bits 1 u max, 2 v max, 4 u min, 8 v min
    int32_t portion_first, portion_last;
    int32_t run_count;
    int32_t* runs;           // owned by the mesh
    double box[4];           // u min, v min, u max, v max
};

// Cells come from blocks chained in creation order, never freed one by one.
enum { HR_MESH_CELL_BLOCK = 1000 };
struct HR_MeshCellBlock {
    HR_MeshCellBlock* next;
    int32_t used;
    HR_MeshCell cell[HR_MESH_CELL_BLOCK];
};

struct HR_Mesh {
    int32_t cell_count_u, cell_count_v;  // root cells per direction
    HR_MeshCell** rows;                  // cell_count_u rows of cell_count_v root cells (in this block)
    double* u_grid;                      // cell_count_u + 1 parameters; owned
    double* v_grid;                      // cell_count_v + 1 parameters; owned
    int32_t leaf_count;
    int32_t boundary_capacity, boundary_count;
    HR_MeshBoundary* boundaries;         // owned, like every list below
    int32_t vertex_capacity, vertex_count;
    HR_MeshVertex* vertices;
    int32_t edge_capacity, edge_count;
    HR_MeshEdge* edges;
    int32_t face_capacity, face_count;
    HR_MeshFace* faces;
    int32_t point_capacity, point_count;
    double (*points)[3];
    int32_t normal_capacity, normal_count;
    double (*normals)[3];                // normals[0] is the zero vector
    double cos_angle;                    // -2 when off (no angle fails)
    double chord_ratio_squared;          // 1 when off
    double max_edge_squared, max_chord_squared;  // 1e300 when off
    void* user_data;                     // borrowed until release
    HR_MeshCellTest test;
    HR_MeshEvaluate evaluate;
    HR_MeshRelease release;
    int32_t closed_u, closed_v;          // 0 open, 1 closed, 2 periodic
    int32_t singular_vertex[4];          // shared vertex of a collapsed side (bSing order)
    int32_t faces_made;                  // 0 not yet, 1 done, 2 cancelled
    int32_t boundaries_sorted, culled, triangulating, finished;
    HR_MeshCellBlock* first_block;
    HR_MeshCellBlock* current_block;
    HR_MeshCellBlock* cursor_block;      // refinement: first cell of the next pass
    int32_t cursor_index;
    double stage_time[9];                // seconds: preparation, grid, refinement, boundary
                                         // insertion, sorting, culling, cell faces, gaps, finishing
    int32_t split_count;                 // leaf_count - root cells after the build
};

// Chooses the grid of the surface (restricted to u_from .. u_to and
// v_from .. v_to when those lie inside its domain) from the parameters;
// *ppInput is a new block for the caller to free(). 0, HR_ILLEGAL_INPUT,
// HR_OUT_OF_MEMORY or the curve flattener's code.
int HR_PrepareMeshInput(const HR_NurbSrf* pNurbSrf, double u_from, double u_to, double v_from,
                        double v_to, const HR_MeshParams* pParams, HR_MeshInput** ppInput);
// n + 1 parameters of direction d over [t0, t1] at equal arc-length
// fractions along the iso-curve at iso_at of the other direction (the ends
// exactly t0 and t1); equal parameter steps when the curve has no length
// to measure. 0 or HR_ILLEGAL_INPUT / HR_OUT_OF_MEMORY.
int HR_MeshGridParameters(const HR_NurbSrf* pNurbSrf, int d, double iso_at, double t0, double t1,
                          int n, double* grid);
// Copies the options of pParams into the input (angle, chord ratio, keep,
// leaf and level limits). 0 or HR_ILLEGAL_INPUT.
int HR_SetMeshInputParams(const HR_MeshParams* pParams, HR_MeshInput* pInput);
// Length and interval count of a flattened iso-curve; short segments in a
// row count as one interval. 0 or HR_ILLEGAL_INPUT.
int HR_MeshIsoCurveCount(const HR_Polyline* pPolyline, double* length, int* count);
// Builds the grid, evaluates it and refines it into a balanced quadtree.
// 0 with *ppMesh (a negative cell test only stops the refinement),
// HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY (nothing made).
int HR_BuildMesh(const HR_MeshInput* pInput, HR_Mesh** ppMesh);
// The default refinement test: 0 fine, else the reason 1 (normals), 2 or
// 3 (folded corner), 4 (zero side of a root cell), 5 (side midpoint off its
// middle half) or 6 (chord height or length). Non-finite samples pass.
int HR_TestMeshCell(void* user_data, HR_Mesh* pMesh, HR_MeshCell* cell);
// A replacement test for a chord limit (HR_MeshInput::test): reason 7 when
// the surface may lie farther than max_chord from the halves of the cell on
// either diagonal. For a NURB surface evaluated by HR_EvMeshPoint that
// distance is bounded from the control nets of the Bezier patches over the
// cell, after the default test's normals and folds (reasons 1 to 3; the
// bound stands for its side middles); for other evaluators, after the whole
// default test, it is measured on the biquadratic through the cell's
// corners, side middles and centre, against those halves and the fans from
// a side's middle to the far corners.
int HR_TestMeshCellChord(void* user_data, HR_Mesh* pMesh, HR_MeshCell* cell);
// That largest distance for a cell; -1 when it cannot be had.
double HR_MeshCellDeviation(HR_Mesh* pMesh, HR_MeshCell* cell);
// Grid lines for a chord limit over the range of the prepared grid: every
// knot inside it, and within each span at least as many equal steps as the
// prepared grid has there, more where the control net's bound asks for them
// (at most max_intervals a span). ppGrid[d] (count[d] values, increasing)
// are new heap blocks for the caller to free(). 0, HR_ILLEGAL_INPUT (also
// for orders above 12) or HR_OUT_OF_MEMORY.
int HR_MeshChordGrid(const HR_NurbSrf* pNurbSrf, const HR_MeshInput* pInput, double max_chord,
                     int max_intervals, double** ppGrid, int32_t* count);
// Tests an unsplit, undone cell: 1 split, 0 not, HR_CANCEL (stop),
// HR_OUT_OF_MEMORY.
int HR_RefineMeshCell(HR_Mesh* pMesh, HR_MeshCell* cell);
// Splits a leaf into four and its larger neighbours as needed for balance.
// 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY.
int HR_SplitMeshCell(HR_Mesh* pMesh, HR_MeshCell* cell);
// Evaluation callbacks for an HR_NurbSrf of dimension 3 as user data.
int HR_EvMeshPoint(void* surface, double u, double v, int quadrant, double* P, double* N);
int HR_EvMeshGrid(void* surface, const int32_t* grid_count, double* const* grid,
                  HR_Mesh* pMesh, HR_MeshStore store);

int HR_AddMeshBoundary(HR_Mesh* pMesh, int inner, int refine, int vcnt, const int* vi,
                       const int* edges);
int HR_TriangulateMesh(HR_Mesh* pMesh);
// 0, -1 for a null argument or mesh, or HR_TriangulateMesh's error.
int HR_FinishMesh(HR_Mesh** ppMesh);
int HR_FlipMesh(HR_Mesh* pMesh);
// Clears *ppMesh first, releases the user data when still set and frees
// everything. Accepts null and a pointer to null.
void HR_DestroyMesh(HR_Mesh** ppMesh);
// First and last grid parameter of direction dir (0 u, 1 v); either output
// may be null. 0 or HR_ILLEGAL_INPUT.
int HR_GetMeshDomain(const HR_Mesh* pMesh, int dir, double* t0, double* t1);

// List primitives. Each returns the new index, or HR_OUT_OF_MEMORY (the
// lists unchanged) or HR_ILLEGAL_INPUT.
int HR_AddMeshVertex(HR_Mesh* pMesh, int point, int normal, double u, double v);
// The edge goes to the front of start's outgoing and end's incoming chain.
int HR_AddMeshEdge(HR_Mesh* pMesh, int start, int end);
// The edge from start to end, else 0.
int HR_FindMeshEdge(const HR_Mesh* pMesh, int start, int end);
// Face of three or four edges (e3 0), ri non-zero when edge i is used
// backwards; 0 and nothing made when a corner has no point. A quad is kind
// 3 when |c0 c2| > |c1 c3| in 3-D, else kind 2 (also when two corners share
// a point record).
int HR_AddMeshFace(HR_Mesh* pMesh, int e0, int e1, int e2, int e3, int r0, int r1, int r2,
                   int r3);
int HR_AddMeshPoint(HR_Mesh* pMesh, const double* P);
int HR_AddMeshNormal(HR_Mesh* pMesh, const double* N);

// ----- MESH_BND.cpp: trimming boundaries of a surface mesh -----
// Side codes: 1 u max, 2 v max, 4 u min, 8 v min; corners 3, 6, 12, 9.

// The leaf holding (u, v): from *cell when given (up through its parents),
// else from the root grid; on a side shared with a finer cell the finer one
// wins. *sides (may be null) gets the sides of the leaf the point lies on.
// 0 or HR_ILLEGAL_INPUT.
int HR_FindMeshCell(double u, double v, HR_Mesh* pMesh, HR_MeshCell** cell, int* sides);
// The vertex at exactly (u, v) among the corners and extra vertices of its
// leaf; 0 when there is none.
int HR_FindMeshVertex(HR_Mesh* pMesh, double u, double v);
// A new vertex with the given point and normal, put on the extra list of
// the leaf holding (u, v) (cell is a hint, may be null). Index or a code.
int HR_AddCellVertex(HR_Mesh* pMesh, int point, int normal, double u, double v,
                     HR_MeshCell* cell);
// HR_AddMeshBoundary without refinement; when 0 <= first < last < vcnt the
// edges first .. last - 1 are marked as an added border portion.
int HR_AddBorderBoundary(HR_Mesh* pMesh, int inner, int first, int last, int vcnt,
                         const int* vi, const int* edges);
// Warns and removes boundary bi with every boundary chained to it.
void HR_SkipMeshBoundary(HR_Mesh* pMesh, int bi);
// Skips illegal pieces and closes the open outer pieces along the domain
// border (or adds the border when only holes remain). Runs once. 0, or -3
// and -4 when the open ends are inconsistent (the outer pieces skipped).
int SortBoundarySegments(HR_Mesh* pMesh);
// Joins the end of boundary end_boundary to the start of start_boundary
// counter-clockwise along the border. 0, -1 or -3.
int FinishOuterBoundary(HR_Mesh* pMesh, int end_boundary, int start_boundary);
// The whole domain border as a closed outer boundary. 0 or a code.
int HR_AddDomainBoundary(HR_Mesh* pMesh);

// ----- MESH_CUL.cpp: culling cells against the boundaries -----

// One meeting of a scan line with a boundary.
struct HR_MeshCrossing {
    double coordinate;   // along the line
    int32_t on_portion;  // at a vertex or on a segment of an added border portion
    int32_t kind;        // 1 enters the kept region (moving toward larger values), 0 leaves, 2 runs along
    int32_t bits;        // 1 arrives from the smaller side, 4 from the larger, 2 leaves toward
                         // the larger, 8 toward the smaller; 0x10 inside a segment
};
struct HR_MeshCrossingList {
    double x;             // the line's constant coordinate
    int32_t direction;    // 0 constant u, 1 constant v
    int32_t capacity, count;
    HR_MeshCrossing* crossings;  // owned (malloc)
};
// Monotone runs and box of boundary bi, once. 0 or a code.
int HR_BuildBoundaryRuns(HR_Mesh* pMesh, int bi);
// The sorted crossings of the line dir (0 constant u, 1 constant v) at x
// with the active boundaries. 0 or a code.
int HR_ScanLineCrossings(HR_Mesh* pMesh, int dir, double x, HR_MeshCrossingList* list);
// Marks the cells outside the trimmed region culled. Runs once; nothing
// without boundaries. 0 or a code.
int HR_CullMesh(HR_Mesh* pMesh);

// ----- MESH_TRI.cpp: faces, finishing and flipping of a surface mesh -----

// The edge from start to end, the one from end to start (*reversed 1), or
// a new one from start to end.
int HR_GetOrAddMeshEdge(HR_Mesh* pMesh, int start, int end, int* reversed);
// Template faces of a kept leaf. 0 or a code.
int HR_MakeCellFaces(HR_Mesh* pMesh, HR_MeshCell* cell);
// Faces of the kept cells, then the gaps along the boundaries. Runs once.
// 0, HR_CANCEL (faces flag 2) or a code.
int HR_MakeMeshFaces(HR_Mesh* pMesh);
// One triangle of existing vertices on the left of edge ei (flip 0) or on
// its right (flip 1); marks holds -1 for the open front. The face or 0.
int HR_FillMeshGap(HR_Mesh* pMesh, int* marks, int ei, int flip);
