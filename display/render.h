// render.h: the shaded renderers: render-mesh preparation, the quick
// renderer, the full renderer with its lights, shadow maps, textures and
// transparency and the render commands.
#pragma once
#include "app/meshclass.h"
#include "app/objects.h"
#include "display/display.h"

// rendermesh.cpp: render-mesh preparation shared by both shaded renderers.
// The work arrays: per vertex the rounded screen point, the sub-pixel point
// (two doubles), the outcode (1 left, 2 right, 4 below row 0, 8 beyond the
// last row, 16 nearer than nearlimit), the needed flag, the 16.16 depth, the
// eye depth and the shade; per face its class (0 facing, 1 back, 2
// degenerate or unsound). All arrays or none are present.
struct RenderWorkBuffers {
    ScreenPixel* screen;
    double* subpixel;
    uint8_t* outcodes;
    uint8_t* face_classes;
    uint8_t* needed;
    int32_t* fixed_depths;
    double* eye_depths;
    int32_t* shades;
    int vertex_capacity, face_capacity;
};
// (Re)allocates every array for exactly these capacities; 1, or 0 with no
// arrays and capacities 0.
int AllocRenderWorkBuffers(int vertex_capacity, int face_capacity);
int GrowRenderWorkBuffers(int vertex_count, int face_count);
void GetRenderWorkBuffers(RenderWorkBuffers* out);
// Fetches the arrays, grown first when the mesh is larger; 0 when they
// cannot be had (the mesh is then skipped).
int PrepareRenderWorkBuffers(const RenderMesh* mesh, RenderWorkBuffers* out);
// A heap copy of size bytes; null for a null source, size 0 or no memory.
void* DuplicateMemory(const void* source, size_t size);
// Face classes and needed flags of a mesh seen from the viewport; faces that
// name missing points or hold points that are not finite get class 2.
void ClassifyFaces(const Viewport* vp, const RenderMesh* mesh, uint8_t* classes, uint8_t* needed);
// PrepareRenderWorkBuffers, ClassifyFaces into the buffers' classes and
// needed flags, then ProjectVertices at the viewport's depth range (only
// the needed points while back faces are culled); 0 when the buffers
// cannot be had.
int PrepareRenderFaces(const Viewport* vp, const RenderMesh* mesh, RenderWorkBuffers* w, int fixed,
                       int eye);
// True for face f that a renderer passes over: class 2, or class 1 (facing
// away) while back faces are culled.
bool SkipRenderFace(const RenderWorkBuffers* w, int f);
// trunc(dot(unit(camera - target), normal) x levels) per vertex.
void ShadeVertices(const Viewport* vp, int point_count, const double* vertex_normals,
                   int32_t* shades, double levels);
// Projects every vertex (only those flagged in `needed` when it is given):
// sub-pixel and screen points, outcodes, and the 16.16 depths (fixed) and
// eye depths (eye) when asked.
void ProjectVertices(const Viewport* vp, const RenderMesh* mesh, const RenderWorkBuffers* w,
                     int fixed, int eye, double near, double scale, const uint8_t* needed);
void ProjectNeededVertices(const Viewport* vp, const RenderMesh* mesh,
                           const RenderWorkBuffers* w, int fixed, int eye, double near,
                           double scale);
// DepthNear and DepthScale (span / (far - near)) of the visible scene; 1, or
// 0 when there is nothing visible in front of the camera.
int SetupDepthRange(Viewport* vp, double span);

// quickrender.cpp: the quick renderer. A vertex of a triangle or clipped
// polygon: pixel, 16.16 palette index and depth, outcode, sub-pixel point
// and world point.
struct QuickVertex {
    int32_t x, y;
    int32_t colour;
    int32_t depth;
    int32_t outcode;
    double sx, sy;
    double point[3];
};
// One z-tested span of columns round(left)..round(right) - 1 (16.16 ends);
// equal depths pass, so the later surface wins.
void DrawQuickSpan(uint8_t* row, uint16_t* zrow, int32_t left_x, int32_t right_x,
                   int32_t left_colour, int32_t right_colour, int32_t left_depth,
                   int32_t right_depth);
// Fill routines of the viewport QuickRender is drawing; vertices inside.
void FillQuickTriangle(const QuickVertex* A, const QuickVertex* B, const QuickVertex* C);
void FillQuickPolygon(const QuickVertex* v, int n);
int CalcClipInt(const QuickVertex* P, const QuickVertex* Q, int side, QuickVertex* out);
int ClipQuickPolygon(const QuickVertex* in, int count, QuickVertex* out, int* out_count);
int ZClipQuickEdge(const QuickVertex* P, const QuickVertex* Q, QuickVertex* out, double near,
                   double scale);
void SutherlandHodgmanClip(const QuickVertex* A, const QuickVertex* B, const QuickVertex* C,
                           double near, double scale);
// The object's class record, or null for a header of no known class.
const ClassRecord* RenderClassOf(const Header* h);
// The object's render mesh; 1 only when it has points, faces and normals.
int GetObjectRenderMesh(Header* h, RenderMesh* mesh);
int QRender1Command();
int QRenderCommand();
int QRenderAllCommand();

// renderer.cpp: the full renderer.
// One vertex while a triangle is clipped and filled: rounded and sub-pixel
// position, eye depth, texture coordinates, outcode, world point, normal.
struct RenderVertex {
    double x, y;
    double sx, sy;
    double depth;
    double u, v;
    int32_t outcode;
    double point[3];
    double normal[3];
};
// A pixel of a transparent object waiting to be blended in.
struct TransparentFragment {
    TransparentFragment* next;
    uint16_t column;
    uint16_t depth;
    uint8_t red, green, blue, transparency;
};
// The object being drawn: colour 0..255, shine (0: no highlight), the
// transparency attribute (0 opaque) and its loaded pictures or null.
struct RenderObjectState {
    double colour[3];
    double shine;
    int32_t transparency;
    const DIB* texture;
    const DIB* bump;
};
// One light: kind 0 a spotlight (cone, shadow view and depth mapping,
// apex, unit axis towards the apex, hotspot, cone cosines and falloff),
// kind 2 the default light along `direction`.
struct LightRecord {
    int32_t kind;
    ConeRecord cone;
    double direction[3];
    Viewport shadow_view;
    double shadow_near, shadow_scale;
    double apex[3];
    double axis[3];
    double hotspot;
    double cos_outer, cos_inner, falloff;
    uint8_t colour[3];
};
// An object to render: its mesh, the object and its texture and bump
// entries of the texture list (-1 none).
struct RenderItem {
    RenderMesh mesh;
    Header* object;
    int32_t texture;
    int32_t bump;
};
void MakeRenderVertex(RenderVertex* out, int index, const RenderWorkBuffers* w,
                      const RenderMesh* mesh);
int ZClipRenderEdge(const RenderVertex* P, const RenderVertex* Q, RenderVertex* out);
int CalcRenderClipInt(const RenderVertex* P, const RenderVertex* Q, int side, RenderVertex* out);
int ClipRenderPolygon(const RenderVertex* in, int count, RenderVertex* out, int* out_count);
void ClipRenderTriangle(const RenderVertex* A, const RenderVertex* B, const RenderVertex* C);
void FillRenderPolygon(const RenderVertex* v, int n);
void DrawRenderItem(const RenderItem* item);
// left_edge and right_edge are the filler's edge states.
void DrawRenderSpan(int row, uint8_t* picture_row, uint16_t* zrow, const void* left_edge,
                    const void* right_edge);
int InitTransparency(int band_rows);  // 1, or 0 without memory
void ClearTransparencyBuckets();
TransparentFragment* NewTransparentFragment();  // null without memory
void AddTransparentFragment(double* normal, int column, int row, double depth, uint16_t z,
                            double u, double v);
void ResolveTransparency();
int TransparencyBlockCount();
void FreeTransparency();
int CountSpotlights();
int BuildLightList(Viewport* vp, int shadow_mode, const RenderItem* items, int count, List* out);
void FreeLightList(List* list);
int RenderShadowMap(Viewport* view, const RenderItem* items, int count);
double ShadowTestNormal(const double* P, const Viewport* view, double near, double scale);
double ShadowTestBest(const double* P, const double* n, const Viewport* vp, const Viewport* view,
                      double e, double near, double scale);
void SetRenderObjectState(const RenderObjectState* state);
// Pixel bytes blue, green, red of the render picture at (x, y).
void ShadePixel(uint8_t* pixel, double* normal, double x, double y, double depth, double u,
                double v);
int CountTextureNames(const RenderItem* items, int count);
int LoadTextures(List* list, RenderItem* items, int count);
void FreeTextures(List* list);
int CollectRenderItems(RenderItem** out, int* count);
void DownsampleBand(DIB* output, int r0, int n, DIB* band, int A);
// The display window of the latest rendering.
extern HWND LastRenderWindow;
int RenderScene(Viewport* vp);
int RenderCommand();

// rendercmds.cpp: "RenderOptions", "SetBumpFactor", "RenderCurves", "RenderEdges",
// "RenderNKEdges".
int RenderOptionsCommand();
int SetBumpFactorCommand();
int RenderCurvesCommand();
int RenderEdgesCommand();
int RenderNKEdgesCommand();
