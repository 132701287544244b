// hr_mesh_fixture.h: shapes of the mesher and flattener tests: the unit
// circle's rational vertices, and the wavy bicubic graph that the tests
// and benchmarks refine: 13 x 13 vertices at the Greville abscissae of the
// clamped uniform cubic knots on 0 .. 10 in x and y, with
// z = 0.5 sin(0.6 x) cos(0.6 y) at each vertex.
#pragma once
#include <cmath>
#include <vector>

#include "src/hr/hr.h"

// The full unit circle as nine (x, y, weight) vertices (Euclidean x, y)
// of a rational quadratic with knots 0 0 1 1 2 2 3 3 4 4.
inline const double kUnitCircle[9][3] = {
    {1, 0, 1}, {1, 1, 0.70710678118654757}, {0, 1, 1}, {-1, 1, 0.70710678118654757},
    {-1, 0, 1}, {-1, -1, 0.70710678118654757}, {0, -1, 1}, {1, -1, 0.70710678118654757},
    {1, 0, 1}};

struct WavyGraph {
    std::vector<double> knot{0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10};
    std::vector<double> cv;
    HR_NurbSrf s = {};
    WavyGraph()
    {
        double g[13];
        HR_GetGrevAb(4, 13, knot.data(), 0, 12, g);
        for (int i = 0; i < 13; i++)
            for (int j = 0; j < 13; j++)
                cv.insert(cv.end(),
                          {g[i], g[j], 0.5 * std::sin(0.6 * g[i]) * std::cos(0.6 * g[j])});
        s.dim = 3;
        s.order[0] = s.order[1] = 4;
        s.cv_count[0] = s.cv_count[1] = 13;
        s.knot[0] = s.knot[1] = knot.data();
        s.cv = cv.data();
    }
};

// The meshing options of an angle in degrees, with the chord ratio the
// application derives from it.
inline HR_MeshParams MeshParamsForAngle(double degrees)
{
    HR_MeshParams p = {};
    p.angle_unit = 1;
    p.angle = degrees;
    const double a = degrees * 0.017453292519943295;
    p.chord_ratio = degrees > 0 ? (1 - std::cos(a / 2)) / std::sin(a / 2) / 2 : 0.0;
    return p;
}
