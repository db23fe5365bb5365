/*
 * Tests that each sound request reaches the right clip, source and volume, and that the on/off
 * switches, the record of played names and the loading of clip files behave. The manager tests
 * call Manager() to open the dummy device or go silent, load the clips and wire a manager, then
 * judge the result from SDL_mixer's channels, the source state or the drained record. The audio
 * device, the preference store and the log capture are process-wide, so fixtures and tests set
 * them up and put them back. The library tests work on a temporary copy of the sounds that they
 * can damage. The last two tests run the whole game and count start jingles.
 */
#include "sound/SoundManager.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Store.h"
#include "foundation/Consts.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"
#include "sound/SoundLibrary.h"
#include "sound/SoundRecord.h"
#include "support/GameFixture.h"
#include "support/TestWorld.h"

using engine::Audio;
using engine::AudioClip;

namespace {

using Names = std::vector<std::string>;

// The name must match the recorded string exactly, because tests compare it with what the record
// hands back and also use it to look an operation up.
struct Operation {
    const char* name;
    std::function<void(SoundManager&)> play;
};

// Every operation that makes a sound, with the name it records under.
const std::vector<Operation>& AllOperations() {
    // Built on the first call and then shared by the tests. The order matters to the test without
    // a device, which expects the record to list the names in the order they were played.
    // StopTickTimer is absent because it records no name.
    static const std::vector<Operation> ops = {
        {"PlayClick", [](SoundManager& s) { s.PlayClick(); }},
        {"PlayChooseBlock", [](SoundManager& s) { s.PlayChooseBlock(); }},
        {"PlayPlacedBlock", [](SoundManager& s) { s.PlayPlacedBlock(); }},
        {"PlayBreakSingleBlock", [](SoundManager& s) { s.PlayBreakSingleBlock(); }},
        {"PlayPlacedFailed", [](SoundManager& s) { s.PlayPlacedFailed(); }},
        {"PlayLose", [](SoundManager& s) { s.PlayLose(); }},
        {"PlayHighscore", [](SoundManager& s) { s.PlayHighscore(); }},
        {"PlaySpin", [](SoundManager& s) { s.PlaySpin(); }},
        {"PlayFireWork", [](SoundManager& s) { s.PlayFireWork(); }},
        {"PlayParticleCollision", [](SoundManager& s) { s.PlayParticleCollision(); }},
        {"PlayAddStar", [](SoundManager& s) { s.PlayAddStar(1); }},
        {"PlayGotSpin", [](SoundManager& s) { s.PlayGotSpin(); }},
        {"PlayBomb", [](SoundManager& s) { s.PlayBomb(); }},
        {"PlayBoxOpening", [](SoundManager& s) { s.PlayBoxOpening(); }},
        {"PlayBoosterIconFlying", [](SoundManager& s) { s.PlayBoosterIconFlying(); }},
        {"PlayVoiceGood", [](SoundManager& s) { s.PlayVoiceGood(); }},
        {"PlayVoiceGreat", [](SoundManager& s) { s.PlayVoiceGreat(); }},
        {"PlayVoicePerfect", [](SoundManager& s) { s.PlayVoicePerfect(); }},
        {"PlayStartGame", [](SoundManager& s) { s.PlayStartGame(); }},
        {"PlayTickTimer", [](SoundManager& s) { s.PlayTickTimer(); }},
    };
    return ops;
}

// A scene with one sound manager over an in-memory store, the game's clips loaded either on
// the dummy device (so the mixer shows what plays) or with no device at all.
class SoundManagerTest : public ::testing::Test {
protected:
    // The store goes in first because the switches are read through PrefsUtils. Closing audio
    // drops a device left open by an earlier test, so each test starts from the state it picks in
    // Manager().
    void SetUp() override {
        PrefsUtils::SetStore(&m_store);
        Audio::Close();
    }
    void TearDown() override {
        m_world.scene.reset();  // before the clips it points at go
        m_library.Unload();
        Audio::Close();
        // PrefsUtils holds a pointer to a member of this fixture, so it must be cleared before the
        // fixture is destroyed.
        PrefsUtils::SetStore(nullptr);
    }

    // Opens audio, loads the clips, then creates and configures the manager, in that order, since
    // configuring hands out clips from the loaded library. The returned reference belongs to the
    // scene and is good until TearDown resets it.
    SoundManager& Manager(bool device) {
        if (device) {
            // SDL reads this variable when its audio starts, so it has to be set before Open. The
            // dummy driver needs no sound hardware, yet the mixer still runs real channels that
            // can be inspected.
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            EXPECT_TRUE(Audio::Open(false, nullptr));
        } else {
            Audio::Open(true, nullptr);
        }
        std::string error;
        EXPECT_TRUE(m_library.Load(TENFOLD_ASSET_DIR, &error)) << error;
        SoundManager& manager =
            m_world.Root().AddChild("SoundManager").AddComponent<SoundManager>();
        ConfigureSoundManager(manager, m_library);
        // The record is attached by hand here; a manager left without one lists its sounds
        // nowhere.
        manager.m_Record = &m_record;
        return manager;
    }

    // The mixer channels playing now, each with its chunk and volume.
    struct Playing {
        Mix_Chunk* chunk;
        int volume;
    };
    static std::vector<Playing> NowPlaying() {
        std::vector<Playing> playing;
        // Passing -1 to Mix_AllocateChannels or Mix_Volume only asks for the current value, so
        // this scan changes nothing in the mixer.
        for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
            if (Mix_Playing(ch)) playing.push_back({Mix_GetChunk(ch), Mix_Volume(ch, -1)});
        return playing;
    }

    // Converts a 0 to 1 volume to the mixer's integer scale, rounding to nearest. With a maximum
    // of 128, 0.8 gives 102.4 and so 102, while 0.4 * 0.5 gives 25.6 and so 26, where truncation
    // would give 25.
    static int MixerVolume(float volume) {
        return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
    }

    engine::MemoryStore m_store;
    SoundLibrary m_library;
    SoundRecord m_record;
    TestWorld m_world;
};

TEST_F(SoundManagerTest, EachOperationPlaysItsClipOnItsSourceAtItsVolume) {
    SoundManager& s = Manager(true);
    // Different source volumes tell the sources apart in the mixer.
    constexpr float kMain = 0.8f, kBackup = 0.4f;
    s.m_SFXSource.SetVolume(kMain);
    s.m_BackupSFXSource.SetVolume(kBackup);
    struct Case {
        const char* name;
        const char* clip;
        // The source's volume times any scaling the operation applies itself, such as the half
        // volume of PlayBoxOpening.
        float volume;
    };
    // PlayTickTimer is left out because it loops and has its own test. PlayChooseBlock and
    // PlayParticleCollision share one clip, so only the volume shows which source each used.
    const Case cases[] = {
        {"PlayClick", "click", kMain},
        {"PlayChooseBlock", "broken_block_collision", kMain},
        {"PlayPlacedBlock", "placed_block", kMain},
        {"PlayBreakSingleBlock", "break_block", kMain},
        {"PlayPlacedFailed", "placed_failed", kMain},
        {"PlayLose", "lose", kMain},
        {"PlayHighscore", "highscore", kMain},
        {"PlaySpin", "spin", kMain},
        {"PlayFireWork", "firework", kMain},
        {"PlayParticleCollision", "broken_block_collision", kBackup},
        {"PlayAddStar", "add_star_1", kBackup},
        {"PlayGotSpin", "got_spin", kBackup},
        {"PlayBomb", "bomb", kBackup},
        {"PlayBoxOpening", "box_opening", kBackup * 0.5f},
        {"PlayBoosterIconFlying", "booster_icon_flying", kBackup},
        {"PlayVoiceGood", "good", kBackup},
        {"PlayVoiceGreat", "great", kBackup},
        {"PlayVoicePerfect", "perfect", kBackup},
        {"PlayStartGame", "start_game", kBackup * 0.3f},
    };
    for (const Case& c : cases) {
        // Silences what the previous case started, so that exactly one busy channel can be
        // expected below.
        Mix_HaltChannel(-1);
        const Operation* op = nullptr;
        for (const Operation& o : AllOperations())
            if (std::string(o.name) == c.name) op = &o;
        // Stops on a case whose name has no entry in AllOperations(), before the pointer is used.
        ASSERT_NE(op, nullptr) << c.name;
        op->play(s);
        const AudioClip* clip = m_library.Clip(c.clip);
        ASSERT_NE(clip, nullptr) << c.clip;
        auto playing = NowPlaying();
        ASSERT_EQ(playing.size(), 1u) << c.name;
        // Compares chunk pointers, so it must be the very clip the library holds, not one that
        // merely sounds alike.
        EXPECT_EQ(playing[0].chunk, clip->Chunk()) << c.name;
        EXPECT_EQ(playing[0].volume, MixerVolume(c.volume)) << c.name;
        // Taking also empties the list, so each case sees its own name alone.
        EXPECT_EQ(m_record.TakePlayedNames(), Names{c.name});
    }
    EXPECT_TRUE(m_record.TakePlayedNames().empty()) << "taking clears the list";
}

TEST_F(SoundManagerTest, SoundOffPlaysAndRecordsNothing) {
    SoundManager& s = Manager(true);
    // Written straight to the store after the manager was built, so a value cached at construction
    // would fail this test.
    m_store.SetInt(Consts::PREFS_SOUND_SWITCH, 0);
    EXPECT_FALSE(s.IsSoundOn());
    for (const Operation& op : AllOperations())
        op.play(s);
    // A negative index gets clamped to a clip when sound is on, so it is tried here too.
    s.PlayAddStar(-3);
    // With -1, Mix_Playing returns the number of busy channels rather than the state of one.
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_FALSE(s.m_BackupSFXSource.IsPlaying());
    EXPECT_TRUE(m_record.TakePlayedNames().empty());

    // The switch is read at every call: back on, the next sound plays.
    s.SwitchSound();
    s.PlayClick();
    EXPECT_EQ(Mix_Playing(-1), 1);
    // Exactly one name: the calls made while sound was off were dropped, not held back for later.
    EXPECT_EQ(m_record.TakePlayedNames(), Names{"PlayClick"});
}

TEST_F(SoundManagerTest, TickLoopsUnderOneShotsAndStopsEvenWithSoundOff) {
    SoundManager& s = Manager(true);
    s.PlayTickTimer();
    EXPECT_TRUE(s.m_BackupSFXSource.Loop());
    EXPECT_EQ(s.m_BackupSFXSource.Clip(), s.m_TickTimerClip);
    // More one-shots on the same source than the mixer has channels.
    for (int i = 0; i < 40; ++i) {
        // The index soon runs past the last star clip, where the nearest one is used. With
        // PlayBomb this makes 80 one-shots, and none of them may take the channel of the looping
        // tick.
        s.PlayAddStar(i);
        s.PlayBomb();
    }
    EXPECT_TRUE(s.m_BackupSFXSource.IsPlaying());
    // The tick clip lasts a second: still playing after that, it loops.
    SDL_Delay(1200);
    EXPECT_TRUE(s.m_BackupSFXSource.IsPlaying());

    // Turning sound off leaves a running tick alone; StopTickTimer does not ask the switch.
    s.SwitchSound();
    EXPECT_TRUE(s.m_BackupSFXSource.IsPlaying());
    s.StopTickTimer();
    EXPECT_FALSE(s.m_BackupSFXSource.IsPlaying());
    // Stopping also clears the loop flag on the source, which the one-shot sounds share.
    EXPECT_FALSE(s.m_BackupSFXSource.Loop());
}

TEST_F(SoundManagerTest, PlayAddStarTakesTheNearestClip) {
    SoundManager& s = Manager(true);
    // Exactly three clips are set, so the upper clamp is known to be 2 however many star clips the
    // library supplies.
    s.m_AddStarClips = {m_library.Clip("add_star_0"), m_library.Clip("add_star_1"),
                        m_library.Clip("add_star_2")};
    // Pairs the index asked for with the clip expected: -100 is below the range and gives 0, 1 is
    // inside and stays 1, 7 is above and gives 2.
    const struct {
        int index;
        int clip;
    } cases[] = {{-1, 0}, {-100, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {7, 2}};
    for (const auto& c : cases) {
        Mix_HaltChannel(-1);
        s.PlayAddStar(c.index);
        auto playing = NowPlaying();
        ASSERT_EQ(playing.size(), 1u) << c.index;
        EXPECT_EQ(playing[0].chunk, s.m_AddStarClips[static_cast<size_t>(c.clip)]->Chunk())
            << c.index;
    }
    s.m_AddStarClips.clear();
    s.PlayAddStar(1);  // no star clips: nothing to play, and nothing breaks
}

TEST_F(SoundManagerTest, SwitchesDefaultOnAndTwoSwitchesRestoreTheStoredValue) {
    // No device is needed, since the switches live in the store and names are recorded even in
    // silence.
    SoundManager& s = Manager(false);
    EXPECT_TRUE(s.IsSoundOn());
    EXPECT_TRUE(s.IsMusicOn());
    s.PlayClick();
    EXPECT_EQ(m_record.TakePlayedNames(), Names{"PlayClick"}) << "an absent key means on";

    const struct {
        const char* key;
        std::function<void()> flip;
    } switches[] = {{Consts::PREFS_SOUND_SWITCH, [&] { s.SwitchSound(); }},
                    {Consts::PREFS_MUSIC_SWITCH, [&] { s.SwitchMusic(); }}};
    for (const auto& sw : switches) {
        // Starting from 0, the first flip stores 1 - 0 = 1 and the second brings back 0; starting
        // from 1 it runs the other way round.
        for (int start : {0, 1}) {
            m_store.SetInt(sw.key, start);
            sw.flip();
            EXPECT_EQ(m_store.GetInt(sw.key), 1 - start) << sw.key;
            sw.flip();
            EXPECT_EQ(m_store.GetInt(sw.key), start) << sw.key;
        }
        // With the key gone the setting counts as on, so one flip must store 0. Treating absent as
        // 0 would store 1 instead.
        m_store.DeleteKey(sw.key);
        sw.flip();
        EXPECT_EQ(m_store.GetInt(sw.key), 0) << sw.key << ": absent is on, so it turns off";
    }
}

TEST_F(SoundManagerTest, MusicSwitchPlaysAndPausesTheBackground) {
    SoundManager& s = Manager(false);
    // The game has no music and nothing of its own starts any.
    EXPECT_EQ(s.m_BackgroundClip, nullptr);
    // Off and then on again with no clip set: turning music on with a null background must leave
    // the source idle.
    s.SwitchMusic();
    s.SwitchMusic();
    EXPECT_FALSE(s.m_BackgroundSource.IsPlaying());

    // Any loaded clip will do as background music, as only the source's state is checked. That
    // state is tracked even without a device.
    s.m_BackgroundClip = m_library.Clip("start_game");
    s.SwitchMusic();  // off
    EXPECT_FALSE(s.m_BackgroundSource.IsPlaying());
    s.SwitchMusic();  // on: the background loops
    EXPECT_TRUE(s.m_BackgroundSource.IsPlaying());
    EXPECT_TRUE(s.m_BackgroundSource.Loop());
    EXPECT_EQ(s.m_BackgroundSource.Clip(), s.m_BackgroundClip);
    s.SwitchMusic();
    EXPECT_FALSE(s.m_BackgroundSource.IsPlaying());
}

TEST_F(SoundManagerTest, WithoutADeviceEverythingRunsSilentlyAndIsStillRecorded) {
    Logger::SetCapture(true);
    // Throws away lines captured earlier. Manager() runs after this, so opening silent audio and
    // loading the clips must log nothing either.
    Logger::TakeCapturedLines();
    SoundManager& s = Manager(false);
    EXPECT_TRUE(Audio::IsSilent());
    Names expected;
    for (const Operation& op : AllOperations()) {
        op.play(s);
        expected.push_back(op.name);
    }
    // Called before the names are compared, which shows that stopping the tick adds none.
    s.StopTickTimer();
    EXPECT_EQ(m_record.TakePlayedNames(), expected);
    EXPECT_TRUE(Logger::TakeCapturedLines().empty()) << "silence is not an error at every sound";
    // Capture is a global setting, so it is turned off again for the tests that follow.
    Logger::SetCapture(false);
}

TEST_F(SoundManagerTest, RecordingIsOffUnlessAsked) {
    SoundManager& s = Manager(false);
    // A manager given no record plays, and its sounds are listed nowhere.
    SoundManager& unrecorded = m_world.Root().AddChild("Unrecorded").AddComponent<SoundManager>();
    EXPECT_EQ(unrecorded.m_Record, nullptr);
    // This manager is not configured from the library, so it gets just the one clip the test
    // plays.
    unrecorded.m_ClickClip = s.m_ClickClip;
    unrecorded.PlayClick();
    // The record belongs to the first manager, so a name here would mean that recording is shared
    // between managers.
    EXPECT_TRUE(m_record.TakePlayedNames().empty());
}

// The clip files themselves.

class SoundLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Audio::Close();
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char name[] = "/tmp/tenfold_sounds_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_dir = name;
    }
    void TearDown() override {
        m_library.Unload();
        std::error_code ec;
        // The error_code overload reports failure without throwing, so a cleanup problem cannot
        // fail a test.
        std::filesystem::remove_all(m_dir, ec);
    }
    // A copy of the game's sounds folder to break.
    void CopySounds() {
        std::filesystem::create_directories(m_dir + "/sounds");
        // Copies by the library's own list of names, so the folder holds every file Load asks for
        // and a test can then spoil one at a time.
        for (const char* name : SoundLibrary::ClipNames()) {
            const std::string file = std::string(name) + ".wav";
            std::filesystem::copy_file(std::string(TENFOLD_ASSET_DIR) + "/sounds/" + file,
                                       m_dir + "/sounds/" + file);
        }
    }
    std::string m_dir;
    SoundLibrary m_library;
};

TEST_F(SoundLibraryTest, EveryClipLoadsAndFillsEveryField) {
    std::string error;
    ASSERT_TRUE(m_library.Load(TENFOLD_ASSET_DIR, &error)) << error;
    for (const char* name : SoundLibrary::ClipNames()) {
        const AudioClip* clip = m_library.Clip(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->Channels(), 1) << name;
        EXPECT_EQ(clip->SampleRate(), 22050) << name;
        EXPECT_GT(clip->Length(), 0.05f) << name;
        EXPECT_LT(clip->Length(), 2.0f) << name << ": effects stay short";
    }
    // One tick and one tock a second, so the loop keeps time with the countdown.
    EXPECT_FLOAT_EQ(m_library.Clip("tick_timer")->Length(), 1.0f);
    // An unknown name gives null rather than an error, so callers must check what they get.
    EXPECT_EQ(m_library.Clip("no_such_clip"), nullptr);

    // A local world is destroyed at the end of the test, before TearDown unloads the clips its
    // manager points at.
    TestWorld world;
    SoundManager& s = world.Root().AddChild("SoundManager").AddComponent<SoundManager>();
    ConfigureSoundManager(s, m_library);
    // Single-clip fields only. The star clips are a list checked below, and m_BackgroundClip is
    // not listed because the game has no music.
    const AudioClip* fields[] = {
        s.m_ClickClip,
        s.m_PlacedBlockClip,
        s.m_PlacedFailedClip,
        s.m_BreakBlockClip,
        s.m_HighscoreClip,
        s.m_LoseClip,
        s.m_BrokenBlockCollisionClip,
        s.m_SpinClip,
        s.m_FireworkClip,
        s.m_TickTimerClip,
        s.m_GotSpinClip,
        s.m_BombClip,
        s.m_BoxOpeningClip,
        s.m_BoosterIconFlyingClip,
        s.m_StartGameClip,
        s.m_GoodClip,
        s.m_GreatClip,
        s.m_PerfectClip,
    };
    for (const AudioClip* clip : fields)
        EXPECT_NE(clip, nullptr);
    EXPECT_EQ(s.m_TickTimerClip->Name(), "tick_timer");
    EXPECT_EQ(s.m_PerfectClip->Name(), "perfect");
    ASSERT_GE(s.m_AddStarClips.size(), 3u);
    // PlayAddStar uses its argument as a position in this list, so the order must follow the
    // numbers in the clip names.
    for (size_t i = 0; i < s.m_AddStarClips.size(); ++i)
        EXPECT_EQ(s.m_AddStarClips[i]->Name(), "add_star_" + std::to_string(i));
}

TEST_F(SoundLibraryTest, AMissingOrBrokenFileStopsTheLoadAndIsNamed) {
    std::string error;
    ASSERT_TRUE(m_library.Load(TENFOLD_ASSET_DIR, &error)) << error;
    // Kept to compare by address later: the same pointer after a failed load means the old clip
    // was neither dropped nor loaded again.
    const AudioClip* before = m_library.Clip("click");

    CopySounds();
    std::filesystem::remove(m_dir + "/sounds/tick_timer.wav");
    EXPECT_FALSE(m_library.Load(m_dir, &error));
    EXPECT_NE(error.find("sounds/tick_timer.wav"), std::string::npos) << error;
    EXPECT_EQ(m_library.Clip("click"), before) << "a failed load keeps the clips it had";

    // Putting the tick back leaves perfect.wav as the only bad file, so the next error can only be
    // about that one.
    std::filesystem::copy_file(std::string(TENFOLD_ASSET_DIR) + "/sounds/tick_timer.wav",
                               m_dir + "/sounds/tick_timer.wav");
    // Cuts the file down to four bytes: it still exists and starts like a WAV file, but has no
    // format or samples to decode.
    std::ofstream(m_dir + "/sounds/perfect.wav", std::ios::binary | std::ios::trunc) << "RIFF";
    error.clear();
    EXPECT_FALSE(m_library.Load(m_dir, &error));
    EXPECT_NE(error.find("sounds/perfect.wav"), std::string::npos) << error;
}

// The whole game, headless.

TEST(SoundInGame, StartUpEndsWithTheStartJingleUnlessSoundIsOff) {
    for (bool soundOn : {true, false}) {
        GameFixture g;
        // Drops names recorded while the fixture was being set up, so the count covers only what
        // follows.
        g.runtime->PlayedSounds().TakePlayedNames();
        // Set before the game is run to Playing, because the switch is read at the moment a sound
        // is asked for.
        PrefsUtils::SetBool(Consts::PREFS_SOUND_SWITCH, soundOn);
        ASSERT_TRUE(g.RunUntil(GameState::Playing));
        // Runs a little past the state change, so sounds made in the first frames of play are
        // counted as well.
        g.Frames(5);
        const Names played = g.runtime->PlayedSounds().TakePlayedNames();
        // Once: other sounds may join the start-up, a second jingle may not.
        EXPECT_EQ(std::count(played.begin(), played.end(), "PlayStartGame"), soundOn ? 1 : 0);
        // The count above rules out only the jingle; with sound off no other name may be listed
        // either.
        if (!soundOn) {
            EXPECT_TRUE(played.empty());
        }
    }
}

TEST(SoundInGame, WhatPlayedBeforeARestartIsListedAfterIt) {
    GameFixture g;
    ASSERT_TRUE(g.RunUntil(GameState::Playing));
    g.Frames(5);
    std::string error;
    // The record is deliberately not taken before this, so the first jingle has to survive the
    // change of scene to be counted.
    ASSERT_TRUE(g.runtime->Restart(error)) << error;
    ASSERT_TRUE(g.RunUntil(GameState::Playing));
    g.Frames(5);
    const Names played = g.runtime->PlayedSounds().TakePlayedNames();
    // One jingle from each start-up makes 2. A result of 1 would mean that the restart lost the
    // earlier names or that the second start-up was silent.
    EXPECT_EQ(std::count(played.begin(), played.end(), "PlayStartGame"), 2)
        << "the jingle of each scene, the first one not yet taken when it went";
}

}  // namespace
