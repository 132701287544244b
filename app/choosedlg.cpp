// choosedlg.cpp: the dialog that steps through several pick candidates
// under one click, selecting each in turn, until OK or a cancel.
#include "app/app.h"
#include "display/display.h"
#include "platform/dialogs.h"
#include "platform/win.h"

#include <cstdio>

enum { CHOOSE_PREV = 101, CHOOSE_NEXT = 102, CHOOSE_TEXT = 103 };

static const ZkDialogItemDef Choose2Items[] = {
    {"static", CHOOSE_TEXT, "", SS_LEFT, 7, 7, 110, 10, 0},
    {"button", CHOOSE_PREV, "Prev", BS_PUSHBUTTON | WS_TABSTOP, 7, 22, 34, 14, 0},
    {"button", CHOOSE_NEXT, "Next", BS_PUSHBUTTON | WS_TABSTOP, 45, 22, 34, 14, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 83, 22, 34, 14, 0},
};
static const ZkDialogItemDef Choose2BakItems[] = {
    {"static", CHOOSE_TEXT, "", SS_LEFT, 7, 7, 170, 12, 0},
    {"button", CHOOSE_PREV, "Prev", BS_PUSHBUTTON | WS_TABSTOP, 7, 24, 54, 20, 0},
    {"button", CHOOSE_NEXT, "Next", BS_PUSHBUTTON | WS_TABSTOP, 65, 24, 54, 20, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 123, 24, 54, 20, 0},
};
static const ZkDialogDef Choose2Dialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, "Choose specific object", 0, 0, 124, 43,
    nullptr, 0, Choose2Items, 4, 0};
static const ZkDialogDef Choose2BakDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, "Choose between multiple objects", 0, 0, 184,
    51, nullptr, 0, Choose2BakItems, 4, 0};

// One dialog at a time: its candidates, the current one and the answer.
static PickCandidate* ChoiceList = nullptr;
static int ChoiceCount = 0;
static int ChoiceCurrent = -1;
static int ChoiceResult = -1;
static HWND ChoiceDialog = nullptr;

static void ShowChoose2Candidate(HWND dlg, int previous)
{
    char text[64];
    snprintf(text, sizeof text, "Object #%d of %d", ChoiceCurrent + 1, ChoiceCount);
    SetDlgItemText(dlg, CHOOSE_TEXT, text);
    if (previous >= 0) DeselectCandidate(&ChoiceList[previous]);
    SelectCandidate(&ChoiceList[ChoiceCurrent]);
    UpdateDisplay();
}

static void CancelChoice(HWND dlg)
{
    if (ChoiceCurrent >= 0) {
        DeselectCandidate(&ChoiceList[ChoiceCurrent]);
        UpdateDisplay();
    }
    ChoiceCurrent = -1;
    ChoiceResult = -1;
    DestroyWindow(dlg);
}

static INT_PTR Choose2Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        CenterWindow(dlg);
        ShowChoose2Candidate(dlg, -1);
        return TRUE;
    case WM_COMMAND: {
        const int previous = ChoiceCurrent;
        switch (LOWORD(wp)) {
        case IDOK:
            ChoiceResult = ChoiceCurrent;
            DestroyWindow(dlg);
            return TRUE;
        case IDCANCEL:
            CancelChoice(dlg);
            return TRUE;
        case CHOOSE_PREV:
            ChoiceCurrent = (ChoiceCurrent + ChoiceCount - 1) % ChoiceCount;
            ShowChoose2Candidate(dlg, previous);
            return TRUE;
        case CHOOSE_NEXT:
            ChoiceCurrent = (ChoiceCurrent + 1) % ChoiceCount;
            ShowChoose2Candidate(dlg, previous);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CLOSE:
        CancelChoice(dlg);
        return TRUE;
    case WM_DESTROY:
        // Wakes the choice loop, which may be waiting for the next message.
        if (dlg == ChoiceDialog) ChoiceDialog = nullptr;
        PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
        return FALSE;
    }
    return FALSE;
}

int Choose2ObjectDialog(PickCandidate* candidates, int count)
{
    if (!candidates || count < 1 || ChoiceDialog) return -1;
    ChoiceList = candidates;
    ChoiceCount = count;
    ChoiceCurrent = 0;
    ChoiceResult = -1;
    const bool wide = GetSystemMetrics(SM_CXSCREEN) >= 800;
    const char* name = wide ? "Choose2ObjectBak" : "Choose2Object";
    ZkRegisterDialogResource(name, wide ? &Choose2BakDialog : &Choose2Dialog);
    CommandDepth++;
    ChoiceDialog = CreateDialog(AppInstance, name, MainWindow, Choose2Proc);
    while (ChoiceDialog) {
        WaitMessage();
        MSG msg;
        while (ChoiceDialog && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage((int)msg.wParam);
                CancelChoice(ChoiceDialog);
            } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
                CancelChoice(ChoiceDialog);
            } else if (!IsDialogMessage(ChoiceDialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }
    CommandDepth--;
    ChoiceList = nullptr;
    return ChoiceResult;
}
