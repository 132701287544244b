// HR_NK_igesr_face: IGES trimmed surfaces, faces, boundaries and shells to
// kernel faces and shells, and the entry point of the IGES import.
#include "src/nk/HR_NK_int.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

int ConvertIGESEntity(IGESImport& c, int reverse, const double* M, HR_IGESDirEntry* pDE,
                      HR_IGESEntity* e, HR_IGESDirEntry* parent);

// Hands a finished object with its attributes to the caller's function.
int hand_over(IGESImport& c, HR_IGESDirEntry* parent, HR_IGESDirEntry* pDE, void* ob)
{
    int level = 0;
    double rgb[3];
    HR_IGESDirEntry* attr = nullptr;
    GetIGESAttributes(c.f, parent, pDE, &level, rgb, &attr);
    return c.fn(c.f, c.user, attr, pDE, level, rgb, ob);
}

// A curve that could not become a loop goes to the caller as it is,
// moved by the matrix.
int hand_over_curve(IGESImport& c, HR_IGESDirEntry* parent, HR_IGESDirEntry* pDE,
                    NK_CURVE* crv, const double* M)
{
    if (!crv)
        return 0;
    move_object(crv, M);
    return hand_over(c, parent, pDE, crv);
}

NK_SURFACE* surface_of(void* ob)
{
    switch (nk_ob_rec(ob)) {
    case NK_SURFACE_ID: return static_cast<NK_SURFACE*>(ob);
    case NK_FACE_ID: return static_cast<NK_FACE*>(ob)->srf;
    case NK_SHELL_ID: {
        NK_SHELL* sh = static_cast<NK_SHELL*>(ob);
        return sh->face0 ? sh->face0->srf : nullptr;
    }
    default: return nullptr;
    }
}

// The surface (or bounded plane's face) given domains by the lengths of its
// control polygon; map takes IGES parameters to the new ones.
struct ParamMap {
    double su = 1, tu = 0, sv = 1, tv = 0;
};

ParamMap reparam_by_length(void* ob)
{
    ParamMap m;
    NK_SURFACE* srf = surface_of(ob);
    if (!srf)
        return m;
    double u0[2], v0[2], u1[2], v1[2];
    nk_srf_domain(srf, u0, v0);
    if (nk_ob_rec(ob) == NK_FACE_ID)
        nk_face_reparam_len(static_cast<NK_FACE*>(ob));
    else if (nk_ob_rec(ob) == NK_SURFACE_ID)
        nk_srf_reparam_len(srf);
    nk_srf_domain(srf, u1, v1);
    if (u0[1] > u0[0] && v0[1] > v0[0]) {
        m.su = (u1[1] - u1[0]) / (u0[1] - u0[0]);
        m.tu = u1[0] - m.su * u0[0];
        m.sv = (v1[1] - v1[0]) / (v0[1] - v0[0]);
        m.tv = v1[0] - m.sv * v0[0];
    }
    return m;
}

void map_param_curve(NK_CURVE* crv, const ParamMap& m)
{
    for (NK_SPLINE* bs : ring_splines(crv)) {
        for (NK_NODE* p = bs->node0; p; p = p->next) {
            const double w = bs->rat < 0 ? p->Pw[bs->dim] : 1.0;
            p->Pw[0] = m.su * p->Pw[0] + m.tu * w;
            p->Pw[1] = m.sv * p->Pw[1] + m.tv * w;
        }
        nk_set_bs_box(bs);
    }
    nk_set_crv_box(crv);
}

// The model-space curve of a boundary entry as a curve, reversed on its
// own domain when the entry says so; null when there is none.
NK_CURVE* model_space_curve(IGESImport& c, int ptr, int reversed)
{
    if (!ptr)
        return nullptr;
    void* ob = nullptr;
    if (referenced_curve(c, ptr, 3, &ob) < 0 || !ob)
        return nullptr;
    NK_CURVE* crv = as_curve(ob);
    if (crv && reversed) {
        double dom[2];
        const bool have = nk_domain(crv, dom) >= 0;
        nk_crv_rev(crv);
        if (have)
            nk_crv_reparam(crv, dom[0], dom[1]);
    }
    return crv;
}

// The parameter-space curves of an entry chained into one 2-D curve.
int parameter_curve(IGESImport& c, int k, const int32_t* ptrs, NK_CURVE** out)
{
    *out = nullptr;
    NK_CURVE* crv = nullptr;
    for (int i = 0; i < k; i++) {
        HR_IGESDirEntry* d = nullptr;
        HR_IGESEntity* e = nullptr;
        int rc = read_entry(c.f, ptrs[i], &d, &e);
        void* ob = nullptr;
        if (rc == 0)
            rc = ConvertIGESGeometry(c, nullptr, d, e, &ob);
        if (rc != 0 || !ob) {
            free_object(crv);
            return rc < 0 ? rc : -1;
        }
        // A space curve loses its third coordinate.
        if (curve_to_dim(ob, 2) != 0) {
            free_object(ob);
            free_object(crv);
            return -1;
        }
        append_piece(&crv, ob, 2);
    }
    if (crv)
        finish_composite(crv);
    *out = crv;
    return 0;
}

// The region of the face's parameter plane a loop may use: the surface's
// domain within the first loop's box.
bool param_region(NK_FACE* face, double* lo, double* hi)
{
    double u[2], v[2];
    nk_srf_domain(face->srf, u, v);
    lo[0] = u[0], hi[0] = u[1], lo[1] = v[0], hi[1] = v[1];
    double bmin[3], bmax[3];
    if (face->bnd0 && nk_ob_box_pts(face->bnd0, bmin, bmax) >= 0 && bmin[0] <= bmax[0])
        for (int i = 0; i < 2; i++) {
            lo[i] = std::max(lo[i], bmin[i]);
            hi[i] = std::min(hi[i], bmax[i]);
        }
    return lo[0] <= hi[0] && lo[1] <= hi[1];
}

// True when neither a spline of the 2-D curve nor the whole curve meets the
// region shrunk by its margin (a loop that runs round the region's edges,
// each of its splines on one edge, encloses all of it).
bool outside_region(NK_FACE* face, NK_CURVE* crv)
{
    double lo[2], hi[2];
    if (!param_region(face, lo, hi))
        return true;
    double margin[2];
    for (int i = 0; i < 2; i++) {
        const double r = hi[i] - lo[i];
        margin[i] = r < 1e-4 ? 1e-6 : std::max(r * 1e-7, 1e-6);
    }
    double cmin[3] = {1e300, 1e300, 0}, cmax[3] = {-1e300, -1e300, 0};
    for (NK_SPLINE* bs : ring_splines(crv)) {
        double bmin[3], bmax[3];
        if (nk_ob_box_pts(bs, bmin, bmax) < 0)
            return false;
        const double k = bs->m >= 2 ? 10.0 : 1.0;
        bool meets = true;
        for (int i = 0; i < 2; i++) {
            meets = meets && bmax[i] >= lo[i] + k * margin[i] && bmin[i] <= hi[i] - k * margin[i];
            cmin[i] = std::min(cmin[i], bmin[i]);
            cmax[i] = std::max(cmax[i], bmax[i]);
        }
        if (meets)
            return false;
    }
    for (int i = 0; i < 2; i++)
        if (!(cmax[i] >= lo[i] + 10.0 * margin[i] && cmin[i] <= hi[i] - 10.0 * margin[i]))
            return true;
    return false;
}

// Closes a curve by making its last spline end where its first starts.
void close_curve(NK_CURVE* crv)
{
    if (!crv || !crv->bs0)
        return;
    JoinIGESSegments(crv->bs0->prev, crv->bs0);
    crv->form = 0;
    nk_set_crv_form(crv);
    nk_set_crv_box(crv);
}

// Whether the parameter curve starts on the domain's side (within 1e-10)
// in a direction in which the surface is closed.
bool starts_on_closed_side(NK_SURFACE* srf, NK_CURVE* crv2d)
{
    double dom[4], t[2], uv[2];
    if (nk_domain(srf, dom) != 0 || nk_domain(crv2d, t) != 0 || nk_eval1_0(t[0], crv2d, uv) < 0)
        return false;
    const int form[2] = {srf->formu, srf->formv};
    for (int d = 0; d < 2; ++d)
        if (form[d] > 0 && (uv[d] - dom[d] <= 1e-10 || dom[d + 2] - uv[d] <= 1e-10))
            return true;
    return false;
}

// The model-space curve projected into the surface's parameter plane,
// spline by spline, each piece starting where the previous one ended.
NK_CURVE* project_curve(NK_SURFACE* srf, NK_CURVE* crv, double tol)
{
    NK_CURVE* out = nullptr;
    double uv[2];
    bool have_uv = false;
    for (NK_SPLINE* bs : ring_splines(crv)) {
        double t0, t1;
        spline_domain(bs, &t0, &t1);
        NK_SPLINE* p = nullptr;
        nk_fit_pedge(srf, bs, t0, have_uv ? uv : nullptr, nullptr, t1, nullptr, nullptr, tol, 20,
                     &p);
        if (!p || p->dim != 2) {
            if (p)
                nk_bs_free(&p);
            free_object(out);
            return nullptr;
        }
        nk_eval1_0(*p->noden->t, p, uv);
        have_uv = true;
        if (!out)
            out = nk_bs_to_crv(p);
        else
            nk_crv_add_bs(out, p);
    }
    if (out) {
        if (crv->form > 0)
            close_curve(out);
        finish_composite(out);
    }
    return out;
}

}  // namespace

int nk_face_add_loop(NK_FACE* face, NK_CURVE* crv2d, double tol)
{
    if (!face || !face->srf || !crv2d || crv2d->dim != 2)
        return -1;
    const int sense = nk_crv_orient2(crv2d);
    if (sense == 0)
        return -1;
    const std::vector<NK_SPLINE*> bs = ring_splines(crv2d);
    if (bs.empty())
        return -1;
    NK_TEDGE* te0 = nullptr;
    for (NK_SPLINE* b : bs) {
        NK_SPLINE* pb = static_cast<NK_SPLINE*>(nk_copy(b));
        NK_CURVE* pedge = pb ? nk_bs_to_crv(pb) : nullptr;
        double t0, t1;
        spline_domain(b, &t0, &t1);
        NK_SPLINE* eb = nullptr;
        if (pedge)
            nk_fit_edge(pedge, face->srf, t0, nullptr, nullptr, t1, nullptr, nullptr, tol, 20,
                        &eb);
        NK_CURVE* edge = eb ? nk_bs_to_crv(eb) : nullptr;
        NK_TEDGE* te = edge ? nk_bld_te(te0, te0 ? te0->prev : nullptr, nullptr, edge, tol, 0,
                                        -1, 1, pedge, 0.0, nullptr)
                            : nullptr;
        if (!te) {
            free_object(edge);
            free_object(pedge);
            while (te0) {
                NK_TEDGE* next = te0->next == te0 ? nullptr : te0->next;
                te0->prev->next = te0->next;
                te0->next->prev = te0->prev;
                te0->next = te0->prev = te0;
                free_object(te0);
                te0 = next;
            }
            return -1;
        }
        if (!te0)
            te0 = te;
    }
    const bool outer = sense > 0;
    NK_BOUNDARY* b0 = face->bnd0;
    if (outer) {
        // An outer loop replaces the untrimmed face's parameter rectangle.
        if (b0 && !nk_q_face_untrimmed(face)) {
            NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, nullptr, 0, te0);
            free_object(bnd);
            return -1;
        }
        NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, face, 0, te0);
        if (!bnd)
            return -1;
        if (b0) {
            if (b0->next != b0) {
                bnd->next = b0->next;
                bnd->prev = b0->prev;
                bnd->next->prev = bnd;
                bnd->prev->next = bnd;
                b0->next = b0->prev = b0;
            }
            b0->owner = nullptr;
            free_object(b0);
        }
        face->bnd0 = bnd;
    } else {
        if (!b0)
            return -1;
        if (!nk_bld_bnd(b0, b0->prev, face, 1, te0))
            return -1;
    }
    nk_ob_rebox(face);
    return (int)bs.size();
}

namespace {

// Attaches one loop to the face from its two curves; takes both and hands
// back in *c3 a model-space curve that found no use.
int AddIGESLoopToFace(int srf_type, void** face_ob, int close_and_orient, int role,
                      NK_CURVE** c3, NK_CURVE** c2)
{
    if (!face_ob)
        return illegal(3750, "ILLEGAL INPUT: !ppFace");
    if (!*c3 && !*c2)
        return 0;
    NK_CURVE* set_aside = nullptr;
    if (*c3 && (*c3)->form == -1) {
        set_aside = *c3;
        *c3 = nullptr;
    }
    if (*c2 && (*c2)->form == -1)
        free_object(std::exchange(*c2, nullptr));
    NK_FACE* face = nullptr;
    switch (nk_ob_rec(*face_ob)) {
    case NK_SURFACE_ID:
        face = nk_srf_to_face(static_cast<NK_SURFACE*>(*face_ob));
        if (face)
            *face_ob = face;
        break;
    case NK_FACE_ID: face = static_cast<NK_FACE*>(*face_ob); break;
    case NK_SHELL_ID: {
        NK_SHELL* sh = static_cast<NK_SHELL*>(*face_ob);
        if (sh->face0 && sh->face0->next == sh->face0) {
            face = sh->face0;
            sh->face0 = nullptr;
            face->owner = nullptr;
            free_object(sh);
            *face_ob = face;
        }
        break;
    }
    default: break;
    }
    if (!face) {
        free_object(std::exchange(*c2, nullptr));
        *c3 = *c3 ? *c3 : set_aside;
        return illegal(3798, "ILLEGAL INPUT: !face");
    }
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    if (*c2 && outside_region(face, *c2)) {
        free_object(std::exchange(*c2, nullptr));
        free_object(std::exchange(*c3, nullptr));
        *c3 = set_aside;
        return 0;
    }
    if (close_and_orient) {
        if (*c3 && (*c3)->form <= 0)
            close_curve(*c3);
        if (*c2 && (*c2)->form <= 0)
            close_curve(*c2);
    }
    // Kinks split, spare knots removed within the tolerance; the parameter
    // curve follows the model-space curve's parameters.
    for (NK_CURVE* crv : {*c3, *c2})
        if (crv) {
            nk_crv_split_kinks(crv);
            nk_crv_improve(crv, 0, 0, 1, tol);
        }
    double d3[2];
    if (*c3 && *c2 && nk_domain(*c3, d3) == 0 && d3[1] > d3[0])
        nk_crv_reparam(*c2, d3[0], d3[1]);
    // When only one of the two is closed, the other is closed too; a
    // parameter curve starting on the side of a closed direction stays
    // open (it runs round the surface).
    if (*c3 && *c2 && ((*c3)->form > 0) != ((*c2)->form > 0)) {
        if ((*c3)->form <= 0)
            close_curve(*c3);
        else if (!starts_on_closed_side(face->srf, *c2))
            close_curve(*c2);
    }
    if (*c2) {
        if (role == 1 || role == 2) {
            const int sense = nk_crv_orient2(*c2);
            if (sense == 0)
                free_object(std::exchange(*c2, nullptr));
            else if ((role == 1) != (sense == 1))
                nk_crv_rev(*c2);
        }
    }
    const NK_SURFACE* srf = face->srf;
    const bool closed_or_poled = srf->formu > 0 || srf->formv > 0 || srf->poleu || srf->polev;
    NK_CURVE* projected = nullptr;
    int attached = -1;
    const bool spline_surface = srf_type == 114 || srf_type == 128;
    if (spline_surface && *c2)
        attached = nk_face_add_loop(face, *c2, tol);
    if (attached <= 0 && *c3 && !closed_or_poled) {
        projected = project_curve(face->srf, *c3, tol);
        if (projected && (role == 1 || role == 2)) {
            const int sense = nk_crv_orient2(projected);
            if ((role == 1) != (sense == 1) && sense != 0)
                nk_crv_rev(projected);
        }
        if (projected && !outside_region(face, projected))
            attached = nk_face_add_loop(face, projected, tol);
    }
    if (attached <= 0 && !spline_surface && *c2)
        attached = nk_face_add_loop(face, *c2, tol);
    free_object(projected);
    free_object(std::exchange(*c2, nullptr));
    if (attached > 0)
        free_object(std::exchange(*c3, nullptr));
    if (set_aside) {
        if (*c3)
            free_object(set_aside);
        else
            *c3 = set_aside;
    }
    return attached > 0 ? attached : 0;
}

// The surface entity of a trimmed or bounded surface, converted without a
// matrix: 0 with the object and the surface entry's type, or a code.
int trimmed_base(IGESImport& c, int ptr, void** ob, int* srf_type)
{
    const int rc = referenced_object(c, ptr, ob, srf_type);
    if (rc != 0)
        return rc;
    if (!surface_of(*ob)) {
        free_object(std::exchange(*ob, nullptr));
        return HR_UNEXPECTED_VALUE;
    }
    return 0;
}

// A plane is cut down to its face's outer loop's box grown by half its
// size on each side, unless that box covers the plane's whole domain.
void cut_plane_to_face(NK_FACE* f)
{
    NK_SURFACE* srf = f->srf;
    NK_BOUNDARY* b0 = f->bnd0;
    if (!srf || srf->stype != 1 || !b0)
        return;
    if (!b0->box)
        nk_set_bnd_box(b0);
    double dom[4];
    if (!b0->box || nk_domain(srf, dom) != 0)
        return;
    double lo[2], hi[2];
    int clipped = 0;
    for (int d = 0; d < 2; ++d) {
        const double a = b0->box->min[d], b = b0->box->max[d], half = 0.5 * (b - a);
        lo[d] = a - half;
        hi[d] = b + half;
        if (lo[d] <= dom[d]) {
            lo[d] = dom[d];
            ++clipped;
        }
        if (hi[d] >= dom[d + 2]) {
            hi[d] = dom[d + 2];
            ++clipped;
        }
    }
    if (clipped == 4)
        return;
    nk_srf_sub(lo, hi, srf);
    nk_ob_rebox(f);
}

// The 3-D edge of a tedge (its own, else its twin's) copied as a curve.
NK_CURVE* loose_edge_copy(const NK_TEDGE* te)
{
    const NK_CURVE* e = te->edge ? te->edge : te->twin ? te->twin->edge : nullptr;
    return e ? static_cast<NK_CURVE*>(nk_copy(const_cast<NK_CURVE*>(e))) : nullptr;
}

// Failed loops (other than the first) unlinked and slits taken out of the
// valid ones; the 3-D edges that go with them are handed over as loose
// curves. HR_CANCEL stops.
int clean_face_loops(IGESImport& c, NK_FACE* f, const double* M, HR_IGESDirEntry* parent,
                     HR_IGESDirEntry* pDE)
{
    NK_BOUNDARY* b0 = f->bnd0;
    if (!b0)
        return 0;
    std::vector<NK_CURVE*> loose;
    std::vector<NK_BOUNDARY*> loops;
    for (NK_BOUNDARY* b = b0->next; b && b != b0; b = b->next)
        loops.push_back(b);
    for (NK_BOUNDARY* b : loops) {
        if (b->btype >= 0)
            continue;
        b->prev->next = b->next;
        b->next->prev = b->prev;
        b->next = b->prev = b;
        b->owner = nullptr;
        if (NK_TEDGE* te = b->te0)
            do {
                loose.push_back(loose_edge_copy(te));
                te = te->next;
            } while (te && te != b->te0);
        free_object(b);
    }
    NK_BOUNDARY* b = b0;
    do {
        if (b->btype >= 0) {
            bool removed = true;
            while (removed) {
                removed = false;
                NK_TEDGE* te = b->te0;
                if (!te)
                    break;
                do {
                    NK_TEDGE* tw = te->next;
                    // A slit: two neighbours that are each other's twins,
                    // with some other tedge left in the loop.
                    if (tw && tw != te && te->twin == tw && tw->twin == te && tw->next != te) {
                        loose.push_back(loose_edge_copy(te));
                        free_object(te);
                        free_object(tw);
                        removed = true;
                        break;
                    }
                    te = tw;
                } while (te && te != b->te0);
            }
        }
        b = b->next;
    } while (b && b != b0);
    nk_ob_rebox(f);
    int rc = 0;
    for (NK_CURVE* crv : loose)
        if (crv && hand_over_curve(c, parent, pDE, crv, M) == HR_CANCEL)
            rc = HR_CANCEL;
    return rc;
}

// The face made, cleaned, oriented, moved and handed over.
// The parameter boxes of the face's loops set afresh: the loops are built
// and cleaned with their boxes left empty, and the kernel's inside tests
// read a box that is there as it is.
void refresh_loop_boxes(NK_FACE* face)
{
    NK_BOUNDARY* b = face->bnd0;
    if (b)
        do {
            nk_set_bnd_box(b);
            b = b->next;
        } while (b && b != face->bnd0);
}

int FinishIGESFace(IGESImport& c, int reverse, void* ob, const double* M,
                   HR_IGESDirEntry* parent, HR_IGESDirEntry* pDE)
{
    if (!ob)
        return HR_ILLEGAL_INPUT;
    if (nk_ob_rec(ob) == NK_FACE_ID) {
        NK_FACE* f = static_cast<NK_FACE*>(ob);
        cut_plane_to_face(f);
        // A face in a ring of faces is taken out of it; the rest goes.
        if (!f->owner && f->next && f->next != f) {
            f->prev->next = f->next;
            f->next->prev = f->prev;
            NK_FACE* rest = f->next;
            f->next = f->prev = f;
            while (rest) {
                NK_FACE* next = rest->next != rest ? rest->next : nullptr;
                rest->prev->next = rest->next;
                rest->next->prev = rest->prev;
                rest->next = rest->prev = rest;
                free_object(rest);
                rest = next;
            }
        }
    }
    if (reverse) {
        switch (nk_ob_rec(ob)) {
        case NK_FACE_ID: {
            NK_FACE* f = static_cast<NK_FACE*>(ob);
            f->flipnorm = !f->flipnorm;
            break;
        }
        case NK_SHELL_ID: nk_sh_flip(static_cast<NK_SHELL*>(ob)); break;
        case NK_SURFACE_ID: nk_srf_transpose(static_cast<NK_SURFACE*>(ob)); break;
        default: break;
        }
    }
    if (nk_ob_rec(ob) == NK_FACE_ID &&
        clean_face_loops(c, static_cast<NK_FACE*>(ob), M, parent, pDE) == HR_CANCEL) {
        free_object(ob);
        return HR_CANCEL;
    }
    if (nk_ob_rec(ob) == NK_FACE_ID)
        refresh_loop_boxes(static_cast<NK_FACE*>(ob));
    move_object(ob, M);
    return hand_over(c, parent, pDE, ob);
}

// A closed curve that is one of several of a loop (a full circle followed
// by a seam) is cut in two at its middle, the first half appended to the
// chain: a curve of several splines holds no closed spline.
void split_closed(NK_CURVE** piece, NK_CURVE** chain)
{
    double dom[2];
    if ((*piece)->form <= 0 || nk_domain(*piece, dom) < 0 || !(dom[1] > dom[0]))
        return;
    NK_CURVE* before = nk_crv_split_at(*piece, 0.5 * (dom[0] + dom[1]));
    if (before && before != *piece)
        append_piece(chain, before, 3);
}

// One 141 (or 508) boundary's curves attached without orienting; the
// curves that found no use handed over. HR_CANCEL stops.
int attach_boundary(IGESImport& c, int ptr, int srf_type, const ParamMap& map, void** face,
                    const double* M, HR_IGESDirEntry* parent, int role)
{
    HR_IGESDirEntry* d = nullptr;
    HR_IGESEntity* e = nullptr;
    int rc = read_entry(c.f, ptr, &d, &e);
    if (rc < 0)
        return rc;
    // A boundary met on its own is already the entry being converted.
    std::optional<ChainGuard> guard;
    if (c.chain.empty() || c.chain.back() != d->sequence_number) {
        guard.emplace(c, d);
        if (!guard->ok)
            return HR_UNEXPECTED_VALUE;
    }
    if (d->type == 142) {
        const HR_IGES142& b = e->e142;
        if (!b.curve && !b.count)
            return 0;
        NK_CURVE* c3 = model_space_curve(c, b.curve, 0);
        NK_CURVE* c2 = nullptr;
        if (b.count)
            parameter_curve(c, 1, b.boundaries, &c2);
        if (c2)
            map_param_curve(c2, map);
        rc = AddIGESLoopToFace(srf_type, face, 1, role, &c3, &c2);
        const int hc = hand_over_curve(c, parent, d, c3, M);
        return rc == HR_CANCEL || hc == HR_CANCEL ? HR_CANCEL : 0;
    }
    if (d->type == 508 || d->type == 141) {
        // The curves of a boundary, like the edges of a loop, follow one
        // another round one closed loop: they are chained and attached
        // together (one by one, none of them would close).
        NK_CURVE* c3 = nullptr;
        NK_CURVE* c2 = nullptr;
        bool pcurves = true;
        const bool loop = d->type == 508;
        const int count = loop ? e->e508.count : e->e141.count;
        for (int i = 0; i < count; i++) {
            if (loop && e->e508.elements[i].is_vertex)
                continue;
            const int curve = loop ? e->e508.elements[i].curve : e->e141.elements[i].curve;
            const int reversed =
                loop ? e->e508.elements[i].reversed : e->e141.elements[i].reversed;
            const int k = loop ? e->e508.elements[i].k : e->e141.elements[i].k;
            const int32_t* pcrv = loop ? e->e508.elements[i].pcurves : e->e141.elements[i].pcurves;
            NK_CURVE* m3 = model_space_curve(c, curve, reversed);
            if (m3 && count > 1)
                split_closed(&m3, &c3);
            if (m3)
                append_piece(&c3, m3, 3);
            NK_CURVE* p2 = nullptr;
            if (k > 0)
                parameter_curve(c, k, pcrv, &p2);
            if (!p2)
                pcurves = false;
            else {
                // A loop's parameter curves are written in the loop's
                // direction already (a seam edge used twice, once each way,
                // has one curve on each side of the seam, each running the
                // way the loop does); only a boundary's follow their model
                // space curve.
                if (reversed && !loop) {
                    double dom[2];
                    const bool have = nk_domain(p2, dom) >= 0;
                    nk_crv_rev(p2);
                    if (have)
                        nk_crv_reparam(p2, dom[0], dom[1]);
                }
                append_piece(&c2, p2, 2);
            }
        }
        if (!pcurves)
            free_object(std::exchange(c2, nullptr));
        if (c3)
            finish_composite(c3);
        if (c2) {
            finish_composite(c2);
            map_param_curve(c2, map);
        }
        rc = AddIGESLoopToFace(srf_type, face, 1, role, &c3, &c2);
        const int hc = hand_over_curve(c, parent, d, c3, M);
        return rc == HR_CANCEL || hc == HR_CANCEL ? HR_CANCEL : 0;
    }
    return HR_UNEXPECTED_VALUE;
}

// The model-space curves of a trimmed surface's boundaries.
std::vector<int> boundary_curves(IGESImport& c, const HR_IGESBounded& b)
{
    std::vector<int> out;
    for (int i = 0; i < b.count; i++) {
        HR_IGESDirEntry* d = nullptr;
        HR_IGESEntity* e = nullptr;
        if (read_entry(c.f, b.boundaries[i], &d, &e) < 0)
            continue;
        if (d->type == 142 && e->e142.curve)
            out.push_back(e->e142.curve);
        else if (d->type == 141)
            for (int k = 0; k < e->e141.count; k++)
                out.push_back(e->e141.elements[k].curve);
        else if (d->type == 508)
            for (int k = 0; k < e->e508.count; k++)
                if (!e->e508.elements[k].is_vertex)
                    out.push_back(e->e508.elements[k].curve);
    }
    return out;
}

// A cylindrical or conical surface entity (192, 194) has no height of its
// own: its side surface is built over the extent of the face's loops
// along its axis. 0 with the surface, or a negative code.
int analytic_face_surface(IGESImport& c, const HR_IGESBounded& b, HR_IGESDirEntry* d,
                          HR_IGESEntity* e, void** ob)
{
    HR_Frustrum fr = e->frustrum;
    const double A[3] = {fr.xform[2], fr.xform[6], fr.xform[10]};
    const double O[3] = {fr.xform[3], fr.xform[7], fr.xform[11]};
    double z0 = 1e300, z1 = -1e300;
    for (int ptr : boundary_curves(c, b)) {
        void* crv = nullptr;
        double lo[3], hi[3];
        if (referenced_curve(c, ptr, &crv) == 0 && nk_ob_box_pts(crv, lo, hi) >= 0)
            for (int k = 0; k < 8; k++) {
                double z = 0.0;
                for (int i = 0; i < 3; i++)
                    z += ((k >> i) & 1 ? hi[i] : lo[i]) * A[i] - O[i] * A[i];
                z0 = std::min(z0, z);
                z1 = std::max(z1, z);
            }
        free_object(crv);
    }
    if (!(z1 > z0))
        return HR_NOT_SUPPORTED;
    if (d->type == 194) {
        // Radius r at the location, narrowing to the apex at the record's
        // height.
        const double r = fr.rx[0], apex = fr.height;
        z1 = std::min(z1, apex);
        if (!(z1 > z0) || !(apex > 0.0))
            return HR_NOT_SUPPORTED;
        fr.rx[0] = fr.ry[0] = r * (1.0 - z0 / apex);
        fr.rx[1] = fr.ry[1] = r * (1.0 - z1 / apex);
    }
    for (int i = 0; i < 3; i++)
        fr.xform[4 * i + 3] = O[i] + z0 * A[i];
    fr.height = z1 - z0;
    NK_SURFACE* srf = nullptr;
    const int rc = HR_ConvertFrustrumToNK_SURFACE(&fr, &srf);
    if (rc < 0)
        return rc;
    if (!srf)
        return HR_NOT_SUPPORTED;
    // The face's parameter curves are written in the cylinder's own
    // parameters: the angle about the axis in degrees from the reference
    // direction, and the distance along the axis from the location. The
    // surface takes that domain (the turn from 0 to 360, the height from
    // z0 to z1), so that the curves' ends, on the seam and on the rims,
    // land on its edges exactly.
    if (d->type == 192 && (srf->formu > 0) != (srf->formv > 0)) {
        const int turn = srf->formu > 0 ? 0 : 1;
        nk_srf_reparam(srf, turn, 0.0, 360.0);
        nk_srf_reparam(srf, 1 - turn, z0, z1);
    }
    move_object(srf, e->xform);
    *ob = srf;
    return 0;
}

int ConvertIGESTrimmedSurface(IGESImport& c, HR_IGESDirEntry* parent, int reverse,
                              const double* PM, HR_IGESDirEntry* pDE, HR_IGESEntity* e)
{
    HR_Xform M;
    chain_xform(PM, e->xform, M);
    const HR_IGESBounded& b = e->bounded;
    void* ob = nullptr;
    int srf_type = 0;
    HR_IGESDirEntry* sd = nullptr;
    HR_IGESEntity* se = nullptr;
    int rc = read_entry(c.f, b.surface, &sd, &se);
    if (rc < 0)
        return rc;
    if (sd->type == 192 || sd->type == 194) {
        srf_type = sd->type;
        rc = analytic_face_surface(c, b, sd, se, &ob);
    } else {
        rc = trimmed_base(c, b.surface, &ob, &srf_type);
    }
    if (rc < 0)
        return rc;
    const ParamMap map = reparam_by_length(ob);
    for (int i = 0; i < b.count; i++) {
        int role = 0;
        if (b.type == 144)
            role = (i == 0 && b.boundary_kind == 1) ? 1 : 2;
        else if (b.type == 510)
            role = (i == 0 && b.boundary_kind == 1) ? 1 : 2;
        HR_IGESDirEntry* d = nullptr;
        HR_IGESEntity* be = nullptr;
        if (read_entry(c.f, b.boundaries[i], &d, &be) < 0)
            continue;
        const int want = b.type == 144 ? 142 : b.type == 143 ? 141 : 508;
        if (d->type != want)
            continue;
        rc = attach_boundary(c, b.boundaries[i], srf_type, map, &ob, M, parent ? parent : pDE,
                             role);
        if (rc == HR_CANCEL) {
            free_object(ob);
            return rc;
        }
    }
    return FinishIGESFace(c, reverse, ob, M, parent, pDE);
}

// A 141 or 142 met on its own: its surface trimmed by it.
int ConvertIGESBoundaryAlone(IGESImport& c, int reverse, const double* PM,
                             HR_IGESDirEntry* parent, HR_IGESDirEntry* pDE, HR_IGESEntity* e)
{
    HR_Xform M;
    chain_xform(PM, e->xform, M);
    const int sptr = pDE->type == 141 ? e->e141.surface : e->e142.surface;
    void* ob = nullptr;
    int srf_type = 0;
    int rc = trimmed_base(c, sptr, &ob, &srf_type);
    if (rc < 0)
        return rc > -32100 ? HR_UNEXPECTED_VALUE : rc;
    const ParamMap map = reparam_by_length(ob);
    rc = attach_boundary(c, pDE->sequence_number, srf_type, map, &ob, M, parent ? parent : pDE,
                         pDE->type == 142 ? 1 : 0);
    if (rc == HR_CANCEL) {
        free_object(ob);
        return rc;
    }
    return FinishIGESFace(c, reverse, ob, M, parent, pDE);
}

// Members of 184, 186, 402, 514 and 308 converted one by one.
int convert_member(IGESImport& c, int reverse, const double* M, int ptr,
                   HR_IGESDirEntry* parent)
{
    HR_IGESDirEntry* d = nullptr;
    HR_IGESEntity* e = nullptr;
    if (read_entry(c.f, ptr, &d, &e) < 0)
        return 0;  // unreadable members are skipped
    return ConvertIGESEntity(c, reverse, M, d, e, parent);
}

// A member of a group or a subfigure, counted against the file's budget,
// with the cancel poll every 64 members: nested references multiply, and
// the conversion must be able to stop inside them. HR_CANCEL stops it.
int convert_counted_member(IGESImport& c, int reverse, const double* M, int ptr,
                           HR_IGESDirEntry* parent)
{
    HR_IGESRFile* f = c.f;
    ++f->members_converted;
    if (HR_IGESR_BudgetReached(f))
        return HR_CANCEL;
    if ((f->members_converted & 63) == 0 && HR_CheckCancel() != 0)
        return HR_CANCEL;
    return convert_member(c, reverse, M, ptr, parent);
}

// The faces of a shell as they are finished; everything else goes on to
// the caller's function.
struct ShellFace {
    NK_FACE* face;
    HR_IGESDirEntry* attr;
    HR_IGESDirEntry* pDE;
    int level;
    double rgb[3];
};

struct ShellFaces {
    IGESImport* outer;
    std::vector<ShellFace> faces;
};

int collect_face(HR_IGESRFile* f, void* user, HR_IGESDirEntry* attr, HR_IGESDirEntry* pDE,
                 int level, const double* rgb, void* ob)
{
    ShellFaces* sf = static_cast<ShellFaces*>(user);
    if (ob && nk_ob_rec(ob) == NK_FACE_ID) {
        sf->faces.push_back({static_cast<NK_FACE*>(ob), attr, pDE, level, {rgb[0], rgb[1], rgb[2]}});
        return 0;
    }
    return sf->outer->fn(f, sf->outer->user, attr, pDE, level, rgb, ob);
}

// The open tedges of a face that run along one another the opposite way
// (the two sides of a seam) made twins.
void pair_seams(NK_FACE* face, double tol)
{
    std::vector<NK_TEDGE*> open;
    for_each_te(face, [&](NK_TEDGE* te) {
        if (!te->twin && te->edge)
            open.push_back(te);
    });
    for (size_t i = 0; i < open.size(); i++)
        for (size_t j = i + 1; j < open.size() && !open[i]->twin; j++) {
            if (open[j]->twin || nk_te_pair_sense(open[i], open[j]) != -1)
                continue;
            int err = 0;
            nk_te_pair_overlap(open[i], open[j], tol, &err);
        }
}

// Copies of the faces sewn into one shell along their coincident edges:
// null unless every face joins and the shell passes the kernel's check.
NK_SHELL* sew_faces(const std::vector<ShellFace>& faces)
{
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    NK_SHELL* sh = nullptr;
    std::vector<NK_FACE*> left;
    for (const ShellFace& f : faces) {
        NK_FACE* copy = static_cast<NK_FACE*>(nk_copy(f.face));
        if (!copy) {
            free_object(sh);
            for (NK_FACE* l : left)
                free_object(l);
            return nullptr;
        }
        pair_seams(copy, tol);
        if (!sh) {
            sh = nk_faces_to_sh(copy);
            if (!sh) {
                free_object(copy);
                return nullptr;
            }
            continue;
        }
        left.push_back(copy);
    }
    // A face that pairs with none of the shell's yet may pair once its
    // neighbours are in: passes until one adds nothing.
    for (bool added = true; added && !left.empty();) {
        added = false;
        for (size_t i = 0; i < left.size();) {
            int err = 0;
            if (nk_sh_add_face(sh, left[i], 2.0 * tol, &err) != 0) {
                left.erase(left.begin() + (std::ptrdiff_t)i);
                added = true;
            } else {
                ++i;
            }
        }
    }
    for (NK_FACE* f : left)
        free_object(f);
    nk_set_sh_box(sh);
    nk_set_sh_outer(sh);
    if (!left.empty() || nk_check(sh) != 0) {
        free_object(sh);
        return nullptr;
    }
    return sh;
}

// A B-rep shell (514): its faces, each converted as a face of its own, sewn
// into one shell; when they do not make one, the faces go on one by one.
int convert_shell(IGESImport& c, int reverse, const double* M, HR_IGESDirEntry* pDE,
                  HR_IGESEntity* e, HR_IGESDirEntry* parent)
{
    const HR_IGESSolids& s = e->solids;
    ShellFaces sf = {&c, {}};
    IGESImport sub = {c.f, &sf, collect_face, c.chain};
    int rc = 0;
    for (int i = 0; i < s.count && rc == 0; i++) {
        const int r = convert_member(sub, s.flags[i] ? !reverse : reverse, M, s.items[i], pDE);
        if (r == HR_CANCEL || r > 0)
            rc = r;
    }
    NK_SHELL* sh = rc == 0 && sf.faces.size() > 1 ? sew_faces(sf.faces) : nullptr;
    if (sh) {
        for (ShellFace& f : sf.faces)
            free_object(f.face);
        return hand_over(c, parent, pDE, sh);
    }
    for (ShellFace& f : sf.faces) {
        if (rc == 0)
            rc = c.fn(c.f, c.user, f.attr, f.pDE, f.level, f.rgb, f.face);
        else
            free_object(f.face);
    }
    return rc;
}

int ConvertIGESEntity(IGESImport& c, int reverse, const double* PM, HR_IGESDirEntry* pDE,
                      HR_IGESEntity* e, HR_IGESDirEntry* parent)
{
    if (!is_geometry_type(pDE->type))
        return 0;
    ChainGuard guard(c, pDE);
    if (!guard.ok)
        return HR_UNEXPECTED_VALUE;
    void* ob = nullptr;
    const int rc = convert_geometry(c, PM, pDE, e, &ob);
    if (rc == 0 && ob)
        return hand_over(c, parent, pDE, ob);
    if (rc != 1)
        return rc;
    HR_Xform M;
    chain_xform(PM, e->xform, M);
    switch (pDE->type) {
    case 141:
    case 142: return ConvertIGESBoundaryAlone(c, reverse, PM, parent, pDE, e);
    case 143:
    case 144:
    case 510: return ConvertIGESTrimmedSurface(c, parent, reverse, PM, pDE, e);
    case 514: return convert_shell(c, reverse, M, pDE, e, parent);
    case 184: {
        const HR_IGESSolids& s = e->solids;
        for (int i = 0; i < s.count; i++) {
            HR_Xform MM;
            std::memcpy(MM, M, sizeof MM);
            int rev = reverse;
            if (pDE->type == 184 && s.flags[i]) {
                HR_IGESDirEntry* td = nullptr;
                HR_IGESEntity* te = nullptr;
                if (read_entry(c.f, s.flags[i], &td, &te) == 0 && td->type == 124) {
                    HR_Xform T, R;
                    HR_MultiplyXform(te->xform, te->e124.matrix, T);
                    HR_MultiplyXform(M, T, R);
                    std::memcpy(MM, R, sizeof MM);
                }
            } else if (pDE->type == 514 && s.flags[i]) {
                rev = !rev;
            }
            // A stop asked for (a cancel, or the caller's function) ends
            // the walk; a member that cannot be converted does not take
            // the others with it.
            const int r = convert_member(c, rev, MM, s.items[i], pDE);
            if (r == HR_CANCEL || r > 0)
                return r;
        }
        return 0;
    }
    case 186: {
        const HR_IGESSolids& s = e->solids;
        for (int i = 0; i < s.count; i++)
            if (convert_member(c, s.flags[i] ? !reverse : reverse, M, s.items[i], pDE) ==
                HR_CANCEL)
                return HR_CANCEL;
        return 0;
    }
    case 402:
        for (int i = 0; i < e->pointers.count; i++)
            if (convert_counted_member(c, reverse, M, e->pointers.de[i], pDE) == HR_CANCEL)
                return HR_CANCEL;
        return 0;
    case 408: {
        HR_IGESDirEntry* dd = nullptr;
        HR_IGESEntity* de = nullptr;
        if (read_entry(c.f, e->e408.subfigure, &dd, &de) < 0 || dd->type != 308)
            return HR_UNEXPECTED_VALUE;
        HR_Xform Tr, S, A, B, Mi;
        HR_GetTranslationXform(e->e408.translation, Tr);
        const double origin[3] = {0, 0, 0};
        HR_GetScaleXform(e->e408.scale, origin, S);
        HR_MultiplyXform(Tr, e->xform, A);
        HR_MultiplyXform(A, S, B);
        HR_MultiplyXform(B, de->xform, A);
        chain_xform(PM, A, Mi);
        ChainGuard dguard(c, dd);
        if (!dguard.ok)
            return HR_UNEXPECTED_VALUE;
        for (int i = 0; i < de->e308.count; i++)
            if (convert_counted_member(c, reverse, Mi, de->e308.de[i], pDE) == HR_CANCEL)
                return HR_CANCEL;
        return 0;
    }
    default: return HR_NOT_SUPPORTED;
    }
}

}  // namespace

int HR_ConvertIGESEntityToNK(HR_IGESRFile* pIGESRfile, HR_IGESDirEntry* pDE, void* user,
                             HR_IGESImportFunction UserFunction)
{
    if (!pIGESRfile)
        return illegal(4687, "ILLEGAL INPUT: (pIGESRfile != NULL) failed");
    if (!(pIGESRfile->DE_count > 0))
        return illegal(4688, "ILLEGAL INPUT: (pIGESRfile->DE_count > 0) failed");
    if (!pDE)
        return illegal(4689, "ILLEGAL INPUT: (pDE != NULL) failed");
    if (!UserFunction)
        return illegal(4690, "ILLEGAL INPUT: (UserFunction) failed");
    if (!is_geometry_type(pDE->type))
        return 0;
    HR_IGESEntity* e = nullptr;
    const int rc = HR_IGESR_GetEntity(pIGESRfile, pDE, &e);
    if (rc < 0)
        return rc;
    if (!e)
        return 1;
    IGESImport c = {pIGESRfile, user, UserFunction, {}};
    return ConvertIGESEntity(c, 0, nullptr, pDE, e, nullptr);
}
