// profile.h: settings files in the "[section]" / "key=value" text format.
// Sections and keys are matched without regard to case; blanks around
// names and values are dropped; a value may be given in double quotes
// (which are removed). Files are read once and kept in a cache; writes go
// to the cache and reach the file when it is flushed by the all-null write
// WritePrivateProfileString(NULL, NULL, NULL, file) (or with a null file).
// Lines longer than 4096 characters, lines without '=' or ']' and bytes
// that are not text are skipped when read.
#pragma once
#include "platform/wintypes.h"

// Copies the value (or default_value when the key or file is missing) to
// buf, at most size - 1 characters and a terminator; returns the length
// copied. A null key copies every key of the section, a null section every
// section name, each terminated, the list ended by a second terminator
// (returns size - 2 when cut).
DWORD GetPrivateProfileString(const char* section, const char* key, const char* default_value,
                              char* buf, DWORD size, const char* file);
// The value's leading decimal integer (with sign, clamped to int), 0 when
// the value does not start with one, default_value when the key is missing.
UINT GetPrivateProfileInt(const char* section, const char* key, int default_value,
                          const char* file);
// Sets key = value (a new section or key goes at the end); a null value
// deletes the key, a null key the whole section; all null (or a null file)
// writes every changed cached file to disk and empties the cache. FALSE
// when a flush could not write its file.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);
#define GetPrivateProfileStringA GetPrivateProfileString
#define WritePrivateProfileStringA WritePrivateProfileString
#define GetPrivateProfileIntA GetPrivateProfileInt
