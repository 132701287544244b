// forkeach.h: runs one case per forked child of a test program that is in
// the middle of a scripted session. The program sets up its scene once; a
// step then forks a child per case, each child runs its case on a copy of
// that program, and the parent waits for it with a time limit, so a case
// that loops or crashes fails alone instead of hanging or ending the test.
// A child whose case left the program as it found it may go on to the next
// case (NextForkedCase): a fork and the end of a program cost far more than
// most cases. Every case still has a verdict of its own, and a case that
// fails in a child that ran others before it is run again alone, so that its
// failure is its own.
#pragma once
#include <string>
#include <vector>

namespace zktest {

// In the parent, forks children for the cases in turn and waits for each
// (timeout_ms at most per case; a child still running then is killed),
// adding a line "name: what went wrong" to *failures for every case that
// failed; returns -1 when all are done. In a child, returns the index of its
// first case at once: the child goes on with the program and ends with
// EndForkedCase.
int ForkEachCase(const std::vector<std::string>& names, int timeout_ms,
                 std::vector<std::string>* failures);

// In a child: gives the verdict of the case it runs (an empty failure
// passes) and returns the index of the next case, which the same child is to
// run now; -1 when there is none or this child is to end (after a failure,
// or when it runs a case again alone). After -1 the child ends its program
// and calls EndForkedCase, whose failure is then that of the program's end.
int NextForkedCase(const std::string& failure);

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

// Ends a child: an empty failure passes. The failure belongs to the case
// the child runs, or, after NextForkedCase gave -1, to the last case it ran.
// Never returns.
[[noreturn]] void EndForkedCase(const std::string& failure);

}  // namespace zktest
