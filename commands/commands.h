// commands.h: the modelling commands' shape inputs: circles, rectangles and
// the solid primitives, each asked for with point input. Every input
// returns 1 with its record filled, 0 on cancel or refusal.
#pragma once
#include "app/app.h"
#include "display/display.h"
#include "commands/shapecmds.h"

// Circles: a centre (prompt, default "Center of circle"), then the radius
// (prompt, default "Radius") as a point or a number; zero_allowed lifts the
// minimum radius of 1e-6.
int GetCircleRadius(const double* center, CircleSpec* out, const char* prompt, int zero_allowed);
int GetCenterRadiusCircle(CircleSpec* out, const char* center_prompt, const char* radius_prompt,
                          int zero_allowed);
// A rectangle in the construction plane by two corners ("First corner",
// "Other corner").
int GetCornerRectangle(RectangleSpec* out, const char* first_prompt, const char* other_prompt);
// The solid primitives.
int GetSphere(CircleSpec* out);
int GetCylinder(CylinderSpec* out);
int GetCylinderFromBase(const double* base, CylinderSpec* out);
int GetVerticalCylinder(CylinderSpec* out);
int GetConeFromBase(const double* base, CylinderSpec* out);
int GetVerticalCone(CylinderSpec* out);
int GetBox(BoxSpec* out);
