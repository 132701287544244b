// Illustrator text read from memory: any bytes give curves or nothing;
// every curve handed over is checked and freed.
#include "files/files.h"
#include "kernel/nk.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

static int Quiet(const char*) { return 0; }

static int TakeCurve(NK_CURVE* crv, void*)
{
    nk_check(crv);
    nk_free((void**)&crv);
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (nk_init(), nk_set_print_fn(Quiet), true);
    (void)started;
    if (size > (1u << 20)) return 0;
    FILE* f = tmpfile();
    if (!f) return 0;
    if (size) fwrite(data, 1, size, f);
    rewind(f);
    ImportAIPaths(f, TakeCurve, nullptr);
    fclose(f);
    return 0;
}
