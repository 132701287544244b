// debugcmds.h: the debug commands and Help.
#pragma once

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
