// Writes the shape catalogue, assets/data/blocks.json, from the readable list in shapes.txt.
//
//   tenfold_blocks [--check] [SHAPES [CATALOGUE]]
//
// --check writes nothing and fails when the catalogue is not what the list makes.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "blocks/BlockShapeList.h"

namespace {

// Binary mode keeps the bytes as they are on disk, which the comparison under --check depends on.
// Only a file that cannot be opened returns false, and `text` is then left as it was; an empty
// file gives an empty string and true.
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    std::string shapesPath = TENFOLD_ASSET_DIR "/../tools/blocks/shapes.txt";
    std::string outPath = TENFOLD_ASSET_DIR "/data/blocks.json";
    // Counts only the paths, so --check may stand before, between or after them. A third path ends
    // in the usage text and exit code 2, while failures of the work itself return 1.
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--check") {
            check = true;
        } else if (positional == 0) {
            shapesPath = arg;
            ++positional;
        } else if (positional == 1) {
            outPath = arg;
            ++positional;
        } else {
            std::cerr << "usage: tenfold_blocks [--check] [SHAPES [CATALOGUE]]\n";
            return 2;
        }
    }

    std::string text, error;
    if (!ReadFile(shapesPath, text)) {
        std::cerr << shapesPath << ": cannot be read\n";
        return 1;
    }
    BlockShapeList list;
    if (!list.Parse(text, &error)) {
        std::cerr << shapesPath << ": " << error << "\n";
        return 1;
    }
    const std::string catalogue = list.BuildCatalogue().ToJSON();

    // This branch returns before the output stream is opened, since opening it would empty the
    // catalogue. A catalogue that cannot be read counts as out of date, and one differing byte is
    // enough to fail.
    if (check) {
        std::string current;
        if (!ReadFile(outPath, current) || current != catalogue) {
            std::cerr << outPath << " is not what " << shapesPath << " makes; run tenfold_blocks\n";
            return 1;
        }
        return 0;
    }
    std::ofstream out(outPath, std::ios::binary);
    out << catalogue;
    if (!out) {
        std::cerr << outPath << ": cannot be written\n";
        return 1;
    }
    std::cout << "wrote " << list.shapes.size() << " shapes to " << outPath << "\n";
    return 0;
}
