// Speed of the DWG reader: a drawing of 100,000 entities in the entity
// section (lines, arcs, texts, polylines of 10 vertices, and INSERTs of a
// block nested three deep, each expanded through ReadDwgBlock) read
// through a counting callback. The figure to aim for is 2 million entities
// a second, counting those read inside blocks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "files/dwg_reader.h"
#include "files/dwg_writer.h"
#include "bench/dwg_bench_file.h"

namespace dwg_read_bench {

namespace {

struct Count {
    long entities = 0;
};

int CountEntity(DwgEntityCall* call)
{
    reinterpret_cast<Count*>(call->user_data)->entities++;
    if (call->entity->type == DWG_INSERT)
        return ReadDwgBlock(call->file->reader, call->file->id, call->entity->insert.block_index, 0);
    return 0;
}

// Blocks 0 .. 2: block 0 holds four lines, block k + 1 inserts block k.
dwgw::Drawing Drawing()
{
    dwgw::Drawing d = dwg_bench_file::NewDrawing();
    for (int k = 0; k < 3; k++) {
        dwgw::Block b;
        b.name = "B" + std::to_string(k);
        b.entities.push_back(dwgw::BlockStart(0, 0));
        if (k == 0)
            for (int i = 0; i < 4; i++) b.entities.push_back(dwgw::Line(i, 0, 0, i, 1, 0));
        else
            b.entities.push_back(dwgw::Insert(k - 1, 1, 1));
        b.entities.push_back(dwgw::Endblk());
        d.blocks.push_back(b);
    }
    // Groups of 50: 12 lines, 12 arcs, 12 texts, one polyline (12
    // entities) and 2 INSERTs.
    while (d.entities.size() < 100000) {
        for (int i = 0; i < 12; i++) d.entities.push_back(dwgw::Line(i, 0, 0, i, 1, 1));
        for (int i = 0; i < 12; i++) d.entities.push_back(dwgw::Arc(i, i, 1, 0, 1.5));
        for (int i = 0; i < 12; i++) d.entities.push_back(dwgw::Text(i, 0, 2.5, "LABEL"));
        d.entities.push_back(dwgw::Polyline());
        for (int i = 0; i < 10; i++) d.entities.push_back(dwgw::Vertex(i, i * 0.5));
        d.entities.push_back(dwgw::Seqend());
        d.entities.push_back(dwgw::Insert(2, 0, 0));
        d.entities.push_back(dwgw::Insert(2, 5, 5));
    }
    return d;
}

void BM_DwgReadEntities(benchmark::State& state)
{
    static const std::string path = dwg_bench_file::Write(Drawing(), "zelko_dwg_bench.dwg");
    dwg_bench_file::TimeReads(state, "the drawing did not read", [&](DwgReader* reader) {
        Count count;
        SetDwgEntityCallback(reader, CountEntity);
        SetDwgUserData(reader, reinterpret_cast<intptr_t>(&count));
        int id = OpenDwgFile(reader, path.c_str());
        if (ReadDwgHeaderAndTables(reader, id) != 0 ||
            ReadDwgEntities(reader, id) != DWG_END_OF_ENTITIES)
            return -1L;
        return count.entities;
    });
}
BENCHMARK(BM_DwgReadEntities)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace dwg_read_bench
