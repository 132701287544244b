// Workspace files: exact bytes, round trips and the reader's checks.
#include "toolbox_fixture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace workspace_test {

using namespace zktest;

namespace {

// Saves toolboxes to a workspace file, checks or patches its bytes at fixed offsets, and opens it
// again to see what the reader rebuilds. MakeMain supplies the usual starting state, so offsets
// such as 64 for the name length and 76 for the strip hold only for a file whose first toolbox is
// that "Main". WriteAll puts altered bytes back under the same path. A successful open replaces
// the whole toolbox list, so Toolbox and button pointers taken earlier must not be used
// afterwards; the tests look toolboxes up again by name or through FirstToolbox.
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// Reads a little-endian value; the four bytes from `at` must exist. The bytes are widened to
// unsigned before shifting so that a top byte of 0x80 or more does not shift into the sign of an
// int. Bytes A8 0D 00 00 give 168 + 13 * 256 = 3496.
int32_t I32(const std::vector<uint8_t>& b, size_t at)
{
    return (int32_t)((uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 |
                     (uint32_t)b[at + 3] << 24);
}

// Overwrites four bytes in place and never grows the vector. Shifting the unsigned form makes
// negative values work too: -50 is stored as CE FF FF FF.
void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)((uint32_t)v >> (8 * i));
}

struct WorkspaceTest : ToolboxFixture {
    // "Main": shown, floating at (120, 120), a red and a blue 24 x 24 button.
    Toolbox* MakeMain() {
        Toolbox* t = Named("Main");
        // Red is added first, so it is displayed first and owns cell 0; blue gets cell 1. The
        // pixel checks below depend on this order.
        AddButton(t, 255, 0, 0);
        AddButton(t, 0, 0, 255);
        Show(t);
        RECT r = Rect(t->window);
        // Pins the position without changing the fitted size, because the byte checks expect
        // exactly 120 in both coordinates.
        MoveWindow(t->window, 120, 120, r.right - r.left, r.bottom - r.top, TRUE);
        ZkAutoPump();
        return t;
    }
};

TEST_F(WorkspaceTest, MainWithTwoButtonsHasTheDocumentedBytes) {
    Toolbox* t = MakeMain();
    std::string path = TempPath("main.WS");
    ASSERT_EQ(WriteWorkspace(path.c_str()), 1);
    EXPECT_EQ(t->modified, 0);
    std::vector<uint8_t> b = ReadAll(path);
    // 8 bytes of head, 56 of toolbox record, 4 + 4 for the name and its length, 4 for the strip
    // size, 3496 of strip and 56 for the two button records make 3628.
    ASSERT_EQ(b.size(), 3628u);
    const uint8_t head[8] = {0x77, 0x73, 0x33, 0, 1, 0, 0, 0};
    EXPECT_EQ(memcmp(b.data(), head, 8), 0);
    // Pairs of index and value in the record of 14 integers that starts at byte 8. Index 13 lies
    // at 60, so the name length follows at 64.
    const std::pair<int, int32_t> record[] = {{0, 2},   {1, 24}, {2, 24}, {3, 120}, {4, 120},
                                              {7, 1},   {8, 2},  {12, 1}, {13, 2}};
    for (auto [i, v] : record) EXPECT_EQ(I32(b, 8 + 4 * i), v) << "record index " << i;
    EXPECT_EQ(I32(b, 64), 4);
    EXPECT_EQ(memcmp(&b[68], "Main", 4), 0);
    // A 40-byte header and 24 rows of 48 pixels at 3 bytes: 40 + 24 * 144 = 3496. A row of 144
    // bytes is already a multiple of 4 and needs no padding.
    EXPECT_EQ(I32(b, 72), 3496);
    EXPECT_EQ(I32(b, 76), 40);       // strip header size
    EXPECT_EQ(I32(b, 80), 48);       // two cells wide
    EXPECT_EQ(I32(b, 76 + 3496), 0);  // the first displayed button owns cell 0
    // The first button is red: cell 0 of the bottom row is blue 0, red 255.
    EXPECT_EQ(b[76 + 40], 0);
    EXPECT_EQ(b[76 + 40 + 2], 255);
    // The writer must leave no temporary file beside the finished one.
    EXPECT_FALSE(std::ifstream(path + ".tmp").good());
}

TEST_F(WorkspaceTest, RoundTripKeepsToolboxesInReverseOrder) {
    Toolbox* main = MakeMain();
    ToolboxButton* first = GetFirstButton(main);
    SetText(&first->leftCommand, "Line\r\n0,0,0\r\n1,1,1");
    SetText(&first->title, "Red");
    SetText(&first->linkedToolbox, "Side");
    first->floatToTop = 1;
    Toolbox* side = Named("Side");
    AddButton(side, 0, 255, 0, "Green", "Circle");
    Show(side);
    // A value well above the orders handed out so far, so that the check of NextDockOrder after
    // reading depends on the file's content.
    side->dockOrder = 5;
    Toolbox* hidden = Named("Hidden");
    ShowWindow(hidden->window, SW_HIDE);
    // Copied to a local because `side` is gone once the workspace is opened.
    int side_order = side->dockOrder;
    std::string path = TempPath("trip.WS");
    ASSERT_EQ(WriteWorkspace(path.c_str()), 1);

    ASSERT_EQ(OpenWorkspace(path.c_str()), 1);
    ASSERT_EQ(CountToolboxes(), 3);
    // Written Hidden, Side, Main (list order); read back reversed.
    EXPECT_STREQ(FirstToolbox->name, "Main");
    EXPECT_STREQ(FirstToolbox->next->name, "Side");
    EXPECT_STREQ(FirstToolbox->next->next->name, "Hidden");
    Toolbox* m = FindToolbox("Main");
    EXPECT_EQ(m->modified, 0);
    EXPECT_TRUE(IsWindowVisible(m->window));
    EXPECT_FALSE(IsWindowVisible(FindToolbox("Hidden")->window));
    ASSERT_EQ(CountButtons(m), 2);
    ToolboxButton* b = GetFirstButton(m);
    EXPECT_STREQ(b->leftCommand, "Line\r\n0,0,0\r\n1,1,1");
    EXPECT_STREQ(b->title, "Red");
    EXPECT_STREQ(b->linkedToolbox, "Side");
    EXPECT_EQ(b->floatToTop, 1);
    DIB* pic = ExtractButtonPicture(b);
    uint8_t r = 0, g = 0, bl = 0;
    GetDIBPixel(pic, 5, 5, &r, &g, &bl);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(bl, 0);
    free(pic);
    // The button list runs from the last displayed to the first, so `prev` of the first displayed
    // button is the second one, blue.
    pic = ExtractButtonPicture(b->prev);
    GetDIBPixel(pic, 5, 5, &r, &g, &bl);
    EXPECT_EQ(bl, 255);
    free(pic);
    Toolbox* s = FindToolbox("Side");
    EXPECT_EQ(s->dockOrder, side_order);
    // Reading continues the numbering one past the highest order found, here 6 after 5.
    EXPECT_EQ(NextDockOrder, side_order + 1);
    EXPECT_STREQ(GetFirstButton(s)->rightCommand, "");
}

TEST_F(WorkspaceTest, SelfLinkComesBackEmptyAndCountZeroLeavesNone) {
    Toolbox* t = MakeMain();
    // Names compare without regard to case, so "MAIN" counts as a link of "Main" to itself.
    SetText(&GetFirstButton(t)->linkedToolbox, "MAIN");
    std::string path = TempPath("self.WS");
    ASSERT_EQ(WriteWorkspace(path.c_str()), 1);
    ASSERT_EQ(OpenWorkspace(path.c_str()), 1);
    EXPECT_STREQ(GetFirstButton(FirstToolbox)->linkedToolbox, "");

    // Only the head: the magic and a toolbox count of 0. This is a valid file, so the open
    // succeeds and still removes the present toolboxes.
    WriteAll(path, {'w', 's', '3', 0, 0, 0, 0, 0});
    ASSERT_EQ(OpenWorkspace(path.c_str()), 1);
    EXPECT_EQ(FirstToolbox, nullptr);
    // With no order read the numbering starts at 1.
    EXPECT_EQ(NextDockOrder, 1);
}

TEST_F(WorkspaceTest, BadMagicOrMissingFileKeepsTheToolboxes) {
    MakeMain();
    std::string path = TempPath("magic.WS");
    ASSERT_EQ(WriteWorkspace(path.c_str()), 1);
    std::vector<uint8_t> good = ReadAll(path);

    std::vector<uint8_t> upper = good;
    // Only three bytes are replaced, so the zero after them stays; the letters may be in either
    // case.
    memcpy(upper.data(), "WS3", 3);
    WriteAll(path, upper);
    EXPECT_EQ(OpenWorkspace(path.c_str()), 1);

    std::vector<uint8_t> bad = good;
    // Four bytes this time: the fourth must be zero, and 'X' there makes the magic unknown.
    memcpy(bad.data(), "ws3X", 4);
    WriteAll(path, bad);
    // Taken only now, since the successful open above replaced the list.
    Toolbox* before = FirstToolbox;
    // One answer for each of the two failing opens, which both show a message box.
    ZkAutoAnswer("messagebox", "");
    ZkAutoAnswer("messagebox", "");
    EXPECT_EQ(OpenWorkspace(path.c_str()), 0);
    EXPECT_EQ(FirstToolbox, before);
    EXPECT_EQ(OpenWorkspace(TempPath("none.WS").c_str()), 0);
    EXPECT_EQ(FirstToolbox, before);
    ASSERT_EQ(ZkAutoMessageBoxCount(), 2);
    EXPECT_STREQ(ZkAutoMessageBoxText(0), "Unknown file format");
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "File Error");
    EXPECT_STREQ(ZkAutoMessageBoxText(1), "Cannot open file");
}

TEST_F(WorkspaceTest, DamagedFilesKeepWhatWasReadAndSayWhy) {
    MakeMain();
    std::string path = TempPath("t.WS");
    ASSERT_EQ(WriteWorkspace(path.c_str()), 1);
    std::vector<uint8_t> good = ReadAll(path);
    ZkAutoTakeConsoleOutput();

    std::vector<uint8_t> more = good;
    // Claims three toolboxes where the data holds one. The first is kept although the open reports
    // failure.
    PutI32(more, 4, 3);
    WriteAll(path, more);
    EXPECT_EQ(OpenWorkspace(path.c_str()), 0);
    EXPECT_EQ(CountToolboxes(), 1);
    EXPECT_NE(strstr(ZkAutoTakeConsoleOutput(), "Workspace " ), nullptr);

    // Strip size 0 while the toolbox has buttons: read on without a strip,
    // and written again without one.
    std::vector<uint8_t> nostrip(good.begin(), good.begin() + 72);
    nostrip.insert(nostrip.end(), {0, 0, 0, 0});
    // Skips the old strip size and the strip, and goes on with the button records at 76 + 3496.
    nostrip.insert(nostrip.end(), good.begin() + 76 + 3496, good.end());
    WriteAll(path, nostrip);
    EXPECT_EQ(OpenWorkspace(path.c_str()), 1);
    EXPECT_NE(strstr(ZkAutoTakeConsoleOutput(), "Error reading bitmap data in toolbox Main.\n"),
              nullptr);
    ASSERT_EQ(CountToolboxes(), 1);
    EXPECT_EQ(CountButtons(FirstToolbox), 2);
    EXPECT_EQ(FirstToolbox->strip, nullptr);
    ASSERT_EQ(WriteWorkspace(path.c_str()), 1);
    std::vector<uint8_t> again = ReadAll(path);
    ASSERT_EQ(again.size(), nostrip.size());
    // Compares from the name length on; the head and the fixed record are left out.
    EXPECT_TRUE(std::equal(again.begin() + 64, again.end(), nostrip.begin() + 64));

    // A strip whose header lies about its height or size stops the toolbox.
    std::vector<uint8_t> tall = good;
    // The height field of the bitmap header, 25 where the buttons are 24 high. The head was good,
    // so the old toolboxes are already gone and none remains, unlike after a bad magic.
    PutI32(tall, 76 + 8, 25);
    WriteAll(path, tall);
    EXPECT_EQ(OpenWorkspace(path.c_str()), 0);
    EXPECT_EQ(CountToolboxes(), 0);

    // Button size 0 would divide by zero: the toolbox is dropped.
    std::vector<uint8_t> zero = good;
    // Byte 12 is record index 1, the button width.
    PutI32(zero, 12, 0);
    WriteAll(path, zero);
    EXPECT_EQ(OpenWorkspace(path.c_str()), 0);
    EXPECT_EQ(CountToolboxes(), 0);
}

// A position partly off the screen (1280 x 1024) comes back inside it, at
// the place computed from the rows and columns and the size the toolbox
// fits itself to; a minimised toolbox comes back minimised at its stored
// icon position.
TEST_F(WorkspaceTest, OffScreenAndMinimisedPlacesComeBack) {
    RECT fitted = Rect(MakeMain()->window);
    std::string path = TempPath("place.WS");
    ASSERT_EQ(WriteWorkspace(path.c_str()), 1);
    std::vector<uint8_t> good = ReadAll(path);
    // The size the reader uses to keep the window on the screen, slightly larger than the fitted
    // one. With a frame of 4 and a CaptionHeight of 17, w is 56 + 8 + 2 = 66 and h is 28 + 8 + 17
    // + 2 = 55, so the first case lands at (1214, 969).
    const int w = (24 + 4) * 2 + 2 * GetSystemMetrics(SM_CXFRAME) + 2;
    const int h = (24 + 4) * 1 + 2 * GetSystemMetrics(SM_CYFRAME) + CaptionHeight + 2;
    struct Case { int32_t x, y; LONG left, top; };
    // Past the right and bottom edges, past the left and top edges, and past the bottom only,
    // where x must stay 300.
    const Case cases[] = {{1250, 1010, 1280 - w, 1024 - h}, {-50, -30, 0, 0}, {300, 1000, 300, 1024 - h}};
    for (const Case& c : cases) {
        std::vector<uint8_t> moved = good;
        PutI32(moved, 8 + 4 * 3, c.x);
        PutI32(moved, 8 + 4 * 4, c.y);
        WriteAll(path, moved);
        ASSERT_EQ(OpenWorkspace(path.c_str()), 1);
        RECT r = Rect(FirstToolbox->window);
        EXPECT_EQ(r.left, c.left) << c.x << "," << c.y;
        EXPECT_EQ(r.top, c.top) << c.x << "," << c.y;
        EXPECT_EQ(r.right - r.left, fitted.right - fitted.left);
        EXPECT_EQ(r.bottom - r.top, fitted.bottom - fitted.top);
    }

    std::vector<uint8_t> icon = good;
    // Indexes 5 and 6 hold the icon position and 9 the minimised flag; 3 and 4 keep the restored
    // position.
    PutI32(icon, 8 + 4 * 5, 300);
    PutI32(icon, 8 + 4 * 6, 400);
    PutI32(icon, 8 + 4 * 9, 1);
    WriteAll(path, icon);
    ASSERT_EQ(OpenWorkspace(path.c_str()), 1);
    Toolbox* t = FirstToolbox;
    EXPECT_TRUE(IsIconic(t->window));
    EXPECT_EQ(t->minimized, 1);
    EXPECT_EQ(t->modified, 0);
    ASSERT_EQ(WriteWorkspace(path.c_str()), 1);
    std::vector<uint8_t> again = ReadAll(path);
    EXPECT_EQ(I32(again, 8 + 4 * 9), 1);
    EXPECT_EQ(I32(again, 8 + 4 * 5), 300);
    EXPECT_EQ(I32(again, 8 + 4 * 6), 400);
    EXPECT_EQ(I32(again, 8 + 4 * 3), 120);  // the restored place is kept
}

// While the main window is minimised the system hides the toolboxes; a
// workspace written then stores what each showed before, and restoring the
// main window brings back only those that showed.
TEST_F(WorkspaceTest, SavedWhileTheMainWindowIsMinimised) {
    MakeMain();
    Toolbox* hidden = Named("Hidden");
    ShowWindow(hidden->window, SW_HIDE);
    ShowWindow(MainWindow, SW_MINIMIZE);
    ZkAutoPump();
    ASSERT_TRUE(IsIconic(MainWindow));
    EXPECT_FALSE(IsWindowVisible(FindToolbox("Main")->window));
    std::string path = TempPath("minimised.WS");
    ASSERT_EQ(WriteWorkspace(path.c_str()), 1);
    std::vector<uint8_t> b = ReadAll(path);
    // Written Hidden first (list head), then Main.
    EXPECT_EQ(I32(b, 8 + 4 * 12), 0);
    // Hidden has no buttons: Main's record follows its name and strip size.
    size_t second = 8 + 56 + 4 + 6 + 4 + (size_t)I32(b, 8 + 56 + 4 + 6);
    // `second` is 78 plus the length of Hidden's strip; index 12 is the shown flag.
    EXPECT_EQ(I32(b, second + 4 * 12), 1);

    ShowWindow(MainWindow, SW_RESTORE);
    ZkAutoPump();
    EXPECT_TRUE(IsWindowVisible(FindToolbox("Main")->window));
    EXPECT_FALSE(IsWindowVisible(hidden->window));

    ASSERT_EQ(OpenWorkspace(path.c_str()), 1);
    EXPECT_TRUE(IsWindowVisible(FindToolbox("Main")->window));
    EXPECT_FALSE(IsWindowVisible(FindToolbox("Hidden")->window));
    // The shown flag is restored along with the window's visibility, as the writer needs it while
    // the system hides the windows.
    EXPECT_EQ(FindToolbox("Main")->shown, 1);
    EXPECT_EQ(FindToolbox("Hidden")->shown, 0);
}

TEST_F(WorkspaceTest, CompactingGivesTheLastDisplayedButtonCellZero) {
    Toolbox* t = MakeMain();
    AddButton(t, 0, 255, 0);
    // Freeing leaves the red cell in the strip, so three cells remain for two buttons until the
    // workspace is written.
    FreeButton(GetFirstButton(t));  // red goes; blue, green remain
    ASSERT_EQ(t->cellCount, 3);
    std::string path = TempPath("compact.WS");
    ASSERT_EQ(WriteWorkspace(path.c_str()), 1);
    // Writing compacts the live toolbox as well as the file: cells are numbered anew from the list
    // head, the last displayed button.
    EXPECT_EQ(t->cellCount, 2);
    EXPECT_EQ(t->buttons->cell, 0);  // green, last displayed
    std::vector<uint8_t> b = ReadAll(path);
    EXPECT_EQ(I32(b, 80), 48);
    EXPECT_EQ(b[76 + 40 + 1], 255);  // cell 0 green
}

TEST_F(WorkspaceTest, TruncatedAndCorruptedFilesReadSafely) {
    MakeMain();
    std::string path = TempPath("cut.WS");
    ASSERT_EQ(WriteWorkspace(path.c_str()), 1);
    std::vector<uint8_t> good = ReadAll(path);
    std::vector<size_t> cuts;
    // Cuts at each length through the record, the name, the strip header and the first pixels,
    // then at every 97th byte. Each file is shorter than its contents claim, so each open must
    // fail.
    for (size_t n = 8; n < 160; n++) cuts.push_back(n);
    for (size_t n = 160; n < good.size(); n += 97) cuts.push_back(n);
    for (size_t n : cuts) {
        WriteAll(path, std::vector<uint8_t>(good.begin(), good.begin() + (long)n));
        EXPECT_EQ(OpenWorkspace(path.c_str()), 0) << n;
    }
    // Every byte of the record, the name and the strip header set to 0xFF.
    for (size_t at = 8; at < 76 + 40; at++) {
        std::vector<uint8_t> bad = good;
        bad[at] = 0xFF;
        WriteAll(path, bad);
        // The result is not checked, because some changed bytes, such as a letter of the name,
        // still give a readable file. What must hold either way is that a button's cell lies
        // inside the strip, if there is one.
        OpenWorkspace(path.c_str());
        for (Toolbox* t = FirstToolbox; t; t = t->next)
            for (ToolboxButton* b = t->buttons; b; b = b->next)
                EXPECT_TRUE(!t->strip || (b->cell >= 0 && b->cell < t->cellCount)) << at;
    }
    ZkAutoTakeConsoleOutput();
}

}  // namespace

}  // namespace workspace_test
