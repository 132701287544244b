// gi_loft.cpp: "rule", "loft" and "cloft". One driver asks for the curves
// (or the points of "cloft"), holds a short option dialogue in which every
// option can be set once, and builds a ruled or lofted surface through the
// curves, or an interpolating cubic through the points, with the toolkit.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The settings of one call; nothing is remembered between calls.
struct LoftSettings {
    int closed;         // 0 open, 1 closed with a kink, 2 periodic
    double tension;     // the parameter exponent, -8 .. 8
    // Values 0 to 2 are the word positions in AskEndShape, and 3 means that dir holds a direction.
    // Zero-initialised settings therefore start with the first word, "Tight", at both ends.
    int method[2];      // end conditions at the start and the end
    double dir[2][3];   // directions of method 3
};

// The values matter beyond being distinct: GI_RuleOrLoft sends modes below 10 down the
// curve-picking path and the others down the point-picking path.
const int kModeRule = 0, kModeLoft = 3, kModeCurve = 13;

const char* DialoguePrompt(int mode)
{
    return mode == kModeLoft    ? "Lofted surface options"
           : mode == kModeCurve ? "Lofted curve options"
                                : "Ruled surface options";
}

// The end-shape question of one end (which 0 start, 1 end). 0 when it was
// handled (the word goes), else non-zero.
int AskEndShape(int mode, int which, const GiPointList* points, LoftSettings* s)
{
    // The order is fixed, because the index of the chosen word is stored directly as the method
    // number.
    const char* words[4] = {"Tight", "Straight", "Loose", "specifyDirection"};
    // Only the point curve offers a direction. The surface modes pass a null points list, which
    // the direction branch below would dereference.
    const int count = mode == kModeCurve ? 4 : 3;
    int index = s->method[which] < count ? s->method[which] : 0;
    if (GI_ChooseOption("Behavior near start", count, words, 1, &index) != 0)
        return -2;
    if (index < 3) {
        s->method[which] = index;
        return 0;
    }
    const double* base = points->points[which == 0 ? 0 : points->count - 1];
    double D[3] = {0, 0, 0};
    if (GI_GetDirection("Curve direction", base, nullptr, 0, D) != 0)
        return -1;
    // The direction picked at the end is stored reversed: a picked (1, 2, 3) becomes (-1, -2, -3),
    // while at the start it is kept as picked.
    const double sign = which == 0 ? 1.0 : -1.0;
    for (int c = 0; c < 3; ++c)
        s->dir[which][c] = sign * D[c];
    // Set only once a direction has been obtained, so a cancelled pick leaves the earlier method
    // in force.
    s->method[which] = 3;
    return 0;
}

// The option dialogue: 0 when "cReate" was chosen (or nothing was asked),
// else the cancel code.
int Dialogue(int mode, int entries, int ends_at_point, const GiPointList* points,
             LoftSettings* s)
{
    const char* words[6];
    int count = 0;
    if (mode == kModeLoft || mode == kModeCurve) {
        words[count++] = "Tension";
        words[count++] = "Startshape";
        words[count++] = "Endshape";
    }
    // Closing needs at least three entries and no point standing in for an end curve. A rule
    // through two curves thus has no options at all and returns below without asking.
    if (entries >= 3 && !ends_at_point)
        words[count++] = "Closed";
    if (count == 0)
        return 0;
    words[count++] = "cReate";
    // Each handled option shrinks the list, and the loop ends by itself when only "cReate" is
    // left. A rule through three curves starts with two words; after "Closed" one remains and the
    // surface is built without another question.
    while (count >= 2) {
        // The default is the last word. Removal keeps the order, so that is "cReate" on every
        // round.
        int index = count - 1;
        const int rc = GI_ChooseOption(DialoguePrompt(mode), count, words, 1, &index);
        if (rc != 0)
            return rc;
        const char* word = words[index];
        // Stays non-zero when a sub-question is cancelled, which keeps the word on offer for
        // another try.
        int handled = -1;
        if (strcasecmp(word, "cReate") == 0) {
            break;
        } else if (strcasecmp(word, "Closed") == 0) {
            // Set before the shape question, so cancelling that question still closes the shape,
            // with a kink, and uses up the word.
            s->closed = 1;
            handled = 0;
            if (mode == kModeLoft || mode == kModeCurve) {
                const char* shapes[2] = {"Kinky", "Smooth"};
                int which = 1;
                if (GI_ChooseOption("Shape at the start/end point", 2, shapes, 1, &which) == 0 &&
                    which == 1)
                    s->closed = 2;
            }
        } else if (strcasecmp(word, "Tension") == 0) {
            // A copy is edited, so a cancelled entry cannot disturb the stored tension.
            double t = s->tension;
            handled = GI_GetNumber("Lofting tension", 1, -8.0, 1, 8.0, 0, 0, 1, &t);
            if (handled == 0)
                s->tension = t;
        } else if (strcasecmp(word, "Startshape") == 0) {
            handled = AskEndShape(mode, 0, points, s);
        } else if (strcasecmp(word, "Endshape") == 0) {
            handled = AskEndShape(mode, 1, points, s);
        }
        if (handled == 0)
            GI_RemoveOptionWord(words, &count, index);
    }
    return 0;
}

// True when two neighbouring compatible curves have the same control points
// within the distance tolerance: the surface between them would have no
// width there.
bool SameNeighbours(int count, HR_Nurb* const* curves)
{
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    for (int i = 1; i < count; ++i) {
        const HR_Nurb* a = curves[i - 1];
        const HR_Nurb* b = curves[i];
        // Curves laid out differently cannot be compared point by point and count as different.
        if (a->dim != b->dim || a->is_rat != b->is_rat || a->cv_count != b->cv_count)
            continue;
        // A rational control point carries its weight as well: with dim 3 the stride is 4, and
        // point 2 starts at offset 8.
        const int stride = a->dim + a->is_rat;
        bool same = true;
        for (int j = 0; j < a->cv_count && same; ++j)
            same = HR_Distance(stride, a->cv + (size_t)j * stride, b->cv + (size_t)j * stride) <= tol;
        if (same)
            return true;
    }
    return false;
}

}  // namespace

int GI_LoftPointsToCurve(GiPointList* points, int closed, double tension, int start_method,
                         const double* start_dir, int end_method, const double* end_dir,
                         void** object)
{
    if (!points || !object || points->count < 2)
        return -1;
    *object = nullptr;
    double sv[3], ev[3];
    // Three numbers are read from each direction whatever the methods are, so both pointers must
    // be valid even when no direction is used.
    std::memcpy(sv, start_dir, sizeof sv);
    std::memcpy(ev, end_dir, sizeof ev);
    HR_InterpInput in = {};
    in.uniformity = tension;
    in.dim = 3;
    in.aPoint = &points->points[0][0];
    in.count = points->count;
    in.is_closed = closed;
    in.method[0] = start_method;
    in.method[1] = end_method;
    in.aEndVector[0] = sv;
    in.aEndVector[1] = ev;
    HR_Nurb nurb = {};
    const int rc = HR_InterpolateNurb(&in, &nurb);
    // The input was zeroed, so these are null unless the interpolation set them, and freeing null
    // does nothing. They are released on failure too.
    std::free(in.cv);
    std::free(in.aKnot);
    NK_SPLINE* bs = nullptr;
    if (rc == 0)
        HR_ConvertNurbToNK_SPLINE(&nurb, &bs);
    std::free(nurb.cv);
    std::free(nurb.knot);
    *object = bs;
    // The spline alone decides the result: a failed interpolation or a conversion that yields
    // nothing both give -1 with a null object.
    return bs ? 0 : -1;
}

int GI_LoftCurvesToSurface(GiShapeCurveList* list, int mode, int closed, double tension,
                           int start_method, int end_method, void** object)
{
    if (!list || !object)
        return -1;
    *object = nullptr;
    GiNurbListInput nl = {};
    if (GI_ShapeCurvesToNurbList(list, &nl) != 0)
        return -1;
    // The count is tested again after processing, since a surface needs two curves. Every exit
    // from here on has to free the curve array.
    if (GI_ProcessNurbList(&nl) != 0 || nl.count < 2) {
        HR_FreeNurbArray(nl.count, &nl.apNurb);
        return -1;
    }
    if (SameNeighbours(nl.count, nl.apNurb)) {
        HR_FreeNurbArray(nl.count, &nl.apNurb);
        return -1;
    }
    const HR_Nurb* first = nl.apNurb[0];
    // This toolkit's knot vectors have order + cv_count - 2 entries: a cubic (order 4) with 4
    // control points has 6.
    const int knots = first->order + first->cv_count - 2;
    HR_LoftInput in = {};
    in.uniformity = tension;
    in.apNurb = nl.apNurb;
    in.count = nl.count;
    in.is_closed = closed;
    // The first curve's knots serve for the whole surface in the curves' direction. They are
    // copied because this buffer is freed separately from the curve. If the allocation fails, the
    // flag stays 0 and the loft runs without preset knots.
    in.aKnot[1] = (double*)std::malloc(sizeof(double) * (size_t)knots);
    if (in.aKnot[1]) {
        std::memcpy(in.aKnot[1], first->knot, sizeof(double) * (size_t)knots);
        in.bKnotsAreSet[1] = 1;
    }
    in.method[0] = start_method;
    in.method[1] = end_method;
    HR_NurbSrf srf = {};
    const int rc = mode == kModeLoft ? HR_LoftNurb(&in, &srf) : HR_RuledLoftNurb(&in, &srf);
    // Buffers the loft did not take over stay the caller's.
    std::free(in.cv);
    std::free(in.aKnot[0]);
    std::free(in.aKnot[1]);
    NK_SURFACE* nk = nullptr;
    if (rc == 0)
        HR_ConvertNurbSrfToNK_SURFACE(&srf, &nk);
    std::free(srf.cv);
    std::free(srf.knot[0]);
    std::free(srf.knot[1]);
    // The loft input borrows this array, so it is freed only after the loft has run.
    HR_FreeNurbArray(nl.count, &nl.apNurb);
    *object = nk;
    return nk ? 0 : -1;
}

int GI_RuleOrLoft(int mode)
{
    LoftSettings s = {};
    GiShapeCurveList* list = nullptr;
    GiPointList* points = nullptr;
    int rc = 0, entries = 0, ends_at_point = 0;
    if (mode < 10) {
        if ((rc = GI_NewShapeCurveList(2, 64, &list)) != 0)
            return rc;
        if ((rc = GI_PickShapeCurves(list)) != 0) {
            GI_FreeShapeCurveList(&list);
            // A pick result of 1 is reported as -2; other codes pass through unchanged.
            return rc == 1 ? -2 : rc;
        }
        entries = list->count;
        ends_at_point = list->start_is_point || list->end_is_point;
    } else {
        if ((rc = GI_NewPointList(2, 256, &points)) != 0)
            return rc;
        if ((rc = GI_PickPointList(points)) != 0) {
            GI_FreePointList(&points);
            return rc == 1 ? -2 : rc;
        }
        entries = points->count;
    }
    // An empty selection skips the dialogue with rc still 0 and is then refused with -1 by the
    // count checks below.
    if (entries > 0)
        rc = Dialogue(mode, entries, ends_at_point, points, &s);
    void* object = nullptr;
    if (rc == 0 && list) {
        rc = entries < 2 ? -1
                         : GI_LoftCurvesToSurface(list, mode, s.closed, s.tension, s.method[0],
                                                  s.method[1], &object);
        // The inputs are deleted only once the surface exists, so a failed build leaves them in
        // place. This must precede freeing the list that names them.
        if (rc == 0)
            GI_DeleteInputObjects(list->count, list->curves);
    } else if (rc == 0) {
        rc = GI_LoftPointsToCurve(points, s.closed, s.tension, s.method[0], s.dir[0],
                                  s.method[1], s.dir[1], &object);
    }
    GI_FreeShapeCurveList(&list);
    GI_FreePointList(&points);
    if (rc == 0 && object)
        rc = GI_AddObjectAndUpdate(&object, nullptr);
    return rc;
}

int GI_RemoveOptionWord(const char** words, int* count, int i)
{
    if (!words || !count || i < 0 || i >= *count)
        return -1;
    // Later words move down one place, keeping their order: removing index 1 of four moves words 2
    // and 3 to 1 and 2, and the count becomes 3. The caller's array itself is not shortened.
    for (int k = i; k + 1 < *count; ++k)
        words[k] = words[k + 1];
    --*count;
    return 0;
}

int GI_Cmd_rule(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(GI_RuleOrLoft(kModeRule));
}

int GI_Cmd_loft(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(GI_RuleOrLoft(kModeLoft));
}

int GI_Cmd_cloft(void)
{
    GI_BeginCommand();
    // The point path has no deletion step, unlike the two surface commands.
    return GI_FinishCommand(GI_RuleOrLoft(kModeCurve));
}
