// display.h: viewports, display and rendering: the viewport record and list,
// view undo, screen rectangles and world boxes, back buffers with the
// software line rasteriser and blitting, and the picture library (DIBs and
// the program's palettes).
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/app.h"
#include "platform/wintypes.h"

struct PALETTEENTRY;

// ===== Pictures: packed device-independent bitmaps ==========================

// A picture in one block from the C heap, laid out as a packed Windows DIB
// (the clipboard's CF_DIB), so the block goes unchanged to the drawing
// calls, the clipboard and BMP files. A DIB* points at the block's start:
// this 40-byte little-endian header, then the colour table (GetDIBColorCount
// entries of blue, green, red, 0), then the pixel rows, bottom row first,
// each padded to a multiple of 4 bytes. Freed with free() by its holder.
struct DIB {
    uint32_t biSize;          // 40
    int32_t biWidth;          // > 0
    int32_t biHeight;         // > 0: rows run bottom-up
    uint16_t biPlanes;        // 1
    uint16_t biBitCount;      // 1, 4, 8 or 24
    uint32_t biCompression;   // 0: uncompressed
    uint32_t biSizeImage;     // 0 or stride x height
    int32_t biXPelsPerMeter;  // 0
    int32_t biYPelsPerMeter;  // 0
    uint32_t biClrUsed;       // 0: the full count for the bit count
    uint32_t biClrImportant;  // 0
};

// Rectangles in pixels of a DIB: left, top, right, bottom. Whether right and
// bottom are included is stated with each operation.
struct DIBRect {
    int32_t left, top, right, bottom;
};
struct DIBRectD {
    double left, top, right, bottom;
};

// Fills *header for a picture of width x height: size 40, planes 1, the bit
// count mapped as by CreateDIB, every other field 0.
void InitDIBHeader(DIB* header, int32_t width, int32_t height, int32_t bitcount);
// New zero-filled picture (black colour table, all pixel bytes 0). Bit
// count: <= 1 gives 1, 2..4 gives 4, 5..8 gives 8, 9..24 gives 24, above 24
// gives 8. Null when width or height is not positive, the size does not fit
// or memory runs out.
DIB* CreateDIB(int32_t width, int32_t height, int32_t bitcount);

int GetDIBBitCount(const DIB* dib);
int GetDIBWidth(const DIB* dib);
int GetDIBHeight(const DIB* dib);
uint8_t* GetDIBBits(DIB* dib);                  // first pixel byte
int GetDIBColorCount(const DIB* dib);           // biClrUsed, else 2/16/256/0
int GetDIBColorTableSize(const DIB* dib);       // colour-table bytes
int GetDIBStride(const DIB* dib);               // bytes per stored row
int GetDIBImageSize(const DIB* dib);            // stride x height
int GetDIBTotalSize(const DIB* dib);            // header + table + image
// Row bytes of an 8-bit picture of that width: ((8 w + 31) / 32) x 4.
int GetDibRowBytes8(int width);
// New heap array of height row pointers, entry i at stored row i (bottom-up);
// freed with free(), valid as long as the picture. Null without memory.
uint8_t** CreateDIBRowTable(DIB* dib);

// Colour-table copies for painting through a palette; each does nothing
// unless the picture has exactly 256 colour-table entries (4 bytes each).
void SaveDIBColorTable(const DIB* dib, uint8_t* out1024);
void RestoreDIBColorTable(DIB* dib, const uint8_t* in1024);
// Clears the table and writes the 16-bit indices 0..255 into its first 512
// bytes, for painting with palette-relative colours.
void SetDIBPaletteIndices(DIB* dib);

// Row and rectangle flips between top-down and bottom-up numbering.
int FlipDIBRow(const DIB* dib, int* row);  // row = height - row - 1; 1
void FlipDIBRect(const DIB* dib, DIBRect* r);
void FlipDIBRectD(const DIB* dib, DIBRectD* r);
int IsInsideDIB(const DIB* dib, int x, int y);
// Colour of pixel (x, stored row y): 1 with the colour, 0 with the outputs
// unchanged when the pixel is outside. 1-, 4- and 8-bit pixels give their
// colour-table entry, 24-bit pixels their own bytes.
int GetDIBPixel(DIB* dib, int x, int y, uint8_t* red, uint8_t* green, uint8_t* blue);
// The same for pixel x of a row that starts at `row`. Pictures of other bit
// counts (16 or 32 bits, from outside sources) give 0: no colour is known.
int GetDIBRowPixel(const DIB* dib, const uint8_t* row, int x, uint8_t* red, uint8_t* green,
                   uint8_t* blue);
// Writes the pixel of a 24-bit picture when (x, y) is inside; else nothing.
void SetDIBPixel24(DIB* dib, int x, int y, uint8_t red, uint8_t green, uint8_t blue);
// Writes blue, green, red at byte 3x of a 24-bit row; unchecked.
void SetRowPixel24(int x, uint8_t* row, uint8_t red, uint8_t green, uint8_t blue);

// Sets every pixel of a 24-bit picture (other bit counts: nothing).
void FillDIB24(DIB* dib, uint8_t red, uint8_t green, uint8_t blue);
// Fills columns left..right-1 of rows top..bottom-1 of a 24-bit picture;
// a rectangle outside the picture is reported on the console and nothing
// is filled.
void SetDIBColorRect(DIB* dib, const DIBRect* r, uint8_t red, uint8_t green, uint8_t blue);
// New picture of the same size and bit count with a copy of the pixel bytes;
// its colour table stays black. Null for null or without memory.
DIB* DuplicateDIB(const DIB* dib);
// New 24-bit picture with the colours GetDIBRowPixel reads from a 1-, 4-,
// 8- or 24-bit source; null for other bit counts or without memory.
DIB* ConvertDIBTo24(const DIB* dib);
// 4-connected fill of a 24-bit picture from the seed (stored row y) over the
// pixels of the seed's colour; nothing when the seed is outside or already
// has the colour. Uses a heap stack: any region size is filled.
void FloodFillDIB(DIB* dib, int x, int y, uint8_t red, uint8_t green, uint8_t blue);

// Checks that a block of `size` bytes holds a whole packed picture this
// library can read: a 40-byte header, positive sizes, planes 1, no
// compression, bit count 1, 4, 8 or 24, a colour count within the bit
// count's range, and the colour table and all rows inside the block.
// 1 when sound, else 0.
int IsSoundDIB(const void* block, size_t size);

// Device-dependent bitmaps, global memory and the clipboard.
HBITMAP DIBToBitmap(const DIB* dib, HPALETTE palette);  // null on failure
DIB* BitmapToDIB(HBITMAP bitmap, HPALETTE palette);     // null on failure
HGLOBAL DIBToGlobalMemory(const DIB* dib);              // null on failure
void CopyDIBToClipboard(const DIB* dib);
// New heap copy of the clipboard's CF_DIB block; null when there is none or
// the block is not a sound picture (reported on the console).
DIB* PasteDIBFromClipboard();

// BMP files. ReadBMPInfoHeader: 1 when the file starts with a "BM" file
// header followed by a 40-byte info header (read into *out), else 0.
int ReadBMPInfoHeader(const char* path, DIB* out);
// New picture from an uncompressed BMP file; null on any failure, after a
// console line naming the fault when the file is malformed.
DIB* ReadBMPFile(const char* path);
// 1 when written; 0 for a missing picture, a header size other than 40 or a
// file that cannot be created (a refused picture leaves no file).
int WriteBMPFile(DIB* dib, const char* path);

// ===== Palettes and colour indices ==========================================

struct ColorRGB {
    uint8_t red, green, blue;
};

extern int DisplayBitDepth;       // the screen's bits per pixel
extern int PaletteBase;           // first index after the low system colours
extern int AnimatedPaletteIndex;  // 255 - PaletteBase on an 8-bit screen
extern HPALETTE DisplayPalette;   // greys, a 5x5x5 cube and a blue ramp
extern HPALETTE PickerPalette;    // a 6x6x6 cube and greys

// Start-up in this order: bit depth, base, the two palettes, the system
// palette reset. Shut-down deletes both palettes.
void InitPalettes();
void FreePalettes();

int GetDisplayBitDepth();
int GetPaletteBase();
// Fills 256 entries from the system palette; flags 0 for the first and last
// GetPaletteBase entries, PC_NOCOLLAPSE for the rest.
void InitPaletteFromSystem(PALETTEENTRY* entries);
HPALETTE CreateDisplayPalette();
HPALETTE CreatePickerPalette();
HPALETTE CreateGrayPalette();
void ResetSystemPalette();

// Display- and picker-palette index of a colour (channels 0..255).
int RgbToPaletteIndex(int red, int green, int blue);
int RgbToPickerIndex(int red, int green, int blue);
// The standard system colours at entries 0..9 and 246..255 (or, on an
// 8-bit screen, the display palette's entries).
void SetDIBSystemColors(DIB* dib);
void SetDIBDisplayColors(DIB* dib);
void SetDIBPickerColors(DIB* dib);
// Dialogs with colour buttons: an owner-drawn button painted as its
// rectangle grown by 2 pixels, filled with the colour matched in the
// palette; and the dialog's answer to WM_QUERYNEWPALETTE (0 unless the
// screen is 8-bit, else the entries changed, repainting when any did) and
// to WM_PALETTECHANGED from another window (repaint).
struct DRAWITEMSTRUCT;
void DrawColorButton(const DRAWITEMSTRUCT* item, HPALETTE palette, const ColorRGB& colour);
intptr_t RealizeDialogPalette(HWND dialog, HPALETTE palette);
void DialogPaletteChanged(HWND dialog, HWND changer);

// ===== Screen rectangles and world boxes ====================================

// Pixel bounds of what an object drew into one viewport, back-buffer pixels,
// corners inclusive. Empty when x1 and y1 are both 0, whatever `valid` says.
struct ScreenRect {
    int16_t x0, y0;  // smallest column and row
    int16_t x1, y1;  // largest column and row
    int16_t valid;   // 1 once computed
};

// An axis-parallel box in world coordinates.
struct WorldBox {
    int16_t valid;  // 1 when the box holds at least one point
    double min[3];
    double max[3];
};

// A pixel and a screen segment: signed 16-bit coordinates.
struct ScreenPixel {
    int16_t x, y;
};
struct ScreenSegment {
    int16_t x0, y0, x1, y1;
};

int IsScreenRectEmpty(const ScreenRect* r);
int AreScreenRectsDisjoint(const ScreenRect* a, const ScreenRect* b);
void GetRectAroundPixel(ScreenPixel p, int w, int h, int m, RECT* out);
// Corners around a point with x, y and m truncated toward zero; `valid` of
// *out is left as it was.
void GetRectAroundPoint(const double* p, double m, ScreenRect* out);
void UnionScreenRects(const ScreenRect* a, const ScreenRect* b, ScreenRect* out);
void ComputePointsRect(const ScreenPixel* pts, int n, RECT* out);
void ComputeLinesScreenRect(const ScreenSegment* segs, int n, ScreenRect* out);
void ComputeWorldBox(const double* pts, int n, WorldBox* out);  // pts: n x 3 doubles
void AddPointToWorldBox(WorldBox* box, const double* p);
void ClampPointToWorldBox(const WorldBox* box, const double* p, double* out);
// Merged world box of the objects on visible layers (of the selected
// objects): 1 with valid = 1, or 0 with valid = 0 when there is none.
int GetVisibleObjectsBox(WorldBox* out);
int GetSelectedObjectsBox(WorldBox* out);

// ===== Viewports ============================================================

enum { PARALLEL = 1, PERSPECTIVE = 2 };

// One saved view of a viewport.
struct ViewRecord {
    int32_t projection;  // PARALLEL or PERSPECTIVE
    int32_t valid;       // 1 when the record holds a view, 0 for an empty slot
    double target[3];
    double Angle1, Angle2, Angle3;  // radians
    double viewplanesize;
    double cameradist;
};

struct WorldSegment {
    double p0[3];
    double p1[3];
};

// One view window's record. Zero-filled at creation; pointer fields are
// owned by the record unless noted.
struct Viewport {
    Viewport* prev;  // newer record; null for the head
    Viewport* next;  // older record; null for the last
    HWND hwnd;
    HDC hdc;         // the window's device context, held for the lifetime
    HDC memdc;       // memory context holding the back buffer
    double left, top, right, bottom;  // placement, fractions of the container
    RECT damaged;    // window pixels drawn on since the last feedback erase
    int disabled;    // 1 while hidden behind a maximised viewport
    double cliprect[4];  // x min, y min, x max, y max for segment clipping
    double fwidth, fheight;
    double nearlimit;    // clipdist - 1e-6
    double portrect[4];  // x min, y min, x max, y max
    int width, height;   // client size in pixels; 0 before the first set-up
    int projection;      // PARALLEL or PERSPECTIVE
    double camera[3];
    double target[3];
    double Angle1, Angle2, Angle3;  // twist, tilt from world z, turn about z
    double viewplanesize;
    double cameradist;
    double otherviewplanesize;  // kept for the other projection; 0 = none
    ViewRecord* viewundo;       // numviewundo records, slot 0 the top
    ViewRecord* viewredo;
    int numviewundo;
    HBITMAP dibsection;  // the back buffer, or null
    HBITMAP oldbitmap;   // memdc's own bitmap, put back before deleting ours
    DIB* dibheader;      // heap copy of the back buffer's 40-byte header
    uint8_t* bits;       // back-buffer pixels, one palette index each
    uint8_t** rows;      // height row pointers; row 0 is the bottom row
    int imagesize;       // height x stride bytes
    int stride;          // bytes per row: width rounded up to a multiple of 4
    uint16_t* zbuffer;   // zbheight rows of zbwidth depths, bottom-up
    int zbwidth, zbheight, zbstride;
    DIB* trace;          // 8-bit grey trace picture, or null
    uint8_t** tracerows;
    RectangleSpec traceframe;
    DIBRect tracetarget;
    DIBRectD tracesource;
    int tracedrawn;
    char tracepath[512];
    AxisFrame cplane;
    double cplanenormal[3];
    double gridspacing;
    double snapsize;
    int gridlines;
    int gridmajor;
    WorldSegment* thinlines;
    int numthinlines;
    ScreenSegment* thinsegs;
    int numthinsegs;
    WorldSegment* majorlines;
    int nummajorlines;
    ScreenSegment* majorsegs;
    int nummajorsegs;
    WorldSegment xaxisline, yaxisline;
    ScreenSegment xaxisseg, yaxisseg;
    int xaxisvisible, yaxisvisible;
    double xoff, yoff;   // pixel position of the view centre
    double windowsize;   // min(xoff, yoff)
    double scale;        // pixels per world unit at the view plane
    double invscale;
    double vporigin[3];  // camera + zdir
    double xdir[3], zdir[3], ydir[3];  // screen right, into the screen, up
    PlaneEquation xplane, zplane, yplane;
    double clipdist;
    PlaneEquation nearplane;
    double bbmatrix[16];   // world to back-buffer pixels, row-major
    double wndmatrix[16];  // world to window pixels, row-major
    int showgrid, showgridaxes, showworldaxes;
    int placing;
    int QuickRendered;
    double DepthNear, DepthScale;
};

extern Viewport* FirstViewport;      // newest first along next
extern Viewport* ActiveViewport;     // null when there is none
extern Viewport* MaximizedViewport;  // null unless one is maximised
// Length of the view-undo arrays of new viewports (setting, 20).
extern int ViewUndoLength;

// Name of the viewport window class, "Zelko Viewport %d Class" with the
// instance handle; windows of that class carry one pointer of extra data.
void GetViewportClassName(char* out, size_t size);
// New viewport linked first, window created but neither shown nor placed;
// null when memory or the window runs out.
Viewport* CreateViewport();
// Run by the window's WM_DESTROY: unlinks and frees the record.
void DestroyViewport(Viewport* vp);
void DestroyAllViewports();
void SetActiveViewport(Viewport* vp);
int CountViewports();
Viewport* GetLastViewport();
void InvalidateAllViewports();
Viewport* CopyViewSettings(Viewport* to, const Viewport* from);
int IsPlanView(const Viewport* vp);

// View undo and redo (viewundo / viewredo, numviewundo slots each).
void GetViewRecord(const Viewport* vp, ViewRecord* rec);
void SetViewRecord(Viewport* vp, const ViewRecord* rec);
int PushViewUndo(Viewport* vp);
int PushViewRedo(Viewport* vp);
int UndoView(Viewport* vp);
int RedoView(Viewport* vp);
int TryUndoView(Viewport* vp);
int TryRedoView(Viewport* vp);
int UndoActiveView();
void ClearViewUndo(Viewport* vp);
void ClearViewRedo(Viewport* vp);

// ===== Back buffer, rasteriser and blitting =================================

// Palette index of the viewport background colour; back buffers clear to it.
extern int BackgroundIndex;

// (Re)creates the 8-bit back buffer and the depth buffer for width x height;
// 1 when done, 0 when the picture or memory could not be had (the viewport
// is then left without a back buffer).
int CreateBackBuffer(Viewport* vp);

// The rasteriser draws into one target at a time, with no clipping unless
// stated: coordinates must lie inside the target.
void SetDrawViewport(Viewport* vp);  // colour becomes 0
void SetDrawColor(int index);        // low byte used
void PlotDibPixel(ScreenPixel p);
void DrawDibPointMarker(ScreenPixel p);
void DrawDibLine(const ScreenSegment* s);
void DrawDibLineWide(const ScreenSegment* s);
void DrawDibLineSimple(const ScreenSegment* s);
void DrawDibLineInRect(const ScreenSegment* s, const RECT* r);
void DrawDibLineWideInRect(const ScreenSegment* s, const RECT* r);
void DrawDibLineDDA(const ScreenSegment* s);

// Blits of back buffers to their windows.
void PrepBlitViewport(Viewport* vp);
void BlitViewport(Viewport* vp, const RECT* r);
void FlushViewport(Viewport* vp);
void PrepBlitAllViewports();
void BlitAllViewports();
void FlushAllViewports();
void UpdateDisplay();
void PaintViewport(Viewport* vp);

// Commands "TestRegenSpeed", "TestBlitSpeed" and "zbuffer", on the active
// viewport: 0 when there is none, else 1. Registered (ordinary, not
// transparent) by the command table.
int TestRegenSpeed();
int TestBlitSpeed();
int ShowZBuffer();
// New 24-bit grey picture of the depth buffer, nearer lighter; null when the
// viewport has no depth buffer or memory runs out.
DIB* MakeZBufferImage(const Viewport* vp);

// ===== Fixed-point reciprocals ==============================================

// ReciprocalTable[i] = trunc(65536 / i), entry 0 = 0, for every difference a
// 16-bit screen coordinate allows (ReciprocalTableSize entries).
extern int32_t* ReciprocalTable;
extern const int ReciprocalTableSize;
int InitReciprocalTable();  // 1, or 0 without memory
void FreeReciprocalTable();
// 16.16 multiply rounded to nearest: (a b + 32768) >> 16, low 32 bits.
int32_t FixMul(int32_t a, int32_t b);

// ===== Routines of the projection, world-axes icon and picture window =====

// Screen y sign of projections: +1 for back buffers (rows bottom-up), -1
// while a pass draws on a window; ResetScreenYSign puts back +1.
extern double ScreenYSign;
void ResetScreenYSign();
// Fills the viewport's derived projection fields from its window size; 1,
// or 0 when the client area is empty.
int SetupViewportProjection(Viewport* vp);
// World-to-pixel matrix (16 doubles, row-major) at the current sign; 0, or
// -1 for an invalid projection.
int ComputeViewMatrix(Viewport* vp, double* out);
// Draws the world-axes icon into the back buffer.
void DrawWorldAxesIcon(Viewport* vp);
// Shows a 24-bit picture in a new display window, which takes it over;
// null when the window could not be made (the caller keeps the picture).
HWND ShowDIBWindow(DIB* dib, int grey);

// ===== Regeneration, windows and start-up services (app shell) ==============

// Named colours of "colors.txt" in the program folder (start-up, shut-down).
void ReadNamedColors();
void FreeNamedColors();
// The colour dialog owned by owner on the colour bytes: 1 with the chosen
// colour in them, 0 with them unchanged when the dialog was closed.
int ChooseColorRGB(HWND owner, uint8_t* red, uint8_t* green, uint8_t* blue);
// The renderer's work buffers for 50000 points and faces; 1, or 0.
int InitRenderWorkBuffers();
void FreeRenderWorkBuffers();
// The world-axes icon's colours and 1-pixel pens (x, y, z), owned here:
// SetWorldAxesColors replaces them, FreeWorldAxesPens deletes them.
extern COLORREF WorldAxesColors[3];
extern HPEN WorldAxesPens[3];
void SetWorldAxesColors(COLORREF x, COLORREF y, COLORREF z);
void FreeWorldAxesPens();
// Destroys all viewports and makes the default three-view layout.
void Make3ViewLayout();
void LayoutViewports();
// Regenerates one viewport, or every viewport in list order.
int RegenViewport(Viewport* vp);
void RegenAllViewports();
// Named views and named construction planes: entries begin with a heap name.
extern List NamedViewList;
extern List NamedCplaneList;
// Window procedures of the viewport container, the viewports, the render
// display window and the colour wheel.
LRESULT ViewportContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT ViewportWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT DisplayWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT ColorWheelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// ===== View settings and the view steps of keys and menus ===================

// Zoom, pan and rotate settings and the redraw interruption mode; their
// start values are set at start-up and changed by the settings dialogs.
extern double ZoomInFactor;            // 0.9
extern double ZoomOutFactor;           // 1 / 0.9
extern int ZoomOutIsInverse;           // 1: zoom-out factor = 1 / zoom-in factor
extern double ZoomExtentsBorder;       // 1.1
extern double ZoomExtentsPerspBorder;  // 0.9
extern int PanMode;                    // 0 relative factor, 1 absolute distance
extern double PanDistance;             // 3.0 world units
extern double PanFactor;               // 0.25 of the view's half-extent
extern int PanReverse;                 // 1 swaps Left/Right and Up/Down
extern int RotateMode;                 // 0 divisions of a circle, 1 absolute step
extern int RotateReverse;
extern int RotateStopAtPoles;          // 1
extern int RotateAbout;                // 0 world axes, 1 the current view
extern double RotateStep;              // absolute step, radians (pi / 36)
extern int RotateDivisions;            // 60
extern int RedrawInterruptMode;        // 0 interrupt, 1 don't, 2 after n objects

// Each pushes the view it leaves (PushViewUndo); none regenerates.
// |factor| below 1e-7 does nothing; else viewplanesize (parallel) or
// cameradist (perspective) is multiplied by it.
void ZoomByFactor(Viewport* vp, double factor);
// Perspective only (0 in a parallel view): the lens by the zoom-in or
// zoom-out factor, the camera kept.
int ZoomLensIn(Viewport* vp);
int ZoomLensOut(Viewport* vp);
// Parallel <-> perspective, swapping viewplanesize with otherviewplanesize
// (16.0 or 0.12 when the saved one is 0). No view is pushed.
void ToggleProjection(Viewport* vp);
// Arrow keys (37 to 40): pan by the pan step, turn by the rotate step, roll
// about the line of sight (Left and Right only). 1 when the view changed.
enum { WalkForward = 1, WalkBackward = -1 };
int PanView(Viewport* vp, int key);
int RotateView(Viewport* vp, int key);
int RollView(Viewport* vp, int key);
// Moves the target by the pan step along the line of sight.
int WalkView(Viewport* vp, int direction);
// The short-line test set of the active viewport and the four line timings.
void MakeTestLines(void);
void TimeNewBresenham(void);
void TimeOldBresenham(void);
void TimeGdiLines(void);
void TimeDDALine(void);

// ===== Render settings ======================================================

// What the renderers read; InitRenderSettings gives the start values.
extern int CullBackFaces;          // 1: back-facing faces are not drawn (0)
extern int RenderGrays;            // 1: an 8-bit screen shows grey levels (0)
extern int RenderAntiAlias;        // 0 none, 1 medium 2 x 2, 2 high 4 x 4 (1)
extern int RenderUseViewportSize;  // 1: the viewport's size, 0: RenderWidth x RenderHeight
extern int RenderWidth, RenderHeight;  // 800 x 600
extern ColorRGB RenderBackground;  // 160, 160, 160
extern ColorRGB RenderAmbient;     // 0, 0, 0
extern int RenderShadows;          // 0 none, 1 normal, 2 best (1)
extern int ShadowMapSize;          // pixels (512)
extern double ShadowOffset;        // model units (0.5)
extern double BumpFactor;          // 0.2
extern int CurveRenderingOn;       // flags of lines drawn into renderings (0)
extern int EdgeRenderingOn;
extern int NkEdgeRenderingOn;
void InitRenderSettings();

// ===== Camera, projection and screen mapping ================================

struct HR_Bezier;
struct HR_Nurb;
struct NK_SPLINE;
struct NK_CURVE;

// As SetupViewportProjection for a working copy whose width and height the
// caller set (printing, metafiles): the size fields always recomputed, the
// back buffer untouched, both matrices computed; 1.
int UpdateViewportProjection(Viewport* vp);
// bbmatrix at sign +1 and wndmatrix at sign -1; the sign is left +1.
void ComputeViewMatrices(Viewport* vp);
// Camera, vporigin, the three screen directions and the camera planes from
// target, the three angles and cameradist.
void ComputeCameraFrame(Viewport* vp);
// World point to pixel (two doubles) at the current screen y sign; 1, or 0
// (out untouched) for a perspective point nearer than nearlimit.
int ProjectWorldPoint(const double* point, double* out, const Viewport* vp);
// The same in window rows (sign -1), the sign restored afterwards.
int ProjectWorldPointToWindow(const double* point, double* out, const Viewport* vp);
// The same rounded down to a pixel; 0 also outside portrect.
int ProjectWorldPointToPixel(const double* point, ScreenPixel* out, const Viewport* vp);
// A world box against the view: 0 inside, 1 partly inside, 2 outside.
int ClipBoxToViewport(const Viewport* vp, const WorldBox* box);
// Screen points are two doubles, rectangles four (x0, y0, x1, y1).
void FlipScreenY(const Viewport* vp, double* point);           // y = 2 yoff - y
void FlipScreenPoint(const Viewport* vp, double* point);       // only while sign > 0
void FlipScreenRectAlways(const Viewport* vp, double* rect);   // smaller y first
void FlipScreenRect(const Viewport* vp, double* rect);         // only while sign > 0
// From a window point (rows downward) back into the world.
void ScreenToWorldLine(const double* point, const Viewport* vp, LineSpec* out);
// Onto the construction plane: 0 done, -1 parallel, -2 behind the camera.
int ScreenToCplane(double* out, const double* point, const Viewport* vp);
int ScreenToCplanePoint(const double* point, const Viewport* vp, double* out);  // 1 / 0
int ScreenToParallelPlane(double* out, const double* point, const Viewport* vp,
                          const double* through);
// The point of the line (base, direction) under the screen point; t (may be
// null) its parameter. -3 camera at base, -4 line along the line of sight,
// else the code of ScreenToCplane.
int ScreenToLine(double* out, double* t, const double* point, Viewport* vp, const double* base,
                 const double* direction);
// point becomes its view-plane coordinates; out the world point there.
void ScreenToViewPlanePoint(double* point, const Viewport* vp, double* out);
// Grid snaps in construction-plane coordinates, steps of snapsize.
void SnapToGridAxes(const Viewport* vp, double* point, int snap_x, int snap_y, int snap_z);
void SnapToGrid(const Viewport* vp, double* point);
void SnapAlongLineToGrid(const Viewport* vp, const double* base, double* point);
// Factor by which a view of aspect w1 : h1 shrinks to fit w2 : h2.
double ComputeAspectFitFactor(double w1, double h1, double w2, double h2);

// World segments to screen segments: cut at the near plane (perspective),
// projected at the current sign, clipped to cliprect and rounded; out has
// room for count segments; *outcount the segments kept. Segments with a
// coordinate that is not finite are dropped.
void ProjectSegments(Viewport* vp, const WorldSegment* segs, ScreenSegment* out, int count,
                     int* outcount);

// Shows a drawing fault: a message box (main window as owner, no caption)
// before a person, the console line "text\n" in a headless run, where no
// one could answer the box.
void ShowDrawingError(const char* text);

// ===== Display lists and Bezier flattening ==================================

// An object's screen segments and points for one viewport. An object keeps
// a chain of them, newest first, at most one per viewport.
struct Dlist {
    Dlist* prev;
    Dlist* next;
    Viewport* viewptr;     // borrowed
    ScreenSegment* lines;  // maxlines allocated, numlines used; owned
    int numlines;
    int maxlines;
    ScreenPixel* points;   // maxpoints allocated, numpoints used; owned
    int numpoints;
    int maxpoints;
    ScreenRect box;        // bounds of the segments
};

Dlist* FindDlist(Dlist* first, const Viewport* vp);
// A new empty list linked first with room for lines and points; null (with
// a console message) when memory runs out.
Dlist* NewDlist(Dlist** first, Viewport* vp, int lines, int points);
Dlist* GetDlist(Dlist** first, Viewport* vp, int lines, int points);
void FreeDlists(Dlist** first);
void FreeDlist(Dlist** first, const Viewport* vp);
int GrowDlistLines(Dlist* list, int n);   // 1, or 0 with the list unchanged
int GrowDlistPoints(Dlist* list, int n);
int AddDlistLine(Dlist* list, const ScreenSegment* seg);  // grows by 10000 when full
int AddDlistPoint(Dlist* list, const ScreenPixel* point);
int CompactDlistLines(Dlist* list);
int CompactDlistPoints(Dlist* list);
int CompactDlist(Dlist* list);

// Receives a visible chord: rounded pixel ends, the end of smaller row
// first, with the span parameters of its ends. The result is not used.
typedef int (*FlattenCallback)(int x0, int y0, int x1, int y1, double t0, double t1, void* data);
// Largest span FlattenBezier accepts: larger ones draw nothing.
enum { FLATTEN_MAX_POINTS = 500 };
// Flattens a Bezier span of n homogeneous points (x w, y w, z w, w) through
// a 4 x 4 row-major matrix (bbmatrix or wndmatrix) into chords within
// tolerance pixels. Shares one work buffer: not re-entrant.
void FlattenBezier(const double* cv, int n, Viewport* vp, const double* matrix, double tolerance,
                   FlattenCallback callback, void* data);
// Draws a 3-D toolkit Bezier span: flag 1 into the back buffer, flag 2 on
// the window.
void DrawBezierSpan(Viewport* vp, const HR_Bezier* span, int flags);

// ===== Regeneration and redraw ==============================================

typedef void (*ExtraDrawFn)(Viewport* vp, void* data);
// 1 when the picture is complete; 0 when disabled, without size or
// interrupted.
// (RegenViewport and RegenAllViewports are declared above.)
int SetQuickRenderMode(int on);  // returns the previous mode
void SetExtraDraw(ExtraDrawFn fn, void* data);
void ClearExtraDraw();
// Repaints back buffers from the existing display lists; no blit.
void RedrawViewport(Viewport* vp);
void RedrawAllViewports();
// The quick renderer's drawing of one viewport; 1 done, 0 interrupted.
int QuickRender(Viewport* vp);
// Trace picture of a viewport (stretched into the back buffer, or its
// outline when not drawn); DrawTraceBitmap 0 only when interrupted.
int DrawTraceBitmap(Viewport* vp, InterruptTest stop);
void DrawTraceOutline(Viewport* vp);
// Nearest-pixel copies between 8-bit pictures (the second mirrors rows).
void StretchDIB(const DIB* src, uint8_t** srcrows, DIB* dst, uint8_t** dstrows,
                const DIBRectD* from, const DIBRect* to);
void InvertStretchDIB(const DIB* src, uint8_t** srcrows, DIB* dst, uint8_t** dstrows,
                      const DIBRectD* from, const DIBRect* to);

// The construction grid: projected at every regeneration into the screen
// segment arrays; drawn into the back buffer from them (whole, or limited
// to a rectangle of back-buffer pixels, bounds inclusive).
void ProjectViewportGrid(Viewport* vp);
void DrawViewportGrid(Viewport* vp);
void DrawViewportGridInRect(Viewport* vp, const RECT* rect);

// ===== Viewport windows and layout ==========================================

// Message handling of a viewport window other than the mouse buttons.
LRESULT HandleViewportMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// ===== World-space drawing primitives =======================================

// Draw flags: 1 the back buffer (current sign, DrawDibLine in the draw
// colour), 2 the window (sign -1, the hdc's pen and brush, damage grows).
enum { DRAW_BUFFER = 1, DRAW_WINDOW = 2 };

// Shape records, shared with the commands that fill them: a frame (origin,
// unit x axis, unit y axis; normal x cross y) followed by sizes. Circles,
// arcs, polygons, rectangles and boxes are the application's (app.h).
struct EllipseSpec {
    AxisFrame frame;
    double rx, ry;  // along the x and the y axis
};
struct EllipsoidSpec {
    AxisFrame frame;
    double rx, ry, rz;  // rz along the normal
};
struct CylinderSpec {  // also a cone, its apex at the height
    AxisFrame frame;
    double radius;
    double height;  // along the normal
};
struct TwoRadiusSpec {  // truncated cone (bottom, top) or tube (inner, outer)
    AxisFrame frame;
    double radius1, radius2;
    double height;
};
struct TorusSpec {
    CircleSpec circle;  // the centre circle: major radius
    double minor;
};

void DrawWorldLine(Viewport* vp, const WorldSegment* seg, int flags);
void DrawWindowLine(Viewport* vp, int x0, int y0, int x1, int y1);
void DrawWindowSquare(Viewport* vp, int x, int y, int half);
void DrawWorldPoint(Viewport* vp, const double* point, int flags);
void DrawCursorMarker(Viewport* vp, const double* point);
void DrawPointCross(Viewport* vp, const double* point, int flags);
void DrawCrosshairLines(Viewport* vp, const double* point);
void DrawCircle(Viewport* vp, const CircleSpec* circle, int flags);
void DrawEllipse(Viewport* vp, const EllipseSpec* ellipse, int flags);
void DrawArc(Viewport* vp, const ArcSpec* arc, int flags);
void DrawSphere(Viewport* vp, const CircleSpec* sphere, int flags);
void DrawEllipsoid(Viewport* vp, const EllipsoidSpec* ellipsoid, int flags);
void DrawPolygon(Viewport* vp, const PolygonSpec* polygon, int flags);
void DrawCylinder(Viewport* vp, const CylinderSpec* cylinder, int flags);
void DrawCone(Viewport* vp, const CylinderSpec* cone, int flags);
void DrawTruncatedCone(Viewport* vp, const TwoRadiusSpec* cone, int flags);
void DrawTube(Viewport* vp, const TwoRadiusSpec* tube, int flags);
void DrawTorus(Viewport* vp, const TorusSpec* torus, int flags);
void DrawPlaneRect(Viewport* vp, const RectangleSpec* rect, int flags);
void DrawBox(Viewport* vp, const BoxSpec* box, int flags);
void DrawWorldBox(Viewport* vp, const WorldBox* box, int flags);
void DrawWorldArrow(Viewport* vp, const WorldSegment* seg, int flags);
void DrawDirectionArrow(Viewport* vp, const WorldSegment* seg, int flags, double length);
// choice 2 draws on hdc, anything else on memdc.
void DrawScreenArrow(Viewport* vp, const WorldSegment* seg, int choice, double size);
void DrawAnnotateArrow(Header* h, Viewport* vp, int choice, double size);
void DrawBufferSquare(Viewport* vp, const double* point);
void DrawBufferLine(Viewport* vp, const WorldSegment* seg);
void DrawPointInAllViewports(const double* point);
void DrawLineInAllViewports(const WorldSegment* seg);
void DrawBufferSquareInAllViewports(const double* point);
void MakeCircleSegments(const CircleSpec* circle, WorldSegment* segs, int n);
int MakeCirclePoints(const CircleSpec* circle, double* points, int n);  // n x 3 doubles
void DrawWorldRay(Viewport* vp, const double* point_and_vector, int flags);
void DrawFrameAxes(Viewport* vp, const AxisFrame* frame, int flags);
void DrawAxisLines(Viewport* vp, const double* origin_and_vectors, int flags);
void DrawWorldPixel(Viewport* vp, const double* point, int flags);

// ===== Feedback drawing and damage restore ==================================

// Draws on one viewport's window; 0 stops the pass.
typedef int (*FeedbackFn)(Viewport* vp, void* data);
// The tracking line of point input (TrackLine, app.h) is drawn with the
// stock white pen by every feedback pass while TrackLineShown is 1.
extern HPEN CrosshairPen;
void EraseFeedback();
void DrawFeedback(Viewport* vp, FeedbackFn callback, void* data);
void DrawObjectsFeedback(Viewport* vp, InterruptTest stop, PointFunction transform, int flag,
                         int extra, FeedbackFn hook, void* transform_data, void* hook_data);
void EraseRestore();
void EraseRect(Viewport* vp, int x0, int y0, int x1, int y1);
// Modal rubber-band rectangle from corner (two doubles, window pixels):
// 0 clicked (corner the lower, other the upper corner), -1 cancelled.
int DragSelectionRect(Viewport* vp, double* corner, double* other, int* mode);
void DrawRubberBandRect(Viewport* vp, const double* a, const double* b, int mode);

// ===== Curve and kernel-object drawing ======================================

void DrawNurb(Viewport* vp, const HR_Nurb* curve, int flags);
void DrawNkSpline(Viewport* vp, NK_SPLINE* spline, int flags);
void DrawNkCurve(Viewport* vp, NK_CURVE* curve, int flags);
// 1 when the walk finished (also for a missing viewport or object), 0 when
// the poll stopped it. Not re-entrant.
int DrawNkObject(Viewport* vp, void* object, int flags, InterruptTest poll);

// ===== Named views and construction planes, bitmaps for the model file =====

// A construction plane with its grid, as named planes and the model file
// keep it.
struct CplaneRecord {
    AxisFrame frame;
    double gridsize;   // distance of grid lines
    int32_t sections;  // grid lines on each side of the origin
    int32_t major;     // every major-th line is a major line
};
// Entries of NamedCplaneList and NamedViewList; the lists own the names.
struct NamedCplane {
    char* name;
    CplaneRecord cplane;
};
struct NamedView {
    char* name;
    ViewRecord view;
    CplaneRecord cplane;
    int32_t showgrid, showgridaxes, showworldaxes;
};
// Moves the viewport's window to its fractional rectangle of the container.
void PlaceViewport(Viewport* vp);
// New picture of a bitmap file; null after "Couldn't read bitmap %s\n".
DIB* ReadBitmapFile(const char* path);
// Grey-ramp indices of the display palette into an 8-bit target of the
// same size: from a 24-bit source (rounded), from any other (truncated).
void GrayScaleDIB(const DIB* source, uint8_t** source_rows, DIB* target, uint8_t** target_rows);
void DIBToGrayIndices(const DIB* source, uint8_t** source_rows, DIB* target,
                      uint8_t** target_rows);
// One unit normal per triangle (three doubles), zero for a degenerate one.
void ComputeFaceNormals(int face_count, const double* points, const int32_t* faces,
                        double* normals);


// ===== View navigation: windows, layouts, zoom, pan, rotate, named views ====

// Placement fractions chosen by dragging a border snap to multiples of this
// (0.02).
extern double TileSnapFraction;
void MaximizeViewport(Viewport* vp);
// Back from one maximised viewport to the tiled layout; a console message
// when none is maximised.
void RestoreViewports();
int IsViewportWindow(HWND hwnd);
int IsCursorOverViewport();
void Make4ViewLayout();
// Prints the viewport's record (the "ViewInfo" command); nothing for null.
// The last line has no line end.
void DumpViewport(Viewport* vp);
// Exchanges the views, titles, construction planes and grids of two
// viewports, each pushing its view first; both regenerated.
void SwapViews(Viewport* a, Viewport* b);

// Zoom and view sizes outside [ViewSizeMin, ViewSizeMax] (viewplanesize,
// cameradist) are refused: beyond them the projection loses all precision.
const double ViewSizeMin = 1e-12;
const double ViewSizeMax = 1e12;
int IsSaneViewSize(double size);
// Zooms to show the box (its valid flag is not read) and regenerates; a box
// narrower than 1e-6 everywhere only moves the target. 0 for null.
int ZoomToBox(Viewport* vp, const WorldBox* box);
// The zoom window between window pixels a (smaller x and y) and b; 0 when
// it is narrower than 2 pixels or nothing could be found to zoom to.
int ZoomWindow(Viewport* vp, const double* a, const double* b);
// World points of a quick render's depth buffer (back-buffer pixels).
int GetDepthPoint(Viewport* vp, int column, int row, double* out);
// nx x ny points (a heap array the caller frees) of the rectangle between
// two window points, every step pixels; 0 and nothing allocated when the
// rectangle is empty or holds no depth. Empty cells hold DBL_MAX three
// times, or with fill the point at the greatest depth seen.
int GetDepthGrid(Viewport* vp, const double* c0, const double* c1, int step, double** points,
                 int* nx, int* ny, int fill);
int AddDepthPointsInRect(Viewport* vp, const double* c0, const double* c1, WorldBox* box);
int ZoomToDepthRect(Viewport* vp, const double* c0, const double* c1);
// Adds the points of the object inside the window rectangle c0..c1 to the
// box (point objects, spotlight outlines clipped by the near plane and the
// four planes, shown control points); 1 when the box holds a point.
int AddObjectPointsInRect(Header* h, Viewport* vp, const double* c0, const double* c1,
                          WorldBox* box, const PlaneEquation* planes);
// Clips a world segment to the near plane (perspective) and the planes.
int ClipSegmentToViewRect(Viewport* vp, WorldSegment* seg, const PlaneEquation* planes);

// Screen segments are four doubles x0, y0, x1, y1; the point at t is
// start + t (end - start). 1 with the interval [t0, t1] of the part inside
// (bounds included), 0 when no part of positive length is.
int ClipSegmentX(const double* seg, double lo, double hi, double* t0, double* t1);
int ClipSegmentY(const double* seg, double lo, double hi, double* t0, double* t1);
int ClipSegmentToRect(const double* seg, double xmin, double ymin, double xmax, double ymax,
                      double* t0, double* t1);
// Keeps the part where the plane's signed distance is not negative; 0 when
// nothing is left or the clip fails.
int ClipSegmentToPlane(WorldSegment* seg, const PlaneEquation* plane);
// The side planes of the view pyramid of a perspective viewport through the
// rectangle of window points a and b (A.x, B.x, B.y, A.y sides), inside
// positive; 0 for a parallel view or a degenerate side.
int GetViewRectanglePlanes(Viewport* vp, const double* a, const double* b, PlaneEquation* out);
// Boxes x0, y0, x1, y1: 1 when b lies wholly beside a (touching is not).
int IsBox2DDisjoint(const double* a, const double* b);

// Maps a frame through a point function: origin and axis tips mapped, axes
// renormalised (not re-orthogonalised), swapped when asked.
void TransformFrame(AxisFrame* frame, PointFunction f, void* data, int swap);
// 1 when the frame's axes span a plane and its numbers are finite.
int IsViewFrameUsable(const AxisFrame* frame);
// Looks at the frame's origin along its normal, its x axis to the right;
// 0 (nothing changed) for an unusable frame.
int SetViewFromFrame(Viewport* vp, const AxisFrame* frame);
// Looks from camera at target: 0 after a console message when they agree,
// else pushes the view and sets it.
int SetCameraAndTarget(Viewport* vp, const double* camera, const double* target);

// Mouse navigation: the right-button drag of a viewport window, the drags
// themselves (from the pressed window pixel) and the quick render's wait
// (0 Enter, -1 cancelled or no viewport).
void MouseNavigate(Viewport* vp, int x, int y);
void DragRotateView(Viewport* vp, int x, int y);
void DragPanParallel(Viewport* vp, int x, int y);
void DragPanPerspective(Viewport* vp, int x, int y);
void DragZoomParallel(Viewport* vp, int x, int y);
void DragZoomPerspective(Viewport* vp, int x, int y);
int WaitWithTransparentCommands();

// The settings dialogs of menu items 311, 318, 325 and 333: 1 after OK.
int ZoomSettingsDialog();
int PanSettingsDialog();
int RotateSettingsDialog();
int FieldOfViewDialog();

// Named views and construction planes (NamedViewList, NamedCplaneList).
// Lookups ignore letter case; -1 when absent.
int FindNamedView(const char* name);
int FindNamedCplane(const char* name);
int ListNamedViews();
// The "Rename" dialog: a heap string, or null when cancelled.
char* AskName(HWND owner, const char* initial, const char* caption);
// The dialog buttons' work on the active viewport; 1 when done.
int SaveNamedView(HWND owner);
int GetNamedView(const char* name);
int RenameNamedView(const char* name, HWND owner);
int DeleteNamedView(const char* name);
int SaveNamedCplane(HWND owner);
int GetNamedCplane(const char* name);
int RenameNamedCplane(const char* name, HWND owner);
int DeleteNamedCplane(const char* name);

// Input the view commands ask for, through the application's point input:
// a picked world point (prompt null: the default prompt), or a left press
// in a viewport (prompt null: none shown; cursor null: the default) with
// the viewport and its window pixel. 0 picked, else the input's result.
int PickViewPoint(const char* prompt, double* point);
int PickViewportPixel(const char* prompt, HCURSOR cursor, Viewport** vp, double* screen);
// Click selection of a left press (window pixel) while no command runs.
int ClickSelect(Viewport* vp, const double* point, int keep, int no_drag);

// The view command handlers, registered by the command table: 1 when done, 0 when nothing was done.
int NewViewportCommand();
int ThreeViewCommand();
int FourViewCommand();
int NextViewportCommand();
int PrevViewportCommand();
int ViewInfoCommand();
int SwapViewCommand();
int ZoomInCommand();
int ZoomOutCommand();
int ZoomXCommand();
int ZoomWindowCommand();
int ZoomExtentsCommand();
int ZoomExtentsAllCommand();
int ZoomSelectedCommand();
int ZoomSelectedAllCommand();
int ZoomMouseCommand();
int RotateMouseCommand();
int PanMouseCommand();
int PlaceTargetCommand();
int PlaceCameraTargetCommand();
int PanLeftCommand();
int PanRightCommand();
int PanUpCommand();
int PanDownCommand();
int RotateLeftCommand();
int RotateRightCommand();
int RotateUpCommand();
int RotateDownCommand();
int TopViewCommand();
int BottomViewCommand();
int LeftViewCommand();
int RightViewCommand();
int FrontViewCommand();
int BackViewCommand();
int ViewCplaneTopCommand();
int ViewCplaneBottomCommand();
int ViewCplaneLeftCommand();
int ViewCplaneRightCommand();
int ViewCplaneFrontCommand();
int ViewCplaneBackCommand();
int NamedViewsCommand();
int NamedCplanesCommand();

// dibpixels.cpp: block copies, widening and reductions of 24-bit pictures.
// Row numbers are stored rows (bottom-up); reduction rectangles include
// right and bottom and write palette indices (a = PaletteBase) into an 8-bit
// target of the same size whose colour table the caller has filled.
extern const uint8_t DitherMatrix[64];  // thresholds at (row % 8) * 8 + column % 8
// Copies a width x height block between 24-bit pictures without clipping;
// the number of rows copied, 0 (after a message) when out of bounds.
int DIBBlt(DIB* target, int32_t tx, int32_t ty, int32_t width, int32_t height, DIB* source,
           int32_t sx, int32_t sy);
// New 24-bit picture `extra` columns wider, filled with the colour unless it
// is black, the old picture at its left; null unless 24-bit.
DIB* WidenDIB24(DIB* dib, int32_t extra, uint8_t red, uint8_t green, uint8_t blue);
void GrayScaleDIBRect(const DIB* source, uint8_t** source_rows, DIB* target,
                      uint8_t** target_rows, const DIBRect* rect);
// Into the picker palette's 6 x 6 x 6 cube.
void OrderedDitherDIBRect(const DIB* source, uint8_t** source_rows, DIB* target,
                          uint8_t** target_rows, const DIBRect* rect);
// Greys exactly (truncated), other colours into the display palette's cube.
void GrayOrderedDitherDIBRect(const DIB* source, uint8_t** source_rows, DIB* target,
                              uint8_t** target_rows, const DIBRect* rect);
// Greys, the six dark system colours and the display cube, undithered.
void GrayQuantizeDIBRect(const DIB* source, uint8_t** source_rows, DIB* target,
                         uint8_t** target_rows, const DIBRect* rect);
void OrderedDitherDIB(const DIB* source, uint8_t** source_rows, DIB* target,
                      uint8_t** target_rows);
void GrayOrderedDitherDIB(const DIB* source, uint8_t** source_rows, DIB* target,
                          uint8_t** target_rows);
void GrayQuantizeDIB(const DIB* source, uint8_t** source_rows, DIB* target, uint8_t** target_rows);
// New 8-bit picture with the picker colours showing the colour dithered.
DIB* CreateColorSwatchDIB(int32_t width, int32_t height, uint8_t red, uint8_t green,
                          uint8_t blue);
// GDI bitmap of a picture; a 24-bit one on an 8-bit screen is quantized to
// the display palette first. Null on failure.
HBITMAP DIBToDisplayBitmap(const DIB* dib, HPALETTE palette);

// bitmapfile.cpp: bitmap files (.bmp .pcx .tga .tif .jpg .png), their
// dialogs, printing to a PostScript file and the display window.
// Format code of the path's extension without regard to case, else -1.
int GetBitmapFileFormat(const char* path);
// Writes the picture in the format of the path's extension; 1, or 0 after
// a message naming the path and the reason.
int WriteBitmapFile(DIB* dib, const char* path);
// Writes the picture as one PostScript page to a file the user names; 1,
// or 0 when cancelled or not written.
int PrintDIB(DIB* dib);
// The open and save dialogs for bitmaps (null title and owner: defaults);
// path receives at most 500 characters; 1, or 0 when cancelled.
int ChooseBitmapOpenFile(const char* title, HWND owner, char* path);
int ChooseBitmapSaveFile(const char* title, HWND owner, char* path);
// Asks for a bitmap file and reads it; the chosen path (empty when
// cancelled) goes to path unless it is null.
DIB* ChooseAndReadBitmap(const char* title, HWND owner, char* path);
// New display window of a 24-bit picture and, for 8-bit screens, an 8-bit
// copy (made here when null); the window takes both over.
HWND CreateDisplayWindow(DIB* dib, DIB* dib8, int grey);
// Paints a picture unscaled at the client origin; an 8-bit one through the
// indices of the palette selected in hdc.
void PaintDIBAtOrigin(HDC hdc, DIB* dib);
struct DisplayWindowRecord;
void SaveDisplayWindowBitmap(HWND hwnd, DisplayWindowRecord* rec);
int DisplayCommand();

// colorwheel.cpp: the HSV colour model (hue in radians 0..2 pi counter-
// clockwise from +x, saturation and value 0..1) and the colour wheel.
void RgbToHsv(double red, double green, double blue, double* hue, double* saturation,
              double* value);
void HsvToRgb(double hue, double saturation, double value, double* red, double* green,
              double* blue);
// Clamped to 0..1 on both sides, then x 255 truncated.
void HsvToRgb255(double hue, double saturation, double value, int32_t* red, int32_t* green,
                 int32_t* blue);
// Wheel geometry of a picture: outer and inner radius, centre (pixels).
void GetWheelCircles(const DIB* dib, double* outer, double* inner, double* cx, double* cy);
// The saturation/value square; right and bottom are the first pixels
// outside. Nothing for a picture that is not 24-bit.
void GetWheelSquare(const DIB* dib, DIBRect* rect);
void DrawHueRing(DIB* dib);
void DrawSatValSquare(DIB* dib, double hue);
// New 24-bit picture of the ring on black, from "zelko1.dat" in the program
// folder when that holds one of this size (else drawn and written there).
DIB* GetHueRingBitmap(int32_t width, int32_t height);
typedef void (*WheelNotify)(double hue, double saturation, double value);
// New wheel child window on the parent's client rectangle; null on failure.
HWND CreateColorWheel(HWND parent, int left, int top, int right, int bottom, WheelNotify notify,
                      double red, double green, double blue);
// Sets the colour and redraws square and markers without notifying.
void SetWheelColor(HWND wheel, double hue, double saturation, double value);
int GetWheelColor(HWND wheel, double* hue, double* saturation, double* value);

// colordlg.cpp: named colours and the colour dialog.
struct NamedColor {
    char* name;              // owned by the list
    int32_t red, green, blue;  // as read, not range-checked
};
extern List NamedColors;  // of NamedColor, in file order
// The dialog on a colour of doubles 0..1: 1 with the chosen colour, 0 with
// it unchanged when closed with Escape.
int RunColorDialog(HWND owner, double* red, double* green, double* blue);
// The wheel's notify function: rewrites the number fields and the swatch.
void UpdateColorFields(double hue, double saturation, double value);
// Applies the number typed in a field (104..109) to the wheel.
void ApplyColorField(int id);
int GetColorItemHeight();
int TestcolorCommand();

// trace.cpp: the trace picture behind a viewport and its commands.
// New 8-bit picture of display-palette grey indices made from a loaded
// picture, with its row table in *rows; null when memory runs out.
DIB* MakeTracePicture(const DIB* source, uint8_t*** rows);
// 1 when the trace rectangle is seen face-on, upright and unmirrored, its
// edges within a pixel of the window's axes.
int IsTraceFaceOn(Viewport* vp);
// Sizes a rectangle being placed (frame and origin set) from its second
// corner, keeping the picture's aspect; 0 for a point at the origin or off
// the rectangle's plane.
int SetTraceCorner(RectangleSpec* rect, const DIB* picture, const double* point);
int TraceBitmapCommand();
int MoveTraceCommand();
int ScaleTraceCommand();
int AdjustBitmapCommand();
int EndTraceCommand();

// grid.cpp: frees the grid arrays BuildViewportGrid made (working copies of
// viewports that print their grid).
void FreeViewportGrid(Viewport* vp);
