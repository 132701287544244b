// axesicon.cpp: the world-axes icon, a small tripod of the world x, y and z
// axes in the lower left corner of a viewport, drawn into the back buffer
// before every blit; each axis keeps its screen direction, the longest is
// 30.1 pixels, and the farthest is drawn first.
#include "display/display.h"

#include <cmath>

#include "platform/gdi.h"

static void DrawWorldAxesIconAxis(Viewport* vp, int axis, const double* v, int ox, int oy)
{
    if (std::fabs(v[0]) < 1e-6 && std::fabs(v[1]) < 1e-6)
        return;
    static const char* const letters[3] = {"x", "y", "z"};
    SelectObject(vp->memdc, WorldAxesPens[axis]);
    SetTextColor(vp->memdc, WorldAxesColors[axis]);
    const int dx = int(v[0]), dy = int(v[1]);
    MoveToEx(vp->memdc, ox, oy, nullptr);
    LineTo(vp->memdc, ox + dx, oy + dy);
    TextOut(vp->memdc, ox + dx + 3, oy + dy - 10, letters[axis], 1);
}

void DrawWorldAxesIcon(Viewport* vp)
{
    if (!vp || !vp->memdc)
        return;
    const double L = vp->cameradist >= 5 ? 1.0 : vp->cameradist * 0.1;
    double vec[3][2], depth[3];
    ScreenYSign = -1.0;
    for (int a = 0; a < 3; a++) {
        double end[3] = {vp->target[0], vp->target[1], vp->target[2]};
        end[a] += L;
        double s0[2], s1[2];
        if (!ProjectWorldPoint(vp->target, s0, vp) || !ProjectWorldPoint(end, s1, vp)) {
            ResetScreenYSign();
            return;
        }
        vec[a][0] = s1[0] - s0[0];
        vec[a][1] = s1[1] - s0[1];
        depth[a] = GetPlaneDistance(end, &vp->zplane);
    }
    ResetScreenYSign();
    double m = 0;
    for (const auto& v : vec) {
        const double q = v[0] * v[0] + v[1] * v[1];
        const double len = q < 1e-15 ? 0 : std::sqrt(q);
        m = len > m ? len : m;
    }
    // Looking along no axis at all leaves nothing to scale.
    if (m == 0)
        return;
    for (auto& v : vec) {
        v[0] *= 30.1 / m;
        v[1] *= 30.1 / m;
    }
    // Farthest first: z when it is the deepest, then x, else y; of the
    // other two the deeper, ties going y, z, x.
    const double deepest = std::fmax(depth[0], std::fmax(depth[1], depth[2]));
    const int first = depth[2] == deepest ? 2 : depth[0] == deepest ? 0 : 1;
    static const int tie_rank[3] = {2, 0, 1};  // x last, y first
    int rest[2], n = 0;
    for (int a = 0; a < 3; a++)
        if (a != first)
            rest[n++] = a;
    if (depth[rest[1]] > depth[rest[0]] ||
        (depth[rest[1]] == depth[rest[0]] && tie_rank[rest[1]] < tie_rank[rest[0]])) {
        const int t = rest[0];
        rest[0] = rest[1];
        rest[1] = t;
    }
    const int order[3] = {first, rest[0], rest[1]};
    const int ox = 35, oy = vp->height - 35;
    for (int a : order)
        DrawWorldAxesIconAxis(vp, a, vec[a], ox, oy);
    SelectObject(vp->memdc, GetStockObject(BLACK_PEN));
}
