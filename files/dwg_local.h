// dwg_local.h: private to the DWG reader's sources: the bounded field
// readers on a file's parse pointer, shared by the table and entity parsers.
#pragma once
#include <cstring>

#include "files/dwg_reader.h"

// Each returns false, reading nothing, when the record ends first.
inline bool DwgGetShort(DwgFile* f, int16_t* v)
{
    return ReadDwgShorts(v, 1, &f->parse_pointer, f->parse_end) == 1;
}

inline bool DwgGetLong(DwgFile* f, int32_t* v)
{
    return ReadDwgLongs(v, 1, &f->parse_pointer, f->parse_end) == 1;
}

inline bool DwgGetDoubles(DwgFile* f, double* v, int n)
{
    return ReadDwgDoubles(v, n, &f->parse_pointer, f->parse_end) == n;
}

// An unsigned byte stored as a 16-bit value.
inline bool DwgGetByte(DwgFile* f, int16_t* v)
{
    if (f->parse_pointer >= f->parse_end)
        return false;
    *v = *f->parse_pointer++;
    return true;
}

// A fixed field of n bytes kept as text: out holds n + 1 bytes.
inline bool DwgGetText(DwgFile* f, char* out, int n)
{
    if (f->parse_end - f->parse_pointer < n)
        return false;
    std::memcpy(out, f->parse_pointer, (size_t)n);
    out[n] = 0;
    f->parse_pointer += n;
    return true;
}

#define NEED(read)                \
    do {                          \
        if (!(read))              \
            return DWG_ERR_SHORT; \
    } while (0)
