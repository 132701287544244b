// nk_q_sh: questions about the topology of faces and shells: the open
// tedges that leave a shell unclosed, points on edges, loops that are a
// surface's rectangle, and whether a point lies inside a closed shell (by
// the parity of a ray's crossings with its faces).
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_face_pt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

int nk_face_unpaired_te(NK_FACE* face, int first_only)
{
    // Asked for every face of a shell at every point-in-shell query and
    // every boolean: the rings are walked in place, at most as far as
    // nk_face_tedges would gather them.
    if (!face)
        return 0;
    const long kLimit = 1000000;
    int n = 0;
    long nb = 0;
    for (NK_BOUNDARY* b = face->bnd0; b && nb < kLimit; ++nb) {
        long nt = 0;
        bool broken = false;
        for (NK_TEDGE* te = b->te0; te && nt < kLimit; ++nt) {
            // A tedge without an edge of its own lies along a pole or waits
            // for a twin's curve: only one that carries a curve alone leaves
            // a hole.
            if (te->edge && !te->twin) {
                ++n;
                if (first_only)
                    return 1;
            }
            te = te->next;
            if (!te) {
                broken = true;
                break;
            }
            if (te == b->te0)
                break;
        }
        if (broken || nt >= kLimit)
            break;
        b = b->next;
        if (!b || b == face->bnd0)
            break;
    }
    return n;
}

int nk_sh_unpaired_te(NK_SHELL* sh, int first_only)
{
    if (!sh)
        return 0;
    int n = 0;
    nk_ring_each(sh->face0, [&](void* f) {
        if (first_only > 0 && n > 0)
            return 0;
        n += nk_face_unpaired_te((NK_FACE*)f, first_only > 0);
        return 0;
    });
    return first_only > 0 && n > 0 ? 1 : n;
}

int nk_q_te_slit(NK_TEDGE* te)
{
    int err = 0;
    if (!te || !te->twin)
        return 0;
    return nk_te_gcon(te, &err) == -2 && te->twin->owner == te->owner ? 1 : 0;
}

// Orientation of a loop from its lowest (or leftmost) crossing with a line
// through its box: at the lowest point a counter-clockwise loop runs
// towards increasing u, at its leftmost point towards decreasing v. A line
// that meets the loop at a vertex or along a spline moves towards the box's
// minimum and the test is tried again.
int nk_bnd_cw_test(NK_BOUNDARY* bnd, int* err)
{
    constexpr int kRoutine = 7760;
    constexpr double kFloor = 1e-9;
    constexpr double kSplit = 0.65717610598;
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!bnd)
        return -2;
    auto fail = [&](int e) {
        nk_err_hook(kRoutine, e, 904, 2, err);
        return 1;
    };
    if (!bnd->box)
        nk_set_bnd_box(bnd);
    const NK_MMBOX* box = bnd->box;
    if (!box || !box->min || !box->max)
        return -1;
    const double umin = box->min[0], vmin = box->min[1];
    double ru = box->max[0] - umin, rv = box->max[1] - vmin;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (ru < kFloor && rv < kFloor)
            return fail(2);
        const bool uline = rv < ru;
        NK_TEDGE* te = nullptr;
        double t = 0;
        int end = 0;
        int r;
        if (uline) {
            double best = box->max[1] + 1;
            r = nk_bnd_ucut_low(umin + kSplit * ru, bnd, kFloor, &best, &te, &t, &end, err);
        } else {
            double best = box->max[0] + 1;
            r = nk_bnd_vcut_low(vmin + kSplit * rv, bnd, kFloor, &best, &te, &t, &end, err);
        }
        if (*err)
            return fail(1);
        if (r != 1 || !te)
            return -1;
        if (end > 0) {
            (uline ? ru : rv) *= kSplit;
            continue;
        }
        double P[NK_MAX_DIM], D[NK_MAX_DIM];
        if (nk_eval_crv_d1(t, te->pedge, P, D) < 0)
            return fail(1);
        if (uline)
            return D[0] <= 0 ? 1 : 0;
        return D[1] >= 0 ? 1 : 0;
    }
    return fail(3);
}

int nk_q_sh_outer(NK_BOUNDARY* bnd)
{
    int err = 0;
    return nk_bnd_cw_test(bnd, &err);
}

// ---- points on edges and rectangular loops ----------------------------------

namespace {

// Whether P lies farther than twice d from the box of edge: the edge then
// neither ends nor passes within d of P. The box an edge keeps is read in
// place; a face of many loops is searched so, edge after edge.
bool clear_of(const NK_CURVE* edge, const double* P, double d)
{
    const NK_MMBOX* box = edge->box && nk_box_valid(edge->box) ? edge->box
                                                               : nk_ob_box((void*)edge);
    return edge->dim == 3 && box && nk_box_valid(box) && !nk_box_pt_near(box, P, 4 * d * d, 3);
}

}  // namespace

int nk_bnd_pt_on_edge(const double* P, NK_BOUNDARY* bnd, NK_TE_HIT* hit, int* err)
{
    if (hit)
        hit->te = nullptr;
    if (!P || !bnd || !err)
        return 0;
    NK_TEDGE* te = bnd->te0;
    for (size_t g = 0; te && g < 10000000; ++g) {
        NK_CURVE* edge = nk_te_edge(te);
        if (edge && !clear_of(edge, P, 1e-6)) {
            NK_PT_REC rec{};
            const int on = nk_crv_pt_on_eps(P, edge, 1e-6, &rec, err);
            if (*err)
                return 0;
            if (on > 0) {
                double t = rec.t;
                nk_crv_clamp_t(edge, &t);
                if (hit) {
                    hit->te = te;
                    hit->t = t;
                }
                return t != rec.t ? 2 : 1;
            }
        }
        te = te->next;
        if (te == bnd->te0)
            break;
    }
    return 0;
}

int nk_face_pt_on_edge(const double* P, NK_FACE* face, NK_TE_HIT* hit, int* err)
{
    if (hit)
        hit->te = nullptr;
    if (!face || !err)
        return 0;
    NK_BOUNDARY* b = face->bnd0;
    for (size_t g = 0; b && g < 1000000; ++g) {
        const int r = nk_bnd_pt_on_edge(P, b, hit, err);
        if (r || *err)
            return r;
        b = b->next;
        if (b == face->bnd0)
            break;
    }
    return 0;
}

int nk_te_t_near_end(double t, NK_TEDGE* te)
{
    NK_FACE* face = te && te->owner ? te->owner->owner : nullptr;
    NK_CURVE* c = te ? nk_te_edge(te) : nullptr;
    if (!c && te)
        c = te->pedge;
    double dom[2];
    if (!face || !c || nk_domain(c, dom) != 0)
        return 0;
    const double d0 = std::fabs(t - dom[0]), d1 = std::fabs(t - dom[1]);
    if ((face->flipnorm != 0) == (te->revedge != 0))
        return d0 > d1 ? 1 : 0;
    return d0 <= d1 ? 1 : 0;
}

int nk_q_bnd_rect(NK_BOUNDARY* bnd, NK_SURFACE* srf)
{
    double dom[4];
    if (!bnd || !bnd->te0 || !srf || nk_domain(srf, dom) != 0)
        return 0;
    double C[4][3];
    const double uv[4][2] = {{dom[0], dom[1]}, {dom[2], dom[1]}, {dom[2], dom[3]}, {dom[0], dom[3]}};
    for (int k = 0; k < 4; ++k)
        if (nk_eval_srf_pt(uv[k][0], uv[k][1], srf, C[k]) < 0)
            return 0;
    auto corner = [&](const double* P) {
        // Tested in the order C01, C11, C10, C00.
        for (int k = 3; k >= 0; --k) {
            double s = 0;
            for (int i = 0; i < srf->dim && i < 3; ++i)
                s += std::fabs(P[i] - C[k][i]);
            if (s <= 1e-6)
                return k;
        }
        return -1;
    };
    const bool plain = srf->formu < 1 && srf->formv < 1 && srf->poleu < 1 && srf->polev < 1;
    NK_TEDGE* te = bnd->te0;
    for (int n = 0; n < 4; ++n) {
        NK_CURVE* pe = te->pedge;
        if (!pe || pe->nbs != 1 || !pe->bs0 || pe->bs0->m != 1 || pe->bs0->n != 1)
            return 0;
        NK_CURVE* edge = nk_te_edge(te);
        if (edge) {
            if (edge->nbs != 1 || edge->dim != srf->dim)
                return 0;
            double A[3] = {}, B[3] = {};
            nk_crv_end_pt(edge, 0, A);
            nk_crv_end_pt(edge, 1, B);
            const int a = corner(A), b = corner(B);
            if (a < 0 || b < 0)
                return 0;
            if (plain && !((a + 1) % 4 == b || (b + 1) % 4 == a))
                return 0;
        }
        te = te->next;
        if (te == bnd->te0)
            return 1;
    }
    return 0;  // a fifth tedge
}

int nk_q_face_rect(NK_FACE* face)
{
    if (!face || !face->bnd0 || face->bnd0->next != face->bnd0 || face->bnd0->btype != 0)
        return 0;
    return nk_q_bnd_rect(face->bnd0, face->srf);
}

// ---- points inside shells ----------------------------------------------------

namespace {

constexpr int kPtAttempts = 21;

// The point inside a face that the ray test aims at, with the face's
// normal there: it depends on the face alone, so it is found once.
struct FaceAim {
    int known = 0, found = 0;
    double X[3] = {}, N[3] = {};
};

// A shell's faces as the ray test walks them. keep: the span-box trees of
// their surfaces are kept (trees[k] for faces[k], owned here) for later
// points; else every segment builds and frees its own.
struct ShFaces {
    NK_SHELL* sh = nullptr;
    std::vector<NK_FACE*> faces;
    std::vector<FaceAim> aims;
    std::vector<NK_SPANBOX*> trees;
    bool keep = false;
};

void collect_faces(NK_SHELL* sh, bool keep, ShFaces* s)
{
    s->sh = sh;
    s->keep = keep;
    if (sh->face0)
        nk_ring_each(sh->face0, [&](void* f) {
            s->faces.push_back((NK_FACE*)f);
            return 0;
        });
    s->aims.assign(s->faces.size(), FaceAim{});
    if (keep)
        s->trees.assign(s->faces.size(), nullptr);
}

void free_trees(ShFaces* s)
{
    for (NK_SPANBOX*& t : s->trees)
        t = nk_free_sbx(t);
}

const FaceAim& face_aim(ShFaces& s, size_t k)
{
    FaceAim& a = s.aims[k];
    if (!a.known) {
        NK_FACE* f = s.faces[k];
        double u = 0, v = 0;
        a.found = f->srf && nk_face_inner_uv(f, &u, &v, 1e-18, nullptr) == 1 &&
                  nk_face_nrm(u, v, f, a.X, a.N) >= 0;
        a.known = 1;
    }
    return a;
}

void x_te_face(ShFaces& s, size_t k, NK_TEDGE* te, double tol, NK_TEFXD** pts, int* status,
               int* err)
{
    nk_x_te_fac_bx(te, s.faces[k], tol, pts, status, err, s.keep ? &s.trees[k] : nullptr);
}

// The ray test of a point against a closed shell (its faces in s);
// `undecided` is answered when no attempt succeeds.
int pt_in_faces(const double* P, ShFaces& s, double tol, int undecided)
{
    NK_SHELL* sh = s.sh;
    const std::vector<NK_FACE*>& faces = s.faces;
    if (faces.empty())
        return 0;
    // A point on an edge of the shell: a segment from it that leaves
    // through the neighbouring face does not report its start, which lies
    // on that face's border.
    for (NK_FACE* f : faces) {
        const NK_MMBOX* fb = nk_ob_box(f);
        if (!fb || !nk_box_pt_near(fb, P, 1e-12, 3))
            continue;
        NK_TE_HIT hit{};
        int err = 0;
        if (nk_face_pt_on_edge(P, f, &hit, &err) > 0)
            return -1;
    }
    size_t at = 0;
    double best_c = 0;
    for (size_t k = 0; k < faces.size(); ++k) {
        const NK_MMBOX* fb = nk_ob_box(faces[k]);
        if (!fb)
            continue;
        double C[3];
        nk_box_center(fb, C, 3);
        const double d2 = nk_v_dist_sq(C, P, 3);
        if (k == 0 || d2 < best_c)
            at = k, best_c = d2;
    }
    // The crossing at X itself must count: the margin is the tolerance the
    // intersection works with, never below the distance tolerance.
    const double tol2 = std::max(tol, 1e-6);
    for (int attempt = 0; attempt < kPtAttempts; ++attempt) {
        size_t k = 0;
        const double* X = nullptr;
        bool found = false;
        // A segment lying in the face's tangent plane at its target grazes
        // the face there instead of crossing it (a point in the plane of a
        // face, in the opening of a hole of it): such a face is taken only
        // when no other face has a target the segment crosses.
        for (int graze = 0; graze < 2 && !found; ++graze)
            for (size_t i = 0; i < faces.size() && !found; ++i) {
                k = (at + i) % faces.size();
                const FaceAim& a = face_aim(s, k);
                X = a.X;
                found = a.found && nk_v_dist_sq(P, X, 3) > 1e-12;
                if (found && !graze) {
                    double D[3];
                    nk_v_sub(X, P, D, 3);
                    const double c = nk_v_dot(D, a.N, 3);
                    found = c * c > 1e-6 * nk_v_dot(D, D, 3) * nk_v_dot(a.N, a.N, 3);
                }
            }
        if (!found)
            return undecided;
        NK_CURVE* seg = nk_crv_line(P, X, 3);
        NK_TEDGE* te = seg ? nk_bld_te(nullptr, nullptr, nullptr, seg, 0, 0, -1, 0, nullptr, 0, nullptr)
                           : nullptr;
        if (!te) {
            nk_free_crv(&seg);
            return undecided;
        }
        double best = nk_v_dist_sq(P, X, 3) + 2 * tol2;
        int side = 0;
        size_t bad = faces.size();
        int answer = 2;  // 2: go on
        for (size_t j = 0; j < faces.size() && answer == 2 && bad == faces.size(); ++j) {
            NK_TEFXD* pts = nullptr;
            int status = 0, err = 0;
            x_te_face(s, j, te, tol, &pts, &status, &err);
            // An intersection that failed (the segment runs in a face, or
            // meets it where this kernel cannot yet decide) leaves the
            // crossings unknown: the attempt is made again from elsewhere.
            if (err) {
                bad = j;
            } else if (!status) {
                NK_TEFXD* d = pts;
                for (size_t g = 0; d && g < 1000000; ++g) {
                    const double gd = nk_v_dist_sq(d->P, P, 3);
                    if (gd < 1e-12) {
                        answer = -1;
                        break;
                    }
                    if (gd < best) {
                        best = gd;
                        const int f = d->hits ? d->hits->from : 0;
                        if (f > 2) {
                            bad = j;
                            break;
                        }
                        if (f == 1 || f == 2)
                            side = 0;
                        else if (f < 0)
                            side = 1;
                        // Later faces only count crossings nearer than C.
                        NK_CURVE* cut = nk_crv_line(P, d->P, 3);
                        if (cut) {
                            nk_free_crv(&te->edge);
                            te->edge = cut;
                        }
                    }
                    d = d->next;
                    if (d == pts)
                        break;
                }
            }
            nk_free_tefxd(&pts);
        }
        nk_free((void**)&te);
        if (answer == -1)
            return -1;
        if (bad == faces.size())
            return sh->outer < 0 ? 1 - side : side;
        at = bad == k ? bad + 1 : bad;
    }
    return undecided;
}

// Whether P lies within the shell's box. A point a rounding error outside
// the box may still lie on the shell (a corner of one solid on a face of
// the other): only points farther out than the distance at which a point
// counts as on it are outside.
bool within_sh_box(const double* P, NK_SHELL* sh)
{
    return sh->box && nk_box_pt_near(sh->box, P, 1e-12, 3);
}

int pt_in_sh(const double* P, NK_SHELL* sh, double tol, int undecided)
{
    if (!P || !sh || !sh->face0)
        return 0;
    if (!sh->box)
        nk_set_sh_box(sh);
    if (!within_sh_box(P, sh) || nk_sh_unpaired_te(sh, 1))
        return 0;
    ShFaces s;
    collect_faces(sh, false, &s);
    return pt_in_faces(P, s, tol, undecided);
}

// A shell made ready for placing many points.
struct ShPlace {
    ShFaces faces;
    bool open = false;
};

}  // namespace

int nk_q_pt_in_sh(const double* P, NK_SHELL* sh, double tol)
{
    return pt_in_sh(P, sh, tol, 0);
}

int nk_q_pt_in_sh2(const double* P, NK_SHELL* sh, double tol)
{
    return pt_in_sh(P, sh, tol, -2);
}

int nk_sh_place_new(NK_SHELL* sh, void** ctx)
{
    if (!ctx)
        return -1;
    *ctx = nullptr;
    if (!sh)
        return -1;
    if (!sh->box)
        nk_set_sh_box(sh);
    ShPlace* c = new (std::nothrow) ShPlace;
    if (!c)
        return -1;
    collect_faces(sh, true, &c->faces);
    c->open = nk_sh_unpaired_te(sh, 1) != 0;
    *ctx = c;
    return 0;
}

int nk_sh_place_free(void** ctx)
{
    if (!ctx || !*ctx)
        return 0;
    ShPlace* c = (ShPlace*)*ctx;
    free_trees(&c->faces);
    delete c;
    *ctx = nullptr;
    return 0;
}

int nk_q_pt_in_sh_ctx(const double* P, void* ctx, double tol)
{
    ShPlace* c = (ShPlace*)ctx;
    if (!P || !c)
        return -2;
    if (!within_sh_box(P, c->faces.sh) || c->open)
        return 0;
    return pt_in_faces(P, c->faces, tol, -2);
}

int nk_sh_place_x_te(void* ctx, int k, NK_TEDGE* te, double tol, NK_TEFXD** pts, int* status,
                     int* err)
{
    ShPlace* c = (ShPlace*)ctx;
    if (pts)
        *pts = nullptr;
    if (!c || k < 0 || (size_t)k >= c->faces.faces.size())
        return -1;
    x_te_face(c->faces, (size_t)k, te, tol, pts, status, err);
    return 0;
}

int nk_sh_any_pt(NK_SHELL* sh, double* P)
{
    NK_FACE* f = sh ? sh->face0 : nullptr;
    NK_BOUNDARY* b = f ? f->bnd0 : nullptr;
    NK_TEDGE* te = b ? b->te0 : nullptr;
    if (!te || !P)
        return 0;
    NK_CURVE* edge = nk_te_edge(te);
    if (edge && edge->bs0) {
        nk_bs_end_pt(edge->bs0, 0, P);
        return 1;
    }
    if (!te->pedge || !te->pedge->bs0 || !f->srf)
        return 0;
    double uv[3] = {};
    nk_bs_end_pt(te->pedge->bs0, 0, uv);
    return nk_eval_srf_pt(uv[0], uv[1], f->srf, P) >= 0 ? 1 : 0;
}

int nk_sh_sides(NK_SHELL* sh, NK_SHELL* o, double tol)
{
    if (!sh || !o || !sh->face0 || !o->face0 || nk_sh_unpaired_te(o, 1))
        return 4;
    int sides = 0;
    auto place = [&](const double* P) {
        const int r = nk_q_pt_in_sh2(P, o, tol);
        sides |= r == 1 ? 1 : r == 0 ? 2 : r == -1 ? 0 : 4;
    };
    std::vector<std::array<double, 3>> seen;
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr) {
        double u = 0, v = 0, P[3];
        if (!f->srf || nk_face_inner_uv(f, &u, &v, 1e-18, nullptr) != 1 ||
            nk_eval_srf_pt(u, v, f->srf, P) < 0)
            sides |= 4;
        else
            place(P);
        // The vertices, each once: a solid that crosses the other without
        // the crossing being found shows it most often at a corner.
        for (NK_BOUNDARY* b = f->bnd0; b; b = b->next != f->bnd0 ? b->next : nullptr)
            for (NK_TEDGE* te = b->te0; te; te = te->next != b->te0 ? te->next : nullptr) {
                NK_CURVE* edge = nk_te_edge(te);
                if (!edge)
                    continue;
                for (int end = 0; end < 2; ++end) {
                    std::array<double, 3> Q{};
                    nk_crv_end_pt(edge, end, Q.data());
                    const bool again = std::any_of(seen.begin(), seen.end(), [&](const auto& X) {
                        return nk_v_dist_sq(X.data(), Q.data(), 3) < 1e-24;
                    });
                    if (!again) {
                        seen.push_back(Q);
                        place(Q.data());
                    }
                }
            }
    }
    return sides;
}

int nk_sh_in_sh(NK_SHELL* a, NK_SHELL* b, double tol)
{
    if (!a || !b)
        return 0;
    for (NK_SHELL* s : {a, b})
        if (!s->box)
            nk_set_sh_box(s);
    double Pa[3], Pb[3];
    if (a->box && b->box && nk_box_near(a->box, b->box, 0.0, 3) && nk_sh_any_pt(a, Pa) &&
        nk_q_pt_in_sh(Pa, b, tol) == 1)
        return 2;
    if (nk_sh_any_pt(b, Pb) && nk_q_pt_in_sh(Pb, a, tol) == 1)
        return 1;
    return 0;
}
