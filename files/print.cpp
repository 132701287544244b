// print.cpp: "Print" and "PrintSetup": the wireframe of the active
// viewport, or of every viewport laid out on the page as on the screen,
// drawn with black pens straight onto the printer's device context, one
// page for each copy. The settings the dialogs return are kept for the
// next dialog.
#include <initializer_list>

#include "app/app.h"
#include "display/display.h"
#include "files/files.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/win.h"

// Runs the print dialogs and draws the chosen views on paper. PrintCommand gets a device context
// from PrintDlg, opens one document and calls PrintPage once for each copy; PrintPage works out
// the page areas and PrintViewport fills each one through a temporary Viewport. The two commands
// share the handles in PrinterSetupBlocks, passing them in and storing what comes back. While a
// page is drawn, PickDotSize, PointStyle and PrintOutputActive hold print values, so PrintPage
// must put them back before the screen is drawn again. PrintAllViewports remembers the choice of
// the last page and sets the starting range button of the next dialog.
int PrintAllViewports;
// Global memory handles: [0] is the DEVMODE, [1] the DEVNAMES. Both start null, which makes
// PrintDlg begin with the default printer.
HGLOBAL PrinterSetupBlocks[2];

// The program's print dialog: the file printer's settings with the print
// quality and printing to another file, the copies and collation, the
// range buttons relabelled for viewports with the (unused) page range,
// and the set-up and help buttons.
static const ZkDialogItemDef print_items[] = {
    {"static", IDC_STATIC, "File:", 0, 8, 10, 40, 10, 0},
    {"edit", zk_prn_file, nullptr, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 8, 180, 12, 0},
    {"static", IDC_STATIC, "Dpi:", 0, 8, 26, 40, 10, 0},
    {"edit", zk_prn_dpi, nullptr, WS_BORDER | WS_TABSTOP, 50, 24, 40, 12, 0},
    {"static", IDC_STATIC, "Print &Quality:", 0, 100, 26, 56, 10, 0},
    {"combobox", cmb1, nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 158, 24, 72, 60, 0},
    {"button", chx1, "Print to Fi&le", BS_AUTOCHECKBOX | WS_TABSTOP, 8, 42, 100, 10, 0},
    {"static", IDC_STATIC, "&Copies:", 0, 8, 58, 40, 10, 0},
    {"edit", edt3, nullptr, WS_BORDER | WS_TABSTOP, 50, 56, 40, 12, 0},
    {"button", chx2, "C&ollate Copies", BS_AUTOCHECKBOX | WS_TABSTOP, 100, 58, 100, 10, 0},
    {"button", rad1, "Print Active Viewport", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 8, 76,
     120, 10, 0},
    {"button", rad2, "Print All Viewports", BS_AUTORADIOBUTTON, 8, 88, 120, 10, 0},
    {"button", rad3, "&Pages", BS_AUTORADIOBUTTON, 8, 100, 50, 10, 0},
    {"static", IDC_STATIC, "&From:", 0, 60, 100, 24, 10, 0},
    {"edit", edt1, nullptr, WS_BORDER | WS_TABSTOP | WS_GROUP, 86, 98, 30, 12, 0},
    {"static", IDC_STATIC, "&To:", 0, 124, 100, 16, 10, 0},
    {"edit", edt2, nullptr, WS_BORDER | WS_TABSTOP, 142, 98, 30, 12, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 8, 120, 50, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 66, 120, 50, 14, 0},
    {"button", psh1, "&Setup...", BS_PUSHBUTTON | WS_TABSTOP, 124, 120, 50, 14, 0},
    {"button", pshHelp, "&Help", BS_PUSHBUTTON | WS_TABSTOP, 182, 120, 50, 14, 0},
};
// PrintDlg finds its controls by the standard ids, so a changed template must keep them. rad2 is
// the standard Selection button, which is why "Print All Viewports" comes back as PD_SELECTION.
static const ZkDialogDef print_dialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "Print", 0, 0, 240, 142, nullptr, 0,
    print_items, int(sizeof print_items / sizeof print_items[0]), 0};

// The print dialog's help button: the help on "Print".
static UINT_PTR PrintHook(HWND, UINT msg, WPARAM wp, LPARAM)
{
    // Returning 0 leaves the message to the common dialog's own handling; 1 says it has been dealt
    // with.
    if (msg != WM_COMMAND || LOWORD(wp) != pshHelp)
        return 0;
    HelpCommand();
    return 1;
}

// Hands the dialog's settings blocks to the kept ones.
static void KeepPrinterSettings(const PRINTDLG& pd)
{
    PrinterSetupBlocks[0] = pd.hDevMode;
    PrinterSetupBlocks[1] = pd.hDevNames;
}

// GDI calls this while the job is being produced; FALSE cancels the job. Pumping the waiting
// messages keeps the windows repainting during a long print. PrintCommand disables the main window
// first, so that its user cannot start a command in the middle of a page.
BOOL PrintAbortProc(HDC, int error)
{
    // Only the low 16 bits are tested: an error of -4 gives 0xFFFC and ends the job, 0 goes on.
    if (error & 0xFFFF)
        return FALSE;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return TRUE;
}

// Uses whatever pen is selected into hdc; LineTo leaves the end pixel itself undrawn.
static void Segment(HDC hdc, const ScreenSegment& s)
{
    MoveToEx(hdc, s.x0, s.y0, nullptr);
    LineTo(hdc, s.x1, s.y1);
}

// Draws the grid of an output view whose hdc and matrices are already set. The grid is built for
// this call and freed at its end, even when neither the lines nor the axes are shown; if it cannot
// be built, nothing is drawn.
void PrintViewportGrid(Viewport* copy, HGDIOBJ thin, HGDIOBJ thick)
{
    if (!BuildViewportGrid(copy))
        return;
    // The sign is shared state, so it is changed just for this projection. Left at -1, it would
    // carry over into later projections that use it.
    ScreenYSign = -1.0;
    ProjectViewportGrid(copy);
    ResetScreenYSign();
    HDC hdc = copy->hdc;
    if (copy->showgrid) {
        SelectObject(hdc, thin);
        for (int i = 0; i < copy->numthinsegs; i++)
            Segment(hdc, copy->thinsegs[i]);
        SelectObject(hdc, thick);
        for (int i = 0; i < copy->nummajorsegs; i++)
            Segment(hdc, copy->majorsegs[i]);
    }
    // The axes have their own switch and print even with the grid lines off.
    if (copy->showgridaxes) {
        SelectObject(hdc, thick);
        if (copy->xaxisvisible == 1)
            Segment(hdc, copy->xaxisseg);
        if (copy->yaxisvisible == 1)
            Segment(hdc, copy->yaxisseg);
    }
    FreeViewportGrid(copy);
}

// PrintCommand creates these once for the whole job and deletes them afterwards; the drawing
// functions only select them.
struct PrintPens {
    HPEN thin, thick, mesh, curve, point;
};

// One viewport drawn in the page area (device pixels), clipped to it.
static void PrintViewport(Viewport* vp, HDC hdc, const RECT& area, const PrintPens& pens)
{
    // The page's size, offsets and matrices go into this copy. If it cannot be set up, the area
    // stays blank.
    Viewport copy;
    if (!SetUpOutputView(&copy, vp, hdc, area.right - area.left, area.bottom - area.top))
        return;
    // Centred on the middle of the area.
    copy.xoff += area.left;
    // The set-up was given just a width and a height, so the area's corner has to be added to its
    // offsets.
    copy.yoff += area.top;
    copy.portrect[0] = copy.cliprect[0] = area.left;
    copy.portrect[1] = copy.cliprect[1] = area.top;
    // These bounds are inclusive: an area from 0 to 2400 ends at pixel 2399.
    copy.portrect[2] = copy.cliprect[2] = area.right - 1;
    copy.portrect[3] = copy.cliprect[3] = area.bottom - 1;
    ComputeViewMatrices(&copy);
    // GDI itself leaves out the right and bottom edges, so the area goes in without the -1.
    IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
    PrintViewportGrid(&copy, pens.thin, pens.thick);
    const int mesh_class = FindClassByName("Mesh");
    for (Header* h = FirstHeader; h; h = h->next) {
        if (h->class_index == PointClass || !IsObjectVisible(h))
            continue;
        SelectObject(hdc, h->class_index == mesh_class ? pens.mesh : pens.curve);
        DrawOutputObject(h, &copy);
    }
    // Points wait for a second pass, so that no curve or mesh is drawn across their marks.
    SelectObject(hdc, pens.point);
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->class_index == PointClass && IsObjectVisible(h))
            DrawOutputObject(h, &copy);
    // The clip region stays with the device context. Without this reset the next viewport would be
    // clipped to the overlap of both areas, which is empty for neighbours.
    SelectClipRgn(hdc, nullptr);
}

// Needs a started document, and an ActiveViewport when `all` is 0; PrintCommand checks both.
static void PrintPage(HDC hdc, const PrintPens& pens, HBRUSH white, int all)
{
    StartPage(hdc);
    const int dpi = GetDeviceCaps(hdc, LOGPIXELSX);
    const int saved_dot = PickDotSize, saved_style = PointStyle;
    // Printer pixels shrink as the resolution grows, so the marks get a larger size above 300 dpi.
    PickDotSize = dpi <= 300 ? 4 : 9;
    PointStyle = 1;
    PrintOutputActive = 1;
    SelectObject(hdc, white);
    const int W = GetDeviceCaps(hdc, HORZRES), H = GetDeviceCaps(hdc, VERTRES);
    if (all) {
        PrintAllViewports = 1;
        for (Viewport* v = FirstViewport; v; v = v->next) {
            if (v->disabled)
                continue;
            // Viewport edges are fractions of the page: left 0.5 and right 1.0 on a width of 4800
            // give 2400 to 4800. Neighbours with the same edge value round it alike, so no gap
            // opens between them.
            const RECT area = {LONG(v->left * W), LONG(v->top * H), LONG(v->right * W),
                               LONG(v->bottom * H)};
            PrintViewport(v, hdc, area, pens);
        }
    } else {
        PrintAllViewports = 0;
        PrintViewport(ActiveViewport, hdc, RECT{0, 0, W, H}, pens);
    }
    PickDotSize = saved_dot;
    PointStyle = saved_style;
    PrintOutputActive = 0;
    // GDI does not delete a pen that is still selected, so stock objects replace the job's own
    // before PrintCommand deletes them.
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    SelectObject(hdc, GetStockObject(WHITE_BRUSH));
    EndPage(hdc);
}

// Returns 1 only when EndDoc succeeds; a cancelled dialog, a missing viewport and a failed job
// give 0. The device context from PrintDlg is owned here, so each way out has to delete it.
int PrintCommand(void)
{
    ZkRegisterDialogResource("Print", &print_dialog);
    PRINTDLG pd = {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = MainWindow;
    pd.hDevMode = PrinterSetupBlocks[0];
    pd.hDevNames = PrinterSetupBlocks[1];
    pd.nCopies = 1;
    pd.hInstance = AppInstance;
    pd.lpPrintTemplateName = "Print";
    pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_ENABLEPRINTTEMPLATE | PD_ENABLEPRINTHOOK | PD_SHOWHELP;
    pd.lpfnPrintHook = PrintHook;
    // Starts with all viewports chosen if the last page was printed that way or there is no active
    // one to print.
    if (PrintAllViewports || !ActiveViewport)
        pd.Flags |= PD_SELECTION;
    const BOOL ok = PrintDlg(&pd);
    // Stored before the result is tested, because PrintDlg may have replaced the handles.
    KeepPrinterSettings(pd);
    if (!ok) {
        if (pd.hDC)
            DeleteDC(pd.hDC);
        return 0;
    }
    const int all = (pd.Flags & PD_SELECTION) ? 1 : 0;
    // The preselection is only a default: the user can still choose the active viewport when there
    // is none.
    if (!ActiveViewport && !all) {
        ConsolePrint("There is no active viewport.\n");
        if (pd.hDC)
            DeleteDC(pd.hDC);
        return 0;
    }
    HDC hdc = pd.hDC;
    if (!hdc)
        return 0;
    // Printing to a file other than the printer's own: its name is asked.
    char output[PATH_SIZE] = "";
    if (pd.Flags & PD_PRINTTOFILE) {
        OPENFILENAME ofn = {};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = MainWindow;
        ofn.lpstrFilter = "PostScript\0*.ps\0All Files\0*.*\0\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = output;
        ofn.nMaxFile = sizeof output;
        ofn.lpstrTitle = "Print to File";
        ofn.lpstrDefExt = "ps";
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
        if (!GetSaveFileName(&ofn)) {
            DeleteDC(hdc);
            return 0;
        }
    }
    EnableWindow(MainWindow, FALSE);
    SetAbortProc(hdc, PrintAbortProc);
    DOCINFO di = {};
    di.cbSize = sizeof di;
    di.lpszDocName = "Zelkora printout";
    // With no name given, null sends the job to the output of the device context.
    di.lpszOutput = output[0] ? output : nullptr;
    int result = 0;
    if (StartDoc(hdc, &di) > 0) {
        const int dpi = GetDeviceCaps(hdc, LOGPIXELSX);
        const PrintPens pens = {CreatePen(PS_SOLID, 1, RGB(0, 0, 0)),
                                CreatePen(PS_SOLID, 2, RGB(0, 0, 0)),
                                CreatePen(PS_SOLID, 2, RGB(0, 0, 0)),
                                CreatePen(PS_SOLID, dpi <= 300 ? 3 : 5, RGB(0, 0, 0)),
                                CreatePen(PS_SOLID, dpi <= 300 ? 2 : 4, RGB(0, 0, 0))};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        // PD_USEDEVMODECOPIESANDCOLLATE is not set, so the repeated copies are the program's task
        // and nCopies holds how many to draw.
        for (int copy = 0; copy < pd.nCopies; copy++)
            PrintPage(hdc, pens, white, all);
        result = EndDoc(hdc) > 0 ? 1 : 0;
        for (HPEN p : {pens.thin, pens.thick, pens.mesh, pens.curve, pens.point})
            DeleteObject(p);
        DeleteObject(white);
    }
    if (!result)
        ConsolePrint("Unable to print to that file.\n");
    DeleteDC(hdc);
    // Enabled before SetFocus, since a disabled window cannot take the keyboard focus.
    EnableWindow(MainWindow, TRUE);
    SetFocus(MainWindow);
    return result;
}

// Asks for no device context, only for settings. It returns 1 after a cancel too, and stores the
// handles either way.
int PrintSetupCommand(void)
{
    PRINTDLG pd = {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = MainWindow;
    pd.hDevMode = PrinterSetupBlocks[0];
    pd.hDevNames = PrinterSetupBlocks[1];
    pd.Flags = PD_PRINTSETUP;
    PrintDlg(&pd);
    KeepPrinterSettings(pd);
    return 1;
}

HDC GetDefaultPrinterDC(void)
{
    PRINTDLG pd = {};
    pd.lStructSize = sizeof pd;
    pd.hDevMode = PrinterSetupBlocks[0];
    pd.hDevNames = PrinterSetupBlocks[1];
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    return PrintDlg(&pd) ? pd.hDC : nullptr;
}
