// The kernel's object stream read from memory: any bytes give an object or
// a clean refusal; an object read is checked and compared with itself, and
// what it writes reads back.
#include "kernel/nk.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

static int Quiet(const char*) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (nk_init(), nk_set_print_fn(Quiet), true);
    (void)started;
    if (size > (1u << 20)) return 0;
    // Exactly the input's bytes, so a read past its length is caught.
    std::vector<unsigned char> bytes(data, data + size);
    NK_MEM_BUF buf = {(int32_t)size, size ? bytes.data() : nullptr};
    void* ob = nk_read_mem(&buf);
    if (!ob) return 0;
    nk_check(ob);
    NK_MEM_BUF* again = nk_write_mem(ob);
    if (again) {
        void* back = nk_read_mem(again);
        if (!back) std::abort();  // the kernel cannot read what it wrote
        nk_compare(ob, back);  // values read may be NaN: no equality asked
        nk_free(&back);
        nk_mem_buf_free(&again);
    }
    nk_free(&ob);
    return 0;
}
