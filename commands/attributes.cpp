// attributes.cpp: "Texture", the dialog setting the render attributes of
// every selected object at once: colour, shine, texture and bump bitmaps,
// transparency.
#include "commands/commands.h"

#include "app/app.h"
#include "display/display.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/win.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Runs a modal dialog that reads one set of attributes and writes it to the selected objects.
// TextureCommand registers the template and opens the dialog, Init fills the fields from the first
// selected object in the list, and AttributesProc routes the buttons. The colour lives in
// KeptColor because it has no text field, while the other values stay in the edits until OK. Apply
// then works out an Attributes record per object, passes over objects that already match, and
// changes a copy rather than the object itself.
enum { ID_COLOR = 101, ID_SHINE = 102, ID_TEXTURE_BUTTON = 103, ID_TEXTURE = 104,
       ID_BUMP_BUTTON = 105, ID_BUMP = 106, ID_TRANSPARENCY = 107 };
enum { NAME_SIZE = 500 };  // names read from the edits: up to 499 characters

// Labels share IDC_STATIC because no code here looks them up, while a control that is read or
// answered has its own number.
const ZkDialogItemDef attribute_items[] = {
    {"button", IDC_STATIC, "Color", BS_GROUPBOX, 4, 4, 70, 30, 0},
    {"button", ID_COLOR, "", BS_OWNERDRAW | WS_TABSTOP, 10, 15, 58, 14, 0},
    {"static", IDC_STATIC, "Shine:", 0, 82, 18, 30, 10, 0},
    {"edit", ID_SHINE, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 114, 16, 40, 12, 0},
    {"button", ID_TEXTURE_BUTTON, "Texture:", BS_PUSHBUTTON | WS_TABSTOP, 4, 40, 44, 14, 0},
    {"edit", ID_TEXTURE, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 52, 41, 150, 12, 0},
    {"button", ID_BUMP_BUTTON, "Bump:", BS_PUSHBUTTON | WS_TABSTOP, 4, 58, 44, 14, 0},
    {"edit", ID_BUMP, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 52, 59, 150, 12, 0},
    {"static", IDC_STATIC, "Transparency:", 0, 4, 78, 50, 10, 0},
    {"edit", ID_TRANSPARENCY, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 56, 76, 40, 12, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 118, 94, 40, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 162, 94, 40, 14, 0},
};
// The item count comes from the array's size, so a row can be added or removed without a second
// edit here.
const ZkDialogDef attribute_dialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                      "Set Object Attributes", 40, 40, 208, 114, "MS Sans Serif",
                                      8, attribute_items,
                                      int(sizeof attribute_items / sizeof attribute_items[0]), 0};

// The colour the dialog works on, kept between openings.
ColorRGB KeptColor = {255, 255, 255};

Header* NewestSelected()
{
    // The first selected object met from FirstHeader wins; null means that nothing is selected.
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->flags & HEADER_SELECTED)
            return h;
    return nullptr;
}

void ShowUnsigned(HWND dlg, int id, uint32_t value)
{
    // Sixteen characters hold the longest 32-bit value, 4294967295, with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    SetDlgItemText(dlg, id, text);
}

// 1 with the field's number when it reads as one, else 0 (the objects then
// keep their own values).
int ReadInt(HWND dlg, int id, int* value)
{
    char text[64];
    GetDlgItemText(dlg, id, text, sizeof text);
    // Only a leading number is needed: "12abc" gives 12, while an empty field or "abc" converts
    // nothing and leaves *value alone.
    return std::sscanf(text, "%d", value) == 1;
}

bool IsNone(const char* name)
{
    static const char none[] = "none";
    // Five characters are compared, so the terminator counts: "NONE" matches and "nonesuch" does
    // not. A shorter name differs at its own terminator, which ends the loop before anything past
    // it is read.
    for (int i = 0; i < 5; i++)
        if (std::tolower((unsigned char)name[i]) != (unsigned char)none[i])
            return false;
    return true;
}

// The heap string a name becomes: none for "none" or an empty name.
char* NameCopy(const char* name)
{
    return name[0] && !IsNone(name) ? strdup(name) : nullptr;
}

bool SameName(const char* a, const char* b)
{
    return (!a && !b) || (a && b && std::strcmp(a, b) == 0);
}

// The attributes one object gets from the dialog.
struct Attributes {
    // Red, green and blue, then the shine in the fourth byte.
    uint8_t color[4];
    int32_t value;
    char* names[2];  // texture and bump, heap copies or null
};

Attributes AttributesFor(const Header* h, int has_shine, int shine, int has_transparency,
                         int transparency, const char* texture, const char* bump)
{
    // Colour and names come from the dialog for every object; shine and transparency fall back to
    // the object's own when their field held no number. The caller owns the two name copies.
    Attributes a;
    a.color[0] = KeptColor.red;
    a.color[1] = KeptColor.green;
    a.color[2] = KeptColor.blue;
    a.color[3] = has_shine ? uint8_t(shine) : h->color[3];
    a.value = has_transparency ? transparency : h->value;
    a.names[0] = NameCopy(texture);
    a.names[1] = NameCopy(bump);
    return a;
}

bool HasAttributes(const Header* h, const Attributes& a)
{
    // The fourth colour byte brings the shine into the comparison. Names are compared by content,
    // since those in the record are fresh copies with addresses of their own.
    return std::memcmp(h->color, a.color, sizeof a.color) == 0 && h->value == a.value &&
           SameName(h->strings[1], a.names[0]) && SameName(h->strings[2], a.names[1]);
}

// OK: every selected object whose attributes change is replaced by a copy
// with the new ones, inside the command's undo record, so that Undo brings
// the old attributes back and Redo the new ones. The oldest goes first, so
// the copies keep the objects' order.
int Apply(HWND dlg)
{
    int shine = 0, transparency = 0;
    const int has_shine = ReadInt(dlg, ID_SHINE, &shine);
    const int has_transparency = ReadInt(dlg, ID_TRANSPARENCY, &transparency);
    char texture[NAME_SIZE], bump[NAME_SIZE];
    GetDlgItemText(dlg, ID_TEXTURE, texture, sizeof texture);
    GetDlgItemText(dlg, ID_BUMP, bump, sizeof bump);
    // The pointers are gathered before any object is replaced, so this walk does not depend on a
    // list that is being changed.
    std::vector<Header*> selected;
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->flags & HEADER_SELECTED)
            selected.push_back(h);
    int changed = 0;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        Attributes a = AttributesFor(*it, has_shine, shine, has_transparency, transparency,
                                     texture, bump);
        // An object that already matches gets no copy. A null from ReplaceByCopy takes the same
        // path: the object is passed over and its new names are freed below.
        Header* copy = HasAttributes(*it, a) ? nullptr : ReplaceByCopy(*it);
        if (copy) {
            std::memcpy(copy->color, a.color, sizeof a.color);
            copy->value = a.value;
            for (int k : {0, 1}) {
                // The copy's old string is released before the new one takes its place. Clearing
                // the record's pointer hands ownership over, so the frees after this block do not
                // touch a string now in use.
                std::free(copy->strings[k + 1]);
                copy->strings[k + 1] = a.names[k];
                a.names[k] = nullptr;
            }
            changed = 1;
        }
        std::free(a.names[0]);
        std::free(a.names[1]);
    }
    return changed;
}

void Init(HWND dlg)
{
    CenterWindow(dlg);
    Header* h = NewestSelected();
    // Without a selected object there are no values to show, so the dialog closes at once.
    if (!h) {
        EndDialog(dlg, 0);
        return;
    }
    ShowUnsigned(dlg, ID_SHINE, h->color[3]);
    KeptColor = ColorRGB{h->color[0], h->color[1], h->color[2]};
    // A missing name is shown as "None", which NameCopy turns back into null, so an untouched
    // field makes no change to this object.
    SetDlgItemText(dlg, ID_TEXTURE, h->strings[1] ? h->strings[1] : "None");
    SetDlgItemText(dlg, ID_BUMP, h->strings[2] ? h->strings[2] : "None");
    ShowUnsigned(dlg, ID_TRANSPARENCY, uint32_t(h->value));
}

void ChooseName(HWND dlg, const char* title, int id)
{
    char path[NAME_SIZE] = "";
    if (ChooseBitmapOpenFile(title, dlg, path))
        SetDlgItemText(dlg, id, path);
}

INT_PTR AttributesProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG:
        Init(dlg);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK:
            // The views are regenerated only when an object was replaced; the dialog closes either
            // way.
            if (Apply(dlg))
                RegenAllViewports();
            EndDialog(dlg, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dlg, 0);
            return TRUE;
        case ID_COLOR:
            // Zero is BN_CLICKED; other notifications from the button do not open the colour
            // picker.
            if (HIWORD(wp) == 0) {
                // The picker works on a local copy, so cancelling it leaves KeptColor as it was.
                ColorRGB c = KeptColor;
                if (ChooseColorRGB(dlg, &c.red, &c.green, &c.blue)) {
                    KeptColor = c;
                    // Invalidating the owner-drawn button brings a WM_DRAWITEM, which paints it in
                    // the new KeptColor.
                    InvalidateRect(GetDlgItem(dlg, ID_COLOR), nullptr, TRUE);
                }
            }
            return TRUE;
        case ID_TEXTURE_BUTTON:
            ChooseName(dlg, "Choose a texture bitmap", ID_TEXTURE);
            return TRUE;
        case ID_BUMP_BUTTON:
            ChooseName(dlg, "Choose a bump map", ID_BUMP);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_DRAWITEM: {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (d->CtlID != ID_COLOR)
            return FALSE;
        DrawColorButton(d, DisplayPalette, KeptColor);
        return TRUE;
    }
    case WM_QUERYNEWPALETTE:
        return RealizeDialogPalette(dlg, DisplayPalette);
    case WM_PALETTECHANGED:
        DialogPaletteChanged(dlg, HWND(wp));
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int TextureCommand(void)
{
    // The template is registered first because DialogBoxParam asks for it by this same name.
    ZkRegisterDialogResource("attributes", &attribute_dialog);
    DialogBoxParam(AppInstance, "attributes", MainWindow, AttributesProc, 0);
    return 1;
}
