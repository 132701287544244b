// hr_iges.h: IGES files: the reader with its directory and entity records, the
// writer, the report texts and the directory lines.
// Part of the toolkit's interface; src/hr/hr.h includes it with the others.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "src/hr/hr_nurb.h"
#include "src/hr/hr_prim.h"
#include "src/hr/hr_xform.h"

// ===== IGES reader ===========================================================
//
// Reads an IGES file (fixed 80-column text records in the sections S, G, D,
// P, T) through one context. HR_IGESR_Begin checks the file, keeps the
// Start lines, parses the Global section and loads the Directory;
// HR_IGESR_GetEntity then reads entities from the Parameter section on
// demand and caches them in their directory entries. Every count, length
// and pointer the file gives is checked against the file before use.

struct HR_IGESEntity;

// One directory entry (two D records), in directory order: entry i
// describes DE pointer 2i + 1.
struct HR_IGESDirEntry {
    int32_t type;             // entity type number
    int32_t pdata;            // P sequence number of the first parameter record
    int32_t structure;
    int32_t line_font;
    int32_t level;
    int32_t view;
    int32_t transform;        // DE pointer of a transformation matrix, 0 = none
    int32_t label_display;
    int32_t status;           // bits 0-3 blank, 4-7 subordinate, 8-11 use, 12-15 hierarchy
    int32_t sequence_number;  // the entry's own DE pointer (odd)
    int32_t line_weight;
    int32_t colour;           // negative: DE pointer of a colour definition
    int32_t pline_count;      // parameter record count
    int32_t form;
    char label[9];            // columns 57-64 of the second record, NUL added
    int32_t subscript;
    HR_IGESEntity* entity;    // cached entity or null; owned by the entry
    int32_t reading;          // nonzero while HR_IGESR_GetEntity reads the entity
};

// The status word's fields.
inline int HR_IGESBlankStatus(const HR_IGESDirEntry* pDE) { return pDE->status & 15; }
inline int HR_IGESSubordinate(const HR_IGESDirEntry* pDE) { return (pDE->status >> 4) & 15; }
inline int HR_IGESEntityUse(const HR_IGESDirEntry* pDE) { return (pDE->status >> 8) & 15; }
inline int HR_IGESHierarchy(const HR_IGESDirEntry* pDE) { return (pDE->status >> 12) & 15; }

// The reader's context. The caller zero-fills it, sets file_name, pFile
// (opened "rb", at the first record) and optionally pJournal, and closes
// both files itself after HR_IGESR_End.
struct HR_IGESRFile {
    char file_name[1024];
    FILE* pFile;                // borrowed
    FILE* pJournal;             // borrowed; null drops the warnings
    char start_lines[32][73];   // S records, columns 1-72; an empty one ends the list
    char parameter_delimiter;   // G 1, default ','
    char record_delimiter;      // G 2, default ';'
    char sender_product_id[256];
    char sender_file_name[1024];
    char system_id[256];
    char preprocessor_version[258];
    int32_t integer_bits;       // default 32
    int32_t single_max_exponent;   // default 38
    int32_t single_digits;         // default 6
    int32_t double_max_exponent;   // default 308
    int32_t double_digits;         // default 15
    char receiver_product_id[256];
    double model_scale;         // default 1.0
    int32_t unit_flag;          // 1 .. 11, default 1
    char unit_name[32];
    int32_t line_weight_count;  // default 1
    double max_line_width;
    int32_t creation_date[6];   // year, month, day, hour, minute, second
    double min_resolution;
    double max_coordinate;
    char author[256];
    char organisation[256];
    int32_t iges_version;       // default 1
    int32_t drafting_standard;  // default 0
    int32_t modified_date[6];
    int32_t DE_count;
    HR_IGESDirEntry* directory; // DE_count entries, owned by the context
    int32_t record_length;      // 81 .. 84
    int32_t data_width;         // 72 for S, G, D; 64 for P
    char section;               // 'S', 'G', 'D', 'P', 'T'
    char line[88];              // current record; line[80] is NUL
    int32_t column;             // 0-based parse position in the data field
    long p_start;               // file offset of the first P record
    int32_t pline_de;           // DE pointer of the current P record, else 0
    int32_t line_number;        // 1-based record number of the current record
    long file_size;             // bytes in the file, bounds every count read
    int32_t depth;              // nesting of HR_IGESR_GetEntity calls
    int32_t param_state;        // entity parameter cursor (reader private)
    long precord_reads;         // P records read so far
    // Members of groups (402) and subfigure instances (408) converted into
    // objects over the whole file, and the most allowed (0: 100000). Each
    // level of nesting multiplies the members, so a file of a few kilobytes
    // could otherwise ask for millions of objects.
    int64_t members_converted;
    int64_t member_budget;
};

// The members a file's groups and subfigures may give when its context
// sets no budget of its own.
const int64_t HR_IGES_DEFAULT_MEMBER_BUDGET = 100000;
// Whether the conversion stopped because the file's members passed its
// budget (the conversion then returned HR_CANCEL).
int HR_IGESR_BudgetReached(const HR_IGESRFile* pIGESRfile);

int HR_IGESR_Begin(HR_IGESRFile* pIGESRfile);
// Frees the cached entities and the directory (DE_count and files stay).
int HR_IGESR_End(HR_IGESRFile* pIGESRfile);
// *ppDE = the entry of an odd DE pointer 1 .. 2 DE_count - 1.
int HR_IGESR_GetDE(HR_IGESRFile* pIGESRfile, int DE_Pointer, HR_IGESDirEntry** ppDE);
int HR_IGESR_FreeEntity(HR_IGESDirEntry* pDE);
// index[0 .. DE_count-1] = DE pointers sorted by the 0-terminated key list
// (1 type and form, 2 level, 3 colour, 4 entity use, 5 blank status,
// 6 subordinate switch, 7 label and subscript, 8 sequence number).
int HR_IGESR_SortDE(HR_IGESRFile* pIGESRfile, const int* keys, int* index);
// Reads and caches the entry's entity (0 success; HR_NOT_SUPPORTED; -1 the
// P data's type differs; -2 the P record's DE pointer differs; or a parser's
// negative code). The entity stays owned by the entry. An entry asked for
// again while it is read and before its entity exists (a damaged file whose
// references lead back to it) is refused with HR_UNEXPECTED_VALUE.
int HR_IGESR_GetEntity(HR_IGESRFile* pIGESRfile, HR_IGESDirEntry* pDE,
                       HR_IGESEntity** ppEntity);

// The record layer and the parsers (0, 1 at the record delimiter where
// noted, or a negative code).
int HR_IGESR_DetectRecordLength(FILE* pFile, int* record_length);
int HR_IGESR_ReadLine(HR_IGESRFile* pIGESRfile);
int HR_IGESR_ReadStartSection(HR_IGESRFile* pIGESRfile);
// 0, 1 when the section ended early (defaults kept, warnings written).
int HR_IGESR_ReadGlobalSection(HR_IGESRFile* pIGESRfile);
int HR_IGESR_ReadDirectory(HR_IGESRFile* pIGESRfile);
// The integer of a D field (0 when its last column is not a digit); then
// NUL at the field's first column.
int HR_IGESR_GetField(int column, int width, char* line);
// "WARNING line %d  column %d: " + message to the journal (at most 1023
// characters, no line break added).
void HR_IGESR_Warning(HR_IGESRFile* pIGESRfile, const char* format, ...);
int HR_IGESR_SkipBlanks(HR_IGESRFile* pIGESRfile);
int HR_IGESR_ExpectDelimiter(HR_IGESRFile* pIGESRfile);
int HR_IGESR_AtRecordDelimiter(HR_IGESRFile* pIGESRfile);  // 1 yes, 0 no
int HR_IGESR_ReadInt(HR_IGESRFile* pIGESRfile, int optional, int* value);
int HR_IGESR_ReadDouble(HR_IGESRFile* pIGESRfile, int optional, double* value);
int HR_IGESR_ReadInts(HR_IGESRFile* pIGESRfile, int optional, int count, int* values);
int HR_IGESR_ReadDoubles(HR_IGESRFile* pIGESRfile, int optional, int dim, double* values);
int HR_IGESR_ReadHollerithCount(HR_IGESRFile* pIGESRfile, int* count);
int HR_IGESR_ReadChars(HR_IGESRFile* pIGESRfile, int count, char* buffer);
int HR_IGESR_ReadString(HR_IGESRFile* pIGESRfile, int size, char* buffer);
// 13H YYMMDD.HHNNSS, or 15H YYYYMMDD.HHNNSS.
int HR_IGESR_ReadDate(HR_IGESRFile* pIGESRfile, int optional, int* year, int* month, int* day,
                      int* hour, int* minute, int* second);
// Nonzero unless value is positive, odd and value / 2 < DE_count.
int HR_IGESR_IsBadDEPointer(const HR_IGESRFile* pIGESRfile, int value);

// ---- entity records ---------------------------------------------------------
// Each record starts with the entity's composite transform; the fields of
// its type follow in the order below. Arrays live in the record's own heap
// block, behind the fields; everything goes with HR_IGESR_FreeEntity.

struct HR_IGES100 {  // circular arc, in its definition plane
    double center[2], start[2], end[2];
    double z;
};
struct HR_IGESPointers {  // 102 composite curve, 402 associativity
    int32_t count;
    int32_t* de;
};
struct HR_IGES104 {  // conic arc A x^2 + B x y + C y^2 + D x + E y + F = 0
    double coeff[6];
    double start[2], end[2];
    double z;
};
struct HR_IGES106 {  // copious data
    int32_t count;
    double* points;   // forms 1-3: count x 3 doubles
    double* vectors;  // form 3 only: count x 3 doubles, else null
    HR_Nurb* nurb;    // forms 11, 12, 63: the order-2 polyline, else null
};
struct HR_IGESPlane {  // 108 plane, 190 plane surface
    double axis[3][3];   // unit x, y and normal
    double center[3];
    double equation[4];  // A x + B y + C z + D = 0
    int32_t curve;       // 108 closed-curve DE pointer, 0 for none
    HR_NurbSrf srf;      // the bounded bilinear display patch
};
struct HR_IGES110 {
    double start[3], end[3];
};
struct HR_IGESCurve {  // 112, 126: the curve in toolkit form
    HR_Nurb* nurb;
};
struct HR_IGESSurface {  // 114, 128: the surface in toolkit form
    HR_NurbSrf* srf;
};
struct HR_IGES116 {
    double point[3];
};
struct HR_IGES118 {  // ruled surface
    int32_t de1, de2, dirflg, devflg;
    int32_t equal_arc_length;  // 1 for form 0, 0 for form 1
};
struct HR_IGES120 {  // surface of revolution
    double axis_start[3], axis_end[3];
    double sa, ta;
    int32_t generatrix;
};
struct HR_IGES122 {  // tabulated cylinder
    double terminate[3];
    int32_t directrix;
};
struct HR_IGES123 {
    double direction[3];
};
struct HR_IGES124 {
    HR_Xform matrix;
};
struct HR_IGES130 {  // offset curve
    int32_t de, flag, de2, ndim, pf;
    double d1, d2, td1, td2, tt1, tt2;
    double normal[3];
};
struct HR_IGES140 {  // offset surface
    int32_t surface;
    double distance;
};
// A curve of a 141 boundary.
struct HR_IGESBoundaryElement {
    int32_t curve;       // model-space curve
    int32_t reversed;    // 1 when SENSE is 2
    int32_t pref;
    int32_t k;           // parameter-space curves
    int32_t* pcurves;    // k DE pointers: `inner` when k <= 16, else own heap block
    int32_t inner[16];
};
struct HR_IGES141 {
    int32_t surface;
    int32_t count;
    HR_IGESBoundaryElement* elements;
};
struct HR_IGES142 {  // curve on a parametric surface
    int32_t surface;
    int32_t curve;  // model-space curve, 0 when not given
    int32_t pref;   // 2 parameter space, 1 model space, 3 both, 0 none
    int32_t count;  // 1, or 0 when the parameter-space curve is not given
    int32_t* boundaries;
};
struct HR_IGESBounded {  // 143 bounded, 144 trimmed surface, 510 face
    int32_t type;           // 143, 144 or 510
    int32_t surface;
    int32_t boundary_kind;  // 143: 2; 144: N1; 510: 1 outer loop first, 2 none
    int32_t count;
    int32_t* boundaries;    // boundary, curve-on-surface or loop DE pointers
};
struct HR_IGESSolids {  // 184 assembly, 186 manifold solid, 514 shell
    int32_t count;
    int32_t* items;       // 184 items, 186 shell then voids, 514 faces
    int32_t* flags;       // 184 transforms; 186, 514 reversed flags
};
struct HR_IGES308 {  // subfigure definition
    int32_t depth;
    int32_t count;
    int32_t* de;  // unchecked: check with HR_IGESR_GetDE before use
    char* name;   // null when empty
};
struct HR_IGES314 {  // colour definition
    float rgb[3];  // fractions 0 .. 1
    char* name;    // null when absent
};
struct HR_IGES408 {  // singular subfigure instance
    int32_t subfigure;
    double scale;
    double translation[3];
};
struct HR_IGES502 {  // vertex list
    int32_t count;
    double* points;  // count x 3 doubles
};
struct HR_IGESEdge {
    int32_t curve, start_list, start_index, end_list, end_index;
};
struct HR_IGES504 {
    int32_t count;
    HR_IGESEdge* edges;
};
struct HR_IGESLoopElement {
    int32_t curve;
    int32_t reversed;     // 1 where OF is 0
    int32_t no_pcurve;    // 1 when k is 0
    int32_t is_vertex;
    double vertex[3];
    int32_t k;
    int32_t* pcurves;     // `inner` when k <= 16, else own heap block
    int32_t inner[16];
};
struct HR_IGES508 {
    int32_t count;
    HR_IGESLoopElement* elements;
};

// An entity: its composite transform and the fields of its type. The
// fields live in a block of 320 bytes; arrays follow the record.
struct HR_IGESEntity {
    HR_Xform xform;
    union {
        unsigned char fields[320];
        HR_IGES100 e100;
        HR_IGESPointers pointers;  // 102, 402
        HR_IGES104 e104;
        HR_IGES106 e106;
        HR_IGESPlane plane;        // 108, 190
        HR_IGES110 e110;
        HR_IGESCurve curve;        // 112, 126
        HR_IGESSurface surface;    // 114, 128
        HR_IGES116 e116;
        HR_IGES118 e118;
        HR_IGES120 e120;
        HR_IGES122 e122;
        HR_IGES123 e123;
        HR_IGES124 e124;
        HR_IGES130 e130;
        HR_IGES140 e140;
        HR_IGES141 e141;
        HR_IGES142 e142;
        HR_IGESBounded bounded;    // 143, 144, 510
        HR_IGESSolids solids;      // 184, 186, 514
        HR_IGES308 e308;
        HR_IGES314 e314;
        HR_IGES408 e408;
        HR_IGES502 e502;
        HR_IGES504 e504;
        HR_IGES508 e508;
        HR_Block block;            // 150, 152
        HR_Frustrum frustrum;      // 154, 156, 192, 194
        HR_Sphere sphere;          // 158, 168, 196
        HR_Torus torus;            // 160, 198
    };
};

// Analytic curves as exact toolkit curves; the caller's record gets heap
// arrays where its cv or knot is null. dim 2 or 3 (3 at height z).
int HR_IGES_100ToNurb(double z, const double* Center, const double* StartPoint,
                      const double* EndPoint, int dim, HR_Nurb* pNurb);
// 0, 1 (a whole ellipse: trimming failed), or a negative code.
int HR_IGES_104ToNurb(int form, const double* ConicCoeff, double z, const double* StartPoint,
                      const double* EndPoint, int dim, HR_Nurb* pNurb);
// 0, 1 when the points coincide (the record is still filled), or a code.
int HR_IGES_110ToNurb(const double* Point0, const double* Point1, int dim, HR_Nurb* pNurb);

// ----- IGESW.cpp: the IGES writer ---------------------------------------------
//
// Writes an IGES file in one pass: Begin writes the S and G sections,
// entity writers append parameter data with the Put routines and close each
// entity with HR_IGESW_WriteDE (its two D records go straight to the file,
// its P records to the temporary file), and End copies the P records after
// the D section and adds the T record. Every record is 80 columns plus the
// chosen line end.

// Unit systems of the IGES unit flag.
enum { HR_NO_UNITS = 0, HR_MICROINCHES = 11 };

// The writer's context. The caller zero-fills it, fills the group up to
// face_entity, opens pFile ("wb") and pTempFile ("w+b"), and after End
// closes both and removes the temporary file.
struct HR_IGESWFile {
    char file_name[1024];       // G 4
    FILE* pFile;                // borrowed
    char temp_file_name[1024];  // kept for the caller
    FILE* pTempFile;            // borrowed; receives the P records
    int32_t end_of_line;        // 1 CR LF, 2 CR, any other LF
    char sender_product_id[256];    // G 3
    char receiver_product_id[256];  // G 12
    char system_id[256];            // G 5
    char author[256];               // G 21
    char organisation[256];         // G 22
    char preprocessor_version[128]; // G 6, set by Begin
    int32_t year, month, date, hour, minute, second;  // G 25; year 0: now
    int32_t unit_system;        // HR_NO_UNITS .. HR_MICROINCHES
    double scale;               // G 13, > 0
    double tolerance;           // G 19, > 0
    int32_t shell_entity;       // export choices for the kernel bridge
    int32_t face_entity;
    int32_t fit_rationals, fit_high_degree, clamp_end_knots;  // stored only
    // The writer's own state.
    FILE* pStream;              // where records go: pFile or pTempFile
    double max_coordinate;      // G 20
    long max_coordinate_offset; // file offset of the G record holding G 20
    int32_t max_coordinate_written;
    int32_t S_count, G_count, D_count;
    int32_t line_count;         // records of the current section
    int32_t line_length;        // characters in the current record
    int32_t data_width;         // 72, or 64 in the P section
    int32_t P_count_at_DE;      // P records when the previous entity closed
    char parameter_delimiter, record_delimiter;
    char section;
    char line[83];
    int32_t error;              // first write failure, kept for End
};

int HR_IGESW_Begin(HR_IGESWFile* pIGESfile);
int HR_IGESW_End(HR_IGESWFile* pIGESfile);
int HR_IGESW_PutChar(char c, HR_IGESWFile* pIGESfile);
int HR_IGESW_PutInt(int n, HR_IGESWFile* pIGESfile);
// A non-finite value is refused (HR_ILLEGAL_INPUT): IGES has no text for it.
int HR_IGESW_PutDouble(double x, HR_IGESWFile* pIGESfile);
int HR_IGESW_PutDoubles(int n, const double* x, HR_IGESWFile* pIGESfile);
int HR_IGESW_PutText(const char* s, HR_IGESWFile* pIGESfile);
int HR_IGESW_PutHollerith(const char* s, HR_IGESWFile* pIGESfile);
// Number of repaired date fields, or a negative code.
int HR_IGESW_PutDate(int year, int month, int day, int hour, int minute, int second,
                     HR_IGESWFile* pIGESfile);
// "YYMMDD.HHNNSS" into s (14 chars); returns the number of repaired fields.
int HR_IGESW_FormatDate(int year, int month, int day, int hour, int minute, int second,
                        char* s);
// "%.16G" with 'E' as 'D' (".0" inserted when insert_point and the text has
// no '.'; "D0" appended when there is no exponent) into s (32 chars).
void HR_IGESW_FormatDouble(double x, int insert_point, char* s);
int HR_IGESW_FlushLine(HR_IGESWFile* pIGESfile);
int HR_IGESW_SetSection(char letter, HR_IGESWFile* pIGESfile);
int HR_IGESW_WriteStartSection(HR_IGESWFile* pIGESfile);
int HR_IGESW_WriteGlobalSection(HR_IGESWFile* pIGESfile);
int HR_IGESW_PutMaxCoordinate(HR_IGESWFile* pIGESfile);
// The entity's DE pointer (odd, > 0) or a negative code.
int HR_IGESW_WriteDE(HR_IGESDirEntry* pDE, HR_IGESWFile* pIGESfile);
int HR_IGESW_GetTolerance(const HR_IGESWFile* pIGESfile, double* tolerance);
int HR_IGESW_UpdateMaxCoordinate(int count, const double* values, HR_IGESWFile* pIGESfile);

// B-spline entities. Every output of GetCurveProperties may be null.
int HR_IGESW_GetCurveProperties(const HR_Nurb* pNurb, double tolerance, int* is_linear,
                                int* is_planar, int* is_closed, int* is_periodic,
                                double* max_coordinate, double* normal);
// 1 when the record is non-rational or all its count weights are equal.
int HR_IGESW_IsPolynomial(int dim, int is_rat, int count, const double* cv);
// The entity's DE pointer (> 0), 0 when written as a null entity, or a code.
int HR_IGESW_WriteCurve(const HR_Nurb* pNurb, int reverse, int swap_xy, int is_planar,
                        int is_closed, int is_periodic, double max_coordinate,
                        const double* normal, HR_IGESDirEntry* pDE, HR_IGESWFile* pIGESfile);
int HR_IGESW_WriteSurface(const HR_NurbSrf* pNurbSrf, const int* reverse, int swap_uv,
                          const int* is_closed, const int* is_periodic, double max_coordinate,
                          HR_IGESDirEntry* pDE, HR_IGESWFile* pIGESfile);
// IGES colour numbers 1 black .. 8 white. GetColorNumber returns 1 when a
// component was clamped to 0 .. 1; GetColorRGB 0 for 1 .. 8, 1 below, 2 above
// (both white).
int HR_IGESW_GetColorNumber(float red, float green, float blue, int* number);
int HR_IGESW_GetColorRGB(int number, float* red, float* green, float* blue);

// ----- IGESR.cpp: IGES report texts --------------------------------------------
// The Global section as 25 lines and the stored Start lines, each handed to
// callback(user, line). Both return 0 and do nothing without a context.
typedef void (*HR_IGESReportCallback)(void* user, const char* line);
int HR_IGESR_ReportGlobalSection(const HR_IGESRFile* pIGESRfile, void* user,
                                 HR_IGESReportCallback callback);
int HR_IGESR_ReportStartSection(const HR_IGESRFile* pIGESRfile, void* user,
                                HR_IGESReportCallback callback);

// ----- HRI.cpp: IGES directory lines --------------------------------------------
// s (size bytes, always terminated) = sFormat with each % code replaced by a
// field of pDE, or by its column heading when pDE is null: n name, b blank
// status, u entity use, s subordinate, h hierarchy, c colour, t type, f form,
// d sequence number, v level, x transform, l label, _ subscript, %% a '%'.
int HR_IGESR_FormatDE(const HR_IGESDirEntry* pDE, const char* sFormat, char* s, size_t size);
