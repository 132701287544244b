// hr_chunk.h: the chunked geometry file: chunk handles, byte, number and text
// fields, CRC-16 checks, and the file's title and start section.
// Part of the toolkit's interface; src/hr/hr.h includes it with the others.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "src/hr/hr_nurb.h"

// ===== chunked geometry file ==================================================
//
// A file is the 32-byte title "3D Geometry File Format        1", a start
// section of text lines (chunk 1) and then chunks, which may nest. A chunk
// is a u32 typecode and an i32 word, both little-endian: with bit 31 of the
// typecode set (a short chunk) the word is the chunk's whole value; else it
// counts the bytes that follow it up to the chunk's end (data, nested
// chunks and a CRC-16 of two bytes at the end when the chunk has one).

#define TYPECODE_CATEGORY(typecode) ((uint32_t)(typecode) & 0x7FFF0000u)
enum : uint32_t {
    TCODE_SHORT = 0x80000000u,        // bit 31: a short chunk
    TCODE_START_SECTION = 1,          // the start section's text lines
    TCODE_NK = 0x00010000u,           // category of kernel-object chunks
    TCODE_END_MARK = 0xFFFFFFFFu,     // short, value 0: closes a container's chunks
};

// The handle of one open chunk, usually a local record of the caller; one
// per open chunk, so files and nesting depths are independent. A handle
// cleared with only typecode and file set can read data through it.
struct HR_ChunkHeader {
    uint32_t typecode;
    int32_t length;           // reading: the length or short value read;
                              // writing: the value given, the length after the end
    int64_t length_position;  // writing: file offset of the length word
    FILE* file;               // borrowed: opened ("rb" / "wb") and closed by the caller
    int32_t crc_on;           // 1 while bytes through this handle feed the register
    int32_t crc;              // the running CRC-16 register (16 bits)
    int64_t data_end;         // reading: file offset just past a long chunk's
                              // data; 0 when unknown (then the file's end bounds it)
};

// Feeds count bytes into a CRC-16 register (polynomial 0x1021, augmented
// form: the check value is the register after two more zero bytes) and
// returns the new register. A register starts at 1.
int HR_CRC16(int crc, size_t count, const void* data);

// Writes count bytes; feeds them to the register when the CRC is on.
// HR_UNABLE_TO_WRITE unless all were written.
int HR_WriteBytes(int count, const void* data, HR_ChunkHeader* header);
// Reads count bytes (fed to the register when the CRC is on). A 4-byte
// read at the very end of the file gives HR_END_OF_FILE; every other short
// read, and a read beyond the chunk's known end, HR_UNABLE_TO_READ.
int HR_ReadBytes(int count, void* buffer, HR_ChunkHeader* header);
// An i32 length (0 for null) and the characters without terminator.
int HR_WriteString(const char* text, HR_ChunkHeader* header);
// Little-endian i32 and IEEE double fields.
int HR_WriteInt(int32_t value, HR_ChunkHeader* header);
int HR_WriteDouble(double value, HR_ChunkHeader* header);
int HR_ReadInt(int32_t* value, HR_ChunkHeader* header);
int HR_ReadDouble(double* value, HR_ChunkHeader* header);
// count < 1 reads nothing; else HR_ReadBytes. The caller terminates text.
int HR_ReadChars(int count, char* buffer, HR_ChunkHeader* header);
// Seeks count bytes forward; HR_UNABLE_TO_SEEK when that would pass the
// chunk's data or the file's end (a damaged file) or the seek fails.
int HR_SkipBytes(int count, HR_ChunkHeader* header);
// Skips the data of a chunk whose typecode and length were just read: a
// short chunk has none; a long chunk of length 0 gives HR_ILLEGAL_INPUT.
int HR_SkipChunk(HR_ChunkHeader* header);
// Bytes from the file position to the end of the chunk's data (to the end
// of the file for a handle without a known end). HR_UNABLE_TO_SEEK when a
// position cannot be had.
int HR_ChunkBytesLeft(const HR_ChunkHeader* header, int64_t* left);

// Clears the handle and writes the typecode and the value (0 as the place
// of a long chunk's length); the CRC is off.
int HR_BeginWriteChunk(uint32_t typecode, int32_t value, HR_ChunkHeader* header, FILE* file);
// Writes the length of a long chunk into its length word.
int HR_EndWriteChunk(HR_ChunkHeader* header);
// Clears the handle and reads typecode and length or value. HR_END_OF_FILE
// when the file ends before the chunk; HR_UNABLE_TO_READ when it ends
// inside the chunk's header or data (a damaged file); HR_UNEXPECTED_VALUE
// for a negative length.
int HR_BeginReadChunk(HR_ChunkHeader* header, FILE* file);
// HR_BeginReadChunk of a chunk nested in outer: HR_END_OF_FILE at the end
// of outer's data, HR_UNABLE_TO_READ when fewer than 8 bytes are left in
// it, HR_UNEXPECTED_VALUE when a long chunk does not fit in it.
int HR_BeginReadInnerChunk(const HR_ChunkHeader* outer, HR_ChunkHeader* header);
// Register 1, CRC on: after the chunk's begin, before its data.
int HR_BeginChunkCRC(HR_ChunkHeader* header);
// Writes the check value (high byte first) after the data, before the end.
int HR_WriteChunkCRC(HR_ChunkHeader* header);
// Reads the stored check value; HR_CRC_FAILED unless the data match it.
int HR_ReadChunkCRC(HR_ChunkHeader* header);

// The title and the start section: "Last modified", "Units" (unit system
// 0 .. 11 of HR_GetUnitName), "Preprocessor", "Interface" (the text, or
// "Not available"), the maker's contact block when asked, the comment.
int HR_WriteFileHeader(int unit_system, const char* interface_text, const char* comment,
                       int contact_block, FILE* file);
// Receives the start section's text for the duration of the call.
typedef void (*HR_StartSectionCallback)(const char* text);
// Checks the title and version (any version above 0, stored in *version)
// and reads or skips the start section, leaving the file at the first
// chunk. HR_UNEXPECTED_VALUE for another title, version or start section.
int HR_ReadFileHeader(int* version, HR_StartSectionCallback callback, FILE* file);
