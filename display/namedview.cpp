// namedview.cpp: views and construction planes saved under names with the
// document, and their two dialogs (a sorted list of names with Save, Get,
// Rename and Delete) with the small dialog that asks for a name. The lists
// own their names; names are compared without regard to case.
#include "app/layers.h"
#include "app/startup.h"
#include "display/display.h"

#include <cstdlib>
#include <cstring>

#include "platform/dialogs.h"

// Keeps two lists of named records, views and construction planes, and runs both through one set
// of routines. A NamedKind table tells these routines which list, record size, texts and copy
// functions to use. A dialog button leads to a save, get, rename or delete routine, which finds
// its record by name and answers 1 on success and 0 otherwise; the list box is refilled from the
// list after a change. Save and Get work on ActiveViewport and do nothing without one. The records
// hold bare name pointers, so each routine frees or hands over the string itself.
enum { NAME_LIST = 101, SAVE_BUTTON = 102, GET_BUTTON = 103, RENAME_BUTTON = 104,
       DELETE_BUTTON = 105, NAME_EDIT = 101 };

// Reads the first pointer of each record as its name, so it serves both record types only while
// `name` stays their first member. The first match wins: "TOP" finds a record called "Top". A null
// name gives -1, and records with a null name are skipped.
static int FindName(List* list, const char* name)
{
    for (int i = 0; name && i < list->count; i++) {
        const char* n = *static_cast<char**>(GetListItem(list, i));
        if (n && strcasecmp(n, name) == 0)
            return i;
    }
    return -1;
}

int FindNamedView(const char* name)
{
    return FindName(&NamedViewList, name);
}

int FindNamedCplane(const char* name)
{
    return FindName(&NamedCplaneList, name);
}

int ListNamedViews()
{
    // Positions are printed from 1, so item 0 appears as "view 1".
    for (int i = 0; i < NamedViewList.count; i++)
        ConsolePrint("view %d = %s\n", i + 1,
                     static_cast<NamedView*>(GetListItem(&NamedViewList, i))->name);
    return 1;
}

// ---- asking for a name ----

static const ZkDialogItemDef rename_items[] = {
    {"edit", NAME_EDIT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 170, 12, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 30, 26, 50, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 100, 26, 50, 14, 0},
};
static const ZkDialogDef rename_dialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "Rename", 0, 0, 184, 47, nullptr, 0,
    rename_items, 3, 0};

// Lives on the stack of AskName and reaches the dialog procedure through lp. The procedure fills
// `answer` with heap memory that AskName passes on to its caller.
struct AskNameData {
    const char* initial;
    const char* caption;
    char* answer;
};

static INT_PTR AskNameProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        auto* d = reinterpret_cast<AskNameData*>(lp);
        // Only WM_INITDIALOG brings the pointer in lp, so it is stored in the dialog for the later
        // WM_COMMAND.
        SetWindowLongPtr(dlg, DWLP_USER, LONG_PTR(d));
        CenterWindow(dlg);
        SetWindowText(dlg, d->caption ? d->caption : "");
        // NAME_EDIT has the same number as NAME_LIST; they don't clash because the two controls
        // sit in different dialogs.
        SetDlgItemText(dlg, NAME_EDIT, d->initial ? d->initial : "");
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        auto* d = reinterpret_cast<AskNameData*>(GetWindowLongPtr(dlg, DWLP_USER));
        if (LOWORD(wp) == IDOK && d)
            d->answer = GetWindowTextCopy(GetDlgItem(dlg, NAME_EDIT));
        // A name that could not be had ends the dialog as if cancelled.
        EndDialog(dlg, LOWORD(wp) == IDOK && d && d->answer ? 1 : 0);
        return TRUE;
    }
    return FALSE;
}

// Runs the modal name dialog and returns a string the caller must free, or null when the dialog
// was cancelled or could not be opened. Both `initial` and `caption` may be null and then show as
// empty text.
char* AskName(HWND owner, const char* initial, const char* caption)
{
    ZkRegisterDialogResource("Rename", &rename_dialog);
    AskNameData d = {initial, caption, nullptr};
    // Only 1 means an answer was stored; 0 and the -1 of a failed dialog both end here, where
    // `answer` is normally null and freeing it does nothing.
    if (DialogBoxParam(AppInstance, "Rename", owner, AskNameProc, LPARAM(&d)) != 1) {
        std::free(d.answer);
        return nullptr;
    }
    return d.answer;
}

// ---- the two kinds of named records ----

struct NamedKind {
    List* list;
    // Used both to set up the list and to allocate a new record, so it must be the sizeof of the
    // type that `fill` and `apply` cast to.
    int size;               // bytes of a record
    const char* save_caption;
    const char* rename_caption;
    const char* taken_text;
    int default_title;      // 1: Save proposes the viewport's title
    // Fills in everything but the name, which SaveNamedRecord has already put into the record.
    void (*fill)(void* record, const Viewport* vp);
    void (*apply)(const void* record, Viewport* vp);
};

// ApplyCplane is the mirror of this function. A grid setting added to one must be added to the
// other, or it is lost between Save and Get.
static void FillCplane(CplaneRecord* c, const Viewport* vp)
{
    c->frame = vp->cplane;
    c->gridsize = vp->gridspacing;
    c->sections = vp->gridlines;
    c->major = vp->gridmajor;
}

static void ApplyCplane(const CplaneRecord* c, Viewport* vp)
{
    vp->cplane = c->frame;
    vp->gridspacing = c->gridsize;
    vp->gridlines = c->sections;
    vp->gridmajor = c->major;
}

// Takes the camera, the construction plane and the three display switches; ApplyView puts back the
// same set.
static void FillView(void* record, const Viewport* vp)
{
    auto* v = static_cast<NamedView*>(record);
    GetViewRecord(vp, &v->view);
    FillCplane(&v->cplane, vp);
    v->showgrid = vp->showgrid;
    v->showgridaxes = vp->showgridaxes;
    v->showworldaxes = vp->showworldaxes;
}

// Getting a named view pushes no view: Home still undoes the change made
// before the Get.
static void ApplyView(const void* record, Viewport* vp)
{
    const auto* v = static_cast<const NamedView*>(record);
    // The viewport takes the view's name as its title. As Save proposes the title, a Get of "Top"
    // followed by Save offers "Top" again and leads to the overwrite question.
    SetWindowText(vp->hwnd, v->name);
    SetViewRecord(vp, &v->view);
    ApplyCplane(&v->cplane, vp);
    vp->showgrid = v->showgrid;
    vp->showgridaxes = v->showgridaxes;
    vp->showworldaxes = v->showworldaxes;
}

static void FillNamedCplane(void* record, const Viewport* vp)
{
    FillCplane(&static_cast<NamedCplane*>(record)->cplane, vp);
}

static void ApplyNamedCplane(const void* record, Viewport* vp)
{
    ApplyCplane(&static_cast<const NamedCplane*>(record)->cplane, vp);
}

static const NamedKind kViews = {&NamedViewList,
                                 int(sizeof(NamedView)),
                                 "Choose a name for this view",
                                 "Rename View",
                                 "There is already a view with that name.",
                                 1,
                                 FillView,
                                 ApplyView};
// With default_title 0 the name dialog opens with an empty edit field instead of the viewport's
// title.
static const NamedKind kCplanes = {&NamedCplaneList,
                                   int(sizeof(NamedCplane)),
                                   "Choose a name for this cplane",
                                   "Rename Cplane",
                                   "There is already a cplane with that name.",
                                   0,
                                   FillNamedCplane,
                                   ApplyNamedCplane};

// Returns the list's own pointer, not a copy. The index must be valid, and after freeing the
// string the caller must replace the pointer or remove the record at once.
static char* NameAt(const NamedKind* k, int i)
{
    return *static_cast<char**>(GetListItem(k->list, i));
}

// Asks for a name, builds a complete record and adds it to the list. Until the add succeeds this
// function owns `name` and frees it on every way out; afterwards the string belongs to the list.
static int SaveNamedRecord(const NamedKind* k, HWND owner)
{
    Viewport* vp = ActiveViewport;
    if (!vp)
        return 0;
    char* initial = nullptr;
    if (k->default_title && !(initial = GetWindowTextCopy(vp->hwnd)))
        return 0;
    char* name = AskName(owner, initial, k->save_caption);
    std::free(initial);
    if (!name)
        return 0;
    // An element size of 0 marks a list that was never set up, so the first save does it here,
    // before anything is added.
    if (k->list->element_size == 0)
        InitList(k->list, k->size, 10);
    // This index is used again after the new record is added, so the add must leave the positions
    // of earlier records unchanged.
    const int old = FindName(k->list, name);
    if (old >= 0 && MessageBox(owner, "That name is already in use - do you want to overwrite it?",
                               "Overwrite?", MB_YESNO) != IDYES) {
        std::free(name);
        return 0;
    }
    // Records are plain: the name pointer first, then the data.
    void* record = std::calloc(1, size_t(k->size));
    if (!record) {
        ConsolePrint("Couldn't store the name %s.\n", name);
        std::free(name);
        return 0;
    }
    *static_cast<char**>(record) = name;
    k->fill(record, vp);
    // The old record goes only once the new one is stored.
    const int stored = AddToList(k->list, record);
    // Only the work block goes here, whether or not the add succeeded. The name string is kept,
    // since a stored record points to it.
    std::free(record);
    if (!stored) {
        ConsolePrint("Couldn't store the name %s.\n", name);
        std::free(name);
        return 0;
    }
    if (old >= 0) {
        // The old name is read before its record is removed, because the record holds the only
        // pointer to it.
        std::free(NameAt(k, old));
        RemoveListItem(k->list, old);
    }
    return 1;
}

// Looks the name up and copies the record into the active viewport. The grid is rebuilt before the
// regeneration because the plane and its spacing may have changed. A null or unknown name gives 0
// and changes nothing.
static int GetNamedRecord(const NamedKind* k, const char* name)
{
    Viewport* vp = ActiveViewport;
    const int i = FindName(k->list, name);
    if (!vp || i < 0)
        return 0;
    k->apply(GetListItem(k->list, i), vp);
    BuildViewportGrid(vp);
    RegenViewport(vp);
    return 1;
}

static int RenameNamedRecord(const NamedKind* k, const char* name, HWND owner)
{
    const int i = FindName(k->list, name);
    if (i < 0)
        return 0;
    // The edit field starts with the present name. Accepting it unchanged finds the record itself
    // below and ends in the "already" message.
    char* fresh = AskName(owner, NameAt(k, i), k->rename_caption);
    if (!fresh)
        return 0;
    // The lookup includes the record itself: its own name in other letter
    // case is refused too.
    if (FindName(k->list, fresh) >= 0) {
        MessageBox(owner, k->taken_text, "Can't rename", MB_OK);
        std::free(fresh);
        return 0;
    }
    // The old string is freed only after the new name is accepted, so a cancelled or refused
    // rename leaves the record as it was.
    std::free(NameAt(k, i));
    *static_cast<char**>(GetListItem(k->list, i)) = fresh;
    return 1;
}

// Deletes without asking. The name is freed first, while the record can still be reached.
static int DeleteNamedRecord(const NamedKind* k, const char* name)
{
    const int i = FindName(k->list, name);
    if (i < 0)
        return 0;
    std::free(NameAt(k, i));
    RemoveListItem(k->list, i);
    return 1;
}

// ---- the dialogs ----

static void FillNameList(HWND dlg, const NamedKind* k)
{
    HWND box = GetDlgItem(dlg, NAME_LIST);
    // Redrawing is off while the box is emptied and filled, so it doesn't flicker. Switching it on
    // again paints nothing by itself, hence the InvalidateRect at the end.
    SendMessage(box, WM_SETREDRAW, FALSE, 0);
    SendMessage(box, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < k->list->count; i++)
        SendMessage(box, LB_ADDSTRING, 0, LPARAM(NameAt(k, i)));
    SendMessage(box, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(box, nullptr, TRUE);
}

// The selected entry's text (the list box sorts, so positions differ from
// the list's); null when nothing is selected. The caller frees it.
static char* SelectedName(HWND dlg)
{
    HWND box = GetDlgItem(dlg, NAME_LIST);
    const LRESULT i = SendMessage(box, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL answers LB_ERR, which is -1, when nothing is selected; 0 is the first entry.
    if (i < 0)
        return nullptr;
    const LRESULT n = SendMessage(box, LB_GETTEXTLEN, WPARAM(i), 0);
    if (n < 0)
        return nullptr;
    // The length leaves out the terminator: "Top" gives n = 3 and needs 4 bytes.
    char* text = static_cast<char*>(std::calloc(size_t(n) + 1, 1));
    if (text)
        SendMessage(box, LB_GETTEXT, WPARAM(i), LPARAM(text));
    return text;
}

// Rename and Delete need a selection, Save needs an active viewport, and Get needs both.
static void UpdateButtons(HWND dlg)
{
    const int selected = SendDlgItemMessage(dlg, NAME_LIST, LB_GETCURSEL, 0, 0) >= 0;
    const int active = ActiveViewport != nullptr;
    EnableWindow(GetDlgItem(dlg, RENAME_BUTTON), selected);
    EnableWindow(GetDlgItem(dlg, DELETE_BUTTON), selected);
    EnableWindow(GetDlgItem(dlg, SAVE_BUTTON), active);
    EnableWindow(GetDlgItem(dlg, GET_BUTTON), selected && active);
}

static INT_PTR NamedDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    // Messages that arrive before WM_INITDIALOG find no stored pointer, so k is null for them and
    // the test further down turns them away.
    const auto* k = reinterpret_cast<const NamedKind*>(
        msg == WM_INITDIALOG ? lp : GetWindowLongPtr(dlg, DWLP_USER));
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtr(dlg, DWLP_USER, lp);
        CenterWindow(dlg);
        FillNameList(dlg, k);
        // Nothing is selected in a freshly filled box, so only Save can be available at the start.
        EnableWindow(GetDlgItem(dlg, SAVE_BUTTON), ActiveViewport != nullptr);
        EnableWindow(GetDlgItem(dlg, GET_BUTTON), FALSE);
        EnableWindow(GetDlgItem(dlg, RENAME_BUTTON), FALSE);
        EnableWindow(GetDlgItem(dlg, DELETE_BUTTON), FALSE);
        return TRUE;
    }
    if (msg != WM_COMMAND || !k)
        return FALSE;
    const int id = LOWORD(wp), code = HIWORD(wp);
    if (id == IDOK || id == IDCANCEL) {
        // OK and Cancel do the same: saves, renames and deletes have already changed the list and
        // are not taken back.
        EndDialog(dlg, 1);
        return TRUE;
    }
    if (id == SAVE_BUTTON) {
        if (SaveNamedRecord(k, dlg))
            FillNameList(dlg, k);
        UpdateButtons(dlg);
        return TRUE;
    }
    // A double click acts as Get, even while the Get button is disabled. Without an active
    // viewport GetNamedRecord then answers 0 and the dialog stays open.
    const bool get = id == GET_BUTTON || (id == NAME_LIST && code == LBN_DBLCLK);
    if (id == NAME_LIST && code == LBN_SELCHANGE) {
        UpdateButtons(dlg);
        return TRUE;
    }
    if (!get && id != RENAME_BUTTON && id != DELETE_BUTTON)
        return FALSE;
    // This is a private copy, so it stays valid while the record's own name is freed and the box
    // is refilled.
    char* name = SelectedName(dlg);
    if (get) {
        if (name && GetNamedRecord(k, name))
            EndDialog(dlg, 1);
    } else if (name && (id == RENAME_BUTTON ? RenameNamedRecord(k, name, dlg)
                                            : DeleteNamedRecord(k, name))) {
        // Refilling drops the selection, so UpdateButtons then disables Get, Rename and Delete
        // until another name is picked. After a cancelled rename the selection remains.
        FillNameList(dlg, k);
    }
    // A successful Get has already ended the dialog, and a failed one changed neither the
    // selection nor the viewport.
    if (!get)
        UpdateButtons(dlg);
    std::free(name);
    return TRUE;
}

// LBS_NOTIFY makes the box send the selection and double-click codes that NamedDialogProc waits
// for.
#define NAMED_ITEMS                                                                            \
    {"listbox", NAME_LIST, "", LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, \
     7, 120, 90, 0},                                                                           \
        {"button", SAVE_BUTTON, "Save", BS_PUSHBUTTON | WS_TABSTOP, 135, 7, 50, 14, 0},        \
        {"button", GET_BUTTON, "Get", BS_PUSHBUTTON | WS_TABSTOP, 135, 25, 50, 14, 0},         \
        {"button", RENAME_BUTTON, "Rename", BS_PUSHBUTTON | WS_TABSTOP, 135, 43, 50, 14, 0},   \
        {"button", DELETE_BUTTON, "Delete", BS_PUSHBUTTON | WS_TABSTOP, 135, 61, 50, 14, 0},   \
    {                                                                                          \
        "button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 135, 83, 50, 14, 0                \
    }
static const ZkDialogItemDef named_items[] = {NAMED_ITEMS};

static int RunNamedDialog(const char* name, const char* caption, const NamedKind* k)
{
    // Built for each call because the caption differs, while the items are shared. It stays alive
    // through the modal dialog, which ends before this function returns.
    const ZkDialogDef def = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                             caption, 0, 0, 192, 104, nullptr, 0, named_items,
                             int(sizeof named_items / sizeof named_items[0]), 0};
    ZkRegisterDialogResource(name, &def);
    DialogBoxParam(AppInstance, name, MainWindow, NamedDialogProc, LPARAM(k));
    return 1;
}

int NamedViewsCommand()
{
    return RunNamedDialog("NamedViews", "Named Views", &kViews);
}

// Answers 1 even when the dialog was closed without a change.
int NamedCplanesCommand()
{
    return RunNamedDialog("NamedCplanes", "Named Construction Planes", &kCplanes);
}

// Plain entry points for the model file's users and the tests.
int SaveNamedView(HWND owner) { return SaveNamedRecord(&kViews, owner); }
int GetNamedView(const char* name) { return GetNamedRecord(&kViews, name); }
int RenameNamedView(const char* name, HWND owner) { return RenameNamedRecord(&kViews, name, owner); }
int DeleteNamedView(const char* name) { return DeleteNamedRecord(&kViews, name); }
int SaveNamedCplane(HWND owner) { return SaveNamedRecord(&kCplanes, owner); }
int GetNamedCplane(const char* name) { return GetNamedRecord(&kCplanes, name); }
int RenameNamedCplane(const char* name, HWND owner)
{
    return RenameNamedRecord(&kCplanes, name, owner);
}
// Answers 1 when a record was removed, 0 when the name is null or matches none.
int DeleteNamedCplane(const char* name) { return DeleteNamedRecord(&kCplanes, name); }
