// pixel_pages.cpp: pictures in pages of their own between guard pages, and
// the few mappings kept when pictures are freed, so that a picture made
// again at the same size (a render's display window, a viewport's back
// buffer after a regeneration) reuses pages already in memory instead of
// taking a fault on every page of a fresh mapping.
#include <algorithm>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/surface.h"

namespace {

// Mappings kept for reuse: a handful of pictures' worth, so that memory a
// closed window held goes back to the system once more than that is free.
// The program's own top-level windows (the main window, the console, the
// toolboxes and dialogs around them) make six pictures or so at its start:
// a program started again in the same process (each test session) takes
// all of them back.
constexpr int kMaxSpares = 8;
constexpr size_t kMaxSpareBytes = (size_t)64 << 20;

struct Spare {
    void* map;
    size_t bytes;  // guard pages included
};

Spare spares[kMaxSpares];  // oldest first
int spare_count = 0;
size_t spare_bytes = 0;

// Mappings are kept by the process that first made a picture. A forked
// copy of it (the test suites run commands in forked copies) inherits none
// of them and keeps none: it maps and unmaps as it goes, writing no page of
// its own to keep a list that ends with it.
bool KeepsSpares()
{
    static const pid_t keeper = getpid();
    return getpid() == keeper;
}

size_t PageSize()
{
    static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    return page;
}

// A kept mapping of exactly bytes, taken off the list and inherited again
// by forked copies; null when none.
void* TakeSpare(size_t bytes)
{
    if (!KeepsSpares()) return nullptr;
    for (int i = spare_count - 1; i >= 0; --i) {
        if (spares[i].bytes != bytes) continue;
        void* map = spares[i].map;
        std::copy(spares + i + 1, spares + spare_count, spares + i);
        --spare_count;
        spare_bytes -= bytes;
        if (madvise(map, bytes, MADV_DOFORK) != 0) {
            munmap(map, bytes);
            return nullptr;
        }
        return map;
    }
    return nullptr;
}

// Keeps a freed mapping for reuse, giving back the oldest kept ones beyond
// the limits; a mapping larger than the whole allowance goes back at once.
void KeepSpare(void* map, size_t bytes)
{
    // A forked copy does not inherit the kept pages: the fork copies no page
    // table of theirs, and no copy shares pages it would write on reuse.
    if (!KeepsSpares() || bytes > kMaxSpareBytes || madvise(map, bytes, MADV_DONTFORK) != 0) {
        munmap(map, bytes);
        return;
    }
    while (spare_count > 0 && (spare_count == kMaxSpares || spare_bytes + bytes > kMaxSpareBytes)) {
        munmap(spares[0].map, spares[0].bytes);
        spare_bytes -= spares[0].bytes;
        std::copy(spares + 1, spares + spare_count, spares);
        --spare_count;
    }
    spares[spare_count++] = Spare{map, bytes};
    spare_bytes += bytes;
}

}  // namespace

bool ZkPixelPages::allocate(size_t count, uint32_t fill)
{
    const size_t page = PageSize();
    if (count == 0 || count > (SIZE_MAX - 3 * page) / sizeof(uint32_t)) return false;
    const size_t bytes = count * sizeof(uint32_t);
    const size_t inner = (bytes + page - 1) / page * page;
    void* map = TakeSpare(inner + 2 * page);
    const bool fresh = !map;
    if (fresh) {
        map = mmap(nullptr, inner + 2 * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) return false;
        if (mprotect((char*)map + page, inner, PROT_READ | PROT_WRITE) != 0) {
            munmap(map, inner + 2 * page);
            return false;
        }
    }
    release();
    map_ = map;
    map_bytes_ = inner + 2 * page;
    data_ = (uint32_t*)((char*)map + page + (inner - bytes));
    if (!fresh || fill != 0) std::fill(data_, data_ + count, fill);  // fresh pages read as zero
    return true;
}

void ZkPixelPages::release()
{
    if (map_) KeepSpare(map_, map_bytes_);
    map_ = nullptr;
    map_bytes_ = 0;
    data_ = nullptr;
}

void ZkPixelPages::swap(ZkPixelPages& o)
{
    std::swap(map_, o.map_);
    std::swap(map_bytes_, o.map_bytes_);
    std::swap(data_, o.data_);
}
