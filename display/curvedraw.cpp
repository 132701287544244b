// curvedraw.cpp: free-form curves drawn straight into a viewport without a
// display list: toolkit curves span by span, kernel splines and curves
// through the toolkit form, and any kernel object whose topology leads down
// to curves, walked through the kernel's application hooks.
#include "display/display.h"

#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkbez.h"

// The target of one DrawNurb walk.
struct SpanTarget {
    Viewport* vp;
    int flags;
};

static int DrawSpan(void* user, int, double, double, int order, const double* vertices)
{
    const SpanTarget* t = static_cast<const SpanTarget*>(user);
    // The walk hands every span over in homogeneous 3-D form.
    const HR_Bezier span = {3, 1, order, const_cast<double*>(vertices)};
    DrawBezierSpan(t->vp, &span, t->flags);
    return 0;
}

void DrawNurb(Viewport* vp, const HR_Nurb* curve, int flags)
{
    if (!vp || !curve || vp->disabled)
        return;
    SpanTarget t = {vp, flags};
    HR_ForEachNurbBezier(curve, &t, DrawSpan);
}

void DrawNkSpline(Viewport* vp, NK_SPLINE* spline, int flags)
{
    if (!vp || !spline || vp->disabled)
        return;
    HR_Nurb curve = {};
    if (NkSplineToNurb(&curve, spline))
        DrawNurb(vp, &curve, flags);
    FreeNurb(&curve);
}

void DrawNkCurve(Viewport* vp, NK_CURVE* curve, int flags)
{
    if (!vp || !curve || vp->disabled || !curve->bs0)
        return;
    NK_SPLINE* bs = curve->bs0;
    do {
        DrawNkSpline(vp, bs, flags);
        bs = bs->next;
    } while (bs && bs != curve->bs0);
}

// ----- kernel objects through the application hooks --------------------------

// The walk state of one DrawNkObject call.
static Viewport* WalkViewport;
static int WalkFlags;
static InterruptTest WalkPoll;
static int WalkInterrupted;

static bool ShouldStop()
{
    if (WalkInterrupted || (WalkPoll && WalkPoll())) {
        WalkInterrupted = 1;
        return true;
    }
    return false;
}

// Runs the application hook of every member of an object's ring (from
// child 0 along next); with `poll`, the poll is asked before each member.
static int HookRing(void* owner, bool poll)
{
    void* first = nk_child(owner, 0);
    for (void* ob = first; ob;) {
        if (poll && ShouldStop())
            return -1;
        nk_app_hook(ob);
        ob = nk_next(ob);
        if (ob == first)
            break;
    }
    return 0;
}

// A shell's faces, asking the poll before each.
static int ShellHook(void* shell)
{
    return HookRing(shell, true);
}

static int TedgeHook(void* tedge)
{
    if (void* edge = nk_child(tedge, 0))
        nk_app_hook(edge);
    return 0;
}

// A curve's splines (which ask the poll themselves).
static int CurveHook(void* curve)
{
    HookRing(curve, false);
    return 0;
}

static int SplineHook(void* spline)
{
    if (ShouldStop())
        return -1;
    HR_Nurb curve = {};
    if (!NkSplineToNurb(&curve, static_cast<NK_SPLINE*>(spline))) {
        FreeNurb(&curve);
        return -1;
    }
    DrawNurb(WalkViewport, &curve, WalkFlags);
    FreeNurb(&curve);
    return 0;
}

int DrawNkObject(Viewport* vp, void* object, int flags, InterruptTest poll)
{
    if (!vp || !object || vp->disabled)
        return 1;
    WalkViewport = vp;
    WalkFlags = flags;
    WalkPoll = poll;
    WalkInterrupted = 0;
    // Our drawing hooks for the walk; whatever was installed before (the
    // display-tree builder's) goes back afterwards.
    const struct {
        int id;
        NK_HOOK_FN hook;
    } hooks[] = {{NK_SHELL_ID, ShellHook},
                 {NK_FACE_ID, nk_face_hook},
                 {NK_TEDGE_ID, TedgeHook},
                 {NK_CURVE_ID, CurveHook},
                 {NK_SPLINE_ID, SplineHook}};
    NK_HOOK_FN saved[5] = {};
    for (int i = 0; i < 5; i++) {
        NK_CLASS_REC* rec = nk_class_table[hooks[i].id];
        if (rec) {
            saved[i] = rec->app_hook;
            rec->app_hook = hooks[i].hook;
        }
    }
    nk_app_hook(object);
    for (int i = 0; i < 5; i++)
        if (NK_CLASS_REC* rec = nk_class_table[hooks[i].id])
            rec->app_hook = saved[i];
    WalkViewport = nullptr;
    WalkPoll = nullptr;
    return WalkInterrupted ? 0 : 1;
}
