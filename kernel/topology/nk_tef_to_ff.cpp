// nk_tef_to_ff: every point where a tedge of one shell meets a face of the
// other is an end of an intersection curve between a face of A and a face
// of B. Each such point becomes segment ends filed under that face pair,
// with the direction in which the curve leaves the point, a vertex id
// shared by all records of the vertex, and the tedges involved.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_pt.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_sh_isect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <vector>

namespace {

const double kEps10 = 10 * 0x1p-52;
const double kChordTol = 1e-7;
const int kBoolTicks = 6188;

struct Ctx {
    NK_TEFXL* listA;
    NK_TEFXL* listB;
    int* counter;
    NK_FFSEGL* segs;
    int both_faces;
};

NK_FACE* te_face(NK_TEDGE* te)
{
    return te && te->owner ? te->owner->owner : nullptr;
}

NK_TEDGE* twin_of(NK_TEDGE* te)
{
    return te && te->twin && te->twin != te ? te->twin : nullptr;
}

// The point's vertex id, a new one from the counter when it has none.
int vertex_id(Ctx& c, NK_TEFXD* p)
{
    if (p->kind <= 0)
        p->kind = ++*c.counter;
    return p->kind;
}

// One side of a face pair at a point: its face, the point on it, the
// partials there and its normal.
struct FaceAt {
    NK_FACE* face;
    double uv[2];
    double P[3], Su[3], Sv[3], N[3];
};

bool eval_face(NK_FACE* face, const double* uv, FaceAt* f)
{
    f->face = face;
    f->uv[0] = uv[0];
    f->uv[1] = uv[1];
    return nk_face_pt_norm(uv[0], uv[1], face, f->P, f->Su, f->Sv, f->N) >= 0;
}

// The boundary data a record carries for one face in one direction.
struct EndData {
    NK_TEDGE* te;
    double t;
    int cls;
    bool seam = false;  // te lies on its face's seam: the side is chosen
                        // where the piece runs into the face (see seam_side)
};

// One direction in which the curve leaves the point: whether it does, and
// the end data of the tedge face and of the face hit.
struct Leave {
    int emit;
    EndData own, other;
};

// A point on the seam of a closed direction of srf moved to the seam's
// other side when the parameter direction s duv leaves the rectangle
// there: its place is where the curve runs in. Whether it lies on a seam.
bool seam_place(NK_SURFACE* srf, double* uv, const double* duv, double s)
{
    if (!srf)
        return false;
    double d[2][2];
    nk_srf_domain(srf, d[0], d[1]);
    const int form[2] = {srf->formu, srf->formv};
    bool on = false;
    for (int k = 0; k < 2; ++k) {
        if (form[k] <= 0)
            continue;
        const double eps = 1e-9 * std::fmax(1.0, d[k][1] - d[k][0]);
        const bool lo = std::fabs(uv[k] - d[k][0]) < eps, hi = std::fabs(uv[k] - d[k][1]) < eps;
        on = on || lo || hi;
        if (lo && s * duv[k] < -1e-9)
            uv[k] = d[k][1];
        else if (hi && s * duv[k] > 1e-9)
            uv[k] = d[k][0];
    }
    return on;
}

// M projected onto face f's surface from uv and evaluated there (out), when
// it settles within d of M. A projection is kept within the parameter
// rectangle, so a point lying just across the seam of a closed direction
// from the start cannot be reached from it: the start is then tried again
// on the seam's other side (the rectangle's end nearer the start taken as
// the seam the point lies beyond).
bool settle_on_face(NK_FACE* f, const double* uv, const double* M, double d, FaceAt* out)
{
    NK_SURFACE* srf = f ? f->srf : nullptr;
    if (!srf)
        return false;
    auto at = [&](double* u) {
        return nk_srf_pt_proj(M, u, srf) && eval_face(f, u, out) && nk_v_dist(M, out->P, 3) <= d;
    };
    double u[2] = {uv[0], uv[1]};
    if (at(u))
        return true;
    double dom[2][2];
    nk_srf_domain(srf, dom[0], dom[1]);
    const int form[2] = {srf->formu, srf->formv};
    for (int k = 0; k < 2; ++k) {
        if (form[k] <= 0)
            continue;
        u[0] = uv[0];
        u[1] = uv[1];
        u[k] = uv[k] - dom[k][0] < dom[k][1] - uv[k] ? dom[k][1] : dom[k][0];
        if (at(u))
            return true;
    }
    return false;
}

// Whether a and b are one place of srf: within 1e-10 (sum of absolute
// differences), with wrap also where they lie on the two sides of the seam
// of a closed direction.
bool same_seam_place(NK_SURFACE* srf, const double* a, const double* b, bool wrap)
{
    double d[2][2];
    if (wrap)
        nk_srf_domain(srf, d[0], d[1]);
    const int form[2] = {srf->formu, srf->formv};
    double sum = 0;
    for (int k = 0; k < 2; ++k) {
        double e = std::fabs(a[k] - b[k]);
        if (wrap && form[k] > 0) {
            const double w = d[k][1] - d[k][0];
            if (std::fabs(e - w) <= 1e-9 * std::fmax(1.0, w))
                e = 0;
        }
        sum += e;
    }
    return sum <= 1e-10;
}

// Whether the pair (fA, fB) holds a record of vertex id and kind dir at
// the places uvA, uvB already: both corners of a vertex on a seam may give
// the piece leaving it.
bool filed_already(NK_FFSEGL* segs, NK_FACE* fA, NK_FACE* fB, int id, int dir, const double* uvA,
                   const double* uvB)
{
    NK_FFSEG_ENTRY* e = nk_ffx_pair_find(fA, fB, segs);
    NK_FFSEGD* r = e ? e->segs : nullptr;
    for (; r; r = r->next != e->segs ? r->next : nullptr)
        if (r->V_id0 == id && r->dir == dir &&
            std::hypot(r->uvA[0] - uvA[0], r->uvA[1] - uvA[1]) < 1e-9 &&
            std::hypot(r->uvB[0] - uvB[0], r->uvB[1] - uvB[1]) < 1e-9)
            return true;
    return false;
}

// Of a seam tedge and its twin on the same face, the one whose pedge lies
// nearer uv in the surface's closed directions: the side of the seam a
// piece of curve placed at uv runs into.
NK_TEDGE* seam_side(NK_TEDGE* te, NK_SURFACE* srf, const double* uv)
{
    NK_TEDGE* tw = te ? te->twin : nullptr;
    if (!tw || !srf || !te->pedge || !tw->pedge)
        return te;
    const int form[2] = {srf->formu, srf->formv};
    double off[2] = {0, 0};
    NK_TEDGE* cand[2] = {te, tw};
    for (int k = 0; k < 2; ++k) {
        double dom[2] = {0, 0}, P[3] = {0, 0, 0};
        if (nk_domain(cand[k]->pedge, dom) != 0 || nk_eval_crv_pt(dom[0], cand[k]->pedge, P) < 0)
            return te;
        for (int c = 0; c < 2; ++c)
            if (form[c] > 0)
                off[k] += std::fabs(P[c] - uv[c]);
    }
    return off[1] < off[0] ? tw : te;
}

// Files the records of one point: own is the face of the listed tedge,
// other the face it met; Tc the classification direction (N_other x
// N_own). side 1: own is a face of A; -1: of B, when the record's A and B
// fields are the other's and own's and its direction is stored the A
// side's way round (N_B x N_A) with dir negated to match. go[0] leaves
// along Tc, go[1] against it. false when a parameter direction cannot be
// computed (nothing filed then).
bool file_records(Ctx& c, int side, int id, const double* P, const double* Tc, int tcode,
                  const FaceAt& own, const FaceAt& other, const Leave* go)
{
    double T[3];
    nk_v_scale(side > 0 ? 1 : -1, Tc, T, 3);
    double duvOwn[2], duvOther[2];
    int e = 0;
    if (nk_srf_dir_uv(T, own.Su, own.Sv, duvOwn, &e) != 0 || e)
        return false;
    e = 0;
    if (nk_srf_dir_uv(T, other.Su, other.Sv, duvOther, &e) != 0 || e)
        return false;
    for (int k = 0; k < 2; ++k) {
        const Leave& a = go[k];
        if (!a.emit)
            continue;
        int dir = k == 0 ? 2 : -2;
        if (side < 0)
            dir = -dir;
        // The piece runs along T from an entering record and against it
        // into a leaving one; on a closed surface's seam it lies at the
        // place of the point from which it runs into the parameter
        // rectangle.
        const double into = dir < 0 ? 1 : -1;
        double uvOwn[2] = {own.uv[0], own.uv[1]}, uvOther[2] = {other.uv[0], other.uv[1]};
        const bool seam = seam_place(own.face->srf, uvOwn, duvOwn, into) |
                          seam_place(other.face->srf, uvOther, duvOther, into);
        NK_FACE* fA = side > 0 ? own.face : other.face;
        NK_FACE* fB = side > 0 ? other.face : own.face;
        if (seam && filed_already(c.segs, fA, fB, id, dir, side > 0 ? uvOwn : uvOther,
                                  side > 0 ? uvOther : uvOwn))
            continue;
        EndData endOwn = a.own, endOther = a.other;
        if (endOwn.seam)
            endOwn.te = seam_side(endOwn.te, own.face->srf, uvOwn);
        if (endOther.seam)
            endOther.te = seam_side(endOther.te, other.face->srf, uvOther);
        // The flags say whether the new tedge runs against T on each face:
        // on A's face when it is flipped, on B's face when it is not (T is
        // N_B x N_A). They belong to the faces, whichever list the event
        // came from; a classification code -1 inverts a face's flag.
        const int flipOwn = own.face->flipnorm ? 1 : 0;
        const int flipOther = other.face->flipnorm ? 1 : 0;
        const int sideOwn = (side > 0 ? flipOwn : 1 - flipOwn) ^ (a.own.cls == -1 ? 1 : 0);
        const int sideOther = (side > 0 ? 1 - flipOther : flipOther) ^ (a.other.cls == -1 ? 1 : 0);
        NK_FFSEGD* r;
        if (side > 0)
            r = nk_bld_ffsegd(nullptr, id, id, P, T, dir, tcode, uvOwn, uvOther, duvOwn, duvOther,
                              sideOwn, sideOther, endOwn.te, endOther.te, a.own.t, a.other.t,
                              a.own.cls, a.other.cls);
        else
            r = nk_bld_ffsegd(nullptr, id, id, P, T, dir, tcode, uvOther, uvOwn, duvOther, duvOwn,
                              sideOther, sideOwn, endOther.te, endOwn.te, a.other.t, a.own.t,
                              a.other.cls, a.own.cls);
        if (!r)
            return false;
        if (!nk_ffx_pair_add(fA, fB, r, c.segs))
            nk_free_ffsegds(&r);
    }
    return true;
}

// The piece leaving in a classified direction: from the tedge when the
// answer says so (`in` forwards, `out` backwards), else from inside.
EndData end_of(const int* a, NK_TEDGE* te, const NK_TEFXD* p)
{
    EndData d = {a[1] ? te : nullptr, p ? p->t : 0.0, a[2]};
    return d;
}

// A tangent contact of two faces at a point: the tedges of the listed
// side arriving at it and leaving it (the same tedge and point inside a
// tedge), and the face met with the point's parameters there.
struct Touch {
    NK_TEDGE* in;
    NK_TEFXD* pin;
    NK_TEDGE* out;
    NK_TEFXD* pout;
    NK_FACE* face;
    const double* uvOwn;
    NK_FACE* other;
    const double* uvOther;
    bool mid;   // the point lies inside in (== out), at tp on its pedge
    double tp;
    // At an edge crossing or a vertex, the other face's tedges arriving at
    // the point and leaving it (oin NULL: the point lies inside that face).
    NK_TEDGE* oin;
    NK_TEFXD* opin;
    NK_TEDGE* oout;
    NK_TEFXD* opout;
    bool omid;
    double otp;
};

// The faces touch along one branch (direction D) through the point:
// whether the own surface keeps to one side of the other on both sides of
// the branch, a step across it (a hundredth of the own face's size) away,
// on the own face or, across the tedge there, on the face beyond it.
// Then the branch only marks where the solids touch and cuts neither face.
// Surfaces that cross there, or stay closer than can be told, are not. At
// an edge of the other face (k.oin), a step beyond its surface's end is
// measured against that surface continued to second order.
// shift (1 or -1): the test is made a step along s D from the point
// instead, where the branch runs into the own face: at a point of its
// boundary where the step across would leave the face (a cone's rim, where
// the surface widens beyond it), or at a pole without a normal, where duv
// (the branch's parameter direction there) starts the projection off the
// pole. A step past the other face's edge is measured on the face of its
// solid beyond, where that runs on smoothly (a ball made of patches).
bool normal_turn(NK_FACE* face, const double* uv, const double* D, double* dN);

// Whether te's 3-D edge runs along D (either way) at p.
bool runs_along(NK_TEDGE* te, const NK_TEFXD* p, const double* D)
{
    NK_CURVE* c = te && p ? nk_te_edge(te) : nullptr;
    double P[3], T[3], X[3];
    if (!c || nk_eval_crv_d1(p->t, c, P, T) < 0 || !nk_v_unit(T, 3))
        return false;
    return nk_v_len(nk_v_cross(T, D, X), 3) <= nk_tol.sin_ang;
}

// X placed on the solid of face `other` beyond that face's own edge: the
// nearest point of the other faces of its shell, within d of X, on a face
// running on smoothly from other's surface at ref (a ball made of several
// patches whose patch edge passes beside the contact; across a crease the
// height over the face beyond tells nothing of the surface the branch lies
// on). False when there is none.
bool beside(NK_FACE* other, const FaceAt& ref, const double* X, double d, FaceAt* out)
{
    NK_FACE* f = other;
    double uv[2], Q[3], dist = 0;
    const double kSmooth = 0.9;
    return other && other->owner && nk_sh_near_face(other->owner, X, &f, uv, Q, &dist) == 1 &&
           f != other && dist <= d && eval_face(f, uv, out) &&
           nk_v_dot(out->N, ref.N, 3) >= kSmooth * nk_v_len(out->N, 3) * nk_v_len(ref.N, 3);
}

bool one_sided(const Touch& k, const double* D, double shift = 0, const double* duv0 = nullptr)
{
    FaceAt own = {}, other = {};
    const NK_MMBOX* box = nk_ob_box(k.face);
    if (!box)
        return false;
    const double along = 0.01 * nk_v_dist(box->min, box->max, 3);
    if (shift == 0) {
        if (!eval_face(k.face, k.uvOwn, &own) || !eval_face(k.other, k.uvOther, &other))
            return false;
    } else {
        // The branch's tangent a step long leaves the branch by far less
        // than a tenth of the step; the point must be reached by moving
        // along the branch's parameter direction, not pulled back to the
        // face's end (a step off a pole onto the surface's other nappe).
        double M[3], u[2] = {k.uvOwn[0], k.uvOwn[1]}, x[2] = {k.uvOther[0], k.uvOther[1]};
        for (int i = 0; i < 3; ++i)
            M[i] = k.pin->P[i] + shift * along * D[i];
        const double lduv = duv0 ? std::hypot(duv0[0], duv0[1]) : 0;
        if (lduv > 0 && k.face->srf) {
            double d[2][2];
            nk_srf_domain(k.face->srf, d[0], d[1]);
            for (int i = 0; i < 2; ++i) {
                u[i] += shift * 0.01 * (d[i][1] - d[i][0]) * duv0[i] / lduv;
                u[i] = std::fmin(std::fmax(u[i], d[i][0]), d[i][1]);
            }
        }
        if (!k.face->srf || !k.other->srf || !nk_srf_pt_proj(M, u, k.face->srf) ||
            !eval_face(k.face, u, &own) || nk_v_dist(M, own.P, 3) > 0.1 * along)
            return false;
        FaceAt at = {};
        if (!eval_face(k.other, k.uvOther, &at))
            return false;
        if ((!nk_srf_pt_proj(own.P, x, k.other->srf) || !eval_face(k.other, x, &other) ||
             nk_v_dist(own.P, other.P, 3) > 0.1 * along) &&
            !beside(k.other, at, own.P, 0.1 * along, &other))
            return false;
        double duv[2];
        if (nk_uv_of_dir(D, own.Su, own.Sv, duv) != 0 ||
            shift * ((u[0] - k.uvOwn[0]) * duv[0] + (u[1] - k.uvOwn[1]) * duv[1]) <= 0)
            return false;
    }
    double W[3];
    nk_v_cross(own.N, D, W);
    const double lw = nk_v_len(W, 3);
    if (!(lw > kEps10))
        return false;
    // A step off the point along the branch stays within a tenth of that
    // step across it: near a pole the surface is no wider than the step.
    const double step = (shift == 0 ? along : 0.1 * along) / lw;
    // The point M placed on face f's surface from uv (moved across a seam
    // to the side the step runs into): false when it does not settle there.
    auto place = [&](NK_FACE* f, const double* uv, const FaceAt& at, const double* M, double s,
                     FaceAt* out) {
        if (!f || !f->srf)
            return false;
        double u[2] = {uv[0], uv[1]}, duv[2];
        int e = 0;
        if (nk_srf_dir_uv(W, at.Su, at.Sv, duv, &e) == 0 && !e)
            seam_place(f->srf, u, duv, s);
        return settle_on_face(f, u, M, step, out);
    };
    // Across an edge of the own face the step runs onto the face beyond it.
    NK_TEDGE* tw = shift == 0 ? twin_of(k.in) : nullptr;
    NK_FACE* beyond = tw ? te_face(tw) : nullptr;
    FaceAt next = {};
    const double* uvNext = tw ? (tw->edge ? k.pin->uv : k.pin->uvtw) : nullptr;
    if (beyond && !eval_face(beyond, uvNext, &next))
        beyond = nullptr;
    // X's height over the other surface continued past its edge, to
    // second order: its surface lies -dN(w).w t^2 / 2 off its tangent plane
    // a step t along w.
    auto over_other = [&](const double* X, double* h) {
        double G[3], w[3], dN[3] = {0, 0, 0};
        nk_v_sub(X, other.P, G, 3);
        const double n = nk_v_dot(G, other.N, 3);
        for (int i = 0; i < 3; ++i)
            w[i] = G[i] - n * other.N[i];
        const double t = nk_v_len(w, 3);
        if (t > 0) {
            nk_v_scale(1 / t, w, w, 3);
            if (!normal_turn(other.face, other.uv, w, dN))
                return false;
        }
        *h = n + 0.5 * nk_v_dot(dN, w, 3) * t * t;
        return true;
    };
    // A branch along an edge of the own face at the point: the step across
    // it on the far side leaves the face (onto no face beyond that goes on
    // along the surface), and only the side within the face tells whether
    // the faces cross there (a ball on a tube's end circle).
    const bool alongEdge =
        shift == 0 && (runs_along(k.in, k.pin, D) || runs_along(k.out, k.pout, D));
    double side[2] = {0, 0};
    bool off[2] = {false, false};
    for (int j = 0; j < 2; ++j) {
        const double s = j ? -1 : 1;
        double M[3];
        for (int i = 0; i < 3; ++i)
            M[i] = own.P[i] + s * step * W[i];
        FaceAt q = {}, x = {};
        const bool placed = place(k.face, own.uv, own, M, s, &q) ||
                            (beyond && place(beyond, uvNext, next, M, s, &q));
        if (!placed && !alongEdge)
            return false;
        // Off the face across its edge a face beyond that turns away
        // (a tube's end cap) takes the step back to the point itself.
        const bool back = alongEdge && nk_v_dist(q.P, own.P, 3) < 0.5 * nk_v_dist(M, own.P, 3);
        if (!placed || back) {
            off[j] = true;
            continue;
        }
        if (!place(other.face, other.uv, other, q.P, s, &x) &&
            (k.oin || !beside(other.face, other, q.P, step, &x))) {
            // At the other face's edge its surface may end there (a
            // plane's rectangle): the height over it from its tangent
            // plane at the point and its bending towards the step.
            if (!k.oin || !over_other(q.P, &side[j]))
                return false;
            continue;
        }
        double G[3];
        nk_v_sub(q.P, x.P, G, 3);
        side[j] = nk_v_dot(G, x.N, 3);
    }
    const double least = 1e-3 * nk_tol.dist;
    if (off[0] || off[1]) {
        const double h = off[0] ? side[1] : side[0];
        return !(off[0] && off[1]) && std::fabs(h) > least;
    }
    return (side[0] > least && side[1] > least) || (side[0] < -least && side[1] < -least);
}

// The derivative of a face's unit normal (turned with flipnorm) along the
// tangent D at uv, from the surface's second partials: false at a point
// without a normal (a pole).
bool normal_turn(NK_FACE* face, const double* uv, const double* D, double* dN)
{
    double S[6][3], N[3];
    if (!face || !face->srf ||
        nk_srf_norm_d2(uv[0], uv[1], face->srf, S[0], S[1], S[2], S[3], S[4], S[5], N) < 0)
        return false;
    double duv[2];
    if (nk_uv_of_dir(D, S[1], S[2], duv) != 0)
        return false;
    // n = Su x Sv turns along D by (Suu a + Suv b) x Sv + Su x (Suv a + Svv b).
    double Xu[3], Xv[3], n[3], dn[3], t[3];
    for (int i = 0; i < 3; ++i) {
        Xu[i] = S[3][i] * duv[0] + S[4][i] * duv[1];
        Xv[i] = S[4][i] * duv[0] + S[5][i] * duv[1];
    }
    nk_v_cross(S[1], S[2], n);
    const double len = nk_v_len(n, 3);
    if (!(len > kEps10))
        return false;
    nk_v_cross(Xu, S[2], dn);
    nk_v_cross(S[1], Xv, t);
    for (int i = 0; i < 3; ++i) {
        dn[i] += t[i];
        n[i] /= len;
    }
    const double along = nk_v_dot(n, dn, 3);
    const double sense = (nk_v_dot(n, N, 3) < 0) != (face->flipnorm != 0) ? -1.0 : 1.0;
    for (int i = 0; i < 3; ++i)
        dN[i] = sense * (dn[i] - along * n[i]) / len;
    return true;
}

// How the intersection of two faces touching at a point runs on the
// branch piece that leaves the point along D: N_other x N_own vanishes
// there and grows along the piece as s (dN_other x N_own + N_other x
// dN_own); 1 when it points away from the point (the piece starts there),
// -1 when towards it (the piece ends there), 0 when it cannot be told.
// Both pieces of a branch through a touching point start there or both
// end there: the normals' cross product changes sign across it.
int piece_sense(const FaceAt& own, const FaceAt& other, const double* D)
{
    double dO[3], dX[3];
    if (!normal_turn(own.face, own.uv, D, dO) || !normal_turn(other.face, other.uv, D, dX))
        return 0;
    double a[3], b[3];
    nk_v_cross(dX, own.N, a);
    nk_v_cross(other.N, dO, b);
    const double k = nk_v_dot(D, a, 3) + nk_v_dot(D, b, 3);
    // Curvature differences below this cannot orient the piece.
    const double least = 1e-9 * nk_v_len(a, 3) + 1e-9 * nk_v_len(b, 3) + 1e-12;
    return k > least ? 1 : k < -least ? -1 : 0;
}

// The unit parameter direction of a tedge's pedge at t, in ring order.
bool pedge_dir(NK_TEDGE* te, double t, double* d)
{
    double P[3] = {0, 0, 0}, D[3] = {0, 0, 0};
    if (!te || !te->pedge || nk_eval_crv_d1(t, te->pedge, P, D) < 0)
        return false;
    d[0] = D[0];
    d[1] = D[1];
    return nk_v_unit(d, 2) != 0;
}

double crv_end(NK_CURVE* c, int end)
{
    double d[2] = {0, 0};
    nk_domain(c, d);
    return d[end ? 1 : 0];
}

// A face at a point of its boundary, in its parameter plane: the
// direction a of the boundary leaving the point (out) and the turn from
// it, counter-clockwise, to the boundary arriving (in, reversed): the face
// lies in between (a half turn inside a tedge, mid).
struct Sector {
    double a[2];
    double turn;
};

bool sector_at(NK_TEDGE* in, NK_TEDGE* out, bool mid, double tp, Sector* s)
{
    if (mid) {
        s->turn = M_PI;
        return pedge_dir(in, tp, s->a);
    }
    double b[2];
    if (!in || !out || !pedge_dir(out, crv_end(out->pedge, 0), s->a) ||
        !pedge_dir(in, crv_end(in->pedge, 1), b))
        return false;
    const double* a = s->a;
    s->turn = std::atan2(a[0] * -b[1] - a[1] * -b[0], a[0] * -b[0] + a[1] * -b[1]);
    if (s->turn <= 0)
        s->turn += 2 * M_PI;
    return true;
}

// Whether the parameter direction duv leaves the point into the face: 1
// inside, 0 outside, -1 along its boundary (within the angle tol, the
// angle tolerance unless given).
int in_sector(const Sector& s, const double* duv, double tol = 0)
{
    const double* a = s.a;
    double w = std::atan2(a[0] * duv[1] - a[1] * duv[0], a[0] * duv[0] + a[1] * duv[1]);
    if (w < 0)
        w += 2 * M_PI;
    if (!(tol > 0))
        tol = nk_tol.sin_ang;
    if (w < tol || std::fabs(w - s.turn) < tol || w > 2 * M_PI - tol)
        return -1;
    return w < s.turn ? 1 : 0;
}

// The way (1 along D, -1 against it) the branch through a point of the
// own face's boundary runs into the face when only one way does; else 0.
double into_face(const Touch& k, const double* D)
{
    Sector so = {};
    FaceAt own = {};
    double duv[2];
    if (!k.in || !eval_face(k.face, k.uvOwn, &own) || !sector_at(k.in, k.out, k.mid, k.tp, &so) ||
        nk_uv_of_dir(D, own.Su, own.Sv, duv) != 0 || !nk_v_unit(duv, 2))
        return 0;
    const int fwd = in_sector(so, duv);
    duv[0] = -duv[0];
    duv[1] = -duv[1];
    const int bwd = in_sector(so, duv);
    return fwd == 1 && bwd != 1 ? 1 : bwd == 1 && fwd != 1 ? -1 : 0;
}

// A piece of a branch leaving a touching point: its direction and whether
// the curve starts there (1, running away along D) or ends there (-1); 0
// when the normals' turn is to tell.
struct Piece {
    double D[3];
    int sense;
    // The parameter steps on the own face and on the other one to a point
    // of the piece a little way off (both zero: D tells): a piece leaving
    // along a seam or an edge turns into one side of it there.
    double chord[2][2];
};

// Files the pieces that run into the own face from its boundary at the
// touching point (and into the other face, at a point of its boundary
// too), each starting or ending there as its sense says: false when a
// piece runs along a boundary or cannot be oriented.
bool file_pieces(Ctx& c, int side, const Touch& k, int code, const std::vector<Piece>& pieces)
{
    FaceAt own = {}, other = {};
    if (!eval_face(k.face, k.uvOwn, &own) || !eval_face(k.other, k.uvOther, &other))
        return false;
    Sector so = {}, sx = {};
    if (!sector_at(k.in, k.out, k.mid, k.tp, &so) ||
        (k.oin && !sector_at(k.oin, k.oout, k.omid, k.otp, &sx)))
        return false;
    int id = 0;
    for (const Piece& piece : pieces) {
        const double* D = piece.D;
        double duv[2] = {piece.chord[0][0], piece.chord[0][1]};
        double dxuv[2] = {piece.chord[1][0], piece.chord[1][1]};
        const bool chord = duv[0] != 0 || duv[1] != 0;
        if ((!chord && nk_uv_of_dir(D, own.Su, own.Sv, duv) != 0) || !nk_v_unit(duv, 2))
            return false;
        // A piece leaving along the boundary bends off it: its chord leans
        // into one side by far more than the rounding yet far less than the
        // angle tolerance.
        const double tol = chord ? kChordTol : 0;
        int in = in_sector(so, duv, tol);
        if (in > 0 && k.oin) {
            if ((!chord && nk_uv_of_dir(D, other.Su, other.Sv, dxuv) != 0) || !nk_v_unit(dxuv, 2))
                return false;
            in = in_sector(sx, dxuv, tol);
        }
        if (in < 0)
            return false;
        if (!in)
            continue;
        const int sense = piece.sense ? piece.sense : piece_sense(own, other, D);
        if (!sense)
            return false;
        if (!id) {
            int e = 0;
            id = nk_tefx_vertex_id(k.in, k.pin, k.out, k.pout, side > 0 ? c.listA : c.listB, &e);
            if (!id && k.oin)
                id = nk_tefx_vertex_id(k.oin, k.opin, k.oout, k.opout,
                                       side > 0 ? c.listB : c.listA, &e);
            if (!id)
                id = ++*c.counter;
            k.pin->kind = k.pout->kind = id;
            if (k.oin)
                k.opin->kind = k.opout->kind = id;
        }
        // The curve runs along Tc: a piece starting at the point enters
        // the faces' common part there (filed against Tc), one ending
        // there leaves it (along Tc). Ends go with the arriving tedge,
        // starts with the leaving one (the same inside a tedge).
        double Tc[3];
        nk_v_scale(sense, D, Tc, 3);
        NK_TEDGE* te = sense < 0 ? k.in : k.out;
        NK_TEFXD* q = sense < 0 ? k.pin : k.pout;
        const EndData on = {te, q->t, 0};
        // On the other face the piece ending at the point leaves by
        // the tedge leaving it, as at a transversal crossing.
        EndData oth = {nullptr, 0.0, 0};
        if (k.oin) {
            NK_TEDGE* ot = sense < 0 ? k.oout : k.oin;
            NK_TEFXD* oq = sense < 0 ? k.opout : k.opin;
            oth = {ot, oq->t, 0};
        }
        Leave go2[2] = {{sense < 0, on, oth}, {sense > 0, on, oth}};
        if (!file_records(c, side, id, k.pin->P, Tc, code, own, other, go2))
            return false;
    }
    return true;
}

// Whether the surfaces touching at the grids' point agree to second order
// there: their heights over the common tangent plane have Hessians equal to
// within a thousandth of their size, so that the branch directions read
// from their difference are ill-conditioned. Tubes of one radius along
// spines that touch (two tori side by side, a cylinder through a torus's
// tube) meet so where their crossing curve passes the circle along which
// they touch. A hit a hair beside that point (a torus's seam through it,
// met where it comes within the tolerance) reads Hessians 5e-6 to 9e-5 of
// their size apart: the directions from that difference gave a branch
// along the seam (within 3e-5 rad) and the whole operation failed; the
// ring about the point reads the crossing's pieces whatever the rounding.
// Both flat there (each Hessian within the rounding of a surface of size
// L: a plane and a spline face flat to second order at the knot line where
// it leaves the plane) is alike too: the difference holds no direction.
bool second_order_alike(NK_DRV_NODE* gridA, NK_DRV_NODE* gridB, double L)
{
    double NA[3], n[3], x[3], y[3], hA[3], hB[3];
    nk_v_cross(gridA->unext->Pw, gridA->vnext->Pw, NA);
    nk_v_frame(NA, n, x, y);
    if (nk_srf_height_hess(gridA, y, x, n, hA) != 0 || nk_srf_height_hess(gridB, y, x, n, hB) != 0)
        return false;
    double size = 0, gap = 0;
    for (int i = 0; i < 3; ++i) {
        size = std::fmax(size, std::fmax(std::fabs(hA[i]), std::fabs(hB[i])));
        gap = std::fmax(gap, std::fabs(hA[i] - hB[i]));
    }
    if (size * L <= 1e-9)
        return true;
    return size > 0 && gap <= 1e-3 * size;
}

// The parameter step on srf from a to b, the shorter way round a closed
// direction.
void uv_step(NK_SURFACE* srf, const double* a, const double* b, double* d)
{
    double dom[2][2];
    nk_srf_domain(srf, dom[0], dom[1]);
    const int form[2] = {srf->formu, srf->formv};
    for (int k = 0; k < 2; ++k) {
        d[k] = b[k] - a[k];
        const double period = dom[k][1] - dom[k][0];
        if (form[k] > 0 && std::fabs(d[k]) > 0.5 * period)
            d[k] -= std::copysign(period, d[k]);
    }
}

// The pieces of the faces' crossing leaving a touching point where the
// surfaces agree to second order, found on a ring about the point: the
// own surface's points a small step off it all round (a thousandth of the
// smaller face's size), each one's height over the other surface. The
// height changes sign where a piece of a crossing curve passes the ring; a
// curve along which the surfaces only touch leaves it one-signed and is
// set aside. Each sign change is narrowed by bisection; there the normals'
// cross product (the crossing's direction) tells whether the piece runs
// away from the point or towards it. False when the ring cannot be placed.
bool ring_pieces(const Touch& k, std::vector<Piece>* pieces)
{
    FaceAt own = {}, other = {};
    const NK_MMBOX* bo = nk_ob_box(k.face);
    const NK_MMBOX* bx = nk_ob_box(k.other);
    if (!bo || !bx || !k.face->srf || !k.other->srf || !eval_face(k.face, k.uvOwn, &own) ||
        !eval_face(k.other, k.uvOther, &other))
        return false;
    const double radius =
        1e-3 * std::fmin(nk_v_dist(bo->min, bo->max, 3), nk_v_dist(bx->min, bx->max, 3));
    double n[3], X[3], Y[3];
    nk_v_frame(own.N, n, X, Y);
    // The own surface's point in direction a on the ring, its height over
    // the other surface and the unit directions of the ring's point and of
    // the crossing there (N_other x N_own, zero when the normals agree).
    struct Sample {
        double h, D[3], T[3], uv[2][2];
    };
    // M placed on face f's surface, started from the point's uv on either
    // side of a seam there (first the side the step along W runs into),
    // then from hint (a ring point's uv beside it).
    auto place = [](NK_FACE* f, const FaceAt& at, const double* M, const double* W, double reach,
                    const double* hint, FaceAt* out) {
        double duv[2] = {0, 0};
        nk_uv_of_dir(W, at.Su, at.Sv, duv);
        for (int t = 0; t < 3; ++t) {
            if (t == 2 && !hint)
                break;
            double u[2] = {t == 2 ? hint[0] : at.uv[0], t == 2 ? hint[1] : at.uv[1]};
            if (t < 2)
                seam_place(f->srf, u, duv, t ? -1.0 : 1.0);
            if (nk_srf_pt_proj(M, u, f->srf) && eval_face(f, u, out) &&
                nk_v_dist(M, out->P, 3) <= reach)
                return true;
        }
        return false;
    };
    auto sample = [&](double a, const Sample* near, Sample* s) {
        double M[3], W[3];
        for (int i = 0; i < 3; ++i) {
            W[i] = std::cos(a) * X[i] + std::sin(a) * Y[i];
            M[i] = own.P[i] + radius * W[i];
        }
        FaceAt q = {}, x = {};
        if (!place(k.face, own, M, W, radius, near ? near->uv[0] : nullptr, &q) ||
            !place(k.other, other, q.P, W, radius, near ? near->uv[1] : nullptr, &x))
            return false;
        double G[3];
        nk_v_sub(q.P, x.P, G, 3);
        s->h = nk_v_dot(G, x.N, 3);
        nk_v_sub(q.P, own.P, s->D, 3);
        if (!nk_v_unit(s->D, 3))
            return false;
        nk_v_cross(x.N, q.N, s->T);
        for (int j = 0; j < 2; ++j) {
            s->uv[0][j] = q.uv[j];
            s->uv[1][j] = x.uv[j];
        }
        return true;
    };
    // A point on an edge of a face whose surface ends there (a face split
    // along a line of its surface, cut down to it): the ring's points
    // beyond the end lie on neither face and tell nothing; they are passed
    // over as points without sign. At a corner of both surfaces (a face
    // split along a line of its surface, at an end of that surface) a
    // quarter of the ring remains: at least that must be placed.
    const int m = 64;
    std::vector<Sample> ring(m);
    std::vector<char> placed((size_t)m, 0);
    double most = 0;
    int count = 0;
    for (int i = 0; i < m; ++i) {
        if (!sample(2 * M_PI * i / m, i && placed[(size_t)i - 1] ? &ring[i - 1] : nullptr, &ring[i])) {
            ring[i] = Sample{};
            continue;
        }
        placed[(size_t)i] = 1;
        ++count;
        most = std::fmax(most, std::fabs(ring[i].h));
    }
    if (4 * count < m)
        return false;
    // Heights within the rounding of the coordinates (or far below the
    // largest) carry no sign: a ring point on the curve of contact.
    const double extent = 1 + nk_v_len(own.P, 3) + radius;
    const double none = std::fmax(64 * DBL_EPSILON * extent, 1e-9 * most);
    int first = -1;
    for (int i = 0; i < m && first < 0; ++i)
        if (placed[(size_t)i] && std::fabs(ring[i].h) > none)
            first = i;
    if (first < 0)
        return true;
    int last = first;
    for (int j = 1; j <= m; ++j) {
        const int i = (first + j) % m;
        if (!placed[(size_t)i] || std::fabs(ring[i].h) <= none)
            continue;
        if ((ring[i].h > 0) != (ring[last].h > 0)) {
            // Bisection between the angles of the two samples.
            double a0 = 2 * M_PI * last / m, a1 = 2 * M_PI * (last < i ? i : i + m) / m;
            const bool pos0 = ring[last].h > 0;
            Sample s = ring[i];
            for (int it = 0; it < 40; ++it) {
                const double a = 0.5 * (a0 + a1);
                const Sample near = s;
                if (!sample(a, &near, &s))
                    return false;
                if ((s.h > 0) == pos0)
                    a0 = a;
                else
                    a1 = a;
            }
            Piece p = {{s.D[0], s.D[1], s.D[2]}, 0, {{0, 0}, {0, 0}}};
            const FaceAt* at[2] = {&own, &other};
            for (int f = 0; f < 2; ++f)
                uv_step(at[f]->face->srf, at[f]->uv, s.uv[f], p.chord[f]);
            const double t = nk_v_dot(s.T, s.D, 3), lt = nk_v_len(s.T, 3);
            if (!(std::fabs(t) > 1e-3 * lt) || !(lt > kEps10))
                return false;
            p.sense = t > 0 ? 1 : -1;
            pieces->push_back(p);
        }
        last = i;
    }
    return true;
}

// The faces touch (parallel normals, contact code 1 or -1) at the point.
// Their intersection's branch directions come from the second-order
// derivatives of both surfaces there; an isolated touching point starts no
// curve. Two branches crossing there give a segment end for each of their
// four pieces that runs into the own face from its boundary there, each
// starting or ending at the point as the oriented normals turn along it.
// One branch (the faces touching along a curve) where each surface keeps
// to one side of the other starts no curve either: the solids only touch
// there (counted in segs->ntouch). A branch where
// the surfaces cross cannot be told apart from a lost crossing here: false,
// the event lost. Surfaces agreeing to second order there are told by
// the ring about the point instead (ring_pieces).
// at_edge: the point lies on a tedge of the face met too (an edge crossing
// or a vertex, k.oin and k.oout its tedges there): two branches give the
// pieces that run into both faces; one branch along which the surfaces
// only touch starts no curve there either (a torus lying on a face with
// its seam along the face and over the face's edge); any other single
// branch is not resolved there.
bool ff_tangent(Ctx& c, int side, const Touch& k, int code, bool at_edge)
{
    NK_DRV_GRID2 go, gx;
    NK_DRV_NODE* gridOwn = nk_init_drv_grid2(&go);
    NK_DRV_NODE* gridOther = nk_init_drv_grid2(&gx);
    double NO[3], NX[3];
    if (!nk_face_nrm_d2(k.uvOwn, k.face, gridOwn, NO) ||
        !nk_face_nrm_d2(k.uvOther, k.other, gridOther, NX))
        return false;
    // Surfaces agreeing to second order, the branch directions read from
    // their difference ill-conditioned or none at all (a plane and a
    // spline face flat to second order at the knot line where it leaves
    // the plane): the ring about the point reads the crossing's pieces.
    double d1[3], d2[3];
    int err = 0;
    int n = 0;
    const NK_MMBOX* bo = nk_ob_box(k.face);
    const NK_MMBOX* bx = nk_ob_box(k.other);
    double L = 0;
    for (const NK_MMBOX* b : {bo, bx})
        if (b && b->min && b->max)
            L = std::fmax(L, nk_v_dist(b->min, b->max, 3));
    const bool alike = second_order_alike(gridOwn, gridOther, L) ||
                       (n = nk_xss_branch_dirs(gridOwn, gridOther, d1, d2, &err)) == -1;
    if (alike) {
        std::vector<Piece> ring;
        if (!ring_pieces(k, &ring))
            return false;
        if (ring.empty())
            return true;
        if (at_edge && !k.oin)
            return false;
        return file_pieces(c, side, k, code, ring);
    }
    if (err || n < 0)
        return false;
    if (n == 0)
        return true;
    if (n == 2) {
        double x[3];
        if (std::fabs(nk_v_dot(nk_v_cross(d1, d2, x), NO, 3)) < nk_tol.sin_ang)
            n = 1;
    }
    // One branch along which the surfaces only touch: the solids meet
    // there without crossing, no curve starts.
    const double into = n == 1 && !at_edge ? into_face(k, d1) : 0;
    if (n == 1 && (one_sided(k, d1) || (into != 0 && one_sided(k, d1, into)))) {
        ++c.segs->ntouch;
        return true;
    }
    if (n != 2 || (at_edge && !k.oin))
        return false;
    // The four pieces of the two branches leaving the point, each starting
    // or ending there as the oriented normals turn along it.
    std::vector<Piece> pieces;
    for (const double* d : {d1, d2})
        for (const double s : {1.0, -1.0})
            pieces.push_back({{s * d[0], s * d[1], s * d[2]}, 0, {{0, 0}, {0, 0}}});
    return file_pieces(c, side, k, code, pieces);
}

// Whether the edge of te only grazes the other face at the hit p: a
// crossing reported where the edge runs within the hits' tolerance of the
// other surface without passing through it. An edge hugging the other
// surface over a stretch (a torus's seam circle through a point where two
// tubes of one radius touch and agree to second order stays within a hair
// of the other tube for a few hundredths of a radian either side) is hit
// anywhere along it; the edge crosses only where its height over the other
// surface changes sign. The heights a small step to either side of the hit
// (a thousandth of the smaller face's size, as the ring about a touching
// point) tell: both beyond the rounding, of one sign and below a thousandth
// of the step (the edge all but lying in the other surface over the step),
// with the normals all but parallel, the edge keeps to one side of the
// other solid's boundary there and no curve starts at the hit. A hit where
// the heights change sign, or the edge leaves the surface steeply, is a
// crossing as before.
bool edge_grazes(NK_TEDGE* te, const NK_TEFXD* p, const FaceAt& own, const FaceAt& other)
{
    NK_CURVE* E = nk_te_edge(te);
    const NK_MMBOX* bo = nk_ob_box(own.face);
    const NK_MMBOX* bx = nk_ob_box(other.face);
    double P[3], D[3], dom[2], X[3];
    if (!E || !bo || !bx || !other.face->srf || nk_eval_crv_d1(p->t, E, P, D) < 0 ||
        nk_domain(E, dom) != 0)
        return false;
    double No[3], Nx[3];
    nk_v_copy(own.N, No, 3);
    nk_v_copy(other.N, Nx, 3);
    if (!nk_v_unit(No, 3) || !nk_v_unit(Nx, 3) ||
        nk_v_len(nk_v_cross(No, Nx, X), 3) > std::sqrt(nk_tol.dist))
        return false;
    const double speed = nk_v_len(D, 3);
    const double step =
        1e-3 * std::fmin(nk_v_dist(bo->min, bo->max, 3), nk_v_dist(bx->min, bx->max, 3));
    if (!(speed > kEps10) || !(step > 0))
        return false;
    const double none = 64 * DBL_EPSILON * (1 + nk_v_len(P, 3) + step);
    double h[2];
    for (int i = 0; i < 2; ++i) {
        const double t = p->t + (i ? step : -step) / speed;
        if (t < dom[0] || t > dom[1] || nk_eval_crv_pt(t, E, X) < 0)
            return false;
        double uv[2] = {other.uv[0], other.uv[1]}, G[3];
        FaceAt q = {};
        if (!nk_srf_pt_proj(X, uv, other.face->srf) || !eval_face(other.face, uv, &q) ||
            !nk_v_unit(q.N, 3))
            return false;
        nk_v_sub(X, q.P, G, 3);
        h[i] = nk_v_dot(G, q.N, 3);
        if (!(std::fabs(h[i]) > none) || !(std::fabs(h[i]) <= 1e-3 * step))
            return false;
    }
    return (h[0] > 0) == (h[1] > 0);
}

// Whether srf is none of the kinds the closed forms handle.
bool free_form(NK_SURFACE* srf)
{
    const int k = nk_srf_ana_kind(srf);
    return !((k >= 1 && k <= 5) || k == 21);
}

// Whether the knot cell of the free-form surface s about uv lies on the
// plane through P with unit normal N, within twice the distance tolerance
// (a face pressed into the plane by the tolerance itself lies that far
// off it). A polynomial patch lies on a plane over its whole cell or meets
// it along curves only.
bool cell_on_plane(NK_SURFACE* s, const double* uv, const double* P, const double* N)
{
    double lo[2], hi[2], d[2][2];
    nk_srf_domain(s, d[0], d[1]);
    const int form[2] = {s->formu, s->formv};
    for (int a = 0; a < 2; ++a) {
        const std::vector<double> k = nk_srf_knots_along(s, a == 0 ? 1 : 0);
        if (k.size() < 2)
            return false;
        double x = uv[a];
        const double w = d[a][1] - d[a][0];
        if (form[a] > 0 && w > 0)
            x = d[a][0] + std::fmod(std::fmod(x - d[a][0], w) + w, w);
        size_t i = (size_t)(std::upper_bound(k.begin(), k.end(), x) - k.begin());
        i = std::clamp(i, (size_t)1, k.size() - 1);
        lo[a] = k[i - 1];
        hi[a] = k[i];
    }
    const int n = 4;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            double X[3], D[3];
            if (nk_eval_srf_pt(lo[0] + (hi[0] - lo[0]) * i / n, lo[1] + (hi[1] - lo[1]) * j / n, s, X) < 0)
                return false;
            nk_v_sub(X, P, D, 3);
            if (!(std::fabs(nk_v_dot(D, N, 3)) <= 2 * nk_tol.dist))
                return false;
        }
    return true;
}

// Whether the stretch of te beside p that lies in the face met (rec's
// side code 3 after p or before it) lies there on a patch the two
// surfaces share: from the stretch's middle a step across it on te's
// surface, either way (a twentieth of its face's size), stays on the
// other surface. Surfaces that only touch along the stretch (a cylinder
// on a plane along a ruling) part by the step's square over the radius.
// A free-form surface flat over part of its extent lies on another only
// up to where it bends away, and at that end the two are still tangent:
// the relation read at the point is a touch, though the stretch beside it
// runs through the region the faces share. The same holds where the face
// met is analytic (a turned profile's level stretch lying on a plane: its
// seam runs in the plane, tangent where the stretch ends). Two analytic
// surfaces are not asked: the closed forms read their relations.
bool stretch_coincident(NK_TEDGE* te, NK_TEFXD* p, const NK_TEFXV* rec)
{
    NK_TEFXD* q = rec->to == 3 ? p->next : rec->from == 3 ? p->prev : nullptr;
    NK_FACE* own = te_face(te);
    NK_FACE* met = rec->face;
    NK_CURVE* crv = nk_te_edge(te);
    const NK_MMBOX* box = own ? nk_face_box(own) : nullptr;
    double dom[2];
    if (!q || q == p || !own || !own->srf || !met || !met->srf || !crv || !box ||
        !(free_form(own->srf) || free_form(met->srf)) || nk_crv_domain(crv, dom) != 0)
        return false;
    // The stretch after p runs on in the curve's direction; a closed
    // edge's stretch may pass its closing point.
    const bool wraps = (rec->to == 3) != (q->t > p->t);
    double tm = 0.5 * (p->t + q->t);
    if (wraps) {
        tm += 0.5 * (dom[1] - dom[0]);
        if (tm > dom[1])
            tm -= dom[1] - dom[0];
    }
    double M[3], T[3], wMet[2] = {rec->uv[0], rec->uv[1]};
    const double* uvOwn = te->edge ? p->uv : p->uvtw;
    double wOwn[2] = {uvOwn[0], uvOwn[1]};
    FaceAt fo = {};
    if (nk_eval_crv_d1(tm, crv, M, T) < 0 || !nk_srf_pt_proj(M, wOwn, own->srf) ||
        !eval_face(own, wOwn, &fo) || nk_v_dist(M, fo.P, 3) > nk_tol.dist)
        return false;
    double A[3], duv[2];
    nk_v_cross(fo.N, T, A);
    const double la = nk_v_len(A, 3);
    if (!(la > kEps10) || nk_uv_of_dir(A, fo.Su, fo.Sv, duv) != 0)
        return false;
    const double h = 0.05 * nk_v_dist(box->min, box->max, 3) / la;
    double ud[2], vd[2];
    nk_srf_domain(own->srf, ud, vd);
    bool across = false;
    for (int sgn = -1; sgn <= 1 && !across; sgn += 2) {
        const double w[2] = {wOwn[0] + sgn * h * duv[0], wOwn[1] + sgn * h * duv[1]};
        if (w[0] < ud[0] || w[0] > ud[1] || w[1] < vd[0] || w[1] > vd[1])
            continue;
        double X[3], Y[3], wm[2] = {wMet[0], wMet[1]};
        across = nk_eval_srf_pt(w[0], w[1], own->srf, X) >= 0 && nk_srf_pt_proj(X, wm, met->srf) &&
                 nk_eval_srf_pt(wm[0], wm[1], met->srf, Y) >= 0 && nk_v_dist(X, Y, 3) <= nk_tol.dist;
    }
    if (!across)
        return false;
    // A plane against a free-form surface: they share a patch only where
    // the free-form one lies on the plane over a whole knot cell. Beside
    // a knot line where its flat span ends, the next cell leaves the plane
    // slowly (as a cube) and stays within the tolerance of it over a
    // narrow band: a stretch of te across that band alone (a face split
    // along that line, whose edge starts the stretch) only touches it.
    // The stretch is asked at its quarters, since part of it may run past
    // the region's end within the tolerance.
    const bool ownPlane = nk_srf_ana_kind(own->srf) == 1, metPlane = nk_srf_ana_kind(met->srf) == 1;
    if (ownPlane == metPlane)
        return true;
    FaceAt plane = fo;
    if (metPlane && !eval_face(met, wMet, &plane))
        return false;
    NK_FACE* ff = ownPlane ? met : own;
    double wf[2] = {ownPlane ? wMet[0] : wOwn[0], ownPlane ? wMet[1] : wOwn[1]};
    double span = q->t - p->t;
    if (wraps)
        span += span > 0 ? -(dom[1] - dom[0]) : dom[1] - dom[0];
    for (int f = 1; f <= 3; ++f) {
        double t = p->t + span * f / 4, X[3];
        if (t > dom[1])
            t -= dom[1] - dom[0];
        else if (t < dom[0])
            t += dom[1] - dom[0];
        if (nk_eval_crv_pt(t, crv, X) >= 0 && nk_srf_pt_proj(X, wf, ff->srf) &&
            cell_on_plane(ff->srf, wf, plane.P, plane.N))
            return true;
    }
    return false;
}

// The relation of te's face with the face of rec at p: a touch where te's
// stretch beside p lies on a patch the surfaces share counts as their
// coincidence. Such a pair is marked on its entry for the face-face
// stage, since no edge need bound the region the faces share; so is a
// pair whose coincidence the edge-face stage read already (a small solid,
// whose stretch leaves the face met within the tolerance a good way past
// the region's end).
int relation_at(Ctx& c, int side, NK_TEDGE* te, NK_TEFXD* p, const NK_TEFXV* rec, int code)
{
    // Read as coincident already, the faces' region is taken for one no
    // edge bounds only where te passes, inside the face met, from lying on
    // it to leaving it: elsewhere an edge may bound it (a sleeve's rim on
    // a turned face).
    const bool ends_inside = !rec->bte && rec->from != 0 && rec->to != 0 &&
                             (rec->from == 3) != (rec->to == 3);
    if ((code != 1 && code != -1 && !((code == 2 || code == -2) && ends_inside)) || !p)
        return code;
    // The point may hold several records of the face met (at its edge,
    // one for each tedge there): any stretch of them tells.
    // On a seam of te's face the face lies on both sides of the edge, and
    // the region may lie on the other side: the seam's other tedge tells
    // too.
    NK_TEDGE* tw = twin_of(te);
    NK_TEDGE* sides[2] = {te, tw && te_face(tw) == te_face(te) ? tw : nullptr};
    bool on = false;
    for (NK_TEDGE* t : sides)
        for (NK_TEFXV* w = p->hits; t && w && !on; w = w->next != p->hits ? w->next : nullptr)
            on = w->face == rec->face && stretch_coincident(t, p, w);
    if (!on)
        return code;
    const int lying = code == 1 || code == -1 ? 2 * code : code;
    NK_FACE* own = te_face(te);
    NK_FFSEG_ENTRY* e = nk_ffx_pair_find(side > 0 ? own : rec->face, side > 0 ? rec->face : own, c.segs);
    if (e && e->lying != -2)
        e->lying = lying;
    return lying;
}

// Whether own (a face of the listed side) and met lie on each other with
// opposite orientation over a region no edge bounds, as relation_at marked
// their pair: a free-form face flat over part of its extent.
bool lying_apart(Ctx& c, int side, NK_FACE* own, NK_FACE* met)
{
    NK_FFSEG_ENTRY* e = own && met ? nk_ffx_pair_find(side > 0 ? own : met, side > 0 ? met : own, c.segs)
                                   : nullptr;
    return e && e->lying == -2 && (free_form(own->srf) || free_form(met->srf));
}

// p, a point of te (which holds the edge), moved to the edge's parameter
// k: its parameters on the edge and on both pedges, its point and its
// places on both faces. False (p as it was) when a curve cannot be
// evaluated there.
bool move_along(NK_TEDGE* te, NK_TEFXD* p, double k)
{
    NK_CURVE* crv = nk_te_edge(te);
    NK_TEDGE* tw = twin_of(te);
    const double tp = te->revedge ? -k : k, tptw = tw && tw->revedge ? -k : k;
    double P[3], uv[2], uvtw[2] = {p->uvtw[0], p->uvtw[1]};
    if (!crv || !te->pedge || nk_eval_crv_pt(k, crv, P) < 0 ||
        nk_eval_crv_pt(tp, te->pedge, uv) < 0 ||
        (tw && tw->pedge && nk_eval_crv_pt(tptw, tw->pedge, uvtw) < 0))
        return false;
    p->t = k;
    p->tp = tp;
    p->tptw = tptw;
    nk_v_copy(P, p->P, 3);
    nk_v_copy(uv, p->uv, 2);
    nk_v_copy(uvtw, p->uvtw, 2);
    return true;
}

// A stretch of a spline edge lying in the face met ends at a knot (the
// spline lies there over whole spans): p, found where the edge had left
// the face by the tolerance, moves onto the knot nearest it (within a
// thousandth of the edge's domain) when the knot's point lies on the face
// met, with its parameters on both faces of te and on the face met. False
// when a parameter cannot be had.
bool onto_stretch_knot(NK_TEDGE* te, NK_TEFXD* p, NK_TEFXV* v)
{
    NK_CURVE* crv = nk_te_edge(te);
    double dom[2];
    if (!crv || crv->nbs != 1 || !crv->bs0 || nk_crv_domain(crv, dom) != 0)
        return true;
    double k = p->t, gap = HUGE_VAL;
    for (NK_NODE* nd = crv->bs0->node0; nd && nd->t; nd = nd->next) {
        if (std::fabs(*nd->t - p->t) < gap) {
            k = *nd->t;
            gap = std::fabs(k - p->t);
        }
        if (nd == crv->bs0->noden)
            break;
    }
    if (k == p->t || !(gap <= 1e-3 * (dom[1] - dom[0])))
        return true;
    double P[3], Q[3], w[2] = {v->uv[0], v->uv[1]};
    if (nk_eval_crv_pt(k, crv, P) < 0 || !nk_srf_pt_proj(P, w, v->face->srf) ||
        nk_eval_srf_pt(w[0], w[1], v->face->srf, Q) < 0 || nk_v_dist(P, Q, 3) > nk_tol.dist)
        return true;
    if (!move_along(te, p, k))
        return false;
    nk_v_copy(w, v->uv, 2);
    return true;
}

// own's normal replaced by the face's a step from p along te's edge, its
// direction s (a hundredth of the edge's domain, round a closed edge):
// false when the point there cannot be placed on the face.
bool normal_beyond(NK_TEDGE* te, const NK_TEFXD* p, int s, FaceAt* own)
{
    NK_CURVE* crv = nk_te_edge(te);
    double dom[2];
    if (!crv || nk_crv_domain(crv, dom) != 0)
        return false;
    const double len = dom[1] - dom[0];
    double t = p->t + s * 0.01 * len;
    if (t < dom[0] || t > dom[1]) {
        if (!nk_q_crv_closed(crv))
            return false;
        t += t < dom[0] ? len : -len;
    }
    double M[3], w[2] = {own->uv[0], own->uv[1]};
    FaceAt f = {};
    if (nk_eval_crv_pt(t, crv, M) < 0 || !nk_srf_pt_proj(M, w, own->face->srf) ||
        !eval_face(own->face, w, &f) || nk_v_dist(M, f.P, 3) > nk_tol.dist)
        return false;
    nk_v_copy(f.N, own->N, 3);
    return true;
}

// Where the region two faces share ends at p inside te, the curve along
// its end crosses te, and te's face (own, its normal taken beyond p) lies
// on one side of te: the curve arrives at p (bwd) when Tc points across te
// along own.N x T, T te's direction as its loop runs about the surface's
// normal, else it leaves p (fwd). The edge classification reads this from
// Tc's component along te, which is noise on a turned face's seam crossing
// the end's circle at a right angle: it gave no side at all.
bool region_end_side(NK_TEDGE* te, const NK_TEFXD* p, const FaceAt& own, const double* Tc,
                     int* fwd, int* bwd)
{
    double Q[3], D[3], across[3];
    if (nk_eval_crv_d1(p->t, nk_te_edge(te), Q, D) < 0)
        return false;
    if ((te->revedge != 0) != (own.face->flipnorm != 0))
        nk_v_scale(-1, D, D, 3);
    nk_v_cross(own.N, D, across);
    const double s = nk_v_dot(Tc, across, 3);
    if (!(std::fabs(s) > kEps10 * nk_v_len(across, 3)))
        return false;
    int* go = s > 0 ? bwd : fwd;
    go[0] = go[1] = 1;
    go[2] = 0;
    return true;
}

// Whether p is where te, touching the face of rec there, leaves that face's
// surface after running within the tolerance of it from a vertex of te on
// an edge of that face: the stretch between lies on no patch the surfaces
// share (relation_at read a touch), as beside a line where a spline side
// leaves a plane, both faces split along it, the side staying within the
// tolerance of the plane over a narrow band. The faces touch along the
// line; parting from the other surface at p, te meets nothing there.
bool leaves_touch_band(NK_TEDGE* te, NK_TEFXD* p, const NK_TEFXV* rec)
{
    if ((rec->to == 3) == (rec->from == 3))
        return false;
    NK_TEFXD* q = rec->to == 3 ? p->next : p->prev;
    if (!q || q == p || nk_te_end_class(q->t, te) == 0)
        return false;
    for (NK_TEFXV* w = q->hits; w; w = w->next != q->hits ? w->next : nullptr)
        if (w->face == rec->face && w->bte)
            return true;
    return false;
}

// Case 1: the interior of te crosses the interior of the face hit, for
// te's face and then its twin's. side 1 for list A, -1 for list B.
bool ff_cross(Ctx& c, int side, NK_TEDGE* te, NK_TEFXD* p)
{
    NK_TEFXV* v = p->hits;
    FaceAt other = {};
    if (!v || !v->face || !eval_face(v->face, v->uv, &other))
        return false;
    NK_TEDGE* passes[2] = {te, twin_of(te)};
    for (int k = 0; k < 2 && passes[k]; ++k) {
        NK_TEDGE* cur = passes[k];
        const int code = relation_at(c, side, cur, p, v, k == 0 ? v->on_own : v->on_twin);
        NK_FACE* face = te_face(cur);
        if ((code == 1 || code == -1) && leaves_touch_band(cur, p, v)) {
            ++c.segs->ntouch;
            continue;
        }
        if (code == 1 || code == -1) {
            const Touch t = {cur,     p,       cur,     p,     face,  k == 0 ? p->uv : p->uvtw,
                             v->face, v->uv,   true,    k == 0 ? p->tp : p->tptw,
                             nullptr, nullptr, nullptr, nullptr, false, 0.0};
            if (!face || !ff_tangent(c, side, t, code, false))
                return false;
            continue;
        }
        if (code == 2)
            ++c.segs->ncoinc;
        // Where the faces lie on each other with opposite orientation up
        // to p, their common region ends there: the curve along its end
        // crosses te as the faces would cross were they pressed a hair
        // into each other, and is found from the normals a step beyond.
        const int beyond = code == -2 && lying_apart(c, side, face, v->face)
                               ? (v->to == 3) - (v->from == 3)
                               : 0;
        if (code != 0 && !beyond)
            return true;  // coincident or unknown: no record for this face
        FaceAt own = {};
        if (!face || !eval_face(face, k == 0 ? p->uv : p->uvtw, &own))
            return false;
        if (beyond) {
            if (!onto_stretch_knot(te, p, v) || !eval_face(face, k == 0 ? p->uv : p->uvtw, &own) ||
                !eval_face(v->face, v->uv, &other))
                return false;
            if (!normal_beyond(te, p, -beyond, &own))
                return false;
        } else if (edge_grazes(cur, p, own, other)) {
            continue;
        }
        double Tc[3];
        if (nk_ffx_dir(other.N, own.N, Tc) != 0)
            return false;
        int fwd[3] = {}, bwd[3] = {}, err = 0;
        if (beyond) {
            if (!region_end_side(cur, p, own, Tc, fwd, bwd))
                return false;
        } else if (nk_ffx_te_class(side > 0 ? 0 : 1, cur, p, cur, p, own.N, other.N, fwd, bwd,
                                   &err) != 0 ||
                   err) {
            return false;
        }
        if (!fwd[0] && !bwd[0])
            continue;
        const int id = vertex_id(c, p);
        const EndData none = {nullptr, 0.0, 0};
        const Leave go[2] = {{fwd[0], end_of(fwd, cur, p), none}, {bwd[0], end_of(bwd, cur, p), none}};
        if (!file_records(c, side, id, p->P, Tc, 0, own, other, go))
            return false;
    }
    return true;
}

// The tedges of one face at a point: the one arriving there and the one
// leaving it, in the face's orientation, with their points (both the same
// tedge and point inside a tedge). in NULL: the point lies inside the face.
struct Corner {
    NK_FACE* face;
    double uv[2];
    NK_TEDGE* in;
    NK_TEFXD* pin;
    NK_TEDGE* out;
    NK_TEFXD* pout;
    bool mid = false;  // inside one tedge (in == out), at tp on its pedge
    double tp = 0.0;
    // A point taken as inside the face (in NULL) that lies on the face's
    // seam: the seam's tedge and its point there. A piece of curve through
    // it still ends on the seam, which the face's rebuilt loops follow.
    NK_TEDGE* seam = nullptr;
    NK_TEFXD* pseam = nullptr;
};

// p's parameters on te's face: the first pair when te owns the 3-D edge.
const double* uv_on(NK_TEDGE* te, NK_TEFXD* p)
{
    return te && te->edge ? p->uv : p->uvtw;
}

// The point of te's entry at its start (which 1) or end (0) in its face's
// orientation, only when it lies at that end of te.
NK_TEFXD* end_pt_at(int which, NK_TEDGE* te, NK_TEFXL* list)
{
    NK_TEFXD* q = nk_tefx_end_pt(which, te, list);
    NK_FACE* f = te_face(te);
    if (!q || !f)
        return nullptr;
    // The domain end that this end is: the start in the face's orientation
    // is the domain's start when the tedge runs with its face.
    const bool with = (te->revedge != 0) == (f->flipnorm != 0);
    const int want = (which == 1) == with ? -1 : 1;
    if (nk_te_end_class(q->t, te) == want)
        return q;
    // A closed edge, smooth where it closes, has one point for its two
    // ends: the one at the other end of the domain stands for this end.
    NK_TEFXD* o = nk_tefx_end_pt(1 - which, te, list);
    return o && nk_te_end_class(o->t, te) == -want && nk_q_crv_smooth_closed(nk_te_edge(te))
               ? o
               : nullptr;
}

// The face's corner at the end of te in its orientation: te arriving and
// the next tedge with a 3-D edge leaving, its start point from list. A
// loop of te alone leaves from p where its edge closes smoothly; where the
// edge has a corner there (a clamped closed curve), from the point at the
// other end of its domain, which meets the other face from another side.
bool corner_ending(NK_TEDGE* te, NK_TEFXD* p, NK_TEFXL* list, Corner* k)
{
    k->face = te_face(te);
    k->in = te;
    k->pin = p;
    k->out = nk_te_next_nonsing(te);
    const bool alone = k->out == te;
    k->pout = alone && nk_q_crv_smooth_closed(nk_te_edge(te)) ? p : end_pt_at(1, k->out, list);
    if (!k->pout && alone)
        k->pout = p;
    if (!k->face || !k->out || !k->pout)
        return false;
    const double* uv = uv_on(te, p);
    k->uv[0] = uv[0];
    k->uv[1] = uv[1];
    return true;
}

// The corner of face record w's face where its boundary tedge ends at the
// point (which end of bte is nearer decides), points from list.
bool corner_at_bte(NK_TEFXV* w, NK_TEFXL* list, Corner* k)
{
    NK_TEDGE* d = w ? w->bte : nullptr;
    if (!d || !w->face)
        return false;
    k->face = w->face;
    k->uv[0] = w->uv[0];
    k->uv[1] = w->uv[1];
    if (nk_te_t_near_end(w->bt, d) == 1) {
        k->in = d;
        k->out = nk_te_next_nonsing(d);
    } else {
        k->out = d;
        k->in = nk_te_prev_nonsing(d);
    }
    k->pin = k->in ? end_pt_at(0, k->in, list) : nullptr;
    k->pout = k->out ? end_pt_at(1, k->out, list) : nullptr;
    return k->in && k->out && k->pin && k->pout;
}

// The contact code of face f's surface with the tedge face of point q on
// te (the code for te's own face or for its twin's).
int contact_code(NK_TEDGE* te, const NK_TEFXV* rec)
{
    return te && te->edge ? rec->on_own : rec->on_twin;
}

// The same at te's point p, a touch read where te's stretch beside p lies
// on a patch the surfaces share counting as coincidence.
int contact_code(Ctx& c, int side, NK_TEDGE* te, NK_TEFXD* p, const NK_TEFXV* rec)
{
    return relation_at(c, side, te, p, rec, contact_code(te, rec));
}

// Makes q's face record for face first in its ring; false when q has none.
bool hit_first(NK_TEFXD* q, NK_FACE* face, const double* uv)
{
    NK_TEFXV* r = q ? nk_tefxv_find(face, uv, q) : nullptr;
    if (!r)
        return false;
    q->hits = r;
    return true;
}

// Puts the average of the points of one vertex into each of them.
void share_point(NK_TEFXD* const* pts, int n)
{
    double S[3] = {0, 0, 0};
    int m = 0;
    for (int i = 0; i < n; ++i)
        if (pts[i]) {
            nk_v_add(S, pts[i]->P, S, 3);
            ++m;
        }
    if (!m)
        return;
    nk_v_scale(1.0 / m, S, S, 3);
    for (int i = 0; i < n; ++i)
        if (pts[i])
            nk_v_copy(S, pts[i]->P, 3);
}

// One id for the vertex where corners own and other meet: one given
// already round it on either side, or a new one; stored in every point of
// the vertex (the seam's point too where other lies on its face's seam).
int corner_vertex_id(Ctx& c, const Corner& own, const Corner& other, NK_TEFXL* ownList,
                     NK_TEFXL* otherList)
{
    int e = 0;
    int id = nk_tefx_vertex_id(own.in, own.pin, own.out, own.pout, ownList, &e);
    if (!id && other.in)
        id = nk_tefx_vertex_id(other.in, other.pin, other.out, other.pout, otherList, &e);
    if (!id && other.seam)
        id = nk_tefx_vertex_id(other.seam, other.pseam, other.seam, other.pseam, otherList, &e);
    if (!id)
        id = ++*c.counter;
    NK_TEFXD* all[5] = {own.pin, own.pout, other.pin, other.pout, other.pseam};
    for (NK_TEFXD* q : all)
        if (q)
            q->kind = id;
    return id;
}

// The way te runs along its 3-D curve in its face's orientation: 1 with
// the curve's parameter, -1 against it.
int face_way(NK_TEDGE* te)
{
    NK_FACE* f = te_face(te);
    return !f || (te->revedge != 0) == (f->flipnorm != 0) ? 1 : -1;
}

// The unit 3-D direction of te at its point q in its face's orientation
// (its face on the left seen from the face's oriented normal).
bool te_dir(NK_TEDGE* te, const NK_TEFXD* q, double* T)
{
    NK_CURVE* E = nk_te_edge(te);
    double P[3], D[3];
    if (!E || !q || nk_eval_crv_d1(q->t, E, P, D) < 0)
        return false;
    const double l = nk_v_len(D, 3);
    if (!(l > kEps10))
        return false;
    nk_v_scale(face_way(te) / l, D, T, 3);
    return true;
}

// How the face across te leans at q against te's face: the component of
// its normal out of the edge, away from te's face (T the tedge's direction
// in face orientation, N the face's normal). Above the angle tolerance
// the solid of te's shell lies on its face's side of te only (a convex
// edge: another shell's face lying beyond te lies outside the solid);
// below minus it the solid goes on beyond te (a concave edge). false when
// the face across cannot be evaluated.
bool across_lean(NK_TEDGE* te, NK_TEFXD* q, const double* T, const double* N, double* lean)
{
    NK_TEDGE* tw = twin_of(te);
    NK_FACE* g = te_face(tw);
    FaceAt across = {};
    if (!g || !eval_face(g, uv_on(tw, q), &across))
        return false;
    double W[3];
    nk_v_cross(T, N, W);
    *lean = nk_v_dot(across.N, W, 3);
    return true;
}

// Whether te's edge is convex at q, beyond the angle tolerance.
bool turns_away(NK_TEDGE* te, NK_TEFXD* q, const double* T, const double* N)
{
    double lean = 0;
    return across_lean(te, q, T, N, &lean) && lean > nk_tol.sin_ang;
}

// Tedge i of corner a (0 the arriving one, 1 the leaving one) when its
// edge runs along T (either way) at its point: the tedge, its point and
// the face across it evaluated there (ga).
bool corner_te_along(const Corner& a, int i, const double* T, NK_TEDGE** t, NK_TEFXD** q,
                     FaceAt* ga)
{
    *t = i ? a.out : a.in;
    *q = i ? a.pout : a.pin;
    NK_CURVE* E = nk_te_edge(*t);
    NK_TEDGE* tw = twin_of(*t);
    NK_FACE* g = te_face(tw);
    double P[3], D[3];
    if (!E || !*q || !g || nk_eval_crv_d1((*q)->t, E, P, D) < 0)
        return false;
    const double l = nk_v_len(D, 3);
    return l > kEps10 && std::fabs(nk_v_dot(D, T, 3)) >= (1 - 1e-9) * l &&
           eval_face(g, uv_on(tw, *q), ga);
}

// The tedge of corner a (arriving or leaving) that runs along T from the
// point, when the face across it lies on a face with normal NB (agreeing
// normals at the point): its end data, true.
bool along_agreeing(const Corner& a, const double* T, const double* NB, EndData* out)
{
    for (int i = 0; i < 2; ++i) {
        NK_TEDGE* t = nullptr;
        NK_TEFXD* q = nullptr;
        FaceAt ga = {};
        if (!corner_te_along(a, i, T, &t, &q, &ga) || nk_v_dot(ga.N, NB, 3) < 1 - 1e-9)
            continue;
        // Not where A's solid goes on beyond the edge (the face turning
        // up over B's face, a concave edge): B's face lies inside A on
        // that side too and is not cut.
        NK_TEDGE* tw = twin_of(t);
        double Tg[3], lean = 0;
        if (te_dir(tw, q, Tg) && across_lean(tw, q, Tg, ga.N, &lean) && lean < -nk_tol.sin_ang)
            continue;
        *out = {t, q->t, 0};
        return true;
    }
    return false;
}

// X := the point of face f's surface nearest P: in closed form on an
// analytic surface, whatever its parametrisation (a point beyond the
// patch's seam or pole, where the parameter search stops at the patch's
// side, still finds its foot), else by the search from uv. False when
// neither finds one.
bool surface_foot(NK_FACE* f, const double* uv, const double* P, double* X)
{
    if (nk_ana_foot(f->srf, P, X))
        return true;
    double w[2] = {uv[0], uv[1]};
    FaceAt q = {};
    if (!nk_srf_pt_proj(P, w, f->srf) || !eval_face(f, w, &q))
        return false;
    nk_v_copy(q.P, X, 3);
    return true;
}

// The tedge of corner a (arriving or leaving) that runs along T from the
// point, when the face across it (g) touches the other solid's face (fb,
// at the point) along the edge from the side that a's face turns to
// there: that face then passes from a's solid out of it across the edge
// (a ball on a tube's end circle, the ball's equator along the rim),
// however either solid is turned, and is cut there. A face touching g
// from the other side stays on one side of a's solid and is not cut. Its
// end data, true. fa: a's face at the point; a's face lying along fb's
// there (coincident faces) is no such case.
bool along_touching(const Corner& a, const FaceAt& fa, const double* T, const FaceAt& fb,
                    EndData* out)
{
    double X[3];
    if (!fb.face || !fb.face->srf || nk_v_len(nk_v_cross(fa.N, fb.N, X), 3) <= nk_tol.sin_ang)
        return false;
    for (int i = 0; i < 2; ++i) {
        NK_TEDGE* t = nullptr;
        NK_TEFXD* q = nullptr;
        FaceAt ga = {};
        double Ta[3], Tg[3];
        if (!corner_te_along(a, i, T, &t, &q, &ga) ||
            nk_v_len(nk_v_cross(ga.N, fb.N, X), 3) > nk_tol.sin_ang)
            continue;
        // g lying on fb's surface there (coincident faces) is no touch.
        const NK_TEFXV* r = nk_tefxv_find(fb.face, fb.uv, q);
        const int code = r ? contact_code(twin_of(t), r) : 0;
        if (code == 2 || code == -2 || !te_dir(t, q, Ta) || !te_dir(twin_of(t), q, Tg))
            continue;
        // a's face turns off g's tangent plane at the edge: towards g's
        // normal or away from it.
        double inA[3], inG[3];
        nk_v_cross(fa.N, Ta, inA);
        nk_v_cross(ga.N, Tg, inG);
        const double turn = nk_v_dot(inA, ga.N, 3);
        NK_FACE* g = ga.face;
        const NK_MMBOX* box = nk_ob_box(g);
        if (std::fabs(turn) <= nk_tol.sin_ang || !box || !g->srf)
            continue;
        // fb's surface beside g a step into g, off g along its normal: no
        // more than the distance tolerance where the faces lie on each
        // other (coincident planes), which this does not settle.
        const double h = 0.01 * nk_v_dist(box->min, box->max, 3);
        double M[3], GP[3], BP[3];
        for (int j = 0; j < 3; ++j)
            M[j] = ga.P[j] + h * inG[j];
        if (!surface_foot(g, ga.uv, M, GP) || !surface_foot(fb.face, fb.uv, GP, BP))
            continue;
        double G[3];
        nk_v_sub(BP, GP, G, 3);
        const double off = nk_v_dot(G, ga.N, 3);
        if (std::fabs(off) <= nk_tol.dist || (off > 0) != (turn > 0))
            continue;
        *out = {t, q->t, 0};
        return true;
    }
    return false;
}

// A face's sector at a point of its boundary, in 3-D about the face's
// normal: from the direction of its tedge leaving the point (a) round to
// that of its tedge arriving there, turned back (c). ok false when either
// cannot be evaluated.
struct Sector3 {
    double a[3], c[3];
    bool ok;
};

Sector3 sector3_at(const Corner& b)
{
    Sector3 s = {};
    s.ok = b.in && te_dir(b.out, b.pout, s.a) && te_dir(b.in, b.pin, s.c);
    nk_v_scale(-1, s.c, s.c, 3);
    return s;
}

// The turn about N from a to d, in [0, 2 pi).
double turn_about(const double* a, const double* d, const double* N)
{
    double x[3];
    nk_v_cross(a, d, x);
    const double w = std::atan2(nk_v_dot(x, N, 3), nk_v_dot(a, d, 3));
    return w < 0 ? w + 2 * M_PI : w;
}

// The overlap test at a point where the faces of corners a and b lie on
// each other: whether a's tedge te (at its point q) leaves the point into
// b's face, taken along its face's orientation (way 1) or against it (-1),
// D that direction. Inside b's face it always does; on b's boundary the
// direction must lie strictly within b's sector there (s, about the common
// normal N). Directions within a hair of b's tedges are ordered by the
// angular test of the curves, their bending deciding. 1 it does, 0 not
// (outside, or along b's boundary), -1 undecided.
int leaves_into(const Corner& b, const Sector3& s, NK_TEDGE* te, NK_TEFXD* q, int way,
                const double* D, const double* N)
{
    if (!b.in)
        return 1;
    const double lim = std::fmin(nk_tol.sin_ang, 0.01);
    if (!s.ok || std::fabs(nk_v_dot(s.a, N, 3)) > lim || std::fabs(nk_v_dot(s.c, N, 3)) > lim ||
        std::fabs(nk_v_dot(D, N, 3)) > lim)
        return -1;
    const double w = turn_about(s.a, D, N), turn = turn_about(s.a, s.c, N), hair = 1e-9;
    if (w > hair && w < 2 * M_PI - hair && std::fabs(w - turn) > hair && turn > hair)
        return w < turn ? 1 : 0;
    int t1 = 0, t2 = 0, err = 0;
    const int r = nk_crv3_between(1, N, face_way(b.out) < 0, b.pout->t, nk_te_edge(b.out),
                                  face_way(te) * way < 0, q->t, nk_te_edge(te), face_way(b.in) > 0,
                                  b.pin->t, nk_te_edge(b.in), &t1, &t2, &err);
    if (r < 0 || err)
        return -1;
    return r == 1 && !t1 && !t2 ? 1 : 0;
}

// Faces of A and B lying on each other at a vertex of A inside B's face
// (b.in NULL) or at a point of both boundaries, an edge crossing or a
// vertex, where the contact code is neither transversal nor tangent. Only
// surfaces coincident with agreeing orientation (code 2) give records.
// There the faces' common part is bounded by A's tedges where they run in
// B's face and by B's tedges where they run in A's: A's copy of it stays, and B's face is cut along A's
// tedges. So each tedge of A at the point whose stretch in B's face starts
// there (the tedge leaving the point, taken forwards) gives an entering
// record, each whose stretch ends there (the arriving tedge, taken back) a
// leaving one, with T the tedge's direction in its face's orientation;
// both carry A's tedge (class 1) and the code. The face-face stage builds
// the edge along A's tedge between such a pair of records. A tedge whose
// solid lies beyond it too (the face across it turning back over the
// common surface) gives none: B's face is not cut there.
bool coinc_records(Ctx& c, int side, Corner& own, Corner& other, NK_TEFXL* ownList,
                   NK_TEFXL* otherList, int code)
{
    if (code != 2)
        return true;
    const Corner& a = side > 0 ? own : other;
    const Corner& b = side > 0 ? other : own;
    FaceAt fa = {}, fb = {};
    if (!a.in || !eval_face(a.face, a.uv, &fa))
        return true;
    struct Rec {
        NK_TEDGE* te;
        NK_TEFXD* q;
        int dir;
        double T[3];
    };
    Rec recs[2];
    int n = 0;
    const Sector3 sb = sector3_at(b);
    // The arriving tedge taken back (its stretch ends here), then the
    // leaving one taken forwards (its stretch starts here).
    for (int k = 0; k < 2; ++k) {
        Rec r = {k ? a.out : a.in, k ? a.pout : a.pin, k ? -2 : 2, {0, 0, 0}};
        double D[3];
        if (!te_dir(r.te, r.q, r.T))
            continue;
        nk_v_scale(k ? 1 : -1, r.T, D, 3);
        if (leaves_into(b, sb, r.te, r.q, k ? 1 : -1, D, fa.N) != 1 ||
            !turns_away(r.te, r.q, r.T, fa.N))
            continue;
        recs[n++] = r;
    }
    if (!n || !eval_face(b.face, b.uv, &fb))
        return true;
    const int id = corner_vertex_id(c, own, other, ownList, otherList);
    // A's copy stays: the edge runs with A's loop on A's face and keeps
    // the part of B's face beyond A's tedge (turned round there).
    const int sideA = a.face->flipnorm ? 1 : 0;
    const int sideB = b.face->flipnorm ? 0 : 1;
    for (int k = 0; k < n; ++k) {
        const Rec& r = recs[k];
        double duvA[2], duvB[2];
        int ea = 0, eb = 0;
        if (nk_srf_dir_uv(r.T, fa.Su, fa.Sv, duvA, &ea) != 0 || ea ||
            nk_srf_dir_uv(r.T, fb.Su, fb.Sv, duvB, &eb) != 0 || eb)
            continue;
        // On B's boundary the piece leaves B's tedges as a transversal
        // curve would: an ending piece by the tedge leaving the point, a
        // starting one by the tedge arriving.
        NK_TEDGE* bte = b.in ? (r.dir > 0 ? b.out : b.in) : nullptr;
        const NK_TEFXD* bq = b.in ? (r.dir > 0 ? b.pout : b.pin) : nullptr;
        NK_FFSEGD* rec = nk_bld_ffsegd(nullptr, id, id, a.pin->P, r.T, r.dir, code, a.uv, b.uv, duvA,
                                       duvB, sideA, sideB, r.te, bte, r.q->t, bq ? bq->t : 0.0, 1,
                                       0);
        if (rec && !nk_ffx_pair_add(a.face, b.face, rec, c.segs))
            nk_free_ffsegds(&rec);
    }
    return true;
}

// A vertex of the listed tedge's face inside the face met (other.in
// NULL), the faces lying on each other there: from list A only; a vertex
// of B inside A's face gives nothing, A's face is not cut there.
bool ff_coinc_end(Ctx& c, int side, Corner& own, Corner& other, NK_TEFXL* ownList,
                  NK_TEFXL* otherList, int code)
{
    return side < 0 || coinc_records(c, side, own, other, ownList, otherList, code);
}

// An edge crossing or a vertex on both faces' boundaries, the faces lying
// on each other there: the sectors of both faces at the point are told
// apart by the angular order of their tedges.
bool ff_coinc_edge(Ctx& c, int side, Corner& own, Corner& other, NK_TEFXL* ownList,
                   NK_TEFXL* otherList, int code)
{
    return coinc_records(c, side, own, other, ownList, otherList, code);
}

// How free-form face k, at a corner on its seam, lies by the analytic
// surface of face across there, from points a step into k's face along
// both its tedges and between them, off across's surface along its
// normal: 1 on one side of it (none on the far side, one at least beyond
// the distance tolerance), 2 on it (all within the tolerance), 0 crossing
// it or not told (a sector not convex, a point not evaluated).
int seam_side(const Corner& k, NK_FACE* across, const double* uvAcross)
{
    if (!k.in || k.mid || !k.face || !k.face->srf || !free_form(k.face->srf) || !across ||
        !across->srf || free_form(across->srf))
        return 0;
    NK_TEDGE* tin = twin_of(k.in);
    NK_TEDGE* tout = twin_of(k.out);
    if (!(tin && te_face(tin) == k.face) && !(tout && te_face(tout) == k.face))
        return 0;
    const Sector3 s = sector3_at(k);
    FaceAt fk = {}, fx = {};
    const NK_MMBOX* box = nk_ob_box(k.face);
    if (!s.ok || !box || !eval_face(k.face, k.uv, &fk) || !eval_face(across, uvAcross, &fx))
        return 0;
    double da[2], dc[2];
    int ea = 0, ec = 0;
    if (nk_srf_dir_uv(s.a, fk.Su, fk.Sv, da, &ea) != 0 || ea ||
        nk_srf_dir_uv(s.c, fk.Su, fk.Sv, dc, &ec) != 0 || ec)
        return 0;
    // Between the tedges' directions only where the sector is convex.
    const double mid[2] = {da[0] + dc[0], da[1] + dc[1]};
    if (turn_about(s.a, s.c, fk.N) > 0.9 * M_PI || std::hypot(mid[0], mid[1]) < 0.1)
        return 0;
    const double h = 0.01 * nk_v_dist(box->min, box->max, 3);
    int above = 0, below = 0;
    const double* dirs[3] = {da, dc, mid};
    for (const double* d : dirs) {
        double S[3], X[3], G[3];
        for (int j = 0; j < 3; ++j)
            S[j] = d[0] * fk.Su[j] + d[1] * fk.Sv[j];
        const double l = nk_v_len(S, 3);
        if (!(l > kEps10))
            return 0;
        const double w[2] = {k.uv[0] + h / l * d[0], k.uv[1] + h / l * d[1]};
        FaceAt q = {};
        if (!eval_face(k.face, w, &q) || !surface_foot(across, uvAcross, q.P, X))
            return 0;
        nk_v_sub(q.P, X, G, 3);
        const double off = nk_v_dot(G, fx.N, 3);
        above += off > nk_tol.dist;
        below += off < -nk_tol.dist;
    }
    return above && below ? 0 : above || below ? 1 : 2;
}

// Whether corner k lies inside a seam of its face: its tedge's twin bounds
// the same face.
bool mid_on_seam(const Corner& k)
{
    NK_TEDGE* tw = k.mid ? twin_of(k.in) : nullptr;
    return tw && te_face(tw) == k.face;
}

// The records of one face pair at a vertex or crossing: own is the corner
// of the listed tedge's face, other the face met (a corner of it, or
// in == NULL for a point inside it). Tangent contacts go to ff_tangent,
// coincident surfaces to ff_coinc_end or ff_coinc_edge (those of agreeing
// orientation are counted in segs->ncoinc).
bool ff_corner(Ctx& c, int side, Corner& own, Corner& other, NK_TEFXL* ownList,
               NK_TEFXL* otherList)
{
    // Every point of the vertex reads the other face first.
    NK_TEFXD* ownPts[2] = {own.pin, own.pout};
    NK_TEFXD* otherPts[2] = {other.pin, other.pout};
    bool ownMet = true, otherMet = true;
    for (NK_TEFXD* q : ownPts)
        ownMet = ownMet && hit_first(q, other.face, other.uv);
    for (int i = 0; i < 2 && other.in; ++i)
        otherMet = otherMet && hit_first(otherPts[i], own.face, own.uv);
    if (!ownMet && !(other.in && otherMet))
        return false;
    int code = ownMet ? contact_code(c, side, own.in, own.pin, own.pin->hits)
                      : contact_code(c, -side, other.in, other.pin, other.pin->hits);
    int code2 = ownMet && other.in && otherMet
                    ? contact_code(c, -side, other.in, other.pin, other.pin->hits)
                    : code;
    // Where the faces share a region up to the point, a touch read from
    // one side is where the region ends (a seam of a free-form face whose
    // flat part lies on the other face, free-form or a plane, on one side
    // of it only).
    const bool free = own.face && own.face->srf && other.face && other.face->srf &&
                      (free_form(own.face->srf) || free_form(other.face->srf));
    // A crossing inside a seam of one face: the other side's point holds
    // one record of that face, its place on either side of the seam, so
    // its reading may be the far side's; the seam's own tedge reads its
    // side's surface (the side its corner stands for).
    if (code != code2 && ownMet && otherMet && mid_on_seam(own) != mid_on_seam(other)) {
        if (mid_on_seam(own))
            code2 = code;
        else
            code = code2;
    }
    // A crossing read from one side only, at the seam of a free-form face
    // beside the other face's surface: where the face begins there on one
    // side of that surface the faces only meet at the point, no curve
    // runs from it; where it lies on it, the surfaces' coincidence read
    // from the other side holds.
    if ((code == 0) != (code2 == 0) && other.in) {
        const int lie = std::max(seam_side(other, own.face, own.uv), seam_side(own, other.face, other.uv));
        if (lie == 1)
            return true;
        if (lie == 2 && (code + code2 == 2 || code + code2 == -2))
            code = code2 = code + code2;
    }
    if (free && code2 != code && (code == 2 * code2 || code2 == 2 * code))
        code = code > 0 ? 2 : -2;
    else if (code2 != code)
        return false;
    // Where the faces touch, a tedge of one may pass a hair outside the
    // other face (a ball's meridian past a tube's rim, the ball's equator
    // a hair above it), its points then holding no record of that face:
    // the contact is taken from the other side's records, and the other
    // face's tedge missing the own face as at a point inside it.
    // A crossing of an edge of the own face with a seam of the other face,
    // the seam passing a hair outside the own face (a cylinder's rim a
    // hair off a cone, the cone's seam meeting the rim's other face only):
    // a seam bounds nothing, and the point lies inside the other face.
    NK_TEDGE* seam_twin = other.in ? twin_of(other.in) : nullptr;
    const bool seam = seam_twin && te_face(seam_twin) == other.face;
    if (ownMet && !otherMet && code == 0 && seam) {
        Corner inside = {other.face, {other.uv[0], other.uv[1]}, nullptr, nullptr, nullptr, nullptr};
        return ff_corner(c, side, own, inside, ownList, otherList);
    }
    // The same with the roles exchanged: a seam of the own face crossing
    // an edge of the other face that lies a hair off the own face (a
    // cone's seam across a cylinder's rim lying on the cone, a hair
    // outside it): the seam's points miss the rim's face, the rim's points
    // meet the own face. The point lies inside the own face, and the
    // other face's corner gives the records, as at an edge crossing the
    // own face's inside; but on the seam, so that the pieces through it
    // end on the seam's tedge on the side each runs into, and the seam is
    // cut there (a closed curve round a cone ends on its seam both ways).
    NK_TEDGE* own_twin = own.in ? twin_of(own.in) : nullptr;
    const bool ownSeam = own_twin && te_face(own_twin) == own.face;
    if (!ownMet && other.in && otherMet && code == 0 && ownSeam) {
        Corner inside = {own.face, {own.uv[0], own.uv[1]}, nullptr, nullptr, nullptr, nullptr};
        inside.seam = own.in;
        inside.pseam = own.pin;
        return ff_corner(c, -side, other, inside, otherList, ownList);
    }
    if ((!ownMet || !otherMet) && code != 1 && code != -1)
        return false;
    if (!otherMet) {
        Corner inside = {other.face, {other.uv[0], other.uv[1]}, nullptr, nullptr, nullptr, nullptr};
        return ff_corner(c, side, own, inside, ownList, otherList);
    }
    const auto tangent = [&](int rel) {
        const Touch t = {own.in,    own.pin,    own.out,    own.pout,   own.face,
                         own.uv,    other.face, other.uv,   own.mid,    own.tp,
                         other.in,  other.pin,  other.out,  other.pout, other.mid,
                         other.tp};
        return ff_tangent(c, side, t, rel, other.in != nullptr);
    };
    if (code == 1 || code == -1)
        return tangent(code);
    // Coincident surfaces: the common part's boundary runs along tedges;
    // the point itself starts no intersection curve across the faces.
    if (code == 2)
        ++c.segs->ncoinc;
    if (code != 0)
        return other.in ? ff_coinc_edge(c, side, own, other, ownList, otherList, code)
                        : ff_coinc_end(c, side, own, other, ownList, otherList, code);
    FaceAt fo = {}, fx = {};
    if (!eval_face(own.face, own.uv, &fo) || !eval_face(other.face, other.uv, &fx))
        return false;
    double Tc[3];
    const int rel = nk_ffx_dir(fx.N, fo.N, Tc);
    // Normals parallel at the vertex's shared point, though the tedge-face
    // test found a crossing at the points it had before they were joined
    // (two seams crossing where each touches the other surface): the faces
    // touch there.
    if (rel == 1 || rel == -1)
        return tangent(rel);
    if (rel != 0)
        return false;
    const int modeOwn = side > 0 ? 0 : 1;
    int fwd[3] = {}, bwd[3] = {}, err = 0;
    if (nk_ffx_te_class(modeOwn, own.in, own.pin, own.out, own.pout, fo.N, fx.N, fwd, bwd, &err) !=
            0 ||
        err)
        return false;
    // The other side classifies about N_own x N_other = -Tc: its forward
    // answer is this side's backward one.
    int ofwd[3] = {1, 0, 0}, obwd[3] = {1, 0, 0};
    if (other.in && nk_ffx_te_class(1 - modeOwn, other.in, other.pin, other.out, other.pout, fx.N,
                                    fo.N, ofwd, obwd, &err) != 0)
        return false;
    if (err)
        return false;
    const EndData none = {nullptr, 0.0, 0};
    Leave go[2] = {{fwd[0] && obwd[0], end_of(fwd, own.in, own.pin), none},
                   {bwd[0] && ofwd[0], end_of(bwd, own.out, own.pout), none}};
    if (other.in) {
        go[0].other = end_of(obwd, other.out, other.pout);
        go[1].other = end_of(ofwd, other.in, other.pin);
    } else if (other.seam && other.pseam) {
        for (Leave& g : go)
            g.other = {other.seam, other.pseam->t, 0, true};
    }
    // Where A's face meets B's along an edge of A whose other face lies on
    // B's face with agreeing normals, A's copy of the shared region stays:
    // B's face is cut there, though the curve only runs along A's edge.
    // Where the face across an edge of either solid touches the other
    // solid's face along the edge, that face is cut there the same way.
    Corner& a = side > 0 ? own : other;
    Corner& b = side > 0 ? other : own;
    const FaceAt& fa = side > 0 ? fo : fx;
    const FaceAt& fb = side > 0 ? fx : fo;
    const int bAns[2] = {side > 0 ? obwd[0] : fwd[0], side > 0 ? ofwd[0] : bwd[0]};
    const int aAns[2] = {side > 0 ? fwd[0] : obwd[0], side > 0 ? bwd[0] : ofwd[0]};
    const bool unionOfSolids = a.face && a.face->owner && a.face->owner->outer > 0;
    for (int k = 0; k < 2; ++k) {
        if (go[k].emit)
            continue;
        double T[3];
        nk_v_scale(k == 0 ? 1 : -1, Tc, T, 3);
        EndData along = none;
        bool onA = true;  // the curve runs along A's edge, else B's
        if (a.in && bAns[k] && !aAns[k] &&
            ((unionOfSolids && along_agreeing(a, T, fb.N, &along)) ||
             along_touching(a, fa, T, fb, &along)))
            onA = true;
        else if (b.in && aAns[k] && !bAns[k] && along_touching(b, fb, T, fa, &along))
            onA = false;
        else
            continue;
        go[k].emit = 1;
        if ((side > 0) == onA)
            go[k].own = along;
        else
            go[k].other = along;
    }
    if (!go[0].emit && !go[1].emit)
        return true;
    const int id = corner_vertex_id(c, own, other, ownList, otherList);
    return file_records(c, side, id, own.pin->P, Tc, 0, fo, fx, go);
}

// The faces of te at an interior point: te's and, by the both_faces rule,
// its twin's.
int te_corners(const Ctx& c, NK_TEDGE* te, NK_TEFXD* p, Corner* k)
{
    int n = 0;
    NK_TEDGE* tw = twin_of(te);
    NK_TEDGE* cand[2] = {te, tw};
    for (NK_TEDGE* t : cand) {
        if (!t || !te_face(t))
            continue;
        if (t == tw && !c.both_faces && te_face(tw) != te_face(te))
            continue;
        const double* uv = uv_on(t, p);
        k[n] = {te_face(t), {uv[0], uv[1]}, t, p, t, p, true, t->edge ? p->tp : p->tptw};
        ++n;
    }
    return n;
}

// The corners of the listed tedge's face at the end of te that p lies at:
// te's own face when te ends there in its orientation, else the twin's
// face (by the both_faces rule). A closed edge, smooth where it closes,
// has one point for both its ends: there te ends in one face and its twin
// in the other, two corners. The number of corners in k; ok false when
// one that applies is missing.
int end_corners(const Ctx& c, NK_TEDGE* te, NK_TEFXD* p, NK_TEFXL* list, Corner* k, bool* ok)
{
    *ok = true;
    NK_TEDGE* tw = twin_of(te);
    const bool twinFace = tw && (c.both_faces || te_face(tw) == te_face(te));
    const bool ends = nk_te_t_near_end(p->t, te) == 1;
    const bool both = nk_q_crv_smooth_closed(nk_te_edge(te));
    NK_TEDGE* cand[2] = {ends || both ? te : nullptr, (!ends || both) && twinFace ? tw : nullptr};
    int n = 0;
    for (NK_TEDGE* t : cand) {
        if (!t)
            continue;
        if (!corner_ending(t, p, list, &k[n])) {
            *ok = false;
            continue;
        }
        ++n;
    }
    return n;
}

// Whether the corner lies at a pole of its face's surface: its point on a
// pole side, or a tedge without 3-D edge (a collapsed side) between the
// tedges arriving and leaving, where the point may have been moved a hair
// off the pole onto a vertex of the other solid.
bool on_pole(const Corner& k)
{
    if (k.face && k.face->srf && nk_srf_uv_pole(k.face->srf, k.uv[0], k.uv[1]) != 0)
        return true;
    NK_TEDGE* after = k.in && k.face ? (k.face->flipnorm ? k.in->prev : k.in->next) : nullptr;
    return after && after != k.out && !nk_te_edge(after);
}

// The record of p for corner k's face that lies nearest k's place (across
// a seam of the face's surface too) takes k's parameters, keeping its side
// of the seam, when it lies within a hair of them: p lies on k's tedge,
// whose parameters there the corner's lookups go by. Near a pole the
// lookup tells records apart by their parameters alone, and the place of
// the crossing projected onto the face can differ from the tedge's by
// more than it allows (a cone's seam crossing another's near the apexes).
void take_corner_place(NK_TEFXD* p, const Corner& k)
{
    NK_SURFACE* s = k.face ? k.face->srf : nullptr;
    if (!p || !p->hits || !s)
        return;
    double d[2][2];
    nk_srf_domain(s, d[0], d[1]);
    const int form[2] = {s->formu, s->formv};
    NK_TEFXV* best = nullptr;
    double best_off[2] = {0, 0}, best_sum = 0;
    NK_TEFXV* v = p->hits;
    do {
        if (v->face == k.face) {
            double off[2], sum = 0;
            for (int c = 0; c < 2; ++c) {
                const double w = d[c][1] - d[c][0];
                off[c] = k.uv[c] - v->uv[c];
                if (form[c] > 0 && std::fabs(off[c]) > 0.5 * w)
                    off[c] += off[c] > 0 ? -w : w;
                sum += std::fabs(off[c]) / std::fmax(w, 1e-300);
            }
            if (!best || sum < best_sum) {
                best = v;
                best_sum = sum;
                best_off[0] = off[0];
                best_off[1] = off[1];
            }
        }
        v = v->next;
    } while (v && v != p->hits);
    // Within the hair, or, a little farther in the parameters, where both
    // places are one point to the distance tolerance: an edge crossing a
    // seam that passes a hair off it (within the tolerance) is found at
    // places on the two edges as far apart as that hair, which at a small
    // size is many times the hair in the parameters.
    bool take = best && best_sum <= 1e-7;
    if (best && !take && best_sum <= 1e-4) {
        double A[3], B[3];
        take = nk_eval2_0(k.uv[0], k.uv[1], s, A) >= 0 &&
               nk_eval2_0(k.uv[0] - best_off[0], k.uv[1] - best_off[1], s, B) >= 0 &&
               nk_v_dist(A, B, 3) <= nk_tol.dist;
    }
    if (take) {
        best->uv[0] += best_off[0];
        best->uv[1] += best_off[1];
    }
}

// q, a point of tedge d (which holds the edge), moved along the edge to
// the foot of P when that lies within the distance tolerance. Edges
// tangent where they cross (two tori's top seams where the tubes touch,
// circles touching from outside) stay within the tolerance over a
// stretch, and each list finds the crossing anywhere along it: the two
// points of one crossing may lie a thousand times the tolerance apart,
// and their average lies on neither edge, where the edges are split at
// their own points. False when nothing was moved.
bool onto_foot(NK_TEDGE* d, NK_TEFXD* q, const double* P)
{
    NK_CURVE* crv = nk_te_edge(d);
    NK_PT_CRV_REC rec{};
    int err = 0;
    return crv && nk_pt_crv_ep(P, crv, nullptr, nk_tol.dist, &rec, &err) && !err &&
           rec.near_hit && rec.d_near <= nk_tol.dist && move_along(d, q, rec.t_near);
}

// Case 3: the interior of te crosses the interior of d, a tedge of the
// face met; q the same crossing in the other list.
bool ff_edge_edge(Ctx& c, int side, NK_TEDGE* te, NK_TEFXD* p, NK_TEDGE* d, NK_TEFXD* q)
{
    NK_TEFXL* own = side > 0 ? c.listA : c.listB;
    NK_TEFXL* oth = side > 0 ? c.listB : c.listA;
    if (!d->edge && twin_of(d))
        d = d->twin;
    if (nk_v_dist(p->P, q->P, 3) > nk_tol.dist)
        onto_foot(d, q, p->P);
    NK_TEFXD* pts[2] = {p, q};
    share_point(pts, 2);
    Corner ko[2], kx[2];
    const int no = te_corners(c, te, p, ko), nx = te_corners(c, d, q, kx);
    for (int i = 0; i < nx; ++i)
        take_corner_place(p, kx[i]);
    for (int i = 0; i < no; ++i)
        take_corner_place(q, ko[i]);
    bool ok = true;
    for (int i = 0; i < no; ++i)
        for (int j = 0; j < nx; ++j)
            ok = ff_corner(c, side, ko[i], kx[j], own, oth) && ok;
    return ok;
}

// The corners of the faces met at a vertex, one per face record of p,
// their tedges' points from oth; then every point of the vertex (own ones
// given) takes their average. false when a face's corner is missing (the
// others are kept).
bool met_corners(NK_TEFXD* p, NK_TEFXL* oth, std::vector<NK_TEFXD*> pts,
                 std::vector<Corner>* others)
{
    std::vector<NK_TEFXV*> recs;
    NK_TEFXV* w = p->hits;
    do {
        recs.push_back(w);
        w = w->next;
    } while (w && w != p->hits);
    bool ok = true;
    for (NK_TEFXV* r : recs) {
        Corner k = {};
        if (corner_at_bte(r, oth, &k)) {
            others->push_back(k);
            pts.push_back(k.pin);
            pts.push_back(k.pout);
        } else {
            ok = false;
        }
    }
    share_point(pts.data(), (int)pts.size());
    return ok;
}

// Case 4: the interior of te passes through a vertex of the faces met;
// every face record of p names one of them.
bool ff_on_vertex(Ctx& c, int side, NK_TEDGE* te, NK_TEFXD* p)
{
    NK_TEFXL* own = side > 0 ? c.listA : c.listB;
    NK_TEFXL* oth = side > 0 ? c.listB : c.listA;
    std::vector<Corner> others;
    bool ok = met_corners(p, oth, {p}, &others);
    Corner ko[2];
    const int no = te_corners(c, te, p, ko);
    for (int i = 0; i < no; ++i)
        for (Corner& k : others)
            ok = ff_corner(c, side, ko[i], k, own, oth) && ok;
    return ok;
}

bool ff_end_corner(Ctx& c, int side, NK_TEFXD* p, int at_vertex, Corner& ko);

// Cases 5 and 6: an end of te (a vertex of its face) lies inside the face
// met (at_vertex 0) or at a vertex of the faces met (1).
bool ff_end(Ctx& c, int side, NK_TEDGE* te, NK_TEFXD* p, int at_vertex)
{
    NK_TEFXL* list = side > 0 ? c.listA : c.listB;
    Corner kos[2] = {};
    bool ok = true;
    const int n = end_corners(c, te, p, list, kos, &ok);
    // Inside the face met, a corner lying on it (the faces sharing a
    // region up to the vertex) makes a touch read at another corner of
    // the same vertex the region's end, which gives no records. The face
    // met may be a plane: a turned profile closing where its level
    // stretch ends has its vertex there, on the plane the stretch lies on.
    int codes[2] = {0, 0}, region = 0;
    NK_FACE* met = p->hits ? p->hits->face : nullptr;
    NK_FACE* own = te_face(te);
    const bool free = met && met->srf && own && own->srf &&
                      (free_form(met->srf) || free_form(own->srf));
    for (int i = 0; i < n && !at_vertex && free; ++i) {
        codes[i] = contact_code(c, side, kos[i].in, p, p->hits);
        if (codes[i] == 2 || codes[i] == -2)
            region = codes[i];
    }
    // An edge closing at the vertex (that profile's seam) has the corners
    // of its other end there too, and the region may reach the vertex on
    // that end's side alone: the stretch ending where the profile closes,
    // the profile's start leaving the plane.
    for (int which = 0; which < 2 && !region && !at_vertex && free && n > 0; ++which) {
        NK_TEFXD* o = nk_tefx_end_pt(which, te, list);
        if (!o || o == p || !o->hits || o->hits->face != met ||
            nk_te_end_class(o->t, te) != -nk_te_end_class(p->t, te) ||
            nk_v_dist_sq(o->P, p->P, 3) > nk_tol.dist * nk_tol.dist)
            continue;
        Corner ends[2] = {};
        bool all = true;
        const int m = end_corners(c, te, o, list, ends, &all);
        for (int i = 0; i < m && !region; ++i) {
            const int code = contact_code(c, side, ends[i].in, o, o->hits);
            if (code == 2 || code == -2)
                region = code;
        }
    }
    for (int i = 0; i < n; ++i) {
        const bool end_of_region = (codes[i] == 1 || codes[i] == -1) &&
                                   region == 2 * codes[i] && kos[i].face &&
                                   kos[i].face->srf && free_form(kos[i].face->srf);
        if (!end_of_region)
            ok = ff_end_corner(c, side, p, at_vertex, kos[i]) && ok;
    }
    return ok;
}

// The records of one corner of the listed tedge's face at p: inside the
// face met (at_vertex 0) or at a vertex of the faces met (1).
bool ff_end_corner(Ctx& c, int side, NK_TEFXD* p, int at_vertex, Corner& ko)
{
    NK_TEFXL* own = side > 0 ? c.listA : c.listB;
    NK_TEFXL* oth = side > 0 ? c.listB : c.listA;
    bool ok = true;
    if (on_pole(ko))
        return true;
    if (!at_vertex) {
        NK_TEFXV* v = p->hits;
        // Coincident surfaces at a vertex of B inside a face of A: the
        // overlap's ends come from list A alone.
        const int code = contact_code(c, side, ko.in, p, v);
        if (side < 0 && code != 0 && code != 1 && code != -1)
            return true;
        Corner kx = {v->face, {v->uv[0], v->uv[1]}, nullptr, nullptr, nullptr, nullptr};
        return ff_corner(c, side, ko, kx, own, oth);
    }
    std::vector<Corner> others;
    ok = met_corners(p, oth, {ko.pin, ko.pout}, &others);
    for (Corner& k : others)
        ok = ff_corner(c, side, ko, k, own, oth) && ok;
    return ok;
}

// A tedge that is the whole loop of its face along a closed edge, and so
// is its twin: its ends are one point, which is no vertex on either face,
// and a crossing there is one of its interior.
bool closed_alone(NK_TEDGE* te)
{
    NK_CURVE* c = nk_te_edge(te);
    NK_TEDGE* tw = twin_of(te);
    return te->next == te && (!tw || tw->next == tw) && c && nk_q_crv_closed(c) > 0;
}

// The unit end point and direction of a 2-D curve at one end of its
// domain (at_end 0 its start, 1 its end), the direction along the curve.
bool pcrv_end(NK_CURVE* crv, int at_end, double* Q, double* D)
{
    double dom[2];
    if (!crv || nk_crv_domain(crv, dom) != 0)
        return false;
    double P[3] = {0, 0, 0}, d[3] = {0, 0, 0};
    if (nk_eval_crv_d1(dom[at_end], crv, P, d) < 0)
        return false;
    const double l = std::hypot(d[0], d[1]);
    if (!(l > kEps10))
        return false;
    Q[0] = P[0];
    Q[1] = P[1];
    D[0] = d[0] / l;
    D[1] = d[1] / l;
    return true;
}

// Case 7: te has no 3-D edge (it runs along a pole side of its surface);
// each point is a branch of the intersection leaving the pole, carried by
// the pole segment the tedge-face intersection left in the point. side 1
// for list A, -1 for list B. 0 when done, else the failure code: 1 a bad
// side, 2 a point without pole segment, 3 a segment of another kind, 4 the
// pole on a boundary tedge of the face met, 5 the faces not transversal, 6
// the neighbour's point missing, 7 it lies elsewhere, 8 a direction or a
// record that cannot be made, 9 a branch without crossing sense.
int ff_no_edge(Ctx& c, int side, NK_TEFX* e)
{
    if (side != 1 && side != -1)
        return 1;
    NK_TEDGE* te = e->te;
    NK_FACE* F = te_face(te);
    NK_TEFXD* head = e->pts;
    if (!F || !head)
        return head ? 8 : 0;
    NK_TEFXL* own = side > 0 ? c.listA : c.listB;
    // The tedges with 3-D edges before and after te in the loop and their
    // points at te's ends; te's pedge ends and directions there.
    NK_TEDGE* prev = nk_te_prev_nonsing(te);
    NK_TEDGE* next = nk_te_next_nonsing(te);
    NK_TEFXD* pprev = prev && prev != te ? end_pt_at(0, prev, own) : nullptr;
    NK_TEFXD* pnext = next && next != te ? end_pt_at(1, next, own) : nullptr;
    double Q[2][2], D[2][2];
    if (!pcrv_end(te->pedge, 0, Q[0], D[0]) || !pcrv_end(te->pedge, 1, Q[1], D[1]))
        return 8;
    int id = 0;
    NK_TEFXD* last = nullptr;
    NK_TEFXD* p = head;
    do {
        NK_XSS_SEG* g = p->xseg;
        NK_TEFXV* v = p->hits;
        if (!g)
            return 2;
        if (g->kind != 1)
            return 3;
        if (!v || !v->face || v->bte)
            return 4;
        if (v->on_own != 0)
            return 5;
        // The same branch found twice (on both spans at a knot).
        if (last && last->xseg && nk_q_pt_eq(p->uv, last->uv, 2) &&
            nk_q_pt_eq(v->uv, last->hits->uv, 2) && nk_q_v_par_ang(g->dir, last->xseg->dir, 3) &&
            nk_v_dot(g->dir, last->xseg->dir, 3) > 0) {
            p = p->next;
            continue;
        }
        // The branch starts the common piece of the two faces when it
        // crosses the face met from below to above in the faces'
        // orientations, else it ends it there. A branch along which the
        // faces only touch (a cone lying on a plane along a ruling from
        // its apex) starts nothing: the solids only touch there.
        int sense = g->cross;
        if (!sense) {
            const Touch k = {te,      p,     te,    p,       F,       p->uv, v->face, v->uv, true,
                             p->tp,   nullptr, nullptr, nullptr, nullptr, false, 0.0};
            if (!one_sided(k, g->dir, 1, g->duvA) && !one_sided(k, g->dir, -1, g->duvA))
                return 9;
            ++c.segs->ntouch;
            last = p;
            p = p->next;
            continue;
        }
        if (F->flipnorm)
            sense = -sense;
        if (v->face->flipnorm)
            sense = -sense;
        const double s = sense < 0 ? -1.0 : 1.0;
        double T[3], duvOwn[2] = {s * g->duvA[0], s * g->duvA[1]},
                     duvOther[2] = {s * g->duvB[0], s * g->duvB[1]};
        nk_v_scale(s, g->dir, T, 3);
        // A branch leaving at an end of te's pedge starts beside the
        // neighbouring tedge there: along it (2 the same way, -2 the other)
        // or on one side of it (1, -1), when the neighbour's point at the
        // pole must be the same point.
        int I = 0;
        NK_TEFXD* nb = nullptr;
        for (int k = 0; k < 2 && !I; ++k) {
            if (std::fabs(g->uvA[0] - Q[k][0]) + std::fabs(g->uvA[1] - Q[k][1]) > 1e-10)
                continue;
            NK_TEDGE* adj = k == 0 ? prev : next;
            double Qa[2], Da[2];
            if (!adj || !pcrv_end(adj->pedge, k == 0 ? 1 : 0, Qa, Da))
                return 6;
            const double dot = Da[0] * g->duvA[0] + Da[1] * g->duvA[1];
            const double crs = Da[0] * g->duvA[1] - Da[1] * g->duvA[0];
            if (std::fabs(crs) <= nk_tol.sin_ang)
                I = dot > 0 ? 2 : -2;
            else
                I = crs > 0 ? 1 : -1;
            nb = k == 0 ? pprev : pnext;
        }
        if (I == 1 || I == -1) {
            if (!nb)
                return 6;
            if (nk_v_dist_sq(nb->P, p->P, 3) > 1e-12)
                return 7;
        }
        if (!id) {
            int err = 0;
            id = p->kind > 0 ? p->kind : nk_tefx_vertex_id(prev, pprev, next, pnext, own, &err);
            if (!id)
                id = ++*c.counter;
        }
        NK_TEFXD* mates[3] = {p, pprev, pnext};
        for (NK_TEFXD* q : mates)
            if (q && q->kind <= 0)
                q->kind = id;
        // The record: on te's face the branch's start, on the face met the
        // pole's place there.
        int dir = sense < 0 ? 3 : -3;
        const int flipOwn = F->flipnorm ? 1 : 0;
        const int flipOther = v->face->flipnorm ? 1 : 0;
        NK_FFSEGD* r;
        if (side > 0) {
            r = nk_bld_ffsegd(nullptr, id, id, p->P, T, dir, 0, p->uv, v->uv, duvOwn, duvOther,
                              flipOwn, 1 - flipOther, te, nullptr, p->t, 0.0, 0, 0);
        } else {
            nk_v_scale(-1, T, T, 3);
            r = nk_bld_ffsegd(nullptr, id, id, p->P, T, -dir, 0, v->uv, p->uv, duvOther, duvOwn,
                              flipOther, 1 - flipOwn, nullptr, te, 0.0, p->t, 0, 0);
        }
        if (!r)
            return 8;
        NK_FACE* fA = side > 0 ? F : v->face;
        NK_FACE* fB = side > 0 ? v->face : F;
        if (!nk_ffx_pair_add(fA, fB, r, c.segs))
            nk_free_ffsegds(&r);
        last = p;
        p = p->next;
    } while (p && p != head);
    return 0;
}

// The events of one list. side 1: list A; -1: list B. Returns 99 on a
// stop, else the last failing case (0 none).
int walk_list(Ctx& c, int side)
{
    NK_TEFXL* own = side > 0 ? c.listA : c.listB;
    NK_TEFXL* other = side > 0 ? c.listB : c.listA;
    int result = 0;
    NK_TEFX* head = own ? own->first : nullptr;
    if (!head)
        return 0;
    NK_TEFX* e = head;
    do {
        NK_TEDGE* te = e->te;
        if (!nk_te_edge(te)) {
            // A tedge without 3-D edge: the branches leaving its pole.
            if (ff_no_edge(c, side, e) != 0) {
                ++c.segs->nfail;
                result = 7;
            }
            e = e->next;
            continue;
        }
        NK_TEFXD* p = e->pts;
        if (p) {
            do {
                // A closed edge, smooth where it closes, with a point at
                // each end of its domain (an edge lying in the face met
                // from end to end): both are one vertex, whose corners
                // the first point gives.
                if (p != e->pts && p->next == e->pts && nk_te_end_class(p->t, te) == 1 &&
                    nk_te_end_class(e->pts->t, te) == -1 &&
                    nk_v_dist_sq(p->P, e->pts->P, 3) <= 1e-12 &&
                    nk_q_crv_smooth_closed(nk_te_edge(te))) {
                    p = p->next;
                    continue;
                }
                NK_TEFXV* v = p->hits;
                NK_TEDGE* d = v ? v->bte : nullptr;
                const int at_end = nk_te_end_class(p->t, te) != 0 && !closed_alone(te);
                const int d_end = d && nk_te_end_class(v->bt, d) != 0;
                int kase = 0;
                bool ok = true;
                if (!v) {
                    kase = 1;
                    ok = false;
                } else if (!at_end) {
                    if (!d) {
                        kase = 1;
                        ok = ff_cross(c, side, te, p);
                    } else if (d_end) {
                        kase = 4;
                        ok = ff_on_vertex(c, side, te, p);
                    } else if (NK_TEFXD* q = nk_tefx_match(te, p, other)) {
                        if (side > 0) {
                            kase = 3;
                            ok = ff_edge_edge(c, side, te, p, d, q);
                        }
                    } else if (v->dist > -kEps10) {
                        kase = 1;
                        ok = ff_cross(c, side, te, p);
                    }
                } else if (!d) {
                    kase = 5;
                    ok = ff_end(c, side, te, p, 0);
                } else if (d_end && side > 0) {
                    kase = 6;
                    ok = ff_end(c, side, te, p, 1);
                }
                if (!ok) {
                    ++c.segs->nfail;
                    result = kase;
                }
                if (!nk_tick(kBoolTicks))
                    return 99;
                p = p->next;
            } while (p && p != e->pts);
        }
        e = e->next;
    } while (e && e != head);
    return result;
}

double sq(double x)
{
    return x * x;
}

}  // namespace

int nk_ffx_dir(const double* N1, const double* N2, double* T)
{
    T[0] = T[1] = T[2] = 0;
    const double l1 = nk_v_len(N1, 3), l2 = nk_v_len(N2, 3);
    if (!(l1 > kEps10) || !(l2 > kEps10))
        return 2;
    double C[3];
    const int code = nk_v_cross_chk(N1, N2, C);
    const double lc = nk_v_len(C, 3);
    if ((code & 4) || !(lc > kEps10 * l1 * l2))
        return nk_v_dot(N1, N2, 3) > 0 ? 1 : -1;
    if (code & 3)
        return 2;
    nk_v_scale(1 / lc, C, T, 3);
    return 0;
}

void nk_dir_in_basis(int negate, const double* P, const double* A, const double* B, double* out)
{
    const double a = nk_v_dot(A, A, 3), b = nk_v_dot(B, B, 3), c = nk_v_dot(A, B, 3);
    const double e = nk_v_dot(P, A, 3), f = nk_v_dot(P, B, 3);
    const double det = a * b - c * c;
    if (std::fabs(det) > kEps10) {
        double x = b * e - c * f, y = a * f - c * e;
        const double l = std::sqrt(x * x + y * y);
        if (l >= kEps10) {
            const double s = det > 0 ? 1 / l : -1 / l;
            x *= s;
            y *= s;
            out[0] = std::fabs(x) < kEps10 ? 0 : x;
            out[1] = std::fabs(y) < kEps10 ? 0 : y;
        }
    } else if (a < kEps10 && b < kEps10) {
        return;
    } else if (a < kEps10) {
        out[0] = 0;
        out[1] = f > 0 && b > 0 ? 1 : -1;
    } else {
        out[0] = e > 0 && a > 0 ? 1 : -1;
        out[1] = 0;
    }
    if (negate) {
        out[0] = -out[0];
        out[1] = -out[1];
    }
}

void nk_ffsegl_avg_vertices(NK_FFSEGL** segs)
{
    if (!segs || !*segs || !(*segs)->first)
        return;
    // One pass gathers the records of every id; ids are averaged in order
    // until the first id that no record carries.
    std::map<int, std::vector<NK_FFSEGD*>> byId;
    NK_FFSEG_ENTRY* head = (*segs)->first;
    NK_FFSEG_ENTRY* e = head;
    do {
        NK_FFSEGD* r = e->segs;
        if (r) {
            do {
                byId[r->V_id0].push_back(r);
                r = r->next;
            } while (r && r != e->segs);
        }
        e = e->next;
    } while (e && e != head);
    for (int id = 1;; ++id) {
        auto it = byId.find(id);
        if (it == byId.end())
            break;
        double S[3] = {0, 0, 0};
        for (NK_FFSEGD* r : it->second)
            nk_v_add(S, r->P, S, 3);
        nk_v_scale(1.0 / (double)it->second.size(), S, S, 3);
        for (NK_FFSEGD* r : it->second)
            nk_v_copy(S, r->P, 3);
    }
}

NK_TEFXD* nk_tefx_match(NK_TEDGE* te, NK_TEFXD* p, NK_TEFXL* other)
{
    NK_TEFXV* v = p ? p->hits : nullptr;
    NK_TEDGE* d = v ? v->bte : nullptr;
    if (!d || !other)
        return nullptr;
    // The other list holds a twin pair's points under the tedge owning the
    // 3-D edge; a seam's record may name either tedge of the pair.
    if (!d->edge && twin_of(d))
        d = d->twin;
    NK_TEFX* entry = nk_tefx_find(d, other);
    if (!entry || !entry->pts)
        return nullptr;
    // The crossing seen from d: a point of d's at v.bt whose record names te
    // at p's parameter. Each side found its parameters on its own, so where
    // the edges pass within the distance tolerance of each other rather
    // than through one point, a pair of parameters a little apart, or
    // points within the tolerance, still are one crossing; the nearest is
    // taken.
    const double kT = 1000 * 1e-10;
    NK_TEFXD* best = nullptr;
    NK_TEFXV* bestRec = nullptr;
    double bestDist = 0;
    NK_TEFXD* q = entry->pts;
    do {
        const double dq = nk_v_dist(q->P, p->P, 3);
        const bool near = dq <= nk_tol.dist;
        NK_TEFXV* w = q->hits;
        if (w && (std::fabs(q->t - v->bt) <= kT || near)) {
            do {
                if ((w->bte == te || (w->bte && w->bte == twin_of(te))) &&
                    (std::fabs(w->bt - p->t) <= kT || near) && (!best || dq < bestDist)) {
                    best = q;
                    bestRec = w;
                    bestDist = dq;
                }
                w = w->next;
            } while (w && w != q->hits);
        }
        q = q->next;
    } while (q && q != entry->pts);
    if (best)
        best->hits = bestRec;  // the matching record first
    return best;
}

NK_TEFXD* nk_tefx_end_pt(int which, NK_TEDGE* te, NK_TEFXL* list)
{
    NK_TEFX* e = nk_tefx_find(te, list);
    NK_FACE* f = te_face(te);
    if (!e || !e->pts || !f)
        return nullptr;
    const bool s = (te->revedge != 0) != (f->flipnorm != 0);
    const bool first = (s && which == 0) || (!s && which == 1);
    return first ? e->pts : e->pts->prev;
}

NK_TEFXV* nk_tefxv_find(NK_FACE* face, const double* uv, NK_TEFXD* p)
{
    if (!p || !p->hits)
        return nullptr;
    NK_SURFACE* s = face ? face->srf : nullptr;
    const bool pole = s && (s->poleu || s->polev);
    // On a surface with a pole the parameters tell the branches leaving
    // the pole apart. The two sides of a closed direction's seam are one
    // place, though: a vertex on the seam (a cone's base circle where its
    // seam ends) has its record on one side and its corners on both.
    for (const bool wrap : {false, true}) {
        if (wrap && !pole)
            break;
        NK_TEFXV* v = p->hits;
        do {
            if (v->face == face && (!pole || !uv || same_seam_place(s, v->uv, uv, wrap)))
                return v;
            v = v->next;
        } while (v && v != p->hits);
    }
    // Away from the pole a face has one place for a point: the points of
    // one vertex, each projected onto the face on its own (a cylinder's
    // rim circle a hair off a cone), may land a little apart in parameters
    // along a ruling. A record within the distance tolerance in space and
    // near in parameters is that place: at a small size the tolerance
    // spans many times a hair of the parameters (a rim 3e-8 off a cone
    // of size 0.03 lands 1e-6 of the parameter range away), so the
    // parameters only keep the branches leaving the pole apart.
    if (!pole || !uv || nk_srf_uv_pole(s, uv[0], uv[1]) != 0)
        return nullptr;
    double du[2] = {0, 0}, dv[2] = {0, 0}, Q[3], R[3];
    nk_srf_domain(s, du, dv);
    const double hair = 1e-4 * (du[1] - du[0] + dv[1] - dv[0]);
    if (nk_eval_srf_pt(uv[0], uv[1], s, Q) < 0)
        return nullptr;
    NK_TEFXV* v = p->hits;
    do {
        if (v->face == face && nk_srf_uv_pole(s, v->uv[0], v->uv[1]) == 0 &&
            std::fabs(v->uv[0] - uv[0]) + std::fabs(v->uv[1] - uv[1]) <= hair &&
            nk_eval_srf_pt(v->uv[0], v->uv[1], s, R) >= 0 &&
            nk_v_dist_sq(Q, R, 3) <= sq(nk_tol.dist))
            return v;
        v = v->next;
    } while (v && v != p->hits);
    return nullptr;
}

int nk_tefx_vertex_id(NK_TEDGE* ta, NK_TEFXD* pa, NK_TEDGE* tb, NK_TEFXD* pb, NK_TEFXL* list,
                      int* err)
{
    (void)err;
    int id = pa && pa->kind > 0 ? pa->kind : pb && pb->kind > 0 ? pb->kind : 0;
    if (id || ta == tb || pa == pb)
        return id;
    // Round the vertex one way: from ta's twin (which leaves the vertex)
    // to the previous tedge with an edge, arriving there, and its end
    // point, on to that tedge's twin, until tb's twin; then the other way
    // from tb's twin with the next tedges and their start points. Bounded
    // by the number of tedges round a vertex.
    const int kMaxSteps = 1000;
    NK_TEDGE* t = twin_of(ta);
    for (int k = 0; t && k < kMaxSteps; ++k) {
        NK_TEDGE* q = nk_te_prev_nonsing(t);
        NK_TEFXD* x = q ? end_pt_at(0, q, list) : nullptr;
        if (x && x->kind > 0)
            return x->kind;
        if (!q || q == twin_of(tb) || q == ta)
            break;
        t = twin_of(q);
    }
    t = twin_of(tb);
    for (int k = 0; t && k < kMaxSteps; ++k) {
        NK_TEDGE* q = nk_te_next_nonsing(t);
        NK_TEFXD* x = q ? end_pt_at(1, q, list) : nullptr;
        if (x && x->kind > 0)
            return x->kind;
        if (!q || q == twin_of(ta) || q == tb)
            break;
        t = twin_of(q);
    }
    return 0;
}

void nk_tefx_set_vid(NK_TEFXL** list, int id, const double* P)
{
    if (!list || !*list || !(*list)->first)
        return;
    NK_TEFX* head = (*list)->first;
    NK_TEFX* e = head;
    do {
        NK_TEFXD* p = e->pts;
        if (p) {
            do {
                if (p->kind <= 0 && sq(p->P[0] - P[0]) + sq(p->P[1] - P[1]) + sq(p->P[2] - P[2]) <= 1e-12)
                    p->kind = id;
                p = p->next;
            } while (p && p != e->pts);
        }
        e = e->next;
    } while (e && e != head);
}

int nk_tefx_to_ffseg(NK_TEFXL* listA, NK_TEFXL* listB, int* counter, NK_FFSEGL* segs,
                     int both_faces)
{
    if (!counter || !segs)
        return 1;
    Ctx c = {listA, listB, counter, segs, both_faces};
    int result = walk_list(c, 1);
    if (result == 99)
        return 99;
    const int rb = walk_list(c, -1);
    if (rb == 99)
        return 99;
    if (rb)
        result = rb;
    nk_ffsegl_avg_vertices(&segs);
    return result;
}

namespace {

// Unit tangent of a curve at t (dim 2 or 3), negated with rev: false when
// it cannot be evaluated or is zero.
bool unit_tangent(NK_CURVE* crv, double t, int rev, double* T)
{
    double P[3] = {0, 0, 0}, D[3] = {0, 0, 0};
    if (!crv || nk_eval_crv_d1(t, crv, P, D) < 0)
        return false;
    const int dim = crv->dim == 2 ? 2 : 3;
    const double l = nk_v_len(D, dim);
    if (!(l > kEps10))
        return false;
    nk_v_scale((rev ? -1 : 1) / l, D, T, dim);
    return true;
}

// The record of one end of a piece of te lying in face o: p the point,
// d its face record for o, start 1 at the piece's first point (in the
// edge's parameter order). NULL when a direction cannot be computed.
NK_FFSEGD* overlap_end(NK_TEDGE* te, NK_FACE* F, NK_TEFXD* p, NK_TEFXV* d, int start, int id,
                       int mode)
{
    NK_FACE* o = d->face;
    double T[3], duvA[2] = {0, 0}, duvB[2] = {0, 0};
    const int rev = te->revedge ? 1 : 0;
    if (!unit_tangent(nk_te_edge(te), p->t, rev, T) || !unit_tangent(te->pedge, p->tp, 0, duvA))
        return nullptr;
    double S[3], Su[3], Sv[3], N[3];
    int e = 0;
    if (nk_face_pt_norm(d->uv[0], d->uv[1], o, S, Su, Sv, N) < 0 ||
        nk_srf_dir_uv(T, Su, Sv, duvB, &e) != 0 || e)
        return nullptr;
    if (!o->flipnorm)
        nk_v_scale(-1, duvB, duvB, 2);
    // Along the tedge's direction the piece starts at its first point when
    // the tedge runs with its face's orientation.
    int dir = (rev == (F->flipnorm ? 1 : 0)) == (start != 0) ? -2 : 2;
    const int code = start ? d->to : d->from;
    const int tcode = d->on_own;
    if (mode && (tcode < 0 || (tcode == 0 && rev)))
        dir = -dir;
    NK_FFSEGD* r = nk_bld_ffsegd(nullptr, id, id, p->P, T, dir, tcode, p->uv, d->uv, duvA, duvB,
                                 rev, 1 - (o->flipnorm ? 1 : 0), te, d->bte, p->t, d->bt, 1,
                                 code == 4 ? 1 : 0);
    if (r && mode) {
        // Filed the other way round: the face fields exchanged, the
        // direction kept as decided.
        nk_ffx_rec_swap(r, 0);
        r->dir = dir;
    }
    return r;
}

}  // namespace

void nk_tefx_overlap_segs(NK_TEFXL* listA, NK_TEFXL* listB, int* counter, NK_FFSEGL* segs,
                          int mode, int* err)
{
    if (!listA || !listA->first || !counter || !segs)
        return;
    NK_TEFX* head = listA->first;
    NK_TEFX* e = head;
    do {
        NK_TEDGE* te = e->te;
        NK_FACE* F = te_face(te);
        NK_TEFXD* p0 = e->pts;
        while (F && p0 && p0->next && p0->next != e->pts) {
            NK_TEFXD* p1 = p0->next;
            const bool pole = F->srf && nk_srf_uv_pole(F->srf, p0->uv[0], p0->uv[1]) != 0;
            NK_TEFXV* d = pole ? nullptr : p0->hits;
            do {
                if (!d)
                    break;
                const bool runs_in = d->to == 3 || (d->to == 4 && mode == 0 && d->bte && d->bte->edge);
                NK_TEFXV* d1 = runs_in ? nk_tefxv_find(d->face, nullptr, p1) : nullptr;
                if (d1 && d1->from == d->to) {
                    // p0 and p1 bound a piece of te lying in d's face.
                    NK_TEFXD* ends[2] = {p0, p1};
                    NK_TEFXV* recs[2] = {d, d1};
                    for (int k = 0; k < 2; ++k) {
                        NK_TEFXD* p = ends[k];
                        const int id = p->kind > 0 ? p->kind : ++*counter;
                        nk_tefx_set_vid(&listA, id, p->P);
                        nk_tefx_set_vid(&listB, id, p->P);
                        p->kind = id;
                        NK_FFSEGD* r = overlap_end(te, F, p, recs[k], k == 0, id, mode);
                        if (!r) {
                            if (err)
                                *err = 1;
                            return;
                        }
                        NK_FACE* fA = mode ? recs[k]->face : F;
                        NK_FACE* fB = mode ? F : recs[k]->face;
                        if (!nk_ffx_pair_add(fA, fB, r, segs))
                            nk_free_ffsegds(&r);
                    }
                }
                d = d->next;
            } while (d && d != p0->hits);
            p0 = p1;
        }
        e = e->next;
    } while (e && e != head);
}
