// bmpexchange.cpp: the bitmap editor's picture exchange: BMP files in and
// out, the clipboard, and a grab of the screen under a frame that follows
// the mouse. Every picture brought in can be undone.
#include "toolbox/toolbox.h"

#include "app/app.h"
#include "display/display.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/win.h"

#include <cstdlib>
#include <cstring>

// The three ways in, file, clipboard and screen grab, end alike: the picture is made a 24-bit DIB,
// the current one is kept for undo, and ReplaceEditorPicture stores the new one and frees it. The
// undo picture is replaced only once a new picture has been obtained, so a cancelled or failed
// attempt leaves the earlier one in place. On the way out, a copy of the button's picture is
// extracted, written to a file or put on the clipboard, and freed here.
static const char bmp_filter[] = "Bitmap Files\0*.bmp\0\0";

static int ChooseBmpFile(HWND owner, char* path, int save)
{
    static char title[300];
    // The file dialog takes what path holds as its first suggestion, so it must be emptied
    // beforehand.
    path[0] = 0;
    title[0] = 0;
    OPENFILENAME ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = bmp_filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    // Must match the callers' buffers, which are 600 characters long.
    ofn.nMaxFile = 600;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrDefExt = "BMP";
    if (save) {
        ofn.lpstrTitle = "Export BMP File";
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        return GetSaveFileName(&ofn) ? 1 : 0;
    }
    ofn.lpstrTitle = "Import BMP File";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    return GetOpenFileName(&ofn) ? 1 : 0;
}

static void ImportBmp(HWND dialog)
{
    char path[600];
    if (!ChooseBmpFile(dialog, path, 0)) return;
    DIB* file = ReadBMPFile(path);
    DIB* picture = file ? ConvertDIBTo24(file) : nullptr;
    free(file);
    if (!picture) {
        MessageBox(dialog, "Error reading bitmap file", "File Error", MB_OK);
        return;
    }
    SaveEditorUndo();
    ReplaceEditorPicture(picture);
}

static void ExportBmp(HWND dialog)
{
    char path[600];
    if (!ChooseBmpFile(dialog, path, 1)) return;
    DIB* copy = ExtractButtonPicture(EditorButton);
    // Zero also when the copy could not be made, so both failures lead to the message below.
    int written = copy && WriteBMPFile(copy, path);
    free(copy);
    // A picture that did not reach its file is said, not passed over.
    if (!written) MessageBox(dialog, "Error writing bitmap file", "File Error", MB_OK);
}

static void PastePicture(void)
{
    if (!IsClipboardFormatAvailable(CF_DIB)) return;
    DIB* pasted = PasteDIBFromClipboard();
    if (!pasted) return;
    if (GetDIBBitCount(pasted) != 24) {
        DIB* converted = ConvertDIBTo24(pasted);
        free(pasted);
        pasted = converted;
        if (!pasted) return;
    }
    SaveEditorUndo();
    ReplaceEditorPicture(pasted);
}

// ---- the grab ----

static POINT grab_point;

// Inverts the pixels under the outline, so a second call at the same point restores them. Calls
// must therefore come in pairs, one to show the frame and one to remove it.
void DrawGrabFrame(int x, int y)
{
    int hw = EditorToolbox->buttonWidth / 2, hh = EditorToolbox->buttonHeight / 2;
    HDC dc = GetDC(nullptr);
    int old_rop = SetROP2(dc, R2_NOT);
    POINT outline[5] = {{x - hw, y - hh}, {x + hw, y - hh}, {x + hw, y + hh}, {x - hw, y + hh},
                        {x - hw, y - hh}};
    Polyline(dc, outline, 5);
    SetROP2(dc, old_rop);
    ReleaseDC(nullptr, dc);
}

static POINT MessagePoint(const MSG* msg)
{
    POINT p = {GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    // Mouse messages carry client coordinates, which are negative when the captured mouse is left
    // of or above the window.
    if (msg->hwnd) ClientToScreen(msg->hwnd, &p);
    return p;
}

// Returns a 24-bit picture that the caller must free, or null. It holds the capture and runs its
// own message loop until a left click or until NextToolboxMessage returns zero.
DIB* GrabScreenPicture(void)
{
    int w = EditorToolbox->buttonWidth, h = EditorToolbox->buttonHeight;
    HWND dialog = EditorDialog;
    SetCapture(dialog);
    SetFocus(dialog);
    GetCursorPos(&grab_point);
    DrawGrabFrame(grab_point.x, grab_point.y);
    HDC dialog_dc = GetDC(dialog);
    HPALETTE old_pal = SelectPalette(dialog_dc, DisplayPalette, FALSE);
    RealizePalette(dialog_dc);
    SelectPalette(dialog_dc, old_pal, FALSE);
    ReleaseDC(dialog, dialog_dc);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HPALETTE old_screen_pal = SelectPalette(screen, DisplayPalette, FALSE);
    HPALETTE old_mem_pal = SelectPalette(mem, DisplayPalette, FALSE);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old_bitmap = bitmap ? SelectObject(mem, bitmap) : nullptr;
    int grabbed = 0;
    MSG msg;
    while (NextToolboxMessage(dialog, &msg)) {
        if (msg.message == WM_PAINT) {
            // The frame is lifted while the window paints; otherwise fresh pixels would cover part
            // of it and the next inversion would leave marks.
            DrawGrabFrame(grab_point.x, grab_point.y);
            UpdateWindow(msg.hwnd);
            DrawGrabFrame(grab_point.x, grab_point.y);
        } else if (msg.message == WM_MOUSEMOVE) {
            DrawGrabFrame(grab_point.x, grab_point.y);
            grab_point = MessagePoint(&msg);
            DrawGrabFrame(grab_point.x, grab_point.y);
        } else if (msg.message == WM_LBUTTONDOWN) {
            // The frame must be off the screen before the copy, or its lines could get into the
            // picture.
            DrawGrabFrame(grab_point.x, grab_point.y);
            grab_point = MessagePoint(&msg);
            if (bitmap) BitBlt(mem, 0, 0, w, h, screen, grab_point.x - w / 2, grab_point.y - h / 2,
                               SRCCOPY);
            grabbed = 1;
            break;
        }
    }
    // A click has already removed the frame; when the loop ends without one, it is wiped here.
    if (!grabbed) DrawGrabFrame(grab_point.x, grab_point.y);
    // The bitmap must be out of the DC before its bits are read and before it is deleted.
    if (old_bitmap) SelectObject(mem, old_bitmap);
    SelectPalette(screen, old_screen_pal, FALSE);
    SelectPalette(mem, old_mem_pal, FALSE);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    ShowWindow(dialog, SW_SHOW);
    ReleaseCapture();
    // A grab whose capture was lost before the click took nothing.
    DIB* picture = grabbed && bitmap ? BitmapToDIB(bitmap, DisplayPalette) : nullptr;
    if (bitmap) DeleteObject(bitmap);
    if (picture && GetDIBBitCount(picture) != 24) {
        DIB* converted = ConvertDIBTo24(picture);
        free(picture);
        picture = converted;
    }
    return picture;
}

void ExchangeEditorPicture(HWND dialog, int id)
{
    switch (id) {
    case 101: ImportBmp(dialog); return;
    case 102: ExportBmp(dialog); return;
    case 201: {
        DIB* copy = ExtractButtonPicture(EditorButton);
        if (copy) CopyDIBToClipboard(copy);
        free(copy);
        return;
    }
    case 203: PastePicture(); return;
    case 205: {
        // Undo is saved only for a grab that brings a picture, so a lost
        // capture changes nothing at all.
        DIB* undo = ExtractButtonPicture(EditorButton);
        DIB* picture = GrabScreenPicture();
        if (!picture) {
            free(undo);
            return;
        }
        if (undo) {
            free(UndoPicture);
            UndoPicture = undo;
        }
        // From here on ReplaceEditorPicture owns the picture. An undo copy that could not be made
        // does not hold the grab back; the older undo picture then stays.
        ReplaceEditorPicture(picture);
        return;
    }
    default: return;
    }
}
