// app.h: the application core: start-up and the main loop, the command
// registry and buffer, the console, scene headers, undo, layers, settings
// and interactive input. Application functions return 1 (or a pointer) on
// success and 0 (or null) on failure or cancel.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/wintypes.h"
#include "src/hr/hr.h"
#include "src/nk/nkbez.h"
#include "src/zk_print.h"

// ---- console output -------------------------------------------------------

// ConsolePrint: see src/zk_print.h, shared with the toolkit and the kernel.

// The console: one text store of 500 lines shown in the command-line window
// (a child of the main window) and the "History" window. Completed input
// lines go to the panes' line hooks (QueueCommandText).
struct Console;
struct ConsolePane;
typedef int (*ConsoleLineHook)(const char* text);
extern Console* TheConsole;

enum { CONSOLE_OUTPUT = 147 };  // line kind of program output (0: input)

int RegisterConsoleClasses(HINSTANCE instance);  // 0 when a registration fails
void UnregisterConsoleClasses(HINSTANCE instance);
// The console with its two windows (both hidden); null on failure.
Console* CreateConsole(HWND parent, HINSTANCE instance);
void DestroyConsole(Console* console);
void AppendConsoleText(Console* console, const char* text, int kind);
void SetConsolePrompt(Console* console, const char* text);
void ClearConsoleInput(void);
int ToggleHistoryWindow(Console* console);
int GetConsolePaneHeight(Console* console, int pane);  // -1 before it is built
ConsolePane* GetConsolePane(Console* console, int pane);  // 1 command, 2 history
HWND GetConsolePaneWindow(Console* console, int pane);
void UpdateConsoleCaret(ConsolePane* pane);
void CreateConsoleCaret(ConsolePane* pane);
void SetConsoleLineHook(ConsolePane* pane, ConsoleLineHook hook);
void SetConsoleEscapeHook(ConsolePane* pane, void (*hook)(void));
void SetConsoleTextColor(ConsolePane* pane, COLORREF color);
void SetConsoleBackColor(ConsolePane* pane, COLORREF color);
void SetConsoleRows(ConsolePane* pane, int rows);
// Copies the text of the console line `back` lines before the last one
// (0: the last line) into buf; 0 when there is no such line.
int GetConsoleLineText(Console* console, int back, char* buf, int size);

// ---- growable list ----------------------------------------------------------

// An array of items stored by value, all of one size, in one heap block that
// grows by a fixed step. Set up with InitList; pointers to items stay valid
// only until the next change of the list.
struct List {
    void* data;        // capacity * element_size bytes, null while none; owned
    int count;         // items in use, 0 <= count <= capacity
    int capacity;      // items the block can hold
    int element_size;  // bytes per item; 0 means the list was never set up
    int grow_step;     // items added when full; 0 means 10
};

// Zero-fills the record and sets element size and grow step (frees nothing).
int InitList(List* list, int element_size, int grow_step);
// Capacity + step (0 means 10); 0 for a null list, a negative step or no memory.
int GrowList(List* list, int step);
// Appends a copy of *item, growing first when full; 1, or 0 when out of memory.
int AddToList(List* list, const void* item);
// Address of item index, or null outside 0 .. count - 1.
void* GetListItem(List* list, int index);
// Removes item index, closing the gap; nothing outside 0 .. count - 1.
List* RemoveListItem(List* list, int index);
// Inserts a copy of *item before index (index == count appends); 0 outside
// 0 .. count or when out of memory.
int InsertListItem(List* list, const void* item, int index);
// Frees the block; count and capacity 0, element size and grow step kept.
List* FreeList(List* list);

// ---- scene headers and the object-class table -------------------------------

struct Viewport;    // a viewport window's record (display)
struct WorldBox;    // an object's world bounding box (display)
struct RenderMesh;  // triangles of an object for rendering (kernel bridge)
struct SceneChunk;  // an object chunk of the older scene file (files)
struct AxisFrame;   // an origin and two unit axes

// A named piece of data attached to a header, newest first.
struct UserString {
    UserString* next;
    char* name;    // heap copy, owned
    int size;      // bytes of data
    void* data;    // heap block filled by the caller, owned by the attachment
};

enum {
    HEADER_SELECTED = 1,  // flag bit 0: the object is selected
    HEADER_IN_UNDO = 2,   // flag bit 1: the header waits in the undo pool
};

// The common prefix of every scene object; a class's record starts with it
// and continues with the class's own data.
struct Header {
    Header* next;              // the older header of the same list
    Header* prev;              // the newer header of the same list
    char* strings[3];          // heap strings owned by the header (or null)
    UserString* user_strings;  // attachments, owned
    int32_t value;             // a class-defined integer kept with the object
    int16_t class_index;       // index into ClassTable
    int32_t layer;             // layer number
    uint8_t color[4];          // red, green, blue and a fourth byte
    uint32_t flags;            // HEADER_SELECTED, HEADER_IN_UNDO
    void* display;             // the class's display data (chain of Dlists ...)
};

// Maps a point (three doubles) into out; in and out may be the same array.
typedef void (*PointFunction)(const double* in, double* out, void* data);
// Answers 1 when a long drawing should stop.
typedef int (*InterruptTest)(void);

// The operations of one object class. Every slot is filled by the class's
// register routine; a result of 0 means no or failure unless noted.
struct ClassRecord {
    char* name;  // heap copy; matched by FindClassByName
    int (*free_object)(Header* h);  // unlinks and frees header and class data
    int (*drop_dlist)(Header* h, Viewport* v);
    int (*deletable)(Header* h);
    Header* (*duplicate)(Header* h);  // a new unlinked copy
    int (*reset_dlist)(Header* h, Viewport* v);
    int (*build_dlist)(Header* h, Viewport* v);
    int (*draw)(Header* h, Viewport* v, InterruptTest stop);
    int (*draw_selected)(Header* h, Viewport* v, InterruptTest stop);
    int (*dynamic_draw)(Header* h, Viewport* v, InterruptTest stop, PointFunction f, void* data,
                        int kind, int flag);
    int (*select_region)(Header* h, Viewport* v, void* region, const double* c0,
                         const double* c1, int select);
    int (*world_box)(Header* h, WorldBox* box);
    int (*screen_rect)(Header* h, Viewport* v, double* rect4);
    int (*can_transform)(Header* h, PointFunction f, void* data, int kind, int flag);
    int (*transform)(Header* h, PointFunction f, void* data, int kind, int flag);
    int (*write_chunk)(Header* h, void** buffer, int* size);
    Header* (*read_chunk)(SceneChunk* chunk);
    int (*get_frame)(Header* h, AxisFrame* frame);
    int (*get_render_mesh)(Header* h, RenderMesh* mesh);
    int (*points_on)(Header* h);
    int (*points_off)(Header* h);
    int (*points_shown)(Header* h);
    int (*get_points)(Header* h, double** points, uint8_t** selected, int* count);
    int (*release_points)(Header* h, double** points, uint8_t** selected, int* count);
    int (*select)(Header* h);
    int (*deselect)(Header* h);
    int (*pick_nearest)(Header* h, Viewport* v, const double* screen_point, double tolerance,
                        double* distance);
    int (*select_rect)(Header* h, Viewport* v, const double* c0, const double* c1, int* result);
};

enum { CLASS_TABLE_CAPACITY = 25 };

extern ClassRecord* ClassTable;  // CLASS_TABLE_CAPACITY records, owned
extern int ClassCount;           // classes registered
extern Header* FirstHeader;      // newest header of the scene
extern Header* UndoHeader;       // newest header of the undo pool

int CreateClassTable(void);
// The next free class index, or -1 (with a console message) when all
// CLASS_TABLE_CAPACITY are taken.
int NextClassIndex(void);
int FindClassByName(const char* name);  // -1 when no class has the name
void FreeClassTable(void);

void UnlinkHeader(Header* h);
void HookupHeader(Header* h);
void CreateHeader(Header* h);
void DeleteHeader(Header* h);
void AddObjectToScene(Header* h);
void FreeHeader(Header* h);
void FreeAllHeaders(void);
Header* DuplicateObject(Header* h);

void DrawObjectInAllViewports(Header* h);
void RegenObjectDisplayLists(Header* h);
void DrawSelectedObjects(void);
void RegenSelectedObjects(void);

int ArePointsOn(Header* h);
int PointsOff(Header* h);
int PointsOn(Header* h);

// The attachment of that name, made (zero-filled, at the head) when missing;
// null when memory runs out.
UserString* AddUserString(Header* h, const char* name);
UserString* FindUserString(Header* h, const char* name);
void RemoveUserString(Header* h, UserString* s);
void FreeUserStrings(Header* h);

// The nk_object class's header (kernel bridge): the prefix, whose display
// data is the root of the object's display tree, then the cached render mesh.
struct NkObjectHeader {
    Header h;
    int32_t density;        // constant-parameter density of the display tree
    double* points;         // render mesh: 3 doubles per vertex (owned)
    double* vertex_normals; // 3 doubles per vertex
    double* vertex_u;       // one value per vertex
    double* vertex_v;       // one value per vertex
    int32_t* faces;         // 3 vertex indices per triangle
    double* face_normals;   // 3 doubles per triangle
    int32_t point_count;    // 0 while no render mesh is cached
    int32_t face_count;
};
extern int NkObjectClassIndex;  // -1 until the kernel-object class registers
// Frees the cached render mesh (arrays null, counts 0).
void FreeNkObjectRenderMesh(NkObjectHeader* k);
// Registers the kernel-object class (index 1), starts the kernel and
// registers its debug commands; 1 (kernel bridge).
int InitNkObjectClass(void);
// Bezier display lists of an nk_object header's display tree (kernel bridge).
void FreeAllBezlists(Header* h);
void RebuildBezlists(Header* h);
// The Header of the scene object a kernel object belongs to, or null.
Header* GetNkObjectHeader(void* ob);

// Message boxes for consistency failures: without caption, owned by the
// main window or by nobody.
void ShowErrorBox(const char* text);
void ShowErrorBoxNoOwner(const char* text);
// Deselects what a selection prompt of the finished command picked.
void ReleasePromptSelection(void);
// The class operation deselect, then the object redrawn; its result.
int Deselect(Header* h);
// -1 when the object does not show control points, else how many are selected.
int CountSelectedPoints(Header* h);

// ---- undo and redo ----------------------------------------------------------

// The headers one command created and deleted. Entries are Header pointers,
// null once a header was freed for good.
struct UndoRecord {
    List active;  // created: in the scene while the command is done
    List undone;  // deleted: in the undo pool while the command is done
};

extern List UndoStack;  // UndoRecords by value, newest at index 0
extern List RedoStack;
extern int NumUndo;     // most records kept on the undo stack; 0 = undo off
extern int NumRedo;

void InitUndoRecord(UndoRecord* r);
void AddUndoHeader(Header* h);
// Both take over the record's lists (pushed or freed) and leave *r empty.
void CloseUndoRecord(UndoRecord* r, int clear_redo);
void PushRedoRecord(UndoRecord* r);
void PurgeUndo(void);
void ClearUndoStack(void);
void ClearRedoStack(void);
void FreeUndoStacks(void);
void InitUndoStacks(void);
int Undo(void);
int Redo(void);
int NumUndoCommand(void);
int ClearUndo(void);
int PrintUndo(void);

// ---- command registry, dispatcher and command buffer -----------------------

struct CommandRecord {
    CommandRecord* newer;  // registered after this one
    CommandRecord* older;  // registered before; searches follow this link
    char* name;            // heap copy, owned
    int (*handler)(void);
    int transparent;       // 1: may run inside another command's input
};

enum {
    COMMAND_BUFFER_SIZE = 50000,
    TOKEN_SIZE = 500,            // bytes of a token buffer, terminator included
    ENTER_MARKER = 0xFF,         // the token of Enter with nothing typed
};

extern CommandRecord* CommandList;  // newest registration
extern CommandRecord* CurrentCommand;
extern CommandRecord* LastCommand;
extern int CommandDepth;
extern UndoRecord CommandUndoRecord;
extern int InModalInput;
extern int DocumentModified;
extern int DeselectAfterCommand;
extern List PickedPoints;  // points accepted during the command (3 doubles each)

// Allocates the live and the spare buffer; 0 when memory runs out.
int InitCommandBuffers(void);
void FreeCommandBuffers(void);
// The pending command text (read only), "" before the buffers exist.
const char* PendingCommandText(void);

CommandRecord* RegisterCommand(const char* name, int (*handler)(void));
CommandRecord* RegisterTransparentCommand(const char* name, int (*handler)(void));
void FreeCommandList(void);
CommandRecord* FindCommand(const char* name);

void DispatchTypedCommand(void);
CommandRecord* RunCommand(CommandRecord* r);
void RepeatLastCommand(void);
int RunTransparentCommand(const char* token);
void BeginCommandRecord(void);
void EndCommandRecord(void);

// Appends a blank and the text (the Enter marker for empty text). Text that
// would not fit the buffer is refused whole with a console message; 1 queued.
int QueueCommandText(const char* text);
void QueueAndEchoCommand(const char* name);
void QueueCancelAndCommand(const char* name);
// Pop the next token into a TOKEN_SIZE buffer. A word too long for it is
// dropped with a console message and the following word is taken.
void NextToken(char* token);
void NextQuotedToken(char* token);
int WaitForTypedToken(char* token);
int ReadTypedDouble(double* value);
int ReadTypedInt(int* value);
int ReadTypedDoubleOrEnter(double* value);
int ReadTypedIntOrEnter(int* value);
int ShowPrompt(const char* text);
void ShowCommandPrompt(void);
void ShowCoordinates(const double* point);
void ShowStatusValue(double value);
void ClearStatusValue(void);
int SetInModalInput(int flag);
void InitPickedPoints(void);

// Text routines; white space is the blank and the bytes 9 to 13.
char* TrimAtNewline(char* text);
int CountWords(const char* text);
const char* FindWord(const char* text, int n);
int CopyWord(char* dest, const char* text, int n);
char* CopyFirstWord(char* dest, const char* text);
int CompareOptionWord(const char* word, const char* options, int n);
int IsBlank(int c);
const char* SkipBlanks(const char* text);
int CountCommas(const char* text);
int CountLessThanSigns(const char* text);
int ParseDouble(const char* text, double* value);
int ParseInt(const char* text, int* value);
int ParseHex(const char* text, int* value);
int ParsePoint2(const char* text, double* p);
int ParsePoint3(const char* text, double* p);
int ParsePolar(const char* text, double* angle, double* distance);
int ParseFourInts(const char* text, int* v);
int MatchOption(const char* typed, const char* options);
char* BuildPrompt(const char* prompt, const char* options);  // caller frees

// Typed values with a prompt: 0 with the value, -1 on cancel or a bad token.
int GetNumber(const char* prompt, int has_default, double* value);
int GetInteger(const char* prompt, int has_default, int* value);
int GetString(const char* prompt, int has_default, char* text, int size);

// ---- layers -------------------------------------------------------------------

struct LayerRecord {
    char name[256];
    int visible;
    int selectable;
    int flag3;
    int flag4;
    uint8_t red, green, blue;
};

extern List Layers;  // LayerRecords by value
extern int CurrentLayer;

void InitLayers(void);
void FreeLayers(void);
int FindLayer(const char* name);
int CreateLayer(const char* name);
void CheckLayers(void);
// 1 when the object's layer is visible; an out-of-range layer number in the
// header is first set to 0.
int IsObjectVisible(Header* h);
// 1 when the object's layer is frozen (not selectable); repairs as above.
int IsObjectLayerFrozen(Header* h);
int FindOrCreateLayer(const char* name);
// Back-buffer palette index of a layer's colour (layer 0's for a bad
// number); the second repairs the header's layer number first.
int GetLayerColorIndex(int layer);
int GetObjectLayerColorIndex(Header* h);
// A 1-pixel pen in the current layer's colour, cached and owned here;
// DeleteCurrentLayerPen frees it at shut-down.
HPEN GetCurrentLayerPen(void);
void DeleteCurrentLayerPen(void);
HPEN CreateObjectLayerPen(Header* h);  // a new pen the caller deletes
int IsLayerUsedInScene(int layer);     // 1 when a header of FirstHeader has it
int IsLayerUsedInUndo(int layer);      // 1 when a header of UndoHeader has it
// Names compared one character at a time in upper case; a beginning of the
// other name sorts first.
int CompareLayerNames(const char* a, const char* b);
// The list dialog "Set Current Layer" with the given caption ("Choose a
// layer" for none): the chosen layer's number, or -1 on Cancel.
int ChooseLayerDialog(const char* title);
// The layer commands, each 1 when done, 0 when its layer choice was cancelled.
int SetLayerCommand(void);
int ChangeLayerCommand(void);
int SortLayersCommand(void);
int HideAllCommand(void);
int ShowAllCommand(void);
int FreezeAllCommand(void);
int ThawAllCommand(void);
int HideCommand(void);    // selected objects to "Hidden", their layer remembered
int ShowCommand(void);    // objects hidden by Hide back to their layers
int FreezeCommand(void);  // selected objects to "Frozen", their layer remembered
int ThawCommand(void);    // objects frozen by Freeze back to their layers
// Registers the layer commands above in the command table's order.
void RegisterLayerCommands(void);

// The layer dialog's working copy of the layer table: made on opening,
// put in place on OK (1) or dropped on Cancel (0). New rows are named
// "Layer %d" by the count before; the row number, or -1. Deleting a layer
// of the real table acts on it at once: 1 deleted, 0 refused.
extern List WorkLayers;
extern int WorkCurrentLayer;
int BeginLayerEdit(void);
void EndLayerEdit(int ok);
int AddWorkLayer(void);
int SetWorkCurrentLayer(int row);
int DeleteLayerFromDialog(HWND dialog, int row);
// The "Layer" command: the dialog "Edit Layers" on the working copy; 1
// when it ended with OK (the copy is the layer table then), 0 otherwise.
int LayerCommand(void);

// Rebuilds a viewport's grid lines from its construction plane and grid
// fields; 1, or 0 with "Error allocating grid memory\n" on the console.
int BuildViewportGrid(Viewport* vp);
// Grid sections (lines on each side of the origin) and thick-line
// frequency: a new viewport's values, and the largest count taken from a
// file or a command (a grid of 10,000 sections already has 40,002 lines).
enum { GRID_SECTIONS_DEFAULT = 70, GRID_THICK_DEFAULT = 5, GRID_COUNT_MAX = 10000 };
// A count read from a file: itself when in 1 .. GRID_COUNT_MAX, else fallback.
int BoundedGridCount(int32_t count, int fallback);

// ---- start-up, main loop and shut-down ---------------------------------------

extern HINSTANCE AppInstance;
extern char ProgramFolder[];  // the program's folder with its trailing separator
extern char SettingsPath[];   // ProgramFolder + "Zelko.ini"
extern HWND MainWindow;
extern HWND ViewportContainer;
extern char DocumentName[];   // "Untitled.3dm" at start

int StartUp(HINSTANCE instance);  // 1, or 0 when a step failed
void ShutDown(void);
int CheckWindowsVersion(void);
int CheckFloatingPoint(void);
int CreateMainWindows(void);
LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Queues the command-line file as Open "<path>" and echoes it; 1 queued.
// A path in one pair of double quotes is taken without them; a path that
// still holds a double quote, or is too long, is refused with a message.
int QueueCommandLineFile(const char* text);
int ExitCommand(void);
// The main loop: runs until WM_QUIT and returns its code (the timer killed,
// shut-down not yet run).
int RunMainLoop(void);

void CenterWindow(HWND hwnd);
void SetDlgItemPrintf(HWND dialog, int item, const char* format, double value);
int GetDlgItemDouble(HWND dialog, int item, double* value);
void SetDlgItemInteger(HWND dialog, int item, int value);
int GetDlgItemInteger(HWND dialog, int item, int* value);
void GetWindowRectInParent(HWND hwnd, RECT* rect);
void GetDlgItemRect(HWND dialog, int item, RECT* rect);
char* GetWindowTextCopy(HWND hwnd);  // heap copy, caller frees; null on failure
int IsShiftDown(void);
int IsControlDown(void);
void ClampRectToScreen(RECT* rect);
int IsWindowMaximized(HWND hwnd);
int GetHighWord(uint32_t value);
int GetStatusBarHeight(void);
int GetConsoleHeight(void);

// The command table: registers every command of the program.
void RegisterCommandTable(void);

// ---- debug commands and Help ---------------------------------------------------

extern int DebugState;  // switched by "Debug"; 1 stops the shear and taper previews
// Stops in the debugger when one traces the program; nothing otherwise.
void DebugBreakHere(void);
// The commands "Help", "Debug", "break", "commands", "dumpclasses",
// "SelectBadObjects", "WriteBadObjects" and "DebugDatabase": 1.
int HelpCommand(void);
int DebugCommand(void);
int BreakCommand(void);
int ListCommandsCommand(void);
int DumpClassesCommand(void);
int SelectBadObjectsCommand(void);
int WriteBadObjectsCommand(void);
int DebugDatabaseCommand(void);

// ---- message pumping and interruption tests ------------------------------------
// Long work asks these whether the user wants to stop it. They take messages
// out of the queue, dispatch paint messages and post the input that stops
// the work again, so that its normal handler still sees it. A WM_QUIT met
// on the way is put back and stops the work (1).

extern int ViewDragActive;  // 1 while a mouse view drag (zoom, rotate, pan) runs
int IsInterruptKey(int key);  // Esc, Page Up, Page Down and the arrow keys
// Unless a mouse button waits, drops queued messages up to the next paint.
void DrainQueueUntilPaint(void);
int ViewportInterrupt(void);  // regeneration: keys, or the mouse during a drag
int MouseInterrupt(void);     // feedback drawing: any key but Shift/Ctrl, the mouse
int CheckEscapeKey(void);     // long computations: Esc only
void DispatchOneMessage(void);
// The main window's key-down handling.
void ProcessKeyDown(int key, LPARAM data);
// The keys that change the active view (key, Ctrl held, Shift held).
void ProcessViewKey(int key, int ctrl, int shift);
// The main menu: runs the command of a menu item id; updates a popup's
// enable and check states before it opens.
// Registers the menu resource "MENU_1" of the main window class: 1 done.
int RegisterMainMenu(void);
void MenuCommand(int id);
void InitMenuPopup(HMENU menu, int index, int system_menu);

// ---- settings ------------------------------------------------------------------

extern int ConsoleOnTop;
extern char CurrentWorkspace[];  // path of the current workspace file, "" for none

void InitGlobalsAndSettings(void);
int ReadIniColor(const char* section, const char* key, int* red, int* green, int* blue);
int ReadIniBool(const char* section, const char* key, int* value);
int ReadIniDouble(const char* section, const char* key, double* value);
int ReadWorkspaceSetting(void);
void WriteWorkspaceSetting(void);
// The commands "OpenWS", "SaveWS" and "SaveWSAs": 1 done, 0 cancelled or
// (OpenWS) the file could not be read.
int OpenWSCommand(void);
int SaveWSCommand(void);
int SaveWSAsCommand(void);

// Program-wide settings with their start-up values (InitGlobalDefaults,
// called by InitGlobalsAndSettings); FreeGlobalDefaults at shut-down frees
// the pens and palettes made for them.
extern int SelectRectMode;       // 0 window, 1 crossing, 2 by drag direction (Stuff/SelectRect)
extern int SelectColorIndex;     // palette index of Colors/Select
extern HPEN SelectPen;           // 1-pixel pen in the selection colour, owned here
extern int GridColorIndex;       // Colors/Grid, ThickGrid, GridXAxis, GridYAxis
extern int ThickGridColorIndex;
extern int GridXAxisColorIndex;
extern int GridYAxisColorIndex;
extern double WorldOrigin[3];
extern double WorldXAxis[3];
extern double WorldYAxis[3];
extern double WorldZAxis[3];
extern AxisFrame WorldPlane;     // the world construction plane
extern int MeshDensities[5];     // mesh primitive densities, 30 each
extern int OrthoOn;
extern int GridSnapOn;
extern double OrthoAngle;        // radians, pi / 2
extern int CrosshairsOn;
extern int PickDotSize;          // point marker radius in pixels, 2
extern int PointStyle;           // 0 plain marker, 1 circle
extern double PickTolerance;     // 5.5 pixels
extern int ShadowSamples;        // Render/ShadowSamples, 3
void InitGlobalDefaults(void);
void FreeGlobalDefaults(void);

// ---- status bar ------------------------------------------------------------------

struct StatusBar;
extern StatusBar* TheStatusBar;
uint16_t RegisterStatusBarClass(HINSTANCE instance);  // 0 on failure
void UnregisterStatusBarClass(HINSTANCE instance);
StatusBar* CreateStatusBar(HWND parent, HINSTANCE instance);  // null on failure
HWND GetStatusBarWindow(StatusBar* bar);
int SetStatusPanes(StatusBar* bar, int count, const int* widths, int* flags);
int SetStatusPaneText(StatusBar* bar, int index, const char* text);
// Pane flags: 1 joined to the previous pane, 2 joined to the next (set by
// the layout), 4 text dimmed, 8 drawn by the parent (message 1129).
// Widths (in characters, rounded down) and flags of up to max panes; the
// number given.
int GetStatusPaneWidths(StatusBar* bar, int max, int* widths, int* flags);
int GetStatusPaneRect(StatusBar* bar, int index, RECT* rect);  // 0 for a bad index
// The pane's text (empty when none) into buf; its length.
int GetStatusPaneText(StatusBar* bar, int index, char* buf, int size);
int GetStatusPaneFlags(StatusBar* bar, int index);  // -1 for a bad index
// Sets the flags (a negative value only reads) and returns the old ones;
// repaints the pane when its dimmed flag changed.
int SetStatusPaneFlags(StatusBar* bar, int index, int flags);
int SetStatusPaneDimmed(StatusBar* bar, int index, int dimmed);
// The pop-up message window's class (registered at start-up, freed at exit).
void RegisterPopupMessageClass(void);
void FreePopupMessageClass(void);
// Shows text (lines centred) in the tip window at screen point x, y, moved
// to lie wholly on the screen; one window, reused. Null or "" does nothing.
void ShowPopupMessage(const char* text, int x, int y);
int HidePopupMessage(void);  // 0 when no tip was shown

// ---- object classes registered at start-up -----------------------------------------

void RegisterMeshClass(void);       // class 0 and the mesh commands
void RegisterSpotlightClass(void);  // class 2
void RegisterPointClass(void);      // class 3
// The digitizer arm: ends the driver and releases it; 1.
int ArmDeactivate(void);

// ---- placeholders for routines that are not built yet ----------------------

// ZK_PENDING and ZkReportPending: see src/zk_print.h.

// ---- vector and geometry helpers (app/vector.cpp) ----------------------------
// Plain functions on caller-owned arrays of 3 (or 2) doubles; nothing here
// allocates. Out arguments come last; component-wise routines may write over
// an input, CrossProduct and the frame builders need a distinct out array.

// An origin and two axes; the normal is never stored: GetFrameZAxis
// computes it as unit(x cross y).
struct AxisFrame {
    double origin[3];
    double x[3];
    double y[3];
};
struct LineSpec {
    double point[3];
    double dir[3];  // not normalised
};
// a x + b y + c z + d is the signed distance when (a, b, c) is a unit vector.
struct PlaneEquation {
    double a, b, c, d;
};
struct RectangleSpec {
    double origin[3];
    double dir1[3];
    double dir2[3];
    double len1, len2;  // may be negative until normalised
};
// Maps a point's coordinates in `from` to the same coordinates in `to`.
struct FrameMap {
    AxisFrame from;
    AxisFrame to;
};

int RoundToInt(double x);
double SnapToMultiple(double step, double value);
double SafeReciprocal(double x);

double* SubtractPoints(const double* a, const double* b, double* out);  // out = b - a
void SubtractPoints2D(const double* a, const double* b, double* out);
double* AddVectors(const double* a, const double* b, double* out);
void SumPoints3(const double* a, const double* b, const double* c, double* out);
void AddScaledVector(const double* p, const double* v, double t, double* out);
void AddScaledVectors2(const double* p, const double* u, double a, const double* v, double b,
                       double* out);
void AddScaledVectors3(const double* p, const double* u, double a, const double* v, double b,
                       const double* w, double c, double* out);
void CombineVectors3(const double* u, double a, const double* v, double b, const double* w,
                     double c, double* out);
double* NegateVector(double* v);
double* ScaleVector(double* v, double s);
void ScaleVector2D(double* v, double s);
void PerpendicularVector2D(double* v);
void RotateVector2D(double* v, double angle);
double* CrossProduct(const double* a, const double* b, double* out);

double GetVectorLength(const double* v);    // 0 when the squared length < 1e-15
double GetVectorLength2D(const double* v);
double PointDistance(const double* a, const double* b);
double PointDistance2D(const double* a, const double* b);
double PointDistanceSquared2D(const double* a, const double* b);
double GetClampedDot(const double* a, const double* b);  // clamped to [-1, 1]
double GetClampedDot2D(const double* a, const double* b);

// 1, or 0 with v unchanged and "normalize failure 1 - ..." on the console
// when the squared length is below 1e-23.
int NormalizeVector(double* v);
void NormalizeVector2D(double* v);
int NormalizeVectorOrZero(double* v);  // a zero v becomes (0,0,0) and gives 0
int IsZeroVector(const double* v);     // every coordinate below 1e-10
int IsTinyVector(const double* v);     // every coordinate below 1e-6
int IsZeroVector2D(const double* v);
int IsTinyVector2D(const double* v);
int PointsEqual(const double* a, const double* b);        // per coordinate < 1e-10
int PointsNearlyEqual(const double* a, const double* b);  // per coordinate < 1e-4
int PointsEqual2D(const double* a, const double* b);
int PointsNearlyEqual2D(const double* a, const double* b);

void MakePlaneFromPointNormal(const double* point, const double* normal, PlaneEquation* out);
void MakePlaneFromFrame(const AxisFrame* frame, PlaneEquation* out);
double GetPlaneDistance(const double* point, const PlaneEquation* plane);
double GetPlaneDistancePN(const double* point, const double* plane_point, const double* normal);
int IsPointAbovePlane(const double* plane_point, const double* normal, const double* point);
int ArePointsOnPlane(const double* points, int count, const PlaneEquation* plane);
int ArePointsOnFramePlane(const double* points, int count, const AxisFrame* frame);
int IsSegmentOnFramePlane(const double* two_points, const AxisFrame* frame);
void ReflectToPositiveSide(const double* plane_point, const double* unit_normal, double* point);
void MakeLineFromPoints(const double* a, const double* b, LineSpec* out);
void MakeLineFromPoints2D(const double* a, const double* b, double* out_line4);
int GetLinePlaneParameter(const PlaneEquation* plane, const LineSpec* line, double* t);
int IntersectLinePlane(const PlaneEquation* plane, const LineSpec* line, double* out);  // 0 / -1
int IntersectRayPlane(const PlaneEquation* plane, const LineSpec* line, double* out);   // 0/-1/-2
int ProjectPointToNormalPlane(const double* two_points, double* q);

void GetPerpendicularAxes(const double* unit_normal, double* x_axis, double* y_axis);
void MakeFrameFromNormal(const double* origin, const double* normal, AxisFrame* out);
int FrameFromAxisPoints(const double* p0, const double* p1, AxisFrame* out);
int FrameAndLengthFromAxis(const double* p0, const double* p1, AxisFrame* out, double* length);
int MakeFrameFrom3Points(const double* p0, const double* p1, const double* p2, AxisFrame* out);
int MakeFrameAtPoint(const double* p0, const double* origin, const double* p2, AxisFrame* out);
int GetFrameZAxis(const AxisFrame* frame, double* out);
double GetFrameXCoord(const double* point, const AxisFrame* frame);
double GetFrameYCoord(const double* point, const AxisFrame* frame);
double GetFrameZCoord(const double* point, const AxisFrame* frame);
void GetFrameCoords(const AxisFrame* frame, const double* point, double* out);
void PointFromFrameCoords2D(const double* uv, const AxisFrame* frame, double* out);
void PointAlongFrameNormal(const AxisFrame* frame, double distance, double* out);
void ProjectPointToFramePlane(double* point, const AxisFrame* frame);
void MoveFrameToPoint(AxisFrame* frame, const double* point);
void GetFrameAxisSegments(const AxisFrame* frame, double* x_seg6, double* y_seg6, double* z_seg6);
FrameMap* SetupAxisRotation(const double* two_points, double angle, FrameMap* out);
void ApplyFrameMap(const double* in, double* out, const FrameMap* map);
void MapPointBetweenFrames(const AxisFrame* from, const double* point, const AxisFrame* to,
                           double* out);
void RotateVectorAboutAxis(double* v, const double* axis, double angle);

int SegmentsCross2D(const double* seg_a, const double* seg_b);
int IntersectLines2D(const double* line_a, const double* line_b, double* out);
void ProjectPointToLine2D(const double* seg, double* point);
double GetScreenSegmentParameter(const int16_t* seg, const double* point);
double ScreenSegmentDistance(const int16_t* seg, const double* point);
int IsRectInsideRect(const double* inner, const double* outer);
void SnapPointToAngle(double* point, const double* base, double step, const AxisFrame* frame);

// ---- object records and services the model file reads and writes ---------------
// (the Point, Spotlight and Mesh classes, the kernel-object display tree and
// the selection prompt, each built in its own source)

// A cone: base centre and axes, radius and height; the apex is centre +
// height * unit(x cross y). Eleven doubles, 88 bytes.
struct ConeRecord {
    double center[3];
    double x[3];
    double y[3];
    double radius;
    double height;
};
// The Point class's object: the header, then the point.
struct PointObject {
    Header h;
    double point[3];
};
// The Spotlight class's object: the header, the cone, the hotspot and the
// outline (34 segments of two points each, owned).
struct SpotlightObject {
    Header h;
    ConeRecord cone;
    double hotspot;
    double* outline;
    int32_t segment_count;
};
// New unlinked objects on the current layer, white; null when they cannot be made.
Header* NewPointObject(const double* point);
Header* NewSpotlightObject(const ConeRecord* cone);
// A Mesh object as the chunk 0x00100011 (1 written), and read from a chunk
// whose typecode was read: the new Header linked and drawn, or null.
struct HR_ChunkHeader;
int WriteMeshChunk(Header* h, FILE* file);
Header* ReadMeshChunk(HR_ChunkHeader* chunk, FILE* file);
// 0 when something is selected (at once, or picked until Enter), -1 on cancel.
int SelectObjectsPrompt(int points);

// ---- Point and Spotlight classes, screen tests of their slots ------------------

struct ScreenSegment;
// The older scene file's object chunk handed to a class's read slot.
struct SceneChunk {
    int32_t unused;
    int32_t length;  // bytes of data
    void* data;
};
extern int PointClass;      // class index of Point, -1 until registered
extern int SpotlightClass;  // class index of Spotlight, -1 until registered
// Set while printing or metafile output draws objects through their dynamic
// draw: the classes then select no pen of their own.
extern int PrintOutputActive;
int PointCommand(void);      // "Point"
int SpotlightCommand(void);  // "Spotlight"
int SetHotspotCommand(void); // "SetHotspot"
// The cone input (base point with the option "Vertical", then the rest of
// the cone): 1 with the record filled, 0 on cancel.
struct CylinderSpec;
int GetCone(CylinderSpec* out);
// Draws a spotlight's display list of the viewport in its colour.
void PaintSpotlight(Header* h, Viewport* v);
// A frame followed by a radius along x and a height along the normal (a
// cone record) mapped in place; returns it.
ConeRecord* TransformFrameRadiusHeight(ConeRecord* cone, PointFunction f, void* data, int swap);
ConeRecord* TransformConeRecord(ConeRecord* cone, PointFunction f, void* data, int swap);
// Screen tests (NearestDlistLine, FindLineInRect ...): see the hit tests below.
// The pick slot over an object's display list (h->display) for the
// viewport: the click (window rows) within the tolerance of a line.
struct Dlist;
int PickDlistNearest(Header* h, Viewport* v, const double* click, double tolerance,
                     double* distance);
// 1 when a line of the list touches the rectangle of two corners in window rows.
int DlistLinesInRect(Dlist* d, Viewport* v, const double* c0, const double* c1);
// The reset slot of a class whose display data is its Dlist chain: the
// viewport's list emptied (its valid word kept); 0 for a null header.
int ResetObjectDlist(Header* h, Viewport* v);
// The screen-rectangle slot of such a class: its list's box for the
// viewport as four doubles; 0 without a list.
int DlistScreenRect(Header* h, Viewport* v, double* rect4);
// Slots several classes fill alike: set and clear the selected bit (1);
// no control points (all outs cleared, 0).
int SelectObjectFlag(Header* h);
int DeselectObjectFlag(Header* h);
int NoControlPoints(Header* h, double** points, uint8_t** selected, int* count);
// Little-endian doubles of the older scene file's chunks.
void PutChunkDoubles(uint8_t* out, const double* v, int n);
void GetChunkDoubles(const uint8_t* in, double* v, int n);

// ---- Mesh class ------------------------------------------------------------------

// Triangles of an object for rendering; the object keeps the arrays.
struct RenderMesh {
    double* points;
    int32_t* faces;
    int32_t point_count;
    int32_t face_count;
    double* face_normals;
    double* vertex_normals;
    double* texture_u;  // null when absent
    double* texture_v;
};
// The builder and hand-over record of a mesh.
struct MeshArrays {
    double* points;   // 3 doubles each
    int32_t* faces;   // 3 point indices each
    int32_t point_count, face_count;
    int32_t point_capacity, face_capacity;
};
// The Mesh class's object is MeshObject (app/mesh.h).
extern int MeshClass;     // class index of Mesh, -1 until registered
extern int MergingModel;  // 1 while Merge reads a model file
int InitMeshArrays(MeshArrays* b, int capacity);
int AddMeshPoint(MeshArrays* b, const double* point);
int AddMeshFace(MeshArrays* b, int32_t i0, int32_t i1, int32_t i2);
void FreeMeshArrays(MeshArrays* b);
Header* NewMeshObject(MeshArrays* b);
Header* NewMeshObjectWithData(MeshArrays* b, double** texture_u, double** texture_v,
                              double** vertex_normals);
int BuildMeshEdges(Header* h);
// Unit normals per point: the normalised sum of the normals of its faces.
void ComputeVertexNormals(int point_count, int face_count, const int32_t* faces,
                          const double* face_normals, double* out);
int PointsOnCommand(void);   // "PointsOn"
int PointsOffCommand(void);  // "PointsOff"
// Registers the mesh commands: "HidePoints", "RestorePoints", "MeshSphere",
// "MeshCone", "MeshCylinder", "MeshPlane", "MeshBox" and "BreakAngle".
void RegisterMeshCommands(void);
int MeshDensityCommand(void);  // "MeshDensity": the density dialog; 1
// Mesh primitives and mesh rework: new heap records (arrays at their final
// size, capacities 0), null for counts below 1, counts that do not fit in
// 32 bits, a cone or cylinder lower than 1e-6, or short memory.
struct CircleSpec;
struct BoxSpec;
MeshArrays* MakeSphereMesh(const CircleSpec* sphere, int circle_points, int layers);
MeshArrays* MakeConeMesh(const ConeRecord* cone, int circle_points, int layers);
MeshArrays* MakeCylinderMesh(const ConeRecord* cylinder, int circle_points, int layers);
MeshArrays* MakePlaneMesh(const RectangleSpec* rect, int nx, int ny);
MeshArrays* MakeBoxMesh(const BoxSpec* box, int nx, int ny, int nz);
// The mesh with every point split where the faces around it meet at a
// crease sharper than angle (radians); null when memory runs out.
MeshArrays* SplitMeshByAngle(const MeshArrays* mesh, double angle);
// Only the points some face uses, in their order, faces renumbered.
MeshArrays* CompactMeshArrays(const MeshArrays* mesh);

// A node of a kernel object's display tree; the kernel object's second
// word (NK_OB::id, its hanger) points back at it. Zero-filled when made.
// The fields the model file uses come first. The last six are set only in
// control-point mode.
struct DisplayNode {
    Header* header;       // the scene object whose tree holds the node
    DisplayNode* parent;  // null for the root
    DisplayNode* child;   // first child
    DisplayNode* next;    // next sibling, null-terminated
    DisplayNode* prev;    // previous sibling, null for a first child
    DisplayNode* twin;    // a trimmed edge's: the node of its twin, or null
    void* nkobp;          // the kernel object the node shows (owned by the tree's Header)
    Bezlist bezlist;      // its Bezier spans, owned
    Dlist* dlists;        // one display list per viewport, owned
    int32_t highlight;    // 0 normal, else the selection colour index (or 1)
    int32_t cp_mode;      // 0 off, 1 control points, 2 Greville points
    int32_t normals_shown;    // faces: the direction display shows normals
    int32_t direction_shown;  // trimmed edges: the direction display shows the direction
    int32_t cv_count;     // control points shown
    double** cv_refs;     // curves: each point inside the edit record
    double* cv_points;    // 3 doubles per point, owned
    uint8_t* cv_selected; // one selection byte per point, owned
    void* edit_record;    // curves: the toolkit point-edit record
    HR_Nurb edit_curve;   // curves: the toolkit copy being edited
};

// ---- kernel objects in the scene (the nk_object class, kernel bridge) ----------
// A scene object of this class owns its kernel object (a curve, a face or a
// shell) and the object's display tree: one DisplayNode per shell, face,
// trimmed edge and edge curve, each holding the Bezier spans that show it
// and one display list per viewport.

struct ScreenRect;

extern int ConstantParameterDensity;  // iso-curve density of new objects, 1 ("cp")
extern int NkCheckFlag;               // toggled by "setcheck", 0

// Brings ob into a shape the scene accepts and wraps it in a new unlinked
// Header with its display tree: a spline becomes a curve, a surface a face
// or shell (the input freed either way), a one-face shell gives up its face;
// curves, faces and shells go on as they are. Other classes are refused
// with a console message and stay the caller's. Null on failure.
Header* NewNkObject(void* ob);
// NewNkObject, then into the scene and the running undo record, drawn: 1;
// 0 for a null object or when it could not be wrapped (a spline, curve,
// surface, face or shell is then freed: the scene took it).
int AddToScene(void* ob);
int AddNurbToScene(const HR_Nurb* curve);
int AddNurbSrfToScene(const HR_NurbSrf* srf);
void* GetHeaderNkObject(Header* h);   // the root's kernel object, or null
int IsNkObjectRoot(void* ob);         // 1 when ob is a Header's own object
// Deletes the Header whose own object *ob is and clears *ob: 1; else 0.
int DeleteNkObjectHeader(void** ob);
int IsNkCircle(void* ob);             // a one-spline curve of type CIRCLE
void SetNkObjectClassSlots(int index);

// Display trees. The kernel's class hooks build a tree node by node through
// DisplayStartObj and DisplayStopObj; one build at a time.
int AttachDisplayTree(Header* h, void* ob);  // 1; 0 for null or a Header that has one
void InstallDisplayHooks(void);
int DisplayStartObj(void* ob);
int DisplayStopObj(void* ob);
void LinkTwinNodes(DisplayNode* node);     // node, its next siblings and descendants
void FreeDisplayTree(DisplayNode* node);   // node, its next siblings and descendants
void DumpDisplayTree(DisplayNode* node);   // the "nkdebug" listing
// Completes the tree of a top-level object read from the model file, whose
// objects already carry zeroed nodes: 1; 0 when no node or Header hangs on it.
int LinkReadDisplayTree(void* ob);
DisplayNode* GetNkObjectNode(void* ob);    // the node hanging from ob, or null

// Display lists, drawing and highlighting of display trees. The walks take
// a node, its next siblings and all their descendants.
int regenobject(DisplayNode* node, Viewport* vp);  // 0 when a list cannot be had
void ResetNodeDlists(DisplayNode* node, Viewport* vp);
// Draws the nodes whose highlight state (nonzero or not) matches pass (1 or
// 0); 0 when the interrupt test stopped it.
int DrawNodeTree(DisplayNode* node, Viewport* vp, InterruptTest stop, int pass);
int DrawNode(DisplayNode* node, Viewport* vp, InterruptTest stop);
void RedrawNode(DisplayNode* node, Viewport* vp, InterruptTest stop);
void RedrawNkObject(void* ob);
int SetNodeSelectFlag(DisplayNode* node, int value);
void SetNkObjectSelectFlag(void* ob, int value);
void SetHeaderSelectFlag(Header* h, int value);
int ClearAllHighlights(void);  // 1 when something was highlighted
void HighlightNkObject(void* ob, int value);
int GetNodeScreenRect(DisplayNode* node, Viewport* vp, ScreenRect* out);

// Kernel-object utilities of the commands.
void clear_list_ownership(void* list);  // the list no longer frees its members
void set_list_ownership(void* list);    // the list frees its members
int IsNkCurveClosed(void* ob);
double GetCurveDomainStart(void* ob);
double GetCurveDomainEnd(void* ob);
void* CircleThroughNkCurve(void* crv);  // circle through start, middle, end; null on error
int IsPointOnNkCurve(const double* P, void* crv);
int CompareDoubles(const void* a, const void* b);  // qsort order of doubles
// Drops parameters closer than the knot tolerance to the one before and
// snaps the ends to the curve's domain ends.
void CleanCurveParams(List* params, void* crv);
void SetEdgeCurveOwners(void* ob);
void* UntrimmedFaceSurface(void* ob);
// Drop consecutive points within 1e-4 per coordinate of a run's first;
// the last point stays the input's last. The new count.
int MergeEqualPoints(double* points, int* count);
int MergeEqualPoints2D(double* points, int* count);
// The parameter curves of a face's trimmed edges as scene curves (z = 0).
void AddFacePCurvesToScene(void* face);
int CreatePCurvesCommand(void);

// Services of other parts of the kernel bridge and of the modelling
// commands that the class calls.
// Control points (1 on, 2 Greville points, 0 off) of a curve or face with a node.
void SetControlPointMode(void* ob, int mode);
int GetControlPoints(Header* h, double** points, uint8_t** selected, int* count);
void DrawControlPoints(void* ob, Viewport* vp);
void MoveSelectedControlPoints(void* ob, PointFunction f, void* data);
// Maps every control point of a 3-D spline, curve, surface, trimmed edge,
// loop, face or shell (parameter curves stay) and recomputes what depends
// on them.
void MapNkObjectPoints(void* ob, PointFunction f, void* data);
int DynamicDrawNkObject(Header* h, Viewport* vp, InterruptTest stop, PointFunction f,
                        void* data, int affine, int flag);
int PickNearestNkObject(Header* h, Viewport* vp, const double* pick, double tolerance,
                        double* distance);
int SelectRectNkObject(Header* h, Viewport* vp, const double* c0, const double* c1, int* result);
// ---- point maps, picking and control points of kernel objects (src/nk) ----------
// Rigid map of ob so that what lay at (a, b, c) in frame A lies there in B.
void OrientNkObject(void* ob, const AxisFrame* A, const AxisFrame* B);
// The Bezier spans of node, its children and next siblings mapped and drawn
// on the window; the stored spans stay. 0 when stop answered, else 1.
int DrawMappedBezlists(DisplayNode* node, Viewport* vp, InterruptTest stop, PointFunction f,
                       void* data);
// The curve parameter under a pick (back-buffer pixels) on the node's curve:
// 1 with *t and the point (either may be null), 0 when no spline is near.
int NearestPointOnNkCurve(DisplayNode* node, Viewport* vp, const double* pick, double tolerance,
                          double* t, double* point);
// The same on a toolkit curve, with the pick's distance from the nearest
// screen line in *distance.
int NearestParamOnNurb(const HR_Nurb* curve, Viewport* vp, const double* pick, double tolerance,
                       double* t, double* distance);
// The curve parameter of the pick along one of the screen lines the curve
// flattens into (either direction); 0 when the curve has no such line.
int ScreenLineToNurbParam(const HR_Nurb* curve, const double* pick, Viewport* vp,
                          const ScreenSegment* line, double* t);
// Control points: the mode of the node hanging from a curve or face (else
// 0); the points drawn, mapped live and marked by screen position.
int GetControlPointMode(void* ob);
int DrawMappedControlPoints(void* ob, Viewport* vp, PointFunction f, void* data,
                            InterruptTest stop);
int CopyControlPointMode(void* source, void* target);  // the mode put on target
void CopyNkObjectAttributes(void* source, void* target);
int SelectControlPointsInRect(void* ob, Viewport* vp, const double* c0, const double* c1);
int SelectControlPointsNearPick(void* ob, Viewport* vp, const double* pick, double tolerance,
                                int first_only);
int ShowCVCommand(void);
int ShowGrevCommand(void);
int HideCVCommand(void);

// Dragging a curve by one of its points (src/nk/nk_crv_edit.cpp). The
// record of one spline edited in place: the control points that follow
// the drag, each recomputed from the point X, derivative D or tangent T as
// coefficients . (X, D, T) + constant (kind 0 uses X and D, 2 X and T, 1 X
// only), and the triples of control points at joins of full multiplicity
// kept tangent-continuous. Rational splines are edited in homogeneous form.
struct NK_SPLINE;
struct NK_CURVE;
struct SplineEditRecord {
    NK_SPLINE* spline;
    double* moved[3];          // slots 0 to 2; empty slots null
    double* start_triple[3];   // the point at the knot, the one after, the one before
    double* end_triple[3];
    double start_weights[3];
    double end_weights[3];
    int32_t editable[3];       // the point, the derivative, the tangent
    int32_t dim;
    int32_t start_fix;         // 2 while the start triple is in force
    int32_t end_fix;           // 1 while the end triple is in force
    int32_t kinds[3];
    int32_t keep_length;
    double coefficients[3][3];  // per slot: of X, of D, of T
    double constants[3][3];
    double point[3];
    double tangent[3];
    double derivative[3];
};
struct CurveEditHandle {
    NK_CURVE* curve;  // null when a bare spline is edited
    SplineEditRecord* record1;
    SplineEditRecord* record2;
};
// At parameter t of a curve (joined into one spline) or a spline (raised
// to degree 3 first): 0 with a new handle, editable flags and X, D, T (dim
// doubles each); -1 bad input or degree outside 2 .. 31 or dim outside
// 2 .. 3, -2 .. -18 as the set-up fails (nothing kept).
int BeginCurveEdit(void* ob, double t, CurveEditHandle** handle, int* editable, double* X,
                   double* D, double* T);
// index 0 drives the point, 1 the derivative, 2 the tangent; the three
// arguments receive the current values. 0, or -1 when refused.
int UpdateCurveEdit(CurveEditHandle* handle, int index, double* X, double* D, double* T);
int EndCurveEdit(CurveEditHandle** handle);  // the curve cleaned up, the handle freed
int BeginSplineEdit(NK_SPLINE* spline, double t, SplineEditRecord** record, int* editable,
                    double* X, double* D, double* T);
int UpdateSplineEdit(SplineEditRecord* record, int index, double* X, double* D, double* T);
void FreeSplineEdit(SplineEditRecord** record);
// The full knot vector of a spline (2m + n + 1 values: the node knots with
// the first and last repeated once more) and its m + n control points; a
// plain rational spline is made homogeneous. 0, or -2.
int GetSplineKnotsAndCVs(NK_SPLINE* spline, double* knots, double** cvs);
int KnotMultiplicity(const double* knots, int lo, int hi, int index);
// i with knots[i] <= t < knots[i + 1]; lo - 1 before knots[lo], hi from knots[hi] on.
int FindKnotSpan(const double* knots, int lo, int hi, double t, int* span);
// The basis function of degree p with support [knots[i - p], knots[i + 1]),
// or closed on the right (Left); -1 for a negative degree.
int SplineBasisRight(const double* knots, int p, int i, double t, double* value);
int SplineBasisLeft(const double* knots, int p, int i, double t, double* value);

void DrawTedgeDirection(void* te, int count, double length, Viewport* vp);
void DrawFaceNormals(void* face, int count, double length, int flag, Viewport* vp);
// The scene mesher: 1 with the five arrays (C heap) and counts, 0 on failure.
int NkRenderMesher(void* ob, double** points, double** vertex_normals, double** vertex_u,
                   double** vertex_v, int32_t** faces, int32_t* point_count, int32_t* face_count,
                   double angle, double aspect, int limit, int flag1, int flag2);

// ---- point input (app/getpoint.cpp, app/pointgeom.cpp) ----------------------

struct GETPOINT;
typedef int (*GetPointHook)(GETPOINT* request);
typedef void (*GetPointDraw)(GETPOINT* request);

// The request of one modal point input: InitGetPoint, the caller's fields,
// GetPoint, which leaves check at 0 so that the record serves one call.
struct GETPOINT {
    int check;                  // 24 while valid
    double point[3];            // out: the point in world coordinates
    double screen[2];           // out: client pixels of the last mouse event; 0, 0 when typed
    int typed;                  // out: 1 for typed coordinates or a typed distance
    Viewport* viewport;         // out: viewport of the last event (the active one when typed)
    void* object;               // mode 7 in: the curve or face; else out: the snapped object
    int has_base;               // in: base is set
    double base[3];             // in: base of distances, ortho, tan/perp snaps, "@" forms
    int no_elevator;            // in: Shift+click does not start the elevator
    int forward_only;           // in, mode 3: refuse points behind track_base
    int show_perp_guide;        // in, mode 7 on a curve
    int show_tangent_guide;     // in, mode 7 on a curve
    double perp_guide[2][3];
    double tangent_guide[2][3];
    double curve_t;             // out, mode 7 on a curve
    double face_uv[2];          // out, mode 7 on a face
    double plane_point[3];      // in, mode 2
    AxisFrame plane;            // in, mode 6; out: the plane the point was found in
    double track_distance;      // signed distance along the tracking line or elevator
    double track_dir[3];        // unit direction of the tracking line or elevator
    double track_base[3];       // start of the tracking line or elevator
    void* snap_face;            // the face picked through an on-surface word
    void* ray_context;          // line-surface hit context of a face constraint
    int ray_context_owned;      // 1 when GetPoint made ray_context and frees it
    int mode;                   // constraint mode 0 .. 7
    int osnap;                  // one-shot object-snap mode
    int no_osnap_words;         // in: typed snap and tracking words are ignored
    GetPointHook mouse_callback;   // nonzero answer: it has set point itself
    GetPointDraw draw_callback;    // dynamic draw; null: the default feedback
    GetPointHook string_callback;  // offered the tokens nothing else took
    char* string;               // the token offered to string_callback
    GetPointHook key_callback;  // offered each key but Esc
    int key;                    // the virtual key offered to key_callback
    const char* options;        // option words, blank or comma separated
    int option;                 // out: index of the chosen option
    const char* prompt;         // null: "Choose a point"
    double number;              // out: the typed number (result 7)
    int flags;                  // GP_* flag bits
    double distance;            // distance constraint from base; 0 or below: none
    HCURSOR cursor;             // GetViewportPick only: cursor over viewports
    void* user_data;            // free for the callbacks
};

// GetPointResult codes, shared by the point, number and object inputs.
typedef int GetPointResult;
enum {
    GP_CANCEL = -1,
    GP_POINT = 0,
    GP_ENTER = 1,
    GP_UNDO = 2,
    GP_OPTION = 3,
    GP_STRING = 4,
    GP_KEY = 5,
    GP_RIGHT = 6,
    GP_NUMBER = 7,
    GP_MISSED = 8,
};
// Flag bits of GETPOINT.flags.
enum {
    GPF_UNDO = 0x01,         // "undo" and "u" return GP_UNDO
    GPF_RIGHT = 0x04,        // the right button accepts and returns GP_RIGHT
    GPF_NUMBER = 0x10,       // a typed number returns GP_NUMBER
    GPF_ENTER = 0x20,        // Enter with nothing typed returns GP_ENTER
    GPF_MISS = 0x40,         // a click off the mode-7 object returns GP_MISSED
    GPF_BUTTON_UP = 0x80,    // releasing the left button also accepts
};
enum { GETPOINT_CHECK = 24, VIEWPORT_PICK_CHECK = 2221 };

struct WorldSegment;
// The tracking line (start, candidate), drawn by every feedback pass while
// TrackLineShown is 1.
extern WorldSegment TrackLine;
extern int TrackLineShown;
extern int InputDepth;  // running modal inputs that accept arm points

GETPOINT* InitGetPoint(GETPOINT* request);
GetPointResult GetPoint(GETPOINT* request);
void InitGetViewportPick(GETPOINT* request);
GetPointResult GetViewportPick(GETPOINT* request);
// A point snapped to the nearest curve (the curve out), or null.
void* GetPointOnCurve(double* point, void** curve, const char* prompt);
// A point on the curve's tangent line at the given point: 1, or 0.
int GetPointAlongCurveTangent(void* curve, const double* at, double* point, const char* prompt);
void* PickCurveNearClick(void);  // NK_CURVE or null
void* PickFaceNearClick(void);   // NK_FACE or null

// Candidate geometry: ComputeMousePoint codes.
enum {
    MP_PARALLEL = -1,     // line of sight parallel, or degenerate tracking
    MP_BEHIND = -2,       // the plane lies behind the camera
    MP_MISSED = -3,       // mode 7: no point on the object
    MP_BACKWARD = -4,     // mode 3: behind track_base with forward_only
    MP_INVALID = -5,      // no viewport, bad mode or bad mode-7 object
};
int ComputeMousePoint(GETPOINT* request, int ortho);
int SnapByMode(GETPOINT* request);
int SnapOnCurve(GETPOINT* request);
int SnapOnFace(GETPOINT* request);
int ApplyDistanceConstraint(GETPOINT* request);
int ParseTypedPoint(GETPOINT* request, const char* token);
void StartElevator(GETPOINT* request);
void ProjectPointByMode(GETPOINT* request);
void UpdateCurveGuides(GETPOINT* request);
int DrawPointFeedback(Viewport* viewport, void* request);
int PostMouseMoveAtCursor(void);
int IsFinitePoint(const double* p);  // 1 when no coordinate is NaN or infinite

// A distance by two picks or a typed number: 0 with it in request->number,
// or the code that ended it (the request copied back).
GetPointResult GetDistanceInput(GETPOINT* request);

// Two-point line input: 1 with the pair, 0 on anything else.
int GetTwoPointLine(double* pair6, const char* first_prompt, const char* second_prompt);
int GetTwoPointLineInPlane(double* pair6, AxisFrame* frame, const char* first_prompt,
                           const char* second_prompt);
// The rubber band of a second pick: user_data is the point pair.
void LineFeedback(GETPOINT* request);
// The same for a distance: the drawing yields to pending input.
void DistanceFeedback(GETPOINT* request);

// The unit tangent of an NK_CURVE at a point on it (its parameter found
// first) or, with a null point, at t: 1, else 0.
int CurveTangentAt(void* curve, const double* point, double t, double* tangent);

// Object-snap modes, words and the picked points (app/osnap.cpp).
extern int OsnapMode;       // persistent snap mode, never 10 .. 13
extern int ProjectOsnapOn;  // 1: snapped points of mode 0 go into the construction plane
extern double LastPickedPoint[3];
int LookupOsnapWord(const char* word, int* mode);
const char* OsnapModeName(int mode);
int IsOneShotOnlyOsnap(int mode);
int GetOsnapMode(void);
int SetOsnapMode(int mode);  // the previous mode
void FreePickedPoints(void);
void ClearPickedPoints(void);
int AddPickedPoint(const double* point);
void SetLastPickedPoint(const double* point);
void GetLastPickedPoint(double* out);

// Snap finders (screen point already flipped to back-buffer rows).
int SnapToEnd(const double* screen, double tolerance, double* point, Viewport* vp, void** object);
int SnapToMidpoint(const double* screen, double tolerance, double* point, Viewport* vp,
                   void** object);
int SnapToKnot(const double* screen, double tolerance, double* point, Viewport* vp, void** object);
int SnapToIntersection(const double* screen, double tolerance, double* point, Viewport* vp,
                       void** object);
int SnapToNear(const double* screen, double tolerance, double* point, Viewport* vp, void** object);
int SnapToPoint(const double* screen, double tolerance, double* point, Viewport* vp);
int SnapToCenter(const double* screen, double tolerance, double* point, Viewport* vp);
int SnapTangentTo(const double* screen, double tolerance, double* point, Viewport* vp,
                  const double* base, void** object);
int SnapPerpendicularTo(const double* screen, double tolerance, double* point, Viewport* vp,
                        const double* base, void** object);
int SnapOnCurveEnd(void* curve, const double* screen, double tolerance, Viewport* vp,
                   double* point, double* t);
int SnapOnCurveMidpoint(void* curve, const double* screen, double tolerance, Viewport* vp,
                        double* point, double* t);
int SnapOnCurveKnot(void* curve, const double* screen, double tolerance, Viewport* vp,
                    double* point, double* t);
int SnapOnCurvePoint(void* curve, const double* screen, double tolerance, Viewport* vp,
                     double* point, double* t);
int SnapOnCurveIntersection(void* curve, const double* screen, double tolerance, Viewport* vp,
                            double* point, double* t);
int SnapOnCurveNear(void* curve, const double* screen, double tolerance, Viewport* vp,
                    double* point, double* t);
int SnapToNearestEnd(const double* point, double max_distance, double* out, void** object);
DisplayNode* FindSnapCandidates(const double* screen, double tolerance, Viewport* vp,
                                DisplayNode* skip);
DisplayNode* FindFaceNearPoint(const double* screen, double tolerance, Viewport* vp,
                               DisplayNode* skip);
// Visits each node's next sibling's subtree, then its first child's
// subtree, then the node, without deepening the stack along sibling chains.
void ForEachNodeSiblingFirst(DisplayNode* first, void (*visit)(DisplayNode*, void*), void* data);
// Mouse position in window rows; modes 1 to 7, anything else finds nothing.
int SnapToObject(Viewport* vp, const double* screen, double tolerance, int mode, double* point);
// The intersection points of two curves (a new array of 3 doubles each,
// the caller's): 1, or 0 with *points null and *count 0.
int CurveIntersectionPoints(void* a, void* b, double** points, int* count);
int NearestKnotToParameter(void* curve, double t, double* knot);
// The point at t of a curve or spline of dimension 1 to 3, padded with
// zeros to three coordinates: 1, or 0 with point unchanged.
int CurvePointAt(void* curve, double t, double* point);

// The digitizer arm as point input sees it (app/arm.cpp).
extern unsigned ZelkoMscribeMessageId;
// The digitizer arm (its driver loaded by "Mscribe"): activation,
// calibration, the driver's update record for the point input, and the
// main window's hook for the driver's message (1 when handled).
extern unsigned MscribeUpdateId;
int ArmActivate(void);
int ArmCalibrate(void);
// "MscribeSketch": a curve through the arm points while the pedal is held; 1,
// or 0 when the arm is not activated.
int ArmSketch(void);
void ArmUpdate(WPARAM wp, const void* record);
int HandleArmMessage(UINT message, WPARAM wp, LPARAM lp);
int MscribeCommand(void);
int MscribeOffCommand(void);
int PauseMscribeCommand(void);
int IsArmActive(void);
void ResetArmState(void);
int IsArmClicked(void);
void GetArmPoint(double* out);

// ---- shape records (app/shapes.cpp) ------------------------------------------

// A circle: origin the centre, x axis towards the start point, y axis
// completing the plane; angles run from x towards y.
struct CircleSpec {
    AxisFrame frame;
    double radius;
};
// An arc from the x axis, counter-clockwise about x cross y.
struct ArcSpec {
    CircleSpec circle;
    double angle;  // sweep in radians, 0 .. 2 pi
};
// A regular polygon: its circumscribed circle, x axis to the first vertex.
struct PolygonSpec {
    CircleSpec circle;
    int32_t sides;
};
struct BoxSpec {
    RectangleSpec rect;
    double height;  // along the unit of dir1 cross dir2
};

void NormalizeRectangle(RectangleSpec* rect);
void NormalizeBoxSpec(BoxSpec* box);
void GetRectangleCorners(const RectangleSpec* rect, double* out4x3);
int RectangleFromCorners(const double* p0, const double* p1, const AxisFrame* frame,
                         RectangleSpec* out);
void ConeToBoxSpec(const ConeRecord* cone, BoxSpec* out);
void GetBoxSpecWorldBox(WorldBox* out, const BoxSpec* box);
void PointAtConeHeight(const ConeRecord* cone, double* out);
void PointAtBoxHeight(const BoxSpec* box, double* out);
void GetBoxCorners(const WorldBox* box, double* out8x3);
void GetBoxEdges(const WorldBox* box, double* out24x3);
void GetCornerEdges(const double* corner_and_vectors, double* out3x6);

int CircleFromDiameter(CircleSpec* out, const double* p0, const double* p1, const double* normal);
int CircleFromDiameterAxis(CircleSpec* out, const double* p0, const double* p1,
                           const double* y_axis);
int CircleThroughPoints(CircleSpec* out, const double* p0, const double* p1, const double* p2);
int CircleFromCenterPoint(const double* center, const double* point, const AxisFrame* frame,
                          CircleSpec* out);
int ArcFromCenter(const double* start, const double* end, const double* normal, ArcSpec* arc);
int ArcThroughPoints(const double* start, const double* middle, const double* end, ArcSpec* out);
int ArcFromStartEndDirection(const double* start, const double* end, const double* direction,
                             ArcSpec* out);
int GetArcAngle(const AxisFrame* frame, const double* center, const double* start,
                const double* end, double* angle);
void PointsOnCircle(double* out, const AxisFrame* frame, int count, double radius);
int PolygonFromCenterMidpoint(const double* center, const double* midpoint,
                              const AxisFrame* frame, int sides, PolygonSpec* out);
int PolygonFromEdge(const double* a, const double* b, const AxisFrame* frame, int flag, int sides,
                    PolygonSpec* out);
int ClassifyPointInWedge(const double* p, const double* u, const double* v, const double* q);
void OrientWedgeToPoint(const double* p, double* u, double* v, const double* q);
int ClassifyPointInCorner(const double* p, const double* u, const double* v, const double* q);

// ---- construction planes, grid, ortho, snaps and selection commands -----------
// (app/cplane.cpp, app/osnap.cpp, app/hittest.cpp)

int CplaneTopCommand(void);
int CplaneFrontCommand(void);
int CplaneRightCommand(void);
int CplaneObjectCommand(void);
int CplaneViewCommand(void);
int CplaneOriginCommand(void);
int RotateCplaneXCommand(void);
int RotateCplaneYCommand(void);
int RotateCplaneZCommand(void);
int RotateCplaneNegXCommand(void);
int RotateCplaneNegYCommand(void);
int RotateCplaneNegZCommand(void);
int CplaneZCommand(void);
int CplaneXCommand(void);
int ThreeCplaneCommand(void);
int VCplaneCommand(void);
int GridSizeCommand(void);
int GridSectionsCommand(void);
int GridThickCommand(void);
int ShowGridCommand(void);
int SnapSizeCommand(void);
int OrthoAngleCommand(void);
int OrthoCommand(void);
int GridSnapCommand(void);
int SnapCommand(void);         // "s" and "Snap"
int OrthoToggleCommand(void);  // "o"
int OsnapCommand(void);
int NosnapCommand(void);
int ProjectOsnapCommand(void);
void RegisterCplaneCommands(void);
// Rectangle inputs: 1 with the rectangle (lengths signed), 0 on cancel or
// degenerate input.
int GetThreePointRectangle(RectangleSpec* out);
int GetVerticalRectangle(RectangleSpec* out);

// Hit tests on what was drawn (app/hittest.cpp). Points and boxes are
// pixels in back-buffer rows unless "click" (window rows); boxes are x0, y0,
// x1, y1 with the minimum corner first.
struct ScreenSegment;
// Index of the first (nearest, ties to the earlier) segment within the
// tolerance, its squared distance in *distance; -1 when none.
int NearestDlistLine(const double* point, double tolerance, const ScreenSegment* segs, int count,
                     int nearest, double* distance);
int FindLineInRect(const double* lo, const double* hi, const ScreenSegment* segs, int count);
// poly: npoly points of two doubles.
int FindLineCrossingPolyline(const double* lo, const double* hi, int npoly, const double* poly,
                             const ScreenSegment* segs, int count);
int IsBox2DDisjoint(const double* a, const double* b);  // touching boxes are not disjoint
void MakeBox2DAroundPoint(const double* point, double half, double* box);
void UnionIntRect(const int* a, const int* b, int* out);
int IsClickOnPointMarker(const double* marker, const Viewport* vp, const double* click,
                         double tolerance, double* distance);
int IsPointNearClick(const double* point, const Viewport* vp, const double* click,
                     double tolerance, double* distance);
int IsPointInScreenRect(const Viewport* vp, const double* point, const double* lo,
                        const double* hi);
int IsPointWithinScreenDistance(const Viewport* vp, const double* point, const double* screen,
                                double limit);

// The nearest of the points (three doubles each) whose projection lies
// within max_distance pixels of screen, ties to the earlier; -1 when none.
int NearestSnapPoint(const double* screen, double max_distance, Viewport* vp,
                     const double* points, int count, double* distance);

// One object or control point under a click.
struct PickCandidate {
    Header* header;
    double distance;  // squared screen distance in pixels
    int point;        // the control point hit, when the object shows them
};
// The candidates under a click (window rows), in scene order.
void CollectClickCandidates(List* list, const double* click, Viewport* vp);
// How many of the sorted candidates lie within the choice band of the first.
int CutCandidateBand(PickCandidate* candidates, int count);
int ClickSelect(Viewport* vp, const double* click, int keep, int no_drag);  // 0, -1 cancelled
int WindowSelect(int keep, int mode);                                       // 0, -1 cancelled
int SelectInRect(Viewport* vp, const double* corner, int keep, int mode);   // 0, -1 cancelled
int DeselectRectIfAllSelected(Viewport* vp, const double* c0, const double* c1, int mode);
int DeselectAllObjects(void);  // 1 when anything was deselected; no display update
int DeselectAll(int update);
void SelectCandidate(const PickCandidate* candidate);
void DeselectCandidate(const PickCandidate* candidate);
int IsCandidateSelected(const PickCandidate* candidate);
int CountSelectedObjects(void);
int CountSelection(int count_points);
int IsSelectionWord(const char* word);
int RunSelectionWord(const char* word, int keep);  // -1 for a word that is none
int SelectionWordCallback(GETPOINT* request);
// Adds the vertices sharing a face (three indices each) with a vertex whose
// byte has bit 0 set; every byte ends 0 or 1. Bad indices are skipped.
void GrowMeshPointSelection(const int32_t* faces, int face_count, uint8_t* selected,
                            int point_count);
int SelectAllCommand(void);
int SelectNoneCommand(void);
int InvertCommand(void);
int WindowSelectCommand(void);
int CrossingSelectCommand(void);
int SelectConnectedCommand(void);
int SelectLayerCommand(void);
int SelMeshCommand(void);
int SelPointCommand(void);
int SelCurveCommand(void);
int SelSurfaceCommand(void);
int SelSolidCommand(void);
int SelLightCommand(void);
void RegisterSelectionCommands(void);
// The choice among several candidates: the index, or -1.
int Choose2ObjectDialog(PickCandidate* candidates, int count);
// Waits after a click: 1 when the mouse starts a drag.
int WaitForDragStart(Viewport* vp, const double* click);
int DragMoveSelected(Viewport* vp, const double* click);

// ---- object input (app/getobj.cpp) ---------------------------------------------

struct GETOBJ;
typedef int (*GetObjHook)(GETOBJ* request);
// The request of the object input: InitGetObj, the caller's fields, then
// GetObj as often as wanted (check stays valid).
struct GETOBJ {
    int check;               // 225 while valid
    void* object;            // out: the picked kernel object
    void** objects;          // GetObjects: room for max objects, the caller's
    double point[3];         // out: the drawn point nearest the click
    double* points;          // GetObjects, optional: max points of three doubles
    int min, max, count;
    Viewport* viewport;      // out: the viewport of the click
    double screen[2];        // out: client pixels of the click
    const char* options;
    int option;
    const char* prompt;      // null: "Choose an object"
    GetObjHook string_callback;
    char* string;
    GetObjHook key_callback;
    int key;
    double number;
    int flags;               // GPF_* bits and GOF_* bits
    int kind;                // 1 curve, 2 trimmed edge, 4 boundary, 8 face, 16 shell; 0 all
    int mask;                // object filter; bit 31: whole scene objects
    int level;               // typed level word, for one call
};
enum {
    GOF_KEEP_HIGHLIGHTED = 0x1000,  // highlighted objects stay candidates
    GOF_NO_HIGHLIGHT = 0x2000,      // a single candidate is not highlighted
    GOF_KEEP_SELECTION = 0x4000,    // the scene selection is not cleared first
};
// One kernel object under the click.
struct ObjectCandidate {
    void* object;
    double point[3];
    double distance;  // pixels
};
// One display node near the cursor: its kernel object, the point of its
// drawn span under the cursor and the distance in pixels.
struct PickHit {
    void* object;
    double point[3];
    double distance;
};
// The viewport whose window is hwnd, or null.
Viewport* ViewportOfWindow(HWND hwnd);
GETOBJ* InitGetObj(GETOBJ* request);
GetPointResult GetObj(GETOBJ* request);
GetPointResult GetObjects(GETOBJ* request);
GetPointResult PickObjectsUntilEnter(GETOBJ* request);
int MergePickCandidate(List* list, const ObjectCandidate* candidate);
// How many of the sorted candidates lie within the object band of the first.
int CutObjectBand(const ObjectCandidate* sorted, int count);
void CollectPickCandidates(const double* screen, double tolerance, Viewport* vp, int kind,
                           int mask, int level, int keep_highlighted, List* list, int* band);
void ExpandPickHit(List* list, const PickHit* hit, int kind, int mask, int level,
                   int keep_highlighted);
// The hits of the display nodes near a back-buffer point; *hits is the caller's.
void FindPickHits(const double* screen, double tolerance, Viewport* vp, PickHit** hits,
                  int* count);
int ChooseObjectDialog(void** objects, int count);
// The solid-modelling layer's highlight of a kernel object (gi/gi.h).
int GI_HighlightObject(void* object);
int GI_UnhighlightObject(void* object);
// 1 when the object input takes the object for the kinds, the mask and the
// typed level; highlighted objects only with keep_highlighted (boundaries
// always).
int AcceptsPickKind(void* object, int kind, int mask, int level, int keep_highlighted);
// The command layer's pick filter: 1 when the object passes the mask.
int FilterNKObject(uint32_t mask, void* object);
