// shapes.h: shape records (circles, arcs, polygons, rectangles, boxes) and
// their construction from picked points (app/shapes.cpp).
#pragma once
#include <cstdint>

#include "app/vector.h"

struct ConeRecord;
struct WorldBox;

// A circle: origin the centre, x axis towards the start point, y axis
// completing the plane; angles run from x towards y.
struct CircleSpec {
    AxisFrame frame;
    double radius;
};
// An arc from the x axis, counter-clockwise about x cross y.
struct ArcSpec {
    CircleSpec circle;
    double angle;  // sweep in radians, 0 .. 2 pi
};
// A regular polygon: its circumscribed circle, x axis to the first vertex.
struct PolygonSpec {
    CircleSpec circle;
    int32_t sides;
};
struct BoxSpec {
    RectangleSpec rect;
    double height;  // along the unit of dir1 cross dir2
};

void NormalizeRectangle(RectangleSpec* rect);
void NormalizeBoxSpec(BoxSpec* box);
void GetRectangleCorners(const RectangleSpec* rect, double* out4x3);
int RectangleFromCorners(const double* p0, const double* p1, const AxisFrame* frame,
                         RectangleSpec* out);
void ConeToBoxSpec(const ConeRecord* cone, BoxSpec* out);
void GetBoxSpecWorldBox(WorldBox* out, const BoxSpec* box);
void PointAtConeHeight(const ConeRecord* cone, double* out);
void PointAtBoxHeight(const BoxSpec* box, double* out);
void GetBoxCorners(const WorldBox* box, double* out8x3);
void GetBoxEdges(const WorldBox* box, double* out24x3);
void GetCornerEdges(const double* corner_and_vectors, double* out3x6);

int CircleFromDiameter(CircleSpec* out, const double* p0, const double* p1, const double* normal);
int CircleFromDiameterAxis(CircleSpec* out, const double* p0, const double* p1,
                           const double* y_axis);
int CircleThroughPoints(CircleSpec* out, const double* p0, const double* p1, const double* p2);
int CircleFromCenterPoint(const double* center, const double* point, const AxisFrame* frame,
                          CircleSpec* out);
int ArcFromCenter(const double* start, const double* end, const double* normal, ArcSpec* arc);
int ArcThroughPoints(const double* start, const double* middle, const double* end, ArcSpec* out);
int ArcFromStartEndDirection(const double* start, const double* end, const double* direction,
                             ArcSpec* out);
int GetArcAngle(const AxisFrame* frame, const double* center, const double* start,
                const double* end, double* angle);
void PointsOnCircle(double* out, const AxisFrame* frame, int count, double radius);
int PolygonFromCenterMidpoint(const double* center, const double* midpoint,
                              const AxisFrame* frame, int sides, PolygonSpec* out);
int PolygonFromEdge(const double* a, const double* b, const AxisFrame* frame, int flag, int sides,
                    PolygonSpec* out);
int ClassifyPointInWedge(const double* p, const double* u, const double* v, const double* q);
void OrientWedgeToPoint(const double* p, double* u, double* v, const double* q);
int ClassifyPointInCorner(const double* p, const double* u, const double* v, const double* q);
