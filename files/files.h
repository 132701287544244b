// files.h: the file commands and the import and export of files: the
// native model file, the document name and title, the recent-file list,
// printing and the drawing-file converter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/wintypes.h"

struct Header;
struct HR_ChunkHeader;

// Sets the main window's title from DocumentName and adds the document to
// the recent files; 1.
int UpdateTitleBar(void);
// The drawing-file converter, made at start-up and freed at shut-down.
void InitDwgImport(void);
void FreeDwgImport(void);
// Asks whether to save a changed model (IDYES, IDNO or IDCANCEL); IDNO
// without asking when the scene is empty.
int AskSaveChanges(void);
// The command "Save": 1 saved, 0 not saved.
int Save(void);
// The command "Open": reads its path with NextQuotedToken; 1 opened.
int OpenFile(void);
// The recent-file list of the settings file, read at start-up and written
// back (and freed) at shut-down.
void ReadRecentFiles(void);
void WriteRecentFiles(void);
// The print set-up's device mode and device names, null while none.
extern HGLOBAL PrinterSetupBlocks[2];

// ---- the document -------------------------------------------------------------

enum { PATH_SIZE = 501 };  // a path of at most 500 characters and its terminator

// DocumentName (app.h) is the open document's path, "Untitled.3dm" while it
// has none. 1 while Merge reads a file: readers then link new objects with
// CreateHeader (undoable) instead of HookupHeader.
extern int MergeInProgress;

// The commands "New", "SaveAs", "Merge" (also "Import") and "Export":
// 1 done, 0 cancelled or failed.
int NewFile(void);
int SaveAs(void);
int MergeFile(void);
int ExportFile(void);

// 1 when the name begins with "Untitled." in any case.
int IsUntitled(const char* name);
// 1 when the path names a regular file that can be opened for reading.
int FileExists(const char* path);
// File type by extension: 0 ".3dm", 1 ".igs", 2 ".dwg", 3 ".dxf", 4 ".3ds",
// 5 ".raw", 6 ".scn", 7 ".3do", 8 ".nk", 9 ".ai", 10 ".obj", -1 other.
int FileTypeFromExtension(const char* path);
// 1 when the file's first five bytes are "SCN20" in any case.
int IsSCN20File(const char* path);
// 1 when longer than 3 characters with ":" and "\" as its 2nd and 3rd.
int IsFullPath(const char* path);
// 0 when the path's extension is `extension` (no dot) in any case, else 1.
int HasExtension(const char* path, const char* extension);
// Maps the layers added since old_count onto old layers of the same name
// (any case) and moves the objects' layer numbers with them.
void MergeLayers(int old_count);

// Depth-first walks of a kernel object's parts: the number of parts of
// part's class met before part (-1 when it is not there), and the part of
// the class with that number (null when there is none or n < 0).
int FindSubObjectIndex(void* ob, void* part);
void* FindSubObject(void* ob, int class_id, int n);

// ---- recent files ----------------------------------------------------------------

extern struct List RecentFileList;  // heap paths, newest first
extern int RecentFileMax;           // settings "RecentFiles", "Max" (default 10)
extern int RecentFileMenuCount;
// Puts a titled document's path first in the list (once) and cuts the list
// to RecentFileMax.
void AddRecentFile(const char* path);
void TrimRecentFiles(void);
// Menu ids 120 to 130: queues Open "<path>" for that entry; 1 queued.
int OpenRecentFile(int id);
// The File popup: the recent files after "E&xit" (id 109).
void BuildRecentFileMenu(HMENU popup);

// ---- the native model file -------------------------------------------------------

// Writes the scene (only the selected objects without shown control
// points, with selected_only) with its layers, named planes and views and
// viewports: 1 written; 0 with a message and the old file unchanged.
int WriteModelFile(const char* path, int selected_only);
// Reads a model file into the document (merge: the viewports are skipped,
// layer numbers offset): 1 read to its end, 0 when it is no model file or
// only part of it could be read, HR_CANCEL when stopped.
int ReadModelFile(const char* path, int merge);
// The kernel-object hooks of the model file.
int WriteNkAppData(void* ob, uint32_t typecode, FILE* file);
int ReadNkAppData(uint32_t typecode, uint32_t data_typecode, int nested, Header** header,
                  FILE* file);
int AttachNkDisplayNode(void* ob, int nested, Header* header);
struct UserString;
int WriteUserStrings(Header* h, HR_ChunkHeader* chunk, FILE* file);
UserString* ReadUserString(HR_ChunkHeader* chunk);

// ---- readers and writers of the other formats ---------------------------------------
// Readers take a path, writers a path and the selected-only flag; 1 done.

int ImportIGES(const char* path);
int ExportIGES(const char* path, int selected_only);
// Pieces the IGES import shares with the solid layer's "readiges".
struct HR_IGESRFile;
struct HR_IGESDirEntry;
// The journal name of an IGES file: the path with the extension of its
// last component (a "." that does not start it) replaced by ".log".
void IgesLogName(const char* path, char* out, size_t size);
// A rule of 78 "=" and a line end.
void WriteIgesJournalRule(FILE* journal);
// The Start and Global sections, each closed by a rule, then the directory
// entries sorted by blank status, entity use, subordinate switch, level,
// colour, type and form and DE number under a column heading; with
// `counted` the directory title carries the entry count and an empty
// directory lists no heading.
void WriteIgesJournalSections(HR_IGESRFile* rf, FILE* journal, int counted);
// Whether an entry is independent geometry the import converts (the solid
// assemblies our shells are written as included).
int IgesImportsEntry(const HR_IGESDirEntry* pDE);
// An imported kernel object tidied by class: splines and curves
// reparametrised and rescaled, surfaces reparametrised by length, faces cut
// to their outer loop's knot box first.
void TidyImportedNkObject(void* ob);
// The most objects the nested groups and subfigures of one IGES file, and
// the entities inside the inserts of one drawing, may give on import (0:
// 100000 each); the import stops there with a message.
extern int64_t IgesImportMemberBudget;
extern int64_t DwgImportInsertBudget;
int ReadDWGFile(const char* path);
int ReadDXFFile(const char* path);
int WriteDXFFile(const char* path, int selected_only);
int Read3DSFile(const char* path);
int Write3DSFile(const char* path, int selected_only);
int ReadRawFile(const char* path);
int WriteRawFile(const char* path, int selected_only);
int ReadOldScene(const char* path);
int ReadOldObject(const char* path);
int ReadNkStreamFile(const char* path);
int WriteNkStreamFile(const char* path, int selected_only);
int ReadAIFile(const char* path);
int WriteOBJFile(const char* path, int selected_only);
// "writeOBJFile" (registered by the solid-modelling layer): picks faces and
// writes them; closes the layer's command bracket before it returns.
int WriteOBJFileCommand(void);
// An older "SCN20" model file, opened or merged.
int OpenScene(const char* path);

// ---- chunk typecodes of the model file ---------------------------------------------

enum : uint32_t {
    TCODE_CURRENT_LAYER = 0x80400025,    // short: the current layer
    TCODE_LAYER = 0x00400010,            // container: one layer
    TCODE_LAYER_NAME = 0x00400011,       // string
    TCODE_COLOR = 0x80400001,            // short: layer r | g << 8 | b << 16; object
                                         // red, green, blue, shine in bytes 0 to 3
    TCODE_LAYER_SHOW = 0x80400012,       // short flags of a layer
    TCODE_LAYER_PICK = 0x80400030,
    TCODE_LAYER_FLAG3 = 0x80400031,
    TCODE_LAYER_FLAG4 = 0x80400032,
    TCODE_TRANSPARENCY = 0x80400004,     // short: the Header's integer value
    TCODE_TEXTURE_NAME = 0x00400002,     // string
    TCODE_BUMP_NAME = 0x00400003,        // string
    TCODE_NAMED_CPLANE = 0x02000004,     // container
    TCODE_NAMED_VIEW = 0x02000005,       // container
    TCODE_VIEWPORT = 0x02000006,         // container
    TCODE_NAME = 0x02000001,             // string
    TCODE_VIEW_RECORD = 0x02000002,      // 72 bytes
    TCODE_CPLANE_RECORD = 0x02000003,    // 88 bytes
    TCODE_SHOW_GRID = 0x82000007,        // short flags
    TCODE_SHOW_GRID_AXES = 0x82000008,
    TCODE_SHOW_WORLD_AXES = 0x82000009,
    TCODE_VIEWPORT_PLACEMENT = 0x0200000A,  // four doubles
    TCODE_TRACE_BITMAP = 0x0200000B,     // 88-byte placement, then the file name
    TCODE_SNAP_SIZE = 0x0200000C,        // double
    TCODE_CLIP_DISTANCE = 0x0200000D,    // double
    TCODE_SPOTLIGHT = 0x00800001,
    TCODE_POINT = 0x00100001,
    TCODE_MESH = 0x00100011,
    TCODE_RENDER_MESH = 0x00100014,
    TCODE_LAYER_INDEX = 0xA0000001,      // short: the object's layer
    TCODE_USER_STRING = 0x40000001,      // name length, data size, name, data
};

// ---- exchange.cpp ---------------------------------------------------------------------
struct RenderMesh;
// 1 when a writer takes the object (all, or with selected_only those
// selected without shown control points) and its class gives a render mesh
// with points and faces, which *mesh then holds (the object keeps it).
int GetExportMesh(Header* h, int selected_only, RenderMesh* mesh);
// 1 when a writer takes the object: all, or with selected_only those
// selected without shown control points.
int IsExportCandidate(Header* h, int selected_only);
// Before a writer whose file would hold nothing: 1 when some object it takes
// passes `writable`; else it says so (the format's name and the kinds its
// files hold, as "OBJ" and "trimmed surfaces and solids") and 0, and the
// writer leaves no file.
int CheckSomethingToWrite(const char* path, int selected_only, bool (*writable)(Header*),
                          const char* format, const char* kinds);
// The objects a mesh writer (raw, DXF, 3DS) takes: those with a render
// mesh; and those the kernel-object writer (NK) takes.
bool HasExportMesh(Header* h);
bool HasNkObject(Header* h);
extern const char kMeshKinds[];  // "meshes, surfaces and solids"
extern const char kNkKinds[];    // "curves, surfaces and solids"
// Links an object a reader made (undoable while merging), builds its
// display lists and draws it.
void LinkReadObject(Header* h);
// The name of the object's layer ("0" when it has none).
const char* LayerNameOf(const Header* h);
// Every export writes through a temporary that replaces its target only
// when complete (platform/safefile.h), and says why when it cannot. message
// is the format's own words for the failure, a printf format of the path
// (its line end and closing full stop optional); the console line adds the
// system's reason and what became of the old file:
// "<message>. <reason>; the old file is kept." (the reason alone when there
// was no old file).
struct SafeFile;
// Starts the write of path: 1 with sf->file to write, else 0 and the message.
int BeginFileWrite(SafeFile* sf, const char* path, const char* mode, const char* message);
// Ends it: 1 when the target holds the new file, else 0 and the message (a
// write error of the stream included).
int FinishFileWrite(SafeFile* sf, const char* path, const char* message);
// The message of a failed write and what became of the old file.
void ReportFailedWrite(const char* message, const char* path, const SafeFile* sf);

// ---- stlcheck.cpp ---------------------------------------------------------------------
// Whether the scene (or its selected objects without shown control points)
// holds a closed NURBS solid that an STL export could take: 1 when one
// does; message boxes tell about the objects that do not qualify.
int CheckSTLExportable(void* unused, int selected_only);

// ---- scn20.cpp ------------------------------------------------------------------------
struct Viewport;
struct SceneChunk;
// Writes the viewports and objects as an "SCN20" file and names the
// document after it: 1, or 0 when the file cannot be created.
int SaveScene(const char* path);
// A new heap record of 192 bytes describing the viewport (*size 192): 1,
// or 0 when memory runs out.
int MakeViewport20Record(Viewport* vp, void** record, int* size);
// A new viewport from such a record, or null (with a message) for a record
// of another size or a view that cannot be drawn.
Viewport* ReadViewport20Record(SceneChunk* chunk);

// ---- ai.cpp: Illustrator paths ----------------------------------------------------------
struct NK_CURVE;
// Receives each finished path's curve (and owns it); 0 stops the import.
typedef int (*AICurveRoutine)(NK_CURVE* crv, void* user);
// Reads the painted paths of an open Illustrator stream, handing each as
// one curve in z = 0 to routine. 0 when read, -1 without "%%EndSetup", on
// a failed allocation or when routine answered 0.
int ImportAIPaths(FILE* file, AICurveRoutine routine, void* user);
// Adds the curve to the scene, drawn and undoable; 1.
int AddAIPathToScene(NK_CURVE* crv, void* user);

// ---- obj.cpp: OBJ export of trimmed faces ---------------------------------------------
struct NK_FACE;
// One face: its loops as "curv2" polylines flattened within the angle
// (radians), the "surf", its trim and hole lines and "end". The loops are
// numbered on from *curve_counter, which is raised by each. 0, or -1 after
// a failed write, a failed flattening or a number that is not finite.
int WriteOBJFace(NK_FACE* face, int* curve_counter, FILE* f, double angle);
// A face, or every face of a shell (all attempted; the last face's
// result). Other objects write nothing: 0.
int WriteOBJObject(void* ob, int* curve_counter, FILE* f, double angle);

// ---- dwg.cpp ---------------------------------------------------------------------
struct DwgExport;
// The DWG converter's geometry callback: user_data points at the count of
// scene objects added, raised for each. Always 0.
int AddDwgGeometry(intptr_t user_data, DwgExport* record);

// ---- views drawn on other devices (viewout.cpp) ------------------------------------

struct Viewport;
// A cleared working copy of the view of from drawing on hdc in an area of
// width x height device units, showing the same part of the model; its
// projection set up. 0 for a bad size.
int SetUpOutputView(Viewport* copy, const Viewport* from, HDC hdc, int width, int height);
// The object drawn on the copy's device through its class's dynamic draw
// (unmoved); the caller has selected the pen and brush.
int DrawOutputObject(Header* h, Viewport* copy);
// The colour of the object's layer.
COLORREF LayerColorOf(Header* h);

// ---- Windows metafile output (wmf.cpp) ----------------------------------------------

struct LOGFONT;
// Sheet (inches) and target resolution of "WMF" and "QWMF": 3.5 x 10, 600.
extern double WMFSheetWidth, WMFSheetHeight;
extern int WMFDotsPerInch;
// The annotation font (no face name until one is chosen) and the text
// height of arrows in metafile units.
extern LOGFONT WMFFont;
extern int WMFArrowTextHeight;
// 1 for a Point carrying "ZkAnnotateDot", 2 for one carrying
// "ZkAnnotateArrow", else 0.
int GetAnnotationKind(Header* h);
int CountAnnotations(void);
// The viewport's wireframe as a metafile on disk at path: extents (two
// ints) in metafile units fitted to the sheet at dpi; highlight draws grey
// with the selection black. Null for a size that is not positive, extents
// beyond the format's 16 bits, or a file that cannot be written.
typedef struct ZkMetaFile* HMETAFILE;
HMETAFILE MakeViewMetafile(Viewport* vp, int dpi, double width, double height, int* extents,
                           int* spare, const char* path, int highlight);
void DrawMetafileByLayer(Viewport* copy, int dpi);
void DrawMetafileHighlighted(Viewport* copy, int dpi);
// The 22-byte placeable header (bounding box 0, 0, width, height; units per
// inch dpi; XOR checksum) followed by the metafile; 1 written, 0 when a
// file cannot be opened or written.
int WritePlaceableMetafile(const char* metafile, const char* target, int width, int height,
                           int dpi);
int WMFCommand(void);         // "WMF"
int QWMFCommand(void);        // "QWMF"
int SetWMFResCommand(void);   // "SetWMFRes"
int SetWMFFontCommand(void);  // "SetWMFFont"

// ---- printing (print.cpp) ------------------------------------------------------------

// 1 when the last printout printed all viewports.
extern int PrintAllViewports;
int PrintCommand(void);       // "Print": 1 printed, 0 cancelled or impossible
int PrintSetupCommand(void);  // "PrintSetup": 1
// The copy's construction grid and axes with the thin and thick pens.
void PrintViewportGrid(Viewport* copy, HGDIOBJ thin, HGDIOBJ thick);
// 0 for an error code whose low 16 bits are set; else dispatches the
// waiting messages and answers 1.
BOOL PrintAbortProc(HDC hdc, int error);
// A device context for the printer the kept settings name, or null when
// no printer has been chosen yet.
HDC GetDefaultPrinterDC(void);
