/*
 * Records each link, then lets a set opener, headless mode or SDL answer, in that order.
 */
#include "engine/Platform.h"

#include <SDL.h>

namespace engine {

bool Platform::OpenURL(const std::string& url) {
    s_LastURL = url;
    if (s_Opener) return s_Opener(url);
    if (s_Headless) return true;
    return SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace engine
