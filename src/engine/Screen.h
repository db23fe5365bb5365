#pragma once

#include "engine/Math.h"

namespace engine {

// The device's screen as the game sees it: pixel size (origin bottom-left), safe area, and the
// rendering resolution the game asked for.
class Screen {
public:
    static int Width() { return s_Width; }
    static int Height() { return s_Height; }
    static Rect SafeArea() {
        return s_HasSafeArea ? s_SafeArea : Rect{0, 0, float(s_Width), float(s_Height)};
    }
    static float Aspect() { return s_Height > 0 ? float(s_Width) / float(s_Height) : 1.f; }

    // The platform's side: the real pixel size of the window or the virtual headless screen.
    static void SetSize(int width, int height) {
        s_Width = width;
        s_Height = height;
    }
    static void SetSafeArea(Rect r) {
        s_SafeArea = r;
        s_HasSafeArea = true;
    }
    static void ClearSafeArea() { s_HasSafeArea = false; }

    // The game's request. On a desktop the window keeps drawing at its real pixel size (sharper on
    // high-DPI screens); the request is kept for whoever asks.
    static void SetResolution(int width, int height, bool fullScreen) {
        s_ResolutionWidth = width;
        s_ResolutionHeight = height;
        s_FullScreen = fullScreen;
    }
    static int ResolutionWidth() { return s_ResolutionWidth; }
    static int ResolutionHeight() { return s_ResolutionHeight; }
    static bool FullScreen() { return s_FullScreen; }

private:
    static inline int s_Width = 450, s_Height = 800;
    static inline Rect s_SafeArea{};
    static inline bool s_HasSafeArea = false;
    static inline int s_ResolutionWidth = 0, s_ResolutionHeight = 0;
    static inline bool s_FullScreen = false;
};

}  // namespace engine
