#pragma once

#include <cstdint>

namespace engine {

class Node;

// Game time: advanced once per frame by the frame loop, frozen while the game is paused. Each
// scene keeps its own clock.
class Time {
public:
    // The clock of the node's scene; a node outside any scene reads a clock that never moves.
    static const Time& Of(const Node& node);

    float DeltaTime() const { return m_DeltaTime; }
    // The frame's own length, paused or not: what plays on while the game is paused steps by it.
    float UnpausedDeltaTime() const { return m_UnpausedDeltaTime; }
    double Now() const { return m_Time; }
    int64_t FrameCount() const { return m_FrameCount; }
    int TargetFrameRate() const { return m_TargetFrameRate; }
    void SetTargetFrameRate(int fps) { m_TargetFrameRate = fps; }

    // The frame loop's side. While the game is paused its time stands still and the frame is
    // not counted.
    void BeginFrame(float dt, bool paused = false) {
        m_UnpausedDeltaTime = dt;
        m_DeltaTime = paused ? 0 : dt;
        if (paused) return;
        m_Time += dt;
        ++m_FrameCount;
    }
    void Reset() {
        m_DeltaTime = 0;
        m_UnpausedDeltaTime = 0;
        m_Time = 0;
        m_FrameCount = 0;
    }

private:
    float m_DeltaTime = 0;
    float m_UnpausedDeltaTime = 0;
    double m_Time = 0;
    int64_t m_FrameCount = 0;
    int m_TargetFrameRate = 60;
};

}  // namespace engine
