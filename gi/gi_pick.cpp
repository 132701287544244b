// gi_pick.cpp: what the layer adds around the object input: the condition
// mask of picks, the straightness test behind it, a face-and-point pick,
// direction arrows of curves, and the list inputs of lofts and sweeps (point
// lists, shape curves, their toolkit curves and their preparation).
#include "gi/gi.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Tag passed with each HR_ReportError call here. The line numbers beside it are literals, so they
// do not follow the code when it moves.
const char* const PickSource = "gi_pick";

// The kernel's interface distance tolerance (0.01 unless changed): points
// closer than this are the same point to the user.
double DistTol()
{
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    return tol;
}

// The Euclidean control point of a node (at most three coordinates, the
// rest 0); false for a node without one.
bool ControlPoint(const NK_SPLINE* bs, const NK_NODE* node, double* P)
{
    // A node without coordinates answers false so that callers can skip it. For a rational spline
    // the entry after the coordinates is the divisor: (4, 2, 0, 2) in three dimensions gives (2,
    // 1, 0). A zero there is treated as 1 to avoid dividing by zero.
    if (!node || !node->Pw) return false;
    const int dim = bs->dim < 3 ? bs->dim : 3;
    P[0] = P[1] = P[2] = 0;
    double w = 1;
    if (bs->rat == -1 && node->Pw[bs->dim] != 0.0) w = node->Pw[bs->dim];
    for (int i = 0; i < dim; i++) P[i] = node->Pw[i] / w;
    return true;
}

// node0 need not be the first node with a control point, so this steps back while the previous
// node still has one. The result may be null, which ControlPoint refuses.
const NK_NODE* FirstControlNode(const NK_SPLINE* bs)
{
    const NK_NODE* n = bs->node0;
    while (n && n->prev && n->prev->Pw) n = n->prev;
    return n;
}

// Follows the links to the very end; whether that node carries a control point is left for
// ControlPoint to decide.
const NK_NODE* LastControlNode(const NK_SPLINE* bs)
{
    const NK_NODE* n = bs->noden;
    while (n && n->next) n = n->next;
    return n;
}

// Squared, so callers compare with a squared tolerance and need no root.
double Dist2(const double* a, const double* b)
{
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// Every control point of bs within sqrt(tol2) of the segment A B, the feet
// never falling back along it; *s carries the last foot position on.
bool SplineAlongSegment(const NK_SPLINE* bs, const double* A, const double* B, double tol2,
                        double* s)
{
    // A and B must not coincide, since their squared distance is the divisor below; both callers
    // check that first.
    const double AB[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const double len2 = AB[0] * AB[0] + AB[1] * AB[1] + AB[2] * AB[2];
    const double eps = std::ldexp(1.0, -52);
    for (const NK_NODE* n = FirstControlNode(bs); n; n = n->next) {
        double P[3];
        if (!ControlPoint(bs, n, P)) continue;
        // Position of the foot along A B, 0 at A and 1 at B: for A = (0,0,0), B = (10,0,0) and P =
        // (5,2,0) it is 50 / 100 = 0.5.
        const double t = ((P[0] - A[0]) * AB[0] + (P[1] - A[1]) * AB[1] + (P[2] - A[2]) * AB[2]) /
                         len2;
        // Clamped for the distance test only, so a point beyond B is measured from B itself and
        // not from the extended line. The order test below uses the unclamped t.
        const double c = t < 0 ? 0 : t > 1 ? 1 : t;
        const double F[3] = {A[0] + c * AB[0], A[1] + c * AB[1], A[2] + c * AB[2]};
        if (Dist2(P, F) > tol2) return false;
        // Without this a curve that doubles back over its own line would pass: feet at 0.5 and
        // then 0.3 are refused. The slack of 2^-52 absorbs rounding.
        if (t < *s - eps) return false;
        *s = t;
    }
    return true;
}

int SplineIsLinear(const NK_SPLINE* bs, double tol2)
{
    double A[3], B[3];
    if (!ControlPoint(bs, FirstControlNode(bs), A) || !ControlPoint(bs, LastControlNode(bs), B))
        return 0;
    // Ends this close leave no direction to test against, so closed and point-sized splines are
    // not linear. It also keeps the division in SplineAlongSegment away from zero.
    if (Dist2(A, B) <= tol2) return 0;
    if (bs->m == 1 && bs->n == 1) return 1;
    double s = 0;
    return SplineAlongSegment(bs, A, B, tol2, &s) ? 1 : 0;
}

int CurveIsLinear(const NK_CURVE* crv, double tol2)
{
    const NK_SPLINE* first = crv->bs0;
    if (!first) return 0;
    // The splines form a ring in which the one before the first is the last; a lone spline may
    // have no prev and then serves as both.
    const NK_SPLINE* last = first->prev ? first->prev : first;
    double A[3], B[3];
    if (!ControlPoint(first, FirstControlNode(first), A) ||
        !ControlPoint(last, LastControlNode(last), B))
        return 0;
    if (Dist2(A, B) <= tol2) return 0;
    // One foot position runs through all the splines, so a piece that turns back at a joint is
    // refused just like a turn inside a piece.
    double s = 0;
    const NK_SPLINE* bs = first;
    // Ends on coming back to the first spline or on a null link, so both rings and open chains
    // work.
    do {
        if (!SplineAlongSegment(bs, A, B, tol2, &s)) return 0;
        bs = bs->next;
    } while (bs && bs != first);
    return 1;
}

// Ends of a curve-like object over its domain.
bool CurveEnds(void* crv, double* dom, double* P0, double* P1)
{
    // Evaluation stops at the first failure, so dom, P0 and P1 may be used only when this returns
    // true.
    return nk_domain(crv, dom) >= 0 && nk_eval1_0(dom[0], crv, P0) >= 0 &&
           nk_eval1_0_l(dom[1], crv, P1) >= 0;
}

// A face of one loop of four trimmed edges, each running along a side of
// its surface's domain, the four sides all different.
bool FaceIsUntrimmed(NK_FACE* face)
{
    NK_BOUNDARY* bnd = face->bnd0;
    double dom[4];
    // A loop that is its own neighbour is the only one of the face. The surface domain is read as
    // u minimum, v minimum, u maximum, v maximum.
    if (!bnd || bnd->next != bnd || !face->srf || nk_domain(face->srf, dom) < 0) return false;
    if (nk_count(bnd) != 4) return false;
    // Scaled by the size of the domain in each direction: a side length of 1 gives 2e-10, one of
    // 999 gives 1e-7.
    const double tol[2] = {1e-10 * (1 + std::fabs(dom[2] - dom[0])),
                           1e-10 * (1 + std::fabs(dom[3] - dom[1]))};
    int sides = 0;
    NK_TEDGE* te = bnd->te0;
    for (int i = 0; i < 4 && te; i++, te = te->next) {
        double pd[2], P0[3] = {0, 0, 0}, P1[3] = {0, 0, 0};
        if (!te->pedge || !CurveEnds(te->pedge, pd, P0, P1)) return false;
        int side = 0;
        // Sides: 1 v minimum, 2 u maximum, 3 v maximum, 4 u minimum.
        for (int k = 0; k < 4 && !side; k++) {
            // Both ends of the edge must have the side's constant coordinate. On a unit square an
            // edge from (0,0) to (1,0) has v = 0 at both ends, which is side 1.
            const int c = k % 2 == 0 ? 1 : 0;  // v for sides 1 and 3, u for 2 and 4
            const double at = k == 0 ? dom[1] : k == 1 ? dom[2] : k == 2 ? dom[3] : dom[0];
            if (std::fabs(P0[c] - at) <= tol[c] && std::fabs(P1[c] - at) <= tol[c]) side = k + 1;
        }
        // An edge along no side, or a second edge along a side already seen, rules the face out.
        if (!side || (sides & (1 << side))) return false;
        sides |= 1 << side;
    }
    // Bits 1 to 4 set, 2 + 4 + 8 + 16 = 0x1E, mean that each side was met once; a ring that broke
    // off early leaves a bit missing.
    return sides == 0x1E;
}

// Bit 0x1 asks for a closed curve, 0x2 for an open one, 0x4 for a planar one and 0x8 for a
// straight one. Asking for closed and open at once can match nothing and is refused before any
// geometry is evaluated.
int FilterCurve(uint32_t mask, NK_CURVE* crv)
{
    if ((mask & 0x1) && (mask & 0x2)) return 0;
    if (mask & 0x3) {
        const int closed = nk_q_crv_closed(crv) == 1;
        if ((mask & 0x1) && !closed) return 0;
        if ((mask & 0x2) && closed) return 0;
    }
    if ((mask & 0x8) && !GI_IsLinear(crv, 0)) return 0;
    if (mask & 0x4) {
        double N[3];
        // A straight curve lies in many planes and so has no normal of its own; it is accepted as
        // planar before the normal is asked for.
        if (!GI_IsLinear(crv, 0) && nk_crv_plane_nrm(crv, N) != 1) return 0;
    }
    return 1;
}

// Conditions on mating: 0x200 wants an edge without a twin, 0x400 one with a twin, 0x2000 one that
// holds a 3-D curve itself. An edge with neither curve nor twin fails under any mask that gets
// here.
int FilterTedge(uint32_t mask, NK_TEDGE* te)
{
    if (!te->edge && !te->twin) return 0;
    if ((mask & 0x200) && te->twin) return 0;
    if ((mask & 0x400) && !te->twin) return 0;
    if ((mask & 0x2000) && !te->edge) return 0;
    // Bits 4 to 7 are the four curve conditions moved up by four. Mask 0x80 becomes 0x8, so the
    // edge's 3-D curve must be straight. Bit 0x100 below tests the parameter curve instead.
    const uint32_t curve_bits = (mask >> 4) & 0xF;
    if (curve_bits && !FilterNKObject(curve_bits, nk_te_edge(te))) return 0;
    if ((mask & 0x100) && !GI_IsLinear(te->pedge, 0)) return 0;
    if (mask & 0x1800) {
        // Continuity is a relation between two faces, so an unmated edge fails both bits. 0x1000
        // wants at least 1 and 0x800 less than 1; the costly query is made once for both.
        if (!te->twin) return 0;
        const int gcon = GI_EdgeContinuity(te, 0);
        if ((mask & 0x1000) && gcon < 1) return 0;
        if ((mask & 0x800) && gcon >= 1) return 0;
    }
    return 1;
}

// Bits 0x20000 and 0x40000 select btype 0 and 1, and together match nothing. The walk over the
// edges is made only for the two mating conditions.
int FilterBoundary(uint32_t mask, NK_BOUNDARY* bnd)
{
    if ((mask & 0x20000) && bnd->btype != 0) return 0;
    if ((mask & 0x40000) && bnd->btype != 1) return 0;
    if (mask & 0x18000) {
        NK_TEDGE* te = bnd->te0;
        for (int i = 0, n = nk_count(bnd); te && i < n; i++, te = te->next) {
            // 0x8000 demands that mated edges find their twin in this same loop; 0x10000 refuses
            // an unmated edge that has a curve. An unmated edge without a curve passes both.
            if ((mask & 0x8000) && te->twin && te->twin->owner != bnd) return 0;
            if ((mask & 0x10000) && te->edge && !te->twin) return 0;
        }
    }
    return 1;
}

// Untrimmed with one loop whose edges are all unmated without a curve, or
// mated within the face itself.
bool FaceIsSelfClosed(NK_FACE* face)
{
    if (!FaceIsUntrimmed(face)) return false;
    NK_BOUNDARY* bnd = face->bnd0;
    NK_TEDGE* te = bnd->te0;
    for (int i = 0, n = nk_count(bnd); te && i < n; i++, te = te->next) {
        const bool loose = !te->twin && !te->edge;
        const bool inner = te->twin && nk_te_face(te->twin) == face;
        if (!loose && !inner) return false;
    }
    return true;
}

// 0x400000 wants a face without an owner and 0x200000 one with an owner. The cheap pointer tests
// come before those that evaluate geometry.
int FilterFace(uint32_t mask, NK_FACE* face)
{
    if ((mask & 0x400000) && face->owner) return 0;
    if ((mask & 0x200000) && !face->owner) return 0;
    if ((mask & 0x80000) && !FaceIsUntrimmed(face)) return 0;
    // These two bits ask for opposite answers from FaceIsSelfClosed, so both together reject every
    // face without calling it.
    if ((mask & 0x1800000) == 0x1800000) return 0;
    if (mask & 0x1800000) {
        const bool self_closed = FaceIsSelfClosed(face);
        if ((mask & 0x1000000) && !self_closed) return 0;
        if ((mask & 0x800000) && self_closed) return 0;
    }
    if (mask & 0x100000) {
        double P[3], N[3];
        // The planarity tolerance is fixed at 1e-6; the point and normal are required outputs that
        // are not used further.
        if (!face->srf || nk_q_srf_planar(face->srf, 1e-6, P, N) != 1) return 0;
    }
    return 1;
}

// 0x8000000 wants a closed solid and 0x4000000 one that is not, so setting both matches nothing.
// 0x10000000 wants exactly one child.
int FilterShell(uint32_t mask, NK_SHELL* sh)
{
    if ((mask & 0x8000000) && !GI_IsClosedSolid(sh)) return 0;
    if ((mask & 0x4000000) && GI_IsClosedSolid(sh)) return 0;
    if ((mask & 0x10000000) && nk_count(sh) != 1) return 0;
    return 1;
}

}  // namespace

// Each kind of object reads its own range of bits, so one mask can hold conditions for several
// kinds and a picked object is judged only by those for its kind. The top bit, refusing owned
// objects, applies to all kinds. Mask 0 accepts any object, but once any bit is set a kind without
// a case here is refused.
int FilterNKObject(uint32_t mask, void* object)
{
    if (!object) return 0;
    if (!mask) return 1;
    if ((mask & 0x80000000u) && nk_owner(object)) return 0;
    switch (nk_ob_rec(object)) {
    case NK_CURVE_ID:
        return FilterCurve(mask, (NK_CURVE*)object);
    case NK_TEDGE_ID:
        return FilterTedge(mask, (NK_TEDGE*)object);
    case NK_BOUNDARY_ID:
        return FilterBoundary(mask, (NK_BOUNDARY*)object);
    case NK_FACE_ID:
        return FilterFace(mask, (NK_FACE*)object);
    case NK_SHELL_ID:
        return FilterShell(mask, (NK_SHELL*)object);
    default:
        return 0;
    }
}

int GI_IsLinear(void* object, double tolerance)
{
    if (!object) return 0;
    // The floor lets callers pass 0 for the tightest test: 0 becomes 1e-6 and is compared as 1e-12
    // against squared distances.
    const double tol = tolerance < 1e-6 ? 1e-6 : tolerance;
    const double tol2 = tol * tol;
    switch (nk_ob_rec(object)) {
    case NK_SPLINE_ID:
        return SplineIsLinear((NK_SPLINE*)object, tol2);
    case NK_CURVE_ID:
        return CurveIsLinear((NK_CURVE*)object, tol2);
    case NK_TEDGE_ID: {
        // A trimmed edge is judged by its 3-D curve, not its parameter curve; without one it is
        // not linear.
        NK_CURVE* edge = nk_te_edge((NK_TEDGE*)object);
        return edge ? CurveIsLinear(edge, tol2) : 0;
    }
    default:
        return 0;
    }
}

int GI_PickFacePoint(const char* prompt, const void*, double* point, void** face, double* uv)
{
    if (!face) return -2;
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = prompt;
    go.kind = 8;
    *face = GetObj(&go) == GP_POINT ? go.object : nullptr;
    double local_point[3], local_uv[2];
    return GI_PickPointOnObject("Point on face", *face, uv ? uv : local_uv,
                                point ? point : local_point);
}

int GI_ShowCurveDirection(void* object, int reverse, int count)
{
    if (!object || count < 1) return -1;
    const int id = nk_ob_rec(object);
    if (id == NK_SURFACE_ID || id == NK_FACE_ID) return -1;
    if (id == NK_SPLINE_ID || id == NK_CURVE_ID || id == NK_TEDGE_ID) {
        double dom[2], P0[3], P1[3];
        if (!CurveEnds(object, dom, P0, P1)) return -1;
        const int intervals = count + (nk_q_pt_eq_eps(P0, P1, DistTol(), 3) ? 1 : 0);
        const double step = (dom[1] - dom[0]) / intervals;
        for (int i = 0; i < count; i++) {
            double P[3], D[3];
            // A failed evaluation or drawing ends the arrows early, yet the function still returns
            // 0.
            if (nk_eval1_1(dom[0] + i * step, object, P, D) < 0) break;
            if (GI_DrawArrow(-1, P, D, reverse) != 0) break;
        }
        return 0;
    }
    // Other objects are treated as containers and handed down child by child. The walk is bounded
    // both by the child count and by a return to the first child, so a ring does not repeat. The
    // first child that fails ends it, so a container that reaches a face returns -1.
    void* first = nk_child(object, 0);
    void* child = first;
    for (int i = 0, n = nk_count(object); child && i < n; i++) {
        const int r = GI_ShowCurveDirection(child, reverse, count);
        if (r != 0) return r;
        child = nk_next(child);
        if (child == first) break;
    }
    return 0;
}

// ---- point lists ---------------------------------------------------------------------

int GI_NewPointList(int min, int max, GiPointList** list)
{
    if (!list) return -1;
    *list = nullptr;
    if (min < 1 || max < min) return -1;
    // One block holds the record and its points: max = 10 adds 10 * 3 * 8 = 240 bytes after it.
    // The points pointer leads into the same block, so it must not be freed or resized by itself.
    const size_t bytes = sizeof(GiPointList) + (size_t)max * 3 * sizeof(double);
    GiPointList* l = (GiPointList*)calloc(1, bytes);
    if (!l) return -1;
    l->min = min;
    l->max = max;
    l->points = (double(*)[3])(l + 1);
    *list = l;
    return 0;
}

// One free releases record and points together. The caller's pointer is cleared, so calling again
// returns -1 without a second free.
int GI_FreePointList(GiPointList** list)
{
    if (!list || !*list) return -1;
    free(*list);
    *list = nullptr;
    return 0;
}

// Collects points until max is reached or the user finishes after at least min. The count is
// written at the end, so a cancelled run leaves it at 0 even though some points may already be
// stored.
int GI_PickPointList(GiPointList* list)
{
    if (!list) return -1;
    double same = DistTol();
    int r = 0;
    list->count = 0;
    char prompt[80], options[64];
    while (r < list->max) {
        snprintf(prompt, sizeof prompt, "%s %s", GI_OrdinalWord(r), "point");
        // Rebuilt on each turn because the chosen word comes back in the same buffer. Pline is
        // offered while more than two places are free, Undo once there is a point to take back.
        snprintf(options, sizeof options, "Tolerance%s%s", r < list->max - 2 ? " Pline" : "",
                 r > 0 ? " Undo" : "");
        double P[3];
        const int rc = GI_GetPointWithOptions(prompt, options, r > 0 ? list->points[r - 1] : nullptr,
                                              r >= list->min ? -1 : 0, P, nullptr, nullptr);
        if (rc == 1 && r >= list->min) break;
        if (rc == 3) {
            if (strcasecmp(options, "Undo") == 0 && r > 0) {
                r--;
            } else if (strcasecmp(options, "Tolerance") == 0) {
                GI_GetNumber("Same point tolerance", 1, 0.0, 0, 0.0, 0, 0, 1, &same);
            } else if (strcasecmp(options, "Pline") == 0) {
                int n = 0;
                double* pts = nullptr;
                if (GI_GetPoints(nullptr, &n, &pts) == 0) {
                    // Polyline points pass the same closeness test as picked ones, and those
                    // beyond max are dropped without a message.
                    for (int i = 0; i < n && r < list->max; i++) {
                        if (r > 0 && Dist2(pts + 3 * i, list->points[r - 1]) <= same * same) continue;
                        memcpy(list->points[r], pts + 3 * i, sizeof list->points[r]);
                        if (r > 0) GI_DrawTempLine(list->points[r - 1], list->points[r], -1, 0);
                        r++;
                    }
                }
                // Runs after a failed call too, since freeing null does nothing.
                free(pts);
            }
            continue;
        }
        if (rc != 0) return rc;
        // Measured from the last kept point. With <= an exact repeat is skipped even at tolerance
        // 0, so the list gets no zero-length step.
        if (r > 0 && Dist2(P, list->points[r - 1]) <= same * same) {
            GI_Printf("Skipping point because it is too closed to the previous point.");
            continue;
        }
        memcpy(list->points[r], P, sizeof P);
        if (r > 0) GI_DrawTempLine(list->points[r - 1], list->points[r], -1, 0);
        r++;
    }
    list->count = r;
    return 0;
}

// ---- shape curves --------------------------------------------------------------------

int GI_NewShapeCurveList(int min, int max, GiShapeCurveList** list)
{
    if (!list) return -1;
    *list = nullptr;
    if (min < 1 || max < min) return -1;
    const size_t n = (size_t)max;
    // The record, then the per-entry arrays, doubles first for alignment.
    const size_t bytes = sizeof(GiShapeCurveList) + n * sizeof(double[2][3]) + n * sizeof(double) +
                         n * sizeof(void*) + 2 * n * sizeof(int);
    GiShapeCurveList* l = (GiShapeCurveList*)calloc(1, bytes);
    if (!l) return -1;
    // The cursor must advance by the same sizes that were summed above. With 8-byte pointers and
    // 4-byte ints an entry takes 48 + 8 + 8 + 8 = 72 bytes, so max = 10 needs 720 after the
    // record. Putting an int array before the doubles could misalign them.
    char* p = (char*)(l + 1);
    l->ends = (double(*)[2][3])p;
    p += n * sizeof(double[2][3]);
    l->seam = (double*)p;
    p += n * sizeof(double);
    l->curves = (void**)p;
    p += n * sizeof(void*);
    l->reversed = (int*)p;
    p += n * sizeof(int);
    l->closed = (int*)p;
    l->min = min;
    l->max = max;
    *list = l;
    return 0;
}

// Frees the block with all its arrays; the curves it refers to are only borrowed and stay alive.
int GI_FreeShapeCurveList(GiShapeCurveList** list)
{
    if (!list || !*list) return -1;
    free(*list);
    *list = nullptr;
    return 0;
}

namespace {

void AppendWord(char* text, size_t size, const char* word)
{
    // Words are separated by one space with none in front, as GI_PickShapeCurves later finds the
    // chosen word by its number in this string. Text that does not fit is cut off, not written
    // past the buffer.
    const size_t n = strlen(text);
    snprintf(text + n, size - n, "%s%s", n ? " " : "", word);
}

// Joins entry i to the one before it by temporary lines between the starts
// and between the ends.
void JoinToPrevious(GiShapeCurveList* list, int i)
{
    if (i < 1) return;
    GI_DrawTempLine(list->ends[i - 1][0], list->ends[i][0], -1, 0);
    GI_DrawTempLine(list->ends[i - 1][1], list->ends[i][1], -1, 0);
}

// Lets the user pick the seam of closed entry i: 0 with its parameter.
void ChooseSeam(GiShapeCurveList* list, int i, const char* noun)
{
    void* crv = list->curves[i];
    char prompt[160];
    snprintf(prompt, sizeof prompt, "Please select the start/end of the %s closed %s",
             GI_OrdinalWord(i), noun);
    GI_HighlightObject(crv);
    for (;;) {
        // Drawn again on each turn, so a change of direction shows at once.
        GI_ShowCurveDirection(crv, list->reversed[i], 4);
        char options[64] = "Reverse";
        double t = list->seam[i], P[3];
        const int r = GI_GetPointOnObject(prompt, crv, &t, options, P);
        if (r == 3) {
            list->reversed[i] = !list->reversed[i];
            continue;
        }
        if (r == 0) {
            list->seam[i] = t;
            // On a closed curve start and end are the same point, so both move to the seam. A
            // cancelled pick keeps the earlier seam and ends.
            memcpy(list->ends[i][0], P, sizeof P);
            memcpy(list->ends[i][1], P, sizeof P);
        }
        break;
    }
    GI_UnhighlightObject(crv);
    // Comes last because the lines must start from the seam just chosen; entries are handled in
    // ascending order, so the previous one is already settled.
    JoinToPrevious(list, i);
}

}  // namespace

// Runs in two stages: first the entries are picked one by one, then the seams of closed curves are
// asked for. The count is set at the very end, so a return of -1 leaves an empty list.
int GI_PickShapeCurves(GiShapeCurveList* list)
{
    if (!list || list->min < 1 || list->max < list->min || !list->curves ||
        (list->refuse_closed && list->refuse_open))
        return -1;
    list->count = 0;
    list->start_is_point = list->end_is_point = 0;
    list->smooth_tol = 0;
    const char* noun = list->noun ? list->noun : "curve";
    // Local copies, because the first accepted curve narrows them while the caller's settings must
    // stay as given.
    int refuse_closed = list->refuse_closed, refuse_open = list->refuse_open;
    int orient = !list->no_orientation;
    int i = 0;
    bool ended = false;
    while (i < list->max && !ended) {
        list->curves[i] = nullptr;
        list->reversed[i] = list->closed[i] = 0;
        const char* prompt = refuse_open ? "Select closed curve"
                             : !orient   ? "Select shape curve"
                                         : "Select shape curve near start";
        char options[80] = "";
        // A point may stand at the start, or at the end once it completes the minimum and a real
        // curve lies before it. With min 2 and a starting point, entry 1 may not be a point since
        // 1 > 1 fails, but entry 2 may.
        const bool point_ok =
            !list->no_points &&
            (i == 0 || (i >= list->min - 1 && i > (list->start_is_point ? 1 : 0)));
        if (point_ok) AppendWord(options, sizeof options, "Point");
        if (!list->no_orientation) AppendWord(options, sizeof options, orient ? "noOrientation" : "Orientation");
        if (list->smooth_tol == 0 && !list->no_smooth) AppendWord(options, sizeof options, "Smooth");
        GETOBJ go;
        InitGetObj(&go);
        go.prompt = prompt;
        go.options = options;
        go.kind = 1;
        if (i > 0) go.flags |= GPF_UNDO;
        if (i >= list->min) go.flags |= GPF_ENTER;
        const int r = GetObj(&go);
        if (r == GP_ENTER) break;
        if (r == GP_UNDO) {
            if (i > 0) {
                // Steps back to the entry to be replaced. A point entry has no curve and so
                // nothing to unhighlight; going back to entry 0 also withdraws the starting point.
                i--;
                if (list->curves[i]) GI_UnhighlightObject(list->curves[i]);
                list->curves[i] = nullptr;
                if (i == 0) list->start_is_point = 0;
            }
            continue;
        }
        if (r == GP_OPTION) {
            char word[sizeof options];
            snprintf(word, sizeof word, "%s", options);
            // The answer is a word number, so it must be looked up in the very string that was
            // offered, whose words vary from turn to turn.
            GI_NthWord(word, go.option);
            if (strcasecmp(word, "Smooth") == 0) {
                double tol = DistTol();
                if (GI_GetNumber("Smoothing tolerance", 2, 0.0, 0, 0.0, 0, 0, 1, &tol) == 0)
                    list->smooth_tol = tol;
            } else if (strcasecmp(word, "noOrientation") == 0) {
                orient = 0;
            } else if (strcasecmp(word, "Orientation") == 0) {
                orient = 1;
            } else if (strcasecmp(word, "Point") == 0) {
                double P[3];
                if (GI_GetPoint(i == 0 ? "starting point" : "ending point", nullptr, 0, P, nullptr,
                                nullptr) != 0)
                    return -1;
                // A point entry has equal start and end, and its curve stays null; later steps
                // recognise it by that.
                memcpy(list->ends[i][0], P, sizeof P);
                memcpy(list->ends[i][1], P, sizeof P);
                JoinToPrevious(list, i);
                // The old value of i decides: entry 0 becomes the starting point and picking goes
                // on, any other becomes the ending point and closes the list.
                if (i++ == 0) {
                    list->start_is_point = 1;
                } else {
                    list->end_is_point = 1;
                    ended = true;
                }
            }
            continue;
        }
        if (r != GP_POINT) return -1;
        void* crv = go.object;
        bool again = false;
        for (int k = 0; k < i; k++) again = again || list->curves[k] == crv;
        if (again) {
            GI_Printf("You already selected this curve.");
            continue;
        }
        double dom[2], P0[3], P1[3];
        if (!CurveEnds(crv, dom, P0, P1)) return -1;
        const int closed = nk_q_pt_eq_eps(P0, P1, DistTol(), 3);
        if (closed && refuse_closed) {
            GI_Printf("This curve is a closed loop.  Please select an open curve.");
            continue;
        }
        if (!closed && refuse_open) {
            GI_Printf("This curve is open.  Please select a closed curve.");
            continue;
        }
        // Unless mixing is allowed, an accepted curve fixes the kind for the rest: after a closed
        // one open curves are refused, and the reverse.
        if (!list->allow_mixed) {
            if (closed) refuse_open = 1;
            else refuse_closed = 1;
        }
        int reversed = 0;
        // The end nearer to the picked position counts as the start. A closed curve is left alone
        // here, as its direction is settled in ChooseSeam.
        if (orient && !closed && Dist2(go.point, P1) < Dist2(go.point, P0)) reversed = 1;
        list->curves[i] = crv;
        list->closed[i] = closed;
        list->reversed[i] = reversed;
        // Stored in the chosen direction, so ends[i][0] is the start whether or not the curve is
        // reversed, which the connecting lines rely on.
        memcpy(list->ends[i][0], reversed ? P1 : P0, sizeof P0);
        memcpy(list->ends[i][1], reversed ? P0 : P1, sizeof P0);
        GI_HighlightObject(crv);
        JoinToPrevious(list, i);
        i++;
    }
    if (i == 0) return 1;
    for (int k = 0; k < i; k++)
        if (list->curves[k]) GI_UnhighlightObject(list->curves[k]);
    for (int k = 0; k < i; k++) {
        double dom[2];
        // The start of the domain means no shift of the seam; point entries get 0.
        list->seam[k] = list->curves[k] && nk_domain(list->curves[k], dom) >= 0 ? dom[0] : 0;
    }
    // Seams are asked for only after all picks, and not for a single entry, which has no neighbour
    // to line up with.
    for (int k = 0; k < i; k++)
        if (list->curves[k] && list->closed[k] && orient && i > 1) ChooseSeam(list, k, noun);
    list->count = i;
    return 0;
}

namespace {

// Moves a closed spline's start to the seam t by splitting and joining the
// pieces in the other order, each reparametrised by its arc length.
NK_SPLINE* MoveSeam(NK_SPLINE* bs, double t)
{
    NK_SPLINE* before = nk_bs_split_at(bs, t);
    // Nothing was split off, so the spline keeps its start.
    if (!before || before == bs) return bs;
    // The ring now holds before and bs; take them apart.
    before->next = before->prev = before;
    bs->next = bs->prev = bs;
    double d0[2], d1[2];
    nk_domain(before, d0);
    nk_domain(bs, d1);
    int flag1 = 0, flag2 = 0;
    // The pieces get lengths as parameter ranges; where no usable length comes back, the old
    // parameter span is used. Split at 4 on [0, 10] with lengths 4 and 6, bs becomes [0, 6] and
    // before becomes [6, 10]. The ranges must meet at L2 for the join.
    double L1 = nk_bs_length(before, 0.001, &flag1);
    double L2 = nk_bs_length(bs, 0.001, &flag2);
    if (flag1 || !(L1 > 0)) L1 = d0[1] - d0[0];
    if (flag2 || !(L2 > 0)) L2 = d1[1] - d1[0];
    // The part after the seam comes first.
    nk_bs_reparam(bs, 0, L2);
    nk_bs_reparam(before, L2, L2 + L1);
    // The join answers the form; a refused piece is left in before.
    nk_bs_join(bs, &before);
    nk_bs_free(&before);
    return bs;
}

}  // namespace

// Builds one toolkit curve per entry. Point entries stay empty here and are filled by
// GI_ProcessNurbList, which copies a neighbour's form. On failure the array is freed and the count
// is 0.
int GI_ShapeCurvesToNurbList(GiShapeCurveList* list, GiNurbListInput* input)
{
    if (input) memset(input, 0, sizeof *input);
    if (!list || !input || list->count < 1) return -1;
    const int n = list->count;
    input->count = n;
    if (HR_AllocateNurbArray(n, 1, &input->apNurb) != 0) {
        input->count = 0;
        return -1;
    }
    if (list->start_is_point) {
        input->start_is_point = 1;
        memcpy(input->start, list->ends[0][0], sizeof input->start);
    }
    if (list->end_is_point) {
        input->end_is_point = 1;
        memcpy(input->end, list->ends[n - 1][0], sizeof input->end);
    }
    for (int i = 0; i < n; i++) {
        if (!list->curves[i]) continue;
        NK_SPLINE* bs = nullptr;
        bool ok = nk_ob_to_bs(list->curves[i], &bs) >= 0 && bs;
        double dom[2];
        // The seam is moved only when it lies inside the domain by more than 1e-10; at either end
        // the curve already starts there and a split would leave an empty piece.
        if (ok && list->closed[i] && nk_domain(bs, dom) >= 0 && list->seam[i] > dom[0] + 1e-10 &&
            list->seam[i] < dom[1] - 1e-10)
            bs = MoveSeam(bs, list->seam[i]);
        ok = ok && HR_ConvertNK_SPLINEToNurb(bs, input->apNurb[i]) >= 0;
        if (bs) nk_bs_free(&bs);
        // Reversal must follow the seam move, because the seam is a parameter of the curve in its
        // original direction.
        if (ok && list->reversed[i]) ok = HR_ReverseNurb(input->apNurb[i]) >= 0;
        if (!ok) {
            HR_FreeNurbArray(n, &input->apNurb);
            input->count = 0;
            return -1;
        }
    }
    double deg = 0.5;
    nk_get_ang_tol(&deg);
    // An angle of 0.5 degrees gives about 0.99996. The cap at 0.99999 corresponds to about 0.26
    // degrees, so a smaller angle tolerance acts like that one.
    input->kink_cos = std::cos(deg * M_PI / 180.0);
    if (input->kink_cos > 0.99999) input->kink_cos = 0.99999;
    input->align_kinks = !list->no_kink_align;
    // Mode 0 leaves the curves as they are, 3 makes them compatible, and a smoothing tolerance
    // turns 3 into 2, a common fit. With no_compatible set the mode stays 0 and the tolerance is
    // not passed on.
    input->mode = list->no_compatible ? 0 : 3;
    if (input->mode == 3 && list->smooth_tol > 0) {
        input->mode = 2;
        input->smooth_tol = list->smooth_tol;
    }
    return 0;
}

namespace {

int ReportNurbList(int line, const char* text, int rc, int replacement)
{
    HR_ReportError(PickSource, line, text);
    // Codes above -32100 are replaced by the number of the step that failed, so -1 from the
    // compatibility step comes back as -4; codes at or below it pass through unchanged.
    return rc > -32100 ? replacement : rc;
}

// A point end as a copy of its neighbour's form whose control points are
// all the point (scaled by the neighbour's weights when rational).
int PointLikeNeighbour(HR_Nurb* out, const HR_Nurb* like, const double* P)
{
    // Rational control points carry one extra number, and this toolkit's knot vector has order +
    // cv_count - 2 entries: order 4 with 6 control points has 8.
    const int stride = like->dim + like->is_rat;
    const int knots = like->order + like->cv_count - 2;
    double* cv = (double*)malloc(sizeof(double) * (size_t)(stride * like->cv_count));
    double* knot = (double*)malloc(sizeof(double) * (size_t)knots);
    if (!cv || !knot) {
        free(cv);
        free(knot);
        return HR_OUT_OF_MEMORY;
    }
    memcpy(knot, like->knot, sizeof(double) * (size_t)knots);
    for (int i = 0; i < like->cv_count; i++) {
        // Rational coordinates are stored multiplied by their weight: the point (1, 2, 3) with
        // weight 2 becomes (2, 4, 6, 2). A zero weight is replaced by 1, as the point could not be
        // recovered from it.
        double w = like->is_rat ? like->cv[i * stride + like->dim] : 1.0;
        if (w == 0.0) w = 1.0;
        for (int k = 0; k < like->dim; k++) cv[i * stride + k] = (k < 3 ? P[k] : 0.0) * (like->is_rat ? w : 1.0);
        if (like->is_rat) cv[i * stride + like->dim] = w;
    }
    free(out->cv);
    free(out->knot);
    *out = *like;
    // The struct copy brought in the neighbour's pointers. They must be replaced, or both curves
    // would own and free the same arrays.
    out->cv = cv;
    out->knot = knot;
    return 0;
}

// Used when no curve is there to copy a form from: a straight piece of order 2 whose two control
// points are equal, with 2 + 2 - 2 = 2 knots and domain [0, 1].
int DegeneratePoint(HR_Nurb* out, const double* P)
{
    double* cv = (double*)malloc(6 * sizeof(double));
    double* knot = (double*)malloc(2 * sizeof(double));
    if (!cv || !knot) {
        free(cv);
        free(knot);
        return HR_OUT_OF_MEMORY;
    }
    memcpy(cv, P, 3 * sizeof(double));
    memcpy(cv + 3, P, 3 * sizeof(double));
    knot[0] = 0;
    knot[1] = 1;
    free(out->cv);
    free(out->knot);
    out->dim = 3;
    out->is_rat = 0;
    out->order = 2;
    out->cv_count = 2;
    out->cv = cv;
    out->knot = knot;
    return 0;
}

// Takes the fitted curve's arrays into out.
void TakeNurb(HR_Nurb* out, HR_Nurb* fit)
{
    free(out->cv);
    free(out->knot);
    *out = *fit;
    // Ownership has moved to out; with null pointers the caller can free fit without harm.
    fit->cv = nullptr;
    fit->knot = nullptr;
}

}  // namespace

// Smooths, aligns and unifies the real curves first and builds the point ends last. The curves are
// changed in place, and an error part way leaves those already changed in their new form.
int GI_ProcessNurbList(GiNurbListInput* input)
{
    if (!input) {
        HR_ReportError(PickSource, 701, "ILLEGAL INPUT: !pInput");
        return HR_ILLEGAL_INPUT;
    }
    if (input->count < 1 || !input->apNurb) {
        HR_ReportError(PickSource, 702, "ILLEGAL INPUT: pInput->count < 1 || !pInput->apNurb");
        return HR_ILLEGAL_INPUT;
    }
    // The curves without the point ends: five entries with both ends as points give first 1, last
    // 4 and n 3.
    const int first = input->start_is_point ? 1 : 0;
    const int last = input->count - (input->end_is_point ? 1 : 0);  // one past
    const int n = last - first;
    HR_Nurb** curves = input->apNurb + first;
    if (n < 1) {
        if (input->start_is_point) {
            const int rc = DegeneratePoint(input->apNurb[0], input->start);
            if (rc) return rc;
        }
        if (input->end_is_point) {
            const int rc = DegeneratePoint(input->apNurb[input->count - 1], input->end);
            if (rc) return rc;
        }
        return 0;
    }
    // Tolerances up to 2^-25, about 3e-8, count as no smoothing.
    double tol = input->smooth_tol <= std::ldexp(1.0, -25) ? 0.0 : input->smooth_tol;
    // Several curves are fitted twice, singly here and together below, so each fit gets half: 0.01
    // is spent as 0.005 and 0.005.
    if (tol > 0 && n > 1) tol *= 0.5;
    if (tol > 0) {
        // A curve whose single fit fails keeps its original form and the run goes on; whatever the
        // attempt left in fit is freed.
        for (int i = 0; i < n; i++) {
            HR_Nurb fit = {};
            double t0, t1;
            if (HR_GetNurbDomain(curves[i], &t0, &t1) == 0 &&
                HR_NurbFitToNurb(curves[i], t0, t1, tol, input->kink_cos, 0, &fit) >= 0)
                TakeNurb(curves[i], &fit);
            free(fit.cv);
            free(fit.knot);
        }
    }
    int kinks = 0;
    if (n >= 2 && input->align_kinks) {
        const int rc = HR_AlignNurbKinks(input->kink_cos, n, curves, &kinks, nullptr);
        if (rc < 0) return ReportNurbList(755, "GI_ProcessNurbList", rc, -1);
    }
    // The common fit is used only when no kinks were reported; with kinks, or without a tolerance,
    // several curves go to the compatibility step instead.
    if ((input->mode == 1 || input->mode == 2) && tol > 0 && kinks == 0) {
        if (n == 1) {
            HR_Nurb fit = {};
            double t0, t1;
            int rc = HR_GetNurbDomain(curves[0], &t0, &t1);
            if (rc == 0) rc = HR_NurbFitToNurb(curves[0], t0, t1, tol, input->kink_cos, 0, &fit);
            if (rc < 0) {
                free(fit.cv);
                free(fit.knot);
                return ReportNurbList(770, "GI_ProcessNurbList", rc, -2);
            }
            TakeNurb(curves[0], &fit);
        } else {
            HR_Nurb fit = {};
            const int rc = HR_NurbFitToNurbs(n, curves, nullptr, tol, input->kink_cos, &fit);
            if (rc < 0) {
                free(fit.cv);
                free(fit.knot);
                return ReportNurbList(782, "GI_ProcessNurbList", rc, -3);
            }
            // The common fit holds every curve's block of control points
            // side by side in one point of the summed dimension.
            const int knots = fit.order + fit.cv_count - 2;
            // For three curves of dimension 3 fit.dim is 9, and the second curve's part of control
            // point j starts at j * 9 + 3.
            int offset = 0;
            for (int i = 0; i < n; i++) {
                const int dim = curves[i]->dim;
                double* cv = (double*)malloc(sizeof(double) * (size_t)(dim * fit.cv_count));
                double* knot = (double*)malloc(sizeof(double) * (size_t)knots);
                if (!cv || !knot) {
                    free(cv);
                    free(knot);
                    free(fit.cv);
                    free(fit.knot);
                    HR_ReportError(PickSource, cv ? 815 : 797, "GI_ProcessNurbList");
                    return HR_OUT_OF_MEMORY;
                }
                memcpy(knot, fit.knot, sizeof(double) * (size_t)knots);
                for (int j = 0; j < fit.cv_count; j++)
                    memcpy(cv + j * dim, fit.cv + j * fit.dim + offset, sizeof(double) * (size_t)dim);
                offset += dim;
                // Old arrays go only after both new ones exist, so an allocation failure leaves
                // this curve usable.
                free(curves[i]->cv);
                free(curves[i]->knot);
                // The copied blocks hold plain coordinates without weights, so the curve is no
                // longer rational.
                curves[i]->is_rat = 0;
                curves[i]->order = fit.order;
                curves[i]->cv_count = fit.cv_count;
                curves[i]->cv = cv;
                curves[i]->knot = knot;
            }
            free(fit.cv);
            free(fit.knot);
        }
    } else if (n >= 2 && input->mode != 0) {
        // Reached in mode 3, or when smoothing was asked for but could not be used. A single curve
        // has nothing to match, and mode 0 skips the step.
        const int rc = HR_MakeNurbsCompatible(input->compat_tol, n, curves, 1, 1);
        if (rc < 0) return ReportNurbList(839, "GI_ProcessNurbList", rc, -4);
    }
    // Must come after the steps above, since the point takes over its neighbour's final order,
    // knots and control point count; done earlier, it would no longer match.
    if (input->start_is_point) {
        const int rc = PointLikeNeighbour(input->apNurb[0], curves[0], input->start);
        if (rc) return rc;
    }
    if (input->end_is_point) {
        const int rc = PointLikeNeighbour(input->apNurb[input->count - 1], curves[n - 1], input->end);
        if (rc) return rc;
    }
    return 0;
}
