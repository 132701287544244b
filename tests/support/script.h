// script.h: typed command sessions of the scripted tests. A script is a
// list of steps, each a typed line, a click at a world point in a named
// viewport, a step run in-process between inputs, or the queued answer of
// the next message box or dialog; PlayScript runs it in a fresh program.
#pragma once
#include <string>
#include <vector>

namespace zktest {

// A world point clicked in a viewport: the Top one unless named.
struct Click {
    double world[3];
    const char* view = "Top";
};

struct Step {
    const char* line = nullptr;
    const char* view = nullptr;  // a click in this viewport at world
    double world[3] = {0, 0, 0};
    void (*step)(void*) = nullptr;
    void* context = nullptr;           // handed to step
    const char* messagebox = nullptr;  // queued answer of the next yes/no box
    const char* dialog = nullptr;      // queued answer of the next dialog
};

Step T(const char* line);
Step C(const Click* click);
Step ClickAt(const char* view, double x, double y, double z);
Step Top(double x, double y, double z = 0);  // a click in the Top viewport
Step In(void (*step)(void*), void* context = nullptr);
Step Answer(const char* answer);
// The next answer line of a dialog ("name = value" or a button's name).
Step DialogAnswer(const char* answer);
// Several candidates under one click (the twins of an edge): the first one.
Step FirstCandidate();

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b);

// Runs the steps and then "Exit" in the program's WinMain in this process,
// its program folder a fresh temporary one; expects exit code 0 and no
// automation failure. Returns the console output without the lines saying
// a command is not available yet.
std::string PlayScript(const std::vector<Step>& steps);

}  // namespace zktest
