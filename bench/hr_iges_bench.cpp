// Speed of the IGES reader: Begin and every entity of a file of 50,000
// entities (B-spline curves, B-spline surfaces and trimmed surfaces), and
// the companion: OpenCASCADE's IGES reader loading the same file. The
// figure to hold: the toolkit's reader no slower than the companion.
#include <benchmark/benchmark.h>

#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "hr/iges_text.h"
#include "src/hr/hr.h"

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

}  // namespace
