// dwg_bench_file.h: what the DWG benchmarks share: their drawings, written
// once per run to the temporary folder, and the timed loop that opens a new
// reader for each pass.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "files/dwg_reader.h"
#include "files/dwg_writer.h"

namespace dwg_bench_file {

// An empty drawing with layer "0".
inline dwgw::Drawing NewDrawing()
{
    dwgw::Drawing d;
    d.tables[DWG_TABLE_LAYER] = {dwgw::Layer("0")};
    return d;
}

// Writes d as `name` in the temporary folder; its path.
inline std::string Write(dwgw::Drawing d, const char* name)
{
    std::string path = std::string(P_tmpdir) + "/" + name;
    dwgw::WriteFile(path, d.Build());
    return path;
}

// Times body(reader) on a new reader per pass (freed after it); body gives
// the entities it handled, or -1 to stop with the message `failed`.
template <class Body>
void TimeReads(benchmark::State& state, const char* failed, Body body)
{
    long total = 0;
    for (auto _ : state) {
        DwgReader* reader = NewDwgReader();
        const long n = body(reader);
        FreeDwgReader(&reader);
        if (n < 0) {
            state.SkipWithError(failed);
            break;
        }
        total += n;
    }
    state.SetItemsProcessed(total);
}

}  // namespace dwg_bench_file
