// nk_mtan: end tangents of mesh edges taken from the surfaces and trimmed
// edges under their vertices, and the move of a mesh's vertices to their
// parameter-space positions.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_mesh_int.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_te_misc.h"

#include <cmath>

// The first derivative of a curve at t from the right (side > 0) or left.
static int deriv(void* crv, double t, int side, double* D)
{
    double P[NK_MAX_DIM], D1[NK_MAX_DIM];
    // D receives three coordinates, so a curve of another dimension is refused before anything is
    // evaluated.
    if (nk_dim(crv) != 3)
        return -1;
    // At a kink the two one-sided derivatives differ, so the caller picks the side on which its
    // piece of the curve lies.
    const int r = side > 0 ? nk_eval1_1(t, crv, P, D1) : nk_eval1_1_l(t, crv, P, D1);
    if (r < 0)
        return -1;
    nk_v_copy(D1, D, 3);
    return 0;
}

// D scaled to about the chord's length.
static void scaled(const double* D, double L2, double sign, double* T)
{
    const double d2 = nk_v_dot(D, D, 3);
    // With D = (0, 0, 2) and L2 = 9, d2 is 4 and k is 1.5, so T is (0, 0, 3), as long as the
    // chord. A zero D takes the other branch, which avoids the division and leaves T zero.
    const double k = d2 > 0 ? std::sqrt(L2 / d2) : std::sqrt(L2);
    for (int i = 0; i < 3; ++i)
        T[i] = sign * k * D[i];
}

// Sets both end tangents of the edges at V that run along te, where t is V's parameter on te. The
// parameter of the far end comes from its end mark or from the vertex there, which must still lie
// on te; nk_mv_to_srf therefore calls this before it moves V to the surface. Returns -1 when the
// domain or a derivative could not be had, but still goes through the remaining edges.
int nk_mv_tedge_tangents(NK_MESHVERTEX* V, NK_TEDGE* te, double t)
{
    if (!V || !te)
        return -1;
    int rc = 0;
    for (int i = (int)V->edgecnt - 1; V->edge && i >= 0; --i) {
        NK_MESHEDGE* E = V->edge[i];
        if (!E || !E->on_tedge)
            continue;
        const bool start = E->vertex[0] == V;
        if (start ? E->at_end0 : E->at_end1)
            continue;  // done from the other end
        NK_MESHVERTEX* W = start ? E->vertex[1] : E->vertex[0];
        const int mark = start ? E->at_end1 : E->at_end0;
        double other;
        // A marked far end lies at an end of te's domain, whatever its vertex says: mark 1 takes
        // dom[0], mark 2 takes dom[1].
        if (mark == 1 || mark == 2) {
            double dom[2];
            if (nk_domain(te, dom) != 0) {
                rc = -1;
                continue;
            }
            other = dom[mark - 1];
        } else {
            void* ob = nullptr;
            double par[2];
            if (nk_mv_get_ob(W, &ob, par) != 0 || ob != te)
                continue;
            other = par[0];
        }
        if (!W)
            continue;
        // Both ends are handled in this one visit, so the flag is cleared to keep the far vertex
        // from taking the edge up again. An edge that fails below keeps its tangent flags as they
        // were, and nk_mesh_tangents can still fill unset ones from the surface.
        E->on_tedge = 0;
        // t0 belongs to vertex[0] and t1 to vertex[1], whichever of them V is. With V at
        // vertex[1], t = 0.7 and other = 0.2, t0 is 0.2 and t1 is 0.7, so up is true.
        const double t0 = start ? t : other;
        const double t1 = start ? other : t;
        double P0[3], P1[3];
        if (nk_me_pts(E, P0, P1) != 0)
            continue;
        const double L2 = (P0[0] - P1[0]) * (P0[0] - P1[0]) + (P0[1] - P1[1]) * (P0[1] - P1[1]) +
                          (P0[2] - P1[2]) * (P0[2] - P1[2]);
        const bool up = t1 > t0;
        double D0[3], D1[3];
        // Each derivative is taken from the side facing the other end, so a kink of te at a vertex
        // does not bring in the direction of the neighbouring piece.
        if (deriv(te, t0, up ? 1 : -1, D0) != 0 || deriv(te, t1, up ? -1 : 1, D1) != 0) {
            rc = -1;
            continue;
        }
        // The signs make each tangent point from its own vertex into the edge, the same sense as
        // the surface tangents of nk_mesh_tangents.
        scaled(D0, L2, up ? 1 : -1, E->tangent[0]);
        scaled(D1, L2, up ? -1 : 1, E->tangent[1]);
        E->tangent0 = E->tangent1 = 1;
    }
    return rc;
}

// Rebinds V from a trimmed edge or a face to the surface below, at the matching (u, v). A vertex
// already on a surface is left alone; one on anything else gives -1.
int nk_mv_to_srf(NK_MESHVERTEX* V)
{
    void* ob = nullptr;
    double par[2];
    if (nk_mv_get_ob(V, &ob, par) != 0 || !ob)
        return -1;
    const int id = nk_ob_rec(ob);
    if (id == NK_SURFACE_ID)
        return 0;
    // For a face these are already (u, v). For a trimmed edge par[0] is the parameter on te and
    // par[1] the one on its pedge, which is turned into (u, v) below.
    double uv[2] = {par[0], par[1]};
    NK_FACE* face = nullptr;
    if (id == NK_TEDGE_ID) {
        NK_TEDGE* te = (NK_TEDGE*)ob;
        // Must come before nk_mv_set_ob, which replaces the trimmed edge and parameter that the
        // tangents are taken from.
        if (te->edge && te->twin)
            nk_mv_tedge_tangents(V, te, par[0]);
        if (nk_te_pedge_uv(te, par[1], uv) != 0)
            return -1;
        face = nk_te_face(te);
        if (!face)
            return -1;
    } else if (id == NK_FACE_ID) {
        face = (NK_FACE*)ob;
    } else {
        return -1;
    }
    return nk_mv_set_ob(face->srf, uv, V) == 0 ? 0 : -1;
}

// Works in two passes: the first puts the vertices on their surfaces, the second fills the end
// tangents still unset from surface derivatives. Returns -1 without vertices, 1 when some vertex
// or edge could not be done, else 0.
int nk_mesh_tangents(NK_MESH* mesh)
{
    if (!mesh || !mesh->mv0)
        return -1;
    int result = 0;
    for (NK_MESHVERTEX* V = mesh->mv0; V;) {
        if (nk_mv_to_srf(V) != 0)
            result = 1;
        V = V->next;
        // The ring is circular, so the test for the head comes after the step; before it, the walk
        // would end at once.
        if (V == mesh->mv0)
            break;
    }
    for (NK_MESHVERTEX* V = mesh->mv0; V;) {
        void* ob = nullptr;
        double par[2];
        if (nk_mv_get_ob(V, &ob, par) != 0 || nk_ob_rec(ob) != NK_SURFACE_ID ||
            nk_dim(ob) != 3) {
            result = 1;
        } else {
            const int s = V->singular;
            double S[3], Su[3], Sv[3];
            double* D[3] = {S, Su, Sv};
            bool have = false;  // Su, Sv at V's own (u, v)
            for (int i = (int)V->edgecnt - 1; V->edge && i >= 0; --i) {
                NK_MESHEDGE* E = V->edge[i];
                if (!E)
                    continue;
                const bool start = E->vertex[0] == V;
                if (start ? E->tangent0 : E->tangent1)
                    continue;
                NK_MESHVERTEX* W = start ? E->vertex[1] : E->vertex[0];
                void* wob = nullptr;
                double w[2];
                // The tangent is built from a difference of parameters, which means something only
                // when both ends lie on the same surface.
                if (nk_mv_get_ob(W, &wob, w) != 0 || wob != ob) {
                    result = 1;
                    continue;
                }
                double u = par[0], v = par[1];
                const int sw = W->singular;
                // At a pole one parameter of W is arbitrary, so V's value replaces it. With V at
                // (0.3, 0.5) and W at (0, 1) with singular 1, w becomes (0.3, 1) and the tangent
                // is 0.5 * Sv.
                if (s == 0 && sw >= 1 && sw <= 4) {
                    if (sw == 2 || sw == 4)
                        w[1] = v;
                    else
                        w[0] = u;
                }
                // The reverse case: V is at the pole and takes its free parameter from W, so the
                // derivatives are those along the edge's own direction.
                if (s == 2 || s == 4)
                    v = w[1];
                else if (s == 1 || s == 3)
                    u = w[0];
                // At a pole the derivatives depend on the direction the
                // edge leaves in, so they are taken afresh for every edge.
                if (!have || s != 0) {
                    if (nk_eval2(u, v, ob, 1, 1, D) < 0) {
                        result = 1;
                        continue;
                    }
                    have = true;
                }
                double* T = E->tangent[start ? 0 : 1];
                // This is the derivative at V of the straight parameter line from (u, v) to w;
                // from (0.2, 0.5) to (0.6, 0.5) it is 0.4 * Su.
                for (int k = 0; k < 3; ++k)
                    T[k] = (w[0] - u) * Su[k] + (w[1] - v) * Sv[k];
                if (start)
                    E->tangent0 = 1;
                else
                    E->tangent1 = 1;
            }
        }
        V = V->next;
        if (V == mesh->mv0)
            break;
    }
    return result;
}

// Replaces vertex positions by parameters: (t, 0, 0) on a curve, (u, v, 0) on a surface or trimmed
// edge. A vertex whose parameters cannot be had keeps its position, and the result is 0 even then.
int nk_mesh_to_param(NK_MESH* mesh)
{
    for (NK_MESHVERTEX* V = mesh ? mesh->mv0 : nullptr; V;) {
        void* ob = nullptr;
        double par[2];
        if (nk_mv_get_ob(V, &ob, par) == 0) {
            double P[3] = {par[0], 0, 0};
            bool ok = true;
            if (nk_ob_rec(ob) == NK_TEDGE_ID)
                ok = nk_te_pedge_uv((NK_TEDGE*)ob, par[1], P) == 0;
            else if (V->type == 2)
                P[1] = par[1];
            if (ok)
                nk_mv_set_pt(P, V);
        }
        V = V->next;
        if (V == mesh->mv0)
            break;
    }
    return 0;
}
