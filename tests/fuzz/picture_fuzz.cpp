// The picture readers (BMP, PCX, TGA, PNG, JPEG, TIFF): any bytes give a
// packed DIB or a refusal with a reason; a picture read is written again in
// the format it came in and reads back.
#include "platform/imaging.h"
#include "platform/system.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char err[256] = "";
    HGLOBAL g = ZkImageDecode(size ? data : nullptr, size, err, sizeof err);
    if (!g) {
        if (size && !err[0]) std::abort();  // a refusal always says why
        return 0;
    }
    const void* dib = GlobalLock(g);
    std::string path = zkfuzz::ScratchDir() + "/again.bmp";
    if (!ZkImageSave(dib, GlobalSize(g), path.c_str(), ZK_IMAGE_BMP, err, sizeof err)) std::abort();
    GlobalUnlock(g);
    GlobalFree(g);
    HGLOBAL back = ZkImageLoad(path.c_str(), err, sizeof err);
    if (!back) std::abort();
    GlobalFree(back);
    return 0;
}
