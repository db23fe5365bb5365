#pragma once

#include <functional>
#include <string>

namespace engine {

// The application's services: opening a link, quitting.
class Platform {
public:
    using URLOpener = std::function<bool(const std::string& url)>;

    // Opens a link in the system's handler, never through a shell; false when the system has
    // nothing that opens it. Headless runs only record it.
    static bool OpenURL(const std::string& url);
    static const std::string& LastOpenedURL() { return s_LastURL; }
    // Stands in for the system's handler, for a test of a link that will not open; empty puts the
    // system's back.
    static void SetURLOpener(URLOpener opener) { s_Opener = std::move(opener); }
    static void SetHeadless(bool headless) { s_Headless = headless; }
    static bool IsHeadless() { return s_Headless; }
    static void Quit() { s_QuitRequested = true; }
    static bool QuitRequested() { return s_QuitRequested; }
    static void ResetQuit() { s_QuitRequested = false; }

private:
    static inline std::string s_LastURL;
    static inline URLOpener s_Opener;
    static inline bool s_Headless = false;
    static inline bool s_QuitRequested = false;
};

}  // namespace engine
