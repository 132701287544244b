// IGES files between the program and OpenCASCADE: the project's line,
// circle, bicubic surface, plane face with a circular hole, sphere and box
// exported by the program with faces as 143, 144 and 128 and read by
// OpenCASCADE (every root transferred, sampled points on its shapes, the
// box's area); OpenCASCADE's files of a box, cylinder, sphere, circle and
// B-spline surface imported by the program; and such a file opened, saved
// as a model and opened again.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <GC_MakeCircle.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESControl_Writer.hxx>
#include <Interface_CheckIterator.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "files/files.h"
#include "files/files_fixture.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

namespace iges_files_occt_test {

namespace {

using Point = std::array<double, 3>;
using zktest::Session;

void WriteText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

bool Has(const std::string& out, const std::string& text)
{
    return out.find(text) != std::string::npos;
}

// n points on a curve, its ends included.
void SampleCurve(void* crv, int n, std::vector<Point>* out)
{
    double d[2];
    ASSERT_GE(nk_domain(crv, d), 0);
    for (int k = 0; k < n; k++) {
        double P[3];
        ASSERT_GE(nk_eval1_0(d[0] + k * (d[1] - d[0]) / (n - 1), crv, P), 0);
        out->push_back({P[0], P[1], P[2]});
    }
}

// n points inside a parameter box of a surface on a skewed grid; keep(P)
// decides.
template <class Keep>
void SampleBox(NK_SURFACE* srf, const double* u, const double* v, int n, Keep keep,
               std::vector<Point>* out)
{
    for (int k = 0, got = 0; got < n && k < 20 * n; k++) {
        const double s = std::fmod(0.05 + 0.6180339887 * k, 1.0);
        const double t = std::fmod(0.03 + 0.7548776662 * k, 1.0);
        double P[3];
        ASSERT_GE(nk_eval2_0(u[0] + (0.02 + 0.96 * s) * (u[1] - u[0]),
                             v[0] + (0.02 + 0.96 * t) * (v[1] - v[0]), srf, P),
                  0);
        if (!keep(P))
            continue;
        out->push_back({P[0], P[1], P[2]});
        got++;
    }
}

template <class Keep>
void SampleSurface(NK_SURFACE* srf, int n, Keep keep, std::vector<Point>* out)
{
    double u[2], v[2];
    nk_srf_domain(srf, u, v);
    SampleBox(srf, u, v, n, keep, out);
}

// n points of a face within the parameter box of its outer loop (the
// whole face for a rectangle); keep(P) decides.
template <class Keep>
void SampleFace(NK_FACE* face, int n, Keep keep, std::vector<Point>* out)
{
    double u[2], v[2];
    nk_srf_domain(face->srf, u, v);
    double lo[2] = {u[1], v[1]}, hi[2] = {u[0], v[0]};
    NK_TEDGE* te = face->bnd0 ? face->bnd0->te0 : nullptr;
    bool any = false;
    if (te)
        do {
            double a[3], b[3];
            if (te->pedge && nk_ob_box_pts(te->pedge, a, b) == 0) {
                for (int c = 0; c < 2; c++) {
                    lo[c] = std::min(lo[c], a[c]);
                    hi[c] = std::max(hi[c], b[c]);
                }
                any = true;
            }
            te = te->next;
        } while (te && te != face->bnd0->te0);
    if (any) {
        const double ub[2] = {std::max(lo[0], u[0]), std::min(hi[0], u[1])};
        const double vb[2] = {std::max(lo[1], v[0]), std::min(hi[1], v[1])};
        SampleBox(face->srf, ub, vb, n, keep, out);
    } else {
        SampleBox(face->srf, u, v, n, keep, out);
    }
}

// 101 points of a scene object: along a curve, or over each face.
void SampleObject(void* ob, std::vector<Point>* out)
{
    auto all = [](const double*) { return true; };
    // The hole of the plane face: radius 1 about (5, 5, 0).
    auto outside_hole = [](const double* P) { return std::hypot(P[0] - 5, P[1] - 5) > 1.01; };
    switch (nk_ob_rec(ob)) {
    case NK_CURVE_ID:
    case NK_SPLINE_ID:
        SampleCurve(ob, 101, out);
        break;
    case NK_SURFACE_ID:
        SampleSurface(static_cast<NK_SURFACE*>(ob), 101, all, out);
        break;
    case NK_FACE_ID:
        SampleFace(static_cast<NK_FACE*>(ob), 101, outside_hole, out);
        break;
    case NK_SHELL_ID: {
        NK_SHELL* sh = static_cast<NK_SHELL*>(ob);
        NK_FACE* f = sh->face0;
        do {
            SampleFace(f, 101, all, out);
            f = f->next;
        } while (f && f != sh->face0);
        break;
    }
    default:
        ADD_FAILURE() << "object kind " << nk_ob_rec(ob);
    }
}

// OpenCASCADE's reading of a file: no fail message, every root
// transferred; the shape.
TopoDS_Shape OcctRead(const std::string& path)
{
    IGESControl_Controller::Init();
    IGESControl_Reader reader;
    EXPECT_EQ(reader.ReadFile(path.c_str()), IFSelect_RetDone) << path;
    EXPECT_TRUE(reader.WS()->ModelCheckList().IsEmpty(Standard_True)) << path;
    const int roots = reader.NbRootsForTransfer();
    EXPECT_GT(roots, 0) << path;
    EXPECT_EQ(reader.TransferRoots(), roots) << path;
    EXPECT_TRUE(reader.WS()->TransferReader()->LastCheckList().IsEmpty(Standard_True)) << path;
    return reader.OneShape();
}

double Distance(const Point& P, const TopoDS_Shape& shape)
{
    BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(gp_Pnt(P[0], P[1], P[2])), shape);
    return d.IsDone() ? d.Value() : 1e30;
}

double FaceArea(const TopoDS_Shape& shape)
{
    double area = 0.0;
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(x.Current(), props, 1e-10);
        area += props.Mass();
    }
    return area;
}

// A bicubic patch of 4 x 4 points over [0, 3] x [0, 3] at x = 20.
HR_NurbSrf* NewBicubic()
{
    static double cv[48];
    static double knots[6] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            double* P = cv + 3 * (4 * j + i);
            P[0] = 20 + i;
            P[1] = j;
            P[2] = 0.3 * std::sin(1.0 + i * j);
        }
    static HR_NurbSrf s;
    s = HR_NurbSrf{};
    s.dim = 3;
    s.is_rat = 0;
    s.order[0] = s.order[1] = 4;
    s.cv_count[0] = s.cv_count[1] = 4;
    s.knot[0] = knots;
    s.knot[1] = knots;
    s.cv = cv;
    return &s;
}

// The plane [0, 10]^2 at z = 0 with a hole of radius 1 about (5, 5).
NK_FACE* NewPlaneWithHole()
{
    const double P0[3] = {0, 0, 0}, P1[3] = {10, 0, 0}, P2[3] = {10, 10, 0}, P3[3] = {0, 10, 0};
    NK_FACE* face = nk_srf_to_face(nk_srf_4pt(P0, P1, P2, P3));
    if (!face)
        return nullptr;
    double u[2], v[2];
    nk_srf_domain(face->srf, u, v);
    auto at = [&](double x, double y, double* Q) {
        Q[0] = u[0] + x / 10 * (u[1] - u[0]);
        Q[1] = v[0] + y / 10 * (v[1] - v[0]);
        Q[2] = 0;
    };
    double A[3], B[3], C[3];
    at(6, 5, A);
    at(5, 4, B);
    at(4, 5, C);
    int code = 0;
    NK_CURVE* hole = nk_crv_cir_3pt(A, B, C, 2, &code);
    EXPECT_TRUE(hole);
    if (!hole)
        return face;
    EXPECT_EQ(nk_crv_orient2(hole), -1);
    EXPECT_GT(nk_face_add_loop(face, hole, 1e-9), 0);
    nk_free_crv(&hole);
    return face;
}

}  // namespace

namespace {

// The six objects exported one file each under the face entity given;
// OpenCASCADE reads the files of part `part` of `parts` (object i when i %
// parts == part) and the object's samples lie on what it read (it reads
// our centimetres as millimetres: ten times the numbers).
void ProjectObjectsReadByOpenCascade(int face_entity, int part, int parts)
{
    Session s;
    if (face_entity != 143)
        WriteText(s.Path("Zelko.ini"),
                  "[IGES]\nCurrent=Peer\n[Peer]\nFace=" + std::to_string(face_entity) + "\n");
    std::vector<std::string> paths;
    std::vector<std::vector<Point>> samples;
    s.Type("Line 0,0,0 5,1,2");
    s.Type("Circle 0,20,0 3");
    s.Type("Sphere 40,0,0 10");
    s.Type("box 0,-10,0 1,-8,0 3");
    s.Step([&] {
        ASSERT_EQ(AddNurbSrfToScene(NewBicubic()), 1);
        ASSERT_EQ(AddToScene(NewPlaneWithHole()), 1);
        for (Header* h = FirstHeader; h; h = h->next) h->flags &= ~HEADER_SELECTED;
        for (Header* h = FirstHeader; h; h = h->next) {
            void* ob = GetHeaderNkObject(h);
            if (!ob) continue;
            const std::string path = s.Path(("o" + std::to_string(paths.size()) + ".igs").c_str());
            h->flags |= HEADER_SELECTED;
            EXPECT_EQ(ExportIGES(path.c_str(), 1), 1);
            h->flags &= ~HEADER_SELECTED;
            paths.push_back(path);
            samples.emplace_back();
            SampleObject(ob, &samples.back());
        }
    });
    ZkAutoAnswer("messagebox", "No");
    const std::string out = s.Run();
    ASSERT_EQ(paths.size(), 6u) << out;
    for (size_t i = (size_t)part; i < paths.size(); i += (size_t)parts) {
        const TopoDS_Shape shape = OcctRead(paths[i]);
        ASSERT_FALSE(shape.IsNull()) << paths[i];
        double worst = 0;
        for (const Point& P : samples[i])
            worst = std::max(worst, Distance({10 * P[0], 10 * P[1], 10 * P[2]}, shape));
        EXPECT_LE(worst, 1e-6) << "object " << i << " faces " << face_entity;
        EXPECT_GE(samples[i].size(), 101u);
        // The box (newest of the typed objects, the third written).
        if (i == 2) {
            EXPECT_NEAR(FaceArea(shape), 2200.0, 1e-4) << face_entity;
        }
    }
}

}  // namespace

// Each face entity's files read in three parts, each a test run in a
// process of its own (tests/split_suites.txt): reading them took
// OpenCASCADE half a minute under the sanitizers.
const int kReadParts = 3;

class IgesFilesOcctProject : public ::testing::TestWithParam<std::array<int, 2>> {};

TEST_P(IgesFilesOcctProject, ObjectsReadByOpenCascade)
{
    ProjectObjectsReadByOpenCascade(GetParam()[0], GetParam()[1], kReadParts);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, IgesFilesOcctProject,
    ::testing::Values(std::array<int, 2>{143, 0}, std::array<int, 2>{143, 1}, std::array<int, 2>{143, 2},
                      std::array<int, 2>{144, 0}, std::array<int, 2>{144, 1}, std::array<int, 2>{144, 2},
                      std::array<int, 2>{128, 0}, std::array<int, 2>{128, 1}, std::array<int, 2>{128, 2}),
    [](const ::testing::TestParamInfo<std::array<int, 2>>& info) {
        return "Entity" + std::to_string(info.param[0]) + "Part" + std::to_string(info.param[1]);
    });

namespace {

std::string WriteOcct(const Session& s, const char* name, int mode, const TopoDS_Shape& shape)
{
    IGESControl_Controller::Init();
    IGESControl_Writer writer("MM", mode);
    writer.AddShape(shape);
    writer.ComputeModel();
    const std::string path = s.Path(name);
    EXPECT_TRUE(writer.Write(path.c_str()));
    return path;
}

TopoDS_Shape BsplineFace()
{
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int i = 1; i <= 4; i++)
        for (int j = 1; j <= 4; j++)
            poles.SetValue(i, j, gp_Pnt(i, j, 0.25 * std::cos(i + 2.0 * j)));
    TColStd_Array1OfReal knots(1, 2);
    knots.SetValue(1, 0);
    knots.SetValue(2, 1);
    TColStd_Array1OfInteger mults(1, 2);
    mults.SetValue(1, 4);
    mults.SetValue(2, 4);
    Handle(Geom_BSplineSurface) srf = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
    return BRepBuilderAPI_MakeFace(srf, 1e-9).Face();
}

}  // namespace

// OpenCASCADE's files import: the box in face mode as its six faces, whose
// samples lie on OpenCASCADE's box; the other files each give something.
TEST(IgesFilesOcct, OpenCascadeFilesImport)
{
    Session s;
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape();
    const std::string box_faces = WriteOcct(s, "box_faces.igs", 0, box);
    std::vector<std::string> others = {
        WriteOcct(s, "box_brep.igs", 1, box),
        WriteOcct(s, "cyl_faces.igs", 0, BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape()),
        WriteOcct(s, "cyl_brep.igs", 1, BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape()),
        WriteOcct(s, "sphere_faces.igs", 0, BRepPrimAPI_MakeSphere(1.0).Shape()),
        WriteOcct(s, "sphere_brep.igs", 1, BRepPrimAPI_MakeSphere(1.0).Shape()),
        WriteOcct(s, "circle.igs", 0,
                  BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2.0))
                      .Edge()),
        WriteOcct(s, "bspline.igs", 0, BsplineFace()),
    };
    std::vector<Point> samples;
    int faces = 0;
    s.Step([&] {
        EXPECT_EQ(ImportIGES(box_faces.c_str()), 1);
        for (Header* h = FirstHeader; h; h = h->next) {
            void* ob = GetHeaderNkObject(h);
            if (!ob) continue;
            faces += nk_ob_rec(ob) == NK_FACE_ID;
            if (nk_ob_rec(ob) == NK_FACE_ID) {
                // The face's box is its surface's, cut down to the face on
                // import (not the file's plane, 18 wide).
                const NK_FACE* f = static_cast<NK_FACE*>(ob);
                ASSERT_TRUE(f->box && f->srf->box);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(f->box->min[k], f->srf->box->min[k]) << k;
                    EXPECT_EQ(f->box->max[k], f->srf->box->max[k]) << k;
                    EXPECT_LT(f->box->max[k] - f->box->min[k], 9.0) << k;
                }
            }
            if (nk_ob_rec(ob) == NK_FACE_ID)
                SampleFace(static_cast<NK_FACE*>(ob), 101, [](const double*) { return true; },
                           &samples);
        }
        for (const std::string& p : others) EXPECT_EQ(ImportIGES(p.c_str()), 1) << p;
    });
    ZkAutoAnswer("messagebox", "No");
    const std::string out = s.Run();
    EXPECT_TRUE(Has(out, "Imported 6 entities from IGES file " + box_faces + ".\n")) << out;
    EXPECT_EQ(faces, 6);
    double worst = 0;
    for (const Point& P : samples) worst = std::max(worst, Distance(P, box));
    EXPECT_LE(worst, 1e-7);
    EXPECT_EQ(samples.size(), 606u);
    for (const std::string& p : others) {
        const std::string tail = " entities from IGES file " + p + ".\n";
        const size_t at = out.find(tail);
        ASSERT_NE(at, std::string::npos) << p << "\n" << out;
        const size_t start = out.rfind("Imported ", at);
        ASSERT_NE(start, std::string::npos);
        EXPECT_GT(std::atoi(out.c_str() + start + 9), 0) << p;
    }
}

namespace {

// OpenCASCADE's square [-2, 2]^2 in z = 0 with the hole of the unit circle
// about the origin: exact, of area 16 - pi.
TopoDS_Shape HoledSquare()
{
    const TopoDS_Face square = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), -2, 2, -2, 2).Face();
    const TopoDS_Edge circle =
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 1.0)).Edge();
    TopoDS_Wire hole = BRepBuilderAPI_MakeWire(circle).Wire();
    hole.Reverse();
    BRepBuilderAPI_MakeFace holed(square);
    holed.Add(hole);
    return holed.Face();
}

// The areas of the faces of the scene newer than the header stop, faces of
// shells included, in ascending order.
std::vector<double> SceneFaceAreas(const Header* stop)
{
    std::vector<double> out;
    auto measure = [&](NK_FACE* f) {
        double area = 0, err = 0;
        EXPECT_NE(GI_FaceArea(f, 0, 1e-12, &area, &err), 2);
        out.push_back(area);
    };
    for (Header* h = FirstHeader; h && h != stop; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (ob && nk_ob_rec(ob) == NK_FACE_ID) measure((NK_FACE*)ob);
        if (ob && nk_ob_rec(ob) == NK_SHELL_ID) {
            NK_FACE* f = ((NK_SHELL*)ob)->face0;
            do {
                measure(f);
                f = f->next;
            } while (f && f != ((NK_SHELL*)ob)->face0);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// OpenCASCADE's exact trims come in exact: in a file of faces its holed
// square measures 16 - pi, and the caps of its cylinder of radius 1 and
// height 2 pi each (the side 4 pi); the faces of the B-rep file likewise.
TEST(IgesFilesOcct, ExactTrimsImportWithTheirAreas)
{
    const TopoDS_Shape holed = HoledSquare();
    ASSERT_NEAR(FaceArea(holed), 16 - M_PI, 1e-9);
    Session s;
    const std::string square = WriteOcct(s, "holed.igs", 0, holed);
    const std::string cyl[2] = {
        WriteOcct(s, "cyl_faces.igs", 0, BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape()),
        WriteOcct(s, "cyl_brep.igs", 1, BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape())};
    std::vector<double> square_areas, cyl_areas[2];
    void* brep = nullptr;
    s.Step([&] {
        EXPECT_EQ(ImportIGES(square.c_str()), 1);
        square_areas = SceneFaceAreas(nullptr);
        for (int mode : {0, 1}) {
            const Header* before = FirstHeader;
            EXPECT_EQ(ImportIGES(cyl[mode].c_str()), 1);
            cyl_areas[mode] = SceneFaceAreas(before);
            if (mode == 1 && FirstHeader != before && FirstHeader->next == before)
                brep = GetHeaderNkObject(FirstHeader);
        }
        // The B-rep file's solid is one closed shell.
        ASSERT_TRUE(brep);
        ASSERT_EQ(nk_ob_rec(brep), NK_SHELL_ID);
        EXPECT_EQ(static_cast<NK_SHELL*>(brep)->outer, 1);
        EXPECT_EQ(nk_check(brep), 0);
    });
    ZkAutoAnswer("messagebox", "No");
    const std::string out = s.Run();
    ASSERT_EQ(square_areas.size(), 1u) << out;
    EXPECT_NEAR(square_areas[0], 16 - M_PI, 1e-6);
    ASSERT_EQ(cyl_areas[0].size(), 3u) << out;
    EXPECT_NEAR(cyl_areas[0][0], M_PI, 1e-6);
    EXPECT_NEAR(cyl_areas[0][1], M_PI, 1e-6);
    EXPECT_NEAR(cyl_areas[0][2], 4 * M_PI, 1e-6);
    // The B-rep file's side loop runs round the seam edge twice, once each
    // way, in the cylinder's angle and height parameters.
    ASSERT_EQ(cyl_areas[1].size(), 3u) << out;
    EXPECT_NEAR(cyl_areas[1][0], M_PI, 1e-6);
    EXPECT_NEAR(cyl_areas[1][1], M_PI, 1e-6);
    EXPECT_NEAR(cyl_areas[1][2], 4 * M_PI, 1e-6);
}

// A lone face in OpenCASCADE's B-rep mode is a 510 marked physically
// dependent that no shell lists: it comes in, with its area, and a file
// whose faces a shell lists gives the shell alone.
TEST(IgesFilesOcct, LoneDependentBrepFaceImports)
{
    Session s;
    const std::string face = WriteOcct(s, "face_brep.igs", 1,
                                       BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), -2, 2, -2, 2).Face());
    const std::string holed = WriteOcct(s, "holed_brep.igs", 1, HoledSquare());
    const std::string box = WriteOcct(s, "box_brep.igs", 1, BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape());
    std::vector<double> areas[3];
    int objects[3] = {0, 0, 0};
    s.Step([&] {
        int k = 0;
        for (const std::string& p : {face, holed, box}) {
            const Header* before = FirstHeader;
            EXPECT_EQ(ImportIGES(p.c_str()), 1) << p;
            for (const Header* h = FirstHeader; h && h != before; h = h->next) ++objects[k];
            areas[k++] = SceneFaceAreas(before);
        }
    });
    ZkAutoAnswer("messagebox", "No");
    const std::string out = s.Run();
    EXPECT_EQ(objects[0], 1) << out;
    ASSERT_EQ(areas[0].size(), 1u) << out;
    EXPECT_NEAR(areas[0][0], 16.0, 1e-9);
    EXPECT_EQ(objects[1], 1) << out;
    ASSERT_EQ(areas[1].size(), 1u) << out;
    EXPECT_NEAR(areas[1][0], 16 - M_PI, 1e-6);
    // The box: one shell of its six faces, nothing twice.
    EXPECT_EQ(objects[2], 1) << out;
    ASSERT_EQ(areas[2].size(), 6u) << out;
    double total = 0;
    for (double a : areas[2]) total += a;
    EXPECT_NEAR(total, 22.0, 1e-9);
}

// "Open" of OpenCASCADE's box file, "SaveAs" a model, "Open" the model:
// the same six faces.
TEST(IgesFilesOcct, OpenSaveAsReopen)
{
    Session s;
    const std::string igs =
        WriteOcct(s, "box.igs", 0, BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape());
    const std::string model = s.Path("x.3dm");
    std::vector<Point> before, after;
    auto look = [](std::vector<Point>* out) {
        out->clear();
        for (Header* h = FirstHeader; h; h = h->next) {
            void* ob = GetHeaderNkObject(h);
            if (ob && nk_ob_rec(ob) == NK_FACE_ID)
                SampleFace(static_cast<NK_FACE*>(ob), 11, [](const double*) { return true; }, out);
        }
    };
    s.Type("Open " + igs);
    s.Step([&] { look(&before); });
    s.Type("SaveAs " + model);
    s.Type("Open " + model);
    s.Step([&] { look(&after); });
    const std::string out = s.Run();
    ASSERT_EQ(before.size(), 66u) << out;
    ASSERT_EQ(after.size(), before.size()) << out;
    // Readers link each object at the head: the order comes back reversed.
    std::vector<Point> a = before, b = after;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    for (size_t i = 0; i < a.size(); i++)
        for (int c = 0; c < 3; c++) EXPECT_NEAR(a[i][c], b[i][c], 1e-12) << i;
}

}  // namespace iges_files_occt_test
