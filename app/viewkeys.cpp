// viewkeys.cpp: the keys of the main window that change the active view:
// Home and End step through the view undo, the page keys zoom, walk or
// change the lens, the arrows turn, pan or roll the view, Ctrl with 1, 2,
// 5, 6 and P set the viewplane and the projection, and F3 to F7 run the
// line-drawing tests. Every view change ends with a regeneration.
#include "app/app.h"
#include "display/display.h"
#include "platform/win.h"

void ProcessViewKey(int key, int ctrl, int shift)
{
    Viewport* vp = ActiveViewport;
    if (!vp) return;
    switch (key) {
    case VK_F3: MakeTestLines(); return;
    case VK_F4: TimeNewBresenham(); return;
    case VK_F5: TimeOldBresenham(); return;
    case VK_F6: TimeGdiLines(); return;
    case VK_F7: TimeDDALine(); return;
    case VK_HOME: TryUndoView(vp); break;
    case VK_END: TryRedoView(vp); break;
    case VK_PRIOR:
    case VK_NEXT: {
        bool up = key == VK_PRIOR;
        if (ctrl && !shift)
            WalkView(vp, up ? WalkForward : WalkBackward);
        else if (shift && !ctrl)
            up ? ZoomLensIn(vp) : ZoomLensOut(vp);
        else
            ZoomByFactor(vp, up ? ZoomInFactor : ZoomOutFactor);
        break;
    }
    case VK_LEFT:
    case VK_RIGHT:
        if (ctrl && !shift)
            PanView(vp, key);
        else if (shift && !ctrl)
            RollView(vp, key);
        else if (!ctrl)
            RotateView(vp, key);
        break;  // Ctrl and Shift together: only the regeneration
    case VK_UP:
    case VK_DOWN:
        if (ctrl)
            PanView(vp, key);
        else
            RotateView(vp, key);
        break;
    case '1':
        if (!ctrl) return;
        vp->viewplanesize = 0.12;
        break;
    case '2':
        if (!ctrl) return;
        vp->viewplanesize *= shift ? 0.9 : 1.1;
        break;
    case '5':
        if (!ctrl) return;
        vp->clipdist += 10.0;
        break;
    case '6':
        if (!ctrl) return;
        vp->clipdist -= 10.0;
        break;
    case 'P':
        if (!ctrl) return;
        ToggleProjection(vp);
        break;
    default:
        return;
    }
    RegenViewport(vp);
}
