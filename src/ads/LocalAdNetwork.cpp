/*
 * Plays the part of an ad network inside the game, with loads that finish after a delay and cards
 * drawn by an optional presenter. Calls change an ad's stage and put events in a queue; they run
 * no handlers themselves. Tick does the rest in a fixed order: it advances the clock, handles
 * touches and the video's countdown, ends due loads, then delivers the queue. At most one
 * full-screen ad is up at a time, named by m_OnScreen.
 */
#include "ads/LocalAdNetwork.h"

#include <algorithm>
#include <utility>

#include "ads/AdPresenter.h"
#include "engine/Input.h"

void LocalAdNetwork::SetPresenter(AdPresenter* presenter) {
    // A presenter may be attached at any moment, so it is brought up to date with the banner and
    // with any card and countdown already running. Null detaches it, and the ads go on without
    // being drawn.
    m_Presenter = presenter;
    if (!m_Presenter) return;
    UpdateBanner();
    if (auto it = m_Ads.find(m_OnScreen); it != m_Ads.end()) {
        m_Presenter->ShowCard(it->second.kind, it->second.reward);
        if (it->second.kind == AdKind::Rewarded) m_Presenter->SetCountdown(m_Countdown);
    }
}

void LocalAdNetwork::Initialize(std::function<void()> done) {
    // Held until the next Tick, so done never runs inside this call. An empty one is not stored,
    // which lets Tick call each without a check.
    if (done) m_Initialized.push_back(std::move(done));
}

AdId LocalAdNetwork::Create(AdKind kind, const std::string& unitId) {
    // Ids count upwards instead of being reused, so an event still queued for a destroyed ad does
    // not reach a newer one.
    const AdId id = m_NextId++;
    m_Ads[id] = Ad{kind, unitId, {}, Stage::Idle, 0, false, AdReward::Continue};
    return id;
}

AdId LocalAdNetwork::CreateBanner(const std::string& unitId, AdPosition) {
    // The house banner always sits at the bottom, under the tray.
    return Create(AdKind::Banner, unitId);
}

AdId LocalAdNetwork::CreateInterstitial(const std::string& unitId) {
    return Create(AdKind::Interstitial, unitId);
}

AdId LocalAdNetwork::CreateRewarded(const std::string& unitId) {
    return Create(AdKind::Rewarded, unitId);
}

void LocalAdNetwork::Subscribe(AdId ad, AdEvents events) {
    if (auto it = m_Ads.find(ad); it != m_Ads.end()) it->second.events = std::move(events);
}

void LocalAdNetwork::Load(AdId ad, const AdRequest&) {
    auto it = m_Ads.find(ad);
    // An ad on screen or already shown cannot be loaded again; it takes a new ad object. From the
    // other stages a load starts over.
    if (it == m_Ads.end() || it->second.stage == Stage::Shown) return;
    it->second.stage = Stage::Loading;
    it->second.due = m_Clock + LOAD_DELAY;
    UpdateBanner();
}

bool LocalAdNetwork::IsLoaded(AdId ad) const {
    auto it = m_Ads.find(ad);
    return it != m_Ads.end() && it->second.stage == Stage::Loaded;
}

void LocalAdNetwork::SetReward(AdId ad, AdReward reward) {
    if (auto it = m_Ads.find(ad); it != m_Ads.end()) it->second.reward = reward;
}

void LocalAdNetwork::Raise(AdId ad, Event event) {
    // The event is kept with the ad's id and not a pointer, so delivery can tell whether the ad
    // still exists.
    m_Queue.emplace_back(ad, std::move(event));
}

void LocalAdNetwork::Show(AdId ad) {
    auto it = m_Ads.find(ad);
    if (it == m_Ads.end()) return;
    Ad& a = it->second;
    if (a.kind == AdKind::Banner) {
        // Showing a banner only lifts its hidden flag; it appears once it is loaded as well.
        a.hidden = false;
        UpdateBanner();
        return;
    }
    // A refused ad keeps its stage, so one that was loaded stays loaded. The reason points to a
    // string literal, which outlives the queued event.
    if (a.stage != Stage::Loaded || m_OnScreen) {
        const char* why = m_OnScreen ? "Another ad is on screen" : "The ad is not loaded";
        Raise(ad, [why](const AdEvents& e) {
            if (e.failedToShow) e.failedToShow(why);
        });
        return;
    }
    a.stage = Stage::Shown;  // an ad shows once a load
    m_OnScreen = ad;
    m_Countdown = a.kind == AdKind::Rewarded ? REWARDED_LENGTH : 0;
    // Cleared for each showing, so that every showing can earn its reward once.
    m_Earned = false;
    if (m_Presenter) {
        m_Presenter->ShowCard(a.kind, a.reward);
        if (a.kind == AdKind::Rewarded) m_Presenter->SetCountdown(m_Countdown);
    }
    Raise(ad, [](const AdEvents& e) {
        if (e.opening) e.opening();
    });
}

void LocalAdNetwork::Hide(AdId ad) {
    auto it = m_Ads.find(ad);
    if (it == m_Ads.end() || it->second.kind != AdKind::Banner) return;
    // Kept apart from the stage, so a banner hidden while loading stays hidden when the load ends.
    it->second.hidden = true;
    UpdateBanner();
}

void LocalAdNetwork::Destroy(AdId ad) {
    // Taking down an ad on screen removes its card but raises no closed event, and events already
    // queued for it are dropped at delivery.
    if (ad == m_OnScreen) {
        m_OnScreen = 0;
        if (m_Presenter) m_Presenter->HideCard();
    }
    m_Ads.erase(ad);
    UpdateBanner();
}

std::optional<AdKind> LocalAdNetwork::OnScreen() const {
    auto it = m_Ads.find(m_OnScreen);
    if (it == m_Ads.end()) return std::nullopt;
    return it->second.kind;
}

bool LocalAdNetwork::Busy() const {
    // A load held up by an empty fill does not count, since no passing of time alone will end it.
    if (m_OnScreen || !m_Queue.empty() || !m_Initialized.empty()) return true;
    return std::any_of(m_Ads.begin(), m_Ads.end(), [this](const auto& entry) {
        return entry.second.stage == Stage::Loading && Fill(entry.second.kind) != AdFill::Empty;
    });
}

void LocalAdNetwork::UpdateBanner() {
    if (!m_Presenter) return;
    const bool shown = std::any_of(m_Ads.begin(), m_Ads.end(), [](const auto& entry) {
        const Ad& a = entry.second;
        return a.kind == AdKind::Banner && a.stage == Stage::Loaded && !a.hidden;
    });
    m_Presenter->SetBannerVisible(shown);
}

void LocalAdNetwork::Close(bool watched) {
    // The id is saved because m_OnScreen is cleared before closed is raised.
    const AdId ad = m_OnScreen;
    if (watched && m_Countdown > 0) {
        m_Countdown = 0;
        if (m_Presenter) m_Presenter->SetCountdown(0);
    }
    // The reward is queued ahead of closed, the order the controller relies on. If the countdown
    // already paid it, m_Earned keeps it from being raised twice.
    if (watched && OnScreen() == AdKind::Rewarded && !m_Earned) {
        m_Earned = true;
        Raise(ad, [](const AdEvents& e) {
            if (e.earnedReward) e.earnedReward();
        });
    }
    m_OnScreen = 0;
    if (m_Presenter) m_Presenter->HideCard();
    Raise(ad, [](const AdEvents& e) {
        if (e.closed) e.closed();
    });
}

bool LocalAdNetwork::WatchToEnd() {
    if (!OnScreen()) return false;
    Close(true);
    return true;
}

bool LocalAdNetwork::CloseOnScreen() {
    if (!OnScreen()) return false;
    Close(false);
    return true;
}

void LocalAdNetwork::Tick(double dt, const engine::Input& input) {
    m_Clock += dt;
    // The list is emptied before it is run, so a callback that calls Initialize again waits for
    // the next tick.
    for (auto& done : std::exchange(m_Initialized, {}))
        done();

    if (OnScreen()) {
        // Touches while a card is up are the card's alone.
        for (int i = 0; i < input.TouchCount(); ++i) {
            const engine::Touch t = input.GetTouch(i);
            if (t.phase == engine::TouchPhase::Ended && m_Presenter &&
                m_Presenter->CloseButtonAt(t.position)) {
                Close(false);
                // One close is enough; after it no ad is on screen for a second touch to close.
                break;
            }
        }
    }
    // Asked again because a touch may just have closed the video, which then must not earn in this
    // tick. With 0.02 seconds left and a dt of 0.03 the countdown stops at 0, not -0.01; the card
    // stays up until it is closed.
    if (OnScreen() == AdKind::Rewarded && !m_Earned) {
        m_Countdown = std::max(0.0, m_Countdown - dt);
        if (m_Presenter) m_Presenter->SetCountdown(m_Countdown);
        if (m_Countdown <= 0) {
            m_Earned = true;
            Raise(m_OnScreen, [](const AdEvents& e) {
                if (e.earnedReward) e.earnedReward();
            });
        }
    }

    // No handler runs inside this loop, as events are only queued, so m_Ads cannot change while it
    // is walked.
    for (auto& [id, ad] : m_Ads) {
        if (ad.stage != Stage::Loading || ad.due > m_Clock) continue;
        // An empty fill leaves the load waiting, to end once the network has an ad again.
        switch (Fill(ad.kind)) {
            case AdFill::Empty:
                break;
            case AdFill::Ready:
                ad.stage = Stage::Loaded;
                Raise(id, [](const AdEvents& e) {
                    if (e.loaded) e.loaded();
                });
                break;
            case AdFill::Fail:
                ad.stage = Stage::Failed;
                Raise(id, [](const AdEvents& e) {
                    if (e.failedToLoad) e.failedToLoad("No fill from the house network");
                });
                break;
        }
    }
    UpdateBanner();

    // What the handlers raise in turn goes out in the next tick.
    for (auto& [id, event] : std::exchange(m_Queue, {})) {
        auto it = m_Ads.find(id);
        if (it == m_Ads.end()) continue;  // destroyed since: it says nothing more
        // The handlers are copied because one of them may destroy or resubscribe its own ad, which
        // would otherwise destroy the function while it runs.
        const AdEvents events = it->second.events;
        event(events);
    }
}
