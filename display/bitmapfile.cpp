// bitmapfile.cpp: picture files of the six bitmap formats, their open and
// save dialogs, printing a picture to a PostScript file, the "Display"
// command and the display window that shows one 24-bit picture at its
// natural size with a menu to save, copy, print and close it.
#include "app/startup.h"
#include "display/display.h"
#include "files/files.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/imaging.h"
#include "platform/safefile.h"
#include "platform/system.h"
#include "platform/win.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Record of a display window, in its first extra word.
struct DisplayWindowRecord {
    DIB* picture;  // 24-bit, owned
    DIB* picture8; // same size for 8-bit screens, else null; owned
    int32_t grey;  // show in the display palette's greys, not picker colours
};

// Filter numbers count from 1, as the dialogs do. Each is stored only after its dialog is
// accepted, so a cancelled dialog leaves the last choice in place for the next one.
static DWORD SaveFilterIndex = 1;
static DWORD OpenFilterIndex = 1;

// Pairs of a shown name and a pattern, each ended by a null. The literal's own terminator adds the
// second null that closes the list.
static const char kOpenFilters[] = "Windows Bitmap (BMP)\0*.BMP\0"
                                   "Targa (TGA)\0*.TGA\0"
                                   "JPEG (JPG)\0*.JPG\0"
                                   "PCX (PCX)\0*.PCX\0"
                                   "TIFF (TIF)\0*.TIF\0"
                                   "PNG\0*.PNG\0"
                                   "All Bitmaps\0*.bmp;*.tga;*.jpg;*.pcx;*.tif;*.png\0";
// Same order as kSaveExtensions, since ChooseBitmapSaveFile turns the chosen filter number into an
// index there. A format added to one must be added to the other at the same place.
static const char kSaveFilters[] = "Windows Bitmap (BMP)\0*.BMP\0"
                                   "Targa (TGA)\0*.TGA\0"
                                   "JPEG (JPG)\0*.JPG\0"
                                   "PCX (PCX)\0*.PCX\0"
                                   "TIFF (TIF)\0*.TIF\0"
                                   "PNG\0*.PNG\0";
static const char* const kSaveExtensions[6] = {".bmp", ".tga", ".jpg", ".pcx", ".tif", ".png"};

// The dialog functions write up to this many bytes without being told the caller's size, so a path
// buffer passed to them must be at least this large.
enum { BITMAP_PATH_SIZE = 500 };  // out paths of the dialogs, terminator included

// A file dialog record over the caller's name buffer.
static OPENFILENAME FileDialogRecord(const char* title, HWND owner, const char* filters,
                                     DWORD filter, char* file, DWORD size, DWORD flags)
{
    // The record holds pointers, not copies: the name buffer, title and filters must outlive the
    // dialog call.
    OPENFILENAME ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner ? owner : MainWindow;
    ofn.lpstrFilter = filters;
    ofn.nFilterIndex = filter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = size;
    ofn.lpstrTitle = title;
    ofn.Flags = flags;
    return ofn;
}

// Returns a block the caller releases with std::free, or null after a console message. A null path
// takes the same failure route and prints an empty name.
DIB* ReadBitmapFile(const char* path)
{
    char err[256] = "";
    HGLOBAL mem = path ? ZkImageLoad(path, err, sizeof err) : nullptr;
    DIB* dib = nullptr;
    if (mem) {
        const void* block = GlobalLock(mem);
        const size_t size = GlobalSize(mem);
        // The reader checked the picture; the block is checked again here
        // because everything after this trusts its sizes.
        if (block && IsSoundDIB(block, size)) {
            // Copied out of the global block because the owners of a picture, the display window
            // among them, release it with std::free, which must not be given global memory.
            dib = static_cast<DIB*>(std::malloc(size));
            if (dib)
                std::memcpy(dib, block, size);
        }
        GlobalUnlock(mem);
        GlobalFree(mem);
    }
    if (!dib)
        ConsolePrint("Couldn't read bitmap %s\n", path ? path : "");
    return dib;
}

int GetBitmapFileFormat(const char* path)
{
    return path ? ZkImageFormatOfPath(path) : -1;
}

// The path's extension alone decides the format. Null arguments return 0 silently; an unknown
// extension or a failed save also prints why. The picture stays the caller's.
int WriteBitmapFile(DIB* dib, const char* path)
{
    if (!dib || !path)
        return 0;
    const int format = GetBitmapFileFormat(path);
    if (format < 0) {
        ConsolePrint("Unable to save file %s : unknown file extension.\n", path);
        return 0;
    }
    char err[256] = "";
    if (!ZkImageSave(dib, size_t(GetDIBTotalSize(dib)), path, format, err, sizeof err)) {
        ConsolePrint("Unable to save file %s : %s\n", path, err);
        return 0;
    }
    return 1;
}

// Writes the picture as a one-page PostScript file, one point per pixel,
// the rows in stored (bottom-up) order as the image matrix expects them.
static int WritePostScript(DIB* dib, const char* path)
{
    // Either the caller's own picture or a new 24-bit one; the comparison with dib at the end
    // decides whether it is freed here.
    DIB* rgb = dib->biBitCount == 24 ? dib : ConvertDIBTo24(dib);
    if (!rgb)
        return 0;
    static const char kFailed[] = "Unable to save file %s";
    SafeFile sf;
    int ok = BeginFileWrite(&sf, path, "w", kFailed);
    if (ok) {
        FILE* f = sf.file;
        const int w = rgb->biWidth, h = rgb->biHeight;
        // The picstr string holds one row, so each run of the read procedure takes 3 * w bytes,
        // and its pop drops the flag readhexstring leaves. A 200 by 100 picture gets a 600-byte
        // string and a scale of 200 100, which stretches the unit square to 200 by 100 points.
        std::fprintf(f, "%%!PS-Adobe-3.0\n%%%%BoundingBox: 0 0 %d %d\n%%%%Pages: 1\n%%%%EndComments\n"
                        "%%%%Page: 1 1\ngsave\n/picstr %d string def\n%d %d scale\n"
                        "%d %d 8 [%d 0 0 %d 0 0]\n{currentfile picstr readhexstring pop}\n"
                        "false 3 colorimage\n",
                     w, h, 3 * w, w, h, w, h, w, h);
        const uint8_t* bits = GetDIBBits(rgb);
        const size_t stride = size_t(GetDIBStride(rgb));
        for (int y = 0; y < h; y++) {
            // Rows are found by the stride, not by 3 * w, because stored rows are padded to a
            // multiple of four bytes.
            const uint8_t* row = bits + size_t(y) * stride;
            for (int x = 0; x < w; x++) {
                // Pixels are stored blue, green, red, while colorimage reads red first, hence the
                // falling offsets.
                std::fprintf(f, "%02X%02X%02X", row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                // Twelve pixels make a line of 72 hex digits, and a row's last pixel ends its line
                // too: 30 pixels give lines of 12, 12 and 6. The reader skips the line breaks.
                if (x % 12 == 11 || x == w - 1)
                    std::fputc('\n', f);
            }
        }
        std::fprintf(f, "grestore\nshowpage\n%%%%EOF\n");
        ok = FinishFileWrite(&sf, path, kFailed);
    }
    if (rgb != dib)
        std::free(rgb);
    return ok;
}

// Returns 1 only when the file was written; a cancelled dialog gives 0 like a failure. The picture
// is not freed.
int PrintDIB(DIB* dib)
{
    if (!dib)
        return 0;
    char path[BITMAP_PATH_SIZE] = "";
    OPENFILENAME ofn = FileDialogRecord("Print to File", nullptr, "PostScript (PS)\0*.PS\0", 1,
                                        path, sizeof path, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
    // The dialog adds this when the typed name has no extension.
    ofn.lpstrDefExt = "ps";
    if (!GetSaveFileName(&ofn))
        return 0;
    return WritePostScript(dib, path);
}

// Returns 1 with the chosen name in path, or 0 on cancel with path untouched, since the dialog
// works on a local buffer.
int ChooseBitmapOpenFile(const char* title, HWND owner, char* path)
{
    if (!path)
        return 0;
    char file[BITMAP_PATH_SIZE] = "";
    OPENFILENAME ofn =
        FileDialogRecord(title ? title : "Choose a bitmap", owner, kOpenFilters, OpenFilterIndex,
                         file, sizeof file, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
    if (!GetOpenFileName(&ofn))
        return 0;
    OpenFilterIndex = ofn.nFilterIndex;
    std::snprintf(path, BITMAP_PATH_SIZE, "%s", file);
    return 1;
}

// The extension of the path's last component (with its dot), or null.
static const char* ExtensionOf(const char* path)
{
    // The search starts after the last separator so that a dot in a folder name does not count:
    // "C:\pics.old\cat" has no extension, "C:\pics.old\cat.bmp" has ".bmp". A name that ends in
    // its dot counts as having none.
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    const char* dot = std::strrchr(name, '.');
    return dot && dot[1] ? dot : nullptr;
}

// Asks until a name is settled or the dialog is cancelled, which returns 0 and leaves path
// untouched. The name always leaves here with an extension, though a typed one may be of no known
// format; WriteBitmapFile deals with that.
int ChooseBitmapSaveFile(const char* title, HWND owner, char* path)
{
    if (!path)
        return 0;
    if (!title)
        title = "Save Bitmap";
    char file[BITMAP_PATH_SIZE] = "";
    char folder[BITMAP_PATH_SIZE] = "";
    for (;;) {
        // Room is kept for the extension added below.
        OPENFILENAME ofn = FileDialogRecord(title, owner, kSaveFilters, SaveFilterIndex, file,
                                            sizeof file - 4, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
        // Null on the first round, so the system picks the folder; set only after a refused
        // replacement.
        ofn.lpstrInitialDir = folder[0] ? folder : nullptr;
        if (!GetSaveFileName(&ofn))
            return 0;
        SaveFilterIndex = ofn.nFilterIndex;
        // A typed extension wins over the filter's.
        if (ExtensionOf(file))
            break;
        // Filter 3 gives index 2, ".jpg"; a number outside 1 to 6 falls back to ".bmp" instead of
        // reading past the table.
        const DWORD f = SaveFilterIndex >= 1 && SaveFilterIndex <= 6 ? SaveFilterIndex : 1;
        // The dialog was given 496 bytes, so the longest name is 495 characters; four more and the
        // terminator fill the 500 exactly. A longer extension would need more room kept.
        std::strcat(file, kSaveExtensions[f - 1]);
        // The dialog's own overwrite prompt saw the name without its extension, so the completed
        // name has to be checked here.
        if (!FileExists(file))
            break;
        char text[BITMAP_PATH_SIZE + 64];
        std::snprintf(text, sizeof text, "%s already exists.\nDo you want to replace it?", file);
        if (MessageBox(MainWindow, text, title, MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
            break;
        // No: the dialog again in the name's folder, proposing the name.
        const char* name = file;
        // For "C:\pics\cat.bmp" the folder becomes "C:\pics\" and the proposed name "cat.bmp".
        // That name now has an extension, so accepting it next time relies on the dialog's own
        // prompt.
        for (const char* p = file; *p; p++)
            if (*p == '/' || *p == '\\')
                name = p + 1;
        std::snprintf(folder, sizeof folder, "%.*s", int(name - file), file);
        // The name points into file, and snprintf must not copy between overlapping buffers, so it
        // goes through a copy.
        char proposed[BITMAP_PATH_SIZE];
        std::snprintf(proposed, sizeof proposed, "%s", name);
        std::snprintf(file, sizeof file, "%s", proposed);
    }
    std::snprintf(path, BITMAP_PATH_SIZE, "%s", file);
    return 1;
}

// The path may be null. Otherwise it is emptied on cancel, but holds the chosen name even when
// reading the file then fails.
DIB* ChooseAndReadBitmap(const char* title, HWND owner, char* path)
{
    char chosen[BITMAP_PATH_SIZE] = "";
    const int ok = ChooseBitmapOpenFile(title, owner, chosen);
    if (path)
        std::snprintf(path, BITMAP_PATH_SIZE, "%s", ok ? chosen : "");
    return ok ? ReadBitmapFile(chosen) : nullptr;
}

// ----- The display window ---------------------------------------------------

static DisplayWindowRecord* RecordOf(HWND hwnd)
{
    // Null until CreateDisplayWindow stores the record and again once WM_DESTROY has freed it.
    return reinterpret_cast<DisplayWindowRecord*>(GetWindowLongPtr(hwnd, 0));
}

// The class menu, made in code before the first window asks for it.
static void RegisterDisplayMenu()
{
    // The numbers are the command ids that DisplayWindowProc handles under WM_COMMAND.
    static const ZkMenuItemDef items[] = {
        {0, 0, 101, "&Save As..."},
        {0, 0, 102, "&Copy To Clipboard"},
        {0, 0, 103, "Print"},
        {0, 0, 104, "Close"},
    };
    ZkRegisterMenuResource("DISPLAYMENU", items, 4);
}

// On success the window owns dib and dib8 and frees them when destroyed, so the caller must not
// touch them again.
HWND CreateDisplayWindow(DIB* dib, DIB* dib8, int grey)
{
    if (!dib)
        return nullptr;
    // On failure the caller keeps its pictures; only one made here is freed.
    DIB* made = nullptr;
    if (DisplayBitDepth == 8 && !dib8) {
        dib8 = made = CreateDIB(dib->biWidth, dib->biHeight, 8);
        uint8_t** rows = dib8 ? CreateDIBRowTable(dib) : nullptr;
        uint8_t** rows8 = dib8 ? CreateDIBRowTable(dib8) : nullptr;
        if (rows && rows8) {
            // The choice must match the palette DisplayWindowProc selects for the same flag, as
            // the 8-bit pixels are indices into it.
            if (grey) {
                SetDIBDisplayColors(dib8);
                GrayScaleDIB(dib, rows, dib8, rows8);
            } else {
                SetDIBPickerColors(dib8);
                OrderedDitherDIB(dib, rows, dib8, rows8);
            }
        }
        std::free(rows);
        std::free(rows8);
    }
    char class_name[64];
    std::snprintf(class_name, sizeof class_name, "Zelko Render Display %d Class",
                  int(intptr_t(AppInstance)));
    RegisterDisplayMenu();
    // The window is sized so that its client area is the picture's size.
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    RECT rc = {0, 0, dib->biWidth, dib->biHeight};
    // The rectangle grows outwards, to a negative left and top, which is why the size below is
    // taken as differences. TRUE allows for the menu bar.
    AdjustWindowRectEx(&rc, style, TRUE, 0);
    HWND hwnd = CreateWindowEx(0, class_name, "Display Window", style, 50, 50, rc.right - rc.left,
                               rc.bottom - rc.top, MainWindow, nullptr, AppInstance, nullptr);
    auto* rec = hwnd ? static_cast<DisplayWindowRecord*>(std::calloc(1, sizeof(DisplayWindowRecord)))
                     : nullptr;
    if (!rec) {
        // The window has no record yet, so destroying it frees no picture and the caller still
        // owns its own.
        if (hwnd)
            DestroyWindow(hwnd);
        std::free(made);
        return nullptr;
    }
    UpdateWindow(hwnd);
    rec->picture = dib;
    rec->picture8 = dib8;
    rec->grey = grey;
    if (DisplayBitDepth == 8) {
        HDC hdc = GetDC(hwnd);
        SelectPalette(hdc, grey ? DisplayPalette : PickerPalette, FALSE);
        RealizePalette(hdc);
        SelectPalette(hdc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), TRUE);
        ReleaseDC(hwnd, hdc);
    }
    // Stored last: messages up to here, the first paint included, went to DefWindowProc, which
    // draws no picture.
    SetWindowLongPtr(hwnd, 0, LONG_PTR(rec));
    return hwnd;
}

HWND ShowDIBWindow(DIB* dib, int grey)
{
    if (!dib || dib->biBitCount != 24)
        return nullptr;
    HWND hwnd = CreateDisplayWindow(dib, nullptr, grey);
    // The paint during creation came before the record was stored, so another is needed to show
    // the picture.
    if (hwnd)
        InvalidateRect(hwnd, nullptr, FALSE);
    return hwnd;
}

void SaveDisplayWindowBitmap(HWND hwnd, DisplayWindowRecord* rec)
{
    if (!rec || !rec->picture) {
        MessageBox(hwnd, "No Bitmap to save", "Error - No bitmap", MB_OK);
        return;
    }
    char path[BITMAP_PATH_SIZE];
    // The dialog's owner is the main window, so this one would stay usable. Closing it meanwhile
    // would free rec, which is still needed after the dialog.
    EnableWindow(hwnd, FALSE);
    const int ok = ChooseBitmapSaveFile("Save Bitmap", MainWindow, path);
    EnableWindow(hwnd, TRUE);
    // The 24-bit picture is saved even when the screen shows the 8-bit one.
    if (ok)
        WriteBitmapFile(rec->picture, path);
}

void PaintDIBAtOrigin(HDC hdc, DIB* dib)
{
    const int w = dib->biWidth, h = dib->biHeight;
    if (dib->biBitCount == 8) {
        // Room for 256 entries of four bytes. DIB_PAL_COLORS reads the table as indices into the
        // palette selected in hdc, so the real colours are put aside and restored after drawing.
        // The caller selects and realizes that palette first.
        uint8_t table[1024];
        SaveDIBColorTable(dib, table);
        SetDIBPaletteIndices(dib);
        StretchDIBits(hdc, 0, 0, w, h, 0, 0, w, h, GetDIBBits(dib),
                      reinterpret_cast<const BITMAPINFO*>(dib), DIB_PAL_COLORS, SRCCOPY);
        RestoreDIBColorTable(dib, table);
    } else {
        StretchDIBits(hdc, 0, 0, w, h, 0, 0, w, h, GetDIBBits(dib),
                      reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, SRCCOPY);
    }
}

LRESULT DisplayWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    DisplayWindowRecord* rec = RecordOf(hwnd);
    if (!rec)
        return DefWindowProc(hwnd, msg, wp, lp);
    HPALETTE palette = rec->grey ? DisplayPalette : PickerPalette;
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (rec->picture8) {
            SelectPalette(hdc, palette, FALSE);
            RealizePalette(hdc);
            PaintDIBAtOrigin(hdc, rec->picture8);
            SelectPalette(hdc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), TRUE);
        } else if (rec->picture) {
            PaintDIBAtOrigin(hdc, rec->picture);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case 101: SaveDisplayWindowBitmap(hwnd, rec); break;
        case 102: CopyDIBToClipboard(rec->picture); break;
        case 103: PrintDIB(rec->picture); break;
        // Posted, so the window and its record go in a later message and not inside this command.
        case 104: PostMessage(hwnd, WM_CLOSE, 0, 0); break;
        default: break;
        }
        return 0;
    case WM_KEYDOWN:
    case WM_CHAR:
        // The picture in front keeps no keys: typing goes on in the command
        // line, as it does while the main window is in front.
        SendMessage(MainWindow, msg, wp, lp);
        return 0;
    case WM_CLOSE:
        BringWindowToTop(MainWindow);
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        std::free(rec->picture8);
        std::free(rec->picture);
        std::free(rec);
        // Messages still follow WM_DESTROY; with the word cleared they reach DefWindowProc and not
        // the freed record.
        SetWindowLongPtr(hwnd, 0, 0);
        BringWindowToTop(MainWindow);
        return 0;
    case WM_QUERYNEWPALETTE: {
        if (DisplayBitDepth != 8)
            return 0;
        HDC hdc = GetDC(hwnd);
        SelectPalette(hdc, palette, FALSE);
        const UINT changed = RealizePalette(hdc);
        SelectPalette(hdc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), TRUE);
        ReleaseDC(hwnd, hdc);
        // Repainted only when realizing changed system palette entries; that count is also the
        // answer to the message.
        if (changed != GDI_ERROR && changed > 0) {
            InvalidateRect(hwnd, nullptr, TRUE);
            UpdateWindow(hwnd);
        }
        return changed == GDI_ERROR ? 0 : LRESULT(changed);
    }
    case WM_PALETTECHANGED:
        // The window that caused the change is skipped: repainting realizes the palette again, and
        // answering its own change could go on without end.
        if (HWND(wp) != hwnd) {
            InvalidateRect(hwnd, nullptr, TRUE);
            UpdateWindow(hwnd);
        }
        return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

int DisplayCommand()
{
    DIB* dib = ChooseAndReadBitmap(nullptr, nullptr, nullptr);
    if (!dib)
        return 0;
    if (dib->biBitCount != 24) {
        // The original is freed whether or not the conversion worked, leaving one picture to look
        // after, or none.
        DIB* wide = ConvertDIBTo24(dib);
        std::free(dib);
        dib = wide;
        if (!dib)
            return 0;
    }
    // From a successful call on the window owns the picture; after a failed one it is still ours
    // to free.
    if (!ShowDIBWindow(dib, 0)) {
        std::free(dib);
        return 0;
    }
    return 1;
}
