// Settings files: lookup without regard to case, defaults, missing and
// damaged files, the write cache and its flush.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <string>

#include "platform/automation.h"
#include "platform/profile.h"
#include "support/support.h"

namespace profile_test {

namespace {

struct Profile : ::testing::Test {
    zktest::TempDir dir;
    std::string path;
    void SetUp() override
    {
        ZkAutoReset();
        path = dir.path + "/Zelko.ini";
    }
    void Write(const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Get(const char* section, const char* key, const char* def = "dflt")
    {
        char buf[64];
        GetPrivateProfileString(section, key, def, buf, sizeof buf, path.c_str());
        return buf;
    }
};

TEST_F(Profile, LookupDefaultsAndJunk)
{
    Write("junk before any section\r\n"
          "[Stuff]\r\n"
          "  WindowSize = 1,2,3,4  \r\n"
          "Quoted=\"  spaced  \"\r\n"
          "Number=-42xyz\r\n"
          "NotNumber=abc\r\n"
          "no equals sign here\r\n"
          "[Colors]\r\n"
          "Background=10 20 30\r\n"
          "Bin\x01" "ary=1\r\n" +
          std::string(5000, 'k') + "=long\r\n"
          "Tail=ok\r\n");
    const struct {
        const char *section, *key, *want;
    } cases[] = {
        {"stuff", "windowsize", "1,2,3,4"},
        {"STUFF", "Quoted", "  spaced  "},
        {"Colors", "background", "10 20 30"},
        {"Colors", "Tail", "ok"},                // after the junk lines
        {"Colors", "Bin\x01" "ary", "dflt"},       // a line with control bytes is skipped
        {"Stuff", "Missing", "dflt"},
        {"Nothing", "WindowSize", "dflt"},
    };
    for (const auto& c : cases) EXPECT_EQ(Get(c.section, c.key), c.want) << c.section << "/" << c.key;
    EXPECT_EQ(GetPrivateProfileInt("Stuff", "Number", 7, path.c_str()), (UINT)-42);
    EXPECT_EQ(GetPrivateProfileInt("Stuff", "NotNumber", 7, path.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("Stuff", "Missing", 7, path.c_str()), 7u);
    // The value is cut to the buffer.
    char small[4];
    EXPECT_EQ(GetPrivateProfileString("Stuff", "WindowSize", "", small, sizeof small, path.c_str()), 3u);
    EXPECT_STREQ(small, "1,2");
    // Section names as a double-terminated list.
    char list[64];
    DWORD n = GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, path.c_str());
    EXPECT_EQ(std::string(list, n), std::string("Stuff\0Colors\0", 13));
}

TEST_F(Profile, MissingFileGivesDefaultsAndWritesWaitForTheFlush)
{
    EXPECT_EQ(Get("Stuff", "WindowMaximized", "y"), "y");
    EXPECT_TRUE(WritePrivateProfileString("Stuff", "WindowMaximized", "n", path.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Stuff", "WindowSize", "1,2,3,4", path.c_str()));
    EXPECT_EQ(Get("stuff", "windowmaximized"), "n");  // the cache answers at once
    EXPECT_FALSE(std::ifstream(path).good());         // the file waits for the flush
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, path.c_str()));
    EXPECT_EQ(zktest::ReadFile(path), "[Stuff]\r\nWindowMaximized=n\r\nWindowSize=1,2,3,4\r\n");
    // After the flush the file is read again.
    Write("[Stuff]\nWindowMaximized=y\n");
    EXPECT_EQ(Get("Stuff", "WindowMaximized"), "y");
}

TEST_F(Profile, RewriteKeepsOtherLinesAndEditsInPlace)
{
    Write("; settings\n[A]\nx=1\n\n[B]\ny=2\n");
    WritePrivateProfileString("a", "X", "10", path.c_str());   // replaced where it stands
    WritePrivateProfileString("A", "z", "3", path.c_str());    // after the section's last key
    WritePrivateProfileString("B", "y", nullptr, path.c_str());  // deleted
    WritePrivateProfileString("C", "w", "4", path.c_str());    // a new section at the end
    WritePrivateProfileString(nullptr, nullptr, nullptr, path.c_str());
    EXPECT_EQ(zktest::ReadFile(path), "; settings\n[A]\nX=10\nz=3\n\n[B]\n\n[C]\nw=4\n");
    WritePrivateProfileString("B", nullptr, nullptr, path.c_str());  // a whole section
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(zktest::ReadFile(path), "; settings\n[A]\nX=10\nz=3\n\n[C]\nw=4\n");
}

// Lines ended by several carriage returns read the same before and after
// a rewrite of the file.
TEST_F(Profile, CarriageReturnsBeforeTheLineEnd)
{
    Write("[Stuff]\r\r\nx=1\r\r\r\n[Other]\r\ny=2\r");
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(Get("Stuff", "x"), "1") << pass;
        EXPECT_EQ(Get("Other", "y"), "2") << pass;
        EXPECT_TRUE(WritePrivateProfileString("Other", "z", "3", path.c_str()));
        EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, path.c_str()));
    }
    EXPECT_EQ(zktest::ReadFile(path), "[Stuff]\r\nx=1\r\n[Other]\r\ny=2\r\nz=3\r\n");
}

// A line of any length that was written is read back whole, key and value.
TEST_F(Profile, LongLinesReadBackWhole)
{
    const std::string long_value(9000, 'v'), long_key(5000, 'k');
    EXPECT_TRUE(WritePrivateProfileString("Stuff", "Workspace", long_value.c_str(), path.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Stuff", long_key.c_str(), "short", path.c_str()));
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, path.c_str()));
    std::string buf(20000, '\0');
    DWORD n = GetPrivateProfileString("Stuff", "Workspace", "", buf.data(), (DWORD)buf.size(),
                                      path.c_str());
    EXPECT_EQ(std::string(buf.data(), n), long_value);
    EXPECT_EQ(Get("Stuff", long_key.c_str()), "short");
}

TEST_F(Profile, WritesThatWouldBreakTheFileAreRefused)
{
    const struct {
        const char *section, *key, *value;
    } bad[] = {
        {"Stuff", "Workspace", "a.ws\r\n[Evil]\r\nx=1"},
        {"Stu]ff", "k", "v"},
        {"Stuff", "k=v", "w"},
        {"Stuff", "\nk", "w"},
        {nullptr, "k", "v"},
    };
    for (const auto& c : bad)
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, path.c_str()));
    WritePrivateProfileString(nullptr, nullptr, nullptr, path.c_str());
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST_F(Profile, UnreadableFileKeepsItsContents)
{
    // A folder in the file's place: defaults on read, writes refused.
    std::string folder = dir.path + "/Folder.ini";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    char buf[16];
    GetPrivateProfileString("A", "b", "d", buf, sizeof buf, folder.c_str());
    EXPECT_STREQ(buf, "d");
    EXPECT_FALSE(WritePrivateProfileString("A", "b", "c", folder.c_str()));
}

}  // namespace

}  // namespace profile_test
