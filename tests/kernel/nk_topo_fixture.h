// nk_topo_fixture.h: small topology for the class tests: the unit square
// as a planar face with a counter-clockwise loop of four straight tedges,
// and a closed "pillow" shell of two such faces whose tedges are twins.
#pragma once
#include "tests/kernel/nk_eval_fixture.h"

// A one-line curve from P to Q (dim coordinates) on the parameters [a, b].
inline NK_CURVE* LineCurve(int dim, const double* P, const double* Q, double a, double b)
{
    return MakeCurve({MakeLine(dim, P, Q, a, b)}, 0);
}

// The bilinear plane z = 0 over [0, 1] x [0, 1], boxed.
inline NK_SURFACE* UnitPlane()
{
    NK_SURFACE* s = MakeSurface(3, 0, 1, 1, 0, {0, 1}, {0, 1},
                                {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
    nk_set_sbox(s);
    return s;
}

// Corners of the unit square, counter-clockwise.
inline const double* Corner(int i)
{
    static const double c[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    return c[i % 4];
}

// The counter-clockwise loop: tedge i runs from corner i to corner i + 1
// on [0, 1], owning a 3-D edge when with_edges (else no edge, for the twin
// side of a pair); twins[i] given becomes its twin.
inline NK_BOUNDARY* SquareLoop(bool with_edges, NK_TEDGE* const* twins = nullptr)
{
    NK_TEDGE* first = nullptr;
    NK_TEDGE* last = nullptr;
    for (int i = 0; i < 4; ++i) {
        const double* a = Corner(i);
        const double* b = Corner(i + 1);
        const double A[3] = {a[0], a[1], 0}, B[3] = {b[0], b[1], 0};
        NK_CURVE* edge = with_edges ? LineCurve(3, A, B, 0, 1) : nullptr;
        NK_CURVE* pedge = LineCurve(2, a, b, 0, 1);
        last = nk_bld_te(nullptr, last, nullptr, edge, 0, 0, -1, 1, pedge, 0,
                         twins ? twins[i] : nullptr);
        if (!first)
            first = last;
    }
    return nk_bld_bnd(nullptr, nullptr, nullptr, 0, first);
}

inline NK_FACE* SquareFace()
{
    return nk_bld_face(nullptr, nullptr, nullptr, UnitPlane(), 0, 0, SquareLoop(true));
}

// The four tedges of a face's outer loop.
inline std::vector<NK_TEDGE*> LoopTedges(NK_FACE* f)
{
    std::vector<NK_TEDGE*> v;
    NK_TEDGE* te = f->bnd0->te0;
    for (int i = 0; i < 4; ++i, te = te->next)
        v.push_back(te);
    return v;
}

// Two square faces back to back: the second, flipped, has no edges of its
// own, and each of its tedges is the twin of the first face's tedge along
// the same side. Closed, so outer is 1.
inline NK_SHELL* Pillow()
{
    NK_FACE* a = SquareFace();
    std::vector<NK_TEDGE*> ta = LoopTedges(a);
    NK_FACE* b = nk_bld_face(nullptr, a, nullptr, UnitPlane(), 1, 0, SquareLoop(false, ta.data()));
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 1, a);
    nk_ob_rebox(sh);
    (void)b;
    return sh;
}
