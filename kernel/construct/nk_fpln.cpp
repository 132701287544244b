// nk_fpln: planar faces bounded by a closed plane curve. The curve is
// mapped into plane coordinates, so that the loop's pedges and the face's
// plane patch share one parameter space: S(u, v) = O + (u / |X|) X +
// (v / |Y|) Y.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_topo_rec.h"

#include <cmath>

namespace {

// The first two columns of the inverse of the matrix with rows X, Y, N;
// false when the axes are (nearly) dependent.
bool plane_columns(const double* N, const double* X, const double* Y, double* c0, double* c1)
{
    double YxN[3], NxX[3];
    // For D = aX + bY + cN, dotting with Y x N leaves only a times det, and dotting with N x X
    // only b times det, so the two scaled columns read off a and b whatever the offset c along N.
    // With X = (1,0,0), Y = (0,1,0), N = (0,0,2): Y x N = (2,0,0), det = 2, c0 = (1,0,0).
    nk_v_cross(Y, N, YxN);
    nk_v_cross(N, X, NxX);
    const double det = nk_v_dot(X, YxN, 3);
    const double scale = nk_v_len(X, 3) * nk_v_len(Y, 3) * nk_v_len(N, 3);
    // The test is relative to the axis lengths, so short axes are not refused for their size.
    // Written as a negated comparison it also refuses a NaN, and a zero axis fails because 0 > 0
    // is false.
    if (!(std::fabs(det) > nk_tol.eps * scale) || !std::isfinite(det))
        return false;
    nk_v_scale(1.0 / det, YxN, c0, 3);
    nk_v_scale(1.0 / det, NxX, c1, 3);
    return true;
}

// The last spline of a curve of several, detached into a curve of its own.
NK_CURVE* detach_last(NK_CURVE* crv)
{
    // The splines form a ring, so the last one sits just before bs0. The caller must make sure
    // there are at least two: with a single spline, last would be bs0 itself and crv would keep
    // pointing at it.
    NK_SPLINE* last = crv->bs0->prev;
    NK_CURVE* c = nk_bld_crv(crv->dim);
    if (!c)
        return nullptr;
    // The new curve already exists here, so running out of memory leaves crv whole.
    last->prev->next = crv->bs0;
    crv->bs0->prev = last->prev;
    last->next = last->prev = last;
    // The current spline may be the one just taken out, so it goes back to the head.
    crv->bs = crv->bs0;
    crv->nbs -= 1;
    nk_crv_add_bs(c, last);
    c->form = 0;
    nk_set_crv_form(c);
    return c;
}

}  // namespace

// Builds a new 2-D curve spline by spline and leaves crv as it was; the caller owns the result.
// NULL for missing input, a curve that is not 3-D, dependent axes or a failed allocation.
NK_CURVE* nk_crv_to_plane2d(NK_CURVE* crv, const double* O, const double* N, const double* X,
                            const double* Y)
{
    double c0[3], c1[3];
    if (!crv || crv->dim != 3 || !crv->bs0 || !O || !N || !X || !Y ||
        !plane_columns(N, X, Y, c0, c1))
        return nullptr;
    NK_CURVE* out = nk_bld_crv(2);
    if (!out)
        return nullptr;
    NK_SPLINE* bs = crv->bs0;
    do {
        NK_SPLINE* p = nk_bld_bs_like(bs, 2, nullptr, nullptr, bs->ctype == 1 ? 1 : 0, bs->rat,
                                      bs->form, 0.0);
        if (!p) {
            nk_free_crv(&out);
            return nullptr;
        }
        NK_NODE* q = p->node0;
        for (NK_NODE* s = bs->node0; s && s->Pw && q && q->Pw; s = s->next, q = q->next) {
            // Homogeneous points are mapped as plain points and weighted back.
            const double w = bs->rat ? s->Pw[3] : 1.0;
            // With rat -1 the stored coordinates are already multiplied by the weight, so they are
            // divided before O is subtracted and multiplied again afterwards. Example with unit
            // axes: Pw = (4,6,0,2) and O = (1,1,0) give D = (1,2,0), stored as (2,4) with weight
            // 2. A zero weight is not divided by.
            const double f = bs->rat == -1 && w != 0 ? 1.0 / w : 1.0;
            double D[3];
            for (int k = 0; k < 3; ++k)
                D[k] = f * s->Pw[k] - O[k];
            const double g = bs->rat == -1 ? w : 1.0;
            q->Pw[0] = g * nk_v_dot(D, c0, 3);
            q->Pw[1] = g * nk_v_dot(D, c1, 3);
            if (bs->rat)
                q->Pw[2] = w;
        }
        p->node = p->node0;
        nk_set_bs_box(p);
        nk_crv_add_bs(out, p);
        bs = bs->next;
    } while (bs && bs != crv->bs0);
    out->form = crv->form;
    // An open curve whose ends meet in the plane is marked closed; if the domain or an end point
    // cannot be evaluated, it stays open.
    if (out->form == 0) {
        double A[2], B[2], dom[2];
        if (nk_crv_domain(out, dom) == 0 && nk_eval_crv_pt(dom[0], out, A) >= 0 &&
            nk_eval_crv_pt(dom[1], out, B) >= 0 && nk_q_pt_eq(A, B, 2))
            out->form = 1;
    }
    nk_set_crv_box(out);
    return out;
}

// Takes over *crv once the mapping into the plane has succeeded and sets it to NULL, even if a
// later step fails. If the mapping fails, *crv is untouched and still the caller's.
NK_BOUNDARY* nk_bnd_from_plane_crv(NK_CURVE** crv, const double* O, const double* N,
                                   const double* X, const double* Y)
{
    if (!crv || !*crv)
        return nullptr;
    NK_CURVE* c3 = *crv;
    NK_CURVE* c2 = nk_crv_to_plane2d(c3, O, N, X, Y);
    if (!c2)
        return nullptr;
    *crv = nullptr;
    // Each spline becomes a tedge of its own, so no piece may keep the closed form of the whole
    // loop.
    if (c3->nbs > 1)
        c3->form = c2->form = 0;
    // From the last spline back to the first, each tedge going before the
    // one built before it; the records passed in serve the first spline.
    NK_TEDGE* first = nullptr;
    bool ok = true;
    while (ok) {
        // Both curves are taken apart in step, so that e and p are the same piece in space and in
        // the plane. The final round uses up what remains of c3 and c2 themselves.
        const bool last = c3->nbs <= 1 || c2->nbs <= 1;
        NK_CURVE* e = last ? c3 : detach_last(c3);
        NK_CURVE* p = last ? c2 : e ? detach_last(c2) : nullptr;
        const int mono = p && p->bs0->ctype == 1 ? 1 : 0;
        NK_TEDGE* te = p ? nk_bld_te(first, first ? first->prev : nullptr, nullptr, e, 0.0, 0, -1,
                                     mono, p, 0.0, nullptr)
                         : nullptr;
        if (!te) {
            // Only detached pieces are freed here; c3 and c2 are freed once, after the loop.
            if (e != c3)
                nk_free_crv(&e);
            if (p != c2)
                nk_free_crv(&p);
            ok = false;
            break;
        }
        nk_set_crv_box(e);
        nk_set_crv_box(p);
        first = te;
        if (last)
            break;
    }
    NK_BOUNDARY* bnd = ok ? nk_bld_bnd(nullptr, nullptr, nullptr, 0, first) : nullptr;
    if (!bnd) {
        // After a complete run c3 and c2 belong to the first tedge, so they are freed separately
        // only when the loop broke off.
        if (!ok) {
            nk_free_crv(&c3);
            nk_free_crv(&c2);
        }
        nk_free_te_ring(&first);
        return nullptr;
    }
    nk_set_bnd_box(bnd);
    return bnd;
}

// Builds the face from the loop's box in plane coordinates. A caller must look at *crv after a
// failure: NULL means the curve is gone, otherwise it still has to be freed.
NK_FACE* nk_bld_face_pln(NK_CURVE** crv, const double* O, const double* N, const double* X,
                         const double* Y)
{
    if (!crv || !*crv || !O || !N || !X || !Y)
        return nullptr;
    const double len = nk_v_len(N, 3);
    if (!(len > 0) || !std::isfinite(len))
        return nullptr;
    double n[3];
    // The orientation test gets the unit normal. The flip works on the caller's curve in place, so
    // a curve handed back after a failure may be reversed.
    nk_v_scale(1.0 / len, N, n, 3);
    // The outer loop runs counter-clockwise about the normal.
    if (nk_crv_orient(*crv, n) < 0)
        nk_crv_flip(*crv);
    NK_BOUNDARY* bnd = nk_bnd_from_plane_crv(crv, O, N, X, Y);
    if (!bnd)
        return nullptr;
    const double u0 = bnd->box->min[0], v0 = bnd->box->min[1];
    const double u1 = bnd->box->max[0], v1 = bnd->box->max[1];
    const double lx = nk_v_len(X, 3), ly = nk_v_len(Y, 3);
    double P0[3], P1[3], P2[3];
    // P0, P1 and P2 are the patch's corner and its neighbours along X and Y. With unit axes and a
    // box of [-1,3] by [0,2]: P0 = O - X, P1 = P0 + 4X, P2 = P0 + 2Y.
    nk_v_lin2(u0 / lx, X, v0 / ly, Y, P0, 3);
    nk_v_add(O, P0, P0, 3);
    nk_v_add_sc(P0, (u1 - u0) / lx, X, P1, 3);
    nk_v_add_sc(P0, (v1 - v0) / ly, Y, P2, 3);
    NK_SURFACE* srf = u1 > u0 && v1 > v0 ? nk_srf_pln_3pt(P0, P1, P2) : nullptr;
    NK_FACE* face = nullptr;
    // The patch must carry the box's own ranges as parameters, or the pedges, which are in plane
    // coordinates, would refer to other points of the surface.
    if (srf && nk_srf_reparam_u(srf, u0, u1) && nk_srf_reparam_v(srf, v0, v1)) {
        nk_set_sbox(srf);
        face = nk_bld_face(nullptr, nullptr, nullptr, srf, 0, 1, bnd);
    }
    if (!face) {
        nk_free_srf(&srf);
        nk_free_te_ring(&bnd->te0);
        nk_free_bnd(&bnd);
        return nullptr;
    }
    int err = 0;
    // From here the face holds surface and boundary, so freeing the face is enough.
    nk_face_te_count(face, &err);
    if (err) {
        nk_free_face(&face);
        return nullptr;
    }
    nk_set_face_box(face);
    return face;
}

NK_FACE* nk_face_from_plane_crv(NK_CURVE** crv, const double* O, const double* N,
                                const double* X, const double* Y)
{
    return nk_bld_face_pln(crv, O, N, X, Y);
}

// Fills X and Y with unit axes normal to N, with X, Y, N right-handed; N need not be unit. 0, or
// -1 for NULL arguments or an unusable N.
int nk_v_plane_axes(const double* N, double* X, double* Y)
{
    if (!N || !X || !Y)
        return -1;
    int a = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(N[k]) > std::fabs(N[a]))
            a = k;
    // X is built from N's two largest components, which keeps the root below well away from zero.
    // N = (0,3,4) gives a = 2, i = 1, b = 0, so X = (0, 0.8, -0.6) and Y = (-1, 0, 0).
    int i = (a + 1) % 3, b = (a + 2) % 3;
    if (std::fabs(N[b]) > std::fabs(N[i]))
        std::swap(i, b);
    // The largest component being zero means N is the zero vector.
    if (N[a] == 0.0)
        return -1;
    const double s = 1.0 / std::sqrt(N[a] * N[a] + N[i] * N[i]);
    X[a] = -N[i] * s;
    X[i] = N[a] * s;
    X[b] = 0.0;
    double C[3];
    nk_v_cross(N, X, C);
    const double len = nk_v_len(C, 3);
    if (!(len > 0.0) || !std::isfinite(len))
        return -1;
    nk_v_scale(1.0 / len, C, Y, 3);
    return 0;
}

// Works on a copy, so crv stays the caller's. *code is 6 for unsuitable input and 7 when no plane
// is found; later failures return NULL with *code 0, so test the face and not the code.
NK_FACE* nk_face_planar_crv(NK_CURVE* crv, double tol, double tol2, int* code, int* err)
{
    (void)tol, (void)tol2, (void)err;
    int c = 0;
    int* cp = code ? code : &c;
    *cp = 0;
    if (!crv || crv->dim != 3 || crv->form <= 0 || !crv->bs0) {
        *cp = 6;
        return nullptr;
    }
    double N[3];
    if (nk_crv_plane_nrm(crv, N) != 1) {
        *cp = 7;
        return nullptr;
    }
    // The plane normal found makes the curve run clockwise: turn it round.
    nk_v_neg(N, N, 3);
    const double len = nk_v_len(N, 3);
    double O[3], X[3], Y[3];
    nk_crv_end_pt(crv, 0, O);
    if (!(len > 0.0) || nk_v_plane_axes(N, X, Y) != 0)
        return nullptr;
    NK_CURVE* copy = nk_crv_copy(crv, nullptr);
    if (!copy)
        return nullptr;
    // A single spline of form 2 is clamped and becomes an ordinary closed one (form 1) before it
    // is projected and split.
    if (copy->nbs == 1 && copy->bs0->form == 2) {
        nk_bs_clamp(copy->bs0, 0);
        copy->bs0->form = 1;
        copy->form = 1;
    }
    double n[3];
    nk_v_scale(1.0 / len, N, n, 3);
    // The mapping into the plane drops any offset along the normal, so the copy is first laid onto
    // the plane; otherwise edges and pedges would disagree. Splitting at kinks then gives each
    // smooth piece its own tedge.
    nk_prj_plane(copy, O, n);
    nk_crv_split_kinks(copy);
    copy->bs = copy->bs0;
    NK_FACE* face = nk_bld_face_pln(&copy, O, N, X, Y);
    // Still set only if the builder failed before taking the copy over.
    if (copy)
        nk_free_crv(&copy);
    return face;
}

namespace {

// Appends the straight line from P to Q unless the two coincide within 1e-6.
void add_line(NK_CURVE* loop, const double* P, const double* Q)
{
    if (nk_v_dist(P, Q, 3) <= 1e-6)
        return;
    NK_CURVE* line = nk_crv_line(P, Q, 3);
    if (line) {
        nk_crv_append(loop, line);
        nk_free_crv(&line);
    }
}

// One closed loop of the open curves A and B: A, across to B's end, B
// backwards, back to A's start.
NK_CURVE* join_open(NK_CURVE* A, NK_CURVE* B)
{
    NK_CURVE* loop = nk_crv_copy(A, nullptr);
    NK_CURVE* b = loop ? nk_crv_copy(B, nullptr) : nullptr;
    if (!b) {
        nk_free_crv(&loop);
        return nullptr;
    }
    nk_crv_flip(b);
    double A0[3], A1[3], B0[3], B1[3];
    // The ends of b are read after the flip, so B0 is where B ends. A from (0,0) to (4,0) and B
    // from (0,2) to (4,2) give the loop (0,0), (4,0), (4,2), (0,2), (0,0).
    nk_crv_end_pt(A, 0, A0);
    nk_crv_end_pt(A, 1, A1);
    nk_crv_end_pt(b, 0, B0);
    nk_crv_end_pt(b, 1, B1);
    loop->form = -1;
    add_line(loop, A1, B0);
    nk_crv_append(loop, b);
    nk_free_crv(&b);
    add_line(loop, B1, A0);
    loop->form = 0;
    nk_crv_shift_t(0.0, loop);
    nk_set_crv_form(loop);
    loop->bs = loop->bs0;
    nk_set_crv_box(loop);
    return loop;
}

double box_diag(NK_CURVE* crv)
{
    nk_set_crv_box(crv);
    return crv->box ? nk_v_dist(crv->box->min, crv->box->max, 3) : 0.0;
}

}  // namespace

// An open A is joined with B into one outer loop; otherwise one curve bounds the face and the
// other becomes its hole.
NK_FACE* nk_face_planar_2crv(NK_CURVE* A, NK_CURVE* B, double tol, double tol2, int* code,
                             int* err)
{
    int c = 0, e = 0;
    int* cp = code ? code : &c;
    int* ep = err ? err : &e;
    *cp = 0;
    *ep = 0;
    if (!A || !B || A->dim != 3 || B->dim != 3) {
        *cp = 6;
        return nullptr;
    }
    NK_CURVE* joined = nullptr;
    NK_CURVE* outer = A;
    NK_CURVE* other = nullptr;
    if (A->form != 0) {
        // The curve with the longer box diagonal is the outer one: diagonals 5 for A and 12 for B
        // make A the hole. On a tie A stays outer.
        outer = box_diag(B) > box_diag(A) ? B : A;
        other = outer == A ? B : A;
    } else {
        joined = join_open(A, B);
        if (!joined)
            return nullptr;
        outer = joined;
    }
    NK_FACE* face = nk_face_planar_crv(outer, tol, tol2, cp, ep);
    nk_free_crv(&joined);
    if (*ep) {
        nk_free_face(&face);
        return nullptr;
    }
    if (!face || !other)
        return face;
    NK_CURVE* hole = nk_crv_copy(other, nullptr);
    if (!hole) {
        nk_free_face(&face);
        return nullptr;
    }
    if (hole->nbs == 1 && hole->bs0->form == 2) {
        nk_bs_clamp(hole->bs0, 0);
        hole->bs0->form = 1;
        hole->form = 1;
    }
    int r = nk_face_add_hole(hole, face, tol, tol2, ep);
    // A refusal without an error may be due to the hole's direction, so it is tried once more
    // reversed. If that is refused too, the face is returned without the hole and *code is 3.
    if (r != 0 && !*ep) {
        nk_crv_rev(hole);
        r = nk_face_add_hole(hole, face, tol, tol2, ep);
        if (r != 0 && !*ep)
            *cp = 3;
    }
    nk_free_crv(&hole);
    if (*ep) {
        nk_free_face(&face);
        return nullptr;
    }
    if (r == 0)
        nk_set_face_box(face);
    return face;
}

namespace {

// Shifts a curve's domain to start at 0 (end at 0 when at_end is set).
void shift_to_zero(NK_CURVE* crv, int at_end)
{
    double dom[2];
    if (!crv || nk_crv_domain(crv, dom) != 0)
        return;
    // A domain [2,5] becomes [0,3], or [-3,0] when at_end is set.
    nk_crv_shift_t(at_end ? dom[0] - dom[1] : 0.0, crv);
}

}  // namespace

// Moves the domains of the edges to start at 0 and matches the pedges to them, for each boundary
// in the face's ring.
void nk_face_te_reparam0(NK_FACE* face, int* err)
{
    int e = 0;
    int* ep = err ? err : &e;
    *ep = 0;
    if (!face)
        return;
    nk_face_te_count(face, ep);
    if (*ep)
        return;
    NK_BOUNDARY* bnd = face->bnd0;
    do {
        NK_TEDGE* te = bnd ? bnd->te0 : nullptr;
        do {
            NK_CURVE* edge = te ? nk_te_edge(te) : nullptr;
            if (edge) {
                // An edge without a twin can simply be reversed itself. This has to come before
                // the shifts, since revedge decides which end of the pedge lands on 0.
                if (te->revedge && !te->twin && te->edge) {
                    nk_crv_rev(te->edge);
                    te->revedge = 0;
                }
                shift_to_zero(edge, 0);
                // The pedge of a reversed edge ends at 0, mirroring the edge: [-3,0] against
                // [0,3]. The twin's pedge follows the twin's own flag. Meeting the same edge again
                // through its twin changes nothing.
                shift_to_zero(te->pedge, te->revedge);
                if (te->twin && te->twin != te)
                    shift_to_zero(te->twin->pedge, te->twin->revedge);
            }
            te = te ? te->next : nullptr;
        } while (te && te != bnd->te0);
        bnd = bnd ? bnd->next : nullptr;
    } while (bnd && bnd != face->bnd0);
}
