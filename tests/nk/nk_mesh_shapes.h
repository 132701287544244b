// nk_mesh_shapes.h: the closed shells the meshing tests and benchmarks
// measure: a sphere, the box [0,2]^3 less the cylinder of radius 0.5
// about the line x = y = 1, a wavy tube bounded by one bicubic surface
// (14 x 5 poles on [0,11] x [0,2], closed in u with a smooth seam) and two
// planar caps, and a slab between two bicubic bumps (the bump surface
// extruded 4 down), also with a round hole through it. The poles of the
// tube and of the bump are public for the programs that build the same
// solids elsewhere. Also the distance of a point to a face's surface, found
// from parameters near its foot, and the largest such distance over a
// shell's meshes.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "hr/hr_trim_fixture.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

struct MeshTube {
    static constexpr int kU = 14, kV = 5;
    std::vector<double> cv;  // kU x kV poles, v fastest
    std::vector<double> knot_u{0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 11};
    std::vector<double> knot_v{0, 0, 0, 1, 2, 2, 2};
    HR_NurbSrf s = {};
    MeshTube()
    {
        // Twelve points around each of five levels, three lobes at the ends
        // and a bulge in the middle; the seam pole halves the last and the
        // first point, so the seam is tangent continuous.
        const int n = 12;
        std::vector<double> q(size_t(n) * kV * 3);
        for (int i = 0; i < n; i++)
            for (int j = 0; j < kV; j++) {
                const double t = 2 * M_PI * i / n;
                const double lobe = 0.25 * std::sin(3 * t) * (j == 0 || j == kV - 1 ? 1.0 : 0.4);
                const double r = 1 + lobe + 0.15 * j * (kV - 1 - j) / 4.0;
                double* Q = &q[3 * size_t(i * kV + j)];
                Q[0] = r * std::cos(t);
                Q[1] = r * std::sin(t);
                Q[2] = 0.5 * j;
            }
        for (int i = 0; i < kU; i++)
            for (int j = 0; j < kV; j++)
                for (int c = 0; c < 3; c++) {
                    const double* first = &q[3 * size_t(j)];
                    const double* last = &q[3 * size_t((n - 1) * kV + j)];
                    cv.push_back(i == 0 || i == kU - 1 ? 0.5 * (first[c] + last[c])
                                                       : q[3 * size_t((i - 1) * kV + j) + c]);
                }
        s.dim = 3;
        s.order[0] = s.order[1] = 4;
        s.cv_count[0] = kU;
        s.cv_count[1] = kV;
        s.knot[0] = knot_u.data();
        s.knot[1] = knot_v.data();
        s.cv = cv.data();
    }
};

// The bump: a bicubic over [0,10]^2 of 10 spans each way, clamped uniform
// knots, its 13 x 13 poles at the Greville points (x, y) with
// z = 2 sin(pi x / 5) sin(pi y / 5). Its iso-curves at 0, 5 and 10 and its
// points at the corners, side middles and centre of the whole square are
// all flat (z = 0).
struct MeshBump {
    static constexpr int kN = 13;
    std::vector<double> knot{0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10};
    std::vector<double> cv;  // kN x kN poles, v fastest
    HR_NurbSrf s = {};
    MeshBump()
    {
        double g[kN];
        HR_GetGrevAb(4, kN, knot.data(), 0, kN - 1, g);
        for (int i = 0; i < kN; i++)
            for (int j = 0; j < kN; j++)
                cv.insert(cv.end(), {g[i], g[j],
                                     2 * std::sin(M_PI * g[i] / 5) * std::sin(M_PI * g[j] / 5)});
        s.dim = 3;
        s.order[0] = s.order[1] = 4;
        s.cv_count[0] = s.cv_count[1] = kN;
        s.knot[0] = s.knot[1] = knot.data();
        s.cv = cv.data();
    }
};

// The sphere of radius 10 about the origin.
inline NK_SHELL* MeshShapeSphere()
{
    const double O[3] = {0, 0, 0};
    return nk_sh_sphere(O, 10.0);
}

// The bump extruded 4 down: a closed slab whose top and bottom are bumps.
inline NK_SHELL* MeshShapeBumpSlab()
{
    const MeshBump B;
    NK_SURFACE* srf = nullptr;
    NK_SHELL* sh = nullptr;
    const double down[3] = {0, 0, -4};
    if (HR_ConvertNurbSrfToNK_SURFACE(&B.s, &srf) != 0 || nk_sh_extrude_face(srf, down, &sh) != 0)
        sh = nullptr;
    nk_free_srf(&srf);
    return sh;
}

// The slab less the cylinder of radius 1.5 about the vertical line through
// (2.5, 7.5).
inline NK_SHELL* MeshShapeBumpSlabWithHole()
{
    NK_SHELL* slab = MeshShapeBumpSlab();
    const double A[3] = {2.5, 7.5, -8}, B[3] = {2.5, 7.5, 4};
    int code = 0;
    NK_SURFACE* side = nk_srf_cyl(A, B, 1.5, &code);
    NK_SHELL* cyl = nullptr;
    if (side && nk_srf_cap_sh(side, &cyl) != 0)
        cyl = nullptr;
    nk_free_srf(&side);
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    int err = 0;
    NK_SHELL* diff = slab && cyl ? nk_sh_diff(slab, cyl, tol, &err) : nullptr;
    if (diff && err)
        nk_free((void**)&diff);
    nk_free((void**)&slab);
    nk_free((void**)&cyl);
    return diff;
}

inline NK_SHELL* MeshShapeBoxMinusCylinder()
{
    const double P[3] = {0, 0, 0}, S[3] = {2, 2, 2}, A[3] = {1, 1, -1}, B[3] = {1, 1, 3};
    NK_SHELL* box = nk_sh_box_solid(P, S);
    int code = 0;
    NK_SURFACE* side = nk_srf_cyl(A, B, 0.5, &code);
    NK_SHELL* cyl = nullptr;
    if (side && nk_srf_cap_sh(side, &cyl) != 0)
        cyl = nullptr;
    nk_free_srf(&side);
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    int err = 0;
    NK_SHELL* diff = box && cyl ? nk_sh_diff(box, cyl, tol, &err) : nullptr;
    if (diff && err)
        nk_free((void**)&diff);
    nk_free((void**)&box);
    nk_free((void**)&cyl);
    return diff;
}

inline NK_SHELL* MeshShapeTube()
{
    const MeshTube T;
    NK_SURFACE* srf = nullptr;
    NK_SHELL* sh = nullptr;
    if (HR_ConvertNurbSrfToNK_SURFACE(&T.s, &srf) == 0 && nk_srf_cap_sh(srf, &sh) != 0)
        sh = nullptr;
    nk_free_srf(&srf);
    return sh;
}

// Distance from X to a surface given by its point and first partials
// (eval(u, v, P, Su, Sv)), by Newton steps toward the foot from (u, v):
// the least distance met, or the first one not above `enough` (a caller
// that only asks whether the distance keeps within a limit).
template <class Eval>
double DistanceToSurface(const Eval& eval, const double* X, double u, double v, double enough = 0)
{
    double P[3], Su[3], Sv[3];
    eval(u, v, P, Su, Sv);
    double best = std::hypot(X[0] - P[0], X[1] - P[1], X[2] - P[2]);
    for (int it = 0; it < 12 && best > enough; it++) {
        double a = 0, b = 0, c = 0, p = 0, q = 0;
        for (int k = 0; k < 3; k++) {
            const double r = X[k] - P[k];
            a += Su[k] * Su[k];
            b += Su[k] * Sv[k];
            c += Sv[k] * Sv[k];
            p += Su[k] * r;
            q += Sv[k] * r;
        }
        const double D = a * c - b * b;
        if (!(std::fabs(D) > 1e-300))
            break;
        const double du = (p * c - q * b) / D, dv = (a * q - b * p) / D;
        u += du;
        v += dv;
        eval(u, v, P, Su, Sv);
        best = std::min(best, std::hypot(X[0] - P[0], X[1] - P[1], X[2] - P[2]));
        // Converged: the step moves the foot by far less than the distances
        // measured.
        if (std::sqrt(a * du * du + c * dv * dv) < 1e-6 * best)
            break;
    }
    return best;
}

// The triangles of a shell's meshes (one per face, in face order) and the
// largest distance from its face's surface of any vertex, triangle centre
// or edge midpoint (each from the mean of its corners' parameters).
struct ShellMeshMeasure {
    size_t triangles = 0;
    double deviation = 0;
};

// Distances not above `enough` are not refined further (their points are
// then counted at that distance or less).
inline ShellMeshMeasure MeasureShellMeshes(const NK_SHELL* sh, HR_Mesh* const* meshes, int count,
                                           double enough = 0)
{
    ShellMeshMeasure r;
    const NK_FACE* f = sh->face0;
    for (int i = 0; i < count && f; ++i, f = f->next) {
        NK_SURFACE* srf = f->srf;
        auto eval = [srf](double u, double v, double* P, double* Su, double* Sv) {
            nk_eval2_1(u, v, srf, P, Su, Sv);
        };
        const HR_Mesh* m = meshes[i];
        // The distance of the mean of the corners a, b (and c) of a triangle.
        auto mean = [&](std::initializer_list<int> corners) {
            double C[3] = {0, 0, 0}, u = 0, v = 0;
            const double n = double(corners.size());
            for (int x : corners) {
                const HR_MeshVertex& V = m->vertices[x];
                const double* P = m->points[V.point];
                u += V.u / n;
                v += V.v / n;
                for (int c = 0; c < 3; ++c)
                    C[c] += P[c] / n;
            }
            r.deviation = std::max(r.deviation, DistanceToSurface(eval, C, u, v, enough));
        };
        // Each vertex and each edge once.
        const auto tris = MeshTriangles(m);
        std::vector<char> vertex_done(size_t(m->vertex_count), 0);
        std::vector<uint64_t> edges;
        edges.reserve(3 * tris.size());
        for (const auto& t : tris) {
            for (int k = 0; k < 3; ++k) {
                const int a = t[size_t(k)], b = t[size_t(k + 1) % 3];
                if (!vertex_done[size_t(a)]) {
                    vertex_done[size_t(a)] = 1;
                    mean({a});
                }
                edges.push_back(uint64_t(std::min(a, b)) << 32 | uint64_t(std::max(a, b)));
            }
            mean({t[0], t[1], t[2]});
            ++r.triangles;
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        for (uint64_t e : edges)
            mean({int(e >> 32), int(e & 0xffffffffu)});
    }
    return r;
}
