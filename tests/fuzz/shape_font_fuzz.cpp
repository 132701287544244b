// The shape font loader on any bytes, and the shapes of a font it accepts
// drawn as text: the counts, numbers and shape bytes all come from the
// input, so any input must end in a result code, with nothing read or
// written out of bounds and nothing leaked. Segments are dropped by the
// filter, so nothing needs a drawing to store them in.
//
// The program bounds the work of each character it draws, not the number
// of characters: a text is as long as its string. So the target draws the
// shapes a line of text would (the first kMaxShapes the font holds, and
// the fixed text below), not every number from first to last, whose
// missing shapes each draw "?" again (65,536 of them for a font of a few
// bytes took seconds).
#include "files/dwg_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_support.h"

static int Drop(DwgFile*, const double*, const double*, int)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::string path = zkfuzz::WriteScratch("in.shx", data, size);
    DwgShapeFont* font = nullptr;
    if (LoadDwgShapeFont(path.c_str(), &font) == 0) {
        SetDwgSegmentCallback(Drop);
        DwgTextState s = {};
        s.unit = 1.0 / font->above;
        s.scale = 1;
        s.cos_rotation = 1;
        s.width_factor = 1;
        s.colour = 7;
        s.pen_down = 1;
        s.font = font;
        s.generation = size & 1 ? 0x10 : 0;
        const int kMaxShapes = 64;
        int drawn = 0;
        for (int code = font->first; code <= font->last && drawn < kMaxShapes; code++) {
            if (code < 0 || !font->shapes[code])
                continue;
            s.code = code;
            DrawDwgShape(&s);
            drawn++;
        }
        static const char text[] = "%%c%%d%%p%%%%%1234Ab?%%";
        DwgString str = {(int16_t)(sizeof text - 1), const_cast<char*>(text)};
        DrawDwgTextString(&s, &str);
        SetDwgSegmentCallback(nullptr);
    }
    FreeDwgShapeFonts();
    return 0;
}
