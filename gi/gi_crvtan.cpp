// gi_crvtan.cpp: commands that work at one point of a curve or face: "tan"
// and "perp" (a segment along or across the object), "ctan" (lines through
// a point touching a planar curve), "clspt" (the object's point nearest a
// picked point), "cxtnd" (a curve extended at its nearer end) and "xtndb"
// (a curve on a face extended to the face's boundary).
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstring>

namespace {

// Remembered between runs until the program ends.
double g_tan_length = 1.0;
// Kept apart from g_tan_length, so each command offers the length last used with it.
double g_perp_length = 1.0;
int g_extend_shape = 2;  // "Line"
double g_extend_length = 1.0;
int g_extend_join = 1;  // Yes

// The most tangent lines "ctan" makes.
const int kMaxTangents = 16;


// "tan" (along 1) and "perp" (along 0): the segment from the picked point
// of a curve or face along (or across) it.
int SegmentWorker(int along)
{
    // T ends up as the segment's direction, taken from the object where the object determines it
    // and asked for otherwise. P is set again when the object is evaluated at the picked
    // parameter, so the segment starts on the object itself.
    void* ob = nullptr;
    if (GI_PickOne(nullptr, 1 | 8, 0, &ob, nullptr) != 0) return -2;
    const int id = nk_ob_rec(ob);
    if (id != NK_CURVE_ID && id != NK_FACE_ID) return -1;
    const int on_curve = id == NK_CURVE_ID;
    double param[2] = {0, 0}, P[3], T[3], N[3], K[3];
    GI_HighlightObject(ob);
    const int picked = GI_PickPointOnObject(on_curve ? "Point on curve" : "Point on face", ob,
                                            param, P);
    GI_UnhighlightObject(ob);
    if (picked != 0) return -2;
    if (on_curve) {
        if (nk_tan_crvtr1(param[0], ob, 1, P, T, K) < 0) return -1;
    } else if (nk_eval2_nrm_p(param[0], param[1], ob, 1, P, N) < 0) {
        return -1;
    }
    // The curve's tangent for "tan", the face's normal for "perp"; the
    // other two cases ask for the direction.
    if (!on_curve && !along) {
        std::memcpy(T, N, sizeof T);
    } else if (on_curve != along) {
        // The comparison works because both flags are exactly 0 or 1. It holds for "perp" on a
        // curve and "tan" on a face, where a whole plane of directions would qualify and the user
        // has to choose one.
        if (GI_GetDirection(nullptr, P, nullptr, 0, T) != 0) return -2;
    }
    double* length = along ? &g_tan_length : &g_perp_length;
    if (GI_GetDistance("Length", P, 2, 0.0, 0, 0, 0, 1, length) != 0) return -2;
    double Q[3];
    // With P = (1,0,0), T = (0,1,0) and a length of 2, Q is (1,2,0).
    for (int k = 0; k < 3; k++) Q[k] = P[k] + *length * T[k];
    return GI_AddLine(P, Q) == 0 ? 0 : -1;
}

}  // namespace

int GI_Cmd_tan(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(SegmentWorker(1));
}

int GI_Cmd_perp(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(SegmentWorker(0));
}

// ---- ctan --------------------------------------------------------------------------------

int GI_TangentLinesFromPoint(NK_CURVE* crv, const double* P, NK_CURVE** lines)
{
    // lines must have room for kMaxTangents entries. The return value is the number stored, and 0
    // covers both a failure and a point from which no line touches the curve.
    double dom[2];
    if (nk_domain(crv, dom) < 0) return 0;
    double ts[kMaxTangents];
    int codes[kMaxTangents], count = 0, err = 0;
    // The fields are filled by position, so their order must match the struct. The results come
    // back through the pointers: parameters in ts, codes in codes, and the totals in count and
    // err.
    NK_TAN_FROM_PT rec = {crv, P, nullptr, dom[0], dom[1], kMaxTangents, ts, codes, &count, &err};
    nk_crv_tan_from_pt(rec);
    if (err) return 0;
    int n = 0;
    // count is checked against the array size as well, so the loop stays inside ts whatever number
    // was reported.
    for (int i = 0; i < count && i < kMaxTangents; i++) {
        double Q[3];
        // A parameter that cannot be evaluated is skipped and the lines stay packed, which is why
        // n is counted apart from i.
        if (nk_eval1_0(ts[i], crv, Q) < 0) continue;
        if (NK_CURVE* line = nk_crv_line(P, Q, 3)) lines[n++] = line;
    }
    return n;
}

int GI_Cmd_ctan(void)
{
    GI_BeginCommand();
    void* C = nullptr;
    if (GI_PickOne(nullptr, 1, 0, &C, nullptr) != 0) return GI_CancelCommand();
    GI_HighlightObject(C);
    double P[3];
    if (GI_GetPoint("Point on desired tangent line(s)", nullptr, 0, P, nullptr, nullptr) != 0)
        return GI_CancelCommand();
    NK_CURVE* lines[kMaxTangents];
    // An object that is not an NK_CURVE is not searched at all and ends in the same message as a
    // curve without tangents.
    int n = nk_ob_rec(C) == NK_CURVE_ID ? GI_TangentLinesFromPoint((NK_CURVE*)C, P, lines) : 0;
    GI_UnhighlightObject(C);
    if (n == 0) {
        GI_Printf("No tangents found.");
        return GI_CancelCommand();
    }
    if (n == 1) {
        void* ob = lines[0];
        if (GI_AddObjectAndUpdate(&ob, nullptr) != 0) return GI_CancelCommand();
    } else {
        GI_AddAllObjects(&n, (void**)lines);
    }
    GI_EndCommand();
    return 1;
}

// ---- clspt -------------------------------------------------------------------------------

namespace {

int ClosestPointWorker(void)
{
    void* O = nullptr;
    if (GI_PickOne(nullptr, 1 | 8, 0, &O, nullptr) != 0) return -2;
    GI_HighlightObject(O);
    double P[3], Q[3];
    if (GI_GetPoint(nullptr, nullptr, 0, P, nullptr, nullptr) != 0) return -2;
    // Stays negative until a point has really been evaluated into Q, so a face without a surface,
    // a failed search and a failed evaluation all meet in the one test below.
    int found = -1;
    if (nk_ob_rec(O) == NK_FACE_ID) {
        NK_SURFACE* srf = ((NK_FACE*)O)->srf;
        double uv[2];
        if (srf && nk_srf_pt_param(srf, P, 0, uv) >= 0) found = nk_eval2_0(uv[0], uv[1], srf, Q);
    } else {
        double t = 0;
        if (nk_crv_pt_param(O, P, 0, &t) >= 0) found = nk_eval1_0(t, O, Q);
    }
    if (found < 0) {
        GI_Printf("Unable to find a closest point.");
        return -1;
    }
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    // A segment is offered only when the pick is clearly off the object: with tol = 0.01, more
    // than 0.1 away. For a closer pick, or when the answer is no, a point object is made at Q.
    if (HR_Distance(3, P, Q) > 10 * tol) {
        int yes = 1;
        if (GI_YesNo("Create line segment from pick point to point on object?", 1, &yes) != 0)
            return -2;
        if (yes) return GI_AddLine(Q, P) == 0 ? 0 : -1;
    }
    // The point owns its coordinate array: a new one, never Q on the stack.
    NK_POINT* pt = nk_bld_pt(3, nullptr);
    if (!pt) return -1;
    for (int k = 0; k < 3; ++k) pt->array[k] = Q[k];
    void* ob = pt;
    return GI_AddObjectAndUpdate(&ob, nullptr) == 0 ? 0 : -1;
}

}  // namespace

int GI_Cmd_clspt(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(ClosestPointWorker());
}

// ---- cxtnd -------------------------------------------------------------------------------

int GI_ExtendCurveBy(void* crv, int shape, double length, int side, NK_SPLINE** piece)
{
    *piece = nullptr;
    // The shape numbers follow the order of kShapes in ExtendWorker: 0 arc, 1 smooth, anything
    // else a line. *piece has been cleared first, and ExtendWorker relies on that: it ignores the
    // return code and looks only at the piece.
    if (shape == 0) return nk_crv_ext_arc(crv, length, side, piece);
    if (shape == 1) {
        if (nk_ob_rec(crv) != NK_CURVE_ID) return -1;
        return nk_crv_ext_poly((NK_CURVE*)crv, length, side, piece);
    }
    return nk_crv_extend_line(crv, length, side, piece);
}

namespace {

int ExtendWorker(void)
{
    static const char* const kShapes[3] = {"Arc", "Smooth", "Line"};
    void* C = nullptr;
    double pick[3], E[3], t = 0, dom[2];
    if (GI_PickOne(nullptr, 1, 0, &C, pick) != 0) return -2;
    if (GI_NearestCurveEnd(C, pick, &t, E) != 0 || nk_domain(C, dom) < 0) return -1;
    // The end nearer the pick is told by its parameter: on a domain of 0 to 10, t = 0 gives side 0
    // and t = 10 gives side 1.
    const int side = t <= (dom[0] + dom[1]) / 2 ? 0 : 1;
    GI_HighlightObject(C);
    // The prompt works on a copy, so cancelling it leaves the remembered shape alone.
    int shape = g_extend_shape;
    if (GI_ChooseOption("Shape of extension?", 3, kShapes, 1, &shape) != 0) return -2;
    g_extend_shape = shape;
    char options[64] = "toObject";
    void* ext = nullptr;
    // A result of 0 means a length was given, and 3 means the "toObject" option was chosen, which
    // asks for a target instead.
    const int r = GI_GetDistanceWithOptions("Length", E, 1, 0.0, 0, 0, 0, 1, options,
                                            &g_extend_length);
    if (r == 0) {
        NK_SPLINE* piece = nullptr;
        GI_ExtendCurveBy(C, shape, g_extend_length, side, &piece);
        ext = piece;
    } else if (r == 3) {
        void* target = nullptr;
        if (GI_PickOne("Object to extend to", 1 | 8, 0, &target, nullptr) != 0) return -2;
        // Kinds: 0 line, 1 arc, 2 smooth.
        static const int kKind[3] = {1, 2, 0};
        // The menu and this call number the shapes differently, hence the table: "Line" is 2 in
        // the menu and becomes kind 0, "Arc" goes from 0 to 1 and "Smooth" from 1 to 2.
        nk_crv_extend_to_ob(C, target, kKind[shape], side, nullptr, &ext);
    } else {
        return -2;
    }
    if (!ext) {
        GI_Printf("Unable to create extension.");
        return -1;
    }
    if (GI_YesNo("Join extension?", 1, &g_extend_join) != 0) {
        // The extension has not been added yet, so cancelling here must free it.
        nk_free(&ext);
        return -2;
    }
    if (g_extend_join) {
        void* joined = nullptr;
        // The join makes a new object that replaces both parts, so the extension is freed and the
        // original deleted before it is added. If the original cannot be deleted, the joined curve
        // is dropped, which avoids having both.
        if (nk_join(C, ext, &joined) >= 0 && joined) {
            nk_free(&ext);
            if (GI_DeleteObjectAndRedraw(&C) != 0) {
                nk_free(&joined);
                return -1;
            }
            return GI_AddObjectAndUpdate(&joined, nullptr) == 0 ? 0 : -1;
        }
        // When the join fails the command still succeeds: the extension is added as a separate
        // object and the original stays.
        if (joined) nk_free(&joined);
    }
    return GI_AddObjectAndUpdate(&ext, nullptr) == 0 ? 0 : -1;
}

}  // namespace

int GI_Cmd_cxtnd(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(ExtendWorker());
}

// ---- xtndb -------------------------------------------------------------------------------

int GI_Cmd_xtndb(void)
{
    GI_BeginCommand();
    void* C = nullptr;
    void* F = nullptr;
    if (GI_PickOne(nullptr, 1, 0, &C, nullptr) != 0) return GI_CancelCommand();
    GI_HighlightObject(C);
    if (GI_PickOne(nullptr, 8, 0, &F, nullptr) != 0) return GI_CancelCommand();
    void* out = nullptr;
    // Success is judged by out alone; rc only goes into the message.
    const int rc = Nk_extend_crv_face_bnd(C, F, 2, &out);
    if (!out) {
        GI_Printf("\nDebug Info: %s=%d (%s line %d)", "Nk_extend_crv_face_bnd", rc, "gi_crv", 1458);
        GI_Printf("Unable to extend curve to face's boundary");
        return GI_CancelCommand();
    }
    // The extended curve replaces the original. If the original cannot be deleted, the new curve
    // is freed and the command is cancelled, so the two never stand side by side.
    if (GI_DeleteObjectAndRedraw(&C) != 0) {
        nk_free(&out);
        return GI_CancelCommand();
    }
    if (GI_AddObjectAndUpdate(&out, nullptr) != 0) return GI_CancelCommand();
    GI_EndCommand();
    return 1;
}
