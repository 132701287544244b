// The DWG reader on any bytes: the header, every table, the entity section
// and every block definition, INSERTs expanded through ReadDwgBlock as the
// converter does. Every count, length and offset comes from the input, so
// any input must end in a result code, with nothing read or written out of
// bounds, nothing leaked and no endless nesting.
#include "files/dwg_reader.h"

#include <cstdint>
#include <cstdlib>

#include "tests/fuzz/fuzz_support.h"

static int Expand(DwgEntityCall* call)
{
    if (call->entity->type != DWG_INSERT)
        return 0;
    return ReadDwgBlock(call->file->reader, call->file->id, call->entity->insert.block_index,
                        call->entity->layer);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::string path = zkfuzz::WriteScratch("in.dwg", data, size);
    DwgReader* reader = NewDwgReader();
    if (!reader)
        std::abort();
    SetDwgEntityCallback(reader, Expand);
    int id = OpenDwgFile(reader, path.c_str());
    if (id < 0)
        std::abort();
    ReadDwgHeaderAndTables(reader, id);
    reader->error = 0;
    if (IsDwgHeaderRead(reader, id) == DWG_YES) {
        LoadDwgTable(reader, id, DWG_TABLE_VIEWPORTENT);
        reader->error = 0;
        ReadDwgEntities(reader, id);
        int blocks = GetDwgTableCount(reader, id, DWG_TABLE_BLOCK);
        for (int b = 0; b < blocks && b < 64; b++) {
            ReadDwgBlock(reader, id, b, 0);
            reader->error = 0;
        }
        DwgVport* vp;
        GetDwgActiveViewport(reader, id, &vp);
        DwgBlockListEntry* list = nullptr;
        int count = 0;
        if (ListDwgBlocks(reader, id, &list, &count) == 0)
            DwgFree(list);
        if (FindDwgFile(reader, id)->cursors)
            std::abort();  // a loop left a level on the stack
    }
    FreeDwgReader(&reader);
    return 0;
}
