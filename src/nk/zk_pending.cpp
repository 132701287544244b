// zk_pending.cpp: routines of the kernel-object scene class that other
// folders call before they are built. Each reports itself and returns its
// failure value.
#include "app/app.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

// ---- kernel objects to and from IGES entities ------------------------------------

int HR_ConvertIGESEntityToNK(HR_IGESRFile* pIGESRfile, HR_IGESDirEntry* pDE, void* user,
                             HR_IGESImportFunction UserFunction)
{
    (void)pIGESRfile, (void)pDE, (void)user, (void)UserFunction;
    ZK_PENDING("HR_ConvertIGESEntityToNK");
    return HR_NOT_SUPPORTED;
}

int HR_WriteNKObjectToIGES(void* ob, const char* label, int subscript, int level, int colour,
                           HR_IGESWFile* pIGESfile)
{
    (void)ob, (void)label, (void)subscript, (void)level, (void)colour, (void)pIGESfile;
    ZK_PENDING("HR_WriteNKObjectToIGES");
    return HR_NOT_SUPPORTED;
}
