/*
 * Plays each sound through one of three sources, effects behind the sound switch and music behind
 * its own. An effect first passes Sounds, which reads the stored switch and records the name, and
 * then reaches a source. The clips are plain pointers set from outside, so their owner has to
 * outlive their use here.
 */
#include "sound/SoundManager.h"

#include <algorithm>

#include "foundation/Consts.h"
#include "foundation/PrefsUtils.h"
#include "sound/SoundRecord.h"

namespace {

constexpr float kBoxOpeningVolume = 0.5f;
constexpr float kStartGameVolume = 0.3f;

}  // namespace

bool SoundManager::IsSoundOn() const {
    // On until the player switches it off, as nothing stored reads as true.
    return PrefsUtils::GetBool(Consts::PREFS_SOUND_SWITCH, true);
}

bool SoundManager::IsMusicOn() const {
    return PrefsUtils::GetBool(Consts::PREFS_MUSIC_SWITCH, true);
}

void SoundManager::SwitchSound() {
    PrefsUtils::SetBool(Consts::PREFS_SOUND_SWITCH, !IsSoundOn());
}

void SoundManager::SwitchMusic() {
    PrefsUtils::SetBool(Consts::PREFS_MUSIC_SWITCH, !IsMusicOn());
    // Reads the value just stored: PlayBackground tests the switch itself, so it must be on before
    // the call.
    if (IsMusicOn()) {
        PlayBackground();
    } else {
        PauseBackground();
    }
}

// Call it once per operation, since it records as well as tests; with sound off nothing is
// recorded. The record keeps only the pointer, so operation must be a literal or live as long.
bool SoundManager::Sounds(const char* operation) const {
    if (!IsSoundOn()) return false;
    if (m_Record) m_Record->Add(operation);
    return true;
}

void SoundManager::PlayClick() {
    if (Sounds("PlayClick")) m_SFXSource.PlayOneShot(m_ClickClip);
}

void SoundManager::PlayChooseBlock() {
    // Shares its clip with PlayParticleCollision, but on the other source and under its own name
    // in the record.
    if (Sounds("PlayChooseBlock")) m_SFXSource.PlayOneShot(m_BrokenBlockCollisionClip);
}

void SoundManager::PlayPlacedBlock() {
    if (Sounds("PlayPlacedBlock")) m_SFXSource.PlayOneShot(m_PlacedBlockClip);
}

void SoundManager::PlayBreakSingleBlock() {
    if (Sounds("PlayBreakSingleBlock")) m_SFXSource.PlayOneShot(m_BreakBlockClip);
}

void SoundManager::PlayPlacedFailed() {
    if (Sounds("PlayPlacedFailed")) m_SFXSource.PlayOneShot(m_PlacedFailedClip);
}

void SoundManager::PlayLose() {
    if (Sounds("PlayLose")) m_SFXSource.PlayOneShot(m_LoseClip);
}

void SoundManager::PlayHighscore() {
    if (Sounds("PlayHighscore")) m_SFXSource.PlayOneShot(m_HighscoreClip);
}

void SoundManager::PlaySpin() {
    if (Sounds("PlaySpin")) m_SFXSource.PlayOneShot(m_SpinClip);
}

void SoundManager::PlayFireWork() {
    if (Sounds("PlayFireWork")) m_SFXSource.PlayOneShot(m_FireworkClip);
}

void SoundManager::PlayParticleCollision() {
    if (Sounds("PlayParticleCollision")) m_BackupSFXSource.PlayOneShot(m_BrokenBlockCollisionClip);
}

void SoundManager::PlayAddStar(int index) {
    // Recorded even when there are no chimes to play.
    if (!Sounds("PlayAddStar") || m_AddStarClips.empty()) return;
    const int last = static_cast<int>(m_AddStarClips.size()) - 1;
    // With five clips last is 4, so index 7 plays clip 4 and index -1 plays clip 0.
    m_BackupSFXSource.PlayOneShot(m_AddStarClips[static_cast<size_t>(std::clamp(index, 0, last))]);
}

void SoundManager::PlayGotSpin() {
    if (Sounds("PlayGotSpin")) m_BackupSFXSource.PlayOneShot(m_GotSpinClip);
}

void SoundManager::PlayBomb() {
    if (Sounds("PlayBomb")) m_BackupSFXSource.PlayOneShot(m_BombClip);
}

void SoundManager::PlayBoxOpening() {
    if (Sounds("PlayBoxOpening"))
        m_BackupSFXSource.PlayOneShot(m_BoxOpeningClip, kBoxOpeningVolume);
}

void SoundManager::PlayBoosterIconFlying() {
    if (Sounds("PlayBoosterIconFlying")) m_BackupSFXSource.PlayOneShot(m_BoosterIconFlyingClip);
}

void SoundManager::PlayVoiceGood() {
    if (Sounds("PlayVoiceGood")) m_BackupSFXSource.PlayOneShot(m_GoodClip);
}

void SoundManager::PlayVoiceGreat() {
    if (Sounds("PlayVoiceGreat")) m_BackupSFXSource.PlayOneShot(m_GreatClip);
}

void SoundManager::PlayVoicePerfect() {
    if (Sounds("PlayVoicePerfect")) m_BackupSFXSource.PlayOneShot(m_PerfectClip);
}

void SoundManager::PlayStartGame() {
    if (Sounds("PlayStartGame")) m_BackupSFXSource.PlayOneShot(m_StartGameClip, kStartGameVolume);
}

void SoundManager::PlayTickTimer() {
    if (!Sounds("PlayTickTimer")) return;
    m_BackupSFXSource.SetClip(m_TickTimerClip);
    m_BackupSFXSource.SetLoop(true);
    m_BackupSFXSource.Play();
}

void SoundManager::StopTickTimer() {
    m_BackupSFXSource.Stop();
    m_BackupSFXSource.SetLoop(false);
}

void SoundManager::PlayBackground() {
    // A call while the music plays changes nothing, so it neither restarts nor is recorded twice.
    if (!IsMusicOn() || !m_BackgroundClip || m_BackgroundSource.IsPlaying()) return;
    // Recorded directly, as Sounds would test the sound switch instead of the music one.
    if (m_Record) m_Record->Add("PlayBackground");
    m_BackgroundSource.SetClip(m_BackgroundClip);
    m_BackgroundSource.SetLoop(true);
    m_BackgroundSource.Play();
}

void SoundManager::PauseBackground() {
    m_BackgroundSource.Stop();
}
