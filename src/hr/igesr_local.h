// igesr_local.h: private to the IGES reader's sources. The entity
// parameter cursor that the type readers share, the bound on counts read
// from the file, entity allocation, and the type readers' table.
#pragma once
#include <cstddef>

#include "src/hr/hr_iges.h"
#include "src/hr/hr_local.h"

// The type readers parse "value, value, ..., value;" after the entity type.
// The cursor in HR_IGESRFile::param_state remembers whether a parameter
// delimiter must come before the next value and whether the record
// delimiter has been reached (the remaining optional values then keep
// their defaults).
enum { IGESR_PARAM_FIRST = 0, IGESR_PARAM_NEXT = 1, IGESR_PARAM_END = 2 };

// Required values: HR_UNEXPECTED_VALUE when the entity ended before them.
int igesr_int(HR_IGESRFile* f, int* value);
int igesr_double(HR_IGESRFile* f, double* value);
int igesr_doubles(HR_IGESRFile* f, int n, double* values);
// Optional values: 0 read or left as given, 1 the entity has ended.
int igesr_opt_int(HR_IGESRFile* f, int* value);
int igesr_opt_double(HR_IGESRFile* f, double* value);
int igesr_opt_doubles(HR_IGESRFile* f, int n, double* values);
// An optional Hollerith string of at most size - 1 characters kept; *length
// receives the length written in the file (0 for an empty parameter).
int igesr_string(HR_IGESRFile* f, int size, char* buffer, int* length);
// A DE pointer that must pass HR_IGESR_IsBadDEPointer.
int igesr_pointer(HR_IGESRFile* f, int* value);

// True when count items of per_item values each could still stand in the
// file after the parse position (each value takes at least one character),
// so that no count read from the file allocates beyond what the file holds.
bool igesr_count_fits(const HR_IGESRFile* f, long long count, long long per_item);

// The entry's entity with extra_size zeroed bytes behind it (*extra points
// there, null when extra_size < 1); identity transform; stored in the entry.
// Null after the report "MallocEntity: out of memory".
HR_IGESEntity* MallocEntity(HR_IGESDirEntry* pDE, size_t extra_size, void** extra);

// Frees the entity a type reader made and passes its failure on
// (HR_UNEXPECTED_VALUE for a positive code).
int igesr_fail(HR_IGESDirEntry* pDE, int rc);
// A count of at least `minimum` items of per_item values each that fit in
// the rest of the file.
int igesr_count(HR_IGESRFile* f, int minimum, long long per_item, int* n);

// The entry of a DE pointer already checked by HR_IGESR_IsBadDEPointer.
HR_IGESDirEntry* igesr_entry(HR_IGESRFile* f, int de);

// A type reader: the parse position is after the type and its delimiter.
// On failure after allocation it frees the entry's entity.
typedef int (*IGESR_TypeReader)(HR_IGESRFile* f, HR_IGESDirEntry* pDE);
// The reader of a type, or null when there is none.
IGESR_TypeReader igesr_type_reader(int type);
// The readers of primitives, structure and B-rep topology (IGESR_solid.cpp).
IGESR_TypeReader igesr_solid_reader(int type);
// The readers that convert to toolkit curves and surfaces (IGESR_spline.cpp).
int igesr_read_106(HR_IGESRFile* f, HR_IGESDirEntry* pDE);
int igesr_read_112(HR_IGESRFile* f, HR_IGESDirEntry* pDE);
int igesr_read_114(HR_IGESRFile* f, HR_IGESDirEntry* pDE);
int igesr_read_126(HR_IGESRFile* f, HR_IGESDirEntry* pDE);
int igesr_read_128(HR_IGESRFile* f, HR_IGESDirEntry* pDE);

// Knot tidying and checks shared by the spline readers.
int HR_IGESR_CheckKnots(int order, int count, const double* knots);
int HR_IGESR_CleanNurb(double t0, double t1, int stride, int order, int* count, double** knots,
                       double** cvs);
