// curvesnap.cpp: the object snaps that work on the curve drawn nearest the
// cursor (midpoint, knot, nearest point, centre of curvature, tangent and
// perpendicular from the base point, intersection of two curves), the same
// snaps held to a constraint curve, and the dispatch of the drag-move.
// Screen points are in back-buffer rows unless a routine says otherwise.
#include "app/app.h"
#include "app/displaynode.h"
#include "display/display.h"
#include "kernel/nk.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Evaluates a whole curve or one of its spline segments at t. The caller's point always gets three
// coordinates, with zeros where the curve has fewer than three dimensions, and stays untouched
// when 0 is returned.
int CurvePointAt(void* curve, double t, double* point)
{
    const int dim = nk_dim(curve);
    // The evaluation fills p, which has room for three coordinates, so a higher dimension must be
    // refused before the call.
    if (dim < 1 || dim > 3) return 0;
    double p[3] = {0, 0, 0};
    if (nk_eval1_0(t, curve, p) < 0) return 0;
    memcpy(point, p, sizeof p);
    return 1;
}

static int IsCurveObject(void* ob)
{
    // Null is accepted and counts as not a curve, so callers can pass an object without testing it
    // first.
    return ob && nk_ob_rec(ob) == NK_CURVE_ID;
}

// The curve nearest the cursor: its node, or null.
static DisplayNode* CurveNearCursor(const double* screen, double tolerance, Viewport* vp)
{
    DisplayNode* node = FindSnapCandidates(screen, tolerance, vp, nullptr);
    // When the candidate found is not a curve the answer is null; no second search looks for a
    // curve behind it.
    return node && IsCurveObject(node->nkobp) ? node : nullptr;
}

// Shared ending of the snaps: p may be uninitialised when found is 0, so it is read only after
// that test, and a failed snap leaves both outputs as they were. The object output is optional.
static int CopyFound(int found, const double* p, double* point, void** object, void* ob)
{
    if (!found) return 0;
    memcpy(point, p, 3 * sizeof(double));
    if (object) *object = ob;
    return 1;
}

// ---- curve queries ---------------------------------------------------------------

int NearestKnotToParameter(void* curve, double t, double* knot)
{
    double P[3];
    // P, the point at t, is the reference for the distance comparison further down.
    if (!IsCurveObject(curve) || !CurvePointAt(curve, t, P)) return 0;
    NK_CURVE* crv = (NK_CURVE*)curve;
    NK_SPLINE* bs = crv->bs0;
    bool have_previous = false;
    double previous = 0;
    // The lowest candidate, previous, is kept across segments, so a parameter just after a segment
    // boundary still has a knot below it. The count and the test for a return to bs0 both end the
    // walk.
    for (int s = 0; bs && s < crv->nbs; s++, bs = bs->next) {
        if (bs->m < 1 || bs->n < 1 || !bs->node0) return 0;
        // node0 need not be the head of the list, so the walk first backs up to the node without a
        // predecessor.
        NK_NODE* node = bs->node0;
        while (node->prev) node = node->prev;
        // Bounds the walk by the segment's own sizes: m = 3 and n = 4 visit at most 9 nodes. Nodes
        // without a value count towards the limit too.
        const int limit = 2 * bs->m + bs->n - 1;
        for (int i = 0; node && i < limit; i++, node = node->next) {
            if (!node->t) continue;
            const double k = *node->t;
            // A knot that practically equals t is the answer at once, without comparing
            // neighbours.
            if (std::fabs(k - t) < 1e-10) {
                *knot = k;
                return 1;
            }
            // With knots 0, 1, 3 and t = 1.4, previous has reached 1 when k = 3 arrives, and these
            // two are compared. Distance is measured in space, so 3 can win although 1 is closer
            // in parameter.
            if (have_previous && k > t) {
                // The nearer in space of the two knots around t, the lower
                // one on a tie.
                double A[3], B[3];
                if (!CurvePointAt(bs, k, B) || !CurvePointAt(bs, previous, A)) return 0;
                *knot = PointDistance(A, P) <= PointDistance(B, P) ? previous : k;
                return 1;
            }
            // The first knot is taken even when it lies above t, so that there is something to
            // compare the next one with.
            if (!have_previous || k <= t) {
                previous = k;
                have_previous = true;
            }
        }
        if (bs->next == crv->bs0) break;
    }
    // Reached when no knot pair could be compared, for example when t lies beyond the last knot;
    // the caller gets 0, not the end knot.
    return 0;
}

// Hands over a malloc'ed array of xyz triples that the caller must free. The return is 1 only with
// at least one point; curves that do not meet, a kernel error and a failed allocation all give 0
// with a null array.
int CurveIntersectionPoints(void* a, void* b, double** points, int* count)
{
    if (!a || !b || !points || !count) return 0;
    *points = nullptr;
    *count = 0;
    if (!IsCurveObject(a) || !IsCurveObject(b)) return 0;
    double tol = 0;
    nk_get_isect_tol(&tol);
    NK_XCC_HEADER* xcc = nk_bld_xcc_header((NK_CURVE*)a, (NK_CURVE*)b, 2 * tol, nullptr);
    if (!xcc) return 0;
    int err = 0;
    nk_xcc_eps(xcc, &err);
    int n = 0;
    if (!err && xcc->ccxd0) {
        // Counts first so that the array can be allocated in one piece. The loop ends either at a
        // null link or on returning to the first record, so both open and circular lists work.
        NK_CCXD* c = xcc->ccxd0;
        do {
            n++;
            c = c->next;
        } while (c && c != xcc->ccxd0);
    }
    // Null stands for both no intersections and no memory, which lets the return value test out
    // alone.
    double* out = n > 0 ? (double*)malloc(sizeof(double) * 3 * (size_t)n) : nullptr;
    if (out) {
        NK_CCXD* c = xcc->ccxd0;
        for (int i = 0; i < n; i++, c = c->next) memcpy(out + 3 * i, c->A, 3 * sizeof(double));
        *points = out;
        *count = n;
    }
    // The points belong to the header's records, so they are copied out before it is released.
    nk_free_xcc_header(&xcc);
    return out ? 1 : 0;
}

// The intersection point of the two curves that is nearest the cursor.
static int NearestIntersection(void* a, void* b, const double* screen, double tolerance,
                               Viewport* vp, double* point)
{
    double* points = nullptr;
    int count = 0;
    if (!CurveIntersectionPoints(a, b, &points, &count)) return 0;
    // The result is an index of a triple, negative when no point qualifies; index 2 means the
    // coordinates starting at points + 6. The winner is copied before the array is freed.
    const int best = NearestSnapPoint(screen, tolerance, vp, points, count, nullptr);
    if (best >= 0) memcpy(point, points + 3 * best, 3 * sizeof(double));
    free(points);
    return best >= 0;
}

// ---- snaps to the curve nearest the cursor ---------------------------------------

int SnapToMidpoint(const double* screen, double tolerance, double* point, Viewport* vp,
                   void** object)
{
    DisplayNode* node = CurveNearCursor(screen, tolerance, vp);
    double dom[2], p[3];
    // The middle is taken in parameter, not in arc length: a domain of 2 to 6 evaluates t = 4,
    // wherever that falls along the curve. nk_domain reports success as 0.
    const int found = node && nk_domain(node->nkobp, dom) == 0 &&
                      CurvePointAt(node->nkobp, (dom[0] + dom[1]) * 0.5, p);
    return CopyFound(found, p, point, object, found ? node->nkobp : nullptr);
}

// The plainest of these snaps: the curve point under the cursor is itself the answer, and its
// parameter is dropped.
int SnapToNear(const double* screen, double tolerance, double* point, Viewport* vp,
               void** object)
{
    DisplayNode* node = CurveNearCursor(screen, tolerance, vp);
    double t, p[3];
    const int found = node && NearestPointOnNkCurve(node, vp, screen, tolerance, &t, p);
    return CopyFound(found, p, point, object, found ? node->nkobp : nullptr);
}

// The knot nearest the curve parameter under the cursor, and its point.
static int KnotUnderCursor(DisplayNode* node, const double* screen, double tolerance,
                           Viewport* vp, double* knot, double* p)
{
    double t;
    // Each step feeds the next: the cursor gives t, t selects the knot, and the knot is evaluated
    // to p. A null node simply fails, which callers rely on.
    return node && NearestPointOnNkCurve(node, vp, screen, tolerance, &t, nullptr) &&
           NearestKnotToParameter(node->nkobp, t, knot) && CurvePointAt(node->nkobp, *knot, p);
}

int SnapToKnot(const double* screen, double tolerance, double* point, Viewport* vp,
               void** object)
{
    DisplayNode* node = CurveNearCursor(screen, tolerance, vp);
    double k, p[3];
    const int found = KnotUnderCursor(node, screen, tolerance, vp, &k, p);
    return CopyFound(found, p, point, object, found ? node->nkobp : nullptr);
}

// Gives a point that normally lies off the curve, and unlike its neighbours reports no object.
int SnapToCenter(const double* screen, double tolerance, double* point, Viewport* vp)
{
    DisplayNode* node = CurveNearCursor(screen, tolerance, vp);
    double t;
    if (!node || !NearestPointOnNkCurve(node, vp, screen, tolerance, &t, nullptr)) return 0;
    const int dim = nk_dim(node->nkobp);
    if (dim < 2 || dim > 3) return 0;
    double P[3] = {0, 0, 0}, T[3] = {0, 0, 0}, K[3] = {0, 0, 0};
    if (nk_tan_crvtr1(t, node->nkobp, 1, P, T, K) < 0) return 0;
    const double k = std::sqrt(K[0] * K[0] + K[1] * K[1] + K[2] * K[2]);
    // Straight places have zero curvature and no centre; the negated test also turns away a NaN.
    if (!(k > 0)) return 0;
    // K points towards the centre with length 1/radius, so dividing by its squared length gives a
    // step of one radius. K = (0, 0.5, 0) has k = 0.5 and moves P by (0, 2, 0).
    for (int i = 0; i < 3; i++) point[i] = P[i] + K[i] / (k * k);
    return 1;
}

// Sizes both the parameter and the point arrays and is the limit passed to the kernel.
enum { MAX_TANGENT_POINTS = 50 };

// Works only for a planar curve with the base point in its plane. All tangent points from the base
// are computed, then the one nearest the cursor is chosen.
int SnapTangentTo(const double* screen, double tolerance, double* point, Viewport* vp,
                  const double* base, void** object)
{
    DisplayNode* node = CurveNearCursor(screen, tolerance, vp);
    if (!node || !base) return 0;
    NK_CURVE* curve = (NK_CURVE*)node->nkobp;
    double N[3] = {0, 0, 0}, dom[2], start[3];
    if (nk_crv_plane_nrm(curve, N) != 1 || IsZeroVector(N) || !NormalizeVector(N)) return 0;
    // The normal alone does not fix the plane; the curve's start point supplies its position.
    if (nk_domain(curve, dom) != 0 || !CurvePointAt(curve, dom[0], start)) return 0;
    PlaneEquation plane;
    MakePlaneFromPointNormal(start, N, &plane);
    if (!ArePointsOnPlane(base, 1, &plane)) return 0;
    double ts[MAX_TANGENT_POINTS];
    int count = 0, err = 0;
    nk_crv_tan_from_pt(curve, base, nullptr, dom[0], dom[1], MAX_TANGENT_POINTS, ts, nullptr,
                       &count, &err);
    // The count is checked before it drives the loop, since the arrays hold no more than the
    // maximum.
    if (err || count < 1 || count > MAX_TANGENT_POINTS) return 0;
    double points[3 * MAX_TANGENT_POINTS];
    for (int i = 0; i < count; i++)
        if (!CurvePointAt(curve, ts[i], points + 3 * i)) return 0;
    const int best = NearestSnapPoint(screen, tolerance, vp, points, count, nullptr);
    // With no winner the offset falls back to 0, keeping the pointer inside the array; CopyFound
    // then ignores it.
    return CopyFound(best >= 0, points + 3 * (best >= 0 ? best : 0), point, object, curve);
}

// A curve can have several perpendiculars from one base point, so the curve point under the cursor
// seeds the search and decides which is found.
int SnapPerpendicularTo(const double* screen, double tolerance, double* point, Viewport* vp,
                        const double* base, void** object)
{
    DisplayNode* node = CurveNearCursor(screen, tolerance, vp);
    double t, near[3], p[3];
    if (!node || !base || !NearestPointOnNkCurve(node, vp, screen, tolerance, &t, near)) return 0;
    int err = 0;
    // t enters as the cursor's parameter and leaves as that of the perpendicular's foot, which is
    // then evaluated.
    const int found = nk_crv_perp_near((NK_CURVE*)node->nkobp, base, near, &t, &err) && !err &&
                      CurvePointAt(node->nkobp, t, p);
    return CopyFound(found, p, point, object, node->nkobp);
}

int SnapToIntersection(const double* screen, double tolerance, double* point, Viewport* vp,
                       void** object)
{
    DisplayNode* first = CurveNearCursor(screen, tolerance, vp);
    // Passing the first node excludes it, so the search yields a different object. Whether that
    // one is a curve is checked later, in CurveIntersectionPoints.
    DisplayNode* second = first ? FindSnapCandidates(screen, tolerance, vp, first) : nullptr;
    double p[3];
    const int found =
        second && NearestIntersection(first->nkobp, second->nkobp, screen, tolerance, vp, p);
    return CopyFound(found, p, point, object, found ? first->nkobp : nullptr);
}

// ---- snaps held to a constraint curve --------------------------------------------

// The display node of a constraint curve, or null.
static DisplayNode* ConstraintNode(void* curve)
{
    // The type is tested first, so a null or non-curve constraint never reaches the node lookup.
    return IsCurveObject(curve) ? GetNkObjectNode(curve) : nullptr;
}

// The answer of a snap on a constraint curve: the point and its parameter.
static int OnCurveFound(const double* p, double s, double* point, double* t)
{
    memcpy(point, p, 3 * sizeof(double));
    if (t) *t = s;
    return 1;
}

// The constraint's node replaces the search under the cursor, so other curves nearby cannot take
// the snap. The parameter returned is the knot itself.
int SnapOnCurveKnot(void* curve, const double* screen, double tolerance, Viewport* vp,
                    double* point, double* t)
{
    double k, p[3];
    return KnotUnderCursor(ConstraintNode(curve), screen, tolerance, vp, &k, p) &&
           OnCurveFound(p, k, point, t);
}

// The snapped point q may lie off the constraint curve; it is converted to a curve parameter, and
// the answer is the curve's point there, not q.
int SnapOnCurvePoint(void* curve, const double* screen, double tolerance, Viewport* vp,
                     double* point, double* t)
{
    double q[3], s = 0, p[3];
    return IsCurveObject(curve) && SnapToPoint(screen, tolerance, q, vp) &&
           nk_crv_pt_param(curve, q, 0, &s) >= 0 && CurvePointAt(curve, s, p) &&
           OnCurveFound(p, s, point, t);
}

int SnapOnCurveIntersection(void* curve, const double* screen, double tolerance, Viewport* vp,
                            double* point, double* t)
{
    DisplayNode* node = ConstraintNode(curve);
    // The constraint curve is excluded, so its partner is another object near the cursor.
    DisplayNode* other = node ? FindSnapCandidates(screen, tolerance, vp, node) : nullptr;
    double p[3], s = 0;
    return other && NearestIntersection(curve, other->nkobp, screen, tolerance, vp, p) &&
           nk_crv_pt_param(curve, p, 0, &s) >= 0 && OnCurveFound(p, s, point, t);
}

int SnapOnCurveNear(void* curve, const double* screen, double tolerance, Viewport* vp,
                    double* point, double* t)
{
    DisplayNode* node = ConstraintNode(curve);
    double s, p[3];
    return node && NearestPointOnNkCurve(node, vp, screen, tolerance, &s, p) &&
           OnCurveFound(p, s, point, t);
}

// ---- the drag-move's snap ----------------------------------------------------------

int SnapToObject(Viewport* vp, const double* screen, double tolerance, int mode, double* point)
{
    // The range test leaves mode 7 as the only one that reaches the default branch.
    if (!vp || mode < 1 || mode > 7) return 0;
    // Works on a copy, so flipping the row for the snap routines leaves the caller's point
    // unchanged.
    double s[2] = {screen[0], screen[1]};
    FlipScreenPoint(vp, s);
    void* ob = nullptr;
    switch (mode) {
    case 1: return SnapToEnd(s, tolerance, point, vp, &ob);
    case 2: return SnapToMidpoint(s, tolerance, point, vp, &ob);
    case 3: return SnapToKnot(s, tolerance, point, vp, &ob);
    case 4: return SnapToPoint(s, tolerance, point, vp);
    case 5: return SnapToIntersection(s, tolerance, point, vp, &ob);
    case 6: return SnapToNear(s, tolerance, point, vp, &ob);
    default: return SnapToCenter(s, tolerance, point, vp);
    }
}
