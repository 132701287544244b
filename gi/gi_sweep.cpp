// gi_sweep.cpp: "sweep1" and "sweep2" sweep shape curves along one rail or
// between two. The command picks the shapes and rails, finds where each
// shape sits on each rail, orients rails and shapes so that the shapes come
// in increasing rail parameter, asks the sweeping options and hands the
// toolkit sweep its input. A rail that is a face's trimmed edge makes the
// two-rail sweep leave that edge tangent to the face.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Limits the number of shapes that can be picked and sizes the fixed arrays for rail parameters
// and input objects.
const int kMaxShapes = 128;

// State of one rail throughout GI_Sweep. The parameters in p refer to nurb as it currently stands,
// so moving the seam or reversing the curve means p must be adjusted too. The extra slot of p is
// also filled for a single shape on an open sweep, where it holds the rail's end.
struct Rail {
    void* object;           // the picked curve or trimmed edge, borrowed
    HR_Nurb nurb;           // its toolkit copy, owned
    HR_NurbTree* tree;      // closest-point tree of nurb, owned
    int closed;             // 1 closed or periodic
    double p[kMaxShapes + 1];  // rail parameter of each shape, one more when closed
};

// The control points and knots were allocated for the rail's own copy; the picked object is left
// alone. A rail that was not converted still has null arrays from its zero initialization, which
// std::free accepts.
void FreeRail(Rail* r)
{
    HR_FreeNurbTree(&r->tree);
    std::free(r->nurb.cv);
    std::free(r->nurb.knot);
    r->nurb.cv = nullptr;
    r->nurb.knot = nullptr;
}

// The section callback: the record of the rails' trimmed edges.
struct EdgeRecord {
    NK_TEDGE* edge[2];
    double tol;
};

// Unit normal of the edge's face at the edge parameter t; false when the
// edge or its face cannot give one.
bool EdgeNormal(NK_TEDGE* te, double t, double* N)
{
    if (!te || !te->owner || !te->owner->owner || !te->pedge)
        return false;
    NK_FACE* face = te->owner->owner;
    double tp = 0, tq = 0, uv[3] = {0, 0, 0};
    // A reversed trimmed edge runs against its edge curve, so the parameter changes sign: 2
    // becomes -2. The result tp is a parameter on the edge's curve in the face's parameter plane,
    // which is evaluated to get uv for the surface normal.
    if (nk_te_pedge_t(te, te->revedge ? -t : t, &tp, &tq) < 0 || nk_eval1_0(tp, te->pedge, uv) < 0)
        return false;
    return nk_eval2_nrm(uv[0], uv[1], face->srf, 1, N) >= 0;
}

// A rail whose points all lie within tol of one another (no length), or
// with two rails, a second rail whose points all lie within tol of the
// first: the sweep would have no extent. Five samples of each rail.
bool DegenerateRails(int n, Rail* rails, double tol)
{
    double P[2][5][3];
    for (int i = 0; i < n; ++i) {
        double t0 = 0, t1 = 0;
        // A rail that cannot be measured or evaluated counts as degenerate, which stops the sweep
        // before any shape is placed on it.
        if (HR_GetNurbDomain(&rails[i].nurb, &t0, &t1) != 0)
            return true;
        bool all_near = true;
        for (int k = 0; k < 5; ++k) {
            // For a domain from 0 to 8 the samples lie at 0, 2, 4, 6 and 8. The inner samples
            // matter for a closed rail, whose two ends coincide although it has length.
            if (HR_EvNurbPoint(&rails[i].nurb, 0, t0 + (t1 - t0) * k / 4, P[i][k]) < 0)
                return true;
            all_near = all_near && HR_Distance(3, P[i][0], P[i][k]) <= tol;
        }
        if (all_near)
            return true;
    }
    if (n < 2)
        return false;
    double t0 = 0, t1 = 0;
    HR_GetNurbDomain(&rails[0].nurb, &t0, &t1);
    // One sample of the second rail farther than tol from the first is enough to accept the pair.
    // A failed closest point search also accepts it.
    for (int k = 0; k < 5; ++k) {
        double t = t0, Q[3];
        if (HR_EvNurbClosestPoint(1, &rails[0].nurb, t0, t1, P[1][k], &t) < 0 ||
            HR_EvNurbPoint(&rails[0].nurb, 0, t, Q) < 0 || HR_Distance(3, Q, P[1][k]) > tol)
            return false;
    }
    return true;
}

// Fits GI_SweepEdgeTangency to the callback form of the two-rail sweep. It returns 0 in every
// case, so a section that cannot be adjusted stays as it is and the sweep goes on.
int SweepEdgeRow(void* user, double a, double b, HR_Nurb* section)
{
    GI_SweepEdgeTangency((EdgeRecord*)user, a, b, section);
    return 0;
}

}  // namespace

// Bends one section, whose ends lie at parameter a on the first rail and b on the second, so that
// it leaves a trimmed edge in the tangent plane of that edge's face. The end control points stay
// fixed, and the corrections needed next to them are blended over the interior ones. Any early
// return comes before the first control point is changed.
void GI_SweepEdgeTangency(void* edges, double a, double b, HR_Nurb* section)
{
    EdgeRecord* rec = (EdgeRecord*)edges;
    if (!rec || !section || section->dim != 3 || (!rec->edge[0] && !rec->edge[1]) ||
        section->cv_count < 2)
        return;
    double s0 = 0, s1 = 0;
    if (HR_GetNurbDomain(section, &s0, &s1) != 0 || !(s0 < s1))
        return;
    double P[2][3], T[2][3];
    if (HR_EvNurbUnitTangent(section, 0, s0, 1, P[0], T[0]) < 0 ||
        HR_EvNurbUnitTangent(section, 0, s1, -1, P[1], T[1]) < 0)
        return;
    double N[2][3] = {{0, 0, 0}, {0, 0, 0}};
    // The return value is not needed: a missing edge leaves its normal at zero, the product with
    // the tangent is then 0, and that end gets no correction.
    EdgeNormal(rec->edge[0], a, N[0]);
    EdgeNormal(rec->edge[1], b, N[1]);
    const int stride = 3 + section->is_rat;
    double C[2][3] = {{0, 0, 0}, {0, 0, 0}};
    bool any = false;
    for (int k = 0; k < 2; ++k) {
        const double tn = T[k][0] * N[k][0] + T[k][1] * N[k][1] + T[k][2] * N[k][2];
        if (std::fabs(tn) <= rec->tol)
            continue;
        // The control point next to the end sets the end tangent: index 1 at the start, the last
        // but one at the end. Dividing by the weight gives its real position for a rational
        // section.
        const double* Q = section->cv + (size_t)stride * (k == 0 ? 1 : section->cv_count - 2);
        const double w = section->is_rat ? Q[3] : 1.0;
        if (w == 0.0)
            return;
        double V[3], nv = 0;
        for (int c = 0; c < 3; ++c) {
            V[c] = Q[c] / w - P[k][c];
            nv += N[k][c] * V[c];
        }
        // Takes out the part of V along the unit normal. With N = (0,0,1) and V = (2,0,3), nv is 3
        // and the correction is (0,0,-3), which leaves (2,0,0) in the tangent plane.
        for (int c = 0; c < 3; ++c)
            C[k][c] = -nv * N[k][c];
        any = true;
    }
    if (!any)
        return;
    const int order = section->order;
    for (int j = 1; j + 1 < section->cv_count; ++j) {
        // The knot chosen for control point j decides its share of each correction. For a cubic
        // with five control points and knots 0 0 0 0.5 1 1 1, points 1, 2 and 3 read 0, 0.5 and 1,
        // so f0 is 1, 0.5 and 0. The neighbours of both ends thus get their own correction in
        // full.
        const double g = section->knot[j + order - 3 < 0 ? 0 : j + order - 3];
        double f0 = g == s0 ? 1.0 : g == s1 ? 0.0 : (s1 - g) / (s1 - s0);
        const double f1 = 1.0 - f0;
        double* X = section->cv + (size_t)stride * j;
        const double w = section->is_rat ? X[3] : 1.0;
        for (int c = 0; c < 3; ++c)
            X[c] += (f0 * C[0][c] + f1 * C[1][c]) * w;
    }
}

// Asks for the options in a loop until cReate is chosen or is the last word left. A null pointer
// leaves its option out; tenacity needs at least two shapes and blending at least three. A nonzero
// return comes from the option prompt, and the outputs then hold the defaults.
int GI_SweepOptions(int shape_count, double* tolerance, double* tenacity, int* style,
                    int* blend)
{
    double tol = 0.01, ten = 0.0;
    nk_get_dist_tol(&tol);
    int sty = 0, bl = 0;
    // Written before any prompt so that the outputs have values even when the user cancels.
    if (tolerance) *tolerance = tol;
    if (tenacity) *tenacity = ten;
    if (style) *style = sty;
    if (blend) *blend = bl;
    const char* words[5];
    int count = 0;
    if (tolerance) words[count++] = "Tolerance";
    if (shape_count > 1 && tenacity) words[count++] = "teNacity";
    if (shape_count > 2 && blend) words[count++] = "Blending";
    if (style) words[count++] = "Style";
    words[count++] = "cReate";
    while (count >= 2) {
        // cReate is the last word, so it is the default choice and accepting it starts the sweep.
        int index = count - 1;
        const int rc = GI_ChooseOption("Sweeping options", count, words, 1, &index);
        if (rc != 0)
            return rc;
        const char* word = words[index];
        if (strcasecmp(word, "cReate") == 0)
            break;
        if (strcasecmp(word, "Blending") == 0) {
            const char* w[2] = {"Local", "Global"};
            int i = bl;
            if (GI_ChooseOption("Shape blending style", 2, w, 1, &i) == 0)
                bl = i;
        } else if (strcasecmp(word, "Tolerance") == 0) {
            double t = tol;
            if (GI_GetDistance("Rail fitting tolerance", nullptr, 2, 0.0, 0, 0.0, 0, 1, &t) == 0)
                tol = t;
        } else if (strcasecmp(word, "Style") == 0) {
            const char* w[2] = {"Freeform", "Roadlike"};
            int i = sty;
            if (GI_ChooseOption("Sweeping style", 2, w, 1, &i) == 0)
                sty = i;
        } else if (strcasecmp(word, "teNacity") == 0) {
            double t = ten;
            if (GI_GetNumber("Shape tenacity", 1, -5.0, 1, 5.0, 0, 0, 1, &t) == 0)
                ten = t;
        }
        // An option is offered once. Its word goes even if its own prompt was cancelled, in which
        // case the earlier value stays.
        GI_RemoveOptionWord(words, &count, index);
    }
    if (tolerance) *tolerance = tol;
    if (tenacity) *tenacity = ten;
    if (style) *style = sty;
    if (blend) *blend = bl;
    return 0;
}

// Fills p with the rail parameter closest to the start (side below 0) or end of each shape. For a
// closed rail it may change the rail and replace its tree, so parameters found on it earlier no
// longer hold. Returns 0 or a negative code.
int GI_SweepShapeParameters(HR_Nurb* rail, HR_NurbTree** tree, int closed, double tol, int side,
                            int count, HR_Nurb* const* shapes, double* p)
{
    double t0 = 0, t1 = 0;
    int rc = HR_GetNurbDomain(rail, &t0, &t1);
    for (int i = 0; i < count && rc >= 0; ++i) {
        double P[3];
        // In a two-rail sweep the shapes run from the first rail to the second, so their starts
        // are measured on one and their ends on the other.
        rc = side < 0 ? HR_EvNurbStartPoint(shapes[i], P) : HR_EvNurbEndPoint(shapes[i], P);
        if (rc < 0)
            break;
        double t = t0;
        rc = *tree ? HR_EvNurbClosestPoint(2, *tree, t0, t1, P, &t)
                   : HR_EvNurbClosestPoint(1, rail, t0, t1, P, &t);
        if (rc < 0)
            break;
        if (i == 0 && closed) {
            // The seam moves to the first shape so that the sweep starts there.
            const int moved = HR_SetClosedNurbStart(t, tol, 1, 1, rail);
            if (moved < 0) {
                rc = moved;
                break;
            }
            if (moved == 0) {
                // After the seam moves, the domain and the tree describe the old curve. Both are
                // renewed before the next shape is measured; with a single shape no further search
                // follows, so no tree is built.
                rc = HR_GetNurbDomain(rail, &t0, &t1);
                HR_FreeNurbTree(tree);
                if (rc >= 0 && count > 1)
                    rc = HR_CreateNurbTree(rail, tree);
            }
            // The first shape now sits at the seam, the start of the domain.
            t = t0;
        }
        p[i] = t;
    }
    return rc < 0 ? rc : 0;
}

// Runs the whole command for n rails. Picking, conversion and placing on the rails come first,
// then the options, then the toolkit sweep. After the rails are picked, ok carries a failure past
// the remaining steps to the shared cleanup at the end; the closed sweep question is the one exit
// that cleans up for itself.
int GI_Sweep(int n)
{
    if (n != 1 && n != 2)
        return -1;
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    GiShapeCurveList* list = nullptr;
    int rc = GI_NewShapeCurveList(n, kMaxShapes, &list);
    if (rc != 0)
        return rc;
    if (n == 2)
        list->no_orientation = 1;
    list->noun = "Shape curve";
    if ((rc = GI_PickShapeCurves(list)) != 0) {
        GI_FreeShapeCurveList(&list);
        return rc;
    }
    Rail rails[2] = {};
    void* picked[2] = {nullptr, nullptr};
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1 | 2;
    go.min = go.max = n;
    go.objects = picked;
    go.prompt = "Select rail curve";
    rc = GetObjects(&go);
    if (rc != GP_POINT || go.count != n) {
        GI_FreeShapeCurveList(&list);
        // GP_POINT is the success code, so a wrong count is turned into -1 rather than returned as
        // it is.
        return rc != GP_POINT ? rc : -1;
    }
    HR_SweepInput in = {};
    GI_GetCPlaneNormal(in.PlanarNormal);
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
        rails[i].object = picked[i];
        NK_SPLINE* bs = nullptr;
        ok = nk_ob_to_bs(picked[i], &bs) >= 0 && bs &&
             HR_ConvertNK_SPLINEToNurb(bs, &rails[i].nurb) >= 0;
        // The toolkit curve is the rail's working copy; the intermediate spline is released even
        // if the conversion failed.
        nk_bs_free(&bs);
        rails[i].closed = ok && HR_IsClosedNurb(&rails[i].nurb) > 0;
    }
    ok = ok && !DegenerateRails(n, rails, tol);
    const int shapes = list->count;
    // A sweep can close if every rail is closed and neither end of the shape list is a point. The
    // question is asked for two or more shapes; a single shape on closed rails closes without it.
    bool closed = ok && !list->start_is_point && !list->end_is_point;
    for (int i = 0; i < n; ++i)
        closed = closed && rails[i].closed;
    if (ok && closed && shapes > 1) {
        int answer = 1;
        rc = GI_YesNo("Do you want a closed sweep?", 1, &answer);
        if (rc != 0) {
            for (Rail& r : rails)
                FreeRail(&r);
            GI_FreeShapeCurveList(&list);
            return rc;
        }
        closed = answer == 1;
    }
    for (int i = 0; i < n && ok; ++i)
        ok = HR_CreateNurbTree(&rails[i].nurb, &rails[i].tree) >= 0;
    if (ok && n == 2) {
        // Each shape's end nearer rail 1 becomes its start.
        double t0 = 0, t1 = 0;
        HR_GetNurbDomain(&rails[0].nurb, &t0, &t1);
        for (int i = 0; i < shapes && ok; ++i) {
            double d[2];
            for (int k = 0; k < 2; ++k) {
                double t = t0, Q[3];
                ok = ok && HR_EvNurbClosestPoint(2, rails[0].tree, t0, t1, list->ends[i][k], &t) >= 0 &&
                     HR_EvNurbPoint(&rails[0].nurb, 0, t, Q) >= 0;
                d[k] = ok ? HR_Distance(3, list->ends[i][k], Q) : 0.0;
            }
            // Distances 0 and 5 keep the shape as it is, 5 and 0 reverse it, and a tie keeps it.
            // The flag is set here and no_orientation cleared before the shapes are converted.
            list->reversed[i] = d[0] <= d[1] ? 0 : 1;
        }
        list->no_orientation = 0;
    }
    GiNurbListInput nl = {};
    if (ok)
        ok = GI_ShapeCurvesToNurbList(list, &nl) == 0 && GI_ProcessNurbList(&nl) == 0;
    const bool single = !closed && shapes == 1;
    for (int i = 0; i < n && ok; ++i) {
        Rail& r = rails[i];
        rc = GI_SweepShapeParameters(&r.nurb, &r.tree, closed, tol, i == 0 ? -1 : 1, shapes,
                                     nl.apNurb, r.p);
        ok = rc == 0;
        if (!ok)
            break;
        double t0 = 0, t1 = 0;
        HR_GetNurbDomain(&r.nurb, &t0, &t1);
        const int k = shapes;
        double* p = r.p;
        // Shapes picked against the direction of a closed rail. On the domain 0 to 10 with
        // parameters 0, 7, 3, the last is below the second, so the first moves from 0 to 10. The
        // reversal below then gives -10, -7, -3, and the closing parameter becomes 0. Two shapes
        // fit either direction and need no such test.
        if (closed && k >= 3 && p[k - 1] < p[1])
            p[0] = t1;
        if (k > 1 && p[k - 1] < p[0]) {
            HR_ReverseNurb(&r.nurb);
            // Reversing the curve turns the domain t0 to t1 into -t1 to -t0, so each parameter
            // changes sign and the order becomes increasing.
            for (int j = 0; j < k; ++j)
                p[j] = -p[j];
        }
        HR_GetNurbDomain(&r.nurb, &t0, &t1);
        if (closed) {
            // A closed sweep covers the full domain: the first shape stands at its start and an
            // additional station at its end.
            p[0] = t0;
            p[k] = t1;
        } else if (single) {
            // A single shape nearer the rail's end turns the rail round so that the sweep runs
            // away from it. With domain 0 to 10 and the shape at 9, the domain becomes -10 to 0,
            // the shape lies at -9 and the second station at 0.
            if (std::fabs(p[0] - t1) < std::fabs(p[0] - t0)) {
                HR_ReverseNurb(&r.nurb);
                p[0] = -p[0];
                HR_FreeNurbTree(&r.tree);
                HR_GetNurbDomain(&r.nurb, &t0, &t1);
            }
            p[1] = t1;
        }
        const int used = closed || single ? k + 1 : k;
        // The parameters must increase strictly, so two shapes at the same place on a rail are
        // refused as well as shapes out of order.
        for (int j = 1; j < used && ok; ++j)
            ok = p[j] > p[j - 1];
        if (!ok) {
            GI_Printf("Please select the shapes in order.");
            rc = HR_FAILURE;
        }
    }
    for (Rail& r : rails)
        HR_FreeNurbTree(&r.tree);
    double tenacity = 0.0;
    int style = 0, blend = 0;
    if (ok) {
        // The style is offered for one rail alone; with two rails it keeps its initial 0.
        rc = GI_SweepOptions(shapes, &in.tolerance, &tenacity, n == 1 ? &style : nullptr, &blend);
        ok = rc == 0;
    }
    HR_NurbSrf srf = {};
    std::vector<double*> cvs;
    if (ok) {
        // Order, knots and control point count are taken from the first shape for all of them,
        // which relies on GI_ProcessNurbList having made the shapes compatible.
        const HR_Nurb* first = nl.apNurb[0];
        in.shape_count = shapes + (closed || single ? 1 : 0);
        in.shape_is_rat = first->is_rat;
        in.shape_order = first->order;
        in.shape_cv_count = first->cv_count;
        in.shape_knot = first->knot;
        cvs.assign((size_t)in.shape_count, nullptr);
        for (int i = 0; i < shapes; ++i)
            cvs[(size_t)i] = nl.apNurb[i]->cv;
        // For a single open shape the additional station points to the same control points, so the
        // shape stands at both ends. The pointers are borrowed from nl, which must outlive the
        // sweep.
        if (in.shape_count > shapes)
            cvs[(size_t)shapes] = nl.apNurb[shapes - 1]->cv;
        in.shape_cv = cvs.data();
        in.is_closed = closed ? 1 : 0;
        in.bRepeatLastShape = single ? 1 : 0;
        for (int i = 0; i < n; ++i) {
            in.apRail[i] = &rails[i].nurb;
            in.aRailParameter[i] = rails[i].p;
        }
        in.bPlanar = style;
        in.blend_option = blend;
        in.blend_exponent = tenacity;
        if (n == 1) {
            rc = HR_1RailSweep(&in, &srf);
        } else {
            EdgeRecord rec = {};
            // A rail that is a plain curve leaves its entry null. Without any trimmed edge neither
            // the record nor the callback is passed.
            for (int i = 0; i < 2; ++i)
                if (nk_ob_rec(rails[i].object) == NK_TEDGE_ID)
                    rec.edge[i] = (NK_TEDGE*)rails[i].object;
            const bool edges = rec.edge[0] || rec.edge[1];
            rc = HR_2RailSweep(&in, edges ? &rec : nullptr, edges ? SweepEdgeRow : nullptr, &srf);
        }
        ok = rc == 0;
    }
    NK_SURFACE* nk = nullptr;
    if (ok)
        ok = HR_ConvertNurbSrfToNK_SURFACE(&srf, &nk) >= 0 && nk;
    // The result shares its knots along the shapes with the first shape
    // when the sweep kept them; those go with the shapes.
    std::free(srf.cv);
    std::free(srf.knot[0]);
    if (srf.knot[1] != in.shape_knot)
        std::free(srf.knot[1]);
    if (ok) {
        void* inputs[kMaxShapes + 2];
        int count = 0;
        for (int i = 0; i < shapes; ++i)
            if (list->curves[i])
                inputs[count++] = list->curves[i];
        if (shapes < kMaxShapes - n)
            for (int i = 0; i < n; ++i)
                inputs[count++] = rails[i].object;
        // The picked objects are deleted after the surface has been converted, so a failed sweep
        // leaves them in the scene.
        GI_DeleteInputObjects(count, inputs);
        void* ob = nk;
        GI_AddObjectAndUpdate(&ob, nullptr);
    }
    for (Rail& r : rails)
        FreeRail(&r);
    // The shapes go last because the sweep input and possibly the result's knots point into them.
    HR_FreeNurbArray(nl.count, &nl.apNurb);
    GI_FreeShapeCurveList(&list);
    return ok ? 0 : -1;
}

int GI_Cmd_sweep1(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(GI_Sweep(1));
}

int GI_Cmd_sweep2(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(GI_Sweep(2));
}
