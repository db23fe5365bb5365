#pragma once

#include <string>

namespace engine {

// Path of DejaVu Sans (or DejaVu Sans Bold) through fontconfig; empty with an error when the
// font is not installed, since fontconfig would otherwise quietly offer some other family.
std::string FindFontFile(bool bold, std::string* error);

}  // namespace engine
