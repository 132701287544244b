// The display core's pictures from outside: a BMP file and a CF_DIB block
// on the clipboard. Any bytes give a sound picture or a refusal; a picture
// taken is read pixel by pixel, converted and written again.
#include "display/display.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

static void Exercise(DIB* dib)
{
    if (!dib) return;
    int w = GetDIBWidth(dib), h = GetDIBHeight(dib);
    uint8_t r, g, b;
    for (int y = 0; y < h; y += 1 + h / 8)
        for (int x = 0; x < w; x += 1 + w / 8) GetDIBPixel(dib, x, y, &r, &g, &b);
    DIB* wide = ConvertDIBTo24(dib);
    std::free(wide);
    std::string path = zkfuzz::ScratchDir() + "/again.bmp";
    if (GetDIBTotalSize(dib) < (1 << 24) && WriteBMPFile(dib, path.c_str())) {
        DIB* back = ReadBMPFile(path.c_str());
        if (!back) std::abort();  // a picture written cannot be read
        std::free(back);
    }
    std::free(dib);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (ZkAutoReset(), true);
    (void)started;
    std::string path = zkfuzz::WriteScratch("in.bmp", data, size);
    DIB info;
    ReadBMPInfoHeader(path.c_str(), &info);
    Exercise(ReadBMPFile(path.c_str()));

    IsSoundDIB(size ? data : nullptr, size);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return 0;
    if (size) std::memcpy(GlobalLock(block), data, size), GlobalUnlock(block);
    if (!OpenClipboard(nullptr)) std::abort();
    EmptyClipboard();
    if (!SetClipboardData(CF_DIB, block)) GlobalFree(block);
    CloseClipboard();
    Exercise(PasteDIBFromClipboard());
    return 0;
}
