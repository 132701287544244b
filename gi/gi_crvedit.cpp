// gi_crvedit.cpp: curve blends and curve edits: "blndc" (blend curves
// between two picked points), "cxfillet" (the circle tangent to two
// coplanar curves, as two arcs), "align" (a copy of a curve stretched onto
// two new end points), "flatten" (a stretch of a curve made straight) and
// "updeg" (the degree of a curve's spline raised).
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Remembered between runs until the program ends.
double g_fillet_radius = 1.0;
double g_new_degree = 5.0;


double Dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// One open Bezier curve on n control points.
NK_CURVE* BezierCurve(int n, const double* cv)
{
    // The spline is built first and then wrapped as a curve. Null comes back when the spline
    // cannot be made, so callers test the result and simply leave that curve out.
    NK_SPLINE* bs = nullptr;
    if (nk_bs_bezier(3, 0, n, cv, &bs) != 0 || !bs) return nullptr;
    return nk_bs_to_crv(bs);
}

}  // namespace

// ---- blndc -------------------------------------------------------------------------------

int GI_BlendCurves(const GiBlendEnd* ends, NK_CURVE** curves)
{
    // The case depends on how many ends carry directions: none gives one straight line, one end
    // gives a quadratic per direction, both ends give a cubic per pair of directions. The caller's
    // array must hold the largest of these; with two directions at each end that is 2 * 2 = 4
    // curves. The return value is the number of curves stored, 0 when nothing could be made.
    const GiBlendEnd& s = ends[0];
    const GiBlendEnd& e = ends[1];
    int n = 0;
    if (s.count == 0 && e.count == 0) {
        if (NK_CURVE* line = nk_crv_line(s.P, e.P, 3)) curves[n++] = line;
        return n;
    }
    if (s.count == 0 || e.count == 0) {
        const GiBlendEnd& E = s.count ? s : e;  // the end with directions
        const GiBlendEnd& O = s.count ? e : s;
        for (int i = 0; i < E.count; i++) {
            const double* t = E.dir[i];
            double V[3], M[3];
            for (int k = 0; k < 3; k++) V[k] = O.P[k] - E.P[k];
            // L is the length of the chord from the end with directions to the other end, and b is
            // the chord's projection on t, so for a unit t the quotient b / L is the cosine of the
            // angle between them.
            const double L = std::sqrt(Dot(V, V)), b = Dot(V, t);
            double d = L;
            // Below 60 degrees this d puts M equally far from both ends. With V = (4,3,0) and t =
            // (1,0,0), L = 5 and b = 4, so d = 25 / 8 = 3.125, and M is 3.125 from E and from O
            // alike. At exactly 60 degrees the formula gives L, so the two rules meet without a
            // jump. For wider angles d stays L, since the formula would grow without bound as b
            // nears 0.
            if (L > 0 && b / L > 0.5) d = L * L / (2 * b);
            // When the two points coincide there is no chord to scale by, so M falls on E as well.
            for (int k = 0; k < 3; k++) M[k] = L > 0 ? E.P[k] + d * t[k] : E.P[k];
            double cv[9];
            // The control points run from s.P to e.P whichever end had the directions, so the
            // curve starts at the first pick.
            std::memcpy(cv, s.P, sizeof(double) * 3);
            std::memcpy(cv + 3, M, sizeof M);
            std::memcpy(cv + 6, e.P, sizeof(double) * 3);
            if (NK_CURVE* c = BezierCurve(3, cv)) curves[n++] = c;
        }
        return n;
    }
    // Directions are tried in every pairing. A pair whose inner control points cannot be found is
    // skipped, so the result may hold fewer than s.count * e.count curves.
    for (int i = 0; i < s.count; i++)
        for (int j = 0; j < e.count; j++) {
            // Four points of three coordinates: the ends go in at offsets 0 and 9, and
            // nk_blend_ctl_pts fills the two inner ones at 3 and 6.
            double cv[12];
            std::memcpy(cv, s.P, sizeof(double) * 3);
            std::memcpy(cv + 9, e.P, sizeof(double) * 3);
            if (nk_blend_ctl_pts(3, s.P, s.dir[i], e.P, e.dir[j], cv + 3, cv + 6) != 0) continue;
            if (NK_CURVE* c = BezierCurve(4, cv)) curves[n++] = c;
        }
    return n;
}

namespace {

// Enter gives no direction (1); a direction gives D and -D.
int AskBlendDirection(GiBlendEnd* end)
{
    // Both signs are kept because the blend may leave the point either way; GI_BlendCurves then
    // makes a curve for each. An end with count 0 is valid and puts no condition on the tangent
    // there.
    double D[3] = {0, 0, 0};
    const int r = GI_GetDirection(nullptr, end->P, nullptr, -1, D);
    if (r == 1) {
        end->count = 0;
        return 0;
    }
    if (r != 0) return -2;
    for (int k = 0; k < 3; k++) {
        end->dir[0][k] = D[k];
        end->dir[1][k] = -D[k];
    }
    end->count = 2;
    return 0;
}

// Collects the two ends, then builds and adds the blends. It returns 0 when done, -1 when
// something cannot be computed and -2 when the user cancels, and GI_Cmd_blndc passes that code to
// GI_FinishCommand.
int BlendWorker(void)
{
    GiBlendEnd ends[2] = {};
    for (int k = 0; k < 2; k++) {
        GiBlendEnd* end = &ends[k];
        void* ob = nullptr;
        double param[2] = {0, 0};
        // The first point is handed to the second prompt, so the first end must be complete before
        // the second is asked for.
        if (GI_GetPoint(k == 0 ? "Start point" : "End point", k == 0 ? nullptr : ends[0].P, 0,
                        end->P, &ob, param) != 0)
            return -2;
        const int id = ob ? nk_ob_rec(ob) : 0;
        if (id == NK_CURVE_ID) {
            // The tangent is taken on both sides of the picked parameter because the two differ at
            // a kink. The one from the lower side is negated, so both directions lead away from
            // the point along the curve. At a smooth point with tangent (1,0,0) they are (1,0,0)
            // and (-1,0,0).
            double Tp[3], Tm[3], K[3];
            if (nk_tan_crvtr1(param[0], ob, 1, end->P, Tp, K) < 0 ||
                nk_tan_crvtr1(param[0], ob, -1, end->P, Tm, K) < 0)
                return -1;
            for (int c = 0; c < 3; c++) {
                end->dir[0][c] = Tp[c];
                end->dir[1][c] = -Tm[c];
            }
            end->count = 2;
            continue;
        }
        if (id == NK_FACE_ID) {
            double N[3];
            NK_SURFACE* srf = ((NK_FACE*)ob)->srf;
            if (srf && nk_eval2_nrm_p(param[0], param[1], srf, 1, end->P, N) >= 0) {
                double D[3] = {0, 0, 0};
                const int r = GI_GetDirection(nullptr, end->P, nullptr, -1, D);
                if (r == 0) {
                    for (int c = 0; c < 3; c++) {
                        end->dir[0][c] = D[c];
                        end->dir[1][c] = -D[c];
                    }
                    end->count = 2;
                    continue;
                }
                if (r != 1) return -2;
            }
        }
        if (AskBlendDirection(end) != 0) return -2;
    }
    // Four slots cover the largest case, two directions at each end.
    NK_CURVE* curves[4] = {};
    int n = GI_BlendCurves(ends, curves);
    if (n == 0) return -1;
    if (n == 1) {
        void* ob = curves[0];
        return GI_AddObjectAndUpdate(&ob, nullptr) == 0 ? 0 : -1;
    }
    GI_AddAllObjects(&n, (void**)curves);
    return 0;
}

}  // namespace

int GI_Cmd_blndc(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(BlendWorker());
}

// ---- cxfillet ----------------------------------------------------------------------------

int GI_CircleFilletArcs(NK_CURVE* A, NK_CURVE* B, const double* N, double r, const double* PA,
                        const double* PB, NK_CURVE** arcs)
{
    // Both outputs are null from the start, so a failure before the arcs are built leaves the
    // caller nothing to free.
    arcs[0] = arcs[1] = nullptr;
    double Z[3], tA = 0, tB = 0;
    if (nk_cir_tan2_rad(A, B, N, r, PA, PB, Z, &tA, &tB) != 0) return -1;
    double T1[3], T2[3];
    // The point of a curve nearest the center Z is where the circle touches it, so the tangent
    // points come from dropping Z onto A and B. The parameters found by nk_cir_tan2_rad are
    // overwritten here.
    if (nk_crv_pt_param(A, Z, 20, &tA) < 0 || nk_eval1_0(tA, A, T1) < 0 ||
        nk_crv_pt_param(B, Z, 20, &tB) < 0 || nk_eval1_0(tB, B, T2) < 0)
        return -1;
    double M[3], D[3];
    // The ray from Z through the chord's midpoint M meets the circle halfway along the shorter
    // arc, and the opposite ray meets it halfway along the longer one. With Z at the origin, r =
    // 1, T1 = (1,0,0) and T2 = (0,1,0), P is about (0.707,0.707,0) and Q is its negative.
    for (int k = 0; k < 3; k++) M[k] = (T1[k] + T2[k]) / 2;
    if (HR_Distance(3, M, Z) >= 0.01) {
        for (int k = 0; k < 3; k++) D[k] = M[k] - Z[k];
    } else {
        // When the tangent points are almost opposite each other, M lies practically on Z and
        // gives no usable direction. The cross product of N and T2 - Z is used instead; it lies in
        // the plane at right angles to the diameter. For N = (0,0,1) and T2 - Z = (-1,0,0) it is
        // (0,-1,0).
        double W[3];
        for (int k = 0; k < 3; k++) W[k] = T2[k] - Z[k];
        D[0] = N[1] * W[2] - N[2] * W[1];
        D[1] = N[2] * W[0] - N[0] * W[2];
        D[2] = N[0] * W[1] - N[1] * W[0];
    }
    const double L = std::sqrt(Dot(D, D));
    // Written as a negated test so that a NaN length is rejected along with zero.
    if (!(L > 0)) return -1;
    double P[3], Q[3];
    for (int k = 0; k < 3; k++) {
        P[k] = Z[k] + r * D[k] / L;
        Q[k] = Z[k] - r * D[k] / L;
    }
    int code = 0;
    // Both arcs run from T1 to T2, one through P and one through Q, and together they close the
    // circle.
    arcs[0] = nk_crv_arc_3pt(T1, P, T2, 3, &code);
    if (!arcs[0]) return -1;
    arcs[1] = nk_crv_arc_3pt(T1, Q, T2, 3, &code);
    // The caller gets both arcs or neither, so the first is released when the second fails.
    if (!arcs[1]) {
        nk_free_crv(&arcs[0]);
        return -1;
    }
    return 0;
}

namespace {

int CircleFilletWorker(void)
{
    void* obs[2] = {nullptr, nullptr};
    // Two 3-D pick points in a row: the first belongs to A, the second, at picks + 3, to B. They
    // are passed on to choose among the possible tangent circles.
    double picks[6];
    if (GI_PickCurvePair(nullptr, obs, picks, nullptr) != GP_POINT) return -2;
    NK_CURVE* A = (NK_CURVE*)obs[0];
    NK_CURVE* B = (NK_CURVE*)obs[1];
    double N[3];
    // N is filled in here and later serves as the normal of the circle's plane, so this test has
    // to come before the fillet is computed.
    if (nk_crv_coplanar(A, B, N) != 1) {
        GI_Printf("Curves are not coplanar.\n");
        return -1;
    }
    if (GI_GetDistance("Radius", nullptr, 1, 0.0, 0, 0, 1, 1, &g_fillet_radius) != 0) return -2;
    GI_UnhighlightObject(A);
    GI_UnhighlightObject(B);
    NK_CURVE* arcs[2];
    if (GI_CircleFilletArcs(A, B, N, g_fillet_radius, picks, picks + 3, arcs) != 0) return -1;
    int n = 2;
    GI_AddAllObjects(&n, (void**)arcs);
    return 0;
}

}  // namespace

int GI_Cmd_cxfillet(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(CircleFilletWorker());
}

// ---- align -------------------------------------------------------------------------------

namespace {

int AlignWorker(void)
{
    void* C = nullptr;
    double X[3];
    if (GI_PickOne("Select curve near start", 1, 0, &C, X) != 0) return -2;
    GI_HighlightObject(C);
    // K is this function's own curve: the paths that fail or cancel after this free it, and the
    // picked object C is left as it was.
    NK_CURVE* K = nullptr;
    if (nk_ob_to_crv(C, &K) < 0 || !K) return -1;
    double dom[2], S[3], E[3];
    if (nk_domain(K, dom) < 0 || nk_eval1_0(dom[0], K, S) < 0 || nk_eval1_0_l(dom[1], K, E) < 0) {
        nk_free_crv(&K);
        return -1;
    }
    // S becomes the end nearer the pick, so the first prompt is about the end the user pointed at.
    // Only the two points change places, not the direction of K. On a tie the order stays.
    if (HR_Distance(3, E, X) < HR_Distance(3, S, X)) {
        double W[3];
        std::memcpy(W, S, sizeof W);
        std::memcpy(S, E, sizeof S);
        std::memcpy(E, W, sizeof E);
    }
    double S2[3], E2[3];
    int rc = GI_GetPoint("New curve's starting point", S, 0, S2, nullptr, nullptr);
    if (rc == 0) {
        GI_DrawTempLine(S, S2, -1, 0);
        rc = GI_GetPoint("New curve's end point", E, 0, E2, nullptr, nullptr);
    }
    HR_Xform M;
    // The transform is built from the old pair S, E to the new pair S2, E2 and applied to K in
    // place. The rc test comes first because S2 and E2 are set only when both prompts were
    // answered.
    if (rc == 0 && (HR_GetAlignXform(S, E, S2, E2, 0.0, M) != 0 || nk_xform4(K, M) < 0)) rc = -1;
    if (rc != 0) {
        nk_free_crv(&K);
        return rc;
    }
    void* ob = K;
    return GI_AddObjectAndUpdate(&ob, nullptr) == 0 ? 0 : -1;
}

}  // namespace

int GI_Cmd_align(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(AlignWorker());
}

// ---- flatten -----------------------------------------------------------------------------

NK_CURVE* GI_FlattenCurve(void* C, double ta, double tb)
{
    // Tolerance in the curve's parameter, used to snap to the ends and to reject an empty range.
    // It is separate from tol below, which is a distance in space.
    const double k = 1e-10;
    // The two picks may come in either order; everything below relies on ta <= tb.
    if (tb < ta) std::swap(ta, tb);
    NK_CURVE* K = nullptr;
    if (nk_ob_to_crv(C, &K) < 0 || !K) return nullptr;
    double dom[2], P[3], Q[3];
    if (nk_domain(K, dom) < 0) {
        nk_free_crv(&K);
        return nullptr;
    }
    // Snapping to the ends avoids cutting off a sliver. With a domain of 0 to 1 and ta = 5e-11, ta
    // becomes 0 and no head is split off.
    if (ta <= dom[0] + k) ta = dom[0];
    if (tb >= dom[1] - k) tb = dom[1];
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    // P and Q must be evaluated before the splits change K. Besides an empty range, this refuses
    // end points that coincide within tol, as happens when the whole of a closed curve is picked:
    // no line could join them. The comparison is on squared distance, hence tol * tol.
    if (tb - ta <= k || nk_eval1_0(ta, K, P) < 0 || nk_eval1_0_l(tb, K, Q) < 0 ||
        nk_q_pt_eq_eps2(P, Q, tol * tol, 3)) {
        nk_free_crv(&K);
        return nullptr;
    }
    NK_CURVE* head = nullptr;
    NK_CURVE* tail = nullptr;
    bool failed = false;
    if (tb < dom[1]) {
        // K keeps the part after tb; the part before becomes the middle.
        NK_CURVE* before = nk_crv_split_at(K, tb);
        if (!before) {
            failed = true;
        } else {
            tail = K;
            K = before;
        }
    }
    // K now ends at tb, so this cut takes off the head and leaves just the stretch to be replaced.
    // With domain 0 to 10, ta = 3 and tb = 7, tail is 7 to 10, head is 0 to 3 and K is 3 to 7.
    if (!failed && ta > dom[0]) {
        head = nk_crv_split_at(K, ta);
        if (!head) failed = true;
    }
    // What is left in K is the stretch the line replaces, so it is released whether or not the
    // splits worked.
    nk_free_crv(&K);
    NK_SPLINE* line = failed ? nullptr : nk_bs_line(P, Q, 3);
    if (!line) {
        if (head) nk_free_crv(&head);
        if (tail) nk_free_crv(&tail);
        return nullptr;
    }
    // The pieces go together in parameter order: head, line, tail. Without a head the line itself
    // starts the new curve.
    NK_CURVE* result = head;
    if (result) {
        nk_crv_add_bs(result, line);
    } else {
        result = nk_bs_to_crv(line);
    }
    if (tail) {
        nk_crv_append(result, tail);
        nk_free_crv(&tail);
    }
    // The splines in the curve have changed, so its box has to be set again.
    nk_set_crv_box(result);
    return result;
}

namespace {

int FlattenWorker(void)
{
    void* C = nullptr;
    if (GI_PickOne(nullptr, 1, 0, &C, nullptr) != 0) return -2;
    GI_HighlightObject(C);
    double ta = 0, tb = 0, P[3];
    // Only the parameters ta and tb are used; the second pick overwrites the point in P.
    if (GI_PickPointOnObject("Start of flat region", C, &ta, P) != 0 ||
        GI_PickPointOnObject("End of flat region", C, &tb, P) != 0)
        return -2;
    NK_CURVE* result = GI_FlattenCurve(C, ta, tb);
    if (!result) return -1;
    void* ob = result;
    // The flattened curve is added before the original is deleted, so a failure up to here leaves
    // the original in place.
    if (GI_AddObjectAndUpdate(&ob, nullptr) != 0) return -1;
    GI_DeleteObjectAndRedraw(&C);
    return 0;
}

}  // namespace

int GI_Cmd_flatten(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(FlattenWorker());
}

// ---- updeg -------------------------------------------------------------------------------

int GI_RaiseSplineDegree(NK_SPLINE** bs, int degree)
{
    // Each turn clamps the spline, raises it and swaps it in, until m reaches the wanted value; if
    // it is already there, nothing happens. On failure *bs still holds the last good spline, which
    // the caller goes on owning.
    while ((*bs)->m < degree) {
        nk_bs_clamp(*bs, 0);
        NK_SPLINE* raised = nk_bs_deg_raise(*bs);
        if (!raised) {
            GI_Printf("Giving up");
            return -1;
        }
        // The old spline is released only once its replacement exists, so *bs is valid on every
        // return.
        nk_bs_free(bs);
        *bs = raised;
    }
    return 0;
}

namespace {

int UpdegWorker(void)
{
    void* C = nullptr;
    if (GI_PickOne(nullptr, 1, 0, &C, nullptr) != 0) return -2;
    GI_HighlightObject(C);
    NK_SPLINE* bs = nullptr;
    if (nk_ob_to_bs(C, &bs) < 0 || !bs) {
        GI_Printf("Cannot convert object to a spline.");
        return -1;
    }
    const int m = bs->m;
    // The default offered must be above the present value, or the command would change nothing.
    // With 5 remembered and m = 5, the prompt starts at 6.
    if (g_new_degree <= m) g_new_degree = m + 1;
    if (GI_GetNumber("New degree", 1, m, 1, 100, 0, 1, 1, &g_new_degree) != 0) {
        // The spline made from the picked object belongs to this function until it is added, so
        // cancelling has to free it.
        nk_bs_free(&bs);
        return -2;
    }
    GI_RaiseSplineDegree(&bs, (int)g_new_degree);
    GI_DeleteObjectAndRedraw(&C);
    void* ob = bs;
    return GI_AddObjectAndUpdate(&ob, nullptr) == 0 ? 0 : -1;
}

}  // namespace

int GI_Cmd_updeg(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(UpdegWorker());
}
