// Kernel objects read from chunks of the model file: any bytes give an
// object or a clean refusal without a leak; an object read is written
// again, and what is written reads back.
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

static int Quiet(const char*) { return 0; }
static void QuietReport(const char*, int, const char*) {}

// The first chunk of the file as a kernel object, or null.
static void* ReadFirst(FILE* f, int* rc)
{
    rewind(f);
    HR_ChunkHeader c;
    void* ob = nullptr;
    *rc = HR_BeginReadChunk(&c, f);
    if (*rc == HR_SUCCESS)
        *rc = HR_ReadNKObject(&c, 0, &ob);
    return ob;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (nk_init(), nk_set_print_fn(Quiet), HR_ErrorHook = QuietReport, true);
    (void)started;
    if (size > (1u << 20)) return 0;
    // A file, so that lengths are checked against what it holds.
    FILE* f = tmpfile();
    if (!f) return 0;
    if (size) fwrite(data, 1, size, f);
    int rc = 0;
    void* ob = ReadFirst(f, &rc);
    if (rc == HR_SUCCESS && ob) {
        nk_check(ob);
        FILE* g = tmpfile();
        if (g && HR_WriteNKObject(ob, g) == HR_SUCCESS) {
            void* back = ReadFirst(g, &rc);
            if (rc != HR_SUCCESS || !back) std::abort();  // what was written does not read
            nk_free(&back);
        }
        if (g) fclose(g);
    }
    nk_free(&ob);
    fclose(f);
    return 0;
}
