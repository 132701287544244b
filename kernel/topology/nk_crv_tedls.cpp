// nk_crv_tedls: a curve lying on a face (given in the face's parameter
// space, in 3-D, or both) cut at its crossings with the face's boundary;
// every inside piece becomes a new tedge in a ring of NK_TEDL records.
#include "kernel/objects/nk_o_recring.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_intersect.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/topology/nk_face_pt.h"
#include "src/nk/nk_fit_edge.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/objects/nk_te_misc.h"

#include <cmath>
#include <vector>

namespace {

const double kKnotTol = 1e-10;
const long kRingLimit = 1000000;
const int kSamples = 64;

std::vector<NK_CFXD*> events_of(NK_CFXD* ring)
{
    return nk_rec_ring_vec(ring, kRingLimit);
}

NK_CURVE* crv_of_bs(NK_SPLINE* bs)
{
    return bs ? nk_bs_to_crv(bs) : nullptr;
}

// Distance of P from the surface (nearest point by global inversion);
// -1 when none is found.
double srf_gap(NK_SURFACE* srf, const double* P, double* uv)
{
    int e = 0;
    double S[3];
    if (!nk_srf_pt_global(srf, P, uv, &e) || e || nk_eval_srf_pt(uv[0], uv[1], srf, S) < 0)
        return -1.0;
    return nk_v_dist(P, S, 3);
}

bool on_srf(NK_CURVE* crv, NK_SURFACE* srf, double t, double tol, double* uv)
{
    double P[3], w[2];
    if (nk_eval_crv_pt(t, crv, P) < 0)
        return false;
    const double g = srf_gap(srf, P, uv ? uv : w);
    return g >= 0.0 && g <= tol;
}

// The surface's parameter box, its low and high corners, and which
// directions are closed; false for a surface without nodes.
struct SrfBox {
    double lo[2], hi[2];
    int closed[2];
};

bool srf_box(const NK_SURFACE* srf, SrfBox* b)
{
    if (!srf->node0 || !srf->noden)
        return false;
    *b = {{*srf->node0->u, *srf->node0->v},
          {*srf->noden->u, *srf->noden->v},
          {srf->formu, srf->formv}};
    return true;
}

// 1 when the pcurve point at tp lies on a seam of the face's closed
// surface (within near times its period) with the face on both sides of
// it: points just off the seam on either side are inside the face.
bool seam_inside(NK_FACE* face, NK_CURVE* pcrv, double tp, double near)
{
    double uv[2];
    SrfBox sb;
    if (!srf_box(face->srf, &sb) || nk_eval_crv_pt(tp, pcrv, uv) < 0)
        return false;
    const double* lo = sb.lo;
    const double* hi = sb.hi;
    for (int k = 0; k < 2; ++k) {
        const double period = hi[k] - lo[k];
        if (!sb.closed[k] || !(period > 0.0) ||
            std::fmin(std::fabs(uv[k] - lo[k]), std::fabs(uv[k] - hi[k])) > near * period)
            continue;
        bool both = true;
        for (const double off : {lo[k] + 1e-6 * period, hi[k] - 1e-6 * period}) {
            double q[2] = {uv[0], uv[1]};
            q[k] = off;
            int on = 0;
            both = both && nk_q_uv_in_bnds(q[0], q[1], face->bnd0, &on) == 1 && !on;
        }
        if (both)
            return true;
    }
    return false;
}

// 1 for a tedge along a seam of its face: its twin bounds the same face.
bool seam_te(NK_TEDGE* te, NK_FACE* face)
{
    return te && te->twin && te->twin != te && nk_te_face(te->twin) == face &&
           nk_te_face(te) == face;
}

// 1 for a crossing of a seam tedge with the face on both sides that lies
// off the seam (the curve came within the tolerance of the seam and turned
// back): no end of a piece.
bool near_seam_only(const NK_CFXD* c, NK_FACE* face)
{
    SrfBox sb;
    if (c->from != 1 || c->to != 1 || !seam_te(c->te, face) || !srf_box(face->srf, &sb))
        return false;
    for (int k = 0; k < 2; ++k) {
        const double period = sb.hi[k] - sb.lo[k];
        if (sb.closed[k] &&
            std::fmin(std::fabs(c->uv[k] - sb.lo[k]), std::fabs(c->uv[k] - sb.hi[k])) <=
                kKnotTol * period)
            return false;
    }
    return true;
}

// Moves an end of a pcurve piece onto the crossing's point on the tedge's
// pedge; not when that point is the same surface point on the other side
// of a seam (as where a run along a seam meets the seam's tedge), which
// would bend the piece across the whole domain.
bool snap_pc_end(NK_CURVE* pc, int end, double snap, const double* uve, NK_SURFACE* srf)
{
    double d[2], uv[2];
    SrfBox sb;
    if (nk_crv_domain(pc, d) != 0 || nk_eval_crv_pt(d[end], pc, uv) < 0 || !srf_box(srf, &sb))
        return false;
    for (int k = 0; k < 2; ++k)
        if (sb.closed[k] && std::fabs(uve[k] - uv[k]) > 0.5 * (sb.hi[k] - sb.lo[k]))
            return false;
    return nk_crv_snap_end(pc, end, snap, uve) != 0;
}

} // namespace

int nk_crv_snap_end(NK_CURVE* crv, int end, double tol, const double* P)
{
    double d[2], Q[3] = {};
    if (!crv || !crv->bs0 || nk_crv_domain(crv, d) != 0 || nk_eval_crv_pt(d[end], crv, Q) < 0)
        return 0;
    const int dim = crv->dim < 3 ? crv->dim : 3;
    if (tol > 0.0 && nk_v_dist(P, Q, dim) < tol)
        return 0;
    NK_SPLINE* bs = end == 0 ? crv->bs0 : crv->bs0->prev;
    if (nk_bs_clamp(bs, end == 0 ? -1 : 1) != 0)
        return 0;
    NK_NODE* n = end == 0 ? bs->node0 : nk_bs_tail_node(bs);
    if (!n || !n->Pw)
        return 0;
    const double w = bs->rat == -1 ? n->Pw[bs->dim] : 1.0;
    for (int c = 0; c < dim; ++c)
        n->Pw[c] = P[c] * w;
    nk_ob_rebox(bs);
    nk_set_crv_box(crv);
    return 1;
}

int nk_crv_srf_next_piece(NK_CURVE* crv, NK_SURFACE* srf, double tol, double* ta, double* tb,
                          double* uva, double* uvb)
{
    double d[2];
    if (!crv || !srf || nk_crv_domain(crv, d) != 0 || *ta >= d[1] - kKnotTol)
        return 0;
    const double a = std::fmax(*ta, d[0]);
    const double step = (d[1] - a) / kSamples;
    // The first sample on the surface, then the last one of its run.
    // A search going on after a piece skips the end of that piece first.
    int i0 = 0;
    if (*ta > d[0] + kKnotTol)
        while (i0 <= kSamples && on_srf(crv, srf, a + i0 * step, tol, nullptr))
            ++i0;
    int first = -1, last = -1;
    for (int i = i0; i <= kSamples; ++i) {
        const bool on = on_srf(crv, srf, a + i * step, tol, nullptr);
        if (on && first < 0)
            first = i;
        if (on)
            last = i;
        else if (first >= 0)
            break;
    }
    if (first < 0)
        return 0;
    // The run's ends refined by bisection against the neighbouring samples.
    double lo = a + first * step, hi = lo;
    if (first > 0) {
        double out = lo - step;
        for (int k = 0; k < 40; ++k) {
            const double m = 0.5 * (out + lo);
            (on_srf(crv, srf, m, tol, nullptr) ? lo : out) = m;
        }
    }
    hi = a + last * step;
    if (last < kSamples) {
        double out = hi + step;
        for (int k = 0; k < 40; ++k) {
            const double m = 0.5 * (hi + out);
            (on_srf(crv, srf, m, tol, nullptr) ? hi : out) = m;
        }
    }
    if (hi - lo <= kKnotTol)
        return 0;
    if (!on_srf(crv, srf, lo, tol, uva) || !on_srf(crv, srf, hi, tol, uvb))
        return 0;
    *ta = lo;
    *tb = hi;
    return 1;
}

NK_CFXD* nk_pcrv_face_events(NK_FACE* face, NK_CURVE* pcrv, NK_CURVE* crv3d, double tol)
{
    NK_CFXD* all = nullptr;
    NK_BOUNDARY* b = face->bnd0;
    for (long i = 0; b && i < kRingLimit; ++i) {
        NK_TEDGE* te = b->te0;
        for (long j = 0; te && j < kRingLimit; ++j) {
            NK_CFXD* ring = nk_cfx_te(pcrv, crv3d, te, tol);
            if (ring)
                nk_cfx_merge(&ring, &all, pcrv, face->srf, tol);
            nk_cfxd_free_ring(&ring);
            te = te->next;
            if (te == b->te0)
                break;
        }
        b = b->next;
        if (b == face->bnd0)
            break;
    }
    double dp[2], d3[2];
    if (nk_crv_domain(pcrv, dp) != 0)
        return all;
    if (!crv3d || nk_crv_domain(crv3d, d3) != 0) {
        d3[0] = dp[0];
        d3[1] = dp[1];
    }
    const double near = nk_tol.sqrt_eps;
    double uv[2] = {}, P[3] = {};
    if (all && std::fabs(all->tp - dp[0]) <= near) {
        all->from = -2;
    } else if (all && all->from == 5) {
        all->from = -3;
    } else {
        nk_eval_crv_pt(dp[0], pcrv, uv);
        if (crv3d)
            nk_eval_crv_pt(d3[0], crv3d, P);
        NK_CFXD* s = nk_cfxd_new(&all, face, nullptr, d3[0], P, dp[0], uv, 99999.0, nullptr,
                                 99999.0, nullptr, 99999.0, nullptr, 0.0, 0.0, -3, 1, 0);
        // Appended at the ring's end, it becomes its head: the first event.
        if (s)
            all = s;
    }
    if (!all)
        return nullptr;
    NK_CFXD* last = all->prev;
    if (std::fabs(last->tp - dp[1]) <= near && last != all) {
        last->to = 2;
    } else if (last->to == 5) {
        last->to = 3;
    } else {
        nk_eval_crv_pt(dp[1], pcrv, uv);
        if (crv3d)
            nk_eval_crv_pt(d3[1], crv3d, P);
        nk_cfxd_new(&all, face, nullptr, d3[1], P, dp[1], uv, 99999.0, nullptr, 99999.0, nullptr,
                    99999.0, nullptr, 0.0, 0.0, 1, 3, 0);
    }
    nk_cfx_classify(all, pcrv, face);
    // A run along the boundary that follows a seam with the face on both
    // sides lies inside the face, not on its edge. A run that only comes
    // within the tolerance of the seam, from one side, is judged along the
    // seam's tedges too: it is inside as well (left out, a piece of the
    // curve near the seam would be lost).
    // (Sampled at three places: one may fall on a corner of the domain,
    // where both seams meet.)
    for (NK_CFXD* p = all; p->next != all; p = p->next) {
        const double a = p->tp, b = p->next->tp;
        const double near = seam_te(p->te, face) && seam_te(p->next->te, face) ? 0.25 : kKnotTol;
        for (const double f : {0.5, 0.3, 0.7})
            if (p->to == 0 && seam_inside(face, pcrv, a + f * (b - a), near))
                p->to = p->next->from = 1;
    }
    return all;
}

NK_TEDL* nk_events_tedls(NK_CFXD* events, NK_FACE* face, NK_CURVE* pcrv, NK_CURVE* crv3d,
                         double tol, int flag, int* err)
{
    NK_TEDL* out = nullptr;
    const double snap = nk_tol.eps10;
    const std::vector<NK_CFXD*> ev = events_of(events);
    for (size_t i = 0; i + 1 < ev.size(); ++i) {
        NK_CFXD* p = ev[i];
        // A curve that only comes near a seam goes on across the place.
        size_t j = i + 1;
        while (p->to == 1 && j + 1 < ev.size() && near_seam_only(ev[j], face))
            ++j;
        NK_CFXD* q = ev[j];
        if (p->to != 1 || q->tp - p->tp <= kKnotTol)
            continue;
        i = j - 1;
        NK_CURVE* pc = nk_crv_sub(pcrv, p->tp, q->tp);
        if (!pc) {
            *err = 1;
            continue;
        }
        bool snapped = false;
        if (p->te)
            snapped |= snap_pc_end(pc, 0, snap, p->uve, face->srf);
        if (q->te)
            snapped |= snap_pc_end(pc, 1, snap, q->uve, face->srf);
        NK_CURVE* ec = nullptr;
        if (crv3d && !snapped)
            ec = nk_crv_sub(crv3d, p->t, q->t);
        if (!ec || (!flag && snapped)) {
            nk_free_crv(&ec);
            NK_SPLINE* bs = nullptr;
            double dd[2];
            nk_crv_domain(pc, dd);
            nk_fit_edge(pc, face->srf, dd[0], nullptr, nullptr, dd[1], nullptr, nullptr, tol, 7,
                        &bs);
            ec = crv_of_bs(bs);
        }
        if (!ec) {
            *err = 1;
            nk_free_crv(&pc);
            continue;
        }
        if (p->te)
            nk_crv_snap_end(ec, 0, snap, p->Q);
        if (q->te)
            nk_crv_snap_end(ec, 1, snap, q->Q);
        nk_crv_reparam(ec, p->tp, q->tp);
        NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, ec, tol, 0, -1, 0, pc, tol, nullptr);
        if (!te) {
            nk_free_crv(&ec);
            nk_free_crv(&pc);
            *err = 1;
            continue;
        }
        NK_TEDL* r = nk_bld_tedl(out, out ? out->prev : nullptr, 0, 0, te, 1, 1, 0, 0);
        if (!r) {
            nk_free_te(&te);
            *err = 1;
            continue;
        }
        if (!out)
            out = r;
        r->eonf0 = r->eonf1 = 1;
        r->ote0 = p->te;
        r->pe_t0 = p->te_tp;
        r->t0 = p->te_t;
        r->tw_t0 = p->tw;
        r->tw_uv0[0] = p->uvw[0];
        r->tw_uv0[1] = p->uvw[1];
        r->ote1 = q->te;
        r->pe_t1 = q->te_tp;
        r->t1 = q->te_t;
        r->tw_t1 = q->tw;
        r->tw_uv1[0] = q->uvw[0];
        r->tw_uv1[1] = q->uvw[1];
    }
    return out;
}

NK_TEDL* nk_pcrv_tedls(NK_FACE* face, NK_CURVE* pcrv, double tol, NK_CURVE* crv3d, int flag,
                       int* err)
{
    NK_CFXD* events = nk_pcrv_face_events(face, pcrv, crv3d, tol);
    NK_TEDL* out = events ? nk_events_tedls(events, face, pcrv, crv3d, tol, flag, err) : nullptr;
    nk_cfxd_free_ring(&events);
    return out;
}

NK_TEDL* nk_crv_face_tedls(NK_FACE* face, NK_CURVE* pcrv, NK_CURVE* crv3d, double tol, int flag,
                           int* err)
{
    int e = 0;
    int* ep = err ? err : &e;
    *ep = 0;
    if (!face || !face->srf || (!pcrv && !crv3d)) {
        *ep = 1;
        return nullptr;
    }
    NK_CURVE* pc = pcrv ? nk_crv_copy(pcrv, nullptr) : nullptr;
    NK_CURVE* ec = crv3d ? nk_crv_copy(crv3d, nullptr) : nullptr;
    tol = std::fmax(tol, 1e-6);
    if (!ec)
        tol *= 0.25;
    NK_TEDL* out = nullptr;
    if (pc && ec) {
        out = nk_pcrv_tedls(face, pc, tol, ec, 1, ep);
    } else if (pc) {
        double d[2];
        NK_SPLINE* bs = nullptr;
        if (nk_crv_domain(pc, d) == 0)
            nk_fit_edge(pc, face->srf, d[0], nullptr, nullptr, d[1], nullptr, nullptr, tol, 10,
                        &bs);
        ec = crv_of_bs(bs);
        if (!ec)
            *ep = 1;
        else
            out = nk_pcrv_tedls(face, pc, tol, ec, 0, ep);
    } else {
        // Piece by piece along the part of the 3-D curve on the surface.
        double d[2];
        nk_crv_domain(ec, d);
        double ta = d[0], tb = d[0], prev_end = d[0] - 1.0;
        double uva[2], uvb[2], prev_uv[2] = {};
        for (long i = 0; i < kRingLimit; ++i) {
            if (!nk_crv_srf_next_piece(ec, face->srf, tol, &ta, &tb, uva, uvb))
                break;
            if (std::fabs(ta - prev_end) <= kKnotTol) {
                uva[0] = prev_uv[0];
                uva[1] = prev_uv[1];
            }
            NK_CURVE* piece = nk_crv_sub(ec, ta, tb);
            NK_SPLINE* bs = nullptr;
            if (piece)
                nk_fit_pedge(face->srf, piece, ta, uva, nullptr, tb, uvb, nullptr, tol, 10, &bs);
            NK_CURVE* pp = crv_of_bs(bs);
            if (pp && !flag) {
                NK_SPLINE* eb = nullptr;
                nk_fit_edge(pp, face->srf, ta, nullptr, nullptr, tb, nullptr, nullptr, tol, 10,
                            &eb);
                nk_free_crv(&piece);
                piece = crv_of_bs(eb);
            }
            if (pp && piece) {
                int pe = 0;
                nk_tedls_append(&out, nk_pcrv_tedls(face, pp, tol, piece, flag, &pe));
                if (pe)
                    *ep = 1;
            } else {
                *ep = 1;
            }
            nk_free_crv(&pp);
            nk_free_crv(&piece);
            prev_end = tb;
            prev_uv[0] = uvb[0];
            prev_uv[1] = uvb[1];
            if (tb >= d[1] - kKnotTol)
                break;
            ta = tb;
        }
    }
    nk_free_crv(&pc);
    nk_free_crv(&ec);
    return out;
}
