// The whole program, started and shut down in this process for each input,
// driven as a person would: typed lines, keys, and answers to message
// boxes, menus and dialogs. Whatever is typed, nothing crashes, nothing
// leaks and the program closes.
//
// Input: lines. A line starting with byte 1 presses a key (the next byte is
// the key code, the one after it Shift and Control); bytes 2, 3 and 4 queue
// the rest of the line as the answer to a message box, a dialog and a popup
// menu. Any other line is typed. Typed lines holding '/' are dropped: the
// program may write files named on its command line, and those stay in the
// scratch folder.
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Key {
    int vk;
    UINT mods;
};

void PressKey(void* ctx)
{
    const Key* k = (const Key*)ctx;
    ZkAutoKey(k->vk, k->mods);
}

void EmptyScratch()
{
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(zkfuzz::ScratchDir(), ec))
        std::filesystem::remove_all(e.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    EmptyScratch();
    ZkAutoReset();
    ZkAutoSetFailureHook([](const char*) {});
    ZkSetProgramFolder(zkfuzz::ScratchDir().c_str());
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Key> keys;
    keys.reserve(size);
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(start, nl - start);
        start = nl + 1;
        if (line.find('\0') != std::string::npos) continue;
        if (!line.empty() && line[0] == 1) {
            Key k = {line.size() > 1 ? (uint8_t)line[1] : 0, 0};
            if (line.size() > 2) k.mods = ((line[2] & 1) ? MK_SHIFT : 0) | ((line[2] & 2) ? MK_CONTROL : 0);
            keys.push_back(k);
            ZkAutoQueueStep(PressKey, &keys.back());
        } else if (!line.empty() && line[0] >= 2 && line[0] <= 4) {
            static const char* const kinds[] = {"messagebox", "dialog", "menu"};
            ZkAutoAnswer(kinds[line[0] - 2], line.c_str() + 1);
        } else if (line.find('/') == std::string::npos) {
            ZkAutoTypeLine(line.c_str());
        }
    }
    // However the input ends: cancel what waits, leave without saving.
    for (const char* end : {"!", "!", "Exit"}) ZkAutoTypeLine(end);
    for (int i = 0; i < 4; i++) ZkAutoAnswer("messagebox", "n");
    static int tag;
    char cmd_line[] = "";
    WinMain((HINSTANCE)&tag, nullptr, cmd_line, SW_SHOWDEFAULT);
    ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    return 0;
}
