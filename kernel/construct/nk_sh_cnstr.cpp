// nk_sh_cnstr: shells and faces made of other topology: a shell around a
// ring of faces, a part around a ring of shells, a face bounded by a
// surface's parameter rectangle, the reversal of a shell's orientation,
// the exchange of a face's parameters, and a face taken out of a shell.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_face_pt.h"

#include <cmath>
#include <utility>
#include <vector>

NK_SHELL* nk_faces_to_sh(NK_FACE* face0)
{
    if (!face0)
        return nullptr;
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, face0);
    if (!sh)
        return nullptr;
    nk_set_sh_box(sh);
    nk_set_sh_outer(sh);
    return sh;
}

void nk_sh_flip(NK_SHELL* sh)
{
    if (!sh || !sh->face0)
        return;
    NK_FACE* f = sh->face0;
    do {
        f->flipnorm = f->flipnorm ? 0 : 1;
        f = f->next;
    } while (f && f != sh->face0);
    sh->outer = -sh->outer;
}

NK_FACE* nk_srf_to_face(NK_SURFACE* srf)
{
    if (!srf || !srf->node0 || !srf->noden)
        return nullptr;
    // The loop's side curves run between the domain corners, which an
    // unclamped direction does not pass through.
    if (!nk_srf_q_uclamp(srf)) {
        nk_srf_clamp_u(*srf->node0->u, *srf->noden->u, srf);
        if (srf->formu == 2)
            srf->formu = 1;
    }
    if (!nk_srf_q_vclamp(srf)) {
        nk_srf_clamp_v(*srf->node0->v, *srf->noden->v, srf);
        if (srf->formv == 2)
            srf->formv = 1;
    }
    NK_BOUNDARY* bnd = nk_bld_bnd_srf(srf, 1);
    if (!bnd)
        return nullptr;
    NK_FACE* face = nk_bld_face(nullptr, nullptr, nullptr, srf, 0, 0, bnd);
    if (!face)
        nk_free((void**)&bnd);
    return face;
}

NK_PART* nk_bld_part_sh(NK_SHELL* sh)
{
    return nk_bld_part(nullptr, nullptr, nullptr, sh);
}

// Every tedge of a face's loops.
static std::vector<NK_TEDGE*> face_tes(NK_FACE* face)
{
    std::vector<NK_TEDGE*> out;
    nk_face_tedges(face, out);
    return out;
}

// The faces of F's ring, F first, taken before any of them is split or
// freed.
static std::vector<NK_FACE*> face_ring(NK_FACE* F)
{
    std::vector<NK_FACE*> ring;
    NK_FACE* f = F;
    do {
        ring.push_back(f);
        f = f->next;
    } while (f && f != F);
    return ring;
}

void nk_face_transpose(NK_FACE* face)
{
    if (!face || !face->srf)
        return;
    nk_srf_transpose(face->srf);
    // Exchanging u and v mirrors the parameter plane: each loop is walked
    // the other way round to keep its turning sense.
    double rows_data[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    double* rows[3] = {rows_data[0], rows_data[1], rows_data[2]};
    NK_BOUNDARY* b = face->bnd0;
    for (size_t g = 0; b && g < 1000000; ++g) {
        std::vector<NK_TEDGE*> tes;
        NK_TEDGE* te = b->te0;
        for (size_t k = 0; te && k < 10000000; ++k) {
            tes.push_back(te);
            te = te->next;
            if (te == b->te0)
                break;
        }
        if (!tes.empty())
            b->te0 = tes.front()->prev;
        for (NK_TEDGE* t : tes) {
            std::swap(t->next, t->prev);
            if (!t->pedge)
                continue;
            if (nk_te_edge(t)) {
                nk_crv_rev(t->pedge);
                t->revedge = t->revedge ? 0 : 1;
            } else {
                nk_crv_flip(t->pedge);
            }
            nk_xform(t->pedge, rows);
            nk_set_crv_box(t->pedge);
        }
        // The loop's box from its pedges: the same as exchanging its corners,
        // and right too when the box was not set.
        nk_set_bnd_box(b);
        b = b->next;
        if (b == face->bnd0)
            break;
    }
    for (NK_TEDGE* t : face_tes(face)) {
        t->gcon = -1;
        if (t->twin)
            t->twin->gcon = -1;
    }
    int err = 0;
    nk_face_te_reparam0(face, &err);
}

int nk_sh_del_face(NK_SHELL* sh, NK_FACE* face)
{
    if (!sh || !face || !sh->face0)
        return 0;
    NK_FACE* f = sh->face0;
    bool found = false;
    for (size_t g = 0; f && g < 10000000; ++g) {
        if (f == face) {
            found = true;
            break;
        }
        f = f->next;
        if (f == sh->face0)
            break;
    }
    if (!found)
        return 0;
    if (face->next == face || !face->next) {
        sh->face0 = nullptr;
        face->owner = nullptr;
        return 0;
    }
    if (sh->face0 == face)
        sh->face0 = face->next;
    for (NK_TEDGE* te : face_tes(face)) {
        te->gcon = -1;
        NK_TEDGE* tw = te->twin;
        if (!tw || tw == te)
            continue;
        tw->gcon = -1;
        if (tw->owner && tw->owner->owner == face)
            continue;  // a seam of the face itself stays paired
        // The partner left behind keeps a curve of its own.
        NK_TEDGE* bare = te->edge ? (tw->edge ? nullptr : tw) : te;
        NK_TEDGE* full = bare == tw ? te : tw;
        if (bare && full->edge)
            bare->edge = nk_crv_copy(full->edge, nullptr);
        te->twin = nullptr;
        tw->twin = nullptr;
    }
    face->prev->next = face->next;
    face->next->prev = face->prev;
    face->next = face->prev = face;
    face->owner = nullptr;
    nk_set_sh_box(sh);
    if (sh->outer != 0) {
        sh->outer = 0;
        nk_set_sh_outer(sh);
    }
    return 1;
}

// ---- offset of a trimmed face -------------------------------------------------------

// The 3-D curve at distance d along srf's normal over every spline of a
// parameter curve (knots may be inserted into the splines, which keeps
// their shape), with the parameter curve's parameter; NULL with *err set
// when an offset reports an error.
static NK_CURVE* offset_over_pcurve(NK_CURVE* pe, NK_SURFACE* srf, double tol, double d, int* err)
{
    NK_CURVE* T = nk_bld_crv(3);
    if (!T) {
        *err = 1;
        return nullptr;
    }
    NK_SPLINE* bs = pe->bs0;
    do {
        int e = 0;
        NK_CURVE* c = nk_pcrv_srf_off(bs, srf, tol, d, &e);
        if (e) {
            nk_free((void**)&c);
            nk_free((void**)&T);
            *err = e;
            return nullptr;
        }
        if (c) {
            nk_crv_append(T, c);
            nk_free((void**)&c);
        }
        bs = bs->next;
    } while (bs && bs != pe->bs0);
    nk_set_crv_box(pe);
    return T;
}

// The offset face over S, the offset of face's surface with the same
// parameter rectangle: the face's loops carried over unchanged (a point of
// the offset surface lies over the face's point of the same parameters),
// each 3-D edge replaced by the offset over its parameter curve in the
// edge's own parameter. NULL with *err set when an edge offset fails.
static NK_FACE* offset_by_loops(NK_FACE* face, NK_SURFACE* S, double d, double tol, int* err)
{
    NK_FACE* F = nk_face_copy(face, 1);
    if (!F) {
        *err = 1;
        return nullptr;
    }
    nk_free_srf(&F->srf);
    F->srf = S;
    F->flipnorm = 0;
    for (NK_TEDGE* te : face_tes(F)) {
        // An edge shared inside the face is offset once, by its holder; a
        // tedge without one is a pole.
        if (!te->edge || !te->pedge || !te->pedge->bs0)
            continue;
        NK_CURVE* E = offset_over_pcurve(te->pedge, face->srf, tol, d, err);
        if (!E || !E->bs0) {
            nk_free((void**)&E);
            if (!*err)
                *err = 1;
            F->srf = nullptr;
            nk_free_face_ring(&F);
            return nullptr;
        }
        if (te->revedge)
            nk_crv_rev(E);
        nk_set_crv_box(E);
        nk_free_crv(&te->edge);
        te->edge = E;
        te->gcon = -1;
    }
    nk_set_face_box(F);
    return F;
}

// Whether two surfaces have the same parameter rectangle (to the knot
// tolerance relative to its size).
static bool same_domain(const NK_SURFACE* a, const NK_SURFACE* b)
{
    double ua[2], va[2], ub[2], vb[2];
    nk_srf_domain(a, ua, va);
    nk_srf_domain(b, ub, vb);
    const double su = 1e-10 * std::fmax(1.0, std::fabs(ua[1] - ua[0]));
    const double sv = 1e-10 * std::fmax(1.0, std::fabs(va[1] - va[0]));
    return std::fabs(ua[0] - ub[0]) <= su && std::fabs(ua[1] - ub[1]) <= su &&
           std::fabs(va[0] - vb[0]) <= sv && std::fabs(va[1] - vb[1]) <= sv;
}

NK_FACE* nk_face_offset_w(NK_FACE* face, double d, double tol1, double tol2, double tol3,
                          NK_SHELL* shell, int* status, int* err)
{
    (void)tol3, (void)shell;
    int dummy = 0, sdummy = 0;
    if (!err)
        err = &dummy;
    if (!status)
        status = &sdummy;
    *err = 0;
    *status = 0;
    if (!face || !face->srf || !face->bnd0) {
        *err = 1;
        return nullptr;
    }
    NK_SURFACE* S = nk_srf_off(face->srf, d, tol1, 0, err);
    if (*err || !S) {
        nk_free_srf(&S);
        if (!*err)
            *err = 1;
        return nullptr;
    }
    // The offset keeps the parameters: when it keeps the rectangle too, the
    // face's own loops bound the part over the face exactly, and the offset
    // faces of a closed shell meet again along their edges.
    if (same_domain(S, face->srf)) {
        NK_FACE* G = offset_by_loops(face, S, d, tol2, err);
        if (!G)
            nk_free_srf(&S);
        return G;
    }
    NK_FACE* F = nk_srf_to_face(S);
    if (!F) {
        nk_free_srf(&S);
        *err = 1;
        return nullptr;
    }
    // Trim the offset face by the offsets of each loop's edges.
    bool split = false;
    int n = 0;
    NK_BOUNDARY* b = face->bnd0;
    do {
        NK_CURVE* T = nk_bld_crv(3);
        if (!T) {
            nk_free_face_ring(&F);
            *err = 1;
            return nullptr;
        }
        n = 0;
        if (NK_TEDGE* te = b->te0)
            do {
                const bool has_edge = te->edge || (te->twin && te->twin->edge);
                NK_CURVE* pe = te->pedge;
                if (has_edge && pe && pe->bs0) {
                    const int side = pe->nbs == 1 ? nk_srf_side_of_pbs(pe->bs0, face->srf) : -1;
                    if (side >= 0) {
                        ++n;
                        if (NK_SPLINE* sb = nk_srf_side_bs(S, side))
                            nk_crv_add_bs(T, sb);
                    } else {
                        NK_CURVE* c = offset_over_pcurve(pe, face->srf, tol2, d, err);
                        if (!c) {
                            nk_free((void**)&T);
                            nk_free_face_ring(&F);
                            return nullptr;
                        }
                        nk_crv_append(T, c);
                        nk_free((void**)&c);
                    }
                }
                te = te->next;
            } while (te && te != b->te0);
        if (n < 4 && T->bs0) {
            for (NK_FACE* g : face_ring(F)) {
                int e = 0;
                if (nk_face_split_crv(g, T, 2 * tol2, 2 * tol2, &e) > 0)
                    split = true;
            }
        }
        nk_free((void**)&T);
        b = b->next;
    } while (b && b != face->bnd0);
    if (!(n == 0 || n > 3 || split)) {
        *status = 3;
        return F;
    }
    // Keep the pieces over the given face: offsetting keeps the parameters.
    // The next face is taken before one is freed, and the answer is a face
    // that is still in the ring.
    NK_FACE* answer = nullptr;
    for (NK_FACE* g : face_ring(F)) {
        double u = 0, v = 0;
        int on = 0;
        const bool keep = nk_face_inner_uv(g, &u, &v, 1e-18, nullptr) != 1 ||
                          nk_q_uv_in_face(face, u, v, &on) != 0;
        if (keep) {
            answer = g;
            continue;
        }
        NK_FACE* nx = g->next != g ? g->next : nullptr;
        if (nx) {
            g->prev->next = nx;
            nx->prev = g->prev;
        }
        g->next = g->prev = g;
        nk_free((void**)&g);
    }
    if (!answer)
        *status = 3;
    return answer;
}

NK_FACE* nk_face_offset(NK_FACE* face, double d, double tol1, double tol2, double tol3,
                        int* status, int* err)
{
    return nk_face_offset_w(face, d, tol1, tol2, tol3, nullptr, status, err);
}
