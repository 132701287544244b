// scene.h: the scene: object headers, the object-class table and its slots,
// the scene and undo-pool lists, user strings and the kernel-object class's
// header.
#pragma once
#include <cstdint>

#include "app/callbacks.h"

// ---- scene headers and the object-class table -------------------------------

struct Viewport;    // a viewport window's record (display)
struct WorldBox;    // an object's world bounding box (display)
struct RenderMesh;  // triangles of an object for rendering (kernel bridge)
struct SceneChunk;  // an object chunk of the older scene file (files)
struct AxisFrame;   // an origin and two unit axes

// A named piece of data attached to a header, newest first.
struct UserString {
    UserString* next;
    char* name;    // heap copy, owned
    int size;      // bytes of data
    void* data;    // heap block filled by the caller, owned by the attachment
};

enum {
    HEADER_SELECTED = 1,  // flag bit 0: the object is selected
    HEADER_IN_UNDO = 2,   // flag bit 1: the header waits in the undo pool
};

// The common prefix of every scene object; a class's record starts with it
// and continues with the class's own data.
struct Header {
    Header* next;              // the older header of the same list
    Header* prev;              // the newer header of the same list
    char* strings[3];          // heap strings owned by the header (or null)
    UserString* user_strings;  // attachments, owned
    int32_t value;             // a class-defined integer kept with the object
    int16_t class_index;       // index into ClassTable
    int32_t layer;             // layer number
    uint8_t color[4];          // red, green, blue and a fourth byte
    uint32_t flags;            // HEADER_SELECTED, HEADER_IN_UNDO
    void* display;             // the class's display data (chain of Dlists ...)
};

// The operations of one object class. Every slot is filled by the class's
// register routine; a result of 0 means no or failure unless noted.
struct ClassRecord {
    char* name;  // heap copy; matched by FindClassByName
    int (*free_object)(Header* h);  // unlinks and frees header and class data
    int (*drop_dlist)(Header* h, Viewport* v);
    int (*deletable)(Header* h);
    Header* (*duplicate)(Header* h);  // a new unlinked copy
    int (*reset_dlist)(Header* h, Viewport* v);
    int (*build_dlist)(Header* h, Viewport* v);
    int (*draw)(Header* h, Viewport* v, InterruptTest stop);
    int (*draw_selected)(Header* h, Viewport* v, InterruptTest stop);
    int (*dynamic_draw)(Header* h, Viewport* v, InterruptTest stop, PointFunction f, void* data,
                        int kind, int flag);
    int (*select_region)(Header* h, Viewport* v, void* region, const double* c0,
                         const double* c1, int select);
    int (*world_box)(Header* h, WorldBox* box);
    int (*screen_rect)(Header* h, Viewport* v, double* rect4);
    int (*can_transform)(Header* h, PointFunction f, void* data, int kind, int flag);
    int (*transform)(Header* h, PointFunction f, void* data, int kind, int flag);
    int (*write_chunk)(Header* h, void** buffer, int* size);
    Header* (*read_chunk)(SceneChunk* chunk);
    int (*get_frame)(Header* h, AxisFrame* frame);
    int (*get_render_mesh)(Header* h, RenderMesh* mesh);
    int (*points_on)(Header* h);
    int (*points_off)(Header* h);
    int (*points_shown)(Header* h);
    int (*get_points)(Header* h, double** points, uint8_t** selected, int* count);
    int (*release_points)(Header* h, double** points, uint8_t** selected, int* count);
    int (*select)(Header* h);
    int (*deselect)(Header* h);
    int (*pick_nearest)(Header* h, Viewport* v, const double* screen_point, double tolerance,
                        double* distance);
    int (*select_rect)(Header* h, Viewport* v, const double* c0, const double* c1, int* result);
};

enum { CLASS_TABLE_CAPACITY = 25 };

extern ClassRecord* ClassTable;  // CLASS_TABLE_CAPACITY records, owned
extern int ClassCount;           // classes registered
extern Header* FirstHeader;      // newest header of the scene
extern Header* UndoHeader;       // newest header of the undo pool

int CreateClassTable(void);
// The next free class index, or -1 (with a console message) when all
// CLASS_TABLE_CAPACITY are taken.
int NextClassIndex(void);
int FindClassByName(const char* name);  // -1 when no class has the name
void FreeClassTable(void);

void UnlinkHeader(Header* h);
void HookupHeader(Header* h);
void CreateHeader(Header* h);
void DeleteHeader(Header* h);
void AddObjectToScene(Header* h);
void FreeHeader(Header* h);
void FreeAllHeaders(void);
// The duplicate slot: a new unlinked copy that carries everything the
// source carries (its class data and the common attributes below).
Header* DuplicateObject(Header* h);
// The end of every duplicate slot: the attributes every header carries, from
// `from` onto the new `copy` (whose own names and user strings are dropped
// first): the three names, the user strings in their order, the value,
// layer, colour and the selected bit, so that no transform or copy loses
// data. The copy, or null (the copy freed) when memory ran out.
Header* FinishDuplicate(Header* copy, const Header* from);
// An in-place edit made undoable: a copy of the object takes its place in
// the scene inside the running undo record (the original waits in the undo
// pool), with all the original's attributes. The caller edits the copy, so
// Undo brings the original back and Redo the edited copy. Null, with the
// original left as it was, when no copy can be made.
Header* ReplaceByCopy(Header* h);

void DrawObjectInAllViewports(Header* h);
void RegenObjectDisplayLists(Header* h);
void DrawSelectedObjects(void);
void RegenSelectedObjects(void);

int ArePointsOn(Header* h);
int PointsOff(Header* h);
int PointsOn(Header* h);

// The attachment of that name, made (zero-filled, at the head) when missing;
// null when memory runs out.
UserString* AddUserString(Header* h, const char* name);
UserString* FindUserString(Header* h, const char* name);
void RemoveUserString(Header* h, UserString* s);
void FreeUserStrings(Header* h);

// The nk_object class's header (kernel bridge): the prefix, whose display
// data is the root of the object's display tree, then the cached render mesh.
struct NkObjectHeader {
    Header h;
    int32_t density;        // constant-parameter density of the display tree
    double* points;         // render mesh: 3 doubles per vertex (owned)
    double* vertex_normals; // 3 doubles per vertex
    double* vertex_u;       // one value per vertex
    double* vertex_v;       // one value per vertex
    int32_t* faces;         // 3 vertex indices per triangle
    double* face_normals;   // 3 doubles per triangle
    int32_t point_count;    // 0 while no render mesh is cached
    int32_t face_count;
};
extern int NkObjectClassIndex;  // -1 until the kernel-object class registers
// Frees the cached render mesh (arrays null, counts 0).
void FreeNkObjectRenderMesh(NkObjectHeader* k);
// Registers the kernel-object class (index 1), starts the kernel and
// registers its debug commands; 1 (kernel bridge).
int InitNkObjectClass(void);
// Bezier display lists of an nk_object header's display tree (kernel bridge).
void FreeAllBezlists(Header* h);
void RebuildBezlists(Header* h);
// The Header of the scene object a kernel object belongs to, or null.
Header* GetNkObjectHeader(void* ob);

// Message boxes for consistency failures: without caption, owned by the
// main window or by nobody.
void ShowErrorBox(const char* text);
void ShowErrorBoxNoOwner(const char* text);
// Deselects what a selection prompt of the finished command picked.
void ReleasePromptSelection(void);
// The class operation deselect, then the object redrawn; its result.
int Deselect(Header* h);
// -1 when the object does not show control points, else how many are selected.
int CountSelectedPoints(Header* h);
