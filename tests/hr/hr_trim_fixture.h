// hr_trim_fixture.h: trimmed meshing in the tests: a flat square whose
// parameters are its x and y, meshes built on a chosen grid, trimming
// loops placed as the kernel bridge places them, and the triangles of a
// mesh read back in the parameter plane.
#pragma once
#include <cmath>
#include <cstdlib>
#include <vector>

#include "src/hr/hr.h"

// The square 0..w by 0..h with u = x, v = y.
struct FlatSquare {
    std::vector<double> cv, ku, kv;
    HR_NurbSrf s = {};
    explicit FlatSquare(double w = 10, double h = 10)
    {
        cv = {0, 0, 0, 0, h, 0, w, 0, 0, w, h, 0};
        ku = {0, w};
        kv = {0, h};
        s = {3, 0, {2, 2}, {2, 2}, {ku.data(), kv.data()}, cv.data()};
    }
};

// The built (untriangulated) mesh of a surface with at least min_quads
// cells; regular asks for no refinement. Null on failure.
inline HR_Mesh* BuildMeshOf(const HR_NurbSrf* s, HR_MeshParams p, int min_quads, bool regular)
{
    p.min_quads = min_quads;
    p.regular_grid = regular ? 1 : 0;
    HR_MeshInput* in = nullptr;
    if (HR_PrepareMeshInput(s, 0, 0, 0, 0, &p, &in) != 0)
        return nullptr;
    HR_Mesh* m = nullptr;
    const int rc = HR_BuildMesh(in, &m);
    std::free(in);
    return rc == 0 ? m : nullptr;
}

// A vertex at (u, v) as the bridge makes one: the existing vertex there,
// else a new one with the surface's point and normal.
inline int PlaceVertex(HR_Mesh* m, double u, double v)
{
    const int found = HR_FindMeshVertex(m, u, v);
    if (found > 0)
        return found;
    double P[3], N[3];
    if (HR_EvMeshPoint(m->user_data, u, v, 1, P, N) != 0)
        return -1;
    const int p = HR_AddMeshPoint(m, P), n = HR_AddMeshNormal(m, N);
    return HR_AddCellVertex(m, p, n, u, v, nullptr);
}

// Inserts the polyline uv (pairs) as a boundary; closed repeats the first
// vertex at the end. Returns HR_AddMeshBoundary's code.
inline int AddLoop(HR_Mesh* m, const std::vector<double>& uv, bool closed, bool inner,
                   int refine = 1)
{
    std::vector<int> vi;
    for (size_t k = 0; k + 1 < uv.size(); k += 2)
        vi.push_back(PlaceVertex(m, uv[k], uv[k + 1]));
    if (closed)
        vi.push_back(vi[0]);
    return HR_AddMeshBoundary(m, inner, refine, int(vi.size()), vi.data(), nullptr);
}

// A circle of n vertices about (cu, cv), clockwise when cw (a hole).
inline std::vector<double> CirclePolygon(double cu, double cv, double r, int n, bool cw)
{
    std::vector<double> uv;
    for (int k = 0; k < n; k++) {
        const double a = (cw ? -1 : 1) * 2 * M_PI * k / n;
        uv.push_back(cu + r * std::cos(a));
        uv.push_back(cv + r * std::sin(a));
    }
    return uv;
}

// Area of a closed polygon of (u, v) pairs, positive counter-clockwise.
inline double PolygonArea(const std::vector<double>& uv)
{
    double a = 0;
    const size_t n = uv.size() / 2;
    for (size_t k = 0; k < n; k++) {
        const size_t j = (k + 1) % n;
        a += uv[2 * k] * uv[2 * j + 1] - uv[2 * j] * uv[2 * k + 1];
    }
    return 0.5 * a;
}

// The corner vertices of face f in order (3 or 4).
inline std::vector<int> FaceCorners(const HR_Mesh* m, int f)
{
    std::vector<int> c;
    const HR_MeshFace& F = m->faces[f];
    for (int i = 0; i < 4 && F.edge[i]; i++) {
        const HR_MeshEdge& E = m->edges[F.edge[i]];
        c.push_back((F.flags >> i) & 1u ? E.end : E.start);
    }
    return c;
}

// The triangles of the mesh as vertex triples, quads split by their kind.
inline std::vector<std::vector<int>> MeshTriangles(const HR_Mesh* m)
{
    std::vector<std::vector<int>> t;
    for (int f = 1; f < m->face_count; f++) {
        const std::vector<int> c = FaceCorners(m, f);
        const int kind = int((m->faces[f].flags & HR_FACE_KIND_MASK) >> HR_FACE_KIND_SHIFT);
        if (c.size() == 3) {
            t.push_back(c);
        } else if (kind == 3) {
            t.push_back({c[1], c[2], c[3]});
            t.push_back({c[1], c[3], c[0]});
        } else {
            t.push_back({c[0], c[1], c[2]});
            t.push_back({c[0], c[2], c[3]});
        }
    }
    return t;
}

// Signed parameter-plane area of a vertex triangle.
inline double UVArea(const HR_Mesh* m, const std::vector<int>& t)
{
    const HR_MeshVertex &a = m->vertices[t[0]], &b = m->vertices[t[1]], &c = m->vertices[t[2]];
    return 0.5 * ((b.u - a.u) * (c.v - a.v) - (c.u - a.u) * (b.v - a.v));
}
