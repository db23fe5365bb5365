#pragma once

#include <functional>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace engine {

// The program's one mixer. Without a device everything still works, silently.
// After a few seconds with nothing playing the device rests (see AudioRest), and the next sound
// or clip load opens it again before it is queued; a device that will not open again is
// reported through logError, and the game plays on silent.
class Audio {
public:
    // silent=true opens no device. Otherwise tries the system device, then SDL's dummy driver,
    // then gives up and plays silent; each fallback is reported once through logError.
    // Answers true when a mixer device (real or dummy) is open.
    static bool Open(bool silent, const std::function<void(const std::string&)>& logError);
    static void Close();
    static bool IsSilent();
    // Lets the device rest now, unless something plays; the next sound opens it again.
    static void Rest();
    // Open, but resting.
    static bool Resting();

private:
    friend class AudioSource;

    // Channels for AudioSource::Play: each source keeps one so its one-shots cannot cut it.
    // Answers -1 when silent or when all are taken.
    static int AcquirePlayChannel();
    static void ReleasePlayChannel(int channel);
    // A free one-shot channel, or the oldest one-shot when all are busy; -1 when silent.
    static int OneShotChannel();
    // Changes each time the device opens or closes, so stale channel numbers can be spotted.
    static unsigned Generation();
};

class AudioClip {
public:
    // Reads and checks the WAV even when silent, so a bad or missing file is always reported.
    // On failure answers null and, when error is given, says why.
    static std::unique_ptr<AudioClip> Load(const std::string& path, std::string* error);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The file name without folder or extension.
    const std::string& Name() const { return m_name; }
    // Seconds, from the WAV header.
    float Length() const { return m_length; }
    int SampleRate() const { return m_sampleRate; }
    int Channels() const { return m_channels; }
    // Null when silent.
    Mix_Chunk* Chunk() const { return m_chunk; }

private:
    AudioClip() = default;

    std::string m_name;
    float m_length = 0;
    int m_sampleRate = 0;
    int m_channels = 0;
    Mix_Chunk* m_chunk = nullptr;
};

class AudioSource {
public:
    AudioSource() = default;
    ~AudioSource();
    AudioSource(AudioSource&& other) noexcept;
    AudioSource& operator=(AudioSource&& other) noexcept;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Plays over whatever this source already plays, at volume x volumeScale.
    void PlayOneShot(const AudioClip* clip, float volumeScale = 1);

    void SetClip(const AudioClip* clip) { m_clip = clip; }
    const AudioClip* Clip() const { return m_clip; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool Loop() const { return m_loop; }
    // Starts the clip from the top on this source's own channel.
    void Play();
    // Stops what Play started; one-shots run on.
    void Stop();
    // About Play only. When silent, a looping Play counts until Stop and a single one never does.
    bool IsPlaying() const;

    void SetVolume(float volume);
    float GetVolume() const { return m_volume; }

private:
    bool OwnsLiveChannel() const;
    void ReleaseChannel();

    const AudioClip* m_clip = nullptr;
    bool m_loop = false;
    float m_volume = 1;
    int m_channel = -1;
    unsigned m_generation = 0;
    // Set when Play had to borrow a shared channel; only ours while it still plays m_playChunk.
    bool m_borrowed = false;
    Mix_Chunk* m_playChunk = nullptr;
    bool m_silentLooping = false;
};

}  // namespace engine
