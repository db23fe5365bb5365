#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdNetwork.h"

namespace engine {
class Input;
}  // namespace engine

class AdPresenter;

// What the next loads of a kind do: fill, find nothing (no event, as a network with no ad to
// give), or fail.
enum class AdFill { Ready, Empty, Fail };

// The game's own network: house ads for the game's features, made on this machine. It keeps
// its own clock, ticked by the program every frame even while the game is paused, so that a
// load or a rewarded countdown goes on behind (or on) a full-screen ad.
class LocalAdNetwork final : public AdNetwork {
public:
    // Long enough that nothing is ready on the very first frame, as with a real network, short
    // enough that the first loss after the game starts already has its interstitial.
    static constexpr double LOAD_DELAY = 0.5;
    static constexpr double REWARDED_LENGTH = 5;

    void SetFill(AdKind kind, AdFill fill) { m_Fill[static_cast<size_t>(kind)] = fill; }
    AdFill Fill(AdKind kind) const { return m_Fill[static_cast<size_t>(kind)]; }
    void SetPresenter(AdPresenter* presenter);
    AdPresenter* Presenter() const { return m_Presenter; }

    // One frame of the network's own time: a tap on the card (in the frame's touches), the
    // countdown, the loads that are due, then the events they raise.
    void Tick(double dt, const engine::Input& input);
    // The full-screen ad on screen, if any.
    std::optional<AdKind> OnScreen() const;
    // Wants frames: a load that will end, or an ad on screen.
    bool Busy() const;
    // As the player would: sit through the ad on screen, or close it now. False when none is up.
    bool WatchToEnd();
    bool CloseOnScreen();
    // The ad objects it keeps: made and not destroyed.
    size_t AdCount() const { return m_Ads.size(); }

    void Initialize(std::function<void()> done) override;
    void SetiOSAppPauseOnBackground(bool) override {}
    AdId CreateBanner(const std::string& unitId, AdPosition position) override;
    AdId CreateInterstitial(const std::string& unitId) override;
    AdId CreateRewarded(const std::string& unitId) override;
    void Subscribe(AdId ad, AdEvents events) override;
    void Load(AdId ad, const AdRequest& request) override;
    bool IsLoaded(AdId ad) const override;
    void SetReward(AdId ad, AdReward reward) override;
    void Show(AdId ad) override;
    void Hide(AdId ad) override;
    void Destroy(AdId ad) override;

private:
    enum class Stage { Idle, Loading, Loaded, Failed, Shown };
    struct Ad {
        AdKind kind;
        std::string unitId;
        AdEvents events;
        Stage stage = Stage::Idle;
        double due = 0;
        bool hidden = false;                   // banners
        AdReward reward = AdReward::Continue;  // rewarded videos
    };
    using Event = std::function<void(const AdEvents&)>;
    AdId Create(AdKind kind, const std::string& unitId);
    // Events go out from Tick, never from inside the call that raised them.
    void Raise(AdId ad, Event event);
    void Close(bool watched);
    void UpdateBanner();

    std::array<AdFill, 3> m_Fill{AdFill::Ready, AdFill::Ready, AdFill::Ready};
    std::map<AdId, Ad> m_Ads;
    AdId m_NextId = 1;
    double m_Clock = 0;
    std::vector<std::pair<AdId, Event>> m_Queue;
    std::vector<std::function<void()>> m_Initialized;
    AdPresenter* m_Presenter = nullptr;
    AdId m_OnScreen = 0;
    double m_Countdown = 0;
    bool m_Earned = false;
};
