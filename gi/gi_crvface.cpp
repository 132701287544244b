// gi_crvface.cpp: curves lying on a face: "cof" (points picked on the face
// interpolated in its parameter space with given end directions), "cofoff"
// (a curve on a face offset within the face) and "flowline" (the two
// iso-parameter curves through a picked point, clipped to the face).
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Remembered between runs until the program ends.
double g_cofoff_distance = 1.0;

// The most parameter points of "cof": the From point and 63 more.
const int kMaxFacePoints = 64;



// The unit parameter direction at uv of the 3-D direction D: 0, -1.
int DirToUV(NK_SURFACE* srf, const double* uv, const double* D, double* duv)
{
    double P[3], Su[3], Sv[3], Suu[3], Suv[3], Svv[3];
    int err = 0;
    if (nk_eval2_2(uv[0], uv[1], srf, P, Su, Sv, Suu, Suv, Svv) < 0) return -1;
    // Success needs both a return of exactly 1 and a clear err; anything else is reported as -1.
    return nk_srf_dir_to_uv(srf, D, uv, duv, &err) == 1 && !err ? 0 : -1;
}

}  // namespace

// Works in two stages: a cubic is interpolated through the points in the parameter plane, with D0
// and Dn turned into parameter directions, and a 3-D spline is then fitted to that curve's image
// on the surface. Null means some step failed; otherwise the caller owns the spline. At least 2
// and at most kMaxFacePoints points are accepted.
NK_SPLINE* GI_CurveOnFace(NK_SURFACE* srf, int n, const double* uvs, const double* D0,
                          const double* Dn)
{
    if (!srf || n < 2 || n > kMaxFacePoints) return nullptr;
    double d0[2], dn[2], P0[3], Pn[3];
    // Points are stored as u, v pairs, so the last one starts at 2 * (n - 1): for n = 3 that is
    // uvs[4] and uvs[5].
    if (DirToUV(srf, uvs, D0, d0) != 0 || DirToUV(srf, uvs + 2 * (n - 1), Dn, dn) != 0 ||
        nk_eval2_0(uvs[0], uvs[1], srf, P0) < 0 ||
        nk_eval2_0(uvs[2 * (n - 1)], uvs[2 * (n - 1) + 1], srf, Pn) < 0)
        return nullptr;
    NK_CP_LIST* cpl = nullptr;
    if (nk_pts_to_cpl(2, n, uvs, &cpl) != 0 || !cpl) return nullptr;
    int err = 0;
    NK_SPLINE* pbs = nk_bs_cub_interp0(cpl, d0, 2, dn, 2, &err);
    // nk_free takes the address of a void pointer, hence the detour through ob. The point list is
    // needed only for the interpolation and is freed whether or not that worked.
    void* ob = cpl;
    nk_free(&ob);
    if (!pbs) return nullptr;
    double dom[2];
    NK_SPLINE* crv = nullptr;
    // crv stays null when the domain cannot be read or the fit yields nothing, so the single
    // return below covers failure too.
    if (nk_domain(pbs, dom) >= 0)
        nk_fit_edge(pbs, srf, dom[0], P0, D0, dom[1], Pn, Dn, GI_DistTol(), 8, &crv);
    nk_bs_free(&pbs);
    return crv;
}

namespace {

int CurveOnFaceWorker(void)
{
    const double T = GI_DistTol();
    void* F = nullptr;
    if (GI_PickOne(nullptr, 8, 0, &F, nullptr) != 0) return -2;
    GI_HighlightObject(F);
    NK_SURFACE* srf = ((NK_FACE*)F)->srf;
    // Sized for the largest number of points at once, so the prompts can write straight into the
    // array and it never has to grow.
    std::vector<double> uvs(2 * kMaxFacePoints);
    double P0[3], N[3], D0[3], Dn[3], P[3];
    if (GI_PickPointOnObject("From point", F, &uvs[0], P) != 0) return -2;
    if (!srf || nk_eval2_nrm_p(uvs[0], uvs[1], srf, 1, P0, N) < 0) return -1;
    if (GI_GetDirection("Starting direction", P0, nullptr, 0, D0) != 0) return -2;
    double d0[2];
    // The start direction is tested before more points are asked for, so an unusable one ends the
    // command early. GI_CurveOnFace converts it again for itself.
    if (DirToUV(srf, &uvs[0], D0, d0) != 0) return -1;
    int n = 1;
    while (n < kMaxFacePoints) {
        // A return of 1 ends the list, while another nonzero result cancels the whole command. The
        // pick is stored in slot n but counts only after n is raised below.
        const int r = GI_PickPointOnObject("to point", F, &uvs[2 * (size_t)n], P);
        if (r == 1) break;
        if (r != 0) return -2;
        double A[3], B[3];
        if (nk_eval2_0(uvs[2 * (size_t)n - 2], uvs[2 * (size_t)n - 1], srf, A) >= 0 &&
            nk_eval2_0(uvs[2 * (size_t)n], uvs[2 * (size_t)n + 1], srf, B) >= 0)
            GI_DrawTempLine(A, B, -1, 0);
        n++;
    }
    // A From point alone makes no curve, so ending the list at once is treated as a cancel.
    if (n < 2) return -2;
    double Pn[3];
    if (nk_eval2_nrm_p(uvs[2 * (size_t)n - 2], uvs[2 * (size_t)n - 1], srf, 1, Pn, N) < 0)
        return -1;
    // When the last point falls on the first, the curve closes, and reusing the starting direction
    // makes it close without a corner. No second direction is asked for. The tolerance is given
    // squared.
    if (HR_IsNearPoint(3, Pn, P0, T * T)) {
        std::memcpy(Dn, D0, sizeof Dn);
    } else {
        if (GI_GetDirection("Ending direction", Pn, nullptr, 0, Dn) != 0) return -2;
        // The direction picked at the end points back against the travel of the curve, so it is
        // reversed to become the tangent there: a pick of (0,0,1) gives an end tangent of
        // (0,0,-1). The closed case above copies D0 without reversing it.
        for (double& x : Dn) x = -x;
    }
    NK_SPLINE* crv = GI_CurveOnFace(srf, n, uvs.data(), D0, Dn);
    if (!crv) return -1;
    void* ob = crv;
    return GI_AddObjectAndUpdate(&ob, nullptr) == 0 ? 0 : -1;
}

}  // namespace

int GI_Cmd_cof(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(CurveOnFaceWorker());
}

// ---- cofoff ------------------------------------------------------------------------------

int GI_CurveIsFaceEdge(void* C, NK_FACE* F)
{
    // An edge may be shared by two faces, so both the edge's own loop and that of its twin are
    // checked. A curve with no owner, or one owned by something other than an edge, gives 0.
    void* owner = nk_owner(C);
    if (!owner || nk_ob_rec(owner) != NK_TEDGE_ID) return 0;
    NK_TEDGE* te = (NK_TEDGE*)owner;
    if (te->owner && te->owner->owner == F) return 1;
    return te->twin && te->twin->owner && te->twin->owner->owner == F ? 1 : 0;
}

namespace {

// The point of K nearest S into Q: |S - Q|, or -1 when it cannot be found.
double DistanceToCurve(NK_CURVE* K, const double* S, double* Q)
{
    double t = 0;
    if (nk_crv_pt_param(K, S, 0, &t) < 0 || nk_eval1_0(t, K, Q) < 0) return -1;
    return HR_Distance(3, S, Q);
}

// Repeats the pick on F until it lies at least m from K: 0 with the
// distance, -2 cancelled.
int PickSidePoint(const char* prompt, NK_FACE* F, NK_CURVE* K, double m, double* S, double* d)
{
    for (;;) {
        double uv[2], Q[3];
        const int r = GI_PickPointOnObject(prompt, F, uv, S);
        if (r == -2) return -2;
        // Results other than 0 and -2 just ask again, so -2 is the only way out without a point.
        if (r != 0) continue;
        *d = DistanceToCurve(K, S, Q);
        // m must be positive: DistanceToCurve returns -1 when it fails, and that then counts as
        // too close and leads to another pick.
        if (*d >= m) return 0;
        GI_Printf("Point is too close to curve");
    }
}

// Builds K and P on the way and leaves them to the caller even when it fails or is cancelled;
// GI_Cmd_cofoff frees whatever was set. It can therefore return from anywhere without cleaning
// them up.
int OffsetOnFaceWorker(NK_CURVE** K, NK_CURVE** P)
{
    const double T = GI_DistTol();
    void* C = nullptr;
    void* F = nullptr;
    if (GI_PickOne(nullptr, 1, 0, &C, nullptr) != 0) return -2;
    GI_HighlightObject(C);
    if (GI_PickOne(nullptr, 8, 0, &F, nullptr) != 0) return -2;
    GI_HighlightObject(F);
    NK_FACE* face = (NK_FACE*)F;
    double dom[2];
    if (!face->srf || nk_domain(C, dom) < 0) return -1;
    NK_SPLINE* pbs = nullptr;
    // P is the picked curve carried into the face's parameter plane, fitted at half the tolerance.
    // K is then fitted from P instead of being taken from C, so the two describe the same path on
    // the surface.
    nk_fit_pedge(face->srf, C, dom[0], nullptr, nullptr, dom[1], nullptr, nullptr, T / 2, 6, &pbs);
    if (!pbs || !(*P = nk_bs_to_crv(pbs))) return -1;
    NK_SPLINE* kbs = nullptr;
    double pdom[2];
    if (nk_domain(*P, pdom) < 0) return -1;
    nk_fit_edge(*P, face->srf, pdom[0], nullptr, nullptr, pdom[1], nullptr, nullptr, T, 6, &kbs);
    if (!kbs || !(*K = nk_bs_to_crv(kbs))) return -1;
    // The smallest offset allowed is twice the tolerance. A remembered distance below that is
    // raised before it is offered.
    const double m = 2 * T;
    if (g_cofoff_distance < m) g_cofoff_distance = m;
    const int show = g_cofoff_distance == m ? 0 : 1;
    int mode = 0;
    double S[3] = {0, 0, 0}, d = g_cofoff_distance;
    char options[64] = "Through";
    if (!GI_CurveIsFaceEdge(C, face)) {
        double through = 0;
        // A curve inside the face can be offset to either side, so a point is needed to tell
        // which. Its distance from K also serves as the offset when "Through" is chosen, which is
        // the return value 3.
        if (PickSidePoint("Side to offset", face, *K, m, S, &through) != 0) return -2;
        const int r = GI_GetDistanceWithOptions("Distance", nullptr, 2, m, 0, 0, 0, show ? 1 : 2,
                                                options, &d);
        if (r == 3)
            d = through;
        else if (r != 0)
            return -2;
        mode = 2;
    } else {
        // For an edge of the face no side is asked for; the mode comes from the orientation flags
        // below. A point is needed here only if "Through" is chosen, and then it just supplies the
        // distance.
        const int r = GI_GetDistanceWithOptions("Distance", nullptr, 2, m, 0, 0, 0, show ? 1 : 2,
                                                options, &d);
        if (r == 3) {
            if (PickSidePoint("Through point", face, *K, m, S, &d) != 0) return -2;
        } else if (r != 0) {
            return -2;
        }
        // The cast is sound because GI_CurveIsFaceEdge returned 1 only after checking that the
        // owner is an edge.
        NK_TEDGE* te = (NK_TEDGE*)nk_owner(C);
        mode = te->revedge != face->flipnorm ? 1 : 0;
    }
    g_cofoff_distance = d;
    int none = 0, err = 0;
    // The side point S is passed only in mode 2; in the other modes it may never have been picked.
    NK_CURVE* off = nk_face_crv_offset(face, *K, *P, mode, mode == 2 ? S : nullptr, d, T,
                                       T, &none, &err);
    // A curve can come back together with an error, so it has to be freed before giving up.
    if (!off || err) {
        if (off) nk_free_crv(&off);
        return -1;
    }
    void* ob = off;
    return GI_AddObjectAndUpdate(&ob, nullptr) == 0 ? 0 : -1;
}

}  // namespace

int GI_Cmd_cofoff(void)
{
    GI_BeginCommand();
    NK_CURVE* K = nullptr;
    NK_CURVE* P = nullptr;
    const int rc = OffsetOnFaceWorker(&K, &P);
    if (K) nk_free_crv(&K);
    if (P) nk_free_crv(&P);
    return GI_FinishCommand(rc);
}

// ---- flowline ----------------------------------------------------------------------------

int GI_SplitIntoSplineCurves(NK_CURVE* crv, NK_CURVE** out, int room)
{
    // The splines of a curve form a ring linked both ways, with bs0 as its first. Each turn takes
    // the first one out and wraps it in a curve of its own. crv is used up: it is freed at the
    // end, and callers must not touch it afterwards.
    int n = 0;
    while (crv->bs0 && n < room) {
        NK_SPLINE* bs = crv->bs0;
        // A spline that is its own successor is the last in the ring, so the list becomes empty.
        NK_SPLINE* next = bs->next == bs ? nullptr : bs->next;
        if (next) {
            // Joins the last spline to the new first one to keep the ring closed. In a ring A, B,
            // C, taking out A sets C's next to B and B's prev to C.
            bs->prev->next = next;
            next->prev = bs->prev;
        }
        crv->bs0 = next;
        crv->bs = nullptr;
        crv->nbs--;
        // The spline must stand as a ring of one before it is wrapped, or the new curve would
        // still be linked to its old neighbors.
        bs->next = bs->prev = bs;
        // A spline that cannot be wrapped is left out, so the count returned may be lower than the
        // number of splines.
        if (NK_CURVE* one = nk_bs_to_crv(bs)) out[n++] = one;
    }
    nk_free_crv(&crv);
    return n;
}

namespace {

int FlowlineWorker(void)
{
    void* F = nullptr;
    if (GI_PickOne(nullptr, 8, 0, &F, nullptr) != 0) return -2;
    GI_HighlightObject(F);
    double uv[2], P[3];
    if (GI_PickPointOnObject(nullptr, F, uv, P) != 0) return -2;
    NK_FACE* face = (NK_FACE*)F;
    int err = 0;
    void* U = face->srf ? nk_crv_uface(uv[0], face->srf, face->bnd0, &err) : nullptr;
    if (!U) {
        GI_Printf("\nDebug Info: %s=%d (%s line %d)", "nk_crv_uface", err, "gi_crv", 1814);
        return -1;
    }
    err = 0;
    void* V = nk_crv_vface(uv[1], face->srf, face->bnd0, &err);
    if (!V) {
        // The first curve has not been added yet, so it is released here when its partner fails.
        nk_free(&U);
        return -1;
    }
    GI_UnhighlightObject(F);
    void* both[2] = {U, V};
    const int n = nk_count(U) + nk_count(V);
    // With no more than two pieces, or when either result is not a plain curve, there is nothing
    // to split and both objects are added as they are.
    if (n < 3 || nk_ob_rec(U) != NK_CURVE_ID || nk_ob_rec(V) != NK_CURVE_ID) {
        int two = 2;
        GI_AddAllObjects(&two, both);
        return 0;
    }
    std::vector<NK_CURVE*> all((size_t)n);
    int count = 0;
    for (void* c : both) {
        NK_CURVE* crv = (NK_CURVE*)c;
        // A curve of one spline is passed on whole. The others are split and used up by
        // GI_SplitIntoSplineCurves, which gets the remaining room so that it cannot write past the
        // end of all.
        if (crv->nbs == 1)
            all[(size_t)count++] = crv;
        else
            count += GI_SplitIntoSplineCurves(crv, &all[(size_t)count], n - count);
    }
    GI_AddAllObjects(&count, (void**)all.data());
    return 0;
}

}  // namespace

int GI_Cmd_flowline(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(FlowlineWorker());
}
