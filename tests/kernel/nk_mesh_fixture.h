// nk_mesh_fixture.h: small meshes for the mesh tests: a triangle, and a
// square of two triangles sharing its diagonal, built with the mesh
// constructors from plain vertices or vertices on a surface.
#pragma once
#include "tests/kernel/nk_topo_fixture.h"

#include <string>

// Adds the edge from a to b to the mesh.
inline NK_MESHEDGE* AddEdge(NK_MESH* m, NK_MESHVERTEX* a, NK_MESHVERTEX* b)
{
    NK_MESHEDGE* e = nk_me_new(a, b);
    nk_mesh_add_edge(e, 0, m);
    return e;
}

inline NK_MESHFACE* AddFace(NK_MESH* m, NK_MESHEDGE* e0, int r0, NK_MESHEDGE* e1, int r1,
                            NK_MESHEDGE* e2, int r2)
{
    NK_MESHFACE* f = nk_mf_new(e0, r0, e1, r1, e2, r2);
    nk_mesh_add_face(f, 0, m);
    return f;
}

inline NK_MESHVERTEX* AddVertex(NK_MESH* m, double x, double y, double z)
{
    const double P[3] = {x, y, z};
    NK_MESHVERTEX* v = nk_mv_new(P);
    nk_mesh_add_vertex(v, 0, m);
    return v;
}

// The triangle A -> B -> C with edges A->B, B->C, C->A.
inline NK_MESH* Triangle(const double* A, const double* B, const double* C)
{
    NK_MESH* m = (NK_MESH*)nk_new(NK_MESH_ID);
    NK_MESHVERTEX* a = AddVertex(m, A[0], A[1], A[2]);
    NK_MESHVERTEX* b = AddVertex(m, B[0], B[1], B[2]);
    NK_MESHVERTEX* c = AddVertex(m, C[0], C[1], C[2]);
    AddFace(m, AddEdge(m, a, b), 0, AddEdge(m, b, c), 0, AddEdge(m, c, a), 0);
    return m;
}

// The square (0,0), (s,0), (s,s), (0,s) as two counter-clockwise triangles
// sharing the diagonal from corner 2 to corner 0. With srf the vertices lie
// on it at (u, v) = (x, y) / s.
inline NK_MESH* Square(double s, NK_SURFACE* srf = nullptr)
{
    NK_MESH* m = (NK_MESH*)nk_new(NK_MESH_ID);
    NK_MESHVERTEX* v[4];
    for (int i = 0; i < 4; ++i) {
        const double* c = Corner(i);
        if (srf) {
            v[i] = nk_mv_new_srf(srf, c[0], c[1]);
            nk_mesh_add_vertex(v[i], 0, m);
        } else {
            v[i] = AddVertex(m, s * c[0], s * c[1], 0);
        }
    }
    NK_MESHEDGE* e01 = AddEdge(m, v[0], v[1]);
    NK_MESHEDGE* e12 = AddEdge(m, v[1], v[2]);
    NK_MESHEDGE* e20 = AddEdge(m, v[2], v[0]);
    NK_MESHEDGE* e23 = AddEdge(m, v[2], v[3]);
    NK_MESHEDGE* e30 = AddEdge(m, v[3], v[0]);
    AddFace(m, e01, 0, e12, 0, e20, 0);
    AddFace(m, e20, 1, e23, 0, e30, 0);
    return m;
}

// What print writes after the pointer and box lines.
inline std::string MeshSummary(NK_MESH* m, int level = 1)
{
    NkPrinted().clear();
    nk_print(m, level);
    const std::string& s = NkPrinted();
    const size_t at = s.find(" vertices\n");
    const size_t line = s.rfind('\n', at);
    return s.substr(line == std::string::npos ? 0 : line + 1);
}

// An n x n grid of squares of side s in the plane z = 0, each cut into two
// counter-clockwise triangles.
inline NK_MESH* Grid(int n, double s)
{
    NK_MESH* m = (NK_MESH*)nk_new(NK_MESH_ID);
    std::vector<NK_MESHVERTEX*> v;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            v.push_back(AddVertex(m, i * s, j * s, 0));
    auto at = [&](int i, int j) { return v[(size_t)(j * (n + 1) + i)]; };
    auto edge = [&](NK_MESHVERTEX* a, NK_MESHVERTEX* b) {
        NK_MESHEDGE* e = nk_me_find(a, b);
        return e ? e : AddEdge(m, a, b);
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            NK_MESHVERTEX *a = at(i, j), *b = at(i + 1, j), *c = at(i + 1, j + 1), *d = at(i, j + 1);
            NK_MESHEDGE *ab = edge(a, b), *bc = edge(b, c), *ca = edge(c, a);
            NK_MESHEDGE *cd = edge(c, d), *da = edge(d, a);
            AddFace(m, ab, ab->vertex[0] != a, bc, bc->vertex[0] != b, ca, 0);
            AddFace(m, ca, 1, cd, cd->vertex[0] != c, da, da->vertex[0] != d);
        }
    return m;
}

// The z of the normal of each face by its corner points (counter-clockwise
// faces in the plane z = 0 give positive values).
inline std::vector<double> FaceNormalsZ(NK_MESH* m)
{
    std::vector<double> z;
    for (NK_MESHFACE* f = m->mf0; f;) {
        double Z[3], X[3], Y[3];
        nk_mf_pts(f, Z, X, Y);
        z.push_back((Y[0] - X[0]) * (Z[1] - X[1]) - (Y[1] - X[1]) * (Z[0] - X[0]));
        f = f->next;
        if (f == m->mf0)
            break;
    }
    return z;
}
