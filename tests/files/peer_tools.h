// peer_tools.h: the other programs the exchange tests hand files to: the
// ezdxf library of the system's Python and the assimp command.
#pragma once
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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

// Triangles as an ASCII STL file (exact digits, one facet per triangle).
inline void WriteAsciiStl(const std::vector<std::array<const double*, 3>>& triangles,
                          const std::string& path)
{
    std::ofstream f(path);
    f << "solid zelkora\n";
    char line[128];
    for (const auto& t : triangles) {
        f << " facet normal 0 0 0\n  outer loop\n";
        for (const double* P : t) {
            std::snprintf(line, sizeof line, "   vertex %.17g %.17g %.17g\n", P[0], P[1], P[2]);
            f << line;
        }
        f << "  endloop\n endfacet\n";
    }
    f << "endsolid zelkora\n";
}

// The number after label in a peer's report (admesh's, assimp's), -1 when
// missing.
inline double PeerNumber(const std::string& out, const std::string& label)
{
    const size_t at = out.find(label);
    if (at == std::string::npos) return -1;
    size_t i = at + label.size();
    while (i < out.size() && (out[i] == ' ' || out[i] == ':')) i++;
    return std::strtod(out.c_str() + i, nullptr);
}

}  // namespace zktest
