#pragma once

#include "ads/AdPresenter.h"
#include "foundation/BaseBehaviour.h"

class AdsController;
class LocalAdNetwork;
namespace engine {
class Canvas;
class Node;
class RectTransform;
class Text;
}  // namespace engine
class GameAssets;

// The house ads in the game's wooden look: a full-screen card for interstitials and rewarded
// videos, and a strip under the tray for the banner. The house network drives it.
class AdScreens : public BaseBehaviour, public AdPresenter {
public:
    // The house network that shows its ads here; none when another network serves them.
    LocalAdNetwork* m_Network = nullptr;
    engine::Canvas* m_CardCanvas = nullptr;
    engine::Canvas* m_BannerCanvas = nullptr;
    engine::Text* m_Title = nullptr;
    engine::Text* m_Body = nullptr;
    engine::Text* m_Body2 = nullptr;
    engine::Text* m_Countdown = nullptr;
    engine::RectTransform* m_CloseButton = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void ShowCard(AdKind kind, AdReward reward) override;
    void SetCountdown(double secondsLeft) override;
    void HideCard() override;
    void SetBannerVisible(bool visible) override;
    bool CloseButtonAt(engine::Vec2 screen) const override;
};

// Builds the house ads' screens in the scene.
AdScreens& BuildAdScreens(const GameAssets& assets, engine::Node& root, LocalAdNetwork* network);
// The scene's ad units for the controller.
void ConfigureAdsController(AdsController& ads);
