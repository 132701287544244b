// gi_corner.cpp: "corner" fills the corner where three faces abut (three
// fillets meeting at a vertex): each face is cut back along a curve between
// the two points nearest its pick where its loop crosses the loops of the
// other two, and the three-sided hole is closed by a patch fitted to the
// three new edges and their normals, trimmed by them.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstring>

namespace {

struct CornerCandidate {
    NK_TEDGE* edge;
    NK_TEDGE* other;
    double point[3];
    double dist;
};

struct CornerFace {
    NK_FACE* face;
    double pick[3];
    double uv[2];
    NK_TEDGE* edge1;
    double point1[3];
    NK_TEDGE* edge2;
    double point2[3];
    int found;
    NK_CURVE* cut;
};

CornerFace Corner[3];

double Dist(const double* P, const double* Q)
{
    const double d[3] = {P[0] - Q[0], P[1] - Q[1], P[2] - Q[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Calls f on each trimmed edge of the face's first loop.
template <class F>
void EachFirstLoopEdge(NK_FACE* face, F f)
{
    NK_TEDGE* te0 = face && face->bnd0 ? face->bnd0->te0 : nullptr;
    NK_TEDGE* te = te0;
    for (int guard = 0; te && guard < 100000; guard++) {
        NK_TEDGE* next = te->next;
        if (!f(te)) return;
        te = next;
        if (te == te0) return;
    }
}

// The two corner points of face k: 0, -1 when they were not both found.
int FindCornerPoints(int k)
{
    double I = 0.001;
    nk_get_isect_tol(&I);
    CornerFace& cf = Corner[k];
    CornerCandidate cand[2] = {{nullptr, nullptr, {0, 0, 0}, 1e300}, {nullptr, nullptr, {0, 0, 0}, 1e300}};
    cf.found = 0;
    EachFirstLoopEdge(cf.face, [&](NK_TEDGE* e) {
        NK_CURVE* ce = nk_te_edge(e);
        for (int g = 0; g < 3 && ce; g++) {
            if (g == k) continue;
            EachFirstLoopEdge(Corner[g].face, [&](NK_TEDGE* f) {
                NK_CURVE* cfv = nk_te_edge(f);
                NK_XCC_HEADER* hdr = cfv ? nk_bld_xcc_header(ce, cfv, I, nullptr) : nullptr;
                if (!hdr) return true;
                int err = 0;
                nk_xcc_eps(hdr, &err);
                NK_CCXD* x = err ? nullptr : hdr->ccxd0;
                for (int guard = 0; x && guard < 100000; guard++) {
                    double M[3];
                    for (int i = 0; i < 3; i++) M[i] = 0.5 * (x->A[i] + x->B[i]);
                    const double d = Dist(M, cf.pick);
                    int c = 0;
                    if (e != cand[0].edge)
                        c = (e == cand[1].edge || cand[1].dist >= cand[0].dist) ? 1 : 0;
                    if (d < cand[c].dist) {
                        cand[c].edge = e;
                        cand[c].other = f;
                        memcpy(cand[c].point, M, sizeof M);
                        cand[c].dist = d;
                        cf.found |= 1 << c;
                    }
                    x = x->next;
                    if (x == hdr->ccxd0) break;
                }
                void* ob = hdr;
                nk_free(&ob);
                return true;
            });
        }
        return true;
    });
    if (cf.found != 3) return -1;
    cf.edge1 = cand[0].edge;
    memcpy(cf.point1, cand[0].point, sizeof cf.point1);
    cf.edge2 = cand[1].edge;
    memcpy(cf.point2, cand[1].point, sizeof cf.point2);
    return 0;
}

// Surface parameters, point and unit normal where the corner point P lies
// on edge te.
int EdgeFrame(NK_SURFACE* srf, NK_TEDGE* te, const double* P, double* uv, double* S, double* N)
{
    double t = 0, w[3];
    if (!te->pedge || nk_pcrv_pt_param(P, srf, te->pedge, 0, &t) < 0) return -1;
    if (nk_eval1_0(t, te->pedge, w) < 0) return -1;
    uv[0] = w[0];
    uv[1] = w[1];
    return nk_eval2_nrm_p(uv[0], uv[1], srf, 1, S, N) < 0 ? -1 : 0;
}

// Points taken along a curve that is laid onto a surface, both ends counted.
const int kLaySamples = 9;

// The curve on srf through the surface points nearest points taken along
// the curve crv (the first found over the whole surface, or given as uv0,
// each other searched from the one before; the last given as uvn when not
// null), leaving along D0 and arriving along Dn: null when a point cannot
// be placed.
NK_CURVE* LayOnSurface(NK_SURFACE* srf, void* crv, const double* uv0, const double* uvn, const double* D0,
                       const double* Dn)
{
    double dom[2], uvs[2 * kLaySamples];
    if (nk_domain(crv, dom) != 0) return nullptr;
    for (int i = 0; i < kLaySamples; i++) {
        double* uv = uvs + 2 * i;
        double X[3];
        if (i == 0 && uv0) {
            memcpy(uv, uv0, 2 * sizeof(double));
        } else if (i == kLaySamples - 1 && uvn) {
            memcpy(uv, uvn, 2 * sizeof(double));
        } else {
            if (i > 0) memcpy(uv, uv - 2, 2 * sizeof(double));
            if (nk_eval1_0(dom[0] + (dom[1] - dom[0]) * i / (kLaySamples - 1), crv, X) < 0 ||
                nk_srf_pt_param(srf, X, i > 0 ? 1 : 0, uv) < 0)
                return nullptr;
        }
    }
    NK_SPLINE* bs = GI_CurveOnFace(srf, kLaySamples, uvs, D0, Dn);
    return bs ? nk_bs_to_crv(bs) : nullptr;
}

// The cubic across the face from corner point 1 to corner point 2, leaving
// and reaching them along the surface, laid onto the surface. (The cubic
// itself leaves a curved face between its ends: across a round fillet by
// about a twelfth of the radius, far more than the cut's tolerance, and
// then cuts nothing.)
NK_CURVE* CuttingCurve(const CornerFace& cf)
{
    NK_SURFACE* srf = cf.face->srf;
    double P1[3], N1[3], P2[3], N2[3], uv1[2], uv2[2];
    if (!srf || EdgeFrame(srf, cf.edge1, cf.point1, uv1, P1, N1) != 0 ||
        EdgeFrame(srf, cf.edge2, cf.point2, uv2, P2, N2) != 0)
        return nullptr;
    const double V[3] = {P2[0] - P1[0], P2[1] - P1[1], P2[2] - P1[2]};
    const double d1 = HR_DotProduct(3, V, N1), d2 = HR_DotProduct(3, V, N2);
    const double W1[3] = {V[0] - d1 * N1[0], V[1] - d1 * N1[1], V[2] - d1 * N1[2]};
    const double W2[3] = {V[0] - d2 * N2[0], V[1] - d2 * N2[1], V[2] - d2 * N2[2]};
    double T1[3], T2[3], cv[12];
    if (HR_UnitVector(3, W1, T1) != 0 || HR_UnitVector(3, W2, T2) != 0) return nullptr;
    memcpy(cv, P1, sizeof P1);
    memcpy(cv + 9, P2, sizeof P2);
    if (HR_GetCubicBezCVsFromTangents(3, P1, T1, P2, T2, cv + 3, cv + 6) != 0) return nullptr;
    NK_SPLINE* bs = nullptr;
    if (nk_bs_bezier(3, 0, 4, cv, &bs) != 0 || !bs) return nullptr;
    NK_CURVE* laid = LayOnSurface(srf, bs, uv1, uv2, T1, T2);
    nk_bs_free(&bs);
    return laid;
}

// Edge te laid onto srf (see LayOnSurface), null when it cannot be.
NK_CURVE* EdgeOnSurface(NK_SURFACE* srf, NK_TEDGE* te)
{
    double dom[2], D0[3], Dn[3], P[3];
    if (nk_domain(te, dom) != 0 || nk_eval1_1(dom[0], te, P, D0) < 0 ||
        nk_eval1_1(dom[1], te, P, Dn) < 0)
        return nullptr;
    return LayOnSurface(srf, te, nullptr, nullptr, D0, Dn);
}

// Cuts face k along its cutting curve and puts the piece under the pick in
// its place: 1 when trimmed.
int CutCornerFace(int k)
{
    CornerFace& cf = Corner[k];
    if (!cf.cut) return 0;
    void* list = nullptr;
    int trimmed = 0;
    if (nk_cut_faces(cf.face, cf.cut, &list) == 0 && list) {
        NK_LINK* link = ((NK_LIST*)list)->link0;
        for (int i = 0; link && i < ((NK_LIST*)list)->length; i++, link = link->next) {
            NK_FACE* piece = (NK_FACE*)link->ob;
            int on = 0;
            if (!piece || nk_ob_rec(piece) != NK_FACE_ID ||
                nk_q_uv_in_bnds(cf.uv[0], cf.uv[1], piece->bnd0, &on) != 1)
                continue;
            link->ob = nullptr;
            link->owned = 0;
            piece->owner = nullptr;
            void* add = piece;
            if (GI_AddObjectAndUpdate(&add, nullptr) == 0) {
                void* old = cf.face;
                GI_DeleteObjectAndRedraw(&old);
                cf.face = piece;
                trimmed = 1;
            }
            break;
        }
    }
    if (list) nk_free(&list);
    void* cut = cf.cut;
    nk_free(&cut);
    cf.cut = nullptr;
    return trimmed;
}

// The edge of the face's first loop that runs between its two corner points.
NK_TEDGE* EdgeBetweenCorners(const CornerFace& cf)
{
    double T = 0.01;
    nk_get_dist_tol(&T);
    NK_TEDGE* found = nullptr;
    EachFirstLoopEdge(cf.face, [&](NK_TEDGE* te) {
        double dom[2], S[3], E[3];
        if (nk_domain(te, dom) != 0 || nk_eval1_0(dom[0], te, S) < 0 || nk_eval1_0(dom[1], te, E) < 0)
            return true;
        if ((Dist(S, cf.point1) < T && Dist(E, cf.point2) < T) ||
            (Dist(S, cf.point2) < T && Dist(E, cf.point1) < T)) {
            found = te;
            return false;
        }
        return true;
    });
    return found;
}

// The three-sided patch over the new edges, added to the scene. It is
// trimmed by the edges laid onto it: the fit leaves them by about the cut's
// tolerance, at times by more, and the edges themselves then cut no loop.
void FillCorner(void)
{
    void* edges[3];
    for (int k = 0; k < 3; k++)
        if (!(edges[k] = EdgeBetweenCorners(Corner[k]))) return;
    PatchFitSettings& ps = PatchSettings;
    const int total = ps.total_points, su = ps.spans_u, sv = ps.spans_v;
    ps.total_points = 36;
    ps.spans_u = ps.spans_v = 4;
    NK_SURFACE* srf = nullptr;
    const int rc = GI_FitPatchSurface(&srf, 3, edges);
    ps.total_points = total;
    ps.spans_u = su;
    ps.spans_v = sv;
    NK_LIST* list = rc == 0 ? (NK_LIST*)nk_new(NK_LIST_ID) : nullptr;
    for (int k = 0; list && k < 3; k++) {
        NK_CURVE* laid = EdgeOnSurface(srf, (NK_TEDGE*)edges[k]);
        if (laid) {
            nk_list_add(list, laid, 1);
        } else {
            void* ob = list;
            nk_free(&ob);
            list = nullptr;
        }
    }
    if (list) {
        void* result = nullptr;
        GI_TrimPatchSurface(&srf, list, &result);
        if (result) GI_AddObjectAndUpdate(&result, nullptr);
        void* ob = list;
        nk_free(&ob);
    }
    if (srf) {
        void* ob = srf;
        nk_free(&ob);
    }
}

}  // namespace

int GI_Cmd_corner(void)
{
    GI_BeginCommand();
    static const char* const prompts[3] = {"First face", "Second face", "Third face"};
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 8;
    go.flags |= GOF_KEEP_HIGHLIGHTED;  // a face picked before can be picked again, and is told
    for (int k = 0; k < 3; k++) {
        go.prompt = prompts[k];
        go.object = nullptr;
        const int r = GetObj(&go);
        if (r != GP_POINT || !go.object || nk_ob_rec(go.object) != NK_FACE_ID)
            return GI_CancelCommand();
        bool again = false;
        for (int g = 0; g < k; g++) again = again || Corner[g].face == go.object;
        if (again) {
            GI_Printf("face already picked.");
            k--;
            continue;
        }
        CornerFace& cf = Corner[k];
        memset(&cf, 0, sizeof cf);
        cf.face = (NK_FACE*)go.object;
        GI_HighlightObject(cf.face);
        memcpy(cf.pick, go.point, sizeof cf.pick);
        if (!cf.face->srf || nk_srf_pt_param(cf.face->srf, cf.pick, 0, cf.uv) < 0)
            cf.uv[0] = cf.uv[1] = 0.0;
    }
    for (int k = 0; k < 3; k++) GI_UnhighlightObject(Corner[k].face);
    for (int k = 0; k < 3; k++) {
        if (FindCornerPoints(k) != 0) {
            GI_Printf("Couldn't find face intersections");
            for (CornerFace& cf : Corner) cf.face = nullptr;
            return GI_CancelCommand();
        }
    }
    for (int k = 0; k < 3; k++) Corner[k].cut = CuttingCurve(Corner[k]);
    int trimmed = 0;
    for (int k = 0; k < 3; k++) trimmed += CutCornerFace(k);
    if (trimmed == 3) FillCorner();
    for (CornerFace& cf : Corner) cf.face = nullptr;
    GI_EndCommand();
    return 1;
}
