// The mesh and exchange file readers on any bytes, inside the running
// program: the first byte chooses the reader, the rest is the file. Every
// count, length, index and number comes from the input, so any input must
// end in objects or a message, with nothing read out of bounds or leaked.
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
    typedef int (*Reader)(const char*);
    static const Reader readers[] = {ReadDXFFile,   Read3DSFile,   ReadRawFile,     OpenScene,
                                     ReadOldObject, ReadOldScene, ReadNkStreamFile};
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
