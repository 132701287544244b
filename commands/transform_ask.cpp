// transform_ask.cpp: the questions and previews that the transform and
// line commands share: a question offering one option word until it is
// chosen, and the guide lines and markers drawn beside the previews.
#include "commands/transform_ask.h"

#include <cstring>

// Asks point questions that can offer one option word, and draws guide lines and markers as
// feedback. SetupTransformQuestion prepares a request once, and each round of asking works on a
// fresh copy of it. The Add functions fill a GuideDrawing, whose counts must start at zero; the
// Show functions pass its address through the feedback calls to DrawGuideCallback, which hands it
// to DrawGuideLines.
GetPointResult AskWithOption(const GETPOINT* setup, const char* option, int* flag, GETPOINT* out)
{
    for (;;) {
        *out = *setup;
        // The flag is also the loop's state: once it is 1 no option is offered and any result goes
        // back to the caller, so GetPoint runs at most twice.
        out->options = *flag ? nullptr : option;
        const GetPointResult r = GetPoint(out);
        if (r != GP_OPTION || *flag)
            return r;
        *flag = 1;
    }
}

GetPointResult AskTransformQuestion(const GETPOINT* setup, int* copy, GETPOINT* out)
{
    return AskWithOption(setup, "Copy", copy, out);
}

void SetupTransformQuestion(GETPOINT* gp, const char* prompt, const double* base, int flags)
{
    InitGetPoint(gp);
    gp->prompt = prompt;
    gp->flags = flags;
    if (base) {
        gp->has_base = 1;
        memcpy(gp->base, base, sizeof gp->base);
    }
}

int DrawGuideLines(Viewport* vp, const GuideDrawing* g)
{
    if (MouseInterrupt())
        return 0;
    for (int i = 0; i < g->lines; i++) {
        WorldSegment seg;
        memcpy(seg.p0, g->line[i][0], sizeof seg.p0);
        memcpy(seg.p1, g->line[i][1], sizeof seg.p1);
        DrawWorldLine(vp, &seg, DRAW_WINDOW);
    }
    for (int i = 0; i < g->points; i++)
        DrawWorldPoint(vp, g->point[i], DRAW_WINDOW);
    DrawCursorMarker(vp, g->cursor);
    return 1;
}

void AddGuideLine(GuideDrawing* g, const double* a, const double* b)
{
    // The array holds four lines, so a fifth is dropped silently instead of being written past its
    // end.
    if (g->lines >= 4)
        return;
    memcpy(g->line[g->lines][0], a, 3 * sizeof(double));
    memcpy(g->line[g->lines][1], b, 3 * sizeof(double));
    g->lines++;
}

void AddGuidePoint(GuideDrawing* g, const double* p)
{
    if (g->points >= 4)
        return;
    memcpy(g->point[g->points], p, 3 * sizeof(double));
    g->points++;
}

static int DrawGuideCallback(Viewport* vp, void* data)
{
    return DrawGuideLines(vp, (const GuideDrawing*)data);
}

void ShowGuides(Viewport* vp, const GuideDrawing* g)
{
    DrawFeedback(vp, DrawGuideCallback, (void*)g);
}

void ShowTransformed(Viewport* vp, PointFunction f, void* data, int kind, int flag,
                     const GuideDrawing* g)
{
    DrawObjectsFeedback(vp, MouseInterrupt, f, kind, flag, DrawGuideCallback, data, (void*)g);
}

