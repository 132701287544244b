// fuzz_support.cpp: the scratch folder of a fuzz target's process, and the
// command line's paths made absolute before the process moves into it.
#include "tests/fuzz/fuzz_support.h"

#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace zkfuzz {

// The path relative to the current folder as an absolute one (unchanged
// when already absolute or empty).
static std::string AbsolutePath(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? path : (cwd / path).string();
}

// One argument of a fuzz target's command line with the paths in it made
// absolute: an input (a corpus folder or a file), or a flag whose value
// names files. A seed list is comma-separated, or "@" and a file of names;
// an artifact prefix is the start of a path, empty for the current folder.
static std::string AbsoluteArgument(const std::string& arg)
{
    static const char* const kPathFlags[] = {"artifact_prefix", "exact_artifact_path", "dict",
                                             "merge_control_file", "features_dir",
                                             "data_flow_trace", "mutation_graph_file",
                                             "seed_inputs"};
    if (arg.empty() || arg[0] != '-')
        return AbsolutePath(arg);
    const size_t eq = arg.find('=');
    if (eq == std::string::npos)
        return arg;
    const size_t start = arg.compare(0, 2, "--") == 0 ? 2 : 1;
    const std::string flag = arg.substr(start, eq - start), value = arg.substr(eq + 1);
    const std::string head = arg.substr(0, eq + 1);
    if (flag == "artifact_prefix")
        return head + (value.empty() ? AbsolutePath(".") + "/" : AbsolutePath(value));
    if (flag == "seed_inputs") {
        if (!value.empty() && value[0] == '@')
            return head + "@" + AbsolutePath(value.substr(1));
        std::string list;
        size_t at = 0;
        for (size_t comma; (comma = value.find(',', at)) != std::string::npos; at = comma + 1)
            list += AbsolutePath(value.substr(at, comma - at)) + ",";
        return head + list + AbsolutePath(value.substr(at));
    }
    for (const char* f : kPathFlags)
        if (flag == f)
            return head + AbsolutePath(value);
    return arg;
}

// A libFuzzer command line with every input and every flag value that
// names a file or folder made absolute. The program's own name stays as
// it is: libFuzzer refuses a changed one.
static std::vector<std::string> AbsoluteArguments(const std::vector<std::string>& args)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < args.size(); i++)
        out.push_back(i == 0 ? args[i] : AbsoluteArgument(args[i]));
    return out;
}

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

// libFuzzer calls this before it reads its flags and inputs: a target that
// moves into its scratch folder (ScratchDir) would otherwise find a corpus
// folder or a crash file named relative to where it was started empty or
// missing, and write its artifacts into the scratch folder.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    args = zkfuzz::AbsoluteArguments(std::vector<std::string>(*argv, *argv + *argc));
    pointers.clear();
    for (std::string& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    *argv = pointers.data();
    return 0;
}
