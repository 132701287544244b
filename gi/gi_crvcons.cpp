// gi_crvcons.cpp: commands that build new curves from picked points and
// objects: "helix" (helix or spiral), "torhelix" (helix wound on a torus),
// "ellipse", "conic" (by rho or shoulder point), "bez" (one Bezier curve),
// "c2view" (a 3-D curve from two planar views) and "cbf" (four cubics
// joining two face points tangent to the faces). None deletes its inputs.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Remembered between runs until the program ends.
double g_helix_pitch = 1.0;
// The sign gives the hand of the helix, negative being left-handed; zero is refused by the prompt
// loop.
double g_helix_turns = 1.0;
double g_helix_r0 = 1.0;
double g_helix_r1 = 1.0;

// Largest turn count of a helix: the fit's size grows with it.
const double kMaxTurns = 10000.0;


// The preset 0.001 stands if the kernel call leaves tol unwritten.
double IsectTol(void)
{
    double tol = 0.001;
    nk_get_isect_tol(&tol);
    return tol;
}

double Dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// a / |a| into u: 0, -1 when a has no length.
int Unit(const double* a, double* u)
{
    // The length is found before u is written, so a and u may be the same array, as PickViewCurve
    // relies on. The negated test also refuses a length that is not a number.
    const double L = std::sqrt(Dot(a, a));
    if (!(L > 0.0)) return -1;
    for (int k = 0; k < 3; k++) u[k] = a[k] / L;
    return 0;
}

// c must not overlap a or b, because its first entries are written while the inputs are still
// being read.
void Cross(const double* a, const double* b, double* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

// Gives the spline to the scene and returns 0 on success. A null spline gives -1, so callers can
// pass on a failed build unchecked.
int AddSpline(NK_SPLINE* bs)
{
    if (!bs) return -1;
    void* ob = bs;
    return GI_AddObjectAndUpdate(&ob, nullptr);
}

}  // namespace

double GI_DistTol(void)
{
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    return tol;
}

// Returns the prompt's own code, or -1 when the selection was completed but is not exactly two
// curves. The caller's objects array must have room for two entries.
int GI_PickCurvePair(const char* options, void** objects, double* picks, int* option)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1;
    go.mask = 4;
    go.min = go.max = 2;
    go.objects = objects;
    go.points = picks;
    go.options = options;
    const int r = GetObjects(&go);
    // Copied before the result is judged, so the caller also sees it when no pair was picked.
    if (option) *option = go.option;
    if (r == GP_POINT && (go.count != 2 || nk_ob_rec(objects[0]) != NK_CURVE_ID ||
                          nk_ob_rec(objects[1]) != NK_CURVE_ID))
        return -1;
    return r;
}

// Takes over the arrays of nurb: they are freed and nulled whether or not the conversion works, so
// a caller must not free them again. The struct itself stays the caller's.
int GI_AddNurb(HR_Nurb* nurb)
{
    NK_SPLINE* bs = nullptr;
    const int rc = HR_ConvertNurbToNK_SPLINE(nurb, &bs);
    std::free(nurb->cv);
    std::free(nurb->knot);
    nurb->cv = nullptr;
    nurb->knot = nullptr;
    if (rc < 0 || !bs) {
        // A failed conversion may still have left a spline behind.
        if (bs) nk_bs_free(&bs);
        return -1;
    }
    return AddSpline(bs);
}

// ---- helix -----------------------------------------------------------------------------

namespace {

// Returns 0 when the curve was added, -2 when a prompt was left without an answer and -1 when the
// curve could not be built or added. The other workers use the same codes, which go to
// GI_FinishCommand.
int HelixWorker(void)
{
    double A[3], U[3], W[3], S[3];
    if (GI_GetPoint("Axis start", nullptr, 0, A, nullptr, nullptr) != 0) return -2;
    if (GI_GetDirection("Axis end", A, nullptr, 0, U) != 0) return -2;
    if (GI_GetDirection("Start of helix (direction)", A, nullptr, 0, W) != 0) return -2;
    // HR_NurbHelix takes a point to fix the starting side, so the direction is turned into one.
    // Its distance from the axis does not set the radius, which is passed separately.
    for (int k = 0; k < 3; k++) S[k] = A[k] + W[k];
    // This prompt and the next ones write straight into the remembered values, so an answer given
    // here is kept even if a later prompt is cancelled.
    if (GI_GetDistance("Pitch (0 for a spiral)", nullptr, 0, 0, 0, 0, 0, 1, &g_helix_pitch) != 0)
        return -2;
    for (;;) {
        // Radii below 0 are refused by the bound.
        if (GI_GetDistance("Start radius", A, 1, 0.0, 0, 0, 0, 1, &g_helix_r0) != 0) return -2;
        if (GI_GetDistance("End radius", A, 1, 0.0, 0, 0, 0, 1, &g_helix_r1) != 0) return -2;
        // Without pitch the curve stays in one plane, and equal radii would only retrace a circle.
        // Both radii are asked again, starting from the values just entered.
        if (g_helix_pitch == 0.0 && g_helix_r0 == g_helix_r1) {
            GI_Printf("Spirals must have different starting and ending radii.");
            continue;
        }
        // With both radii zero the curve would collapse onto the axis.
        if (g_helix_r0 == 0.0 && g_helix_r1 == 0.0) {
            GI_Printf("At least one radius must be nonzero.");
            continue;
        }
        break;
    }
    for (;;) {
        if (GI_GetNumber("Number of turns (<0 for left handed)", 1, -kMaxTurns, 1, kMaxTurns, 0,
                         0, 1, &g_helix_turns) != 0)
            return -2;
        if (g_helix_turns != 0.0) break;
        GI_Printf("The number of turns must be nonzero.");
    }
    // The starting tolerance is one hundredth of the larger radius but no finer than the distance
    // tolerance: radii 5 and 2 give 0.05, while 0.5 and 0.2 with a distance tolerance of 0.01 give
    // 0.01 instead of 0.005.
    double tol = 0.01 * std::fmax(g_helix_r0, g_helix_r1);
    if (tol < GI_DistTol()) tol = GI_DistTol();
    if (GI_GetFitTolPrompt() &&
        GI_GetNumber("Fitting tolerance", 1, IsectTol(), 0, 0, 0, 0, 1, &tol) != 0)
        return -2;
    // Zeroed so that the frees after a failure are harmless even if no array was allocated.
    HR_Nurb helix = {};
    if (HR_NurbHelix(A, U, S, g_helix_pitch, g_helix_turns, g_helix_r0, g_helix_r1, tol,
                     &helix) < 0) {
        std::free(helix.cv);
        std::free(helix.knot);
        return -1;
    }
    return GI_AddNurb(&helix) == 0 ? 0 : -1;
}

}  // namespace

int GI_Cmd_helix(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(HelixWorker());
}

// ---- torhelix ---------------------------------------------------------------------------

int GI_TorusHelixFrame(const double* C, const double* S, const double* Up, double* A, double* L,
                       double* E)
{
    // Builds three perpendicular unit axes: A from the center to the start, E the part of the up
    // direction square to A, and L = E x A. With C at the origin, S = (2,0,0) and Up = (1,0,1), A
    // is (1,0,0), E becomes (0,0,1) and L is (0,1,0). Returns -1 when an axis has no length.
    double d[3];
    for (int k = 0; k < 3; k++) d[k] = S[k] - C[k];
    if (Unit(d, A) != 0) {
        GI_Printf("Center and Start point are too close together.");
        return -1;
    }
    for (int k = 0; k < 3; k++) d[k] = Up[k] - C[k];
    if (Unit(d, E) != 0) {
        GI_Printf("Center and Up point are too close together.");
        return -1;
    }
    const double ea = Dot(E, A);
    // Removing the part of E along A lets the user pick an up point that is only roughly above the
    // center. Nothing remains when up and start lie on one line through the center.
    for (int k = 0; k < 3; k++) d[k] = E[k] - ea * A[k];
    if (Unit(d, E) != 0) {
        GI_Printf("Line from Center to Start is too close to Up point.");
        return -1;
    }
    // This order makes A, L, E right-handed, so the transform built from them rotates the helix
    // without mirroring it and keeps its winding.
    Cross(E, A, d);
    return Unit(d, L);
}

namespace {

int TorusHelixWorker(void)
{
    const double T = GI_DistTol();
    double C[3], S[3], Up[3];
    if (GI_GetPoint("Torus center", nullptr, 0, C, nullptr, nullptr) != 0) return -2;
    double c = 0.0;
    for (;;) {
        if (GI_GetPoint("Start of toridal helix", nullptr, 0, S, nullptr, nullptr) != 0)
            return -2;
        c = HR_Distance(3, S, C);
        // The distance must exceed 2T because the diameter prompt below runs from 2T up to c; a
        // smaller c would leave it no range.
        if (c > 2 * T) break;
        GI_Printf("Start is too close to center.");
    }
    double d = 0.0;
    if (GI_GetDistance("Helix diameter", S, 2, 2 * T, 2, c, 0, 0, &d) != 0) return -2;
    // R + r equals c, so the start point lies on the outer rim of the torus. For c = 5 and d = 2,
    // r is 1 and R is 4. As d is at most c, R is never smaller than r.
    const double r = d / 2, R = c - d / 2;
    if (GI_GetPoint("Point above center (\"up\" direction)", C, 0, Up, nullptr, nullptr) != 0)
        return -2;
    double n = 1.0;
    if (GI_GetNumber("Turn count", 1, 1, 1, kMaxTurns, 0, 1, 0, &n) != 0) return -2;
    HR_Torus torus;
    if (HR_InitTorus(r, R, &torus) != 0) {
        GI_Printf("Unable to create torus.");
        return -1;
    }
    HR_Nurb helix = {};
    if (HR_NurbTorusHelix(&torus, (int)n, T, &helix) < 0) {
        std::free(helix.cv);
        std::free(helix.knot);
        GI_Printf("Unable to create toridal helix.");
        return -1;
    }
    double A[3], L[3], E[3];
    int rc = GI_TorusHelixFrame(C, S, Up, A, L, E);
    if (rc == 0) {
        // Toolkit x goes to A, y to L, z to E.
        HR_Xform M;
        // The identity supplies the last row and column; the loop then puts the three axes into
        // the columns, which leaves a pure rotation about the origin.
        HR_SetIdentityXform(M);
        for (int k = 0; k < 3; k++) {
            M[4 * k + 0] = A[k];
            M[4 * k + 1] = L[k];
            M[4 * k + 2] = E[k];
        }
        HR_XformNurb(M, &helix);
        // The shift is measured after the rotation, from the curve's actual start to the picked
        // one, so the helix begins at S. P has a fourth entry for the evaluator, of which the
        // shift makes no use.
        double P[4] = {0, 0, 0, 0}, delta[3];
        if (HR_EvNurbStartPoint(&helix, P) != 0) rc = -1;
        for (int k = 0; k < 3; k++) delta[k] = S[k] - P[k];
        HR_GetTranslationXform(delta, M);
        if (rc == 0) HR_XformNurb(M, &helix);
    }
    if (rc != 0) {
        std::free(helix.cv);
        std::free(helix.knot);
        return -1;
    }
    // The arrays pass to GI_AddNurb here, which is why only the earlier exits free them.
    return GI_AddNurb(&helix) == 0 ? 0 : -1;
}

}  // namespace

int GI_Cmd_torhelix(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(TorusHelixWorker());
}

// ---- ellipse ----------------------------------------------------------------------------

int GI_Cmd_ellipse(void)
{
    GI_BeginCommand();
    double C[3], P1[3], P2[3];
    if (GI_GetPoint("Ellipse center", nullptr, 0, C, nullptr, nullptr) != 0 ||
        GI_GetPoint("Major axis point", C, 0, P1, nullptr, nullptr) != 0 ||
        GI_GetPoint("Minor axis point", C, 0, P2, nullptr, nullptr) != 0)
        return GI_CancelCommand();
    double S[3], E[3];
    // Start and end both begin at the major axis point, and an untrimmed ellipse is built with the
    // two equal. Only the trimming prompts replace them.
    std::memcpy(S, P1, sizeof S);
    std::memcpy(E, P1, sizeof E);
    int trimmed = 0;
    if (GI_YesNo("Do you want a trimmed ellipse?", 1, &trimmed) != 0) return GI_CancelCommand();
    if (trimmed == 1 && (GI_GetPoint("Starting point angle", C, 0, S, nullptr, nullptr) != 0 ||
                         GI_GetPoint("End point angle", C, 0, E, nullptr, nullptr) != 0))
        return GI_CancelCommand();
    NK_SPLINE* bs = nullptr;
    // Points that define no ellipse end the command normally with a message and a return of 1,
    // unlike a cancelled prompt.
    if (nk_bs_ellipse(C, P1, P2, S, E, &bs) < 0 || !bs) {
        if (bs) nk_bs_free(&bs);
        GI_Printf("These data do not define a valid ellipse.");
        GI_EndCommand();
        return 1;
    }
    if (AddSpline(bs) != 0) return GI_CancelCommand();
    GI_EndCommand();
    return 1;
}

// ---- conic ------------------------------------------------------------------------------

int GI_ConicWorker(GiPointWithOptionsFn ask)
{
    // The prompt for the shoulder point is passed in as ask, so another caller can supply its own;
    // GI_Cmd_conic passes GI_GetPointWithOptions. Since rho is local, it starts at 0.5 on each
    // run.
    double rho = 0.5;
    double P0[3], P1[3], P2[3], Q[3];
    if (GI_GetPoint("Start of conic", nullptr, 0, P0, nullptr, nullptr) != 0) return -2;
    if (GI_GetPoint("Middle control vertex", P0, 0, P1, nullptr, nullptr) != 0) return -2;
    GI_DrawTempLine(P0, P1, -1, 0);
    if (GI_GetPoint("End of conic", P1, 0, P2, nullptr, nullptr) != 0) return -2;
    GI_DrawTempLine(P1, P2, -1, 0);
    // A writable buffer, because its text is compared again after the call to see which option was
    // chosen.
    char options[64] = "Rho";
    const int r = ask("Rho/<Shoulder point>", options, P1, -1, Q, nullptr, nullptr);
    NK_SPLINE* bs = nullptr;
    if (r == 0) {
        // The return codes of both builders are left aside; a spline that is still null is the
        // sign of failure tested below.
        nk_bs_conic_pt(P0, P1, P2, Q, &bs);
    } else if (r == 3 && std::strcmp(options, "Rho") == 0) {
        if (GI_GetNumber("rho", 2, 0.0, 2, 1.0, 1, 0, 1, &rho) != 0) return -2;
        nk_bs_conic_w(P0, P1, P2, rho, &bs);
    } else {
        return -2;
    }
    if (!bs) {
        GI_Printf("These data do not define a valid conic.");
        GI_Printf("The start, middle and end points must form a triangle.");
        GI_Printf("Shoulder point must be inside this triangle.");
        GI_Printf("Rho values must be strictly between zero and one.");
        return -1;
    }
    return AddSpline(bs) == 0 ? 0 : -1;
}

int GI_Cmd_conic(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(GI_ConicWorker(GI_GetPointWithOptions));
}

// ---- bez --------------------------------------------------------------------------------

int GI_BezierFromPoints(int n, double* pts, NK_SPLINE** bs)
{
    *bs = nullptr;
    // On success the caller owns *bs. The points are changed in place for n = 3 and n = 4, so pts
    // cannot be read as the picked points afterwards.
    if (n < 2 || n > 20) {
        GI_Printf("You must pick 2 to 20 points.");
        return -1;
    }
    // Three or four points are turned into control vertices of a curve through them: the ends stay
    // and the inner ones are replaced. For other counts the points themselves serve as control
    // vertices.
    if (n == 3) {
        double CV[3];
        HR_GetQuadBezCVThrough3Points(3, pts, pts + 3, pts + 6, CV);
        std::memcpy(pts + 3, CV, sizeof CV);
    } else if (n == 4) {
        // The two results go to separate arrays first, because the helper is still reading the
        // inner points they will replace.
        double CV1[3], CV2[3];
        HR_GetCubicBezCVsThrough4Points(3, pts, pts + 3, pts + 6, pts + 9, CV1, CV2);
        std::memcpy(pts + 3, CV1, sizeof CV1);
        std::memcpy(pts + 6, CV2, sizeof CV2);
    }
    return nk_bs_bezier(3, 0, n, pts, bs) == 0 && *bs ? 0 : -1;
}

int GI_Cmd_bez(void)
{
    GI_BeginCommand();
    int n = 0;
    double* pts = nullptr;
    if (GI_GetPoints("Pick points to interpolate", &n, &pts) != 0) {
        // The array is freed on this path too, as a prompt that fails may already have allocated
        // it.
        std::free(pts);
        return GI_CancelCommand();
    }
    NK_SPLINE* bs = nullptr;
    const int rc = GI_BezierFromPoints(n, pts, &bs);
    std::free(pts);
    if (rc != 0 || AddSpline(bs) != 0) return GI_CancelCommand();
    GI_EndCommand();
    return 1;
}

// ---- c2view -----------------------------------------------------------------------------

namespace {

// One view curve: its spline, pick point and extrusion direction.
struct ViewCurve {
    // A spline made for this command and freed by TwoViewWorker, not the picked object itself.
    NK_SPLINE* bs;
    double pick[3];
    double N[3];
};

// The struct must come in zeroed, since bs is tested and later freed by the caller. It can be set
// even when the result is not 0, for instance when the direction prompt is cancelled.
int PickViewCurve(ViewCurve* v)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1 | 4;
    if (GetObj(&go) != GP_POINT || !go.object) return -2;
    std::memcpy(v->pick, go.point, sizeof v->pick);
    GI_HighlightObject(go.object);
    if (nk_ob_to_bs(go.object, &v->bs) < 0 || !v->bs) return -1;
    // An answer of 1 means the curve fixes a plane, whose normal becomes the extrusion direction.
    // A line lies in many planes and a twisted curve in none, so for both the user gives the
    // direction.
    const int planar = nk_bs_plane_nrm(v->bs, v->N);
    if (planar == 1) return Unit(v->N, v->N);
    GI_Printf(planar == 0 ? "This curve is not planar." : "This curve is a line.");
    return GI_GetDirection("Specify an extrusion direction.", v->pick, nullptr, 0, v->N) == 0
               ? 0
               : -2;
}

// Extrudes each view curve along its own direction and keeps the curves where the two sheets meet.
// Each step runs only while rc is 0, but the releases in between run on every path, so nothing may
// return early.
int TwoViewWorker(void)
{
    double T = GI_DistTol();
    const double I = IsectTol();
    ViewCurve v[2] = {};
    int rc = PickViewCurve(&v[0]);
    if (rc == 0) rc = PickViewCurve(&v[1]);
    // For unit directions 0.996 is the cosine of about 5 degrees. The absolute value also catches
    // directions that point opposite ways.
    if (rc == 0 && std::fabs(Dot(v[0].N, v[1].N)) >= 0.996) {
        GI_Printf("The curves lie in nearly parallel planes.");
        rc = -1;
    }
    if (rc == 0 && GI_GetFitTolPrompt() &&
        GI_GetNumber("Fitting tolerance", 1, I, 0, 0, 0, 0, 1, &T) != 0)
        rc = -2;
    NK_SURFACE* srf[2] = {nullptr, nullptr};
    if (rc == 0) {
        // Each direction toward the other pick.
        if (HR_DotDifference(3, v[0].N, v[1].pick, v[0].pick) < 0)
            for (double& x : v[0].N) x = -x;
        // The picks are swapped against the test above, because this curve must be swept the other
        // way, from the second pick toward the first.
        if (HR_DotDifference(3, v[1].N, v[0].pick, v[1].pick) < 0)
            for (double& x : v[1].N) x = -x;
        double a[2][3], b[2][3], D = 0.0;
        nk_ob_box_pts(v[0].bs, a[0], a[1]);
        nk_ob_box_pts(v[1].bs, b[0], b[1]);
        for (int i = 0; i < 8; i++)
            for (int j = 0; j < 8; j++) {
                // The three bits of i choose the low or high side per axis: i = 5, binary 101, is
                // high x, low y, high z. The same goes for j.
                const double P[3] = {a[i & 1][0], a[(i >> 1) & 1][1], a[(i >> 2) & 1][2]};
                const double Q[3] = {b[j & 1][0], b[(j >> 1) & 1][1], b[(j >> 2) & 1][2]};
                // D ends as the largest distance between corners of the two boxes, used as the
                // sweep length so the sheets reach across both curves. Unit cubes at (0,0,0) and
                // (2,2,2) give the square root of 27, about 5.2.
                D = std::fmax(D, HR_Distance(3, P, Q));
            }
        // A sweep needs some length even if all corners coincide.
        if (D == 0.0) D = 1.0;
        srf[0] = nk_srf_extrude(v[0].bs, v[0].N, D, 0.0, D);
        if (srf[0]) srf[1] = nk_srf_extrude(v[1].bs, v[1].N, D, 0.0, D);
        if (!srf[0] || !srf[1]) rc = -1;
    }
    // Reached after a failed or cancelled pick as well, hence the null test.
    for (ViewCurve& c : v)
        if (c.bs) nk_bs_free(&c.bs);
    if (rc == 0) {
        NK_XSS_3D_HEADER* x = nk_bld_xss3d_header(srf[0], srf[1], nullptr, nullptr, nullptr, T);
        int err = 0;
        if (x) nk_x_srf_srf_3d(x, I, nullptr, 1, &err);
        rc = (!x || err) ? -1 : 0;
        if (x && !err && x->x_crvs) {
            // The curves may form a ring, so the walk stops at a null link or on coming back to
            // the first. Finding no curves at all leaves rc at 0 with nothing added.
            for (NK_CRVS* c = x->x_crvs->crvs0; c; c = c->next) {
                if (!c->crv) continue;
                void* ob = c->crv;
                // Taken out of the header first, so that freeing the header cannot free a curve
                // that was handed to the scene.
                c->crv = nullptr;
                rc = GI_AddObjectAndUpdate(&ob, nullptr);
                if (rc != 0) break;
                if (c->next == x->x_crvs->crvs0) break;
            }
        }
        // The header goes before the two surfaces it was built on.
        if (x) nk_free((void**)&x);
    }
    for (NK_SURFACE*& s : srf)
        if (s) nk_free_srf(&s);
    return rc;
}

}  // namespace

int GI_Cmd_c2view(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(TwoViewWorker());
}

// ---- cbf --------------------------------------------------------------------------------

int GI_FaceBlendCurves(const double* P0, const double* N0, const double* P1, const double* N1,
                       NK_CURVE** curves)
{
    // N0 and N1 must be unit vectors. The chord from P0 to P1 is flattened into each tangent plane
    // to give the end tangents: V = (3,0,4) with N0 = (0,0,1) leaves (3,0,0), so T0 is (1,0,0).
    // This fails when the points coincide or the chord runs along a normal.
    double V[3], T0[3], T1[3], W[3];
    for (int k = 0; k < 3; k++) V[k] = P1[k] - P0[k];
    const double v0 = Dot(V, N0), v1 = Dot(V, N1);
    for (int k = 0; k < 3; k++) W[k] = V[k] - v0 * N0[k];
    if (Unit(W, T0) != 0) return -1;
    for (int k = 0; k < 3; k++) W[k] = V[k] - v1 * N1[k];
    if (Unit(W, T1) != 0) return -1;
    // The four pairs cover both senses at both ends. A start sign of 1 leaves toward the other
    // point, -1 away from it; consecutive rows differ in one sign.
    const double sign[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    // Cleared up front so that the cleanup after a failure can tell which curves were made.
    for (int i = 0; i < 4; i++) curves[i] = nullptr;
    for (int i = 0; i < 4; i++) {
        double A[3], B[3], cv[12];
        for (int k = 0; k < 3; k++) {
            A[k] = sign[i][0] * T0[k];
            B[k] = sign[i][1] * T1[k];
        }
        // cv holds four points of three coordinates: the ends go to 0 and 9, and the tangent
        // helper fills the two inner ones at 3 and 6.
        std::memcpy(cv, P0, 3 * sizeof(double));
        std::memcpy(cv + 9, P1, 3 * sizeof(double));
        NK_SPLINE* bs = nullptr;
        if (HR_GetCubicBezCVsFromTangents(3, P0, A, P1, B, cv + 3, cv + 6) != 0 ||
            nk_bs_bezier(3, 0, 4, cv, &bs) != 0 || !bs || !(curves[i] = nk_bs_to_crv(bs))) {
            // All four curves or none: those already made are freed and nulled.
            for (int j = 0; j < 4; j++)
                if (curves[j]) nk_free_crv(&curves[j]);
            return -1;
        }
    }
    return 0;
}

int GI_Cmd_cbf(void)
{
    GI_BeginCommand();
    double P[2][3], N[2][3], uv[2][2];
    void* face[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; i++) {
        // The normal is taken at the picked parameters of each face, since GI_FaceBlendCurves
        // needs it there to make the curves tangent to the faces.
        if (GI_PickFacePoint(nullptr, nullptr, P[i], &face[i], uv[i]) != 0 || !face[i] ||
            nk_eval2_nrm(uv[i][0], uv[i][1], face[i], 1, N[i]) < 0)
            return GI_CancelCommand();
    }
    NK_CURVE* curves[4];
    if (GI_FaceBlendCurves(P[0], N[0], P[1], N[1], curves) != 0) return GI_CancelCommand();
    int count = 4;
    GI_AddAllObjects(&count, (void**)curves);
    GI_EndCommand();
    return 1;
}
