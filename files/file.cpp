// file.cpp: the document commands (New, Open, Save, SaveAs, Merge and
// Import, Export), the choice of a reader or writer by extension, the main
// window's title, the save-changes question, the merge of layers by name
// and the recent-file list with its File-menu entries.
#include "files/files.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/app.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "platform/dialogs.h"
#include "platform/profile.h"
#include "platform/win.h"

int MergeInProgress;
List RecentFileList;
int RecentFileMax = 10;
int RecentFileMenuCount = 10;

static const char kUntitled[] = "Untitled.3dm";
static const char kRecentSection[] = "RecentFiles";

// The remembered filter index of each file dialog.
static DWORD save_as_filter = 1, open_filter = 1, merge_filter = 1, export_filter = 1;

static const char kOpenFilters[] =
    "Zelko 3D Models\0*.3DM\0Iges Files\0*.igs\0AutoCAD R12 DWG\0*.DWG\0"
    "AutoCAD DXF Files\0*.DXF\0003D Studio Files\0*.3ds\0Adobe Illustrator\0*.ai\0"
    "Raw Triangle Files\0*.raw\0Korvessa Scenes\0*.scn\0Korvessa Objects\0*.3do\0"
    "Nk Files\0*.nk\0All Files\0*.3dm;*.igs;*.dwg;*.dxf;*.3ds;*.ai;*.raw;*.scn;*.3do;*.nk\0";
static const char kSaveAsFilters[] =
    "Zelko 3D Models\0*.3DM\0Iges Files\0*.igs\0Wavefront obj\0*.obj\0"
    "AutoCAD DXF Files\0*.DXF\0003D Studio Files\0*.3ds\0Raw Triangle Files\0*.raw\0"
    "NK Files\0*.nk\0";
static const char* const kSaveAsExtensions[7] = {".3dm", ".igs", ".obj", ".dxf",
                                                 ".3ds", ".raw", ".nk"};
static const char kSaveFilters[] = "Zelko 3D Models\0*.3DM\0";

// ---- small services ------------------------------------------------------------

int IsUntitled(const char* name)
{
    return name && strncasecmp(name, "Untitled.", 9) == 0;
}

int FileExists(const char* path)
{
    FILE* f = path && path[0] ? fopen(path, "rb") : nullptr;
    if (!f) return 0;
    // A folder opens too, but is no file to read.
    struct stat st;
    const int regular = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    fclose(f);
    return regular;
}

// The extension of the path with its dot, or null when its name has none.
static const char* extension_of(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\') name = p + 1;
    return strrchr(name, '.');
}

int FileTypeFromExtension(const char* path)
{
    static const char* const extensions[11] = {".3dm", ".igs", ".dwg", ".dxf", ".3ds", ".raw",
                                               ".scn", ".3do", ".nk",  ".ai",  ".obj"};
    const char* ext = path ? extension_of(path) : nullptr;
    if (!ext) return -1;
    for (int i = 0; i < 11; i++)
        if (strcasecmp(ext, extensions[i]) == 0) return i;
    return -1;
}

int IsSCN20File(const char* path)
{
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) return 0;
    char magic[5];
    const bool ok = fread(magic, 1, 5, f) == 5 && strncasecmp(magic, "SCN20", 5) == 0;
    fclose(f);
    return ok;
}

int IsFullPath(const char* path)
{
    return path && strlen(path) > 3 && path[1] == ':' && path[2] == '\\';
}

int HasExtension(const char* path, const char* extension)
{
    const char* ext = path ? extension_of(path) : nullptr;
    return ext && extension && strcasecmp(ext + 1, extension) == 0 ? 0 : 1;
}

// Copies a path of at most 500 characters; a longer one is refused with a
// message rather than cut to the name of another file.
static int copy_path(const char* source, char* target)
{
    if (strlen(source) > PATH_SIZE - 1) {
        ConsolePrint("The file name is too long (more than %d characters).\n", PATH_SIZE - 1);
        return 0;
    }
    memcpy(target, source, strlen(source) + 1);
    return 1;
}

// ---- title and the save-changes question ---------------------------------------------

int UpdateTitleBar(void)
{
    char title[PATH_SIZE + 64];
    snprintf(title, sizeof title, "Zelkora Beta 12-9-96 - %s", DocumentName);
    if (MainWindow) SetWindowText(MainWindow, title);
    AddRecentFile(DocumentName);
    return 1;
}

static void set_untitled(void)
{
    snprintf(DocumentName, PATH_SIZE, "%s", kUntitled);
    UpdateTitleBar();
}

static void set_document_name(const char* path)
{
    snprintf(DocumentName, PATH_SIZE, "%s", path);
    UpdateTitleBar();
}

int AskSaveChanges(void)
{
    if (!FirstHeader) return IDNO;
    char text[PATH_SIZE + 80];
    snprintf(text, sizeof text, "%s\nThis model has changed.\nSave current changes?",
             DocumentName);
    return MessageBox(MainWindow, text, "Zelkora", MB_YESNOCANCEL | MB_ICONQUESTION);
}

// New and Open on a changed document: 0 ends the command (Cancel, or Yes
// and the save failed).
static int save_changes_question(void)
{
    if (!DocumentModified) return 1;
    const int answer = AskSaveChanges();
    if (answer == IDCANCEL) return 0;
    if (answer == IDYES && !Save()) return 0;
    return 1;
}

// ---- emptying the document -------------------------------------------------------

static void free_named_lists(void)
{
    for (List* l : {&NamedViewList, &NamedCplaneList}) {
        for (int i = 0; i < l->count; i++) free(*static_cast<char**>(GetListItem(l, i)));
        FreeList(l);
    }
    InitList(&NamedViewList, sizeof(NamedView), 10);
    InitList(&NamedCplaneList, sizeof(NamedCplane), 10);
}

static void clear_scene(void)
{
    DocumentModified = 0;
    ClearUndoStack();
    ClearRedoStack();
    FreeAllHeaders();
}

int NewFile(void)
{
    if (!save_changes_question()) return 0;
    clear_scene();
    set_untitled();
    CurrentLayer = 0;
    FreeList(&Layers);
    if (Layers.element_size == 0) InitLayers();
    CreateLayer("Default");
    free_named_lists();
    Make3ViewLayout();
    return 1;
}

// ---- readers and writers by type ---------------------------------------------------

// The reader's result, or -1 when the type has none.
static int read_by_type(int type, const char* path, int merge)
{
    switch (type) {
    case 0: return ReadModelFile(path, merge);
    case 1: return ImportIGES(path);
    case 2: return ReadDWGFile(path);
    case 3: return ReadDXFFile(path);
    case 4: return Read3DSFile(path);
    case 5: return ReadRawFile(path);
    case 6: return ReadOldScene(path);
    case 7: return ReadOldObject(path);
    case 8: return ReadNkStreamFile(path);
    case 9: return ReadAIFile(path);
    default: return -1;
    }
}

// The writer's result, or -1 when the type has none.
static int write_by_type(int type, const char* path, int selected_only)
{
    switch (type) {
    case 0: return WriteModelFile(path, selected_only);
    case 1: return ExportIGES(path, selected_only);
    case 3: return WriteDXFFile(path, selected_only);
    case 4: return Write3DSFile(path, selected_only);
    case 5: return WriteRawFile(path, selected_only);
    case 8: return WriteNkStreamFile(path, selected_only);
    case 10: return WriteOBJFile(path, selected_only);
    default: return -1;
    }
}

// A path typed after the command (quoted when it holds blanks), or "";
// 0 when the cancel "!" came in its place (a typed line that was refused
// leaves one).
static int next_path(char* token, int quoted)
{
    if (quoted)
        NextQuotedToken(token);
    else
        NextToken(token);
    if ((unsigned char)token[0] == ENTER_MARKER) token[0] = 0;
    return strcmp(token, "!") != 0;
}

// The open dialog; 0 when cancelled.
static int ask_open_path(const char* title, DWORD* filter, char* path, size_t size)
{
    OPENFILENAME ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = MainWindow;
    ofn.lpstrFilter = kOpenFilters;
    ofn.nFilterIndex = *filter;
    ofn.lpstrFile = path;
    ofn.nMaxFile = DWORD(size);
    ofn.lpstrTitle = title;
    ofn.lpstrDefExt = "3DM";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    path[0] = 0;
    if (!GetOpenFileName(&ofn)) return 0;
    *filter = ofn.nFilterIndex;
    return 1;
}

// The typed path, or the open dialog's choice when none was typed, into
// path: 0 when cancelled, too long or not an existing file (`missing`
// printed).
static int existing_file(const char* token, const char* title, DWORD* filter,
                         const char* missing, char* path)
{
    char chosen[1024];
    if (!token[0] && !ask_open_path(title, filter, chosen, sizeof chosen)) return 0;
    if (!copy_path(token[0] ? token : chosen, path)) return 0;
    if (!FileExists(path)) {
        ConsolePrint("%s", missing);
        return 0;
    }
    return 1;
}

// ---- Open and Merge ------------------------------------------------------------------

int OpenFile(void)
{
    // The path belongs to this command: take it off the buffer before the
    // question, so that a cancel cannot leave it to run as a command.
    char token[TOKEN_SIZE];
    if (!next_path(token, 1) || !save_changes_question()) return 0;
    char path[PATH_SIZE];
    if (!existing_file(token, "Open Scene", &open_filter,
                       "File Error - Invalid filename in OpenFile - Aborting Open\n", path))
        return 0;

    clear_scene();
    DestroyAllViewports();
    FreeList(&Layers);
    CurrentLayer = 0;
    free_named_lists();
    if (UndoHeader) ShowErrorBox("Error - UndoHeader != NULL");
    if (FirstHeader) ShowErrorBox("Error - FirstHeader != NULL");
    if (FirstViewport) ShowErrorBox("Error - FirstViewport != NULL");

    if (IsSCN20File(path)) {
        // An older scene file is no document that Save may write back to.
        const int result = OpenScene(path);
        set_untitled();
        return result;
    }
    MergeInProgress = 0;
    MergingModel = 0;
    const int type = FileTypeFromExtension(path);
    const int result = read_by_type(type, path, 0);
    if (result < 0) {
        ConsolePrint("Unknown file extension. Unable to read that file.\n");
        set_untitled();
        // The emptied document still gets its viewports.
        Make3ViewLayout();
        return 0;
    }
    RegenAllViewports();
    if (FirstViewport)
        SetActiveViewport(FirstViewport);
    else
        Make3ViewLayout();
    if (type == 0 && result == 1) {
        set_document_name(path);
    } else {
        // A file of another format, or a model file read only in part, is
        // no document that Save may write back to.
        set_untitled();
        if (type != 0) {
            CommandRecord* zea = FindCommand("zea");
            if (zea) zea->handler();
        }
    }
    return 1;
}

int MergeFile(void)
{
    char token[TOKEN_SIZE];
    if (!next_path(token, 0)) return 0;
    char path[PATH_SIZE];
    if (!existing_file(token, "Merge File", &merge_filter,
                       "File Error - Invalid filename in Merge.\n", path))
        return 0;
    if (IsSCN20File(path)) return OpenScene(path);
    const int old_count = Layers.count;
    MergeInProgress = 1;
    // The mesh reader, too, records what it reads into this command's undo
    // record, so that Undo takes the merged meshes away with the rest.
    MergingModel = 1;
    const Header* newest = FirstHeader;
    const int read = read_by_type(FileTypeFromExtension(path), path, 1);
    MergingModel = 0;
    if (read < 0) {
        ConsolePrint("Unknown file extension. Unable to read that file.\n");
        return 0;
    }
    // A reader skips what it does not know without a word and some stop
    // quietly on damage: when nothing at all came in, say so, or an empty
    // import looks like a good one. New objects go in front of the list.
    if (FirstHeader == newest)
        ConsolePrint("No objects were read from %s.\n", path);
    MergeLayers(old_count);
    UpdateDisplay();
    return 1;
}

void MergeLayers(int old_count)
{
    if (Layers.count == old_count || old_count < 0 || old_count > Layers.count) return;
    List merged;
    InitList(&merged, sizeof(LayerRecord), 20);
    std::vector<int> map(size_t(Layers.count));
    for (int i = 0; i < Layers.count; i++) {
        const LayerRecord* l = static_cast<LayerRecord*>(GetListItem(&Layers, i));
        int to = -1;
        // New layers are matched against the old ones only.
        for (int j = 0; i >= old_count && j < old_count && to < 0; j++)
            if (strcasecmp(l->name, static_cast<LayerRecord*>(GetListItem(&Layers, j))->name) == 0)
                to = j;
        if (to < 0) {
            if (!AddToList(&merged, l)) {
                FreeList(&merged);
                return;
            }
            to = merged.count - 1;
        }
        map[size_t(i)] = to;
    }
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->layer >= 0 && h->layer < Layers.count) h->layer = map[size_t(h->layer)];
    FreeList(&Layers);
    Layers = merged;
}

// ---- Save, SaveAs and Export -----------------------------------------------------------

// The save dialog's record: overwrite prompt on, read-only box hidden.
static OPENFILENAME save_dialog(const char* title, const char* filters, DWORD filter, char* file,
                                size_t size)
{
    OPENFILENAME ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = MainWindow;
    ofn.lpstrFilter = filters;
    ofn.nFilterIndex = filter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = DWORD(size);
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    return ofn;
}

int Save(void)
{
    if (IsUntitled(DocumentName)) {
        char chosen[1024] = "";
        OPENFILENAME ofn = save_dialog("Save", kSaveFilters, 1, chosen, sizeof chosen);
        ofn.lpstrDefExt = "3DM";
        if (!GetSaveFileName(&ofn)) return 0;
        char path[PATH_SIZE];
        if (!copy_path(chosen, path) || !WriteModelFile(path, 0)) return 0;
        set_document_name(path);
    } else if (!WriteModelFile(DocumentName, 0)) {
        return 0;
    }
    DocumentModified = 0;
    return 1;
}

// The save dialog of SaveAs and Export until a name is settled: a typed
// extension stands, else the filter's is added and an existing file of
// that name must be confirmed. 0 when cancelled.
static int ask_save_path(const char* title, DWORD* filter, char* path)
{
    char chosen[1024] = "";
    for (;;) {
        // Room is kept for the extension added below.
        OPENFILENAME ofn = save_dialog(title, kSaveAsFilters, *filter, chosen, sizeof chosen - 8);
        if (!GetSaveFileName(&ofn)) return 0;
        *filter = ofn.nFilterIndex;
        if (extension_of(chosen)) return copy_path(chosen, path);
        const DWORD f = *filter >= 1 && *filter <= 7 ? *filter : 1;
        strcat(chosen, kSaveAsExtensions[f - 1]);
        if (!copy_path(chosen, path)) return 0;
        if (!FileExists(path)) return 1;
        char text[PATH_SIZE + 64];
        snprintf(text, sizeof text, "%s already exists.\nDo you want to replace it?", path);
        if (MessageBox(MainWindow, text, title, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) return 1;
    }
}

static int write_file(const char* path, int selected_only)
{
    const int type = FileTypeFromExtension(path);
    const int result = write_by_type(type, path, selected_only);
    if (result < 0) {
        ConsolePrint("Unknown file extension - unable to write file.\n");
        return 0;
    }
    return result;
}

int SaveAs(void)
{
    char token[TOKEN_SIZE];
    if (!next_path(token, 0)) return 0;
    char path[PATH_SIZE];
    if (token[0]) {
        if (!copy_path(token, path)) return 0;
    } else if (!ask_save_path("Save As", &save_as_filter, path)) {
        return 0;
    }
    const int result = write_file(path, 0);
    if (result == 1 && FileTypeFromExtension(path) == 0) {
        set_document_name(path);
        DocumentModified = 0;
    }
    return result;
}

int ExportFile(void)
{
    bool selected = false;
    for (Header* h = FirstHeader; h && !selected; h = h->next)
        selected = (h->flags & HEADER_SELECTED) != 0;
    if (!selected && SelectObjectsPrompt(0) != 0) return 0;
    char path[PATH_SIZE];
    if (!ask_save_path("Export Selected Objects", &export_filter, path)) return 0;
    return write_file(path, 1);
}

// ---- recent files ----------------------------------------------------------------------

static char* recent_at(int i)
{
    return *static_cast<char**>(GetListItem(&RecentFileList, i));
}

// A path the list can hold: one that fits a path buffer and can be queued
// as Open "<path>" (a double quote would end the quoted path early).
static bool recent_path_usable(const char* path)
{
    return path[0] && strlen(path) <= PATH_SIZE - 1 && !strchr(path, '"');
}

void ReadRecentFiles(void)
{
    for (int i = 0; i < RecentFileList.count; i++) free(recent_at(i));
    InitList(&RecentFileList, sizeof(char*), 12);
    int max = int(GetPrivateProfileInt(kRecentSection, "Max", 10, SettingsPath));
    if (max < 0) max = 0;
    RecentFileMax = RecentFileMenuCount = max;
    for (int n = 1; n <= max && n <= 100; n++) {
        char key[16], value[PATH_SIZE + 2];
        snprintf(key, sizeof key, "%d", n);
        GetPrivateProfileString(kRecentSection, key, "x", value, sizeof value, SettingsPath);
        if (strcasecmp(value, "x") == 0) break;
        if (!recent_path_usable(value)) continue;
        char* copy = strdup(value);
        if (copy && !AddToList(&RecentFileList, &copy)) free(copy);
    }
}

void TrimRecentFiles(void)
{
    while (RecentFileList.count > RecentFileMax && RecentFileList.count > 0) {
        free(recent_at(RecentFileList.count - 1));
        RemoveListItem(&RecentFileList, RecentFileList.count - 1);
    }
}

void AddRecentFile(const char* path)
{
    if (!path || IsUntitled(path) || !recent_path_usable(path)) return;
    if (RecentFileList.element_size == 0) InitList(&RecentFileList, sizeof(char*), 12);
    if (RecentFileList.count == 0) {
        if (RecentFileMax == 0) return;
        char* copy = strdup(path);
        if (copy && !AddToList(&RecentFileList, &copy)) free(copy);
        return;
    }
    for (int i = 0; i < RecentFileList.count; i++) {
        if (strcasecmp(recent_at(i), path) == 0) {
            free(recent_at(i));
            RemoveListItem(&RecentFileList, i);
            break;
        }
    }
    char* copy = strdup(path);
    if (copy && !InsertListItem(&RecentFileList, &copy, 0)) free(copy);
    TrimRecentFiles();
}

void WriteRecentFiles(void)
{
    char key[16];
    for (int i = 0; i < RecentFileList.count; i++) {
        snprintf(key, sizeof key, "%d", i + 1);
        WritePrivateProfileString(kRecentSection, key, recent_at(i), SettingsPath);
    }
    for (int n = RecentFileList.count + 1; n <= 30; n++) {
        snprintf(key, sizeof key, "%d", n);
        WritePrivateProfileString(kRecentSection, key, nullptr, SettingsPath);
    }
    for (int i = 0; i < RecentFileList.count; i++) free(recent_at(i));
    FreeList(&RecentFileList);
}

int OpenRecentFile(int id)
{
    const int i = id - 120;
    if (id < 120 || id > 130 || i >= RecentFileList.count) return 0;
    char text[PATH_SIZE + 16];
    snprintf(text, sizeof text, "Open \"%s\"", recent_at(i));
    QueueAndEchoCommand(text);
    return 1;
}

void BuildRecentFileMenu(HMENU popup)
{
    const int n = GetMenuItemCount(popup);
    int exit_at = -1;
    for (int i = 0; i < n && exit_at < 0; i++)
        if (GetMenuItemID(popup, i) == 109) exit_at = i;
    if (exit_at < 0) return;
    for (int i = n - 1; i > exit_at; i--) DeleteMenu(popup, UINT(i), MF_BYPOSITION);
    if (RecentFileList.count == 0) return;
    AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    const int shown = RecentFileMenuCount < RecentFileList.count ? RecentFileMenuCount
                                                                 : RecentFileList.count;
    for (int i = 0; i < shown; i++) {
        char label[301];
        if (i < 9)
            snprintf(label, sizeof label, "&%d %s", i + 1, recent_at(i));
        else if (i == 9)
            snprintf(label, sizeof label, "1&0 %s", recent_at(i));
        else
            snprintf(label, sizeof label, "%d %s", i + 1, recent_at(i));
        AppendMenu(popup, MF_STRING, UINT_PTR(120 + i), label);
    }
}

// ---- parts of kernel objects ---------------------------------------------------------

// Walks the parts of ob depth first: a part of the sought class is counted
// (the walk stops when `stop` says so), a part of another class is entered.
// Curves, loops, faces and shells have their children as parts, trimmed
// edges their children 0 and 1.
static bool walk_parts(void* ob, int class_id, int* count, bool (*stop)(void*, int, void*),
                       void* data)
{
    const int rec = nk_ob_rec(ob);
    int n = 0;
    if (rec == NK_CURVE_ID || rec == NK_BOUNDARY_ID || rec == NK_FACE_ID || rec == NK_SHELL_ID)
        n = nk_count(ob);
    else if (rec == NK_TEDGE_ID)
        n = 2;
    for (int i = 0; i < n; i++) {
        void* part = nk_child(ob, i);
        if (!part) continue;
        if (nk_ob_rec(part) == class_id) {
            if (stop(part, *count, data)) return true;
            (*count)++;
        } else if (walk_parts(part, class_id, count, stop, data)) {
            return true;
        }
    }
    return false;
}

int FindSubObjectIndex(void* ob, void* part)
{
    if (!ob || !part) return -1;
    int count = 0;
    auto is_part = [](void* p, int, void* sought) { return p == sought; };
    return walk_parts(ob, nk_ob_rec(part), &count, is_part, part) ? count : -1;
}

void* FindSubObject(void* ob, int class_id, int n)
{
    if (!ob || n < 0) return nullptr;
    struct Search {
        int n;
        void* found;
    } search = {n, nullptr};
    auto is_nth = [](void* p, int index, void* data) {
        Search* s = static_cast<Search*>(data);
        if (index != s->n) return false;
        s->found = p;
        return true;
    };
    int count = 0;
    walk_parts(ob, class_id, &count, is_nth, &search);
    return search.found;
}
