// Dialogs from templates with every standard control, driven the three
// ways a headless run offers: answer lines on standard input, answers
// queued by a test, and keys and clicks. Each way must end with the same
// values in the dialog procedure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/automation.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/support.h"

void ZkStartHeadless(void);

namespace dialog_test {

namespace {

const ZkDialogItemDef all_items[] = {
    {"static", IDC_STATIC, "&Name:", SS_LEFT, 4, 4, 40, 10, 0},
    {"edit", 101, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 4, 80, 12, 0},
    {"static", IDC_STATIC, "Count:", SS_LEFT, 4, 20, 40, 10, 0},
    {"edit", 102, "0", WS_BORDER | WS_TABSTOP | ES_NUMBER, 50, 20, 40, 12, 0},
    {"msctls_updown32", 103, nullptr, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 10, 12, 0},
    {"button", 104, "&Uniform", BS_AUTOCHECKBOX | WS_TABSTOP, 4, 36, 80, 10, 0},
    {"button", IDC_STATIC, "Kind", BS_GROUPBOX, 4, 48, 90, 30, 0},
    {"button", 105, "Lines", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 8, 58, 40, 10, 0},
    {"button", 106, "Faces", BS_AUTORADIOBUTTON, 50, 58, 40, 10, 0},
    {"static", IDC_STATIC, "Layer:", SS_LEFT | WS_GROUP, 4, 82, 40, 10, 0},
    {"listbox", 107, nullptr, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 50, 82, 80, 40, 0},
    {"static", IDC_STATIC, "Layers:", SS_LEFT, 4, 126, 40, 10, 0},
    {"listbox", 108, nullptr, LBS_NOTIFY | LBS_MULTIPLESEL | WS_BORDER | WS_TABSTOP, 50, 126, 80, 40, 0},
    {"static", IDC_STATIC, "Units:", SS_LEFT, 4, 170, 40, 10, 0},
    {"combobox", 109, nullptr, CBS_DROPDOWNLIST | WS_TABSTOP, 50, 170, 80, 60, 0},
    {"static", IDC_STATIC, "Scale:", SS_LEFT, 4, 186, 40, 10, 0},
    {"scrollbar", 110, nullptr, SBS_HORZ | WS_TABSTOP, 50, 186, 80, 10, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 204, 40, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 90, 204, 40, 14, 0},
};

const ZkDialogDef all_def = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "All Controls", 0, 0, 140, 224,
                             nullptr, 0, all_items, (int)(sizeof all_items / sizeof all_items[0]), 0};

std::string result;   // what OK read from the controls
std::string events;   // notifications seen, for tests that follow them
int ok_presses;

std::string item_text(HWND dlg, int id, UINT msg, int i)
{
    char buf[128] = "";
    SendDlgItemMessage(dlg, id, msg, (WPARAM)i, (LPARAM)buf);
    return buf;
}

std::string read_all(HWND dlg)
{
    char name[64];
    GetDlgItemText(dlg, 101, name, sizeof name);
    BOOL ok = FALSE;
    UINT count = GetDlgItemInt(dlg, 102, &ok, FALSE);
    std::string r = std::string("name=") + name + " count=" + (ok ? std::to_string(count) : "?");
    r += " uniform=" + std::to_string(IsDlgButtonChecked(dlg, 104));
    r += " kind=" + std::string(IsDlgButtonChecked(dlg, 105) ? "lines" : IsDlgButtonChecked(dlg, 106) ? "faces" : "-");
    int sel = (int)SendDlgItemMessage(dlg, 107, LB_GETCURSEL, 0, 0);
    r += " layer=" + (sel >= 0 ? item_text(dlg, 107, LB_GETTEXT, sel) : "-");
    int items[8];
    int n = (int)SendDlgItemMessage(dlg, 108, LB_GETSELITEMS, 8, (LPARAM)items);
    r += " layers=";
    for (int i = 0; i < n; ++i) r += item_text(dlg, 108, LB_GETTEXT, items[i]);
    int unit = (int)SendDlgItemMessage(dlg, 109, CB_GETCURSEL, 0, 0);
    r += " unit=" + (unit >= 0 ? item_text(dlg, 109, CB_GETLBTEXT, unit) : "-");
    r += " scale=" + std::to_string(SendDlgItemMessage(dlg, 110, SBM_GETPOS, 0, 0));
    return r;
}

INT_PTR AllProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG:
        for (const char* s : {"Default", "Walls", "Roof"}) SendDlgItemMessage(dlg, 107, LB_ADDSTRING, 0, (LPARAM)s);
        for (const char* s : {"a", "b", "c"}) SendDlgItemMessage(dlg, 108, LB_ADDSTRING, 0, (LPARAM)s);
        for (const char* s : {"mm", "cm", "m"}) SendDlgItemMessage(dlg, 109, CB_ADDSTRING, 0, (LPARAM)s);
        SendDlgItemMessage(dlg, 109, CB_SETCURSEL, 0, 0);
        SendDlgItemMessage(dlg, 103, UDM_SETRANGE32, 0, 10);
        SendDlgItemMessage(dlg, 110, SBM_SETRANGE, 0, 50);
        CheckRadioButton(dlg, 105, 106, 105);
        return TRUE;
    case WM_HSCROLL:
        if ((HWND)lp == GetDlgItem(dlg, 110)) {
            int pos = (int)SendMessage((HWND)lp, SBM_GETPOS, 0, 0);
            switch (LOWORD(wp)) {
            case SB_LINELEFT: pos -= 1; break;
            case SB_LINERIGHT: pos += 1; break;
            case SB_PAGELEFT: pos -= 10; break;
            case SB_PAGERIGHT: pos += 10; break;
            case SB_THUMBPOSITION:
            case SB_THUMBTRACK: pos = (short)HIWORD(wp); break;
            }
            SendMessage((HWND)lp, SBM_SETPOS, (WPARAM)pos, TRUE);
        }
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wp) == LBN_SELCHANGE && LOWORD(wp) == 107) events += "sel107 ";
        if (HIWORD(wp) == CBN_SELCHANGE && LOWORD(wp) == 109) events += "sel109 ";
        if (LOWORD(wp) == IDOK) {
            ++ok_presses;
            // A person must give a name first.
            if (GetWindowTextLength(GetDlgItem(dlg, 101)) == 0) {
                MessageBox(dlg, "Give the object a name.", "All Controls", MB_OK);
                return TRUE;
            }
            result = read_all(dlg);
            EndDialog(dlg, IDOK);
        } else if (LOWORD(wp) == IDCANCEL) {
            result = "cancelled";
            EndDialog(dlg, IDCANCEL);
        }
        return TRUE;
    }
    return FALSE;
}

const char* const expected = "name=Box 7 count=3 uniform=1 kind=faces layer=Roof layers=ac unit=cm scale=20";

struct Dialogs : ::testing::Test {
    void SetUp() override
    {
        ZkAutoReset();
        ASSERT_TRUE(ZkRegisterDialogResource("ALLCTL", &all_def));
        result.clear();
        events.clear();
        ok_presses = 0;
    }
};

const char* const answers[] = {
    "Name = Box 7", "count = 3", "Uniform = 1", "Faces = 1", "Layer = roof", "layers = a; c",
    "Units = cm", "110 = 20", "OK",
};

TEST_F(Dialogs, AnswersQueuedByATest)
{
    for (const char* a : answers) ZkAutoAnswer("dialog", a);
    EXPECT_EQ(DialogBoxParam(nullptr, "allctl", nullptr, AllProc, 0), IDOK);
    EXPECT_EQ(result, expected);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
    EXPECT_EQ(ZkAutoPendingAnswers("dialog"), 0);
    // The list and the combo box told their parent, as a click does.
    EXPECT_EQ(events, "sel107 sel109 ");
}

// Keys and clicks as a person gives them, each step run when the dialog
// waits (keys go to the window that has the focus then).
HWND Dlg() { return ZkAutoFindWindow("#32770", "All Controls"); }

void ClickItem(int id, int item)
{
    RECT ir;
    SendDlgItemMessage(Dlg(), id, LB_GETITEMRECT, (WPARAM)item, (LPARAM)&ir);
    ZkAutoClick(GetDlgItem(Dlg(), id), ir.left + 3, ir.top + 2, ZK_LEFT, 0);
}

const ZkAutoStep person[] = {
    // The first control with a tab stop has the focus: type the name.
    [](void*) {
        EXPECT_EQ(GetFocus(), GetDlgItem(Dlg(), 101));
        ZkAutoTypeText("Box 7");
        ZkAutoKey(VK_TAB, 0);
    },
    // A number field refuses letters.
    [](void*) { ZkAutoTypeText("x3"); },
    // The up-down's upper arrow steps from 3 to 5, the lower one back to 3.
    [](void*) {
        HWND up = GetDlgItem(Dlg(), 103);
        RECT r;
        GetClientRect(up, &r);
        ZkAutoClick(up, 2, 2, ZK_LEFT, 0);
        ZkAutoClick(up, 2, 2, ZK_LEFT, 0);
        ZkAutoClick(up, 2, r.bottom - 2, ZK_LEFT, 0);
        ZkAutoClick(up, 2, r.bottom - 2, ZK_LEFT, 0);
        ZkAutoClick(GetDlgItem(Dlg(), 104), 3, 3, ZK_LEFT, 0);
        // Into the radio group; then an arrow moves the choice.
        ZkAutoClick(GetDlgItem(Dlg(), 105), 3, 3, ZK_LEFT, 0);
    },
    [](void*) { ZkAutoKey(VK_RIGHT, 0); },
    // Third row of the layer list; first and third of the multiple one.
    [](void*) {
        ClickItem(107, 2);
        ClickItem(108, 0);
        ClickItem(108, 2);
        // A click opens the drop-down's list.
        ZkAutoClick(GetDlgItem(Dlg(), 109), 3, 3, ZK_LEFT, 0);
    },
    // Down moves to the next item, Enter closes the list with it.
    [](void*) { ZkAutoKey(VK_DOWN, 0); },
    [](void*) { ZkAutoKey(VK_RETURN, 0); },
    // Two page steps on the scroll bar's track right of the thumb.
    [](void*) {
        HWND sb = GetDlgItem(Dlg(), 110);
        RECT r;
        GetClientRect(sb, &r);
        ZkAutoClick(sb, r.right - r.bottom - 2, 3, ZK_LEFT, 0);
        ZkAutoClick(sb, r.right - r.bottom - 2, 3, ZK_LEFT, 0);
    },
    // Enter presses the default button.
    [](void*) { ZkAutoKey(VK_RETURN, 0); },
};

TEST_F(Dialogs, KeysAndClicks)
{
    for (ZkAutoStep step : person) ZkAutoQueueStep(step, nullptr);
    EXPECT_EQ(DialogBoxParam(nullptr, "ALLCTL", nullptr, AllProc, 0), IDOK);
    EXPECT_EQ(result, expected);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
}

// Runs the dialog in a child whose standard input holds the answers.
std::string RunWithInput(const std::string& input, INT_PTR* rc)
{
    zktest::TempDir dir;
    std::string in = dir.path + "/in.txt", out = dir.path + "/out.txt", res = dir.path + "/res.txt";
    FILE* f = std::fopen(in.c_str(), "wb");
    std::fwrite(input.data(), 1, input.size(), f);
    std::fclose(f);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        int i = open(in.c_str(), O_RDONLY), o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(i, 0);
        dup2(o, 1);
        ZkAutoReset();
        ZkStartHeadless();
        ZkRegisterDialogResource("ALLCTL", &all_def);
        INT_PTR r = DialogBoxParam(nullptr, "ALLCTL", nullptr, AllProc, 0);
        std::printf("\nrc=%d result=%s\n", (int)r, result.c_str());
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    *rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return zktest::ReadFile(out);
}

TEST(DialogScript, AnswersOnStandardInput)
{
    // The empty OK is refused by the procedure's own check (a message box,
    // answered by Enter); a line naming nothing is refused and asked again.
    std::string input = "\n\nColour = red\n";
    for (const char* a : answers) input += std::string(a) + "\n";
    INT_PTR status;
    std::string out = RunWithInput(input, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find(std::string("rc=1 result=") + expected), std::string::npos) << out;
    // The dialog is shown with its controls and values.
    EXPECT_NE(out.find("[All Controls]\n  Name [101] = \n  Count [102] = 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  Units [109] = mm   (mm | cm | m)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  Scale [110] = 0   (0..50)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  buttons: OK [1] (default), Cancel [2]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[All Controls] Give the object a name."), std::string::npos) << out;
    EXPECT_NE(out.find("the dialog has no control \"Colour\""), std::string::npos) << out;
    // Each answer shows what it changed, the up-down that follows its buddy
    // too, named after it.
    EXPECT_NE(out.find("> count = 3\n  Count [102] = 3\n  Count arrows [103] = 3   (0..10)\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("> Faces = 1\n  Lines [105] = 0\n  Faces [106] = 1\n"), std::string::npos) << out;
}

TEST(DialogScript, TheEndOfInputCancels)
{
    INT_PTR status;
    std::string out = RunWithInput("Name = x\n", &status);
    EXPECT_NE(out.find("rc=2 result=cancelled"), std::string::npos) << out;
}

TEST_F(Dialogs, RefusedAnswersAreReported)
{
    std::vector<std::string> faults;
    static std::vector<std::string>* sink;
    sink = &faults;
    ZkAutoSetFailureHook([](const char* what) { sink->push_back(what); });
    for (const char* a : {"Layer = Cellar", "Units = km", "Count = many", "Lines = 0", "Scale = x", "Cancel"})
        ZkAutoAnswer("dialog", a);
    EXPECT_EQ(DialogBoxParam(nullptr, "ALLCTL", nullptr, AllProc, 0), IDCANCEL);
    ZkAutoSetFailureHook(nullptr);
    // "Count = many" is typed: the number field drops the letters, as it
    // would for a person, so it is no fault.
    ASSERT_EQ(faults.size(), 4u);
    EXPECT_NE(faults[0].find("no item \"Cellar\""), std::string::npos);
    EXPECT_NE(faults[1].find("no item \"km\""), std::string::npos);
    EXPECT_NE(faults[2].find("radio button is cleared by choosing another"), std::string::npos);
    EXPECT_NE(faults[3].find("whole number"), std::string::npos);
}

// While the running command is ending (a command name typed to it waits to
// run), a dialog, a message box and a file or colour question answer as
// Esc at once: the answers queued for them stay for what asks next.
TEST_F(Dialogs, AnEndingCommandsQuestionsTakeEsc)
{
    ZkSetCommandEndingTest([] { return true; });
    ZkAutoAnswer("dialog", "Name = kept");
    ZkAutoAnswer("messagebox", "y");
    EXPECT_EQ(DialogBoxParam(nullptr, "ALLCTL", nullptr, AllProc, 0), IDCANCEL);
    EXPECT_EQ(result, "cancelled");
    EXPECT_EQ(MessageBox(nullptr, "Replace it?", "Save", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox(nullptr, "Go on?", "Save", MB_YESNO), IDNO);
    char file[260] = "";
    OPENFILENAME ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    EXPECT_FALSE(GetSaveFileName(&ofn));
    COLORREF custom[16] = {};
    CHOOSECOLOR cc = {};
    cc.lStructSize = sizeof cc;
    cc.lpCustColors = custom;
    EXPECT_FALSE(ChooseColor(&cc));
    ZkSetCommandEndingTest(nullptr);
    EXPECT_EQ(ZkAutoPendingAnswers("dialog"), 1);
    EXPECT_EQ(ZkAutoPendingAnswers("messagebox"), 1);
    ZkAutoReset();
}

TEST_F(Dialogs, AnUnansweredDialogIsAFaultAndCancelled)
{
    std::vector<std::string> faults;
    static std::vector<std::string>* sink;
    sink = &faults;
    ZkAutoSetFailureHook([](const char* what) { sink->push_back(what); });
    EXPECT_EQ(DialogBoxParam(nullptr, "ALLCTL", nullptr, AllProc, 0), IDCANCEL);
    ZkAutoSetFailureHook(nullptr);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("[All Controls]"), std::string::npos);
}

TEST_F(Dialogs, UnknownTemplateAndBadControlFail)
{
    EXPECT_EQ(DialogBoxParam(nullptr, "NOSUCH", nullptr, AllProc, 0), -1);
    const ZkDialogItemDef bad[] = {{"NoSuchClass", 5, nullptr, 0, 0, 0, 10, 10, 0}};
    ZkDialogDef d = all_def;
    d.items = bad;
    d.count = 1;
    ASSERT_TRUE(ZkRegisterDialogResource("BAD", &d));
    EXPECT_EQ(CreateDialogParam(nullptr, "BAD", nullptr, AllProc, 0), nullptr);
    EXPECT_EQ(ZkAutoFindWindow("#32770", nullptr), nullptr);
    ZkDialogDef none = all_def;
    none.items = nullptr;
    none.count = 2;
    EXPECT_FALSE(ZkRegisterDialogResource("X", &none));
    EXPECT_FALSE(ZkRegisterDialogResource("", &all_def));
}

// A modeless dialog stays until destroyed; the program's loop gives its
// messages to IsDialogMessage, which handles Esc as IDCANCEL and Tab.
TEST_F(Dialogs, ModelessKeysAndOwner)
{
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Owner";
    RegisterClass(&wc);
    HWND owner = CreateWindowEx(0, "Owner", "o", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
    ZkDialogDef d = all_def;
    d.style |= WS_VISIBLE;
    ASSERT_TRUE(ZkRegisterDialogResource("MODELESS", &d));
    HWND dlg = CreateDialog(nullptr, "modeless", owner, AllProc);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(IsWindowVisible(dlg));
    EXPECT_EQ(GetParent(dlg), owner);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(EndDialog(dlg, 1));  // only for modal dialogs
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101));
    auto pump = [&] {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(dlg, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
    };
    ZkAutoKey(VK_TAB, 0);
    pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 102));
    ZkAutoKey(VK_TAB, MK_SHIFT);
    pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101));
    // Alt with a label's mnemonic focuses its control; with a button's, it
    // presses the button.
    ZkAutoKeyDown(VK_MENU);
    ZkAutoKey('N', 0);
    ZkAutoKeyUp(VK_MENU);
    pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101));
    ZkAutoKeyDown(VK_MENU);
    ZkAutoKey('U', 0);
    ZkAutoKeyUp(VK_MENU);
    pump();
    EXPECT_EQ(IsDlgButtonChecked(dlg, 104), (UINT)BST_CHECKED);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 104));
    ZkAutoKey(VK_ESCAPE, 0);
    pump();
    EXPECT_EQ(result, "cancelled");
    // The close box also asks for IDCANCEL.
    result.clear();
    SendMessage(dlg, WM_CLOSE, 0, 0);
    EXPECT_EQ(result, "cancelled");
    DestroyWindow(dlg);
    EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(Dialogs, ItemNumbersAndButtons)
{
    HWND dlg = CreateDialog(nullptr, "ALLCTL", nullptr, AllProc);
    ASSERT_TRUE(dlg);
    const struct {
        const char* text;
        BOOL is_signed;
        BOOL ok;
        UINT value;
    } cases[] = {
        {"42", TRUE, TRUE, 42},        {" -7 ", TRUE, TRUE, (UINT)-7}, {"-7", FALSE, FALSE, 0},
        {"4x", TRUE, FALSE, 0},        {"", TRUE, FALSE, 0},           {"2147483648", TRUE, FALSE, 0},
        {"4294967295", FALSE, TRUE, 4294967295u},
    };
    for (const auto& c : cases) {
        SetDlgItemText(dlg, 101, c.text);
        BOOL ok = 2;
        UINT v = GetDlgItemInt(dlg, 101, &ok, c.is_signed);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    SetDlgItemInt(dlg, 101, (UINT)-5, TRUE);
    char buf[16];
    GetDlgItemText(dlg, 101, buf, sizeof buf);
    EXPECT_STREQ(buf, "-5");
    EXPECT_EQ(GetDlgItemText(dlg, 999, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");
    // Checking one radio button of a group by a click clears the other.
    EXPECT_EQ(IsDlgButtonChecked(dlg, 105), (UINT)BST_CHECKED);
    SendDlgItemMessage(dlg, 106, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 105), (UINT)BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 106), (UINT)BST_CHECKED);
    EXPECT_EQ(LOWORD(SendMessage(dlg, DM_GETDEFID, 0, 0)), IDOK);
    SendMessage(dlg, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(GetWindowLong(GetDlgItem(dlg, IDCANCEL), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLong(GetDlgItem(dlg, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    RECT r = {0, 0, 4, 8};
    MapDialogRect(dlg, &r);
    EXPECT_EQ(r.right, LOWORD(GetDialogBaseUnits()));
    EXPECT_EQ(r.bottom, HIWORD(GetDialogBaseUnits()));
    DestroyWindow(dlg);
}

}  // namespace

}  // namespace dialog_test
