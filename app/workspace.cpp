// workspace.cpp: the workspace commands: open a workspace file (the
// toolbox layout), save it again, or save it under a new name. The file
// format belongs to the toolbox windows.
#include "app/app.h"
#include "platform/dialogs.h"
#include "platform/win.h"
#include "toolbox/toolbox.h"

#include <cstdio>
#include <cstring>
#include <string>

static const char workspace_filter[] = "Workspace Files (*.WS)\0*.WS\0\0";

static void SetCurrentWorkspace(const char* path)
{
    snprintf(CurrentWorkspace, 2500, "%s", path);
}

// The parts of a workspace file dialog that opening and saving share.
static void SetupWorkspaceDialog(OPENFILENAME* ofn, char* path, DWORD size, const char* title)
{
    *ofn = {};
    ofn->lStructSize = sizeof *ofn;
    ofn->hwndOwner = MainWindow;
    ofn->lpstrFilter = workspace_filter;
    ofn->lpstrFile = path;
    ofn->nMaxFile = size;
    ofn->lpstrTitle = title;
    ofn->lpstrDefExt = "WS";
}

int OpenWSCommand(void)
{
    if (CurrentWorkspace[0] && AnyToolboxModified() &&
        MessageBox(MainWindow, "Workspace has changed. Would you like to save it?",
                   "Save Changes?", MB_YESNO) == IDYES)
        WriteWorkspace(CurrentWorkspace);
    char path[2500] = "";
    OPENFILENAME ofn;
    SetupWorkspaceDialog(&ofn, path, sizeof path, "Open Workspace");
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!GetOpenFileName(&ofn) || !OpenWorkspace(path)) return 0;
    SetCurrentWorkspace(path);
    return 1;
}

int SaveWSAsCommand(void)
{
    // Start in the current workspace's folder, proposing its name.
    std::string current = CurrentWorkspace;
    size_t cut = current.find_last_of("/\\");
    std::string folder = cut == std::string::npos ? "" : current.substr(0, cut + 1);
    char path[2500];
    snprintf(path, sizeof path, "%s", current.c_str() + (cut == std::string::npos ? 0 : cut + 1));
    OPENFILENAME ofn;
    SetupWorkspaceDialog(&ofn, path, sizeof path, "Save Workspace As");
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (!GetSaveFileName(&ofn)) return 0;
    // A layout that could not be written is said on the console rather
    // than passed over in silence; the current workspace stays.
    if (WriteWorkspace(path))
        SetCurrentWorkspace(path);
    else
        ConsolePrint("The workspace could not be written to %s\n", path);
    return 1;
}

int SaveWSCommand(void)
{
    if (!CurrentWorkspace[0]) return SaveWSAsCommand();
    if (!WriteWorkspace(CurrentWorkspace))
        ConsolePrint("The workspace could not be written to %s\n", CurrentWorkspace);
    return 1;
}
