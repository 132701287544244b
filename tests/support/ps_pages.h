// ps_pages.h: the pages of a PostScript file rendered by Ghostscript into
// grey pictures for the tests of printing.
#pragma once
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/wmf_read.h"

namespace zktest {

struct GreyPage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // rows from the top
    int At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Every page of the file at dpi, or none when Ghostscript fails or is missing.
inline std::vector<GreyPage> RenderPostScript(const std::string& ps, int dpi, const std::string& folder)
{
    std::vector<GreyPage> pages;
    const std::string pattern = folder + "/page%d.pgm";
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r" + std::to_string(dpi) +
                                " -sOutputFile=" + pattern + " " + ps + " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return pages;
    for (int n = 1;; n++) {
        std::vector<uint8_t> b = ReadFileBytes(folder + "/page" + std::to_string(n) + ".pgm");
        if (b.empty()) break;
        GreyPage p;
        // "P5", width, height, largest value, each after blanks and
        // comment lines, then one blank and the pixels.
        size_t at = 2;
        long fields[3] = {0, 0, 0};
        for (long& f : fields) {
            while (at < b.size() && (std::isspace(b[at]) || b[at] == '#')) {
                if (b[at] == '#')
                    while (at < b.size() && b[at] != '\n') at++;
                else
                    at++;
            }
            while (at < b.size() && std::isdigit(b[at])) f = f * 10 + (b[at++] - '0');
        }
        if (b.size() < 2 || b[0] != 'P' || b[1] != '5' || fields[2] != 255) break;
        p.width = int(fields[0]);
        p.height = int(fields[1]);
        const size_t start = at + 1, n_px = size_t(p.width) * size_t(p.height);
        if (b.size() < start + n_px) break;
        // The pixels moved down over the header in place: no second copy
        // of a page of tens of megabytes.
        b.erase(b.begin(), b.begin() + long(start));
        b.resize(n_px);
        p.pixels = std::move(b);
        pages.push_back(std::move(p));
        std::remove((folder + "/page" + std::to_string(n) + ".pgm").c_str());
    }
    return pages;
}

}  // namespace zktest
