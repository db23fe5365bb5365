#pragma once

#include <cstdint>
#include <limits>

#include "engine/Math.h"

class Block;
class BlockBomb;
class BlockSpawner;

// Steers one held finger until a tray piece's first cell (or the bomb, when it is out and the
// slot is the middle one), at rest, lies over a goal point. It
// feeds the input for one frame at a time and leaves the frame to the caller, who may do what it
// likes between frames (wait, lose focus, quit) and keeps its own limits and messages.
class FingerDriver {
public:
    // A finger that jumps straight to where the piece needs it.
    static constexpr float UNBOUNDED_STEP = std::numeric_limits<float>::infinity();

    enum class Progress {
        Moved,    // the finger moved towards the goal
        Waiting,  // the finger holds still while the piece catches up
        Arrived,  // the piece rests over the goal; the finger holds still
        Lost      // the piece left its slot; nothing was fed
    };

    // The piece is the one in the slot now; the finger moves at most `maxStep` units a frame.
    FingerDriver(int64_t finger, const BlockSpawner& tray, int slot, engine::Vec3 goal,
                 float maxStep);

    void Press(engine::Vec2 world);
    // What the next frame's input is: call once before each frame.
    Progress Next();
    void Release();
    void Cancel();

    engine::Vec3 finger() const { return m_Finger; }

private:
    int64_t m_Id;
    const BlockSpawner& m_Tray;
    int m_Slot;
    const Block* m_Block;
    const BlockBomb* m_Bomb;
    engine::Vec3 m_Goal;
    float m_MaxStep;
    engine::Vec3 m_Finger;
};
