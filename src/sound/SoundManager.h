#pragma once

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "foundation/BaseBehaviour.h"

class SoundRecord;

// Every sound of the game behind its named operation, so callers never pick clips or sources.
// The switches live in the stored settings and are read at every call: a change made anywhere
// takes effect at the next sound.
class SoundManager : public BaseBehaviour {
public:
    // Set in the scene.
    engine::AudioSource m_BackgroundSource;
    engine::AudioSource m_SFXSource;
    // Also carries the countdown's looping tick, under its one-shots.
    engine::AudioSource m_BackupSFXSource;

    const engine::AudioClip* m_BackgroundClip = nullptr;
    const engine::AudioClip* m_ClickClip = nullptr;
    const engine::AudioClip* m_PlacedBlockClip = nullptr;
    const engine::AudioClip* m_PlacedFailedClip = nullptr;
    const engine::AudioClip* m_BreakBlockClip = nullptr;
    const engine::AudioClip* m_HighscoreClip = nullptr;
    const engine::AudioClip* m_LoseClip = nullptr;
    const engine::AudioClip* m_BrokenBlockCollisionClip = nullptr;
    const engine::AudioClip* m_SpinClip = nullptr;
    const engine::AudioClip* m_FireworkClip = nullptr;
    const engine::AudioClip* m_TickTimerClip = nullptr;
    std::vector<const engine::AudioClip*> m_AddStarClips;
    const engine::AudioClip* m_GotSpinClip = nullptr;
    const engine::AudioClip* m_BombClip = nullptr;
    const engine::AudioClip* m_BoxOpeningClip = nullptr;
    const engine::AudioClip* m_BoosterIconFlyingClip = nullptr;
    const engine::AudioClip* m_StartGameClip = nullptr;
    const engine::AudioClip* m_GoodClip = nullptr;
    const engine::AudioClip* m_GreatClip = nullptr;
    const engine::AudioClip* m_PerfectClip = nullptr;
    // Set in the scene for script runs, which list the sounds played between snapshots. None in
    // a window, so that a long play never piles names up.
    SoundRecord* m_Record = nullptr;

    bool IsSoundOn() const;
    bool IsMusicOn() const;
    void SwitchSound();
    void SwitchMusic();

    void PlayClick();
    void PlayChooseBlock();
    void PlayPlacedBlock();
    void PlayBreakSingleBlock();
    void PlayPlacedFailed();
    void PlayLose();
    void PlayHighscore();
    void PlaySpin();
    void PlayFireWork();
    void PlayParticleCollision();
    // index is the number of stars that arrived; past either end it takes the nearest clip.
    void PlayAddStar(int index);
    void PlayGotSpin();
    void PlayBomb();
    void PlayBoxOpening();
    void PlayBoosterIconFlying();
    void PlayVoiceGood();
    void PlayVoiceGreat();
    void PlayVoicePerfect();
    void PlayStartGame();

    // The countdown's tick loops on the backup source until stopped.
    void PlayTickTimer();
    // Stops even with sound off, so a tick started before the switch never runs on.
    void StopTickTimer();

    // The music hooks. The game starts no music itself; with a background clip set, the music
    // switch plays it looped and pauses it.
    void PlayBackground();
    void PauseBackground();

private:
    // Tests the switch and records the operation; answers whether it may sound.
    bool Sounds(const char* operation) const;
};
