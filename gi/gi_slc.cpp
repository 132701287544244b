// gi_slc.cpp: "writeslc", the slice export of a closed shell or face: the
// object is cut by planes parallel to the construction plane a fixed
// interval apart, the closed section chains go to the toolkit's SLC writer
// layer by layer in construction-plane coordinates times the scale.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Settings kept between calls.
double slc_interval = 0.0;
double slc_chord_dev = 0.0;
int slc_unit = 1;  // 1 inches, 2 millimetres
double slc_scale = 1.0;

// More levels than this are refused: each one is a full section of the
// object, and the count must stay a plain integer.
const double kMaxSLCLevels = 1e7;

int CancelSLC(void)
{
    GI_Printf("*Cancel*");
    GI_EndCommand();
    return 0;
}

// The curves of a section list, taken out of it (the list is freed).
std::vector<NK_CURVE*> TakeSectionCurves(NK_LIST* list)
{
    std::vector<NK_CURVE*> out;
    if (!list)
        return out;
    NK_LINK* k = list->link0;
    for (int i = 0; k && i < list->length; ++i, k = k->next) {
        if (k->ob && nk_ob_rec(k->ob) == NK_CURVE_ID) {
            out.push_back((NK_CURVE*)k->ob);
            k->owned = 0;
            k->ob = nullptr;
        }
    }
    nk_free((void**)&list);
    return out;
}

// The signed area of the buffered contour.
double ContourArea(const HR_SLCInfo& info)
{
    double a = 0.0;
    const float* p = info.points;
    for (int i = 1; i < info.point_count; ++i)
        a += ((double)p[2 * (i - 1)] - p[2 * i]) * ((double)p[2 * (i - 1) + 1] + p[2 * i + 1]);
    return 0.5 * a;
}

// Adds every spline of the closed chain to the contour in SLC coordinates,
// in the plane z = slc_z. 0 or the writer's failure.
int AddChainToContour(NK_CURVE* chain, const HR_Xform T, double slc_z, HR_SLCInfo* info)
{
    NK_SPLINE* bs = chain->bs0;
    for (int s = 0; s < chain->nbs && bs; ++s, bs = bs->next) {
        HR_Nurb n = {};
        int rc = HR_ConvertNK_SPLINEToNurb(bs, &n);
        if (rc == 0 && n.dim == 3) {
            HR_XformNurb(T, &n);
            const int stride = n.dim + n.is_rat;
            for (int i = 0; i < n.cv_count; ++i)
                n.cv[i * stride + 2] = slc_z * (n.is_rat ? n.cv[i * stride + 3] : 1.0);
            rc = HR_SLC_AddCurve(&n, info);
        }
        std::free(n.cv);
        std::free(n.knot);
        if (rc < 0)
            return rc;
    }
    return 0;
}

}  // namespace

int GI_Cmd_writeslc(void)
{
    GI_BeginCommand();
    double tol = 0.01;
    nk_get_dist_tol(&tol);

    void* ob = nullptr;
    double O[3], X[3], Y[3], Z[3];
    for (;;) {
        GETOBJ go;
        InitGetObj(&go);
        go.prompt = "Select closed shell";
        go.kind = 16;
        go.mask = 0x08000000;
        if (GetObj(&go) != GP_POINT || !go.object)
            return CancelSLC();
        if (GI_GetCPlane(O, X, Y, Z) != 0)
            return CancelSLC();
        if (GI_IsClosedSolid(go.object)) {
            ob = go.object;
            break;
        }
        GI_Printf("This shell is not closed. Please select a closed shell or closed face.");
    }
    // World to construction-plane coordinates; the scale is applied later.
    HR_Xform T = {X[0], X[1], X[2], -(X[0] * O[0] + X[1] * O[1] + X[2] * O[2]),
                  Y[0], Y[1], Y[2], -(Y[0] * O[0] + Y[1] * O[1] + Y[2] * O[2]),
                  Z[0], Z[1], Z[2], -(Z[0] * O[0] + Z[1] * O[1] + Z[2] * O[2]),
                  0,    0,    0,    1};

    GI_HighlightObject(ob);
    double box_min[3] = {0, 0, 0}, box_max[3] = {0, 0, 0};
    nk_ob_box_pts(ob, box_min, box_max);

    if (slc_interval < 5 * tol)
        slc_interval = 5 * tol;
    if (GI_GetDistance("Contour interval (in model space units)", nullptr, 1, 5 * tol, 0, 0.0, 0,
                       1, &slc_interval) < 0)
        return CancelSLC();
    const double interval = slc_interval;

    double d0 = 0, d1 = 0;
    HR_GetBoxPlaneRange(O, Z, box_min, box_max, &d0, &d1);
    const double k_lo = std::floor((d0 - interval) / interval);
    const double k_hi = std::ceil((d1 + interval) / interval);
    const double levels = k_hi - k_lo + 1;
    if (!std::isfinite(levels) || levels > kMaxSLCLevels) {
        GI_Printf("Too many contour levels; choose a larger contour interval.");
        return CancelSLC();
    }
    GI_Printf("There will be at most %g contour levels.", levels);

    double chord = slc_chord_dev > 0 ? slc_chord_dev : interval;
    if (chord < tol)
        chord = tol;
    if (GI_GetNumber("Maximum chordal deviation (in model space units)", 1, tol, 0, 0.0, 0, 0, 1,
                     &chord) != 0)
        return CancelSLC();
    slc_chord_dev = chord;

    static const char* const kUnitWords[] = {"Inches", "Millimeters"};
    int unit_index = slc_unit == 2 ? 1 : 0;
    if (GI_ChooseOption("SLC export unit system", 2, kUnitWords, 1, &unit_index) != 0)
        return CancelSLC();
    slc_unit = unit_index == 1 ? 2 : 1;
    const char* unit_words = slc_unit == 2 ? "millimeters" : "inches";

    GI_Printf("The model's bounding box is %g X %g X %g (model space units).",
              box_max[0] - box_min[0], box_max[1] - box_min[1], box_max[2] - box_min[2]);
    if (GI_GetNumber(slc_unit == 2 ? "Scale (model space units per SLC millimeter)"
                                   : "Scale (model space units per SLC inch)",
                     2, 0.0, 0, 0.0, 0, 0, 1, &slc_scale) < 0)
        return CancelSLC();
    const double scale = slc_scale;
    for (int i = 0; i < 12; ++i)
        T[i] *= scale;

    char path[500] = "";
    FILE* file = nullptr;
    if (GI_SaveFileDialog("SLC export file name", nullptr, "slc", 1, path, &file) != 0 || !file)
        return CancelSLC();

    HR_SLCInfo info = {};
    info.pFile = file;
    info.unit = slc_unit;
    std::strncpy(info.package, "Hollin Reach SLC IO", sizeof info.package - 1);
    info.chord_dev = scale * chord;
    info.tess_min_chord = scale * tol * 2;
    info.tess_max_chord = 1e10;
    info.tess_rel_dev = 0.03125;
    info.tess_depth = 8;

    int rc = 0;
    int begun = 0;
    double last_slc_z = 0.0;
    for (double k = k_lo; k <= k_hi && rc >= 0; k += 1.0) {
        const double z = interval * k;
        const double P[3] = {O[0] + z * Z[0], O[1] + z * Z[1], O[2] + z * Z[2]};
        const double slc_z = scale * z;
        last_slc_z = slc_z;
        double lo = 0, hi = 0;
        HR_GetBoxPlaneRange(P, Z, box_min, box_max, &lo, &hi);
        if (!(lo <= 0 && 0 <= hi))
            continue;
        GI_Printf("Computing contour at %g (SLC z = %g %s)  ", z, slc_z, unit_words);

        NK_LIST* list = nullptr;
        const int r = nk_ob_plane_sect(ob, P, Z, tol, &list);
        if (r == HR_CANCEL) {
            nk_free((void**)&list);
            rc = HR_CANCEL;
            break;
        }
        if (r < 0)
            nk_free((void**)&list);
        std::vector<NK_CURVE*> curves = TakeSectionCurves(list);
        const int chains =
            curves.empty() ? 0 : nk_crvs_chain((int)curves.size(), curves.data(), 2 * tol, 0);
        if (chains > 0) {
            if (!begun) {
                begun = 1;
                rc = HR_SLC_Begin(&info);
                if (rc >= 0)
                    rc = HR_SLC_AddSamplingEntry(slc_z, scale * interval, 0.0, &info);
            }
            if (rc >= 0)
                rc = HR_SLC_BeginLayer(slc_z, &info);
            for (int c = 0; rc >= 0 && c < chains; ++c) {
                NK_CURVE* chain = curves[(size_t)c];
                nk_set_crv_form(chain);
                // A chain with gaps is no more a closed contour than an open one.
                if (chain->form <= 0) {
                    GI_Printf("Skipping open contour.  ");
                    continue;
                }
                rc = AddChainToContour(chain, T, slc_z, &info);
                if (rc < 0)
                    break;
                GI_Printf("  Contour area = %g square %s.", ContourArea(info), unit_words);
                const int w = HR_SLC_WriteContour(info.point_count, info.points, &info);
                if (w == HR_UNABLE_TO_WRITE || w == HR_UNABLE_TO_SEEK)
                    rc = w;
            }
        }
        for (NK_CURVE*& c : curves)
            if (c)
                nk_free_crv(&c);
    }
    if (begun) {
        const int end = HR_SLC_End(last_slc_z, &info);
        if (rc >= 0)
            rc = end;
    }
    std::free(info.points);
    // A file given up half-way would hold some of the layers only: the old
    // file stays instead.
    if (rc < 0)
        GI_DiscardFile(&file);
    else if (GI_CloseFile(&file) != 0)
        rc = HR_UNABLE_TO_WRITE;
    if (rc < 0)
        return CancelSLC();
    GI_EndCommand();
    return 1;
}
