// menu.cpp: the main menu: the text each item queues as a command, and the
// File popup's recent files when it opens.
#include "app/app.h"
#include "files/files.h"
#include "platform/win.h"

void MenuCommand(int id)
{
    static const struct {
        int id;
        const char* text;
    } file_items[] = {
        {101, "New"},    {102, "Open"},   {103, "Save"},       {104, "SaveAs"}, {105, "Merge"},
        {106, "Export"}, {107, "PrintSetup"}, {108, "Print"}, {109, "Exit"},
    };
    if (id >= 120 && id <= 130) {
        OpenRecentFile(id);
        return;
    }
    for (const auto& item : file_items) {
        if (item.id == id) {
            QueueCancelAndCommand(item.text);
            return;
        }
    }
    // Recent-file items beyond the eleventh have ids above 130: nothing.
    if (id > 130 && id < 200) return;
    ZK_PENDING("MenuCommand");
}

void InitMenuPopup(HMENU menu, int index, int system_menu)
{
    if (system_menu) return;
    // Which popup of the menu bar opens decides what is updated.
    int position = -1;
    HMENU bar = MainWindow ? GetMenu(MainWindow) : nullptr;
    if (bar) {
        for (int i = 0; i < 9 && position < 0; i++)
            if (GetSubMenu(bar, i) == menu) position = i;
    } else {
        position = index;
    }
    if (position == 0) {
        BuildRecentFileMenu(menu);
        return;
    }
    if (position > 0) ZK_PENDING("InitMenuPopup");
}
