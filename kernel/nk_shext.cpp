// nk_shext: closed shells built directly. nk_face_extrude sweeps a lone
// face along a vector into a prism-like solid: the face is the bottom, a
// translated copy the top, and every edge of the face's loops sweeps a side
// face twinned with the bottom, the top and its neighbours. The outer flag
// of a closed shell comes from the parity of the crossings of a segment
// cast from a point inside one of its faces along the face's normal.
#include "kernel/nk_o_int.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The side-th tedge of a loop.
static NK_TEDGE* loop_te(NK_BOUNDARY* b, int side)
{
    NK_TEDGE* te = b->te0;
    for (int k = 0; k < side; ++k)
        te = te->next;
    return te;
}

// 0 when the face may be swept by V: a lone, ownerless face whose tedges
// have no twins and whose tolerances are small against |V|.
static int sweepable(NK_FACE* f, double L)
{
    if (f->owner || (f->next && f->next != f) || (f->prev && f->prev != f))
        return -1;
    double tol = 1e-6;
    NK_BOUNDARY* b0 = f->bnd0;
    NK_BOUNDARY* b = b0;
    do {
        if (!b || !b->te0)
            return -1;
        NK_TEDGE* te = b->te0;
        do {
            if (te->twin)
                return -1;
            tol = std::max({tol, te->e_tol, te->pe_tol});
            te = te->next;
        } while (te && te != b->te0);
        b = b->next;
    } while (b && b != b0);
    return 2 * tol >= L ? -1 : 0;
}

// The side face swept from the loop tedge H (its copy K in the top face)
// along D by L, flipnorm s, linked at the end of the ring of first. The
// side-1 tedge is returned through *side1, side 3 through *side3.
static NK_FACE* side_face(NK_TEDGE* H, NK_TEDGE* K, const double* D, double L, int s,
                          NK_FACE* first, NK_TEDGE** side1, NK_TEDGE** side3)
{
    NK_SPLINE* C = nk_crv_to_bs(H->edge);
    if (!C)
        return nullptr;
    if (H->revedge)
        nk_bs_rev(C);
    double dom[2];
    NK_SPLINE* B = nk_bs_copy(C, nullptr, nullptr);
    double V[3];
    nk_v_scale(L, D, V, 3);
    NK_SURFACE* R = nullptr;
    if (B && nk_domain(C, dom) == 0 && nk_translate(B, V) == 0)
        R = nk_srf_rul(C, B, 0.0, L, 1);
    nk_bs_free(&C);
    nk_bs_free(&B);
    if (!R)
        return nullptr;
    NK_BOUNDARY* bnd = nk_bld_bnd_srf(R, 0);
    NK_CURVE* edge = nullptr;
    if (bnd) {
        NK_SPLINE* iso = (NK_SPLINE*)nk_split2(R, dom[1], 1);
        edge = iso ? nk_bs_to_crv(iso) : nullptr;
    }
    if (!edge) {
        if (bnd)
            nk_free_te_ring(&bnd->te0);
        nk_free_bnd(&bnd);
        nk_free_srf(&R);
        return nullptr;
    }
    NK_TEDGE* t[4];
    for (int k = 0; k < 4; ++k) {
        t[k] = loop_te(bnd, k);
        t[k]->mono = 1;
        t[k]->e_tol = t[k]->pe_tol = 0;
    }
    t[0]->revedge = H->revedge ? 1 : 0;
    t[0]->gcon = 0;
    t[1]->edge = edge;
    t[1]->revedge = 0;
    t[1]->gcon = -1;
    t[2]->revedge = 1 - t[0]->revedge;
    nk_crv_reparam(t[2]->pedge, -dom[1], -dom[0]);
    t[2]->gcon = 0;
    t[3]->revedge = 1;
    nk_crv_reparam(t[3]->pedge, -L, 0);
    t[3]->gcon = -1;
    nk_set_bnd_box(bnd);
    NK_FACE* f = nk_bld_face(first, nullptr, nullptr, R, s, 0, bnd);
    if (!f) {
        nk_free_te_ring(&bnd->te0);
        nk_free_bnd(&bnd);
        nk_free_srf(&R);
        return nullptr;
    }
    nk_set_face_box(f);
    t[0]->twin = H;
    H->twin = t[0];
    t[2]->twin = K;
    K->twin = t[2];
    H->gcon = K->gcon = 0;
    *side1 = t[1];
    *side3 = t[3];
    return f;
}

NK_SHELL* nk_face_extrude(NK_FACE** face, const double* V)
{
    if (!face || !*face || !V || nk_ob_rec(*face) != NK_FACE_ID)
        return nullptr;
    NK_FACE* f = *face;
    const double L = nk_v_len(V, 3);
    double dom[4], N[3];
    if (!(L > 0) || !std::isfinite(L) || !f->srf || !f->bnd0 || sweepable(f, L) != 0 ||
        nk_domain(f, dom) != 0 ||
        nk_eval2_nrm((dom[0] + dom[2]) / 2, (dom[1] + dom[3]) / 2, f, 1, N) < 0)
        return nullptr;
    if (f->flipnorm)
        nk_v_scale(-1.0, N, N, 3);
    const int s = f->flipnorm ? 0 : 1;
    double D[3];
    nk_v_scale(1.0 / L, V, D, 3);

    NK_FACE* top = (NK_FACE*)nk_copy(f);
    if (!top)
        return nullptr;
    if (nk_translate(top, V) != 0) {
        nk_free_face(&top);
        return nullptr;
    }
    top->flipnorm = f->flipnorm ? 0 : 1;
    // The face and its copy form a ring of two.
    f->next = f->prev = top;
    top->next = top->prev = f;
    *face = nullptr;

    bool ok = true;
    NK_BOUNDARY* b = f->bnd0;
    NK_BOUNDARY* bk = top->bnd0;
    do {
        NK_TEDGE* first_side3 = nullptr;
        NK_TEDGE* last_side1 = nullptr;
        int n = 0;
        NK_TEDGE* H = b->te0;
        NK_TEDGE* K = bk->te0;
        do {
            if (H->edge) {
                NK_TEDGE *s1 = nullptr, *s3 = nullptr;
                if (!side_face(H, K, D, L, s, f, &s1, &s3)) {
                    ok = false;
                    break;
                }
                if (last_side1) {
                    s3->twin = last_side1;
                    last_side1->twin = s3;
                } else {
                    first_side3 = s3;
                }
                last_side1 = s1;
                ++n;
            }
            H = H->next;
            K = K->next;
        } while (H != b->te0);
        if (!ok || n == 0) {
            ok = false;
            break;
        }
        // The first side face of the loop closes on the last one.
        first_side3->twin = last_side1;
        last_side1->twin = first_side3;
        b = b->next;
        bk = bk->next;
    } while (b != f->bnd0);

    if (ok) {
        NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, nk_v_dot(N, D, 3) > 0 ? -1 : 1, f);
        if (sh) {
            nk_set_sh_box(sh);
            return sh;
        }
    }
    // The face was taken; what has been built goes with it.
    nk_free_face_ring(&f);
    return nullptr;
}

// ---- the outer flag of a closed shell ----------------------------------------

namespace {

constexpr int kOuterAttempts = 21;
constexpr double kCrossTol = 1e-5;  // ten times the distance tolerance

// 1 when (u, v) and four points around it, a small fraction of the loop's
// size away, all lie strictly inside the face: a crossing that near the
// face's border might be met again on the neighbouring face, or missed.
bool well_inside(NK_FACE* f, const double* uv)
{
    int on = 0;
    if (nk_q_uv_in_face(f, uv[0], uv[1], &on) != 1 || on)
        return false;
    const NK_MMBOX* box = f->bnd0 ? nk_ob_box(f->bnd0) : nullptr;
    if (!box)
        return false;
    const double du = 1e-7 * (box->max[0] - box->min[0]), dv = 1e-7 * (box->max[1] - box->min[1]);
    const double off[4][2] = {{du, 0}, {-du, 0}, {0, dv}, {0, -dv}};
    for (const auto& o : off)
        if (nk_q_uv_in_face(f, uv[0] + o[0], uv[1] + o[1], &on) != 1 || on)
            return false;
    return true;
}

// Crossings of the segment P -> P + D with the faces, P itself (inside
// faces[start]) counted once. -1 when a crossing touches, runs along a
// surface or lies at a face's border (*bad the face met), -2 when an
// intersection failed.
int count_crossings(const std::vector<NK_FACE*>& faces, size_t start, const double* P,
                    const double* D, size_t* bad)
{
    double Q[3];
    nk_v_add(P, D, Q, 3);
    NK_CURVE* seg = nk_crv_line(P, Q, 3);
    if (!seg)
        return -2;
    int count = 1;
    for (size_t k = 0; k < faces.size() && count > 0; ++k) {
        NK_XCS_HEADER hdr{};
        hdr.rec = NK_XCS_HEADER_ID;
        hdr.eps = kCrossTol;
        hdr.crv = seg;
        hdr.srf = faces[k]->srf;
        int err = 0;
        nk_x_cs_eps(&hdr, &err);
        if (err) {
            count = -2;
        } else {
            for (NK_CSXD* r = hdr.csxd0; r;) {
                if (!(k == start && r->t <= kCrossTol)) {
                    if (r->parallel || r->from == 0 || r->to == 0) {
                        count = -1;
                    } else {
                        int on = 0;
                        const int in = nk_q_uv_in_face(faces[k], r->uv[0], r->uv[1], &on);
                        if (in < 0 || on || (in == 1 && !well_inside(faces[k], r->uv)))
                            count = -1;
                        else if (in == 1)
                            ++count;
                    }
                    if (count < 0) {
                        *bad = k;
                        break;
                    }
                }
                r = r->next;
                if (r == hdr.csxd0)
                    break;
            }
        }
        nk_free_csxd(&hdr.csxd0);
    }
    nk_free_crv(&seg);
    return count;
}

}  // namespace

int nk_set_sh_outer(NK_SHELL* sh)
{
    if (!sh)
        return 0;
    if (!sh->face0 || nk_sh_unpaired_te(sh, 1)) {
        sh->outer = 0;
        return 0;
    }
    if (sh->outer != 0)
        return sh->outer;
    std::vector<NK_FACE*> faces;
    if (nk_ring_each(sh->face0, [&](void* f) {
            faces.push_back((NK_FACE*)f);
            return ((NK_FACE*)f)->srf ? 0 : -1;
        }) != 0)
        return 0;
    if (!sh->box || sh->box->max[0] < sh->box->min[0])
        nk_set_sh_box(sh);
    const NK_MMBOX* box = sh->box;
    if (!box || box->max[0] < box->min[0])
        return 0;
    // Start at the face whose box centre is nearest the box's top corner:
    // a segment from there along an outward normal soon leaves the shell.
    size_t at = 0;
    double best = 0.0;
    for (size_t k = 0; k < faces.size(); ++k) {
        const NK_MMBOX* fb = nk_ob_box(faces[k]);
        double C[3];
        if (!fb)
            continue;
        nk_box_center(fb, C, 3);
        const double d2 = nk_v_dist_sq(C, box->max, 3);
        if (k == 0 || d2 < best)
            at = k, best = d2;
    }
    const double L = 1.2 * nk_v_dist(box->min, box->max, 3);
    for (int attempt = 0; attempt < kOuterAttempts; ++attempt) {
        // The first face from `at` on with a point well inside it.
        size_t k = 0;
        double u = 0.0, v = 0.0, P[3], N[3];
        bool found = false;
        for (size_t i = 0; i < faces.size() && !found; ++i) {
            k = (at + i) % faces.size();
            found = nk_face_inner_uv(faces[k], &u, &v, 1e-18, nullptr) == 1;
        }
        if (!found)
            return sh->outer;
        size_t bad = k;
        int count = -1;
        if (nk_srf_pt_norm(u, v, faces[k]->srf, P, N) >= 0) {
            double D[3];
            nk_v_scale(faces[k]->flipnorm ? -L : L, N, D, 3);
            count = count_crossings(faces, k, P, D, &bad);
        }
        if (count == -2)
            break;
        if (count > 0) {
            sh->outer = count % 2 == 0 ? -1 : 1;
            return sh->outer;
        }
        at = bad == k ? k + 1 : bad;
    }
    sh->outer = 2;
    return 2;
}
