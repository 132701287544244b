// zk_pending.cpp: file routines that other folders call before they are
// built. Each reports itself and returns its failure value.
#include "app/app.h"
#include "files/dwg_reader.h"
#include "files/files.h"
#include "platform/win.h"

HGLOBAL PrinterSetupBlocks[2];

void InitDwgImport(void)
{
    ZK_PENDING("InitDwgImport");
}

void FreeDwgImport(void)
{
    ZK_PENDING("FreeDwgImport");
}

// Readers and writers of the other formats.
#define PENDING_READER(name)         \
    int name(const char*)            \
    {                                \
        ZK_PENDING(#name);           \
        return 0;                    \
    }
#define PENDING_WRITER(name)         \
    int name(const char*, int)       \
    {                                \
        ZK_PENDING(#name);           \
        return 0;                    \
    }

PENDING_READER(ReadDWGFile)

