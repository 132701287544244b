// osnap.cpp: the object-snap modes and their words, the persistent snap
// mode, and the points picked during the current command.
#include "app/app.h"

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
