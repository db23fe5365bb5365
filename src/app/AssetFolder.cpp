/*
 * Looks for the game's assets by testing folders for a marker file. A given folder settles the
 * matter alone; otherwise the candidates are tried in order and the first match wins. The result
 * is written only on success and the error only on failure.
 */
#include "app/AssetFolder.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kMarker = "data/blocks.json";

// The error code overload does not throw, so a missing or unreadable folder simply counts as
// having no assets.
bool HoldsAssets(const std::string& folder) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(folder) / kMarker, ec);
}

// "/usr/bin/../share/tenfold" reads as "/usr/share/tenfold" in a message; the program's folder
// has its links resolved already, so the two are the same place.
std::string Tidy(const fs::path& path) {
    std::string text = path.lexically_normal().string();
    // Without its last slash a folder has one spelling, which the comparison in add needs. A lone
    // "/" is kept.
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

std::vector<std::string> AssetFolderCandidates(const std::string& basePath,
                                               const std::string& builtIn) {
    std::vector<std::string> places;
    auto add = [&](const std::string& place) {
        // With the program in "/src/" and "/src/assets/" compiled in, both give "/src/assets",
        // which is listed and tried once.
        for (const std::string& known : places)
            if (known == place) return;
        places.push_back(place);
    };
    if (!basePath.empty()) {
        const fs::path base(basePath);
        add(Tidy(base / ".." / "share" / "tenfold"));
        add(Tidy(base / "assets"));
    }
    if (!builtIn.empty()) add(Tidy(builtIn));
    return places;
}

bool FindAssetFolder(const std::string& given, const std::string& basePath,
                     const std::string& builtIn, std::string& folder, std::string& error) {
    if (!given.empty()) {
        if (HoldsAssets(given)) {
            folder = given;
            return true;
        }
        error = "no game assets in " + given + " (given with --assets): it has no " + kMarker;
        return false;
    }
    const std::vector<std::string> places = AssetFolderCandidates(basePath, builtIn);
    for (const std::string& place : places) {
        if (HoldsAssets(place)) {
            folder = place;
            return true;
        }
    }
    error = "the game's assets were not found; looked for ";
    error += kMarker;
    error += " in ";
    if (places.empty()) error += "no place (the program's folder is not known)";
    for (size_t i = 0; i < places.size(); ++i)
        error += (i == 0 ? "" : ", ") + places[i];
    error += "; give their folder with --assets DIR";
    return false;
}
