#pragma once

#include <string>
#include <vector>

// Where the game's assets are. A folder holds them when it has data/blocks.json.
//
// The folder given on the command line is the only one looked at. Otherwise, in order: beside an
// installed program (`basePath/../share/tenfold`), beside an unpacked one (`basePath/assets`),
// then the folder compiled in (the source tree's, for a build that is run where it was made).
// `basePath` is the program's folder (SDL_GetBasePath()); an empty one, or an empty compiled-in
// folder, is left out.
std::vector<std::string> AssetFolderCandidates(const std::string& basePath,
                                               const std::string& builtIn);

// The first candidate that holds the assets. False with an error naming every place tried.
bool FindAssetFolder(const std::string& given, const std::string& basePath,
                     const std::string& builtIn, std::string& folder, std::string& error);
