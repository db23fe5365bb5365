/*
 * Loads the game's wav files into one owned list and hands out plain pointers into it. The names
 * in kClipNames tie it together: Load reads them in order, Clip finds by them, and
 * ConfigureSoundManager asks for them one by one. Those pointers hold only until the next
 * successful Load or Unload, after which the manager has to be configured again.
 */
#include "sound/SoundLibrary.h"

#include "sound/SoundManager.h"

namespace {

constexpr const char* kAddStarPrefix = "add_star_";

// File names under sounds/, without ".wav".
constexpr const char* kClipNames[] = {
    "click",
    "placed_block",
    "placed_failed",
    "break_block",
    "highscore",
    "lose",
    "broken_block_collision",
    "spin",
    "firework",
    "tick_timer",
    "add_star_0",
    "add_star_1",
    "add_star_2",
    "add_star_3",
    "add_star_4",
    "got_spin",
    "bomb",
    "box_opening",
    "booster_icon_flying",
    "start_game",
    "good",
    "great",
    "perfect",
};

}  // namespace

bool SoundLibrary::Load(const std::string& assetDir, std::string* error) {
    // Filled aside and moved in only when every file has loaded, so a failure at the tenth name
    // leaves the former clips and the pointers to them intact.
    std::vector<std::unique_ptr<engine::AudioClip>> clips;
    for (const char* name : kClipNames) {
        std::string why;
        auto clip = engine::AudioClip::Load(assetDir + "/sounds/" + name + ".wav", &why);
        if (!clip) {
            if (error) *error = "Sound: " + why;
            return false;
        }
        clips.push_back(std::move(clip));
    }
    m_Clips = std::move(clips);
    return true;
}

void SoundLibrary::Unload() {
    m_Clips.clear();
}

const engine::AudioClip* SoundLibrary::Clip(std::string_view name) const {
    for (const auto& clip : m_Clips)
        if (clip->Name() == name) return clip.get();
    return nullptr;
}

std::vector<const engine::AudioClip*> SoundLibrary::AddStarClips() const {
    // m_Clips keeps the order of kClipNames, and PlayAddStar indexes this list by position, so a
    // further chime belongs after add_star_4 in the table. The list is empty before Load.
    std::vector<const engine::AudioClip*> stars;
    // Listed in order, so the chimes come out rising.
    for (const auto& clip : m_Clips)
        if (clip->Name().starts_with(kAddStarPrefix)) stars.push_back(clip.get());
    return stars;
}

std::span<const char* const> SoundLibrary::ClipNames() {
    return kClipNames;
}

// A name spelt differently from its entry in kClipNames sets null here without an error.
void ConfigureSoundManager(SoundManager& manager, const SoundLibrary& library) {
    manager.m_ClickClip = library.Clip("click");
    manager.m_PlacedBlockClip = library.Clip("placed_block");
    manager.m_PlacedFailedClip = library.Clip("placed_failed");
    manager.m_BreakBlockClip = library.Clip("break_block");
    manager.m_HighscoreClip = library.Clip("highscore");
    manager.m_LoseClip = library.Clip("lose");
    manager.m_BrokenBlockCollisionClip = library.Clip("broken_block_collision");
    manager.m_SpinClip = library.Clip("spin");
    manager.m_FireworkClip = library.Clip("firework");
    manager.m_TickTimerClip = library.Clip("tick_timer");
    manager.m_AddStarClips = library.AddStarClips();
    manager.m_GotSpinClip = library.Clip("got_spin");
    manager.m_BombClip = library.Clip("bomb");
    manager.m_BoxOpeningClip = library.Clip("box_opening");
    manager.m_BoosterIconFlyingClip = library.Clip("booster_icon_flying");
    manager.m_StartGameClip = library.Clip("start_game");
    manager.m_GoodClip = library.Clip("good");
    manager.m_GreatClip = library.Clip("great");
    manager.m_PerfectClip = library.Clip("perfect");
}
