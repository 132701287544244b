// select.h: hit tests on what was drawn (app/hittest.cpp), the click and
// rectangle selection, the selection commands and words.
#pragma once
#include <cstdint>

struct Header;
struct List;
struct Viewport;
struct GETPOINT;

// Hit tests on what was drawn (app/hittest.cpp). Points and boxes are
// pixels in back-buffer rows unless "click" (window rows); boxes are x0, y0,
// x1, y1 with the minimum corner first.
struct ScreenSegment;
// Index of the first (nearest, ties to the earlier) segment within the
// tolerance, its squared distance in *distance; -1 when none.
int NearestDlistLine(const double* point, double tolerance, const ScreenSegment* segs, int count,
                     int nearest, double* distance);
int FindLineInRect(const double* lo, const double* hi, const ScreenSegment* segs, int count);
// poly: npoly points of two doubles.
int FindLineCrossingPolyline(const double* lo, const double* hi, int npoly, const double* poly,
                             const ScreenSegment* segs, int count);
int IsBox2DDisjoint(const double* a, const double* b);  // touching boxes are not disjoint
void MakeBox2DAroundPoint(const double* point, double half, double* box);
void UnionIntRect(const int* a, const int* b, int* out);
int IsClickOnPointMarker(const double* marker, const Viewport* vp, const double* click,
                         double tolerance, double* distance);
int IsPointNearClick(const double* point, const Viewport* vp, const double* click,
                     double tolerance, double* distance);
int IsPointInScreenRect(const Viewport* vp, const double* point, const double* lo,
                        const double* hi);
int IsPointWithinScreenDistance(const Viewport* vp, const double* point, const double* screen,
                                double limit);

// The nearest of the points (three doubles each) whose projection lies
// within max_distance pixels of screen, ties to the earlier; -1 when none.
int NearestSnapPoint(const double* screen, double max_distance, Viewport* vp,
                     const double* points, int count, double* distance);

// One object or control point under a click.
struct PickCandidate {
    Header* header;
    double distance;  // squared screen distance in pixels
    int point;        // the control point hit, when the object shows them
};
// The candidates under a click (window rows), in scene order.
void CollectClickCandidates(List* list, const double* click, Viewport* vp);
// How many of the sorted candidates lie within the choice band of the first.
int CutCandidateBand(PickCandidate* candidates, int count);
int ClickSelect(Viewport* vp, const double* click, int keep, int no_drag);  // 0, -1 cancelled
int WindowSelect(int keep, int mode);                                       // 0, -1 cancelled
int SelectInRect(Viewport* vp, const double* corner, int keep, int mode);   // 0, -1 cancelled
int DeselectRectIfAllSelected(Viewport* vp, const double* c0, const double* c1, int mode);
int DeselectAllObjects(void);  // 1 when anything was deselected; no display update
int DeselectAll(int update);
void SelectCandidate(const PickCandidate* candidate);
void DeselectCandidate(const PickCandidate* candidate);
int IsCandidateSelected(const PickCandidate* candidate);
int CountSelectedObjects(void);
int CountSelection(int count_points);
int IsSelectionWord(const char* word);
int RunSelectionWord(const char* word, int keep);  // -1 for a word that is none
int SelectionWordCallback(GETPOINT* request);
// Adds the vertices sharing a face (three indices each) with a vertex whose
// byte has bit 0 set; every byte ends 0 or 1. Bad indices are skipped.
void GrowMeshPointSelection(const int32_t* faces, int face_count, uint8_t* selected,
                            int point_count);
int SelectAllCommand(void);
int SelectNoneCommand(void);
int InvertCommand(void);
int WindowSelectCommand(void);
int CrossingSelectCommand(void);
int SelectConnectedCommand(void);
int SelectLayerCommand(void);
int SelMeshCommand(void);
int SelPointCommand(void);
int SelCurveCommand(void);
int SelSurfaceCommand(void);
int SelSolidCommand(void);
int SelLightCommand(void);
void RegisterSelectionCommands(void);
// The choice among several candidates: the index, or -1.
int Choose2ObjectDialog(PickCandidate* candidates, int count);
// Waits after a click: 1 when the mouse starts a drag.
int WaitForDragStart(Viewport* vp, const double* click);
int DragMoveSelected(Viewport* vp, const double* click);
