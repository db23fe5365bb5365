#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Audio.h"

class SoundManager;

// Every sound clip of the game, read from the asset folder's sounds/ once per run. Load after
// the mixer opens: a clip only gets its playable data from an open device.
class SoundLibrary {
public:
    // Reads assetDir/sounds/NAME.wav for every name in ClipNames(). A missing or unreadable
    // file fails the whole load with a message naming it, and the clips loaded before stay.
    static bool Load(const std::string& assetDir, std::string* error);
    // Frees every clip; nothing may still point at one.
    static void Unload();
    static bool IsLoaded() { return !s_Clips.empty(); }

    // Null for a name that is not loaded.
    static const engine::AudioClip* Clip(std::string_view name);
    // The star chimes, rising, "add_star_0" first.
    static std::vector<const engine::AudioClip*> AddStarClips();
    static std::span<const char* const> ClipNames();

private:
    static inline std::vector<std::unique_ptr<engine::AudioClip>> s_Clips;
};

// Sets every clip of the manager from the loaded library; the background clip stays unset, as
// the game has no music.
void ConfigureSoundManager(SoundManager& manager);
