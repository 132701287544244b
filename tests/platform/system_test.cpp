// The program's path and version, modules, path helpers, the command line
// and global memory blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"

// Checks the platform layer's Win32-style calls against exact expected values. The program folder
// and the module table outlive a single call, so the tests that set them begin with ZkAutoReset.
// Each test then runs a short sequence in which later checks depend on earlier calls, such as
// register, load, look up and free. The command line builder is declared here by hand and takes
// argv with the program name first.
std::string ZkBuildCommandLine(int argc, char** argv);

namespace system_test {

namespace {

TEST(System, ModuleFileNameFollowsTheProgramFolder)
{
    ZkAutoReset();
    ZkSetProgramFolder("/tmp/some folder");
    char buf[400];
    // The length leaves out the terminator: 16 for the folder, 1 for the slash, 5 for the name.
    EXPECT_EQ(GetModuleFileName(nullptr, buf, sizeof buf), 22u);
    EXPECT_STREQ(buf, "/tmp/some folder/zelko");
    // Too small a buffer: cut and terminated, the size returned.
    char small[8];
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 8u);
    EXPECT_STREQ(small, "/tmp/so");
    char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(buf, drive, dir, name, ext);
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(dir, "/tmp/some folder/");
    EXPECT_STREQ(name, "zelko");
    EXPECT_STREQ(ext, "");
    // Only the last dot starts the extension, so "a.b.3dm" splits into "a.b" and ".3dm".
    _splitpath("C:\\models\\a.b.3dm", drive, dir, name, ext);
    EXPECT_STREQ(drive, "C:");
    EXPECT_STREQ(dir, "\\models\\");
    EXPECT_STREQ(name, "a.b");
    EXPECT_STREQ(ext, ".3dm");
    char path[_MAX_PATH];
    // The missing slash after the folder and the dot before "ini" are both added.
    _makepath(path, "", "/tmp/x", "Zelko", "ini");
    EXPECT_STREQ(path, "/tmp/x/Zelko.ini");
    ZkSetProgramFolder(nullptr);
}

TEST(System, ReportsWindowsNt4)
{
    OSVERSIONINFO v = {};
    EXPECT_FALSE(GetVersionEx(&v));  // the size must be filled in
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionEx(&v));
    EXPECT_EQ(v.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(v.dwMajorVersion, 4u);
    EXPECT_EQ(v.dwMinorVersion, 0u);
}

int Answer42(void) { return 42; }

TEST(System, ModulesComeFromTheTable)
{
    ZkAutoReset();
    // A driver the machine lacks is missing, as on Windows.
    EXPECT_EQ(LoadLibrary("armdll32.dll"), nullptr);
    const ZkModuleExport exports[] = {{"Answer", 5, (FARPROC)Answer42}};
    ASSERT_TRUE(ZkAutoRegisterModule("ArmDll32.DLL", exports, 1));
    // Registered as "ArmDll32.DLL", the module is found whatever the case, with a folder in front
    // and without its extension.
    HMODULE m = LoadLibrary("C:\\windows\\armdll32");
    ASSERT_TRUE(m);
    EXPECT_EQ(GetProcAddress(m, "Answer"), (FARPROC)Answer42);
    // An ordinal travels in the pointer argument itself; 5 matches the table entry, 6 below
    // matches none.
    EXPECT_EQ(GetProcAddress(m, MAKEINTRESOURCE(5)), (FARPROC)Answer42);
    EXPECT_EQ(GetProcAddress(m, "answer"), nullptr);  // export names keep their case
    EXPECT_EQ(GetProcAddress(m, MAKEINTRESOURCE(6)), nullptr);
    EXPECT_EQ(((int (*)(void))GetProcAddress(m, "Answer"))(), 42);
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_FALSE(FreeLibrary(m));
    ZkAutoReset();
    EXPECT_EQ(LoadLibrary("armdll32.dll"), nullptr);
}

TEST(System, CommandLineQuotesArgumentsWithBlanks)
{
    // The program name is dropped, and an empty argument becomes a pair of quotes so that it still
    // counts.
    const struct {
        std::vector<const char*> args;
        const char* line;
    } cases[] = {
        {{"zelko"}, ""},
        {{"zelko", "/tmp/x y.3dm"}, "\"/tmp/x y.3dm\""},
        {{"zelko", "a.3dm", "b c", ""}, "a.3dm \"b c\" \"\""},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv;
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(ZkBuildCommandLine((int)argv.size(), argv.data()), c.line);
    }
}

TEST(System, GlobalBlocksGrowAndFree)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2048);
    ASSERT_TRUE(h);
    char* p = (char*)GlobalLock(h);
    EXPECT_EQ(p[2047], 0);
    std::strcpy(p, "kept");
    GlobalUnlock(h);
    // The handle survives growth, but the block may move, so the pointer is fetched again by a new
    // lock.
    ASSERT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 4096u);
    p = (char*)GlobalLock(h);
    EXPECT_STREQ(p, "kept");
    // The last byte of the grown part, zeroed because GMEM_ZEROINIT was passed again.
    EXPECT_EQ(p[4095], 0);
    GlobalUnlock(h);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalAlloc(0, (size_t)1 << 40), nullptr);
    // Null means success here.
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
}

}  // namespace

}  // namespace system_test
