// The IGES reader on files that OpenCASCADE writes at test time: every entry
// must read, and the curves and surfaces read (through the records and the
// arc, conic and line conversions) must lie on OpenCASCADE's own reading of
// the same file. Arcs and lines are parametrised differently in the two, so
// points are compared by their distance to OpenCASCADE's geometry.
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Surface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESControl_Writer.hxx>
#include <Interface_CheckIterator.hxx>
#include <XSControl_WorkSession.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "hr/iges_text.h"
#include "src/hr/hr.h"

namespace IGESR_occt_test {

namespace {

// Absolute distance in millimetres, the unit Write gives its files. It is applied directly to
// sampled points, so it also has to absorb the rounding of numbers written as text.
const double kTol = 1e-9;

std::string TempPath(const char* name)
{
    // An empty TMPDIR counts as unset; otherwise the path would start at the root directory.
    const char* dir = std::getenv("TMPDIR");
    // The process id keeps test processes running at once apart. Within one process only the name
    // differs, so files that exist at the same time need different names.
    return std::string(dir && *dir ? dir : "/tmp") + "/zk_iges_" + std::to_string(getpid()) +
           "_" + name + ".igs";
}

// What OpenCASCADE reads back from a file: its edge curves, face surfaces
// and vertices.
struct OcctGeometry {
    std::vector<Handle(Geom_Curve)> curves;
    // Parallel to curves: ranges[i] is the parameter interval that edge i uses on curves[i], so
    // both must grow together.
    std::vector<std::pair<double, double>> ranges;
    std::vector<Handle(Geom_Surface)> surfaces;
    std::vector<gp_Pnt> vertices;

    explicit OcctGeometry(const std::string& path)
    {
        IGESControl_Reader reader;
        // A constructor cannot use the ASSERT macros, which return a value-less result from the
        // enclosing function. A failed read is therefore recorded and the code goes on, leaving
        // whatever lists the shape yields.
        EXPECT_EQ(reader.ReadFile(path.c_str()), IFSelect_RetDone);
        reader.TransferRoots();
        const TopoDS_Shape shape = reader.OneShape();
        for (TopExp_Explorer x(shape, TopAbs_EDGE); x.More(); x.Next()) {
            double f = 0, l = 0;
            Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(x.Current()), f, l);
            // An edge may have no 3D curve, as at the pole of a sphere. Skipping it here keeps
            // null handles out of CurveDistance.
            if (!c.IsNull()) {
                curves.push_back(c);
                ranges.push_back({f, l});
            }
        }
        for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next())
            surfaces.push_back(BRep_Tool::Surface(TopoDS::Face(x.Current())));
        for (TopExp_Explorer x(shape, TopAbs_VERTEX); x.More(); x.Next())
            vertices.push_back(BRep_Tool::Pnt(TopoDS::Vertex(x.Current())));
    }

    // Takes the smallest distance over all edges, so a small result says that P lies on some edge,
    // not on a particular one.
    double CurveDistance(const double* P) const
    {
        const gp_Pnt p(P[0], P[1], P[2]);
        // With no curves this start value is returned, so a tolerance check fails instead of
        // passing on an empty reading.
        double best = 1e300;
        for (size_t i = 0; i < curves.size(); i++) {
            const auto [f, l] = ranges[i];
            // Projection finds only perpendicular feet, so the ends are measured separately. For a
            // segment from x = 0 to x = 1, the point x = -1 has no foot inside the range, and its
            // distance 1 comes from the end.
            best = std::fmin(best, p.Distance(curves[i]->Value(f)));
            best = std::fmin(best, p.Distance(curves[i]->Value(l)));
            // Limiting the projection to f..l keeps the unused part of a circle or line from
            // counting as a match.
            GeomAPI_ProjectPointOnCurve proj(p, curves[i], f, l);
            if (proj.NbPoints() > 0)
                best = std::fmin(best, proj.LowerDistance());
        }
        return best;
    }

    // Measures against the surfaces under the faces, without their trimming loops: a point outside
    // a face but on its surface still gives zero. A point with no perpendicular foot on a surface
    // gets no candidate from it.
    double SurfaceDistance(const double* P) const
    {
        const gp_Pnt p(P[0], P[1], P[2]);
        double best = 1e300;
        for (const Handle(Geom_Surface)& s : surfaces) {
            GeomAPI_ProjectPointOnSurf proj(p, s);
            if (proj.NbPoints() > 0)
                best = std::fmin(best, proj.LowerDistance());
        }
        return best;
    }

    double VertexDistance(const double* P) const
    {
        const gp_Pnt p(P[0], P[1], P[2]);
        double best = 1e300;
        for (const gp_Pnt& v : vertices)
            best = std::fmin(best, p.Distance(v));
        return best;
    }
};

// A curve of the toolkit with its own arrays.
struct Curve {
    // Starts zeroed, so the destructor is harmless when no conversion fills it. The arrays must
    // come from malloc, and copying the struct would free them twice.
    HR_Nurb c = {};
    ~Curve()
    {
        std::free(c.cv);
        std::free(c.knot);
    }
};

// Reads every entry of the file with the toolkit's reader and compares the
// model-space curves and surfaces with OpenCASCADE's. Returns the entity
// types seen.
std::set<int> CheckFile(const std::string& path)
{
    std::set<int> types;
    const OcctGeometry occt(path);
    HR_IGESRFile f = {};
    f.pFile = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f.pFile, nullptr);
    // The function returns a value, so ASSERT is not available; the explicit return keeps a null
    // FILE from reaching the reader.
    if (!f.pFile)
        return types;
    EXPECT_EQ(HR_IGESR_Begin(&f), 0) << path;
    // The 80 columns of an IGES line plus one line-end character.
    EXPECT_EQ(f.record_length, 81);
    EXPECT_GT(f.creation_date[0], 2000);
    // The entities that are model-space edges and faces: independent ones,
    // the model-space curves and surfaces of curves on surfaces, trimmed
    // surfaces and B-rep edges and faces, and the pieces of composites among
    // them. Axes and generatrices of surfaces are definitions, not edges.
    std::set<int> model;
    // First pass: reads every entity and collects the directly known model-space entries. The two
    // later loops use d->entity without reading again, so this pass must come first.
    for (int i = 0; i < f.DE_count; i++) {
        HR_IGESDirEntry* d = &f.directory[i];
        HR_IGESEntity* e = nullptr;
        EXPECT_EQ(HR_IGESR_GetEntity(&f, d, &e), 0) << path << " type " << d->type;
        types.insert(d->type);
        if (!e)
            continue;
        // Directory entries take two lines each, and pointers name the first: index 0 is entry 1,
        // index 3 is entry 7. The set holds these odd numbers, not indices.
        if (HR_IGESSubordinate(d) == 0)
            model.insert(2 * i + 1);
        if (d->type == 142)
            model.insert({e->e142.curve, e->e142.surface});
        if (d->type == 144 || d->type == 510)
            model.insert(e->bounded.surface);
        if (d->type == 504)
            for (int k = 0; k < e->e504.count; k++)
                model.insert(e->e504.edges[k].curve);
    }
    // Runs backwards so that a composite inside a later composite is marked before it is reached.
    // If index 9 holds the composite at index 5, going down marks 5 first and then adds its
    // pieces; going up would pass 5 unmarked.
    for (int i = f.DE_count - 1; i >= 0; i--) {
        HR_IGESDirEntry* d = &f.directory[i];
        if (d->type == 102 && model.count(2 * i + 1) && d->entity)
            for (int k = 0; k < d->entity->pointers.count; k++)
                model.insert(d->entity->pointers.de[k]);
    }
    for (int i = 0; i < f.DE_count; i++) {
        HR_IGESDirEntry* d = &f.directory[i];
        HR_IGESEntity* e = d->entity;
        // Use flag 5 marks curves in a surface's parameter space. Their points are (u, v) pairs
        // and cannot be compared with positions in space.
        if (!e || !model.count(2 * i + 1) || HR_IGESEntityUse(d) == 5)
            continue;
        // Declared inside the loop so that converted arrays are freed after each entry.
        Curve conv;
        const HR_Nurb* curve = nullptr;
        if (d->type == 100) {
            EXPECT_EQ(HR_IGES_100ToNurb(e->e100.z, e->e100.center, e->e100.start, e->e100.end, 3,
                                        &conv.c),
                      0);
            curve = &conv.c;
        } else if (d->type == 110) {
            EXPECT_GE(HR_IGES_110ToNurb(e->e110.start, e->e110.end, 3, &conv.c), 0);
            curve = &conv.c;
        } else if (d->type == 126) {
            // A 126 is already a NURBS curve, so it is borrowed from the entity and must not go
            // into conv, which would free it.
            curve = e->curve.nurb;
        }
        if (curve) {
            double t0 = 0, t1 = 0;
            EXPECT_EQ(HR_GetNurbDomain(curve, &t0, &t1), 0);
            for (int k = 0; k <= 100; k++) {
                double P[3];
                EXPECT_GE(HR_EvNurbPoint(curve, 0, t0 + (t1 - t0) * k / 100.0, P), 0);
                // Entity coordinates are in definition space. An arc (100) lies in a plane of
                // constant z there, so a tilted circle gets its place only from this transform.
                HR_Xform3DPoint(e->xform, P, P);
                EXPECT_LT(occt.CurveDistance(P), kTol) << path << " type " << d->type << " k " << k;
                // The first and last samples are the curve's ends, which must also meet a vertex.
                // The test is skipped where OpenCASCADE gives no vertices.
                if ((k == 0 || k == 100) && !occt.vertices.empty()) {
                    EXPECT_LT(occt.VertexDistance(P), kTol) << path << " end of type " << d->type;
                }
            }
        }
        if (d->type == 128) {
            const HR_NurbSrf* s = e->surface.srf;
            double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            EXPECT_EQ(HR_GetNurbSrfDomain(s, 0, &u0, &u1), 0);
            EXPECT_EQ(HR_GetNurbSrfDomain(s, 1, &v0, &v1), 0);
            for (int k = 0; k <= 100; k++) {
                double P[3];
                // One loop sweeps both directions: u cycles through tenths while v climbs by
                // hundredths. For k = 37, u is 4/10 and v is 37/100 of the way through its domain.
                const double u = u0 + (u1 - u0) * (k % 11) / 10.0;
                const double v = v0 + (v1 - v0) * k / 100.0;
                EXPECT_GE(HR_EvNurbSrfPoint(s, nullptr, u, v, P), 0);
                HR_Xform3DPoint(e->xform, P, P);
                EXPECT_LT(occt.SurfaceDistance(P), kTol) << path << " k " << k;
            }
        }
    }
    // Comes after the last use of the directory and its entities, and before the stream the reader
    // works on is closed.
    HR_IGESR_End(&f);
    std::fclose(f.pFile);
    return types;
}

// Writes the shape if one is given, otherwise the bare geometry, and returns the path; the caller
// removes the file. Mode 0 writes faces as trimmed surfaces, mode 1 writes B-rep entities.
std::string Write(const char* name, int mode, const TopoDS_Shape* shape,
                  const Handle(Geom_Geometry)& geom)
{
    // Sets up OpenCASCADE's IGES support, which must be in place before a writer is made.
    IGESControl_Controller::Init();
    IGESControl_Writer writer("MM", mode);
    if (shape)
        writer.AddShape(*shape);
    else
        writer.AddGeom(geom);
    // Completes the model from the entities added so far, so it belongs after the adds and before
    // Write.
    writer.ComputeModel();
    const std::string path = TempPath(name);
    EXPECT_TRUE(writer.Write(path.c_str()));
    return path;
}

}  // namespace

// Sends a circle, a rational spline and a surface through separate files, so that each must appear
// as its own entity type: 100, 126 and 128.
TEST(IGESROcct, CurvesAndSurface)
{
    Handle(Geom_Circle) circle =
        new Geom_Circle(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 2.5);
    TColgp_Array1OfPnt poles(1, 5);
    const double xyz[5][3] = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 1, 2}, {4, 0, 1}};
    for (int i = 0; i < 5; i++)
        poles.SetValue(i + 1, gp_Pnt(xyz[i][0], xyz[i][1], xyz[i][2]));
    TColStd_Array1OfReal knots(1, 3), weights(1, 5);
    TColStd_Array1OfInteger mults(1, 3);
    knots.SetValue(1, 0.0);
    knots.SetValue(2, 0.4);
    knots.SetValue(3, 1.0);
    // The multiplicities must sum to poles + degree + 1: 4 + 1 + 4 = 9 = 5 + 3 + 1. Full
    // multiplicity at the ends makes the curve start and finish on its end poles.
    mults.SetValue(1, 4);
    mults.SetValue(2, 1);
    mults.SetValue(3, 4);
    // One unequal weight makes the curve truly rational; with equal weights the weights would have
    // no effect.
    for (int i = 1; i <= 5; i++)
        weights.SetValue(i, i == 3 ? 2.0 : 1.0);
    Handle(Geom_BSplineCurve) spline = new Geom_BSplineCurve(poles, weights, knots, mults, 3);
    TColgp_Array2OfPnt grid(1, 3, 1, 4);
    for (int i = 1; i <= 3; i++)
        for (int j = 1; j <= 4; j++)
            grid.SetValue(i, j, gp_Pnt(i, j, 0.3 * i * j - 0.1 * j * j));
    TColStd_Array1OfReal uk(1, 2), vk(1, 2);
    TColStd_Array1OfInteger um(1, 2), vm(1, 2);
    uk.SetValue(1, 0);
    uk.SetValue(2, 1);
    vk.SetValue(1, 0);
    vk.SetValue(2, 2);
    // The same count per direction: 3 + 3 = 3 poles + degree 2 + 1 in u, and 4 + 4 = 4 poles +
    // degree 3 + 1 in v.
    um.SetValue(1, 3);
    um.SetValue(2, 3);
    vm.SetValue(1, 4);
    vm.SetValue(2, 4);
    Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(grid, uk, vk, um, vm, 2, 3);

    const std::string paths[3] = {Write("circle", 0, nullptr, circle),
                                  Write("curve", 0, nullptr, spline),
                                  Write("surface", 0, nullptr, surface)};
    const int expected[3] = {100, 126, 128};
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(CheckFile(paths[i]).count(expected[i])) << paths[i];
        std::remove(paths[i].c_str());
    }
}

TEST(IGESROcct, SolidsInFaceAndBRepMode)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(1, 2, 3), 4, 5, 6).Shape();
    const TopoDS_Shape cylinder =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 1), gp_Dir(1, 1, 0)), 2, 5).Shape();
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(gp_Pnt(1, 1, 1), 3).Shape();
    const struct {
        const char* name;
        int mode;
        const TopoDS_Shape* shape;
        int type;  // one entity type the file must hold
    } cases[] = {{"box", 0, &box, 144},
                 {"cylinder", 0, &cylinder, 144},
                 {"sphere", 0, &sphere, 144},
                 {"brep", 1, &box, 186}};
    for (const auto& c : cases) {
        const std::string path = Write(c.name, c.mode, c.shape, nullptr);
        const std::set<int> types = CheckFile(path);
        EXPECT_TRUE(types.count(c.type)) << c.name;
        // A 186 solid is reached through its shell (514), faces (510), loops (508), edge list
        // (504) and vertex list (502), so all of these must appear too.
        if (c.mode == 1) {
            for (int t : {514, 510, 508, 504, 502})
                EXPECT_TRUE(types.count(t)) << c.name << " " << t;
        }
        std::remove(path.c_str());
    }
}

namespace {

// Writes a file with the toolkit's writer: `body` adds the entities.
template <class Body>
void WriteWithToolkit(const std::string& path, int face_entity, Body body)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    // A failed ASSERT leaves only this helper; the calling test continues.
    ASSERT_TRUE(out);
    EXPECT_EQ(iges_test::WriteWith(out, path.c_str(), 1, 10, face_entity, 0, body), 0);
    std::fclose(out);
}

// OpenCASCADE reads the file without a fail message and transfers every root.
void ExpectCleanRead(const std::string& path)
{
    IGESControl_Reader reader;
    ASSERT_EQ(reader.ReadFile(path.c_str()), IFSelect_RetDone);
    // Standard_True restricts the question to fail messages, so warnings are tolerated.
    EXPECT_TRUE(reader.WS()->ModelCheckList().IsEmpty(Standard_True));  // no fail messages
    const int roots = reader.NbRootsForTransfer();
    // Without this, a file with no roots would pass the next check as 0 == 0.
    EXPECT_GT(roots, 0);
    EXPECT_EQ(reader.TransferRoots(), roots);
}

}  // namespace

TEST(IGESWOcct, CurvesAndSurfacesRoundTrip)
{
    // The file is in centimetres; OpenCASCADE reads it into millimetres.
    const double kMmPerCm = 10.0;
    // A line, a whole circle of radius 2 (rational quadratic, 9 points) in
    // z = 1, and a bicubic patch with a reversed copy written transposed.
    double line_cv[] = {0, 0, 0, 3, 4, 5};
    // Knot vectors here hold order + cv_count - 2 values, without the extra knot at each end that
    // other conventions store: 2 + 2 - 2 = 2 for the line, 3 + 9 - 2 = 10 for the circle.
    double line_knot[] = {0, 5};
    HR_Nurb line = {3, 0, 2, 2, line_cv, line_knot};
    const double h = std::sqrt(0.5);
    const double ring[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0},
                               {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    double circle_cv[9 * 4];
    for (int i = 0; i < 9; i++) {
        const double w = i % 2 ? h : 1.0;
        // Control points are stored multiplied by their weight. For the corner i = 1, w is about
        // 0.7071 and the stored (1.414, 1.414, 0.707, 0.707) stands for the point (2, 2, 1).
        const double P[4] = {2 * ring[i][0] * w, 2 * ring[i][1] * w, 1.0 * w, w};
        std::memcpy(circle_cv + 4 * i, P, sizeof P);
    }
    double circle_knot[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    HR_Nurb circle = {3, 1, 3, 9, circle_cv, circle_knot};
    double srf_cv[4 * 4 * 3];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            const double P[3] = {(double)i, (double)j, std::sin(i + 2.0 * j)};
            // The second index runs fastest: point (2, 3) starts at 3 * (4 * 2 + 3) = 33.
            std::memcpy(srf_cv + 3 * (4 * i + j), P, sizeof P);
        }
    double ku[] = {0, 0, 0, 1, 1, 1}, kv[] = {0, 0, 0, 2, 2, 2};
    HR_NurbSrf srf = {3, 0, {4, 4}, {4, 4}, {ku, kv}, srf_cv};

    const std::string path = TempPath("writer_curves");
    WriteWithToolkit(path, 143, [&](HR_IGESWFile* w) {
        for (const HR_Nurb* c : {&line, &circle}) {
            int planar = 0, closed = 0, periodic = 0;
            double maxc = 0, N[3];
            ASSERT_EQ(HR_IGESW_GetCurveProperties(c, 1e-6, nullptr, &planar, &closed, &periodic,
                                                  &maxc, N),
                      0);
            HR_IGESDirEntry de = {};
            EXPECT_GT(HR_IGESW_WriteCurve(c, 0, 0, planar, closed, periodic, maxc, N, &de, w), 0);
        }
        const int no[2] = {0, 0}, rev[2] = {1, 0};
        HR_IGESDirEntry de = {};
        EXPECT_GT(HR_IGESW_WriteSurface(&srf, no, 0, no, no, 4.0, &de, w), 0);
        // Cleared so that nothing the first write left in the entry carries over to the second.
        de = {};
        EXPECT_GT(HR_IGESW_WriteSurface(&srf, rev, 0, no, no, 4.0, &de, w), 0);
    });
    ExpectCleanRead(path);
    const OcctGeometry occt(path);
    ASSERT_GE(occt.curves.size(), 2u);  // with the edges of the two faces
    ASSERT_EQ(occt.surfaces.size(), 2u);
    for (const HR_Nurb* c : {&line, &circle}) {
        // The domain runs between these two knots: 0 to 5 for the line, and knot[1] = 0 to knot[8]
        // = 4 for the circle.
        const double t0 = c->knot[c->order - 2], t1 = c->knot[c->cv_count - 1];
        for (int k = 0; k <= 100; k++) {
            double P[3];
            ASSERT_GE(HR_EvNurbPoint(c, 0, t0 + (t1 - t0) * k / 100.0, P), 0);
            for (double& x : P)
                x *= kMmPerCm;
            EXPECT_LT(occt.CurveDistance(P), 1e-7 * kMmPerCm) << k;
        }
    }
    // Both copies of the patch cover the same points.
    for (int k = 0; k <= 100; k++) {
        double P[3];
        // k / 11 is integer division, giving rows 0 to 9 of eleven u values. For k = 100, u is 0.1
        // and v is 2, the end of its domain.
        ASSERT_GE(HR_EvNurbSrfPoint(&srf, nullptr, (k % 11) / 10.0, 2.0 * (k / 11) / 9.0, P), 0);
        const gp_Pnt p(P[0] * kMmPerCm, P[1] * kMmPerCm, P[2] * kMmPerCm);
        // Each surface is tested by itself. SurfaceDistance would take the nearer of the two and
        // let a good copy hide a bad one.
        for (const Handle(Geom_Surface)& s : occt.surfaces) {
            GeomAPI_ProjectPointOnSurf proj(p, s);
            // LowerDistance throws when there is no projection, so this has to stop the test
            // first.
            ASSERT_GT(proj.NbPoints(), 0);
            EXPECT_LT(proj.LowerDistance(), 1e-7 * kMmPerCm) << k;
        }
    }
    std::remove(path.c_str());
}

}  // namespace IGESR_occt_test
