// nk_bezlist: toolkit records on the application side of the kernel
// bridge: allocation, the short conversion calls, evaluation wrappers,
// curves through points, frames along curves, and the Bezier lists that
// keep curves on screen, built from toolkit curves, kernel curves and the
// iso-curves of faces, and flattened into display lists.
#include "app/app.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "platform/win.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Counted in records, not bytes.
static const int kBezlistStep = 5000;

// The record is written only on success, and its old cv is replaced without being freed. The new
// array is uninitialised; a rational cubic in 3D gets 4 * (3 + 1) = 16 doubles.
int AllocBezier(HR_Bezier* bez, int dim, int is_rat, int order)
{
    if (!bez || dim < 1 || is_rat < 0 || is_rat > 1 || order < 1)
        return 0;
    double* cv = (double*)std::malloc((size_t)order * (dim + is_rat) * sizeof(double));
    if (!cv)
        return 0;
    bez->dim = dim;
    bez->is_rat = is_rat;
    bez->order = order;
    bez->cv = cv;
    return 1;
}

// The caller sets dim, is_rat, order and cv_count first. Both pointers are overwritten without
// being freed, so they must not own memory on entry. The knot array has order + cv_count - 2
// entries, without the extra outer knot at each end: 6 for a cubic with 4 control points.
int AllocNurb(HR_Nurb* c)
{
    if (!c)
        return 0;
    c->cv = nullptr;
    c->knot = nullptr;
    if (c->dim < 1 || c->is_rat < 0 || c->is_rat > 1 || c->order < 2 || c->cv_count < c->order)
        return 0;
    c->cv = (double*)std::malloc((size_t)c->cv_count * (c->dim + c->is_rat) * sizeof(double));
    c->knot = (double*)std::malloc((size_t)(c->order + c->cv_count - 2) * sizeof(double));
    if (!c->cv || !c->knot) {
        std::free(c->cv);
        std::free(c->knot);
        c->cv = nullptr;
        c->knot = nullptr;
        return 0;
    }
    return 1;
}

// Follows the contract of AllocNurb in two directions. When an allocation fails the whole record
// is zeroed, sizes included, whereas AllocNurb keeps the sizes.
int AllocNurbSrf(HR_NurbSrf* s)
{
    if (!s)
        return 0;
    s->cv = nullptr;
    s->knot[0] = s->knot[1] = nullptr;
    if (s->dim < 1 || s->is_rat < 0 || s->is_rat > 1)
        return 0;
    for (int d = 0; d < 2; ++d)
        if (s->order[d] < 2 || s->cv_count[d] < s->order[d])
            return 0;
    s->cv = (double*)std::malloc((size_t)s->cv_count[0] * s->cv_count[1] * (s->dim + s->is_rat) *
                                 sizeof(double));
    for (int d = 0; d < 2; ++d)
        s->knot[d] = (double*)std::malloc((size_t)(s->order[d] + s->cv_count[d] - 2) * sizeof(double));
    if (!s->cv || !s->knot[0] || !s->knot[1]) {
        FreeNurbSrf(s);
        return 0;
    }
    return 1;
}

// Clearing the record means a second call frees nothing. It suits only records whose arrays came
// from malloc, not ones that borrow storage.
void FreeNurb(HR_Nurb* c)
{
    if (!c)
        return;
    std::free(c->cv);
    std::free(c->knot);
    *c = HR_Nurb{};
}

void FreeNurbSrf(HR_NurbSrf* s)
{
    if (!s)
        return;
    std::free(s->cv);
    std::free(s->knot[0]);
    std::free(s->knot[1]);
    *s = HR_NurbSrf{};
}

// Returns the number of knots written: order 4 with 6 control points gives 0 0 0 1 2 3 3 3, which
// is 8. With null knots or fewer control points than the order, nothing is written.
int MakeUniformClampedKnots(double* knots, int order, int cv_count)
{
    if (cv_count < order || !knots)
        return order;
    int k = 0;
    for (int i = 0; i < order - 1; ++i)
        knots[k++] = 0.0;
    for (int i = 1; i <= cv_count - order; ++i)
        knots[k++] = i;
    for (int i = 0; i < order - 1; ++i)
        knots[k++] = cv_count - order + 1;
    return k;
}

// Whatever out held is overwritten without being freed. The single span becomes the domain 0..1,
// with knots 0 0 0 1 1 1 for a cubic. Order 1 fails, because AllocNurb needs at least 2.
int BezierToNurb(const HR_Bezier* bez, HR_Nurb* out)
{
    if (!bez || !out || !bez->cv)
        return 0;
    *out = HR_Nurb{bez->dim, bez->is_rat, bez->order, bez->order, nullptr, nullptr};
    if (!AllocNurb(out))
        return 0;
    std::memcpy(out->cv, bez->cv, (size_t)bez->order * (bez->dim + bez->is_rat) * sizeof(double));
    for (int i = 0; i < bez->order - 1; ++i) {
        out->knot[i] = 0.0;
        out->knot[bez->order - 1 + i] = 1.0;
    }
    return 1;
}

NK_SPLINE* BezierToNkSpline(const HR_Bezier* bez)
{
    HR_Nurb c = {};
    if (!BezierToNurb(bez, &c))
        return nullptr;
    NK_SPLINE* bs = NurbToNkSpline(&c);
    FreeNurb(&c);
    return bs;
}

NK_SPLINE* NurbToNkSpline(const HR_Nurb* curve)
{
    NK_SPLINE* bs = nullptr;
    return HR_ConvertNurbToNK_SPLINE(curve, &bs) == 0 ? bs : nullptr;
}

NK_SURFACE* NurbSrfToNkSurface(const HR_NurbSrf* srf)
{
    NK_SURFACE* s = nullptr;
    return HR_ConvertNurbSrfToNK_SURFACE(srf, &s) == 0 ? s : nullptr;
}

int NkSplineToNurb(HR_Nurb* out, const NK_SPLINE* bs)
{
    return HR_ConvertNK_SPLINEToNurb(bs, out) >= 0 ? 1 : 0;
}

// The record is cleared, not freed, before the conversion, so a failure to get a spline leaves it
// empty. The spline is a temporary released here; on success the caller owns the arrays in out.
int NkCurveToNurb(HR_Nurb* out, void* ob)
{
    if (!out)
        return 0;
    *out = HR_Nurb{};
    NK_SPLINE* bs = nullptr;
    if (nk_ob_to_bs(ob, &bs) != 0 || !bs)
        return 0;
    const int r = NkSplineToNurb(out, bs);
    nk_bs_free(&bs);
    return r;
}

NK_CURVE* NurbToNkCurve(const HR_Nurb* curve)
{
    NK_SPLINE* bs = NurbToNkSpline(curve);
    if (!bs)
        return nullptr;
    // Type, form and box are settled on the spline before the curve is made from it.
    bs->ctype = 0;
    bs->form = 0;
    nk_set_bs_box(bs);
    NK_CURVE* crv = nullptr;
    const int rc = nk_ob_to_crv(bs, &crv);
    nk_bs_free(&bs);
    if (rc != 0 || !crv)
        return nullptr;
    nk_crv_split_kinks(crv);
    return crv;
}

int ForEachNurbBezier(const HR_Nurb* curve, void* user, BezierSpanFn fn)
{
    return HR_ForEachNurbBezier(curve, user, fn);
}

int EvaluateNurb(const HR_Nurb* curve, double t, double* P)
{
    return HR_EvNurbPoint(curve, 0, t, P) >= 0 ? 1 : 0;
}

int EvaluateBezier(const HR_Bezier* bez, double t, double* P)
{
    return HR_EvBezier(bez, t, P) >= 0 ? 1 : 0;
}

// With the short knot vector the domain starts at index order - 2 and ends at index cv_count - 1.
// For the cubic knots 0 0 0 1 2 3 3 3 with 6 control points these are indices 2 and 5, giving
// 0..3.
double GetNurbDomainStart(const HR_Nurb* curve)
{
    return curve->knot[curve->order - 2];
}

double GetNurbDomainEnd(const HR_Nurb* curve)
{
    return curve->knot[curve->cv_count - 1];
}

// Any failure gives 0.0, which a caller cannot tell from a curve of no length.
double NkCurveLength(void* ob)
{
    if (nk_ob_rec(ob) != NK_CURVE_ID)
        return 0.0;
    HR_Nurb c = {};
    if (!NkCurveToNurb(&c, ob))
        return 0.0;
    double length = 0.0;
    if (HR_LengthNurb(&c, GetNurbDomainStart(&c), GetNurbDomainEnd(&c), 1e-6, nullptr, nullptr,
                      nullptr, &length) < 0)
        length = 0.0;
    FreeNurb(&c);
    return length;
}

// P and E hold as many coordinates as the curve has dimensions, and either output may be null.
// Returns 0 on success and -1 otherwise.
int GI_NearestCurveEnd(void* crv, const double* P, double* t, double* E)
{
    double dom[2];
    const int dim = nk_dim(crv);
    if (!P || dim < 1 || nk_domain(crv, dom) != 0)
        return -1;
    std::vector<double> A((size_t)dim), B((size_t)dim);
    double* DA[1] = {A.data()};
    double* DB[1] = {B.data()};
    if (nk_eval1(dom[0], crv, 1, 0, DA) < 0 || nk_eval1(dom[1], crv, -1, 0, DB) < 0)
        return -1;
    // Squared distances order the ends just as well as true ones. A tie goes to the start, as on a
    // closed curve whose ends coincide.
    const bool start = nk_v_dist_sq(A.data(), P, dim) <= nk_v_dist_sq(B.data(), P, dim);
    if (t)
        *t = start ? dom[0] : dom[1];
    if (E)
        nk_v_copy(start ? A.data() : B.data(), E, dim);
    return 0;
}

// The parameter found is one of the two domain ends, so comparing it with the middle tells which.
// A 0 means the start is nearer, a tie, or a failure.
int IsNearCurveEnd(void* crv, const double* P)
{
    double t = 0.0, dom[2];
    if (GI_NearestCurveEnd(crv, P, &t, nullptr) != 0 || nk_domain(crv, dom) != 0)
        return 0;
    return t > 0.5 * (dom[0] + dom[1]) ? 1 : 0;
}

// The points become control points, so the curve in general touches only the first and last;
// InterpolateNurb passes through them all. The caller must already have allocated cv for count
// points and knot for order + count - 2 values. Three points give order 3 and knots 0 0 1 1.
int PointsToNurb(const double* pts, int count, HR_Nurb* out)
{
    if (!pts || !out || count < 2 || !out->cv || !out->knot)
        return 0;
    const int order = count >= 4 ? 4 : count;
    out->dim = 3;
    out->is_rat = 0;
    out->order = order;
    out->cv_count = count;
    std::memcpy(out->cv, pts, (size_t)count * 3 * sizeof(double));
    MakeUniformClampedKnots(out->knot, order, count);
    return 1;
}

// The closed case can store one point more than it is given, so out needs room for count + 1
// control points and their knots.
int PointsToClosedNurb(const double* pts, int count, int closed, HR_Nurb* out)
{
    if (!pts || count < 2)
        return 0;
    const double* first = pts;
    const double* last = pts + (size_t)(count - 1) * 3;
    bool meet = count >= 4 && closed;
    for (int c = 0; meet && c < 3; ++c)
        meet = std::fabs(first[c] - last[c]) <= 1e-4;
    if (!meet)
        return PointsToNurb(pts, count, out);
    double T0[3], T1[3];
    nk_v_sub(pts + 3, first, T0, 3);
    nk_v_sub(last - 3, last, T1, 3);
    // Both directions point away from the shared end point, so a straight passage gives a dot
    // product of -1. At -0.01 or above the curve turns by about a right angle or more; that is
    // taken as a corner and left alone.
    if (!nk_v_unit(T0, 3) || !nk_v_unit(T1, 3) ||
        nk_v_clamp(nk_v_dot(T0, T1, 3), -1.0, 1.0) >= -0.01)
        return PointsToNurb(pts, count, out);
    // One point before the closing one, so that the curve reaches its
    // start in the direction it leaves it.
    std::vector<double> more(pts, pts + (size_t)count * 3);
    double Q[3];
    // The extra point lies behind the start by half the length of the last leg. With the start at
    // the origin, T0 = (1, 0, 0) and a last leg of 2, it is (-1, 0, 0).
    nk_v_add_sc(first, -0.5 * nk_v_dist(last - 3, first, 3), T0, Q, 3);
    more.insert(more.end() - 3, Q, Q + 3);
    return PointsToNurb(more.data(), count + 1, out);
}

static int interpolate(const double* pts, int count, int closed, int dim, double tol,
                       HR_Nurb* out)
{
    if (!pts || !out || count < 2)
        return 0;
    int end_type = 0;
    if (closed && count > 3) {
        bool meet = true;
        for (int c = 0; c < dim; ++c)
            meet = meet && std::fabs(pts[c] - pts[(size_t)(count - 1) * dim + c]) <= tol;
        if (meet) {
            // End type 2 is used without the repeated closing point, and at least three points
            // remain. If the ends do not meet within tol, the curve is built as an open one even
            // though closed was asked for.
            --count;
            end_type = 2;
        }
    }
    return HR_CubicNurbThroughPoints(dim, count, pts, end_type, nullptr, nullptr, 2, out) >= 0 ? 1
                                                                                             : 0;
}

int InterpolateNurb(const double* pts, int count, int closed, HR_Nurb* out)
{
    return interpolate(pts, count, closed, 3, 1e-4, out);
}

int InterpolateNurb2D(const double* pts, int count, int closed, HR_Nurb* out)
{
    return interpolate(pts, count, closed, 2, 1e-10, out);
}

// With P given, t receives the parameter found for it; with P null, t is read as input. N lies in
// the frame's plane, to the right of the direction of travel: a tangent along X gives -Y. A
// tangent along the plane's normal has no such direction, and the call returns 0.
int CurveNormalInFrame(const AxisFrame* frame, void* crv, const double* P, double* t,
                       double* N)
{
    if (!frame || !crv || !t || !N)
        return 0;
    if (P && nk_crv_pt_param(crv, P, 0, t) < 0)
        return 0;
    double T[3], Z[3];
    if (nk_tan1(*t, crv, T) < 0)
        return 0;
    nk_v_cross(frame->x, frame->y, Z);
    nk_v_cross(T, Z, N);
    return nk_v_unit(N, 3) ? 1 : 0;
}

// P and t work as in CurveNormalInFrame, but only objects of type NK_CURVE_ID are accepted.
int CurveFrameAxis(void* crv, const double* P, double* t, double* V)
{
    if (nk_ob_rec(crv) != NK_CURVE_ID || !t || !V)
        return 0;
    if (P && nk_crv_pt_param(crv, P, 0, t) < 0)
        return 0;
    HR_Nurb c = {};
    if (!NkCurveToNurb(&c, crv))
        return 0;
    const double ts[2] = {GetNurbDomainStart(&c), *t};
    // The frames are requested from the curve's start onwards, and the last one is used. Less than
    // 0.001 past the start, the starting frame alone stands for t. Each frame takes 12 doubles, so
    // two fill the array.
    const int n = *t - ts[0] >= 0.001 ? 2 : 1;
    double frames[24];
    const int rc = HR_Get1RailFrames(nullptr, &c, n, ts, frames);
    FreeNurb(&c);
    if (rc < 0)
        return 0;
    // A frame is origin, X, Y, Z: its second vector is X.
    nk_v_copy(frames + 12 * (n - 1) + 3, V, 3);
    return 1;
}

// Control points of a rational curve are stored multiplied by their weight, so each is divided,
// scaled, mapped and multiplied back, leaving the weight as it was. With w = 2, stored x = 4, s =
// 3 and the origin at 1 on an unrotated frame, the point 2 goes to 7 and is stored as 14.
void MapBezierToScaledFrame(HR_Bezier* bez, const AxisFrame* frame, double s)
{
    if (!bez || !frame || !bez->cv || bez->dim < 3)
        return;
    double Z[3];
    nk_v_cross(frame->x, frame->y, Z);
    nk_v_unit(Z, 3);
    const int len = bez->dim + bez->is_rat;
    for (int i = 0; i < bez->order; ++i) {
        double* p = bez->cv + (size_t)i * len;
        const double w = bez->is_rat ? p[bez->dim] : 1.0;
        const double x = (w != 0.0 ? p[0] / w : p[0]) * s;
        const double y = (w != 0.0 ? p[1] / w : p[1]) * s;
        const double z = (w != 0.0 ? p[2] / w : p[2]) * s;
        for (int c = 0; c < 3; ++c)
            p[c] = (frame->origin[c] + x * frame->x[c] + y * frame->y[c] + z * Z[c]) * w;
    }
}

void MapBezierToFrame(HR_Bezier* bez, const AxisFrame* frame)
{
    MapBezierToScaledFrame(bez, frame, 1.0);
}

// Only the record is copied, so on success the list takes over its cv array. On 0 the caller still
// owns it and the list is unchanged, since a failed realloc leaves the old block in place.
int AddBezlistBezier(Bezlist* list, const HR_Bezier* bez)
{
    if (!list || !bez)
        return 0;
    if (list->num == list->max) {
        HR_Bezier* grown = (HR_Bezier*)std::realloc(
            list->bez, (size_t)(list->max + kBezlistStep) * sizeof(HR_Bezier));
        if (!grown)
            return 0;
        list->bez = grown;
        list->max += kBezlistStep;
    }
    list->bez[list->num++] = *bez;
    return 1;
}

// Each span of the walk becomes a record of the list.
static int add_span(void* user, int, double, double, int order, const double* cv)
{
    HR_Bezier b = {};
    // The record gets its own copy of the control points, four numbers each, because FreeBezlist
    // frees the cv of every record.
    if (!AllocBezier(&b, 3, 1, order)) {
        ConsolePrint("AllocBezier failure\n");
        return 1;
    }
    std::memcpy(b.cv, cv, (size_t)order * 4 * sizeof(double));
    if (!AddBezlistBezier((Bezlist*)user, &b)) {
        ConsolePrint("AddBezlistBezier failure\n");
        std::free(b.cv);
        return 1;
    }
    return 0;
}

// If the walk fails part way, the spans added before that stay in the list.
int AddNurbToBezlist(Bezlist* list, const HR_Nurb* curve)
{
    if (!list || !curve)
        return 0;
    return ForEachNurbBezier(curve, list, add_span) == 0 ? 1 : 0;
}

int TrimBezlist(Bezlist* list)
{
    if (!list)
        return 0;
    if (list->num == list->max)
        return 1;
    // A realloc to size zero may free the block and return null, which would look like a failure,
    // so the empty list is handled apart.
    if (list->num == 0) {
        std::free(list->bez);
        list->bez = nullptr;
        list->max = 0;
        return 1;
    }
    HR_Bezier* small = (HR_Bezier*)std::realloc(list->bez, (size_t)list->num * sizeof(HR_Bezier));
    if (!small)
        return 0;
    list->bez = small;
    list->max = list->num;
    return 1;
}

void FreeBezlist(Bezlist* list)
{
    if (!list)
        return;
    for (int i = 0; i < list->num; ++i)
        std::free(list->bez[i].cv);
    std::free(list->bez);
    *list = Bezlist{};
}

int AddNkSplineToBezlist(Bezlist* list, const NK_SPLINE* bs)
{
    HR_Nurb c = {};
    if (!NkSplineToNurb(&c, bs))
        return 0;
    const int r = AddNurbToBezlist(list, &c);
    FreeNurb(&c);
    return r;
}

int AddNkCurveToBezlist(Bezlist* list, NK_CURVE* crv)
{
    if (!list || !crv || !crv->bs0)
        return 0;
    int r = 1;
    NK_SPLINE* bs = crv->bs0;
    do {
        // The call stands before r so that one failed spline does not stop the others from being
        // added; the result is still 0.
        r = AddNkSplineToBezlist(list, bs) && r;
        bs = bs->next;
    } while (bs && bs != crv->bs0);
    return r;
}

// The constant-parameter density of the face's scene object.
static int face_density(NK_FACE* face)
{
    const Header* h = GetNkObjectHeader(face);
    return h ? ((const NkObjectHeader*)h)->density : 0;
}

typedef void (*SplineSink)(void* user, NK_SPLINE* bs);

// Calls sink with every spline of every iso-curve the density asks for.
static int face_iso_curves(NK_FACE* face, SplineSink sink, void* user)
{
    // Curves are handed on one direction at a time, and sink sees each spline only for the
    // duration of its call.
    int n[2] = {0, 0};
    if (nk_nspans2(face, &n[0], &n[1]) < 0)
        return -1;
    // A negative density counts as 0, the same as a face without a header.
    const int d = std::max(face_density(face), 0);
    std::vector<double> b[2] = {std::vector<double>((size_t)std::max(n[0], 0) + 1),
                                std::vector<double>((size_t)std::max(n[1], 0) + 1)};
    bool have_breaks = false;
    for (int dir = 0; dir < 2; ++dir) {
        if (n[dir] < 1 || (d == 0 && n[dir] == 1))
            continue;
        if (!have_breaks) {
            if (nk_spans2(face, b[0].data(), b[1].data()) < 0)
                return -1;
            have_breaks = true;
        }
        // Density 0 gives just the inner span boundaries, density 1 adds a middle curve when there
        // is a single span, and higher values cut each span into d parts. Three spans at density 2
        // give 3 * 2 - 1 = 5 curves.
        const int s = d < 1 ? 1 : d == 1 ? (n[dir] == 1 ? 2 : 1) : d;
        for (int j = 0; j < n[dir]; ++j) {
            const double step = (b[dir][(size_t)j + 1] - b[dir][(size_t)j]) / s;
            double t = b[dir][(size_t)j];
            for (int k = 0; k < s; ++k, t += step) {
                // The first parameter is the face's lower limit and is left out; the upper limit
                // is never reached because k stops short of s.
                if (j == 0 && k == 0)
                    continue;
                void* iso = nk_split2(face, t, dir + 1);
                if (!iso)
                    continue;
                if (nk_ob_rec(iso) == NK_SPLINE_ID) {
                    sink(user, (NK_SPLINE*)iso);
                } else if (nk_ob_rec(iso) == NK_CURVE_ID && ((NK_CURVE*)iso)->bs0) {
                    NK_SPLINE* first = ((NK_CURVE*)iso)->bs0;
                    NK_SPLINE* bs = first;
                    do {
                        sink(user, bs);
                        bs = bs->next;
                    } while (bs && bs != first);
                }
                // The iso-curve goes away here together with its splines, so a sink must convert
                // what it wants to keep.
                nk_free(&iso);
            }
        }
    }
    return 0;
}

static void sink_bezlist(void* user, NK_SPLINE* bs)
{
    AddNkSplineToBezlist((Bezlist*)user, bs);
}

static void sink_list(void* user, NK_SPLINE* bs)
{
    HR_Nurb c = {};
    // The arrays are freed only when the list refuses the record; otherwise they go with the
    // list's element.
    if (NkSplineToNurb(&c, bs) && !AddToList((List*)user, &c))
        FreeNurb(&c);
}

// Returns 0 on success and -1 on failure, unlike GetNurbListFromNKFace, which returns 1 and 0.
int AddFaceIsoCurvesToBezlist(Bezlist* list, NK_FACE* face)
{
    if (!list || !face)
        return -1;
    return face_iso_curves(face, sink_bezlist, list);
}

int GetNurbListFromNKFace(List* list, NK_FACE* face)
{
    // The elements are stored as HR_Nurb records, so a list set up for another size is refused
    // before anything is added.
    if (!list || list->element_size != (int)sizeof(HR_Nurb)) {
        MessageBox(nullptr, "Call InitList before GetNurbListFromNKFace() !", "", MB_OK);
        return 0;
    }
    return face && face_iso_curves(face, sink_list, list) == 0 ? 1 : 0;
}

static int add_line(int x0, int y0, int x1, int y1, double, double, void* data)
{
    // Screen coordinates are narrowed to 16 bits, so they have to lie within -32768..32767.
    const ScreenSegment seg = {(int16_t)x0, (int16_t)y0, (int16_t)x1, (int16_t)y1};
    AddDlistLine((Dlist*)data, &seg);
    return 0;
}

void AddBezierToDlist(Dlist* dl, const HR_Bezier* bez, Viewport* vp, const double* matrix,
                      double flatness)
{
    if (!dl || !bez || !bez->cv || !vp || !matrix)
        return;
    // Neither dim nor is_rat is passed on, so the control points must have the four-number layout
    // that add_span produces.
    FlattenBezier(bez->cv, bez->order, vp, matrix, flatness, add_line, dl);
}

// The spans go through a temporary list that owns their control points until they are drawn. A
// null curve leaves it empty and draws nothing.
void AddNurbToDlist(const HR_Nurb* curve, Dlist* dl, Viewport* vp, const double* matrix,
                    double flatness)
{
    Bezlist tmp = {};
    AddNurbToBezlist(&tmp, curve);
    for (int i = 0; i < tmp.num; ++i)
        AddBezierToDlist(dl, &tmp.bez[i], vp, matrix, flatness);
    FreeBezlist(&tmp);
}
