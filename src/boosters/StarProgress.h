#pragma once

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Sequence.h"
#include "foundation/BaseBehaviour.h"
#include "rules/BoosterType.h"
#include "rules/Chest.h"

namespace engine {
class Node;
class SpriteRenderer;
}  // namespace engine

// One queued star, counted into the chest when its turn comes.
struct CollectingStarCommand {};

class SoundManager;

// The star bar beside the chest: counts arriving stars one by one, grows by a sixth a star, and
// at the sixth opens the chest with the booster drawn for it beforehand.
class StarProgress : public BaseBehaviour {
public:
    static constexpr int STAR_AMOUNT_PER_CHEST = rules::STAR_AMOUNT_PER_CHEST;
    static constexpr const char* PREFS_CHEST_COLLECTED_STARS = "prefs_chest_collected_stars";
    static constexpr const char* PREFS_CHEST_REWARD_BOOSTER_TYPE =
        "prefs_chest_reward_booster_type";
    static constexpr float PROGRESS_SPEED = 4;

    using OnRewardingBooster = std::function<void(BoosterType)>;

    // Set in the scene.
    SoundManager* m_Sound = nullptr;
    // Set in the scene. The frame's sprite, at its pixels per unit, gives the bar's length.
    engine::SpriteRenderer* _containerRenderer = nullptr;
    float _containerPixelsPerUnit = 100;
    engine::SpriteRenderer* _progressRenderer = nullptr;
    engine::Node* _starTransform = nullptr;
    engine::Node* _receivedStarEffectObject = nullptr;
    engine::Node* _indicatorContainer = nullptr;

    // Subscribers, called in the order they subscribed. The chest opens in the game the moment
    // its sixth star is counted (onChestOpened: the booster is the player's from then on, in the
    // same write), and on screen when the bar fills (onRewardingBooster).
    std::vector<OnRewardingBooster> onChestOpened;
    std::vector<OnRewardingBooster> onRewardingBooster;

    void Init();
    // Stars counted into the chest at once, by the move that collects them; their picture comes
    // with CollectedStars, once they have flown to the bar.
    void CountStars(int count);
    // Stars arriving at the bar: the bar counts them one by one. Those not counted beforehand
    // count into the chest as the bar shows them.
    void CollectedStars(int count);
    void UpdateProgress(float progress);
    engine::SequenceHandle AnimateProgress(float progress);
    BoosterType GetRandomBoosterType();

    engine::Vec3 currentStarPosition() const;
    BoosterType currentBoosterType() const { return _currentBoosterType; }
    int chestCollectedStars() const { return _chestCollectedStars; }
    float containerWidth() const { return _containerWidth; }
    bool isAnimating() const { return _isAnimating; }
    size_t queuedStars() const { return _collectingStarCommandQueue.size(); }
    const std::vector<engine::Node*>& indicators() const { return _indicatorTransformList; }

private:
    static BoosterType ReadBoosterType();
    void SpawnIndicators();
    engine::Sequence YieldPlayCollectingStarEffect();
    engine::Sequence YieldCollectedStars();
    engine::Sequence YieldAnimateProgress(float progress);
    void SetFill(float width);

    // The chest as the game has it, beside what the bar shows of it.
    void CountIntoChest(int count);
    std::vector<engine::Node*> _indicatorTransformList;
    float _containerWidth = 0;
    engine::SequenceHandle m_ProgressAnimation;
    rules::Chest m_Chest;
    // Counted into the chest but not yet shown: stars, and each opening's booster with the one
    // drawn for the next chest.
    int m_CountedAhead = 0;
    std::deque<std::pair<BoosterType, BoosterType>> m_Openings;
    int _chestCollectedStars = 0;
    BoosterType _currentBoosterType = BoosterType::UNKNOWN;
    std::deque<CollectingStarCommand> _collectingStarCommandQueue;
    bool _isAnimating = false;
    // The chests' draws have a source of their own, so they never shift what a seeded game deals;
    // clock-seeded at Init, fixed by the seed of a script or an autoplay run.
    engine::RandomGenerator m_Random;
};
