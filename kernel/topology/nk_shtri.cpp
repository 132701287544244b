// nk_shtri: triangulation of trimmed faces, shells, parts and assemblies.
// A face is meshed in its surface's parameter plane: its loops are sampled
// into a closed polygon (a tedge and its twin get the same samples, so the
// meshes of neighbouring faces meet), interior points are set on the span
// lines of the surface, the parameters are scaled to match 3-D lengths and
// an advancing front fills the polygon. At the end every vertex gets its
// 3-D point.
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_mesh_int.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_tri.h"
#include "kernel/faceface/nk_tri_front.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kFlatRatio = 0.05;   // tedge flatness ratio
constexpr double kCreaseCos = 0.999;  // faces meet at a crease below this
constexpr int kTickOwner = 600;
constexpr int kMaxLoops = 32;

// P := te's 3-D point at t; false when it cannot be evaluated.
bool te_pt(NK_TEDGE* te, double t, double* P)
{
    return nk_eval1_0(t, te, P) >= 0 && std::isfinite(P[0]) && std::isfinite(P[1]) &&
           std::isfinite(P[2]);
}

// The single straight pedge of one degree-1 span parallel to an axis.
bool axis_line(NK_TEDGE* te)
{
    NK_CURVE* pe = te ? te->pedge : nullptr;
    if (!pe || pe->nbs != 1 || !pe->bs0 || pe->bs0->m != 1)
        return false;
    double dom[2], A[2], B[2];
    if (nk_crv_domain(pe, dom) != 0 || nk_eval_crv_pt(dom[0], pe, A) < 0 ||
        nk_eval_crv_pt(dom[1], pe, B) < 0)
        return false;
    int spans = nk_nspans1(pe);
    return spans == 1 && (A[0] == B[0] || A[1] == B[1]);
}

bool vertex_uv(NK_MESHVERTEX* v, double* uv);

// Two boundary samples at one place, in space and in the parameter plane
// (the samples of a tedge of zero length).
bool same_place(NK_MESHVERTEX* a, const double* uva, NK_MESHVERTEX* b, const double* uvb)
{
    return a && b && nk_v_dist_sq(a->coord, b->coord, 3) <= 1e-24 &&
           std::fabs(uva[0] - uvb[0]) + std::fabs(uva[1] - uvb[1]) <= 1e-12;
}

// Inserts x after index i of the list t[0..last]; the new last index.
int insert_after(double* t, int last, int i, double x)
{
    for (int k = last; k > i; --k)
        t[k + 1] = t[k];
    t[i + 1] = x;
    return last + 1;
}

}  // namespace

int nk_tri_thin(double ratio, int first, int last, int count, double* t, NK_TEDGE* te)
{
    if (!t || !te || last - first <= 1 || first < 0 || last > count)
        return 0;
    double P[3], Q[3], M[3], PQ[3];
    if (!te_pt(te, t[first], P) || !te_pt(te, t[last], Q))
        return 0;
    nk_v_sub(Q, P, PQ, 3);
    const double L2 = nk_v_dot(PQ, PQ, 3);
    if (!(L2 > 0.0))
        return 0;
    nk_v_lin2(0.5, P, 0.5, Q, M, 3);
    for (int i = first + 1; i < last; ++i) {
        double X[3], XM[3], C[3];
        if (!te_pt(te, t[i], X))
            return 0;
        nk_v_sub(X, M, XM, 3);
        if (!(4.0 * nk_v_dot(XM, XM, 3) < L2))
            return 0;
        nk_v_cross(XM, PQ, C);
        if (!(nk_v_dot(C, C, 3) <= ratio * ratio * L2 * L2))
            return 0;
    }
    const int removed = last - first - 1;
    for (int k = last; k <= count; ++k)
        t[k - removed] = t[k];
    return removed;
}

int nk_tri_te_params(NK_TEDGE* te, double* t, int n)
{
    if (!te || !t || n < 1)
        return 0;
    int last = n;  // index of the last sample
    bool first_split = false, last_split = false;
    // 1. Spans that are not flat enough get their thirds.
    for (int s = n - 1; s >= 0; --s) {
        const double a = t[s], b = t[s + 1];
        double five[5] = {a, (2 * a + b) / 3, (a + b) / 2, (a + 2 * b) / 3, b};
        const double ratio = s == 0 || s == n - 1 ? kFlatRatio : 0.1;
        if (nk_tri_thin(ratio, 0, 4, 4, five, te) == 0) {
            last = insert_after(t, last, s, (2 * a + b) / 3);
            last = insert_after(t, last, s + 1, (a + 2 * b) / 3);
            if (s == 0)
                first_split = true;
            if (s == n - 1)
                last_split = true;
        }
    }
    // 2. The end intervals of split end spans are halved when not flat.
    if (first_split) {
        double three[3] = {t[0], (t[0] + t[1]) / 2, t[1]};
        if (nk_tri_thin(kFlatRatio, 0, 2, 2, three, te) == 0)
            last = insert_after(t, last, 0, three[1]);
    }
    if (last_split) {
        double three[3] = {t[last - 1], (t[last - 1] + t[last]) / 2, t[last]};
        if (nk_tri_thin(kFlatRatio, 0, 2, 2, three, te) == 0)
            last = insert_after(t, last, last - 1, three[1]);
    }
    // 3. Thinning in sub-ranges placed symmetrically about the middle, so
    // that a tedge and its reversed twin keep the same samples.
    auto pass = [&](int parts) {
        const int m = last;
        const int mid = te->revedge ? m - m / 2 : m / 2;
        int bounds[7];
        int nb = 0;
        if (parts == 6) {
            const int s = m / 6;
            const int b6[7] = {0, s, mid - s, mid, mid + s, m - s, m};
            std::copy(b6, b6 + 7, bounds);
            nb = 7;
        } else if (parts == 4) {
            const int b4[5] = {0, m / 4, mid, m - m / 4, m};
            std::copy(b4, b4 + 5, bounds);
            nb = 5;
        } else {
            const int b2[3] = {0, mid, m};
            std::copy(b2, b2 + 3, bounds);
            nb = 3;
        }
        int removed = 0;
        for (int k = 0; k + 1 < nb; ++k) {
            const int lo = bounds[k] - removed, hi = bounds[k + 1] - removed;
            if (hi <= lo)
                continue;
            const int r = nk_tri_thin(0.025, lo, hi, last, t, te);
            removed += r;
            last -= r;
        }
        return removed;
    };
    bool go = true;
    if (last >= 12)
        go = pass(6) > 0;
    if (go && last >= 8)
        go = pass(4) > 0;
    if (go && last >= 4)
        pass(2);
    // 4. At least two intervals; two stay only along axis-parallel pedges.
    if (last == 1)
        last = insert_after(t, last, 0, (t[0] + t[1]) / 2);
    if (last == 2) {
        NK_TEDGE* tw = te->twin && te->twin != te ? te->twin : nullptr;
        if (!axis_line(te) || (tw && !axis_line(tw))) {
            const double t0 = t[0], t1 = t[1], t2 = t[2];
            const double e = (2 * t0 + t2) / 3, g = (t0 + 2 * t2) / 3;
            t[3] = t2;
            if (t1 <= e) {
                t[2] = g;
            } else if (t1 >= g) {
                t[1] = e;
                t[2] = t1;
            } else {
                t[1] = e;
                t[2] = g;
            }
            last = 3;
        }
    }
    return last;
}

int nk_tri_te_crease(NK_TEDGE* te)
{
    NK_TEDGE* tw = te ? te->twin : nullptr;
    if (!tw || tw == te || te->gcon >= 1 || tw->gcon >= 1)
        return 0;
    NK_FACE* fa = nk_te_face(te);
    NK_FACE* fb = nk_te_face(tw);
    double da[2], db[2];
    if (!fa || !fb || !fa->srf || !fb->srf || !te->pedge || !tw->pedge ||
        nk_crv_domain(te->pedge, da) != 0 || nk_crv_domain(tw->pedge, db) != 0)
        return 0;
    double B0[3], B1[3];
    if (!te_pt(tw, db[0], B0) || !te_pt(tw, db[1], B1))
        return 0;
    for (int end = 0; end < 2; ++end) {
        double P[3], uva[2], uvb[2], Na[3], Nb[3];
        if (!te_pt(te, da[end], P))
            return 0;
        // The twin's end at the same 3-D point.
        const double sb = nk_v_dist_sq(P, B0, 3) <= nk_v_dist_sq(P, B1, 3) ? db[0] : db[1];
        if (nk_eval_crv_pt(da[end], te->pedge, uva) < 0 ||
            nk_eval_crv_pt(sb, tw->pedge, uvb) < 0 ||
            nk_eval2_nrm(uva[0], uva[1], fa->srf, 1, Na) < 0 ||
            nk_eval2_nrm(uvb[0], uvb[1], fb->srf, 1, Nb) < 0)
            return 0;
        if (fa->flipnorm)
            nk_v_neg(Na, Na, 3);
        if (fb->flipnorm)
            nk_v_neg(Nb, Nb, 3);
        if (nk_v_dot(Na, Nb, 3) < kCreaseCos)
            return 1;
    }
    return 0;
}

int nk_tri_te_seam(NK_TEDGE* te, NK_FACE* face, int mode)
{
    if (!te || !te->twin)
        return 0;
    if (mode == 1)
        return 1;
    return nk_te_face(te->twin) == face ? 1 : 0;
}

int nk_tri_te_degenerate(NK_TEDGE* te)
{
    return te && !nk_te_edge(te) && !te->twin ? 1 : 0;
}

int nk_tri_te_pole_side(NK_TEDGE* te)
{
    if (!nk_tri_te_degenerate(te) || !te->pedge || !te->pedge->bs0 || !te->owner)
        return 0;
    NK_SPLINE* bs = te->pedge->bs0;
    if (!bs->node0 || !bs->noden || !bs->node0->Pw || !bs->noden->Pw)
        return 0;
    const double* P = bs->node0->Pw;
    const double* Q = bs->noden->Pw;
    if (!te->owner->box || te->owner->box->min[0] > te->owner->box->max[0])
        nk_set_bnd_box(te->owner);
    const NK_MMBOX* box = te->owner->box;
    if (!box)
        return 0;
    const double um = (box->min[0] + box->max[0]) / 2, vm = (box->min[1] + box->max[1]) / 2;
    if (std::fabs(Q[0] - P[0]) >= std::fabs(Q[1] - P[1]))
        return Q[1] < vm ? 1 : 3;
    return P[0] < um ? 4 : 2;
}

namespace {

// Sample parameters of a tedge: span breaks refined. Room for 3n + 3
// values: every span may gain two and each end interval one more.
std::vector<double> te_samples(NK_TEDGE* te)
{
    int n = nk_nspans1(te);
    std::vector<double> t;
    if (n >= 1) {
        t.resize(3 * (size_t)n + 3);
        if (nk_spans1(te, t.data()) != n + 1)
            n = 0;
    }
    if (n < 1) {
        double dom[2];
        if (nk_domain(te, dom) != 0)
            return {};
        n = 1;
        t.assign(6, 0.0);
        t[0] = dom[0];
        t[1] = dom[1];
    }
    const int last = nk_tri_te_params(te, t.data(), n);
    t.resize((size_t)last + 1);
    return t;
}

void set_crease(NK_MESHEDGE* e, int crease)
{
    e->spare = crease ? 1 : 0;  // the crease mark
}

struct LoopBuilder {
    NK_MESH* mesh;
    int vl = 0, el = 0;
    bool ok = true;

    NK_MESHEDGE* edge(NK_MESHVERTEX* from, NK_MESHVERTEX* to, int crease)
    {
        NK_MESHEDGE* e = nk_me_new(from, to);
        if (!e) {
            ok = false;
            return nullptr;
        }
        e->flag = 1;
        e->on_tedge = 1;
        set_crease(e, crease);
        nk_mesh_add_edge(e, ++el, mesh);
        return e;
    }
};

}  // namespace

NK_MESH* nk_tri_bnd_mesh(NK_FACE* face, int mode)
{
    if (!face || !face->srf)
        return nullptr;
    NK_MESH* mesh = (NK_MESH*)nk_new(NK_MESH_ID);
    if (!mesh)
        return nullptr;
    LoopBuilder lb{mesh};
    NK_BOUNDARY* bnd = face->bnd0;
    int loops = 0;
    do {
        if (!bnd || ++loops > 4096)
            break;
        NK_TEDGE* start = bnd->te0;
        int guard = 0;
        while (start && nk_tri_te_degenerate(start) && ++guard < 100000) {
            start = start->next;
            if (start == bnd->te0) {
                start = nullptr;
                break;
            }
        }
        NK_MESHVERTEX* first = nullptr;
        NK_MESHVERTEX* prev = nullptr;
        int prev_crease = 0, prev_shared = 0, last_crease = 0;
        double prev_uv[2] = {0, 0}, first_uv[2] = {0, 0};
        NK_TEDGE* te = start;
        do {
            if (!te || !lb.ok)
                break;
            if (nk_tri_te_degenerate(te)) {
                te = te->next;
                continue;
            }
            const std::vector<double> t = te_samples(te);
            if (t.size() < 2) {
                lb.ok = false;
                break;
            }
            const int shared = nk_tri_te_seam(te, face, mode);
            const int crease = nk_tri_te_crease(te);
            NK_TEDGE* before = te->prev;
            const bool pole_before = before && before != te && nk_tri_te_degenerate(before);
            for (size_t i = 0; i + 1 < t.size() && lb.ok; ++i) {
                NK_MESHVERTEX* v = nullptr;
                if (i == 0 && pole_before) {
                    double dom[2];
                    if (nk_domain(before, dom) == 0)
                        v = nk_mv_new_crv(before, (dom[0] + dom[1]) / 2);
                    if (v)
                        v->singular = (uint32_t)nk_tri_te_pole_side(before);
                } else {
                    v = nk_mv_new_crv(te, t[i]);
                }
                if (!v) {
                    lb.ok = false;
                    break;
                }
                double uv[2] = {0, 0};
                vertex_uv(v, uv);
                if (same_place(v, uv, prev, prev_uv) || same_place(v, uv, first, first_uv)) {
                    nk_free((void**)&v);  // nothing between: one vertex stands for both
                    continue;
                }
                if (!prev) {
                    first_uv[0] = uv[0];
                    first_uv[1] = uv[1];
                }
                prev_uv[0] = uv[0];
                prev_uv[1] = uv[1];
                v->flag = 1;
                v->on_seam = shared || (i == 0 && prev_shared) ? 1 : 0;
                nk_mesh_add_vertex(v, ++lb.vl, mesh);
                if (prev) {
                    NK_MESHEDGE* e = lb.edge(prev, v, i == 0 ? prev_crease : crease);
                    if (e && i == 0)
                        e->at_end1 = 2;
                    if (e && i == 1)
                        e->at_end0 = 1;
                } else {
                    first = v;
                }
                prev = v;
            }
            prev_crease = crease;
            prev_shared = shared;
            last_crease = crease;
            te = te->next;
        } while (te && te != start);
        if (lb.ok && first && prev && prev != first) {
            NK_MESHEDGE* e = lb.edge(prev, first, last_crease);
            if (e)
                e->at_end1 = 2;
        }
        bnd = bnd->next;
    } while (lb.ok && bnd && bnd != face->bnd0);
    if (!lb.ok) {
        nk_free((void**)&mesh);
        return nullptr;
    }
    return mesh;
}

int nk_tri_clip_lines(int count, double* values, double min, double max)
{
    if (!values || count < 0)
        return count;
    const double tol = 1e-10;
    int i = 0;
    while (i <= count && values[i] < min - tol)
        ++i;
    if (i > count)
        return count;
    if (i > 0 && values[i] > min + tol)
        --i;
    int j = i + 1;
    while (j <= count && values[j] < max - tol)
        ++j;
    if (j > count)
        return count;
    values[i] = min;
    values[j] = max;
    for (int k = i; k <= j; ++k)
        values[k - i] = values[k];
    return j - i;
}

void nk_tri_grid_lines(double* values, int* last)
{
    if (!values || !last || *last < 5)
        return;
    const int n = *last;
    const double f = values[0], l = values[n];
    auto q = [&](double x) { return f + x * (l - f); };
    std::vector<double> out{f};
    int k = 1;  // next old inner value
    struct Band {
        double limit, line;
        bool closed;  // values at the limit belong to the band
    };
    const Band bands[4] = {{q(1.0 / 8), q(1.0 / 8), true},
                           {q(3.0 / 8), q(1.0 / 4), true},
                           {q(5.0 / 8), q(1.0 / 2), false},
                           {q(7.0 / 8), q(3.0 / 4), false}};
    for (const Band& b : bands) {
        bool any = false;
        while (k < n && (b.closed ? values[k] <= b.limit : values[k] < b.limit)) {
            ++k;
            any = true;
        }
        if (any)
            out.push_back(b.line);
    }
    if (k < n)
        out.push_back(q(7.0 / 8));
    out.push_back(l);
    for (size_t i = 0; i < out.size(); ++i)
        values[i] = out[i];
    *last = (int)out.size() - 1;
}

namespace {

bool box_of(NK_BOUNDARY* bnd, double* box)
{
    if (!bnd)
        return false;
    if (!bnd->box || bnd->box->min[0] > bnd->box->max[0])
        nk_set_bnd_box(bnd);
    if (!bnd->box || !(bnd->box->min[0] <= bnd->box->max[0]) ||
        !(bnd->box->min[1] <= bnd->box->max[1]))
        return false;
    box[0] = bnd->box->min[0];
    box[1] = bnd->box->min[1];
    box[2] = bnd->box->max[0];
    box[3] = bnd->box->max[1];
    return std::isfinite(box[0]) && std::isfinite(box[1]) && std::isfinite(box[2]) &&
           std::isfinite(box[3]);
}

bool in_box(const double* b, double u, double v)
{
    return u >= b[0] && u <= b[2] && v >= b[1] && v <= b[3];
}

bool add_inner(NK_MESH* mesh, NK_FACE* face, double u, double v)
{
    NK_MESHVERTEX* x = nk_mv_new_srf(face->srf, u, v);
    if (!x)
        return false;
    x->flag = 1;  // interior points are front candidates too
    nk_mesh_add_vertex(x, 0, mesh);
    return true;
}

int count_te(NK_BOUNDARY* bnd)
{
    int n = 0;
    NK_TEDGE* te = bnd->te0;
    do {
        if (!te)
            break;
        ++n;
        te = te->next;
    } while (te != bnd->te0 && n < 100);
    return n;
}

}  // namespace

namespace {

void uv_scale(NK_SURFACE* srf, double* dom, double* su, double* sv);
bool vertex_uv(NK_MESHVERTEX* v, double* uv);

// The mean length of the mesh's edges (the sampled loops) in the parameter
// plane scaled by su and sv, edges to a pole vertex left out; 0 when there
// is none.
double mean_loop_step(NK_MESH* mesh, double su, double sv)
{
    double sum = 0.0;
    int count = 0;
    NK_MESHEDGE* e = mesh->me0;
    do {
        if (!e)
            break;
        double a[2], b[2];
        // An edge to a pole runs along a collapsed side: long in the
        // parameter plane, of no length on the surface.
        const bool pole = e->vertex[0]->singular || e->vertex[1]->singular;
        if (!pole && vertex_uv(e->vertex[0], a) && vertex_uv(e->vertex[1], b)) {
            sum += std::hypot((b[0] - a[0]) * su, (b[1] - a[1]) * sv);
            ++count;
        }
        e = e->next;
    } while (e != mesh->me0);
    return count && std::isfinite(sum) ? sum / count : 0.0;
}

// Cuts each interval of L[0..last] into equal parts no longer than h once
// scaled by s, keeping at most 63 intervals in all; the new last index.
int refine_lines(std::vector<double>& L, int last, double s, double h)
{
    std::vector<int> parts((size_t)last);
    long total = 0;
    for (int i = 0; i < last; ++i) {
        const double len = (L[(size_t)i + 1] - L[(size_t)i]) * s / h;
        const bool cut = len > 1.0 && std::isfinite(len);
        parts[(size_t)i] = cut ? (int)std::min(std::ceil(len), 63.0) : 1;
        total += parts[(size_t)i];
    }
    if (total > 63)
        for (int& k : parts)
            k = std::max(1, (int)(k * 63 / total));
    std::vector<double> out;
    for (int i = 0; i < last; ++i) {
        const double a = L[(size_t)i], b = L[(size_t)i + 1];
        for (int j = 0; j < parts[(size_t)i]; ++j)
            out.push_back(a + (b - a) * j / parts[(size_t)i]);
    }
    out.push_back(L[(size_t)last]);
    L = std::move(out);
    return (int)L.size() - 1;
}

}  // namespace

int nk_tri_inner_pts(NK_MESH* mesh, NK_FACE* face, int label)
{
    (void)label;
    if (!mesh || !face || !face->srf)
        return -1;
    std::vector<NK_BOUNDARY*> loops;
    NK_BOUNDARY* bnd = face->bnd0;
    do {
        if (!bnd)
            break;
        loops.push_back(bnd);
        if (loops.size() > (size_t)kMaxLoops)
            return 0;
        bnd = bnd->next;
    } while (bnd != face->bnd0);
    const int n = (int)loops.size();
    if (n <= 0)
        return -1;
    std::vector<double> boxes(4 * (size_t)n);
    for (int i = 0; i < n; ++i) {
        double* b = &boxes[4 * (size_t)i];
        if (!box_of(loops[(size_t)i], b))
            return -1;
        if (i > 0) {
            const double gu = 0.250203 * (b[2] - b[0]), gv = 0.250203 * (b[3] - b[1]);
            b[0] -= gu;
            b[2] += gu;
            b[1] -= gv;
            b[3] += gv;
        }
    }
    const double* outer = &boxes[0];
    auto in_hole = [&](double u, double v, double hu, double hv, int skip) {
        for (int k = 1; k < n; ++k) {
            const double* b = &boxes[4 * (size_t)k];
            if (k != skip && u + hu >= b[0] && u - hu <= b[2] && v + hv >= b[1] && v - hv <= b[3])
                return true;
        }
        return false;
    };
    // 2. Eight points round each hole.
    for (int i = 1; i < n; ++i) {
        const double* b = &boxes[4 * (size_t)i];
        const double um = (b[0] + b[2]) / 2, vm = (b[1] + b[3]) / 2;
        const double pts[8][2] = {{b[0], b[1]}, {b[0], vm},   {b[0], b[3]}, {b[2], b[1]},
                                  {b[2], vm},   {b[2], b[3]}, {um, b[1]},   {um, b[3]}};
        const double hu = 0.001 * (b[2] - b[0]) + 1e-10, hv = 0.001 * (b[3] - b[1]) + 1e-10;
        for (const auto& p : pts)
            if (in_box(outer, p[0], p[1]) && !in_hole(p[0], p[1], hu, hv, i) &&
                !add_inner(mesh, face, p[0], p[1]))
                return -1;
    }
    // 3. A plain quadrilateral on a bilinear surface needs nothing inside.
    NK_SURFACE* srf = face->srf;
    if (n == 1 && count_te(loops[0]) <= 4 && srf->mu == 1 && srf->mv == 1)
        return 0;
    // 4. Span lines.
    int nu = 0, nv = 0;
    if (nk_nspans2(srf, &nu, &nv) != 0 || nu < 1 || nu > 63 || nv < 1 || nv > 63)
        return -1;
    std::vector<double> U((size_t)nu + 3), V((size_t)nv + 3);
    if (nk_spans2(srf, U.data(), V.data()) != 0)
        return -1;
    int lu = nu, lv = nv;
    if (nu < 60 && nv < 60) {
        if (srf->poleu == 1 || srf->poleu == 3)
            lu = insert_after(U.data(), lu, 0, (U[0] + U[1]) / 2);
        if (srf->poleu == 2 || srf->poleu == 3)
            lu = insert_after(U.data(), lu, lu - 1, (U[(size_t)lu - 1] + U[(size_t)lu]) / 2);
        if (srf->polev == 1 || srf->polev == 3)
            lv = insert_after(V.data(), lv, 0, (V[0] + V[1]) / 2);
        if (srf->polev == 2 || srf->polev == 3)
            lv = insert_after(V.data(), lv, lv - 1, (V[(size_t)lv - 1] + V[(size_t)lv]) / 2);
    }
    // 5. Clipped to the outer box, then at least three and at most six
    // lines a way. Room: a list of three values grows to five.
    U.resize(U.size() + 4);
    V.resize(V.size() + 4);
    auto shape = [](std::vector<double>& L, int last, double lo, double hi) {
        last = nk_tri_clip_lines(last, L.data(), lo, hi);
        if (last == 1) {
            last = insert_after(L.data(), last, 0, (L[0] + L[1]) / 2);
        } else if (last == 2) {
            last = insert_after(L.data(), last, 1, (L[1] + L[2]) / 2);
            last = insert_after(L.data(), last, 0, (L[0] + L[1]) / 2);
        } else if (last >= 5) {
            nk_tri_grid_lines(L.data(), &last);
        }
        return last;
    };
    lu = shape(U, lu, outer[0], outer[2]);
    lv = shape(V, lv, outer[1], outer[3]);
    // Along a curved direction (degree above 1) the lines are spaced no
    // wider than the loops' samples, so that the triangles joining interior
    // points to the samples follow the surface instead of cutting across it.
    double dom[4], su = 1.0, sv = 1.0;
    uv_scale(srf, dom, &su, &sv);
    const double h = mean_loop_step(mesh, su, sv);
    if (h > 0.0) {
        if (srf->mu > 1)
            lu = refine_lines(U, lu, su, h);
        if (srf->mv > 1)
            lv = refine_lines(V, lv, sv, h);
    }
    // 6. The grid points strictly inside the outer box, away from holes.
    for (int j = 0; j <= lv; ++j) {
        const double v = V[(size_t)j];
        if (!(v > outer[1] && v < outer[3]))
            continue;
        for (int i = 0; i <= lu; ++i) {
            const double u = U[(size_t)i];
            if (!(u > outer[0] && u < outer[2]) || in_hole(u, v, 0.0, 0.0, 0))
                continue;
            if (!add_inner(mesh, face, u, v))
                return -1;
        }
    }
    return 0;
}

namespace {

// Scale factors of the parameter plane: the longest control-polygon row
// (column) over the parameter extent.
void uv_scale(NK_SURFACE* srf, double* dom, double* su, double* sv)
{
    *su = *sv = 1.0;
    dom[0] = dom[1] = 0.0;
    dom[2] = dom[3] = 1.0;
    if (!srf || nk_domain(srf, dom) != 0 || !srf->node0)
        return;
    const int d = srf->dim < 3 ? srf->dim : 3;
    auto pt = [&](NK_SNODE* p, double* P) {
        P[0] = P[1] = P[2] = 0.0;
        const double w = srf->ratu == -1 || srf->ratv == -1 ? p->Pw[srf->dim] : 1.0;
        for (int k = 0; k < d; ++k)
            P[k] = w != 0.0 ? p->Pw[k] / w : p->Pw[k];
    };
    double Lu = 0.0, Lv = 0.0;
    int guard = 0;
    for (NK_SNODE* r = srf->node0; r && r->Pw && ++guard < 100000; r = r->vnext) {
        double len = 0.0, A[3], B[3];
        pt(r, A);
        for (NK_SNODE* p = r->unext; p && p->Pw; p = p->unext) {
            pt(p, B);
            len += nk_v_dist(A, B, 3);
            nk_v_copy(B, A, 3);
        }
        Lu = std::max(Lu, len);
    }
    for (NK_SNODE* c = srf->node0; c && c->Pw && ++guard < 200000; c = c->unext) {
        double len = 0.0, A[3], B[3];
        pt(c, A);
        for (NK_SNODE* p = c->vnext; p && p->Pw; p = p->vnext) {
            pt(p, B);
            len += nk_v_dist(A, B, 3);
            nk_v_copy(B, A, 3);
        }
        Lv = std::max(Lv, len);
    }
    if (dom[2] > dom[0] && Lu > 0.0 && std::isfinite(Lu))
        *su = Lu / (dom[2] - dom[0]);
    if (dom[3] > dom[1] && Lv > 0.0 && std::isfinite(Lv))
        *sv = Lv / (dom[3] - dom[1]);
}

// The (u, v) of a vertex on the face: through the tedge's pedge, or the
// surface parameters.
bool vertex_uv(NK_MESHVERTEX* v, double* uv)
{
    void* ob = nullptr;
    double par[2] = {0, 0};
    if (nk_mv_get_ob(v, &ob, par) != 0 || !ob)
        return false;
    if (nk_ob_rec(ob) == NK_TEDGE_ID)
        return nk_te_pedge_uv((NK_TEDGE*)ob, par[1], uv) == 0;
    uv[0] = par[0];
    uv[1] = par[1];
    return true;
}

// Takes v out of the vertex ring, keeping the head valid.
void unlink_vertex(NK_MESH* mesh, NK_MESHVERTEX* v)
{
    if (mesh->mv0 == v)
        mesh->mv0 = v->next != v ? v->next : nullptr;
    v->prev->next = v->next;
    v->next->prev = v->prev;
    v->next = v->prev = v;
}

// Links v into the ring just before at.
void link_before(NK_MESHVERTEX* v, NK_MESHVERTEX* at)
{
    v->next = at;
    v->prev = at->prev;
    at->prev->next = v;
    at->prev = v;
}

// 1 when the point lies inside the region bounded by the front edges
// (even-odd) and farther than h from each of them.
bool inside_front(NK_MESH* mesh, const double* P, double h)
{
    bool in = false;
    NK_MESHEDGE* e = mesh->me0;
    do {
        if (!e)
            break;
        const double* A = e->vertex[0]->coord;
        const double* B = e->vertex[1]->coord;
        if ((A[1] > P[1]) != (B[1] > P[1])) {
            const double x = A[0] + (P[1] - A[1]) * (B[0] - A[0]) / (B[1] - A[1]);
            if (x > P[0])
                in = !in;
        }
        const double dx = B[0] - A[0], dy = B[1] - A[1];
        const double L2 = dx * dx + dy * dy;
        double s = L2 > 0.0 ? ((P[0] - A[0]) * dx + (P[1] - A[1]) * dy) / L2 : 0.0;
        s = std::clamp(s, 0.0, 1.0);
        if (std::hypot(A[0] + s * dx - P[0], A[1] + s * dy - P[1]) <= h)
            return false;
        e = e->next;
    } while (e != mesh->me0);
    return in;
}

}  // namespace

void nk_tri_scale_uv(NK_FACE* face, NK_MESH* mesh)
{
    if (!face || !mesh || !mesh->mv0)
        return;
    double dom[4], su, sv;
    uv_scale(face->srf, dom, &su, &sv);
    NK_MESHVERTEX* v = mesh->mv0;
    do {
        v->coord[0] = (v->coord[0] - dom[0]) * su;
        v->coord[1] = (v->coord[1] - dom[1]) * sv;
        v = v->next;
    } while (v != mesh->mv0);
}

int nk_tri_front_done(NK_MESHVERTEX* vertex)
{
    if (!vertex)
        return 1;
    for (int i = 0; i < (int)vertex->edgecnt; ++i)
        if (vertex->edge[i] && vertex->edge[i]->flag)
            return 0;
    return 1;
}

void nk_tri_move_after(NK_MESHEDGE* member, NK_MESHEDGE* e)
{
    if (!member || !e || member == e)
        return;
    e->prev->next = e->next;
    e->next->prev = e->prev;
    e->prev = member;
    e->next = member->next;
    member->next->prev = e;
    member->next = e;
}

void nk_tri_move_before(NK_MESHEDGE* member, NK_MESHEDGE* e)
{
    if (!member || !e || member == e)
        return;
    nk_tri_move_after(member->prev, e);
}

int nk_tri_fill(NK_MESH* mesh, NK_FACE* face)
{
    if (!mesh)
        return -1;
    if (!face || !face->srf || !mesh->mv0 || !mesh->me0)
        return 0;
    // 1. Interior points; every vertex at its scaled parameter point.
    NK_MESHVERTEX* first_inner = mesh->mv0->prev;  // the last boundary vertex
    nk_tri_inner_pts(mesh, face, 0);
    first_inner = first_inner->next != mesh->mv0 ? first_inner->next : nullptr;
    {
        NK_MESHVERTEX* v = mesh->mv0;
        do {
            double uv[2] = {0, 0};
            vertex_uv(v, uv);
            v->coord[0] = uv[0];
            v->coord[1] = uv[1];
            v->coord[2] = 0.0;
            v = v->next;
        } while (v != mesh->mv0);
    }
    nk_tri_scale_uv(face, mesh);
    // 2. The tolerance of the front search.
    double ext = 0.0;
    {
        double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
        NK_MESHVERTEX* v = mesh->mv0;
        do {
            if (v == first_inner)
                break;
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], v->coord[k]);
                hi[k] = std::max(hi[k], v->coord[k]);
            }
            v = v->next;
        } while (v != mesh->mv0);
        ext = std::min(hi[0] - lo[0], hi[1] - lo[1]);
    }
    const double tol = ext > 0.0 && std::isfinite(ext) ? 0.0001 * ext : 1e-12;
    // Interior points outside the sampled region, or so close to its
    // outline that they would make slivers, are dropped.
    if (first_inner) {
        // Closer than a tenth of the mean outline edge counts as too close.
        double sum = 0.0;
        int count = 0;
        NK_MESHVERTEX* v = first_inner;
        std::vector<NK_MESHVERTEX*> drop;
        NK_MESHEDGE* e = mesh->me0;
        do {
            sum += nk_v_dist(e->vertex[0]->coord, e->vertex[1]->coord, 2);
            ++count;
            e = e->next;
        } while (e != mesh->me0);
        const double h = count ? 0.1 * sum / count : 0.0;
        do {
            if (!inside_front(mesh, v->coord, h))
                drop.push_back(v);
            v = v->next;
        } while (v != mesh->mv0);
        for (NK_MESHVERTEX* x : drop) {
            unlink_vertex(mesh, x);
            nk_free((void**)&x);
        }
    }
    // 3. The advancing front. The vertex ring holds the candidates only:
    // a vertex whose edges have all left the front moves to the ring of
    // finished vertices, which joins the mesh again at the end. The search
    // for a third vertex starts just after b, where the best one usually
    // lies, so that few later candidates beat it and need the crossing test.
    int failures = 0;
    NK_MESHVERTEX* finished = nullptr;
    auto retire = [&](NK_MESHVERTEX* v) {
        if (!v || !v->flag || !nk_tri_front_done(v))
            return;
        v->flag = 0;
        unlink_vertex(mesh, v);
        if (!finished)
            finished = v;
        else
            link_before(v, finished);
    };
    // A guard against a front that keeps going round: a triangulation of
    // V points has fewer than 2 V faces.
    int nvert = 0;
    for (NK_MESHVERTEX* v = mesh->mv0; v;) {
        ++nvert;
        v = v->next;
        if (v == mesh->mv0)
            break;
    }
    int faces = 0;
    NK_MESHEDGE* q = mesh->me0;
    while (q && q->flag) {
        if (faces > 2 * nvert + 8) {
            q->flag = 0;
            ++failures;
            q = q->next;
            continue;
        }
        NK_MESHVERTEX* a = q->vertex[0];
        NK_MESHVERTEX* b = q->vertex[1];
        NK_MESHVERTEX* p = nk_tri_third_vertex(q, a, b, b->flag ? b->next : mesh->mv0, tol);
        if (!p) {
            q->flag = 0;
            ++failures;
            retire(a);
            retire(b);
            q = q->next;
            continue;
        }
        NK_MESHEDGE* pb = nk_me_find(p, b);
        NK_MESHEDGE* ap = nk_me_find(a, p);
        const bool old_pb = pb != nullptr, old_ap = ap != nullptr;
        auto reuse = [&](NK_MESHEDGE* e) {
            // Behind q, where the walk has been.
            nk_tri_move_before(q, e);
            if (mesh->me0 == q)
                mesh->me0 = e;
            e->flag = 0;
        };
        if (old_pb)
            reuse(pb);
        else if ((pb = nk_me_new(p, b)) != nullptr) {
            pb->flag = 1;
            nk_mesh_add_edge(pb, 0, mesh);
        }
        if (old_ap)
            reuse(ap);
        else if ((ap = nk_me_new(a, p)) != nullptr) {
            ap->flag = 1;
            nk_mesh_add_edge(ap, 0, mesh);
        }
        NK_MESHFACE* f = pb && ap ? nk_mf_new(q, 0, pb, pb->vertex[0] != b, ap, ap->vertex[0] != p)
                                  : nullptr;
        if (!f) {  // out of memory: the edge stays a gap
            q->flag = 0;
            ++failures;
            q = q->next;
            continue;
        }
        nk_mesh_add_face(f, 0, mesh);
        ++faces;
        q->flag = 0;
        // Any corner left without front edges stops being a candidate.
        retire(b);
        retire(p);
        retire(a);
        q = q->next;
    }
    // 4. Vertices left without edges go.
    if (finished) {
        // The finished vertices rejoin the mesh's ring.
        if (!mesh->mv0) {
            mesh->mv0 = finished;
        } else {
            NK_MESHVERTEX* a_last = mesh->mv0->prev;
            NK_MESHVERTEX* b_last = finished->prev;
            a_last->next = finished;
            finished->prev = a_last;
            b_last->next = mesh->mv0;
            mesh->mv0->prev = b_last;
        }
    }
    {
        std::vector<NK_MESHVERTEX*> drop;
        NK_MESHVERTEX* v = mesh->mv0;
        do {
            if (!v)
                break;
            if (v->edgecnt == 0)
                drop.push_back(v);
            v->flag = 0;
            v = v->next;
        } while (v != mesh->mv0);
        for (NK_MESHVERTEX* x : drop) {
            unlink_vertex(mesh, x);
            nk_free((void**)&x);
        }
    }
    for (NK_MESHEDGE* e = mesh->me0; e;) {
        e->flag = 0;
        e = e->next;
        if (e == mesh->me0)
            break;
    }
    // 5. 3-D points; faces turned for a reversed face.
    NK_MESHVERTEX* v = mesh->mv0;
    do {
        if (!v)
            break;
        void* ob = nullptr;
        double par[2] = {0, 0};
        if (nk_mv_get_ob(v, &ob, par) == 0 && ob) {
            if (v->type == 1)
                nk_eval1_0(par[0], ob, v->coord);
            else
                nk_eval2_0(par[0], par[1], ob, v->coord);
        }
        v = v->next;
    } while (v != mesh->mv0);
    if (face->flipnorm && mesh->mf0) {
        NK_MESHFACE* f = mesh->mf0;
        do {
            nk_mf_reverse(f);
            f = f->next;
        } while (f != mesh->mf0);
    }
    nk_ob_rebox(mesh);
    return failures;
}

NK_MESH* nk_tri_face(NK_FACE* face)
{
    NK_MESH* mesh = nk_tri_bnd_mesh(face, 0);
    if (mesh)
        nk_tri_fill(mesh, face);
    return mesh;
}

NK_MESH* nk_tri_shell(NK_SHELL* shell)
{
    if (!shell || !shell->face0)
        return nullptr;
    int nfaces = 0;
    NK_FACE* f = shell->face0;
    do {
        ++nfaces;
        f = f->next;
    } while (f && f != shell->face0);
    nk_tick_begin(kTickOwner, nfaces);
    NK_MESH* mesh = nk_tri_bnd_mesh(shell->face0, 1);
    if (!mesh) {
        nk_tick_end(kTickOwner);
        return nullptr;
    }
    nk_tri_fill(mesh, shell->face0);
    for (f = shell->face0->next; f && f != shell->face0; f = f->next) {
        if (!nk_tick(kTickOwner)) {
            nk_tick_end(kTickOwner);
            nk_free((void**)&mesh);
            return nullptr;
        }
        NK_MESH* m = nk_tri_bnd_mesh(f, 1);
        if (!m)
            continue;
        nk_tri_fill(m, f);
        nk_mesh_merge(mesh, &m);
    }
    nk_tick_end(kTickOwner);
    nk_ob_rebox(mesh);
    return mesh;
}

NK_MESH* nk_tri_part(NK_PART* part)
{
    if (!part || !part->oshell)
        return nullptr;
    NK_MESH* mesh = nullptr;
    NK_SHELL* s = part->oshell;
    do {
        NK_MESH* m = nk_tri_shell(s);
        if (!m) {
            nk_free((void**)&mesh);
            return nullptr;
        }
        if (!mesh)
            mesh = m;
        else
            nk_mesh_merge(mesh, &m);
        s = s->next;
    } while (s && s != part->oshell);
    nk_ob_rebox(mesh);
    return mesh;
}

NK_MESH* nk_tri_assembly(NK_ASSEMBLY* assembly)
{
    if (!assembly || !assembly->part0)
        return nullptr;
    NK_MESH* mesh = nullptr;
    NK_PART* p = assembly->part0;
    do {
        NK_MESH* m = nk_tri_part(p);
        if (m) {
            if (!mesh)
                mesh = m;
            else
                nk_mesh_merge(mesh, &m);
        }
        p = p->next;
    } while (p && p != assembly->part0);
    if (mesh)
        nk_ob_rebox(mesh);
    return mesh;
}
