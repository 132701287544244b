// gi_srfmerge.cpp: "srfmerge" joins the surfaces of two untrimmed free
// faces that share a whole side into one surface (orientation, degree,
// rationality, domain and knots along the side made to agree first), and
// "xtndf" lengthens the surface of an untrimmed free face past the side
// of a picked edge.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

void FreeObject(void* ob)
{
    // nk_free takes the address of a pointer, here the parameter's own, so the caller's pointer
    // keeps its old value and must not be used again.
    if (ob) nk_free(&ob);
}

// The surface replaced by its degree-raised copy in direction dir.
void Elevate(NK_SURFACE** srf, int dir)
{
    // If no raised copy comes back, *srf stays as it was, which GI_MatchDegree notices by the
    // unchanged degree. Otherwise the old surface is freed, so no other pointer to it may be in
    // use.
    NK_SURFACE* up = dir == 0 ? nk_srf_elev_u(*srf) : nk_srf_elev_v(*srf);
    if (!up) return;
    FreeObject(*srf);
    *srf = up;
}

// Sides 2 and 4 run along v, 1 and 3 along u.
int SideDir(int side)
{
    return side % 2 == 0 ? 1 : 0;
}

}  // namespace

void GI_ClampSurface(NK_SURFACE* srf)
{
    // Clamping comes before the sides are compared, because only in a clamped direction do the
    // outermost control points define the border curve. Each direction is tested on its own and
    // left alone if already clamped.
    if (!srf || !srf->node0 || !srf->noden) return;
    if (!nk_srf_q_uclamp(srf)) {
        nk_srf_clamp_u(*srf->node0->u, *srf->noden->u, srf);
        // Form 2 does not survive the clamping and becomes 1; other values stay.
        if (srf->formu == 2) srf->formu = 1;
    }
    if (!nk_srf_q_vclamp(srf)) {
        nk_srf_clamp_v(*srf->node0->v, *srf->noden->v, srf);
        if (srf->formv == 2) srf->formv = 1;
    }
}

void GI_MatchDegree(NK_SURFACE** A, NK_SURFACE** B, int dir)
{
    // Each pass raises whichever surface is lower, so degrees 3 and 5 end at 5. A and B are passed
    // by address because Elevate replaces the surface; the limit of 32 passes bounds the loop.
    for (int guard = 0; guard < 32; guard++) {
        const int da = dir == 0 ? (*A)->mu : (*A)->mv;
        const int db = dir == 0 ? (*B)->mu : (*B)->mv;
        if (da == db) return;
        NK_SURFACE** low = da < db ? A : B;
        const int before = dir == 0 ? (*low)->mu : (*low)->mv;
        Elevate(low, dir);
        // Without this exit a failed raise would be retried until the limit; the degrees stay
        // unequal here.
        if ((dir == 0 ? (*low)->mu : (*low)->mv) == before) return;  // could not raise
    }
}

void GI_MatchRational(NK_SURFACE* A, NK_SURFACE* B)
{
    // A surface counts as rational if either flag is set. Two of a kind are left alone; otherwise
    // the plain one is converted, since GI_SidesCoincide refuses a mixed pair.
    const bool ra = A->ratu || A->ratv, rb = B->ratu || B->ratv;
    if (ra && !rb) nk_srf_to_rat(B);
    if (rb && !ra) nk_srf_to_rat(A);
}

void GI_MatchDomainAlongSide(NK_SURFACE* A, NK_SURFACE* B, int side)
{
    double ua[2], va[2], ub[2], vb[2];
    nk_srf_domain(A, ua, va);
    nk_srf_domain(B, ub, vb);
    const bool v = SideDir(side) == 1;
    const double* da = v ? va : ua;
    const double* db = v ? vb : ub;
    if (da[0] == db[0] && da[1] == db[1]) return;
    // The shorter interval is stretched onto the longer: with [0,1] and [0,4] the first becomes
    // [0,4]. On equal lengths B gives way, so [0,1] and [2,3] both end as [0,1].
    const bool a_shorter = da[1] - da[0] < db[1] - db[0];
    NK_SURFACE* s = a_shorter ? A : B;
    const double* to = a_shorter ? db : da;
    if (v)
        nk_srf_reparam_v(s, to[0], to[1]);
    else
        nk_srf_reparam_u(s, to[0], to[1]);
}

void GI_MatchAlongSide(NK_SURFACE** A, NK_SURFACE** B, int side)
{
    // The order matters: knots can be compared only over one common domain, and raising the degree
    // raises knot multiplicities, so the knots are exchanged last.
    GI_MatchDomainAlongSide(*A, *B, side);
    const int dir = SideDir(side);
    GI_MatchDegree(A, B, dir);
    if (dir == 1) {
        // Adding both ways gives each surface the union: interior knots {1} and {2} become {1,2}
        // on both, and hence equal control point counts along the side.
        nk_srf_add_kns_of(*A, *B, 1e-10);
        nk_srf_add_kns_of(*B, *A, 1e-10);
    } else {
        nk_srf_add_kns_of_u(*A, *B, 1e-10);
        nk_srf_add_kns_of_u(*B, *A, 1e-10);
    }
}

int GI_SidesCoincide(NK_SURFACE* A, int sideA, NK_SURFACE* B, int sideB, double tol)
{
    // Compares control points pair by pair, not the curves, so both surfaces must already be
    // clamped and share degree and knots along the side, as GI_MatchAlongSide arranges. A failed
    // conversion counts as no match. The zero initialisers matter because the failure path frees
    // both structs, even one never filled.
    HR_NurbSrf a{}, b{};
    if (HR_ConvertNK_SURFACEToNurbSrf(A, &a) != 0 || HR_ConvertNK_SURFACEToNurbSrf(B, &b) != 0) {
        FreeNurbSrf(&a);
        FreeNurbSrf(&b);
        return 0;
    }
    // Control points along a side: (i, j) from its first vertex by step.
    struct Walk {
        int i, j, di, dj, n;
    };
    auto walk = [](const HR_NurbSrf& s, int side) {
        const int nu = s.cv_count[0], nv = s.cv_count[1];
        // Side 1 is the first v row, 2 the last u row, 3 the last v row and 4 the first u row.
        // Opposite sides are walked in the same direction, so the caller must have reversed one
        // surface if their senses differed.
        switch (side) {
        case 1: return Walk{0, 0, 1, 0, nu};
        case 2: return Walk{nu - 1, 0, 0, 1, nv};
        case 3: return Walk{0, nv - 1, 1, 0, nu};
        default: return Walk{0, 0, 0, 1, nv};
        }
    };
    const Walk wa = walk(a, sideA), wb = walk(b, sideB);
    const int len = a.dim + a.is_rat;
    int same = wa.n == wb.n && a.dim == b.dim && a.is_rat == b.is_rat;
    for (int k = 0; same && k < wa.n; k++) {
        // The v index runs fastest. With 3 points in v and len 4, point (3,1) starts at (3 * 3 +
        // 1) * 4 = 40.
        const double* P =
            a.cv + ((size_t)(wa.i + k * wa.di) * a.cv_count[1] + (wa.j + k * wa.dj)) * len;
        const double* Q =
            b.cv + ((size_t)(wb.i + k * wb.di) * b.cv_count[1] + (wb.j + k * wb.dj)) * len;
        // len includes the weight of a rational surface, so weights must agree too. The tolerance
        // is passed squared.
        same = HR_IsNearPoint(len, P, Q, tol * tol);
    }
    FreeNurbSrf(&a);
    FreeNurbSrf(&b);
    return same ? 1 : 0;
}

namespace {

// Surfaces of the two faces brought to one orientation and form along
// their common side and joined: 0 with *merged, -1 failed, -2 cancelled,
// 1 declined after the tolerance warning.
int MergeSurfaces(NK_FACE* fa, NK_FACE* fb, double tol, NK_SURFACE** merged)
{
    *merged = nullptr;
    // All reshaping is done on copies, so the picked faces stay intact if the merge fails or is
    // cancelled.
    NK_SURFACE* A = (NK_SURFACE*)nk_copy(fa->srf);
    NK_SURFACE* B = (NK_SURFACE*)nk_copy(fb->srf);
    // A and B are captured by reference, so this frees whatever they hold at the time, also after
    // a degree raise or the swap has changed them.
    auto fail = [&](int code) {
        FreeObject(A);
        FreeObject(B);
        return code;
    };
    if (!A || !B) return fail(-2);
    // Exchanging u and v reverses a surface's normal, so a flipped face's copy gets the
    // orientation its face shows.
    if (fa->flipnorm) nk_srf_transpose(A);
    if (fb->flipnorm) nk_srf_transpose(B);
    int sa = 0, sb = 0, sense = 0;
    if (nk_srf_common_side(A, B, tol, &sa, &sb, &sense) != 1) {
        GI_Printf("These surfaces do not have a common side.");
        return fail(-1);
    }
    GI_ClampSurface(A);
    GI_ClampSurface(B);
    // The shared sides run in opposite directions, so B is reversed along its side.
    if (sense == -1) {
        if (SideDir(sb) == 1)
            nk_srf_rev_v(B);
        else
            nk_srf_rev_u(B);
    }
    // One side runs along u and the other along v. Transposing B exchanges its sides 1 with 4 and
    // 2 with 3, which is 5 - sb.
    if (sa % 2 != sb % 2) {
        nk_srf_transpose(B);
        sb = 5 - sb;
    }
    // The join needs opposite sides, such as 2 against 4. If both are 2, B is reversed across the
    // side, in u, and its shared side becomes 4.
    if (sa == sb) {
        if (SideDir(sb) == 1)
            nk_srf_rev_u(B);
        else
            nk_srf_rev_v(B);
        sb = sb == 1 ? 3 : sb == 3 ? 1 : sb == 2 ? 4 : 2;
    }
    // Degrees must agree across the side as well as along it, since the join makes one surface
    // with a single degree in each direction; GI_MatchAlongSide treats only the direction along.
    GI_MatchDegree(&A, &B, 0);
    GI_MatchDegree(&A, &B, 1);
    GI_MatchAlongSide(&A, &B, sa);
    GI_MatchRational(A, B);
    if (!GI_SidesCoincide(A, sa, B, sb, tol)) {
        GI_Printf("The result of the merge operation will differ from the input by more than "
                  "the allowed fitting tolerance.");
        int yes = 1;
        if (GI_YesNo("Do you want to continue?", 1, &yes) != 0) return fail(-2);
        if (!yes) return fail(1);
    }
    // The pair is now 1 and 3 or 2 and 4, in either order. The swap makes A the surface that ends
    // at the joint, with side 3 or 2, and B the one that starts there.
    if ((sa == 1 && sb == 3) || (sa == 4 && sb == 2)) {
        std::swap(A, B);
        std::swap(sa, sb);
    }
    double u[2], v[2];
    nk_srf_domain(A, u, v);
    int joined = 0;
    if (sa == 3) {
        // B is shifted by way of A's upper bound, so that its parameters carry on where A's stop.
        nk_srf_shift_v(v[1], B);
        joined = nk_srf_join_v(A, &B);
    } else {
        nk_srf_shift_u(u[1], B);
        joined = nk_srf_join_u(A, &B);
    }
    // A completed join returns 1 and leaves B null, with A holding the result. Otherwise both are
    // still freed here.
    if (joined != 1 || B) return fail(-1);
    *merged = A;
    return 0;
}

}  // namespace

int GI_Cmd_srfmerge(void)
{
    GI_BeginCommand();
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    void* picks[2] = {};
    for (;;) {
        GETOBJ go;
        InitGetObj(&go);
        go.kind = 8;
        go.mask = 0x480000;  // untrimmed faces of no shell
        go.objects = picks;
        go.min = go.max = 2;
        go.options = "Tolerance";
        const int r = GetObjects(&go);
        if (r == GP_OPTION) {
            if (GI_GetNumber("Fitting tolerance", 2, 0, 0, 0, 0, 0, 1, &tol) != 0)
                return GI_CancelCommand();
            // Changing the tolerance drops the picks made so far, and the selection starts again.
            GI_UnhighlightObjects(2, picks);
            picks[0] = picks[1] = nullptr;
            continue;
        }
        if (r != GP_POINT || go.count != 2) return GI_CancelCommand();
        break;
    }
    if (nk_ob_rec(picks[0]) != NK_FACE_ID || nk_ob_rec(picks[1]) != NK_FACE_ID)
        return GI_CancelCommand();
    NK_SURFACE* merged = nullptr;
    const int r = MergeSurfaces((NK_FACE*)picks[0], (NK_FACE*)picks[1], tol, &merged);
    // Declining after the tolerance warning ends the command normally, with both faces unchanged.
    if (r == 1) {
        GI_EndCommand();
        return 1;
    }
    if (r != 0) return GI_CancelCommand();
    void* result = nullptr;
    if (nk_q_g1(merged) != 1) {
        GI_Printf("The result of the merge operation contains a crease.");
        static const char* const words[2] = {"one", "multiple"};
        int choice = 0;
        if (GI_ChooseOption("Do you want one creased face or a shell with multiple smooth faces?",
                            2, words, 1, &choice) != 0) {
            FreeObject(merged);
            return GI_CancelCommand();
        }
        // With "one" the creased surface is wrapped in a single face; with "multiple" the bare
        // surface itself is passed on to be added.
        result = choice == 0 ? (void*)nk_srf_to_face(merged) : (void*)merged;
    } else {
        result = nk_srf_to_face(merged);
    }
    if (!result) {
        FreeObject(merged);
        return GI_CancelCommand();
    }
    // The picked faces go only once the result exists, so each cancel above leaves them in place.
    GI_DeleteObjects(2, picks);
    GI_AddObjectAndUpdate(&result, nullptr);
    GI_EndCommand();
    return 1;
}

// ---- xtndf ----------------------------------------------------------------------------

int GI_EdgeSide(NK_TEDGE* te)
{
    // Zero means no side was found, for lack of a face, surface or parameter curve, or because an
    // end could not be evaluated; the other results are sides 1 to 4.
    NK_FACE* face = nk_te_face(te);
    if (!face || !face->srf || !te->pedge) return 0;
    double dom[2], s[3] = {0, 0, 0}, e[3] = {0, 0, 0};
    if (nk_crv_domain(te->pedge, dom) != 0 || nk_eval1_0(dom[0], te->pedge, s) < 0 ||
        nk_eval1_0(dom[1], te->pedge, e) < 0)
        return 0;
    double u[2], v[2];
    nk_srf_domain(face->srf, u, v);
    // s and e are in the surface's parameters. A larger change in u means the edge runs along u,
    // and the nearer v bound decides between 1 and 3. On the unit square, an edge from (1,0) to
    // (1,1) changes only in v and starts at the upper u bound, giving 2. Testing one end is enough
    // because the caller admits only untrimmed faces.
    if (std::fabs(s[0] - e[0]) >= std::fabs(s[1] - e[1]))
        return std::fabs(s[1] - v[1]) >= std::fabs(s[1] - v[0]) ? 1 : 3;
    return std::fabs(s[0] - u[0]) > std::fabs(s[0] - u[1]) ? 2 : 4;
}

int GI_Cmd_xtndf(void)
{
    GI_BeginCommand();
    NK_TEDGE* te = nullptr;
    NK_FACE* face = nullptr;
    for (;;) {
        void* ob = nullptr;
        if (GI_PickOne("Edge to extend", 2, 0, &ob, nullptr) != 0 || nk_ob_rec(ob) != NK_TEDGE_ID)
            return GI_CancelCommand();
        te = (NK_TEDGE*)ob;
        face = nk_te_face(te);
        if (!face) return GI_CancelCommand();
        if (nk_q_face_untrimmed(face) == 0) {
            GI_Printf("The edge's surface is trimmed.  Before this surface can be extended, you "
                      "need to use \"untrim\" to remove the boundaries.");
            continue;
        }
        if (face->owner) {
            GI_Printf("The edge's surface belongs to a shell.  Before this surface can be "
                      "extended, you need to use \"fextract\" to extract it from its shell.");
            continue;
        }
        break;
    }
    GI_HighlightObject(face);
    const int side = GI_EdgeSide(te);
    if (side == 0) return GI_CancelCommand();
    static const char* const kinds[2] = {"SMooth", "STraight"};
    int kind = 1;
    if (GI_ChooseOption("Type of extension", 2, kinds, 1, &kind) != 0) return GI_CancelCommand();
    double length = 0;
    if (GI_GetDistance("Length of extension", nullptr, 2, 0, 0, 0, 0, 0, &length) != 0)
        return GI_CancelCommand();
    HR_NurbSrf ns{};
    if (HR_ConvertNK_SURFACEToNurbSrf(face->srf, &ns) != 0) {
        FreeNurbSrf(&ns);
        return GI_CancelCommand();
    }
    NK_SURFACE* srf = nullptr;
    // The extension changes ns in place, so face->srf is untouched until the replacement. The
    // number from GI_EdgeSide is passed on as it is.
    const int r = HR_ExtendNurbSrf(kind == 0 ? 0 : 1, length, side, 1, 1, &ns);
    if (r != 0 || HR_ConvertNurbSrfToNK_SURFACE(&ns, &srf) != 0 || !srf) {
        FreeNurbSrf(&ns);
        return GI_CancelCommand();
    }
    FreeNurbSrf(&ns);
    NK_FACE* extended = nk_srf_to_face(srf);
    // No face took the surface over, so it is still owned here and has to be freed.
    if (!extended) {
        FreeObject(srf);
        return GI_CancelCommand();
    }
    // The new face takes over the flip flag, so its normal keeps pointing the way the old one did.
    extended->flipnorm = face->flipnorm;
    if (GI_ReplaceObject(face, extended) != 0) return GI_CancelCommand();
    GI_EndCommand();
    return 1;
}
