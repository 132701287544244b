/*
 * Builds scripted sessions as lists of steps and plays them through the whole program in this
 * process. The small builders each fill one part of a Step, and operator+ joins lists of them.
 * PlayScript queues the answers, typed lines, clicks and callbacks of all steps before the program
 * starts, so a later step cannot depend on output from an earlier one. It returns the console text
 * without the lines of pending commands.
 */
#include "platform/system.h"
// script.cpp: typed command sessions of the scripted tests.
#include "script.h"

#include "support.h"

#include "platform/automation.h"

#include <gtest/gtest.h>

namespace zktest {

Step T(const char* line)
{
    Step s;
    s.line = line;
    return s;
}

Step C(const Click* click)
{
    return ClickAt(click->view, click->world[0], click->world[1], click->world[2]);
}

Step ClickAt(const char* view, double x, double y, double z)
{
    Step s;
    s.view = view;
    s.world[0] = x, s.world[1] = y, s.world[2] = z;
    return s;
}

Step Top(double x, double y, double z)
{
    return ClickAt("Top", x, y, z);
}

Step In(void (*step)(void*), void* context)
{
    Step s;
    s.step = step;
    s.context = context;
    return s;
}

Step Answer(const char* answer)
{
    Step s;
    s.messagebox = answer;
    return s;
}

Step DialogAnswer(const char* answer)
{
    Step s;
    s.dialog = answer;
    return s;
}

Step FirstCandidate()
{
    return DialogAnswer("OK");
}

// Taking the left list by value leaves the caller's list unchanged, so a common opening can be
// reused in several scripts.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

namespace {

void ClickStep(void* context)
{
    const Step* step = (const Step*)context;
    EXPECT_TRUE(ClickInViewport(step->view, step->world)) << "no viewport " << step->view;
}

// Drops every line ending in " is not available yet": commands still to
// be built answer so, and scripts that pass over them compare the rest.
std::string WithoutPendingLines(const std::string& text)
{
    static const std::string tail = " is not available yet";
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        // The length without the newline, which a last line may lack. "Foo is not available yet"
        // has body 24 and the tail 21, so the comparison starts at 3; a line holding the tail
        // alone is kept.
        const size_t body = line.size() - (line.back() == '\n' ? 1 : 0);
        const bool pending = body > tail.size() && line.compare(body - tail.size(), tail.size(), tail) == 0;
        if (!pending) out += line;
        at = end;
    }
    return out;
}

}  // namespace

std::string PlayScript(const std::vector<Step>& steps)
{
    TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    for (const Step& s : steps) {
        if (s.messagebox) ZkAutoAnswer("messagebox", s.messagebox);
        if (s.dialog) ZkAutoAnswer("dialog", s.dialog);
        if (s.line) ZkAutoTypeLine(s.line);
        // The queued click keeps the address of this element of steps, not a copy, so the loop
        // must go by reference and the list must outlive the run.
        if (s.view) ZkAutoQueueStep(ClickStep, (void*)&s);
        if (s.step) ZkAutoQueueStep(s.step, s.context);
    }
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(RunWinMainInProcess(), 0);
    std::string out = WithoutPendingLines(ZkAutoTakeConsoleOutput());
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
    return out;
}

}  // namespace zktest
