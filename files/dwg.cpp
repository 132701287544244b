// dwg.cpp: DWG import: opens a drawing with the process-wide DWG reader,
// lets the converter walk it and turns each export record into kernel
// objects, Point or Mesh objects in the scene. AME primitives are held
// back under their handles until the boolean that combines them arrives.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "display/display.h"
#include "files/files.h"
#include "files/hr_dwg.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

namespace {

// Room for 23 characters and a terminating zero; AddDwgGroup copies at most 23, so the zero left
// by calloc stays in place.
enum { GROUP_NAME_SIZE = 24 };

// A kept object under the handle text of the record that made it.
struct DwgGroupRecord {
    char name[GROUP_NAME_SIZE];
    void* object;  // owned until taken
    DwgGroupRecord* next;
};

// Made on the first import or by InitDwgImport and kept between files; only FreeDwgImport releases
// it.
DwgReader* Reader;
DwgGroupRecord* Groups;  // newest first

const double kBooleanTolerance = 0.01;

// Takes over *object in either case: it goes into the list, or is freed when no record can be
// allocated. New records go in front, so if a handle occurs twice the later object is found first.
void AddDwgGroup(const DwgExport* r, void** object)
{
    DwgGroupRecord* g = static_cast<DwgGroupRecord*>(std::calloc(1, sizeof(DwgGroupRecord)));
    if (!g) {
        nk_free(object);
        return;
    }
    std::strncpy(g->name, r->handle, GROUP_NAME_SIZE - 1);
    g->object = *object;
    *object = nullptr;
    g->next = Groups;
    Groups = g;
}

// Unlinks the newest record with this name and gives it to the caller, who must release it with
// FreeGroup. Walking the address of each link lets the head be removed like any other record. Null
// when no record matches.
DwgGroupRecord* TakeDwgGroup(const char* name)
{
    for (DwgGroupRecord** at = &Groups; *at; at = &(*at)->next)
        if (std::strncmp((*at)->name, name, GROUP_NAME_SIZE) == 0) {
            DwgGroupRecord* g = *at;
            *at = g->next;
            g->next = nullptr;
            return g;
        }
    return nullptr;
}

// Frees the group records left, with the objects no boolean used.
void FreeDwgGroups(void)
{
    while (Groups) {
        DwgGroupRecord* g = Groups;
        Groups = g->next;
        if (g->object)
            nk_free(&g->object);
        std::free(g);
    }
}

// Accepts null, because an operand may not have been found. The object is freed only if it is
// still attached; whoever hands it out must clear the pointer first.
void FreeGroup(DwgGroupRecord* g)
{
    if (!g)
        return;
    if (g->object)
        nk_free(&g->object);
    std::free(g);
}

// The boolean of the two kept operands: the objects made into out (at
// most two), their number.
int DwgBoolean(const DwgExport* r, void* out[2])
{
    // Both operands leave the list before anything is tried, so whatever the outcome, this pair of
    // records is used up.
    DwgGroupRecord* a = TakeDwgGroup(r->boolean.operand[0]);
    DwgGroupRecord* b = TakeDwgGroup(r->boolean.operand[1]);
    int n = 0;
    if (a && b && a->object && b->object) {
        NK_SHELL* A = nullptr;
        NK_SHELL* B = nullptr;
        // The boolean works on copies, so the kept originals can still be handed out whole when it
        // fails.
        void* ca = nk_copy(a->object);
        void* cb = nk_copy(b->object);
        NK_SHELL* result = nullptr;
        if (ca && cb && nk_ob_to_sh(ca, &A) == 0 && nk_ob_to_sh(cb, &B) == 0 && A && B) {
            int err = 0;
            // 1 is A minus B, 2 the union and 3 the intersection. Any other value leaves result
            // null and so ends in the fallback that returns both operands.
            switch (r->boolean.operation) {
            case 1: result = nk_sh_diff(A, B, kBooleanTolerance, &err); break;
            case 2:
                result = nk_sh_union(A, B, kBooleanTolerance, &err);
                if (!result && err == 0) {
                    // The shells do not meet: one shell of both.
                    nk_sh_take_faces(A, B);
                    result = A;
                    // The shell now belongs to result; without this the cleanup below would free
                    // it.
                    A = nullptr;
                }
                break;
            case 3: result = nk_sh_isect(A, B, kBooleanTolerance, &err); break;
            default: break;
            }
        }
        if (ca) nk_free(&ca);
        if (cb) nk_free(&cb);
        if (A) nk_free(reinterpret_cast<void**>(&A));
        if (B) nk_free(reinterpret_cast<void**>(&B));
        if (result) {
            out[n++] = result;
        } else {
            // No result: the two originals come out separately, n = 2. Clearing their pointers
            // keeps FreeGroup from freeing objects that out now holds.
            out[n++] = a->object;
            out[n++] = b->object;
            a->object = b->object = nullptr;
        }
    } else if (b && b->object) {
        // With only one operand present there is nothing to combine, so it passes through
        // unchanged as the result.
        out[n++] = b->object;
        b->object = nullptr;
    } else if (a && a->object) {
        out[n++] = a->object;
        a->object = nullptr;
    }
    FreeGroup(a);
    FreeGroup(b);
    // A zero matrix counts as no placement, like the identity; applying it would collapse the
    // objects.
    if (!HR_IsIdentityXform(r->boolean.placement) && !HR_IsZeroXform(r->boolean.placement))
        for (int i = 0; i < n; i++) nk_xform4(out[i], r->boolean.placement);
    return n;
}

// A Mesh object of the record's triangles, or null.
Header* DwgMesh(const DwgExport* r)
{
    const DwgExportMesh& m = r->mesh;
    if (m.vertex_count <= 0 || m.face_count <= 0 || !m.vertices || !m.faces)
        return nullptr;
    MeshArrays b;
    if (!InitMeshArrays(&b, m.vertex_count))
        return nullptr;
    for (int i = 0; i < m.vertex_count; i++) AddMeshPoint(&b, m.vertices[i]);
    // Face indices count from 0, so with 4 vertices 0 to 3 are accepted.
    auto valid = [&](int i) { return i >= 0 && i < m.vertex_count; };
    for (int i = 0; i < m.face_count; i++) {
        const int32_t* f = m.faces[i];
        // A face with a missing or out-of-range index among its first three corners is dropped,
        // while the other faces are kept.
        if (f[1] == -1 || f[2] == -1 || !valid(f[0]) || !valid(f[1]) || !valid(f[2]))
            continue;
        AddMeshFace(&b, f[0], f[1], f[2]);
        // The fourth corner is optional. {0, 1, 2, 3} gives the triangles 0 1 2 and 0 2 3, {0, 1,
        // 2, -1} only the first.
        if (f[3] != -1 && valid(f[3]))
            AddMeshFace(&b, f[0], f[2], f[3]);
    }
    Header* h = b.face_count > 0 ? NewMeshObject(&b) : nullptr;
    FreeMeshArrays(&b);
    return h;
}

// 1 when the first and the last row of control points agree.
bool ClosedInFirstDirection(const HR_NurbSrf& s)
{
    // A rational surface stores one more number per control point. With counts 5 and 4, dim 3 and
    // is_rat 1, a point has 4 numbers, a row 16, and the last row starts at 4 * 16 = 64.
    const int cvdim = s.dim + s.is_rat;
    const size_t row = (size_t)s.cv_count[1] * (size_t)cvdim;
    const double* last = s.cv + (size_t)(s.cv_count[0] - 1) * row;
    for (size_t k = 0; k < row; k++)
        if (std::fabs(s.cv[k] - last[k]) > nk_tol.dist)
            return false;
    return true;
}

// A kernel object of the record (kinds 2 to 16 but 13), or null.
void* DwgKernelObject(const DwgExport* r)
{
    const double (*P)[3] = r->points;
    switch (r->kind) {
    case DWGX_LINE:
        // A line whose ends coincide within the tolerance gives no object; the tolerance is passed
        // squared.
        if (HR_IsNearPoint(3, P[0], P[1], nk_tol.dist * nk_tol.dist))
            return nullptr;
        return nk_bs_line(P[0], P[1], 3);
    case DWGX_TRIANGLE: return nk_face_tri(P[0], P[1], P[2]);
    case DWGX_QUADRANGLE: return nk_srf_4pt(P[0], P[1], P[2], P[3]);
    case DWGX_NURB: {
        NK_SPLINE* bs = nullptr;
        // The return code is not needed here: bs starts as null, and null means no object to the
        // caller.
        HR_ConvertNurbToNK_SPLINE(&r->nurb, &bs);
        return bs;
    }
    case DWGX_NURBSRF:
    case DWGX_REVOLUTION: {
        NK_SURFACE* srf = nullptr;
        if (HR_ConvertNurbSrfToNK_SURFACE(&r->srf, &srf) != 0 || !srf)
            return nullptr;
        if (r->kind == DWGX_NURBSRF) {
            // Order 2 in both directions is degree 1 both ways; only such a surface is turned into
            // a face, the others stay surfaces.
            if (r->srf.order[0] != 2 || r->srf.order[1] != 2)
                return srf;
            NK_FACE* face = nk_srf_to_face(srf);
            if (!face)
                nk_free(reinterpret_cast<void**>(&srf));
            return face;
        }
        // A revolution that closes on itself stays a surface. An open one becomes a shell whose
        // planar openings are capped; the shell is returned whatever the capping reports.
        if (ClosedInFirstDirection(r->srf))
            return srf;
        NK_SHELL* sh = nk_srf_to_sh(&srf);
        if (!sh) {
            nk_free(reinterpret_cast<void**>(&srf));
            return nullptr;
        }
        int err = 0;
        nk_sh_cap_planar(sh, nk_tol.dist, nk_tol.dist, &err);
        return sh;
    }
    default: break;
    }
    NK_SHELL* sh = nullptr;
    NK_SURFACE* srf = nullptr;
    switch (r->kind) {
    case DWGX_WEDGE: HR_ConvertWedgeToNK_SHELL(&r->wedge, &sh); break;
    case DWGX_BLOCK: HR_ConvertBlockToNK_SHELL(&r->block, &sh); break;
    case DWGX_SPHERE: HR_ConvertSphereToNK_SHELL(&r->sphere, &sh); break;
    case DWGX_FRUSTRUM: HR_ConvertFrustrumToNK_SHELL(&r->frustrum, &sh); break;
    case DWGX_TORUS: HR_ConvertTorusToNK_SURFACE(&r->torus, &srf); break;
    case DWGX_SLAB: HR_ConvertSlabToNK_SHELL(&r->slab, &sh); break;
    case DWGX_FILLET: HR_ConvertFilletToNK_SURFACE(&r->fillet, &srf); break;
    case DWGX_CHAMFER: HR_ConvertChamferToNK_SURFACE(&r->chamfer, &srf); break;
    default: break;
    }
    // Each kind above fills at most one of the two pointers; when the conversion filled neither,
    // this returns null.
    return sh ? static_cast<void*>(sh) : static_cast<void*>(srf);
}

// Counts only objects that were really made; null, from a failed creation or an empty mesh, is
// passed over.
void AddToDwgScene(Header* h, int* count)
{
    if (!h)
        return;
    LinkReadObject(h);
    (*count)++;
}

}  // namespace

// Called by the converter for each record, with the address of ReadDWGFile's counter in user_data.
// Every path returns 0, also for an illegal kind or a failed conversion, so the count alone tells
// what reached the scene.
int AddDwgGeometry(intptr_t user_data, DwgExport* r)
{
    int* count = reinterpret_cast<int*>(user_data);
    if (r->kind < 0 || r->kind > DWGX_END_GROUP) {
        HR_ReportError("dwg", __LINE__, "ALERT illegal geometry type\n");
        return 0;
    }
    switch (r->kind) {
    case DWGX_NOTHING:
    case DWGX_TEXT:
    case DWGX_BEGIN_GROUP:
    case DWGX_END_GROUP: return 0;
    case DWGX_POINT: AddToDwgScene(NewPointObject(r->points[0]), count); return 0;
    case DWGX_MESH: AddToDwgScene(DwgMesh(r), count); return 0;
    default: break;
    }
    void* obs[2] = {nullptr, nullptr};
    int n = 0;
    if (r->kind == DWGX_BOOLEAN) {
        n = DwgBoolean(r, obs);
    } else {
        obs[0] = DwgKernelObject(r);
        n = obs[0] ? 1 : 0;
    }
    if (n == 0)
        return 0;
    if (nk_ob_rec(obs[0]) == NK_SHELL_ID) {
        NK_SHELL* sh = static_cast<NK_SHELL*>(obs[0]);
        sh->outer = 0;
        nk_set_sh_outer(sh);
    }
    // A single object on this layer is held under its handle instead of being shown. This also
    // applies to the result of a boolean, so a later boolean can use it as an operand. Two objects
    // go to the scene, since one handle can name only one.
    if (n == 1 && std::strcmp(r->layer, "AME_FRZ") == 0) {
        AddDwgGroup(r, &obs[0]);
        return 0;
    }
    for (int i = 0; i < n; i++) AddToDwgScene(NewNkObject(obs[i]), count);
    return 0;
}

// Overwrites Reader without looking at it, so call it only while Reader is null, as ReadDWGFile
// does.
void InitDwgImport(void)
{
    Reader = NewDwgReader();
}

void FreeDwgImport(void)
{
    FreeDwgGroups();
    FreeDwgReader(&Reader);
}

// Copied into the converter at each import. At 0 or less the message about reaching the budget
// quotes DWG_DEFAULT_INSERT_BUDGET.
int64_t DwgImportInsertBudget = 0;

static int EscapePressed(void)
{
    return CheckEscapeKey() ? 1 : 0;
}

// Returns 0 only when there is no reader or the drawing cannot be opened. After that it returns 1,
// even if the walk was cancelled or stopped early.
int ReadDWGFile(const char* path)
{
    if (!Reader)
        InitDwgImport();
    if (!Reader) {
        ConsolePrint("Unable to open file %s.\n", path);
        return 0;
    }
    // The reader outlives single imports, so an error left by an earlier file is cleared first.
    Reader->error = 0;
    const int id = OpenDwgFile(Reader, path);
    if (id < 0) {
        Reader->error = 0;
        ConsolePrint("Unable to open file %s.\n", path);
        return 0;
    }
    int count = 0;
    DwgConverterOptions options = {};
    options.tolerance = nk_tol.dist;
    options.geometry_callback = AddDwgGeometry;
    options.user_data = reinterpret_cast<intptr_t>(&count);
    DwgConverter* cv = NewDwgConverter(&options);
    // Handles mean something only within one drawing; records left from another could be taken as
    // operands here.
    FreeDwgGroups();
    if (cv) {
        cv->insert_budget = DwgImportInsertBudget;
        // Escape stops the walk, also deep inside nested inserts.
        int (*const old_cancel)(void) = HR_CancelHook;
        // The hook is shared by the whole process, so the previous one is put back right after the
        // walk.
        HR_CancelHook = EscapePressed;
        ConvertDwgDrawing(cv, Reader, id);
        HR_CancelHook = old_cancel;
        if (DwgInsertBudgetReached(cv))
            ConsolePrint("The blocks of %s insert more than %lld entities; the import stopped "
                         "there.\n",
                         path, (long long)(cv->insert_budget > 0 ? cv->insert_budget
                                                                  : DWG_DEFAULT_INSERT_BUDGET));
    }
    FreeDwgConverter(&cv);
    FreeDwgGroups();
    CloseDwgFile(Reader, id);
    Reader->error = 0;
    UpdateDisplay();
    // Counts scene objects, not records: operands held back and never combined are freed unseen
    // and not counted.
    ConsolePrint("Read %d entities from DWG file.\n", count);
    return 1;
}
