// nk_f_cne_cne: two cone faces in the two positions where their common
// curve is known exactly: straight common rulings (the apexes coincide, or
// each apex lies on the other cone) and circles (coaxial cones). The pieces
// run between the pair's crossing records; each is kept when its middle lies
// on both cones inside both faces. Other positions go to the general case.
// The ruling-line builder is shared with the cylinder-cone pair.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/faceface/nk_x_sweep.h"
#include "kernel/faceface/nk_xff_util.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/topology/nk_face_pt.h"
#include "kernel/topology/nk_sh_isect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const double kOnTol = 1e-7;  // point on a surface, equal angles, apex and direction tests

// The records of the pair in ring order.
std::vector<NK_FFSEGD*> pair_recs(NK_FFSEG_ENTRY* pair)
{
    std::vector<NK_FFSEGD*> v;
    NK_FFSEGD* r = pair->segs;
    if (r)
        do {
            v.push_back(r);
            r = r->next;
        } while (r != pair->segs);
    return v;
}

// Sort keys about an axis: the angle of a point about it (in the frame X,
// Y perpendicular to it, from the origin O) and its position along it.
struct AxisKey {
    double O[3], X[3], Y[3], Z[3];
};

void axis_key_init(const double* O, const double* Z, AxisKey* k)
{
    double z[3];
    nk_v_copy(O, k->O, 3);
    nk_v_frame(Z, z, k->X, k->Y);
    nk_v_copy(z, k->Z, 3);
}

double key_ang(void* data, const double* P)
{
    const AxisKey* k = (const AxisKey*)data;
    double w[3];
    nk_v_sub(P, k->O, w, 3);
    double a = std::atan2(nk_v_dot(w, k->Y, 3), nk_v_dot(w, k->X, 3));
    if (a < 0)
        a += 2.0 * M_PI;
    return a;
}

double key_axial(void* data, const double* P)
{
    const AxisKey* k = (const AxisKey*)data;
    return nk_v_difdot(P, k->O, k->Z, 3);
}

// The apex and the sine of the half-angle of a cone: 1, or 0 when it has
// no apex.
int cone_apex_sin(const NK_SRF_CNE& c, double* apex, double* sin_a)
{
    if (!nk_cne_apex(c, apex))
        return 0;
    const double e = c.r2 * c.L / (c.r1 - c.r2);
    *sin_a = c.r2 / std::sqrt(e * e + c.r2 * c.r2);
    return std::isfinite(*sin_a);
}

// Frees the three splines of a piece that was not pushed.
void free3(NK_SPLINE** a, NK_SPLINE** b, NK_SPLINE** c)
{
    nk_free((void**)a);
    nk_free((void**)b);
    nk_free((void**)c);
}

// Classifies the piece (bs with its parameter curves pa, pb, taken) from
// record s to record e and pushes it with tolerances 0: 1, or 0 with err
// set (the curves freed).
int class_push(NK_SPLINE* bs, NK_SPLINE* pa, NK_SPLINE* pb, const NK_FFSEGD* s,
               const NK_FFSEGD* e, NK_FACE* fA, NK_FACE* fB, NK_FFPC** list, int* err)
{
    int t0 = 0, t1 = 0, lhs = 0, rhs = 0, mid_tan = 0;
    if (!nk_ffx_bs_class(bs, fA, fB, &t0, &t1, &lhs, &rhs, &mid_tan, err))
        lhs = rhs = 0;
    if (!*err &&
        nk_ffpc_push(bs, pa, pb, s->V_id0, e->V_id0, t0, t1, lhs, rhs, mid_tan, 0, 0, 0, list))
        return 1;
    free3(&bs, &pa, &pb);
    if (!*err)
        *err = 1;
    return 0;
}

}  // namespace

int nk_ffx_pt_on_face(NK_FACE* face, const double* P, double tol, double* uv, int* err)
{
    double u = 0, v = 0;
    int on = 0;
    switch (nk_srf_ana_kind(face->srf)) {
    case 2:
        on = nk_pt_on_cyl(face->srf, P, &u, &v, tol, err);
        break;
    case 3:
        on = nk_pt_on_cne(face->srf, P, &u, &v, tol, err);
        break;
    case 4:
        on = nk_pt_on_sph(face->srf, P, &u, &v, tol, err);
        break;
    default:
        on = nk_pt_on_srf(face->srf, P, &u, &v, tol, err);
        break;
    }
    if (*err || !on)
        return 0;
    if (uv) {
        uv[0] = u;
        uv[1] = v;
    }
    // The on-boundary flag stays here: a middle point on a boundary counts
    // as inside, and never as an error.
    int on_bnd = 0;
    const int in = nk_q_uv_in_bnds(u, v, face->bnd0, &on_bnd);
    return in == 1 || on_bnd;
}

void nk_ffx_ruling_lines(NK_FFSEG_ENTRY* pair, const double* O, const double* Z, int merge,
                         NK_TEDL** ringA, NK_TEDL** ringB, int* err)
{
    std::vector<NK_FFSEGD*> recs = pair_recs(pair);
    const int n = (int)recs.size();
    if (n < 2)
        return;
    AxisKey key;
    axis_key_init(O, Z, &key);
    nk_ffx_rec_sort(recs.data(), key_ang, &key, n);
    // Records on one ruling share their angle: order them along the axis.
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && key_ang(&key, recs[(size_t)j]->P) - key_ang(&key, recs[(size_t)j - 1]->P) <
                            kOnTol)
            ++j;
        if (j - i > 1)
            nk_ffx_rec_sort(recs.data() + i, key_axial, &key, j - i);
        i = j;
    }
    NK_FACE* fA = pair->fA;
    NK_FACE* fB = pair->fB;
    const int same_flip = fA->flipnorm == fB->flipnorm;
    NK_FFPC* list = nullptr;
    for (int i = 0; i + 1 < n; ++i) {
        NK_FFSEGD* a = recs[(size_t)i];
        NK_FFSEGD* b = recs[(size_t)i + 1];
        if (nk_v_dist(a->P, b->P, 3) < nk_tol.dist)
            continue;
        double M[3];
        nk_v_mid(a->P, b->P, M, 3);
        const int in = nk_ffx_pt_on_face(fA, M, kOnTol, nullptr, err) && !*err &&
                       nk_ffx_pt_on_face(fB, M, kOnTol, nullptr, err) && !*err;
        if (*err)
            break;
        if (!in)
            continue;
        NK_FFSEGD *s, *e;
        nk_ffx_rec_order(same_flip, a, b, &s, &e);
        NK_SPLINE* bs = nk_bs_line(s->P, e->P, 3);
        NK_SPLINE* pa = bs ? nk_bs_line_t(*bs->node0->t, *bs->noden->t, s->uvA, e->uvA, 2) : nullptr;
        NK_SPLINE* pb = pa ? nk_bs_line_t(*bs->node0->t, *bs->noden->t, s->uvB, e->uvB, 2) : nullptr;
        if (!pb) {
            free3(&bs, &pa, &pb);
            *err = 1;
            break;
        }
        if (!class_push(bs, pa, pb, s, e, fA, fB, &list, err))
            break;
    }
    nk_ffpc_emit_or_free(list, merge, ringA, ringB, err);
}

int nk_cne_arc_uv(NK_SURFACE* cne, const double* P0, const double* T0, const double* P1,
                  const double* T1, double* uv0, double* uv1, double tol, int neg, int* err)
{
    const double* P[2] = {P0, P1};
    const double* T[2] = {T0, T1};
    double* uv[2] = {uv0, uv1};
    double duv[2][2];
    double ur[2], vr[2];
    nk_srf_domain(cne, ur, vr);
    for (int i = 0; i < 2; ++i) {
        nk_pt_on_cne(cne, P[i], &uv[i][0], &uv[i][1], tol, err);
        if (*err)
            return 0;
        double Q[3], Su[3], Sv[3];
        if (nk_eval_srf_d1(uv[i][0], uv[i][1], cne, Q, Su, Sv) < 0) {
            *err = 1;
            return 0;
        }
        // A parameter within the knot tolerance of the domain's end is on
        // it, so that the seam test below sees it; so is one whose point
        // lies a thousandth of the distance tolerance from the end's. Near
        // the apex the circles are small and a point on the seam can come
        // back with its angle parameter further off than the knot
        // tolerance: a whole circle would run from the seam to itself.
        const double* rg[2] = {ur, vr};
        const double rate[2] = {nk_v_len(Su, 3), nk_v_len(Sv, 3)};
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 2; ++j) {
                const double off = std::fabs(uv[i][k] - rg[k][j]);
                if (off < nk_tol.knot || (off < 1e-3 * (rg[k][1] - rg[k][0]) &&
                                          off * rate[k] < 1e-3 * nk_tol.dist))
                    uv[i][k] = rg[k][j];
            }
        if (nk_eval_srf_d1(uv[i][0], uv[i][1], cne, Q, Su, Sv) < 0) {
            *err = 1;
            return 0;
        }
        int derr = 0;
        if (nk_srf_dir_uv(T[i], Su, Sv, duv[i], &derr) != 0)
            duv[i][0] = duv[i][1] = 0;  // no direction: the seam test leaves the end
        if (neg)
            nk_v_neg(duv[i], duv[i], 2);
    }
    nk_uv_seam_ends(cne, uv0, duv[0], uv1, duv[1]);
    return 1;
}

namespace {

// The parameter line on cone face f (records' parameters side 0 A, 1 B)
// of the arc bs: exact image (the arc is a circle square to the cone's
// axis, so it runs along one parameter); NULL when the line's middle does
// not land on the arc's middle.
NK_SPLINE* arc_pcrv(NK_SURFACE* cne, NK_SPLINE* bs, int* err)
{
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    double P0[3], T0[3], P1[3], T1[3], uv0[2], uv1[2];
    if (nk_eval_bs_d1(t0, bs, P0, T0) < 0 || nk_eval_bs_d1(t1, bs, P1, T1) < 0)
        return nullptr;
    if (!nk_cne_arc_uv(cne, P0, T0, P1, T1, uv0, uv1, kOnTol, 0, err))
        return nullptr;
    NK_SPLINE* pc = nk_bs_line_t(t0, t1, uv0, uv1, 2);
    if (!pc)
        return nullptr;
    double uvm[2], Q[3], M[3];
    const double tm = 0.5 * (t0 + t1);
    if (nk_eval_bs_pt(tm, pc, uvm) < 0 || nk_eval_srf_pt(uvm[0], uvm[1], cne, Q) < 0 ||
        nk_eval_bs_pt(tm, bs, M) < 0) {
        nk_free((void**)&pc);
        return nullptr;
    }
    // The line's image is the circle; its middle must lie on the arc's
    // half (it runs the other way round across the seam otherwise).
    double d0[3], d1[3];
    nk_v_sub(Q, M, d0, 3);
    nk_v_sub(P1, P0, d1, 3);
    const double chord = nk_v_len(d1, 3);
    if (nk_v_len(d0, 3) > std::fmax(1e-6, 0.5 * chord) && chord > 1e-6) {
        nk_free((void**)&pc);
        return nullptr;
    }
    return pc;
}

// Arcs of coaxial cones: the records grouped by circle (their position
// along the common axis), each group sorted by angle and closed through
// its first record again.
void cne_cne_circs(NK_FFSEG_ENTRY* pair, const double* O, const double* Z, NK_TEDL** ringA,
                   NK_TEDL** ringB, int* err)
{
    std::vector<NK_FFSEGD*> recs = pair_recs(pair);
    const int n = (int)recs.size();
    if (n < 1)
        return;
    AxisKey key;
    axis_key_init(O, Z, &key);
    // Circles of the records, by axial position (a record's circle is
    // square to the axis through its point).
    nk_ffx_rec_sort(recs.data(), key_axial, &key, n);
    NK_FACE* fA = pair->fA;
    NK_FACE* fB = pair->fB;
    NK_FFPC* list = nullptr;
    for (int i = 0; i < n && !*err;) {
        int j = i + 1;
        const double h = key_axial(&key, recs[(size_t)i]->P);
        while (j < n && key_axial(&key, recs[(size_t)j]->P) - h < nk_tol.dist)
            ++j;
        std::vector<NK_FFSEGD*> g(recs.begin() + i, recs.begin() + j);
        i = j;
        double C[3], w[3], t[3];
        nk_v_add_sc(key.O, h, key.Z, C, 3);
        nk_v_sub(g[0]->P, C, w, 3);
        const double rho = nk_v_len(w, 3);
        if (rho < nk_tol.dist)
            continue;  // a record on the axis: no circle
        // The circle runs the way the records' directions go (each record
        // carries the curve's direction at its point), so that the arcs'
        // ends match their records.
        AxisKey gk = key;
        nk_v_cross(key.Z, w, t);
        if (nk_v_dot(t, g[0]->T, 3) < 0) {
            double mz[3];
            nk_v_scale(-1.0, key.Z, mz, 3);
            axis_key_init(key.O, mz, &gk);
        }
        nk_ffx_rec_sort(g.data(), key_ang, &gk, (int)g.size());
        const double a0 = key_ang(&gk, g[0]->P);
        g.push_back(g[0]);
        for (size_t k = 0; k + 1 < g.size(); ++k) {
            NK_FFSEGD* s = g[k];
            NK_FFSEGD* e = g[k + 1];
            const double as = k == 0 ? 0.0 : key_ang(&gk, s->P) - a0;
            const double ae = k + 2 == g.size() ? 2.0 * M_PI : key_ang(&gk, e->P) - a0;
            if (ae - as < kOnTol)
                continue;
            double S[3];
            nk_v_sub(s->P, C, w, 3);
            nk_v_add_sc(w, -nk_v_dot(w, gk.Z, 3), gk.Z, w, 3);
            nk_v_unit(w, 3);
            nk_v_add_sc(C, rho, w, S, 3);
            NK_CURVE* arc = nk_circ_arcs(C, gk.Z, rho, S, ae - as, nullptr);
            if (!arc || arc->nbs != 1) {
                nk_free((void**)&arc);
                continue;  // no arc: no piece
            }
            NK_SPLINE* bs = arc->bs0;
            double M[3];
            const double tm = 0.5 * (*bs->node0->t + *bs->noden->t);
            int in = nk_eval_bs_pt(tm, bs, M) >= 0;
            in = in && nk_ffx_pt_on_face(fA, M, kOnTol, nullptr, err) && !*err &&
                 nk_ffx_pt_on_face(fB, M, kOnTol, nullptr, err) && !*err;
            NK_SPLINE* pa = in ? arc_pcrv(fA->srf, bs, err) : nullptr;
            NK_SPLINE* pb = pa && !*err ? arc_pcrv(fB->srf, bs, err) : nullptr;
            if (!pb || *err) {
                nk_free((void**)&pa);
                nk_free((void**)&pb);
                nk_free((void**)&arc);
                if (*err)
                    break;
                continue;
            }
            // The space spline leaves the curve record to the piece.
            arc->bs0 = arc->bs = nullptr;
            arc->nbs = 0;
            nk_free((void**)&arc);
            if (!class_push(bs, pa, pb, s, e, fA, fB, &list, err))
                break;
        }
    }
    nk_ffpc_emit_or_free(list, 1, ringA, ringB, err);
}

}  // namespace

int nk_f_cne_cne(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** ringA, NK_TEDL** ringB,
                 int* err)
{
    (void)vid, (void)ftol;
    *ringA = *ringB = nullptr;
    NK_SURFACE* sA = pair->fA->srf;
    NK_SURFACE* sB = pair->fB->srf;
    if (nk_srf_ana_kind(sA) != 3 || nk_srf_ana_kind(sB) != 3)
        return 0;
    NK_SRF_ANA* a = nk_srf_ana_get(sA, err);
    NK_SRF_ANA* b = a && !*err ? nk_srf_ana_get(sB, err) : nullptr;
    if (!a || !b || *err)
        return 0;
    double apA[3], apB[3], sinA, sinB;
    if (!cone_apex_sin(a->cne, apA, &sinA) || !cone_apex_sin(b->cne, apB, &sinB))
        return 0;
    const double* aA = a->cne.A;
    const double* aB = b->cne.A;
    int mode = 3;
    double d[3];
    nk_v_sub(apA, apB, d, 3);
    if (nk_v_len(d, 3) <= kOnTol) {
        mode = 1;
    } else {
        nk_v_unit(d, 3);
        const double dB = nk_v_dot(d, aB, 3), dA = nk_v_dot(d, aA, 3);
        if (std::fabs(1.0 - dB * dB - sinB * sinB) < kOnTol &&
            std::fabs(1.0 - dA * dA - sinA * sinA) < kOnTol)
            mode = 1;
        else if (std::fabs(1.0 - std::fabs(dA)) < kOnTol && std::fabs(1.0 - std::fabs(dB)) < kOnTol)
            mode = 2;
    }
    if (mode == 3)
        return 0;
    if (mode == 1)
        nk_ffx_ruling_lines(pair, apA, aA, 1, ringA, ringB, err);
    else
        cne_cne_circs(pair, apA, aA, ringA, ringB, err);
    return 1;
}
