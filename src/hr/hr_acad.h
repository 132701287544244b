// hr_acad.h: AutoCAD colour indexes, object coordinate systems and block
// insertions.
// Part of the toolkit's interface; src/hr/hr.h includes it with the others.
#pragma once
#include "src/hr/hr_nurb.h"
#include "src/hr/hr_xform.h"

// ----- HR_ACAD.cpp: AutoCAD colour indexes, object coordinate systems and block insertions -----

// The AutoCAD Color Index palette: red, green, blue of indexes 0 .. 255.
extern const unsigned char (&HR_AutoCADPalette)[256][3];
// The index nearest to the colour (components clamped to 0 .. 255; ties
// go to the lower index, index 0 black included) into *AutoCADcolor.
// HR_SUCCESS, or HR_ILLEGAL_INPUT for a null out pointer.
int HR_GetAutoCADColorIndex(int red, int green, int blue, int* AutoCADcolor);
// The palette colour of the index (white outside 0 .. 255); each out
// pointer may be null.
void HR_GetAutoCADColorRGB(int index, int* red, int* green, int* blue);
// The object coordinate system's unit x and y axes of the extrusion N
// (N itself is taken as given; a null output is skipped).
void HR_GetAutoCADArbitraryAxes(const double N[3], double Ax[3], double Ay[3]);
// The transform from the object coordinate system of N to world
// coordinates; the identity for a zero N or one along +z.
void HR_GetAutoCADOCSXform(const double N[3], HR_Xform xform);
// T(point) R(angle about z) S(scale): the placement of a block insertion.
// A null point is the origin, a null scale (1, 1, 1).
void HR_GetAutoCADInsertXform(const double point[3], const double scale[3], double angle,
                              HR_Xform xform);
