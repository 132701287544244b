// nk_zero_crvs: curves on the surfaces and faces of an object where a
// scalar function vanishes: plane sections (with the object's edges that lie
// in the plane), silhouettes and reflection lines, collected into a list.
#include "src/nk/nkapi.h"

#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/zk_print.h"

#include <cmath>

namespace {

// Tells the user that the zero set just traced has a gap: a piece of one
// of its curves could not be fitted within the tolerance.
void report_lost()
{
    const int n = nk_zero_lost_count();
    if (n == 1)
        ConsolePrint("A piece of a curve could not be traced within the tolerance; the curve has a gap there.\n");
    else if (n > 1)
        ConsolePrint("%d pieces of curves could not be traced within the tolerance; the curves have gaps there.\n", n);
}

bool finite3(const double* P)
{
    return std::isfinite(P[0]) && std::isfinite(P[1]) && std::isfinite(P[2]);
}

// 1 when fn has no zero on srf: on every span's Bezier patch the function's
// control values keep one strict sign, and by the convex hull so does the
// function. Nothing is then left to trace.
bool no_zero_set(NK_SURFACE* srf, NK_ZERO_FN fn, void* data)
{
    if (!srf->node0 || !srf->noden)
        return false;
    NK_SNODE* keep = srf->node;
    bool none = true;
    for (NK_SNODE* row = srf->node0; row && none; row = nk_snode_next_knot(srf, row, 0))
        for (NK_SNODE* nd = row; nd && none; nd = nk_snode_next_knot(srf, nd, 1)) {
            srf->node = nd;
            int err = 0;
            NK_SURFACE* patch = nk_srf_span_bez(srf, nullptr, &err);
            NK_SURFACE* R = patch ? fn(patch, data) : nullptr;
            int sign = 0;
            for (NK_SNODE* a = R ? R->node0 : nullptr; a && none; a = a->vnext)
                for (NK_SNODE* p = a; p && none; p = p->unext) {
                    const double x = p->Pw ? p->Pw[0] : 0.0;
                    const int s = x > 0 ? 1 : x < 0 ? -1 : 0;
                    none = s != 0 && (sign == 0 || s == sign);
                    sign = s;
                }
            none = none && R;
            nk_free_srf(&R);
            nk_free_srf(&patch);
        }
    srf->node = keep;
    return none;
}

int srf_zero_curves(NK_SURFACE* srf, NK_ZERO_FN fn, void* data, double tol, NK_LIST* list)
{
    if (no_zero_set(srf, fn, data))
        return 0;
    NK_XSS_3D_HEADER* hdr = nk_bld_xss3d_header(nullptr, srf, nullptr, nullptr, nullptr, tol);
    if (!hdr)
        return -2;
    int err = 0;
    nk_zero_set_3d(hdr, fn, data, 1, &err);
    if (!err)
        report_lost();
    int n = 0;
    if (err) {
        n = -2;
    } else if (hdr->x_crvs) {
        for (NK_CRVS* c = hdr->x_crvs->crvs0; c;) {
            if (c->crv) {
                nk_list_add(list, c->crv, 1);
                c->crv = nullptr;
                ++n;
            }
            c = c->next;
            if (c == hdr->x_crvs->crvs0)
                break;
        }
    }
    nk_free((void**)&hdr);
    return n;
}

bool in_plane(NK_CURVE* crv, const double* P, const double* N, double tol)
{
    if (!crv || crv->dim != 3 || !crv->bs0)
        return false;
    NK_SPLINE* bs = crv->bs0;
    do {
        for (NK_NODE* nd = bs->node0; nd; nd = nd->next) {
            if (!nd->Pw)
                continue;
            double Q[3];
            const double w = bs->rat == -1 ? nd->Pw[3] : 1.0;
            if (w == 0.0)
                return false;
            nk_v_scale(1.0 / w, nd->Pw, Q, 3);
            if (!(std::fabs(nk_v_difdot(Q, P, N, 3)) <= tol))
                return false;
        }
        bs = bs->next;
    } while (bs && bs != crv->bs0);
    return true;
}

void edges_in_plane(int first, void* ob, const double* P, const double* N, double tol,
                    NK_LIST* list)
{
    const int id = nk_ob_rec(ob);
    if (id == NK_TEDGE_ID) {
        NK_TEDGE* te = (NK_TEDGE*)ob;
        NK_CURVE* c = te->edge;
        // Alone, a face shows the edges its neighbours hold for it; inside a
        // shell each edge is met once, on the tedge that owns it.
        if (!c && first && te->twin && nk_te_face(te->twin) != nk_te_face(te))
            c = te->twin->edge;
        void* copy = in_plane(c, P, N, tol) ? nk_copy(c) : nullptr;
        if (copy)
            nk_list_add(list, copy, 1);
        return;
    }
    if (id != NK_BOUNDARY_ID && id != NK_FACE_ID && id != NK_SHELL_ID && id != NK_PART_ID &&
        id != NK_ASSEMBLY_ID)
        return;
    const int below = id == NK_BOUNDARY_ID || id == NK_FACE_ID ? first : 0;
    const int n = nk_count(ob);
    for (int i = 0; i < n; ++i)
        edges_in_plane(below, nk_child(ob, i), P, N, tol, list);
}

bool unit3(const double* v, double* out)
{
    if (!v || !finite3(v))
        return false;
    nk_v_copy(v, out, 3);
    return nk_v_unit(out, 3) == 1;
}

}  // namespace

int nk_face_zero_curves(NK_FACE* face, NK_ZERO_FN fn, void* data, double tol, NK_LIST** list)
{
    if (!face || nk_ob_rec(face) != NK_FACE_ID || !face->srf || !fn || !list ||
        !(tol > 0) || !std::isfinite(tol))
        return -1;
    if (!*list && !(*list = (NK_LIST*)nk_new(NK_LIST_ID)))
        return -1;
    if (HR_CheckCancel())
        return HR_CANCEL;
    if (no_zero_set(face->srf, fn, data))
        return 0;
    NK_XSS_HEADER* xss =
        nk_bld_xss_header(nullptr, face->srf, tol / 4, tol / 4, nullptr, nullptr, nullptr);
    if (!xss)
        return -2;
    int err = 0;
    nk_zero_set_eps(xss, fn, data, 1, &err);
    if (!err)
        report_lost();
    int n = HR_CheckCancel() ? HR_CANCEL : err ? -2 : 0;
    for (NK_XSS_CSEG* seg = xss->cseg0; seg && n >= 0;) {
        // The traced curves follow the surface's normal; the face's may run
        // the other way.
        if (face->flipnorm) {
            nk_crv_rev(seg->crv);  // each accepts NULL
            nk_crv_rev(seg->pcrvA);
        }
        int e = 0;
        NK_TEDL* tedls = nk_crv_face_tedls(face, seg->pcrvA, seg->crv, tol, 1, &e);
        for (NK_TEDL* r = tedls; r;) {
            if (r->te && r->te->edge) {
                nk_list_add(*list, r->te->edge, 1);
                r->te->edge = nullptr;
                ++n;
            }
            r = r->next;
            if (r == tedls)
                break;
        }
        nk_free_tedls(&tedls);
        if (HR_CheckCancel())
            n = HR_CANCEL;
        seg = seg->next;
        if (seg == xss->cseg0)
            break;
    }
    nk_free((void**)&xss);
    return n;
}

int nk_ob_zero_curves(void* ob, NK_ZERO_FN fn, void* data, double tol, NK_LIST** list)
{
    if (!ob || !fn || !list || !(tol > 0) || !std::isfinite(tol))
        return -1;
    const int id = nk_ob_rec(ob);
    if (id == NK_FACE_ID)
        return nk_face_zero_curves((NK_FACE*)ob, fn, data, tol, list);
    if (id != NK_SURFACE_ID && id != NK_LIST_ID && id != NK_SHELL_ID && id != NK_PART_ID &&
        id != NK_ASSEMBLY_ID)
        return -1;
    if (!*list && !(*list = (NK_LIST*)nk_new(NK_LIST_ID)))
        return -1;
    if (id == NK_SURFACE_ID) {
        NK_SURFACE* srf = (NK_SURFACE*)ob;
        return srf->dim == 3 ? srf_zero_curves(srf, fn, data, tol, *list) : -1;
    }
    // Containers: the members that gave curves, or the first failure of a
    // member that could have given some when none did.
    const int n = nk_count(ob);
    int gave = 0, failed = 0;
    for (int i = 0; i < n; ++i) {
        void* child = nk_child(ob, i);
        if (!child)
            continue;
        const int r = nk_ob_zero_curves(child, fn, data, tol, list);
        if (r == HR_CANCEL)
            return HR_CANCEL;
        if (r > 0)
            ++gave;
        else if (r < -1 && !failed)
            failed = r;
    }
    return gave > 0 || !failed ? gave : failed;
}

void nk_ob_edges_in_plane(int first, void* ob, const double* P, const double* N, double tol,
                          NK_LIST* list)
{
    double U[3];
    if (!ob || !P || !list || !finite3(P) || !unit3(N, U) || !(tol >= 0))
        return;
    edges_in_plane(first, ob, P, U, tol, list);
}

int nk_ob_plane_sect(void* ob, const double* P, const double* N, double tol, NK_LIST** list)
{
    NK_ZERO_PLANE d{};
    if (!P || !finite3(P) || !unit3(N, d.N))
        return -1;
    nk_v_copy(P, d.P, 3);
    const int r = nk_ob_zero_curves(ob, nk_zero_plane, &d, tol, list);
    if (r != -1 && r != HR_CANCEL && list && *list)
        nk_ob_edges_in_plane(1, ob, d.P, d.N, tol, *list);
    return r;
}

int nk_ob_silhouette(void* ob, const double* V, int eye, double tol, NK_LIST** list)
{
    NK_ZERO_SILHOUETTE d{};
    if (!V || !finite3(V))
        return -1;
    nk_v_copy(V, d.V, 3);
    d.w = eye ? 1.0 : 0.0;
    // Along a direction the view needs one; from a point any point serves.
    if (!eye && !unit3(V, d.V))
        return -1;
    return nk_ob_zero_curves(ob, nk_zero_fn_silhouette, &d, tol, list);
}

double nk_refl_cos(double angle)
{
    const double a = angle + 90.0;
    if (a <= 0.0)
        return 1.0;
    if (a >= 180.0)
        return -1.0;
    return std::cos(a * M_PI / 180.0);
}

int nk_ob_refl_lines(void* ob, const double* L, const double* E, double angle, double tol,
                     NK_LIST** list)
{
    double A[3], B[3];
    if (!unit3(L, A) || !unit3(E, B) || !std::isfinite(angle))
        return -1;
    const double c = nk_refl_cos(angle);
    NK_ZERO_ISOCLINE d{A, B, &c};
    return nk_ob_zero_curves(ob, nk_zero_fn_isocline, &d, tol, list);
}
