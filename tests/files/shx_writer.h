// shx_writer.h: compiled shape fonts ("AutoCAD-86 shapes") for the text
// drawing's tests and the font loader's fuzz corpus, laid out as the
// format's table gives them: a 30-byte header (version text at byte 18,
// first, last and count at 24, 26, 28), the index of shape numbers and byte
// counts, then the shapes' bytes in index order.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace shxw {

struct Font {
    std::string version = " 1.1";  // " 1.0" selects the symbols 256 .. 258
    int first = -1, last = -1;     // -1: from the shapes
    std::vector<std::pair<int, std::vector<uint8_t>>> shapes;

    // Shape 0 of a text font: its name, then above, below, modes and 0.
    Font& Info(int above, int below)
    {
        std::vector<uint8_t> b = {'T', 'E', 'S', 'T', 0, (uint8_t)above, (uint8_t)below, 0, 0};
        return Shape(0, b);
    }
    Font& Shape(int number, const std::vector<uint8_t>& bytes)
    {
        shapes.push_back({number, bytes});
        return *this;
    }

    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> out(30, 0);
        const std::string magic = "AutoCAD-86 shapes ";
        for (size_t k = 0; k < magic.size(); k++) out[k] = (uint8_t)magic[k];
        for (size_t k = 0; k < 4 && k < version.size(); k++) out[18 + k] = (uint8_t)version[k];
        out[22] = '\r';
        out[23] = '\n';
        int lo = first, hi = last;
        for (const auto& s : shapes) {
            if (first < 0 && (lo < 0 || s.first < lo)) lo = s.first;
            if (last < 0 && s.first > hi) hi = s.first;
        }
        auto put16 = [&](size_t at, int v) {
            out[at] = (uint8_t)(v & 0xFF);
            out[at + 1] = (uint8_t)((v >> 8) & 0xFF);
        };
        put16(24, lo);
        put16(26, hi);
        put16(28, (int)shapes.size());
        for (const auto& s : shapes) {
            out.push_back((uint8_t)(s.first & 0xFF));
            out.push_back((uint8_t)((s.first >> 8) & 0xFF));
            out.push_back((uint8_t)(s.second.size() & 0xFF));
            out.push_back((uint8_t)((s.second.size() >> 8) & 0xFF));
        }
        for (const auto& s : shapes) out.insert(out.end(), s.second.begin(), s.second.end());
        return out;
    }
};

// Above 10, below 2, and these glyphs (1 pen down, 2 up, 8 move, 0 end):
// "?" a unit box outline side, 'X' a stroke (0,0)-(10,10) then a pen-up
// advance, '%' one stroke (0,0)-(0,10), shape 123 a stroke (0,0)-(10,0),
// symbols 127 .. 129 and 256 .. 258 strokes (0,0)-(0,k) of lengths 1 .. 6.
inline Font SmallFont(const std::string& version = " 1.1")
{
    Font f;
    f.version = version;
    f.Info(10, 2);
    f.Shape('?', {1, 8, 0, 10, 2, 8, 0, (uint8_t)-10, 0});
    f.Shape('X', {1, 8, 10, 10, 2, 8, 2, (uint8_t)-10, 0});
    f.Shape('%', {1, 8, 0, 10, 2, 8, 0, (uint8_t)-10, 0});
    f.Shape(123, {1, 8, 10, 0, 0});
    f.Shape(127, {1, 8, 0, 1, 2, 8, 0, (uint8_t)-1, 0});
    f.Shape(128, {1, 8, 0, 2, 2, 8, 0, (uint8_t)-2, 0});
    f.Shape(129, {1, 8, 0, 3, 2, 8, 0, (uint8_t)-3, 0});
    f.Shape(256, {1, 8, 0, 4, 2, 8, 0, (uint8_t)-4, 0});
    f.Shape(257, {1, 8, 0, 5, 2, 8, 0, (uint8_t)-5, 0});
    f.Shape(258, {1, 8, 0, 6, 2, 8, 0, (uint8_t)-6, 0});
    return f;
}

}  // namespace shxw
