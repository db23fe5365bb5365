#include "engine/FramePacer.h"

#include <algorithm>

namespace engine {

FramePacer::FramePacer(int refreshHz) : m_Period(1.0 / (refreshHz > 0 ? refreshHz : 60)) {}

double FramePacer::AfterPresent(double now, bool claimsVsync, bool backToBack) {
    const double last = m_LastPresent;
    m_LastPresent = now;
    if (claimsVsync && !m_Decided) {
        // Unpaced while measuring: a real vsync spaces these presents by itself.
        if (backToBack && last >= 0 && m_Measured < PROBE_FRAMES) m_Gaps[m_Measured++] = now - last;
        if (m_Measured < PROBE_FRAMES) return 0;
        std::nth_element(m_Gaps.begin(), m_Gaps.begin() + PROBE_FRAMES / 2, m_Gaps.end());
        m_Trusted = m_Gaps[PROBE_FRAMES / 2] >= 0.5 * m_Period;
        m_Decided = true;
    }
    if (claimsVsync && m_Trusted) return 0;
    if (last < 0) return 0;
    const double sleep = std::max(0.0, m_Period - (now - last));
    // The next frame's gap counts from when this one is let go.
    m_LastPresent = now + sleep;
    return sleep;
}

}  // namespace engine
