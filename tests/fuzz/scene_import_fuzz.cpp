// The imports that bring a drawing into the scene, on any bytes, inside the
// running program: IGES (reader, conversion and the scene's tidying),
// DWG (reader, converter and the front end's objects, booleans included)
// and Illustrator paths. The first byte chooses the import, the rest is the
// file. Any input must end in objects or a message, with nothing read out
// of bounds or leaked, and nested groups and inserts stopped by their
// budgets.
#include "files/files.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <string>

namespace {

struct Input {
    std::string path;
    int format;
};

void ReadInput(void* ctx)
{
    const Input* in = static_cast<const Input*>(ctx);
    IgesImportMemberBudget = 2000;
    DwgImportInsertBudget = 2000;
    typedef int (*Reader)(const char*);
    static const Reader readers[] = {ImportIGES, ReadDWGFile, ReadAIFile};
    readers[in->format % (sizeof readers / sizeof readers[0])](in->path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16) + 1) return 0;
    Input in = {zkfuzz::WriteScratch("input", data + 1, size - 1), data[0]};
    zkfuzz::RunInProgram(ReadInput, &in);
    return 0;
}
