/*
 * Exercises clips, sources and the shared audio device through SDL's dummy driver or in silent
 * mode, with WAV files built in memory and written to a temporary directory. The device is global
 * state, so the fixture closes it before and after each test, and a test that needs it sets the
 * driver variable first and then opens it. Clips load with or without a device, but get a decoded
 * chunk only when one is open or resting. Where a source's own answer is not enough, SDL_mixer is
 * asked directly how many channels play.
 */
#include "engine/Audio.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using engine::Audio;
using engine::AudioClip;
using engine::AudioSource;

namespace {

// The field order matters, since tests fill this by position: {3, 2, 48000, 32} is float samples,
// stereo, 48000 frames a second, 32 bits. An empty {} gives mono 16-bit PCM at 22050.
struct WavFormat {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
};

// WAV numbers are stored low byte first; shifting gives that order on any host.
void Put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A WAV of silence; `claimedData` lets a test lie about the data size like a cut file does.
std::string MakeWav(const WavFormat& f, uint32_t frames, bool listChunk = false,
                    int64_t claimedData = -1) {
    // Bytes in one frame over all channels: stereo 8-bit gives 2 * 8 / 8 = 2, stereo 32-bit gives
    // 8.
    const uint16_t blockAlign = static_cast<uint16_t>(f.channels * f.bits / 8);
    const uint32_t dataBytes = frames * blockAlign;
    std::string body = "WAVE";
    if (listChunk) {
        // Odd-sized, so the reader must skip its pad byte.
        body += "LIST";
        // The size counts the three letters only. The pad byte after them is left out of it, so a
        // reader that trusts the size alone would look for "fmt " one byte early.
        Put32(body, 3);
        body += "abc";
        body.push_back('\0');
    }
    body += "fmt ";
    Put32(body, 16);
    Put16(body, f.tag);
    Put16(body, f.channels);
    Put32(body, f.rate);
    Put32(body, f.rate * blockAlign);
    Put16(body, blockAlign);
    Put16(body, f.bits);
    body += "data";
    // The parameter is 64 bits wide so that -1 can mean the true size while 0xFFFFFFFF can still
    // be claimed.
    Put32(body, claimedData >= 0 ? static_cast<uint32_t>(claimedData) : dataBytes);
    // 8-bit WAV samples are unsigned with their middle at 0x80; the wider formats have silence at
    // zero.
    body.append(dataBytes, f.bits == 8 ? '\x80' : '\0');
    std::string wav = "RIFF";
    // Taken from the real body, so this outer size stays true even when the data chunk's size is a
    // lie.
    Put32(wav, static_cast<uint32_t>(body.size()));
    return wav + body;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the finished name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/tenfold_audio_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_dir = name;
        Audio::Close();
    }
    void TearDown() override {
        Audio::Close();
        // The environment outlives a test, so the unknown driver set by one must not reach the
        // next.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // With an error code, remove_all reports a failure to delete here instead of throwing out
        // of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = m_dir + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before a caller loads it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A failed load is recorded but does not end the test, and null comes back; callers must check
    // before they use the clip.
    std::unique_ptr<AudioClip> LoadOk(const std::string& name, const std::string& bytes) {
        std::string error;
        auto clip = AudioClip::Load(Write(name, bytes), &error);
        EXPECT_TRUE(clip) << error;
        return clip;
    }
    // Messages are gathered in m_errors, which lets a test tell a plain opening from one that fell
    // back to another driver.
    bool OpenDevice() {
        return Audio::Open(false, [this](const std::string& m) { m_errors.push_back(m); });
    }

    std::string m_dir;
    std::vector<std::string> m_errors;
};

}  // namespace

TEST_F(AudioTest, ClipLengthComesFromTheHeader) {
    struct Case {
        const char* name;
        std::string bytes;
        float seconds;
    };
    // Length is frames over rate: 11025 / 22050 = 0.5 and 2000 / 8000 = 0.25. In "cutShort" the
    // header claims 0xFFFFFFFF bytes, yet the 250 frames really there count: 250 / 1000 = 0.25.
    const Case cases[] = {
        {"mono16", MakeWav({1, 1, 22050, 16}, 11025), 0.5f},
        {"stereo8", MakeWav({1, 2, 8000, 8}, 2000), 0.25f},
        {"float", MakeWav({3, 2, 48000, 32}, 96000), 2.0f},
        {"listFirst", MakeWav({1, 1, 44100, 16}, 4410, true), 0.1f},
        {"cutShort", MakeWav({1, 1, 1000, 16}, 250, false, 0xFFFFFFFF), 0.25f},
    };
    for (const Case& c : cases) {
        auto clip = LoadOk(std::string(c.name) + ".wav", c.bytes);
        if (!clip) continue;
        EXPECT_NEAR(clip->Length(), c.seconds, 1e-6) << c.name;
        EXPECT_EQ(clip->Name(), c.name);
        // No device is open here, so the length is known without any decoding.
        EXPECT_EQ(clip->Chunk(), nullptr);
    }
}

TEST_F(AudioTest, BadFilesAreReported) {
    std::string error;
    const std::string missing = m_dir + "/nope.wav";
    EXPECT_EQ(AudioClip::Load(missing, &error), nullptr);
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    std::string wav = MakeWav({}, 100);
    // The first 36 bytes are 8 of RIFF header, 4 of "WAVE" and 24 of the format chunk, so "noData"
    // ends just before its data chunk. A rate of zero would leave the length without a divisor.
    const struct {
        const char* name;
        std::string bytes;
    } bad[] = {
        {"empty", ""},
        {"text", "just some text, long enough to pass for a header"},
        {"noData", wav.substr(0, 36)},
        {"zeroRate", MakeWav({1, 1, 0, 16}, 10)},
    };
    for (const auto& b : bad) {
        // Otherwise the message of the previous case could satisfy the check for this one.
        error.clear();
        EXPECT_EQ(AudioClip::Load(Write(b.name, b.bytes), &error), nullptr) << b.name;
        EXPECT_NE(error.find("not a usable WAV"), std::string::npos) << b.name << ": " << error;
    }
    EXPECT_EQ(AudioClip::Load(missing, nullptr), nullptr);
}

TEST_F(AudioTest, SilentSourceKeepsLogicalState) {
    // Silent mode makes Open return false, but clips and sources must go on working.
    ASSERT_FALSE(Audio::Open(true, nullptr));
    EXPECT_TRUE(Audio::IsSilent());
    auto clip = LoadOk("music.wav", MakeWav({}, 22050));
    ASSERT_TRUE(clip);

    AudioSource source;
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    source.SetClip(clip.get());
    // Without a device a clip that plays once never counts as playing; the loop below does, until
    // it is stopped.
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    source.SetLoop(true);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    source.PlayOneShot(clip.get(), 0.5f);
    source.PlayOneShot(nullptr);
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());

    source.SetVolume(1.7f);
    EXPECT_EQ(source.GetVolume(), 1.0f);
    source.SetVolume(-2.0f);
    EXPECT_EQ(source.GetVolume(), 0.0f);
    source.SetVolume(0.25f);
    EXPECT_EQ(source.GetVolume(), 0.25f);

    source.Play();
    // The playing state goes with the move, and the emptied source must answer that it plays
    // nothing.
    AudioSource moved = std::move(source);
    EXPECT_TRUE(moved.IsPlaying());
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioTest, DummyDeviceLoopsSurviveOneShots) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(OpenDevice());
    EXPECT_FALSE(Audio::IsSilent());
    EXPECT_TRUE(m_errors.empty());

    // Five seconds, so that no sound ends by itself while the channels are counted.
    auto clip = LoadOk("loop.wav", MakeWav({1, 1, 22050, 16}, 22050 * 5));
    ASSERT_TRUE(clip);
    ASSERT_NE(clip->Chunk(), nullptr);
    EXPECT_NEAR(clip->Length(), 5.0f, 1e-6);

    {
        AudioSource source;
        source.SetClip(clip.get());
        source.SetLoop(true);
        source.Play();
        EXPECT_TRUE(source.IsPlaying());
        // More one-shots than the mixer has channels: the oldest one-shots give way, the loop
        // never does.
        for (int i = 0; i < 40; ++i)
            source.PlayOneShot(clip.get(), 0.5f);
        EXPECT_TRUE(source.IsPlaying());
        source.Stop();
        EXPECT_FALSE(source.IsPlaying());
        EXPECT_GT(Mix_Playing(-1), 0);  // the one-shots play on
        // Clears the one-shots away, so that the loop started next is the only thing left to count
        // after the scope.
        Mix_HaltChannel(-1);
        source.Play();
        EXPECT_TRUE(source.IsPlaying());
    }
    // The source went out of scope while looping, so its destructor must have stopped the channel.
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioTest, MoreSourcesThanKeptChannels) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(OpenDevice());
    auto clip = LoadOk("loop.wav", MakeWav({}, 22050));
    ASSERT_TRUE(clip);

    std::vector<AudioSource> sources(12);
    for (AudioSource& s : sources) {
        s.SetClip(clip.get());
        s.SetLoop(true);
        s.Play();
    }
    for (const AudioSource& s : sources)
        EXPECT_TRUE(s.IsPlaying());
    // One early and one late source are stopped; the others must not notice, whichever channels
    // they were given.
    sources[3].Stop();
    sources[10].Stop();
    for (size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(sources[i].IsPlaying(), i != 3 && i != 10) << i;
    }
    sources[10].Play();
    EXPECT_TRUE(sources[10].IsPlaying());
    sources.clear();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioTest, UnknownDriverFallsBackToDummy) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ASSERT_TRUE(OpenDevice());
    EXPECT_FALSE(Audio::IsSilent());
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].find("dummy"), std::string::npos) << m_errors[0];
}

TEST_F(AudioTest, SourcesOutliveTheDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(OpenDevice());
    auto clip = LoadOk("loop.wav", MakeWav({}, 22050));
    ASSERT_TRUE(clip);
    AudioSource source;
    source.SetClip(clip.get());
    source.SetLoop(true);
    source.Play();
    Audio::Close();
    EXPECT_FALSE(source.IsPlaying());
    // Nothing is expected of these calls except that they return, though the channel the source
    // played on is gone.
    source.SetVolume(0.5f);
    source.Stop();
    source.PlayOneShot(clip.get());
}

TEST_F(AudioTest, ARestingDeviceOpensAgainBeforeTheNextSound) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(OpenDevice());
    auto clip = LoadOk("click.wav", MakeWav({}, 2205));
    ASSERT_TRUE(clip);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);

    AudioSource source;
    // Rest does not wait for the idle time: with nothing playing the device is released at once.
    Audio::Rest();
    ASSERT_TRUE(Audio::Resting());
    EXPECT_FALSE(Audio::IsSilent());
    source.PlayOneShot(clip.get());
    EXPECT_FALSE(Audio::Resting());
    EXPECT_EQ(Mix_Playing(-1), 1) << "queued on the reopened device";
    int frequencyAfter = 0, channelsAfter = 0;
    Uint16 formatAfter = 0;
    Mix_QuerySpec(&frequencyAfter, &formatAfter, &channelsAfter);
    EXPECT_EQ(frequencyAfter, frequency) << "the clips were converted for the first device";
    EXPECT_EQ(formatAfter, format);
    EXPECT_EQ(channelsAfter, channels);

    // The clip lasts 2205 / 22050 = 0.1 seconds, so the one-shot just started is still playing
    // here.
    Audio::Rest();
    EXPECT_FALSE(Audio::Resting()) << "a sound plays";
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(AudioTest, SourcesKeepTheirChannelsThroughARest) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(OpenDevice());
    auto clip = LoadOk("loop.wav", MakeWav({}, 22050));
    ASSERT_TRUE(clip);
    AudioSource loop;
    loop.SetClip(clip.get());
    loop.SetLoop(true);
    loop.Play();
    Audio::Rest();
    EXPECT_FALSE(Audio::Resting()) << "a loop plays";
    loop.Stop();

    Audio::Rest();
    ASSERT_TRUE(Audio::Resting());
    // Asked about while resting, the sources neither wake the device nor touch its channels.
    EXPECT_FALSE(loop.IsPlaying());
    loop.SetVolume(0.5f);
    loop.Stop();
    EXPECT_TRUE(Audio::Resting());

    loop.Play();
    EXPECT_TRUE(loop.IsPlaying());
    // Its channel is still kept from one-shots after the reopening.
    for (int i = 0; i < 40; ++i)
        loop.PlayOneShot(clip.get());
    EXPECT_TRUE(loop.IsPlaying());
    loop.Stop();
    // The one-shots started above would otherwise make the next Rest refuse.
    Mix_HaltChannel(-1);

    Audio::Rest();
    ASSERT_TRUE(Audio::Resting());
    auto late = LoadOk("late.wav", MakeWav({}, 2205));
    ASSERT_TRUE(late);
    EXPECT_NE(late->Chunk(), nullptr) << "a clip loaded while resting is decoded";
    Audio::Close();
    // Closing ends the rest as well, so a closed device does not count as a resting one.
    EXPECT_FALSE(Audio::Resting());
    EXPECT_FALSE(loop.IsPlaying());
}
