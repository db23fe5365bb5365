#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Audio.h"

class SoundManager;

// Every sound clip of the game, read from the asset folder's sounds/ once per run by the
// program, which keeps it for every scene: the scene's sound manager points into it. Load after
// the mixer opens: a clip only gets its playable data from an open device.
class SoundLibrary {
public:
    // Reads assetDir/sounds/NAME.wav for every name in ClipNames(). A missing or unreadable
    // file fails the whole load with a message naming it, and the clips loaded before stay.
    bool Load(const std::string& assetDir, std::string* error);
    // Frees every clip; nothing may still point at one.
    void Unload();
    bool IsLoaded() const { return !m_Clips.empty(); }

    // Null for a name that is not loaded.
    const engine::AudioClip* Clip(std::string_view name) const;
    // The star chimes, rising, "add_star_0" first.
    std::vector<const engine::AudioClip*> AddStarClips() const;
    static std::span<const char* const> ClipNames();

private:
    std::vector<std::unique_ptr<engine::AudioClip>> m_Clips;
};

// Sets every clip of the manager from the loaded library; the background clip stays unset, as
// the game has no music.
void ConfigureSoundManager(SoundManager& manager, const SoundLibrary& library);
