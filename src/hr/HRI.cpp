// HRI.cpp: the names of the toolkit's return codes.
#include "src/hr/hr.h"

const char* HR_GetReturnCodeName(int code)
{
    switch (code) {
    case HR_SUCCESS: return "HR_SUCCESS";
    case HR_FAILURE: return "HR_FAILURE";
    case HR_ILLEGAL_INPUT: return "HR_ILLEGAL_INPUT";
    case HR_CANCEL: return "HR_CANCEL";
    case HR_OUT_OF_MEMORY: return "HR_OUT_OF_MEMORY";
    case HR_ILLEGAL_KNOTS: return "HR_ILLEGAL_KNOTS";
    case HR_ILLEGAL_CVS: return "HR_ILLEGAL_CVS";
    case HR_ILLEGAL_NURB: return "HR_ILLEGAL_NURB";
    case HR_UNABLE_TO_WRITE: return "HR_UNABLE_TO_WRITE";
    case HR_UNABLE_TO_READ: return "HR_UNABLE_TO_READ";
    case HR_UNABLE_TO_SEEK: return "HR_UNABLE_TO_SEEK";
    case HR_END_OF_FILE: return "HR_END_OF_FILE";
    case HR_CRC_FAILED: return "HR_CRC_FAILED";
    case HR_UNEXPECTED_VALUE: return "HR_UNEXPECTED_VALUE";
    case HR_NOT_ASCII_FILE: return "HR_NOT_ASCII_FILE";
    case HR_NOT_SUPPORTED: return "HR_NOT_SUPPORTED";
    default: return "Unknown return code";
    }
}
