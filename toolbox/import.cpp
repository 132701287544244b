// import.cpp: importing chosen toolboxes from another workspace file. The
// file is read twice: once to list its toolbox names, once to take the
// selected ones into the toolbox list, replacing or renaming a toolbox
// whose name is in use.
#include "toolbox/toolbox.h"

#include "app/app.h"
#include "platform/dialogs.h"
#include "platform/win.h"

#include <cstdio>
#include <cstring>

static char ImportPath[300];
static HWND import_dialog, import_list;

int ChooseWorkspaceFile(HWND owner, char* path, char* title, int path_size, int title_size,
                        const char* dialog_title)
{
    if (path_size > 0) path[0] = 0;
    if (title_size > 0) title[0] = 0;
    OPENFILENAME ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = "Workspace Files (*.WS)\0*.WS\0\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = (DWORD)path_size;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = (DWORD)title_size;
    ofn.lpstrTitle = dialog_title;
    ofn.lpstrDefExt = "WS";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    return GetOpenFileName(&ofn) ? 1 : 0;
}

// Destroying the window frees the record; a record without one is freed here.
static void DiscardToolbox(Toolbox* t)
{
    if (t->window) DestroyWindow(t->window);
    else FreeToolbox(t);
}

int ListWorkspaceToolbox(Toolbox* t)
{
    SendMessage(import_list, LB_ADDSTRING, 0, (LPARAM)t->name);
    DiscardToolbox(t);
    return 1;
}

int ImportSelectedToolbox(Toolbox* t)
{
    int item = (int)SendMessage(import_list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)t->name);
    if (item == LB_ERR || SendMessage(import_list, LB_GETSEL, (WPARAM)item, 0) <= 0) {
        DiscardToolbox(t);
        return 1;
    }
    if (ToolboxNameExists(t->name)) {
        char text[400];
        snprintf(text, sizeof text,
                 "A Toolbox named %.250s is already in use. Do you want to overwrite it?", t->name);
        if (MessageBox(import_dialog, text, "Duplicate Toolbox Name", MB_YESNO) == IDNO)
            MakeToolboxNameUnique(t);
    }
    Toolbox* old = FindToolbox(t->name);
    if (old) DiscardToolbox(old);
    LinkToolboxAtHead(t);
    // What came in is not yet in the current workspace file.
    t->modified = 1;
    if (t->dockState != TOOLBOX_FLOATING) {
        DockToolboxWindow(t);
        t->dockOrder = NextDockOrder++;
    }
    if (t->window) ShowWindow(t->window, SW_SHOWNOACTIVATE);
    return 1;
}

INT_PTR ImportToolboxDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        import_dialog = dialog;
        SetDlgItemText(dialog, 102, ImportPath);
        import_list = GetDlgItem(dialog, 101);
        if (!ReadWorkspace(ImportPath, ListWorkspaceToolbox)) EndDialog(dialog, 0);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    if (LOWORD(wp) == IDOK) {
        ReadWorkspace(ImportPath, ImportSelectedToolbox);
        EndDialog(dialog, 1);
        return TRUE;
    }
    if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

void ImportToolboxes(HWND owner)
{
    char title[100];
    if (!ChooseWorkspaceFile(owner, ImportPath, title, sizeof ImportPath, sizeof title,
                             "Import Toolbox from Workspace"))
        return;
    DialogBoxParam(AppInstance, "importtoolbox", owner, ImportToolboxDlgProc, 0);
    import_dialog = import_list = nullptr;
    LayoutMainWindow();
}
