// nk_f_sph_cne: a sphere face and a cone face in the positions the pair
// handles itself, the sphere centred on the cone's axis, where the general
// intersection struggles:
// - touching the cone along a circle: the cone's rulings are swept by their
//   angle; the sweep's angles (knot lines, crossing records, branch points)
//   cut the circle into intervals, each interval lying inside both faces
//   becomes a fitted piece with `gcon` 1 and no side (the surfaces touch);
// - crossing the cone in one or two circles square to the axis: each entry
//   crossing is walked about the circle it lies on to its exit, as for a
//   sphere on a cylinder's axis; the piece becomes an arc in space, a
//   parameter line or fitted curve on the sphere and a fitted curve on the
//   cone. At a small crossing angle the general tracing loses these
//   circles. A circle that meets no boundary, or a crossing off both
//   circles, is left to the general intersection.
// A sphere off the axis is declined.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/faceface/nk_x_sweep.h"
#include "kernel/faceface/nk_xff_util.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_sh_isect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const double kTol7 = 1e-7;

// The sphere's centre on the cone's axis (within the distance tolerance):
// its distance w from the apex along the axis and the sine and cosine of the
// cone's half angle. False when the centre lies off the axis.
bool centre_on_axis(const NK_SRF_SPH& sp, const NK_SRF_CNE& c, const double* apex, double* w,
                    double* sin_a, double* cos_a)
{
    double v[3], foot[3];
    nk_v_sub(sp.C, apex, v, 3);
    *w = nk_v_dot(v, c.A, 3);
    nk_v_add_sc(apex, *w, c.A, foot, 3);
    if (nk_v_dist(foot, sp.C, 3) >= nk_tol.dist)
        return false;
    const double e = c.r2 * c.L / (c.r2 - c.r1);
    const double h = std::sqrt(e * e + c.r2 * c.r2);
    *sin_a = c.r2 / h;
    *cos_a = e / h;
    return true;
}

// 1 when the sphere touches the cone along a circle: its centre on the
// cone's axis and its radius the centre's distance from the cone, w sin(a)
// with w measured from the apex.
int touches(const NK_SRF_SPH& sp, const NK_SRF_CNE& c, const double* apex)
{
    double w, sin_a, cos_a;
    if (!centre_on_axis(sp, c, apex, &w, &sin_a, &cos_a))
        return 0;
    return std::fabs(std::fabs(w) * sin_a - sp.r) < 1e-8;
}

// 1 when the branch point at theta lies on both surfaces inside both faces.
int mid_in(const NK_SPH_CNE_SWEEP* frm, NK_FFSEG_ENTRY* pair, double theta, int* err)
{
    double P[3];
    if (!nk_sph_cne_pt(theta, frm, P, frm->sigma))
        return 0;
    return nk_ffx_pt_on_face(pair->fB, P, kTol7, nullptr, err) && !*err &&
           nk_ffx_pt_on_face(pair->fA, P, kTol7, nullptr, err) && !*err;
}

// The circles where a sphere centred on the cone's axis crosses the cone:
// at distance s = w cos(a) +- sqrt(R^2 - w^2 sin(a)^2) from the apex along
// a ruling, w the centre's distance from the apex along the axis and a the
// half angle. Their centres C[i] on the axis and radii r[i]; the count
// (0 when the sphere misses or touches the cone, or the circles lie within
// the distance tolerance of each other or of the apex).
int crossing_circles(const NK_SRF_SPH& sp, const NK_SRF_CNE& c, const double* apex,
                     double (*C)[3], double* r)
{
    double w, sin_a, cos_a;
    if (!centre_on_axis(sp, c, apex, &w, &sin_a, &cos_a))
        return 0;
    const double q = sp.r * sp.r - w * w * sin_a * sin_a;
    if (!(q > 0))
        return 0;
    const double k = std::sqrt(q);
    // Two circles closer than the tolerance are a touch, not two crossings.
    if (2.0 * k < 10.0 * nk_tol.dist)
        return 0;
    int n = 0;
    for (const double s : {w * cos_a - k, w * cos_a + k}) {
        if (s * sin_a < 10.0 * nk_tol.dist)
            continue;
        nk_v_add_sc(apex, s * cos_a, c.A, C[n], 3);
        r[n++] = s * sin_a;
    }
    return n;
}

// The circle of the n that the record lies on (within the record's
// tolerance, the nearer of two), or -1.
int rec_circle(const NK_FFSEGD* rec, const double (*C)[3], const double* r, int n,
               const double* ax)
{
    const double tol = nk_ffx_rec_tol(rec);
    int best = -1;
    double dbest = 0;
    for (int i = 0; i < n; ++i) {
        double v[3], q[3];
        nk_v_sub(rec->P, C[i], v, 3);
        const double h = nk_v_dot(v, ax, 3);
        nk_v_add_sc(v, -h, ax, q, 3);
        const double d = std::hypot(h, nk_v_len(q, 3) - r[i]);
        if (d <= tol && (best < 0 || d < dbest)) {
            best = i;
            dbest = d;
        }
    }
    return best;
}

// The piece of the circle (C, Z, R) from entry s to exit e over ang: an arc
// in space, the sphere's parameter line or fitted curve, the cone's fitted
// curve; the faces cross, so face A's material lies on its left.
void crossing_edge(NK_FFSEGD* s, NK_FFSEGD* e, NK_FFSEG_ENTRY* pair, const NK_SRF_SPH* sph,
                   const double* C, const double* Z, double R, double ang, double ftol,
                   NK_CP_LIST* list, int* vid, NK_TEDL** ringA, NK_TEDL** ringB, int* err)
{
    NK_SURFACE* sA = pair->fA->srf;
    NK_CURVE* E = nk_circ_arcs(C, Z, R, s->P, ang, list);
    if (!E)
        return;
    const int k = nk_sph_circ_class(sA, sph, C, Z, R, nk_tol.dist, nk_tol.sin_ang);
    NK_CURVE* PA = nk_sph_circ_pcrv(s, e, 0, ftol, sA, E, k > 1, err);
    const double tA = k < 2 ? ftol : 0;
    NK_CURVE* PB = PA && !*err ? nk_ffx_pcrv_fit(ftol, pair->fB->srf, E, err) : nullptr;
    if (*err) {
        nk_free_crv(&E);
        nk_free_crv(&PA);
        nk_free_crv(&PB);
        return;
    }
    if (nk_ffx_edge_pair(E, PA, tA, PB, ftol, s, e, vid, 1, -1, -1, 1, ringA, ringB) < 0)
        *err = 1;
}

// The crossing position: 1 when handled here (pieces in the rings, or an
// error), 0 to leave the pair to the general intersection.
int sph_cne_cross(int* vid, NK_FFSEG_ENTRY* pair, double ftol, const NK_SRF_SPH& sp,
                  const NK_SRF_CNE& cne, const double* apex, NK_TEDL** ringA, NK_TEDL** ringB,
                  int* err)
{
    double C[2][3], R[2];
    const int n = crossing_circles(sp, cne, apex, C, R);
    if (n == 0 || !pair->segs)
        return 0;
    // Every record lies on one of the circles, else this is not the
    // position the closed form describes.
    NK_FFSEGD* s = pair->segs;
    do {
        if (rec_circle(s, C, R, n, cne.A) < 0)
            return 0;
        s = s->next;
    } while (s != pair->segs);
    NK_ISO_PLANES pA, pB;
    nk_iso_planes(pair->fA->srf, &pA);
    nk_iso_planes(pair->fB->srf, &pB);
    NK_CP_LIST* list[2] = {nullptr, nullptr};
    for (int i = 0; i < n && !*err; ++i)
        list[i] = nk_ffx_circ_knots_at(&pA, &pB, C[i], cne.A, R[i], err);
    s = pair->segs;
    do {
        if (*err)
            break;
        if (s->dir < 0) {
            const int ci = rec_circle(s, C, R, n, cne.A);
            double Z[3], ang;
            NK_FFSEGD* e = nk_ffx_circ_entry_exit(s, C[ci], cne.A, pair, Z, &ang);
            if (e)
                crossing_edge(s, e, pair, &sp, C[ci], Z, R[ci], ang, ftol, list[ci], vid, ringA,
                              ringB, err);
        }
        s = s->next;
    } while (s != pair->segs);
    nk_free_cp_list(&list[0]);
    nk_free_cp_list(&list[1]);
    return 1;
}

// True when every end of the contact where it leaves a face (a piece
// inside both faces next to one outside) is a crossing record's point. The
// pieces are joined to the faces' boundaries through those records' vertices
// alone: an end that matches none leaves a chain that cannot be tied to any
// boundary piece, which the tracing of the general intersection avoids by
// finding its own ends on the boundary.
bool ends_on_records(NK_SPH_CNE_SWEEP* frm, const std::vector<double>& ang,
                     const std::vector<char>& in, NK_FFX_PTAB tab, int vid)
{
    const size_t n = in.size();
    const int last = vid;
    for (size_t i = 0; i < n; ++i) {
        if (!in[i])
            continue;
        int id0 = 0, id1 = 0;
        nk_ffx_cb_end_vids(ang[i + 1], ang[i], nk_sph_cne_eval, frm, &tab, &vid, &id0,
                           &id1);
        if ((!in[(i + 1) % n] && id0 > last) || (!in[(i + n - 1) % n] && id1 > last))
            return false;
    }
    return true;
}

}  // namespace

int nk_f_sph_cne(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** ringA, NK_TEDL** ringB,
                 int* err)
{
    *ringA = *ringB = nullptr;
    NK_SURFACE* sA = pair->fA->srf;
    NK_SURFACE* sB = pair->fB->srf;
    if (nk_srf_ana_kind(sA) != 4 || nk_srf_ana_kind(sB) != 3)
        return 0;
    NK_SRF_ANA* a = nk_srf_ana_get(sA, err);
    NK_SRF_ANA* b = a && !*err ? nk_srf_ana_get(sB, err) : nullptr;
    if (!a || !b || *err)
        return 0;
    NK_FFX_PTAB tab;
    nk_ffx_rec_table(pair, &tab);
    NK_SWEEP sw = {};
    NK_SPH_CNE_SWEEP plus, minus;
    if (!nk_sph_cne_frames(sA, sB, a->sph, b->cne, &sw, &plus, &minus))
        return 0;
    plus.f.ftol = minus.f.ftol = ftol;
    if (!touches(a->sph, b->cne, plus.f.apex))
        return sph_cne_cross(vid, pair, ftol, a->sph, b->cne, plus.f.apex, ringA, ringB, err);
    // Sample angles: knot-line points, crossing records, branch points.
    std::vector<double> P, uvA, uvB;
    nk_ff_iso_pts(sA, sB, &P, &uvA, &uvB, pair, err);
    if (*err)
        return 0;
    nk_ffx_rec_pts(pair, &P);
    std::vector<double> ang;
    nk_sph_cne_angles(&plus, P.data(), (int)(P.size() / 3), ang);
    nk_sph_cne_branch(&plus, ang);
    // Intervals: angles in [0, 2 pi], sorted, near-duplicates merged and
    // closed by the first plus 2 pi. With no angle at all the whole turn
    // from 0 is one interval.
    for (double& t : ang) {
        while (t > 2.0 * M_PI)
            t -= 2.0 * M_PI;
        while (t < 0)
            t += 2.0 * M_PI;
    }
    if (ang.empty())
        ang.push_back(0.0);
    std::sort(ang.begin(), ang.end());
    int n = (int)ang.size();
    nk_dbl_uniq(ang.data(), &n);
    ang.resize((size_t)n);
    if (n == 1 || std::fabs(std::fabs(ang.back() - ang.front()) - 2.0 * M_PI) > kTol7)
        ang.push_back(ang.front() + 2.0 * M_PI);
    const size_t nival = ang.size() - 1;
    std::vector<char> in(nival, 0);
    for (size_t i = 0; i < nival && !*err; ++i)
        in[i] = (char)mid_in(&plus, pair, 0.5 * (ang[i] + ang[i + 1]), err);
    if (*err)
        return 1;
    if (!ends_on_records(&plus, ang, in, tab, *vid))
        return 0;
    NK_FFPC* list = nullptr;
    for (size_t i = 0; i < nival; ++i) {
        const double ta = ang[i], tb = ang[i + 1];
        if (!in[i])
            continue;
        nk_sph_cne_set_ival(&sw, ta, tb);
        // The piece runs against the sweep angle, from tb to ta.
        NK_SPLINE *bs = nullptr, *pa = nullptr, *pb = nullptr;
        NK_XF_UVSRC uvA{nk_sph_cne_eval, &plus, pair->fA->srf};
        NK_XF_UVSRC uvB{nk_sph_cne_eval, &plus, pair->fB->srf};
        if (!nk_xf_crvfit(tb, ta, nk_sph_cne_eval, &plus, nk_xf_uv_eval, &uvA, nk_xf_uv_eval, &uvB,
                          &bs, &pa, &pb, pair->fA, pair->fB, ftol, err)) {
            if (*err)
                break;
            continue;  // no parameter curve: no edge for this piece
        }
        int t0 = 0, t1 = 0, lhs = 0, rhs = 0, mid_tan = 0;
        if (!nk_ffx_cb_class(tb, ta, nk_sph_cne_eval, &plus, pair->fA, pair->fB, &t0, &t1, &lhs,
                             &rhs, &mid_tan, err))
            lhs = rhs = 0;
        int id0 = 0, id1 = 0;
        if (!*err)
            nk_ffx_cb_end_vids(tb, ta, nk_sph_cne_eval, &plus, &tab, vid, &id0, &id1);
        if (*err || !nk_ffpc_push(bs, pa, pb, id0, id1, t0, t1, lhs, rhs, mid_tan, ftol, ftol, ftol,
                                  &list)) {
            nk_free((void**)&bs);
            nk_free((void**)&pa);
            nk_free((void**)&pb);
            if (!*err)
                *err = 1;
            break;
        }
    }
    nk_ffpc_emit_or_free(list, 1, ringA, ringB, err);
    return 1;
}
