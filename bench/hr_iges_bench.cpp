// Speed of the IGES reader: Begin and every entity of a file of 50,000
// entities (B-spline curves, B-spline surfaces and trimmed surfaces), and
// the companion: OpenCASCADE's IGES reader loading the same file. The
// figure to hold: the toolkit's reader no slower than the companion.
// Speed of the IGES writer: the toolkit writes such a file of the same
// curves and surfaces and reads it back; the companion writes the same
// curves, surfaces and faces with OpenCASCADE's writer and reads them back
// with its reader. The figure to hold: the toolkit no slower.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESControl_Writer.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "hr/iges_text.h"
#include "src/hr/hr.h"

namespace hr_iges_bench {

namespace {

const int kEntities = 50000;

// The file, written once: a cubic curve, a bilinear patch, and a trimmed
// surface on that patch, in turn.
const std::string& BenchFile()
{
    // Never destroyed: the exit handler that removes the file still uses it.
    static const std::string* path = [] {
        iges_test::File file;
        file.entities.clear();
        for (int i = 0; i < kEntities; i++) {
            const int de = 2 * i + 1;
            switch (i % 3) {
            case 0:
                file.entities.push_back(
                    {126, 0,
                     "126,3,3,0,0,1,0,0.,0.,0.,0.,1.,1.,1.,1.,1.,1.,1.,1.,0.,0.,0.,1.,1.,0.,2.,1.,"
                     "0.,3.,0.," + std::to_string(i) + ".,0.,1.;"});
                break;
            case 1:
                file.entities.push_back(
                    {128, 0,
                     "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,0.,0.,0.,1.,0.,"
                     "0.,0.,1.,1.,1.,1.,1.,0.,1.,0.,1.;"});
                break;
            default:
                file.entities.push_back({144, 0, "144," + std::to_string(de - 2) + ",0,0,0;"});
                break;
            }
        }
        const std::string p = std::string(P_tmpdir) + "/zk_iges_bench_" +
                              std::to_string(getpid()) + ".igs";
        FILE* f = std::fopen(p.c_str(), "wb");
        const std::string text = file.Text();
        if (f) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        std::atexit([] { std::remove(BenchFile().c_str()); });
        return new std::string(p);
    }();
    return *path;
}

void BM_IGESReadAllEntities(benchmark::State& state)
{
    const std::string& path = BenchFile();
    for (auto _ : state) {
        HR_IGESRFile f = {};
        f.pFile = std::fopen(path.c_str(), "rb");
        if (!f.pFile || HR_IGESR_Begin(&f) != 0 || f.DE_count != kEntities) {
            state.SkipWithError("the file does not read as 50,000 entities");
            HR_IGESR_End(&f);
            if (f.pFile)
                std::fclose(f.pFile);
            break;
        }
        int failed = 0;
        for (int i = 0; i < f.DE_count; i++) {
            HR_IGESEntity* e = nullptr;
            failed += HR_IGESR_GetEntity(&f, &f.directory[i], &e) != 0;
        }
        HR_IGESR_End(&f);
        std::fclose(f.pFile);
        if (failed) {
            state.SkipWithError("an entity failed to read");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kEntities);
}
BENCHMARK(BM_IGESReadAllEntities)->Unit(benchmark::kMillisecond);

void BM_IGESReadAllEntitiesCompanion(benchmark::State& state)
{
    const std::string& path = BenchFile();
    IGESControl_Controller::Init();
    for (auto _ : state) {
        IGESControl_Reader reader;
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
            state.SkipWithError("OpenCASCADE does not read the file");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kEntities);
}
BENCHMARK(BM_IGESReadAllEntitiesCompanion)->Unit(benchmark::kMillisecond);

// The file the writer benchmarks write and read back.
std::string WriteBenchPath()
{
    return std::string(P_tmpdir) + "/zk_iges_write_bench_" + std::to_string(getpid()) + ".igs";
}

// Reads every entity of the file with the toolkit's reader; false on a failure.
bool ReadBackAll(const std::string& path)
{
    HR_IGESRFile f = {};
    f.pFile = std::fopen(path.c_str(), "rb");
    bool ok = f.pFile && HR_IGESR_Begin(&f) == 0 && f.DE_count == kEntities;
    for (int i = 0; ok && i < f.DE_count; i++) {
        HR_IGESEntity* e = nullptr;
        ok = HR_IGESR_GetEntity(&f, &f.directory[i], &e) == 0;
    }
    HR_IGESR_End(&f);
    if (f.pFile)
        std::fclose(f.pFile);
    return ok;
}

// The toolkit writes the cubic curve (moved along y per entity), the
// bilinear patch of 3 x 3 points and a trimmed surface on it, in turn.
bool WriteWithToolkit(const std::string& path)
{
    double cv[] = {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0};
    double knot[] = {0, 0, 0, 1, 1, 1};
    HR_Nurb curve = {3, 0, 4, 4, cv, knot};
    double scv[3 * 3 * 3];
    for (int a = 0; a < 3; a++)
        for (int b = 0; b < 3; b++) {
            scv[9 * a + 3 * b] = 0.5 * a;
            scv[9 * a + 3 * b + 1] = 0.5 * b;
            scv[9 * a + 3 * b + 2] = 0.0;
        }
    double sk[] = {0, 0.5, 1};
    HR_NurbSrf srf = {3, 0, {2, 2}, {3, 3}, {sk, sk}, scv};
    const int no[2] = {0, 0};
    const double N[3] = {0, 0, 1};
    HR_IGESWFile w = {};
    std::snprintf(w.file_name, sizeof w.file_name, "%s", path.c_str());
    w.pFile = std::fopen(path.c_str(), "wb");
    w.pTempFile = std::tmpfile();
    w.end_of_line = 3;
    w.unit_system = 10;
    w.scale = 1.0;
    w.tolerance = 1e-6;
    bool ok = w.pFile && w.pTempFile && HR_IGESW_Begin(&w) == 0;
    for (int i = 0; ok && i < kEntities; i++) {
        HR_IGESDirEntry de = {};
        switch (i % 3) {
        case 0:
            for (int k = 0; k < 4; k++)
                cv[3 * k + 1] = (k == 1 || k == 2) + i;
            ok = HR_IGESW_WriteCurve(&curve, 0, 0, 1, 0, 0, i + 3.0, N, &de, &w) > 0;
            break;
        case 1: ok = HR_IGESW_WriteSurface(&srf, no, 0, no, no, 1.0, &de, &w) > 0; break;
        default:
            // A trimmed surface of the patch just written, untrimmed.
            ok = HR_IGESW_PutInt(144, &w) == 0 && HR_IGESW_PutChar(',', &w) == 0 &&
                 HR_IGESW_PutInt(2 * i - 1, &w) == 0 && HR_IGESW_PutChar(',', &w) == 0 &&
                 HR_IGESW_PutInt(0, &w) == 0 && HR_IGESW_PutChar(',', &w) == 0 &&
                 HR_IGESW_PutInt(0, &w) == 0 && HR_IGESW_PutChar(',', &w) == 0 &&
                 HR_IGESW_PutInt(0, &w) == 0 && HR_IGESW_PutChar(';', &w) == 0;
            de.type = 144;
            ok = ok && HR_IGESW_WriteDE(&de, &w) > 0;
            break;
        }
    }
    ok = ok && HR_IGESW_End(&w) == 0;
    if (w.pFile)
        std::fclose(w.pFile);
    if (w.pTempFile)
        std::fclose(w.pTempFile);
    return ok;
}

void BM_IGESWriteAndReadBack(benchmark::State& state)
{
    const std::string path = WriteBenchPath();
    for (auto _ : state) {
        if (!WriteWithToolkit(path) || !ReadBackAll(path)) {
            state.SkipWithError("the written file does not read back");
            break;
        }
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kEntities);
}
BENCHMARK(BM_IGESWriteAndReadBack)->Unit(benchmark::kMillisecond);

void BM_IGESWriteAndReadBackCompanion(benchmark::State& state)
{
    const std::string path = WriteBenchPath();
    IGESControl_Controller::Init();
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger cubic_mults(1, 2);
    cubic_mults.Init(4);
    TColStd_Array1OfReal patch_knots(1, 3);
    patch_knots(1) = 0;
    patch_knots(2) = 0.5;
    patch_knots(3) = 1;
    TColStd_Array1OfInteger patch_mults(1, 3);
    patch_mults.Init(1);
    patch_mults(1) = patch_mults(3) = 2;
    TColgp_Array2OfPnt poles(1, 3, 1, 3);
    for (int a = 1; a <= 3; a++)
        for (int b = 1; b <= 3; b++)
            poles.SetValue(a, b, gp_Pnt(0.5 * (a - 1), 0.5 * (b - 1), 0));
    Handle(Geom_BSplineSurface) patch = new Geom_BSplineSurface(
        poles, patch_knots, patch_knots, patch_mults, patch_mults, 1, 1);
    std::vector<Handle(Geom_BSplineCurve)> curves;
    for (int i = 0; i < kEntities; i += 3) {
        TColgp_Array1OfPnt cp(1, 4);
        for (int k = 0; k < 4; k++)
            cp(k + 1) = gp_Pnt(k, (k == 1 || k == 2) + i, 0);
        curves.push_back(new Geom_BSplineCurve(cp, knots, cubic_mults, 3));
    }
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(patch, 1e-6);
    for (auto _ : state) {
        IGESControl_Writer writer("CM", 0);
        for (int i = 0; i < kEntities; i++) {
            switch (i % 3) {
            case 0: writer.AddGeom(curves[(size_t)i / 3]); break;
            case 1: writer.AddGeom(patch); break;
            default: writer.AddShape(face); break;
            }
        }
        writer.ComputeModel();
        IGESControl_Reader reader;
        if (!writer.Write(path.c_str()) || reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
            state.SkipWithError("OpenCASCADE does not write and read the file");
            break;
        }
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kEntities);
}
BENCHMARK(BM_IGESWriteAndReadBackCompanion)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace hr_iges_bench
