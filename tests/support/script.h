// script.h: typed command scripts run through the headless program in this
// process: lines typed in turn, clicks at projected world points in a named
// viewport and steps run in-process between them.
#pragma once
#include <string>
#include <vector>

namespace zktest {

struct ScriptStep {
    const char* line = nullptr;  // typed text ("" is Enter)
    const char* view = nullptr;  // a click in this viewport at world
    double world[3] = {0, 0, 0};
    void (*step)(void*) = nullptr;  // run in-process, with a null context
};
ScriptStep Typed(const char* line);
ScriptStep ClickAt(const char* view, double x, double y, double z);
ScriptStep InProcess(void (*step)(void*));

// Runs the steps and "Exit" in a fresh program folder; returns the console
// output with the "... is not available yet" lines taken out. Checks that
// the program ended with 0 and that automation reported no fault.
std::string PlayScript(const std::vector<ScriptStep>& steps);

}  // namespace zktest
