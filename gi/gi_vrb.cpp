// gi_vrb.cpp: variable-radius blends. The radius function asked along an
// edge or curve; half tubes swept around a rail curve, cut with the two
// surfaces into rails that the rail fitting spans ("vrbe", "vrbf"); the
// swept form "vrbfs" with its modes ("vrbmode"); the debug switches
// ("vrbdebug"); and "blndf", the blend between two curves on faces.
#include "gi/gi.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// ---- radius function ----------------------------------------------------------------

namespace {

// Holds the last radius answered, so each prompt of a dialog starts from the previous answer.
// GI_GetRadiusFunction resets it to 0 on entry, which keeps one edge's radii from leaking into the
// next edge's dialog.
double WorkingRadius = 0;  // shared by the prompts of one radius dialog

// Compares instead of returning a cast difference: parameters 0.2 and 0.7 differ by -0.5, which
// would truncate to 0 and count as equal.
int CompareEntries(const void* a, const void* b)
{
    const double x = ((const RadiusEntry*)a)->t, y = ((const RadiusEntry*)b)->t;
    return x < y ? -1 : x > y ? 1 : 0;
}

// Builds a degree 1 function from just two entries, with first.r at first.t and last.r at last.t.
// It serves the two-entry case and is also the fallback when the cubic can't be built. The caller
// owns the result; null means the allocation was incomplete, and a partly built spline has been
// freed.
NK_SPLINE* LinearFunction(const RadiusEntry& first, const RadiusEntry& last)
{
    NK_SPLINE* bs = nk_bs_bez_new(1, 0, 0, 1);
    if (!bs || !bs->node0 || !bs->noden || !bs->node0->Pw || !bs->noden->Pw) {
        if (bs) nk_free((void**)&bs);
        return nullptr;
    }
    *bs->node0->t = first.t;
    *bs->noden->t = last.t;
    bs->node0->Pw[0] = first.r;
    bs->noden->Pw[0] = last.r;
    return bs;
}

}  // namespace

// Interpolates the entries with a piecewise cubic whose slope is chosen at each entry. The entries
// must be sorted by t with no two equal, because the end slopes divide by the gap to the
// neighbour. Fewer than two entries give null. The caller owns the returned spline.
NK_SPLINE* GI_MakeRadiusFunction(int closed, int n, const RadiusEntry* entries)
{
    if (n < 2 || !entries) return nullptr;
    // At most 32 entries are used. With more, the first 31 and the very last are kept, so the
    // function still ends at the right parameter: 40 entries become numbers 0 to 30 and 39.
    std::vector<RadiusEntry> e(entries, entries + std::min(n, 32));
    if (n > 32) e[31] = entries[n - 1];
    n = (int)e.size();
    if (n == 2) return LinearFunction(e[0], e[1]);
    std::vector<double> slope(n);
    for (int i = 1; i + 1 < n; i++) {
        const double r = e[i].r, a = e[i - 1].r, b = e[i + 1].r;
        // Level with a neighbour or at a local extremum the function stays
        // flat there, so it never overshoots the radii given.
        if (r == a || r == b || (r <= a && r <= b) || (r >= a && r >= b)) {
            slope[i] = 0;
            continue;
        }
        double den = e[i + 1].t - e[i - 1].t;
        if (den < 0) den = 1;
        // The slope is that of the chord between the two neighbours. With radii 1, 2, 4 at t = 0,
        // 1, 3 the middle slope is (4 - 1) / (3 - 0) = 1.
        slope[i] = (b - a) / den;
    }
    // An end has one neighbour, so its slope is twice that of the chord to it. For radii 1, 2, 4
    // at t = 0, 1, 3 both ends get 2: 2 * (2 - 1) / 1 and 2 * (4 - 2) / 2.
    slope[0] = 2 * (e[1].r - e[0].r) / (e[1].t - e[0].t);
    slope[n - 1] = 2 * (e[n - 1].r - e[n - 2].r) / (e[n - 1].t - e[n - 2].t);
    // On a closed edge the start and the end are one point, so both must have one slope or the
    // radius would kink at the seam. Slopes of opposite sign, or one that is zero, become 0 as at
    // a local extremum; slopes 2 and 4 both become 3.
    if (closed) {
        if ((slope[0] <= 0 && slope[n - 1] >= 0) || (slope[0] >= 0 && slope[n - 1] <= 0)) {
            slope[0] = slope[n - 1] = 0;
        } else {
            slope[0] = slope[n - 1] = (slope[0] + slope[n - 1]) / 2;
        }
    }
    // Each entry gives two control values, its radius and its slope. The knot vector has 3 + 2 *
    // (n - 2) + 3 = 2n + 2 values: three entries give 6 control values and 8 knots. The doubled
    // interior knots leave the slope continuous while the second derivative may jump.
    const int cv_count = 2 * n;
    double* cv = (double*)std::malloc(sizeof(double) * cv_count);
    double* knot = (double*)std::malloc(sizeof(double) * (cv_count + 2));
    NK_SPLINE* bs = nullptr;
    if (cv && knot) {
        int k = 0;
        for (int i = 0; i < 3; i++) knot[k++] = e[0].t;
        for (int i = 1; i + 1 < n; i++) knot[k++] = e[i].t, knot[k++] = e[i].t;
        for (int i = 0; i < 3; i++) knot[k++] = e[n - 1].t;
        // The array first holds radius and slope pairs; the Hermite conversion then works on the
        // same array, which is afterwards handed on as the control values of the cubic.
        for (int i = 0; i < n; i++) cv[2 * i] = e[i].r, cv[2 * i + 1] = slope[i];
        if (HR_CubicNurbFromHermite(1, cv_count, knot, cv) == 0) {
            HR_Nurb c = {1, 0, 4, cv_count, cv, knot};
            if (HR_ConvertNurbToNK_SPLINE(&c, &bs) != 0) bs = nullptr;
        }
    }
    std::free(cv);
    std::free(knot);
    // If memory or a conversion fails, the blend still gets a usable function, but the radii
    // between the first and the last entry are dropped.
    return bs ? bs : LinearFunction(e[0], e[n - 1]);
}

// Asks one radius at a point of the object. With pick set the user chooses the point and *t
// receives its parameter; otherwise *t must already be set. *r is both input and output: a
// positive value on entry sets the last flag of the distance prompt. The code of a pick or prompt
// that fails or ends goes back unchanged, so the caller can tell them apart.
int GI_AskRadiusAt(const char* prompt, void* object, int pick, double* t, double* r)
{
    double P[3];
    if (pick) {
        const int rc = GI_PickPointOnObject("Point on edge  ", object, t, P);
        if (rc != 0) return rc;
    }
    if (nk_eval1_0(*t, object, P) < 0) return -1;
    return GI_GetDistance(prompt, P, 1, 0.0, 0, 0.0, 0, *r > 0 ? 1 : 0, r);
}

// Collects entries at both ends of the domain and at picked points, sorts them, drops equal
// parameters and passes the rest to GI_MakeRadiusFunction. *function stays null unless 0 is
// returned, and the caller then owns it. The function is made over the object's own domain;
// GI_BuildVrbBlend later maps it to the rail's.
int GI_GetRadiusFunction(void* object, NK_SPLINE** function)
{
    *function = nullptr;
    GI_HighlightObject(object);
    double dom[2], P0[3], P1[3];
    if (nk_domain(object, dom) < 0 || nk_eval1_0(dom[0], object, P0) < 0 ||
        nk_eval1_0(dom[1], object, P1) < 0)
        return -1;
    // The tolerance is a squared distance, so the ends count as one point when they are within
    // 1e-6 of each other. A closed object then gets one question for both ends.
    const int closed = HR_IsNearPoint(3, P0, P1, 1e-12) ? 1 : 0;
    WorkingRadius = 0;
    std::vector<RadiusEntry> table;
    RadiusEntry end = {dom[1], 0};
    double t = dom[0];
    int rc = 0;
    if (closed) {
        rc = GI_AskRadiusAt("Start/End radius", object, 0, &t, &WorkingRadius);
        if (rc != 0) return rc;
        table.push_back({dom[0], WorkingRadius});
        end.r = WorkingRadius;
    } else {
        rc = GI_AskRadiusAt("Start radius", object, 0, &t, &WorkingRadius);
        if (rc != 0) return rc;
        table.push_back({dom[0], WorkingRadius});
        t = dom[1];
        rc = GI_AskRadiusAt("End radius", object, 0, &t, &WorkingRadius);
        if (rc != 0) return rc;
        end.r = WorkingRadius;
    }
    bool positive = table[0].r > 0 || end.r > 0;
    // The table holds at most 30 entries here, the start radius and 29 picks. The end entry added
    // later makes 31, which stays below the 32 that GI_MakeRadiusFunction can use, so no pick is
    // lost. Code 1 from the prompt ends the loop normally; other nonzero codes abandon the dialog.
    while (table.size() + 1 <= 30 && rc == 0) {
        t = dom[0];
        rc = GI_AskRadiusAt("Blend radius at this point", object, 1, &t, &WorkingRadius);
        if (rc == 0) {
            table.push_back({t, WorkingRadius});
            positive = positive || WorkingRadius > 0;
        } else if (rc != 1) {
            return rc;
        }
    }
    if (!positive) GI_Printf("At least one non-zero radius needed.");
    table.push_back(end);
    // Points can be picked in any order along the edge, while the knots built from them must
    // increase.
    HR_HeapSort(table.data(), table.size(), sizeof(RadiusEntry), CompareEntries);
    std::vector<RadiusEntry> kept;
    for (const RadiusEntry& e : table) {
        // Two entries at exactly the same parameter would make a zero gap and a division by zero
        // in the slopes, so the one that sorts later replaces the earlier.
        if (!kept.empty() && kept.back().t == e.t) kept.pop_back();
        kept.push_back(e);
    }
    *function = GI_MakeRadiusFunction(closed, (int)kept.size(), kept.data());
    if (!*function) {
        GI_Printf("Unable to create a radius function.");
        return -1;
    }
    // GI_BuildVrbBlend reads the smallest radius from this box to choose how finely to divide the
    // tube.
    nk_set_bs_box(*function);
    return 0;
}

// ---- half tubes, rails and the blend builder -----------------------------------------

int VrbDebugWord = 0;

namespace {

const double kPi = 3.14159265358979323846;

void FreeSpline(NK_SPLINE** bs)
{
    if (*bs) nk_free((void**)bs);
    *bs = nullptr;
}
void FreeSurface(NK_SURFACE** s)
{
    if (*s) nk_free((void**)s);
    *s = nullptr;
}
void Cross3(const double* a, const double* b, double* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}
double Dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Scales v to length 1 in place. A zero, infinite or NaN length returns false and leaves v as it
// was; the negated test is what catches NaN.
bool Unit3(double* v)
{
    const double l = std::sqrt(Dot3(v, v));
    if (!(l > 0) || !std::isfinite(l)) return false;
    v[0] /= l, v[1] /= l, v[2] /= l;
    return true;
}

// The 3-D curve of a rail on srf over its whole domain, or null.
NK_SPLINE* RailCurve3D(NK_SPLINE* rail, NK_SURFACE* srf, double tol)
{
    double d[2];
    NK_SPLINE* out = nullptr;
    if (!rail || nk_domain(rail, d) < 0) return nullptr;
    // The fit covers the full domain d[0] to d[1]. A failed fit may leave a partial curve, which
    // is freed so that callers only have to test for null. A returned curve belongs to the caller.
    if (nk_fit_edge(rail, srf, d[0], nullptr, nullptr, d[1], nullptr, nullptr, tol, 8, &out) < 0)
        FreeSpline(&out);
    return out;
}

// Adds a copy of a debug object to the scene after its line.
void ShowDebug(void* ob, const char* line)
{
    // The scene gets a copy because GI_BuildVrbBlend frees its own tubes before it returns.
    void* copy = ob ? nk_copy(ob) : nullptr;
    if (!copy) return;
    GI_Printf("%s", line);
    GI_AddObjectAndUpdate(&copy, nullptr);
}

// Brings the end angle within pi of the start angle; their mean.
double MeanAngle(double a0, double a1)
{
    while (a1 - a0 > kPi) a1 -= 2 * kPi;
    while (a1 - a0 < -kPi) a1 += 2 * kPi;
    // Angles of 170 and -170 degrees show why the wrap is needed: the second becomes 190 and the
    // mean is 180, where a plain average would give 0, the opposite direction.
    return (a0 + a1) / 2;
}

// Splits the rail at t keeping the part before t (keep_before) or after
// it; unchanged when the split gives nothing.
void SplitRail(NK_SPLINE** rail, double t, bool keep_before)
{
    // The split returns the part before t as a new spline linked into the same ring, while *rail
    // remains the part after t. The new part must be unlinked and closed on itself before one of
    // the two is freed, or the other would keep pointers to freed memory.
    NK_SPLINE* before = nk_bs_split_at(*rail, t);
    if (!before || before == *rail) return;
    before->next->prev = before->prev;
    before->prev->next = before->next;
    before->next = before->prev = before;
    if (keep_before) std::swap(before, *rail);
    FreeSpline(&before);
}

// Makes a blend that nearly closes around its rail closed in v: its first
// and last cross-sections are set to their midpoints.
void CloseBlend(NK_SURFACE** blend, double fit)
{
    NK_SURFACE* s = *blend;
    // Handles only a single cubic span in u, so that the four control rows are the section's
    // control points, and only a surface still open in v. Others are left alone, as are rational
    // ones, whose coordinates can't simply be averaged.
    if (!s || s->mu != 3 || nk_srf_nspan_u(s) != 1 || s->formv != 0) return;
    HR_NurbSrf h = {};
    if (HR_ConvertNK_SURFACEToNurbSrf(s, &h) != 0 || h.is_rat || h.cv_count[0] != 4) {
        std::free(h.cv), std::free(h.knot[0]), std::free(h.knot[1]);
        return;
    }
    const int nv = h.cv_count[1], g = h.dim;
    bool close = true;
    for (int i = 0; i < 4 && close; i++) {
        const double* P = h.cv + ((size_t)i * nv) * g;
        const double* Q = h.cv + ((size_t)i * nv + nv - 1) * g;
        // Rows 0 and 3 are the blend's edges on the two surfaces and must already meet within 2 *
        // fit. The inner rows only shape the section and may differ by 25 * fit. With fit 0.005
        // the limits are 0.01 and 0.125; they are squared for the comparison.
        const double lim = (i == 0 || i == 3) ? 2 * fit : 25 * fit;
        close = HR_IsNearPoint(3, P, Q, lim * lim) != 0;
    }
    NK_SURFACE* out = nullptr;
    if (close) {
        for (int i = 0; i < 4; i++) {
            double* P = h.cv + ((size_t)i * nv) * g;
            double* Q = h.cv + ((size_t)i * nv + nv - 1) * g;
            for (int k = 0; k < 3; k++) P[k] = Q[k] = (P[k] + Q[k]) / 2;
        }
        // The old blend is given up only once the closed one exists, so a failed conversion leaves
        // the caller's surface in place.
        if (HR_ConvertNurbSrfToNK_SURFACE(&h, &out) == 0 && out) {
            out->formv = 1;
            FreeSurface(blend);
            *blend = out;
        }
    }
    std::free(h.cv), std::free(h.knot[0]), std::free(h.knot[1]);
}

}  // namespace

int GI_VrbAngleDivisions(double rmin, double fit)
{
    double c = rmin < 2.220446049250313e-16 ? -1.0 : 1.0 - fit / rmin;
    c = std::clamp(c, -1.0, 1.0);
    const double half = std::acos(c);
    double m = half > 0 ? std::ceil(kPi / (2 * half)) : 10;
    // The result stays within 3 to 10. A zero radius gives half = pi and thus 1, which is raised
    // to 3; a zero fit gives a zero angle and takes 10. The negated comparison also turns NaN into
    // 3.
    if (!(m >= 3)) m = 3;
    if (m > 10) m = 10;
    return (int)m;
}

// Chooses the number of grid points along the rail from the complexity of the inputs: spans plus m
// of the rail and the radius function added together, or the larger need of either surface. A rail
// with 4 spans and m 3 and a radius with 1 span and m 1 give 8 + 2 = 10. The limits 5 and 25 bound
// the cost of the fit.
int GI_VrbGridSize(NK_SPLINE* c, NK_SPLINE* radius, NK_SURFACE* A, NK_SURFACE* B)
{
    int n = nk_nspans1(c) + c->m + 1 + nk_nspans1(radius) + radius->m;
    for (NK_SURFACE* s : {A, B}) {
        n = std::max(n, nk_srf_nspan_u(s) + s->mu);
        n = std::max(n, nk_srf_nspan_v(s) + s->mv);
    }
    return std::clamp(n, 5, 25);
}

// Builds the frame at a point of a parameter-space curve: P on the surface, unit normal N, and Bn
// = T x N, which lies in the tangent plane across the curve. The different negative codes tell
// which step failed. The angles of GI_TubeAngleAt are measured in this frame.
int GI_EdgeFrameAt(NK_SPLINE* crv, NK_SURFACE* srf, double t, double* P, double* Bn, double* N)
{
    double uv[3] = {0, 0, 0}, duv[3] = {0, 0, 0}, K[3];
    if (nk_tan_crvtr1(t, crv, 1, uv, duv, K) < 0) return -1;
    double Su[3], Sv[3];
    if (nk_eval2_nrm_d(uv[0], uv[1], srf, 1, P, Su, Sv, N) < 0) return -2;
    double T[3];
    // By the chain rule the curve's direction in space is its uv direction carried through the
    // surface's partial derivatives. Its length has no meaning here, so it is normalised; a zero
    // result means the surface or the curve is degenerate at this point.
    for (int k = 0; k < 3; k++) T[k] = duv[0] * Su[k] + duv[1] * Sv[k];
    if (!Unit3(T)) return -3;
    Cross3(T, N, Bn);
    if (!Unit3(Bn)) return -4;
    return 0;
}

// Measures the direction opposite to B's normal in the frame of GI_EdgeFrameAt, where 0 lies along
// Bn and pi/2 along N. If B's normal is -N, the two arguments are 1 and 0 and the angle is pi/2.
// The result lies between -pi and pi, so values along one rail may jump and need MeanAngle.
int GI_TubeAngleAt(const double* Bn, const double* N, NK_SURFACE* srfB, const double* uv,
                   double* angle)
{
    double NB[3];
    if (nk_eval2_nrm(uv[0], uv[1], srfB, 1, NB) < 0) return -1;
    *angle = std::atan2(-Dot3(NB, N), -Dot3(NB, Bn));
    return 0;
}

// Intersects a surface with its half tube and returns the crossing as a parameter-space curve on
// srf, owned by the caller. On failure *rail stays null. Along the result the parameter is the
// tube's own t, and it increases.
int GI_TubeRail(NK_SURFACE* srf, NK_SURFACE* tube, double eps, double fit, NK_SPLINE** rail)
{
    *rail = nullptr;
    NK_XSS_HEADER* X = nk_bld_xss_header(srf, tube, eps, fit, nullptr, nullptr, nullptr);
    if (!X) return -1;
    int err = 0;
    nk_x_srf_srf_eps(X, 0, 1, &err);
    if (err) {
        nk_free((void**)&X);
        return -1;
    }
    NK_XSS_CSEG* best = nullptr;
    double longest = -1;
    if (NK_XSS_CSEG* s = X->cseg0) {
        // The segments form a ring. The one whose curve on the tube has the longest domain is
        // taken, which passes over short stray crossings; segments lacking either parameter curve
        // don't count.
        do {
            double d[2];
            if (s->pcrvA && s->pcrvB && nk_domain(s->pcrvB, d) >= 0 && d[1] - d[0] > longest) {
                longest = d[1] - d[0];
                best = s;
            }
            s = s->next;
        } while (s && s != X->cseg0);
    }
    NK_CURVE* on_srf = best ? best->pcrvA : nullptr;
    NK_CURVE* on_tube = best ? best->pcrvB : nullptr;
    // The two curves are detached before the header is freed, since they would otherwise go with
    // it.
    if (best) best->pcrvA = best->pcrvB = nullptr;
    nk_free((void**)&X);
    auto fail = [&]() {
        if (on_srf) nk_free((void**)&on_srf);
        if (on_tube) nk_free((void**)&on_tube);
        return -1;
    };
    if (!on_srf || !on_tube) return fail();
    if (on_srf->form == -1) nk_set_crv_form(on_srf);
    if (on_tube->form == -1) nk_set_crv_form(on_tube);
    if (on_srf->form == -1 || on_tube->form == -1) return fail();
    double d[2], P0[3] = {0, 0, 0}, P1[3] = {0, 0, 0};
    if (nk_domain(on_tube, d) < 0 || nk_eval1_0(d[0], on_tube, P0) < 0 ||
        nk_eval1_0(d[1], on_tube, P1) < 0)
        return fail();
    // P0[0] and P1[0] are tube parameters along the rail. Both curves are reversed together, as
    // they share one parameter and the loop below looks up points of one by knots of the other.
    // Increasing values are needed because they become knots.
    if (P1[0] < P0[0]) {
        nk_crv_rev(on_srf);
        nk_crv_rev(on_tube);
    }
    NK_SPLINE* bs = nk_crv_to_bs(on_srf);
    if (!bs) return fail();
    // With every span its own Bezier piece, a knot can be moved without changing the curve's
    // shape. Between knots the new parameter runs linearly, so it equals the tube's t exactly at
    // the knots and closely between them.
    nk_bs_to_bez(bs);
    // The rail takes the tube's parameter t: both rails then share it.
    NK_KNOT* last = nullptr;
    for (NK_NODE* n = nk_bs_head_node(bs); n; n = n->next) {
        // Nodes of a multiple knot share one stored value. After the first of them the value is
        // already a tube parameter, and looking it up again on on_tube would give a wrong result,
        // so repeated pointers are skipped.
        if (!n->t || n->t == last) continue;
        last = n->t;
        double Q[3] = {0, 0, 0};
        if (nk_eval1_0(*n->t, on_tube, Q) < 0) {
            FreeSpline(&bs);
            return fail();
        }
        *n->t = Q[0];
    }
    nk_set_bs_box(bs);
    // Used here as cleanup: it frees the two intersection curves, and its -1 is ignored because
    // the rail in bs is complete.
    fail();
    *rail = bs;
    return 0;
}

// Sweeps one half tube for each surface around the rail c, intersects each tube with its surface
// to get the rails, cuts both rails to their common parameter range and fits the blend. The
// outputs asked for belong to the caller, even after a nonzero code: -4 can still hand out rail A.
// A return of 0 doesn't promise a blend, so callers test the pointers.
int GI_BuildVrbBlend(NK_SURFACE* A, NK_SURFACE* B, int flagA, int flagB, double angA, double angB,
                     double eps, double fit, double angtol, NK_SPLINE* c, NK_SPLINE* radius,
                     NK_SPLINE** railA_out, NK_SPLINE** railB_out, NK_SURFACE** blend_out)
{
    if (railA_out) *railA_out = nullptr;
    if (railB_out) *railB_out = nullptr;
    if (blend_out) *blend_out = nullptr;
    flagA = flagA ? 1 : 0;
    flagB = flagB ? 1 : 0;
    double d[2];
    if (!A || !B || !c || !radius || nk_domain(c, d) < 0) return -1;
    // The radius function was made over the edge's or curve's own domain. It must have the rail's
    // domain, since the tubes read both at the same t; this changes the caller's spline.
    nk_bs_reparam(radius, d[0], d[1]);
    // Both tubes take surface A because c is a curve in A's parameter space. They differ only in
    // their start angle, and each covers half a turn from there.
    NK_SURFACE* tubeA = nk_half_tube(A, c, 0, radius, 0, angA, angA + kPi);
    if (!tubeA) return -1;
    NK_SURFACE* tubeB = nk_half_tube(A, c, 0, radius, 0, angB, angB + kPi);
    if (!tubeB) {
        FreeSurface(&tubeA);
        return -2;
    }
    const int n = GI_VrbGridSize(c, radius, A, B);
    if (!radius->box) nk_set_bs_box(radius);
    const double rmin = radius->box ? radius->box->min[0] : 0;
    const int m = GI_VrbAngleDivisions(rmin, fit);
    NK_SURFACE* fitA = nk_srf_to_bcub(tubeA, n, m);
    NK_SURFACE* fitB = nk_srf_to_bcub(tubeB, n, m);
    int code = 0;
    NK_SPLINE* rails[2] = {nullptr, nullptr};
    NK_SURFACE* blend = nullptr;
    if (fitA && fitB) {
        if (VrbDebugWord & 1) ShowDebug(fitA, "srfA half tube");
        if (VrbDebugWord & 2) ShowDebug(fitB, "srfB half tube");
        if (GI_TubeRail(A, fitA, eps, fit, &rails[0]) != 0) code = -3;
        else if (GI_TubeRail(B, fitB, eps, fit, &rails[1]) != 0) code = -4;
        for (int i = 0; i < 2 && code == 0; i++) {
            // Bits 4 and 8 show rails A and B, just as bits 1 and 2 show the tubes above;
            // GI_VrbDebug sets them in that order.
            if (!(VrbDebugWord & (4 << i))) continue;
            double rd[2];
            nk_domain(rails[i], rd);
            NK_SPLINE* c3 = RailCurve3D(rails[i], i == 0 ? A : B, 0.001);
            if (!c3) continue;
            char line[128];
            std::snprintf(line, sizeof line, "rail%c domain = %g to %g", i == 0 ? 'A' : 'B', rd[0],
                          rd[1]);
            GI_Printf("%s", line);
            void* ob = c3;
            GI_AddObjectAndUpdate(&ob, nullptr);
        }
        double ra[2], rb[2];
        if (code == 0 && nk_domain(rails[0], ra) >= 0 && nk_domain(rails[1], rb) >= 0) {
            // The rails share the parameter t, but either may stop earlier than the other. The fit
            // needs matching points on both, so they are cut to the overlap: domains 0 to 10 and 1
            // to 9.5 both become 1 to 9.5. Without an overlap there is no blend and the rails stay
            // uncut.
            const double lo = std::max(ra[0], rb[0]), hi = std::min(ra[1], rb[1]);
            if (lo < hi) {
                for (NK_SPLINE*& r : rails) {
                    double rd[2];
                    if (nk_domain(r, rd) >= 0 && rd[0] < lo) SplitRail(&r, lo, false);
                    if (nk_domain(r, rd) >= 0 && rd[1] > hi) SplitRail(&r, hi, true);
                }
                if (blend_out) {
                    // The fitting works on wrapped copies: the rails stay ours.
                    NK_CURVE* ca = nk_bs_to_crv((NK_SPLINE*)nk_copy(rails[0]));
                    NK_CURVE* cb = nk_bs_to_crv((NK_SPLINE*)nk_copy(rails[1]));
                    if (ca && cb) blend = GI_FitRailBlend(A, B, ca, cb, flagA, flagB, fit, angtol);
                    for (NK_CURVE* w : {ca, cb})
                        if (w) nk_free((void**)&w);
                    CloseBlend(&blend, fit);
                }
            }
        }
    }
    // Pointers handed out are cleared here so that the frees below release only what the caller
    // didn't ask for.
    if (railA_out) *railA_out = rails[0], rails[0] = nullptr;
    if (railB_out) *railB_out = rails[1], rails[1] = nullptr;
    if (blend_out) *blend_out = blend, blend = nullptr;
    FreeSurface(&blend);
    FreeSpline(&rails[0]);
    FreeSpline(&rails[1]);
    FreeSurface(&fitA);
    FreeSurface(&fitB);
    FreeSurface(&tubeA);
    FreeSurface(&tubeB);
    return code;
}

// ---- "vrbe" and "vrbdebug" ----------------------------------------------------------

namespace {

// eps, fit and the halved angle tolerance in radians, as the blends use them.
void VrbTolerances(double* eps, double* fit, double* ang)
{
    // The queries write over these starting values. With a distance tolerance of 0.01 and 1.5
    // degrees the blends use a fit of 0.005 and an angle of about 0.0131 radians.
    double tol = 0.01, deg = 1.5;
    *eps = 0.001;
    nk_get_isect_tol(eps);
    nk_get_dist_tol(&tol);
    nk_get_ang_tol(&deg);
    *fit = tol / 2;
    *ang = deg * kPi / 180 / 2;
}

// The angle of surface B seen from the rail's frame at parameter t.
int AngleAt(NK_SPLINE* c, NK_SURFACE* A, NK_SURFACE* B, double t, const double* uvB,
            double* angle)
{
    double P[3], Bn[3], N[3];
    if (GI_EdgeFrameAt(c, A, t, P, Bn, N) != 0) return -1;
    return GI_TubeAngleAt(Bn, N, B, uvB, angle);
}

}  // namespace

// Blends along an edge shared by two faces. The picked side gives surface A and the rail, its twin
// gives surface B. Each exit after the conversion frees the rail and the radius function; the
// scene receives only the blend. Returns 1 when a blend was added.
int GI_VrbEdge(void)
{
    GI_BeginCommand();
    void* ob = nullptr;
    if (GI_PickOne(nullptr, 2, 0x400, &ob, nullptr) != 0 || nk_ob_rec(ob) != NK_TEDGE_ID)
        return GI_CancelCommand();
    NK_TEDGE* te = (NK_TEDGE*)ob;
    NK_TEDGE* twin = te->twin;
    NK_FACE* fa = te->owner ? te->owner->owner : nullptr;
    NK_FACE* fb = twin && twin->owner ? twin->owner->owner : nullptr;
    if (!fa || !fb || !te->pedge || !twin->pedge) return GI_CancelCommand();
    NK_SURFACE* A = fa->srf;
    NK_SURFACE* B = fb->srf;
    NK_SPLINE* c = nk_crv_to_bs(te->pedge);
    // Two different surfaces are needed; an edge joining a surface to itself, such as a seam, is
    // refused.
    if (!c || !A || !B || A == B) {
        FreeSpline(&c);
        return GI_CancelCommand();
    }
    // Tells whether the two parameter curves run the same way along the edge. If they do, the
    // start of one matches the start of the other; if not, the start matches the twin's end. tw[0]
    // and tw[1] thus hold B's uv at the rail's start and end.
    const int same = te->revedge == twin->revedge ? 1 : 0;
    double td[2], tw[2][3] = {{0, 0, 0}, {0, 0, 0}}, cd[2];
    if (nk_domain(twin->pedge, td) < 0 || nk_eval1_0(same ? td[0] : td[1], twin->pedge, tw[0]) < 0 ||
        nk_eval1_0(same ? td[1] : td[0], twin->pedge, tw[1]) < 0 || nk_domain(c, cd) < 0) {
        FreeSpline(&c);
        return GI_CancelCommand();
    }
    NK_SPLINE* radius = nullptr;
    if (GI_GetRadiusFunction(te, &radius) != 0) {
        FreeSpline(&c);
        return GI_CancelCommand();
    }
    double eps, fit, ang, a0, a1;
    VrbTolerances(&eps, &fit, &ang);
    if (AngleAt(c, A, B, cd[0], tw[0], &a0) != 0 || AngleAt(c, A, B, cd[1], tw[1], &a1) != 0) {
        FreeSpline(&c);
        FreeSpline(&radius);
        return GI_CancelCommand();
    }
    // Tube B has one start angle for the whole rail, so the angles at the two ends are averaged.
    // Twins running the same way need the opposite half of the tube, hence the added pi, and the
    // same flag goes to the fit for side B.
    const double mid = MeanAngle(a0, a1) + (same ? kPi : 0);
    NK_SURFACE* blend = nullptr;
    GI_BuildVrbBlend(A, B, 0, same, kPi / 2, mid, eps, fit, ang, c, radius, nullptr, nullptr,
                     &blend);
    FreeSpline(&c);
    FreeSpline(&radius);
    if (!blend) return GI_CancelCommand();
    void* add = blend;
    GI_AddObjectAndUpdate(&add, nullptr);
    GI_EndCommand();
    return 1;
}

// Asks four yes or no questions and stores answer k as bit k of VrbDebugWord, which
// GI_BuildVrbBlend tests. Answering yes to the first and the last gives 1 + 8 = 9. Leaving the
// dialog early clears all the switches, so no half-set word remains.
int GI_VrbDebug(void)
{
    GI_BeginCommand();
    VrbDebugWord = 0;
    const char* boxes[4] = {"Show tube A", "Show tube B", "Show rail A", "Show rail B"};
    int rc = 0;
    for (int k = 0; k < 4 && rc == 0; k++) {
        int answer = 1;
        rc = GI_YesNo(boxes[k], 1, &answer);
        if (rc == 0 && answer) VrbDebugWord |= 1 << k;
    }
    if (rc != 0) {
        VrbDebugWord = 0;
        return GI_CancelCommand();
    }
    GI_EndCommand();
    return 1;
}

// ---- "vrbf" ---------------------------------------------------------------------------

int GI_PickIntersectionCurve(NK_SURFACE* A, NK_SURFACE* B, double eps, double ftol,
                             NK_CURVE** pcrvA, NK_CURVE** pcrvB, NK_CURVE** crv)
{
    *pcrvA = *pcrvB = *crv = nullptr;
    // Works like the intersection in GI_TubeRail, but the user decides which segment counts. On
    // success the caller owns the three curves. The two parameter curves may be null even then, so
    // the caller has to test them.
    NK_XSS_HEADER* X = nk_bld_xss_header(A, B, eps, ftol, nullptr, nullptr, nullptr);
    if (!X) return -1;
    int err = 0;
    nk_x_srf_srf_eps(X, 0, 1, &err);
    std::vector<NK_XSS_CSEG*> segs;
    if (!err && X->cseg0) {
        NK_XSS_CSEG* s = X->cseg0;
        do {
            if (s->crv && segs.size() < 32) segs.push_back(s);
            s = s->next;
        } while (s && s != X->cseg0);
    }
    // A single segment is taken without a question. With several, up to 32 are offered, and no
    // choice leaves take null, which ends in -1.
    NK_XSS_CSEG* take = segs.size() == 1 ? segs[0] : nullptr;
    if (segs.size() > 1) {
        GI_Printf("Select edge to blend.");
        std::vector<void*> curves;
        for (NK_XSS_CSEG* s : segs) curves.push_back(s->crv);
        std::vector<int> chosen(segs.size(), 0);
        if (GI_ChooseAmongObjects((int)segs.size(), 1, 1, curves.data(), chosen.data()) == 0)
            for (size_t k = 0; k < segs.size() && !take; k++)
                if (chosen[k]) take = segs[k];
    }
    if (take) {
        *crv = take->crv;
        *pcrvA = take->pcrvA;
        *pcrvB = take->pcrvB;
        // Detaching keeps the chosen curves alive when the header and the other segments are freed
        // below.
        take->crv = take->pcrvA = take->pcrvB = nullptr;
    }
    nk_free((void**)&X);
    return *crv ? 0 : -1;
}

// Gathers the input shared by "vrbf" and "vrbfs": two faces, side flags, tube angles, the rail on
// the first face's surface and the radius function. A pick code of -1 is returned as -2, while -1
// itself stands for unusable input. Callers should free rail and radius after any failure, as both
// are null or valid.
int GI_GetVrbFaceInput(NK_FACE** fa, NK_FACE** fb, int* flagA, int* flagB, double* angA,
                       double* angB, NK_SPLINE** rail, NK_SPLINE** radius)
{
    *fa = *fb = nullptr;
    *rail = *radius = nullptr;
    double PA[3], PB[3];
    void* ob = nullptr;
    int rc = GI_PickOne("Select first face", 8, 0, &ob, PA);
    if (rc != 0) return rc == -1 ? -2 : rc;
    if (nk_ob_rec(ob) != NK_FACE_ID) return -1;
    *fa = (NK_FACE*)ob;
    GI_HighlightObject(ob);
    rc = GI_PickOne("Select second face", 8, 0, &ob, PB);
    if (rc != 0) return rc == -1 ? -2 : rc;
    if (nk_ob_rec(ob) != NK_FACE_ID) return -1;
    *fb = (NK_FACE*)ob;
    GI_HighlightObject(ob);
    NK_SURFACE* A = (*fa)->srf;
    NK_SURFACE* B = (*fb)->srf;
    double uv[2], NA[3], NB[3];
    if (nk_srf_pt_param(A, PA, 0, uv) < 0 || nk_eval2_nrm(uv[0], uv[1], A, 1, NA) < 0 ||
        nk_srf_pt_param(B, PB, 0, uv) < 0 || nk_eval2_nrm(uv[0], uv[1], B, 1, NB) < 0)
        return -1;
    *flagA = HR_DotDifference(3, NA, PB, PA) < 0 ? 1 : 0;
    *flagB = HR_DotDifference(3, NB, PA, PB) < 0 ? 1 : 0;
    // Unequal flags trade places, so each side then carries the sign measured against the other
    // surface's normal. Equal flags stay as they are.
    if (*flagA != *flagB) std::swap(*flagA, *flagB);
    double eps = 0.001, ftol = 0.01;
    nk_get_isect_tol(&eps);
    nk_get_dist_tol(&ftol);
    NK_CURVE *pa = nullptr, *pb = nullptr, *c3 = nullptr;
    if (GI_PickIntersectionCurve(A, B, eps, ftol, &pa, &pb, &c3) != 0) return -1;
    double d[2], tw[2][3] = {{0, 0, 0}, {0, 0, 0}};
    if (!pa || !pb || nk_domain(pb, d) < 0 || nk_eval1_0(d[0], pb, tw[0]) < 0 || nk_eval1_0(d[1], pb, tw[1]) < 0)
        rc = -1;
    // The intersection curve is a scene object only while its radii are asked.
    void* shown = c3;
    if (rc == 0 && GI_AddObjectAndUpdate(&shown, nullptr) == 0) {
        rc = GI_GetRadiusFunction(c3, radius);
        GI_DeleteObjectAndRedraw(&shown);
    } else {
        if (c3) nk_free((void**)&c3);
        if (rc == 0) rc = -1;
    }
    // The rail is a spline of its own made from the curve on the first surface, so both parameter
    // curves can be freed right after it.
    if (rc == 0) *rail = nk_crv_to_bs(pa);
    if (pa) nk_free((void**)&pa);
    if (pb) nk_free((void**)&pb);
    if (rc != 0) return rc;
    // The curves of one intersection segment run together, so B's uv at the start and end belong
    // to the rail's two ends without the reversal test that GI_VrbEdge needs.
    double cd[2], a0, a1;
    if (!*rail || nk_domain(*rail, cd) < 0 || AngleAt(*rail, A, B, cd[0], tw[0], &a0) != 0 ||
        AngleAt(*rail, A, B, cd[1], tw[1], &a1) != 0) {
        FreeSpline(rail);
        FreeSpline(radius);
        return -1;
    }
    *angA = kPi / 2 + (*flagA ? kPi : 0);
    *angB = MeanAngle(a0, a1) + (*flagB ? kPi : 0);
    GI_UnhighlightObject(*fa);
    GI_UnhighlightObject(*fb);
    return 0;
}

// Runs the face version from input to scene: GI_GetVrbFaceInput supplies everything that
// GI_BuildVrbBlend needs, and the rails are not asked for. Since the builder's code isn't looked
// at, the null test on blend decides between success and cancelling.
int GI_VrbFaces(void)
{
    GI_BeginCommand();
    NK_FACE *fa, *fb;
    int flagA = 0, flagB = 0;
    double angA = 0, angB = 0;
    NK_SPLINE *rail = nullptr, *radius = nullptr;
    if (GI_GetVrbFaceInput(&fa, &fb, &flagA, &flagB, &angA, &angB, &rail, &radius) != 0) {
        FreeSpline(&rail);
        FreeSpline(&radius);
        return GI_CancelCommand();
    }
    double eps, fit, ang;
    VrbTolerances(&eps, &fit, &ang);
    NK_SURFACE* blend = nullptr;
    GI_BuildVrbBlend(fa->srf, fb->srf, flagA, flagB, angA, angB, eps, fit, ang, rail, radius,
                     nullptr, nullptr, &blend);
    FreeSpline(&rail);
    FreeSpline(&radius);
    if (!blend) return GI_CancelCommand();
    // Reversing one parameter direction turns the surface normal round, so the blend follows a
    // first face whose normal is flipped.
    if (fa->flipnorm) nk_srf_rev_v(blend);
    void* add = blend;
    GI_AddObjectAndUpdate(&add, nullptr);
    GI_EndCommand();
    return 1;
}

// ---- settings of the swept blend: "vrbmode" ---------------------------------------------

int VrbModeWord = 0;

namespace {
// Lets the defaults be stored once; afterwards the user's settings last from one command to the
// next.
bool VrbModeSet = false;
}

// Edits VrbModeWord in place: the low four bits hold the mode number, bits 4 to 9 the six
// switches. Returns -2 if a switch question is abandoned with that code; the answers given before
// it stay in force.
int GI_AskVrbMode(void)
{
    if (!VrbModeSet) {
        // 0x190 sets bits 4, 7 and 8: make surface, extend rails and trim rails are on, the rest
        // is off and the mode number is 0.
        VrbModeWord = 0x190;
        VrbModeSet = true;
    }
    double mode = VrbModeWord & 0xF;
    if (GI_GetNumber("VRB Mode: ", 1, 0, 1, 2, 0, 1, 1, &mode) == 0)
        VrbModeWord = (VrbModeWord & ~0xF) | ((int)mode & 0xF);
    struct Box {
        const char* text;
        int bit;
    };
    const Box boxes[] = {{"Make surface", 4}, {"Make rails", 5}, {"Make shapes", 6},
                         {"Extend rails", 7}, {"Trim rails", 8}, {"Trim faces", 9}};
    // The order of the table matters: extend rails must be answered before trim rails, whose
    // question depends on it. A nonzero code other than -2 keeps the switch as it was.
    for (const Box& b : boxes) {
        // With extend rails on the rails are always trimmed to the faces.
        if (b.bit == 8 && (VrbModeWord & 0x80)) {
            VrbModeWord |= 0x100;
            continue;
        }
        int answer = (VrbModeWord >> b.bit) & 1;
        const int rc = GI_YesNo(b.text, 1, &answer);
        if (rc == -2) return -2;
        if (rc == 0) VrbModeWord = answer ? VrbModeWord | (1 << b.bit) : VrbModeWord & ~(1 << b.bit);
    }
    return 0;
}

int GI_Cmd_vrbmode(void)
{
    GI_BeginCommand();
    if (GI_AskVrbMode() != 0) return GI_CancelCommand();
    GI_EndCommand();
    return 1;
}

// ---- "blndf": a blend between curves on two faces ---------------------------------------

namespace {

// Working data for one side of the blend. GI_Cmd_blndf fills face, curve, pick and reverse,
// MakeRail sets rail and owned, and Stations computes P and X for the previews.
struct BlndfSide {
    NK_FACE* face;
    void* curve;
    double pick[3];
    // 1 when the rail must be reversed so that it starts at the end nearer the pick. It is first
    // set for the picked curve, then corrected for the direction of an edge's parameter curve.
    int reverse;
    NK_CURVE* rail;  // parameter-space curve on the face's surface
    int owned;       // 1: the command's own copy or fit; 0: an edge's parameter curve
    double P[4][3];  // stations: points
    double X[4][3];  // and unit cross directions
};

// Frees the rail only when the command made it. A borrowed parameter curve still belongs to its
// edge, so there just the pointer is dropped. Calling it twice is harmless.
void FreeRail(BlndfSide& s)
{
    if (s.owned && s.rail) nk_free((void**)&s.rail);
    s.rail = nullptr;
    s.owned = 0;
}

// The rail of a side: the parameter curve of an edge of the face (or of its
// twin on the face), else the curve fitted onto the face's surface.
void MakeRail(BlndfSide& s, double fit_tol)
{
    NK_CURVE* crv = nk_ob_rec(s.curve) == NK_CURVE_ID ? (NK_CURVE*)s.curve : nullptr;
    NK_TEDGE* te = crv && crv->owner && nk_ob_rec(crv->owner) == NK_TEDGE_ID
                       ? (NK_TEDGE*)crv->owner
                       : nullptr;
    if (te) {
        NK_FACE* own = te->owner ? te->owner->owner : nullptr;
        NK_TEDGE* tw = te->twin;
        if (own == s.face && te->pedge) {
            s.rail = te->pedge;
            // The flag was set against the curve in space, but this parameter curve may run the
            // other way along it. Two reversals cancel: reverse 1 with revedge 1 gives 0.
            s.reverse ^= te->revedge ? 1 : 0;
            return;
        }
        if (tw && tw->owner && tw->owner->owner == s.face && tw->pedge) {
            s.rail = tw->pedge;
            s.reverse ^= tw->revedge ? 1 : 0;
            return;
        }
    }
    const int rec = nk_ob_rec(s.curve);
    if (rec != NK_CURVE_ID && rec != NK_SPLINE_ID) return;
    double d[2];
    NK_SPLINE* bs = nullptr;
    if (nk_domain(s.curve, d) < 0 ||
        nk_fit_pedge(s.face->srf, s.curve, d[0], nullptr, nullptr, d[1], nullptr, nullptr,
                     fit_tol / 2, 6, &bs) < 0 ||
        !bs) {
        FreeSpline(&bs);
        return;
    }
    // The fitted curve belongs to the command and is marked as owned. If wrapping fails, rail is
    // null, which the caller reports as an unusable face or curve.
    s.rail = nk_bs_to_crv(bs);
    s.owned = s.rail ? 1 : 0;
}

// The four stations of a side: 0, -1 the rail, -2 the surface failed.
int Stations(BlndfSide& s)
{
    double d[2];
    if (nk_domain(s.rail, d) < 0) return -1;
    for (int k = 0; k < 4; k++) {
        double uv[3] = {0, 0, 0}, duv[3] = {0, 0, 0}, K[3], Su[3], Sv[3], N[3], T[3];
        // The stations lie at 0, 1/3, 2/3 and 1 of the rail's domain. This runs after the rails
        // are reversed, so station k of one side faces station k of the other.
        if (nk_tan_crvtr1(d[0] + (d[1] - d[0]) * k / 3, s.rail, 1, uv, duv, K) < 0) return -1;
        if (nk_eval2_nrm_d(uv[0], uv[1], s.face->srf, 1, s.P[k], Su, Sv, N) < 0) return -2;
        for (int c = 0; c < 3; c++) T[c] = duv[0] * Su[c] + duv[1] * Sv[c];
        // N x T lies in the tangent plane and points across the rail, the direction in which a
        // blend tangent to the face leaves it.
        Cross3(N, T, s.X[k]);
        if (!Unit3(s.X[k])) return -2;
    }
    return 0;
}

// The common way out on failure: prints the message if there is one, releases both rails and
// cancels. It works at any stage because the sides start zeroed.
int EndBlndf(BlndfSide* sides, const char* message)
{
    if (message) GI_Printf("%s", message);
    FreeRail(sides[0]);
    FreeRail(sides[1]);
    return GI_CancelCommand();
}

}  // namespace

// Picks a face and a curve for each side, turns both rails to start near their picks, shows four
// preview sections for one of four tangent choices at a time, and fits the accepted choice. Inputs
// are deleted only after the blend has been added, so cancelling leaves the model unchanged.
int GI_Cmd_blndf(void)
{
    GI_BeginCommand();
    BlndfSide sides[2] = {};
    const char* face_prompts[2] = {"First face", "Second face"};
    const char* curve_prompts[2] = {"Curve on first face (select near start)",
                                    "Curve on second face (select near start)"};
    for (int i = 0; i < 2; i++) {
        void* ob = nullptr;
        if (GI_PickOne(face_prompts[i], 8, 0, &ob, nullptr) != 0 || nk_ob_rec(ob) != NK_FACE_ID)
            return EndBlndf(sides, nullptr);
        GI_UnhighlightObject(ob);
        sides[i].face = (NK_FACE*)ob;
        if (GI_PickOne(curve_prompts[i], 1, 0, &ob, sides[i].pick) != 0)
            return EndBlndf(sides, nullptr);
        GI_HighlightObject(ob);
        sides[i].curve = ob;
    }
    double fit_tol = 0.01, ang_deg = 1.5;
    nk_get_dist_tol(&fit_tol);
    nk_get_ang_tol(&ang_deg);
    if (GI_GetNumber("Fitting tolerance", 1, 1e-6, 0, 0, 0, 0, 1, &fit_tol) != 0 ||
        GI_GetNumber("Angle tolerance (in degrees)", 1, 0.01, 0, 0, 0, 0, 1, &ang_deg) != 0)
        return EndBlndf(sides, nullptr);
    const double ang = ang_deg * kPi / 180;
    for (BlndfSide& s : sides) {
        double d[2], S[3], E[3];
        if (nk_domain(s.curve, d) < 0 || nk_eval1_0(d[0], s.curve, S) < 0 ||
            nk_eval1_0(d[1], s.curve, E) < 0)
            return EndBlndf(sides, nullptr);
        const double ds[3] = {S[0] - s.pick[0], S[1] - s.pick[1], S[2] - s.pick[2]};
        const double de[3] = {E[0] - s.pick[0], E[1] - s.pick[1], E[2] - s.pick[2]};
        // Squared distances are enough to find the nearer end. A tie counts as the start.
        s.reverse = Dot3(de, de) < Dot3(ds, ds) ? 1 : 0;
    }
    for (int i = 0; i < 2; i++) {
        MakeRail(sides[i], fit_tol);
        if (!sides[i].rail)
            return EndBlndf(sides, i == 0 ? "Unable to use first face or curve."
                                          : "Unable to use second face or curve.");
    }
    for (BlndfSide& s : sides) {
        if (!s.reverse) continue;
        // An edge's parameter curve is never changed: a reversed one is a copy.
        if (!s.owned) {
            s.rail = (NK_CURVE*)nk_copy(s.rail);
            s.owned = s.rail ? 1 : 0;
            if (!s.rail) return EndBlndf(sides, "Unable to use first face or curve.");
        }
        nk_crv_rev(s.rail);
    }
    for (int i = 0; i < 2; i++) {
        const int rc = Stations(sides[i]);
        if (rc == -1)
            return EndBlndf(sides, i == 0 ? "Unable to use first curve." : "Unable to use second curve.");
        if (rc != 0)
            return EndBlndf(sides, i == 0 ? "Unable to use first face." : "Unable to use second face.");
    }
    GI_Printf("There are 4 possible blend surfaces.");
    int c = 0, refused = 0;
    bool first = true;
    for (;;) {
        // The choice c runs from 0 to 3 and packs the two side flags: c = 1 gives fa 1 and fb 0, c
        // = 2 gives fa 0 and fb 1. The final fit unpacks them in the same way, so it builds the
        // choice last shown.
        const int fa = c % 2, fb = c / 2;
        void* previews[4] = {nullptr, nullptr, nullptr, nullptr};
        for (int k = 0; k < 4; k++) {
            const double* P1 = sides[0].P[k];
            const double* P2 = sides[1].P[k];
            const double dd[3] = {P1[0] - P2[0], P1[1] - P2[1], P1[2] - P2[2]};
            const double d = std::sqrt(Dot3(dd, dd));
            // The inner control points lie a third of the distance between the rails away from the
            // ends, on the side that the flag picks. Rails 3 apart give offsets of 1 or -1, so the
            // preview scales with the gap.
            const double a = fa ? d / 3 : -d / 3, b = fb ? d / 3 : -d / 3;
            double cv[12];
            for (int q = 0; q < 3; q++) {
                cv[q] = P1[q];
                cv[3 + q] = P1[q] + a * sides[0].X[k][q];
                cv[6 + q] = P2[q] - b * sides[1].X[k][q];
                cv[9 + q] = P2[q];
            }
            NK_SPLINE* bs = nullptr;
            if (nk_bs_bezier(3, 0, 4, cv, &bs) == 0 && bs) previews[k] = nk_bs_to_crv(bs);
        }
        if (first) {
            for (BlndfSide& s : sides) {
                GI_UnhighlightObject(s.face);
                GI_UnhighlightObject(s.curve);
            }
            first = false;
        }
        // The add takes the curves over and clears the array: keep them to
        // highlight and delete.
        void* shown[4] = {previews[0], previews[1], previews[2], previews[3]};
        GI_AddObjects(4, shown);
        GI_HighlightObjects(4, previews);
        int answer = 0;
        const int rc = GI_YesNo("Do you want this blend", 1, &answer);
        GI_DeleteObjects(4, previews);
        if (rc != 0) return EndBlndf(sides, nullptr);
        if (answer) break;
        // Four refusals in a row have shown every choice: the user wants
        // none of them, and a default No must not loop for ever.
        if (++refused == 4) return EndBlndf(sides, nullptr);
        // Moves to the next choice and wraps from 3 to 0; because of the refusal count, each one
        // is shown exactly once.
        c = (c + 1) % 4;
    }
    NK_SURFACE* blend = GI_FitRailBlend(sides[0].face->srf, sides[1].face->srf, sides[0].rail,
                                        sides[1].rail, c % 2, c / 2, fit_tol, ang);
    FreeRail(sides[0]);
    FreeRail(sides[1]);
    if (!blend) return GI_CancelCommand();
    void* add = blend;
    GI_AddObjectAndUpdate(&add, nullptr);
    void* inputs[2] = {sides[0].curve, sides[1].curve};
    GI_DeleteInputObjects(2, inputs);
    GI_EndCommand();
    return 1;
}

// ---- "vrbfs": the swept variable-radius blend ---------------------------------------------

namespace {

// Makes the first "vrbfs" of a session ask for its modes; later runs use the stored word, which
// "vrbmode" can change.
bool VrbFirstRun = true;


// The rail's 3-D curve as a toolkit record: 0, -1 or the conversion's code.
int ToolkitRail(VrbRailRecord* r, HR_Nurb* out)
{
    *out = HR_Nurb{};
    // The sweep evaluates rails in space, so the parameter curve is first fitted as a 3-D curve.
    // That curve is temporary; the caller frees the record in out.
    NK_SPLINE* c3 = RailCurve3D(r->rail, r->face->srf, 0.001);
    if (!c3) return -1;
    const int rc = HR_ConvertNK_SPLINEToNurb(c3, out);
    FreeSpline(&c3);
    return rc;
}


// Unit normal of srf at the point P on it.
bool NormalAt(NK_SURFACE* srf, const double* P, double* N)
{
    double uv[2];
    return nk_srf_pt_param(srf, P, 0, uv) >= 0 && nk_eval2_nrm(uv[0], uv[1], srf, 1, N) >= 0;
}

// The direction d of a section leaving a rail at P (unit tangent T there,
// surface normal N) by the mode's rule.
bool SectionDirection(int mode, const double* D, const double* N, const double* T, double angle,
                      const double* P, double* d)
{
    if (mode == 1) {
        // Mode 1 leaves the rail at a right angle within the tangent plane. N x T may point either
        // way, so it is turned towards D, the direction to the other rail.
        Cross3(N, T, d);
        if (Dot3(d, D) < 0) d[0] = -d[0], d[1] = -d[1], d[2] = -d[2];
    } else if (mode == 2) {
        // Mode 2 turns the rail's tangent about the surface normal by the given angle, which keeps
        // the section at a set angle to the rail.
        HR_Xform R;
        if (HR_GetRotationXform(N, P, std::sin(angle), std::cos(angle), R) != 0 ||
            HR_Xform3DVector(R, T, d) != 0)
            return false;
    } else {
        // The remaining mode removes the part of D along N, so the section leaves straight towards
        // the other rail as seen in the tangent plane. If D is parallel to N nothing is left, and
        // Unit3 reports failure.
        const double k = Dot3(D, N);
        for (int c = 0; c < 3; c++) d[c] = D[c] - k * N[c];
    }
    return Unit3(d);
}

// Adapts GI_VrbSection to the sweep's callback. It returns 0 in every case, so a section that
// can't be computed doesn't stop the sweep.
int VrbSectionRow(void* user, double tA, double tB, HR_Nurb* section)
{
    GI_VrbSection((VrbSweepContext*)user, tA, tB, section);
    return 0;
}

}  // namespace

// Computes one cubic section between the rails at parameters tA and tB, tangent to both surfaces.
// The section must arrive with four non-rational 3-D control points. If an evaluation fails, its
// control points stay as the sweep passed them in.
void GI_VrbSection(VrbSweepContext* ctx, double tA, double tB, HR_Nurb* section)
{
    if (!section || section->cv_count != 4 || section->dim != 3 || section->is_rat) return;
    double PA[3], PB[3], TA[3], TB[3], NA[3], NB[3], D[3], dA[3], dB[3];
    if (HR_EvNurbUnitTangent(ctx->rails[0], -1, tA, 1, PA, TA) < 0 ||
        HR_EvNurbUnitTangent(ctx->rails[1], -1, tB, 1, PB, TB) < 0)
        return;
    for (int c = 0; c < 3; c++) D[c] = PB[c] - PA[c];
    if (!NormalAt(ctx->A, PA, NA) || !NormalAt(ctx->B, PB, NB)) return;
    // Each rail parameter becomes a fraction of its domain, and the angle is interpolated between
    // the ends: from 80 degrees to 100, the middle gives 90. The mode 2 rule alone uses these
    // angles.
    const double sa = (tA - ctx->dom[0][0]) / (ctx->dom[0][1] - ctx->dom[0][0]);
    const double sb = (tB - ctx->dom[1][0]) / (ctx->dom[1][1] - ctx->dom[1][0]);
    const double angA = ctx->angles[0][0] + sa * (ctx->angles[0][1] - ctx->angles[0][0]);
    const double angB = ctx->angles[1][0] + sb * (ctx->angles[1][1] - ctx->angles[1][0]);
    const double mD[3] = {-D[0], -D[1], -D[2]};
    if (!SectionDirection(ctx->mode, D, NA, TA, angA, PA, dA) ||
        !SectionDirection(ctx->mode, mD, NB, TB, angB, PB, dB))
        return;
    // dB leaves rail B toward rail A; the section arrives along -dB.
    const double inB[3] = {-dB[0], -dB[1], -dB[2]};
    double cv1[3], cv2[3];
    if (HR_GetCubicBezCVsFromTangents(3, PA, dA, PB, inB, cv1, cv2) != 0) return;
    double* cv = section->cv;
    for (int c = 0; c < 3; c++) {
        cv[c] = PA[c];
        cv[3 + c] = cv1[c];
        cv[6 + c] = cv2[c];
        cv[9 + c] = PB[c];
    }
    // With "Make shapes" on, every section the sweep asks for is also added to the scene as a
    // curve.
    if (VrbModeWord & 0x40) {
        NK_SPLINE* bs = nullptr;
        if (HR_ConvertNurbToNK_SPLINE(section, &bs) == 0 && bs) {
            void* ob = bs;
            GI_AddObjectAndUpdate(&ob, nullptr);
        }
    }
}

// Lengthens the rail in parameter space at each end lying inside the face's boundary, by a
// straight line along the end tangent to the limit of the surface's domain. GI_TrimRail can then
// cut it at the boundary. *rail is replaced only once a new spline exists.
int GI_ExtendRail(NK_SPLINE** rail, NK_FACE* face)
{
    for (int e = 0; e < 2; e++) {
        double d[2], uv[3] = {0, 0, 0}, duv[3] = {0, 0, 0}, K[3];
        // The domain is read again for each end, because the first pass may have replaced the rail
        // with a longer one.
        if (nk_domain(*rail, d) < 0 || nk_tan_crvtr1(d[e], *rail, 1, uv, duv, K) < 0) return -1;
        int on = 0;
        const int in = nk_q_uv_in_bnds(uv[0], uv[1], face->bnd0, &on);
        if (in < 0 || on) return -1;
        if (in == 0) continue;
        // The tangent points along the rail, which at the start means into it, so it is turned to
        // point outwards.
        if (e == 0) duv[0] = -duv[0], duv[1] = -duv[1];
        double u[2], v[2], target[2];
        nk_srf_domain(face->srf, u, v);
        // Extending along the larger component avoids dividing by a small or zero one. From uv
        // (0.2, 0.5) with direction (0.3, 0.6) and v ending at 1, the target is v = 1 and u = 0.2
        // + 0.5 * 0.5 = 0.45.
        if (std::fabs(duv[1]) >= std::fabs(duv[0])) {
            target[1] = duv[1] > 0 ? v[1] : v[0];
            target[0] = uv[0] + (target[1] - uv[1]) * duv[0] / duv[1];
        } else {
            target[0] = duv[0] > 0 ? u[1] : u[0];
            target[1] = uv[1] + (target[0] - uv[0]) * duv[1] / duv[0];
        }
        // The start line runs from the target to the rail and the end line from the rail to the
        // target, so the joined curve keeps the rail's direction.
        NK_CURVE* line = e == 0 ? nk_crv_line(target, uv, 2) : nk_crv_line(uv, target, 2);
        NK_CURVE* rc = nk_bs_to_crv((NK_SPLINE*)nk_copy(*rail));
        void* joined = nullptr;
        const int jr = line && rc ? (e == 0 ? nk_crv_join2(line, rc, &joined)
                                            : nk_crv_join2(rc, line, &joined))
                                  : -1;
        if (line) nk_free((void**)&line);
        if (rc) nk_free((void**)&rc);
        NK_SPLINE* bs = jr == 0 && joined ? nk_crv_to_bs((NK_CURVE*)joined) : nullptr;
        if (joined) nk_free(&joined);
        if (!bs) return -1;
        FreeSpline(rail);
        *rail = bs;
    }
    return 0;
}

// Cuts the rail where it crosses the edges of the face's first boundary, keeping the part around
// the middle of its domain. It works on a copy; *rail changes only on success.
int GI_TrimRail(NK_SPLINE** rail, NK_FACE* face)
{
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    NK_CURVE* crv = nk_bs_to_crv((NK_SPLINE*)nk_copy(*rail));
    double d[2];
    if (!crv || nk_domain(crv, d) < 0) {
        if (crv) nk_free((void**)&crv);
        return -1;
    }
    const double mid = (d[0] + d[1]) / 2;
    double lo = d[0], hi = d[1];
    NK_TEDGE* te0 = face->bnd0 ? face->bnd0->te0 : nullptr;
    if (NK_TEDGE* te = te0) {
        do {
            NK_XCC_HEADER* X = te->pedge ? nk_bld_xcc_header(crv, te->pedge, 2 * tol, nullptr)
                                         : nullptr;
            int err = 0;
            if (X) nk_xcc_eps(X, &err);
            if (X && !err && X->ccxd0) {
                NK_CCXD* c = X->ccxd0;
                do {
                    // Keeps the nearest crossing on each side of the middle. On a domain from 0 to
                    // 10 with crossings at 1, 2 and 8, lo ends as 2 and hi as 8. Without crossings
                    // both stay at the ends and nothing is cut.
                    if (lo < c->s && c->s < mid) lo = c->s;
                    if (mid < c->s && c->s < hi) hi = c->s;
                    c = c->next;
                } while (c && c != X->ccxd0);
            }
            if (X) nk_free((void**)&X);
            te = te->next;
        } while (te && te != te0);
    }
    // After a split crv itself is the part behind the cut, and the returned piece is the part
    // before it. The first cut therefore frees the returned piece, while the second keeps it and
    // frees crv. Cuts shorter than tol * tol are skipped, as they would leave slivers.
    if (lo - d[0] > tol * tol) {
        void* before = nk_split1(crv, lo);
        if (before && before != crv) nk_free(&before);
    }
    if (d[1] - hi > tol * tol) {
        void* before = nk_split1(crv, hi);
        if (before && before != crv) {
            nk_free((void**)&crv);
            crv = (NK_CURVE*)before;
        }
    }
    NK_SPLINE* bs = nk_crv_to_bs(crv);
    nk_free((void**)&crv);
    if (!bs) return -1;
    FreeSpline(rail);
    *rail = bs;
    return 0;
}

// Decides where each rail end lies on the face's boundary: kind 0 is on no edge, 1 within an edge,
// 2 at an edge's end. It records the edge, its parameter and the point for GI_RailEndDirections,
// so it must run for both rails before that.
int GI_ClassifyRailEnds(VrbRailRecord* r)
{
    NK_SPLINE* c3 = RailCurve3D(r->rail, r->face->srf, r->tolerance);
    if (!c3) return -1;
    const double tol2 = r->tolerance * r->tolerance;
    double cd[2];
    if (nk_domain(c3, cd) < 0) {
        FreeSpline(&c3);
        return -1;
    }
    for (int i = 0; i < 2; i++) {
        double P[3];
        if (nk_eval1_0(cd[i], c3, P) < 0) {
            FreeSpline(&c3);
            return -1;
        }
        double best = 1e99;
        NK_TEDGE* te0 = r->face->bnd0 ? r->face->bnd0->te0 : nullptr;
        bool at_end = false;
        r->edge[i] = nullptr;
        if (NK_TEDGE* te = te0) {
            do {
                NK_CURVE* ec = nk_te_edge(te);
                double s[2], S0[3], S1[3], Q[3], t = 0;
                if (!ec || nk_domain(ec, s) < 0 || nk_eval1_0(s[0], ec, S0) < 0 ||
                    nk_eval1_0(s[1], ec, S1) < 0) {
                    FreeSpline(&c3);
                    return -1;
                }
                bool end = false;
                // The edge's ends are tried before the closest-point search, so a rail ending at a
                // corner is recognised as such and takes the exact corner point.
                if (HR_IsNearPoint(3, P, S0, tol2)) {
                    t = s[0], end = true;
                    std::memcpy(Q, S0, sizeof Q);
                } else if (HR_IsNearPoint(3, P, S1, tol2)) {
                    t = s[1], end = true;
                    std::memcpy(Q, S1, sizeof Q);
                } else if (nk_crv_pt_param(ec, P, 0, &t) < 0 || nk_eval1_0(t, ec, Q) < 0) {
                    FreeSpline(&c3);
                    return -1;
                }
                const double e[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
                const double d2 = Dot3(e, e);
                // Of the edges within tolerance the closest wins; an end hit stops the walk at
                // once.
                if (d2 < tol2 && d2 < best) {
                    best = d2;
                    r->edge[i] = te;
                    r->param[i] = t;
                    std::memcpy(r->point[i], Q, sizeof Q);
                    at_end = end;
                }
                if (end) break;
                te = te->next;
            } while (te && te != te0);
        }
        if (r->edge[i]) {
            r->kind[i] = at_end ? 2 : 1;
        } else {
            // For a free end param is a parameter of the rail's 3-D curve, not of an edge, so kind
            // must be checked before param is used.
            r->param[i] = cd[i];
            std::memcpy(r->point[i], P, sizeof P);
            r->kind[i] = 0;
        }
    }
    FreeSpline(&c3);
    return 0;
}

// Finds the direction in which the blend's border curve leaves each end of rail r, using the ends
// of the opposite rail o. Both records must already be classified, since the vector p joins their
// stored points.
int GI_RailEndDirections(VrbRailRecord* r, VrbRailRecord* o)
{
    int rc = 0;
    for (int i = 0; i < 2; i++) {
        double p[3], *dir = r->dir[i];
        for (int c = 0; c < 3; c++) p[c] = o->point[i][c] - r->point[i][c];
        rc = 0;
        bool free_rule = r->kind[i] == 0;
        // An end within an edge follows that edge, so the border of the blend runs along the
        // face's boundary. The tangent is turned towards the other rail.
        if (r->kind[i] == 1) {
            if (nk_tan1(r->param[i], nk_te_edge(r->edge[i]), dir) < 0) return -1;
            if (Dot3(p, dir) < 0) dir[0] = -dir[0], dir[1] = -dir[1], dir[2] = -dir[2];
        } else if (r->kind[i] == 2) {
            NK_CURVE* ec = nk_te_edge(r->edge[i]);
            double s[2], T1[3], T2[3];
            if (nk_domain(ec, s) < 0) return -1;
            const bool start = std::fabs(r->param[i] - s[0]) <= std::fabs(r->param[i] - s[1]);
            if (nk_tan1(start ? s[0] : s[1], ec, T1) < 0) return -1;
            if (!start) T1[0] = -T1[0], T1[1] = -T1[1], T1[2] = -T1[2];
            NK_CURVE* nc = nk_te_edge(r->edge[i]->next);
            double n[2], N0[3];
            if (!nc || nk_domain(nc, n) < 0 || nk_eval1_0(n[0], nc, N0) < 0) return -1;
            const bool next_start = HR_IsNearPoint(3, N0, r->point[i], r->tolerance * r->tolerance);
            if (nk_tan1(next_start ? n[0] : n[1], nc, T2) < 0) return -1;
            if (!next_start) T2[0] = -T2[0], T2[1] = -T2[1], T2[2] = -T2[2];
            // T1 and T2 point away from the matched ends of the two edges. If neither runs against
            // p, the free rule applies. Otherwise the one most opposed to p is taken in reverse:
            // with p1 = -2 and p2 = 1 the direction is -T1, which leads towards the other rail.
            const double p1 = Dot3(p, T1), p2 = Dot3(p, T2);
            if (p1 >= 0 && p2 >= 0) {
                free_rule = true;
            } else {
                const double* T = p1 < p2 ? T1 : T2;
                for (int c = 0; c < 3; c++) dir[c] = -T[c];
            }
        }
        if (free_rule) {
            double N[3];
            if (!NormalAt(r->face->srf, r->point[i], N)) return -1;
            // The free rule takes the vector to the other rail and removes its part along the
            // normal, so the border curve starts tangent to the face.
            const double k = Dot3(p, N);
            double q[3] = {p[0] - k * N[0], p[1] - k * N[1], p[2] - k * N[2]};
            if (HR_UnitVector(3, q, dir) != 0) rc = -1;
        }
    }
    return rc;
}

// Builds the cubic border curves at the start (end0) and the end (end1) of the rails. A shape that
// can't be built stays empty while 0 is still returned; GI_SweepVrbSurface tests for that. The
// caller frees both.
int GI_MakeEndShapes(VrbRailRecord* a, VrbRailRecord* b, HR_Nurb* end1, HR_Nurb* end0)
{
    for (int i = 0; i < 2; i++) {
        HR_Nurb* out = i == 0 ? end0 : end1;
        *out = HR_Nurb{};
        // The direction of b points back to a, but the curve arrives at b, so its tangent there is
        // the opposite. The record is changed in place and keeps the reversed directions for
        // whatever reads them next.
        for (double& x : b->dir[i]) x = -x;
        double cv[12];
        if (HR_GetCubicBezCVsFromTangents(3, a->point[i], a->dir[i], b->point[i], b->dir[i], cv + 3,
                                          cv + 6) != 0)
            continue;
        std::memcpy(cv, a->point[i], sizeof(double) * 3);
        std::memcpy(cv + 9, b->point[i], sizeof(double) * 3);
        NK_SPLINE* bs = nullptr;
        if (nk_bs_bezier(3, 0, 4, cv, &bs) == 0 && bs) HR_ConvertNK_SPLINEToNurb(bs, out);
        FreeSpline(&bs);
    }
    return 0;
}

// Sweeps a section along both rails between the two border shapes, with GI_VrbSection supplying
// the sections in between. With surface null the sweep still runs, since its sections may be
// wanted as shapes; only the conversion is skipped. Positive toolkit codes are returned as -1.
int GI_SweepVrbSurface(VrbRailRecord* a, VrbRailRecord* b, HR_Nurb* end1, HR_Nurb* end0, int mode,
                       NK_SURFACE** surface)
{
    if (surface) *surface = nullptr;
    if (!end0->cv || !end1->cv || end0->cv_count != 4 || end1->cv_count != 4) return -1;
    HR_Nurb rails[2] = {};
    int rc = ToolkitRail(a, &rails[0]);
    if (rc == 0) rc = ToolkitRail(b, &rails[1]);
    if (rc != 0) {
        FreeNurb(&rails[0]);
        FreeNurb(&rails[1]);
        return rc < 0 ? rc : -1;
    }
    VrbSweepContext ctx = {};
    ctx.A = a->face->srf;
    ctx.B = b->face->srf;
    ctx.mode = mode;
    for (int i = 0; i < 2; i++) {
        ctx.rails[i] = &rails[i];
        // Knot vectors in this toolkit have order + cv_count - 2 values, so the domain runs from
        // knot[order - 2] to knot[cv_count - 1]. For a single cubic with 4 control points these
        // are knots 2 and 3 of 6.
        ctx.dom[i][0] = rails[i].knot[rails[i].order - 2];
        ctx.dom[i][1] = rails[i].knot[rails[i].cv_count - 1];
    }
    if (mode == 2) {
        VrbRailRecord* recs[2] = {a, b};
        for (int i = 0; i < 2; i++)
            for (int e = 0; e < 2; e++) {
                double P[3], T[3], N[3], X[3];
                const double* d = recs[i]->dir[e];
                if (HR_EvNurbUnitTangent(&rails[i], -1, ctx.dom[i][e], e == 0 ? 1 : -1, P, T) < 0 ||
                    !NormalAt(recs[i]->face->srf, recs[i]->point[e], N)) {
                    FreeNurb(&rails[0]);
                    FreeNurb(&rails[1]);
                    return -1;
                }
                // The angle from the rail's tangent to the end direction comes from its parts
                // across and along T, and the sign from the side of N on which T x d lies. With T
                // along x, d along y and N along z, this gives atan2(1, 0) = pi/2 with a plus
                // sign, the turn that SectionDirection applies.
                const double k = Dot3(d, T);
                const double q[3] = {d[0] - k * T[0], d[1] - k * T[1], d[2] - k * T[2]};
                double angle = std::atan2(std::sqrt(Dot3(q, q)), k);
                Cross3(T, d, X);
                ctx.angles[i][e] = Dot3(X, N) >= 0 ? angle : -angle;
            }
    }
    HR_SweepInput in = {};
    in.shape_count = 2;
    in.shape_order = 4;
    in.shape_cv_count = 4;
    in.shape_knot = end1->knot;
    double* shapes[2] = {end1->cv, end0->cv};
    in.shape_cv = shapes;
    // The sweep is closed only if both rails are.
    in.is_closed = HR_IsClosedNurb(&rails[0]) && HR_IsClosedNurb(&rails[1]) ? 1 : 0;
    in.blend_option = in.is_closed;
    in.tolerance = 0.01;
    nk_get_dist_tol(&in.tolerance);
    in.apRail[0] = &rails[0];
    in.apRail[1] = &rails[1];
    in.aRailParameter[0] = ctx.dom[0];
    in.aRailParameter[1] = ctx.dom[1];
    HR_NurbSrf out = {};
    rc = HR_2RailSweep(&in, &ctx, VrbSectionRow, &out);
    if (rc == 0 && surface) HR_ConvertNurbSrfToNK_SURFACE(&out, surface);
    std::free(out.cv);
    std::free(out.knot[0]);
    // The result may share the knots passed in as shape_knot. Those belong to end1, which the
    // caller frees, so they must not be freed here as well.
    if (out.knot[1] != in.shape_knot) std::free(out.knot[1]);
    FreeNurb(&rails[0]);
    FreeNurb(&rails[1]);
    return rc == 0 ? 0 : (rc < 0 ? rc : -1);
}

// Uses GI_BuildVrbBlend for the rails alone, then extends and trims them as the mode word asks,
// classifies their ends, builds the border shapes and sweeps between them. The order is fixed: the
// ends can be classified only on the final rails, and the shapes need the directions of both.
int GI_VrbFacesSweep(void)
{
    GI_BeginCommand();
    if (VrbFirstRun) {
        GI_AskVrbMode();
        VrbFirstRun = false;
    }
    NK_FACE *fa, *fb;
    int flagA = 0, flagB = 0;
    double angA = 0, angB = 0;
    NK_SPLINE *rail = nullptr, *radius = nullptr, *railA = nullptr, *railB = nullptr;
    HR_Nurb end1 = {}, end0 = {};
    NK_SURFACE* srf = nullptr;
    // Both exits share this release. It is safe at any stage because each pointer starts null and
    // each record empty.
    auto release = [&]() {
        FreeSpline(&rail);
        FreeSpline(&radius);
        FreeSpline(&railA);
        FreeSpline(&railB);
        FreeNurb(&end0);
        FreeNurb(&end1);
    };
    auto cancel = [&]() {
        release();
        return GI_CancelCommand();
    };
    if (GI_GetVrbFaceInput(&fa, &fb, &flagA, &flagB, &angA, &angB, &rail, &radius) != 0)
        return cancel();
    double eps, fit, ang;
    VrbTolerances(&eps, &fit, &ang);
    if (GI_BuildVrbBlend(fa->srf, fb->srf, flagA, flagB, angA, angB, eps, fit, ang, rail, radius,
                         &railA, &railB, nullptr) != 0 ||
        !railA || !railB)
        return cancel();
    // Extending comes before trimming, so a rail that stops short of the boundary first passes it
    // and is then cut on it.
    if ((VrbModeWord & 0x80) &&
        (GI_ExtendRail(&railA, fa) != 0 || GI_ExtendRail(&railB, fb) != 0))
        return cancel();
    if ((VrbModeWord & 0x100) && (GI_TrimRail(&railA, fa) != 0 || GI_TrimRail(&railB, fb) != 0))
        return cancel();
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    VrbRailRecord ra = {}, rb = {};
    ra.rail = railA, ra.face = fa, ra.side = flagA, ra.tolerance = tol;
    rb.rail = railB, rb.face = fb, rb.side = flagB, rb.tolerance = tol;
    if (GI_ClassifyRailEnds(&ra) != 0 || GI_ClassifyRailEnds(&rb) != 0 ||
        GI_RailEndDirections(&ra, &rb) != 0 || GI_RailEndDirections(&rb, &ra) != 0)
        return cancel();
    GI_MakeEndShapes(&ra, &rb, &end1, &end0);
    if (GI_SweepVrbSurface(&ra, &rb, &end1, &end0, VrbModeWord & 0xF,
                           (VrbModeWord & 0x10) ? &srf : nullptr) != 0)
        return cancel();
    if (VrbModeWord & 0x200) {
        for (int i = 0; i < 2; i++) {
            NK_FACE* face = i == 0 ? fa : fb;
            NK_SPLINE* c3 = RailCurve3D(i == 0 ? railA : railB, face->srf, 0.001);
            void* list = nullptr;
            const int rc = c3 ? nk_split_faces(face, c3, &list) : -1;
            FreeSpline(&c3);
            const int n = rc >= 0 && list ? nk_count(list) : 0;
            if (n > 0) {
                std::vector<void*> pieces;
                // The pieces are copied out because the list owns its children and is freed below.
                // The face is deleted only when the split gave at least one piece; otherwise it
                // stays as it is.
                for (int k = 0; k < n; k++) pieces.push_back(nk_copy(nk_child(list, k)));
                void* old = face;
                GI_DeleteObjectAndRedraw(&old);
                for (void* p : pieces)
                    if (p) GI_AddObjectAndUpdate(&p, nullptr);
            }
            if (list) nk_free(&list);
        }
    }
    if (srf) {
        void* ob = srf;
        GI_AddObjectAndUpdate(&ob, nullptr);
    }
    if (VrbModeWord & 0x20) {
        for (int i = 0; i < 2; i++) {
            void* c3 = RailCurve3D(i == 0 ? railA : railB, (i == 0 ? fa : fb)->srf, 0.001);
            if (c3) GI_AddObjectAndUpdate(&c3, nullptr);
        }
    }
    release();
    GI_EndCommand();
    return 1;
}
