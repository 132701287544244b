// gi_srfcloud.cpp: "srfcloud" fits a bicubic surface to a cloud of picked
// points, parameterised on a picked face's surface or on their best-fit
// plane, with the span counts of the patch settings and fixed fairing.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cstdlib>

namespace {
// The one limit on picks: both buffers in GI_Cmd_srfcloud are sized from it, points at three
// doubles per pick, and go.max repeats it, so the three stay in step.
constexpr int MaxCloudPoints = 32000;
}

// Returns 0 and hands the new surface to the caller through *out, or a nonzero code with *out
// null. points holds count packed xyz triples; start only supplies parameters and is not freed
// here.
int GI_FitPointCloud(int count, const double* points, NK_SURFACE* start, NK_SURFACE** out)
{
    if (!out) return -1;
    *out = nullptr;
    if (count < 3 || !points) return -1;
    double* uv = (double*)calloc(2 * (size_t)count, sizeof(double));
    if (!uv) return -1;
    int rc = 0;
    if (start) {
        // Point 4 reads its xyz at offset 12 and writes its pair at offset 8. The first point that
        // gets no parameter ends the loop, and the nonzero rc then keeps the grid from being
        // built.
        for (int i = 0; i < count && rc == 0; i++)
            if (nk_srf_pt_param(start, points + 3 * i, 0, uv + 2 * i) < 0) rc = -1;
    } else {
        const double X[3] = {1, 0, 0};
        rc = GI_PatchPlaneParams(count, points, 0, nullptr, X, uv, nullptr);
    }
    NK_SURFACE* srf = rc == 0 ? GI_PatchGrid(count, uv) : nullptr;
    if (!srf) {
        free(uv);
        return -1;
    }
    const int border[4] = {0, 0, 0, 0};
    // The fit works on srf itself and gets the same uv the grid was built from, so grid and
    // parameters agree.
    rc = qzr_srf_fit_points_and_normals(srf, border, count, uv, points, 0, nullptr, nullptr, 0,
                                        nullptr, nullptr, 0, nullptr, nullptr, 0.01, 0.0, 0.0001,
                                        1.0, 0.0);
    GI_Printf("qzr_srf_fit_points_and_normals returned %d  \n", rc);
    free(uv);
    if (rc == 0) {
        *out = srf;
    } else {
        void* ob = srf;
        nk_free(&ob);
    }
    return rc;
}

int GI_Cmd_srfcloud(void)
{
    GI_BeginCommand();
    void** objects = (void**)calloc(MaxCloudPoints, sizeof(void*));
    double* points = (double*)calloc(3 * (size_t)MaxCloudPoints, sizeof(double));
    if (!objects || !points) {
        free(objects);
        free(points);
        return GI_CancelCommand();
    }
    GETOBJ go;
    InitGetObj(&go);
    go.min = 1;  // Enter is taken from the first pick on, so that too few is told
    go.max = MaxCloudPoints;
    go.objects = objects;
    go.points = points;
    int r = GetObjects(&go);
    const int count = go.count;
    free(objects);
    if (r != GP_POINT || count < 3) {
        if (r == GP_POINT) GI_Printf("At least 3 points required");
        free(points);
        return GI_CancelCommand();
    }
    // go is reused for the face pick; objects still holds the freed buffer and points holds the
    // cloud, so both are detached first.
    go.objects = nullptr;
    go.points = nullptr;
    go.kind = 8;
    go.options = "Spans";
    go.prompt = nullptr;
    go.flags = (go.flags & ~GPF_UNDO) | GPF_ENTER;
    NK_SURFACE* start = nullptr;
    for (;;) {
        // Cleared on each pass, so that an object left from the pass before is not taken for a new
        // pick.
        go.object = nullptr;
        r = GetObj(&go);
        if (r == GP_OPTION) {
            GI_AskPatchSpans();
            continue;
        }
        // A face supplies the surface for the parameters; Enter leaves start null, which selects
        // the best-fit plane in GI_FitPointCloud. A picked object that is not a face cancels.
        if (r == GP_POINT && go.object && nk_ob_rec(go.object) == NK_FACE_ID)
            start = ((NK_FACE*)go.object)->srf;
        else if (r != GP_ENTER) {
            free(points);
            return GI_CancelCommand();
        }
        break;
    }
    NK_SURFACE* srf = nullptr;
    const int rc = GI_FitPointCloud(count, points, start, &srf);
    free(points);
    void* ob = srf;
    if (rc != 0 || GI_AddObjectAndUpdate(&ob, nullptr) != 0) return GI_CancelCommand();
    GI_EndCommand();
    return 1;
}
