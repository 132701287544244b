// dialog.cpp: dialogs from the program's templates. Creation of the dialog
// and its controls, modal and modeless dialogs, the default dialog
// procedure, the dialog keys, the item helpers, and the headless form: a
// waiting dialog is printed and answered by lines.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/dlgpriv.h"
#include "platform/winpriv.h"

// Base units of the default dialog font: a dialog unit is a quarter of the
// width and an eighth of the height.
static const int base_x = 6, base_y = 13;

// ---- templates ----

struct DialogTemplate {
    // Kept for its numbers and styles; its items, caption and font pointers are nulled on
    // registration, so the members below are the ones to read.
    ZkDialogDef def;
    std::string caption, font;
    std::vector<ZkDialogItemDef> items;
    // classes, texts and has_text run parallel to items: index i in each describes the same
    // control, so they must grow together.
    std::vector<std::string> classes, texts;
    // Keeps a null text apart from an empty one: create_dialog passes nullptr to CreateWindowEx
    // where this is false and the stored string where it is true.
    std::vector<bool> has_text;
};

// Keyed by template_key. Registering a key again replaces the stored template, which is how
// window_prompt and ZkWindowMessageBox each reuse one fixed name with new contents for every call.
static std::map<std::string, std::unique_ptr<DialogTemplate>> templates;

// Used both for template keys and for comparing typed answers. The cast to unsigned char matters
// because tolower is undefined for negative char values other than EOF.
static std::string lower(const std::string& s)
{
    std::string r = s;
    for (char& c : r) c = (char)std::tolower((unsigned char)c);
    return r;
}

static std::string template_key(const char* name)
{
    // A name may be a small integer instead of a pointer, so it must be tested before it is read
    // as a string. MAKEINTRESOURCE(101) gives the key "#101", which the string "#101" also gives;
    // text names are folded so that "About" and "ABOUT" find the same template.
    if (IS_INTRESOURCE(name)) return "#" + std::to_string((unsigned)(uintptr_t)name);
    return lower(name);
}

// Checks the whole definition before storing anything, so a FALSE return leaves a template already
// registered under that name as it was. A dialog without controls is accepted: items may be null
// when count is 0.
BOOL ZkRegisterDialogResource(const char* name, const ZkDialogDef* def)
{
    if (!name || !def || def->count < 0 || (def->count > 0 && !def->items)) return FALSE;
    if (!IS_INTRESOURCE(name) && !name[0]) return FALSE;
    for (int i = 0; i < def->count; ++i)
        if (!def->items[i].class_name || !def->items[i].class_name[0]) return FALSE;
    auto t = std::make_unique<DialogTemplate>();
    t->def = *def;
    // The copies below are what is used: nothing points at the caller's data.
    t->def.items = nullptr;
    t->def.caption = t->def.font = nullptr;
    t->caption = def->caption ? def->caption : "";
    t->font = def->font ? def->font : "";
    t->items.assign(def->items, def->items + def->count);
    // The copied item structs still carry the caller's class_name and text pointers, which may be
    // dead once this call returns. create_dialog therefore takes those two strings from classes
    // and texts and reads only the numbers from items.
    for (const ZkDialogItemDef& it : t->items) {
        t->classes.push_back(it.class_name);
        t->texts.push_back(it.text ? it.text : "");
        t->has_text.push_back(it.text != nullptr);
    }
    templates[template_key(name)] = std::move(t);
    return TRUE;
}

// ---- dialog state ----

struct DialogState {
    // Decides how the dialog is closed: EndDialog refuses a modeless one, and cancel_dialog
    // destroys it instead.
    bool modal;
    // Set by EndDialog and read by the loop in DialogBoxParam. Between the two the window still
    // exists, hidden, so code that asks whether a dialog is open has to look at this as well as at
    // the window.
    bool ended;
    INT_PTR result;
    HWND owner;
    // Id of the button Enter presses; 0 means none is known, and DM_GETDEFID then answers 0.
    int def_id;
    // The control that gets the focus back when the dialog is activated again. The handle can
    // outlive its window, so it is checked with IsChild before use.
    HWND last_focus;
    bool announced;              // printed headless since it last changed
    std::vector<HWND> controls;  // in template order
    HFONT font;                  // owned, null when the default font is used
};

// A map keeps its entries in place while others are added, so a DialogState pointer survives the
// opening of another dialog. It dies when WM_NCDESTROY erases its own entry, which a sent message
// can bring about: look the state up again after any SendMessage that may close the dialog.
static std::map<HWND, DialogState> dialogs;

static DialogState* state_of(HWND dlg)
{
    auto it = dialogs.find(dlg);
    return it == dialogs.end() ? nullptr : &it->second;
}

// Frees the fonts the dialogs own and forgets all state. It destroys no windows itself; a dialog
// window that still exists is afterwards no dialog to state_of.
void ZkResetDialogs(void)
{
    for (auto& d : dialogs)
        if (d.second.font) DeleteObject(d.second.font);
    dialogs.clear();
    ZkResetControls();
}

static bool is_dialog(HWND h) { return ZkWin(h) && state_of(h); }

LONG GetDialogBaseUnits(void) { return MAKELONG(base_x, base_y); }

BOOL MapDialogRect(HWND dialog, RECT* rc)
{
    // Each edge is scaled on its own with integer division. With 6 by 13 base units, the rectangle
    // 8, 8, 52, 22 becomes 12, 13, 78, 35: 22 * 13 / 8 is 35.75 and loses its fraction.
    if (!rc || !ZkWin(dialog)) return FALSE;
    rc->left = rc->left * base_x / 4;
    rc->right = rc->right * base_x / 4;
    rc->top = rc->top * base_y / 8;
    rc->bottom = rc->bottom * base_y / 8;
    return TRUE;
}

static bool tab_stop(HWND h)
{
    DWORD s = (DWORD)GetWindowLong(h, GWL_STYLE);
    // The control's own visibility: a dialog not shown yet still has an order.
    return (s & WS_TABSTOP) && (s & WS_VISIBLE) && IsWindowEnabled(h);
}

// Controls of a dialog in template order (controls the program created
// itself follow).
static std::vector<HWND> controls_of(HWND dlg)
{
    // This order drives tabbing, groups, mnemonics, labels and the printed form. A control
    // destroyed since creation keeps its handle in the state's list, so each one is checked to be
    // alive and still a direct child of this dialog.
    std::vector<HWND> out;
    DialogState* st = state_of(dlg);
    if (st)
        for (HWND h : st->controls)
            if (ZkWin(h) && GetParent(h) == dlg) out.push_back(h);
    // Children the program added: z-order bottom first is creation order.
    std::vector<HWND> extra;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (std::find(out.begin(), out.end(), c) == out.end()) extra.push_back(c);
    out.insert(out.end(), extra.rbegin(), extra.rend());
    return out;
}

// Climbs from a window nested inside a control, such as the edit field of a combo box, to the
// direct child of the dialog that contains it. Returns null when h is null, is the dialog itself
// or lies outside it.
static HWND control_of(HWND dlg, HWND h)
{
    while (h && GetParent(h) && GetParent(h) != dlg && (GetWindowLong(h, GWL_STYLE) & WS_CHILD))
        h = GetParent(h);
    return h && GetParent(h) == dlg ? h : nullptr;
}

// Walks the template order in a circle and returns the first usable tab stop. The last step, k ==
// n, comes back to ctl itself, so a dialog with a single tab stop returns that one; null means
// there is none at all.
HWND GetNextDlgTabItem(HWND dialog, HWND ctl, BOOL previous)
{
    std::vector<HWND> cs = controls_of(dialog);
    if (cs.empty()) return nullptr;
    int n = (int)cs.size();
    ctl = control_of(dialog, ctl);
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (cs[i] == ctl) start = i;
    // Without a starting control, begin one place outside the order so that the first step lands
    // on the end wanted: forward from n - 1 reaches index 0, backward from 0 reaches n - 1.
    if (start < 0) start = previous ? 0 : n - 1;
    for (int k = 1; k <= n; ++k) {
        // Adding n before the second remainder is needed because % keeps the sign: with n = 5,
        // going back from 0 gives -1, then 4.
        int i = ((start + (previous ? -k : k)) % n + n) % n;
        if (tab_stop(cs[i])) return cs[i];
    }
    return nullptr;
}

// Moves within the group of ctl only, wrapping at its ends, and looks at visibility and enabling
// but not at WS_TABSTOP, since the radio buttons of a group need not be tab stops.
HWND GetNextDlgGroupItem(HWND dialog, HWND ctl, BOOL previous)
{
    std::vector<HWND> cs = controls_of(dialog);
    ctl = control_of(dialog, ctl);
    int n = (int)cs.size(), at = -1;
    for (int i = 0; i < n; ++i)
        if (cs[i] == ctl) at = i;
    if (at < 0) return nullptr;
    // The group runs from the control with WS_GROUP at or before ctl to the
    // one before the next WS_GROUP.
    int first = at;
    while (first > 0 && !(GetWindowLong(cs[first], GWL_STYLE) & WS_GROUP)) --first;
    int last = at;
    while (last + 1 < n && !(GetWindowLong(cs[last + 1], GWL_STYLE) & WS_GROUP)) ++last;
    int len = last - first + 1;
    for (int k = 1; k <= len; ++k) {
        // The remainder is taken relative to the group. For a group at indices 2 to 4 and ctl at
        // 4, one step forward gives (2 + 1) % 3 = 0, so index 2.
        int i = first + (((at - first) + (previous ? -k : k)) % len + len) % len;
        if ((GetWindowLong(cs[i], GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(cs[i])) return cs[i];
    }
    return ctl;
}

// ---- creation ----

static HWND create_dialog(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc,
                          LPARAM param, bool modal)
{
    if (!name) return nullptr;
    auto it = templates.find(template_key(name));
    if (it == templates.end()) return nullptr;
    const DialogTemplate& t = *it->second;
    if (owner && !ZkWin(owner)) return nullptr;
    // The owner is raised to its top-level window, so a control or child window may be passed. The
    // same window serves as the origin for the dialog's position.
    HWND top_owner = owner ? (HWND)ZkTopLevelOf(ZkWin(owner)) : nullptr;

    // The template gives the size of the client area in dialog units: 200 by 100 becomes 300 by
    // 162 pixels. AdjustWindowRectEx then adds the border and caption for the final style, so the
    // style has to be settled before that call.
    RECT client = {0, 0, t.def.cx * base_x / 4, t.def.cy * base_y / 8};
    // Created hidden whatever the template says, so that nothing is seen until the controls exist
    // and WM_INITDIALOG has run; the template's own WS_VISIBLE is looked at again at the end.
    // Without WS_CHILD the dialog is a top-level window.
    DWORD style = t.def.style & ~(WS_VISIBLE | WS_CHILD);
    if (!(style & WS_POPUP) && !(style & WS_CAPTION)) style |= WS_POPUP;
    RECT wr = client;
    AdjustWindowRectEx(&wr, style, FALSE, t.def.ex_style);
    int w = wr.right - wr.left, h = wr.bottom - wr.top;
    int x, y;
    if ((t.def.style & DS_CENTER) || !top_owner) {
        x = (ZkScreenWidth() - w) / 2;
        y = (ZkScreenHeight() - h) / 2;
    } else {
        // The template position counts from the owner's client origin, so it is mapped to the
        // screen. It is used only when there is an owner and the template does not ask for
        // centring.
        POINT o = {t.def.x * base_x / 4, t.def.y * base_y / 8};
        ClientToScreen(top_owner, &o);
        x = o.x;
        y = o.y;
    }
    HWND dlg = CreateWindowEx(t.def.ex_style, "#32770", t.caption.c_str(), style, x, y, w, h,
                              top_owner, nullptr, instance, nullptr);
    if (!dlg) return nullptr;
    DialogState& st = dialogs[dlg];
    // Any message sent while CreateWindowEx ran came before this entry existed, so DefDlgProc has
    // to cope with a null state.
    st = DialogState{};
    st.modal = modal;
    st.owner = top_owner;
    if (!t.font.empty()) {
        // Points to pixels at 96 per inch, with 36 added to round to the nearest: 8 points give
        // (768 + 36) / 72 = 11. The negative height asks for character height rather than cell
        // height. A point size of 0 or less counts as 8.
        int pt = t.def.point_size > 0 ? t.def.point_size : 8;
        st.font = CreateFont(-(pt * 96 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0,
                             t.font.c_str());
    }
    HFONT font = st.font ? st.font : ZkDialogFont();
    // Set before the controls are made, so the program's procedure sees what they send while being
    // created. It can therefore run before WM_INITDIALOG.
    SetWindowLongPtr(dlg, DWLP_DLGPROC, (LONG_PTR)proc);

    for (size_t i = 0; i < t.items.size(); ++i) {
        const ZkDialogItemDef& d = t.items[i];
        DWORD s = d.style | WS_CHILD;
        if (d.ex_style & ZK_DLGITEM_HIDDEN) s &= ~WS_VISIBLE;
        else s |= WS_VISIBLE;
        // The corners are mapped, not the size, so controls that touch in dialog units also touch
        // in pixels. A 14 unit high button at y = 68 runs from 110 to 133, 23 pixels, while 14
        // units alone would give 22.
        RECT r = {d.x, d.y, d.x + d.cx, d.y + d.cy};
        MapDialogRect(dlg, &r);
        HWND c = CreateWindowEx(d.ex_style & ~ZK_DLGITEM_HIDDEN, t.classes[i].c_str(),
                                t.has_text[i] ? t.texts[i].c_str() : nullptr, s, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, dlg,
                                (HMENU)(uintptr_t)(UINT)d.id, instance, nullptr);
        // Creating a control can run the program's procedure, which may destroy the dialog.
        // Nothing is left to clean up then.
        if (!ZkWin(dlg)) return nullptr;
        if (!c) {
            // A control that cannot be made fails the whole dialog.
            DestroyWindow(dlg);
            return nullptr;
        }
        SendMessage(c, WM_SETFONT, (WPARAM)font, FALSE);
        // Looked up afresh for each control, because the messages just sent may have ended the
        // dialog and erased its entry.
        DialogState* s2 = state_of(dlg);
        if (!s2) return nullptr;
        s2->controls.push_back(c);
        // The first default push button in template order sets the default id; later ones do not
        // change it. If there is none, the id falls back to IDOK below, provided such a control
        // exists.
        if (!s2->def_id && ZkControlKind(c) == ZK_CTL_BUTTON &&
            (d.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            s2->def_id = d.id;
    }
    if (!state_of(dlg)->def_id && GetDlgItem(dlg, IDOK)) state_of(dlg)->def_id = IDOK;

    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    LRESULT r = SendMessage(dlg, WM_INITDIALOG, (WPARAM)first, param);
    if (!ZkWin(dlg)) return nullptr;
    // A nonzero answer to WM_INITDIALOG asks for the focus to go to the first tab stop; zero means
    // the procedure has placed it itself. The handler may have destroyed the control, hence the
    // check.
    if (r && first && ZkWin(first)) {
        SetFocus(first);
        if (ZkControlKind(first) == ZK_CTL_EDIT) SendMessage(first, EM_SETSEL, 0, -1);
    }
    // A modal dialog is shown whatever its template says, as its loop would otherwise wait on a
    // window nobody sees. A modeless one without WS_VISIBLE stays hidden until the program shows
    // it.
    if (modal || (t.def.style & WS_VISIBLE)) ShowWindow(dlg, SW_SHOW);
    return ZkWin(dlg) ? dlg : nullptr;
}

HWND CreateDialogParam(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc,
                       LPARAM param)
{
    return create_dialog(instance, template_name, owner, proc, param, false);
}

HWND CreateDialog(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc)
{
    return CreateDialogParam(instance, template_name, owner, proc, 0);
}

static void cancel_dialog(HWND dlg);

// Runs its own message loop and returns the value given to EndDialog. It returns -1 when the
// dialog could not be created, and 0 when the loop stopped without EndDialog, because the window
// was destroyed or the program is quitting.
INT_PTR DialogBoxParam(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc,
                       LPARAM param)
{
    HWND top_owner = ZkWin(owner) ? (HWND)ZkTopLevelOf(ZkWin(owner)) : nullptr;
    // Remembered so that an owner which was already disabled, say by an outer dialog, is not
    // enabled on the way out.
    bool owner_enabled = top_owner && IsWindowEnabled(top_owner);
    if (owner_enabled) EnableWindow(top_owner, FALSE);
    HWND dlg = create_dialog(instance, template_name, owner, proc, param, true);
    INT_PTR result = -1;
    // Opened while its command is ending: the dialog takes Esc at once.
    if (dlg && ZkCommandEnding()) cancel_dialog(dlg);
    if (dlg) {
        result = 0;
        while (true) {
            DialogState* st = state_of(dlg);
            if (!st || !ZkWin(dlg)) break;
            // Tested before waiting for a message, so an EndDialog called from WM_INITDIALOG ends
            // the dialog without any input.
            if (st->ended) {
                result = st->result;
                break;
            }
            MSG m;
            BOOL got = GetMessage(&m, nullptr, 0, 0);
            if (got == 0) {
                // GetMessage has consumed the quit message. It is posted again with the same exit
                // code so that the outer loop also ends.
                PostQuitMessage((int)m.wParam);
                break;
            }
            if (got < 0) break;
            // The loop fetches messages for all windows. IsDialogMessage declines those outside
            // this dialog, and they are dispatched normally so that other windows keep working.
            if (!IsDialogMessage(dlg, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
    }
    // The owner is enabled before the dialog is destroyed. With the order reversed, the system
    // would find the owner disabled when it picks the next active window and could activate
    // another one.
    if (owner_enabled && ZkWin(top_owner)) EnableWindow(top_owner, TRUE);
    if (dlg && ZkWin(dlg)) DestroyWindow(dlg);
    if (top_owner && ZkWin(top_owner) && IsWindowVisible(top_owner)) SetActiveWindow(top_owner);
    return result;
}

INT_PTR DialogBox(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc)
{
    return DialogBoxParam(instance, template_name, owner, proc, 0);
}

// Only records the result and hides the window; the loop in DialogBoxParam destroys it. The
// calling procedure can thus go on using its controls until it returns. Refused for a modeless
// dialog, which has no loop to read the result.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DialogState* st = state_of(dialog);
    if (!st || !ZkWin(dialog) || !st->modal) return FALSE;
    st->ended = true;
    st->result = result;
    // Wake the dialog's loop even when nothing else is queued.
    PostMessage(dialog, WM_NULL, 0, 0);
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

// ---- default dialog procedure ----

static bool returns_value(UINT msg)
{
    // For these messages the procedure's return value is itself the answer, such as a brush. For
    // others a nonzero return means only "handled", and the answer is taken from DWLP_MSGRESULT.
    return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_INITDIALOG ||
           msg == WM_QUERYDRAGICON;
}

static void set_focus_control(HWND dlg, HWND c)
{
    if (!c) return;
    // Selecting the whole text lets the next typed character replace it, as after a press of Tab.
    // The state is looked up only after the focus has moved, because focus handlers may close the
    // dialog.
    SetFocus(c);
    if (ZkControlKind(c) == ZK_CTL_EDIT) SendMessage(c, EM_SETSEL, 0, -1);
    DialogState* st = state_of(dlg);
    if (st) st->last_focus = c;
}

// The program's procedure gets each message first, and the defaults below run only when it returns
// zero. With no procedure set, all messages go straight to the defaults.
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    DLGPROC proc = (DLGPROC)GetWindowLongPtr(dlg, DWLP_DLGPROC);
    if (proc) {
        // Cleared first so that a procedure which returns TRUE without setting a result answers 0,
        // not what an earlier message left there.
        SetWindowLongPtr(dlg, DWLP_MSGRESULT, 0);
        INT_PTR r = proc(dlg, msg, wp, lp);
        // The procedure may have destroyed the dialog, after which its window data can no longer
        // be read.
        if (!ZkWin(dlg)) return r;
        if (r) return returns_value(msg) ? r : GetWindowLongPtr(dlg, DWLP_MSGRESULT);
        // Passes the refusal on as 0, which tells create_dialog to leave the focus alone.
        if (msg == WM_INITDIALOG) return 0;
    }
    DialogState* st = state_of(dlg);
    switch (msg) {
    case WM_CLOSE: {
        // Closing is turned into the Cancel command, so the program has one place to handle both.
        // A disabled Cancel button blocks closing; a dialog without one still gets the command,
        // with a null control handle.
        HWND cancel = GetDlgItem(dlg, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
        return 0;
    }
    case WM_SETFOCUS: {
        HWND c = st && st->last_focus && IsChild(dlg, st->last_focus) ? st->last_focus
                                                                       : GetNextDlgTabItem(dlg, nullptr, FALSE);
        if (c && IsWindowEnabled(c)) set_focus_control(dlg, c);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND f = GetFocus();
            // Saved on deactivation and used by WM_SETFOCUS, so the person returns to the same
            // field after switching windows.
            if (st && f && IsChild(dlg, f)) st->last_focus = f;
        } else {
            HWND f = GetFocus();
            // A focus already inside the dialog is left alone; moving it would also reselect the
            // text of an edit field.
            if (!f || !IsChild(dlg, f)) SendMessage(dlg, WM_SETFOCUS, 0, 0);
        }
        return 0;
    case DM_GETDEFID:
        return st && st->def_id ? (LRESULT)MAKELONG(st->def_id, DC_HASDEFID) : 0;
    case DM_SETDEFID: {
        if (!st) return FALSE;
        HWND old = GetDlgItem(dlg, st->def_id);
        // Only buttons of the two plain push styles change their look. A check box or an
        // owner-drawn button can be made the default without losing its type.
        if (old && ZkControlKind(old) == ZK_CTL_BUTTON &&
            (GetWindowLong(old, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        st->def_id = (int)wp;
        HWND now = GetDlgItem(dlg, (int)wp);
        if (now && ZkControlKind(now) == ZK_CTL_BUTTON &&
            (GetWindowLong(now, GWL_STYLE) & BS_TYPEMASK) == BS_PUSHBUTTON)
            SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        // With lp nonzero, wp is the control to focus. With lp zero, wp is a direction: nonzero
        // moves to the previous tab stop, zero to the next.
        HWND c = lp ? (HWND)wp : GetNextDlgTabItem(dlg, GetFocus(), wp ? TRUE : FALSE);
        set_focus_control(dlg, c);
        return 0;
    }
    case WM_GETDLGCODE:
        return 0;
    case WM_NCDESTROY:
        // The font is freed here and not on WM_DESTROY because the controls still using it are
        // destroyed between the two messages. After the erase st points at nothing and must not be
        // touched.
        if (st && st->font) DeleteObject(st->font);
        dialogs.erase(dlg);
        return DefWindowProc(dlg, msg, wp, lp);
    }
    // Zero means no brush of the dialog's own, which makes ctl_brush use the system colour.
    if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) return 0;
    return DefWindowProc(dlg, msg, wp, lp);
}

// ---- dialog keys ----

static void press_button(HWND dlg, int id)
{
    HWND b = GetDlgItem(dlg, id);
    // A disabled button swallows the key. An id with no control, or with one that is not a button,
    // still reaches the procedure as a click command, so Enter sends IDOK even in a dialog without
    // an OK button.
    if (b && !IsWindowEnabled(b)) return;
    if (b && ZkControlKind(b) == ZK_CTL_BUTTON)
        SendMessage(b, BM_CLICK, 0, 0);
    else
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)b);
}

static int default_id(HWND dlg)
{
    // Asked by message, not read from the state, so that a procedure answering DM_GETDEFID itself
    // is respected. The cast to short restores negative ids: a low word of 0xFFFF is -1.
    LRESULT r = SendMessage(dlg, DM_GETDEFID, 0, 0);
    return HIWORD(r) == DC_HASDEFID ? (int)(short)LOWORD(r) : IDOK;
}

// Owner-drawn buttons count as push buttons. Check boxes, radio buttons and group boxes do not:
// they carry a state or only a caption, and Enter on them goes to the default button.
static bool is_push_button(HWND h)
{
    if (ZkControlKind(h) != ZK_CTL_BUTTON) return false;
    DWORD t = GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK;
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW;
}

static std::string text_of(HWND h);
static bool is_group_box(HWND h);

// The control whose text marks c as its mnemonic ("&Name"), null if none.
static HWND mnemonic_control(HWND dlg, int c)
{
    c = std::tolower(c);
    for (HWND h : controls_of(dlg)) {
        ZkCtlKind k = ZkControlKind(h);
        if ((k != ZK_CTL_BUTTON && k != ZK_CTL_STATIC) || !IsWindowVisible(h) || !IsWindowEnabled(h)) continue;
        if (k == ZK_CTL_STATIC && (GetWindowLong(h, GWL_STYLE) & SS_NOPREFIX)) continue;
        std::string t = text_of(h);
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (t[i] != '&') continue;
            // A doubled ampersand is a literal one, and only the first single one marks the key.
            // In "R&&D &Copy" the pair is skipped and C is the mnemonic.
            if (t[i + 1] == '&') {
                ++i;
                continue;
            }
            if (std::tolower((unsigned char)t[i + 1]) == c) return h;
            break;
        }
    }
    return nullptr;
}

// Alt+letter (or a letter where the focus takes no characters): a button
// with that mnemonic is pressed, a label gives the focus to its control.
static bool press_mnemonic(HWND dlg, int c)
{
    HWND h = mnemonic_control(dlg, c);
    if (!h) return false;
    bool label = ZkControlKind(h) == ZK_CTL_STATIC || is_group_box(h);
    if (label) {
        std::vector<HWND> cs = controls_of(dlg);
        auto it = std::find(cs.begin(), cs.end(), h);
        // The focus goes to the next tab stop after the label, without wrapping round. The key
        // counts as used even when no tab stop follows, so it is not typed into the focused
        // control.
        for (++it; it != cs.end(); ++it)
            if (tab_stop(*it)) {
                set_focus_control(dlg, *it);
                break;
            }
        return true;
    }
    set_focus_control(dlg, h);
    SendMessage(h, BM_CLICK, 0, 0);
    return true;
}

// TRUE means the message is finished with, whether it was used as a dialog key or simply
// dispatched at the end, so the caller must not dispatch it again. FALSE means it belongs to
// another window.
BOOL IsDialogMessage(HWND dlg, MSG* m)
{
    if (!m || !ZkWin(dlg) || !m->hwnd || (m->hwnd != dlg && !IsChild(dlg, m->hwnd))) return FALSE;
    // Virtual key codes for letters and digits equal their upper-case ASCII codes, which is why
    // wParam can be passed on as a character; mnemonic_control folds the case.
    bool letter = (m->wParam >= 'A' && m->wParam <= 'Z') || (m->wParam >= '0' && m->wParam <= '9');
    bool alt = m->message == WM_SYSKEYDOWN || (m->message == WM_KEYDOWN && GetKeyState(VK_MENU) < 0);
    if (alt && letter && press_mnemonic(dlg, (int)m->wParam)) return TRUE;
    // Without Alt a letter works as a mnemonic only when the control declines characters, as a
    // push button does; an edit field keeps it for typing. Ctrl combinations are left out so that
    // shortcuts are not mistaken for mnemonics.
    if (m->message == WM_KEYDOWN && letter && GetKeyState(VK_CONTROL) >= 0) {
        LRESULT code = SendMessage(m->hwnd, WM_GETDLGCODE, m->wParam, (LPARAM)m);
        // The control's answer runs program code, which may destroy the dialog. The message is
        // then dropped, as its target is gone.
        if (!ZkWin(dlg)) return TRUE;
        if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) && press_mnemonic(dlg, (int)m->wParam)) return TRUE;
    }
    if (m->message == WM_KEYDOWN) {
        LRESULT code = SendMessage(m->hwnd, WM_GETDLGCODE, m->wParam, (LPARAM)m);
        if (!ZkWin(dlg)) return TRUE;
        bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (m->wParam) {
        case VK_TAB:
            if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
            set_focus_control(dlg, GetNextDlgTabItem(dlg, GetFocus(), shift ? TRUE : FALSE));
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) break;
            bool back = m->wParam == VK_LEFT || m->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dlg, GetFocus(), back ? TRUE : FALSE);
            if (next) {
                set_focus_control(dlg, next);
                // Arrowing onto an automatic radio button also chooses it; the click lets the
                // button clear the others of its group and notify the program. Other controls only
                // get the focus.
                if (ZkControlKind(next) == ZK_CTL_BUTTON &&
                    (GetWindowLong(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                    SendMessage(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN:
            if (code & DLGC_WANTALLKEYS) break;
            {
                // A focused push button takes Enter ahead of the default button.
                HWND f = GetFocus();
                if (f && IsChild(dlg, f) && is_push_button(f))
                    SendMessage(f, BM_CLICK, 0, 0);
                else
                    press_button(dlg, default_id(dlg));
            }
            return TRUE;
        case VK_ESCAPE:
            if (code & DLGC_WANTALLKEYS) break;
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dlg, IDCANCEL));
            return TRUE;
        }
    }
    TranslateMessage(m);
    DispatchMessage(m);
    return TRUE;
}

// ---- item helpers ----

BOOL SetDlgItemText(HWND dialog, int id, const char* text)
{
    HWND h = GetDlgItem(dialog, id);
    return h ? SetWindowText(h, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, char* buf, int size)
{
    HWND h = GetDlgItem(dialog, id);
    // A missing control leaves an empty string in the buffer, so the caller can read it without
    // checking the result first.
    if (!h) {
        if (buf && size > 0) buf[0] = 0;
        return 0;
    }
    return (UINT)GetWindowText(h, buf, size);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed)
{
    char text[32];
    // The same 32 bits print differently: 0xFFFFFFFF gives "-1" when signed and "4294967295" when
    // not.
    if (is_signed)
        std::snprintf(text, sizeof text, "%d", (int)value);
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemText(dialog, id, text);
}

// Returns 0 for failure and also for a real 0; only *ok tells them apart. Blanks around the number
// are allowed, so " 42 " is 42, but "42a" fails.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL is_signed)
{
    if (ok) *ok = FALSE;
    char text[64];
    HWND h = GetDlgItem(dialog, id);
    // A text that would not fit is refused, because reading its first 63 characters could yield a
    // different number.
    if (!h || GetWindowTextLength(h) >= (int)sizeof text) return 0;
    GetWindowText(h, text, sizeof text);
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p || (!is_signed && *p == '-')) return 0;
    errno = 0;
    char* end = nullptr;
    // Parsed in 64 bits so that the full unsigned range fits before the range check: 4294967295 is
    // accepted unsigned and refused signed.
    long long v = std::strtoll(p, &end, 10);
    if (end == p || errno == ERANGE) return 0;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return 0;
    if (is_signed ? (v < INT_MIN || v > INT_MAX) : (v < 0 || v > (long long)UINT_MAX)) return 0;
    if (ok) *ok = TRUE;
    return (UINT)v;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND h = GetDlgItem(dialog, id);
    if (!h) return FALSE;
    SendMessage(h, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND h = GetDlgItem(dialog, id);
    return h ? (UINT)SendMessage(h, BM_GETCHECK, 0, 0) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int id)
{
    if (!ZkWin(dialog)) return FALSE;
    // Ids in the range with no control are skipped. An id outside first..last checks nothing and
    // so clears the whole group.
    for (int i = first; i <= last; ++i) {
        HWND h = GetDlgItem(dialog, i);
        if (h) SendMessage(h, BM_SETCHECK, i == id ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp)
{
    HWND h = GetDlgItem(dialog, id);
    return h ? SendMessage(h, msg, wp, lp) : 0;
}

// ---- the headless form ----

static std::string without_mnemonic(const std::string& s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            // A doubled ampersand yields one and a single one vanishes: "&Save && E&xit" becomes
            // "Save & Exit".
            if (i + 1 < s.size() && s[i + 1] == '&') r += '&', ++i;
            continue;
        }
        r += s[i];
    }
    return r;
}

static std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace((unsigned char)s[a])) ++a;
    while (b > a && std::isspace((unsigned char)s[b - 1])) --b;
    return s.substr(a, b - a);
}

static std::string text_of(HWND h)
{
    int n = GetWindowTextLength(h);
    // One byte more than the length, for the terminator GetWindowText writes. The string is then
    // cut to what was really copied, which drops that byte.
    std::string s((size_t)std::max(n, 0) + 1, '\0');
    int got = GetWindowText(h, s.data(), n + 1);
    s.resize((size_t)std::max(got, 0));
    return s;
}

static bool is_label(HWND h)
{
    if (ZkControlKind(h) != ZK_CTL_STATIC) return false;
    DWORD t = GetWindowLong(h, GWL_STYLE) & SS_TYPEMASK;
    // SS_LEFT, SS_CENTER and SS_RIGHT are the three lowest types, so one comparison covers them.
    // Icons, frames and empty texts are no labels.
    return (t <= SS_RIGHT || t == SS_SIMPLE || t == SS_LEFTNOWORDWRAP) && GetWindowTextLength(h) > 0;
}

static bool is_group_box(HWND h)
{
    return ZkControlKind(h) == ZK_CTL_BUTTON && (GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// A label's or button's text as a name: no mnemonic, no closing colon.
static std::string name_text(HWND h)
{
    // Trimmed again after the colon is removed, so "&Name :" ends as "Name" without the blank.
    std::string s = trim(without_mnemonic(text_of(h)));
    if (!s.empty() && s.back() == ':') s.pop_back();
    return trim(s);
}

static RECT rect_of(HWND h)
{
    RECT r = {0, 0, 0, 0};
    GetWindowRect(h, &r);
    return r;
}

// The text beside a control that has none of its own, as a person reads
// the dialog: the label to its left on the same row (the nearest), else the
// label just before it, else a label just above it, else the caption of the
// group box around it.
static std::string text_beside(HWND dlg, HWND h)
{
    const RECT c = rect_of(h);
    const int middle = (c.top + c.bottom) / 2;
    std::vector<HWND> cs = controls_of(dlg);
    HWND left = nullptr, above = nullptr, before = nullptr, group = nullptr;
    int left_gap = 0, above_gap = 0;
    long group_area = 0;
    for (size_t i = 0; i < cs.size(); ++i) {
        HWND o = cs[i];
        if (o == h) {
            if (i > 0 && is_label(cs[i - 1])) before = cs[i - 1];
            continue;
        }
        const RECT r = rect_of(o);
        if (is_label(o)) {
            const int rm = (r.top + r.bottom) / 2;
            // Two controls share a row when the middle of either lies within the height of the
            // other, which holds for a small label beside a tall field as well as the reverse.
            const bool same_row = (middle >= r.top && middle < r.bottom) || (rm >= c.top && rm < c.bottom);
            // The two pixels of slack accept a label whose box slightly overlaps the control.
            // Among several on the row, the one with the smallest gap wins.
            if (same_row && r.right <= c.left + 2 && (!left || c.left - r.right < left_gap)) {
                left = o;
                left_gap = c.left - r.right;
            }
            const bool across = r.left < c.right && r.right > c.left;
            const int gap = c.top - r.bottom;
            // A label above must overlap the control horizontally and lie no further away than
            // twice its own height: one 13 pixels high may be up to 26 pixels above. This keeps a
            // heading far up the dialog from naming the control.
            if (across && gap >= -2 && gap <= 2 * (r.bottom - r.top) && (!above || gap < above_gap)) {
                above = o;
                above_gap = gap;
            }
        } else if (is_group_box(o) && GetWindowTextLength(o) > 0 && r.left <= c.left && r.right >= c.right &&
                   r.top <= c.top && r.bottom >= c.bottom) {
            const long area = (long)(r.right - r.left) * (r.bottom - r.top);
            // With nested group boxes the smallest enclosing one is the most specific, so it gives
            // the name.
            if (!group || area < group_area) {
                group = o;
                group_area = area;
            }
        }
    }
    for (HWND l : {left, before, above, group})
        if (l) return name_text(l);
    return "";
}

// What a control without any text near it is called: its kind.
static std::string kind_name(HWND h)
{
    switch (ZkControlKind(h)) {
    case ZK_CTL_EDIT: return "field";
    case ZK_CTL_LISTBOX: return "list";
    case ZK_CTL_COMBOBOX: return "choice";
    case ZK_CTL_SCROLLBAR: return "scroll bar";
    case ZK_CTL_UPDOWN: return "arrows";
    case ZK_CTL_BUTTON: return "button";
    default: return "control";
    }
}

// The name a person knows a control by: a button's own text, else the text
// beside the control; up-down arrows are named after their buddy.
static std::string label_of(HWND dlg, HWND h)
{
    ZkCtlKind k = ZkControlKind(h);
    if (k == ZK_CTL_BUTTON || k == ZK_CTL_STATIC) {
        std::string s = name_text(h);
        if (!s.empty() || k == ZK_CTL_STATIC) return s;
    }
    if (k == ZK_CTL_UPDOWN) {
        HWND buddy = (HWND)SendMessage(h, UDM_GETBUDDY, 0, 0);
        // A buddy equal to the control itself would recurse without end, so it is treated as none.
        // Arrows beside a field named "Copies" are called "Copies arrows".
        std::string s = buddy && buddy != h ? label_of(dlg, buddy) : "";
        if (!s.empty()) return s + " arrows";
    }
    std::string s = text_beside(dlg, h);
    return s.empty() ? kind_name(h) : s;
}

static bool is_answerable(HWND h);

// A control's name in the dialog: its label, made unique by a number after
// it (" 2", " 3") when earlier controls have the same label.
static std::string control_name(HWND dlg, HWND h)
{
    // describe prints these names and find_control matches against them, so a printed name can be
    // typed back. Two fields labelled "Size" become "Size" and "Size 2". Showing or hiding an
    // earlier one changes the numbering, as only answerable controls are counted.
    std::string name = label_of(dlg, h);
    if (name.empty()) return name;
    int same = 0;
    for (HWND o : controls_of(dlg)) {
        if (o == h) break;
        if (is_answerable(o) && label_of(dlg, o) == name) ++same;
    }
    return same ? name + " " + std::to_string(same + 1) : name;
}

static bool is_answerable(HWND h)
{
    if (!IsWindowVisible(h)) return false;
    switch (ZkControlKind(h)) {
    case ZK_CTL_BUTTON: return !is_group_box(h);
    case ZK_CTL_EDIT:
    case ZK_CTL_LISTBOX:
    case ZK_CTL_COMBOBOX:
    case ZK_CTL_SCROLLBAR:
    case ZK_CTL_UPDOWN: return true;
    // Any other window counts when it reports a positive length for its value, which lets a
    // program's own control take part in the printed form.
    default: return SendMessage(h, ZK_WM_GETVALUE, 0, 0) > 0;
    }
}

static std::vector<std::string> list_items(HWND h, bool combo, std::vector<bool>* selected)
{
    UINT count_msg = combo ? CB_GETCOUNT : LB_GETCOUNT;
    UINT len_msg = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    UINT text_msg = combo ? CB_GETLBTEXT : LB_GETTEXT;
    int n = (int)SendMessage(h, count_msg, 0, 0);
    std::vector<std::string> out;
    bool strings = true;
    if (!combo) {
        DWORD s = GetWindowLong(h, GWL_STYLE);
        // An owner-drawn list without the HASSTRINGS style holds program data instead of text, and
        // asking for its text would be meaningless. Its items are shown as "#0", "#1" and so on, a
        // form find_item accepts.
        strings = !(s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (s & LBS_HASSTRINGS);
    } else {
        DWORD s = GetWindowLong(h, GWL_STYLE);
        strings = !(s & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (s & CBS_HASSTRINGS);
    }
    int cur = combo ? (int)SendMessage(h, CB_GETCURSEL, 0, 0) : -1;
    for (int i = 0; i < n; ++i) {
        std::string t = "#" + std::to_string(i);
        if (strings) {
            int len = (int)SendMessage(h, len_msg, (WPARAM)i, 0);
            if (len >= 0) {
                std::string s((size_t)len + 1, '\0');
                SendMessage(h, text_msg, (WPARAM)i, (LPARAM)s.data());
                s.resize(std::strlen(s.c_str()));
                t = s;
            }
        }
        out.push_back(t);
        if (selected)
            selected->push_back(combo ? i == cur : SendMessage(h, LB_GETSEL, (WPARAM)i, 0) > 0);
    }
    return out;
}

static std::string value_of(HWND h)
{
    switch (ZkControlKind(h)) {
    case ZK_CTL_EDIT: {
        // A password is shown as one asterisk per character, so the printed form gives away its
        // length but not its text.
        if (GetWindowLong(h, GWL_STYLE) & ES_PASSWORD) return std::string((size_t)GetWindowTextLength(h), '*');
        return text_of(h);
    }
    case ZK_CTL_BUTTON: {
        DWORD t = GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK;
        if (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW) return "";
        return std::to_string((int)SendMessage(h, BM_GETCHECK, 0, 0));
    }
    case ZK_CTL_LISTBOX:
    case ZK_CTL_COMBOBOX: {
        bool combo = ZkControlKind(h) == ZK_CTL_COMBOBOX;
        std::vector<bool> sel;
        std::vector<std::string> items = list_items(h, combo, &sel);
        std::string v, all;
        if (combo) v = text_of(h);
        for (size_t i = 0; i < items.size(); ++i) {
            // Selected items are joined with "; ", the separator split_list reads back. A list
            // with two of three chosen reads "Red; Blue   (Red | Green | Blue)".
            if (!combo && sel[i]) v += (v.empty() ? "" : "; ") + items[i];
            all += (i ? " | " : "") + items[i];
        }
        return v + "   (" + (items.empty() ? std::string("no items") : all) + ")";
    }
    case ZK_CTL_SCROLLBAR:
    case ZK_CTL_UPDOWN: {
        int mn, mx, pos;
        ZkRangeOf(h, &mn, &mx, &pos);
        return std::to_string(pos) + "   (" + std::to_string(mn) + ".." + std::to_string(mx) + ")";
    }
    default: {
        // Asked twice: first with no buffer for the length, then with one of that size. The result
        // is cut at its first null byte, so it does not matter whether the length counted the
        // terminator.
        LRESULT n = SendMessage(h, ZK_WM_GETVALUE, 0, 0);
        if (n <= 0) return "";
        std::string v((size_t)n, '\0');
        SendMessage(h, ZK_WM_GETVALUE, (WPARAM)n, (LPARAM)v.data());
        v.resize(std::strlen(v.c_str()));
        return v;
    }
    }
}

// A text the dialog shows for its own sake: a static text that is not the
// label of the control after it.
static bool is_free_text(HWND dlg, HWND h)
{
    if (!is_label(h) || !IsWindowVisible(h)) return false;
    // A text ending in a colon names what follows it.
    std::string t = trim(text_of(h));
    if (!t.empty() && t.back() == ':') return false;
    std::vector<HWND> cs = controls_of(dlg);
    auto it = std::find(cs.begin(), cs.end(), h);
    if (it == cs.end() || ++it == cs.end()) return true;
    // A text followed by a field or list is that control's label and is already printed as its
    // name; before a button or another text it stands for itself.
    ZkCtlKind next = ZkControlKind(*it);
    return next == ZK_CTL_BUTTON || next == ZK_CTL_STATIC;
}

// A static text as it is drawn.
static std::string drawn_text(HWND h)
{
    std::string t = text_of(h);
    return (GetWindowLong(h, GWL_STYLE) & SS_NOPREFIX) ? t : without_mnemonic(t);
}

static std::string describe(HWND dlg)
{
    // The first line is the caption in brackets. window_prompt and ZkPromptLine rely on that
    // layout: they cut there for a title and for a failure message.
    std::string out = "[" + text_of(dlg) + "]\n";
    std::string buttons;
    int def = default_id(dlg);
    for (HWND h : controls_of(dlg)) {
        if (is_free_text(dlg, h)) out += "  " + drawn_text(h) + "\n";
        if (!is_answerable(h)) continue;
        std::string name = control_name(dlg, h);
        int id = GetDlgCtrlID(h);
        std::string tag = name.empty() ? "[" + std::to_string(id) + "]" : name + " [" + std::to_string(id) + "]";
        if (!IsWindowEnabled(h)) tag += " (disabled)";
        if (is_push_button(h)) {
            if (id == def) tag += " (default)";
            // Push buttons have no value, so they are collected for one closing line, while the
            // other controls print as "  Name [100] = Ann".
            buttons += (buttons.empty() ? "" : ", ") + tag;
            continue;
        }
        out += "  " + tag + " = " + value_of(h) + "\n";
    }
    if (!buttons.empty()) out += "  buttons: " + buttons + "\n";
    return out;
}

static HWND find_control(HWND dlg, const std::string& name)
{
    // Typed names are normalised as labels are: case, ampersands, outer blanks and a closing colon
    // do not count.
    std::string want = lower(trim(without_mnemonic(name)));
    if (!want.empty() && want.back() == ':') want = trim(want.substr(0, want.size() - 1));
    bool number = !want.empty();
    for (char c : want)
        if (!(std::isdigit((unsigned char)c) || c == '-')) number = false;
    std::vector<HWND> cs = controls_of(dlg);
    // Names are tried before ids, so a control labelled "5" is found ahead of the one whose id is
    // 5.
    for (HWND h : cs)
        if (is_answerable(h) && lower(control_name(dlg, h)) == want) return h;
    if (number)
        for (HWND h : cs)
            if (is_answerable(h) && GetDlgCtrlID(h) == std::atoi(want.c_str())) return h;
    return nullptr;
}

static bool parse_int(const std::string& s, int* v)
{
    std::string t = trim(s);
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long x = std::strtol(t.c_str(), &end, 10);
    // The whole text must be a number, so "12x" fails, and long may be wider than int, so the
    // range is checked too. *v is untouched on failure.
    if (*end || errno == ERANGE || x < INT_MIN || x > INT_MAX) return false;
    *v = (int)x;
    return true;
}

static int find_item(const std::vector<std::string>& items, const std::string& want)
{
    std::string w = lower(trim(want));
    // Item text is tried before the "#n" form, so an item really called "#2" wins over the third
    // item. The index counts from 0, as list_items prints it.
    for (size_t i = 0; i < items.size(); ++i)
        if (lower(items[i]) == w) return (int)i;
    if (w.size() > 1 && w[0] == '#') {
        int k;
        if (parse_int(w.substr(1), &k) && k >= 0 && k < (int)items.size()) return k;
    }
    return -1;
}

static std::vector<std::string> split_list(const std::string& s)
{
    std::vector<std::string> out;
    size_t a = 0;
    while (a <= s.size()) {
        size_t b = s.find(';', a);
        if (b == std::string::npos) b = s.size();
        // Empty parts are dropped: "Red; ;Blue;" gives Red and Blue. An empty text gives no parts,
        // which set_value accepts for a multiple-selection list and refuses for a single one.
        std::string part = trim(s.substr(a, b - a));
        if (!part.empty()) out.push_back(part);
        a = b + 1;
    }
    return out;
}

// Gives control h the value a person would give it; false with a reason
// when the control cannot take it.
static bool set_value(HWND dlg, HWND h, const std::string& value, std::string* why)
{
    std::string name = control_name(dlg, h);
    if (name.empty()) name = std::to_string(GetDlgCtrlID(h));
    if (!IsWindowEnabled(h)) {
        *why = "\"" + name + "\" is disabled";
        return false;
    }
    switch (ZkControlKind(h)) {
    case ZK_CTL_EDIT:
        if (GetWindowLong(h, GWL_STYLE) & ES_READONLY) {
            *why = "\"" + name + "\" is read-only";
            return false;
        }
        set_focus_control(dlg, h);
        ZkEditUserType(h, trim(value));
        return true;
    case ZK_CTL_BUTTON: {
        DWORD t = GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK;
        std::string v = lower(trim(value));
        int want;
        if (v == "1" || v == "on" || v == "yes" || v == "checked") want = BST_CHECKED;
        else if (v == "0" || v == "off" || v == "no" || v == "unchecked") want = BST_UNCHECKED;
        else if (v == "2") want = BST_INDETERMINATE;
        else {
            *why = "\"" + name + "\" takes 1 or 0";
            return false;
        }
        if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) {
            // Clicking cannot clear a radio button, so the answer "0" is refused when it is
            // checked; on an unchecked one it asks for nothing.
            if (want == BST_UNCHECKED && SendMessage(h, BM_GETCHECK, 0, 0)) {
                *why = "a radio button is cleared by choosing another of its group";
                return false;
            }
        }
        if (want == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) {
            *why = "\"" + name + "\" takes 1 or 0";
            return false;
        }
        set_focus_control(dlg, h);
        // Click until it shows the state (a 3-state box cycles); a box the
        // procedure never changes stops after three clicks.
        for (int k = 0; k < 3 && ZkWin(h) && (int)SendMessage(h, BM_GETCHECK, 0, 0) != want; ++k)
            SendMessage(h, BM_CLICK, 0, 0);
        return true;
    }
    case ZK_CTL_LISTBOX: {
        std::vector<std::string> items = list_items(h, false, nullptr);
        DWORD s = GetWindowLong(h, GWL_STYLE);
        bool multi = (s & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
        std::vector<std::string> wanted = multi ? split_list(value) : std::vector<std::string>{trim(value)};
        std::vector<int> idx;
        for (const std::string& w : wanted) {
            // All names are resolved before anything is selected, so one unknown item leaves the
            // list as it was.
            int i = find_item(items, w);
            if (i < 0) {
                *why = "\"" + name + "\" has no item \"" + w + "\"";
                return false;
            }
            idx.push_back(i);
        }
        if (!multi && idx.empty()) {
            *why = "\"" + name + "\" needs an item";
            return false;
        }
        set_focus_control(dlg, h);
        ZkListUserSelect(h, idx);
        return true;
    }
    case ZK_CTL_COMBOBOX: {
        std::vector<std::string> items = list_items(h, true, nullptr);
        int i = find_item(items, value);
        set_focus_control(dlg, h);
        // An item that matches is chosen as such. Other text goes into the combo box's edit field
        // if it has one; a plain drop-down list has none and refuses it.
        if (i >= 0) {
            ZkComboUserSelect(h, i);
            return true;
        }
        HWND e = ZkComboEdit(h);
        if (!e) {
            *why = "\"" + name + "\" has no item \"" + trim(value) + "\"";
            return false;
        }
        ZkEditUserType(e, trim(value));
        return true;
    }
    case ZK_CTL_SCROLLBAR:
    case ZK_CTL_UPDOWN: {
        int v;
        if (!parse_int(value, &v)) {
            *why = "\"" + name + "\" takes a whole number";
            return false;
        }
        int mn, mx, pos;
        ZkRangeOf(h, &mn, &mx, &pos);
        // Values out of range are clamped, not refused. The bounds are ordered first because an
        // up-down may run from a higher min to a lower max, and std::clamp requires the lower
        // bound first.
        v = std::clamp(v, std::min(mn, mx), std::max(mn, mx));
        if (ZkControlKind(h) == ZK_CTL_SCROLLBAR)
            ZkScrollUserSet(h, v);
        else if (v != pos)
            ZkUpDownUserStep(h, v - pos);
        return true;
    }
    default:
        if (SendMessage(h, ZK_WM_GETVALUE, 0, 0) > 0) {
            set_focus_control(dlg, h);
            if (SendMessage(h, ZK_WM_SETVALUE, 0, (LPARAM)trim(value).c_str())) return true;
            *why = "\"" + name + "\" does not take \"" + trim(value) + "\"";
            return false;
        }
        *why = "\"" + name + "\" takes no value";
        return false;
    }
}

// A modal dialog that was ended still has its window until its loop runs, so the ended flag and
// visibility are checked too.
static bool still_open(HWND dlg)
{
    DialogState* st = state_of(dlg);
    return st && ZkWin(dlg) && !st->ended && IsWindowVisible(dlg);
}

// Ends a dialog as Esc would; one whose procedure refuses goes anyway.
static void cancel_dialog(HWND dlg)
{
    // The program gets its chance to handle Cancel first. If the dialog is still open afterwards
    // it is closed by force, in the way its kind allows.
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dlg, IDCANCEL));
    if (!still_open(dlg)) return;
    if (state_of(dlg)->modal)
        EndDialog(dlg, IDCANCEL);
    else
        DestroyWindow(dlg);
}

// Applies one answer line to the dialog.
static void apply_answer(HWND dlg, const std::string& raw)
{
    // An empty line presses the default button. A line with "=" sets a value, split at the first
    // one, so the value itself may contain more. Any other line is tried as a control name, a list
    // item, a word for Cancel and lastly a command.
    std::string line = trim(raw);
    if (line.empty()) {
        press_button(dlg, default_id(dlg));
        return;
    }
    size_t eq = line.find('=');
    if (eq != std::string::npos) {
        std::string name = trim(line.substr(0, eq));
        HWND h = find_control(dlg, name);
        if (!h) {
            ZkPromptRefused("the dialog has no control \"" + name + "\"");
            return;
        }
        std::string why;
        if (!set_value(dlg, h, line.substr(eq + 1), &why)) ZkPromptRefused(why);
        return;
    }
    HWND h = find_control(dlg, line);
    if (h && ZkControlKind(h) == ZK_CTL_BUTTON) {
        if (!IsWindowEnabled(h)) {
            ZkPromptRefused("\"" + line + "\" is disabled");
            return;
        }
        set_focus_control(dlg, h);
        SendMessage(h, BM_CLICK, 0, 0);
        // A push button may have changed the dialog or opened something over it, so clearing the
        // flag makes ZkDialogWait print the full description again if the dialog stays. The state
        // is looked up after the click, which may have closed it.
        DialogState* st = state_of(dlg);
        if (st && is_push_button(h)) st->announced = false;
        return;
    }
    // The text of an item of one of the dialog's lists chooses it.
    if (!h)
        for (HWND c : controls_of(dlg)) {
            ZkCtlKind k = ZkControlKind(c);
            if ((k != ZK_CTL_LISTBOX && k != ZK_CTL_COMBOBOX) || !is_answerable(c) || !IsWindowEnabled(c) ||
                find_item(list_items(c, k == ZK_CTL_COMBOBOX, nullptr), line) < 0)
                continue;
            std::string why;
            if (!set_value(dlg, c, line, &why)) ZkPromptRefused(why);
            return;
        }
    std::string l = lower(line);
    // Reached only when no control bears that name; a button labelled "Cancel" has already been
    // clicked above.
    if (!h && (l == "cancel" || l == "esc" || l == "escape")) {
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dlg, IDCANCEL));
        return;
    }
    // A command name ends the dialog as Esc would and runs next, as it does
    // at a prompt or a message box.
    if (!h && ZkMode() != ZK_MODE_AUTOMATION && ZkIsCommandLine(line)) {
        ZkWriteOut("\"" + line + "\" is no answer: the dialog is cancelled, and \"" + line + "\" runs next.\n");
        ZkUnreadLine(line);
        cancel_dialog(dlg);
        return;
    }
    ZkPromptRefused(h ? "\"" + line + "\" is not a button; give it a value with \"" + line + " = ...\""
                      : "the dialog has no control \"" + line + "\"");
}

// The dialog a person would answer now: the active window when it is a
// dialog, else the top-most visible, enabled dialog.
static HWND waiting_dialog(void)
{
    HWND a = GetActiveWindow();
    // Disabled dialogs are passed over because a modal dialog disables its owner: with two
    // stacked, the inner one is to be answered.
    if (is_dialog(a) && IsWindowVisible(a) && IsWindowEnabled(a)) return a;
    for (HWND t : ZkTopLevelWindows())
        if (is_dialog(t) && IsWindowVisible(t) && IsWindowEnabled(t)) return t;
    return nullptr;
}

// Called when the program waits for input with nothing queued: a visible
// dialog takes the next answer line. True when it did something.
bool ZkDialogWait(void)
{
    if (ZkX11Active()) return false;  // real dialogs take real input
    HWND dlg = waiting_dialog();
    if (!dlg) return false;
    if (ZkCommandEnding()) {
        cancel_dialog(dlg);  // its command is ending: Esc at once
        return true;
    }
    DialogState* st = state_of(dlg);
    // With no dialog answer queued but steps still to run, the prompt must not read: ZkPromptLine
    // would report a missing answer for a dialog the steps are about to handle.
    if (ZkMode() == ZK_MODE_AUTOMATION && ZkAutoPendingAnswers("dialog") == 0 && ZkAutoPendingSteps() > 0)
        return false;  // the test drives the dialog with keys and clicks
    std::string what = describe(dlg);
    // The full description is printed once; after that the dialog shows only changes and a short
    // "> " prompt, until a push button clears the flag.
    if (!st->announced && ZkMode() != ZK_MODE_AUTOMATION) ZkWriteOut(what + "name = value, or a button: ");
    else if (ZkMode() != ZK_MODE_AUTOMATION) ZkWriteOut("> ");
    st->announced = true;
    std::string line;
    if (!ZkPromptLine("dialog", what, &line)) {
        // No answer: the dialog is cancelled.
        if (ZkMode() != ZK_MODE_AUTOMATION) ZkWriteOut("The input ended without an answer: the dialog is cancelled.\n");
        cancel_dialog(dlg);
        return true;
    }
    // A click line is no answer: the dialog takes its default button, and
    // the click goes on to whatever waits after it. A dialog that refuses
    // its default (it says why and stays) is cancelled: the click must not
    // come back to it, nor to the question it asked about the default.
    // A click line that cannot click was said and answers nothing: the
    // dialog asks again.
    if (ZkMode() != ZK_MODE_AUTOMATION && ZkUnusableClickLine(line)) return true;
    if (ZkMode() != ZK_MODE_AUTOMATION && ZkIsClickLine(line)) {
        HWND def = GetDlgItem(dlg, default_id(dlg));
        // The name is read before the button is pressed, because pressing it may destroy the
        // dialog and its controls.
        std::string name = def ? label_of(dlg, def) : "";
        ZkWriteOut("a click is no answer here: the dialog takes its default button" +
                   (name.empty() ? std::string() : " \"" + name + "\"") + "\n");
        ZkUnreadLine(line);
        apply_answer(dlg, "");
        if (still_open(dlg)) {
            ZkWriteOut("the dialog did not take its default button: it is cancelled\n");
            cancel_dialog(dlg);
        }
        return true;
    }
    // Show what the answer changed: the control itself, the dialog's own
    // texts, and whatever the dialog procedure set in answer to it.
    std::map<HWND, std::string> before;
    // The values are kept as printed text, with the disabled mark included, so a control that was
    // merely enabled or disabled also shows up as changed.
    for (HWND h : controls_of(dlg))
        if (is_answerable(h)) before[h] = value_of(h) + (IsWindowEnabled(h) ? "" : " (disabled)");
        else if (is_free_text(dlg, h)) before[h] = drawn_text(h);
    apply_answer(dlg, line);
    DialogState* after = state_of(dlg);
    // After a push button the flag is clear and the next wait prints everything, so listing the
    // changes here would show them twice.
    if (ZkMode() == ZK_MODE_AUTOMATION || !after || !after->announced || !IsWindowVisible(dlg)) return true;
    for (HWND h : controls_of(dlg)) {
        if (is_free_text(dlg, h)) {
            auto it = before.find(h);
            if (it == before.end() || it->second != drawn_text(h)) ZkWriteOut("  " + drawn_text(h) + "\n");
            continue;
        }
        if (!is_answerable(h) || is_push_button(h)) continue;
        std::string now = value_of(h) + (IsWindowEnabled(h) ? "" : " (disabled)");
        auto it = before.find(h);
        if (it != before.end() && it->second == now) continue;
        std::string name = control_name(dlg, h);
        ZkWriteOut("  " + (name.empty() ? "" : name + " ") + "[" + std::to_string(GetDlgCtrlID(h)) + "] = " + now + "\n");
    }
    return true;
}

// A prompt as a real window: the description, an edit field for the
// answer, OK and Cancel. False when cancelled.
static std::string prompt_answer;

// The answer is copied out when OK is pressed, because the edit field no longer exists when
// DialogBoxParam returns. The FALSE from WM_INITDIALOG keeps the focus where it was just put.
static INT_PTR prompt_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        SetFocus(GetDlgItem(dlg, 100));
        return FALSE;
    }
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) && HIWORD(wp) == BN_CLICKED) {
        if (LOWORD(wp) == IDOK) prompt_answer = text_of(GetDlgItem(dlg, 100));
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}

static bool window_prompt(const std::string& what, std::string* line)
{
    // The layout of describe is taken apart here: the first line, without its brackets, becomes
    // the caption, and the rest becomes the body text.
    std::string title = what.substr(0, what.find('\n'));
    std::string body = what.find('\n') == std::string::npos ? "" : what.substr(what.find('\n') + 1);
    if (title.size() > 2 && title.front() == '[' && title.back() == ']') title = title.substr(1, title.size() - 2);
    int lines = 1, longest = 30, cur = 0;
    for (char c : body) {
        if (c == '\n') {
            ++lines;
            cur = 0;
        } else {
            longest = std::max(longest, ++cur);
        }
    }
    // Five dialog units per character plus margins, at most 400, and ten per line for at most 30
    // lines. With 30 characters cx is 166: OK runs from 62 to 106 and Cancel from 114 to 158,
    // leaving 8 units at the right.
    int cx = std::min(longest * 5 + 16, 400), text_h = std::min(lines, 30) * 10;
    const ZkDialogItemDef items[] = {
        {"static", IDC_STATIC, body.c_str(), SS_LEFT | SS_NOPREFIX, 8, 6, cx - 16, text_h, 0},
        {"edit", 100, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 8, text_h + 10, cx - 16, 12, 0},
        {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, cx - 104, text_h + 28, 44, 14, 0},
        {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, cx - 52, text_h + 28, 44, 14, 0},
    };
    ZkDialogDef d = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, title.c_str(), 0, 0, cx,
                     text_h + 50, nullptr, 0, items, 4, WS_EX_DLGMODALFRAME};
    const char* name = "#zk prompt";
    // Registration copies the strings, so title and body need to live only until it returns, and
    // the new layout replaces that of the previous prompt.
    if (!ZkRegisterDialogResource(name, &d)) return false;
    prompt_answer.clear();
    if (DialogBoxParam(nullptr, name, GetActiveWindow(), prompt_proc, 0) != IDOK) return false;
    *line = prompt_answer;
    return true;
}

// Takes the answer from a real window, from the automation queue or from the input, depending on
// the mode. False means there is no answer, which ZkDialogWait treats as cancelling the dialog.
bool ZkPromptLine(const char* kind, const std::string& what, std::string* line)
{
    if (ZkX11Active()) return window_prompt(what, line);
    if (ZkMode() == ZK_MODE_AUTOMATION) {
        if (ZkReadAnswerLine(kind, line)) return true;
        std::string first = what.substr(0, what.find('\n'));
        ZkAutoFail(std::string("unexpected ") + kind + " " + first + " with no answer queued");
        return false;
    }
    if (!ZkReadAnswerLine(kind, line)) {
        ZkWriteOut("\n");
        return false;
    }
    // A script's input is not echoed by a terminal, so the answer is written after the prompt to
    // make the output read like a session.
    if (ZkMode() == ZK_MODE_SCRIPT) ZkWriteOut(*line + "\n");
    return true;
}

void ZkPromptRefused(const std::string& why)
{
    if (ZkX11Active())
        MessageBox(GetActiveWindow(), why.c_str(), "Zelkora", MB_OK | MB_ICONEXCLAMATION);
    else if (ZkMode() == ZK_MODE_AUTOMATION)
        ZkAutoFail("refused answer: " + why);
    else
        ZkWriteOut(why + "\n");
}

// ---- message boxes as real windows ----

static INT_PTR message_box_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
        int id = LOWORD(wp);
        // Esc and the close box mean Cancel, which only a box with a
        // Cancel button (or only OK) has.
        if (id == IDCANCEL && !GetDlgItem(dlg, IDCANCEL)) {
            // A box with only OK answers Esc with IDOK. A Yes/No box has neither OK nor Cancel, so
            // Esc and the close box do nothing and it stays open until a button is pressed.
            if (!GetDlgItem(dlg, IDOK)) return TRUE;
            id = IDOK;
        }
        EndDialog(dlg, id);
        return TRUE;
    }
    return FALSE;
}

int ZkWindowMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    // Rows with fewer than three buttons are filled up with zeros by the initialiser, and the
    // count below stops at the first zero.
    static const struct {
        UINT type;
        int ids[3];
    } kinds[] = {
        {MB_OK, {IDOK}},
        {MB_OKCANCEL, {IDOK, IDCANCEL}},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO, {IDYES, IDNO}},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
    };
    // Indexed by the standard button ids, IDOK = 1 to IDNO = 7, so the order here must follow
    // those values.
    static const char* const names[] = {"", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&Yes", "&No"};
    // A type not in the table falls back to a single OK button.
    const int* ids = kinds[0].ids;
    for (const auto& k : kinds)
        if (k.type == (type & MB_TYPEMASK)) ids = k.ids;
    int n = 0;
    while (n < 3 && ids[n]) ++n;
    // Bits 8 and 9 hold the default button: MB_DEFBUTTON2 is 0x100 and gives index 1. Limiting it
    // to n - 1 makes a request for the third button of a two-button box choose the second.
    int def = std::min((int)((type >> 8) & 3), n - 1);
    // Size from the text.
    std::string t = text ? text : "";
    int lines = 1, longest = 0, cur = 0;
    for (char c : t) {
        if (c == '\n') {
            ++lines;
            cur = 0;
        } else {
            longest = std::max(longest, ++cur);
        }
    }
    // A character is taken as 5 dialog units wide: the face is wider than
    // the units' base on average, and a cut line would lose words.
    int cx = std::clamp(longest * 5 + 16, n * 50 + 10, 400), text_h = std::min(lines, 40) * 10;
    std::vector<ZkDialogItemDef> items;
    items.push_back({"static", IDC_STATIC, t.c_str(), SS_LEFT | SS_NOPREFIX, 8, 8, cx - 16, text_h, 0});
    // Buttons are 44 units wide at a pitch of 50, so a row of n takes n * 50 - 6. Three buttons
    // take 144, and in the minimum width of 160 they start at 8, which centres them.
    int x = (cx - (n * 50 - 6)) / 2;
    for (int i = 0; i < n; ++i, x += 50)
        items.push_back({"button", ids[i], names[ids[i]], (DWORD)((i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | (i == 0 ? WS_GROUP : 0)),
                         x, text_h + 16, 44, 14, 0});
    ZkDialogDef d = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, caption, 0, 0, cx, text_h + 38,
                     nullptr, 0, items.data(), (int)items.size(), WS_EX_DLGMODALFRAME};
    const char* name = "#zk message box";
    if (!ZkRegisterDialogResource(name, &d)) return 0;
    // Focus on the default button, where Enter goes.
    INT_PTR r = DialogBoxParam(nullptr, name, owner, message_box_proc, 0);
    // Both a dialog that could not be created (-1) and one that stopped without an answer (0) are
    // reported as 0, which is no button's id.
    return r > 0 ? (int)r : 0;
}

// ---- for real windows ----

bool ZkIsModalDialog(HWND hwnd)
{
    DialogState* st = ZkWin(hwnd) ? state_of(hwnd) : nullptr;
    // An ended dialog no longer counts, although its window exists until its loop destroys it.
    return st && st->modal && !st->ended;
}
