// safefile.h: files replaced whole or not at all. A writer writes into a
// temporary file beside its target; only when everything is written and on
// the disk is the temporary renamed over the target. A full disk, a failed
// write or a kill therefore leaves the old file as it was and no part of the
// new one under the target's name; the temporaries of a killed writer are
// removed by the next write of the same target.
#pragma once
#include <cstdio>

// A reason of our own beside the system's errno values: the target exists
// and may not be written.
enum { SAFEFILE_READ_ONLY = -1 };

// One replacement in progress. Cleared before SafeFileOpen; the strings are
// owned and freed by SafeFileCommit and SafeFileDiscard.
struct SafeFile {
    FILE* file;      // the stream to write: the temporary
    int reason;      // errno of the failure, or a SAFEFILE_ reason; 0 when none
    int had_target;  // 1 when a file of the target's name existed before
    int direct;      // 1 when the target is written itself: a device or a
                     // pipe, which holds no old file to keep
    int fd;          // the temporary's descriptor, locked while it is written
    char* target;    // the file replaced: the path, or the file its links name
    char* temp;      // the temporary's path; null when the target is written
                     // itself (a device or a pipe, which holds no old file)
    struct SafeStream* stream;  // owned: what the stream keeps (the first write's errno)
};

// Starts the replacement of path: 1 with sf->file open in mode ("wb", "w",
// "w+b" ...), or 0 with sf->reason and nothing made. An existing target that
// may not be written (no write permission, even for the superuser) is
// refused: saving over a read-only file is the user's decision, not ours.
int SafeFileOpen(SafeFile* sf, const char* path, const char* mode);
// Flushes the stream, puts the temporary on the disk with the target's
// permissions and renames it over the target: 1 done, or 0 with sf->reason
// (also for an earlier write error of the stream), the temporary removed
// and the target as it was. The stream is closed in both cases.
int SafeFileCommit(SafeFile* sf);
// Closes and removes the temporary; the target stays as it was. sf->reason
// becomes the errno of the stream's first failed write (0 when none), so a
// writer that stopped on a write error can say why.
void SafeFileDiscard(SafeFile* sf);
// The text of a reason: the system's, or ours.
const char* SafeFileReasonText(int reason);
