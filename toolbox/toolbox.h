// toolbox.h: the toolbox windows, floating and docked button bars whose
// buttons issue command text, their workspace files and the layout of the
// main window around the docked ones.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

struct DIB;
struct ToolboxButton;

// ToolboxState: where a toolbox's window is.
enum {
    TOOLBOX_FLOATING = 0,
    TOOLBOX_DOCK_LEFT = 1,
    TOOLBOX_DOCK_RIGHT = 2,
    TOOLBOX_DOCK_TOP = 3,
    TOOLBOX_DOCK_BOTTOM = 4,
    TOOLBOX_CASCADE = 5,  // borrowed for a cascade pop-up while it is on screen
};

// One toolbox; zero-filled at creation. Its window holds a pointer to it in
// window long 0, and destroying that window frees the record.
struct Toolbox {
    Toolbox* prev;           // toward the list head (newer), null at the head
    Toolbox* next;           // away from the head (older)
    char* name;              // owned; 255-byte block at creation; unique without regard to case
    ToolboxButton* buttons;  // head: the newest button, last in display order
    HBITMAP bitmap;          // owned; device copy of strip for painting; null without strip
    int32_t cellCount;       // picture cells in strip (may exceed the buttons)
    DIB* strip;              // owned; 24-bit, buttonHeight high, cellCount x buttonWidth wide
    int32_t buttonWidth;     // picture width in pixels, 24 for a new toolbox
    int32_t buttonHeight;    // picture height in pixels
    int32_t rows;            // current layout
    int32_t columns;
    int32_t modified;        // 1 when something the workspace stores changed
    int32_t minimized;       // 1 after its own minimize box
    int32_t dockState;       // TOOLBOX_*
    int32_t dockOrder;       // sequence number of the last docking
    RECT floatRect;          // screen rectangle while floating, kept when docked
    int32_t floatRows;
    int32_t floatColumns;
    HWND window;             // its window (or the cascade pop-up while one is shown)
    int32_t shown;           // visibility when the main window was last minimized
    int32_t cascadeOpen;     // 1 while shown as a cascade or one of its buttons has one open
};

// One button; its five strings are heap blocks of its own ("" for empty).
struct ToolboxButton {
    ToolboxButton* prev;     // toward the list head: the next button in display order
    ToolboxButton* next;     // away from the head: the previous button in display order
    char* linkedToolbox;     // name of the toolbox opened as a cascade, or ""
    char* title;             // quick help
    char* spare;             // kept and copied, read by nothing else
    char* leftCommand;       // issued by the left mouse button
    char* rightCommand;      // issued by the right mouse button
    Toolbox* toolbox;        // the owner (borrowed)
    int32_t cell;            // picture cell in the owner's strip
    int32_t raised;          // 1 drawn raised, 0 pressed
    int32_t floatToTop;      // 1: takes over the contents of a button picked in its cascade
};

// ---- toolbox.cpp: records, list, picture strips, start-up and shut-down ----

extern Toolbox* FirstToolbox;
extern int CaptionHeight;       // tmHeight + tmDescent of the caption font
extern int ButtonBorder;        // 2
extern int GripWidth;           // 8
extern POINT NewToolboxPosition;  // where the next new toolbox goes (screen)
extern HFONT ToolboxCaptionFont;  // "MS Sans Serif" 8 points bold
extern HFONT ToolboxTextFont;     // the same, weight 400
extern HPEN ToolboxDarkPen, ToolboxLightPen, ToolboxWhitePen;
extern HBITMAP ToolboxSysBtnBitmap, ToolboxMinBtnBitmap, ToolboxNoDropBitmap;
extern HBITMAP ToolboxEditorBitmaps[6];  // bucketup, bucketdn, penup, pendn, lineup, linedn
extern HBITMAP ToolboxCheckBitmap;       // 13 x 14 check mark of the toolbox list
extern HICON ToolboxIcon;
extern HCURSOR ToolboxArrowCursor, ToolboxFourArrowCursor, ToolboxShiftCursor,
    ToolboxControlCursor, ToolboxShiftControlCursor, ToolboxCopyCursor, ToolboxLinkCursor,
    ToolboxMoveCursor;
// The six class names, formatted with the instance handle at start-up.
extern char ToolboxClassName[64], CascadeClassName[64], QuickHelpClassName[64];
extern char BmpEditClassName[64], BmpPaletteClassName[64], BmpToolClassName[64];

// Registers the six window classes and loads the resources; once, after the
// main window and its children exist.
void InitToolboxes(void);
void RegisterToolboxClasses(void);
int LoadToolboxResources(void);  // the new CaptionHeight
// Frees icon, cursors, bitmaps, pens and fonts and unregisters the classes;
// after every toolbox window is gone.
void CleanupToolboxes(void);
int GetFontHeight(HFONT font);
int GetFontHeightAndDescent(HFONT font);
int ToolboxHighWord(uint32_t value);

// New toolbox at the head, floating, hidden, modified, default name, 24 x 24
// buttons; null when memory runs out.
Toolbox* CreateToolbox(void);
Toolbox* LinkToolboxAtHead(Toolbox* t);
Toolbox* UnlinkToolbox(Toolbox* t);
int AttachLoadedToolbox(Toolbox* t);
Toolbox* FindToolbox(const char* name);  // without regard to case
int ToolboxNameExists(const char* name);
void MakeDefaultToolboxName(char* buffer);  // at least 255 bytes
void MakeToolboxNameUnique(Toolbox* t);
int IsToolboxLinked(const Toolbox* t);
int CountToolboxes(void);
int CountVisibleToolboxes(void);
int AnyToolboxModified(void);
void FreeToolbox(Toolbox* t);  // null does nothing

// New button with five empty strings and a new grey cell, last in display
// order; null when memory runs out (or the strip cannot take a cell).
ToolboxButton* CreateButton(Toolbox* t);
ToolboxButton* AppendButtonRecord(Toolbox* t);
ToolboxButton* CopyToolboxButton(const ToolboxButton* b);
// A copy of source (any toolbox) just before anchor in display order, or
// last without anchor; null when memory runs out.
ToolboxButton* InsertButtonCopy(Toolbox* t, ToolboxButton* anchor, ToolboxButton* source);
void CopyButtonContents(ToolboxButton* b, ToolboxButton* source);
void FreeButton(ToolboxButton* b);
void FreeToolboxButtons(Toolbox* t);
int CountButtons(const Toolbox* t);
ToolboxButton* GetFirstButton(const Toolbox* t);
int GetButtonIndex(const ToolboxButton* b);  // display index, -1 when not in its list
ToolboxButton* GetButtonAt(const Toolbox* t, int index);

// Index of a new grey cell, -1 (strip unchanged) when memory runs out.
int AddBitmapCell(Toolbox* t);
DIB* ExtractButtonPicture(const ToolboxButton* b);  // caller frees; null for null
void SetButtonPicture(ToolboxButton* b, DIB* picture);
void RebuildToolboxBitmap(Toolbox* t);

// ---- tbwindow.cpp: toolbox windows, layout, hit test, painting ----

// ToolboxArea codes of HitTestToolbox.
enum {
    TOOLBOX_AREA_CAPTION = 1,
    TOOLBOX_AREA_CLOSE = 2,
    TOOLBOX_AREA_MINIMIZE = 3,
    TOOLBOX_AREA_BUTTONS = 4,
    TOOLBOX_AREA_GRIP = 5,
    TOOLBOX_AREA_OUTSIDE = 6,
};

LRESULT ToolboxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CascadeWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
Toolbox* GetWindowToolbox(HWND hwnd);  // the record in window long 0, or null
void PaintToolbox(Toolbox* t);
void ComputeToolboxLayout(Toolbox* t, int width, int height, int* out_width, int* out_height);
void FitToolboxWindow(Toolbox* t);
int GetToolboxFrameWidth(const Toolbox* t);
int GetToolboxFrameHeight(const Toolbox* t);
int IsToolboxSizable(const Toolbox* t);
void GetButtonRect(const Toolbox* t, int index, RECT* rect);
int HitTestToolbox(const Toolbox* t, int x, int y);
int ButtonIndexFromPoint(const Toolbox* t, int x, int y);
void SetToolboxCursor(const Toolbox* t, int x, int y);
void EnableToolboxes(int enable);
void InvalidateAllToolboxes(void);
void InvalidateAllToolboxesNoErase(void);
void UpdateAllToolboxes(void);
// Invalidates one cell without erasing and repaints it at once.
void RepaintButtonCell(const Toolbox* t, const ToolboxButton* b);

// ---- layout.cpp: the main window's layout, docking and toolbox drags ----

// DockSide codes of GetDockSide.
enum { DOCK_NONE = 0, DOCK_LEFT = 1, DOCK_TOP = 2, DOCK_RIGHT = 3, DOCK_BOTTOM = 4 };

extern int NextDockOrder;
// Lays out the main window: status bar at the bottom, the console's command
// window at the top or above the status bar, docked toolboxes along their
// sides, the viewport container in the rest; nothing while minimised.
void LayoutMainWindow(void);
Toolbox* FirstDockedToolbox(void);
Toolbox* NextDockedToolbox(Toolbox* after);
void DockToolboxWindow(Toolbox* t);
void FloatToolboxWindow(Toolbox* t);
void DragToolbox(Toolbox* t, int no_dock);
int GetDockSide(int x, int y);
void DrawDragFrame(void);
// Takes the next message for a toolbox's own loop, waiting while the queue
// is empty; 0 once `capture` (unless null) has lost the mouse capture, and
// at WM_QUIT, which is put back for the main loop.
int NextToolboxMessage(HWND capture, MSG* msg);

// ---- press.cpp: button press, command issue and cascades ----

void PressButton(Toolbox* t, int mouse_button, int x, int y);
void RunCascade(ToolboxButton* b);
int WaitOnButton(ToolboxButton* b);

// ---- quickhelp.cpp: the quick-help pop-up ----

extern HWND QuickHelpWindow;
void TrackQuickHelp(ToolboxButton* b);
void ShowQuickHelp(const char* text, int x, int y);
void DestroyQuickHelp(void);
LRESULT QuickHelpWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// ---- btnedit.cpp: editing buttons by mouse ----

enum { BUTTON_DRAG_COPY = 0, BUTTON_DRAG_MOVE = 1, BUTTON_DRAG_LINK = 2 };
void DragButton(Toolbox* t, int x, int y, int mode);
int IsToolboxWindow(HWND hwnd);

// ---- editbutton.cpp: the Edit Command Button dialog ----

// Procedure of the Edit Command Button dialog ("EditButton"; lParam of its
// WM_INITDIALOG: the button). OK takes the texts over and marks the
// toolbox modified; Cancel puts back the strip as it was at the opening.
intptr_t EditButtonDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// ---- workspace.cpp: workspace files ----

// Replaces every toolbox by those of the file; 1 when read whole, 0 when it
// cannot be read (toolboxes unchanged) or stops early (what was read stays).
int OpenWorkspace(const char* path);
// Writes every toolbox through a temporary beside the file; 1 written, 0 on
// any error, with a console message (old file and modified flags kept).
int WriteWorkspace(const char* path);
// Calls callback with each toolbox read whole, outside the list; 0 when the
// file cannot be opened or has another magic, else 1.
int ReadWorkspace(const char* path, int (*callback)(Toolbox*));
void CompactToolboxStrip(Toolbox* t);  // one cell per button, the last displayed in cell 0
void DestroyAllToolboxes(void);

// ---- tbdialogs.cpp: the dialog and menu resources of the toolboxes ----

// Registers TOOLBOXES, RENAMETOOLBOX, EDITTOOLBOX, IMPORTTOOLBOX,
// EDITBUTTON, EDITBITMAP and the menu BITMAPMENU.
void RegisterToolboxDialogs(void);

// ---- manager.cpp: the "toolbox" command and its dialogs ----

// Runs the toolbox manager; 1 whatever happened in it.
int ToolboxCommand(void);
intptr_t ToolboxesDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
intptr_t RenameToolboxDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
intptr_t EditToolboxDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
void UpdateToolboxesDlgButtons(HWND dialog);
// Renames t and every button link to it (any case); marks the changed
// toolboxes modified.
void RenameToolbox(Toolbox* t, const char* name);
// Draws the check mark of a shown toolbox and moves rect->left past it.
void DrawToolboxCheckMark(HDC dc, Toolbox* t, RECT* rect);
// New picture size 1..256, pictures kept centred or cropped in their cells;
// 0 (nothing changed) for another size or without memory.
int SetToolboxButtonSize(Toolbox* t, int width, int height);

// ---- import.cpp: importing toolboxes from a workspace ----

void ImportToolboxes(HWND owner);
// Open-file dialog for a workspace file; 1 when one was chosen.
int ChooseWorkspaceFile(HWND owner, char* path, char* title, int path_size, int title_size,
                        const char* dialog_title);
intptr_t ImportToolboxDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
int ListWorkspaceToolbox(Toolbox* t);
int ImportSelectedToolbox(Toolbox* t);

// ---- bmpeditor.cpp: the button bitmap editor ----

extern HWND EditorDialog, EditorDrawWindow, EditorPaletteWindow, EditorToolWindow;
extern ToolboxButton* EditorButton;  // the edited button (borrowed), null when closed
extern Toolbox* EditorToolbox;
extern int EditorTool;               // 0 pen, 1 bucket, 2 line
extern uint8_t LeftColor, RightColor;  // indices 0..15 of the editor's colours
extern int ZoomFactor;               // screen pixels per picture pixel, >= 2
extern DIB* UndoPicture;             // owned; null when there is nothing to undo
intptr_t EditBitmapDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
LRESULT BitmapEditWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT BitmapPaletteWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT BitmapToolWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
void LayoutBitmapEditor(void);
void CreateEditorBrushes(void);
void FreeEditorResources(void);
// Keeps a copy of the edited picture as the undo picture.
void SaveEditorUndo(void);
// Puts picture (freed here) into the edited cell and repaints.
void ReplaceEditorPicture(DIB* picture);
// Copies b's picture from its toolbox's device bitmap to (0, 0) of dc.
void DrawButtonPicture(HDC dc, const ToolboxButton* b);
// Visits the points of the line from (x0, y0) toward (x1, y1) as the
// display draws it, the last point left out.
void WalkEditorLine(int x0, int y0, int x1, int y1, void (*visit)(int x, int y, void* ctx),
                    void* ctx);

// ---- bmpexchange.cpp: BMP files, clipboard and screen grab of the editor ----

// The menu commands 101, 102, 201, 203, 205 of the editor.
void ExchangeEditorPicture(HWND dialog, int id);
// The screen under a frame that follows the mouse until a left click; a new
// 24-bit picture of the button size, null when the capture was lost.
DIB* GrabScreenPicture(void);
void DrawGrabFrame(int x, int y);
