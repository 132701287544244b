// gi_bool.cpp: the boolean commands "bu", "bi", "bd" and "bt": one driver
// picks the two solids, one of four shell operations combines copies of
// them, falling back to a containment test when the shells do not meet.
#include "gi/gi.h"
#include "gi/gi_bool_check.h"
#include "gi/gi_handlers.h"
#include "gi/gi_interrupt.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "kernel/objects/nk_q_tol.h"
#include "src/zk_print.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

typedef NK_SHELL* (*KernelBool)(NK_SHELL* a, NK_SHELL* b, double tol, int* err);

void FreeShell(NK_SHELL** sh)
{
    if (*sh) nk_free((void**)sh);
    *sh = nullptr;
}

// Asks one object (faces and shells without owner): the input's result.
int PickSolid(const char* prompt, int keep_highlighted, void** object)
{
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = prompt;
    go.kind = 16;
    // The first solid stays highlighted during the second pick and must
    // still answer a click, so that a second pick of it can be refused.
    if (keep_highlighted) go.flags |= GOF_KEEP_HIGHLIGHTED;
    const int r = GetObj(&go);
    *object = r == GP_POINT ? go.object : nullptr;
    return r == GP_POINT && !*object ? -1 : r;
}

// The longest side of an object's box (0 without a box); with shortest,
// the shortest instead.
double BoxSide(void* ob, bool shortest)
{
    NK_MMBOX* b = nk_ob_box(ob);
    if (!b || !b->min || !b->max)
        return 0;
    double side = shortest ? HUGE_VAL : 0;
    for (int i = 0; i < 3; ++i)
        side = shortest ? std::min(side, b->max[i] - b->min[i]) : std::max(side, b->max[i] - b->min[i]);
    return side;
}

// The distance of P from the line through C along the unit vector A.
double OffAxis(const double* P, const double* C, const double* A)
{
    double D[3], X[3];
    nk_v_sub(P, C, D, 3);
    return nk_v_len(nk_v_cross(D, A, X), 3);
}

// Whether unit vectors A and B are parallel (either way) over a length:
// turned apart by no more than the tolerance there.
bool Parallel(const double* A, const double* B, double length, double tol)
{
    double X[3];
    return nk_v_len(nk_v_cross(A, B, X), 3) * length <= tol;
}

// The radius at P of the surface of revolution about the line through C
// along A whose radius runs linearly from r0 at C to r1 at C + L A (a
// cylinder or a cone).
double RadiusAt(const double* P, const double* C, const double* A, double r0, double r1, double L)
{
    double D[3];
    nk_v_sub(P, C, D, 3);
    return r0 + (r1 - r0) * nk_v_dot(D, A, 3) / L;
}

// Whether the cylinder or cone b (its end circles at Cb0, Cb1 of radii
// rb0, rb1) lies on the one through Ca0 along Aa, radius ra0 there and ra1
// a length La further on: both of b's circles lie on a's surface.
bool SameRuled(const double* Ca0, const double* Aa, double ra0, double ra1, double La,
               const double* Cb0, const double* Cb1, double rb0, double rb1, double tol)
{
    if (!(La > tol))
        return false;
    return OffAxis(Cb0, Ca0, Aa) <= tol && OffAxis(Cb1, Ca0, Aa) <= tol &&
           std::fabs(RadiusAt(Cb0, Ca0, Aa, ra0, ra1, La) - rb0) <= tol &&
           std::fabs(RadiusAt(Cb1, Ca0, Aa, ra0, ra1, La) - rb1) <= tol;
}

// Whether the surfaces of faces fa and fb are the same plane, cylinder,
// cone, sphere or torus to the tolerance, whatever their parametrisation,
// seams or poles; size is a length over which directions must agree.
// Surfaces of other kinds are never called the same here.
bool SameSurface(NK_FACE* fa, NK_FACE* fb, double size, double tol)
{
    NK_SRF_ANA *a = nullptr, *b = nullptr;
    const int ka = nk_srf_ana_kind_get(fa->srf, &a), kb = nk_srf_ana_kind_get(fb->srf, &b);
    if (!a || !b)
        return false;
    const bool plane_a = ka == 1 || ka == 21, plane_b = kb == 1 || kb == 21;
    if (plane_a || plane_b) {
        double D[3];
        nk_v_sub(b->pln.O, a->pln.O, D, 3);
        return plane_a && plane_b && Parallel(a->pln.N, b->pln.N, size, tol) &&
               std::fabs(nk_v_dot(D, a->pln.N, 3)) <= tol;
    }
    // Cylinders and cones alike: each is fixed by two circles about its
    // axis, a cone near a cylinder may be either kind.
    if ((ka == 2 || ka == 3) && (kb == 2 || kb == 3)) {
        const double *Ca, *Aa, *Cb0, *Cb1;
        double ra0, ra1, La, rb0, rb1;
        if (ka == 2)
            Ca = a->cyl.C0, Aa = a->cyl.A, ra0 = ra1 = a->cyl.r, La = a->cyl.L;
        else
            Ca = a->cne.C1, Aa = a->cne.A, ra0 = a->cne.r1, ra1 = a->cne.r2, La = a->cne.L;
        if (kb == 2)
            Cb0 = b->cyl.C0, Cb1 = b->cyl.C1, rb0 = rb1 = b->cyl.r;
        else
            Cb0 = b->cne.C1, Cb1 = b->cne.C2, rb0 = b->cne.r1, rb1 = b->cne.r2;
        return SameRuled(Ca, Aa, ra0, ra1, La, Cb0, Cb1, rb0, rb1, tol);
    }
    if (ka == 4 && kb == 4)
        return nk_v_dist(a->sph.C, b->sph.C, 3) <= tol && std::fabs(a->sph.r - b->sph.r) <= tol;
    if (ka == 5 && kb == 5)
        return nk_v_dist(a->tor.C, b->tor.C, 3) <= tol &&
               Parallel(a->tor.A, b->tor.A, a->tor.R + a->tor.r, tol) &&
               std::fabs(a->tor.R - b->tor.R) <= tol && std::fabs(a->tor.r - b->tor.r) <= tol;
    return false;
}

// Whether every face of SA lies on the surface of some face of SB.
bool FacesOnSurfacesOf(NK_SHELL* SA, NK_SHELL* SB, double tol)
{
    for (NK_FACE* fa = SA->face0; fa; fa = fa->next != SA->face0 ? fa->next : nullptr) {
        const double size = BoxSide(fa, false);
        bool on = false;
        for (NK_FACE* fb = SB->face0; fb && !on; fb = fb->next != SB->face0 ? fb->next : nullptr)
            on = fa->srf && fb->srf && SameSurface(fa, fb, size, tol);
        if (!on)
            return false;
    }
    return true;
}

// The volume of the closed shell sh to a relative accuracy of about 1e-6,
// negative when the integration fails. The mass integration's accuracy is
// the centroid's, and the relative accuracy of the volume it gives grows
// with the square of the solid's size: the same relative accuracy at every
// size asks for an accuracy divided by the size squared (a ball of radius
// 30 measured to 1e-6 times its box came out 4e-4 off, and equal balls
// were not found equal).
double ShellVolume(NK_SHELL* sh)
{
    const double side = BoxSide(sh, false);
    double v = 0;
    if (!(side > 0))
        return -1;
    return GI_ShellVolume(sh, 4e-6 / (side * side), &v) == 2 ? -1 : v;
}

// Whether SA and SB are the same solid to the tolerance where their faces
// are planes, cylinders, cones, spheres or tori, whatever the patches
// (turned about their own centres or axes, seams and poles elsewhere, split
// into other faces): every face of each lies on a surface of the other,
// every sample of each lies on the other, and they enclose the same
// volume. Solids in general position fail the first test at their first
// face, so that the test costs a boolean next to nothing.
bool EqualSolids(NK_SHELL* SA, NK_SHELL* SB)
{
    // Solids placed exactly the tolerance apart (balls moved by it) lie on
    // either side of it by the rounding of their coordinates: the test
    // allows for that rounding, so that such solids are one whatever it
    // came out as.
    const double tol =
        nk_tol.dist + std::max(nk_q_box_round(nk_ob_box(SA), 3), nk_q_box_round(nk_ob_box(SB), 3));
    if (!FacesOnSurfacesOf(SA, SB, tol) || !FacesOnSurfacesOf(SB, SA, tol) ||
        nk_sh_sides(SA, SB, tol) != 0 || nk_sh_sides(SB, SA, tol) != 0)
        return false;
    const double va = ShellVolume(SA), vb = ShellVolume(SB);
    return va > 0 && vb > 0 && std::fabs(va - vb) <= 1e-4 * std::max(va, vb);
}

// The common part of the four operations: both operands copied into shells
// and the kernel boolean run. 0 with *res set, 1 with no result (the copies
// kept for the containment test), or the operation's negative code.
int RunKernel(void* A, void* B, KernelBool op, NK_SHELL** SA, NK_SHELL** SB, NK_SHELL** res)
{
    *SA = *SB = *res = nullptr;
    if (!A || !B) return -2;
    if (nk_compare(A, B) == 0) return -3;
    if (nk_ob_to_sh(A, SA) != 0 || !*SA) {
        FreeShell(SA);
        return -4;
    }
    if (nk_ob_to_sh(B, SB) != 0 || !*SB) {
        FreeShell(SA);
        FreeShell(SB);
        return -5;
    }
    // Solids equal to the tolerance, as equal objects.
    if (EqualSolids(*SA, *SB)) {
        FreeShell(SA);
        FreeShell(SB);
        return -3;
    }
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    int err = 0;
    *res = op(*SA, *SB, tol, &err);
    // Intersection curves traced to the distance tolerance can miss each
    // other's ends where two curved faces cross near a third; traced to a
    // hundredth of it they meet. Only a failed boolean pays for the finer
    // trace, on the same copies (a failure leaves them as they were). A
    // boolean stopped by the user is not tried again.
    const double fine = 0.01 * tol;
    if (err && fine > nk_tol.dist && !GI_Interrupted()) {
        err = 0;
        *res = op(*SA, *SB, fine, &err);
    }
    if (err) {
        if (*res) nk_free((void**)res);
        *res = nullptr;
        FreeShell(SA);
        FreeShell(SB);
        return -6;
    }
    return *res ? 0 : 1;
}

// Where the copies lie when the kernel found nothing to cut, by points of
// each (inside every face, and the vertices) placed against the other: the
// solid answered below must be the one those points show, never one guessed
// from a single vertex that may lie on the other's boundary.
enum Placement {
    kUndecided,  // points of a shell on both sides of the other, or unplaced
    kBInA,       // SB inside SA (touching its boundary or not)
    kAInB,       // SA inside SB
    kApart,      // no point of either inside the other: apart or touching
    kEqual       // every point of each on the other: the same solid
};

// Whether the boxes of SA and SB agree to the distance tolerance on every
// side.
bool SameBox(NK_SHELL* SA, NK_SHELL* SB)
{
    NK_MMBOX* a = nk_ob_box(SA);
    NK_MMBOX* b = nk_ob_box(SB);
    if (!a || !b)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a->min[i] - b->min[i]) <= nk_tol.dist) ||
            !(std::fabs(a->max[i] - b->max[i]) <= nk_tol.dist))
            return false;
    return true;
}

Placement Place(NK_SHELL* SA, NK_SHELL* SB)
{
    // Points within the kernel's distance tolerance of the other shell lie
    // on it and count for neither side.
    const int b = nk_sh_sides(SB, SA, nk_tol.dist);
    const int a = nk_sh_sides(SA, SB, nk_tol.dist);
    if ((a & 4) || (b & 4))
        return kUndecided;
    // Every sample of each on the other, within boxes that agree: the
    // solids are one (equal to the tolerance).
    if (a == 0 && b == 0 && SameBox(SA, SB))
        return kEqual;
    // Each test needs a point of a shell off the other's boundary: solids
    // lying wholly on each other (equal within the tolerance) stay
    // undecided.
    if (b == 1 && !(a & 1))
        return kBInA;
    if (a == 1 && !(b & 1))
        return kAInB;
    if (a == 2 && b == 2)
        return kApart;
    return kUndecided;
}

// Solids with no point inside each other whose boxes meet within twice the
// intersection tolerance: they touch (along faces, edges or corners).
bool Touch(NK_SHELL* SA, NK_SHELL* SB)
{
    double itol = 0.001;
    nk_get_isect_tol(&itol);
    NK_MMBOX* a = nk_ob_box(SA);
    NK_MMBOX* b = nk_ob_box(SB);
    return a && b && nk_box_near(a, b, 2.0 * itol, 3);
}

// Solids that only touch share no volume: a point a step inside each face
// of SB lies outside SA. The step is ten times the intersection tolerance,
// but at most a tenth of the face's size and of SB's thinnest side, so
// that it stays inside SB's faces on small solids (a plate 0.01 thick
// under the default tolerance). Solids lying on each other (equal boxes a
// hair apart, say) put such points inside SA, or on it, though no point of
// their boundaries is.
bool InteriorsApart(NK_SHELL* SA, NK_SHELL* SB)
{
    double itol = 0.001;
    nk_get_isect_tol(&itol);
    const double thin = BoxSide(SB, true);
    for (NK_FACE* f = SB->face0; f; f = f->next != SB->face0 ? f->next : nullptr) {
        double u = 0, v = 0, P[3], N[3];
        if (nk_face_inner_uv(f, &u, &v, 1e-18, nullptr) != 1 || nk_face_nrm(u, v, f, P, N) < 0)
            return false;
        const double h0 = std::min(10.0 * itol, 0.1 * std::min(thin, BoxSide(f, false)));
        if (!(h0 > 10.0 * nk_tol.dist))
            return false;
        // Where the step crosses a thin wedge of SB and leaves it, the point
        // says nothing of SB's interior: shorter steps are tried until one
        // lands inside SB (the first step is judged when none does).
        double h = h0;
        for (double t = h0; t > 10.0 * nk_tol.dist; t *= 0.25) {
            const double R[3] = {P[0] - t * N[0], P[1] - t * N[1], P[2] - t * N[2]};
            if (nk_q_pt_in_sh2(R, SB, nk_tol.dist) == 1) {
                h = t;
                break;
            }
        }
        const double Q[3] = {P[0] - h * N[0], P[1] - h * N[1], P[2] - h * N[2]};
        if (nk_q_pt_in_sh2(Q, SA, nk_tol.dist) != 0)
            return false;
    }
    return true;
}

// SB's box clear of SA's boundary box on every side: a cavity that reached
// SA's box could touch SA's boundary, and a part whose inner shell touches
// its outer one is no solid; such a difference is refused instead.
bool ClearInside(NK_SHELL* SA, NK_SHELL* SB)
{
    NK_MMBOX* a = nk_ob_box(SA);
    NK_MMBOX* b = nk_ob_box(SB);
    if (!a || !b)
        return false;
    for (int i = 0; i < 3; ++i)
        if (b->min[i] - a->min[i] <= nk_tol.dist || a->max[i] - b->max[i] <= nk_tol.dist)
            return false;
    return true;
}

// Every vertex of SB and a point inside each of its faces strictly inside
// SA: none on SA's boundary, where a cavity would touch the outer shell
// (no solid), as SB's edge lying in SA's side does.
bool StrictlyInside(NK_SHELL* SB, NK_SHELL* SA)
{
    for (NK_FACE* f = SB->face0; f; f = f->next != SB->face0 ? f->next : nullptr) {
        double u = 0, v = 0, P[3];
        if (!f->srf || nk_face_inner_uv(f, &u, &v, 1e-18, nullptr) != 1 ||
            nk_eval_srf_pt(u, v, f->srf, P) < 0 || nk_q_pt_in_sh2(P, SA, nk_tol.dist) != 1)
            return false;
        for (NK_BOUNDARY* b = f->bnd0; b; b = b->next != f->bnd0 ? b->next : nullptr)
            for (NK_TEDGE* te = b->te0; te; te = te->next != b->te0 ? te->next : nullptr) {
                if (!te->edge || !te->edge->bs0)
                    continue;
                nk_bs_end_pt(te->edge->bs0, 0, P);
                if (nk_q_pt_in_sh2(P, SA, nk_tol.dist) != 1)
                    return false;
            }
    }
    return true;
}

// Whether the boundaries of SA and SB meet anywhere (a tube touching
// another from inside along a circle, which no sample of StrictlyInside
// need fall on): a cavity there would touch the outer shell. A failed test
// counts as a meeting.
bool Meet(NK_SHELL* SA, NK_SHELL* SB)
{
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    int err = 0;
    return nk_sh_meet(SA, SB, tol, &err) != 0 || err != 0;
}

// The result checked when the kernel checks every result: code, or -99 with
// the result freed.
int Checked(int code, void** result)
{
    if (*result && nk_q_check_on() && nk_check(*result) != 0) {
        nk_free(result);
        *result = nullptr;
        return -99;
    }
    return code;
}

// The shell of an operand for placing points against: the object itself
// when it is a shell, else a shell made of it into *own (freed by the
// caller); null when it cannot be made.
NK_SHELL* OperandShell(void* ob, NK_SHELL** own)
{
    *own = nullptr;
    if (ob && nk_ob_rec(ob) == NK_SHELL_ID)
        return (NK_SHELL*)ob;
    if (!ob || nk_ob_to_sh(ob, own) != 0)
        FreeShell(own);
    return *own;
}

// code when the answer holds, else -99 with the result freed.
int Held(bool holds, int code, void** result)
{
    if (holds)
        return code;
    nk_free(result);
    *result = nullptr;
    return -99;
}

// An answer of the operation want on A and B tested against them before
// it is given: code, or -99 with the result freed when it fails the test.
// copy 1 or 2: the result is a copy of A or of B (one holds the other),
// which is tested in its place. moved: how far the near-contact retry moved
// the operands from A and B to make the result. remade: the answer was
// made on moved or enlarged copies and measured against them there; the
// kernel's other operation on A and B as given (the solids it failed on)
// is no figure to measure it by, and only its points are placed again.
int Verified(void* A, void* B, int want, int code, void** result, int copy = 0, double moved = 0,
             bool remade = false)
{
    if (code < 0 || !*result)
        return code;
    NK_SHELL *ta = nullptr, *tb = nullptr;
    NK_SHELL* a = OperandShell(A, &ta);
    NK_SHELL* b = OperandShell(B, &tb);
    void* tested = copy == 1 ? a : copy == 2 ? b : *result;
    const bool holds = a && b &&
                       (remade ? GI_BoolAnswerHolds(a, b, tested, want, moved)
                               : GI_BoolResultHolds(a, b, tested, want, moved));
    FreeShell(&ta);
    FreeShell(&tb);
    return Held(holds, code, result);
}

// A trim T of A by B tested against B before it is given: code, or -99
// with T freed when a face of T lies inside B; moved as for Verified.
int TrimVerified(void* B, int code, void** result, double moved = 0)
{
    if (code < 0 || !*result || nk_ob_rec(*result) != NK_SHELL_ID)
        return code;
    NK_SHELL* tb = nullptr;
    NK_SHELL* b = OperandShell(B, &tb);
    const bool holds = b && GI_BoolTrimHolds(b, (NK_SHELL*)*result, moved);
    FreeShell(&tb);
    return Held(holds, code, result);
}

// Union (inner 0) and intersection (inner 1): on containment the outer or
// the inner shell is the answer.
int UnionOrIntersection(void* A, void* B, void** result, KernelBool op, int inner)
{
    if (!result) return -1;
    *result = nullptr;
    const int want = inner ? kGiWantIntersection : kGiWantUnion;
    NK_SHELL *SA, *SB, *R;
    int code = RunKernel(A, B, op, &SA, &SB, &R);
    int copy = 0;
    if (code == -3) {
        // Equal solids: their union and their intersection are that solid.
        if (nk_ob_to_sh(A, &R) != 0 || !R) {
            FreeShell(&R);
            return -4;
        }
        *result = R;
        return Verified(A, B, want, Checked(1, result), result, 1);
    }
    if (code < 0) return code;
    if (code == 1) {
        Placement p = Place(SA, SB);
        if (p == kEqual)
            p = kBInA;
        if (p != kBInA && p != kAInB) {
            // Solids apart or touching have no single solid as union and
            // none as intersection; undecided points mean a crossing the
            // kernel did not find, and so do points of a face inside the
            // other solid between the few that Place samples.
            const bool apart = p == kApart && GI_BoolInteriorsApart(SA, SB);
            FreeShell(&SA);
            FreeShell(&SB);
            return apart ? -7 : -8;
        }
        const bool takeA = (p == kBInA) != (inner != 0);
        R = takeA ? SA : SB;
        if (takeA)
            SA = nullptr;
        else
            SB = nullptr;
        code = p == kBInA ? 1 : 2;
        copy = takeA ? 1 : 2;
    }
    FreeShell(&SA);
    FreeShell(&SB);
    *result = R;
    if (!R) return -8;
    return Verified(A, B, want, Checked(code, result), result, copy);
}

// The kernel's trim of one shell by another, in the form of its booleans.
NK_SHELL* KernelTrim(NK_SHELL* a, NK_SHELL* b, double tol, int* err)
{
    return nk_sh_csec(a, b, tol, err);
}

// Difference (op the kernel's difference) or the kernel's cut of an open
// A (op KernelTrim): A with B taken away; B inside A gives a part with a
// cavity.
int DifferenceOf(void* A, void* B, void** result, KernelBool op)
{
    if (!result) return -1;
    *result = nullptr;
    NK_SHELL *SA, *SB, *R;
    int code = RunKernel(A, B, op, &SA, &SB, &R);
    if (code < 0) return code;
    if (code == 0) {
        FreeShell(&SA);
        FreeShell(&SB);
        *result = R;
        code = Checked(0, result);
        // The trim of an open shell is open: only its faces can be placed.
        return op == KernelTrim ? TrimVerified(B, code, result)
                                : Verified(A, B, kGiWantDifference, code, result);
    }
    Placement p = Place(SA, SB);
    // A lying wholly on B is left with nothing.
    if (p == kEqual)
        p = kAInB;
    if (p == kApart && Touch(SA, SB) && InteriorsApart(SA, SB) && InteriorsApart(SB, SA) &&
        GI_BoolInteriorsApart(SA, SB)) {
        // Nothing of B lies in A: A is the difference, and A's whole
        // boundary lies outside B. Tested like any other answer: the
        // samples above can miss a thin overlap that the kernel missed too.
        FreeShell(&SB);
        *result = SA;
        code = Checked(2, result);
        return op == KernelTrim ? TrimVerified(B, code, result)
                                : Verified(A, B, kGiWantDifference, code, result);
    }
    if (p != kBInA || !ClearInside(SA, SB) || !StrictlyInside(SB, SA) || Meet(SA, SB)) {
        FreeShell(&SA);
        FreeShell(&SB);
        return p == kAInB ? -7 : p == kApart ? -8 : -9;
    }
    SA->outer = 1;
    nk_sh_flip(SB);
    SB->outer = -1;
    SA->next = SA->prev = SB;
    SB->next = SB->prev = SA;
    NK_PART* part = nk_bld_part_sh(SA);
    if (!part) {
        SA->next = SA->prev = SA;
        SB->next = SB->prev = SB;
        FreeShell(&SA);
        FreeShell(&SB);
        return -9;
    }
    *result = part;
    return Verified(A, B, kGiWantDifference, Checked(1, result), result);
}

// A failure that solids closer than the model tolerance to an exact contact
// cause: the kernel's slivers thinner than it can cut, or points of the
// shells too near each other to place.
bool NearContactFailure(int code)
{
    return code == -6 || code == -8 || code == -9 || code == -99;
}

// The ways of putting two solids onto the exact contacts they nearly have:
// SB moved, SB turned about one axis or a ball stretched, and the same
// stretches of SA (they need the turned solid or the ball, whichever was
// picked first).
const int kSnaps = 5;

// The farthest a point of sh's box goes under the 4 x 4 row-major M (a
// corner's, the move being affine).
double FarthestMove(NK_SHELL* sh, const double* M)
{
    NK_MMBOX* b = nk_ob_box(sh);
    if (!b || !b->min || !b->max)
        return HUGE_VAL;
    double far = 0;
    for (int k = 0; k < 8; ++k) {
        double P[3], Q[3];
        for (int i = 0; i < 3; ++i)
            P[i] = (k >> i) & 1 ? b->max[i] : b->min[i];
        for (int i = 0; i < 3; ++i)
            Q[i] = M[4 * i] * P[0] + M[4 * i + 1] * P[1] + M[4 * i + 2] * P[2] + M[4 * i + 3];
        far = std::max(far, nk_v_dist(P, Q, 3));
    }
    return far;
}

// Snap number k applied: true with *moved how far it moved a point of the
// solid it moved, or false when it finds no such contact.
bool SnapOnto(NK_SHELL* SA, NK_SHELL* SB, double tol, int k, double* moved)
{
    double V[3], M[16];
    switch (k) {
    case 0:
        if (!nk_sh_snap_vec(SA, SB, tol, V))
            return false;
        *moved = nk_v_len(V, 3);
        return nk_translate(SB, V) == 0;
    case 1:
    case 2:
        if (!(k == 1 ? nk_sh_snap_turned(SA, SB, tol, M) : nk_sh_snap_ball(SA, SB, tol, M)))
            return false;
        *moved = FarthestMove(SB, M);
        return nk_xform4(SB, M) == 0;
    case 3:
    case 4:
        if (!(k == 3 ? nk_sh_snap_turned(SB, SA, tol, M) : nk_sh_snap_ball(SB, SA, tol, M)))
            return false;
        *moved = FarthestMove(SA, M);
        return nk_xform4(SA, M) == 0;
    default:
        return false;
    }
}

// The share of the smaller operand's size (the cube root of its volume)
// that a snap may reach: the intersection tolerance is a length, and on
// solids not much larger than it a contact that far off is part of their
// shape, not a hair's miss (a thin cylinder a tenth of its radius from
// touching another); moved onto it they are other solids, and the check
// against A and B, whose band is the move, no longer tells their answer
// from A and B's.
const double kSnapShare = 0.01;

// The share of the intersection tolerance a snap reaches.
const double kSnapReach = 0.5;

// The cube root of the smaller volume of a and b, or HUGE_VAL when one
// cannot be measured.
double SmallerSize(void* a, void* b)
{
    double least = HUGE_VAL;
    for (void* ob : {a, b}) {
        NK_SHELL* own = nullptr;
        NK_SHELL* sh = OperandShell(ob, &own);
        const double v = sh ? ShellVolume(sh) : -1;
        const bool ok = v > 0 && std::isfinite(v);
        FreeShell(&own);
        if (!ok)
            return HUGE_VAL;
        least = std::min(least, std::cbrt(v));
    }
    return least;
}

// The trim's place in NearContact's want.
const int kWantTrim = -1;

// The factor by which the last near-contact retry enlarges both solids.
const double kRescale = 4;

// A result of op found on enlarged copies, brought back to the solids'
// own size, tested against A and B as given (want: the operation's
// kGiWant, or kWantTrim for a trim, whose result is tested against B alone).
int VerifiedBack(void* A, void* B, int want, int code, void** result)
{
    code = Checked(code, result);
    return want == kWantTrim ? TrimVerified(B, code, result)
                             : Verified(A, B, want, code, result, 0, 0, true);
}

// op on copies of A and B enlarged by kRescale about the centre of A's box,
// the answer shrunk back: a code >= 0 with *result set, else a negative
// code. The kernel's tolerance is a length: a solid whose edge lies as far
// from the other's face as that tolerance (1e-6 at unit size) is taken as
// touching by one test and as apart by the next, and the stages that
// follow disagree. Enlarged, the same gap is several tolerances wide and
// every test sees it; a similarity keeps which points lie inside which
// solid, so the answer shrunk back is the answer for A and B, and it is
// tested against them again at their own size.
int Enlarged(void* A, void* B, void** result, GiBoolOp op, int want)
{
    NK_SHELL* SA = nullptr;
    NK_SHELL* SB = nullptr;
    int code = -6;
    const NK_MMBOX* box = nk_ob_to_sh(A, &SA) == 0 && SA && nk_ob_to_sh(B, &SB) == 0 && SB
                              ? nk_ob_box(SA)
                              : nullptr;
    if (box && box->min && box->max) {
        const double f = kRescale, g = 1 / kRescale;
        double M[16] = {f, 0, 0, 0, 0, f, 0, 0, 0, 0, f, 0, 0, 0, 0, 1};
        double Mb[16] = {g, 0, 0, 0, 0, g, 0, 0, 0, 0, g, 0, 0, 0, 0, 1};
        for (int i = 0; i < 3; ++i) {
            const double c = 0.5 * (box->min[i] + box->max[i]);
            M[4 * i + 3] = c * (1 - f);
            Mb[4 * i + 3] = c * (1 - g);
        }
        void* r = nullptr;
        if (nk_xform4(SA, M) == 0 && nk_xform4(SB, M) == 0) {
            code = op(SA, SB, &r);
            if (r && code >= 0 && nk_xform4(r, Mb) == 0) {
                *result = r;
                r = nullptr;
                code = VerifiedBack(A, B, want, code, result);
            } else if (code >= 0) {
                code = -6;
            }
        }
        if (r)
            nk_free(&r);
    }
    FreeShell(&SA);
    FreeShell(&SB);
    return code;
}

// op on A and B; where that fails, first op on enlarged copies, for solids
// about the kernel's tolerance off a contact (a prism grown by that much
// against two opposite sides of a box, a small ball a hair bigger than the
// tube it closes): their answer is that of A and B as given. Then, where
// the solids lie within the intersection tolerance of an exact contact, op
// on copies moved onto it, each snap in turn until one completes (a move
// that makes one contact exact can leave another a hair off, a ball in a
// tube pressed onto its cap): positions that close are answered as the
// exact position (the volume off by no more than the tolerance times the
// contact area). The answer on the moved copies was checked against them;
// it is checked again against A and B as given, within the band of the
// snap's move, so that a snap that moved a solid further than it should
// cannot pass an answer of other solids. want: the operation's kGiWant, or
// kWantTrim.
int NearContact(void* A, void* B, void** result, GiBoolOp op, int want)
{
    const int code = op(A, B, result);
    // Solids found apart (no crossing, no point inside the other) may
    // still overlap by as much as the distance tolerance: boxes sharing an
    // edge pressed that far together, where each test of an edge against a
    // face exactly the tolerance away went either way by the rounding and
    // the kernel found nothing. Moved onto the exact contact they are
    // answered as it; only contacts within twice the distance tolerance are
    // made exact, so that solids further apart stay apart.
    const bool apart = code == -7;
    if (!(NearContactFailure(code) || apart) || !result || GI_Interrupted())
        return code;
    double itol = 0.001;
    nk_get_isect_tol(&itol);
    // Contacts within half the intersection tolerance: solids pressed
    // together (or apart) by the whole tolerance are solids the kernel
    // can cut, whose answer, once one is moved onto the contact, would be
    // off by the contact's area times the tolerance (prisms stacked with
    // their sides on one another over that height).
    itol *= kSnapReach;
    if (apart)
        itol = 2 * nk_tol.dist;
    itol = std::min(itol, kSnapShare * SmallerSize(A, B));
    // The enlarged copies are the solids as given: an answer found on them
    // is theirs, where a snap's is that of solids moved onto the contact,
    // its volume off by the contact's area times the move.
    if (!apart) {
        const int enlarged = Enlarged(A, B, result, op, want);
        if (enlarged >= 0)
            return enlarged;
    }
    for (int k = 0; k < kSnaps; ++k) {
        NK_SHELL* SA = nullptr;
        NK_SHELL* SB = nullptr;
        int moved = -1;
        double far = 0;
        // A snap moves a solid within its tolerance (a turn moves the far
        // corners a little more); one that moved it further leaves
        // nothing that the check against A and B could tell apart.
        if (nk_ob_to_sh(A, &SA) == 0 && SA && nk_ob_to_sh(B, &SB) == 0 && SB &&
            SnapOnto(SA, SB, itol, k, &far) && far <= 10 * itol) {
            void* r = nullptr;
            moved = op(SA, SB, &r);
            // Moved onto the contact, small solids may still need the
            // enlarged copies that the solids as given needed (a sleeve a
            // hundredth the size whose wall lies on a turned face).
            if (moved < 0 && !apart && NearContactFailure(moved)) {
                if (r)
                    nk_free(&r);
                r = nullptr;
                moved = Enlarged(SA, SB, &r, op, want);
            }
            if (r && moved >= 0)
                moved = want == kWantTrim ? TrimVerified(B, moved, &r, far)
                                          : Verified(A, B, want, moved, &r, 0, far, true);
            if (r && moved >= 0)
                *result = r;
            else if (r)
                nk_free(&r);
        }
        FreeShell(&SA);
        FreeShell(&SB);
        if (moved >= 0)
            return moved;
    }
    return code;
}

int ShellUnion(void* A, void* B, void** result)
{
    return UnionOrIntersection(A, B, result, nk_sh_union, 0);
}

int ShellIntersection(void* A, void* B, void** result)
{
    return UnionOrIntersection(A, B, result, nk_sh_isect, 1);
}

int ShellDifference(void* A, void* B, void** result)
{
    return DifferenceOf(A, B, result, nk_sh_diff);
}

// Drops from R, a difference of A's copy SA less B, the faces that came
// from B: a step off each face along its normal leaves A there (the face is
// A's boundary outside B) or stays inside it (B's boundary inside A,
// turned). False when a face cannot be placed so, or none is A's.
bool KeepFacesOf(NK_SHELL* SA, NK_SHELL* R)
{
    NK_MMBOX* box = nk_ob_box(R);
    if (!box)
        return false;
    double diag = 0;
    for (int i = 0; i < 3; ++i)
        diag += (box->max[i] - box->min[i]) * (box->max[i] - box->min[i]);
    const double h = std::fmax(10 * nk_tol.dist, 1e-5 * std::sqrt(diag));
    std::vector<NK_FACE*> from_b;
    int kept = 0;
    for (NK_FACE* f = R->face0; f; f = f->next != R->face0 ? f->next : nullptr) {
        double u = 0, v = 0, P[3], N[3];
        if (nk_face_inner_uv(f, &u, &v, 1e-18, nullptr) != 1 || nk_face_nrm(u, v, f, P, N) < 0)
            return false;
        const double Q[3] = {P[0] + h * N[0], P[1] + h * N[1], P[2] + h * N[2]};
        const int side = nk_q_pt_in_sh2(Q, SA, nk_tol.dist);
        if (side == 1)
            from_b.push_back(f);
        else if (side == 0)
            ++kept;
        else
            return false;
    }
    if (!kept)
        return false;
    for (NK_FACE* f : from_b)
        nk_free((void**)&f);
    nk_set_sh_box(R);
    nk_set_sh_outer(R);
    nk_sh_gcon_reset(R, 1);
    return true;
}

// The trim of A by B: A's boundary outside B, open where B cut it. For a
// solid A it is the difference less B's faces, so that it gets the
// difference's handling of faces lying on each other, touching solids and
// cavities; an open A (a surface) is cut by the kernel's trim.
int ShellTrim(void* A, void* B, void** result)
{
    NK_SHELL* SA = nullptr;
    if (result && A && B && (nk_ob_to_sh(A, &SA) != 0 || !SA || nk_sh_unpaired_te(SA, 1))) {
        FreeShell(&SA);
        return DifferenceOf(A, B, result, KernelTrim);
    }
    const int code = ShellDifference(A, B, result);
    if (code < 0 || !*result || nk_ob_rec(*result) != NK_SHELL_ID) {
        FreeShell(&SA);
        return code;
    }
    const bool ok = SA && KeepFacesOf(SA, (NK_SHELL*)*result);
    FreeShell(&SA);
    if (!ok) {
        nk_free(result);
        *result = nullptr;
        return -9;
    }
    return TrimVerified(B, Checked(code, result), result);
}

int BooleanCommand(const char* first, const char* second, const char* failure, GiBoolOp op,
                   int del1, int del2)
{
    GI_BeginCommand();
    if (GI_BooleanDriver(first, second, failure, op, del1, del2) != 0) {
        GI_Printf("*Cancel*");
        GI_EndCommand();
        return 0;
    }
    GI_EndCommand();
    return 1;
}

}  // namespace

int GI_BooleanDriver(const char* first, const char* second, const char* failure, GiBoolOp op,
                     int del1, int del2)
{
    void* A = nullptr;
    void* B = nullptr;
    int r = PickSolid(first, 0, &A);
    if (r != 0) return r;
    GI_HighlightObject(A);
    for (;;) {
        r = PickSolid(second, 1, &B);
        if (r != 0) {
            GI_UnhighlightObject(A);
            return r;
        }
        if (B != A) break;
        GI_Printf("You already selected this object.");
    }
    GI_HighlightObject(B);
    void* result = nullptr;
    // Esc stops a long operation; whatever it made by then is dropped, and
    // the command ends as cancelled with the model as it was.
    GI_InterruptBegin();
    op(A, B, &result);
    const bool interrupted = GI_InterruptEnd();
    void* both[2] = {A, B};
    GI_UnhighlightObjects(2, both);
    if (result && (interrupted || nk_ob_rec(result) == NK_PART_ID)) nk_free(&result);
    if (interrupted) return -1;
    if (!result) {
        GI_Printf("%s", failure);
        return -1;
    }
    GiAttributes attributes;
    GI_GetAttributes(A, &attributes);
    if (del1) GI_DeleteObjectAndRedraw(&A);
    if (del2) GI_DeleteObjectAndRedraw(&B);
    GI_AddObjectAndUpdate(&result, &attributes);
    return 0;
}

int GI_ShellUnion(void* A, void* B, void** result)
{
    return NearContact(A, B, result, ShellUnion, kGiWantUnion);
}

int GI_ShellIntersection(void* A, void* B, void** result)
{
    return NearContact(A, B, result, ShellIntersection, kGiWantIntersection);
}

int GI_ShellDifference(void* A, void* B, void** result)
{
    return NearContact(A, B, result, ShellDifference, kGiWantDifference);
}

int GI_ShellTrim(void* A, void* B, void** result)
{
    return NearContact(A, B, result, ShellTrim, kWantTrim);
}

int GI_Cmd_bu(void)
{
    return BooleanCommand("Select first object", "Select second object",
                          "Unable to perform boolean union.  Slightly move one object and try "
                          "again.",
                          GI_ShellUnion, 1, 1);
}

int GI_Cmd_bi(void)
{
    return BooleanCommand("Select first object", "Select second object",
                          "Unable to perform boolean intersection.  Slightly move one object "
                          "and try again.",
                          GI_ShellIntersection, 1, 1);
}

int GI_Cmd_bd(void)
{
    return BooleanCommand("Select first object", "Select object to subtract",
                          "Unable to perform boolean difference.  Slightly move one object and "
                          "try again.",
                          GI_ShellDifference, 1, 1);
}

int GI_Cmd_bt(void)
{
    return BooleanCommand("Select object to trim", "Select trimming object",
                          "Unable to perform boolean trim.  Try using kmtrim.", GI_ShellTrim, 1,
                          0);
}
