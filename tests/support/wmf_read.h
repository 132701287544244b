// wmf_read.h: a reader of Windows metafiles for the tests, written from
// the format's public description: the optional 22-byte placeable header,
// the 18-byte metafile header and the records (size in words, function,
// parameters). It checks what a writer must get right and hands back the
// records for the tests to look at.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zktest {

struct WmfRecord {
    uint16_t function = 0;
    std::vector<uint16_t> params;
    int16_t S(size_t i) const { return i < params.size() ? (int16_t)params[i] : 0; }
    uint32_t Color(size_t i) const  // a COLORREF at word i
    {
        return i + 1 < params.size() ? (uint32_t)params[i] | (uint32_t)params[i + 1] << 16 : 0;
    }
};

struct WmfFile {
    bool placeable = false;
    uint16_t placeable_words[11] = {};
    uint16_t type = 0, header_words = 0, version = 0, objects = 0, members = 0;
    uint32_t size_words = 0, max_record = 0;
    std::vector<WmfRecord> records;
    size_t bytes = 0;      // the whole file
    std::string error;     // empty when the file reads cleanly
};

inline std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    // Sized once from the file's length (a printed page at 600 dpi is tens
    // of megabytes), then read on in case the file was longer.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0) out.reserve(size_t(size));
        std::rewind(f);
    }
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

// Reads the file; error says what is wrong with it: records running past
// the end, sizes that do not add up to the file, no end record, a largest
// record that is not the largest.
inline WmfFile ReadWmf(const std::string& path)
{
    WmfFile w;
    const std::vector<uint8_t> b = ReadFileBytes(path);
    w.bytes = b.size();
    auto word = [&](size_t at) -> uint16_t { return (uint16_t)(b[at] | b[at + 1] << 8); };
    size_t at = 0;
    if (b.size() >= 22 && word(0) == 0xCDD7 && word(2) == 0x9AC6) {
        w.placeable = true;
        for (int i = 0; i < 11; i++) w.placeable_words[i] = word(2 * size_t(i));
        at = 22;
    }
    if (b.size() < at + 18) {
        w.error = "no metafile header";
        return w;
    }
    const size_t start = at;
    w.type = word(at);
    w.header_words = word(at + 2);
    w.version = word(at + 4);
    w.size_words = word(at + 6) | (uint32_t)word(at + 8) << 16;
    w.objects = word(at + 10);
    w.max_record = word(at + 12) | (uint32_t)word(at + 14) << 16;
    w.members = word(at + 16);
    at += 2 * size_t(w.header_words);
    uint32_t largest = 0;
    bool ended = false;
    while (at < b.size()) {
        if (b.size() - at < 6) {
            w.error = "a record's head runs past the end";
            return w;
        }
        const uint32_t size = word(at) | (uint32_t)word(at + 2) << 16;
        if (size < 3 || (b.size() - at) / 2 < size) {
            w.error = "a record's size runs past the end";
            return w;
        }
        WmfRecord r;
        r.function = word(at + 4);
        for (uint32_t i = 3; i < size; i++) r.params.push_back(word(at + 2 * size_t(i)));
        largest = largest > size ? largest : size;
        at += 2 * size_t(size);
        w.records.push_back(r);
        if (r.function == 0) {
            ended = true;
            break;
        }
    }
    if (!ended) w.error = "no end record";
    else if (at != b.size()) w.error = "bytes after the end record";
    else if ((b.size() - start) != 2 * size_t(w.size_words)) w.error = "the header's size is not the file's";
    else if (largest != w.max_record) w.error = "the header's largest record is wrong";
    return w;
}

}  // namespace zktest
