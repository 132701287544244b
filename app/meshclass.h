// meshclass.h: the Mesh class: render meshes, the mesh builder record, the
// mesh commands and primitives.
#pragma once
#include <cstdint>

struct Header;
struct ConeRecord;
struct RectangleSpec;

// ---- Mesh class ------------------------------------------------------------------

// Triangles of an object for rendering; the object keeps the arrays.
struct RenderMesh {
    double* points;
    int32_t* faces;
    int32_t point_count;
    int32_t face_count;
    double* face_normals;
    double* vertex_normals;
    double* texture_u;  // null when absent
    double* texture_v;
};
// The builder and hand-over record of a mesh.
struct MeshArrays {
    double* points;   // 3 doubles each
    int32_t* faces;   // 3 point indices each
    int32_t point_count, face_count;
    int32_t point_capacity, face_capacity;
};
// The Mesh class's object is MeshObject (app/mesh.h).
extern int MeshClass;     // class index of Mesh, -1 until registered
extern int MergingModel;  // 1 while Merge reads a model file
int InitMeshArrays(MeshArrays* b, int capacity);
int AddMeshPoint(MeshArrays* b, const double* point);
int AddMeshFace(MeshArrays* b, int32_t i0, int32_t i1, int32_t i2);
void FreeMeshArrays(MeshArrays* b);
Header* NewMeshObject(MeshArrays* b);
Header* NewMeshObjectWithData(MeshArrays* b, double** texture_u, double** texture_v,
                              double** vertex_normals);
int BuildMeshEdges(Header* h);
// Unit normals per point: the normalised sum of the normals of its faces.
void ComputeVertexNormals(int point_count, int face_count, const int32_t* faces,
                          const double* face_normals, double* out);
int PointsOnCommand(void);   // "PointsOn"
int PointsOffCommand(void);  // "PointsOff"
// Registers the mesh commands: "HidePoints", "RestorePoints", "MeshSphere",
// "MeshCone", "MeshCylinder", "MeshPlane", "MeshBox" and "BreakAngle".
void RegisterMeshCommands(void);
int MeshDensityCommand(void);  // "MeshDensity": the density dialog; 1
// Mesh primitives and mesh rework: new heap records (arrays at their final
// size, capacities 0), null for counts below 1, counts that do not fit in
// 32 bits, a cone or cylinder lower than 1e-6, or short memory.
struct CircleSpec;
struct BoxSpec;
MeshArrays* MakeSphereMesh(const CircleSpec* sphere, int circle_points, int layers);
MeshArrays* MakeConeMesh(const ConeRecord* cone, int circle_points, int layers);
MeshArrays* MakeCylinderMesh(const ConeRecord* cylinder, int circle_points, int layers);
MeshArrays* MakePlaneMesh(const RectangleSpec* rect, int nx, int ny);
MeshArrays* MakeBoxMesh(const BoxSpec* box, int nx, int ny, int nz);
// The mesh with every point split where the faces around it meet at a
// crease sharper than angle (radians); null when memory runs out.
MeshArrays* SplitMeshByAngle(const MeshArrays* mesh, double angle);
// Only the points some face uses, in their order, faces renumbered.
MeshArrays* CompactMeshArrays(const MeshArrays* mesh);
