// gi_ffc.cpp: "ffc" makes a face from one to four boundary curves: one
// closed planar curve gives a planar face (with up to fifteen planar holes),
// two curves a surface spanning from one to the other, three a planar face
// or a fitted patch trimmed by them, four that chain into a loop a
// four-sided surface blended from two spanning surfaces. A trimmed edge
// among the curves makes the surface leave its face tangentially.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

constexpr double DegToRad = 0.017453292519943295;

// Accepts null. The pointer is passed by value, so the caller's own variable is not cleared and
// must not be used afterwards.
void FreeOb(void* ob)
{
    if (ob) nk_free(&ob);
}

// Squared because nk_q_pt_eq_eps2 compares squared distances; 0.001 applies if the kernel does not
// set a value.
double IsectTol2(void)
{
    double tol = 0.001;
    nk_get_isect_tol(&tol);
    return tol * tol;
}

// The surface an edge's loop lies on, or null.
NK_SURFACE* EdgeSurface(NK_TEDGE* te)
{
    NK_FACE* face = te && te->owner ? te->owner->owner : nullptr;
    return face ? face->srf : nullptr;
}

// End point of a curve-like object at domain end k (0 start, 1 end): 0, -1.
int CurveEnd(void* crv, int k, double* P)
{
    // Works through nk_domain and nk_eval1_0 only, so splines, curves and trimmed edges are all
    // handled alike.
    double dom[2];
    if (!crv || nk_domain(crv, dom) != 0) return -1;
    return nk_eval1_0(dom[k ? 1 : 0], crv, P) < 0 ? -1 : 0;
}

// Point and unit tangent at the start, middle and end of a curve: 0, -1.
int CurveFrames(void* crv, double P[3][3], double T[3][3])
{
    double dom[2], K[3];
    if (nk_domain(crv, dom) != 0) return -1;
    const double t[3] = {dom[0], 0.5 * (dom[0] + dom[1]), dom[1]};
    // The end is approached from inside the domain, the other two samples from their right.
    const int side[3] = {1, 1, -1};
    for (int i = 0; i < 3; i++)
        if (nk_tan_crvtr1(t[i], crv, side[i], P[i], T[i], K) < 0) return -1;
    return 0;
}

// Sum over A's three points of A's tangent dot the tangent of B's nearest
// point (B's end first, then start and middle when strictly nearer).
double TangentAgreement(double PA[3][3], double TA[3][3], double PB[3][3], double TB[3][3])
{
    double sum = 0.0;
    for (int i = 0; i < 3; i++) {
        int best = 2;
        // Squared distances are enough, as they are only compared with each other. With unit
        // tangents the sum lies between -3 and 3.
        double bestd = nk_v_dist_sq(PA[i], PB[2], 3);
        for (int j = 0; j < 2; j++) {
            const double d = nk_v_dist_sq(PA[i], PB[j], 3);
            if (d < bestd) {
                bestd = d;
                best = j;
            }
        }
        sum += HR_DotProduct(3, TA[i], TB[best]);
    }
    return sum;
}

// The final form of a spanning surface: length parameters, and a one-face
// shell unless it is tangent-continuous.
void* FinishSurface(NK_SURFACE* S)
{
    // Takes S over: the caller must go on with the returned pointer, which is either S itself or a
    // shell made from it. If the shell cannot be built, the bare surface is returned.
    nk_srf_reparam_len(S);
    if (nk_q_g1(S)) return S;
    NK_SHELL* sh = nk_srf_to_sh(&S);
    if (!sh) return S;
    return sh;
}

// The check-every-result switch: 0, or -99 with the result freed.
int CheckResult(void** out)
{
    if (nk_q_check_on() && nk_check(*out) != 0) {
        FreeOb(*out);
        *out = nullptr;
        return -99;
    }
    return 0;
}

}  // namespace

// Finds which end of crv lies at P and moves P to the other end, which lets a caller walk along a
// chain of curves. Returns 0 if the start matched, 1 if the end did, -1 with P unchanged if
// neither. For a curve from (0,0,0) to (1,0,0) and P = (1,0,0), the result is 1 and P becomes
// (0,0,0). On a closed curve the start wins.
int GI_MatchCurveEnd(double* P, void* crv, double tol2)
{
    double S[3], E[3];
    if (CurveEnd(crv, 0, S) != 0 || CurveEnd(crv, 1, E) != 0) return -1;
    if (nk_q_pt_eq_eps2(S, P, tol2, 3)) {
        memcpy(P, E, sizeof E);
        return 0;
    }
    if (nk_q_pt_eq_eps2(E, P, tol2, 3)) {
        memcpy(P, S, sizeof S);
        return 1;
    }
    return -1;
}

// Returns 1 for the same direction, 0 for opposite, 2 when undecided and -1 on failure. The
// agreement is measured from each curve to the other, since nearest points need not pair up both
// ways, and the sum of larger size decides. The limit has a factor 3 because three dot products
// are added.
int GI_CurvesSameDirection(void* A, void* B)
{
    double PA[3][3], TA[3][3], PB[3][3], TB[3][3];
    if (!A || !B || CurveFrames(A, PA, TA) != 0 || CurveFrames(B, PB, TB) != 0) return -1;
    const double a = TangentAgreement(PA, TA, PB, TB);
    const double b = TangentAgreement(PB, TB, PA, TA);
    const double s = std::fabs(a) >= std::fabs(b) ? a : b;
    if (std::fabs(s) >= 3.0 * nk_tol.sin_ang) return s < 0 ? 0 : 1;
    return 2;
}

// Changes A and B in place: they are reversed as asked, set to the domain 0 to 1 and given a
// common form, which the ruled surface needs. The caller therefore passes copies, and still owns
// them afterwards, even when null is returned.
NK_SURFACE* GI_RuledBetweenSplines(NK_SPLINE* A, int revA, NK_SPLINE* B, int revB)
{
    if (!A || !B) return nullptr;
    if (revA) nk_bs_rev(A);
    if (revB) nk_bs_rev(B);
    nk_bs_norm01(A);
    nk_bs_norm01(B);
    if (nk_bs_compat2(A, B) != 0) return nullptr;
    return nk_srf_rul(A, B, 0.0, 1.0, 0);
}

// Builds a surface from the free curve bs to an edge of srf, which it leaves tangentially. bs and
// pedge are both altered in place, so callers pass copies.
NK_SURFACE* GI_RailSurfaceCurveEdge(NK_SPLINE* bs, int rev, NK_CURVE* pedge, int rev_edge,
                                    NK_SURFACE* srf, double tol, double angle)
{
    if (!bs || !pedge || !srf) return nullptr;
    // The angle is capped at 45 degrees, so the cosine never falls below about 0.7071, and it
    // never rises above nk_tol.cos_ang. An angle of 60 degrees gives 0.7071; an angle of 0 gives
    // nk_tol.cos_ang, so an exact match is never demanded.
    const double cosine =
        std::fmin(nk_tol.cos_ang, std::cos(std::fmin(std::fabs(angle), 0.7853981633974483)));
    NK_CURVE* crv = nk_bs_to_crv(bs);
    if (!crv) return nullptr;
    if (rev) nk_crv_rev(crv);
    if (rev_edge) nk_crv_rev(pedge);
    nk_crv_reparam(crv, 0.0, 1.0);
    nk_crv_reparam(pedge, 0.0, 1.0);
    // pedge itself has already been turned, so rev_edge goes along to tell the fitter that its
    // direction differs from the original edge.
    NK_SURFACE* S = GI_FitCurveRailBlend(crv, srf, pedge, rev_edge, tol, cosine);
    // Release the wrapper; the spline stays the caller's.
    crv->bs0 = crv->bs = nullptr;
    crv->nbs = 0;
    nk_free_crv(&crv);
    if (S) nk_srf_reparam_u(S, 0.0, 1.0);
    return S;
}

// The case where both sides are trimmed edges. pA and pB are reversed and set to 0 to 1 in place,
// so callers pass copies. The second reversal flag reaches GI_FitRailBlend negated, the first as
// it is; keep that difference when changing callers.
NK_SURFACE* GI_RailSurfaceEdgeEdge(NK_CURVE* pA, int revA, NK_SURFACE* sA, NK_CURVE* pB, int revB,
                                   NK_SURFACE* sB, double tol, double angle)
{
    if (!pA || !pB || !sA || !sB) return nullptr;
    if (revA) nk_crv_rev(pA);
    if (revB) nk_crv_rev(pB);
    nk_crv_reparam(pA, 0.0, 1.0);
    nk_crv_reparam(pB, 0.0, 1.0);
    NK_SURFACE* S = GI_FitRailBlend(sA, sB, pA, pB, revA, !revB, tol, angle);
    if (S) nk_srf_reparam_u(S, 0.0, 1.0);
    return S;
}

namespace {

// One input of a spanning surface: a spline of its own, or an edge's
// surface with a copy of its parameter curve.
struct SpanInput {
    // Owned copy, set for splines and curves. For an edge it stays null and srf and pedge are set
    // instead; GI_SurfaceBetweenCurves picks the builder by which of them is set.
    NK_SPLINE* bs;
    NK_SURFACE* srf;   // borrowed
    NK_CURVE* pedge;   // copy
};

// Returns 0 or -1. A failed call may still hold a copy, for instance the parameter curve of an
// edge without a surface, so FreeSpanInput has to follow in either case.
int ClassifySpanInput(void* c, SpanInput* in)
{
    memset(in, 0, sizeof *in);
    switch (nk_ob_rec(c)) {
    case NK_SPLINE_ID:
        in->bs = (NK_SPLINE*)nk_copy(c);
        return in->bs ? 0 : -1;
    case NK_CURVE_ID:
        in->bs = nk_crv_to_bs((NK_CURVE*)c);
        return in->bs ? 0 : -1;
    case NK_TEDGE_ID: {
        NK_TEDGE* te = (NK_TEDGE*)c;
        in->srf = EdgeSurface(te);
        in->pedge = te->pedge ? (NK_CURVE*)nk_copy(te->pedge) : nullptr;
        return in->srf && in->pedge ? 0 : -1;
    }
    default:
        return -1;
    }
}

void FreeSpanInput(SpanInput* in)
{
    // srf is left out because it belongs to the face of the edge.
    FreeOb(in->bs);
    FreeOb(in->pedge);
    memset(in, 0, sizeof *in);
}

}  // namespace

// Spans a surface from c1 to c2 without touching either. A nonzero rev1 walks c1 from end to
// start; end2 names the end of c2 at which its side finishes, so 1 walks c2 forwards and 0
// backwards. Hence !end2 wherever a reversal flag is wanted.
NK_SURFACE* GI_SurfaceBetweenCurves(void* c1, void* c2, int rev1, int end2)
{
    SpanInput a, b;
    // If c1 is refused, c2 is never classified, and b must still be fit for FreeSpanInput.
    memset(&b, 0, sizeof b);
    if (ClassifySpanInput(c1, &a) != 0 || ClassifySpanInput(c2, &b) != 0) {
        FreeSpanInput(&a);
        FreeSpanInput(&b);
        return nullptr;
    }
    double tol = 0.01, deg = 0.5;
    nk_get_dist_tol(&tol);
    nk_get_ang_tol(&deg);
    const double ang = deg * DegToRad;
    NK_SURFACE* S = nullptr;
    if (a.bs && b.bs) {
        S = GI_RuledBetweenSplines(a.bs, rev1, b.bs, !end2);
    } else if (a.pedge && b.pedge) {
        S = GI_RailSurfaceEdgeEdge(a.pedge, rev1, a.srf, b.pedge, !end2, b.srf, tol, ang);
    } else if (a.pedge) {
        // The builder wants the free curve first, so c2 goes in ahead of the edge c1. Reversing u
        // afterwards brings c1 back to the starting side, and the domain is set to 0 to 1 again.
        S = GI_RailSurfaceCurveEdge(b.bs, !end2, a.pedge, rev1, a.srf, tol, ang);
        if (S) {
            nk_srf_rev_u(S);
            nk_srf_reparam_u(S, 0.0, 1.0);
        }
    } else {
        S = GI_RailSurfaceCurveEdge(a.bs, rev1, b.pedge, !end2, b.srf, tol, ang);
    }
    FreeSpanInput(&a);
    FreeSpanInput(&b);
    return S;
}

// Picks the direction of c2 so that the surface does not twist, then spans it. A nonzero flag
// walks c1 backwards. On success *out is a surface or a shell owned by the caller; otherwise *out
// is null and the result negative.
int GI_FaceFrom2Curves(int flag, void* c1, void* c2, void** out)
{
    if (!out) return -1;
    *out = nullptr;
    if (!c1 || !c2) return -1;
    const double tol2 = IsectTol2();
    const int k = flag ? 1 : 0;
    double P[3], Q[3];
    if (CurveEnd(c1, k, P) != 0 || CurveEnd(c1, 1 - k, Q) != 0) return -2;
    // P and Q are the first and last points of c1 as walked. If c2 touches Q, it must finish at
    // that end. If it touches P at end r, it starts there and finishes at 1 - r.
    int e = GI_MatchCurveEnd(Q, c2, tol2);
    if (e < 0) {
        const int r = GI_MatchCurveEnd(P, c2, tol2);
        if (r >= 0) e = 1 - r;
        else e = GI_CurvesSameDirection(c1, c2) == 1 ? 1 - k : k;
    }
    NK_SURFACE* S = GI_SurfaceBetweenCurves(c1, c2, k, e);
    if (!S) return -2;
    *out = FinishSurface(S);
    return CheckResult(out);
}

// Mixes four control nets of equal size into S1. Row j = 0 comes from S1, j = n from S3, column i
// = 0 from S4 and i = m from S2. The row next to each border comes from the same net, which keeps
// that net's tangents across the border. S2, S3 and S4 are only read, unless one of them is S1
// itself.
void GI_BlendNets(NK_SURFACE* S1, NK_SURFACE* S2, NK_SURFACE* S3, NK_SURFACE* S4)
{
    if (!S1 || !S2 || !S3 || !S4) return;
    // The highest control point indices in u and v. They are taken from S1 and used for all four
    // nets, so the nets must have been matched first.
    const int m = S1->nu + S1->mu - 1, n = S1->nv + S1->mv - 1;
    if (m < 1 || n < 1) return;
    // Rational surfaces carry the weight as one more coordinate, which is blended like the others.
    const int len = S1->dim + ((S1->ratu || S1->ratv) ? 1 : 0);
    NK_SURFACE* nets[4] = {S1, S2, S3, S4};
    for (int j = 0; j <= n; j++) {
        for (int i = 0; i <= m; i++) {
            double w[4] = {0, 0, 0, 0};  // w1 .. w4
            // True from 2 to m - 2. Points with index 1 or m - 1 in both directions are next to
            // two borders and get half of each net below.
            const bool inner_i = 1 < i && i < m - 1, inner_j = 1 < j && j < n - 1;
            if (j == 0 || (j == 1 && inner_i)) w[0] = 1;
            else if (j == n || (j == n - 1 && inner_i)) w[2] = 1;
            else if (i == 0 || (i == 1 && inner_j)) w[3] = 1;
            else if (i == m || (i == m - 1 && inner_j)) w[1] = 1;
            else if (i == 1 && j == 1) w[0] = w[3] = 0.5;
            else if (i == m - 1 && j == 1) w[0] = w[1] = 0.5;
            else if (i == m - 1 && j == n - 1) w[1] = w[2] = 0.5;
            else if (i == 1 && j == n - 1) w[2] = w[3] = 0.5;
            else {
                // Each pair of opposite nets shares half the weight linearly, so the four always
                // sum to 1. With m = n = 6, i = 2 and j = 3 the weights are w1 = 0.25, w2 = 0.167,
                // w3 = 0.25 and w4 = 0.333.
                w[0] = 0.5 * (n - j) / n;
                w[2] = 0.5 * j / n;
                w[3] = 0.5 * (m - i) / m;
                w[1] = 0.5 * i / m;
            }
            NK_SNODE* nd[4];
            bool ok = true;
            for (int s = 0; s < 4; s++) {
                nd[s] = nk_srf_snode_at(nets[s], i, j);
                ok = ok && nd[s] && nd[s]->Pw;
            }
            // If any of the nets lacks this point, S1 keeps its own.
            if (!ok) continue;
            // Summed in a separate array because S3 may be the same surface as S1; writing into
            // the node while reading it would spoil the sum.
            double P[4] = {0, 0, 0, 0};
            for (int c = 0; c < len && c < 4; c++)
                for (int s = 0; s < 4; s++) P[c] += w[s] * nd[s]->Pw[c];
            for (int c = 0; c < len && c < 4; c++) nd[0]->Pw[c] = P[c];
        }
    }
    // The control points were changed directly, so what the surface derives from them, its box
    // included, has to be brought up to date.
    nk_set_srf_poles(S1);
    nk_set_srf_form(S1);
    nk_set_sbox(S1);
}

// Orders the four curves into a loop, spans one surface between each opposite pair and blends the
// two. Returns -2 when a curve is missing or the loop does not close, and -3 when a surface cannot
// be made; the curves themselves are not changed.
int GI_FaceFrom4Curves(int flag, void* c1, void* c2, void* c3, void* c4, void** out)
{
    if (!out) return -1;
    *out = nullptr;
    void* c[4] = {c1, c2, c3, c4};
    for (void* ci : c)
        if (!ci) return -2;
    const double tol2 = IsectTol2();
    const int k = flag ? 1 : 0;
    double A[3], P[3];
    if (CurveEnd(c[0], k, A) != 0 || CurveEnd(c[0], 1 - k, P) != 0) return -2;
    // e[i] is the end at which the loop enters c[i]; the first curve is entered at k.
    int e[4] = {0, 0, 0, 0};
    for (int place = 1; place < 4; place++) {
        int found = -1;
        // Takes the first curve not yet placed that touches P and swaps it into position, so the
        // picks may come in any order. GI_MatchCurveEnd moves P on to the far end, ready for the
        // next search.
        for (int i = place; i < 4 && found < 0; i++) {
            const int r = GI_MatchCurveEnd(P, c[i], tol2);
            if (r >= 0) {
                found = i;
                e[place] = r;
            }
        }
        if (found < 0) return -2;
        void* t = c[place];
        c[place] = c[found];
        c[found] = t;
    }
    // After three matches P is the far end of the last curve, and the loop is closed only if that
    // is where the first one began.
    if (!nk_q_pt_eq_eps2(P, A, tol2, 3)) return -2;

    // Opposite sides run against each other round the loop. Letting c[2] finish at its entry end
    // makes it run alongside c[0]. Likewise below, c[3] is walked from its exit end and c[1]
    // towards its exit end. The transpose then gives S1 and S2 the same u and v directions.
    NK_SURFACE* S1 = GI_SurfaceBetweenCurves(c[0], c[2], k, e[2]);
    if (S1) nk_srf_transpose(S1);
    NK_SURFACE* S2 = GI_SurfaceBetweenCurves(c[3], c[1], 1 - e[3], 1 - e[1]);
    if (!S1 || !S2) {
        FreeOb(S1);
        FreeOb(S2);
        return -3;
    }
    bool edge = false;
    for (void* ci : c) edge = edge || nk_ob_rec(ci) == NK_TEDGE_ID;
    // Tangency at an edge needs control rows of its own beside the border. With mu = 3 and one
    // span the highest index is 3 and GI_BlendNets finds no inner index. The three added knots
    // make four spans and a highest index of 6, so indices 2 to 4 become inner.
    if (edge) {
        // Takes S over and frees it at each step, so the result replaces the argument. If a step
        // fails the result is null, which a further call passes through.
        auto raise = [](NK_SURFACE* S, NK_SURFACE* (*elev)(NK_SURFACE*), int dir) {
            while (S && (dir == 0 ? S->mu : S->mv) < 3) {
                NK_SURFACE* T = elev(S);
                FreeOb(S);
                S = T;
            }
            return S;
        };
        S1 = raise(S1, nk_srf_elev_u, 0);
        S1 = raise(S1, nk_srf_elev_v, 1);
        if (!S1) {
            FreeOb(S2);
            return -3;
        }
        for (int dir = 0; dir < 2; dir++) {
            const bool single = dir == 0 ? (S1->nu == 1 && S2->nu == 1) : (S1->nv == 1 && S2->nv == 1);
            if (single)
                for (double t : {0.25, 0.5, 0.75}) nk_srf_add_kn(t, 1, S1, dir, 0.0);
        }
    }
    int err = 0;
    // Gives both surfaces the same net size, which GI_BlendNets relies on. It may replace either
    // pointer, so both are tested again.
    if (nk_srf_match_pair(&S1, &S2, &err) != 0 || !S1 || !S2) {
        FreeOb(S1);
        FreeOb(S2);
        return -3;
    }
    // Each surface stands in for two opposite sides: S1 supplies the j borders and S2 the i
    // borders. S1 receives the result, so S2 can be freed.
    GI_BlendNets(S1, S2, S1, S2);
    FreeOb(S2);
    *out = FinishSurface(S1);
    return 0;
}

// ---- the command ------------------------------------------------------------------------

namespace {

// A loop curve projected onto the plane (O, N), its tangent-continuous
// splines merged and split at kinks.
void FlattenLoop(NK_CURVE* crv, const double* O, const double* N)
{
    nk_prj_plane(crv, O, N);
    nk_crv_merge_bs(crv);
    nk_crv_split_kinks(crv);
}

// Holes added to the planar face: picks of closed planar curves, each
// made a clockwise inner loop; ends with any result but a pick. `loops`
// holds the flattened outer loop and receives each accepted hole (the
// caller frees them): a hole that crosses itself, the outer loop or an
// earlier hole would make the face overlap itself and is refused.
void AddHoles(NK_FACE* face, void** list, int* count, const double* O, const double* N,
              const double* X, const double* Y, NK_CURVE** loops)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1;
    go.mask = 5;
    go.flags |= GPF_ENTER;
    go.prompt = "Inner boundary loop";
    // The arrays of the caller have 16 places and the outer loop occupies the first, which leaves
    // 15 for holes.
    while (*count < 16) {
        go.object = nullptr;
        if (GetObj(&go) != GP_POINT || !go.object) break;
        NK_CURVE* crv = nullptr;
        if (nk_ob_to_crv(go.object, &crv) != 0 || !crv) continue;
        const int sense = nk_crv_orient(crv, N);
        if (sense == 0) {
            GI_Printf("Unable to use this loop.");
            FreeOb(crv);
            continue;
        }
        if (sense == 1) nk_crv_rev(crv);
        FlattenLoop(crv, O, N);
        bool crosses = nk_pl_crv_self_cross(crv, N) != 0;
        // A loop whose copy is missing cannot be tested and is treated as crossing.
        for (int i = 0; i < *count && !crosses; i++)
            crosses = !loops[i] || nk_pl_crvs_meet(crv, loops[i], N) != 0;
        if (crosses) {
            GI_Printf("The hole crosses the outer loop or another hole.");
            FreeOb(crv);
            continue;
        }
        // nk_bnd_from_plane_crv takes the curve over, so a copy is kept for testing later holes.
        NK_CURVE* kept = (NK_CURVE*)nk_copy(crv);
        NK_BOUNDARY* bnd = nk_bnd_from_plane_crv(&crv, O, N, X, Y);
        if (!bnd) {
            GI_Printf("Unable to make a boundary from this loop.");
            FreeOb(crv);
            FreeOb(kept);
            continue;
        }
        GI_HighlightObject(go.object);
        loops[*count] = kept;
        list[(*count)++] = go.object;
        bnd->btype = 1;
        int err = 0;
        nk_bnd_make_mono(bnd, &err);
        // Links the hole into the ring just before bnd0, which is its tail, so bnd0 remains the
        // outer loop.
        NK_BOUNDARY* first = face->bnd0;
        bnd->next = first;
        bnd->prev = first->prev;
        first->prev->next = bnd;
        first->prev = bnd;
        bnd->owner = face;
    }
}

// One closed curve: a planar face, then its holes.
void* FaceFromOneCurve(void* pick)
{
    NK_CURVE* crv = nullptr;
    if (nk_ob_to_crv(pick, &crv) != 0 || !crv) return nullptr;
    double O[3], X[3], Y[3], N[3];
    NK_FACE* face = nullptr;
    NK_CURVE* loops[16] = {};
    if (nk_ob_plane_frame(crv, O, X, Y, N) == 0) {
        FlattenLoop(crv, O, N);
        double cp[3] = {0, 0, 1};
        GI_GetCPlaneNormal(cp);
        // N is kept only if its dot product with cp is at least 0.75, about 41 degrees for unit
        // vectors. Otherwise N is turned round, and Y with it, so that the frame X, Y, N keeps its
        // handedness.
        if (HR_DotProduct(3, N, cp) < 0.75)
            for (int i = 0; i < 3; i++) {
                N[i] = -N[i];
                Y[i] = -Y[i];
            }
        if (nk_pl_crv_self_cross(crv, N) != 0) {
            GI_Printf("The curve crosses itself.");
        } else {
            // Copied first, because the face takes the curve over; AddHoles tests the holes
            // against this copy. If the curve is not taken, the FreeOb below releases it.
            loops[0] = (NK_CURVE*)nk_copy(crv);
            face = nk_bld_face_pln(&crv, O, N, X, Y);
        }
    }
    FreeOb(crv);
    if (face && face->bnd0) {
        void* list[16] = {pick};
        int count = 1;
        AddHoles(face, list, &count, O, N, X, Y, loops);
        GI_DeleteInputObjects(count, list);
    }
    for (NK_CURVE* loop : loops) FreeOb(loop);
    return face;
}

// Three curves: a planar face when they are coplanar curves, else a
// fitted patch cut by them.
void* FaceFromThreeCurves(void** picks)
{
    bool curves = true;
    for (int i = 0; i < 3; i++) curves = curves && nk_ob_rec(picks[i]) == NK_CURVE_ID;
    double N[3];
    // Two pairwise tests cover all three curves. A trimmed edge among the picks rules this way
    // out, even if everything is planar.
    if (curves && nk_crv_coplanar((NK_CURVE*)picks[0], (NK_CURVE*)picks[1], N) &&
        nk_crv_coplanar((NK_CURVE*)picks[1], (NK_CURVE*)picks[2], N)) {
        void* j12 = nullptr;
        void* j123 = nullptr;
        NK_FACE* face = nullptr;
        if (nk_crv_join2(picks[0], picks[1], &j12) == 0 && nk_crv_join2(j12, picks[2], &j123) == 0)
            nk_face_from_pl_crv(j123, &face);
        FreeOb(j12);
        FreeOb(j123);
        if (face) GI_DeleteInputObjects(3, picks);
        return face;
    }
    NK_SURFACE* srf = nullptr;
    // The patch is fitted first and then cut by the same three curves; until the cut succeeds, the
    // whole patch is the result.
    if (GI_FitPatchSurface(&srf, 3, picks) != 0) {
        FreeOb(srf);
        return nullptr;
    }
    NK_LIST* list = (NK_LIST*)nk_new(NK_LIST_ID);
    void* result = srf;
    if (list) {
        for (int i = 0; i < 3; i++) nk_list_add(list, picks[i], 0);
        void* parts = nullptr;
        if (nk_cut_faces(srf, list, &parts) == 0 && parts) {
            const int n = ((NK_LIST*)parts)->length;
            if (n != 2) GI_Printf("kmfcrvs:  trimmed list has %d parts - should have 2.\n", n);
            NK_LINK* second = ((NK_LIST*)parts)->link0 ? ((NK_LIST*)parts)->link0->next : nullptr;
            // Fewer than two parts: the untrimmed patch is kept.
            if (n >= 2 && second && second->ob) {
                // Detached from its link before the list is freed, or the result would be freed
                // with it. A face also loses its old owner, and the uncut patch is no longer
                // needed.
                result = second->ob;
                second->ob = nullptr;
                second->owned = 0;
                if (nk_ob_rec(result) == NK_FACE_ID) ((NK_FACE*)result)->owner = nullptr;
                FreeOb(srf);
            }
        }
        FreeOb(parts);
    }
    GI_DeleteInputObjects(3, picks);
    FreeOb(list);
    return result;
}

}  // namespace

int GI_Cmd_ffc(void)
{
    GI_BeginCommand();
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    const double tol2 = tol * tol;
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1 | 2;
    go.prompt = "Select side";
    void* picks[4];
    int count = 0;
    // True if end ea of a and end eb of b coincide within the distance tolerance; an end that
    // cannot be evaluated never matches.
    auto near = [&](void* a, int ea, void* b, int eb) {
        double P[3], Q[3];
        return CurveEnd(a, ea, P) == 0 && CurveEnd(b, eb, Q) == 0 &&
               HR_IsNearPoint(3, P, Q, tol2);
    };
    for (bool done = false; !done;) {
        // The flags follow the number of picks: undo needs one, and Enter needs two. A single
        // curve is therefore accepted only when it is closed.
        go.flags &= ~(GPF_UNDO | GPF_ENTER);
        if (count >= 1) go.flags |= GPF_UNDO;
        if (count >= 2) go.flags |= GPF_ENTER;
        go.object = nullptr;
        const int r = GetObj(&go);
        if (r == GP_POINT && go.object) {
            GI_HighlightObject(go.object);
            picks[count++] = go.object;
            if (count == 1) {
                // One curve whose two ends meet is a complete boundary, so selection stops at
                // once.
                done = near(picks[0], 0, picks[0], 1);
            } else if (count == 3) {
                // The free ends of the pair 1, 2 against the ends of 3.
                static const int ends[4][2] = {{1, 0}, {1, 1}, {0, 0}, {0, 1}};
                // The first pair of ends at which curves 1 and 2 meet decides. For {1, 0} the end
                // of 1 meets the start of 2, leaving the start of 1 and the end of 2 free. If
                // curve 3 joins those two, the loop is closed and selection ends; otherwise a
                // fourth side or Enter is awaited.
                for (const auto& e : ends) {
                    if (!near(picks[0], e[0], picks[1], e[1])) continue;
                    double F1[3], F2[3], S3[3], E3[3];
                    if (CurveEnd(picks[0], 1 - e[0], F1) || CurveEnd(picks[1], 1 - e[1], F2) ||
                        CurveEnd(picks[2], 0, S3) || CurveEnd(picks[2], 1, E3))
                        break;
                    if (HR_IsNearPoint(3, F1, S3, tol2)) done = HR_IsNearPoint(3, F2, E3, tol2);
                    else if (HR_IsNearPoint(3, F2, S3, tol2)) done = HR_IsNearPoint(3, F1, E3, tol2);
                    break;
                }
            } else if (count == 4) {
                done = true;
            }
        } else if (r == GP_ENTER) {
            done = true;
        } else if (r == GP_UNDO) {
            if (count > 0) GI_UnhighlightObject(picks[--count]);
        } else {
            return GI_CancelCommand();
        }
    }
    int flag = 0;
    if (count > 1 && nk_ob_rec(picks[0]) == NK_TEDGE_ID) {
        NK_FACE* face = nk_te_face((NK_TEDGE*)picks[0]);
        if (!face) return GI_CancelCommand();
        // When the first side is an edge of a face whose flipnorm is 0, it is walked backwards,
        // which sets the orientation of the new surface. It has effect only for two and four
        // curves.
        flag = face->flipnorm == 0 ? 1 : 0;
    }
    void* result = nullptr;
    switch (count) {
    case 1:
        result = FaceFromOneCurve(picks[0]);
        break;
    case 2:
        if (GI_FaceFrom2Curves(flag, picks[0], picks[1], &result) == 0 && result)
            GI_DeleteInputObjects(2, picks);
        break;
    case 3:
        result = FaceFromThreeCurves(picks);
        break;
    case 4:
        if (GI_FaceFrom4Curves(flag, picks[0], picks[1], picks[2], picks[3], &result) != 0 || !result)
            GI_Printf("A gap between the curve's ends is too big.");
        else
            GI_DeleteInputObjects(4, picks);
        break;
    default:
        break;
    }
    // A null result from any of the cases ends here and cancels the command, as does a failure to
    // add the new object.
    if (!result || GI_AddObjectAndUpdate(&result, nullptr) != 0) return GI_CancelCommand();
    GI_EndCommand();
    return 1;
}
