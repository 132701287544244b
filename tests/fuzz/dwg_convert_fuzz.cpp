// The DWG converter on any bytes: the reader's walk with the converter's
// entity callback, blocks followed through the transform stack, polylines
// and AME nodes decoded into export records counted by a callback. The
// first byte chooses the options. Any input must end in a result code,
// with nothing read or written out of bounds, nothing leaked and no
// endless nesting.
#include <cstdint>
#include <cstdlib>

#include "files/dwg_reader.h"
#include "files/hr_dwg.h"
#include "tests/fuzz/fuzz_support.h"

static int Count(intptr_t user_data, DwgExport* record)
{
    if (record->kind < 1 || record->kind > DWGX_END_GROUP)
        std::abort();
    ++*reinterpret_cast<long*>(user_data);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t choice = data[0];
    std::string path = zkfuzz::WriteScratch("in.dwg", data + 1, size - 1);
    DwgReader* reader = NewDwgReader();
    if (!reader)
        std::abort();
    int id = OpenDwgFile(reader, path.c_str());
    if (id < 0)
        std::abort();
    long records = 0;
    DwgConverterOptions o = {};
    o.tolerance = 1e-6;
    o.geometry_callback = Count;
    o.user_data = reinterpret_cast<intptr_t>(&records);
    o.include_frozen = choice & 1;
    o.include_off = (choice >> 1) & 1;
    o.keep_untransformed = (choice >> 2) & 1;
    o.convert_own_blocks = (choice >> 3) & 1;
    o.skip_ame = (choice >> 4) & 1;
    DwgConverter* cv = NewDwgConverter(&o);
    if (!cv)
        std::abort();
    ConvertDwgDrawing(cv, reader, id);
    if (cv->pline.reading || reader->entity_callback == CollectPolylineEntity)
        std::abort();  // a polyline left open past the walk
    DwgFile* f = FindDwgFile(reader, id);
    if (f && f->cursors)
        std::abort();  // a loop left a level on the stack
    FreeDwgConverter(&cv);
    FreeDwgReader(&reader);
    return 0;
}
