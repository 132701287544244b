// nk_sh_turned_band: the union of two solids each bounded by one spline
// surface turned whole about one common axis, whose profiles run straight
// at one radius over a common band of heights and meet nowhere else. There
// the surfaces lie on each other over the band and part tangentially at its
// ends, where no edge runs and the surface crossing finds no curve to cut
// along. In the meridian half-plane the answer is exact: each profile parts
// into the piece below the band and the piece above it, each piece lies
// wholly inside or outside the other solid's profile, and the profile of
// the answer is made of the pieces that bound it, joined end to end and
// turned about the axis again.
#include "kernel/boolean/nk_boolean.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_face_pt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Control points whose radii differ by less than this share of the
// profile's size lie at one radius (the rounding of their coordinates).
const double kSameRadius = 1e-12;
// Straight stretches whose radii differ by more than this share of the
// distance tolerance are left to the surface crossing, which finds where
// the profiles cross as they part: taken as one radius, the band would
// move a face by that much.
const double kBandGap = 0.1;
// Samples per span of a profile's piece where it is placed against the
// other profile (as many as the closed forms of turned faces take to find
// where a profile crosses a level).
const int kPieceSamples = 32;

// One operand: its face, the turned surface's description, its profile
// (the line of the surface in its own meridian half-plane, owned) and the
// unit radial direction of that half-plane.
struct Turned {
    NK_FACE* face = nullptr;
    NK_TURNED t{};
    NK_CURVE* prof = nullptr;
    double X[3] = {0, 0, 0};
};

// A straight stretch of a profile: parameters p0 < p1, heights h0 and h1 at
// them, radius r.
struct Stretch {
    double p0, p1, h0, h1, r;
};

double height(const double* C, const double* N, const double* P)
{
    double w[3];
    nk_v_sub(P, C, w, 3);
    return nk_v_dot(w, N, 3);
}

// Radius and height of P in the half-plane of X about the axis (C, N); the
// distance of P from that plane in *off.
void in_half_plane(const double* C, const double* N, const double* X, const double* P, double* rho,
                   double* h, double* off)
{
    double w[3], Y[3];
    nk_v_sub(P, C, w, 3);
    nk_v_cross(N, X, Y);
    *h = nk_v_dot(w, N, 3);
    *rho = nk_v_dot(w, X, 3);
    if (off)
        *off = std::fabs(nk_v_dot(w, Y, 3));
}

// Every loop of the face runs along the sides of its surface's domain: the
// face is the whole surface.
bool untrimmed(NK_FACE* f)
{
    double ud[2], vd[2];
    nk_srf_domain(f->srf, ud, vd);
    const double eu = 1e-9 * std::fmax(1.0, ud[1] - ud[0]), ev = 1e-9 * std::fmax(1.0, vd[1] - vd[0]);
    NK_BOUNDARY* b = f->bnd0;
    for (int nb = 0; b && nb < 16; ++nb) {
        NK_TEDGE* te = b->te0;
        for (int k = 0; te && k < 64; ++k) {
            NK_CURVE* pc = te->pedge;
            if (!pc || !pc->bs0 || pc->dim != 2)
                return false;
            NK_SPLINE* s = pc->bs0;
            do {
                bool su[2] = {true, true}, sv[2] = {true, true};
                for (NK_NODE* n = s->node0; n; n = n->next) {
                    if (!n->Pw)
                        continue;
                    const double w = s->rat == -1 ? n->Pw[2] : 1.0;
                    if (!(w > 0))
                        return false;
                    const double u = n->Pw[0] / w, v = n->Pw[1] / w;
                    su[0] = su[0] && std::fabs(u - ud[0]) <= eu;
                    su[1] = su[1] && std::fabs(u - ud[1]) <= eu;
                    sv[0] = sv[0] && std::fabs(v - vd[0]) <= ev;
                    sv[1] = sv[1] && std::fabs(v - vd[1]) <= ev;
                }
                if (!su[0] && !su[1] && !sv[0] && !sv[1])
                    return false;
                s = s->next;
            } while (s && s != pc->bs0);
            te = te->next != b->te0 ? te->next : nullptr;
        }
        // A loop longer than the walk is taken as trimmed.
        if (te)
            return false;
        b = b->next != f->bnd0 ? b->next : nullptr;
    }
    return f->bnd0 != nullptr && !b;
}

// The axis of the shell's one face when its surface is a spline turned
// whole about it: every line of the surface across the profile a circle
// about the line through C along unit N. *o set, its profile made.
bool turned_face(NK_SHELL* sh, double tol, Turned* o, double* C, double* N)
{
    NK_FACE* f = sh ? sh->face0 : nullptr;
    if (!f || f->next != f || !f->srf || f->srf->dim != 3 || !f->srf->node0)
        return false;
    const int kind = nk_srf_ana_kind(f->srf);
    if ((kind != 0 && kind != 6) || !untrimmed(f))
        return false;
    NK_SURFACE* s = f->srf;
    double ud[2], vd[2];
    nk_srf_domain(s, ud, vd);
    for (int d = 1; d <= 2; ++d) {
        const double* hd = d == 1 ? vd : ud;
        const double* od = d == 1 ? ud : vd;
        const double p = 0.5 * (hd[0] + hd[1]);
        double X[3], r = 0;
        // The line across the profile closes on itself: a whole turn.
        double E0[3], E1[3];
        if (!nk_turned_line(s, d, p, tol, &o->t, N, C, X, &r) ||
            nk_eval_srf_pt(d == 1 ? od[0] : p, d == 1 ? p : od[0], s, E0) < 0 ||
            nk_eval_srf_pt(d == 1 ? od[1] : p, d == 1 ? p : od[1], s, E1) < 0 || !(nk_v_dist(E0, E1, 3) <= tol))
            continue;
        bool ok = true;
        // Each line across the profile, inside the domain, a circle centred
        // on the axis.
        const int n = 4 * std::max(o->t.spans, 1);
        for (int i = 1; i < n && ok; ++i) {
            const double pi = o->t.dom[0] + (o->t.dom[1] - o->t.dom[0]) * i / n;
            double Ci[3], Xi[3], ri = 0, w[3], x[3];
            ok = nk_turned_circle(&o->t, pi, tol, Ci, Xi, &ri) != 0;
            if (ok) {
                nk_v_sub(Ci, C, w, 3);
                nk_v_cross(w, N, x);
                ok = nk_v_len(x, 3) <= tol;
            }
        }
        if (!ok)
            return false;
        o->face = f;
        o->prof = d == 1 ? nk_srf_iso_u_crv(o->t.fixed, s, nullptr) : nk_srf_iso_v_crv(o->t.fixed, s, nullptr);
        double P[3];
        if (!o->prof || o->prof->nbs != 1 || nk_eval_crv_pt(p, o->prof, P) < 0)
            return false;
        double w[3];
        nk_v_sub(P, C, w, 3);
        nk_v_add_sc(w, -nk_v_dot(w, N, 3), N, o->X, 3);
        return nk_v_unit(o->X, 3) != 0;
    }
    return false;
}

// The control points of a spline, in space.
std::vector<std::array<double, 3>> points_of(NK_SPLINE* s)
{
    std::vector<std::array<double, 3>> pts;
    for (NK_NODE* n = s->node0; n; n = n->next) {
        if (!n->Pw)
            continue;
        const double w = s->rat == -1 ? n->Pw[3] : 1.0;
        pts.push_back({n->Pw[0] / w, n->Pw[1] / w, n->Pw[2] / w});
    }
    return pts;
}

// The profile in its half-plane: every control point in the plane (within
// tol) and on the axis's side of X or on the axis, both ends on the axis.
// Its straight stretches, spans whose control points share one radius and
// climb or fall along the axis, joined where they follow one another.
bool profile_stretches(const Turned& o, const double* C, const double* N, double tol,
                       std::vector<Stretch>* out)
{
    NK_SPLINE* s = o.prof->bs0;
    if (!s || s->dim != 3 || s->m < 1)
        return false;
    const std::vector<std::array<double, 3>> pts = points_of(s);
    const int m = s->m;
    std::vector<double> rho(pts.size()), h(pts.size());
    double size = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        double off = 0;
        in_half_plane(C, N, o.X, pts[i].data(), &rho[i], &h[i], &off);
        if (!(off <= tol) || !(rho[i] >= -tol))
            return false;
        size = std::max({size, std::fabs(rho[i]), std::fabs(h[i])});
    }
    if (pts.size() < 2 || !(std::fabs(rho.front()) <= tol) || !(std::fabs(rho.back()) <= tol))
        return false;
    const double same = kSameRadius * std::fmax(1.0, size);
    NK_NODE* node = s->node0;
    for (size_t j = 0; node && node->next && node->t && node->next->t && j + m < pts.size();
         ++j, node = node->next) {
        const double p0 = *node->t, p1 = *node->next->t;
        if (!(p1 > p0))
            continue;
        bool flat = true, up = true, down = true;
        for (size_t k = j; k <= j + m; ++k) {
            flat = flat && std::fabs(rho[k] - rho[j]) <= same;
            if (k > j) {
                up = up && h[k] >= h[k - 1];
                down = down && h[k] <= h[k - 1];
            }
        }
        if (!flat || (!up && !down) || h[j] == h[j + m])
            continue;
        double P0[3], P1[3];
        if (nk_eval_crv_pt(p0, o.prof, P0) < 0 || nk_eval_crv_pt(p1, o.prof, P1) < 0)
            return false;
        const Stretch st{p0, p1, height(C, N, P0), height(C, N, P1), rho[j]};
        if (!out->empty() && out->back().p1 == p0 && std::fabs(out->back().r - st.r) <= same &&
            (out->back().h1 > out->back().h0) == (st.h1 > st.h0)) {
            out->back().p1 = p1;
            out->back().h1 = st.h1;
        } else {
            out->push_back(st);
        }
    }
    return true;
}

// The parameter of the stretch at height z (within its heights).
double at_height(const Turned& o, const Stretch& st, const double* C, const double* N, double z)
{
    double lo = st.p0, hi = st.p1;
    const bool up = st.h1 > st.h0;
    for (int it = 0; it < 80; ++it) {
        const double mid = 0.5 * (lo + hi);
        double P[3];
        if (nk_eval_crv_pt(mid, o.prof, P) < 0)
            break;
        if ((height(C, N, P) < z) == up)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

// Where the point (rho, z) of the half-plane lies against the solid of
// profile o: 1 inside, -1 outside, 0 within amb of its profile or not
// found. The solid lies between the profile and the axis: left of the
// profile's direction when it climbs from its first end to its last. The
// side is read against the tangent just before and just after the nearest
// point, which must agree: at a corner of the profile a point beyond it
// can lie left of one tangent and right of the other.
int side_of(const Turned& o, const double* C, const double* N, double rho, double z, double amb)
{
    double P[3], F[3], t = 0, d[2], ends[2][3];
    int err = 0;
    for (int k = 0; k < 3; ++k)
        P[k] = C[k] + z * N[k] + rho * o.X[k];
    if (!nk_crv_near_pt(o.prof, P, &t, &err) || err || nk_eval_crv_pt(t, o.prof, F) < 0 ||
        nk_crv_domain(o.prof, d) < 0 || nk_eval_crv_pt(d[0], o.prof, ends[0]) < 0 ||
        nk_eval_crv_pt(d[1], o.prof, ends[1]) < 0)
        return 0;
    const double rise = height(C, N, ends[1]) - height(C, N, ends[0]);
    if (!(nk_v_dist(P, F, 3) > amb) || !(std::fabs(rise) > amb))
        return 0;
    double dr, dz, fr, fz, off;
    in_half_plane(C, N, o.X, P, &dr, &dz, &off);
    in_half_plane(C, N, o.X, F, &fr, &fz, &off);
    const double step = 1e-6 * (d[1] - d[0]);
    int side = 0;
    for (const double ts : {std::max(d[0], t - step), std::min(d[1], t + step)}) {
        double Q[3], D[3];
        if (nk_eval_crv_d1(ts, o.prof, Q, D) < 0)
            return 0;
        const double tr = nk_v_dot(D, o.X, 3), tz = nk_v_dot(D, N, 3);
        const double left = (dr - fr) * -tz + (dz - fz) * tr;
        const int s = left * rise > 0 ? 1 : -1;
        if (side != 0 && s != side)
            return 0;
        side = s;
    }
    return side;
}

// A piece of profile x from parameter a (at the band) to b (at the axis),
// placed against the solid of profile y: 1 inside, -1 outside; 0 when it
// comes within amb of y's profile anywhere but next to the band, meets
// the other side, or is never clear of it.
int piece_side(const Turned& x, const Turned& y, const double* C, const double* N, double a, double b,
               double amb)
{
    const int n = kPieceSamples * std::max(x.t.spans, 1);
    int side = 0;
    for (int i = 1; i <= n; ++i) {
        double P[3], rho, z, off;
        if (nk_eval_crv_pt(a + (b - a) * i / n, x.prof, P) < 0)
            return 0;
        in_half_plane(C, N, x.X, P, &rho, &z, &off);
        const int s = side_of(y, C, N, rho, z, amb);
        if (s == 0 && side == 0)
            continue;
        if (s == 0 || (side != 0 && s != side))
            return 0;
        side = s;
    }
    return side;
}

// The piece of x's profile from parameter a to b (a spline running from a
// to b), each control point laid into the half-plane of X (the answer's):
// the same radius and height about the axis; radii within tol of the
// axis put on it.
NK_SPLINE* laid_piece(const Turned& x, const double* C, const double* N, const double* X, double a,
                      double b, double tol)
{
    NK_CURVE* c = nk_crv_sub(x.prof, std::min(a, b), std::max(a, b));
    if (!c || c->nbs != 1 || !c->bs0) {
        nk_free_crv(&c);
        return nullptr;
    }
    if (b < a)
        nk_crv_rev(c);
    NK_SPLINE* s = nk_bs_ring_copy(c->bs0);
    nk_free_crv(&c);
    if (!s)
        return nullptr;
    const int dim = s->dim;
    for (NK_NODE* n = s->node0; n; n = n->next) {
        if (!n->Pw)
            continue;
        const double w = s->rat == -1 ? n->Pw[dim] : 1.0;
        const double P[3] = {n->Pw[0] / w, n->Pw[1] / w, n->Pw[2] / w};
        double rho, z, off;
        in_half_plane(C, N, x.X, P, &rho, &z, &off);
        if (std::fabs(rho) <= tol)
            rho = 0;
        for (int k = 0; k < 3; ++k)
            n->Pw[k] = (C[k] + z * N[k] + rho * X[k]) * w;
    }
    nk_sub_free_all(&s->sub);
    return s;
}

// The pieces joined end to end into one spline (taken), or NULL when their
// degrees or rational forms differ or their ends lie more than tol apart.
NK_SPLINE* joined(std::vector<NK_SPLINE*>& pieces, double tol)
{
    NK_SPLINE* a = pieces.empty() ? nullptr : pieces[0];
    bool ok = a != nullptr;
    for (size_t i = 1; i < pieces.size(); ++i) {
        NK_SPLINE* b = pieces[i];
        double P[3], Q[3];
        ok = ok && b && b->m == a->m && b->rat == a->rat && b->dim == a->dim;
        if (ok) {
            nk_bs_end_pt(a, 1, P);
            nk_bs_end_pt(b, 0, Q);
            ok = nk_v_dist(P, Q, 3) <= tol;
        }
        if (ok) {
            nk_bs_join(a, &pieces[i]);
            ok = pieces[i] == nullptr;
        }
    }
    if (!ok)
        a = nullptr;
    for (NK_SPLINE*& s : pieces)
        if (s && s != a)
            nk_bs_free(&s);
    pieces.clear();
    return a;
}

// The oriented normal of the shell's surface at the point (rho, z) of the
// meridian half-plane a radian from that of X, as (radial, axial)
// components: false when no face holds it.
bool normal_at(NK_SHELL* sh, const double* C, const double* N, const double* X, double rho, double z,
               double tol, double* rn)
{
    // A radian off the half-plane of X, away from the seam there and from
    // the quarter turns where a turned surface may begin its circles.
    double P[3], Y[3], D[3];
    nk_v_cross(N, X, Y);
    for (int k = 0; k < 3; ++k) {
        D[k] = std::cos(1.0) * X[k] + std::sin(1.0) * Y[k];
        P[k] = C[k] + z * N[k] + rho * D[k];
    }
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr) {
        double u = 0, v = 0, Q[3], Nf[3];
        int err = 0, on = 0;
        if (!f->srf || !nk_pt_on_srf(f->srf, P, &u, &v, tol, &err) || err ||
            nk_q_uv_in_face(f, u, v, &on) != 1 || nk_face_nrm(u, v, f, Q, Nf) < 0 ||
            !(nk_v_dist(P, Q, 3) <= tol))
            continue;
        double w[3], R[3];
        nk_v_sub(Q, C, w, 3);
        nk_v_add_sc(w, -nk_v_dot(w, N, 3), N, R, 3);
        if (!nk_v_unit(R, 3))
            return false;
        rn[0] = nk_v_dot(Nf, R, 3);
        rn[1] = nk_v_dot(Nf, N, 3);
        return true;
    }
    return false;
}

// One piece of the answer's profile: operand k's profile from parameter a
// (at the band) to b (on the axis), and the point halfway along it.
struct Piece {
    int k;
    double a, b;
};

// The answer's shell of the pieces in order (each run from a to b when
// forward, else from b to a), turned about the axis and oriented as its
// operands at a point of each piece; NULL when it cannot be made so.
NK_SHELL* turned_answer(Turned* ops, const std::vector<std::pair<Piece, bool>>& chain, const double* C,
                        const double* N, double tol)
{
    const double* X = ops[0].X;
    std::vector<NK_SPLINE*> splines;
    for (const auto& [pc, fwd] : chain)
        splines.push_back(fwd ? laid_piece(ops[pc.k], C, N, X, pc.a, pc.b, tol)
                              : laid_piece(ops[pc.k], C, N, X, pc.b, pc.a, tol));
    NK_SPLINE* prof = joined(splines, tol);
    if (!prof)
        return nullptr;
    int code = 0;
    NK_SURFACE* srf = nk_srf_rev(prof, C, N, 0, 0, &code);
    nk_bs_free(&prof);
    NK_SHELL* R = srf && code == 0 ? nk_srf_to_sh(&srf) : nullptr;
    if (srf)
        nk_free((void**)&srf);
    if (!R)
        return nullptr;
    // A face split off at a crease (where the answer's profile turns back
    // at the band) may end on the axis without its flag saying so.
    for (NK_FACE* f = R->face0; f; f = f->next != R->face0 ? f->next : nullptr)
        nk_set_srf_poles(f->srf);
    // Each piece keeps the side its operand's face gave it.
    int flip = 0;
    for (const auto& [pc, fwd] : chain) {
        (void)fwd;
        const Turned& o = ops[pc.k];
        double P[3], rho, z, off, want[2], got[2];
        if (nk_eval_crv_pt(0.5 * (pc.a + pc.b), o.prof, P) < 0)
            break;
        in_half_plane(C, N, o.X, P, &rho, &z, &off);
        NK_SHELL own{};
        own.face0 = o.face;
        if (!normal_at(&own, C, N, o.X, rho, z, tol, want) || !normal_at(R, C, N, X, rho, z, tol, got)) {
            flip = 0;
            break;
        }
        const int f = want[0] * got[0] + want[1] * got[1] > 0 ? 1 : -1;
        if (flip != 0 && f != flip) {
            flip = 0;
            break;
        }
        flip = f;
    }
    if (flip == 0) {
        nk_free((void**)&R);
        return nullptr;
    }
    if (flip < 0)
        nk_sh_flip(R);
    return R;
}

// The span cursors of the surfaces of the shells' first faces, put back
// when it goes: evaluation moves them, and the stages that follow find the
// span of a point on a knot from where the cursor stands, so that the
// operands must reach them as they came.
struct KeptCursors {
    NK_SURFACE* s[2];
    NK_SNODE* at[2];
    KeptCursors(NK_SHELL* A, NK_SHELL* B)
    {
        NK_SHELL* sh[2] = {A, B};
        for (int k = 0; k < 2; ++k) {
            s[k] = sh[k] && sh[k]->face0 ? sh[k]->face0->srf : nullptr;
            at[k] = s[k] ? s[k]->node : nullptr;
        }
    }
    ~KeptCursors()
    {
        for (int k = 0; k < 2; ++k)
            if (s[k])
                s[k]->node = at[k];
    }
    KeptCursors(const KeptCursors&) = delete;
    KeptCursors& operator=(const KeptCursors&) = delete;
};

}  // namespace

NK_SHELL* nk_sh_union_turned_band(NK_SHELL* A, NK_SHELL* B)
{
    const KeptCursors kept(A, B);
    const double tol = nk_tol.dist;
    Turned ops[2];
    double C[3], N[3], Cb[3], Nb[3];
    NK_SHELL* R = nullptr;
    std::vector<Stretch> sa, sb;
    auto done = [&]() {
        nk_free_crv(&ops[0].prof);
        nk_free_crv(&ops[1].prof);
        return R;
    };
    if (!turned_face(A, tol, &ops[0], C, N) || !turned_face(B, tol, &ops[1], Cb, Nb))
        return done();
    // One axis: B's along A's, its point on A's line.
    double x[3], w[3];
    nk_v_cross(N, Nb, x);
    nk_v_sub(Cb, C, w, 3);
    double y[3];
    nk_v_cross(w, N, y);
    if (!(nk_v_len(x, 3) <= 1e-9) || !(nk_v_len(y, 3) <= tol))
        return done();
    if (!profile_stretches(ops[0], C, N, tol, &sa) || !profile_stretches(ops[1], C, N, tol, &sb))
        return done();
    // The one band where straight stretches at one radius overlap.
    int bands = 0;
    Stretch ba{}, bb{};
    double zlo = 0, zhi = 0;
    for (const Stretch& a : sa)
        for (const Stretch& b : sb) {
            if (!(std::fabs(a.r - b.r) <= kBandGap * tol))
                continue;
            const double lo = std::max(std::min(a.h0, a.h1), std::min(b.h0, b.h1));
            const double hi = std::min(std::max(a.h0, a.h1), std::max(b.h0, b.h1));
            if (hi <= lo - tol)
                continue;
            ++bands;
            ba = a, bb = b, zlo = lo, zhi = hi;
        }
    if (bands != 1 || !(zhi - zlo > 10 * tol))
        return done();
    // Each profile's parameters at the band's ends, and its pieces below
    // and above the band (from the band to the axis).
    Piece lo[2], hi[2];
    double band[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const Stretch& st = k == 0 ? ba : bb;
        const double pl = at_height(ops[k], st, C, N, zlo), ph = at_height(ops[k], st, C, N, zhi);
        double d[2];
        if (nk_crv_domain(ops[k].prof, d) < 0)
            return done();
        const bool up = ph > pl;
        lo[k] = Piece{k, pl, up ? d[0] : d[1]};
        hi[k] = Piece{k, ph, up ? d[1] : d[0]};
        if (k == 0)
            band[0] = pl, band[1] = ph;
    }
    // The faces' sides: material toward the axis across the band when the
    // normal points away from it.
    int s[2];
    for (int k = 0; k < 2; ++k) {
        double P[3], rho, z, off, rn[2];
        const Stretch& st = k == 0 ? ba : bb;
        if (nk_eval_crv_pt(at_height(ops[k], st, C, N, 0.5 * (zlo + zhi)), ops[k].prof, P) < 0)
            return done();
        in_half_plane(C, N, ops[k].X, P, &rho, &z, &off);
        NK_SHELL own{};
        own.face0 = ops[k].face;
        if (!normal_at(&own, C, N, ops[k].X, rho, z, tol, rn) || !(std::fabs(rn[0]) > 0.5))
            return done();
        s[k] = rn[0] > 0 ? 1 : -1;
    }
    // A piece of one bounds the union where it lies outside the other's
    // solid, or inside the solid the other's complement leaves out.
    const double amb = 10 * tol;
    bool keep_lo[2], keep_hi[2];
    for (int k = 0; k < 2; ++k) {
        const int j = 1 - k;
        const int sl = piece_side(ops[k], ops[j], C, N, lo[k].a, lo[k].b, amb);
        const int sh = piece_side(ops[k], ops[j], C, N, hi[k].a, hi[k].b, amb);
        if (sl == 0 || sh == 0)
            return done();
        keep_lo[k] = s[j] > 0 ? sl < 0 : sl > 0;
        keep_hi[k] = s[j] > 0 ? sh < 0 : sh > 0;
    }
    std::vector<std::pair<Piece, bool>> chain;
    if (s[0] == s[1]) {
        // The band bounds the union once, between one piece at each end.
        if (keep_lo[0] == keep_lo[1] || keep_hi[0] == keep_hi[1])
            return done();
        const Piece& l = keep_lo[0] ? lo[0] : lo[1];
        const Piece& h = keep_hi[0] ? hi[0] : hi[1];
        chain = {{l, false}, {Piece{0, band[0], band[1]}, true}, {h, true}};
    } else {
        // The faces bound opposite sides of the band: the union ends at a
        // piece of each, meeting at the band's end, on one side only.
        const bool at_lo = keep_lo[0] && keep_lo[1], at_hi = keep_hi[0] && keep_hi[1];
        if (keep_lo[0] != keep_lo[1] || keep_hi[0] != keep_hi[1] || at_lo == at_hi)
            return done();
        const Piece* p = at_lo ? lo : hi;
        chain = {{p[0], false}, {p[1], true}};
    }
    R = turned_answer(ops, chain, C, N, tol);
    return done();
}
