// nurbmesh.cpp: kernel surfaces, faces and shells as triangle meshes. The
// surface mesher's finished meshes become point and triangle arrays that
// are merged into one record; the scene's render mesh and the meshing
// commands "MeshOptions" and "ClearMesh" sit on top.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "commands/commands.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

void FreeFaceMeshArrays(FaceMeshArrays* a)
{
    if (!a)
        return;
    std::free(a->points);
    std::free(a->normals);
    std::free(a->u);
    std::free(a->v);
    std::free(a->triangles);
    std::memset(a, 0, sizeof *a);
}

// Room for the arrays of `points` points and `triangles` triangles.
static int AllocFaceMeshArrays(FaceMeshArrays* a, int64_t points, int64_t triangles)
{
    std::memset(a, 0, sizeof *a);
    if (points < 0 || triangles < 0 || points > INT32_MAX || triangles > INT32_MAX / 3)
        return 0;
    const size_t np = size_t(points > 0 ? points : 1), nt = size_t(triangles > 0 ? triangles : 1);
    a->points = static_cast<double*>(std::malloc(sizeof(double) * 3 * np));
    a->normals = static_cast<double*>(std::malloc(sizeof(double) * 3 * np));
    a->u = static_cast<double*>(std::malloc(sizeof(double) * np));
    a->v = static_cast<double*>(std::malloc(sizeof(double) * np));
    a->triangles = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * 3 * nt));
    if (!a->points || !a->normals || !a->u || !a->v || !a->triangles) {
        FreeFaceMeshArrays(a);
        return 0;
    }
    return 1;
}

// The triangles of one mesh face with corner vertices c[0..n-1] (output
// indices out_index[c]) and its kind: 1 triangle, 2 quad split c0-c2, 3
// quad split c1-c3. Triangles with two corners on one point record are
// left out.
static void AddMeshCellTriangles(const HR_Mesh* m, const int* c, int n, int kind,
                                 const int32_t* out_index, FaceMeshArrays* out)
{
    int p[4] = {0, 0, 0, 0};
    for (int i = 0; i < n; i++) {
        p[i] = m->vertices[c[i]].point;
        if (p[i] == 0) {
            n = i;
            break;
        }
    }
    auto distinct = [&p](int i, int j, int k) {
        return p[i] != p[j] && p[j] != p[k] && p[i] != p[k];
    };
    auto add = [&](int i, int j, int k) {
        const int32_t a = out_index[c[i]], b = out_index[c[j]], d = out_index[c[k]];
        if (a < 0 || b < 0 || d < 0)
            return;
        int32_t* t = out->triangles + size_t(out->triangle_count) * 3;
        t[0] = a;
        t[1] = b;
        t[2] = d;
        out->triangle_count++;
    };
    if (n < 3)
        return;
    if (kind == 1) {
        if (distinct(0, 1, 2))
            add(0, 1, 2);
    } else if (kind == 2) {
        if (distinct(0, 1, 2))
            add(0, 1, 2);
        if (n == 4 && distinct(0, 2, 3))
            add(0, 2, 3);
    } else if (kind == 3 && n == 4) {
        if (distinct(1, 2, 3))
            add(1, 2, 3);
        if (distinct(0, 1, 3))
            add(1, 3, 0);
    }
}

int ConvertFaceMesh(const HR_Mesh* m, FaceMeshArrays* out)
{
    if (!out)
        return 0;
    std::memset(out, 0, sizeof *out);
    if (!m || m->vertex_count < 2 || !m->vertices)
        return 1;
    double u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    HR_GetMeshDomain(m, 0, &u0, &u1);
    HR_GetMeshDomain(m, 1, &v0, &v1);
    const double du = u1 - u0 != 0.0 ? u1 - u0 : 1.0, dv = v1 - v0 != 0.0 ? v1 - v0 : 1.0;
    int32_t* index = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * size_t(m->vertex_count)));
    if (!index)
        return 0;
    int64_t used = 0, room = 0;
    for (int i = 0; i < m->vertex_count; i++) {
        const HR_MeshVertex& V = m->vertices[i];
        const bool ok =
            i > 0 && (V.first_out || V.first_in) && V.point > 0 && V.point < m->point_count;
        index[i] = ok ? int32_t(used++) : -1;
    }
    for (int f = 1; f < m->face_count; f++)
        room += m->faces[f].edge[3] ? 2 : 1;
    if (!AllocFaceMeshArrays(out, used, room)) {
        std::free(index);
        return 0;
    }
    for (int i = 1; i < m->vertex_count; i++) {
        if (index[i] < 0)
            continue;
        const HR_MeshVertex& V = m->vertices[i];
        const int32_t k = index[i];
        std::memcpy(out->points + 3 * size_t(k), m->points[V.point], sizeof(double) * 3);
        const int n = V.normal > 0 && V.normal < m->normal_count ? V.normal : 0;
        if (m->normals)
            std::memcpy(out->normals + 3 * size_t(k), m->normals[n], sizeof(double) * 3);
        else
            std::memset(out->normals + 3 * size_t(k), 0, sizeof(double) * 3);
        out->u[k] = (V.u - u0) / du;
        out->v[k] = (V.v - v0) / dv;
    }
    out->point_count = int32_t(used);
    for (int f = 1; f < m->face_count; f++) {
        const HR_MeshFace& F = m->faces[f];
        int c[4], n = 0;
        for (int i = 0; i < 4; i++) {
            const int e = F.edge[i];
            if (e < 1 || e >= m->edge_count)
                break;
            const HR_MeshEdge& E = m->edges[e];
            const int v = (F.flags >> i) & 1u ? E.end : E.start;
            if (v < 1 || v >= m->vertex_count)
                break;
            c[n++] = v;
        }
        if (n > 2)
            AddMeshCellTriangles(m, c, n, int((F.flags & HR_FACE_KIND_MASK) >> HR_FACE_KIND_SHIFT),
                                 index, out);
    }
    std::free(index);
    return 1;
}

int MergeFaceMeshArrays(const FaceMeshArrays* a, const FaceMeshArrays* b, FaceMeshArrays* out)
{
    if (!a || !b || !out)
        return 0;
    if (!AllocFaceMeshArrays(out, int64_t(a->point_count) + b->point_count,
                             int64_t(a->triangle_count) + b->triangle_count))
        return 0;
    const size_t na = size_t(a->point_count), nb = size_t(b->point_count);
    auto cat = [](double* dst, const double* x, size_t nx, const double* y, size_t ny) {
        if (nx)
            std::memcpy(dst, x, sizeof(double) * nx);
        if (ny)
            std::memcpy(dst + nx, y, sizeof(double) * ny);
    };
    cat(out->points, a->points, 3 * na, b->points, 3 * nb);
    cat(out->normals, a->normals, 3 * na, b->normals, 3 * nb);
    cat(out->u, a->u, na, b->u, nb);
    cat(out->v, a->v, na, b->v, nb);
    const size_t ta = 3 * size_t(a->triangle_count), tb = 3 * size_t(b->triangle_count);
    if (ta)
        std::memcpy(out->triangles, a->triangles, sizeof(int32_t) * ta);
    for (size_t i = 0; i < tb; i++)
        out->triangles[ta + i] = b->triangles[i] + a->point_count;
    out->point_count = a->point_count + b->point_count;
    out->triangle_count = a->triangle_count + b->triangle_count;
    return 1;
}

int MeshNkFaces(void* ob, FaceMeshArrays* out, double angle, double aspect, int min_triangles,
                int max_triangles, int uniform, int regular_grid)
{
    if (!out)
        return 0;
    std::memset(out, 0, sizeof *out);
    HR_MeshParams p = {};
    p.aspect_ratio = aspect;
    p.min_quads = min_triangles / 2;
    p.max_quads = 0;
    p.regular_grid = regular_grid;
    p.uniform = uniform;
    p.max_triangles = max_triangles;
    p.keep = 0;
    p.angle_unit = 1;
    p.angle = angle;
    const double a = angle * 0.017453292519943295;
    p.chord_ratio = angle != 0.0 ? (1.0 - std::cos(a / 2)) / std::sin(a / 2) / 2 : 0.0;
    p.max_chord = 0.0;
    int count = 0;
    HR_Mesh** meshes = nullptr;
    if (HR_ConvertNKToMeshes(ob, &p, &count, &meshes) != 0 || count <= 0 || !meshes) {
        for (int i = 0; meshes && i < count; i++)
            HR_DestroyMesh(&meshes[i]);
        std::free(meshes);
        return 0;
    }
    int ok = 1;
    for (int i = 0; i < count; i++) {
        FaceMeshArrays one = {};
        if (ok && !ConvertFaceMesh(meshes[i], &one))
            ok = 0;
        if (ok && out->point_count > 0) {
            FaceMeshArrays merged = {};
            ok = MergeFaceMeshArrays(out, &one, &merged);
            FreeFaceMeshArrays(out);
            FreeFaceMeshArrays(&one);
            *out = merged;
        } else if (ok) {
            FreeFaceMeshArrays(out);
            *out = one;
        } else {
            FreeFaceMeshArrays(&one);
        }
        HR_DestroyMesh(&meshes[i]);
    }
    std::free(meshes);
    if (!ok || out->point_count == 0) {
        FreeFaceMeshArrays(out);
        return 0;
    }
    return 1;
}

int NkRenderMesher(void* ob, double** points, double** vertex_normals, double** vertex_u,
                   double** vertex_v, int32_t** faces, int32_t* point_count, int32_t* face_count,
                   double angle, double aspect, int limit, int flag1, int flag2)
{
    if (!points || !vertex_normals || !vertex_u || !vertex_v || !faces || !point_count ||
        !face_count)
        return 0;
    FaceMeshArrays a = {};
    if (!MeshNkFaces(ob, &a, angle, aspect, 0, limit, flag1, flag2))
        return 0;
    *points = a.points;
    *vertex_normals = a.normals;
    *vertex_u = a.u;
    *vertex_v = a.v;
    *faces = a.triangles;
    *point_count = a.point_count;
    *face_count = a.triangle_count;
    return 1;
}

// ---- commands -------------------------------------------------------------------------

// The MeshOptions settings; no other command reads them.
static double mesh_option_angle = 15.0;
static double mesh_option_aspect = 4.0;
static int mesh_option_min_triangles = 0;
static int mesh_option_max_triangles = 0;
static int mesh_option_uniform = 0;
static int mesh_option_regular = 0;

int MeshOptionsCommand(void)
{
    if (GetNumber("Max allowable angle", 1, &mesh_option_angle) < 0)
        return 0;
    if (GetNumber("Max aspect ratio", 1, &mesh_option_aspect) < 0)
        return 0;
    if (GetInteger("Min triangles", 1, &mesh_option_min_triangles) < 0)
        return 0;
    if (GetInteger("Max triangles", 1, &mesh_option_max_triangles) < 0)
        return 0;
    if (GetInteger("Uniform Size? (1 or 0)", 1, &mesh_option_uniform) < 0)
        return 0;
    if (GetInteger("Regular Grid? (1 or 0)", 1, &mesh_option_regular) < 0)
        return 0;
    return 1;
}

int ClearMeshCommand(void)
{
    for (Header* h = FirstHeader; h; h = h->next) {
        if (!(h->flags & HEADER_SELECTED) || h->class_index != NkObjectClassIndex)
            continue;
        void* ob = GetHeaderNkObject(h);
        if (ob && GetControlPointMode(ob) != 0)
            continue;
        FreeNkObjectRenderMesh(reinterpret_cast<NkObjectHeader*>(h));
    }
    return 1;
}
