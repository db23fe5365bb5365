/*
 * Asks fontconfig for DejaVu Sans in regular or bold and returns the file's path. A match is only
 * fontconfig's nearest offer, so its family, weight and width are checked before the path is
 * accepted. Each failure goes through one helper that fills the error and returns an empty string.
 */
#include "engine/FontFinder.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__; Clang answers through __has_feature, which gets its own nested
// #if because a preprocessor without it could not parse the call.
#define TENFOLD_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TENFOLD_HAS_LSAN 1
#endif
#endif
#ifdef TENFOLD_HAS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace engine {

std::string FindFontFile(bool bold, std::string* error) {
    const char* wanted = bold ? "DejaVu Sans Bold" : "DejaVu Sans";
    auto fail = [&](const std::string& why) {
        if (error) *error = std::string(wanted) + " not found through fontconfig: " + why;
        return std::string();
    };
    // Initialisation is tried once per process, even with several threads calling; a failure is
    // remembered and not retried.
    static std::once_flag initOnce;
    static bool initialised = false;
    std::call_once(initOnce, [] {
#ifdef TENFOLD_HAS_LSAN
        // fontconfig 2.14 loses a few hundred bytes parsing its own config, once per process;
        // keep that out of our leak reports.
        __lsan::ScopedDisabler notOurLeak;
#endif
        initialised = FcInit() == FcTrue;
    });
    if (!initialised) return fail("fontconfig failed to initialise");

    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return fail("out of memory");
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been applied to the pattern first.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return fail("no match");

    std::string path, why;
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    int weight = 0;
    // Stays normal if the match names no width, so such a font passes the width check below.
    int width = FC_WIDTH_NORMAL;
    FcPatternGetInteger(match, FC_WIDTH, 0, &width);
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) != FcResultMatch ||
        std::strcmp(reinterpret_cast<const char*>(family), "DejaVu Sans") != 0) {
        why = std::string("best match is ") +
              (family ? reinterpret_cast<const char*>(family) : "a font without a family");
    } else if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) != FcResultMatch ||
               (weight >= FC_WEIGHT_BOLD) != bold || width != FC_WIDTH_NORMAL) {
        // A light or condensed cut would change every measurement the layout makes.
        why = "only another weight or width of DejaVu Sans is installed";
    } else if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
        why = "the match has no file";
    } else {
        // Copied, since the match owns these characters and is destroyed below.
        path = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(match);
    return path.empty() ? fail(why) : path;
}

}  // namespace engine
