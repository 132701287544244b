// The standard controls through their messages: list boxes (sorted,
// multiple selection, owner-drawn), edits, combo boxes with an edit, up-down
// controls and what each tells its parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/win.h"

namespace controls_test {

namespace {

std::vector<std::string> heard;     // "id:code" of WM_COMMAND notifications
std::vector<UINT> drawn_states;     // itemState of each WM_DRAWITEM, by item
std::vector<int> drawn_items;
int delta_refused_at = 1 << 30;     // UDN_DELTAPOS refused once the position reaches this

LRESULT ParentProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_COMMAND:
        heard.push_back(std::to_string(LOWORD(wp)) + ":" + std::to_string(HIWORD(wp)));
        return 0;
    case WM_MEASUREITEM:
        ((MEASUREITEMSTRUCT*)lp)->itemHeight = 21;
        return TRUE;
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT* d = (const DRAWITEMSTRUCT*)lp;
        drawn_items.push_back((int)d->itemID);
        drawn_states.push_back(d->itemState);
        return TRUE;
    }
    case WM_NOTIFY: {
        const NMUPDOWN* n = (const NMUPDOWN*)lp;
        if (n->hdr.code == UDN_DELTAPOS) {
            heard.push_back("delta " + std::to_string(n->iPos) + "+" + std::to_string(n->iDelta));
            return n->iPos >= delta_refused_at;
        }
        return 0;
    }
    case WM_VSCROLL:
        if (LOWORD(wp) == SB_THUMBPOSITION) heard.push_back("vscroll " + std::to_string((short)HIWORD(wp)));
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

struct Controls : ::testing::Test {
    HWND parent = nullptr;
    void SetUp() override
    {
        ZkAutoReset();
        heard.clear();
        drawn_states.clear();
        drawn_items.clear();
        delta_refused_at = 1 << 30;
        WNDCLASS wc = {};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "Parent";
        RegisterClass(&wc);
        parent = CreateWindowEx(0, "Parent", "p", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr,
                                nullptr, nullptr);
        ZkAutoPump();
    }
    // The controls go with their parent, and with them what they hold.
    void TearDown() override
    {
        if (IsWindow(parent)) DestroyWindow(parent);
    }
    HWND Make(const char* cls, DWORD style, int id, int w = 120, int h = 100, const char* text = nullptr)
    {
        return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, parent,
                              (HMENU)(uintptr_t)id, nullptr, nullptr);
    }
};

std::string Text(HWND lb, int i)
{
    char buf[64] = "";
    SendMessage(lb, LB_GETTEXT, (WPARAM)i, (LPARAM)buf);
    return buf;
}

TEST_F(Controls, SortedListFindsWithoutCaseAndReportsErrors)
{
    HWND lb = Make("LISTBOX", LBS_SORT | LBS_NOTIFY, 7);
    ASSERT_TRUE(lb);
    for (const char* s : {"walls", "Roof", "default", "Attic"}) SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)s);
    EXPECT_EQ(Text(lb, 0), "Attic");
    EXPECT_EQ(Text(lb, 1), "default");
    EXPECT_EQ(Text(lb, 3), "walls");
    const struct {
        UINT msg;
        WPARAM start;
        const char* s;
        LRESULT want;
    } finds[] = {
        {LB_FINDSTRING, (WPARAM)-1, "ro", 2},       {LB_FINDSTRING, 2, "", 3},
        {LB_FINDSTRINGEXACT, (WPARAM)-1, "ROOF", 2}, {LB_FINDSTRINGEXACT, (WPARAM)-1, "Ro", LB_ERR},
        {LB_FINDSTRING, 3, "a", 0},                  // searching wraps past the end
    };
    for (const auto& f : finds) EXPECT_EQ(SendMessage(lb, f.msg, f.start, (LPARAM)f.s), f.want) << f.s;
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 4, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_SETSEL, TRUE, 0), LB_ERR);  // single selection
    EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)"w"), 3);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);
    // Messages change the selection silently; only a person's choice is heard.
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
    SendMessage(lb, LB_SETITEMDATA, 1, (LPARAM)77);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 1, 0), 77);
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(Controls, ClicksAndKeysInAListNotify)
{
    HWND lb = Make("ListBox", LBS_NOTIFY, 7);
    for (const char* s : {"a", "b", "c"}) SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)s);
    RECT r;
    SendMessage(lb, LB_GETITEMRECT, 1, (LPARAM)&r);
    ZkAutoClick(lb, r.left + 2, r.top + 2, ZK_LEFT, 0);
    ZkAutoPump();
    EXPECT_EQ(GetFocus(), lb);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
    ZkAutoKey(VK_DOWN, 0);
    ZkAutoPump();
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
    ZkAutoDoubleClick(lb, r.left + 2, r.top + 2, ZK_LEFT, 0);
    ZkAutoPump();
    std::vector<std::string> want = {"7:4", "7:1", "7:1", "7:1", "7:2"};  // focus, 3 changes, double click
    EXPECT_EQ(heard, want);
}

TEST_F(Controls, MultipleSelection)
{
    HWND lb = Make("listbox", LBS_MULTIPLESEL, 8);
    for (const char* s : {"a", "b", "c", "d"}) SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)s);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 1, 0), LB_ERR);
    SendMessage(lb, LB_SETSEL, TRUE, 3);
    SendMessage(lb, LB_SETSEL, TRUE, 1);
    int items[4] = {};
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 2);
    ASSERT_EQ(SendMessage(lb, LB_GETSELITEMS, 4, (LPARAM)items), 2);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[1], 3);
    SendMessage(lb, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 0);
    // A click toggles one item.
    RECT r;
    SendMessage(lb, LB_GETITEMRECT, 2, (LPARAM)&r);
    ZkAutoClick(lb, r.left + 2, r.top + 2, ZK_LEFT, 0);
    ZkAutoClick(lb, r.left + 2, r.top + 40, ZK_LEFT, 0);
    ZkAutoPump();
    EXPECT_EQ(SendMessage(lb, LB_GETSEL, 2, 0), 1);
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 1);
    // No LBS_NOTIFY: nothing is heard.
    EXPECT_TRUE(heard.empty());
}

// An owner-drawn list asks its parent for the height once and has each
// item drawn, with the selected and focused states.
TEST_F(Controls, OwnerDrawnList)
{
    ZkAutoSetPaintsWait(FALSE);  // the list's paint, with its item drawing, comes from the queue
    HWND lb = Make("ListBox", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY, 9, 120, 100);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 21);
    for (const char* s : {"red", "green", "blue"}) SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)s);
    RECT r;
    SendMessage(lb, LB_GETITEMRECT, 1, (LPARAM)&r);
    EXPECT_EQ(r.bottom - r.top, 21);
    ZkAutoClick(lb, 5, r.top + 3, ZK_LEFT, 0);
    ZkAutoPump();
    ASSERT_EQ(drawn_items.size(), 3u);
    EXPECT_EQ(drawn_states[0], 0u);
    EXPECT_EQ(drawn_states[1], (UINT)(ODS_SELECTED | ODS_FOCUS));
    EXPECT_EQ(drawn_states[2], 0u);
    EXPECT_EQ(Text(lb, 2), "blue");
    // Without LBS_HASSTRINGS the item is its data.
    HWND raw = Make("ListBox", LBS_OWNERDRAWFIXED, 10);
    SendMessage(raw, LB_ADDSTRING, 0, (LPARAM)0x1234);
    EXPECT_EQ(SendMessage(raw, LB_GETITEMDATA, 0, 0), 0x1234);
}

TEST_F(Controls, EditLimitsNumbersAndChanges)
{
    HWND e = Make("Edit", ES_NUMBER | WS_TABSTOP, 11, 120, 20, "12");
    char buf[32];
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "12");
    SendMessage(e, EM_LIMITTEXT, 4, 0);
    SetFocus(e);
    SendMessage(e, EM_SETSEL, 2, 2);
    heard.clear();
    ZkAutoTypeText("3a45");
    ZkAutoPump();
    GetWindowText(e, buf, sizeof buf);
    // 'a' is refused by the number field, '5' by the limit.
    EXPECT_STREQ(buf, "1234");
    std::vector<std::string> want = {"11:1024", "11:768", "11:1024", "11:768", "11:1281"};
    EXPECT_EQ(heard, want);  // update and change per accepted key, then max text
    EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
    // Backspace, selection replacement, undo.
    ZkAutoKey(VK_BACK, 0);
    ZkAutoPump();
    SendMessage(e, EM_SETSEL, 0, 1);
    SendMessage(e, EM_REPLACESEL, TRUE, (LPARAM)"9");
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "923");
    SendMessage(e, EM_UNDO, 0, 0);
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "123");
    DWORD a = 0, b = 0;
    SendMessage(e, EM_SETSEL, 1, -1);
    SendMessage(e, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 3u);
    // Copy and paste through the clipboard.
    SendMessage(e, WM_COPY, 0, 0);
    HWND e2 = Make("Edit", 0, 12, 120, 20);
    SendMessage(e2, WM_PASTE, 0, 0);
    GetWindowText(e2, buf, sizeof buf);
    EXPECT_STREQ(buf, "23");
    // Setting the text of a single-line edit reports a change too.
    heard.clear();
    SetWindowText(e2, "x");
    EXPECT_EQ(heard, (std::vector<std::string>{"12:1024", "12:768"}));
}

TEST_F(Controls, ComboWithEditAndDropDown)
{
    HWND cb = Make("ComboBox", CBS_DROPDOWN | CBS_SORT, 20, 120, 100);
    ASSERT_TRUE(cb);
    RECT r;
    GetWindowRect(cb, &r);
    EXPECT_LT(r.bottom - r.top, 40);  // the template height is the open list's
    for (const char* s : {"m", "cm", "mm"}) SendMessage(cb, CB_ADDSTRING, 0, (LPARAM)s);
    char buf[16];
    SendMessage(cb, CB_GETLBTEXT, 0, (LPARAM)buf);
    EXPECT_STREQ(buf, "cm");
    SendMessage(cb, CB_SETCURSEL, 2, 0);
    GetWindowText(cb, buf, sizeof buf);
    EXPECT_STREQ(buf, "mm");
    // Typing into the edit part is heard as an edit change of the combo.
    heard.clear();
    SetFocus(cb);
    ZkAutoTypeText("k");
    ZkAutoPump();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "20:5"), heard.end());
    // Opening and choosing with keys.
    heard.clear();
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(heard, (std::vector<std::string>{"20:7"}));
    SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(cb, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"CM"), 0);
    DestroyWindow(cb);
    EXPECT_EQ(ZkAutoFindWindow("ComboLBox", nullptr), nullptr);  // its list goes with it
}

TEST_F(Controls, UpDownStepsClampsAndCanBeRefused)
{
    HWND e = Make("Edit", 0, 30, 60, 20, "");
    HWND ud = Make(UPDOWN_CLASS, UDS_SETBUDDYINT, 31, 12, 20);
    SendMessage(ud, UDM_SETBUDDY, (WPARAM)e, 0);
    EXPECT_EQ(SendMessage(ud, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));  // from 100 down to 0
    SendMessage(ud, UDM_SETRANGE32, (WPARAM)-2, 2);
    SendMessage(ud, UDM_SETPOS32, 0, 1);
    char buf[16];
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "1");
    heard.clear();
    ZkAutoClick(ud, 3, 2, ZK_LEFT, 0);   // up: 2
    ZkAutoClick(ud, 3, 2, ZK_LEFT, 0);   // up at the top: stays 2
    ZkAutoPump();
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 2);
    std::vector<std::string> steps;
    for (const std::string& s : heard)
        if (s.rfind("delta", 0) == 0 || s.rfind("vscroll", 0) == 0) steps.push_back(s);
    std::vector<std::string> want = {"delta 1+1", "vscroll 2", "delta 2+1", "vscroll 2"};
    EXPECT_EQ(steps, want);
    // The parent may refuse a change.
    delta_refused_at = 2;
    ZkAutoClick(ud, 3, 18, ZK_LEFT, 0);
    ZkAutoPump();
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 2);
    // A buddy text that is no number is reported by UDM_GETPOS.
    SetWindowText(e, "abc");
    EXPECT_EQ(HIWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 1);
    // Held down, the step grows with the acceleration table.
    delta_refused_at = 1 << 30;
    UDACCEL acc[] = {{0, 1}, {2, 5}};
    SendMessage(ud, UDM_SETACCEL, 2, (LPARAM)acc);
    SendMessage(ud, UDM_SETRANGE32, 0, 1000);
    SendMessage(ud, UDM_SETPOS32, 0, 0);
    heard.clear();
    ZkAutoMouseDown(ud, 3, 2, ZK_LEFT, 0);
    ZkAutoPump();
    for (int t = 0; t < 30; ++t) {
        ZkAutoAdvanceClock(100);
        ZkAutoPump();
    }
    ZkAutoMouseUp(ud, 3, 2, ZK_LEFT, 0);
    ZkAutoPump();
    int pos = (int)SendMessage(ud, UDM_GETPOS32, 0, 0);
    EXPECT_GT(pos, 20);
    EXPECT_NE(std::find(heard.begin(), heard.end(), "delta " + std::to_string(pos - 5) + "+5"), heard.end());
}

// A list with a vertical scroll bar draws it at its right edge once the
// items do not fit, and scrolls by its arrows, its track and its thumb.
TEST_F(Controls, ListScrollBar)
{
    HWND lb = Make("ListBox", WS_VSCROLL | WS_BORDER, 50, 120, 82);
    RECT rc;
    GetClientRect(lb, &rc);
    EXPECT_EQ(rc.right, 118);  // the bar is drawn inside the border
    int page = rc.bottom / (int)SendMessage(lb, LB_GETITEMHEIGHT, 0, 0);
    for (int i = 0; i < 20; ++i) SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)std::to_string(i).c_str());
    RECT item;
    SendMessage(lb, LB_GETITEMRECT, 0, (LPARAM)&item);
    EXPECT_EQ(item.right, 118 - 16 - 1);  // items leave room for the bar
    int x = 118 - 9;
    // The thumb starts just below the up arrow: dragged to the end.
    ZkAutoDrag(lb, x, 16 + 3, x, rc.bottom + 30, ZK_LEFT, 4, 0);
    ZkAutoPump();
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 20 - page);
    ZkAutoClick(lb, x, rc.bottom - 5, ZK_LEFT, 0);  // down arrow at the end: nothing
    ZkAutoClick(lb, x, 5, ZK_LEFT, 0);              // up arrow
    ZkAutoPump();
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 19 - page);
    ZkAutoClick(lb, x, 16 + 3, ZK_LEFT, 0);         // the track above the thumb: a page
    ZkAutoPump();
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 19 - 2 * page);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);  // scrolling chooses nothing
}

// A window's own scroll bar: drawn beside the client area with its thumb
// at the position; its arrows, track and thumb send the scroll codes.
uint32_t Rgb(COLORREF c) { return ((uint32_t)GetRValue(c) << 16) | ((uint32_t)GetGValue(c) << 8) | GetBValue(c); }

std::vector<std::string> scrolls;

LRESULT ScrolledProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_VSCROLL && LOWORD(wp) != SB_ENDSCROLL) {
        scrolls.push_back(std::to_string(LOWORD(wp)) + ":" + std::to_string((short)HIWORD(wp)));
        if (LOWORD(wp) == SB_THUMBPOSITION) SetScrollPos(h, SB_VERT, (short)HIWORD(wp), TRUE);
    }
    return DefWindowProc(h, m, wp, lp);
}

TEST_F(Controls, WindowScrollBar)
{
    WNDCLASS wc = {};
    wc.lpfnWndProc = ScrolledProc;
    wc.lpszClassName = "Scrolled";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, "Scrolled", "s", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 100, 100, 200, 216, nullptr,
                            nullptr, nullptr, nullptr);
    SetScrollRange(w, SB_VERT, 0, 100, FALSE);
    ZkAutoPump();
    // The bar is the 16 pixels right of the client area: 200 - 16 = 184.
    auto px = [&](int x, int y) {
        ZkSurface* s = ZkAutoCapture(w, TRUE);
        uint32_t v = ZkAutoPixel(s, x, y);
        ZkAutoFreeSurface(s);
        return v;
    };
    COLORREF f = GetSysColor(COLOR_BTNFACE), hl = GetSysColor(COLOR_BTNHIGHLIGHT);
    uint32_t face = Rgb(f);
    uint32_t track = Rgb(RGB((GetRValue(f) + GetRValue(hl)) / 2, (GetGValue(f) + GetGValue(hl)) / 2,
                             (GetBValue(f) + GetBValue(hl)) / 2));
    EXPECT_EQ(px(192, 16 + 8), face);       // the thumb below the up arrow at position 0
    EXPECT_EQ(px(192, 108), track);
    SetScrollPos(w, SB_VERT, 50, TRUE);     // the track is 216 - 48 = 168 long: thumb at 16 + 84
    EXPECT_EQ(px(192, 16 + 8), track);
    EXPECT_EQ(px(192, 100 + 8), face);
    scrolls.clear();
    ZkAutoClick(nullptr, 300 - 8, 100 + 5, ZK_LEFT, 0);        // up arrow
    ZkAutoClick(nullptr, 300 - 8, 100 + 216 - 5, ZK_LEFT, 0);  // down arrow
    ZkAutoClick(nullptr, 300 - 8, 100 + 40, ZK_LEFT, 0);       // track above the thumb
    ZkAutoClick(nullptr, 300 - 8, 100 + 180, ZK_LEFT, 0);      // track below it
    // The thumb dragged 84 pixels down: to the end of the range.
    ZkAutoDrag(nullptr, 300 - 8, 100 + 108, 300 - 8, 100 + 108 + 84, ZK_LEFT, 2, 0);
    ZkAutoPump();
    std::vector<std::string> want = {"0:0", "1:0", "2:0", "3:0", "5:75", "5:100", "4:100"};
    EXPECT_EQ(scrolls, want);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 100);
}

// Up and Down in the buddy step an up-down control with arrow keys.
TEST_F(Controls, ArrowKeysInTheBuddy)
{
    HWND e = Make("Edit", WS_TABSTOP, 40, 60, 20, "5");
    HWND ud = Make(UPDOWN_CLASS, UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_AUTOBUDDY, 41, 12, 20);
    EXPECT_EQ((HWND)SendMessage(ud, UDM_GETBUDDY, 0, 0), e);
    SendMessage(ud, UDM_SETRANGE32, 0, 9);
    SetFocus(e);
    for (int k = 0; k < 6; ++k) ZkAutoKey(VK_UP, 0);
    ZkAutoKey(VK_DOWN, 0);
    ZkAutoPump();
    char buf[8];
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "8");  // 5 up to the top (9), then one down
}

// A window procedure still finds its record (extra bytes, user data) while
// it handles WM_DESTROY and WM_NCDESTROY: controls free their state there.
TEST_F(Controls, WindowDataIsReadableWhileDestroyed)
{
    static LONG_PTR seen_destroy, seen_ncdestroy, seen_user;
    WNDCLASS wc = {};
    wc.cbWndExtra = 16;
    wc.lpszClassName = "Holder";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_DESTROY) {
            seen_destroy = GetWindowLongPtr(h, 8);
            seen_user = GetWindowLongPtr(h, GWLP_USERDATA);
        }
        if (m == WM_NCDESTROY) seen_ncdestroy = GetWindowLongPtr(h, 8);
        return DefWindowProc(h, m, wp, lp);
    };
    ASSERT_TRUE(RegisterClass(&wc));
    HWND h = CreateWindowEx(0, "Holder", "", WS_CHILD, 0, 0, 5, 5, parent, nullptr, nullptr, nullptr);
    SetWindowLongPtr(h, 8, (LONG_PTR)0x1122334455667788LL);
    SetWindowLongPtr(h, GWLP_USERDATA, 99);
    DestroyWindow(parent);  // the child is destroyed with its parent
    EXPECT_EQ(seen_destroy, (LONG_PTR)0x1122334455667788LL);
    EXPECT_EQ(seen_ncdestroy, (LONG_PTR)0x1122334455667788LL);
    EXPECT_EQ(seen_user, 99);
    EXPECT_EQ(GetWindowLongPtr(h, 8), 0);  // gone afterwards
}


// What the controls draw: the chosen radio button's dot, the selected row
// in the highlight colour, the check mark; the group box leaves the
// buttons inside it visible.
TEST(ControlPaint, StatesShowInPixels)
{
    ZkAutoReset();
    static const ZkDialogItemDef items[] = {
        {"static", IDC_STATIC, "&Name:", SS_LEFT, 4, 6, 40, 10, 0},
        {"edit", 101, "Box 7", WS_BORDER | WS_TABSTOP, 50, 4, 80, 12, 0},
        {"edit", 102, "3", WS_BORDER | WS_TABSTOP | ES_NUMBER, 50, 20, 40, 12, 0},
        {"msctls_updown32", 103, nullptr, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 10, 12, 0},
        {"button", 104, "&Uniform", BS_AUTOCHECKBOX | WS_TABSTOP, 4, 36, 80, 10, 0},
        {"button", IDC_STATIC, "Kind", BS_GROUPBOX, 4, 48, 90, 30, 0},
        {"button", 105, "Lines", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 8, 60, 40, 10, 0},
        {"button", 106, "Faces", BS_AUTORADIOBUTTON, 50, 60, 40, 10, 0},
        {"listbox", 107, nullptr, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 50, 82, 80, 40, 0},
        {"combobox", 109, nullptr, CBS_DROPDOWNLIST | WS_TABSTOP, 50, 130, 80, 60, 0},
        {"scrollbar", 110, nullptr, SBS_HORZ | WS_TABSTOP, 50, 150, 80, 10, 0},
        {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 170, 40, 14, 0},
        {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 90, 170, 40, 14, 0},
    };
    static const ZkDialogDef d = {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, "Look", 0, 0, 140, 190, nullptr, 0, items, 13, 0};
    ZkRegisterDialogResource("LOOK", &d);
    HWND dlg = CreateDialog(nullptr, "LOOK", nullptr, [](HWND h, UINT m, WPARAM, LPARAM) -> INT_PTR {
        if (m == WM_INITDIALOG) {
            for (const char* s : {"Default", "Walls", "Roof"}) SendDlgItemMessage(h, 107, LB_ADDSTRING, 0, (LPARAM)s);
            SendDlgItemMessage(h, 107, LB_SETCURSEL, 1, 0);
            SendDlgItemMessage(h, 109, CB_ADDSTRING, 0, (LPARAM)"cm");
            SendDlgItemMessage(h, 109, CB_SETCURSEL, 0, 0);
            CheckDlgButton(h, 104, 1); CheckDlgButton(h, 106, 1);
            return TRUE;
        }
        return FALSE; });
    ZkAutoPump();
    auto pixel = [&](int id, int x, int y_from_middle) {
        HWND c = GetDlgItem(dlg, id);
        RECT r;
        GetClientRect(c, &r);
        ZkSurface* s = ZkAutoCapture(c, FALSE);
        uint32_t p = ZkAutoPixel(s, x < 0 ? r.right + x : x, r.bottom / 2 + y_from_middle);
        ZkAutoFreeSurface(s);
        return p;
    };
    uint32_t text = Rgb(GetSysColor(COLOR_BTNTEXT)), window = Rgb(GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(pixel(106, 6, 0), text);    // chosen: the dot
    EXPECT_EQ(pixel(105, 6, 0), window);  // not chosen: empty
    int row = (int)SendDlgItemMessage(dlg, 107, LB_GETITEMHEIGHT, 0, 0);
    RECT lr;
    GetClientRect(GetDlgItem(dlg, 107), &lr);
    EXPECT_EQ(pixel(107, -25, 1 + row + row / 2 - lr.bottom / 2), Rgb(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(pixel(107, -25, 1 + row / 2 - lr.bottom / 2), window);
    // The check mark's stroke crosses the box's middle column.
    bool mark = false;
    for (int y = -4; y <= 4; ++y) mark |= pixel(104, 6, y) == text;
    EXPECT_TRUE(mark);
    DestroyWindow(dlg);
}

}  // namespace

}  // namespace controls_test
