// mesh_local.h: private to the surface mesher's sources. Cell extents,
// the edge flag fields and the vertex-creation helper shared by the
// boundary, culling and triangulation stages.
#pragma once
#include <chrono>
#include <cstdint>

#include "src/hr/hr_mesh.h"

// Stage clock, in seconds.
inline double MeshSeconds()
{
    using namespace std::chrono;
    return std::chrono::duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Parameter box of a cell from its corners 2 (low, low) and 0 (high, high).
inline void MeshCellBox(const HR_Mesh* m, const HR_MeshCell* c, double* ulo, double* vlo,
                        double* uhi, double* vhi)
{
    const HR_MeshVertex& a = m->vertices[c->corner[2]];
    const HR_MeshVertex& b = m->vertices[c->corner[0]];
    *ulo = a.u;
    *vlo = a.v;
    *uhi = b.u;
    *vhi = b.v;
}

inline int MeshEdgeBoundary(const HR_MeshEdge& e)
{
    return int(e.flags & HR_EDGE_BOUNDARY_MASK);
}

inline int MeshEdgeSides(const HR_MeshEdge& e)
{
    return int((e.flags & HR_EDGE_SIDES_MASK) >> HR_EDGE_SIDES_SHIFT);
}

inline void MeshEdgeAddSide(HR_MeshEdge* e)
{
    const uint32_t n = (e->flags & HR_EDGE_SIDES_MASK) >> HR_EDGE_SIDES_SHIFT;
    if (n < 15)
        e->flags = (e->flags & ~HR_EDGE_SIDES_MASK) | ((n + 1) << HR_EDGE_SIDES_SHIFT);
}

// Valid vertex and edge indices.
inline bool MeshVertexOk(const HR_Mesh* m, int v)
{
    return v > 0 && v < m->vertex_count;
}
inline bool MeshEdgeOk(const HR_Mesh* m, int e)
{
    return e > 0 && e < m->edge_count;
}
