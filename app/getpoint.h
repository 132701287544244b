// getpoint.h: the modal point input (app/getpoint.cpp, app/pointgeom.cpp):
// the request record, its result codes and flags, the candidate geometry of
// each constraint mode, and the line and distance inputs built on it.
#pragma once
#include "app/vector.h"
#include "platform/wintypes.h"

struct Viewport;

// ---- point input (app/getpoint.cpp, app/pointgeom.cpp) ----------------------

struct GETPOINT;
typedef int (*GetPointHook)(GETPOINT* request);
typedef void (*GetPointDraw)(GETPOINT* request);

// The request of one modal point input: InitGetPoint, the caller's fields,
// GetPoint, which leaves check at 0 so that the record serves one call.
struct GETPOINT {
    int check;                  // 24 while valid
    double point[3];            // out: the point in world coordinates
    double screen[2];           // out: client pixels of the last mouse event; 0, 0 when typed
    int typed;                  // out: 1 for typed coordinates or a typed distance
    Viewport* viewport;         // out: viewport of the last event (the active one when typed)
    void* object;               // mode 7 in: the curve or face; else out: the snapped object
    int has_base;               // in: base is set
    double base[3];             // in: base of distances, ortho, tan/perp snaps, "@" forms
    int no_elevator;            // in: Shift+click does not start the elevator
    int forward_only;           // in, mode 3: refuse points behind track_base
    int show_perp_guide;        // in, mode 7 on a curve
    int show_tangent_guide;     // in, mode 7 on a curve
    double perp_guide[2][3];
    double tangent_guide[2][3];
    double curve_t;             // out, mode 7 on a curve
    double face_uv[2];          // out, mode 7 on a face
    double plane_point[3];      // in, mode 2
    AxisFrame plane;            // in, mode 6; out: the plane the point was found in
    double track_distance;      // signed distance along the tracking line or elevator
    double track_dir[3];        // unit direction of the tracking line or elevator
    double track_base[3];       // start of the tracking line or elevator
    void* snap_face;            // the face picked through an on-surface word
    void* ray_context;          // line-surface hit context of a face constraint
    int ray_context_owned;      // 1 when GetPoint made ray_context and frees it
    int mode;                   // constraint mode 0 .. 7
    int osnap;                  // one-shot object-snap mode
    int no_osnap_words;         // in: typed snap and tracking words are ignored
    GetPointHook mouse_callback;   // nonzero answer: it has set point itself
    GetPointDraw draw_callback;    // dynamic draw; null: the default feedback
    GetPointHook string_callback;  // offered the tokens nothing else took
    char* string;               // the token offered to string_callback
    GetPointHook key_callback;  // offered each key but Esc
    int key;                    // the virtual key offered to key_callback
    const char* options;        // option words, blank or comma separated
    int option;                 // out: index of the chosen option
    const char* prompt;         // null: "Choose a point"
    double number;              // out: the typed number (result 7)
    int flags;                  // GP_* flag bits
    double distance;            // distance constraint from base; 0 or below: none
    HCURSOR cursor;             // GetViewportPick only: cursor over viewports
    void* user_data;            // free for the callbacks
};

// GetPointResult codes, shared by the point, number and object inputs.
typedef int GetPointResult;
enum {
    GP_CANCEL = -1,
    GP_POINT = 0,
    GP_ENTER = 1,
    GP_UNDO = 2,
    GP_OPTION = 3,
    GP_STRING = 4,
    GP_KEY = 5,
    GP_RIGHT = 6,
    GP_NUMBER = 7,
    GP_MISSED = 8,
};
// Flag bits of GETPOINT.flags.
enum {
    GPF_UNDO = 0x01,         // "undo" and "u" return GP_UNDO
    GPF_RIGHT = 0x04,        // the right button accepts and returns GP_RIGHT
    GPF_NUMBER = 0x10,       // a typed number returns GP_NUMBER
    GPF_ENTER = 0x20,        // Enter with nothing typed returns GP_ENTER
    GPF_MISS = 0x40,         // a click off the mode-7 object returns GP_MISSED
    GPF_BUTTON_UP = 0x80,    // releasing the left button also accepts
};
enum { GETPOINT_CHECK = 24, VIEWPORT_PICK_CHECK = 2221 };

struct WorldSegment;
// The tracking line (start, candidate), drawn by every feedback pass while
// TrackLineShown is 1.
extern WorldSegment TrackLine;
extern int TrackLineShown;
extern int InputDepth;  // running modal inputs that accept arm points

GETPOINT* InitGetPoint(GETPOINT* request);
GetPointResult GetPoint(GETPOINT* request);
void InitGetViewportPick(GETPOINT* request);
GetPointResult GetViewportPick(GETPOINT* request);
// A point snapped to the nearest curve (the curve out), or null.
void* GetPointOnCurve(double* point, void** curve, const char* prompt);
// A point on the curve's tangent line at the given point: 1, or 0.
int GetPointAlongCurveTangent(void* curve, const double* at, double* point, const char* prompt);
void* PickCurveNearClick(void);  // NK_CURVE or null
void* PickFaceNearClick(void);   // NK_FACE or null

// Candidate geometry: ComputeMousePoint codes.
enum {
    MP_PARALLEL = -1,     // line of sight parallel, or degenerate tracking
    MP_BEHIND = -2,       // the plane lies behind the camera
    MP_MISSED = -3,       // mode 7: no point on the object
    MP_BACKWARD = -4,     // mode 3: behind track_base with forward_only
    MP_INVALID = -5,      // no viewport, bad mode or bad mode-7 object
};
int ComputeMousePoint(GETPOINT* request, int ortho);
int SnapByMode(GETPOINT* request);
int SnapOnCurve(GETPOINT* request);
int SnapOnFace(GETPOINT* request);
int ApplyDistanceConstraint(GETPOINT* request);
int ParseTypedPoint(GETPOINT* request, const char* token);
void StartElevator(GETPOINT* request);
void ProjectPointByMode(GETPOINT* request);
void UpdateCurveGuides(GETPOINT* request);
int DrawPointFeedback(Viewport* viewport, void* request);
int PostMouseMoveAtCursor(void);
int IsFinitePoint(const double* p);  // 1 when no coordinate is NaN or infinite

// A distance by two picks or a typed number: 0 with it in request->number,
// or the code that ended it (the request copied back).
GetPointResult GetDistanceInput(GETPOINT* request);

// Two-point line input: 1 with the pair, 0 on anything else.
int GetTwoPointLine(double* pair6, const char* first_prompt, const char* second_prompt);
int GetTwoPointLineInPlane(double* pair6, AxisFrame* frame, const char* first_prompt,
                           const char* second_prompt);
// The rubber band of a second pick: user_data is the point pair.
void LineFeedback(GETPOINT* request);
// The same for a distance: the drawing yields to pending input.
void DistanceFeedback(GETPOINT* request);

// The unit tangent of an NK_CURVE at a point on it (its parameter found
// first) or, with a null point, at t: 1, else 0.
int CurveTangentAt(void* curve, const double* point, double t, double* tangent);
