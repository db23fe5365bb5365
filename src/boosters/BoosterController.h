#pragma once

#include <functional>
#include <vector>

#include "engine/Math.h"
#include "engine/Sequence.h"
#include "foundation/BaseBehaviour.h"
#include "rules/BoosterType.h"
#include "rules/Boosters.h"
#include "rules/Chest.h"

namespace engine {
class Animator;
class Node;
}  // namespace engine
struct BoosterControllerDefinition;
class StarProgress;
class GUIRewardedVideoPopup;
class ChestPopup;
class ButtonBooster;
class SoundManager;

// The player's boosters: the three stored counts, rotate and bomb mode, and the two reward
// flights (stars to the bar, a chest's booster to its button).
class BoosterController : public BaseBehaviour {
public:
    static constexpr const char* PREFS_ROTATE_COUNT = "prefs_rotate_count";
    static constexpr const char* PREFS_SWITCH_COUNT = "prefs_switch_count";
    static constexpr const char* PREFS_BOMB_COUNT = "prefs_bomb_count";
    static constexpr int STAR_AMOUNT_PER_CHEST = rules::STAR_AMOUNT_PER_CHEST;
    static constexpr const char* PREFS_CHEST_COLLECTED_STARS = "prefs_chest_collected_stars";
    static constexpr int DEFAULT_ROTATE_COUNT = rules::DEFAULT_ROTATE_COUNT;
    static constexpr int DEFAULT_SWITCH_COUNT = rules::DEFAULT_SWITCH_COUNT;
    static constexpr int DEFAULT_BOMB_COUNT = rules::DEFAULT_BOMB_COUNT;

    // Set in the scene.
    SoundManager* m_Sound = nullptr;
    const BoosterControllerDefinition* _definition = nullptr;
    StarProgress* _starProgress = nullptr;
    // The offer popup is a screen, and the screens sit above the boosters: it is set up and shown
    // through these two.
    GUIRewardedVideoPopup* _rewardedVideoPopup = nullptr;
    std::function<void()> _configureRewardedVideoPopup;
    std::function<void(BoosterType type)> _showRewardedVideoPopup;
    engine::Node* _chestRewardingPoint = nullptr;
    engine::Animator* _chestAnimator = nullptr;
    ChestPopup* _chestPopup = nullptr;
    ButtonBooster* _boosterRotateButton = nullptr;
    ButtonBooster* _boosterSwitchButton = nullptr;
    ButtonBooster* _boosterBombButton = nullptr;

    void Init();
    // Turns all three buttons off, not only rotate's, while a tutorial board runs.
    void DisableAllRotate();
    void EnableAllRotate();
    void SelectBoosterRotate();
    // Rotate mode off, nothing spent: a new game starts with it off, as its tray does.
    void CancelBoosterRotate() { DisableRotate(); }
    void HandleJustUsedRotatedBlock();
    void UseBoosterSwitch();
    bool IsAvailableSwitchTurn() const { return _switchRemainingCount > 0; }
    void UseBoosterBomb();
    void CancelBoosterBomb();
    void ConfirmUsedBomb();
    bool IsAvailableBombTurn() const { return _bombRemainingCount > 0; }
    bool IsAvailableRotateTurn() const { return _rotateRemainingCount > 0; }
    // World positions of cleared star cells, at least one.
    // The stars a move collects count into the chest at once (CountStars); their flight to the
    // bar (CollectStars) only shows them.
    void CountStars(int count);
    void CollectStars(const std::vector<engine::Vec3>& starPositions);
    // The chest opened in the game: its booster is kept (stored) until its flight brings it to
    // its button, where HandleOnRewardingBooster, the opening on screen, hands it over.
    void KeepChestBooster(BoosterType type);
    void HandleOnRewardingBooster(BoosterType type);
    void ShowRewardedVideoPopup(BoosterType boosterType);
    void RewardRotateByWatchingVideo();
    void RewardSwitchByWatchingVideo();
    void RewardBombByWatchingVideo();
    engine::Vec3 GetButtonRotatePosition() const;
    void OnChestPressed();
    // Only a turned piece fits anywhere: the rotate button pulses until a turn is made.
    void ShowTurnNeeded(bool needed);
    bool showsTurnNeeded() const { return _turnNeeded; }

    bool enabledRotate() const { return _enabledRotate; }
    bool enabledBomb() const { return _enabledBomb; }
    int rotateRemainingCount() const { return _rotateRemainingCount; }
    int switchRemainingCount() const { return _switchRemainingCount; }
    int bombRemainingCount() const { return _bombRemainingCount; }
    StarProgress* starProgress() const { return _starProgress; }
    ChestPopup* chestPopup() const { return _chestPopup; }
    GUIRewardedVideoPopup* rewardedVideoPopup() const { return _rewardedVideoPopup; }

private:
    void EnableRotate();
    void DisableRotate();
    void AddOneRotateTurn();
    void AddOneSwitchTurn();
    void AddOneBombTurn();
    void StoreCountOf(BoosterType type);
    // Stores the count and shows it on its button.
    // Stores the count, with any of its boosters still flying from the chest, and shows it.
    void SetCount(int& count, int value, const char* key, ButtonBooster* button);
    engine::Sequence YieldCollectStars(std::vector<engine::Vec3> starPositions);
    engine::Sequence YieldCollectBoosterIcon(BoosterType type);

    int _rotateRemainingCount = DEFAULT_ROTATE_COUNT;
    int _switchRemainingCount = DEFAULT_SWITCH_COUNT;
    int _bombRemainingCount = DEFAULT_BOMB_COUNT;
    bool _enabledRotate = false;
    bool _enabledBomb = false;
    bool _turnNeeded = false;
    // Boosters out of an opened chest and not yet on their button, by type. They are stored
    // already, so that a quit while they fly never loses them.
    int _inFlight[3] = {0, 0, 0};
};
