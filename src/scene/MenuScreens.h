#pragma once

namespace engine {
class Node;
}  // namespace engine
class GUIPausePopup;
class GUIQuit;
class GUIRating;
class GameAssets;

// The screens around play, each a hidden screen canvas over the game whose shade takes every
// touch: the pause popup, the rating popup and the back key's quit panel.
struct MenuScreens {
    GUIPausePopup* pause = nullptr;
    GUIRating* rating = nullptr;
    GUIQuit* quit = nullptr;
};

MenuScreens BuildMenuScreens(const GameAssets& assets, engine::Node& root);
