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

// True in a child made by ForkEachCase.
bool InForkedCase();

// Ends a child: an empty failure passes. Never returns.
[[noreturn]] void EndForkedCase(const std::string& failure);

}  // namespace zktest
