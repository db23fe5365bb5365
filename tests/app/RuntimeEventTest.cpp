/*
 * Builds bare SDL events by hand and checks which of them EventChangesScreen counts as a reason to
 * draw.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/Runtime.h"

namespace {

// The state field is a mask of the buttons held during the motion, so 0 is plain hovering. The
// which field names the mouse, and SDL_TOUCH_MOUSEID there marks motion that SDL made from a
// touch.
SDL_Event Motion(Uint32 buttons, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = buttons;
    e.motion.which = which;
    return e;
}

SDL_Event OfType(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

TEST(WindowEvents, OnlyWhatCanChangeTheScreenAsksForADrawing) {
    EXPECT_FALSE(EventChangesScreen(Motion(0))) << "a hovering pointer";
    EXPECT_FALSE(EventChangesScreen(Motion(SDL_BUTTON_RMASK))) << "a right-button drag";
    EXPECT_FALSE(EventChangesScreen(Motion(SDL_BUTTON_LMASK, SDL_TOUCH_MOUSEID)))
        << "a touch's copy as a mouse, which the finger events already bring";
    EXPECT_TRUE(EventChangesScreen(Motion(SDL_BUTTON_LMASK))) << "a drag";
    for (Uint32 type : {SDL_QUIT, SDL_WINDOWEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
                        SDL_FINGERDOWN, SDL_FINGERMOTION, SDL_FINGERUP})
        EXPECT_TRUE(EventChangesScreen(OfType(type))) << type;
    EXPECT_FALSE(EventChangesScreen(OfType(SDL_KEYMAPCHANGED)));
}

}  // namespace
