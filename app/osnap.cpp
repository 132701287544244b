// osnap.cpp: the object-snap modes and their words, the persistent snap
// mode, and the points picked during the current command.
#include "app/app.h"
#include "display/display.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

int OsnapMode = 0;
int ProjectOsnapOn = 0;
double LastPickedPoint[3] = {0, 0, 0};

struct OsnapWord {
    const char* word;
    int mode;
};

// Searched in order, first match wins.
static const OsnapWord OsnapTable[] = {
    {"nosnap", 0},        {"near", 6},           {"end", 1},
    {"e", 1},             {"center", 7},         {"cen", 7},
    {"knot", 3},          {"mid", 2},            {"midpoint", 2},
    {"midpt", 2},         {"tan", 8},            {"tangent", 8},
    {"tangentto", 8},     {"point", 4},          {"pt", 4},
    {"int", 5},           {"inter", 5},          {"intersection", 5},
    {"perp", 9},          {"perpto", 9},         {"perpendicular", 9},
    {"onsrf", 10},        {"onface", 10},        {"onsurface", 10},
    {"along", 11},        {"alongtan", 12},      {"alongtangent", 12},
    {"tanfrom", 12},      {"tangentfrom", 12},   {"alongperp", 13},
    {"alongperpendicular", 13}, {"perpfrom", 13}, {"perpendicularfrom", 13},
};

int LookupOsnapWord(const char* word, int* mode)
{
    if (!word) return 0;
    for (const OsnapWord& w : OsnapTable)
        if (strcasecmp(w.word, word) == 0) {
            *mode = w.mode;
            return 1;
        }
    return 0;
}

const char* OsnapModeName(int mode)
{
    static const char* const names[] = {
        "nosnap",    "end",       "midpoint",        "knot",  "point",       "intersection",
        "near",      "center",    "tangentto",       "perpendicularto", "onsurface", "along",
        "tangentfrom", "perpendicularfrom"};
    if (mode < 0 || mode >= (int)(sizeof names / sizeof names[0])) return "nosnap";
    return names[mode];
}

int IsOneShotOnlyOsnap(int mode)
{
    return mode >= 10 && mode <= 13;
}

int GetOsnapMode(void)
{
    return OsnapMode;
}

int SetOsnapMode(int mode)
{
    const int old = OsnapMode;
    OsnapMode = IsOneShotOnlyOsnap(mode) ? 0 : mode;
    return old;
}

void FreePickedPoints(void)
{
    FreeList(&PickedPoints);
}

void ClearPickedPoints(void)
{
    PickedPoints.count = 0;
}

int AddPickedPoint(const double* point)
{
    return AddToList(&PickedPoints, point);
}

void SetLastPickedPoint(const double* point)
{
    memcpy(LastPickedPoint, point, sizeof LastPickedPoint);
}

void GetLastPickedPoint(double* out)
{
    memcpy(out, LastPickedPoint, sizeof LastPickedPoint);
}

// ---- commands that set the persistent snap -----------------------------------

int OsnapCommand(void)
{
    char word[TOKEN_SIZE];
    snprintf(word, sizeof word, "%s", OsnapModeName(OsnapMode));
    if (GetString("Enter persistent osnap name", 1, word, sizeof word) != 0) return 0;
    int mode = 0;
    if (strcasecmp(word, "none") == 0) {
        SetOsnapMode(0);
        return 1;
    }
    if (!LookupOsnapWord(word, &mode) || IsOneShotOnlyOsnap(mode)) {
        ConsolePrint("Not a valid persistent osnap name.\n");
        return 0;
    }
    SetOsnapMode(mode);
    return 1;
}

int NosnapCommand(void)
{
    SetOsnapMode(0);
    return 1;
}

int ProjectOsnapCommand(void)
{
    ProjectOsnapOn = 1 - ProjectOsnapOn;
    ConsolePrint("Osnap Projection is now %s\n", ProjectOsnapOn ? "On" : "Off");
    return 1;
}

// ---- nearest projected point -------------------------------------------------

int NearestSnapPoint(const double* screen, double max_distance, Viewport* vp,
                     const double* points, int count, double* distance)
{
    int best = -1;
    double best_d = 0;
    for (int i = 0; i < count; i++) {
        double s[2];
        if (!ProjectWorldPoint(points + 3 * i, s, vp)) continue;
        // The point's 8 x 8 pixel box must lie inside the port.
        const double box[4] = {s[0] - 4, s[1] - 4, s[0] + 4, s[1] + 4};
        if (!IsRectInsideRect(box, vp->portrect)) continue;
        const double d = PointDistance2D(s, screen);
        if (d > max_distance) continue;
        if (best < 0 || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    if (best >= 0 && distance) *distance = best_d;
    return best;
}
