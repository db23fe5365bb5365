// Writes the manual page, tenfold.6, from the program's --help text and its script commands.
//
//   tenfold_manpage OUT
//
// A help text that cannot be read back fails the build rather than give a page that says less.

#include <cstdio>
#include <fstream>
#include <string>

#include "app/ManPage.h"
#include "app/Options.h"
#include "app/ScriptRunner.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tenfold_manpage OUT\n");
        return 2;
    }
    UsageHelp help;
    std::string error;
    if (!ParseUsage(UsageText(), help, error)) {
        std::fprintf(stderr, "tenfold_manpage: %s\n", error.c_str());
        return 1;
    }
    const std::string page = ManPage(help, ScriptRunner::Help(), TENFOLD_VERSION);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << page;
    out.close();
    if (!out) {
        std::fprintf(stderr, "tenfold_manpage: cannot write %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
