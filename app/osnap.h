// osnap.h: the object snaps: snap modes, words and the picked points
// (app/osnap.cpp), and the snap finders on what the scene draws.
#pragma once

struct Viewport;
struct DisplayNode;

// Object-snap modes, words and the picked points (app/osnap.cpp).
extern int OsnapMode;       // persistent snap mode, never 10 .. 13
extern int ProjectOsnapOn;  // 1: snapped points of mode 0 go into the construction plane
extern double LastPickedPoint[3];
int LookupOsnapWord(const char* word, int* mode);
const char* OsnapModeName(int mode);
int IsOneShotOnlyOsnap(int mode);
int GetOsnapMode(void);
int SetOsnapMode(int mode);  // the previous mode
void FreePickedPoints(void);
void ClearPickedPoints(void);
int AddPickedPoint(const double* point);
void SetLastPickedPoint(const double* point);
void GetLastPickedPoint(double* out);

// Snap finders (screen point already flipped to back-buffer rows).
int SnapToEnd(const double* screen, double tolerance, double* point, Viewport* vp, void** object);
int SnapToMidpoint(const double* screen, double tolerance, double* point, Viewport* vp,
                   void** object);
int SnapToKnot(const double* screen, double tolerance, double* point, Viewport* vp, void** object);
int SnapToIntersection(const double* screen, double tolerance, double* point, Viewport* vp,
                       void** object);
int SnapToNear(const double* screen, double tolerance, double* point, Viewport* vp, void** object);
int SnapToPoint(const double* screen, double tolerance, double* point, Viewport* vp);
int SnapToCenter(const double* screen, double tolerance, double* point, Viewport* vp);
int SnapTangentTo(const double* screen, double tolerance, double* point, Viewport* vp,
                  const double* base, void** object);
int SnapPerpendicularTo(const double* screen, double tolerance, double* point, Viewport* vp,
                        const double* base, void** object);
int SnapOnCurveEnd(void* curve, const double* screen, double tolerance, Viewport* vp,
                   double* point, double* t);
int SnapOnCurveMidpoint(void* curve, const double* screen, double tolerance, Viewport* vp,
                        double* point, double* t);
int SnapOnCurveKnot(void* curve, const double* screen, double tolerance, Viewport* vp,
                    double* point, double* t);
int SnapOnCurvePoint(void* curve, const double* screen, double tolerance, Viewport* vp,
                     double* point, double* t);
int SnapOnCurveIntersection(void* curve, const double* screen, double tolerance, Viewport* vp,
                            double* point, double* t);
int SnapOnCurveNear(void* curve, const double* screen, double tolerance, Viewport* vp,
                    double* point, double* t);
int SnapToNearestEnd(const double* point, double max_distance, double* out, void** object);
DisplayNode* FindSnapCandidates(const double* screen, double tolerance, Viewport* vp,
                                DisplayNode* skip);
DisplayNode* FindFaceNearPoint(const double* screen, double tolerance, Viewport* vp,
                               DisplayNode* skip);
// Visits each node's next sibling's subtree, then its first child's
// subtree, then the node, without deepening the stack along sibling chains.
void ForEachNodeSiblingFirst(DisplayNode* first, void (*visit)(DisplayNode*, void*), void* data);
// Mouse position in window rows; modes 1 to 7, anything else finds nothing.
int SnapToObject(Viewport* vp, const double* screen, double tolerance, int mode, double* point);
// The intersection points of two curves (a new array of 3 doubles each,
// the caller's): 1, or 0 with *points null and *count 0.
int CurveIntersectionPoints(void* a, void* b, double** points, int* count);
int NearestKnotToParameter(void* curve, double t, double* knot);
// The point at t of a curve or spline of dimension 1 to 3, padded with
// zeros to three coordinates: 1, or 0 with point unchanged.
int CurvePointAt(void* curve, double t, double* point);
