// occt_grid_surface.h: the 13 x 13-pole bicubic of the meshing benchmarks'
// test surfaces (10 uniform spans each way, clamped, knots 0 .. 10) as an
// OpenCASCADE surface, from the same poles as our own.
#pragma once
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cstddef>

// cv: 13 x 13 poles of 3 coordinates, u-major.
inline Handle(Geom_BSplineSurface) OcctGridBicubic(const double* cv)
{
    TColgp_Array2OfPnt poles(1, 13, 1, 13);
    for (int i = 0; i < 13; i++)
        for (int j = 0; j < 13; j++) {
            const double* c = &cv[3 * size_t(i * 13 + j)];
            poles.SetValue(i + 1, j + 1, gp_Pnt(c[0], c[1], c[2]));
        }
    TColStd_Array1OfReal knots(1, 11);
    TColStd_Array1OfInteger mults(1, 11);
    for (int i = 0; i < 11; i++) {
        knots.SetValue(i + 1, i);
        mults.SetValue(i + 1, i == 0 || i == 10 ? 4 : 1);
    }
    return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
}
