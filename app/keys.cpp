// keys.cpp: the main window's key-down handling: Esc clears the typed
// input, Delete queues the Delete command, F2 shows or hides the History
// window, and the view keys act on the active viewport.
#include "app/app.h"
#include "display/display.h"
#include "platform/win.h"

void ProcessKeyDown(int key, LPARAM)
{
    int ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    switch (key) {
    case VK_ESCAPE:
        ClearConsoleInput();
        return;
    case VK_DELETE:
        QueueAndEchoCommand("Delete");
        return;
    case VK_F2:
        ToggleHistoryWindow(TheConsole);
        return;
    }
    // Every other key acts on the active viewport, and only on it.
    if (!ActiveViewport) return;
    ProcessViewKey(key, ctrl, shift);
}
