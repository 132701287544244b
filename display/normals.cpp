// normals.cpp: unit normals of the triangles of a render mesh.
#include "display/display.h"

#include <cmath>

void ComputeFaceNormals(int face_count, const double* points, const int32_t* faces,
                        double* normals)
{
    for (int f = 0; f < face_count; f++) {
        const double* a = points + 3 * faces[3 * f];
        const double* b = points + 3 * faces[3 * f + 1];
        const double* c = points + 3 * faces[3 * f + 2];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        double* n = normals + 3 * f;
        n[0] = u[1] * v[2] - u[2] * v[1];
        n[1] = u[2] * v[0] - u[0] * v[2];
        n[2] = u[0] * v[1] - u[1] * v[0];
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A degenerate triangle has no direction: its normal stays zero.
        const double s = len > 0.0 ? 1.0 / len : 0.0;
        n[0] *= s;
        n[1] *= s;
        n[2] *= s;
    }
}
