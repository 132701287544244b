// The chunked geometry file: chunk bytes as written, the CRC-16, the file
// header, and files that are cut short, damaged or foreign.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hr/hr_capture.h"

namespace HR_IO_test {

namespace {

typedef std::vector<unsigned char> Bytes;

// Takes the current position as the size, so the stream must stand at its end when this is called.
Bytes FileBytes(FILE* f)
{
    // A stream must be flushed or repositioned between writing and reading.
    fflush(f);
    long end = ftell(f);
    // ftell gives -1 on failure, which becomes an empty result instead of a huge size.
    Bytes b(size_t(end > 0 ? end : 0));
    rewind(f);
    if (!b.empty()) {
        EXPECT_EQ(fread(b.data(), 1, b.size(), f), b.size());
    }
    // Puts the stream back at its end, so that a test can look at the bytes and then go on
    // writing.
    fseek(f, end, SEEK_SET);
    return b;
}

// A read-only stream holding the bytes.
FILE* FileOf(const Bytes& b)
{
    FILE* f = tmpfile();
    if (!b.empty()) fwrite(b.data(), 1, b.size(), f);
    rewind(f);
    return f;
}

// Spells out the low-byte-first order by shifts, so the expected bytes do not depend on the host.
// Le(0x80400025) is 25 00 40 80.
Bytes Le(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The bytes without the terminating zero. The text must not hold a zero byte, as strlen would stop
// there.
Bytes Text(const char* s)
{
    return Bytes(s, s + strlen(s));
}

// A long chunk of `data`, with the CRC when asked.
Bytes WriteChunk(uint32_t typecode, const char* data, bool crc)
{
    FILE* f = tmpfile();
    HR_ChunkHeader h;
    EXPECT_EQ(HR_BeginWriteChunk(typecode, 0, &h, f), HR_SUCCESS);
    // Started after the header is written: the check value covers the data, not the typecode or
    // the length.
    if (crc) {
        EXPECT_EQ(HR_BeginChunkCRC(&h), HR_SUCCESS);
    }
    EXPECT_EQ(HR_WriteBytes(int(strlen(data)), data, &h), HR_SUCCESS);
    if (crc) {
        EXPECT_EQ(HR_WriteChunkCRC(&h), HR_SUCCESS);
    }
    // Comes after the CRC, so the length stored in the header includes its two bytes: 9 characters
    // give 11.
    EXPECT_EQ(HR_EndWriteChunk(&h), HR_SUCCESS);
    Bytes b = FileBytes(f);
    fclose(f);
    return b;
}

// Reads the chunk back through its CRC: the code of HR_ReadChunkCRC.
int ReadCrcChunk(const Bytes& b, std::string* data)
{
    FILE* f = FileOf(b);
    HR_ChunkHeader h;
    int rc = HR_BeginReadChunk(&h, f);
    if (rc == HR_SUCCESS) {
        // The CRC has to be running before the data is read, or the comparison at the end would
        // miss those bytes.
        HR_BeginChunkCRC(&h);
        // The last two bytes of the chunk are the check value. The chunk must therefore hold at
        // least 2 bytes, which every chunk written with a CRC does.
        std::string s(size_t(h.length - 2), '\0');
        rc = HR_ReadBytes(h.length - 2, s.data(), &h);
        if (rc == HR_SUCCESS) rc = HR_ReadChunkCRC(&h);
        *data = s;
    }
    fclose(f);
    return rc;
}

}  // namespace

TEST(HR_IO, CrcValues) {
    // The direct CRC with start value 0x1021 equals the augmented register
    // started at 1; the table's known entries hold.
    EXPECT_EQ(HR_CRC16(HR_CRC16(1, 9, "123456789"), 2, "\0\0"), 0x5E86);
    // Sixteen zero bits push the starting 1 out of the top of the register once, which leaves just
    // the polynomial 0x1021.
    EXPECT_EQ(HR_CRC16(1, 2, "\0\0"), 0x1021);
    // Data followed by its check value leave the register at 0.
    EXPECT_EQ(HR_CRC16(1, 11, "123456789\x5E\x86"), 0);
}

TEST(HR_IO, LongChunksAsWritten) {
    EXPECT_EQ(WriteChunk(0x00100001, "123456789", true),
              Cat({Le(0x00100001), Le(11), Text("123456789"), {0x5E, 0x86}}));
    // An empty chunk with a CRC still has length 2, and its check value is the 0x1021 worked out
    // in CrcValues.
    EXPECT_EQ(WriteChunk(7, "", true), Cat({Le(7), Le(2), {0x10, 0x21}}));
    EXPECT_EQ(WriteChunk(7, "", false), Cat({Le(7), Le(0)}));

    FILE* f = tmpfile();
    HR_ChunkHeader h;
    // The top bit of the typecode makes this a short chunk: the length field holds the value -3
    // itself, the chunk is those 8 bytes, and no end call follows.
    ASSERT_EQ(HR_BeginWriteChunk(0x80400025, -3, &h, f), HR_SUCCESS);
    EXPECT_EQ(FileBytes(f), Cat({Le(0x80400025), Le(uint32_t(-3))}));
    fclose(f);
}

TEST(HR_IO, CrcDetectsChangedData) {
    Bytes b = WriteChunk(5, "123456789", true);
    std::string data;
    EXPECT_EQ(ReadCrcChunk(b, &data), HR_SUCCESS);
    EXPECT_EQ(data, "123456789");
    // Starts past the 8 header bytes, since a damaged length would fail in another way. The loop
    // covers the nine data bytes and both CRC bytes.
    for (size_t i = 8; i < b.size(); i++) {
        Bytes changed = b;
        changed[i] ^= 0x04;
        EXPECT_EQ(ReadCrcChunk(changed, &data), HR_CRC_FAILED) << "byte " << i;
    }
}

TEST(HR_IO, StringsAndNumbers) {
    FILE* f = tmpfile();
    // Only the file is set, so the header serves as a plain handle on the stream, with no chunk
    // around the values.
    HR_ChunkHeader h = {};
    h.file = f;
    EXPECT_EQ(HR_WriteString(nullptr, &h), HR_SUCCESS);
    EXPECT_EQ(HR_WriteString("", &h), HR_SUCCESS);
    // A null string and an empty one are written alike, as a bare length of 0: twice four bytes.
    EXPECT_EQ(FileBytes(f), Bytes(8, 0));
    EXPECT_EQ(HR_WriteString("Walls", &h), HR_SUCCESS);
    EXPECT_EQ(HR_WriteDouble(-2.5, &h), HR_SUCCESS);
    EXPECT_EQ(HR_WriteInt(-7, &h), HR_SUCCESS);
    Bytes b = FileBytes(f);
    // Four bytes of length and five characters, with no terminator in the file.
    EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 17), Cat({Le(5), Text("Walls")}));
    // -2.5 is 0xC004000000000000, stored low byte first.
    EXPECT_EQ(Bytes(b.begin() + 17, b.begin() + 25), Bytes({0, 0, 0, 0, 0, 0, 0x04, 0xC0}));

    rewind(f);
    int32_t n = -1;
    // Zero-filled, so the five characters read below are followed by a terminator whatever the
    // reader does.
    char text[8] = {};
    double d = 0;
    // The null and the empty string both read back as length 0, and reading 0 characters must
    // succeed.
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(HR_ReadInt(&n, &h), HR_SUCCESS);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(HR_ReadChars(n, text, &h), HR_SUCCESS);
    }
    EXPECT_EQ(HR_ReadInt(&n, &h), HR_SUCCESS);
    EXPECT_EQ(HR_ReadChars(n, text, &h), HR_SUCCESS);
    EXPECT_STREQ(text, "Walls");
    EXPECT_EQ(HR_ReadDouble(&d, &h), HR_SUCCESS);
    EXPECT_EQ(d, -2.5);
    EXPECT_EQ(HR_ReadInt(&n, &h), HR_SUCCESS);
    EXPECT_EQ(n, -7);
    // At the clean end a word gives the end of the file, any other read a
    // failure.
    EXPECT_EQ(HR_ReadInt(&n, &h), HR_END_OF_FILE);
    EXPECT_EQ(HR_ReadBytes(3, text, &h), HR_UNABLE_TO_READ);
    fclose(f);
}

// Nested chunks: the outer length counts the inner chunks; an inner
// handle's bytes do not feed the outer CRC; inner reads stop at the
// container's end.
TEST(HR_IO, NestedChunks) {
    FILE* f = tmpfile();
    HR_ChunkHeader outer, inner, mark;
    ASSERT_EQ(HR_BeginWriteChunk(0x00400010, 0, &outer, f), HR_SUCCESS);
    HR_BeginChunkCRC(&outer);
    HR_WriteBytes(3, "abc", &outer);
    HR_BeginWriteChunk(0x00400011, 0, &inner, f);
    HR_WriteString("Default", &inner);
    HR_EndWriteChunk(&inner);
    // A short chunk: its 8 header bytes are all there is, so it gets no end call of its own.
    HR_BeginWriteChunk(TCODE_END_MARK, 0, &mark, f);
    // Has to come before the outer chunk is ended, so that the two CRC bytes fall inside its
    // length.
    EXPECT_EQ(HR_WriteChunkCRC(&outer), HR_SUCCESS);
    ASSERT_EQ(HR_EndWriteChunk(&outer), HR_SUCCESS);
    // 3 for "abc", 8 for the inner header, 11 for the inner data, 8 for the end mark and 2 for the
    // CRC.
    EXPECT_EQ(outer.length, 3 + 8 + 11 + 8 + 2);
    // A length of 4 bytes and the 7 characters of "Default".
    EXPECT_EQ(inner.length, 11);
    Bytes b = FileBytes(f);
    fclose(f);
    // The check value is stored high byte first, unlike the numbers, and here covers "abc" alone.
    EXPECT_EQ(HR_CRC16(HR_CRC16(1, 3, "abc"), 2, "\0\0"), (b[b.size() - 2] << 8) | b.back());

    f = FileOf(b);
    ASSERT_EQ(HR_BeginReadChunk(&outer, f), HR_SUCCESS);
    EXPECT_EQ(outer.typecode, 0x00400010u);
    EXPECT_EQ(HR_SkipBytes(3, &outer), HR_SUCCESS);
    ASSERT_EQ(HR_BeginReadInnerChunk(&outer, &inner), HR_SUCCESS);
    EXPECT_EQ(inner.length, 11);
    // Reading or skipping beyond the inner chunk's end fails.
    char buf[16];
    EXPECT_EQ(HR_ReadBytes(12, buf, &inner), HR_UNABLE_TO_READ);
    EXPECT_EQ(HR_SkipBytes(12, &inner), HR_UNABLE_TO_SEEK);
    // The skip must land on the chunk's end even after the two refused calls, or the end mark
    // would not be found next.
    EXPECT_EQ(HR_SkipChunk(&inner), HR_SUCCESS);
    ASSERT_EQ(HR_BeginReadInnerChunk(&outer, &mark), HR_SUCCESS);
    EXPECT_EQ(mark.typecode, TCODE_END_MARK);
    EXPECT_EQ(HR_SkipChunk(&mark), HR_SUCCESS);  // short: nothing to skip
    // Two CRC bytes are left: too few for a chunk header.
    EXPECT_EQ(HR_BeginReadInnerChunk(&outer, &inner), HR_UNABLE_TO_READ);
    // With the CRC bytes passed, the outer chunk is used up, and asking it for another chunk now
    // gives the end of the file instead of a failure. The outer chunk is also the whole file, so
    // the plain read below agrees.
    EXPECT_EQ(HR_SkipBytes(2, &outer), HR_SUCCESS);
    EXPECT_EQ(HR_BeginReadInnerChunk(&outer, &inner), HR_END_OF_FILE);
    EXPECT_EQ(HR_BeginReadChunk(&inner, f), HR_END_OF_FILE);
    fclose(f);
}

// A long chunk that claims more than its container or its file holds is
// refused before anything reads or allocates by it.
TEST(HR_IO, LengthsCheckedAgainstContainerAndFile) {
    // The outer chunk holds 12 bytes: 8 of inner header and 4 of data. The inner chunk claims 5,
    // one more than is left.
    Bytes in_container = Cat({Le(0x00400010), Le(12), Le(0x00400011), Le(5), Le(0)});
    FILE* f = FileOf(in_container);
    HR_ChunkHeader outer, inner;
    ASSERT_EQ(HR_BeginReadChunk(&outer, f), HR_SUCCESS);
    EXPECT_EQ(HR_BeginReadInnerChunk(&outer, &inner), HR_UNEXPECTED_VALUE);
    fclose(f);

    // Ending between chunks is HR_END_OF_FILE, while ending inside one is HR_UNABLE_TO_READ. A
    // negative length is wrong only for a long chunk; with the top typecode bit set the same four
    // bytes are a value.
    const struct {
        Bytes bytes;
        int rc;
    } cases[] = {
        {{}, HR_END_OF_FILE},
        {{0x01, 0x00}, HR_UNABLE_TO_READ},                          // inside the typecode
        {Cat({Le(5), {0x01}}), HR_UNABLE_TO_READ},                  // inside the length
        {Cat({Le(5), Le(4), {1, 2, 3}}), HR_UNABLE_TO_READ},        // inside the data
        {Cat({Le(5), Le(0x7FFFFFFF)}), HR_UNABLE_TO_READ},          // a huge claim
        {Cat({Le(5), Le(uint32_t(-1))}), HR_UNEXPECTED_VALUE},      // a negative length
        {Cat({Le(0x80000005), Le(uint32_t(-1))}), HR_SUCCESS},      // a short value
    };
    for (const auto& c : cases) {
        f = FileOf(c.bytes);
        EXPECT_EQ(HR_BeginReadChunk(&inner, f), c.rc) << c.bytes.size() << " bytes";
        fclose(f);
    }
}

TEST(HR_IO, SkipChunk) {
    HrCapture capture;
    // A short chunk with value 9, an empty long chunk, and a long chunk with two data bytes.
    FILE* f = FileOf(Cat({Le(0x80000001), Le(9), Le(5), Le(0), Le(6), Le(2), {7, 8}}));
    HR_ChunkHeader h;
    ASSERT_EQ(HR_BeginReadChunk(&h, f), HR_SUCCESS);
    EXPECT_EQ(HR_SkipChunk(&h), HR_SUCCESS);
    ASSERT_EQ(HR_BeginReadChunk(&h, f), HR_SUCCESS);
    EXPECT_EQ(HR_SkipChunk(&h), HR_ILLEGAL_INPUT);  // length 0: refused without a report
    EXPECT_TRUE(HrCapture::Errors().empty());
    // The refused skip does no harm to the position: an empty chunk ends where its header ends, so
    // the next one starts right here.
    ASSERT_EQ(HR_BeginReadChunk(&h, f), HR_SUCCESS);
    EXPECT_EQ(HR_SkipChunk(&h), HR_SUCCESS);
    EXPECT_EQ(HR_BeginReadChunk(&h, f), HR_END_OF_FILE);
    fclose(f);
}

TEST(HR_IO, ArgumentChecks) {
    HrCapture capture;
    // Zeroed, so its file is null. It gets past the check for a null header and reaches the one
    // for the file.
    HR_ChunkHeader none = {};
    FILE* f = tmpfile();
    int version;
    // The calls run while the table is being built. A braced list is evaluated from left to right,
    // so report i belongs to case i.
    const struct {
        int rc;
        const char* report;
    } cases[] = {
        {HR_SkipChunk(nullptr), "ILLEGAL INPUT: !gooheader"},
        {HR_SkipChunk(&none), "ILLEGAL INPUT: !gooheader->file"},
        {HR_BeginWriteChunk(1, 0, nullptr, f), "ILLEGAL INPUT: !header"},
        {HR_BeginWriteChunk(1, 0, &none, nullptr), "ILLEGAL INPUT: !file"},
        {HR_EndWriteChunk(nullptr), "ILLEGAL INPUT: !header"},
        {HR_EndWriteChunk(&none), "ILLEGAL INPUT: !header->file"},
        {HR_BeginReadChunk(nullptr, f), "ILLEGAL INPUT: !header"},
        {HR_BeginReadChunk(&none, nullptr), "ILLEGAL INPUT: !file"},
        {HR_BeginChunkCRC(nullptr), "ILLEGAL INPUT: !header"},
        {HR_BeginChunkCRC(&none), "ILLEGAL INPUT: !header->file"},
        {HR_WriteFileHeader(0, nullptr, nullptr, 0, nullptr), "ILLEGAL INPUT: !file"},
        {HR_ReadFileHeader(&version, nullptr, nullptr), "ILLEGAL INPUT: !file"},
        {HR_ReadFileHeader(nullptr, nullptr, f), "ILLEGAL INPUT: !version"},
    };
    // Each call must report exactly once, otherwise the indices below would be out of step.
    ASSERT_EQ(HrCapture::Errors().size(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        EXPECT_EQ(cases[i].rc, HR_ILLEGAL_INPUT) << i;
        EXPECT_EQ(HrCapture::Errors()[i].message, cases[i].report);
        EXPECT_EQ(HrCapture::Errors()[i].source, "HR_IO");
    }
    // The calls that were given the real file must not have written to it.
    EXPECT_TRUE(FileBytes(f).empty());
    fclose(f);
}

namespace {

// Globals, because the callback receives the text and no user pointer. Each test has to reset them
// before it reads a header.
std::string g_section;
int g_calls;
// Keeps its own copy of the text, and counts calls so that a missing or repeated one shows.
void KeepSection(const char* text)
{
    g_section = text;
    g_calls++;
}

}  // namespace

TEST(HR_IO, FileHeaderRoundTrip) {
    FILE* f = tmpfile();
    ASSERT_EQ(HR_WriteFileHeader(4, "Zelkora 1.0", "made by a test", 1, f), HR_SUCCESS);
    Bytes b = FileBytes(f);
    ASSERT_GT(b.size(), 40u);
    // 24 fixed characters and the version right-aligned in 8, with no line end or terminator.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 32), "3D Geometry File Format        1");
    // The start section is an ordinary long chunk with typecode 1. Its data begins at 32 + 8 = 40
    // and takes up the rest of the file.
    EXPECT_EQ(Bytes(b.begin() + 32, b.begin() + 40), Cat({Le(1), Le(uint32_t(b.size() - 40))}));
    std::string section(b.begin() + 40, b.end());
    // rfind with position 0 tests for a prefix.
    EXPECT_EQ(section.rfind("\nLast modified: ", 0), 0u) << section;
    // The date changes from run to run, so only the fixed pieces are looked for. Unit code 4 is
    // written as Feet, and code 0 further down as Units.
    for (const char* line : {"UCT  ", "\nUnits:         Feet\n",
                             "\nPreprocessor:  Hollin Reach Geometry file IO (",
                             "\nInterface:     Zelkora 1.0\n  ", "\nmade by a test\n\n"})
        EXPECT_NE(section.find(line), std::string::npos) << line << " in " << section;

    rewind(f);
    int version = -1;
    g_calls = 0;
    ASSERT_EQ(HR_ReadFileHeader(&version, KeepSection, f), HR_SUCCESS);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_section, section);
    HR_ChunkHeader h;
    // Reading the header consumes the start section as well, so the next read begins at the first
    // chunk after it.
    EXPECT_EQ(HR_BeginReadChunk(&h, f), HR_END_OF_FILE);
    fclose(f);

    // Without a comment, contact block or interface text.
    f = tmpfile();
    ASSERT_EQ(HR_WriteFileHeader(0, "", nullptr, 0, f), HR_SUCCESS);
    b = FileBytes(f);
    section.assign(b.begin() + 40, b.end());
    EXPECT_NE(section.find("\nUnits:         Units\n"), std::string::npos);
    // The last 30 characters are exactly this line: an empty interface text is replaced by "Not
    // available", and nothing follows it.
    EXPECT_EQ(section.substr(section.size() - 30), "\nInterface:     Not available\n");
    fclose(f);
}

TEST(HR_IO, FileHeaderChecks) {
    // An empty start section, which makes the first line of the file the only thing that varies in
    // the first seven cases.
    const Bytes start = Cat({Le(1), Le(0)});
    // The version tells how far the reader came. It keeps the caller's -1 when the fixed text is
    // wrong or cut short, is 0 when the text matches but the number is unusable, and holds the
    // number read when the start section fails afterwards.
    const struct {
        Bytes bytes;
        int rc, version, calls;
    } cases[] = {
        {Cat({Text("3D Geometry File Format        2"), start}), HR_SUCCESS, 2, 1},
        {Cat({Text("3D Geometry File Format 00000017"), start}), HR_SUCCESS, 17, 1},
        {Cat({Text("3D Geometry File Format        0"), start}), HR_UNEXPECTED_VALUE, 0, 0},
        {Cat({Text("3D Geometry File Format       -1"), start}), HR_UNEXPECTED_VALUE, 0, 0},
        {Cat({Text("3D Geometry File Format         "), start}), HR_UNEXPECTED_VALUE, 0, 0},
        {Cat({Text("3D Geometry File Format x      1"), start}), HR_UNEXPECTED_VALUE, 0, 0},
        {Cat({Text("3D Geometry File Formal        1"), start}), HR_UNEXPECTED_VALUE, -1, 0},
        {Cat({Text("3D Geometry File Format        1"), Le(2), Le(0)}), HR_UNEXPECTED_VALUE, 1, 0},
        {Cat({Text("3D Geometry File Format        1"), Le(1), Le(uint32_t(-4))}),
         HR_UNEXPECTED_VALUE, 1, 0},
        {Cat({Text("3D Geometry File Format        1"), Le(1), Le(9), Text("ab")}),
         HR_UNABLE_TO_READ, 1, 0},
        {Text("3D Geometry File Format        1"), HR_END_OF_FILE, 1, 0},
        {Text("3D Geometry"), HR_UNABLE_TO_READ, -1, 0},
    };
    for (const auto& c : cases) {
        // Each case also runs without a callback, which must change neither the result nor the
        // version.
        for (HR_StartSectionCallback cb : {(HR_StartSectionCallback) nullptr, KeepSection}) {
            FILE* f = FileOf(c.bytes);
            int version = -1;
            g_calls = 0;
            // A value no case delivers, so the empty text below can only have come from the
            // callback.
            g_section = "x";
            EXPECT_EQ(HR_ReadFileHeader(&version, cb, f), c.rc) << c.bytes.size();
            EXPECT_EQ(version, c.version);
            EXPECT_EQ(g_calls, cb ? c.calls : 0);
            if (g_calls) {
                EXPECT_EQ(g_section, "");  // an empty start section
            }
            fclose(f);
        }
    }
}

}  // namespace HR_IO_test
