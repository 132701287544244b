// cmdline.cpp: the Windows-style command line made from the arguments: the
// program name left out, arguments separated by one blank, and an argument
// that holds a blank or a tab (or is empty) put in double quotes.
#include <string>

std::string ZkBuildCommandLine(int argc, char** argv)
{
    std::string cmd;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i] ? argv[i] : "";
        if (i > 1) cmd += ' ';
        if (a.empty() || a.find_first_of(" \t") != std::string::npos)
            cmd += '"' + a + '"';
        else
            cmd += a;
    }
    return cmd;
}
