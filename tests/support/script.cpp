// script.cpp: typed command scripts through the headless program.
#include "support/script.h"

#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <regex>

namespace zktest {

ScriptStep Typed(const char* line)
{
    ScriptStep s;
    s.line = line;
    return s;
}

ScriptStep ClickAt(const char* view, double x, double y, double z)
{
    ScriptStep s;
    s.view = view;
    s.world[0] = x;
    s.world[1] = y;
    s.world[2] = z;
    return s;
}

ScriptStep InProcess(void (*step)(void*))
{
    ScriptStep s;
    s.step = step;
    return s;
}

static void ClickStep(void* ctx)
{
    const ScriptStep* s = (const ScriptStep*)ctx;
    EXPECT_TRUE(ClickInViewport(s->view, s->world)) << s->view;
}

static void RunStep(void* ctx)
{
    ((const ScriptStep*)ctx)->step(nullptr);
}

std::string PlayScript(const std::vector<ScriptStep>& steps)
{
    TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    for (const ScriptStep& s : steps) {
        if (s.line) ZkAutoTypeLine(s.line);
        if (s.view) ZkAutoQueueStep(ClickStep, (void*)&s);
        if (s.step) ZkAutoQueueStep(RunStep, (void*)&s);
    }
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(RunWinMainInProcess(), 0);
    static const std::regex pending("[A-Za-z_0-9]+ is not available yet\n");
    std::string out = std::regex_replace(ZkAutoTakeConsoleOutput(), pending, "");
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
    return out;
}

}  // namespace zktest
