// startup.cpp: the program's entry and exit: WinMain, the start-up sequence
// that builds every table, window and object class in a fixed order, the
// main loop that runs typed commands, the main window's procedure and the
// shut-down sequence that frees everything and flushes the settings file.
#include "app/app.h"
#include "display/display.h"
#include "display/linetable/linetable.h"
#include "files/files.h"
#include "kernel/nk.h"
#include "platform/gdi.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "platform/win.h"
#include "toolbox/toolbox.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

HINSTANCE AppInstance;
char ProgramFolder[400];
char SettingsPath[512];
HWND MainWindow;
HWND ViewportContainer;
char DocumentName[512];

int ProjectionCount;
int ProjectionCapacity;
double* ProjectionPoints;
int32_t* ProjectionScreen;

enum { CLASS_PARENT, CLASS_FRAME, CLASS_VIEWPORT, CLASS_RENDER, CLASS_COLOR, CLASS_TEXTURE };
static char class_names[6][64];
static HICON program_icon;

int CheckWindowsVersion(void)
{
    OSVERSIONINFO info = {};
    info.dwOSVersionInfoSize = sizeof info;
    bool ok = GetVersionEx(&info) && info.dwPlatformId != VER_PLATFORM_WIN32s &&
              info.dwMajorVersion > 2 && (info.dwMajorVersion != 3 || info.dwMinorVersion > 50);
    if (!ok)
        MessageBox(nullptr, "This version of Zelko requires Windows NT version 3.51 or Windows 95.\n",
                   "Unsupported Windows platform", MB_OK);
    return ok;
}

int CheckFloatingPoint(void)
{
    return 1;
}

// The program folder and the settings path from the module file name.
static void SetProgramFolder(void)
{
    char module[400], drive[_MAX_DRIVE], dir[_MAX_DIR];
    GetModuleFileName(nullptr, module, sizeof module);
    _splitpath(module, drive, dir, nullptr, nullptr);
    snprintf(ProgramFolder, sizeof ProgramFolder, "%s%s", drive, dir);
    snprintf(SettingsPath, sizeof SettingsPath, "%sZelko.ini", ProgramFolder);
}

int StartUp(HINSTANCE instance)
{
    InitCommonControls();
    AppInstance = instance;
    if (!CheckWindowsVersion()) return 0;
    if (!CheckFloatingPoint()) {
        MessageBox(nullptr, "Zelkora requires a math coprocessor. Unable to start program.",
                   "No Math Coprocessor", MB_OK);
        return 0;
    }
    SetProgramFolder();
    ReadNamedColors();
    if (!BuildShortLineTable()) return 0;
    if (!InitReciprocalTable()) return 0;
    InitRenderWorkBuffers();
    if (!InitCommandBuffers()) return 0;
    CreateClassTable();
    ProjectionCount = 0;
    ProjectionCapacity = 15000;
    ProjectionPoints = (double*)malloc(sizeof(double) * 2 * ProjectionCapacity);
    ProjectionScreen = (int32_t*)malloc(sizeof(int32_t) * 2 * ProjectionCapacity);
    if (!ProjectionPoints || !ProjectionScreen) return 0;
    // The three-dimensional look of dialog controls needs nothing here.
    InitGlobalsAndSettings();
    if (!RegisterMainMenu()) return 0;
    if (!CreateMainWindows()) return 0;
    InitToolboxes();
    RegisterPopupMessageClass();
    RegisterMeshClass();
    InitNkObjectClass();
    RegisterSpotlightClass();
    RegisterPointClass();
    RegisterCommandTable();
    InitDwgImport();
    snprintf(DocumentName, sizeof DocumentName, "Untitled.3dm");
    UpdateTitleBar();
    Make3ViewLayout();
    return 1;
}

// The program's own cursors and icon, as its resources: the input cross,
// the "cannot track here" cursor, and the pan and zoom drag cursors, each
// 32 x 32 with its hot spot.
static void RegisterCursorsAndIcon(void)
{
    ZkRegisterCursorResource("crosshair", 15, 15);
    ZkRegisterCursorResource("invalid", 15, 15);
    ZkRegisterCursorResource("hand", 15, 15);
    ZkRegisterCursorResource("mag", 11, 11);
    ZkRegisterIconResource("zelko", RGB(0xA0, 0x60, 0x20));
}

int CreateMainWindows(void)
{
    static const char* const formats[6] = {
        "Zelko Parent %d Class", "Zelko Frame %d Class",       "Zelko Viewport %d Class",
        "Zelko Render Display %d Class", "Zelko Color %d Class", "Zelko Texture Edit %d Class"};
    for (int i = 0; i < 6; i++)
        snprintf(class_names[i], sizeof class_names[i], formats[i], (int)(intptr_t)AppInstance);
    RegisterCursorsAndIcon();
    program_icon = LoadIcon(AppInstance, "zelko");

    struct {
        int index;
        UINT style;
        WNDPROC proc;
        int extra;
        HICON icon;
        HCURSOR cursor;
        HBRUSH brush;
        const char* menu;
    } classes[5] = {
        {CLASS_PARENT, CS_HREDRAW | CS_VREDRAW, MainWndProc, 0, nullptr,
         LoadCursor(nullptr, IDC_ARROW), (HBRUSH)GetStockObject(LTGRAY_BRUSH), "MENU_1"},
        // What no viewport covers shows the workspace colour, as the empty
        // part of any workspace does.
        {CLASS_FRAME, CS_HREDRAW | CS_VREDRAW, ViewportContainerProc, 0,
         LoadIcon(nullptr, IDI_APPLICATION), LoadCursor(nullptr, IDC_ARROW),
         (HBRUSH)(COLOR_APPWORKSPACE + 1), nullptr},
        // Extra bytes hold the record pointer: sized for a 64-bit pointer.
        {CLASS_VIEWPORT, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ViewportWndProc, sizeof(void*),
         program_icon, LoadCursor(AppInstance, "crosshair"), (HBRUSH)GetStockObject(GRAY_BRUSH), nullptr},
        {CLASS_RENDER, CS_HREDRAW | CS_VREDRAW, DisplayWindowProc, sizeof(void*), program_icon,
         LoadCursor(nullptr, IDC_ARROW), (HBRUSH)GetStockObject(WHITE_BRUSH), "DISPLAYMENU"},
        {CLASS_COLOR, CS_HREDRAW | CS_VREDRAW, ColorWheelProc, sizeof(void*), nullptr,
         LoadCursor(nullptr, IDC_ARROW), (HBRUSH)GetStockObject(WHITE_BRUSH), nullptr},
    };
    for (const auto& c : classes) {
        WNDCLASS wc = {};
        wc.style = c.style;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = c.extra;
        wc.hInstance = AppInstance;
        wc.hIcon = c.icon;
        wc.hCursor = c.cursor;
        wc.hbrBackground = c.brush;
        wc.lpszMenuName = c.menu;
        wc.lpszClassName = class_names[c.index];
        RegisterClass(&wc);
    }
    if (!RegisterConsoleClasses(AppInstance) || !RegisterStatusBarClass(AppInstance)) {
        MessageBox(nullptr, "Could not register window class", nullptr, MB_OK);
        return 0;
    }
    MainWindow = CreateWindowEx(0, class_names[CLASS_PARENT], "Zelkora",
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                AppInstance, nullptr);
    if (!MainWindow) return 0;
    ViewportContainer = CreateWindowEx(0, class_names[CLASS_FRAME], "",
                                       WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 10, 10,
                                       MainWindow, nullptr, AppInstance, nullptr);
    TheConsole = CreateConsole(MainWindow, AppInstance);
    if (!TheConsole) return 0;
    SetConsoleLineHook(GetConsolePane(TheConsole, 1), QueueCommandText);
    SetConsoleLineHook(GetConsolePane(TheConsole, 2), QueueCommandText);
    TheStatusBar = CreateStatusBar(MainWindow, AppInstance);
    if (!TheStatusBar) return 0;
    static const int widths[8] = {2, 8, 2, 8, 2, 8, 8, 8};
    int flags[8] = {0, 1, 1, 1, 1, 1, 0, 0};
    SetStatusPanes(TheStatusBar, 8, widths, flags);
    SetStatusPaneText(TheStatusBar, 0, "x");
    SetStatusPaneText(TheStatusBar, 2, "y");
    SetStatusPaneText(TheStatusBar, 4, "z");
    HWND command_window = GetConsolePaneWindow(TheConsole, 1);
    HWND status_window = GetStatusBarWindow(TheStatusBar);
    ShowWindow(ViewportContainer, SW_SHOW);
    ShowWindow(command_window, SW_SHOW);
    ShowWindow(status_window, SW_SHOW);

    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    GetWindowPlacement(MainWindow, &wp);
    char text[200];
    GetPrivateProfileString("Stuff", "WindowSize", "x", text, sizeof text, SettingsPath);
    int v[4];
    if (text[0] != 'x' && ParseFourInts(text, v) && v[0] >= 0 && v[1] >= 0 &&
        v[2] < GetSystemMetrics(SM_CXSCREEN) && v[3] < GetSystemMetrics(SM_CYSCREEN))
        wp.rcNormalPosition = {v[0], v[1], v[2], v[3]};
    int maximized = 1;
    ReadIniBool("Stuff", "WindowMaximized", &maximized);
    wp.showCmd = maximized ? SW_SHOWMAXIMIZED : SW_SHOW;
    SetWindowPlacement(MainWindow, &wp);
    UpdateWindow(MainWindow);
    UpdateWindow(ViewportContainer);
    UpdateWindow(command_window);
    UpdateWindow(status_window);
    return 1;
}

int GetConsoleHeight(void)
{
    return GetConsolePaneHeight(TheConsole, 1);
}

int QueueCommandLineFile(const char* text)
{
    if (!text || !*text) return 0;
    // The platform hands a path holding blanks over in double quotes.
    size_t len = strlen(text);
    std::string path(text, len);
    if (len >= 2 && text[0] == '"' && text[len - 1] == '"') path = std::string(text + 1, len - 2);
    // A quote inside the path would end the quoted word early and let the
    // rest of the command line run as commands.
    if (path.find('"') != std::string::npos) {
        ConsolePrint("Cannot open \"%s\": a file name may not contain a double quote.\n",
                     path.c_str());
        return 0;
    }
    char line[TOKEN_SIZE];
    if (snprintf(line, sizeof line, "Open \"%s\"", path.c_str()) >= (int)sizeof line) {
        ConsolePrint("Cannot open the file named on the command line: the name is too long "
                     "(%zu characters).\n",
                     path.size());
        return 0;
    }
    if (!QueueCommandText(line)) return 0;
    ConsolePrint("%s\n", line);
    return 1;
}

int ExitCommand(void)
{
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
    return 1;
}

// Set when the main window was asked to close while a command ran: the
// close waits until the command has returned.
static int ClosePending;

int RunMainLoop(void)
{
    ClosePending = 0;
    for (;;) {
        if (ClosePending && CommandDepth == 0) {
            ClosePending = 0;
            PostMessage(MainWindow, WM_CLOSE, 0, 0);
        }
        WaitMessage();
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return (int)msg.wParam;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (PendingCommandText()[0]) {
            DispatchTypedCommand();
            ShowCommandPrompt();
        }
    }
}

// A script's click line: the viewport whose title is the name (letter case
// ignored) and the pixel where the world point shows in it.
static bool ResolveScriptClick(const char* name, const double world[3], HWND* hwnd, int* x,
                               int* y, const char** why)
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        char title[256];
        GetWindowText(vp->hwnd, title, sizeof title);
        if (strcasecmp(title, name) != 0) continue;
        double w[2];
        RECT rc;
        GetClientRect(vp->hwnd, &rc);
        // Written as "not inside" so that a point behind the camera or
        // projecting to NaN is refused too.
        if (!ProjectWorldPointToWindow(world, w, vp) ||
            !(w[0] >= rc.left && w[0] < rc.right && w[1] >= rc.top && w[1] < rc.bottom)) {
            *why = "the point does not show in that viewport";
            return false;
        }
        *hwnd = vp->hwnd;
        *x = (int)std::floor(w[0] + 0.5);
        *y = (int)std::floor(w[1] + 0.5);
        return true;
    }
    *why = "no viewport has that name";
    return false;
}

// A script line that a message box takes for a command to run next: one
// whose first word names a command, but not the undo words, which a prompt
// takes for a step back rather than a command.
static bool IsScriptCommandName(const char* line)
{
    while (*line == ' ' || *line == '\t') line++;
    const std::string word(line, strcspn(line, " \t"));
    if (strcasecmp(word.c_str(), "undo") == 0 || strcasecmp(word.c_str(), "u") == 0) return false;
    return FindCommand(word.c_str()) != nullptr;
}

static bool CommandEndingTest(void)
{
    return IsCommandEnding() != 0;
}

int WinMain(HINSTANCE instance, HINSTANCE, char* cmd_line, int)
{
    if (!StartUp(instance)) return 0;
    ZkSetClickResolver(ResolveScriptClick);
    ZkSetCommandNameTest(IsScriptCommandName);
    ZkSetCommandEndingTest(CommandEndingTest);
    ReadWorkspaceSetting();
    ShowCommandPrompt();
    QueueCommandLineFile(cmd_line);
    UINT_PTR timer = SetTimer(nullptr, 0, 100, nullptr);
    int code = RunMainLoop();
    KillTimer(nullptr, timer);
    ShutDown();
    ZkSetClickResolver(nullptr);
    ZkSetCommandNameTest(nullptr);
    ZkSetCommandEndingTest(nullptr);
    return code;
}

// ---- the main window ---------------------------------------------------------------

// The close of the main window or the end of the session: asks to save a
// changed model, then writes the workspace and the window placement.
// False when the user cancelled.
static bool PrepareClose(void)
{
    if (DocumentModified && FirstHeader) {
        int answer = AskSaveChanges();
        if (answer == IDCANCEL) return false;
        if (answer == IDYES && !Save()) return false;
    }
    WriteWorkspaceSetting();
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    GetWindowPlacement(MainWindow, &wp);
    char text[100];
    const RECT& r = wp.rcNormalPosition;
    snprintf(text, sizeof text, "%d,%d,%d,%d", (int)r.left, (int)r.top, (int)r.right,
             (int)r.bottom);
    WritePrivateProfileString("Stuff", "WindowSize", text, SettingsPath);
    bool maximized = IsZoomed(MainWindow) || (wp.flags & WPF_RESTORETOMAXIMIZED);
    WritePrivateProfileString("Stuff", "WindowMaximized", maximized ? "y" : "n", SettingsPath);
    return true;
}

static LRESULT RealizeProgramPalette(HWND hwnd)
{
    HDC dc = GetDC(hwnd);
    if (!dc || !DisplayPalette) {
        if (dc) ReleaseDC(hwnd, dc);
        return 0;
    }
    HPALETTE old = SelectPalette(dc, DisplayPalette, FALSE);
    UINT changed = RealizePalette(dc);
    SelectPalette(dc, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    (void)old;
    ReleaseDC(hwnd, dc);
    if (changed && changed != (UINT)-1) {
        InvalidateAllViewports();
        InvalidateAllToolboxes();
    }
    return changed == (UINT)-1 ? 0 : (LRESULT)changed;
}

LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (HandleArmMessage(msg, wp, lp)) return 0;
    switch (msg) {
    case WM_DESTROY:
        DestroyAllViewports();
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        if (!IsIconic(hwnd)) LayoutMainWindow();
        return 0;
    case WM_GETMINMAXINFO:
        ((MINMAXINFO*)lp)->ptMinTrackSize = {50, 50};
        return 0;
    case WM_ACTIVATE:
        SetFocus(hwnd);
        return 0;
    case WM_SETFOCUS: {
        ConsolePane* p = GetConsolePane(TheConsole, 1);
        CreateConsoleCaret(p);
        ShowCaret(GetConsolePaneWindow(TheConsole, 1));
        return 0;
    }
    case WM_KILLFOCUS:
        HideCaret(nullptr);
        DestroyCaret();
        return 0;
    case WM_ENABLE:
        EnableToolboxes((int)wp);
        break;
    case WM_PAINT:
        if (IsIconic(hwnd)) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT r;
            GetClientRect(hwnd, &r);
            if (dc && program_icon) DrawIcon(dc, (r.right - 32) / 2, (r.bottom - 32) / 2, program_icon);
            EndPaint(hwnd, &ps);
            return 0;
        }
        break;
    case WM_CLOSE:
        // A modal loop of a running command that does not end on the close
        // passed it on: the model must not go away under the command.
        if (CommandDepth > 0) {
            ClosePending = 1;
            return 0;
        }
        if (!PrepareClose()) return 0;
        DestroyWindow(hwnd);
        return 0;
    case WM_QUERYENDSESSION:
        return PrepareClose() ? 1 : 0;
    case WM_QUERYDRAGICON:
        return (LRESULT)program_icon;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        SetFocus(hwnd);
        break;
    case WM_KEYDOWN:
        ProcessKeyDown((int)wp, lp);
        return 0;
    case WM_CHAR:
        SendMessage(GetConsolePaneWindow(TheConsole, 1), WM_CHAR, wp, lp);
        return 0;
    case WM_COMMAND:
        MenuCommand(LOWORD(wp));
        return 0;
    case WM_INITMENUPOPUP:
        InitMenuPopup((HMENU)wp, (int)LOWORD(lp), (int)HIWORD(lp));
        return 0;
    case WM_QUERYNEWPALETTE:
        return RealizeProgramPalette(hwnd);
    case WM_PALETTECHANGED:
        if ((HWND)wp == hwnd) return 0;
        return RealizeProgramPalette(hwnd);
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

// ---- shut-down ------------------------------------------------------------------------

void ShutDown(void)
{
    // A quit that did not come through the main window's close (the end of
    // a session or of a script's input) leaves the windows open: they go
    // first, each freeing what it holds, and the quit their destruction
    // posts is taken back.
    if (IsWindow(MainWindow)) {
        DestroyWindow(MainWindow);
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    ArmDeactivate();
    if (FirstViewport) ShowErrorBoxNoOwner("Error - FirstViewport is not NULL");
    FreePopupMessageClass();
    FreeWorldAxesPens();
    FreeRenderWorkBuffers();
    for (int i = CLASS_PARENT; i <= CLASS_COLOR; i++) UnregisterClass(class_names[i], AppInstance);
    UnregisterConsoleClasses(AppInstance);
    UnregisterStatusBarClass(AppInstance);
    FreeShortLineTable();
    FreeReciprocalTable();
    DestroyConsole(TheConsole);
    // The windows are gone: no handle of them may reach a later start in
    // this process (its main window is laid out while it is being made).
    TheConsole = nullptr;
    TheStatusBar = nullptr;
    MainWindow = nullptr;
    ViewportContainer = nullptr;
    FreeAllHeaders();
    FreeCommandList();
    FreeUndoStacks();
    nk_exit();
    FreeGlobalDefaults();
    CleanupToolboxes();
    FreeClassTable();
    FreeCommandBuffers();
    free(ProjectionPoints);
    free(ProjectionScreen);
    ProjectionPoints = nullptr;
    ProjectionScreen = nullptr;
    for (List* l : {&NamedViewList, &NamedCplaneList}) {
        for (int i = 0; i < l->count; i++) free(*(char**)GetListItem(l, i));
        FreeList(l);
    }
    FreeList(&PickedPoints);
    FreeNamedColors();
    FreeLayers();
    for (HGLOBAL& block : PrinterSetupBlocks) {
        if (block) GlobalFree(block);
        block = nullptr;
    }
    WriteRecentFiles();
    FreeDwgImport();
    WritePrivateProfileString(nullptr, nullptr, nullptr, SettingsPath);
}
