// nk_xff_tedls: the NK_TEDL record, one new trimmed edge of a face-face
// intersection kept in a ring per face, its builder and its freers, and the
// rings made from the branches of a surface-surface intersection.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_isect_crv.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/objects/nk_q_tol.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

NK_TEDL* nk_bld_tedl(NK_TEDL* next, NK_TEDL* prev, int V_id0, int V_id1, NK_TEDGE* te,
                     int ff_tan0, int ff_tan1, int lhs, int rhs)
{
    // One given neighbour stands for both: right for a ring of one.
    if (next && !prev)
        prev = next;
    else if (prev && !next)
        next = prev;
    NK_TEDL* r = (NK_TEDL*)nk_mem_alloc(sizeof(NK_TEDL));
    if (!r)
        return nullptr;
    *r = NK_TEDL{};
    r->V_id0 = V_id0;
    r->V_id1 = V_id1;
    r->te = te;
    r->ff_tan0 = ff_tan0;
    r->ff_tan1 = ff_tan1;
    r->lhs = lhs;
    r->rhs = rhs;
    if (!next) {
        r->next = r->prev = r;
        return r;
    }
    r->next = next;
    r->prev = prev;
    next->prev = r;
    prev->next = r;
    return r;
}

int nk_free_tedl(NK_TEDL** tedl)
{
    if (!tedl || !*tedl)
        return 0;
    NK_TEDL* r = *tedl;
    if (r->next && r->next != r)
        r->next->prev = r->prev;
    if (r->prev && r->prev != r)
        r->prev->next = r->next;
    nk_free_te(&r->te);
    nk_mem_free((void**)tedl, sizeof(NK_TEDL));
    return 0;
}

void nk_free_tedls(NK_TEDL** ring)
{
    if (!ring || !*ring)
        return;
    // Open the ring first, then free along the chain.
    NK_TEDL* r = *ring;
    if (r->prev)
        r->prev->next = nullptr;
    while (r) {
        NK_TEDL* next = r->next;
        r->prev = nullptr;
        r->next = nullptr;
        nk_free_tedl(&r);
        r = next;
    }
}

namespace {

// The curve runs the other way over its own domain.
void crv_turn(NK_CURVE* c)
{
    if (!c)
        return;
    nk_crv_rev(c);
    nk_crv_flip_domain(c);
}

}  // namespace

void nk_tedls_rev(NK_TEDL* ringA, NK_TEDL* ringB)
{
    if (!ringA || !ringB)
        return;
    NK_TEDL* a = ringA;
    NK_TEDL* b = ringB;
    do {
        NK_TEDGE* ta = a->te;
        NK_TEDGE* tb = b->te;
        crv_turn(ta && ta->edge ? ta->edge : tb ? tb->edge : nullptr);
        if (ta)
            crv_turn(ta->pedge);
        if (tb)
            crv_turn(tb->pedge);
        std::swap(a->V_id0, a->V_id1);
        std::swap(a->ff_tan0, a->ff_tan1);
        b->V_id0 = a->V_id0;
        b->V_id1 = a->V_id1;
        b->ff_tan0 = a->ff_tan0;
        b->ff_tan1 = a->ff_tan1;
        a = a->next;
        b = b->next;
    } while (a && b && a != ringA && b != ringB);
}

namespace {

// The tolerance each step of a traced branch is fitted to (at most the
// intersection's own): 1e-4 where both faces are at least of unit size,
// else the distance tolerance. The step error compares the 3-D piece with
// each surface at the same parameter, so it also counts the pieces'
// differing speeds: at 1e-4 the fitted edges of unit-sized faces lie within
// about 1e-6 of both surfaces (crossing cylinders: 3e-7), and each further
// tenth costs about ten times the time (the distance tolerance everywhere
// made the contacts of solids of size 30 three times slower to intersect and
// to measure). On smaller faces 1e-4, or 1e-4 of the face's size, is too
// coarse: a loop of a thin cylinder all but touching a thick one at scale
// 0.03 was fitted 4e-5 off the thin wall (the volume 5e-4 off) and, at
// 4e-6, 2e-6 of the volume off.
const double kBranchFitTol = 1e-4;

// The smaller of the two faces' box diagonals; -1 where a face has no box.
double smaller_face_size(NK_FACE* fA, NK_FACE* fB)
{
    double size = -1;
    for (NK_FACE* f : {fA, fB}) {
        const NK_MMBOX* box = nk_ob_box(f);
        if (!box || !box->min || !box->max)
            return -1;
        const double d = nk_v_dist(box->min, box->max, 3);
        size = size < 0 ? d : std::min(size, d);
    }
    return size;
}

double branch_fit_tol(NK_FACE* fA, NK_FACE* fB)
{
    return smaller_face_size(fA, fB) >= 1 ? kBranchFitTol : nk_tol.dist;
}

// The farthest a branch's fitted curves may lie from either surface where
// both faces are at least of unit size: a share of the smaller face's size
// (a thousandth), never less than ten times the tolerance its steps are
// refined to (branch_fit_tol), at most the face-face tolerance. The volume
// a fitted edge beside the true crossing swaps grows faster than its
// distance: a cylinder through a tube of its own section, 1e-6 off the tube
// along the meridian circle, gave edges up to 1.1e-3 off at unit size whose
// faces were right to 5e-7 of the volume, and edges 7e-3 and 9e-3 off
// (chords carried a whole step across the band where the surfaces all but
// touch) whose faces were 2e-5 to 8e-5 of it off. On smaller faces the
// bound is a hundredth of the smaller face's size whatever the share, at
// most the face-face tolerance: their steps are refined to the distance
// tolerance, itself a large part of such faces, and where the surfaces all
// but touch the steps cannot be split nearer; the thousandth refused 8 to
// 10 in 60 placements of that cylinder at scale 0.03 (edges about 1e-3
// off, volumes right) and mended none. The face-face tolerance alone, a
// fixed length, let an edge of a cone across a star prism stuck a seventh
// of the cone's radius off pass below scale 0.175 (the intersection 0.9 %
// short) and be dropped from 0.18 up.
double fit_reach(NK_FACE* fA, NK_FACE* fB, double ftol, double share = 1e-3)
{
    const double btol = branch_fit_tol(fA, fB);
    const double size = smaller_face_size(fA, fB);
    if (size < 0)
        return ftol;
    if (btol < kBranchFitTol)
        return std::min(ftol, 1e-2 * size);
    return std::min(ftol, std::max(share * size, 10 * btol));
}

// The share of the smaller face's size a step of a traced branch may stay
// off the surfaces where it cannot be split (no split point found at any
// place tried along it, the surfaces tangent there), as fit_reach's: a
// tenth of the fitted curves' share. Such a step runs across a band where
// the surfaces all but touch, and its ends need not lie on one crossing: a
// cylinder through a tube of its own section, 1e-6 off, had a branch run
// from a point where the cylinder's seam line touches the tube (within
// 3e-7, not crossing it) a whole step across the band to the crossing, a
// chord 3e-3 inside both surfaces, within the fitted curves' reach on
// faces of size 3.8; the intersection came out 6e-5 of its volume off.
// Lost, the branch leaves the crossing's other pieces to close the cut
// (that case then came out right). At size 30 steps left 1e-3 and 4e-3 off,
// within this share (1.1e-2 there), gave the right volume.
const double kStuckShare = 1e-4;

// The tolerance the branches' curves (the 3-D curve and both parameter
// curves) are fitted to by the intersection's conversion, at most the
// intersection's own. It sets the accuracy of the result rather than the
// face-face tolerance: at 1e-6 the edges of a torus cut by a plane lay up
// to 6e-7 off the torus and small results came out 2e-6 off in volume; at
// 1e-7 they lie within 1e-7 (1e-8 is not needed). With space curves fitted
// through their middle samples 1e-7 costs a torus cut by a box about an
// eighth more than 1e-6, two crossing cones about a third.
const double kEdgeFitTol = 1e-7;

// The vertex id an end point of a branch carries: the crossing record's id
// where the branch was cut at a face boundary, or the contact's id where
// branches cross inside the faces (their start points carry the id the
// contact was numbered with), else none.
int end_vid(const NK_XSS_PT* p)
{
    if (!p || p->tag <= 0)
        return 0;
    return p->code == 3 || p->code == -3 || p->inner == 1 ? p->tag : 0;
}

// The tangency code of an end: 2 or -2 on a side of a surface's domain,
// 0 for a traced point or a branch start at a crossing.
int end_tan(const NK_XSS_PT* p)
{
    return p && p->inner != 1 && (p->code == 2 || p->code == -2) ? p->code : 0;
}

// Appends a record (a ring of one) at the end of a ring.
void ring_append(NK_TEDL** ring, NK_TEDL* r)
{
    if (!*ring) {
        *ring = r;
        return;
    }
    NK_TEDL* last = (*ring)->prev;
    last->next = r;
    r->prev = last;
    r->next = *ring;
    (*ring)->prev = r;
}

// A point of a branch being refined: position, unit tangent and both
// surfaces' parameters with the parameter directions that follow it.
struct BranchPt {
    double P[3], T[3], uvA[2], duvA[2], uvB[2], duvB[2];
    int code;
};

BranchPt branch_pt(const NK_XSS_PT* p)
{
    BranchPt b{};
    nk_v_copy(p->P, b.P, 3);
    nk_v_copy(p->T, b.T, 3);
    b.uvA[0] = p->grpA.u, b.uvA[1] = p->grpA.v, b.duvA[0] = p->grpA.du, b.duvA[1] = p->grpA.dv;
    b.uvB[0] = p->grpB.u, b.uvB[1] = p->grpB.v, b.duvB[0] = p->grpB.du, b.duvB[1] = p->grpB.dv;
    b.code = p->code;
    return b;
}

// The parameter direction (du, dv) whose image Su du + Sv dv is nearest T.
bool param_dir(const double* Su, const double* Sv, const double* T, double* duv)
{
    const double a = nk_v_dot(Su, Su, 3), b = nk_v_dot(Su, Sv, 3), c = nk_v_dot(Sv, Sv, 3);
    const double d = a * c - b * b;
    if (!(std::fabs(d) > 1e-30 * (a * c)))
        return false;
    const double r = nk_v_dot(Su, T, 3), q = nk_v_dot(Sv, T, 3);
    duv[0] = (c * r - b * q) / d;
    duv[1] = (a * q - b * r) / d;
    return true;
}

// The intersection point between p and q on the plane through the step's
// Hermite piece at the part `at` of its parameter normal to the chord,
// started from the parameter pieces there. False where the iteration does
// not settle, the surfaces are tangent there or the point lies off the
// step.
bool mid_point(const BranchPt& p, const BranchPt& q, NK_CURVE* crv, NK_CURVE* pa, NK_CURVE* pb,
               NK_SURFACE* sA, NK_SURFACE* sB, double at, BranchPt* m)
{
    double X[3], uvA[3] = {0, 0, 0}, uvB[3] = {0, 0, 0}, D[3];
    if (nk_eval_crv_pt(at, crv, X) < 0 || nk_eval_crv_pt(at, pa, uvA) < 0 ||
        nk_eval_crv_pt(at, pb, uvB) < 0)
        return false;
    nk_v_sub(q.P, p.P, D, 3);
    const double chord = nk_v_len(D, 3);
    const double guessA[2] = {uvA[0], uvA[1]}, guessB[2] = {uvB[0], uvB[1]};
    if (!(chord > 0) || nk_ss_pt_on_plane(sA, sB, uvA, uvB, X, D, 1e-3 * nk_tol.dist) <= 0)
        return false;
    // The point must stay between the ends: a jump to another branch or
    // across a seam is refused.
    if (nk_v_dist(uvA, guessA, 2) > nk_v_dist(p.uvA, q.uvA, 2) ||
        nk_v_dist(uvB, guessB, 2) > nk_v_dist(p.uvB, q.uvB, 2))
        return false;
    double PA[3], SuA[3], SvA[3], PB[3], SuB[3], SvB[3], NA[3], NB[3], T[3];
    if (nk_eval_srf_d1(uvA[0], uvA[1], sA, PA, SuA, SvA) < 0 ||
        nk_eval_srf_d1(uvB[0], uvB[1], sB, PB, SuB, SvB) < 0)
        return false;
    nk_v_cross(SuA, SvA, NA);
    nk_v_cross(SuB, SvB, NB);
    nk_v_cross(NA, NB, T);
    // The point lies on both surfaces whatever their angle; only the
    // tangent needs them apart. Near a contact (crossing cylinders a hair
    // off their exact crossing) the surfaces stay within the angle
    // tolerance over a stretch whose length grows with the model: refused
    // there, the steps stayed as long and their error grew with the scale
    // (8e-3 at radius 100) beyond the tolerance.
    const double lt = nk_v_len(T, 3), ln = nk_v_len(NA, 3) * nk_v_len(NB, 3);
    if (!(lt > 0.01 * nk_tol.sin_ang * ln))
        return false;
    const double s = nk_v_dot(T, D, 3) < 0 ? -1.0 / lt : 1.0 / lt;
    for (int k = 0; k < 3; ++k) {
        m->T[k] = T[k] * s;
        m->P[k] = 0.5 * (PA[k] + PB[k]);
    }
    m->uvA[0] = uvA[0], m->uvA[1] = uvA[1], m->uvB[0] = uvB[0], m->uvB[1] = uvB[1];
    m->code = 0;
    return param_dir(SuA, SvA, m->T, m->duvA) && param_dir(SuB, SvB, m->T, m->duvB);
}

// The points strictly between p and q that bring each Hermite step of the
// branch within tol, appended to out in order. Depth and count are bounded.
// A step is split at its middle, or where no split point is found there, at
// a third or two thirds of it: a step whose middle falls on a double point
// of the crossing (a cylinder through a tube of its own section, 1e-6 off,
// the step symmetric about the point where the crossing passes the tube's
// bottom) was never split, and its chord lay 1.2e-3 off both surfaces at
// size 30 (the intersection 1.5e-6 of its volume off). stuck: the largest
// error of a step left beyond tol, raised.
void refine_step(const BranchPt& p, const BranchPt& q, NK_SURFACE* sA, NK_SURFACE* sB,
                 const double* domA, const double* domB, double tol, int depth,
                 std::vector<BranchPt>& out, double* stuck)
{
    NK_CURVE *crv = nullptr, *pa = nullptr, *pb = nullptr;
    double eC = 0, eA = 0, eB = 0;
    if (nk_xss_step_crvs(p.P, p.T, q.P, q.T, p.uvA, p.duvA, q.uvA, q.duvA, p.uvB, p.duvB, q.uvB,
                         q.duvB, sB, sA, domA, domB, tol, &crv, &pa, &pb, &eC, &eA, &eB) != 0)
        return;
    BranchPt m{};
    bool split = false;
    if (eC > tol && depth < 12 && out.size() < 4096)
        for (double at : {0.5, 1.0 / 3, 2.0 / 3})
            if ((split = mid_point(p, q, crv, pa, pb, sA, sB, at, &m)))
                break;
    nk_free_crv(&crv);
    nk_free_crv(&pa);
    nk_free_crv(&pb);
    if (!split) {
        if (eC > tol)
            *stuck = std::max(*stuck, eC);
        return;
    }
    refine_step(p, m, sA, sB, domA, domB, tol, depth + 1, out, stuck);
    out.push_back(m);
    refine_step(m, q, sA, sB, domA, domB, tol, depth + 1, out, stuck);
}

// The branch first .. last as a chain of fresh points whose steps each fit
// within tol (the marched chain's steps split where they do not; stuck, the
// largest error of a step that could not be split, raised), in the
// coding the step fitter reads: each step from a point of code -1 (the
// first keeps its own) to one of code 1 (the last keeps its own). Empty
// when the chain is not a walk of steps.
std::vector<NK_XSS_PT> refined_chain(NK_XSS_PT* first, NK_XSS_PT* last, NK_SURFACE* sA,
                                     NK_SURFACE* sB, double tol, double* stuck)
{
    std::vector<NK_XSS_PT> chain;
    double domA[4], domB[4];
    if (nk_domain(sA, domA) != 0 || nk_domain(sB, domB) != 0)
        return chain;
    std::vector<BranchPt> pts;
    // A branch running along a side of a domain (a seam) touches it at
    // points the tracer marks as leaving (2) and entering (-2) at the same
    // parameters: the branch passes on there like at a step between
    // patches.
    auto one_place = [](const NK_XSS_PT* a, const NK_XSS_PT* b) {
        return std::fabs(a->grpA.u - b->grpA.u) + std::fabs(a->grpA.v - b->grpA.v) +
                   std::fabs(a->grpB.u - b->grpB.u) + std::fabs(a->grpB.v - b->grpB.v) <=
               1e-9;
    };
    size_t guard = 0;
    for (NK_XSS_PT* cur = first; cur && cur->code < 0 && guard < 100000; ++guard) {
        NK_XSS_PT* nx = cur->next;
        if (!nx || nx->code < 0)
            return chain;
        BranchPt p = branch_pt(cur), q = branch_pt(nx);
        if (cur != first)
            p.code = -1;
        if (nx != last)
            q.code = 1;
        std::vector<BranchPt> mids;
        refine_step(p, q, sA, sB, domA, domB, tol, 0, mids, stuck);
        pts.push_back(p);
        for (BranchPt& m : mids) {
            m.code = 1;
            pts.push_back(m);
            m.code = -1;
            pts.push_back(m);
        }
        pts.push_back(q);
        if (nx == last)
            break;
        NK_XSS_PT* on = nx->next;
        const bool step = nx->code == 1 && on && on->code == -1;
        const bool side = nx->code == 2 && on && on->code == -2 && on != last && one_place(nx, on);
        if (!step && !side)
            return chain;
        cur = on;
    }
    chain.resize(pts.size());
    for (size_t k = 0; k < pts.size(); ++k) {
        NK_XSS_PT& c = chain[k];
        const BranchPt& b = pts[k];
        c = NK_XSS_PT{};
        c.code = b.code;
        nk_v_copy(b.P, c.P, 3);
        nk_v_copy(b.T, c.T, 3);
        c.grpA.u = b.uvA[0], c.grpA.v = b.uvA[1], c.grpA.du = b.duvA[0], c.grpA.dv = b.duvA[1];
        c.grpB.u = b.uvB[0], c.grpB.v = b.uvB[1], c.grpB.du = b.duvB[0], c.grpB.dv = b.duvB[1];
        c.next = k + 1 < pts.size() ? &chain[k + 1] : nullptr;
        c.prev = k > 0 ? &chain[k - 1] : nullptr;
    }
    return chain;
}

// One branch as a pair of twin tedges, the face-A one owning the fitted
// 3-D edge, each in a new record (a ring of one): 1, 0 with both NULL for a
// branch of fewer than two points or a failed fit (*err -1 on a stop).
int nk_pseg_tedls(NK_FACE* fA, NK_FACE* fB, NK_XSS_WORK* work, NK_XSS_PSEG* pseg, double ftol,
                  NK_TEDL** tedlA, NK_TEDL** tedlB, int* err)
{
    *tedlA = *tedlB = nullptr;
    NK_XSS_PT* first = pseg ? pseg->pt0 : nullptr;
    NK_XSS_PT* last = pseg ? pseg->pt1 : nullptr;
    if (!first || !last || first == last || !fA->srf || !fB->srf)
        return 0;
    // The intersection's own conversion: the 3-D curve fitted to the
    // tolerance and both parameter curves on its parameter.
    NK_XSS_WORK local = {};
    if (!work) {
        local.srfA = fA->srf;
        local.srfB = fB->srf;
        work = &local;
    }
    NK_CURVE *crv = nullptr, *pa = nullptr, *pb = nullptr;
    double eC = 0, eA = 0, eB = 0;
    const double tol = std::min(ftol, kEdgeFitTol);
    double dev[2] = {0, 0};
    // The face-face tolerance (0.01 whatever the faces' size) is no bound
    // for the fit: where the surfaces all but touch over a band a branch
    // can be carried a whole step across it, its fitted edge a chord far
    // inside both surfaces (fit_reach).
    const double reach = fit_reach(fA, fB, ftol);
    int ok = nk_xss_pseg_curves(work, tol, pseg, &crv, &pa, &pb, dev, err);
    if (ok == 2)
        nk_free_crv(&crv);
    if (*err)
        return 0;
    const double dev_max = std::max(dev[0], dev[1]);
    if (ok == 1 && dev_max <= ftol && !(dev_max <= reach)) {
        // A conversion within the face-face tolerance but not within the
        // reach: the marched chain, refined step by step, instead (one
        // farther off is lost, as below).
        nk_free_crv(&crv);
        nk_free_crv(&pa);
        nk_free_crv(&pb);
        ok = 0;
    }
    if (ok == 1) {
        eA = dev[0];
        eB = dev[1];
        eC = std::max(eA, eB);
    } else {
        // Where that fit fails the marched chain is fitted step by step in
        // one run: a 3-D curve and a parameter curve on each surface.
        double uvA[2], PA[3], SuA[3], SvA[3], NA[3], uvB[2], PB[3], SuB[3], SvB[3], NB[3];
        NK_SRFD recA = {}, recB = {};
        nk_srfd_bind(fA->srf, uvA, PA, SuA, SvA, NA, nullptr, nullptr, &recA);
        nk_srfd_bind(fB->srf, uvB, PB, SuB, SvB, NB, nullptr, nullptr, &recB);
        // The traced points lie far apart where the surfaces are smooth:
        // the steps are split until each piece lies within the fitting
        // tolerance of both surfaces, so that the new edges follow the
        // true intersection.
        double stuck = 0;
        std::vector<NK_XSS_PT> fine = refined_chain(first, last, fA->srf, fB->srf,
                                                    std::min(ftol, branch_fit_tol(fA, fB)), &stuck);
        NK_XSS_PT* f0 = fine.empty() ? first : &fine.front();
        NK_XSS_PT* f1 = fine.empty() ? last : &fine.back();
        // A step that could not be split nearer than its share of the size
        // loses the branch (below).
        ok = stuck > fit_reach(fA, fB, ftol, kStuckShare)
                 ? 0
                 : nk_xss_march_crvs(&recA, &recB, nullptr, nullptr, fA->srf, fB->srf, ftol, ftol,
                                     nullptr, f0, f1, &crv, &pa, &pb, &eC, &eA, &eB, err);
    }
    // A fit farther from the surfaces than the reach is no edge of theirs
    // (the steps could not be refined): the branch is lost rather than cut
    // along a curve beside the true one.
    if (!ok || !crv || !pa || !pb || !(eC <= reach) || !(eA <= reach) || !(eB <= reach)) {
        nk_free_crv(&crv);
        nk_free_crv(&pa);
        nk_free_crv(&pb);
        return 0;
    }
    // A deviation at the rounding level is no tolerance: the curves are
    // exact (0), as twins' tolerances are kept; a tolerance of 1e-16 would
    // ask the edge and its pedges to agree more closely than evaluation can
    // tell. That level follows the coordinates: the edge of two prisms
    // placed some 100 from the origin comes 7e-14 off its pedge by the
    // rounding alone.
    const double rounding = std::max(nk_tol.eps10, nk_q_box_round(crv ? nk_ob_box(crv) : nullptr, 3));
    auto fit_tol = [rounding](double e) { return e < rounding ? 0.0 : e; };
    const double etol = fit_tol(eC);
    NK_TEDGE* ta = nk_bld_te(nullptr, nullptr, nullptr, crv, etol, 0, 0, 0, pa, fit_tol(eA),
                             nullptr);
    NK_TEDGE* tb = ta ? nk_bld_te(nullptr, nullptr, nullptr, nullptr, etol, 0, 0, 0, pb,
                                  fit_tol(eB), ta)
                      : nullptr;
    if (!ta || !tb) {
        if (ta)
            nk_free_te(&ta);
        else {
            nk_free_crv(&crv);
            nk_free_crv(&pa);
        }
        nk_free_crv(&pb);
        return 0;
    }
    const int v0 = end_vid(first), v1 = end_vid(last);
    const int t0 = end_tan(first), t1 = end_tan(last);
    *tedlA = nk_bld_tedl(nullptr, nullptr, v0, v1, ta, t0, t1, 1, -1);
    *tedlB = nk_bld_tedl(nullptr, nullptr, v0, v1, tb, t0, t1, -1, 1);
    if (!*tedlA || !*tedlB) {
        nk_free_tedls(tedlA);
        nk_free_tedls(tedlB);
        *tedlA = *tedlB = nullptr;
        return 0;
    }
    return 1;
}

// Each pair's 3-D edge and both pedges cleaned onto the edge's own range.
void nk_tedls_clean(NK_TEDL* ringA, NK_TEDL* ringB)
{
    if (!ringA || !ringB)
        return;
    NK_TEDL* a = ringA;
    NK_TEDL* b = ringB;
    do {
        NK_CURVE* E = a->te ? a->te->edge : nullptr;
        double d[2];
        if (E && nk_crv_domain(E, d) >= 0) {
            nk_crv_clean(d[0], E);
            if (a->te->pedge)
                nk_crv_clean(d[0], a->te->pedge);
            if (b->te && b->te->pedge)
                nk_crv_clean(d[0], b->te->pedge);
        }
        a = a->next;
        b = b->next;
    } while (a && b && a != ringA && b != ringB);
}

}  // namespace

int nk_xss_tedls(NK_FACE* fA, NK_FACE* fB, NK_XSS_WORK* work, NK_XSS_HEADER* xss, NK_TEDL** ringA,
                 NK_TEDL** ringB, int* err)
{
    if (!xss || !xss->pseg0 || !fA || !fB || !ringA || !ringB || !err)
        return 0;
    *ringA = *ringB = nullptr;
    // A face without a surface gives no branch.
    if (!fA->srf || !fB->srf)
        return 0;
    int count = 0;
    NK_XSS_FORMS forms;
    nk_xss_forms_close(&forms, fA->srf, fB->srf);
    NK_XSS_PSEG* s = xss->pseg0;
    do {
        NK_TEDL *a = nullptr, *b = nullptr;
        const int r = nk_pseg_tedls(fA, fB, work, s, xss->ftol, &a, &b, err);
        if (*err) {
            nk_free_tedls(&a);
            nk_free_tedls(&b);
            break;
        }
        if (r == 1) {
            ++count;
            ring_append(ringA, a);
            ring_append(ringB, b);
        }
        s = s->next;
    } while (s && s != xss->pseg0);
    nk_xss_forms_restore(&forms);
    if (count < 1) {
        nk_free_tedls(ringA);
        nk_free_tedls(ringB);
        *ringA = *ringB = nullptr;
    } else {
        nk_tedls_clean(*ringA, *ringB);
    }
    return count;
}
