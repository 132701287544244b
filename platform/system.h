// system.h: what the program asks of the operating system besides windows:
// its own file name and the Windows version, tick counts, global memory
// blocks, loadable modules (a table of built-in ones) and file-name helpers;
// and the echo of the console to standard output.
#pragma once
#include "platform/wintypes.h"

typedef struct ZkModule* HMODULE;
typedef void (*FARPROC)(void);

// ===== Module file name and version =====

// The program's full path. When ZELKO_PROGRAM_DIR is set (or
// ZkSetProgramFolder was called), a path "<folder>/zelko" inside that folder,
// so the settings file beside the program can live in a test's folder.
// Copies at most size - 1 characters and a terminator; returns the length
// copied (size when truncated), 0 on failure. module is ignored.
DWORD GetModuleFileName(HMODULE module, char* buf, DWORD size);
#define GetModuleFileNameA GetModuleFileName
// Overrides the program folder for this process (null: back to the default).
void ZkSetProgramFolder(const char* folder);
HMODULE GetModuleHandle(const char* name);  // null name: the program

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize;  // must be sizeof(OSVERSIONINFO)
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
typedef OSVERSIONINFO OSVERSIONINFOA;
// Reports Windows NT 4.0 (build 1381). FALSE when the size field is wrong.
BOOL GetVersionEx(OSVERSIONINFO* info);
// Low byte major version, next byte minor; high bit clear for NT.
DWORD GetVersion(void);

// ===== Time =====

// Milliseconds since the platform started. Virtual when standard input is
// not a terminal (and under automation): it moves only when the program
// waits with nothing to do, straight to the next due timer.
DWORD GetTickCount(void);
DWORD timeGetTime(void);
void Sleep(DWORD ms);  // virtual clock: advances it without waiting

// ===== Global memory blocks =====

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
// A block of size bytes (null on failure or for a size above 1 GB).
HGLOBAL GlobalAlloc(UINT flags, size_t size);
// A new size keeps the contents; null on failure (the old block stays).
HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t size, UINT flags);
void* GlobalLock(HGLOBAL mem);   // null for a null handle
BOOL GlobalUnlock(HGLOBAL mem);  // FALSE once the lock count is 0
size_t GlobalSize(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);  // null when freed, else mem

// ===== Modules =====

// An exported routine of a built-in module, by name or ordinal.
struct ZkModuleExport {
    const char* name;  // may be null for an ordinal-only export
    WORD ordinal;      // 0 when exported by name only
    FARPROC proc;
};
// Adds (or replaces) a module of that file name (matched without regard to
// case and without the folder); the table is copied, the names are not.
BOOL ZkRegisterModule(const char* file_name, const ZkModuleExport* exports, int count);
BOOL ZkUnregisterModule(const char* file_name);
// A registered module, its use count raised; null for any other name (the
// system's "module not found").
HMODULE LoadLibrary(const char* file_name);
#define LoadLibraryA LoadLibrary
BOOL FreeLibrary(HMODULE module);
// name may be MAKEINTRESOURCE(ordinal). Null when not exported.
FARPROC GetProcAddress(HMODULE module, const char* name);

// ===== Paths =====

#define MAX_PATH 260
#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256
// Splits a path into drive ("" here: there are no drive letters), directory
// (with its trailing separator), name and extension (with its dot). Each
// output may be null and is cut to its _MAX_ size.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// Joins the parts, adding a separator after dir and a dot before ext when
// missing; the result is cut to _MAX_PATH - 1 characters.
void _makepath(char* path, const char* drive, const char* dir, const char* fname,
               const char* ext);
DWORD GetCurrentDirectory(DWORD size, char* buf);
BOOL SetCurrentDirectory(const char* path);
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_ATTRIBUTE_READONLY 0x0001
#define FILE_ATTRIBUTE_DIRECTORY 0x0010
#define FILE_ATTRIBUTE_NORMAL 0x0080
DWORD GetFileAttributes(const char* path);
BOOL DeleteFile(const char* path);

// ===== Script clicks =====

// A script line "@click <viewport> x,y[,z]" clicks the left button at the
// projection of a world point in the named viewport instead of typing the
// line; the program resolves the name and the point to a window and a
// client pixel (false: no such viewport, or the point lies off it, with the
// reason in why).
typedef bool (*ZkClickResolver)(const char* viewport, const double world[3], HWND* hwnd,
                                int* x, int* y, const char** why);
void ZkSetClickResolver(ZkClickResolver resolver);
// Whether a typed line names a command: a message box that reads one takes
// the answer that goes no further and leaves the line to run next.
typedef bool (*ZkCommandNameTest)(const char* line);
void ZkSetCommandNameTest(ZkCommandNameTest test);
// Whether the running command has been ended by a command name typed to
// it: until the test answers false again, every message box, dialog and
// file, colour or font question answers as Esc at once, without reading
// input, so that the name runs next.
typedef bool (*ZkCommandEndingTest)(void);
void ZkSetCommandEndingTest(ZkCommandEndingTest test);
bool ZkCommandEnding(void);

// ===== Console echo =====

// The console hands every piece of text it adds to its history here
// (program output, prompts, and each typed line when it is completed).
// Headless it goes to standard output; under automation it is collected
// for the test instead (automation.h).
void ZkConsoleEcho(const char* text, size_t n);
// The text of a typed line (with its line end) when the console completes
// it. On a terminal the typing is already on the screen, so nothing more is
// written; otherwise the same as ZkConsoleEcho.
void ZkConsoleEchoInput(const char* text, size_t n);
