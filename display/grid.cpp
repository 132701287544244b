// grid.cpp: the construction grid of a viewport: its world lines built from
// the construction plane (thin lines, every gridmajor-th one thick, and the
// two positive axis lines), their projection at every regeneration, and
// their drawing into the back buffer, whole or inside a rectangle.
#include "app/layers.h"
#include "app/settings.h"
#include "display/display.h"

#include <cstdint>
#include <cstdlib>

static void FreeGridArrays(Viewport* vp)
{
    std::free(vp->thinlines);
    std::free(vp->thinsegs);
    std::free(vp->majorlines);
    std::free(vp->majorsegs);
    vp->thinlines = vp->majorlines = nullptr;
    vp->thinsegs = vp->majorsegs = nullptr;
    vp->numthinlines = vp->nummajorlines = 0;
    vp->numthinsegs = vp->nummajorsegs = 0;
    vp->xaxisvisible = vp->yaxisvisible = 0;
}

// A line index is thick when it is a multiple of the thick frequency (0 and
// negative multiples included); without a sensible frequency none is.
static bool IsThick(int i, int k)
{
    return k >= 1 && i % k == 0;
}

int BoundedGridCount(int32_t count, int fallback)
{
    return count >= 1 && count <= GRID_COUNT_MAX ? count : fallback;
}

int BuildViewportGrid(Viewport* vp)
{
    CrossProduct(vp->cplane.x, vp->cplane.y, vp->cplanenormal);
    NormalizeVector(vp->cplanenormal);
    FreeGridArrays(vp);
    const int n = vp->gridlines > 0 ? vp->gridlines : 0;
    const int k = vp->gridmajor;
    // The multiples of k in -n .. n.
    int64_t thick = k >= 1 ? 2 * int64_t(n / k) + 1 : 0;
    const int64_t thin = 2 * (int64_t(2) * n + 1 - thick);
    thick *= 2;
    // One more than needed, so that an empty kind still gets an array.
    vp->thinlines = static_cast<WorldSegment*>(std::malloc(sizeof(WorldSegment) * size_t(thin + 1)));
    vp->thinsegs = static_cast<ScreenSegment*>(std::malloc(sizeof(ScreenSegment) * size_t(thin + 1)));
    vp->majorlines = static_cast<WorldSegment*>(std::malloc(sizeof(WorldSegment) * size_t(thick + 1)));
    vp->majorsegs = static_cast<ScreenSegment*>(std::malloc(sizeof(ScreenSegment) * size_t(thick + 1)));
    if (!vp->thinlines || !vp->thinsegs || !vp->majorlines || !vp->majorsegs) {
        FreeGridArrays(vp);
        ConsolePrint("Error allocating grid memory\n");
        return 0;
    }
    const AxisFrame& f = vp->cplane;
    const double s = vp->gridspacing, e = n * s;
    for (int dir = 0; dir < 2; dir++) {
        // First the lines along y (stepping in x), then those along x.
        const double* step = dir == 0 ? f.x : f.y;
        const double* along = dir == 0 ? f.y : f.x;
        for (int i = -n; i <= n; i++) {
            WorldSegment* w = IsThick(i, k) ? &vp->majorlines[vp->nummajorlines++]
                                            : &vp->thinlines[vp->numthinlines++];
            AddScaledVectors2(f.origin, step, i * s, along, -e, w->p0);
            AddScaledVectors2(f.origin, step, i * s, along, e, w->p1);
        }
    }
    for (int i = 0; i < 3; i++)
        vp->xaxisline.p0[i] = vp->yaxisline.p0[i] = f.origin[i];
    AddScaledVector(f.origin, f.x, e, vp->xaxisline.p1);
    AddScaledVector(f.origin, f.y, e, vp->yaxisline.p1);
    return 1;
}

void ProjectViewportGrid(Viewport* vp)
{
    vp->numthinsegs = vp->nummajorsegs = 0;
    vp->xaxisvisible = vp->yaxisvisible = 0;
    if (vp->showgrid) {
        if (vp->numthinlines > 0)
            ProjectSegments(vp, vp->thinlines, vp->thinsegs, vp->numthinlines, &vp->numthinsegs);
        if (vp->nummajorlines > 0)
            ProjectSegments(vp, vp->majorlines, vp->majorsegs, vp->nummajorlines,
                            &vp->nummajorsegs);
    }
    if (vp->showgridaxes) {
        ProjectSegments(vp, &vp->xaxisline, &vp->xaxisseg, 1, &vp->xaxisvisible);
        ProjectSegments(vp, &vp->yaxisline, &vp->yaxisseg, 1, &vp->yaxisvisible);
    }
}

void DrawViewportGrid(Viewport* vp)
{
    SetDrawViewport(vp);
    if (vp->showgrid) {
        SetDrawColor(GridColorIndex);
        for (int i = 0; i < vp->numthinsegs; i++)
            DrawDibLine(&vp->thinsegs[i]);
        SetDrawColor(ThickGridColorIndex);
        for (int i = 0; i < vp->nummajorsegs; i++)
            DrawDibLineWide(&vp->majorsegs[i]);
    }
    if (vp->showgridaxes) {
        if (vp->xaxisvisible == 1) {
            SetDrawColor(GridXAxisColorIndex);
            DrawDibLineWide(&vp->xaxisseg);
        }
        if (vp->yaxisvisible == 1) {
            SetDrawColor(GridYAxisColorIndex);
            DrawDibLineWide(&vp->yaxisseg);
        }
    }
}

void DrawViewportGridInRect(Viewport* vp, const RECT* rect)
{
    SetDrawViewport(vp);
    if (vp->showgrid) {
        SetDrawColor(GridColorIndex);
        for (int i = 0; i < vp->numthinsegs; i++)
            DrawDibLineInRect(&vp->thinsegs[i], rect);
        SetDrawColor(ThickGridColorIndex);
        for (int i = 0; i < vp->nummajorsegs; i++)
            DrawDibLineWideInRect(&vp->majorsegs[i], rect);
    }
    if (vp->showgridaxes) {
        if (vp->xaxisvisible == 1) {
            SetDrawColor(GridXAxisColorIndex);
            DrawDibLineWideInRect(&vp->xaxisseg, rect);
        }
        if (vp->yaxisvisible == 1) {
            SetDrawColor(GridYAxisColorIndex);
            DrawDibLineWideInRect(&vp->yaxisseg, rect);
        }
    }
}

void FreeViewportGrid(Viewport* vp)
{
    FreeGridArrays(vp);
}
