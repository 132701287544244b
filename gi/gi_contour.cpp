// gi_contour.cpp: curves traced on picked faces and shells. "contour" cuts
// them with evenly spaced parallel planes, "sect" with the plane of a line
// drawn in the active view, "refl" traces reflection lines for lights
// tilted about the view's axes and "horizon" the silhouette seen along the
// view direction.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <vector>

namespace {

// The kernel's answer when its cancel test stopped the tracing.
const int kTraceCancelled = -32102;

// Remembered between runs.
double g_contour_interval = 1.0;

// The preset 0.01 is what callers get if the kernel call leaves tol unwritten.
double DistanceTolerance()
{
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    return tol;
}

// The early exits of the commands below return through here once GI_BeginCommand has run, so that
// GI_EndCommand is still called. The 0 tells a stopped command from a finished one, which returns
// 1.
int Cancel()
{
    GI_Printf("*Cancel*");
    GI_EndCommand();
    return 0;
}

// The picked faces and shells (1 to 64) and the box holding them all.
struct Picks {
    // These are the scene's own objects, not copies, so nothing here frees them. The box has no
    // value until PickObjects has returned true.
    void* objects[64];
    int count = 0;
    double lo[3], hi[3];
};

bool PickObjects(Picks* picks)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 24;
    go.min = 1;
    go.max = 64;
    go.objects = picks->objects;
    // The count is tested against both bounds because the array holds 64 pointers and the box
    // needs at least one pick to start from.
    if (GetObjects(&go) != GP_POINT || go.count < 1 || go.count > 64) return false;
    picks->count = go.count;
    for (int i = 0; i < picks->count; ++i) {
        double lo[3], hi[3];
        // One pick without a box fails the whole selection, since the plane tests rely on a box
        // around everything picked.
        if (!picks->objects[i] || nk_ob_box_pts(picks->objects[i], lo, hi) != 0) return false;
        for (int k = 0; k < 3; ++k) {
            // The first pick sets the box, which has no starting value, and later picks can only
            // widen it: x ranges 0 to 2 and 5 to 6 give 0 to 6.
            picks->lo[k] = i == 0 ? lo[k] : std::fmin(picks->lo[k], lo[k]);
            picks->hi[k] = i == 0 ? hi[k] : std::fmax(picks->hi[k], hi[k]);
        }
    }
    return true;
}

// The list's curves taken out, chained and added to the scene; the list is
// freed.
void AddChainedCurves(NK_LIST** list)
{
    // TraceAll leaves the list null when no pick gave a result, which is an ordinary outcome and
    // not an error.
    if (!*list) return;
    std::vector<NK_CURVE*> curves;
    NK_LINK* link = (*list)->link0;
    for (int i = 0; link && i < (*list)->length; ++i, link = link->next) {
        if (link->ob && nk_ob_rec(link->ob) == NK_CURVE_ID) {
            curves.push_back((NK_CURVE*)link->ob);
            // The link is emptied and its ownership cleared before the list is freed, so the curve
            // outlives the list and belongs to this function until it is added or freed.
            link->ob = nullptr;
            link->owned = 0;
        }
    }
    nk_free((void**)list);
    if (curves.empty()) return;
    // The chaining works in place: the first left entries are then the curves to keep. Ends may be
    // up to twice the distance tolerance apart.
    const int left = nk_crvs_chain((int)curves.size(), curves.data(), 2 * DistanceTolerance(), 0);
    if (left >= 1) {
        // Entries past the kept ones can be null or leftovers, and the leftovers are freed here
        // because the scene never receives them.
        for (size_t i = (size_t)left; i < curves.size(); ++i)
            if (curves[i]) nk_free_crv(&curves[i]);
        GI_AddObjects(left, (void**)curves.data());
    } else {
        // With no usable count nothing is added, and whatever the array still holds is freed.
        for (NK_CURVE*& c : curves)
            if (c) nk_free_crv(&c);
    }
}

// Each member of the list added as it is; the list is freed.
void AddListMembers(NK_LIST** list)
{
    if (!*list) return;
    NK_LINK* link = (*list)->link0;
    for (int i = 0; link && i < (*list)->length; ++i, link = link->next) {
        if (!link->ob) continue;
        void* ob = link->ob;
        // Taken out of the list first, so that freeing the list below cannot free an object the
        // scene has received.
        link->ob = nullptr;
        link->owned = 0;
        GiAttributes attributes = {};
        GI_AddObjectAndUpdate(&ob, &attributes);
    }
    nk_free((void**)list);
}

// One trace over every pick into one list: false when cancelled (the list
// freed).
template <class Trace>
bool TraceAll(const Picks& picks, NK_LIST** list, Trace trace)
{
    *list = nullptr;
    // Results are gathered over the picks before anything is added, so AddChainedCurves can join
    // curves that come from different picks. A return code other than the cancel one is not
    // treated as a failure: the remaining picks are still traced, and the list may end up null.
    for (int i = 0; i < picks.count; ++i) {
        NK_LIST* part = nullptr;
        const int r = trace(picks.objects[i], &part);
        if (part) {
            if (!*list) {
                *list = part;
            } else {
                // The first list is kept as the result; members of later ones move into it. Each
                // moved link is emptied before its old list is freed, so no object is owned twice.
                NK_LINK* link = part->link0;
                for (int j = 0; link && j < part->length; ++j, link = link->next) {
                    if (!link->ob) continue;
                    nk_list_add(*list, link->ob, 1);
                    link->ob = nullptr;
                    link->owned = 0;
                }
                nk_free((void**)&part);
            }
        }
        // Tested after the merge, so that a partial list handed back along with the cancel code is
        // freed with the rest.
        if (r == kTraceCancelled) {
            nk_free((void**)list);
            return false;
        }
    }
    return true;
}

bool Straddles(const double* P, const double* N, const Picks& picks)
{
    double lo = 0, hi = 0;
    HR_GetBoxPlaneRange(P, N, picks.lo, picks.hi, &lo, &hi);
    return lo <= 0 && hi >= 0;
}

}  // namespace

int GI_Cmd_contour(void)
{
    GI_BeginCommand();
    Picks picks;
    if (!PickObjects(&picks)) return Cancel();
    double B[3], N[3];
    if (GI_GetPoint("Contour plane base point", nullptr, 0, B, nullptr, nullptr) != 0)
        return Cancel();
    double origin[3], xa[3], ya[3];
    // N is filled from the construction plane first, so GI_GetDirection starts out with a
    // direction in it.
    if (GI_GetCPlane(origin, xa, ya, N) != 0 ||
        GI_GetDirection("Contour plane normal", B, nullptr, 1, N) != 0)
        return Cancel();
    const double tol = DistanceTolerance();
    // The remembered interval is raised to the prompt's own lower bound, as the tolerance may have
    // grown since the last run: with tolerance 0.01, a remembered 0.05 is offered as 0.1.
    double d = std::fmax(g_contour_interval, 10 * tol);
    if (GI_GetDistance("Contour interval", B, 1, 10 * tol, 0, 0, 0, 1, &d) != 0) return Cancel();
    // Stored only after the prompt succeeds, so cancelling there keeps the earlier value.
    g_contour_interval = d;
    double lo = 0, hi = 0;
    HR_GetBoxPlaneRange(B, N, picks.lo, picks.hi, &lo, &hi);
    // Keeps the divisions by d below from overflowing. Only d below 1 can enlarge the quotient,
    // and testing that first also keeps d * 1e300 itself finite.
    if (d < 1 && (std::fabs(lo) >= d * 1e300 || std::fabs(hi) >= d * 1e300)) {
        GI_Printf("The contour interval is too small for this object.");
        return Cancel();
    }
    // Planes are numbered from the base point, with a spare one or two at either end against
    // rounding. For lo = -2.5, hi = 4.2 and d = 1, k runs from -4 to 6, and Straddles then lets
    // only -2 to 4 through.
    const double k0 = std::floor((lo - d) / d), k1 = std::ceil((hi + d) / d);
    if (!std::isfinite(k0) || !std::isfinite(k1)) return Cancel();
    if (k1 - k0 >= 100) {
        GI_Printf("Roughly %g plane-object intersections will be needed to compute contours.",
                  k1 - k0);
        int yes = 1;
        if (GI_YesNo("Do you want to continue", 1, &yes) != 0 || !yes) return Cancel();
    }
    for (double k = k0; k <= k1; k += 1.0) {
        // The offset is computed afresh from k instead of being summed up, so rounding errors do
        // not build up over many planes.
        const double P[3] = {B[0] + k * d * N[0], B[1] + k * d * N[1], B[2] + k * d * N[2]};
        if (!Straddles(P, N, picks)) continue;
        GI_Printf("Computing contour at %g   ", k * d);
        NK_LIST* list = nullptr;
        // Cancelling here ends the command, but contours of earlier planes are already in the
        // scene and stay there.
        if (!TraceAll(picks, &list, [&](void* ob, NK_LIST** out) {
                return nk_ob_plane_sect(ob, P, N, tol, out);
            }))
            return Cancel();
        AddChainedCurves(&list);
    }
    GI_EndCommand();
    return 1;
}

int GI_Cmd_sect(void)
{
    GI_BeginCommand();
    Picks picks;
    if (!PickObjects(&picks)) return Cancel();
    const double tol = DistanceTolerance();
    // A cut that is too short or misses the picks asks for both points again; the picks themselves
    // are kept. The view frame is read anew each round.
    for (;;) {
        double S[3], E[3], O[3], X[3], Y[3];
        if (GI_GetPoint("Start of section cut", nullptr, 0, S, nullptr, nullptr) != 0 ||
            GI_GetPoint("End of section cut", S, 0, E, nullptr, nullptr) != 0 ||
            GI_GetViewFrame(O, X, Y, nullptr) != 0)
            return Cancel();
        double s[3], e[3];
        for (int k = 0; k < 3; ++k) {
            s[k] = S[k] - O[k];
            e[k] = E[k] - O[k];
        }
        // Both points are reduced to coordinates along the view's X and Y, which drops their
        // depth. Two points lying one behind the other in the view therefore count as coincident
        // below, however far apart they are in space.
        const double sx = s[0] * X[0] + s[1] * X[1] + s[2] * X[2];
        const double sy = s[0] * Y[0] + s[1] * Y[1] + s[2] * Y[2];
        const double dx = e[0] * X[0] + e[1] * X[1] + e[2] * X[2] - sx;
        const double dy = e[0] * Y[0] + e[1] * Y[1] + e[2] * Y[2] - sy;
        if (dx * dx + dy * dy < tol * tol) {
            GI_Printf("The end must be farther away from the start.");
            continue;
        }
        // The drawn direction turned a quarter turn within the view: dx = 3, dy = 4 gives -4X +
        // 3Y, of length 5 for unit axes. The cutting plane thus contains the line and runs
        // straight into the view.
        double N[3] = {-dy * X[0] + dx * Y[0], -dy * X[1] + dx * Y[1], -dy * X[2] + dx * Y[2]};
        const double len = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
        // Written this way round so that a length that is not a number is refused along with zero,
        // before the division.
        if (!(len > 0)) return Cancel();
        for (double& c : N) c /= len;
        const double P[3] = {O[0] + sx * X[0] + sy * Y[0], O[1] + sx * X[1] + sy * Y[1],
                             O[2] + sx * X[2] + sy * Y[2]};
        if (!Straddles(P, N, picks)) {
            GI_Printf("This section cut misses the object.");
            continue;
        }
        NK_LIST* list = nullptr;
        if (!TraceAll(picks, &list, [&](void* ob, NK_LIST** out) {
                return nk_ob_plane_sect(ob, P, N, tol, out);
            }))
            return Cancel();
        AddChainedCurves(&list);
        break;
    }
    GI_EndCommand();
    return 1;
}

int GI_Cmd_refl(void)
{
    GI_BeginCommand();
    GI_Printf("WARNING! Reflection lines are NOT reliable. Save before continuing!");
    // The answer starts as no here, while the question in the contour command starts as yes.
    int yes = 0;
    if (GI_YesNo("Do you want to continue?", 1, &yes) != 0 || !yes) return Cancel();
    Picks picks;
    if (!PickObjects(&picks)) return Cancel();
    double O[3], X[3], Y[3], L[3];
    if (GI_GetViewFrame(O, X, Y, L) != 0) return Cancel();
    for (double& c : L) c = -c;
    const double tol = DistanceTolerance();
    const double angles[4] = {-15, -7.5, 7.5, 15};
    // Eight passes, four tilts about X and then four about Y. Each adds its lines before the next
    // begins, so cancelling keeps those of the finished passes.
    for (int axis = 0; axis < 2; ++axis) {
        const double* A = axis == 0 ? X : Y;
        for (double angle : angles) {
            GI_Printf(axis == 0 ? "Computing vertical light reflection at %g degrees.   "
                                : "Computing horizontal light reflection at %g degrees.   ",
                      angle);
            NK_LIST* list = nullptr;
            if (!TraceAll(picks, &list, [&](void* ob, NK_LIST** out) {
                    return nk_ob_refl_lines(ob, L, A, angle, tol, out);
                }))
                return Cancel();
            // Added singly, without the chaining that sections and silhouettes get.
            AddListMembers(&list);
        }
    }
    GI_EndCommand();
    return 1;
}

int GI_Cmd_horizon(void)
{
    GI_BeginCommand();
    Picks picks;
    if (!PickObjects(&picks)) return Cancel();
    double O[3], X[3], Y[3], V[3];
    if (GI_GetViewFrame(O, X, Y, V) != 0) return Cancel();
    for (double& c : V) c = -c;
    const double tol = DistanceTolerance();
    // All picks are traced before anything is added, so cancelling leaves the scene unchanged.
    NK_LIST* list = nullptr;
    if (!TraceAll(picks, &list, [&](void* ob, NK_LIST** out) {
            return nk_ob_silhouette(ob, V, 0, tol, out);
        }))
        return Cancel();
    AddChainedCurves(&list);
    GI_EndCommand();
    return 1;
}
