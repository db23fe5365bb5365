/*
 * Runs a star bar that keeps two counts: the chest as the game has it, saved when stars are
 * counted, and the chest as the bar shows it, which lags behind while stars are animated.
 * CountStars advances the first, and CollectedStars queues stars for the second. One sequence
 * drains that queue, growing the bar star by star, and when the bar is full it takes the oldest
 * recorded opening and announces its booster. Init must run first, since it sets the bar's width,
 * the random source and both counts.
 */
#include "boosters/StarProgress.h"

#include <algorithm>
#include <string>

#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SpriteLibrary.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"
#include "rules/Chest.h"
#include "sound/SoundManager.h"

using engine::Node;
using engine::Seconds;

namespace {

void SetActive(Node* node, bool active) {
    if (node) node->SetActive(active);
}

// A divider like the first one: its look and its size, nothing of where it stands.
Node& CopyIndicator(const Node& original, Node& parent) {
    Node& copy = parent.AddChild(original.Name());
    copy.localRotation = 0;
    copy.localScale = engine::Vec3::One();
    if (const auto* from = original.GetComponent<engine::SpriteRenderer>()) {
        auto& to = copy.AddComponent<engine::SpriteRenderer>();
        to.sprite = from->sprite;
        to.color = from->color;
        to.size = from->size;
        to.pivot = from->pivot;
        to.sortingOrder = from->sortingOrder;
    }
    return copy;
}

}  // namespace

void StarProgress::Init() {
    const engine::Sprite* frame = _containerRenderer ? _containerRenderer->sprite : nullptr;
    // Pixels become scene units here: a frame 600 pixels wide at 100 pixels per unit gives a width
    // of 6. SpawnIndicators and UpdateProgress below both depend on it.
    if (frame && _containerPixelsPerUnit > 0)
        _containerWidth = frame->NaturalSize().x / _containerPixelsPerUnit;
    else
        Logger::e("StarProgress: the bar's frame or its sprite is not set in the scene");
    m_Random = engine::Random::ClockSeeded();
    SetActive(_receivedStarEffectObject, false);
    SpawnIndicators();
    _currentBoosterType = ReadBoosterType();
    if (_currentBoosterType == BoosterType::UNKNOWN) {
        // The draw needs the generator seeded above. It is stored at once, so the next start finds
        // the same booster promised for this chest.
        _currentBoosterType = GetRandomBoosterType();
        PrefsUtils::SetInt(PREFS_CHEST_REWARD_BOOSTER_TYPE, static_cast<int>(_currentBoosterType));
    }
    _collectingStarCommandQueue.clear();
    // Outside a chest's stars the bar would be drawn off its frame, and a count at the top of the
    // range would wrap at the next star rather than open the chest.
    _chestCollectedStars =
        PrefsUtils::GetIntInRange(PREFS_CHEST_COLLECTED_STARS, 0, 0, STAR_AMOUNT_PER_CHEST);
    // Both counts start from the same stored number, with no stars or openings waiting to be
    // shown.
    m_Chest = {_chestCollectedStars, _currentBoosterType};
    m_CountedAhead = 0;
    m_Openings.clear();
    UpdateProgress(static_cast<float>(_chestCollectedStars) /
                   static_cast<float>(STAR_AMOUNT_PER_CHEST));
}

// A value that names none of the boosters reads as none chosen yet, so that Init draws one: a
// chest holding something else would open and grant nothing.
BoosterType StarProgress::ReadBoosterType() {
    const int unknown = static_cast<int>(BoosterType::UNKNOWN);
    const int stored = PrefsUtils::GetIntLoggingKind(PREFS_CHEST_REWARD_BOOSTER_TYPE, unknown);
    // The check relies on UNKNOWN being the lowest value and BOMB the highest; a booster added
    // after BOMB would be refused until this bound moves. UNKNOWN itself passes without an error
    // being logged.
    if (stored >= unknown && stored <= static_cast<int>(BoosterType::BOMB))
        return static_cast<BoosterType>(stored);
    Logger::e(std::string("Stored \"") + PREFS_CHEST_REWARD_BOOSTER_TYPE + "\" is " +
              std::to_string(stored) + ", no booster; a new one is drawn");
    return BoosterType::UNKNOWN;
}

void StarProgress::SpawnIndicators() {
    _indicatorTransformList.clear();
    if (!_indicatorContainer || _indicatorContainer->ChildCount() == 0) {
        Logger::e("StarProgress: the dividers' container needs one child to copy");
        return;
    }
    // Children already there are reused, so running Init again does not pile up more copies. All
    // start hidden, and those past the needed number stay so.
    for (const auto& child : _indicatorContainer->Children()) {
        child->SetActive(false);
        _indicatorTransformList.push_back(child.get());
    }
    engine::Scene* scene = GetNode().GetScene();
    if (scene) scene->BeginBuild();
    // Entry 0 serves as the template and stays hidden, as there is no divider at the bar's start.
    // With six stars and a width of 6, entries 1 to 5 stand at 1 to 5.
    for (int i = 1; i < STAR_AMOUNT_PER_CHEST; ++i) {
        if (static_cast<int>(_indicatorTransformList.size()) <= i) {
            Node& copy = CopyIndicator(*_indicatorTransformList.front(), *_indicatorContainer);
            copy.SetActive(false);
            _indicatorTransformList.push_back(&copy);
        }
        Node* divider = _indicatorTransformList[static_cast<size_t>(i)];
        divider->SetActive(true);
        divider->localPosition = {
            _containerWidth / static_cast<float>(STAR_AMOUNT_PER_CHEST) * static_cast<float>(i), 0,
            0};
    }
    if (scene) scene->EndBuild();
}

engine::Vec3 StarProgress::currentStarPosition() const {
    return _starTransform ? _starTransform->Position() : GetNode().Position();
}

BoosterType StarProgress::GetRandomBoosterType() {
    return rules::DrawChestBooster(m_Random);
}

void StarProgress::SetFill(float width) {
    if (_progressRenderer) _progressRenderer->size.x = width;
}

// Sets the bar at once, without animation. At half progress and a width of 6 both the fill and the
// star's position become 3; at zero the star is hidden.
void StarProgress::UpdateProgress(float progress) {
    const float width = _containerWidth * progress;
    SetFill(width);
    if (!_starTransform) return;
    if (progress != 0) {
        _starTransform->localPosition = {width, 0, 0};
        _starTransform->SetActive(true);
    } else {
        _starTransform->localPosition = {0, 0, 0};
        _starTransform->SetActive(false);
    }
}

void StarProgress::CountStars(int count) {
    if (count <= 0) return;
    CountIntoChest(count);
    // Remembers how many stars the bar must later show without counting them a second time.
    m_CountedAhead += count;
}

void StarProgress::CountIntoChest(int count) {
    // The stars, an opened chest, what it gave and the next chest's booster are one write.
    PrefsUtils::Transaction counted;
    for (int i = 0; i < count; ++i) {
        const BoosterType given = rules::CountStar(m_Chest, m_Random);
        if (given == BoosterType::UNKNOWN) continue;
        // CountStar has already put the next chest's booster into m_Chest, so the pair holds what
        // this chest gave and what the next one will give. The bar may show the opening much
        // later, when m_Chest has moved on.
        m_Openings.emplace_back(given, m_Chest.booster);
        for (const OnRewardingBooster& subscriber : onChestOpened)
            if (subscriber) subscriber(given);
    }
    PrefsUtils::SetInt(PREFS_CHEST_COLLECTED_STARS, m_Chest.stars);
    PrefsUtils::SetInt(PREFS_CHEST_REWARD_BOOSTER_TYPE, static_cast<int>(m_Chest.booster));
    counted.Commit();
}

void StarProgress::CollectedStars(int count) {
    for (int i = 0; i < count; ++i)
        _collectingStarCommandQueue.push_back({});
    StartSequence(YieldPlayCollectingStarEffect());
    if (m_Sound) m_Sound->PlayAddStar(count);
    // A running sequence picks up the new stars from the queue by itself. A second one would take
    // stars from the same queue and cut short the first one's bar animation.
    if (!_isAnimating) StartSequence(YieldCollectedStars());
}

engine::Sequence StarProgress::YieldPlayCollectingStarEffect() {
    SetActive(_receivedStarEffectObject, true);
    co_await Seconds(1.5);
    SetActive(_receivedStarEffectObject, false);
}

engine::Sequence StarProgress::YieldCollectedStars() {
    _isAnimating = true;
    SetActive(_starTransform, true);
    co_await Seconds(0.8);
    for (;;) {
        if (_collectingStarCommandQueue.empty()) {
            _isAnimating = false;
            co_return;
        }
        _collectingStarCommandQueue.pop_front();
        // Stars counted ahead are used up first. After CountStars(3) and CollectedStars(4), three
        // are merely shown and the fourth is counted into the chest here.
        if (m_CountedAhead > 0)
            --m_CountedAhead;
        else
            CountIntoChest(1);
        ++_chestCollectedStars;
        SetActive(_starTransform, true);
        const engine::SequenceHandle growing = AnimateProgress(
            static_cast<float>(_chestCollectedStars) / static_cast<float>(STAR_AMOUNT_PER_CHEST));
        // The next star waits until the bar has finished growing for this one.
        co_await engine::Until([growing] { return !growing.IsRunning(); });
        if (_chestCollectedStars < STAR_AMOUNT_PER_CHEST) continue;

        // The chest opens on screen; in the game it opened when its sixth star was counted.
        _chestCollectedStars = 0;
        if (m_Openings.empty()) {
            Logger::e("StarProgress: a full bar with no opened chest to show");
        } else {
            // Openings are recorded and shown in the same order, so the front one belongs to this
            // full bar. It is copied before the pop, which destroys the entry.
            const auto [given, next] = m_Openings.front();
            m_Openings.pop_front();
            // Subscribers read currentBoosterType as the booster being granted.
            _currentBoosterType = given;
            for (const OnRewardingBooster& subscriber : onRewardingBooster)
                if (subscriber) subscriber(given);
            _currentBoosterType = next;
        }
        co_await Seconds(0.5);
        UpdateProgress(0);
    }
}

engine::SequenceHandle StarProgress::AnimateProgress(float progress) {
    // Two animations would both write the fill's width, so the old one stops before the new one
    // starts.
    m_ProgressAnimation.Stop();
    m_ProgressAnimation = StartSequence(YieldAnimateProgress(progress));
    return m_ProgressAnimation;
}

engine::Sequence StarProgress::YieldAnimateProgress(float progress) {
    progress = std::min(progress, 1.f);
    SetActive(_starTransform, true);
    // Growth continues from the width now drawn. At speed 4 and a bar width of 6, one star adds 1
    // unit and takes about a quarter of a second.
    float x = _progressRenderer ? _progressRenderer->size.x : 0;
    const float target = progress * _containerWidth;
    auto show = [this](float width) {
        SetFill(width);
        if (_starTransform) _starTransform->localPosition = {width, 0, 0};
    };
    while (x < target) {
        // The clamp keeps a long frame from carrying the fill past its target.
        x = std::clamp(x + PROGRESS_SPEED * engine::Time::Of(GetNode()).DeltaTime(), 0.f, target);
        show(x);
        co_await engine::NextFrame();
    }
    // A fill longer than the target jumps back to it.
    show(target);
}
