// Typed command text: lines queued into the command buffer are read back
// as words and quoted words, and each word goes through the number and
// point readers. Nothing may overrun a buffer, and the buffer always empties.
#include "app/app.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = InitCommandBuffers() != 0;
    if (!started) std::abort();
    // The first byte chooses which reader takes each word, bit by bit.
    unsigned choice = size ? data[0] : 0;
    std::string text(reinterpret_cast<const char*>(data) + (size ? 1 : 0), size ? size - 1 : 0);
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(start, nl - start);
        if (line.find('\0') == std::string::npos) QueueCommandText(line.c_str());
        start = nl + 1;
    }
    char token[TOKEN_SIZE];
    for (int words = 0; PendingCommandText()[0]; ++words) {
        if (words > 100000) std::abort();  // the buffer never empties
        if ((choice >> (words % 8)) & 1)
            NextQuotedToken(token);
        else
            NextToken(token);
        if (std::char_traits<char>::length(token) >= TOKEN_SIZE) std::abort();
        double d, p[3], angle, distance;
        int i, v[4];
        ParseDouble(token, &d);
        ParseInt(token, &i);
        ParseHex(token, &i);
        ParsePoint2(token, p);
        ParsePoint3(token, p);
        ParsePolar(token, &angle, &distance);
        ParseFourInts(token, v);
        CountCommas(token);
        CountLessThanSigns(token);
    }
    return 0;
}
