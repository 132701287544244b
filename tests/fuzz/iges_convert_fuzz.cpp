// The IGES reader and the conversion of every directory entry into kernel
// objects on any bytes: composites, rails, trimmed surfaces, groups and
// subfigures built from whatever the file claims. Every object handed over
// must check and free cleanly; nothing may be read or written out of
// bounds, leaked, or expanded past the file's member budget.
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

static int Quiet(const char*) { return 0; }
static void Silent(const char*, int, const char*) {}

static int Take(HR_IGESRFile*, void* user, HR_IGESDirEntry*, HR_IGESDirEntry*, int,
                const double*, void* ob)
{
    if (ob) {
        nk_check(ob);
        nk_free(&ob);
        ++*static_cast<long*>(user);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (nk_init(), nk_set_print_fn(Quiet), HR_ErrorHook = Silent,
                           HR_WarningHook = Silent, true);
    (void)started;
    if (size > (1u << 16))
        return 0;
    FILE* file = zkfuzz::TempFileOf(data, size);
    if (!file)
        return 0;
    HR_IGESRFile f = {};
    f.pFile = file;
    f.member_budget = 2000;
    long objects = 0;
    if (HR_IGESR_Begin(&f) == 0)
        for (int i = 0; i < f.DE_count; i++)
            if (HR_ConvertIGESEntityToNK(&f, &f.directory[i], &objects, Take) == HR_CANCEL)
                break;
    if (f.members_converted > 2001)
        std::abort();  // past the budget
    HR_IGESR_End(&f);
    std::fclose(file);
    return 0;
}
