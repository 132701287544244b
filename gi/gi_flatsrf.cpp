// gi_flatsrf.cpp: "flatsrf" unrolls the ruled surface between two rail
// curves into the world XY plane. Both rails are sampled at equal
// arc-length steps; each pair of consecutive rungs makes two triangles laid
// out flat one after the other with every edge length kept. The flattened
// rails and the two end rungs are added as curves.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Most divisions asked for: bounds the work and the memory of a run.
const double kMaxDivisions = 100000.0;

struct Rail {
    HR_Nurb nurb = {};
    double t0 = 0, t1 = 0;
    ~Rail()
    {
        std::free(nurb.cv);
        std::free(nurb.knot);
    }
};

// The picked curve as a toolkit curve starting at the end nearer the pick.
bool MakeRail(void* ob, const double* pick, Rail* rail)
{
    NK_SPLINE* bs = nullptr;
    if (nk_ob_to_bs(ob, &bs) < 0 || !bs) return false;
    const int rc = HR_ConvertNK_SPLINEToNurb(bs, &rail->nurb);
    nk_bs_free(&bs);
    if (rc < 0 || rail->nurb.dim < 1 || rail->nurb.dim > 3) return false;
    if (HR_GetKnotDomain(rail->nurb.order, rail->nurb.cv_count, rail->nurb.knot, &rail->t0,
                         &rail->t1) < 0)
        return false;
    double half = rail->t0, near = rail->t0;
    if (HR_ArcLengthPointOnNurb(&rail->nurb, rail->t0, rail->t1, 0.5, 0.001, &half, nullptr) < 0)
        return false;
    if (HR_EvNurbClosestPoint(0, &rail->nurb, rail->t0, rail->t1, pick, &near) < 0) return false;
    if (near > half) {
        if (HR_ReverseNurb(&rail->nurb) < 0) return false;
        HR_GetKnotDomain(rail->nurb.order, rail->nurb.cv_count, rail->nurb.knot, &rail->t0,
                         &rail->t1);
    }
    return true;
}

// The rail's points at the arc-length fractions k / (n - 1), k = 0 .. n - 1.
bool SampleRail(Rail* rail, int n, std::vector<std::array<double, 3>>* pts)
{
    std::vector<double> s, t((size_t)n);
    for (int k = 1; k + 1 < n; ++k) s.push_back((double)k / (n - 1));
    t[0] = rail->t0;
    t[(size_t)n - 1] = rail->t1;
    if (!s.empty() && HR_ArcLengthPointsOnNurb(&rail->nurb, rail->t0, rail->t1, (int)s.size(),
                                               s.data(), 0.0001, t.data() + 1, nullptr) < 0)
        return false;
    pts->assign((size_t)n, {0, 0, 0});
    int hint = 0;
    for (int k = 0; k < n; ++k) {
        double P[4] = {0, 0, 0, 0};
        const int span = HR_EvNurbPoint(&rail->nurb, hint, t[(size_t)k], P);
        if (span < 0) return false;
        hint = span;
        for (int c = 0; c < 3; ++c) (*pts)[(size_t)k][c] = c < rail->nurb.dim ? P[c] : 0.0;
    }
    return true;
}

double Distance(const std::array<double, 3>& A, const std::array<double, 3>& B)
{
    return std::hypot(A[0] - B[0], A[1] - B[1], A[2] - B[2]);
}

// The third corner x of a flat triangle with the corners a, b, |x a| = ra and
// |x b| = rb, on the left of the directed line a -> b when there is a
// choice; when a and b coincide, x = base (a or b) moved along +y by the
// length of its side. False when the circles do not meet.
bool ThirdCorner(const std::array<double, 3>& a, const std::array<double, 3>& b, double ra,
                 double rb, double tol, bool from_b, std::array<double, 3>* x)
{
    if (HR_IsNearPoint(2, a.data(), b.data(), tol * tol)) {
        *x = from_b ? std::array<double, 3>{b[0], b[1] + ra, 0}
                    : std::array<double, 3>{a[0], a[1] + ra, 0};
        return true;
    }
    double X1[2], X2[2];
    const int k = nk_cir2_x(a.data(), ra, b.data(), rb, 0.0001, X1, X2);
    if (k != 1 && k != 2) return false;
    const double cross = (b[0] - a[0]) * (X1[1] - a[1]) - (b[1] - a[1]) * (X1[0] - a[0]);
    const double* X = k == 2 && cross < 0 ? X2 : X1;
    *x = {X[0], X[1], 0};
    return true;
}

// The cubic through the points, added to the scene; nothing when the
// interpolation fails.
void AddInterpolated(const std::vector<std::array<double, 3>>& pts)
{
    std::vector<double> flat;
    for (const auto& p : pts) flat.insert(flat.end(), p.begin(), p.end());
    HR_InterpInput in = {};
    in.uniformity = 1.0;
    in.aPoint = flat.data();
    in.dim = 3;
    in.count = (int)pts.size();
    in.method[0] = in.method[1] = 2;
    HR_Nurb nurb = {};
    if (HR_InterpolateNurb(&in, &nurb) < 0) return;
    NK_SPLINE* bs = nullptr;
    if (HR_ConvertNurbToNK_SPLINE(&nurb, &bs) >= 0 && bs) {
        GiAttributes attributes = {};
        void* ob = bs;
        GI_AddObjectAndUpdate(&ob, &attributes);
    }
    std::free(nurb.cv);
    std::free(nurb.knot);
}

void AddRung(const std::array<double, 3>& a, const std::array<double, 3>& b, double tol)
{
    if (Distance(a, b) < tol) return;
    NK_SPLINE* bs = nk_bs_line(a.data(), b.data(), 3);
    if (!bs) return;
    GiAttributes attributes = {};
    void* ob = bs;
    GI_AddObjectAndUpdate(&ob, &attributes);
}

int Cancel()
{
    GI_Printf("*Cancel*");
    GI_EndCommand();
    return 0;
}

}  // namespace

int GI_Cmd_flatsrf(void)
{
    GI_BeginCommand();
    void* objects[2] = {nullptr, nullptr};
    double picks[6] = {0, 0, 0, 0, 0, 0};
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose Rail Curve (near start)";
    go.kind = 1;
    go.min = go.max = 2;
    go.objects = objects;
    go.points = picks;
    if (GetObjects(&go) != GP_POINT || go.count != 2 || !objects[0] || !objects[1]) return Cancel();
    Rail rails[2];
    for (int i = 0; i < 2; ++i)
        if (!MakeRail(objects[i], picks + 3 * i, &rails[i])) return Cancel();
    int most = 0;
    for (const Rail& r : rails) {
        const int spans = HR_GetSpanCount(r.nurb.order, r.nurb.cv_count, r.nurb.knot);
        if (spans < 1) return Cancel();
        most = std::max(most, (r.nurb.order - 1) * spans);
    }
    double divisions = std::min(2.0 * most, kMaxDivisions);
    if (GI_GetNumber("Number of divisions", 1, 2, 1, kMaxDivisions, 0, 1, 1, &divisions) != 0)
        return Cancel();
    const int n = (int)divisions + 1;
    std::vector<std::array<double, 3>> P, Q;
    if (!SampleRail(&rails[0], n, &P) || !SampleRail(&rails[1], n, &Q)) return Cancel();
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    std::vector<std::array<double, 3>> p((size_t)n), q((size_t)n);
    p[0] = {0, 0, 0};
    q[0] = {Distance(P[0], Q[0]), 0, 0};
    for (size_t k = 1; k < (size_t)n; ++k) {
        if (!ThirdCorner(p[k - 1], q[k - 1], Distance(P[k], P[k - 1]), Distance(P[k], Q[k - 1]),
                         tol, false, &p[k]) ||
            !ThirdCorner(p[k], q[k - 1], Distance(P[k], Q[k]), Distance(Q[k], Q[k - 1]), tol,
                         true, &q[k]))
            return Cancel();
    }
    AddInterpolated(p);
    AddInterpolated(q);
    AddRung(p[0], q[0], tol);
    AddRung(p[(size_t)n - 1], q[(size_t)n - 1], tol);
    GI_EndCommand();
    return 1;
}
