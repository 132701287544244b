// zk_pending.cpp: toolkit routines that are not built yet. Each reports
// itself and answers with its failure value.
#include "src/hr/hr.h"
#include "src/zk_print.h"
