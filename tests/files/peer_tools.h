// peer_tools.h: the other programs the exchange tests hand files to: the
// ezdxf library of the system's Python and the assimp command.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/support.h"

namespace zktest {

// What a shell command printed on its standard output.
inline std::string RunShell(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char block[4096];
    for (size_t n; (n = fread(block, 1, sizeof block, p)) > 0;) out.append(block, n);
    pclose(p);
    return out;
}

inline bool HasEzdxf()
{
    return access("/usr/bin/python3", X_OK) == 0 &&
           system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
}

inline bool HasAssimp()
{
    return system("assimp version >/dev/null 2>&1") == 0;
}

inline bool HasAdmesh()
{
    return system("admesh --version >/dev/null 2>&1") == 0;
}

// Runs a Python script with the system's Python and the arguments (words
// without quotes); what it printed.
inline std::string RunPython(const std::string& script, const std::string& args)
{
    TempDir dir;
    const std::string path = dir.path + "/script.py";
    std::ofstream(path) << script;
    return RunShell("/usr/bin/python3 " + path + " " + args + " 2>&1");
}

}  // namespace zktest
