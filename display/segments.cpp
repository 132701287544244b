// segments.cpp: world segments to the screen segments a viewport can draw:
// cut at the near plane in perspective, projected, clipped by parameter to
// the viewport's pixel rectangle and rounded. Every wireframe passes here.
#include "app/startup.h"
#include "display/display.h"

#include <cmath>

#include "platform/win.h"

// Converts world segments to 16-bit pixel segments and drops those that leave nothing to draw.
// Each one is cut in depth before the perspective division, then scaled, clipped to the viewport
// by line parameter and rounded last, so that rounding does not bend the clipped line.
// ProjectSegments drives the helpers and reads the global ScreenYSign once at its start, so a
// caller has to set the sign beforehand. Errors go to the console when there is no user to answer
// a message box.
void ShowDrawingError(const char* text)
{
    // A box before nobody would wait for an answer that never comes, or
    // take the next line of a script as its answer.
    if (ZkHeadless())
        ConsolePrint("%s\n", text);
    else
        MessageBox(MainWindow, text, nullptr, MB_OK);
}

static double Round(double v)
{
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    return std::floor(v + 0.5);
}

static int Outcode(double x, double y, const double* port)
{
    int code = 0;
    // A point exactly on an edge counts as inside.
    if (x < port[0]) code |= 1;
    if (x > port[2]) code |= 2;
    if (y < port[1]) code |= 4;
    if (y > port[3]) code |= 8;
    return code;
}

// The cliprect entry that bits 1, 2, 4 and 8 cut against.
static const int kBound[4] = {0, 2, 1, 3};

static bool Finite(const WorldSegment& s)
{
    for (int i = 0; i < 3; i++)
        if (!std::isfinite(s.p0[i]) || !std::isfinite(s.p1[i]))
            return false;
    return true;
}

// The out array needs room for count entries. Dropped segments leave no gap, so an index in out
// does not tell which input segment it came from.
void ProjectSegments(Viewport* vp, const WorldSegment* segs, ScreenSegment* out, int count,
                     int* outcount)
{
    *outcount = 0;
    // Tested as 16-bit values, because the output coordinates are int16_t: a width of 40000 wraps
    // to a negative number and is refused.
    if (int16_t(vp->width) < 1 || int16_t(vp->height) < 1) {
        ShowDrawingError("bmwidth or bmheight <= 0");
        return;
    }
    // The viewport's fields in locals, read once for the whole array.
    const bool persp = vp->projection == PERSPECTIVE;
    const PlaneEquation X = vp->xplane, Y = vp->yplane, Z = vp->zplane;
    const double clipdist = vp->clipdist, nearlimit = vp->nearlimit;
    const double scale = vp->scale, yscale = vp->scale * ScreenYSign;
    const double xoff = vp->xoff, yoff = vp->yoff;
    // The port rectangle decides which ends lie outside, the clip rectangle where the line is cut.
    const double port[4] = {vp->portrect[0], vp->portrect[1], vp->portrect[2], vp->portrect[3]};
    const double clip[4] = {vp->cliprect[0], vp->cliprect[1], vp->cliprect[2], vp->cliprect[3]};
    int n = 0;
    for (int i = 0; i < count; i++) {
        const WorldSegment& s = segs[i];
        if (!Finite(s))
            continue;
        const double* P = s.p0;
        const double* Q = s.p1;
        double dP = 0, dQ = 0;
        int cP = 0, cQ = 0;
        if (persp) {
            dP = Z.a * P[0] + Z.b * P[1] + Z.c * P[2] + Z.d;
            dQ = Z.a * Q[0] + Z.b * Q[1] + Z.c * Q[2] + Z.d;
            if (dP < nearlimit) cP = 16;
            if (dQ < nearlimit) cQ = 16;
            if (cP && cQ)
                continue;
        }
        double xP = X.a * P[0] + X.b * P[1] + X.c * P[2] + X.d;
        double yP = Y.a * P[0] + Y.b * P[1] + Y.c * P[2] + Y.d;
        double xQ = X.a * Q[0] + X.b * Q[1] + X.c * Q[2] + X.d;
        double yQ = Y.a * Q[0] + Y.b * Q[1] + Y.c * Q[2] + Y.d;
        if (persp) {
            if (cP != cQ) {
                const double dd = dQ - dP;
                if (std::fabs(dd) < 1e-8)
                    continue;
                // The cut is made at clipdist although the ends were tested against nearlimit.
                // Depths -1 and 3 with clipdist 1 give t = 0.5. If the far end lies between the
                // two distances, t exceeds 1 and the segment is dropped.
                const double t = (clipdist - dP) / dd;
                if (t < 0 || t > 1)
                    continue;
                const double x = xP + t * (xQ - xP), y = yP + t * (yQ - yP);
                if (cP) {
                    xP = x, yP = y, dP = clipdist;
                } else {
                    xQ = x, yQ = y, dQ = clipdist;
                }
                if (dP < nearlimit || dQ < nearlimit)
                    continue;
            }
            // Comes after the cut, so neither depth is below nearlimit here.
            xP /= dP, yP /= dP, xQ /= dQ, yQ /= dQ;
        }
        const double sxP = xP * scale + xoff, syP = yP * yscale + yoff;
        const double sxQ = xQ * scale + xoff, syQ = yQ * yscale + yoff;
        // Coordinates too large for doubles would clip to NaN.
        if (!std::isfinite(sxP + syP + sxQ + syQ))
            continue;
        const int oP = Outcode(sxP, syP, port), oQ = Outcode(sxQ, syQ, port);
        // Both ends beyond the same side: no part can be visible.
        if (oP & oQ)
            continue;
        double x0 = sxP, y0 = syP, x1 = sxQ, y1 = syQ;
        if (oP | oQ) {
            const double d[2] = {sxQ - sxP, syQ - syP};
            double tmin = 0, tmax = 1;
            bool keep = true;
            const int both = oP | oQ;
            for (int bit = 0; bit < 4 && keep; bit++) {
                const int mask = 1 << bit;
                if (both & mask) {
                    const int axis = bit < 2 ? 0 : 1;
                    if (std::fabs(d[axis]) < 1e-6) {
                        keep = false;
                        break;
                    }
                    const double start = axis == 0 ? sxP : syP;
                    const double t = (clip[kBound[bit]] - start) / d[axis];
                    // The ends are never both beyond one side here. If P is outside, the cut moves
                    // the start forward, else it moves the end back. From x = -100 to 300 with a
                    // left bound of 0, t is 100 / 400 = 0.25.
                    if (oP & mask)
                        tmin = t > tmin ? t : tmin;
                    else
                        tmax = t < tmax ? t : tmax;
                }
                // Tested once both x sides are done. A line that passes outside a corner has its
                // start parameter at or behind its end parameter.
                if ((mask == 4 || mask == 8) && !(tmin < tmax))
                    keep = false;
            }
            if (!keep)
                continue;
            x0 = sxP + tmin * d[0], y0 = syP + tmin * d[1];
            x1 = sxP + tmax * d[0], y1 = syP + tmax * d[1];
        }
        const int16_t rx0 = int16_t(Round(x0)), ry0 = int16_t(Round(y0));
        const int16_t rx1 = int16_t(Round(x1)), ry1 = int16_t(Round(y1));
        // The end with the smaller y is stored first. At equal y the ends are swapped as well:
        // (0,5)-(9,5) comes out as (9,5)-(0,5).
        if (ry0 < ry1)
            out[n] = ScreenSegment{rx0, ry0, rx1, ry1};
        else
            out[n] = ScreenSegment{rx1, ry1, rx0, ry0};
        n++;
    }
    *outcount = n;
}
