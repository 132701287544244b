// endsnap.cpp: snaps to the ends of the curves drawn in the scene and to
// the ends and middle of a constraint curve.
#include "app/app.h"
#include "app/displaynode.h"
#include "display/display.h"
#include "kernel/nk.h"

#include <cstring>

// The point of a curve or spline at the start (0) or end (1) of its domain.
static int DomainEndPoint(void* ob, int end, double* point, double* t)
{
    double dom[2];
    // The kernel call reports success as zero while CurvePointAt reports it as nonzero, hence the
    // opposite tests. On failure *t is left as it was.
    if (nk_domain(ob, dom) != 0) return 0;
    if (!CurvePointAt(ob, dom[end], point)) return 0;
    if (t) *t = dom[end];
    return 1;
}

// The two lists run in parallel: entry i of curves owns entry i of points, so both must grow
// together.
struct CurveEnds {
    List points;  // three doubles each
    List curves;  // the curve of each point
};

// The start and end of every spline of a node's curve; the joints of a
// joined curve count as ends.
static void AddNodeEnds(DisplayNode* node, void* data)
{
    CurveEnds* ends = (CurveEnds*)data;
    if (!node->nkobp || nk_ob_rec(node->nkobp) != 12) return;
    NK_CURVE* curve = (NK_CURVE*)node->nkobp;
    NK_SPLINE* bs = curve->bs0;
    // The spline chain may end in null or lead back to bs0, so the count, the null test and the
    // test at the bottom each stop the walk.
    for (int i = 0; bs && i < curve->nbs; i++, bs = bs->next) {
        for (int end = 0; end < 2; end++) {
            double p[3];
            if (!DomainEndPoint(bs, end, p, nullptr)) continue;
            // The whole curve is stored, not the spline, so a snap on an inner joint still yields
            // the joined curve. A joint is listed twice, once from each side.
            void* ob = curve;
            if (AddToList(&ends->points, p)) AddToList(&ends->curves, &ob);
        }
        if (bs->next == curve->bs0) break;
    }
}

// Initialises both lists itself; each caller must pass them to FreeCurveEnds, also when nothing
// was found.
static void CollectCurveEnds(CurveEnds* ends)
{
    InitList(&ends->points, 3 * sizeof(double), 5000);
    InitList(&ends->curves, sizeof(void*), 5000);
    for (Header* h = FirstHeader; h; h = h->next) {
        // While the class index is negative no object matches and the lists stay empty.
        if (NkObjectClassIndex < 0 || h->class_index != NkObjectClassIndex) continue;
        if (!IsObjectVisible(h) || IsObjectLayerFrozen(h)) continue;
        ForEachNodeSiblingFirst((DisplayNode*)h->display, AddNodeEnds, ends);
    }
}

static void FreeCurveEnds(CurveEnds* ends)
{
    FreeList(&ends->points);
    FreeList(&ends->curves);
}

int SnapToEnd(const double* screen, double tolerance, double* point, Viewport* vp, void** object)
{
    CurveEnds ends;
    CollectCurveEnds(&ends);
    // The smaller count keeps the index valid in both lists even if an addition to one failed.
    const int count = ends.points.count < ends.curves.count ? ends.points.count
                                                            : ends.curves.count;
    const int best =
        NearestSnapPoint(screen, tolerance, vp, (const double*)ends.points.data, count, nullptr);
    if (best >= 0) {
        memcpy(point, (double*)ends.points.data + 3 * best, 3 * sizeof(double));
        if (object) *object = ((void**)ends.curves.data)[best];
    }
    FreeCurveEnds(&ends);
    return best >= 0;
}

// Measures in model space, unlike SnapToEnd, which compares positions on the screen.
int SnapToNearestEnd(const double* point, double max_distance, double* out, void** object)
{
    CurveEnds ends;
    CollectCurveEnds(&ends);
    const int count = ends.points.count < ends.curves.count ? ends.points.count
                                                            : ends.curves.count;
    int best = -1;
    double best_d = 0;
    for (int i = 0; i < count; i++) {
        const double d = PointDistance((double*)ends.points.data + 3 * i, point);
        if (best < 0 || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    // The test on best is needed because best_d is still 0 for an empty list. The limit itself is
    // accepted.
    const int found = best >= 0 && best_d <= max_distance;
    if (found) {
        memcpy(out, (double*)ends.points.data + 3 * best, 3 * sizeof(double));
        if (object) *object = ((void**)ends.curves.data)[best];
    }
    FreeCurveEnds(&ends);
    return found;
}

int SnapOnCurveEnd(void* curve, const double* screen, double tolerance, Viewport* vp,
                   double* point, double* t)
{
    double ends[6], params[2];
    // The start fills ends[0..2] and the end ends[3..5], so best, 0 or 1, indexes both the points
    // and params.
    if (!curve || !DomainEndPoint(curve, 0, ends, &params[0]) ||
        !DomainEndPoint(curve, 1, ends + 3, &params[1]))
        return 0;
    const int best = NearestSnapPoint(screen, tolerance, vp, ends, 2, nullptr);
    if (best < 0) return 0;
    memcpy(point, ends + 3 * best, 3 * sizeof(double));
    if (t) *t = params[best];
    return 1;
}

int SnapOnCurveMidpoint(void* curve, const double*, double, Viewport*, double* point, double* t)
{
    double dom[2];
    if (!curve || nk_domain(curve, dom) != 0) return 0;
    // This is the middle of the parameter domain, not of the length: a domain of 2 to 6 gives t =
    // 4. The cursor plays no part.
    const double mid = (dom[0] + dom[1]) * 0.5;
    if (!CurvePointAt(curve, mid, point)) return 0;
    if (t) *t = mid;
    return 1;
}
