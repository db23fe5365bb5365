#pragma once

#include <string>

namespace engine {

// The application's services: opening a link, quitting.
class Platform {
public:
    // Opens a link in the system's handler, never through a shell. Headless runs only record it.
    static bool OpenURL(const std::string& url);
    static const std::string& LastOpenedURL() { return s_LastURL; }
    static void SetHeadless(bool headless) { s_Headless = headless; }
    static bool IsHeadless() { return s_Headless; }
    static void Quit() { s_QuitRequested = true; }
    static bool QuitRequested() { return s_QuitRequested; }
    static void ResetQuit() { s_QuitRequested = false; }

private:
    static inline std::string s_LastURL;
    static inline bool s_Headless = false;
    static inline bool s_QuitRequested = false;
};

}  // namespace engine
