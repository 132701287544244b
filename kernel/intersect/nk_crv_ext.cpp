// nk_crv_ext: pieces that continue a curve beyond one end by a length, as
// the end span's polynomial or as the circle of the end curvature. Only the
// piece is returned, its parameter continuing the curve's.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_intersect.h"
#include "kernel/objects/nk_api.h"
#include "kernel/intersect/nk_isect_crv.h"

#include <cmath>

// Takes a spline out of whatever ring it is in.
static void unlink_bs(NK_SPLINE* bs)
{
    // A spline with a null or self-pointing next has no neighbours to rejoin. Either way it ends
    // as a ring of one, so a second call changes nothing.
    if (bs->next && bs->next != bs) {
        bs->prev->next = bs->next;
        bs->next->prev = bs->prev;
    }
    bs->next = bs->prev = bs;
}

// A bare spline serves as its own first and last span. For a curve, the splines form a ring from
// bs0, so the last one is bs0->prev, with bs0 itself used when prev is null.
static NK_SPLINE* end_spline(void* crv, int end)
{
    if (nk_ob_rec(crv) == NK_SPLINE_ID)
        return (NK_SPLINE*)crv;
    NK_CURVE* c = (NK_CURVE*)crv;
    if (!c->bs0)
        return nullptr;
    return end ? (c->bs0->prev ? c->bs0->prev : c->bs0) : c->bs0;
}

static int check_piece(NK_SPLINE** piece)
{
    return nk_api_check_out((void**)piece);
}

int nk_crv_ext_poly(NK_CURVE* crv, double length, int end, NK_SPLINE** piece)
{
    if (!piece)
        return -1;
    *piece = nullptr;
    if (!crv)
        return -2;
    // Negating the comparison makes a NaN length fail here too.
    if (!(length > 1e-10))
        return -3;
    const int rec = nk_ob_rec(crv);
    if (rec != NK_CURVE_ID && rec != NK_SPLINE_ID)
        return -2;
    double dom[2];
    if (nk_domain(crv, dom) != 0 || !(dom[0] < dom[1]))
        return -4;
    const double te = end ? dom[1] : dom[0];
    double P[NK_MAX_DIM], D[NK_MAX_DIM];
    const int dim = nk_dim(crv);
    if (dim < 1 || dim > NK_MAX_DIM)
        return -5;
    if ((end ? nk_eval1_1_l(te, crv, P, D) : nk_eval1_1(te, crv, P, D)) < 0)
        return -5;
    const double speed = nk_v_len(D, dim);
    if (!(speed > 0x1p-52) || !std::isfinite(speed))
        return -6;
    // Length becomes a parameter step through the speed at the end: length 2 at speed 4 gives dt
    // 0.5. The piece's true arc length matches only as far as the speed stays constant beyond te.
    const double dt = length / speed;
    NK_SPLINE* src = end_spline(crv, end);
    // Extending and splitting alter the spline, so they are done on a copy and the caller's curve
    // stays as it was.
    NK_SPLINE* work = src ? nk_bs_copy(src, nullptr, nullptr) : nullptr;
    if (!work)
        return end ? -10 : -9;
    if (end) {
        if (!nk_bs_ext_end(work, te + dt)) {
            nk_bs_free(&work);
            return -7;
        }
        // After the split, work holds the part beyond te, which is the piece. The part before te
        // is unlinked first, so freeing it leaves no dangling neighbour in work.
        NK_SPLINE* before = nk_bs_split_at(work, te);
        if (before && before != work) {
            unlink_bs(before);
            nk_bs_free(&before);
        } else if (before == work || !before) {
            nk_bs_free(&work);
            return -9;
        }
        *piece = work;
    } else {
        if (!nk_bs_ext_start(work, te - dt)) {
            nk_bs_free(&work);
            return -8;
        }
        // Here the roles swap: the part before te is the piece, and work, the original span, is
        // freed.
        NK_SPLINE* before = nk_bs_split_at(work, te);
        if (!before || before == work) {
            nk_bs_free(&work);
            return -9;
        }
        unlink_bs(before);
        nk_bs_free(&work);
        *piece = before;
    }
    unlink_bs(*piece);
    nk_ob_rebox(*piece);
    return check_piece(piece);
}

int nk_crv_ext_arc(void* crv, double length, int end, NK_SPLINE** piece)
{
    if (!piece)
        return -1;
    *piece = nullptr;
    if (!crv || length == 0.0)
        return -2;
    if (!(length > 1e-10))
        return -3;
    double dom[2];
    if (nk_domain(crv, dom) != 0 || nk_dim(crv) != 3)
        return -4;
    const double te = end ? dom[1] : dom[0];
    double P[3], T[3], K[3];
    if (nk_tan_crvtr1(te, crv, end ? -1 : 1, P, T, K) < 0)
        return -4;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(P[i]) || !std::isfinite(T[i]) || !std::isfinite(K[i]))
            return -4;
    const double k = nk_v_len(K, 3);
    NK_SPLINE* bs = nullptr;
    if (k > 0.0) {
        // The turning angle is arc length times curvature: length 3 at curvature 0.5 turns 1.5
        // radians. At a full turn E would fall back on P, and three points would no longer fix the
        // arc.
        double th = length * k;
        if (th >= 2.0 * M_PI)
            return -8;
        // A negative angle flips the sine terms but not the cosine ones, so the points run
        // backwards along T while still bending towards K.
        if (!end)
            th = -th;
        double M[3], E[3];
        for (int i = 0; i < 3; ++i) {
            // RT and RN are the tangent and the normal scaled to the radius 1/k; K has length k,
            // hence the division by k squared.
            const double RT = T[i] / k, RN = K[i] / (k * k);
            M[i] = P[i] + std::sin(th / 2) * RT + (1 - std::cos(th / 2)) * RN;
            E[i] = P[i] + std::sin(th) * RT + (1 - std::cos(th)) * RN;
        }
        int code = 0;
        // The points are passed in order of rising parameter, so at the start the arc runs from E
        // to P.
        bs = end ? nk_bs_arc_3pt(P, M, E, 3, &code) : nk_bs_arc_3pt(E, M, P, 3, &code);
        if (!bs || code != 0) {
            if (bs)
                nk_bs_free(&bs);
            return -6;
        }
    } else {
        double E[3];
        for (int i = 0; i < 3; ++i)
            E[i] = end ? P[i] + length * T[i] : P[i] - length * T[i];
        bs = end ? nk_bs_line(P, E, 3) : nk_bs_line(E, P, 3);
        if (!bs)
            return -7;
    }
    // The parameter interval is as wide as the length itself, whatever the curve's speed at te,
    // unlike the step in nk_crv_ext_poly.
    if (end)
        nk_bs_reparam(bs, te, te + length);
    else
        nk_bs_reparam(bs, te - length, te);
    *piece = bs;
    return check_piece(piece);
}
