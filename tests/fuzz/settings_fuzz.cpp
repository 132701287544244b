// The settings file: any bytes read as a settings file give their sections,
// keys and values; a value then written reads back after the file is
// flushed and read again, and the file's other settings stay.
#include "platform/profile.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

// The terminated strings of a double-terminated list.
static std::vector<std::string> Names(const std::vector<char>& buf, DWORD n)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < n;) {
        std::string s(&buf[i]);
        out.push_back(s);
        i += s.size() + 1;
    }
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = zkfuzz::WriteScratch("Zelko.ini", data, size);
    const char* file = path.c_str();
    std::vector<char> buf(1 << 16);
    DWORD n = GetPrivateProfileString(nullptr, nullptr, "", buf.data(), (DWORD)buf.size(), file);
    std::vector<std::string> sections = Names(buf, n);
    std::string kept_section, kept_key, kept_value;
    for (const std::string& s : sections) {
        n = GetPrivateProfileString(s.c_str(), nullptr, "", buf.data(), (DWORD)buf.size(), file);
        for (const std::string& k : Names(buf, n)) {
            GetPrivateProfileString(s.c_str(), k.c_str(), "", buf.data(), (DWORD)buf.size(), file);
            GetPrivateProfileInt(s.c_str(), k.c_str(), 0, file);
            if (kept_key.empty() && strcasecmp(s.c_str(), "Fuzz") != 0 && std::strlen(buf.data()) + 1 < buf.size()) {
                kept_section = s, kept_key = k, kept_value = buf.data();
            }
        }
    }
    // A write into the file, flushed, then the file read again.
    if (!WritePrivateProfileString("Fuzz", "Written", "some value", file)) return 0;
    WritePrivateProfileString(nullptr, nullptr, nullptr, file);
    char value[64] = "";
    GetPrivateProfileString("Fuzz", "Written", "", value, sizeof value, file);
    if (std::strcmp(value, "some value") != 0) std::abort();
    if (!kept_key.empty()) {
        GetPrivateProfileString(kept_section.c_str(), kept_key.c_str(), "\x01", buf.data(), (DWORD)buf.size(), file);
        if (kept_value != buf.data()) std::abort();
    }
    WritePrivateProfileString(nullptr, nullptr, nullptr, file);
    return 0;
}
