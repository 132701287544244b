// zk_pending.cpp: toolbox routines that other folders call before they are
// built. Each reports itself and returns its failure value.
#include "app/app.h"
#include "toolbox/toolbox.h"

intptr_t EditButtonDlgProc(HWND, UINT, WPARAM, LPARAM)
{
    ZK_PENDING("EditButtonDlgProc");
    return 0;
}
