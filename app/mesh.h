// mesh.h: the Mesh class's object record, shared by the class, its display
// slots and the mesh commands.
#pragma once
#include "app/app.h"
#include "display/display.h"

// The Mesh class's object: the header, then the mesh and its scratch data.
struct MeshObject {
    Header h;
    int32_t points_mode;  // 1 while the mesh shows its points
    int32_t point_count, face_count, edge_count;
    double* points;
    int32_t* faces;       // counter-clockwise seen from the normal side
    int32_t* edges;       // 2 point indices each
    double* screen;       // 2 doubles per point: last screen position
    uint8_t* clip;        // per point: 1 left, 2 right, 4 below, 8 above, 16 behind the eye
    double* moved;        // 3 doubles per point: dynamic drawing's scratch
    double* texture_u;    // point count each; both null when absent
    double* texture_v;
    double* face_normals;
    double* vertex_normals;
    int32_t normals_given;
    uint8_t* selected;    // per point 0 or 1
    uint8_t* hidden;      // per point 0 or 1
    WorldBox box;
};
// Fills the display, drawing and picking slots of the Mesh class.
void RegisterMeshDisplaySlots(ClassRecord* c);
