// The IGES reader on any bytes: Begin, then every directory entry's entity,
// then End. Every count, pointer and length comes from the input, so any
// input must end in a result code with nothing read or written out of bounds.
#include "src/hr/hr.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    FILE* file = zkfuzz::TempFileOf(data, size);
    if (!file)
        return 0;
    HR_IGESRFile f = {};
    f.pFile = file;
    if (HR_IGESR_Begin(&f) == 0) {
        for (int i = 0; i < f.DE_count; i++) {
            HR_IGESEntity* e = nullptr;
            HR_IGESR_GetEntity(&f, &f.directory[i], &e);
        }
    }
    HR_IGESR_End(&f);
    std::fclose(file);
    return 0;
}
