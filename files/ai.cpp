// ai.cpp: Illustrator files. The painted paths between "%%EndSetup" and
// "%%PageTrailer" become planar curves in z = 0: lines as degree-1 splines,
// Beziers as cubic splines, one curve per path (with gaps for compound
// paths). Everything else in the file is passed over.
#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/app.h"
#include "files/files.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

namespace {

// A line keeps at most this many characters; the rest of a longer physical
// line is read as a further line.
const int kMaxAILine = 254;

// The share of the way toward the neighbouring control point by which a
// control point on its end point is moved, so the end has a tangent.
const double kTangentNudge = 0.05;

struct AIPathState {
    std::vector<std::string> lines;  // path lines since the last paint operator
    AICurveRoutine routine;
    void* user;
};

int IsAISpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The next non-empty trimmed line: 1, or 0 at the end of the file.
int ReadAILine(FILE* file, std::string* line)
{
    for (;;) {
        line->clear();
        int c = 0;
        int read_any = 0;
        while ((c = std::fgetc(file)) != EOF && c != '\n' && c != '\r') {
            read_any = 1;
            if ((int)line->size() >= kMaxAILine)
                break;
            line->push_back((char)c);
        }
        size_t b = 0, e = line->size();
        while (b < e && IsAISpace((unsigned char)(*line)[b]))
            ++b;
        while (e > b && IsAISpace((unsigned char)(*line)[e - 1]))
            --e;
        *line = line->substr(b, e - b);
        if (!line->empty())
            return 1;
        if (c == EOF && !read_any)
            return 0;
    }
}

int StartsWithTag(const std::string& line, const char* tag)
{
    size_t n = std::strlen(tag);
    return line.size() >= n && strncasecmp(line.c_str(), tag, n) == 0;
}

// The operator of a line: its only character, or its last one after white
// space; 0 when it has none.
int AIOperator(const std::string& line)
{
    if (line.size() == 1)
        return (unsigned char)line[0];
    if (line.size() >= 2 && IsAISpace((unsigned char)line[line.size() - 2]))
        return (unsigned char)line.back();
    return 0;
}

// Points carried by a path operator; 0 for any other character. Only the
// lower-case "m" moves.
int AIPathPoints(int op)
{
    switch (op) {
    case 'm': case 'l': case 'L': return 1;
    case 'c': case 'C': return 3;
    case 'v': case 'V': case 'y': case 'Y': return 2;
    default: return 0;
    }
}

int IsAIPaintOperator(int op)
{
    return op != 0 && std::strchr("BFNSbfns", op) != nullptr;
}

// Reads count points from the start of the line into P (x, y, 0 each);
// 0 when a number is missing or not finite.
int ReadAIPoints(const std::string& line, int count, double P[3][3])
{
    const char* s = line.c_str();
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 2; ++k) {
            char* end = nullptr;
            double v = std::strtod(s, &end);
            if (end == s || !std::isfinite(v))
                return 0;
            P[i][k] = v;
            s = end;
        }
    for (int i = 0; i < count; ++i)
        P[i][2] = 0.0;
    return 1;
}

// Gives a Bezier with a control point on an end point a tangent there.
void NudgeAITangents(double B[4][3])
{
    const double tol = nk_tol.dist;
    int moved_first = 0;
    if (std::fabs(B[1][0] - B[0][0]) < tol && std::fabs(B[1][1] - B[0][1]) < tol) {
        for (int k = 0; k < 2; ++k)
            B[1][k] += kTangentNudge * (B[2][k] - B[0][k]);
        moved_first = 1;
    }
    if (std::fabs(B[2][0] - B[3][0]) < tol && std::fabs(B[2][1] - B[3][1]) < tol) {
        const double* Q = moved_first ? B[0] : B[1];
        for (int k = 0; k < 2; ++k)
            B[2][k] += kTangentNudge * (Q[k] - B[3][k]);
    }
}

NK_SPLINE* AIBezierSpline(double B[4][3])
{
    double cv[12];
    std::memcpy(cv, B, sizeof cv);
    double knot[6] = {0, 0, 0, 1, 1, 1};
    HR_Nurb nurb = {3, 0, 4, 4, cv, knot};
    NK_SPLINE* bs = nullptr;
    if (HR_ConvertNurbToNK_SPLINE(&nurb, &bs) != 0)
        return nullptr;
    return bs;
}

// Builds the stored path's curve and hands it on; the routine's result,
// or 1 when no curve resulted.
int BuildAIPath(AIPathState* state, int paint)
{
    NK_CURVE* crv = nullptr;
    if (paint != 'n' && paint != 'N') {
        double current[3] = {0, 0, 0};
        for (const std::string& line : state->lines) {
            const int op = AIOperator(line);
            double P[3][3];
            if (!ReadAIPoints(line, AIPathPoints(op), P))
                continue;
            NK_SPLINE* bs = nullptr;
            double B[4][3];
            switch (op) {
            case 'm':
                std::memcpy(current, P[0], sizeof current);
                continue;
            case 'l': case 'L':
                bs = nk_bs_line(current, P[0], 3);
                std::memcpy(current, P[0], sizeof current);
                break;
            case 'c': case 'C':
                std::memcpy(B[0], current, sizeof current);
                std::memcpy(B[1], P, 3 * sizeof P[0]);
                break;
            case 'v': case 'V':
                std::memcpy(B[0], current, sizeof current);
                std::memcpy(B[1], current, sizeof current);
                std::memcpy(B[2], P, 2 * sizeof P[0]);
                break;
            default:  // y, Y
                std::memcpy(B[0], current, sizeof current);
                std::memcpy(B[1], P, 2 * sizeof P[0]);
                std::memcpy(B[3], P[1], sizeof P[1]);
                break;
            }
            if (op != 'l' && op != 'L') {
                std::memcpy(current, B[3], sizeof current);
                NudgeAITangents(B);
                bs = AIBezierSpline(B);
            }
            if (!bs)
                continue;
            if (crv)
                nk_crv_add_bs(crv, bs);
            else
                crv = nk_bs_to_crv(bs);
        }
    }
    state->lines.clear();
    if (!crv)
        return 1;
    nk_crv_merge_bs(crv);
    nk_set_crv_form(crv);
    crv->bs = crv->bs0;
    return state->routine(crv, state->user);
}

}  // namespace

int ImportAIPaths(FILE* file, AICurveRoutine routine, void* user)
{
    AIPathState state;
    state.routine = routine;
    state.user = user;
    std::string line;
    int in_setup = 1;
    while (in_setup) {
        if (!ReadAILine(file, &line))
            return -1;
        in_setup = !StartsWithTag(line, "%%EndSetup");
    }
    try {
        while (ReadAILine(file, &line)) {
            if (StartsWithTag(line, "%%PageTrailer"))
                break;
            if (line[0] == '%')
                continue;
            const int op = AIOperator(line);
            if (AIPathPoints(op) > 0) {
                state.lines.push_back(line);
            } else if (IsAIPaintOperator(op)) {
                if (!BuildAIPath(&state, op))
                    return -1;
            }
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

int AddAIPathToScene(NK_CURVE* crv, void*)
{
    // A curve the scene refuses is reported and freed there; the import
    // goes on with the next path.
    AddToScene(crv);
    return 1;
}

int ReadAIFile(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        ConsolePrint("Unable to open file %s.\n", path);
        return 0;
    }
    ImportAIPaths(file, AddAIPathToScene, nullptr);
    std::fclose(file);
    return 1;
}
