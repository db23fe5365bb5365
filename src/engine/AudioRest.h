#pragma once

#include <limits>

namespace engine {

// When the sound device may rest. An open device keeps SDL's audio thread waking every buffer
// (86 times a second) to mix silence, paused or not; so after IDLE_SECONDS with nothing playing
// it is let go, and it is opened again before the next sound is queued. Times are seconds on
// the caller's clock; nothing here reads a clock or sleeps.
class AudioRest {
public:
    struct Device {
        virtual ~Device() = default;
        virtual bool AnyPlaying() = 0;
        virtual void Release() = 0;
        // False when the device will not open again.
        virtual bool Reopen() = 0;
    };

    // Longer than a player thinks between two drops, so that play keeps the device awake: a
    // sound system that suspended its output while the device rested can take a moment to wake.
    static constexpr double IDLE_SECONDS = 10;
    // How often a device that still plays is looked at again.
    static constexpr double PLAYING_RECHECK_SECONDS = 0.5;
    static constexpr double NEVER = std::numeric_limits<double>::infinity();

    explicit AudioRest(Device& device, double idleSeconds = IDLE_SECONDS)
        : m_Device(device), m_IdleSeconds(idleSeconds) {}

    // The device has just opened: the idle time counts from now.
    void Start(double now);
    // The device is about to be used (a sound queued, a clip loaded): reopened first when it
    // rests. False when it rests and will not reopen.
    bool BeforeUse(double now);
    // Lets the device go when it has been idle long enough. Answers the seconds until the next
    // look is due, or NEVER once it rests.
    double Check(double now);
    // Lets the device go now, unless something plays.
    void ReleaseNow();
    bool Resting() const { return m_Resting; }

private:
    Device& m_Device;
    double m_IdleSeconds;
    double m_LastUse = 0;
    bool m_Resting = false;
};

}  // namespace engine
