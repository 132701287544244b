// nk_oldmesh: the kernel's own tessellation of a kernel object into plain mesh
// arrays: a crude tessellation, its refinement to chord-height and edge
// length limits, an orientation repair, and the conversion into points,
// triangles, vertex normals and normalised surface parameters; the commands
// "oldmesh" and "oldmeshoptions".
#include "app/app.h"
#include "commands/commands.h"
#include "display/display.h"
#include "kernel/nk.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// The settings of the old mesher.
static double OldMeshChordHeight = 0.03;
// Neither command below changes this value, so every run of "oldmesh" hands the refinement a
// second tolerance of zero.
static double OldMeshSecondTolerance = 0.0;
// A fraction of the object's bounding box diagonal, not a length: TessellateNkObject multiplies
// the two. With 0.1 and a box of 30 by 40 by 0, the diagonal is 50 and the edge limit 5.
static double OldMeshEdgeLengthFactor = 0.0;
static int32_t OldMeshRefineCount = 5;

namespace {

// Plain malloc-family pointers without a destructor. Copying the struct shares the blocks, so
// exactly one holder may release them. Points and normals hold three doubles per point, u and v
// one, faces three point indices per triangle.
struct TessArrays {
    double* points = nullptr;
    double* normals = nullptr;
    double* u = nullptr;
    double* v = nullptr;
    int32_t* faces = nullptr;
    // Both stay zero until mesh_to_arrays has finished; the arrays are larger than needed while it
    // fills them.
    int point_count = 0, face_count = 0;

    // Resets the pointers as well as freeing them, so a second call does no harm.
    void free_all()
    {
        std::free(points);
        std::free(normals);
        std::free(u);
        std::free(v);
        std::free(faces);
        *this = TessArrays{};
    }
};

// Tests each component against an absolute limit rather than the length, and so has to run before
// scaling: a vector that passes as zero is never handed to nk_v_unit.
bool zero_normal(const double* N)
{
    return std::fabs(N[0]) < 1e-10 && std::fabs(N[1]) < 1e-10 && std::fabs(N[2]) < 1e-10;
}

// Cuts a block down to n elements. A failed realloc leaves the old block alive and a unchanged, so
// the caller can still release it through free_all.
template <class T>
bool shrink(T*& a, size_t n)
{
    void* p = std::realloc(a, n * sizeof(T));
    if (!p)
        return false;
    a = static_cast<T*>(p);
    return true;
}

}  // namespace

// Reverses each face for which nk_mf_uv_orient reports nonzero. The walk ends at a null link or on
// coming back to the first face, so it handles both open and circular lists.
void OrientNkMeshFaces(NK_MESH* mesh)
{
    if (!mesh || !mesh->mf0)
        return;
    NK_MESHFACE* f = mesh->mf0;
    do {
        if (nk_mf_uv_orient(f) != 0)
            nk_mf_reverse(f);
        f = f->next;
    } while (f && f != mesh->mf0);
}

// Leaves the refined mesh in *mesh, or null when the crude tessellation gives none; there is no
// other failure signal. The caller owns the mesh and releases it with nk_free, as MeshNkObject
// does.
void TessellateNkObject(void* ob, NK_MESH** mesh, double chord_height, double second_tol,
                        double edge_factor, int refine_count)
{
    if (!mesh)
        return;
    *mesh = nullptr;
    ConsolePrint("before crude tesselation\n");
    NK_MESH* m = nullptr;
    if (nk_mesh_of(ob, &m) != 0)
        m = nullptr;
    ConsolePrint("after crude tesselation\n");
    if (!m)
        return;
    // The edge limit stays zero when the object's box cannot be computed, the same value that a
    // factor of zero gives.
    double lo[3], hi[3], max_edge = 0.0;
    if (nk_ob_box_pts(ob, lo, hi) == 0)
        max_edge = nk_v_dist(lo, hi, 3) * edge_factor;
    ConsolePrint("Before nk_refine_mesh\n");
    // The second tolerance goes before the chord height here, the reverse of this function's own
    // parameter order.
    nk_refine_mesh(m, second_tol, chord_height, max_edge, refine_count, 0);
    OrientNkMeshFaces(m);
    ConsolePrint("After nk_refine_mesh\n");
    if (nk_mesh_count(m, 2) > 0)
        nk_mesh_tangents(m);
    // mesh_to_arrays finds the points of a triangle through these labels, so labelling has to
    // follow the refinement, which can change the set of vertices.
    nk_mesh_label(m, "v");
    *mesh = m;
}

// Stores the arrays of the kernel mesh into out: 1, or 0 with out empty.
static int mesh_to_arrays(NK_MESH* mesh, TessArrays* out)
{
    const int F = mesh ? nk_mesh_count(mesh, 2) : 0;
    if (F <= 0)
        return 0;
    const int V = nk_mesh_count(mesh, 0);
    // A triangle has three corners, so F triangles use at most 3F vertices. The test also
    // guarantees that the V points copied below fit the arrays; the 64-bit product avoids overflow
    // for large F.
    if ((int64_t)3 * F < V || V < 1) {
        ConsolePrint("Mesh error\n");
        return 0;
    }
    // The worst case, in which every corner of every triangle has a point of its own.
    const size_t room = 3 * (size_t)F;
    TessArrays a;
    a.points = (double*)std::calloc(3 * room, sizeof(double));
    a.normals = (double*)std::calloc(3 * room, sizeof(double));
    a.u = (double*)std::calloc(room, sizeof(double));
    a.v = (double*)std::calloc(room, sizeof(double));
    a.faces = (int32_t*)std::calloc(3 * (size_t)F, sizeof(int32_t));
    // One flag per kernel vertex, set once a triangle has taken a singular vertex under its
    // original index.
    char* used = (char*)std::calloc((size_t)V, 1);
    if (!a.points || !a.normals || !a.u || !a.v || !a.faces || !used) {
        std::free(used);
        a.free_all();
        return 0;
    }
    int n = 0;
    NK_MESHVERTEX* mv = mesh->mv0;
    for (; mv && n < V; ++n) {
        nk_mv_get_pt(mv, a.points + 3 * (size_t)n);
        mv = mv->next;
        if (mv == mesh->mv0)
            break;
    }
    // Copies of singular points are appended from V on, so an index below V keeps matching its
    // vertex label.
    n = V;
    // Counts the triangles stored, while k counts the faces visited. Skipped faces therefore leave
    // no gap in the face array.
    int tri = 0;
    NK_MESHFACE* f = mesh->mf0;
    for (int k = 0; k < F && f; ++k, f = f->next) {
        NK_MESHVERTEX* c[3] = {};
        int label[3] = {};
        double N[3][3];
        nk_mf_verts(f, &c[0], &c[1], &c[2]);
        nk_mf_labels(f, &label[0], &label[1], &label[2]);
        if (nk_get_meshface_normal(f, N[0], N[1], N[2]) != 0) {
            // No normals: the face is left out of the arrays.
            ConsolePrint("nk_get_meshface_normal failure\n");
            continue;
        }
        int idx[3];
        bool ok = true;
        for (int j = 0; j < 3; ++j) {
            // Labels count from one and their sign is ignored: -7 gives index 6. A label of 0
            // gives -1 and is rejected.
            const int i = std::abs(label[j]) - 1;
            if (!c[j] || i < 0 || i >= V) {
                ok = false;
                break;
            }
            idx[j] = i;
            // A singular vertex needs a separate normal and parameter pair for each triangle that
            // meets there. The first triangle keeps the original point and each later one gets a
            // copy: with V = 100 and eight triangles at one pole, the copies take indices 100 to
            // 106.
            if (c[j]->singular) {
                if (!used[i]) {
                    used[i] = 1;
                } else if ((size_t)n >= room) {
                    ConsolePrint("mesh error%d\n", j + 1);
                    std::free(used);
                    a.free_all();
                    return 0;
                } else {
                    std::memcpy(a.points + 3 * (size_t)n, a.points + 3 * (size_t)i,
                                3 * sizeof(double));
                    idx[j] = n++;
                }
            }
        }
        if (!ok)
            continue;  // a corner without its vertex: nothing sound to store
        NK_SURFACE* srf = nullptr;
        int flip = 0;
        double uv[3][2];
        const int rc = qzr_get_meshface_uv(f, &srf, &flip, uv[0], uv[1], uv[2]);
        if (rc < 0)
            ConsolePrint("qzr_get_meshface_uv failure\n");
        else if (rc > 0)
            ConsolePrint("qzr_get_meshface_uv problem rc = %d\n", rc);
        // A positive rc only prints a warning, and the parameters are still used. Without a
        // surface there is nothing to normalise them against.
        bool store_params = rc >= 0 && srf;
        if (store_params)
            for (int j = 0; j < 3; ++j) {
                // Where the mesh supplies no usable normal, the surface is evaluated at the
                // corner's parameters instead, and the result negated if the flip flag is set.
                if (zero_normal(N[j])) {
                    double P[3];
                    nk_eval2_nrm_p(uv[j][0], uv[j][1], srf, 1, P, N[j]);
                    if (flip)
                        for (double& x : N[j])
                            x = -x;
                }
                // Still zero after the evaluation: the triangle is stored all the same, but
                // without surface parameters.
                if (zero_normal(N[j])) {
                    ConsolePrint("degenerate normal 1\n");
                    store_params = false;
                    break;
                }
            }
        // An ordinary vertex shared by several triangles is written once for each of them, so the
        // normal and parameters of the last one remain.
        for (int j = 0; j < 3; ++j) {
            a.faces[3 * (size_t)tri + j] = idx[j];
            if (!zero_normal(N[j]))
                nk_v_unit(N[j], 3);
            std::memcpy(a.normals + 3 * (size_t)idx[j], N[j], 3 * sizeof(double));
        }
        if (store_params) {
            double ur[2], vr[2];
            nk_srf_domain(srf, ur, vr);
            for (int j = 0; j < 3; ++j) {
                // Maps the surface domain onto 0 to 1: with a domain of 2 to 6, a parameter of 3
                // becomes 0.25. An empty domain gives 0 instead of a division by zero.
                a.u[idx[j]] = ur[1] > ur[0] ? (uv[j][0] - ur[0]) / (ur[1] - ur[0]) : 0.0;
                a.v[idx[j]] = vr[1] > vr[0] ? (uv[j][1] - vr[0]) / (vr[1] - vr[0]) : 0.0;
            }
        }
        ++tri;
        if (f->next == mesh->mf0)
            break;
    }
    std::free(used);
    if (tri == 0) {
        a.free_all();
        return 0;
    }
    // Skipped only when both counts fill their blocks exactly. Here n and tri are at least 1, so
    // realloc is never asked for zero bytes.
    if ((size_t)n < room || tri < F) {
        if (!shrink(a.points, 3 * (size_t)n) || !shrink(a.normals, 3 * (size_t)n) ||
            !shrink(a.u, (size_t)n) || !shrink(a.v, (size_t)n) ||
            !shrink(a.faces, 3 * (size_t)tri)) {
            a.free_all();
            return 0;
        }
    }
    a.point_count = n;
    a.face_count = tri;
    *out = a;
    // The blocks now belong to out; the local struct has no destructor that would free them.
    return 1;
}

// All output pointers must be valid, since they are cleared before anything else. On success the
// caller owns the five arrays and releases them with free; on 0 they are all null.
int NkMeshToArrays(NK_MESH* mesh, int* point_count, double** points, double** normals,
                   double** u, double** v, int* face_count, int32_t** faces)
{
    *point_count = *face_count = 0;
    *points = *normals = *u = *v = nullptr;
    *faces = nullptr;
    TessArrays a;
    if (!mesh_to_arrays(mesh, &a))
        return 0;
    *point_count = a.point_count;
    *points = a.points;
    *normals = a.normals;
    *face_count = a.face_count;
    *faces = a.faces;
    *u = a.u;
    *v = a.v;
    return 1;
}

int MeshNkObject(void* ob, int* point_count, double** points, double** normals, double** u,
                 double** v, int* face_count, int32_t** faces, double chord_height,
                 double second_tol, double edge_factor, int refine_count)
{
    *point_count = *face_count = 0;
    *points = *normals = *u = *v = nullptr;
    *faces = nullptr;
    ConsolePrint("before mesh chr = %g edge_length = %g \n", chord_height, edge_factor);
    NK_MESH* mesh = nullptr;
    TessellateNkObject(ob, &mesh, chord_height, second_tol, edge_factor, refine_count);
    if (!mesh)
        return 0;
    ConsolePrint("after mesh\n");
    const int ok =
        NkMeshToArrays(mesh, point_count, points, normals, u, v, face_count, faces);
    // The arrays are separate copies, so the kernel mesh is released whether or not the conversion
    // succeeded.
    nk_free((void**)&mesh);
    return ok;
}

// The three wrappers: the pipeline bracketed by its console lines, points
// and triangles handed over in out (which takes the arrays).
static int mesh_wrapper(void* ob, MeshArrays* out, double** normals, double** u, double** v,
                        double chord_height, double second_tol, double edge_factor,
                        int refine_count)
{
    // Clears out without freeing it, so any arrays it held must have been released beforehand.
    std::memset(out, 0, sizeof *out);
    int pc = 0, fc = 0;
    double *P = nullptr, *N = nullptr, *U = nullptr, *W = nullptr;
    int32_t* F = nullptr;
    ConsolePrint("Before MeshNkObject\n");
    const int ok = MeshNkObject(ob, &pc, &P, &N, &U, &W, &fc, &F, chord_height, second_tol,
                                edge_factor, refine_count);
    ConsolePrint("After MeshNkObject\n");
    // Needs no test of ok: after a failure the pointers are null and the counts zero, and free
    // accepts null.
    out->points = P;
    out->faces = F;
    out->point_count = out->point_capacity = pc;
    out->face_count = out->face_capacity = fc;
    if (normals)
        *normals = N;
    else
        std::free(N);
    // The parameters are handed over only as a pair. If either pointer is null, both arrays are
    // freed and the other pointer is left unwritten.
    if (u && v) {
        *u = U;
        *v = W;
    } else {
        std::free(U);
        std::free(W);
    }
    return ok;
}

int MeshNkObjectToArrays(void* ob, MeshArrays* out, double** normals, double** u, double** v,
                         double chord_height, double second_tol, double edge_factor,
                         int refine_count)
{
    return mesh_wrapper(ob, out, normals, u, v, chord_height, second_tol, edge_factor,
                        refine_count);
}

int MeshNkObjectWithUV(void* ob, MeshArrays* out, double** u, double** v, double chord_height,
                       double second_tol, double edge_factor, int refine_count)
{
    return mesh_wrapper(ob, out, nullptr, u, v, chord_height, second_tol, edge_factor,
                        refine_count);
}

int MeshNkObjectPlain(void* ob, MeshArrays* out, double chord_height, double second_tol,
                      double edge_factor, int refine_count)
{
    return mesh_wrapper(ob, out, nullptr, nullptr, nullptr, chord_height, second_tol,
                        edge_factor, refine_count);
}

int OldMeshOptionsCommand(void)
{
    double chord = OldMeshChordHeight;
    if (GetNumber("Maximum edge height / (chord length)", 1, &chord) < 0)
        return 0;
    // Stored before the second question, so cancelling there still keeps the new chord height.
    OldMeshChordHeight = chord;
    double factor = OldMeshEdgeLengthFactor;
    if (GetNumber("Maximium edge chord length", 1, &factor) < 0)
        return 0;
    OldMeshEdgeLengthFactor = factor;
    return 1;
}

int OldmeshCommand(void)
{
    for (Header* h = FirstHeader; h; h = h->next) {
        if (h->class_index != NkObjectClassIndex || !(h->flags & HEADER_SELECTED))
            continue;
        void* ob = GetHeaderNkObject(h);
        const int id = nk_ob_rec(ob);
        // Curves and splines have no surface to tessellate and are passed over without ending the
        // command.
        if (!ob || id == NK_CURVE_ID || id == NK_SPLINE_ID)
            continue;
        MeshArrays arrays = {};
        double *normals = nullptr, *u = nullptr, *v = nullptr;
        const int ok =
            MeshNkObjectToArrays(ob, &arrays, &normals, &u, &v, OldMeshChordHeight,
                                 OldMeshSecondTolerance, OldMeshEdgeLengthFactor,
                                 OldMeshRefineCount);
        // A failure ends the whole command, while meshes already created from earlier objects
        // remain.
        if (!ok) {
            FreeMeshArrays(&arrays);
            std::free(normals);
            std::free(u);
            std::free(v);
            return 0;
        }
        ConsolePrint("Created a mesh with %d points  %d faces\n", arrays.point_count,
                     arrays.face_count);
        // The frees below run whatever comes back, so any array the new object keeps must have
        // been nulled through the addresses passed here.
        Header* m = NewMeshObjectWithData(&arrays, &u, &v, &normals);
        FreeMeshArrays(&arrays);
        std::free(normals);
        std::free(u);
        std::free(v);
        if (!m)
            continue;
        CreateHeader(m);
        RegenObjectDisplayLists(m);
        DrawObjectInAllViewports(m);
    }
    UpdateDisplay();
    return 1;
}
