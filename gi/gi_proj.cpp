// gi_proj.cpp: "proj" projects curves onto a face along the construction
// plane's normal (each curve flattened below the face, extruded through
// the face's box and intersected with it); "pull" pulls curves back onto a
// face by nearest points, keeping the pieces inside the face.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>

namespace {

double DistTol()
{
    double d = 0.01;
    nk_get_dist_tol(&d);
    return d;
}

// The picked face: false on a cancel or a pick that is no face.
bool PickFace(const char* prompt, NK_FACE** face)
{
    void* F = nullptr;
    if (GI_PickOne(prompt, 8, 0, &F, nullptr) != 0 || !F || nk_ob_rec(F) != NK_FACE_ID)
        return false;
    *face = (NK_FACE*)F;
    return true;
}

// 1 to 64 picked curves: false on a cancel.
bool PickCurves(const char* prompt, void** curves, int* count)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1;
    go.min = 1;
    go.max = 64;
    go.prompt = prompt;
    go.objects = curves;
    if (GetObjects(&go) != GP_POINT || go.count < 1 || go.count > 64) return false;
    *count = go.count;
    return true;
}

// A picked curve as a new single-spline NK_CURVE, or NULL.
NK_CURVE* CurveCopy(void* ob)
{
    NK_SPLINE* bs = nullptr;
    if (!ob || nk_ob_to_bs(ob, &bs) != 0 || !bs) return nullptr;
    NK_CURVE* crv = nk_bs_to_crv(bs);
    if (!crv) nk_free((void**)&bs);
    return crv;
}

// The curve's image on the face's surface by nearest points, as a curve in
// the surface's parameters: the kernel's cut of a 3-D curve keeps only
// what already lies on the surface, so a curve above the face is brought
// down first.
NK_CURVE* NearestPointCurve(NK_FACE* face, void* ob, double tol)
{
    NK_CURVE* crv = CurveCopy(ob);
    NK_CURVE* pcrv = crv ? nk_crv_fit_pcrv(face->srf, crv, tol) : nullptr;
    nk_free((void**)&crv);
    return pcrv;
}

// The 3-D curve of a new tedge, taken over: its own, else its twin's.
NK_CURVE* TakeEdgeCurve(NK_TEDGE* te)
{
    if (!te) return nullptr;
    NK_CURVE* crv = te->edge;
    if (crv) {
        te->edge = nullptr;
        return crv;
    }
    if (te->twin && te->twin->edge) {
        crv = te->twin->edge;
        te->twin->edge = nullptr;
    }
    return crv;
}

}  // namespace

void GI_BoxRangeAlong(const double* min, const double* max, const double* centre,
                      const double* D, double* lo, double* hi)
{
    for (int k = 0; k < 8; k++) {
        const double C[3] = {(k & 1) ? max[0] : min[0], (k & 2) ? max[1] : min[1],
                             (k & 4) ? max[2] : min[2]};
        const double t = HR_DotDifference(3, D, C, centre);
        if (k == 0 || t < *lo) *lo = t;
        if (k == 0 || t > *hi) *hi = t;
    }
}

NK_CURVE** GI_ProjectCurveToFace(NK_FACE* face, const double* D, NK_SPLINE** spline, int* count,
                                 int* capacity, NK_CURVE** curves)
{
    NK_SPLINE* bs = *spline;
    *spline = nullptr;
    if (!bs) return curves;
    const double d = DistTol();
    double min[3], max[3];
    if (nk_ob_box_pts(face, min, max) != 0) {
        nk_free((void**)&bs);
        return curves;
    }
    const double centre[3] = {(min[0] + max[0]) / 2, (min[1] + max[1]) / 2,
                              (min[2] + max[2]) / 2};
    double lo = 0, hi = 0;
    GI_BoxRangeAlong(min, max, centre, D, &lo, &hi);
    const double diag = std::sqrt((max[0] - min[0]) * (max[0] - min[0]) +
                                  (max[1] - min[1]) * (max[1] - min[1]) +
                                  (max[2] - min[2]) * (max[2] - min[2]));
    const double m = 0.1 * (diag + (hi - lo)) + 50 * d;
    lo -= m;
    hi += m;
    // Flattened onto the plane below the face, then swept up through it.
    const double base[3] = {centre[0] + lo * D[0], centre[1] + lo * D[1], centre[2] + lo * D[2]};
    if (nk_prj_plane(bs, base, D) < 0) {
        nk_free((void**)&bs);
        return curves;
    }
    nk_bs_improve(bs, 1, 1, 1, 0.25 * d);
    NK_SURFACE* ext = nk_srf_extrude(bs, D, hi - lo, 0, hi - lo);
    nk_free((void**)&bs);
    NK_FACE* wall = ext ? nk_srf_to_face(ext) : nullptr;
    if (!wall) {
        nk_free((void**)&ext);
        return curves;
    }
    NK_XFF_HEADER* x = nk_bld_xff_header(wall, face, nullptr, nullptr, d);
    if (x) {
        int err = 0;
        nk_x_face_face_eps(x, &err);
        NK_TEDL* ring = x->nteAdp;
        for (NK_TEDL* t = ring; t;) {
            if (NK_CURVE* crv = TakeEdgeCurve(t->te)) {
                if (*count >= *capacity) {
                    NK_CURVE** grown =
                        (NK_CURVE**)realloc(curves, sizeof(NK_CURVE*) * (size_t)(*capacity + 100));
                    if (!grown) {
                        nk_free((void**)&crv);
                        break;
                    }
                    curves = grown;
                    *capacity += 100;
                }
                curves[(*count)++] = crv;
            }
            t = t->next;
            if (t == ring) break;
        }
        nk_free_xff_header(&x);
    }
    nk_free((void**)&wall);
    return curves;
}

int GI_Cmd_proj(void)
{
    GI_BeginCommand();
    NK_FACE* face = nullptr;
    void* picks[64] = {};
    int n = 0;
    double D[3];
    if (!PickFace("Choose face to project onto", &face) || GI_GetCPlaneNormal(D) != 0)
        return GI_CancelCommand();
    GI_HighlightObject(face);
    if (!PickCurves("Choose curve to project", picks, &n)) return GI_CancelCommand();
    int count = 0, capacity = 0;
    NK_CURVE** curves = nullptr;
    for (int i = 0; i < n; i++) {
        NK_SPLINE* bs = nullptr;
        if (picks[i] && nk_ob_to_bs(picks[i], &bs) == 0 && bs)
            curves = GI_ProjectCurveToFace(face, D, &bs, &count, &capacity, curves);
        nk_free((void**)&bs);
    }
    if (count > 0) {
        const int left = nk_crvs_chain(count, curves, 2 * DistTol(), 0);
        GI_AddObjects(left > 0 ? left : count, (void**)curves);
    }
    free(curves);
    GI_EndCommand();
    return 1;
}

int GI_Cmd_pull(void)
{
    GI_BeginCommand();
    NK_FACE* face = nullptr;
    void* picks[64] = {};
    int n = 0;
    if (!PickFace("Choose face that pulls", &face)) return GI_CancelCommand();
    GI_HighlightObject(face);
    if (!PickCurves("Choose curve to pull back", picks, &n)) return GI_CancelCommand();
    const double d = DistTol();
    for (int i = 0; i < n; i++) {
        NK_CURVE* pcrv = NearestPointCurve(face, picks[i], d);
        if (!pcrv) continue;
        int err = 0;
        NK_TEDL* ring = nk_crv_face_tedls(face, pcrv, nullptr, d, 0, &err);
        nk_free((void**)&pcrv);
        for (NK_TEDL* t = ring; t;) {
            if (t->te && t->te->edge) {
                void* piece = t->te->edge;
                t->te->edge = nullptr;
                GI_AddObjectAndUpdate(&piece, nullptr);
            }
            t = t->next;
            if (t == ring) break;
        }
        nk_free_tedls(&ring);
    }
    GI_EndCommand();
    return 1;
}
