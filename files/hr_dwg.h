// hr_dwg.h: the DWG converter: walks an open drawing through the DWG
// reader and turns each entity into one export record of toolkit
// geometry (points, NURBS curves and surfaces, the solid primitives,
// meshes, AME solid nodes), handed to a geometry callback. Blocks are
// followed through a transform stack; polylines with their vertices and
// AME solids (extended data "AME_SOL") have their own steps. Failures are
// reported through HR_ReportError with the source name "hr_dwg".
#pragma once
#include <cstdint>

#include "files/dwg_reader.h"
#include "src/hr/hr.h"

// Export record kinds.
enum {
    DWGX_NOTHING = 0,
    DWGX_POINT = 1,
    DWGX_LINE = 2,
    DWGX_TRIANGLE = 3,
    DWGX_QUADRANGLE = 4,
    DWGX_NURB = 5,
    DWGX_NURBSRF = 6,
    DWGX_WEDGE = 7,
    DWGX_BLOCK = 8,
    DWGX_SPHERE = 9,
    DWGX_FRUSTRUM = 10,
    DWGX_TORUS = 11,
    DWGX_SLAB = 12,
    DWGX_MESH = 13,
    DWGX_FILLET = 14,
    DWGX_CHAMFER = 15,
    DWGX_REVOLUTION = 16,
    DWGX_BOOLEAN = 17,
    DWGX_TEXT = 18,
    DWGX_BEGIN_GROUP = 19,
    DWGX_END_GROUP = 20,
};

enum { DWGX_HANDLE_SIZE = 17, DWGX_OWNED = 8 };

struct DwgExportMesh {
    int32_t vertex_count, face_count;
    const double (*vertices)[3];
    const int32_t (*faces)[4];  // 0-based vertex indices, -1 none
};

struct DwgExportBoolean {
    HR_Xform placement;
    int32_t operation;  // 1 difference, 2 union, 3 intersection, 0 none
    char operand[2][DWGX_HANDLE_SIZE];
};

struct DwgExportText {
    double point[3], alignment_point[3];
    double direction[3], height[3];
    int32_t generation, horizontal, vertical;
    int32_t mirror_x, mirror_y;
    const char* text;  // the entity's text, valid during the callback
};

// One converted entity; cleared before each.
struct DwgExport {
    int32_t kind;
    int32_t colour;  // AutoCAD colour index, absolute value
    int32_t red, green, blue;
    char layer[DWG_NAME_SIZE];
    char handle[DWGX_HANDLE_SIZE];
    HR_Xform xform;
    union {
        double points[4][3];
        HR_Nurb nurb;
        HR_NurbSrf srf;  // NURBSRF and REVOLUTION
        HR_Wedge wedge;
        HR_Block block;
        HR_Sphere sphere;
        HR_Frustrum frustrum;
        HR_Torus torus;
        HR_Slab slab;
        DwgExportMesh mesh;
        HR_Fillet fillet;
        HR_Chamfer chamfer;
        DwgExportBoolean boolean;
        DwgExportText text;
        char block_name[256];
    };
    void* owned[DWGX_OWNED];  // heap arrays of the record, freed after the callback
};

typedef int (*DwgGeometryCallback)(intptr_t user_data, DwgExport* record);

struct DwgConverterOptions {
    double tolerance;  // raised to 2^-26 when below
    DwgGeometryCallback geometry_callback;
    intptr_t user_data;
    int32_t include_frozen;
    int32_t include_off;
    int32_t keep_untransformed;
    int32_t convert_own_blocks;
    int32_t skip_asurf;
    int32_t skip_ame;
};

// The polyline being collected between POLYLINE and SEQEND.
struct DwgPolylineState {
    int32_t reading, ignore;
    int32_t pushed;  // an OCS transform was pushed for it
    DwgEntity polyline;  // copy; its owned pointers are cleared
    int32_t fit_type;    // 0, 5, 6, 8
    int32_t polygon_mesh, polyface, plain_2d;
    int32_t vertex_capacity, vertex_count;
    double (*vertices)[3];
    double* bulges;
    int32_t bulge_count;
    double (*widths)[2];
    int32_t width_count;
    int32_t face_capacity, face_count;
    int32_t (*faces)[4];
};

struct DwgConverter {
    DwgGeometryCallback callback;
    intptr_t user_data;
    double tolerance;
    int32_t apply_xforms, skip_frozen, skip_ame, skip_asurf, include_off, convert_own;
    int32_t entity_count;
    int32_t xform_capacity, xform_count;
    HR_Xform* xforms;
    DwgPolylineState pline;
    DwgReader* reader;
    int32_t id;
    DwgEntityCallback old_callback;
    intptr_t old_user_data;
    // Blocks being read, outermost first, so that a block inserting
    // itself is skipped.
    int32_t block_depth;
    int16_t blocks[DWG_MAX_BLOCK_LEVELS + 1];
    DwgConverterOptions options;
    // Entities met inside inserted blocks so far, polyline vertices
    // included, and the most allowed (0: DWG_DEFAULT_INSERT_BUDGET). A
    // block that inserts blocks multiplies their entities, so a drawing of
    // a few kilobytes could otherwise ask for millions of objects.
    int64_t inserted_entities;
    int64_t insert_budget;
};

const int64_t DWG_DEFAULT_INSERT_BUDGET = 100000;
// Whether the walk stopped because the entities inside inserts passed the
// converter's budget.
int DwgInsertBudgetReached(const DwgConverter* converter);

// The decoded AME node.
struct AmeNode {
    int32_t kind;   // low 4 bits of the type word
    int32_t flags;  // the rest of the type word
    double a, b, c;
    double points[4][3];  // fillets and chamfers
    int32_t sub_type;
    int32_t operation;
    unsigned char handles[2][8];
    int32_t point_count;
    double (*profile)[3];  // owned while decoding
};

// ---- hr_dwg.cpp --------------------------------------------------------------
DwgConverter* NewDwgConverter(const DwgConverterOptions* options);
void FreeDwgConverter(DwgConverter** converter);
void GetDwgConverterOptions(const DwgConverter* converter, DwgConverterOptions* out);
// 0 when the header, the tables and the whole entity walk succeeded, else
// HR_FAILURE; HR_ILLEGAL_INPUT for bad arguments.
int ConvertDwgDrawing(DwgConverter* converter, DwgReader* reader, int id);
int ConvertDwgEntity(DwgEntityCall* call);
// Transforms the record (unless kept untransformed) and hands it to the
// geometry callback: the callback's non-zero result, else the cancel poll.
int ExportDwgRecord(DwgConverter* converter, DwgExport* record);
int PushXform(DwgConverter* converter, const HR_Xform xform);
int PopXform(DwgConverter* converter);
int Grow_Array(void** pointer_address, int length, int element_size);
// The handle's text: upper-case hexadecimal without leading zeros, "0"
// for a zero handle. out holds DWGX_HANDLE_SIZE bytes.
void DwgHandleText(const unsigned char handle[8], char* out);
// The first application name of the entity's extended data: 1 with the
// name (DWG_NAME_SIZE bytes) and the offset after it, 0 when none.
int ReadDwgXdataAppName(DwgConverter* converter, const DwgEntity* entity, char* name,
                        int* position);
// Colour, RGB, layer name and handle of the record from the entity (the
// cursor of the call gives the inserting layer): false when the entity's
// layer is off and such entities are skipped.
bool FillDwgRecordHead(DwgConverter* converter, DwgEntityCall* call, const DwgEntity* entity,
                       DwgExport* record);
// Puts a heap array into the record's owned list (freed on failure): 0 or -1.
int OwnExportArray(DwgExport* record, void* p);
void FreeExportArrays(DwgExport* record);
// The surface's three arrays put into the record's owned list.
void OwnExportSurface(DwgExport* record, const HR_NurbSrf* surface);
void OwnExportCurve(DwgExport* record, const HR_Nurb* curve);
// Frees a curve's two arrays and clears them.
void FreeDwgNurbArrays(HR_Nurb* curve);

// polylines and meshes
int StartPolyline(DwgConverter* converter, DwgEntityCall* call);
int CollectPolylineEntity(DwgEntityCall* call);
int FinishPolyline(DwgConverter* converter, DwgEntityCall* call);
int AddPolylineVertex(DwgConverter* converter, const DwgEntity* vertex);
int AddPolyfaceFace(DwgConverter* converter, const DwgEntity* vertex);
struct DwgBulgeArc {
    double center[3];
    double radius;
    double angle;  // signed, 4 atan(bulge)
};
void BulgeToArc(const double* P0, const double* P1, double bulge, DwgBulgeArc* arc);
// widths: one per control point, or null.
int CurveToSurface(DwgConverter* converter, double thickness, const double* widths,
                   const HR_Nurb* curve, DwgExport* record);

// AME solids
int ConvertAmeSolid(DwgConverter* converter, const DwgEntity* insert, int position,
                    DwgExport* record);
int ExportAmeNode(DwgConverter* converter, AmeNode* node, DwgExport* record);
int ExportAMEFillet(const AmeNode* node, DwgExport* record);
int ExportAmeChamfer(const AmeNode* node, DwgExport* record);
int AllocExport(DwgExport* record, size_t bytes, void** out);
