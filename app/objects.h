// objects.h: the object classes registered at start-up, the Point and
// Spotlight classes with the records the model file reads and writes, and
// the class slots several classes share.
#pragma once
#include <cstdint>
#include <cstdio>

#include "app/callbacks.h"
#include "app/scene.h"

// ---- object classes registered at start-up -----------------------------------------

void RegisterMeshClass(void);       // class 0 and the mesh commands
void RegisterSpotlightClass(void);  // class 2
void RegisterPointClass(void);      // class 3

// ---- object records and services the model file reads and writes ---------------
// (the Point, Spotlight and Mesh classes, the kernel-object display tree and
// the selection prompt, each built in its own source)

// A cone: base centre and axes, radius and height; the apex is centre +
// height * unit(x cross y). Eleven doubles, 88 bytes.
struct ConeRecord {
    double center[3];
    double x[3];
    double y[3];
    double radius;
    double height;
};
// The Point class's object: the header, then the point.
struct PointObject {
    Header h;
    double point[3];
};
// The Spotlight class's object: the header, the cone, the hotspot and the
// outline (34 segments of two points each, owned).
struct SpotlightObject {
    Header h;
    ConeRecord cone;
    double hotspot;
    double* outline;
    int32_t segment_count;
};
// New unlinked objects on the current layer, white; null when they cannot be made.
Header* NewPointObject(const double* point);
Header* NewSpotlightObject(const ConeRecord* cone);
// A Mesh object as the chunk 0x00100011 (1 written), and read from a chunk
// whose typecode was read: the new Header linked and drawn, or null.
struct HR_ChunkHeader;
int WriteMeshChunk(Header* h, FILE* file);
Header* ReadMeshChunk(HR_ChunkHeader* chunk, FILE* file);
// 0 when something is selected (at once, or picked until Enter), -1 on cancel.
int SelectObjectsPrompt(int points);

// ---- Point and Spotlight classes, screen tests of their slots ------------------

struct ScreenSegment;
// The older scene file's object chunk handed to a class's read slot.
struct SceneChunk {
    int32_t unused;
    int32_t length;  // bytes of data
    void* data;
};
extern int PointClass;      // class index of Point, -1 until registered
extern int SpotlightClass;  // class index of Spotlight, -1 until registered
// Set while printing or metafile output draws objects through their dynamic
// draw: the classes then select no pen of their own.
extern int PrintOutputActive;
int PointCommand(void);      // "Point"
int SpotlightCommand(void);  // "Spotlight"
int SetHotspotCommand(void); // "SetHotspot"
// The cone input (base point with the option "Vertical", then the rest of
// the cone): 1 with the record filled, 0 on cancel.
struct CylinderSpec;
int GetCone(CylinderSpec* out);
// Draws a spotlight's display list of the viewport in its colour.
void PaintSpotlight(Header* h, Viewport* v);
// A frame followed by a radius along x and a height along the normal (a
// cone record) mapped in place; returns it.
ConeRecord* TransformFrameRadiusHeight(ConeRecord* cone, PointFunction f, void* data, int swap);
ConeRecord* TransformConeRecord(ConeRecord* cone, PointFunction f, void* data, int swap);
// Screen tests (NearestDlistLine, FindLineInRect ...): see the hit tests below.
// The pick slot over an object's display list (h->display) for the
// viewport: the click (window rows) within the tolerance of a line.
struct Dlist;
int PickDlistNearest(Header* h, Viewport* v, const double* click, double tolerance,
                     double* distance);
// 1 when a line of the list touches the rectangle of two corners in window rows.
int DlistLinesInRect(Dlist* d, Viewport* v, const double* c0, const double* c1);
// The reset slot of a class whose display data is its Dlist chain: the
// viewport's list emptied (its valid word kept); 0 for a null header.
int ResetObjectDlist(Header* h, Viewport* v);
// The screen-rectangle slot of such a class: its list's box for the
// viewport as four doubles; 0 without a list.
int DlistScreenRect(Header* h, Viewport* v, double* rect4);
// Slots several classes fill alike: set and clear the selected bit (1);
// no control points (all outs cleared, 0).
int SelectObjectFlag(Header* h);
int DeselectObjectFlag(Header* h);
int NoControlPoints(Header* h, double** points, uint8_t** selected, int* count);
// Little-endian doubles of the older scene file's chunks.
void PutChunkDoubles(uint8_t* out, const double* v, int n);
void GetChunkDoubles(const uint8_t* in, double* v, int n);
