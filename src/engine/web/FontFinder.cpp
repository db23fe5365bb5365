#include "engine/FontFinder.h"

#include <sys/stat.h>

namespace engine {

// The page carries its fonts in its own files: a browser has no fontconfig, and the system's
// fonts are not the page's to read.
std::string FindFontFile(bool bold, std::string* error) {
    const std::string path = bold ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf";
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return path;
    if (error) *error = path + " is missing from the page's files";
    return {};
}

}  // namespace engine
