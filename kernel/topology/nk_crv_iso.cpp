// nk_crv_iso: the parts of a surface's iso-curve that lie inside a face's
// loops, as exact pieces of the iso-curve in one curve.
#include "kernel/topology/nk_face_line.h"

#include "kernel/nk.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/topology/nk_face_pt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr double kKnotTol = 1e-10;

// The parameters (along the line) where the line of constant value x in
// coordinate c (0: u = x, running in v; 1: v = x, running in u) meets the
// loops, crossings and runs alike, sorted and merged within the knot
// tolerance.
int line_crossings(NK_BOUNDARY* bnd0, int c, double x, std::vector<double>* out)
{
    NK_CP_LIST* cross = nullptr;
    NK_CP_LIST* along = nullptr;
    int err = 0;
    if (c == 0)
        nk_bnds_ucut(x, bnd0, &cross, &along, &err);
    else
        nk_bnds_vcut(x, bnd0, &cross, &along, &err);
    for (NK_CP_LIST* l : {cross, along}) {
        NK_CPOINT* p = l ? l->cp1 : nullptr;
        for (int i = 0; p && i < l->n; ++i, p = p->next)
            if (p->Pw)
                out->push_back(p->Pw[0]);
    }
    nk_free_cp_list(&cross);
    nk_free_cp_list(&along);
    if (err)
        return -1;
    std::sort(out->begin(), out->end());
    size_t n = 0;
    for (size_t i = 0; i < out->size(); ++i)
        if (n == 0 || (*out)[i] - (*out)[n - 1] > kKnotTol)
            (*out)[n++] = (*out)[i];
    out->resize(n);
    return 0;
}

}  // namespace

int nk_face_line_ivals(NK_BOUNDARY* bnd0, int dir, double x, double tmin, double tmax,
                       std::vector<double>* iv)
{
    iv->clear();
    std::vector<double> ts;
    ts.reserve(8);
    if (line_crossings(bnd0, dir, x, &ts) != 0)
        return -1;
    for (double& t : ts)
        t = std::clamp(t, tmin, tmax);
    // Inside intervals: those whose middle the loops admit or that run along
    // a loop (the face is closed); neighbours meeting at a touching vertex
    // are merged.
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
        if (ts[i + 1] - ts[i] < kKnotTol)
            continue;
        const double m = 0.5 * (ts[i] + ts[i + 1]);
        int on = 0;
        const int in = dir == 0 ? nk_q_uv_in_bnds(x, m, bnd0, &on) : nk_q_uv_in_bnds(m, x, bnd0, &on);
        if (in != 1 && !on)
            continue;
        if (!iv->empty() && iv->back() == ts[i])
            iv->back() = ts[i + 1];
        else
            iv->insert(iv->end(), {ts[i], ts[i + 1]});
    }
    return 0;
}

namespace {
void* iso_face(int dir, double x, NK_SURFACE* srf, NK_BOUNDARY* bnd0, int* err)
{
    if (err)
        *err = 0;
    double dom[4];
    if (!srf || !bnd0 || !std::isfinite(x) || nk_domain(srf, dom) != 0)
        return nullptr;
    const double xmin = dom[dir], xmax = dom[dir + 2];
    const double tmin = dom[1 - dir], tmax = dom[3 - dir];
    if (x < xmin - kKnotTol || x > xmax + kKnotTol)
        return nullptr;
    x = std::clamp(x, xmin, xmax);
    std::vector<double> iv;
    if (nk_face_line_ivals(bnd0, dir, x, tmin, tmax, &iv) != 0) {
        if (err)
            *err = 1;
        return nullptr;
    }
    if (iv.empty())
        return nullptr;
    NK_CURVE* iso = dir == 0 ? nk_srf_iso_u_crv(x, srf, nullptr) : nk_srf_iso_v_crv(x, srf, nullptr);
    NK_CURVE* out = iso ? nk_bld_crv(iso->dim) : nullptr;
    if (!out) {
        nk_free_crv(&iso);
        if (err)
            *err = 2;
        return nullptr;
    }
    out->form = -1;  // pieces keep their own parameters
    for (size_t i = 0; i + 1 < iv.size(); i += 2) {
        NK_CURVE* piece = nk_crv_sub(iso, iv[i], iv[i + 1]);
        if (!piece || !piece->bs0) {
            nk_free_crv(&piece);
            continue;
        }
        NK_SPLINE* ring = piece->bs0;
        piece->bs0 = piece->bs = nullptr;
        piece->nbs = 0;
        nk_free_crv(&piece);
        nk_crv_add_bs(out, ring);
    }
    nk_free_crv(&iso);
    if (!out->bs0) {
        nk_free_crv(&out);
        return nullptr;
    }
    out->form = 0;
    nk_set_crv_form(out);
    nk_ob_rebox(out);
    out->bs = out->bs0;
    return out;
}
}  // namespace

void* nk_crv_uface(double u, NK_SURFACE* srf, NK_BOUNDARY* bnd0, int* err)
{
    return iso_face(0, u, srf, bnd0, err);
}

void* nk_crv_vface(double v, NK_SURFACE* srf, NK_BOUNDARY* bnd0, int* err)
{
    return iso_face(1, v, srf, bnd0, err);
}
