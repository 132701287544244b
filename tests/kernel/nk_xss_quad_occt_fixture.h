// nk_xss_quad_occt_fixture.h: the quadratic height-field bicubics of
// nk_xss_quad_fixture.h as OpenCASCADE surfaces (same control points and
// knots), for the comparisons with GeomAPI_IntSS in the tests and the
// benchmark. Only programs that link OpenCASCADE include it.
#pragma once
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <vector>

#include "tests/kernel/nk_xss_quad_fixture.h"

inline Handle(Geom_BSplineSurface) QuadSheetOcct(int n, double c0, double cx2, double cy, double cy2)
{
    const std::vector<double> pts = QuadPoints(n, c0, cx2, cy, cy2);
    const int np = n + 3;
    TColgp_Array2OfPnt poles(1, np, 1, np);
    for (int j = 0; j < np; ++j)
        for (int i = 0; i < np; ++i) {
            const double* P = &pts[3 * ((size_t)j * np + i)];
            poles.SetValue(i + 1, j + 1, gp_Pnt(P[0], P[1], P[2]));
        }
    TColStd_Array1OfReal knots(1, n + 1);
    TColStd_Array1OfInteger mults(1, n + 1);
    for (int k = 0; k <= n; ++k) {
        knots.SetValue(k + 1, -1.0 + 2.0 * k / n);
        mults.SetValue(k + 1, k == 0 || k == n ? 4 : 1);
    }
    return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
}
