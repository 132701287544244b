// shapecmds.h: the drawing commands of circles, arcs, polygons, rectangles,
// planes and solid primitives, with their inputs, previews and builders.
// Inputs return 1 with their record filled and 0 on cancel or refusal
// (degenerate geometry is refused without a message); builders return a new
// kernel object or null.
#pragma once
#include "app/app.h"
#include "display/display.h"

// ---- small helpers shared by the shape sources ------------------------------

void CopyPoint3(double* to, const double* from);
// The unit normal x cross y of a frame (zero when degenerate).
void FrameNormal(const AxisFrame* frame, double* n);
// The construction plane of the viewport a point came from (typed points:
// the active viewport's), the world plane without one.
AxisFrame PlaneOfPick(const GETPOINT* request);
// Frees a toolkit curve's arrays and clears them.
void FreeNurbArrays(HR_Nurb* n);
// 1 when every coordinate is a finite number.
int IsFiniteVector(const double* v);
int IsFiniteCircle(const CircleSpec* circle);

// ---- circles -------------------------------------------------------------------

// A radius question about the centre: mode 2 through it, or mode 6 in the
// plane when one is given, numbers allowed, the preview and its data. 1
// with the distance of a picked point, 2 with a typed number, 0 otherwise
// (the request as GetPoint left it).
int AskRadius(const double* center, const AxisFrame* plane, const char* prompt,
              GetPointDraw draw, void* data, GETPOINT* gp, double* radius);

int GetCircle(CircleSpec* out, const char* center_prompt, const char* radius_prompt,
              int zero_allowed);
int GetVerticalCircle(CircleSpec* out, const char* center_prompt, const char* radius_prompt);
int GetVerticalCircleRadius(const double* center, CircleSpec* out, const char* prompt);
int GetCircleOnCurve(CircleSpec* out, const char* center_prompt, const char* radius_prompt,
                     int zero_allowed);
int GetCircleOnCurveRadius(void* curve, const double* point, CircleSpec* out, const char* prompt,
                           int zero_allowed);
int GetTwoPointCircle(CircleSpec* out);
// "Second point" of a diameter from `first` (upright on the construction
// plane when `vertical`).
int GetCircleDiameterEnd(const double* first, int vertical, CircleSpec* out);
int GetThreePointCircle(CircleSpec* out);
int GetTwoRadii(const double* center, CircleSpec* first, CircleSpec* second,
                const char* first_prompt, const char* second_prompt);
int GetCenterAndTwoRadii(CircleSpec* first, CircleSpec* second, const char* center_prompt,
                         const char* first_prompt, const char* second_prompt);
// The rotation-minimising frame of a curve at the parameter nearest the
// point, carried from the domain start: origin the curve point, axes
// perpendicular to the tangent. 1, or 0.
int CurveNormalFrame(void* curve, const double* point, AxisFrame* out);
// A full kernel circle: built about the world origin, reversed and mapped
// into the circle's frame. Null for a zero radius.
void* NewCircleCurve(const CircleSpec* circle);
// Maps a kernel object from the world frame into `frame` (coordinates along
// the world axes become the same coordinates along x, y and x cross y).
void MapNkObjectToFrame(void* ob, const AxisFrame* frame);
// The circle as a nine-point quadratic rational toolkit curve.
int CircleToNurb(const CircleSpec* circle, HR_Nurb* out);
int CircleCommand(void);
int ThreeCircleCommand(void);
int TwoCircleCommand(void);
int CircleTTTCommand(void);
int TestCircleCommand(void);

// ---- arcs and ellipses -------------------------------------------------------

int GetCenterArc(ArcSpec* out);
int GetArcEnd(const double* center, const double* start, const AxisFrame* plane, ArcSpec* out);
int GetThreePointArc(ArcSpec* out);
int GetDirectionArc(ArcSpec* out);
// A rational circular arc from centre + radius x axis, sweeping `angle`
// counter-clockwise about x cross y (a negative angle sweeps back).
void* NewArcCurve(const ArcSpec* arc);
int ArcCommand(void);
int ThreeArcCommand(void);
int DirArcCommand(void);

int GetEllipse(EllipseSpec* out);
int GetAxisEllipse(EllipseSpec* out);
int GetVerticalEllipse(EllipseSpec* out);
int GetEllipseSecondAxis(const double* center, const double* first, const AxisFrame* plane,
                         int upright, EllipseSpec* out);
int GetEllipseOnCurve(EllipseSpec* out);
// A full ellipse starting at the end of its first axis.
void* NewEllipseCurve(const EllipseSpec* ellipse);
// Arcs continuing a curve from its start (end 0) or end (1): the kernel
// arc, or null.
void* GetContinuationArc(void* curve, int end);
void* GetContinuationArcToPoint(void* curve, int end);
int EllipseCommand(void);
int CArcCommand(void);
int CArcPtCommand(void);
int GetEllipsoid(EllipsoidSpec* out);
void* NewEllipsoidSolid(const EllipsoidSpec* ellipsoid);
int EllipsoidCommand(void);

// ---- regular polygons --------------------------------------------------------

int GetPolygonRadius(const double* center, int sides, int circumscribed, PolygonSpec* out);
int GetPolygonFromEdge(const double* first, int sides, PolygonSpec* out);
int GetUprightPolygonFromEdge(const double* first, int sides, PolygonSpec* out);
// The polygon's vertex i at angle 2 pi i / sides (accumulated).
void GetPolygonVertex(const PolygonSpec* polygon, double angle, double* out);
void* NewPolygonCurve(const PolygonSpec* polygon);
extern int PolygonSides;      // remembered by "Polygon", starts at 4
extern int PolygonEdgeSides;  // remembered by "PolygonEdge", starts at 4
int PolygonCommand(void);
int PolygonEdgeCommand(void);

// ---- rectangles and planes -----------------------------------------------------

int GetOtherCorner(const double* first, RectangleSpec* out);
// The rectangle of two corners in a frame: lengths are the second corner's
// signed frame coordinates: 1, or 0 when degenerate.
int CornerRectangleInFrame(const AxisFrame* frame, const double* p1, const double* p2,
                           RectangleSpec* out);
extern int RoundedCornerKind;  // 0 circular, 1 conic; remembered
void* GetRoundedRectangle(const RectangleSpec* rect);
void* NewRectangleCurve(const RectangleSpec* rect);
void* NewPlaneSurface(const RectangleSpec* rect);
void* RoundRectangleCircular(const RectangleSpec* rect, double radius);
void* RoundRectangleFromCornerPoint(const RectangleSpec* rect, const double* point);
// A point (or null with a weight) gives the conic rounding.
void* RoundRectangleConic(const RectangleSpec* rect, const double* point, double weight);
int PlaneCommand(void);
int VPlaneCommand(void);
int ThreePlaneCommand(void);
int RectangleCommand(void);
int VRectangleCommand(void);
int ThreeRectangleCommand(void);

// ---- solid primitives ------------------------------------------------------------

int GetCylinder(CylinderSpec* out);
int GetTruncatedCone(TwoRadiusSpec* out);
int GetTruncatedConeFromBase(const double* base, TwoRadiusSpec* out);
int GetVerticalTruncatedCone(TwoRadiusSpec* out);
int GetTube(TwoRadiusSpec* out);
int GetTubeFromBase(const double* base, TwoRadiusSpec* out);
int GetVerticalTube(TwoRadiusSpec* out);
int GetTwoPointSphere(CircleSpec* out);
int GetSphereDiameterEnd(const double* first, CircleSpec* out);
int GetThreePointSphere(CircleSpec* out);
int GetThreePointBox(BoxSpec* out);
int GetTorus(TorusSpec* out);
void* NewCylinderSolid(const CylinderSpec* cylinder);
void* NewConeSolid(const CylinderSpec* cone);
void* NewTruncatedConeSolid(const TwoRadiusSpec* cone);
void* NewTubeSolid(const TwoRadiusSpec* tube);
void* NewBoxSolid(const BoxSpec* box);
void* NewSphereSolid(const CircleSpec* sphere);
void* NewPolarSphereSolid(const CircleSpec* sphere);
void* NewTorusSolid(const TorusSpec* torus);
int CylinderCommand(void);
int ConeCommand(void);
int TruncatedConeCommand(void);
int TubeCommand(void);
int BoxCommand(void);
int ThreeBoxCommand(void);
int SphereCommand(void);
int TwoSphereCommand(void);
int ThreeSphereCommand(void);
int PolarSphereCommand(void);
int TorusCommand(void);

// ---- curve ends and curvature ---------------------------------------------------

// The curvature circle at t (centre P + K / |K|^2, x axis along K, y axis
// along T): 1, or 0 where the curvature is below 1e-6.
int GetCurvatureCircle(void* curve, double t, CircleSpec* out);
int CurvatureCircleFromDerivs(const double* P, const double* T, const double* K, CircleSpec* out);
// The first three control points of a non-rational Bezier from the start
// point, first derivative and curvature vector: HR_SUCCESS or a negative
// toolkit code (bad records reported).
int SetBezierStartFromCurvature(const double* P0, const double* D1, const double* K,
                                HR_Bezier* bez);
// Single Bezier curves through their control points (packed 3 doubles
// each): a cubic on [0, 1], a quadratic and a line on [t, t + 1]; kernel
// splines or null.
void* NewCubicBezierCurve(const double* points4);
void* NewQuadraticBezierCurve(const double* points3, double t);
void* NewLineSegmentCurve(const double* points2, double t);
// A new curve equal to the closed curve but starting at t.
void* MoveCurveSeam(void* curve, double t);
int FixCurveEndCommand(void);
int CurvatureCommand(void);
int QCurvatureCommand(void);
int CurveBlendPerpCommand(void);
int TestCommand(void);
int EndBulgeCommand(void);
int CurveSeamCommand(void);

// The surface-curvature test at a point of a face's edge: the surface point,
// the unit direction across the edge in the tangent plane (N x T), the unit
// direction along it ((N x T) x N) and the normal-curvature circle across
// the edge.
struct SurfaceCurvatureRecord {
    double point[3];
    double across[3];
    double along[3];
    CircleSpec circle;
};
// Fills the record for the edge curve of a face near the point: 1, or 0 for
// a curve that is no face's edge, a failed evaluation or a curvature below
// 1e-6.
int SurfaceCurvatureAcrossEdge(void* curve, const double* point, SurfaceCurvatureRecord* out);
// Feedback: the two directions as unit segments from the point and the
// curvature circle, on the window; 0 at pending input.
int DrawSurfaceCurvaturePreview(Viewport* vp, void* data);
int CurvaSrfCommand(void);

// ---- commands/pictureframe.cpp: PictureFrame -----------------------------------

// "PictureFrame". The working record: the two points, the
// construction plane of the first, the picture's size, and the rectangle
// (origin, unit x and y directions, width and height).
struct PictureFrameRecord {
    double first[3];
    double second[3];
    AxisFrame cplane;
    int32_t picture_width, picture_height;
    double origin[3];
    double xdir[3];
    double ydir[3];
    double width, height;
};
// Fills the rectangle from the two points: its base from the first to the
// second, upright along the plane's normal; 0 when the points coincide.
int BuildPictureRect(PictureFrameRecord* r);
int DrawPictureFeedback(Viewport* vp, void* data);
void PictureFrameDrag(GETPOINT* gp);
int PictureFrameCommand();
