// dibfile.cpp: the program's own reader and writer of uncompressed BMP
// files. The reader believes nothing in the file: every size, offset,
// colour count and bit depth is checked against the file's length before a
// byte is placed.
#include "display/display.h"
#include "platform/safefile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

static void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Reads the 14-byte file header and the 40-byte info header. 1 when both
// are whole, the type is "BM" and the info header's size is 40.
static int ReadHeaders(FILE* f, uint8_t* filehdr, DIB* info)
{
    if (std::fread(filehdr, 1, 14, f) != 14 || filehdr[0] != 0x42 || filehdr[1] != 0x4D)
        return 0;
    uint8_t raw[40];
    if (std::fread(raw, 1, 40, f) != 40 || ReadU32(raw) != 40)
        return 0;
    std::memcpy(info, raw, 40);
    return 1;
}

int ReadBMPInfoHeader(const char* path, DIB* out)
{
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return 0;
    uint8_t filehdr[14];
    DIB info;
    const int ok = ReadHeaders(f, filehdr, &info);
    std::fclose(f);
    if (ok)
        *out = info;
    return ok;
}

static DIB* Refuse(FILE* f, DIB* block, const char* path, const char* why)
{
    ConsolePrint("ReadBMPFile: %s is not a readable BMP file (%s)\n", path, why);
    std::free(block);
    std::fclose(f);
    return nullptr;
}

DIB* ReadBMPFile(const char* path)
{
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return nullptr;
    if (std::fseek(f, 0, SEEK_END) != 0)
        return Refuse(f, nullptr, path, "cannot seek");
    const long filesize = std::ftell(f);
    std::rewind(f);
    uint8_t filehdr[14];
    DIB h;
    if (filesize < 54 || !ReadHeaders(f, filehdr, &h))
        return Refuse(f, nullptr, path, "bad header");
    const int bc = h.biBitCount;
    if (h.biWidth <= 0 || h.biHeight <= 0 || h.biPlanes != 1)
        return Refuse(f, nullptr, path, "bad picture size");
    if (h.biCompression != 0)
        return Refuse(f, nullptr, path, "compressed");
    if (bc != 1 && bc != 4 && bc != 8 && bc != 24)
        return Refuse(f, nullptr, path, "unsupported bit depth");

    // Colour count: biClrUsed, or the full count for the bit count; never
    // more than the bit count can address (a 24-bit picture may carry an
    // advisory table of up to 256 entries).
    const int64_t full = bc == 24 ? 0 : (int64_t(1) << bc);
    const int64_t limit = bc == 24 ? 256 : full;
    if (h.biClrUsed > limit)
        return Refuse(f, nullptr, path, "bad colour count");
    if (h.biClrUsed == 0)
        h.biClrUsed = uint32_t(full);
    const int64_t table = int64_t(h.biClrUsed) * 4;
    const int64_t stride = ((int64_t(h.biWidth) * bc + 31) / 32) * 4;
    // The pixels read are always the rows the header describes; a larger
    // biSizeImage in the file must not make us read past the block. The
    // height is compared before multiplying: stride x height of a huge
    // width and height would pass the range of a 64-bit integer.
    if (int64_t(h.biHeight) > int64_t(filesize) / stride)
        return Refuse(f, nullptr, path, "file too short for its picture");
    const int64_t image = stride * int64_t(h.biHeight);
    const int64_t total = 40 + table + image;
    // Picture sizes are reported as int: a larger block cannot be handled.
    if (total > INT32_MAX)
        return Refuse(f, nullptr, path, "picture too large");
    h.biSizeImage = uint32_t(image);

    auto* dib = static_cast<DIB*>(std::calloc(1, size_t(total)));
    if (!dib)
        return Refuse(f, nullptr, path, "out of memory");
    *dib = h;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(dib);
    if (table > 0 && std::fread(bytes + 40, 1, size_t(table), f) != size_t(table))
        return Refuse(f, dib, path, "colour table cut short");
    const uint32_t offset = ReadU32(filehdr + 10);
    if (offset != 0) {
        if (int64_t(offset) < 54 + table || int64_t(offset) + image > int64_t(filesize))
            return Refuse(f, dib, path, "bad pixel offset");
        if (std::fseek(f, long(offset), SEEK_SET) != 0)
            return Refuse(f, dib, path, "bad pixel offset");
    }
    if (std::fread(bytes + 40 + table, 1, size_t(image), f) != size_t(image))
        return Refuse(f, dib, path, "pixels cut short");
    std::fclose(f);
    return dib;
}

int WriteBMPFile(DIB* dib, const char* path)
{
    if (!dib || dib->biSize != 40 || !path)
        return 0;
    dib->biSizeImage = uint32_t(GetDIBImageSize(dib));
    const int total = GetDIBTotalSize(dib);
    uint8_t filehdr[14] = {0x42, 0x4D};
    PutU32(filehdr + 2, uint32_t(total + 14));
    PutU32(filehdr + 10, uint32_t(54 + GetDIBColorTableSize(dib)));
    // Through a temporary: a failed write leaves the old file as it was and
    // removes nothing but what it made.
    SafeFile sf;
    if (!SafeFileOpen(&sf, path, "wb"))
        return 0;
    std::fwrite(filehdr, 1, 14, sf.file);
    std::fwrite(dib, 1, size_t(total), sf.file);
    return SafeFileCommit(&sf);
}
