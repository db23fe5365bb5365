/*
 * Owns the game's sound clips and hands out raw pointers to them. Load reads every listed file
 * into s_Clips, after which Clip and AddStarClips search that list by name, and
 * ConfigureSoundManager copies the pointers into the manager. The library keeps ownership, so the
 * manager must stop using those pointers before Unload or another successful Load.
 */
#include "sound/SoundLibrary.h"

#include "sound/SoundManager.h"

namespace {

// Any clip whose name begins with this joins the star chimes, in the order of kClipNames.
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
    // Clips gather in a local list first, so a failure halfway frees the new ones and leaves
    // s_Clips untouched.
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
    // Replacing the list frees the clips of an earlier load, so pointers taken from them dangle
    // until ConfigureSoundManager runs again.
    s_Clips = std::move(clips);
    return true;
}

void SoundLibrary::Unload() {
    s_Clips.clear();
}

// A linear search, cheap enough for a short list; it relies on each clip's Name() matching its
// entry in kClipNames.
const engine::AudioClip* SoundLibrary::Clip(std::string_view name) {
    for (const auto& clip : s_Clips)
        if (clip->Name() == name) return clip.get();
    return nullptr;
}

std::vector<const engine::AudioClip*> SoundLibrary::AddStarClips() {
    std::vector<const engine::AudioClip*> stars;
    // Listed in order, so the chimes come out rising.
    for (const auto& clip : s_Clips)
        if (clip->Name().starts_with(kAddStarPrefix)) stars.push_back(clip.get());
    return stars;
}

std::span<const char* const> SoundLibrary::ClipNames() {
    return kClipNames;
}

// Run this after Load: with nothing loaded, each single clip is set to null and the star list
// comes out empty.
void ConfigureSoundManager(SoundManager& manager) {
    manager.m_ClickClip = SoundLibrary::Clip("click");
    manager.m_PlacedBlockClip = SoundLibrary::Clip("placed_block");
    manager.m_PlacedFailedClip = SoundLibrary::Clip("placed_failed");
    manager.m_BreakBlockClip = SoundLibrary::Clip("break_block");
    manager.m_HighscoreClip = SoundLibrary::Clip("highscore");
    manager.m_LoseClip = SoundLibrary::Clip("lose");
    manager.m_BrokenBlockCollisionClip = SoundLibrary::Clip("broken_block_collision");
    manager.m_SpinClip = SoundLibrary::Clip("spin");
    manager.m_FireworkClip = SoundLibrary::Clip("firework");
    manager.m_TickTimerClip = SoundLibrary::Clip("tick_timer");
    manager.m_AddStarClips = SoundLibrary::AddStarClips();
    manager.m_GotSpinClip = SoundLibrary::Clip("got_spin");
    manager.m_BombClip = SoundLibrary::Clip("bomb");
    manager.m_BoxOpeningClip = SoundLibrary::Clip("box_opening");
    manager.m_BoosterIconFlyingClip = SoundLibrary::Clip("booster_icon_flying");
    manager.m_StartGameClip = SoundLibrary::Clip("start_game");
    manager.m_GoodClip = SoundLibrary::Clip("good");
    manager.m_GreatClip = SoundLibrary::Clip("great");
    manager.m_PerfectClip = SoundLibrary::Clip("perfect");
}
