// fuzz_support.h: what the fuzz targets share: a scratch folder of their own
// and the bytes of an input as a file in it. fuzz_support.cpp also gives
// every target its LLVMFuzzerInitialize, which makes the paths of the
// command line absolute before a target moves into its scratch folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace zkfuzz {

// A folder made once per process under the system's temporary folder; the
// process works in it, so that a relative name a target writes lands there.
const std::string& ScratchDir();

// Writes the bytes to the named file of the scratch folder; its path.
std::string WriteScratch(const char* name, const uint8_t* data, size_t size);

// An anonymous temporary file holding the bytes, at its start; null when
// none can be made. The caller closes it.
FILE* TempFileOf(const uint8_t* data, size_t size);

// Runs step(context) inside the program, started afresh with the scratch
// folder as its own, when it first waits for input; then the program is
// left ("!", "Exit", no to every question) and its console dropped.
void RunInProgram(void (*step)(void*), void* context);

}  // namespace zkfuzz
