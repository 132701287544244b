// nk_f_tor_tube: a torus face against a face whose tube shares one of the
// torus's meridian circles: a cylinder of the tube's radius whose axis
// touches the torus's spine, or a ring torus of the same tube radius lying
// beside it in its plane, the two spines touching. The surfaces touch along
// that circle (their normals agree all round it) and cross in one closed
// loop on the outer half of the tube, which meets the circle at its top
// and bottom. Those two points are double points: four branches of the
// zero set meet there, two of them along the circle, where the surfaces
// only touch. The general intersection starts all four and traces the
// circle as a crossing; here the position is told from the surfaces alone,
// the loop is taken in closed form and cut at the faces' crossing records,
// and the circle cuts nothing: records lying on it are touches.
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/faceface/nk_xff_util.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_face_pt.h"
#include "kernel/topology/nk_sh_isect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// The loop in the torus's frame: centre C, e1 from C to the contact point
// X on the spine, e3 the torus's axis, e2 = e3 x e1 (the spine's tangent at
// X); spine radius R, tube radius r. At a point of the tube at angle th
// about the axis from e1 and angle ph about the spine from e1 (towards e3),
// the other tube holds it where
//   sin^2(th / 2) = k (cos ph) / (R + r cos ph),  cos ph >= 0,
// with k = r for the cylinder and r R2 / (R + R2) for a torus of spine R2.
// With cos ph = sin^2 s, sin ph = cos s sqrt(1 + sin^2 s) and
// sin(th / 2) = sin s sqrt(k / (R + r sin^2 s)), the loop is smooth and
// closed in s over [0, 2 pi): s = 0 and s = pi are the double points at the
// tube's top and bottom, s = pi / 2 and 3 pi / 2 its outer equator.
struct Loop {
    double C[3], e1[3], e2[3], e3[3];
    double R, r, k;
    double R2;  // the other torus's spine radius; 0 for the cylinder
};

int loop_eval(double s, void* data, double* P, double* T)
{
    const Loop* L = (const Loop*)data;
    const double sn = std::sin(s), cs = std::cos(s), sq = std::sqrt(1 + sn * sn);
    const double rho = L->R + L->r * sn * sn, z = L->r * cs * sq;
    const double g = std::sqrt(L->k / rho), h = sn * g;
    const double th = 2 * std::asin(std::clamp(h, -1.0, 1.0));
    const double ct = std::cos(th), st = std::sin(th);
    if (P)
        for (int i = 0; i < 3; ++i)
            P[i] = L->C[i] + rho * (ct * L->e1[i] + st * L->e2[i]) + z * L->e3[i];
    if (T) {
        // d rho, d z and d th along s.
        const double drho = 2 * L->r * sn * cs, dz = -2 * L->r * sn * sn * sn / sq;
        const double dh = cs * g * L->R / rho;
        const double dth = 2 * dh / std::sqrt(std::fmax(1e-300, 1 - h * h));
        for (int i = 0; i < 3; ++i)
            T[i] = drho * (ct * L->e1[i] + st * L->e2[i]) +
                   rho * dth * (-st * L->e1[i] + ct * L->e2[i]) + dz * L->e3[i];
    }
    return 0;
}

// The loop's parameter of a point near it; *d the distance from the loop's
// point there. sin^2 s is read from the point's distance from the axis,
// which changes with s to the second order at the double points; where
// that puts the point off the loop (and by_angle), from its angle about
// the axis, which changes to the first order there: a point on a seam
// beside a double point has the spine's distance from the axis, and the
// first reading puts it at the double point.
double loop_param(const Loop& L, const double* P, double* d, bool by_angle = true)
{
    double w[3];
    nk_v_sub(P, L.C, w, 3);
    const double x = nk_v_dot(w, L.e1, 3), y = nk_v_dot(w, L.e2, 3), z = nk_v_dot(w, L.e3, 3);
    const double h2 = std::pow(std::sin(0.5 * std::atan2(y, x)), 2);
    const double of_angle = L.R * h2 / std::fmax(L.k - L.r * h2, DBL_MIN);
    double best = 0;
    *d = HUGE_VAL;
    for (const double c : {(std::hypot(x, y) - L.R) / L.r, of_angle}) {
        const double q = std::clamp(c, 0.0, 1.0);
        const double sn = (y < 0 ? -1.0 : 1.0) * std::sqrt(q), cs = (z < 0 ? -1.0 : 1.0) * std::sqrt(1 - q);
        double s = std::atan2(sn, cs);
        if (s < 0)
            s += 2 * M_PI;
        double Q[3];
        loop_eval(s, (void*)&L, Q, nullptr);
        const double dist = nk_v_dist(P, Q, 3);
        if (dist < *d) {
            *d = dist;
            best = s;
        }
        if (*d <= nk_tol.dist || !by_angle)
            break;
    }
    return best;
}

// The distance of P from the shared meridian circle (centre C + R e1,
// square to e2, radius r).
double circle_dist(const Loop& L, const double* P)
{
    double w[3];
    nk_v_sub(P, L.C, w, 3);
    const double x = nk_v_dot(w, L.e1, 3) - L.R, y = nk_v_dot(w, L.e2, 3), z = nk_v_dot(w, L.e3, 3);
    return std::hypot(y, std::hypot(x, z) - L.r);
}

// The distances of P from the torus and from the other surface (the
// cylinder along e2 through the contact point, or the torus of spine R2
// beyond it).
void surface_dists(const Loop& L, const double* P, double* dA, double* dB)
{
    double w[3];
    nk_v_sub(P, L.C, w, 3);
    const double x = nk_v_dot(w, L.e1, 3), y = nk_v_dot(w, L.e2, 3), z = nk_v_dot(w, L.e3, 3);
    *dA = std::fabs(std::hypot(std::hypot(x, y) - L.R, z) - L.r);
    if (L.R2 > 0)
        *dB = std::fabs(std::hypot(std::hypot(x - L.R - L.R2, y) - L.R2, z) - L.r);
    else
        *dB = std::fabs(std::hypot(x - L.R, z) - L.r);
}

// A crossing record off the loop that ends a piece: near a double point
// the faces meet at a small angle, and an edge's crossing is put anywhere
// in the band where both lie within the tolerance (at the corner of a
// torus's seams, which lies in that band). The piece is drawn onto the
// record's point V over the stretch next to it: the loop's point plus
// D = V - loop(t_end), scaled by a weight falling from 1 at the end to 0
// a length w into the piece. D is nearly tangent to both surfaces there,
// so the curve stays within the tolerance of both.
struct Bent {
    Loop* L;
    double ta, tb;        // the piece
    double Da[3], Db[3];  // the moves at ta and tb (zero where none)
    double wa, wb;        // the stretches they fade over
};

int bent_eval(double t, void* data, double* P, double* T)
{
    const Bent* b = (const Bent*)data;
    loop_eval(t, b->L, P, T);
    const double ua = b->wa > 0 ? std::clamp((t - b->ta) / b->wa, 0.0, 1.0) : 1.0;
    const double ub = b->wb > 0 ? std::clamp((b->tb - t) / b->wb, 0.0, 1.0) : 1.0;
    // Weights (1 - u)^2: falling from V faster than the loop comes back to
    // the seam the record lies on (as the square of the distance from the
    // double point), so the piece stays on the loop's side of the seam.
    const double fa = (1 - ua) * (1 - ua), fb = (1 - ub) * (1 - ub);
    const double ga = b->wa > 0 ? -2 * (1 - ua) / b->wa : 0;
    const double gb = b->wb > 0 ? 2 * (1 - ub) / b->wb : 0;
    for (int i = 0; i < 3; ++i) {
        if (P)
            P[i] += fa * b->Da[i] + fb * b->Db[i];
        if (T)
            T[i] += ga * b->Da[i] + gb * b->Db[i];
    }
    return 0;
}

// What two surfaces built to share the circle exactly may be off by after
// a move or a turn: the rounding of coordinates of the given size. Within
// the distance tolerance of the contact but off it the tubes cross in two
// loops a sliver apart or in the loop alone, which the closed form does
// not describe.
double rounding(double extent)
{
    return 64 * DBL_EPSILON * extent;
}

// How far a move onto the contact (nk_sh_snap_vec) may leave the cylinder
// off it: the move satisfies the contacts it gathers to 1e-12, and the
// torus's seam latitude over the tube's top, which touches the wall to the
// second order there, asks a move out of the torus's plane of about the
// square of the gap over the tube's radius (5e-14 for a gap of 3e-8 at a
// tube of 0.009). At a small size that is more than the rounding.
const double kMovedOn = 1e-12;

// The frame of the loop from the torus t and the direction d from its
// centre towards the contact: false unless the contact lies in the torus's
// plane within tol.
bool frame(const NK_SRF_TOR& t, const double* d, double tol, Loop* L)
{
    double q[3];
    const double h = nk_v_dot(d, t.A, 3);
    nk_v_add_sc(d, -h, t.A, q, 3);
    if (!(std::fabs(h) <= tol) || !nk_v_unit_tol(q, L->e1, 3, 0.0))
        return false;
    nk_v_copy(t.C, L->C, 3);
    nk_v_copy(t.A, L->e3, 3);
    nk_v_cross(L->e3, L->e1, L->e2);
    L->R = t.R;
    L->r = std::fabs(t.r);
    return true;
}

// Whether the cylinder's wall holds the torus's tube along a meridian
// circle (within the rounding of the coordinates, or of a move onto the
// contact): its radius the tube's, its axis square to the torus's axis and
// touching the spine.
bool cylinder_loop(const NK_SRF_TOR& t, const NK_SRF_CYL& c, Loop* L)
{
    const double r = std::fabs(t.r);
    const double tol = rounding(1 + nk_v_len(t.C, 3) + nk_v_len(c.C0, 3) + t.R + r + c.L) + kMovedOn;
    if (!(t.R > r + nk_tol.dist) || !(std::fabs(std::fabs(c.r) - r) <= tol) ||
        !(std::fabs(nk_v_dot(c.A, t.A, 3)) * (t.R + r) <= tol))
        return false;
    double w[3], F[3], d[3];
    nk_v_sub(t.C, c.C0, w, 3);
    nk_v_add_sc(c.C0, nk_v_dot(w, c.A, 3), c.A, F, 3);
    nk_v_sub(F, t.C, d, 3);
    if (!frame(t, d, tol, L) || !(std::fabs(nk_v_dot(d, L->e1, 3) - t.R) <= tol))
        return false;
    L->k = r;
    return true;
}

// Whether two ring tori of one tube radius lie side by side in one plane,
// their spines touching (within the rounding of the coordinates).
bool torus_loop(const NK_SRF_TOR& t, const NK_SRF_TOR& u, Loop* L)
{
    const double r = std::fabs(t.r);
    const double tol = rounding(1 + nk_v_len(t.C, 3) + nk_v_len(u.C, 3) + t.R + u.R + 2 * r);
    double x[3], d[3];
    nk_v_cross(t.A, u.A, x);
    if (!(t.R > r + nk_tol.dist) || !(u.R > r + nk_tol.dist) || !(std::fabs(std::fabs(u.r) - r) <= tol) ||
        !(nk_v_len(x, 3) * (t.R + u.R + 2 * r) <= tol))
        return false;
    nk_v_sub(u.C, t.C, d, 3);
    if (!frame(t, d, tol, L) || !(std::fabs(nk_v_dot(d, L->e1, 3) - (t.R + u.R)) <= tol))
        return false;
    L->k = r * u.R / (t.R + u.R);
    L->R2 = u.R;
    return true;
}

// A face's parameter point of the loop within one piece. The double points
// lie on the tori's seams, and there the loop runs along the seam (the
// tube's top and bottom latitude, which it touches): which side of the seam
// the piece lies on is read a little way into it.
struct PieceUv {
    NK_XF_UVSRC src;
    double mid;  // the piece's middle parameter
};

int piece_uv(double t, void* data, double* uv, double* duv, int* err)
{
    PieceUv* p = (PieceUv*)data;
    const int e = nk_xf_uv_eval(t, &p->src, uv, duv, err);
    if (e || *err)
        return e;
    double in[2], din[2], dom[2][2];
    // A quarter of the way to the middle: no seam crosses a piece, and on a
    // short piece beside a double point a point nearer the end lies closer
    // to the seam than the rounding of its parameters.
    if (nk_xf_uv_eval(t + 0.25 * (p->mid - t), &p->src, in, din, err) || *err)
        return 0;
    nk_srf_domain(p->src.srf, dom[0], dom[1]);
    for (int j = 0; j < 2; ++j) {
        const double w = dom[j][1] - dom[j][0];
        if (std::fabs(in[j] - uv[j]) > 0.5 * w)
            uv[j] += in[j] > uv[j] ? w : -w;
        // On the seam the loop runs along it, and the rounding of the
        // derivative across it must not move the end to the far side; nor
        // where the point further in still lies on the seam (a short piece
        // beside a double point), which tells no side at all.
        const double into = (in[j] - uv[j]) * (p->mid - t);
        if ((uv[j] == dom[j][0] || uv[j] == dom[j][1]) && duv[j] * into <= 0)
            duv[j] = 0;
    }
    return 0;
}

// Whether P lies inside the face or on one of its seams away from its
// other edges: the face lies on both sides of a seam. Beside a double
// point the loop runs along the tube's top or bottom latitude to the
// fourth order, and a torus's seam there holds a whole short piece, which
// still cuts the other face.
bool in_face(NK_FACE* f, const double* P, int* err)
{
    if (nk_ffx_pt_in_face(f, P, nullptr, err) || *err)
        return !*err;
    double uv[2];
    if (!nk_pt_on_srf(f->srf, P, &uv[0], &uv[1], nk_tol.dist, err) || *err)
        return false;
    int status = 0, degen = 0;
    double E[3], t = 0, tp = 0, sd = 0;
    NK_TEDGE* te = nullptr;
    nk_face_pt_on_bnd(f, uv, nk_tol.dist, &status, E, &te, &t, &tp, &sd, &degen);
    return (status == 1 || status == -1 || degen == 3) && !nk_face_pt_near_edge(f, P, nk_tol.dist, 0);
}

// 1 when the loop's point at s lies inside both faces.
int mid_in(Loop* L, NK_FFSEG_ENTRY* pair, double s, int* err)
{
    double P[3];
    loop_eval(s, L, P, nullptr);
    return in_face(pair->fA, P, err) && !*err && in_face(pair->fB, P, err) && !*err;
}

// Whether P lies on the edge of te (on its twin's where it has none); a
// failed search says no.
bool on_edge(NK_TEDGE* te, const double* P)
{
    NK_CURVE* c = te ? nk_te_edge(te) : nullptr;
    NK_PT_CRV_REC rec{};
    int e = 0;
    return c && nk_pt_crv_ep(P, c, nullptr, nk_tol.dist, &rec, &e) && !e;
}

}  // namespace

int nk_f_tor_tube(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** ringA, NK_TEDL** ringB,
                  int* err)
{
    *ringA = *ringB = nullptr;
    NK_SURFACE* sA = pair->fA->srf;
    NK_SURFACE* sB = pair->fB->srf;
    const int kB = nk_srf_ana_kind(sB);
    if (nk_srf_ana_kind(sA) != 5 || (kB != 2 && kB != 5))
        return 0;
    // Two tori: only where both faces or neither are turned (an
    // intersection or a union). Their difference at the contact is pinched
    // along half the circle, which the general intersection cuts and the
    // loop alone does not: it is left to the general intersection.
    if (kB == 5 && pair->fA->flipnorm != pair->fB->flipnorm)
        return 0;
    NK_SRF_ANA* a = nk_srf_ana_get(sA, err);
    NK_SRF_ANA* b = a && !*err ? nk_srf_ana_get(sB, err) : nullptr;
    if (!a || !b || *err)
        return 0;
    Loop L{};
    if (!(kB == 2 ? cylinder_loop(a->tor, b->cyl, &L) : torus_loop(a->tor, b->tor, &L)))
        return 0;
    // The cuts: the double points, the crossing records on the loop and
    // the points where knot lines meet it. A record on the shared circle
    // away from the loop is a touch; one on neither means the faces are not
    // where the closed form puts them.
    std::vector<double> cuts = {0.0, M_PI};
    double dbl[2][3];
    loop_eval(0.0, &L, dbl[0], nullptr);
    loop_eval(M_PI, &L, dbl[1], nullptr);
    const double reach = std::sqrt(2 * L.r * nk_tol.dist);
    // The double point within reach of P (0 or 1), or -1.
    const auto double_point = [&](const double* P) {
        for (int j = 0; j < 2; ++j)
            if (nk_v_dist(P, dbl[j], 3) <= reach)
                return j;
        return -1;
    };
    bool by_rec[2] = {false, false};
    // Records a piece is drawn onto (Bent): cap bounds the stretch, the
    // distance from the nearer double point for a record off the loop
    // beside it, none for the record of a double point itself (which lies
    // along the seam from it, so that the move keeps the piece's side).
    struct Off {
        double t, V[3], cap;
    };
    // Whether a record on the loop at the loop's point of t lies on an edge
    // of rec: that edge crosses the loop there.
    const auto crossed_at = [&](const NK_FFSEGD* rec, double t) {
        double Q[3], R[3];
        loop_eval(t, &L, Q, nullptr);
        const NK_FFSEGD* o = pair->segs;
        do {
            double d = 0;
            const double u = loop_param(L, o->P, &d);
            loop_eval(u, &L, R, nullptr);
            if (o != rec && d <= std::fmax(nk_ffx_rec_tol(o), nk_tol.dist) &&
                nk_v_dist(Q, R, 3) <= nk_tol.dist &&
                (on_edge(rec->teA, o->P) || on_edge(rec->teB, o->P)))
                return true;
            o = o->next;
        } while (o != pair->segs);
        return false;
    };
    std::vector<Off> off;
    bool corner = false;
    if (NK_FFSEGD* s = pair->segs) {
        do {
            double d = 0;
            const double t = loop_param(L, s->P, &d);
            const double tol = std::fmax(nk_ffx_rec_tol(s), nk_tol.dist);
            // A seam runs along the loop at a double point and touches the
            // other surface there to the fourth order: the record of that
            // touch is placed anywhere within the stretch where the seam
            // stays within the tolerance of the surface. It is the double
            // point: the cut goes where the record is, so that the pieces
            // end at its vertex.
            const int j = d <= tol && s->tcode != 0 ? double_point(s->P) : -1;
            if (j >= 0 && !by_rec[j]) {
                by_rec[j] = true;
                cuts[j] = t;
                off.push_back({t, {s->P[0], s->P[1], s->P[2]}, HUGE_VAL});
            } else if (j >= 0 && std::fabs(std::remainder(t - cuts[j], 2 * M_PI)) > 1e-9) {
                // Records at both ends of the stretch where the seam
                // touches the other surface, one on either side of the
                // double point: the loop touches the seam at the double
                // point itself and is cut there too, so that each piece
                // keeps to one side of the seam.
                cuts.push_back(j ? M_PI : 0.0);
            }
            double dA = 0, dB = 0;
            surface_dists(L, s->P, &dA, &dB);
            if (d <= tol) {
                cuts.push_back(t);
                // The pieces end on the record's point, the vertex on the
                // faces' edges: beside a double point the loop runs along
                // the torus's seam latitude, and a piece ending a rounding
                // off the seam's corner was not joined to the seam's piece
                // there. Records off the loop at the same cut come later
                // and are the ones drawn to.
                if (j < 0 && d > 0)
                    off.insert(off.begin(), {t, {s->P[0], s->P[1], s->P[2]}, std::fabs(std::remainder(t, M_PI))});
            } else if (circle_dist(L, s->P) <= tol) {
                // A touch on the shared circle: it cuts nothing.
            } else if (s->tcode == 0 && dA <= tol && dB <= tol && d <= 0.01 * L.r) {
                // An edge's crossing put off the loop in the band beside a
                // double point (Bent): the loop is cut where it crosses
                // that edge, and the pieces there end at the record.
                cuts.push_back(t);
                off.push_back({t, {s->P[0], s->P[1], s->P[2]}, std::fabs(std::remainder(t, M_PI))});
                corner = true;
            } else if (dA <= tol && dB <= tol && crossed_at(s, t)) {
                // An edge lying along the other surface over the band,
                // whose crossing of the loop at that place is a record on
                // the loop already: the record off it, where the edge meets
                // the other face's edge within the band, is a touch.
            } else {
                return 0;
            }
            s = s->next;
        } while (s != pair->segs);
    }
    std::vector<double> P, isoA, isoB;
    nk_ff_iso_pts(sA, sB, &P, &isoA, &isoB, pair, err);
    if (*err)
        return 0;
    for (size_t i = 0; i + 2 < P.size(); i += 3) {
        double d = 0;
        // A seam runs along the loop beside a double point and meets it
        // nowhere in particular: its points are read by their distance
        // from the axis alone, which puts them off the loop there.
        const double t = loop_param(L, &P[i], &d, false);
        if (d <= nk_tol.dist && double_point(&P[i]) < 0)
            cuts.push_back(t);
    }
    // Cuts whose points lie within the distance tolerance of one before
    // are that point (their ids are one): near a double point the loop's
    // parameter of a point off it by the rounding is off by its square
    // root, and the double points keep their own.
    for (double& t : cuts)
        t = t > 2 * M_PI - 1e-7 ? t - 2 * M_PI : t;
    std::sort(cuts.begin() + 2, cuts.end());
    std::vector<double> kept, at;
    for (const double t : cuts) {
        double Q[3];
        loop_eval(t, &L, Q, nullptr);
        bool known = false;
        for (size_t j = 0; j < kept.size() && !known; ++j)
            known = nk_v_dist(Q, &at[3 * j], 3) <= nk_tol.dist;
        if (known)
            continue;
        kept.push_back(t);
        at.insert(at.end(), Q, Q + 3);
    }
    cuts.swap(kept);
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(cuts.front() + 2 * M_PI);
    NK_FFX_PTAB tab;
    nk_ffx_rec_table(pair, &tab);
    // The faces cross at a small angle near the double points, where the
    // trimmed faces are thin wedges: the curves are fitted well inside the
    // pair's tolerance.
    const double fit = std::fmin(ftol, kPcrvFitTol);
    NK_FFPC* list = nullptr;
    for (size_t i = 0; i + 1 < cuts.size() && !*err; ++i) {
        const double ta = cuts[i], tb = cuts[i + 1];
        if (!mid_in(&L, pair, 0.5 * (ta + tb), err))
            continue;
        NK_SPLINE *bs = nullptr, *pa = nullptr, *pb = nullptr;
        Bent bent{&L, ta, tb, {0, 0, 0}, {0, 0, 0}, 0, 0};
        for (const Off& o : off)
            for (int e = 0; e < 2; ++e) {
                const double te = e ? tb : ta;
                if (std::fabs(std::remainder(te - o.t, 2 * M_PI)) > 1e-9)
                    continue;
                double Q[3];
                loop_eval(te, &L, Q, nullptr);
                // The stretch: half the piece, within the record's cap.
                nk_v_sub(o.V, Q, e ? bent.Db : bent.Da, 3);
                // A double point's record is drawn to along the seam
                // through it alone (the spine's tangent there): placed a
                // rounding across the seam, it would draw the piece over
                // it, and the piece's parameters to its far side.
                if (o.cap == HUGE_VAL) {
                    double* D = e ? bent.Db : bent.Da;
                    nk_v_scale(nk_v_dot(D, L.e2, 3), L.e2, D, 3);
                }
                (e ? bent.wb : bent.wa) = std::fmin(0.5 * (tb - ta), o.cap);
            }
        PieceUv uvA{{bent_eval, &bent, sA}, 0.5 * (ta + tb)};
        PieceUv uvB{{bent_eval, &bent, sB}, 0.5 * (ta + tb)};
        // A piece inside both faces without its curves or its sides would
        // leave the faces uncut there: the pair fails.
        int t0 = 0, t1 = 0, lhs = 0, rhs = 0, mid_tan = 0, id0 = 0, id1 = 0;
        bool made =
            nk_xf_crvfit(ta, tb, bent_eval, &bent, piece_uv, &uvA, piece_uv, &uvB, &bs, &pa, &pb,
                         pair->fA, pair->fB, fit, err) &&
            (nk_ffx_cb_class(ta, tb, loop_eval, &L, pair->fA, pair->fB, &t0, &t1, &lhs, &rhs,
                             &mid_tan, err) ||
             mid_tan) &&
            !*err;
        // A short piece beside a double point lies where the faces meet at
        // an angle below the tangency test's: its sides are those of the
        // whole half of the loop between the double points, along which
        // the faces cross and never touch, read at the half's middle on
        // the outer equator.
        if (made && mid_tan) {
            const double mid = 0.5 * (ta + tb), turn = std::floor(mid / (2 * M_PI)) * 2 * M_PI;
            const double h = turn + (mid - turn < M_PI ? 0.5 : 1.5) * M_PI;
            int h0 = 0, h1 = 0;
            made = nk_ffx_cb_class(h - 1e-3, h + 1e-3, loop_eval, &L, pair->fA, pair->fB, &h0, &h1,
                                   &lhs, &rhs, &mid_tan, err) &&
                   !mid_tan && !*err;
        }
        if (made)
            nk_ffx_cb_end_vids(ta, tb, bent_eval, &bent, &tab, vid, &id0, &id1);
        if (!made || !nk_ffpc_push(bs, pa, pb, id0, id1, t0, t1, lhs, rhs, 0, ftol, ftol, ftol,
                                   &list)) {
            nk_free((void**)&bs);
            nk_free((void**)&pa);
            nk_free((void**)&pb);
            if (!*err)
                *err = 1;
        }
    }
    // Pieces drawn onto a record's point meet there at a corner: they stay
    // apart.
    nk_ffpc_emit_or_free(list, corner ? 0 : 1, ringA, ringB, err);
    return 1;
}
