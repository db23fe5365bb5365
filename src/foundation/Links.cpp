/*
 * Builds the store address for the platform and passes addresses to the system, with one
 * process-wide set of failed ones deciding what gets logged.
 */
#include "foundation/Links.h"

#include <set>

#include "engine/Platform.h"
#include "foundation/Logger.h"

namespace Links {

namespace {
std::set<std::string>& Failed() {
    static std::set<std::string> failed;
    return failed;
}
}  // namespace

std::string StorePage() {
#if defined(__ANDROID__)
    return std::string("market://details?id=") + APPLICATION_IDENTIFIER;
#else
    return std::string("https://play.google.com/store/apps/details?id=") + APPLICATION_IDENTIFIER;
#endif
}

bool Open(const std::string& url) {
    if (engine::Platform::OpenURL(url)) return true;
    // insert reports true in second only for an address not yet in the set.
    if (Failed().insert(url).second) Logger::e("Can not open " + url);
    return false;
}

void ForgetFailures() {
    Failed().clear();
}

}  // namespace Links
