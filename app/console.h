// console.h: the console: the text store behind the command line and the
// "History" window, and its two panes.
#pragma once
#include "platform/wintypes.h"
#include "src/zk_print.h"

// ---- console output -------------------------------------------------------

// ConsolePrint: see src/zk_print.h, shared with the toolkit and the kernel.

// The console: one text store of 500 lines shown in the command-line window
// (a child of the main window) and the "History" window. Completed input
// lines go to the panes' line hooks (QueueCommandText).
struct Console;
struct ConsolePane;
typedef int (*ConsoleLineHook)(const char* text);
extern Console* TheConsole;

enum { CONSOLE_OUTPUT = 147 };  // line kind of program output (0: input)

int RegisterConsoleClasses(HINSTANCE instance);  // 0 when a registration fails
void UnregisterConsoleClasses(HINSTANCE instance);
// The console with its two windows (both hidden); null on failure.
Console* CreateConsole(HWND parent, HINSTANCE instance);
void DestroyConsole(Console* console);
void AppendConsoleText(Console* console, const char* text, int kind);
void SetConsolePrompt(Console* console, const char* text);
void ClearConsoleInput(void);
int ToggleHistoryWindow(Console* console);
int GetConsolePaneHeight(Console* console, int pane);  // -1 before it is built
ConsolePane* GetConsolePane(Console* console, int pane);  // 1 command, 2 history
HWND GetConsolePaneWindow(Console* console, int pane);
void UpdateConsoleCaret(ConsolePane* pane);
void CreateConsoleCaret(ConsolePane* pane);
void SetConsoleLineHook(ConsolePane* pane, ConsoleLineHook hook);
void SetConsoleEscapeHook(ConsolePane* pane, void (*hook)(void));
void SetConsoleTextColor(ConsolePane* pane, COLORREF color);
void SetConsoleBackColor(ConsolePane* pane, COLORREF color);
void SetConsoleRows(ConsolePane* pane, int rows);
// Copies the text of the console line `back` lines before the last one
// (0: the last line) into buf; 0 when there is no such line.
int GetConsoleLineText(Console* console, int back, char* buf, int size);
