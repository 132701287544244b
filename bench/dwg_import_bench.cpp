// Speed of the DWG converter: a drawing of 100,000 entities (lines with
// and without thickness, circles, arcs, solids, closed polylines of 10
// vertices with a bulge, and INSERTs of a block of four lines) converted
// to toolkit records through a counting geometry callback. The figure to
// aim for is 500,000 entities a second, counting those read inside blocks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "files/dwg_reader.h"
#include "files/dwg_writer.h"
#include "files/hr_dwg.h"
#include "bench/dwg_bench_file.h"

namespace dwg_import_bench {

namespace {

int CountRecord(intptr_t user_data, DwgExport*)
{
    ++*reinterpret_cast<long*>(user_data);
    return 0;
}

dwgw::Drawing Drawing()
{
    dwgw::Drawing d = dwg_bench_file::NewDrawing();
    dwgw::Block b;
    b.name = "B";
    b.entities.push_back(dwgw::BlockStart(0, 0));
    for (int i = 0; i < 4; i++) b.entities.push_back(dwgw::Line(i, 0, 0, i, 1, 0));
    b.entities.push_back(dwgw::Endblk());
    d.blocks.push_back(b);
    // Groups of 50: 10 lines, 5 thick lines, 8 circles, 8 arcs, 4 solids,
    // one closed polyline (12 entities) and 3 INSERTs.
    while (d.entities.size() < 100000) {
        for (int i = 0; i < 15; i++) {
            dwgw::Ent e = dwgw::Line(i, 0, 0, i, 1, 1);
            if (i >= 10) {
                e.flags |= 0x08;
                e.thickness = 2;
            }
            d.entities.push_back(e);
        }
        for (int i = 0; i < 8; i++) {
            dwgw::Ent c;
            c.type = DWG_CIRCLE;
            c.body.pt(i, i).f64(1 + i);
            d.entities.push_back(c);
        }
        for (int i = 0; i < 8; i++) d.entities.push_back(dwgw::Arc(i, i, 1, 0, 1.5));
        for (int i = 0; i < 4; i++) {
            dwgw::Ent s;
            s.type = DWG_SOLID;
            s.body.pt(i, 0).pt(i + 1, 0).pt(i, 1).pt(i + 1, 1);
            d.entities.push_back(s);
        }
        dwgw::Ent p = dwgw::Polyline(0x1);
        p.body.u8(1);
        d.entities.push_back(p);
        for (int i = 0; i < 10; i++) {
            dwgw::Ent v = dwgw::Vertex(i, (i % 2) * 0.5);
            if (i == 3) {
                v.opts = 0x4;
                v.body.f64(0.5);
            }
            d.entities.push_back(v);
        }
        d.entities.push_back(dwgw::Seqend());
        for (int i = 0; i < 3; i++) d.entities.push_back(dwgw::Insert(0, i, 5));
    }
    return d;
}

void BM_DwgConvertEntities(benchmark::State& state)
{
    static const std::string path = dwg_bench_file::Write(Drawing(), "zelko_dwg_import_bench.dwg");
    dwg_bench_file::TimeReads(state, "the drawing did not convert", [&](DwgReader* reader) {
        int id = OpenDwgFile(reader, path.c_str());
        long records = 0;
        DwgConverterOptions o = {};
        o.tolerance = 1e-6;
        o.geometry_callback = CountRecord;
        o.user_data = reinterpret_cast<intptr_t>(&records);
        DwgConverter* cv = NewDwgConverter(&o);
        const long n = ConvertDwgDrawing(cv, reader, id) != 0 ? -1L : long(cv->entity_count);
        benchmark::DoNotOptimize(records);
        FreeDwgConverter(&cv);
        return n;
    });
}
BENCHMARK(BM_DwgConvertEntities)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace dwg_import_bench
