// fuzz_support.cpp: the scratch folder of a fuzz target's process.
#include "tests/fuzz/fuzz_support.h"

#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace zkfuzz {

const std::string& ScratchDir()
{
    static std::string dir;
    if (dir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/zelko-fuzz-XXXXXX";
        if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) std::abort();
        dir = tmpl;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
    }
    return dir;
}

std::string WriteScratch(const char* name, const uint8_t* data, size_t size)
{
    std::string path = ScratchDir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

FILE* TempFileOf(const uint8_t* data, size_t size)
{
    FILE* file = std::tmpfile();
    if (!file)
        return nullptr;
    if (size)
        std::fwrite(data, 1, size, file);
    std::rewind(file);
    return file;
}

void RunInProgram(void (*step)(void*), void* context)
{
    ZkAutoReset();
    ZkAutoSetFailureHook([](const char*) {});
    ZkSetProgramFolder(ScratchDir().c_str());
    ZkAutoQueueStep(step, context);
    for (const char* end : {"!", "Exit"}) ZkAutoTypeLine(end);
    for (int i = 0; i < 4; i++) ZkAutoAnswer("messagebox", "n");
    static int tag;
    char cmd_line[] = "";
    WinMain((HINSTANCE)&tag, nullptr, cmd_line, SW_SHOWDEFAULT);
    ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
}

}  // namespace zkfuzz
