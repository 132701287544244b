// Drawing speed: the blit of an 8-bit viewport back buffer to a 32-bit
// picture that every redraw ends with, and a console row of text.
#include "platform/gdi.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace gdi_bench {

// Times two GDI drawing operations on memory device contexts, without a window. Both benchmarks
// get their pixels from MakeSection, select the bitmap into a context, and time only the BitBlt or
// TextOut call. Afterwards they put the former bitmap back before deleting their own, since a
// bitmap must not be deleted while selected.
static HBITMAP MakeSection(HDC dc, int w, int h, int bpp, void** bits)
{
    // BITMAPINFO declares a single colour entry, so the buffer adds room for 256. It starts
    // zeroed, which leaves biCompression at BI_RGB.
    std::vector<uint8_t> mem(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    BITMAPINFO* bmi = (BITMAPINFO*)mem.data();
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi->bmiHeader.biWidth = w;
    bmi->bmiHeader.biHeight = h;
    bmi->bmiHeader.biPlanes = 1;
    bmi->bmiHeader.biBitCount = (WORD)bpp;
    // The 8-bit source needs this table; a 32-bit BI_RGB section holds its colours directly in the
    // pixels.
    for (int i = 0; i < 256; i++)
        bmi->bmiColors[i] = RGBQUAD{(BYTE)i, (BYTE)(255 - i), (BYTE)(i * 7), 0};
    return CreateDIBSection(dc, bmi, DIB_RGB_COLORS, bits, nullptr, 0);
}

static void BM_BlitBackBuffer(benchmark::State& state)
{
    const int w = 1024, h = 768;
    HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
    void* sbits = nullptr;
    void* dbits = nullptr;
    HBITMAP sb = MakeSection(src, w, h, 8, &sbits);
    HBITMAP db = MakeSection(dst, w, h, 32, &dbits);
    HGDIOBJ so = SelectObject(src, sb), dso = SelectObject(dst, db);
    // Since 31 is odd, any 256 consecutive pixels use every palette index once, so the blit
    // translates varied colours.
    for (int i = 0; i < w * h; i++)
        ((uint8_t*)sbits)[i] = (uint8_t)(i * 31);
    for (auto _ : state) {
        BitBlt(dst, 0, 0, w, h, src, 0, 0, SRCCOPY);
        benchmark::DoNotOptimize(dbits);
    }
    // Items are pixels, 786,432 per iteration.
    state.SetItemsProcessed(state.iterations() * w * h);
    SelectObject(src, so);
    SelectObject(dst, dso);
    DeleteObject(sb);
    DeleteObject(db);
    DeleteDC(src);
    DeleteDC(dst);
}
BENCHMARK(BM_BlitBackBuffer);

static void BM_ConsoleRow(benchmark::State& state)
{
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP b = MakeSection(dc, 800, 20, 32, &bits);
    HGDIOBJ old = SelectObject(dc, b);
    // A stock font needs no deletion.
    SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    SetBkColor(dc, RGB(160, 160, 160));
    const char row[] = "Command: Circle 0,0,0 10 -- a typical console row of text";
    // The length leaves out the terminating null.
    for (auto _ : state)
        TextOut(dc, 4, 2, row, (int)sizeof row - 1);
    SelectObject(dc, old);
    DeleteObject(b);
    DeleteDC(dc);
}
BENCHMARK(BM_ConsoleRow);

}  // namespace gdi_bench
