// Every command under any input: the program starts once, and each input
// is a sequence of actions a person could take (command names, clicks on
// the objects of a model holding one object of each kind and on empty
// space, typed points, numbers, option words, Enter, Escape and answers to
// dialogs and message boxes; tests/support/command_driver.h). Whatever is
// done, nothing crashes, the program comes back to its command prompt, the
// model passes its check and undoing every command brings it back.
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/command_driver.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 600) return 0;
    static const bool started = zkdrive::Start(zkfuzz::ScratchDir().c_str());
    if (!started) std::abort();
    const std::string fault = zkdrive::RunSequence(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "command_fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
