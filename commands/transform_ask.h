// transform_ask.h: questions and previews shared by the transform and line
// commands (private to commands/).
#pragma once
#include "commands/commands.h"

// A request with prompt, base point (or null) and flags, nothing else set.
void SetupTransformQuestion(GETPOINT* gp, const char* prompt, const double* base, int flags);
// Asks the prepared question; while *flag is 0 the option word is offered,
// and choosing it sets the flag and asks the question again. The answer is
// in *out.
GetPointResult AskWithOption(const GETPOINT* setup, const char* option, int* flag, GETPOINT* out);
// AskWithOption with "Copy", which turns copy mode on.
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

// Twist: the axis from A to E, the reference points and the winding of the
// cursor around the axis.
struct TwistSpec {
    double axis[6];     // begin A and end E
    double first[3], second[3];
    AxisFrame plane;    // through A, normal to the axis
    double u[3];        // unit axis direction
    double L;
    double angle;       // full twist at A
    double q1[3], q2[3];  // quadrant axes
    int last;           // last quadrant + 1, 0 before the first move
    int direction;      // +1 or -1
    int turns;          // full turns, >= 0
};
// The frame and length of the axis (axis set): 1, 0 for a zero axis.
int PrepareTwistAxis(TwistSpec* t);
// Turned about the axis by (1 - a / L) of the angle, a the coordinate along
// the axis: the full angle at A, none at E; points beyond either end stay.
void TwistPoint(const double* P, double* out, void* data);
// Counts the turns the cursor makes around the axis across the first
// reference, either way (q1, q2 set), from one cursor position to the next.
void TrackTwistWinding(TwistSpec* t, const double* cursor);
