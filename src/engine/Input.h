#pragma once

#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Node;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// The keys the game answers: the phone's back key (Escape on a desktop), and the desktop's
// full-screen key.
enum class Key { Escape, F11 };
inline constexpr int KEY_COUNT = 2;

struct Touch {
    int fingerId = 0;
    Vec2 position;  // screen pixels, origin bottom-left
    TouchPhase phase = TouchPhase::Began;
    // The mouse's left button rather than a finger: it hides nothing of what it points at.
    bool mouse = false;
};

// One touch snapshot per frame. Platform events are queued as they come and applied at the start
// of the next frame, at most one beginning or end per finger and frame, so a quick tap is still
// seen as a press on one frame and a release on the next. Each scene has its own.
class Input {
public:
    // The input of the node's scene; a node outside any scene sees no touch and no key.
    static const Input& Of(const Node& node);

    int TouchCount() const;
    Touch GetTouch(int index) const;
    bool MultiTouchEnabled() const { return m_MultiTouch; }
    void SetMultiTouchEnabled(bool enabled) { m_MultiTouch = enabled; }
    bool AnyFingerDown() const { return !m_Touches.empty(); }

    // The platform's side. Platform ids are mapped to small finger ids, lowest free first; the
    // mouse's left button comes as MOUSE.
    static constexpr int64_t MOUSE = -1;
    void FingerDown(int64_t platformId, Vec2 position);
    void FingerMove(int64_t platformId, Vec2 position);
    void FingerUp(int64_t platformId, Vec2 position);
    void FingerCancel(int64_t platformId);
    void CancelAll();
    void BeginFrame();
    void Reset();
    bool HasPendingEvents() const { return !m_Queue.empty() || !m_KeyQueue.empty(); }

    // A key pressed and let go; the game sees it down for the one frame that applies it.
    void KeyPressed(Key key);
    bool GetKeyDown(Key key) const { return m_KeysDown[static_cast<int>(key)]; }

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
    Active* FindActive(int64_t platformId);
    int FreeFingerId() const;

    std::vector<Event> m_Queue;
    std::vector<Active> m_Touches;
    bool m_MultiTouch = true;
    std::vector<Key> m_KeyQueue;
    bool m_KeysDown[KEY_COUNT] = {};
};

}  // namespace engine
