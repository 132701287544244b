// blend.cpp: "CurveBlend" bridges the picked ends of two open curves with a
// quintic Bezier matching each end's tangent and curvature; "ClosePoint"
// marks the point of the visible faces nearest a picked point; "SrfBlend"
// bridges two surface edges with a quintic blend built row by row.
#include "commands/commands.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// ---- SrfBlend -------------------------------------------------------------------------------

// The trimmed edge of the face whose 3-D curve passes nearest P, or null.
NK_TEDGE* NearestEdgeOfFace(NK_FACE* face, const double* P)
{
    NK_TEDGE* best = nullptr;
    double best_distance = 0;
    NK_BOUNDARY* b0 = face ? face->bnd0 : nullptr;
    NK_BOUNDARY* b = b0;
    for (int nb = 0; b && nb < 100000; nb++) {
        NK_TEDGE* t0 = b->te0;
        NK_TEDGE* te = t0;
        for (int nt = 0; te && nt < 100000; nt++) {
            NK_CURVE* crv = te->edge ? te->edge : te->twin ? te->twin->edge : nullptr;
            double t = 0, Q[3];
            if (crv && nk_crv_pt_param(crv, P, 0, &t) >= 0 && nk_eval1_0(t, crv, Q) >= 0) {
                const double d = PointDistance(P, Q);
                if (!best || d < best_distance) {
                    best = te;
                    best_distance = d;
                }
            }
            te = te->next;
            if (te == t0) break;
        }
        b = b->next;
        if (b == b0) break;
    }
    return best;
}

int EdgeSideOfSurface(NK_FACE* face, NK_CURVE* pedge)
{
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0}, ud[2], vd[2];
    if (!face || !face->srf || !pedge || nk_ob_box_pts(pedge, lo, hi) < 0) return 0;
    nk_srf_domain(face->srf, ud, vd);
    if (hi[0] - lo[0] < 1e-6) {
        if (std::fabs(hi[0] - ud[0]) < 1e-6) return 2;
        if (std::fabs(hi[0] - ud[1]) < 1e-6) return 3;
        return 1;
    }
    if (hi[1] - lo[1] < 1e-6) {
        if (std::fabs(hi[1] - vd[0]) < 1e-6) return 5;
        if (std::fabs(hi[1] - vd[1]) < 1e-6) return 6;
        return 4;
    }
    return 0;
}

void MatchSurfaceDomains(HR_NurbSrf* A, HR_NurbSrf* B)
{
    double length[2] = {0, 0};
    for (int d = 0; d < 2; d++) {
        for (HR_NurbSrf* s : {A, B}) {
            double t0 = 0, t1 = 0;
            HR_GetNurbSrfDomain(s, d, &t0, &t1);
            length[d] = std::max(length[d], t1 - t0);
        }
        HR_SetNurbSrfDomain(d, 0, length[d], A);
        HR_SetNurbSrfDomain(d, 0, length[d], B);
    }
}

// A curve shaped like one direction of the surface: dimension,
// rationality, order, count and knots; control points not set.
static int AllocLikeDirection(const HR_NurbSrf* s, int d, HR_Nurb* out)
{
    *out = HR_Nurb{};
    out->dim = s->dim;
    out->is_rat = s->is_rat;
    out->order = s->order[d];
    out->cv_count = s->cv_count[d];
    if (!AllocNurb(out)) return 0;
    memcpy(out->knot, s->knot[d], (size_t)(out->order + out->cv_count - 2) * sizeof(double));
    return 1;
}

static const double* SurfaceCV(const HR_NurbSrf* s, int i, int j)
{
    return s->cv + ((size_t)i * (size_t)s->cv_count[1] + (size_t)j) * (size_t)(s->dim + s->is_rat);
}

// A point into control point q of a row, with weight 1 when rational.
static void SetRowPoint(HR_Nurb* row, int q, const double* P)
{
    double* cv = row->cv + (size_t)q * (size_t)(row->dim + row->is_rat);
    CopyPoint3(cv, P);
    if (row->is_rat) cv[3] = 1;
}

// The tangent and curvature rows of one surface (edge at v minimum): for
// each control point along the edge, the cross curve's start point P, unit
// tangent T and curvature vector; tangent point P - 0.2 d T, curvature
// point from K. edge and other are the two edge rows (d is their distance
// at the control point's share of the length L).
static int MakeBlendRows(const HR_NurbSrf* s, const HR_Nurb* edge, const HR_Nurb* other, double L,
                         HR_Nurb* tangent, HR_Nurb* curvature)
{
    const int n = s->cv_count[0];
    HR_Nurb cross = {};
    if (!AllocLikeDirection(s, 1, &cross)) return 0;
    const int width = s->dim + s->is_rat;
    double v0 = 0;
    HR_GetNurbSrfDomain(s, 1, &v0, nullptr);
    int ok = 1;
    for (int q = 0; ok && q < n; q++) {
        const double t = n > 1 ? q * L / (n - 1) : 0;
        double E0[3], E1[3];
        ok = HR_EvNurbPoint(edge, 0, t, E0) >= 0 && HR_EvNurbPoint(other, 0, t, E1) >= 0;
        const double d = PointDistance(E0, E1);
        for (int j = 0; ok && j < cross.cv_count; j++)
            memcpy(cross.cv + (size_t)j * width, SurfaceCV(s, q, j), (size_t)width * sizeof(double));
        // dT: the unit tangent's derivative per unit length, the curvature.
        double P[3], D1[3], D2[3], T[3], dT[3], C1[3], C2[3];
        ok = ok && HR_EvNurb2Der(&cross, 0, v0, 1, P, D1, D2) >= 0 &&
             HR_EvUnitVectorDer(3, D1, D2, T, dT) == 0;
        if (!ok) break;
        AddScaledVector(P, T, -0.2 * d, C1);
        ok = HR_Get3rdBezCVFromCurvature(3, 6, P, C1, dT, C2) == HR_SUCCESS;
        SetRowPoint(tangent, q, C1);
        SetRowPoint(curvature, q, C2);
    }
    FreeNurb(&cross);
    return ok;
}

int BuildBlendSurface(HR_NurbSrf* A, HR_NurbSrf* B, HR_NurbSrf* blend)
{
    *blend = HR_NurbSrf{};
    if (A->dim != 3 || B->dim != 3) return 0;
    MatchSurfaceDomains(A, B);
    double L = 0;
    HR_GetNurbSrfDomain(A, 0, nullptr, &L);
    HR_Nurb rows[6] = {};
    int ok = 1;
    for (int j = 0; j < 6; j++) ok = ok && AllocLikeDirection(j < 3 ? A : B, 0, &rows[j]);
    const int wa = A->dim + A->is_rat, wb = B->dim + B->is_rat;
    for (int q = 0; ok && q < A->cv_count[0]; q++)
        memcpy(rows[0].cv + (size_t)q * wa, SurfaceCV(A, q, 0), (size_t)wa * sizeof(double));
    for (int q = 0; ok && q < B->cv_count[0]; q++)
        memcpy(rows[5].cv + (size_t)q * wb, SurfaceCV(B, q, 0), (size_t)wb * sizeof(double));
    ok = ok && MakeBlendRows(A, &rows[0], &rows[5], L, &rows[1], &rows[2]) &&
         MakeBlendRows(B, &rows[5], &rows[0], L, &rows[4], &rows[3]);
    if (ok) {
        HR_Nurb* ptrs[6] = {&rows[0], &rows[1], &rows[2], &rows[3], &rows[4], &rows[5]};
        if (HR_MakeNurbsCompatible(1e-10, 6, ptrs, 1, 1) != 0) {
            ConsolePrint("Couldn't make knots compatible.\n");
            ok = 0;
        }
    }
    if (ok) {
        blend->dim = 3;
        blend->is_rat = rows[0].is_rat;
        blend->order[0] = rows[0].order;
        blend->order[1] = 6;
        blend->cv_count[0] = rows[0].cv_count;
        blend->cv_count[1] = 6;
        ok = AllocNurbSrf(blend);
    }
    if (ok) {
        memcpy(blend->knot[0], rows[0].knot,
               (size_t)(rows[0].order + rows[0].cv_count - 2) * sizeof(double));
        MakeUniformClampedKnots(blend->knot[1], 6, 6);
        const int w = 3 + blend->is_rat;
        for (int q = 0; q < blend->cv_count[0]; q++)
            for (int j = 0; j < 6; j++)
                memcpy(blend->cv + ((size_t)q * 6 + (size_t)j) * w,
                       rows[j].cv + (size_t)q * (size_t)w, (size_t)w * sizeof(double));
    } else {
        FreeNurbSrf(blend);
    }
    for (HR_Nurb& r : rows) FreeNurb(&r);
    return ok;
}

// One picked face made ready for the blend: its nearest edge turned to v
// minimum and the picked end to u maximum. 1, 0 (message printed when
// due), -1 when the face cannot be converted.
struct BlendSide {
    NK_FACE* face;
    double pick[3];
    NK_TEDGE* edge;
    HR_NurbSrf srf;
};

static int PickBlendFace(const char* prompt, BlendSide* out)
{
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = prompt;
    go.kind = 8;
    if (GetObj(&go) != GP_POINT) return 0;
    ClearAllHighlights();
    UpdateDisplay();
    out->face = (NK_FACE*)go.object;
    CopyPoint3(out->pick, go.point);
    out->edge = NearestEdgeOfFace(out->face, go.point);
    return 1;
}

static int OrientBlendSide(BlendSide* s, int side)
{
    if (HR_ConvertNK_SURFACEToNurbSrf(s->face->srf, &s->srf) != 0) return 0;
    int rc = 0;
    if (side == 2) rc = HR_TransposeNurbSrf(&s->srf);
    if (side == 3) rc = HR_ReverseNurbSrf(0, &s->srf) || HR_TransposeNurbSrf(&s->srf);
    if (side == 6) rc = HR_ReverseNurbSrf(1, &s->srf);
    if (rc != 0) return 0;
    double u0 = 0, u1 = 0, v0 = 0, P0[3], P1[3];
    HR_GetNurbSrfDomain(&s->srf, 0, &u0, &u1);
    HR_GetNurbSrfDomain(&s->srf, 1, &v0, nullptr);
    if (HR_EvNurbSrfPoint(&s->srf, nullptr, u0, v0, P0) < 0 ||
        HR_EvNurbSrfPoint(&s->srf, nullptr, u1, v0, P1) < 0)
        return 0;
    if (PointDistance(s->pick, P0) < PointDistance(s->pick, P1))
        return HR_ReverseNurbSrf(0, &s->srf) == 0;
    return 1;
}

int SrfBlendCommand(void)
{
    BlendSide a = {}, b = {};
    if (!PickBlendFace("First surface (pick near end of edge)", &a)) return 0;
    if (!PickBlendFace("Second surface (pick near end of edge)", &b)) return 0;
    if (!a.edge || !b.edge || a.edge == b.edge || !a.edge->pedge || !b.edge->pedge) return 0;
    const int side_a = EdgeSideOfSurface(a.face, a.edge->pedge);
    const int side_b = EdgeSideOfSurface(b.face, b.edge->pedge);
    for (int side : {side_a, side_b}) {
        if (side == 0 || side == 1 || side == 4) {
            ConsolePrint("Can't do arbitrary trim curves yet.\n");
            return 0;
        }
    }
    HR_NurbSrf blend = {};
    if (OrientBlendSide(&a, side_a) && OrientBlendSide(&b, side_b) &&
        BuildBlendSurface(&a.srf, &b.srf, &blend))
        AddNurbSrfToScene(&blend);
    FreeNurbSrf(&blend);
    FreeNurbSrf(&a.srf);
    FreeNurbSrf(&b.srf);
    return 1;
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
