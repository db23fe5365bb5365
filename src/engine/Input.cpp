/*
 * Turns queued platform finger and key events into the touch and key state the game reads for a
 * frame. The Finger calls and KeyPressed only append; BeginFrame applies what it can and leaves
 * the rest queued, so it has to run before the game reads anything that frame. A touch stays in
 * m_Touches from its press until the BeginFrame after the one that ended it.
 */
#include "engine/Input.h"

#include <algorithm>
#include <iterator>

#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

const Input& Input::Of(const Node& node) {
    if (const Scene* scene = node.GetScene()) return scene->Input();
    static const Input none;
    return none;
}

// With multi-touch off only the oldest touch shows; the others are still tracked, and the next one
// moves to index 0 once the first is removed.
int Input::TouchCount() const {
    const int n = static_cast<int>(m_Touches.size());
    return m_MultiTouch ? n : std::min(n, 1);
}

Touch Input::GetTouch(int index) const {
    if (index < 0 || index >= TouchCount()) return {};
    return m_Touches[static_cast<size_t>(index)].touch;
}

void Input::FingerDown(int64_t id, Vec2 p) {
    m_Queue.push_back({Event::Kind::Down, id, p});
}
void Input::FingerMove(int64_t id, Vec2 p) {
    m_Queue.push_back({Event::Kind::Move, id, p});
}
void Input::FingerUp(int64_t id, Vec2 p) {
    m_Queue.push_back({Event::Kind::Up, id, p});
}
void Input::FingerCancel(int64_t id) {
    m_Queue.push_back({Event::Kind::Cancel, id, {}});
}

// Only queues the cancels: the touches stay as they are until BeginFrame applies them.
void Input::CancelAll() {
    for (const auto& t : m_Touches)
        FingerCancel(t.platformId);
}

void Input::KeyPressed(Key key) {
    m_KeyQueue.push_back(key);
}

void Input::Reset() {
    m_Queue.clear();
    m_KeyQueue.clear();
    std::fill(std::begin(m_KeysDown), std::end(m_KeysDown), false);
    m_Touches.clear();
    m_MultiTouch = true;
}

Input::Active* Input::FindActive(int64_t id) {
    for (auto& t : m_Touches)
        if (t.platformId == id) return &t;
    return nullptr;
}

// Lowest id not in use: with 0 and 2 held, the next finger gets 1.
int Input::FreeFingerId() const {
    for (int id = 0;; ++id) {
        bool used = false;
        for (const auto& t : m_Touches)
            used |= t.touch.fingerId == id;
        if (!used) return id;
    }
}

void Input::BeginFrame() {
    std::erase_if(m_Touches, [](const Active& t) {
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    for (auto& t : m_Touches) {
        t.touch.phase = TouchPhase::Stationary;
        t.changedThisFrame = false;
    }
    size_t used = 0;
    for (; used < m_Queue.size(); ++used) {
        const Event& e = m_Queue[used];
        Active* t = FindActive(e.platformId);
        if (e.kind == Event::Kind::Down) {
            if (t) {
                if (t->changedThisFrame) break;  // ended and pressed again: next frame
                continue;
            }
            m_Touches.push_back(
                {e.platformId,
                 {FreeFingerId(), e.position, TouchPhase::Began, e.platformId == MOUSE},
                 true});
            continue;
        }
        if (!t) continue;
        // Stops the whole queue instead of skipping one event, so the events of different fingers
        // keep their order.
        if (t->touch.phase == TouchPhase::Ended || t->touch.phase == TouchPhase::Canceled) break;
        if (e.kind == Event::Kind::Move) {
            t->touch.position = e.position;
            if (t->touch.phase != TouchPhase::Began) t->touch.phase = TouchPhase::Moved;
            continue;
        }
        // With Down, Move and Up queued together, this frame shows Began at the moved position and
        // the Up waits; the next frame resets the phase to Stationary, and the Up then makes it
        // Ended.
        if (t->changedThisFrame && t->touch.phase == TouchPhase::Began) break;  // lift next frame
        if (e.kind == Event::Kind::Up) t->touch.position = e.position;
        t->touch.phase = e.kind == Event::Kind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
        t->changedThisFrame = true;
    }
    m_Queue.erase(m_Queue.begin(), m_Queue.begin() + static_cast<long>(used));

    // One press of a key a frame: a second press of the same key waits for the next, so that
    // two quick presses still toggle twice.
    std::fill(std::begin(m_KeysDown), std::end(m_KeysDown), false);
    // With Escape, Escape, F11 queued, the first Escape and F11 are taken and the second Escape
    // stays.
    std::erase_if(m_KeyQueue, [this](Key key) {
        bool& down = m_KeysDown[static_cast<int>(key)];
        if (down) return false;
        return down = true;
    });
}

}  // namespace engine
