// gdi_print.cpp: the file printer. Its device context is a memory DC over
// one page (8.5 x 11 inches at the chosen resolution, a grey 8-bit DIB
// section) that StartPage clears to white; EndPage writes the page into a
// PostScript file as a one-bit image of the page's pixels (ink where a
// pixel is darker than middle grey), so that what the program drew with
// its pens is printed pixel for pixel at the device's resolution.
#include "platform/gdi_private.h"
#include "platform/win.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/safefile.h"

// Turns pages drawn through a device context into a document file, one print job per context. The
// job hangs off the context's print field, and its two states, a document open (file set) and a
// page open (in_page), decide which calls are accepted. The expected order is StartDoc, then
// StartPage, drawing and EndPage for each page, then EndDoc. Write errors do not stop the sequence
// at once: they set failed, which EndPage and EndDoc turn into SP_ERROR. The output replaces its
// target only when EndDoc commits it, while an abort or freeing the context discards it.
struct ZkPrintJob {
    std::string path;        // where the document goes
    int dpi = 300;
    int width = 0, height = 0;  // the page in device pixels
    std::FILE* file = nullptr;  // open between StartDoc and EndDoc: out.file
    SafeFile out = {};          // the document, replacing its file when complete
    int pages = 0;
    bool in_page = false;
    HBITMAP page = nullptr;
    HGDIOBJ old_bitmap = nullptr;
    ABORTPROC abort_proc = nullptr;
    bool failed = false;
};

static const double kPageInchesX = 8.5, kPageInchesY = 11.0;

HDC ZkCreatePrinterDC(const char* path, int dpi)
{
    if (!path || !*path || dpi < ZK_PRINTER_MIN_DPI || dpi > ZK_PRINTER_MAX_DPI)
        return nullptr;
    HDC hdc = ZkNewDC(ZK_DC_MEMORY);
    ZkDC* dc = ZkCheckDC(hdc);
    dc->print = new ZkPrintJob;
    dc->print->path = path;
    dc->print->dpi = dpi;
    // Adding 0.5 rounds to the nearest pixel: at 300 dpi the page is 2550 by 3300.
    dc->print->width = (int)(kPageInchesX * dpi + 0.5);
    dc->print->height = (int)(kPageInchesY * dpi + 0.5);
    return hdc;
}

// Reads the job without a check, so the caller must pass a printer DC.
int ZkPrinterCaps(ZkDC* dc, int index)
{
    const ZkPrintJob* j = dc->print;
    switch (index) {
    case HORZRES: return j->width;
    case VERTRES: return j->height;
    // Whole millimetres, rounded: 215.9 becomes 216 across, and 279.4 becomes 279 down.
    case HORZSIZE: return (int)(kPageInchesX * 25.4 + 0.5);
    case VERTSIZE: return (int)(kPageInchesY * 25.4 + 0.5);
    case LOGPIXELSX:
    case LOGPIXELSY: return j->dpi;
    case BITSPIXEL: return 8;
    case PLANES: return 1;
    case NUMCOLORS: return 256;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
    default: return 0;
    }
}

static void DropPage(ZkDC* dc)
{
    ZkPrintJob* j = dc->print;
    if (j->page) {
        // The old bitmap goes back first, because an object deleted while still selected is only
        // marked and lives on until it is deselected.
        SelectObject((HDC)dc, j->old_bitmap);
        DeleteObject(j->page);
        j->page = nullptr;
    }
    j->in_page = false;
}

// An unfinished document is removed: a printout is whole or not at all.
static void Discard(ZkDC* dc)
{
    ZkPrintJob* j = dc->print;
    DropPage(dc);
    if (j->file) {
        SafeFileDiscard(&j->out);
        j->file = nullptr;
    }
}

// Does nothing for a DC without a job. It must run while the DC is still usable, since dropping an
// open page selects a bitmap into it.
void ZkPrintFree(ZkDC* dc)
{
    if (!dc->print)
        return;
    Discard(dc);
    delete dc->print;
    dc->print = nullptr;
}

static ZkDC* PrinterOf(HDC hdc)
{
    ZkDC* dc = ZkCheckDC(hdc);
    return dc && dc->print ? dc : nullptr;
}

// Without an open document this writes nothing. A short write sets failed, which stays set until
// the next StartDoc.
static void Put(ZkPrintJob* j, const std::string& s)
{
    if (j->file && std::fwrite(s.data(), 1, s.size(), j->file) != s.size())
        j->failed = true;
}

int StartDoc(HDC hdc, const DOCINFO* di)
{
    ZkDC* dc = PrinterOf(hdc);
    if (!dc || dc->print->file)
        return SP_ERROR;
    ZkPrintJob* j = dc->print;
    // An output name in the DOCINFO wins over the path given when the DC was created, for this
    // document only.
    const std::string path = di && di->lpszOutput && *di->lpszOutput ? di->lpszOutput : j->path;
    if (!SafeFileOpen(&j->out, path.c_str(), "wb"))
        return SP_ERROR;
    j->file = j->out.file;
    j->pages = 0;
    j->failed = false;
    std::string title = di && di->lpszDocName ? di->lpszDocName : "";
    // A line break would end the %%Title comment and leave the rest of the title to be read as
    // PostScript.
    for (char& c : title)
        if (c == '\n' || c == '\r') c = ' ';
    char head[512];
    // Cutting the title to 200 characters keeps the whole header within head, so the setup lines
    // after it are not truncated.
    std::snprintf(head, sizeof head,
                  "%%!PS-Adobe-3.0\n%%%%Creator: Zelkora\n%%%%Title: %s\n%%%%Pages: (atend)\n"
                  "%%%%BoundingBox: 0 0 %d %d\n%%%%EndComments\n%%%%BeginSetup\n"
                  "<< /PageSize [%d %d] >> setpagedevice\n%%%%EndSetup\n",
                  title.substr(0, 200).c_str(), (int)(kPageInchesX * 72), (int)(kPageInchesY * 72),
                  (int)(kPageInchesX * 72), (int)(kPageInchesY * 72));
    Put(j, head);
    return 1;
}

int StartPage(HDC hdc)
{
    ZkDC* dc = PrinterOf(hdc);
    if (!dc || !dc->print->file || dc->print->in_page)
        return SP_ERROR;
    ZkPrintJob* j = dc->print;
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    BITMAPINFO* bmi = (BITMAPINFO*)info.data();
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi->bmiHeader.biWidth = j->width;
    bmi->bmiHeader.biHeight = -j->height;  // row 0 at the top of the page
    bmi->bmiHeader.biPlanes = 1;
    bmi->bmiHeader.biBitCount = 8;
    bmi->bmiHeader.biCompression = BI_RGB;
    // Entry i is grey level i, so a pixel's index is also its brightness; WritePage and the white
    // fill below rely on this.
    for (int i = 0; i < 256; i++)
        bmi->bmiColors[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
    void* bits = nullptr;
    j->page = CreateDIBSection(hdc, bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!j->page || !bits) {
        j->page = nullptr;
        return SP_ERROR;
    }
    // DIB rows are padded to four bytes: 2550 pixels take 2552.
    const size_t stride = ((size_t)j->width + 3) / 4 * 4;
    std::memset(bits, 255, stride * (size_t)j->height);
    j->old_bitmap = SelectObject(hdc, j->page);
    j->in_page = true;
    return 1;
}

// The page as a one-bit PostScript image, rows from the top, in hex.
static void WritePage(ZkPrintJob* j, const ZkGdiObj* page)
{
    const int w = j->width, h = j->height, rowbytes = (w + 7) / 8;
    char head[320];
    std::snprintf(head, sizeof head,
                  "%%%%Page: %d %d\nsave\n%g %g scale\n/row %d string def\n"
                  "%d %d 1 [%d 0 0 -%d 0 %d] { currentfile row readhexstring pop } image\n",
                  j->pages, j->pages, kPageInchesX * 72, kPageInchesY * 72, rowbytes, w, h, w, h,
                  h);
    Put(j, head);
    static const char hex[] = "0123456789abcdef";
    std::string line;
    line.reserve((size_t)rowbytes * 2 + 1);
    // Stops at the first failed write, as the document will be discarded anyway.
    for (int y = 0; y < h && !j->failed; y++) {
        const uint8_t* row = page->bits + (size_t)y * page->stride;
        line.clear();
        for (int b = 0; b < rowbytes; b++) {
            unsigned v = 0;
            for (int k = 0; k < 8; k++) {
                const int x = b * 8 + k;
                const bool white = x >= w || row[x] >= 128;  // padding prints nothing
                // The first pixel ends up in the highest bit, and 1 means white: one black pixel
                // followed by seven white ones gives 7f.
                v = v << 1 | (white ? 1u : 0u);
            }
            line += hex[v >> 4];
            line += hex[v & 15];
        }
        line += '\n';
        Put(j, line);
    }
    Put(j, "restore\nshowpage\n");
}

int EndPage(HDC hdc)
{
    ZkDC* dc = PrinterOf(hdc);
    if (!dc || !dc->print->in_page)
        return SP_ERROR;
    ZkPrintJob* j = dc->print;
    // Counted before writing, because WritePage prints this number and the first page is 1.
    j->pages++;
    WritePage(j, ZkCheckObj(j->page, ZK_OBJ_BITMAP));
    DropPage(dc);
    // A zero from the abort procedure drops the whole document, earlier pages included.
    if (j->abort_proc && !j->abort_proc(hdc, 0)) {
        Discard(dc);
        return SP_ERROR;
    }
    return j->failed ? SP_ERROR : 1;
}

int EndDoc(HDC hdc)
{
    ZkDC* dc = PrinterOf(hdc);
    if (!dc || !dc->print->file)
        return SP_ERROR;
    ZkPrintJob* j = dc->print;
    if (j->in_page)
        EndPage(hdc);
    // EndPage may have discarded the document through the abort procedure, so the file is tested
    // again.
    if (!j->file)
        return SP_ERROR;
    char tail[64];
    std::snprintf(tail, sizeof tail, "%%%%Trailer\n%%%%Pages: %d\n%%%%EOF\n", j->pages);
    Put(j, tail);
    // Cleared before the commit or discard, so a later Discard does not touch the finished file
    // again.
    j->file = nullptr;
    if (j->failed) {
        SafeFileDiscard(&j->out);
        return SP_ERROR;
    }
    return SafeFileCommit(&j->out) ? 1 : SP_ERROR;
}

// Also succeeds when no document is open, since Discard then has nothing to remove.
int AbortDoc(HDC hdc)
{
    ZkDC* dc = PrinterOf(hdc);
    if (!dc)
        return SP_ERROR;
    Discard(dc);
    return 1;
}

int SetAbortProc(HDC hdc, ABORTPROC proc)
{
    ZkDC* dc = PrinterOf(hdc);
    if (!dc)
        return SP_ERROR;
    // Kept across documents, as StartDoc does not reset it; null turns the callback off.
    dc->print->abort_proc = proc;
    return 1;
}
