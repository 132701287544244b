// gi_extrude.cpp: "xtrdc" extrudes a curve along a direction or a path,
// "rev" revolves a curve about an axis, "fcone" rules a curve to an apex,
// "ffp" makes a face from three or four corner points and "sxtrd" extrudes
// a closed planar curve into a closed solid. The point input of "fcone"
// and "ffp" comes through a function: the commands pass the point input
// with options, tests a scripted one.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Remembered between runs.
double XtrdcThickness = 1.0;
// It is stored as soon as a distance has been entered, before the face is built, so a run that
// fails later still changes the default offered next time.
double SxtrdThickness = 1.0;

// The tolerance the profile splines are tidied with.
const double kImproveTol = 1e-6;

// The curve as one tidied spline, or null.
NK_SPLINE* TidySpline(void* curve)
{
    // The spline returned here belongs to the caller, which releases it with nk_bs_free once the
    // surface is built.
    NK_SPLINE* bs = nullptr;
    if (!curve || nk_ob_to_bs(curve, &bs) < 0 || !bs)
        return nullptr;
    nk_bs_improve(bs, 1, 1, 1, kImproveTol);
    return bs;
}

double DistTol()
{
    // The 0.01 stands if the kernel call leaves d unset.
    double d = 0.01;
    nk_get_dist_tol(&d);
    return d;
}

}  // namespace

// Picks the form in which a surface goes into the scene: the surface itself when nk_q_g1 answers
// 1, otherwise a shell made from it, and the surface again if no shell could be made. Callers must
// go on with the returned pointer, because the conversion is handed the address of srf.
void* GI_SurfaceResult(NK_SURFACE* srf)
{
    if (!srf)
        return nullptr;
    if (nk_q_g1(srf) == 1)
        return srf;
    NK_SHELL* sh = nk_srf_to_sh(&srf);
    if (!sh)
        return srf;
    return sh;
}

// Offers the picked curve for deletion and adds the surface (or shell): 0,
// -1 when there is none.
static int AddResult(void* picked, NK_SURFACE* srf)
{
    // A null surface gives a null object, so a failed build returns before the picked curve is
    // offered for deletion. A null picked skips that offer.
    void* ob = GI_SurfaceResult(srf);
    if (!ob)
        return -1;
    if (picked)
        GI_DeleteInputObject(&picked);
    return GI_AddObjectAndUpdate(&ob, nullptr);
}

// The profile is changed in place when it is closed and runs the wrong way, so the caller must not
// rely on its direction or domain afterwards. The caller still owns it.
NK_SURFACE* GI_ExtrudeProfile(NK_SPLINE* profile, const double* direction, double t)
{
    if (!profile || !direction)
        return nullptr;
    double D[3] = {direction[0], direction[1], direction[2]};
    // The length and the direction change sign together, which keeps their product and makes 0 to
    // t a rising range: t = -2 along (0,0,1) becomes t = 2 along (0,0,-1).
    if (t < 0) {
        t = -t;
        for (double& c : D)
            c = -c;
    }
    // If the domain or an end point cannot be had, the profile counts as open and is extruded in
    // the direction it already runs.
    double dom[2] = {0, 0}, P0[3], P1[3];
    if (nk_domain(profile, dom) >= 0 && nk_eval1_0(dom[0], profile, P0) >= 0 &&
        nk_eval1_0(dom[1], profile, P1) >= 0 && nk_q_pt_eq_eps(P0, P1, DistTol(), 3)) {
        // A closed profile runs counter-clockwise about the direction, so
        // that the surface's normal points outwards.
        if (nk_bs_orient(profile, D) == -1) {
            // The length comes from the domain read before the reversal, and the new domain starts
            // at zero: 2 to 5 becomes 0 to 3.
            nk_bs_rev(profile);
            nk_bs_reparam(profile, 0.0, dom[1] - dom[0]);
        }
    }
    return nk_srf_extrude(profile, D, t, 0.0, t);
}

// The path of "xtrdc" picked near the end it starts from: a tidied spline
// running from that end, on the domain it had.
static NK_SPLINE* PickPath(void)
{
    void* path = nullptr;
    double pick[3];
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1;
    go.prompt = "Select path curve near start";
    go.flags |= GPF_ENTER;
    if (GetObj(&go) != GP_POINT || !go.object)
        return nullptr;
    path = go.object;
    std::memcpy(pick, go.point, sizeof pick);
    GI_HighlightObject(path);
    double t = 0, E[3];
    // t receives the parameter of the curve end nearest to the pick. The test below uses it to
    // tell which end the path has to start from.
    GI_NearestCurveEnd(path, pick, &t, E);
    NK_SPLINE* bs = nullptr;
    if (nk_ob_to_bs(path, &bs) < 0 || !bs)
        return nullptr;
    double dom[2] = {0, 0};
    nk_domain(bs, dom);
    // With a domain of 0 to 4, a pick near the far end gives t = 4, above the middle value 2, so
    // the spline is reversed and put back on 0 to 4. A pick near the start leaves it alone.
    if (t > (dom[0] + dom[1]) / 2) {
        nk_bs_rev(bs);
        nk_bs_reparam(bs, dom[0], dom[1]);
    }
    nk_bs_improve(bs, 1, 1, 1, kImproveTol);
    return bs;
}

// Asks the thickness until its size exceeds the distance tolerance: 0 with
// it, else the input's code.
static int AskThickness(double* t, bool with_options, char* options)
{
    const double d = DistTol();
    for (;;) {
        // Each round starts again from the caller's value, so a refused entry does not become the
        // next default. The caller's value is written only on acceptance.
        double v = *t;
        const int rc = with_options
                           ? GI_GetDistanceWithOptions("Thickness", nullptr, 0, 0.0, 0, 0.0, 0, 1,
                                                       options, &v)
                           : GI_GetDistance("Thickness", nullptr, 0, 0.0, 0, 0.0, 0, 1, &v);
        if (rc != 0)
            return rc;
        // The size is compared, so a negative thickness passes and GI_ExtrudeProfile turns it into
        // the opposite direction. With a tolerance of 0.01, -0.5 is accepted and 0.01 itself is
        // refused.
        if (std::fabs(v) > d) {
            *t = v;
            return 0;
        }
        GI_Printf("The thickness must be larger than %g.\n", d);
    }
}

int GI_Cmd_xtrdc(void)
{
    GI_BeginCommand();
    void* curve = nullptr;
    double pick[3] = {0, 0, 0};
    if (GI_PickOne(nullptr, 1, 0, &curve, pick) != 0 || !curve)
        return GI_CancelCommand();
    NK_SPLINE* profile = TidySpline(curve);
    if (!profile)
        return GI_CancelCommand();
    GI_HighlightObject(curve);
    double D[3] = {0, 0, 1};
    GI_GetCPlaneNormal(D);
    // The buffer works both ways: it goes in as the list of words on offer and, when the input
    // returns 3, holds the chosen word that the branches below compare.
    char options[64] = "Direction Pathcurve";
    double t = XtrdcThickness;
    NK_SURFACE* srf = nullptr;
    int rc = AskThickness(&t, true, options);
    if (rc == 0) {
        XtrdcThickness = t;
        srf = GI_ExtrudeProfile(profile, D, t);
    } else if (rc == 3 && strcasecmp(options, "Direction") == 0) {
        // The direction is picked from where the curve was picked.
        rc = GI_GetDirection("Extrusion direction", pick, nullptr, 0, D);
        if (rc == 0)
            rc = AskThickness(&t, false, nullptr);
        if (rc == 0) {
            XtrdcThickness = t;
            srf = GI_ExtrudeProfile(profile, D, t);
        }
    } else if (rc == 3 && strcasecmp(options, "Pathcurve") == 0) {
        // This branch asks for no thickness and leaves the remembered one as it was; the path
        // alone sets how far the profile is carried.
        NK_SPLINE* path = PickPath();
        if (path)
            srf = nk_srf_sum(profile, path);
        nk_bs_free(&path);
    }
    // All the branches meet here, so the profile is released whether or not a surface came out. A
    // null srf stands for a cancelled question as well as for a failed build.
    nk_bs_free(&profile);
    return GI_FinishCommand(srf ? AddResult(curve, srf) : -1);
}

// The profile reversed when, at its sample farthest from the axis, it runs
// against the axis direction U (M a point of the axis).
static void OrientProfile(NK_SPLINE* bs, const double* M, const double* U)
{
    double dom[2] = {0, 0};
    if (nk_domain(bs, dom) < 0)
        return;
    // Starting at -1 lets the first sample that evaluates win even when it lies on the axis. If
    // none evaluates, s stays 0 and the profile is not reversed.
    double best = -1, s = 0;
    for (int i = 0; i <= 10; ++i) {
        // The samples run from the end of the domain back to its start: for 0 to 10 they are 10,
        // 9, down to 0. Only a strictly larger distance replaces the best, so of equally distant
        // samples the one nearest the end decides.
        const double t = ((10 - i) * dom[1] + i * dom[0]) / 10;
        double P[3], T[3], K[3];
        if (nk_tan_crvtr1(t, bs, 1, P, T, K) < 0)
            continue;
        double d2 = 0, a = 0, ds = 0;
        for (int c = 0; c < 3; ++c) {
            const double v = P[c] - M[c];
            d2 += v * v;
            a += U[c] * v;
            ds += T[c] * U[c];
        }
        // Pythagoras, which needs U to be of unit length: for P - M = (3,0,4) and U = (0,0,1), d2
        // is 25 and a is 4, giving a distance of 3. The fmax keeps a small negative rounding error
        // out of the root.
        const double dist = std::sqrt(std::fmax(0.0, d2 - a * a));
        if (dist > best) {
            best = dist;
            s = ds;
        }
    }
    if (s < 0)
        nk_bs_rev(bs);
}

// Returns a new surface, or null on a missing argument, an axis that cannot be made a unit vector,
// or a failed revolve. The spline stays the caller's but may come back reversed.
NK_SURFACE* GI_RevolveProfile(NK_SPLINE* bs, const double* A, const double* B, double start,
                              double end, double tol)
{
    if (!bs || !A || !B)
        return nullptr;
    double U[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    if (HR_UnitVector(3, U, U) != 0)
        return nullptr;
    const double M[3] = {(A[0] + B[0]) / 2, (A[1] + B[1]) / 2, (A[2] + B[2]) / 2};
    OrientProfile(bs, M, U);
    NK_SURFACE* srf = nullptr;
    if (qzr_srf_rev(bs, M, U, start, end, tol, &srf) != 0)
        return nullptr;
    return srf;
}

int GI_Cmd_rev(void)
{
    GI_BeginCommand();
    double tol = 0.0;
    void* curve = nullptr;
    for (;;) {
        GETOBJ go;
        InitGetObj(&go);
        go.kind = 1;
        go.options = "Fit";
        const int r = GetObj(&go);
        if (r == GP_OPTION) {
            // Choosing the option again starts from the distance tolerance, not from the last
            // entry. The loop then returns to the pick with tol kept; without the option it stays
            // 0.0, the exact case.
            tol = DistTol();
            GI_GetNumber("Fitting tolerance (0.0 for exact)", 1, 0.0, 0, 0.0, 0, 0, 1, &tol);
            continue;
        }
        if (r != GP_POINT || !go.object)
            return GI_CancelCommand();
        curve = go.object;
        break;
    }
    NK_SPLINE* bs = nullptr;
    if (nk_ob_to_bs(curve, &bs) < 0 || !bs)
        return GI_CancelCommand();
    GI_HighlightObject(curve);
    double A[3], B[3], start = 0.0, end = 360.0;
    // The order matters: the first axis point must be filled in before it serves as the base point
    // of the second. The first question that fails stops the rest.
    if (GI_GetPoint("First axis point", nullptr, 0, A, nullptr, nullptr) != 0 ||
        GI_GetPoint("Second axis point", A, 0, B, nullptr, nullptr) != 0 ||
        GI_GetNumber("Start angle (in degrees)", 0, 0.0, 0, 0.0, 0, 0, 1, &start) != 0 ||
        GI_GetNumber("End angle (in degrees)", 0, 0.0, 0, 0.0, 0, 0, 1, &end) != 0) {
        nk_bs_free(&bs);
        return GI_CancelCommand();
    }
    NK_SURFACE* srf = GI_RevolveProfile(bs, A, B, start, end, tol);
    nk_bs_free(&bs);
    return GI_FinishCommand(srf ? AddResult(curve, srf) : -1);
}

// Returns -1 when the curve gives no spline, a question is not answered or no cone results; the
// caller closes the command with that value. A null input function counts as an unanswered
// question.
int GI_ConeFromCurve(void* curve, GiPointInput input)
{
    NK_SPLINE* bs = TidySpline(curve);
    if (!bs)
        return -1;
    GI_HighlightObject(curve);
    double apex[3];
    char options[64] = "";
    if (!input || input("Apex of cone", options, nullptr, 0, apex, nullptr, nullptr) != 0) {
        nk_bs_free(&bs);
        return -1;
    }
    GI_Printf("Parameter 0.0 is at the apex, 1.0 is at the curve.");
    double s = 0.0;
    if (GI_GetNumber("Starting parameter", 1, 0.0, 0, 0.0, 0, 0, 1, &s) != 0) {
        nk_bs_free(&bs);
        return -1;
    }
    // Keeps the offered end beyond the start: a start of 0.25 offers 1.0, and a start of 2.0
    // offers 3.0.
    double e = s >= 1.0 ? s + 1.0 : 1.0;
    if (GI_GetNumber("Ending parameter", 2, s, 0, 0.0, 1, 0, 1, &e) != 0) {
        nk_bs_free(&bs);
        return -1;
    }
    NK_SURFACE* srf = nk_srf_cone_pt(bs, apex, 0.0, 0.0, s, e);
    nk_bs_free(&bs);
    return srf ? AddResult(curve, srf) : -1;
}

int GI_Cmd_fcone(void)
{
    GI_BeginCommand();
    void* curve = nullptr;
    if (GI_PickOne(nullptr, 1, 0, &curve, nullptr) != 0 || !curve)
        return GI_CancelCommand();
    return GI_FinishCommand(GI_ConeFromCurve(curve, GI_GetPointWithOptions));
}

// Kind 0 reads four points and the other kinds only three, so the fourth row of P may then be
// unset. Kinds 0 and 2 return a surface and kind 1 a trimmed face, so the caller must look at the
// object type before using the result.
void* GI_CornerPointFace(const double (*P)[3], int kind)
{
    double Q[4][3];
    std::memcpy(Q, P, sizeof(double) * 3 * (kind == 0 ? 4 : 3));
    if (kind != 0)
        for (int c = 0; c < 3; ++c)
            Q[3][c] = Q[2][c] + Q[0][c] - Q[1][c];
    NK_SURFACE* srf = nk_srf_4pt(Q[0], Q[1], Q[2], Q[3]);
    if (!srf || kind != 1)
        return srf;
    // The triangle: the face of the parallelogram bounded by P0 P1 P2.
    double u[2], v[2];
    nk_srf_domain(srf, u, v);
    // The parameter corners of P0, P1 and P2, in the same order as the points, so that each
    // parameter line lies under its edge in space.
    const double uv[3][2] = {{u[0], v[0]}, {u[1], v[0]}, {u[1], v[1]}};
    NK_TEDGE* first = nullptr;
    NK_TEDGE* last = nullptr;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        // The edge and its parameter line share the domain 0 to L, so equal parameters mean
        // matching points. With the corners above, the three lengths are 4, 3 and 5.
        const double L = std::sqrt((Q[j][0] - Q[i][0]) * (Q[j][0] - Q[i][0]) +
                                   (Q[j][1] - Q[i][1]) * (Q[j][1] - Q[i][1]) +
                                   (Q[j][2] - Q[i][2]) * (Q[j][2] - Q[i][2]));
        NK_CURVE* edge = nk_crv_line_t(0.0, L, Q[i], Q[j], 3);
        NK_CURVE* pedge = nk_crv_line_t(0.0, L, uv[i], uv[j], 2);
        // Each new edge is given the previous one to be linked to, null for the first. The first
        // edge is kept because the boundary is built from it.
        last = nk_bld_te(nullptr, last, nullptr, edge, 0, 0, -1, 1, pedge, 0, nullptr);
        if (!first)
            first = last;
    }
    NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, nullptr, 0, first);
    return nk_bld_face(nullptr, nullptr, nullptr, srf, 0, 0, bnd);
}

int GI_FaceFromPoints(GiPointInput input)
{
    if (!input)
        return -1;
    const double d = DistTol();
    double ang = 0.5;
    nk_get_ang_tol(&ang);
    // The angle tolerance is held in degrees, and the collinearity test below is given radians.
    ang *= M_PI / 180.0;
    double P[4][3];
    int n = 0, kind = 0;  // 0 four corners, 1 triangle, 2 parallelogram
    while (n < 4) {
        // Refilled every round, because the input overwrites it with the chosen word and the words
        // on offer depend on how many points are in.
        char options[64] = "";
        if (n == 1 || n == 2)
            std::strcpy(options, "Undo");
        else if (n == 3)
            std::strcpy(options, "Triangle Parallelogram Undo");
        double X[3];
        const int r = input("Point", options, n ? P[n - 1] : nullptr, n == 3 ? -1 : 0, X, nullptr,
                            nullptr);
        // Code 1 finishes a triangle only when three points are in; with any other count it falls
        // through and ends the command.
        if (r == 1 && n == 3) {
            kind = 1;
            break;
        }
        if (r == 3) {
            if (strcasecmp(options, "Undo") == 0) {
                // Undo is on offer only from one point on. The dropped point stays in the array
                // until the next accepted one overwrites it.
                --n;
                continue;
            }
            if (strcasecmp(options, "Triangle") == 0 || strcasecmp(options, "Parallelogram") == 0) {
                kind = strcasecmp(options, "Triangle") == 0 ? 1 : 2;
                break;
            }
            continue;
        }
        if (r != 0)
            return -1;
        // A refused point leaves n and P untouched, so the same corner is asked for again.
        bool refused = false;
        for (int i = 0; i < n && !refused; ++i) {
            if (nk_q_pt_eq_eps(P[i], X, 2 * d, 3)) {
                GI_Printf("Too close to point %d.", i + 1);
                refused = true;
            }
        }
        for (int i = 0; i < n && !refused; ++i)
            for (int j = i + 1; j < n && !refused; ++j)
                if (nk_q_3pt_colin(P[i], P[j], X, ang, d, 3) != 0) {
                    GI_Printf("Point is collinear with two other points.");
                    refused = true;
                }
        if (refused)
            continue;
        std::memcpy(P[n], X, sizeof X);
        if (n > 0)
            GI_DrawTempLine(P[n - 1], P[n], -1, 0);
        ++n;
    }
    void* ob = GI_CornerPointFace(P, kind);
    if (!ob)
        return -1;
    // Only a bare surface may need turning into a shell; the triangle is already a face and is
    // added as it is.
    if (nk_ob_rec(ob) == NK_SURFACE_ID)
        ob = GI_SurfaceResult((NK_SURFACE*)ob);
    return GI_AddObjectAndUpdate(&ob, nullptr);
}

int GI_Cmd_ffp(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(GI_FaceFromPoints(GI_GetPointWithOptions));
}

int GI_Cmd_sxtrd(void)
{
    GI_BeginCommand();
    void* curve = nullptr;
    if (GI_PickOne(nullptr, 1, 5, &curve, nullptr) != 0 || !curve)
        return GI_CancelCommand();
    GI_HighlightObject(curve);
    char options[64] = "";
    double t = SxtrdThickness;
    const int rc = GI_GetDistanceWithOptions("Thickness", nullptr, 0, 0.0, 0, 0.0, 1, 1, options, &t);
    if (rc != 0)
        return GI_CancelCommand();
    SxtrdThickness = t;
    NK_FACE* face = nullptr;
    const int frc = nk_face_from_pl_crv(curve, &face);
    if (frc != 0 || !face) {
        GI_Printf(frc == -7 ? "The curve crosses itself." : "Error making surface");
        return GI_CancelCommand();
    }
    double N[3] = {0, 0, 1};
    GI_GetCPlaneNormal(N);
    // The vector carries the length as well as the direction: a thickness of 2 along (0,0,1) gives
    // (0,0,2).
    const double dir[3] = {t * N[0], t * N[1], t * N[2]};
    NK_SHELL* sh = nullptr;
    const int erc = nk_sh_extrude_face(face, dir, &sh);
    // The face only serves as input to the extrusion, so it is released on success and failure
    // alike.
    nk_free((void**)&face);
    if (erc != 0 || !sh)
        return GI_CancelCommand();
    // Reached only once the solid exists, so a failed run leaves the picked curve in place.
    GI_DeleteInputObject(&curve);
    void* ob = sh;
    GI_AddObjectAndUpdate(&ob, nullptr);
    GI_EndCommand();
    return 1;
}
