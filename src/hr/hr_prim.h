// hr_prim.h: circles, arcs and conics as exact rational curves, the primitive
// records (sphere, block, torus, frustum, wedge, slab) and the surfaces
// made from profiles and primitives.
// Part of the toolkit's interface; src/hr/hr.h includes it with the others.
#pragma once
#include <cstdint>

#include "src/hr/hr_nurb.h"
#include "src/hr/hr_xform.h"

// ===== circles, arcs, conics and surface primitives ==========================

// Circles and arcs are exact rational quadratics (order 3, is_rat 1): span
// ends weight 1, the middle vertex of a span of angle a weight cos(a / 2).
// Curve records get new heap arrays where their cv or knot is null; a
// non-null array must hold 9 vertices of dim + 1 doubles or 10 knots.

// An arc for HR_ArcToNurb; runs counter-clockwise about normal.
struct HR_Arc {
    double center[3];
    double normal[3];  // in dimension 2 it must be (0, 0, z)
    double start[3];
    double mid[3];     // on the arc halfway (by angle) from start to end
    double end[3];     // equal to start for a full circle
    int32_t dim;       // 2 or 3: in 2 only x and y of each point are used
};

// Full ellipse C + A0 cos + A1 sin (the axes carry the semi-axes; null
// center = origin, then dim <= 3): 9 vertices, knots 0 .. pi (r0 + r1).
// 0 or HR_ILLEGAL_INPUT.
int HR_QuadraticNurbEllipse(int dim, const double* pCenter, const double* pUnitAxis0,
                            const double* pUnitAxis1, HR_Nurb* pNurb);
// Arc of the given angle (> 0) from pStart through pMidpoint to pEnd about
// pCenter (null: origin) and pNormal (null: z); 1, 2 or 4 spans; knots
// spaced by arc length (by angle when radius is 0). dim 2 or 3.
// 0, HR_ILLEGAL_INPUT or HR_OUT_OF_MEMORY.
int HR_Quadratic3dNurbArc(int dim, const double* pNormal, const double* pCenter, double radius,
                          const double* pStart, const double* pMidpoint, const double* pEnd,
                          double angle, HR_Nurb* pNurb);
int HR_ArcToNurb(const HR_Arc* pArc, HR_Nurb* pNurb);
// Angle (0 .. 2 pi) of the arc with that end and middle point.
double HR_GetArcAngle(int dim, const double* pEnd, const double* pMid, const double* pCenter);
// The point halfway along the counter-clockwise arc about pNormal from P0
// to P1 (3-D). 0; 1 P1 = P0 (full circle: the opposite point); -1 a
// degenerate radius or normal, or P1 in P0's direction (opposite point).
int HR_GetArcMidPoint(const double* pP0, const double* pP1, const double* pCenter,
                      const double* pNormal, double* pMid);
// Centre of the 2-D circle through three points. 0; 1 the distances
// disagree; 2 ill-conditioned; -1 collinear (centre not written).
int HR_CircleThrough3Points(const double* pP0, const double* pP1, const double* pP2,
                            double* pCenter);
// Middle of the 2-D arc from P0 to P1 with bulge tan(angle / 4) (positive:
// counter-clockwise, midpoint right of the chord). 0; 1 zero bulge (chord
// midpoint); -1 P0 = P1.
int HR_BulgeArcMidPoint(const double* pP0, const double* pP1, double bulge, double* pMid);

// Input of the profile constructions; each uses its own fields.
struct HR_ProfileInput {
    double Direction[3];      // extrusion vector (its length is the distance)
    double Point0[3];         // revolution and swing axis from Point0 ...
    double Point1[3];         // ... towards Point1
    double angle0, angle1;    // revolution range, radians (equal: full turn)
    double scale;             // swing scale (0 means 1)
    HR_Nurb* pProfileNurb;    // borrowed
    HR_Nurb* pTrajectoryNurb; // swing only, borrowed
};

// The sphere primitive: placement, radius, revolution a0 .. a1 about z
// from x, latitudes b0 .. b1 from the equator towards +z (radians; equal
// values mean the full range).
struct HR_Sphere {
    HR_Xform xform;
    double radius;  // > 0
    double a0, a1;
    double b0, b1;
};

// The block primitive: placement, then its eight corners: the four of the
// base in order around it, then the four above them in the same order.
// A wedge read from IGES is a block whose corner pairs may coincide.
struct HR_Block {
    HR_Xform xform;
    double corner[8][3];
};

// The torus primitive (HR_InitTorus fills it).
struct HR_Torus {
    HR_Xform xform;
    double maj_radius;       // axis to tube centre, > 0
    double min_radius;       // tube radius, > 0
    double angle[2];         // revolution about z from x (equal: full turn)
    double minor_angle[2];   // tube section about (maj_radius, 0, 0) in xz from +x
                             // towards +z (equal: full circle)
};

// The frustum primitive: a (possibly elliptic) cone or cylinder along z.
struct HR_Frustrum {
    HR_Xform xform;
    double height;        // non-zero
    double rx[2];         // radius along x at the bottom [0] and the top [1]
    double ry[2];         // along y; zero exactly where rx is zero, not at both ends
    double angle[2];      // revolution range (circular ends only; equal: full)
    double f[2];          // covered part of the height as fractions (equal: 0 .. 1)
    double normal0[3];    // bottom end plane normal (oblique when -1 < z < 0)
    double normal1[3];    // top end plane normal (oblique when 0 < z < 1)
};

// The wedge primitive: placement, then six corners: the three of the first
// triangle, then the three of the second in the same order.
struct HR_Wedge {
    HR_Xform xform;
    double corner[6][3];
};

// The slab primitive: a planar profile in z = 0 extruded by height. The
// profile's segments run through points[]: a line segment (flag 0) takes
// two consecutive points, an arc (flag non-zero) four: start, centre, a
// point on the arc, end; consecutive segments share their end point, so
// segments + 2 x arcs + 1 points are needed. point_count is how many the
// array holds; a profile that needs more is refused.
struct HR_Slab {
    HR_Xform xform;
    double height;                   // non-zero
    int32_t segment_count;
    int32_t point_count;             // points held by points[]
    const double* points;            // point_count points of 2 doubles (x, y); borrowed
    const unsigned char* arc_flags;  // segment_count bytes, non-zero: arc; borrowed
};

// End cuts of an extruded chamfer or fillet: the planes through the start
// and the end of the sweep with these normals ((0, 0, -1) and (0, 0, 1):
// square ends).
struct HR_EndCuts {
    double start_normal[3];
    double end_normal[3];
};

// The chamfer primitive: the section corner P0 and the chamfer line P1 P2,
// swept by length along z or, with revolve set, by angle (radians) about z.
struct HR_Chamfer {
    HR_Xform xform;
    double sweep;        // length or angle
    HR_EndCuts cuts;
    double point[3][3];  // P0 the corner, then P1 and P2
    int32_t revolve;
};

// The fillet primitive: as the chamfer, the section bounded by the corner
// P0 and the fillet arc (whose ends are the other two section points).
struct HR_Fillet {
    HR_Xform xform;
    double sweep;        // length or angle
    HR_EndCuts cuts;
    double corner[3];    // P0
    HR_Nurb profile;     // the fillet arc; its arrays are borrowed
    int32_t revolve;
};

// Writes the Euclidean surface point of one pair of curve vertices (each
// homogeneous, with its inverse weight, 0 for a zero weight).
typedef int (*HR_TensorProductFunc)(void* context, double w0inv, const double* cv0,
                                    double w1inv, const double* cv1, double* point);

// The constructions reuse non-null knot[0], knot[1] and cv arrays of the
// surface (large enough) and allocate missing ones; the caller owns them.
// Extrusion: direction 0 the Direction (knots 0, |Direction|), direction 1
// the (2-D or 3-D) profile. 0, -1 zero Direction, HR_ILLEGAL_INPUT.
int HR_ExtrudeNurb(const HR_ProfileInput* pInput, HR_NurbSrf* pNurbSrf);
// Direction 0 from pNurb0, direction 1 from pNurb1, vertex (i, j) from the
// callback. 0 or HR_OUT_OF_MEMORY.
int HR_TensorProduct(const HR_Nurb* pNurb0, const HR_Nurb* pNurb1, void* context,
                     HR_TensorProductFunc callback, HR_NurbSrf* pNurbSrf);
// Revolution of a 3-D profile about Point0 -> Point1 from angle0 to angle1
// (direction 0 the rotation, knots by arc length at the largest radius).
// 0, 1 profile on the axis, a negative code.
int HR_RevolveNurb(const HR_ProfileInput* pInput, HR_NurbSrf* pNurbSrf);
// The profile turned and scaled by the trajectory's position about the
// axis (its height kept). 0 or a negative code.
int HR_SwingNurb(const HR_ProfileInput* pInput, HR_NurbSrf* pNurbSrf);
// 0 ring torus, 1 self-intersecting, -1 .. -3, HR_ILLEGAL_INPUT.
int HR_NurbTorus(const HR_Torus* pTorus, HR_NurbSrf* pNurbSrf);
// 0, -1 .. -3, HR_ILLEGAL_INPUT.
int HR_NurbSphere(const HR_Sphere* pSphere, HR_NurbSrf* pNurbSrf);
// 0, 1 the surface passes through its axis, -3, -4, HR_ILLEGAL_INPUT.
int HR_NurbFrustrum(const HR_Frustrum* pFrustrum, HR_NurbSrf* pNurbSrf);
// Clears the record: identity placement, the radii, all angles 0 (full).
int HR_InitTorus(double min_radius, double maj_radius, HR_Torus* pTorus);
