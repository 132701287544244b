// reciprocal.cpp: the 16.16 reciprocal table and the rounding multiply of
// the fixed-point scan converters. The table covers every difference that
// two 16-bit screen coordinates can have, so no picture size can index past
// its end.
#include "display/display.h"

#include <cstdlib>

int32_t* ReciprocalTable = nullptr;
const int ReciprocalTableSize = 65536;

int InitReciprocalTable()
{
    if (ReciprocalTable)
        return 1;
    auto* t = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * ReciprocalTableSize));
    if (!t)
        return 0;
    t[0] = 0;
    for (int i = 1; i < ReciprocalTableSize; i++)
        t[i] = 65536 / i;
    ReciprocalTable = t;
    return 1;
}

void FreeReciprocalTable()
{
    std::free(ReciprocalTable);
    ReciprocalTable = nullptr;
}

int32_t FixMul(int32_t a, int32_t b)
{
    return int32_t(uint32_t(uint64_t((int64_t(a) * int64_t(b) + 32768) >> 16)));
}
