// gi_patch.cpp: the patch fit. "patch" samples points (and surface normals
// along face edges) on picked curves and edges, gives every sample a (u, v)
// on a starting surface or on the samples' best-fit plane, fits a bicubic
// surface to them by weighted least squares with fairing terms and trims it
// to the loop the picks form. Its settings last for the process and are
// shared with "srfcloud" and "corner"; "showpoints", "autotrim", "expoints"
// and "exnormals" switch them.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// The initializer is positional, so it must follow the field order of PatchFitSettings; inserting
// or moving a field there shifts these defaults without a compile error. This one instance is read
// by the sampling and fitting code below and written by the menu and switch commands, so a change
// made in one run carries over to the next.
PatchFitSettings PatchSettings = {80, 6, 6, 0, 1, 1.0, 1.0, 0.001, 0.0, 0.0001, 1, 1};

namespace {

// Sizes the local pick array of GI_Cmd_patch and is also the limit given to the picker, so the two
// stay in step.
constexpr int MaxPatchObjects = 60;

// The preset 0.01 is what callers get if nk_get_dist_tol does not write a value.
double DistTolerance(void)
{
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    return tol;
}

// Start and end of a curve-like object at its domain ends: 0, -1.
int ObjectEnds(void* ob, double* S, double* E)
{
    double dom[2];
    if (nk_domain(ob, dom) != 0) return -1;
    if (nk_eval1_0(dom[0], ob, S) < 0 || nk_eval1_0(dom[1], ob, E) < 0) return -1;
    return 0;
}

// Each coordinate within tol (strictly).
bool Coincide(const double* P, const double* Q, double tol)
{
    // This is a box test, not a distance: points that differ by 0.009 in each coordinate coincide
    // at tol 0.01 although they lie about 0.0156 apart. A difference of exactly tol fails.
    return std::fabs(P[0] - Q[0]) < tol && std::fabs(P[1] - Q[1]) < tol &&
           std::fabs(P[2] - Q[2]) < tol;
}

// The length of a picked curve or edge (its 3-D curve).
double ObjectLength(void* ob)
{
    // The curve is borrowed from the object and must not be freed here. An object that is neither
    // a curve nor a trimmed edge has length 0 and so receives no samples.
    NK_CURVE* crv = nullptr;
    if (nk_ob_rec(ob) == NK_CURVE_ID) crv = (NK_CURVE*)ob;
    else if (nk_ob_rec(ob) == NK_TEDGE_ID) crv = nk_te_edge((NK_TEDGE*)ob);
    if (!crv) return 0.0;
    int bad = 0;
    return nk_crv_length(crv, 0.01, &bad);
}

// The sample arrays of one fit.
struct PatchSamples {
    // Edges add a point together with its normal, curves add a point alone. Normal i therefore
    // belongs to point i only while all edge samples precede all curve samples, and nfitn may be
    // smaller than nfit. With exact normals on, nexn equals nex, otherwise it is 0.
    int nfit, nfitn, nex, nexn;
    // Capacities count samples, not doubles: a point or normal takes three doubles and a parameter
    // pair two.
    int fit_room, ex_room;
    double* fit;    // points
    double* fitn;   // normals, paired with fit
    double* fituv;
    double* ex;     // exact points
    double* exn;    // exact normals, paired with ex
    double* exuv;
};

// Also works on a partly allocated record, since freeing null does nothing. The final memset
// clears pointers and counts, so a second call has nothing left to free.
void FreeSamples(PatchSamples* s)
{
    free(s->fit);
    free(s->fitn);
    free(s->fituv);
    free(s->ex);
    free(s->exn);
    free(s->exuv);
    memset(s, 0, sizeof *s);
}

// On failure everything already allocated is released and the record is zeroed, so the caller has
// no cleanup to do after -1.
int AllocSamples(PatchSamples* s, int fit_room, int ex_room)
{
    memset(s, 0, sizeof *s);
    s->fit_room = fit_room;
    s->ex_room = ex_room;
    // At least one element is requested even for zero room, as when no edge was picked and ex_room
    // is 0. A null pointer below then means out of memory, while the stored room keeps its real
    // value.
    const size_t nf = (size_t)(fit_room > 0 ? fit_room : 1);
    const size_t ne = (size_t)(ex_room > 0 ? ex_room : 1);
    s->fit = (double*)calloc(3 * nf, sizeof(double));
    s->fitn = (double*)calloc(3 * nf, sizeof(double));
    s->fituv = (double*)calloc(2 * nf, sizeof(double));
    s->ex = (double*)calloc(3 * ne, sizeof(double));
    s->exn = (double*)calloc(3 * ne, sizeof(double));
    s->exuv = (double*)calloc(2 * ne, sizeof(double));
    if (!s->fit || !s->fitn || !s->fituv || !s->ex || !s->exn || !s->exuv) {
        FreeSamples(s);
        return -1;
    }
    return 0;
}

// The parameters of n samples along [t0, t1]: t0 + j (t1 - t0) / (n - 1),
// accumulated step by step, the last exactly t1 (a single one at t1).
template <class F>
void ForSamples(int n, double t0, double t1, F f)
{
    // Five samples on [0, 1] get step 0.25 and land on 0, 0.25, 0.5, 0.75 and 1. A single sample
    // would divide by zero here, so its step is 0 and the loop puts it at t1.
    const double step = n > 1 ? (t1 - t0) / (n - 1) : 0.0;
    double t = t0;
    for (int j = 0; j < n; j++) {
        // Setting the last parameter outright keeps rounding in the accumulated t from missing or
        // overshooting the end of the domain.
        if (j == n - 1) t = t1;
        // The callback answers false to stop the whole run; a sample it merely skips must still
        // answer true.
        if (!f(j, t)) return;
        t += step;
    }
}

// Samples of one picked edge: point and unit normal of its face's surface
// along its parameter curve. Ends become exact points when asked.
void SampleEdge(NK_TEDGE* te, int n, PatchSamples* s, int total)
{
    NK_FACE* face = nk_te_face(te);
    NK_SURFACE* srf = face ? face->srf : nullptr;
    double dom[2];
    // An edge without a face surface or parameter curve contributes nothing and raises no error;
    // the fit goes on with the other picks.
    if (!srf || !te->pedge || nk_domain(te->pedge, dom) != 0) return;
    const PatchFitSettings& ps = PatchSettings;
    ForSamples(n, dom[0], dom[1], [&](int j, double t) {
        // The limit covers the samples of all picks together, not those of this edge, and keeps
        // the writes below inside the fit arrays.
        if (s->nfit >= total) return false;
        double uv[3], P[3], N[3];
        if (nk_eval1_0(t, te->pedge, uv) < 0) return true;
        if (nk_eval2_nrm_p(uv[0], uv[1], srf, 1, P, N) < 0) return true;
        const bool end = j == 0 || j == n - 1;
        if (!ps.exact_points || !end) {
            memcpy(s->fit + 3 * s->nfit, P, sizeof P);
            memcpy(s->fitn + 3 * s->nfitn, N, sizeof N);
            s->nfit++;
            s->nfitn++;
            return true;
        }
        // Adjacent edges meet at a corner and would both record it. The first edge to reach the
        // corner keeps its point and normal; a later one within 0.01 is dropped.
        for (int k = 0; k < s->nex; k++)
            if (Coincide(s->ex + 3 * k, P, 0.01)) return true;
        if (s->nex >= s->ex_room) return true;
        memcpy(s->ex + 3 * s->nex, P, sizeof P);
        s->nex++;
        // The switch does not change during a fit, so exact normals are stored for all exact
        // points or for none, which keeps the two arrays paired.
        if (ps.exact_normals) {
            memcpy(s->exn + 3 * s->nexn, N, sizeof N);
            s->nexn++;
        }
        return true;
    });
}

// Adds points without normals, ends included, so it must run after all SampleEdge calls or the
// pairing of normals with points breaks.
void SampleCurve(void* crv, int n, PatchSamples* s, int total)
{
    double dom[2];
    if (nk_domain(crv, dom) != 0) return;
    ForSamples(n, dom[0], dom[1], [&](int, double t) {
        if (s->nfit >= total) return false;
        // Evaluates straight into the next free slot; when that fails the count stays put and the
        // next sample reuses the slot.
        if (nk_eval1_0(t, crv, s->fit + 3 * s->nfit) >= 0) s->nfit++;
        return true;
    });
}

}  // namespace

// Fits a plane to P alone, then expresses P and Q in a frame on it whose u axis follows D. Q
// influences only the origin, through the common centroid. At least three points P are needed; Q
// and uvQ may be null when m is 0.
int GI_PatchPlaneParams(int n, const double* P, int m, const double* Q, const double* D,
                        double* uvP, double* uvQ)
{
    if (n < 3 || !P || !D || !uvP || (m > 0 && (!Q || !uvQ))) return -1;
    double E[4] = {0, 0, 0, 0};
    if (HR_FitPlane(3, 0, n, P, E) != 0) return -1;
    const double a = E[0], b = E[1], c = E[2], d = E[3];
    double C[3] = {0, 0, 0};
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 3; k++) C[k] += P[3 * i + k];
    for (int i = 0; i < m; i++)
        for (int k = 0; k < 3; k++) C[k] += Q[3 * i + k];
    for (int k = 0; k < 3; k++) C[k] /= n + m;
    // Slides the centroid onto the plane along the axis where the normal is largest, which avoids
    // dividing by a small component. For the plane z = 2 (0, 0, 1, -2) and a centroid at z = 2.5,
    // off is 0.5 and z becomes 2. The origin shifts all (u, v) by the same amount, so their
    // relative positions do not depend on it.
    const double off = a * C[0] + b * C[1] + c * C[2] + d;
    if (std::fabs(a) > std::fabs(b) && std::fabs(a) > std::fabs(c)) C[0] -= off / a;
    else if (std::fabs(b) > std::fabs(a) && std::fabs(b) > std::fabs(c)) C[1] -= off / b;
    else if (c != 0.0) C[2] -= off / c;
    const double abc[3] = {a, b, c};
    double N[3], Y[3], X[3];
    if (HR_UnitVector(3, abc, N) != 0) return -1;
    auto cross = [](const double* A, const double* B, double* W) {
        W[0] = A[1] * B[2] - A[2] * B[1];
        W[1] = A[2] * B[0] - A[0] * B[2];
        W[2] = A[0] * B[1] - A[1] * B[0];
    };
    // Y is perpendicular to both N and D, and X is then the part of D lying in the plane. With N =
    // (0, 0, 1) and D = (1, 0, 0), Y is (0, 1, 0) and X is (1, 0, 0). If D is parallel to N both
    // vanish, all parameters become 0 and GI_PatchGrid refuses them.
    cross(N, D, Y);
    cross(Y, N, X);
    auto param = [&](const double* p, double* uv) {
        const double r[3] = {p[0] - C[0], p[1] - C[1], p[2] - C[2]};
        uv[0] = r[0] * X[0] + r[1] * X[1] + r[2] * X[2];
        uv[1] = r[0] * Y[0] + r[1] * Y[1] + r[2] * Y[2];
    };
    for (int i = 0; i < n; i++) param(P + 3 * i, uvP + 2 * i);
    for (int i = 0; i < m; i++) param(Q + 3 * i, uvQ + 2 * i);
    return 0;
}

// True when the (u, v) lie along one line: the smaller principal spread
// of their covariance is negligible against the larger.
static bool UvSpreadIsFlat(int n, const double* uv)
{
    double mu = 0, mv = 0;
    for (int i = 0; i < n; i++) {
        mu += uv[2 * i];
        mv += uv[2 * i + 1];
    }
    mu /= n;
    mv /= n;
    double suu = 0, svv = 0, suv = 0;
    for (int i = 0; i < n; i++) {
        const double a = uv[2 * i] - mu, b = uv[2 * i + 1] - mv;
        suu += a * a;
        svv += b * b;
        suv += a * b;
    }
    // Trace and determinant are the sum and product of the two principal spreads, so no
    // eigenvalues are needed. Sums of 1 and 1e-18 along the axes give det 1e-18, below 1e-16, and
    // count as flat. The negated comparison also catches coincident points, whose trace is 0.
    // Dividing the sums by n would not change the ratio.
    const double tr = suu + svv, det = suu * svv - suv * suv;
    return !(tr > 0.0) || det <= 1e-16 * tr * tr;
}

// Returns a new surface owned by the caller, or null when the parameters span no area. With n = 0
// the untouched extremes make du negative, so the function leaves before UvSpreadIsFlat could
// divide by n.
NK_SURFACE* GI_PatchGrid(int n, const double* uv)
{
    double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
    for (int i = 0; i < n; i++) {
        umin = std::fmin(umin, uv[2 * i]);
        umax = std::fmax(umax, uv[2 * i]);
        vmin = std::fmin(vmin, uv[2 * i + 1]);
        vmax = std::fmax(vmax, uv[2 * i + 1]);
    }
    const double du = umax - umin, dv = vmax - vmin;
    // Parameters along one line (points on a line) leave nothing to fit.
    if (!(du > 0.0) || !(dv > 0.0) || UvSpreadIsFlat(n, uv)) return nullptr;
    // Widens the parameter box by a tenth on each side, so 0 to 10 becomes -1 to 11 and the
    // samples that set the box lie inside the domain instead of on its border.
    return qzr_srf_fit_start(PatchSettings.spans_u, PatchSettings.spans_v, umin - 0.1 * du,
                             umax + 0.1 * du, vmin - 0.1 * dv, vmax + 0.1 * dv);
}

// On entry *srf is the starting surface or null; it only supplies parameters and is not modified
// or freed. Once the grid exists, *srf is a new surface that the caller owns, even if the solver
// then returns an error. An earlier failure leaves *srf as it was, so a caller must compare it
// with the start before freeing.
int GI_FitPatchSurface(NK_SURFACE** srf, int count, void** objects)
{
    if (!srf || count < 1 || !objects) return -1;
    NK_SURFACE* start = *srf;
    const PatchFitSettings& ps = PatchSettings;
    const int total = ps.total_points;
    int edges = 0;
    for (int i = 0; i < count; i++)
        if (nk_ob_rec(objects[i]) == NK_TEDGE_ID) edges++;
    PatchSamples s;
    if (total < 1 || AllocSamples(&s, total, 2 * edges) != 0) return -1;

    // Lengths and the main direction along the longest object.
    double* len = (double*)calloc((size_t)count, sizeof(double));
    if (!len) {
        FreeSamples(&s);
        return -1;
    }
    double L = 0.0;
    int longest = 0;
    for (int i = 0; i < count; i++) {
        len[i] = ObjectLength(objects[i]);
        L += len[i];
        if (len[i] > len[longest]) longest = i;
    }
    // Stays the x axis if the longest object cannot be evaluated.
    double D[3] = {1, 0, 0};
    {
        double dom[2], S[3], E[3];
        if (nk_domain(objects[longest], dom) == 0 && nk_eval1_0(dom[0], objects[longest], S) >= 0 &&
            nk_eval1_0(dom[1], objects[longest], E) >= 0) {
            // A closed object has no direction from start to end, so the point at its middle
            // parameter stands in for the end.
            if (HR_IsNearPoint(3, S, E, 0.01)) nk_eval1_0(0.5 * (dom[0] + dom[1]), objects[longest], E);
            const double V[3] = {E[0] - S[0], E[1] - S[1], E[2] - S[2]};
            HR_UnitVector(3, V, D);
        }
    }
    auto samples_of = [&](int i) {
        if (!(L > 0.0)) return 0;
        // Shares the total out by length: 30 and 10 units with a total of 80 get 60 and 20
        // samples. Truncation keeps the sum within the total, as three equal lengths get 26 each,
        // 78 in all.
        const double n = std::trunc(len[i] / L * total);
        return n > 0 ? (int)std::fmin(n, (double)total) : 0;
    };
    // Edges go first whatever the pick order, because the solver takes the first nfitn points as
    // the ones that have normals.
    for (int i = 0; i < count; i++)
        if (nk_ob_rec(objects[i]) == NK_TEDGE_ID)
            SampleEdge((NK_TEDGE*)objects[i], samples_of(i), &s, total);
    for (int i = 0; i < count; i++)
        if (nk_ob_rec(objects[i]) == NK_CURVE_ID) SampleCurve(objects[i], samples_of(i), &s, total);
    free(len);

    if (ps.show_points) {
        for (int i = 0; i < s.nfit; i++) GI_ShowSampledPoint(2, s.fit + 3 * i);
        for (int i = 0; i < s.nex; i++) GI_ShowSampledPoint(3, s.ex + 3 * i);
    }
    GI_Printf("Sampled %d fit points, %d fit normals, %d exact points, %d exact normals.\n", s.nfit,
              s.nfitn, s.nex, s.nexn);

    int rc = 0;
    // A starting surface gives each sample its own parameters, and one sample that fails ends the
    // attempt. Without a surface the plane route is used, which needs three fit points; exact
    // points do not count toward them.
    if (start) {
        for (int i = 0; i < s.nfit && rc == 0; i++)
            if (nk_srf_pt_param(start, s.fit + 3 * i, 0, s.fituv + 2 * i) < 0) rc = -1;
        for (int i = 0; i < s.nex && rc == 0; i++)
            if (nk_srf_pt_param(start, s.ex + 3 * i, 0, s.exuv + 2 * i) < 0) rc = -1;
    } else {
        rc = GI_PatchPlaneParams(s.nfit, s.fit, s.nex, s.ex, D, s.fituv, s.exuv);
    }
    NK_SURFACE* fitted = rc == 0 ? GI_PatchGrid(s.nfit, s.fituv) : nullptr;
    if (!fitted) {
        FreeSamples(&s);
        return -1;
    }
    *srf = fitted;
    const int border[4] = {0, 0, 0, 0};
    // A weight of 0 passes a count of 0, which removes that group from the fit. Points and normals
    // share one parameter array, which relies on the pairing set up during sampling.
    rc = qzr_srf_fit_points_and_normals(
        fitted, border, ps.point_weight > 0.0 ? s.nfit : 0, s.fituv, s.fit, s.nex, s.exuv, s.ex,
        ps.normal_weight > 0.0 ? s.nfitn : 0, s.fituv, s.fitn, s.nexn, s.exuv, s.exn, ps.tension,
        ps.rigidity, ps.antitwist, ps.point_weight, ps.normal_weight);
    GI_Printf("qzr_srf_fit_points_and_normals returned %d", rc);
    FreeSamples(&s);
    return rc;
}

// Grows a chain from the first pick at either free end, in one pass and in pick order, so each
// pick must touch S or E when its turn comes. Picks that touch neither are skipped. On any failure
// *list is null.
int GI_ChainPatchBoundary(int count, void** objects, void** list)
{
    if (!list) return -1;
    *list = nullptr;
    if (count < 1 || !objects) return -1;
    const double T = DistTolerance();
    double S[3], E[3];
    if (ObjectEnds(objects[0], S, E) != 0) return -1;
    NK_LIST* chain = (NK_LIST*)nk_new(NK_LIST_ID);
    if (!chain) return -1;
    nk_list_add(chain, objects[0], 0);
    // A single closed curve is a complete loop; the picks after it are then not looked at.
    bool closed = Coincide(S, E, T);
    for (int i = 1; i < count && !closed; i++) {
        double s[3], e[3];
        if (ObjectEnds(objects[i], s, e) != 0) continue;
        // The far end of the new pick becomes the free end, whichever way the pick runs. For a
        // unit square picked in order, E goes (1,0), (1,1), (0,1) and then meets S at (0,0).
        if (Coincide(E, s, T)) memcpy(E, e, sizeof E);
        else if (Coincide(E, e, T)) memcpy(E, s, sizeof E);
        else if (Coincide(S, s, T)) memcpy(S, e, sizeof S);
        else if (Coincide(S, e, T)) memcpy(S, s, sizeof S);
        else continue;
        nk_list_add(chain, objects[i], 0);
        closed = Coincide(S, E, T);
    }
    if (!closed) {
        void* ob = chain;
        nk_free(&ob);
        return -1;
    }
    *list = chain;
    return 0;
}

// Takes the member of the link out of its list.
static void* DetachLink(NK_LINK* link)
{
    void* ob = link->ob;
    // Clearing the link keeps the later nk_free of the list from taking this member with it. A
    // face's owner is reset as well, so it does not point at a list that is about to go.
    link->ob = nullptr;
    link->owned = 0;
    if (ob && nk_ob_rec(ob) == NK_FACE_ID) ((NK_FACE*)ob)->owner = nullptr;
    return ob;
}

// Past the argument checks the surface is consumed on every path and *srf becomes null. The caller
// owns *result. A return of 0 can come with a null *result when the cut delivers no list, so
// callers must test the result itself.
int GI_TrimPatchSurface(NK_SURFACE** srf, void* boundary, void** result)
{
    if (!result) return -1;
    *result = nullptr;
    if (!srf || !*srf) return -1;
    void* face = nk_srf_to_face(*srf);
    if (!face) {
        void* ob = *srf;
        nk_free(&ob);
    }
    *srf = nullptr;
    if (!face) return -1;
    void* pieces = nullptr;
    const int rc = nk_cut_faces(face, boundary, &pieces);
    if (rc == 0 && pieces) {
        NK_LINK* link = ((NK_LIST*)pieces)->link0;
        for (int i = 0; link && i < ((NK_LIST*)pieces)->length; i++, link = link->next) {
            // The first piece with exactly one child is taken. The length bounds the walk, so it
            // does not depend on the links ending in null.
            if (link->ob && nk_count(link->ob) == 1) {
                *result = DetachLink(link);
                break;
            }
        }
        // If no piece qualifies, the uncut face becomes the result, so a cut that ran still
        // delivers something to add.
        if (*result) nk_free(&face);
        else *result = face;
    } else {
        nk_free(&face);
    }
    // Must come after DetachLink, since the list takes its remaining pieces with it.
    if (pieces) nk_free(&pieces);
    return rc;
}

// ---- settings and their menu ------------------------------------------------------------

namespace {

int SwitchSetting(const char* question, int* flag)
{
    GI_BeginCommand();
    // The prompt works on a copy, so a cancelled question leaves the setting alone. The command
    // reports 1 either way.
    int answer = *flag;
    if (GI_YesNo(question, 1, &answer) == 0) *flag = answer;
    GI_EndCommand();
    return 1;
}

// A number prompt with the current value as default; a cancelled prompt
// keeps the old value.
void AskNumber(const char* prompt, int lower_kind, double lower, double upper, int integer,
               double* value)
{
    double v = *value;
    if (GI_GetNumber(prompt, lower_kind, lower, 1, upper, integer, integer, 1, &v) == 0) *value = v;
}

void AskInt(const char* prompt, double lower, double upper, int* value)
{
    // The prompt works in doubles, which hold these small integers exactly, so a cancelled prompt
    // writes back the same value.
    double v = *value;
    AskNumber(prompt, 1, lower, upper, 1, &v);
    *value = (int)v;
}

}  // namespace

// The two prompts are independent: cancelling the first still asks the second.
void GI_AskPatchSpans(void)
{
    AskInt("Surface Spans in u", 1, 40, &PatchSettings.spans_u);
    AskInt("Surface Spans in v", 1, 40, &PatchSettings.spans_v);
}

void GI_PatchParameterMenu(void)
{
    PatchFitSettings& ps = PatchSettings;
    // The position of a word is its case number in the switch below, and the count 8 is passed
    // separately; adding or moving an entry means changing all three.
    static const char* const words[] = {"Tension",      "Rigidity",     "Antitwist",
                                        "pointWeight",  "Normalweight", "eXactcorners",
                                        "totalPoints",  "Surfacespans"};
    for (;;) {
        GI_Printf("%s", "");
        GI_Printf("Tension:       %.5lf", ps.tension);
        GI_Printf("Rigidity:      %.5lf", ps.rigidity);
        GI_Printf("AntiTwist:     %.5lf", ps.antitwist);
        GI_Printf("Point weight:  %.5lf", ps.point_weight);
        GI_Printf("Normal weight: %.5lf", ps.normal_weight);
        GI_Printf("Exact corners: %s", ps.exact_points ? "On" : "Off");
        GI_Printf("Total points:  %d", ps.total_points);
        GI_Printf("Surface spans: %d x %d", ps.spans_u, ps.spans_v);
        int index = -1;
        if (GI_ChooseOption("Parameter to change", 8, words, -1, &index) != 0 || index < 0) return;
        switch (index) {
        case 0: AskNumber("Tension", 0, 0.0, 10.0, 0, &ps.tension); break;
        case 1: AskNumber("Rigidity", 0, 0.0, 10.0, 0, &ps.rigidity); break;
        case 2: AskNumber("Antitwist", 0, 0.0, 10.0, 0, &ps.antitwist); break;
        case 3: AskNumber("Fitted point weight", 1, 0.0, 10.0, 0, &ps.point_weight); break;
        case 4: AskNumber("Fitted normal weight", 1, 0.0, 10.0, 0, &ps.normal_weight); break;
        case 5: {
            // Sets both switches together, whereas "expoints" and "exnormals" change them one at a
            // time.
            int answer = ps.exact_points;
            if (GI_YesNo("Use exact corners?", 1, &answer) == 0)
                ps.exact_points = ps.exact_normals = answer;
            break;
        }
        // The lower bound of 3 matches the fewest points GI_PatchPlaneParams accepts.
        case 6: AskInt("Total points", 3, 600, &ps.total_points); break;
        case 7: GI_AskPatchSpans(); break;
        default: return;
        }
    }
}

int GI_Cmd_showpoints(void)
{
    return SwitchSetting("Display sampled points?", &PatchSettings.show_points);
}

int GI_Cmd_autotrim(void)
{
    return SwitchSetting("Trim automatically?", &PatchSettings.auto_trim);
}

// Leaves exact_normals as it is; SampleEdge consults that flag only on the path that stores an
// exact point, so it has no effect while exact points are off.
int GI_Cmd_expoints(void)
{
    return SwitchSetting("Use exact points?", &PatchSettings.exact_points);
}

int GI_Cmd_exnormals(void)
{
    if (PatchSettings.exact_points)
        return SwitchSetting("Use exact normals?", &PatchSettings.exact_normals);
    GI_BeginCommand();
    GI_Printf("\nExact points must be enabled first\n");
    GI_EndCommand();
    return 1;
}

// ---- patch ------------------------------------------------------------------------------

int GI_Cmd_patch(void)
{
    GI_BeginCommand();
    void* objects[MaxPatchObjects];
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Edge or Curve";
    go.kind = 1 | 2;
    go.min = 1;
    go.max = MaxPatchObjects;
    go.objects = objects;
    go.options = "Parameters";
    for (;;) {
        const int r = GetObjects(&go);
        if (r == GP_OPTION) {
            GI_PatchParameterMenu();
            continue;
        }
        if (r != GP_POINT || go.count < 1) return GI_CancelCommand();
        break;
    }
    const int count = go.count;
    go.options = nullptr;
    go.kind = 8;
    go.prompt = "Starting surface (ENTER for none)";
    // ENTER is how the user declines a starting surface, leaving srf null so that the fit uses the
    // plane route.
    go.flags = (go.flags & ~GPF_UNDO) | GPF_ENTER;
    NK_SURFACE* srf = nullptr;
    go.object = nullptr;
    const int r = GetObj(&go);
    if (r == GP_POINT && go.object && nk_ob_rec(go.object) == NK_FACE_ID)
        srf = ((NK_FACE*)go.object)->srf;
    else if (r != GP_ENTER)
        return GI_CancelCommand();
    GI_Printf("\n");
    NK_SURFACE* const start = srf;

    void* boundary = nullptr;
    // The return value is not needed: a null boundary says that the picks form no loop, and the
    // result is then added untrimmed.
    GI_ChainPatchBoundary(count, objects, &boundary);
    int added = -1;
    if (GI_FitPatchSurface(&srf, count, objects) == 0) {
        void* result = nullptr;
        if (!PatchSettings.auto_trim || !boundary) {
            result = srf;
            srf = nullptr;
        } else {
            GI_TrimPatchSurface(&srf, boundary, &result);
        }
        if (result) added = GI_AddObjectAndUpdate(&result, nullptr);
    } else if (srf && srf != start) {
        // Reached when the solver failed after the grid was made. The comparison with start
        // protects the surface that still belongs to the picked face.
        void* ob = srf;
        nk_free(&ob);
    }
    if (boundary) nk_free(&boundary);
    // The inputs are deleted only after the result has been added; a failure up to here leaves
    // them in place.
    if (added != 0) return GI_CancelCommand();
    GI_DeleteInputObjects(count, objects);
    GI_EndCommand();
    return 1;
}
