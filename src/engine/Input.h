#pragma once

#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// The keys the game answers: the phone's back key (Escape on a desktop), and the desktop's
// full-screen key.
enum class Key { Escape, F11 };
inline constexpr int KEY_COUNT = 2;

struct Touch {
    int fingerId = 0;
    Vec2 position;  // screen pixels, origin bottom-left
    TouchPhase phase = TouchPhase::Began;
};

// One touch snapshot per frame. Platform events are queued as they come and applied at the start
// of the next frame, at most one beginning or end per finger and frame, so a quick tap is still
// seen as a press on one frame and a release on the next.
class Input {
public:
    static int TouchCount();
    static Touch GetTouch(int index);
    static bool MultiTouchEnabled() { return s_MultiTouch; }
    static void SetMultiTouchEnabled(bool enabled) { s_MultiTouch = enabled; }
    static bool AnyFingerDown() { return !s_Touches.empty(); }

    // The platform's side. Platform ids are mapped to small finger ids, lowest free first.
    static void FingerDown(int64_t platformId, Vec2 position);
    static void FingerMove(int64_t platformId, Vec2 position);
    static void FingerUp(int64_t platformId, Vec2 position);
    static void FingerCancel(int64_t platformId);
    static void CancelAll();
    static void BeginFrame();
    static void Reset();
    static bool HasPendingEvents() { return !s_Queue.empty() || !s_KeyQueue.empty(); }

    // A key pressed and let go; the game sees it down for the one frame that applies it.
    static void KeyPressed(Key key);
    static bool GetKeyDown(Key key) { return s_KeysDown[static_cast<int>(key)]; }

private:
    struct Event {
        enum class Kind { Down, Move, Up, Cancel } kind;
        int64_t platformId;
        Vec2 position;
    };
    struct Active {
        int64_t platformId;
        Touch touch;
        bool changedThisFrame;
    };
    static Active* FindActive(int64_t platformId);
    static int FreeFingerId();

    static inline std::vector<Event> s_Queue;
    static inline std::vector<Active> s_Touches;
    static inline bool s_MultiTouch = true;
    static inline std::vector<Key> s_KeyQueue;
    static inline bool s_KeysDown[KEY_COUNT] = {};
};

}  // namespace engine
