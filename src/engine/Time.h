#pragma once

#include <cstdint>

namespace engine {

// Game time: advanced once per frame by the frame loop, frozen while the game is paused.
class Time {
public:
    static float DeltaTime() { return s_DeltaTime; }
    static double Now() { return s_Time; }
    static int64_t FrameCount() { return s_FrameCount; }
    static int TargetFrameRate() { return s_TargetFrameRate; }
    static void SetTargetFrameRate(int fps) { s_TargetFrameRate = fps; }

    // The frame loop's side.
    static void BeginFrame(float dt) {
        s_DeltaTime = dt;
        s_Time += dt;
        ++s_FrameCount;
    }
    static void Reset() {
        s_DeltaTime = 0;
        s_Time = 0;
        s_FrameCount = 0;
    }

private:
    static inline float s_DeltaTime = 0;
    static inline double s_Time = 0;
    static inline int64_t s_FrameCount = 0;
    static inline int s_TargetFrameRate = 60;
};

}  // namespace engine
