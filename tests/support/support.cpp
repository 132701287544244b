// support.cpp: temporary folders and running the program as a user would.
#include "support.h"

#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace zktest {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zelko-test-XXXXXX").string();
    char* p = mkdtemp(tmpl.data());
    if (p) path = p;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

// Defined only by the address sanitizer's run time: a weak reference is null
// in a program linked without it.
extern "C" void __asan_init() __attribute__((weak));

bool UnderAddressSanitizer() { return __asan_init != nullptr; }

std::string ProgramPath() { return std::string(ZK_BINARY_DIR) + "/zelko"; }

std::string SourcePath(const std::string& rel) { return std::string(ZK_SOURCE_DIR) + "/" + rel; }

std::string ShellOutput(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string RunProgram(const std::string& input, const std::string& cwd,
                       const std::string& args, int* exit_code) {
    std::string in_path = cwd + "/stdin.txt";
    std::string out_path = cwd + "/stdout.txt";
    {
        std::ofstream f(in_path, std::ios::binary);
        f << input;
    }
    // A program that never ends fails its test within two minutes.
    std::string cmd = "cd '" + cwd + "' && ZELKO_HEADLESS=1 ZELKO_PROGRAM_DIR='" + cwd +
                      "' timeout -k 5 120 '" + ProgramPath() + "' " + args + " < '" + in_path + "' > '" + out_path + "' 2>&1";
    int rc = std::system(cmd.c_str());
    if (exit_code) *exit_code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return ReadFile(out_path);
}

int RunWinMainInProcess() {
    // Any distinct address serves as the instance handle.
    static int tag;
    char cmd_line[] = "";
    return WinMain((HINSTANCE)&tag, nullptr, cmd_line, SW_SHOWDEFAULT);
}

namespace {

void (*g_at_start)() = nullptr;

// A timer due before the first line is typed: the program has started.
void AtStart(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (g_at_start) g_at_start();
}

}  // namespace

std::string RunScriptInProcess(const std::string& input, void (*at_start)(), int* exit_code)
{
    TempDir dir;
    const std::string in_path = dir.path + "/stdin.txt", out_path = dir.path + "/stdout.txt";
    {
        std::ofstream f(in_path, std::ios::binary);
        f << input;
    }
    ZkAutoReset();
    ZkAutoRunAsScript();
    ZkSetProgramFolder(dir.path.c_str());
    g_at_start = at_start;
    if (at_start) SetTimer(nullptr, 0, 1, AtStart);
    std::fflush(stdout);
    const int saved_in = dup(0), saved_out = dup(1);
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    close(in);
    close(out);
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::error_code ec;
    std::filesystem::current_path(dir.path, ec);
    // A program that keeps answering itself never waits for input: the run
    // is stopped rather than left to hang the test program.
    alarm(120);
    const int rc = RunWinMainInProcess();
    alarm(0);
    std::filesystem::current_path(cwd, ec);
    std::fflush(stdout);
    dup2(saved_in, 0);
    dup2(saved_out, 1);
    close(saved_in);
    close(saved_out);
    ZkSetProgramFolder(nullptr);
    ZkAutoReset();
    g_at_start = nullptr;
    if (exit_code) *exit_code = rc;
    return ReadFile(out_path);
}

}  // namespace zktest
