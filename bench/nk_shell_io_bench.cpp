// A shell of 1,000 bicubic faces (a 40 x 25 sheet, neighbours paired as
// twins along their shared sides) written to and read from a memory buffer.
#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/nk.h"
#include "nk_sheet.h"

namespace nk_shell_io_bench {

namespace {
struct KernelUp {
    KernelUp() { nk_init(); }
} kernel_up;
using nk_sheet::Sheet;
}  // namespace

static void BM_ShellWriteMem(benchmark::State& state)
{
    NK_SHELL* sh = Sheet(40, 25);
    for (auto _ : state) {
        NK_MEM_BUF* buf = nk_write_mem(sh);
        benchmark::DoNotOptimize(buf);
        nk_mem_buf_free(&buf);
    }
    nk_free((void**)&sh);
}
BENCHMARK(BM_ShellWriteMem)->Unit(benchmark::kMillisecond);

static void BM_ShellReadMem(benchmark::State& state)
{
    NK_SHELL* sh = Sheet(40, 25);
    NK_MEM_BUF* buf = nk_write_mem(sh);
    for (auto _ : state) {
        void* back = nk_read_mem(buf);
        benchmark::DoNotOptimize(back);
        nk_free(&back);
    }
    nk_mem_buf_free(&buf);
    nk_free((void**)&sh);
}
BENCHMARK(BM_ShellReadMem)->Unit(benchmark::kMillisecond);

}  // namespace nk_shell_io_bench
