// nkstream.cpp: ".nk" files: kernel objects one after the other in the
// kernel's own object stream, with no scene data.
#include <cstdio>

#include "app/app.h"
#include "display/display.h"
#include "files/files.h"
#include "platform/safefile.h"
#include "kernel/nk.h"

// Whether NewNkObject takes the object whatever its result: it replaces a
// spline, a surface and a shell of one face by new objects.
static bool taken_by_new(void* ob)
{
    const int id = nk_ob_rec(ob);
    return id == NK_SPLINE_ID || id == NK_SURFACE_ID || (id == NK_SHELL_ID && nk_count(ob) == 1);
}

int ReadNkStreamFile(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f) return 0;
    // The end of the file and a damaged object end the read alike; only a
    // damaged (or cut) one has taken bytes before it gave up.
    for (;;) {
        const long start = ftell(f);
        void* ob = nk_read(f);
        if (!ob) {
            if (ftell(f) != start)
                ConsolePrint("The file %s is damaged or cut short; the objects before the damage "
                             "were read.\n",
                             path);
            break;
        }
        const bool taken = taken_by_new(ob);
        if (Header* h = NewNkObject(ob))
            LinkReadObject(h);
        else if (!taken)
            nk_free(&ob);
    }
    UpdateDisplay();
    fclose(f);
    return 1;
}

int WriteNkStreamFile(const char* path, int selected_only)
{
    static const char kFailed[] = "Unable to write NK file %s";
    if (!CheckSomethingToWrite(path, selected_only, HasNkObject, "NK", kNkKinds))
        return 0;
    SafeFile sf;
    if (!BeginFileWrite(&sf, path, "wb", kFailed)) return 0;
    FILE* f = sf.file;
    for (Header* h = FirstHeader; h; h = h->next) {
        if (!IsExportCandidate(h, selected_only)) continue;
        if (void* ob = GetHeaderNkObject(h)) nk_write(ob, f);
    }
    return FinishFileWrite(&sf, path, kFailed);
}
