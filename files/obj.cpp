// obj.cpp: OBJ export of trimmed faces as free-form geometry: per face its
// boundary loops as degree-1 "curv2" polylines in the surface's (u, v),
// the surface as a "surf" B-spline with full clamped knot vectors, then
// the trim and hole lines. Used by Save As and Export and by the
// "writeOBJFile" command of the solid-modelling layer.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/app.h"
#include "files/files.h"
#include "platform/safefile.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

namespace {

// The angle tolerance of flattened trimming curves, 3 degrees.
const double kOBJAngle = M_PI / 60.0;

// A reference line is wrapped before an item once it holds this many
// characters.
const size_t kOBJWrapColumn = 71;

// Most faces the command takes in one pick.
const int kOBJMaxFaces = 512;

// One boundary loop written: its curve's number in the file and its points.
struct OBJLoopRecord {
    int outer;        // 1 for the face's first boundary
    int curve_index;  // 1-based number of its "curv2"
    int point_count;
};

// The text of "%f" of v, in full whatever its size.
std::string OBJNumber(const char* format, double v)
{
    char small[64];
    int n = std::snprintf(small, sizeof small, format, v);
    if (n >= 0 && n < (int)sizeof small)
        return small;
    std::string big((size_t)n + 1, '\0');
    std::snprintf(big.data(), big.size(), format, v);
    big.resize((size_t)n);
    return big;
}

// -1 after a failed write.
int PutOBJText(FILE* f, const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::ferror(f))
        return -1;
    return 0;
}

// A reference line ("surf", "curv2", "parm") built item by item and
// wrapped with " \" before an item once it is kOBJWrapColumn long.
struct OBJRefLine {
    FILE* f;
    std::string text;
    int failed;
};

void AddOBJItem(OBJRefLine* line, const std::string& item)
{
    if (line->text.size() >= kOBJWrapColumn) {
        line->text += " \\\n";
        if (!line->failed && PutOBJText(line->f, line->text) < 0)
            line->failed = 1;
        line->text.clear();
    }
    line->text += item;
}

int EndOBJRefLine(OBJRefLine* line)
{
    line->text += "\n";
    if (!line->failed && PutOBJText(line->f, line->text) < 0)
        line->failed = 1;
    line->text.clear();
    return line->failed ? -1 : 0;
}

// Flattens the loop's parameter-space curves into one 2-D polyline.
int FlattenOBJLoop(NK_BOUNDARY* bnd, double angle, HR_Polyline* pl)
{
    HR_MeshParams params = {};
    params.angle_unit = 0;
    params.angle = angle;
    params.chord_ratio = 0.5 * (1.0 - std::cos(angle / 2)) / std::sin(angle / 2);
    NK_TEDGE* te = bnd->te0;
    int add_start = 1;
    if (te)
        do {
            if (te->pedge) {
                if (HR_ConvertNKToPolyline(te->pedge, &params, add_start, pl) != HR_SUCCESS)
                    return -1;
                add_start = 0;
            }
            te = te->next;
        } while (te && te != bnd->te0);
    return 0;
}

// One trimming curve: its "vp" points, type, degree, "curv2", "parm u"
// and "end". *count gets its points.
int WriteOBJTrimCurve(NK_BOUNDARY* bnd, FILE* f, double angle, int* count)
{
    *count = 0;
    HR_Polyline pl = {};
    HR_InitPolyline(2, &pl);
    int rc = FlattenOBJLoop(bnd, angle, &pl);
    for (int i = 0; rc == 0 && i < pl.count; ++i) {
        const double u = pl.P[2 * i], v = pl.P[2 * i + 1];
        if (!std::isfinite(u) || !std::isfinite(v))
            rc = -1;
        else
            rc = PutOBJText(f, "vp " + OBJNumber("%f", u) + " " + OBJNumber("%f", v) + "\n");
    }
    const int n = pl.count;
    HR_FreePolyline(&pl);
    if (rc == 0)
        rc = PutOBJText(f, "cstype bezier\ndeg 1\n");
    if (rc == 0) {
        OBJRefLine line = {f, "curv2", 0};
        for (int i = n; i >= 1; --i)
            AddOBJItem(&line, " -" + std::to_string(i));
        rc = EndOBJRefLine(&line);
    }
    if (rc == 0) {
        OBJRefLine line = {f, "parm u", 0};
        for (int i = 0; i < n; ++i)
            AddOBJItem(&line, " " + std::to_string(i));
        rc = EndOBJRefLine(&line);
    }
    if (rc == 0)
        rc = PutOBJText(f, "end\n");
    *count = n;
    return rc;
}

// "parm u" or "parm v": the stored knots with the first and the last
// repeated once more, the full clamped vector.
int WriteOBJKnots(FILE* f, const char* head, const double* knot, int count)
{
    OBJRefLine line = {f, head, 0};
    AddOBJItem(&line, " " + OBJNumber("%f", knot[0]));
    for (int i = 0; i < count; ++i)
        AddOBJItem(&line, " " + OBJNumber("%f", knot[i]));
    AddOBJItem(&line, " " + OBJNumber("%f", knot[count - 1]));
    return EndOBJRefLine(&line);
}

int AllFinite(const double* v, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(v[i]))
            return 0;
    return 1;
}

// The surface: control points v-row by v-row (u fastest), type, degrees,
// "surf" with the domain and references, and the knot lines.
int WriteOBJSurface(NK_SURFACE* srf, FILE* f)
{
    HR_NurbSrf s = {};
    if (!srf || HR_ConvertNK_SURFACEToNurbSrf(srf, &s) != HR_SUCCESS) {
        std::free(s.cv);
        std::free(s.knot[0]);
        std::free(s.knot[1]);
        return -1;
    }
    const int stride = s.dim + s.is_rat;
    const int cu = s.cv_count[0], cv = s.cv_count[1];
    const int ku = s.order[0] + cu - 2, kv = s.order[1] + cv - 2;
    int rc = PutOBJText(f, "# --- surface ---\n");
    if (rc == 0 && (!AllFinite(s.cv, (size_t)cu * cv * stride) || !AllFinite(s.knot[0], ku) ||
                    !AllFinite(s.knot[1], kv)))
        rc = -1;
    for (int j = 0; rc == 0 && j < cv; ++j)
        for (int i = 0; rc == 0 && i < cu; ++i) {
            const double* P = s.cv + ((size_t)i * cv + j) * stride;
            const double w = s.is_rat ? P[s.dim] : 1.0;
            std::string text = "v";
            for (int k = 0; k < 3; ++k)
                text += " " + OBJNumber("%f", k < s.dim ? P[k] / w : 0.0);
            if (s.is_rat)
                text += " " + OBJNumber("%f", w);
            rc = PutOBJText(f, text + "\n");
        }
    if (rc == 0)
        rc = PutOBJText(f, std::string("cstype ") + (s.is_rat ? "rat " : "") + "bspline\n");
    if (rc == 0)
        rc = PutOBJText(f, "deg " + std::to_string(s.order[0] - 1) + " " +
                               std::to_string(s.order[1] - 1) + "\n");
    if (rc == 0) {
        OBJRefLine line = {f, "surf", 0};
        const double domain[4] = {s.knot[0][s.order[0] - 2], s.knot[0][cu - 1],
                                  s.knot[1][s.order[1] - 2], s.knot[1][cv - 1]};
        for (double d : domain)
            AddOBJItem(&line, " " + OBJNumber("%f", d));
        for (int i = cu * cv; i >= 1; --i)
            AddOBJItem(&line, " -" + std::to_string(i));
        rc = EndOBJRefLine(&line);
    }
    if (rc == 0)
        rc = WriteOBJKnots(f, "parm u", s.knot[0], ku);
    if (rc == 0)
        rc = WriteOBJKnots(f, "parm v", s.knot[1], kv);
    std::free(s.cv);
    std::free(s.knot[0]);
    std::free(s.knot[1]);
    return rc;
}

}  // namespace

int WriteOBJFace(NK_FACE* face, int* curve_counter, FILE* f, double angle)
{
    if (!face || !curve_counter || !f)
        return -1;
    std::vector<OBJLoopRecord> loops;
    int rc = 0;
    NK_BOUNDARY* bnd = face->bnd0;
    if (bnd)
        do {
            const int outer = bnd == face->bnd0;
            try {
                loops.push_back({outer, 0, 0});
            } catch (const std::bad_alloc&) {
                return -1;
            }
            rc = PutOBJText(f, "# ----- " + std::string(outer ? "trim" : "hole") + " curve " +
                                   std::to_string(*curve_counter + 1) + " --- \n");
            int count = 0;
            if (rc == 0)
                rc = WriteOBJTrimCurve(bnd, f, angle, &count);
            ++*curve_counter;
            loops.back().curve_index = *curve_counter;
            loops.back().point_count = count;
            bnd = bnd->next;
        } while (rc == 0 && bnd && bnd != face->bnd0);
    if (rc == 0)
        rc = WriteOBJSurface(face->srf, f);
    for (size_t i = 0; rc == 0 && i < loops.size(); ++i)
        rc = PutOBJText(f, std::string(loops[i].outer ? "trim" : "hole") + " 0 " +
                               std::to_string(loops[i].point_count - 1) + " " +
                               std::to_string(loops[i].curve_index) + "\n");
    if (rc == 0)
        rc = PutOBJText(f, "end\n");
    return rc;
}

int WriteOBJObject(void* ob, int* curve_counter, FILE* f, double angle)
{
    if (!ob)
        return 0;
    switch (nk_ob_rec(ob)) {
    case NK_FACE_ID:
        return WriteOBJFace((NK_FACE*)ob, curve_counter, f, angle);
    case NK_SHELL_ID: {
        NK_SHELL* sh = (NK_SHELL*)ob;
        int rc = 0;
        NK_FACE* face = sh->face0;
        if (face)
            do {
                rc = WriteOBJFace(face, curve_counter, f, angle);
                face = face->next;
            } while (face && face != sh->face0);
        return rc;
    }
    default:
        return 0;
    }
}

namespace {

// A face, or a shell with faces: what an OBJ file holds.
bool HasOBJFaces(Header* h)
{
    void* ob = GetHeaderNkObject(h);
    const int id = ob ? nk_ob_rec(ob) : -1;
    return id == NK_FACE_ID || (id == NK_SHELL_ID && ((NK_SHELL*)ob)->face0);
}

}  // namespace

int WriteOBJFile(const char* path, int selected_only)
{
    if (!path)
        path = "";
    if (!CheckSomethingToWrite(path, selected_only, HasOBJFaces, "OBJ", "trimmed surfaces and solids"))
        return 0;
    SafeFile sf;
    if (!BeginFileWrite(&sf, path, "wb", "Cannot create file named %s - OBJ file not created."))
        return 0;
    int counter = 0;
    int failed = 0;
    for (Header* h = FirstHeader; h && !failed; h = h->next) {
        if (!IsExportCandidate(h, selected_only))
            continue;
        void* ob = GetHeaderNkObject(h);
        if (ob && WriteOBJObject(ob, &counter, sf.file, kOBJAngle) < 0)
            failed = 1;
    }
    // A file cut short would read as a model with objects missing: the old
    // file stays instead.
    static const char kFailed[] = "Problem writing obj file %s";
    if (failed) {
        SafeFileDiscard(&sf);
        ReportFailedWrite(kFailed, path, &sf);
        return 0;
    }
    return FinishFileWrite(&sf, path, kFailed);
}

int WriteOBJFileCommand(void)
{
    GI_BeginCommand();
    std::vector<void*> faces(kOBJMaxFaces);
    GETOBJ go;
    InitGetObj(&go);
    go.objects = faces.data();
    go.min = 1;
    go.max = kOBJMaxFaces;
    go.kind = 8;
    if (GetObjects(&go) != GP_POINT || go.count < 1) {
        GI_Printf("*Cancel*");
        GI_EndCommand();
        return 0;
    }
    char path[500] = "";
    FILE* f = nullptr;
    if (GI_SaveFileDialog("FileName", nullptr, "obj", 0, path, &f) != 0 || !f) {
        GI_Printf("*Cancel*");
        GI_EndCommand();
        return 0;
    }
    int counter = 0;
    int written = 0;
    for (int i = 0; i < go.count && i < kOBJMaxFaces; ++i) {
        if (WriteOBJObject(faces[(size_t)i], &counter, f, kOBJAngle) < 0)
            break;
        ++written;
    }
    GI_Printf("Wrote %d faces to %s.\n", written, path);
    GI_CloseFile(&f);
    GI_EndCommand();
    return 1;
}
