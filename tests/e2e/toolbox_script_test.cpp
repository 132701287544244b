// The "toolbox" command typed at the console: the manager opens, makes a
// new toolbox that is shown, and once it closes the toolbox can be used
// (enabled again with the main window).
#include "app/app.h"
#include "platform/automation.h"
#include "platform/win.h"
#include "support/script.h"
#include "toolbox/toolbox.h"

#include <gtest/gtest.h>

#include <string>

namespace toolbox_script_test {

namespace {

int shown = 0, enabled = 0;

void Look(void*)
{
    Toolbox* t = FindToolbox("noname00");
    shown = t && IsWindowVisible(t->window);
    enabled = t && IsWindowEnabled(t->window);
}

zktest::Step Press(const char* button)
{
    zktest::Step s;
    s.dialog = button;
    return s;
}

}  // namespace

TEST(ToolboxScript, ToolboxCommandMakesAToolbox) {
    shown = enabled = 0;
    std::string out = zktest::PlayScript(
        {zktest::T("toolbox"), Press("New Toolbox"), Press("OK"), zktest::In(Look)});
    EXPECT_EQ(shown, 1) << out;
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(out.find("toolbox is not available"), std::string::npos) << out;
}

}  // namespace toolbox_script_test
