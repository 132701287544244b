// zk_pending.cpp: file routines that other folders call before they are
// built. Each reports itself and returns its failure value.
#include "app/app.h"
#include "files/files.h"
#include "platform/win.h"

HGLOBAL PrinterSetupBlocks[2];

int UpdateTitleBar(void)
{
    ZK_PENDING("UpdateTitleBar");
    return 0;
}

void InitDwgImport(void)
{
    ZK_PENDING("InitDwgImport");
}

void FreeDwgImport(void)
{
    ZK_PENDING("FreeDwgImport");
}

int AskSaveChanges(void)
{
    ZK_PENDING("AskSaveChanges");
    return IDCANCEL;
}

int Save(void)
{
    ZK_PENDING("Save");
    return 0;
}

int OpenFile(void)
{
    ZK_PENDING("OpenFile");
    // The path belongs to this command: take it off the command buffer so
    // that it is not run as a command of its own.
    char path[TOKEN_SIZE];
    NextQuotedToken(path);
    return 0;
}

void ReadRecentFiles(void)
{
    ZK_PENDING("ReadRecentFiles");
}

void WriteRecentFiles(void)
{
    ZK_PENDING("WriteRecentFiles");
}
