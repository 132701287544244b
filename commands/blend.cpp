// blend.cpp: "CurveBlend" bridges the picked ends of two open curves with a
// quintic Bezier matching each end's tangent and curvature; "ClosePoint"
// marks the point of the visible faces nearest a picked point.
#include "commands/commands.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

#include <algorithm>
#include <cmath>
#include <vector>

// ---- CurveBlend ----------------------------------------------------------------------------------

// A curve picked near one of its ends: the object, the end (1 the end, 0
// the start) and its point, unit tangent pointing out of the curve and
// curvature vector. 1, or 0 (cancelled, refused or not evaluable).
struct BlendEnd {
    void* curve;
    int end;
    double P[3], T[3], K[3];
};

static int PickBlendEnd(const char* prompt, BlendEnd* out)
{
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = prompt;
    go.kind = 1;
    if (GetObj(&go) != GP_POINT) return 0;
    out->curve = go.object;
    out->end = IsNearCurveEnd(go.object, go.point) ? 1 : 0;
    ClearAllHighlights();
    UpdateDisplay();
    if (nk_q_crv_open(go.object) != 1) {
        ConsolePrint("This command only works on open curves.\n");
        return 0;
    }
    const double t = out->end ? GetCurveDomainEnd(go.object) : GetCurveDomainStart(go.object);
    if (nk_tan_crvtr1(t, go.object, out->end ? -1 : 1, out->P, out->T, out->K) < 0) return 0;
    if (!out->end) ScaleVector(out->T, -1);
    return 1;
}

int CurveBlendCommand(void)
{
    BlendEnd a = {}, b = {};
    if (!PickBlendEnd("First curve - pick near end", &a)) return 0;
    if (!PickBlendEnd("Second curve - pick near end", &b)) return 0;
    if (a.curve == b.curve && a.end == b.end) return 0;
    double cv[6][3];
    const double d = PointDistance(a.P, b.P);
    CopyPoint3(cv[0], a.P);
    AddScaledVector(a.P, a.T, 0.2 * d, cv[1]);
    AddScaledVector(b.P, b.T, 0.2 * d, cv[4]);
    CopyPoint3(cv[5], b.P);
    if (HR_Get3rdBezCVFromCurvature(3, 6, a.P, cv[1], a.K, cv[2]) != HR_SUCCESS ||
        HR_Get3rdBezCVFromCurvature(3, 6, b.P, cv[4], b.K, cv[3]) != HR_SUCCESS)
        return 0;
    HR_Bezier bez = {3, 0, 6, &cv[0][0]};
    NK_SPLINE* bs = BezierToNkSpline(&bez);
    return bs && AddToScene(bs) ? 1 : 0;
}

// ---- ClosePoint --------------------------------------------------------------------------------

struct FaceCandidate {
    NK_FACE* face;
    double box_distance;  // 0 inside the box (and below 1e-6)
    double distance;      // to the nearest point, once computed
    int computed;
    double point[3];
};

static double BoxDistance(void* ob, const double* P)
{
    double lo[3], hi[3];
    if (nk_ob_box_pts(ob, lo, hi) < 0) return 0;
    double s = 0;
    for (int i = 0; i < 3; i++) {
        const double d = P[i] < lo[i] ? lo[i] - P[i] : P[i] > hi[i] ? P[i] - hi[i] : 0;
        s += d * d;
    }
    const double d = std::sqrt(s);
    return d < 1e-6 ? 0 : d;
}

// Every face of the visible, selectable kernel objects.
static void CollectFaceCandidates(const double* P, std::vector<FaceCandidate>* out)
{
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (!ob || !IsObjectVisible(h) || IsObjectLayerFrozen(h)) continue;
        NK_FACE* first = nullptr;
        if (nk_ob_rec(ob) == NK_FACE_ID) first = (NK_FACE*)ob;
        if (nk_ob_rec(ob) == NK_SHELL_ID) first = ((NK_SHELL*)ob)->face0;
        for (NK_FACE* f = first; f; f = f->next) {
            out->push_back(FaceCandidate{f, BoxDistance(f, P), 0, 0, {0, 0, 0}});
            if (nk_ob_rec(ob) == NK_FACE_ID || f->next == first) break;
        }
    }
}

static void ComputeCandidate(FaceCandidate* c, const double* P)
{
    double uv[2];
    c->computed = 1;
    c->distance = 1e300;
    if (nk_face_near_uv(c->face, P, uv) == 1 && nk_eval2_0(uv[0], uv[1], c->face->srf, c->point) >= 0)
        c->distance = PointDistance(P, c->point);
}

int ClosePointCommand(void)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    if (GetPoint(&gp) != GP_POINT) return 0;
    std::vector<FaceCandidate> list;
    CollectFaceCandidates(gp.point, &list);
    std::stable_sort(list.begin(), list.end(), [](const FaceCandidate& a, const FaceCandidate& b) {
        return a.box_distance < b.box_distance;
    });
    // A box farther than the best point found holds no nearer point: the
    // walk in box order stops there.
    const FaceCandidate* best = nullptr;
    for (FaceCandidate& c : list) {
        if (best && c.box_distance > best->distance) break;
        ComputeCandidate(&c, gp.point);
        if (c.distance < 1e300 && (!best || c.distance < best->distance)) best = &c;
    }
    if (!best) return 1;
    Header* h = NewPointObject(best->point);
    if (h) AddObjectToScene(h);
    return 1;
}
