// zk_pending.cpp: display routines that other folders call before they are
// built. Each reports itself and returns its failure value.
#include "display/display.h"
#include "platform/win.h"
#include "src/hr/hr.h"

#include <cstdlib>
