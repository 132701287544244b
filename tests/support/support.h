// support.h: helpers shared by the test programs.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zktest {

// A fresh empty folder under the system's temporary folder, removed with
// its contents when the object goes out of scope.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
};

// Path of the built program and of the source tree.
std::string ProgramPath();
std::string SourcePath(const std::string& rel);

// Runs the program with `input` on standard input in folder `cwd`, with the
// program folder (where its settings file lives) set to `cwd`; returns what
// it printed on standard output and sets *exit_code.
std::string RunProgram(const std::string& input, const std::string& cwd,
                       const std::string& args, int* exit_code);

// True when the program is linked with the address sanitizer's run time (the
// sanitizer build: the test code itself is compiled alike in both builds).
bool UnderAddressSanitizer();

std::string ReadFile(const std::string& path);
// What a shell command writes on standard output ("" when it cannot run).
std::string ShellOutput(const std::string& command);

// Runs the program's WinMain in this process with an empty command line,
// as the automation interface has set it up (queued steps and typed lines);
// returns its exit code.
int RunWinMainInProcess();

// Runs the program's WinMain in this process as a script run reads it:
// `input` on standard input, in a fresh program folder (also the working
// folder's files go there); at_start (may be null) runs once the program
// has started, before it reads the first line. Returns what it printed on
// standard output and sets *exit_code. A run that keeps going is stopped
// after two minutes.
std::string RunScriptInProcess(const std::string& input, void (*at_start)(), int* exit_code);

// topclick.cpp: the headless program's viewport of a title ("Top",
// "Front" ...; null before it exists), and a mouse move and left click there
// at the projection of a world point (0 without the viewport).
}  // namespace zktest
struct Viewport;
namespace zktest {
Viewport* ViewportNamed(const char* name);
Viewport* TopViewport();
int ClickInViewport(const char* name, const double* world);
int ClickInTopViewport(const double* world);
// 1 when the back buffer of the viewport holds the palette colour within a
// pixel of the projection of the world point.
int LitNear(const char* name, const double* world, int color);
// The picture a viewport's back buffer holds as its window should show it:
// width x height colours 0xRRGGBB, top row first (empty without a buffer).
std::vector<uint32_t> BackBufferPicture(Viewport* vp);
// The points of the viewport container's client area (its own coordinates,
// x then y) that no shown viewport window covers, and the colour 0xRRGGBB
// they should show: the workspace colour.
std::vector<std::pair<int, int>> UncoveredContainerPoints();
uint32_t WorkspaceColour();
}  // namespace zktest

// planeface.cpp: a face on the surface (u, v, 0) over [0, width] x
// [0, height] bounded by polygons of (u, v) corners: the outer loop
// (counter-clockwise) first, then the holes (clockwise).
#include <vector>
struct NK_FACE;
namespace zktest {
NK_FACE* PlaneFaceXY(double width, double height, const std::vector<std::vector<double>>& loops);
}  // namespace zktest
