// nk_decor: the direction decorations of displayed kernel objects: short
// ticks from a trimmed edge into its face, and normal arrows on a grid of
// a face's parameter box.
#include "app/app.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>

// The face whose loop holds te, or NULL.
static NK_FACE* face_of(const NK_TEDGE* te)
{
    return te && te->owner ? te->owner->owner : nullptr;
}

// Ticks at count parameters of te's parameter curve (the first quarter of
// its domain for a single tick), each of the given world length on the
// face's surface, perpendicular to the edge and pointing into the face.
// 0, or -1 when the edge has no parameter curve or face or an evaluation
// fails.
static int draw_edge_ticks(NK_TEDGE* te, int count, double length, Viewport* vp)
{
    NK_FACE* face = face_of(te);
    if (count <= 0 || !te->pedge || !face || !face->srf)
        return -1;
    double dom[4];
    if (nk_domain(te->pedge, dom) != 0)
        return -1;
    const double t0 = dom[0], t1 = dom[1];
    for (int i = 0; i < count; ++i) {
        const double t = count == 1 ? 0.75 * t0 + 0.25 * t1 : t0 + i * (t1 - t0) / (count - 1);
        double uv[3] = {0, 0, 0}, duv[3] = {0, 0, 0};
        double P[3], Su[3], Sv[3];
        if (nk_eval1_1(t, te->pedge, uv, duv) < 0 ||
            nk_eval2_1(uv[0], uv[1], face->srf, P, Su, Sv) < 0)
            return -1;
        double D[3];
        for (int k = 0; k < 3; ++k)
            D[k] = -duv[1] * Su[k] + duv[0] * Sv[k];
        const double len = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
        if (!(len > 0.0) || !std::isfinite(len))
            return -1;
        WorldSegment seg;
        for (int k = 0; k < 3; ++k) {
            seg.p0[k] = P[k];
            seg.p1[k] = P[k] + length * D[k] / len;
        }
        DrawWorldLine(vp, &seg, DRAW_BUFFER);
    }
    return 0;
}

void DrawTedgeDirection(void* te, int count, double length, Viewport* vp)
{
    if (!te || !vp || nk_ob_rec(te) != NK_TEDGE_ID)
        return;
    draw_edge_ticks((NK_TEDGE*)te, count, length, vp);
}

// Arrows of the given screen length along the unit normal at an n x n grid
// of the face's parameter box, where the grid point lies in the face; the
// normal turned by the face's flipnorm and again by flip. A grid of one
// takes the middle of the box.
void DrawFaceNormals(void* ob, int count, double length, int flip, Viewport* vp)
{
    if (!ob || !vp || count <= 0 || nk_ob_rec(ob) != NK_FACE_ID)
        return;
    NK_FACE* face = (NK_FACE*)ob;
    double dom[4];
    if (!face->srf || nk_domain(face, dom) != 0)
        return;
    const double sign = (face->flipnorm ? -1.0 : 1.0) * (flip ? -1.0 : 1.0);
    auto at = [count](double lo, double hi, int i) {
        return count == 1 ? 0.5 * (lo + hi) : lo + i * (hi - lo) / (count - 1);
    };
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            const double u = at(dom[0], dom[2], i), v = at(dom[1], dom[3], j);
            if (!nk_q_uv_in_face(face, u, v, nullptr))
                continue;
            double P[3], N[3];
            if (nk_eval2_nrm_p(u, v, face->srf, 0, P, N) < 0)
                continue;
            WorldSegment seg;
            for (int k = 0; k < 3; ++k) {
                seg.p0[k] = P[k];
                seg.p1[k] = P[k] + sign * N[k];
            }
            DrawDirectionArrow(vp, &seg, DRAW_BUFFER, length);
        }
}
