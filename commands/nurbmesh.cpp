// nurbmesh.cpp: kernel surfaces, faces and shells as triangle meshes. The
// surface mesher's finished meshes become point and triangle arrays that
// are merged into one record; the scene's render mesh and the meshing
// commands "MeshOptions" and "ClearMesh" sit on top.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/commands.h"
#include "kernel/nk.h"
#include "platform/dialogs.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

// Meshes kernel objects through the HR mesher and turns the result into flat malloc'd arrays, then
// into scene objects. MeshNkFaces is the core: it converts each mesh the kernel returns, merges it
// into one record and hands ownership to its caller. NkRenderMesher passes those arrays out
// separately, while the Mesh command wraps them in headers held in a shared preview list. That
// command runs a modeless dialog with its own message loop; settings must be stored before a build
// reads them, and committing empties the list so that the final cleanup cannot free meshes the
// scene now owns.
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
    // Clearing first lets the failure path below free a half-filled record. Whatever the record
    // held before is dropped without being freed, so callers pass one that owns nothing. The
    // counts stay 0 on success too; the caller sets them once the arrays are filled.
    std::memset(a, 0, sizeof *a);
    // Point numbers are stored as int32_t, and dividing by 3 keeps the count of triangle indices
    // within the same range.
    if (points < 0 || triangles < 0 || points > INT32_MAX || triangles > INT32_MAX / 3)
        return 0;
    // At least one element is requested, because malloc(0) may return null and would then look
    // like a failed allocation.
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
    // Corners are compared by point record, not by vertex, since two vertices can share a point
    // and still differ in normal or u and v. Point 0 means no point, so the first such corner cuts
    // the face short there: a quad whose fourth corner has none goes on with n = 3.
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
        // A vertex that ConvertFaceMesh left out has index -1; a triangle that needs it is
        // dropped, so no negative index reaches the output.
        if (a < 0 || b < 0 || d < 0)
            return;
        // There is no capacity check here: the room comes from ConvertFaceMesh, which reserves two
        // triangles for a face with a fourth edge and one for the others.
        int32_t* t = out->triangles + size_t(out->triangle_count) * 3;
        t[0] = a;
        t[1] = b;
        t[2] = d;
        out->triangle_count++;
    };
    if (n < 3)
        return;
    // With four distinct corners, kind 2 gives 0-1-2 and 0-2-3, and kind 3 gives 1-2-3 and 1-3-0,
    // all with the same winding. If corners 0 and 3 share a point, kind 2 keeps just 0-1-2 and
    // kind 3 just 1-2-3.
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

// Works in two passes over the vertices: the first numbers the usable ones from 0 without gaps,
// the second copies them to those places. The faces are then rewritten in the new numbers. The
// output is cleared at the start, not freed.
int ConvertFaceMesh(const HR_Mesh* m, FaceMeshArrays* out)
{
    if (!out)
        return 0;
    std::memset(out, 0, sizeof *out);
    // A missing or empty mesh counts as success with empty arrays, so one such face does not make
    // MeshNkFaces fail as a whole. Record 0 is not a real vertex, which is why a count below 2
    // means empty.
    if (!m || m->vertex_count < 2 || !m->vertices)
        return 1;
    double u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    HR_GetMeshDomain(m, 0, &u0, &u1);
    HR_GetMeshDomain(m, 1, &v0, &v1);
    // A domain of zero width is divided by 1 instead, which avoids a division by zero.
    const double du = u1 - u0 != 0.0 ? u1 - u0 : 1.0, dv = v1 - v0 != 0.0 ? v1 - v0 : 1.0;
    int32_t* index = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * size_t(m->vertex_count)));
    if (!index)
        return 0;
    int64_t used = 0, room = 0;
    for (int i = 0; i < m->vertex_count; i++) {
        const HR_MeshVertex& V = m->vertices[i];
        // A vertex is kept when it has at least one edge going in or out and a valid point. If
        // vertex 3 of vertices 1 to 4 fails this, the indices become 0, 1, -1, 2.
        const bool ok =
            i > 0 && (V.first_out || V.first_in) && V.point > 0 && V.point < m->point_count;
        index[i] = ok ? int32_t(used++) : -1;
    }
    // This is an upper bound, as collapsed or incomplete faces add fewer triangles; triangle_count
    // ends up holding the real number.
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
        // A normal number out of range falls back to entry 0 of the normal table; with no table at
        // all the normals are written as zeros.
        const int n = V.normal > 0 && V.normal < m->normal_count ? V.normal : 0;
        if (m->normals)
            std::memcpy(out->normals + 3 * size_t(k), m->normals[n], sizeof(double) * 3);
        else
            std::memset(out->normals + 3 * size_t(k), 0, sizeof(double) * 3);
        // The parameters are rescaled so that the mesh domain maps to 0..1: with a domain of 2 to
        // 6, u = 3 becomes 0.25.
        out->u[k] = (V.u - u0) / du;
        out->v[k] = (V.v - v0) / dv;
    }
    out->point_count = int32_t(used);
    for (int f = 1; f < m->face_count; f++) {
        const HR_MeshFace& F = m->faces[f];
        int c[4], n = 0;
        for (int i = 0; i < 4; i++) {
            const int e = F.edge[i];
            // A triangle has no fourth edge, so edge number 0 ends the walk with three corners. A
            // bad edge or vertex number ends it as well, and fewer than three corners add nothing.
            if (e < 1 || e >= m->edge_count)
                break;
            const HR_MeshEdge& E = m->edges[e];
            // Bit i of the flags says that the face runs along edge i backwards. Taking the end of
            // such an edge and the start of the others gives the corner where each side begins, in
            // order around the face.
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

// Builds a new record with the points of a followed by those of b. Neither input is changed or
// freed. The output must be a separate record, because it is cleared before the inputs are read.
int MergeFaceMeshArrays(const FaceMeshArrays* a, const FaceMeshArrays* b, FaceMeshArrays* out)
{
    if (!a || !b || !out)
        return 0;
    // The sums are made in 64 bits so that two large counts are refused by the range check instead
    // of overflowing int.
    if (!AllocFaceMeshArrays(out, int64_t(a->point_count) + b->point_count,
                             int64_t(a->triangle_count) + b->triangle_count))
        return 0;
    const size_t na = size_t(a->point_count), nb = size_t(b->point_count);
    // The zero tests matter because an empty record has null arrays, and memcpy must not be given
    // null even for zero bytes.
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
    // The points of b now start after those of a, so its indices move up by that count: with 10
    // points in a, triangle 0, 1, 2 of b becomes 10, 11, 12.
    for (size_t i = 0; i < tb; i++)
        out->triangles[ta + i] = b->triangles[i] + a->point_count;
    out->point_count = a->point_count + b->point_count;
    out->triangle_count = a->triangle_count + b->triangle_count;
    return 1;
}

// Returns 1 with arrays the caller must free, or 0 with an empty record, also when the meshing
// yields no points. Any arrays already in the output are overwritten, not freed.
int MeshNkFaces(void* ob, FaceMeshArrays* out, double angle, double aspect, int min_triangles,
                int max_triangles, int uniform, int regular_grid)
{
    if (!out)
        return 0;
    std::memset(out, 0, sizeof *out);
    HR_MeshParams p = {};
    p.aspect_ratio = aspect;
    // The mesher counts quads here, so the triangle minimum is halved and an odd one rounds down:
    // 101 gives 50.
    p.min_quads = min_triangles / 2;
    p.max_quads = 0;
    p.regular_grid = regular_grid;
    p.uniform = uniform;
    p.max_triangles = max_triangles;
    p.keep = 0;
    p.angle_unit = 1;
    p.angle = angle;
    const double a = angle * 0.017453292519943295;
    // Height of an arc over its chord when the arc turns by the angle: 20 degrees gives about
    // 0.044 and 180 degrees gives 0.5. Angle 0 would be 0 / 0, so it is passed as ratio 0.
    p.chord_ratio = angle != 0.0 ? (1.0 - std::cos(a / 2)) / std::sin(a / 2) / 2 : 0.0;
    p.max_chord = 0.0;
    int count = 0;
    HR_Mesh** meshes = nullptr;
    if (HR_ConvertNKToMeshes(ob, &p, &count, &meshes) != 0 || count <= 0 || !meshes) {
        // The mesher may have left some meshes behind even when it reports failure, so the array
        // is released here as well.
        for (int i = 0; meshes && i < count; i++)
            HR_DestroyMesh(&meshes[i]);
        std::free(meshes);
        return 0;
    }
    int ok = 1;
    // The loop goes on after a failure because each mesh still has to be destroyed; the ok flag
    // just stops further converting.
    for (int i = 0; i < count; i++) {
        FaceMeshArrays one = {};
        if (ok && !ConvertFaceMesh(meshes[i], &one))
            ok = 0;
        if (ok && out->point_count > 0) {
            FaceMeshArrays merged = {};
            // A failed merge leaves merged empty. Both inputs are freed either way, so the output
            // then becomes an empty record, not a dangling one.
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

// Hands the arrays out one by one; the caller owns them and releases them with free. On failure no
// output is written. The limit is the maximum number of triangles, flag1 asks for uniform size,
// flag2 for a regular grid, and no minimum is set.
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

// Each question gets the address of its setting, and a cancel ends the command without putting
// back the answers given before it.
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

// Drops the render meshes of the selected kernel objects. Curves are not filtered out as they are
// in MeshableObject, but objects in control-point mode are skipped here too.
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

// ---- the Mesh command --------------------------------------------------------------

enum {
    // Control numbers of the dialog. They must stay apart from IDOK and IDCANCEL, which
    // MeshDialogProc handles in the same switch.
    MESH_ANGLE = 101,
    MESH_MIN_TRIANGLES = 102,
    MESH_MAX_TRIANGLES = 103,
    MESH_ASPECT = 104,
    MESH_UNIFORM = 105,
    MESH_REGULAR = 106,
    MESH_PREVIEW = 107,
    MESH_SPIN_ANGLE = 108,
    MESH_SPIN_MIN = 109,
    MESH_SPIN_MAX = 110,
    MESH_SPIN_ASPECT = 111,
};

// The six values the Mesh dialog meshes with.
struct MeshDialogSettings {
    // In degrees; MeshNkFaces converts it to radians.
    double angle;
    int min_triangles;
    int max_triangles;
    double aspect;
    int uniform;
    int regular;
};

// Exact comparison of the doubles is enough: both sides come from ReadMeshDialog, and unchanged
// text reads back as the same number.
static bool SameMeshSettings(const MeshDialogSettings& a, const MeshDialogSettings& b)
{
    return a.angle == b.angle && a.min_triangles == b.min_triangles &&
           a.max_triangles == b.max_triangles && a.aspect == b.aspect && a.uniform == b.uniform &&
           a.regular == b.regular;
}

// Kept until the program exits; only OK changes them.
static MeshDialogSettings MeshKept = {20.0, 0, 20000, 3.0, 0, 0};
// The values the previews were built with.
static MeshDialogSettings MeshPreviewSettings = {};
// The preview meshes (Header pointers), linked into the scene without undo.
static List MeshPreviews = {};
// Set while the dialog is open. WM_DESTROY sets it to null, and that is what ends the loop in
// MeshCommand.
static HWND MeshDialog = nullptr;
// Whether this run of the command already said that a trim was ignored.
static int MeshIgnoredLoopTold = 0;

// Each spin must come directly after its edit, because UDS_AUTOBUDDY attaches it to the control
// before it. UDS_SETBUDDYINT is left out so that the spin does not write its own position into the
// edit; SpinMeshField does the writing.
static const ZkDialogItemDef MeshDialogItems[] = {
    {"static", IDC_STATIC, "Maximum Angle", SS_LEFT, 7, 9, 110, 8, 0},
    {"edit", MESH_ANGLE, "", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 120, 7, 50, 12, 0},
    {UPDOWN_CLASS, MESH_SPIN_ANGLE, nullptr, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0,
     10, 12, 0},
    {"static", IDC_STATIC, "Minimum number of triangles", SS_LEFT, 7, 25, 110, 8, 0},
    {"edit", MESH_MIN_TRIANGLES, "", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 120, 23,
     50, 12, 0},
    {UPDOWN_CLASS, MESH_SPIN_MIN, nullptr, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 10,
     12, 0},
    {"static", IDC_STATIC, "Maximum number of triangles", SS_LEFT, 7, 41, 110, 8, 0},
    {"edit", MESH_MAX_TRIANGLES, "", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 120, 39,
     50, 12, 0},
    {UPDOWN_CLASS, MESH_SPIN_MAX, nullptr, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 10,
     12, 0},
    {"static", IDC_STATIC, "Maximum aspect ratio", SS_LEFT, 7, 57, 110, 8, 0},
    {"edit", MESH_ASPECT, "", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 120, 55, 50, 12,
     0},
    {UPDOWN_CLASS, MESH_SPIN_ASPECT, nullptr, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0,
     10, 12, 0},
    {"button", MESH_UNIFORM, "Same size for whole solid", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 73, 163,
     10, 0},
    {"button", MESH_REGULAR, "Uniform grid subdivision", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 87, 163,
     10, 0},
    {"button", MESH_PREVIEW, "Preview", BS_PUSHBUTTON | WS_TABSTOP, 7, 104, 50, 14, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 63, 104, 50, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 119, 104, 50, 14, 0},
};
static const ZkDialogDef MeshDialogDef = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
    "Create mesh from NURBS object",
    0,
    0,
    177,
    125,
    nullptr,
    0,
    MeshDialogItems,
    int(sizeof MeshDialogItems / sizeof MeshDialogItems[0]),
    0};

// A selected kernel object out of control-point mode that is no curve.
static void* MeshableObject(Header* h)
{
    if (!(h->flags & HEADER_SELECTED) || h->class_index != NkObjectClassIndex)
        return nullptr;
    void* ob = GetHeaderNkObject(h);
    if (!ob || GetControlPointMode(ob) != 0)
        return nullptr;
    // The kernel has two record types for curves, and both have to be ruled out.
    const int kind = nk_ob_rec(ob);
    return kind == NK_CURVE_ID || kind == NK_SPLINE_ID ? nullptr : ob;
}

// Lets MeshCommand stop before it opens a dialog that would have nothing to mesh.
static int CountMeshableSelected(void)
{
    int n = 0;
    for (Header* h = FirstHeader; h; h = h->next)
        n += MeshableObject(h) != nullptr;
    return n;
}

// Unlinks and frees every preview mesh; the list is left empty.
static void FreeMeshPreviews(void)
{
    for (int i = 0; i < MeshPreviews.count; i++) {
        Header** h = static_cast<Header**>(GetListItem(&MeshPreviews, i));
        if (h && *h)
            FreeHeader(*h);  // unlinks it from the scene first
    }
    // Just the count is reset, so the list can be filled again by the next preview; MeshCommand
    // releases the list itself.
    MeshPreviews.count = 0;
}

// A copy of a heap string (null stays null).
static char* CopyHeaderString(const char* s)
{
    if (!s)
        return nullptr;
    const size_t n = std::strlen(s) + 1;
    char* c = static_cast<char*>(std::malloc(n));
    if (c)
        std::memcpy(c, s, n);
    return c;
}

// A Mesh header holding the arrays (taken over) in the look of source.
static Header* MeshHeaderOf(FaceMeshArrays* a, const Header* source)
{
    MeshArrays b = {};
    b.points = a->points;
    b.faces = a->triangles;
    b.point_count = a->point_count;
    b.face_count = a->triangle_count;
    // The arrays go in by address so that the callee can null those it takes. Copying b's pointers
    // back afterwards keeps FreeFaceMeshArrays from freeing arrays the new header owns.
    Header* h = NewMeshObjectWithData(&b, &a->u, &a->v, &a->normals);
    // What the mesh took (or freed when it failed half way) is gone from b
    // and from the arrays; the rest goes here.
    a->points = b.points;
    a->triangles = b.faces;
    FreeFaceMeshArrays(a);
    if (!h)
        return nullptr;
    // The strings are duplicated, not shared, so that freeing a preview cannot take them from the
    // source object. String 0 is not carried over.
    for (int k = 1; k < 3; k++)
        h->strings[k] = CopyHeaderString(source->strings[k]);
    h->value = source->value;
    h->layer = source->layer;
    std::memcpy(h->color, source->color, sizeof h->color);
    return h;
}

// Meshes every selected kernel object (newest first) with the preview
// settings into the preview list; nothing is linked yet.
static void BuildMeshPreviews(void)
{
    FreeMeshPreviews();
    const MeshDialogSettings& s = MeshPreviewSettings;
    // The mesher's running count is noted before the loop and compared after it, so loops ignored
    // in earlier builds do not trigger the message.
    const uint32_t ignored = HR_NK_IgnoredTrimLoops;
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = MeshableObject(h);
        if (!ob)
            continue;
        FaceMeshArrays a = {};
        Header* mesh = nullptr;
        if (MeshNkFaces(ob, &a, s.angle, s.aspect, s.min_triangles, s.max_triangles, s.uniform,
                        s.regular)) {
            // The counts are saved first because MeshHeaderOf clears the record.
            const int points = a.point_count, faces = a.triangle_count;
            mesh = MeshHeaderOf(&a, h);
            if (mesh)
                ConsolePrint("Created a mesh with %d points %d faces\n", points, faces);
        }
        // A mesh that did not get into the list would have no owner, so it is freed at once and
        // reported as a failure.
        if (mesh && !AddToList(&MeshPreviews, &mesh)) {
            FreeHeader(mesh);
            mesh = nullptr;
        }
        if (!mesh)
            ConsolePrint("Couldn't create a mesh.\n");
    }
    if (HR_NK_IgnoredTrimLoops != ignored && !MeshIgnoredLoopTold) {
        ConsolePrint("Mesher ignored a trimming loop of a face.\n");
        MeshIgnoredLoopTold = 1;
    }
}

// Builds the previews under the wait cursor after the message.
static void BuildMeshPreviewsWaiting(void)
{
    ConsolePrint("Generating triangles - please wait.\n");
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    BuildMeshPreviews();
    SetCursor(old);
}

static void DrawMeshObject(Header* h)
{
    RegenObjectDisplayLists(h);
    DrawObjectInAllViewports(h);
}

// Links the previews into the scene without undo and draws them.
static void ShowMeshPreviews(void)
{
    // Goes through the list built by BuildMeshPreviews, and copies the result to the screen once,
    // after the last mesh is drawn.
    for (int i = 0; i < MeshPreviews.count; i++) {
        Header* h = *static_cast<Header**>(GetListItem(&MeshPreviews, i));
        HookupHeader(h);
        DrawMeshObject(h);
    }
    PrepBlitAllViewports();
    BlitAllViewports();
}

// Adds the previews to the scene as the command's own objects (undoable)
// and empties the list.
static void CommitMeshPreviews(void)
{
    for (int i = 0; i < MeshPreviews.count; i++) {
        Header* h = *static_cast<Header**>(GetListItem(&MeshPreviews, i));
        // Previews shown by the Preview button are already linked, and CreateHeader adds the
        // header anew, so it has to be taken out first. Meshes built directly by OK come through
        // here without having been linked.
        UnlinkHeader(h);
        CreateHeader(h);
        DrawMeshObject(h);
    }
    // The scene owns the meshes from here on. Without this reset, the FreeMeshPreviews call at the
    // end of MeshCommand would free them.
    MeshPreviews.count = 0;
    PrepBlitAllViewports();
    BlitAllViewports();
}

// The number an edit shows, or false when it is none.
static bool ReadDialogNumber(HWND dlg, int id, double* value)
{
    char text[64] = "";
    GetDlgItemText(dlg, id, text, int(sizeof text));
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // The first test catches text with no number in front. The second refuses "inf" and "nan",
    // which strtod accepts, and values that overflow. Trailing blanks are allowed below, so "12 "
    // reads as 12 while "12x" is refused, and the output is left untouched.
    if (end == text || !std::isfinite(v))
        return false;
    while (*end == ' ' || *end == '\t')
        end++;
    if (*end)
        return false;
    *value = v;
    return true;
}

static void ShowDialogNumber(HWND dlg, int id, double value)
{
    char text[64];
    // Six significant digits are shown, so 20.0 appears as "20" and 12.3456789 as "12.3457"; the
    // shortened text is what gets read back.
    std::snprintf(text, sizeof text, "%g", value);
    SetDlgItemText(dlg, id, text);
}

static void FillMeshDialog(HWND dlg, const MeshDialogSettings& s)
{
    ShowDialogNumber(dlg, MESH_ANGLE, s.angle);
    SetDlgItemInt(dlg, MESH_MIN_TRIANGLES, UINT(s.min_triangles), TRUE);
    SetDlgItemInt(dlg, MESH_MAX_TRIANGLES, UINT(s.max_triangles), TRUE);
    ShowDialogNumber(dlg, MESH_ASPECT, s.aspect);
    CheckDlgButton(dlg, MESH_UNIFORM, s.uniform ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, MESH_REGULAR, s.regular ? BST_CHECKED : BST_UNCHECKED);
}

// The dialog's values; a field that reads as no number (or out of its
// range) keeps the value of from.
static MeshDialogSettings ReadMeshDialog(HWND dlg, const MeshDialogSettings& from)
{
    MeshDialogSettings s = from;
    double v = 0;
    if (ReadDialogNumber(dlg, MESH_ANGLE, &v) && v >= 0.0 && v <= 180.0)
        s.angle = v;
    if (ReadDialogNumber(dlg, MESH_ASPECT, &v) && v >= 1.0)
        s.aspect = v;
    BOOL ok = FALSE;
    // Read as signed, so that "-5" arrives as -5 and fails the range test, which keeps the old
    // value.
    int n = int(GetDlgItemInt(dlg, MESH_MIN_TRIANGLES, &ok, TRUE));
    if (ok && n >= 0)
        s.min_triangles = n;
    n = int(GetDlgItemInt(dlg, MESH_MAX_TRIANGLES, &ok, TRUE));
    if (ok && n >= 0)
        s.max_triangles = n;
    s.uniform = IsDlgButtonChecked(dlg, MESH_UNIFORM) == BST_CHECKED;
    s.regular = IsDlgButtonChecked(dlg, MESH_REGULAR) == BST_CHECKED;
    return s;
}

// A spin of one of the four fields: its edit changes by delta steps
// (angle 1 within 0..180, triangles 100 not below 0, aspect 0.5 not below
// 1); an edit that reads as no number is left alone.
static void SpinMeshField(HWND dlg, int spin, int delta)
{
    double v = 0;
    switch (spin) {
    case MESH_SPIN_ANGLE:
        // The typed number is the starting point, and the result is clamped: 179.5 plus one step
        // gives 180, not 180.5.
        if (ReadDialogNumber(dlg, MESH_ANGLE, &v))
            ShowDialogNumber(dlg, MESH_ANGLE, std::clamp(v + delta, 0.0, 180.0));
        break;
    case MESH_SPIN_ASPECT:
        // From 1.2, one step down would give 0.7, so 1 is shown.
        if (ReadDialogNumber(dlg, MESH_ASPECT, &v))
            ShowDialogNumber(dlg, MESH_ASPECT, std::max(v + 0.5 * delta, 1.0));
        break;
    case MESH_SPIN_MIN:
    case MESH_SPIN_MAX: {
        const int id = spin == MESH_SPIN_MIN ? MESH_MIN_TRIANGLES : MESH_MAX_TRIANGLES;
        BOOL ok = FALSE;
        const int n = int(GetDlgItemInt(dlg, id, &ok, TRUE));
        if (ok) {
            // Computed in 64 bits so that a large number plus the step cannot overflow before it
            // is clamped; 50 with a delta of -1 gives -50 and is shown as 0.
            const int64_t t = std::clamp<int64_t>(int64_t(n) + 100 * int64_t(delta), 0, INT32_MAX);
            SetDlgItemInt(dlg, id, UINT(t), TRUE);
        }
        break;
    }
    }
}

static void SetUpMeshSpins(HWND dlg)
{
    static const UDACCEL one[] = {{0, 1}};
    // Pairs of seconds held and step size. SpinMeshField multiplies by 100, so a triangle field
    // moves by 500 at first, by 2000 after two seconds and by 5000 after four.
    static const UDACCEL hundreds[] = {{0, 5}, {2, 20}, {4, 50}};
    for (int id : {MESH_SPIN_ANGLE, MESH_SPIN_MIN, MESH_SPIN_MAX, MESH_SPIN_ASPECT}) {
        // The position rests at 0 in the middle of the range, which leaves room both ways for the
        // largest step of 50.
        SendDlgItemMessage(dlg, id, UDM_SETRANGE32, WPARAM(-100), 100);
        SendDlgItemMessage(dlg, id, UDM_SETPOS, 0, 0);
        const bool big = id == MESH_SPIN_MIN || id == MESH_SPIN_MAX;
        SendDlgItemMessage(dlg, id, UDM_SETACCEL, big ? 3 : 1,
                           reinterpret_cast<LPARAM>(big ? hundreds : one));
    }
}

static void MeshDialogOK(HWND dlg)
{
    // The fields must be read before the window is destroyed. Destroying it also clears
    // MeshDialog, so the command's loop ends once this handler returns.
    MeshKept = ReadMeshDialog(dlg, MeshKept);
    DestroyWindow(dlg);
    // Previews built with exactly these values are kept as the result, which saves meshing a
    // second time.
    if (MeshPreviews.count > 0 && SameMeshSettings(MeshKept, MeshPreviewSettings)) {
        CommitMeshPreviews();
        return;
    }
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // PeekMessage has already removed the quit message, so it is posted again for the
            // program's main loop to find.
            PostQuitMessage(int(msg.wParam));
        } else {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    FreeMeshPreviews();
    // BuildMeshPreviews reads its values from here, so they must be set before the build.
    MeshPreviewSettings = MeshKept;
    BuildMeshPreviewsWaiting();
    CommitMeshPreviews();
}

static void MeshDialogPreview(HWND dlg)
{
    FreeMeshPreviews();
    RedrawAllViewports();
    // The fields go to the preview settings and not to MeshKept, so a later Cancel leaves the kept
    // values as they were. The old previews are removed and the views redrawn first, so they are
    // not on screen during the meshing.
    MeshPreviewSettings = ReadMeshDialog(dlg, MeshKept);
    BuildMeshPreviewsWaiting();
    ShowMeshPreviews();
}

// Shared by the Cancel button, the close box, Escape and program exit. The redraw removes previews
// that were already visible.
static void MeshDialogCancel(HWND dlg)
{
    DestroyWindow(dlg);
    FreeMeshPreviews();
    RedrawAllViewports();
}

static INT_PTR MeshDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG:
        CenterWindow(dlg);
        FillMeshDialog(dlg, MeshKept);
        SetUpMeshSpins(dlg);
        return TRUE;
    case WM_NOTIFY: {
        const NMUPDOWN* n = reinterpret_cast<const NMUPDOWN*>(lp);
        if (!n || n->hdr.code != UDN_DELTAPOS)
            return FALSE;
        SpinMeshField(dlg, int(n->hdr.idFrom), n->iDelta);
        // The spin stays at 0: every notch is a step from the edit's value.
        SetWindowLongPtr(dlg, DWLP_MSGRESULT, 1);
        return TRUE;
    }
    case WM_COMMAND:
        // Edits send WM_COMMAND too, for example on each change of text; only clicks are acted on.
        if (HIWORD(wp) != BN_CLICKED)
            return FALSE;
        switch (LOWORD(wp)) {
        case IDOK:
            MeshDialogOK(dlg);
            return TRUE;
        case IDCANCEL:
            MeshDialogCancel(dlg);
            return TRUE;
        case MESH_PREVIEW:
            MeshDialogPreview(dlg);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        MeshDialogCancel(dlg);
        return TRUE;
    case WM_DESTROY:
        if (dlg == MeshDialog)
            MeshDialog = nullptr;
        // Wakes the command's loop, which may be waiting for a message.
        PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
        return FALSE;
    }
    return FALSE;
}

int MeshCommand(void)
{
    // A negative answer means the selection was cancelled; an empty or unsuitable selection is
    // caught by the count below.
    if (SelectObjectsPrompt(0) < 0)
        return 0;
    if (CountMeshableSelected() == 0)
        return 0;
    MeshIgnoredLoopTold = 0;
    InitList(&MeshPreviews, int(sizeof(Header*)), 50);
    // CreateDialog looks the dialog up by this name, so it has to be registered first.
    ZkRegisterDialogResource("mesh", &MeshDialogDef);
    MeshDialog = CreateDialog(AppInstance, "mesh", MainWindow, MeshDialogProc);
    if (MeshDialog)
        ShowWindow(MeshDialog, SW_SHOW);
    // The dialog is modeless, so the command pumps messages itself until the dialog is gone. If
    // the dialog could not be created, the loop is skipped and the cleanup still runs.
    while (MeshDialog) {
        WaitMessage();
        MSG msg;
        // MeshDialog is tested again for each message because handling the last one may have
        // closed the dialog.
        while (MeshDialog && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(int(msg.wParam));
                // Closing the dialog here ends both loops, so the command returns and the reposted
                // quit message can be handled outside.
                MeshDialogCancel(MeshDialog);
            } else if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) ||
                       TakeCloseAsCancel(&msg)) {
                // Tested before IsDialogMessage, so Escape cancels even when the focus is in
                // another window of the program.
                MeshDialogCancel(MeshDialog);
            } else if (!IsDialogMessage(MeshDialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }
    // After OK the list is already empty and this does nothing; it must run before FreeList, which
    // would lose the pointers.
    FreeMeshPreviews();
    FreeList(&MeshPreviews);
    return 1;
}
