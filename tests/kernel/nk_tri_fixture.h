// nk_tri_fixture.h: measures of triangle meshes (counts, area, enclosed
// volume) and a check that a mesh is well formed.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "kernel/nk.h"

struct MeshMeasure {
    int vertices = 0, edges = 0, faces = 0;
    double area = 0.0, volume = 0.0;  // volume: signed, by the faces' orientation
};

inline MeshMeasure Measure(NK_MESH* m)
{
    MeshMeasure r;
    r.vertices = nk_mesh_count(m, 0);
    r.edges = nk_mesh_count(m, 1);
    r.faces = nk_mesh_count(m, 2);
    for (NK_MESHFACE* f = m ? m->mf0 : nullptr; f;) {
        double Z[3], X[3], Y[3], a[3], b[3], c[3];
        nk_mf_pts(f, Z, X, Y);
        nk_v_sub(Y, X, a, 3);
        nk_v_sub(Z, X, b, 3);
        nk_v_cross(a, b, c);
        r.area += 0.5 * nk_v_len(c, 3);
        nk_v_cross(Y, Z, c);
        r.volume += nk_v_dot(X, c, 3) / 6.0;
        f = f->next;
        if (f == m->mf0)
            break;
    }
    return r;
}

// The unscaled normal (Y - X) x (Z - X) of a face's corners X, Y, Z.
inline std::vector<double> FaceNormal(NK_MESHFACE* f)
{
    double Z[3], X[3], Y[3], a[3], b[3], c[3];
    nk_mf_pts(f, Z, X, Y);
    nk_v_sub(Y, X, a, 3);
    nk_v_sub(Z, X, b, 3);
    nk_v_cross(a, b, c);
    return {c[0], c[1], c[2]};
}

// Every face's normal has the sign of s along z.
inline void ExpectFacingZ(NK_MESH* m, double s)
{
    for (NK_MESHFACE* f = m ? m->mf0 : nullptr; f;) {
        EXPECT_GT(s * FaceNormal(f)[2], 0.0);
        f = f->next;
        if (f == m->mf0)
            break;
    }
}

// Every face runs round three edges that meet end to end, every edge has
// two vertices and at most two faces, every vertex has an edge.
inline void ExpectWellFormed(NK_MESH* m)
{
    ASSERT_NE(m, nullptr);
    for (NK_MESHFACE* f = m->mf0; f;) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(f->edge[i], nullptr);
            NK_MESHEDGE* e = f->edge[i];
            NK_MESHEDGE* g = f->edge[(i + 1) % 3];
            const int re = i == 0 ? f->reverse0 : i == 1 ? f->reverse1 : f->reverse2;
            const int rg = i == 0 ? f->reverse1 : i == 1 ? f->reverse2 : f->reverse0;
            EXPECT_EQ(e->vertex[1 - re], g->vertex[rg]);
        }
        f = f->next;
        if (f == m->mf0)
            break;
    }
    for (NK_MESHEDGE* e = m->me0; e;) {
        EXPECT_NE(e->vertex[0], nullptr);
        EXPECT_NE(e->vertex[1], nullptr);
        EXPECT_NE(e->vertex[0], e->vertex[1]);
        EXPECT_LE((int)e->facecnt, 2);
        e = e->next;
        if (e == m->me0)
            break;
    }
    for (NK_MESHVERTEX* v = m->mv0; v;) {
        EXPECT_GT((int)v->edgecnt, 0);
        v = v->next;
        if (v == m->mv0)
            break;
    }
}

// Edges with one face, keyed by their rounded 3-D end points in order.
inline std::map<std::tuple<long, long, long, long, long, long>, int> OpenEdges(NK_MESH* m)
{
    std::map<std::tuple<long, long, long, long, long, long>, int> open;
    auto key = [](const double* A, const double* B) {
        auto r = [](double x) { return std::lround(x * 1e6); };
        return std::make_tuple(r(A[0]), r(A[1]), r(A[2]), r(B[0]), r(B[1]), r(B[2]));
    };
    for (NK_MESHFACE* f = m->mf0; f;) {
        for (int i = 0; i < 3; ++i) {
            NK_MESHEDGE* e = f->edge[i];
            if (e->facecnt != 1)
                continue;
            const int re = i == 0 ? f->reverse0 : i == 1 ? f->reverse1 : f->reverse2;
            open[key(e->vertex[re]->coord, e->vertex[1 - re]->coord)] += 1;
        }
        f = f->next;
        if (f == m->mf0)
            break;
    }
    return open;
}
