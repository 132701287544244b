// layout.cpp: the layout of the main window's children: the status bar
// along the bottom, the console's command window at the top or just above
// the status bar, and the viewport container in what is left. Docked
// toolboxes take their sides of the remaining area before the container.
#include "app/app.h"
#include "platform/win.h"
#include "toolbox/toolbox.h"

void LayoutMainWindow(void)
{
    if (!MainWindow || IsIconic(MainWindow)) return;
    // A handle left from a window already destroyed lays out nothing.
    RECT r;
    if (!GetClientRect(MainWindow, &r)) return;
    int status_height = GetStatusBarHeight();
    HWND status = GetStatusBarWindow(TheStatusBar);
    if (status) MoveWindow(status, 0, r.bottom - status_height, r.right, status_height, TRUE);
    r.bottom -= status_height;
    int console_height = GetConsoleHeight();
    HWND console = GetConsolePaneWindow(TheConsole, 1);
    if (console && console_height > 0) {
        if (ConsoleOnTop) {
            MoveWindow(console, 0, r.top, r.right, console_height, TRUE);
            r.top += console_height;
        } else {
            MoveWindow(console, 0, r.bottom - console_height, r.right, console_height, TRUE);
            r.bottom -= console_height;
        }
    }
    if (ViewportContainer)
        MoveWindow(ViewportContainer, r.left, r.top, r.right - r.left,
                   r.bottom > r.top ? r.bottom - r.top : 0, TRUE);
}
