// bool_families_profiles.h: planar cubic B-spline profiles for the sweep's
// free-form families, and the integrals their volumes are made of, worked
// out here from the splines' own polynomials (de Boor's evaluation, Green's
// theorem, Pappus, Gauss-Legendre and tanh-sinh quadrature), sharing
// nothing with the kernel: a profile's area, the area of its region within
// a convex polygon or a disc, a slab of slices of it within discs of a
// varying radius, the volumes of a profile turned about an axis, whole,
// above a height and in common with another solid of revolution.
#pragma once
#include "tests/support/bool_table.h"

#include <array>
#include <functional>
#include <vector>

namespace booltable {

using Pt = std::array<double, 2>;

// A planar cubic B-spline: its control points and its knots as the kernel
// keeps them (two more than the points; the first and last of the full
// vector, which no span uses, left out). A closed profile either runs
// round its points periodically, smooth everywhere, or is clamped at its
// first point, which it passes through twice with a corner there (the
// curve typed through points and closed on the first).
struct Profile {
    std::vector<Pt> cv;
    std::vector<double> knot;
    std::vector<double> full;     // the full knot vector
    std::vector<Pt> dcv;          // the derivative's control points (quadratic)
    std::vector<double> breaks;   // the distinct knots of the domain, first to last
    std::vector<double> ybreaks;  // the breaks refined where y' = 0
};

// The closed profile of the points taken round from point start on:
// periodic (uniform knots, three points repeated) or clamped at the start.
Profile PeriodicProfile(const std::vector<Pt>& pts, int start);
Profile ClampedProfile(const std::vector<Pt>& pts, int start);
// The open profile of the points, clamped at both ends.
Profile OpenProfile(const std::vector<Pt>& pts);

// The point X and derivative D at t in the domain.
void ProfileAt(const Profile& p, double t, double* X, double* D);

// The region's area: positive when the profile runs counter-clockwise.
double SignedArea(const Profile& p);
// The area of the region within the convex polygon of corners K taken
// counter-clockwise.
double AreaInPolygon(const Profile& p, const std::vector<Pt>& K);
// The area of p's region within q's region (the profiles crossing where
// they meet, not running along each other).
double AreaInProfile(const Profile& p, const Profile& q);
// The area of the region within the disc about C of radius r.
double AreaInDisc(const Profile& p, const Pt& C, double r);
// The integral over z from z0 to z1 of AreaInDisc(p, C, rho(z)): the
// volume of the prism of p in common with a solid of revolution about the
// vertical through C of radius rho(z) (>= 0) at height z.
double SlicesInDiscs(const Profile& p, const Pt& C, const std::function<double(double)>& rho, double z0,
                     double z1);

// A profile in the (r, z) half-plane r >= 0 turned about the z axis: the
// volume of a closed profile's ring; of its part at heights z >= c; of an
// open profile from the axis to the axis (a solid with two poles).
double RingVolume(const Profile& p);
double RingAbove(const Profile& p, double c);
double PolesVolume(const Profile& p);
// The highest point's height of a profile.
double Top(const Profile& p);

// A solid of revolution about the z axis: its heights z0 < z1, its squared
// radius at a height, and its volume between two heights within them.
struct Turned {
    double z0, z1;
    std::function<double(double)> r2;
    std::function<double(double, double)> volume;
};
// The solid of the open profile p (z increasing along it) scaled by k
// across the axis and raised by h.
Turned TurnedProfile(const Profile& p, double k, double h);
// The ball of radius R about the height zc on the axis.
Turned TurnedBall(double R, double zc);
// The volume two solids of revolution about the same axis have in common.
double CommonVolume(const Turned& a, const Turned& b);

// The volume in common of the prism of p (taller than the cylinder, long
// enough) and the cylinder along x of radius r about the line y = yc (its
// axis at any height within the prism).
double CrossCylinder(const Profile& p, double yc, double r);

// The kernel's spline of p in the plane through O spanned by U and V.
NK_SPLINE* KernelSpline(const Profile& p, const double* O, const double* U, const double* V);
// The prism of p from z0 to z1 (null on failure); with fold > 0, its frame
// declared as turning by whole n-ths about the vertical through centre
// (and flipping across it about the x axis's direction when flips).
NK_SHELL* ProfilePrism(const Profile& p, double z0, double z1, int fold = 0, bool flips = false,
                       const Pt& centre = {0, 0});
// p in the (x, z) half-plane turned a full turn about the z axis (null on
// failure); its frame turns about the axis.
NK_SHELL* ProfileTurned(const Profile& p);
// The same two solids of a closed planar spline bs already made (in the
// plane z = z0, or in the (x, z) half-plane), which they free.
NK_SHELL* SplinePrism(NK_SPLINE* bs, double z0, double z1, int fold, bool flips, const Pt& centre);
NK_SHELL* SplineTurned(NK_SPLINE* bs);

// The profiles of the sweep's set, centred near the origin, about 1
// across, each counter-clockwise.
enum ProfileShape { kStarShape, kWavyShape, kFlatSided, kSlotShape, kStar4Shape, kShapeCount };
const std::vector<Pt>& ShapePoints(int shape);
// The flat-sided shapes are straight along x = 0.5 from y = -0.5 to 0.5,
// the region on x < 0.5, the slot along x = -0.5 too (for the periodic
// profile; clamped, a side may be shorter or curved: FlatSide finds it).
// The longest straight stretch of p along the line x = a (outer side x >
// a): false when there is none; y0 < y1 its ends.
bool FlatSide(const Profile& p, double a, double* y0, double* y1);
// The profile of the sweep's variant draws from the shapes allowed (a bit
// per shape): the shape, clamped or periodic, the point it starts at.
// The point a drawn profile of n points starts at.
int DrawnStart(int n);
// With periodic, the profile is periodic whatever the draw.
Profile DrawnProfile(unsigned shapes, int* shape = nullptr, bool* clamped = nullptr, bool periodic = false);
// The point of p at the part u in [0, 1) of its domain.
Pt PointAt(const Profile& p, double u);
// The profile of the same kind through the points mapped by f.
Profile Mapped(const Profile& p, const std::function<Pt(const Pt&)>& f);
// The shape's symmetry about its centre: whole n-ths of a turn.
int ShapeFold(int shape);

// The volumes of solids a and b apart by d > 0, touching at d = 0 (over an
// area, or at a point where no single shell is their union), and pressed
// into each other by -d, where their common part is i.
Want Pressed(double d, double va, double vb, double i, bool point);

// The open profile turned into a vase: from its bottom pole at the origin,
// straight at radius 0.8 over two spans, to its top pole at z = 1.8; its
// height increasing along it. The heights of its straight stretch (the
// spans over the points at radius 0.8, domain 2 to 4).
const Profile& VaseProfile();
void VaseStretch(double* z0, double* z1);

// Rotates every point by angle about the origin.
std::vector<Pt> Turn(const std::vector<Pt>& pts, double angle);

}  // namespace booltable
