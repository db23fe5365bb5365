#include "engine/AudioRest.h"

#include <algorithm>

namespace engine {

void AudioRest::Start(double now) {
    m_LastUse = now;
    m_Resting = false;
}

bool AudioRest::BeforeUse(double now) {
    m_LastUse = now;
    if (!m_Resting) return true;
    if (!m_Device.Reopen()) return false;
    m_Resting = false;
    return true;
}

double AudioRest::Check(double now) {
    if (m_Resting) return NEVER;
    if (m_Device.AnyPlaying()) {
        // A clip's end is not announced: the idle time starts at the first look that finds
        // nothing playing, so a long clip is never cut.
        m_LastUse = now;
        return PLAYING_RECHECK_SECONDS;
    }
    const double idle = now - m_LastUse;
    if (idle < m_IdleSeconds) return std::max(m_IdleSeconds - idle, 1e-3);
    m_Device.Release();
    m_Resting = true;
    return NEVER;
}

void AudioRest::ReleaseNow() {
    if (m_Resting || m_Device.AnyPlaying()) return;
    m_Device.Release();
    m_Resting = true;
}

}  // namespace engine
