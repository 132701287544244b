// zk_pending.cpp: file routines that other folders call before they are
// built. Each reports itself and returns its failure value.
#include "app/app.h"
#include "files/dwg_reader.h"
#include "files/files.h"
#include "platform/win.h"

HGLOBAL PrinterSetupBlocks[2];

// The DWG reader's default callback: the drawing walker's renderer. Until
// it is built every entity is passed over, and reading goes on.
int DrawDwgEntity(DwgEntityCall*)
{
    ZK_PENDING("DrawDwgEntity");
    return 0;
}
