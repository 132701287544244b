// Speed of the chunked geometry file: the CRC-16 over a 1 MB block (the
// figure to hold is at least 300 MB/s), and 100,000 small chunks written
// and read back through a file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "src/hr/hr.h"

namespace hr_io_bench {

namespace {

void BM_CRC16(benchmark::State& state)
{
    std::vector<unsigned char> data(1 << 20);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (unsigned char)(i * 2654435761u >> 13);
    int crc = 1;
    for (auto _ : state) {
        crc = HR_CRC16(crc, data.size(), data.data());
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_CRC16);

// Each chunk: a long chunk holding an int, a double and a short inner chunk.
void BM_SmallChunks(benchmark::State& state)
{
    const int count = 100000;
    for (auto _ : state) {
        FILE* f = tmpfile();
        for (int i = 0; i < count; i++) {
            HR_ChunkHeader h, inner;
            HR_BeginWriteChunk(0x00100001, 0, &h, f);
            HR_WriteInt(i, &h);
            HR_WriteDouble(i * 0.5, &h);
            HR_BeginWriteChunk(0xA0000001, i, &inner, f);
            HR_EndWriteChunk(&h);
        }
        rewind(f);
        long sum = 0;
        HR_ChunkHeader h, inner;
        while (HR_BeginReadChunk(&h, f) == HR_SUCCESS) {
            int32_t n = 0;
            double d = 0;
            HR_ReadInt(&n, &h);
            HR_ReadDouble(&d, &h);
            HR_BeginReadInnerChunk(&h, &inner);
            sum += n + inner.length;
        }
        benchmark::DoNotOptimize(sum);
        fclose(f);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_SmallChunks)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace hr_io_bench
