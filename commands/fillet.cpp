// fillet.cpp: "Fillet" joins two coplanar curves with a tangent arc (or a
// sharp corner for radius 0), "Chamfer" cuts them back from their corner
// and bridges the gap with a line, "Split" cuts a curve, face or shell into
// pieces by cutting objects and picked points.
#include "commands/commands.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Keeps its value between runs and is offered as the default next time. 0 asks for a sharp corner,
// which takes a different path through FilletCommand.
double FilletRadius = 0.0;
// Non-zero makes one curve of both kept pieces and the arc; otherwise they are added as separate
// objects.
int FilletJoin = 0;
// The distances go with the order of picking: the first is cut from the first curve, the second
// from the second.
double ChamferDistance1 = 1.0;
double ChamferDistance2 = 1.0;

// ---- shared curve helpers ---------------------------------------------------------------------

int SubCurveBetweenPoints(void* curve, const double* P, const double* Q, NK_CURVE** piece)
{
    *piece = nullptr;
    // P and Q are turned into parameters on the curve, and the piece is cut between those.
    double a = 0, b = 0;
    if (nk_crv_pt_param(curve, P, 0, &a) < 0 || nk_crv_pt_param(curve, Q, 0, &b) < 0) return -1;
    // The points may come in either order; the piece runs in the curve's own direction, not from P
    // to Q.
    if (a > b) std::swap(a, b);
    *piece = nk_crv_sub((NK_CURVE*)curve, a, b);
    return *piece ? 0 : -1;
}

// The curve's copy with straight tangent extensions of `length` at its start
// (which 0), end (1) or both (2), reparametrised to start at 0. The last
// extension piece (a copy) goes to *piece when asked. Null on failure.
static NK_CURVE* ExtendedCopy(NK_CURVE* curve, double length, int which, NK_CURVE** piece)
{
    NK_CURVE* copy = nk_crv_copy(curve, nullptr);
    for (int end = 0; copy && end < 2; end++) {
        // With which = 1 the start (end 0) is skipped and the end extended; with 2 both passes
        // run, the second one on the result of the first.
        if (which != 2 && which != end) continue;
        NK_SPLINE* bs = nullptr;
        if (nk_crv_extend_line(copy, length, end, &bs) != 0 || !bs) {
            nk_free((void**)&bs);
            nk_free((void**)&copy);
            return nullptr;
        }
        NK_CURVE* ext = nk_bs_to_crv(bs);
        // Each pass replaces the piece of the one before, so after extending both ends the caller
        // holds the one from the end. *piece must therefore be null or an owned curve on entry.
        if (piece) {
            nk_free((void**)piece);
            *piece = nk_crv_copy(ext, nullptr);
        }
        // The join yields a new curve, so both parts are released. If it fails, copy becomes null,
        // which ends the loop and is returned as the failure.
        NK_CURVE* joined = nk_crv_join(&copy, &ext);
        nk_free((void**)&copy);
        nk_free((void**)&ext);
        copy = joined;
    }
    if (copy) nk_crv_shift_t(0.0, copy);
    return copy;
}

// Ten times the diagonal of the box around both curves.
static double ExtensionLength(void* a, void* b)
{
    double lo[3], hi[3], lo2[3], hi2[3];
    // A length of 0 stands for a box that could not be found.
    if (nk_ob_box_pts(a, lo, hi) < 0 || nk_ob_box_pts(b, lo2, hi2) < 0) return 0;
    for (int i = 0; i < 3; i++) {
        lo[i] = std::min(lo[i], lo2[i]);
        hi[i] = std::max(hi[i], hi2[i]);
    }
    // Boxes from (0,0,0) to (3,0,0) and from (0,0,0) to (0,4,0) combine to a diagonal of 5, so the
    // extension is 50: long enough for curves to meet well outside their own extent.
    return 10 * PointDistance(lo, hi);
}

// The curve's start or end point.
static void CurveEnd(void* curve, int end, double* P)
{
    nk_eval1_0(end ? GetCurveDomainEnd(curve) : GetCurveDomainStart(curve), curve, P);
}

// A picked curve or spline as a new curve, or null.
static NK_CURVE* CurveOf(void* ob)
{
    NK_CURVE* crv = nullptr;
    if (nk_ob_to_crv(ob, &crv) != 0) nk_free((void**)&crv);
    return crv;
}

// Two curves picked with the prompts of Fillet and Chamfer; the option
// handler runs the options and typed numbers (0 ends the command). 1 with
// both, 0 otherwise (highlights cleared).
typedef int (*PairOptionFn)(GETOBJ* request, int result);
typedef void (*PairOptionText)(char* text, size_t size);
static int PickCurvePair(void** objects, double (*picks)[3], PairOptionFn handle,
                         PairOptionText text)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1;
    go.flags = GPF_NUMBER;
    char options[96];
    // The count advances only on a pick, so after an option or a number the same curve is asked
    // for again.
    for (int picked = 0; picked < 2;) {
        // The text is rebuilt on each pass because the handler may just have changed the values it
        // shows.
        text(options, sizeof options);
        go.options = options;
        go.prompt = picked ? "Choose Second Curve" : "Choose First Curve";
        const int result = GetObj(&go);
        if (result == GP_POINT) {
            objects[picked] = go.object;
            CopyPoint3(picks[picked], go.point);
            picked++;
            continue;
        }
        // Anything but a handled option or number, such as a cancel, falls through and ends the
        // command.
        if ((result == GP_OPTION || result == GP_NUMBER) && handle(&go, result)) continue;
        ClearAllHighlights();
        UpdateDisplay();
        return 0;
    }
    // Picking one object twice gives no pair to work on, and ReplacePair would delete the same
    // object twice.
    if (objects[0] == objects[1]) {
        ClearAllHighlights();
        UpdateDisplay();
        return 0;
    }
    return 1;
}

// ---- Fillet -------------------------------------------------------------------------------------

struct FilletWork {
    NK_CURVE* curve[2];  // the picked curves as curves (owned by the run)
    NK_CURVE* work[2];   // working copies
    NK_CURVE* kept[2];   // kept pieces
    // Stays null when the radius is 0.
    NK_CURVE* arc;
    double pick[2][3];
    double corner[3];
    double normal[3];
    double on[2][3];     // tangent points, or the corner's points on each curve
    double centre[3];
    // Set together with arc; ChooseFilletPiece uses it to tell which way the arc leaves a tangent
    // point.
    double arc_mid[3];
    double pick_t[2];
    // Parameters on the working copies, not on the picked curves, whose parameters differ once
    // they are extended.
    double corner_t[2];
    double radius;
    // The extension length found for the working copies, used again by TrimCurveToArc so that its
    // one-sided extensions reach as far.
    double extension;
};

// Releases whatever the work still owns. A curve handed to the scene must have its field set to
// null before this runs, or it would be freed while in use.
static void FreeFilletWork(FilletWork* w)
{
    for (int i = 0; i < 2; i++) {
        nk_free((void**)&w->curve[i]);
        nk_free((void**)&w->work[i]);
        nk_free((void**)&w->kept[i]);
    }
    nk_free((void**)&w->arc);
}

// Working copies: closed curves as they are, a single arc as its full
// circle, other curves extended straight at both ends. 1, or 0.
static int PrepareWorkCurves(NK_CURVE** curve, NK_CURVE** work, double* extension)
{
    // Both circles are made before the main loop, because the extension of the first curve is
    // measured against the circle of the second.
    NK_CURVE* circle[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; i++)
        if (!IsNkCurveClosed(curve[i]) && IsNkCircle(curve[i])) {
            circle[i] = (NK_CURVE*)CircleThroughNkCurve(curve[i]);
            if (!circle[i]) {
                nk_free((void**)&circle[1 - i]);
                return 0;
            }
        }
    int ok = 1;
    for (int i = 0; i < 2 && ok; i++) {
        if (IsNkCurveClosed(curve[i])) {
            work[i] = nk_crv_copy(curve[i], nullptr);
        } else if (circle[i]) {
            work[i] = circle[i];
            // Ownership moves to work[i]; clearing the entry keeps the clean-up below from freeing
            // that circle.
            circle[i] = nullptr;
        } else {
            void* other = circle[1 - i] ? (void*)circle[1 - i] : (void*)curve[1 - i];
            *extension = ExtensionLength(curve[i], other);
            work[i] = ExtendedCopy(curve[i], *extension, 2, nullptr);
        }
        ok = work[i] != nullptr;
    }
    nk_free((void**)&circle[0]);
    nk_free((void**)&circle[1]);
    return ok;
}

// The working copies can cross several times. The crossing closest to both picks wins, and its
// points and parameters on each curve are stored for TrimCurveToCorner.
static int FindFilletCorner(FilletWork* w)
{
    double tol = 0.001;
    nk_get_isect_tol(&tol);
    NK_XCC_HEADER* xcc = nk_bld_xcc_header(w->work[0], w->work[1], tol, nullptr);
    if (!xcc) return 0;
    int err = 0;
    nk_xcc_eps(xcc, &err);
    double best = 1e300;
    int found = 0;
    NK_CCXD* r = err == 0 ? xcc->ccxd0 : nullptr;
    for (; r; r = r->next) {
        double a[3], b[3];
        SubtractPoints(w->pick[0], r->A, a);
        SubtractPoints(w->pick[1], r->B, b);
        // For picks (1,0,0) and (0,1,0), a crossing at the origin scores 1 + 1 = 2 and one at
        // (10,0,0) scores 81 + 101 = 182, so the origin is taken.
        const double sum = a[0] * a[0] + a[1] * a[1] + a[2] * a[2] + b[0] * b[0] + b[1] * b[1] +
                           b[2] * b[2];
        if (sum < best) {
            best = sum;
            found = 1;
            w->corner_t[0] = r->s;
            w->corner_t[1] = r->t;
            CopyPoint3(w->on[0], r->A);
            CopyPoint3(w->on[1], r->B);
        }
        // The list may close on itself, so reaching its head again ends the walk as a null link
        // does.
        if (r->next == xcc->ccxd0) break;
    }
    nk_free_xcc_header(&xcc);
    if (!found) return 0;
    // The curves meet within a tolerance, not exactly, so the corner is put halfway between their
    // two points.
    for (int i = 0; i < 3; i++) w->corner[i] = (w->on[0][i] + w->on[1][i]) / 2;
    return 1;
}

// The arc runs from a through b to c; the order of the arguments sets its direction. A non-zero
// code gives null.
static NK_CURVE* Arc3(const double* a, const double* b, const double* c)
{
    int code = 0;
    NK_CURVE* arc = nk_crv_arc_3pt(a, b, c, 3, &code);
    if (code != 0) nk_free((void**)&arc);
    return arc;
}

// Keeps the part of the picked curve on the pick's side of the corner, or lengthens the curve up
// to a corner beyond its ends. Needs on[] and corner_t from FindFilletCorner.
static int TrimCurveToCorner(FilletWork* w, int i)
{
    NK_CURVE* crv = w->curve[i];
    // A closed curve has no end to cut back or extend, so it is kept whole.
    if (IsNkCurveClosed(crv)) {
        w->kept[i] = nk_crv_copy(crv, nullptr);
        return w->kept[i] != nullptr;
    }
    double S[3], E[3], ts = 0, te = 0, tp = 0;
    CurveEnd(crv, 0, S);
    CurveEnd(crv, 1, E);
    NK_CURVE* W = w->work[i];
    // The picked curve's own ends and the pick are located on the extended copy, so that they can
    // be compared with the corner's parameter there.
    if (nk_crv_pt_param(W, S, 0, &ts) < 0 || nk_crv_pt_param(W, E, 0, &te) < 0 ||
        nk_crv_pt_param(W, w->pick[i], 0, &tp) < 0)
        return 0;
    const double* C = w->on[i];
    if (IsNkCircle(crv)) {
        double dtol = 0.01;
        nk_get_dist_tol(&dtol);
        double ta = 0, Q[3];
        // The corner was found on the full circle and may lie outside the arc. It counts as on the
        // arc when the arc's point for it is within the distance tolerance.
        const bool on_arc = nk_crv_pt_param(crv, C, 0, &ta) >= 0 && nk_eval1_0(ta, crv, Q) >= 0 &&
                            PointDistance(Q, C) < dtol;
        if (on_arc) {
            double tpa = 0;
            if (nk_crv_pt_param(crv, w->pick[i], 0, &tpa) < 0) return 0;
            // The pick serves as the middle point of the new arc, which makes it run through the
            // part the user chose.
            w->kept[i] = tpa > ta ? Arc3(C, w->pick[i], E) : Arc3(S, w->pick[i], C);
        } else if (PointDistance(w->pick[i], S) >= PointDistance(w->pick[i], E)) {
            // The pick is nearer to E, so the arc keeps S and is carried past E to the corner; the
            // other branch does the reverse.
            w->kept[i] = Arc3(S, w->pick[i], C);
        } else {
            w->kept[i] = Arc3(C, w->pick[i], E);
        }
        return w->kept[i] != nullptr;
    }
    // With ts 50, te 60 and a pick at 58, a corner at 45 gives the piece 45 to 60, one at 65 gives
    // 50 to 65, and one at 55 gives 55 to 60. With the pick at 52, that last corner gives 50 to
    // 55.
    const double tc = w->corner_t[i];
    int rc;
    if (tc < ts)
        rc = SubCurveBetweenPoints(W, C, E, &w->kept[i]);
    else if (tc > te)
        rc = SubCurveBetweenPoints(W, S, C, &w->kept[i]);
    else if (tc < tp)
        rc = SubCurveBetweenPoints(W, C, E, &w->kept[i]);
    else
        rc = SubCurveBetweenPoints(W, S, C, &w->kept[i]);
    return rc == 0;
}

// Finds the centre of the circle touching both working copies near the picks, then the tangent
// points, then the arc between them.
static int MakeFilletArc(FilletWork* w)
{
    double tA = 0, tB = 0;
    if (nk_cir_tan2_rad(w->work[0], w->work[1], w->normal, w->radius, w->pick[0], w->pick[1],
                        w->centre, &tA, &tB) != 0)
        return 0;
    // The parameter of the centre on each curve gives the curve's point facing it, which is where
    // the circle touches.
    for (int i = 0; i < 2; i++) {
        double t = 0;
        if (nk_crv_pt_param(w->work[i], w->centre, 0, &t) < 0 ||
            nk_eval1_0(t, w->work[i], w->on[i]) < 0)
            return 0;
    }
    // Two arcs of the circle join the tangent points, one each way round. Swapping the points
    // gives the middle of the other one.
    double m1[3], m2[3];
    if (HR_GetArcMidPoint(w->on[0], w->on[1], w->centre, w->normal, m1) != 0 ||
        HR_GetArcMidPoint(w->on[1], w->on[0], w->centre, w->normal, m2) != 0)
        return 0;
    NK_CURVE* a1 = Arc3(w->on[0], m1, w->on[1]);
    NK_CURVE* a2 = Arc3(w->on[1], m2, w->on[0]);
    if (!a1 || !a2) {
        nk_free((void**)&a1);
        nk_free((void**)&a2);
        return 0;
    }
    // The fillet is the shorter way round: at a right angle with radius 1 the lengths are about
    // 1.571 and 4.712.
    const bool first = NkCurveLength(a1) < NkCurveLength(a2);
    w->arc = first ? a1 : a2;
    nk_free((void**)(first ? &a2 : &a1));
    CopyPoint3(w->arc_mid, first ? m1 : m2);
    return 1;
}

// Of two pieces meeting at the tangent point T (the first ending there),
// the one that runs on into the fillet arc.
static NK_CURVE* ChooseFilletPiece(FilletWork* w, const double* T, NK_CURVE** first,
                                   NK_CURVE** second)
{
    double c[3], dir[3];
    SubtractPoints(T, w->centre, c);
    NormalizeVectorOrZero(c);
    // Normal times radius gives the tangent direction at T, with an arbitrary sign; the test
    // against arc_mid then turns it to point from T into the arc.
    CrossProduct(w->normal, c, dir);
    NormalizeVectorOrZero(dir);
    if (GetPlaneDistancePN(w->arc_mid, T, dir) < 0) ScaleVector(dir, -1);
    double P[3], D[3];
    const double t1 = GetCurveDomainEnd(*first);
    int take_first = 0;
    // The first piece ends at T, so it flows into the arc when its end tangent agrees with dir.
    // Take a line from (0,0,0) to (5,0,0) with T (1,0,0) and an arc leaving towards -x: the first
    // piece ends along +x, the product is -1, and the second piece, from 1 to 5, is kept.
    if (nk_eval1_1(t1, *first, P, D) >= 0 && NormalizeVectorOrZero(D))
        take_first = GetClampedDot(D, dir) > 0;
    // The chosen pointer is cleared before both are freed, so the returned piece survives and
    // belongs to the caller.
    NK_CURVE** keep = take_first ? first : second;
    NK_CURVE* out = *keep;
    *keep = nullptr;
    nk_free((void**)first);
    nk_free((void**)second);
    return out;
}

// The pieces of a curve split at P: their count (0, 1, 2 or more), the
// first two in a and b (owned by the caller).
static int SplitAtPoint(NK_CURVE* crv, const double* P, NK_CURVE** a, NK_CURVE** b)
{
    *a = *b = nullptr;
    void* list = nullptr;
    if (nk_crv_split_pt(crv, P, nullptr, &list) != 0 || nk_ob_rec(list) != NK_LIST_ID) {
        nk_free(&list);
        return 0;
    }
    NK_LIST* l = (NK_LIST*)list;
    const int n = l->length;
    // For more than two pieces the count is returned with a and b left null, so callers must test
    // the pointers as well as the count.
    if (n <= 2 && l->link0) {
        *a = (NK_CURVE*)CurveOf(l->link0->ob);
        if (n == 2) *b = (NK_CURVE*)CurveOf(l->link0->next->ob);
    }
    // a and b are new curves made by CurveOf, so the list can take its own pieces with it when it
    // is freed.
    set_list_ownership(list);
    nk_free(&list);
    return n;
}

// Cuts or lengthens the curve so that it ends at its tangent point. MakeFilletArc must run first:
// on[], centre and arc_mid are all read here.
static int TrimCurveToArc(FilletWork* w, int i)
{
    NK_CURVE* crv = w->curve[i];
    const double* T = w->on[i];
    if (IsNkCurveClosed(crv)) {
        w->kept[i] = nk_crv_copy(crv, nullptr);
        return w->kept[i] != nullptr;
    }
    NK_CURVE *a = nullptr, *b = nullptr, *extension = nullptr;
    if (!IsNkCircle(crv)) {
        NK_CURVE* cand = nullptr;
        // The tries go from the curve itself (k 0) to its start extended (k 1) and its end
        // extended (k 2), so the curve is lengthened only when the tangent point lies off it.
        for (int k = 0; k < 3 && !cand; k++) {
            nk_free((void**)&extension);
            NK_CURVE* c = k == 0 ? nk_crv_copy(crv, nullptr)
                                 : ExtendedCopy(crv, w->extension, k - 1, &extension);
            if (c && IsPointOnNkCurve(T, c))
                cand = c;
            else
                nk_free((void**)&c);
        }
        if (!cand) return 1;  // no kept piece for this curve
        const int n = SplitAtPoint(cand, T, &a, &b);
        // No split, or one piece that could not be converted, means the whole candidate is kept,
        // extension included.
        if (n == 0 || (n == 1 && !a)) {
            w->kept[i] = cand;
            cand = nullptr;
        } else if (n == 1) {
            w->kept[i] = a;
            a = nullptr;
        } else if (n == 2 && a && b) {
            w->kept[i] = ChooseFilletPiece(w, T, &a, &b);
        }
        nk_free((void**)&cand);
    } else if (IsPointOnNkCurve(T, crv)) {
        const int n = SplitAtPoint(crv, T, &a, &b);
        if (n == 0)
            w->kept[i] = nk_crv_copy(crv, nullptr);
        else if (n == 1)
            w->kept[i] = a, a = nullptr;
        else if (n == 2 && a && b)
            w->kept[i] = ChooseFilletPiece(w, T, &a, &b);
    } else {
        double S[3], E[3];
        CurveEnd(crv, 0, S);
        CurveEnd(crv, 1, E);
        // The tangent point is on the circle but off the arc. One candidate runs from S through E
        // on to T, the other from E through S on to T; both end at T, as ChooseFilletPiece expects
        // of its first piece.
        a = Arc3(S, E, T);
        b = Arc3(E, S, T);
        if (a && b) w->kept[i] = ChooseFilletPiece(w, T, &a, &b);
    }
    nk_free((void**)&a);
    nk_free((void**)&b);
    if (extension && w->kept[i]) {
        double S[3], E[3];
        CurveEnd(w->kept[i], 0, S);
        CurveEnd(w->kept[i], 1, E);
        // When both ends of the kept piece lie on the extension, nothing of the picked curve
        // itself would remain, and the fillet is refused.
        const bool on_extension = IsPointOnNkCurve(S, extension) && IsPointOnNkCurve(E, extension);
        nk_free((void**)&extension);
        if (on_extension) return 0;
    }
    nk_free((void**)&extension);
    return 1;
}

// Returns 1 to ask for the curve again, 0 to end the command. A typed number sets the radius
// directly; one that is not finite is ignored.
static int FilletOption(GETOBJ* go, int result)
{
    if (result == GP_NUMBER) {
        if (std::isfinite(go->number)) FilletRadius = go->number;
        return 1;
    }
    // Option 1 is Join because it comes second in FilletOptionText; the two must keep the same
    // order.
    if (go->option == 1) {
        FilletJoin = !FilletJoin;
        return 1;
    }
    // The answer goes into a local, so a cancelled question leaves FilletRadius as it was.
    double r = FilletRadius;
    if (GI_GetDistance("Radius", nullptr, 1, 0.0, 0, 0.0, 0, 1, &r) != 0) return 0;
    FilletRadius = r;
    return 1;
}

static void FilletOptionText(char* text, size_t size)
{
    snprintf(text, size, "Radius=%g Join=%s", FilletRadius, FilletJoin ? "yes" : "no");
}

// Replaces the picked objects by their kept pieces and adds `extra` (all
// consumed; null entries skipped).
static void ReplacePair(void** objects, NK_CURVE** kept, NK_CURVE* extra)
{
    for (int i = 0; i < 2; i++) {
        // A picked object without a kept piece stays in the scene untouched.
        if (!kept[i]) continue;
        void* ob = objects[i];
        GI_DeleteObject(&ob);
        GI_AddObject(kept[i]);
        // The scene has the curve now; clearing the entry keeps the caller's clean-up away from
        // it.
        kept[i] = nullptr;
    }
    if (extra) GI_AddObject(extra);
}

int FilletCommand(void)
{
    void* objects[2] = {};
    FilletWork w = {};
    if (!PickCurvePair(objects, w.pick, FilletOption, FilletOptionText)) return 0;
    // Read after the picking, since the options may have changed the radius during it.
    w.radius = FilletRadius;
    w.curve[0] = CurveOf(objects[0]);
    w.curve[1] = CurveOf(objects[1]);
    int ok = w.curve[0] && w.curve[1];
    // The same call fills w.normal, which the arc and the choice of pieces depend on.
    if (ok && nk_crv_coplanar(w.curve[0], w.curve[1], w.normal) != 1) {
        ConsolePrint("Can't fillet: curves are not coplanar.\n");
        ok = 0;
    } else if (ok) {
        ok = std::isfinite(w.radius) && w.radius >= 0 &&
             PrepareWorkCurves(w.curve, w.work, &w.extension);
        // Each chain stops at its first failure. The corner or the arc has to come first, because
        // both trims start from the points it stores in on[].
        if (ok && w.radius == 0)
            ok = FindFilletCorner(&w) && TrimCurveToCorner(&w, 0) && TrimCurveToCorner(&w, 1);
        else if (ok)
            ok = MakeFilletArc(&w) && TrimCurveToArc(&w, 0) && TrimCurveToArc(&w, 1);
    }
    ClearAllHighlights();
    if (ok && FilletJoin) {
        NK_CURVE* joined = w.kept[0];
        // `joined` owns the piece from here on, so the field is cleared to avoid a second release.
        w.kept[0] = nullptr;
        if (joined && w.arc) {
            NK_CURVE* j = nk_crv_join(&joined, &w.arc);
            nk_free((void**)&joined);
            joined = j;
        }
        // The second piece is needed as well; without it the partial join is dropped and the
        // picked objects stay.
        if (joined && w.kept[1]) {
            NK_CURVE* j = nk_crv_join(&joined, &w.kept[1]);
            nk_free((void**)&joined);
            joined = j;
        } else {
            nk_free((void**)&joined);
        }
        if (joined) {
            // The originals go only once the joined curve exists.
            for (int i = 0; i < 2; i++) GI_DeleteObject(&objects[i]);
            GI_AddObject(joined);
        }
    } else if (ok) {
        ReplacePair(objects, w.kept, w.arc);
        // ReplacePair cannot clear the caller's pointer to the arc, so it is done here, before
        // FreeFilletWork.
        w.arc = nullptr;
    }
    FreeFilletWork(&w);
    RedrawAllViewports();
    UpdateDisplay();
    return ok;
}

// ---- Chamfer ------------------------------------------------------------------------------------

// Asks the second distance (the first as default when ask_first is 0 it is
// already set): 1, or 0 on cancel.
static int AskChamferDistances(int ask_first)
{
    double d1 = ChamferDistance1;
    if (ask_first && GI_GetDistance("First chamfer distance", nullptr, 1, 0.0, 0, 0.0, 0, 1, &d1) != 0)
        return 0;
    // Stored before the second question, so a cancel there still keeps the new first distance.
    ChamferDistance1 = d1;
    // The second distance defaults to the first, which gives an even chamfer on a plain Enter.
    double d2 = d1;
    if (GI_GetDistance("Second chamfer distance", nullptr, 1, 0.0, 0, 0.0, 0, 1, &d2) != 0)
        return 0;
    ChamferDistance2 = d2;
    return 1;
}

static int ChamferOption(GETOBJ* go, int result)
{
    if (result == GP_NUMBER) {
        // A typed number is the first distance, so only the second is asked for.
        ChamferDistance1 = std::isfinite(go->number) ? go->number : 0;
        return AskChamferDistances(0);
    }
    return AskChamferDistances(1);
}

static void ChamferOptionText(char* text, size_t size)
{
    snprintf(text, size, "Distances=%g,%g", ChamferDistance1, ChamferDistance2);
}

// The kept piece of a chamfered curve: the first candidate (the curve, or
// extended at its start or end) holding the corner, split there; the piece
// holding the pick is kept. Null on failure.
static NK_CURVE* ChamferPiece(NK_CURVE* crv, double extension, const double* corner,
                              const double* pick)
{
    NK_CURVE* cand = nullptr;
    for (int k = 0; k < 3 && !cand; k++) {
        NK_CURVE* c = k == 0 ? nk_crv_copy(crv, nullptr) : ExtendedCopy(crv, extension, k - 1, nullptr);
        if (c && IsPointOnNkCurve(corner, c))
            cand = c;
        else
            nk_free((void**)&c);
    }
    if (!cand) return nullptr;
    NK_CURVE *a = nullptr, *b = nullptr;
    const int n = SplitAtPoint(cand, corner, &a, &b);
    NK_CURVE* kept = nullptr;
    if (n == 2 && a && b) {
        // A pick on a selects it, otherwise b is taken; the chosen pointer is then cleared so that
        // the release below spares it.
        kept = IsPointOnNkCurve(pick, a) ? a : b;
        (kept == a ? a : b) = nullptr;
    } else if (n == 1 && a) {
        kept = a, a = nullptr;
    } else {
        // Any other split result keeps the whole candidate.
        kept = cand, cand = nullptr;
    }
    nk_free((void**)&a);
    nk_free((void**)&b);
    nk_free((void**)&cand);
    return kept;
}

// The piece made to end at the corner and cut back by the distance along
// a circle about the corner.
static void CutBackPiece(NK_CURVE** piece, const double* corner, const double* normal, double d)
{
    double S[3], E[3];
    CurveEnd(*piece, 0, S);
    CurveEnd(*piece, 1, E);
    // Afterwards the corner is at the piece's end, which ChamferCommand relies on when it draws
    // the line between the two ends. This must happen even for a distance of 0.
    if (PointDistance(S, corner) < PointDistance(E, corner)) nk_crv_flip(*piece);
    if (d == 0) return;
    NK_SPLINE* bs = nullptr;
    // The circle measures the distance straight from the corner, not along the curve. For a line
    // from (5,0,0) to a corner at the origin and d = 1, the cut is at (1,0,0) and the piece from 5
    // to 1 is kept.
    nk_circle(corner, d, normal, &bs);
    NK_CURVE* circle = bs ? nk_bs_to_crv(bs) : nullptr;
    double* pts = nullptr;
    int n = 0;
    // If the circle does not cut the piece, for example because the piece is shorter than d, it is
    // left at full length.
    if (circle && CurveIntersectionPoints(*piece, circle, &pts, &n)) {
        NK_CURVE *a = nullptr, *b = nullptr;
        if (SplitAtPoint(*piece, pts, &a, &b) == 2 && a && b) {
            nk_free((void**)piece);
            *piece = a;
            a = nullptr;
        }
        nk_free((void**)&a);
        nk_free((void**)&b);
    }
    free(pts);
    nk_free((void**)&circle);
}

int ChamferCommand(void)
{
    void* objects[2] = {};
    double picks[2][3];
    if (!PickCurvePair(objects, picks, ChamferOption, ChamferOptionText)) return 0;
    // The negated comparison catches NaN along with negative values; infinity needs the second
    // test.
    if (!(ChamferDistance1 >= 0) || !std::isfinite(ChamferDistance1)) ChamferDistance1 = 0;
    if (!(ChamferDistance2 >= 0) || !std::isfinite(ChamferDistance2)) ChamferDistance2 = 0;
    const double dist[2] = {ChamferDistance1, ChamferDistance2};
    NK_CURVE* curve[2] = {CurveOf(objects[0]), CurveOf(objects[1])};
    NK_CURVE* work[2] = {nullptr, nullptr};
    NK_CURVE* kept[2] = {nullptr, nullptr};
    double normal[3] = {0, 0, 1}, extension = 0;
    int ok = curve[0] && curve[1];
    if (ok && nk_crv_coplanar(curve[0], curve[1], normal) != 1) {
        ConsolePrint("Can't chamfer: curves are not coplanar.\n");
        ok = 0;
    } else if (ok && IsNkCurveClosed(curve[0]) && IsNkCurveClosed(curve[1])) {
        ConsolePrint("Can't do any chamfering between 2 closed curves.\n");
        ok = 0;
    }
    for (int i = 0; ok && i < 2; i++) {
        // A closed curve gets no working copy. Its null entry later means that it is intersected
        // as it is, not trimmed, and left in the scene.
        if (IsNkCurveClosed(curve[i])) continue;
        // The box around both curves is the same in either order, so one variable serves both.
        extension = ExtensionLength(curve[i], curve[1 - i]);
        work[i] = ExtendedCopy(curve[i], extension, 2, nullptr);
        ok = work[i] != nullptr;
    }
    double corner[3] = {0, 0, 0};
    if (ok) {
        double* pts = nullptr;
        int n = 0;
        ok = CurveIntersectionPoints(work[0] ? work[0] : curve[0], work[1] ? work[1] : curve[1],
                                        &pts, &n);
        double best = 1e300;
        for (int k = 0; k < n; k++) {
            // The crossing with the smallest sum of distances to the two picks becomes the corner.
            const double s = PointDistance(pts + 3 * k, picks[0]) + PointDistance(pts + 3 * k, picks[1]);
            if (s < best) best = s, CopyPoint3(corner, pts + 3 * k);
        }
        free(pts);
    }
    for (int i = 0; ok && i < 2; i++) {
        if (!work[i]) continue;
        kept[i] = ChamferPiece(curve[i], extension, corner, picks[i]);
        if (kept[i]) CutBackPiece(&kept[i], corner, normal, dist[i]);
    }
    NK_CURVE* line = nullptr;
    // With a closed curve in the pair one piece is missing, so no bridging line is made.
    if (ok && kept[0] && kept[1]) {
        double pair[6];
        CurveEnd(kept[0], 1, pair);
        CurveEnd(kept[1], 1, pair + 3);
        line = (NK_CURVE*)NewLineCurve(pair);
        // Distances of 0 leave the two ends at the corner: the line between
        // them has no length, and runs over the unit parameter interval.
        if (!line) line = (NK_CURVE*)nk_bs_line_t(0.0, 1.0, pair, pair + 3, 3);
    }
    if (ok) ReplacePair(objects, kept, line);
    for (int i = 0; i < 2; i++) {
        nk_free((void**)&curve[i]);
        nk_free((void**)&work[i]);
        nk_free((void**)&kept[i]);
    }
    ClearAllHighlights();
    RedrawAllViewports();
    UpdateDisplay();
    return ok;
}

// ---- Split ----------------------------------------------------------------------------------------

int SplitFacesByObject(void* object, void* cutter, void** list)
{
    const int rc = nk_split_faces(object, cutter, list);
    return rc < 0 ? rc : 0;
}

// A cut of an open curve whose point lies within the distance tolerance of
// an end is at that end: it cuts nothing off but a sliver, so it is dropped.
static void DropParamsAtEnds(List* t, void* object)
{
    double dom[2], ends[6], tol = 0.01;
    nk_get_dist_tol(&tol);
    // If the ends cannot be evaluated, the list is left as it was.
    if (nk_domain(object, dom) < 0 || nk_eval1_0(dom[0], object, ends) < 0 ||
        nk_eval1_0(dom[1], object, ends + 3) < 0)
        return;
    double* v = (double*)t->data;
    int kept = 0;
    for (int i = 0; i < t->count; i++) {
        double P[3];
        const bool at_end = v[i] <= dom[0] || v[i] >= dom[1] ||
                            (nk_eval1_0(v[i], object, P) >= 0 &&
                             (PointDistance(P, ends) <= tol || PointDistance(P, ends + 3) <= tol));
        // The kept values move down in place and stay in ascending order. On a unit-speed line
        // from 0 to 10 with tolerance 0.01, {0, 4, 9.995} becomes {4}.
        if (!at_end) v[kept++] = v[i];
    }
    t->count = kept;
}

// Gathers cut parameters from the cutters, the points and the given values, then splits a copy of
// the curve at them. The caller owns the returned list; null means that nothing was split.
void* SplitCurveAtParams(void* object, void** cutters, int cutter_count, const double* points,
                         int point_count, const double* params, int param_count)
{
    const int kind = nk_ob_rec(object);
    if (kind != NK_CURVE_ID && kind != NK_SPLINE_ID) return nullptr;
    List t;
    InitList(&t, sizeof(double), 10);
    AddIntersectionParams(object, object, cutters, cutter_count, &t);
    for (int i = 0; i < point_count; i++) {
        double u = 0;
        if (nk_crv_pt_param(object, points + 3 * i, 0, &u) >= 0) AddToList(&t, &u);
    }
    for (int i = 0; i < param_count; i++) AddToList(&t, &params[i]);
    NK_LIST* out = nullptr;
    NK_CURVE* crv = nullptr;
    const bool closed = IsNkCurveClosed(object) != 0;
    if (t.count > 0) {
        // Each split leaves the rest of the curve in crv, so the cuts have to be taken in
        // ascending order.
        qsort(t.data, (size_t)t.count, sizeof(double), CompareDoubles);
        CleanCurveParams(&t, object);
    }
    if (!closed) DropParamsAtEnds(&t, object);
    // One cut opens a closed curve but does not divide it, so at least two are needed there.
    if (t.count > 0 && !(closed && t.count == 1) && nk_ob_to_crv(object, &crv) == 0 && crv) {
        out = (NK_LIST*)nk_new(NK_LIST_ID);
        const double* p = (const double*)t.data;
        NK_CURVE* before_first = nullptr;
        for (int i = 0; out && i < t.count; i++) {
            NK_CURVE* piece = nk_crv_split_at(crv, p[i]);
            if (!piece || piece == crv) continue;
            // The stretch from a closed curve's seam to the first cut is only part of a piece.
            // With domain 0 to 10 and cuts at 3 and 7, 0 to 3 is set aside, 3 to 7 is added, and 7
            // to 10 is later continued by 0 to 3: two pieces, none ending at the seam.
            if (closed && i == 0)
                before_first = piece;
            else
                nk_list_add(out, piece, 0);
        }
        if (closed && before_first) {
            nk_crv_append(crv, before_first);
            nk_free((void**)&before_first);
            nk_crv_shift_t(0.0, crv);
        }
        if (out) {
            // What is left after the last cut is the final piece; the list takes it, so crv is
            // cleared before the release below.
            nk_list_add(out, crv, 0);
            crv = nullptr;
        }
    }
    nk_free((void**)&crv);
    FreeList(&t);
    return out;
}

int SplitCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose object to split";
    go.mask = (int)0x80000000u;
    if (GetObj(&go) != GP_POINT) return 0;
    void* object = go.object;
    const int kind = nk_ob_rec(object);
    if (kind == NK_SHELL_ID) {
        GETOBJ cut;
        InitGetObj(&cut);
        cut.prompt = "Choose a cutting object";
        cut.kind = 24;
        if (GetObj(&cut) != GP_POINT) {
            ClearAllHighlights();
            return 0;
        }
        void* list = nullptr;
        nk_split_sh(object, cut.object, &list);
        // Without any pieces the shell stays in the scene; it is deleted only after this test.
        if (nk_ob_rec(list) != NK_LIST_ID || ((NK_LIST*)list)->length == 0) {
            nk_free(&list);
            ClearAllHighlights();
            return 0;
        }
        ClearAllHighlights();
        clear_list_ownership(list);
        GI_DeleteObject(&object);
        GI_AddObject(list);
        RedrawAllViewports();
        UpdateDisplay();
        return 1;
    }
    void* cutters[64] = {};
    double params[64];
    int param_count = 0;
    const bool curve = kind == NK_CURVE_ID || kind == NK_SPLINE_ID;
    GETOBJ pick;
    InitGetObj(&pick);
    pick.objects = cutters;
    pick.max = 64;
    pick.prompt = "Choose cutting objects";
    if (curve) pick.options = "Point";
    for (bool asking = true; asking && pick.count < 64;) {
        // Once a split point has been given, Enter without a cutting object is enough.
        pick.min = param_count > 0 ? 0 : 1;
        const int result = PickObjectsUntilEnter(&pick);
        if (result == GP_OPTION && curve) {
            GETPOINT gp;
            InitGetPoint(&gp);
            gp.prompt = "Choose a point to split the curve";
            gp.mode = 7;
            gp.object = object;
            if (GetPoint(&gp) != GP_POINT) {
                if (ClearAllHighlights()) UpdateDisplay();
                return 0;
            }
            params[param_count++] = gp.curve_t;
            // The array holds 64 values, so the questions end when it is full.
            if (param_count >= 64) asking = false;
            continue;
        }
        if (result == GP_CANCEL) return 0;
        asking = false;
    }
    if (curve) {
        void* list = SplitCurveAtParams(object, cutters, pick.count, nullptr, 0, params, param_count);
        if (list && ((NK_LIST*)list)->length > 0) {
            GI_DeleteObject(&object);
            GI_AddObject(list);
        } else {
            nk_free(&list);
            ConsolePrint("The curve was not split: nothing cuts it between its ends.\n");
        }
    } else if (kind == NK_FACE_ID) {
        NK_LIST* others = (NK_LIST*)nk_new(NK_LIST_ID);
        // The face itself may be among the picks and must not be used to cut itself.
        for (int i = 0; others && i < pick.count; i++)
            if (cutters[i] && cutters[i] != object) nk_list_add(others, cutters[i], 0);
        void* list = nullptr;
        if (others && others->length > 0 && CutFacesByObjects(object, others, &list) == 0 &&
            nk_ob_rec(list) == NK_LIST_ID) {
            GI_DeleteObject(&object);
            GI_AddObject(list);
        } else {
            nk_free(&list);
        }
        void* ob = others;
        nk_free(&ob);
    }
    ClearAllHighlights();
    RedrawAllViewports();
    UpdateDisplay();
    return 1;
}
