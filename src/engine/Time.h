#pragma once

#include <cstdint>

namespace engine {

// Game time: advanced once per frame by the frame loop, frozen while the game is paused.
class Time {
public:
    static float DeltaTime() { return s_DeltaTime; }
    // The frame's own length, paused or not: what plays on while the game is paused steps by it.
    static float UnpausedDeltaTime() { return s_UnpausedDeltaTime; }
    static double Now() { return s_Time; }
    static int64_t FrameCount() { return s_FrameCount; }
    static int TargetFrameRate() { return s_TargetFrameRate; }
    static void SetTargetFrameRate(int fps) { s_TargetFrameRate = fps; }

    // The frame loop's side. While the game is paused its time stands still and the frame is
    // not counted.
    static void BeginFrame(float dt, bool paused = false) {
        s_UnpausedDeltaTime = dt;
        s_DeltaTime = paused ? 0 : dt;
        if (paused) return;
        s_Time += dt;
        ++s_FrameCount;
    }
    static void Reset() {
        s_DeltaTime = 0;
        s_UnpausedDeltaTime = 0;
        s_Time = 0;
        s_FrameCount = 0;
    }

private:
    static inline float s_DeltaTime = 0;
    static inline float s_UnpausedDeltaTime = 0;
    static inline double s_Time = 0;
    static inline int64_t s_FrameCount = 0;
    static inline int s_TargetFrameRate = 60;
};

}  // namespace engine
