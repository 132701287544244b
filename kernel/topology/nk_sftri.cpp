// nk_sftri: the triangulation of a whole surface on a regular grid of
// parameter lines: each span cut into as many parts as the degree, the
// cells along a collapsed side one triangle each.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/topology/nk_tri.h"
#include "kernel/construct/nk_construct.h"

#include <vector>

// Spreads n values packed at the front of the buffer into (n - 1) * (k + 1) + 1 values in place,
// with k evenly spaced ones in each interval. The buffer must already have room for the result:
// with n = 3 and k = 1, {0, 2, 6} needs five slots and becomes {0, 1, 2, 4, 6}.
void nk_tri_fill_values(double* values, int n, int k)
{
    if (!values || k <= 0 || n <= 1)
        return;
    // From the last interval down, each spread over k + 1 slots from the
    // end of the buffer so that no value is overwritten before it is used.
    for (int i = n - 1; i >= 1; --i) {
        const double x = values[i - 1], y = values[i];
        const double s = (y - x) / (k + 1);
        const int base = (i - 1) * (k + 1);
        values[base] = x;
        double w = x;
        for (int j = 1; j <= k; ++j) {
            w += s;
            values[base + j] = w;
        }
        // The interval's end is written from y itself, not from the running sum w, so rounding in
        // w never shifts a given value.
        values[base + k + 1] = y;
    }
}

// Picks the diagonal by comparing side dc with side ab, not by measuring the diagonals; equal
// sides give a-c. The edge is not added to a mesh here, and the caller has to look at vertex[0] to
// learn which diagonal it got.
NK_MESHEDGE* nk_tri_diagonal(NK_MESHVERTEX* a, NK_MESHVERTEX* b, NK_MESHVERTEX* c,
                             NK_MESHVERTEX* d)
{
    if (!a || !b || !c || !d)
        return nullptr;
    const double top = nk_v_dist_sq(c->coord, d->coord, 3);
    const double bottom = nk_v_dist_sq(a->coord, b->coord, 3);
    return top >= bottom ? nk_me_new(a, c) : nk_me_new(b, d);
}

namespace {

// The face p -> q -> r along the edges pq, qr, rp, each used in the
// direction the cycle needs; labelled and added.
bool add_tri(NK_MESH* mesh, int& label, NK_MESHVERTEX* p, NK_MESHVERTEX* q, NK_MESHVERTEX* r,
             NK_MESHEDGE* pq, NK_MESHEDGE* qr, NK_MESHEDGE* rp)
{
    if (!pq || !qr || !rp)
        return false;
    // Each flag is true when the edge is stored against the cycle. For the triangle a, c, d of a
    // cell, the edge dc starts at d but is walked from c, so its flag is true.
    NK_MESHFACE* f = nk_mf_new(pq, pq->vertex[0] != p, qr, qr->vertex[0] != q, rp,
                               rp->vertex[0] != r);
    if (!f)
        return false;
    nk_mesh_add_face(f, ++label, mesh);
    return true;
}

NK_MESHEDGE* add_edge(NK_MESH* mesh, int& label, NK_MESHVERTEX* from, NK_MESHVERTEX* to)
{
    // A failed edge uses up no label, and the null returned here ends the caller's loops through
    // ok.
    NK_MESHEDGE* e = nk_me_new(from, to);
    if (e)
        nk_mesh_add_edge(e, ++label, mesh);
    return e;
}

}  // namespace

NK_MESH* nk_tri_srf(NK_SURFACE* srf)
{
    int nu = 0, nv = 0;
    if (!srf || !srf->node0 || nk_nspans2(srf, &nu, &nv) != 0 || nu < 1 || nv < 1)
        return nullptr;
    const int mu = srf->mu > 0 ? srf->mu : 1, mv = srf->mv > 0 ? srf->mv : 1;
    // Neighbouring spans share a grid line, hence the single + 1: degree 3 over 2 spans gives 7
    // lines. This is also the length nk_tri_fill_values needs for nu + 1 values and mu - 1 between
    // them, here 3 and 2.
    const int nU = mu * nu + 1, nV = mv * nv + 1;
    std::vector<double> U((size_t)nU), V((size_t)nV);
    if (nk_spans2(srf, U.data(), V.data()) != 0)
        return nullptr;
    nk_tri_fill_values(U.data(), nu + 1, mu - 1);
    nk_tri_fill_values(V.data(), nv + 1, mv - 1);
    NK_MESH* mesh = (NK_MESH*)nk_new(NK_MESH_ID);
    if (!mesh)
        return nullptr;
    int vl = 0, el = 0, fl = 0;
    bool ok = true;
    const double umid = (U[0] + U[(size_t)nU - 1]) / 2, vmid = (V[0] + V[(size_t)nV - 1]) / 2;
    // In order of side: v min, u max, v max, u min. A collapsed side is evaluated once, at the
    // middle of the parameter that varies along it.
    const double pole_uv[4][2] = {{umid, V[0]},
                                  {U[(size_t)nU - 1], vmid},
                                  {umid, V[(size_t)nV - 1]},
                                  {U[0], vmid}};
    // One vertex stands for a whole collapsed side. The grid loop relies on this: it finds
    // degenerate edges and cells by comparing vertex pointers, not coordinates.
    NK_MESHVERTEX* pole[4] = {};
    for (int s = 0; s < 4 && ok; ++s) {
        if (!nk_q_srf_pole(srf, s))
            continue;
        pole[s] = nk_mv_new_srf(srf, pole_uv[s][0], pole_uv[s][1]);
        ok = pole[s] != nullptr;
        if (ok) {
            pole[s]->singular = (uint32_t)(s + 1);
            nk_mesh_add_vertex(pole[s], ++vl, mesh);
        }
    }
    std::vector<NK_MESHVERTEX*> below((size_t)nU), row((size_t)nU);
    std::vector<NK_MESHEDGE*> up((size_t)nU);  // column edges of the current row
    std::vector<NK_MESHEDGE*> along_below((size_t)nU), along((size_t)nU);  // into column j
    for (int i = 0; i < nV && ok; ++i) {
        for (int j = 0; j < nU && ok; ++j) {
            NK_MESHVERTEX* v = nullptr;
            // The u sides are tested first, so a corner between two collapsed sides takes the
            // vertex of the u side.
            if (j == 0 && pole[3])
                v = pole[3];
            else if (j == nU - 1 && pole[1])
                v = pole[1];
            else if (i == 0 && pole[0])
                v = pole[0];
            else if (i == nV - 1 && pole[2])
                v = pole[2];
            if (!v) {
                v = nk_mv_new_srf(srf, U[(size_t)j], V[(size_t)i]);
                if (!v) {
                    ok = false;
                    break;
                }
                // The two ends of a closed direction keep separate vertices, each marked; they are
                // not merged.
                if ((srf->formu > 0 && (j == 0 || j == nU - 1)) ||
                    (srf->formv > 0 && (i == 0 || i == nV - 1)))
                    v->on_seam = 1;
                nk_mesh_add_vertex(v, ++vl, mesh);
            }
            row[(size_t)j] = v;
            // The arrays are reused from row to row, so both slots are cleared first. A slot left
            // null means that the edge has shrunk to a point.
            along[(size_t)j] = nullptr;
            up[(size_t)j] = nullptr;
            if (j > 0 && row[(size_t)j - 1] != v)
                ok = (along[(size_t)j] = add_edge(mesh, el, row[(size_t)j - 1], v)) != nullptr;
            if (ok && i > 0 && below[(size_t)j] != v)
                ok = (up[(size_t)j] = add_edge(mesh, el, below[(size_t)j], v)) != nullptr;
            if (!ok || i == 0 || j == 0)
                continue;
            // The cell with lower corners a, b and upper corners d, c.
            NK_MESHVERTEX* a = below[(size_t)j - 1];
            NK_MESHVERTEX* b = below[(size_t)j];
            NK_MESHVERTEX* c = v;
            NK_MESHVERTEX* d = row[(size_t)j - 1];
            NK_MESHEDGE* ab = along_below[(size_t)j];
            NK_MESHEDGE* bc = up[(size_t)j];
            NK_MESHEDGE* dc = along[(size_t)j];
            NK_MESHEDGE* ad = up[(size_t)j - 1];
            // Two equal corners leave a triangle, and the edge between them is null. Each branch
            // passes the three remaining edges; with a == d, for instance, dc starts at a and
            // closes the cycle from c.
            if (a == d)
                ok = add_tri(mesh, fl, a, b, c, ab, bc, dc);
            else if (a == b)
                ok = add_tri(mesh, fl, b, c, d, bc, dc, ad);
            else if (b == c)
                ok = add_tri(mesh, fl, a, b, d, ab, dc, ad);
            else if (d == c)
                ok = add_tri(mesh, fl, a, b, c, ab, bc, ad);
            else {
                NK_MESHEDGE* diag = nk_tri_diagonal(a, b, c, d);
                ok = diag != nullptr;
                if (ok) {
                    nk_mesh_add_edge(diag, ++el, mesh);
                    // Both splits keep the turn a, b, c, d, so neighbouring triangles use the
                    // diagonal in opposite directions; add_tri works out the flags from the order
                    // of the vertices.
                    if (diag->vertex[0] == a)
                        ok = add_tri(mesh, fl, a, b, c, ab, bc, diag) &&
                             add_tri(mesh, fl, a, c, d, diag, dc, ad);
                    else
                        ok = add_tri(mesh, fl, a, b, d, ab, diag, ad) &&
                             add_tri(mesh, fl, b, c, d, bc, dc, diag);
                }
            }
        }
        // The finished row becomes the lower side of the next cells. The column edges in up need
        // no swap, since a cell reads only entries written in its own row.
        below.swap(row);
        along_below.swap(along);
    }
    if (!ok) {
        // A partly built mesh is never returned: a failure at any vertex, edge or face ends both
        // loops and leads here.
        nk_free((void**)&mesh);
        return nullptr;
    }
    nk_ob_rebox(mesh);
    return mesh;
}
