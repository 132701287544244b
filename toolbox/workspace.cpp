// workspace.cpp: workspace files (".WS"), which hold every toolbox with its
// placement, dock state, name, picture strip and buttons.
//
// Layout: "ws3\0", i32 count; per toolbox a 56-byte record of fourteen
// little-endian i32, the counted name, the counted strip (a packed 24-bit
// picture, or size 0) and the buttons in display order. Nothing is padded.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "app/app.h"
#include "display/display.h"
#include "files/files.h"
#include "platform/safefile.h"
#include "platform/gdi.h"
#include "platform/win.h"
#include "toolbox/toolbox.h"

namespace {

const uint8_t cell_grey = 192;
// The reader checks both picture dimensions against 1 to this limit before it makes a toolbox, so
// the later division by buttonWidth never meets zero.
const int max_button_size = 256;

// ---- writing ----

struct Writer {
    FILE* f;
    // Once a write fails this stays 0 and each later put does nothing, so WriteToolbox runs
    // through without checks and WriteWorkspace tests the flag once at the end.
    int ok;
};

void PutBytes(Writer* w, const void* data, size_t n)
{
    if (w->ok && n && fwrite(data, 1, n, w->f) != n) w->ok = 0;
}

void PutI32(Writer* w, int32_t v)
{
    uint32_t u = (uint32_t)v;
    // Lowest byte first whatever the processor's own order: 56 becomes 38 00 00 00 in hex. The
    // unsigned copy makes the shifts well defined for negative values.
    uint8_t b[4] = {(uint8_t)u, (uint8_t)(u >> 8), (uint8_t)(u >> 16), (uint8_t)(u >> 24)};
    PutBytes(w, b, 4);
}

void PutString(Writer* w, const char* s)
{
    size_t n = s ? strlen(s) : 0;
    // The terminator is not stored, so "abc" takes 7 bytes, and a null pointer is written like an
    // empty string.
    PutI32(w, (int32_t)n);
    PutBytes(w, s, n);
}

void WriteToolbox(Writer* w, Toolbox* t)
{
    // Without a strip there is nothing to compact; such a toolbox is stored
    // with strip size 0 again.
    if (t->strip && CountButtons(t) != t->cellCount) CompactToolboxStrip(t);
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    // The placement carries the restored rectangle even while the window is minimized. Without a
    // window the zeros stay.
    if (t->window) GetWindowPlacement(t->window, &wp);
    int minimized = t->window && IsIconic(t->window) ? 1 : 0;
    // While the main window is minimized, the visibility noted in shown is saved instead of asking
    // the toolbox's own window.
    int visible = MainWindow && IsIconic(MainWindow)
                      ? t->shown
                      : (t->window && IsWindowVisible(t->window) ? 1 : 0);
    // The order is the file format: ReadToolbox picks these values by index, so an entry moved
    // here must move there too. The last one, cellCount, is not taken from the record on reading
    // but worked out from the strip's width.
    int32_t record[14] = {CountButtons(t),         t->buttonWidth,
                          t->buttonHeight,         wp.rcNormalPosition.left,
                          wp.rcNormalPosition.top, wp.ptMinPosition.x,
                          wp.ptMinPosition.y,      t->rows,
                          t->columns,              minimized,
                          t->dockState,            t->dockOrder,
                          visible,                 t->cellCount};
    for (int32_t v : record) PutI32(w, v);
    PutString(w, t->name);
    if (t->strip) {
        int size = GetDIBTotalSize(t->strip);
        PutI32(w, size);
        PutBytes(w, t->strip, (size_t)size);
    } else {
        PutI32(w, 0);
    }
    // The list head is the last button displayed, so display order runs along prev.
    for (ToolboxButton* b = GetFirstButton(t); b; b = b->prev) {
        PutI32(w, b->cell);
        PutI32(w, b->floatToTop);
        PutString(w, b->linkedToolbox);
        PutString(w, b->title);
        PutString(w, b->spare);
        PutString(w, b->leftCommand);
        PutString(w, b->rightCommand);
    }
}

// ---- reading ----

struct Reader {
    FILE* f;
    long left;  // bytes not yet read
};

int GetBytes(Reader* r, void* out, long n)
{
    // Lengths come from the file, so they are held against the bytes left before anything is read.
    // A refused request leaves the count as it was, and a request for 0 bytes succeeds.
    if (n < 0 || n > r->left) return 0;
    if (n && fread(out, 1, (size_t)n, r->f) != (size_t)n) return 0;
    r->left -= n;
    return 1;
}

int GetI32(Reader* r, int32_t* v)
{
    uint8_t b[4];
    if (!GetBytes(r, b, 4)) return 0;
    *v = (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 |
                   (uint32_t)b[3] << 24);
    return 1;
}

// A counted string as a zero-filled block of n + 2 bytes, NUL bytes (and
// for commands 0xFF bytes) taken out; null on a short read or a length that
// does not fit in what is left of the file.
char* GetString(Reader* r, int command)
{
    int32_t n;
    // Checking n before the allocation keeps a damaged length from asking for more memory than the
    // rest of the file could fill.
    if (!GetI32(r, &n) || n < 0 || n > r->left) return nullptr;
    char* s = (char*)calloc((size_t)n + 2, 1);
    if (!s) return nullptr;
    if (!GetBytes(r, s, n)) {
        free(s);
        return nullptr;
    }
    // The string is squeezed in place; k never passes i, so no byte is overwritten before it is
    // looked at. The three bytes 'a', NUL, 'b' become "ab" with k = 2, and the memset clears the
    // one left over.
    int32_t k = 0;
    for (int32_t i = 0; i < n; i++)
        if (s[i] && !(command && (uint8_t)s[i] == 0xFF)) s[k++] = s[i];
    memset(s + k, 0, (size_t)(n - k));
    return s;
}

// Byte count of a packed picture with this header, or -1 when the header
// is not one the toolbox strips can hold.
int64_t CheckedStripSize(const DIB* h, int32_t button_height)
{
    int bits = h->biBitCount;
    if (h->biSize != 40 || h->biPlanes != 1 || h->biCompression != 0) return -1;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return -1;
    // Since button_height is at least 1, the comparison also refuses a negative, top-down height.
    if (h->biWidth <= 0 || h->biWidth > (1 << 24) || h->biHeight != button_height) return -1;
    int64_t colours = bits == 24 ? 0 : (int64_t)1 << bits;
    // A nonzero biClrUsed shortens the colour table, as 16 does for an 8-bit picture that would
    // otherwise have 256 entries; it may not exceed what the depth allows.
    if (h->biClrUsed) {
        if (bits == 24 || h->biClrUsed > (uint32_t)colours) return -1;
        colours = h->biClrUsed;
    }
    // Rows are padded to four bytes: 25 pixels of 24 bits are 600 bits, which gives 19 units of 32
    // bits, or 76 bytes rather than 75. The 64-bit arithmetic keeps large headers from
    // overflowing.
    int64_t stride = (((int64_t)h->biWidth * bits + 31) / 32) * 4;
    return 40 + colours * 4 + stride * h->biHeight;
}

// The strip of a toolbox: 1 read (or none stored), 0 stop.
int ReadStrip(Reader* r, Toolbox* t, int32_t button_count)
{
    int32_t s;
    if (!GetI32(r, &s)) return 0;
    if (s == 0) {
        if (button_count > 0) ConsolePrint("Error reading bitmap data in toolbox %s.\n", t->name);
        return 1;
    }
    // At least a whole 40-byte header is needed, because CheckedStripSize reads its fields from
    // the block.
    if (s < 40 || s > r->left) return 0;
    DIB* dib = (DIB*)malloc((size_t)s);
    if (!dib) return 0;
    // The stored size must equal the computed one exactly; with a smaller block, code that trusts
    // the header would read past its end.
    if (!GetBytes(r, dib, s) || CheckedStripSize(dib, t->buttonHeight) != s) {
        free(dib);
        return 0;
    }
    // The rest of the code works on 24-bit strips, so other depths are converted once here.
    if (dib->biBitCount != 24) {
        DIB* converted = ConvertDIBTo24(dib);
        free(dib);
        if (!converted) return 0;
        dib = converted;
    }
    free(t->strip);
    t->strip = dib;
    // The width decides the count: 72 pixels of 24-pixel buttons give 3 cells. A remainder is
    // dropped here and reported at the end of ReadToolbox.
    t->cellCount = GetDIBWidth(dib) / t->buttonWidth;
    RebuildToolboxBitmap(t);
    return 1;
}

// One button entry; 0 stops the toolbox.
int ReadButton(Reader* r, Toolbox* t)
{
    ToolboxButton* b = AppendButtonRecord(t);
    // The failure returns here and below free nothing themselves; ReadToolbox then destroys the
    // whole toolbox.
    if (!b) return 0;
    int32_t cell, float_to_top;
    if (!GetI32(r, &cell) || !GetI32(r, &float_to_top)) return 0;
    b->cell = cell;
    b->floatToTop = float_to_top ? 1 : 0;
    char** fields[5] = {&b->linkedToolbox, &b->title, &b->spare, &b->leftCommand,
                        &b->rightCommand};
    // After the first string that fails, no more are read and fields still null become empty
    // blocks, so the comparison below has a string to work on. The button is kept.
    int short_read = 0;
    for (int i = 0; i < 5; i++) {
        char** field = fields[i];
        if (!short_read) *field = GetString(r, i >= 3);
        if (!*field) {
            short_read = 1;
            *field = (char*)calloc(1, 1);
            if (!*field) return 0;
        }
    }
    // A toolbox may not open itself as a cascade. This relies on ReadToolbox having set the name
    // before the buttons are read.
    if (strcasecmp(b->linkedToolbox, t->name) == 0) b->linkedToolbox[0] = 0;
    // A picture cell the strip lacks becomes a grey cell of its own.
    if (t->strip && (b->cell < 0 || b->cell >= t->cellCount)) {
        int added = AddBitmapCell(t);
        if (added < 0) return 0;
        b->cell = added;
        RebuildToolboxBitmap(t);
        ConsolePrint("Workspace: a button of %s had no picture.\n", t->name);
    }
    return 1;
}

void DestroyDetachedToolbox(Toolbox* t)
{
    // Destroying the window frees the record as well, so FreeToolbox is only for a toolbox that
    // has no window; doing both would free it twice.
    if (t->window) DestroyWindow(t->window);
    else FreeToolbox(t);
}

// One toolbox after its record; null when reading stops.
Toolbox* ReadToolbox(Reader* r, const int32_t* rec)
{
    if (rec[1] < 1 || rec[1] > max_button_size || rec[2] < 1 || rec[2] > max_button_size)
        return nullptr;
    Toolbox* t = CreateToolbox();
    if (!t) return nullptr;
    // CreateToolbox puts the new record in the list. It is taken out so that the toolboxes in use
    // stay untouched until OpenWorkspace attaches the loaded ones.
    UnlinkToolbox(t);
    t->buttonWidth = rec[1];
    t->buttonHeight = rec[2];

    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    if (rec[5] > 0 && rec[6] > 0) wp.flags = WPF_SETMINPOSITION;
    // Minimized wins over visible, and the show commands chosen do not activate the window.
    wp.showCmd = rec[9] ? SW_SHOWMINNOACTIVE : rec[12] ? SW_SHOWNOACTIVATE : SW_HIDE;
    RECT icon = {rec[5], rec[6], rec[5] + GetSystemMetrics(SM_CXICON),
                 rec[6] + GetSystemMetrics(SM_CYICON)};
    ClampRectToScreen(&icon);
    wp.ptMinPosition = POINT{icon.left, icon.top};
    // Only the left and top are stored; the size is rebuilt from the layout. Ten columns of
    // 24-pixel buttons take 28 * 10 = 280 pixels plus the frame and 2. Rows and columns are
    // unchecked file values, hence 64 bits and the range test below.
    int64_t w = (int64_t)(t->buttonWidth + 4) * rec[8] + 2 * GetSystemMetrics(SM_CXFRAME) + 2;
    int64_t h = (int64_t)(t->buttonHeight + 4) * rec[7] + 2 * GetSystemMetrics(SM_CYFRAME) +
                CaptionHeight + 2;
    if (w < 0 || w > 100000 || h < 0 || h > 100000) {
        DestroyDetachedToolbox(t);
        return nullptr;
    }
    RECT normal = {rec[3], rec[4], (LONG)(rec[3] + w), (LONG)(rec[4] + h)};
    ClampRectToScreen(&normal);
    wp.rcNormalPosition = normal;
    t->rows = rec[7];
    t->columns = rec[8];
    t->minimized = rec[9] ? 1 : 0;
    // Any value outside the docked states becomes floating, including TOOLBOX_CASCADE, which only
    // describes a pop-up on screen.
    t->dockState = rec[10] >= TOOLBOX_FLOATING && rec[10] <= TOOLBOX_DOCK_BOTTOM ? rec[10] : 0;
    t->dockOrder = rec[11];
    t->shown = rec[12] ? 1 : 0;

    int32_t n;
    char* name = nullptr;
    // An empty name stops the reading just as a short one does. The block is zero-filled and two
    // bytes longer than the text, which terminates it.
    if (GetI32(r, &n) && n > 0 && n <= r->left && (name = (char*)calloc((size_t)n + 2, 1)) &&
        !GetBytes(r, name, n)) {
        free(name);
        name = nullptr;
    }
    if (!name) {
        DestroyDetachedToolbox(t);
        return nullptr;
    }
    free(t->name);
    t->name = name;
    if (t->window) SetWindowText(t->window, name);

    // The strip comes before the buttons in the file, and ReadButton needs its cellCount to check
    // each cell.
    if (!ReadStrip(r, t, rec[0])) {
        DestroyDetachedToolbox(t);
        return nullptr;
    }
    for (int32_t i = 0; i < rec[0]; i++)
        if (!ReadButton(r, t)) {
            DestroyDetachedToolbox(t);
            return nullptr;
        }
    // Applied last, since it can show the window: a toolbox that fails halfway is never displayed.
    if (t->window) SetWindowPlacement(t->window, &wp);
    // A new toolbox starts out modified, but this one matches its file.
    t->modified = 0;
    if (t->strip && t->buttons && GetDIBWidth(t->strip) != t->cellCount * t->buttonWidth)
        ConsolePrint(
            "Error reading workspace - numbitmaps doesn't synchronize with bitmap width.\n");
    return t;
}

// Needed beside the return value, because ReadWorkspace also returns 1 when it stops partway
// through the toolboxes.
int ReadWorkspaceStatus = 0;  // 1 when the last ReadWorkspace read every toolbox

// The callback has no context argument, so the vector to fill is passed through this pointer,
// which is set only while OpenWorkspace is reading.
std::vector<Toolbox*>* LoadedToolboxes = nullptr;

int CollectToolbox(Toolbox* t)
{
    LoadedToolboxes->push_back(t);
    return 1;
}

}  // namespace

// ---- public routines ----

void CompactToolboxStrip(Toolbox* t)
{
    int n = CountButtons(t);
    if (n == 0) {
        free(t->strip);
        if (t->bitmap) DeleteObject(t->bitmap);
        t->strip = nullptr;
        t->bitmap = nullptr;
        t->cellCount = 0;
        return;
    }
    DIB* strip = CreateDIB(n * t->buttonWidth, t->buttonHeight, 24);
    if (!strip) return;  // without memory the old strip stays, one cell per button or more
    FillDIB24(strip, cell_grey, cell_grey, cell_grey);
    int k = 0;
    // Cells are numbered from the list head. If A, B, C are displayed with cells 4, 0, 2, then C
    // gets cell 0, B cell 1 and A cell 2. Buttons that shared a cell each get a copy, and one with
    // an invalid cell stays grey.
    for (ToolboxButton* b = t->buttons; b; b = b->next, k++) {
        if (t->strip && b->cell >= 0 && b->cell < t->cellCount)
            DIBBlt(strip, k * t->buttonWidth, 0, t->buttonWidth, t->buttonHeight, t->strip,
                   b->cell * t->buttonWidth, 0);
        b->cell = k;
    }
    // The old strip is the source of the copies above, so it can go only now.
    free(t->strip);
    t->strip = strip;
    RebuildToolboxBitmap(t);
    t->cellCount = n;
}

static int WorkspaceWriteFailed(const char* path, const SafeFile* sf)
{
    ReportFailedWrite("Unable to write the workspace file %s", path, sf);
    return 0;
}

int WriteWorkspace(const char* path)
{
    // Through a temporary renamed over the old file, so that a failed write
    // leaves the old workspace intact.
    SafeFile sf;
    if (!SafeFileOpen(&sf, path, "wb")) return WorkspaceWriteFailed(path, &sf);
    Writer w = {sf.file, 1};
    // The literal's terminating NUL is the fourth byte of the magic.
    PutBytes(&w, "ws3", 4);
    PutI32(&w, CountToolboxes());
    for (Toolbox* t = FirstToolbox; t; t = t->next) WriteToolbox(&w, t);
    if (!w.ok) {
        SafeFileDiscard(&sf);
        return WorkspaceWriteFailed(path, &sf);
    }
    if (!SafeFileCommit(&sf)) return WorkspaceWriteFailed(path, &sf);
    // Cleared only after the commit, so a failed save still leaves the toolboxes marked as
    // changed.
    for (Toolbox* t = FirstToolbox; t; t = t->next) t->modified = 0;
    return 1;
}

int ReadWorkspace(const char* path, int (*callback)(Toolbox*))
{
    ReadWorkspaceStatus = 0;
    FILE* f = fopen(path, "rb");
    if (!f) {
        MessageBox(MainWindow, "Cannot open file", "File Error", MB_OK);
        return 0;
    }
    Reader r = {f, 0};
    if (fseek(f, 0, SEEK_END) == 0) r.left = ftell(f);
    // If the length cannot be found, nothing counts as left, so the header read fails and the file
    // is reported as an unknown format.
    if (r.left < 0 || fseek(f, 0, SEEK_SET) != 0) r.left = 0;
    uint8_t magic[4];
    int32_t count = 0;
    // The two letters are accepted in either case.
    if (!GetBytes(&r, magic, 4) || !GetI32(&r, &count) || tolower(magic[0]) != 'w' ||
        tolower(magic[1]) != 's' || magic[2] != '3' || magic[3] != 0) {
        MessageBox(MainWindow, "Unknown file format", "File Error", MB_OK);
        fclose(f);
        return 0;
    }
    int32_t i = 0;
    for (; i < count; i++) {
        int32_t rec[14];
        int whole = 1;
        for (int32_t& v : rec) whole = whole && GetI32(&r, &v);
        if (!whole) break;
        Toolbox* t = ReadToolbox(&r, rec);
        if (!t) break;
        // The callback takes over the toolbox, which is in no list at this point; its result is
        // not used.
        callback(t);
    }
    ReadWorkspaceStatus = i >= count;
    fclose(f);
    return 1;
}

void DestroyAllToolboxes(void)
{
    for (Toolbox* t = FirstToolbox; t;) {
        // The successor is fetched first because destroying the window frees t.
        Toolbox* next = t->next;
        if (t->window) DestroyWindow(t->window);
        else FreeToolbox(t);
        t = next;
    }
}

int OpenWorkspace(const char* path)
{
    // Read aside first: a file that cannot be read leaves every toolbox.
    std::vector<Toolbox*> loaded;
    LoadedToolboxes = &loaded;
    int read = ReadWorkspace(path, CollectToolbox);
    LoadedToolboxes = nullptr;
    if (!read) return 0;
    int complete = ReadWorkspaceStatus;
    // The loaded toolboxes are still outside the list, so this removes only the previous ones.
    DestroyAllToolboxes();
    if (FirstToolbox) MessageBox(MainWindow, "Error - didn't delete previous toolboxes", "", MB_OK);
    for (Toolbox* t : loaded) AttachLoadedToolbox(t);
    LayoutMainWindow();
    int highest = 0;
    for (Toolbox* t = FirstToolbox; t; t = t->next) {
        if (t->dockOrder > highest) highest = t->dockOrder;
        t->modified = 0;
    }
    // The next docking must sort after every loaded one: with orders 2, 7 and 4 it gets 8.
    NextDockOrder = highest + 1;
    if (!complete) {
        ConsolePrint("Workspace %s is incomplete.\n", path);
        return 0;
    }
    return 1;
}
