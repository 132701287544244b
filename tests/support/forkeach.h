// forkeach.h: runs one case per forked child of a test program that is in
// the middle of a scripted session. The program sets up its scene once; a
// step then forks a child per case, each child runs its case on a copy of
// that program, and the parent waits for it with a time limit, so a case
// that loops or crashes fails alone instead of hanging or ending the test.
#pragma once
#include <string>
#include <vector>

namespace zktest {

// In the parent, forks one child per case in turn and waits for each
// (timeout_ms at most; a child still running then is killed), adding a line
// "name: what went wrong" to *failures for every child that failed; returns
// -1 when all are done. In a child, returns the index of its case at once:
// the child goes on with the program and ends with EndForkedCase.
int ForkEachCase(const std::vector<std::string>& names, int timeout_ms,
                 std::vector<std::string>* failures);

// The typed lines of a scene with one object of each kind, apart from each
// other in the Top viewport: a point at (-4, 4), a 4 x 4 plane at the origin
// with a line lying on it from (1, 0.5) to (3, 0.5), a box over [6, 9] x
// [0, 3], a mesh plane over [-6, -2] x [-6, -2], a spotlight at (0, -6) and
// a circle of radius 1.5 about (6, -5).
extern const std::vector<const char*> kEveryKindScene;

// Runs the program in a fresh program folder on the typed lines, then the
// step (which forks the cases with ForkEachCase); returns its exit code, in
// the parent and, when their copy of the program ends, in the children.
int PlayThenFork(const std::vector<const char*>& lines, void (*step)(void*), void* context);

// True in a child made by ForkEachCase.
bool InForkedCase();

// Ends a child: an empty failure passes. Never returns.
[[noreturn]] void EndForkedCase(const std::string& failure);

}  // namespace zktest
