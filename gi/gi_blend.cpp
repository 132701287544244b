// gi_blend.cpp: the rolling-ball blend engine and its commands "rb" and
// "ffblend". A ball rolls along a spine touching two faces; at spine
// parameters the engine finds the contact points (sections), fits rails
// through them, refines where the rails leave their faces, repairs folded
// sections and lofts one quintic cross-section per section into a surface
// that meets both faces with curvature continuity.
#include "gi/gi.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross(const double* a, const double* b, double* c)
{
    // The products go into locals first, so c may be the same array as a or b.
    const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2],
                 z = a[0] * b[1] - a[1] * b[0];
    c[0] = x, c[1] = y, c[2] = z;
}
// Makes v unit; false (v untouched) for a zero or non-finite length.
bool Unit(double* v)
{
    const double l = std::sqrt(Dot(v, v));
    // Written as !(l > 0) so that a NaN length is refused along with zero; the isfinite test then
    // catches an overflowing one.
    if (!(l > 0) || !std::isfinite(l)) return false;
    v[0] /= l, v[1] /= l, v[2] /= l;
    return true;
}
// Squared distance, without a root: callers must compare it with a squared tolerance.
double Dist2(const double* a, const double* b)
{
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return Dot(d, d);
}
// Takes the pointer by value, so the caller's variable keeps the old address and has to be cleared
// or abandoned by the caller.
void FreeObject(void* ob)
{
    if (ob) nk_free(&ob);
}
// Takes the address of the pointer and leaves null behind, so freeing the same variable twice is
// harmless.
void FreeCurve(NK_CURVE** c)
{
    if (*c) nk_free((void**)c);
    *c = nullptr;
}

// 1 when (u, v) lies inside the face's trimmed region (not on a loop).
int InsideFace(NK_FACE* face, const double* uv)
{
    int on = 0;
    // A point on a loop counts as outside. A contact sitting on the face's border therefore needs
    // no end extension and is not pulled onto the surface.
    return nk_q_uv_in_bnds(uv[0], uv[1], face->bnd0, &on) == 1 && !on ? 1 : 0;
}

// Index 0 stands for the first face and 1 for the second in these three accessors, and in the
// loops over i that use them.
NK_SURFACE* FaceSurface(BlendRecord* rec, int i) { return (i == 0 ? rec->face_a : rec->face_b)->srf; }
NK_FACE* FaceOf(BlendRecord* rec, int i) { return i == 0 ? rec->face_a : rec->face_b; }
// Returns a reference to the record's own pointer, so an assignment through it would replace the
// rail without freeing the old one.
NK_CURVE*& RailOf(BlendRecord* rec, int i) { return i == 0 ? rec->rail_a : rec->rail_b; }

// Releases what the section owns but not the section itself; contacts, normals and parameters are
// stored inline and stay readable.
void FreeSectionParts(BlendSection* s)
{
    FreeCurve(&s->section_a);
    FreeCurve(&s->section_b);
    FreeCurve(&s->offset_a);
    FreeCurve(&s->offset_b);
    FreeObject(s->plane);
    s->plane = nullptr;
}

// A failed section shows where the ball could not be placed: its
// construction curves and plane go to the scene (inside the command's undo
// record) and the section is freed.
void FailSection(BlendSection* s)
{
    // Sections come from calloc, so parts not built yet are null and are skipped below. That lets
    // the function be called at whatever stage the construction stopped.
    void* parts[5] = {s->section_a, s->section_b, s->offset_a, s->offset_b, s->plane};
    for (void* p : parts)
        if (p) GI_AddObjectAndUpdate(&p, nullptr);
    s->section_a = s->section_b = s->offset_a = s->offset_b = nullptr;
    s->plane = nullptr;
    std::free(s);
}

// The curve of an intersection of srf with the section plane that passes
// within the tolerance of C, taken out of the result with the parameter of
// its point nearest C; null when none does or the intersection fails.
NK_CURVE* SectionCurve(NK_SURFACE* srf, NK_SURFACE* plane, const double* C, double eps,
                       double tol, double* t)
{
    // The intersection header owns its curves until one is detached from it; every path past this
    // point has to free it.
    NK_XSS_HEADER* X = nk_bld_xss_header(srf, plane, eps, tol, nullptr, nullptr, nullptr);
    if (!X) return nullptr;
    int err = 0;
    nk_x_srf_srf_eps(X, 0, 1, &err);
    NK_CURVE* found = nullptr;
    if (!err && X->cseg0) {
        NK_XSS_CSEG* s = X->cseg0;
        // The segments form a ring, so the walk ends on returning to the first one; a null link
        // ends it too. The first curve that qualifies is taken, without looking for a nearer one.
        do {
            double tt = 0, P[3];
            // The squared distance is compared with the squared tolerance:
            // a curve passing 0.05 from C is not the section through C.
            if (s->crv && nk_crv_pt_param(s->crv, C, 0, &tt) >= 0 &&
                nk_eval1_0(tt, s->crv, P) >= 0 && Dist2(P, C) <= tol * tol) {
                found = s->crv;
                // Detaching the curve from its segment keeps it alive when the header is freed
                // below; from here the caller owns it.
                s->crv = nullptr;
                *t = tt;
                break;
            }
            s = s->next;
        } while (s && s != X->cseg0);
    }
    nk_free((void**)&X);
    return found;
}

// The section curve offset by R in the section plane (normal D) toward the
// ball's side of the face. The offset's side is taken from the curve's
// direction at C, so that the intersection's choice of direction does not
// put the ball on the wrong side of the face.
NK_CURVE* OffsetCurve(NK_CURVE* crv, double t, const double* D, const double* normal, int flag,
                      double R, double tol)
{
    double T[3];
    if (nk_tan1(t, crv, T) < 0) return nullptr;
    double W[3];
    // D is normal to the section plane and T lies in it, so W lies in the plane too, square to the
    // curve.
    Cross(D, T, W);
    // Reversing the curve reverses W and so the chosen side flag, which cancels the effect. With
    // normal (0,0,1), D (0,-1,0) and flag 1, T (1,0,0) gives W (0,0,1) and side 0; T (-1,0,0)
    // gives W (0,0,-1) and side 1. Both mean the same side in space.
    const double want = (flag ? 1.0 : -1.0) * Dot(W, normal);
    NK_OFF_PAR* par = nk_bld_off(D, want >= 0 ? 0 : 1, R, tol, nullptr);
    if (!par) return nullptr;
    int err = 0;
    NK_CURVE* off = nk_crv_off(crv, par, &err);
    nk_free_off(&par);
    if (err || !off) {
        // A curve may have been handed back together with an error, so it is freed before failing;
        // FreeCurve accepts null.
        FreeCurve(&off);
        return nullptr;
    }
    if (nk_set_crv_form(off) != 0) {
        nk_crv_shift_t(0.0, off);
        nk_set_crv_form(off);
    }
    return off;
}

// Steps 6 and 7 of a section: the offset curves and their crossing nearest
// the section parameters; 1 with the crossing parameter on offset A, 0
// when the offsets do not cross, -1 when an offset fails.
int BallCrossing(BlendRecord* rec, BlendSection* s, double* ta)
{
    // A ball of radius R touching both sections has its centre at distance R from each, hence on
    // both offsets: their crossing is the centre. The pointers are assigned without freeing older
    // offsets, so the caller must clear those before a second call.
    s->offset_a = OffsetCurve(s->section_a, s->sec_t_a, s->D, s->normal_a, rec->side_a,
                              rec->radius, rec->tolerance);
    s->offset_b = OffsetCurve(s->section_b, s->sec_t_b, s->D, s->normal_b, rec->side_b,
                              rec->radius, rec->tolerance);
    // An offset that did succeed stays in the section, where FailSection can still show it.
    if (!s->offset_a || !s->offset_b) return -1;
    NK_XCC_HEADER* X = nk_bld_xcc_header(s->offset_a, s->offset_b, 0.001, nullptr);
    if (!X) return -1;
    int err = 0;
    nk_xcc_eps(X, &err);
    double best = 1e300;
    int found = 0;
    if (!err && X->ccxd0) {
        NK_CCXD* c = X->ccxd0;
        do {
            // Nearness is measured in curve parameters, not in space. With both section parameters
            // at 0.5, a crossing at (0.6, 0.4) scores 0.2 and beats one at (0.9, 0.8), which
            // scores 0.7.
            const double d = std::fabs(c->s - s->sec_t_a) + std::fabs(c->t - s->sec_t_b);
            if (d < best) {
                best = d;
                *ta = c->s;
                found = 1;
            }
            c = c->next;
        } while (c && c != X->ccxd0);
    }
    nk_free((void**)&X);
    return found;
}

// Extends a section curve at both ends to the section plane's border.
int ExtendToPlane(NK_CURVE** crv, NK_SURFACE* plane)
{
    // The face is built on a copy because it takes over its surface, and the section still needs
    // its own plane for the second curve and for FailSection.
    NK_SURFACE* copy = (NK_SURFACE*)nk_copy(plane);
    NK_FACE* face = copy ? nk_srf_to_face(copy) : nullptr;
    if (!face) {
        // The copy is freed separately just when no face took it over; otherwise freeing the face
        // releases it as well.
        FreeObject(copy);
        return -1;
    }
    void* out = nullptr;
    const int rc = Nk_extend_crv_face_bnd(*crv, face, 2, &out);
    FreeObject(face);
    if (rc != 0 || !out) {
        FreeObject(out);
        return -1;
    }
    // The old curve goes only once its replacement exists, so on failure *crv is unchanged and
    // still owned by the section.
    FreeCurve(crv);
    *crv = (NK_CURVE*)out;
    return 0;
}

// The rail of face i through the contacts with the given parameters.
NK_CURVE* InterpolateRail(BlendRecord* rec, int i, const std::vector<double>& t)
{
    // t must hold one increasing parameter per section, in list order, because the points below
    // are gathered from the whole list.
    const int n = (int)t.size();
    std::vector<double> pts;
    for (BlendSection* s = rec->sections; s; s = s->next) {
        const double* P = i == 0 ? s->contact_a : s->contact_b;
        pts.insert(pts.end(), P, P + 3);
    }
    // Room for the n parameters and two further knots at each end, as a cubic through n points
    // needs. For n = 3 that is 7 values with the parameters at 2, 3 and 4; the outer ones start as
    // zero.
    double* knot = (double*)std::calloc(size_t(n) + 4, sizeof(double));
    if (!knot) return nullptr;
    for (int k = 0; k < n; k++) knot[k + 2] = t[k];
    HR_InterpInput in = {};
    in.aKnot = knot;
    in.aPoint = pts.data();
    in.dim = 3;
    in.count = n;
    // Using the given parameters as knots makes the rail pass through each contact at that
    // section's own parameter. Refinement and bridging depend on this when they evaluate a rail at
    // rail_t_a or rail_t_b.
    in.bKnotsAreSet = 1;
    in.method[0] = in.method[1] = 2;
    HR_Nurb nurb = {};
    const int rc = HR_InterpolateNurb(&in, &nurb);
    // Freed through the input struct rather than the local pointer, so whichever array the struct
    // holds after the call is the one released.
    std::free(in.aKnot);
    NK_SPLINE* bs = nullptr;
    if (rc == 0) HR_ConvertNurbToNK_SPLINE(&nurb, &bs);
    // The struct was zeroed, so these frees are also valid when the interpolation failed and left
    // no arrays.
    std::free(nurb.cv);
    std::free(nurb.knot);
    return bs ? nk_bs_to_crv(bs) : nullptr;
}

int CountSections(BlendRecord* rec)
{
    int n = 0;
    for (BlendSection* s = rec->sections; s; s = s->next) n++;
    return n;
}

// Adds at the tail without sorting, so callers must append in rising t; the rails take their knots
// from the list order.
void AppendSection(BlendRecord* rec, BlendSection* s)
{
    s->next = nullptr;
    s->prev = nullptr;
    if (!rec->sections) {
        rec->sections = s;
        return;
    }
    BlendSection* last = rec->sections;
    while (last->next) last = last->next;
    last->next = s;
    s->prev = last;
}

// A null position means before the first section, which is how an extension at the start of the
// blend becomes the new head.
void InsertAfter(BlendRecord* rec, BlendSection* at, BlendSection* s)
{
    if (!at) {
        s->prev = nullptr;
        s->next = rec->sections;
        if (rec->sections) rec->sections->prev = s;
        rec->sections = s;
        return;
    }
    s->prev = at;
    s->next = at->next;
    if (at->next) at->next->prev = s;
    at->next = s;
}

// Leaves both rails null. It has to run before GI_BuildBlendRails is called again, since that
// function overwrites the pointers.
void FreeRails(BlendRecord* rec)
{
    FreeCurve(&rec->rail_a);
    FreeCurve(&rec->rail_b);
}

// The domain [t0, t1] of a curve; false when it has none.
bool Domain(void* crv, double* d) { return crv && nk_domain(crv, d) >= 0; }

}  // namespace

// ---- spine and sections ------------------------------------------------------

int GI_BlendSpineFromIntersection(BlendRecord* rec)
{
    double eps = 0.001;
    nk_get_isect_tol(&eps);
    NK_CURVE *pa = nullptr, *pb = nullptr;
    GI_PickIntersectionCurve(rec->face_a->srf, rec->face_b->srf, eps, rec->tolerance, &pa, &pb,
                             &rec->spine);
    // Of the three curves returned, the blend needs just the one stored as the spine.
    FreeCurve(&pa);
    FreeCurve(&pb);
    if (!rec->spine) return -1;
    nk_crv_improve(rec->spine, 1, 1, 1, rec->tolerance);
    return 0;
}

// Places the ball at one spine parameter: project the spine point onto both surfaces, cut both
// with a plane square to the two normals, offset the cuts by the radius, take their crossing as
// the centre and drop it back onto the cuts for the contacts. On success the caller owns *out; on
// failure it stays null and -1 is returned.
int GI_ComputeBlendSection(BlendRecord* rec, double t, BlendSection** out)
{
    *out = nullptr;
    // The zero fill matters beyond this function: null curves tell FailSection what exists, and
    // zero foot points mark a section made without a ball.
    BlendSection* s = (BlendSection*)std::calloc(1, sizeof(BlendSection));
    if (!s) return -1;
    s->t = t;
    s->rail_t_a = s->rail_t_b = t;
    double dom[2];
    if (!Domain(rec->spine, dom)) {
        std::free(s);
        return -1;
    }
    // Such parameters arise after the ends were extended. With a spine over 0 to 1 and an added
    // section at -0.5, refinement asks for -0.25, where no spine point exists but the rebuilt
    // rails do.
    if (t < dom[0] || t > dom[1]) {
        // Beyond the spine the rails themselves give the contacts.
        for (int i = 0; i < 2; i++) {
            double* P = i == 0 ? s->contact_a : s->contact_b;
            double* uv = i == 0 ? s->uv_a : s->uv_b;
            NK_CURVE* rail = RailOf(rec, i);
            if (!rail || nk_eval1_0(t, rail, P) < 0 ||
                nk_srf_pt_param(FaceSurface(rec, i), P, 0, uv) < 0) {
                std::free(s);
                return -1;
            }
        }
        *out = s;
        return 0;
    }
    double eps = 0.001;
    nk_get_isect_tol(&eps);
    const double R = rec->radius;
    if (nk_eval1_0(t, rec->spine, s->C) < 0) {
        std::free(s);
        return -1;
    }
    // The feet are the surface parameters nearest the spine point. They give the normals here and
    // later serve as the start of each section's trace in the crossing test.
    for (int i = 0; i < 2; i++) {
        double* foot = i == 0 ? s->foot_a : s->foot_b;
        double* N = i == 0 ? s->normal_a : s->normal_b;
        if (nk_srf_pt_param(FaceSurface(rec, i), s->C, 0, foot) < 0 ||
            nk_eval2_nrm(foot[0], foot[1], FaceSurface(rec, i), 1, N) < 0) {
            std::free(s);
            return -1;
        }
    }
    // The cross product is square to both normals, so the plane with this normal contains them
    // both and cuts each face across the blend.
    Cross(s->normal_b, s->normal_a, s->D);
    // Tangent faces have no section plane: the ball has no single place.
    double p[3], r[3];
    // Parallel normals give a zero product, which Unit refuses. The radius tests also reject NaN
    // and a value whose fourfold would overflow in the corner points.
    if (!Unit(s->D) || !(R > 0) || !std::isfinite(4 * R)) {
        std::free(s);
        return -1;
    }
    // r completes the frame: it lies in the section plane, square to the first normal.
    Cross(s->D, s->normal_a, r);
    double c[4][3];
    for (int k = 0; k < 3; k++) {
        // The plane piece is a square centred on the spine point, reaching 4R each way. A radius
        // of 2 gives half sides of 8 and a square of 16 by 16. The corners are listed going round
        // it, so neighbours in the list share a side.
        p[k] = 4 * R * s->normal_a[k];
        r[k] *= 4 * R;
        c[0][k] = s->C[k] + r[k] + p[k];
        c[1][k] = s->C[k] + r[k] - p[k];
        c[2][k] = s->C[k] - r[k] - p[k];
        c[3][k] = s->C[k] - r[k] + p[k];
    }
    s->plane = nk_srf_4pt(c[0], c[1], c[2], c[3]);
    if (!s->plane) {
        FailSection(s);
        return -1;
    }
    s->section_a = SectionCurve(rec->face_a->srf, s->plane, s->C, eps, rec->tolerance, &s->sec_t_a);
    s->section_b = SectionCurve(rec->face_b->srf, s->plane, s->C, eps, rec->tolerance, &s->sec_t_b);
    if (!s->section_a || !s->section_b) {
        FailSection(s);
        return -1;
    }
    double ta = 0;
    // Zero and -1 are kept apart: offsets that merely miss each other are worth a second try with
    // longer curves, while a failed offset or intersection goes straight to FailSection.
    int found = BallCrossing(rec, s, &ta);
    if (found == 0) {
        // The offsets may reach each other only beyond the section curves'
        // ends: extend them to the plane's border and try once more.
        FreeCurve(&s->offset_a);
        FreeCurve(&s->offset_b);
        if (ExtendToPlane(&s->section_a, s->plane) != 0 ||
            ExtendToPlane(&s->section_b, s->plane) != 0) {
            FailSection(s);
            return -1;
        }
        // The first offsets were freed and cleared above, as BallCrossing stores new ones over
        // them.
        found = BallCrossing(rec, s, &ta);
    }
    if (found != 1) {
        FailSection(s);
        return -1;
    }
    s->cross_t_a = ta;
    if (nk_eval1_0(ta, s->offset_a, s->centre) < 0) {
        FailSection(s);
        return -1;
    }
    // Until here the section parameters belonged to the point nearest the spine; now they are
    // replaced by those of the contacts.
    for (int i = 0; i < 2; i++) {
        NK_CURVE* sec = i == 0 ? s->section_a : s->section_b;
        double* st = i == 0 ? &s->sec_t_a : &s->sec_t_b;
        double* P = i == 0 ? s->contact_a : s->contact_b;
        double* uv = i == 0 ? s->uv_a : s->uv_b;
        // The order of the three calls is fixed by the short circuit: the parameter nearest the
        // centre, the point at that parameter, then the surface parameters of that point.
        if (nk_crv_pt_param(sec, s->centre, 0, st) < 0 || nk_eval1_0(*st, sec, P) < 0 ||
            nk_srf_pt_param(FaceSurface(rec, i), P, 0, uv) < 0) {
            FailSection(s);
            return -1;
        }
        // Inside the trimmed region the contact is moved from the approximate section curve onto
        // the surface itself. Outside it, or on a loop, the point of the section curve is kept.
        if (InsideFace(FaceOf(rec, i), uv) && nk_eval2_0(uv[0], uv[1], FaceSurface(rec, i), P) < 0) {
            FailSection(s);
            return -1;
        }
        // One test covers three coordinates, because an infinity or NaN in one of them makes the
        // sum non-finite.
        if (!std::isfinite(P[0] + P[1] + P[2])) {
            FailSection(s);
            return -1;
        }
    }
    *out = s;
    return 0;
}

// Places one section at each distinct spine knot. A position where the ball does not fit is left
// out and the function still returns 0; GI_BuildBlendRails later refuses fewer than two sections.
int GI_BlendInitialSections(BlendRecord* rec)
{
    // A spine already in the record is kept, as with those copied from face edges; otherwise the
    // intersection of the two surfaces supplies it.
    if (!rec->spine) {
        const int rc = GI_BlendSpineFromIntersection(rec);
        if (rc != 0) return rc;
    }
    std::vector<double> ts;
    NK_SPLINE* last = nullptr;
    if (NK_SPLINE* bs = rec->spine->bs0) {
        do {
            // Records the start of each span of non-zero length, which drops repeated knots. Knots
            // 0,0,0,0,1,2,2,2,2 yield 0 and 1 here, and the closing 2 is added after the loop.
            // Where two splines join, just the second one's start is recorded.
            for (NK_NODE* n = bs->node0; n && n != bs->noden && n->next; n = n->next)
                if (*n->next->t > *n->t) ts.push_back(*n->t);
            last = bs;
            bs = bs->next;
        } while (bs && bs != rec->spine->bs0);
    }
    if (last && last->noden) ts.push_back(*last->noden->t);
    for (double t : ts) {
        BlendSection* s = nullptr;
        if (GI_ComputeBlendSection(rec, t, &s) == 0 && s) AppendSection(rec, s);
    }
    return 0;
}

// ---- cross-section curve -------------------------------------------------------

int GI_BlendSectionCurve(BlendRecord* rec, BlendSection* s, HR_Nurb* out)
{
    *out = HR_Nurb{};
    // The result is a single Bezier segment of degree five. Its six control points come in threes
    // from each end: contact, tangent handle and a point set by the face's curvature.
    double N[2][3], P[2][3], Su[2][3], Sv[2][3], Suu[2][3], Suv[2][3], Svv[2][3];
    const double* uv[2] = {s->uv_a, s->uv_b};
    const int side[2] = {rec->side_a, rec->side_b};
    for (int i = 0; i < 2; i++) {
        if (nk_eval2_nrm(uv[i][0], uv[i][1], FaceSurface(rec, i), 0, N[i]) < 0) return -1;
        // Side 0 turns the normal round, matching the sign used in OffsetCurve, so both normals
        // point toward the ball.
        if (!side[i])
            for (double& x : N[i]) x = -x;
    }
    const double* A = s->contact_a;
    const double* B = s->contact_b;
    // The chord from contact A to contact B. Coincident contacts give zero length and no
    // cross-section.
    double c[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    if (!Unit(c)) return -1;
    double T[3], t1[3], t2[3];
    Cross(c, N[0], t1);
    Cross(c, N[1], t2);
    // Averages the directions square to the chord and each normal, giving one common direction
    // along the blend. If the two cancel, Unit fails.
    for (int k = 0; k < 3; k++) T[k] = t1[k] + t2[k];
    if (!Unit(T)) return -1;
    const double tc = Dot(T, c);
    // Both terms are square to the chord already; this takes out what rounding left along it.
    for (int k = 0; k < 3; k++) T[k] -= tc * c[k];
    double tA[3], tB[3];
    // The end tangents lie in their faces' tangent planes and are square to T. Both point in the
    // sense from A to B, so the tangent at B leads away from the blend.
    Cross(N[0], T, tA);
    Cross(N[1], T, tB);
    if (!Unit(tA) || !Unit(tB)) return -1;
    double a = 0, b = 0;
    // a and b are the positions, along the two tangent lines, of the points where the lines come
    // closest. As tB leads past B, b normally comes out negative, which turns the second handle
    // back toward the crossing.
    if (HR_ClosestPointsOfLines(A, tA, B, tB, &a, &b, nullptr) < 0) return -1;
    // From here each failure path frees both arrays; on success they pass to out and the caller
    // frees them.
    double* cv = (double*)std::malloc(sizeof(double) * 18);
    double* knot = (double*)std::malloc(sizeof(double) * 10);
    if (!cv || !knot) {
        std::free(cv);
        std::free(knot);
        return -1;
    }
    // Ten knots serve order 6 with six control points, by the count order + points - 2: five zeros
    // and five ones.
    for (int k = 0; k < 10; k++) knot[k] = k < 5 ? 0.0 : 1.0;
    for (int k = 0; k < 3; k++) {
        cv[k] = A[k];
        cv[15 + k] = B[k];
        // The handle covers three tenths of the way to that closest point. As tA has unit length,
        // a = 2 puts the second control point 0.6 from A.
        cv[3 + k] = A[k] + 0.3 * a * tA[k];
        cv[12 + k] = B[k] + 0.3 * b * tB[k];
    }
    const double* tangent[2] = {tA, tB};
    // The third point from each end makes the curve's end curvature equal the face's normal
    // curvature along the tangent. Side B works inward from the last control point, using points 5
    // and 4 to set 3.
    for (int i = 0; i < 2; i++) {
        double K[3];
        if (nk_eval2_2(uv[i][0], uv[i][1], FaceSurface(rec, i), P[i], Su[i], Sv[i], Suu[i], Suv[i],
                       Svv[i]) < 0 ||
            HR_EvNormalCurvature(Su[i], Sv[i], Suu[i], Suv[i], Svv[i], N[i], tangent[i], K) < 0 ||
            HR_Get3rdBezCVFromCurvature(3, 6, i == 0 ? cv : cv + 15, i == 0 ? cv + 3 : cv + 12,
                                        K, i == 0 ? cv + 6 : cv + 9) != 0) {
            std::free(cv);
            std::free(knot);
            return -1;
        }
    }
    // Checked here because a single bad control point would pass into the lofted surface.
    for (int k = 0; k < 18; k++)
        if (!std::isfinite(cv[k])) {
            std::free(cv);
            std::free(knot);
            return -1;
        }
    // out is filled in last, so after a failure it is still the empty struct and can be freed like
    // a complete one.
    out->dim = 3;
    out->is_rat = 0;
    out->order = 6;
    out->cv_count = 6;
    out->cv = cv;
    out->knot = knot;
    return 0;
}

// ---- rails, end extension, refinement ---------------------------------------------

int GI_BuildBlendRails(BlendRecord* rec)
{
    // Two contacts are the least that a rail can be drawn through.
    const int n = CountSections(rec);
    if (n < 2) return -1;
    std::vector<double> t;
    for (BlendSection* s = rec->sections; s; s = s->next) {
        // Rail parameters are tied to the section parameters again, also for sections added by
        // extension or refinement. Existing rails must be freed beforehand, as the pointers are
        // overwritten below.
        s->rail_t_a = s->rail_t_b = s->t;
        t.push_back(s->t);
    }
    rec->rail_a = InterpolateRail(rec, 0, t);
    rec->rail_b = InterpolateRail(rec, 1, t);
    // Rails come as a pair or not at all, so later steps need not deal with half a set.
    if (!rec->rail_a || !rec->rail_b) {
        FreeRails(rec);
        return -1;
    }
    return 0;
}

// Finds how the blend can run on from the last contact on face i to the face's border, by cutting
// the face with a plane through that contact holding the rail's tangent and the surface normal. e
// is 0 for the start and 1 for the end. The caller owns the returned copy; null means no
// extension.
NK_CURVE* GI_BlendEndExtensionCurve(BlendRecord* rec, int i, int e)
{
    NK_CURVE* rail = RailOf(rec, i);
    NK_FACE* face = FaceOf(rec, i);
    BlendSection* end = rec->sections;
    if (!end || !rail || !face->box) return nullptr;
    if (e == 1)
        while (end->next) end = end->next;
    double dom[2], T[3];
    if (!Domain(rail, dom) || nk_tan1(e == 0 ? dom[0] : dom[1], rail, T) < 0 || !Unit(T))
        return nullptr;
    // The tangent at the start points into the rail, so it is reversed to lead outward, as it
    // already does at the end.
    if (e == 0)
        for (double& x : T) x = -x;
    const NK_MMBOX* box = face->box;
    double s = 0;
    // The sum of the box's three sides is at least its diagonal, so a reach of s from a point in
    // the box passes the face's border. Sides 3, 4 and 12 give 19 against a diagonal of 13.
    for (int k = 0; k < 3; k++) s += box->max[k] - box->min[k];
    const double* P = i == 0 ? end->contact_a : end->contact_b;
    const double* uv = i == 0 ? end->uv_a : end->uv_b;
    double N[3];
    if (nk_eval2_nrm(uv[0], uv[1], face->srf, 1, N) < 0) return nullptr;
    double p0[3], p1[3], p2[3];
    for (int k = 0; k < 3; k++) {
        // p0 and p2 lie on the normal line through the contact, one on each side of the surface,
        // and p1 lies ahead along the outward tangent. Together they fix the plane.
        p0[k] = P[k] - s * N[k];
        p1[k] = P[k] + s * T[k];
        p2[k] = P[k] + s * N[k];
    }
    NK_SURFACE* pln = nk_srf_pln_3pt(p0, p1, p2);
    NK_FACE* pface = pln ? nk_srf_to_face(pln) : nullptr;
    if (!pface) {
        // The surface still needs freeing on its own when no face was made of it.
        FreeObject(pln);
        return nullptr;
    }
    NK_XFF_HEADER* X = nk_bld_xff_header(face, pface, nullptr, nullptr, rec->tolerance);
    NK_CURVE* result = nullptr;
    if (X) {
        int err = 0;
        nk_x_face_face_eps(X, &err);
        NK_CURVE* pick = nullptr;
        int at = -1;
        if (!err && X->nteAdp) {
            NK_TEDL* l = X->nteAdp;
            do {
                NK_CURVE* crv = l->te ? nk_te_edge(l->te) : nullptr;
                double d[2], Q0[3], Q1[3];
                if (crv && Domain(crv, d) && nk_eval1_0(d[0], crv, Q0) >= 0 &&
                    nk_eval1_0(d[1], crv, Q1) >= 0) {
                    pick = crv;
                    const double tol2 = rec->tolerance * rec->tolerance;
                    // An edge with one end at the contact is the wanted one and stops the search;
                    // at records which end it was, for the direction fix below.
                    if (Dist2(Q0, P) < tol2) {
                        at = 0;
                        break;
                    }
                    if (Dist2(Q1, P) < tol2) {
                        at = 1;
                        break;
                    }
                }
                l = l->next;
            } while (l && l != X->nteAdp);
        }
        if (pick) {
            // The edge belongs to the intersection header freed below, hence the copy.
            result = (NK_CURVE*)nk_copy(pick);
            // At the start the extension runs from its far end to P, at the
            // end from P to its far end.
            if (result && ((e == 0 && at == 0) || (e == 1 && at == 1))) nk_crv_flip(result);
        }
        nk_free((void**)&X);
    }
    FreeObject(pface);
    return result;
}

namespace {

// A straight piece of length len continuing the curve at its end e (0 the
// start, 1 the end), joined to it; the curve itself when len is not positive.
NK_CURVE* Lengthen(NK_CURVE* crv, double len, int e)
{
    // Takes over crv: the result is either crv itself or a joined curve replacing it, with crv
    // freed. The caller must store the return value in place of its old pointer. If the piece or
    // the join fails, the curve comes back unlengthened.
    if (!(len > 0)) return crv;
    NK_SPLINE* piece = nullptr;
    if (nk_crv_extend_line(crv, len, e, &piece) != 0 || !piece) return crv;
    NK_CURVE* pc = nk_bs_to_crv(piece);
    void* joined = nullptr;
    // The piece goes first at the start and last at the end, so the joined curve keeps the
    // direction of the original.
    const int rc = e == 0 ? nk_crv_join2(pc, crv, &joined) : nk_crv_join2(crv, pc, &joined);
    FreeCurve(&pc);
    if (rc != 0 || !joined) return crv;
    FreeCurve(&crv);
    return (NK_CURVE*)joined;
}

// A straight segment of length len continuing the rail at end e.
NK_CURVE* RailSegment(NK_CURVE* rail, double len, int e)
{
    if (!(len > 0)) return nullptr;
    NK_SPLINE* piece = nullptr;
    if (nk_crv_extend_line(rail, len, e, &piece) != 0 || !piece) return nullptr;
    NK_CURVE* c = nk_bs_to_crv(piece);
    // The segment runs away from the rail; at the start the extension must
    // end at the rail.
    if (c && e == 0) {
        // The segment is flipped if it begins where the rail begins. The distance is squared, so
        // 1e-12 means within 1e-6.
        double d[2], Q[3], R0[3], rd[2];
        if (Domain(c, d) && Domain(rail, rd) && nk_eval1_0(d[0], c, Q) >= 0 &&
            nk_eval1_0(rd[0], rail, R0) >= 0 && Dist2(Q, R0) < 1e-12)
            nk_crv_flip(c);
    }
    return c;
}

}  // namespace

// Adds up to one section before the first and one after the last when the rails stop inside their
// faces. The rails themselves are left as they were: when *changed is 1, the caller must free and
// rebuild them.
int GI_ExtendBlendEnds(BlendRecord* rec, int* changed)
{
    *changed = 0;
    if (!rec->sections || !rec->rail_a || !rec->rail_b) return -1;
    BlendSection* first = rec->sections;
    BlendSection* last = first;
    while (last->next) last = last->next;
    NK_CURVE* ext[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};  // [face][end]
    double L[2][2] = {{0, 0}, {0, 0}};
    for (int e = 0; e < 2; e++)
        for (int i = 0; i < 2; i++) {
            BlendSection* s = e == 0 ? first : last;
            // An end contact on or beyond the face's border needs no extension, so its length
            // stays 0.
            if (!InsideFace(FaceOf(rec, i), i == 0 ? s->uv_a : s->uv_b)) continue;
            ext[i][e] = GI_BlendEndExtensionCurve(rec, i, e);
            if (ext[i][e]) L[i][e] = nk_crv_length(ext[i][e], 0, nullptr);
        }
    for (int e = 0; e < 2; e++) {
        // Both faces' extensions reach equally far, so the rails end together.
        for (int i = 0; i < 2; i++) {
            const int o = 1 - i;
            // The shorter side is brought up to the longer. With lengths 2 and 5 the first gains
            // 3; with 0 and 5 it has no curve and gets a straight segment of 5 off its rail. With
            // two zeros neither test holds and the end is left alone.
            if (!(L[o][e] < L[i][e])) continue;
            if (ext[o][e]) {
                ext[o][e] = Lengthen(ext[o][e], L[i][e] - L[o][e], e);
            } else {
                ext[o][e] = RailSegment(RailOf(rec, o), L[i][e], e);
            }
            L[o][e] = L[i][e];
        }
    }
    for (int e = 0; e < 2; e++) {
        if (!ext[0][e] || !ext[1][e]) continue;
        double da[2], db[2];
        if (!Domain(ext[0][e], da) || !Domain(ext[1][e], db)) continue;
        BlendSection* s = (BlendSection*)std::calloc(1, sizeof(BlendSection));
        if (!s) continue;
        // The far end is the start of a start extension and the end of an end extension, which is
        // why the extension curves were given their direction beforehand.
        bool ok = nk_eval1_0(e == 0 ? da[0] : da[1], ext[0][e], s->contact_a) >= 0 &&
                  nk_eval1_0(e == 0 ? db[0] : db[1], ext[1][e], s->contact_b) >= 0 &&
                  nk_srf_pt_param(rec->face_a->srf, s->contact_a, 0, s->uv_a) >= 0 &&
                  nk_srf_pt_param(rec->face_b->srf, s->contact_b, 0, s->uv_b) >= 0;
        if (!ok) {
            std::free(s);
            continue;
        }
        // The new section's parameter is set off by the width of the second extension's domain. A
        // first section at t = 0 and a domain of 0 to 1.5 give t = -1.5, which keeps the list in
        // rising order and lies outside the spine.
        const double len = db[1] - db[0];
        if (e == 0) {
            s->t = first->t - len;
            InsertAfter(rec, nullptr, s);
        } else {
            s->t = last->t + len;
            InsertAfter(rec, last, s);
        }
        s->rail_t_a = s->rail_t_b = s->t;
        *changed = 1;
    }
    // The extension curves were needed just for their end points; the rebuilt rails will pass
    // through those.
    for (auto& face : ext)
        for (NK_CURVE*& c : face) FreeCurve(&c);
    return 0;
}

// One pass over neighbouring sections, adding a section midway where a rail leaves its surface. It
// returns -1 on a failed evaluation or a split that could not be made. As the rails are not
// refitted here, the caller rebuilds them before the next pass.
int GI_RefineBlendSections(BlendRecord* rec, int* changed)
{
    *changed = 0;
    if (!rec->sections) return -1;
    const double tol = rec->tolerance;
    // Both limits are squared. A tolerance of 0.01 gives 0.1 and 0.001 as distances, stored as
    // 0.01 and 0.000001.
    const double far2 = (10 * tol) * (10 * tol), near2 = (tol / 10) * (tol / 10);
    int rc = 0;
    for (BlendSection* s = rec->sections; s && s->next; s = s->next) {
        BlendSection* n = s->next;
        for (int i = 0; i < 2; i++) {
            NK_CURVE* rail = RailOf(rec, i);
            const double a = i == 0 ? s->rail_t_a : s->rail_t_b;
            const double b = i == 0 ? n->rail_t_a : n->rail_t_b;
            double Pa[3], Pb[3];
            if (nk_eval1_0(a, rail, Pa) < 0 || nk_eval1_0(b, rail, Pb) < 0) return -1;
            // Sections this close together are not split again, which keeps a stubborn spot from
            // collecting ever more sections.
            if (HR_IsNearPoint(3, Pa, Pb, far2)) break;
            const double dt = (b - a) / 4;
            bool fails = false;
            // Samples the start and the three inner quarter points: for a = 0 and b = 1 these are
            // 0, 0.25, 0.5 and 0.75. The end point is the first sample of the next pair.
            for (int k = 0; k < 4 && !fails; k++) {
                double Q[3], uv[2], S[3];
                if (nk_eval1_0(a + k * dt, rail, Q) < 0) return -1;
                if (nk_srf_pt_param(FaceSurface(rec, i), Q, 0, uv) < 0) return -1;
                // Past the trimmed region the rail has no face to follow, so its distance there
                // does not count.
                if (!InsideFace(FaceOf(rec, i), uv)) continue;
                if (nk_eval2_0(uv[0], uv[1], FaceSurface(rec, i), S) < 0) return -1;
                fails = !HR_IsNearPoint(3, S, Q, near2);
            }
            if (!fails) continue;
            BlendSection* mid = nullptr;
            if (GI_ComputeBlendSection(rec, (s->t + n->t) / 2, &mid) == 0 && mid) {
                // The two halves are not tested in this pass, since the current rails do not yet
                // pass through the new contacts.
                InsertAfter(rec, s, mid);
                *changed = 1;
                // A successful split also clears a -1 left by an earlier pair.
                rc = 0;
                s = mid;  // the scan goes on with the pair beginning at n
                break;
            }
            rc = -1;
        }
    }
    return rc;
}

// ---- crossings ------------------------------------------------------------------

int GI_SegmentsCross(const double* P1, const double* P2, const double* Q1, const double* Q2)
{
    // Twice the signed area of triangle abc: positive when c lies left of the line from a to b,
    // negative when right, zero on it.
    auto orient = [](const double* a, const double* b, const double* c) {
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    };
    // Each pass asks whether both ends of one segment lie on the same side of the other's line;
    // one such case rules a crossing out. For (0,0)-(2,0) and (1,-1)-(1,1) the values are -2 and
    // 2, then 2 and -2, so the answer is 1.
    for (int pass = 0; pass < 2; pass++) {
        const double* a = pass ? Q1 : P1;
        const double* b = pass ? Q2 : P2;
        const double* c = pass ? P1 : Q1;
        const double* d = pass ? P2 : Q2;
        const double w1 = orient(a, b, c), w2 = orient(a, b, d);
        // A value within 0.00001 of zero counts as touching the line and cannot rule a crossing
        // out.
        if (std::fabs(w1) > 0.00001 && std::fabs(w2) > 0.00001 && (w1 > 0) == (w2 > 0)) return 0;
    }
    return 1;
}

// On each face a section traces a line in surface parameters from its foot to its contact. Where
// two such lines cross, the blend would fold over itself. Every pair of sections is compared, not
// just neighbours, and both members of a crossing pair are marked.
int GI_FindCrossingSections(BlendRecord* rec, int* found)
{
    *found = 0;
    for (int i = 0; i < 2; i++) {
        NK_FACE* face = FaceOf(rec, i);
        for (BlendSection* q = rec->sections; q; q = q->next)
            for (BlendSection* r = q->next; r; r = r->next) {
                const double* uq = i == 0 ? q->uv_a : q->uv_b;
                const double* ur = i == 0 ? r->uv_a : r->uv_b;
                const double* fq = i == 0 ? q->foot_a : q->foot_b;
                const double* fr = i == 0 ? r->foot_a : r->foot_b;
                if (!InsideFace(face, uq) || !InsideFace(face, ur)) continue;
                // Sections made beyond the spine have no feet and keep their zeros, so a pair of
                // them has no traces to compare.
                if (fq[0] == 0 && fq[1] == 0 && fr[0] == 0 && fr[1] == 0) continue;
                double q2[2], r2[2];
                for (int k = 0; k < 2; k++) {
                    // The trace is carried a tenth past the contact, so sections about to cross
                    // are caught too: a foot at 0 and a contact at 1 give an end at 1.1.
                    q2[k] = fq[k] + 1.1 * (uq[k] - fq[k]);
                    r2[k] = fr[k] + 1.1 * (ur[k] - fr[k]);
                }
                if (GI_SegmentsCross(fq, q2, fr, r2)) {
                    // 1 marks a fold on the first face and 2 on the second. The second face is
                    // examined later, so a section folded on both ends up with 2.
                    q->crossing = r->crossing = i + 1;
                    *found = 1;
                }
            }
    }
    return 0;
}

// Replaces the contacts of a folded run by points on a smooth curve across it, then refits both
// rails. p is the run's first section and q the first one after it. Returns 0 when done, 1 when no
// bridge could be made and -1 when the rails could not be refitted.
int GI_BridgeCrossingRun(BlendRecord* rec, BlendSection* p, BlendSection* q)
{
    // The bridge should start from the sound section before the run; a run at the head of the list
    // has none, and its first section serves instead.
    if (p->prev) p = p->prev;
    if (!q || p == q) return 1;
    NK_CURVE* bridge[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; i++) {
        NK_CURVE* rail = RailOf(rec, i);
        const double* A = i == 0 ? p->contact_a : p->contact_b;
        const double* B = i == 0 ? q->contact_a : q->contact_b;
        double TA[3], TB[3], cv[12];
        // The rails' tangents at both ends shape the cubic, so the bridge leaves and meets the
        // rail in its own direction. A face where this fails is skipped and the other one may
        // still be bridged.
        if (nk_tan1(i == 0 ? p->rail_t_a : p->rail_t_b, rail, TA) < 0 ||
            nk_tan1(i == 0 ? q->rail_t_a : q->rail_t_b, rail, TB) < 0 ||
            HR_GetCubicBezCVsFromTangents(3, A, TA, B, TB, cv + 3, cv + 6) != 0)
            continue;
        // The outer control points are the two contacts; the inner two were filled in from the
        // tangents.
        std::memcpy(cv, A, sizeof(double) * 3);
        std::memcpy(cv + 9, B, sizeof(double) * 3);
        NK_SPLINE* bs = nullptr;
        if (nk_bs_bezier(3, 0, 4, cv, &bs) != 0 || !bs) continue;
        NK_CURVE* crv = nk_bs_to_crv(bs);
        int err = 0;
        // The cubic runs through space, so it is first brought onto the face.
        NK_TEDL* l = crv ? nk_crv_face_tedls(FaceOf(rec, i), nullptr, crv, rec->tolerance, 0, &err)
                         : nullptr;
        // An entry whose next is itself is a ring of one: the bridge is accepted just when it lies
        // on the face as a single unbroken piece. The edge is copied because the list is freed
        // next.
        if (l && l->next == l && l->te && nk_te_edge(l->te))
            bridge[i] = (NK_CURVE*)nk_copy(nk_te_edge(l->te));
        nk_free_tedls(&l);
        FreeCurve(&crv);
    }
    if (!bridge[0] && !bridge[1]) return 1;
    for (int i = 0; i < 2; i++) {
        double d[2];
        if (!bridge[i] || !Domain(bridge[i], d)) continue;
        for (BlendSection* s = p; s && s != q; s = s->next) {
            double* P = i == 0 ? s->contact_a : s->contact_b;
            double* uv = i == 0 ? s->uv_a : s->uv_b;
            // Maps the section parameters from p to q linearly onto the bridge's domain. With p at
            // 2, q at 6 and a domain of 0 to 1, a section at 3 lands at 0.25.
            const double x = d[0] + (s->t - p->t) * (d[1] - d[0]) / (q->t - p->t);
            if (nk_eval1_0(x, bridge[i], P) < 0 ||
                nk_srf_pt_param(FaceSurface(rec, i), P, 0, uv) < 0)
                continue;
            // As in GI_ComputeBlendSection, a contact inside the face is put exactly on the
            // surface.
            if (InsideFace(FaceOf(rec, i), uv)) nk_eval2_0(uv[0], uv[1], FaceSurface(rec, i), P);
        }
    }
    FreeCurve(&bridge[0]);
    FreeCurve(&bridge[1]);
    std::vector<double> ta, tb;
    for (BlendSection* s = rec->sections; s; s = s->next) {
        ta.push_back(s->rail_t_a);
        tb.push_back(s->rail_t_b);
    }
    // The new rails are built before the old ones are dropped, so a failure leaves the record with
    // its previous pair.
    NK_CURVE* ra = InterpolateRail(rec, 0, ta);
    NK_CURVE* rb = InterpolateRail(rec, 1, tb);
    if (!ra || !rb) {
        FreeCurve(&ra);
        FreeCurve(&rb);
        return -1;
    }
    FreeRails(rec);
    rec->rail_a = ra;
    rec->rail_b = rb;
    return 0;
}

// A run is a stretch of neighbouring sections with the same non-zero mark; each is bridged when
// the first section with another mark is reached. The result is that of the last run handled, and
// a non-zero value keeps the pipeline from building the surface.
int GI_RepairCrossings(BlendRecord* rec)
{
    int m = 0, rc = 0;
    BlendSection* p = nullptr;
    for (BlendSection* s = rec->sections; s; s = s->next) {
        // Closing a run comes before opening one, so a section can do both. Marks 0,1,1,2,0 bridge
        // from the second section to the fourth, then from the fourth to the fifth.
        if (m != 0 && s->crossing != m) {
            rc = GI_BridgeCrossingRun(rec, p, s);
            m = 0;
        }
        if (m == 0 && s->crossing) {
            p = s;
            m = s->crossing;
        }
    }
    // A run reaching the last section has no section after it to bridge to.
    if (m != 0) rc = 1;
    return rc;
}

// ---- surface -----------------------------------------------------------------------

int GI_BuildBlendSurface(BlendRecord* rec)
{
    rec->result = nullptr;
    const int n = CountSections(rec);
    if (n < 2 || !rec->rail_a) return -1;
    // The surface takes its knots along the blend from the first rail, so its parameters agree
    // with the section parameters.
    NK_SPLINE* bs = nk_crv_to_bs(rec->rail_a);
    if (!bs) return -1;
    HR_Nurb rail = {};
    const int rc0 = HR_ConvertNK_SPLINEToNurb(bs, &rail);
    nk_free((void**)&bs);
    std::free(rail.cv);
    // A rail through n contacts has n + 2 control points, so five sections require seven. This
    // refuses a rail that was not rebuilt after the list changed.
    if (rc0 != 0 || !rail.knot || rail.cv_count != n + 2) {
        std::free(rail.knot);
        return -1;
    }
    // The entries start out zeroed, so the cleanup below may also free those whose section was not
    // built.
    std::vector<HR_Nurb> secs(n);
    std::vector<HR_Nurb*> ptrs(n);
    int k = 0, rc = 0;
    for (BlendSection* s = rec->sections; s && rc == 0; s = s->next, k++) {
        // Goes through the record's builder pointer, which must be set before this call. One
        // failed section stops the loop, as the loft needs the full set.
        rc = rec->section_builder(rec, s, &secs[k]);
        ptrs[k] = &secs[k];
    }
    NK_SURFACE* srf = nullptr;
    if (rc == 0) {
        double* along = (double*)std::malloc(sizeof(double) * 10);
        if (along) {
            // All cross-sections share the same ten knots, so those of the first serve the whole
            // surface. A different section builder has to keep to that count.
            std::memcpy(along, secs[0].knot, sizeof(double) * 10);
            HR_LoftInput in = {};
            in.aKnot[0] = rail.knot;
            in.aKnot[1] = along;
            // The loft input holds the knots now; clearing the pointer prevents a second free
            // after the block.
            rail.knot = nullptr;
            in.apNurb = ptrs.data();
            in.count = n;
            in.bKnotsAreSet[0] = in.bKnotsAreSet[1] = 1;
            in.method[0] = in.method[1] = 2;
            HR_NurbSrf out = {};
            if (HR_LoftNurb(&in, &out) == 0) HR_ConvertNurbSrfToNK_SURFACE(&out, &srf);
            std::free(in.aKnot[0]);
            std::free(in.aKnot[1]);
            std::free(in.cv);
            std::free(out.cv);
            std::free(out.knot[0]);
            std::free(out.knot[1]);
        }
    }
    std::free(rail.knot);
    for (HR_Nurb& c : secs) {
        std::free(c.cv);
        std::free(c.knot);
    }
    rec->result = srf;
    return srf ? 0 : -1;
}

// Frees the contents but not the record, which may live on the stack. The result surface is left
// alone as well, so the caller must collect it first.
int GI_FreeBlendRecord(BlendRecord* rec)
{
    if (!rec) return 0;
    for (BlendSection* s = rec->sections; s;) {
        // The link is read before its section is freed.
        BlendSection* n = s->next;
        FreeSectionParts(s);
        std::free(s);
        s = n;
    }
    rec->sections = nullptr;
    FreeRails(rec);
    FreeCurve(&rec->spine);
    return 0;
}

// Runs the stages in their required order: sections, rails, optional end extension, refinement,
// fold repair, surface. A zero return does not promise a surface, because the last step's outcome
// shows just in rec->result.
int GI_RunBlendPipeline(BlendRecord* rec, int extend_ends)
{
    rec->section_builder = GI_BlendSectionCurve;
    int r = GI_BlendInitialSections(rec);
    if (r == 0) r = GI_BuildBlendRails(rec);
    if (extend_ends && rec->sections) {
        int changed = 0;
        // The added end sections make the present rails too short, so they are freed and drawn
        // again through the longer list.
        if (GI_ExtendBlendEnds(rec, &changed) == 0 && changed) {
            FreeRails(rec);
            r = GI_BuildBlendRails(rec);
        }
    }
    int changed = 1;
    // At most four passes, each testing the rails rebuilt after the one before; a pass that adds
    // no section ends the loop.
    for (int pass = 0; pass < 4 && r == 0 && changed; pass++) {
        changed = 0;
        const int rr = GI_RefineBlendSections(rec, &changed);
        if (changed) {
            GI_Printf("refine ");
            FreeRails(rec);
            r = GI_BuildBlendRails(rec);
        } else if (rr < 0) {
            break;
        }
    }
    if (r == 0) {
        int found = 0;
        r = GI_FindCrossingSections(rec, &found);
        // A fold that could not be bridged returns non-zero here, and the surface step is then
        // skipped.
        if (found) r = GI_RepairCrossings(rec);
    }
    if (r == 0) GI_BuildBlendSurface(rec);
    return r;
}

// ---- the commands ------------------------------------------------------------------

namespace {

double RbRadius = 1.0;  // rb's radius, offered again by the next rb

}  // namespace

void GI_FreeBlendRing(BlendRecord* first)
{
    if (!first) return;
    BlendRecord* r = first;
    do {
        BlendRecord* n = r->next;
        GI_FreeBlendRecord(r);
        std::free(r);
        r = n;
    } while (r && r != first);
}

// Makes one blend record for each edge of the face's first boundary that has a neighbouring face;
// open edges are skipped. Returns 0 with a ring, 1 when no edge qualifies and -1 when memory runs
// out, in which case the partial ring is freed.
int GI_MakeEdgeBlends(NK_FACE* face, double radius, double tol, BlendRecord** ring)
{
    *ring = nullptr;
    NK_BOUNDARY* bnd = face->bnd0;
    NK_TEDGE* te0 = bnd ? bnd->te0 : nullptr;
    if (te0) {
        NK_TEDGE* te = te0;
        do {
            NK_TEDGE* tw = te->twin;
            NK_FACE* other = tw && tw->owner ? tw->owner->owner : nullptr;
            NK_CURVE* edge = nk_te_edge(te);
            if (other && edge) {
                BlendRecord* r = (BlendRecord*)std::calloc(1, sizeof(BlendRecord));
                if (!r) {
                    GI_FreeBlendRing(*ring);
                    *ring = nullptr;
                    return -1;
                }
                r->face_a = face;
                r->face_b = other;
                // The ball's side follows each face's orientation flag, unlike ffblend, which
                // derives it from the pick points.
                r->side_a = face->flipnorm ? 1 : 0;
                r->side_b = other->flipnorm ? 1 : 0;
                // The record owns a copy, so freeing the ring does not touch the model's edge. A
                // failed copy leaves null, and the rb command passes over that record.
                r->spine = (NK_CURVE*)nk_copy(edge);
                if (r->spine) nk_crv_improve(r->spine, 1, 1, 1, tol);
                r->radius = radius;
                r->tolerance = tol;
                // Each new record goes before the first: the ring runs
                // against the boundary walk.
                if (!*ring) {
                    r->next = r->prev = r;
                } else {
                    BlendRecord* f = *ring;
                    r->next = f;
                    r->prev = f->prev;
                    f->prev->next = r;
                    f->prev = r;
                }
                *ring = r;
            }
            te = te->next;
        } while (te && te != te0);
    }
    return *ring ? 0 : 1;
}

int GI_CollectEdgeBlends(BlendRecord** ring)
{
    *ring = nullptr;
    void* ob = nullptr;
    int rc = GI_PickOne("Pick face", 8, 0x200000, &ob, nullptr);
    // A -1 from the pick becomes -2, keeping it apart from the -1 used below for an object that is
    // not a face.
    if (rc != 0) return rc == -1 ? -2 : rc;
    if (nk_ob_rec(ob) != NK_FACE_ID) return -1;
    NK_FACE* face = (NK_FACE*)ob;
    GI_HighlightObject(face);
    rc = GI_GetDistance("Radius", nullptr, 2, 0.0, 0, 0.0, 0, 1, &RbRadius);
    // Both 0 and 1 are accepted from the radius prompt; other values end the command.
    if (rc != 0 && rc != 1) return rc;
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    return GI_MakeEdgeBlends(face, RbRadius, tol, ring);
}

int GI_Cmd_rb(void)
{
    GI_BeginCommand();
    BlendRecord* ring = nullptr;
    if (GI_CollectEdgeBlends(&ring) != 0) {
        GI_FreeBlendRing(ring);
        return GI_CancelCommand();
    }
    // A return of 0 guarantees a non-null ring, so the loops below may begin without a test.
    BlendRecord* r = ring;
    do {
        GI_Printf("blend ");
        // The return value is not needed: a blend that failed has no result and is passed over in
        // the next loop.
        if (r->spine) GI_RunBlendPipeline(r, 1);
        r = r->next;
    } while (r != ring);
    r = ring;
    do {
        if (r->result) {
            void* srf = r->result;
            // The surface now belongs to the scene, so the record lets go of it.
            r->result = nullptr;
            GI_AddObjectAndUpdate(&srf, nullptr);
        }
        r = r->next;
    } while (r != ring);
    GI_FreeBlendRing(ring);
    GI_EndCommand();
    return 1;
}

// Fills in faces, pick points, sides, radius and tolerance. Returns 0 when all is set; the radius
// prompt's 1 is also folded into 0.
int GI_GetFaceBlendInput(BlendRecord* rec)
{
    const char* prompts[2] = {"First face", "Second face"};
    for (int i = 0; i < 2; i++) {
        void* ob = nullptr;
        const int rc = GI_PickOne(prompts[i], 8, 0, &ob, i == 0 ? rec->pick_a : rec->pick_b);
        if (rc != 0) return rc == -1 ? -2 : rc;
        if (nk_ob_rec(ob) != NK_FACE_ID) return -1;
        (i == 0 ? rec->face_a : rec->face_b) = (NK_FACE*)ob;
        GI_HighlightObject(ob);
    }
    // A separate loop, because each side depends on both picks: the ball goes on the side of a
    // face where the other face was picked.
    for (int i = 0; i < 2; i++) {
        const double* own = i == 0 ? rec->pick_a : rec->pick_b;
        const double* other = i == 0 ? rec->pick_b : rec->pick_a;
        double uv[2], N[3];
        if (nk_srf_pt_param(FaceSurface(rec, i), own, 0, uv) < 0 ||
            nk_eval2_nrm(uv[0], uv[1], FaceSurface(rec, i), 1, N) < 0)
            return -1;
        (i == 0 ? rec->side_a : rec->side_b) = HR_DotDifference(3, N, other, own) >= 0 ? 1 : 0;
    }
    // The command starts from a zeroed record, so 1.0 is offered as the first radius.
    if (!(rec->radius > 0)) rec->radius = 1.0;
    const int rc = GI_GetDistance("Radius", nullptr, 2, 0.0, 0, 0.0, 0, 1, &rec->radius);
    rec->tolerance = 0.01;
    nk_get_dist_tol(&rec->tolerance);
    return rc == 1 ? 0 : rc;
}

// Splits each face along its rail and puts the pieces holding the user's pick point into the scene
// in place of the whole face. The pick thus decides which part survives.
int GI_TrimBlendedFaces(BlendRecord* rec)
{
    int rc = 0;
    for (int i = 0; i < 2; i++) {
        NK_CURVE* rail = RailOf(rec, i);
        NK_FACE* face = FaceOf(rec, i);
        const double* pick = i == 0 ? rec->pick_a : rec->pick_b;
        // The curve is lengthened below, so a copy is used and the record's rail stays as fitted.
        NK_CURVE* copy = rail ? (NK_CURVE*)nk_copy(rail) : nullptr;
        if (!copy) return -1;
        double d[2], P0[3], P1[3];
        if (!Domain(copy, d) || nk_eval1_0(d[0], copy, P0) < 0 || nk_eval1_0(d[1], copy, P1) < 0) {
            FreeCurve(&copy);
            return -1;
        }
        // An open rail has to reach the face's border at both ends to divide it. A closed one,
        // whose ends coincide, needs no extension.
        if (!HR_IsNearPoint(3, P0, P1, 0.000001)) {
            for (int e = 0; e < 2; e++) {
                rc = nk_crv_ext_to_fbnd(face, &copy, e, rec->tolerance, rec->tolerance, nullptr);
                if (rc < 0 || !copy) {
                    FreeCurve(&copy);
                    return rc < 0 ? rc : -1;
                }
            }
        }
        void* list = nullptr;
        rc = nk_split_faces(face, copy, &list);
        FreeCurve(&copy);
        if (rc < 0) return rc;
        const int n = list ? nk_count(list) : 0;
        // With no pieces returned, the original face stays in the scene untouched.
        if (n > 0) {
            std::vector<void*> keep;
            for (int k = 0; k < n; k++) {
                void* piece = nk_child(list, k);
                double uv[2];
                NK_FACE* pf = nk_ob_rec(piece) == NK_FACE_ID ? (NK_FACE*)piece : nullptr;
                int on = 0;
                // Any non-zero answer keeps the piece, so a pick on a loop counts as well. Copies
                // are kept because the list is freed below along with its own pieces.
                if (pf && nk_srf_pt_param(pf->srf, pick, 0, uv) >= 0 &&
                    nk_q_uv_in_bnds(uv[0], uv[1], pf->bnd0, &on) != 0)
                    keep.push_back(nk_copy(piece));
            }
            for (void* p : keep)
                if (p) GI_AddObjectAndUpdate(&p, nullptr);
            void* old = face;
            GI_DeleteObjectAndRedraw(&old);
        }
        FreeObject(list);
    }
    return rc;
}

int GI_Cmd_ffblend(void)
{
    GI_BeginCommand();
    // The record lives on the stack, so at the end just its contents are freed. The zero fill
    // gives it no spine, which makes the pipeline derive one from the two surfaces.
    BlendRecord rec = {};
    if (GI_GetFaceBlendInput(&rec) != 0) return GI_CancelCommand();
    rec.section_builder = GI_BlendSectionCurve;
    // Passing 0 leaves out the end extension; when the faces are trimmed, a copy of each open rail
    // is carried to the border instead.
    const int r = GI_RunBlendPipeline(&rec, 0);
    // The faces are trimmed back only to a blend that was built: trimming
    // them when the surface failed would leave a gap in the model.
    if (r == 0 && rec.result) GI_TrimBlendedFaces(&rec);
    if (rec.result) {
        void* srf = rec.result;
        rec.result = nullptr;
        GI_AddObjectAndUpdate(&srf, nullptr);
    }
    GI_FreeBlendRecord(&rec);
    GI_EndCommand();
    return 1;
}
