// A shell of 10,000 bicubic faces (a 100 x 100 sheet, neighbours paired as
// twins) saved as kernel-object chunks of the model file and read back.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "kernel/nk.h"
#include "nk_sheet.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

namespace nk_model_file_bench {

namespace {
// Times a sheet shell's trip through a temporary file, with one benchmark for writing and one for
// reading. The object's constructor starts the kernel during static initialisation, so both can
// build shells straight away.
struct KernelUp {
    KernelUp() { nk_init(); }
} kernel_up;
}  // namespace

static void BM_ModelFileWrite10000Faces(benchmark::State& state)
{
    NK_SHELL* sh = nk_sheet::Sheet(100, 100);
    HR_SetNKIOCallbacks(nullptr, nullptr, nullptr);
    for (auto _ : state) {
        // A new file for each pass makes every write start from an empty one; closing it also
        // deletes it.
        FILE* f = tmpfile();
        if (HR_WriteNKObject(sh, f) != HR_SUCCESS)
            state.SkipWithError("write failed");
        fclose(f);
    }
    nk_free((void**)&sh);
}
BENCHMARK(BM_ModelFileWrite10000Faces)->Unit(benchmark::kMillisecond);

static void BM_ModelFileRead10000Faces(benchmark::State& state)
{
    NK_SHELL* sh = nk_sheet::Sheet(100, 100);
    HR_SetNKIOCallbacks(nullptr, nullptr, nullptr);
    FILE* f = tmpfile();
    HR_WriteNKObject(sh, f);
    nk_free((void**)&sh);
    for (auto _ : state) {
        // The shell is written once, so each pass must go back to the chunk header it reads first.
        rewind(f);
        HR_ChunkHeader c;
        void* ob = nullptr;
        if (HR_BeginReadChunk(&c, f) != HR_SUCCESS || HR_ReadNKObject(&c, 0, &ob) != HR_SUCCESS)
            state.SkipWithError("read failed");
        nk_free(&ob);
    }
    fclose(f);
}
BENCHMARK(BM_ModelFileRead10000Faces)->Unit(benchmark::kMillisecond);

}  // namespace nk_model_file_bench
