// HR_NK_prim: primitive records to kernel shells and surfaces. The solid
// primitives of the drawing and IGES imports, built in their own frame and
// then moved by their placement (unless it is the identity or all zero).
#include "src/nk/HR_NK_int.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// An all-zero matrix counts as no placement, so a zero-filled record stays where it was built
// instead of collapsing onto the origin. Both callers read a nonzero result as failure and free
// the object themselves.
static int place_ob(void* ob, const HR_Xform xform)
{
    if (HR_IsIdentityXform(xform) || HR_IsZeroXform(xform))
        return 0;
    return nk_xform4(ob, xform);
}

// Moves a finished shell into *sh_addr: 0, or -1 (shell freed) when the
// placement fails.
static int hand_out_placed(void* ob, const HR_Xform xform, void** out)
{
    if (place_ob(ob, xform) != 0) {
        // *out is not written here. It keeps the null that the calling converter stored before it
        // built anything.
        nk_free(&ob);
        return -1;
    }
    *out = ob;
    return HR_SUCCESS;
}

// Releases the arrays but not the record. The pointers are nulled because some paths call this
// twice: nurb_line cleans up after a failed allocation and its caller then frees again. The arrays
// must have come from malloc.
void free_nurb_arrays(HR_Nurb* n)
{
    std::free(n->cv);
    std::free(n->knot);
    n->cv = nullptr;
    n->knot = nullptr;
}

// The same contract as free_nurb_arrays: heap arrays only, and harmless on a zero-initialised or
// already emptied record, which the error paths below count on.
void free_nurbsrf_arrays(HR_NurbSrf* s)
{
    std::free(s->cv);
    std::free(s->knot[0]);
    std::free(s->knot[1]);
    s->cv = s->knot[0] = s->knot[1] = nullptr;
}

// Builds the sphere about the origin, so its position and orientation come from the placement
// alone.
int HR_ConvertSphereToNK_SHELL(const HR_Sphere* pSphere, NK_SHELL** sh_addr)
{
    if (!sh_addr)
        return illegal(1065, "ILLEGAL INPUT: !sh_addr");
    *sh_addr = nullptr;
    if (!pSphere)
        return illegal(1067, "ILLEGAL INPUT: !pSphere");
    // Written as a negated comparison so that a NaN radius is refused too, which a plain radius <=
    // 0.0 test would let through.
    if (!(pSphere->radius > 0.0))
        return illegal(1068, "ILLEGAL INPUT: pSphere->radius <= 0.0");
    const double C[3] = {0.0, 0.0, 0.0};
    NK_SHELL* sh = nk_sh_sphere(C, pSphere->radius);
    if (!sh)
        return -1;  // never success without a shell
    return hand_out_placed(sh, pSphere->xform, (void**)sh_addr);
}

// A toolkit surface built into temporary storage and converted.
static int convert_built_srf(int built, HR_NurbSrf* tmp, NK_SURFACE** srf_addr)
{
    // A negative result from the builder is passed on unchanged, after releasing whatever arrays
    // it had already allocated.
    if (built < 0) {
        free_nurbsrf_arrays(tmp);
        return built;
    }
    const int rc = HR_ConvertNurbSrfToNK_SURFACE(tmp, srf_addr);
    free_nurbsrf_arrays(tmp);
    // Positive results are folded into HR_SUCCESS, because frustrum_srf compares the result for
    // equality.
    return rc < 0 ? rc : HR_SUCCESS;
}

int HR_ConvertSphereToNK_SURFACE(const HR_Sphere* pSphere, NK_SURFACE** srf_addr)
{
    if (!srf_addr)
        return illegal(1046, "ILLEGAL INPUT: !srf_addr");
    *srf_addr = nullptr;
    // Must start zeroed: when the builder fails early, convert_built_srf still frees these
    // pointers.
    HR_NurbSrf tmp = {};
    return convert_built_srf(HR_NurbSphere(pSphere, &tmp), &tmp, srf_addr);
}

int HR_ConvertTorusToNK_SURFACE(const HR_Torus* pTorus, NK_SURFACE** srf_addr)
{
    if (!srf_addr)
        return illegal(1085, "ILLEGAL INPUT: !srf_addr");
    *srf_addr = nullptr;
    HR_NurbSrf tmp = {};
    return convert_built_srf(HR_NurbTorus(pTorus, &tmp), &tmp, srf_addr);
}

static bool finite_pts(int n, const double (*P)[3])
{
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(P[i][k]))
                return false;
    return true;
}

// The closed shell of six bilinear faces between the bottom quadrilateral
// and the top one: four sides paired among themselves, then the two ends
// sewn on along their open edges. NULL when a face fails or does not close.
static NK_SHELL* six_face_block(const double (*corner)[3])
{
    // Corners 0 to 3 are the bottom and 4 to 7 the top, with corner 4 + i standing over corner i.
    NK_SHELL* sh = nk_sh_prism_sides(4, corner, corner + 4);
    if (!sh)
        return nullptr;
    const double* B = corner[0];
    const double* T = corner[4];
    // The two ends are wound opposite ways, bottom 0, 3, 2, 1 and top 4, 5, 6, 7, so that their
    // normals point away from each other. Both patches exist before the loop starts, so the loop
    // has to visit both even after a failure.
    NK_SURFACE* end_srf[2] = {nk_srf_4pt(B, corner[3], corner[2], corner[1]),
                              nk_srf_4pt(T, corner[5], corner[6], corner[7])};
    bool ok = true;
    for (NK_SURFACE*& s : end_srf) {
        // Once ok is false no more faces are made, and the remaining patch goes straight to the
        // freeing branch. When a face is made it owns its patch, so later only the face is freed.
        NK_FACE* f = ok && s ? nk_srf_to_face(s) : nullptr;
        if (!f) {
            nk_free_srf(&s);
            ok = false;
            continue;
        }
        nk_set_face_box(f);
        int err = 0;
        // A result of zero or less means the shell did not take the face, which therefore still
        // has to be freed here.
        if (nk_sh_add_face(sh, f, 0.0, &err) <= 0) {
            nk_free_face(&f);
            ok = false;
        }
    }
    if (!ok || nk_sh_unpaired_te(sh, 1)) {
        nk_free((void**)&sh);
        return nullptr;
    }
    sh->outer = 0;
    nk_set_sh_box(sh);
    // A result of -1 is answered by flipping the shell, so corners listed in the other rotational
    // sense are handled as well.
    if (nk_set_sh_outer(sh) == -1)
        nk_sh_flip(sh);
    return sh;
}

// Picks one of three constructions: a wedge when one side of the quadrilaterals has collapsed, a
// swept base when the top is a shifted copy of the bottom, and six separate faces otherwise.
int HR_ConvertBlockToNK_SHELL(const HR_Block* pBlock, NK_SHELL** sh_addr)
{
    if (!sh_addr)
        return illegal(1103, "ILLEGAL INPUT: !sh_addr");
    *sh_addr = nullptr;
    if (!pBlock)
        return illegal(1105, "ILLEGAL INPUT: !pBlock");
    const double (*C)[3] = pBlock->corner;
    if (!finite_pts(8, C))
        return -1;
    const double eps2 = 2.220446049250313e-16;  // 2^-52
    for (int i = 0; i < 4; ++i) {
        // Side i to j must have collapsed in both the bottom and the top; a collapse in only one
        // of them is no wedge. The modulus also tests the side from corner 3 back to corner 0.
        const int j = (i + 1) % 4;
        if (HR_IsNearPoint(3, C[i], C[j], eps2) && HR_IsNearPoint(3, C[4 + i], C[4 + j], eps2)) {
            // Two corner pairs collapsed: a wedge of the other three of
            // each quadrilateral, in their order.
            HR_Wedge w = {};
            // The wedge converter applies the placement, so this branch returns its result
            // directly. Going on to hand_out_placed as well would move the shell twice.
            std::memcpy(w.xform, pBlock->xform, sizeof(HR_Xform));
            int k = 0;
            for (int c = 0; c < 4; ++c)
                if (c != j) {
                    std::memcpy(w.corner[k], C[c], sizeof(w.corner[k]));
                    std::memcpy(w.corner[3 + k], C[4 + c], sizeof(w.corner[k]));
                    ++k;
                }
            return HR_ConvertWedgeToNK_SHELL(&w, sh_addr);
        }
    }
    // A parallelepiped when every top corner is its bottom corner moved by
    // one vector: the swept base. Any other block gets six bilinear faces,
    // so that no corner is ignored.
    double V[3];
    nk_v_sub(C[4], C[0], V, 3);
    bool swept = true;
    // Starts at 1 because corner 4 equals corner 0 plus V by construction.
    for (int i = 1; i < 4 && swept; ++i) {
        double Q[3];
        nk_v_add(C[i], V, Q, 3);
        // The tolerance grows with the squared distance of Q from the origin and never drops below
        // eps2. For Q = (100, 0, 0) it is 10000 x 2.2e-16, about 2.2e-12, which leaves room for
        // rounding in large coordinates.
        swept = HR_IsNearPoint(3, Q, C[4 + i], eps2 * std::max(1.0, nk_v_dot(Q, Q, 3)));
    }
    NK_SHELL* sh = nullptr;
    if (swept) {
        // Wound 0, 3, 2, 1 like the bottom in six_face_block, so the base faces away from a top
        // that lies above it.
        NK_SURFACE* srf = nk_srf_4pt(C[0], C[3], C[2], C[1]);
        NK_FACE* face = srf ? nk_srf_to_face(srf) : nullptr;
        if (!face)
            nk_free_srf(&srf);
        else
            nk_set_face_box(face);
        sh = face ? nk_face_extrude(&face, V) : nullptr;
        // The extrusion gets the address of face. Whatever that pointer still holds afterwards was
        // not taken over and is freed here.
        if (face)
            nk_free_face(&face);
    } else {
        sh = six_face_block(C);
    }
    if (!sh)
        return -1;
    return hand_out_placed(sh, pBlock->xform, (void**)sh_addr);
}

// Corners 0 to 2 are one triangle and 3 to 5 the other, in matching order, which is how the block
// converter fills them.
int HR_ConvertWedgeToNK_SHELL(const HR_Wedge* pWedge, NK_SHELL** sh_addr)
{
    if (!sh_addr)
        return illegal(1151, "ILLEGAL INPUT: !sh_addr");
    *sh_addr = nullptr;
    if (!pWedge)
        return illegal(1153, "ILLEGAL INPUT: !pWedge");
    NK_SHELL* sh = nk_sh_wedge(pWedge->corner);
    if (!sh)
        return -1;
    return hand_out_placed(sh, pWedge->xform, (void**)sh_addr);
}

// The frustum's side surface, typed as a cylinder or a cone.
static int frustrum_srf(const HR_Frustrum* pFrustrum, NK_SURFACE** srf_addr)
{
    HR_NurbSrf tmp = {};
    if (HR_NurbFrustrum(pFrustrum, &tmp) < 0) {
        free_nurbsrf_arrays(&tmp);
        HR_ReportError(hr_nk_source, 1367,
                       "HR_ConvertFrustrumToNK_SURFACE: Unable to make valid NK surface");
        return -1;
    }
    const int rc = convert_built_srf(0, &tmp, srf_addr);
    if (rc != HR_SUCCESS)
        return rc;
    // The comparison is exact, and all four radii must agree for type 2. Radii rx = {2, 2}, ry =
    // {2, 2} give 2, while rx = {2, 1}, ry = {2, 1} give 3.
    const bool cyl = pFrustrum->rx[0] == pFrustrum->rx[1] && pFrustrum->ry[0] == pFrustrum->ry[1] &&
                     pFrustrum->rx[0] == pFrustrum->ry[0];
    (*srf_addr)->stype = cyl ? 2 : 3;
    return HR_SUCCESS;
}

int HR_ConvertFrustrumToNK_SURFACE(const HR_Frustrum* pFrustrum, NK_SURFACE** srf_addr)
{
    if (!srf_addr)
        return illegal(1358, "ILLEGAL INPUT: !srf_addr");
    *srf_addr = nullptr;
    if (!pFrustrum)
        return illegal(1360, "ILLEGAL INPUT: !pFrustrum");
    return frustrum_srf(pFrustrum, srf_addr);
}

// Makes the side face first, turns it into an open shell, then closes each end of nonzero radius
// with a planar cap. A cap that fails does not fail the conversion: the shell is still handed out,
// but with outer left at 0.
int HR_ConvertFrustrumToNK_SHELL(const HR_Frustrum* pFrustrum, NK_SHELL** sh_addr)
{
    if (!sh_addr)
        return illegal(1384, "ILLEGAL INPUT: !sh_addr");
    *sh_addr = nullptr;
    if (!pFrustrum)
        return illegal(1386, "ILLEGAL INPUT: !pFrustrum");
    NK_SURFACE* srf = nullptr;
    int rc = frustrum_srf(pFrustrum, &srf);
    if (rc != HR_SUCCESS)
        return rc;
    NK_FACE* face = nk_srf_to_face(srf);
    if (!face) {
        nk_free_srf(&srf);
        return -1;
    }
    nk_set_face_box(face);
    NK_SHELL* sh = nk_faces_to_sh(face);
    if (!sh) {
        nk_free_face(&face);
        return -1;
    }
    sh->outer = 0;
    // In the loop of the side face the first tedge lies at the end with radius rx[0] and the third
    // at the end with rx[1]. Capping sets their twins but does not change this loop, so both can
    // be picked up front.
    NK_TEDGE* ends[2] = {face->bnd0->te0, face->bnd0->te0->next->next};
    bool closed = true;
    for (int k = 0; k < 2; ++k) {
        // A pointed end needs no cap and does not count as open. With rx = {2, 0} a single cap is
        // enough for outer to become 1.
        if (pFrustrum->rx[k] <= 0.0)
            continue;  // the end is a point
        NK_TEDGE* te = ends[k];
        if (CapTedgeLoopWithPlane(1, &te) != 0)
            closed = false;
    }
    if (closed)
        sh->outer = 1;
    // Set after capping, so that the box is taken with the caps in the shell.
    nk_set_sh_box(sh);
    return hand_out_placed(sh, pFrustrum->xform, (void**)sh_addr);
}

// Degree-1 toolkit line from P to Q in dim 3, knots 0 and their distance
// (at least a tiny positive length so that the knots increase).
static int nurb_line(const double* P, const double* Q, HR_Nurb* n)
{
    *n = HR_Nurb{};
    n->dim = 3;
    n->order = 2;
    n->cv_count = 2;
    n->cv = (double*)std::malloc(6 * sizeof(double));
    // The toolkit keeps order + cv_count - 2 knots, here 2 + 2 - 2 = 2, without the extra knot at
    // each end that many NURBS formats carry.
    n->knot = (double*)std::malloc(2 * sizeof(double));
    if (!n->cv || !n->knot) {
        free_nurb_arrays(n);
        return HR_OUT_OF_MEMORY;
    }
    std::memcpy(n->cv, P, 3 * sizeof(double));
    std::memcpy(n->cv + 3, Q, 3 * sizeof(double));
    n->knot[0] = 0.0;
    n->knot[1] = HR_Distance(3, P, Q);
    // Coincident points give two equal knots and return -1 with both arrays still allocated, so
    // the caller must call free_nurb_arrays on failure too. From (0, 0, 0) to (3, 4, 0) the knots
    // are 0 and 5.
    return n->knot[1] > 0.0 ? HR_SUCCESS : -1;
}

// Turns the 2D profile into a planar face at z = 0, sweeps it along z by height, which may be
// negative, and then places the result.
int HR_ConvertSlabToNK_SHELL(const HR_Slab* pSlab, NK_SHELL** sh_addr)
{
    if (!sh_addr)
        return illegal(1422, "ILLEGAL INPUT: !sh_addr");
    *sh_addr = nullptr;
    if (!pSlab)
        return illegal(1424, "ILLEGAL INPUT: !pSlab");
    if (pSlab->height == 0.0)
        return illegal(1425, "ILLEGAL INPUT: pSlab->height == 0.0");
    if (pSlab->segment_count < 1 || !pSlab->points || !pSlab->arc_flags ||
        !std::isfinite(pSlab->height))
        return illegal(1426, "ILLEGAL INPUT: pSlab->segment_count < 1 || !pSlab->points || "
                             "!pSlab->arc_flags");
    // The profile needs segments + 2 x arcs + 1 points; the record says how
    // many it holds.
    int64_t need = 1;
    // Neighbouring segments share an end point, so a line adds one point and an arc three. Three
    // lines and one arc need 1 + 3 + 3 = 7 points. Checked before the build loop, which indexes
    // points without further tests.
    for (int s = 0; s < pSlab->segment_count; ++s)
        need += pSlab->arc_flags[s] ? 3 : 1;
    if (pSlab->point_count < need)
        return illegal(1427, "ILLEGAL INPUT: pSlab->point_count too small");
    NK_CURVE* crv = nk_bld_crv(3);
    if (!crv)
        return -1;
    int i = 0;
    for (int s = 0; s < pSlab->segment_count; ++s) {
        const double* p = pSlab->points + 2 * (size_t)i;
        HR_Nurb n = {};
        int rc;
        if (!pSlab->arc_flags[s]) {
            // i is the segment's first point. It advances by 1 or 3, so the last point used here
            // is the first of the next segment.
            const double P[3] = {p[0], p[1], 0.0}, Q[3] = {p[2], p[3], 0.0};
            rc = nurb_line(P, Q, &n);
            i += 1;
        } else {
            HR_Arc arc = {};
            // An arc's four points are stored as start, center, mid, end. The z coordinates stay
            // zero from the initialiser, and the normal along z keeps the arc in the profile
            // plane.
            for (int k = 0; k < 2; ++k) {
                arc.start[k] = p[k];
                arc.center[k] = p[2 + k];
                arc.mid[k] = p[4 + k];
                arc.end[k] = p[6 + k];
            }
            arc.normal[2] = 1.0;
            arc.dim = 3;
            rc = HR_ArcToNurb(&arc, &n);
            i += 3;
        }
        NK_SPLINE* bs = nullptr;
        if (rc == HR_SUCCESS)
            rc = HR_ConvertNurbToNK_SPLINE(&n, &bs);
        free_nurb_arrays(&n);
        if (rc != HR_SUCCESS || !bs) {
            // Splines already added belong to crv and go with it.
            nk_free_crv(&crv);
            return -1;
        }
        nk_crv_add_bs(crv, bs);
    }
    crv->form = 1;
    const double O[3] = {0, 0, 0}, N[3] = {0, 0, 1}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    NK_FACE* face = nk_bld_face_pln(&crv, O, N, X, Y);
    if (!face) {
        nk_free_crv(&crv);
        return -1;
    }
    // The base has to look away from the solid. For an upward sweep that is against the plane
    // normal N, so the flag is toggled; for a downward sweep N already points outward.
    if (pSlab->height > 0.0)
        face->flipnorm = face->flipnorm ? 0 : 1;
    const double V[3] = {0.0, 0.0, pSlab->height};
    NK_SHELL* sh = nk_face_extrude(&face, V);
    if (face)
        nk_free_face(&face);
    if (!sh)
        return -1;
    return hand_out_placed(sh, pSlab->xform, (void**)sh_addr);
}

// The point of control point p of bs in plain coordinates.
static void plain_cp(const NK_SPLINE* bs, const NK_NODE* p, double* P)
{
    // Coordinates the spline does not have are set to 0. With rat == -1 the point is stored
    // multiplied by its weight, so (2, 4, 0, 2) in dimension 3 becomes (1, 2, 0). A zero weight is
    // left undivided.
    const int dim = bs->dim;
    for (int k = 0; k < 3; ++k)
        P[k] = k < dim ? p->Pw[k] : 0.0;
    if (bs->rat == -1 && p->Pw[dim] != 0.0)
        for (int k = 0; k < 3; ++k)
            P[k] /= p->Pw[dim];
}

// Calls f(P) for every control point of the curve's splines.
template <class F>
static void for_each_cp(NK_CURVE* crv, F f)
{
    NK_SPLINE* bs = crv->bs0;
    // Bounded by the spline count as well as by the list end, and the inner loop stops at noden,
    // so neither walk depends on a null link to finish.
    for (int s = 0; s < crv->nbs && bs; ++s, bs = bs->next)
        for (NK_NODE* p = bs->node0; p && p->Pw; p = p->next) {
            double P[3];
            plain_cp(bs, p, P);
            f(P);
            if (p == bs->noden)
                break;
        }
}

// The owner chain runs tedge, loop, face. Null means that the tedge is not in a loop yet.
static NK_FACE* te_face(const NK_TEDGE* te)
{
    return te->owner ? te->owner->owner : nullptr;
}

// Whether the cap runs this tedge's edge backwards.
static int cap_reversed(const NK_TEDGE* te)
{
    // Two faces sharing an edge must run it in opposite directions as seen from outside. A host
    // with revedge 0 and flipnorm 0 uses it forwards, so the cap runs it backwards; flipping
    // either flag swaps that. A tedge without a face is treated as having flipnorm 0.
    const NK_FACE* f = te_face(te);
    return f ? te->revedge == f->flipnorm : te->revedge == 0;
}

// Closes a ring of open tedges with one planar face: finds a plane from points on the edges, makes
// a patch that covers them, trims it with the projected edges, pairs the tedges and links the face
// into the host's shell. Returns 0, or a negative number telling the stage that failed. The twins
// and the host's face ring change only after the last check, so a failed call leaves them as they
// were.
int CapTedgeLoopWithPlane(int count, NK_TEDGE** tedges)
{
    if (count < 1 || !tedges)
        return -1;
    std::vector<double> P((size_t)count * 3);
    std::vector<double> dom((size_t)count * 2);
    for (int i = 0; i < count; ++i) {
        NK_TEDGE* te = tedges[i];
        // A tedge that already has a twin is refused, since pairing it again would break the
        // existing pair.
        if (!te || te->twin || !te->edge || te->edge->dim != 3)
            return -1;
        if (nk_domain(te->edge, &dom[2 * (size_t)i]) != 0)
            return -2;
        const NK_FACE* f = te_face(te);
        // One end of each edge is kept, so that three edges forming a ring give three different
        // corners for the plane.
        const double t = f && f->flipnorm ? dom[2 * (size_t)i] : dom[2 * (size_t)i + 1];
        if (nk_eval1_0(t, te->edge, &P[3 * (size_t)i]) < 0)
            return -3;
    }
    double Q[3][3], X[3], Y[3], N[3];
    if (count == 1) {
        const double t0 = dom[0], t1 = dom[1];
        // A single edge closes on itself, so its ends coincide and inner points are needed. On the
        // domain 0 to 1 the samples are 0, 0.5, 0.75 when the cap is reversed and 0, 0.5, 0.25
        // otherwise. The two triples turn opposite ways round the curve, which flips the plane
        // normal.
        const double h = cap_reversed(tedges[0]) ? 0.25 : 0.75;
        const double ts[3] = {t0, 0.5 * (t0 + t1), (1.0 - h) * t1 + h * t0};
        for (int k = 0; k < 3; ++k)
            if (nk_eval1_0(ts[k], tedges[0]->edge, Q[k]) < 0)
                return -3;
        nk_v_sub(Q[0], Q[2], X, 3);
    } else {
        // The first three corners define the plane; the clamp keeps a shorter list from reading
        // past the end of P. Further edges only affect the extent and the tolerance below.
        for (int k = 0; k < 3; ++k)
            std::memcpy(Q[k], &P[3 * (size_t)(k < count ? k : count - 1)], sizeof(Q[k]));
        nk_v_sub(Q[2], Q[1], X, 3);
    }
    if (HR_UnitVector(3, X, X) != 0)
        return -4;
    if (HR_NormalTo3Points(Q[0], Q[1], Q[2], N) < 0)
        return -5;
    // X, Y and N form a right-handed frame, with X and Y spanning the cap plane from origin O.
    nk_v_cross(N, X, Y);
    if (HR_UnitVector(3, Y, Y) != 0)
        return -5;
    const double* O = Q[0];
    // Measured on control points rather than on the curve: with positive weights a NURBS curve
    // stays inside their hull, so a box round them covers the whole edge.
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (int i = 0; i < count; ++i)
        for_each_cp(tedges[i]->edge, [&](const double* C) {
            double D[3];
            nk_v_sub(C, O, D, 3);
            const double c[2] = {nk_v_dot(D, X, 3), nk_v_dot(D, Y, 3)};
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        });
    for (int k = 0; k < 2; ++k) {
        // Adds a sixteenth of the width on each side, so the trimming curves stay clear of the
        // patch border: -2 to 2 becomes -2.25 to 2.25. The negated test below then refuses zero
        // width, NaN and the infinite start values left when no control point was visited.
        const double w = (hi[k] - lo[k]) * 0.0625;
        lo[k] -= w;
        hi[k] += w;
        if (!(hi[k] > lo[k]))
            return -6;
    }
    // The bilinear cap: corners O + x X + y Y at the widened extremes.
    double cv[12], ku[2] = {lo[0], hi[0]}, kv[2] = {lo[1], hi[1]};
    // i runs along X and j along Y. As the knots equal the corner coordinates, the patch
    // parameters are the in-plane coordinates themselves, and curves projected into the frame O,
    // X, Y serve directly as trimming curves.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 3; ++k)
                cv[(i * 2 + j) * 3 + k] = O[k] + (i ? hi[0] : lo[0]) * X[k] +
                                          (j ? hi[1] : lo[1]) * Y[k];
    // This record only borrows the stack arrays ku, kv and cv, so it must never be given to
    // free_nurbsrf_arrays.
    HR_NurbSrf cap = {};
    cap.dim = 3;
    cap.order[0] = cap.order[1] = 2;
    cap.cv_count[0] = cap.cv_count[1] = 2;
    cap.knot[0] = ku;
    cap.knot[1] = kv;
    cap.cv = cv;
    NK_SURFACE* srf = nullptr;
    if (HR_ConvertNurbSrfToNK_SURFACE(&cap, &srf) != HR_SUCCESS || !srf)
        return -6;
    srf->stype = 1;  // PLANE
    NK_TEDGE* te0 = nullptr;
    for (int i = 0; i < count; ++i) {
        NK_TEDGE* in = tedges[i];
        const int rev = cap_reversed(in) ? 1 : 0;
        NK_CURVE* pc = nk_crv_to_plane2d(in->edge, O, N, X, Y);
        double off = 0.0;
        for_each_cp(in->edge, [&](const double* C) {
            double D[3];
            nk_v_sub(C, O, D, 3);
            // Largest distance of a control point from the plane. It becomes the tolerance of the
            // new tedge only above 1e-6: an edge that strays by 0.002 gets 0.002, a flat one gets
            // 0.
            off = std::max(off, std::fabs(nk_v_dot(D, N, 3)));
        });
        NK_TEDGE* te = nullptr;
        if (pc) {
            if (rev)
                nk_crv_rev(pc);
            // Passing te0 and its predecessor inserts the new tedge at the end of the ring, which
            // keeps the ring in the order of tedges. The pairing loop below relies on that order.
            te = nk_bld_te(te0, te0 ? te0->prev : nullptr, nullptr, nullptr,
                           off > 1e-6 ? off : 0.0, rev, -1, 0, pc, 0.0, nullptr);
        }
        // Reached when the projection failed or when the tedge could not be built. In both cases
        // the tedges made so far hang on te0.
        if (!te) {
            nk_free_crv(&pc);
            nk_free_te_ring(&te0);
            nk_free_srf(&srf);
            return -7;
        }
        if (!te0)
            te0 = te;
    }
    NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, nullptr, 0, te0);
    NK_FACE* face = bnd ? nk_bld_face(nullptr, nullptr, nullptr, srf, 0, 0, bnd) : nullptr;
    // Once the loop exists it owns the ring, so exactly one of the two is freed. The surface is
    // still separate, because no face took it.
    if (!face) {
        if (bnd)
            nk_free_bnd(&bnd);
        else
            nk_free_te_ring(&te0);
        nk_free_srf(&srf);
        return -8;
    }
    int err = 0;
    nk_face_te_count(face, &err);
    if (err) {
        nk_free_face(&face);
        return -9;
    }
    nk_set_bnd_box(bnd);
    nk_set_face_box(face);
    NK_TEDGE* te = bnd->te0;
    for (int i = 0; i < count; ++i, te = te->next) {
        te->twin = tedges[i];
        tedges[i]->twin = te;
    }
    NK_FACE* host = te_face(tedges[0]);
    if (host && host->owner) {
        // Inserts the cap just before the host in the circular face list of the shell.
        face->next = host;
        face->prev = host->prev;
        host->prev->next = face;
        host->prev = face;
        face->owner = host->owner;
    }
    return 0;
}

// The i-th tedge of a loop.
static NK_TEDGE* nth_te(NK_BOUNDARY* bnd, int i)
{
    NK_TEDGE* te = bnd->te0;
    for (int k = 0; k < i; ++k)
        te = te->next;
    return te;
}

// Takes over the three surfaces whatever the outcome: on failure it frees them and returns null.
// They must follow each other round the section, each starting where the previous one ends. The
// shell may also come back open, with outer at 0.
NK_SHELL* JoinThreeSurfacesToNK_SHELL(NK_SURFACE** srf)
{
    if (!srf)
        return nullptr;
    NK_FACE* F[3] = {};
    bool ok = true;
    // Each surface must be open across the section and have no pole there, since the code below
    // addresses the sides of its loop by position.
    for (int i = 0; i < 3; ++i)
        ok = ok && srf[i] && srf[i]->formv == 0 && srf[i]->polev == 0;
    for (int i = 0; i < 3 && ok; ++i) {
        F[i] = nk_srf_to_face(srf[i]);
        ok = F[i] != nullptr;
    }
    if (!ok) {
        for (int i = 0; i < 3; ++i) {
            // A surface that became a face is freed through that face; one that did not is freed
            // on its own.
            if (F[i])
                nk_free_face(&F[i]);
            else
                nk_free_srf(&srf[i]);
        }
        return nullptr;
    }
    // Face i's start section (first tedge) is the end section (third
    // tedge) of face i - 1, which gives up its own copy of the edge.
    for (int i = 0; i < 3; ++i) {
        NK_TEDGE* a = nth_te(F[i]->bnd0, 0);
        // (i + 2) % 3 is the previous face without going negative: 0 gives 2, 1 gives 0, 2 gives
        // 1.
        NK_TEDGE* b = nth_te(F[(i + 2) % 3]->bnd0, 2);
        double dom[2] = {0.0, 1.0};
        nk_domain(a->edge, dom);
        nk_free_crv(&b->edge);
        b->revedge = 1;
        // The shared edge is now run backwards by b, so its parameter curve is moved to the
        // negated domain: an edge over 0 to 4 gives -4 to 0.
        nk_crv_reparam(b->pedge, -dom[1], -dom[0]);
        a->twin = b;
        b->twin = a;
    }
    // Ring 0, 2, 1.
    F[0]->next = F[2];
    F[2]->next = F[1];
    F[1]->next = F[0];
    F[0]->prev = F[1];
    F[1]->prev = F[2];
    F[2]->prev = F[0];
    for (NK_FACE* f : F)
        nk_set_face_box(f);
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, F[0]);
    if (!sh) {
        NK_FACE* f0 = F[0];
        nk_free_face_ring(&f0);
        return nullptr;
    }
    nk_set_sh_box(sh);
    // Counts the faces that close on themselves along the sweep. With all three, as after a full
    // turn, there are no ends to cap. With none, both ends get a cap. A mixture gets none, and
    // outer stays 0.
    int closed_u = 0;
    for (NK_FACE* f : F)
        closed_u += f->srf->formu != 0;
    if (closed_u == 3) {
        sh->outer = 1;
    } else if (closed_u == 0) {
        NK_TEDGE* last[3] = {nth_te(F[0]->bnd0, 3), nth_te(F[1]->bnd0, 3), nth_te(F[2]->bnd0, 3)};
        // Taken as 0, 2, 1 because the opposite end is traversed the other way round as seen from
        // outside.
        NK_TEDGE* second[3] = {nth_te(F[0]->bnd0, 1), nth_te(F[2]->bnd0, 1),
                               nth_te(F[1]->bnd0, 1)};
        if (CapTedgeLoopWithPlane(3, last) == 0 && CapTedgeLoopWithPlane(3, second) == 0)
            sh->outer = 1;
        nk_set_sh_box(sh);
    }
    return sh;
}

// Projects the vertices of section column (0 the start, 1 the end of the
// sweep) along z onto the plane through (0, 0, z0) with normal N.
static void cut_section(HR_NurbSrf* s, int column, const double* N, double z0)
{
    // Plane equation N.x - N[2] * z0 = 0, so N = (0, 0, 1) and z0 = 5 give (0, 0, 1, -5).
    const double E[4] = {N[0], N[1], N[2], -N[2] * z0};
    HR_Xform M;
    // If no projection exists the section keeps its square end.
    if (HR_GetSkewProjectionXform(E, nullptr, M) != 0)
        return;
    const int cvdim = s->dim + s->is_rat;
    const int i = column == 0 ? 0 : s->cv_count[0] - 1;
    // Control points are stored section by section. With counts {2, 3}, dimension 3 and no
    // weights, the end section starts at double 1 x 3 x 3 = 9. It is overwritten in place.
    double* row = s->cv + (size_t)i * (size_t)s->cv_count[1] * (size_t)cvdim;
    HR_XformPoints(M, s->dim, s->is_rat, s->cv_count[1], cvdim, row, cvdim, row);
}

// Sweeps the profile round the z axis, or along z, by sweep. With make_shell two straight legs
// through corner close the section, all three strips are swept and JoinThreeSurfacesToNK_SHELL
// sews them; otherwise only the profile's surface is made. The caller keeps ownership of profile.
int ConvertFilletOrChamferToNK_SHELL(int revolve, const HR_Nurb* profile, const double* corner,
                                     double sweep, const HR_EndCuts* cuts, const HR_Xform xform,
                                     int make_shell, void** out)
{
    *out = nullptr;
    const int n_crv = make_shell ? 3 : 1;
    HR_Nurb legs[2] = {};
    HR_NurbSrf srf[3] = {};
    NK_SURFACE* ksrf[3] = {};
    int rc = HR_SUCCESS;
    if (make_shell) {
        double P0[3] = {}, P1[3] = {};
        // With order + cv_count - 2 knots, these two indices are the ends of the curve's domain.
        HR_EvNurbPoint(profile, 0, profile->knot[profile->order - 2], P0);
        HR_EvNurbPoint(profile, 0, profile->knot[profile->cv_count - 1], P1);
        // The legs continue where the profile stops, P1 to corner to P0, giving the cyclic order
        // that the join expects. A corner lying on either end makes a leg of zero length and fails
        // the conversion.
        rc = nurb_line(P1, corner, &legs[0]);
        if (rc == HR_SUCCESS)
            rc = nurb_line(corner, P0, &legs[1]);
    }
    const HR_Nurb* section[3] = {profile, &legs[0], &legs[1]};
    double umax = 0.0;
    for (int k = 0; k < n_crv && rc == HR_SUCCESS; ++k) {
        HR_ProfileInput in = {};
        in.pProfileNurb = const_cast<HR_Nurb*>(section[k]);
        if (revolve) {
            in.Point1[2] = 1.0;
            in.angle1 = sweep;
            rc = HR_RevolveNurb(&in, &srf[k]) < 0 ? -1 : HR_SUCCESS;
        } else {
            in.Direction[2] = sweep;
            rc = HR_ExtrudeNurb(&in, &srf[k]) < 0 ? -1 : HR_SUCCESS;
        }
        double t0 = 0.0, t1 = 0.0;
        if (rc == HR_SUCCESS && HR_GetNurbSrfDomain(&srf[k], 0, &t0, &t1) == 0)
            umax = std::max(umax, t1 - t0);
    }
    for (int k = 0; k < n_crv && rc == HR_SUCCESS; ++k) {
        // The join lets neighbouring strips share one edge along the sweep, so all three need the
        // same parameter range there; the longest one is used.
        if (make_shell)
            HR_SetNurbSrfDomain(0, 0.0, umax, &srf[k]);
        if (!revolve && cuts) {
            // A start normal with z = -1 or an end normal with z = 1 is a square cut, which the
            // extrusion already has. Cuts are not applied to revolved sweeps.
            if (cuts->start_normal[2] != -1.0)
                cut_section(&srf[k], 0, cuts->start_normal, 0.0);
            if (cuts->end_normal[2] != 1.0)
                cut_section(&srf[k], 1, cuts->end_normal, sweep);
        }
        if (HR_ConvertNurbSrfToNK_SURFACE(&srf[k], &ksrf[k]) != HR_SUCCESS)
            rc = -1;
        else
            ksrf[k]->stype = k == 0 ? (revolve ? 5 : 2) : (revolve ? 6 : 1);
    }
    // Every entry can be freed, as those never built are still zero.
    for (int k = 0; k < 3; ++k)
        free_nurbsrf_arrays(&srf[k]);
    free_nurb_arrays(&legs[0]);
    free_nurb_arrays(&legs[1]);
    void* result = nullptr;
    if (rc == HR_SUCCESS) {
        // No cleanup of ksrf follows, even if the join returns null, because the join has already
        // disposed of the surfaces.
        if (make_shell)
            result = JoinThreeSurfacesToNK_SHELL(ksrf);  // takes the surfaces
        else
            result = ksrf[0];
    } else {
        for (NK_SURFACE*& s : ksrf)
            nk_free_srf(&s);
    }
    if (!result) {
        HR_ReportWarning(hr_nk_source, 1731, "ConvertFilletOrChamferToNK_SHELL: unable to convert.");
        return HR_FAILURE;
    }
    if (place_ob(result, xform) != 0) {
        nk_free(&result);
        return HR_FAILURE;
    }
    *out = result;
    return HR_SUCCESS;
}

// The chamfer's straight profile, P1 to P2 or (backwards) P2 to P1.
static int chamfer_profile(const HR_Chamfer* c, bool forward, HR_Nurb* n)
{
    return nurb_line(forward ? c->point[1] : c->point[2], forward ? c->point[2] : c->point[1], n);
}

// point[0] is the corner, and the profile joins the other two points. It is built here and
// therefore also freed here, whatever the sweep returns. Coincident end points fail in nurb_line
// and give the same warning as a failed sweep.
static int convert_chamfer(const HR_Chamfer* c, bool forward, int make_shell, void** out)
{
    HR_Nurb profile = {};
    if (chamfer_profile(c, forward, &profile) != HR_SUCCESS) {
        free_nurb_arrays(&profile);
        HR_ReportWarning(hr_nk_source, 1731, "ConvertFilletOrChamferToNK_SHELL: unable to convert.");
        return HR_FAILURE;
    }
    const int rc = ConvertFilletOrChamferToNK_SHELL(c->revolve, &profile, c->point[0], c->sweep,
                                                    &c->cuts, c->xform, make_shell, out);
    free_nurb_arrays(&profile);
    return rc;
}

int HR_ConvertChamferToNK_SHELL(const HR_Chamfer* pChamfer, NK_SHELL** sh_addr)
{
    if (!sh_addr)
        return illegal(1743, "ILLEGAL INPUT: !sh_addr");
    *sh_addr = nullptr;
    if (!pChamfer)
        return illegal(1745, "ILLEGAL INPUT: !pChamfer");
    // An extruded chamfer runs its profile backwards. That reverses the turning sense of the
    // closed section, and with it the side its faces look to.
    return convert_chamfer(pChamfer, pChamfer->revolve != 0, 1, (void**)sh_addr);
}

int HR_ConvertChamferToNK_SURFACE(const HR_Chamfer* pChamfer, NK_SURFACE** srf_addr)
{
    if (!srf_addr)
        return illegal(1795, "ILLEGAL INPUT: !srf_addr");
    *srf_addr = nullptr;
    if (!pChamfer)
        return illegal(1797, "ILLEGAL INPUT: !pChamfer");
    return convert_chamfer(pChamfer, true, 0, (void**)srf_addr);
}

// The sweep reads knot[order - 2] and knot[cv_count - 1] without checks of its own, so order must
// be at least 2 and cv_count at least order.
static bool usable_profile(const HR_Nurb* n)
{
    return n->cv && n->knot && n->dim == 3 && (n->is_rat == 0 || n->is_rat == 1) &&
           n->order >= 2 && n->cv_count >= n->order;
}

// The fillet's arc swept; a profile record that cannot be a curve fails.
static int convert_fillet(const HR_Fillet* f, int make_shell, void** out)
{
    if (!usable_profile(&f->profile))
        return HR_FAILURE;
    // The profile belongs to the fillet record and is not freed here, unlike the temporary one of
    // a chamfer.
    return ConvertFilletOrChamferToNK_SHELL(f->revolve, &f->profile, f->corner, f->sweep,
                                            &f->cuts, f->xform, make_shell, out);
}

int HR_ConvertFilletToNK_SHELL(const HR_Fillet* pFillet, NK_SHELL** sh_addr)
{
    if (!sh_addr)
        return illegal(1779, "ILLEGAL INPUT: !sh_addr");
    *sh_addr = nullptr;
    if (!pFillet)
        return illegal(1781, "ILLEGAL INPUT: !pFillet");
    return convert_fillet(pFillet, 1, (void**)sh_addr);
}

int HR_ConvertFilletToNK_SURFACE(const HR_Fillet* pFillet, NK_SURFACE** srf_addr)
{
    if (!srf_addr)
        return illegal(1819, "ILLEGAL INPUT: !srf_addr");
    *srf_addr = nullptr;
    if (!pFillet)
        return illegal(1821, "ILLEGAL INPUT: !pFillet");
    return convert_fillet(pFillet, 0, (void**)srf_addr);
}
