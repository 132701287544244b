// gi_interrupt.h: Esc during a long kernel operation of a command. Between
// begin and end the kernel's progress polls look for Esc in the window
// queue; once it is pressed every poll answers stop, so that the running
// operation fails at its next poll and the command gives up without
// trying again. Brackets nest; the outermost one installs the poll.
#pragma once

void GI_InterruptBegin(void);
// Whether Esc was pressed since the outermost begin (read before the end).
bool GI_Interrupted(void);
// Closes a bracket: true when Esc was pressed within the outermost one.
bool GI_InterruptEnd(void);
