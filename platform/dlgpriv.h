// dlgpriv.h: how dialogs, the standard controls and the common dialogs
// meet. Private to platform/.
#pragma once
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/gdi.h"

// What kind of standard control a window is.
enum ZkCtlKind {
    ZK_CTL_OTHER = 0,
    ZK_CTL_STATIC,
    ZK_CTL_BUTTON,
    ZK_CTL_EDIT,
    ZK_CTL_LISTBOX,
    ZK_CTL_COMBOBOX,
    ZK_CTL_SCROLLBAR,
    ZK_CTL_UPDOWN,
};
ZkCtlKind ZkControlKind(HWND hwnd);

// The font controls and dialogs use when none was set (not to be deleted).
HFONT ZkDialogFont(void);

// ---- acting on a control as a person would ----

// Selects the items of a list box (one for a single-selection list) and
// notifies the parent as a click would; false for a bad index.
bool ZkListUserSelect(HWND lb, const std::vector<int>& indices);
// Chooses a combo box item as a click in its list would.
bool ZkComboUserSelect(HWND cb, int index);
// Replaces an edit control's text as typed keys would (an edit that
// refuses a character, as a number field does, leaves it out).
void ZkEditUserType(HWND edit, const std::string& text);
// The edit child of a combo box, null for a drop-down list.
HWND ZkComboEdit(HWND cb);
// One press of an up-down control's arrows: delta positions, notified as
// a click.
void ZkUpDownUserStep(HWND ud, int delta);
// A scroll-bar control moved by its user to pos (thumb dragged there).
void ZkScrollUserSet(HWND sb, int pos);
// Range and position of a scroll-bar or up-down control.
void ZkRangeOf(HWND ctl, int* min, int* max, int* pos);

// ---- headless prompts ----

// Reads the answer line of a prompt of that kind (standard input, or an
// automation answer); false at the end of input or, under automation,
// when none was queued (then the fault is reported).
bool ZkPromptLine(const char* kind, const std::string& what, std::string* line);
// Reports a refused answer: printed headless, a fault under automation.
void ZkPromptRefused(const std::string& why);
