// zk_pending.cpp: toolkit routines that are not built yet. Each reports
// itself and answers with its failure value.
#include "src/hr/hr.h"
#include "src/zk_print.h"

int HR_AlignNurbKinks(double, int, HR_Nurb**, int* kink_count, void*)
{
    if (kink_count)
        *kink_count = 0;
    ZK_PENDING("HR_AlignNurbKinks");
    return HR_FAILURE;
}
