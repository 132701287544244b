// namedview.h: named views and construction planes as the model file keeps
// them, and the pictures and normals the model file asks for.
#pragma once
#include <cstdint>

#include "app/vector.h"
#include "display/viewport.h"

// ===== Named views and construction planes, bitmaps for the model file =====

// A construction plane with its grid, as named planes and the model file
// keep it.
struct CplaneRecord {
    AxisFrame frame;
    double gridsize;   // distance of grid lines
    int32_t sections;  // grid lines on each side of the origin
    int32_t major;     // every major-th line is a major line
};
// Entries of NamedCplaneList and NamedViewList; the lists own the names.
struct NamedCplane {
    char* name;
    CplaneRecord cplane;
};
struct NamedView {
    char* name;
    ViewRecord view;
    CplaneRecord cplane;
    int32_t showgrid, showgridaxes, showworldaxes;
};
// Moves the viewport's window to its fractional rectangle of the container.
void PlaceViewport(Viewport* vp);
// New picture of a bitmap file; null after "Couldn't read bitmap %s\n".
DIB* ReadBitmapFile(const char* path);
// Grey-ramp indices of the display palette into an 8-bit target of the
// same size: from a 24-bit source (rounded), from any other (truncated).
void GrayScaleDIB(const DIB* source, uint8_t** source_rows, DIB* target, uint8_t** target_rows);
void DIBToGrayIndices(const DIB* source, uint8_t** source_rows, DIB* target,
                      uint8_t** target_rows);
// One unit normal per triangle (three doubles), zero for a degenerate one.
void ComputeFaceNormals(int face_count, const double* points, const int32_t* faces,
                        double* normals);
