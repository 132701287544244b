// The common dialogs answered as a person would: file names with their
// checks and filters, colours, fonts; printing reports no printer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/win.h"
#include "support/support.h"

namespace commdlg_test {

namespace {

// Descriptions and patterns alternate, each ended by its own NUL, and the literal's implicit last
// NUL gives the double NUL that closes the list. nFilterIndex counts these pairs from one, so TIFF
// is 5 and PNG is 6.
const char bitmap_filters[] = "Windows Bitmap (BMP)\0*.BMP\0Targa (TGA)\0*.TGA\0JPEG (JPG)\0*.JPG\0"
                              "PCX (PCX)\0*.PCX\0TIFF (TIF)\0*.TIF\0PNG\0*.PNG\0";

std::vector<std::string> faults;
// A failure hook is a plain function without a context argument, so the messages land in a
// namespace-scope vector, which SetUp empties before each test.
void Collect(const char* what) { faults.push_back(what); }

// Gives each test an open-file request that points into the fixture's own buffer and temporary
// folder. The pointers hold only as long as the fixture lives and dir.path is left unchanged.
struct CommonDialogs : ::testing::Test {
    zktest::TempDir dir;
    // An empty first character means that the dialog starts without a proposed name.
    char file[500] = "";
    OPENFILENAME ofn = {};
    void SetUp() override
    {
        ZkAutoReset();
        faults.clear();
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = bitmap_filters;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrInitialDir = dir.path.c_str();
    }
    // A failed ASSERT returns from Touch alone; the calling test records the failure and carries
    // on.
    void Touch(const std::string& name)
    {
        FILE* f = std::fopen((dir.path + "/" + name).c_str(), "wb");
        ASSERT_TRUE(f);
        std::fclose(f);
    }
};

// An existing name asks before replacing; No asks for another name, which
// may come with another filter.
TEST_F(CommonDialogs, SaveAsksBeforeReplacing)
{
    Touch("render.tif");
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    char title[64];
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    // Answers are queued before the call, and one GetSaveFileName uses all three: the taken name,
    // the No, then the new name. The part after the bar picks the filter, by number (5) or by
    // description (PNG).
    ZkAutoAnswer("file", "render.tif | 5");
    ZkAutoAnswer("messagebox", "n");
    // No folder "sub" is created, so the ".." has to be resolved in the path text itself for the
    // result to be plain other.png.
    ZkAutoAnswer("file", "sub/../other.png | PNG");
    ASSERT_TRUE(GetSaveFileName(&ofn));
    std::string want = dir.path + "/other.png";
    EXPECT_EQ(std::string(file), want);
    EXPECT_EQ(ofn.nFilterIndex, 6u);
    EXPECT_STREQ(title, "other.png");
    // The offset is the index of the name's first character, and "other.png" is the last 9
    // characters. nFileExtension likewise points just past the dot.
    EXPECT_EQ(ofn.nFileOffset, want.size() - 9);
    EXPECT_STREQ(file + ofn.nFileExtension, "png");
    ASSERT_EQ(ZkAutoMessageBoxCount(), 1);
    EXPECT_EQ(std::string(ZkAutoMessageBoxText(0)), dir.path + "/render.tif already exists.\nDo you want to replace it?");
    EXPECT_EQ(ZkAutoFailureCount(), 0);
}

TEST_F(CommonDialogs, OpenNeedsAnExistingFileAndCancels)
{
    Touch("a.bmp");
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    // The missing file and the missing folder each bring up a message box, so each is followed by
    // an answer for it. The folder name brings up none and goes to the failure hook instead, which
    // is why two boxes but one fault are expected.
    ZkAutoAnswer("file", "missing.bmp");
    ZkAutoAnswer("messagebox", "");
    ZkAutoAnswer("file", "nofolder/x.bmp");
    ZkAutoAnswer("messagebox", "");
    ZkAutoAnswer("file", dir.path.c_str());  // a folder is no file name
    ZkAutoAnswer("file", "a.bmp");
    ZkAutoSetFailureHook(Collect);
    ASSERT_TRUE(GetOpenFileName(&ofn));
    ZkAutoSetFailureHook(nullptr);
    EXPECT_EQ(std::string(file), dir.path + "/a.bmp");
    EXPECT_EQ(ofn.nFilterIndex, 1u);  // kept
    ASSERT_EQ(ZkAutoMessageBoxCount(), 2);
    EXPECT_NE(std::string(ZkAutoMessageBoxText(0)).find("File not found."), std::string::npos);
    EXPECT_NE(std::string(ZkAutoMessageBoxText(1)).find("Path does not exist."), std::string::npos);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("is a folder"), std::string::npos);
    // An empty answer cancels, with no error.
    ZkAutoAnswer("file", "");
    EXPECT_FALSE(GetOpenFileName(&ofn));
    // A cancel and a failure both return FALSE; only a zero extended error tells the cancel apart.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(CommonDialogs, DefaultExtensionAndSmallBuffer)
{
    // The extension is given without its dot and is added because "model" has none.
    ofn.lpstrDefExt = "zlk";
    ZkAutoAnswer("file", "model");
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(std::string(file), dir.path + "/model.zlk");
    char tiny[8];
    ofn.lpstrFile = tiny;
    ofn.nMaxFile = sizeof tiny;
    ZkAutoAnswer("file", "model");
    EXPECT_FALSE(GetSaveFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
    // When the buffer is too small, its first two bytes receive the needed size in place of a
    // name. That is the folder, a slash, the 9 characters of "model.zlk" and the NUL: 1 + 9 + 1 =
    // 11 beyond the folder's length.
    WORD need;
    std::memcpy(&need, tiny, sizeof need);
    EXPECT_EQ(need, dir.path.size() + 11);
    // No answer is queued for this call: the wrong structure size must be refused before the
    // dialog asks for a name.
    ofn.lStructSize = 12;
    EXPECT_FALSE(GetSaveFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
}

TEST_F(CommonDialogs, Colours)
{
    COLORREF custom[16] = {};
    CHOOSECOLOR cc = {};
    cc.lStructSize = sizeof cc;
    cc.lpCustColors = custom;
    cc.rgbResult = RGB(1, 2, 3);
    // Makes rgbResult the starting colour, which the empty answer below then accepts unchanged.
    cc.Flags = CC_RGBINIT;
    const struct {
        const char* answer;
        BOOL ok;
        COLORREF result;
    } cases[] = {
        {"10 20 30", TRUE, RGB(10, 20, 30)}, {"#0A141F", TRUE, RGB(10, 20, 31)}, {"", TRUE, RGB(1, 2, 3)},
        {"cancel", FALSE, RGB(1, 2, 3)},
    };
    for (const auto& c : cases) {
        // Restored on each round, since an accepted colour overwrites it and the empty and cancel
        // cases expect the starting value.
        cc.rgbResult = RGB(1, 2, 3);
        ZkAutoAnswer("color", c.answer);
        EXPECT_EQ(ChooseColor(&cc), c.ok) << c.answer;
        EXPECT_EQ(cc.rgbResult, c.result) << c.answer;
    }
    // A colour out of range is asked again.
    ZkAutoSetFailureHook(Collect);
    // 300 is above the channel limit of 255, so it counts as one fault and the same ChooseColor
    // call goes on to the next answer, here written with commas.
    ZkAutoAnswer("color", "300 0 0");
    ZkAutoAnswer("color", "0,0,255");
    EXPECT_TRUE(ChooseColor(&cc));
    ZkAutoSetFailureHook(nullptr);
    EXPECT_EQ(cc.rgbResult, RGB(0, 0, 255));
    EXPECT_EQ(faults.size(), 1u);
}

TEST_F(CommonDialogs, Fonts)
{
    char face[LF_FACESIZE];
    // The return value is the number of installed faces, whatever index is asked for, so this
    // first call serves to get the count.
    int n = ZkInstalledFontFace(0, face, sizeof face);
    ASSERT_GT(n, 0);  // the DejaVu faces are installed with the build
    bool has_sans = false;
    for (int i = 0; i < n; ++i) {
        ZkInstalledFontFace(i, face, sizeof face);
        has_sans |= std::strcmp(face, "DejaVu Sans") == 0;
    }
    ASSERT_TRUE(has_sans);
    LOGFONT lf = {};
    CHOOSEFONT cf = {};
    cf.lStructSize = sizeof cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_LIMITSIZE;
    // The limits count only with CF_LIMITSIZE. They refuse the 100 point answer, as the missing
    // face refuses the first one, which makes two faults before the third answer is taken.
    cf.nSizeMin = 6;
    cf.nSizeMax = 72;
    ZkAutoSetFailureHook(Collect);
    ZkAutoAnswer("font", "Comic Sans, 12");
    ZkAutoAnswer("font", "dejavu sans, 100");
    ZkAutoAnswer("font", "dejavu sans, 12, bold, italic");
    ASSERT_TRUE(ChooseFont(&cf));
    ZkAutoSetFailureHook(nullptr);
    EXPECT_EQ(faults.size(), 2u);
    EXPECT_STREQ(lf.lfFaceName, "DejaVu Sans");
    // 12 points at 96 pixels per inch are 12 * 96 / 72 = 16 pixels; the minus sign marks a
    // character height rather than a cell height. iPointSize is in tenths of a point, hence 120.
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(cf.iPointSize, 120);
    EXPECT_EQ(cf.nFontType, (WORD)(SCREEN_FONTTYPE | BOLD_FONTTYPE | ITALIC_FONTTYPE));
    // Enter keeps the font it was given.
    cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    ZkAutoAnswer("font", "");
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(cf.iPointSize, 120);
    // Without a font, or with one that is not installed, Enter takes the
    // plain text face, not the first face by name (a mathematical one).
    for (const char* given : {"", "Nowhere Sans"}) {
        // The flag to start from the LOGFONT is still set in cf, so the name written here is what
        // the dialog is given.
        LOGFONT other = {};
        std::snprintf(other.lfFaceName, LF_FACESIZE, "%s", given);
        cf.lpLogFont = &other;
        ZkAutoAnswer("font", "");
        ASSERT_TRUE(ChooseFont(&cf)) << given;
        EXPECT_STREQ(other.lfFaceName, "DejaVu Sans") << given;
    }
}

// The program's own font dialog template with a hook: the standard
// controls are filled, the hook sees WM_INITDIALOG with the request and the
// OK before the dialog reads the font; answered as any dialog.
std::string hook_text;
bool hook_saw_request;

UINT_PTR TextHook(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        // With WM_INITDIALOG, lp is the caller's CHOOSEFONT, so lCustData shows that the very
        // request reached the hook.
        hook_saw_request = ((CHOOSEFONT*)lp)->lCustData == 77;
        SetDlgItemText(dlg, 101, "kept");
        // No queued answer touches the size, so the 72 points found at the end prove that the hook
        // runs after the dialog has filled its controls.
        SetDlgItemText(dlg, cmb3, "72");
        return TRUE;
    }
    // The edit must be read now, as its window is gone once ChooseFont returns. A refused OK
    // passes here too, and the next one overwrites hook_text.
    if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
        char buf[64];
        GetDlgItemText(dlg, 101, buf, sizeof buf);
        hook_text = buf;
    }
    // FALSE leaves the message to the dialog itself; returning TRUE for OK would keep it from
    // reading the font and closing.
    return FALSE;
}

TEST_F(CommonDialogs, FontDialogFromTheProgramsTemplate)
{
    // The dialog finds its parts by the standard ids cmb1, cmb2, cmb3 and stc5, while 101 belongs
    // to the hook alone. Answers name a control by the label before it, without ampersand and
    // colon, so "Font style" reaches cmb2.
    static const ZkDialogItemDef items[] = {
        {"static", IDC_STATIC, "&Font:", SS_LEFT, 4, 4, 40, 9, 0},
        {"combobox", cmb1, nullptr, CBS_SIMPLE | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 4, 14, 90, 60, 0},
        {"static", IDC_STATIC, "Font st&yle:", SS_LEFT, 100, 4, 40, 9, 0},
        {"combobox", cmb2, nullptr, CBS_DROPDOWNLIST | WS_TABSTOP, 100, 14, 60, 60, 0},
        {"static", IDC_STATIC, "&Size:", SS_LEFT, 166, 4, 30, 9, 0},
        {"combobox", cmb3, nullptr, CBS_DROPDOWN | WS_TABSTOP, 166, 14, 30, 60, 0},
        {"static", IDC_STATIC, "Text:", SS_LEFT, 4, 80, 30, 9, 0},
        {"edit", 101, nullptr, WS_BORDER | WS_TABSTOP, 40, 80, 150, 12, 0},
        {"static", stc5, "AaBb", SS_LEFT, 4, 96, 90, 20, 0},
        {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 100, 40, 14, 0},
        {"button", IDCANCEL, "Cancel", WS_TABSTOP, 146, 100, 40, 14, 0},
    };
    // The 11 is the length of items and must change with it.
    static const ZkDialogDef font_dlg = {WS_POPUP | WS_CAPTION, "Add Text", 0, 0, 200, 120, nullptr, 0, items, 11, 0};
    ASSERT_TRUE(ZkRegisterDialogResource("font_dlg", &font_dlg));
    LOGFONT lf = {};
    CHOOSEFONT cf = {};
    cf.lStructSize = sizeof cf;
    cf.lpLogFont = &lf;
    // The hook and the template name are ignored unless their enable flags are set.
    cf.Flags = CF_SCREENFONTS | CF_ENABLEHOOK | CF_ENABLETEMPLATE | CF_TTONLY;
    cf.lpTemplateName = "font_dlg";
    cf.lpfnHook = TextHook;
    cf.lCustData = 77;
    ZkAutoSetFailureHook(Collect);
    // An unknown face is refused by the dialog (a message box), then fixed.
    for (const char* a : {"Font = Nowhere Sans", "OK"}) ZkAutoAnswer("dialog", a);
    // The refused OK leaves the dialog open behind this box, so the answers queued after it go to
    // the same dialog and the same ChooseFont call.
    ZkAutoAnswer("messagebox", "");
    for (const char* a : {"Font = DejaVu Serif", "Font style = Bold", "Text = Hello", "OK"}) ZkAutoAnswer("dialog", a);
    ASSERT_TRUE(ChooseFont(&cf));
    ZkAutoSetFailureHook(nullptr);
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults[0]);
    EXPECT_TRUE(hook_saw_request);
    EXPECT_EQ(hook_text, "Hello");
    EXPECT_STREQ(lf.lfFaceName, "DejaVu Serif");
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfHeight, -96);  // 72 points, set by the hook
    EXPECT_EQ(cf.iPointSize, 720);
    EXPECT_EQ(ZkAutoMessageBoxCount(), 1);
    // Cancel leaves the font alone.
    ZkAutoAnswer("dialog", "Cancel");
    EXPECT_FALSE(ChooseFont(&cf));
    EXPECT_STREQ(lf.lfFaceName, "DejaVu Serif");
    // A first dialog without a font chosen starts on the plain text face.
    LOGFONT fresh = {};
    cf.lpLogFont = &fresh;
    ZkAutoAnswer("dialog", "OK");
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_STREQ(fresh.lfFaceName, "DejaVu Sans");
}

TEST(CommonDialogsNoPrinter, FilePrinterHasNoDefault)
{
    PRINTDLG pd = {};
    pd.lStructSize = sizeof pd;
    // Asks for the default printer without showing a dialog, so no answer has to be queued.
    pd.Flags = PD_RETURNDEFAULT;
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)PDERR_NODEFAULTPRN);
    EXPECT_FALSE(WinHelp(nullptr, "zelkohlp.hlp", HELP_CONTEXT, 5));
}

}  // namespace

}  // namespace commdlg_test
