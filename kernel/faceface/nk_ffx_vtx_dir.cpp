// nk_ffx_vtx_dir: segment starts at points of face A's boundary where
// faces A and B touch (parallel normals). The caller has found the
// intersection's tangent direction (or the two branch directions); these
// routines decide which segments start or end at the point, on which
// tedge, and how they are marked. Also the side of a direction against a
// boundary tedge and the test of a direction against an angular sector.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_topo_rec.h"

#include <cmath>

namespace {

// About 1.5e-8. It is compared directly with triple products in nk_v_in_sector and with parameter
// distances in inside(), with no scaling by length or domain size, so those inputs should be of
// ordinary size, such as unit directions.
const double kFlat = 0x1p-26;

// Goes up two owner links from the tedge. A null tedge or a null first owner gives null, which
// setup turns into error 2 for face A.
NK_FACE* te_face(NK_TEDGE* te)
{
    return te && te->owner ? te->owner->owner : nullptr;
}

// A tedge that names itself as its twin counts as having none, so the neighbour face on that side
// comes out null.
NK_TEDGE* twin_of(NK_TEDGE* te)
{
    return te && te->twin && te->twin != te ? te->twin : nullptr;
}

// What both entry points share: the faces, tedge directions, side codes,
// first derivatives and the turn of the tedges at the point.
struct VtxCommon {
    int routine;
    int mode;
    NK_FACE* faceA;
    NK_FACE* faceB;
    NK_FACE* faceTA;
    NK_FACE* faceTB;
    NK_TEFXV* vA;
    NK_TEFXV* vB;
    NK_CURVE* edgeA;
    NK_CURVE* edgeB;
    // 1 when the curve must be run backwards to follow the tedge as seen from face A. DA and DB
    // already have this sign applied.
    int revA, revB;
    double tA, tB;
    const double* uvTA;
    const double* uvTB;
    // Side codes against face B: negative is below, 1 or 2 above, 3 or 4 on it, and 0
    // unclassified. Code 4 also needs the boundary side from side_of before a rule may use it.
    int cA, cB;
    double DA[3], DB[3];
    // The turn of the two tedges at the point. Only its sign and whether it is zero matter to the
    // rules; zero sends them to a tie-break on directions.
    int E;
    const double* NA;
    const double* NB;
    NK_DRV_NODE* ctxA;
    NK_DRV_NODE* ctxB;
    int* err;
    // Has to be tested after side_of or Y wherever their 0 could pass for an ordinary answer.
    bool failed = false;
};

// Returns false at all times so that setup can report and leave in one statement.
bool fail(VtxCommon& w, int code)
{
    nk_err_hook(w.routine, code, 904, 2, w.err);
    w.failed = true;
    return false;
}

// The first derivative of a curve at t from the right, negated for rev.
bool d1(NK_CURVE* c, double t, int rev, double* D)
{
    // The point is evaluated only because the call delivers it, and is dropped. D is cleared
    // first, so a null curve leaves a zero vector.
    double P[3] = {0, 0, 0};
    D[0] = D[1] = D[2] = 0;
    if (!c || nk_eval_crv_d1(t, c, P, D) < 0)
        return false;
    if (rev)
        nk_v_scale(-1, D, D, 3);
    return true;
}

// Fills the shared record in dependency order: the faces and hits are checked first, then the
// reversal flags, then the codes and derivatives that depend on them. teB must not be null. False
// means the error has been reported and the caller should leave with its zeroed results.
bool setup(VtxCommon& w, int routine, int mode, NK_TEDGE* teA, NK_TEFXD* xA, NK_TEDGE* teB,
           NK_TEFXD* xB, const double* NA, const double* NB, NK_DRV_NODE* ctxA,
           NK_DRV_NODE* ctxB, int* err)
{
    w.routine = routine;
    w.mode = mode;
    w.NA = NA;
    w.NB = NB;
    w.ctxA = ctxA;
    w.ctxB = ctxB;
    w.err = err;
    w.faceA = te_face(teA);
    w.vA = xA ? xA->hits : nullptr;
    w.vB = xB ? xB->hits : nullptr;
    if (!w.faceA || !w.vA || !w.vB)
        return fail(w, 2);
    w.faceB = w.vA->face;
    w.faceTA = te_face(twin_of(teA));
    w.faceTB = te_face(twin_of(teB));
    // An exclusive or: a reversed tedge on a flipped face cancels out. With revedge 1 and flipnorm
    // 1 the result is 0 and the curve's own direction stands.
    w.revA = (teA->revedge != 0) != (w.faceA->flipnorm != 0);
    // Face A's flipnorm is used for this tedge too, so both directions are expressed in the same
    // sense around face A.
    w.revB = (teB->revedge != 0) != (w.faceA->flipnorm != 0);
    w.edgeA = nk_te_edge(teA);
    w.edgeB = nk_te_edge(teB);
    w.tA = xA->t;
    w.tB = xB->t;
    // These parameters go to the neighbour test together with the twin's face, so a tedge with its
    // own edge supplies the twin-side pair uvtw.
    w.uvTA = teA->edge ? xA->uvtw : xA->uv;
    w.uvTB = teB->edge ? xB->uvtw : xB->uv;
    // The codes are taken from opposite ends: A reads from and B reads to when neither is
    // reversed, and a reversal swaps the choice.
    w.cA = w.revA ? w.vA->to : w.vA->from;
    w.cB = w.revB ? w.vB->from : w.vB->to;
    if (!d1(w.edgeA, w.tA, w.revA, w.DA) || !d1(w.edgeB, w.tB, w.revB, w.DB))
        return fail(w, 2);
    int code = 0;
    w.E = nk_te_dir_cmp(w.NA, w.revA, w.tA, w.edgeA, w.revB, w.tB, w.edgeB, nullptr, nullptr, &code);
    if (code)
        return fail(w, 2);
    return true;
}

// The boundary side of one tedge's direction: +1 / -1, 0 after an error.
int side_of(VtxCommon& w, const double* D, NK_TEFXV* v)
{
    // A local error variable separates a failure from a side value. The result 0 is not a side,
    // since nk_bnd_te_side gives 1 or -1 on success.
    int e = 0;
    const int r = nk_bnd_te_side(D, v->bt, v->bte, &e);
    if (e) {
        if (w.err)
            *w.err = e;
        fail(w, 4);
        return 0;
    }
    return r;
}

// The tangent neighbour test for tedge A (a) or B.
int Y(VtxCommon& w, bool a)
{
    // Any nonzero answer passes the test. A failure returns 0, the same as a refusal, so w.failed
    // tells the two apart.
    int e = 0;
    const int r = nk_ffx_nbr_test_t(w.mode, a ? w.DA : w.DB, w.NB, w.NA, w.faceB, w.faceA,
                                    a ? w.faceTA : w.faceTB, w.ctxB, w.ctxA, a ? w.uvTA : w.uvTB,
                                    &e);
    if (e) {
        if (w.err)
            *w.err = e;
        fail(w, 3);
        return 0;
    }
    return r;
}

bool below(int c)
{
    return c == -1 || c == -2;
}
bool above(int c)
{
    return c == 1 || c == 2;
}
bool on(int c)
{
    return c == 3 || c == 4;
}

// Writes one record in the order emit, at, side, matching EMIT, AT and SIDE used by
// nk_ffx_vtx_dir2.
void set3(int* r, int a, int b, int c)
{
    r[0] = a;
    r[1] = b;
    r[2] = c;
}

}  // namespace

// Compares D with the tedge's tangent at t, oriented by the tedge's own face. For a tangent
// (1,0,0) with revedge 1 and flipnorm 0, T becomes (-1,0,0), so D = (1,0,0) gives -1. A
// perpendicular D also gives -1; 0 is kept for errors.
int nk_bnd_te_side(const double* D, double t, NK_TEDGE* te, int* err)
{
    NK_FACE* face = te_face(te);
    NK_CURVE* E = nk_te_edge(te);
    double T[3];
    if (!face || !E || !d1(E, t, 0, T)) {
        nk_err_hook(6858, 1, 904, 2, err);
        return 0;
    }
    if ((face->flipnorm != 0) != (te->revedge != 0))
        nk_v_scale(-1, T, T, 3);
    return nk_v_dot(D, T, 3) > 0 ? 1 : -1;
}

int nk_v_in_sector(const double* p, const double* q, const double* r, const double* N)
{
    double x[3];
    const double b = nk_v_dot(N, nk_v_cross(q, p, x), 3);
    // A vanishing product means p is parallel to q, either on the ray or opposite to it; the dot
    // product decides which.
    if (std::fabs(b) < kFlat)
        return nk_v_dot(q, p, 3) > 0 ? 1 : 0;
    if (b < 0)
        return 0;
    const double c = nk_v_dot(N, nk_v_cross(p, r, x), 3);
    if (std::fabs(c) < kFlat)
        return nk_v_dot(r, p, 3) > 0 ? 1 : 0;
    return c > 0 ? 1 : 0;
}

void nk_ffx_vtx_dir1(int mode, NK_TEDGE* teA, NK_TEFXD* xA, NK_TEDGE* teB, NK_TEFXD* xB,
                     const double* dir, int c, int d, const double* NA, const double* NB,
                     NK_DRV_NODE* ctxA, NK_DRV_NODE* ctxB, int* res1, int* res2, int* err)
{
    // Cleared before setup, so a failure there leaves both records saying that nothing is emitted.
    set3(res1, 0, 0, 0);
    set3(res2, 0, 0, 0);
    VtxCommon w;
    if (!setup(w, 6869, mode, teA, xA, teB, xB, NA, NB, ctxA, ctxB, err))
        return;
    // M is the sign given to dir when c and d have strictly opposite signs: c = -1, d = 1 gives 1,
    // and the reverse gives -1. Equal signs or a zero give 0, and then only a tedge lying on face
    // B can emit.
    const int M = c < 0 && d > 0 ? 1 : c > 0 && d < 0 ? -1 : 0;
    const double a = nk_v_dot(w.DA, dir, 3), b = nk_v_dot(w.DB, dir, 3);
    int cA = w.cA, cB = w.cB;
    if (M == 0) {
        const bool both_pos = c > 0 && d > 0;
        if (on(cA)) {
            const int rA = cA == 4 ? side_of(w, w.DA, w.vA) : 0;
            if (w.failed)
                return;
            // Code 4 needs boundary side -1 whatever c and d are, while code 3 needs both
            // positive. The sign makes the segment run along DA: a = -0.5 gives -1.
            if (((cA == 4 && rA == -1) || (cA == 3 && both_pos)) && Y(w, true))
                set3(res1, a > 0 ? 1 : -1, 1, 1);
            if (w.failed)
                return;
        }
        if (on(cB)) {
            const int rB = cB == 4 ? side_of(w, w.DB, w.vB) : 0;
            if (w.failed)
                return;
            if (((cB == 4 && rB == -1) || (cB == 3 && both_pos)) && Y(w, false))
                set3(res2, b > 0 ? 1 : -1, 1, 1);
        }
        return;
    }
    // Done only after the M == 0 branch, where a code of 0 has to emit nothing. From here on an
    // unclassified side is treated as lying on face B.
    if (cA == 0)
        cA = 3;
    if (cB == 0)
        cB = 3;
    if (on(cA)) {
        // One side value serves the rules of both tedges below; A's takes precedence when both
        // codes are 4.
        const int r = cA == 4 ? side_of(w, w.DA, w.vA) : cB == 4 ? side_of(w, w.DB, w.vB) : 0;
        if (w.failed)
            return;
        // True when M times dir runs along DA. Segments on a tedge are then marked 1 in that
        // tedge's own record, res1 for A and res2 for B. In the other case they go to the opposite
        // record with mark -1.
        if (a * M > 0) {
            if ((cA == 3 || (cA == 4 && r == -1)) && Y(w, true))
                set3(res1, M, 1, 1);
            if (w.failed)
                return;
            if (below(cB))
                set3(res2, M, 1, 0);
            else if (on(cB) && (cB == 3 || (cB == 4 && r == -1)) && Y(w, false))
                set3(res2, M, 1, 1);
        } else {
            if (cA == 4 && r == -1 && Y(w, true))
                set3(res2, M, 1, -1);
            if (w.failed)
                return;
            if (above(cB))
                set3(res1, M, 1, 0);
            else if (on(cB) && cB == 4 && r == -1 && Y(w, false))
                set3(res1, M, 1, -1);
        }
        return;
    }
    // The boundary side of B, only where a rule reads it.
    int rB = 0;
    if (cB == 4) {
        rB = side_of(w, w.DB, w.vB);
        if (w.failed)
            return;
    }
    if (below(cA)) {
        if (below(cB)) {
            double s[3];
            nk_v_cross(NB, NA, s);
            // With both sides below, the pair is emitted without the at flag, the only such case
            // in this routine. A positive turn emits nothing, and a zero turn is settled by DA
            // against NB x NA.
            if (w.E < 0 || (w.E == 0 && nk_v_dot(w.DA, s, 3) > 0))
                res1[0] = res2[0] = M;
        } else if (above(cB)) {
            set3(res1, M, 1, 0);
        } else if (b * M > 0) {
            set3(res1, M, 1, 0);
            if ((cB == 3 || rB == -1) && Y(w, false))
                set3(res2, M, 1, 1);
        } else if (rB == -1 && Y(w, false)) {
            set3(res1, M, 1, -1);
        }
        return;
    }
    // cA above.
    if (below(cB)) {
        set3(res2, M, 1, 0);
    } else if (above(cB)) {
        // Both sides above: a pair is emitted only for a negative turn, or for a zero turn when M
        // times dir runs against DA.
        if (w.E < 0 || (w.E == 0 && a * M < 0)) {
            set3(res1, M, 1, 0);
            set3(res2, M, 1, 0);
        }
    } else if (b * M > 0) {
        if ((cB == 3 || rB == -1) && Y(w, false))
            set3(res2, M, 1, 1);
    } else {
        set3(res2, M, 1, 0);
        if (rB == -1 && Y(w, false))
            set3(res1, M, 1, -1);
    }
}

namespace {
// Each result holds two records of three ints, so res1 and res2 need room for six here but only
// three in nk_ffx_vtx_dir1.
enum { EMIT = 0, AT = 1, SIDE = 2, EMIT2 = 3, AT2 = 4, SIDE2 = 5 };

// 1 when t lies farther than 2^-26 inside the curve's domain.
bool inside(NK_CURVE* c, double t)
{
    double d[2];
    // A null curve or a failed domain query counts as not inside. On a domain [0, 1], t = 0.5 is
    // inside and t = 1e-9 is not.
    return c && nk_crv_domain(c, d) == 0 && t - d[0] > kFlat && d[1] - t > kFlat;
}
}  // namespace

void nk_ffx_vtx_dir2(int mode, NK_TEDGE* teA, NK_TEFXD* xA, NK_TEDGE* teB, NK_TEFXD* xB,
                     const double* dir1, const double* dir2, const double* NA, const double* NB,
                     NK_DRV_NODE* ctxA, NK_DRV_NODE* ctxB, int* res1, int* res2, int* err)
{
    for (int k = 0; k < 6; ++k)
        res1[k] = res2[k] = 0;
    VtxCommon w;
    if (!setup(w, 6870, mode, teA, xA, teB, xB, NA, NB, ctxA, ctxB, err))
        return;
    int cA = w.cA, cB = w.cB;
    // An unclassified side takes the other side's code inside an edge; at
    // an edge's end it counts as on face B.
    if (cA == 0)
        cA = inside(w.edgeA, w.tA) ? cB : 3;
    if (cB == 0)
        cB = inside(w.edgeB, w.tB) ? cA : 3;
    // Reached when neither side has a code to lend. If both are 0 and A's point is inside its
    // edge, A stays 0 and the call fails, even if B then becomes 3. If A's point is at an end, A
    // becomes 3 and B gets 3 either way.
    if (cA == 0 || cB == 0) {
        fail(w, 1);
        return;
    }
    const double tol = nk_tol.dist;
    const int E = w.E;
    double WA[3], x[3];
    // DA turned a quarter turn counterclockwise about NA, so the sign of a dot product with WA
    // tells which side of A's tedge a direction lies on.
    nk_v_cross(NA, w.DA, WA);
    // Turns a failure into a refusal, so the guarded writes are skipped. Results written earlier
    // in the call stay in place.
    auto YB = [&]() { return Y(w, false) && !w.failed; };
    auto rB_of = [&]() { return cB == 4 ? side_of(w, w.DB, w.vB) : 0; };
    if (!on(cA)) {
        const double m = nk_v_dot(WA, dir1, 3);
        int u1;
        if (std::fabs(m) >= tol)
            u1 = m < 0 ? 1 : -1;
        else if (below(cA))
            u1 = nk_v_dot(dir1, w.DA, 3) >= 0 ? 1 : -1;
        else
            u1 = nk_v_dot(dir1, w.DA, 3) > 0 ? -1 : 1;
        double I[3], K[3], mI[3];
        nk_v_scale(u1, dir1, I, 3);
        nk_v_scale(-1, I, mI, 3);
        const double o = nk_v_dot(dir2, nk_v_cross(NA, I, x), 3);
        int u2;
        if (std::fabs(o) >= tol)
            u2 = o < 0 ? -1 : 1;
        else
            u2 = nk_v_dot(I, dir2, 3) >= 0 ? -1 : 1;
        nk_v_scale(u2, dir2, K, 3);
        const double wai = std::fabs(nk_v_dot(WA, I, 3));
        double h = 0;
        int rB = 0;
        if (on(cB)) {
            double WB[3];
            nk_v_cross(NA, w.DB, WB);
            // Near zero when the second branch runs along B's tedge; the rules below then treat it
            // as a segment on that tedge.
            h = nk_v_dot(WB, K, 3);
            rB = rB_of();
            if (w.failed)
                return;
        }
        if (below(cA)) {
            if (below(cB)) {
                if (E == 0 || nk_v_in_sector(w.DB, I, K, NA)) {
                    res1[EMIT] = u1;
                    res2[EMIT] = u2;
                } else if (E < 0) {
                    res1[EMIT] = u1;
                    res2[EMIT] = u2;
                    res1[EMIT2] = -u1;
                    res2[EMIT2] = -u2;
                }
            } else if (above(cB)) {
                res1[EMIT] = u1;
                if (E < 0 || (E == 0 && wai < tol)) {
                    res2[EMIT] = u2;
                    res1[AT2] = 1;
                    res1[EMIT2] = -u1;
                } else {
                    res1[AT] = 1;
                }
            } else if (std::fabs(h) >= tol) {
                if (nk_v_dot(w.DB, I, 3) >= 0) {
                    res1[EMIT] = u1;
                    res2[EMIT] = u2;
                    if (rB == -1 && YB()) {
                        res1[AT2] = 1;
                        res1[SIDE2] = -1;
                        res1[EMIT2] = -u1;
                    }
                } else if (rB == -1 && YB()) {
                    set3(res1, u1, 1, -1);
                }
            } else {
                res1[EMIT] = u1;
                if (nk_v_dot(w.DB, dir2, 3) > 0) {
                    res1[AT] = 1;
                    if ((cB == 3 || rB == -1) && YB()) {
                        res2[AT2] = 1;
                        res2[SIDE] = 1;
                        res2[EMIT] = u2;
                    }
                } else {
                    res2[EMIT] = u2;
                    res1[AT2] = 1;
                    res1[EMIT2] = -u1;
                    if ((cB == 3 || rB == -1) && YB()) {
                        res2[AT2] = 1;
                        res2[SIDE] = 1;
                        res2[EMIT2] = -u2;
                    }
                }
            }
            return;
        }
        // cA above.
        if (below(cB)) {
            res2[AT] = 1;
            res2[EMIT] = -u2;
            // The second pair, without the at flag, needs a negative turn, or a zero turn with the
            // first branch clearly off A's tedge.
            if (E < 0 || (E == 0 && wai >= tol)) {
                res1[EMIT2] = u1;
                res2[EMIT2] = u2;
            }
        } else if (above(cB)) {
            if (E == 0 || nk_v_in_sector(w.DB, K, mI, NA)) {
                res2[AT] = 1;
                res2[EMIT] = -u2;
                res1[AT2] = 1;
                res1[EMIT2] = u1;
            } else if (E < 0) {
                res2[EMIT] = -u2;
                res2[AT] = 1;
                res2[EMIT2] = u2;
                res1[EMIT] = -u1;
                res1[AT] = 1;
                res1[EMIT2] = u1;
            }
        } else {
            // Resolves a zero turn to -1 or 1, so e is never 0 and the test below splits the cases
            // cleanly.
            const int e = E != 0 ? E : wai >= tol ? -1 : 1;
            if (e < 1) {
                res2[AT] = 1;
                res2[EMIT] = -u2;
                res1[AT2] = 1;
                res1[EMIT2] = u1;
                // The four values just written are the starting case; the branches below add to
                // them or clear AT2 again.
                if (std::fabs(h) >= tol) {
                    res2[EMIT2] = u2;
                    res1[AT2] = 0;
                    if (rB == -1 && YB()) {
                        res1[SIDE] = -1;
                        res1[EMIT] = -u1;
                    }
                } else if ((cB == 3 || rB == -1) && YB()) {
                    res2[EMIT2] = u2;
                    res1[AT2] = 0;
                    res2[SIDE2] = 1;
                }
            } else if (std::fabs(h) >= tol) {
                res2[AT] = 1;
                res2[EMIT] = -u2;
                if (rB == -1 && YB()) {
                    res1[AT2] = 1;
                    res1[SIDE2] = -1;
                    res1[EMIT2] = u1;
                }
            } else if ((cB == 3 || rB == -1) && YB()) {
                set3(res2, -u2, 1, 1);
            }
        }
        return;
    }
    // cA on face B.
    const double wa1 = nk_v_dot(WA, dir1, 3);
    const bool small = std::fabs(wa1) < tol;
    // When dir1 is parallel to A's tedge, S * dir1 runs against DA and Q * dir2 points to the
    // negative side of WA. Otherwise the roles swap: S * dir1 points to the negative side and Q *
    // dir2 runs along DA. For NA = (0,0,1), DA = dir1 = (1,0,0) and dir2 = (0,1,0), S and Q are
    // both -1 and R is 1.
    const int S = small ? (nk_v_dot(w.DA, dir1, 3) > 0 ? -1 : 1) : (wa1 > 0 ? -1 : 1);
    const int Q = small ? (nk_v_dot(WA, dir2, 3) > 0 ? -1 : 1) : (nk_v_dot(w.DA, dir2, 3) >= 0 ? 1 : -1);
    const int R = -Q;
    const int r = cA == 4 ? side_of(w, w.DA, w.vA) : cB == 4 ? side_of(w, w.DB, w.vB) : 0;
    if (w.failed)
        return;
    const bool yb_rule = cB == 3 || (cB == 4 && r == -1);
    if (small) {
        // Here the first branch lies on A's tedge itself, and -S makes the segment run along DA.
        if ((cA == 3 || (cA == 4 && r == -1)) && Y(w, true))
            set3(res1, -S, 1, 1);
        if (w.failed)
            return;
        if (below(cB)) {
            res2[AT] = 1;
            res2[EMIT] = R;
            if (E < 0) {
                res1[EMIT] = S;
                res2[EMIT] = Q;
            }
        } else if (above(cB)) {
            if (E <= 0) {
                res2[AT] = 1;
                res2[EMIT] = R;
                res1[AT2] = 1;
                res1[EMIT2] = S;
            }
        } else if (E < 1) {
            res2[AT] = 1;
            res2[EMIT] = R;
            if (E != 0) {
                res1[AT2] = 1;
                res1[EMIT2] = S;
                if (yb_rule && YB()) {
                    res2[AT2] = 1;
                    res2[SIDE2] = 1;
                    res2[EMIT2] = R;
                }
            } else if (cB == 4 && r == -1 && YB()) {
                res1[AT2] = 1;
                res1[SIDE2] = -1;
                res1[EMIT2] = S;
            }
        } else if (yb_rule && YB()) {
            set3(res2, R, 1, 1);
        }
        return;
    }
    // The first branch crosses A's tedge, so the tedge's own rule writes to the second branch,
    // against DA and with mark -1.
    if (cA == 4 && r == -1 && Y(w, true))
        set3(res2, R, 1, -1);
    if (w.failed)
        return;
    if (below(cB)) {
        if (E < 1) {
            res1[EMIT2] = S;
            res2[EMIT2] = Q;
        }
    } else if (above(cB)) {
        res1[EMIT2] = S;
        if (E < 0) {
            res2[EMIT2] = Q;
            res1[EMIT] = -S;
        } else {
            res1[AT2] = 1;
        }
    } else if (E < 1) {
        res1[EMIT2] = S;
        if (E != 0) {
            res2[EMIT2] = Q;
            if (cB == 4 && r == -1 && YB()) {
                res1[AT2] = 1;
                res1[SIDE2] = -1;
                res1[EMIT2] = -S;
            }
        } else {
            res1[AT2] = 1;
            if (yb_rule && YB()) {
                res2[AT2] = 1;
                res2[SIDE2] = 1;
                res2[EMIT2] = Q;
            }
        }
    } else if (cB == 4 && r == -1 && YB()) {
        res1[AT2] = 1;
        res1[SIDE2] = -1;
        res1[EMIT2] = S;
    }
}
