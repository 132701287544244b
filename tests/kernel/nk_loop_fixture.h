// nk_loop_fixture.h: loops of straight tedges through given parameter
// points on the plane z = 0 (the plane's (u, v) is its (x, y)), faces made
// of them, and a hook that records kernel error reports.
#pragma once
#include "tests/kernel/nk_topo_fixture.h"

#include <vector>

// The plane z = 0 over [u0, u1] x [v0, v1], one bilinear span.
inline NK_SURFACE* PlaneOver(double u0, double u1, double v0, double v1)
{
    NK_SURFACE* s = MakeSurface(3, 0, 1, 1, 0, {u0, u1}, {v0, v1},
                                {u0, v0, 0, u1, v0, 0, u0, v1, 0, u1, v1, 0});
    nk_set_sbox(s);
    return s;
}

// A NULL-ended chain of straight tedges through the points (u, v pairs),
// each owning its 3-D edge (z = 0) when with_edges; closed into a ring when
// closed. The first tedge.
inline NK_TEDGE* PolyTedges(const std::vector<double>& uv, bool closed, bool with_edges = true)
{
    const size_t n = uv.size() / 2;
    NK_TEDGE* first = nullptr;
    NK_TEDGE* last = nullptr;
    const size_t m = closed ? n : n - 1;
    for (size_t i = 0; i < m; ++i) {
        const double* a = &uv[2 * i];
        const double* b = &uv[2 * ((i + 1) % n)];
        const double A[3] = {a[0], a[1], 0}, B[3] = {b[0], b[1], 0};
        NK_CURVE* edge = with_edges ? LineCurve(3, A, B, 0, 1) : nullptr;
        NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, edge, 0, 0, -1, 1,
                                 LineCurve(2, a, b, 0, 1), 0, nullptr);
        te->next = te->prev = nullptr;
        if (last) {
            last->next = te;
            te->prev = last;
        }
        if (!first)
            first = te;
        last = te;
    }
    if (closed) {
        last->next = first;
        first->prev = last;
    }
    return first;
}

// A loop through the points (btype 0 when they run counter-clockwise, 1 for
// a hole), its box set.
inline NK_BOUNDARY* PolyLoop(const std::vector<double>& uv, int btype)
{
    NK_BOUNDARY* b = nk_bld_bnd(nullptr, nullptr, nullptr, btype, PolyTedges(uv, true));
    nk_set_bnd_box(b);
    return b;
}

// The axis-parallel rectangle loop, counter-clockwise (btype 0) or
// clockwise (btype 1).
inline NK_BOUNDARY* RectLoop(double u0, double v0, double u1, double v1, int btype)
{
    if (btype == 0)
        return PolyLoop({u0, v0, u1, v0, u1, v1, u0, v1}, 0);
    return PolyLoop({u0, v0, u0, v1, u1, v1, u1, v0}, 1);
}

inline int LoopCount(NK_TEDGE* te0)
{
    int n = 0;
    for (NK_TEDGE* te = te0; te && n < 1000; te = te->next) {
        ++n;
        if (te->next == te0)
            break;
    }
    return n;
}

// Kernel error reports, recorded in order while installed.
struct HookLog {
    struct Call {
        int routine, errnum, eclass, severity, err_in;
    };
    static std::vector<Call>& calls()
    {
        static std::vector<Call> c;
        return c;
    }
    static int hook(int routine, int errnum, int eclass, int severity, int* err)
    {
        calls().push_back({routine, errnum, eclass, severity, err ? *err : 0});
        return nk_err_default(routine, errnum, eclass, severity, err);
    }
    NK_ERR_FN saved;
    HookLog() : saved(nk_err_hook)
    {
        calls().clear();
        nk_err_hook = hook;
    }
    ~HookLog() { nk_err_hook = saved; }
};

// The number of faces of a shell's ring.
inline int FaceCount(NK_SHELL* sh)
{
    int n = 0;
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr)
        ++n;
    return n;
}

// The number of tedges without a twin over a shell's faces.
inline int Unpaired(NK_SHELL* sh)
{
    int n = 0;
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr)
        n += nk_face_unpaired_te(f, 0);
    return n;
}
