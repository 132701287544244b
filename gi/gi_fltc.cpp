// gi_fltc.cpp: the curve fillet "fltc". Two coplanar curves are filleted
// with an arc of the kept radius on the side of the picks, or with radius 0
// extended or trimmed to their intersection nearest the picks. The search
// runs on working copies: open curves extended far beyond their ends, a
// circular arc completed to its circle. The picked curves are replaced by
// their trimmed copies (optionally joined with the arc into one curve).
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstring>

namespace {

// Remembered between runs until the program ends.
double g_fltc_radius = 0.0;
// While this is 0 the trimmed curves and the arc are added as separate objects.
int g_fltc_join = 0;

// Kind flags of a picked curve.
enum { kCircle = 1, kClosed = 2 };

double Dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double Dist2(const double* a, const double* b)
{
    // The squared distance is enough for comparing, and a tolerance must be squared before it is
    // tested against it.
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return Dot(d, d);
}


// Start and end points of a curve's domain.
int CurveEnds(NK_CURVE* c, double* S, double* E)
{
    double dom[2];
    if (nk_domain(c, dom) < 0 || nk_eval1_0(dom[0], c, S) < 0 || nk_eval1_0_l(dom[1], c, E) < 0)
        return -1;
    return 0;
}

// The box diagonal of a and b together.
double BoxDiagonal(void* a, void* b)
{
    // Boxes (0,0,0)-(3,0,0) and (1,1,0)-(2,4,0) merge to (0,0,0)-(3,4,0), a diagonal of 5. If the
    // first box fails the result is 0; a null or failing second one is ignored.
    double lo[3], hi[3], lo2[3], hi2[3];
    if (nk_ob_box_pts(a, lo, hi) != 0) return 0.0;
    if (b && nk_ob_box_pts(b, lo2, hi2) == 0)
        for (int k = 0; k < 3; k++) {
            lo[k] = std::fmin(lo[k], lo2[k]);
            hi[k] = std::fmax(hi[k], hi2[k]);
        }
    return HR_Distance(3, lo, hi);
}

// The curve extended at its start and end by tangent lines of length len,
// reparametrised from 0: the new curve, null on failure (crv freed).
NK_CURVE* ExtendBothEnds(NK_CURVE* crv, double len)
{
    // The function takes over crv: each pass joins a line to one end and continues with the joined
    // curve, and a failure frees whatever is held.
    for (int end = 0; end < 2 && crv; end++) {
        NK_SPLINE* bs = nullptr;
        NK_CURVE* piece = nullptr;
        if (nk_crv_extend_line(crv, len, end, &bs) != 0 || !bs || !(piece = nk_bs_to_crv(bs))) {
            if (bs) nk_bs_free(&bs);
            nk_free_crv(&crv);
            return nullptr;
        }
        NK_CURVE* joined = nk_crv_join(&crv, &piece);
        if (!joined) {
            nk_free_crv(&crv);
            nk_free_crv(&piece);
            return nullptr;
        }
        crv = joined;
    }
    nk_crv_shift_t(0.0, crv);
    return crv;
}

}  // namespace

int GI_PrepareFilletCopy(GiCurveFillet* f, int i)
{
    NK_CURVE* src = f->curve[i];
    NK_CURVE* copy = (NK_CURVE*)nk_copy(src);
    if (!copy) return -1;
    f->kind[i] = 0;
    if (nk_q_crv_closed(copy) == 1) f->kind[i] |= kClosed;
    // A full circle gets both flags, and the closed test below then keeps its copy as it is. An
    // open arc has kCircle alone and is rebuilt as a circle through its start, middle and end.
    if (copy->nbs == 1 && copy->bs0 && copy->bs0->ctype == 3) f->kind[i] |= kCircle;
    if (f->kind[i] & kClosed) {
        f->work[i] = copy;
        return 0;
    }
    if (f->kind[i] & kCircle) {
        double dom[2], S[3], M[3], E[3];
        int code = 0;
        if (nk_domain(copy, dom) < 0 || nk_eval1_0(dom[0], copy, S) < 0 ||
            nk_eval1_0((dom[0] + dom[1]) / 2, copy, M) < 0 || nk_eval1_0_l(dom[1], copy, E) < 0) {
            nk_free_crv(&copy);
            return -1;
        }
        nk_free_crv(&copy);
        f->work[i] = nk_crv_cir_3pt(S, M, E, 3, &code);
        return f->work[i] ? 0 : -1;
    }
    // The first curve is measured against the other picked curve, the second against the first
    // one's extended copy. If both curves fit a box of diagonal 10, the first grows by 100 at each
    // end and the second by more.
    void* other = f->work[1 - i] ? (void*)f->work[1 - i] : (void*)f->curve[1 - i];
    f->work[i] = ExtendBothEnds(copy, 10 * BoxDiagonal(copy, other));
    return f->work[i] ? 0 : -1;
}

int GI_FilletCorner(GiCurveFillet* f)
{
    double itol = 0.001;
    nk_get_isect_tol(&itol);
    NK_XCC_HEADER* x = nk_bld_xcc_header(f->work[0], f->work[1], itol, nullptr);
    if (!x) return -1;
    int err = 0;
    nk_xcc_eps(x, &err);
    int rc = -1;
    double best = 1e300;
    if (!err && x->ccxd0) {
        NK_CCXD* c = x->ccxd0;
        do {
            // The sum takes each curve's point against its own pick. For picks (1,0,0) and
            // (0,1,0), a crossing at the origin scores 1 + 1 = 2 and one at (5,0,0) scores 16 + 26
            // = 42, so the origin wins. Ties keep the first found.
            const double score = Dist2(c->A, f->pick[0]) + Dist2(c->B, f->pick[1]);
            if (score < best) {
                best = score;
                f->tan_param[0] = c->s;
                f->tan_param[1] = c->t;
                std::memcpy(f->tan_pt[0], c->A, sizeof c->A);
                std::memcpy(f->tan_pt[1], c->B, sizeof c->B);
                rc = 0;
            }
            c = c->next;
        } while (c && c != x->ccxd0);
    }
    // The chosen points and parameters were copied into f, so the intersection list can go. With
    // no crossing, rc is still -1.
    void* ob = x;
    nk_free(&ob);
    return rc;
}

int GI_FilletArc(GiCurveFillet* f)
{
    double tA = 0, tB = 0;
    if (nk_cir_tan2_rad(f->work[0], f->work[1], f->normal, f->radius, f->pick[0], f->pick[1],
                        f->centre, &tA, &tB) != 0)
        return -1;
    // The tangent points are found by projecting the centre onto the working curves, so tan_param
    // refers to those copies and not to the picked curves.
    for (int i = 0; i < 2; i++)
        if (nk_crv_pt_param(f->work[i], f->centre, 0, &f->tan_param[i]) < 0 ||
            nk_eval1_0(f->tan_param[i], f->work[i], f->tan_pt[i]) < 0)
            return -1;
    double T[3];
    if (nk_tan1(f->tan_param[0], f->work[0], T) < 0) return -1;
    bool reverse = false;
    if (!(f->kind[0] & kCircle)) {
        // T is made to point from the pick towards the tangent point and on into the arc. With the
        // pick at 2 and the tangency at 8 it stays forward; with the pick at 8 and the tangency at
        // 2 it is reversed.
        reverse = f->tan_param[0] < f->pick_param[0];
    } else {
        double S[3], E[3];
        if (CurveEnds(f->curve[0], S, E) != 0) return -1;
        reverse = Dist2(S, f->pick[0]) < Dist2(E, f->pick[0]);
    }
    if (reverse)
        for (double& x : T) x = -x;
    int code = 0;
    if (HR_GetArcMidPoint(f->tan_pt[0], f->tan_pt[1], f->centre, f->normal, f->arc_mid) < 0)
        return -1;
    f->arc = nk_crv_arc_3pt(f->tan_pt[0], f->arc_mid, f->tan_pt[1], 3, &code);
    if (!f->arc) return -1;
    double dom[2], T0[3];
    if (nk_domain(f->arc, dom) < 0 || nk_tan1(dom[0], f->arc, T0) < 0) return -1;
    // An arc leaving the first curve against T would double back, so it is rebuilt with the
    // tangent points swapped and a new midpoint. It then runs from the second curve to the first.
    if (Dot(T0, T) < 0) {
        nk_free_crv(&f->arc);
        if (HR_GetArcMidPoint(f->tan_pt[1], f->tan_pt[0], f->centre, f->normal, f->arc_mid) < 0)
            return -1;
        f->arc = nk_crv_arc_3pt(f->tan_pt[1], f->arc_mid, f->tan_pt[0], 3, &code);
        if (!f->arc) return -1;
    }
    return 0;
}

int GI_TrimFilletCurve(GiCurveFillet* f, int i)
{
    double S[3], E[3];
    if (CurveEnds(f->curve[i], S, E) != 0) return -1;
    const double* TP = f->tan_pt[i];
    const double* pick = f->pick[i];
    int code = 0;
    if (f->kind[i] & kCircle) {
        double u = 0, pu = 0, Q[3];
        // The tangent point lies on the completed circle, perhaps outside the picked arc. It
        // counts as on the arc if the arc's nearest point is within the distance tolerance.
        const bool on_arc = nk_crv_pt_param(f->curve[i], TP, 0, &u) >= 0 &&
                            nk_eval1_0(u, f->curve[i], Q) >= 0 &&
                            Dist2(Q, TP) <= GI_DistTol() * GI_DistTol();
        bool from_start;
        if (on_arc) {
            if (nk_crv_pt_param(f->curve[i], pick, 0, &pu) < 0) return -1;
            from_start = pu <= u;
        } else {
            // Beyond the arc, the end nearer the pick is the one extended to the tangent point;
            // the opposite end stays.
            from_start = Dist2(pick, E) <= Dist2(pick, S);
        }
        // The pick serves as the middle point, so the kept arc is the one passing through it.
        f->result[i] = from_start ? nk_crv_arc_3pt(S, pick, TP, 3, &code)
                                  : nk_crv_arc_3pt(TP, pick, E, 3, &code);
        return f->result[i] ? 0 : -1;
    }
    // The original ends are located on the extended copy, because tan_param and pick_param are
    // measured there too.
    double s0 = 0, s1 = 0;
    if (nk_crv_pt_param(f->work[i], S, 0, &s0) < 0 || nk_crv_pt_param(f->work[i], E, 0, &s1) < 0)
        return -1;
    const double tp = f->tan_param[i], pk = f->pick_param[i];
    double a, b;
    // With s0 = 100 and s1 = 110, tp = 115 extends to 100..115 and tp = 95 gives 95..110. For tp =
    // 106 the pick decides: pk = 103 keeps 100..106 and pk = 108 keeps 106..110.
    if (tp > s1 || (tp >= s0 && pk <= tp)) {
        a = s0;
        b = tp;
    } else {
        a = tp;
        b = s1;
    }
    if (b < a) std::swap(a, b);
    f->result[i] = nk_crv_sub(f->work[i], a, b);
    return f->result[i] ? 0 : -1;
}

// This can run on a partly filled struct, since null entries are skipped. The struct must start
// zeroed, and pointers handed to the scene must be cleared first. The picked curves belong to the
// scene and are not freed.
void GI_FreeCurveFillet(GiCurveFillet* f)
{
    for (int i = 0; i < 2; i++) {
        if (f->work[i]) nk_free_crv(&f->work[i]);
        if (f->result[i]) nk_free_crv(&f->result[i]);
    }
    if (f->arc) nk_free_crv(&f->arc);
}

namespace {

int PickFilletCurves(GiCurveFillet* f)
{
    for (;;) {
        void* obs[2] = {nullptr, nullptr};
        double picks[6];
        int option = -1;
        const int r = GI_PickCurvePair("Radius Join", obs, picks, &option);
        // Choosing an option changes the remembered setting at once and then asks for the curves
        // again, so the setting stays even if the command is cancelled later.
        if (r == GP_OPTION) {
            int rc = 0;
            if (option == 0)
                rc = GI_GetDistance("Radius", nullptr, 1, 0.0, 0, 0, 0, 1, &g_fltc_radius);
            else
                rc = GI_YesNo("Join results", 1, &g_fltc_join);
            if (rc != 0) return -2;
            continue;
        }
        if (r != GP_POINT) return -2;
        for (int i = 0; i < 2; i++) {
            f->curve[i] = (NK_CURVE*)obs[i];
            std::memcpy(f->pick[i], picks + 3 * i, 3 * sizeof(double));
        }
        return 0;
    }
}

int CurveFilletWorker(GiCurveFillet* f)
{
    if (PickFilletCurves(f) != 0) return -2;
    f->radius = g_fltc_radius;
    if (nk_crv_coplanar(f->curve[0], f->curve[1], f->normal) != 1) {
        GI_Printf("Curves are not coplanar.\n");
        GI_UnhighlightObject(f->curve[0]);
        GI_UnhighlightObject(f->curve[1]);
        return -1;
    }
    for (int i = 0; i < 2; i++)
        if (GI_PrepareFilletCopy(f, i) != 0) return -1;
    // The picks are projected onto the working copies, so both copies must exist by now.
    for (int i = 0; i < 2; i++)
        if (nk_crv_pt_param(f->work[i], f->pick[i], 0, &f->pick_param[i]) < 0) return -1;
    // A radius of exactly 0 takes the corner path, which leaves f->arc null. Up to the end of
    // trimming a failure leaves the picked curves in place.
    if ((f->radius == 0.0 ? GI_FilletCorner(f) : GI_FilletArc(f)) != 0) return -1;
    for (int i = 0; i < 2; i++)
        if (GI_TrimFilletCurve(f, i) != 0) return -1;
    for (int i = 0; i < 2; i++) nk_free_crv(&f->work[i]);
    if (!g_fltc_join) {
        for (int i = 0; i < 2; i++) {
            void* old = f->curve[i];
            GI_DeleteObjectAndRedraw(&old);
            void* ob = f->result[i];
            // Clearing the field before the hand-over keeps GI_FreeCurveFillet from freeing an
            // object that now belongs to the scene.
            f->result[i] = nullptr;
            GI_AddObjectAndUpdate(&ob, nullptr);
        }
        if (f->arc) {
            void* ob = f->arc;
            f->arc = nullptr;
            GI_AddObjectAndUpdate(&ob, nullptr);
        }
        return 0;
    }
    NK_CURVE* joined = f->result[0];
    f->result[0] = nullptr;
    if (f->arc) {
        NK_CURVE* j = nk_crv_join(&joined, &f->arc);
        // A failed join leaves the picked curves in the scene, and the return of 0 makes the
        // command end normally. Pieces still held in f are freed by the caller.
        if (!j) {
            nk_free_crv(&joined);
            return 0;
        }
        joined = j;
    }
    NK_CURVE* all = nk_crv_join(&joined, &f->result[1]);
    if (!all) {
        nk_free_crv(&joined);
        return 0;
    }
    // The originals are deleted only after the whole chain has been joined.
    for (int i = 0; i < 2; i++) {
        void* old = f->curve[i];
        GI_DeleteObjectAndRedraw(&old);
    }
    void* ob = all;
    GI_AddObjectAndUpdate(&ob, nullptr);
    return 0;
}

}  // namespace

int GI_Cmd_fltc(void)
{
    GI_BeginCommand();
    GiCurveFillet f = {};
    const int rc = CurveFilletWorker(&f);
    // Cleanup comes before the result is looked at, so success, failure and cancel release their
    // leftovers the same way.
    GI_FreeCurveFillet(&f);
    if (rc != 0) return GI_CancelCommand();
    GI_EndCommand();
    return 1;
}
