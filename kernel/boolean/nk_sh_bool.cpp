// nk_sh_bool: union, intersection and difference of two closed shells. Only
// the union is computed: intersection and difference turn one or both
// shells inside out (a reversed shell stands for the complement of its
// solid), take the union and turn the result back. Every entry leaves its
// operands as they came when it gives no result.
#include "kernel/boolean/nk_boolean.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_face_pt.h"
#include "kernel/topology/nk_face_line.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_sh_isect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

const int kBoolRoutine = 6189;
const int kTickOwner = 6188;
const int kTickTotal = 12;

// The work records of one union, all freed by release().
struct Work {
    NK_TEFXL* listA = nullptr;
    NK_TEFXL* listB = nullptr;
    NK_FFSEGL* segs = nullptr;
    NK_FACE_TEDLS* lstA = nullptr;
    NK_FACE_TEDLS* lstB = nullptr;
    int counter = 0;
};

void release(Work& w, int with_tedges)
{
    nk_free_tefxl(&w.listA);
    nk_free_tefxl(&w.listB);
    nk_free_ffsegl(&w.segs);
    nk_free_face_tedls(&w.lstA, with_tedges);
    nk_free_face_tedls(&w.lstB, with_tedges);
}

// 1 when the stage just run left an error or the progress tick asks to
// stop.
bool stopped(const int* err)
{
    const int go = nk_tick(kTickOwner);
    return *err != 0 || !go;
}

NK_SHELL* fail(Work& w, int stage, NK_SHELL* result, int* err)
{
    release(w, 1);
    if (result)
        nk_free((void**)&result);
    if (*err == 0)
        *err = 1;
    nk_err_hook(kBoolRoutine, stage, 904, 2, err);
    nk_tick_end(kTickOwner);
    return nullptr;
}

// Whether some face of A and some face of B have boxes within d: only such
// pairs are intersected face with face.
bool faces_near(NK_SHELL* A, NK_SHELL* B, double d)
{
    NK_FACE* fa = A->face0;
    while (fa) {
        NK_FACE* fb = B->face0;
        while (fb) {
            if (fa->box && fb->box && nk_box_near(fa->box, fb->box, d, 3))
                return true;
            fb = fb->next != B->face0 ? fb->next : nullptr;
        }
        fa = fa->next != A->face0 ? fa->next : nullptr;
    }
    return false;
}

// P projected onto srf from w (moved to the projection): from w first,
// then, across the seams of the surface's closed directions, from the
// other side of each seam that w lies nearer to. Whether the foot lies
// within the distance tolerance of P.
bool on_surface(const double* P, double* w, NK_SURFACE* srf)
{
    double d[2][2];
    nk_srf_domain(srf, d[0], d[1]);
    const int form[2] = {srf->formu, srf->formv};
    for (int k = 0; k < 4; ++k) {
        double s[2] = {w[0], w[1]}, S[3];
        bool skip = false;
        for (int c = 0; c < 2; ++c) {
            if (!(k >> c & 1))
                continue;
            skip = skip || form[c] <= 0;
            s[c] = s[c] < 0.5 * (d[c][0] + d[c][1]) ? d[c][1] : d[c][0];
        }
        if (skip)
            continue;
        if (nk_srf_pt_proj(P, s, srf) && nk_eval2_0(s[0], s[1], srf, S) >= 0 &&
            nk_v_dist(P, S, 3) <= nk_tol.dist) {
            w[0] = s[0];
            w[1] = s[1];
            return true;
        }
    }
    return false;
}

// Whether te's closed 3-D edge lies in face's surface all round, within
// the distance tolerance: its points, 32 along it from t0, each projected
// onto the surface from the last one's place (uv, a point of te on face,
// to start).
bool closed_in_surface(NK_TEDGE* te, NK_FACE* face, double t0, const double* uv)
{
    NK_CURVE* crv = nk_te_edge(te);
    double dom[2], A[3], B[3];
    if (!crv || !face || !face->srf || nk_domain(crv, dom) != 0 || !(dom[0] < dom[1]) ||
        nk_eval1_0(dom[0], crv, A) < 0 || nk_eval1_0(dom[1], crv, B) < 0 ||
        nk_v_dist(A, B, 3) > nk_tol.dist)
        return false;
    double w[2] = {uv[0], uv[1]};
    const int n = 32;
    for (int i = 1; i <= n; ++i) {
        double t = t0 + (dom[1] - dom[0]) * i / n, P[3];
        if (t > dom[1])
            t -= dom[1] - dom[0];
        if (nk_eval1_0(t, crv, P) < 0 || !on_surface(P, w, face->srf))
            return false;
    }
    return true;
}

// Whether a tedge of the list is a closed edge lying all round in the
// surface of a face it meets, running in it from one of its points (side
// code 3): a cylinder's rim circle lying on a torus. Where nothing is cut
// the solids touch along that closed curve.
bool closed_edge_in_face(NK_TEFXL* list)
{
    for (NK_TEFX* x = list ? list->first : nullptr; x; x = x->next != list->first ? x->next : nullptr)
        for (NK_TEFXD* p = x->pts; p; p = p->next != x->pts ? p->next : nullptr)
            for (NK_TEFXV* v = p->hits; v; v = v->next != p->hits ? v->next : nullptr)
                if ((v->from == 3 || v->to == 3) && closed_in_surface(x->te, v->face, p->t, v->uv))
                    return true;
    return false;
}

bool has_unpaired(NK_SHELL* sh)
{
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr)
        if (nk_face_unpaired_te(f, 1))
            return true;
    return false;
}

// Pieces of a collapsed side cut at the branches leaving its pole keep the
// parameters of the side they came from: each runs again over the
// coordinate it varies in.
void reparam_poles(NK_SHELL* sh)
{
    for (NK_FACE* f = sh ? sh->face0 : nullptr; f; f = f->next != sh->face0 ? f->next : nullptr)
        nk_face_pole_te_reparam(f);
}

// Nothing to cut although the shells meet (coinciding faces, or every
// intersection chain running along existing edges): when neither shell has
// points both inside and outside the other, the shells only touch (or one
// lies in the other). Shells lying against each other along whole faces
// are joined into one, and so are solids (neither turned inside out) each
// outside the other that touch along curves (touch: the faces met there
// without crossing); otherwise NULL with err 0, as for shells that do not
// meet, which the caller answers by containment. When a sample cannot be
// placed or a shell lies both inside and outside the other, a crossing was
// lost: the union fails at the given stage rather than answer as if the
// shells only touched.
NK_SHELL* no_crossing(Work& w, NK_SHELL* A, NK_SHELL* B, int stage, bool touch, int* err)
{
    // The shells go on as they are (joined, or answered by containment),
    // with the pole sides split at stage 4.
    reparam_poles(A);
    reparam_poles(B);
    const int a = nk_sh_sides(A, B, nk_tol.dist), b = nk_sh_sides(B, A, nk_tol.dist);
    if ((a & 4) || (b & 4) || (a & 3) == 3 || (b & 3) == 3)
        return fail(w, stage, nullptr, err);
    release(w, 1);
    // Shells lying against each other along whole faces are one solid.
    NK_SHELL* R = nk_sh_glue(A, B, err);
    // Solids touching along a line or a curve, each outside the other: the
    // union holds both as they are.
    if (!R && !*err && touch && A->outer == 1 && B->outer == 1 && a == 2 && b == 2)
        R = nk_sh_join_touching(A, B, err);
    if (*err || (R && has_unpaired(R)))
        return fail(w, 7, R, err);
    nk_tick_end(kTickOwner);
    return R;
}

// ---- free-form faces lying on each other over part of their extent ------
//
// A free-form face may lie on a face of the other shell over a region that
// ends inside both (the straight stretch of a turned profile on a copy of
// it moved along the axis): no edge bounds that region, so the face pair
// can be cut neither as faces on one surface nor by tracing a crossing.
// Where a surface leaves the other it does so along one of its knot lines
// (the coordinates are polynomials over a knot cell), or where the face
// ends. Both shells are split along such lines, each line cutting every
// face of either shell it runs into (an edge line only the other shell's);
// the common region then is a face of each, bounded by edges. A piece over
// a flat span becomes a plane face, so that pieces lying on each other
// meet as plane faces do, and a neighbour leaving the plane along the
// split edge only touches it there.

bool free_form(NK_SURFACE* s)
{
    const int k = s ? nk_srf_ana_kind(s) : 0;
    return s && !((k >= 1 && k <= 5) || k == 21);
}

// The reach within which faces lie on each other here: twice the
// distance tolerance, as the test of the face pairs to split takes it. A
// face pressed into the other by the tolerance itself lies that far off
// it, and a reach of the tolerance alone would find it on the other at
// some samples and off it at the rest, by the rounding.
double lying_reach()
{
    return 2 * nk_tol.dist;
}

// Whether P lies on the face (within lying_reach, inside its loops).
bool on_face(NK_FACE* f, const double* P)
{
    double uv[2], Q[3];
    return nk_face_near_uv(f, P, uv) == 1 && nk_eval_srf_pt(uv[0], uv[1], f->srf, Q) >= 0 &&
           nk_v_dist(P, Q, 3) <= lying_reach();
}

// The parameter box {u0, v0, u1, v1} of the face's loops, from points
// along their pedges; false when it has none.
bool loops_uv_box(NK_FACE* f, double* box)
{
    box[0] = box[1] = HUGE_VAL;
    box[2] = box[3] = -HUGE_VAL;
    for (NK_BOUNDARY* b = f->bnd0; b; b = b->next != f->bnd0 ? b->next : nullptr)
        for (NK_TEDGE* te = b->te0; te; te = te->next != b->te0 ? te->next : nullptr) {
            double d[2];
            if (!te->pedge || nk_crv_domain(te->pedge, d) < 0)
                return false;
            for (int i = 0; i <= 16; ++i) {
                double uv[3];
                if (nk_eval_crv_pt(d[0] + (d[1] - d[0]) * i / 16, te->pedge, uv) < 0)
                    return false;
                for (int c = 0; c < 2; ++c) {
                    box[c] = std::fmin(box[c], uv[c]);
                    box[c + 2] = std::fmax(box[c + 2], uv[c]);
                }
            }
        }
    return box[0] < box[2] && box[1] < box[3];
}

// Which of n + 1 samples of the line of srf at parameter t across the
// given direction (t a u value when along_u), over the other parameter's
// range r, lie on face f (on[i] 1); false for a failed evaluation.
bool line_on(NK_SURFACE* srf, int along_u, double t, const double* r, int n, NK_FACE* f, std::vector<char>* on)
{
    on->assign((size_t)n + 1, 0);
    for (int i = 0; i <= n; ++i) {
        const double s = r[0] + (r[1] - r[0]) * i / n;
        double P[3];
        if (nk_eval_srf_pt(along_u ? t : s, along_u ? s : t, srf, P) < 0)
            return false;
        (*on)[(size_t)i] = on_face(f, P) ? 1 : 0;
    }
    return true;
}

// The knot lines of own's surface along which it leaves other: some stretch
// of the line lies on other; on one side the knot strip lies on other
// along that stretch over three quarters of its width, and a quarter into
// the next strip no point of the stretch does. Own's face may lie on part of other's or other on part of
// own's, so the line is sampled across own's face, and only where it lies
// on other. Each line's 3-D curve goes to *lines.
struct Parting {
    NK_CURVE* crv;
    bool edge;  // along an end of own's surface: own's face ends there
};

void parting_lines(NK_FACE* own, NK_FACE* other, std::vector<Parting>* lines)
{
    NK_SURFACE* s = own->srf;
    double box[4];
    if (!loops_uv_box(own, box))
        return;
    const int n = 16;
    std::vector<char> at, on;
    for (int along_u = 1; along_u >= 0; --along_u) {
        const std::vector<double> k = nk_srf_knots_along(s, along_u);
        const double r[2] = {box[along_u ? 1 : 0], box[along_u ? 3 : 2]};
        const double lo = box[along_u ? 0 : 1], hi = box[along_u ? 2 : 3];
        const double reach = 1e-9 * (k.back() - k.front());
        for (size_t i = 0; i < k.size(); ++i) {
            const double t = k[i];
            // An end of the surface where the face reaches it: an edge of
            // the face, which the other shell's faces may need to be cut
            // along; inner knots within the face.
            const bool end = i == 0 || i + 1 == k.size();
            if (end ? !(std::fabs(t - (i ? hi : lo)) <= reach) : !(t > lo && t < hi))
                continue;
            if (!line_on(s, along_u, t, r, n, other, &at))
                continue;
            int count = 0;
            for (char c : at)
                count += c;
            if (count < 4)
                continue;
            // Whether every sample of the stretch (none when none) lies on
            // other along the line at u.
            auto stretch_on = [&](double u, bool every) {
                if (!line_on(s, along_u, u, r, n, other, &on))
                    return false;
                for (size_t j = 0; j < at.size(); ++j)
                    if (at[j] && (on[j] != 0) != every)
                        return false;
                return true;
            };
            // Which side lies on other: the strip's lines at its quarters
            // up to three quarters in. Its far knot may lie past other's
            // face: a flat span runs on beyond where other bends away from
            // it, and still leaves other along this line.
            int side = 0;
            for (int dir : {-1, 1}) {
                if (end && (dir < 0) == (i == 0))
                    continue;
                const double far = k[dir < 0 ? i - 1 : i + 1];
                bool strip = true;
                for (int j = 1; j <= 3 && strip; ++j)
                    strip = stretch_on(t + (far - t) * j / 4, true);
                if (strip)
                    side += dir;
            }
            if (side == 0)
                continue;
            // A quarter into the strip on the other side: no point there.
            if (!end) {
                const double beyond = k[side < 0 ? i + 1 : i - 1];
                if (!stretch_on(t + 0.25 * (beyond - t), false))
                    continue;
            }
            NK_CURVE* c = along_u ? nk_srf_iso_u_crv(t, s, nullptr) : nk_srf_iso_v_crv(t, s, nullptr);
            if (c)
                lines->push_back({c, end});
        }
    }
}

// Whether the surface over the strip between the lines at a and b across
// the given direction (a, b u values when along_u), over the other
// parameter's range r, lies on one plane: on the plane N, P when have, else
// on the plane of its corners, which is then set. Points agree within the
// rounding of their coordinates.
bool strip_flat(NK_SURFACE* s, int along_u, double a, double b, const double* r, bool have, double* N, double* P)
{
    const int n = 8;
    double X[n + 1][n + 1][3];
    double size = 0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double t = a + (b - a) * i / n, q = r[0] + (r[1] - r[0]) * j / n;
            if (nk_eval_srf_pt(along_u ? t : q, along_u ? q : t, s, X[i][j]) < 0)
                return false;
            size = std::fmax(size, nk_v_len(X[i][j], 3));
        }
    if (!have) {
        double E1[3], E2[3];
        nk_v_sub(X[n][0], X[0][0], E1, 3);
        nk_v_sub(X[0][n], X[0][0], E2, 3);
        nk_v_cross(E1, E2, N);
        if (!nk_v_unit(N, 3))
            return false;
        std::copy(X[0][0], X[0][0] + 3, P);
    }
    const double agree = 1e-12 * (size + 1);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            double D[3];
            nk_v_sub(X[i][j], P, D, 3);
            if (!(std::fabs(nk_v_dot(D, N, 3)) <= agree))
                return false;
        }
    return true;
}

// The knot lines of own's surface where a run of its strips lying flat on
// one plane ends inside own's face, for runs some line of which lies on
// other: a parting line of other's face crossing the run leaves a piece of
// it beyond, which becomes a plane face only when split off the curved
// rest. Each line's 3-D curve goes to *lines.
void flat_run_ends(NK_FACE* own, NK_FACE* other, std::vector<Parting>* lines)
{
    NK_SURFACE* s = own->srf;
    double box[4];
    if (!loops_uv_box(own, box))
        return;
    std::vector<char> on;
    for (int along_u = 1; along_u >= 0; --along_u) {
        const std::vector<double> k = nk_srf_knots_along(s, along_u);
        const double r[2] = {box[along_u ? 1 : 0], box[along_u ? 3 : 2]};
        const double lo = box[along_u ? 0 : 1], hi = box[along_u ? 2 : 3];
        size_t i = 0;
        while (i + 1 < k.size()) {
            double N[3], P[3];
            if (!(k[i + 1] > lo && k[i] < hi) || !strip_flat(s, along_u, k[i], k[i + 1], r, false, N, P)) {
                ++i;
                continue;
            }
            size_t j = i + 1;
            while (j + 1 < k.size() && k[j] < hi && strip_flat(s, along_u, k[j], k[j + 1], r, true, N, P))
                ++j;
            bool lies = false;
            for (size_t m = i; m < j && !lies; ++m) {
                if (!line_on(s, along_u, 0.5 * (k[m] + k[m + 1]), r, 16, other, &on))
                    break;
                int count = 0;
                for (char c : on)
                    count += c;
                lies = count >= 4;
            }
            for (size_t m : {i, j}) {
                if (!lies || !(k[m] > lo && k[m] < hi))
                    continue;
                NK_CURVE* c = along_u ? nk_srf_iso_u_crv(k[m], s, nullptr) : nk_srf_iso_v_crv(k[m], s, nullptr);
                if (c)
                    lines->push_back({c, false});
            }
            i = j;
        }
    }
}

// A piece of a free-form face over which its surface is a plane (the
// straight span of a profile swept along a line) gets that plane as its
// surface, one bilinear patch, when every pedge of its loops runs straight
// across the plane as well (a side or a line of the surface's parameters
// over a span flat that way): each pedge becomes the straight line between
// its ends' places on the plane, over its own parameter range. The piece
// then meets a face lying on it as planes do. 1 when the surface was
// replaced, 0 when it is left as it was.
int flatten_piece(NK_FACE* f)
{
    double box[4], du[2], dv[2];
    if (!free_form(f->srf) || !loops_uv_box(f, box))
        return 0;
    nk_srf_domain(f->srf, du, dv);
    box[0] = std::fmax(box[0], du[0]);
    box[2] = std::fmin(box[2], du[1]);
    box[1] = std::fmax(box[1], dv[0]);
    box[3] = std::fmin(box[3], dv[1]);
    if (!(box[0] < box[2] && box[1] < box[3]))
        return 0;
    double P00[3], P10[3], P01[3];
    if (nk_eval_srf_pt(box[0], box[1], f->srf, P00) < 0 || nk_eval_srf_pt(box[2], box[1], f->srf, P10) < 0 ||
        nk_eval_srf_pt(box[0], box[3], f->srf, P01) < 0)
        return 0;
    double E1[3], E2[3], N[3];
    nk_v_sub(P10, P00, E1, 3);
    nk_v_sub(P01, P00, E2, 3);
    nk_v_cross(E1, E2, N);
    const double l1 = nk_v_len(E1, 3), l2 = nk_v_len(E2, 3);
    if (!(l1 > 0 && l2 > 0) || !nk_v_unit(N, 3))
        return 0;
    // Within the rounding of the coordinates of the span's points.
    const double agree = 1e-12 * (std::fmax(l1, l2) + nk_v_len(P00, 3));
    const double e11 = nk_v_dot(E1, E1, 3), e22 = nk_v_dot(E2, E2, 3), e12 = nk_v_dot(E1, E2, 3);
    const double det = e11 * e22 - e12 * e12;
    if (!(det > 0))
        return 0;
    // The place of X on the plane, in its parameters (lengths along E1
    // and E2 from P00); false when X lies off the plane.
    auto place = [&](const double* X, double* st) {
        double D[3];
        nk_v_sub(X, P00, D, 3);
        if (!(std::fabs(nk_v_dot(D, N, 3)) <= agree))
            return false;
        const double d1 = nk_v_dot(D, E1, 3), d2 = nk_v_dot(D, E2, 3);
        st[0] = l1 * (e22 * d1 - e12 * d2) / det;
        st[1] = l2 * (e11 * d2 - e12 * d1) / det;
        return true;
    };
    // The surface lies on the plane over the whole box, turning as the
    // plane does (no fold: each cell of a grid keeps the plane's side).
    const int n = 8;
    double G[n + 1][n + 1][3];
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            double P[3];
            if (nk_eval_srf_pt(box[0] + (box[2] - box[0]) * i / n, box[1] + (box[3] - box[1]) * j / n, f->srf, P) < 0 ||
                !place(P, G[i][j]))
                return 0;
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double a[2] = {G[i + 1][j][0] - G[i][j][0], G[i + 1][j][1] - G[i][j][1]};
            const double b[2] = {G[i][j + 1][0] - G[i][j][0], G[i][j + 1][1] - G[i][j][1]};
            if (!(a[0] * b[1] - a[1] * b[0] > 0))
                return 0;
        }
    // Each pedge's image: the straight line between its ends, its points
    // in order along it.
    struct Line {
        NK_TEDGE* te;
        double d[2], a[2], b[2];
    };
    std::vector<Line> lines;
    for (NK_BOUNDARY* bd = f->bnd0; bd; bd = bd->next != f->bnd0 ? bd->next : nullptr)
        for (NK_TEDGE* te = bd->te0; te; te = te->next != bd->te0 ? te->next : nullptr) {
            Line L{te, {0, 0}, {0, 0}, {0, 0}};
            if (!te->pedge || nk_crv_domain(te->pedge, L.d) < 0)
                return 0;
            const int m = 16;
            double st[m + 1][2];
            for (int k = 0; k <= m; ++k) {
                double uv[3], P[3];
                if (nk_eval_crv_pt(L.d[0] + (L.d[1] - L.d[0]) * k / m, te->pedge, uv) < 0 ||
                    nk_eval_srf_pt(uv[0], uv[1], f->srf, P) < 0 || !place(P, st[k]))
                    return 0;
            }
            const double w[2] = {st[m][0] - st[0][0], st[m][1] - st[0][1]};
            const double len = std::hypot(w[0], w[1]);
            double last = 0;
            for (int k = 1; k <= m && len > 0; ++k) {
                const double x[2] = {st[k][0] - st[0][0], st[k][1] - st[0][1]};
                const double along = (x[0] * w[0] + x[1] * w[1]) / len;
                if (!(std::fabs(x[0] * w[1] - x[1] * w[0]) / len <= agree) || !(along >= last))
                    return 0;
                last = along;
            }
            std::copy(st[0], st[0] + 2, L.a);
            std::copy(st[m], st[m] + 2, L.b);
            lines.push_back(L);
        }
    // The plane reaches a quarter of the box beyond the piece on every
    // side: the piece is bounded by its loops, and points a step off its
    // edges (about a vertex on them) still find their place on it.
    const double g = 0.25;
    double Q00[3], Q10[3], Q01[3];
    for (int k = 0; k < 3; ++k) {
        Q00[k] = P00[k] - g * (E1[k] + E2[k]);
        Q10[k] = P00[k] + (1 + g) * E1[k] - g * E2[k];
        Q01[k] = P00[k] - g * E1[k] + (1 + g) * E2[k];
    }
    for (Line& L : lines)
        for (double* X : {L.a, L.b}) {
            X[0] += g * l1;
            X[1] += g * l2;
        }
    NK_SURFACE* plane = nk_srf_pln_3pt(Q00, Q10, Q01);
    if (!plane || nk_srf_ana_kind(plane) != 1) {
        nk_free_srf(&plane);
        return 0;
    }
    std::vector<NK_CURVE*> pedges;
    for (const Line& L : lines) {
        NK_CURVE* c = nk_crv_line_t(L.d[0], L.d[1], L.a, L.b, 2);
        if (!c) {
            for (NK_CURVE* p : pedges)
                nk_free_crv(&p);
            nk_free_srf(&plane);
            return 0;
        }
        pedges.push_back(c);
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        nk_free_crv(&lines[k].te->pedge);
        lines[k].te->pedge = pedges[k];
    }
    nk_free_srf(&f->srf);
    f->srf = plane;
    for (NK_BOUNDARY* bd = f->bnd0; bd; bd = bd->next != f->bnd0 ? bd->next : nullptr)
        nk_set_bnd_box(bd);
    return 1;
}

// Whether P lies within a few tolerances of an edge of the face.
bool near_edge(NK_FACE* f, const double* P)
{
    return nk_face_pt_near_edge(f, P, 10 * nk_tol.dist, 1);
}

// Splits every face of the shell the curve runs inside: 2 when some face
// was split and a piece made a plane face, 1 when split only, -1 on
// failure.
int split_along(NK_SHELL* sh, NK_CURVE* c)
{
    // Points at nine inner places of the curve.
    const int np = 9;
    double P[np][3], d[2];
    if (nk_crv_domain(c, d) < 0)
        return -1;
    for (int i = 0; i < np; ++i)
        if (nk_eval_crv_pt(d[0] + (d[1] - d[0]) * (i + 1) / (np + 1), c, P[i]) < 0)
            return -1;
    std::vector<NK_FACE*> faces;
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr)
        faces.push_back(f);
    int split = 0;
    std::vector<NK_FACE*> pieces;
    for (NK_FACE* f : faces) {
        if (!f->srf)
            continue;
        int in = 0, inner = 0;
        for (int i = 0; i < np; ++i)
            if (on_face(f, P[i])) {
                ++in;
                inner += near_edge(f, P[i]) ? 0 : 1;
            }
        // A line running along an edge of the face (the same line found
        // twice, or an edge of the face's own) cuts nothing.
        if (in < 2 || inner == 0)
            continue;
        // Along a parameter line of the face's own surface, that line cuts
        // it: a closed line then starts and ends on the face's own seam,
        // and leaves no vertex of its own inside the face. The line may run
        // on beyond the face (a face lying on part of the other's): its own
        // parameter line through the points on its surface cuts it whole.
        NK_CURVE* own = nullptr;
        std::vector<std::array<double, 2>> w;
        for (int i = 0; i < np; ++i) {
            double uv[2];
            int pe = 0;
            if (nk_pt_on_srf(f->srf, P[i], &uv[0], &uv[1], nk_tol.dist, &pe) && !pe)
                w.push_back({uv[0], uv[1]});
        }
        if (w.size() >= 3) {
            double du[2], dv[2];
            nk_srf_domain(f->srf, du, dv);
            const double k[2] = {1e-9 * (du[1] - du[0]), 1e-9 * (dv[1] - dv[0])};
            for (int a = 1; a >= 0 && !own; --a) {
                bool same = true;
                for (const auto& x : w)
                    same = same && std::fabs(x[a] - w[0][a]) <= k[a];
                const double t = w[w.size() / 2][a];
                if (same)
                    own = a ? nk_srf_iso_v_crv(t, f->srf, nullptr) : nk_srf_iso_u_crv(t, f->srf, nullptr);
            }
        }
        if (!own && in < np)
            continue;
        int e = 0;
        const int n = nk_face_split_crv(f, own ? own : c, nk_tol.dist, nk_tol.dist, &e);
        nk_free_crv(&own);
        if (e)
            return -1;
        if (n > 0) {
            split = 1;
            pieces.push_back(f);
        }
    }
    // The pieces over a flat span become plane faces: the faces split and
    // those the splits made.
    if (split) {
        for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr)
            if (std::find(faces.begin(), faces.end(), f) == faces.end())
                pieces.push_back(f);
        for (NK_FACE* f : pieces)
            if (flatten_piece(f))
                split = 2;
    }
    return split;
}

// Splits A and B along the knot lines where a free-form face of one leaves
// a face of the other it lies on, and with run_ends also each face alone
// at the ends of its flat runs such a line crosses: 1 when some face was
// split, 0 when there is no such line (with run_ends, no such run), -1 on
// failure.
int split_partial_overlaps(NK_SHELL* A, NK_SHELL* B, bool run_ends)
{
    std::vector<Parting> lines, linesB;
    std::vector<std::pair<NK_FACE*, NK_FACE*>> lying;
    for (NK_FACE* fa = A->face0; fa; fa = fa->next != A->face0 ? fa->next : nullptr)
        for (NK_FACE* fb = B->face0; fb; fb = fb->next != B->face0 ? fb->next : nullptr) {
            const NK_MMBOX* ba = nk_face_box(fa);
            const NK_MMBOX* bb = nk_face_box(fb);
            if (!ba || !bb || !nk_box_near(ba, bb, 2 * nk_tol.dist, 3))
                continue;
            // Only faces lying on each other as planes over part of their
            // extent are split: a curved region two free-form faces share
            // (a turned profile's straight stretch on a copy of it) would
            // still be traced as a crossing after the split, only slower.
            const double d = lying_reach();
            if (!nk_face_flat_lying(fa, fb, d) && !nk_face_flat_lying(fb, fa, d))
                continue;
            lying.push_back({fa, fb});
            if (free_form(fa->srf))
                parting_lines(fa, fb, &lines);
            if (free_form(fb->srf))
                parting_lines(fb, fa, &linesB);
        }
    // Where a parting line crosses the other face's flat run, the run's
    // ends split that face alone: the curved pieces beyond them would
    // otherwise keep a flat stretch lying on the other face.
    std::vector<Parting> runsA, runsB;
    if (run_ends && (!lines.empty() || !linesB.empty()))
        for (const auto& [fa, fb] : lying) {
            if (free_form(fa->srf))
                flat_run_ends(fa, fb, &runsA);
            if (free_form(fb->srf))
                flat_run_ends(fb, fa, &runsB);
        }
    const size_t fromA = lines.size();
    lines.insert(lines.end(), linesB.begin(), linesB.end());
    if (run_ends && runsA.empty() && runsB.empty()) {
        for (Parting& p : lines)
            nk_free_crv(&p.crv);
        return 0;
    }
    int r = 0;
    bool flattened = false;
    const auto cut = [&](NK_SHELL* sh, NK_CURVE* c) {
        const int s = r < 0 ? 0 : split_along(sh, c);
        flattened = flattened || s == 2;
        if (s < 0)
            r = -1;
        else if (s > 0 && r == 0)
            r = 1;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        NK_CURVE* c = lines[i].crv;
        // A line along an edge of a face cuts the other shell only.
        NK_SHELL* own = i < fromA ? A : B;
        for (NK_SHELL* sh : {A, B})
            if (!lines[i].edge || sh != own)
                cut(sh, c);
        nk_free_crv(&c);
    }
    for (NK_SHELL* sh : {A, B})
        for (Parting& p : sh == A ? runsA : runsB) {
            cut(sh, p.crv);
            nk_free_crv(&p.crv);
        }
    if (r > 0)
        for (NK_SHELL* sh : {A, B})
            for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr)
                nk_set_face_box(f);
    // No piece made a plane face (a turned profile's level annulus, bounded
    // by circles across its plane, stays free-form): the union would only
    // trace the same faces again, slower for the pieces.
    if (r > 0 && !flattened)
        r = 0;
    return r;
}

// The union's stages on A and B themselves: on success A and B are left
// without faces; after a failure, half edited.
NK_SHELL* union_in_place(NK_SHELL* A, NK_SHELL* B, double tol, int* err)
{
    const double d = 2 * nk_tol.dist;
    nk_tick_begin(kTickOwner, kTickTotal);
    Work w;
    w.listA = nk_bld_tefxl(nullptr);
    w.listB = nk_bld_tefxl(nullptr);
    w.segs = nk_bld_ffsegl(nullptr);
    if (*err || !w.listA || !w.listB || !w.segs)
        return fail(w, 1, nullptr, err);

    // Stage 1: tedges of each shell against the faces of the other, with
    // the tedges' own tolerances; then ends at shared vertices are snapped.
    nk_x_te_ob(A, B, 0.0, 0, w.listA, err);
    if (stopped(err))
        return fail(w, 1, nullptr, err);
    nk_x_te_ob(B, A, 0.0, 0, w.listB, err);
    if (stopped(err))
        return fail(w, 1, nullptr, err);
    nk_tefx_share_ends(w.listA, w.listB);

    // No tedge meets a face and no two faces are near: the shells do not
    // meet (apart, or one inside the other).
    if (!w.listA->first && !w.listB->first && !faces_near(A, B, d)) {
        release(w, 1);
        nk_tick_end(kTickOwner);
        return nullptr;
    }

    // A closed edge lying on the other solid's face: where nothing is cut,
    // the solids touch along it.
    const bool along = closed_edge_in_face(w.listA) || closed_edge_in_face(w.listB);

    // Stage 2: segment ends. A lost event would leave a gap in the result.
    if (nk_tefx_to_ffseg(w.listA, w.listB, &w.counter, w.segs, 1) != 0)
        return fail(w, 2, nullptr, err);
    if (stopped(err))
        return fail(w, 2, nullptr, err);

    // Stage 3: face-face intersections of the near face pairs.
    const bool coinc = w.segs->ncoinc > 0;
    bool touch = w.segs->ntouch > 0 || along;
    nk_x_sh_sh(A, B, w.segs, &w.counter, tol, &w.lstA, &w.lstB, err);
    touch = touch || w.segs->ntouch > 0;
    const bool uncut = w.segs->nuncut > 0;
    nk_free_ffsegl(&w.segs);
    if (stopped(err))
        return fail(w, 3, nullptr, err);
    // Faces lying on each other with agreeing orientation, yet nothing to
    // cut: either the shells only touch there (or one lies in the other),
    // which is "nothing to combine", or a face of one crosses the other's
    // inside along an edge, which stage 2 left unresolved: the union then
    // fails at stage 2.
    if (coinc && !w.lstA && !w.lstB)
        return no_crossing(w, A, B, 2, touch, err);
    // Faces left uncut where they lie on each other over a region no edge
    // bounds stand for solids that only touch there: when anything else is
    // cut, the region's own cut was lost.
    if (uncut)
        return fail(w, 3, nullptr, err);

    // Stage 4: the existing tedges and their twins split at the vertices.
    nk_tefx_split_te(w.listA, err);
    if (stopped(err))
        return fail(w, 4, nullptr, err);
    nk_tefx_split_te(w.listB, err);
    if (stopped(err))
        return fail(w, 4, nullptr, err);

    // Stage 5: chain ends pointed at the split pieces.
    nk_ffseg_faces(w.listA, &w.lstA, err);
    if (stopped(err))
        return fail(w, 5, nullptr, err);
    nk_ffseg_faces(w.listB, &w.lstB, err);
    if (stopped(err))
        return fail(w, 5, nullptr, err);
    nk_free_tefxl(&w.listA);
    nk_free_tefxl(&w.listB);

    // Chains running along existing edges cut nothing: at their vertices
    // they would meet the chains that do cut without a partner, or be
    // joined to them. They go first.
    nk_face_tedls_drop_on_bnd(w.lstA, w.lstB);

    // Stage 6: chain ends attached or joined at each vertex.
    int unresolved = 0;
    nk_ffseg_resolve(&w.lstA, &unresolved, err);
    if (stopped(err))
        return fail(w, 6, nullptr, err);
    nk_ffseg_resolve(&w.lstB, &unresolved, err);
    if (stopped(err))
        return fail(w, 6, nullptr, err);

    // Stage 7: faces rebuilt, both shells joined. A result with an open
    // tedge is not a solid: it is freed and the union fails.
    NK_SHELL* R = nk_sh_assemble(A, B, &w.lstA, &w.lstB, err);
    if (stopped(err) || (R && has_unpaired(R)))
        return fail(w, 7, R, err);
    // Every chain ran along existing edges: nothing was cut, which is only
    // an answer when the shells do no more than touch.
    if (!R)
        return no_crossing(w, A, B, 7, touch, err);
    reparam_poles(R);
    release(w, 0);
    nk_tick_end(kTickOwner);
    return R;
}

// The point Q of sh's faces nearest P, the foot polished by Newton's
// steps on its face's surface (the global search stops short beside a
// pole), and the face's outward normal N there (into the solid's
// complement for a shell turned inside out); false when none.
bool nearest_on(NK_SHELL* sh, const double* P, double* Q, double* N)
{
    NK_FACE* f = nullptr;
    double uv[2], d = 0;
    if (!nk_sh_near_face(sh, P, &f, uv, Q, &d) || !f || !f->srf)
        return false;
    double w[2] = {uv[0], uv[1]}, QW[3], NW[3];
    int on = 0;
    if (nk_srf_pt_proj(P, w, f->srf) && std::abs(nk_q_uv_in_face(f, w[0], w[1], &on)) == 1 &&
        nk_face_nrm(w[0], w[1], f, QW, NW) >= 0 && nk_v_dist(P, QW, 3) < d) {
        nk_v_copy(QW, Q, 3);
        nk_v_copy(NW, N, 3);
        return true;
    }
    return nk_face_nrm(uv[0], uv[1], f, Q, N) >= 0;
}

// The signed distance of X from sh's boundary along the outward normal at
// its nearest point (negative inside the solid sh bounds, or inside its
// complement when sh is turned inside out); false when X cannot be placed.
bool signed_distance(NK_SHELL* sh, const double* X, double* sd)
{
    double Q[3], N[3], D[3];
    if (!nearest_on(sh, X, Q, N))
        return false;
    nk_v_sub(X, Q, D, 3);
    *sd = nk_v_dot(D, N, 3);
    return true;
}

// Whether P lies within d of the box of some face of sh: a cheap test
// that passes every point within d of sh's boundary.
bool near_face_box(NK_SHELL* sh, const double* P, double d)
{
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr) {
        const NK_MMBOX* box = nk_face_box(f);
        if (!box || nk_box_pt_dist2(box, P, 3) <= d * d)
            return true;
    }
    return false;
}

// Where X lies against the union of A and B: 1 inside, 0 outside, -1
// undecided (within the tolerance of a boundary, or not placed).
int union_side(NK_SHELL* A, NK_SHELL* B, const double* X)
{
    int in = 0;
    for (NK_SHELL* s : {A, B}) {
        double sd = 0;
        if (!signed_distance(s, X, &sd) || !(std::fabs(sd) > nk_tol.dist))
            return -1;
        in |= sd < 0;
    }
    return in;
}

// Whether R, the union of A and B, is a sliver thinner than the
// tolerance: at the points a quarter, half and three quarters along each
// piece inside a face of seven lines of constant u and seven of constant
// v across its parameter box, the face lies within the tolerance of both
// A's and B's boundaries, and the points three tolerances off it either
// way lie on the same side of the union (one solid nowhere deeper than
// that, or solids lying on each other all over, are told apart).
bool sliver_union(NK_SHELL* R, NK_SHELL* A, NK_SHELL* B)
{
    const double tol = nk_tol.dist, step = 3 * tol;
    for (NK_FACE* f = R->face0; f; f = f->next != R->face0 ? f->next : nullptr) {
        double dom[4];
        if (!f->srf || !f->bnd0 || nk_domain(f, dom) != 0)
            return false;
        int inside = 0;
        for (int dir = 0; dir < 2; ++dir)
            for (int k = 1; k < 8; ++k) {
                const double x = dom[dir] + (dom[dir + 2] - dom[dir]) * k / 8;
                std::vector<double> iv;
                if (nk_face_line_ivals(f->bnd0, dir, x, dom[1 - dir], dom[3 - dir], &iv) != 0)
                    return false;
                for (size_t i = 0; i + 1 < iv.size(); i += 2)
                    for (int j = 1; j < 4; ++j) {
                        const double t = iv[i] + (iv[i + 1] - iv[i]) * j / 4;
                        double P[3], N[3], X[2][3];
                        double da = 0, db = 0;
                        if (nk_srf_pt_norm(dir ? t : x, dir ? x : t, f->srf, P, N) < 0 ||
                            !near_face_box(A, P, tol) || !near_face_box(B, P, tol) ||
                            !signed_distance(A, P, &da) || !signed_distance(B, P, &db) ||
                            !(std::fabs(da) <= tol) || !(std::fabs(db) <= tol))
                            return false;
                        for (int c = 0; c < 3; ++c) {
                            X[0][c] = P[c] + step * N[c];
                            X[1][c] = P[c] - step * N[c];
                        }
                        const int s0 = union_side(A, B, X[0]);
                        if (s0 < 0 || union_side(A, B, X[1]) != s0)
                            return false;
                        ++inside;
                    }
            }
        if (inside == 0)
            return false;
    }
    return true;
}

}  // namespace

NK_SHELL* nk_sh_union(NK_SHELL* A, NK_SHELL* B, double tol, int* err)
{
    if (!A || !B || !err)
        return nullptr;
    NK_MMBOX* boxA = nk_ob_box(A);
    NK_MMBOX* boxB = nk_ob_box(B);
    if (!boxA || !boxB || !nk_box_near(boxA, boxB, 2 * nk_tol.dist, 3))
        return nullptr;
    // The stages split tedges, replace faces and snap vertices of the
    // shells they run on: they run on copies, so that a failure (or a stop
    // of the progress tick) leaves A and B as they were. A result takes
    // the copies' faces; A and B are then emptied, as a caller that frees
    // them expects.
    NK_SHELL* a = (NK_SHELL*)nk_copy(A);
    NK_SHELL* b = a ? (NK_SHELL*)nk_copy(B) : nullptr;
    NK_SHELL* R = nullptr;
    // Turned faces lying on each other over a band are answered in their
    // meridian plane, where the stages would find no edge bounding the
    // band; the copies are then freed whole.
    if (a && b) {
        R = nk_sh_union_turned_band(a, b);
        if (!R)
            R = union_in_place(a, b, tol, err);
    } else if (*err == 0)
        *err = 1;
    // A free-form face lying on the other shell's face over a region no
    // edge bounds: the union runs again on fresh copies split along the
    // lines where the faces part; failing that, split also at the ends of
    // the flat runs those lines cross (a curved piece keeping a flat
    // stretch on the other face may meet it in scraps of tangent contact).
    for (int ends = 0; ends < 2 && !R && *err && a && b; ++ends) {
        nk_free((void**)&a);
        nk_free((void**)&b);
        a = (NK_SHELL*)nk_copy(A);
        b = a ? (NK_SHELL*)nk_copy(B) : nullptr;
        int e = 0;
        if (a && b && split_partial_overlaps(a, b, ends == 1) > 0) {
            R = union_in_place(a, b, tol, &e);
            if (R || e)
                *err = e;
        }
    }
    // A result nowhere thicker than the tolerance (the lens where a ball
    // is pressed a hair into a dome, bounded wherever its rim was traced
    // within the band in which the surfaces round to touching) encloses no
    // solid: the shells only touch there, as when nothing is cut, and A
    // and B stay as they came.
    if (R && sliver_union(R, A, B))
        nk_free((void**)&R);
    if (R) {
        nk_sh_take_faces(a, A);
        nk_sh_take_faces(b, B);
    }
    nk_free((void**)&a);
    nk_free((void**)&b);
    return R;
}

int nk_sh_meet(NK_SHELL* A, NK_SHELL* B, double tol, int* err)
{
    if (!A || !B || !err)
        return 0;
    NK_MMBOX* boxA = nk_ob_box(A);
    NK_MMBOX* boxB = nk_ob_box(B);
    const double d = 2 * nk_tol.dist;
    if (!boxA || !boxB || !nk_box_near(boxA, boxB, d, 3))
        return 0;
    Work w;
    w.listA = nk_bld_tefxl(nullptr);
    w.listB = nk_bld_tefxl(nullptr);
    w.segs = nk_bld_ffsegl(nullptr);
    bool meet = false;
    if (w.listA && w.listB && w.segs) {
        nk_x_te_ob(A, B, 0.0, 0, w.listA, err);
        if (!*err)
            nk_x_te_ob(B, A, 0.0, 0, w.listB, err);
        meet = !*err && (w.listA->first || w.listB->first);
        if (!*err && !meet && faces_near(A, B, d)) {
            nk_x_sh_sh(A, B, w.segs, &w.counter, tol, &w.lstA, &w.lstB, err);
            meet = !*err && (w.lstA || w.lstB || w.segs->ntouch > 0 || w.segs->ncoinc > 0);
        }
    } else {
        *err = 1;
    }
    release(w, 1);
    return meet && !*err ? 1 : 0;
}

NK_SHELL* nk_sh_isect(NK_SHELL* A, NK_SHELL* B, double tol, int* err)
{
    if (!A || !B || !err)
        return nullptr;
    nk_sh_flip(A);
    nk_sh_flip(B);
    NK_SHELL* R = nk_sh_union(A, B, tol, err);
    if (R) {
        nk_sh_flip(R);
        return R;
    }
    // The union leaves its operands whole when it gives nothing: turned
    // back, they are as they came.
    nk_sh_flip(A);
    nk_sh_flip(B);
    return nullptr;
}

NK_SHELL* nk_sh_diff(NK_SHELL* A, NK_SHELL* B, double tol, int* err)
{
    if (!A || !B || !err)
        return nullptr;
    nk_sh_flip(A);
    NK_SHELL* R = nk_sh_union(A, B, tol, err);
    if (R)
        nk_sh_flip(R);
    else
        nk_sh_flip(A);
    return R;
}
