// gi_measure.cpp: border curves and points along curves. "cob" copies the
// 3-D curves of the unmated trimmed edges of a face or shell and chains
// them; "measure" puts points at a given arc-length spacing along a curve
// and "divide" cuts a curve into a number of equal-length pieces.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Arc-length tolerance of the toolkit's length routines.
const double kArcTol = 1e-4;
// Most points a "divide" or "measure" run makes: more segments are
// refused by the prompt's bound ("measure": a spacing of at least this
// fraction of the length).
const double kMaxSegments = 100000.0;

// Remembered between runs of the program's session.
double g_measure_length = 0.0;
double g_divide_count = 2.0;

}  // namespace

int GI_CollectNakedEdgeCurves(GiCurveCollector* collector, void* ob)
{
    if (!ob) return 0;
    const int id = nk_ob_rec(ob);
    if (id == NK_TEDGE_ID) {
        NK_TEDGE* te = (NK_TEDGE*)ob;
        if (!te->edge || te->twin) return 0;
        if (collector->count == collector->capacity) {
            const int grown = collector->capacity > 0 ? 2 * collector->capacity : 50;
            void* more = std::realloc(collector->curves, (size_t)grown * sizeof(NK_CURVE*));
            if (!more) return -1;
            collector->curves = (NK_CURVE**)more;
            collector->capacity = grown;
        }
        NK_CURVE* copy = (NK_CURVE*)nk_copy(te->edge);
        if (copy) collector->curves[collector->count++] = copy;
        return 0;
    }
    if (id != NK_BOUNDARY_ID && id != NK_FACE_ID && id != NK_SHELL_ID && id != NK_PART_ID &&
        id != NK_ASSEMBLY_ID)
        return 0;
    void* first = nk_child(ob, 0);
    for (void* c = first; c;) {
        if (GI_CollectNakedEdgeCurves(collector, c) != 0) return -1;
        c = nk_next(c);
        if (c == first) break;
    }
    return 0;
}

int GI_Cmd_cob(void)
{
    GI_BeginCommand();
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 24;
    if (GetObj(&go) != GP_POINT || !go.object) {
        GI_Printf("*Cancel*");
        GI_EndCommand();
        return 0;
    }
    GiCurveCollector collector = {0, 0, nullptr};
    GI_CollectNakedEdgeCurves(&collector, go.object);
    if (collector.count > 0) {
        double tol = 0.01;
        nk_get_dist_tol(&tol);
        const int left = nk_crvs_chain(collector.count, collector.curves, 2 * tol, 0);
        if (left >= 1) {
            // The scene takes the chains; any curve left behind is freed.
            for (int i = left; i < collector.count; ++i)
                if (collector.curves[i]) nk_free_crv(&collector.curves[i]);
            GI_AddObjects(left, (void**)collector.curves);
        } else {
            for (int i = 0; i < collector.count; ++i)
                if (collector.curves[i]) nk_free_crv(&collector.curves[i]);
        }
    }
    std::free(collector.curves);
    GI_EndCommand();
    return 1;
}

int GI_MeasureOrDivide(int mode)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1;
    for (;;) {
        go.options = mode == 1 ? "Divide" : "Measure";
        const int r = GetObj(&go);
        if (r == GP_OPTION) {
            mode = !mode;
            continue;
        }
        if (r != GP_POINT) return r;  // never 0: GP_POINT is 0
        if (!go.object) return -1;
        break;
    }
    NK_SPLINE* bs = nullptr;
    if (nk_ob_to_bs(go.object, &bs) < 0 || !bs) return -1;
    HR_Nurb nurb = {};
    const int converted = HR_ConvertNK_SPLINEToNurb(bs, &nurb);
    nk_bs_free(&bs);
    if (converted < 0) return -1;
    double t0 = 0, t1 = 0;
    HR_GetKnotDomain(nurb.order, nurb.cv_count, nurb.knot, &t0, &t1);
    double f = 0.0;
    int rc = 0;
    if (mode == 1) {
        double L = 0.0;
        if (HR_LengthNurb(&nurb, t0, t1, kArcTol, nullptr, nullptr, nullptr, &L) < 0 ||
            !(L > 0))
            rc = -1;
        if (rc == 0) {
            GI_Printf("The curve is %g units long.", L);
            double s = g_measure_length;
            rc = GI_GetDistance("Length of segments", nullptr, 1, L / kMaxSegments, 1, L, 1,
                                g_measure_length != 0.0 ? 1 : 0, &s);
            if (rc == 0) {
                g_measure_length = s;
                f = s / L;
            }
        }
    } else {
        double n = g_divide_count;
        rc = GI_GetNumber("Number of segments", 1, 2, 1, kMaxSegments, 0, 1, 1, &n);
        if (rc == 0) {
            g_divide_count = n;
            f = 1.0 / n;
        }
    }
    if (rc == 0 && f > 0.0) {
        std::vector<double> fractions;
        for (double r = f; r < 1.0 && fractions.size() < (size_t)kMaxSegments; r += f) {
            // A fraction within rounding of the end is the end.
            if (1.0 - r <= 1e-12) break;
            fractions.push_back(r);
        }
        std::vector<double> ts(fractions.size());
        if (!fractions.empty() &&
            HR_ArcLengthPointsOnNurb(&nurb, t0, t1, (int)fractions.size(), fractions.data(),
                                     kArcTol, ts.data(), nullptr) >= 0) {
            int hint = 0;
            for (double t : ts) {
                // A new zeroed array of the point's own.
                NK_POINT* pt = nk_bld_pt(3, nullptr);
                if (!pt) break;
                const int span = HR_EvNurbPoint(&nurb, hint, t, pt->array);
                if (span >= 0) hint = span;
                GiAttributes attributes = {};
                void* ob = pt;
                GI_AddObjectAndUpdate(&ob, &attributes);
            }
        }
    }
    std::free(nurb.cv);
    std::free(nurb.knot);
    return rc;
}

namespace {

int MeasureOrDivideCommand(int mode)
{
    GI_BeginCommand();
    const int rc = GI_MeasureOrDivide(mode);
    if (rc != 0) {
        GI_Printf("*Cancel*");
        GI_EndCommand();
        return 0;
    }
    GI_EndCommand();
    return 1;
}

}  // namespace

int GI_Cmd_measure(void)
{
    return MeasureOrDivideCommand(1);
}

int GI_Cmd_divide(void)
{
    return MeasureOrDivideCommand(0);
}
