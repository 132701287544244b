// HR_IO.cpp: the chunked geometry file: byte, string and number reads and
// writes through a chunk handle, chunk begin and end, the CRC-16 of chunk
// data, and the file's title with its start section. Every length the file
// gives is checked against the bytes its chunk and the file still hold.
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "src/hr/hr_chunk.h"
#include "src/hr/hr_local.h"

// Reads and writes typed chunks: a 4-byte typecode, a 4-byte word that is a length or, for
// TCODE_SHORT types, the value itself, and then the data. Numbers pass through HR_ReadBytes and
// HR_WriteBytes, which also feed the checksum kept in the chunk handle. On writing,
// HR_BeginWriteChunk leaves a length word that HR_EndWriteChunk seeks back to and fills in. On
// reading, begin_read turns the length into data_end, and later reads and skips are held to that
// bound. A handle with data_end 0 is bounded by the file alone.
static const char* const hr_source = "HR_IO";

static const char kTitle[] = "3D Geometry File Format ";  // 24 characters
static const char kVersion[] = "       1";                 // 8 characters

// CRC-16 table of the polynomial 0x1021: T[i] is the remainder of i x^16,
// made by the compiler and held as constant data.
struct CrcTable {
    uint16_t t[256];
};
static constexpr CrcTable make_crc_table()
{
    CrcTable table = {};
    for (unsigned i = 0; i < 256; i++) {
        unsigned r = i << 8;
        // Bits pushed above bit 15 may stay in r, because the test looks at bit 15 alone and the
        // cast below drops the rest. For i = 1, r starts at 0x100, reaches 0x8000 after seven
        // shifts, and the eighth leaves 0x1021.
        for (int bit = 0; bit < 8; bit++)
            r = (r & 0x8000) ? (r << 1) ^ 0x1021 : r << 1;
        table.t[i] = uint16_t(r);
    }
    return table;
}
static constexpr CrcTable kCrc = make_crc_table();
static_assert(kCrc.t[1] == 0x1021 && kCrc.t[255] == 0x1EF0);

// Data bytes enter at the low end of the register, so a message's remainder is complete only after
// two more zero bytes have been fed in; HR_WriteChunkCRC does that. Passing the previous result
// back as crc lets a message be processed in pieces.
int HR_CRC16(int crc, size_t count, const void* data)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    unsigned r = unsigned(crc) & 0xFFFF;
    for (size_t i = 0; i < count; i++)
        r = ((r << 8) ^ p[i] ^ kCrc.t[r >> 8]) & 0xFFFF;
    return int(r);
}

static int64_t file_position(FILE* file)
{
    return int64_t(ftello(file));
}

// The file's size, or -1 when it cannot be had (a stream that is no file).
static int64_t file_size(FILE* file)
{
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return int64_t(st.st_size);
}

// Counts from the stream's current position, to data_end if the handle has one and otherwise to
// the end of the file. A position already past the end gives 0, not a negative count. A stream
// that has no position, or needs a file size and has none, gives HR_UNABLE_TO_SEEK.
int HR_ChunkBytesLeft(const HR_ChunkHeader* header, int64_t* left)
{
    HR_ILLEGAL_IF(!header || !header->file || !left);
    const int64_t pos = file_position(header->file);
    const int64_t end = header->data_end > 0 ? header->data_end : file_size(header->file);
    if (pos < 0 || end < 0)
        return HR_UNABLE_TO_SEEK;
    *left = end > pos ? end - pos : 0;
    return HR_SUCCESS;
}

// Low byte first whatever the machine's byte order, which keeps files portable: 258 is stored as
// 02 01 00 00.
static void put_u32(uint32_t v, uint8_t* b)
{
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
    b[2] = uint8_t(v >> 16);
    b[3] = uint8_t(v >> 24);
}

static uint32_t get_u32(const uint8_t* b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

int HR_WriteBytes(int count, const void* data, HR_ChunkHeader* header)
{
    HR_ILLEGAL_IF(!header || !header->file);
    HR_ILLEGAL_IF(count < 0 || (count > 0 && !data));
    if (count == 0)
        return HR_SUCCESS;
    if (fwrite(data, 1, size_t(count), header->file) != size_t(count))
        return HR_UNABLE_TO_WRITE;
    // The checksum belongs to this handle alone. Bytes written through an inner chunk's handle do
    // not reach the outer one's crc.
    if (header->crc_on)
        header->crc = HR_CRC16(header->crc, size_t(count), data);
    return HR_SUCCESS;
}

// A request that would cross data_end is refused before anything is consumed, so the stream
// position stays put. HR_END_OF_FILE can come only from a 4-byte read, the size of a typecode,
// which is how a loop over top-level chunks learns that it has finished.
int HR_ReadBytes(int count, void* buffer, HR_ChunkHeader* header)
{
    HR_ILLEGAL_IF(!header || !header->file);
    HR_ILLEGAL_IF(count < 0 || (count > 0 && !buffer));
    if (count == 0)
        return HR_SUCCESS;
    // Reading past the chunk's data would take bytes of the next chunk.
    if (header->data_end > 0) {
        int64_t left = 0;
        if (HR_ChunkBytesLeft(header, &left) != HR_SUCCESS || left < count)
            return HR_UNABLE_TO_READ;
    }
    const size_t got = fread(buffer, 1, size_t(count), header->file);
    if (got != size_t(count)) {
        // Only a clean end, before the first byte of a 4-byte word, is the
        // end of the file; a word cut short means the file was cut.
        return count == 4 && got == 0 && feof(header->file) ? HR_END_OF_FILE
                                                             : HR_UNABLE_TO_READ;
    }
    if (header->crc_on)
        header->crc = HR_CRC16(header->crc, size_t(count), buffer);
    return HR_SUCCESS;
}

// Stores a 4-byte length and then the characters without a terminator, so "abc" takes 7 bytes. A
// null text is stored as length 0; HR_WriteBytes then returns before looking at the pointer.
int HR_WriteString(const char* text, HR_ChunkHeader* header)
{
    HR_ILLEGAL_IF(!header || !header->file);
    const size_t n = text ? strlen(text) : 0;
    if (n > size_t(INT32_MAX))
        return HR_UNABLE_TO_WRITE;
    int rc = HR_WriteInt(int32_t(n), header);
    if (rc == HR_SUCCESS)
        rc = HR_WriteBytes(int(n), text, header);
    return rc;
}

int HR_WriteInt(int32_t value, HR_ChunkHeader* header)
{
    uint8_t b[4];
    put_u32(uint32_t(value), b);
    return HR_WriteBytes(4, b, header);
}

// The bit pattern goes out low word first, making all 8 bytes little-endian: 1.0 is stored as six
// zero bytes, then F0 3F.
int HR_WriteDouble(double value, HR_ChunkHeader* header)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    uint8_t b[8];
    put_u32(uint32_t(bits), b);
    put_u32(uint32_t(bits >> 32), b + 4);
    return HR_WriteBytes(8, b, header);
}

// On failure the caller's value is left untouched.
int HR_ReadInt(int32_t* value, HR_ChunkHeader* header)
{
    HR_ILLEGAL_IF(!value);
    uint8_t b[4];
    const int rc = HR_ReadBytes(4, b, header);
    if (rc == HR_SUCCESS)
        *value = int32_t(get_u32(b));
    return rc;
}

int HR_ReadDouble(double* value, HR_ChunkHeader* header)
{
    HR_ILLEGAL_IF(!value);
    uint8_t b[8];
    const int rc = HR_ReadBytes(8, b, header);
    if (rc == HR_SUCCESS) {
        const uint64_t bits = uint64_t(get_u32(b)) | uint64_t(get_u32(b + 4)) << 32;
        memcpy(value, &bits, sizeof bits);
    }
    return rc;
}

// Unlike HR_ReadBytes, a negative count is accepted as nothing to do. No terminator is added to
// the buffer.
int HR_ReadChars(int count, char* buffer, HR_ChunkHeader* header)
{
    if (count < 1)
        return HR_SUCCESS;
    return HR_ReadBytes(count, buffer, header);
}

// Skipped bytes do not enter header->crc, so a chunk whose checksum is to be verified has to be
// read through instead.
int HR_SkipBytes(int count, HR_ChunkHeader* header)
{
    HR_ILLEGAL_IF(!header || !header->file);
    HR_ILLEGAL_IF(count < 0);
    if (count == 0)
        return HR_SUCCESS;
    // A seek beyond the end succeeds on a file; here it means a cut file.
    int64_t left = 0;
    if (HR_ChunkBytesLeft(header, &left) != HR_SUCCESS || left < count)
        return HR_UNABLE_TO_SEEK;
    if (fseeko(header->file, off_t(count), SEEK_CUR) != 0)
        return HR_UNABLE_TO_SEEK;
    return HR_SUCCESS;
}

// Moves by the full length from the current position, so call it right after the chunk has begun.
// Once some data has been read, fewer than length bytes remain and the skip is refused. A short
// chunk has nothing to pass over, as its word was read with the header.
int HR_SkipChunk(HR_ChunkHeader* header)
{
    HR_ILLEGAL_IF_TEXT(!header, "!gooheader");
    HR_ILLEGAL_IF_TEXT(!header->file, "!gooheader->file");
    if (header->typecode & TCODE_SHORT)
        return HR_SUCCESS;
    if (header->length < 1)
        return HR_ILLEGAL_INPUT;
    return HR_SkipBytes(header->length, header);
}

// For a short chunk value is final and no end call follows. For a long chunk it is only a
// placeholder for HR_EndWriteChunk. The handle is cleared here, so checksumming has to be switched
// on afterwards.
int HR_BeginWriteChunk(uint32_t typecode, int32_t value, HR_ChunkHeader* header, FILE* file)
{
    HR_ILLEGAL_IF(!header);
    HR_ILLEGAL_IF(!file);
    *header = {};
    header->file = file;
    uint8_t b[4];
    put_u32(typecode, b);
    int rc = HR_WriteBytes(4, b, header);
    if (rc != HR_SUCCESS)
        return rc;
    // This is the offset of the length word just after the typecode, hence at least 4. A stream
    // that cannot report its position fails here.
    header->length_position = file_position(file);
    if (header->length_position < 4) {
        header->length_position = 0;
        return HR_UNABLE_TO_SEEK;
    }
    rc = HR_WriteInt(value, header);
    if (rc != HR_SUCCESS)
        return rc;
    header->typecode = typecode;
    header->length = value;
    return HR_SUCCESS;
}

// For long chunks only, as it would overwrite a short chunk's value. Inner chunks must be ended
// before their container. The stream must be seekable and not open for append, since append-mode
// writes go to the end whatever the position. With the length word at offset 36 and the end at
// 140, measured is 104 and the stored length 100.
int HR_EndWriteChunk(HR_ChunkHeader* header)
{
    HR_ILLEGAL_IF(!header);
    HR_ILLEGAL_IF(!header->file);
    FILE* file = header->file;
    const int64_t end = file_position(file);
    const int64_t measured = end - header->length_position;
    if (end < 0 || measured < 4)
        return HR_UNABLE_TO_SEEK;
    // The length word is 32 bits: a larger chunk cannot be stored.
    if (measured - 4 > INT32_MAX)
        return HR_UNABLE_TO_WRITE;
    const int32_t length = int32_t(measured - 4);
    if (fseeko(file, off_t(header->length_position), SEEK_SET) != 0)
        return HR_UNABLE_TO_SEEK;
    uint8_t b[4];
    put_u32(uint32_t(length), b);
    // Written directly rather than through HR_WriteBytes, so that the patched word does not
    // disturb the running checksum.
    if (fwrite(b, 1, 4, file) != 4)
        return HR_UNABLE_TO_WRITE;
    // Returning to the end lets the next chunk, or the rest of the enclosing one, continue after
    // this data.
    if (fseeko(file, off_t(end), SEEK_SET) != 0)
        return HR_UNABLE_TO_SEEK;
    header->length = length;
    return HR_SUCCESS;
}

// Reads a chunk's typecode and word and checks a long chunk's length
// against the limit (bytes left in its container or file after the word).
static int begin_read(HR_ChunkHeader* header, FILE* file, int64_t limit_known, int64_t limit)
{
    *header = {};
    header->file = file;
    uint8_t b[4];
    // HR_END_OF_FILE passes through unchanged here, because a file may properly end before a
    // typecode.
    int rc = HR_ReadBytes(4, b, header);
    if (rc != HR_SUCCESS)
        return rc;
    header->typecode = get_u32(b);
    rc = HR_ReadInt(&header->length, header);
    if (rc != HR_SUCCESS)
        return HR_UNABLE_TO_READ;  // the file ends inside the chunk's header
    // The word is a value, not a length, so data_end stays 0 and any 32-bit pattern is accepted,
    // negative ones included.
    if (header->typecode & TCODE_SHORT)
        return HR_SUCCESS;
    if (header->length < 0)
        return HR_UNEXPECTED_VALUE;
    const int64_t pos = file_position(file);
    if (pos < 0)
        return HR_UNABLE_TO_SEEK;
    if (!limit_known) {
        // Without a known size no limit can be set, and a false length then shows up only when the
        // data is read.
        const int64_t size = file_size(file);
        limit = size < 0 ? INT64_MAX : size - pos;
    }
    // The two codes tell the cases apart: an inner chunk larger than its container is malformed,
    // while one larger than the file points to a file cut short.
    if (header->length > limit)
        return limit_known ? HR_UNEXPECTED_VALUE : HR_UNABLE_TO_READ;
    header->data_end = pos + header->length;
    return HR_SUCCESS;
}

int HR_BeginReadChunk(HR_ChunkHeader* header, FILE* file)
{
    HR_ILLEGAL_IF(!header);
    HR_ILLEGAL_IF(!file);
    return begin_read(header, file, 0, 0);
}

// The outer handle is not changed; its remaining bytes are worked out from the shared stream
// position. HR_END_OF_FILE here means that the container is used up, not that the file is.
int HR_BeginReadInnerChunk(const HR_ChunkHeader* outer, HR_ChunkHeader* header)
{
    HR_ILLEGAL_IF(!outer || !header);
    HR_ILLEGAL_IF(!outer->file);
    if (outer->data_end <= 0)
        return begin_read(header, outer->file, 0, 0);
    int64_t left = 0;
    int rc = HR_ChunkBytesLeft(outer, &left);
    if (rc != HR_SUCCESS)
        return rc;
    if (left == 0)
        return HR_END_OF_FILE;
    // Typecode and word take 8 bytes, which are also taken off the limit below. With 20 bytes left
    // in the container, an inner chunk may hold at most 12.
    if (left < 8)
        return HR_UNABLE_TO_READ;
    return begin_read(header, outer->file, 1, left - 8);
}

// Call after the chunk has begun, since beginning one clears the handle, and at the same byte when
// writing and reading. Both sides must start from the same seed, 1.
int HR_BeginChunkCRC(HR_ChunkHeader* header)
{
    HR_ILLEGAL_IF(!header);
    HR_ILLEGAL_IF(!header->file);
    header->crc = 1;
    header->crc_on = 1;
    return HR_SUCCESS;
}

// Appends the two bytes that bring the running checksum to 0. HR_WriteBytes feeds them back into
// header->crc, so the final test confirms the arithmetic as well as the write.
int HR_WriteChunkCRC(HR_ChunkHeader* header)
{
    HR_ILLEGAL_IF(!header);
    HR_ILLEGAL_IF(!header->file);
    static const uint8_t zeros[2] = {0, 0};
    const int check = HR_CRC16(header->crc, 2, zeros);
    // High byte first, unlike the little-endian numbers elsewhere, because the checksum register
    // takes its bytes in that order and would not end at 0 otherwise.
    const uint8_t b[2] = {uint8_t(check >> 8), uint8_t(check)};
    const int rc = HR_WriteBytes(2, b, header);
    if (rc != HR_SUCCESS)
        return rc;
    return header->crc == 0 ? HR_SUCCESS : HR_CRC_FAILED;
}

// No stored value is compared: reading the two check bytes through HR_ReadBytes drives crc to 0
// when the data matches. This means something only after HR_BeginChunkCRC, as an unused crc is 0
// already.
int HR_ReadChunkCRC(HR_ChunkHeader* header)
{
    HR_ILLEGAL_IF(!header);
    HR_ILLEGAL_IF(!header->file);
    uint8_t b[2];
    const int rc = HR_ReadBytes(2, b, header);
    if (rc != HR_SUCCESS)
        return rc;
    return header->crc == 0 ? HR_SUCCESS : HR_CRC_FAILED;
}

static int write_text(const char* text, HR_ChunkHeader* header)
{
    const size_t n = strlen(text);
    if (n > size_t(INT32_MAX))
        return HR_UNABLE_TO_WRITE;
    return HR_WriteBytes(int(n), text, header);
}

// The toolkit's build date as "Dec  5 1996".
static const char* build_date(void)
{
    // The day this source was compiled, so it changes only when this file is built again.
    return __DATE__;
}

// Writes the 32-character title and then one long chunk of plain text. After the first failure rc
// blocks the remaining steps, including the end call, so the chunk's length word stays 0 and the
// caller must treat the file as incomplete.
int HR_WriteFileHeader(int unit_system, const char* interface_text, const char* comment,
                       int contact_block, FILE* file)
{
    HR_ILLEGAL_IF(!file);
    HR_ILLEGAL_IF(unit_system < 0 || unit_system > 11);
    HR_ChunkHeader title = {};
    title.file = file;
    char line[160];
    snprintf(line, sizeof line, "%s%s", kTitle, kVersion);
    int rc = HR_WriteBytes(32, line, &title);
    if (rc != HR_SUCCESS)
        return rc;

    HR_ChunkHeader section = {};
    rc = HR_BeginWriteChunk(TCODE_START_SECTION, 0, &section, file);
    if (rc == HR_SUCCESS)
        rc = write_text("\nLast modified: ", &section);
    if (rc == HR_SUCCESS) {
        int year, month, date, hour, minute, second;
        char when[32];
        if (HR_GetCurrentTime(&year, &month, &date, &hour, &minute, &second) == 0 &&
            HR_GetDateString(year, month, date, hour, minute, second, when) == HR_SUCCESS)
            snprintf(line, sizeof line, "%4d%02d%02d.%02d%02d%02d UCT  %s\n", year, month, date,
                     hour, minute, second, when);
        else
            snprintf(line, sizeof line, "Not available\n");
        rc = write_text(line, &section);
    }
    if (rc == HR_SUCCESS) {
        // Starts as an empty string so that the line below prints a valid one even if no name is
        // filled in.
        char unit[16] = "";
        HR_GetUnitName(1, 0, unit_system, unit);
        snprintf(line, sizeof line, "Units:         %s\n", unit);
        rc = write_text(line, &section);
    }
    if (rc == HR_SUCCESS) {
        snprintf(line, sizeof line, "Preprocessor:  Hollin Reach Geometry file IO (%s)\n",
                 build_date());
        rc = write_text(line, &section);
    }
    if (rc == HR_SUCCESS)
        rc = write_text("Interface:     ", &section);
    // Caller text is written directly and not through line, whose 160 characters would cut it
    // short.
    if (rc == HR_SUCCESS)
        rc = write_text(interface_text && interface_text[0] ? interface_text : "Not available",
                        &section);
    if (rc == HR_SUCCESS)
        rc = write_text("\n", &section);
    if (rc == HR_SUCCESS && contact_block)
        rc = write_text("  Zelkora modelling team\n"
                        "  (street address)\n"
                        "  (city and country)\n"
                        "  Fax: (none given)\n"
                        "  E-mail: (none given)\n"
                        "  Web: (none given)\n",
                        &section);
    if (rc == HR_SUCCESS && comment && comment[0]) {
        rc = write_text(comment, &section);
        if (rc == HR_SUCCESS)
            rc = write_text("\n\n", &section);
    }
    if (rc == HR_SUCCESS)
        rc = HR_EndWriteChunk(&section);
    return rc;
}

// Expects the stream at the title and, on success, leaves it just after the start section. A
// successful read calls a given callback exactly once, with "" when the section is empty.
int HR_ReadFileHeader(int* version, HR_StartSectionCallback callback, FILE* file)
{
    HR_ILLEGAL_IF(!file);
    HR_ILLEGAL_IF(!version);
    HR_ChunkHeader title = {};
    title.file = file;
    char text[33];
    int rc = HR_ReadBytes(32, text, &title);
    if (rc != HR_SUCCESS)
        return rc;
    text[32] = 0;
    if (strncmp(text, kTitle, 24) != 0)
        return HR_UNEXPECTED_VALUE;

    // Eight characters hold at most eight digits: no overflow is possible.
    *version = 0;
    char* end = nullptr;
    // Leading blanks are skipped by strtol, so "       1" gives 1. Blank or non-numeric text
    // leaves end at its start and is rejected.
    const long v = strtol(text + 24, &end, 10);
    if (end == text + 24 || v < 1)
        return HR_UNEXPECTED_VALUE;
    *version = int(v);

    HR_ChunkHeader section = {};
    rc = HR_BeginReadChunk(&section, file);
    if (rc != HR_SUCCESS)
        return rc;
    if (section.typecode != TCODE_START_SECTION)
        return HR_UNEXPECTED_VALUE;
    if (!callback)
        return section.length > 0 ? HR_SkipBytes(section.length, &section) : HR_SUCCESS;
    if (section.length < 1) {
        callback("");
        return HR_SUCCESS;
    }
    // The length was checked against the file, so it allocates no more
    // than the file holds.
    char* buffer = static_cast<char*>(malloc(size_t(section.length) + 1));
    if (!buffer)
        return HR_OUT_OF_MEMORY;
    buffer[section.length] = 0;
    rc = HR_ReadBytes(section.length, buffer, &section);
    // The text is freed right after this call, so the callback has to copy whatever it wants to
    // keep. A failed read does not reach it.
    if (rc == HR_SUCCESS)
        callback(buffer);
    free(buffer);
    return rc;
}
