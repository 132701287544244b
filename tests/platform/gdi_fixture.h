// gdi_fixture.h: a memory DC over a fresh DIB section whose pixels the tests
// read straight from memory, independent of GetPixel.
#pragma once
#include "platform/gdi.h"

#include <cstring>
#include <string>
#include <vector>

// Construction selects bmp into dc and keeps the bitmap it displaced in old. Tests draw through dc
// and check the result through bits, which points into bmp's own memory and is valid only as long
// as bmp exists.
struct TestPic {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr, old = nullptr;
    uint8_t* bits = nullptr;
    int w = 0, h = 0, bpp = 0, stride = 0;
    bool top_down = true;

    // Indexed pictures get the grey ramp: index i is (i, i, i).
    TestPic(int w_, int h_, int bpp_, bool top_down_ = true)
        : w(w_), h(h_), bpp(bpp_), top_down(top_down_)
    {
        std::vector<uint8_t> mem(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        BITMAPINFO* bmi = (BITMAPINFO*)mem.data();
        bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi->bmiHeader.biWidth = w;
        bmi->bmiHeader.biHeight = top_down ? -h : h;
        bmi->bmiHeader.biPlanes = 1;
        bmi->bmiHeader.biBitCount = (WORD)bpp;
        for (int i = 0; i < 256; i++)
            bmi->bmiColors[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
        // Shallower formats spread the ramp over the full range, replacing the first entries: at 4
        // bits the step is 17, so index 15 is white.
        if (bpp < 8)
            for (int i = 0; i < (1 << bpp); i++) {
                BYTE g = (BYTE)(i * 255 / ((1 << bpp) - 1));
                bmi->bmiColors[i] = RGBQUAD{g, g, g, 0};
            }
        void* p = nullptr;
        bmp = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = (uint8_t*)p;
        // DIB rows are padded to whole 32-bit words: 5 pixels at 8 bits take 8 bytes, at 24 bits
        // 16.
        stride = ((w * bpp + 31) / 32) * 4;
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bmp);
    }
    ~TestPic()
    {
        // The bitmap has to leave the DC before it is deleted, so old goes back first.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    // y counts from the top in both layouts; bottom-up with h = 3, y = 0 is stored row 2.
    uint8_t* Row(int y) const { return bits + (size_t)(top_down ? y : h - 1 - y) * stride; }
    uint32_t At(int x, int y) const
    {
        const uint8_t* r = Row(y);
        switch (bpp) {
        // The top byte is masked off, so a test that cares about it must read Row itself.
        case 32: { uint32_t v; std::memcpy(&v, r + 4 * x, 4); return v & 0xFFFFFF; }
        case 24: return r[3 * x] | (r[3 * x + 1] << 8) | (r[3 * x + 2] << 16);
        case 8: return r[x];
        case 4: return (x & 1) ? (r[x / 2] & 15) : (r[x / 2] >> 4);
        // The leftmost pixel is the highest bit: x = 1 shifts by 6.
        default: return (r[x / 8] >> (7 - (x & 7))) & 1;
        }
    }
    void Fill(uint32_t v)
    {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                uint8_t* r = Row(y);
                if (bpp == 32) std::memcpy(r + 4 * x, &v, 4);
                else if (bpp == 8) r[x] = (uint8_t)v;
            }
    }
    // The picture as text, rows joined by '|': '.' for value bg, '#' for
    // ink, 'o' for fill, '?' for anything else.
    std::string Map(uint32_t bg, uint32_t ink, uint32_t fill = 0x7FFFFFFF) const
    {
        std::string s;
        for (int y = 0; y < h; y++) {
            if (y) s += '|';
            for (int x = 0; x < w; x++) {
                uint32_t v = At(x, y);
                // bg is tested first and wins ties. The default fill is above any 24-bit value, so
                // 'o' appears only when a fill is passed.
                s += v == bg ? '.' : v == ink ? '#' : v == fill ? 'o' : '?';
            }
        }
        return s;
    }
};
