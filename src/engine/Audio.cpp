#include "engine/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/AudioRest.h"

namespace engine {

namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 512;
constexpr int kMixerChannels = 32;
// The first channels are kept for AudioSource::Play, the rest take one-shots.
constexpr int kPlayChannels = 8;
constexpr int kOneShotGroup = 1;

bool g_open = false;
unsigned g_generation = 1;
uint32_t g_playTaken = 0;
// The rest timer's thread lets the device go while the game's thread may be playing: every use
// of the mixer holds this.
std::recursive_mutex g_lock;
using Lock = std::lock_guard<std::recursive_mutex>;
std::function<void(const std::string&)> g_logError;
// What the device gave at the first open; it opens again with exactly that, so the clips,
// converted to it as they loaded, stay right.
int g_frequency = 0;
Uint16 g_format = 0;
int g_channels = 0;
bool g_timerSubsystem = false;
SDL_TimerID g_timer = 0;
uintptr_t g_timerToken = 0;  // a callback that carries an older one is stale

static_assert(kPlayChannels <= 32, "g_playTaken is a 32-bit mask");

void SafeLog(const std::function<void(const std::string&)>& logError, const std::string& message) {
    if (logError) logError(message);
}

float ClampVolume(float volume) {
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

int MixVolume(float volume) {
    return static_cast<int>(std::lround(ClampVolume(volume) * MIX_MAX_VOLUME));
}

void SetUpChannels() {
    Mix_AllocateChannels(kMixerChannels);
    Mix_ReserveChannels(kPlayChannels);
    Mix_GroupChannels(kPlayChannels, kMixerChannels - 1, kOneShotGroup);
}

// Opens the mixer on the current or the named driver; balances SDL's init count on failure.
bool TryOpenDevice(const char* driver, std::string& error) {
    if (driver) SDL_setenv("SDL_AUDIODRIVER", driver, 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Someone else may hold the audio subsystem on another driver; the variable alone would not
    // switch it then.
    const char* current = SDL_GetCurrentAudioDriver();
    if (driver && (!current || std::strcmp(current, driver) != 0)) {
        SDL_AudioQuit();
        if (SDL_AudioInit(driver) != 0) {
            error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
    }
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kOutputChannels, kBufferFrames) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_QuerySpec(&g_frequency, &g_format, &g_channels);
    SetUpChannels();
    return true;
}

double Now() {
    return static_cast<double>(SDL_GetTicks64()) / 1000.0;
}

// SDL_mixer 2.6 forgets its channels when it closes and crashes on a channel call until it
// opens again: nothing may touch them while the device rests.
class MixerDevice : public AudioRest::Device {
public:
    bool AnyPlaying() override { return Mix_Playing(-1) > 0 || Mix_PlayingMusic(); }
    void Release() override { Mix_CloseAudio(); }
    bool Reopen() override {
        if (Mix_OpenAudioDevice(g_frequency, g_format, g_channels, kBufferFrames, nullptr, 0) != 0)
            return false;
        SetUpChannels();
        return true;
    }
};

MixerDevice g_device;
AudioRest g_rest(g_device);

Uint32 OnRestTimer(Uint32, void* token) {
    const Lock lock(g_lock);
    if (reinterpret_cast<uintptr_t>(token) != g_timerToken || !g_open) return 0;
    const double next = g_rest.Check(Now());
    if (next == AudioRest::NEVER) {
        g_timer = 0;
        return 0;
    }
    return static_cast<Uint32>(std::ceil(next * 1000));
}

void ArmRestTimer() {
    const Uint32 ms = static_cast<Uint32>(std::ceil(AudioRest::IDLE_SECONDS * 1000));
    // Without a timer the device never rests, and plays on as before.
    g_timer = SDL_AddTimer(ms, OnRestTimer, reinterpret_cast<void*>(g_timerToken));
}

void DisarmRestTimer() {
    ++g_timerToken;
    if (g_timer) SDL_RemoveTimer(g_timer);
    g_timer = 0;
}

// The device is given up for good: every source's channel is stale from here on.
void CloseDevice() {
    DisarmRestTimer();
    if (!g_rest.Resting()) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
    g_playTaken = 0;
    ++g_generation;
    g_logError = nullptr;  // it may capture what the caller has since let go
}

// Under g_lock, before anything touches the channels: a resting device opens again first.
// False when there is no device to use.
bool MixerReady() {
    if (!g_open) return false;
    const bool wasResting = g_rest.Resting();
    if (!g_rest.BeforeUse(Now())) {
        SafeLog(g_logError, std::string("Audio: the sound device did not open again (") +
                                Mix_GetError() + "); playing silent");
        CloseDevice();
        return false;
    }
    if (wasResting) ArmRestTimer();
    return true;
}

// Under g_lock: whether the channels may be asked about without waking the device.
bool MixerAwake() {
    return g_open && !g_rest.Resting();
}

uint16_t ReadU16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct WavInfo {
    int channels = 0;
    int sampleRate = 0;
    double seconds = 0;
};

// Reads the RIFF chunks far enough to know the clip's length. Answers an empty string when fine.
std::string ParseWav(const std::vector<unsigned char>& bytes, WavInfo& info) {
    const unsigned char* data = bytes.data();
    const size_t size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        return "not a RIFF/WAVE file";
    }
    bool haveFormat = false, haveData = false, haveFact = false;
    uint16_t formatTag = 0, channels = 0, blockAlign = 0;
    uint32_t sampleRate = 0, byteRate = 0, factFrames = 0;
    uint64_t dataBytes = 0;
    size_t offset = 12;
    while (offset + 8 <= size) {
        const unsigned char* header = data + offset;
        uint64_t chunkSize = ReadU32(header + 4);
        const unsigned char* body = header + 8;
        // Streamed or cut files claim more than they hold; only what is there counts.
        uint64_t available = std::min<uint64_t>(chunkSize, size - offset - 8);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (available < 16) return "fmt chunk is too short";
            formatTag = ReadU16(body);
            channels = ReadU16(body + 2);
            sampleRate = ReadU32(body + 4);
            byteRate = ReadU32(body + 8);
            blockAlign = ReadU16(body + 12);
            // WAVE_FORMAT_EXTENSIBLE keeps the real format at the head of its sub-format GUID.
            if (formatTag == 0xFFFE && available >= 26) formatTag = ReadU16(body + 24);
            haveFormat = true;
        } else if (std::memcmp(header, "fact", 4) == 0 && available >= 4) {
            factFrames = ReadU32(body);
            haveFact = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            dataBytes = available;
            haveData = true;
        }
        offset += 8 + static_cast<size_t>(available) + (chunkSize & 1);
    }
    if (!haveFormat) return "no fmt chunk";
    if (!haveData) return "no data chunk";
    if (channels == 0 || sampleRate == 0 || blockAlign == 0) return "fmt chunk has zero fields";

    double frames;
    const bool uncompressed = formatTag == 1 || formatTag == 3 || formatTag == 6 || formatTag == 7;
    if (uncompressed) {
        frames = static_cast<double>(dataBytes / blockAlign);
    } else if (haveFact) {
        frames = factFrames;
    } else if (byteRate > 0) {
        frames = static_cast<double>(dataBytes) / byteRate * sampleRate;
    } else {
        return "cannot tell the length of a compressed clip";
    }
    info.channels = channels;
    info.sampleRate = static_cast<int>(sampleRate);
    info.seconds = frames / sampleRate;
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Audio

bool Audio::Open(bool silent, const std::function<void(const std::string&)>& logError) {
    Close();
    if (silent) return false;
    const Lock lock(g_lock);
    g_logError = logError;

    std::string deviceError;
    if (TryOpenDevice(nullptr, deviceError)) {
        g_open = true;
    } else {
        std::string dummyError;
        if (TryOpenDevice("dummy", dummyError)) {
            g_open = true;
            SafeLog(logError, "Audio: no sound device (" + deviceError +
                                  "); using the dummy driver, nothing will be heard");
        } else {
            SafeLog(logError, "Audio: no sound device (" + deviceError +
                                  ") and the dummy driver failed too (" + dummyError +
                                  "); playing silent");
        }
    }
    if (!g_open) return false;
    ++g_generation;
    g_rest.Start(Now());
    g_timerSubsystem = SDL_InitSubSystem(SDL_INIT_TIMER) == 0;
    if (g_timerSubsystem) ArmRestTimer();
    return true;
}

void Audio::Close() {
    {
        const Lock lock(g_lock);
        if (g_open) CloseDevice();
    }
    // Outside the lock: a rest callback waiting for it must finish for the timer thread to end.
    if (std::exchange(g_timerSubsystem, false)) SDL_QuitSubSystem(SDL_INIT_TIMER);
}

bool Audio::IsSilent() {
    const Lock lock(g_lock);
    return !g_open;
}

void Audio::Rest() {
    const Lock lock(g_lock);
    if (!MixerAwake()) return;
    g_rest.ReleaseNow();
    if (g_rest.Resting()) DisarmRestTimer();
}

bool Audio::Resting() {
    const Lock lock(g_lock);
    return g_open && g_rest.Resting();
}

unsigned Audio::Generation() {
    return g_generation;
}

int Audio::AcquirePlayChannel() {
    if (!g_open) return -1;
    for (int channel = 0; channel < kPlayChannels; ++channel) {
        uint32_t bit = 1u << channel;
        if (!(g_playTaken & bit)) {
            g_playTaken |= bit;
            return channel;
        }
    }
    return -1;
}

void Audio::ReleasePlayChannel(int channel) {
    if (channel >= 0 && channel < kPlayChannels) g_playTaken &= ~(1u << channel);
}

int Audio::OneShotChannel() {
    if (!MixerReady()) return -1;
    int channel = Mix_GroupAvailable(kOneShotGroup);
    return channel >= 0 ? channel : Mix_GroupOldest(kOneShotGroup);
}

// ---------------------------------------------------------------------------------------------
// AudioClip

std::unique_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::unique_ptr<AudioClip>();
    };
    std::ifstream file(path, std::ios::binary);
    if (!file) return fail("cannot open '" + path + "': " + std::strerror(errno));
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    if (file.bad()) return fail("cannot read '" + path + "'");

    WavInfo info;
    std::string problem = ParseWav(bytes, info);
    if (!problem.empty()) return fail("'" + path + "' is not a usable WAV file: " + problem);

    std::unique_ptr<AudioClip> clip(new AudioClip());
    clip->m_name = std::filesystem::path(path).stem().string();
    clip->m_length = static_cast<float>(info.seconds);
    clip->m_sampleRate = info.sampleRate;
    clip->m_channels = info.channels;
    const Lock lock(g_lock);
    if (MixerReady()) {
        SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        clip->m_chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
        if (!clip->m_chunk) return fail("cannot decode '" + path + "': " + Mix_GetError());
    }
    return clip;
}

AudioClip::~AudioClip() {
    const Lock lock(g_lock);
    if (m_chunk) Mix_FreeChunk(m_chunk);
}

// ---------------------------------------------------------------------------------------------
// AudioSource

AudioSource::~AudioSource() {
    const Lock lock(g_lock);
    Stop();
    ReleaseChannel();
}

AudioSource::AudioSource(AudioSource&& other) noexcept
    : m_clip(other.m_clip),
      m_loop(other.m_loop),
      m_volume(other.m_volume),
      m_channel(std::exchange(other.m_channel, -1)),
      m_generation(other.m_generation),
      m_borrowed(std::exchange(other.m_borrowed, false)),
      m_playChunk(std::exchange(other.m_playChunk, nullptr)),
      m_silentLooping(std::exchange(other.m_silentLooping, false)) {}

AudioSource& AudioSource::operator=(AudioSource&& other) noexcept {
    if (this == &other) return *this;
    const Lock lock(g_lock);
    Stop();
    ReleaseChannel();
    m_clip = other.m_clip;
    m_loop = other.m_loop;
    m_volume = other.m_volume;
    m_channel = std::exchange(other.m_channel, -1);
    m_generation = other.m_generation;
    m_borrowed = std::exchange(other.m_borrowed, false);
    m_playChunk = std::exchange(other.m_playChunk, nullptr);
    m_silentLooping = std::exchange(other.m_silentLooping, false);
    return *this;
}

bool AudioSource::OwnsLiveChannel() const {
    // Nothing plays on a resting device.
    if (m_channel < 0 || m_generation != Audio::Generation() || !MixerAwake()) return false;
    // A borrowed channel may since have gone to somebody else's sound.
    return !m_borrowed || (Mix_Playing(m_channel) && Mix_GetChunk(m_channel) == m_playChunk);
}

void AudioSource::ReleaseChannel() {
    if (m_channel >= 0 && !m_borrowed && m_generation == Audio::Generation()) {
        Audio::ReleasePlayChannel(m_channel);
    }
    m_channel = -1;
    m_borrowed = false;
    m_playChunk = nullptr;
}

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale) {
    if (!clip || !clip->Chunk()) return;
    const Lock lock(g_lock);
    int channel = Audio::OneShotChannel();
    if (channel < 0) return;
    Mix_Volume(channel, MixVolume(m_volume * volumeScale));
    Mix_PlayChannel(channel, clip->Chunk(), 0);
}

void AudioSource::Play() {
    const Lock lock(g_lock);
    Stop();
    if (!m_clip) return;
    m_silentLooping = m_loop;
    Mix_Chunk* chunk = m_clip->Chunk();
    if (!chunk || !MixerReady()) return;
    m_silentLooping = false;

    if (m_channel >= 0 && (m_borrowed || m_generation != Audio::Generation())) ReleaseChannel();
    if (m_channel < 0) {
        m_generation = Audio::Generation();
        m_channel = Audio::AcquirePlayChannel();
        if (m_channel < 0) {
            // More sources than kept channels: share, and check ownership on every use.
            m_channel = Audio::OneShotChannel();
            m_borrowed = true;
            if (m_channel < 0) return;
        }
    }
    m_playChunk = chunk;
    Mix_Volume(m_channel, MixVolume(m_volume));
    Mix_PlayChannel(m_channel, chunk, m_loop ? -1 : 0);
}

void AudioSource::Stop() {
    const Lock lock(g_lock);
    m_silentLooping = false;
    if (OwnsLiveChannel()) Mix_HaltChannel(m_channel);
    if (m_borrowed) ReleaseChannel();
}

bool AudioSource::IsPlaying() const {
    const Lock lock(g_lock);
    if (OwnsLiveChannel()) return Mix_Playing(m_channel) != 0;
    return m_silentLooping;
}

void AudioSource::SetVolume(float volume) {
    m_volume = ClampVolume(volume);
    const Lock lock(g_lock);
    if (OwnsLiveChannel()) Mix_Volume(m_channel, MixVolume(m_volume));
}

}  // namespace engine
