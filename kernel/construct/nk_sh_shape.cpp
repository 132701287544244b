// nk_sh_shape: the closed box shell: six plane faces, each bounded by the
// four sides of its domain, twinned along the twelve edges of the box.
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>
#include <vector>

// The side-th tedge of a face's outer loop.
static NK_TEDGE* side_te(NK_FACE* f, int side)
{
    NK_TEDGE* te = f->bnd0->te0;
    for (int k = 0; k < side; ++k)
        te = te->next;
    return te;
}

// Pairs a (without edge) with b (owning the edge): a runs against the edge.
static void pair(NK_TEDGE* a, NK_TEDGE* b)
{
    a->twin = b;
    b->twin = a;
    a->gcon = b->gcon = 0;
    a->revedge = 1;
    nk_crv_flip_domain(a->pedge);
}

NK_SHELL* nk_sh_box_solid(const double* P, const double* S)
{
    if (!P || !S)
        return nullptr;
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = P[k] + std::fmin(S[k], 0.0);
        hi[k] = lo[k] + std::fabs(S[k]);
    }
    const double x0 = lo[0], y0 = lo[1], z0 = lo[2], x1 = hi[0], y1 = hi[1], z1 = hi[2];
    // Corner, u-side point, v-side point of each face; u x v points out.
    const double pts[6][3][3] = {
        {{x0, y0, z0}, {x0, y1, z0}, {x1, y0, z0}},  // bottom
        {{x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}},  // top
        {{x0, y0, z0}, {x1, y0, z0}, {x0, y0, z1}},  // front
        {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z0}},  // back
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y0, z1}},  // right
        {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z0}},  // left
    };
    // Sides that own their 3-D edge, one bit per side.
    const int edges[6] = {0xF, 0xF, 0xA, 0x5, 0, 0};
    NK_FACE* F[6] = {};
    for (int f = 0; f < 6; ++f) {
        NK_SURFACE* srf = nk_srf_pln_3pt(pts[f][0], pts[f][1], pts[f][2]);
        NK_BOUNDARY* bnd = srf ? nk_bld_bnd_srf(srf, edges[f] == 0xF) : nullptr;
        if (bnd && edges[f] != 0xF)
            for (int s = 0; s < 4; ++s)
                if (edges[f] & (1 << s))
                    nk_bnd_side_edge(s, bnd, srf);
        F[f] = bnd ? nk_bld_face(f ? F[0] : nullptr, nullptr, nullptr, srf, 0, 0, bnd) : nullptr;
        if (!F[f]) {
            nk_free_te_ring(bnd ? &bnd->te0 : nullptr);
            nk_free_bnd(&bnd);
            nk_free_srf(&srf);
            nk_free_face_ring(&F[0]);
            return nullptr;
        }
    }
    // Face, side without edge; face, side with the edge.
    const int pairs[12][4] = {{2, 0, 0, 3}, {2, 2, 1, 0}, {3, 3, 0, 1}, {3, 1, 1, 2},
                              {4, 0, 0, 2}, {4, 1, 3, 2}, {4, 2, 1, 1}, {4, 3, 2, 1},
                              {5, 0, 2, 3}, {5, 1, 1, 3}, {5, 2, 3, 0}, {5, 3, 0, 0}};
    for (const auto& p : pairs)
        pair(side_te(F[p[0]], p[1]), side_te(F[p[2]], p[3]));
    for (NK_FACE* f : F)
        nk_set_face_box(f);
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 1, F[0]);
    if (!sh) {
        nk_free_face_ring(&F[0]);
        return nullptr;
    }
    nk_set_sh_box(sh);
    return sh;
}

namespace {

// Adds a cap face to the shell: 1 when it paired at least one edge (the
// face is then in the shell); otherwise the face is freed and 0.
int add_cap(NK_SHELL* sh, NK_FACE** face, double tol, int* err)
{
    const int n = nk_sh_add_face(sh, *face, tol, err);
    if (n != 0) {  // paired, or the shell was empty and took it
        *face = nullptr;
        return 1;
    }
    nk_free_face(face);
    return 0;
}

// Caps every free edge of the shell that closes on itself and lies in a
// plane with a face of its own. The loops above are chained by their ends
// 1.2e-4 apart, so the two end circles of a cylinder lower than that come
// out as one loop that no plane holds; each circle alone is a loop.
int cap_closed_edges(NK_SHELL* sh, double tol, double tol2, int* err)
{
    std::vector<NK_TEDGE*> open;
    nk_ring_each(sh->face0, [&](void* f) {
        std::vector<NK_TEDGE*> tes;
        nk_face_tedges((NK_FACE*)f, tes);
        for (NK_TEDGE* te : tes)
            if (te->edge && !te->twin && nk_q_crv_closed(te->edge))
                open.push_back(te);
        return 0;
    });
    int count = 0;
    for (NK_TEDGE* te : open) {
        if (te->twin || *err)  // paired by an earlier cap
            continue;
        int code = 0;
        NK_FACE* face = nk_face_planar_crv(te->edge, tol, tol2, &code, err);
        if (!*err && face && code == 0)
            count += add_cap(sh, &face, tol, err);
        nk_free_face(&face);
    }
    return count;
}

}  // namespace

int nk_sh_cap_planar(NK_SHELL* sh, double tol, double tol2, int* err)
{
    int e = 0;
    int* ep = err ? err : &e;
    *ep = 0;
    if (!sh)
        return 0;
    NK_CRVS_LIST* loops = nk_sh_free_edges(sh);
    if (!loops)
        return 0;
    int count = 0;
    bool done = false;
    NK_CRVS* first = loops->crvs0;
    NK_CRVS* second = first ? first->next : nullptr;
    double N[3];
    if (loops->n == 2 && second && !second->next &&
        nk_crv_coplanar((NK_CURVE*)first->crv, (NK_CURVE*)second->crv, N) != 0) {
        NK_CURVE* A = (NK_CURVE*)first->crv;
        NK_CURVE* B = (NK_CURVE*)second->crv;
        int code = 0;
        NK_FACE* face = nk_face_planar_2crv(A, B, tol, tol2, &code, ep);
        if (!*ep && (!face || code == 3)) {
            nk_free_face(&face);
            face = nk_face_planar_2crv(B, A, tol, tol2, &code, ep);
        }
        if (!*ep && face && code == 0) {
            count = add_cap(sh, &face, tol, ep);
            done = true;
        }
        nk_free_face(&face);
    }
    for (NK_CRVS* c = loops->crvs0; c && !done && !*ep; c = c->next) {
        int code = 0;
        NK_FACE* face = nk_face_planar_crv((NK_CURVE*)c->crv, tol, tol2, &code, ep);
        if (!*ep && face && code == 0)
            count += add_cap(sh, &face, tol, ep);
        nk_free_face(&face);
    }
    nk_free_crvl(&loops);
    if (!*ep && nk_sh_unpaired_te(sh, 1))
        count += cap_closed_edges(sh, tol, tol2, ep);
    if (*ep)
        return -1;
    if (count > 0) {
        nk_set_sh_box(sh);
        nk_set_sh_outer(sh);
    }
    return count;
}
