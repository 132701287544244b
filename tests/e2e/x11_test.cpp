// The program in real windows on a virtual X server (Xvfb): the main window
// shows its frame, console and status bar; a command typed into the window
// runs; closing the window shuts the program down. Skipped when Xvfb,
// xdotool or ImageMagick's import are not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/gdi.h"
#include "platform/imaging.h"
#include "platform/system.h"
#include "support/support.h"

namespace {

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0; }

bool Exists(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& cwd, const std::string& out,
            const std::vector<std::string>& env)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        int in = open("/dev/null", O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(o, 1);
        dup2(o, 2);
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(strdup(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

template <typename F>
bool WaitFor(F done, int ms)
{
    for (int t = 0; t < ms; t += 50) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

struct RealDisplay : ::testing::Test {
    zktest::TempDir dir;
    pid_t xvfb = 0, prog = 0;
    std::string display;
    void SetUp() override
    {
        if (!Have("Xvfb") || !Have("xdotool") || !Have("import"))
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
        // A display number nobody uses.
        for (int n = 87; n < 120 && !xvfb; ++n) {
            if (Exists("/tmp/.X" + std::to_string(n) + "-lock") || Exists("/tmp/.X11-unix/X" + std::to_string(n))) continue;
            display = ":" + std::to_string(n);
            xvfb = Spawn({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, "", dir.path + "/xvfb.txt", {});
            if (!WaitFor([&] { return Exists("/tmp/.X11-unix/X" + std::to_string(n)); }, 5000)) {
                kill(xvfb, SIGTERM);
                waitpid(xvfb, nullptr, 0);
                xvfb = 0;
            }
        }
        if (!xvfb) GTEST_SKIP() << "no virtual X server could be started";
    }
    void TearDown() override
    {
        if (prog) {
            kill(prog, SIGKILL);
            waitpid(prog, nullptr, 0);
        }
        if (xvfb) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
    }
    int Run(const std::string& cmd)
    {
        return std::system(("DISPLAY=" + display + " " + cmd + " > /dev/null 2>&1").c_str());
    }
    std::string Output() { return zktest::ReadFile(dir.path + "/out.txt"); }
};

// The colour of a pixel of a picture read back (8 bits with a table, or 24).
uint32_t Pixel(const uint8_t* dib, int x, int y)
{
    BITMAPINFOHEADER bh;
    std::memcpy(&bh, dib, 40);
    if (x < 0 || y < 0 || x >= bh.biWidth || y >= bh.biHeight) return 0xFFFFFFFF;
    size_t table = bh.biBitCount == 8 ? 1024 : 0;
    size_t stride = (((size_t)bh.biWidth * bh.biBitCount + 31) / 32) * 4;
    const uint8_t* row = dib + 40 + table + (size_t)(bh.biHeight - 1 - y) * stride;
    const uint8_t* p = bh.biBitCount == 8 ? dib + 40 + 4 * (size_t)row[x] : row + 3 * (size_t)x;
    return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

bool Dark(uint32_t c) { return c != 0xFFFFFFFF && ((c >> 16) & 255) < 80 && ((c >> 8) & 255) < 80 && (c & 255) < 80; }

TEST_F(RealDisplay, MainWindowTypingAndClosing)
{
    prog = Spawn({zktest::ProgramPath()}, dir.path, dir.path + "/out.txt",
                 {"DISPLAY=" + display, "ZELKO_PROGRAM_DIR=" + dir.path});
    ASSERT_TRUE(WaitFor([&] { return Run("xdotool search --name '^Zelkora'") == 0; }, 10000)) << Output();
    ASSERT_TRUE(WaitFor([&] { return Output().find("Command:") != std::string::npos; }, 10000)) << Output();

    // The screen: the main window's caption in the active colour, the
    // console's text in its band at the top, the status bar's at the bottom.
    // Taken until the first paint has reached the screen.
    std::string shot = dir.path + "/screen.png";
    uint32_t caption = 0;
    int console_text = 0, status_text = 0, width = 0, height = 0;
    auto look = [&] {
        if (Run("import -window root '" + shot + "'") != 0) return false;
        char err[256] = "";
        HGLOBAL g = ZkImageLoad(shot.c_str(), err, sizeof err);
        if (!g) return false;
        const uint8_t* dib = (const uint8_t*)GlobalLock(g);
        BITMAPINFOHEADER bh;
        std::memcpy(&bh, dib, 40);
        width = bh.biWidth;
        height = bh.biHeight;
        caption = Pixel(dib, 12, 12);
        console_text = status_text = 0;
        for (int y = 26; y < 110; ++y)
            for (int x = 4; x < 200; ++x) console_text += Dark(Pixel(dib, x, y));
        for (int y = height - 30; y < height; ++y)
            for (int x = 4; x < 300; ++x) status_text += Dark(Pixel(dib, x, y));
        GlobalUnlock(g);
        GlobalFree(g);
        return caption == 0xA06020u && console_text > 50 && status_text > 5;
    };
    EXPECT_TRUE(WaitFor(look, 10000));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(caption, 0xA06020u);
    EXPECT_GT(console_text, 50);
    EXPECT_GT(status_text, 5);

    // A command typed into the window runs.
    ASSERT_EQ(Run("xdotool search --name '^Zelkora' windowfocus"), 0);
    ASSERT_EQ(Run("xdotool type --delay 10 nosuchcommand"), 0);
    ASSERT_EQ(Run("xdotool key Return"), 0);
    EXPECT_TRUE(WaitFor([&] { return Output().find("Unknown Command: nosuchcommand") != std::string::npos; }, 5000))
        << Output();

    // Alt+F4 closes the main window and the program ends normally.
    ASSERT_EQ(Run("xdotool key alt+F4"), 0);
    int status = -1;
    bool ended = WaitFor([&] { return waitpid(prog, &status, WNOHANG) == prog; }, 10000);
    ASSERT_TRUE(ended) << Output();
    prog = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Output();
}

}  // namespace
