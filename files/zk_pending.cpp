// zk_pending.cpp: file routines that other folders call before they are
// built. Each reports itself and returns its failure value.
#include "app/app.h"
#include "files/dwg_reader.h"
#include "files/files.h"
#include "platform/win.h"


