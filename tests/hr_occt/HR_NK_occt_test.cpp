// Kernel objects through IGES and OpenCASCADE both ways: our shells written
// by the bridge (faces as 144) read by OpenCASCADE with the areas of the
// solids, and OpenCASCADE's sphere and cylinder files imported as faces.
#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESControl_Writer.hxx>
#include <IGESData_IGESModel.hxx>
#include <IGESSolid_SolidAssembly.hxx>
#include <TColStd_HSequenceOfTransient.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "hr/iges_text.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

namespace HR_NK_occt_test {

namespace {

std::string TempPath(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/zk_nkiges_" + std::to_string(getpid()) +
           "_" + name + ".igs";
}

void StartKernel()
{
    static bool done = false;
    if (!done)
        nk_init();
    done = true;
}

// Writes one kernel object with the bridge into a millimetre file.
void WriteObject(const std::string& path, void* ob, int face_entity, int shell_entity)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    EXPECT_EQ(iges_test::WriteWith(out, path.c_str(), 1, 2, face_entity, shell_entity,
                                   [&](HR_IGESWFile* w) {
                                       EXPECT_GE(HR_WriteNKObjectToIGES(ob, "", 0, 0, 0, w), 0);
                                   }),
              0);
    std::fclose(out);
}

// OpenCASCADE's reading of a file: the total area of its faces.
double OcctArea(const std::string& path, int* faces)
{
    IGESControl_Controller::Init();
    IGESControl_Reader reader;
    EXPECT_EQ(reader.ReadFile(path.c_str()), IFSelect_RetDone);
    reader.TransferRoots();
    const TopoDS_Shape shape = reader.OneShape();
    double area = 0.0;
    *faces = 0;
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(x.Current(), props, 1e-10);
        area += props.Mass();
        ++*faces;
    }
    return area;
}

struct Imported {
    std::vector<void*> obs;
    ~Imported()
    {
        for (void* ob : obs)
            nk_free(&ob);
    }
};

int Keep(HR_IGESRFile*, void* user, HR_IGESDirEntry*, HR_IGESDirEntry*, int, const double*,
         void* ob)
{
    static_cast<Imported*>(user)->obs.push_back(ob);
    return 0;
}

// Imports every independent entry of a file as the program's import does.
void ImportFile(const std::string& path, Imported* out)
{
    HR_IGESRFile f = {};
    f.pFile = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f.pFile);
    ASSERT_EQ(HR_IGESR_Begin(&f), 0);
    for (int i = 0; i < f.DE_count; i++) {
        HR_IGESDirEntry* d = &f.directory[i];
        const int use = HR_IGESEntityUse(d);
        if (d->type == 0 || HR_IGESSubordinate(d) != 0 || (use != 0 && use != 3))
            continue;
        const int rc = HR_ConvertIGESEntityToNK(&f, d, out, Keep);
        EXPECT_GE(rc, 0) << "type " << d->type;
    }
    HR_IGESR_End(&f);
    std::fclose(f.pFile);
}

std::string WriteOcct(const char* name, int mode, const TopoDS_Shape& shape)
{
    IGESControl_Controller::Init();
    IGESControl_Writer writer("MM", mode);
    writer.AddShape(shape);
    writer.ComputeModel();
    const std::string path = TempPath(name);
    EXPECT_TRUE(writer.Write(path.c_str()));
    return path;
}

}  // namespace

TEST(NkIgesOcct, ShellsReadBackWithTheirAreas)
{
    StartKernel();
    const double O[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, H[3] = {0, 0, 5};
    struct Case {
        const char* name;
        void* ob;
        double area;
    };
    std::vector<Case> cases;
    int code = 0;
    NK_SURFACE* sphere = nk_srf_sphere(O, 10.0, &code);
    ASSERT_TRUE(sphere);
    cases.push_back({"sphere", nk_faces_to_sh(nk_srf_to_face(sphere)), 1256.6370614359173});
    NK_SURFACE* torus = nullptr;
    ASSERT_EQ(nk_torus(O, Z, 4.0, 1.0, &torus), 0);
    cases.push_back({"torus", nk_faces_to_sh(nk_srf_to_face(torus)), 197.39208802178717});
    void* cylinder = nullptr;
    ASSERT_EQ(nk_cylinder(O, H, 2.0, 1, &cylinder), 0);
    cases.push_back({"cylinder", cylinder, 87.96459430051421});
    const double V[3] = {1, 2, 3};
    NK_SHELL* box = nullptr;
    ASSERT_EQ(nk_box_corner(O, V, &box), 0);
    cases.push_back({"box", box, 22.0});
    for (Case& c : cases) {
        ASSERT_TRUE(c.ob) << c.name;
        // Faces as trimmed (144) and as bounded (143) surfaces.
        for (int face_entity : {144, 143}) {
            const std::string path = TempPath(c.name);
            WriteObject(path, c.ob, face_entity, 0);
            int faces = 0;
            const double area = OcctArea(path, &faces);
            EXPECT_GT(faces, 0) << c.name;
            EXPECT_NEAR(area / c.area, 1.0, 1e-6) << c.name << " faces " << face_entity;
            std::remove(path.c_str());
        }
        nk_free(&c.ob);
    }
}

TEST(NkIgesOcct, FaceModeSphereImportsAsOneFaceOnTheSphere)
{
    StartKernel();
    const std::string path = WriteOcct("occt_sphere", 0, BRepPrimAPI_MakeSphere(1.0).Shape());
    Imported got;
    ImportFile(path, &got);
    std::remove(path.c_str());
    ASSERT_EQ(got.obs.size(), 1u);
    ASSERT_EQ(nk_ob_rec(got.obs[0]), NK_FACE_ID);
    NK_SURFACE* srf = static_cast<NK_FACE*>(got.obs[0])->srf;
    double u[2], v[2];
    nk_srf_domain(srf, u, v);
    for (int i = 0; i < 1000; i++) {
        const double s = (i % 40 + 0.5) / 40.0, t = (i / 40 + 0.5) / 25.0;
        double P[3];
        ASSERT_GE(nk_eval2_0(u[0] + s * (u[1] - u[0]), v[0] + t * (v[1] - v[0]), srf, P), 0);
        EXPECT_NEAR(std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]), 1.0, 1e-7) << i;
    }
}

// Its side is a 192 cylindrical surface of no height, built as tall as
// its loops, whose parameter curves are in degrees about the axis and
// lengths along it; the caps are 190 planes. The 514 shell comes in as one
// closed shell of the three faces.
TEST(NkIgesOcct, BrepModeCylinderGivesClosedShell)
{
    StartKernel();
    const std::string path =
        WriteOcct("occt_cylinder", 1, BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape());
    Imported got;
    ImportFile(path, &got);
    std::remove(path.c_str());
    // Every loop attaches (the side's runs round the two circles and the
    // seam twice, once each way): no edge comes back as a loose curve.
    ASSERT_EQ(got.obs.size(), 1u);
    ASSERT_EQ(nk_ob_rec(got.obs[0]), NK_SHELL_ID);
    NK_SHELL* sh = static_cast<NK_SHELL*>(got.obs[0]);
    EXPECT_EQ(nk_check(sh), 0);
    EXPECT_EQ(sh->outer, 1);
    int faces = 0, open = 0;
    NK_FACE* face = sh->face0;
    do {
        ++faces;
        // The loop's parameter curves map onto the solid's surface: the
        // side's seam and rims exactly, the caps' circles within the
        // distance tolerance (0.01) their edges are fitted to.
        const bool side = face->srf->formu > 0 || face->srf->formv > 0;
        const double tol = side ? 1e-9 : 0.01;
        NK_TEDGE* te = face->bnd0->te0;
        do {
            open += !te->twin;
            ASSERT_TRUE(te->pedge);
            double d[2];
            ASSERT_GE(nk_domain(te->pedge, d), 0);
            for (int k = 0; k <= 20; k++) {
                double uv[2], P[3];
                ASSERT_GE(nk_eval1_0(d[0] + k * (d[1] - d[0]) / 20, te->pedge, uv), 0);
                ASSERT_GE(nk_eval2_0(uv[0], uv[1], face->srf, P), 0);
                EXPECT_NEAR(std::hypot(P[0], P[1]), 1.0, side ? tol : 1.0 + tol) << k;
                EXPECT_GT(P[2], -tol) << k;
                EXPECT_LT(P[2], 2 + tol) << k;
            }
            te = te->next;
        } while (te != face->bnd0->te0);
        face = face->next;
    } while (face && face != sh->face0);
    EXPECT_EQ(faces, 3);
    EXPECT_EQ(open, 0);
}

// The box written as one 184 assembly of its six faces (each its whole
// surface, so a 128): OpenCASCADE reads the assembly with its six members,
// which transfer with the box's area; our import of the assembly gives the
// six surfaces back.
TEST(NkIgesOcct, ShellAsAssemblyOfFaces)
{
    StartKernel();
    const double O[3] = {0, 0, 0}, V[3] = {1, 2, 3};
    NK_SHELL* box = nullptr;
    ASSERT_EQ(nk_box_corner(O, V, &box), 0);
    const std::string path = TempPath("box184");
    WriteObject(path, box, 144, 184);
    nk_free((void**)&box);

    IGESControl_Controller::Init();
    IGESControl_Reader reader;
    ASSERT_EQ(reader.ReadFile(path.c_str()), IFSelect_RetDone);
    const Handle(IGESData_IGESModel) model = reader.IGESModel();
    int assemblies = 0, assembly_de = 0;
    const Handle(TColStd_HSequenceOfTransient) faces = new TColStd_HSequenceOfTransient;
    for (int i = 1; i <= model->NbEntities(); i++) {
        const Handle(IGESSolid_SolidAssembly) a =
            Handle(IGESSolid_SolidAssembly)::DownCast(model->Entity(i));
        if (a.IsNull())
            continue;
        ++assemblies;
        assembly_de = 2 * i - 1;
        ASSERT_EQ(a->NbItems(), 6);
        for (int k = 1; k <= 6; k++) {
            // Each face is its whole surface.
            EXPECT_EQ(a->Item(k)->TypeNumber(), 128) << k;
            EXPECT_TRUE(a->TransfMatrix(k).IsNull()) << k;
            faces->Append(a->Item(k));
        }
    }
    EXPECT_EQ(assemblies, 1);
    reader.TransferList(faces);
    double area = 0;
    int count = 0;
    for (int i = 1; i <= reader.NbShapes(); i++)
        for (TopExp_Explorer x(reader.Shape(i), TopAbs_FACE); x.More(); x.Next()) {
            GProp_GProps props;
            BRepGProp::SurfaceProperties(x.Current(), props, 1e-10);
            area += props.Mass();
            ++count;
        }
    EXPECT_EQ(count, 6);
    EXPECT_NEAR(area / 22.0, 1.0, 1e-6);

    HR_IGESRFile f = {};
    f.pFile = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f.pFile);
    ASSERT_EQ(HR_IGESR_Begin(&f), 0);
    Imported got;
    ASSERT_GT(assembly_de, 0);
    EXPECT_GE(HR_ConvertIGESEntityToNK(&f, &f.directory[(assembly_de - 1) / 2], &got, Keep), 0);
    HR_IGESR_End(&f);
    std::fclose(f.pFile);
    std::remove(path.c_str());
    ASSERT_EQ(got.obs.size(), 6u);
    for (void* ob : got.obs)
        EXPECT_EQ(nk_ob_rec(ob), NK_SURFACE_ID);
}

}  // namespace HR_NK_occt_test
