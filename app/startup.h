// startup.h: start-up, the main loop and shut-down, the main window, the
// command table and the small window routines of the dialogs.
#pragma once
#include <cstdint>

#include "platform/wintypes.h"

// ---- start-up, main loop and shut-down ---------------------------------------

extern HINSTANCE AppInstance;
extern char ProgramFolder[];  // the program's folder with its trailing separator
extern char SettingsPath[];   // ProgramFolder + "Zelko.ini"
extern HWND MainWindow;
extern HWND ViewportContainer;
extern char DocumentName[];   // "Untitled.3dm" at start

int StartUp(HINSTANCE instance);  // 1, or 0 when a step failed
void ShutDown(void);
int CheckWindowsVersion(void);
int CheckFloatingPoint(void);
int CreateMainWindows(void);
LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Queues the command-line file as Open "<path>" and echoes it; 1 queued.
// A path in one pair of double quotes is taken without them; a path that
// still holds a double quote, or is too long, is refused with a message.
int QueueCommandLineFile(const char* text);
int ExitCommand(void);
// The main loop: runs until WM_QUIT and returns its code (the timer killed,
// shut-down not yet run).
int RunMainLoop(void);

void CenterWindow(HWND hwnd);
void SetDlgItemPrintf(HWND dialog, int item, const char* format, double value);
int GetDlgItemDouble(HWND dialog, int item, double* value);
void SetDlgItemInteger(HWND dialog, int item, int value);
int GetDlgItemInteger(HWND dialog, int item, int* value);
void GetWindowRectInParent(HWND hwnd, RECT* rect);
void GetDlgItemRect(HWND dialog, int item, RECT* rect);
char* GetWindowTextCopy(HWND hwnd);  // heap copy, caller frees; null on failure
int IsShiftDown(void);
int IsControlDown(void);
void ClampRectToScreen(RECT* rect);
int IsWindowMaximized(HWND hwnd);
int GetHighWord(uint32_t value);
int GetStatusBarHeight(void);
int GetConsoleHeight(void);

// The command table: registers every command of the program.
void RegisterCommandTable(void);
