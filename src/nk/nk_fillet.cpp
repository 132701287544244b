// nk_fillet: the drivers of the rolling-ball fillet for the fillet commands:
// between two faces, along an edge between its two faces, and the planar
// end patches that extend a one-face fillet where one of its rails runs off
// its face. The fillet itself is the kernel's fillet between shells.
#include "kernel/nk.h"
#include "kernel/objects/nk_o_int.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>

static const double deg_to_rad = 0.017453292519943295;

static void free_faces(NK_FACE** ring)
{
    if (ring && *ring)
        nk_ring_free((void**)ring);
}

static int face_count(const NK_SHELL* sh)
{
    int n = 0;
    const NK_FACE* f = sh->face0;
    if (f)
        do {
            ++n;
            f = f->next;
        } while (f && f != sh->face0);
    return n;
}

// The unit normal of a surface at the point nearest P: 0, -1 when P cannot
// be placed on it.
static int normal_near(NK_SURFACE* srf, const double* P, double* uv, double* N)
{
    if (!srf || nk_srf_pt_param(srf, P, 0, uv) < 0)
        return -1;
    return nk_eval2_nrm(uv[0], uv[1], srf, 1, N) < 0 ? -1 : 0;
}

// Flips the fillet so that its normal agrees with face A's oriented normal.
static void orient_fillet(NK_SHELL* sh, NK_FACE* faceA)
{
    NK_SURFACE* srf = sh->face0 ? sh->face0->srf : nullptr;
    double dom[4], P[3], N[3], NA[3], uv[2];
    if (!srf || nk_domain(srf, dom) != 0 ||
        nk_eval2_nrm_p((dom[0] + dom[2]) / 2.0, dom[1], srf, 1, P, N) < 0 ||
        normal_near(faceA->srf, P, uv, NA) != 0)
        return;
    const double d = nk_v_dot(N, NA, 3);
    if (faceA->flipnorm ? d >= 0.0 : d < 0.0)
        nk_sh_flip(sh);
}

// A fillet of one face leaves its shell; otherwise the shell is the result.
static void* fillet_result(NK_SHELL* sh)
{
    if (face_count(sh) != 1)
        return sh;
    NK_FACE* face = sh->face0;
    sh->face0 = nullptr;
    face->owner = nullptr;
    face->next = face->prev = face;
    nk_free((void**)&sh);
    return face;
}

int nk_fillet_faces(NK_FACE** faceA, double dA, NK_FACE** faceB, double dB, int mode2,
                    int extend, double radius, double angle, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!faceA || !faceB || !*faceA || !*faceB || !(radius > 0.0) || !(angle > 0.0) ||
        !std::isfinite(radius) || !std::isfinite(angle) || !(std::fabs(dA) > 2.0 * radius) ||
        !(std::fabs(dB) > 2.0 * radius) || !std::isfinite(dA) || !std::isfinite(dB))
        return -1;
    const double sin_ang = std::sin(angle * deg_to_rad);
    int code = 0, err2 = 0;
    NK_SHELL* sh =
        nk_fil_sh(faceA, faceB, dA, dB, radius, sin_ang, 1, mode2 ? 2 : 1, &code, &err2);
    int status = 0;
    if (mode2) {
        if (!sh) {
            free_faces(faceA);
            free_faces(faceB);
            return -2;
        }
        switch (code) {
        case 0:
            status = (*faceA ? 0 : 1) + (*faceB ? 0 : 2);
            break;
        case 5:
            free_faces(faceA);
            status = *faceB ? 1 : 3;
            break;
        case 6:
            free_faces(faceB);
            status = *faceA ? 2 : 3;
            break;
        case 7:
            free_faces(faceA);
            free_faces(faceB);
            status = 3;
            break;
        default:
            free_faces(faceA);
            free_faces(faceB);
            status = 4;
            break;
        }
    } else {
        if (!sh)
            return -2;
        if (extend && face_count(sh) == 1)
            nk_fillet_extend(*faceA, dA, *faceB, dB, radius, angle, &sh->face0);
    }
    if (*faceA && *faceB)
        orient_fillet(sh, *faceA);
    *out = fillet_result(sh);
    // A fillet the kernel's own check refuses (a surface or rail that kinks
    // where its pieces meet) is no fillet: the caller would keep a bad face.
    if (nk_check(*out) != 0) {
        nk_free(out);
        if (mode2) {
            free_faces(faceA);
            free_faces(faceB);
        }
        return -2;
    }
    return status;
}

// The sum over both ends of the edge of the triple products of the two
// faces' normals and the tangent along te (B's counted negatively when its
// normal is flipped): positive for a convex edge; and the smaller cosine
// of the angle between the two normals at the ends. False when a point or
// normal cannot be found.
static bool edge_convexity(NK_TEDGE* te, NK_CURVE* edge, NK_FACE* A, NK_FACE* B, double* sum,
                           double* cos_min)
{
    double dom[2];
    if (nk_domain(edge, dom) != 0)
        return false;
    *sum = 0.0;
    *cos_min = 1.0;
    for (double t : {dom[0], dom[1]}) {
        double P[3], T[3], tp = 0.0, tq = 0.0, a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
        double NA[3], NB[3], c[3];
        if (nk_tan_crvtr1(t, edge, 1, P, T, nullptr) < 0 || nk_te_pedge_t(te, t, &tp, &tq) != 0 ||
            nk_eval1_0(tp, te->pedge, a) < 0 || nk_eval1_0(tq, te->twin->pedge, b) < 0 ||
            nk_eval2_nrm(a[0], a[1], A->srf, 1, NA) < 0 ||
            nk_eval2_nrm(b[0], b[1], B->srf, 1, NB) < 0)
            return false;
        *cos_min = std::min(*cos_min, nk_v_dot(NA, NB, 3));
        // The tangent along the tedge: the edge curve runs against a tedge
        // whose flag says so (the twin of the tedge that carries it).
        const double trip = nk_v_dot(nk_v_cross(NA, NB, c), T, 3) * (te->revedge ? -1.0 : 1.0);
        *sum += B->flipnorm ? -trip : trip;
    }
    return true;
}

int nk_fillet_edge(NK_TEDGE* te, double d, int extend, double radius, double angle, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    NK_CURVE* edge = te ? nk_te_edge(te) : nullptr;
    NK_FACE* A = te && te->owner ? te->owner->owner : nullptr;
    NK_FACE* B = te && te->twin && te->twin != te && te->twin->owner ? te->twin->owner->owner
                                                                     : nullptr;
    if (!edge || !A || !B || !te->pedge || !te->twin->pedge || !(radius > 0.0) ||
        !(angle > 0.0) || !(d > 2.0 * radius) || !std::isfinite(d))
        return -1;
    double sum = 0.0, cos_min = 1.0;
    if (!edge_convexity(te, edge, A, B, &sum, &cos_min))
        return -1;
    // A face filleted along its own seam is filleted across the seam that
    // makes a crease; a smooth seam of the same face has no fillet.
    if (A == B && !(cos_min < nk_tol.cos_ang))
        return -3;
    const double dist = sum > 0.0 ? -d : d;
    const int rc = nk_fillet_faces(&A, dist, &B, dist, 0, extend, radius, angle, out);
    if (rc == -2)
        return -3;
    return rc < 0 ? rc : 0;
}

// ---- extending a fillet at its ends --------------------------------------------

// 1 when the point lies on the face (within its loops), 0 off it, -1 when
// it cannot be placed on the face's surface.
static int rail_on_face(NK_FACE* face, const double* P)
{
    double uv[2];
    if (!face->srf || nk_srf_pt_param(face->srf, P, 0, uv) < 0)
        return -1;
    int on = 0;
    return nk_q_uv_in_face(face, uv[0], uv[1], &on) != 0 ? 1 : 0;
}

// The fillet piece that continues the fillet from one of its corners,
// where the face off_face ends before the fillet does: the end patch at
// that corner, turned like off_face, filleted against the other face.
// NULL when there is none.
static NK_SURFACE* end_extension(NK_SURFACE* fil, int corner, const double* rail, NK_FACE* off,
                                 NK_FACE* other, bool off_is_A, double dA, double dB,
                                 double radius, double angle)
{
    const double d = std::fmax(std::fabs(dA), std::fabs(dB));
    NK_SURFACE* patch = nk_fillet_end_piece(fil, corner, d);
    NK_FACE* pf = patch ? nk_srf_to_face(patch) : nullptr;
    if (!pf) {
        nk_free((void**)&patch);
        return nullptr;
    }
    double uv[2], N[3], NP[3], dom[4];
    if (normal_near(off->srf, rail, uv, N) == 0 && nk_domain(patch, dom) == 0 &&
        nk_eval2_nrm((dom[0] + dom[2]) / 2.0, (dom[1] + dom[3]) / 2.0, patch, 1, NP) >= 0) {
        const double s = nk_v_dot(N, NP, 3);
        pf->flipnorm = off->flipnorm ? s >= 0.0 : s < 0.0;
    }
    NK_FACE* fa = off_is_A ? pf : other;
    NK_FACE* fb = off_is_A ? other : pf;
    int code = 0, err2 = 0;
    NK_SHELL* sh =
        nk_fil_sh(&fa, &fb, dA, dB, radius, std::sin(angle * deg_to_rad), 1, 1, &code, &err2);
    NK_SURFACE* piece = nullptr;
    if (sh && sh->face0 && sh->face0->srf) {
        piece = sh->face0->srf;
        sh->face0->srf = nullptr;
    }
    nk_free((void**)&sh);
    nk_free((void**)&pf);
    return piece;
}

int nk_fillet_extend(NK_FACE* faceA, double dA, NK_FACE* faceB, double dB, double radius,
                     double angle, NK_FACE** face)
{
    if (!faceA || !faceB || !face || !*face || !(*face)->srf)
        return 0;
    NK_SURFACE* fil = (*face)->srf;
    double dom[4];
    if (nk_domain(fil, dom) != 0)
        return 0;
    NK_SURFACE* joined = nullptr;  // a copy of the fillet surface once a piece is joined
    for (int end = 0; end < 2; ++end) {
        const double u = end ? dom[2] : dom[0];
        double RA[3], RB[3];
        if (nk_eval2_0(u, dom[1], fil, RA) < 0 || nk_eval2_0(u, dom[3], fil, RB) < 0)
            continue;
        const int inA = rail_on_face(faceA, RA), inB = rail_on_face(faceB, RB);
        if (inA < 0 || inB < 0 || inA == inB)
            continue;
        const bool off_is_A = inA == 0;
        const int corner = end ? (off_is_A ? 1 : 2) : (off_is_A ? 0 : 3);
        NK_SURFACE* piece = end_extension(fil, corner, off_is_A ? RA : RB, off_is_A ? faceA : faceB,
                                          off_is_A ? faceB : faceA, off_is_A, dA, dB, radius,
                                          angle);
        if (!piece)
            continue;
        if (!joined)
            joined = (NK_SURFACE*)nk_copy(fil);
        if (joined && end == 1) {
            nk_srf_join_u(joined, &piece);
        } else if (joined && nk_srf_join_u(piece, &joined) == 1) {
            joined = piece;
            piece = nullptr;
        }
        nk_free((void**)&piece);
    }
    if (!joined)
        return 0;
    // The fillet face rebuilt on the longer surface, with its normal flag.
    NK_FACE* grown = nk_srf_to_face(joined);
    if (!grown) {
        nk_free((void**)&joined);
        return 0;
    }
    grown->flipnorm = (*face)->flipnorm;
    NK_FACE* old = *face;
    if (old->owner || old->next != old) {
        // In place in the fillet's ring.
        grown->owner = old->owner;
        grown->next = old->next == old ? grown : old->next;
        grown->prev = old->prev == old ? grown : old->prev;
        grown->next->prev = grown;
        grown->prev->next = grown;
        if (old->owner && old->owner->face0 == old)
            old->owner->face0 = grown;
        old->next = old->prev = old;
        old->owner = nullptr;
    }
    nk_free((void**)&old);
    *face = grown;
    return 0;
}

NK_SURFACE* nk_fillet_end_piece(NK_SURFACE* srf, int corner, double d)
{
    double dom[4];
    if (!srf || corner < 0 || corner > 3 || !std::isfinite(d) || nk_domain(srf, dom) != 0)
        return nullptr;
    const bool ustart = corner == 0 || corner == 3;
    const double u = ustart ? dom[0] : dom[2], v = corner < 2 ? dom[1] : dom[3];
    double S[3][3];
    double* D[3] = {S[0], S[1], S[2]};
    if (nk_eval2(u, v, srf, 1, 1, D) < 0)
        return nullptr;
    const double lu = nk_v_len(S[1], 3), lv = nk_v_len(S[2], 3);
    if (!(lu > nk_tol.dist) || !(lv > nk_tol.dist))
        return nullptr;
    double T[3], W[3], P0[3], P1[3], P2[3];
    nk_v_scale((ustart ? -1.0 : 1.0) / lu, S[1], T, 3);
    nk_v_scale(1.0 / lv, S[2], W, 3);
    for (int i = 0; i < 3; ++i) {
        P0[i] = S[0][i] - 3.0 * d * W[i];
        P1[i] = P0[i] + 10.0 * d * T[i];
        P2[i] = S[0][i] + 3.0 * d * W[i];
    }
    return nk_srf_pln_3pt(P0, P1, P2);
}
