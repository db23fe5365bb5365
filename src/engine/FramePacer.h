#pragma once

#include <array>

namespace engine {

// Holds the window loop to the display's rate. A renderer may say it waits for the vertical
// blank and not do it (the software renderer does), so the claim is trusted only once the gaps
// between presents, measured over the first run of frames drawn back to back, show it is real.
class FramePacer {
public:
    static constexpr int PROBE_FRAMES = 20;

    // refreshHz from the display mode; 0 or less when the display does not say: 60.
    explicit FramePacer(int refreshHz = 60);

    // After each present: when it returned, whether the renderer claims vsync, and whether this
    // frame followed the last one at once (no sleep, no wait for events). Answers how many
    // seconds to sleep before the next frame.
    double AfterPresent(double now, bool claimsVsync, bool backToBack);

    double Period() const { return m_Period; }
    bool TrustsVsync() const { return m_Trusted; }

private:
    double m_Period;
    double m_LastPresent = -1;
    std::array<double, PROBE_FRAMES> m_Gaps{};
    int m_Measured = 0;
    bool m_Decided = false;
    bool m_Trusted = false;
};

}  // namespace engine
