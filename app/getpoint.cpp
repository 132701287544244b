// getpoint.cpp: the modal point input. A request owns the message loop
// while it runs: mouse moves over viewports give candidates, clicks accept
// them, typed tokens give coordinates, distances, numbers, options, snap
// and tracking words or run transparent commands. Also the bare viewport
// click and the click-near-a-curve or face helpers built on it.
#include "app/app.h"
#include "app/displaynode.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "platform/win.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

// Turns mouse events, digitizing arm input and typed tokens into a point held in a GETPOINT
// record. GetPoint drains queued messages through OnMessage, then takes one token per turn through
// OnToken, until a handler calls Run::End with a result code. The mode in the record decides what
// confines the point, and tracking or face words may change it while the request runs; Finish then
// restores the shared input state. GetViewportPick is a plainer loop whose click yields just a
// viewport and a pixel, and the curve and face pickers build on it. The matching init function
// must fill a record before use.
WorldSegment TrackLine;
// Nonzero only while DynamicDraw is drawing, so drawing code can tell whether a track line belongs
// to the picture.
int TrackLineShown = 0;
// Counts the GetPoint calls now running; a tracking word can start one inside another.
int InputDepth = 0;

GETPOINT* InitGetPoint(GETPOINT* gp)
{
    // Zero is the working default: mode 0, no flags, no base point and no snap of the request's
    // own. Finish clears check, so the record needs this call before every GetPoint.
    memset(gp, 0, sizeof *gp);
    gp->check = GETPOINT_CHECK;
    return gp;
}

void InitGetViewportPick(GETPOINT* gp)
{
    // A zero cursor and prompt leave both alone; GetViewportPick supplies no default prompt.
    memset(gp, 0, sizeof *gp);
    gp->check = VIEWPORT_PICK_CHECK;
}

Viewport* ViewportOfWindow(HWND hwnd)
{
    // Thread messages carry no window, and a null handle must not match a viewport that has none.
    if (!hwnd) return nullptr;
    for (Viewport* vp = FirstViewport; vp; vp = vp->next)
        if (vp->hwnd == hwnd) return vp;
    return nullptr;
}

static bool CursorOverViewport(void)
{
    POINT pt;
    return GetCursorPos(&pt) && ViewportOfWindow(WindowFromPoint(pt));
}

// The input cursors: the program's own images when it has them, else the
// system's cross and no-entry cursors.
static void SetInputCursor(bool valid)
{
    HCURSOR c = LoadCursor(AppInstance, valid ? "crosshair" : "invalid");
    // A missing image falls back to the system cursor of the same meaning.
    if (!c) c = LoadCursor(nullptr, valid ? IDC_CROSS : IDC_NO);
    SetCursor(c);
}

static bool IsEnter(const char* token)
{
    return (unsigned char)token[0] == ENTER_MARKER && !token[1];
}

static void ShowDistancePane(const GETPOINT* gp, bool elevation)
{
    // In modes 4 and 5 a mouse move shows the distance along the track; otherwise the distance
    // from the base point is shown, or the pane is cleared when there is no base.
    if (elevation && (gp->mode == 4 || gp->mode == 5))
        ShowStatusValue(gp->track_distance);
    else if (gp->has_base)
        ShowStatusValue(PointDistance(gp->base, gp->point));
    else
        ClearStatusValue();
}

static void DynamicDraw(GETPOINT* gp)
{
    TrackLineShown = gp->mode >= 3 && gp->mode <= 5;
    if (gp->draw_callback)
        gp->draw_callback(gp);
    else
        DrawFeedback(gp->viewport, DrawPointFeedback, gp);
    TrackLineShown = 0;
}

namespace {

// The state of one running request beside its record.
struct Run {
    // Handlers share this by reference. The record belongs to the caller and outlives the run.
    GETPOINT* gp;
    int old_modal;
    int result;
    bool done;
    // Set when the arm accepted the point; Finish then posts no mouse move at the cursor.
    bool by_pedal;
    const char* prompt;  // shown again after a token the request could not use
    // Only records the result; the loop in GetPoint stops at its next test of done, so a handler
    // must return after calling it.
    void End(int code)
    {
        result = code;
        done = true;
    }
};

}  // namespace

// The candidate of a mouse event in viewport vp; the code of ComputeMousePoint.
static int MouseCandidate(GETPOINT* gp, Viewport* vp, const MSG& msg)
{
    gp->viewport = vp;
    gp->screen[0] = GET_X_LPARAM(msg.lParam);
    gp->screen[1] = GET_Y_LPARAM(msg.lParam);
    // In mode 7 the object is the curve or face that confines the point and must survive; in other
    // modes it is left from an earlier snap.
    if (gp->mode != 7) gp->object = nullptr;
    const int ctrl = (msg.wParam & MK_CONTROL) ? 1 : 0;
    // Ctrl inverts the ortho setting for as long as it is held: on with Ctrl gives 0, off with
    // Ctrl gives 1.
    const int ortho = (OrthoOn ? 1 : 0) ^ ctrl;
    return ComputeMousePoint(gp, ortho);
}

// A candidate that was found and keeps the distance constraint goes to
// the status bar: true. Otherwise the old feedback is erased: false.
static bool TakeCandidate(GETPOINT* gp, int rc, bool elevation)
{
    if (rc) {
        EraseFeedback();
        return false;
    }
    // The constraint may move the point, so it comes before the coordinates and distance are
    // shown.
    if (!ApplyDistanceConstraint(gp)) return false;
    ShowCoordinates(gp->point);
    ShowDistancePane(gp, elevation);
    return true;
}

static void OnMouseMove(Run& run, Viewport* vp, const MSG& msg)
{
    GETPOINT* gp = run.gp;
    if (vp != ActiveViewport) SetActiveViewport(vp);
    const int rc = MouseCandidate(gp, vp, msg);
    // No point can be tracked in this view: the cursor says so, and the last feedback stays on the
    // screen.
    if (rc == MP_PARALLEL) {
        SetInputCursor(false);
        return;
    }
    HidePopupMessage();
    SetInputCursor(true);
    if (!TakeCandidate(gp, rc, true)) return;
    if (gp->mode == 7) UpdateCurveGuides(gp);
    DynamicDraw(gp);
}

static void OnButton(Run& run, Viewport* vp, const MSG& msg)
{
    GETPOINT* gp = run.gp;
    // The candidate is computed again from the click itself, as the last mouse move may have been
    // elsewhere.
    const int rc = MouseCandidate(gp, vp, msg);
    if (rc == MP_PARALLEL) {
        POINT pt;
        GetCursorPos(&pt);
        ShowPopupMessage("Unable to track with the mouse in that view.\n"
                         "Try using the mouse in a different viewport.",
                         pt.x, pt.y);
        return;
    }
    // Without GPF_MISS a miss falls to the next line, which erases the feedback and leaves the
    // request open.
    if (rc == MP_MISSED && (gp->flags & GPF_MISS)) return run.End(GP_MISSED);
    if (!TakeCandidate(gp, rc, false)) return;
    // Shift-click in mode 0 does not end the request but starts the elevator from the point just
    // found.
    if ((msg.wParam & MK_SHIFT) && !gp->no_elevator && gp->mode == 0) {
        StartElevator(gp);
        return;
    }
    run.End(msg.message == WM_RBUTTONDOWN ? GP_RIGHT : GP_POINT);
}

static bool TakesButton(const GETPOINT* gp, UINT message)
{
    // The left press is always taken; the left release and the right press need their flags.
    return message == WM_LBUTTONDOWN || (message == WM_LBUTTONUP && (gp->flags & GPF_BUTTON_UP)) ||
           (message == WM_RBUTTONDOWN && (gp->flags & GPF_RIGHT));
}

static void OnArmPoint(Run& run)
{
    GETPOINT* gp = run.gp;
    gp->viewport = ActiveViewport;
    GetArmPoint(gp->point);
    // The request's own end snap counts, or the global one when the request names none. The reach
    // of 0.3 is in model space, since the arm has no pixel position.
    if (gp->osnap == 1 || (gp->osnap == 0 && OsnapMode == 1)) {
        double p[3];
        void* ob = nullptr;
        if (SnapToNearestEnd(gp->point, 0.3, p, &ob)) {
            memcpy(gp->point, p, sizeof p);
            gp->object = ob;
        }
    }
    // Projection follows the snap, so the result obeys the mode even if the end snapped to does
    // not.
    ProjectPointByMode(gp);
    if (IsArmClicked()) {
        run.by_pedal = true;
        return run.End(GP_POINT);
    }
    // Draws without DynamicDraw, so TrackLineShown stays 0 for arm feedback.
    if (gp->draw_callback)
        gp->draw_callback(gp);
    else
        DrawFeedback(gp->viewport, DrawPointFeedback, gp);
}

static void Dispatch(MSG& msg)
{
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

// A case that returns has consumed the message; one that breaks reaches Dispatch at the bottom and
// gets normal window handling.
static void OnMessage(Run& run, MSG& msg)
{
    GETPOINT* gp = run.gp;
    const int m = gp->mode;
    // A zero id means there is no arm message to look for. With the arm inactive or in other modes
    // the message is swallowed.
    if (ZelkoMscribeMessageId && msg.message == ZelkoMscribeMessageId) {
        if (IsArmActive() && (m == 0 || m == 1 || m == 2 || m == 5 || m == 6)) OnArmPoint(run);
        return;
    }
    Viewport* vp = ViewportOfWindow(msg.hwnd);
    switch (msg.message) {
    case WM_MOUSEMOVE:
        if (vp) return OnMouseMove(run, vp, msg);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
        if (vp && TakesButton(gp, msg.message)) return OnButton(run, vp, msg);
        break;
    case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) return run.End(GP_CANCEL);
        // When the callback returns zero the key goes on to Dispatch, so that it can still become
        // typed text.
        if (gp->key_callback) {
            gp->key = (int)msg.wParam;
            if (gp->key_callback(gp)) return run.End(GP_KEY);
        }
        // Bit 30 is set when the key was already down, so auto-repeat is ignored. The posted move
        // recomputes the candidate with ortho inverted though the mouse stands still.
        if (msg.wParam == VK_CONTROL && !(msg.lParam & (1L << 30))) PostMouseMoveAtCursor();
        break;
    case WM_KEYUP:
        if (msg.wParam == VK_CONTROL) PostMouseMoveAtCursor();
        break;
    case WM_CLOSE:
        // The window closes once the command has returned to the main loop.
        if (TakeCloseAsCancel(&msg)) return run.End(GP_CANCEL);
        break;
    case WM_QUIT:
        // Posted again because this loop removed it, and the outer loop must see it too.
        PostQuitMessage((int)msg.wParam);
        return run.End(GP_CANCEL);
    default:
        break;
    }
    Dispatch(msg);
}

// Tracking along a line by two points ("along").
static void TrackAlongLine(Run& run, const char* token)
{
    GETPOINT* gp = run.gp;
    double pair[6];
    // In mode 1 the line is asked for within a plane; in the other modes it may lie anywhere.
    if (gp->mode == 1) {
        if (!GetTwoPointLineInPlane(pair, &gp->plane, nullptr, nullptr)) return;
    } else if (!GetTwoPointLine(pair, nullptr, nullptr)) {
        return;
    }
    if (gp->mode == 6 && !IsSegmentOnFramePlane(pair, &gp->plane)) {
        ConsolePrint("Can't track along that line for this situation..\n");
        return;
    }
    double dir[3];
    SubtractPoints(pair, pair + 3, dir);
    // Two coincident points give no direction; the request then goes on in its old mode.
    if (!NormalizeVectorOrZero(dir)) return;
    memcpy(gp->track_base, pair, 3 * sizeof(double));
    memcpy(gp->track_dir, dir, sizeof dir);
    // Mode, base and direction change only after all checks have passed. From here the point is
    // confined to the line, and the request's own snap is dropped.
    gp->mode = 3;
    gp->osnap = 0;
    RunTransparentCommand(token);
}

// Tracking along the tangent (or the in-plane perpendicular) of a curve at
// a point picked on it.
static void TrackFromCurve(Run& run, const char* token, bool perpendicular)
{
    GETPOINT* gp = run.gp;
    GETPOINT on;
    InitGetPoint(&on);
    on.mode = 7;
    // If no curve is picked this is null, and GetPoint refuses mode 7 without an object; the next
    // line then cancels the outer request as well.
    on.object = PickCurveNearClick();
    on.show_perp_guide = on.show_tangent_guide = 1;
    if (GetPoint(&on) != GP_POINT) return run.End(GP_CANCEL);
    double P[3], T[3], K[3];
    if (nk_tan_crvtr1(on.curve_t, on.object, 1, P, T, K) < 0 || !NormalizeVectorOrZero(T)) return;
    // World Z serves when no viewport is known; otherwise the normal comes from the construction
    // plane of the view in which the curve point was picked.
    double n[3] = {0, 0, 1};
    Viewport* nvp = on.viewport ? on.viewport : ActiveViewport;
    if (nvp) GetFrameZAxis(&nvp->cplane, n);
    double dir[3];
    if (perpendicular) {
        // The product is perpendicular to the tangent and lies in the plane: tangent (1,0,0) with
        // normal (0,0,1) gives (0,-1,0). A tangent along the normal gives zero and ends the
        // attempt.
        CrossProduct(T, n, dir);
        if (!NormalizeVectorOrZero(dir)) return;
    } else {
        memcpy(dir, T, sizeof dir);
    }
    // A segment one unit long stands for the line in the plane tests below.
    double seg[6];
    memcpy(seg, P, sizeof P);
    AddVectors(P, dir, seg + 3);
    if (gp->mode == 6 && !IsSegmentOnFramePlane(seg, &gp->plane)) {
        ConsolePrint("Can't track along that line for this situation..\n");
        return;
    }
    if (gp->mode == 1) {
        if (!nvp || !IsSegmentOnFramePlane(seg, &nvp->cplane)) {
            ConsolePrint("Can't track along that line - it is not in the construction plane.\n");
            return;
        }
        // Finish fills the plane only in mode 1, and the mode becomes 3 below, so it must be
        // stored here.
        gp->plane = nvp->cplane;
    }
    memcpy(gp->track_base, P, sizeof P);
    memcpy(gp->track_dir, dir, sizeof dir);
    gp->mode = 3;
    gp->osnap = 0;
    RunTransparentCommand(token);
}

// Frees only a context that GetPoint or the face word made; a borrowed one is merely forgotten.
static void FreeOwnedRayContext(GETPOINT* gp)
{
    if (gp->ray_context_owned && gp->ray_context) nk_srf_ray_free(&gp->ray_context);
    gp->ray_context = nullptr;
    gp->ray_context_owned = 0;
}

static void OnSnapWord(Run& run, const char* token, int m)
{
    GETPOINT* gp = run.gp;
    const bool tracking_mode = gp->mode == 0 || gp->mode == 1 || gp->mode == 6;
    switch (m) {
    case 0:
        SetOsnapMode(0);
        gp->osnap = 0;
        break;
    case 8:
    case 9:
        // These two snaps need a base point; without one the word leaves the snap unchanged.
        if (gp->has_base) gp->osnap = m;
        break;
    case 10: {
        if (gp->mode != 0) return;
        void* face = PickFaceNearClick();
        gp->object = gp->snap_face = face;
        if (!face) return;
        // Any context made earlier in this request must go before its pointer is overwritten.
        FreeOwnedRayContext(gp);
        gp->mode = 7;
        // On failure the pointer is null, which the freeing code tests, so the owned flag may be
        // set either way.
        if (nk_srf_ray_new(((NK_FACE*)face)->srf, &gp->ray_context)) gp->ray_context = nullptr;
        gp->ray_context_owned = 1;
        break;
    }
    case 11:
    case 12:
    case 13:
        if (!tracking_mode) {
            ConsolePrint("Invalid osnap for this situation..\n");
            break;
        }
        // The tracking functions run the command themselves and only on success, so they return
        // past the call at the bottom.
        if (m == 11) return TrackAlongLine(run, token);
        return TrackFromCurve(run, token, m == 13);
    default:
        gp->osnap = m;
        break;
    }
    RunTransparentCommand(token);
}

// A token that the point and number steps did not take: callback, option,
// "noelev", snap and tracking words, then transparent commands.
static void OnWord(Run& run, char* token)
{
    GETPOINT* gp = run.gp;
    // If the callback declines, gp->string still points at the token; GetPoint clears it before
    // returning.
    if (gp->string_callback) {
        gp->string = token;
        if (gp->string_callback(gp)) return run.End(GP_STRING);
    }
    if (gp->options && *gp->options) {
        const int index = MatchOption(token, gp->options);
        if (index >= 0) {
            gp->option = index;
            return run.End(GP_OPTION);
        }
    }
    if (strcasecmp(token, "noelev") == 0) {
        if (gp->mode == 4 || gp->mode == 5) {
            // Leaving the elevator returns the request to free input and forgets the height.
            gp->mode = 0;
            gp->track_distance = 0;
        }
        return;
    }
    int m;
    if (!gp->no_osnap_words && LookupOsnapWord(token, &m)) {
        OnSnapWord(run, token, m);
        if (!run.done && run.prompt) ShowPrompt(run.prompt);
        return;
    }
    // Nothing took the token: a transparent command runs, and the prompt is
    // shown again after it; the name of another command ends the request,
    // to run once the command has ended; anything else is said, and the
    // prompt shown again.
    const int taken = TakeCommandName(token, 1);
    if (taken == 2) return run.End(GP_CANCEL);
    // A name that cannot run now (taken < 0) was said already.
    double n = 0;
    // OnToken has already stored a usable distance; this only reports it. With a base point, "5"
    // confirms a distance of 5, "0" says that none is kept, and "-5" gets the hint about typing a
    // point.
    if (taken == 0 && !ParseDouble(token, &n))
        RefuseTypedToken(token);
    else if (taken == 0 && gp->has_base && n > 0)
        ConsolePrint("Distance from the base point set to %g.\n", n);
    else if (taken == 0 && gp->has_base && n == 0)
        ConsolePrint("No distance from the base point is kept.\n");
    else if (taken == 0)
        ConsolePrint("A number is no point here: type x,y or x,y,z.\n");
    if (run.prompt) ShowPrompt(run.prompt);
}

// Mode 7: a typed point, in the active construction plane, is taken when it
// lies on the curve or face within the distance tolerance (as the nearest
// point of the object, with its parameters); one off the object is said and
// asked again. False when the token is no point.
static bool TypedPointOnObject(Run& run, const char* token)
{
    GETPOINT* gp = run.gp;
    // Parsing into a fresh record reads the token in mode 0, free of the object, and leaves the
    // caller's point alone if it is refused.
    GETPOINT plain;
    InitGetPoint(&plain);
    plain.has_base = gp->has_base;
    memcpy(plain.base, gp->base, sizeof plain.base);
    if (!ParseTypedPoint(&plain, token)) return false;
    // 0.01 stands in case the kernel call does not set a tolerance.
    double tol = 0.01, Q[3];
    nk_get_dist_tol(&tol);
    const bool curve = nk_ob_rec(gp->object) == NK_CURVE_ID;
    bool found = false;
    if (curve) {
        double t = 0;
        found = nk_crv_pt_param(gp->object, plain.point, 0, &t) >= 0 &&
                nk_eval1_0(t, gp->object, Q) >= 0;
        if (found) gp->curve_t = t;
    } else if (nk_is_a(nk_ob_rec(gp->object), NK_FACE_ID)) {
        NK_SURFACE* srf = ((NK_FACE*)gp->object)->srf;
        double uv[2];
        found = srf && nk_srf_pt_param(srf, plain.point, 0, uv) >= 0 &&
                nk_eval2_0(uv[0], uv[1], srf, Q) >= 0;
        if (found) gp->face_uv[0] = uv[0], gp->face_uv[1] = uv[1];
    }
    if (found && PointDistance(Q, plain.point) <= tol) {
        // The nearest point on the object is returned, not the typed one. With a tolerance of
        // 0.01, a point 0.004 off is moved onto the object and one 0.02 off is refused.
        memcpy(gp->point, Q, sizeof Q);
        gp->screen[0] = gp->screen[1] = 0;
        gp->typed = 1;
        gp->viewport = ActiveViewport;
        run.End(GP_POINT);
        return true;
    }
    ConsolePrint(curve ? "The point is not on the curve.\n" : "The point is not on the face.\n");
    if (run.prompt) ShowPrompt(run.prompt);
    // Also true for a refused point: the token was a point and must not be tried as a number or
    // word.
    return true;
}

// The order decides what a token means: cancel, Enter and undo come first, then command names,
// points, numbers and last the words.
static void OnToken(Run& run, char* token)
{
    GETPOINT* gp = run.gp;
    if (strcmp(token, "!") == 0) return run.End(GP_CANCEL);
    if (IsEnter(token) && (gp->flags & GPF_ENTER)) return run.End(GP_ENTER);
    if ((gp->flags & GPF_UNDO) && (strcasecmp(token, "undo") == 0 || strcasecmp(token, "u") == 0))
        return run.End(GP_UNDO);
    // A command name ("3Circle") is no number or point: it goes on to the
    // words below.
    if (CommandNamedBy(token)) return OnWord(run, token);
    // Must precede the general parser, which would end the request with a point that need not lie
    // on the object.
    if (gp->mode == 7 && TypedPointOnObject(run, token)) return;
    if (ParseTypedPoint(gp, token)) return run.End(GP_POINT);
    double n;
    if (ParseDouble(token, &n)) {
        // A request that wants numbers gets the value itself; it is then not used as a distance.
        if (gp->flags & GPF_NUMBER) {
            gp->number = n;
            return run.End(GP_NUMBER);
        }
        // From now on the distance constrains mouse candidates; zero lifts it again, and negative
        // values are ignored.
        if (gp->has_base && n >= 0) gp->distance = n;
        double along[3];
        // In modes 3 and 5 the number is signed: base (1,0,0), direction (0,1,0) and -2 give
        // (1,-2,0). In other modes the token goes on to OnWord.
        AddScaledVector(gp->track_base, gp->track_dir, n, along);
        if ((gp->mode == 3 || gp->mode == 5) && IsFinitePoint(along)) {
            memcpy(gp->point, along, sizeof along);
            gp->track_distance = n;
            gp->screen[0] = gp->screen[1] = 0;
            gp->typed = 1;
            gp->viewport = ActiveViewport;
            gp->object = nullptr;
            return run.End(GP_POINT);
        }
    }
    OnWord(run, token);
}

// The token offered to a string callback that ended the request stays
// readable after the call.
static char AcceptedString[TOKEN_SIZE];

static void Finish(Run& run)
{
    GETPOINT* gp = run.gp;
    HidePopupMessage();
    // Tells the caller which plane the point was taken in; world plane if no viewport was
    // involved.
    if (gp->mode == 1) gp->plane = gp->viewport ? gp->viewport->cplane : WorldPlane;
    if (gp->ray_context_owned && gp->ray_context) FreeOwnedRayContext(gp);
    // The record is spent: another GetPoint with it is refused until InitGetPoint runs.
    gp->check = 0;
    SetInModalInput(run.old_modal);
    if (!run.by_pedal) PostMouseMoveAtCursor();
    EraseFeedback();
    // Only accepted points enter the history, not cancels, options or numbers.
    if (run.result == GP_POINT || run.result == GP_RIGHT) {
        SetLastPickedPoint(gp->point);
        AddPickedPoint(gp->point);
    }
    InputDepth--;
}

GetPointResult GetPoint(GETPOINT* gp)
{
    if (IsCommandEnding()) return GP_CANCEL;
    if (!FirstViewport) {
        ConsolePrint("Must have a viewport open to pick a point.\n");
        return GP_CANCEL;
    }
    if (!ActiveViewport) SetActiveViewport(FirstViewport);
    if (gp->check != GETPOINT_CHECK) {
        ShowErrorBox("GETPOINT structure not initialized properly.\n"
                     "Use InitGetPoint(&gp); before every use.");
        return GP_CANCEL;
    }
    if (gp->mode == 7 && !gp->object) return GP_CANCEL;
    // The refusals above return before any shared state is changed; from here on every path must
    // reach Finish.
    Run run = {gp, 0, GP_CANCEL, false, false, nullptr};
    ResetArmState();
    run.old_modal = SetInModalInput(1);
    // Mode 7 on a face needs a ray context. One supplied by the caller is used but not owned, so
    // Finish does not free it.
    if (gp->mode == 7 && !gp->ray_context && gp->object &&
        nk_is_a(nk_ob_rec(gp->object), NK_FACE_ID)) {
        if (nk_srf_ray_new(((NK_FACE*)gp->object)->srf, &gp->ray_context)) gp->ray_context = nullptr;
        gp->ray_context_owned = 1;
    } else {
        gp->ray_context_owned = 0;
    }
    char* prompt = BuildPrompt(gp->prompt ? gp->prompt : "Choose a point", gp->options);
    if (prompt) ShowPrompt(prompt);
    // Borrowed by the handlers, which show it again after unused tokens; it is freed only after
    // Finish.
    run.prompt = prompt;
    InputDepth++;
    if (CursorOverViewport()) SetInputCursor(true);

    char token[TOKEN_SIZE];
    for (bool first = true; !run.done; first = false) {
        // Queued messages go before typed tokens, one token per turn.
        if (!first && !PendingCommandText()[0]) WaitMessage();
        MSG msg;
        while (!run.done && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) OnMessage(run, msg);
        // A transparent command run from here may have ended the command.
        if (!run.done && IsCommandEnding()) run.End(GP_CANCEL);
        // Typed text waits until the message queue is empty.
        if (run.done || !PendingCommandText()[0]) continue;
        NextToken(token);
        if (token[0]) OnToken(run, token);
    }
    if (run.result == GP_STRING) {
        // The token is local to this call, so an accepted string moves to static storage, where it
        // lasts until the next one is accepted.
        snprintf(AcceptedString, sizeof AcceptedString, "%s", gp->string);
        gp->string = AcceptedString;
    } else if (gp->string == token) {
        gp->string = nullptr;
    }
    Finish(run);
    free(prompt);
    return run.result;
}

// Does not test or clear check, and leaves the screen position in client pixels; callers flip it
// themselves where needed.
GetPointResult GetViewportPick(GETPOINT* gp)
{
    if (IsCommandEnding()) return GP_CANCEL;
    if (!FirstViewport) {
        ConsolePrint("Must have a viewport open to pick a point.\n");
        return GP_CANCEL;
    }
    if (!ActiveViewport) SetActiveViewport(FirstViewport);
    const int old = SetInModalInput(1);
    if (gp->cursor && CursorOverViewport()) SetCursor(gp->cursor);
    char* prompt = gp->prompt ? BuildPrompt(gp->prompt, gp->options) : nullptr;
    if (prompt) ShowPrompt(prompt);
    int result = GP_CANCEL;
    bool done = false;
    char token[TOKEN_SIZE];
    for (bool first = true; !done; first = false) {
        if (!first && !PendingCommandText()[0]) WaitMessage();
        MSG msg;
        while (!done && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            Viewport* vp = ViewportOfWindow(msg.hwnd);
            if (msg.message == WM_MOUSEMOVE && vp && gp->cursor) {
                SetCursor(gp->cursor);
            } else if (msg.message == WM_LBUTTONDOWN && vp) {
                gp->viewport = vp;
                gp->screen[0] = GET_X_LPARAM(msg.lParam);
                gp->screen[1] = GET_Y_LPARAM(msg.lParam);
                result = GP_POINT;
                done = true;
            } else if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) ||
                       TakeCloseAsCancel(&msg)) {
                done = true;
            } else if (msg.message == WM_QUIT) {
                PostQuitMessage((int)msg.wParam);
                done = true;
            } else {
                Dispatch(msg);
            }
        }
        if (!done && IsCommandEnding()) {
            result = GP_CANCEL;
            done = true;
        }
        if (done || !PendingCommandText()[0]) continue;
        NextToken(token);
        if (!token[0]) continue;
        double n;
        int number = 0;
        // Every branch below ends the pick unless it sets done back to false.
        done = true;
        if (strcmp(token, "!") == 0) {
            result = GP_CANCEL;
        } else if (IsEnter(token) && (gp->flags & GPF_ENTER)) {
            result = GP_ENTER;
        } else if ((gp->flags & GPF_UNDO) &&
                   (strcasecmp(token, "undo") == 0 || strcasecmp(token, "u") == 0)) {
            result = GP_UNDO;
        } else if ((gp->flags & GPF_NUMBER) && !CommandNamedBy(token) &&
                   (number = ParseTypedNumber(token, &n)) != 0) {
            if (number > 0) {
                gp->number = n;
                result = GP_NUMBER;
            } else {
                done = false;  // a typed point was said and not used
            }
        } else if (gp->string_callback && (gp->string = token, gp->string_callback(gp))) {
            snprintf(AcceptedString, sizeof AcceptedString, "%s", token);
            gp->string = AcceptedString;
            result = GP_STRING;
        } else if (gp->options && *gp->options && (gp->option = MatchOption(token, gp->options)) >= 0) {
            result = GP_OPTION;
        } else if (OfferTypedToken(token, 1) == 2) {
            result = GP_CANCEL;  // a command name ends the pick to run next
        } else {
            done = false;  // a transparent command ran; any other word is said and dropped
        }
        // A declined string must not leave a pointer into the local buffer.
        if (gp->string == token) gp->string = nullptr;
        if (!done && prompt) ShowPrompt(prompt);
    }
    free(prompt);
    SetInModalInput(old);
    return result;
}

// One click in a viewport and the display node nearest it found by `find`.
static void* PickNearClick(const char* ask, const char* none,
                           DisplayNode* (*find)(const double*, double, Viewport*, DisplayNode*))
{
    EraseFeedback();
    ConsolePrint("%s", ask);
    GETPOINT pick;
    InitGetViewportPick(&pick);
    if (GetViewportPick(&pick) != GP_POINT) return nullptr;
    // The search takes flipped coordinates; the record keeps the original ones.
    double s[2] = {pick.screen[0], pick.screen[1]};
    FlipScreenPoint(pick.viewport, s);
    DisplayNode* node = find(s, 100.0, pick.viewport, nullptr);
    if (!node) {
        ConsolePrint("%s", none);
        return nullptr;
    }
    // The object belongs to the scene, so the caller must not free it. Null means a cancelled pick
    // or nothing nearby.
    return node->nkobp;
}

void* PickCurveNearClick(void)
{
    return PickNearClick("Click near the curve:\n", "Couldn't find a curve there.\n",
                         FindSnapCandidates);
}

void* PickFaceNearClick(void)
{
    return PickNearClick("Click near the face:\n", "Couldn't find a face there.\n",
                         FindFaceNearPoint);
}

void* GetPointOnCurve(double* point, void** curve, const char* prompt)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = prompt ? prompt : "Choose point on curve";
    // Snap 6 is asked for only when no global snap is on, so the user's own choice is kept.
    if (OsnapMode == 0) gp.osnap = 6;
    if (GetPoint(&gp) != GP_POINT) return nullptr;
    // Another snap may have produced a point without a curve; such a point is refused and the
    // outputs stay untouched.
    if (!gp.object || !nk_is_a(nk_ob_rec(gp.object), NK_CURVE_ID)) {
        ConsolePrint("Didn't find a curve there.\n");
        return nullptr;
    }
    memcpy(point, gp.point, sizeof gp.point);
    if (curve) *curve = gp.object;
    return gp.object;
}

int GetPointAlongCurveTangent(void* curve, const double* at, double* point, const char* prompt)
{
    double tangent[3];
    if (!curve || !nk_is_a(nk_ob_rec(curve), NK_CURVE_ID) || !CurveTangentAt(curve, at, 0, tangent))
        return 0;
    GETPOINT gp;
    InitGetPoint(&gp);
    // Mode 3 holds the mouse to the tangent line and lets a typed number count as a distance along
    // it from `at`.
    gp.mode = 3;
    memcpy(gp.track_base, at, sizeof gp.track_base);
    memcpy(gp.track_dir, tangent, sizeof gp.track_dir);
    gp.prompt = prompt ? prompt : "Choose a point";
    if (GetPoint(&gp) != GP_POINT) return 0;
    memcpy(point, gp.point, sizeof gp.point);
    return 1;
}
