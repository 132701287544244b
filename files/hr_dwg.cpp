// hr_dwg.cpp: the DWG converter's context, the entity callback, the
// transform stack and the export of records (polylines in hr_dwg_pline.cpp,
// AME solids in hr_dwg_ame.cpp).
#include "files/hr_dwg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"

namespace {

const double kMinTolerance = 1.490116119385e-8;  // 2^-26
const double kPi = 3.14159265358979323846;

void Report(int line, const char* message)
{
    HR_ReportError("hr_dwg", line, message);
}

// The LAYER record of an index, or null; a failed lookup leaves the
// reader's error as it was.
const DwgLayer* LayerOf(DwgConverter* cv, int index)
{
    const int32_t error = cv->reader->error;
    DwgTableEntry* e = GetDwgTableRecord(cv->reader, cv->id, DWG_TABLE_LAYER, index);
    cv->reader->error = error;
    return reinterpret_cast<const DwgLayer*>(e);
}

bool BeginsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool Near(DwgConverter* cv, const double* P, const double* Q)
{
    return HR_IsNearPoint(3, P, Q, cv->tolerance * cv->tolerance) != 0;
}

// The thickness rule: the curve, or its extrusion by t along z.
int CurveOrExtrusion(DwgConverter* cv, double thickness, const HR_Nurb* curve, DwgExport* r)
{
    return CurveToSurface(cv, thickness, nullptr, curve, r);
}

int ConvertLine(DwgConverter* cv, const DwgEntity* e, DwgExport* r)
{
    const double* P0 = e->line.start;
    const double* P1 = e->line.end;
    if (Near(cv, P0, P1))
        return 1;
    if (std::fabs(e->thickness) > cv->tolerance) {
        r->kind = DWGX_QUADRANGLE;
        for (int k = 0; k < 3; k++) {
            const double d = e->thickness * e->extrusion[k];
            r->points[0][k] = P0[k];
            r->points[1][k] = P1[k];
            r->points[2][k] = P1[k] + d;
            r->points[3][k] = P0[k] + d;
        }
        return 0;
    }
    r->kind = DWGX_LINE;
    std::memcpy(r->points[0], P0, sizeof(double) * 3);
    std::memcpy(r->points[1], P1, sizeof(double) * 3);
    return 0;
}

int ConvertPoint(DwgConverter* cv, const DwgEntity* e, DwgExport* r)
{
    std::memcpy(r->points[0], e->point.point, sizeof(double) * 3);
    if (std::fabs(e->thickness) > cv->tolerance) {
        r->kind = DWGX_LINE;
        std::memcpy(r->points[1], e->point.point, sizeof(double) * 3);
        r->points[1][2] += e->thickness;
        return 0;
    }
    r->kind = DWGX_POINT;
    return 0;
}

// Makes the curve, hands it to the thickness rule and frees it.
int FinishCurve(DwgConverter* cv, double thickness, HR_Nurb* curve, DwgExport* r)
{
    const int rc = CurveOrExtrusion(cv, thickness, curve, r);
    FreeDwgNurbArrays(curve);
    return rc == 0 ? 0 : 1;
}

int ConvertCircle(DwgConverter* cv, const DwgEntity* e, DwgExport* r)
{
    const double radius = e->circle.radius;
    if (!(radius > cv->tolerance))
        return 1;
    const double A0[3] = {radius, 0, 0}, A1[3] = {0, radius, 0};
    HR_Nurb c = {};
    if (HR_QuadraticNurbEllipse(3, e->circle.centre, A0, A1, &c) != 0) {
        FreeDwgNurbArrays(&c);
        return 1;
    }
    return FinishCurve(cv, e->thickness, &c, r);
}

int ConvertArc(DwgConverter* cv, const DwgEntity* e, DwgExport* r)
{
    const DwgArcBody& a = e->arc;
    if (!(a.radius > cv->tolerance))
        return 1;
    double sweep = a.end_angle - a.start_angle;
    if (a.end_angle < a.start_angle)
        sweep += 2 * kPi;
    if (!std::isfinite(sweep) || !(sweep * a.radius > cv->tolerance))
        return 1;
    double P[3][3];
    const double angles[3] = {a.start_angle, a.start_angle + sweep / 2, a.start_angle + sweep};
    for (int k = 0; k < 3; k++) {
        P[k][0] = a.centre[0] + a.radius * std::cos(angles[k]);
        P[k][1] = a.centre[1] + a.radius * std::sin(angles[k]);
        P[k][2] = a.centre[2];
    }
    HR_Nurb c = {};
    if (HR_Quadratic3dNurbArc(3, nullptr, a.centre, a.radius, P[0], P[1], P[2], sweep, &c) != 0) {
        FreeDwgNurbArrays(&c);
        return 1;
    }
    return FinishCurve(cv, e->thickness, &c, r);
}

// Drops each corner that coincides with the previous kept one; the
// number kept, 0 when the rest of the tests fail.
int KeepCorners(DwgConverter* cv, const double (*in)[3], const int* order, double (*out)[3])
{
    int n = 0;
    for (int k = 0; k < 4; k++) {
        const double* P = in[order[k]];
        if (n > 0 && Near(cv, P, out[n - 1]))
            continue;
        std::memcpy(out[n++], P, sizeof(double) * 3);
    }
    if (n < 3 || Near(cv, out[n - 1], out[0]))
        return 0;
    if (n == 4 && (Near(cv, out[0], out[2]) || Near(cv, out[1], out[3])))
        return 0;
    return n;
}

int ConvertTrace(DwgConverter* cv, const DwgEntity* e, DwgExport* r)
{
    static const int order[4] = {0, 1, 3, 2};
    double C[4][3];
    const int n = KeepCorners(cv, e->trace.corners, order, C);
    if (n == 0)
        return 1;
    double area = 0;
    for (int i = 0; i < n; i++) {
        const int j = (i + 1) % n;
        area += (C[j][1] + C[i][1]) * (C[i][0] - C[j][0]);
    }
    if (!(std::fabs(area) > 2 * cv->tolerance * cv->tolerance))
        return 1;
    const double t = e->thickness;
    if (t * area < 0)
        for (int i = 0; i < n / 2; i++)
            for (int k = 0; k < 3; k++) std::swap(C[i][k], C[n - 1 - i][k]);
    if (std::fabs(t) > cv->tolerance) {
        double(*corner)[3] = n == 3 ? r->wedge.corner : r->block.corner;
        r->kind = n == 3 ? DWGX_WEDGE : DWGX_BLOCK;
        for (int i = 0; i < n; i++) {
            std::memcpy(corner[i], C[i], sizeof(double) * 3);
            std::memcpy(corner[n + i], C[i], sizeof(double) * 3);
            corner[n + i][2] += t;
        }
        return 0;
    }
    r->kind = n == 3 ? DWGX_TRIANGLE : DWGX_QUADRANGLE;
    std::memcpy(r->points, C, sizeof(double) * 3 * (size_t)n);
    return 0;
}

int Convert3dFace(DwgConverter* cv, const DwgEntity* e, DwgExport* r)
{
    static const int order[4] = {0, 1, 2, 3};
    double C[4][3];
    const int n = KeepCorners(cv, e->trace.corners, order, C);
    if (n == 0)
        return 1;
    r->kind = n == 3 ? DWGX_TRIANGLE : DWGX_QUADRANGLE;
    std::memcpy(r->points, C, sizeof(double) * 3 * (size_t)n);
    return 0;
}

int ConvertText(const DwgEntity* e, DwgExport* r)
{
    const DwgTextBody& t = e->text;
    if (!t.text.text || t.text.length <= 0)
        return 1;
    r->kind = DWGX_TEXT;
    DwgExportText& x = r->text;
    std::memcpy(x.point, t.point, sizeof x.point);
    std::memcpy(x.alignment_point, t.alignment_point, sizeof x.alignment_point);
    // The drawing stores both angles in radians, as it does an arc's.
    const double rot = t.rotation;
    const double up = t.rotation + kPi / 2 - t.oblique;
    x.direction[0] = std::cos(rot);
    x.direction[1] = std::sin(rot);
    x.height[0] = t.height * std::cos(up);
    x.height[1] = t.height * std::sin(up);
    x.generation = t.generation_flags;
    x.horizontal = t.horizontal_alignment;
    x.vertical = t.vertical_alignment;
    x.mirror_x = (t.generation_flags & 2) ? 1 : 0;
    x.mirror_y = (t.generation_flags & 4) ? 1 : 0;
    x.text = t.text.text;
    return 0;
}

// The block's name into out (empty when the lookup fails).
void BlockName(DwgConverter* cv, int index, char* out)
{
    const int32_t error = cv->reader->error;
    if (GetDwgBlockName(cv->reader, cv->id, index, out) != 0)
        out[0] = 0;
    cv->reader->error = error;
    out[DWG_NAME_SIZE - 1] = 0;
}

int ReadBlockEntities(DwgConverter* cv, const DwgEntity* e, const char* name)
{
    const int index = e->insert.block_index;
    for (int k = 0; k < cv->block_depth; k++)
        if (cv->blocks[k] == index) {
            ConsolePrint("Skipping a block that inserts itself: %s.\n", name);
            return 1;
        }
    if (cv->block_depth >= DWG_MAX_BLOCK_LEVELS + 1)
        return DWG_ERR_BLOCK_INDEX;
    cv->blocks[cv->block_depth++] = (int16_t)index;
    const int rc = ReadDwgBlock(cv->reader, cv->id, index, e->layer);
    cv->block_depth--;
    return rc < 0 ? rc : 1;
}

// The INSERT's conversion, under its pushed transform: 0 the record is
// filled, 1 nothing to export, negative stop.
int ConvertInsertBody(DwgConverter* cv, const DwgEntity* e, int ame, DwgExport* r)
{
    char name[DWG_NAME_SIZE];
    BlockName(cv, e->insert.block_index, name);
    char app[DWG_NAME_SIZE];
    int position = 0;
    if (std::strcmp(name, "AME_NIL") == 0) {
        if (!ame || !e->extended_data || cv->skip_ame)
            return 1;
        if (ReadDwgXdataAppName(cv, e, app, &position) && BeginsWith(app, "AME_SOL"))
            return ConvertAmeSolid(cv, e, position, r) == 0 ? 0 : 1;
        return 1;
    }
    if (BeginsWith(name, "*X"))
        return 1;
    if (BeginsWith(name, "*U")) {
        if (!ReadDwgXdataAppName(cv, e, app, &position))
            return 1;
        if (BeginsWith(app, "ZELKO"))
            return cv->convert_own ? ReadBlockEntities(cv, e, name) : 1;
        // A node that cannot be decoded gives no record; the walk goes on.
        if (BeginsWith(app, "AME_SOL") && !cv->skip_ame)
            return ConvertAmeSolid(cv, e, position, r) == 0 ? 0 : 1;
        return 1;
    }
    if (ame)
        return 1;
    return ReadBlockEntities(cv, e, name);
}

int ConvertInsert(DwgConverter* cv, const DwgEntity* e, int ame, DwgExport* r)
{
    HR_Xform ocs, ins, t;
    HR_GetAutoCADOCSXform(e->extrusion, ocs);
    HR_GetAutoCADInsertXform(e->insert.point, e->insert.scale, e->insert.rotation, ins);
    HR_MultiplyXform(ocs, ins, t);
    if (cv->xform_count > 0)
        HR_MultiplyXform(cv->xforms[cv->xform_count - 1], t, t);
    // Whatever happens to the block, the stack is restored afterwards.
    const int saved = cv->xform_count;
    if (PushXform(cv, t) != 0)
        return HR_OUT_OF_MEMORY;
    int rc = ConvertInsertBody(cv, e, ame, r);
    if (rc == 0) {
        std::memcpy(r->xform, t, sizeof(HR_Xform));
        rc = ExportDwgRecord(cv, r);
        if (rc > 0)
            rc = -rc;  // a callback's stop
    }
    cv->xform_count = saved;
    return rc < 0 ? rc : 1;
}

}  // namespace

// ---- the context -----------------------------------------------------------------

DwgConverter* NewDwgConverter(const DwgConverterOptions* options)
{
    DwgConverter* cv = static_cast<DwgConverter*>(std::calloc(1, sizeof(DwgConverter)));
    if (!cv) {
        Report(__LINE__, "NewDwgConverter");
        return nullptr;
    }
    if (options)
        cv->options = *options;
    const DwgConverterOptions& o = cv->options;
    cv->callback = o.geometry_callback;
    cv->user_data = o.user_data;
    cv->tolerance = o.tolerance >= kMinTolerance ? o.tolerance : kMinTolerance;
    cv->options.tolerance = cv->tolerance;
    cv->apply_xforms = o.keep_untransformed ? 0 : 1;
    cv->skip_frozen = o.include_frozen ? 0 : 1;
    cv->skip_ame = o.skip_ame ? 1 : 0;
    cv->skip_asurf = o.skip_asurf ? 1 : 0;
    cv->include_off = o.include_off ? 1 : 0;
    cv->convert_own = o.convert_own_blocks ? 1 : 0;
    cv->id = -1;
    return cv;
}

void FreeDwgConverter(DwgConverter** converter)
{
    if (!converter || !*converter)
        return;
    DwgConverter* cv = *converter;
    std::free(cv->xforms);
    std::free(cv->pline.vertices);
    std::free(cv->pline.bulges);
    std::free(cv->pline.widths);
    std::free(cv->pline.faces);
    std::free(cv);
    *converter = nullptr;
}

void GetDwgConverterOptions(const DwgConverter* converter, DwgConverterOptions* out)
{
    if (converter && out)
        *out = converter->options;
}

int Grow_Array(void** pointer_address, int length, int element_size)
{
    if (length < 1 || element_size < 1 || !pointer_address) {
        Report(__LINE__, "ILLEGAL INPUT: length < 1 || element_size < 1 || !pointer_address");
        return HR_ILLEGAL_INPUT;
    }
    void* p = std::realloc(*pointer_address, (size_t)length * (size_t)element_size);
    if (!p) {
        Report(__LINE__, "Grow_Array");
        return HR_OUT_OF_MEMORY;
    }
    *pointer_address = p;
    return 0;
}

int PushXform(DwgConverter* cv, const HR_Xform xform)
{
    if (cv->xform_count >= cv->xform_capacity) {
        void* p = cv->xforms;
        if (cv->xform_capacity > 1 << 20 || Grow_Array(&p, cv->xform_capacity + 32, (int)sizeof(HR_Xform)) != 0) {
            Report(__LINE__, "PushXform");
            return HR_OUT_OF_MEMORY;
        }
        cv->xforms = static_cast<HR_Xform*>(p);
        cv->xform_capacity += 32;
    }
    std::memcpy(cv->xforms[cv->xform_count++], xform, sizeof(HR_Xform));
    return 0;
}

int PopXform(DwgConverter* cv)
{
    if (cv->xform_count <= 0) {
        Report(__LINE__, "PopXform: pDWG->xform_count <= 0");
        return -1;
    }
    cv->xform_count--;
    return 0;
}

void DwgHandleText(const unsigned char handle[8], char* out)
{
    static const char hex[] = "0123456789ABCDEF";
    int k = 0;
    while (k < 8 && handle[k] == 0) k++;
    char text[17];
    int n = 0;
    for (; k < 8; k++) {
        text[n++] = hex[handle[k] >> 4];
        text[n++] = hex[handle[k] & 15];
    }
    text[n] = 0;
    const char* p = text;
    while (*p == '0') p++;
    std::snprintf(out, DWGX_HANDLE_SIZE, "%s", *p ? p : "0");
}

int ReadDwgXdataAppName(DwgConverter* cv, const DwgEntity* e, char* name, int* position)
{
    const unsigned char* data = e->extended_data;
    const int n = e->extended_data ? e->extended_data_length : 0;
    int at = 0;
    auto skip = [&](int bytes) {
        if (n - at < bytes)
            return false;
        at += bytes;
        return true;
    };
    while (at < n) {
        const int code = data[at++];
        switch (code) {
        case 0:
            if (at >= n || !skip(1 + data[at]))
                return 0;
            break;
        case 1: {
            if (n - at < 2)
                return 0;
            const int16_t index = (int16_t)(data[at] | data[at + 1] << 8);
            at += 2;
            const int32_t error = cv->reader->error;
            const int rc = GetDwgAppidName(cv->reader, cv->id, index, name);
            cv->reader->error = error;
            if (rc != 0)
                return 0;
            name[DWG_NAME_SIZE - 1] = 0;
            *position = at;
            return 1;
        }
        case 2:
            if (!skip(1)) return 0;
            break;
        case 3:
        case 70:
            if (!skip(2)) return 0;
            break;
        case 4: {
            if (n - at < 2)
                return 0;
            const int16_t length = (int16_t)(data[at] | data[at + 1] << 8);
            at += 2;
            if (length < 0 || !skip(length))
                return 0;
            break;
        }
        case 5:
        case 10:
        case 40:
        case 41:
        case 42:
            if (!skip(8)) return 0;
            break;
        case 11:
        case 12:
        case 13:
            if (!skip(24)) return 0;
            break;
        case 71:
            if (!skip(4)) return 0;
            break;
        default: return 0;
        }
    }
    return 0;
}

int OwnExportArray(DwgExport* r, void* p)
{
    for (void*& slot : r->owned)
        if (!slot) {
            slot = p;
            return 0;
        }
    std::free(p);
    return -1;
}

void OwnExportSurface(DwgExport* r, const HR_NurbSrf* s)
{
    OwnExportArray(r, s->cv);
    OwnExportArray(r, s->knot[0]);
    OwnExportArray(r, s->knot[1]);
}

void OwnExportCurve(DwgExport* r, const HR_Nurb* c)
{
    OwnExportArray(r, c->cv);
    OwnExportArray(r, c->knot);
}

void FreeDwgNurbArrays(HR_Nurb* c)
{
    std::free(c->cv);
    std::free(c->knot);
    c->cv = c->knot = nullptr;
}

void FreeExportArrays(DwgExport* r)
{
    for (void*& slot : r->owned) {
        std::free(slot);
        slot = nullptr;
    }
}

// ---- the walk -------------------------------------------------------------------------

int DwgInsertBudgetReached(const DwgConverter* cv)
{
    const int64_t budget = cv->insert_budget > 0 ? cv->insert_budget : DWG_DEFAULT_INSERT_BUDGET;
    return cv->inserted_entities > budget;
}

int ConvertDwgDrawing(DwgConverter* cv, DwgReader* reader, int id)
{
    if (!cv || !reader || id < 0) {
        Report(__LINE__, "ILLEGAL INPUT: !pConverterContext || !pDR || DwgID < 0");
        return HR_ILLEGAL_INPUT;
    }
    cv->reader = reader;
    cv->id = id;
    cv->xform_count = 0;
    cv->block_depth = 0;
    cv->inserted_entities = 0;
    cv->pline.reading = 0;
    cv->old_callback = reader->entity_callback;
    cv->old_user_data = reader->user_data;
    SetDwgEntityCallback(reader, ConvertDwgEntity);
    SetDwgUserData(reader, reinterpret_cast<intptr_t>(cv));
    int rc = ReadDwgHeaderAndTables(reader, id);
    if (rc == 0)
        rc = ReadDwgEntities(reader, id);
    SetDwgEntityCallback(reader, cv->old_callback);
    SetDwgUserData(reader, cv->old_user_data);
    cv->pline.reading = 0;
    cv->reader = nullptr;
    cv->id = -1;
    // A complete walk ends with DWG_END_OF_ENTITIES.
    return rc == 0 || rc == DWG_END_OF_ENTITIES ? 0 : HR_FAILURE;
}

// Colour, RGB, layer name and handle of the record from the entity:
// false when the entity is to be ignored (its layer is off).
bool FillDwgRecordHead(DwgConverter* cv, DwgEntityCall* call, const DwgEntity* e, DwgExport* r)
{
    const DwgLayer* layer = LayerOf(cv, e->layer);
    int colour = e->colour;
    if (colour == 0) {
        const DwgCursor* c = call->file ? call->file->cursors : nullptr;
        if (c && c->depth > 0) {
            const DwgLayer* outer = LayerOf(cv, c->value);
            colour = outer ? outer->colour : 7;
        } else {
            colour = 7;
        }
    } else if (colour == 256) {
        colour = layer ? layer->colour : 7;
    }
    if (colour < 0 && !cv->include_off)
        return false;
    r->colour = colour < 0 ? -colour : colour;
    HR_GetAutoCADColorRGB(r->colour, &r->red, &r->green, &r->blue);
    if (layer) {
        std::memcpy(r->layer, layer->e.name, DWG_NAME_SIZE);
        r->layer[DWG_NAME_SIZE - 1] = 0;
    }
    DwgHandleText(e->handle, r->handle);
    return true;
}

int ConvertDwgEntity(DwgEntityCall* call)
{
    DwgConverter* cv = reinterpret_cast<DwgConverter*>(call->user_data);
    const DwgEntity* e = call->entity;
    cv->entity_count++;
    // Inserts multiply the entities of their blocks: those are counted, and
    // the cancel poll runs also where no record is exported.
    if (cv->block_depth > 0) {
        cv->inserted_entities++;
        if (DwgInsertBudgetReached(cv))
            return HR_CANCEL;
    }
    if ((cv->entity_count & 255) == 0 && HR_CheckCancel() != 0)
        return HR_CANCEL;
    if (e->erased)
        return 0;
    int ame = 0;
    if (cv->skip_frozen || cv->skip_ame) {
        const DwgLayer* layer = LayerOf(cv, e->layer);
        if (layer && (layer->e.flags & 1)) {
            if (std::strncmp(layer->e.name, "AME_FRZ", DWG_NAME_SIZE) == 0) {
                if (cv->skip_ame)
                    return 0;
                ame = 1;
            } else if (cv->skip_frozen) {
                return 0;
            }
        }
    }
    DwgExport r;
    std::memset(&r, 0, sizeof r);
    HR_SetIdentityXform(r.xform);
    if (!FillDwgRecordHead(cv, call, e, &r))
        return 0;
    int rc = 1;
    switch (e->type) {
    case DWG_LINE: rc = ConvertLine(cv, e, &r); break;
    case DWG_POINT: rc = ConvertPoint(cv, e, &r); break;
    case DWG_CIRCLE: rc = ConvertCircle(cv, e, &r); break;
    case DWG_ARC: rc = ConvertArc(cv, e, &r); break;
    case DWG_TRACE:
    case DWG_SOLID: rc = ConvertTrace(cv, e, &r); break;
    case DWG_3DFACE: rc = Convert3dFace(cv, e, &r); break;
    case DWG_LINE3D:
        // The reader leaves a LINE3D's body unread: its points are zero.
        rc = 1;
        break;
    case DWG_TEXT: rc = ConvertText(e, &r); break;
    case DWG_BLOCK: {
        HR_Xform t;
        const double base[3] = {-e->block.base[0], -e->block.base[1], -e->block.base[2]};
        HR_GetTranslationXform(base, t);
        if (cv->xform_count > 0)
            HR_MultiplyXform(cv->xforms[cv->xform_count - 1], t, t);
        if (PushXform(cv, t) != 0)
            return HR_OUT_OF_MEMORY;
        r.kind = DWGX_BEGIN_GROUP;
        char name[DWG_NAME_SIZE];
        BlockName(cv, e->block.block_index, name);
        std::snprintf(r.block_name, sizeof r.block_name, "%s", name);
        rc = 0;
        break;
    }
    case DWG_ENDBLK:
        r.kind = DWGX_END_GROUP;
        rc = ExportDwgRecord(cv, &r);
        if (rc != 0)
            return rc > 0 ? -rc : rc;
        if (PopXform(cv) != 0 || PopXform(cv) != 0)
            return -1;
        return 0;
    case DWG_INSERT: {
        const int result = ConvertInsert(cv, e, ame, &r);
        return result < 0 ? result : 0;
    }
    case DWG_POLYLINE: return StartPolyline(cv, call);
    default: return 0;
    }
    if (rc != 0)
        return rc < 0 ? rc : 0;
    if (cv->xform_count > 0) {
        std::memcpy(r.xform, cv->xforms[cv->xform_count - 1], sizeof(HR_Xform));
    }
    if (e->type == DWG_CIRCLE || e->type == DWG_ARC || e->type == DWG_TRACE ||
        e->type == DWG_SOLID) {
        // Inside a block the entity's own coordinate system still applies.
        HR_Xform ocs;
        HR_GetAutoCADOCSXform(e->extrusion, ocs);
        HR_MultiplyXform(r.xform, ocs, r.xform);
    }
    return ExportDwgRecord(cv, &r);
}

// ---- export ---------------------------------------------------------------------------

namespace {

// placement = xform x placement; a zero placement stands for none.
void XformPlacement(const HR_Xform xform, double* placement)
{
    if (HR_IsZeroXform(placement))
        HR_SetIdentityXform(placement);
    HR_MultiplyXform(xform, placement, placement);
}

void XformRecord(const HR_Xform x, DwgExport* r)
{
    switch (r->kind) {
    case DWGX_POINT:
    case DWGX_LINE:
    case DWGX_TRIANGLE:
    case DWGX_QUADRANGLE:
        HR_XformPoints(x, 3, 0, r->kind, 3, r->points[0], 3, r->points[0]);
        break;
    case DWGX_NURB: HR_XformNurb(x, &r->nurb); break;
    case DWGX_NURBSRF:
    case DWGX_REVOLUTION: HR_XformNurbSrf(x, &r->srf); break;
    case DWGX_WEDGE: XformPlacement(x, r->wedge.xform); break;
    case DWGX_BLOCK: XformPlacement(x, r->block.xform); break;
    case DWGX_SPHERE: XformPlacement(x, r->sphere.xform); break;
    case DWGX_FRUSTRUM: XformPlacement(x, r->frustrum.xform); break;
    case DWGX_TORUS: XformPlacement(x, r->torus.xform); break;
    case DWGX_SLAB: XformPlacement(x, r->slab.xform); break;
    case DWGX_MESH:
        // The vertices are the converter's own array, changed in place.
        HR_XformPoints(x, 3, 0, r->mesh.vertex_count, 3, const_cast<double*>(r->mesh.vertices[0]),
                       3, const_cast<double*>(r->mesh.vertices[0]));
        break;
    case DWGX_FILLET: XformPlacement(x, r->fillet.xform); break;
    case DWGX_CHAMFER: XformPlacement(x, r->chamfer.xform); break;
    case DWGX_BOOLEAN: XformPlacement(x, r->boolean.placement); break;
    case DWGX_TEXT: {
        DwgExportText& t = r->text;
        HR_Xform3DPoint(x, t.point, t.point);
        HR_Xform3DPoint(x, t.alignment_point, t.alignment_point);
        HR_Xform3DVector(x, t.direction, t.direction);
        HR_Xform3DVector(x, t.height, t.height);
        break;
    }
    default: break;
    }
}

}  // namespace

int ExportDwgRecord(DwgConverter* cv, DwgExport* r)
{
    if (r->kind == DWGX_NOTHING) {
        FreeExportArrays(r);
        return 0;
    }
    if (r->kind < 1 || r->kind > DWGX_END_GROUP) {
        FreeExportArrays(r);
        return -1;
    }
    if (cv->apply_xforms && r->kind < DWGX_BEGIN_GROUP && !HR_IsIdentityXform(r->xform))
        XformRecord(r->xform, r);
    int rc = cv->callback ? cv->callback(cv->user_data, r) : 0;
    FreeExportArrays(r);
    if (rc != 0)
        return rc;
    if (r->kind >= DWGX_NURB || (cv->entity_count & 255) == 0)
        return HR_CheckCancel();
    return 0;
}
