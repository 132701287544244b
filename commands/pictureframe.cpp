// pictureframe.cpp: the "PictureFrame" command: an upright rectangle
// standing on the construction plane, sized to a picture's proportions and
// carrying the picture's path as its texture.
#include <cstdlib>
#include <cstring>

#include "commands/shapecmds.h"
#include "display/display.h"

// Derives the rectangle from the two picked points, the construction plane and the picture's pixel
// size, all of which must already be in the record. The drag callback reruns it for each cursor
// position and the command runs it once more on the final pick, so preview and result share the
// same geometry.
int BuildPictureRect(PictureFrameRecord* r)
{
    // Coincident points give no direction for the base edge, and a zero pixel width would divide
    // by zero below.
    if (PointsNearlyEqual(r->first, r->second) || r->picture_width <= 0)
        return 0;
    std::memcpy(r->origin, r->first, sizeof r->origin);
    SubtractPoints(r->first, r->second, r->xdir);
    // The plane's z axis becomes the second side, which is what makes the rectangle stand upright.
    if (!NormalizeVectorOrZero(r->xdir) || !GetFrameZAxis(&r->cplane, r->ydir))
        return 0;
    r->width = PointDistance(r->first, r->second);
    // Keeps the picture's proportions: a base of 8 with a 400 by 300 picture gives 8 * 300 / 400 =
    // 6.
    r->height = r->width * r->picture_height / r->picture_width;
    return 1;
}

static RectangleSpec rect_of(const PictureFrameRecord* r)
{
    RectangleSpec s = {};
    std::memcpy(s.origin, r->origin, sizeof s.origin);
    std::memcpy(s.dir1, r->xdir, sizeof s.dir1);
    std::memcpy(s.dir2, r->ydir, sizeof s.dir2);
    s.len1 = r->width;
    s.len2 = r->height;
    return s;
}

int DrawPictureFeedback(Viewport* vp, void* data)
{
    if (MouseInterrupt())
        return 0;
    const auto* r = static_cast<const PictureFrameRecord*>(data);
    const RectangleSpec s = rect_of(r);
    DrawPlaneRect(vp, &s, DRAW_WINDOW);
    DrawWorldPoint(vp, r->first, DRAW_WINDOW);
    DrawCursorMarker(vp, r->second);
    return 1;
}

void PictureFrameDrag(GETPOINT* gp)
{
    auto* r = static_cast<PictureFrameRecord*>(gp->user_data);
    std::memcpy(r->second, gp->point, sizeof r->second);
    // With no valid rectangle, the previous preview is erased rather than left on screen.
    if (!BuildPictureRect(r))
        EraseFeedback();
    else
        DrawFeedback(gp->viewport, DrawPictureFeedback, r);
}

int PictureFrameCommand()
{
    char path[512] = "";
    DIB* picture = ChooseAndReadBitmap(nullptr, nullptr, path);
    if (!picture)
        return 0;
    PictureFrameRecord r = {};
    r.picture_width = GetDIBWidth(picture);
    r.picture_height = GetDIBHeight(picture);
    // Only the pixel size is needed, so the early returns below have no picture to release.
    std::free(picture);
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 1;
    if (GetPoint(&gp) != GP_POINT)
        return 0;
    std::memcpy(r.first, gp.point, sizeof r.first);
    // Saved before gp is initialised again, because both the second pick and the upright axis use
    // this plane.
    r.cplane = gp.plane;
    InitGetPoint(&gp);
    gp.mode = 6;
    gp.plane = r.cplane;
    gp.has_base = 1;
    std::memcpy(gp.base, r.first, sizeof gp.base);
    gp.draw_callback = PictureFrameDrag;
    gp.user_data = &r;
    if (GetPoint(&gp) != GP_POINT)
        return 0;
    std::memcpy(r.second, gp.point, sizeof r.second);
    // The record may still hold the last dragged position, so it is rebuilt from the final point.
    if (!BuildPictureRect(&r))
        return 0;
    const RectangleSpec s = rect_of(&r);
    void* surface = NewPlaneSurface(&s);
    Header* h = surface ? NewNkObject(surface) : nullptr;
    // The path is a local buffer, so the object needs a heap copy that outlives this call.
    char* name = h ? strdup(path) : nullptr;
    if (!h || !name) {
        if (h)
            FreeHeader(h);
        return 0;
    }
    h->strings[1] = name;
    AddObjectToScene(h);
    return 1;
}
