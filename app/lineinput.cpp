// lineinput.cpp: a line by two picked points, the second with a rubber
// band from the first.
#include "app/app.h"
#include "display/display.h"

#include <cstring>

// The segment of the pair, a point marker at its start and the cursor
// marker at its end; with stop_on_input, pending input ends the drawing.
static int DrawPairPreview(Viewport* vp, const double* pair, bool stop_on_input)
{
    if (stop_on_input && MouseInterrupt()) return 0;
    WorldSegment seg;
    memcpy(seg.p0, pair, 3 * sizeof(double));
    memcpy(seg.p1, pair + 3, 3 * sizeof(double));
    DrawWorldLine(vp, &seg, DRAW_WINDOW);
    DrawWorldPoint(vp, seg.p0, DRAW_WINDOW);
    DrawCursorMarker(vp, seg.p1);
    return 1;
}

static int DrawLinePreview(Viewport* vp, void* pair)
{
    return DrawPairPreview(vp, (const double*)pair, false);
}

static int DrawDistancePreview(Viewport* vp, void* pair)
{
    return DrawPairPreview(vp, (const double*)pair, true);
}

// The candidate becomes the pair's second point; the preview shows the
// pair unless its points coincide.
static void PairFeedback(GETPOINT* gp, FeedbackFn draw)
{
    double* pair = (double*)gp->user_data;
    memcpy(pair + 3, gp->point, 3 * sizeof(double));
    if (PointsEqual(pair, pair + 3))
        EraseFeedback();
    else
        DrawFeedback(gp->viewport, draw, pair);
}

void LineFeedback(GETPOINT* gp)
{
    PairFeedback(gp, DrawLinePreview);
}

void DistanceFeedback(GETPOINT* gp)
{
    PairFeedback(gp, DrawDistancePreview);
}

// The second point of a line from pair[0]: free, or in mode 2 through it.
static int SecondPoint(double* pair, AxisFrame* frame, const char* prompt)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = prompt;
    gp.has_base = 1;
    memcpy(gp.base, pair, sizeof gp.base);
    if (frame) {
        gp.mode = 2;
        memcpy(gp.plane_point, pair, sizeof gp.plane_point);
    }
    gp.draw_callback = LineFeedback;
    gp.user_data = pair;
    if (GetPoint(&gp) != GP_POINT) return 0;
    memcpy(pair + 3, gp.point, sizeof gp.point);
    if (PointsEqual(pair, pair + 3)) return 0;
    if (frame) *frame = gp.plane;
    return 1;
}

static int FirstPoint(double* pair, const char* prompt)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = prompt;
    if (GetPoint(&gp) != GP_POINT) return 0;
    memcpy(pair, gp.point, sizeof gp.point);
    return 1;
}

int GetTwoPointLine(double* pair6, const char* first_prompt, const char* second_prompt)
{
    double pair[6];
    if (!FirstPoint(pair, first_prompt ? first_prompt : "Beginning point of line")) return 0;
    if (!SecondPoint(pair, nullptr, second_prompt ? second_prompt : "Ending point of line"))
        return 0;
    memcpy(pair6, pair, sizeof pair);
    return 1;
}

int GetTwoPointLineInPlane(double* pair6, AxisFrame* frame, const char* first_prompt,
                           const char* second_prompt)
{
    double pair[6];
    AxisFrame plane;
    if (!FirstPoint(pair, first_prompt ? first_prompt : "Beginning point of line")) return 0;
    if (!SecondPoint(pair, &plane, second_prompt ? second_prompt : "End point of line")) return 0;
    memcpy(pair6, pair, sizeof pair);
    *frame = plane;
    return 1;
}
