// transform_ask.h: questions and previews shared by the transform commands
// (private to commands/).
#pragma once
#include "commands/commands.h"

// A request with prompt, base point (or null) and flags, nothing else set.
void SetupTransformQuestion(GETPOINT* gp, const char* prompt, const double* base, int flags);
// Asks the prepared question; while copy mode is off the option word "Copy"
// is offered, and choosing it turns copy mode on and asks again. The answer
// is in *out.
GetPointResult AskTransformQuestion(const GETPOINT* setup, int* copy, GETPOINT* out);

// What a transform preview draws besides the objects: a few lines and
// point markers, and the cursor marker.
struct GuideDrawing {
    double line[4][2][3];
    int lines;
    double point[4][3];
    int points;
    double cursor[3];
};
void AddGuideLine(GuideDrawing* g, const double* a, const double* b);
void AddGuidePoint(GuideDrawing* g, const double* p);
// Per viewport: 0 at the first pending input, else the guides drawn.
int DrawGuideLines(Viewport* vp, const GuideDrawing* g);
// The guides alone, or with the selected objects mapped by f.
void ShowGuides(Viewport* vp, const GuideDrawing* g);
void ShowTransformed(Viewport* vp, PointFunction f, void* data, int kind, int flag,
                     const GuideDrawing* g);
// ApplyFrameMap as a point function (data: a FrameMap).
void RotatePoint(const double* in, double* out, void* data);
