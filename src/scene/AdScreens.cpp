/*
 * Builds a banner strip and a full-screen card once, both hidden, and later shows, fills and hides
 * them as the ad network asks through the presenter interface. One card serves interstitials and
 * rewarded videos alike, so its texts are written anew each time it is shown. The component needs
 * its pointers set by the builder before any of its methods run, and it joins the network in Awake
 * and leaves it in OnDestroy. The ad unit names for the controller are filled in separately and
 * share no state with the screens.
 */
#include "scene/AdScreens.h"

#include <cmath>
#include <string>

#include "ads/AdsController.h"
#include "ads/LocalAdNetwork.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "foundation/SceneNames.h"
#include "scene/DrawOrder.h"
#include "scene/GameAssets.h"
#include "scene/Palette.h"
#include "scene/SceneKit.h"
#include "screens/CanvasResize.h"

using namespace engine;
using namespace SceneKit;

namespace {
// Over everything the game draws, the transition included: an ad is the phone's, not the game's.
constexpr Color kShade = Color::Rgba8(20, 10, 4, 235);

}  // namespace

// The network must be assigned before this runs, since it is looked at just once; with none, the
// screens stay unregistered and the presenter calls have to come from elsewhere.
void AdScreens::Awake() {
    if (m_Network) m_Network->SetPresenter(this);
}

// Clears the link only while it still points here, so that screens registered later are not cut
// off when these go.
void AdScreens::OnDestroy() {
    if (m_Network && m_Network->Presenter() == this) m_Network->SetPresenter(nullptr);
}

void AdScreens::ShowCard(AdKind kind, AdReward reward) {
    // Each card sells what the game gives away: boosters and the chest between games, and for a
    // rewarded video what watching it pays.
    if (kind == AdKind::Rewarded) {
        struct Card {
            const char* title;
            const char* line;
        };
        // The last pair is the fallback: a reward other than Rotate, Switch or Bomb gets the offer
        // to play on.
        const Card card =
            reward == AdReward::Rotate   ? Card{"SPIN BONUS", "and get one more Spin"}
            : reward == AdReward::Switch ? Card{"SWITCH BONUS", "and get one more Switch"}
            : reward == AdReward::Bomb   ? Card{"BOMB BONUS", "and get one more Bomb"}
                                         : Card{"ONE MORE CHANCE", "and play on with three pieces"};
        m_Title->text = card.title;
        m_Body->text = "Watch it to the end";
        m_Body2->text = card.line;
    } else {
        m_Title->text = "BOOSTERS & CHEST";
        m_Body->text = "Rotate, switch and bomb your way";
        m_Body2->text = "to a chest full of stars";
    }
    // Wipes what the last card left, such as "Reward earned", until SetCountdown writes again.
    m_Countdown->text = "";
    m_CardCanvas->enabled = true;
}

// Rounds up, so 4.2 shows "5 s" and 0.3 still shows "1 s"; "0 s" never appears, because at zero
// the text changes to the reward.
void AdScreens::SetCountdown(double secondsLeft) {
    m_Countdown->text = secondsLeft > 0
                            ? std::to_string(static_cast<int>(std::ceil(secondsLeft))) + " s"
                            : "Reward earned";
}

void AdScreens::HideCard() {
    m_CardCanvas->enabled = false;
}

void AdScreens::SetBannerVisible(bool visible) {
    m_BannerCanvas->enabled = visible;
}

// The button keeps its rectangle while the card is hidden, so without the first test a press at
// that spot would count as closing a card nobody sees.
bool AdScreens::CloseButtonAt(Vec2 screen) const {
    return m_CardCanvas->enabled && m_CloseButton->ContainsScreenPoint(screen);
}

// The nodes belong to the tree under `root`, and the returned reference is good for as long as
// they live. A null network is accepted and just stored.
AdScreens& BuildAdScreens(const GameAssets& assets, Node& root, LocalAdNetwork* network) {
    Node& holder = root.AddChild("AdScreens");

    Canvas& banner = AddScreenCanvas(holder, "AdBanner", DrawOrder::AD);
    banner.enabled = false;
    banner.GetNode().AddComponent<CanvasResize>();
    Node& bannerArea = AddStretched(banner.GetNode(), NodeNames::SAFE_AREA);
    // A strip along the bottom edge, in the margin under the tray.
    RectTransform& strip = AddRect(bannerArea, "Strip", {0, 0}, {720, 60}, {0.5f, 0}, {0.5f, 0});
    Image& plate = strip.GetNode().AddComponent<Image>();
    plate.sprite = assets.Sprite("white");
    plate.color = Palette::BANNER_PLATE;
    // The strip is there to be looked at, so its plate takes no presses.
    plate.raycastTarget = false;
    AddImage(assets, strip.GetNode(), "Icon", "icon_crown", {-300, 0}, {40, 40});
    AddText(strip.GetNode(), "Text", {30, 0}, {560, 50}, 24, Palette::GOLD,
            "Tenfold: a chest of boosters every day");

    // One order above the banner, so the card covers it when both are shown.
    Canvas& card = AddScreenCanvas(holder, "AdCard", DrawOrder::AD + 1);
    card.enabled = false;
    // Hung on the canvas itself and not on the safe area like the panel, so that the shade is not
    // held to the safe area's edges.
    AddShade(assets, card.GetNode(), "Shade", kShade);
    card.GetNode().AddComponent<CanvasResize>();
    Node& cardArea = AddStretched(card.GetNode(), NodeNames::SAFE_AREA);
    Node& panel = AddRect(cardArea, "Panel", {0, 0}, {620, 760}).GetNode();
    AddImage(assets, panel, "Back", "gameover_panel", {0, 0}, {620, 760});
    AddImage(assets, panel, "Ribbon", "gameover_ribbon", {0, 300}, {480, 110});
    Text& title = AddText(panel, "Title", {0, 306}, {440, 64}, 36, Palette::CREAM);
    AddImage(assets, panel, "Picture", "logo_blocks", {0, 90}, {320, 240});
    // One line each: text draws no line breaks.
    Text& body = AddText(panel, "Body", {0, -90}, {560, 50}, 28, Palette::DIM_CREAM);
    Text& body2 = AddText(panel, "Body2", {0, -135}, {560, 50}, 28, Palette::DIM_CREAM);
    Text& countdown = AddText(panel, "Countdown", {0, -220}, {400, 60}, 36, Palette::GOLD);
    AddText(panel, "HouseAd", {0, -330}, {400, 40}, 22, Palette::DIM_CREAM, "House ad");
    // CloseButtonAt tests this same rectangle, so moving or resizing it moves the picture and the
    // place to press together.
    RectTransform& close = AddRect(panel, "Close", {276, 344}, {72, 72});
    Image& closeBack = close.GetNode().AddComponent<Image>();
    closeBack.sprite = assets.Sprite("white");
    closeBack.color = Palette::NOTICE_STRIP;
    AddText(close.GetNode(), "X", {0, 0}, {64, 64}, 40, Palette::CREAM, "X");

    // Sits on the holder, outside both canvases, and switches each of them by its own flag.
    auto& screens = holder.AddComponent<AdScreens>();
    screens.m_Network = network;
    screens.m_CardCanvas = &card;
    screens.m_BannerCanvas = &banner;
    screens.m_Title = &title;
    screens.m_Body = &body;
    screens.m_Body2 = &body2;
    screens.m_Countdown = &countdown;
    screens.m_CloseButton = &close;
    return screens;
}

// Android gets two interstitial units and iOS one.
void ConfigureAdsController(AdsController& ads) {
    ads.m_AndroidBannerId = "tenfold-house/banner-bottom";
    ads.m_AndroidInterstitialId = "tenfold-house/interstitial-boosters";
    ads.m_AndroidInterstitial2Id = "tenfold-house/interstitial-chest";
    ads.m_AndroidRewardedId = "tenfold-house/rewarded-continue";
    // The second and third rewarded videos take the fallback unit.
    ads.m_IosBannerId = "tenfold-house/ios-banner";
    ads.m_IosInterstitialId = "tenfold-house/ios-interstitial";
    ads.m_IosRewardedId = "tenfold-house/ios-rewarded";
}
