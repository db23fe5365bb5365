/*
 * Counts, stores and spends the three boosters, and runs the flights that show stars and chest
 * rewards arriving. After Init has read the counts, each change goes through SetCount, which keeps
 * the member, the stored value and the button in step. A chest's booster takes two steps:
 * KeepChestBooster stores it as in flight, and YieldCollectBoosterIcon later moves it to the
 * usable count. Rotate mode and bomb mode are separate flags, and a booster is spent only once its
 * use is reported.
 */
#include "boosters/BoosterController.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "boosters/BoosterControllerDefinition.h"
#include "boosters/ButtonBooster.h"
#include "boosters/ChestPopup.h"
#include "boosters/FlyingBoosterIcon.h"
#include "boosters/StarProgress.h"
#include "engine/Animator.h"
#include "engine/Completion.h"
#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"
#include "sound/SoundManager.h"

using engine::Ease;
using engine::Node;
using engine::Seconds;
using engine::Vec3;

namespace {

// The easing of one star's move along one axis: the stars of a flight spread as they go.
Ease RandomStarEase() {
    // Effects draw from their own source, so they never shift what a seeded game deals.
    static engine::RandomGenerator rng = engine::Random::ClockSeeded();
    // InBack pulls away from the target before it speeds in, and InCubic does not. Each axis draws
    // its own, so a star whose axes differ flies a curve.
    return rng.Range(0, 2) == 0 ? Ease::InCubic : Ease::InBack;
}

// A stored count the game never writes (below zero, or not a number) reads as the nearest one.
int ReadCount(const char* key, int defaultValue) {
    return PrefsUtils::GetIntInRange(key, defaultValue, 0, std::numeric_limits<int32_t>::max());
}

// Axis 0 is x, and any other value is y. The setter touches only that coordinate of the present
// position, so both axes can run at once with different easings.
engine::Tween& TweenWorldAxis(Node& node, int axis, float to, float duration) {
    return engine::TweenManager::Of(node)
        .To<float>([&node, axis] { return axis == 0 ? node.Position().x : node.Position().y; },
                   [&node, axis](float v) {
                       Vec3 p = node.Position();
                       (axis == 0 ? p.x : p.y) = v;
                       node.SetPosition(p);
                   },
                   to, duration)
        .SetTarget(node.GetLife());
}

}  // namespace

void BoosterController::Init() {
    _enabledRotate = false;
    _rotateRemainingCount = ReadCount(PREFS_ROTATE_COUNT, DEFAULT_ROTATE_COUNT);
    _switchRemainingCount = ReadCount(PREFS_SWITCH_COUNT, DEFAULT_SWITCH_COUNT);
    _bombRemainingCount = ReadCount(PREFS_BOMB_COUNT, DEFAULT_BOMB_COUNT);
    // A missing part is only logged: set-up goes on with the parts that are there, and the code
    // below tests each pointer before using it.
    if (!_definition || !_starProgress || !_rewardedVideoPopup || !_chestRewardingPoint ||
        !_chestAnimator || !_chestPopup || !_boosterRotateButton || !_boosterSwitchButton ||
        !_boosterBombButton) {
        Logger::e("BoosterController: a part of the boosters is not set in the scene");
    }
    if (_starProgress) {
        _starProgress->Init();
        // The handlers are appended, not replaced, so Init is meant to run once for a given
        // StarProgress. KeepChestBooster has to come before HandleOnRewardingBooster for the same
        // chest, or there is nothing in flight to hand over.
        _starProgress->onChestOpened.push_back(
            [this](BoosterType type) { KeepChestBooster(type); });
        _starProgress->onRewardingBooster.push_back(
            [this](BoosterType type) { HandleOnRewardingBooster(type); });
    }
    if (_rewardedVideoPopup && _configureRewardedVideoPopup) _configureRewardedVideoPopup();
    if (_chestAnimator) _chestAnimator->Play("chest_idle");
    if (_chestPopup) {
        _chestPopup->Init();
        if (_starProgress) _chestPopup->UpdateInfo(_starProgress->currentBoosterType(), 1);
    }
    if (ButtonBooster* b = _boosterRotateButton) {
        b->Init();
        b->UpdateBoosterRemainingCount(_rotateRemainingCount);
        b->Enable();
        b->TurnOffHighlight();
        // The flag goes down together with the highlight, because ShowTurnNeeded ignores a call
        // that repeats the flag's value.
        _turnNeeded = false;
    }
    if (ButtonBooster* b = _boosterSwitchButton) {
        b->Init();
        b->UpdateBoosterRemainingCount(_switchRemainingCount);
        b->Enable();
    }
    if (ButtonBooster* b = _boosterBombButton) {
        b->Init();
        b->UpdateBoosterRemainingCount(_bombRemainingCount);
        b->CancelBomb();
    }
}

void BoosterController::DisableAllRotate() {
    for (ButtonBooster* b : {_boosterRotateButton, _boosterSwitchButton, _boosterBombButton})
        if (b) b->Disable();
}

void BoosterController::EnableAllRotate() {
    for (ButtonBooster* b : {_boosterRotateButton, _boosterSwitchButton, _boosterBombButton})
        if (b) b->Enable();
}

void BoosterController::SetCount(int& count, int value, const char* key, ButtonBooster* button) {
    count = std::max(value, 0);
    // Finds the slot by the address of count, so callers must pass the member itself; a copy would
    // be taken for the bomb's. The order rotate, switch, bomb has to match the numeric values of
    // BoosterType, which KeepChestBooster uses as the index.
    const int flying = &count == &_rotateRemainingCount   ? _inFlight[0]
                       : &count == &_switchRemainingCount ? _inFlight[1]
                                                          : _inFlight[2];
    // The stored number includes boosters in flight, and the button shows only usable ones: with 2
    // usable and 1 flying, 3 is stored and 2 is shown.
    PrefsUtils::SetInt(key, rules::GiveBooster(count, flying));
    if (button) button->UpdateBoosterRemainingCount(count);
}

void BoosterController::SelectBoosterRotate() {
    // Works as a toggle: a second press leaves rotate mode, and a press with no turns left ends
    // with the mode off too.
    if (_enabledRotate || _rotateRemainingCount <= 0)
        DisableRotate();
    else
        EnableRotate();
}

void BoosterController::EnableRotate() {
    _enabledRotate = true;
    if (_boosterRotateButton) _boosterRotateButton->TurnOnHighlight();
}

void BoosterController::DisableRotate() {
    _enabledRotate = false;
    if (!_boosterRotateButton) return;
    // The highlight serves both rotate mode and the turn-needed hint, so leaving the mode must not
    // put out a hint that still holds.
    if (_turnNeeded)
        _boosterRotateButton->TurnOnHighlight();
    else
        _boosterRotateButton->TurnOffHighlight();
}

void BoosterController::ShowTurnNeeded(bool needed) {
    if (needed == _turnNeeded) return;
    _turnNeeded = needed;
    // In rotate mode the button pulses already.
    if (!_boosterRotateButton || _enabledRotate) return;
    if (needed)
        _boosterRotateButton->TurnOnHighlight();
    else
        _boosterRotateButton->TurnOffHighlight();
}

void BoosterController::HandleJustUsedRotatedBlock() {
    SetCount(_rotateRemainingCount, rules::SpendBooster(_rotateRemainingCount), PREFS_ROTATE_COUNT,
             _boosterRotateButton);
    // The mode stays on while turns remain, so several pieces can be turned in a row; the last
    // turn ends it.
    if (_rotateRemainingCount == 0) DisableRotate();
}

void BoosterController::UseBoosterSwitch() {
    SetCount(_switchRemainingCount, rules::SpendBooster(_switchRemainingCount), PREFS_SWITCH_COUNT,
             _boosterSwitchButton);
}

void BoosterController::UseBoosterBomb() {
    // Only enters bomb mode; nothing is spent until ConfirmUsedBomb, so CancelBoosterBomb has no
    // count to give back. The other two buttons are off meanwhile.
    _enabledBomb = true;
    if (_boosterBombButton) _boosterBombButton->UseBomb();
    if (_boosterRotateButton) _boosterRotateButton->Disable();
    if (_boosterSwitchButton) _boosterSwitchButton->Disable();
}

void BoosterController::CancelBoosterBomb() {
    _enabledBomb = false;
    if (_boosterBombButton) _boosterBombButton->CancelBomb();
    if (_boosterRotateButton) _boosterRotateButton->Enable();
    if (_boosterSwitchButton) _boosterSwitchButton->Enable();
}

void BoosterController::ConfirmUsedBomb() {
    SetCount(_bombRemainingCount, rules::SpendBooster(_bombRemainingCount), PREFS_BOMB_COUNT,
             _boosterBombButton);
    // The bomb is already spent and stored here; this is just the shared way out of bomb mode.
    CancelBoosterBomb();
}

// Sets a count to its own value. The count stays the same, but SetCount adds the present _inFlight
// to what it stores, so this is how a change in _inFlight reaches the prefs.
void BoosterController::StoreCountOf(BoosterType type) {
    switch (type) {
        case BoosterType::ROTATE:
            SetCount(_rotateRemainingCount, _rotateRemainingCount, PREFS_ROTATE_COUNT,
                     _boosterRotateButton);
            break;
        case BoosterType::SWITCH:
            SetCount(_switchRemainingCount, _switchRemainingCount, PREFS_SWITCH_COUNT,
                     _boosterSwitchButton);
            break;
        case BoosterType::BOMB:
            SetCount(_bombRemainingCount, _bombRemainingCount, PREFS_BOMB_COUNT,
                     _boosterBombButton);
            break;
        default:
            break;
    }
}

void BoosterController::AddOneRotateTurn() {
    SetCount(_rotateRemainingCount, rules::GiveBooster(_rotateRemainingCount), PREFS_ROTATE_COUNT,
             _boosterRotateButton);
}

void BoosterController::AddOneSwitchTurn() {
    SetCount(_switchRemainingCount, rules::GiveBooster(_switchRemainingCount), PREFS_SWITCH_COUNT,
             _boosterSwitchButton);
}

void BoosterController::AddOneBombTurn() {
    SetCount(_bombRemainingCount, rules::GiveBooster(_bombRemainingCount), PREFS_BOMB_COUNT,
             _boosterBombButton);
}

// A video's booster does not come from the chest, so it goes straight to the usable count and
// _inFlight is left alone.
void BoosterController::RewardRotateByWatchingVideo() {
    if (_boosterRotateButton) _boosterRotateButton->AnimateReceivingBoosterIcon();
    AddOneRotateTurn();
}

void BoosterController::RewardSwitchByWatchingVideo() {
    if (_boosterSwitchButton) _boosterSwitchButton->AnimateReceivingBoosterIcon();
    AddOneSwitchTurn();
}

void BoosterController::RewardBombByWatchingVideo() {
    if (_boosterBombButton) _boosterBombButton->AnimateReceivingBoosterIcon();
    AddOneBombTurn();
}

void BoosterController::ShowRewardedVideoPopup(BoosterType boosterType) {
    if (_rewardedVideoPopup && _showRewardedVideoPopup) _showRewardedVideoPopup(boosterType);
}

void BoosterController::OnChestPressed() {
    if (!_chestPopup) return;
    if (_chestPopup->pIsShowing())
        _chestPopup->Hide();
    else
        _chestPopup->Show();
}

Vec3 BoosterController::GetButtonRotatePosition() const {
    Node* icon = _boosterRotateButton ? _boosterRotateButton->pBoosterIconTransform() : nullptr;
    return icon ? icon->Position() : Vec3{};
}

void BoosterController::CollectStars(const std::vector<Vec3>& starPositions) {
    if (starPositions.empty()) return;
    StartSequence(YieldCollectStars(starPositions));
}

// Takes the positions by value, since the coroutine runs on after CollectStars returns and a
// reference to the caller's list could dangle by then.
engine::Sequence BoosterController::YieldCollectStars(std::vector<Vec3> starPositions) {
    engine::Pool* pool = engine::Pool::Of(GetNode());
    const Vec3 target = _starProgress ? _starProgress->currentStarPosition() : Vec3{};
    std::vector<Node*> stars;
    stars.reserve(starPositions.size());
    for (const Vec3& from : starPositions) {
        Node* star = pool && _definition ? pool->Spawn(_definition->starTemplate, {}) : nullptr;
        if (!star) continue;
        star->SetPosition(from);
        star->localScale = Vec3::One();
        stars.push_back(star);
        engine::Timeline& flight = engine::TweenManager::Of(GetNode()).CreateTimeline();
        flight.SetTarget(star->GetLife());
        flight.Insert(0, engine::TweenRotation(*star, 360, 1.2f));
        flight.Insert(0, TweenWorldAxis(*star, 0, target.x, 1.2f).SetEase(RandomStarEase()));
        flight.Insert(0, TweenWorldAxis(*star, 1, target.y, 1.2f).SetEase(RandomStarEase()));
    }
    co_await Seconds(1.2);
    // Reports the number of positions, not of nodes spawned, so the bar gets the full number even
    // without a pool or a star template.
    if (_starProgress) _starProgress->CollectedStars(static_cast<int>(starPositions.size()));
    for (Node* star : stars) {
        // The wait and the flight both last 1.2 but are timed apart. Killing the tweens first
        // keeps a late step from moving a star that the pool has already taken back.
        engine::TweenManager::Of(GetNode()).Kill(star);
        if (pool) pool->Despawn(star);
    }
    co_await engine::NextFrame();
}

void BoosterController::CountStars(int count) {
    if (_starProgress) _starProgress->CountStars(count);
}

void BoosterController::KeepChestBooster(BoosterType type) {
    // Kept at once, in the chest's own write: the booster is the player's from the moment the
    // chest opens, though it reaches its button only at the end of its flight.
    const int slot = static_cast<int>(type);
    // The type is used as an array index, so one outside the three slots is dropped here.
    if (slot < 0 || slot >= 3) return;
    // Must come before the store, which reads it: with 1 rotate turn and none flying, this makes 1
    // in flight, the usable count stays 1 and 2 is stored.
    ++_inFlight[slot];
    StoreCountOf(type);
}

void BoosterController::HandleOnRewardingBooster(BoosterType type) {
    StartSequence(YieldCollectBoosterIcon(type));
}

engine::Sequence BoosterController::YieldCollectBoosterIcon(BoosterType type) {
    const int slot = static_cast<int>(type);
    // False when no booster of this type was kept beforehand; the end of the flight then adds one
    // without taking any off _inFlight.
    const bool grants = slot >= 0 && slot < 3 && _inFlight[slot] > 0;
    if (_chestAnimator) _chestAnimator->Play("chest_open");
    co_await Seconds(1.2);
    if (m_Sound) m_Sound->PlayBoxOpening();
    co_await Seconds(0.3);

    const std::string* iconTemplate = nullptr;
    ButtonBooster* button = nullptr;
    if (_definition) {
        switch (type) {
            case BoosterType::BOMB:
                iconTemplate = &_definition->bombIconTemplate;
                button = _boosterBombButton;
                break;
            case BoosterType::SWITCH:
                iconTemplate = &_definition->switchIconTemplate;
                button = _boosterSwitchButton;
                break;
            default:
                iconTemplate = &_definition->rotateIconTemplate;
                button = _boosterRotateButton;
                break;
        }
    }
    engine::Pool* pool = engine::Pool::Of(GetNode());
    Node* icon = pool && iconTemplate ? pool->Spawn(*iconTemplate, {}) : nullptr;
    if (icon) {
        const Vec3 start = _chestRewardingPoint ? _chestRewardingPoint->Position() : Vec3{};
        // A pooled icon may still carry its last flight's size and angle. It starts from nothing,
        // with its trail off until it leaves for the button.
        icon->localScale = {0, 0, 0};
        icon->SetPosition(start);
        icon->localRotation = 0;
        FlyingBoosterIcon* flying = icon->GetComponent<FlyingBoosterIcon>();
        if (flying) flying->EnableTrail(false);
        Node* buttonIcon = button ? button->pBoosterIconTransform() : nullptr;
        // With no button to fly to, the icon ends where it started, and the sequence still runs to
        // its end.
        const Vec3 end = buttonIcon ? buttonIcon->Position() : start;

        engine::Timeline& flight = engine::TweenManager::Of(GetNode()).CreateTimeline();
        flight.SetTarget(icon->GetLife());
        // The icon grows to 1.2 and rises by half a unit in the first second, then hangs until
        // 1.5. It reaches the button at 3 (1.5 + 1.5), back at scale 1 from 2.5 on.
        flight.Insert(0, engine::TweenScale(*icon, 1.2f, 1).SetEase(Ease::OutBack));
        flight.Insert(0, TweenWorldAxis(*icon, 1, start.y + 0.5f, 1).SetEase(Ease::OutBack));
        // Copies the two pointers it needs, so the callback does not reach back into the
        // coroutine's locals.
        flight.InsertCallback(1.5f, [flying, sound = m_Sound] {
            if (flying) flying->EnableTrail(true);
            if (sound) sound->PlayBoosterIconFlying();
        });
        flight.Insert(1.5f, engine::TweenMove(*icon, end, 1.5f).SetEase(Ease::Linear));
        flight.Insert(1.5f, engine::TweenScale(*icon, 1, 1));
        co_await engine::WhenDone([&](auto done) { flight.OnComplete(done); });
        if (flying) flying->EnableTrail(false);
        pool->Despawn(icon);
    } else {
        Logger::e("BoosterController: no icon to fly for the chest's booster");
        // As long as the flight would have taken, so the booster reaches its button at the same
        // moment with or without an icon.
        co_await Seconds(3);
    }

    // Must come before the count goes up, because the Add methods store the count plus what is in
    // flight. With 2 usable and 1 flying, 3 is stored; this makes it 0 flying, then 3 usable, and
    // 3 is stored again. The other way round, 4 would be stored first.
    if (grants) --_inFlight[slot];
    switch (type) {
        case BoosterType::BOMB:
            AddOneBombTurn();
            if (_boosterBombButton) _boosterBombButton->AnimateReceivingBoosterIcon();
            break;
        case BoosterType::SWITCH:
            AddOneSwitchTurn();
            if (_boosterSwitchButton) _boosterSwitchButton->AnimateReceivingBoosterIcon();
            break;
        case BoosterType::ROTATE:
            if (_boosterRotateButton) _boosterRotateButton->AnimateReceivingBoosterIcon();
            AddOneRotateTurn();
            break;
        default:
            break;
    }
    if (_chestPopup) {
        // Asks for the type again, since StarProgress may have moved on to another booster while
        // this one flew.
        if (_starProgress) _chestPopup->UpdateInfo(_starProgress->currentBoosterType(), 1);
        _chestPopup->ShowThenAutomaticHide();
    }
}
