#pragma once

namespace engine {
class Camera;
class Node;
}  // namespace engine
class GUIRewardedVideoPopup;
class GameAssets;

// The offer of one more booster for a rewarded video, hidden: a world-space canvas over play and
// the header whose shade takes every touch, with a small looping show of the booster at work.
GUIRewardedVideoPopup& BuildOfferScreen(const GameAssets& assets, engine::Node& root,
                                        engine::Camera& camera);
