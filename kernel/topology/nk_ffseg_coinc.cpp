// nk_ffseg_coinc: new tedges of a shell union that run along an existing
// edge of their face where the face across that edge lies on the partner
// face of the other shell (surfaces coincident, normals agreeing). The
// shared region must be kept once: the copy of shell A is kept, as if B's
// coinciding face were moved a little into B. A new tedge whose curve then
// disappears (the face ends at the moved face instead of crossing it) is
// dropped with its twin.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/topology/nk_topology.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

NK_FACE* face_of(const NK_TEDGE* te)
{
    return te && te->owner ? te->owner->owner : nullptr;
}

// Point of a 2-D or 3-D curve at its start (end 0), end (1) or middle (2).
bool crv_at(NK_CURVE* c, int end, double* P)
{
    double d[2] = {0, 0};
    if (!c || nk_domain(c, d) != 0)
        return false;
    P[0] = P[1] = P[2] = 0;
    const double t = end == 0 ? d[0] : end == 1 ? d[1] : 0.5 * (d[0] + d[1]);
    return nk_eval_crv_pt(t, c, P) >= 0;
}

double dist(const double* a, const double* b, int dim)
{
    double s = 0;
    for (int i = 0; i < dim; ++i)
        s += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(s);
}

// The 3-D point of a tedge's pedge at end (0, 1, 2 middle) on its face.
bool te_pt(NK_TEDGE* te, NK_FACE* f, int end, double* uv, double* P, double* N)
{
    double q[3];
    if (!crv_at(te->pedge, end, q))
        return false;
    uv[0] = q[0];
    uv[1] = q[1];
    return nk_face_nrm(uv[0], uv[1], f, P, N) >= 0;
}

// How new tedge c of face g lies along boundary piece L of g: 1 the same
// way, -1 against it, 0 not along it.
int along(NK_TEDGE* c, NK_TEDGE* L, NK_FACE* g)
{
    double uv[2], P[3][3], Q[3][3], N[3];
    for (int k = 0; k < 3; ++k)
        if (!te_pt(c, g, k, uv, P[k], N) || !te_pt(L, g, k, uv, Q[k], N))
            return 0;
    const double tol = 10 * nk_tol.dist;
    if (dist(P[2], Q[2], 3) > tol)
        return 0;
    if (dist(P[0], Q[0], 3) <= tol && dist(P[1], Q[1], 3) <= tol)
        return 1;
    if (dist(P[0], Q[1], 3) <= tol && dist(P[1], Q[0], 3) <= tol)
        return -1;
    return 0;
}

// Whether faces F (at its tedge Lt) and P (at its tedge ct) lie on each
// other there with agreeing normals; *n is the common normal.
bool coincident(NK_TEDGE* Lt, NK_FACE* F, NK_TEDGE* ct, NK_FACE* P, double* n)
{
    double uv[2], XF[3], NF[3], XP[3], NP[3];
    if (!te_pt(Lt, F, 2, uv, XF, NF) || !te_pt(ct, P, 2, uv, XP, NP))
        return false;
    const double c = NF[0] * NP[0] + NF[1] * NP[1] + NF[2] * NP[2];
    const double off = (XF[0] - XP[0]) * NP[0] + (XF[1] - XP[1]) * NP[1] + (XF[2] - XP[2]) * NP[2];
    for (int i = 0; i < 3; ++i)
        n[i] = NP[i];
    return c > nk_tol.cos_ang && std::fabs(off) <= 10 * nk_tol.dist;
}

// The side (1 along n, -1 against it, 0 unknown) towards which face g
// leaves its boundary piece L.
int leaves_to(NK_TEDGE* L, NK_FACE* g, const double* n)
{
    double a[3], b[3], m[3];
    if (!crv_at(L->pedge, 0, a) || !crv_at(L->pedge, 1, b) || !crv_at(L->pedge, 2, m))
        return 0;
    double u[2], v[2];
    nk_srf_domain(g->srf, u, v);
    // The face lies left of its loops in parameter space.
    double l[2] = {-(b[1] - a[1]), b[0] - a[0]};
    const double ll = std::hypot(l[0], l[1]);
    if (!(ll > 0))
        return 0;
    const double h = 1e-3 * std::hypot(u[1] - u[0], v[1] - v[0]);
    double X0[3], X1[3], N[3];
    if (nk_face_nrm(m[0], m[1], g, X0, N) < 0 ||
        nk_face_nrm(m[0] + h * l[0] / ll, m[1] + h * l[1] / ll, g, X1, N) < 0)
        return 0;
    const double s = (X1[0] - X0[0]) * n[0] + (X1[1] - X0[1]) * n[1] + (X1[2] - X0[2]) * n[2];
    return s > 0 ? 1 : s < 0 ? -1 : 0;
}

std::vector<NK_TEDL*> entry_records(NK_FACE_TEDLS* e)
{
    std::vector<NK_TEDL*> recs;
    for (NK_TEDL_CHAIN* c = e->chains; c; c = c->next)
        for (NK_TEDL* r = c->head; r; r = r == c->tail ? nullptr : r->next)
            recs.push_back(r);
    return recs;
}

// Removes the records whose tedges are in gone (freeing both), leaving the
// rest gathered in one chain for re-chaining; entries left without records
// are taken out of the list.
void remove_records(NK_FACE_TEDLS** lst, const std::unordered_set<NK_TEDGE*>& gone)
{
    if (!*lst)
        return;
    std::vector<NK_FACE_TEDLS*> entries;
    NK_FACE_TEDLS* e = *lst;
    do {
        entries.push_back(e);
        e = e->next;
    } while (e && e != *lst);
    for (NK_FACE_TEDLS* x : entries) {
        std::vector<NK_TEDL*> recs = entry_records(x);
        for (NK_TEDL_CHAIN* c = x->chains; c;) {
            NK_TEDL_CHAIN* n = c->next;
            nk_mem_free((void**)&c, sizeof(NK_TEDL_CHAIN));
            c = n;
        }
        x->chains = nullptr;
        std::vector<NK_TEDL*> keep;
        for (NK_TEDL* r : recs) {
            r->next = r->prev = nullptr;
            if (r->te)
                r->te->next = r->te->prev = nullptr;
            if (r->te && gone.count(r->te)) {
                r->te->twin = nullptr;
                nk_free_tedl(&r);
            } else {
                keep.push_back(r);
            }
        }
        if (keep.empty()) {
            if (x->next == x) {
                *lst = nullptr;
            } else {
                x->prev->next = x->next;
                x->next->prev = x->prev;
                if (*lst == x)
                    *lst = x->next;
            }
            nk_mem_free((void**)&x, sizeof(NK_FACE_TEDLS));
            continue;
        }
        for (size_t k = 0; k + 1 < keep.size(); ++k) {
            keep[k]->next = keep[k + 1];
            keep[k + 1]->prev = keep[k];
        }
        NK_TEDL_CHAIN* c = (NK_TEDL_CHAIN*)nk_mem_alloc(sizeof(NK_TEDL_CHAIN));
        if (!c)
            continue;
        *c = NK_TEDL_CHAIN{};
        c->head = keep.front();
        c->tail = keep.back();
        x->chains = c;
    }
}

}  // namespace

int nk_ffseg_coinc(NK_FACE_TEDLS** lstA, NK_FACE_TEDLS** lstB, int* err)
{
    (void)err;
    if (!lstA || !lstB)
        return 0;
    // The face of every new tedge.
    std::unordered_map<NK_TEDGE*, NK_FACE*> face;
    for (NK_FACE_TEDLS** lst : {lstA, lstB}) {
        NK_FACE_TEDLS* e = *lst;
        for (; e; e = e->next != *lst ? e->next : nullptr)
            for (NK_TEDL* r : entry_records(e))
                if (r->te)
                    face[r->te] = e->face;
    }
    std::unordered_set<NK_TEDGE*> gone;
    int changes = 0;
    for (int side = 0; side < 2; ++side) {
        NK_FACE_TEDLS* lst = side == 0 ? *lstA : *lstB;
        for (NK_FACE_TEDLS* e = lst; e; e = e->next != lst ? e->next : nullptr) {
            NK_FACE* g = e->face;
            if (!g || !g->srf)
                continue;
            for (NK_TEDL* r : entry_records(e)) {
                NK_TEDGE* c = r->te;
                if (!c || !c->pedge || gone.count(c) || !c->twin || !face.count(c->twin))
                    continue;
                NK_FACE* P = face[c->twin];
                NK_TEDGE* L = nullptr;
                int how = 0;
                for (NK_BOUNDARY* b = g->bnd0; b && !how; b = b->next != g->bnd0 ? b->next : nullptr)
                    for (NK_TEDGE* t = b->te0; t && !how; t = t->next != b->te0 ? t->next : nullptr) {
                        how = t->pedge ? along(c, t, g) : 0;
                        L = t;
                    }
                NK_FACE* F = how ? face_of(L->twin) : nullptr;
                double n[3];
                if (!F || !L->twin->pedge || !coincident(L->twin, F, c->twin, P, n))
                    continue;
                const int s = leaves_to(L, g, n);
                if (!s)
                    continue;
                // B's face moves against n: the curve disappears when g (of
                // B) leaves against n or g (of A) leaves along n.
                const bool vanish = side == 0 ? s > 0 : s < 0;
                if (vanish) {
                    gone.insert(c);
                    gone.insert(c->twin);
                    ++changes;
                }
            }
        }
    }
    if (!changes)
        return 0;
    remove_records(lstA, gone);
    remove_records(lstB, gone);
    nk_face_tedls_chain(lstA);
    nk_face_tedls_chain(lstB);
    return changes;
}
