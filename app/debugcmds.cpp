// debugcmds.cpp: commands that help the developers and the user: Help,
// the registry and class listings, the kernel-object checks, the debug
// switch and the debugger break.
#include "app/app.h"
#include "display/display.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "platform/dialogs.h"

#include <csignal>
#include <cstdio>
#include <cstring>

int DebugState = 0;

// 1 when a debugger traces the program: a break without one would end it.
static int IsDebuggerAttached(void)
{
    FILE* f = fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    int traced = 0;
    while (fgets(line, sizeof line, f)) {
        int pid = 0;
        if (sscanf(line, "TracerPid: %d", &pid) == 1) {
            traced = pid != 0;
            break;
        }
    }
    fclose(f);
    return traced;
}

void DebugBreakHere(void)
{
    if (IsDebuggerAttached()) raise(SIGTRAP);
}

int HelpCommand(void)
{
    char path[600];
    snprintf(path, sizeof path, "%szelkohlp.hlp", ProgramFolder);
    if (CurrentCommand && CurrentCommand->name && strcmp(CurrentCommand->name, "Help") != 0) {
        char keyword[TOKEN_SIZE + 16];
        snprintf(keyword, sizeof keyword, "%s command", CurrentCommand->name);
        if (!WinHelp(MainWindow, path, HELP_KEY, (ULONG_PTR)keyword))
            ConsolePrint("Unable to show help on \"%s\" (%s).\n", keyword, path);
    } else if (!WinHelp(MainWindow, path, HELP_FINDER, 0)) {
        ConsolePrint("Unable to show the help contents (%s).\n", path);
    }
    return 1;
}

int DebugCommand(void)
{
    DebugState = 1 - DebugState;
    ConsolePrint("Debug state = %d\n", DebugState);
    return 1;
}

int BreakCommand(void)
{
    DebugBreakHere();
    return 1;
}

int ListCommandsCommand(void)
{
    ConsolePrint("\n");
    for (CommandRecord* r = CommandList; r; r = r->older) ConsolePrint("%s\n", r->name);
    ConsolePrint("\n");
    return 1;
}

int DumpClassesCommand(void)
{
    ConsolePrint("\n%d classes\n", ClassCount);
    for (int i = 0; i < ClassCount; i++)
        ConsolePrint("  Class %d: %s\n", i, ClassTable[i].name ? ClassTable[i].name : "");
    ConsolePrint("\n");
    return 1;
}

// The kernel object of a scene header of the kernel-object class, or null.
static void* KernelObjectOf(Header* h)
{
    if (NkObjectClassIndex < 0 || h->class_index != NkObjectClassIndex) return nullptr;
    return GetHeaderNkObject(h);
}

int SelectBadObjectsCommand(void)
{
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = KernelObjectOf(h);
        if (ob && GI_CheckObject(ob) != 0) h->flags |= HEADER_SELECTED;
    }
    RegenAllViewports();
    return 1;
}

int WriteBadObjectsCommand(void)
{
    // The files go to the current folder; one that cannot be made is
    // reported and its object skipped.
    int counter = 0;
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = KernelObjectOf(h);
        if (!ob || GI_CheckObject(ob) == 0) continue;
        char name[32];
        snprintf(name, sizeof name, "bad%d.nk", counter++);
        FILE* f = fopen(name, "wb");
        if (!f) {
            ConsolePrint("Could not create %s\n", name);
            continue;
        }
        int written = nk_write(ob, f) >= 0;
        if (fclose(f) != 0) written = 0;
        if (written)
            ConsolePrint("Wrote bad object to %s\n", name);
        else
            ConsolePrint("Could not write the bad object to %s\n", name);
    }
    return 1;
}

int DebugDatabaseCommand(void)
{
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = KernelObjectOf(h);
        if (!ob) continue;
        int id = nk_ob_rec(ob);
        if (id == 12 || id == 27 || id == 28) {
            GI_CheckObject(ob);
        } else {
            MessageBeep(0);
            ConsolePrint("Bogus object id = %d\n", id);
        }
    }
    return 1;
}
