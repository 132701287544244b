// command_driver.h: the whole program driven by a byte string as a person
// would drive it, for the command fuzzer and its short run in the test
// suite. The program starts once in this process; each sequence starts
// from a new model holding one object of each kind, then every time the
// program waits the next bytes choose what comes: a command name, a click
// on an object or on empty space in a viewport, a typed point, a number,
// an option word of the prompt, Enter, Escape, "!", or the answer of a
// dialog or message box. At the end the sequence presses Escape until the
// program is back at its command prompt, checks every kernel object of the
// model and undoes every command, which must bring back the model it
// started with.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zkdrive {

// Starts the program under automation with its program folder `folder`,
// which also becomes the working folder (commands write files under names
// typed to them). False when it could not start.
bool Start(const char* folder);
// Plays one sequence; "" when the program came through it, else what went
// wrong (not back at the command prompt, a kernel object failing its check,
// undo not restoring the model), with the sequence's actions.
std::string RunSequence(const uint8_t* data, size_t size);
// Shuts the program down and goes back to the former working folder.
void Stop();

}  // namespace zkdrive
