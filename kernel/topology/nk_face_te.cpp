// nk_face_te: the ends of trimmed edges on a face. A face split or cut
// along new tedges joins each new chain to the existing tedge that ends
// where the chain starts or ends; where several do (a vertex with more
// than two edges) a corner test of the caller's picks the one whose
// corner holds the chain.
#include "kernel/topology/nk_face_te.h"

#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/topology/nk_face_pt.h"

#include <cmath>
#include <vector>

bool nk_crv_end_at(NK_CURVE* crv, int end, double* t, double* P)
{
    double d[2];
    if (!crv || nk_crv_domain(crv, d) != 0)
        return false;
    if (t)
        *t = d[end];
    return !P || nk_eval_crv_pt(d[end], crv, P) >= 0;
}

NK_TEDGE* nk_face_te_meeting(int check, NK_FACE* face, NK_TEDGE* te, int end,
                             NK_TE_CORNER_FN corner_ok, int* err)
{
    double Q[2];
    if (!face || !nk_crv_end_at(te->pedge, end, nullptr, Q))
        return nullptr;
    std::vector<NK_TEDGE*> tes;
    nk_face_tedges(face, tes);
    std::vector<NK_TEDGE*> cands;
    for (NK_TEDGE* r : tes) {
        double R[2];
        if (r != te && nk_crv_end_at(r->pedge, 1, nullptr, R) &&
            std::fabs(R[0] - Q[0]) <= nk_tol.dist && std::fabs(R[1] - Q[1]) <= nk_tol.dist)
            cands.push_back(r);
    }
    if (cands.empty())
        return nullptr;
    if (cands.size() == 1)
        return cands[0];
    if (!check) {
        if (err)
            *err = -1;
        return cands[0];
    }
    for (NK_TEDGE* r : cands)
        if (corner_ok(r, te, end))
            return r;
    return nullptr;
}

NK_FACE* nk_faces_at_uv(const std::vector<NK_FACE*>& block, const double* uv)
{
    for (NK_FACE* f : block)
        if (nk_q_uv_in_face(f, uv[0], uv[1], nullptr) == 1)
            return f;
    for (NK_FACE* f : block) {
        double u[2], v[2];
        nk_srf_domain(f->srf, u, v);
        const double dd = 0.001 * (u[1] - u[0]);
        if (nk_q_uv_in_face(f, uv[0] - dd, uv[1], nullptr) == 1 &&
            nk_q_uv_in_face(f, uv[0] + dd, uv[1], nullptr) == 1)
            return f;
    }
    return nullptr;
}
